#pragma once
// The catalogue import of one main window: "Convert Radio Source File" of the Data File
// Tools menu opens the import window modally over the main window.
class QWidget;

namespace Horizel {

class FormMainCore;

// Shows a new import window modally; it is deleted once it has closed and every loop of
// its running conversion has returned.
void mnuConvertSourceFile_Click(QWidget *parent, FormMainCore &core);

} // namespace Horizel
