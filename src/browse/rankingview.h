#pragma once

#include "browse/params/parametercache.h"
#include "browse/rankingmodel.h"
#include "browse/tables/reporttableview.h"

#include <QDockWidget>
#include <QRect>

class QAction;
class QMenu;

namespace sv::store {
class DatabaseFolder;
class ReportSession;
} // namespace sv::store

namespace sv::browse {

class ReportBrowser;
class OverlayWindow;
class ParameterMapWindow;

// What the ranking and the windows it opens keep across a restart. Empty bounds and names leave a
// window its own place and choice.
struct RankingLayout {
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    // The widths of the built-in columns, in their logical order; empty for the built-in widths.
    QList<int> columnWidths;
    QRect overlayBounds;
    QRect mapBounds;
    // The Parameter Map's script, its two parameters and its figure, by their shown names.
    QString mapScript;
    QString mapAcross;
    QString mapDown;
    QString mapFigure;

    friend bool operator==(const RankingLayout&, const RankingLayout&) = default;
};

// The ranking's table: many rows selected at once; Enter or a double click opens the current
// report, Alt+S sorts by the current column as a click on its header does.
class RankingView : public ReportTableView {
    Q_OBJECT

public:
    explicit RankingView(QWidget* parent = nullptr);

    // The Ids of the selected reports, in shown order.
    [[nodiscard]] QList<qint64> selectedIds() const;

Q_SIGNALS:
    void reportOpened(qint64 id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Every report of the open database in one sortable list beside the reports tree. It follows the
// tree: filled when the tree is (only while shown; a hidden ranking catches up when shown again),
// gains and loses the reports the tree gains and loses, takes the filter line's terms and the
// tree's figure settings, and opens a report by selecting it in the tree. While the shown reports
// are all of one script, that script's parameters follow the figures as columns.
class RankingDock : public QDockWidget {
    Q_OBJECT

public:
    RankingDock(store::DatabaseFolder& database, const store::ReportSession& session, ReportBrowser& browser,
                QWidget* parent = nullptr);

    [[nodiscard]] RankingModel& model() { return m_model; }
    [[nodiscard]] RankingView* view() const { return m_view; }

Q_SIGNALS:
    // The list's popup before it opens, for the window's commands on the list (its exports).
    void menuAboutToShow(QMenu* menu);
    // The chart and map windows once made, for the window's commands on them.
    void overlayCreated(OverlayWindow* window);
    void parameterMapCreated(ParameterMapWindow* window);

private:
    // Reads the open table into the model when it is out of date and shown.
    void refresh();
    void treeRowsInserted(const QModelIndex& parent, int first, int last);
    void treeRowsRemoved(const QModelIndex& parent, int first, int last);
    void openReport(qint64 id);
    // Shows the parameters of the one script shown, or none.
    void updateParameters();
    void showMenu(const QPoint& pos);

public:
    // The selected reports' equity curves on one chart.
    void showEquitySideBySide();
    // The map of a figure over the parameters of the shown script (else the first).
    void showParameterMap();
    [[nodiscard]] OverlayWindow* overlayWindow() const { return m_overlay; }
    [[nodiscard]] ParameterMapWindow* parameterMapWindow() const { return m_map; }

    // The sort, the columns and the windows as they are now; a window not opened yet keeps what
    // was restored for it.
    [[nodiscard]] RankingLayout layoutState() const;
    // Sorts and sizes the columns now; the windows take their part when they first open. A sort
    // column or widths that do not fit the built-in columns are ignored.
    void restoreLayout(const RankingLayout& layout);

private:
    [[nodiscard]] const ScriptParameters& scriptParameters(const QString& script);
    // Saved bounds for a window; empty ones leave it where it is.
    static void placeWindow(QWidget& window, const QRect& bounds);

    store::DatabaseFolder& m_database;
    const store::ReportSession& m_session;
    ReportBrowser& m_browser;
    RankingModel m_model;
    RankingView* m_view = nullptr;
    ParameterCache m_parameters;
    QAction* m_equityAction = nullptr;
    QAction* m_mapAction = nullptr;
    OverlayWindow* m_overlay = nullptr;
    ParameterMapWindow* m_map = nullptr;
    RankingLayout m_restored;
    bool m_stale = true;
};

} // namespace sv::browse
