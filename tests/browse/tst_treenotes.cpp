// The note marks of the reports tree: right for reports with and without a note, after notes are
// written and emptied, in a database that has the index of noted reports, in one of an older program
// that lacks it, and in one that cannot be written.
#include "browse/reporttreemodel.h"
#include "store/blobs.h"
#include "store/databasefolder.h"
#include "store/reporttable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace sv;
using store::Connection;
using store::ReportTable;

namespace {

const QString kTable = QStringLiteral("t");
const QString kNote = QStringLiteral("NoteBlob");

// The Ids the tree marks, ascending.
QList<qint64> markedIds(ReportTable& table) {
    browse::ReportTreeModel::Builder builder;
    builder.addTable(table);
    browse::ReportTreeModel model;
    model.reset(std::move(builder));
    QList<qint64> marked;
    for (qint64 id = 1; id <= 5; ++id) {
        const QModelIndex at = model.indexOfId(id);
        if (!at.isValid())
            qFatal("report %lld missing from the tree", static_cast<long long>(id));
        if (model.node(at)->hasNote) {
            marked << id;
            if (at.data(Qt::DecorationRole).isNull())
                qFatal("report %lld is marked without the marker", static_cast<long long>(id));
        }
    }
    return marked;
}

} // namespace

class TestTreeNotes : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<store::DatabaseFolder> m_db;

private Q_SLOTS:
    void init() {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<store::DatabaseFolder>(m_dir.path() + QStringLiteral("/db"));
        for (const QString& name : m_db->tableNames())
            m_db->deleteTable(name);
        m_db->createTable(kTable,
                          store::Dictionary::fromFile(QStringLiteral(SV_RESOURCES_DIR "/dictionary")));
    }

    void marksFollowTheNotes_data() {
        QTest::addColumn<QString>("database");
        QTest::newRow("indexed") << "indexed";
        QTest::newRow("older program's, without the index") << "older";
        QTest::newRow("opened read-only") << "read-only";
        QTest::newRow("read-only file") << "read-only file";
    }
    void marksFollowTheNotes() {
        QFETCH(QString, database);
        const bool indexed = database == QLatin1String("indexed");
        const bool readOnlyFile = database == QLatin1String("read-only file");
        if (readOnlyFile && ::geteuid() == 0)
            QSKIP("root writes files whatever their permissions say");
        {
            ReportTable writer(*m_db, kTable);
            if (indexed)
                QVERIFY(writer.ensureNoteIndex());
            // 1 and 4 with a note; 2 never had one, 3 has a blank note, 5 an empty blob.
            for (const auto& [script, note] : std::initializer_list<std::pair<const char*, QVariant>>{
                     {"A", store::encodeNoteBlob({QStringLiteral("wider stop")})},
                     {"A", QVariant()},
                     {"B", store::encodeNoteBlob({QString(), QStringLiteral("  ")})},
                     {"B", store::encodeNoteBlob({QStringLiteral("\u00e9t\u00e9")})},
                     {"C", QByteArray()}})
                writer.insert({{QStringLiteral("Script"), QString::fromLatin1(script)},
                               {QStringLiteral("SymbolName"), QStringLiteral("MSFT")},
                               {kNote, note}});
            QVERIFY(writer.update(4, {{kNote, store::encodeNoteBlob({QStringLiteral("tighter")})}}));
            // Written later: 2 gets a note, 1 loses its own.
            QVERIFY(writer.update(2, {{kNote, store::encodeNoteBlob({QStringLiteral("new")})}}));
            QVERIFY(writer.update(1, {{kNote, store::encodeNoteBlob({})}}));
        }
        const QString path = m_db->tablePath(kTable);
        if (readOnlyFile)
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const auto restore =
            qScopeGuard([&] { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); });

        const bool readOnly = database.startsWith(QLatin1String("read-only"));
        ReportTable table(*m_db, kTable, readOnly ? Connection::Mode::ReadOnly : Connection::Mode::ReadWrite);
        QCOMPARE(table.hasNoteIndex(), indexed);
        QCOMPARE(markedIds(table), (QList<qint64>{2, 4}));
        // Opening a database makes the index where it can; one that cannot be written is read without.
        QCOMPARE(table.ensureNoteIndex(), !readOnly);
        QCOMPARE(table.hasNoteIndex(), !readOnly);
        QCOMPARE(markedIds(table), (QList<qint64>{2, 4}));
        // The marks agree with the note flag of a plain scan of the rows.
        QList<qint64> flagged;
        table.scan(
            {QStringLiteral("Id")}, ReportTable::Order::Id,
            [&](const store::Statement& row) {
                if (row.columnInt(1) != 0)
                    flagged << row.columnInt(0);
            },
            ReportTable::NoteFlag::Last);
        QCOMPARE(flagged, (QList<qint64>{2, 4}));
        if (readOnly)
            return;
        // The index follows later edits.
        QVERIFY(table.update(4, {{kNote, QVariant()}}));
        QVERIFY(table.update(3, {{kNote, store::encodeNoteBlob({QStringLiteral("third")})}}));
        QCOMPARE(markedIds(table), (QList<qint64>{2, 3}));
    }

    // The index is the store's own: a table that has it still has the dictionary's schema, so opening
    // it never asks for a restructure, and a restructure leaves the marks right.
    void indexIsNoPartOfTheSchema() {
        const store::Dictionary dictionary =
            store::Dictionary::fromFile(QStringLiteral(SV_RESOURCES_DIR "/dictionary"));
        {
            ReportTable table(*m_db, kTable);
            table.insert({{kNote, store::encodeNoteBlob({QStringLiteral("kept")})}});
            table.insert({});
            QVERIFY(table.ensureNoteIndex());
        }
        QVERIFY(m_db->dictionaryOf(kTable) == dictionary);
        QVERIFY(!m_db->dictionaryOf(kTable).sql().contains(QLatin1String(store::Dictionary::kNoteIndexName)));
        store::restructureTable(m_db->tablePath(kTable), dictionary);
        ReportTable table(*m_db, kTable);
        QCOMPARE(table.notedIds(), (std::vector<qint64>{1}));
    }
};

QTEST_MAIN(TestTreeNotes)
#include "tst_treenotes.moc"
