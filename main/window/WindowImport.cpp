#include "window/WindowImport.h"

#include "catalog/import/FormImport.h"
#include "window/FormMainCore.h"

#include <QPointer>

namespace Horizel {

void mnuConvertSourceFile_Click(QWidget *parent, FormMainCore &core)
{
    QPointer<FormMainCore> owner(&core);
    CatalogImport::FormImport window(parent, [owner] {
        if (owner)
            owner->SetFixedTime();
    });
    window.exec();
}

} // namespace Horizel
