// The ranking's, its chart's and its map's exports: their rows in every table format, the charts
// as bitmaps, the views' Export submenus and which view the main Export menu exports.
#include "browse/overlay/overlaychart.h"
#include "browse/params/parameterlinechart.h"
#include "browse/params/parametermapmodel.h"
#include "browse/rankingmodel.h"
#include "exporting/cellformat.h"
#include "exporting/exportactions.h"
#include "exporting/exportcommands.h"
#include "exporting/exportfocus.h"
#include "exporting/tablesources.h"
#include "exporting/tablewriter.h"
#include "listrows.h"

#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace sv;
using namespace sv::exporting;
using browse::RankingModel;

namespace {

constexpr double kNa = std::numeric_limits<double>::quiet_NaN();

QByteArray written(ExportFormat format, const RowSource& rows) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TableWriteOptions options;
    options.created = QDateTime(QDate(2026, 1, 2), QTime(3, 4));
    writeTable(format, rows, buffer, options);
    return buffer.data();
}

void addFormatRows() {
    QTest::addColumn<int>("format");
    for (const FormatInfo& info : kFormatTable)
        QTest::newRow(info.pattern) << int(info.format);
}

// Every column title of a model, as the expected table carries them.
QStringList titlesOf(const QAbstractItemModel& model) {
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles << model.headerData(column, Qt::Horizontal).toString();
    return titles;
}

// Two reports: a Simulator one with a date, a net profit, a percent and a trade count, and a
// ChartScript one with neither date nor figures but a net loss.
void fillRanking(RankingModel& model) {
    browse::ReportTreeSettings settings;
    settings.floatDecimals = 1;
    settings.percentDecimals = 3;
    settings.decimalSeparator = QLatin1Char(',');
    model.applySettings(settings);
    RankingModel::Builder builder;
    std::array<double, store::kMetricCount> metrics{};
    metrics.fill(kNa);
    metrics[0] = 1234.56;
    metrics[1] = -0.125;
    metrics[4] = 10;
    builder.add(true, "MA", "AAPL", 3, 1, RankingModel::createdFromIso("2023-03-15T12:00:00.000"), metrics);
    metrics.fill(kNa);
    metrics[0] = -50;
    builder.add(false, "Cross <&>", "MSFT", 7, 2, RankingModel::kUnknownCreated, metrics);
    model.reset(std::move(builder));
}

ListRows expectedRanking(const RankingModel& model) {
    ListRows t;
    t.name = QStringLiteral("Ranking - demo");
    t.titles = titlesOf(model);
    t.right.assign(size_t(RankingModel::kColumnCount), true);
    t.right[RankingModel::Kind] = t.right[RankingModel::Script] = t.right[RankingModel::Symbol] = false;
    std::vector<ExportCell> first(size_t(RankingModel::kColumnCount), textCell({}));
    first[0] = textCell(QStringLiteral("Simulator"));
    first[1] = textCell(QStringLiteral("MA"));
    first[2] = textCell(QStringLiteral("AAPL"));
    first[3] = integerCell(3);
    first[4] = dateTimeCell(45000.5); // 2023-03-15 noon
    first[5] = numberCell(1234.56, 1, QLatin1Char(','));
    first[6] = numberCell(-0.125, 3, QLatin1Char(','));
    first[9] = integerCell(10);
    std::vector<ExportCell> second(size_t(RankingModel::kColumnCount), textCell({}));
    second[0] = textCell(QStringLiteral("ChartScript"));
    second[1] = textCell(QStringLiteral("Cross <&>"));
    second[2] = textCell(QStringLiteral("MSFT"));
    second[3] = integerCell(7);
    second[5] = numberCell(-50, 1, QLatin1Char(','));
    t.rows = {first, second};
    return t;
}

// Fast 5 and 7 across, Slow 20 and 30 down; Fast 7 with Slow 30 has no report, and two reports
// share Fast 7 with Slow 20.
browse::ScriptParameters makeParameters() {
    browse::ParameterExtractor extractor;
    extractor.addReport(1, 1, "Fast := 5;\nSlow := 20;\n");
    extractor.addReport(2, 2, "Fast := 7;\nSlow := 20;\n");
    extractor.addReport(3, 3, "Fast := 5;\nSlow := 30;\n");
    extractor.addReport(4, 4, "Fast := 7;\nSlow := 20;\n");
    return extractor.result();
}

} // namespace

