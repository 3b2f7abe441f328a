/*
 * Pins the byte layout and edge cases of the store's blob codecs: trade and equity records,
 * fixed-length short text, tab-separated cells, CR LF text blobs, performance rows and OLE dates.
 * Golden builds expected records by writing hex bytes at offsets into a zero-filled buffer. Each
 * record case compares the encoder's output with it as hex, then decodes the bytes to check the
 * round trip.
 */
#include "store/blobs.h"

#include <QTest>

using namespace sv::store;

namespace {

// Places hex bytes at an offset of a zero-filled buffer, so golden records read like their layout.
class Golden {
public:
    explicit Golden(qsizetype size) : m_bytes(size, '\0') {}
    // Overwrites bytes from the offset on and returns itself so calls can chain; bytes that are
    // never written stay zero, so padding and zero fields need no entry.
    Golden& at(qsizetype offset, const char* hex) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        m_bytes.replace(offset, bytes.size(), bytes);
        return *this;
    }
    [[nodiscard]] const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Each field gets a value whose little-endian bytes appear in the golden trade record, for example
// 1.5f at offset 40.
TTradeRecord sampleTrade() {
    TTradeRecord t;
    t.position.set(u"Long");
    t.symbol.set(u"MSFT");
    t.shares = 100;
    t.entryDate = 2.0;
    t.entryPrice = 1.5f;
    // A zero exit date stands for an open position in the golden record.
    t.exitDate = 0;
    t.exitPrice = -2.0f;
    t.changePct = 12.5f;
    t.netProfit = 0.5f;
    t.barsHeld = -1;
    t.profitPerBar = 1.0f;
    t.entrySignal.set(u"Buy");
    t.exitSignal.set(u"X");
    t.cumProfit = 2.0f;
    t.maePct = 0.25f;
    t.mfePct = 4.0f;
    return t;
}

} // namespace

class TestBlobs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tradeRecordBytes() {
        // One trade record takes 136 bytes, and each short text is a length byte followed by its
        // characters.
        const Golden golden = Golden(136)
                                  .at(0, "044c6f6e67")        // "Long"
                                  .at(6, "044d534654")        // "MSFT"
                                  .at(28, "64000000")         // 100 shares
                                  .at(32, "0000000000000040") // day 2
                                  .at(40, "0000c03f")         // 1.5
                                  .at(48, "0000000000000000") // open position
                                  .at(56, "000000c0")         // -2
                                  .at(60, "00004841")         // 12.5
                                  .at(64, "0000003f")         // 0.5
                                  .at(68, "ffffffff")         // -1 bars
                                  .at(72, "0000803f")         // 1
                                  .at(76, "03427579")         // "Buy"
                                  .at(97, "0158")             // "X"
                                  .at(120, "00000040")        // 2
                                  .at(124, "0000803e")        // 0.25
                                  .at(128, "00008040");       // 4
        // Comparing hex strings makes a mismatch show which byte differs.
        QCOMPARE(encodeTrades({sampleTrade()}).toHex(), golden.bytes().toHex());

