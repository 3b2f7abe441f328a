/*
 * Qt Test cases drive a DatabaseController that works on a DatabaseFolder inside a temporary
 * directory, with a combo box as the database chooser and a ReportSession as the open-database
 * state, all parented to a throwaway window. Before each test, init rebuilds these objects,
 * empties the folder and installs a message presenter. The presenter records every message and
 * answers confirmations from m_confirm. Modal dialogs are driven by zero-delay timers that fire
 * once the controller's exec call spins the dialog's event loop. The session's opened and closed
 * signals are recorded so tests can check which database was opened, and when.
 */
#include "testapp.h"

#include "common/messagebox.h"
#include "common/tracelog.h"
#include "shell/application.h"
#include "store/databasecontroller.h"
#include "store/databasedialogs.h"
#include "store/databasefolder.h"
#include "store/reportsession.h"
#include "store/reporttable.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

using namespace sv;
using namespace sv::store;

class TestDatabases : public QObject {
    Q_OBJECT

private:
    // One call to the message presenter, with the kind and text exactly as passed.
    struct Message {
        MessageKind kind;
        QString text;
    };

    // Created once for the test object and so shared by every test function; files outside the
    // database folder, such as the log or a rewritten dictionary, stay from earlier tests.
    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseFolder> m_db;
    // Owns the chooser, session and controller through Qt parenting, so resetting it in init
    // deletes the previous test's set.
    std::unique_ptr<QWidget> m_window;
    QComboBox* m_combo = nullptr;
    ReportSession* m_session = nullptr;
    DatabaseController* m_controller = nullptr;
    QList<Message> m_messages;
    // Counts databaseClosed emissions; tests reset it when only later closes matter.
    int m_clears = 0;
    // Names from databaseOpened, in emission order; a repeated open would appear twice.
    QStringList m_loaded;
    // The presenter's answer to Confirmation messages only; init sets it back to true.
    bool m_confirm = true;

    // The reference dictionary shipped with the resources; tests treat it as the good one.
    [[nodiscard]] QString dictionaryPath() const { return QStringLiteral(SV_RESOURCES_DIR "/dictionary"); }

    // Types the name and presses OK; a refused name leaves the dialog open, and it is then cancelled.
    void createThroughDialog(const QString& name) {
        // The queued lambda runs only once execCreateDialog has entered the dialog's nested event
        // loop, so the active modal widget is the create dialog by then.
        QTimer::singleShot(0, [name] {
            auto* dialog = qobject_cast<TFormCreateDatabase*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->nameEdit()->setText(name);
            dialog->accept();
            // A refused name leaves the dialog visible after accept, and reject is then needed so
            // exec returns instead of blocking the test.
            if (dialog->isVisible())
                dialog->reject();
        });
        m_controller->execCreateDialog();
    }

private Q_SLOTS:
    void init() {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<DatabaseFolder>(m_dir.path() + QStringLiteral("/db"));
        // The folder path is the same for every test, so tables left by earlier tests are removed
        // first.
        for (const QString& name : m_db->tableNames())
            m_db->deleteTable(name);
        m_window = std::make_unique<QWidget>();
        m_combo = new QComboBox(m_window.get());
        m_session = new ReportSession(m_window.get());
        m_controller = new DatabaseController(*m_db, dictionaryPath(), *m_session, m_combo, m_window.get());
        connect(m_session, &ReportSession::databaseClosed, this, [this] { ++m_clears; });
        connect(m_session, &ReportSession::databaseOpened, this,
                [this](const QString& name) { m_loaded << name; });
        m_messages.clear();
        m_clears = 0;
        m_loaded.clear();
        m_confirm = true;
        // Every message is recorded; only Confirmation uses m_confirm, so setting it to false
        // refuses a deletion without touching other prompts.
        setMessagePresenter([this](MessageKind kind, const QString& text) {
            m_messages.append({kind, text});
            return kind == MessageKind::Confirmation ? m_confirm : true;
        });
        // Fills the chooser; refreshSortsWithoutCaseAndOpensNothing shows this opens nothing, so
        // m_loaded starts empty.
        m_controller->RefreshTableList();
    }

    // Replaces the presenter with an empty function so no later message reaches a lambda capturing
    // this test object.
    void cleanup() { setMessagePresenter({}); }

