#pragma once
// "Dispersion Calculator": the DM from a delay measured between two frequencies, or the
// sweep time between them from a known DM. A new one opens at each use.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

class FormDispersion : public QDialog
{
    Q_OBJECT
public:
    explicit FormDispersion(QWidget *parent = nullptr);

    void cmdCalculate_Click();
    void cmdClrDM_Click();

    QLineEdit *txtDM = nullptr;
    QPushButton *cmdClrDM = nullptr;
    QLineEdit *txtHiF = nullptr;
    QLineEdit *txtLowF = nullptr;
    QLineEdit *txtDeltaT = nullptr;
    QRadioButton *Option1[2] = {nullptr, nullptr};
    QPushButton *cmdCalculate = nullptr;

private:
    void calculate();
};
