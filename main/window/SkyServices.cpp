/*
 * Connects a main window's core with its sky map, dome view and catalogues. Commands that need the
 * window's state run inside an Operation: the outermost one first copies state and settings into
 * the map's layers, and copies back what the map changed when it ends. Map signals flow the other
 * way, into the window's captions and readouts, while pointer events become readouts, arrows and
 * zoom boxes. Catalogue hooks carry the loaders' results into settings, menu checks and the
 * current view. skyWindowServices() builds the services around one shared set of catalogues.
 */
#include "window/SkyServices.h"

#include "window/FormMainCore.h"
#include "window/WindowDialogs.h"
#include "window/WindowInfo.h"
#include "window/WindowObserver.h"
#include "window/WindowTelescope.h"

#include "astro/DateTimeValue.h"
#include "platform/Clock.h"
#include "settings/SettingsIO.h"
#include "skymap/Pic1Widget.h"
#include "skymap/layers/dome/DomeWidget.h"
#include "skymap/layers/sky/SkyDrawing.h"
#include "skymap/layers/sky/SkyLayers.h"
#include "text/FileRoutines.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Horizel {

namespace {

// View records hold flags as 16-bit integers in which true is -1, so a plain conversion from bool,
// which gives 1, would not do.
qint16 vbFlag(bool b)
{
    return b ? qint16(-1) : qint16(0);
}

// Button numbers as createMapWidget() produces them from Qt's buttons.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;

} // namespace

// Built at the first call and then the same object for every caller in the process, so a change
// made through one reference is seen through the others.
HorizonProfile &programHorizonProfile()
{
    static HorizonProfile profile;
    return profile;
}

// ---- Map ----------------------------------------------------------------------------

SkyMapService::Operation::Operation(SkyMapService &service) : m_service(service)
{
    // Only the outermost operation copies the window's state in. When one command runs inside
    // another, the depth goes from 1 to 2 and the copy is skipped; it would overwrite map changes
    // that have not been pulled back yet.
    if (m_service.m_operationDepth++ == 0)
        m_service.pushWindowState();
}

SkyMapService::Operation::~Operation()
{
    // The depth reaches 0 when the outermost operation ends, and the map's changes go back to the
    // window then. Being in a destructor, this also happens on an early return from the command.
    if (--m_service.m_operationDepth == 0)
        m_service.pullMapState();
}

// The order of the installations matters: the sky layers come first because the background, the
// dome and the labels take their state, and the catalogue layer precedes the dome, which takes it
// too. The hooks capture the core or this service by plain pointer, so both must outlive any call
// of them.
SkyMapService::SkyMapService(FormMainCore &core, std::shared_ptr<WindowCatalogs> catalogs)
    : m_core(core), m_catalogs(std::move(catalogs))
{
    m_map.setClockTimer(&m_core.Timer1);
    m_sky = SkyMap::installSkyLayers(m_map);
    m_sky->ConstellationLines = &m_catalogs->stars.ConstellationLines;
    // The panel's reported boxes show only what the antenna reported (the control point's
    // lines, the DDE link): the beam's own place, which the user sets, is never shown there.

    m_catalogLayers = std::make_shared<SkyMap::CatalogLayerState>();
    // Plain pointers into the catalogues, which m_catalogs keeps alive for this service. The layer
    // therefore sees newly loaded data without a copy being made.
    m_catalogLayers->sources = &m_catalogs->sources;
    m_catalogLayers->pulsars = &m_catalogs->pulsars;
    m_catalogLayers->stars = &m_catalogs->stars;
    m_catalogLayers->setFilesCaption = [this](const QString &caption) {
        m_core.controls.LBLFiles = caption;
    };
    m_catalogLayers->pulsarLayerOff = [this] { pulsarLayerOff(); };
    SkyMap::installCatalogLayers(m_map, m_catalogLayers);

    m_backgroundAndDome =
        SkyMap::installBackgroundAndDome(m_map, m_core.state.settings, m_sky, m_catalogLayers);
    SkyMap::BackgroundPicture::Hooks &bg = m_backgroundAndDome->background->hooks;
    FormMainCore *c = &m_core;
    bg.getColorDefaults = [c] {
        SettingsIO::GetColorDefaults(c->state.settings, c->options().host());
    };
    bg.startingUp = [c] { return c->state.Loading; };
    // The flag's address is handed over, not its value, so a change made while a picture is being
    // loaded can be seen.
    bg.abortRequested = &m_core.state.AbortRequested;
    bg.setValueCaption = [c](const QString &caption) {
        c->controls.Label1[6] = caption;
        c->touch();
    };
    bg.setMenuCaption = [c](const QString &caption) {
        c->controls.mnuBackgroundFile = caption;
        c->touch();
    };
    // The colours and the picture's name are the settings'; the map takes them over.
    bg.colorsChanged = [c](const SkyMap::ColorScheme *) { c->syncOptionFlags(); };
    bg.backgroundFileChanged = [c](const QString &) { c->syncOptionFlags(); };

    m_labels = Labels::installLabelLayer(m_map, m_sky);
    m_labels->hooks.loading = [c] { return c->state.Loading; };
    m_labels->hooks.firstUpdateDone = [c] { return c->state.FirstRefreshDone; };
    // A script result arrived: show it with a redraw, unless the window is closing.
    m_labels->hooks.redraw = [this] {
        if (!m_core.state.Closing)
            RefreshView();
    };
    Labels::installDomeLabels(*m_backgroundAndDome->dome, m_labels);

    // The first snapshot. onMapControlsChanged() compares with it, so values the map already holds
    // at this point are not passed on as changes.
    m_seen = m_map.controls();
    // The core is the context object of these connections. They end when it is destroyed, and the
    // destructor can drop them all with one disconnect.
    QObject::connect(&m_map, &SkyMap::MapView::controlsChanged, &m_core,
                     [this] { onMapControlsChanged(); });
    QObject::connect(&m_map, &SkyMap::MapView::pointMarked, &m_core,
                     [this](double ra, double dec) { showMarkedPoint(ra, dec); });
    QObject::connect(&m_map, &SkyMap::MapView::updateHypeWindowsRequested, &m_core,
                     [this] { m_core.info().reopenInfoWindows(); });
    QObject::connect(&m_map, &SkyMap::MapView::hideSourceListRequested, &m_core, [this] {
        m_core.controls.ListView1Visible = false;
        m_core.touch();
    });
}

