#pragma once

namespace sv::browse {

// Grid look of a report table, taken from the user's options by the main window.
struct TableGridSettings {
    bool rowLines = false;   // horizontal grid lines
    bool colLines = false;   // vertical grid lines
    int lineStyle = 0;       // 0 solid, anything else dotted
    int rowHeight = 15;      // default row height in pixels
    bool boldHeader = false; // bold header font
    bool banded = false;     // alternating row colours (the reports tree's line mode)
};

} // namespace sv::browse
