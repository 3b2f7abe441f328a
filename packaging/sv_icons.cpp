// sv-icons FOLDER: writes the program's mark as stratovault-<size>.png for the installed icon sizes.
#include "common/programmark.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    // The offscreen platform lets the icons be drawn with no display; it must be set before the
    // application object is made, since that object reads it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sv-icons FOLDER\n");
        return 2;
    }
    // Sizes are written in turn; the first file that cannot be saved ends the run with code 1, and
    // the files already written stay.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString file =
            QStringLiteral("%1/stratovault-%2.png").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (!sv::drawProgramMark(size).save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
