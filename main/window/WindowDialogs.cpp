/*
 * Opens the dialogs and tool windows of a main window and is the host they call back. A command
 * passes this object on, and the code behind it reads and changes the settings, the current view,
 * the map and the menu marks through the methods below. That state stays with the core and the map
 * service; the pulsar filters are the exception, being edited in a copy. Values are written first,
 * and then the window is told by syncOptionFlags, touch or a refresh of the view.
 */
#include "window/WindowDialogs.h"

#include "window/FormMainCore.h"
#include "window/SkyServices.h"
#include "window/WindowTools.h"
#include "window/WindowPlanning.h"

#include "dialogs/FormGoTo.h"
#include "dialogs/FormPlaceBeam.h"
#include "dialogs/GoToState.h"
#include "dialogs/ModalRunner.h"
#include "skymap/layers/sky/BeamLayers.h"

#include <QWidget>

namespace Horizel {

namespace {

// True is -1, all bits set, so its bitwise complement is 0. Readers should test for non-zero, as
// planetFlags does, and not compare with 1.
qint16 vbFlag(bool b)
{
    return b ? qint16(-1) : qint16(0);
}

// The beam dialog edits the values the beam command hands it.
class BeamValuesHost : public BeamHost
{
public:
    // Keeps references to the values and the checks and copies neither, so the host must not
    // outlive the beam command that lends them.
    BeamValuesHost(SkyMap::BeamDialogValues &values, OptionChecks &checks, QWidget *window)
        : m_values(values), m_checks(checks), m_window(window)
    {
    }
    double &BeamAlt() override { return m_values.BeamAlt; }
    double &BeamAz() override { return m_values.BeamAz; }
    float &NsBw() override { return m_values.NsBw; }
    float &EwBw() override { return m_values.EwBw; }
    bool &ShowBeam() override { return m_values.ShowBeam; }
    bool &MarkBeamCenter() override { return m_values.MarkBeamCenter; }
    // Changes the stored mark only; mnuBeamCharacteristics_Click syncs the flags once the whole
    // command has returned.
    void setShowBeamChecked(bool checked) override { m_checks.mnuShowBeam = checked; }
    QRect mainWindowGeometry() const override
    {
        // The window is null when dialogParent finds no widget; the dialog then gets a null
        // rectangle.
        return m_window ? m_window->frameGeometry() : QRect();
    }

private:
    SkyMap::BeamDialogValues &m_values;
    OptionChecks &m_checks;
    QWidget *m_window;
};

} // namespace

// The planning windows are made at once, because the two ephemeris copy methods use m_planning
// without a test. m_tools waits for the first window that needs it.
WindowDialogs::WindowDialogs(FormMainCore &core, SkyMapService &map)
    : m_core(core), m_map(map),
      m_planning(std::make_unique<PlanningToolWindows>(core, map, m_ephemerisCancelled))
{
}

// Defined here, where WindowTools and PlanningToolWindows are complete types, which a unique_ptr
// needs to delete what it holds.
WindowDialogs::~WindowDialogs() = default;

// ---- Commands -------------------------------------------------------------------------

void WindowDialogs::mnuBeamCharacteristics_Click()
{
    // The map service supplies the map and the sky state; the hooks lend the command what lies
    // outside them: the dialog, a menu entry, the source list and the catalog.
    m_map.runBeamCommand([this](SkyMap::MapView &map, SkyMap::SkyLayerState &sky) {
        SkyMap::BeamCommandHooks hooks;
        hooks.showPlaceBeam = [this](SkyMap::BeamDialogValues &values) {
            // The host is declared before the dialog that refers to it, so the dialog is destroyed
            // first.
            BeamValuesHost host(values, m_core.options().checks, dialogParent());
            FormPlaceBeam dialog(host, dialogParent());
            Dialogs::runModal(dialog);
        };
        hooks.setPlaceBeamMenuVisible = [this](bool visible) {
            m_core.options().checks.mnuPlaceBeamVisible = visible;
        };
        hooks.sourceListTitle = [this] { return m_core.controls.txtLBLSrcList; };
        hooks.sourceListVisible = [this] { return m_core.controls.ListView1Visible; };
        hooks.GetBeamSources = [this] { m_core.catalog().GetBeamSources(); };
        SkyMap::mnuBeamCharacteristics_Click(map, sky, hooks);
    });
    // Needed after the command, because its hooks write mnuShowBeam and mnuPlaceBeamVisible
    // straight into the option checks.
    m_core.syncOptionFlags();
}

void WindowDialogs::cmdManualView_Click()
{
    // The window deletes itself on close, so this test relies on m_manualView turning null at that
    // moment, as a QPointer does; a plain pointer would dangle. While the window is open, a second
    // click shows and raises the same one.
    if (!m_manualView) {
        m_manualView = new FormManualView(*this, dialogParent());
        m_manualView->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_manualView->show();
    m_manualView->raise();
}

void WindowDialogs::mnuALTAZEntry_Click()
{
    // The map calls back with the time and the place; the callback puts up the dialog and answers
    // with the position entered, or with nullopt after a cancel.
    m_map.runOnMap([this](SkyMap::MapView &map) {
        map.mnuALTAZEntry_Click(
            [this](double lmst, double latitude, double longitude) -> std::optional<QPointF> {
                // The dialog and this callback share one object by reference: the inputs are
                // written before the dialog opens and the result is read from it afterwards. The
                // casts to float keep about seven significant digits.
                GoToValues &g = goToState();
                g.GoToLST = static_cast<float>(lmst);
                g.GoToLatitude = static_cast<float>(latitude);
                g.GoToLongitude = static_cast<float>(longitude);
                // Set on each call, since the object outlasts the call and may hold what an
                // earlier entry left.
                g.GoToAltAzMode = true;
                {
                    // The inner block destroys the dialog before its answer is read from g.
                    FormGoTo dialog(dialogParent(), g);
                    Dialogs::runModal(dialog);
                }
                if (g.GoToCancelled)
                    return std::nullopt;
                // RA travels as x and Dec as y.
                return QPointF(g.GoToRA, g.GoToDec);
            });
    });
    m_core.touch();
}

void WindowDialogs::mnuRADECEntry_Click()
{
    DisplayCommands::mnuRADECEntry_Click(*this);
    m_core.touch();
}

void WindowDialogs::mnuPlanets_Click()
{
    DisplayCommands::mnuPlanets_Click(*this);
}

void WindowDialogs::mnuPulsarDisplayFilters_Click()
{
    // The settings keep the filters; the dialog works on a copy and they take it back.
    MainSettings &s = m_core.state.settings;
    // Filled by position, so the order must stay flux, dispersion, period, each minimum before its
    // maximum. It has to happen before the dialog opens, which gets m_filters through
    // pulsarFilters.
    m_filters = PulsarFilters{s.PulsarMinFlux,       s.PulsarMaxFlux,   s.PulsarMinDispersion,
                              s.PulsarMaxDispersion, s.PulsarMinPeriod, s.PulsarMaxPeriod};
    DisplayCommands::mnuPulsarDisplayFilters_Click(*this);
    // Copied back however the dialog ended, so a cancel keeps the old filters only if the dialog
    // leaves m_filters untouched.
    s.PulsarMinFlux = m_filters.PulsarMinFlux;
    s.PulsarMaxFlux = m_filters.PulsarMaxFlux;
    s.PulsarMinDispersion = m_filters.PulsarMinDispersion;
    s.PulsarMaxDispersion = m_filters.PulsarMaxDispersion;
    s.PulsarMinPeriod = m_filters.PulsarMinPeriod;
    s.PulsarMaxPeriod = m_filters.PulsarMaxPeriod;
}

void WindowDialogs::mnuSrcMinFlux_Click()
{
    DisplayCommands::mnuSrcMinFlux_Click(*this);
}

void WindowDialogs::mnuRadioSources_Click()
{
    DisplayCommands::mnuRadioSources_Click(*this);
}

void WindowDialogs::mnuColors_Click()
{
    ColorCommands::mnuColors_Click(*this, dialogParent());
}

std::vector<MenuCommand> WindowDialogs::toolCommands()
{
    return ToolCommands::menuCommands(*this);
}

// ---- DisplayHost ------------------------------------------------------------------------

PulsarFilters &WindowDialogs::pulsarFilters()
{
    // Gives the working copy, not the settings. Only mnuPulsarDisplayFilters_Click loads it, so a
    // read outside that command sees what its last run left.
    return m_filters;
}

ViewRecord &WindowDialogs::currentView()
{
    return m_core.views().current();
}

void WindowDialogs::RefreshView()
{
    m_core.refreshView();
}

PlanetFlags WindowDialogs::planetFlags() const
{
    const MainSettings &s = m_core.state.settings;
    PlanetFlags f;
    f.ShowMercury = s.ShowMercury;
    f.ShowVenus = s.ShowVenus;
    f.ShowMars = s.ShowMars;
    f.ShowJupiter = s.ShowJupiter;
    f.ShowSaturn = s.ShowSaturn;
    f.ShowUranus = s.ShowUranus;
    f.ShowNeptune = s.ShowNeptune;
    f.ShowPluto = s.ShowPluto;
    f.ShowSun = s.ShowSun;
    f.ShowMoon = s.ShowMoon;
    f.ShowStars = s.ShowStars;
    f.ShowConstellations = s.ShowConstellations;
    f.ShowMeridian = s.ShowMeridian;
    f.ShowGalacticEquator = s.ShowGalacticEquator;
    // The ecliptic switch is taken from the current view, unlike the others, because PlanetDisplay
    // stores it there and not in the settings.
    f.ShowEcliptic = m_core.views().current().ShowEcliptic != 0;
    return f;
}

void WindowDialogs::PlanetDisplay(const ShowThese &showThese)
{
    // Only 1 means shown; 0 and -1 both read as false. Entries 8, 9 and 12 are not read here, and
    // the highest index used is 17, so the array needs at least 18 entries.
    auto shown = [&](size_t i) { return showThese[i] == 1; };
    MainSettings &s = m_core.state.settings;
    s.ShowMercury = shown(0);
    s.ShowVenus = shown(1);
    s.ShowMars = shown(2);
    s.ShowJupiter = shown(3);
    s.ShowSaturn = shown(4);
    s.ShowUranus = shown(5);
    s.ShowNeptune = shown(6);
    s.ShowPluto = shown(7);
    s.ShowSun = shown(10);
    s.ShowMoon = shown(11);
    s.ShowStars = shown(13);
    s.ShowConstellations = shown(14);
    s.ShowMeridian = shown(15);
    s.ShowGalacticEquator = shown(16);
    // Six switches are held twice, in the settings and in the current view, and are written
    // together so that both agree.
    ViewRecord &view = m_core.views().current();
    view.ShowSun = vbFlag(s.ShowSun);
    view.ShowJupiter = vbFlag(s.ShowJupiter);
    view.ShowMoon = vbFlag(s.ShowMoon);
    view.ShowMeridian = vbFlag(s.ShowMeridian);
    view.ShowStars = vbFlag(s.ShowStars);
    view.ShowGalacticEquator = vbFlag(s.ShowGalacticEquator);
    view.ShowEcliptic = vbFlag(shown(17));
    // Both stores are complete by now, so neither the sync nor the redraw meets a half-changed
    // set.
    m_core.syncOptionFlags();
    m_core.refreshView();
}

void WindowDialogs::setSrcMinFluxCaption(const QString &caption)
{
    m_core.controls.mnuSrcMinFlux = caption;
    m_core.touch();
}

double WindowDialogs::PointerX() const
{
    return m_map.mapView().PointerX;
}

double WindowDialogs::PointerY() const
{
    return m_map.mapView().PointerY;
}

// Takes map pixels, not sky coordinates; PointerRA and PointerDec convert them later. No redraw is
// asked for here.
void WindowDialogs::setPointer(double x, double y)
{
    m_map.mapView().PointerX = x;
    m_map.mapView().PointerY = y;
}

double WindowDialogs::Pix2RA(double x) const
{
    return m_map.mapView().Pix2RA(x);
}

double WindowDialogs::Pix2Dec(double y) const
{
    return m_map.mapView().Pix2Dec(y);
}

double WindowDialogs::RA2Pix(double raHours) const
{
    return m_map.mapView().RA2Pix(raHours);
}

double WindowDialogs::Dec2Pix(double decDeg) const
{
    return m_map.mapView().Dec2Pix(decDeg);
}

void WindowDialogs::SetViewtoRADEC(double raHours, double decDeg)
{
    m_map.SetViewtoRADEC(raHours, decDeg);
}

void WindowDialogs::setPointerMarkerOn(bool on)
{
    m_map.mapView().MarkPoint = on;
}

void WindowDialogs::PointHere(double x, double y)
{
    m_map.mapView().PointHere(x, y);
}

// The cast gives null when the core has no parent or one that is not a widget; dialogs are then
// opened without a parent.
QWidget *WindowDialogs::dialogParent()
{
    return qobject_cast<QWidget *>(m_core.parent());
}

// ---- ViewLimitsHost ---------------------------------------------------------------------

void WindowDialogs::clearCenterOnMeridian()
{
    // The setting and the menu mark are stored apart, so both are cleared before the sync;
    // clearing one alone would leave them in disagreement.
    m_core.state.settings.CenterOnMeridian = false;
    m_core.options().checks.mnuCenterOnMeridian = false;
    m_core.syncOptionFlags();
}

// This overload goes to the map with explicit limits, while the one without arguments leaves the
// refresh to the core. MapLimits is filled by position, both RA limits before both Dec limits.
void WindowDialogs::RefreshView(double RA1, double RA2, double Dec1, double Dec2)
{
    m_core.map().RefreshView(MapLimits{RA1, RA2, Dec1, Dec2});
    m_core.touch();
}

// ---- ColorSchemeHost --------------------------------------------------------------------

ColorScheme WindowDialogs::colorScheme() const
{
    // Ten colours and two fills, the same twelve that setColorScheme writes. A field added to one
    // method must be added to the other, or a scheme read and given back would lose it.
    const MainSettings &s = m_core.state.settings;
    ColorScheme c;
    c.SourceColor = s.SourceColor;
    c.PulsarColor = s.PulsarColor;
    c.GridColor = s.GridColor;
    c.BeamColor = s.BeamColor;
    c.MeridianColor = s.MeridianColor;
    c.GalacticEquatorColor = s.GalacticEquatorColor;
    c.HorizonColor = s.HorizonColor;
    c.BlankScreenColor = s.BlankScreenColor;
    c.EclipticColor = s.EclipticColor;
    c.ConstellationColor = s.ConstellationColor;
    c.SourceFill = s.SourceFill;
    c.PulsarFill = s.PulsarFill;
    return c;
}

void WindowDialogs::setColorScheme(const ColorScheme &c)
{
    MainSettings &s = m_core.state.settings;
    s.SourceColor = c.SourceColor;
    s.PulsarColor = c.PulsarColor;
    s.GridColor = c.GridColor;
    s.BeamColor = c.BeamColor;
    s.MeridianColor = c.MeridianColor;
    s.GalacticEquatorColor = c.GalacticEquatorColor;
    s.HorizonColor = c.HorizonColor;
    s.BlankScreenColor = c.BlankScreenColor;
    s.EclipticColor = c.EclipticColor;
    s.ConstellationColor = c.ConstellationColor;
    s.SourceFill = c.SourceFill;
    s.PulsarFill = c.PulsarFill;
    // No redraw is asked for here; a caller that wants one uses RefreshView.
    m_core.syncOptionFlags();
}

bool WindowDialogs::ShowBackground() const
{
    return m_core.state.settings.ShowBackground;
}

QString WindowDialogs::BackgroundFile() const
{
    return m_core.state.settings.BackgroundFile;
}

QImage WindowDialogs::backgroundPicture() const
{
    return m_map.mapView().allSkyPicture();
}

// ---- ToolCommandHost --------------------------------------------------------------------

bool WindowDialogs::hasToolWindow(ToolWindow window) const
{
    // Both are static questions, so they can be answered before m_tools exists.
    return WindowTools::hasToolWindow(window) || PlanningToolWindows::hasToolWindow(window);
}

// The planning windows are tried first and report whether they took the request; what they decline
// goes to WindowTools, made at first need and then kept.
void WindowDialogs::showToolWindow(ToolWindow window)
{
    if (m_planning->showToolWindow(window, dialogParent()))
        return;
    if (!m_tools)
        m_tools = std::make_unique<WindowTools>(m_core, m_map);
    m_tools->showToolWindow(window);
}

void WindowDialogs::copyEphemerisTrackToPoints()
{
    m_planning->copyEphemerisTrackToPoints();
}

int WindowDialogs::copyEphemerisPointsToTrack()
{
    return m_planning->copyEphemerisPointsToTrack();
}

bool WindowDialogs::Tracking() const
{
    return m_core.state.Tracking;
}

double WindowDialogs::TrackingRA() const
{
    return m_core.state.TrackingRA;
}

double WindowDialogs::TrackingDec() const
{
    return m_core.state.TrackingDec;
}

QString WindowDialogs::TrackingName() const
{
    return m_core.state.TrackingName;
}

bool WindowDialogs::SelectedPointShown() const
{
    return m_map.mapView().MarkerDrawn;
}

double WindowDialogs::SelectedRA() const
{
    return m_map.mapView().SelectedRA;
}

double WindowDialogs::SelectedDec() const
{
    return m_map.mapView().SelectedDec;
}

// Worked out anew from the pointer's pixels on each call, so the same pixels can give another
// position once the map's limits change.
double WindowDialogs::PointerRA() const
{
    return Pix2RA(PointerX());
}

double WindowDialogs::PointerDec() const
{
    return Pix2Dec(PointerY());
}

// Sets the flag only; no export runs in this call.
void WindowDialogs::setExportCSVPending(bool pending)
{
    m_map.background().ExportHLTtoCSV = pending;
}

void WindowDialogs::mnuBackgroundFile_Click()
{
    m_map.runOnMap([this](SkyMap::MapView &) { m_map.background().mnuBackgroundFile_Click(); });
    m_core.syncOptionFlags();
}

QString WindowDialogs::FITSHeaderText() const
{
    return m_map.background().FITSHeader();
}

// Hands out the setting itself, so a write through the reference changes it at once. The menu mark
// is separate and needs setMenuChecked.
bool &WindowDialogs::UseHorizonFile()
{
    return m_core.state.settings.UseHorizonFile;
}

// Also a reference into the settings; writing it moves neither the mnuTransitsAt nor the
// mnuTransitsIn mark.
bool &WindowDialogs::TransitsAt()
{
    return m_core.state.settings.TransitsAt;
}

// Four names are known, compared with exact letter case; another name changes no mark, though the
// flags are still synced. Marking mnuTransitsAt does not clear mnuTransitsIn, so a caller
// switching between them sets both.
void WindowDialogs::setMenuChecked(const QString &item, bool checked)
{
    OptionChecks &k = m_core.options().checks;
    if (item == QLatin1String("mnuUseHorizonFile"))
        k.mnuUseHorizonFile = checked;
    else if (item == QLatin1String("mnuShowEphem"))
        k.mnuShowEphem = checked;
    else if (item == QLatin1String("mnuTransitsAt"))
        k.mnuTransitsAt = checked;
    else if (item == QLatin1String("mnuTransitsIn"))
        k.mnuTransitsIn = checked;
    m_core.syncOptionFlags();
}

// Knows two names only: mnuTransitsAt and mnuUseHorizonFile, which setMenuChecked accepts, have no
// effect here.
void WindowDialogs::setMenuEnabled(const QString &item, bool enabled)
{
    if (item == QLatin1String("mnuTransitsIn"))
        m_core.options().checks.mnuTransitsInEnabled = enabled;
    else if (item == QLatin1String("mnuShowEphem"))
        m_core.options().checks.mnuShowEphemEnabled = enabled;
    m_core.syncOptionFlags();
}

void WindowDialogs::setTransitLabelCaption(const QString &caption)
{
    m_core.options().checks.TransitCaption = caption;
    m_core.syncOptionFlags();
}

} // namespace Horizel
