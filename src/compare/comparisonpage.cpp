/*
 * Builds the Comparison page: two CompareEditors in a splitter with an overview strip beside the
 * second one, a metrics strip, and a counter row that also holds a busy bar and a Cancel button.
 * Each pick stores a side's lines, figures and path and rebuilds m_alignment from both sides.
 * showRows then passes that alignment to both editors and the overview and rewrites the counters.
 * runComparison runs compareScripts on m_engine while m_budget lets events through. Meanwhile
 * m_comparing makes the commands return early, and reportLoaded queues Auto and Rotate loads in
 * m_held to replay afterwards. A scroll in either editor copies its top row to the other.
 */
#include "compare/comparisonpage.h"

#include "compare/overviewstrip.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace sv::compare {

namespace {

// The label is parented to the page at once, gets a fixed 17 px height, and is moved into a panel
// later by editorPanel.
QLabel* namePanel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedHeight(17);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFont(QFont(QStringLiteral("Tahoma"), 8));
    return label;
}

// Stacks a name label over an editor area with no margins or spacing. The area takes all the
// stretch, so the label keeps its fixed height.
QWidget* editorPanel(QLabel* name, QWidget* editorArea) {
    auto* panel = new QWidget;
    panel->setMinimumWidth(1);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(name);
    layout->addWidget(editorArea, 1);
    return panel;
}

} // namespace

ComparisonPage::ComparisonPage(const highlight::HighlightAttributes& attributes, QWidget* parent)
    : QWidget(parent), m_splitter(new QSplitter(Qt::Horizontal)),
      m_name1(namePanel("PanelNameScript1", this)), m_name2(namePanel("PanelNameScript2", this)),
      m_script1(new CompareEditor(Side::First, attributes)),
      m_script2(new CompareEditor(Side::Second, attributes)), m_overview(new OverviewStrip),
      m_metrics(new MetricsStrip), m_busy(new QProgressBar), m_cancel(new QPushButton) {
    setObjectName(QStringLiteral("PageComparison"));
    m_script1->setObjectName(QStringLiteral("Script1"));
    m_script2->setObjectName(QStringLiteral("Script2"));
    // The engine lets the window handle its events, on a time budget rather than at every level.
    m_engine.setPendingEventsHandler([this] { m_budget(); });

    // Kept in m_leftPanel so that leftPanel() can hand out the first side's panel.
    m_leftPanel = editorPanel(m_name1, m_script1);
    auto* rightArea = new QWidget;
    auto* rightLayout = new QHBoxLayout(rightArea);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    // The second editor takes the spare width and the overview strip keeps its own width at the
    // far right.
    rightLayout->addWidget(m_script2, 1);
    rightLayout->addWidget(m_overview);
    m_splitter->addWidget(m_leftPanel);
    m_splitter->addWidget(editorPanel(m_name2, rightArea));
    m_splitter->setHandleWidth(4);
    // Neither side can be collapsed, and resizeEvent resets the widths anyway.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setStretchFactor(1, 1);

    auto* counterStrip = new QWidget;
    counterStrip->setFixedHeight(18);
    auto* counterLayout = new QHBoxLayout(counterStrip);
    counterLayout->setContentsMargins(0, 0, 0, 0);
    counterLayout->setSpacing(0);
    // The names are indexed by each kind's value, while the loop order sets the labels'
    // left-to-right order: added, modified, deleted. m_counters holds three entries, so kind
    // values must lie in 0..2.
    const char* const counterNames[] = {"PanelAdded", "PanelDeleted", "PanelModify"};
    for (TDiffKind kind : {dkAdded, dkModified, dkDeleted}) {
        auto* counter = new QLabel;
        counter->setObjectName(QLatin1String(counterNames[kind]));
        counter->setFixedWidth(80);
        counter->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        counter->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Without autoFillBackground the palette colour that applyStyle sets would not be painted.
        counter->setAutoFillBackground(true);
        counterLayout->addWidget(counter);
        m_counters[kind] = counter;
    }
    counterLayout->addStretch(1);
    // Shown only while a comparison runs: a bar without an end and the way out.
    m_busy->setObjectName(QStringLiteral("ComparingBar"));
    // A range of 0..0 makes QProgressBar show a busy indicator instead of a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedWidth(120);
    m_busy->hide();
    counterLayout->addWidget(m_busy);
    m_cancel->setObjectName(QStringLiteral("CancelCompare"));
    m_cancel->setText(QStringLiteral("Cancel"));
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &ComparisonPage::cancelComparison);
    counterLayout->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_metrics);
    layout->addSpacing(4);
    layout->addWidget(counterStrip);

    // Starts from an empty alignment so both editors and the strip have something to show before
    // any pick.
    m_alignment = Alignment(QStringList(), QStringList());
    m_script1->showAlignment(&m_alignment);
    m_script2->showAlignment(&m_alignment);
    m_overview->setAlignment(&m_alignment);
    showRows(CounterState::Initial);
    // Applies the default ComparisonStyle: Courier New 9, a white background and the default
    // change colours.
    applyStyle({});

    // Only the vertical position follows the other editor; an equal value changes nothing, so the
    // two never ping-pong.
    for (auto [from, to] : {std::pair{m_script1, m_script2}, std::pair{m_script2, m_script1}}) {
        connect(from->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [=, this] { syncScroll(from, to); });
        connect(from->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                [=, this] { syncScroll(from, to); });
    }
    // Centres the clicked row by putting it half a screen below the top, clamped to the first row.
    // For example, shownRow 50 with 20 visible rows gives 40, so the top row becomes 39. Row 5
    // gives -5, which clamps to 1, so the top row becomes 0.
    connect(m_overview, &OverviewStrip::rowClicked, this, [this](int row) {
        scrollBothToShown(qMax(1, m_script2->shownRow(row) - m_script2->visibleRows() / 2));
    });
}

