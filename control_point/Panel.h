#pragma once
// What the control point's window shows, held by the logic so that it runs, and is
// tested, without a window. Member names are the window's control names.
#include <QString>

namespace ControlPoint {

// Lamp colours, as the window paints them.
enum class Lamp { Black, Green, Red };

struct Panel
{
    // Labels.
    QString LBLS;  // the status line
    QString LBLLR; // link events
    QString LBLTelName = QStringLiteral("Telescope Not Loaded");
    QString LBLDriverName = QStringLiteral("Driver Not Loaded");
    QString LBLDriverID;
    QString LBLLat;
    QString LBLLng;
    QString LBLRunning = QStringLiteral("Tasks Stopped");
    QString LBLtaskNum = QStringLiteral("0");

    // Position boxes: actual, requested, targets and the actual RA/Dec.
    QString txtAZ, txtEL;
    QString txtAZin, txtELin;
    QString txtRAin, txtDECLin;
    QString txtRA, txtDECL;
    // Allowed errors (the operator may edit them).
    QString txtAZErr, txtELerr;
    // Task times of the current task.
    QString txtStartUT, txtStopUT;

    // The driver's report boxes as last set.
    QString txtAzread, txtELread, txtStatus;
    QString txtLimitAZHigh, txtLimitAZlow, txtLimitELhigh, txtLimitELlow;
    bool limitAZHighOn = false, limitAZLowOn = false, limitELHighOn = false, limitELLowOn = false;

    Lamp ShapeMoving = Lamp::Black; // the antenna moves
    Lamp Shape1 = Lamp::Black;      // the task list runs

    // The task panel: one task shown at a time.
    int ComboTypeIndex = 0;
    QString ComboPlanetNum = QStringLiteral("RADEC");
    bool ComboPlanetNumEnabled = false;
    int ComboStartTypeIndex = 0;
    int ComboStopTypeIndex = 0;
    QString txtStartVal, txtStopVal;
    QString txtManualRA, txtManualDec, txtManualEL, TxtManualAZ;
    bool chkNoWait = false;
    bool chkRunTrendmill = false;
    QString txtTMIP = QStringLiteral("127.0.0.1");
    QString txtTMport = QStringLiteral("0");
    // The strip-chart password as the panel shows it: never the password itself.
    QString txtTMPW;
    QString txtTMProfile = QStringLiteral("default.tmf");
    bool chkTMServerMode = false, chkTMPublish = false, chkStopChart = false;
    QString chkRACaption = QStringLiteral("Send RA on CH");
    QString chkDecCaption = QStringLiteral("Send DECL on CH");
    QString chkAZCaption = QStringLiteral("Send AZ on CH");
    QString chkALTCaption = QStringLiteral("Send ALT on CH");
    bool chkRA = false, chkDec = false, chkAZ = false, chkALT = false;

    // Buttons and menus.
    bool cmdRunTasksVisible = false;
    bool cmdStopTasksVisible = false;
    bool mnuManualMoveEnabled = false;
    bool mnuUnloadTelescopeVisible = false;
    bool mnuMoveAZEnabled = true, mnuMoveELEnabled = true, mnuManualAZELEnabled = true;
    bool mnuPauseChecked = false;
    QString mnuPauseCaption = QStringLiteral("&Pause");

    // The strip-chart communication log as the box shows it, and its "Save" box.
    QString txtTM;
    bool chkSaveTMLog = false;
    // What the wind-speed poller last wrote.
    QString txtWind;
};

} // namespace ControlPoint
