#pragma once

#include "browse/overlay/equityoverlay.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <vector>

namespace sv::browse {

// Equity curves of several reports on one time axis: Simulator curves (per cent of starting
// capital) on the left value axis, ChartScript curves (money from 0) on the right one when both
// kinds are shown, each axis titled with its unit; a legend under the plot names every curve in
// its colour.
class OverlayChart : public QWidget {
    Q_OBJECT

public:
    explicit OverlayChart(QWidget* parent = nullptr);

    void setCurves(std::vector<OverlayCurve> curves);
    [[nodiscard]] const std::vector<OverlayCurve>& curves() const { return m_curves; }

    // Colour of the curve at `index`: twenty that stay apart from each other and from the white
    // background, then further hues by the golden angle.
    [[nodiscard]] static QColor curveColour(int index);
    [[nodiscard]] static QString axisTitle(bool percent);
    // The value axes shown: per cent, money, or both.
    [[nodiscard]] bool hasAxis(bool percent) const;

    [[nodiscard]] QImage toImage() const;
    [[nodiscard]] QSize sizeHint() const override { return {800, 450}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintChart(QPainter& painter, QSize size) const;

    std::vector<OverlayCurve> m_curves;
};

} // namespace sv::browse
