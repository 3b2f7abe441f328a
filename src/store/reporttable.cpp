/*
 * Wraps one SQLite connection to a report table's file together with the table's field dictionary,
 * and builds SQL for the Reports table from field names checked against that dictionary. Every
 * field name goes through field(), which throws for unknown names and supplies the stored spelling
 * that is quoted into SQL. Values are always bound, and texts are cut to the field's width on
 * write. Writes run inside Transaction objects, which nest as savepoints, so updateIfUnchanged can
 * call read and update inside its own transaction. The note index is a partial index whose WHERE
 * clause is the same noteCondition text that scan and notedIds use.
 */
#include "store/reporttable.h"

#include "store/databasefolder.h"

namespace sv::store {

namespace {

// Un1 is compared with IS so that a null Un1 (a ChartScript group) matches a bound null, which =
// would not do.
const QString kGroupCondition = QStringLiteral("Un1 IS ?1 AND Script = ?2 AND SymbolName = ?3");

} // namespace

ReportTable::ReportTable(const DatabaseFolder& database, const QString& name, Connection::Mode mode)
    : m_connection(database.existingTablePath(name), mode), m_dictionary(Dictionary::ofTable(m_connection)) {}

const FieldDef& ReportTable::field(const QString& name) const {
    if (const FieldDef* def = m_dictionary.field(name))
        return *def;
    throw DatabaseError(QStringLiteral("The report table has no field %1").arg(name));
}

QString cutToWidth(const QString& text, qsizetype width) {
    if (text.size() <= width)
        return text;
    qsizetype cut = width;
    // Steps back one unit so a surrogate pair is never split. Example: width 3 and text "ab" plus
    // one pair (4 units): text[2] is a high surrogate, so cut becomes 2 and the result is "ab".
    if (cut > 0 && text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut);
}

QVariant ReportTable::fitToField(const FieldDef& field, const QVariant& value) {
    // Only strings are cut, and a width of 0 or less means no limit. Blobs, numbers and nulls pass
    // as given.
    if (field.width > 0 && value.typeId() == QMetaType::QString)
        return cutToWidth(value.toString(), field.width);
    return value;
}

qint64 ReportTable::recordCount() {
    Statement count(m_connection, QStringLiteral("SELECT count(*) FROM Reports"));
    count.step();
    return count.columnInt(0);
}

bool ReportTable::locate(qint64 id) {
    Statement find(m_connection, QStringLiteral("SELECT 1 FROM Reports WHERE Id = ?1"));
    find.bindInt(1, id);
    // step returns true only when a row came back, so the result says whether the Id exists.
    return find.step();
}

qint64 ReportTable::insert(const FieldValues& values) {
    QStringList names;
    QStringList marks;
    QList<const FieldDef*> fields;
    // Looks up every field before the transaction begins, so an unknown name throws without
    // touching the file. Placeholders count from ?1: two values give (A,B) VALUES (?1,?2).
    for (qsizetype i = 0; i < values.size(); ++i) {
        fields << &field(values[i].first);
        names << quoteIdentifier(fields.last()->name);
        marks << QStringLiteral("?%1").arg(i + 1);
    }
    // With no values, every column of the new row takes its default.
    const QString sql = values.isEmpty()
                            ? QStringLiteral("INSERT INTO Reports DEFAULT VALUES")
                            : QStringLiteral("INSERT INTO Reports (%1) VALUES (%2)")
                                  .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    Transaction transaction(m_connection);
    Statement insert(m_connection, sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        insert.bind(int(i + 1), fitToField(*fields[i], values[i].second));
    insert.step();
    // The insert Id belongs to this connection; it is read right after the step, before any other
    // statement runs on it.
    const qint64 id = m_connection.lastInsertId();
    transaction.commit();
    return id;
}

bool ReportTable::update(qint64 id, const FieldValues& values) {
    // With no fields to write, the answer is only whether the row exists.
    if (values.isEmpty())
        return locate(id);
    QStringList sets;
    QList<const FieldDef*> fields;
    for (qsizetype i = 0; i < values.size(); ++i) {
        fields << &field(values[i].first);
        sets << QStringLiteral("%1 = ?%2").arg(quoteIdentifier(fields.last()->name)).arg(i + 1);
    }
    Transaction transaction(m_connection);
    // The Id takes the placeholder after the values: three fields use ?1 to ?3, and the Id uses
    // ?4.
    Statement update(m_connection, QStringLiteral("UPDATE Reports SET %1 WHERE Id = ?%2")
                                       .arg(sets.join(QLatin1Char(',')))
                                       .arg(values.size() + 1));
    for (qsizetype i = 0; i < values.size(); ++i)
        update.bind(int(i + 1), fitToField(*fields[i], values[i].second));
    update.bindInt(int(values.size() + 1), id);
    update.step();
    // changes() counts the rows this UPDATE touched, so 0 means no row has this Id.
    const bool found = m_connection.changes() > 0;
    transaction.commit();
    return found;
}

ReportTable::EditOutcome ReportTable::updateIfUnchanged(qint64 id, const FieldValues& expected,
                                                        const FieldValues& values) {
    // The immediate transaction holds the write lock from the read on, so no other program can
    // write between the check and the update.
    Transaction transaction(m_connection);
    QStringList names;
    for (const auto& [name, value] : expected)
        names << name;
    // Values come back in the order of expected, so index i in stored and in expected names the
    // same field.
    const std::optional<FieldValues> stored = read(id, names);
    // Returning here ends the transaction without commit, which rolls back; nothing was written.
    if (!stored)
        return EditOutcome::Gone;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QVariant& now = (*stored)[i].second;
        const QVariant& then = expected[i].second;
        // If either side is a blob, both are compared as bytes. A stored NULL then reads as an
        // invalid QVariant whose toByteArray() is empty, and so it equals an expected empty blob.
        const bool same = then.typeId() == QMetaType::QByteArray || now.typeId() == QMetaType::QByteArray
                              ? now.toByteArray() == then.toByteArray()
                              : now == then;
        if (!same)
            return EditOutcome::Changed;
    }
    // update opens a savepoint nested in the transaction above, so the check and the write commit
    // together.
    const bool written = update(id, values);
    transaction.commit();
    return written ? EditOutcome::Written : EditOutcome::Gone;
}

int ReportTable::remove(const QList<qint64>& ids) {
    Transaction transaction(m_connection);
    Statement remove(m_connection, QStringLiteral("DELETE FROM Reports WHERE Id = ?1"));
    int removed = 0;
    for (const qint64 id : ids) {
        // reset readies the one prepared statement for each Id. changes() then adds 1 for each row
        // deleted, and 0 for an Id already gone or listed twice.
        remove.reset();
        remove.bindInt(1, id);
        remove.step();
        removed += m_connection.changes();
    }
    transaction.commit();
    return removed;
}

std::optional<FieldValues> ReportTable::read(qint64 id, const QStringList& fields) {
    QStringList names;
    for (const QString& name : fields)
        names << quoteIdentifier(field(name).name);
    // With no fields, it selects Id only to test that the row exists; a found row then gives an
    // empty list.
    Statement select(m_connection,
                     QStringLiteral("SELECT %1 FROM Reports WHERE Id = ?1")
                         .arg(names.isEmpty() ? QStringLiteral("Id") : names.join(QLatin1Char(','))));
    select.bindInt(1, id);
    if (!select.step())
        return std::nullopt;
    FieldValues values;
    for (qsizetype i = 0; i < fields.size(); ++i)
        values.append({fields[i], select.columnValue(int(i))});
    return values;
}

QVariant ReportTable::readField(qint64 id, const QString& field) {
    const auto values = read(id, {field});
    // A missing row and a NULL field both give an invalid QVariant.
    return values ? values->first().second : QVariant();
}

void ReportTable::bindGroup(Statement& statement, const GroupKey& key) {
    if (key.un1)
        statement.bindInt(1, *key.un1);
    else
        statement.bindNull(1);
    statement.bindText(2, key.script);
    statement.bindText(3, key.symbolName);
}

std::optional<qint64> ReportTable::lookup(const GroupKey& key) {
    Statement select(
        m_connection,
        QStringLiteral("SELECT Id FROM Reports WHERE %1 ORDER BY Id LIMIT 1").arg(kGroupCondition));
    bindGroup(select, key);
    if (!select.step())
        return std::nullopt;
    return select.columnInt(0);
}

QList<qint64> ReportTable::filter(const GroupKey& key) {
    Statement select(m_connection,
                     QStringLiteral("SELECT Id FROM Reports WHERE %1 ORDER BY Id").arg(kGroupCondition));
    bindGroup(select, key);
    QList<qint64> ids;
    while (select.step())
        ids << select.columnInt(0);
    return ids;
}

void ReportTable::scan(const QStringList& fields, Order order,
                       const std::function<void(const Statement&)>& row, NoteFlag noteFlag) {
    QStringList names;
    for (const QString& name : fields)
        names << quoteIdentifier(field(name).name);
    // The note flag is the last column, at index fields.size().
    if (noteFlag == NoteFlag::Last)
        names << QStringLiteral("(%1)").arg(noteCondition());
    const QString orderBy =
        order == Order::Tree ? QStringLiteral("Un1, Script, SymbolName, Id") : QStringLiteral("Id");
    // A deferred transaction, so every row comes from one read snapshot without taking the write
    // lock. It is never committed; the rollback on return or throw changes nothing, since only
    // reads ran.
    Transaction snapshot(m_connection, false);
    Statement select(
        m_connection,
        QStringLiteral("SELECT %1 FROM Reports ORDER BY %2").arg(names.join(QLatin1Char(',')), orderBy));
    while (select.step())
        row(select);
}

QString ReportTable::noteCondition() const {
    return QStringLiteral("length(%1) > 0").arg(quoteIdentifier(field(QStringLiteral("NoteBlob")).name));
}

bool ReportTable::hasNoteIndex() {
    Statement exists(m_connection,
                     QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1"));
    exists.bindText(1, QLatin1String(Dictionary::kNoteIndexName));
    return exists.step();
}

bool ReportTable::ensureNoteIndex() {
    if (hasNoteIndex())
        return true;
    // A read-only connection cannot create the index, so this reports false without trying.
    if (m_connection.isReadOnly())
        return false;
    try {
        // A partial index: it holds only the noted reports, and SQLite keeps it as notes change. The
        // notes (short texts) ride along, so that the condition is read from the index alone.
        m_connection.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (Id, %3) WHERE %4")
                              .arg(quoteIdentifier(QLatin1String(Dictionary::kNoteIndexName)),
                                   quoteIdentifier(QLatin1String(Dictionary::kTableName)),
                                   quoteIdentifier(field(QStringLiteral("NoteBlob")).name), noteCondition()));
        return true;
    } catch (const DatabaseError&) {
        // Reading without the index is slower, never wrong.
        return false;
    }
}

std::vector<qint64> ReportTable::notedIds() {
    // INDEXED BY makes SQLite use the note index when it exists.
    const QString indexed =
        hasNoteIndex()
            ? QStringLiteral(" INDEXED BY %1").arg(quoteIdentifier(QLatin1String(Dictionary::kNoteIndexName)))
            : QString();
    Statement select(
        m_connection,
        QStringLiteral("SELECT Id FROM Reports%1 WHERE %2 ORDER BY Id").arg(indexed, noteCondition()));
    std::vector<qint64> ids;
    while (select.step())
        ids.push_back(select.columnInt(0));
    return ids;
}

} // namespace sv::store
