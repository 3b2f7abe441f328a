// Texts of awkward shapes on the Script page's editor (with its highlighting), the note as the
// Script/Note page loads it, and the Comparison page: how long the window is held from setting the
// text to its first painted view, for the note also by one typed key, and on the Comparison page by
// each of First, Second, Compare and an Auto-mode load.
#include "benchtiming.h"
#include "browse/codeeditor.h"
#include "browse/noteeditor.h"
#include "browse/scriptnotepage.h"
#include "compare/comparisonpage.h"
#include "highlight/attributes.h"
#include "store/blobs.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

using namespace sv::browse;

namespace {

struct Shape {
    const char* name;
    std::function<QStringList()> make;
};

QString repeated(const char* piece, qsizetype size) {
    QString text;
    text.reserve(size);
    while (text.size() < size)
        text += QLatin1String(piece);
    return text.left(size);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    sv::highlight::HighlightAttributes attributes;
    const Shape shapes[] = {
        {"1 MB in 80-byte lines",
         [] {
             return repeated(
                        "x := x + 1; { note }                                                           \n",
                        1 << 20)
                 .split(QLatin1Char('\n'));
         }},
        {"1 MB one line", [] { return QStringList{repeated("x := x + 1; ", 1 << 20)}; }},
        {"3 MB one line", [] { return QStringList{repeated("abc def ", 3 << 20)}; }},
        {"5 MB unclosed comment",
         [] { return QStringList{QStringLiteral("{ ") + repeated("open comment ", 5 << 20)}; }},
        {"1 MB binary bytes",
         [] {
             QByteArray bytes(1 << 20, '\0');
             for (int i = 0; i < bytes.size(); ++i)
                 bytes[i] = char((i * 7919) & 0xff);
             return sv::store::decodeTextBlob(bytes);
         }},
    };
    CodeEditor script;
    script.setSplitsLongLines(true);
    script.highlightLazily(attributes);
    script.resize(900, 700);
    script.show();

    // The Script/Note page as the window sets it up, its note shown below the script.
    EditorActions actions;
    for (QAction** action : {&actions.cut, &actions.copy, &actions.paste, &actions.selectAll,
                             &actions.clipboard, &actions.txt, &actions.rtf, &actions.html})
        *action = new QAction(&app);
    auto* note = new NoteEditor;
    ScriptNotePage page(new CodeEditor, note, actions);
    note->resize(900, 200);
    note->show();

    sv::compare::ComparisonPage comparison(attributes);
    comparison.resize(1400, 700);
    comparison.show();
    app.processEvents();

    std::printf("%-24s %9s %9s %9s %9s %9s %9s %9s\n", "ms", "script", "note", "note key", "First", "Second",
                "Compare", "Auto");
    // A word on the command line measures only the shapes whose name holds it.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const Shape& shape : shapes) {
        if (!QString::fromLatin1(shape.name).contains(only))
            continue;
        const QStringList lines = shape.make();
        const double scriptMs = bestMs(3, [&] {
            script.setLines(lines);
            script.viewport()->repaint();
            app.processEvents();
        });
        const QByteArray noteBlob = sv::store::encodeTextBlob(lines);
        const double noteMs = bestMs(3, [&] {
            page.loadNote(noteBlob);
            note->viewport()->repaint();
            app.processEvents();
        });
        note->moveCursor(QTextCursor::End);
        const double keyMs = bestMs(3, [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(note, &press);
            note->viewport()->repaint();
            app.processEvents();
        });
        // Each command is one turn of the event loop, timed from a small comparison shown before it.
        QStringList changed = lines;
        changed.last() += QStringLiteral(" changed");
        const auto shown = [&] {
            comparison.script1()->viewport()->repaint();
            comparison.script2()->viewport()->repaint();
            app.processEvents();
        };
        std::array<double, 4> commandMs;
        commandMs.fill(1e300);
        for (int round = 0; round < 3; ++round) {
            comparison.pickFirst({QStringLiteral("Small"), {QStringLiteral("begin")}, {}});
            comparison.pickSecond({QStringLiteral("Small"), {QStringLiteral("end")}, {}});
            comparison.compare();
            shown();
            const std::array<double, 4> ms = {
                bestMs(1,
                       [&] {
                           comparison.pickFirst({QStringLiteral("First"), lines, {}});
                           shown();
                       }),
                bestMs(1,
                       [&] {
                           comparison.pickSecond({QStringLiteral("Second"), changed, {}});
                           shown();
                       }),
                bestMs(1,
                       [&] {
                           comparison.compare();
                           shown();
                       }),
                // A newly loaded second script compared at once, as the Auto mode does it.
                bestMs(1,
                       [&] {
                           comparison.pickSecond({QStringLiteral("Second"), lines, {}});
                           comparison.compare();
                           shown();
                       }),
            };
            for (size_t i = 0; i < ms.size(); ++i)
                commandMs[i] = std::min(commandMs[i], ms[i]);
        }
        std::printf("%-24s %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f\n", shape.name, scriptMs, noteMs, keyMs,
                    commandMs[0], commandMs[1], commandMs[2], commandMs[3]);
        script.setLines({});
        page.loadNote({});
    }
    return 0;
}