class TestExportViews : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() {
        qputenv("STRATOVAULT_HOME", m_home.path().toUtf8());
        QLocale::setDefault(QLocale::c());
    }

    // The ranking writes its shown rows in the shown order, each value of the kind it is.
    void rankingRows_data() { addFormatRows(); }
    void rankingRows() {
        QFETCH(int, format);
        RankingModel model;
        fillRanking(model);
        model.sort(RankingModel::FirstMetric, Qt::AscendingOrder); // the loss first
        ListRows expected = expectedRanking(model);
        std::swap(expected.rows[0], expected.rows[1]);
        const RankingRows rows(model, QStringLiteral("Ranking - demo"));
        QCOMPARE(written(ExportFormat(format), rows), written(ExportFormat(format), expected));

        // Filtered out, a report is not written.
        model.setFilter(browse::parseReportFilter(u"Cross"));
        expected.rows.pop_back();
        QCOMPARE(written(ExportFormat(format), rows), written(ExportFormat(format), expected));
    }

    // The map writes the values down in a first column, a column per value across, and the figure
    // each cell shows.
    void mapRows_data() { addFormatRows(); }
    void mapRows() {
        QFETCH(int, format);
        const browse::ScriptParameters parameters = makeParameters();
        const QHash<qint64, double> figures{{1, 1.5}, {2, 2000.25}, {3, -3}, {4, 1}};
        browse::ParameterMapModel model;
        model.setMap(
            browse::ParameterMap(parameters, 0, 1, [&](qint64 id) { return figures.value(id, kNa); }), 2);
        const ParameterMapRows rows(model, QStringLiteral("Slow \\ Fast"),
                                    QStringLiteral("Parameter Map - MA"));

        ListRows expected;
        expected.name = QStringLiteral("Parameter Map - MA");
        expected.titles = {QStringLiteral("Slow \\ Fast"), QStringLiteral("5"), QStringLiteral("7")};
        expected.right = {true, true, true};
        const QChar point = QLatin1Char('.');
        expected.rows.push_back(
            {numberCell(20, 0, point), numberCell(1.5, 2, point), numberCell(2000.25, 2, point)});
        expected.rows.push_back({numberCell(30, 0, point), numberCell(-3, 2, point), textCell({})});
        QCOMPARE(written(ExportFormat(format), rows), written(ExportFormat(format), expected));
    }

    // Through the export command, the ranking proposes its title as the file name and writes what
    // the writer writes.
    void rankingThroughCommand_data() { addFormatRows(); }
    void rankingThroughCommand() {
        QFETCH(int, format);
        RankingModel model;
        fillRanking(model);
        QWidget window;
        ExportCommands commands(&window);
        QTemporaryDir target;
        QString proposed;
        commands.askFileName = [&](const QString&, const QString& folder, const QString&) {
            proposed = folder;
            return target.filePath(QStringLiteral("out"));
        };
        const QString path =
            commands.exportTable(RankingRows(model, QStringLiteral("Ranking - demo")), ExportFormat(format));
        QCOMPARE(QFileInfo(proposed).fileName(),
                 QStringLiteral("Ranking - demo.") + tableExtension(ExportFormat(format)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // HTML carries the time it was written; everything else is the writer's.
        const auto withoutTime = [](QByteArray bytes) {
            const qsizetype created = bytes.indexOf("<p>Created: ");
            return created < 0 ? bytes : bytes.left(created);
        };
        QCOMPARE(withoutTime(file.readAll()),
                 withoutTime(written(ExportFormat(format), expectedRanking(model))));
    }

    // A chart's bitmap holds the chart at its size under the caption band.
    void chartBitmap_data() {
        QTest::addColumn<bool>("line");
        QTest::newRow("equity side by side") << false;
        QTest::newRow("parameter line") << true;
    }
    void chartBitmap() {
        QFETCH(bool, line);
        const browse::ScriptParameters parameters = makeParameters();
        const browse::ParameterMap map(parameters, 0, -1, [](qint64 id) { return double(id); });
        browse::OverlayChart overlay;
        overlay.setCurves({{QStringLiteral("MA / AAPL / test 1"), true, {45000, 45001, 45002}, {0, 5, -2}}});
        browse::ParameterLineChart lineChart;
        lineChart.setMap(&map, QStringLiteral("Fast"), QStringLiteral("Net Profit"));
        QWidget& chart = line ? static_cast<QWidget&>(lineChart) : overlay;
        chart.resize(480, 300);
        const QImage image = line ? lineChart.grab().toImage() : overlay.toImage();
        QCOMPARE(image.size(), QSize(480, 300));

        QWidget window;
        ExportCommands commands(&window);
        QTemporaryDir target;
        commands.askFileName = [&](const QString&, const QString&, const QString&) {
            return target.filePath(QStringLiteral("chart"));
        };
        const QImage file(commands.exportChart(image, QStringLiteral("Parameter Map - MA - Net Profit")));
        QCOMPARE(file.width(), 480);
        QVERIFY(file.height() > 300);
        QCOMPARE(file.copy(0, file.height() - 300, 480, 300).convertToFormat(QImage::Format_RGB32),
                 image.convertToFormat(QImage::Format_RGB32));
    }

    // A view's Export submenu lists the format table's commands in the menus' order, captioned
    // as given, and runs the picked one.
    void viewExportMenu_data() {
        QTest::addColumn<int>("menu");
        QTest::newRow("table") << int(ExportMenu::Table);
        QTest::newRow("chart") << int(ExportMenu::Chart);
    }
    void viewExportMenu() {
        QFETCH(int, menu);
        const std::vector<options::Command> commands = exportMenuCommands(ExportMenu(menu));
        QMenu popup;
        std::vector<options::Command> run;
        QMenu* submenu = addViewExportMenu(
            popup, ExportMenu(menu),
            [](options::Command c) { return QStringLiteral("entry %1").arg(options::commandIndex(c)); },
            [&](options::Command c) { run.push_back(c); });
        QCOMPARE(submenu->title(), QStringLiteral("Export"));
        QCOMPARE(popup.actions(), QList<QAction*>{submenu->menuAction()});
        const QList<QAction*> entries = submenu->actions();
        QCOMPARE(entries.size(), qsizetype(commands.size()));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries[i]->text(),
                     QStringLiteral("entry %1").arg(options::commandIndex(commands[size_t(i)])));
            entries[i]->trigger();
        }
        QCOMPARE(run, commands);
        // Every table entry names a format, each format once.
        if (ExportMenu(menu) == ExportMenu::Table) {
            QSet<int> formats;
            for (const options::Command c : commands)
                formats.insert(int(commandFormat(c).value()));
            QCOMPARE(formats.size(), qsizetype(kExportFormatCount));
        }
    }

    // With the ranking in focus every format fits, also on a page that shows the script.
    void formatsFitFocusedView() {
        for (const bool focused : {false, true}) {
            int enabled = 0;
            for (const ExportActionState& state : exportActionStates(browse::Page::Script, focused))
                enabled += state.enabled && commandFormat(state.command).has_value();
            QCOMPARE(enabled == int(kExportFormatCount), focused);
        }
    }

    // Focus inside a registered view chooses it; the menus on the way to a command leave the
    // choice, any other widget drops it.
    void focusChoosesView() {
        QWidget ranking;
        auto* inner = new QLineEdit(&ranking);
        QWidget other;
        QMenu menu;
        QMenuBar bar;
        ExportFocus focus;
        focus.addView(&ranking);
        QSignalSpy changed(&focus, &ExportFocus::currentChanged);
        struct Step {
            QWidget* now;
            QWidget* chosen;
        };
        const Step steps[] = {{&other, nullptr},   {inner, &ranking},    {&menu, &ranking}, {&bar, &ranking},
                              {nullptr, &ranking}, {&ranking, &ranking}, {&other, nullptr}};
        for (const Step& step : steps) {
            focus.focusMoved(step.now);
            QCOMPARE(focus.current(), step.chosen);
        }
        QCOMPARE(changed.count(), 2);
    }
};

QTEST_MAIN(TestExportViews)
#include "tst_exportviews.moc"
