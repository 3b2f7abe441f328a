#pragma once

#include "browse/perfmodel.h"
#include "browse/profit/equitymodel.h"
#include "browse/profit/profitchart.h"
#include "browse/reporttreemodel.h"
#include "browse/tables/tablegrid.h"
#include "browse/trades/tradesmodel.h"
#include "common/formatsnapshot.h"
#include "compare/comparisonpage.h"
#include "highlight/attributes.h"
#include "options/options.h"

#include <QColor>
#include <QString>

namespace sv::shell {

// What each view shows for a set of option values: plain functions, so that the mapping is
// checked without a window and every view reads its settings from one place.

[[nodiscard]] browse::TableGridSettings gridSettings(const options::Options& options, options::GridView view);
[[nodiscard]] browse::ReportTreeSettings reportTreeSettings(const options::Options& options,
                                                            const FormatSnapshot& format);
[[nodiscard]] browse::PerfSettings performanceSettings(const options::Options& options);
[[nodiscard]] browse::TradesViewSettings tradesSettings(const options::Options& options);
[[nodiscard]] browse::ChartSettings chartSettings(const options::Options& options);
[[nodiscard]] browse::EquityViewSettings equityTableSettings(const options::Options& options);
[[nodiscard]] highlight::HighlightStyle highlightStyle(const options::Options& options);

struct ScriptEditorSettings {
    QString fontName;
    int fontSize = 10;
    QColor background;
};
[[nodiscard]] ScriptEditorSettings scriptEditorSettings(const options::Options& options);

[[nodiscard]] compare::ComparisonStyle comparisonStyle(const options::Options& options);

} // namespace sv::shell
