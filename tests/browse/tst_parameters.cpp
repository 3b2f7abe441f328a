// Parameters of a script from its reports' texts: which literals count, how they are named, and
// which reports lack them.
#include "browse/params/parameterextractor.h"

#include <QTest>

#include <cmath>

using sv::browse::ParameterExtractor;
using sv::browse::ScriptParameters;

namespace {

// One report's script given as lines; joined here with the given line end.
QByteArray script(const QStringList& lines, const char* end = "\r\n") {
    // The line end is also appended after the last line, so every line ends with it. The result is
    // UTF-8 bytes, the form addReport takes.
    return lines.join(QString::fromLatin1(end)).toUtf8() + end;
}

// "name=value name=value" for one report, parameters in their order, empty values kept.
QString row(const ScriptParameters& result, int report) {
    // A report that lacks a parameter shows as "name=", and a result with no parameters gives an
    // empty string.
    QStringList cells;
    for (int p = 0; p < result.parameterCount(); ++p)
        cells << result.parameters()[size_t(p)].name + QLatin1Char('=') + result.text(report, p);
    return cells.join(QLatin1Char(' '));
}

const QStringList kBase{
    "{ Crossover }",
    "var FastPeriod, SlowPeriod: integer;",
    "FastPeriod := 10; { fast average }",
    "SlowPeriod := 30;",
    "FastSMA := SMASeries(#Close, FastPeriod);",
    "if PriceClose(Bar) > SMA(Bar, #Close, 200) * 1.5 then",
    "  BuyAtMarket(Bar + 1, 'Cross 1');",
};

// Works on its own copy of the lines; each pair replaces the line at its 0-based index.
QStringList edited(QStringList lines, const QList<QPair<int, QString>>& edits) {
    for (const auto& [line, text] : edits)
        lines[line] = text;
    return lines;
}

} // namespace

