#pragma once
// The display option commands of the main window's menus: each keeps its option flag,
// the current view's flag and the menu check in step, and writes the store only where
// the option is persisted at once (date format, beam widths). The window forwards its
// menu clicks here and mirrors OptionChecks into its menus.
#include "settings/MainSettings.h"
#include "settings/OptionsHost.h"
#include "views/ViewRecord.h"

#include <QString>

// Check marks, visibility and captions of the menu items these commands own.
struct OptionChecks
{
    bool mnuShowSources = false;
    bool mnuShowPulsars = false;
    bool mnuShowBackground = false;
    bool MnuShowHorizon = false;
    bool mnuShowGrid = false;
    bool mnuShowEL = false;
    bool mnuShowAZ = false;
    bool mnuShowGalacticGrid = false;
    bool mnuShowDomeView = false;
    bool mnuShowBeam = false;
    bool mnuShowEphem = false;
    bool mnuCenterOnMeridian = false;
    bool mnuCenterOnBeam = false;
    bool mnuRADEChhmmss = false;
    bool mnuALTAZhhmmss = false;
    bool mnuDDMMYYYY = false;
    bool mnuMMDDYYYY = false;
    bool mnuDomeALTAZ = false;
    bool mnuDomeRADEC = false;
    bool mnuDomeBackground = false;
    bool mnuStopTasksOnDisconnect = false;
    bool mnuShowLabels = false;
    bool mnuConnectToScopeOnStartUp = false;
    bool mnuUseHorizonFile = false;
    bool mnuKeepAlogs = false;
    bool mnuTransitsAt = false;
    bool mnuTransitsIn = false;
    bool mnuTransitsInEnabled = true;
    // "Show JPL Ephemeris Track" waits for an imported track.
    bool mnuShowEphemEnabled = false;
    // "Place Beam" of the map's pop-up menu is shown exactly while the beam is.
    bool mnuPlaceBeamVisible = false;
    // Display format of the date and time picker DTPick.
    QString DTPickFormat;
    // Caption of the meridian transit readout's label (label1 element 5).
    QString TransitCaption = QStringLiteral("Mer.Transit");

    bool operator==(const OptionChecks &) const = default;
};

class DisplayOptions
{
public:
    static constexpr char kDateMMDD[] = "MM/DD/YYYY";
    static constexpr char kDateDDMM[] = "DD/MM/YYYY";
    static constexpr char kPickerMMDD[] = "MM/dd/yyyy   HH:mm:ss";
    static constexpr char kPickerDDMM[] = "dd/MM/yyyy   HH:mm:ss";
    static constexpr char kNoBackgroundMessage[] =
        "Load a background file before selecting this option.";

    DisplayOptions(MainSettings &settings, ViewSet &views, OptionsHost &host);

    MainSettings &settings() { return m_settings; }
    ViewSet &views() { return m_views; }
    OptionsHost &host() { return m_host; }

    OptionChecks checks;
    // The dome view is shown; false at every start and never stored.
    bool DomeViewOn = false;

    // Brings the checks in line with the current view and the settings after a
    // settings load; also stores the date format and sets the transit indicator.
    void UpdateOptionChecks();

    // View menu.
    void mnuShowSources();
    void mnuShowPulsars();
    void mnuShowBackground();
    void MnuShowHorizon();
    void mnuShowGrid();
    void mnuShowEL();
    void mnuShowAZ();
    void mnuShowGalacticGrid();
    // Also the dome view's close button and "Remove Dome View".
    void mnuShowDomeView();
    void mnuRemoveDomeView() { mnuShowDomeView(); }
    void cmdCloseDomeView() { mnuShowDomeView(); }
    void mnuShowBeam();
    void mnuShowEphem();

    // Options menu.
    void mnuCenterOnMeridian();
    void mnuCenterOnBeam();
    void mnuRADEChhmmss();
    void mnuALTAZhhmmss();
    void mnuDDMMYYYY();
    void mnuMMDDYYYY();
    void mnuTransitsAt();
    void mnuTransitsIn();

    // Dome Tools pop-up menu.
    void mnuDomeALTAZ();
    void mnuDomeRADEC();
    void mnuDomeBackground();
    void mnuDomeLeftTop() { setDomeCorner(0); }
    void mnuDomeRightTop() { setDomeCorner(1); }
    void mnuDomeRightBottom() { setDomeCorner(2); }
    void mnuDomeLeftBottom() { setDomeCorner(3); }

private:
    void setDomeCorner(qint16 corner);
    void setDateFormat(bool monthFirst);
    void redraw();
    void changed();

    MainSettings &m_settings;
    ViewSet &m_views;
    OptionsHost &m_host;
};
