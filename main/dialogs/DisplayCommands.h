#pragma once
// The main window's display-filter commands: "Planets - Stars - Lines", "Pulsar
// Display Filters", the "Radio &Sources" submenu's minimum-flux caption, "Set Minimum
// Flux" and "Manual RADEC Entry".
#include "dialogs/DisplayFilters.h"
#include "views/ViewRecord.h"

#include <QString>

class QWidget;

// What these commands need from the main window.
class DisplayHost
{
public:
    virtual ~DisplayHost() = default;
    // The module-level pulsar filter variables (read at start-up, written by
    // "&Save Settings").
    virtual PulsarFilters &pulsarFilters() = 0;
    // The record at CurrentView.
    virtual ViewRecord &currentView() = 0;
    // FormMain.RefreshView without limits.
    virtual void RefreshView() = 0;
    // The planet, star and line flags, and FormMain.PlanetDisplay.
    virtual PlanetFlags planetFlags() const = 0;
    virtual void PlanetDisplay(const ShowThese &showThese) = 0;
    // The caption of mnuSrcMinFlux.
    virtual void setSrcMinFluxCaption(const QString &caption) = 0;
    // The selected point (map pixels) and the map's projection.
    virtual double PointerX() const = 0;
    virtual double PointerY() const = 0;
    virtual void setPointer(double x, double y) = 0;
    virtual double Pix2RA(double x) const = 0;
    virtual double Pix2Dec(double y) const = 0;
    virtual double RA2Pix(double raHours) const = 0;
    virtual double Dec2Pix(double decDeg) const = 0;
    // FormMain.SetViewtoRADEC, the flag PointerMarkerOn and FormMain.PointHere.
    virtual void SetViewtoRADEC(double raHours, double decDeg) = 0;
    virtual void setPointerMarkerOn(bool on) = 0;
    virtual void PointHere(double x, double y) = 0;
    // Owner of the dialogs.
    virtual QWidget *dialogParent() { return nullptr; }
};

namespace DisplayCommands {

// Opens a new, modeless planet dialog showing the current flags; returns it (it
// deletes itself when closed).
FormSelectPlanets *mnuPlanets_Click(DisplayHost &host);
// The pulsar filter dialog, modal; afterwards (OK or Cancel) the six filters are
// copied into the current view and the map is redrawn.
void mnuPulsarDisplayFilters_Click(DisplayHost &host);
// The caption of "Set Minimum Flux" as the submenu opens: "Set Min Flux  " and the
// current view's minimum flux.
QString srcMinFluxCaption(double minFlux);
void mnuRadioSources_Click(DisplayHost &host);
// Asks for the faintest radio source drawn (Jy); a negative answer counts as 0; an
// empty answer or Cancel, or the current value, changes nothing.
void mnuSrcMinFlux_Click(DisplayHost &host);
// The go-to dialog for RA/Dec, starting at the selected point; unless cancelled the
// view is centred there and the selected-point marker drawn there.
void mnuRADECEntry_Click(DisplayHost &host);

} // namespace DisplayCommands
