#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QTableWidget>

class QMenu;

namespace sv::standin {

// The host's list view: a table filled from a host text, with a context menu that opens on a right
// click, real or posted.
class HostList : public QTableWidget {
    Q_OBJECT
public:
    explicit HostList(QWidget* parent = nullptr);
    void showText(const QString& hostText);
    [[nodiscard]] QMenu* menu() const { return m_menu; }
    void openMenu(const QPoint& local);

private:
    QMenu* m_menu;
};

// The host's script editor with its context menu: Undo, Cut, Copy, Paste, Select All, Find.
class ScriptEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ScriptEditor(QWidget* parent = nullptr);
    // `exact`: the text is a given host text that a copy of the whole, unchanged script hands over
    // byte for byte.
    void setScript(const QString& text, bool exact);
    void openMenu(const QPoint& local);
    void dropSelection();
    // Puts the selection on the clipboard, lines ended by CR LF as the host does.
    void copySelection();

private:
    QMenu* m_menu;
    QString m_exact;
    bool m_hasExact = false;
};

// A small line chart of the close and the equity, for the eye only.
class PriceChart : public QWidget {
    Q_OBJECT
public:
    explicit PriceChart(QWidget* parent = nullptr);
    void setSeries(const QList<double>& price, const QList<double>& equity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<double> m_price;
    QList<double> m_equity;
};

// Delivers a posted key to the open context menu, which the host's menu loop would take it from, or
// else to the main window.
void deliverPostedKey(QWidget* mainWindow, quint64 virtualKey, bool press);

} // namespace sv::standin
