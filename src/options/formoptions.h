#pragma once

#include "options/inifile.h"
#include "options/options.h"
#include "options/shortcuts.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace sv::options {

// What the options dialog reads and changes: the option values, their file, the two caption lists
// with their files, and how the window applies them.
struct OptionsTarget {
    Options& model;
    IniFile& settings;
    QStringList& stlBold;
    QStringList& stlColor;
    QString boldFile;  // path of the stlbold file
    QString colorFile; // path of the stlcolor file
    const KeyboardNames& keyNames;
    std::function<void()> applyOptions; // pushes the model into the views
    std::function<void()> applyLists;   // after the caption lists changed
};

// One control bound to the option member it edits.
class OptionBinding {
public:
    OptionBinding() = default;
    virtual ~OptionBinding() = default;
    OptionBinding(const OptionBinding&) = delete;
    OptionBinding& operator=(const OptionBinding&) = delete;

    // Shows the member's value and remembers what the control gives for it.
    virtual void fill(const Options& options) = 0;
    // Writes the control's value into its member only when it gives something other than right
    // after filling: an untouched control keeps the value read from the file, however it shows it.
    virtual void store(Options& options) const = 0;
};

// The dialog's bound controls: filling and storing both walk this one table.
using OptionBindings = std::vector<std::unique_ptr<OptionBinding>>;

// The options dialog. Creating it re-reads the model from the settings file and fills every
// control; OK stores the controls into the model, saves the caption lists and the settings file
// and applies them; Cancel changes nothing more. Every option control is named like its key.
class TFormOptions : public QDialog {
    Q_OBJECT

public:
    static constexpr int kPageCount = 16;

    TFormOptions(OptionsTarget target, QWidget* parent = nullptr);

    // The tree node by its index over all nodes in display order; its parents are expanded.
    void selectPage(int index);
    [[nodiscard]] int pageIndex() const;
    // The index of the page shown for a node; 0 is the empty page of nodes without options.
    [[nodiscard]] int shownPage() const;

    // Store, write and apply. Throws when a file cannot be written; the dialog then stays open.
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildTree();
    // Widths that follow the font: the page tree and the buttons.
    void fitToFont();
    void buildPages();
    void fillControls();
    void storeControls(Options& options) const;

    OptionsTarget m_target;
    OptionBindings m_bindings;
    QTreeWidget* m_tree = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPlainTextEdit* m_bold = nullptr;
    QPlainTextEdit* m_color = nullptr;
    std::vector<QTreeWidgetItem*> m_nodes; // in display order
};

} // namespace sv::options
