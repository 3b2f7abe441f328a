/*
 * Keeps the window's shared state: the open table name, the shown report and two busy flags. Each
 * change becomes a signal that the views handle. Opening and leaving a database emit a signal
 * first, then check m_refusal, which a view's slot may fill through refuseChange during that emit.
 * A refusal undoes or stops the step and is rethrown to the caller. BusyScope objects from
 * beginCapture and beginLoading clear their flag when destroyed, unless clearBusy has raised the
 * generation since.
 */
#include "store/reportsession.h"

#include <utility>

namespace sv::store {

ReportSession::ReportSession(QObject* parent) : QObject(parent) {}

// Records the generation current at creation. A null session, given when the flag was already
// held, makes a scope that does nothing when it ends.
ReportSession::BusyScope::BusyScope(ReportSession* session, bool ReportSession::*flag)
    : m_session(session), m_flag(flag), m_generation(session ? session->m_busyGeneration : 0) {}

// The moved-from scope gets a null session, so only the new one clears the flag.
ReportSession::BusyScope::BusyScope(BusyScope&& other) noexcept
    : m_session(std::exchange(other.m_session, nullptr)), m_flag(other.m_flag),
      m_generation(other.m_generation) {}

ReportSession::BusyScope::~BusyScope() {
    // A different generation means clearBusy ran after this scope began, and a later holder may
    // own the flag by now.
    if (m_session && m_session->m_busyGeneration == m_generation)
        m_session->setFlag(m_flag, false);
}

ReportSession::BusyScope ReportSession::beginCapture() {
    // A second caller gets an inert scope, so only the first holder's scope ends the busy state.
    if (m_capturing)
        return {nullptr, &ReportSession::m_capturing};
    setFlag(&ReportSession::m_capturing, true);
    return {this, &ReportSession::m_capturing};
}

ReportSession::BusyScope ReportSession::beginLoading() {
    if (m_loading)
        return {nullptr, &ReportSession::m_loading};
    setFlag(&ReportSession::m_loading, true);
    return {this, &ReportSession::m_loading};
}

void ReportSession::clearBusy() {
    // Raising the generation first makes every scope alive now do nothing when it ends.
    ++m_busyGeneration;
    setFlag(&ReportSession::m_capturing, false);
    setFlag(&ReportSession::m_loading, false);
}

void ReportSession::setFlag(bool ReportSession::*flag, bool value) {
    // Emits busyChanged only on a real change, so clearBusy with both flags already false emits
    // nothing.
    if (this->*flag == value)
        return;
    this->*flag = value;
    Q_EMIT busyChanged();
}

void ReportSession::openDatabase(const QString& name) {
    // If pending edits cannot be stored, this throws and the old database stays open; nothing
    // below runs.
    leaveDatabase();
    m_tableName = name;
    // Cleared so that only refusals made during this databaseOpened emit count.
    m_refusal = nullptr;
    Q_EMIT databaseOpened(name);
    if (std::exception_ptr refusal = std::exchange(m_refusal, nullptr)) {
        // Half-shown is not open: the views drop what they took before the error stopped them.
        m_tableName.clear();
        Q_EMIT databaseClosed();
        std::rethrow_exception(refusal);
    }
}

void ReportSession::refuseChange(std::exception_ptr error) {
    // The first refusal is the cause; later ones follow from it.
    if (!m_refusal)
        m_refusal = std::move(error);
}

void ReportSession::leaveDatabase() {
    if (!m_tableName.isEmpty()) {
        m_refusal = nullptr;
        // Pages store their edits during this emit. A page that fails calls refuseChange, and the
        // throw below leaves the table name and the report as they are.
        Q_EMIT aboutToLeaveDatabase();
        // Edits that could not be stored keep their database and report, so that nothing is lost.
        if (std::exception_ptr refusal = std::exchange(m_refusal, nullptr))
            std::rethrow_exception(refusal);
    }
    // Runs even when no database is open, so a report shown without one is forgotten too.
    forgetReport();
    if (m_tableName.isEmpty())
        return;
    m_tableName.clear();
    Q_EMIT databaseClosed();
}

void ReportSession::showReport(qint64 id, const QString& name, ReportMode mode) {
    m_reportId = id;
    m_reportName = name;
    m_reportMode = mode;
    Q_EMIT currentReportChanged();
}

void ReportSession::setReportMode(ReportMode mode) {
    if (m_reportMode == mode)
        return;
    m_reportMode = mode;
    Q_EMIT currentReportChanged();
}

void ReportSession::forgetReport() {
    // Returns early when nothing is shown, so repeated calls emit no signal.
    if (m_reportId == -1 && m_reportMode == ReportMode::NoReport && m_reportName.isEmpty())
        return;
    m_reportId = -1;
    m_reportName.clear();
    m_reportMode = ReportMode::NoReport;
    Q_EMIT currentReportChanged();
}

void ReportSession::tellReportAdded(const ReportSummary& report) {
    Q_EMIT reportAdded(report);
}

void ReportSession::tellReportsDeleted(const QList<qint64>& ids) {
    if (!ids.isEmpty())
        Q_EMIT reportsDeleted(ids);
}

} // namespace sv::store
