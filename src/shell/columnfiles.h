#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sv::shell {

// The column layouts of the four table views, one small file each in the program folder
// ("tscript", "tperf", "ttrades", "tprofit"). A file holds a mark, the view's column count and the
// header's own saved state; a file that is missing, damaged or made for another column count is
// no layout, and the view keeps its built-in columns.
namespace columnfiles {

[[nodiscard]] QByteArray encode(int columnCount, const QByteArray& headerState);
// The header state, or nothing when the bytes are no column layout of `columnCount` columns.
[[nodiscard]] std::optional<QByteArray> decode(const QByteArray& bytes, int columnCount);

// Reads a column file; nothing when it is missing, unreadable or not a layout of that many columns.
[[nodiscard]] std::optional<QByteArray> read(const QString& path, int columnCount);
// Replaces the file atomically. Returns false when it cannot be written; the old file then stays.
bool write(const QString& path, int columnCount, const QByteArray& headerState);

} // namespace columnfiles

} // namespace sv::shell
