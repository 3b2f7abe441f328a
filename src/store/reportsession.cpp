#include "store/reportsession.h"

#include <utility>

namespace sv::store {

ReportSession::ReportSession(QObject* parent) : QObject(parent) {}

ReportSession::BusyScope::BusyScope(ReportSession* session, bool ReportSession::* flag)
    : m_session(session), m_flag(flag) {}

ReportSession::BusyScope::BusyScope(BusyScope&& other) noexcept
    : m_session(std::exchange(other.m_session, nullptr)), m_flag(other.m_flag) {}

ReportSession::BusyScope::~BusyScope() {
    if (m_session)
        m_session->setFlag(m_flag, false);
}

ReportSession::BusyScope ReportSession::beginCapture() {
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
    setFlag(&ReportSession::m_capturing, false);
    setFlag(&ReportSession::m_loading, false);
}

void ReportSession::setFlag(bool ReportSession::* flag, bool value) {
    if (this->*flag == value)
        return;
    this->*flag = value;
    Q_EMIT busyChanged();
}

void ReportSession::openDatabase(const QString& name) {
    forgetReport();
    m_tableName = name;
    Q_EMIT databaseOpened(name);
}

void ReportSession::leaveDatabase() {
    if (!m_tableName.isEmpty())
        Q_EMIT aboutToLeaveDatabase();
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

void ReportSession::forgetReport() {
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
