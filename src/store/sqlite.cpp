/*
 * Thin owning layer over the SQLite C API. Connection owns the database handle, Statement owns one
 * prepared statement, and Transaction brackets work with BEGIN and COMMIT or with a savepoint.
 * Each call whose result code matters goes through Connection::check. check turns a failure into a
 * DatabaseError whose text names the operation and the file path, and it adds advice for read-only
 * and full-disk cases. A Statement holds a reference to its Connection, so it must not outlive it.
 */
#include "store/sqlite.h"

#include <QDateTime>

#include <sqlite3.h>

namespace sv::store {

void ConnectionCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void StatementFinalizer::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

Connection::Connection(const QString& path, Mode mode) : m_path(path) {
    // FULLMUTEX opens the handle in serialized mode, so SQLite itself locks each call on it.
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    // Handed to m_db before the error check, because a failed open usually still returns a handle
    // that must be closed. The unique_ptr closes it as the throw unwinds.
    m_db.reset(raw);
    if (rc != SQLITE_OK) {
        const QString message =
            raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory");
        throw DatabaseError(QStringLiteral("Cannot open database file %1: %2").arg(path, message), rc);
    }
    // Extended codes add detail above the low byte; check and isDamagedFile mask with 0xff to get
    // the primary code back.
    sqlite3_extended_result_codes(raw, 1);
    // A second command or the restructure thread may hold the file for a moment.
    sqlite3_busy_timeout(raw, 5000);
}

void Connection::check(int rc, const char* what) const {
    // SQLITE_ROW and SQLITE_DONE count as success, because step returns them.
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    QString message = QString::fromUtf8(sqlite3_errmsg(m_db.get()));
    // For example, an extended read-only code masks down to SQLITE_READONLY and gets the same
    // advice.
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB)
        message = QStringLiteral("the file is not a database");
    // Say what the user can do about the usual causes, not only SQLite's words for them.
    else if (primary == SQLITE_READONLY)
        message = QStringLiteral("the database cannot be written (%1). Make the file and its folder writable "
                                 "for your user, or copy the database to a folder of yours.")
                      .arg(message);
    else if (primary == SQLITE_FULL)
        message = QStringLiteral("the disk is full (%1). Free some space and try again; nothing was changed.")
                      .arg(message);
    const QString where = m_path.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m_path);
    throw DatabaseError(QStringLiteral("Database error in %1%2: %3").arg(QLatin1String(what), where, message),
                        rc);
}

bool DatabaseError::isDamagedFile() const {
    const int primary = m_code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

void Connection::exec(const QString& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db.get(), sql.toUtf8().constData(), nullptr, nullptr, &error);
    // check takes its text from sqlite3_errmsg, so the copy sqlite3_exec allocated is only freed;
    // sqlite3_free ignores null.
    sqlite3_free(error);
    check(rc, "exec");
}

bool Connection::isReadOnly() const {
    // sqlite3_db_readonly gives -1 when there is no database named main; comparing with 1 makes
    // that false.
    return sqlite3_db_readonly(m_db.get(), "main") == 1;
}

qint64 Connection::lastInsertId() const {
    return sqlite3_last_insert_rowid(m_db.get());
}

int Connection::changes() const {
    return sqlite3_changes(m_db.get());
}

Statement::Statement(Connection& connection, const QString& sql) : m_connection(connection) {
    sqlite3_stmt* raw = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // Passing the byte size spares SQLite a scan for the terminator.
    const int rc = sqlite3_prepare_v2(connection.handle(), utf8.constData(), int(utf8.size()), &raw, nullptr);
    m_stmt.reset(raw);
    // On failure raw is null and check throws.
    connection.check(rc, "prepare");
}

void Statement::bindNull(int index) {
    m_connection.check(sqlite3_bind_null(m_stmt.get(), index), "bind");
}

void Statement::bindInt(int index, qint64 value) {
    m_connection.check(sqlite3_bind_int64(m_stmt.get(), index, value), "bind");
}

void Statement::bindDouble(int index, double value) {
    m_connection.check(sqlite3_bind_double(m_stmt.get(), index, value), "bind");
}

void Statement::bindText(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
    // this returns.
    m_connection.check(sqlite3_bind_text64(m_stmt.get(), index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                           SQLITE_TRANSIENT, SQLITE_UTF8),
                       "bind");
}

