#pragma once

#include "browse/reportbrowser.h"
#include "common/formatsnapshot.h"
#include "common/tracelog.h"
#include "options/inifile.h"
#include "options/options.h"
#include "options/shortcuts.h"
#include "shell/actions.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>

class QComboBox;
class QSystemTrayIcon;
class QPlainTextEdit;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QTreeView;

namespace sv {
class TStatusBar;
}

namespace sv::browse {
class TScriptNoteView;
class TCodeEditor;
class TreeTrades;
class ProfitPage;
} // namespace sv::browse
namespace sv::capture {
class HostAccess;
class RemoteDesktop;
class TReportCapture;
} // namespace sv::capture
namespace sv::highlight {
class HighlightAttributes;
}
namespace sv::store {
class Database;
class TDatabaseController;
} // namespace sv::store

namespace sv::shell {

class TThAllocationMemory;

// The program's one working window. It owns the shared state and the objects every subsystem
// works with; each subsystem's behaviour lives in its own class.
class TFormMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // The creation sequence: log, settings, locale, database folder, views. Throws on a failed step;
    // the steps before it stay in effect.
    void create();

    void ShowStatus(const QString& text);

    [[nodiscard]] const ActionList& actions() const { return m_actions; }
    [[nodiscard]] TStatusBar* status() const { return m_status; }
    [[nodiscard]] store::TDatabaseController* databases() const { return m_databases; }
    [[nodiscard]] const FormatSnapshot& formatSnapshot() const { return m_format; }
    [[nodiscard]] TraceLog& traceLog() { return m_log; }
    [[nodiscard]] QSystemTrayIcon* trayIcon() const { return m_tray; }
    [[nodiscard]] capture::TReportCapture* reportCapture() const { return m_capture; }
    [[nodiscard]] QString CurrentTableName() const;

    // The reports tree and the loaded report (CurrentReportId, ReportMode, LoadingReport).
    [[nodiscard]] browse::TReportBrowser* browser() const { return m_browser; }
    [[nodiscard]] const options::Options& options() const { return m_options; }
    [[nodiscard]] options::IniFile& settings() { return *m_settings; }

    // Pushes the option values into every view.
    void ApplyOptions();
    // Script and Comparison tabs by report mode.
    void UpdateScriptTabs();
    // Clears the busy flags after an error ended a command.
    void clearBusyFlags();

    bool CapturingReport = false;

    // Lists of performance captions shown bold and sign-coloured.
    QStringList stlBold;
    QStringList stlColor;

    // Brings the window back when it is minimised (a second start asked for it).
    void restoreFromMinimized();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    void buildToolbars();
    void connectActions();
    void selectPage(int tabIndex);
    [[nodiscard]] QStringList readCaptionList(const QString& fileName);
    void openHelp();
    void showAbout();
    void toggleToolbar(const char* actionName, QToolBar* toolbar);
    void createBrowser();
    void createScriptPage();
    void createTradesAndProfitPages();
    void createTrayIcon();
    void createCapture();
    [[nodiscard]] int tabIndexOf(browse::Page page) const;
    void setScriptTabs(bool enabled, bool hidden);

    TraceLog m_log;
    FormatSnapshot m_format;
    ActionList m_actions;
    TStatusBar* m_status = nullptr;
    TThAllocationMemory* m_memoryThread = nullptr;
    std::unique_ptr<store::Database> m_database;
    store::TDatabaseController* m_databases = nullptr;
    browse::TReportBrowser* m_browser = nullptr;
    browse::TScriptNoteView* m_scriptNote = nullptr;
    browse::TreeTrades* m_treeTrades = nullptr;
    browse::ProfitPage* m_profitPage = nullptr;
    highlight::HighlightAttributes* m_highlight = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QObject* m_diff = nullptr;
    std::unique_ptr<capture::RemoteDesktop> m_hostDesktop;
    std::unique_ptr<capture::HostAccess> m_hostAccess;
    capture::TReportCapture* m_capture = nullptr;
    std::unique_ptr<options::IniFile> m_settings;
    options::Options m_options = options::defaultOptions();
    options::KeyboardNames m_keyNames;

    QComboBox* m_comboTable = nullptr;
    QWidget* m_panelLeft = nullptr;
    QTabBar* m_pageTabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPlainTextEdit* m_editNote = nullptr;
    QWidget* m_panelNote = nullptr;
    QToolBar* m_tbReport = nullptr;
    QToolBar* m_tbLoadSaveOptions = nullptr;
    QToolBar* m_tbSelectDatabase = nullptr;
    QToolBar* m_tbDatabase = nullptr;
    QToolBar* m_tbComparison = nullptr;
    QToolBar* m_tbPanels = nullptr;
};

// "Mb" of the free-memory line uses a Cyrillic capital EM.
[[nodiscard]] QString freeMemoryLogLine(qint64 availableKilobytes);
// "OS major.minor.build" from a kernel release text such as "6.1.0-18-amd64".
[[nodiscard]] QString osLogLine(const QString& kernelRelease);

} // namespace sv::shell