void ComparisonPage::syncScroll(const CompareEditor* from, CompareEditor* to) {
    to->setTopRow(from->topRow());
}

void ComparisonPage::scrollBothTo(int row) {
    // The aligned row is turned into a shown row through the first editor's mapping, and that one
    // value is used for both editors.
    scrollBothToShown(m_script1->shownRow(row));
}

void ComparisonPage::scrollBothToShown(int row) {
    // The shown row is 1-based and setTopRow takes the index of the top row, hence row - 1.
    m_script1->setTopRow(row - 1);
    m_script2->setTopRow(row - 1);
}

void ComparisonPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Every resize splits the width roughly in half, so a dragged handle does not survive a
    // resize. With a width of 800 and the 4 px handle, the left side gets 395 and the right side
    // 401; the right side never drops below 1.
    const int left = width() / 2 - 5;
    m_splitter->setSizes({left, qMax(1, m_splitter->width() - m_splitter->handleWidth() - left)});
}

void ComparisonPage::showRows(CounterState counters) {
    m_script1->showAlignment(&m_alignment);
    m_script2->showAlignment(&m_alignment);
    m_overview->setAlignment(&m_alignment);
    // The three captions come back in the order added, modified, deleted, and they depend on the
    // CounterState: Initial, Reset or Counted.
    const std::array<QString, 3> captions = counterCaptions(counters, m_alignment);
    m_counters[dkAdded]->setText(captions[0]);
    m_counters[dkModified]->setText(captions[1]);
    m_counters[dkDeleted]->setText(captions[2]);
}

void ComparisonPage::updateFigures() {
    // The name panels show the tree's caption of the report, often only its test number; the strip
    // names the whole report where it is known.
    const auto rowTitle = [](const browse::ReportPath& path, const QLabel* name) {
        // Without a tree path, the figures strip falls back to the name label's text.
        return path.isEmpty() ? name->text() : path.shortText();
    };
    m_metrics->setFigures(rowTitle(m_firstPath, m_name1), m_firstFigures, rowTitle(m_secondPath, m_name2),
                          m_secondFigures, m_numbers);
}

