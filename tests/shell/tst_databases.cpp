#include "testapp.h"

#include "common/messagebox.h"
#include "store/databasecontroller.h"
#include "store/databasedialogs.h"
#include "store/databasefolder.h"
#include "store/reporttable.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

using namespace sv;
using namespace sv::store;

class TestDatabases : public QObject {
    Q_OBJECT

private:
    struct Message {
        MessageKind kind;
        QString text;
    };

    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseFolder> m_db;
    std::unique_ptr<QWidget> m_window;
    QComboBox* m_combo = nullptr;
    DatabaseController* m_controller = nullptr;
    QList<Message> m_messages;
    int m_clears = 0;
    QStringList m_loaded;
    bool m_confirm = true;

    [[nodiscard]] QString dictionaryPath() const { return QStringLiteral(SV_RESOURCES_DIR "/dictionary"); }

    void createThroughDialog(const QString& name) {
        TFormCreateDatabase dialog(*m_controller, m_window.get());
        dialog.nameEdit()->setText(name);
        dialog.accept();
    }

private Q_SLOTS:
    void init() {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<DatabaseFolder>(m_dir.path() + QStringLiteral("/db"));
        for (const QString& name : m_db->tableNames())
            m_db->deleteTable(name);
        m_window = std::make_unique<QWidget>();
        m_combo = new QComboBox(m_window.get());
        m_controller = new DatabaseController(*m_db, dictionaryPath(), m_combo, m_window.get());
        m_controller->clearAll = [this] { ++m_clears; };
        m_controller->loadReportTree = [this](const QString& name) {
            m_controller->ensureCurrentSchema(name);
            m_loaded << name;
        };
        m_messages.clear();
        m_clears = 0;
        m_loaded.clear();
        m_confirm = true;
        setMessagePresenter([this](MessageKind kind, const QString& text) {
            m_messages.append({kind, text});
            return kind == MessageKind::Confirmation ? m_confirm : true;
        });
        m_controller->RefreshTableList();
    }

    void cleanup() { setMessagePresenter({}); }

    void createOpensTheNewEmptyDatabase() {
        createThroughDialog(QStringLiteral("Momentum"));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QStringLiteral("Database is created."));
        QCOMPARE(m_controller->currentTableName(), QStringLiteral("Momentum"));
        QCOMPARE(m_combo->currentText(), QStringLiteral("Momentum"));
        QCOMPARE(m_loaded, QStringList{QStringLiteral("Momentum")});
        ReportTable table(*m_db, QStringLiteral("Momentum"));
        QCOMPARE(table.recordCount(), 0);
    }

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
    }
    void refusedNames() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        m_db->createTable(QStringLiteral("reports"), m_controller->readDictionary());
        m_controller->RefreshTableList();
        const QStringList before =
            QDir(m_dir.path(), {}, QDir::Name, QDir::AllEntries | QDir::NoDotAndDotDot).entryList();

        createThroughDialog(name);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].kind, MessageKind::Error);
        QCOMPARE(m_messages[0].text, message);
        QCOMPARE(m_db->tableNames(), QStringList{QStringLiteral("reports")});
        QCOMPARE(QDir(m_dir.path(), {}, QDir::Name, QDir::AllEntries | QDir::NoDotAndDotDot).entryList(),
                 before);
        QVERIFY(m_controller->currentTableName().isEmpty());
    }

    void deleteClearsChooserAndViews() {
        createThroughDialog(QStringLiteral("A"));
        createThroughDialog(QStringLiteral("B"));
        m_clears = 0;
        m_confirm = false;
        m_controller->DeleteDatabase();
        QVERIFY(m_db->tableExists(QStringLiteral("B")));

        m_confirm = true;
        m_controller->DeleteDatabase();
        QVERIFY(!m_db->tableExists(QStringLiteral("B")));
        QCOMPARE(m_combo->currentIndex(), -1);
        QVERIFY(m_combo->currentText().isEmpty());
        QCOMPARE(m_combo->count(), 1);
        QVERIFY(m_controller->currentTableName().isEmpty());
        QVERIFY(m_clears > 0);
    }

    void choosingTheOpenDatabaseAgainChangesNothing() {
        createThroughDialog(QStringLiteral("A"));
        const int index = m_combo->currentIndex();
        m_loaded.clear();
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
        QCOMPARE(m_combo->currentIndex(), -1);
        QVERIFY(m_loaded.isEmpty());
    }

    void olderTableIsRestructuredOnOpen() {
        QFile file(dictionaryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString oldSql = QString::fromUtf8(file.readAll());
        oldSql.remove(QStringLiteral("    LuckCoefficient REAL,\n"));
        oldSql.remove(QStringLiteral(" LuckCoefficient,"));
        m_db->createTable(QStringLiteral("old"), Dictionary::fromSql(oldSql));
        qint64 id = 0;
        {
            ReportTable table(*m_db, QStringLiteral("old"));
            id = table.insert(
                {{QStringLiteral("Script"), QStringLiteral("Trend")}, {QStringLiteral("SharpeRatio"), 1.75}});
        }
        m_controller->RefreshTableList();
        m_combo->setCurrentIndex(m_combo->findText(QStringLiteral("old")));
        QCOMPARE(m_controller->currentTableName(), QStringLiteral("old"));
        QVERIFY(m_db->dictionaryOf(QStringLiteral("old")) == m_controller->readDictionary());
        ReportTable table(*m_db, QStringLiteral("old"));
        QCOMPARE(table.readField(id, QStringLiteral("SharpeRatio")).toDouble(), 1.75);
        QCOMPARE(table.readField(id, QStringLiteral("Script")).toString(), QStringLiteral("Trend"));
    }

    void vanishedDatabaseIsReported() {
        createThroughDialog(QStringLiteral("A"));
        createThroughDialog(QStringLiteral("B"));
        m_messages.clear();
        m_db->deleteTable(QStringLiteral("A"));
        m_combo->setCurrentIndex(m_combo->findText(QStringLiteral("A")));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QStringLiteral("Database does not exists.         "));
        // B was left before A was tried: nothing may go on into the database the chooser no longer shows.
        QVERIFY(m_controller->currentTableName().isEmpty());
        // Nothing chosen, so choosing A again (once it is back) tries again.
        QCOMPARE(m_combo->currentIndex(), -1);
    }

    void fileThatIsNotADatabaseShowsAnErrorBox() {
        QFile bad(m_db->tablePath(QStringLiteral("broken")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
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
        QVERIFY(m_controller->currentTableName().isEmpty());
        QCOMPARE(bad.size(), 8192); // left alone
    }
};

SV_TEST_APP_MAIN(TestDatabases)
#include "tst_databases.moc"
