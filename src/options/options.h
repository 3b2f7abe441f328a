#pragma once

#include "options/commands.h"
#include "options/inifile.h"

#include <QString>

#include <span>
#include <variant>

namespace sv::options {

// A colour as the settings file stores it: 0x00BBGGRR, red in the low byte.
using ColorValue = quint32;

// The user's display and behaviour preferences, one member per settings key, named like the key.
// A default-constructed value is all zero, false and empty (the state before the first read);
// defaultOptions() gives the values used when the file lacks a key.
struct Options {
    // TreeScript: the reports tree
    ColorValue clrTreeScriptFontPos = 0;
    ColorValue clrTreeScriptFontNeg = 0;
    int frtTreeScriptFloat = 0;
    int frtTreeScriptPct = 0;
    bool blTreeScriptRow = false;
    bool blTreeScriptCol = false;
    int intTreeScriptLineMode = 0;
    int intTreeScriptLineStyle = 0;
    int intTreeScriptRowHeight = 0;
    bool blTreeScriptBoldFont = false;
    bool blTreeScriptBoldFontRootNodes = false;

    // ChartEquity: the profit chart
    ColorValue clrChartEquityPos = 0;
    ColorValue clrChartEquityNeg = 0;
    ColorValue clrChartEquityCash = 0;
    ColorValue clrChartEquityBuyHold = 0;
    int intChartEquityTransparency = 0;
    int intChartEquityLoad = 0;
    ColorValue clrChartLong = 0;
    ColorValue clrChartShort = 0;

    // TradesPage: the trades table
    ColorValue clrTreeTradesFontPos = 0;
    ColorValue clrTreeTradesFontNeg = 0;
    ColorValue clrTreeTradesBackPos = 0;
    ColorValue clrTreeTradesBackNeg = 0;
    int frtTreeTradesFloat = 0;
    int frtTreeTradesPct = 0;
    bool blTreeTradesRow = false;
    bool blTreeTradesCol = false;
    int intTreeTradesLineStyle = 0;
    int intTreeTradesRowHeight = 0;
    bool blTreeTradesBoldFont = false;

    // TreePerf: the performance table
    ColorValue clrTreePerfFontPos = 0;
    ColorValue clrTreePerfFontNeg = 0;
    bool blTreePerfRow = false;
    bool blTreePerfCol = false;
    int intTreePerfLineStyle = 0;
    int intTreePerfRowHeight = 0;
    bool blTreePerfBoldFont = false;

    // EquityTableView: the equity table
    int frtTreeEquityFloat = 0;
    int frtTreeEquityPct = 0;
    bool blTreeEquityCol = false;
    bool blTreeEquityRow = false;
    int intTreeEquityLineStyle = 0;
    int intTreeEquityRowHeight = 0;
    bool blTreeEquityBoldFont = false;

    // Compare: the comparison page
    ColorValue clrCompareAdded = 0;
    ColorValue clrCompareModify = 0;
    ColorValue clrCompareDeleted = 0;

    // Main: main window and capture
    bool blMainMinimizeToTray = false;
    bool blMainStayOnTop = false;
    bool blMainSignal = false;
    bool blMainLog = false;
    bool blMainHint = false;
    bool blMainSelectReport = false;
    bool blMainHideInactiveTabs = false;

    // Script: the three script editors and the highlighter
    QString strScriptFontName;
    int intScriptFontSize = 0;
    ColorValue clrScriptBackGround = 0;
    ColorValue clrIdentifierColor = 0;
    bool blIdentifierBold = false;
    bool blIdentifierItalic = false;
    bool blIdentifierUnderLine = false;
    ColorValue clrWLFunctionColor = 0;
    bool blWLFunctionBold = false;
    bool blWLFunctionItalic = false;
    bool blWLFunctionUnderLine = false;
    ColorValue clrKeywordsColor = 0;
    bool blKeywordsBold = false;
    bool blKeywordsItalic = false;
    bool blKeywordsUnderLine = false;
    ColorValue clrConstantColor = 0;
    bool blConstantBold = false;
    bool blConstantItalic = false;
    bool blConstantUnderline = false;
    ColorValue clrCommentColor = 0;
    bool blCommentBold = false;
    bool blCommentItalic = false;
    bool blCommentUnderLine = false;
    ColorValue clrStringsColor = 0;
    bool blStringsBold = false;
    bool blStringsItalic = false;
    bool blStringsUnderLine = false;
    ColorValue clrSymbolsColor = 0;
    bool blSymbolsBold = false;
    bool blSymbolsItalic = false;
    bool blSymbolsUnderLine = false;
    ColorValue clrNumbersColor = 0;
    bool blNumbersBold = false;
    bool blNumbersItalic = false;
    bool blNumbersUnderLine = false;
    ColorValue clrIncludeColor = 0;
    bool blIncludeBold = false;
    bool blIncludeItalic = false;
    bool blIncludeUnderLinde = false;