SkyMapService::~SkyMapService()
{
    // The map's timers and signals must not reach the window any more.
    QObject::disconnect(&m_map, nullptr, &m_core, nullptr);
    // The timer belongs to the core, so the map must not keep the pointer given to it in the
    // constructor.
    m_map.setClockTimer(nullptr);
    // The dialogs were built on the core and on this service, so they go while both are still
    // usable.
    m_dialogs.reset();
    m_backgroundAndDome.reset();
}

WindowDialogs &SkyMapService::dialogs()
{
    // Created at the first request and then kept, so later calls reach the same dialogs.
    if (!m_dialogs)
        m_dialogs = std::make_unique<WindowDialogs>(m_core, *this);
    return *m_dialogs;
}

void SkyMapService::runOnMap(const std::function<void(SkyMap::MapView &)> &fn)
{
    // The operation lives to the end of this method, so the changes made by `fn` are pulled back
    // after it has returned.
    Operation op(*this);
    fn(m_map);
}

void SkyMapService::runBeamCommand(
    const std::function<void(SkyMap::MapView &, SkyMap::SkyLayerState &)> &fn)
{
    Operation op(*this);
    fn(m_map, *m_sky);
    // pullMapState() brings back the beam's RA and Dec but none of these fields. They have to be
    // stored here, or the next push would put the old settings over what the command has just
    // changed.
    MainSettings &st = m_core.state.settings;
    st.BeamAlt = m_map.BeamAlt;
    st.BeamAz = m_map.BeamAz;
    st.MarkBeamCenter = m_map.MarkBeamCenter;
    st.NsBw = m_sky->NsBw;
    st.EwBw = m_sky->EwBw;
    st.ShowBeam = m_sky->ShowBeam;
    m_core.options().checks.mnuShowBeam = st.ShowBeam;
}

void SkyMapService::mnuBeamCharacteristics_Click()
{
    dialogs().mnuBeamCharacteristics_Click();
}

// Overwrites the fields of the map, the dome, the sky layers and the catalogue layer with the
// window's values. It must therefore run before a command does its work, not in the middle of it.
// An option that the map draws by needs its line here, or a change of it does not reach the
// picture.
void SkyMapService::pushWindowState()
{
    const MainWindowState &s = m_core.state;
    const MainSettings &st = s.settings;
    SkyMap::MapView &m = m_map;

    // Combined with the old value, so that a flag set by Unload() or by an earlier push is not
    // cleared again by this one.
    m.Unloading = m.Unloading || s.Closing;
    // Redraws made by the clock must not replace the user's undo copy. pullMapState() lifts the
    // hold afterwards unless the map is unloading.
    m.NoUndo = s.ClockBusy || s.Closing;
    m.BeamAlt = st.BeamAlt;
    m.BeamAz = st.BeamAz;
    m.BeamRA = s.BeamRA;
    m.BeamDEC = s.BeamDEC;
    m.MarkBeamCenter = st.MarkBeamCenter;
    m.CenterOnMeridian = st.CenterOnMeridian;
    m.CenterOnBeam = st.CenterOnBeam;
    m.TrackingOn = s.Tracking;
    m.ShowDomeView = m_core.options().DomeViewOn;
    SkyMap::DomeView &domeView = *m_backgroundAndDome->dome;
    domeView.loadSettings(st);
    domeView.DomeEnlarged = s.DomeLarge;
    m.blankScreenColor = SkyMap::windowsColor(st.BlankScreenColor);

    SkyMap::DisplayFlags &d = m.display;
    d.ShowELGrid = st.ShowELGrid;
    d.ShowAZGrid = st.ShowAZGrid;
    d.ShowGalGrid = st.ShowGalGrid;
    d.ShowLabels = st.ShowLabels;
    d.ShowMercury = st.ShowMercury;
    d.ShowVenus = st.ShowVenus;
    d.ShowMars = st.ShowMars;
    d.ShowSaturn = st.ShowSaturn;
    d.ShowUranus = st.ShowUranus;
    d.ShowNeptune = st.ShowNeptune;
    d.ShowPluto = st.ShowPluto;
    d.ShowConstellations = st.ShowConstellations;
    // Unlike the other flags of this block, this one is read from the menu check and not from the
    // settings.
    d.ShowEphem = m_core.options().checks.mnuShowEphem;

    SkyMap::SkyLayerState &sky = *m_sky;
    sky.GridColor = st.GridColor;
    sky.GalacticEquatorColor = st.GalacticEquatorColor;
    sky.MeridianColor = st.MeridianColor;
    sky.EclipticColor = st.EclipticColor;
    sky.HorizonColor = st.HorizonColor;
    sky.ConstellationColor = st.ConstellationColor;
    sky.ShowSun = st.ShowSun;
    sky.ShowMoon = st.ShowMoon;
    sky.ShowJupiter = st.ShowJupiter;
    sky.ShowStars = st.ShowStars;
    sky.ShowMeridian = st.ShowMeridian;
    sky.ShowGalacticEquator = st.ShowGalacticEquator;
    sky.oElevation = m_core.observer().oElevation();
    // The choice holds the address of the profile, not a copy, so the profile must exist for as
    // long as the sky layers use it.
    sky.horizon = HorizonChoice{st.UseHorizonFile, m_catalogs->horizon.HorizonFileLoaded,
                                &m_catalogs->horizon.profile()};
    sky.EwBw = st.EwBw;
    sky.NsBw = st.NsBw;
    sky.BeamColor = QVariant(static_cast<qint64>(st.BeamColor));
    sky.ShowBeam = st.ShowBeam;
    sky.TrackingRA = s.TrackingRA;
    sky.TrackingDec = s.TrackingDec;
    // While the immediate task runs, the antenna readouts show what the telescope reports.
    if (auto *telescope = dynamic_cast<WindowTelescopeService *>(&m_core.telescope()))
        sky.TaskRunState = telescope->linkState().TaskRunState;
    sky.EphemerisColor = st.EphemerisColor;
    sky.EphemerisFill = st.EphemerisFill;
    sky.EphemerisPointSize = st.EphemerisPointSize;
    sky.EphemerisLabelInterval = st.EphemerisLabelInterval;
    sky.EphemerisLabelFormat = st.EphemerisLabelFormat;

    SkyMap::CatalogLayerState &cat = *m_catalogLayers;
    cat.SourceColor = st.SourceColor;
    cat.PulsarColor = st.PulsarColor;
    cat.SourceFill = st.SourceFill;
    cat.PulsarFill = st.PulsarFill;
    cat.ShowPulsars = st.ShowPulsars;
    cat.BackgroundFile = st.BackgroundFile;
    // The redraw draws with the filters of the view it draws.
    const ViewRecord &view = m.currentView();
    cat.PulsarMinFlux = view.PulsarMinFlux;
    cat.PulsarMaxFlux = view.PulsarMaxFlux;
    cat.PulsarMinDispersion = view.PulsarMinDispersion;
    cat.PulsarMaxDispersion = view.PulsarMaxDispersion;
    cat.PulsarMinPeriod = view.PulsarMinPeriod;
    cat.PulsarMaxPeriod = view.PulsarMaxPeriod;
}

