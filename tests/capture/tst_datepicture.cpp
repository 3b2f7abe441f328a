/*
 * Checks the two conversions in wire/datepicture.h with data-driven Qt tests. qtPatternOfPicture
 * turns a Windows locale picture into a Qt date-time pattern, and pictureOfQtPattern turns a Qt
 * pattern into a picture. Both take and return std::string, so every row passes through a UTF-8
 * conversion on the way in and out. The second test feeds each converted picture back into the
 * first conversion, so its rows fix which Qt spellings survive a round trip and which are lost.
 */
#include "wire/datepicture.h"

#include <QtTest>

using namespace sv::capture;

// The Windows locale's date and time pictures in Qt's pattern letters and back, as the Wine bridge
// reports a host's formats and the Win32 stand-in writes its pinned ones into the locale.
class TestDatePicture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void qtPattern_data();
    void qtPattern();
    void windowsPicture_data();
    void windowsPicture();
};

void TestDatePicture::qtPattern_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("en-US date") << "M/d/yyyy"
                                << "M/d/yyyy";
    QTest::newRow("de-DE date") << "dd.MM.yyyy"
                                << "dd.MM.yyyy";
    QTest::newRow("two-digit year") << "dd.MM.yy"
                                    << "dd.MM.yy";
    // A lone y is widened to yy here, and in the next row five y's are narrowed to yyyy, so these
    // rows expect only the two-digit and four-digit year widths.
    QTest::newRow("one-digit year") << "M/d/y"
                                    << "M/d/yy";
    QTest::newRow("five-digit year") << "yyyyy-MM-dd"
                                     << "yyyy-MM-dd";
    QTest::newRow("names") << "dddd, MMMM d, yyyy"
                           << "dddd, MMMM d, yyyy";
    // The two-letter marker tt becomes AP and the one-letter t becomes A, in upper case; the
    // read-back rows of the second test rely on the same spelling.
    QTest::newRow("en-US time") << "h:mm:ss tt"
                                << "h:mm:ss AP";
    QTest::newRow("one-letter marker") << "h:mm t"
                                       << "h:mm A";
    QTest::newRow("marker first") << "tt hh:mm"
                                  << "AP hh:mm";
    QTest::newRow("24-hour") << "HH:mm:ss"
                             << "HH:mm:ss";
    // The era gg has no counterpart in the pattern, so it is dropped together with the blank that
    // separated it, whether it stands after the date or before it.
    QTest::newRow("era after") << "yyyy/MM/dd gg"
                               << "yyyy/MM/dd";
    QTest::newRow("era before") << "gg yyyy/M/d"
                                << "yyyy/M/d";
    QTest::newRow("quoted text") << "H' h 'mm"
                                 << "H' h 'mm";
    QTest::newRow("quoted quote") << "H'o''clock'"
                                  << "H'o''clock'";
    // A letter the picture does not use as a field is wrapped in quotes in the pattern, so it
    // stays literal text.
    QTest::newRow("bare letter") << "H.mm u"
                                 << "H.mm 'u'";
    // The CJK literals must come back byte for byte after the trip through UTF-8.
    QTest::newRow("UTF-8 literal") << "yyyy年M月d日"
                                   << "yyyy年M月d日";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDatePicture::qtPattern() {
    QFETCH(QString, picture);
    QFETCH(QString, pattern);
    // toStdString hands the converter UTF-8 bytes, and fromStdString decodes the result the same
    // way before comparing.
    QCOMPARE(QString::fromStdString(qtPatternOfPicture(picture.toStdString())), pattern);
}

void TestDatePicture::windowsPicture_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("readBack"); // the picture in Qt's letters again
    QTest::newRow("de-DE date") << "dd.MM.yyyy"
                                << "dd.MM.yyyy"
                                << "dd.MM.yyyy";
    QTest::newRow("en-US date") << "M/d/yyyy"
                                << "M/d/yyyy"
                                << "M/d/yyyy";
    QTest::newRow("24-hour") << "HH:mm:ss"
                             << "HH:mm:ss"
                             << "HH:mm:ss";
    QTest::newRow("marker") << "h:mm AP"
                            << "h:mm tt"
                            << "h:mm AP";
    QTest::newRow("one-letter marker") << "h:mm A"
                                       << "h:mm t"
                                       << "h:mm A";
    // Windows writes the marker as the locale spells it: Qt's lower case does not survive.
    QTest::newRow("lower-case marker") << "h:mm ap"
                                       << "h:mm tt"
                                       << "h:mm AP";
    // zzz has no picture letter and is dropped while the dot before it stays, so the read-back
    // cannot restore the milliseconds.
    QTest::newRow("milliseconds") << "HH:mm:ss.zzz"
                                  << "HH:mm:ss."
                                  << "HH:mm:ss.";
    QTest::newRow("quoted text") << "H' Uhr 'mm"
                                 << "H' Uhr 'mm"
                                 << "H' Uhr 'mm";
    QTest::newRow("bare letter") << "H.mm 'u'"
                                 << "H.mm 'u'"
                                 << "H.mm 'u'";
}

void TestDatePicture::windowsPicture() {
    QFETCH(QString, pattern);
    QFETCH(QString, picture);
    QFETCH(QString, readBack);
    // The read-back takes this exact result, so each row checks both directions in one pass.
    const std::string windows = pictureOfQtPattern(pattern.toStdString());
    QCOMPARE(QString::fromStdString(windows), picture);
    QCOMPARE(QString::fromStdString(qtPatternOfPicture(windows)), readBack);
}

QTEST_APPLESS_MAIN(TestDatePicture)
#include "tst_datepicture.moc"
