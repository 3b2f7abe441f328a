/*
 * Recognises the script language's reserved words, host constants and host functions by a
 * letter-sum hash. At compile time, buildKeyHashTable sums the letter values of every listed word
 * and groups the words by that sum into one flat array. The build fails on a non-letter, an
 * over-large sum or a word listed twice. At run time, keyHash sums a token the same way, and
 * keywordKind compares the token, ignoring case, only with the words of that sum. It returns
 * tkKey, tkWLDC or tkWLDF, or tkIdentifier when nothing matches. The span accessors expose the raw
 * lists.
 */
#include "highlight/keywords.h"

#include <array>
#include <cstdint>

namespace sv::highlight {

namespace {

// clang-format off
constexpr std::array<std::string_view, 90> kReservedWords = {
    "absolute", "abstract", "array", "assembler", "automated", "begin", "case", "cdecl", "class", "const",
    "constructor", "contains", "default", "destructor", "dispid", "dispinterface", "do", "downto", "dynamic",
    "else", "end", "except", "export", "exports", "external", "far", "file", "finalization", "finally", "for",
    "forward", "function", "goto", "if", "implementation", "implements", "index", "inherited",
    "initialization", "inline", "interface", "label", "library", "message", "near", "nil", "nodefault",
    "object", "of", "out", "overload", "override", "package", "packed", "pascal", "private", "procedure",
    "program", "property", "protected", "public", "published", "raise", "read", "readonly", "record",
    "register", "reintroduce", "repeat", "requires", "resourcestring", "safecall", "set", "stdcall", "stored",
    "string", "then", "threadvar", "to", "try", "type", "unit", "until", "uses", "var", "virtual", "while",
    "with", "write", "writeonly",
};

// Each host constant is looked up as tkWLDC, which attributeOf shows with the WLDC attribute. Case
// is kept as written, but lookups ignore it.
constexpr std::array<std::string_view, 53> kHostConstants = {
    "All", "Aqua", "AsDollar", "AsPercent", "AsPoint", "Average", "AverageC", "Black", "Blue", "BlueBkg",
    "Bold", "Candle", "Close", "Current", "Daily", "Dots", "Dotted", "Equity", "Friday", "Fuchsia", "Gray",
    "Green", "GreenBkg", "High", "Histogram", "Italic", "Lime", "Line", "Low", "Maroon", "Monday", "Monthly",
    "Navy", "OHLC", "Olive", "Open", "Purple", "Red", "RedBkg", "Silver", "Solid", "Teal", "Thick",
    "ThickHist", "Thin", "Thursday", "Tuesday", "Underline", "Wednesday", "Weekly", "White", "WinLoss",
    "Yellow",
};

// Each host function is looked up as tkWLDF, which attributeOf shows with the WLDF attribute.
constexpr std::array<std::string_view, 470> kHostFunctions = {
    "Abort", "AbsSeries", "AccountExposure", "AccumDist", "AccumDistSeries", "ActivePositionCount",
    "AddCalendarDays", "AddCommentary", "AddFutureBars", "AddScanColumn", "AddScanColumnStr", "AddSeries",
    "AddSeriesValue", "ADX", "ADXR", "ADXRSeries", "ADXSeries", "AlertCount", "AlertOrderType",
    "AlertPositionType", "AlertPrice", "AlertShares", "AlertSymbol", "AllowSymbolSearch", "AnalyzeSeries",
    "AnnotateBar", "AnnotateChart", "ApplyAutoStops", "AroonDown", "AroonDownSeries", "AroonUp",
    "AroonUpSeries", "AsBoolean", "AsFloat", "AsInteger", "AsString", "ATR", "ATRP", "ATRPSeries",
    "ATRSeries", "AvgSer", "BarCount", "BarInterval", "BarNum", "BBandLower", "BBandLowerSeries",
    "BBandUpper", "BBandUpperSeries", "BOP", "BOPSeries", "BuyAndHold", "BuyAtClose", "BuyAtLimit",
    "BuyAtMarket", "BuyAtStop", "CADO", "CADOSeries", "CandidateCount", "Cash", "CCI", "CCISeries",
    "ChangeBar", "ChangeScale", "ClearExternalSeries", "ClearIndicators", "ClearPositions", "CMDataSource",
    "CMEntry", "CMF", "CMFSeries", "CMO", "CMOrderType", "CMOSeries", "CMPrice", "CMResult", "CMShares",
    "CMSymbol", "Correlation", "CoverAtClose", "CoverAtLimit", "CoverAtMarket", "CoverAtStop",
    "CoverAtTrailingStop", "CreateNamedSeries", "CreatePane", "CreateSeries", "CreateSeriesLength",
    "CrossOver", "CrossOverValue", "CrossUnder", "CrossUnderValue", "CumDown", "CumDownSeries", "CumUp",
    "CumUpSeries", "CurrentDate", "CurrentTime", "DailyFromMonthly", "DailyFromWeekly", "DateTimeToBar",
    "DateToBar", "DateToStr", "DayOfWeek", "DaysBetween", "Dec", "DIMinus", "DIMinusSeries", "DIPlus",
    "DIPlusSeries", "DivideSeries", "DivideSeriesValue", "DivideValueSeries", "DKKClo", "DKKHi", "DKKL",
    "DKKOp", "DKKOpenIntere", "DKKVolu", "DrawCircle", "DrawDiamond", "DrawDown", "DrawDownPct",
    "DrawEllipse", "DrawHorzLine", "DrawImage", "DrawLabel", "DrawLine", "DrawRectangle", "DrawRoundRect",
    "DrawText", "DrawTriangle", "DSS", "DSSSeries", "DX", "DXSeries", "EMA", "EMASeries", "EMMinus",
    "EMMinusSeries", "EMPlus", "EMPlusSeries", "EnableNotes", "EnableSynch", "EnableTradeNotes", "EqSerie",
    "Evaluate", "ExtOpenLibrary", "FAMA", "FAMASeries", "FileClear", "FileClose", "FileCreate", "FileEOF",
    "FileFlush", "FileOpen", "FileRead", "FileWrite", "FindNamedSeries", "FIR", "FIRSeries", "FirstActualBar",
    "Format", "FormatFloat", "GetBarSpacing", "GetDailyBar", "GetDate", "GetDay", "GetDescription",
    "GetExternalSeries", "GetGlobal", "GetHour", "GetIntradayBar", "GetMargin", "GetMinute", "GetMonth",
    "GetMonthlyBar", "GetPointValue", "GetPositionData", "GetPositionPriority", "GetPositionRiskStop",
    "GetScriptName", "GetSecurityName", "GetSeriesValue", "GetSymbol", "GetTick", "GetTickCount", "GetTime",
    "GetToken", "GetWeeklyBar", "GetYear", "HidePaneLines", "HideVolume", "Highest", "HighestBar",
    "HighestBarSeries", "HighestSeries", "HTDCPhase", "HTDCPhaseSeries", "HTInPhase", "HTInPhaseSeries",
    "HTLeadSin", "HTLeadSinSeries", "HTPeriod", "HTPeriodSeries", "HTQuadrature", "HTQuadratureSeries",
    "HTSin", "HTSinSeries", "HTTrendLine", "HTTrendLineSeries", "HV", "HVSeries", "Inc", "Input",
    "InstallBreakEvenStop", "InstallProfitTarget", "InstallReverseBreakEvenStop", "InstallStopLoss",
    "InstallTimeBasedExit", "InstallTrailingStop", "Int", "IntraDayFromCompressed", "IntraDayFromDaily",
    "IsDaily", "IsIntraday", "IsMonthly", "IsRealtime", "IsWeekly", "IWealthLabAuto", "Kalman",
    "KalmanSeries", "KAMA", "KAMASeries", "KeltnerLower", "KeltnerLowerSeries", "KeltnerUpper",
    "KeltnerUpperSeries", "LastActivePosition", "LastBar", "LastLongPositionActive", "LastPosition",
    "LastPositionActive", "LastPositionActiveLong", "LastPositionActiveShort", "LastShortPositionActive",
    "LinearReg", "LinearRegLine", "LinearRegPredict", "LinearRegPredictSeries", "LinearRegSeries",
    "LinearRegSlope", "LinearRegSlopeSeries", "LineExtendX", "LineExtendY", "Lowest", "LowestBar",
    "LowestBarSeries", "LowestSeries", "MACD", "MACDSeries", "MAMA", "MAMASeries", "MarketPosition", "Median",
    "MedianSeries", "MFI", "MFISeries", "Momentum", "MomentumPct", "MomentumPctSeries", "MomentumSeries",
    "MoneyFlow", "MoneyFlowSeries", "MultiplySeries", "MultiplySeriesValue", "Null", "NVI", "NVISeries",
    "OBV", "OBVSeries", "OffsetSeries", "OpenInterest", "OptionExpiryDate", "Parabolic", "ParabolicSeries",
    "Peak", "PeakBar", "PeakBarSeries", "PeakNum", "PeakNumSeries", "PeakSeries", "PerfAddBreak",
    "PerfAddCurrency", "PerfAddNumber", "PerfAddPct", "PerfAddString", "PlaySound", "PlotSeries",
    "PlotSeriesLabel", "PlotStops", "PlotSymbol", "PlotSyntheticSymbol", "PortfolioSynch", "PositionActive",
    "PositionBarsHeld", "PositionBasisPrice", "PositionCount", "PositionEntryBar", "PositionEntryPrice",
    "PositionExitBar", "PositionExitPrice", "PositionExitSignalName", "PositionLong", "PositionMAE",
    "PositionMAEPct", "PositionMFE", "PositionMFEPct", "PositionOpenMAE", "PositionOpenMAEPct",
    "PositionOpenMFE", "PositionOpenMFEPct", "PositionOpenProfit", "PositionOpenProfitPct",
    "PositionOrderType", "PositionProfit", "PositionProfitPct", "PositionShares", "PositionShort",
    "PositionSignalName", "PositionSymbol", "PriceAverage", "PriceAverageC", "PriceClose", "PriceHigh",
    "PriceLow", "PriceOpen", "Print", "PrintFlush", "PrintStatus", "PVI", "PVISeries", "QStick",
    "QStickSeries", "RelSlope", "RelSlopeSeries", "RestorePrimarySeries", "ROC", "ROCSeries", "RSI",
    "RSISeries", "RSquared", "RSquaredSeries", "RunProgram", "RVI", "RVISeries", "SaveChartImage",
    "SellAtClose", "SellAtLimit", "SellAtMarket", "SellAtStop", "SellAtTrailingStop", "SetAutoStopMode",
    "SetBackgroundColor", "SetBarColor", "SetBarColors", "SetColorScheme", "SetCommission", "SetDescription",
    "SetGlobal", "SetLogScale", "SetOptimizeValue", "SetPaneBackgroundColor", "SetPaneMinMax",
    "SetPeakTroughMode", "SetPositionData", "SetPositionPriority", "SetPositionRiskStop", "SetPositionSize",
    "SetPositionSizeFixed", "SetPositionSizePct", "SetPositionSizeShares", "SetPrimarySeries",
    "SetRiskStopLevel", "SetScaleCompressed", "SetScaleDaily", "SetScaleMonthly", "SetScaleWeekly",
    "SetSeriesBarColor", "SetSeriesValue", "SetShareCap", "SetShareFloor", "SetShareSize", "SetSlippage",
    "ShortAtClose", "ShortAtLimit", "ShortAtMarket", "ShortAtStop", "ShowMessage", "SingleCalcMode", "Sleep",
    "SMA", "SMASeries", "SortByEntryDate", "SortByExitDate", "SplitPosition", "StartingCapital", "StdDev",
    "StdDevSeries", "StdError", "StdErrorSeries", "StochD", "StochDSeries", "StochK", "StochKSeries",
    "StochRSI", "StochRSISeries", "StrToDate", "StrToFloat", "StrToTime", "SubtractSeries",
    "SubtractSeriesValue", "SubtractValueSeries", "Sum", "SumSeries", "SynchAll", "SynchSeries",
    "SyntheticBar", "TII", "TIISeries", "TimeToStr", "TrendLineValue", "TriggerEvent", "TRIX", "TRIXSeries",
    "Trough", "TroughBar", "TroughBarSeries", "TroughNum", "TroughNumSeries", "TroughSeries", "TrueRange",
    "TrueRangeSeries", "TurnDown", "TurnUp", "UltimateOsc", "UltimateOscSeries", "UseUpdatedEMA", "VHF",
    "VHFSeries", "Vidya", "VidyaSeries", "VMA", "VMASeries", "Volatility", "VolatilitySeries", "Volume",
    "WatchListAddSymbol", "WatchListClear", "WatchListCount", "WatchListDelete", "WatchListName",
    "WatchListRemoveSymbol", "WatchListSelect", "WatchListSymbol", "WilderMA", "WilderMASeries", "WilliamsR",
    "WilliamsRSeries", "WMA", "WMASeries",
};

// clang-format on

// Letter values of KeyHash: A/a 1 ... Z/z 26, underscore 31, anything else 0.
constexpr std::array<std::uint8_t, 256> kLetterValue = [] {
    // Upper- and lower-case letters get the same value, so the hash ignores case: "End" and "end"
    // both sum to 5 + 14 + 4 = 23.
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 26; ++c) {
        table['A' + c] = std::uint8_t(c + 1);
        table['a' + c] = std::uint8_t(c + 1);
    }
    // An underscore adds 31 to a run's sum, whereas digits and every other character add nothing.
    table['_'] = 31;
    return table;
}();

// One listed word with the kind its list gives it.
struct Entry {
    std::string_view word;
    TokenKind kind;
};

// Counts the words of all three lists; the table holds each of them exactly once.
constexpr std::size_t kWordCount = kReservedWords.size() + kHostConstants.size() + kHostFunctions.size();

// Words grouped by KeyHash: the words of sum s are entries[first[s]] .. entries[first[s + 1] - 1],
// reserved words first, then constants, then functions.
struct KeyHashTable {
    // first has kMaxKeyHash + 2 slots so that first[s + 1], the end of bucket s, exists even for
    // the largest sum. The 16-bit indices hold kWordCount, which is 613.
    std::array<std::uint16_t, kMaxKeyHash + 2> first{};
    std::array<Entry, kWordCount> entries{};
};

// Words must be letters only because the comparisons fold case with | 0x20, which is exact only
// for letters. The sum limit keeps every word inside first. For example, "if" gives 9 + 6 = 15.
constexpr int wordHash(std::string_view word) {
    int sum = 0;
    for (char c : word) {
        const auto value = kLetterValue[static_cast<unsigned char>(c)];
        if (value == 0 || value == 31)
            throw "listed words are letters only"; // fails the constant evaluation
        sum += value;
    }
    if (sum > kMaxKeyHash)
        throw "listed word above the largest KeyHash";
    return sum;
}

// This is used only on listed words, which wordHash has already limited to letters. ORing 0x20
// therefore maps 'A'..'Z' onto 'a'..'z' and leaves lower case unchanged.
constexpr bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if ((a[i] | 0x20) != (b[i] | 0x20))
            return false;
    }
    return true;
}

