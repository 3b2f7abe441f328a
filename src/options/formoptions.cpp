/*
 * Builds the options dialog: a tree of captions on the left selects one page of a stacked widget
 * on the right, and the pages hold controls for members of Options. PageBuilder and bindControl
 * create each control, name it after its settings key and add a BoundControl to m_bindings that
 * links the control to its member. The constructor builds the tree, then the pages, before
 * fillControls reads the settings into the model and shows each bound value. On OK or a plain
 * Enter, confirm copies back only the values the user changed, saves the two parameter lists to
 * their files, runs the target's callbacks and writes the settings; Esc or Cancel rejects and
 * writes nothing.
 */
#include "options/formoptions.h"

#include "common/commandguard.h"
#include "options/colorbox.h"
#include "options/hotkeyedit.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sv::options {

namespace {

// Pages of the stack, in the order they are built.
enum StackPage {
    // Shown for nodes that only group others, "Hot Keys" and "Data Pane"; it is built first, so it
    // is stack index 0 for both.
    EmptyPage,
    MainPage,
    HotKeysMainPage,
    HotKeysViewPage,
    HotKeysTabsPage,
    HotKeysComparisonPage,
    ReportsPage,
    PerformancePage,
    ParametersPage,
    TradesPage,
    ProfitPage,
    ProfitTablePage,
    ScriptPage,
    HighlightingPage,
    ComparisonPage,
};

// One tree node. parent must be the index of an earlier row, because buildTree looks the parent
// item up among the items already made; "Parameters" names 8, the "Performance" node under "Data
// Pane", so it sits one level deeper.
struct TreeNode {
    int parent; // node index, -1 for a top-level node
    const char* caption;
    StackPage page;
};

// The page tree in display order.
constexpr TreeNode kTreeNodes[TFormOptions::kPageCount] = {
    {-1, "Main", MainPage},
    {-1, "Hot Keys", EmptyPage},
    {1, "Main", HotKeysMainPage},
    {1, "View", HotKeysViewPage},
    {1, "Tabs", HotKeysTabsPage},
    {1, "Comparison", HotKeysComparisonPage},
    {-1, "Reports Pane", ReportsPage},
    {-1, "Data Pane", EmptyPage},
    {7, "Performance", PerformancePage},
    {8, "Parameters", ParametersPage},
    {7, "Trades", TradesPage},
    {7, "Profit", ProfitPage},
    {11, "Table", ProfitTablePage},
    {7, "Script", ScriptPage},
    {13, "Highlighting", HighlightingPage},
    {7, "Comparison", ComparisonPage},
};

// Each tree item keeps its node index under this role; the page switch and pageIndex read it back.
constexpr int kNodeRole = Qt::UserRole;

// Ranges of the spin fields: row heights and transparency as the dialog was designed; decimal
// places and the font size within what the views can show (a size of 0 breaks the editors).
constexpr int kMaxRowHeight = 100;
constexpr int kMaxDecimals = 15;
constexpr int kMinFontSize = 4;
constexpr int kMaxFontSize = 72;

// A shortcut field: its form label, colon included, and the Options member that holds the shortcut
// as text.
struct HotKeyRow {
    const char* label;
    QString Options::*member;
};

constexpr HotKeyRow kMainHotKeys[] = {{"Add Report:", &Options::strHotKeysSaveReports},
                                      {"Delete Report:", &Options::strHotKeysDeleteReports},
                                      {"Load Database:", &Options::strHotKeysLoadDatabase},
                                      {"Create Database:", &Options::strHotKeysCreateDatabase},
                                      {"Delete Database:", &Options::strHotKeysDeleteDatabase}};
constexpr HotKeyRow kViewHotKeys[] = {{"Note:", &Options::strHotKeysViewNote},
                                      {"Reports Pane:", &Options::strHotKeysViewReportsPanel},
                                      {"Data Pane:", &Options::strHotKeysDataPanels},
                                      {"Report and Data Panes:", &Options::strHotKeysReportsAndDataPanels},
                                      {"Full Screen:", &Options::strHotKeysFullScreen}};
constexpr HotKeyRow kTabHotKeys[] = {{"Performance:", &Options::strHotKeysTabsPerformance},
                                     {"Trades:", &Options::strHotKeysTabsTrades},
                                     {"Profit:", &Options::strHotKeysTabsProfit},
                                     {"Script:", &Options::strHotKeysTabsScript},
                                     {"Comparison:", &Options::strHotKeysTabsComparison}};
constexpr HotKeyRow kComparisonHotKeys[] = {{"First Script:", &Options::strHotKeysDiffFirstScript},
                                            {"Second Script:", &Options::strHotKeysDiffSecondScript},
                                            {"Compare:", &Options::strHotKeysDiffCompare},
                                            {"Next Difference:", &Options::strHotKeysDiffNext},
                                            {"Previous Difference:", &Options::strHotKeysDiffPrev}};

// One syntax element of the highlighting page: its colour and its three style flags, each given as
// a member pointer.
struct HighlightRow {
    const char* label;
    ColorValue Options::*color;
    bool Options::*bold;
    bool Options::*italic;
    bool Options::*underline;
};

constexpr HighlightRow kHighlightRows[] = {
    {"Identifier", &Options::clrIdentifierColor, &Options::blIdentifierBold, &Options::blIdentifierItalic,
     &Options::blIdentifierUnderLine},
    {"Function", &Options::clrWLFunctionColor, &Options::blWLFunctionBold, &Options::blWLFunctionItalic,
     &Options::blWLFunctionUnderLine},
    {"Keywords", &Options::clrKeywordsColor, &Options::blKeywordsBold, &Options::blKeywordsItalic,
     &Options::blKeywordsUnderLine},
    {"Constant", &Options::clrConstantColor, &Options::blConstantBold, &Options::blConstantItalic,
     &Options::blConstantUnderline},
    {"Comment", &Options::clrCommentColor, &Options::blCommentBold, &Options::blCommentItalic,
     &Options::blCommentUnderLine},
    {"Strings", &Options::clrStringsColor, &Options::blStringsBold, &Options::blStringsItalic,
     &Options::blStringsUnderLine},
    {"Symbols", &Options::clrSymbolsColor, &Options::blSymbolsBold, &Options::blSymbolsItalic,
     &Options::blSymbolsUnderLine},
    {"Numbers", &Options::clrNumbersColor, &Options::blNumbersBold, &Options::blNumbersItalic,
     &Options::blNumbersUnderLine},
    {"Include", &Options::clrIncludeColor, &Options::blIncludeBold, &Options::blIncludeItalic,
     &Options::blIncludeUnderLinde},
};

// A radio group whose value is the index of its checked button, -1 for none.
class RadioGroup : public QGroupBox {
public:
    // Each button gets its position as its id, so the first button is 0 and index() gives the
    // position of the checked one.
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent) : QGroupBox(title, parent) {
        auto* layout = new QVBoxLayout(this);
        for (const QString& item : items) {
            auto* button = new QRadioButton(item, this);
            m_buttons.addButton(button, m_buttons.buttons().size());
            layout->addWidget(button);
        }
    }
    [[nodiscard]] int index() const { return m_buttons.checkedId(); }
    // An index with no button clears them all. An exclusive group refuses to uncheck its last
    // checked button, so exclusivity is lifted while clearing and then restored; setIndex(2) on a
    // two-button group, for example, leaves index() at -1.
    void setIndex(int index) {
        if (QAbstractButton* button = m_buttons.button(index)) {
            button->setChecked(true);
            return;
        }
        m_buttons.setExclusive(false);
        for (QAbstractButton* button : m_buttons.buttons())
            button->setChecked(false);
        m_buttons.setExclusive(true);
    }

private:
    // The group is a plain member that only ties the buttons together; the buttons themselves are
    // children of the box.
    QButtonGroup m_buttons;
};

