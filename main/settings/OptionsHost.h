#pragma once
// What the settings and display-option logic needs from the main window: the loaders
// of the files the settings name, the observer values, and the sky map's view
// operations. The main window implements it; tests record the calls. Every method has
// a harmless default so a host overrides only what it has.
#include <QImage>
#include <QString>
#include <QtGlobal>

class OptionsHost
{
public:
    virtual ~OptionsHost() = default;

    // Loading the settings.
    // Closes any connection and forgets the loaded telescope.
    virtual void ClearTelescope() {}
    virtual void LoadTelescopeDefinition(const QString & /*path*/) {}
    // Connect at the next clock tick when set.
    virtual void setConnectPending(bool /*pending*/) {}
    // Sets the aspect slider Slider1 to the value and hides it.
    virtual void setAspectSlider(qint32 /*value*/) {}
    // Loads the observer file without redrawing the map; it sets the observer's
    // longitude, latitude and the window's TimeZone.
    virtual void LoadObserver(const QString & /*path*/) {}
    // West-positive longitude and latitude in degrees, zone in hours east of UT.
    virtual double ObserverLongitude() const { return 0.0; }
    virtual double ObserverLatitude() const { return 0.0; }
    virtual double TimeZone() const { return 0.0; }
    virtual void LoadHorizonFile(const QString & /*path*/) {}
    // Loads the background picture; false when it did not load.
    virtual bool LoadBackground(const QString & /*path*/) { return false; }
    // Loads the colour scheme that belongs to the background picture.
    virtual void LoadBackgroundColors() {}
    // Background colour of the map picture (pic2).
    virtual void setMapBackColor(qint32 /*color*/) {}
    virtual void LoadSources(const QString & /*path*/) {}
    // Caption of mnuSourceFile.
    virtual void setSourceFileCaption(const QString & /*caption*/) {}
    virtual void LoadPulsars(const QString & /*path*/) {}
    // ObserverTimeZone = TimeZone, then the time-zone bias is recomputed.
    virtual void UpdateTZBias() {}
    virtual void UpdateObserverLabel() {}

    // The sky map's view operations.
    // Redraws the current view with its own limits.
    virtual void RefreshView() {}
    virtual void ZoomTo(double /*ra1*/, double /*ra2*/, double /*dec1*/, double /*dec2*/) {}
    virtual void SetViewtoMeridian() {}
    virtual void SetViewtoBeam() {}
    virtual void PositionDomeView() {}

    // View files and pictures.
    // Switches the window to fixed time (the process-wide real-time state cleared).
    virtual void SetFixedTime() {}
    // Sets the date and time picker DTPick to a date-time value.
    virtual void setPickerDate(double /*dateTime*/) {}
    // The picker shows the observer's local time rather than UT.
    virtual bool ShowLocalTime() const { return false; }
    // The observer's time zone, hours east of UT.
    virtual double ObserverTimeZone() const { return 0.0; }
    // The sky map as drawn off screen (pic2); with `withBeam` the beam is first drawn
    // onto it for the sidereal time `lmstHours`, as the screen shows it.
    virtual QImage mapPicture(bool /*withBeam*/, double /*lmstHours*/) { return {}; }
    // The dome view's picture (PicSkyMap).
    virtual QImage domePicture() { return {}; }

    // The menu checks, visibility and captions of OptionChecks have changed; the
    // window brings its menus in line.
    virtual void optionChecksChanged() {}
};
