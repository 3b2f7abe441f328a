/*
 * Tests the options dialog, TFormOptions, with no main window behind it. Each test builds the
 * dialog over an OptionsTarget made of the fixture's model, its IniFile, the bold and colour lists
 * with their file paths, keyboard names, and two callbacks that count applies. Building the dialog
 * reads the settings file into both the controls and the model. confirm() writes the list files,
 * then the settings file, then calls the callbacks, while reject() leaves all of them alone. The
 * helpers walk optionKeys(), whose member pointers are visited through std::visit, to change, read
 * and compare every option by the control named like its key.
 */
#include "filebytes.h"

#include "options/colorbox.h"
#include "options/formoptions.h"
#include "options/hotkeyedit.h"
#include "options/keysequence.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace sv::options;

namespace {

// Lines of the settings file that belong to nobody here, bytes that are no UTF-8 included.
const QByteArray foreignLines[] = {
    "[Layout]\r\n",
    "Left=12\r\n",
    "Odd=\xff\xfe caf\xe9\r\n",
    "; a comment \x80\x81\r\n",
    "[TreeScript]\r\n",
    "SomeoneElsesKey= spaced value \r\n",
};

} // namespace

// The options dialog without a window behind it: the page tree, controls filled from the file,
// OK storing, writing and applying everything, Cancel nothing.
class TestFormOptions : public QObject {
    Q_OBJECT

private:
    // init() replaces this before each test, so every test gets an empty folder and its own files.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniFile> m_settings;
    // The dialog is handed this object and writes into it, so the tests read it after building,
    // confirming or cancelling.
    Options m_model;
    QStringList m_bold;
    QStringList m_color;
    KeyboardNames m_names;
    // Counts calls to the first callback, which are the applies of the settings.
    int m_applied = 0;
    // Counts calls to the second callback, which are the applies of the bold and colour lists.
    int m_listsApplied = 0;

    [[nodiscard]] QString path(const char* name) const { return m_dir->filePath(QLatin1String(name)); }

    // Each call builds a new dialog, which reads the settings file again.
    std::unique_ptr<TFormOptions> dialog() {
        return std::make_unique<TFormOptions>(
            OptionsTarget{m_model, *m_settings, m_bold, m_color, path("stlbold"), path("stlcolor"), m_names,
                          [this] { ++m_applied; }, [this] { ++m_listsApplied; }});
    }

    // Warns rather than fails on a missing control, so the test that uses the null pointer reports
    // the failure.
    template <class T> static T* control(const TFormOptions& form, const char* name) {
        T* widget = form.findChild<T*>(QLatin1String(name));
        if (!widget)
            qWarning("no control %s", name);
        return widget;
    }

