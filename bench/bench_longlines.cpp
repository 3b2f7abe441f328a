// Texts of awkward shapes on the Script page's editor (with its highlighting) and the note: how
// long the window is held from setting the text to its first painted view.
#include "benchtiming.h"
#include "browse/codeeditor.h"
#include "highlight/attributes.h"

#include <QApplication>
#include <QPlainTextEdit>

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
    QApplication app(argc, argv);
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
             return QStringList{QString::fromLatin1(bytes)};
         }},
    };
    CodeEditor script;
    script.setSplitsLongLines(true);
    script.highlightLazily(attributes);
    script.resize(900, 700);
    script.show();
    QPlainTextEdit note;
    note.resize(900, 300);
    note.show();
    for (const Shape& shape : shapes) {
        const QStringList lines = shape.make();
        const double scriptMs = bestMs(3, [&] {
            script.setLines(lines);
            script.viewport()->repaint();
            app.processEvents();
        });
        const double noteMs = bestMs(3, [&] {
            note.setLineWrapMode(QPlainTextEdit::NoWrap);
            note.setPlainText(lines.join(QLatin1Char('\n')));
            note.viewport()->repaint();
            app.processEvents();
        });
        std::printf("%-24s script %8.1f ms  note (plain) %8.1f ms\n", shape.name, scriptMs, noteMs);
        script.setLines({});
        note.clear();
    }
    return 0;
}