// The installed font families. A stored family that is not installed is still the one shown and
// kept.
class FontBox : public QComboBox {
public:
    FontBox() { addItems(QFontDatabase::families()); }
    [[nodiscard]] QString family() const { return currentText(); }
    // MatchFixedString compares without regard to case, so a name differing only in case selects
    // the listed family and adds no second entry; a name not found is inserted at position 0 and
    // then selected.
    void setFamily(const QString& family) {
        if (findText(family, Qt::MatchFixedString) < 0)
            insertItem(0, family);
        setCurrentIndex(findText(family, Qt::MatchFixedString));
    }
};

// What each kind of control edits and how it shows and gives that value. Binding a control to a
// member of another type does not compile.
template <class Control> struct ControlValue;

// A control read by a getter and shown by a setter; the getter's type is the type it edits.
template <class Control, auto get, auto set> struct Accessors {
    using Type = std::remove_cvref_t<std::invoke_result_t<decltype(get), const Control&>>;
    // std::invoke accepts member functions as well as plain callables, so get and set may be
    // either.
    static Type read(const Control& control) { return std::invoke(get, control); }
    static void show(Control& control, const Type& value) { std::invoke(set, control, value); }
};

template <>
struct ControlValue<QCheckBox> : Accessors<QCheckBox, &QCheckBox::isChecked, &QCheckBox::setChecked> {};
template <> struct ControlValue<QSpinBox> : Accessors<QSpinBox, &QSpinBox::value, &QSpinBox::setValue> {};
// A fixed list of choices stored by position.
template <>
struct ControlValue<QComboBox> : Accessors<QComboBox, &QComboBox::currentIndex, &QComboBox::setCurrentIndex> {
};
template <>
struct ControlValue<RadioGroup> : Accessors<RadioGroup, &RadioGroup::index, &RadioGroup::setIndex> {};
template <> struct ControlValue<ColorBox> : Accessors<ColorBox, &ColorBox::color, &ColorBox::setColor> {};
template <> struct ControlValue<FontBox> : Accessors<FontBox, &FontBox::family, &FontBox::setFamily> {};

