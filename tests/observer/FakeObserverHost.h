/*
 * Gives the observer code a host made of public fields, so a test can set the state beforehand and
 * read it back afterwards. The overrides that return references hand out the fields themselves, so
 * whatever is written through them shows in the fields at once. Requests to redraw, load a horizon
 * or set a caption are only counted or stored; nothing is drawn and no file is read.
 */
#pragma once
// A main window stand-in for the observer code: plain values and a record of calls.
#include "observer/ObserverWindow.h"

#include <QStringList>

class FakeObserverHost : public ObserverHost
{
public:
    double latitude = 19.0;
    double longitude = 155.0;
    double zone = 0.0;
    QString fileName;
    bool west = true;
    bool detect = false;
    double windowZone = 0.0;
    ViewSet views;
    bool clockOn = true;
    double localNow = 0.0;

    int refreshes = 0;
    int fullRedraws = 0;
    QStringList horizonLoads;
    QString caption;
    QString lmstCaption;
    std::vector<bool> clockStates;

    double &ObserverLatitude() override { return latitude; }
    double &ObserverLongitude() override { return longitude; }
    double &ObserverTimeZone() override { return zone; }
    QString &ObserverFileName() override { return fileName; }
    bool &DisplayWest() override { return west; }
    bool &DetectTZ() override { return detect; }
    double &TimeZone() override { return windowZone; }
    ViewRecord &currentView() override { return views.current(); }
    const ViewRecord &workingView() const override { return views.Views[0]; }
    void RefreshView() override { ++refreshes; }
    void LoadHorizonFile(const QString &path) override { horizonLoads << path; }
    bool clockEnabled() const override { return clockOn; }
    // Keeps both the latest state and the sequence: a clock paused and resumed leaves {false,
    // true} in clockStates although clockOn ends where it began.
    void setClockEnabled(bool enabled) override
    {
        clockOn = enabled;
        clockStates.push_back(enabled);
    }
    void requestFullRedraw() override { ++fullRedraws; }
    void setObserverCaption(const QString &text) override { caption = text; }
    void setLmstCaption(const QString &text) override { lmstCaption = text; }
    double localClockNow() const override { return localNow; }
};
