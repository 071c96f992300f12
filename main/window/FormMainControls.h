#pragma once
// What the main window's controls show: texts, captions, visibility and menu checks.
// FormMainCore writes here and announces the change; FormMain copies it onto its
// widgets. Tests read it without a window.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>

namespace Horizel {

struct FormMainControls
{
    QString caption;

    // Readouts under the map.
    QString LBLRA, LBLDEC, LBLAlt, LBLAZ, LBLlmst, LBLNextTransit, LBLNextBeamTransit;
    QString LBLglat, LBLglng, LBLBKG;
    QString LBLStatus;
    QString LBLREF = QStringLiteral("Reference - Pointer");
    QString LBLFiles;
    QString LBLObserver;
    // The transit and background readouts show only while the pointer is over the map.
    bool LBLNextTransitVisible = false;
    bool LBLNextBeamTransitVisible = false;
    bool LBLBKGVisible = false;
    // Captions of the readouts, Label1(0..9), and whether each shows.
    std::array<QString, 10> Label1{QStringLiteral("RA"),        QStringLiteral("Declination"),
                                   QStringLiteral("Elevation"), QStringLiteral("Azimuth"),
                                   QStringLiteral("LMST"),      QStringLiteral("Mer.Transit"),
                                   QStringLiteral("FITS Val."), QStringLiteral("Gal Lat"),
                                   QStringLiteral("Gal Lng"),   QStringLiteral("Beam Transit")};
    std::array<bool, 10> Label1Visible{true,  true,  true, true, true,
                                       false, false, true, true, false};

    // Tool row.
    QDateTime DTPick;
    bool DTPickEnabled = false;
    bool cmdUpdateSkyTimeVisible = false;
    QString cmdTime = QStringLiteral("Real Time");
    QString cmdLocal = QStringLiteral("UT");
    bool cmdConnectToScopeVisible = false;
    // The connect button shows the link up (its "connected" picture) or down, with its tip.
    bool cmdConnectToScopeConnected = false;
    QString cmdConnectToScopeToolTip = QStringLiteral("Connect to Telescope.");
    bool cmdTelescopeVisible = false;
    bool cmdStopTrackingVisible = false;
    bool cmdBeamListVisible = true;

    // Telescope panel.
    bool FrameRotVisible = false;
    bool LVVisible = false;
    QString cmdHideTaskList = QStringLiteral("Show List");
    // The telescope status list cboRotStat, oldest line first; the newest one shows.
    QStringList cboRotStat;
    QString txtMoveToALT, txtMoveToAZ;
    // The antenna readouts the beam drawing writes.
    QString LBLAntALT, LBLAntAz;

    // Map insets.
    // "Info" of the dome view's pop-up menu: the pointer was inside the horizon circle.
    bool mnuDomeMoreInfoVisible = true;
    bool Slider1Visible = false;
    int Slider1Value = 30;
    bool ListView1Visible = false;
    QString txtLBLSrcList;
    bool PicSkyMapVisible = false;
    QString cmdDomeSize = QStringLiteral("^");
    QString cmdDomeSizeToolTip = QStringLiteral("Enlarge Dome View");

    // Menu items whose state the window keeps.
    bool mnuRealTimeChecked = true;
    bool mnuShowTelescopePanelChecked = false;
    bool mnuAutomationEnabled = false;
    bool mnuFileLoadTaskListEnabled = false;
    bool mnuFileLoadTaskListVisible = false;
    QString mnuSelectTelescope = QStringLiteral("&Telescope");
    // Which of "&Connect to Scope" and "&Disconnect from Scope" is shown.
    bool mnuConnectToScopeVisible = true;
    bool mnuDisconnectFromScopeVisible = false;
    QString mnuSourceFile = QStringLiteral("Radio Source &File");
    QString mnuShowPulsars = QStringLiteral("Show Pulsars");
    QString mnuHorizonFile = QStringLiteral("Load Horizon &File");
    QString mnuBackgroundFile = QStringLiteral("Background File");
    QString mnuSrcMinFlux = QStringLiteral("Set Minimum Flux");
    // The map's zoom items ("Zoom In", "Zoom Out") and the beam list item.
    bool mnuZoomHereEnabled = true;
    bool MnuZoomOutEnabled = false;
    bool mnuListBeamSourcesEnabled = false;
};

} // namespace Horizel
