/*
 * Builds the shown version from the build's version macros, padding minor to two digits and build
 * to four with zeros.
 */
#include "common/programversion.h"

namespace sv {

QString formatProgramVersion(int major, int minor, int /*patch*/, int build) {
    return QStringLiteral("%1.%2.%3")
        .arg(major)
        .arg(minor, 2, 10, QLatin1Char('0'))
        .arg(build, 4, 10, QLatin1Char('0'));
}

QString programVersion() {
    return formatProgramVersion(SV_VERSION_MAJOR, SV_VERSION_MINOR, SV_VERSION_PATCH, SV_VERSION_TWEAK);
}

} // namespace sv
