// No file the program reads at start-up can crash or stop it: each round damages one of them (bytes
// changed, cut, extended, emptied, replaced, oversized, hostile values, a damaged column state under
// a valid checksum) and starts the main window in this process.
#include "common/messagebox.h"
#include "options/columnfiles.h"
#include "shell/formmain.h"
#include "shell/programfolder.h"
#include "shell/testapp.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTreeView>

#include <map>

using sv::shell::TFormMain;

namespace {

const QStringList kColumnFiles{QStringLiteral("tscript"), QStringLiteral("tperf"), QStringLiteral("ttrades"),
                               QStringLiteral("tprofit")};
const QStringList kFiles =
    kColumnFiles + QStringList{QStringLiteral("sb.ini"), QStringLiteral("stlbold"),
                               QStringLiteral("stlcolor"), QStringLiteral("dictionary")};

enum class Damage { Flip, Cut, Extend, Empty, Replace, Oversize, HostileValues, ColumnState, Count };

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray randomBytes(QRandomGenerator& random, qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Extreme numbers and odd texts in place of the values of a settings file.
QByteArray hostileValues(QRandomGenerator& random, const QByteArray& ini) {
    static const QList<QByteArray> values{"-2147483648", "2147483647", "-1", "0",        "99999999999999",
                                          "\"",          "=",          "",   "\xff\xfe", "0x7fffffff"};
    QList<QByteArray> lines = ini.split('\n');
    for (QByteArray& line : lines) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && random.bounded(3) == 0)
            line = line.left(equals + 1) + values[random.bounded(values.size())];
    }
    return lines.join('\n');
}

// A header state with a few bytes changed, framed with a valid checksum: only the state check can
// refuse it.
QByteArray damagedColumnState(QRandomGenerator& random, const QByteArray& file, int& columns) {
    QDataStream in(file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 mark = 0;
    qint32 count = 0;
    QByteArray state;
    in >> mark >> count >> state;
    columns = count;
    const int edits = 1 + int(random.bounded(3));
    for (int i = 0; i < edits && !state.isEmpty(); ++i) {
        const qsizetype at = random.bounded(qint64(state.size()));
        state[at] = char(state[at] ^ (1 << random.bounded(8)));
    }
    return sv::options::columnfiles::encode(count, state);
}

QByteArray damaged(QRandomGenerator& random, Damage damage, const QString& name, const QByteArray& good) {
    switch (damage) {
    case Damage::Flip: {
        QByteArray bytes = good;
        for (int i = 0; i < 8 && !bytes.isEmpty(); ++i) {
            const qsizetype at = random.bounded(qint64(bytes.size()));
            bytes[at] = char(random.bounded(256));
        }
        return bytes;
    }
    case Damage::Cut:
        return good.left(random.bounded(qint64(good.size()) + 1));
    case Damage::Extend:
        return good + randomBytes(random, 1 + random.bounded(4096));
    case Damage::Empty:
        return {};
    case Damage::Replace:
        return randomBytes(random, 1 + random.bounded(4096));
    case Damage::Oversize:
        return good + QByteArray(3 * 1024 * 1024, 'A');
    case Damage::HostileValues:
        return hostileValues(random, good);
    case Damage::ColumnState:
    case Damage::Count:
        break;
    }
    int columns = 0;
    return kColumnFiles.contains(name) ? damagedColumnState(random, good, columns) : good;
}

} // namespace

class TestStartupFiles : public QObject {
    Q_OBJECT

    TestProgramFolder m_folder;
    std::map<QString, QByteArray> m_good;    // every file as a clean start and end leave it
    std::map<QString, QByteArray> m_builtIn; // the column files of views with their built-in columns
    QStringList m_messages;