// Copies back what a map command can change by itself: the two centring modes and the beam's
// position. Other options remain the window's own; a command that changes them in the map has to
// store them itself, as runBeamCommand() does.
void SkyMapService::pullMapState()
{
    MainWindowState &s = m_core.state;
    MainSettings &st = s.settings;
    SkyMap::MapView &m = m_map;
    // The clock's hold on the undo copy lasts as long as its operation.
    m.NoUndo = m.Unloading;
    // Zooming, scrolling sideways and centring on a point end both centring modes.
    if (st.CenterOnMeridian != m.CenterOnMeridian || st.CenterOnBeam != m.CenterOnBeam) {
        st.CenterOnMeridian = m.CenterOnMeridian;
        st.CenterOnBeam = m.CenterOnBeam;
        OptionChecks &checks = m_core.options().checks;
        checks.mnuCenterOnMeridian = st.CenterOnMeridian;
        checks.mnuCenterOnBeam = st.CenterOnBeam;
        // Called inside this branch, so an ordinary redraw that leaves both modes alone does not
        // make the host update its menu.
        m_core.options().host().optionChecksChanged();
    }
    // A redraw places the beam for the sidereal time of the view it drew.
    s.BeamRA = m.BeamRA;
    s.BeamDEC = m.BeamDEC;
    // An operation that gave the view another moment or place (an applied time, a loaded
    // or restored view) leaves no readout of the moment before.
    m_core.rowFollowsTheView();
}

// Passes on just those controls that the map itself has changed since the last call. The window
// writes some of the same labels, for example LBLStatus from the catalogue hooks and LBLRA from
// the pointer readouts; copying everything each time would put the map's older text over them.
void SkyMapService::onMapControlsChanged()
{
    const SkyMap::MapControls &c = m_map.controls();
    FormMainControls &w = m_core.controls;
    const SkyMap::MapControls &was = m_seen;
    bool any = false;
    // Compares with the map's previous value, not with what the window shows. If the map's text
    // was "A" and still is, while the window has since written "B", nothing is copied and "B"
    // stays.
    auto pass = [&any](const auto &now, const auto &before, auto &target) {
        if (now != before) {
            target = now;
            any = true;
        }
    };
    pass(c.LBLStatus, was.LBLStatus, w.LBLStatus);
    pass(c.mnuZoomHereEnabled, was.mnuZoomHereEnabled, w.mnuZoomHereEnabled);
    pass(c.MnuZoomOutEnabled, was.MnuZoomOutEnabled, w.MnuZoomOutEnabled);
    // One flag of the map drives two controls of the window, the menu entry here and the button's
    // visibility in the next line.
    pass(c.beamListEnabled, was.beamListEnabled, w.mnuListBeamSourcesEnabled);
    pass(c.beamListEnabled, was.beamListEnabled, w.cmdBeamListVisible);
    pass(c.DTPickEnabled, was.DTPickEnabled, w.DTPickEnabled);
    // Cannot go through pass(), because the map holds the moment as a number and the window as a
    // QDateTime.
    if (c.DTPickValue != was.DTPickValue) {
        w.DTPick = DateTimeValue::toQDateTime(c.DTPickValue);
        any = true;
    }
    pass(c.cmdTimeCaption, was.cmdTimeCaption, w.cmdTime);
    pass(c.cmdUpdateSkyTimeVisible, was.cmdUpdateSkyTimeVisible, w.cmdUpdateSkyTimeVisible);
    pass(c.mnuRealTimeChecked, was.mnuRealTimeChecked, w.mnuRealTimeChecked);
    pass(c.LBLlmst, was.LBLlmst, w.LBLlmst);
    pass(c.LBLRA, was.LBLRA, w.LBLRA);
    pass(c.LBLDEC, was.LBLDEC, w.LBLDEC);
    pass(c.LBLAlt, was.LBLAlt, w.LBLAlt);
    pass(c.LBLAZ, was.LBLAZ, w.LBLAZ);
    pass(c.LBLREF, was.LBLREF, w.LBLREF);
    pass(c.PicSkyMapVisible, was.PicSkyMapVisible, w.PicSkyMapVisible);
    // Has to follow the comparisons: `was` is a reference to m_seen, so an earlier assignment
    // would make each field look unchanged.
    m_seen = c;
    if (any)
        m_core.touch();
}

// The flag is held in the settings, in the current view and in the menu check, and the three must
// agree. If the setting stayed on, the next pushWindowState() would switch the layer on again.
void SkyMapService::pulsarLayerOff()
{
    m_core.state.settings.ShowPulsars = false;
    views().current().ShowPulsars = vbFlag(false);
    m_core.options().checks.mnuShowPulsars = false;
    m_core.options().host().optionChecksChanged();
}

