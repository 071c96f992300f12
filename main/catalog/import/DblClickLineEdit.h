#pragma once
// A one-line text box that reports a double click (the windows of the catalogue import
// take a column range or pick a field by it).
#include <QLineEdit>

namespace CatalogImport {

class DblClickLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

} // namespace CatalogImport
