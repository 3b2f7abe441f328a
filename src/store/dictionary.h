#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace sv::store {

class Connection;

struct FieldDef {
    QString name;
    QString type;  // declared type as written, e.g. "VARCHAR(50)"
    int width = 0; // characters for text fields with a declared width, 0 otherwise
    bool primaryKey = false;
};

struct IndexDef {
    QString name;
    QStringList columns;
};

// The fields and indexes of the report table. Loaded from the SQL text of the `dictionary` file or
// read back from an existing table; two dictionaries compare equal when their fields (in order, by
// name and type) and indexes match without regard to case.
class Dictionary {
public:
    static constexpr const char* kTableName = "Reports";
    // The store's own index of the reports that carry a note (see ReportTable::notedIds). Made when a
    // table is opened, it is no part of the dictionary file's schema: reading a table's dictionary
    // leaves it out, so its presence never asks for a restructure.
    static constexpr const char* kNoteIndexName = "sv_noted";

    // Parses and checks DDL by running it in a scratch in-memory database. Throws DatabaseError.
    [[nodiscard]] static Dictionary fromSql(const QString& sql);
    // Throws DatabaseError naming the file when it is unreadable, empty or not a schema of the table.
    [[nodiscard]] static Dictionary fromFile(const QString& path);
    [[nodiscard]] static Dictionary ofTable(Connection& connection);

    [[nodiscard]] const QString& sql() const { return m_sql; }
    [[nodiscard]] const QList<FieldDef>& fields() const { return m_fields; }
    [[nodiscard]] const QList<IndexDef>& indexes() const { return m_indexes; }
    [[nodiscard]] const FieldDef* field(const QString& name) const;

    [[nodiscard]] bool operator==(const Dictionary& other) const;

private:
    QString m_sql;
    QList<FieldDef> m_fields;
    QList<IndexDef> m_indexes;
};

} // namespace sv::store
