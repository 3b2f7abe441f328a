#include "options/options.h"

#include <array>

namespace sv::options {

namespace {

constexpr int purple = 8388736; // 0x800080
constexpr int teal = 8421376;   // 0x808000

constexpr OptionKey color(const char* section, const char* key, ColorValue Options::*member, int value = 0) {
    return {section, key, member, value, nullptr};
}
constexpr OptionKey integer(const char* section, const char* key, int Options::*member, int value) {
    return {section, key, member, value, nullptr};
}
constexpr OptionKey boolean(const char* section, const char* key, bool Options::*member, bool value) {
    return {section, key, member, value ? 1 : 0, nullptr};
}
constexpr OptionKey text(const char* section, const char* key, QString Options::*member,
                         const char* value = "") {
    return {section, key, member, 0, value};
}

#define SV_KEY(name) #name, &Options::name

constexpr const char* treeScript = "TreeScript";
constexpr const char* chartEquity = "ChartEquity";
constexpr const char* treeTrades = "TreeTrades";
constexpr const char* treePerf = "TreePerf";
constexpr const char* treeEquity = "TreeEquity";
constexpr const char* compare = "Compare";
constexpr const char* mainSection = "Main";
constexpr const char* script = "Script";
constexpr const char* hotKeys = "HotKeys";

// Colours whose black default would hide black text or make chart series indistinguishable: the
// editor background, row tints, comparison rows and the chart's series (0x00BBGGRR).
constexpr ColorValue white = 0xFFFFFF;
constexpr ColorValue paleGreen = 0xE0F8E0;
constexpr ColorValue paleRed = 0xE0E0FF;
constexpr ColorValue lightGreen = 0xB0F0B0;
constexpr ColorValue lightYellow = 0xA0F0F8;
constexpr ColorValue lightRed = 0xB0B0F8;
// The chart's four series would all be black and indistinguishable.
constexpr ColorValue chartGreen = 0x00A000;
constexpr ColorValue chartRed = 0x0000DC;
constexpr ColorValue chartBlue = 0xFF0000;
constexpr ColorValue chartOrange = 0x0080FF;
// Script colours: all black would show no highlighting at all, so the highlighter's own design
// colours are the defaults (strings in teal rather than aqua, which is hard to read on white).
constexpr ColorValue scriptBlue = 0xFF0000;
constexpr ColorValue scriptRed = 0x0000FF;
constexpr ColorValue scriptGreen = 0x008000;
constexpr ColorValue scriptTeal = 0x808000;
constexpr ColorValue scriptNavy = 0x800000;

const OptionKey keyTable[] = {
    color(treeScript, SV_KEY(clrTreeScriptFontPos)),
    color(treeScript, SV_KEY(clrTreeScriptFontNeg)),
    integer(treeScript, SV_KEY(frtTreeScriptFloat), 3),
    integer(treeScript, SV_KEY(frtTreeScriptPct), 2),
    boolean(treeScript, SV_KEY(blTreeScriptRow), false),
    boolean(treeScript, SV_KEY(blTreeScriptCol), false),
    integer(treeScript, SV_KEY(intTreeScriptLineMode), 1),
    integer(treeScript, SV_KEY(intTreeScriptLineStyle), 0),
    integer(treeScript, SV_KEY(intTreeScriptRowHeight), 15),
    boolean(treeScript, SV_KEY(blTreeScriptBoldFont), false),
    boolean(treeScript, SV_KEY(blTreeScriptBoldFontRootNodes), true),

    color(chartEquity, SV_KEY(clrChartEquityPos), chartGreen),
    color(chartEquity, SV_KEY(clrChartEquityNeg), chartRed),
    color(chartEquity, SV_KEY(clrChartEquityCash), chartBlue),
    color(chartEquity, SV_KEY(clrChartEquityBuyHold), chartOrange),
    integer(chartEquity, SV_KEY(intChartEquityTransparency), 50),
    integer(chartEquity, SV_KEY(intChartEquityLoad), 0),
    color(chartEquity, SV_KEY(clrChartLong), purple),
    color(chartEquity, SV_KEY(clrChartShort), teal),

    color(treeTrades, SV_KEY(clrTreeTradesFontPos)),
    color(treeTrades, SV_KEY(clrTreeTradesFontNeg)),
    color(treeTrades, SV_KEY(clrTreeTradesBackPos), paleGreen),
    color(treeTrades, SV_KEY(clrTreeTradesBackNeg), paleRed),
    integer(treeTrades, SV_KEY(frtTreeTradesFloat), 3),
    integer(treeTrades, SV_KEY(frtTreeTradesPct), 2),
    boolean(treeTrades, SV_KEY(blTreeTradesRow), false),
    boolean(treeTrades, SV_KEY(blTreeTradesCol), false),
    integer(treeTrades, SV_KEY(intTreeTradesLineStyle), 0),
    integer(treeTrades, SV_KEY(intTreeTradesRowHeight), 15),
    boolean(treeTrades, SV_KEY(blTreeTradesBoldFont), false),

    color(treePerf, SV_KEY(clrTreePerfFontPos)),
    color(treePerf, SV_KEY(clrTreePerfFontNeg)),
    boolean(treePerf, SV_KEY(blTreePerfRow), false),
    boolean(treePerf, SV_KEY(blTreePerfCol), false),
    integer(treePerf, SV_KEY(intTreePerfLineStyle), 0),
    integer(treePerf, SV_KEY(intTreePerfRowHeight), 15),
    boolean(treePerf, SV_KEY(blTreePerfBoldFont), false),

    integer(treeEquity, SV_KEY(frtTreeEquityFloat), 3),
    integer(treeEquity, SV_KEY(frtTreeEquityPct), 2),
    boolean(treeEquity, SV_KEY(blTreeEquityCol), false),
    boolean(treeEquity, SV_KEY(blTreeEquityRow), false),
    integer(treeEquity, SV_KEY(intTreeEquityLineStyle), 0),
    integer(treeEquity, SV_KEY(intTreeEquityRowHeight), 15),
    boolean(treeEquity, SV_KEY(blTreeEquityBoldFont), false),

    color(compare, SV_KEY(clrCompareAdded), lightGreen),
    color(compare, SV_KEY(clrCompareModify), lightYellow),
    color(compare, SV_KEY(clrCompareDeleted), lightRed),

    boolean(mainSection, SV_KEY(blMainMinimizeToTray), true),
    boolean(mainSection, SV_KEY(blMainStayOnTop), true),
    boolean(mainSection, SV_KEY(blMainSignal), true),
    boolean(mainSection, SV_KEY(blMainLog), true),
    boolean(mainSection, SV_KEY(blMainHint), false),
    boolean(mainSection, SV_KEY(blMainSelectReport), true),
    boolean(mainSection, SV_KEY(blMainHideInactiveTabs), false),

    text(script, SV_KEY(strScriptFontName), "Tahoma"),
    integer(script, SV_KEY(intScriptFontSize), 8),
    color(script, SV_KEY(clrScriptBackGround), white),
    color(script, SV_KEY(clrIdentifierColor)),
    boolean(script, SV_KEY(blIdentifierBold), false),
    boolean(script, SV_KEY(blIdentifierItalic), false),
    boolean(script, SV_KEY(blIdentifierUnderLine), false),
    color(script, SV_KEY(clrWLFunctionColor), scriptBlue),
    boolean(script, SV_KEY(blWLFunctionBold), false),
    boolean(script, SV_KEY(blWLFunctionItalic), false),
    boolean(script, SV_KEY(blWLFunctionUnderLine), false),
    color(script, SV_KEY(clrKeywordsColor)),
    boolean(script, SV_KEY(blKeywordsBold), true),
    boolean(script, SV_KEY(blKeywordsItalic), false),
    boolean(script, SV_KEY(blKeywordsUnderLine), false),
    color(script, SV_KEY(clrConstantColor), scriptRed),
    boolean(script, SV_KEY(blConstantBold), false),
    boolean(script, SV_KEY(blConstantItalic), false),
    boolean(script, SV_KEY(blConstantUnderline), false),
    color(script, SV_KEY(clrCommentColor), scriptGreen),
    boolean(script, SV_KEY(blCommentBold), false),
    boolean(script, SV_KEY(blCommentItalic), false),
    boolean(script, SV_KEY(blCommentUnderLine), false),
    color(script, SV_KEY(clrStringsColor), scriptTeal),
    boolean(script, SV_KEY(blStringsBold), false),
    boolean(script, SV_KEY(blStringsItalic), false),
    boolean(script, SV_KEY(blStringsUnderLine), false),
    color(script, SV_KEY(clrSymbolsColor), scriptNavy),
    boolean(script, SV_KEY(blSymbolsBold), false),
    boolean(script, SV_KEY(blSymbolsItalic), false),
    boolean(script, SV_KEY(blSymbolsUnderLine), false),
    color(script, SV_KEY(clrNumbersColor), scriptRed),
    boolean(script, SV_KEY(blNumbersBold), false),
    boolean(script, SV_KEY(blNumbersItalic), false),
    boolean(script, SV_KEY(blNumbersUnderLine), false),
    color(script, SV_KEY(clrIncludeColor), scriptRed),
    boolean(script, SV_KEY(blIncludeBold), false),
    boolean(script, SV_KEY(blIncludeItalic), false),
    boolean(script, SV_KEY(blIncludeUnderLinde), false),

    text(hotKeys, SV_KEY(strHotKeysSaveReports)),
    text(hotKeys, SV_KEY(strHotKeysDeleteReports)),
    text(hotKeys, SV_KEY(strHotKeysLoadDatabase), "CTRL+ALT+L"),
    text(hotKeys, SV_KEY(strHotKeysCreateDatabase)),
    text(hotKeys, SV_KEY(strHotKeysDeleteDatabase)),
    text(hotKeys, SV_KEY(strHotKeysPasteScriptInWld)),
    text(hotKeys, SV_KEY(strHotKeysTabsPerformance), "ALT+P"),
    text(hotKeys, SV_KEY(strHotKeysTabsTrades), "ALT+T"),
    text(hotKeys, SV_KEY(strHotKeysTabsProfit), "ALT+O"),
    text(hotKeys, SV_KEY(strHotKeysTabsScript), "ALT+E"),
    text(hotKeys, SV_KEY(strHotKeysTabsComparison), "ALT+C"),
    text(hotKeys, SV_KEY(strHotKeysDiffFirstScript), "ALT+1"),
    text(hotKeys, SV_KEY(strHotKeysDiffSecondScript), "ALT+2"),
    text(hotKeys, SV_KEY(strHotKeysDiffCompare), "CTRL+ALT+C"),
    text(hotKeys, SV_KEY(strHotKeysDiffNext), "ALT+Down"),
    text(hotKeys, SV_KEY(strHotKeysDiffPrev), "ALT+Up"),
    text(hotKeys, SV_KEY(strHotKeysViewNote), "F7"),
    text(hotKeys, SV_KEY(strHotKeysViewReportsPanel), "F8"),
    text(hotKeys, SV_KEY(strHotKeysDataPanels), "F9"),
    text(hotKeys, SV_KEY(strHotKeysReportsAndDataPanels), "F10"),
    text(hotKeys, SV_KEY(strHotKeysFullScreen), "F11"),
};

#define SV_COMMAND(action, name)                                                                             \
    { action, &Options::name }

const HotKeyCommand commandTable[] = {
    SV_COMMAND(Command::ASave_Execute, strHotKeysSaveReports),
    SV_COMMAND(Command::AReport_Delete, strHotKeysDeleteReports),
    SV_COMMAND(Command::ADatabase_Load, strHotKeysLoadDatabase),
    SV_COMMAND(Command::ADatabase_Add, strHotKeysCreateDatabase),
    SV_COMMAND(Command::ADatabase_Delete, strHotKeysDeleteDatabase),
    SV_COMMAND(Command::AViewTabs_Performance, strHotKeysTabsPerformance),
    SV_COMMAND(Command::AViewTabs_Trades, strHotKeysTabsTrades),
    SV_COMMAND(Command::AViewTabs_Profit, strHotKeysTabsProfit),
    SV_COMMAND(Command::AViewTabs_Script, strHotKeysTabsScript),
    SV_COMMAND(Command::AViewTabs_Comparison, strHotKeysTabsComparison),
    SV_COMMAND(Command::ACompare_First, strHotKeysDiffFirstScript),
    SV_COMMAND(Command::ACompare_Second, strHotKeysDiffSecondScript),
    SV_COMMAND(Command::ACompare_Compare, strHotKeysDiffCompare),
    SV_COMMAND(Command::ACompare_NextDiff, strHotKeysDiffNext),
    SV_COMMAND(Command::ACompare_PrevDiff, strHotKeysDiffPrev),
    SV_COMMAND(Command::AView_Note, strHotKeysViewNote),
    SV_COMMAND(Command::AView_ReportsPanel, strHotKeysViewReportsPanel),
    SV_COMMAND(Command::AView_DataPanel, strHotKeysDataPanels),
    SV_COMMAND(Command::AView_ReportsAndDataPanel, strHotKeysReportsAndDataPanels),
    SV_COMMAND(Command::AView_FullScreen, strHotKeysFullScreen),
};

#undef SV_KEY
#undef SV_COMMAND

struct StyleMembers {
    ColorValue Options::*color;
    bool Options::*bold;
    bool Options::*italic;
    bool Options::*underline;
};

constexpr std::array<StyleMembers, highlightGroupCount> styleTable{{
    {&Options::clrIdentifierColor, &Options::blIdentifierBold, &Options::blIdentifierItalic,
     &Options::blIdentifierUnderLine},
    {&Options::clrWLFunctionColor, &Options::blWLFunctionBold, &Options::blWLFunctionItalic,
     &Options::blWLFunctionUnderLine},
    {&Options::clrKeywordsColor, &Options::blKeywordsBold, &Options::blKeywordsItalic,
     &Options::blKeywordsUnderLine},
    {&Options::clrConstantColor, &Options::blConstantBold, &Options::blConstantItalic,
     &Options::blConstantUnderline},
    {&Options::clrCommentColor, &Options::blCommentBold, &Options::blCommentItalic,
     &Options::blCommentUnderLine},
    {&Options::clrStringsColor, &Options::blStringsBold, &Options::blStringsItalic,
     &Options::blStringsUnderLine},
    {&Options::clrSymbolsColor, &Options::blSymbolsBold, &Options::blSymbolsItalic,
     &Options::blSymbolsUnderLine},
    {&Options::clrNumbersColor, &Options::blNumbersBold, &Options::blNumbersItalic,
     &Options::blNumbersUnderLine},
    {&Options::clrIncludeColor, &Options::blIncludeBold, &Options::blIncludeItalic,
     &Options::blIncludeUnderLinde},
}};

template <class... F> struct Overloaded : F... { using F::operator()...; };

void setDefault(Options& options, const OptionKey& key) {
    std::visit(Overloaded{
                   [&](ColorValue Options::*m) { options.*m = static_cast<ColorValue>(key.defaultNumber); },
                   [&](int Options::*m) { options.*m = key.defaultNumber; },
                   [&](bool Options::*m) { options.*m = key.defaultNumber != 0; },
                   [&](QString Options::*m) { options.*m = QString::fromLatin1(key.defaultText); },
               },
               key.member);
}

} // namespace

std::span<const OptionKey> optionKeys() {
    return keyTable;
}

std::span<const HotKeyCommand> hotKeyCommands() {
    return commandTable;
}

Options defaultOptions() {
    Options options;
    for (const OptionKey& key : keyTable)
        setDefault(options, key);
    return options;
}

Options ReadOptions(const IniDocument& ini) {
    Options options;
    for (const OptionKey& key : keyTable) {
        const QString section = QLatin1String(key.section);
        const QString name = QLatin1String(key.key);
        std::visit(
            Overloaded{
                [&](ColorValue Options::*m) {
                    options.*m = ini.readColor(section, name, static_cast<ColorValue>(key.defaultNumber));
                },
                [&](int Options::*m) { options.*m = ini.readInteger(section, name, key.defaultNumber); },
                [&](bool Options::*m) { options.*m = ini.readBool(section, name, key.defaultNumber != 0); },
                [&](QString Options::*m) {
                    options.*m = ini.readString(section, name, QString::fromLatin1(key.defaultText));
                },
            },
            key.member);
    }
    return options;
}

Options ReadOptions(const IniFile& file) {
    return ReadOptions(file.read());
}

void WriteOptions(IniDocument& ini, const Options& options) {
    // A key whose stored text already reads as the value keeps its line byte for byte: rewriting
    // it would only change its spelling, or replace bytes that are no UTF-8 with U+FFFD.
    const Options stored = ReadOptions(ini);
    for (const OptionKey& key : keyTable) {
        const QString section = QLatin1String(key.section);
        const QString name = QLatin1String(key.key);
        const bool present = ini.value(section, name).has_value();
        std::visit(Overloaded{
                       [&](ColorValue Options::*m) {
                           if (!present || stored.*m != options.*m)
                               ini.writeColor(section, name, options.*m);
                       },
                       [&](int Options::*m) {
                           if (!present || stored.*m != options.*m)
                               ini.writeInteger(section, name, options.*m);
                       },
                       [&](bool Options::*m) {
                           if (!present || stored.*m != options.*m)
                               ini.writeBool(section, name, options.*m);
                       },
                       [&](QString Options::*m) {
                           if (!present || stored.*m != options.*m)
                               ini.writeString(section, name, options.*m);
                       },
                   },
                   key.member);
    }
}

void WriteOptions(IniFile& file, const Options& options) {
    file.update([&](IniDocument& ini) { WriteOptions(ini, options); });
}

GridOptions gridOptions(const Options& o, GridView view) {
    switch (view) {
    case GridView::ReportsTree:
        return {o.blTreeScriptRow,
                o.blTreeScriptCol,
                o.intTreeScriptLineMode == 0,
                o.intTreeScriptLineStyle != 0,
                o.intTreeScriptRowHeight,
                o.blTreeScriptBoldFont};
    case GridView::Performance:
        return {o.blTreePerfRow,        o.blTreePerfCol,     false, o.intTreePerfLineStyle != 0,
                o.intTreePerfRowHeight, o.blTreePerfBoldFont};
    case GridView::Trades:
        return {o.blTreeTradesRow,        o.blTreeTradesCol,     false, o.intTreeTradesLineStyle != 0,
                o.intTreeTradesRowHeight, o.blTreeTradesBoldFont};
    case GridView::Equity:
        return {o.blTreeEquityRow,        o.blTreeEquityCol,     false, o.intTreeEquityLineStyle != 0,
                o.intTreeEquityRowHeight, o.blTreeEquityBoldFont};
    }
    return {};
}

TextStyleOptions highlightStyle(const Options& options, HighlightGroup group) {
    const StyleMembers& m = styleTable[static_cast<size_t>(group)];
    return {options.*m.color, options.*m.bold, options.*m.italic, options.*m.underline};
}

} // namespace sv::options