class TestParameters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scanLine_data() {
        QTest::addColumn<QByteArray>("line");
        // The expected name is empty where the first literal sits inside an expression, a call or
        // an index rather than being assigned directly.
        QTest::addColumn<QByteArray>("literals"); // joined by spaces
        QTest::addColumn<QByteArray>("name");     // of the first literal
        QTest::newRow("assignment") << QByteArray("FastPeriod := 21; { was 20 }") << QByteArray("21")
                                    << QByteArray("FastPeriod");
        QTest::newRow("negative") << QByteArray("Offset:=-2.5;") << QByteArray("-2.5")
                                  << QByteArray("Offset");
        // A minus between operands is an operator, so 5 is found without a sign, unlike -2.5 right
        // after := above.
        QTest::newRow("subtraction") << QByteArray("X := Bar - 5;") << QByteArray("5") << QByteArray();
        // After a comma the plus sign stays with its literal, giving "+3".
        QTest::newRow("call") << QByteArray("SMA2(Bar, #Close, 14, +3)") << QByteArray("14 +3")
                              << QByteArray();
        // Literals inside a quoted string, a (* *) or { } comment, or after // are not counted, so
        // only 1e-3 remains.
        QTest::newRow("strings and comments")
            << QByteArray("Print('Bar 12'); (* 13 *) { 14 } Y := 1e-3; // 15") << QByteArray("1e-3")
            << QByteArray("Y");
        QTest::newRow("range") << QByteArray("for i := 1..10 do") << QByteArray("1 10") << QByteArray("i");
        // A $-prefixed hex number and a number run into letters yield no literal.
        QTest::newRow("hex and words") << QByteArray("C := $FF + 2nd;") << QByteArray() << QByteArray();
        QTest::newRow("array element") << QByteArray("A[3] := 7;") << QByteArray("3 7") << QByteArray();
    }
    void scanLine() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, literals);
        QFETCH(QByteArray, name);
        const ParameterExtractor::LineCode code = ParameterExtractor::scanLine(line);
        QByteArrayList texts;
        for (const auto& literal : code.literals) {
            // Each literal's offset must point at its own text in the line.
            QCOMPARE(line.mid(literal.offset, literal.text.size()), literal.text);
            texts << literal.text;
        }
        QCOMPARE(texts.join(' '), literals);
        // The name is looked up from the first literal's offset.
        if (!code.literals.empty())
            QCOMPARE(ParameterExtractor::assignedName(line, code.literals.front().offset), name);
    }

    // Each row: the reports' scripts after the base, and each report's parameters, base first.
    void extract_data() {
        // Each report's script as bytes; the expected rows follow report order.
        QTest::addColumn<QList<QByteArray>>("scripts");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("named periods")
            << QList<QByteArray>{script(kBase),
                                 script(edited(
                                     kBase, {{2, "FastPeriod := 12; { faster }"}, {3, "SlowPeriod := 40;"}})),
                                 script(edited(kBase, {{3, "SlowPeriod := 50;"}}))}
            << QStringList{"FastPeriod=10 SlowPeriod=30", "FastPeriod=12 SlowPeriod=40",
                           "FastPeriod=10 SlowPeriod=50"};
        // Literals with no name are called L<line>:<column>, both counted from 1. 200 starts at
        // offset 38 of the sixth line, hence L6:39, and 1.5 at offset 45, hence L6:46.
        QTest::newRow("unnamed literals by place")
            << QList<QByteArray>{script(kBase),
                                 script(edited(
                                     kBase, {{5, "if PriceClose(Bar) > SMA(Bar, #Close, 100) * 1.25 then"}}))}
            << QStringList{"L6:39=200 L6:46=1.5", "L6:39=100 L6:46=1.25"};
        // Lines added above move the parameter's line; the engine still pairs it with the base's.
        QTest::newRow("lines added and line ends")
            << QList<QByteArray>{script(kBase), script(QStringList{"{ new }", "{ more }"} +
                                                           edited(kBase, {{2, "FastPeriod := 8;"}}),
                                                       "\n")}
            << QStringList{"FastPeriod=10", "FastPeriod=8"};
        // Lines ended by CR alone still pair with the base's lines, and an extra last line that
        // matches nothing in the base adds no parameter.
        QTest::newRow("lone CR ends and a longer text")
            << QList<QByteArray>{script(kBase),
                                 script(edited(kBase, {{3, "SlowPeriod := 45;"}}) + QStringList{"Print(1);"},
                                        "\r")}
            << QStringList{"SlowPeriod=30", "SlowPeriod=45"};
        // A report whose line is gone or rewritten lacks the parameter; the others keep it.
        QTest::newRow("lacking reports")
            << QList<QByteArray>{script(kBase), script(edited(kBase, {{3, "SlowPeriod := 60;"}})),
                                 script(QStringList(kBase.mid(0, 3)) + kBase.mid(4)),
                                 script(edited(kBase, {{3, "SlowPeriod := Round(60);"}}))}
            << QStringList{"SlowPeriod=30", "SlowPeriod=60", "SlowPeriod=", "SlowPeriod="};
        // The second FastPeriod assignment, on the eighth line, is kept apart as FastPeriod@8
        // rather than merged with the first.
        QTest::newRow("one name twice")
            << QList<QByteArray>{script(kBase + QStringList{"FastPeriod := 3;"}),
                                 script(edited(kBase, {{2, "FastPeriod := 11;"}}) +
                                        QStringList{"FastPeriod := 4;"})}
            << QStringList{"FastPeriod=10 FastPeriod@8=3", "FastPeriod=11 FastPeriod@8=4"};
        // No literal differs, so there are no parameters and each row is empty.
        QTest::newRow("same texts") << QList<QByteArray>{script(kBase), script(kBase)} << QStringList{"", ""};
    }
    void extract() {
        QFETCH(QList<QByteArray>, scripts);
        QFETCH(QStringList, rows);
        ParameterExtractor extractor;
        for (qsizetype i = 0; i < scripts.size(); ++i)
            extractor.addReport(100 + i, qint32(i + 1), scripts[i]);
        const ScriptParameters result = extractor.result();
        QCOMPARE(result.reportCount(), scripts.size());
        QStringList got;
        for (int r = 0; r < result.reportCount(); ++r) {
            // Reports keep the order they were added in, and reportIndex maps each id back to its
            // place.
            QCOMPARE(result.reports()[size_t(r)].id, 100 + r);
            QCOMPARE(result.reportIndex(100 + r), r);
            got << row(result, r);
            for (int p = 0; p < result.parameterCount(); ++p)
                QCOMPARE(std::isnan(result.value(r, p)), result.text(r, p).isEmpty());
        }
        QCOMPARE(got, rows);
    }

    void valuesAreNumbers() {
        ParameterExtractor extractor;
        // Values are numbers parsed from the texts: -2.5, +3 as 3, and 1e2 as 100.
        extractor.addReport(1, 1, "X := -2.5;\nY := +3;\n");
        extractor.addReport(2, 2, "X := 1e2;\nY := 4;\n");
        const ScriptParameters result = extractor.result();
        QCOMPARE(result.parameterCount(), 2);
        QCOMPARE(result.value(0, 0), -2.5);
        QCOMPARE(result.value(0, 1), 3.0);
        QCOMPARE(result.value(1, 0), 100.0);
        QCOMPARE(result.parameterIndex(QStringLiteral("Y")), 1);
        // An id that was never added gives -1.
        QCOMPARE(result.reportIndex(3), -1);
    }
};

// No widgets are used, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestParameters)
#include "tst_parameters.moc"