    // A control to a value other than the one it shows, as the user would; n varies the value.
    // False for a kind of control this does not know.
    static bool changeControl(QWidget* widget, int n) {
        // The order of the casts matters because ColorBox is a combo box; it is tested first so
        // that it gets a colour and not just the next entry.
        if (auto* color = qobject_cast<ColorBox*>(widget))
            color->setColor(0x00102030u + static_cast<ColorValue>(n));
        else if (auto* check = qobject_cast<QCheckBox*>(widget))
            check->setChecked(!check->isChecked());
        else if (auto* spin = qobject_cast<QSpinBox*>(widget))
            spin->setValue(spin->value() == spin->maximum() ? spin->minimum() : spin->value() + 1);
        else if (auto* hotKey = qobject_cast<HotKeyEdit*>(widget))
            hotKey->setShortcut(0x6000u | static_cast<Shortcut>(112 + n % 24));
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
        else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            // Picks the first button that is not checked, so the chosen button changes whenever
            // the group has at least two.
            const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>();
            for (QRadioButton* button : buttons) {
                if (!button->isChecked()) {
                    button->setChecked(true);
                    break;
                }
            }
        } else {
            return false;
        }
        return true;
    }

    // Every control to a value other than the one it shows.
    static void changeEveryControl(TFormOptions& form) {
        // n counts only the keys that have a control, so each control gets a different colour or
        // hot key.
        int n = 0;
        for (const OptionKey& key : optionKeys()) {
            QWidget* widget = form.findChild<QWidget*>(QLatin1String(key.key));
            if (!widget)
                continue;
            ++n;
            // Fails with the key's name when its control is of a kind changeControl cannot handle.
            if (!changeControl(widget, n))
                QFAIL(key.key);
        }
    }

    // What a control shows, read as the type of the member named like it; invalid when the
    // control cannot show that type.
    template <class T> QVariant shownValue(const QWidget* widget) const {
        // The ColorBox checks below keep colour boxes from being read as plain combo indexes or
        // text.
        const auto* combo = qobject_cast<const QComboBox*>(widget);
        if constexpr (std::is_same_v<T, bool>) {
            if (const auto* check = qobject_cast<const QCheckBox*>(widget))
                return check->isChecked();
        } else if constexpr (std::is_same_v<T, ColorValue>) {
            if (const auto* color = qobject_cast<const ColorBox*>(widget))
                return QVariant::fromValue(color->color());
        } else if constexpr (std::is_same_v<T, int>) {
            if (const auto* spin = qobject_cast<const QSpinBox*>(widget))
                return spin->value();
            if (combo && !qobject_cast<const ColorBox*>(widget))
                return combo->currentIndex();
            if (qobject_cast<const QGroupBox*>(widget)) {
                const QList<QRadioButton*> buttons = widget->findChildren<QRadioButton*>();
                for (int i = 0; i < buttons.size(); ++i) {
                    if (buttons[i]->isChecked())
                        return i;
                }
                // A group with no button checked reads as -1.
                return -1;
            }
        } else if constexpr (std::is_same_v<T, QString>) {
            if (const auto* hotKey = qobject_cast<const HotKeyEdit*>(widget))
                return FormatShortcut(hotKey->shortcut(), m_names);
            if (combo && !qobject_cast<const ColorBox*>(widget))
                return combo->currentText();
        }
        return {};
    }

    // A value other than the default that the member's control can hold.
    template <class T> T otherValue(const OptionKey& key, const T& value) const {
        // For an int the result is 1 when the value is 0, and one less otherwise, for example 15
        // becomes 14.
        if constexpr (std::is_same_v<T, bool>)
            return !value;
        else if constexpr (std::is_same_v<T, ColorValue>)
            return 0x00123456u; // no standard colour, so no default either
        else if constexpr (std::is_same_v<T, int>)
            return value == 0 ? 1 : value - 1; // within every range: no minimum is above a default
        else if (QByteArrayView(key.section) == "HotKeys")
            return FormatShortcut(kShortcutCtrl | kShortcutShift | Shortcut('Q'), m_names);
        else
            return QStringLiteral("No Such Font Family");
    }

    // The keys whose members differ, for a failure that names them.
    static QStringList differingKeys(const Options& a, const Options& b) {
        QStringList keys;
        for (const OptionKey& key : optionKeys()) {
            // Visits the member pointer so that each member is compared as its own type.
            if (!std::visit([&](auto member) { return a.*member == b.*member; }, key.member))
                keys << QLatin1String(key.key);
        }
        return keys;
    }