// Shortcut texts are spelled with the keyboard's key names, so this one carries them.
template <> struct ControlValue<HotKeyEdit> {
    using Type = QString;
    // Refers to the key names given to hotKeys, which must outlive this binding.
    const KeyboardNames& names;
    [[nodiscard]] Type read(const HotKeyEdit& edit) const { return FormatShortcut(edit.shortcut(), names); }
    void show(HotKeyEdit& edit, const Type& value) const { edit.setShortcut(ParseShortcut(value, names)); }
};

// A pointer to an Options member of exactly the type the control edits, so a QSpinBox binds only
// an int member and a ColorBox only a ColorValue member.
template <class Control> using MemberOf = typename ControlValue<Control>::Type Options::*;

// Links one control to one Options member; the dialog owns these in m_bindings and runs them in
// the order they were built.
template <class Control> class BoundControl final : public OptionBinding {
public:
    using Value = typename ControlValue<Control>::Type;

    BoundControl(Control* control, MemberOf<Control> member, ControlValue<Control> access)
        : m_control(control), m_member(member), m_access(std::move(access)) {}

    // m_shown is the value read back from the control after showing, not the stored one, so a
    // value the control cannot show as it is does not count as a change. Example: a stored row
    // height of 150 shows as 100 in a spin box limited to 0..100, m_shown becomes 100, and unless
    // the user edits it store keeps the 150. Shortcut texts likewise compare in the form
    // FormatShortcut gives.
    void fill(const Options& options) override {
        m_access.show(*m_control, options.*m_member);
        m_shown = m_access.read(*m_control);
    }
    // Writes only a value that differs from what fill left shown, so members the user did not
    // touch keep their exact stored form.
    void store(Options& options) const override {
        Value value = m_access.read(*m_control);
        if (value != m_shown)
            options.*m_member = std::move(value);
    }

private:
    Control* m_control; // owned by the dialog, which owns this binding too
    MemberOf<Control> m_member;
    ControlValue<Control> m_access;
    Value m_shown{};
};

// The settings key holding a member; its controls are named like it.
template <class T> const char* keyOf(T Options::*member) {
    // Converted to the key table's member type so that it compares with each entry's member.
    const OptionKey::Member wanted = member;
    for (const OptionKey& key : optionKeys()) {
        if (key.member == wanted)
            return key.key;
    }
    // Q_ASSERT_X is compiled out in release builds, where an unknown member ends up with an empty
    // object name.
    Q_ASSERT_X(false, "keyOf", "a member without a settings key");
    return "";
}

