/*
 * Lays out the nine status panels as labels inside a PanelRows widget that the bar owns. A text
 * change, a window-width change, or a resize, font or style event on that widget leads to
 * fitPanels. fitPanels asks panelRows for each panel's row from the text widths alone. Then
 * fitWidths shares each row's width among its panels, and every label is placed with setGeometry.
 * PanelRows reports its height from the same row computation, so the layout gives the bar room for
 * the wrapped rows.
 */
#include "common/statusbar.h"

#include <QEvent>
#include <QFile>

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace sv {

namespace {

// A panel has its own width; the bar places it.
class PanelLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Stores the design width; panelWidth still never returns less than the text needs.
    void setPanelWidth(int width) { m_width = width; }
    [[nodiscard]] int panelWidth() const { return std::max(m_width, textWidth()); }
    [[nodiscard]] int textWidth() const {
        if (text().isEmpty())
            return 0;
        // An empty panel needs nothing, so it can shrink to zero. Otherwise the text advance is
        // counted, plus the frame and margin on both sides, the one-sided indent, and two more
        // pixels.
        return fontMetrics().horizontalAdvance(text()) + 2 * frameWidth() + 2 * margin() + indent() + 2;
    }
    [[nodiscard]] int lineHeight() const { return fontMetrics().height() + 2 * frameWidth() + 2 * margin(); }

private:
    int m_width = 0;
};

// The cast holds because the constructor fills every entry with a PanelLabel.
PanelLabel* panel(const std::array<QLabel*, StatusBar::PanelCount>& panels, int index) {
    return static_cast<PanelLabel*>(panels[std::size_t(index)]);
}

// Pixels between neighbouring panels and between rows.
constexpr int kGap = 2;

struct PanelSpec {
    const char* hint;
    int width; // 0: sized by its text
    Qt::Alignment alignment;
};

// Indexed by Panel, and each hint becomes the tooltip. The spacer's width of 2 is used unscaled,
// while the other widths pass through UiScale.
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

// The panels' own widget: it asks for as many rows as its width needs, so the window gives the bar
// the height of the wrapped panels.
class PanelRows : public QWidget {
public:
    PanelRows(const StatusBar& bar, QWidget* parent) : QWidget(parent), m_bar(bar) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const std::vector<int> rows = m_bar.rowsFor(width);
        // The last panel's row plus one is the row count, because panelRows numbers rows in panel
        // order from 0.
        return m_bar.heightOfRows(rows.back() + 1);
    }
    QSize sizeHint() const override {
        int width = 0;
        for (int i = 0; i < StatusBar::PanelCount; ++i)
            width += m_bar.panelWidth(StatusBar::Panel(i)) + kGap;
        // The preferred width is every panel side by side in one row, with a gap after each.
        return {width, heightForWidth(this->width())};
    }
    // A width of 0 lets the window shrink past the panels, which then wrap; the height is at least
    // one row.
    QSize minimumSizeHint() const override { return {0, m_bar.heightOfRows(1)}; }

private:
    const StatusBar& m_bar;
};

StatusBar::StatusBar(QWidget* parent, UiScale scale) : QStatusBar(parent), m_scale(scale) {
    setObjectName(QStringLiteral("Status"));
    setSizeGripEnabled(true);
    // The panels sit in a widget of their own, whose narrow gaps leave the room to the texts.
    m_row = new PanelRows(*this, this);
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
        // The memory panel has no width of its own: its text decides.
        label->setPanelWidth(i == Spacer ? spec.width : m_scale.px(spec.width));
        m_panels[size_t(i)] = label;
    }
    addWidget(m_row, 1);
    // The row's resizes and font changes reach eventFilter, which refits the panels.
    m_row->installEventFilter(this);
    fitPanels();
}

QSize StatusBar::minimumSizeHint() const {
    // Width 0 for the same reason as PanelRows: the panels never set the window's least width.
    return {0, QStatusBar::minimumSizeHint().height()};
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_row) {
        if (event->type() == QEvent::Resize)
            fitPanels();
        // The panels take the new font after their row hears of it.
        else if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            QMetaObject::invokeMethod(this, &StatusBar::fitPanels, Qt::QueuedConnection);
    }
    return QStatusBar::eventFilter(watched, event);
}

