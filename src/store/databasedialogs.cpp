/*
 * Two modal dialogs, one for picking an existing database and one for naming a new one; each puts
 * a single form row above a shared OK/Cancel box. The load dialog only reports the index that was
 * chosen. The create dialog checks the name in accept() and stays open when the name is refused.
 * Neither dialog opens or creates a database itself; its caller acts on the result.
 */
#include "store/databasedialogs.h"

#include "common/messagebox.h"
#include "common/tracelog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace sv::store {

namespace {

QDialogButtonBox* okCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // accept is virtual, so OK goes through TFormCreateDatabase::accept and its checks.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

TFormLoadDatabase::TFormLoadDatabase(const QStringList& names, int selected, QWidget* parent)
    : QDialog(parent), m_names(new QComboBox(this)) {
    setObjectName(QStringLiteral("FormLoadDatabase"));
    setWindowTitle(QStringLiteral("Load Database"));
    m_names->addItems(names);
    // A selected value of -1 shows nothing chosen, and selectedIndex() then returns -1.
    m_names->setCurrentIndex(selected);
    m_names->setMinimumWidth(200);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Database:"), m_names);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

int TFormLoadDatabase::selectedIndex() const {
    return m_names->currentIndex();
}

TFormCreateDatabase::TFormCreateDatabase(NameTaken isTaken, QWidget* parent)
    : QDialog(parent), m_isTaken(std::move(isTaken)), m_name(new QLineEdit(this)) {
    setObjectName(QStringLiteral("FormCreateDatabase"));
    setWindowTitle(QStringLiteral("Create Database"));
    writeLog(QStringLiteral("Open create database"));
    m_name->setMinimumWidth(200);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Database Name:"), m_name);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

QString TFormCreateDatabase::name() const {
    return m_name->text();
}

void TFormCreateDatabase::accept() {
    const QString name = m_name->text();
    // Only an empty name is refused here; a name of spaces passes on to the caller.
    if (name.isEmpty()) {
        showMessage(this, MessageKind::Error, QStringLiteral("Invalid Database name."));
        return;
    }
    // An empty m_isTaken skips this check rather than being called.
    if (m_isTaken && m_isTaken(name)) {
        showMessage(this, MessageKind::Error, QStringLiteral("Database with such name exists."));
        // Returning without QDialog::accept keeps the dialog open with the typed name, ready to be
        // corrected.
        return;
    }
    QDialog::accept();
}

} // namespace sv::store
