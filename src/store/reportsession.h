#pragma once

#include "store/reportsummary.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>

namespace sv::store {

// The kind of the report in view.
enum class ReportMode { ChartScript, Simulator, NoReport };

// The one owner of what the window is working on: the open database, the report in view and the
// commands that keep either from changing (a capture waiting for the host, a report being loaded).
// The database commands, the capture, the tree and the pages read this state here and hear about
// every change through its signals, so none of them reaches into another.
class ReportSession : public QObject {
    Q_OBJECT

public:
    explicit ReportSession(QObject* parent = nullptr);

    // The open database; empty when none is open.
    [[nodiscard]] const QString& CurrentTableName() const { return m_tableName; }
    [[nodiscard]] bool hasDatabase() const { return !m_tableName.isEmpty(); }

    // The report in view; -1 and NoReport when none is shown.
    [[nodiscard]] qint64 CurrentReportId() const { return m_reportId; }
    [[nodiscard]] const QString& CurrentReportName() const { return m_reportName; }
    [[nodiscard]] ReportMode reportMode() const { return m_reportMode; }
    [[nodiscard]] bool hasReport() const { return m_reportId != -1; }

    // A capture is writing into the open database, or a report is being read into the pages.
    [[nodiscard]] bool CapturingReport() const { return m_capturing; }
    [[nodiscard]] bool LoadingReport() const { return m_loading; }

    // Sets a busy flag for its lifetime. A flag that is already set is left to its first holder.
    class BusyScope {
    public:
        BusyScope(BusyScope&& other) noexcept;
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
        BusyScope& operator=(BusyScope&&) = delete;
        ~BusyScope();

    private:
        friend class ReportSession;
        BusyScope(ReportSession* session, bool ReportSession::*flag);
        // A scope may end after the window, and its session, went.
        QPointer<ReportSession> m_session;
        bool ReportSession::*m_flag = nullptr;
        // A scope from before clearBusy() leaves the flags to their new holders.
        quint64 m_generation = 0;
    };
    [[nodiscard]] BusyScope beginCapture();
    [[nodiscard]] BusyScope beginLoading();
    // After an error ended a command without unwinding its scope.
    void clearBusy();

    // Opens the database `name`, leaving the one before. The views follow through databaseOpened;
    // one that cannot show it refuses: the database is closed again and the error rethrown here.
    void openDatabase(const QString& name);
    // Asks the pages to store their edits into the open database, forgets the report in view and
    // closes the database. Nothing typed or captured can reach the old database afterwards. When
    // edits cannot be stored, nothing is left and the error is rethrown here.
    void leaveDatabase();
    // Called by a view from its slot for aboutToLeaveDatabase or databaseOpened when it cannot
    // follow; the error goes to the command that asked for the change.
    void refuseChange(std::exception_ptr error);

    // The report in view; forgetReport() shows none.
    void showReport(qint64 id, const QString& name, ReportMode mode);
    // The kind becomes known once the report has been read.
    void setReportMode(ReportMode mode);
    void forgetReport();

    // News of the open database, told by whoever made the change.
    void tellReportAdded(const ReportSummary& report);
    void tellReportsDeleted(const QList<qint64>& ids);

Q_SIGNALS:
    // Still open: pending edits of the shown report go into it now.
    void aboutToLeaveDatabase();
    void databaseClosed();
    void databaseOpened(const QString& name);
    void currentReportChanged();
    void busyChanged();
    void reportAdded(const sv::store::ReportSummary& report);
    void reportsDeleted(const QList<qint64>& ids);

private:
    void setFlag(bool ReportSession::*flag, bool value);

    QString m_tableName;
    qint64 m_reportId = -1;
    QString m_reportName;
    ReportMode m_reportMode = ReportMode::NoReport;
    bool m_capturing = false;
    bool m_loading = false;
    quint64 m_busyGeneration = 0;
    std::exception_ptr m_refusal;
};

} // namespace sv::store
