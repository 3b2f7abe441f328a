// The session: busy flags held by scopes, and the order in which the views hear of a database and a
// report coming and going.
#include "store/reportsession.h"

#include <QTest>

#include <optional>
#include <stdexcept>

using namespace sv::store;

namespace {

using Flag = bool (ReportSession::*)() const;
using Begin = ReportSession::BusyScope (ReportSession::*)();

// Every signal as "name state", the state being what a listener reads at that moment.
class SignalLog : public QObject {
public:
    // Each lambda runs in the emitting thread, because the log and the session share a thread, so
    // add reads the session exactly as it is at the moment the signal fires, not after the call
    // that emitted it returns.
    explicit SignalLog(ReportSession& session) : m_session(session) {
        connect(&session, &ReportSession::aboutToLeaveDatabase, this, [this] { add("leaving"); });
        connect(&session, &ReportSession::databaseClosed, this, [this] { add("closed"); });
        connect(&session, &ReportSession::databaseOpened, this, [this] { add("opened"); });
        connect(&session, &ReportSession::currentReportChanged, this, [this] { add("report"); });
    }
    // One entry per signal, as "name table/id", for example "leaving a/7"; an empty table name
    // gives "closed /-1".
    QStringList entries;

private:
    // The first arg fills %1 and %2 from the two strings, then the second arg fills %3 with the
    // report id.
    void add(const char* name) {
        entries << QStringLiteral("%1 %2/%3")
                       .arg(QLatin1String(name), m_session.CurrentTableName())
                       .arg(m_session.CurrentReportId());
    }
    // The log holds a reference only, so each test declares it after the session, and it is
    // destroyed first.
    ReportSession& m_session;
};

} // namespace

class TestReportSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a begin method with the flag it sets and with the other flag, so one test
    // body checks both kinds of scope and that neither touches the other.
    void busyScopesNestAndClear_data() {
        QTest::addColumn<Begin>("begin");
        QTest::addColumn<Flag>("flag");
        QTest::addColumn<Flag>("other");
        QTest::newRow("capture") << &ReportSession::beginCapture << Flag(&ReportSession::CapturingReport)
                                 << Flag(&ReportSession::LoadingReport);
        QTest::newRow("loading") << &ReportSession::beginLoading << Flag(&ReportSession::LoadingReport)
                                 << Flag(&ReportSession::CapturingReport);
    }
    void busyScopesNestAndClear() {
        QFETCH(Begin, begin);
        QFETCH(Flag, flag);
        QFETCH(Flag, other);
        ReportSession session;
        int changes = 0;
        // Counts busyChanged emissions; the totals below show which steps change a flag and which
        // do not.
        connect(&session, &ReportSession::busyChanged, this, [&] { ++changes; });

        // The optional lets the outer scope be ended early with reset and started again with
        // emplace; CTAD deduces optional<BusyScope>.
        std::optional outer{(session.*begin)()};
        {
            // A second scope from the same begin, taken while the outer one still holds the flag.
            const ReportSession::BusyScope inner = (session.*begin)();
            QVERIFY((session.*flag)());
        }
        // The flag belongs to its first holder.
        QVERIFY((session.*flag)());
        QVERIFY(!(session.*other)());
        // Destroying the outer scope, the first holder, is what clears the flag.
        outer.reset();
        QVERIFY(!(session.*flag)());
        // Two changes: the outer scope set the flag and cleared it; the inner scope's start and
        // end added none.
        QCOMPARE(changes, 2);

        // An error clears a flag whose scope has not ended; its end then changes nothing more.
        outer.emplace((session.*begin)());
        // Cleared while the outer scope is still alive.
        session.clearBusy();
        QVERIFY(!(session.*flag)());
        const ReportSession::BusyScope next = (session.*begin)();
        outer.reset();
        QVERIFY2((session.*flag)(), "the old scope must not end the new holder's flag");
        // Five in total: the earlier 2, then emplace (3), clearBusy (4) and next's begin (5);
        // resetting the stale outer scope adds nothing.
        QCOMPARE(changes, 5);
    }

    // The scope is destroyed after its session; the test passes when that end neither crashes nor
    // touches the session.
    void scopeOutlivingItsSessionEndsQuietly() {
        std::optional<ReportSession::BusyScope> scope;
        {
            ReportSession session;
            scope.emplace(session.beginCapture());
        }
        scope.reset();
    }

    // Pending edits are stored while the database and the report are still there; afterwards neither is.
    void leavingTellsTheViewsInOrder_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("signals");
        // With report 7 shown, the report is dropped (id -1) while table "a" is still set, and
        // only then is the database closed.
        QTest::newRow("report shown")
            << true << true << QStringList{"leaving a/7", "report a/-1", "closed /-1"};
        QTest::newRow("no report") << true << false << QStringList{"leaving a/-1", "closed /-1"};
        // With nothing open, leaving emits no signal at all.
        QTest::newRow("nothing open") << false << false << QStringList{};
    }
    void leavingTellsTheViewsInOrder() {
        QFETCH(bool, open);
        QFETCH(bool, shown);
        QFETCH(QStringList, signals);
        ReportSession session;
        if (open)
            session.openDatabase(QStringLiteral("a"));
        if (shown)
            session.showReport(7, QStringLiteral("3"), ReportMode::ChartScript);
        // The log is made after the setup, so the signals of opening and showing are not recorded.
        SignalLog log(session);
        session.leaveDatabase();
        QCOMPARE(log.entries, signals);
        // Whatever was open before, leaving ends with no database, no report, NoReport mode and an
        // empty report name.
        QVERIFY(!session.hasDatabase());
        QVERIFY(!session.hasReport());
        QCOMPARE(session.reportMode(), ReportMode::NoReport);
        QVERIFY(session.CurrentReportName().isEmpty());
    }

    void openingLeavesTheDatabaseBefore() {
        ReportSession session;
        session.openDatabase(QStringLiteral("a"));
        session.showReport(7, QStringLiteral("3"), ReportMode::Simulator);
        SignalLog log(session);
        session.openDatabase(QStringLiteral("b"));
        // Opening "b" over "a" first runs the whole leaving sequence for "a", then announces "b".
        QCOMPARE(log.entries, (QStringList{"leaving a/7", "report a/-1", "closed /-1", "opened b/-1"}));
        QCOMPARE(session.CurrentTableName(), QStringLiteral("b"));
    }

    // A view that cannot show the database hands its error to whoever opened it; the first error is
    // the one told, and the database is not left half open.
    void failedOpeningClosesAndRethrows() {
        ReportSession session;
        connect(&session, &ReportSession::databaseOpened, this,
                [&] { session.refuseChange(std::make_exception_ptr(std::runtime_error("unreadable"))); });
        connect(&session, &ReportSession::databaseOpened, this,
                [&] { session.refuseChange(std::make_exception_ptr(std::runtime_error("follows"))); });
        SignalLog log(session);
        // Both listeners refuse, the log's own listener runs third and records "opened a/-1", then
        // the session closes again.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, session.openDatabase(QStringLiteral("a")));
        QVERIFY(!session.hasDatabase());
        QCOMPARE(log.entries, (QStringList{"opened a/-1", "closed /-1"}));
        try {
            session.openDatabase(QStringLiteral("a"));
            QFAIL("no error told");
        } catch (const std::runtime_error& error) {
            // The second attempt shows which error is told: the first listener's "unreadable", not
            // "follows".
            QCOMPARE(QByteArray(error.what()), QByteArray("unreadable"));
        }

        // Once the views follow again, the database opens.
        disconnect(&session, &ReportSession::databaseOpened, this, nullptr);
        // With the refusing listeners gone, the same name opens normally.
        session.openDatabase(QStringLiteral("a"));
        QCOMPARE(session.CurrentTableName(), QStringLiteral("a"));
    }

    // Edits that cannot be stored keep their database and report: leaving, opening another one
    // through it, and the views hear of nothing but the attempt.
    void refusedLeavingKeepsTheDatabaseAndTheReport_data() {
        QTest::addColumn<bool>("openAnother");
        QTest::newRow("leave") << false;
        QTest::newRow("open another") << true;
    }
    void refusedLeavingKeepsTheDatabaseAndTheReport() {
        QFETCH(bool, openAnother);
        ReportSession session;
        session.openDatabase(QStringLiteral("a"));
        session.showReport(7, QStringLiteral("3"), ReportMode::ChartScript);
        // The refusal comes while aboutToLeaveDatabase is being handled, before anything has been
        // closed.
        connect(&session, &ReportSession::aboutToLeaveDatabase, this,
                [&] { session.refuseChange(std::make_exception_ptr(std::runtime_error("disk full"))); });
        SignalLog log(session);
        if (openAnother)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, session.openDatabase(QStringLiteral("b")));
        else
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, session.leaveDatabase());
        // Only the announcement is logged: no report change and no close follow the refusal.
        QCOMPARE(log.entries, QStringList{"leaving a/7"});
        QCOMPARE(session.CurrentTableName(), QStringLiteral("a"));
        QCOMPARE(session.CurrentReportId(), 7);
        QCOMPARE(session.reportMode(), ReportMode::ChartScript);
    }

    void reportModeFollowsTheRead() {
        ReportSession session;
        // The report is shown with NoReport, so the later switch to Simulator is a real change.
        session.showReport(4, QStringLiteral("1"), ReportMode::NoReport);
        SignalLog log(session);
        session.setReportMode(ReportMode::Simulator);
        session.setReportMode(ReportMode::Simulator);
        // The second call with the same mode adds no entry.
        QCOMPARE(log.entries.size(), 1);
        QCOMPARE(session.reportMode(), ReportMode::Simulator);
        QCOMPARE(session.CurrentReportId(), 4);
        QCOMPARE(session.CurrentReportName(), QStringLiteral("1"));
    }

    void deletionsAreToldOnlyWhenThereAreAny() {
        ReportSession session;
        QList<QList<qint64>> told;
        connect(&session, &ReportSession::reportsDeleted, this,
                [&](const QList<qint64>& ids) { told << ids; });
        // An empty list emits nothing; the non-empty one arrives once, with its ids in order.
        session.tellReportsDeleted({});
        session.tellReportsDeleted({3, 5});
        QCOMPARE(told, (QList<QList<qint64>>{{3, 5}}));
    }
};

// Runs the slots with a core application only, no GUI.
QTEST_GUILESS_MAIN(TestReportSession)
#include "tst_reportsession.moc"
