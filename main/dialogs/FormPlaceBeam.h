#pragma once
// "Beam Placement": the borderless modal dialog that sets the beam's elevation,
// azimuth and widths, whether the beam is shown and whether its centre is marked.
#include <QDialog>
#include <QRect>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The beam fields of the main window the dialog edits.
class BeamHost
{
public:
    virtual ~BeamHost() = default;
    // Degrees.
    virtual double &BeamAlt() = 0;
    virtual double &BeamAz() = 0;
    virtual float &NsBw() = 0;
    virtual float &EwBw() = 0;
    virtual bool &ShowBeam() = 0;
    virtual bool &MarkBeamCenter() = 0;
    // The check mark of mnuShowBeam.
    virtual void setShowBeamChecked(bool checked) = 0;
    // The main window's frame, for placing the dialog; an empty rectangle for none.
    virtual QRect mainWindowGeometry() const { return {}; }
};

namespace BeamChecks {

// The first check: both widths above zero; the message, or empty when they pass.
QString widthMessage(double ns, double ew);
// The remaining checks in order (elevation 0..90, azimuth 0..360, widths above 0 and
// below 170); the first failure's message, or empty when all pass.
QString limitMessage(double alt, double az, double ns, double ew);

} // namespace BeamChecks

class FormPlaceBeam : public QDialog
{
    Q_OBJECT
public:
    explicit FormPlaceBeam(BeamHost &host, QWidget *parent = nullptr);

    void cmdZenith_Click();
    void cmdOK_Click();

    QLineEdit *txtBeamAlt = nullptr;
    QLineEdit *txtBeamAz = nullptr;
    QLineEdit *txtNsBw = nullptr;
    QLineEdit *txtEwBw = nullptr;
    QCheckBox *chkCtr = nullptr;
    QCheckBox *chkShowBeam = nullptr;
    QPushButton *cmdZenith = nullptr;
    QPushButton *cmdOK = nullptr;

public slots:
    // No Cancel: only a valid OK closes the dialog.
    void reject() override {}

protected:
    void showEvent(QShowEvent *event) override;

private:
    BeamHost &m_host;
};
