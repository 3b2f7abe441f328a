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

struct TreeNode {
    int parent; // node index, -1 for a top-level node
    const char* caption;
    StackPage page;
};

// The page tree in display order.
constexpr TreeNode treeNodes[TFormOptions::pageCount] = {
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

constexpr int nodeRole = Qt::UserRole;

// Ranges of the spin fields: row heights and transparency as the dialog was designed; decimal
// places and the font size within what the views can show (a size of 0 breaks the editors).
constexpr int maxRowHeight = 100;
constexpr int maxDecimals = 15;
constexpr int minFontSize = 4;
constexpr int maxFontSize = 72;

struct HotKeyRow {
    const char* label;
    const char* key;
};

constexpr HotKeyRow mainHotKeys[] = {{"Add Report:", "strHotKeysSaveReports"},
                                     {"Delete Report:", "strHotKeysDeleteReports"},
                                     {"Load Database:", "strHotKeysLoadDatabase"},
                                     {"Create Database:", "strHotKeysCreateDatabase"},
                                     {"Delete Database:", "strHotKeysDeleteDatabase"}};
constexpr HotKeyRow viewHotKeys[] = {{"Note:", "strHotKeysViewNote"},
                                     {"Reports Pane:", "strHotKeysViewReportsPanel"},
                                     {"Data Pane:", "strHotKeysDataPanels"},
                                     {"Report and Data Panes:", "strHotKeysReportsAndDataPanels"},
                                     {"Full Screen:", "strHotKeysFullScreen"}};
constexpr HotKeyRow tabHotKeys[] = {{"Performance:", "strHotKeysTabsPerformance"},
                                    {"Trades:", "strHotKeysTabsTrades"},
                                    {"Profit:", "strHotKeysTabsProfit"},
                                    {"Script:", "strHotKeysTabsScript"},
                                    {"Comparison:", "strHotKeysTabsComparison"}};
constexpr HotKeyRow comparisonHotKeys[] = {{"First Script:", "strHotKeysDiffFirstScript"},
                                           {"Second Script:", "strHotKeysDiffSecondScript"},
                                           {"Compare:", "strHotKeysDiffCompare"},
                                           {"Next Difference:", "strHotKeysDiffNext"},
                                           {"Previous Difference:", "strHotKeysDiffPrev"}};

struct HighlightRow {
    const char* label;
    const char* color;
    const char* bold;
    const char* italic;
    const char* underline;
};

constexpr HighlightRow highlightRows[] = {
    {"Identifier", "clrIdentifierColor", "blIdentifierBold", "blIdentifierItalic", "blIdentifierUnderLine"},
    {"Function", "clrWLFunctionColor", "blWLFunctionBold", "blWLFunctionItalic", "blWLFunctionUnderLine"},
    {"Keywords", "clrKeywordsColor", "blKeywordsBold", "blKeywordsItalic", "blKeywordsUnderLine"},
    {"Constant", "clrConstantColor", "blConstantBold", "blConstantItalic", "blConstantUnderline"},
    {"Comment", "clrCommentColor", "blCommentBold", "blCommentItalic", "blCommentUnderLine"},
    {"Strings", "clrStringsColor", "blStringsBold", "blStringsItalic", "blStringsUnderLine"},
    {"Symbols", "clrSymbolsColor", "blSymbolsBold", "blSymbolsItalic", "blSymbolsUnderLine"},
    {"Numbers", "clrNumbersColor", "blNumbersBold", "blNumbersItalic", "blNumbersUnderLine"},
    {"Include", "clrIncludeColor", "blIncludeBold", "blIncludeItalic", "blIncludeUnderLinde"},
};

// A radio group whose value is the index of its checked button, -1 for none.
class RadioGroup : public QGroupBox {
public:
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent) : QGroupBox(title, parent) {
        auto* layout = new QVBoxLayout(this);
        for (const QString& item : items) {
            auto* button = new QRadioButton(item, this);
            m_buttons.addButton(button, m_buttons.buttons().size());
            layout->addWidget(button);
        }
    }
    [[nodiscard]] int index() const { return m_buttons.checkedId(); }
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
    QButtonGroup m_buttons;
};

