#pragma once

#include "browse/reportpage.h"
#include "browse/reporttreemodel.h"
#include "compare/alignment.h"
#include "compare/compareeditor.h"
#include "compare/eventbudget.h"
#include "compare/metricsstrip.h"

#include <QWidget>

#include <deque>
#include <functional>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;

namespace sv::highlight {
class HighlightAttributes;
}

namespace sv::compare {

class OverviewStrip;

// What loading a report does to the comparison.
enum class CompareMode : quint8 { Manual = 0, Auto = 1, Rotate = 2 };

// A script picked for the comparison: the loaded report's name, the Script page's lines, the
// report's figures and where the report sits in the tree.
struct PickedScript {
    QString name;
    QStringList lines;
    ReportFigures figures;
    browse::ReportPath path = {};
};

// The comparison commands of the window's action list.
struct CompareActions {
    QAction* first = nullptr;      // ACompare_First
    QAction* second = nullptr;     // ACompare_Second
    QAction* compare = nullptr;    // ACompare_Compare
    QAction* nextDiff = nullptr;   // ACompare_NextDiff
    QAction* prevDiff = nullptr;   // ACompare_PrevDiff
    QAction* modeManual = nullptr; // ACompare_ModeManual
    QAction* modeAuto = nullptr;   // ACompare_ModeAuto
    QAction* modeRotate = nullptr; // ACompare_ModeRotate
};

// Fonts and colours from the options.
struct ComparisonStyle {
    QString fontName = QStringLiteral("Courier New");
    int fontSize = 9;
    QColor background = Qt::white;
    QColor added = QColor(0xCC, 0xFF, 0xCC);
    QColor modified = QColor(0xFF, 0xFF, 0xCC);
    QColor deleted = QColor(0xFF, 0xCC, 0xCC);
};

// The Comparison page: two scripts side by side, aligned row by row, with the counters of added,
// modified and deleted lines and the two reports' key figures. It owns the comparison's state (the
// two picked scripts, the markers of the last comparison, the mode) and the difference engine.
//
// While a comparison runs (the engine lets pending events through every 20 ms or so), a busy bar and
// a Cancel button show; Cancel ends it with the markers as they were. The comparison actions are
// disabled and a pickFirst, pickSecond, compare, nextDiff or prevDiff call is dropped; a report load in Auto
// or Rotate mode is held back and applied, in arrival order, when the running comparison ends, followed by
// one comparison.
class ComparisonPage : public QWidget, public browse::ReportPage {
    Q_OBJECT
public:
    explicit ComparisonPage(const highlight::HighlightAttributes& attributes, QWidget* parent = nullptr);

    // The commands. pickFirst and pickSecond do nothing for a script without lines.
    void pickFirst(const PickedScript& script);
    void pickSecond(const PickedScript& script);
    void compare();
    void nextDiff();
    void prevDiff();

    // The end of a report load: in Auto mode the script becomes the second and is compared; in Rotate
    // mode the second moves to the first place before that. Nothing in Manual mode or without lines.
    void reportLoaded(const PickedScript& script);

    [[nodiscard]] CompareMode compareMode() const { return m_mode; }
    void setCompareMode(CompareMode mode);
    [[nodiscard]] bool isComparing() const { return m_comparing; }
    // Stops the running comparison at its next turn of the event loop; the markers stay as before
    // it, loads held meanwhile are applied without a new comparison.
    void cancelComparison();

    // Connects and enables the actions; the First and Second actions take `currentScript()`, the loaded
    // report's.
    void bindActions(const CompareActions& actions, std::function<PickedScript()> currentScript);

    void applyStyle(const ComparisonStyle& style);
    // Number options and sign colours of the figures strip: the reports tree's.
    void setNumberSettings(const browse::ReportTreeSettings& settings);
    void setMetricsVisible(bool visible);
    [[nodiscard]] bool metricsVisible() const;

    [[nodiscard]] CompareEditor* script1() const { return m_script1; }
    [[nodiscard]] CompareEditor* script2() const { return m_script2; }
    [[nodiscard]] QWidget* leftPanel() const { return m_leftPanel; }
    [[nodiscard]] QLabel* nameLabel(Side side) const { return side == Side::First ? m_name1 : m_name2; }
    [[nodiscard]] QLabel* counterLabel(TDiffKind kind) const { return m_counters[kind]; }
    [[nodiscard]] OverviewStrip* overview() const { return m_overview; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] MetricsStrip* metricsStrip() const { return m_metrics; }

    [[nodiscard]] const QStringList& firstScriptLines() const { return m_firstLines; }
    [[nodiscard]] const QStringList& secondScriptLines() const { return m_secondLines; }
    [[nodiscard]] const Alignment& alignment() const { return m_alignment; }

    // Sets both editors' top row to show a 1-based aligned row first.
    void scrollBothTo(int row);

    // As a report page: it shows no part of a report itself, but follows each finished load.
    [[nodiscard]] browse::Page page() const override { return browse::Page::Comparison; }
    [[nodiscard]] QWidget* pageWidget() override { return this; }
    [[nodiscard]] std::span<const browse::ReportPart> parts() const override { return {}; }
    void loadPart(browse::ReportPart, const browse::LoadedReport&) override {}
    void clearPage(browse::ClearKind) override {}
    void reportLoaded(const browse::LoadedReport& report) override;

Q_SIGNALS:
    // compare() wants the Comparison tab in front (when it is visible and enabled).
    void comparisonTabRequested();
    void comparingChanged(bool comparing);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct HeldLoad {
        CompareMode mode;
        PickedScript script;
    };

    void showRows(CounterState counters);
    void applyLoad(const HeldLoad& load);
    void runComparison();
    void setCommandsEnabled(bool enabled);
    void updateFigures();
    void setName(Side side, const QString& name, const browse::ReportPath& path);
    void syncScroll(const CompareEditor* from, CompareEditor* to);
    void scrollBothToShown(int row);

    TDiff m_engine;
    EventBudget m_budget;
    // The picked scripts' lines: a comparison starts from these, so edits typed into the editors
    // do not change what is compared.
    QStringList m_firstLines;
    QStringList m_secondLines;
    ReportFigures m_firstFigures;
    ReportFigures m_secondFigures;
    browse::ReportPath m_firstPath;
    browse::ReportPath m_secondPath;
    Alignment m_alignment; // the editors' rows and the markers of the last comparison
    CompareMode m_mode = CompareMode::Manual;
    bool m_comparing = false;
    std::deque<HeldLoad> m_held;
    CompareActions m_actions;
    std::function<PickedScript()> m_currentScript;
    browse::ReportTreeSettings m_numbers;
    ChangeColors m_colors;

    QSplitter* m_splitter;
    QWidget* m_leftPanel;
    QLabel* m_name1;
    QLabel* m_name2;
    CompareEditor* m_script1;
    CompareEditor* m_script2;
    OverviewStrip* m_overview;
    MetricsStrip* m_metrics;
    std::array<QLabel*, 3> m_counters{};
    QProgressBar* m_busy;
    QPushButton* m_cancel;
};

} // namespace sv::compare
