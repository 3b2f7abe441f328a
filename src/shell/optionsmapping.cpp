#include "shell/optionsmapping.h"

#include "options/keysequence.h"

namespace sv::shell {

using options::toQColor;

browse::TableGridSettings gridSettings(const options::Options& options, options::GridView view) {
    const options::GridOptions g = options::gridOptions(options, view);
    return {g.horizontalLines, g.verticalLines, g.dotted ? 1 : 0, g.rowHeight, g.boldHeader, g.banded};
}

browse::ReportTreeSettings reportTreeSettings(const options::Options& options, const FormatSnapshot& format) {
    browse::ReportTreeSettings tree;
    tree.floatDecimals = options.frtTreeScriptFloat;
    tree.percentDecimals = options.frtTreeScriptPct;
    tree.fontPositive = toQColor(options.clrTreeScriptFontPos);
    tree.fontNegative = toQColor(options.clrTreeScriptFontNeg);
    tree.boldRootNames = options.blTreeScriptBoldFontRootNodes;
    tree.decimalSeparator =
        format.decimalSeparator.isEmpty() ? QLatin1Char('.') : format.decimalSeparator.front();
    return tree;
}

browse::PerfSettings performanceSettings(const options::Options& options) {
    return {toQColor(options.clrTreePerfFontPos), toQColor(options.clrTreePerfFontNeg)};
}

browse::TradesViewSettings tradesSettings(const options::Options& options) {
    return {toQColor(options.clrTreeTradesFontPos),
            toQColor(options.clrTreeTradesFontNeg),
            toQColor(options.clrTreeTradesBackPos),
            toQColor(options.clrTreeTradesBackNeg),
            options.frtTreeTradesFloat,
            options.frtTreeTradesPct,
            gridSettings(options, options::GridView::Trades)};
}

browse::ChartSettings chartSettings(const options::Options& options) {
    return {toQColor(options.clrChartEquityPos),  toQColor(options.clrChartEquityNeg),
            toQColor(options.clrChartEquityCash), toQColor(options.clrChartEquityBuyHold),
            options.intChartEquityTransparency,   options.intChartEquityLoad,
            toQColor(options.clrChartLong),       toQColor(options.clrChartShort)};
}

browse::EquityViewSettings equityTableSettings(const options::Options& options) {
    return {options.frtTreeEquityFloat, gridSettings(options, options::GridView::Equity)};
}

highlight::HighlightStyle highlightStyle(const options::Options& options) {
    auto style = [&](options::HighlightGroup group) {
        const options::TextStyleOptions o = options::highlightStyle(options, group);
        return highlight::AttributeSettings{highlight::Rgb::fromColorRef(o.color),
                                            {o.bold, o.italic, o.underline}};
    };
    using G = options::HighlightGroup;
    return {style(G::Identifier), style(G::WLFunction), style(G::Keywords),
            style(G::Constant),   style(G::Comment),    style(G::Strings),
            style(G::Symbols),    style(G::Numbers),    style(G::Include)};
}

ScriptEditorSettings scriptEditorSettings(const options::Options& options) {
    return {options.strScriptFontName, options.intScriptFontSize, toQColor(options.clrScriptBackGround)};
}

compare::ComparisonStyle comparisonStyle(const options::Options& options) {
    return {options.strScriptFontName,
            options.intScriptFontSize,
            toQColor(options.clrScriptBackGround),
            toQColor(options.clrCompareAdded),
            toQColor(options.clrCompareModify),
            toQColor(options.clrCompareDeleted)};
}

} // namespace sv::shell