private Q_SLOTS:
    // The file starts with the foreign lines, then sets blMainStayOnTop off and gives
    // strHotKeysSaveReports a combination. Every other key is left to its default.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<IniFile>(path("sb.ini"));
        QByteArray ini;
        for (const QByteArray& line : foreignLines)
            ini += line;
        ini += "[Main]\r\nblMainStayOnTop=0\r\n[HotKeys]\r\nstrHotKeysSaveReports=Ctrl+Alt+K\r\n";
        writeBytes(path("sb.ini"), ini);
        m_model = defaultOptions();
        m_bold = QStringList{QStringLiteral("Net Profit"), QStringLiteral("Profit Factor")};
        m_color = QStringList{QStringLiteral("Net Profit")};
        m_names = systemKeyboardNames();
        m_applied = 0;
        m_listsApplied = 0;
    }

    // The iterator walks the tree in preorder, so captions list parents before their children and
    // the index of each caption is its page node.
    void pageTree() {
        const auto form = dialog();
        auto* tree = control<QTreeWidget>(*form, "TreeOptions");
        QVERIFY(tree);
        QStringList captions;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            captions << (*it)->text(0);
        QCOMPARE(captions, (QStringList{"Main", "Hot Keys", "Main", "View", "Tabs", "Comparison",
                                        "Reports Pane", "Data Pane", "Performance", "Parameters", "Trades",
                                        "Profit", "Table", "Script", "Highlighting", "Comparison"}));
        // The first opening shows Main.
        QCOMPARE(form->pageIndex(), 0);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Main"));
        QVERIFY(control<QCheckBox>(*form, "blMainStayOnTop")->parentWidget()->parentWidget() ==
                form->findChild<QStackedWidget*>(QStringLiteral("PageList"))->currentWidget());
    }

    void pageShown_data() {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("control"); // on the page shown; empty for an empty page
        // Nodes 1 and 7 are parent entries with an empty page.
        QTest::newRow("Hot Keys") << 1 << QString();
        QTest::newRow("Data Pane") << 7 << QString();
        QTest::newRow("Hot Keys, Main") << 2 << "strHotKeysSaveReports";
        QTest::newRow("Parameters") << 9 << "MemoBold";
        QTest::newRow("Highlighting") << 14 << "blIncludeUnderLinde";
        QTest::newRow("Comparison") << 15 << "clrCompareDeleted";
        QTest::newRow("Profit table") << 12 << "frtTreeEquityPct";
    }

    void pageShown() {
        QFETCH(int, node);
        QFETCH(QString, control);
        const auto form = dialog();
        form->selectPage(node);
        QCOMPARE(form->pageIndex(), node);
        QWidget* page = form->findChild<QStackedWidget*>(QStringLiteral("PageList"))->currentWidget();
        if (control.isEmpty()) {
            // Empty pages all share the page at index 0, which has no children.
            QCOMPARE(form->shownPage(), 0);
            QVERIFY(page->children().isEmpty());
        } else {
            QVERIFY(page->isAncestorOf(form->findChild<QWidget*>(control)));
        }
    }

    // Topic 3 starts collapsed. Reopening on node 14 must expand both of its ancestors.
    void reopenedWithParentsExpanded() {
        auto form = dialog();
        auto* tree = control<QTreeWidget>(*form, "TreeOptions");
        QVERIFY(!tree->topLevelItem(3)->isExpanded());
        form->selectPage(14);
        const int index = form->pageIndex();
        form.reset();
        form = dialog();
        form->selectPage(index);
        tree = control<QTreeWidget>(*form, "TreeOptions");
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Highlighting"));
        QVERIFY(tree->currentItem()->parent()->isExpanded());
        QVERIFY(tree->currentItem()->parent()->parent()->isExpanded());
    }

    void expandAndCollapseAll() {
        const auto form = dialog();
        auto* tree = control<QTreeWidget>(*form, "TreeOptions");
        // Expanding all leaves every item that has children expanded, and collapsing all collapses
        // every item.
        control<QAction>(*form, "ActionExpandAll")->trigger();
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            QVERIFY((*it)->childCount() == 0 || (*it)->isExpanded());
        control<QAction>(*form, "ActionCollapseAll")->trigger();
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            QVERIFY(!(*it)->isExpanded());
    }

    // The file fills the controls and the model, not what the model held before.
    void filledFromTheFile() {
        // The file sets this option off, so the dialog overwrites the true value with what it
        // reads.
        m_model.blMainStayOnTop = true;
        const auto form = dialog();
        QVERIFY(!control<QCheckBox>(*form, "blMainStayOnTop")->isChecked());
        QVERIFY(!m_model.blMainStayOnTop);
        QCOMPARE(control<HotKeyEdit>(*form, "strHotKeysSaveReports")->shortcut(), Shortcut(0xC04B));
        // This key is absent from the file, so it shows its default.
        QCOMPARE(control<HotKeyEdit>(*form, "strHotKeysLoadDatabase")->shortcut(), Shortcut(0xC04C));
        QCOMPARE(control<QSpinBox>(*form, "intTreeScriptRowHeight")->value(), 15);
        QCOMPARE(control<QComboBox>(*form, "intTreeScriptLineMode")->currentIndex(), 1);
        QCOMPARE(control<QComboBox>(*form, "strScriptFontName")->currentText(), QStringLiteral("Tahoma"));
        QCOMPARE(control<QPlainTextEdit>(*form, "MemoBold")->toPlainText(),
                 QStringLiteral("Net Profit\nProfit Factor"));
        QCOMPARE(m_applied, 0);
    }

    void spinRanges_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("row height") << "intTreeTradesRowHeight" << 0 << 100;
        QTest::newRow("transparency") << "intChartEquityTransparency" << 0 << 100;
        QTest::newRow("decimals") << "frtTreeScriptFloat" << 0 << 15;
        QTest::newRow("percent decimals") << "frtTreeEquityPct" << 0 << 15;
        QTest::newRow("font size") << "intScriptFontSize" << 4 << 72;
    }

    void spinRanges() {
        QFETCH(QString, name);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        const auto form = dialog();
        auto* spin = form->findChild<QSpinBox*>(name);
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), minimum);
        QCOMPARE(spin->maximum(), maximum);
    }

    // Return in the parameter box confirms the dialog instead of adding a line. Both list files
    // are written with CR LF line ends, the colour list too even though it did not change, and
    // each callback runs once.
    void enterInParameterBoxConfirms() {
        const auto form = dialog();
        form->show();
        auto* memo = control<QPlainTextEdit>(*form, "MemoBold");
        form->selectPage(9);
        memo->setPlainText(QStringLiteral("Net Profit\nExposure"));
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(memo->toPlainText(), QStringLiteral("Net Profit\nExposure"));
        QCOMPARE(readBytes(path("stlbold")), QByteArray("Net Profit\r\nExposure\r\n"));
        QCOMPARE(readBytes(path("stlcolor")), QByteArray("Net Profit\r\n"));
        QCOMPARE(m_bold, (QStringList{"Net Profit", "Exposure"}));
        QCOMPARE(m_applied, 1);
        QCOMPARE(m_listsApplied, 1);
    }

    void escapeCancels() {
        const auto form = dialog();
        form->show();
        auto* check = control<QCheckBox>(*form, "blMainLog");
        check->setChecked(!check->isChecked());
        // Escape rejects the dialog and hides it.
        QTest::keyClick(check, Qt::Key_Escape);
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QVERIFY(!form->isVisible());
    }

    // A cleared field is stored as a present key with an empty value, not dropped. The other hot
    // key keeps the combination read from the file.
    void clearedHotKeyStoresEmptyText() {
        const auto form = dialog();
        control<HotKeyEdit>(*form, "strHotKeysLoadDatabase")->clear();
        form->confirm();
        QCOMPARE(m_model.strHotKeysLoadDatabase, QString());
        QCOMPARE(
            m_settings->read().value(QStringLiteral("HotKeys"), QStringLiteral("strHotKeysLoadDatabase")),
            std::optional<QString>(QString()));
        QCOMPARE(m_model.strHotKeysSaveReports, QStringLiteral("Ctrl+Alt+K"));
    }

    void cancelDiscards() {
        // Cancelling must leave the settings file byte for byte the same, must not create the
        // colour list file, and must not change the model or the lists.
        const QByteArray before = readBytes(path("sb.ini"));
        const auto form = dialog();
        const Options read = m_model;
        changeEveryControl(*form);
        control<QPlainTextEdit>(*form, "MemoColor")->setPlainText(QStringLiteral("Other"));
        form->reject();
        QCOMPARE(m_model, read);
        QCOMPARE(readBytes(path("sb.ini")), before);
        QVERIFY(!QFile::exists(path("stlcolor")));
        QCOMPARE(m_color, QStringList{QStringLiteral("Net Profit")});
        QCOMPARE(m_applied, 0);
    }

    // Every control changed and confirmed comes back in a new dialog from the file alone; lines of
    // the file that are not ours keep their bytes.
    void roundTrip() {
        // The inner scope destroys the dialog, so the checks after it rest on the file alone.
        Options stored;
        {
            const auto form = dialog();
            const Options read = m_model;
            changeEveryControl(*form);
            form->confirm();
            QCOMPARE(form->result(), int(QDialog::Accepted));
            stored = m_model;
            int changed = 0;
            for (const OptionKey& key : optionKeys()) {
                const bool same =
                    std::visit([&](auto member) { return read.*member == stored.*member; }, key.member);
                if (!form->findChild<QWidget*>(QLatin1String(key.key)))
                    QVERIFY2(same, key.key); // no control: the value as read
                else
                    changed += same ? 0 : 1;
            }
            // Every option with a control must change; from the data rows, only
            // strHotKeysPasteScriptInWld has no control and keeps its value.
            QCOMPARE(changed, int(optionKeys().size()) - 1);
        }
        QCOMPARE(ReadOptions(*m_settings), stored);
        const QByteArray file = readBytes(path("sb.ini"));
        for (const QByteArray& line : foreignLines)
            QVERIFY2(file.contains(line), line.constData());
        // The four lines ahead of the first section of ours also keep their place at the start of
        // the file.
        QVERIFY(file.startsWith(foreignLines[0] + foreignLines[1] + foreignLines[2] + foreignLines[3]));

        // A restart: a model of defaults, everything from the file.
        m_model = defaultOptions();
        const auto again = dialog();
        QCOMPARE(m_model, stored);
        again->confirm();
        QCOMPARE(m_model, stored);
    }

    // Each option on its own: a value other than the default in the file shows in the control named
    // like its key, and a new value there reaches that member and no other.
    void everyShownOptionIsBound_data() {
        QTest::addColumn<int>("index"); // into optionKeys()
        QTest::addColumn<bool>("shown");
        // This option alone is expected to have no control.
        const OptionKey::Member hidden = &Options::strHotKeysPasteScriptInWld; // belongs to no command
        for (int i = 0; i < int(optionKeys().size()); ++i) {
            const OptionKey& key = optionKeys()[size_t(i)];
            QTest::newRow(key.key) << i << (key.member != hidden);
        }
    }

    void everyShownOptionIsBound() {
        QFETCH(int, index);
        QFETCH(bool, shown);
        const OptionKey& key = optionKeys()[size_t(index)];
        // Starts from defaults and changes only this key's member. The check below proves that
        // exactly one key differs.
        Options written = defaultOptions();
        std::visit([&](auto member) { written.*member = otherValue(key, written.*member); }, key.member);
        QCOMPARE(differingKeys(written, defaultOptions()), QStringList{QLatin1String(key.key)});
        WriteOptions(*m_settings, written);

        const auto form = dialog();
        // Building the dialog must load the file's value into the model.
        QCOMPARE(differingKeys(m_model, written), QStringList());
        QWidget* widget = form->findChild<QWidget*>(QLatin1String(key.key));
        QCOMPARE(widget != nullptr, shown);
        Options expected = written;
        if (widget) {
            const auto [fromFile, shownFirst] = std::visit(
                [&](auto Options::*member) {
                    using T = std::remove_cvref_t<decltype(written.*member)>;
                    return std::pair{QVariant::fromValue(written.*member), shownValue<T>(widget)};
                },
                key.member);
            // The control first shows the value from the file, read as the member's type.
            QCOMPARE(shownFirst, fromFile);
            QVERIFY(changeControl(widget, index));
            // After the change, the value the control shows becomes the expected value of the
            // member, and it must differ from the file's.
            const QVariant edited = std::visit(
                [&](auto Options::*member) {
                    using T = std::remove_cvref_t<decltype(written.*member)>;
                    const QVariant value = shownValue<T>(widget);
                    expected.*member = value.value<T>();
                    return value;
                },
                key.member);
            QVERIFY(edited != fromFile);
        }
        form->confirm();
        // After confirming, the model and the file both equal the expected options, so the new
        // value reached its own member and no other.
        QCOMPARE(differingKeys(m_model, expected), QStringList());
        QCOMPARE(differingKeys(ReadOptions(*m_settings), expected), QStringList());
    }

    void failedWriteKeepsTheDialogOpen() {
        // The settings file is placed in a folder that does not exist, so writing it fails.
        m_settings = std::make_unique<IniFile>(path("missing/sb.ini"));
        const auto form = dialog();
        form->show();
        control<QCheckBox>(*form, "blMainLog")->setChecked(false);
        // The write error comes out of confirm() as IniFileError. The dialog stays visible with no
        // result, and nothing is applied.
        QVERIFY_THROWS_EXCEPTION(IniFileError, form->confirm());
        QVERIFY(form->isVisible());
        QCOMPARE(form->result(), 0);
        QCOMPARE(m_applied, 0);
    }

    void failedListWriteStopsBeforeTheSettings() {
        // The colour list cannot be written, and the settings file is left unchanged, so the lists
        // are written before the settings.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("stlcolor"))); // a folder cannot be replaced
        const QByteArray before = readBytes(path("sb.ini"));
        const auto form = dialog();
        QVERIFY_THROWS_EXCEPTION(IniFileError, form->confirm());
        QCOMPARE(readBytes(path("sb.ini")), before);
        QCOMPARE(m_applied, 0);
    }

    void colorBox_data() {
        QTest::addColumn<uint>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("black") << 0u << "Black";
        QTest::newRow("purple") << 0x800080u << "Purple";
        QTest::newRow("red") << 0x0000FFu << "Red";
        QTest::newRow("custom") << 0x123456u << ColorBox::kCustomName;
        // A value with the top byte set, not on the colour list, is kept as it is and shown as the
        // custom entry.
        QTest::newRow("system colour kept") << 0x80000005u << ColorBox::kCustomName;
    }

    void colorBox() {
        QFETCH(uint, value);
        QFETCH(QString, shown);
        ColorBox box;
        box.setColor(value);
        QCOMPARE(box.currentText(), shown);
        QCOMPARE(box.color(), ColorValue(value));
    }

    void colorBoxCustomEntry() {
        std::optional<QColor> answer = QColor(0x12, 0x34, 0x56);
        // Installs a chooser that returns answer, so the test needs no dialog. It is cleared at
        // the end so that later tests do not use it.
        ColorBox::setColorChooser([&](const QColor&, QWidget*) { return answer; });
        ColorBox box;
        box.setColor(0x800080);
        // The custom entry is the last item of the box.
        const int custom = box.count() - 1;
        Q_EMIT box.activated(custom);
        // QColor(0x12, 0x34, 0x56) is stored as 0x563412, with red in the lowest byte.
        QCOMPARE(box.color(), ColorValue(0x563412));
        QCOMPARE(box.currentIndex(), custom);
        // Cancelled: the colour and the entry stay.
        box.setColor(0xFF0000);
        // An empty answer stands for a cancelled chooser. The colour stays 0xFF0000 and the box
        // goes back to that colour's entry.
        answer.reset();
        box.setCurrentIndex(custom);
        Q_EMIT box.activated(custom);
        QCOMPARE(box.color(), ColorValue(0xFF0000));
        QCOMPARE(box.currentText(), QStringLiteral("Blue"));
        ColorBox::setColorChooser({});
    }

    void hotKeyFieldKeepsOneCombination() {
        HotKeyEdit edit;
        // Only the first of the two combinations is kept.
        edit.setKeySequence(QKeySequence(QStringLiteral("Ctrl+K, Ctrl+L")));
        QCOMPARE(edit.keySequence().count(), 1);
        QCOMPARE(edit.shortcut(), Shortcut(0x404B));
    }

    // At the size it opens with, in any font, every page shows each of its controls whole, none over
    // another.
    void everyPageShowsItsControlsWhole_data() {
        QTest::addColumn<int>("points");
        QTest::newRow("8 pt") << 8;
        QTest::newRow("12 pt") << 12;
        QTest::newRow("18 pt") << 18;
    }
    // At each font size, every page is shown in turn. Each visible control that is not part of
    // another control must lie inside the page, be at least its minimum size hint, and overlap no
    // other such control.
    void everyPageShowsItsControlsWhole() {
        QFETCH(int, points);
        auto form = dialog();
        QFont font = form->font();
        font.setPointSize(points);
        form->setFont(font);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto* pages = control<QStackedWidget>(*form, "PageList");
        for (int node = 0; node < TFormOptions::kPageCount; ++node) {
            form->selectPage(node);
            // Processes pending events so that layouts are settled before the sizes are measured.
            QCoreApplication::processEvents();
            QWidget* page = pages->currentWidget();
            const auto isControl = [](const QWidget* widget) {
                return qobject_cast<const QAbstractButton*>(widget) ||
                       qobject_cast<const QComboBox*>(widget) ||
                       qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QLabel*>(widget) ||
                       qobject_cast<const QKeySequenceEdit*>(widget) ||
                       qobject_cast<const QPlainTextEdit*>(widget);
            };
            // The parts inside a control (the key field's line, its clear button) are the control's.
            const auto insideControl = [&](const QWidget* widget) {
                // Walks up from the widget's parent to the page, stopping at the first parent that
                // counts as a control.
                for (const QWidget* parent = widget->parentWidget(); parent && parent != page;
                     parent = parent->parentWidget())
                    if (isControl(parent))
                        return true;
                return false;
            };
            QList<QWidget*> controls;
            for (QWidget* widget : page->findChildren<QWidget*>())
                if (isControl(widget) && widget->isVisible() && !insideControl(widget))
                    controls << widget;
            const QRect shown = page->rect();
            for (QWidget* widget : controls) {
                const QRect bounds(widget->mapTo(page, QPoint(0, 0)), widget->size());
                const QString where = QStringLiteral("page %1, %2").arg(node).arg(widget->objectName());
                QVERIFY2(shown.contains(bounds), qPrintable(where));
                QVERIFY2(widget->width() >= widget->minimumSizeHint().width() &&
                             widget->height() >= widget->minimumSizeHint().height(),
                         qPrintable(where));
                for (QWidget* other : controls) {
                    const QRect otherBounds(other->mapTo(page, QPoint(0, 0)), other->size());
                    QVERIFY2(other == widget || !bounds.intersects(otherBounds),
                             qPrintable(where + QStringLiteral(" over ") + other->objectName()));
                }
            }
        }
    }
};

// Widgets need a QApplication, and it must exist before the test object runs.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestFormOptions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_formoptions.moc"
