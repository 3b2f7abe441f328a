#pragma once

#include <QRect>
#include <QString>

class QHeaderView;

namespace sv::shell {

// A start without any settings file: the window and the reports pane are sized for the screen and
// the tree's figures instead of the small stored defaults, and the demo database is opened.

// The share of the screen's free area that the first window covers, along each side.
inline constexpr double kFirstRunScreenShare = 0.8;
// The database that a start from the source folder writes to look around in.
inline constexpr auto kDemoDatabase = "Demo";

// The first window's bounds: kFirstRunScreenShare of `available` along each side, centred on it.
[[nodiscard]] QRect firstRunBounds(const QRect& available);

// The width of the visible columns of `header` up to and including the `figures`th one after the
// name column, in the order shown; `extra` covers the frame and the scroll bar around them. The
// result never passes `limit`, so the pages beside the pane keep their room.
[[nodiscard]] int leadingColumnsWidth(const QHeaderView& header, int figures, int extra, int limit);

} // namespace sv::shell
