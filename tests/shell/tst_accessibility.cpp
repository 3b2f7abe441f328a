#include "programfolder.h"
#include "testapp.h"

#include "options/formoptions.h"
#include "shell/formmain.h"

#include <QAccessible>
#include <QMenu>
#include <QMenuBar>

#include <memory>

using namespace sv;
using namespace sv::shell;

namespace {

// Roles a user types into, chooses in or reads figures from: each needs a name to be found by.
bool isInput(QAccessible::Role role) {
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::List:
    case QAccessible::PageTabList:
    case QAccessible::Chart:
        return true;
    default:
        return false;
    }
}

bool hasLabel(QAccessibleInterface* iface) {
    for (const auto& [label, relation] : iface->relations(QAccessible::Label))
        if (label && !label->text(QAccessible::Name).trimmed().isEmpty())
            return true;
    return false;
}

// A combo box names itself by its current entry, which says nothing of what it chooses: it needs a
// label. Other inputs may carry their own name.
bool isNamed(QAccessibleInterface* iface) {
    if (hasLabel(iface))
        return true;
    if (iface->role() == QAccessible::ComboBox)
        return false;
    return !iface->text(QAccessible::Name).trimmed().isEmpty();
}

QString describe(QAccessibleInterface* iface) {
    QObject* object = iface->object();
    QString path;
    for (QObject* o = object; o; o = o->parent())
        path.prepend(QLatin1Char('/') + (o->objectName().isEmpty()
                                             ? QLatin1String(o->metaObject()->className())
                                             : o->objectName()));
    return QStringLiteral("role %1 at %2").arg(int(iface->role())).arg(path);
}

// Every unnamed input below `iface`, hidden ones included: a page not shown now is shown later.
// Rows and cells of tables are the table's own; the walk stops at the table.
void collectUnnamed(QAccessibleInterface* iface, QStringList& unnamed, int depth = 0) {
    if (!iface || depth > 64)
        return;
    const QAccessible::Role role = iface->role();
    if (isInput(role) && !isNamed(iface))
        unnamed << describe(iface);
    if (role == QAccessible::Table || role == QAccessible::Tree || role == QAccessible::List ||
        role == QAccessible::ComboBox || role == QAccessible::PageTabList)
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        collectUnnamed(iface->child(i), unnamed, depth + 1);
}

QStringList unnamedInputs(QWidget* window) {
    QStringList unnamed;
    collectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed);
    for (const QString& input : unnamed)
        qWarning("unnamed: %s", qPrintable(input));
    return unnamed;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TFormMain> m_form;

    QMenuBar* menuBar() const { return m_form->findChild<QMenuBar*>(QStringLiteral("MainMenu")); }
    QMenu* menuTitled(const QString& title) const {
        for (QAction* action : menuBar()->actions())
            if (action->menu() && action->text().remove(QLatin1Char('&')) == title)
                return action->menu();
        return nullptr;
    }

private Q_SLOTS:
    void init() {
        m_folder = std::make_unique<TestProgramFolder>();
        m_form = std::make_unique<TFormMain>();
        m_form->create();
        m_form->show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    void cleanup() {
        m_form.reset();
        m_folder.reset();
    }

    void mainWindowInputsAreNamed() {
        const QStringList unnamed = unnamedInputs(m_form.get());
        QCOMPARE(unnamed.size(), 0);
    }

    void optionsDialogInputsAreNamed() {
        m_form->AOptions_Options();
        auto* dialog = m_form->findChild<options::TFormOptions*>();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QStringList unnamed = unnamedInputs(dialog);
        dialog->reject();
        QCOMPARE(unnamed.size(), 0);
    }

    void menuOpensWithItsLetter_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Alt+R") << int(Qt::Key_R) << QStringLiteral("Report");
        QTest::newRow("Alt+D") << int(Qt::Key_D) << QStringLiteral("Database");
        QTest::newRow("Alt+X") << int(Qt::Key_X) << QStringLiteral("Export");
        QTest::newRow("Alt+M") << int(Qt::Key_M) << QStringLiteral("Comparison");
        QTest::newRow("Alt+L") << int(Qt::Key_L) << QStringLiteral("Tools");
        QTest::newRow("Alt+V") << int(Qt::Key_V) << QStringLiteral("View");
        QTest::newRow("Alt+H") << int(Qt::Key_H) << QStringLiteral("Help");
    }
    // The letters leave Alt+P, T, O, E and C to the tabs' built-in keys.
    void menuOpensWithItsLetter() {
        QFETCH(int, key);
        QFETCH(QString, menu);
        QMenu* popup = menuTitled(menu);
        QVERIFY(popup);
        QVERIFY(!popup->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
        QTRY_VERIFY(popup->isVisible());
        // The menu's first command is ready for Enter.
        QVERIFY(popup->activeAction());
        QTest::keyClick(popup, Qt::Key_Escape);
        QTRY_VERIFY(!popup->isVisible());
    }

    // F10 shows both panes here, so the menu bar is reached by Alt alone, as on other desktops.
    void altAloneReachesTheMenuBar() {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyPress(focus, Qt::Key_Alt);
        QTest::keyRelease(focus, Qt::Key_Alt);
        QTRY_VERIFY(menuBar()->activeAction());
        QCOMPARE(menuBar()->activeAction()->menu(), menuTitled(QStringLiteral("Report")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QMenu* database = menuTitled(QStringLiteral("Database"));
        QTRY_VERIFY(database->isVisible());
        QTest::keyClick(database, Qt::Key_Escape);
    }
};

SV_TEST_APP_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
