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

class QSystemTrayIcon;

namespace sv {
class StatusBar;
}

namespace sv::browse {
class ScriptNotePage;
class TradesPage;
class ProfitPage;
} // namespace sv::browse
namespace sv::compare {
class ComparisonPage;
}
namespace sv::capture {
class HostAccess;
class RemoteDesktop;
class ReportCapture;
class SignalSound;
} // namespace sv::capture
namespace sv::highlight {
class HighlightAttributes;
}
namespace sv::options {
class THotKeyManager;
}
namespace sv::store {
class DatabaseFolder;
class DatabaseController;
class ReportSession;
} // namespace sv::store

namespace sv::shell {

class ExportBindings;
class LayoutPersistence;
class MainWindowLayout;
class TThAllocationMemory;
class TrayIcon;

// The program's one working window. It owns the shared state (the report session with the open
// database, the report in view and the busy flags; the options) and the objects every subsystem
// works with; each subsystem's behaviour lives in its own class.
class TFormMain : public QMainWindow, private browse::PageTabs {
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // The creation sequence: log, settings, locale, database folder, views. Throws on a failed step;
    // the steps before it stay in effect.
    void create();

    void ShowStatus(const QString& text);

    [[nodiscard]] const ActionList& actions() const { return m_actions; }
    [[nodiscard]] StatusBar* status() const { return m_status; }
    [[nodiscard]] store::DatabaseController* databases() const { return m_databases; }
    [[nodiscard]] store::ReportSession* session() const { return m_session; }
    [[nodiscard]] const FormatSnapshot& formatSnapshot() const { return m_format; }
    [[nodiscard]] TraceLog& traceLog() { return m_log; }
    [[nodiscard]] QSystemTrayIcon* trayIcon() const;
    [[nodiscard]] capture::ReportCapture* reportCapture() const { return m_capture; }
    [[nodiscard]] ExportBindings* exportBindings() const { return m_export; }
    [[nodiscard]] MainWindowLayout* windowLayout() const { return m_layout; }
    [[nodiscard]] LayoutPersistence* layoutPersistence() const { return m_layoutPersistence; }
    [[nodiscard]] QString CurrentTableName() const;

    // The reports tree and the loading of a report into the pages.
    [[nodiscard]] browse::ReportBrowser* browser() const { return m_browser; }
    [[nodiscard]] const options::Options& options() const { return m_options; }
    [[nodiscard]] options::IniFile& settings() { return *m_settings; }

    // Pushes the option values into every view.
    void ApplyOptions();
    // Script and Comparison tabs by report mode.
    void UpdateScriptTabs() override;

    // Lists of performance captions shown bold and sign-coloured.
    QStringList stlBold;
    QStringList stlColor;

    // Brings the window back when it is minimised (a second start asked for it).
    void restoreFromMinimized();

    // Opens the options dialog on the page it was last closed on; it stays open (modal) until
    // OK or Cancel.
    void AOptions_Options();
    // Tree node of the options dialog selected when it last closed.
    int OptionsPageIndex = 0;

    // The system-wide key of the Add command: its registration identifier, 0 when none.
    [[nodiscard]] quint16 addReportHotKeyId() const { return AddReportHotKeyId; }
    [[nodiscard]] options::THotKeyManager* hotKeyManager() const { return HotKeyManager1; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Report tabs for the browser.
    [[nodiscard]] bool isTabVisible(browse::Page page) const override;
    void restoreScriptTabs() override;
    void setPageTabs(bool enabledForMode, bool hideDisabled);

    void connectWindowCommands();
    // Empty views say what to do: choose a database, then select a report.
    void updatePlaceholders();
    void addPage(browse::ReportPage& page);
    [[nodiscard]] QStringList readCaptionList(const QString& fileName);
    void openHelp();
    void openHomePage();
    // The saved window layout: read during creation, written when the window is destroyed.
    void loadLayout();
    void saveLayout();
    // A first start opens the demo database when one is there.
    void openDemoDatabase();
    // Names for assistive technology of the views made by the pages.
    void nameViews();
    // Window behaviours that the options switch: minimize to tray, stay on top.
    void applyWindowOptions();
    void showAbout();
    void createBrowser();
    void createScriptPage();
    void createComparisonPage();
    void createTradesAndProfitPages();
    void createCapture();
    void createExport();
    void createHotKeys();
    // The commands' shortcuts and the Add command's system-wide key, in that order.
    void applyShortcuts();
    // Tells the highlighting the script editor's background, chosen or the palette's.
    void followEditorBase();
    void hotKeyPressed(quint32 hotKey, quint16 index);

    TraceLog m_log;
    FormatSnapshot m_format;
    ActionList m_actions;
    StatusBar* m_status = nullptr;
    MainWindowLayout* m_layout = nullptr;
    LayoutPersistence* m_layoutPersistence = nullptr;
    TrayIcon* m_tray = nullptr;
    TThAllocationMemory* m_memoryThread = nullptr;
    std::unique_ptr<store::DatabaseFolder> m_database;
    // The open database, the report in view and the busy flags.
    store::ReportSession* m_session = nullptr;
    store::DatabaseController* m_databases = nullptr;
    browse::ReportBrowser* m_browser = nullptr;
    browse::ScriptNotePage* m_scriptNote = nullptr;
    browse::TradesPage* m_treeTrades = nullptr;
    browse::ProfitPage* m_profitPage = nullptr;
    highlight::HighlightAttributes* m_highlight = nullptr;
    compare::ComparisonPage* m_comparison = nullptr;
    std::unique_ptr<capture::RemoteDesktop> m_hostDesktop;
    std::unique_ptr<capture::HostAccess> m_hostAccess;
    capture::ReportCapture* m_capture = nullptr;
    capture::SignalSound* m_signalSound = nullptr; // made at the first sound
    ExportBindings* m_export = nullptr;
    std::unique_ptr<options::IniFile> m_settings;
    options::Options m_options = options::defaultOptions();
    options::KeyboardNames m_keyNames;
    options::THotKeyManager* HotKeyManager1 = nullptr;
    quint16 AddReportHotKeyId = 0;
};

} // namespace sv::shell
