#pragma once
// "Horizel Telescope Definition Creator": the window in which the user composes a
// telescope definition, loads one and saves it. It only shows a TelescopeCreator's
// controls and forwards the user's typing and clicks to it.
//
// Controls keep their names as public members, so that tests type into them and click
// them offscreen.
#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace Telescope {

class TelescopeCreator;

class FormTelescopeCreator : public QDialog
{
    Q_OBJECT
public:
    // Shows `creator`, which must outlive the window. The caller runs
    // creator.Form_Load() before it opens the window.
    explicit FormTelescopeCreator(TelescopeCreator &creator, QWidget *parent = nullptr);

    QCheckBox *chkFlip = nullptr;
    QLineEdit *txtAZErr = nullptr;
    QLineEdit *txtELerr = nullptr;
    QLineEdit *txtELmin = nullptr;
    QLineEdit *txtEWBW = nullptr;
    QLineEdit *txtNSBW = nullptr;
    QLineEdit *txtELrange = nullptr;
    QLineEdit *txtAZmin = nullptr;
    QLineEdit *txtAZrange = nullptr;
    QGroupBox *frameSequence = nullptr;
    std::array<QRadioButton *, 2> OptSequence{};
    QLineEdit *txtAZTimeOut = nullptr;
    QLineEdit *txtELTimeout = nullptr;
    QLineEdit *txtLat = nullptr;
    QLineEdit *txtLng = nullptr;
    QPushButton *cmdEW = nullptr;
    QLineEdit *txtParkAZ = nullptr;
    QLineEdit *txtParkEL = nullptr;
    QPlainTextEdit *txtDeviceINI = nullptr;
    QLineEdit *txtCommandDelay = nullptr;
    QLineEdit *txtDriver = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QCheckBox *chkDDE = nullptr;
    QGroupBox *frameConnection = nullptr;
    QLineEdit *txtIP = nullptr;
    QLineEdit *txtPort = nullptr;
    QLineEdit *txtPW = nullptr;
    QCheckBox *chkUnloadCP = nullptr;
    QCheckBox *chkRemote = nullptr;
    QCheckBox *chkMoveUsingRadec = nullptr;
    QCheckBox *chkCanTrack = nullptr;
    QLineEdit *txtTelescopeName = nullptr;
    QPushButton *cmdLoad = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdExit = nullptr;

private:
    // Copies the creator's controls onto the widgets.
    void showControls();
    // Takes the widgets' current contents into the creator's controls.
    void takeControls();

    TelescopeCreator &m_creator;
    bool m_showing = false;
};

} // namespace Telescope