// Visits reserved words, then constants, then functions, tagging each word with its kind. Both
// passes of buildKeyHashTable see the same words, so each bucket ends up exactly full.
template <typename F> constexpr void forEachWord(F&& f) {
    for (auto w : kReservedWords)
        f(w, TokenKind::tkKey);
    for (auto w : kHostConstants)
        f(w, TokenKind::tkWLDC);
    for (auto w : kHostFunctions)
        f(w, TokenKind::tkWLDF);
}

// A counting sort. One pass counts the words per sum, prefix sums turn the counts into bucket
// starts, and a second pass drops each word into the next free slot of its bucket, keeping list
// order within the bucket.
constexpr KeyHashTable buildKeyHashTable() {
    KeyHashTable table{};
    std::array<std::uint16_t, kMaxKeyHash + 1> count{};
    forEachWord([&](std::string_view w, TokenKind) { ++count[wordHash(w)]; });
    for (int s = 0; s <= kMaxKeyHash; ++s)
        table.first[s + 1] = std::uint16_t(table.first[s] + count[s]);
    std::array<std::uint16_t, kMaxKeyHash + 1> next{};
    // next[s] is the write cursor of bucket s. When the second pass ends, each next[s] has reached
    // first[s + 1].
    for (int s = 0; s <= kMaxKeyHash; ++s)
        next[s] = table.first[s];
    forEachWord([&](std::string_view w, TokenKind kind) {
        const int s = wordHash(w);
        // Only the words already placed in this bucket are compared. A duplicate that differs only
        // in case has the same sum, so no other bucket can hold it.
        for (int i = table.first[s]; i < next[s]; ++i) {
            if (sameIgnoringCase(table.entries[i].word, w))
                throw "a word is listed twice"; // would make the lookup depend on list order
        }
        table.entries[next[s]++] = Entry{w, kind};
    });
    return table;
}

