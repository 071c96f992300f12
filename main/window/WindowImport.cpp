#include "window/WindowImport.h"

#include "catalog/import/FormImport.h"
#include "window/FormMainCore.h"

#include <QPointer>

namespace Horizel {

void mnuConvertSourceFile_Click(QWidget *parent, FormMainCore &core)
{
    QPointer<FormMainCore> owner(&core);
    // On the heap: should the main window go while the import is open, it takes the
    // import window with it, and the pointer then says so.
    QPointer<CatalogImport::FormImport> window = new CatalogImport::FormImport(parent, [owner] {
        if (owner)
            owner->SetFixedTime();
    });
    window->exec();
    delete window.data();
}

} // namespace Horizel
