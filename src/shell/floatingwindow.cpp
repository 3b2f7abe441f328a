/*
 * Builds a small frameless, always-on-top tool window with a caption strip above a framed toolbar
 * holding the one action it is given. A left press first asks the platform window to start a
 * system move. Only when that is refused does the press store an offset, which mouse moves then
 * follow until release clears it. A context menu event runs the popup given at construction, if
 * there is one.
 */
#include "shell/floatingwindow.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

namespace sv::shell {

TFormFloating::TFormFloating(QAction* add, QMenu* popup, UiScale scale)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_popup(popup) {
    setObjectName(QStringLiteral("FormFloating"));
    setWindowTitle(QStringLiteral("Stratovault"));
    // Closing this window does not count towards quitting the application, even when it is the
    // last window open.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Every size goes through the scale, so the 53 by 43 design grows with the UI font; the strip
    // takes 12 of that height and the frame gets the rest.
    setFixedSize(scale.px(53), scale.px(43));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* strip = new QLabel(QStringLiteral("Stratovault"), this);
    strip->setObjectName(QStringLiteral("FloatingCaption"));
    strip->setAlignment(Qt::AlignCenter);
    strip->setFixedHeight(scale.px(12));
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSize(7);
    strip->setFont(font);
    strip->setAutoFillBackground(true);
    QPalette colours = strip->palette();
    // The strip swaps the window's colours, dark background with text in the window colour, so it
    // reads as a caption bar.
    colours.setColor(QPalette::Window, palette().color(QPalette::Dark));
    colours.setColor(QPalette::WindowText, palette().color(QPalette::Window));
    strip->setPalette(colours);
    // Mouse presses on the strip reach the window, which starts the drag.
    strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(strip);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    auto* toolbar = new QToolBar(frame);
    toolbar->setObjectName(QStringLiteral("FloatingToolbar"));
    toolbar->setMovable(false);
    toolbar->addAction(add);
    frameLayout->addWidget(toolbar, 0, Qt::AlignCenter);
    layout->addWidget(frame, 1);
}

void TFormFloating::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The window manager moves the window when it can; without one it follows the mouse here.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // Offset from the window's top-left corner to the pointer: a press at global (500,300) with
    // the window at (450,280) stores (50,20), so a move to (600,400) places the window at
    // (550,380).
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void TFormFloating::mouseMoveEvent(QMouseEvent* event) {
    // Moves do nothing unless a manual drag was started; after a system move the offset stays
    // empty.
    if (m_dragOffset)
        move(event->globalPosition().toPoint() - *m_dragOffset);
}

void TFormFloating::mouseReleaseEvent(QMouseEvent* event) {
    m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}

void TFormFloating::contextMenuEvent(QContextMenuEvent* event) {
    if (m_popup)
        m_popup->exec(event->globalPos());
}

} // namespace sv::shell