// Builds one page: groups of labelled controls, each control named like its key.
class PageBuilder {
public:
    explicit PageBuilder(QWidget* page) : m_page(page), m_layout(new QVBoxLayout(page)) {}
    ~PageBuilder() { m_layout->addStretch(); }
    PageBuilder(const PageBuilder&) = delete;
    PageBuilder& operator=(const PageBuilder&) = delete;

    // Following controls go into a new group; an empty title puts them on the page itself.
    void group(const char* title) {
        QWidget* box = *title ? new QGroupBox(QLatin1String(title), m_page) : new QWidget(m_page);
        m_form = new QFormLayout(box);
        m_layout->addWidget(box);
    }

    QCheckBox* check(const char* text, const char* key) {
        auto* box = new QCheckBox(QLatin1String(text));
        box->setObjectName(QLatin1String(key));
        form()->addRow(box);
        return box;
    }
    void color(const char* label, const char* key) { row(label, named(new ColorBox, key)); }
    void combo(const char* label, const QStringList& items, const char* key) {
        auto* box = new QComboBox;
        box->addItems(items);
        row(label, named(box, key));
    }
    void lineStyle(const char* key) {
        combo("Line Style:", {QStringLiteral("Solid"), QStringLiteral("Dotted")}, key);
    }
    void spin(const char* label, int minimum, int maximum, const char* key) {
        auto* box = new QSpinBox;
        box->setRange(minimum, maximum);
        row(label, named(box, key));
    }
    void hotKeys(std::span<const HotKeyRow> rows) {
        group("");
        for (const HotKeyRow& r : rows) {
            auto* edit = new HotKeyEdit;
            row(r.label, named(edit, r.key));
            // The label names the key field; the line inside it is what takes the focus.
            for (QWidget* inner : edit->findChildren<QWidget*>())
                inner->setAccessibleName(QString::fromLatin1(r.label).chopped(1));
        }
    }
    void widget(QWidget* widget) { m_layout->addWidget(widget); }
    [[nodiscard]] QWidget* page() const { return m_page; }

private:
    QFormLayout* form() {
        if (!m_form)
            group("");
        return m_form;
    }
    static QWidget* named(QWidget* widget, const char* key) {
        widget->setObjectName(QLatin1String(key));
        return widget;
    }
    void row(const char* label, QWidget* field) { form()->addRow(QLatin1String(label), field); }

    QWidget* m_page;
    QVBoxLayout* m_layout;
    QFormLayout* m_form = nullptr;
};

void gridGroup(PageBuilder& page, const char* col, const char* row, const char* bold) {
    page.group("Grid");
    page.check("Column Lines", col);
    page.check("Row Lines", row);
    page.check("Bold Font in Header", bold);
}

// A table's colours for figures of 0 or more and below 0.
void signColorGroup(PageBuilder& page, const char* title, const char* positive, const char* negative) {
    page.group(title);
    page.color("Positive: ", positive);
    page.color("Negative: ", negative);
}

void decimalsGroup(PageBuilder& page, const char* floating, const char* percent) {
    page.group("Number of Decimal Places");
    page.spin("Floating:", 0, maxDecimals, floating);
    page.spin("Percent:", 0, maxDecimals, percent);
}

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

