#pragma once

// The Qt side of the stand-in's plain core: its texts as QString, the locale's conventions as a
// HostFormat, its dates as QDateTime.

#include "capture/desktop/hostdesktop.h"
#include "hostformat.h"
#include "scenario.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace sv::standin {

[[nodiscard]] inline QString qtText(const std::string& text) {
    return QString::fromStdString(text);
}
[[nodiscard]] inline std::string plainText(const QString& text) {
    return text.toStdString();
}
[[nodiscard]] QStringList qtTexts(const std::vector<std::string>& texts);
[[nodiscard]] std::vector<std::string> plainTexts(const QStringList& texts);

[[nodiscard]] QDateTime qtDateTime(const DateTime& time);

// The locale's separators, short date and time formats and names.
[[nodiscard]] HostFormat hostFormatFromLocale(const QLocale& locale);

// The conventions the texts of `format` are written with, as a published program tells them.
[[nodiscard]] capture::HostConventions hostConventions(const HostFormat& format);

// HostSetup::fromFolder for a folder named the Qt way.
[[nodiscard]] HostSetup hostSetupFromFolder(const QString& folder);

} // namespace sv::standin
