#pragma once

#include "store/databasefolder.h"

#include <QObject>
#include <QString>

class QComboBox;
class QWidget;

namespace sv::store {

class ReportSession;

// The database chooser and the commands that load, create, delete and restructure databases. The
// session opens and closes what the chooser picks; the views follow the session, not this class.
class DatabaseController : public QObject {
    Q_OBJECT

public:
    DatabaseController(DatabaseFolder& database, QString dictionaryPath, ReportSession& session,
                       QComboBox* chooser, QWidget* window);

    [[nodiscard]] QComboBox* chooser() const { return m_chooser; }

    void RefreshTableList();
    void OpenChosenTable();
    // Creates and opens a database; false (after telling the user) when it cannot be created.
    bool CreateTable(const QString& name);
    void deleteDatabase();
    // Brings a table to the schema of the dictionary file, keeping the window responsive.
    void RestructureTable(const QString& name);
    // Restructures the table first when its schema is not the dictionary's.
    void ensureCurrentSchema(const QString& name);

    void execLoadDialog();
    void execCreateDialog();

    [[nodiscard]] Dictionary readDictionary() const;

Q_SIGNALS:
    void statusMessage(const QString& text);

private:
    // While a capture writes into the open database, it may neither change nor go.
    [[nodiscard]] bool refusedWhileCapturing();
    // The chooser shows the open database again, after a change that did not happen.
    void chooseOpenDatabase();
    void forgetChoice();
    // A name the user may create: usable as a file name and not taken in any letter case.
    [[nodiscard]] bool isNewTableNameAllowed(const QString& name) const;

    DatabaseFolder& m_database;
    QString m_dictionaryPath;
    ReportSession& m_session;
    QComboBox* m_chooser;
    QWidget* m_window;
};

} // namespace sv::store
