#pragma once

#include "common/messagebox.h"
#include "shell/application.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// What the window tests against the stand-in share: a private desktop folder for the window servers,
// and every message box and error the program would show recorded instead of shown.
inline void useTestDesktopAndRecordBoxes(const QTemporaryDir& desktop, QStringList& boxes) {
    QVERIFY(desktop.isValid());
    ::chmod(QFile::encodeName(desktop.path()).constData(), 0700);
    qputenv("STRATOVAULT_DESKTOP_DIR", desktop.path().toUtf8());
    sv::setMessagePresenter([&boxes](sv::MessageKind, const QString& text) {
        boxes << text;
        return true;
    });
    static_cast<sv::shell::Application*>(qApp)->errorHandler().setPresenter(
        [&boxes](const QString& text) { boxes << text; });
}
