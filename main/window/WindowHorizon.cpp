// The main window's way into the horizon profile editor.
#include "window/FormMain.h"

#include "window/FormMainCore.h"

#include "catalog/horizon/FormHorizonFile.h"

namespace Horizel {

void FormMain::showHorizonEditor()
{
    FormHorizonFile::showEditor(m_core->observer().oElevation());
}

} // namespace Horizel
