#pragma once
// The control point's main window: it shows the Panel of its Core and forwards the
// operator's menu choices, buttons and typed values to it. No logic of its own.
#include "control_point/Core.h"

#include <QMainWindow>
#include <QSet>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace ControlPoint {

class Form1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit Form1(Core &core, QWidget *parent = nullptr);

    // Shows the Panel's current state.
    void refresh();
    // The panel's changes reach the window at most once in this time, about one frame of
    // a screen.
    static constexpr int kFrameMs = 16;

protected:
    void closeEvent(QCloseEvent *event) override;
    // The first show sizes the window to the screen it opens on.
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // At most as large as the screen's free area and wholly on it; no larger than the
    // window needs to show everything.
    void fitToScreen();
    // The frame a window system is assumed to add (its title bar and borders) while it has
    // not said what it adds.
    QSize assumedFrame() const;
    // Shows `text` in an editable box unless the operator is typing a value into it.
    void showValue(QLineEdit *box, const QString &text);

    Core &m_core;
    QLabel *LBLS = nullptr;
    QLabel *LBLLR = nullptr;
    QLabel *LBLTelName = nullptr;
    QLabel *LBLDriverName = nullptr;
    QLabel *LBLDriverID = nullptr;
    QLabel *LBLLat = nullptr;
    QLabel *LBLLng = nullptr;
    QLabel *LBLRunning = nullptr;
    QLabel *LBLtaskNum = nullptr;
    QLabel *ShapeMoving = nullptr;
    QLabel *Shape1 = nullptr;
    QLineEdit *txtAZ = nullptr;
    QLineEdit *txtEL = nullptr;
    QLineEdit *txtAZin = nullptr;
    QLineEdit *txtELin = nullptr;
    QLineEdit *txtRA = nullptr;
    QLineEdit *txtDECL = nullptr;
    QLineEdit *txtRAin = nullptr;
    QLineEdit *txtDECLin = nullptr;
    QLineEdit *txtAZErr = nullptr;
    QLineEdit *txtELerr = nullptr;
    QLineEdit *txtStartUT = nullptr;
    QLineEdit *txtStopUT = nullptr;
    QLineEdit *txtStatus = nullptr;
    QLineEdit *txtLimitAZHigh = nullptr;
    QLineEdit *txtLimitAZlow = nullptr;
    QLineEdit *txtLimitELhigh = nullptr;
    QLineEdit *txtLimitELlow = nullptr;
    QComboBox *ComboType = nullptr;
    QComboBox *ComboPlanetNum = nullptr;
    QComboBox *ComboStartType = nullptr;
    QComboBox *ComboStopType = nullptr;
    QLineEdit *txtStartVal = nullptr;
    QLineEdit *txtStopVal = nullptr;
    QLineEdit *txtManualRA = nullptr;
    QLineEdit *txtManualDec = nullptr;
    QLineEdit *txtManualEL = nullptr;
    QLineEdit *TxtManualAZ = nullptr;
    QCheckBox *chkNoWait = nullptr;
    QCheckBox *chkRunTrendmill = nullptr;
    QLineEdit *txtTMIP = nullptr;
    QLineEdit *txtTMport = nullptr;
    QLineEdit *txtTMPW = nullptr;
    QLineEdit *txtTMProfile = nullptr;
    QCheckBox *chkTMServerMode = nullptr;
    QCheckBox *chkTMPublish = nullptr;
    QCheckBox *chkStopChart = nullptr;
    QCheckBox *chkRA = nullptr;
    QCheckBox *chkDec = nullptr;
    QCheckBox *chkAZ = nullptr;
    QCheckBox *chkALT = nullptr;
    QPlainTextEdit *txtTM = nullptr;
    QCheckBox *chkSaveTMLog = nullptr;
    QLineEdit *txtWind = nullptr;
    QPushButton *cmdRunTasks = nullptr;
    QPushButton *cmdStopTasks = nullptr;
    QAction *mnuLoadTelescope = nullptr;
    QAction *mnuUnloadTelescope = nullptr;
    QAction *mnuLoadTelescopeOnStartUp = nullptr;
    QAction *mnuStartMinimized = nullptr;
    QAction *mnuRemoteShutDown = nullptr;
    QAction *mnuKeepLog = nullptr;

    QAction *mnuPause = nullptr;
    QAction *mnuMoveAZ = nullptr;
    QAction *mnuMoveEL = nullptr;
    QAction *mnuManualAZEL = nullptr;
    QMenu *mnuManualMove = nullptr;
    QString m_shownTM;
    QTimer *m_frame = nullptr;
    // Editable boxes holding a typed value that no command has taken yet.
    QSet<QLineEdit *> m_typed;
    bool m_closing = false;
    bool m_fitted = false;
    // The last fit assumed a frame; the real one is awaited.
    bool m_frameAssumed = false;
};

} // namespace ControlPoint
