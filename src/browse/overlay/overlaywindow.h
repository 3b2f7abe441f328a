#pragma once

#include "browse/overlay/overlaychart.h"

#include <QDialog>

namespace sv::browse {

// A window of its own for the equity curves of the reports picked in the ranking.
class OverlayWindow : public QDialog {
    Q_OBJECT

public:
    explicit OverlayWindow(QWidget* parent = nullptr);

    void setCurves(std::vector<OverlayCurve> curves);
    [[nodiscard]] OverlayChart* chart() const { return m_chart; }

private:
    OverlayChart* m_chart = nullptr;
};

} // namespace sv::browse
