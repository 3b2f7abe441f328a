/*
 * Lists every stored option once in kKeyTable as a section, a key, a pointer to the Options member
 * and a default. defaultOptions, ReadOptions and WriteOptions all walk that one table and pick the
 * typed INI call from the member pointer's type through std::visit. kCommandTable ties each
 * command to the member holding its shortcut text, and kStyleTable groups the four members of each
 * highlight group so highlightStyle can fetch them by enum value. gridOptions gathers the tree
 * view settings into one struct per view. Because of SV_KEY, each INI key is spelled exactly as
 * its member.
 */
#include "options/options.h"

#include <array>

namespace sv::options {

namespace {

// Decimal forms of the packed values in the trailing comments, kept as int because color takes its
// default as int.
constexpr int kPurple = 8388736; // 0x800080
constexpr int kTeal = 8421376;   // 0x808000

// The member pointer's type fixes which alternative OptionKey holds, and so which read and write
// path the option takes. An omitted colour default is 0, which is black. Colour defaults travel as
// int and are cast back to ColorValue where they are used.
constexpr OptionKey color(const char* section, const char* key, ColorValue Options::*member, int value = 0) {
    return {section, key, member, value, nullptr};
}
constexpr OptionKey integer(const char* section, const char* key, int Options::*member, int value) {
    return {section, key, member, value, nullptr};
}
// Booleans share the number field as 1 or 0, and readers treat any non-zero number as true.
constexpr OptionKey boolean(const char* section, const char* key, bool Options::*member, bool value) {
    return {section, key, member, value ? 1 : 0, nullptr};
}
// Text defaults live in their own field and the number field is left 0. An omitted default is an
// empty literal.
constexpr OptionKey text(const char* section, const char* key, QString Options::*member,
                         const char* value = "") {
    return {section, key, member, 0, value};
}

// SV_KEY(blMainLog) expands to "blMainLog", &Options::blMainLog, so a member and its INI key
// cannot drift apart.
#define SV_KEY(name) #name, &Options::name

// Section names as they appear in brackets in the file; findSection matches them without regard to
// case.
constexpr const char* kTreeScript = "TreeScript";
constexpr const char* kChartEquity = "ChartEquity";
constexpr const char* kTreeTrades = "TreeTrades";
constexpr const char* kTreePerf = "TreePerf";
constexpr const char* kTreeEquity = "TreeEquity";
constexpr const char* kCompare = "Compare";
constexpr const char* kMainSection = "Main";
constexpr const char* kScript = "Script";
constexpr const char* kHotKeys = "HotKeys";

// Colours whose black default would hide black text or make chart series indistinguishable: the
// editor background, row tints, comparison rows and the chart's series (0x00BBGGRR).
constexpr ColorValue kWhite = 0xFFFFFF;
constexpr ColorValue kPaleGreen = 0xE0F8E0;
constexpr ColorValue kPaleRed = 0xE0E0FF;
constexpr ColorValue kLightGreen = 0xB0F0B0;
constexpr ColorValue kLightYellow = 0xA0F0F8;
constexpr ColorValue kLightRed = 0xB0B0F8;
// The chart's four series would all be black and indistinguishable.
constexpr ColorValue kChartGreen = 0x00A000;
constexpr ColorValue kChartRed = 0x0000DC;
constexpr ColorValue kChartBlue = 0xFF0000;
constexpr ColorValue kChartOrange = 0x0080FF;
// Script colours: all black would show no highlighting at all, so the highlighter's own design
// colours are the defaults (strings in teal rather than aqua, which is hard to read on white).
constexpr ColorValue kScriptBlue = 0xFF0000;
constexpr ColorValue kScriptRed = 0x0000FF;
constexpr ColorValue kScriptGreen = 0x008000;
constexpr ColorValue kScriptTeal = 0x808000;
constexpr ColorValue kScriptNavy = 0x800000;

// WriteOptions adds missing keys in this order, and writeString appends new sections at the end
// and new keys after their section's last entry. A fresh file therefore lists sections and keys as
// they appear here. ReadOptions and WriteOptions visit each row, so a member listed twice would be
// read and written twice.
const OptionKey kKeyTable[] = {
    color(kTreeScript, SV_KEY(clrTreeScriptFontPos)),
    color(kTreeScript, SV_KEY(clrTreeScriptFontNeg)),
    integer(kTreeScript, SV_KEY(frtTreeScriptFloat), 3),
    integer(kTreeScript, SV_KEY(frtTreeScriptPct), 2),
    boolean(kTreeScript, SV_KEY(blTreeScriptRow), false),
    boolean(kTreeScript, SV_KEY(blTreeScriptCol), false),
    integer(kTreeScript, SV_KEY(intTreeScriptLineMode), 1),
    integer(kTreeScript, SV_KEY(intTreeScriptLineStyle), 0),
    integer(kTreeScript, SV_KEY(intTreeScriptRowHeight), 15),
    boolean(kTreeScript, SV_KEY(blTreeScriptBoldFont), false),
    boolean(kTreeScript, SV_KEY(blTreeScriptBoldFontRootNodes), true),

    color(kChartEquity, SV_KEY(clrChartEquityPos), kChartGreen),
    color(kChartEquity, SV_KEY(clrChartEquityNeg), kChartRed),
    color(kChartEquity, SV_KEY(clrChartEquityCash), kChartBlue),
    color(kChartEquity, SV_KEY(clrChartEquityBuyHold), kChartOrange),
    integer(kChartEquity, SV_KEY(intChartEquityTransparency), 50),
    integer(kChartEquity, SV_KEY(intChartEquityLoad), 0),
    color(kChartEquity, SV_KEY(clrChartLong), kPurple),
    color(kChartEquity, SV_KEY(clrChartShort), kTeal),

    color(kTreeTrades, SV_KEY(clrTreeTradesFontPos)),
    color(kTreeTrades, SV_KEY(clrTreeTradesFontNeg)),
    color(kTreeTrades, SV_KEY(clrTreeTradesBackPos), kPaleGreen),
    color(kTreeTrades, SV_KEY(clrTreeTradesBackNeg), kPaleRed),
    integer(kTreeTrades, SV_KEY(frtTreeTradesFloat), 3),
    integer(kTreeTrades, SV_KEY(frtTreeTradesPct), 2),
    boolean(kTreeTrades, SV_KEY(blTreeTradesRow), false),
    boolean(kTreeTrades, SV_KEY(blTreeTradesCol), false),
    integer(kTreeTrades, SV_KEY(intTreeTradesLineStyle), 0),
    integer(kTreeTrades, SV_KEY(intTreeTradesRowHeight), 15),
    boolean(kTreeTrades, SV_KEY(blTreeTradesBoldFont), false),

    color(kTreePerf, SV_KEY(clrTreePerfFontPos)),
    color(kTreePerf, SV_KEY(clrTreePerfFontNeg)),
    boolean(kTreePerf, SV_KEY(blTreePerfRow), false),
    boolean(kTreePerf, SV_KEY(blTreePerfCol), false),
    integer(kTreePerf, SV_KEY(intTreePerfLineStyle), 0),
    integer(kTreePerf, SV_KEY(intTreePerfRowHeight), 15),
    boolean(kTreePerf, SV_KEY(blTreePerfBoldFont), false),

    integer(kTreeEquity, SV_KEY(frtTreeEquityFloat), 3),
    integer(kTreeEquity, SV_KEY(frtTreeEquityPct), 2),
    boolean(kTreeEquity, SV_KEY(blTreeEquityCol), false),
    boolean(kTreeEquity, SV_KEY(blTreeEquityRow), false),
    integer(kTreeEquity, SV_KEY(intTreeEquityLineStyle), 0),
    integer(kTreeEquity, SV_KEY(intTreeEquityRowHeight), 15),
    boolean(kTreeEquity, SV_KEY(blTreeEquityBoldFont), false),

    color(kCompare, SV_KEY(clrCompareAdded), kLightGreen),
    color(kCompare, SV_KEY(clrCompareModify), kLightYellow),
    color(kCompare, SV_KEY(clrCompareDeleted), kLightRed),

    boolean(kMainSection, SV_KEY(blMainMinimizeToTray), true),
    boolean(kMainSection, SV_KEY(blMainStayOnTop), true),
    boolean(kMainSection, SV_KEY(blMainSignal), true),
    boolean(kMainSection, SV_KEY(blMainLog), true),
    boolean(kMainSection, SV_KEY(blMainHint), false),
    boolean(kMainSection, SV_KEY(blMainSelectReport), true),
    boolean(kMainSection, SV_KEY(blMainHideInactiveTabs), false),

    text(kScript, SV_KEY(strScriptFontName), "Tahoma"),
    integer(kScript, SV_KEY(intScriptFontSize), 8),
    color(kScript, SV_KEY(clrScriptBackGround), kWhite),
    color(kScript, SV_KEY(clrIdentifierColor)),
    boolean(kScript, SV_KEY(blIdentifierBold), false),
    boolean(kScript, SV_KEY(blIdentifierItalic), false),
    boolean(kScript, SV_KEY(blIdentifierUnderLine), false),
    color(kScript, SV_KEY(clrWLFunctionColor), kScriptBlue),
    boolean(kScript, SV_KEY(blWLFunctionBold), false),
    boolean(kScript, SV_KEY(blWLFunctionItalic), false),
    boolean(kScript, SV_KEY(blWLFunctionUnderLine), false),
    color(kScript, SV_KEY(clrKeywordsColor)),
    boolean(kScript, SV_KEY(blKeywordsBold), true),
    boolean(kScript, SV_KEY(blKeywordsItalic), false),
    boolean(kScript, SV_KEY(blKeywordsUnderLine), false),
    color(kScript, SV_KEY(clrConstantColor), kScriptRed),
    boolean(kScript, SV_KEY(blConstantBold), false),
    boolean(kScript, SV_KEY(blConstantItalic), false),
    boolean(kScript, SV_KEY(blConstantUnderline), false),
    color(kScript, SV_KEY(clrCommentColor), kScriptGreen),
    boolean(kScript, SV_KEY(blCommentBold), false),
    boolean(kScript, SV_KEY(blCommentItalic), false),
    boolean(kScript, SV_KEY(blCommentUnderLine), false),
    color(kScript, SV_KEY(clrStringsColor), kScriptTeal),
    boolean(kScript, SV_KEY(blStringsBold), false),
    boolean(kScript, SV_KEY(blStringsItalic), false),
    boolean(kScript, SV_KEY(blStringsUnderLine), false),
    color(kScript, SV_KEY(clrSymbolsColor), kScriptNavy),
    boolean(kScript, SV_KEY(blSymbolsBold), false),
    boolean(kScript, SV_KEY(blSymbolsItalic), false),
    boolean(kScript, SV_KEY(blSymbolsUnderLine), false),
    color(kScript, SV_KEY(clrNumbersColor), kScriptRed),
    boolean(kScript, SV_KEY(blNumbersBold), false),
    boolean(kScript, SV_KEY(blNumbersItalic), false),
    boolean(kScript, SV_KEY(blNumbersUnderLine), false),
    color(kScript, SV_KEY(clrIncludeColor), kScriptRed),
    boolean(kScript, SV_KEY(blIncludeBold), false),
    boolean(kScript, SV_KEY(blIncludeItalic), false),
    boolean(kScript, SV_KEY(blIncludeUnderLinde), false),

    text(kHotKeys, SV_KEY(strHotKeysSaveReports)),
    text(kHotKeys, SV_KEY(strHotKeysDeleteReports)),
    text(kHotKeys, SV_KEY(strHotKeysLoadDatabase), "CTRL+ALT+L"),
    text(kHotKeys, SV_KEY(strHotKeysCreateDatabase)),
    text(kHotKeys, SV_KEY(strHotKeysDeleteDatabase)),
    text(kHotKeys, SV_KEY(strHotKeysPasteScriptInWld)),
    text(kHotKeys, SV_KEY(strHotKeysTabsPerformance), "ALT+P"),
    text(kHotKeys, SV_KEY(strHotKeysTabsTrades), "ALT+T"),
    text(kHotKeys, SV_KEY(strHotKeysTabsProfit), "ALT+O"),
    text(kHotKeys, SV_KEY(strHotKeysTabsScript), "ALT+E"),
    text(kHotKeys, SV_KEY(strHotKeysTabsComparison), "ALT+C"),
    text(kHotKeys, SV_KEY(strHotKeysDiffFirstScript), "ALT+1"),
    text(kHotKeys, SV_KEY(strHotKeysDiffSecondScript), "ALT+2"),
    text(kHotKeys, SV_KEY(strHotKeysDiffCompare), "CTRL+ALT+C"),
    text(kHotKeys, SV_KEY(strHotKeysDiffNext), "ALT+Down"),
    text(kHotKeys, SV_KEY(strHotKeysDiffPrev), "ALT+Up"),
    text(kHotKeys, SV_KEY(strHotKeysViewNote), "F7"),
    text(kHotKeys, SV_KEY(strHotKeysViewReportsPanel), "F8"),
    text(kHotKeys, SV_KEY(strHotKeysDataPanels), "F9"),
    text(kHotKeys, SV_KEY(strHotKeysReportsAndDataPanels), "F10"),
    text(kHotKeys, SV_KEY(strHotKeysFullScreen), "F11"),
};

// Brace-wraps a Command with the member holding its shortcut text, for use inside kCommandTable's
// initialiser.
#define SV_COMMAND(action, name)                                                                             \
    { action, &Options::name }

// ASave_Execute is the one row applyCommandShortcuts handles apart from the rest, and the others
// are applied in this order. strHotKeysPasteScriptInWld is stored through kKeyTable but has no row
// here, so no action gets a shortcut from it.
const HotKeyCommand kCommandTable[] = {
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

// The colour and three style flags behind one highlight group, read together by highlightStyle.
struct StyleMembers {
    ColorValue Options::*color;
    bool Options::*bold;
    bool Options::*italic;
    bool Options::*underline;
};

// Row i serves the HighlightGroup whose value is i, so the rows must stay in the enum's order.
constexpr std::array<StyleMembers, kHighlightGroupCount> kStyleTable{{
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

// Merges the lambdas into one callable holding all their call operators, so std::visit calls the
// one whose parameter matches the member pointer held in the variant.
template <class... F> struct Overloaded : F... { using F::operator()...; };

// The colour and bool cases convert the shared number field; the text case reads the default as
// Latin-1.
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
    return kKeyTable;
}

std::span<const HotKeyCommand> hotKeyCommands() {
    return kCommandTable;
}

// Overwrites every member listed in kKeyTable, so those members get the table's defaults whatever
// Options itself initialises them to.
Options defaultOptions() {
    Options options;
    for (const OptionKey& key : kKeyTable)
        setDefault(options, key);
    return options;
}

// A missing section or key, or a number that does not parse, yields the row's default, so an empty
// document gives the same listed values as defaultOptions. The lines are searched again for each
// row.
Options ReadOptions(const IniDocument& ini) {
    Options options;
    for (const OptionKey& key : kKeyTable) {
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

// A missing, unreadable or oversized file reads as an empty document and so gives the defaults.
Options ReadOptions(const IniFile& file) {
    return ReadOptions(file.read());
}

// A line "intScriptFontSize=+8" reads as 8. While the option is still 8, the line keeps its "+8";
// a new value 10 rewrites it as "intScriptFontSize=10".
void WriteOptions(IniDocument& ini, const Options& options) {
    // A key whose stored text already reads as the value keeps its line byte for byte: rewriting
    // it would only change its spelling, or replace bytes that are no UTF-8 with U+FFFD.
    const Options stored = ReadOptions(ini);
    for (const OptionKey& key : kKeyTable) {
        const QString section = QLatin1String(key.section);
        const QString name = QLatin1String(key.key);
        // Checked on its own because stored falls back to the default: an absent key would compare
        // equal to a default value and never be added.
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

// One load and one save for all rows. An IniFileError from the load, from a value writeString
// refuses, or from the save reaches the caller, and in the first two cases the file is left as it
// was.
void WriteOptions(IniFile& file, const Options& options) {
    file.update([&](IniDocument& ini) { WriteOptions(ini, options); });
}

// Only the reports tree has a line mode; its third field is true when intTreeScriptLineMode is 0.
// Every other view passes false there. The fourth field is true for any non-zero line style.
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
    // Reached only for a GridView value outside the listed cases, and gives a value-initialised
    // GridOptions.
    return {};
}

// The group's value indexes kStyleTable directly, so it must lie below kHighlightGroupCount.
TextStyleOptions highlightStyle(const Options& options, HighlightGroup group) {
    const StyleMembers& m = kStyleTable[static_cast<size_t>(group)];
    return {options.*m.color, options.*m.bold, options.*m.italic, options.*m.underline};
}

} // namespace sv::options
