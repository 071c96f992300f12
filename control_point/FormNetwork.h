#pragma once
// The network options dialog: password, listening address and port, and the local end of
// the strip-chart link. OK hands the values to the control point, which stores them and
// binds again; a value it refuses keeps the dialog open with the reason.
#include "control_point/Core.h"

#include <QDialog>

class QLineEdit;

namespace ControlPoint {

class FormNetwork : public QDialog
{
    Q_OBJECT
public:
    FormNetwork(Core &core, QWidget *parent = nullptr);

    QLineEdit *txtPW = nullptr;
    QLineEdit *txtListenIP = nullptr;
    QLineEdit *txtListenPort = nullptr;
    QLineEdit *txtTMIP = nullptr;
    QLineEdit *txtTMPort = nullptr;

    // OK: applies; the dialog closes when the control point took the values.
    void cmdOK_Click();

private:
    Core &m_core;
};

// The about window.
class FormAbout : public QDialog
{
    Q_OBJECT
public:
    explicit FormAbout(QWidget *parent = nullptr);
};

} // namespace ControlPoint
