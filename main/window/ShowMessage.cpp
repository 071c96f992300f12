/*
 * Creates a new message window for each call, fills it and shows it without blocking.
 */
#include "window/ShowMessage.h"

#include "window/FormMSG.h"

namespace ModuleHorizel {

FormMSG *ShowMessage(const QString &message)
{
    auto *window = new FormMSG();
    window->setWindowTitle(QStringLiteral("Horizel Message"));
    window->txt1->setPlainText(message);
    window->show();
    return window;
}

} // namespace ModuleHorizel