// Names the control like its member's key and adds it to the table.
template <class Control>
Control* bindControl(OptionBindings& bindings, Control* control, MemberOf<Control> member,
                     ControlValue<Control> access = {}) {
    // The object name is the member's settings key, so each bound control can be looked up by that
    // key.
    control->setObjectName(QLatin1String(keyOf(member)));
    // Bindings keep the order of building; fill and store walk them in that order.
    bindings.push_back(std::make_unique<BoundControl<Control>>(control, member, std::move(access)));
    return control;
}

// Builds one page: groups of labelled controls, each bound to its member.
class PageBuilder {
public:
    PageBuilder(QWidget* page, OptionBindings& bindings)
        : m_page(page), m_layout(new QVBoxLayout(page)), m_bindings(bindings) {}
    // The stretch pushes the groups to the top, so a builder must be destroyed once its page is
    // complete; buildPages scopes each one or uses a temporary that ends with its statement.
    ~PageBuilder() { m_layout->addStretch(); }
    // A copy would add a second stretch and share the current form.
    PageBuilder(const PageBuilder&) = delete;
    PageBuilder& operator=(const PageBuilder&) = delete;

    // Following controls go into a new group; an empty title puts them on the page itself.
    void group(const char* title) {
        // Either way the box gets its own QFormLayout, and later rows go there until the next
        // call.
        QWidget* box = *title ? new QGroupBox(QLatin1String(title), m_page) : new QWidget(m_page);
        m_form = new QFormLayout(box);
        m_layout->addWidget(box);
    }

    // The check box carries its own text, so its row has no label.
    void check(const char* text, bool Options::*member) {
        form()->addRow(bound(new QCheckBox(QLatin1String(text)), member));
    }
    void color(const char* label, ColorValue Options::*member) { row(label, bound(new ColorBox, member)); }
    void combo(const char* label, const QStringList& items, int Options::*member) {
        auto* box = new QComboBox;
        box->addItems(items);
        row(label, bound(box, member));
    }
    void lineStyle(int Options::*member) {
        combo("Line Style:", {QStringLiteral("Solid"), QStringLiteral("Dotted")}, member);
    }
    void spin(const char* label, int minimum, int maximum, int Options::*member) {
        auto* box = new QSpinBox;
        box->setRange(minimum, maximum);
        row(label, bound(box, member));
    }
    void font(const char* label, QString Options::*member) { row(label, bound(new FontBox, member)); }
    void radios(const char* title, const QStringList& items, int Options::*member) {
        // Added to the page layout, outside any form; rows added after it still go to the current
        // group's form.
        widget(bound(new RadioGroup(QLatin1String(title), items, m_page), member));
    }
    // All rows go into one untitled group, one labelled shortcut field per entry.
    void hotKeys(std::span<const HotKeyRow> rows, const KeyboardNames& names) {
        group("");
        for (const HotKeyRow& r : rows) {
            // {names} builds the ControlValue that carries the keyboard names used to format and
            // parse the shortcut.
            auto* edit = bindControl(m_bindings, new HotKeyEdit, r.member, {names});
            row(r.label, edit);
            // The label names the key field; the line inside it is what takes the focus.
            for (QWidget* inner : edit->findChildren<QWidget*>())
                inner->setAccessibleName(QString::fromLatin1(r.label).chopped(1));
        }
    }
    void widget(QWidget* widget) { m_layout->addWidget(widget); }

private:
    // Controls added before any group() get an untitled group made here on demand.
    QFormLayout* form() {
        if (!m_form)
            group("");
        return m_form;
    }
    template <class Control> Control* bound(Control* control, MemberOf<Control> member) {
        return bindControl(m_bindings, control, member);
    }
    void row(const char* label, QWidget* field) { form()->addRow(QLatin1String(label), field); }

    QWidget* m_page;
    QVBoxLayout* m_layout;
    OptionBindings& m_bindings;
    // Null until the first group; form() creates one then.
    QFormLayout* m_form = nullptr;
};

