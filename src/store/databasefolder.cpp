#include "store/databasefolder.h"

#include "store/sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sv::store {

namespace {

constexpr int kMaxFileNameBytes = 255; // NAME_MAX of Linux file systems

// A table is built under this hidden name and then moved into place.
constexpr const char* kCreatingPrefix = ".creating-";
// SQLite's rollback journal beside a database file; the longest name the engine makes from it.
constexpr const char* kJournalSuffix = "-journal";

// Characters that turn the text around them without being seen: a name holding one would read
// differently in the chooser, the log and the file manager.
bool isDirectionControl(char16_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
           c == 0x061C;
}

// One file of the folder, never a path out of it, and short enough with its extension.
bool isFileNameInFolder(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return QFile::encodeName(name).size() + qsizetype(qstrlen(DatabaseFolder::kExtension)) <=
           kMaxFileNameBytes;
}

// Control, format and line-breaking characters, and surrogates that pair with nothing.
bool isUnseen(QChar c) {
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Surrogate:
        return true;
    default:
        return false;
    }
}

// "Reports" is renamed aside while the new table takes its name.
constexpr const char* kOldTableName = "Reports_restructure_old";

} // namespace

DatabaseFolder::DatabaseFolder(const QString& folder) : m_folder(QDir::cleanPath(folder)) {
    if (!QDir().mkpath(m_folder))
        throw DatabaseError(QStringLiteral("Cannot open the database folder %1").arg(m_folder));
}

QString DatabaseFolder::tablePath(const QString& name) const {
    return m_folder + QLatin1Char('/') + name + QLatin1String(kExtension);
}

QStringList DatabaseFolder::tableNames() const {
    QStringList names;
    const QDir dir(m_folder);
    const QString pattern = QLatin1Char('*') + QLatin1String(kExtension);
    for (const QFileInfo& info : dir.entryInfoList({pattern}, QDir::Files | QDir::Readable)) {
        const QString name = info.fileName().chopped(int(qstrlen(kExtension)));
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('.')))
            names << name;
    }
    return names;
}

bool DatabaseFolder::tableExists(const QString& name) const {
    // Databases made before the stricter rules for new names stay usable.
    return isFileNameInFolder(name) && QFileInfo(tablePath(name)).isFile();
}

bool DatabaseFolder::isUsableTableName(const QString& name) {
    if (!isFileNameInFolder(name) || name.trimmed().isEmpty() || name.back().isSpace() ||
        !QStringView(name).isValidUtf16())
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph ||
            isDirectionControl(c.unicode()))
            return false;
    // The scratch file of createTable and its journal carry the longest names made from `name`.
    const qsizetype longest = qsizetype(qstrlen(kCreatingPrefix)) + QFile::encodeName(name).size() +
                              qsizetype(qstrlen(kExtension)) + qsizetype(qstrlen(kJournalSuffix));
    return longest <= kMaxFileNameBytes;
}

QString DatabaseFolder::printableName(const QString& name) {
    QString printable;
    printable.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            printable += c;
            printable += name[++i];
        } else if (c == QLatin1Char('\\')) {
            printable += QStringLiteral("\\\\");
        } else if (isUnseen(c)) {
            printable += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            printable += c;
        }
    }
    return printable;
}

void DatabaseFolder::createTable(const QString& name, const Dictionary& dictionary) const {
    if (!isUsableTableName(name))
        throw DatabaseError(QStringLiteral("Invalid database name \"%1\"").arg(printableName(name)));
    const QString path = tablePath(name);
    if (QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("The database %1 already exists").arg(name));

    // Built under a hidden name and moved into place, so a crash never leaves a half-made table.
    const QString scratch =
        m_folder + QLatin1Char('/') + QLatin1String(kCreatingPrefix) + name + QLatin1String(kExtension);
    QFile::remove(scratch);
    try {
        Connection connection(scratch, Connection::Mode::Create);
        Transaction transaction(connection);
        connection.exec(dictionary.sql());
        transaction.commit();
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }
    // rename() refuses to replace an existing file.
    if (!QFile::rename(scratch, path)) {
        QFile::remove(scratch);
        throw DatabaseError(QStringLiteral("Cannot create the database file %1").arg(path));
    }
}