void Statement::bindBlob(int index, const QByteArray& value) {
    // An empty QByteArray binds as a zero-length blob, not as null: null is a different state.
    static const char empty = 0;
    // A null data pointer would bind NULL, so an empty array points at a static byte with a size
    // of 0.
    const char* data = value.isEmpty() ? &empty : value.constData();
    m_connection.check(
        sqlite3_bind_blob64(m_stmt.get(), index, data, sqlite3_uint64(value.size()), SQLITE_TRANSIENT),
        "bind");
}

void Statement::bind(int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        bindNull(index);
        return;
    }
    switch (value.typeId()) {
    // Bools are stored as the integers 0 and 1.
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        bindInt(index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        bindDouble(index, value.toDouble());
        break;
    case QMetaType::QByteArray:
        bindBlob(index, value.toByteArray());
        break;
    case QMetaType::QDateTime:
        // Dates are stored as ISO text with milliseconds.
        bindText(index, value.toDateTime().toString(Qt::ISODateWithMs));
        break;
    default:
        // Any other type, QString included, is bound as its string form.
        bindText(index, value.toString());
        break;
    }
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt.get());
    m_connection.check(rc, "step");
    // Errors throw inside check first. A finished statement returns SQLITE_DONE, which gives
    // false.
    return rc == SQLITE_ROW;
}

void Statement::reset() {
    // reset only repeats the last step's error, which step has already thrown, so its result is
    // not checked. Clearing the bindings makes any parameter left unbound read as NULL.
    sqlite3_reset(m_stmt.get());
    sqlite3_clear_bindings(m_stmt.get());
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_stmt.get(), column) == SQLITE_NULL;
}

qint64 Statement::columnInt(int column) const {
    return sqlite3_column_int64(m_stmt.get(), column);
}

double Statement::columnDouble(int column) const {
    return sqlite3_column_double(m_stmt.get(), column);
}

QString Statement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), column));
    // sqlite3_column_bytes is called after sqlite3_column_text, so it counts the UTF-8 form just
    // produced.
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt.get(), column));
}

QByteArrayView Statement::columnUtf8(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), column));
    // The view points into SQLite's own buffer.
    return {text, sqlite3_column_bytes(m_stmt.get(), column)};
}

QByteArray Statement::columnBlob(int column) const {
    const void* data = sqlite3_column_blob(m_stmt.get(), column);
    const int size = sqlite3_column_bytes(m_stmt.get(), column);
    // A zero-length blob gives a null pointer and so an empty array.
    return data ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
}

QVariant Statement::columnValue(int column) const {
    switch (sqlite3_column_type(m_stmt.get(), column)) {
    case SQLITE_INTEGER:
        return QVariant(columnInt(column));
    case SQLITE_FLOAT:
        return QVariant(columnDouble(column));
    case SQLITE_TEXT:
        return QVariant(columnText(column));
    case SQLITE_BLOB:
        return QVariant(columnBlob(column));
    default:
        return QVariant();
    }
}

Transaction::Transaction(Connection& connection, bool immediate) : m_connection(connection) {
    // Inside an open transaction a savepoint nests, so bulk work can wrap single-row commands.
    m_nested = sqlite3_get_autocommit(connection.handle()) == 0;
    if (m_nested)
        m_connection.exec(QStringLiteral("SAVEPOINT sv_nested"));
    else
        m_connection.exec(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

Transaction::~Transaction() {
    if (m_done)
        return;
    // ROLLBACK TO undoes the savepoint's work but keeps the savepoint, so RELEASE removes it and
    // the outer transaction stays open. Raw sqlite3_exec is used so that a failure here cannot
    // throw out of the destructor.
    const char* rollback = m_nested ? "ROLLBACK TO sv_nested; RELEASE sv_nested" : "ROLLBACK";
    sqlite3_exec(m_connection.handle(), rollback, nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    // If COMMIT fails, exec throws before m_done is set, so the destructor rolls back.
    m_connection.exec(m_nested ? QStringLiteral("RELEASE sv_nested") : QStringLiteral("COMMIT"));
    m_done = true;
}

QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    // Embedded double quotes are doubled: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace sv::store