// Turns Qt's mouse signals into calls of the core's handlers. A press or release carries one
// button number, a move the combination of all buttons held. The widget is remembered so that
// Pic1_MouseMove() can set its cursor.
QWidget *SkyMapService::createMapWidget(QWidget *parent)
{
    auto *pic1 = new SkyMap::Pic1Widget(m_map, parent);
    m_pic1 = pic1;
    // Left, right and middle become 1, 2 and 4, in step with kLeftButton and kRightButton; any
    // other button becomes 0.
    auto button = [](Qt::MouseButton b) {
        switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
        }
    };
    // The held buttons are combined as bits: left and right together give 1 | 2 = 3. A comparison
    // with kLeftButton is thus true for the left button alone.
    auto buttons = [](Qt::MouseButtons b) {
        return (b.testFlag(Qt::LeftButton) ? 1 : 0) | (b.testFlag(Qt::RightButton) ? 2 : 0) |
               (b.testFlag(Qt::MiddleButton) ? 4 : 0);
    };
    FormMainCore *core = &m_core;
    QObject::connect(pic1, &SkyMap::Pic1Widget::mousePressed, core,
                     [core, button](QPointF pos, Qt::MouseButton b, Qt::KeyboardModifiers) {
                         core->Pic1_MouseDown(pos.x(), pos.y(), button(b));
                     });
    QObject::connect(pic1, &SkyMap::Pic1Widget::mouseMoved, core,
                     [core, buttons](QPointF pos, Qt::MouseButtons b, Qt::KeyboardModifiers) {
                         core->Pic1_MouseMove(pos.x(), pos.y(), buttons(b));
                     });
    QObject::connect(pic1, &SkyMap::Pic1Widget::mouseReleased, core,
                     [core, button](QPointF pos, Qt::MouseButton b, Qt::KeyboardModifiers) {
                         core->Pic1_MouseUp(pos.x(), pos.y(), button(b));
                     });
    return pic1;
}

void SkyMapService::RefreshView(const std::optional<MapLimits> &limits)
{
    Operation op(*this);
    // Stays empty when no limits are given, and the map then gets an empty optional; given limits
    // are copied into the map's own type.
    std::optional<SkyMap::ViewLimits> l;
    if (limits)
        l = SkyMap::ViewLimits{limits->RA1, limits->RA2, limits->Dec1, limits->Dec2};
    m_map.RefreshView(l);
}

void SkyMapService::ResetView(int noRedraw)
{
    Operation op(*this);
    m_map.ResetView(noRedraw);
}

void SkyMapService::SetViewtoRADEC(double raHours, double decDeg)
{
    Operation op(*this);
    m_map.SetViewtoRADEC(raHours, decDeg);
}

void SkyMapService::SetViewtoMeridian()
{
    Operation op(*this);
    m_map.SetViewtoMeridian();
}

void SkyMapService::SetViewtoBeam()
{
    Operation op(*this);
    m_map.SetViewtoBeam();
}

void SkyMapService::RedrawAntennas()
{
    Operation op(*this);
    m_map.RedrawAntennas();
}

// The point of the last readouts has priority, since it may come from the dome or from a marked
// point and not from the map's pointer. The pointer's pixel is used while no such point is stored.
std::optional<double> SkyMapService::pointerRA() const
{
    if (m_readoutPoint)
        return m_readoutPoint;
    return m_map.Pix2RA(m_map.PointerX);
}

// Works from the last pointer pixel on the map alone and does not look at the readout point that
// pointerRA() prefers.
std::optional<QPointF> SkyMapService::pointerRADec() const
{
    return QPointF(m_map.Pix2RA(m_map.PointerX), m_map.Pix2Dec(m_map.PointerY));
}

// The arrow keys are followed by a refresh of Pic1, which takes any screen-only drawing away.
void SkyMapService::ScrollLeft()
{
    Operation op(*this);
    m_map.ScrollLeft();
    m_map.refreshPic1();
}

void SkyMapService::ScrollRight()
{
    Operation op(*this);
    m_map.ScrollRight();
    m_map.refreshPic1();
}

void SkyMapService::ScrollUp()
{
    Operation op(*this);
    m_map.ScrollUp();
    m_map.refreshPic1();
}

void SkyMapService::ScrollDown()
{
    Operation op(*this);
    m_map.ScrollDown();
    m_map.refreshPic1();
}

void SkyMapService::CalcBeamEdge()
{
    Operation op(*this);
    // This member is a callable that may be empty; calling an empty one would fail, so it is
    // tested first.
    if (m_map.CalcBeamEdge)
        m_map.CalcBeamEdge();
}

void SkyMapService::ZoomTo(const MapLimits &limits)
{
    Operation op(*this);
    m_map.ZoomTo(limits.RA1, limits.RA2, limits.Dec1, limits.Dec2);
    m_map.refreshPic1();
}

void SkyMapService::setMapBackColor(qint32 color)
{
    // The settings hold the colour (GetColorDefaults stored it before this call); the
    // buffer is cleared to it from the next redraw on.
    m_map.blankScreenColor = SkyMap::windowsColor(color);
}

void SkyMapService::ZoomIn50()
{
    // The place is the last pointer pixel stored by the mouse handlers, so a zoom chosen from the
    // keyboard or a menu uses it as well.
    Operation op(*this);
    m_map.ZoomIn50(m_map.PointerX, m_map.PointerY);
}

void SkyMapService::ZoomOut()
{
    Operation op(*this);
    m_map.ZoomOut(m_map.PointerX, m_map.PointerY);
}

void SkyMapService::cmdUndo_Click()
{
    Operation op(*this);
    m_map.cmdUndo_Click();
}

// Writes to the map directly, without an operation. Later operations keep both flags: the push
// leaves Unloading set, and the pull copies it into NoUndo.
void SkyMapService::Unload()
{
    m_map.Unloading = true;
    m_map.NoUndo = true;
    m_map.clearOverlay(SkyMap::MapView::Overlay::ZoomBox);
}