QStringList linesOf(const QPlainTextEdit* edit) {
    QStringList lines = edit->toPlainText().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// One entry per line, every line ended by CR LF; the old file stays whole when writing fails.
void saveLines(const QString& path, const QStringList& lines) {
    QSaveFile file(path);
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IniFileError("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

template <class... F> struct Overloaded : F... { using F::operator()...; };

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
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    // Sizes follow the layouts and the font: the largest page decides the pages' room, so no row
    // of any page is squeezed over another.
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeOptions"));
    m_tree->setAccessibleName(QStringLiteral("Option pages"));
    m_tree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageList"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    for (QPushButton* button : {ok, cancel})
        button->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, guarded([this] { confirm(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* panels = new QHBoxLayout;
    panels->addWidget(m_tree);
    panels->addWidget(m_pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panels);
    layout->addLayout(buttons);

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
        int depth = 1;
        for (const QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
            ++depth;
        widest = std::max(widest, depth * m_tree->indentation() + metrics.horizontalAdvance(item->text(0)));
    }
    const int padding = 2 * m_tree->frameWidth() + metrics.averageCharWidth() * 2 +
                        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_tree);
    m_tree->setFixedWidth(widest + padding);
    // Buttons as wide as the wider caption, never narrower than the usual button.
    const int button =
        std::max(metrics.horizontalAdvance(QStringLiteral("Cancel")) + 4 * metrics.averageCharWidth(),
                 10 * metrics.averageCharWidth());
    for (const char* name : {"ButtonOK", "ButtonCancel"})
        findChild<QPushButton*>(QLatin1String(name))->setMinimumWidth(button);
}

void TFormOptions::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_tree)
        fitToFont();
}

void TFormOptions::buildTree() {
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setExpandsOnDoubleClick(true);
    for (int i = 0; i < pageCount; ++i) {
        const TreeNode& node = treeNodes[i];
        auto* item =
            node.parent < 0 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(m_nodes[size_t(node.parent)]);
        item->setText(0, QLatin1String(node.caption));
        item->setData(0, nodeRole, i);
        m_nodes.push_back(item);
    }
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current)
            m_pages->setCurrentIndex(treeNodes[current->data(0, nodeRole).toInt()].page);
    });

    auto* expand = new QAction(QStringLiteral("Expand All"), m_tree);
    expand->setObjectName(QStringLiteral("ActionExpandAll"));
    connect(expand, &QAction::triggered, m_tree, &QTreeView::expandAll);
    auto* collapse = new QAction(QStringLiteral("Collapse All"), m_tree);
    collapse->setObjectName(QStringLiteral("ActionCollapseAll"));
    connect(collapse, &QAction::triggered, m_tree, &QTreeView::collapseAll);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this, expand, collapse](const QPoint& pos) {
        QMenu menu(this);
        menu.addAction(expand);
        menu.addAction(collapse);
        menu.exec(m_tree->viewport()->mapToGlobal(pos));
    });
}

