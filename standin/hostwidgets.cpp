/*
 * Provides Qt widgets that look like the host's list view, script editor and chart, plus the
 * routine that turns posted key codes into Qt key events. HostList and ScriptEditor each own a
 * QMenu that pops up through openMenu on a right click. deliverPostedKey sends Down and Return to
 * whichever popup is open, so counted key presses can drive that menu. HostList fills itself from
 * a host text via tableRows, and ScriptEditor puts copies on the clipboard itself so that line
 * ends and exact texts come out as the host writes them.
 */
#include "hostwidgets.h"

#include "capture/desktop/hostmessages.h"
#include "hosttexts.h"
#include "qtstandin.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace sv::standin {

// The menu is parented to the list, so Qt deletes it along with the widget.
HostList::HostList(QWidget* parent) : QTableWidget(parent), m_menu(new QMenu(this)) {
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    // Each row is one font line plus 4 pixels high.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Right clicks arrive as a signal instead of a default menu and go to openMenu, which the
    // header also exposes.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { openMenu(pos); });
}

// The first parsed row becomes the header labels and every later row a table row, so a text of n
// lines shows n - 1 rows. The column count is the widest row, so the missing cells of shorter rows
// stay empty.
void HostList::showText(const QString& hostText) {
    QList<QStringList> rows;
    for (const std::vector<std::string>& row : tableRows(plainText(hostText)))
        rows.append(qtTexts(row));
    clear();
    int columns = 0;
    for (const QStringList& r : rows)
        columns = std::max(columns, int(r.size()));
    setColumnCount(columns);
    // With no rows, the max keeps the count at zero rather than -1.
    setRowCount(std::max(0, int(rows.size()) - 1));
    if (!rows.isEmpty())
        setHorizontalHeaderLabels(rows[0]);
    for (int r = 1; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            // The first column stays left aligned as a caption, and all others are right aligned
            // like numbers.
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setItem(r - 1, c, item);
        }
    resizeColumnsToContents();
}

void HostList::openMenu(const QPoint& local) {
    // customContextMenuRequested gives a scroll area's position in viewport coordinates, so the
    // position is mapped through viewport().
    m_menu->popup(viewport()->mapToGlobal(local));
}

ScriptEditor::ScriptEditor(QWidget* parent) : QPlainTextEdit(parent), m_menu(new QMenu(this)) {
    setLineWrapMode(NoWrap);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    setFont(mono);
    // Every entry stays enabled: the menu is driven by counted Down presses.
    m_menu->addAction(QStringLiteral("Undo"), this, &QPlainTextEdit::undo);
    // Cut copies through copySelection first, so it gets the same CR LF and exact-text handling as
    // Copy.
    m_menu->addAction(QStringLiteral("Cut"), this, [this] {
        copySelection();
        textCursor().removeSelectedText();
    });
    m_menu->addAction(QStringLiteral("Copy"), this, &ScriptEditor::copySelection);
    m_menu->addAction(QStringLiteral("Paste"), this, &QPlainTextEdit::paste);
    m_menu->addAction(QStringLiteral("Select All"), this, &QPlainTextEdit::selectAll);
    // Find does nothing; it only keeps the menu's entry count and order.
    m_menu->addAction(QStringLiteral("Find..."), this, [] {});
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { openMenu(pos); });
}

void ScriptEditor::setScript(const QString& text, bool exact) {
    setPlainText(text);
    // Marking the document unmodified lets copySelection hand over the exact text until the first
    // edit.
    document()->setModified(false);
    m_exact = text;
    m_hasExact = exact;
}

void ScriptEditor::openMenu(const QPoint& local) {
    m_menu->popup(viewport()->mapToGlobal(local));
}

void ScriptEditor::dropSelection() {
    // textCursor returns a copy, so the cleared cursor must be set back for the selection to
    // disappear.
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    setTextCursor(cursor);
}

void ScriptEditor::copySelection() {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    // characterCount includes the final paragraph separator, so a selection ending at
    // characterCount - 1 or beyond covers the whole text.
    const bool whole =
        cursor.selectionStart() == 0 && cursor.selectionEnd() >= document()->characterCount() - 1;
    // The stored text goes out untouched only for a whole, unedited script that was set as exact;
    // a partial selection or an edited script falls back to the selected text.
    if (whole && m_hasExact && !document()->isModified()) {
        QApplication::clipboard()->setText(m_exact);
        return;
    }
    QString text = cursor.selectedText();
    // selectedText marks line breaks with U+2029, which is turned into CR LF here.
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    QApplication::clipboard()->setText(text);
}

PriceChart::PriceChart(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setMinimumHeight(120);
}

void PriceChart::setSeries(const QList<double>& price, const QList<double>& equity) {
    m_price = price;
    m_equity = equity;
    update();
}

// Inside an 8 pixel margin, the top two thirds show the price and the bottom third the equity.
// Each part is framed with a 4 pixel gap from the split line.
void PriceChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect().adjusted(8, 8, -8, -8);
    const int split = area.top() + area.height() * 2 / 3;
    // Each series is scaled to its own minimum and maximum, and a flat series gets a span of 1 so
    // it lies along the bottom. Fewer than two values, or a box under 4 pixels high, draws
    // nothing.
    const auto draw = [&p](const QList<double>& values, const QRect& box, const QColor& colour) {
        if (values.size() < 2 || box.height() < 4)
            return;
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        const double span = *hi - *lo > 0 ? *hi - *lo : 1.0;
        QPainterPath path;
        for (qsizetype i = 0; i < values.size(); ++i) {
            // The first value sits at the left edge and the last at the right, with the points
            // evenly spaced by values.size() - 1.
            const QPointF pt(box.left() + box.width() * double(i) / double(values.size() - 1),
                             box.bottom() - box.height() * (values[i] - *lo) / span);
            i == 0 ? path.moveTo(pt) : path.lineTo(pt);
        }
        p.setPen(QPen(colour, 1.2));
        p.drawPath(path);
    };
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(area.adjusted(0, 0, 0, split - area.bottom() - 4));
    p.drawRect(area.adjusted(0, split - area.top() + 4, 0, 0));
    draw(m_price, QRect(area.left(), area.top(), area.width(), split - area.top() - 4), QColor(30, 80, 200));
    draw(m_equity, QRect(area.left(), split + 4, area.width(), area.bottom() - split - 4),
         QColor(20, 150, 60));
}

// Only Down and Return are mapped; any other key code is dropped.
void deliverPostedKey(QWidget* mainWindow, quint64 virtualKey, bool press) {
    int key = 0;
    if (virtualKey == capture::VK_DOWN)
        key = Qt::Key_Down;
    else if (virtualKey == capture::VK_RETURN)
        key = Qt::Key_Return;
    else
        return;
    // Without an open menu the keys reach the main window itself, which ignores them, as the host's does.
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = mainWindow;
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
    // sendEvent delivers the event synchronously, so the target has handled the key before this
    // returns.
    QApplication::sendEvent(target, &event);
}

} // namespace sv::standin
