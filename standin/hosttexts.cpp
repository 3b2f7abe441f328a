#include "hosttexts.h"

#include "store/metrics.h"

#include <cmath>

namespace sv::standin {

namespace {

const QString kTab = QStringLiteral("\t");
const QString kLineEnd = QStringLiteral("\r\n");

enum class Shown { Money, Percent, Count, Ratio };

// How the host shows each of the 30 figures, in the metric table's order.
constexpr Shown kShown[store::kMetricCount] = {
    Shown::Money,   Shown::Percent, Shown::Percent, Shown::Percent, Shown::Count,   Shown::Money,
    Shown::Percent, Shown::Count,   Shown::Percent, Shown::Money,   Shown::Money,   Shown::Percent,
    Shown::Count,   Shown::Percent, Shown::Money,   Shown::Money,   Shown::Percent, Shown::Money,
    Shown::Percent, Shown::Ratio,   Shown::Ratio,   Shown::Ratio,   Shown::Ratio,   Shown::Ratio,
    Shown::Ratio,   Shown::Ratio,   Shown::Ratio,   Shown::Ratio,   Shown::Ratio,   Shown::Ratio,
};

QString figureText(const HostFormat& f, int metric, const std::optional<double>& value) {
    if (!value || !std::isfinite(*value))
        return QStringLiteral("N/A");
    switch (kShown[metric]) {
    case Shown::Money:
        return f.money(*value);
    case Shown::Percent:
        return f.percent(*value);
    case Shown::Count:
        return QString::number(qint64(std::llround(*value)));
    case Shown::Ratio:
        return f.number(*value, 2);
    }
    return {};
}

QString line(const QStringList& cells) {
    return cells.join(kTab) + kLineEnd;
}

} // namespace

HostFormat HostFormat::fromLocale(const QLocale& locale) {
    HostFormat f;
    f.locale = locale;
    f.groupSeparator = locale.groupSeparator();
    f.decimalSeparator = locale.decimalPoint();
    f.dateFormat = locale.dateFormat(QLocale::ShortFormat);
    f.timeFormat = locale.timeFormat(QLocale::ShortFormat);
    return f;
}

QString HostFormat::number(double value, int decimals) const {
    const double rounded = std::round(std::abs(value) * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    const QString plain = QString::number(rounded, 'f', decimals);
    const qsizetype point = decimals > 0 ? plain.indexOf(QLatin1Char('.')) : plain.size();
    QString whole = plain.left(point);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, groupSeparator);
    QString text = whole;
    if (decimals > 0)
        text += decimalSeparator + plain.mid(point + 1);
    return value < 0 && rounded != 0 ? QStringLiteral("-") + text : text;
}

QString HostFormat::money(double value) const {
    const QString text = number(value, 2);
    if (!text.startsWith(QLatin1Char('-')))
        return QStringLiteral("$") + text;
    return negativeMoneyInParentheses ? QStringLiteral("($%1)").arg(text.mid(1))
                                      : QStringLiteral("-$") + text.mid(1);
}

QString HostFormat::percent(double value) const {
    return number(value, 2) + QStringLiteral("%");
}

QString HostFormat::date(const QDateTime& time) const {
    return locale.toString(time.date(), dateFormat);
}

QString HostFormat::time(const QDateTime& time) const {
    return locale.toString(time.time(), timeFormat);
}

QString HostFormat::dateTime(const QDateTime& time) const {
    return time.time() == QTime(0, 0) ? date(time) : date(time) + QLatin1Char(' ') + this->time(time);
}

QString performanceText(const BacktestResult& r, const HostFormat& f) {
    const Figures columns[4] = {computeFigures(r, TradeSide::All), computeFigures(r, TradeSide::Long),
                                computeFigures(r, TradeSide::Short), computeBuyAndHoldFigures(r)};
    const auto metricRow = [&](int metric) {
        QStringList cells{store::metricText(store::kMetrics[metric].caption)};
        for (const Figures& c : columns)
            cells.append(figureText(f, metric, c.values[metric]));
        return line(cells);
    };
    const auto moneyRow = [&](const QString& caption, const double values[4]) {
        return line(
            {caption, f.money(values[0]), f.money(values[1]), f.money(values[2]), f.money(values[3])});
    };
    const auto metricRows = [&](int from, int to) {
        QString text;
        for (int m = from; m <= to; ++m)
            text += metricRow(m);
        return text;
    };

    const double capital[4] = {r.startingCapital, r.startingCapital, r.startingCapital, r.startingCapital};
    double ending[4];
    for (int c = 0; c < 4; ++c)
        ending[c] = r.startingCapital + columns[c].values[0].value_or(0);

    QString text =
        line({QStringLiteral("Performance"), QStringLiteral("All Trades"), QStringLiteral("Long Trades"),
              QStringLiteral("Short Trades"), QStringLiteral("Buy & Hold")});
    text += moneyRow(QStringLiteral("Starting Capital"), capital);
    text += moneyRow(QStringLiteral("Ending Capital"), ending);
    text += metricRows(0, 3);
    text += kLineEnd;
    text += line({QStringLiteral("Trade Summary")});
    text += metricRows(4, 6);
    text += kLineEnd;
    text += metricRows(7, 11);
    text += kLineEnd;
    text += metricRows(12, 16);
    text += kLineEnd;
    text += line({QStringLiteral("Risk")});
    text += metricRows(17, 18);
    text += kLineEnd;
    text += metricRows(19, 29);
    return text;
}

QString tradesText(const BacktestResult& r, const HostFormat& f) {
    QString text =
        line({QStringLiteral("Position"), QStringLiteral("Symbol"), QStringLiteral("Shares"),
              QStringLiteral("Entry Date"), QStringLiteral("Entry Price"), QStringLiteral("Exit Date"),
              QStringLiteral("Exit Price"), QStringLiteral("% Change"), QStringLiteral("Net Profit"),
              QStringLiteral("Bars Held"), QStringLiteral("Profit/Bar"), QStringLiteral("Entry Signal"),
              QStringLiteral("Exit Signal"), QStringLiteral("Cum Profit"), QStringLiteral("MAE %"),
              QStringLiteral("MFE %")});
    double cumulative = 0;
    for (const Trade& t : r.trades) {
        const double profit = t.profit();
        cumulative += profit;
        const int held = t.barsHeld(r.lastBar);
        const bool open = !t.exitBar.has_value();
        text += line({t.isLong ? QStringLiteral("Long") : QStringLiteral("Short"), t.symbol,
                      QString::number(t.shares), f.dateTime(t.entryTime), f.number(t.entryPrice, 2),
                      open ? QString() : f.dateTime(t.exitTime), open ? QString() : f.number(t.exitPrice, 2),
                      f.percent(t.changePct()), f.money(profit), QString::number(held),
                      f.money(profit / std::max(1, held)), t.entrySignal, open ? QString() : t.exitSignal,
                      f.money(cumulative), f.percent(t.maePct), f.percent(t.mfePct)});
    }
    return text;
}

QString chartScriptEquityText(const BacktestResult& r, const HostFormat& f) {
    QString text = line({QStringLiteral("Date"), QStringLiteral("Equity"), QStringLiteral("Cash")});
    for (const EquityPoint& p : r.equity)
        text += line({f.dateTime(p.time), f.money(p.equity), f.money(p.cash)});
    return text;
}

QString priceDataText(const BacktestResult& r, const HostFormat& f) {
    QString text = line({QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("High"),
                         QStringLiteral("Low"), QStringLiteral("Close"), QStringLiteral("Volume")});
    if (r.series.isEmpty())
        return text;
    for (const Bar& b : r.series[0])
        text += line({f.date(b.time), f.time(b.time), f.number(b.high, 2), f.number(b.low, 2),
                      f.number(b.close, 2), QString::number(b.volume)});
    return text;
}

QString simulatorEquityText(const BacktestResult& r, const HostFormat& f, bool withTime) {
    QStringList header{QStringLiteral("Date")};
    if (withTime)
        header.append(QStringLiteral("Time"));
    header.append({QStringLiteral("Equity"), QStringLiteral("Long"), QStringLiteral("Short"),
                   QStringLiteral("Buy & Hold"), QStringLiteral("Drawdown"), QStringLiteral("Cash")});
    QString text = line(header);
    double peak = r.startingCapital;
    for (const EquityPoint& p : r.equity) {
        peak = std::max(peak, p.equity);
        QStringList cells{f.date(p.time)};
        if (withTime)
            cells.append(f.time(p.time));
        cells.append({f.money(p.equity), f.money(p.longEquity), f.money(p.shortEquity), f.money(p.buyAndHold),
                      f.money(p.equity - peak), f.money(p.cash)});
        text += line(cells);
    }
    return text;
}

QList<QStringList> tableRows(const QString& hostText) {
    QList<QStringList> rows;
    QString text = hostText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1 && lines[i].isEmpty())
            break;
        rows.append(lines[i].split(QLatin1Char('\t')));
    }
    return rows;
}

} // namespace sv::standin
