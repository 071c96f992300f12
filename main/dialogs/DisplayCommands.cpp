/*
 * Carries out the main window's display commands on a DisplayHost, which supplies the current
 * view, pulsar filters, planet flags and map projection. The planet command returns while its
 * dialog is still open and delivers the choice later through a callback. The other dialogs and the
 * flux prompt block until answered; their results then go into the view, and the host redraws or
 * recentres the map.
 */
#include "dialogs/DisplayCommands.h"

#include "dialogs/FormGoTo.h"
#include "dialogs/GoToState.h"
#include "dialogs/ModalRunner.h"
#include "platform/Prompter.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"
#include "views/ViewFile.h"

namespace DisplayCommands {

// The callback holds the host by reference and runs after this returns, so the host must outlive
// the dialog.
FormSelectPlanets *mnuPlanets_Click(DisplayHost &host)
{
    const ShowThese table = showTheseFromFlags(host.planetFlags());
    auto *dialog = new FormSelectPlanets([&host](const ShowThese &t) { host.PlanetDisplay(t); },
                                         host.dialogParent());
    dialog->DisplayThese(table);
    dialog->show();
    return dialog;
}

void mnuPulsarDisplayFilters_Click(DisplayHost &host)
{
    // The dialog edits this same object in place, so after Cancel the copy below still puts the
    // host's filters over the view's own.
    PulsarFilters &f = host.pulsarFilters();
    {
        FormPulsarDisplayFilters dialog(f, host.dialogParent());
        Dialogs::runModal(dialog);
    }
    ViewRecord &view = host.currentView();
    view.PulsarMinFlux = f.PulsarMinFlux;
    view.PulsarMaxFlux = f.PulsarMaxFlux;
    view.PulsarMinDispersion = f.PulsarMinDispersion;
    view.PulsarMaxDispersion = f.PulsarMaxDispersion;
    view.PulsarMinPeriod = f.PulsarMinPeriod;
    view.PulsarMaxPeriod = f.PulsarMaxPeriod;
    host.RefreshView();
}

QString srcMinFluxCaption(double minFlux)
{
    return QStringLiteral("Set Min Flux  ") + PlainNumberText(minFlux);
}

void mnuRadioSources_Click(DisplayHost &host)
{
    host.setSrcMinFluxCaption(srcMinFluxCaption(host.currentView().MinFlux));
}

void mnuSrcMinFlux_Click(DisplayHost &host)
{
    const double current = host.currentView().MinFlux;
    const QString answer = Platform::prompter().input(
        QStringLiteral("Enter the minimum flux in Janskys for displayed radio sources."),
        QStringLiteral("Minimum Source Flux"), PlainNumberText(current).trimmed());
    if (answer.isEmpty())
        return;
    // The filter goes into the view: a flux a view file cannot hold changes nothing.
    QString why;
    // The range lets negative answers through so they can be raised to 0 below: -5 becomes 0, and
    // if the current minimum is already 0 nothing is redrawn.
    const std::optional<double> read = ReadNumberField(
        answer, {u"Minimum flux", -ViewFile::kMaxFilterValue, ViewFile::kMaxFilterValue}, &why);
    if (!read) {
        Platform::prompter().message(why);
        return;
    }
    double flux = *read;
    if (flux < 0.0)
        flux = 0.0;
    if (flux == current)
        return;
    host.currentView().MinFlux = flux;
    host.RefreshView();
}

void mnuRADECEntry_Click(DisplayHost &host)
{
    GoToValues &g = goToState();
    const ViewRecord &view = host.currentView();
    g.GoToLST = static_cast<float>(view.LMST);
    g.GoToLatitude = static_cast<float>(view.Latitude);
    g.GoToLongitude = static_cast<float>(view.Longitude);
    g.GoToRA = static_cast<float>(host.Pix2RA(host.PointerX()));
    g.GoToDec = static_cast<float>(host.Pix2Dec(host.PointerY()));
    g.GoToAltAzMode = false;
    {
        FormGoTo dialog(host.dialogParent(), g);
        Dialogs::runModal(dialog);
    }
    if (g.GoToCancelled)
        return;
    // Centring comes first: a point's pixel position depends on the view, so RA2Pix and Dec2Pix
    // must run on the moved one.
    host.SetViewtoRADEC(g.GoToRA, g.GoToDec);
    host.setPointerMarkerOn(true);
    const double x = host.RA2Pix(g.GoToRA);
    const double y = host.Dec2Pix(g.GoToDec);
    host.setPointer(x, y);
    host.PointHere(x, y);
}

} // namespace DisplayCommands
