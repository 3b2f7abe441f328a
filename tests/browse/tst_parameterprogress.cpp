// Progress of a slow parameter read: every report counted to whoever listens, nothing for a cached
// answer, and on screen at most one text per throttle interval with the wait cursor meanwhile.
#include "browse/params/parametercache.h"
#include "browse/params/parameterreadfeedback.h"
#include "store/sqlite.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace sv;
using browse::ParameterReadFeedback;

namespace {

// Reports of "Big" (the given count, each with its own period) and three of "Small".
class ScriptTable {
public:
    explicit ScriptTable(int bigReports)
        : m_connection(m_dir.filePath(QStringLiteral("reports.db")), store::Connection::Mode::Create) {
        m_connection.exec(QStringLiteral(
            "CREATE TABLE Reports (Id INTEGER PRIMARY KEY, Script TEXT, Test INTEGER, ScriptBlob)"));
        store::Transaction transaction(m_connection);
        store::Statement insert(
            m_connection,
            QStringLiteral("INSERT INTO Reports (Script, Test, ScriptBlob) VALUES (?1, ?2, ?3)"));
        const auto add = [&](const QString& script, int test) {
            insert.reset();
            insert.bindText(1, script);
            insert.bindInt(2, test);
            insert.bindText(3, QStringLiteral("Period := %1;\nExit := 5;\n").arg(10 + test));
            insert.step();
        };
        for (int i = 0; i < bigReports; ++i)
            add(QStringLiteral("Big"), i);
        for (int i = 0; i < 3; ++i)
            add(QStringLiteral("Small"), i);
        transaction.commit();
    }
    store::Connection& connection() { return m_connection; }

private:
    QTemporaryDir m_dir;
    store::Connection m_connection;
};

class Recorder : public browse::ParameterReadListener {
public:
    void progressed(const QString& script, int done, int total) override {
        scripts << script;
        steps << done;
        totals << total;
    }
    QStringList scripts;
    QList<int> steps;
    QList<int> totals;
};

// Moves a clock on as each report is read, then passes the step on.
class Clocked : public browse::ParameterReadListener {
public:
    Clocked(browse::ParameterReadListener& next, qint64& now, int msPerReport)
        : m_next(next), m_now(now), m_msPerReport(msPerReport) {}
    void progressed(const QString& script, int done, int total) override {
        if (done > 0)
            m_now += m_msPerReport;
        m_next.progressed(script, done, total);
    }

private:
    browse::ParameterReadListener& m_next;
    qint64& m_now;
    int m_msPerReport;
};

} // namespace

class TestParameterProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyReportIsCounted_data() {
        QTest::addColumn<int>("reports");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("many") << 2500;
    }
    // Each report read is one step, from 0 to the script's count, for that script alone; a cached
    // answer and a read outside any scope tell nobody.
    void everyReportIsCounted() {
        QFETCH(int, reports);
        ScriptTable table(reports);
        browse::ParameterCache cache;
        Recorder recorder;
        {
            const browse::ParameterReadScope scope(recorder);
            const browse::ScriptParameters& read =
                cache.parameters(table.connection(), QStringLiteral("Big"));
            QCOMPARE(read.reportCount(), reports);
            QCOMPARE(read.parameterCount(), reports > 1 ? 1 : 0);
            QCOMPARE(recorder.steps.size(), reports + 1);
            for (int i = 0; i <= reports; ++i)
                QCOMPARE(recorder.steps[i], i);
            QVERIFY(std::all_of(recorder.totals.begin(), recorder.totals.end(),
                                [&](int t) { return t == reports; }));
            QVERIFY(std::all_of(recorder.scripts.begin(), recorder.scripts.end(),
                                [](const QString& s) { return s == QLatin1String("Big"); }));
            recorder.steps.clear();
            (void)cache.parameters(table.connection(), QStringLiteral("Big"));
            QVERIFY(recorder.steps.isEmpty());
        }
        (void)browse::readScriptParameters(table.connection(), QStringLiteral("Small"));
        QVERIFY(recorder.steps.isEmpty());
    }

    void textIsThrottled_data() {
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("msPerReport"); // what the clock moves as each report is read
        QTest::addColumn<int>("leastShown");
        QTest::addColumn<int>("mostShown");
        QTest::newRow("quick read: nothing") << 2500 << 0 << 0 << 0;
        QTest::newRow("slow: each per cent once") << 2500 << 3 << 100 << 100;
        QTest::newRow("medium: one per 50 ms") << 2500 << 1 << 45 << 50;
        QTest::newRow("few slow reports") << 4 << 60 << 3 << 3;
    }
    // A read's texts: none while it is quick, then at most one per 50 ms of the clock and per whole
    // per cent, rising, with the wait cursor up; an empty text and no wait cursor at the end.
    void textIsThrottled() {
        QFETCH(int, reports);
        QFETCH(int, msPerReport);
        QFETCH(int, leastShown);
        QFETCH(int, mostShown);
        ScriptTable table(reports);
        qint64 now = 0;
        QStringList shown;
        QList<qint64> shownAt;
        bool waitCursorUp = true;
        {
            ParameterReadFeedback feedback(
                [&](const QString& text) {
                    shown << text;
                    shownAt << now;
                    const QCursor* cursor = QGuiApplication::overrideCursor();
                    waitCursorUp =
                        waitCursorUp && (text.isEmpty() || (cursor && cursor->shape() == Qt::WaitCursor));
                },
                [&] { return now; });
            Clocked clocked(feedback, now, msPerReport);
            const browse::ParameterReadScope scope(clocked);
            (void)browse::readScriptParameters(table.connection(), QStringLiteral("Big"));
        }
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(waitCursorUp);
        if (mostShown == 0) {
            QVERIFY(shown.isEmpty());
            return;
        }
        QCOMPARE(shown.takeLast(), QString());
        shownAt.removeLast();
        QVERIFY2(shown.size() >= leastShown && shown.size() <= mostShown,
                 qPrintable(QString::number(shown.size())));
        int lastPercent = -1;
        for (int i = 0; i < shown.size(); ++i) {
            const int percent = shown[i].section(QLatin1Char(' '), -1).chopped(1).toInt();
            QCOMPARE(shown[i], ParameterReadFeedback::progressText(QStringLiteral("Big"), percent));
            QVERIFY(percent > lastPercent);
            lastPercent = percent;
            if (i > 0)
                QVERIFY(shownAt[i] - shownAt[i - 1] >= 50);
        }
    }

    // The ranking's reads speak in the status bar of the main window the asking widget is in.
    void statusBarSaysProgress() {
        ScriptTable table(500);
        QMainWindow main;
        auto* inside = new QWidget(&main);
        main.setCentralWidget(inside);
        qint64 now = 0;
        QStringList messages;
        const ParameterReadFeedback::Show inStatusBar = ParameterReadFeedback::inStatusBar(inside);
        {
            ParameterReadFeedback feedback(
                [&](const QString& text) {
                    inStatusBar(text);
                    messages << main.statusBar()->currentMessage();
                },
                [&] { return now; });
            Clocked clocked(feedback, now, 10);
            const browse::ParameterReadScope scope(clocked);
            (void)browse::readScriptParameters(table.connection(), QStringLiteral("Big"));
        }
        QVERIFY(messages.size() > 2);
        QVERIFY2(messages.front().startsWith(
                     ParameterReadFeedback::progressText(QStringLiteral("Big"), 0).chopped(2)),
                 qPrintable(messages.front()));
        QCOMPARE(main.statusBar()->currentMessage(), QString());
        // Without a main window the texts go nowhere.
        QWidget alone;
        ParameterReadFeedback::inStatusBar (&alone)(QStringLiteral("nowhere"));
    }
};

QTEST_MAIN(TestParameterProgress)
#include "tst_parameterprogress.moc"
