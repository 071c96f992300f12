/*
 * Runs the base class's double-click handling first, then emits DblClick.
 */
#include "catalog/import/DblClickLineEdit.h"

namespace CatalogImport {

void DblClickLineEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    emit DblClick();
}

} // namespace CatalogImport