void ComparisonPage::setName(Side side, const QString& name, const browse::ReportPath& path) {
    QLabel* label = nameLabel(side);
    label->setText(name);
    // The full path goes into the tooltip, and the path is kept per side for updateFigures.
    label->setToolTip(path.fullText());
    (side == Side::First ? m_firstPath : m_secondPath) = path;
}

void ComparisonPage::pickFirst(const PickedScript& script) {
    if (m_comparing || script.lines.isEmpty())
        return;
    // The alignment is rebuilt from the new first lines and the current second lines, and the
    // counters go to Reset. The markers of any earlier comparison are dropped.
    m_alignment = Alignment(script.lines, m_secondLines);
    m_firstLines = script.lines;
    m_firstFigures = script.figures;
    setName(Side::First, script.name, script.path);
    showRows(CounterState::Reset);
    updateFigures();
}

void ComparisonPage::pickSecond(const PickedScript& script) {
    if (m_comparing || script.lines.isEmpty())
        return;
    m_alignment = Alignment(m_firstLines, script.lines);
    m_secondLines = script.lines;
    m_secondFigures = script.figures;
    setName(Side::Second, script.name, script.path);
    showRows(CounterState::Reset);
    updateFigures();
}

void ComparisonPage::compare() {
    if (m_comparing)
        return;
    // The tab request is emitted even when one side is still empty, so the page comes forward
    // without a comparison.
    Q_EMIT comparisonTabRequested();
    if (m_firstLines.isEmpty() || m_secondLines.isEmpty())
        return;
    runComparison();
}

void ComparisonPage::cancelComparison() {
    if (m_comparing)
        m_budget.cancel();
}

void ComparisonPage::runComparison() {
    // m_comparing is set first, because events handled during compareScripts can call the
    // commands, and those must return early.
    m_comparing = true;
    setCommandsEnabled(false);
    m_budget.start();
    m_busy->show();
    m_cancel->show();
    Q_EMIT comparingChanged(true);
    const auto finish = [this] {
        m_comparing = false;
        m_busy->hide();
        m_cancel->hide();
        setCommandsEnabled(true);
        Q_EMIT comparingChanged(false);
    };
    try {
        // When cancelled, compareScripts throws ComparisonCancelled before this assignment
        // happens, so m_alignment and the markers keep their earlier state.
        m_alignment = compareScripts(m_engine, m_firstLines, m_secondLines);
        showRows(CounterState::Counted);
    } catch (const ComparisonCancelled&) {
        // finish() has to run before the held loads are applied, because pickSecond returns early
        // while m_comparing is still true.
        finish();
        // The picks that came meanwhile still count; the user asked for no comparison now.
        while (!m_held.empty()) {
            applyLoad(m_held.front());
            m_held.pop_front();
        }
        return;
    } catch (...) {
        // Any other failure restores the buttons, actions and signal state before the exception
        // travels on.
        finish();
        throw;
    }
    finish();
    // Loads that arrived meanwhile each end in a comparison; only the last one's result would stay.
    if (!m_held.empty()) {
        while (!m_held.empty()) {
            applyLoad(m_held.front());
            m_held.pop_front();
        }
        // A single comparison covers all replayed loads. compare() may start another run, and
        // loads arriving during that run are queued again.
        compare();
    }
}

void ComparisonPage::nextDiff() {
    if (m_comparing)
        return;
    // topRow() + 1 is the 1-based shown row at the top. The next difference after its aligned row
    // becomes the new top row of both editors.
    if (const std::optional<int> row = m_alignment.nextDiff(m_script1->alignedRow(m_script1->topRow() + 1)))
        scrollBothTo(*row);
}

void ComparisonPage::prevDiff() {
    if (m_comparing)
        return;
    if (const std::optional<int> row = m_alignment.prevDiff(m_script1->alignedRow(m_script1->topRow() + 1)))
        scrollBothTo(*row);
}

void ComparisonPage::applyLoad(const HeldLoad& load) {
    // Rotate moves the second side's lines, figures, name and path to the first side. pickSecond
    // then rebuilds the alignment with the new first lines.
    if (load.mode == CompareMode::Rotate) {
        m_firstLines = m_secondLines;
        m_firstFigures = m_secondFigures;
        setName(Side::First, m_name2->text(), m_secondPath);
    }
    pickSecond(load.script);
}

