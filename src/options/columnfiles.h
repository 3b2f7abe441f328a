#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sv::options {

// The column layouts of the four table views, one small file each in the program folder
// ("tscript", "tperf", "ttrades", "tprofit"). A file holds a mark, the view's column count, the
// header's own saved state and a checksum of all three. A file that is missing, damaged, made for
// another column count or holding a state the header could not take safely is no layout, and the
// view keeps its built-in columns.
namespace columnfiles {

[[nodiscard]] QByteArray encode(int columnCount, const QByteArray& headerState);
// The header state, or nothing when the bytes are no sound column layout of `columnCount` columns.
// `problem`, when given, gets the reason in a few words.
[[nodiscard]] std::optional<QByteArray> decode(const QByteArray& bytes, int columnCount,
                                               QString* problem = nullptr);

// Whether a header's saved state (QHeaderView::saveState of Qt 6) describes exactly `columnCount`
// sections with consistent order, hidden set, sizes and sort column, read to its last byte. The
// header's own restore trusts these and fails badly on a damaged state, so nothing reaches it
// unchecked.
[[nodiscard]] bool isSoundHeaderState(const QByteArray& state, int columnCount);

// Reads a column file; nothing when it is missing, unreadable or no sound layout of that many
// columns. `problem` gets the reason when the file exists but is refused, and stays empty when
// the file is simply missing.
[[nodiscard]] std::optional<QByteArray> read(const QString& path, int columnCount,
                                             QString* problem = nullptr);
// Replaces the file atomically. Returns false when it cannot be written; the old file then stays.
bool write(const QString& path, int columnCount, const QByteArray& headerState);

} // namespace columnfiles

} // namespace sv::options