void SkyMapService::optionsChanged()
{
    // Within an operation the push is left out, because it would overwrite map changes not yet
    // pulled back. The new options are not lost: the next outermost operation pushes them.
    if (m_operationDepth == 0)
        pushWindowState();
}

bool SkyMapService::SetFixedTime()
{
    Operation op(*this);
    m_map.SetFixedTime();
    return true;
}

bool SkyMapService::SetRealTime(bool reopenInfo)
{
    Operation op(*this);
    // The map's argument runs the other way round from this one: `reopenInfo` true passes an empty
    // optional, false passes true.
    m_map.SetRealTime(reopenInfo ? std::nullopt : std::optional<bool>(true));
    return true;
}

bool SkyMapService::mnuRealTime_Click()
{
    Operation op(*this);
    m_map.mnuRealTime_Click();
    return true;
}

bool SkyMapService::cmdTime_Click()
{
    Operation op(*this);
    m_map.cmdTime_Click();
    return true;
}

void SkyMapService::cmdUpdateSkyTime_Click()
{
    Operation op(*this);
    m_map.cmdUpdateSkyTime_Click();
}

void SkyMapService::setDTPickValue(double value)
{
    // Runs outside an operation, so setting the picker neither pushes the window's options nor
    // pulls anything back.
    m_map.setDTPickValue(value);
}

void SkyMapService::DTPick_KeyDown(int qtKey)
{
    Operation op(*this);
    m_map.DTPick_KeyDown(qtKey);
}

bool SkyMapService::followSharedState()
{
    Operation op(*this);
    m_map.followSharedState();
    return true;
}

void SkyMapService::clockTickViewTime()
{
    // Also outside an operation: the beam's position is not pulled and rowFollowsTheView() is not
    // called for this step.
    m_map.clockTickViewTime(Platform::clock());
}

void SkyMapService::SkyMap_UpdateSkymap()
{
    // The operation is needed although the dome does the drawing: the push also loads the dome's
    // settings and its enlarged state.
    Operation op(*this);
    m_backgroundAndDome->dome->SkyMap_UpdateSkymap(m_map);
}

void SkyMapService::SkyMap_PlotBeam()
{
    Operation op(*this);
    m_backgroundAndDome->dome->SkyMap_PlotBeam(m_map);
}

void SkyMapService::SizeDome()
{
    Operation op(*this);
    m_backgroundAndDome->dome->SizeDome(m_map);
}

void SkyMapService::PositionDomeView()
{
    Operation op(*this);
    m_backgroundAndDome->dome->PositionDomeView(m_map);
}

bool SkyMapService::LoadBackground(const QString &path)
{
    // The default radio sky is part of the installed data; a program folder whose copy
    // was removed simply starts without a background, with no error at every start.
    const QString defaultPicture =
        SettingsIO::programDefaultPath(QStringLiteral("Background/WMAP_V_61GHz.bmp"));
    // Only the default picture is tested here; any other path goes to the loader whether the file
    // exists or not. The test stands before the operation, so this return leaves the map and the
    // window as they were.
    if (path == defaultPicture && !QFileInfo::exists(path))
        return false;
    Operation op(*this);
    return m_backgroundAndDome->background->LoadBackground(path);
}

void SkyMapService::LoadBackgroundColors()
{
    Operation op(*this);
    m_backgroundAndDome->background->LoadBackgroundColors();
}

std::optional<float> SkyMapService::TemperatureMapValue(int column, int row) const
{
    return m_backgroundAndDome->background->TemperatureMapValue(column, row);
}

QImage SkyMapService::domePicture()
{
    return m_backgroundAndDome->dome->PicSkyMap();
}

QWidget *SkyMapService::createDomeWidget(QWidget *pic1)
{
    auto *dome = new SkyMap::DomeWidget(*m_backgroundAndDome->dome, m_map, pic1);
    m_domeWidget = dome;
    // Without tracking, Qt sends move events only while a button is held, and the readouts must
    // follow a pointer that merely hovers.
    dome->setMouseTracking(true);
    // Dome pixels to dome units: x from -1 at the left to 1 at the right, y from 1 at
    // the top to -1 at the bottom.
    auto units = [dome](QPointF pos) {
        // At least 1, so a widget without a size does not cause a division by zero. In a dome 200
        // pixels wide and high, the pixel (50, 50) gives x = 100 / 200 - 1 = -0.5 and y = 1 - 100
        // / 200 = 0.5.
        const double w = std::max(1, dome->width());
        const double h = std::max(1, dome->height());
        return QPointF(2.0 * pos.x() / w - 1.0, 1.0 - 2.0 * pos.y() / h);
    };
    FormMainCore *core = &m_core;
    QObject::connect(dome, &SkyMap::DomeWidget::mouseMoved, core,
                     [core, units](QPointF pos, Qt::MouseButtons, Qt::KeyboardModifiers) {
                         const QPointF p = units(pos);
                         core->PicSkyMap_MouseMove(p.x(), p.y());
                     });
    QObject::connect(dome, &SkyMap::DomeWidget::mouseReleased, core,
                     [core, units](QPointF pos, Qt::MouseButton b, Qt::KeyboardModifiers) {
                         const QPointF p = units(pos);
                         // Every button except the right one is reported as the left one here,
                         // whereas the map's release keeps 4 for the middle button and 0 for
                         // others.
                         core->PicSkyMap_MouseUp(p.x(), p.y(), b == Qt::RightButton ? 2 : 1);
                     });
    return dome;
}

std::optional<QPointF> SkyMapService::lastSunPosition() const
{
    return QPointF(m_sky->TaskSunRA, m_sky->TaskSunDec);
}

std::optional<QPointF> SkyMapService::lastMoonPosition() const
{
    return QPointF(m_sky->TaskMoonRA, m_sky->TaskMoonDec);
}

