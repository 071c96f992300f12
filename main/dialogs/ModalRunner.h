#pragma once
// How the commands of this library show a modal dialog. The program runs it with
// exec(); tests install a runner that types into the dialog and presses its buttons.
#include <functional>

class QDialog;

namespace Dialogs {

using ModalRunner = std::function<void(QDialog &)>;

// Installs a runner; an empty one goes back to exec().
void setModalRunner(ModalRunner runner);
// Shows `dialog` modally through the installed runner and returns when it is done.
void runModal(QDialog &dialog);

} // namespace Dialogs
