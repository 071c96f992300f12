#pragma once
// A message in a window of its own, shown without waiting, so the caller goes on at
// once and several messages can stand side by side.
#include <QString>

class FormMSG;

namespace ModuleHorizel {

// Opens a new message window captioned "Horizel Message" holding `message`.
FormMSG *ShowMessage(const QString &message);

} // namespace ModuleHorizel
