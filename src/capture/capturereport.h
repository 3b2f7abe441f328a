#pragma once

#include "capture/capturedraft.h"
#include "capture/clipboardreader.h"
#include "capture/hostaccess.h"

#include <QObject>
#include <QString>

class QEventLoop;

#include <functional>
#include <memory>

class QAction;
class QSystemTrayIcon;

namespace sv {
struct FormatSnapshot;
class StatusBar;
} // namespace sv
namespace sv::options {
struct Options;
}
namespace sv::store {
class DatabaseFolder;
}

namespace sv::capture {

class SignalSound;

// The four save options; an action that is not given counts as checked.
struct SaveOptionActions {
    QAction* perf = nullptr;   // ASaveOpt_Perf
    QAction* script = nullptr; // ASaveOpt_Script
    QAction* trades = nullptr; // ASaveOpt_Trades
    QAction* equity = nullptr; // ASaveOpt_Equity
};

// What the capture needs from the main window. Everything referenced lives as long as the capture.
struct CaptureContext {
    HostAccess& host;
    store::DatabaseFolder& database;
    std::function<QString()> currentTableName; // empty: no database selected
    const FormatSnapshot& format;
    StatusBar& status;
    std::function<const options::Options&()> options;
    SaveOptionActions saveOptions;
    bool& capturingReport; // the window's CapturingReport; the error handler clears it too
    // Adds the stored report to the reports tree (repainting suspended meanwhile).
    std::function<void(const CapturedReport&)> addReportNode;
    // Selects the report's node and expands its symbol and script nodes (blMainSelectReport).
    std::function<void(const CapturedReport&)> selectReportNode;
    QSystemTrayIcon* tray = nullptr; // may be null
    // Shows a failure text; when empty, showProgramError.
    std::function<void(const QString&)> showError;
};

// The Add command: captures the backtest shown in the host's active ChartScript or Simulator window
// into the open database. Runs on the UI thread; while it waits for the host's copies the program
// keeps handling its events, and a second Add meanwhile does nothing. The row is written in one
// insert after every wanted part has arrived, so a timeout, an error or a vanished host stores
// nothing. Errors in the host's texts throw (HostTextError) to the application's handler.
class ReportCapture : public QObject {
    Q_OBJECT

public:
    explicit ReportCapture(CaptureContext context, QObject* parent = nullptr);
    ~ReportCapture() override;

    // The Add action's handler (ASave_ExecuteExecute).
    void ASave_Execute();

    // True while a capture runs (it may be waiting for the host with the event loop turning).
    [[nodiscard]] bool isCapturing() const { return m_context.capturingReport; }
    // Ends a running capture quietly at its next wait: nothing is stored, no box is shown.
    void abort();

    // Rounds of at most 10 ms that a copy may take before it times out (about five seconds); a round
    // ends early when the clipboard changes or a read of it finishes.
    static constexpr int kCopyRounds = 500;
    static constexpr int kRoundMs = 10;

private:
    struct Run;
    enum class Part { Performance, Script, Trades, Equity, PriceData };

    void capture(Run& run);
    void onClipboardChanged();
    // The host's answer to the copy requested after the flag was cleared: a change of the clipboard
    // made by the host's process, not empty, with the part's header. Anything else is passed over;
    // nullopt when the time is up, the host stopped answering or the capture was aborted.
    std::optional<QString> waitForCopy(Run& run, Part part);
    // Clears the flag, lets `request` post its messages and waits; nullopt after a reported timeout
    // or an abort.
    std::optional<QString> copy(Run& run, Part part, const std::function<void()>& request);
    [[nodiscard]] static bool isHostAnswer(const Run& run, Part part, const ClipboardCopy& found);
    // True when the capture must end now; ends it quietly after an abort.
    bool aborted(Run& run);
    void fail(Run& run, const QString& text);
    void endStep(Run& run);
    void restoreResultsTab(Run& run);
    void showStatus(const QString& text, bool repaint = true);
    void showError(const QString& text);
    void playSignal();
    [[nodiscard]] bool wanted(QAction* option) const;

    CaptureContext m_context;
    bool m_clipboardChanged = false;
    bool m_aborted = false;
    std::unique_ptr<ClipboardReader> m_clipboard;
    // The round a copy is being waited in, if any; shared weakly with the reader's notices, which
    // may arrive after this object is gone.
    struct Round {
        QEventLoop* loop = nullptr;
    };
    std::shared_ptr<Round> m_round = std::make_shared<Round>();
    SignalSound* m_sound = nullptr;
};

} // namespace sv::capture