// Because the variable is constexpr, the compiler builds and checks the table; no code runs at
// start-up to fill it.
constexpr KeyHashTable kKeyHashTable = buildKeyHashTable();

} // namespace

// The three accessors return views of static constant arrays, so the spans stay valid for the
// whole run of the program.
std::span<const std::string_view> reservedWords() {
    return kReservedWords;
}
std::span<const std::string_view> hostConstants() {
    return kHostConstants;
}
std::span<const std::string_view> hostFunctions() {
    return kHostFunctions;
}

// Sums the letter values of a token as it appears in a line. Characters above 255 add nothing, and
// neither do digits, so different runs can share a sum and keywordKind must still compare the
// letters. "Begin" sums to 2 + 5 + 7 + 9 + 14 = 37.
int keyHash(QStringView run) {
    int sum = 0;
    for (const QChar ch : run) {
        const char16_t c = ch.unicode();
        if (c < 256)
            sum += kLetterValue[c];
        // No value is negative, so once the sum passes kMaxKeyHash no listed word can match.
        // Returning kMaxKeyHash + 1 marks the run as out of range.
        if (sum > kMaxKeyHash)
            return kMaxKeyHash + 1;
    }
    return sum;
}

// Returns the kind of the listed word that equals the run ignoring case, or tkIdentifier. The
// lookup touches only the bucket for the run's sum.
TokenKind keywordKind(QStringView run) {
    const int hash = keyHash(run);
    if (hash > kMaxKeyHash)
        return TokenKind::tkIdentifier;
    const auto* text = run.utf16();
    // The bucket spans entries first[hash] up to first[hash + 1]. An empty bucket has equal
    // bounds, so the loop does not run.
    for (int i = kKeyHashTable.first[hash]; i < kKeyHashTable.first[hash + 1]; ++i) {
        const Entry& entry = kKeyHashTable.entries[i];
        // Words of other lengths can share the sum. This test also keeps k within the run's
        // characters.
        if (qsizetype(entry.word.size()) != run.size())
            continue;
        // Both sides are letters (the run may hold underscores, which never match a letter).
        bool same = true;
        for (std::size_t k = 0; k < entry.word.size() && same; ++k)
            same = (text[k] | 0x20) == (static_cast<char16_t>(entry.word[k]) | 0x20);
        if (same)
            return entry.kind;
    }
    // Reached when no word in the bucket matches. For example, "if1" sums to 15 like "if" but
    // fails the length test.
    return TokenKind::tkIdentifier;
}

} // namespace sv::highlight