        const QList<TTradeRecord> back = decodeTrades(golden.bytes());
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].symbol.text(), QStringLiteral("MSFT"));
        QCOMPARE(back[0].exitSignal.text(), QStringLiteral("X"));
        QCOMPARE(back[0].barsHeld, -1);
        QCOMPARE(back[0].mfePct, 4.0f);
        QCOMPARE(back[0].exitDate, 0.0);
    }

    void equityRecordBytes() {
        TChartScriptEquityRecord cs{1.5, 1.0f, 2.0f, 0.5f};
        // A chart script equity record is a double date and three floats, 20 bytes, padded with
        // zeros to 24; fromHex skips the space in the hex text.
        QCOMPARE(encodeChartScriptEquity({cs}).toHex(),
                 Golden(24).at(0, "000000000000f83f").at(8, "0000803f00000040 0000003f").bytes().toHex());

        TSimulatorEquityRecord sim{-1.25, 1.0f, -1.0f, 2.0f, 4.0f, 0.5f};
        // A simulator equity record is a double and five floats, 28 bytes, padded to 32.
        QCOMPARE(encodeSimulatorEquity({sim}).toHex(), Golden(32)
                                                           .at(0, "000000000000f4bf")
                                                           .at(8, "0000803f000080bf00000040000080400000003f")
                                                           .bytes()
                                                           .toHex());
        const auto back = decodeSimulatorEquity(encodeSimulatorEquity({sim}));
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].date, -1.25);
        QCOMPARE(back[0].shortEquity, -1.0f);
        QCOMPARE(back[0].profit, 0.5f);
    }

    void shortTextCut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("stored");
        // The length counts UTF-8 bytes, capped at 20.
        QTest::newRow("fits") << QStringLiteral("MSFT") << 4 << QStringLiteral("MSFT");
        QTest::newRow("25 ascii cut at 20")
            << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY") << 20 << QStringLiteral("ABCDEFGHIJKLMNOPQRST");
        // 19 ASCII bytes then a two-byte letter: the letter would straddle byte 20, so it goes.
        QTest::newRow("inside a character")
            << QStringLiteral("ABCDEFGHIJKLMNOPQRSÄ") << 19 << QStringLiteral("ABCDEFGHIJKLMNOPQRS");
        // Ten two-byte letters fill exactly 20 bytes, so only the X is cut.
        QTest::newRow("exactly 20 bytes of two-byte letters")
            << QStringLiteral("ÄÖÜäöüßÄÖÜX") << 20 << QStringLiteral("ÄÖÜäöüßÄÖÜ");
    }
    void shortTextCut() {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, stored);
        ShortText<20> field;
        field.set(text);
        QCOMPARE(int(field.length), length);
        QCOMPARE(field.text(), stored);
    }

    void damagedLengthByteIsClamped() {
        QByteArray blob = encodeTrades({sampleTrade()});
        // Offset 6 is the symbol's length byte; 0xff claims more than the 20-byte field holds, and
        // decoding clamps it to 20.
        blob[6] = char(0xff);
        QCOMPARE(decodeTrades(blob)[0].symbol.text().toUtf8().size(), 20);
    }

    void recordCounts_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("trades");
        QTest::addColumn<int>("chartScriptBars");
        QTest::addColumn<int>("simulatorBars");
        // Only whole records count: 135 bytes hold no 136-byte trade, five 24-byte records and
        // four 32-byte records; 272 bytes hold two, eleven and eight; 96 bytes hold zero, four and
        // three.
        QTest::newRow("empty") << 0 << 0 << 0 << 0;
        QTest::newRow("135") << 135 << 0 << 5 << 4;
        QTest::newRow("272") << 272 << 2 << 11 << 8;
        QTest::newRow("96") << 96 << 0 << 4 << 3;
    }
    void recordCounts() {
        QFETCH(int, bytes);
        const QByteArray blob(bytes, '\x01');
        QTEST(int(decodeTrades(blob).size()), "trades");
        QTEST(int(decodeChartScriptEquity(blob).size()), "chartScriptBars");
        QTEST(int(decodeSimulatorEquity(blob).size()), "simulatorBars");
    }

    void reportKind_data() {
        QTest::addColumn<QVariant>("un1");
        QTest::addColumn<bool>("simulator");
        // Only a value of 1, as an int or a double, marks a simulator report; null, 0 and 2 do
        // not.
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("1.0") << QVariant(1.0) << true;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("2") << QVariant(2.0) << false;
    }
    void reportKind() {
        QFETCH(QVariant, un1);
        QTEST(isSimulatorKind(un1), "simulator");
    }

    void splitCells_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("empty line") << QString() << QStringList();
        QTest::newRow("one cell") << QStringLiteral("a") << QStringList{"a"};
        QTest::newRow("empty middle survives") << QStringLiteral("a\t\tb") << QStringList{"a", "", "b"};
        // A tab ends a cell rather than separating two cells, so one trailing tab adds no empty
        // cell, a second one adds one, and a lone tab is a single empty cell.
        QTest::newRow("trailing tab vanishes") << QStringLiteral("a\tb\t") << QStringList{"a", "b"};
        QTest::newRow("two trailing tabs keep one") << QStringLiteral("a\t\t") << QStringList{"a", ""};
        QTest::newRow("lone tab") << QStringLiteral("\t") << QStringList{""};
        QTest::newRow("leading empty") << QStringLiteral("\ta") << QStringList{"", "a"};
    }
    void splitCells() {
        QFETCH(QString, line);
        QTEST(sv::store::splitCells(line), "cells");
    }

    void textBlobs() {
        // Every line, the last one included, is followed by CR LF.
        QCOMPARE(encodeTextBlob({"a", "", "b"}), QByteArray("a\r\n\r\nb\r\n"));
        // Decoding accepts LF, CR and CR LF as line ends, and a final line end adds no empty line.
        QCOMPARE(decodeTextBlob("a\nb\rc\r\nd"), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(decodeTextBlob("a\r\n\r\n"), (QStringList{"a", ""}));
        QCOMPARE(decodeTextBlob(QByteArray()), QStringList());
        // Text written with LF only comes back with CR LF.
        QCOMPARE(encodeTextBlob(decodeTextBlob("x\ny\n")), QByteArray("x\r\ny\r\n"));
        QCOMPARE(decodeTextBlob(encodeTextBlob({QStringLiteral("Ünïcødé")})),
                 QStringList{QStringLiteral("Ünïcødé")});
    }

    void perfRows() {
        const QByteArray blob = "Header\tAll\tLong\tShort\tB&H\r\n"
                                "Net Profit\t$1,000.00\t$800.00\t$200.00\t$50.00\r\n"
                                "Net Profit %\t1\t2\t3\t\r\n"
                                "\r\n"
                                "Exposure\t1\t2\t3\t4\t5\r\n";
        const QList<QStringList> rows = decodePerfRows(blob);
        // The header line is dropped and each later line keeps its place, the empty one included,
        // so four rows remain.
        QCOMPARE(rows.size(), 4);
        // Only the line with a caption and four values comes back filled; the six-cell Exposure
        // line and the empty line come back empty.
        QCOMPARE(rows[0], (QStringList{"Net Profit", "$1,000.00", "$800.00", "$200.00", "$50.00"}));
        QVERIFY(rows[1].isEmpty()); // caption and three values each followed by a TAB: four cells
        QVERIFY(rows[2].isEmpty());
        QVERIFY(rows[3].isEmpty());
        // A blob with only a header line yields no rows.
        QCOMPARE(decodePerfRows("Header only\r\n").size(), 0);
    }

    void oleDates_data() {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<double>("ole");
        // Day 1 is 1899-12-31, so day 0 is 1899-12-30, and 36526.5 adds half a day for noon.
        QTest::newRow("epoch+1") << QDateTime(QDate(1899, 12, 31), QTime(0, 0), Qt::UTC) << 1.0;
        QTest::newRow("2000 noon") << QDateTime(QDate(2000, 1, 1), QTime(12, 0), Qt::UTC) << 36526.5;
        // For -1.25 the whole part -1 gives 1899-12-29, and the quarter day counts forward from
        // midnight, giving 06:00.
        QTest::newRow("before epoch") << QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC) << -1.25;
    }
    void oleDates() {
        QFETCH(QDateTime, dateTime);
        QFETCH(double, ole);
        QCOMPARE(toOleDate(dateTime), ole);
        QCOMPARE(fromOleDate(ole), dateTime);
        // Zero decodes to an invalid date, the same zero that the trade record uses for an open
        // position.
        QVERIFY(!fromOleDate(0).isValid());
    }
};

QTEST_APPLESS_MAIN(TestBlobs)
#include "tst_blobs.moc"
