// Column files: what the header saves comes back, and nothing damaged reaches the header's restore
// (which trusts its input and crashes on a bad one).
#include "options/columnfiles.h"

#include <QDataStream>
#include <QFile>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace sv::options;
using columnfiles::isSoundHeaderState;

namespace {

// A tree view of `columns` columns, as the program's table views are.
struct View {
    // The model is declared before the tree so that it outlives the view that points at it.
    QStandardItemModel model;
    QTreeView tree;
    explicit View(int columns) : model(0, columns) { tree.setModel(&model); }
    // The tree view owns this header; the pointer is valid as long as the View lives.
    QHeaderView* header() { return tree.header(); }
};

// The fields of a header state in the order Qt writes them, so single fields can be damaged.
struct HeaderFields {
    // The defaults match a header with no sort column and no hidden, moved or stretched sections.
    qint32 order = 0;
    qint32 sortSection = -1;
    bool sortShown = true;
    QList<qint32> visual;
    QList<qint32> logical;
    quint32 bitCount = 0;
    QByteArray bits;
    QList<QPair<qint32, qint32>> hiddenSizes;
    qint32 length = 0;
    qint32 sectionCount = 0;
    qint32 stretchSections = 0;
    qint32 defaultSize = 100;
    qint32 minimumSize = 20;
    qint32 globalMode = 0;
    struct Item {
        qint32 size, repeat, mode;
    };
    QList<Item> items;

    // Builds a state with no hidden or moved columns, and with length equal to columns × width,
    // for example 4 × 50 = 200. Damage tests change one field of this.
    static HeaderFields plain(int columns, int width) {
        HeaderFields f;
        f.sectionCount = columns;
        f.length = columns * width;
        f.defaultSize = width;
        for (int i = 0; i < columns; ++i)
            f.items.append({width, 1, 0});
        return f;
    }
    // Uses the Qt_5_0 stream format with three fixed leading values. The fields below follow in
    // the same order as the struct.
    [[nodiscard]] QByteArray bytes() const {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_5_0);
        s << qint32(0xff) << qint32(0) << qint32(Qt::Horizontal) << order << sortSection << sortShown;
        s << quint32(visual.size());
        for (qint32 v : visual)
            s << v;
        s << quint32(logical.size());
        for (qint32 v : logical)
            s << v;
        s << bitCount;
        // Written raw with no size prefix, because bitCount above already gives the number of
        // bits.
        s.writeRawData(bits.constData(), int(bits.size()));
        s << quint32(hiddenSizes.size());
        for (const auto& [key, size] : hiddenSizes)
            s << key << size;
        // The five booleans and the constants between the fields are fixed, because no test
        // damages them.
        s << length << sectionCount << false << true << false << false << false << stretchSections
          << qint32(0) << defaultSize << minimumSize << qint32(Qt::AlignCenter) << globalMode;
        s << quint32(items.size());
        for (const Item& item : items)
            s << item.size << item.repeat << item.mode;
        // Fixed trailing values, which the comparison in fieldsWriteWhatTheHeaderWrites leaves
        // out.
        s << qint32(1000) << true << qint32(-1) << qint32(0);
        return out;
    }
};

// Arranges a fresh header and returns the bytes it saves.
QByteArray stateOf(int columns, const std::function<void(QHeaderView*)>& arrange) {
    View view(columns);
    arrange(view.header());
    return view.header()->saveState();
}

// Real states of different shapes, as the program's views save them.
QList<QPair<int, QByteArray>> realStates() {
    // Covers a default state, one with a move, a hidden column, a resize and a sort, and a wide
    // one with many hidden columns.
    return {
        {6, stateOf(6, [](QHeaderView*) {})},
        {6, stateOf(6,
                    [](QHeaderView* h) {
                        h->moveSection(0, 4);
                        h->hideSection(2);
                        h->resizeSection(1, 333);
                        h->setSortIndicator(3, Qt::DescendingOrder);
                    })},
        {31, stateOf(31,
                     [](QHeaderView* h) {
                         for (int i = 0; i < 31; i += 3)
                             h->hideSection(i);
                         h->moveSection(30, 0);
                         h->setStretchLastSection(false);
                         h->resizeSection(7, 1);
                     })},
    };
}

} // namespace

class TestColumnFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Uses equal widths and no stretch, so the real header matches HeaderFields::plain.
    void fieldsWriteWhatTheHeaderWrites() {
        View view(5);
        view.header()->setStretchLastSection(false);
        view.header()->setDefaultSectionSize(90);
        for (int i = 0; i < 5; ++i)
            view.header()->resizeSection(i, 90);
        HeaderFields fields = HeaderFields::plain(5, 90);
        fields.minimumSize = view.header()->minimumSectionSize();
        fields.order = view.header()->sortIndicatorOrder();
        fields.sortSection = view.header()->sortIndicatorSection();
        fields.sortShown = view.header()->isSortIndicatorShown();
        QByteArray real = view.header()->saveState();
        // The boolean flags and the tail differ with the style; the fields this test damages do not.
        QCOMPARE(real.size(), fields.bytes().size());
        // The first 41 bytes are the three leading values (12), order (4), sort section (4), sort
        // flag (1), the two list counts (8), the bit count (4), the hidden-size count (4) and
        // length (4). That covers every field up to length.
        QCOMPARE(real.left(41), fields.bytes().left(41));
        QVERIFY(isSoundHeaderState(fields.bytes(), 5));
    }

    void realStatesRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ttrades"));
        // Each state has to pass the soundness check, be written and read back unchanged, and
        // restore into a new header that saves the same bytes.
        for (const auto& [columns, state] : realStates()) {
            QVERIFY(isSoundHeaderState(state, columns));
            QVERIFY(columnfiles::write(path, columns, state));
            QString problem;
            QCOMPARE(columnfiles::read(path, columns, &problem), std::optional<QByteArray>(state));
            QVERIFY(problem.isEmpty());
            View view(columns);
            QVERIFY(view.header()->restoreState(state));
            QCOMPARE(view.header()->saveState(), state);
            // Made for another column count: no layout of this view.
            QVERIFY(!columnfiles::read(path, columns + 1, &problem));
            QCOMPARE(problem, QStringLiteral("made for another column count"));
        }
    }

    void damagedStatesAreRefused_data() {
        QTest::addColumn<QByteArray>("state");
        // Each row damages a copy of this 4-column, 50-wide state.
        const HeaderFields good = HeaderFields::plain(4, 50);
        auto row = [&](const char* name, const std::function<void(HeaderFields&)>& damage) {
            HeaderFields f = good;
            damage(f);
            QTest::newRow(name) << f.bytes();
        };
        // 4000 bits for a 4-column view.
        row("more hidden bits than columns", [](HeaderFields& f) {
            f.bitCount = 4000;
            f.bits = QByteArray(500, '\0');
        });
        // The bit for column 1 is set, but hiddenSizes has no entry for it.
        row("hidden bit without a width", [](HeaderFields& f) {
            f.bitCount = 4;
            f.bits = QByteArray(1, '\x02');
        });
        // Column 0 is marked hidden, but its width is stored under key 9, which no column has.
        row("hidden width of no column", [](HeaderFields& f) {
            f.bitCount = 4;
            f.bits = QByteArray(1, '\x01');
            f.hiddenSizes = {{9, 50}};
        });
        // All four bits are set, so no column would remain visible.
        row("every column hidden", [](HeaderFields& f) {
            f.bitCount = 4;
            f.bits = QByteArray(1, '\x0f');
            f.hiddenSizes = {{0, 50}, {1, 50}, {2, 50}, {3, 50}};
        });
        row("visual index out of range", [](HeaderFields& f) {
            f.visual = {0, 1, 2, 7};
            f.logical = {0, 1, 2, 3};
        });
        row("order not a permutation", [](HeaderFields& f) {
            f.visual = {0, 1, 1, 3};
            f.logical = {0, 1, 2, 3};
        });
        // A reversed visual list with an empty logical list gives lists of different lengths.
        row("one order list only", [](HeaderFields& f) { f.visual = {3, 2, 1, 0}; });
        // With 4 columns the last valid sort column is 3.
        row("sort column past the end", [](HeaderFields& f) { f.sortSection = 4; });
        row("sort order unknown", [](HeaderFields& f) { f.order = 7; });
        row("section count", [](HeaderFields& f) { f.sectionCount = 400000; });
        row("items fewer than columns", [](HeaderFields& f) { f.items.removeLast(); });
        row("item repeated", [](HeaderFields& f) { f.items[0].repeat = 1'000'000; });
        row("negative width", [](HeaderFields& f) { f.items[1].size = -50; });
        row("huge width", [](HeaderFields& f) { f.items[1].size = 2'000'000'000; });
        row("length not the widths' sum", [](HeaderFields& f) { f.length += 1; });
        row("resize mode unknown", [](HeaderFields& f) { f.globalMode = 9; });
        row("stretch count", [](HeaderFields& f) { f.stretchSections = -1; });
        // Removing the last 30 bytes ends the state partway through its fields.
        QByteArray cut = good.bytes();
        QTest::newRow("cut short") << cut.left(cut.size() - 30);
        QTest::newRow("trailing bytes") << good.bytes() + "xyz";
        QByteArray endless = good.bytes();
        // Offset 21 is 12 bytes of leading values, then 4 for order, 4 for the sort section and 1
        // for the sort flag.
        endless.replace(21, 4, QByteArray("\xff\xff\xff\xff", 4)); // the order list's count
        QTest::newRow("list count 2^32-1") << endless;
        QTest::newRow("empty") << QByteArray();
    }
    void damagedStatesAreRefused() {
        QFETCH(QByteArray, state);
        // The check has to refuse the state on its own, and decode has to refuse it inside a
        // well-formed file.
        QVERIFY(!isSoundHeaderState(state, 4));
        QString problem;
        QVERIFY(!columnfiles::decode(columnfiles::encode(4, state), 4, &problem));
        QCOMPARE(problem, QStringLiteral("damaged column state"));
    }

    // Any byte changed, added or lost: either refused, or a state the header takes without harm.
    void mutatedStatesNeverHurtTheHeader() {
        // A fixed seed makes every run try the same mutations.
        QRandomGenerator random(20240531);
        const auto states = realStates();
        int accepted = 0;
        // The rounds cycle through the three real states.
        for (int round = 0; round < 3000; ++round) {
            const auto& [columns, original] = states[round % states.size()];
            QByteArray state = original;
            // Each round makes 1 to 3 edits, and stops early if an edit leaves the state empty.
            const int edits = 1 + int(random.bounded(3));
            for (int e = 0; e < edits && !state.isEmpty(); ++e) {
                const qsizetype at = random.bounded(qint64(state.size()));
                switch (random.bounded(4)) {
                case 0:
                    // Flips one bit of one byte.
                    state[at] = char(state[at] ^ (1 << random.bounded(8)));
                    break;
                case 1:
                    state[at] = char(random.bounded(256));
                    break;
                case 2:
                    state.insert(at, char(random.bounded(256)));
                    break;
                default:
                    state.remove(at, 1);
                }
            }
            // A refused state is enough. Only accepted ones must restore, keep the column count,
            // map visual and logical indexes back onto each other, and give a length that is not
            // negative.
            if (!isSoundHeaderState(state, columns))
                continue;
            ++accepted;
            View view(columns);
            QVERIFY(view.header()->restoreState(state));
            QHeaderView* header = view.header();
            QCOMPARE(header->count(), columns);
            for (int i = 0; i < columns; ++i)
                QCOMPARE(header->logicalIndex(header->visualIndex(i)), i);
            QVERIFY(header->length() >= 0);
        }
        // Reports how many mutations were still accepted, so a check that refuses everything shows
        // up in the log.
        qInfo("%d of 3000 mutated states were sound and restored", accepted);
    }

    void damagedFilesAreNoLayout_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        // Uses the state with a move, a hidden column, a resize and a sort, for 6 columns.
        const QByteArray state = realStates()[1].second;
        const QByteArray good = columnfiles::encode(6, state);
        QByteArray flipped = good;
        // Changes one bit in the middle of the encoded file.
        flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x10);
        QByteArray legacy;
        {
            QDataStream out(&legacy, QIODevice::WriteOnly);
            // This layout is a leading value, the column count and the state as a QByteArray with
            // a 4-byte size prefix, so the state starts at offset 12.
            out << quint32(0x53564331) << qint32(6) << state;
        }
        QByteArray legacyDamaged = legacy;
        // Offset 12 + 21 is the visual-list count inside the embedded state, as in the "list
        // count" row above.
        legacyDamaged[12 + 21] = '\x7f'; // the count of the state's order list
        QTest::newRow("empty") << QByteArray() << "no column layout";
        QTest::newRow("text") << QByteArray("Performance;Trades") << "no column layout";
        QTest::newRow("byte changed") << flipped << "checksum does not match";
        // Both cutting and extending the file show up as a checksum mismatch, not as a damaged
        // state.
        QTest::newRow("cut short") << good.left(good.size() - 2) << "checksum does not match";
        QTest::newRow("trailing bytes") << good + "x"
                                        << "checksum does not match";
        // Files in this layout have no checksum, so the damage is caught by the state check
        // instead.
        QTest::newRow("first release, damaged") << legacyDamaged << "damaged column state";
    }
    void damagedFilesAreNoLayout() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QString why;
        QVERIFY(!columnfiles::decode(bytes, 6, &why));
        QCOMPARE(why, problem);
    }

    void firstReleaseFilesStillLoad() {
        const QByteArray state = realStates()[1].second;
        QByteArray legacy;
        QDataStream out(&legacy, QIODevice::WriteOnly);
        out << quint32(0x53564331) << qint32(6) << state;
        // Decoding a file in this layout gives back the state unchanged.
        QCOMPARE(columnfiles::decode(legacy, 6), std::optional<QByteArray>(state));
    }

    void missingOrOversizedFiles() {
        QTemporaryDir dir;
        // Starts from a non-empty value to show that read clears it.
        QString problem = QStringLiteral("stale");
        QVERIFY(!columnfiles::read(dir.filePath(QStringLiteral("tscript")), 31, &problem));
        QVERIFY(problem.isEmpty()); // a first start has no column files: nothing to report
        QFile big(dir.filePath(QStringLiteral("tperf")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // 300 KiB of zero bytes.
        QVERIFY(big.resize(300 * 1024));
        big.close();
        QVERIFY(!columnfiles::read(big.fileName(), 4, &problem));
        QCOMPARE(problem, QStringLiteral("too large"));
        // An unwritable place is reported, not thrown.
        QVERIFY(!columnfiles::write(dir.filePath(QStringLiteral("missing/tscript")), 31, "x"));
    }
};

QTEST_MAIN(TestColumnFiles)
#include "tst_columnfiles.moc"
