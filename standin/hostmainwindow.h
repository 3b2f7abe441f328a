#pragma once

#include "published.h"
#include "scenario.h"

#include <QHash>
#include <QMainWindow>

class QMdiArea;
class QMdiSubWindow;

namespace sv::standin {

// The host's main window: class "TfrmMain", an MDI client with the ChartScript and Simulator
// windows of the setup (the first one active), published through `process`.
class HostMainWindow : public QMainWindow {
    Q_OBJECT
public:
    HostMainWindow(const HostSetup& setup, capture::HostProcess& process, QWidget* parent = nullptr);

private:
    capture::HostProcess& m_process;
    Publisher m_publisher;
    QMdiArea* m_mdi;
    QHash<QMdiSubWindow*, WindowHandle> m_children;
};

} // namespace sv::standin
