#include "store/databasecontroller.h"

#include "common/commandguard.h"
#include "common/messagebox.h"
#include "common/tracelog.h"
#include "common/waitcursor.h"
#include "store/databasedialogs.h"
#include "store/reportsession.h"
#include "store/sqlite.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QThread>

namespace sv::store {

DatabaseController::DatabaseController(DatabaseFolder& database, QString dictionaryPath,
                                       ReportSession& session, QComboBox* chooser, QWidget* window)
    : QObject(chooser), m_database(database), m_dictionaryPath(std::move(dictionaryPath)), m_session(session),
      m_chooser(chooser), m_window(window) {
    m_chooser->setEditable(false);
    connect(m_chooser, &QComboBox::currentIndexChanged, this, guarded([this] { OpenChosenTable(); }));
}

Dictionary DatabaseController::readDictionary() const {
    return Dictionary::fromFile(m_dictionaryPath);
}

void DatabaseController::RefreshTableList() {
    writeLog(QStringLiteral("Refresh table list"));
    QStringList names = m_database.tableNames();
    names.sort(Qt::CaseInsensitive);
    // Refilling is not a choice of the user: no database is opened by it.
    const QSignalBlocker blocker(m_chooser);
    m_chooser->clear();
    m_chooser->addItems(names);
    m_chooser->setCurrentIndex(-1);
}

void DatabaseController::forgetChoice() {
    // With no name chosen, choosing the same name again opens it again.
    const QSignalBlocker blocker(m_chooser);
    m_chooser->setCurrentIndex(-1);
}

void DatabaseController::chooseOpenDatabase() {
    const QSignalBlocker blocker(m_chooser);
    m_chooser->setCurrentIndex(
        m_chooser->findText(m_session.CurrentTableName(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

bool DatabaseController::refusedWhileCapturing() {
    if (!m_session.CapturingReport())
        return false;
    chooseOpenDatabase();
    Q_EMIT statusMessage(QStringLiteral("A report is being added; the database cannot change now"));
    return true;
}

void DatabaseController::OpenChosenTable() {
    if (refusedWhileCapturing())
        return;
    // Edits go into the database being left; afterwards nothing typed or captured can reach it.
    // Edits that cannot be stored keep it open.
    try {
        m_session.leaveDatabase();
    } catch (...) {
        chooseOpenDatabase();
        throw;
    }
    if (m_chooser->currentIndex() < 0)
        return;
    const QString name = m_chooser->currentText();
    if (!m_database.tableExists(name)) {
        forgetChoice();
        showMessage(m_window, MessageKind::Error, QStringLiteral("Database does not exists.         "));
        return;
    }
    try {
        ensureCurrentSchema(name);
        m_session.openDatabase(name);
    } catch (const DatabaseError& error) {
        if (!error.isDamagedFile()) {
            forgetChoice();
            throw;
        }
        // The name stays chosen, so that Delete Database can remove the damaged file.
        writeLog(QStringLiteral("Error ") + QString::fromUtf8(error.what()));
        showMessage(
            m_window, MessageKind::Error,
            QStringLiteral("Stratovault cannot read database %1: the file is damaged or not a database.")
                .arg(name));
        return;
    } catch (...) {
        forgetChoice();
        throw;
    }
}

bool DatabaseController::isNewTableNameAllowed(const QString& name) const {
    if (!DatabaseFolder::isUsableTableName(name))
        return false;
    const QStringList names = m_database.tableNames();
    return std::none_of(names.begin(), names.end(),
                        [&](const QString& taken) { return taken.compare(name, Qt::CaseInsensitive) == 0; });
}

bool DatabaseController::CreateTable(const QString& name) {
    // A refused name may hold line breaks or direction controls: the log gets it escaped.
    const QString logged = DatabaseFolder::printableName(name);
    writeLog(QStringLiteral("Create Table ") + logged);
    try {
        if (!isNewTableNameAllowed(name))
            throw DatabaseError(QStringLiteral("The name %1 cannot be used for a database").arg(logged));
        m_database.createTable(name, readDictionary());
    } catch (const std::exception& error) {
        writeLog(QStringLiteral("Error ") + QString::fromUtf8(error.what()));
        showMessage(m_window, MessageKind::Error, QStringLiteral("Database is not created."));
        writeLog(QStringLiteral("Table ") + logged + QStringLiteral(" is not created"));
        Q_EMIT statusMessage(QStringLiteral("Database is not created"));
        return false;
    }
    writeLog(QStringLiteral("Table ") + logged + QStringLiteral(" created"));
    showMessage(m_window, MessageKind::Information, QStringLiteral("Database is created."));
    RefreshTableList();
    // Selecting the new name opens it through OpenChosenTable.
    m_chooser->setCurrentIndex(m_chooser->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    return true;
}

void DatabaseController::deleteDatabase() {
    // A damaged file never becomes the open database, but it is still chosen and can be deleted.
    const QString name = m_session.hasDatabase() ? m_session.CurrentTableName() : m_chooser->currentText();
    if (name.isEmpty() || !m_database.tableExists(name) || refusedWhileCapturing())
        return;
    writeLog(QStringLiteral("Delete database"));
    if (!showMessage(m_window, MessageKind::Confirmation, QStringLiteral("Delete current Database?")))
        return;
    m_session.leaveDatabase();
    m_database.deleteTable(name);
    RefreshTableList();
    Q_EMIT statusMessage(QStringLiteral("Database is deleted"));
}

void DatabaseController::ensureCurrentSchema(const QString& name) {
    if (!(m_database.dictionaryOf(name) == readDictionary()))
        RestructureTable(name);
}

void DatabaseController::RestructureTable(const QString& name) {
    writeLog(QStringLiteral("Restructure Table"));
    Q_EMIT statusMessage(QStringLiteral("Restructure Table"));
    const WaitCursor wait;
    // The chooser stays put while the table is rebuilt underneath it.
    m_chooser->setEnabled(false);
    const auto reenable = qScopeGuard([this] { m_chooser->setEnabled(true); });
    auto task = m_database.startRestructure(name, readDictionary());
    while (!task->isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    task->finish();
}

void DatabaseController::execLoadDialog() {
    QStringList names;
    for (int i = 0; i < m_chooser->count(); ++i)
        names << m_chooser->itemText(i);
    // With nothing open the first database is offered, so that Enter opens one.
    const int open = m_chooser->currentIndex();
    TFormLoadDatabase dialog(names, open >= 0 || names.isEmpty() ? open : 0, m_window);
    if (dialog.exec() == QDialog::Accepted)
        m_chooser->setCurrentIndex(dialog.selectedIndex());
}

void DatabaseController::execCreateDialog() {
    // Only an exact match is refused here; other letter cases are refused by CreateTable, with its message.
    TFormCreateDatabase dialog([this](const QString& name) { return m_database.tableNames().contains(name); },
                               m_window);
    if (dialog.exec() == QDialog::Accepted)
        CreateTable(dialog.name());
}

} // namespace sv::store
