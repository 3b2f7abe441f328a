#include "common/statusbar.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>

#include <algorithm>

#include <unistd.h>

namespace sv {

namespace {

// A panel has its own width and the width the bar gives it; it never asks for more than that.
class PanelLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setPanelWidth(int width) { m_width = width; }
    [[nodiscard]] int panelWidth() const { return std::max(m_width, textWidth()); }
    void setShownWidth(int width) {
        if (width == m_shown)
            return;
        m_shown = width;
        updateGeometry();
    }
    [[nodiscard]] int textWidth() const {
        if (text().isEmpty())
            return 0;
        return fontMetrics().horizontalAdvance(text()) + 2 * frameWidth() + 2 * margin() + indent() + 2;
    }
    QSize sizeHint() const override { return {m_shown, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
    int m_width = 0;
    int m_shown = 0;
};

PanelLabel* panel(const std::array<QLabel*, StatusBar::PanelCount>& panels, int index) {
    return static_cast<PanelLabel*>(panels[std::size_t(index)]);
}

constexpr int kGap = 2;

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
    // The panels sit in a row of their own, whose narrow gaps leave the room to the texts.
    m_row = new QWidget(this);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    for (int i = 0; i < PanelCount; ++i) {
        auto* label = new PanelLabel(m_row);
        const PanelSpec& spec = kPanels[size_t(i)];
        label->setToolTip(QString::fromLatin1(spec.hint));
        label->setAlignment(spec.alignment | Qt::AlignVCenter);
        label->setTextFormat(Qt::PlainText);
        // A fixed indent instead of the style's half letter, so the text's room is known.
        label->setIndent(3);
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
        row->addWidget(label);
    }
    row->addStretch(1);
    addWidget(m_row, 1);
    m_row->installEventFilter(this);
    fitPanels();
}

QSize StatusBar::minimumSizeHint() const {
    return {0, QStatusBar::minimumSizeHint().height()};
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_row && event->type() == QEvent::Resize)
        fitPanels();
    return QStatusBar::eventFilter(watched, event);
}

std::vector<int> StatusBar::fitWidths(std::span<const int> preferred, std::span<const int> needed, int room) {
    std::vector<int> widths(preferred.begin(), preferred.end());
    qint64 wanted = 0;
    qint64 least = 0;
    for (std::size_t i = 0; i < preferred.size(); ++i) {
        wanted += preferred[i];
        least += std::min(needed[i], preferred[i]);
    }
    room = std::max(room, 0);
    if (wanted <= room)
        return widths;
    if (least <= room) {
        // Every panel keeps its text and the same share of its spare room.
        const qint64 spare = room - least;
        const qint64 spareWanted = wanted - least;
        for (std::size_t i = 0; i < preferred.size(); ++i) {
            const int text = std::min(needed[i], preferred[i]);
            widths[i] = text + int((preferred[i] - text) * spare / spareWanted);
        }
        return widths;
    }
    for (std::size_t i = 0; i < preferred.size(); ++i)
        widths[i] = int(std::min(needed[i], preferred[i]) * room / std::max<qint64>(least, 1));
    return widths;
}

void StatusBar::fitPanels() {
    std::array<int, PanelCount> preferred{};
    std::array<int, PanelCount> needed{};
    for (int i = 0; i < PanelCount; ++i) {
        preferred[std::size_t(i)] = panel(m_panels, i)->panelWidth();
        needed[std::size_t(i)] = panel(m_panels, i)->textWidth();
    }
    const int room = m_row->width() - kGap * (PanelCount - 1);
    const std::vector<int> widths = fitWidths(preferred, needed, room);
    for (int i = 0; i < PanelCount; ++i)
        panel(m_panels, i)->setShownWidth(widths[std::size_t(i)]);
}

void StatusBar::setPanelText(Panel panel, const QString& text) {
    QLabel* label = m_panels[size_t(panel)];
    if (label->text() == text)
        return;
    label->setText(text);
    fitPanels();
}

QString StatusBar::panelText(Panel panel) const {
    return m_panels[size_t(panel)]->text();
}

int StatusBar::panelWidth(Panel which) const {
    return panel(m_panels, which)->panelWidth();
}

int StatusBar::shownWidth(Panel which) const {
    return m_panels[size_t(which)]->width();
}

int StatusBar::rangePanelWidth(int windowWidth, UiScale scale) {
    // The rule is the design's; with a larger font the fixed part and the least width grow with it.
    const int width = (windowWidth - scale.px(520)) / 2;
    return width <= scale.px(120) ? scale.px(120) : width;
}

void StatusBar::followWindowWidth(int windowWidth) {
    const int width = rangePanelWidth(windowWidth, m_scale);
    panel(m_panels, BarsToLoad)->setPanelWidth(width);
    panel(m_panels, PositionSizing)->setPanelWidth(width);
    fitPanels();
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