QImage SkyMapService::mapPicture(bool withBeam, double lmstHours)
{
    Operation op(*this);
    // The beam is drawn, for the sidereal time given, before the buffer is read, so that it can be
    // in the picture returned.
    if (withBeam)
        m_map.DrawBeam(lmstHours, true);
    return m_map.pic2();
}

// ---- The pointer on the map and on the dome view ------------------------------------

Info::ReadoutContext SkyMapService::readoutContext() const
{
    // Place and moment come from the view being shown, while the time zone and the choice of local
    // time come from the process-wide state that all main windows share. The context is put
    // together anew at each call, so it follows a change of view or options.
    const ViewRecord &view = m_map.currentView();
    const SkyMap::SharedState &shared = SkyMap::sharedState();
    Info::ReadoutContext ctx;
    ctx.latitude = view.Latitude;
    ctx.lmst = view.LMST;
    ctx.viewDate = view.ViewDate;
    ctx.transitsAt = m_core.state.settings.TransitsAt;
    ctx.localTime = shared.ShowLocalTime;
    ctx.timeZone = shared.ObserverTimeZone;
    ctx.beamRA = m_core.beamCentre(view).x();
    ctx.beamMinDec = m_sky->BeamDecMin;
    ctx.beamMaxDec = m_sky->BeamDecMax;
    // Captures this service, so a context must not be kept longer than the service exists.
    ctx.temperature = [this](int column, int row) { return TemperatureMapValue(column, row); };
    return ctx;
}

bool SkyMapService::DomeArrowShown() const
{
    return m_backgroundAndDome->dome->pointerArrow().has_value();
}

void SkyMapService::setPointerCursor(QWidget *widget, bool crosshair)
{
    // The widget pointers are set when the map and dome widgets are created; a call without a
    // widget does nothing.
    if (!widget)
        return;
    if (crosshair)
        widget->setCursor(Qt::CrossCursor);
    else
        widget->unsetCursor();
}

// Writes the texts and then shows the labels that start hidden. LBLNextTransitVisible stands for
// the whole group, so these labels must be switched together, or a later call would skip one that
// is still hidden.
void SkyMapService::showReadouts(const Info::PointerReadouts &r)
{
    writeReadouts(r);
    FormMainControls &c = m_core.controls;
    if (!c.LBLNextTransitVisible) {
        c.LBLNextTransitVisible = true;
        c.LBLNextBeamTransitVisible = true;
        c.LBLBKGVisible = true;
        c.Label1Visible[5] = true;
        c.Label1Visible[9] = true;
        c.Label1Visible[6] = true;
    }
}

// Writes the texts without touching visibility, and keeps the point they belong to so that
// pointerRA() and showPointReadouts() can use it later.
void SkyMapService::writeReadouts(const Info::PointerReadouts &r)
{
    m_readoutPoint = r.ra;
    m_readoutDec = r.dec;
    // The answer is taken from the displayed text, so this literal must change together with the
    // wording used for the beam transit.
    m_readoutMissesBeam = r.LBLNextBeamTransit == QLatin1String("Never");
    FormMainControls &c = m_core.controls;
    c.LBLRA = r.LBLRA;
    c.LBLDEC = r.LBLDEC;
    c.LBLAlt = r.LBLAlt;
    c.LBLAZ = r.LBLAZ;
    // An empty optional leaves the label with the text it had; the same goes for the two galactic
    // coordinates below.
    if (r.LBLBKG)
        c.LBLBKG = *r.LBLBKG;
    if (r.LBLglng)
        c.LBLglng = *r.LBLglng;
    if (r.LBLglat)
        c.LBLglat = *r.LBLglat;
    c.LBLNextTransit = r.LBLNextTransit;
    c.LBLNextBeamTransit = r.LBLNextBeamTransit;
}

void SkyMapService::showPointReadouts()
{
    // Computes the readouts again for a point that stays put while time or place changes. A drawn
    // marker comes first, then the point of the last readouts; with neither, nothing is written.
    // Hidden labels stay hidden, as writeReadouts() does not show them.
    if (m_map.MarkerDrawn) {
        writeReadouts(Info::mapReadouts(m_map.SelectedRA, m_map.SelectedDec, readoutContext()));
        m_core.controls.LBLREF = QStringLiteral("Reference - Selected Point");
    } else if (m_readoutPoint) {
        writeReadouts(Info::mapReadouts(*m_readoutPoint, m_readoutDec, readoutContext()));
    }
}

void SkyMapService::showMarkedPoint(double raHours, double decDeg)
{
    // All the readouts beside the map, not only those the marker writes itself: none may
    // go on showing the point before.
    showReadouts(Info::mapReadouts(raHours, decDeg, readoutContext()));
    m_core.controls.LBLREF = QStringLiteral("Reference - Selected Point");
    m_core.touch();
}

void SkyMapService::Pic1_MouseDown(double x, double y, int button)
{
    // Other buttons start no drag and leave the stored corner alone.
    if (button != kLeftButton)
        return;
    ZoomStartX = x;
    ZoomStartY = y;
    // Tells Pic1_MouseMove() and Pic1_MouseUp() that the press took place on the map; without it
    // no box is drawn and a release does not zoom.
    MapButtonDown = true;
}