QString DatabaseFolder::existingTablePath(const QString& name) const {
    if (!tableExists(name))
        throw DatabaseError(QStringLiteral("The database %1 does not exist").arg(name));
    return tablePath(name);
}

void DatabaseFolder::deleteTable(const QString& name) const {
    const QString path = existingTablePath(name);
    if (!QFile::remove(path))
        throw DatabaseError(QStringLiteral("Cannot delete the database file %1").arg(path));
    QFile::remove(path + QLatin1String(kJournalSuffix));
}

Dictionary DatabaseFolder::dictionaryOf(const QString& name) const {
    // Read-write: the first connection to a file interrupted mid-write must be able to roll its
    // journal back, which a read-only connection cannot.
    Connection connection(existingTablePath(name), Connection::Mode::ReadWrite);
    return Dictionary::ofTable(connection);
}

std::unique_ptr<RestructureTask> DatabaseFolder::startRestructure(const QString& name,
                                                                  const Dictionary& target) const {
    return std::make_unique<RestructureTask>(existingTablePath(name), target);
}

void restructureTable(const QString& path, const Dictionary& target) {
    Connection connection(path, Connection::Mode::ReadWrite);
    const Dictionary current = Dictionary::ofTable(connection);

    // Fields are paired by name without regard to case; fields new in the target start empty.
    QStringList targetColumns;
    QStringList sourceColumns;
    for (const FieldDef& field : target.fields()) {
        if (const FieldDef* old = current.field(field.name)) {
            targetColumns << quoteIdentifier(field.name);
            sourceColumns << quoteIdentifier(old->name);
        }
    }

    const QString table = QLatin1String(Dictionary::kTableName);
    const QString old = QLatin1String(kOldTableName);
    Transaction transaction(connection);

    // Ids are never reused: keep the high-water mark of the old table.
    qint64 sequence = -1;
    try {
        Statement seq(connection, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1"));
        seq.bindText(1, table);
        if (seq.step())
            sequence = seq.columnInt(0);
    } catch (const DatabaseError&) {
        // A table without AUTOINCREMENT has no sequence to keep.
    }
    for (const IndexDef& index : current.indexes())
        connection.exec(QStringLiteral("DROP INDEX %1").arg(quoteIdentifier(index.name)));
    connection.exec(
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdentifier(table), quoteIdentifier(old)));
    connection.exec(target.sql());
    if (!targetColumns.isEmpty())
        connection.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                            .arg(quoteIdentifier(table), targetColumns.join(QLatin1Char(',')),
                                 sourceColumns.join(QLatin1Char(',')), quoteIdentifier(old)));
    connection.exec(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(old)));
    if (sequence >= 0 && target.sql().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive)) {
        Statement drop(connection, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?1"));
        drop.bindText(1, table);
        drop.step();
        Statement insert(connection, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES "
                                                    "(?1, max(?2, (SELECT coalesce(max(rowid), 0) FROM %1)))")
                                         .arg(quoteIdentifier(table)));
        insert.bindText(1, table);
        insert.bindInt(2, sequence);
        insert.step();
    }
    transaction.commit();
}

RestructureTask::RestructureTask(QString path, Dictionary target)
    : m_path(std::move(path)), m_target(std::move(target)), m_thread([this] { run(); }) {}

RestructureTask::~RestructureTask() {
    if (m_thread.joinable())
        m_thread.join();
}

void RestructureTask::run() {
    try {
        restructureTable(m_path, m_target);
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
    }
    m_finished.store(true);
}

void RestructureTask::finish() {
    if (m_thread.joinable())
        m_thread.join();
    if (!m_error.isEmpty())
        throw DatabaseError(m_error);
}

} // namespace sv::store