// The three grid check boxes the table pages share, under a "Grid" title.
void gridGroup(PageBuilder& page, bool Options::*col, bool Options::*row, bool Options::*bold) {
    page.group("Grid");
    page.check("Column Lines", col);
    page.check("Row Lines", row);
    page.check("Bold Font in Header", bold);
}

// A table's colours for figures of 0 or more and below 0.
void signColorGroup(PageBuilder& page, const char* title, ColorValue Options::*positive,
                    ColorValue Options::*negative) {
    page.group(title);
    page.color("Positive: ", positive);
    page.color("Negative: ", negative);
}

// Both spin boxes run from 0 to kMaxDecimals.
void decimalsGroup(PageBuilder& page, int Options::*floating, int Options::*percent) {
    page.group("Number of Decimal Places");
    page.spin("Floating:", 0, kMaxDecimals, floating);
    page.spin("Percent:", 0, kMaxDecimals, percent);
}

// These edits are bound to no Options member; fillControls and confirm move their text to and from
// the target's line lists.
QPlainTextEdit* listBox(PageBuilder& page, const char* title, const char* name) {
    auto* box = new QGroupBox(QLatin1String(title));
    auto* edit = new QPlainTextEdit(box);
    edit->setObjectName(QLatin1String(name));
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    (new QVBoxLayout(box))->addWidget(edit);
    page.widget(box);
    return edit;
}

// Trailing empty lines are dropped, inner ones kept: "a\n\nb\n\n" gives a, an empty line, b. An
// empty edit gives an empty list instead of one empty line, since split returns one empty string
// for empty text.
QStringList linesOf(const QPlainTextEdit* edit) {
    QStringList lines = edit->toPlainText().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// One entry per line, every line ended by CR LF; the old file stays whole when writing fails.
void saveLines(const QString& path, const QStringList& lines) {
    // QSaveFile writes to a temporary file and replaces the target only on commit; a failure is
    // thrown to the caller, which stops confirm at this point.
    QSaveFile file(path);
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IniFileError("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

// Shows the wait cursor for its scope; the destructor restores it even when a save throws.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

TFormOptions::TFormOptions(OptionsTarget target, QWidget* parent)
    : QDialog(parent), m_target(std::move(target)) {
    setObjectName(QStringLiteral("FormOptions"));
    setWindowTitle(QStringLiteral("Options"));
    // Children inherit this font, so fitToFont measures with it.
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    // Sizes follow the layouts and the font: the largest page decides the pages' room, so no row
    // of any page is squeezed over another.
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeOptions"));
    m_tree->setAccessibleName(QStringLiteral("Option pages"));
    // fitToFont fixes the width; the tree grows only in height.
    m_tree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageList"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    // With auto-default off, no button becomes the default on focus; Enter is handled by the event
    // filter instead.
    for (QPushButton* button : {ok, cancel})
        button->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, guarded([this] { confirm(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* panels = new QHBoxLayout;
    panels->addWidget(m_tree);
    // Stretch 1 gives any extra width to the pages, not to the fixed-width tree.
    panels->addWidget(m_pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panels);
    layout->addLayout(buttons);

    // Order matters: buildPages makes the bindings and list edits fillControls fills, fitToFont
    // measures the items buildTree made, and selectPage needs both tree and pages.
    buildTree();
    buildPages();
    fillControls();
    fitToFont();
    selectPage(0);

    // The dialog sees Enter and Esc before any of its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TFormOptions::fitToFont() {
    // The tree shows its deepest, widest caption whole, with room for the branch marks.
    const QFontMetrics metrics(m_tree->font());
    int widest = 0;
    for (const QTreeWidgetItem* item : m_nodes) {
        // Depth counts from 1, so a top-level item also leaves one indentation for its branch
        // mark; "Highlighting", under "Data Pane" and "Script", counts 3 indentations plus its
        // text width.
        int depth = 1;
        for (const QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
            ++depth;
        widest = std::max(widest, depth * m_tree->indentation() + metrics.horizontalAdvance(item->text(0)));
    }
    // Room beside the text: the frame on both sides, two average characters and a vertical scroll
    // bar, so the widest caption stays whole when the tree scrolls.
    const int padding = 2 * m_tree->frameWidth() + metrics.averageCharWidth() * 2 +
                        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_tree);
    m_tree->setFixedWidth(widest + padding);
    // Buttons as wide as the wider caption, never narrower than the usual button.
    const int button =
        std::max(metrics.horizontalAdvance(QStringLiteral("Cancel")) + 4 * metrics.averageCharWidth(),
                 10 * metrics.averageCharWidth());
    // Relies on the object names the constructor gave the two buttons.
    for (const char* name : {"ButtonOK", "ButtonCancel"})
        findChild<QPushButton*>(QLatin1String(name))->setMinimumWidth(button);
}

// Sizes are recomputed on each font change; the m_tree check skips font changes that arrive before
// the tree exists, such as the one from setFont in the constructor.
void TFormOptions::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_tree)
        fitToFont();
}

void TFormOptions::buildTree() {
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setExpandsOnDoubleClick(true);
    for (int i = 0; i < kPageCount; ++i) {
        const TreeNode& node = kTreeNodes[i];
        auto* item =
            node.parent < 0 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(m_nodes[size_t(node.parent)]);
        item->setText(0, QLatin1String(node.caption));
        item->setData(0, kNodeRole, i);
        m_nodes.push_back(item);
    }
    // Maps the node to its stack page; a null current item changes nothing.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current)
            m_pages->setCurrentIndex(kTreeNodes[current->data(0, kNodeRole).toInt()].page);
    });

    // The actions are children of the tree, so they live as long as it and are reused by each
    // menu.
    auto* expand = new QAction(QStringLiteral("Expand All"), m_tree);
    expand->setObjectName(QStringLiteral("ActionExpandAll"));
    connect(expand, &QAction::triggered, m_tree, &QTreeView::expandAll);
    auto* collapse = new QAction(QStringLiteral("Collapse All"), m_tree);
    collapse->setObjectName(QStringLiteral("ActionCollapseAll"));
    connect(collapse, &QAction::triggered, m_tree, &QTreeView::collapseAll);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built for each request, and exec blocks until it closes; pos arrives in viewport
    // coordinates.
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this, expand, collapse](const QPoint& pos) {
        QMenu menu(this);
        menu.addAction(expand);
        menu.addAction(collapse);
        menu.exec(m_tree->viewport()->mapToGlobal(pos));
    });
}

