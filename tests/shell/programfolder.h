/*
 * Sets up a throwaway program folder for one test: a temporary directory holding copies of three
 * resource files and an empty db folder, with STRATOVAULT_HOME pointed at it. The log.txt found
 * there can be read back as messages with their timestamps removed.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

// A program folder of its own with the files the build places beside the executable.
struct TestProgramFolder {
    QTemporaryDir dir;
    TestProgramFolder() {
        for (const char* file : {"dictionary", "stlbold", "stlcolor"})
            QFile::copy(QStringLiteral(SV_RESOURCES_DIR "/") + QLatin1String(file),
                        dir.filePath(QLatin1String(file)));
        QDir(dir.path()).mkdir(QStringLiteral("db"));
        qputenv("STRATOVAULT_HOME", dir.path().toUtf8());
    }
    [[nodiscard]] QString path(const QString& name) const { return dir.filePath(name); }
    [[nodiscard]] QStringList logMessages() const {
        QFile log(dir.filePath(QStringLiteral("log.txt")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList messages;
        static const QRegularExpression time(QStringLiteral(R"(^\d\d.\d\d.\d\d\.\d\d\d )"));
        for (const QString& line :
             QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            // A single entry naming the bad line replaces the whole result, so any comparison
            // against the expected messages fails and shows that line.
            if (!time.match(line).hasMatch())
                return {QStringLiteral("malformed line: ") + line};
            messages << line.mid(13);
        }
        return messages;
    }
};