void TFormOptions::buildPages() {
    const auto newPage = [this](StackPage index) {
        auto* page = new QWidget;
        const int added = m_pages->addWidget(page);
        Q_ASSERT(added == index);
        Q_UNUSED(added);
        return page;
    };
    newPage(EmptyPage);
    {
        PageBuilder page(newPage(MainPage));
        page.group("Form");
        page.check("Minimize to Tray", "blMainMinimizeToTray");
        page.check("Stay on Top", "blMainStayOnTop");
        page.group("When a new Report is added");
        page.check("Play Sound", "blMainSignal");
        page.check("Pop up a Balloon hint", "blMainHint");
        page.check("Display report", "blMainSelectReport");
        page.group("");
        page.check("Hide inactive Tabs", "blMainHideInactiveTabs");
        page.check("Enable Log", "blMainLog");
    }
    PageBuilder(newPage(HotKeysMainPage)).hotKeys(mainHotKeys);
    PageBuilder(newPage(HotKeysViewPage)).hotKeys(viewHotKeys);
    PageBuilder(newPage(HotKeysTabsPage)).hotKeys(tabHotKeys);
    PageBuilder(newPage(HotKeysComparisonPage)).hotKeys(comparisonHotKeys);
    {
        PageBuilder page(newPage(ReportsPage));
        signColorGroup(page, "Font Color", "clrTreeScriptFontPos", "clrTreeScriptFontNeg");
        gridGroup(page, "blTreeScriptCol", "blTreeScriptRow", "blTreeScriptBoldFont");
        page.check("Bold Font in Root Nodes", "blTreeScriptBoldFontRootNodes");
        page.combo("Line Mode:", {QStringLiteral("Bands"), QStringLiteral("Normal")},
                   "intTreeScriptLineMode");
        page.lineStyle("intTreeScriptLineStyle");
        page.spin("Row Height:", 0, maxRowHeight, "intTreeScriptRowHeight");
        decimalsGroup(page, "frtTreeScriptFloat", "frtTreeScriptPct");
    }
    {
        PageBuilder page(newPage(PerformancePage));
        signColorGroup(page, "Font Color", "clrTreePerfFontPos", "clrTreePerfFontNeg");
        gridGroup(page, "blTreePerfCol", "blTreePerfRow", "blTreePerfBoldFont");
        page.lineStyle("intTreePerfLineStyle");
        page.spin("Row Height:", 0, maxRowHeight, "intTreePerfRowHeight");
    }
    {
        PageBuilder page(newPage(ParametersPage));
        m_bold = listBox(page, "Bold", "MemoBold");
        m_color = listBox(page, "Color", "MemoColor");
    }
    {
        PageBuilder page(newPage(TradesPage));
        signColorGroup(page, "Font Color", "clrTreeTradesFontPos", "clrTreeTradesFontNeg");
        signColorGroup(page, "Background Color", "clrTreeTradesBackPos", "clrTreeTradesBackNeg");
        gridGroup(page, "blTreeTradesCol", "blTreeTradesRow", "blTreeTradesBoldFont");
        page.lineStyle("intTreeTradesLineStyle");
        page.spin("Row Height:", 0, maxRowHeight, "intTreeTradesRowHeight");
        decimalsGroup(page, "frtTreeTradesFloat", "frtTreeTradesPct");
    }
    {
        PageBuilder page(newPage(ProfitPage));
        page.group("Color");
        page.color("Equity Positive: ", "clrChartEquityPos");
        page.color("Equity Negative: ", "clrChartEquityNeg");
        page.color("Long: ", "clrChartLong");
        page.color("Short: ", "clrChartShort");
        page.color("Cash: ", "clrChartEquityCash");
        page.color("Buy And Hold: ", "clrChartEquityBuyHold");
        page.group("");
        page.spin("Transparency:", 0, 100, "intChartEquityTransparency");
        auto* load = new RadioGroup(
            QStringLiteral("Load"),
            {QStringLiteral("All Records"), QStringLiteral("Necessary quantity of records")}, page.page());
        load->setObjectName(QStringLiteral("intChartEquityLoad"));
        page.widget(load);
    }
    {
        PageBuilder page(newPage(ProfitTablePage));
        gridGroup(page, "blTreeEquityCol", "blTreeEquityRow", "blTreeEquityBoldFont");
        page.lineStyle("intTreeEquityLineStyle");
        page.spin("Row Height:", 0, maxRowHeight, "intTreeEquityRowHeight");
        decimalsGroup(page, "frtTreeEquityFloat", "frtTreeEquityPct");
    }
    {
        PageBuilder page(newPage(ScriptPage));
        page.group("Font");
        page.combo("Name: ", QFontDatabase::families(), "strScriptFontName");
        page.spin("Size: ", minFontSize, maxFontSize, "intScriptFontSize");
        page.group("");
        page.color("Background Color:", "clrScriptBackGround");
    }
    {
        QWidget* page = newPage(HighlightingPage);
        auto* group = new QGroupBox(QStringLiteral("Attributes"), page);
        auto* grid = new QGridLayout(group);
        int row = 0;
        for (const HighlightRow& r : highlightRows) {
            auto* label = new QLabel(QLatin1String(r.label));
            grid->addWidget(label, row, 0);
            auto* color = new ColorBox;
            color->setObjectName(QLatin1String(r.color));
            label->setBuddy(color);
            grid->addWidget(color, row, 1);
            int column = 2;
            for (const auto& [text, key] : {std::pair{"Bold", r.bold}, std::pair{"Italic", r.italic},
                                            std::pair{"Underline", r.underline}}) {
                auto* box = new QCheckBox(QLatin1String(text));
                box->setObjectName(QLatin1String(key));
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
        PageBuilder page(newPage(ComparisonPage));
        page.group("Color");
        page.color("Added: ", "clrCompareAdded");
        page.color("Modified: ", "clrCompareModify");
        page.color("Deleted: ", "clrCompareDeleted");
    }
}

void TFormOptions::fillControls() {
    m_target.model = ReadOptions(m_target.settings);
    const Options& o = m_target.model;
    for (const OptionKey& key : optionKeys()) {
        QWidget* control = findChild<QWidget*>(QLatin1String(key.key));
        if (!control)
            continue; // a key no control edits keeps its value
        std::visit(Overloaded{
                       [&](ColorValue Options::*m) { static_cast<ColorBox*>(control)->setColor(o.*m); },
                       [&](int Options::*m) {
                           if (auto* spin = qobject_cast<QSpinBox*>(control))
                               spin->setValue(o.*m);
                           else if (auto* combo = qobject_cast<QComboBox*>(control))
                               combo->setCurrentIndex(o.*m);
                           else
                               static_cast<RadioGroup*>(control)->setIndex(o.*m);
                       },
                       [&](bool Options::*m) { static_cast<QCheckBox*>(control)->setChecked(o.*m); },
                       [&](QString Options::*m) {
                           if (auto* edit = qobject_cast<HotKeyEdit*>(control)) {
                               edit->setShortcut(ParseShortcut(o.*m, m_target.keyNames));
                               return;
                           }
                           // A font that is not installed is still the stored one.
                           auto* combo = static_cast<QComboBox*>(control);
                           if (combo->findText(o.*m, Qt::MatchFixedString) < 0)
                               combo->insertItem(0, o.*m);
                           combo->setCurrentIndex(combo->findText(o.*m, Qt::MatchFixedString));
                       },
                   },
                   key.member);
    }
    m_bold->setPlainText(m_target.stlBold.join(QLatin1Char('\n')));
    m_color->setPlainText(m_target.stlColor.join(QLatin1Char('\n')));
    m_shown = m_target.model;
    storeControls(m_shown);
}

void TFormOptions::storeControls(Options& o) const {
    for (const OptionKey& key : optionKeys()) {
        const QWidget* control = findChild<QWidget*>(QLatin1String(key.key));
        if (!control)
            continue;
        std::visit(Overloaded{
                       [&](ColorValue Options::*m) { o.*m = static_cast<const ColorBox*>(control)->color(); },
                       [&](int Options::*m) {
                           if (auto* spin = qobject_cast<const QSpinBox*>(control))
                               o.*m = spin->value();
                           else if (auto* combo = qobject_cast<const QComboBox*>(control))
                               o.*m = combo->currentIndex();
                           else
                               o.*m = static_cast<const RadioGroup*>(control)->index();
                       },
                       [&](bool Options::*m) { o.*m = static_cast<const QCheckBox*>(control)->isChecked(); },
                       [&](QString Options::*m) {
                           if (auto* edit = qobject_cast<const HotKeyEdit*>(control))
                               o.*m = FormatShortcut(edit->shortcut(), m_target.keyNames);
                           else
                               o.*m = static_cast<const QComboBox*>(control)->currentText();
                       },
                   },
                   key.member);
    }
}

void TFormOptions::confirm() {
    {
        const WaitCursor wait;
        Options edited = m_target.model;
        storeControls(edited);
        for (const OptionKey& key : optionKeys()) {
            std::visit(
                [&](auto Options::*m) {
                    if (edited.*m == m_shown.*m)
                        edited.*m = m_target.model.*m;
                },
                key.member);
        }
        m_target.model = edited;
        const QStringList bold = linesOf(m_bold);
        saveLines(m_target.boldFile, bold);
        m_target.stlBold = bold;
        const QStringList color = linesOf(m_color);
        saveLines(m_target.colorFile, color);
        m_target.stlColor = color;
        if (m_target.applyLists)
            m_target.applyLists();
        WriteOptions(m_target.settings, m_target.model);
        if (m_target.applyOptions)
            m_target.applyOptions();
    }
    accept();
}

void TFormOptions::selectPage(int index) {
    if (index < 0 || index >= pageCount)
        index = 0;
    QTreeWidgetItem* item = m_nodes[size_t(index)];
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item);
}

int TFormOptions::pageIndex() const {
    const QTreeWidgetItem* item = m_tree->currentItem();
    return item ? item->data(0, nodeRole).toInt() : 0;
}

int TFormOptions::shownPage() const {
    return m_pages->currentIndex();
}

bool TFormOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            runCommand([this] { confirm(); });
            return true;
        }
        if (modifiers == Qt::NoModifier && key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace sv::options