void TFormOptions::buildPages() {
    // newPage asserts that each page lands at its StackPage value, so pages must be added in
    // enumeration order; Q_UNUSED covers release builds, where the assertion is gone.
    const auto newPage = [this](StackPage index) {
        auto* page = new QWidget;
        const int added = m_pages->addWidget(page);
        Q_ASSERT(added == index);
        Q_UNUSED(added);
        return page;
    };
    // No controls; added first so that it is index 0.
    newPage(EmptyPage);
    {
        PageBuilder page(newPage(MainPage), m_bindings);
        page.group("Form");
        page.check("Minimize to Tray", &Options::blMainMinimizeToTray);
        page.check("Stay on Top", &Options::blMainStayOnTop);
        page.group("When a new Report is added");
        page.check("Play Sound", &Options::blMainSignal);
        page.check("Pop up a Balloon hint", &Options::blMainHint);
        page.check("Display report", &Options::blMainSelectReport);
        page.group("");
        page.check("Hide inactive Tabs", &Options::blMainHideInactiveTabs);
        page.check("Enable Log", &Options::blMainLog);
    }
    // A temporary builder: its destructor adds the stretch at the end of this statement.
    PageBuilder(newPage(HotKeysMainPage), m_bindings).hotKeys(kMainHotKeys, m_target.keyNames);
    PageBuilder(newPage(HotKeysViewPage), m_bindings).hotKeys(kViewHotKeys, m_target.keyNames);
    PageBuilder(newPage(HotKeysTabsPage), m_bindings).hotKeys(kTabHotKeys, m_target.keyNames);
    PageBuilder(newPage(HotKeysComparisonPage), m_bindings).hotKeys(kComparisonHotKeys, m_target.keyNames);
    {
        PageBuilder page(newPage(ReportsPage), m_bindings);
        signColorGroup(page, "Font Color", &Options::clrTreeScriptFontPos, &Options::clrTreeScriptFontNeg);
        gridGroup(page, &Options::blTreeScriptCol, &Options::blTreeScriptRow, &Options::blTreeScriptBoldFont);
        page.check("Bold Font in Root Nodes", &Options::blTreeScriptBoldFontRootNodes);
        page.combo("Line Mode:", {QStringLiteral("Bands"), QStringLiteral("Normal")},
                   &Options::intTreeScriptLineMode);
        page.lineStyle(&Options::intTreeScriptLineStyle);
        page.spin("Row Height:", 0, kMaxRowHeight, &Options::intTreeScriptRowHeight);
        decimalsGroup(page, &Options::frtTreeScriptFloat, &Options::frtTreeScriptPct);
    }
    {
        PageBuilder page(newPage(PerformancePage), m_bindings);
        signColorGroup(page, "Font Color", &Options::clrTreePerfFontPos, &Options::clrTreePerfFontNeg);
        gridGroup(page, &Options::blTreePerfCol, &Options::blTreePerfRow, &Options::blTreePerfBoldFont);
        page.lineStyle(&Options::intTreePerfLineStyle);
        page.spin("Row Height:", 0, kMaxRowHeight, &Options::intTreePerfRowHeight);
    }
    {
        PageBuilder page(newPage(ParametersPage), m_bindings);
        m_bold = listBox(page, "Bold", "MemoBold");
        m_color = listBox(page, "Color", "MemoColor");
    }
    {
        PageBuilder page(newPage(TradesPage), m_bindings);
        signColorGroup(page, "Font Color", &Options::clrTreeTradesFontPos, &Options::clrTreeTradesFontNeg);
        signColorGroup(page, "Background Color", &Options::clrTreeTradesBackPos,
                       &Options::clrTreeTradesBackNeg);
        gridGroup(page, &Options::blTreeTradesCol, &Options::blTreeTradesRow, &Options::blTreeTradesBoldFont);
        page.lineStyle(&Options::intTreeTradesLineStyle);
        page.spin("Row Height:", 0, kMaxRowHeight, &Options::intTreeTradesRowHeight);
        decimalsGroup(page, &Options::frtTreeTradesFloat, &Options::frtTreeTradesPct);
    }
    {
        PageBuilder page(newPage(ProfitPage), m_bindings);
        page.group("Color");
        page.color("Equity Positive: ", &Options::clrChartEquityPos);
        page.color("Equity Negative: ", &Options::clrChartEquityNeg);
        page.color("Long: ", &Options::clrChartLong);
        page.color("Short: ", &Options::clrChartShort);
        page.color("Cash: ", &Options::clrChartEquityCash);
        page.color("Buy And Hold: ", &Options::clrChartEquityBuyHold);
        page.group("");
        page.spin("Transparency:", 0, 100, &Options::intChartEquityTransparency);
        // Stored as the position of the chosen button.
        page.radios("Load", {QStringLiteral("All Records"), QStringLiteral("Necessary quantity of records")},
                    &Options::intChartEquityLoad);
    }
    {
        PageBuilder page(newPage(ProfitTablePage), m_bindings);
        gridGroup(page, &Options::blTreeEquityCol, &Options::blTreeEquityRow, &Options::blTreeEquityBoldFont);
        page.lineStyle(&Options::intTreeEquityLineStyle);
        page.spin("Row Height:", 0, kMaxRowHeight, &Options::intTreeEquityRowHeight);
        decimalsGroup(page, &Options::frtTreeEquityFloat, &Options::frtTreeEquityPct);
    }
    {
        PageBuilder page(newPage(ScriptPage), m_bindings);
        page.group("Font");
        page.font("Name: ", &Options::strScriptFontName);
        page.spin("Size: ", kMinFontSize, kMaxFontSize, &Options::intScriptFontSize);
        page.group("");
        page.color("Background Color:", &Options::clrScriptBackGround);
    }
    {
        // One grid row per element, laid out here directly instead of by PageBuilder, so the
        // stretch at the end is added by hand.
        QWidget* page = newPage(HighlightingPage);
        auto* group = new QGroupBox(QStringLiteral("Attributes"), page);
        auto* grid = new QGridLayout(group);
        int row = 0;
        for (const HighlightRow& r : kHighlightRows) {
            auto* label = new QLabel(QLatin1String(r.label));
            grid->addWidget(label, row, 0);
            auto* color = bindControl(m_bindings, new ColorBox, r.color);
            // The buddy ties the label to the colour box it names.
            label->setBuddy(color);
            grid->addWidget(color, row, 1);
            // Columns 2 to 4 hold Bold, Italic and Underline.
            int column = 2;
            for (const auto& [text, member] : {std::pair{"Bold", r.bold}, std::pair{"Italic", r.italic},
                                               std::pair{"Underline", r.underline}}) {
                auto* box = bindControl(m_bindings, new QCheckBox(QLatin1String(text)), member);
                // Read out of the grid, a lone "Bold" would not say whose.
                box->setAccessibleName(QLatin1String(r.label) + QLatin1Char(' ') + QLatin1String(text));
                grid->addWidget(box, row, column++);
            }
            ++row;
        }
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(group);
        layout->addStretch();
    }
    {
        PageBuilder page(newPage(ComparisonPage), m_bindings);
        page.group("Color");
        page.color("Added: ", &Options::clrCompareAdded);
        page.color("Modified: ", &Options::clrCompareModify);
        page.color("Deleted: ", &Options::clrCompareDeleted);
    }
}