    // Creating by dialog must give one message, open the new database in both session and chooser,
    // emit one open, and leave zero records.
    void createOpensTheNewEmptyDatabase() {
        createThroughDialog(QStringLiteral("Momentum"));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QStringLiteral("Database is created."));
        QCOMPARE(m_session->CurrentTableName(), QStringLiteral("Momentum"));
        QCOMPARE(m_combo->currentText(), QStringLiteral("Momentum"));
        QCOMPARE(m_loaded, QStringList{QStringLiteral("Momentum")});
        ReportTable table(*m_db, QStringLiteral("Momentum"));
        QCOMPARE(table.recordCount(), 0);
    }

    // The exact name "reports" hits the existence check, but "Reports" gets the generic refusal,
    // so the existence check matches case exactly while creation still refuses the name.
    void refusedNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << QStringLiteral("Invalid Database name.");
        QTest::newRow("taken") << QStringLiteral("reports")
                               << QStringLiteral("Database with such name exists.");
        QTest::newRow("taken in another case")
            << QStringLiteral("Reports") << QStringLiteral("Database is not created.");
        QTest::newRow("path") << QStringLiteral("../escape") << QStringLiteral("Database is not created.");
        QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("Database is not created.");
        QTest::newRow("control") << QStringLiteral("a\tb") << QStringLiteral("Database is not created.");
        const QString notCreated = QStringLiteral("Database is not created.");
        QTest::newRow("blanks only") << QStringLiteral("   ") << notCreated;
        QTest::newRow("trailing blank") << QStringLiteral("Momentum ") << notCreated;
        QTest::newRow("newline") << QStringLiteral("a\nb") << notCreated;
        QTest::newRow("nul") << QString::fromUtf16(u"a\0b", 3) << notCreated;
        QTest::newRow("right-to-left override") << QString::fromUtf16(u"abc\u202Etxt.exe") << notCreated;
        QTest::newRow("left-to-right mark") << QString::fromUtf16(u"a\u200Eb") << notCreated;
        QTest::newRow("arabic letter mark") << QString::fromUtf16(u"a\u061Cb") << notCreated;
        QTest::newRow("isolate") << QString::fromUtf16(u"\u2066ab\u2069") << notCreated;
        QTest::newRow("line separator") << QString::fromUtf16(u"a\u2028b") << notCreated;
        // 120 copies of U+00E9 take 240 UTF-8 bytes, past the 230-byte cut shown by the
        // length-limit rows.
        QTest::newRow("120 accented letters") << QString(120, QChar(0xE9)) << notCreated;
    }
    // "reports" exists first so the taken rows collide with it.
    void refusedNames() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        m_db->createTable(QStringLiteral("reports"), m_controller->readDictionary());
        m_controller->RefreshTableList();
        // The listing covers the whole temporary directory, not just the folder, so a name like
        // "../escape" that would land beside the folder is caught too.
        const QStringList before =
            QDir(m_dir.path(), {}, QDir::Name, QDir::AllEntries | QDir::NoDotAndDotDot).entryList();

        createThroughDialog(name);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].kind, MessageKind::Error);
        QCOMPARE(m_messages[0].text, message);
        QCOMPARE(m_db->tableNames(), QStringList{QStringLiteral("reports")});
        QCOMPARE(QDir(m_dir.path(), {}, QDir::Name, QDir::AllEntries | QDir::NoDotAndDotDot).entryList(),
                 before);
        QVERIFY(m_session->CurrentTableName().isEmpty());
    }

    // Every name the check lets through must be creatable: the scratch file and the journal made
    // from it carry the longest names, and they must fit in 255 bytes.
    void namesAtTheLengthLimit_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("usable");
        // The cut falls between 230 and 231 UTF-8 bytes: 230 ASCII letters pass, 231 fail.
        QTest::newRow("230 ascii") << QString(230, QLatin1Char('a')) << true;
        QTest::newRow("231 ascii") << QString(231, QLatin1Char('a')) << false;
        // U+00E9 is two UTF-8 bytes, so 115 make 230 bytes and pass, while 116 make 232 and fail.
        QTest::newRow("115 accented") << QString(115, QChar(0xE9)) << true;
        QTest::newRow("116 accented") << QString(116, QChar(0xE9)) << false;
        QString emoji;
        for (int i = 0; i < 57; ++i)
            emoji += QString::fromUtf16(u"\U0001F4C8");
        QTest::newRow("57 four-byte characters") << emoji << true;
        QTest::newRow("58 four-byte characters") << emoji + QString::fromUtf16(u"\U0001F4C8") << false;
    }
    void namesAtTheLengthLimit() {
        QFETCH(QString, name);
        QFETCH(bool, usable);
        // The static check and CreateTable, which bypasses the dialog, must agree on every row.
        QCOMPARE(DatabaseFolder::isUsableTableName(name), usable);
        QCOMPARE(m_controller->CreateTable(name), usable);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, usable ? QStringLiteral("Database is created.")
                                            : QStringLiteral("Database is not created."));
        if (!usable) {
            QVERIFY(m_db->tableNames().isEmpty());
            return;
        }
        QCOMPARE(m_session->CurrentTableName(), name);
        // A write makes the journal, the longest name of an open database.
        ReportTable table(*m_db, name);
        // The insert must succeed on the longest accepted name, not just the creation.
        table.insert({{QStringLiteral("Script"), QStringLiteral("kept")}});
        QCOMPARE(table.recordCount(), 1);
    }

    // A database whose name new databases may no longer take (made by an older version or by
    // hand) still opens.
    void existingDatabaseUnderAnOldRuleNameOpens() {
        // The trailing blank is refused for new names, as the refusedNames row shows.
        const QString name = QStringLiteral("Legacy ");
        QVERIFY(!DatabaseFolder::isUsableTableName(name));
        m_db->createTable(QStringLiteral("made"), m_controller->readDictionary());
        // Renaming a file created under a legal name yields a database under a refused name
        // without going through CreateTable.
        QVERIFY(QFile::rename(m_db->tablePath(QStringLiteral("made")), m_db->tablePath(name)));
        m_controller->RefreshTableList();
        // Picking the entry opens it through the controller; the empty message list shows no
        // validation ran on open.
        m_combo->setCurrentIndex(m_combo->findText(name));
        QCOMPARE(m_session->CurrentTableName(), name);
        QCOMPARE(m_loaded, QStringList{name});
        QVERIFY(m_messages.isEmpty());
    }

    // A refused name reaches the log escaped: one line, no raw line break or NUL in the file.
    void refusedNameIsEscapedInTheLog() {
        TraceLog log;
        QVERIFY(log.open(m_dir.path() + QStringLiteral("/log.txt")));
        installTraceLog(&log);
        // The guard uninstalls the log even when a failing QVERIFY returns early, so the
        // stack-allocated log is never left installed.
        const auto uninstall = qScopeGuard([] { installTraceLog(nullptr); });
        // The name carries a line break followed by a fake timestamp, a NUL and U+202E, each of
        // which must be escaped.
        QVERIFY(!m_controller->CreateTable(QStringLiteral("evil\n12:00:00.000 forged") + QChar(0) +
                                           QChar(0x202E)));
        // Closing flushes the log before the file is read back.
        log.close();
        QFile file(m_dir.path() + QStringLiteral("/log.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains('\0'));
        // Every line feed must belong to a CRLF pair, so a bare line feed from the name would
        // fail.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QVERIFY(!bytes.contains("\n12:00:00.000 forged"));
        QVERIFY(bytes.contains("Create Table evil\\u000a12:00:00.000 forged\\u0000\\u202e\r\n"));
    }

    // An empty or damaged dictionary file is named as the fault, never passed off as a fault of the
    // healthy database being opened or created.
    void faultyDictionaryIsNamed_data() {
        // Damaged rows give only the start of the fault, because details in parentheses follow.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("fault");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("the file is empty.");
        QTest::newRow("blank lines") << QByteArray("\r\n  \r\n") << QStringLiteral("the file is empty.");
        QTest::newRow("garbage") << QByteArray("\x01\x02garbage;;")
                                 << QStringLiteral("the file is damaged (");
        // Valid SQL that lacks the expected table still counts as damaged.
        QTest::newRow("no report table")
            << QByteArray("CREATE TABLE Other (Id INTEGER);") << QStringLiteral("the file is damaged (");
    }
    void faultyDictionaryIsNamed() {
        QFETCH(QByteArray, content);
        QFETCH(QString, fault);
        // Made with the good dictionary before the file is overwritten, so the database itself is
        // healthy.
        m_db->createTable(QStringLiteral("healthy"), m_controller->readDictionary());
        const QString path = m_dir.path() + QStringLiteral("/dictionary");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        // A second chooser, session and controller read the bad dictionary, leaving the fixture's
        // controller on the good one.
        auto* combo = new QComboBox(m_window.get());
        ReportSession session;
        DatabaseController controller(*m_db, path, session, combo, m_window.get());
        controller.RefreshTableList();
        // Open failures here go to the application's error handler, which gets its own presenter
        // writing into the same message list.
        auto& handler = static_cast<shell::Application*>(qApp)->errorHandler();
        handler.setPresenter([this](const QString& text) { m_messages.append({MessageKind::Error, text}); });
        const auto unset = qScopeGuard([&] { handler.setPresenter({}); });

        const QString expected =
            QStringLiteral("Stratovault cannot read the dictionary file %1: %2").arg(path, fault);
        // Choosing from the event loop lets the failure travel the handler's path; QTRY_COMPARE
        // keeps spinning the loop until the message arrives or the wait times out.
        QTimer::singleShot(0, combo,
                           [&] { combo->setCurrentIndex(combo->findText(QStringLiteral("healthy"))); });
        QTRY_COMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].text.startsWith(expected), qPrintable(m_messages[0].text));
        // The full text must end with a period even after the parenthesised details.
        QVERIFY(m_messages[0].text.endsWith(QLatin1Char('.')));
        QVERIFY(session.CurrentTableName().isEmpty());
        // The database itself is untouched and still opens with the good dictionary.
        QCOMPARE(m_db->dictionaryOf(QStringLiteral("healthy")), m_controller->readDictionary());

        m_messages.clear();
        // Creating with the bad dictionary fails with the generic refusal and leaves no table
        // behind.
        QVERIFY(!controller.CreateTable(QStringLiteral("fresh")));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QStringLiteral("Database is not created."));
        QVERIFY(!m_db->tableExists(QStringLiteral("fresh")));
    }

    void deleteClearsChooserAndViews() {
        createThroughDialog(QStringLiteral("A"));
        createThroughDialog(QStringLiteral("B"));
        // Creating B may have closed A; only closes caused by the deletion count below.
        m_clears = 0;
        // With confirmation refused, the open database B must survive.
        m_confirm = false;
        m_controller->deleteDatabase();
        QVERIFY(m_db->tableExists(QStringLiteral("B")));

        m_confirm = true;
        m_controller->deleteDatabase();
        QVERIFY(!m_db->tableExists(QStringLiteral("B")));
        // After deletion nothing is chosen, and the chooser holds only A.
        QCOMPARE(m_combo->currentIndex(), -1);
        QVERIFY(m_combo->currentText().isEmpty());
        QCOMPARE(m_combo->count(), 1);
        QVERIFY(m_session->CurrentTableName().isEmpty());
        QVERIFY(m_clears > 0);
    }

    // The dialog offers the open database, or the first one when none is open; Enter opens it, Esc
    // changes nothing.
    void loadDialogOffersTheOpenOrTheFirstDatabase() {
        // Created as b then a, so the dialog's choice of "a" comes from sorted order, not creation
        // order.
        m_db->createTable(QStringLiteral("b"), Dictionary::fromFile(dictionaryPath()));
        m_db->createTable(QStringLiteral("a"), Dictionary::fromFile(dictionaryPath()));
        m_controller->RefreshTableList();
        // Refresh chose nothing, so no database is open when the dialog runs.
        QCOMPARE(m_combo->currentIndex(), -1);
        // Records the name the dialog's combo offers, then presses the key; offered is written
        // before the dialog closes and exec returns.
        const auto answer = [](Qt::Key key, QString* offered) {
            QTimer::singleShot(0, [key, offered] {
                auto* dialog = qobject_cast<TFormLoadDatabase*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                *offered = dialog->findChild<QComboBox*>()->currentText();
                QTest::keyClick(dialog, key);
            });
        };
        QString offered;
        answer(Qt::Key_Return, &offered);
        m_controller->execLoadDialog();
        QCOMPARE(offered, QStringLiteral("a"));
        QCOMPARE(m_loaded, QStringList{"a"});

        // Opening b through the chooser makes it the open database the dialog should offer.
        m_combo->setCurrentIndex(m_combo->findText(QStringLiteral("b")));
        m_loaded.clear();
        answer(Qt::Key_Escape, &offered);
        m_controller->execLoadDialog();
        QCOMPARE(offered, QStringLiteral("b"));
        // Escape opens nothing and leaves the chooser on b.
        QVERIFY(m_loaded.isEmpty());
        QCOMPARE(m_combo->currentText(), QStringLiteral("b"));
    }

    void choosingTheOpenDatabaseAgainChangesNothing() {
        createThroughDialog(QStringLiteral("A"));
        const int index = m_combo->currentIndex();
        m_loaded.clear();
        // QComboBox emits no change signal when the index is already current, so the open database
        // must not be reopened.
        m_combo->setCurrentIndex(index);
        QVERIFY(m_loaded.isEmpty());
    }

    void refreshSortsWithoutCaseAndOpensNothing() {
        const Dictionary dictionary = m_controller->readDictionary();
        for (const char* name : {"beta", "Alpha", "gamma"})
            m_db->createTable(QLatin1String(name), dictionary);
        m_controller->RefreshTableList();
        QCOMPARE(m_combo->itemText(0), QStringLiteral("Alpha"));
        QCOMPARE(m_combo->itemText(2), QStringLiteral("gamma"));
        // Refresh lists tables but chooses none and opens nothing.
        QCOMPARE(m_combo->currentIndex(), -1);
        QVERIFY(m_loaded.isEmpty());
    }

    void olderTableIsRestructuredOnOpen() {
        QFile file(dictionaryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString oldSql = QString::fromUtf8(file.readAll());
        // The two removals take the column out of its definition line and out of a column list,
        // giving an older schema.
        oldSql.remove(QStringLiteral("    LuckCoefficient REAL,\n"));
        oldSql.remove(QStringLiteral(" LuckCoefficient,"));
        m_db->createTable(QStringLiteral("old"), Dictionary::fromSql(oldSql));
        qint64 id = 0;
        {
            // Scoped so this handle is closed before the controller opens the database.
            ReportTable table(*m_db, QStringLiteral("old"));
            id = table.insert(
                {{QStringLiteral("Script"), QStringLiteral("Trend")}, {QStringLiteral("SharpeRatio"), 1.75}});
        }
        m_controller->RefreshTableList();
        m_combo->setCurrentIndex(m_combo->findText(QStringLiteral("old")));
        QCOMPARE(m_session->CurrentTableName(), QStringLiteral("old"));
        // Opening brought the table's dictionary up to the current one.
        QVERIFY(m_db->dictionaryOf(QStringLiteral("old")) == m_controller->readDictionary());
        ReportTable table(*m_db, QStringLiteral("old"));
        // Rows written under the old schema keep their values after the restructuring.
        QCOMPARE(table.readField(id, QStringLiteral("SharpeRatio")).toDouble(), 1.75);
        QCOMPARE(table.readField(id, QStringLiteral("Script")).toString(), QStringLiteral("Trend"));
    }

    void vanishedDatabaseIsReported() {
        createThroughDialog(QStringLiteral("A"));
        createThroughDialog(QStringLiteral("B"));
        m_messages.clear();
        // A is removed behind the controller's back while it still appears in the chooser.
        m_db->deleteTable(QStringLiteral("A"));
        m_combo->setCurrentIndex(m_combo->findText(QStringLiteral("A")));
        QCOMPARE(m_messages.size(), 1);
        // The expected text, trailing spaces included, must match exactly.
        QCOMPARE(m_messages[0].text, QStringLiteral("Database does not exists.         "));
        // B was left before A was tried: nothing may go on into the database the chooser no longer shows.
        QVERIFY(m_session->CurrentTableName().isEmpty());
        // Nothing chosen, so choosing A again (once it is back) tries again.
        QCOMPARE(m_combo->currentIndex(), -1);
    }

    void fileThatIsNotADatabaseShowsAnErrorBox() {
        QFile bad(m_db->tablePath(QStringLiteral("broken")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // Eight kilobytes of 'z' under a table path makes an entry the chooser lists but that is
        // not a database.
        bad.write(QByteArray(8192, 'z'));
        bad.close();
        m_controller->RefreshTableList();

        m_messages.clear();
        // Chosen from inside the event loop, as a user's pick would be.
        QTimer::singleShot(0, m_combo,
                           [this] { m_combo->setCurrentIndex(m_combo->findText(QStringLiteral("broken"))); });
        QTRY_COMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text,
                 QStringLiteral(
                     "Stratovault cannot read database broken: the file is damaged or not a database."));
        QVERIFY(m_session->CurrentTableName().isEmpty());
        // The file keeps its size, so the failed open did not truncate or rewrite it.
        QCOMPARE(bad.size(), 8192); // left alone
    }
};

SV_TEST_APP_MAIN(TestDatabases)
#include "tst_databases.moc"
