/*
 * Registers host windows in the HostProcess for Qt widgets and wires up their callbacks. Each text
 * source and send handler holds a QPointer, so it reads the widget at the moment it is asked. Once
 * the widget is gone, it answers with an empty text, an unchecked state or no answer. Send
 * handlers return nullopt for any message they do not handle.
 */
#include "published.h"

#include "capture/desktop/hostmessages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace sv::standin {

using capture::WindowMessage;

// A plain window whose caption is fixed when it is created.
WindowHandle Publisher::window(WindowHandle parent, const QString& className, const QString& caption) {
    return m_process.createWindow(parent, className, caption);
}

WindowHandle Publisher::titled(WindowHandle parent, const QString& className, QWidget* widget) {
    const WindowHandle w = m_process.createWindow(parent, className);
    m_process.setTextSource(w, [p = QPointer<QWidget>(widget)] { return p ? p->windowTitle() : QString(); });
    return w;
}

WindowHandle Publisher::edit(WindowHandle parent, const QString& className, QLineEdit* edit) {
    const WindowHandle w = m_process.createWindow(parent, className);
    m_process.setTextSource(w, [p = QPointer<QLineEdit>(edit)] { return p ? p->text() : QString(); });
    return w;
}

WindowHandle Publisher::combo(WindowHandle parent, const QString& className, QComboBox* combo) {
    const WindowHandle w = m_process.createWindow(parent, className);
    m_process.setTextSource(w, [p = QPointer<QComboBox>(combo)] { return p ? p->currentText() : QString(); });
    return w;
}

WindowHandle Publisher::button(WindowHandle parent, const QString& className, QAbstractButton* button) {
    const WindowHandle w = m_process.createWindow(parent, className);
    const QPointer<QAbstractButton> p(button);
    m_process.setTextSource(w, [p] { return p ? p->text() : QString(); });
    // Only BM_GETCHECK is answered, as checked or unchecked; a deleted button reads as unchecked.
    m_process.setSendHandler(w, [p](const WindowMessage& m) -> std::optional<qint64> {
        if (m.message != capture::BM_GETCHECK)
            return std::nullopt;
        return p && p->isChecked() ? capture::BST_CHECKED : capture::BST_UNCHECKED;
    });
    return w;
}

WindowHandle Publisher::pageControl(WindowHandle parent, QTabWidget* tabs, std::function<void(int)> focused) {
    const WindowHandle w = m_process.createWindow(parent, QStringLiteral("TPageControl"));
    const QPointer<QTabWidget> p(tabs);
    // focused is copied into the handler and is called only after an in-range tab has been
    // selected.
    m_process.setSendHandler(w, [p, focused](const WindowMessage& m) -> std::optional<qint64> {
        if (!p)
            return std::nullopt;
        if (m.message == capture::TCM_GETCURFOCUS)
            return p->currentIndex();
        if (m.message == capture::TCM_SETCURFOCUS) {
            // wParam is unsigned, so one test rejects every index past the last tab. An
            // out-of-range request changes nothing but still answers 0.
            if (m.wParam < quint64(p->count())) {
                p->setCurrentIndex(int(m.wParam));
                if (focused)
                    focused(int(m.wParam));
            }
            return 0;
        }
        return std::nullopt;
    });
    return w;
}

} // namespace sv::standin
