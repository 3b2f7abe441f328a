#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace sv::store {

// Every failure of the report store arrives as this error, with SQLite's message in it.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), m_code(code) {}
    // SQLite's result code, 0 when the error is not the engine's.
    [[nodiscard]] int code() const { return m_code; }
    // The file is no database of ours: damaged, or something else altogether.
    [[nodiscard]] bool isDamagedFile() const;

private:
    int m_code = 0;
};

struct ConnectionCloser {
    void operator()(sqlite3* db) const;
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
};

// One SQLite connection, closed when it goes out of scope.
class Connection {
public:
    enum class Mode { ReadWrite, Create, ReadOnly };

    Connection(const QString& path, Mode mode);

    void exec(const QString& sql);
    [[nodiscard]] qint64 lastInsertId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    [[nodiscard]] int changes() const;
    [[nodiscard]] sqlite3* handle() const { return m_db.get(); }
    // The file could only be opened for reading (its permissions, or a read-only mode).
    [[nodiscard]] bool isReadOnly() const;

    // Throws DatabaseError with SQLite's message unless rc is a success code.
    void check(int rc, const char* what) const;

private:
    std::unique_ptr<sqlite3, ConnectionCloser> m_db;
    QString m_path;
};

// A prepared statement; values are always bound, never pasted into SQL.
class Statement {
public:
    Statement(Connection& connection, const QString& sql);

    void bind(int index, const QVariant& value);
    void bindNull(int index);
    void bindInt(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString& value);
    void bindBlob(int index, const QByteArray& value);

    // Steps once; true while a row is available.
    bool step();
    void reset();

    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] qint64 columnInt(int column) const;
    [[nodiscard]] double columnDouble(int column) const;
    [[nodiscard]] QString columnText(int column) const;
    // The column's UTF-8 bytes, valid until the next step; no copy is made.
    [[nodiscard]] QByteArrayView columnUtf8(int column) const;
    [[nodiscard]] QByteArray columnBlob(int column) const;
    [[nodiscard]] QVariant columnValue(int column) const;

private:
    Connection& m_connection;
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> m_stmt;
};

// BEGIN on construction, ROLLBACK on destruction unless commit() ran; nests as a savepoint.
class Transaction {
public:
    explicit Transaction(Connection& connection, bool immediate = true);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& m_connection;
    bool m_nested = false;
    bool m_done = false;
};

// Double-quoted SQL identifier; only used for names already checked against the table's columns.
[[nodiscard]] QString quoteIdentifier(const QString& name);

} // namespace sv::store
