#pragma once

#include "store/databasefolder.h"

#include <QObject>
#include <QString>

#include <functional>

class QComboBox;
class QWidget;

namespace sv::store {

// The database chooser and the commands that load, create, delete and restructure databases.
class DatabaseController : public QObject {
    Q_OBJECT

public:
    DatabaseController(DatabaseFolder& database, QString dictionaryPath, QComboBox* chooser, QWidget* window);

    // Hooks into the report views: empty them all, and fill the reports tree of a database.
    std::function<void()> clearAll;
    std::function<void(const QString& name)> loadReportTree;
    // Forget the shown report (CurrentReportId := -1).
    std::function<void()> resetReport;
    // Store pending edits of the shown report while its database is still the open one.
    std::function<void()> saveEdits;
    // True while a command writes into the open database (a capture waiting for the host): the
    // database may then neither change nor go.
    std::function<bool()> isWriting;

    [[nodiscard]] const QString& currentTableName() const { return m_currentTableName; }
    [[nodiscard]] QComboBox* chooser() const { return m_chooser; }
    [[nodiscard]] const DatabaseFolder& database() const { return m_database; }

    void RefreshTableList();
    void OpenChosenTable();
    // Creates and opens a database; false (after telling the user) when it cannot be created.
    bool CreateTable(const QString& name);
    void DeleteDatabase();
    // Brings a table to the schema of the dictionary file, keeping the window responsive.
    void RestructureTable(const QString& name);
    // Restructures the table first when its schema is not the dictionary's.
    void ensureCurrentSchema(const QString& name);

    void execLoadDialog();
    void execCreateDialog();

    [[nodiscard]] Dictionary readDictionary() const;

Q_SIGNALS:
    // A database was opened, or none is open any more.
    void currentTableChanged();
    void statusMessage(const QString& text);

private:
    void leaveCurrentTable();
    [[nodiscard]] bool refusedWhileWriting();
    void forgetChoice();
    // A name the user may create: usable as a file name and not taken in any letter case.
    [[nodiscard]] bool isNewTableNameAllowed(const QString& name) const;

    DatabaseFolder& m_database;
    QString m_dictionaryPath;
    QComboBox* m_chooser;
    QWidget* m_window;
    QString m_currentTableName;
};

} // namespace sv::store
