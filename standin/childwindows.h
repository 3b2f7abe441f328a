#pragma once

#include "hosttexts.h"
#include "published.h"
#include "scenario.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

namespace sv::standin {

class HostList;
class PriceChart;
class ScriptEditor;

// A ChartScript window: one script on one symbol, with its toolbar (position size, bar range,
// parameters) and the results tabs Chart, Performance, Trades, Optimization, Commentary and Editor.
class ChartScriptWindow : public QWidget {
    Q_OBJECT
public:
    ChartScriptWindow(const ChildSetup& setup, const HostFormat& format, QWidget* parent = nullptr);
    // Publishes the window under the MDI client and returns its handle.
    WindowHandle publish(Publisher& publisher, WindowHandle mdiClient);
    void run();

private:
    ChildSetup m_setup;
    HostFormat m_format;
    QLineEdit* m_positionSize;
    QLineEdit* m_barRange;
    QSpinBox* m_fast;
    QSpinBox* m_slow;
    QCheckBox* m_short;
    QTabWidget* m_results;
    PriceChart* m_chart;
    HostList* m_performance;
    HostList* m_trades;
    ScriptEditor* m_editor;
    QString m_performanceText, m_tradesText, m_equityText, m_priceText;
};

// A Simulator window: a portfolio test with its settings panel (Pos Sizing, Period and Scale tabs,
// the data-source tree) and the results tabs Performance, Trades and Equity.
class SimulatorWindow : public QWidget {
    Q_OBJECT
public:
    SimulatorWindow(const ChildSetup& setup, const HostFormat& format, QWidget* parent = nullptr);
    WindowHandle publish(Publisher& publisher, WindowHandle mdiClient);
    void run();

private:
    void buildSettingsPage(int index);
    [[nodiscard]] Sizing sizing() const;
    [[nodiscard]] int barCount() const;

    ChildSetup m_setup;
    HostFormat m_format;
    Publisher* m_publisher = nullptr;
    WindowHandle m_settingsPages = 0;
    QTabWidget* m_settings;
    QList<bool> m_built;
    QButtonGroup* m_sizingModes = nullptr;
    QLineEdit* m_fixedShares = nullptr;
    QLineEdit* m_maximumRisk = nullptr;
    QLineEdit* m_percentOfEquity = nullptr;
    QLineEdit* m_fixedDollar = nullptr;
    QLineEdit* m_barRange = nullptr;
    QTreeWidget* m_dataSources;
    QSpinBox* m_fast;
    QSpinBox* m_slow;
    QTabWidget* m_results;
    HostList* m_performance;
    HostList* m_trades;
    PriceChart* m_chart;
    QString m_performanceText, m_tradesText, m_equityText;
};

} // namespace sv::standin
