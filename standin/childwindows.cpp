/*
 * Builds Qt windows that play the host's ChartScript and Simulator children, runs their backtests
 * and exposes them to the host message layer. Each constructor builds widgets from the ChildSetup,
 * adds context-menu copy actions and calls run(), which rebuilds the price series, reruns the
 * engine and caches the texts those actions later put on the clipboard. publish() registers the
 * host window tree with the Publisher and installs message handlers that reach the widgets through
 * QPointer guards. The scenario's Misbehaviour shapes copies and tabs: delays, an extra empty
 * line, a second writer, a silent owner and a hang. Simulator settings pages are built by
 * buildSettingsPage only after publish() has set m_publisher.
 */
#include "childwindows.h"

#include "capture/desktop/hostmessages.h"
#include "childrun.h"
#include "hostwidgets.h"
#include "qtstandin.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sv::standin {

using capture::WindowMessage;

namespace {

// An exact scenario text replaces the generated one; every other kind keeps the generated text,
// and the Nothing kind is acted on later by copyToClipboard.
QString chosenText(const CopySource& source, const QString& generated) {
    return source.kind == CopySource::Kind::Exact ? qtText(source.text) : generated;
}

QSpinBox* periodBox(int value) {
    auto* box = new QSpinBox;
    // The same 1 to kMaxPeriod range as shownParameters, so a scenario period beyond it is shown
    // at the limit.
    box->setRange(1, kMaxPeriod);
    box->setValue(value);
    return box;
}

// A list's context menu opens on a posted right-button-up at the list's origin.
void openMenuOnRightClick(capture::HostProcess& process, WindowHandle window, HostList* list) {
    // The QPointer turns a message arriving after the list is gone into a no-op; the menu opens at
    // the list's origin whatever coordinates the message carries.
    process.setPostHandler(window, [p = QPointer<HostList>(list)](const WindowMessage& m) {
        if (p && m.message == capture::WM_RBUTTONUP)
            p->openMenu(QPoint(0, 0));
    });
}

QList<double> closes(const BacktestResult& r) {
    QList<double> out;
    // Only the first symbol's closes are charted; a result with no series gives an empty list.
    if (!r.series.empty())
        for (const Bar& b : r.series[0])
            out.append(b.close);
    return out;
}

QList<double> equityCurve(const BacktestResult& r) {
    QList<double> out;
    for (const EquityPoint& p : r.equity)
        out.append(p.equity);
    return out;
}

// Another program writes the clipboard: a text with the copy's header and a row of its own.
void startForeignWriter(const QString& hostText) {
    // The header is everything before the first carriage return; with none, indexOf gives -1 and
    // left(-1) keeps the whole text.
    const QString header = hostText.left(hostText.indexOf(QLatin1Char('\r')));
    // A detached new instance of this same executable gets "--foreign-clipboard" and the header
    // followed by one row of its own, so the clipboard text comes from a different process than
    // the host window.
    QProcess::startDetached(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--foreign-clipboard"), header + QStringLiteral("\r\nForeign\t$1.00\r\n")});
}

// Puts a copy on the clipboard as the host's menu entry does: the text the last run chose
// (chosenText), or nothing when the scenario says the copy never arrives; misbehaving as the
// scenario asks.
void copyToClipboard(QWidget* window, const Misbehaviour& m, const QString& name, const CopySource& source,
                     const QString& text) {
    // The Nothing kind leaves the clipboard untouched, and no foreign writer or delay applies.
    if (source.kind == CopySource::Kind::Nothing)
        return;
    // emptyLastLine appends one more CRLF, so the text ends with an empty line.
    const QString copied = m.emptyLastLine ? text + QStringLiteral("\r\n") : text;
    // The names compared are the fixed copy names the menu actions pass: "Performance", "Trades",
    // "PriceData" and "Equity".
    if (qtText(m.foreignCopy) == name)
        startForeignWriter(copied);
    // Only the copy whose name matches silentOwner blocks; others return straight after setting
    // the text.
    const int silentMs = qtText(m.silentOwner) == name ? m.silentMs : 0;
    // copied and silentMs are captured by value, so the delayed call still has them after this
    // function returns.
    const auto put = [copied, silentMs] {
        QApplication::clipboard()->setText(copied);
        // The clipboard is ours now, but no one gets an answer meanwhile.
        if (silentMs > 0)
            QThread::msleep(ulong(silentMs));
    };
    if (m.copyDelayMs > 0)
        QTimer::singleShot(m.copyDelayMs, window, put);
    else
        put();
}

// Focusing the results tab the scenario names freezes the host, answering no one.
std::function<void(int)> hangOnTab(const Misbehaviour& m) {
    // The tab and duration are captured by value when publish() runs; a zero or negative hangMs
    // never blocks.
    return [tab = m.hangTab, ms = m.hangMs](int index) {
        if (index == tab && ms > 0)
            QThread::msleep(ulong(ms));
    };
}

} // namespace

// ---------------------------------------------------------------------------------------------------

ChartScriptWindow::ChartScriptWindow(const ChildSetup& setup, const HostFormat& format, QWidget* parent)
    : QWidget(parent), m_setup(setup), m_format(format) {
    // The window's own negative-money style overrides the shared format, as childTexts does for
    // the same setup.
    m_format.negativeMoneyInParentheses = setup.misbehaviour.negativeMoneyInParentheses;
    setWindowTitle(qtText(setup.effectiveCaption()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* toolbar = new QHBoxLayout;
    m_positionSize = new QLineEdit(qtText(setup.positionSize));
    m_positionSize->setToolTip(QStringLiteral("Position size: \"$10K Dollar\", \"100 Shares\""));
    // The box shows the scenario's bar range text, or the bar count as digits when there is none.
    m_barRange = new QLineEdit(qtText(setup.barRange.value_or(std::to_string(setup.bars))));
    m_barRange->setMaximumWidth(80);
    m_fast = periodBox(setup.parameters.fastPeriod);
    m_slow = periodBox(setup.parameters.slowPeriod);
    m_short = new QCheckBox(QStringLiteral("Short"));
    m_short->setChecked(setup.parameters.allowShort);
    auto* runButton = new QPushButton(QStringLiteral("Run"));
    toolbar->addWidget(new QLabel(QStringLiteral("Position Size:")));
    toolbar->addWidget(m_positionSize);
    toolbar->addWidget(new QLabel(QStringLiteral("Bars:")));
    toolbar->addWidget(m_barRange);
    toolbar->addWidget(new QLabel(QStringLiteral("Fast:")));
    toolbar->addWidget(m_fast);
    toolbar->addWidget(new QLabel(QStringLiteral("Slow:")));
    toolbar->addWidget(m_slow);
    toolbar->addWidget(m_short);
    toolbar->addWidget(runButton);
    toolbar->addStretch();
    layout->addLayout(toolbar);

    m_results = new QTabWidget;
    m_chart = new PriceChart;
    m_performance = new HostList;
    m_trades = new HostList;
    m_editor = new ScriptEditor;
    // Tab order matters: publish() walks the tabs in this order to create the host's tab sheets.
    m_results->addTab(m_chart, QStringLiteral("&Chart"));
    m_results->addTab(m_performance, QStringLiteral("&Performance"));
    m_results->addTab(m_trades, QStringLiteral("&Trades"));
    m_results->addTab(new QLabel(QStringLiteral("No optimization has been run."), this),
                      QStringLiteral("&Optimization"));
    m_results->addTab(new QLabel(QStringLiteral("No commentary."), this), QStringLiteral("&Commentary"));
    m_results->addTab(m_editor, QStringLiteral("&Editor"));
    layout->addWidget(m_results, 1);

    // Each copy action uses the text cached by the last run(), so a copy does not rerun the
    // backtest.
    m_performance->menu()->addAction(QStringLiteral("Copy to Clipboard"), this, [this] {
        copyToClipboard(this, m_setup.misbehaviour, QStringLiteral("Performance"), m_setup.performance,
                        m_performanceText);
    });
    m_trades->menu()->addAction(QStringLiteral("Copy Trades"), this, [this] {
        copyToClipboard(this, m_setup.misbehaviour, QStringLiteral("Trades"), m_setup.trades, m_tradesText);
    });
    m_trades->menu()->addAction(QStringLiteral("Copy Price Data"), this, [this] {
        copyToClipboard(this, m_setup.misbehaviour, QStringLiteral("PriceData"), m_setup.priceData,
                        m_priceText);
    });
    m_trades->menu()->addAction(QStringLiteral("Copy Equity"), this, [this] {
        copyToClipboard(this, m_setup.misbehaviour, QStringLiteral("Equity"), m_setup.equity, m_equityText);
    });
    connect(runButton, &QPushButton::clicked, this, &ChartScriptWindow::run);
    // A scenario script is put in the editor once; run() then never replaces it.
    if (setup.scriptText)
        m_editor->setScript(qtText(*setup.scriptText), true);
    // Running last means every cached text exists before any menu entry can be used.
    run();
}

void ChartScriptWindow::run() {
    // Parameters come from the current boxes, so edits take effect on the next Run; the spin boxes
    // already keep the periods within 1 to kMaxPeriod.
    StrategyParameters parameters{m_fast->value(), m_slow->value(), m_short->isChecked()};
    const std::vector<Bar> bars = makePriceSeries(
        m_setup.symbol, barsFrom(plainText(m_barRange->text()), m_setup.bars), m_setup.intraday);
    const BacktestResult result = runChartScript(
        m_setup.symbol, bars, parameters, Sizing::fromPositionSizeText(plainText(m_positionSize->text())));
    // Texts are chosen anew on each run, but an exact scenario text stays the same whatever the
    // parameters.
    m_performanceText = chosenText(m_setup.performance, qtText(performanceText(result, m_format)));
    m_tradesText = chosenText(m_setup.trades, qtText(tradesText(result, m_format)));
    m_equityText = chosenText(m_setup.equity, qtText(chartScriptEquityText(result, m_format)));
    m_priceText = chosenText(m_setup.priceData, qtText(priceDataText(result, m_format)));
    m_performance->showText(m_performanceText);
    m_trades->showText(m_tradesText);
    m_chart->setSeries(closes(result), equityCurve(result));
    // Without a fixed script the editor is rewritten from the periods just run.
    if (!m_setup.scriptText)
        m_editor->setScript(qtText(strategyScript(m_setup.scriptName, parameters)), false);
}

WindowHandle ChartScriptWindow::publish(Publisher& pub, WindowHandle mdiClient) {
    capture::HostProcess& process = pub.process();
    // The child is published in the order the host lists its panel's children: position size edit,
    // bar range edit, two spin edits, the Short check box and the Run button.
    const WindowHandle child = pub.titled(mdiClient, QStringLiteral("TfrmChartScript"), this);
    const WindowHandle panel = pub.window(child, QStringLiteral("TPanel"));
    pub.edit(panel, QStringLiteral("TMMEdit"), m_positionSize);
    pub.edit(panel, QStringLiteral("TBarRangeEdit"), m_barRange);
    // The spin edits and Run button are published with no widget attached here.
    pub.window(panel, QStringLiteral("TSpinEdit"));
    pub.window(panel, QStringLiteral("TSpinEdit"));
    pub.button(panel, QStringLiteral("TCheckBox"), m_short);
    pub.window(panel, QStringLiteral("TButton"), QStringLiteral("Run"));

    // Focus changes on the results page control reach hangOnTab, which may block on the scenario's
    // tab.
    const WindowHandle pages = pub.pageControl(child, m_results, hangOnTab(m_setup.misbehaviour));
    // One tab sheet per tab, in tab order, titled with the tab text including its ampersand.
    for (int i = 0; i < m_results->count(); ++i) {
        const WindowHandle sheet = pub.window(pages, QStringLiteral("TTabSheet"), m_results->tabText(i));
        QWidget* page = m_results->widget(i);
        if (page == m_chart) {
            pub.window(sheet, QStringLiteral("TChart"));
        } else if (page == m_performance || page == m_trades) {
            // The Optimization and Commentary sheets get no inner window; only the lists get a
            // context-menu handler.
            openMenuOnRightClick(process, pub.window(sheet, QStringLiteral("TListViewPro")),
                                 static_cast<HostList*>(page));
        } else if (page == m_editor) {
            const WindowHandle memo = pub.window(sheet, QStringLiteral("TSynMemo"));
            const QPointer<ScriptEditor> editor(m_editor);
            // The memo's text is read from the editor each time it is asked for, so it follows
            // edits and reruns; a destroyed editor gives an empty string.
            process.setTextSource(memo, [editor] { return editor ? editor->toPlainText() : QString(); });
            // A right-button-up opens the editor's menu at its origin and a left-button-down drops
            // its selection; other messages are ignored.
            process.setPostHandler(memo, [editor](const WindowMessage& m) {
                if (!editor)
                    return;
                if (m.message == capture::WM_RBUTTONUP)
                    editor->openMenu(QPoint(0, 0));
                else if (m.message == capture::WM_LBUTTONDOWN)
                    editor->dropSelection();
            });
        }
    }
    return child;
}

// ---------------------------------------------------------------------------------------------------

SimulatorWindow::SimulatorWindow(const ChildSetup& setup, const HostFormat& format, QWidget* parent)
    : QWidget(parent), m_setup(setup), m_format(format) {
    m_format.negativeMoneyInParentheses = setup.misbehaviour.negativeMoneyInParentheses;
    setWindowTitle(qtText(setup.effectiveCaption()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* splitter = new QSplitter;
    layout->addWidget(splitter);

    auto* panel = new QWidget;
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_settings = new QTabWidget;
    // Each page starts as an empty grid with one not-built flag in m_built; its widgets come later
    // from buildSettingsPage.
    for (const char* name : {"Pos Sizing", "Period", "Scale"}) {
        auto* page = new QWidget;
        new QGridLayout(page);
        m_settings->addTab(page, QString::fromLatin1(name));
        m_built.append(false);
    }
    // Connected before publish(): until m_publisher is set a tab change returns without marking
    // the page, so it can still be built later.
    connect(m_settings, &QTabWidget::currentChanged, this, &SimulatorWindow::buildSettingsPage);
    panelLayout->addWidget(m_settings);

    m_dataSources = new QTreeWidget;
    m_dataSources->setHeaderLabel(QStringLiteral("Data Sources"));
    // A scenario data source not among the three standard names is added as a fourth root.
    QStringList sources{QStringLiteral("Dow 30"), QStringLiteral("Nasdaq 100"), QStringLiteral("S&P 100")};
    const QString dataSource = qtText(setup.dataSource);
    if (!dataSource.isEmpty() && !sources.contains(dataSource))
        sources.append(dataSource);
    // Ids run from 1 across roots and leaves in creation order, with 0 meaning no item; with
    // "Nasdaq 100" holding A and B, Dow 30 is 1, Nasdaq 100 is 2, A is 3, B is 4 and S&P 100 is 5.
    quint32 id = 1;
    for (const QString& name : sources) {
        auto* item = new QTreeWidgetItem(m_dataSources, {name});
        item->setData(0, Qt::UserRole, id++);
        // Only the scenario's source gets symbol leaves and becomes the current item.
        if (name == dataSource) {
            for (const std::string& symbol : setup.symbols) {
                auto* leaf = new QTreeWidgetItem(item, {qtText(symbol)});
                leaf->setData(0, Qt::UserRole, id++);
            }
            item->setExpanded(true);
            m_dataSources->setCurrentItem(item);
        }
    }
    // With no data source nothing is current or selected, so the tree handler reports item 0.
    if (dataSource.isEmpty()) {
        m_dataSources->setCurrentItem(nullptr);
        m_dataSources->clearSelection();
    }
    panelLayout->addWidget(m_dataSources, 1);

    auto* parameters = new QHBoxLayout;
    m_fast = periodBox(setup.parameters.fastPeriod);
    m_slow = periodBox(setup.parameters.slowPeriod);
    auto* runButton = new QPushButton(QStringLiteral("Run"));
    parameters->addWidget(new QLabel(QStringLiteral("Fast:")));
    parameters->addWidget(m_fast);
    parameters->addWidget(new QLabel(QStringLiteral("Slow:")));
    parameters->addWidget(m_slow);
    parameters->addWidget(runButton);
    panelLayout->addLayout(parameters);
    splitter->addWidget(panel);

    m_results = new QTabWidget;
    m_performance = new HostList;
    m_trades = new HostList;
    m_chart = new PriceChart;
    m_results->addTab(m_performance, QStringLiteral("&Performance"));
    m_results->addTab(m_trades, QStringLiteral("&Trades"));
    m_results->addTab(m_chart, QStringLiteral("&Equity"));
    splitter->addWidget(m_results);
    splitter->setStretchFactor(1, 1);

    // The Simulator has no price data copy, only these three.
    m_performance->menu()->addAction(QStringLiteral("Copy to Clipboard"), this, [this] {
        copyToClipboard(this, m_setup.misbehaviour, QStringLiteral("Performance"), m_setup.performance,
                        m_performanceText);
    });
    m_trades->menu()->addAction(QStringLiteral("Copy Trades"), this, [this] {
        copyToClipboard(this, m_setup.misbehaviour, QStringLiteral("Trades"), m_setup.trades, m_tradesText);
    });
    m_trades->menu()->addAction(QStringLiteral("Copy Equity"), this, [this] {
        copyToClipboard(this, m_setup.misbehaviour, QStringLiteral("Equity"), m_setup.equity, m_equityText);
    });
    connect(runButton, &QPushButton::clicked, this, &SimulatorWindow::run);
    // This first run happens before any settings page exists, so sizing() and barCount() fall back
    // on the setup's texts.
    run();
}

void SimulatorWindow::buildSettingsPage(int index) {
    // Out-of-range indexes and pages already built do nothing, since the tab can change to the
    // same page many times.
    if (index < 0 || index >= m_built.size() || m_built[index])
        return;
    // Like the host, a settings page makes its windows only when it is first shown, unless the
    // scenario says it is made with the window.
    if (!m_publisher)
        return;
    const QString name = m_settings->tabText(index);
    m_built[index] = true;
    QWidget* page = m_settings->widget(index);
    auto* grid = static_cast<QGridLayout*>(page->layout());
    Publisher* pub = m_publisher;
    // The sheet is published only now, so a lazily built page joins the host tree after those
    // built during publish().
    const WindowHandle sheet = pub->window(m_settingsPages, QStringLiteral("TTabSheet"), name);

    // These helpers add a widget to the page's grid and publish it on the sheet in the same call,
    // so creation order is publication order.
    const auto radio = [&](const QString& caption, QButtonGroup* group, int row, bool checked) {
        auto* button = new QRadioButton(caption);
        group->addButton(button);
        button->setChecked(checked);
        grid->addWidget(button, row, 0);
        pub->button(sheet, QStringLiteral("TRadioButton"), button);
        return button;
    };
    const auto edit = [&](const QString& text, int row, int column) {
        auto* line = new QLineEdit(text);
        line->setMaximumWidth(110);
        grid->addWidget(line, row, column);
        pub->edit(sheet, QStringLiteral("TEdit"), line);
        return line;
    };
    const auto label = [&](const QString& text, int row, int column) {
        grid->addWidget(new QLabel(text), row, column);
        pub->window(sheet, QStringLiteral("TLabel"), text);
    };

    if (index == 0) {
        m_sizingModes = new QButtonGroup(this);
        const auto mode = [&](int i, int row) {
            const QString caption = QString::fromLatin1(kSizingModes[i]);
            // A mode is checked only when its caption equals the setup's; with no match none is
            // checked and sizing() uses the setup's mode.
            radio(caption, m_sizingModes, row, caption == qtText(m_setup.positionSizingMode));
        };
        // Creation order is the host's child order: the values sit at positions 1, 3, 6, 9 and 10.
        mode(0, 0);                                              // 0
        m_fixedShares = edit(qtText(m_setup.fixedShares), 0, 1); // 1
        mode(1, 1);                                              // 2
        // The SimuScript combo holds just the scenario's text and is never read when sizing.
        auto* simuScript = new QComboBox;                        // 3
        simuScript->setEditable(true);
        simuScript->addItems({qtText(m_setup.simuScript)});
        grid->addWidget(simuScript, 1, 1);
        pub->combo(sheet, QStringLiteral("TComboBox"), simuScript);
        mode(2, 2);                                                      // 4
        label(QStringLiteral("% of equity at risk"), 2, 2);              // 5
        m_maximumRisk = edit(qtText(m_setup.maximumRiskPct), 2, 1);      // 6
        mode(3, 3);                                                      // 7
        mode(4, 4);                                                      // 8
        // Placed at row 3 but created after the fifth mode button, so grid position and host child
        // order differ on purpose.
        m_percentOfEquity = edit(qtText(m_setup.percentOfEquity), 3, 1); // 9
        m_fixedDollar = edit(qtText(m_setup.fixedDollar), 4, 1);         // 10
        mode(5, 5);                                                      // 11
        grid->setRowStretch(6, 1);
    } else if (index == 1) {
        label(QStringLiteral("Bars to load"), 0, 0);
        // The bar range box exists only once this page is built; before that barCount() reads the
        // setup.
        m_barRange = new QLineEdit(qtText(m_setup.barRange.value_or(std::to_string(m_setup.bars))));
        m_barRange->setMaximumWidth(110);
        grid->addWidget(m_barRange, 0, 1);
        pub->edit(sheet, QStringLiteral("TBarRangeEdit"), m_barRange);
        grid->setRowStretch(1, 1);
    } else {
        // The scale choice is shown and published but never read by run().
        auto* scales = new QButtonGroup(this);
        int row = 0;
        for (const char* scale : kScales) {
            const QString caption = QString::fromLatin1(scale);
            radio(caption, scales, row++, caption == qtText(m_setup.scale));
        }
        grid->setRowStretch(row, 1);
    }
}

Sizing SimulatorWindow::sizing() const {
    // Until page 0 is built, or while no mode is checked, the setup's caption is used, and each
    // missing edit falls back on the setup's text.
    const QAbstractButton* checked = m_sizingModes ? m_sizingModes->checkedButton() : nullptr;
    const auto text = [](QLineEdit* e, const std::string& setup) { return e ? plainText(e->text()) : setup; };
    // With "Percent of Equity" checked and "10%" typed, this gives PercentOfEquity at 10.
    return simulatorSizing(
        {checked ? plainText(checked->text()) : m_setup.positionSizingMode,
         text(m_fixedShares, m_setup.fixedShares), text(m_maximumRisk, m_setup.maximumRiskPct),
         text(m_percentOfEquity, m_setup.percentOfEquity), text(m_fixedDollar, m_setup.fixedDollar)});
}

int SimulatorWindow::barCount() const {
    // Before the Period page exists the setup's range text is used, or an empty text that falls
    // back on the setup's bar count.
    return barsFrom(m_barRange ? plainText(m_barRange->text()) : m_setup.barRange.value_or(std::string()),
                    m_setup.bars);
}

void SimulatorWindow::run() {
    // The Simulator has no Short box, so shorting always follows the setup.
    const StrategyParameters parameters{m_fast->value(), m_slow->value(), m_setup.parameters.allowShort};
    std::vector<std::vector<Bar>> series;
    for (const std::string& symbol : m_setup.symbols)
        series.push_back(makePriceSeries(symbol, barCount(), m_setup.intraday));
    const BacktestResult result = runSimulator(m_setup.symbols, series, parameters, sizing());
    m_performanceText = chosenText(m_setup.performance, qtText(performanceText(result, m_format)));
    m_tradesText = chosenText(m_setup.trades, qtText(tradesText(result, m_format)));
    m_equityText =
        chosenText(m_setup.equity, qtText(simulatorEquityText(result, m_format, m_setup.intraday)));
    m_performance->showText(m_performanceText);
    m_trades->showText(m_tradesText);
    // The chart shows the portfolio equity with an empty second series.
    m_chart->setSeries(equityCurve(result), {});
}

WindowHandle SimulatorWindow::publish(Publisher& pub, WindowHandle mdiClient) {
    // Stored first so that buildSettingsPage, called below or later on a tab change, has a
    // publisher to use.
    m_publisher = &pub;
    capture::HostProcess& process = pub.process();
    const WindowHandle child = pub.titled(mdiClient, QStringLiteral("TfrmSimulator"), this);
    const WindowHandle panel = pub.window(child, QStringLiteral("TPanel"));
    // The page control reports host tab changes straight to buildSettingsPage.
    m_settingsPages = pub.pageControl(panel, m_settings, [this](int index) { buildSettingsPage(index); });
    // Pages named in lazyTabs wait until they are first shown; all the others are built and
    // published now.
    for (int i = 0; i < m_settings->count(); ++i)
        if (!qtTexts(m_setup.lazyTabs).contains(m_settings->tabText(i)))
            buildSettingsPage(i);

    const WindowHandle tree = pub.window(panel, QStringLiteral("TDataSourceTreeView"));
    const QPointer<QTreeWidget> sources(m_dataSources);
    // The selected item's id is read anew on each sent message; it is 0 when nothing is selected
    // or the tree is gone.
    process.setSendHandler(tree, [&process, sources](const WindowMessage& m) {
        quint32 selected = 0;
        if (sources && !sources->selectedItems().isEmpty())
            selected = sources->selectedItems().first()->data(0, Qt::UserRole).toUInt();
        return capture::answerTreeViewMessage(m, process.memory(), selected,
                                              [sources](quint32 item) -> std::optional<QString> {
                                                  // Item 0 or an id no item carries gives no text;
                                                  // otherwise every item is walked until its stored id
                                                  // matches.
                                                  if (!sources || item == 0)
                                                      return std::nullopt;
                                                  for (QTreeWidgetItemIterator it(sources); *it; ++it)
                                                      if ((*it)->data(0, Qt::UserRole).toUInt() == item)
                                                          return (*it)->text(0);
                                                  return std::nullopt;
                                              });
    });
    // Two spin edits and the Run button follow the tree, with no widgets attached.
    pub.window(panel, QStringLiteral("TSpinEdit"));
    pub.window(panel, QStringLiteral("TSpinEdit"));
    pub.window(panel, QStringLiteral("TButton"), QStringLiteral("Run"));

    const WindowHandle pages = pub.pageControl(child, m_results, hangOnTab(m_setup.misbehaviour));
    for (int i = 0; i < m_results->count(); ++i) {
        const WindowHandle sheet = pub.window(pages, QStringLiteral("TTabSheet"), m_results->tabText(i));
        QWidget* page = m_results->widget(i);
        // The Performance and Trades lists get a context-menu handler; the Equity tab gets a chart
        // window.
        if (page == m_performance || page == m_trades)
            openMenuOnRightClick(process, pub.window(sheet, QStringLiteral("TListViewPro")),
                                 static_cast<HostList*>(page));
        else
            pub.window(sheet, QStringLiteral("TChart"));
    }
    return child;
}

} // namespace sv::standin