void ComparisonPage::reportLoaded(const PickedScript& script) {
    // Empty scripts are dropped here, so a held load always reaches pickSecond with lines.
    if (m_mode == CompareMode::Manual || script.lines.isEmpty())
        return;
    if (m_comparing) {
        // The mode is stored with the load, so a mode change made during the comparison does not
        // alter how this load is applied.
        m_held.push_back({m_mode, script});
        return;
    }
    applyLoad({m_mode, script});
    compare();
}

void ComparisonPage::setCompareMode(CompareMode mode) {
    m_mode = mode;
    QAction* checked = mode == CompareMode::Manual ? m_actions.modeManual
                       : mode == CompareMode::Auto ? m_actions.modeAuto
                                                   : m_actions.modeRotate;
    // Before bindActions all actions are null, and the mode is then only stored.
    if (checked)
        checked->setChecked(true);
}

void ComparisonPage::setCommandsEnabled(bool enabled) {
    // Only the five commands are switched, so the mode actions stay usable during a comparison.
    for (QAction* action :
         {m_actions.first, m_actions.second, m_actions.compare, m_actions.nextDiff, m_actions.prevDiff}) {
        if (action)
            action->setEnabled(enabled);
    }
}

void ComparisonPage::reportLoaded(const browse::LoadedReport& report) {
    (void)report; // the script as the Script page now shows it is the one compared
    // Taking the lines of a long script costs; in Manual mode a load changes nothing.
    if (m_mode != CompareMode::Manual && m_currentScript)
        reportLoaded(m_currentScript());
}

void ComparisonPage::bindActions(const CompareActions& actions, std::function<PickedScript()> currentScript) {
    m_actions = actions;
    m_currentScript = currentScript;
    // Missing actions are skipped, and each bound action is enabled.
    const auto bind = [this](QAction* action, auto slot) {
        if (!action)
            return;
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, slot);
    };
    bind(actions.first, [this, currentScript] { pickFirst(currentScript()); });
    bind(actions.second, [this, currentScript] { pickSecond(currentScript()); });
    bind(actions.compare, [this] { compare(); });
    bind(actions.nextDiff, [this] { nextDiff(); });
    bind(actions.prevDiff, [this] { prevDiff(); });
    bind(actions.modeManual, [this] { setCompareMode(CompareMode::Manual); });
    bind(actions.modeAuto, [this] { setCompareMode(CompareMode::Auto); });
    bind(actions.modeRotate, [this] { setCompareMode(CompareMode::Rotate); });
    // Checks the action that matches the current mode.
    setCompareMode(m_mode);
}

void ComparisonPage::applyStyle(const ComparisonStyle& style) {
    for (CompareEditor* editor : {m_script1, m_script2}) {
        editor->setEditorFont(style.fontName, style.fontSize);
        editor->setEditorBackground(style.background);
    }
    m_colors = {style.added, style.deleted, style.modified};
    m_script1->setChangeColors(m_colors);
    m_script2->setChangeColors(m_colors);
    m_overview->setChangeColors(m_colors);
    for (TDiffKind kind : {dkAdded, dkDeleted, dkModified}) {
        QPalette palette = m_counters[kind]->palette();
        // Each counter's background becomes the colour m_colors holds for its kind.
        palette.setColor(QPalette::Window, m_colors[kind]);
        m_counters[kind]->setPalette(palette);
    }
}

void ComparisonPage::setNumberSettings(const browse::ReportTreeSettings& settings) {
    m_numbers = settings;
    // Rebuilds the figures strip at once with the new number options.
    updateFigures();
}

void ComparisonPage::setMetricsVisible(bool visible) {
    m_metrics->setVisible(visible);
}

bool ComparisonPage::metricsVisible() const {
    // isHidden reports the strip's own flag, so the answer holds even while the page itself is not
    // shown.
    return !m_metrics->isHidden();
}

} // namespace sv::compare