void SkyMapService::Pic1_MouseMove(double x, double y, int buttons)
{
    // Stored before the early return below, because the zoom commands and pointerRADec() need the
    // position while tracking too.
    m_map.PointerX = x;
    m_map.PointerY = y;
    PointerRA = m_map.Pix2RA(x);
    PointerDec = m_map.Pix2Dec(y);
    // While tracking, or while a point is marked, the readouts belong to that point and
    // no box or arrow is drawn.
    if (m_core.state.Tracking || m_map.MarkerDrawn)
        return;

    setPointerCursor(m_pic1, true);
    const Info::PointerReadouts r = Info::mapReadouts(PointerRA, PointerDec, readoutContext());
    showReadouts(r);

    SkyMap::DomeView &dome = *m_backgroundAndDome->dome;
    // With the dome hidden, just the map's arrow is cleared. With it shown, its arrow follows the
    // pointer as long as the point is up: an elevation of 12 sets it, while 0 or -5 removes it.
    if (!m_core.controls.PicSkyMapVisible) {
        m_map.clearOverlay(SkyMap::MapView::Overlay::MapArrow);
    } else if (r.elevation > 0.0) {
        dome.setPointerArrow(Info::domePoint(r.elevation, r.azimuth));
    } else {
        // At or below the horizon the dome shows no arrow.
        dome.setPointerArrow(std::nullopt);
    }

    // True for the left button alone: with the right one held as well, `buttons` is 3 and the box
    // is not updated.
    if (buttons == kLeftButton && MapButtonDown) {
        ZoomEndX = x;
        ZoomEndY = y;
        SkyMap::XorMark box;
        // The corners are the pressed and the current point, in that order. A drag from (200, 150)
        // to (120, 90) gives a width of -80 and a height of -60, so code that uses the box must
        // not count on positive sizes.
        box.box = QRectF(QPointF(ZoomStartX, ZoomStartY), QPointF(ZoomEndX, ZoomEndY));
        m_map.setOverlay(SkyMap::MapView::Overlay::ZoomBox, box);
    }
    m_core.touch();
}

void SkyMapService::Pic1_MouseUp(double x, double y, int button)
{
    m_map.PointerX = x;
    m_map.PointerY = y;
    // A right-button release ends here, leaving the zoom box, the drag state and the centring
    // modes untouched.
    if (button == kRightButton)
        return;
    // The marker's request is withdrawn; its next tick takes it away.
    m_map.MarkPoint = false;
    // The drag is copied to locals and its state cleared before any return or redraw, so a second
    // release without a new press cannot zoom again.
    const bool dragged = MapButtonDown;
    const double startX = ZoomStartX;
    const double startY = ZoomStartY;
    ZoomStartX = 0.0;
    ZoomStartY = 0.0;
    MapButtonDown = false;
    m_map.clearOverlay(SkyMap::MapView::Overlay::ZoomBox);
    // The button went down somewhere other than on the map, so there is neither a click nor a drag
    // to act on.
    if (!dragged)
        return;

    // Must begin before the centring modes are cleared: its push copies them from the settings and
    // would switch them on again. When it ends, the pull stores the cleared modes and updates the
    // menu.
    Operation op(*this);
    // A click or a drag on the map ends both centring modes.
    m_map.CenterOnMeridian = false;
    m_map.CenterOnBeam = false;
    // Takes the start from the locals, since ZoomStartX and ZoomStartY are already back at 0.
    const Info::ZoomDecision d = Info::decideZoom(m_map.geometry(), startX, startY, x, y);
    switch (d.outcome) {
    case Info::ZoomOutcome::Zoom:
        m_map.ZoomTo(d.ra1, d.ra2, d.dec1, d.dec2);
        m_map.refreshPic1();
        break;
    case Info::ZoomOutcome::TooSmall:
        m_map.RefreshView();
        // Set after the redraw, so that this message is the last status written. A plain click
        // clears the text before its redraw instead.
        m_map.setStatusText(QStringLiteral("Select larger region"));
        break;
    case Info::ZoomOutcome::Click:
        m_map.setStatusText(QString());
        m_map.RefreshView();
        break;
    }
}

void SkyMapService::PicSkyMap_MouseMove(double x, double y)
{
    // `x` and `y` are the dome units made in createDomeWidget(), not pixels. An empty result means
    // that no point of the sky lies there.
    const auto r = Info::domeReadouts(x, y, readoutContext());
    if (!r) {
        // Outside the horizon circle: nothing changes.
        setPointerCursor(m_domeWidget, false);
        return;
    }
    setPointerCursor(m_domeWidget, true);
    PointerRA = r->ra;
    PointerDec = r->dec;
    showReadouts(*r);

    // The map may be zoomed in on a small region, so the point under the dome pointer is tested
    // against the view before it becomes map pixels.
    if (m_map.InRangeXY(r->ra, r->dec)) {
        MapArrowX = m_map.RA2Pix(r->ra);
        MapArrowY = m_map.Dec2Pix(r->dec);
        SkyMap::XorMark arrow;
        arrow.lines =
            Info::arrowLines(QPointF(MapArrowX, MapArrowY), Info::kMapArrowA, Info::kMapArrowB);
        m_map.setOverlay(SkyMap::MapView::Overlay::MapArrow, arrow);
    }
    // While the pointer is on the dome, the dome shows no arrow of its own.
    m_backgroundAndDome->dome->setPointerArrow(std::nullopt);
    m_core.touch();
}

// ---- Catalogues -----------------------------------------------------------------------