// Example: preferred {100, 50}, needed {40, 50}, room 120. Then wanted is 150 and least is 90. The
// spare is 30 of a wanted spare of 60, so the widths are 40 + 60 * 30 / 60 = 70 and 50. Integer
// division can leave the sum a few pixels short of the room.
std::vector<int> StatusBar::fitWidths(std::span<const int> preferred, std::span<const int> needed, int room) {
    std::vector<int> widths(preferred.begin(), preferred.end());
    qint64 wanted = 0;
    qint64 least = 0;
    for (std::size_t i = 0; i < preferred.size(); ++i) {
        wanted += preferred[i];
        least += std::min(needed[i], preferred[i]);
    }
    // A negative room is treated as none, so the widths are never negative.
    room = std::max(room, 0);
    if (wanted <= room)
        return widths;
    if (least <= room) {
        // Every panel keeps its text and the same share of its spare room.
        const qint64 spare = room - least;
        // Positive here: this branch is reached only when least <= room < wanted.
        const qint64 spareWanted = wanted - least;
        for (std::size_t i = 0; i < preferred.size(); ++i) {
            const int text = std::min(needed[i], preferred[i]);
            widths[i] = text + int((preferred[i] - text) * spare / spareWanted);
        }
        return widths;
    }
    // Even the texts do not fit, so each text's width is scaled by room / least. With room 60 and
    // the texts above this gives 26 and 33.
    for (std::size_t i = 0; i < preferred.size(); ++i)
        widths[i] = int(std::min(needed[i], preferred[i]) * room / std::max<qint64>(least, 1));
    return widths;
}

// A greedy pass finds the fewest rows, and a table then moves the splits so the widest row is as
// narrow as it can be. Example: needed {50, 50, 50}, gap 2, room 110. The greedy pass fits 50 + 2
// + 50 = 102, and adding the third gives 154, so there are 2 rows. Both splits give a widest row
// of 102, and the later split wins, giving rows {0, 0, 1}.
std::vector<int> StatusBar::panelRows(std::span<const int> needed, int gap, int room) {
    const int count = int(needed.size());
    std::vector<int> rows(needed.size(), 0);
    if (count == 0)
        return rows;
    // The width of panels first to end - 1, with a gap between each pair.
    const auto span = [&](int first, int end) {
        qint64 width = qint64(gap) * (end - first - 1);
        for (int i = first; i < end; ++i)
            width += needed[std::size_t(i)];
        return width;
    };
    // A single panel always fits, so a text wider than the room gets a row of its own instead of
    // blocking the split.
    const auto fits = [&](int first, int end) { return end - first == 1 || span(first, end) <= room; };
    // The fewest rows: filled in order, each as full as it goes.
    int rowCount = 1;
    for (int first = 0, i = 1; i < count; ++i) {
        if (!fits(first, i + 1)) {
            first = i;
            ++rowCount;
        }
    }
    // One row: every panel keeps row 0.
    if (rowCount == 1)
        return rows;
    // The same number of rows, split where the fullest row is the least full: best[r][end] is that
    // row's width for the first `end` panels in r + 1 rows.
    constexpr qint64 kNone = std::numeric_limits<qint64>::max();
    std::vector<std::vector<qint64>> best(std::size_t(rowCount),
                                          std::vector<qint64>(std::size_t(count) + 1, kNone));
    std::vector<std::vector<int>> start(std::size_t(rowCount), std::vector<int>(std::size_t(count) + 1, 0));
    for (int end = 1; end <= count; ++end)
        if (fits(0, end))
            best[0][std::size_t(end)] = span(0, end);
    // Each row needs at least one panel, so row r ends no earlier than r + 1, and its first panel
    // is at least r.
    for (int r = 1; r < rowCount; ++r) {
        for (int end = r + 1; end <= count; ++end) {
            for (int first = r; first < end; ++first) {
                const qint64 before = best[std::size_t(r - 1)][std::size_t(first)];
                // Skips a split whose earlier rows cannot hold the first `first` panels, or whose
                // last row overflows.
                if (before == kNone || !fits(first, end))
                    continue;
                const qint64 widest = std::max(before, span(first, end));
                // On a tie the later split wins, so earlier rows hold more.
                if (widest <= best[std::size_t(r)][std::size_t(end)]) {
                    best[std::size_t(r)][std::size_t(end)] = widest;
                    start[std::size_t(r)][std::size_t(end)] = first;
                }
            }
        }
    }
    // Walks back from the last row through the recorded starts; row 0 always begins at panel 0.
    for (int r = rowCount - 1, end = count; r >= 0; --r) {
        const int first = r == 0 ? 0 : start[std::size_t(r)][std::size_t(end)];
        for (int i = first; i < end; ++i)
            rows[std::size_t(i)] = r;
        end = first;
    }
    return rows;
}

