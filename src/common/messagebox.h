#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace sv {

// The four kinds of standard message box, titled with the platform's caption for the kind.
enum class MessageKind { Error, Information, Confirmation, Warning };

// Shows a box and returns true for OK (the only button of the non-confirmation kinds).
bool showMessage(QWidget* parent, MessageKind kind, const QString& text);

// An error box titled "Stratovault" without an owner, kept above other windows so that it shows
// also while the user works in another program. Waits until it is closed.
void showProgramError(const QString& text);

// Tests put a recorder here so no modal box waits for a click.
using MessagePresenter = std::function<bool(MessageKind kind, const QString& text)>;
void setMessagePresenter(MessagePresenter presenter);

} // namespace sv
