#pragma once

#include "store/dictionary.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

namespace sv::store {

// A table restructure running on its own thread; the caller polls isFinished() and keeps its
// window responsive in between. The whole restructure is one transaction: it either completes or
// leaves the table as it was.
class RestructureTask {
public:
    RestructureTask(QString path, Dictionary target);
    ~RestructureTask();
    RestructureTask(const RestructureTask&) = delete;
    RestructureTask& operator=(const RestructureTask&) = delete;

    [[nodiscard]] bool isFinished() const { return m_finished.load(); }
    // Waits for the end and throws DatabaseError when the restructure failed.
    void finish();

private:
    void run();

    QString m_path;
    Dictionary m_target;
    QString m_error;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

// The folder of report tables: one "<name>.sqlite" file per database, each holding one Reports table.
class DatabaseFolder {
public:
    static constexpr const char* kExtension = ".sqlite";

    // Connects to the folder, creating it when it is missing.
    explicit DatabaseFolder(const QString& folder);

    [[nodiscard]] const QString& folder() const { return m_folder; }
    [[nodiscard]] QString tablePath(const QString& name) const;

    [[nodiscard]] QStringList tableNames() const;
    [[nodiscard]] bool tableExists(const QString& name) const;
    // The file of an existing database; throws DatabaseError when there is none of that name.
    [[nodiscard]] QString existingTablePath(const QString& name) const;

    // Creates an empty table; never replaces an existing one. Throws DatabaseError.
    void createTable(const QString& name, const Dictionary& dictionary) const;
    void deleteTable(const QString& name) const;
    [[nodiscard]] Dictionary dictionaryOf(const QString& name) const;
    [[nodiscard]] std::unique_ptr<RestructureTask> startRestructure(const QString& name,
                                                                    const Dictionary& target) const;

    // Whether a user-typed name can become a file name of its own in the folder: not blank, no
    // trailing blank, no path separator, no leading dot, no control or direction-changing characters,
    // and every file the store makes from it (scratch copy, journal) short enough for the file system.
    [[nodiscard]] static bool isUsableTableName(const QString& name);
    // The name with control, format and unpaired surrogate characters written as \uXXXX (and
    // backslashes doubled), fit for one line of the log.
    [[nodiscard]] static QString printableName(const QString& name);

private:
    QString m_folder;
};

// Runs the restructure in the calling thread (used by the task and by tests).
void restructureTable(const QString& path, const Dictionary& target);

} // namespace sv::store
