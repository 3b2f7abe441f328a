/*
 * Uses Qt's error text unless there is none or it is just "Unknown error"; otherwise it uses
 * strerror of the saved errno, or of EIO when that is 0.
 */
#include "common/fileerror.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

namespace sv {

QString fileErrorText(const QFileDevice& file, int savedErrno) {
    if (file.error() != QFileDevice::NoError && file.errorString() != QLatin1String("Unknown error"))
        return file.errorString();
    return QString::fromLocal8Bit(std::strerror(savedErrno != 0 ? savedErrno : EIO));
}

} // namespace sv
