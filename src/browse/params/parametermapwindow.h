#pragma once

#include "browse/params/parametermapmodel.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QStackedWidget;
class QTableView;

namespace sv::browse {

class ParameterLineChart;

// Picks a script, one or two of its parameters and a figure, and shows the figure over them: a
// coloured grid for two, a line for one. A click on a cell or dot opens its report.
class ParameterMapWindow : public QDialog {
    Q_OBJECT

public:
    struct Sources {
        std::function<QStringList()> scripts;
        std::function<const ScriptParameters&(const QString& script)> parameters;
        std::function<QHash<qint64, double>(int metric)> figures; // by report Id, NaN when undefined
    };

    explicit ParameterMapWindow(Sources sources, QWidget* parent = nullptr);

    // Fills the script list again and picks `script` when it is one.
    void reload(const QString& script);
    void choose(const QString& script, int xParameter, int yParameter, int metric);

    // What the map shows, as its exports name it; `down` is empty without a second parameter.
    struct Choice {
        QString script, across, down, figure;
    };
    [[nodiscard]] Choice choice() const;
    // Picks a saved choice again where its script, parameters and figure still exist; what no longer
    // does keeps the window's own pick.
    void restoreChoice(const Choice& choice);

    [[nodiscard]] const ParameterMapModel& model() const { return m_model; }
    [[nodiscard]] QTableView* grid() const { return m_grid; }
    [[nodiscard]] ParameterLineChart* lineChart() const { return m_line; }
    // Says how far a slow read of the script's parameters has come; hidden otherwise.
    [[nodiscard]] QLabel* progressLabel() const { return m_progress; }

Q_SIGNALS:
    void reportOpened(qint64 id);

private:
    void scriptChosen();
    void rebuild();
    // The chosen script's parameters, with the progress of a slow read shown.
    [[nodiscard]] const ScriptParameters& scriptParameters();
    void showReadProgress(const QString& text);

    Sources m_sources;
    ParameterMapModel m_model;
    QComboBox* m_script = nullptr;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_metric = nullptr;
    QStackedWidget* m_views = nullptr;
    QTableView* m_grid = nullptr;
    ParameterLineChart* m_line = nullptr;
    QLabel* m_progress = nullptr;
};

} // namespace sv::browse
