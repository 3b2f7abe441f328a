/*
 * Builds a HostSetup from a scenario folder or from built-in defaults. IniFile reads scenario.ini
 * once into a map keyed by lowered section and key. childOf turns each section named in Host's
 * Windows list into a ChildSetup, reading any referenced texts through readText, which keeps them
 * inside the folder. Numbers are clamped to fixed ranges, and a missing or unparsable number keeps
 * the ChildSetup default. An unreadable file, malformed line, unknown kind or unlisted active
 * window throws std::runtime_error.
 */
#include "scenario.h"

#include "plaintext.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

namespace sv::standin {

namespace fs = std::filesystem;

// An explicit caption wins; otherwise the kind decides, as in "ChartScript - Slow Crossover [IBM]"
// for that script and symbol.
std::string ChildSetup::effectiveCaption() const {
    if (!caption.empty())
        return caption;
    if (kind == ChildKind::Simulator)
        return "$imulator - " + scriptName;
    return "ChartScript - " + scriptName + " [" + symbol + "]";
}

// locale is taken by value and returned changed; each override replaces its field only when it is
// set.
HostFormat FormatOverrides::appliedTo(HostFormat locale) const {
    locale.dateFormat = dateFormat.value_or(locale.dateFormat);
    locale.timeFormat = timeFormat.value_or(locale.timeFormat);
    locale.groupSeparator = groupSeparator.value_or(locale.groupSeparator);
    locale.decimalSeparator = decimalSeparator.value_or(locale.decimalSeparator);
    return locale;
}

// Two ChartScript windows, the first with every ChildSetup default, and one Simulator; active
// keeps its default.
HostSetup HostSetup::defaults() {
    HostSetup setup;
    ChildSetup first;
    setup.children.push_back(first);

    ChildSetup second;
    second.scriptName = "Slow Crossover";
    second.symbol = "IBM";
    second.parameters = {20, 50, false};
    second.positionSize = "100 Shares";
    setup.children.push_back(second);

    ChildSetup simulator;
    simulator.kind = ChildKind::Simulator;
    simulator.scriptName = "MA Crossover Portfolio";
    setup.children.push_back(simulator);
    return setup;
}

namespace {

std::string readFile(const fs::path& path, const std::string& what) {
    // Binary mode keeps CR LF and every other byte as they are, which the exact copy texts rely
    // on.
    std::ifstream file(path, std::ios::binary);
    std::error_code error;
    // Directories are rejected even where the stream opens. what is put before the path in the
    // error message.
    if (!fs::is_regular_file(path, error) || !file)
        throw std::runtime_error("Cannot read " + what + path.string());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// scenario.ini: "[section]" lines and "key=value" lines; the value is the rest of the line without
// surrounding blanks, taken literally (commas, quotes, "$" and brackets included). Lines starting
// with ";" or "#" are comments. Keys are matched without regard to case.
class IniFile {
public:
    explicit IniFile(const fs::path& path) {
        std::string section;
        // Only LF splits lines, and the trim then drops a CR, so CR LF files read the same. Keys
        // before any section header fall into the section "".
        for (const std::string& raw : split(readFile(path, ""), '\n')) {
            const std::string line = trimmed(raw);
            if (line.empty() || line.starts_with(';') || line.starts_with('#'))
                continue;
            if (line.starts_with('[') && line.ends_with(']')) {
                section = lowered(trimmed(line.substr(1, line.size() - 2)));
                continue;
            }
            const size_t eq = line.find('=');
            // A line with no "=" or an empty key throws. "key=" stores an empty value, and a
            // repeated key keeps its last value.
            if (eq == 0 || eq == std::string::npos)
                throw std::runtime_error("Not a key=value line in " + path.string() + ": " + line);
            m_values[section + '/' + lowered(trimmed(line.substr(0, eq)))] = trimmed(line.substr(eq + 1));
        }
    }
    [[nodiscard]] bool contains(const std::string& section, const std::string& key) const {
        return m_values.contains(keyOf(section, key));
    }
    // A key that is present with an empty value returns "" rather than fallback, so "Caption="
    // clears a caption.
    [[nodiscard]] std::string text(const std::string& section, const std::string& key,
                                   const std::string& fallback = {}) const {
        const auto it = m_values.find(keyOf(section, key));
        return it == m_values.end() ? fallback : it->second;
    }
    [[nodiscard]] std::optional<std::string> optional(const std::string& section,
                                                      const std::string& key) const {
        if (!contains(section, key))
            return std::nullopt;
        return text(section, key);
    }
    // Missing and unparsable values both give fallback, so "Bars=abc" keeps the default.
    [[nodiscard]] int number(const std::string& section, const std::string& key, int fallback) const {
        return parseInt(text(section, key)).value_or(fallback);
    }
    // A present value other than 1, true or yes reads as false, even when fallback is true:
    // "AllowShort=on" gives false.
    [[nodiscard]] bool flag(const std::string& section, const std::string& key, bool fallback) const {
        if (!contains(section, key))
            return fallback;
        const std::string v = lowered(text(section, key));
        return v == "1" || v == "true" || v == "yes";
    }
    // Items are trimmed and empty ones skipped, so a present but empty list such as "Symbols=,"
    // gives an empty vector, not fallback.
    [[nodiscard]] std::vector<std::string> list(const std::string& section, const std::string& key,
                                                const std::vector<std::string>& fallback) const {
        if (!contains(section, key))
            return fallback;
        std::vector<std::string> out;
        for (const std::string& item : split(text(section, key), ','))
            if (!trimmed(item).empty())
                out.push_back(trimmed(item));
        return out;
    }

private:
    [[nodiscard]] static std::string keyOf(const std::string& section, const std::string& key) {
        return lowered(section) + '/' + lowered(key);
    }
    std::map<std::string, std::string> m_values;
};

std::string readText(const fs::path& dir, const std::string& name) {
    // Only files inside the scenario folder: a scenario names texts, not arbitrary paths.
    const fs::path base = fs::absolute(dir).lexically_normal();
    // The name is read as UTF-8 and normalized lexically, without resolving links.
    const fs::path path = (base / fs::path(std::u8string(name.begin(), name.end()))).lexically_normal();
    const fs::path inside = path.lexically_relative(base);
    // Rejects names that lead out through "..", name the folder itself, or end in a separator:
    // "../x", "" and "sub/" all throw.
    if (inside.empty() || *inside.begin() == ".." || inside == "." || path.filename().empty())
        throw std::runtime_error("Scenario text outside its folder: " + name);
    return readFile(path, "scenario text ");
}

CopySource copySource(const IniFile& ini, const std::string& section, const std::string& key,
                      const fs::path& dir) {
    const std::string value = ini.text(section, key);
    // A missing or empty key keeps the default CopySource, and "-" asks for nothing. Any other
    // value names a file whose bytes are kept exactly.
    if (value.empty())
        return {};
    if (value == "-")
        return {CopySource::Kind::Nothing, {}};
    return {CopySource::Kind::Exact, readText(dir, value)};
}

// "5:20000": a step and a time in milliseconds; nothing when the text has no single colon.
void stepAndTime(const std::string& text, std::string& step, int& ms) {
    // "a:b:c" has three parts and leaves step and ms untouched; "5:x" gives step "5" and 0 ms.
    const std::vector<std::string> parts = split(text, ':');
    if (parts.size() != 2)
        return;
    step = trimmed(parts[0]);
    ms = std::clamp(parseInt(parts[1]).value_or(0), 0, 600000);
}

Misbehaviour misbehaviourOf(const IniFile& ini, const std::string& s) {
    Misbehaviour m;
    m.copyDelayMs = std::clamp(ini.number(s, "CopyDelay", 0), 0, 600000);
    std::string hangTab;
    stepAndTime(ini.text(s, "Hang"), hangTab, m.hangMs);
    // -1 when Hang is absent or its step is not an integer.
    m.hangTab = parseInt(hangTab).value_or(-1);
    m.foreignCopy = ini.text(s, "ForeignCopy");
    stepAndTime(ini.text(s, "SilentOwner"), m.silentOwner, m.silentMs);
    // Matched exactly, case included, unlike keys.
    m.negativeMoneyInParentheses = ini.text(s, "NegativeMoney") == "Parentheses";
    m.emptyLastLine = ini.flag(s, "EmptyLastLine", false);
    return m;
}

ChildSetup childOf(const IniFile& ini, const std::string& s, const fs::path& dir) {
    ChildSetup c;
    // Kind values are compared with case, and a missing Kind means ChartScript.
    const std::string kind = ini.text(s, "Kind", "ChartScript");
    if (kind == "Simulator")
        c.kind = ChildKind::Simulator;
    else if (kind != "ChartScript")
        throw std::runtime_error("Unknown window kind " + kind);
    c.caption = ini.text(s, "Caption");
    c.scriptName = ini.text(s, "Script", c.scriptName);
    c.parameters.fastPeriod = std::clamp(ini.number(s, "FastPeriod", c.parameters.fastPeriod), 1, 1000);
    c.parameters.slowPeriod = std::clamp(ini.number(s, "SlowPeriod", c.parameters.slowPeriod), 1, 1000);
    c.parameters.allowShort = ini.flag(s, "AllowShort", c.parameters.allowShort);
    c.bars = std::clamp(ini.number(s, "Bars", c.bars), 2, 100000);
    c.intraday = ini.flag(s, "Intraday", c.intraday);
    c.symbol = ini.text(s, "Symbol", c.symbol);
    c.positionSize = ini.text(s, "PositionSize", c.positionSize);
    // Read only when the key is present; an empty value then names the folder itself and throws.
    if (ini.contains(s, "ScriptText"))
        c.scriptText = readText(dir, ini.text(s, "ScriptText"));
    c.symbols = ini.list(s, "Symbols", c.symbols);
    // An empty list falls back to a fresh ChildSetup's symbols.
    if (c.symbols.empty())
        c.symbols = ChildSetup().symbols;
    c.dataSource = ini.text(s, "DataSource", c.dataSource);
    c.positionSizingMode = ini.text(s, "PosSizingMode", c.positionSizingMode);
    c.fixedShares = ini.text(s, "FixedShares", c.fixedShares);
    c.simuScript = ini.text(s, "SimuScript", c.simuScript);
    c.maximumRiskPct = ini.text(s, "MaximumRiskPct", c.maximumRiskPct);
    c.percentOfEquity = ini.text(s, "PercentOfEquity", c.percentOfEquity);
    c.fixedDollar = ini.text(s, "FixedDollar", c.fixedDollar);
    c.scale = ini.text(s, "Scale", c.scale);
    // Kept as an optional so that an absent BarRange differs from an empty one.
    c.barRange = ini.optional(s, "BarRange");
    c.lazyTabs = ini.list(s, "LazyTabs", c.lazyTabs);
    c.performance = copySource(ini, s, "Performance", dir);
    c.trades = copySource(ini, s, "Trades", dir);
    c.equity = copySource(ini, s, "Equity", dir);
    c.priceData = copySource(ini, s, "PriceData", dir);
    c.misbehaviour = misbehaviourOf(ini, s);
    return c;
}

} // namespace

HostSetup HostSetup::fromFolder(const fs::path& folder) {
    const IniFile ini(folder / "scenario.ini");
    const std::string host = "Host";

    const std::vector<std::string> sections = ini.list(host, "Windows", {});
    // With no Windows list, the three default windows are kept and only Host's own keys apply. A
    // list replaces them entirely.
    HostSetup setup = sections.empty() ? defaults() : HostSetup();
    setup.caption = ini.text(host, "Caption", setup.caption);
    // ThousandSeparator fills the group separator override, and absent keys leave the locale's
    // value in place.
    setup.format = {ini.optional(host, "DateFormat"), ini.optional(host, "TimeFormat"),
                    ini.optional(host, "ThousandSeparator"), ini.optional(host, "DecimalSeparator")};
    for (const std::string& s : sections)
        setup.children.push_back(childOf(ini, s, folder));
    const std::string active = ini.text(host, "Active");
    if (!active.empty()) {
        // The name must match a listed entry exactly, case included, and its position in the list
        // becomes the index into children. With no Windows list, any Active value throws.
        const auto it = std::find(sections.begin(), sections.end(), active);
        if (it == sections.end())
            throw std::runtime_error("The active window is not listed: " + active);
        setup.active = int(it - sections.begin());
    }
    return setup;
}

} // namespace sv::standin
