/*
 * Exercises a folder that keeps each report table as its own SQLite file, and the ReportTable that
 * reads and writes one of them: creating, listing and deleting tables, name checks, inserts, reads
 * and updates by field name, group lookups, ordered scans, note flags, restructuring to a new
 * dictionary, and the errors for crashed, corrupt, read-only and missing files. init runs before
 * every test slot, builds a fresh DatabaseFolder under the temporary directory, reloads the
 * current dictionary and deletes every table an earlier slot left, so each slot starts from an
 * empty folder. Several tests close their ReportTable in an inner block before restructuring or
 * reopening the same table.
 */
#include "store/blobs.h"
#include "store/databasefolder.h"
#include "store/reporttable.h"
#include "store/sqlite.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sv::store;

class TestReportTable : public QObject {
    Q_OBJECT

private:
    // One temporary directory serves all slots; the database folder is its "db" subdirectory, so
    // its root holds no files of its own.
    QTemporaryDir m_dir;
    // Replaced in init before every slot.
    std::unique_ptr<DatabaseFolder> m_db;
    Dictionary m_dictionary;

    // SV_RESOURCES_DIR comes from the build; without the dictionary no test can run, so qFatal
    // ends the whole run.
    static QString currentDictionarySql() {
        QFile file(QStringLiteral(SV_RESOURCES_DIR "/dictionary"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("dictionary missing");
        return QString::fromUtf8(file.readAll());
    }

private Q_SLOTS:
    void init() {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<DatabaseFolder>(m_dir.path() + QStringLiteral("/db"));
        m_dictionary = Dictionary::fromSql(currentDictionarySql());
        // Removes tables left by the previous slot, because the folder outlives each slot.
        for (const QString& name : m_db->tableNames())
            m_db->deleteTable(name);
    }

    // A kill in the middle of a write leaves the file and a hot journal. The first open must roll
    // the journal back, which only a read-write connection can: the last committed state returns.
    void interruptedWriteOpensWithItsLastCommittedState() {
        // One committed row, "kept", is the state the crashed copy must return to.
        m_db->createTable(QStringLiteral("src"), m_dictionary);
        ReportTable(*m_db, QStringLiteral("src"))
            .insert({{QStringLiteral("Script"), QStringLiteral("kept")}});
        const QString source = m_db->tablePath(QStringLiteral("src"));
        const QString copy = m_db->tablePath(QStringLiteral("crashed"));
        {
            Connection writer(source, Connection::Mode::ReadWrite);
            // A one-page cache makes SQLite spill changed pages into the database file before
            // commit, so the file holds uncommitted pages while the rollback journal is still
            // beside it.
            writer.exec(QStringLiteral("PRAGMA cache_size=1"));
            writer.exec(QStringLiteral("BEGIN"));
            // 200 rows with 4000-byte zeroblobs, about 800 KB, far more than one cached page, so
            // the spill surely happens.
            for (int i = 0; i < 200; ++i)
                writer.exec(
                    QStringLiteral("INSERT INTO Reports(Script, NoteBlob) VALUES('lost', zeroblob(4000))"));
            // The files as a kill would leave them: changed pages in the file, the journal beside it.
            QVERIFY(QFile::exists(source + QStringLiteral("-journal")));
            // Both files are copied while the transaction is still open, a snapshot of a write cut
            // off mid-way.
            QVERIFY(QFile::copy(source, copy));
            QVERIFY(QFile::copy(source + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
            // Only the source is rolled back; the copy keeps its hot journal.
            writer.exec(QStringLiteral("ROLLBACK"));
        }
        QCOMPARE(m_db->dictionaryOf(QStringLiteral("crashed")), m_db->dictionaryOf(QStringLiteral("src")));
        ReportTable table(*m_db, QStringLiteral("crashed"));
        // One row means the journal was rolled back on open: the 200 "lost" rows are gone.
        QCOMPARE(table.recordCount(), 1);
        // integrity_check returns the single row "ok" when the file is sound.
        Statement check(table.connection(), QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(check.step());
        QCOMPARE(check.columnValue(0).toString(), QStringLiteral("ok"));
    }

    void createListDelete() {
        m_db->createTable(QStringLiteral("beta"), m_dictionary);
        m_db->createTable(QStringLiteral("Alpha"), m_dictionary);
        QStringList names = m_db->tableNames();
        // Sorted here, so the test relies on no order from tableNames.
        names.sort(Qt::CaseInsensitive);
        QCOMPARE(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta")}));
        QVERIFY(m_db->tableExists(QStringLiteral("beta")));
        // Names are matched case-sensitively: "Beta" is not the table "beta".
        QVERIFY(!m_db->tableExists(QStringLiteral("Beta")));
        QVERIFY(m_db->dictionaryOf(QStringLiteral("beta")) == m_dictionary);

        // Creating a name that already exists throws instead of replacing the table.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->createTable(QStringLiteral("beta"), m_dictionary));
        m_db->deleteTable(QStringLiteral("beta"));
        QCOMPARE(m_db->tableNames(), QStringList{QStringLiteral("Alpha")});
    }

    void unusableNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("usable");
        QTest::newRow("plain") << QStringLiteral("My tests 2024") << true;
        // An apostrophe and non-ASCII letters are allowed; path separators, dot names, control
        // characters, empty names and overlong ones are not.
        QTest::newRow("quote") << QStringLiteral("Bob's") << true;
        QTest::newRow("unicode") << QStringLiteral("Тест") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dotdot") << QStringLiteral("..") << false;
        QTest::newRow("slash") << QStringLiteral("../evil") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        QTest::newRow("control") << QStringLiteral("a\nb") << false;
        // 250 characters is beyond the limit.
        QTest::newRow("too long") << QString(250, QLatin1Char('x')) << false;
    }
    void unusableNames() {
        QFETCH(QString, name);
        QFETCH(bool, usable);
        QCOMPARE(DatabaseFolder::isUsableTableName(name), usable);
        if (!usable) {
            QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->createTable(name, m_dictionary));
            // The folder root must stay empty, so a name such as "../evil" did not create a file
            // outside the database folder.
            QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), 0);
        }
    }

    void idsAreNeverReused() {
        m_db->createTable(QStringLiteral("t"), m_dictionary);
        ReportTable table(*m_db, QStringLiteral("t"));
        const qint64 a = table.insert({{QStringLiteral("Script"), QStringLiteral("A")}});
        const qint64 b = table.insert({{QStringLiteral("Script"), QStringLiteral("B")}});
        QVERIFY(a > 0 && b > a);
        QCOMPARE(table.remove({b}), 1);
        // c is above b even though b was removed, so the highest id ever used is not handed out
        // again.
        const qint64 c = table.insert({{QStringLiteral("Script"), QStringLiteral("C")}});
        QVERIFY(c > b);
        // locate finds the surviving row and not the removed one.
        QVERIFY(table.locate(a));
        QVERIFY(!table.locate(b));
    }

    void fieldsByNameIgnoreCaseAndTextIsCut() {
        m_db->createTable(QStringLiteral("t"), m_dictionary);
        ReportTable table(*m_db, QStringLiteral("t"));
        const QString longName(60, QLatin1Char('s'));
        // Field names match in any case: "maxdrawdown" and "SCRIPT" reach MaxDrawDown and Script.
        const qint64 id = table.insert({{QStringLiteral("maxdrawdown"), -12.5},
                                        {QStringLiteral("SCRIPT"), longName},
                                        {QStringLiteral("Trades"), 42}});
        QCOMPARE(table.readField(id, QStringLiteral("MaxDrawDown")).toDouble(), -12.5);
        // Script text is cut to 50 characters: the 60-character name reads back as its first 50.
        QCOMPARE(table.readField(id, QStringLiteral("script")).toString(), longName.left(50));
        QCOMPARE(table.readField(id, QStringLiteral("trades")).toInt(), 42);
        // A field that was never written reads back as null.
        QVERIFY(table.readField(id, QStringLiteral("NetProfit")).isNull());
        // A name that is not in the dictionary throws instead of reaching the SQL.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 table.readField(id, QStringLiteral("Id; DROP TABLE Reports")));
    }

    void blobsReplaceWholeContentAndKeepNullApart() {
        m_db->createTable(QStringLiteral("t"), m_dictionary);
        ReportTable table(*m_db, QStringLiteral("t"));
        const qint64 id = table.insert({{QStringLiteral("NoteBlob"), QByteArray("long old note\r\n")}});
        QVERIFY(table.update(id, {{QStringLiteral("NoteBlob"), QByteArray("new\r\n")},
                                  {QStringLiteral("ScriptBlob"), QByteArray()}}));
        // The shorter new note replaces the whole old one; no tail of "long old note" remains.
        QCOMPARE(table.readField(id, QStringLiteral("NoteBlob")).toByteArray(), QByteArray("new\r\n"));
        const QVariant script = table.readField(id, QStringLiteral("ScriptBlob"));
        QVERIFY(!script.isNull());
        QCOMPARE(script.toByteArray().size(), 0);
        // A blob never written stays null, unlike the empty ScriptBlob.
        QVERIFY(table.readField(id, QStringLiteral("TradesBlob")).isNull());
        // update returns false for an id that has no row.
        QVERIFY(!table.update(id + 100, {{QStringLiteral("NoteBlob"), QByteArray("x")}}));
    }

    void groupsBindNamesLiterally() {
        m_db->createTable(QStringLiteral("t"), m_dictionary);
        ReportTable table(*m_db, QStringLiteral("t"));
        // Quotes, a comment marker and a semicolon in a value must match as plain text.
        const QString script = QStringLiteral("O'Neil's \"best\" -- ; DROP TABLE Reports");
        const qint64 cs1 = table.insert(
            {{QStringLiteral("Script"), script}, {QStringLiteral("SymbolName"), QStringLiteral("MSFT")}});
        // Un1 set to 1 marks this row as a simulator report; the other two leave it null.
        const qint64 sim = table.insert({{QStringLiteral("Un1"), 1},
                                         {QStringLiteral("Script"), script},
                                         {QStringLiteral("SymbolName"), QStringLiteral("MSFT")}});
        const qint64 cs2 = table.insert(
            {{QStringLiteral("Script"), script}, {QStringLiteral("SymbolName"), QStringLiteral("MSFT")}});

        // A GroupKey with nullopt for Un1 matches only rows whose Un1 is null.
        const GroupKey chartScript{std::nullopt, script, QStringLiteral("MSFT")};
        const GroupKey simulator{1, script, QStringLiteral("MSFT")};
        // lookup gives the first matching id, cs1; filter gives both chart-script rows in id
        // order.
        QCOMPARE(table.lookup(chartScript), std::optional<qint64>(cs1));
        QCOMPARE(table.filter(chartScript), (QList<qint64>{cs1, cs2}));
        QCOMPARE(table.filter(simulator), QList<qint64>{sim});
        // A prefix of the script does not match.
        QVERIFY(!table.lookup({std::nullopt, QStringLiteral("O'Neil"), QStringLiteral("MSFT")}));
        // Three rows remain, so nothing in the script text was run as SQL.
        QCOMPARE(table.recordCount(), 3);
    }

    void scanInTreeOrderGroupsKinds() {
        m_db->createTable(QStringLiteral("t"), m_dictionary);
        ReportTable table(*m_db, QStringLiteral("t"));
        table.insert({{QStringLiteral("Un1"), 1}, {QStringLiteral("Script"), QStringLiteral("A")}});
        table.insert({{QStringLiteral("Script"), QStringLiteral("B")}});
        table.insert({{QStringLiteral("Un1"), 1}, {QStringLiteral("Script"), QStringLiteral("B")}});
        table.insert({{QStringLiteral("Script"), QStringLiteral("A")}});
        QStringList seen;
        // Tree order puts the rows with null Un1 first, then sorts by Script inside each kind.
        table.scan({QStringLiteral("Un1"), QStringLiteral("Script")}, ReportTable::Order::Tree,
                   [&](const Statement& row) {
                       seen << (row.isNull(0) ? QStringLiteral("-") : QStringLiteral("1")) +
                                   row.columnText(1);
                   });
        // Inserted as 1A, -B, 1B, -A, the rows come back as -A, -B, 1A, 1B.
        QCOMPARE(seen, (QStringList{"-A", "-B", "1A", "1B"}));
    }

    // The tree marks notes from the scan's flag and shows firstVisibleLine as the tooltip: for every note
    // written through encodeNoteBlob both must agree on which notes are there.
    void noteFlagAgreesWithFirstVisibleLine_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("headline");
        QTest::newRow("no lines") << QStringList() << QString();
        QTest::newRow("one empty line") << QStringList{""} << QString();
        // Lines of spaces and tabs count as empty: no headline.
        QTest::newRow("blank lines") << QStringList{"", " \t", "  "} << QString();
        QTest::newRow("text after blank lines")
            << QStringList{"", "\t  Try a wider stop ", "second"} << QStringLiteral("Try a wider stop");
        QTest::newRow("non-ASCII") << QStringList{QStringLiteral("\u00e9t\u00e9 2025")}
                                   << QStringLiteral("\u00e9t\u00e9 2025");
    }
    void noteFlagAgreesWithFirstVisibleLine() {
        QFETCH(QStringList, lines);
        QFETCH(QString, headline);
        m_db->createTable(QStringLiteral("t"), m_dictionary);
        ReportTable table(*m_db, QStringLiteral("t"));
        // This row's flag must be 0, since its note was never written.
        table.insert({}); // a report whose note was never written
        const qint64 id = table.insert({{QStringLiteral("NoteBlob"), encodeNoteBlob(lines)}});
        QCOMPARE(firstVisibleLine(table.readField(id, QStringLiteral("NoteBlob")).toByteArray()), headline);
        QList<int> flags;
        // NoteFlag::Last appends the flag after the requested columns, so with only Id requested
        // it is column 1.
        table.scan(
            {QStringLiteral("Id")}, ReportTable::Order::Id,
            [&](const Statement& row) { flags << int(row.columnInt(1)); }, ReportTable::NoteFlag::Last);
        // The never-written row gives 0; the encoded note gives 1 exactly when a visible headline
        // exists.
        QCOMPARE(flags, (QList<int>{0, headline.isEmpty() ? 0 : 1}));
    }

    void restructureKeepsEveryValue() {
        // A table made by an older program: one metric column missing, the blobs in another order.
        QString oldSql = currentDictionarySql();
        // The column is removed from its definition and from its other mention in the SQL.
        oldSql.remove(QStringLiteral("    EquityDropRatio REAL,\n"));
        oldSql.remove(QStringLiteral(", EquityDropRatio"));
        // The two blobs swap places, so the columns must be copied by name, not by position.
        oldSql.replace(QStringLiteral("    ScriptBlob BLOB,\n    NoteBlob BLOB"),
                       QStringLiteral("    NoteBlob BLOB,\n    ScriptBlob BLOB"));
        const Dictionary old = Dictionary::fromSql(oldSql);
        // Confirms the old dictionary differs, so a restructure is needed.
        QVERIFY(!(old == m_dictionary));
        m_db->createTable(QStringLiteral("old"), old);
        qint64 last = 0;
        {
            ReportTable table(*m_db, QStringLiteral("old"));
            // Five rows with NetProfit 100.25 * i; last ends as the id of row i = 4.
            for (int i = 0; i < 5; ++i)
                last =
                    table.insert({{QStringLiteral("Script"), QStringLiteral("S%1").arg(i)},
                                  {QStringLiteral("NetProfit"), 100.25 * i},
                                  {QStringLiteral("NoteBlob"), QByteArray("note ") + QByteArray::number(i)},
                                  {QStringLiteral("ScriptBlob"), QByteArray("script")}});
            // Removing the last row leaves 4 rows and a highest-used id that must not come back.
            table.remove({last});
        }
        auto task = m_db->startRestructure(QStringLiteral("old"), m_dictionary);
        // QTRY_VERIFY keeps the event loop running while it polls, so the background work can
        // finish.
        QTRY_VERIFY(task->isFinished());
        // finish completes the restructure once the task reports it is finished.
        task->finish();

        QVERIFY(m_db->dictionaryOf(QStringLiteral("old")) == m_dictionary);
        ReportTable table(*m_db, QStringLiteral("old"));
        QCOMPARE(table.recordCount(), 4);
        // Ids are consecutive here, so last - 2 is row i = 2.
        const auto row =
            table.read(last - 2, {QStringLiteral("Script"), QStringLiteral("NetProfit"),
                                  QStringLiteral("NoteBlob"), QStringLiteral("EquityDropRatio")});
        QVERIFY(row.has_value());
        QCOMPARE(row->at(0).second.toString(), QStringLiteral("S2"));
        // 100.25 * 2 = 200.5 comes through unchanged.
        QCOMPARE(row->at(1).second.toDouble(), 200.5);
        QCOMPARE(row->at(2).second.toByteArray(), QByteArray("note 2"));
        // The column that did not exist before is null for old rows.
        QVERIFY(row->at(3).second.isNull());
        // Even after the rebuild, the removed id is not reused.
        QVERIFY(table.insert({}) > last);
    }

    void failedRestructureLeavesTableAsItWas() {
        m_db->createTable(QStringLiteral("t"), m_dictionary);
        {
            ReportTable table(*m_db, QStringLiteral("t"));
            table.insert({{QStringLiteral("Script"), QStringLiteral("keep me")}});
        }
        QString badSql = currentDictionarySql();
        // A NOT NULL column with no default cannot be filled for the existing row, so the copy
        // fails.
        badSql.replace(QStringLiteral("    Rating INTEGER,"),
                       QStringLiteral("    Rating INTEGER,\n    Extra INTEGER NOT NULL,"));
        auto task = m_db->startRestructure(QStringLiteral("t"), Dictionary::fromSql(badSql));
        QTRY_VERIFY(task->isFinished());
        // The failure is reported by finish, not by startRestructure.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, task->finish());

        // The table keeps its old dictionary and its row.
        QVERIFY(m_db->dictionaryOf(QStringLiteral("t")) == m_dictionary);
        ReportTable table(*m_db, QStringLiteral("t"));
        QCOMPARE(table.recordCount(), 1);
        // The first row inserted into a fresh table has id 1.
        QCOMPARE(table.readField(1, QStringLiteral("Script")).toString(), QStringLiteral("keep me"));
    }

    void fileThatIsNotADatabaseGivesClearError() {
        QFile bad(m_db->tablePath(QStringLiteral("broken")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x', with no SQLite header.
        bad.write(QByteArray(4096, 'x'));
        bad.close();
        // tableExists is satisfied by the file alone.
        QVERIFY(m_db->tableExists(QStringLiteral("broken")));
        try {
            ReportTable table(*m_db, QStringLiteral("broken"));
            QFAIL("opened a file that is not a database");
        } catch (const DatabaseError& e) {
            // The file is rejected when the table is opened, and e.what() is printed if the check
            // fails.
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("not a database")), e.what());
        }
    }

    // A database that cannot be written says so and what to do, with the file's path; nothing changes.
    void readOnlyDatabaseSaysWhatToDo() {
        m_db->createTable(QStringLiteral("locked"), m_dictionary);
        ReportTable table(*m_db, QStringLiteral("locked"));
        const qint64 id = table.insert({{QStringLiteral("Script"), QStringLiteral("kept")}});
        // Root writes through file permissions; the connection's own read-only switch gives the same error.
        table.connection().exec(QStringLiteral("PRAGMA query_only = 1"));
        try {
            table.update(id, {{QStringLiteral("Script"), QStringLiteral("changed")}});
            QFAIL("wrote a read-only database");
        } catch (const DatabaseError& e) {
            const QString message = QString::fromUtf8(e.what());
            // The message must name the problem, the way out and the file's path.
            QVERIFY2(message.contains(QStringLiteral("cannot be written")) &&
                         message.contains(QStringLiteral("writable")) &&
                         message.contains(m_db->tablePath(QStringLiteral("locked"))),
                     e.what());
        }
        // The refused update left the value as it was.
        QCOMPARE(table.readField(id, QStringLiteral("Script")).toString(), QStringLiteral("kept"));
    }

    void missingTableRefused() {
        // Opening a table that does not exist throws.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ReportTable(*m_db, QStringLiteral("nothing")));
        // The failed open created no file.
        QVERIFY(!QFile::exists(m_db->tablePath(QStringLiteral("nothing"))));
    }
};

// Runs the slots with a core application only, no GUI.
QTEST_GUILESS_MAIN(TestReportTable)
#include "tst_reporttable.moc"
