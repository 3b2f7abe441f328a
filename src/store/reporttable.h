#pragma once

#include "store/dictionary.h"
#include "store/sqlite.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace sv::store {

// The first `width` characters of a text, as a text field of that width keeps it (never cut inside
// a surrogate pair).
[[nodiscard]] QString cutToWidth(const QString& text, qsizetype width);

class DatabaseFolder;

// Field values by field name; names are matched without regard to case.
using FieldValues = QList<QPair<QString, QVariant>>;

// The key of a report group: kind (1 for Simulator, null for ChartScript), script and symbol.
struct GroupKey {
    std::optional<int> un1;
    QString script;
    QString symbolName;
};

// A cursor on one report table, opened by a command and closed before the command returns.
class ReportTable {
public:
    // Read-write unless `mode` says otherwise; a file the user cannot write opens for reading anyway.
    ReportTable(const DatabaseFolder& database, const QString& name,
                Connection::Mode mode = Connection::Mode::ReadWrite);

    [[nodiscard]] Connection& connection() { return m_connection; }

    [[nodiscard]] qint64 recordCount();
    [[nodiscard]] bool locate(qint64 id);

    // Inserts a row in its own transaction and returns the engine-assigned Id.
    qint64 insert(const FieldValues& values);
    // Writes the given fields of one row in one transaction; false when the row is gone.
    bool update(qint64 id, const FieldValues& values);
    // Writes `values` only while the fields of `expected` still hold those values (a blob that is
    // NULL counts as empty), all in one transaction: an edit made from an older read never replaces
    // what another program stored meanwhile.
    enum class EditOutcome { Written, Gone, Changed };
    EditOutcome updateIfUnchanged(qint64 id, const FieldValues& expected, const FieldValues& values);
    // Deletes the rows in one transaction; returns how many were deleted.
    int remove(const QList<qint64>& ids);

    [[nodiscard]] std::optional<FieldValues> read(qint64 id, const QStringList& fields);
    [[nodiscard]] QVariant readField(qint64 id, const QString& field);

    // The first report of a group (lowest Id), or nothing.
    [[nodiscard]] std::optional<qint64> lookup(const GroupKey& key);
    // The Ids of a group in ascending order.
    [[nodiscard]] QList<qint64> filter(const GroupKey& key);

    enum class Order { Tree, Id };
    enum class NoteFlag { Without, Last };
    // Reads the given fields of every row in index order; the statement's columns follow `fields`.
    // With NoteFlag::Last one more column is 1 when the row has a note (a NoteBlob that is not empty,
    // see encodeNoteBlob), else 0.
    void scan(const QStringList& fields, Order order, const std::function<void(const Statement&)>& row,
              NoteFlag noteFlag = NoteFlag::Without);

    // Whether the table has the index of the reports that carry a note.
    [[nodiscard]] bool hasNoteIndex();
    // Makes that index when the table lacks it, in one pass over the rows. False when it is missing
    // and cannot be made now (a read-only file or folder, another program's lock).
    bool ensureNoteIndex();
    // The Ids of the reports that carry a note (as NoteFlag::Last flags them), ascending. Read from the
    // index of ensureNoteIndex when there is one: the rows themselves, blobs and all, are then never
    // visited; without it every row is. Never writes: a tool that only reads leaves the file as it is.
    [[nodiscard]] std::vector<qint64> notedIds();

private:
    // A field by its name in any letter case; throws DatabaseError for an unknown field.
    [[nodiscard]] const FieldDef& field(const QString& name) const;
    // The value as the field keeps it: texts cut to the field's width.
    [[nodiscard]] static QVariant fitToField(const FieldDef& field, const QVariant& value);
    // The SQL condition of a report with a note; the index of noted reports is made with this very
    // text, so that the engine knows a query with it can use the index.
    [[nodiscard]] QString noteCondition() const;
    // Binds the group key to ?1, ?2 and ?3 of kGroupCondition.
    static void bindGroup(Statement& statement, const GroupKey& key);

    Connection m_connection;
    Dictionary m_dictionary;
};

} // namespace sv::store
