#pragma once
// "Go To Coodinates": the modal entry of one position, RA/Dec or elevation/azimuth,
// through the process's GoToValues. Borderless and kept out of the task bar.
#include "dialogs/GoToState.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace GoTo {

enum class Box { RA, DEC, ALT, AZ };

// What the boxes and format labels show for the current values.
struct BoxTexts
{
    bool altAzMode = false;
    QString txtRA, TxtDEC, txtALT, txtAZ;
    QString LBLHMS, LBLDMS;
};
BoxTexts fillTexts(const GoToValues &values);

// Enter in a box: parses `text` with the box's parser (which shows its own message on
// bad text) and stores the value; false, storing nothing, when the parser gives -999.
bool enterBox(GoToValues &values, Box box, QString &text);

// OK: in RA/Dec mode parses and stores the RA, then the Dec; in elevation/azimuth mode
// the elevation, then the azimuth, and converts them to RA/Dec for the stored latitude
// and sidereal time. Stops at the first bad text (values stored so far stay stored);
// true when the dialog may close.
bool accept(GoToValues &values, QString leftText, QString rightText);

} // namespace GoTo

class FormGoTo : public QDialog
{
    Q_OBJECT
public:
    explicit FormGoTo(QWidget *parent = nullptr, GoToValues &values = goToState());

    void FillBoxes();
    void cmdOK_Click();
    void cmdCancel_Click();
    // Enter (character code 13) in a box; other keys are typed as usual.
    void txtRA_KeyPress(int keyAscii);
    void TxtDEC_KeyPress(int keyAscii);
    void txtALT_KeyPress(int keyAscii);
    void txtAZ_KeyPress(int keyAscii);

    QLabel *LBLTitle = nullptr;
    QLineEdit *txtRA = nullptr;
    QLineEdit *TxtDEC = nullptr;
    QLineEdit *txtALT = nullptr;
    QLineEdit *txtAZ = nullptr;
    QLabel *LBLRA = nullptr;
    QLabel *LBLDEC = nullptr;
    QLabel *LBLALT = nullptr;
    QLabel *LBLAZ = nullptr;
    QLabel *LBLHMS = nullptr;
    QLabel *LBLDMS = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void enter(GoTo::Box box, QLineEdit *edit);

    GoToValues &m_values;
};
