#pragma once

#include "browse/profit/drawdown.h"
#include "browse/profit/equitydata.h"

#include <QPointer>
#include <QWidget>

namespace sv::browse {

class ProfitChart;

// The underwater chart under the profit chart (object name "Underwater"): how far the equity sits
// below its running peak, in percent (in money for a profit curve). It takes its time axis from the profit
// chart, so a bar sits at the same pixel column in both. The legend names the deepest drawdown and the
// longest recovery, both marked in the plot, and has a check box that shows or hides the plot: unticked,
// the chart shrinks to its legend row and the profit chart takes the room.
class UnderwaterChart : public QWidget {
    Q_OBJECT

public:
    explicit UnderwaterChart(const ProfitChart* timeAxis, QWidget* parent = nullptr);

    // The profit chart's points (bar indexes, dates and equity).
    void setPoints(const EquityPoints& points);
    void clear();
    [[nodiscard]] const Drawdown& drawdown() const { return m_drawdown; }

    // The profit chart's cursor point, shown as a line with the drawdown there; -1 for none.
    void setCursorPoint(qsizetype point);
    [[nodiscard]] QString cursorText() const;

    [[nodiscard]] bool isDrawdownActive() const { return m_active; }
    // Ticked and with room for two value labels; a page too short for both charts shows only the legend.
    [[nodiscard]] bool isPlotShown() const;
    void setDrawdownActive(bool active);

    // Legend texts: "Drawdown", "Max Drawdown -12.34%" (no "%" in money), "Longest Recovery 45 days" (or "...
    // bars" without dates, with " (not recovered)" when the equity never came back); empty texts for the
    // markers while there is nothing to mark.
    [[nodiscard]] QString maxDrawdownText() const;
    [[nodiscard]] QString recoveryText() const;
    [[nodiscard]] QRect checkBoxRect() const;

    // A legend entry as laid out for the chart's width: its colour swatch and the room of its text. The
    // entries follow the check box and wrap into more rows when the width does not hold them.
    struct LegendEntry {
        QColor colour;
        QString text;
        QRect swatch;
        QRect textRect;
    };
    [[nodiscard]] std::vector<LegendEntry> legendEntries() const;

    // From the font, so the plot stays readable at any scale; only the legend row while unticked.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    void drawdownActiveChanged(bool active);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] QRect plotRect() const;
    [[nodiscard]] double xPixel(qsizetype bar) const;
    [[nodiscard]] int legendHeight() const;
    [[nodiscard]] int legendRowHeight() const;
    void fitLegendRows();
    // The entries laid out in rows from the legend's top; the number of rows they take.
    std::vector<LegendEntry> layoutLegend(int top, int* rows) const;
    void paintPlot(QPainter& painter, const QRect& plot) const;
    void paintLegend(QPainter& painter) const;

    QPointer<const ProfitChart> m_timeAxis;
    std::vector<qint64> m_x;
    std::vector<double> m_dates;
    Drawdown m_drawdown;
    bool m_active = true;
    qsizetype m_cursor = -1;
    int m_legendRows = 1;
};

} // namespace sv::browse