SkyCatalogService::SkyCatalogService(FormMainCore &core, std::shared_ptr<WindowCatalogs> catalogs)
    : m_core(core), m_catalogs(std::move(catalogs))
{
    // The loaders reach the window through these hooks alone, which write to settings, view,
    // checks and captions together so that they agree. They hold this plain pointer inside
    // catalogues that are shared, so no hook may be called after the core is gone.
    FormMainCore *c = &m_core;
    // A zero delay puts the redraw into the event loop. With the core as context it is dropped if
    // the core is destroyed first, and the two flags are tested when it fires, not when it was
    // requested.
    auto redrawLater = [c] {
        // Asked for from inside a redraw (a catalogue that vanished): the redraw that
        // follows waits until this one has ended.
        QTimer::singleShot(0, c, [c] {
            if (!c->state.Closing && !c->state.Loading)
                c->refreshView();
        });
    };
    auto setChecksChanged = [c] { c->options().host().optionChecksChanged(); };

    Catalog::SourceCatalog::Hooks &src = m_catalogs->sources.hooks;
    src.setSourceMenuCaption = [this, c](const QString &caption) {
        // The catalogue in use changed: it becomes the window's setting.
        c->state.settings.SourceFile = m_catalogs->sources.Sourcefile;
        c->controls.mnuSourceFile = caption;
        c->touch();
    };
    // The setting feeds later pushes and start-ups, the view record carries its own copy, and the
    // check is what the menu shows; changing one alone would let them drift apart.
    src.setShowSourcesChecked = [c, setChecksChanged](bool shown) {
        c->state.settings.ShowSource = shown;
        c->views().current().ShowSource = vbFlag(shown);
        c->options().checks.mnuShowSources = shown;
        setChecksChanged();
    };
    src.setStatus = [c](const QString &text) {
        c->controls.LBLStatus = text;
        c->touch();
    };
    // Read from the current view at each call, so the limit follows a switch to another view.
    src.currentMinFlux = [c] { return c->views().current().MinFlux; };
    src.refreshView = redrawLater;

    Catalog::PulsarCatalog::Hooks &psr = m_catalogs->pulsars.hooks;
    psr.web.abortRequested = &m_core.state.AbortRequested;
    psr.web.guard = &m_core;
    psr.web.setStatus = [c](const QString &text) {
        c->controls.LBLStatus = text;
        c->touch();
    };
    // Qt keeps override cursors on a stack, so each call with true needs one with false; otherwise
    // the wait cursor stays.
    psr.web.setBusyPointer = [](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
    psr.setShowPulsarsCaption = [c](const QString &caption) {
        c->controls.mnuShowPulsars = caption;
        c->touch();
    };
    // Clears the same three flags as SkyMapService::pulsarLayerOff(), here at the catalogue's
    // request; the two should be changed together.
    psr.disablePulsarLayer = [c, setChecksChanged] {
        c->state.settings.ShowPulsars = false;
        c->views().current().ShowPulsars = vbFlag(false);
        c->options().checks.mnuShowPulsars = false;
        setChecksChanged();
    };

    Catalog::HorizonLoader::Hooks &hz = m_catalogs->horizon.hooks;
    hz.setHorizonMenuCaption = [c](const QString &caption) {
        c->controls.mnuHorizonFile = caption;
        c->touch();
    };
    hz.setShowHorizonChecked = [c, setChecksChanged](bool shown) {
        c->state.settings.ShowHorizon = shown;
        c->options().checks.MnuShowHorizon = shown;
        setChecksChanged();
    };
    // The setting reaches the map through sky.horizon at the next push, so the drawn horizon
    // follows with the next operation.
    hz.setUseHorizonChecked = [c, setChecksChanged](bool use) {
        c->state.settings.UseHorizonFile = use;
        c->options().checks.mnuUseHorizonFile = use;
        setChecksChanged();
    };
    hz.setViewShowHorizon = [c](bool shown) { c->views().current().ShowHorizon = vbFlag(shown); };
    // Redraws at once, unlike the source catalogue's hook, which waits for the event loop.
    hz.refreshView = [c] { c->refreshView(); };
}

void SkyCatalogService::LoadStars()
{
    m_catalogs->stars.LoadStars();
}

void SkyCatalogService::LoadConstellations()
{
    // A missing figure file switches the layer off; the setting follows.
    Catalog::StarCatalog &stars = m_catalogs->stars;
    // The loader works on its own flag, so the setting has to be copied in before the load for the
    // result copied back to mean anything.
    stars.ShowConstellations = m_core.state.settings.ShowConstellations;
    stars.LoadConstellations();
    m_core.state.settings.ShowConstellations = stars.ShowConstellations;
}

void SkyCatalogService::LoadSources(const QString &path)
{
    // Set before the load, because the caption hook reads this member to fill the SourceFile
    // setting and must find the new path there.
    m_catalogs->sources.Sourcefile = path;
    m_catalogs->sources.LoadSources(path);
}

void SkyCatalogService::LoadPulsars(const QString &path)
{
    m_catalogs->pulsars.LoadPulsars(path);
}

void SkyCatalogService::LoadHorizonFile(const QString &path)
{
    m_catalogs->horizon.LoadHorizonFile(path);
}

bool SkyCatalogService::SourceFileChanged() const
{
    return m_catalogs->sources.SourceFileModified;
}

void SkyCatalogService::clearSourceFileChanged()
{
    m_catalogs->sources.SourceFileModified = false;
}

QString SkyCatalogService::Sourcefile() const
{
    return m_catalogs->sources.Sourcefile;
}

bool SkyCatalogService::SaveSrcCatAs(const QString &path)
{
    return m_catalogs->sources.SaveSrcCatAs(path);
}

void SkyCatalogService::mnuSourceFile_Click()
{
    m_catalogs->sources.mnuSourceFileClick();
}

void SkyCatalogService::mnuHorizonFile_Click()
{
    Catalog::HorizonLoader &horizon = m_catalogs->horizon;
    // The loader keeps its own file name. The setting goes in before the menu action and the name
    // found afterwards is stored, so an action that leaves the name alone leaves the setting alone
    // too.
    horizon.HorizonFile = m_core.state.settings.HorizonFile;
    horizon.mnuHorizonFileClick();
    m_core.state.settings.HorizonFile = horizon.HorizonFile;
}

// ---- The services of a window ---------------------------------------------------------

WindowServices skyWindowServices(FormMainCore &core)
{
    // One set for both services: the catalogue service loads into the very objects from which the
    // map's layers draw. Separate sets would leave the map without the loaded data.
    auto catalogs = std::make_shared<WindowCatalogs>();
    WindowServices services;
    services.catalog = std::make_unique<SkyCatalogService>(core, catalogs);
    auto map = std::make_unique<SkyMapService>(core, catalogs);
    auto info = std::make_unique<WindowInfoService>(core);
    // Every full redraw keeps the source-list pop-up beside its object.
    WindowInfoService *infoService = info.get();
    // Has to come before the moves below, which leave `map` empty. The plain `infoService` pointer
    // stays valid after its move, since that hands over ownership and does not relocate the
    // object.
    QObject::connect(&map->mapView(), &SkyMap::MapView::locateListRequested, &core,
                     [infoService] { infoService->LocateList(); });
    services.map = std::move(map);
    services.info = std::move(info);
    services.observer = std::make_unique<WindowObserverService>(core);
    services.telescope = std::make_unique<WindowTelescopeService>(core);
    return services;
}

} // namespace Horizel
