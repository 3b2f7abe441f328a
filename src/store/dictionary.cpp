/*
 * Builds the Dictionary of the Reports table in three ways. fromFile reads SQL text and passes it
 * to fromSql, which runs it in a scratch in-memory database and reads the result back through
 * ofTable. ofTable on its own describes the table of an open connection: its CREATE statements,
 * its columns in declared order and its explicitly created indexes, without the note index. Field
 * lookup and equality ignore case, so a table read back from disk matches the file it was made
 * from.
 */
#include "store/dictionary.h"

#include "store/sqlite.h"

#include <QFile>
#include <QRegularExpression>

namespace sv::store {

namespace {

// Reads the width of a CHAR or VARCHAR type in any case, with blanks allowed. "varchar( 50 )"
// gives 50, while "TEXT" or "NVARCHAR(5)" give 0 because the pattern is anchored at the start.
int declaredWidth(const QString& type) {
    static const QRegularExpression re(QStringLiteral(R"(^\s*(?:VAR)?CHAR\s*\(\s*(\d+)\s*\))"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto match = re.match(type);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

Dictionary Dictionary::ofTable(Connection& connection) {
    Dictionary dict;
    {
        // Sorting type descending puts the table's statement before its indexes. Automatic indexes
        // have no SQL and are skipped.
        Statement master(connection,
                         QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ?1 AND name <> ?2 "
                                        "AND sql IS NOT NULL ORDER BY type DESC, name"));
        master.bindText(1, QLatin1String(kTableName));
        master.bindText(2, QLatin1String(kNoteIndexName));
        QStringList parts;
        while (master.step())
            parts << master.columnText(0) + QLatin1Char(';');
        dict.m_sql = parts.join(QLatin1Char('\n'));
    }
    Statement info(connection,
                   QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid"));
    info.bindText(1, QLatin1String(kTableName));
    while (info.step()) {
        // pk is nonzero for each column of the primary key, so a composite key marks all of its
        // columns.
        FieldDef field{info.columnText(0), info.columnText(1), 0, info.columnInt(2) != 0};
        field.width = declaredWidth(field.type);
        dict.m_fields << field;
    }
    // No columns means the connection has no Reports table at all.
    if (dict.m_fields.isEmpty())
        throw DatabaseError(QStringLiteral("The database has no %1 table").arg(QLatin1String(kTableName)));

    // Origin 'c' keeps only CREATE INDEX indexes, not those behind UNIQUE or PRIMARY KEY. Ordering
    // by name lets operator== compare the lists position by position.
    Statement list(connection, QStringLiteral("SELECT name FROM pragma_index_list(?1) WHERE origin = 'c' "
                                              "AND name <> ?2 ORDER BY name"));
    list.bindText(1, QLatin1String(kTableName));
    list.bindText(2, QLatin1String(kNoteIndexName));
    while (list.step()) {
        IndexDef index{list.columnText(0), {}};
        Statement cols(connection, QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"));
        cols.bindText(1, index.name);
        while (cols.step())
            index.columns << cols.columnText(0);
        dict.m_indexes << index;
    }
    return dict;
}

Dictionary Dictionary::fromSql(const QString& sql) {
    Connection scratch(QStringLiteral(":memory:"), Connection::Mode::Create);
    scratch.exec(sql);
    Dictionary dict = ofTable(scratch);
    // Keeps the caller's text as written rather than the statements read back.
    dict.m_sql = sql;
    return dict;
}

Dictionary Dictionary::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(
            QStringLiteral("Cannot read the data dictionary %1: %2").arg(path, file.errorString()));
    const QString sql = QString::fromUtf8(file.readAll());
    // The file's fault must not pass for the database's: an empty schema would otherwise read as a
    // database without its table, a damaged one as an SQL error of no named file.
    if (sql.trimmed().isEmpty())
        throw DatabaseError(
            QStringLiteral("Stratovault cannot read the dictionary file %1: the file is empty.").arg(path));
    // Any parse failure is rethrown naming the file, with the database's message in brackets.
    try {
        return fromSql(sql);
    } catch (const DatabaseError& error) {
        throw DatabaseError(QStringLiteral("Stratovault cannot read the dictionary file %1: the file is "
                                           "damaged (%2).")
                                .arg(path, QString::fromUtf8(error.what())));
    }
}

// Returns the first case-insensitive match; the pointer points into m_fields, or is null when no
// field has that name.
const FieldDef* Dictionary::field(const QString& name) const {
    for (const FieldDef& f : m_fields)
        if (sameText(f.name, name))
            return &f;
    return nullptr;
}

bool Dictionary::operator==(const Dictionary& other) const {
    // Neither the SQL text nor the widths are compared: widths follow from the types, and schemas
    // that differ only in formatting compare equal.
    if (m_fields.size() != other.m_fields.size() || m_indexes.size() != other.m_indexes.size())
        return false;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const FieldDef& a = m_fields[i];
        const FieldDef& b = other.m_fields[i];
        if (!sameText(a.name, b.name) || !sameText(a.type, b.type) || a.primaryKey != b.primaryKey)
            return false;
    }
    for (qsizetype i = 0; i < m_indexes.size(); ++i) {
        const IndexDef& a = m_indexes[i];
        const IndexDef& b = other.m_indexes[i];
        if (!sameText(a.name, b.name) || a.columns.size() != b.columns.size())
            return false;
        for (qsizetype c = 0; c < a.columns.size(); ++c)
            if (!sameText(a.columns[c], b.columns[c]))
                return false;
    }
    return true;
}

} // namespace sv::store
