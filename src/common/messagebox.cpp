/*
 * Sends every message box through a replaceable presenter. When one has been set with
 * setMessagePresenter, showMessage and showProgramError pass it the kind and text and open no
 * dialog. Otherwise they open the matching modal QMessageBox. The presenter is a function-local
 * static, built empty on first use.
 */
#include "common/messagebox.h"

#include <QMessageBox>

namespace sv {

namespace {
MessagePresenter& presenter() {
    static MessagePresenter instance;
    return instance;
}
} // namespace

void setMessagePresenter(MessagePresenter p) {
    presenter() = std::move(p);
}

bool showMessage(QWidget* parent, MessageKind kind, const QString& text) {
    // The presenter's answer becomes the result, so a recorder decides what a Confirmation
    // returns.
    if (presenter())
        return presenter()(kind, text);
    switch (kind) {
    case MessageKind::Error:
        QMessageBox::critical(parent, QStringLiteral("Error"), text);
        return true;
    case MessageKind::Information:
        QMessageBox::information(parent, QStringLiteral("Information"), text);
        return true;
    case MessageKind::Warning:
        QMessageBox::warning(parent, QStringLiteral("Warning"), text);
        return true;
    case MessageKind::Confirmation:
        // Cancel is the default button, so pressing Enter without choosing gives false; only OK
        // gives true.
        return QMessageBox::question(parent, QStringLiteral("Confirm"), text,
                                     QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Ok;
    }
    // Reached only for a value outside the four enumerators, since every case returns.
    return false;
}

void showProgramError(const QString& text) {
    if (presenter()) {
        // The presenter's answer is ignored here, because an error box has nothing to confirm.
        presenter()(MessageKind::Error, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Stratovault"), text, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
}

} // namespace sv
