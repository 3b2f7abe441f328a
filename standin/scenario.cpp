#include "scenario.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace sv::standin {

QString ChildSetup::effectiveCaption() const {
    if (!caption.isEmpty())
        return caption;
    if (kind == ChildKind::Simulator)
        return QStringLiteral("$imulator - ") + scriptName;
    return QStringLiteral("ChartScript - %1 [%2]").arg(scriptName, symbol);
}

HostSetup HostSetup::defaults() {
    HostSetup setup;
    ChildSetup first;
    setup.children.append(first);

    ChildSetup second;
    second.scriptName = QStringLiteral("Slow Crossover");
    second.symbol = QStringLiteral("IBM");
    second.parameters = {20, 50, false};
    second.positionSize = QStringLiteral("100 Shares");
    setup.children.append(second);

    ChildSetup simulator;
    simulator.kind = ChildKind::Simulator;
    simulator.scriptName = QStringLiteral("MA Crossover Portfolio");
    setup.children.append(simulator);
    return setup;
}

namespace {

// scenario.ini: "[section]" lines and "key=value" lines; the value is the rest of the line without
// surrounding blanks, taken literally (commas, quotes, "$" and brackets included). Lines starting
// with ";" or "#" are comments. Keys are matched without regard to case.
class IniFile {
public:
    explicit IniFile(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot read " + path.toStdString());
        QString section;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (QString line : lines) {
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
                continue;
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                section = line.mid(1, line.size() - 2).trimmed().toLower();
                continue;
            }
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq <= 0)
                throw std::runtime_error("Not a key=value line in " + path.toStdString() + ": " +
                                         line.toStdString());
            m_values.insert(section + QLatin1Char('/') + line.left(eq).trimmed().toLower(),
                            line.mid(eq + 1).trimmed());
        }
    }
    [[nodiscard]] bool contains(const QString& section, const QString& key) const {
        return m_values.contains(section.toLower() + QLatin1Char('/') + key.toLower());
    }
    [[nodiscard]] QString text(const QString& section, const QString& key,
                               const QString& fallback = {}) const {
        return m_values.value(section.toLower() + QLatin1Char('/') + key.toLower(), fallback);
    }
    [[nodiscard]] int number(const QString& section, const QString& key, int fallback) const {
        bool ok = false;
        const int v = text(section, key).toInt(&ok);
        return ok ? v : fallback;
    }
    [[nodiscard]] bool flag(const QString& section, const QString& key, bool fallback) const {
        if (!contains(section, key))
            return fallback;
        const QString v = text(section, key).toLower();
        return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
    }
    [[nodiscard]] QStringList list(const QString& section, const QString& key,
                                   const QStringList& fallback) const {
        if (!contains(section, key))
            return fallback;
        QStringList out;
        for (const QString& item : text(section, key).split(QLatin1Char(',')))
            if (!item.trimmed().isEmpty())
                out.append(item.trimmed());
        return out;
    }

private:
    QHash<QString, QString> m_values;
};

QString readText(const QDir& dir, const QString& name) {
    // Only files inside the scenario folder: a scenario names texts, not arbitrary paths.
    const QString path = QDir::cleanPath(dir.absoluteFilePath(name));
    if (!path.startsWith(QDir::cleanPath(dir.absolutePath()) + QLatin1Char('/')))
        throw std::runtime_error("Scenario text outside its folder: " + name.toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read scenario text " + path.toStdString());
    return QString::fromUtf8(file.readAll());
}

CopySource copySource(const IniFile& ini, const QString& section, const QString& key, const QDir& dir) {
    const QString value = ini.text(section, key);
    if (value.isEmpty())
        return {};
    if (value == QLatin1String("-"))
        return {CopySource::Kind::Nothing, {}};
    return {CopySource::Kind::Exact, readText(dir, value)};
}

} // namespace

