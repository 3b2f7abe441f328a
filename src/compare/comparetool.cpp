// sv-compare FIRST SECOND: the comparison page's rows for two script files, one line per aligned row
// as "KIND<TAB>GUTTER1<TAB>GUTTER2<TAB>TEXT1<TAB>TEXT2" (KIND "=" for an unmarked row, else "a", "d"
// or "m" for the row's first marker; an empty gutter for a placeholder; texts escaped as sv-tokens
// escapes token texts), then the three counter captions joined by TABs. Lines are read as sv-diff
// reads them. Exit status: 0 done, 1 the comparison failed, 2 bad call or unreadable file.
#include "compare/alignment.h"
#include "compare/diffhash.h"
#include "highlight/tokendump.h"

#include <QFile>

#include <cstdio>

namespace {

bool readFile(const char* path, QByteArray& contents) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "sv-compare: cannot open %s: %s\n", path, qPrintable(file.errorString()));
        return false;
    }
    contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        std::fprintf(stderr, "sv-compare: cannot read %s: %s\n", path, qPrintable(file.errorString()));
        return false;
    }
    return true;
}

QChar kindLetter(std::optional<sv::compare::TDiffKind> kind) {
    if (!kind)
        return QLatin1Char('=');
    switch (*kind) {
    case sv::compare::dkAdded:
        return QLatin1Char('a');
    case sv::compare::dkDeleted:
        return QLatin1Char('d');
    case sv::compare::dkModified:
        return QLatin1Char('m');
    }
    return QLatin1Char('?');
}

QString rowsOf(const sv::compare::Alignment& alignment) {
    using sv::compare::Side;
    const QStringList& lines1 = alignment.lines(Side::First);
    const QStringList& lines2 = alignment.lines(Side::Second);
    const qsizetype rows = std::max(lines1.size(), lines2.size());
    QString out;
    for (qsizetype i = 0; i < rows; ++i) {
        const int row = int(i + 1);
        out += kindLetter(alignment.rowKind(row));
        out += QLatin1Char('\t');
        if (i < lines1.size())
            out += alignment.gutterText(Side::First, row);
        out += QLatin1Char('\t');
        if (i < lines2.size())
            out += alignment.gutterText(Side::Second, row);
        out += QLatin1Char('\t');
        sv::highlight::appendEscaped(out, i < lines1.size() ? QStringView(lines1.at(i)) : QStringView());
        out += QLatin1Char('\t');
        sv::highlight::appendEscaped(out, i < lines2.size() ? QStringView(lines2.at(i)) : QStringView());
        out += QLatin1Char('\n');
    }
    const auto captions = sv::compare::counterCaptions(sv::compare::CounterState::Counted, alignment);
    out +=
        captions[0] + QLatin1Char('\t') + captions[1] + QLatin1Char('\t') + captions[2] + QLatin1Char('\n');
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: sv-compare FIRST SECOND\n", stderr);
        return 2;
    }
    QByteArray text1;
    QByteArray text2;
    if (!readFile(argv[1], text1) || !readFile(argv[2], text2))
        return 2;

    sv::compare::TDiff engine;
    const sv::compare::Alignment alignment =
        sv::compare::compareScripts(engine, sv::compare::TextLines(text1), sv::compare::TextLines(text2));
    const QByteArray out = rowsOf(alignment).toUtf8();
    if (std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout) != std::size_t(out.size()) ||
        std::fflush(stdout) != 0) {
        std::fputs("sv-compare: cannot write the output\n", stderr);
        return 2;
    }
    if (alignment.failed()) {
        std::fputs("sv-compare: the comparison failed (too many lines)\n", stderr);
        return 1;
    }
    return 0;
}
