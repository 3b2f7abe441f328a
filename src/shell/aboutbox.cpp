/*
 * Builds the About dialog: a rich-text label with the program's version and the Qt and SQLite
 * versions reported at run time, above an OK button that accepts the dialog.
 */
#include "shell/aboutbox.h"

#include "common/programversion.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include <sqlite3.h>

namespace sv::shell {

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About"));
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::RichText);
    // Links open in the system's browser instead of only emitting linkActivated.
    label->setOpenExternalLinks(true);
    label->setText(
        QStringLiteral(
            "<h3>Stratovault %1</h3>"
            "<p>Keeps the backtests of your trading host as reports you can find, compare and export.</p>"
            "<p>Built with <a href=\"https://www.qt.io\">Qt %2</a>, "
            "<a href=\"https://www.sqlite.org\">SQLite %3</a> and "
            "<a href=\"https://zlib.net\">zlib</a>.</p>")
            .arg(programVersion(), QString::fromLatin1(qVersion()),
                 QString::fromLatin1(sqlite3_libversion())));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Constructing the layout with the dialog as parent installs it as the dialog's layout.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(buttons);
}

} // namespace sv::shell