    void startAndClose() {
        QFile::remove(m_folder.path(QStringLiteral("log.txt")));
        TFormMain form;
        form.create();
        form.show();
        QCoreApplication::processEvents();
        form.close();
    }

private Q_SLOTS:
    void initTestCase() {
        // A settings file far too large is told in a box; here the box answers itself.
        sv::setMessagePresenter([this](sv::MessageKind, const QString& text) {
            m_messages << text;
            return true;
        });
        // A first start writes the column files and the settings of the built-in layout.
        startAndClose();
        for (const QString& name : kFiles) {
            m_good[name] = readAll(m_folder.path(name));
            QVERIFY2(!m_good[name].isEmpty(), qPrintable(name));
        }
        // The damage rounds start from a layout the user changed: columns moved, hidden and resized.
        for (const QString& name : kColumnFiles) {
            m_builtIn[name] = m_good[name];
            QDataStream in(m_good[name]);
            in.setVersion(QDataStream::Qt_6_0);
            quint32 mark = 0;
            qint32 columns = 0;
            in >> mark >> columns;
            QStandardItemModel model(0, columns);
            QTreeView view;
            view.setModel(&model);
            QHeaderView* header = view.header();
            header->moveSection(0, columns - 1);
            header->hideSection(columns / 2);
            header->resizeSection(1, 77);
            header->setSortIndicator(columns - 1, Qt::AscendingOrder);
            m_good[name] = sv::options::columnfiles::encode(columns, header->saveState());
        }
        QVERIFY(m_folder.logMessages().contains(
            QStringLiteral("Initialization of the application is completed")));
    }

    void damagedFilesNeverStopTheStart() {
        QRandomGenerator random(31337);
        int refusedColumnFiles = 0;
        int rounds = 0;
        for (int d = 0; d < int(Damage::Count); ++d) {
            const auto damage = Damage(d);
            for (const QString& name : kFiles) {
                const bool columnFile = kColumnFiles.contains(name);
                if ((damage == Damage::HostileValues && name != QLatin1String("sb.ini")) ||
                    (damage == Damage::ColumnState && !columnFile))
                    continue;
                // A damaged state hurts the header only now and then: those rounds come in numbers.
                const int repeats = damage == Damage::ColumnState ? 10 : 1;
                for (int repeat = 0; repeat < repeats; ++repeat) {
                    for (const auto& [file, bytes] : m_good)
                        writeAll(m_folder.path(file), bytes);
                    const QByteArray bad = damaged(random, damage, name, m_good[name]);
                    writeAll(m_folder.path(name), bad);
                    const QString round = QStringLiteral("%1 damaged by kind %2").arg(name).arg(d);

                    startAndClose();
                    ++rounds;
                    const QStringList log = m_folder.logMessages();
                    QVERIFY2(log.contains(QStringLiteral("Initialization of the application is completed")),
                             qPrintable(round));
                    QVERIFY2(log.contains(QStringLiteral("Close application")), qPrintable(round));
                    if (!columnFile)
                        continue;
                    const QStringList ignored = log.filter(QStringLiteral("Column file "));
                    QVERIFY2(ignored.size() <= 1, qPrintable(round + ": " + ignored.join(u'|')));
                    if (ignored.isEmpty())
                        continue; // a change the state check found sound; the header took it
                    ++refusedColumnFiles;
                    QVERIFY2(ignored.first().startsWith(QStringLiteral("Column file ") + name +
                                                        QStringLiteral(" ignored: ")),
                             qPrintable(ignored.first()));
                    // The view kept its built-in columns, so the end of the program saved those.
                    QVERIFY2(readAll(m_folder.path(name)) == m_builtIn[name], qPrintable(round));
                }
            }
        }
        qInfo("%d start-ups, %d column files refused", rounds, refusedColumnFiles);
        QVERIFY(refusedColumnFiles >= 20);
    }

    // Hostile values in every key at once, several times over.
    void hostileSettingsNeverStopTheStart() {
        QRandomGenerator random(4242);
        for (int round = 0; round < 8; ++round) {
            for (const auto& [file, bytes] : m_good)
                writeAll(m_folder.path(file), bytes);
            QByteArray ini = m_good[QStringLiteral("sb.ini")];
            for (int pass = 0; pass < 3; ++pass)
                ini = hostileValues(random, ini);
            writeAll(m_folder.path(QStringLiteral("sb.ini")), ini);
            startAndClose();
            QVERIFY(m_folder.logMessages().contains(
                QStringLiteral("Initialization of the application is completed")));
        }
    }
};

SV_TEST_APP_MAIN(TestStartupFiles)
#include "tst_startupfiles.moc"
