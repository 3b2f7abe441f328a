#pragma once

#include "capture/capturedraft.h"
#include "capture/clipboardreader.h"
#include "capture/hostaccess.h"
#include "capture/hostscript.h"
#include "store/reportsummary.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QEventLoop;

namespace sv {
struct FormatSnapshot;
} // namespace sv
namespace sv::store {
class DatabaseFolder;
class ReportSession;
} // namespace sv::store

namespace sv::capture {

// The parts the user wants stored, read from the save options when a capture starts.
struct SaveOptions {
    bool performance = true; // ASaveOpt_Perf
    bool script = true;      // ASaveOpt_Script
    bool trades = true;      // ASaveOpt_Trades
    bool equity = true;      // ASaveOpt_Equity

    [[nodiscard]] bool wants(SavedPart part) const;
};

// What the capture works with. Everything referenced lives as long as the capture.
struct CaptureContext {
    HostAccess& host;
    store::DatabaseFolder& database;
    // The open database, and the busy flag a capture holds; told of every stored report.
    store::ReportSession& session;
    const FormatSnapshot& format;
};

// The Add command: captures the backtest shown in the host's active ChartScript or Simulator window
// into the open database. Runs on the UI thread; while it waits for the host's copies the program
// keeps handling its events, and a second Add meanwhile does nothing. The row is written in one
// insert after every wanted part has arrived, so a timeout, an error or a vanished host stores
// nothing. Errors in the host's texts throw (HostTextError) to the application's handler.
// It shows nothing itself: progress, failures and the outcome are signals.
class ReportCapture : public QObject {
    Q_OBJECT

public:
    explicit ReportCapture(CaptureContext context, QObject* parent = nullptr);
    ~ReportCapture() override;

    // The Add action's handler.
    void ASave_Execute(const SaveOptions& options = {});

    // True while a capture runs (it may be waiting for the host with the event loop turning).
    [[nodiscard]] bool isCapturing() const;
    // Ends a running capture quietly at its next wait: nothing is stored, no failure is told.
    void abort();

    // Rounds of at most 10 ms that a copy may take before it times out (about five seconds); a round
    // ends early when the clipboard changes or a read of it finishes.
    static constexpr int kCopyRounds = 500;
    static constexpr int kRoundMs = 10;

Q_SIGNALS:
    // The capture reached the next part. Below 100 percent the capture goes on without returning
    // to the event loop first, so the text wants painting at once.
    void progressed(const QString& text, int percent);
    // The capture stops with this text for the user (a box).
    void failed(const QString& text);
    // A capture that started has ended, the busy flag cleared: the stored report, or nothing after
    // a failure or an abort. Not sent when an error in the host's texts throws.
    void finished(const std::optional<sv::store::ReportSummary>& report, qint64 elapsedMs);

private:
    struct Run;

    // The steps from the host's search to the stored row; every way out has run the end step.
    std::optional<CapturedReport> capture(Run& run);
    // Shows the step's tab, posts its copies one after another and hands the texts to the draft;
    // false when the capture ended on the way.
    bool runStep(Run& run, const HostStep& step);
    void onClipboardChanged();
    // The host's answer to the copy requested after the flag was cleared: a change of the clipboard
    // made by the host's process, not empty, with the text's header. Anything else is passed over;
    // nullopt when the time is up, the host stopped answering or the capture was aborted.
    std::optional<QString> waitForCopy(Run& run, HostText text);
    // Clears the flag, lets `request` post its messages and waits; nullopt after a reported timeout
    // or an abort.
    std::optional<QString> copy(Run& run, HostText text, const std::function<void()>& request);
    [[nodiscard]] static bool isHostAnswer(const Run& run, HostText text, const ClipboardCopy& found);
    // Picks the rules the host's texts are read by; false after telling why none fits.
    bool chooseRules(Run& run, std::optional<QStringView> performanceText);
    // True when the capture must end now; ends it quietly after an abort.
    bool aborted(Run& run);
    void fail(Run& run, const QString& text);
    void endStep(Run& run);
    void restoreResultsTab(Run& run);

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
};

} // namespace sv::capture