void TFormOptions::fillControls() {
    // The model is reread from the settings before any control is filled; confirm later stores
    // into this same model.
    m_target.model = ReadOptions(m_target.settings);
    for (const auto& binding : m_bindings)
        binding->fill(m_target.model);
    // Lines are joined with \n, the separator linesOf splits on.
    m_bold->setPlainText(m_target.stlBold.join(QLatin1Char('\n')));
    m_color->setPlainText(m_target.stlColor.join(QLatin1Char('\n')));
}

void TFormOptions::storeControls(Options& options) const {
    for (const auto& binding : m_bindings)
        binding->store(options);
}

void TFormOptions::confirm() {
    {
        // The wait cursor's scope ends before accept, so the cursor is restored before the dialog
        // closes.
        const WaitCursor wait;
        storeControls(m_target.model);
        const QStringList bold = linesOf(m_bold);
        // Each list is written to its file before its copy in the target is replaced; a write that
        // throws stops confirm there, so later steps, writing the settings and accept included, do
        // not run.
        saveLines(m_target.boldFile, bold);
        m_target.stlBold = bold;
        const QStringList color = linesOf(m_color);
        saveLines(m_target.colorFile, color);
        m_target.stlColor = color;
        // Both callbacks are optional and skipped when not set; the lists are applied before the
        // settings are written.
        if (m_target.applyLists)
            m_target.applyLists();
        WriteOptions(m_target.settings, m_target.model);
        if (m_target.applyOptions)
            m_target.applyOptions();
    }
    // Reached only when every step above returned normally.
    accept();
}

void TFormOptions::selectPage(int index) {
    // An out-of-range index falls back to the first node.
    if (index < 0 || index >= kPageCount)
        index = 0;
    QTreeWidgetItem* item = m_nodes[size_t(index)];
    // Ancestors are expanded so the item is visible; setCurrentItem then switches the page through
    // the currentItemChanged connection.
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item);
}

// Returns the tree node index, not the stack page, and 0 when no item is current.
int TFormOptions::pageIndex() const {
    const QTreeWidgetItem* item = m_tree->currentItem();
    return item ? item->data(0, kNodeRole).toInt() : 0;
}

// The stack index, which can differ from pageIndex: nodes 1 and 7 both show page 0, and node 8,
// Performance, shows page 7.
int TFormOptions::shownPage() const {
    return m_pages->currentIndex();
}

bool TFormOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keypad Enter carries KeypadModifier; masking it lets both Enter keys confirm, while
        // Enter with Shift, Ctrl or Alt passes on to the control.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            runCommand([this] { confirm(); });
            // Consumed, so the watched control never receives this Enter, the list edits included.
            return true;
        }
        if (modifiers == Qt::NoModifier && key->key() == Qt::Key_Escape) {
            // reject closes without storing anything.
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace sv::options
