// The planning tools of the Tools menu on one main window: the ephemeris import with
// its exchange of the map's track, the fringe calculator, the dispersion calculator
// and the FITS conversion, which fills the background's temperature map.
#include "window/WindowPlanning.h"
#include "window/FormMainCore.h"
#include "window/SkyServices.h"

#include "dialogs/ModalRunner.h"
#include "info/FluxPlotCommand.h"
#include "observing/FormPlotFlux.h"
#include "observing/FormDispersion.h"
#include "observing/FormEphemeris.h"
#include "observing/FormFITS.h"
#include "observing/FormFringe.h"
#include "skymap/layers/background/BackgroundPicture.h"

namespace Horizel {

namespace {

// Serves new and already open windows alike: show() makes a hidden one visible before it is raised
// and given the focus.
void raise(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

// Keeps references to the core, the map and the cancel flag, so all three must outlive this
// object.
PlanningToolWindows::PlanningToolWindows(FormMainCore &core, SkyMapService &map,
                                         bool &ephemerisCancelled)
    : m_core(core), m_map(map), m_ephemerisCancelled(ephemerisCancelled)
{
    // "Plot Flux" of the source list opens a new flux plot for the chosen entry.
    Info::fluxPlotOpener() = [](const Info::FluxPlotRequest &r) {
        // The opener is shared by the process, and each new main window sets it again. It captures
        // nothing, so it stays valid after this object is gone.
        FluxPlot::openFluxPlot(r.fq, r.sx, r.Sname, r.alpha, r.IsPulsar, r.mJy);
    };
}

// Must name the same windows as the cases of showToolWindow().
bool PlanningToolWindows::hasToolWindow(ToolWindow window)
{
    switch (window) {
    case ToolWindow::Ephemeris:
    case ToolWindow::Fringe:
    case ToolWindow::Dispersion:
    case ToolWindow::FITS:
        return true;
    default:
        return false;
    }
}

bool PlanningToolWindows::showToolWindow(ToolWindow window, QWidget *parent)
{
    switch (window) {
    case ToolWindow::Ephemeris: {
        MainSettings &st = m_core.state.settings;
        // The dialog works on a copy of the settings, so a cancelled import leaves them as they
        // were, apart from the label format.
        EphemerisDisplay display;
        display.DateFormat = st.DateFormat;
        display.EphemerisFile = st.EphemerisFile;
        display.EphemerisPointSize = st.EphemerisPointSize;
        display.EphemerisFill = st.EphemerisFill;
        display.EphemerisLabelDays = st.EphemerisLabelDays;
        display.EphemerisLabelInterval = st.EphemerisLabelInterval;
        display.EphemerisColor = st.EphemerisColor;
        display.EphemerisLabelFormat = st.EphemerisLabelFormat;
        FormEphemeris dialog(display, m_ephemerisPoints, m_ephemerisCancelled, parent);
        Dialogs::runModal(dialog);
        // The label format of a table's parameter line holds at once, OK or not.
        st.EphemerisLabelFormat = display.EphemerisLabelFormat;
        if (!m_ephemerisCancelled) {
            st.EphemerisFile = display.EphemerisFile;
            st.EphemerisPointSize = display.EphemerisPointSize;
            st.EphemerisFill = display.EphemerisFill;
            st.EphemerisLabelDays = display.EphemerisLabelDays;
            st.EphemerisLabelInterval = display.EphemerisLabelInterval;
            st.EphemerisColor = display.EphemerisColor;
        }
        break;
    }
    case ToolWindow::Fringe:
        // The pointer is a QPointer and the window deletes itself on close, so it turns null by
        // itself. An open calculator is brought forward, and a closed one is made anew.
        if (!m_fringe)
            m_fringe = new FormFringe(parent);
        m_fringe->setAttribute(Qt::WA_DeleteOnClose);
        raise(m_fringe);
        break;
    case ToolWindow::Dispersion:
        // No pointer is kept, so each call opens another calculator beside those already open.
        raise(new FormDispersion(parent));
        break;
    case ToolWindow::FITS:
        if (!m_fits) {
            m_fits = new FormFITS(
                [this](const std::vector<float> &values) {
                    // Runs when the FITS window delivers its values. It reaches the map through
                    // this object, which must therefore exist as long as that window can call it.
                    m_map.background().temperatureMap().fillFromFile(values);
                },
                parent);
            m_fits->setAttribute(Qt::WA_DeleteOnClose);
        }
        raise(m_fits);
        break;
    default:
        return false;
    }
    return true;
}

void PlanningToolWindows::copyEphemerisTrackToPoints()
{
    // An empty track becomes one default point, so the list always has an element 0, as it does at
    // the start.
    m_ephemerisPoints = m_map.skyLayers().EphemerisTrack;
    if (m_ephemerisPoints.isEmpty())
        m_ephemerisPoints.push_back(EphemerisPoint{});
}

// Returns the index of the track's last point, not the number of points: 5 points give 4. An empty
// list is stored as one default point and gives 0, the same result as a single real point.
int PlanningToolWindows::copyEphemerisPointsToTrack()
{
    // The default point is added to a copy, so m_ephemerisPoints itself is not changed.
    QVector<EphemerisPoint> track = m_ephemerisPoints;
    if (track.isEmpty())
        track.push_back(EphemerisPoint{});
    m_map.skyLayers().EphemerisTrack = track;
    return static_cast<int>(track.size()) - 1;
}

} // namespace Horizel
