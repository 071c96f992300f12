#pragma once
// The observer of one main window: its location text, elevation and daylight-saving
// rule, the reader of observer files into the window (LoadObserver), the observer
// caption, and the "&Observer" menu command.
//
// The process-wide observer values (latitude, longitude, zone, observer file name, the
// east/west display) and the window's view and clock stay with the main window; this
// class reaches them through ObserverHost. The clock's zone is ModuleHorizel's
// SystemClockTZ and TZBias.
#include "views/ViewRecord.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class QWidget;

class ObserverHost
{
public:
    virtual ~ObserverHost() = default;

    // Process-wide values, shared by every main window of the process.
    // Degrees north positive; degrees west-positive 0..360; hours east of UT.
    virtual double &ObserverLatitude() = 0;
    virtual double &ObserverLongitude() = 0;
    virtual double &ObserverTimeZone() = 0;
    virtual QString &ObserverFileName() = 0;
    // Longitudes are shown and typed west-positive.
    virtual bool &DisplayWest() = 0;

    // Values of this main window.
    // Take the computer clock's zone at every clock tick (settings key DetectTZ).
    virtual bool &DetectTZ() = 0;
    // FormMain.TimeZone: the observer's zone as the observer file last gave it.
    virtual double &TimeZone() = 0;
    // The record at CurrentView, and element 0 of Views (whose real-time flag says
    // whether the window follows the clock).
    virtual ViewRecord &currentView() = 0;
    virtual const ViewRecord &workingView() const = 0;

    // Redraw with the current view's limits.
    virtual void RefreshView() = 0;
    // Loads a horizon profile; reports its own failures.
    virtual void LoadHorizonFile(const QString &path) = 0;
    // The one-second clock Timer1.
    virtual bool clockEnabled() const = 0;
    virtual void setClockEnabled(bool enabled) = 0;
    // UpdateCounter := UpdateInterval: the next clock tick makes a full redraw.
    virtual void requestFullRedraw() = 0;
    // LBLObserver's caption and its tool tip.
    virtual void setObserverCaption(const QString &text) = 0;
    // LBLlmst's caption.
    virtual void setLmstCaption(const QString &text) = 0;
    // The computer's local clock now, as a date-time value (local, not UT).
    virtual double localClockNow() const = 0;
    // Owner of the observer dialog; nullptr for none.
    virtual QWidget *dialogParent() { return nullptr; }
};

class FormObserver;

class ObserverWindow
{
public:
    explicit ObserverWindow(ObserverHost &host);

    ObserverHost &host() { return m_host; }

    // Location description, elevation in metres, daylight-saving rule index 0..12.
    QString oBLocation;
    double oElevation = 0.0;
    qint16 oDSTRule = 0;

    // Reads an observer file into the process's observer values, this window and its
    // current view; redraws the map unless `noRefresh`. A file that cannot be read, or
    // holds fewer than three values, is reported ("There was an error loading the
    // observer file:") and changes nothing. A damaged line keeps the value in use, or,
    // with `nothingInUse` (the program's start-up), the message names the value taken.
    void LoadObserver(const QString &path, bool noRefresh = false, bool nothingInUse = false);

    // The caption text: location, latitude, longitude with its E or W marker, zone.
    QString observerCaption() const;
    // Writes the observer caption LBLObserver and its tool tip.
    void UpdateObserverLabel();

    // "&Observer": shows the observer dialog modal, then copies the observer into the
    // current view, recomputes TZBias, the caption and the sidereal time, and redraws.
    void MnuObserver_Click();

    // Takes the process's observer as `other` window shows it (its location, elevation
    // and rule with the shared place and zone) into this window: its zone, current view,
    // caption and sidereal time, then redraws unless `noRefresh`. Every main window of the process
    // computes with the observer its own caption shows.
    void takeObserverOf(const ObserverWindow &other, bool noRefresh = false);

    // The first-use question: the observer dialog with chkDetectTZ and ChkMakeDefault
    // ticked and CmdCancel disabled.
    void askFirstUseLocation();

    // How the dialog is shown; tests replace it with a scripted stand-in. The
    // default creates a FormObserver, lets `prepare` adjust it and runs it modal.
    using DialogRunner =
        std::function<void(ObserverWindow &, const std::function<void(FormObserver &)> &prepare)>;
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

private:
    // Steps 3 to 10 of the menu command: the process's observer into the current view,
    // TZBias, the caption, the sidereal time and a full redraw.
    void applyToView(bool noRefresh = false);
    void runDialog(const std::function<void(FormObserver &)> &prepare);

    ObserverHost &m_host;
    DialogRunner m_runDialog;
};
