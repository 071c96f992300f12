#pragma once
// "Add/Change Horizon Point": the modal dialog of the horizon profile editor that sets,
// changes or deletes one defined point.
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class FormHorizonPoint : public QDialog
{
    Q_OBJECT
public:
    explicit FormHorizonPoint(QWidget *parent = nullptr);

    // The editor's ChgPoint: azimuth, altitude and the delete flag.
    std::function<void(double az, double alt, bool remove)> chgPoint;

    void cmdOK_Click();
    void cmdDelete_Click();
    void cmdCancel_Click();

    QLabel *Label3 = nullptr;
    QLineEdit *txtAZ = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *txtALT = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *LBLCurrent = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    double azimuth() const;
    double altitudeValue() const;
};
