/*
 * Puts an OverlayChart in a dialog of its own with Close and Copy buttons. Copy puts the chart's
 * rendered image on the clipboard. setCurves retitles the window with the report count, then hands
 * the curves to the chart.
 */
#include "browse/overlay/overlaywindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv::browse {

OverlayWindow::OverlayWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("EquityOverlay"));
    setWindowTitle(QStringLiteral("Equity Side by Side"));
    auto* layout = new QVBoxLayout(this);
    m_chart = new OverlayChart(this);
    layout->addWidget(m_chart, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    // The lambda reads m_chart when the button is clicked; the chart is a child of this dialog, so
    // both go away together.
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setImage(m_chart->toImage()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(900, 560);
}

void OverlayWindow::setCurves(std::vector<OverlayCurve> curves) {
    // The count is read here, before the next line moves the vector into the chart and leaves it
    // in an unspecified state.
    setWindowTitle(QStringLiteral("Equity Side by Side - %1 reports").arg(curves.size()));
    m_chart->setCurves(std::move(curves));
}

} // namespace sv::browse
