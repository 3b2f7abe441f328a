#pragma once

#include "capture/desktop/hostprocess.h"

#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace sv::standin {

using capture::WindowHandle;

// Mirrors the stand-in's widgets as host windows with the host's class names: texts are read from
// the widgets live, check states and tab focus answered from them.
class Publisher {
public:
    explicit Publisher(capture::HostProcess& process) : m_process(process) {}

    [[nodiscard]] capture::HostProcess& process() const { return m_process; }

    WindowHandle window(WindowHandle parent, const QString& className, const QString& caption = {});
    // A window whose caption follows the widget's window title.
    WindowHandle titled(WindowHandle parent, const QString& className, QWidget* widget);
    WindowHandle edit(WindowHandle parent, const QString& className, QLineEdit* edit);
    WindowHandle combo(WindowHandle parent, const QString& className, QComboBox* combo);
    // A radio button or check box: caption from its text, BM_GETCHECK from its state.
    WindowHandle button(WindowHandle parent, const QString& className, QAbstractButton* button);
    // A page control: TCM_GETCURFOCUS and TCM_SETCURFOCUS on the tab widget. Setting the focus selects
    // the tab and then calls `focused`, which builds a page that is created lazily.
    WindowHandle pageControl(WindowHandle parent, QTabWidget* tabs, std::function<void(int)> focused = {});

private:
    capture::HostProcess& m_process;
};

} // namespace sv::standin