    // HotKeys: shortcut texts, empty for none
    QString strHotKeysSaveReports;
    QString strHotKeysDeleteReports;
    QString strHotKeysLoadDatabase;
    QString strHotKeysCreateDatabase;
    QString strHotKeysDeleteDatabase;
    QString strHotKeysPasteScriptInWld;
    QString strHotKeysTabsPerformance;
    QString strHotKeysTabsTrades;
    QString strHotKeysTabsProfit;
    QString strHotKeysTabsScript;
    QString strHotKeysTabsComparison;
    QString strHotKeysDiffFirstScript;
    QString strHotKeysDiffSecondScript;
    QString strHotKeysDiffCompare;
    QString strHotKeysDiffNext;
    QString strHotKeysDiffPrev;
    QString strHotKeysViewNote;
    QString strHotKeysViewReportsPanel;
    QString strHotKeysDataPanels;
    QString strHotKeysReportsAndDataPanels;
    QString strHotKeysFullScreen;

    bool operator==(const Options&) const = default;
};

// One settings key: where it lives, which member holds it and its default. The member pointer's
// type is the key's type (ColorValue for colours, int for integers, bool, QString for texts).
struct OptionKey {
    using Member = std::variant<ColorValue Options::*, int Options::*, bool Options::*, QString Options::*>;

    const char* section;
    const char* key;
    Member member;
    int defaultNumber; // colours, integers and Booleans (0 or 1)
    const char* defaultText;
};

// Every option key in file order: the sections TreeScript, ChartEquity, TradesPage, TreePerf,
// EquityTableView, Compare, Main, Script, HotKeys.
[[nodiscard]] std::span<const OptionKey> optionKeys();

[[nodiscard]] Options defaultOptions();

// Reads every key in table order; a missing or malformed key gives its default.
[[nodiscard]] Options ReadOptions(const IniDocument& ini);
[[nodiscard]] Options ReadOptions(const IniFile& file);

// Writes every key in table order: Booleans "1"/"0", integers and colours in decimal, texts as
// they are. The file version is one atomic save and throws IniFileError when it fails.
void WriteOptions(IniDocument& ini, const Options& options);
void WriteOptions(IniFile& file, const Options& options);

// Grid settings of the four table views, gathered so that applying them is one loop.
enum class GridView { ReportsTree, Performance, Trades, Equity };

struct GridOptions {
    bool horizontalLines = false;
    bool verticalLines = false;
    bool banded = false; // only the reports tree has a line mode; the others are never banded
    bool dotted = false;
    int rowHeight = 0;
    bool boldHeader = false;
};

[[nodiscard]] GridOptions gridOptions(const Options& options, GridView view);

// The nine highlighting groups in table order, each a colour and three style flags.
enum class HighlightGroup {
    Identifier,
    WLFunction,
    Keywords,
    Constant,
    Comment,
    Strings,
    Symbols,
    Numbers,
    Include
};
inline constexpr int kHighlightGroupCount = 9;

struct TextStyleOptions {
    ColorValue color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

[[nodiscard]] TextStyleOptions highlightStyle(const Options& options, HighlightGroup group);

// A command of the HotKeys section and the member holding its shortcut text.
// `strHotKeysPasteScriptInWld` belongs to no command and is not listed.
struct HotKeyCommand {
    Command command;
    QString Options::*text;
};

// In table order; the first entry is the Add command, which is also the
// system-wide hot key.
[[nodiscard]] std::span<const HotKeyCommand> hotKeyCommands();

} // namespace sv::options