HostSetup HostSetup::fromFolder(const QString& folder) {
    const QDir dir(folder);
    const IniFile ini(dir.filePath(QStringLiteral("scenario.ini")));
    const QString host = QStringLiteral("Host");

    const QStringList sections = ini.list(host, QStringLiteral("Windows"), {});
    HostSetup setup = sections.isEmpty() ? defaults() : HostSetup();
    setup.caption = ini.text(host, QStringLiteral("Caption"), setup.caption);

    for (const QString& s : sections) {
        ChildSetup c;
        const QString kind = ini.text(s, QStringLiteral("Kind"), QStringLiteral("ChartScript"));
        if (kind == QLatin1String("Simulator"))
            c.kind = ChildKind::Simulator;
        else if (kind != QLatin1String("ChartScript"))
            throw std::runtime_error("Unknown window kind " + kind.toStdString());
        c.caption = ini.text(s, QStringLiteral("Caption"));
        c.scriptName = ini.text(s, QStringLiteral("Script"), c.scriptName);
        c.parameters.fastPeriod =
            std::clamp(ini.number(s, QStringLiteral("FastPeriod"), c.parameters.fastPeriod), 1, 1000);
        c.parameters.slowPeriod =
            std::clamp(ini.number(s, QStringLiteral("SlowPeriod"), c.parameters.slowPeriod), 1, 1000);
        c.parameters.allowShort = ini.flag(s, QStringLiteral("AllowShort"), c.parameters.allowShort);
        c.bars = std::clamp(ini.number(s, QStringLiteral("Bars"), c.bars), 2, 100000);
        c.intraday = ini.flag(s, QStringLiteral("Intraday"), c.intraday);
        c.symbol = ini.text(s, QStringLiteral("Symbol"), c.symbol);
        c.positionSize = ini.text(s, QStringLiteral("PositionSize"), c.positionSize);
        if (ini.contains(s, QStringLiteral("ScriptText")))
            c.scriptText = readText(dir, ini.text(s, QStringLiteral("ScriptText")));
        c.symbols = ini.list(s, QStringLiteral("Symbols"), c.symbols);
        if (c.symbols.isEmpty())
            c.symbols = ChildSetup().symbols;
        c.dataSource = ini.text(s, QStringLiteral("DataSource"), c.dataSource);
        c.positionSizingMode = ini.text(s, QStringLiteral("PosSizingMode"), c.positionSizingMode);
        c.fixedShares = ini.text(s, QStringLiteral("FixedShares"), c.fixedShares);
        c.simuScript = ini.text(s, QStringLiteral("SimuScript"), c.simuScript);
        c.maximumRiskPct = ini.text(s, QStringLiteral("MaximumRiskPct"), c.maximumRiskPct);
        c.percentOfEquity = ini.text(s, QStringLiteral("PercentOfEquity"), c.percentOfEquity);
        c.fixedDollar = ini.text(s, QStringLiteral("FixedDollar"), c.fixedDollar);
        c.scale = ini.text(s, QStringLiteral("Scale"), c.scale);
        if (ini.contains(s, QStringLiteral("BarRange")))
            c.barRange = ini.text(s, QStringLiteral("BarRange"));
        c.lazyTabs = ini.list(s, QStringLiteral("LazyTabs"), c.lazyTabs);
        c.performance = copySource(ini, s, QStringLiteral("Performance"), dir);
        c.trades = copySource(ini, s, QStringLiteral("Trades"), dir);
        c.equity = copySource(ini, s, QStringLiteral("Equity"), dir);
        c.priceData = copySource(ini, s, QStringLiteral("PriceData"), dir);
        Misbehaviour& m = c.misbehaviour;
        m.copyDelayMs = std::clamp(ini.number(s, QStringLiteral("CopyDelay"), 0), 0, 600000);
        const auto stepAndTime = [&](const QString& key, QString& step, int& ms) {
            const QStringList parts = ini.text(s, key).split(QLatin1Char(':'));
            if (parts.size() != 2)
                return;
            step = parts[0].trimmed();
            ms = std::clamp(parts[1].trimmed().toInt(), 0, 600000);
        };
        QString hangTab;
        stepAndTime(QStringLiteral("Hang"), hangTab, m.hangMs);
        bool tabOk = false;
        m.hangTab = hangTab.toInt(&tabOk);
        if (!tabOk)
            m.hangTab = -1;
        m.foreignCopy = ini.text(s, QStringLiteral("ForeignCopy"));
        stepAndTime(QStringLiteral("SilentOwner"), m.silentOwner, m.silentMs);
        m.negativeMoneyInParentheses =
            ini.text(s, QStringLiteral("NegativeMoney")) == QLatin1String("Parentheses");
        m.emptyLastLine = ini.flag(s, QStringLiteral("EmptyLastLine"), false);
        setup.children.append(c);
    }
    const QString active = ini.text(host, QStringLiteral("Active"));
    if (!active.isEmpty()) {
        setup.active = int(sections.indexOf(active));
        if (setup.active < 0)
            throw std::runtime_error("The active window is not listed: " + active.toStdString());
    }
    return setup;
}

} // namespace sv::standin