std::vector<int> StatusBar::rowsFor(int room) const {
    std::array<int, PanelCount> needed{};
    for (int i = 0; i < PanelCount; ++i)
        needed[std::size_t(i)] = panel(m_panels, i)->textWidth();
    return panelRows(needed, kGap, room);
}

int StatusBar::rowHeight() const {
    int height = 0;
    for (int i = 0; i < PanelCount; ++i)
        height = std::max(height, panel(m_panels, i)->lineHeight());
    return height;
}

int StatusBar::heightOfRows(int rows) const {
    // Example: 2 rows of 20 pixels give 2 * 20 + 1 * 2 = 42.
    return rows * rowHeight() + (rows - 1) * kGap;
}

int StatusBar::textWidth(Panel which) const {
    return panel(m_panels, which)->textWidth();
}

void StatusBar::fitPanels() {
    const int room = m_row->width();
    const std::vector<int> rows = rowsFor(room);
    const int rowCount = rows.back() + 1;
    // The rows share the height they are given, each at least a line high.
    const int height = std::max(rowHeight(), (m_row->height() - kGap * (rowCount - 1)) / rowCount);
    // Handles each run of panels sharing a row. The runs are contiguous because panelRows gives
    // panels non-decreasing rows.
    for (int first = 0; first < PanelCount;) {
        int end = first + 1;
        while (end < PanelCount && rows[std::size_t(end)] == rows[std::size_t(first)])
            ++end;
        std::vector<int> preferred;
        std::vector<int> needed;
        for (int i = first; i < end; ++i) {
            preferred.push_back(panel(m_panels, i)->panelWidth());
            needed.push_back(panel(m_panels, i)->textWidth());
        }
        // The gaps between this row's panels come off the room before it is shared.
        const std::vector<int> widths = fitWidths(preferred, needed, room - kGap * (end - first - 1));
        const int y = rows[std::size_t(first)] * (height + kGap);
        for (int i = first, x = 0; i < end; ++i) {
            const int width = widths[std::size_t(i - first)];
            m_panels[std::size_t(i)]->setGeometry(x, y, width, height);
            x += width + kGap;
        }
        first = end;
    }
    if (rowCount != m_rowCount) {
        m_rowCount = rowCount;
        // Only a change in the row count changes the wanted height. updateGeometry then makes the
        // layout ask heightForWidth again.
        m_row->updateGeometry();
    }
}

void StatusBar::setPanelText(Panel panel, const QString& text) {
    QLabel* label = m_panels[size_t(panel)];
    // An unchanged text skips the refit, since every refit measures and places all nine labels.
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
    // Both range panels get the same width, and a refit applies it.
    const int width = rangePanelWidth(windowWidth, m_scale);
    panel(m_panels, BarsToLoad)->setPanelWidth(width);
    panel(m_panels, PositionSizing)->setPanelWidth(width);
    fitPanels();
}

qint64 StatusBar::residentKilobytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // statm holds page counts separated by spaces; the second field is the resident set size.
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return -1;
    bool ok = false;
    const qint64 pages = fields[1].toLongLong(&ok);
    if (!ok)
        return -1;
    // Example: 2500 resident pages of 4096 bytes are 10240000 bytes, and shifting right by 10
    // gives 10000 KB.
    return (pages * qint64(sysconf(_SC_PAGESIZE))) >> 10;
}

void StatusBar::updateMemoryPanel() {
    const qint64 kb = residentKilobytes();
    // When the size cannot be read, the panel keeps its previous text.
    if (kb >= 0)
        setPanelText(AllocationMemory, QString::number(kb) + QStringLiteral(" KB"));
}

} // namespace sv
