#pragma once
// "FITS Header": shows the header text of the background's temperature map. A new one
// opens at each use; it closes with its close box.
#include <QDialog>

class QPlainTextEdit;

class FormFITSHeader : public QDialog
{
    Q_OBJECT
public:
    explicit FormFITSHeader(QWidget *parent = nullptr);

    QPlainTextEdit *Text1 = nullptr;
};
