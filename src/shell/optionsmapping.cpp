/*
 * Turns stored option values into the settings structs the views take, one plain function per
 * view, none of them touching a widget. Most colours pass through toQColor unchanged. The colours
 * a view can take from its own palette go through chosenColor or chosenTextColor instead, which
 * compare them with the built-in options. Each function that needs those built-in options keeps
 * them in a function-local static, so defaultOptions() runs once per function, on its first call.
 */
#include "shell/optionsmapping.h"

#include "options/keysequence.h"

namespace sv::shell {

using options::toQColor;

namespace {

// A colour left at its built-in default keeps the default's meaning where the view has one of its
// own: black text is the view's text colour, a white background the view's base, the pale row tints
// the view's tints, so all of them follow a dark desktop palette. Any other value is the user's
// choice and is kept as it is.
QColor chosenColor(options::ColorValue value, options::ColorValue builtIn) {
    // Equality with the built-in value is the only test, so a user who picks exactly the default
    // colour also gets the empty QColor.
    return value == builtIn ? QColor() : toQColor(value);
}

std::optional<highlight::Rgb> chosenTextColor(options::ColorValue value, options::ColorValue builtIn) {
    // Gives no colour only when the value is unchanged and the built-in value itself is 0. A
    // changed value, or an unchanged non-zero default, is converted with Rgb::fromColorRef.
    if (value == builtIn && builtIn == 0)
        return std::nullopt;
    return highlight::Rgb::fromColorRef(value);
}

} // namespace

browse::TableGridSettings gridSettings(const options::Options& options, options::GridView view) {
    const options::GridOptions g = options::gridOptions(options, view);
    // Positional, so the order follows TableGridSettings' members; a dotted grid becomes 1 and a
    // solid one 0.
    return {g.horizontalLines, g.verticalLines, g.dotted ? 1 : 0, g.rowHeight, g.boldHeader, g.banded};
}

browse::ReportTreeSettings reportTreeSettings(const options::Options& options, const FormatSnapshot& format) {
    browse::ReportTreeSettings tree;
    tree.floatDecimals = options.frtTreeScriptFloat;
    tree.percentDecimals = options.frtTreeScriptPct;
    tree.fontPositive = toQColor(options.clrTreeScriptFontPos);
    tree.fontNegative = toQColor(options.clrTreeScriptFontNeg);
    tree.boldRootNames = options.blTreeScriptBoldFontRootNodes;
    // Only the first character of the locale's separator is kept, and an empty separator falls
    // back to '.'.
    tree.decimalSeparator =
        format.decimalSeparator.isEmpty() ? QLatin1Char('.') : format.decimalSeparator.front();
    return tree;
}

browse::PerfSettings performanceSettings(const options::Options& options) {
    // Built on the first call and then compared with the user's options on every call.
    static const options::Options builtIn = options::defaultOptions();
    return {chosenColor(options.clrTreePerfFontPos, builtIn.clrTreePerfFontPos),
            chosenColor(options.clrTreePerfFontNeg, builtIn.clrTreePerfFontNeg)};
}

browse::TradesViewSettings tradesSettings(const options::Options& options) {
    static const options::Options builtIn = options::defaultOptions();
    return {chosenColor(options.clrTreeTradesFontPos, builtIn.clrTreeTradesFontPos),
            chosenColor(options.clrTreeTradesFontNeg, builtIn.clrTreeTradesFontNeg),
            chosenColor(options.clrTreeTradesBackPos, builtIn.clrTreeTradesBackPos),
            chosenColor(options.clrTreeTradesBackNeg, builtIn.clrTreeTradesBackNeg),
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
    static const options::Options builtIn = options::defaultOptions();
    // One group's attributes: its colour through chosenTextColor against that group's built-in
    // colour, the three font flags as stored, and a last flag that is true exactly when the colour
    // differs from the built-in one.
    auto style = [&](options::HighlightGroup group) {
        const options::TextStyleOptions o = options::highlightStyle(options, group);
        const options::ColorValue builtInColor = options::highlightStyle(builtIn, group).color;
        return highlight::AttributeSettings{
            chosenTextColor(o.color, builtInColor), {o.bold, o.italic, o.underline}, o.color != builtInColor};
    };
    using G = options::HighlightGroup;
    // Brace initialisation fills HighlightStyle's members in declaration order, so this list has
    // to keep the order of those members.
    return {style(G::Identifier), style(G::WLFunction), style(G::Keywords),
            style(G::Constant),   style(G::Comment),    style(G::Strings),
            style(G::Symbols),    style(G::Numbers),    style(G::Include)};
}

ScriptEditorSettings scriptEditorSettings(const options::Options& options) {
    static const options::Options builtIn = options::defaultOptions();
    return {options.strScriptFontName, options.intScriptFontSize,
            chosenColor(options.clrScriptBackGround, builtIn.clrScriptBackGround)};
}

compare::ComparisonStyle comparisonStyle(const options::Options& options) {
    static const options::Options builtIn = options::defaultOptions();
    // Uses the same font and background mapping as scriptEditorSettings; the three difference
    // colours are converted without any comparison to defaults.
    return {options.strScriptFontName,
            options.intScriptFontSize,
            chosenColor(options.clrScriptBackGround, builtIn.clrScriptBackGround),
            toQColor(options.clrCompareAdded),
            toQColor(options.clrCompareModify),
            toQColor(options.clrCompareDeleted)};
}

} // namespace sv::shell
