#include "common/statusbar.h"

#include <QFile>

#include <algorithm>

#include <unistd.h>

namespace sv {

namespace {

// A panel asks for its width but gives way down to its text when the window is narrower than all
// panels together, so the panels never hold the window open and never cut a text they could show.
class PanelLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setPanelWidth(int width) {
        m_width = width;
        updateGeometry();
    }
    [[nodiscard]] int textWidth() const {
        if (text().isEmpty())
            return 0;
        return fontMetrics().horizontalAdvance(text()) + 2 * frameWidth() + 2 * margin() + 6;
    }
    QSize sizeHint() const override { return {std::max(m_width, textWidth()), QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {textWidth(), QLabel::minimumSizeHint().height()}; }

private:
    int m_width = 0;
};

struct PanelSpec {
    const char* hint;
    int width; // 0: sized by its text
    Qt::Alignment alignment;
};

constexpr std::array<PanelSpec, StatusBar::PanelCount> kPanels{{
    {"", 2, Qt::AlignLeft},
    {"Message", 145, Qt::AlignLeft},
    {"Mode", 70, Qt::AlignLeft},
    {"Bars To Load", 145, Qt::AlignLeft},
    {"Position Sizing", 145, Qt::AlignLeft},
    {"Created", 130, Qt::AlignRight},
    {"Load Time", 80, Qt::AlignRight},
    {"Save Time", 80, Qt::AlignRight},
    {"Allocation Memory", 0, Qt::AlignRight},
}};

} // namespace

StatusBar::StatusBar(QWidget* parent, UiScale scale) : QStatusBar(parent), m_scale(scale) {
    setObjectName(QStringLiteral("Status"));
    setSizeGripEnabled(true);
    for (int i = 0; i < PanelCount; ++i) {
        auto* label = new PanelLabel(this);
        const PanelSpec& spec = kPanels[size_t(i)];
        label->setToolTip(QString::fromLatin1(spec.hint));
        label->setAlignment(spec.alignment | Qt::AlignVCenter);
        label->setTextFormat(Qt::PlainText);
        if (i == Spacer) {
            label->setFrameShape(QFrame::NoFrame);
        } else {
            label->setFrameShape(QFrame::StyledPanel);
            label->setFrameShadow(QFrame::Sunken);
        }
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The memory panel has no width of its own: its text decides.
        label->setPanelWidth(i == Spacer ? spec.width : m_scale.px(spec.width));
        m_panels[size_t(i)] = label;
        addWidget(label);
    }
}

void StatusBar::setPanelText(Panel panel, const QString& text) {
    QLabel* label = m_panels[size_t(panel)];
    if (label->text() == text)
        return;
    label->setText(text);
    label->updateGeometry();
}

QString StatusBar::panelText(Panel panel) const {
    return m_panels[size_t(panel)]->text();
}

int StatusBar::panelWidth(Panel panel) const {
    return m_panels[size_t(panel)]->sizeHint().width();
}

int StatusBar::rangePanelWidth(int windowWidth, UiScale scale) {
    // The rule is the design's; with a larger font the fixed part and the least width grow with it.
    const int width = (windowWidth - scale.px(520)) / 2;
    return width <= scale.px(120) ? scale.px(120) : width;
}

void StatusBar::followWindowWidth(int windowWidth) {
    const int width = rangePanelWidth(windowWidth, m_scale);
    static_cast<PanelLabel*>(m_panels[BarsToLoad])->setPanelWidth(width);
    static_cast<PanelLabel*>(m_panels[PositionSizing])->setPanelWidth(width);
}

qint64 StatusBar::residentKilobytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return -1;
    bool ok = false;
    const qint64 pages = fields[1].toLongLong(&ok);
    if (!ok)
        return -1;
    return (pages * qint64(sysconf(_SC_PAGESIZE))) >> 10;
}

void StatusBar::updateMemoryPanel() {
    const qint64 kb = residentKilobytes();
    if (kb >= 0)
        setPanelText(AllocationMemory, QString::number(kb) + QStringLiteral(" KB"));
}

} // namespace sv
