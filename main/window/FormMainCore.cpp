/*
 * Runs one main window without touching its widgets: Form_Load starts it, Timer1_Timer drives it
 * while it lives and Form_Unload takes it down. User commands arrive as methods; each changes
 * `state`, the views or `controls`, passes the rest to the map, catalogue, telescope, observer,
 * info or tools service, and calls touch() so that the window copies `controls` to its widgets.
 * The real-time mode and local-time display are shared by the windows of the process and come back
 * through followSharedState(). Work that may run events raises m_busyDepth, and the Loading,
 * Closing and ClockBusy flags keep such nested calls from interfering.
 */
#include "window/FormMainCore.h"
#include "window/TrappedStep.h"

#include "window/FormAbout.h"
#include "window/OpenWindows.h"
#include "window/ProcessState.h"
#include "window/ReadoutText.h"

#include "window/StartUp.h"
#include "window/WebNewsService.h"

#include "settings/MapPictures.h"
#include "settings/SettingsIO.h"
#include "settings/ViewCommands.h"
#include "skymap/MapView.h"

#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "platform/Wait.h"
#include "text/CheckedNumber.h"

#include <algorithm>

#include <QDir>
#include <QPointer>
#include <QRandomGenerator>
#include <QVariant>
#include <QWidget>

#include <climits>
#include <cmath>
#include <exception>
#include <limits>

namespace Horizel {

namespace {

using StartUp::kApp;
using StartUp::kSettings;

// A set flag is -1, all bits of the qint16, which is how the view records hold their RealTime
// field here; 1 would not be the same value to code that compares.
qint16 vbFlag(bool b)
{
    return b ? qint16(-1) : qint16(0);
}

// The planets the clock follows by name, with their planet codes.
int planetCode(const QString &name)
{
    // The position in the list is the code handed to PlanetRADEC, so the order must not change.
    // Earth is not in it: "Mars" gives 2 and "Jupiter" 3.
    static const char *const names[] = {"Mercury", "Venus",  "Mars",    "Jupiter",
                                        "Saturn",  "Uranus", "Neptune", "Pluto"};
    for (int i = 0; i < 8; ++i) {
        if (name == QLatin1String(names[i]))
            return i;
    }
    // Not a planet. The tick tests for a code of 0 or more, because Mercury's own code is 0.
    return -1;
}

// Elevation as degrees, minutes and seconds or as decimal degrees, by the module's flag and not by
// the window's setting; syncOptionFlags() has to bring the two together first.
QString altText(double alt)
{
    return ModuleHorizel::ShowALTAZhhmmss ? ModuleHorizel::Deg2DMS(alt)
                                          : NumberPicture::format(alt, QStringLiteral("00.00"));
}

// Like altText(), but with three places before the point, since an azimuth can reach 360.
QString azText(double az)
{
    return ModuleHorizel::ShowALTAZhhmmss ? ModuleHorizel::Deg2DMS(az)
                                          : NumberPicture::format(az, QStringLiteral("000.00"));
}

// The reference caption and the RA/Dec readouts of the tracked object, at its position as
// it stands.
void showTrackedObject(FormMainControls &c, const MainWindowState &s)
{
    // The name is added with its own dash, so "Moon" gives "Reference - Tracking Object  - Moon";
    // with no name the caption stays at its fixed part.
    QString ref = QStringLiteral("Reference - Tracking Object ");
    if (!s.TrackingName.isEmpty())
        ref += QStringLiteral(" - ") + s.TrackingName;
    c.LBLREF = ref;
    c.LBLRA = ModuleHorizel::FormatRA(s.TrackingRA);
    c.LBLDEC = ModuleHorizel::FormatDEC(s.TrackingDec);
}

struct AltAz
{
    double alt = 0.0;
    double az = 0.0;
};

// The tracked object's elevation and azimuth in `view` at the view's LMST.
AltAz trackedAltAz(const MainWindowState &s, const ViewRecord &view)
{
    // The conversion takes its four coordinates by reference and `s` is const, so it works on
    // copies. The last argument gives the direction: 0 fills elevation and azimuth from RA and
    // Dec, 1 goes the other way.
    double ra = s.TrackingRA;
    double dec = s.TrackingDec;
    AltAz out;
    ModuleHorizel::ConvertALTAZRADEC(view.Latitude, view.Longitude, view.LMST, ra, dec, out.alt,
                                     out.az, 0);
    return out;
}

int roundHalfEven(double v)
{
    // In the default rounding mode a tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v);
    // Values beyond the int range are held at its ends before the conversion, so 1e12 gives
    // INT_MAX.
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return ToInteger<int>(r);
}

} // namespace

FormMainCore::FormMainCore(const WindowServicesFactory &factory, QObject *parent) : QObject(parent)
{
    OpenWindows::startTracking();
    // Only the interval is set here. The clock first runs when Form_Load() has finished, so no
    // tick meets a half-loaded window.
    Timer1.setInterval(kTimer1IntervalMs);
    connect(&Timer1, &QTimer::timeout, this, &FormMainCore::Timer1_Timer);
    // The factory runs before m_host and m_options exist. A service may keep the reference to the
    // core, but must not ask for the display options while it is being built.
    if (factory)
        m_services = factory(*this);
    // Each slot the factory left empty gets a default from here on, so the methods below can call
    // a service without testing for null. With an empty factory every slot is filled this way.
    if (!m_services.map)
        m_services.map = std::make_unique<PendingMapService>();
    if (!m_services.catalog)
        m_services.catalog = std::make_unique<PendingCatalogService>();
    if (!m_services.info)
        m_services.info = std::make_unique<PendingInfoService>();
    if (!m_services.telescope)
        m_services.telescope = std::make_unique<PendingTelescopeService>();
    if (!m_services.observer)
        m_services.observer = std::make_unique<PendingObserverService>();
    // The host is made first because the display options keep working through it; both must be in
    // place before the settings service below can be asked to load anything.
    m_host = std::make_unique<WindowOptionsHost>(*this);
    m_options = std::make_unique<DisplayOptions>(state.settings, views(), *m_host);
    if (!m_services.settings)
        m_services.settings = std::make_unique<StoreSettingsService>(*this);
    if (!m_services.news)
        m_services.news = std::make_unique<WebNewsService>(*this);
    if (!m_services.tools)
        m_services.tools = std::make_unique<PendingToolsService>();
    // A change made in one window reaches all of them by this signal, the one that made it
    // included. With `this` as the receiver, Qt drops the connection when the core is destroyed.
    connect(&SkyMap::sharedState(), &SkyMap::SharedState::changed, this,
            &FormMainCore::followSharedState);
}

FormMainCore::~FormMainCore() = default;

// The local wall-clock time as a date number counted in days. Milliseconds go in as part of the
// seconds: 12 s and 345 ms become 12.345.
double FormMainCore::clockLocal()
{
    const QDateTime local = Platform::clock().nowLocal();
    const QDate d = local.date();
    const QTime t = local.time();
    return DateTimeValue::fromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(),
                                    t.second() + t.msec() / 1000.0);
}

// TZBias is a fraction of a day to be added to local time: a clock five hours behind UT needs
// 5/24, about 0.2083. It is as fresh as the last UpdateTZBias(), so that call comes first on each
// tick.
double FormMainCore::clockUT()
{
    return clockLocal() + ModuleHorizel::TZBias;
}

// Pairs with one ++m_busyDepth. Loading, unloading and ticking can nest through events: an unload
// that arrives during a tick takes the depth to 2, its own leave brings it to 1, and idle() is
// sent when the tick leaves too. A path that raises the depth and returns without this call would
// keep the window busy for good.
void FormMainCore::leaveBusy()
{
    if (--m_busyDepth == 0)
        emit idle();
}

// ---- Start-up ----------------------------------------------------------------------

void FormMainCore::Form_Load()
{
    MainWindowState &s = state;
    ProcessState &ps = processState();
    SkyMap::SharedState &shared = SkyMap::sharedState();
    // This return comes before the depth is raised, so it needs no leaveBusy().
    if (s.Closing)
        return;
    ++m_busyDepth;
    // Until this is cleared at the end, the clock tick, rowFollowsTheView() and the real-time part
    // of followSharedState() hold back, although the questions below may run events.
    s.Loading = true;
    const QString folder = Platform::programFolder();
    QDir::setCurrent(folder);
    // Without its folder nothing the program keeps can be saved; every save would fail on
    // its own. Said once per process, before anything else fails.
    if (!ps.ProgramFolderProblemShown) {
        const QString problem = Platform::programFolderProblem();
        if (!problem.isEmpty()) {
            ps.ProgramFolderProblemShown = true;
            trapped("program folder message", [&] {
                Platform::prompter().message(
                    QStringLiteral("The program folder cannot be made or written:\r\n") + folder +
                        QStringLiteral("\r\n\r\n") + problem +
                        QStringLiteral("\r\n\r\nSettings files, views, observer and telescope "
                                       "files cannot be saved until it can."),
                    Platform::MsgButtons::Ok, Platform::MsgIcon::Critical);
            });
        }
    }

    ps.VersionText = StartUp::composeVersionText(HORIZEL_VERSION_MAJOR, HORIZEL_VERSION_MINOR,
                                                 HORIZEL_VERSION_PATCH);

    // The splash: an about window, closed again at the end of start-up.
    trapped("splash", [] {
        // The window has no parent and no pointer to it is kept; the loop near the end finds it
        // again by its "About" tag.
        auto *splash = new FormAbout(nullptr);
        splash->show();
    });

    // The whole set starts from blank records, so everything written to Views[0] has to come after
    // this line.
    views() = ViewSet{};
    controls.Label1[9] = QStringLiteral("Beam Transit");

    // A missing entry reads as "True", so a store that was never written counts as first use.
    if (Platform::GetSetting(kApp, kSettings, QStringLiteral("FirstUse"), QStringLiteral("True")) ==
        QStringLiteral("True")) {
        Platform::prompter().message(
            QStringLiteral("Please select a Latitude, Longitude, and Time Zone\r\n"
                           "Make sure that you save as your default location."),
            Platform::MsgButtons::Ok);
        s.settings.DisplayWest = true;
        s.settings.ObserverFileName = folder + QStringLiteral("/Observer/default.obs");
        // The default observer is loaded before the question, so the question starts from its
        // values and a failed or unanswered one still leaves something to copy below.
        trapped("observer file",
                [&] { observer().LoadObserver(s.settings.ObserverFileName, true); });
        trapped("location question", [&] { observer().askFirstUseLocation(); });
        // The answers are in the shared state; the working view needs its own copy, because the
        // sidereal time and the coordinate conversions read the view's longitude and latitude.
        ViewRecord &v = views().Views[0];
        v.TimeZone = shared.ObserverTimeZone;
        v.Longitude = shared.ObserverLongitude;
        v.Latitude = shared.ObserverLatitude;
        trapped("observer rule", [&] { v.DSTRule = static_cast<qint16>(observer().oDSTRule()); });
        ModuleHorizel::UpdateTZBias();
        trapped("observer caption", [&] { observer().UpdateObserverLabel(); });
        Platform::SaveSetting(kApp, kSettings, QStringLiteral("ObserverFileName"),
                              s.settings.ObserverFileName);
        // Written after the question, so a process that ends during it asks again next time.
        Platform::SaveSetting(kApp, kSettings, QStringLiteral("FirstUse"), QStringLiteral("False"));
    } else if (m_ui) {
        trapped("window position", [&] { m_ui->restoreStartUpPosition(); });
    }

    // From here on a failing step is passed over.
    trapped("ephemeris", [&] { tools().clearEphemeris(); });
    trapped("tasks", [&] { telescope().resetTasks(); });
    // These two are the starting values. They stand ahead of the settings step, so whatever
    // GetDefaults() reads takes their place.
    s.settings.ShowALTAZhhmmss = true;
    s.settings.ShowRADEChhmmss = true;
    trapped("pictures", [&] {
        if (m_ui)
            m_ui->preparePictures();
        map().SizeDome();
    });
    trapped("labels", [&] {
        // The label list starts with one entry of blanks, kTextWidth characters wide, instead of
        // being empty.
        ObjectLabel placeholder;
        placeholder.Text = QString(ObjectLabel::kTextWidth, QLatin1Char(' '));
        views().Views[0].Labels = QList<ObjectLabel>{placeholder};
    });
    // The first window of the process gets the fixed first tag, which Form_Unload() looks for when
    // it decides whether to close the others. Later windows draw a random one, with the tags in
    // use passed along.
    if (ps.FirstWindowCreated) {
        QStringList taken = OpenWindows::tags();
        s.Tag = StartUp::drawWindowTag(taken,
                                       [] { return QRandomGenerator::global()->generateDouble(); });
    } else {
        s.Tag = StartUp::kFirstMainTag;
        ps.FirstWindowCreated = true;
    }
    // The tag also goes onto the window object as a property, so that it can be read from outside
    // without access to the core. A core without a parent, as in a test, skips this.
    if (parent())
        parent()->setProperty("Tag", s.Tag);
    controls.caption = QStringLiteral("Horizel     ") + ps.VersionText;
    // No real latitude has this value. It is set ahead of the settings step, so a telescope
    // definition loaded there is not overwritten by it.
    s.telescope.TelescopeLatitude = -999.0;
    trapped("settings", [&] { settings().GetDefaults(); });
    trapped("log folder", [&] { QDir(folder).mkpath(QStringLiteral("TelescopeLogs")); });
    // UT here and for the view below is the computer's clock through its own zone
    // (TZBias), as on every clock tick: the observer's zone may be another one.
    trapped("automation log", [&] {
        s.AutomationLogFile =
            StartUp::automationLogFileName(folder, DateTimeValue::toQDateTime(clockUT()), s.Tag);
    });
    controls.cmdTelescopeVisible = true;
    controls.mnuAutomationEnabled = true;
    controls.mnuFileLoadTaskListEnabled = true;
    controls.mnuFileLoadTaskListVisible = true;
    controls.LVVisible = false;
    controls.cmdHideTaskList = QStringLiteral("Show List");
    trapped("stars", [&] { catalog().LoadStars(); });
    trapped("constellations", [&] { catalog().LoadConstellations(); });
    trapped("tasks", [&] { telescope().resetTasks(); });
    // Start-up ends in real time, centred on the meridian and on view 0, whatever the settings
    // step has read, because these lines run after it.
    shared.setRealTimeMode(true);
    controls.mnuRealTimeChecked = true;
    views().Views[0].RealTime = vbFlag(true);
    s.settings.CenterOnMeridian = true;
    views().CurrentView = 0;
    trapped("view time", [&] {
        ViewRecord &v = views().Views[0];
        // The date comes first, since the sidereal time on the next line is computed from it.
        v.ViewDate = clockUT();
        v.LMST = ModuleHorizel::CalcLST(v.ViewDate, v.Longitude);
    });
    trapped("beam outline", [&] { map().CalcBeamEdge(); });
    trapped("view reset", [&] { map().ResetView(1); });
    // Copied after the reset, so KeepView holds the finished start-up view and not the blank one.
    views().KeepView = views().Views[0];
    trapped("object watches", [&] { info().LoadWatches(); });
    trapped("telescope caption", [&] {
        const QString last = Platform::GetSetting(
            kApp, kSettings, QStringLiteral("LastTelescopeLoaded"), QStringLiteral("*.tdf"));
        // Without a caption for the stored name, the menu item keeps the text it has.
        if (const auto caption = StartUp::telescopeMenuCaption(last))
            controls.mnuSelectTelescope = *caption;
    });
    // Every about window closes, the splash and any the user opened before.
    for (QWidget *w : OpenWindows::list()) {
        if (OpenWindows::tagOf(w) == QStringLiteral("About"))
            w->close();
    }
    controls.FrameRotVisible = false;
    // A later window shows the display the open windows have.
    controls.cmdLocal = shared.ShowLocalTime ? QStringLiteral("Local") : QStringLiteral("UT");
    // The first tick makes the row for the start-up moment.
    m_rowMoment = rowMomentNow();
    // Cleared before the timer starts and before touch(), so the first tick and whatever follows
    // the announcement find a loaded window.
    s.Loading = false;
    Timer1.start();
    touch();
    leaveBusy();
}

// ---- Shut-down ---------------------------------------------------------------------

void FormMainCore::waitWhile(const std::function<bool()> &condition, int seconds,
                             const QString &text)
{
    // The deadline is a UTC time, so a change between summer and winter time during the wait does
    // not move it.
    const QDateTime deadline = Platform::clock().nowUtc().addSecs(seconds);
    QString shown;
    // Tells whether to stop waiting, and on the way keeps the countdown in the status line. It is
    // true when the condition has ended or the time is up.
    auto done = [&] {
        bool still = false;
        try {
            still = condition();
        } catch (...) {
            // A condition that throws counts as ended; a service that fails must not hold up the
            // closing of the window.
            still = false;
        }
        if (!still)
            return true;
        const qint64 leftMs = Platform::clock().nowUtc().msecsTo(deadline);
        if (leftMs <= 0)
            return true;
        // The seconds left are rounded and padded to two digits: 9400 ms appear as "09". arg()
        // belongs to the short literal alone, so a percent sign in `text` would not be replaced.
        const QString status =
            text + QStringLiteral("%1").arg(ToInteger<long long>(std::round(leftMs / 1000.0)), 2,
                                            10, QLatin1Char('0'));
        // The check runs far more often than the seconds change; comparing the texts keeps touch()
        // to one call for each new number.
        if (status != shown) {
            shown = status;
            controls.LBLStatus = status;
            touch();
        }
        return false;
    };
    // With nothing to wait for, this returns without a status message and without running events.
    if (done())
        return;
    // The computer's clock sets the deadline; the wait also ends after the same time
    // has really passed, should that clock stand still or jump back.
    Platform::waitUntil(done, seconds * 1000 + 250, nullptr, nullptr, 20);
}

void FormMainCore::Form_Unload()
{
    MainWindowState &s = state;
    ++m_busyDepth;
    // Set before any step that may run events. From here the clock, the pop-up menus and
    // followSharedState() turn away, and a tick that is still waiting does not restart the timer.
    s.Closing = true;
    trapped("map", [&] { map().Unload(); });
    trapped("disconnect", [&] {
        if (s.Connected)
            telescope().DisconnectFromScope();
    });
    // Asks running jobs to stop. The two waits below then give drawing and telescope tasks a
    // limited time each; closing goes on even if they have not ended.
    s.AbortRequested = true;
    trapped("drawing wait", [&] {
        waitWhile([this] { return map().BusyDrawing(); }, kDrawingWaitSecs,
                  QStringLiteral("Please wait while finishing drawing tasks.."));
    });
    trapped("task wait", [&] {
        waitWhile([this] { return state.StoppingTasks; }, kStoppingTasksWaitSecs,
                  QStringLiteral("Please Wait while stopping telescope tasks.."));
    });

    bool savePosition = true;
    trapped("source catalogue", [&] {
        // The returns in this step leave only the lambda, so the rest of the shut-down still runs.
        if (!catalog().SourceFileChanged())
            return;
        const QString path = catalog().Sourcefile();
        const auto answer = Platform::prompter().message(
            QStringLiteral("You modified the radio source file:\r\n") + path +
                QStringLiteral("\r\nDo you want to save the file with changes?"),
            Platform::MsgButtons::YesNo);
        // Declining gives up the changes but keeps savePosition true, unlike cancelling the file
        // dialog below.
        if (answer != Platform::MsgResult::Yes)
            return;
        // The stored path may use either separator, so the later of the two counts. With neither,
        // both searches give -1 and mid(0) offers the whole text: "C:\Cat\north.dat" and
        // "north.dat" both suggest "north.dat".
        const int slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf('/'));
        QString chosen = Platform::prompter().saveFileName(
            QStringLiteral("Enter New Source Catalog File Name"),
            Platform::programFolder() + QStringLiteral("/Catalog/"),
            QStringLiteral("Source catalogues (*.dat);;All files (*)"), path.mid(slash + 1));
        if (chosen.isEmpty()) {
            // Cancelled: the changes stay unsaved and so does the window position.
            savePosition = false;
            return;
        }
        // A name without an ending gets one: "north" becomes "north.dat", while "north.txt" stays
        // as typed.
        if (QFileInfo(chosen).suffix().isEmpty())
            chosen += QStringLiteral(".dat");
        // The changed mark goes only when the save reports success, so a failed save still counts
        // as unsaved.
        if (catalog().SaveSrcCatAs(chosen))
            catalog().clearSourceFileChanged();
    });
    if (savePosition && m_ui)
        trapped("window position", [&] { m_ui->saveStartUpPosition(); });

    Timer1.stop();
    // Nothing clears this again once Closing is set, so rowFollowsTheView() stays off and the last
    // readouts stand.
    s.ClockBusy = true;
    trapped("object watches", [&] { info().SaveObjectWatches(); });

    // Closing the first window ends the others with it; a later window closes alone.
    if (s.Tag == StartUp::kFirstMainTag) {
        QWidget *self = qobject_cast<QWidget *>(parent());
        // Closing a window can wait while events run, and a window further down the
        // list may be closed and deleted meanwhile: each is looked at through a guard.
        QList<QPointer<QWidget>> open;
        for (QWidget *w : OpenWindows::list())
            open.append(w);
        // From the end of the list to its start. A guard that has become null belongs to a window
        // deleted meanwhile, and this window's own top level is passed over, as it is closing
        // already.
        for (auto it = open.crbegin(); it != open.crend(); ++it) {
            QWidget *w = it->data();
            if (!w || (self && w == self->window()))
                continue;
            trapped("closing a window", [&] { w->close(); });
        }
    }
    touch();
    leaveBusy();
}

// ---- Clocks ------------------------------------------------------------------------

void FormMainCore::Timer1_Timer()
{
    MainWindowState &s = state;
    // The timer is left running here, so a skipped tick is tried again at the next interval, for
    // instance once a pop-up menu has closed.
    if (s.Closing || s.Loading || s.PopupMenuOpen || s.Connecting)
        return;
    // The tick may run events while it connects or redraws, and a running timer could then start a
    // second tick inside the first. Starting it again at the end also gives a full interval of
    // rest after a slow tick.
    Timer1.stop();
    ++m_busyDepth;
    const bool wasRealTime = SkyMap::sharedState().RealTimeMode;
    // tickBody() moves this pointer on as it works, so the message names the step that threw, such
    // as "Clock: beam position failed: ...". Every value must be a string literal, because only
    // the pointer is kept.
    const char *step = "connect";
    QString failure;
    try {
        tickBody(step);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!failure.isEmpty())
        controls.LBLStatus =
            QStringLiteral("Clock: %1 failed: %2").arg(QLatin1String(step), failure);
    // A window that closed while the tick waited keeps its clock off and stays busy. So
    // does a window switched to fixed time while the tick waited (in a redraw or the news
    // check): its switch stopped a clock that the tick had already stopped, and the clock
    // runs only in real time. The switch is read from the mode and this window's own time
    // button, not from the view's flag: the beam list, listed again by the periodic
    // refresh, clears that flag and the mode for its run only, and is no switch.
    const bool switchedToFixed = wasRealTime && !SkyMap::sharedState().RealTimeMode &&
                                 controls.cmdTime == QLatin1String("Fixed Time");
    if (!s.Closing) {
        s.ClockBusy = false;
        if (!switchedToFixed)
            Timer1.start();
    }
    touch();
    leaveBusy();
}

// One tick in a fixed order: pending connection, time, status, beam, then the readouts of the
// tracked object or of the point in question, and last the watches and the periodic redraw. An
// exception leaves out the steps after it until the next tick.
void FormMainCore::tickBody(const char *&step)
{
    MainWindowState &s = state;
    const SkyMap::SharedState &shared = SkyMap::sharedState();

    if (s.ConnectPending && !s.Connecting) {
        // Consumed by this tick whatever the connect gives.
        s.ConnectPending = false;
        // The command toggles the panel, so it may be called only when the panel is hidden;
        // otherwise it would hide it.
        if (!s.settings.ShowTelescopePanel)
            mnuShowTelescopePanel_Click();
        telescope().ConnectToTelescope();
        // Connecting can run events, and the window may have been closed during them.
        if (s.Closing)
            return;
    }
    // Keeps rowFollowsTheView() from writing the readouts while this tick is between old and new
    // values. Timer1_Timer() clears it, also after an exception.
    s.ClockBusy = true;

    step = "time zone";
    // Read on every tick, so a change of the computer's zone or of summer time is taken up while
    // the program runs. The bias has to be updated after it and before clockUT().
    if (s.settings.DetectTZ)
        ModuleHorizel::SystemClockTZ = ModuleHorizel::GetTimeZone();
    ModuleHorizel::UpdateTZBias();

    step = "sidereal time";
    // One reading of the clock serves both the sidereal time here and the view's date below; two
    // readings could fall on different seconds.
    const double ut = clockUT();
    ViewRecord &view = views().current();
    view.LMST = ModuleHorizel::CalcLST(ut, view.Longitude);
    controls.LBLlmst = ModuleHorizel::Hours2HMS(view.LMST);
    // The map takes the same instant for its view and its date picker.
    map().clockTickViewTime();

    step = "status";
    ShowStatus();
    // In fixed time the view keeps its date, so nothing that follows from a moving date is
    // touched.
    if (!shared.RealTimeMode)
        return;

    step = "beam position";
    view.ViewDate = ut;
    {
        // The beam stays at its elevation and azimuth while the sky turns, so its RA and Dec are
        // worked out anew on each tick. The call gets copies and only RA and Dec are written back,
        // which leaves the two settings exactly as they were.
        double ra = s.BeamRA;
        double dec = s.BeamDEC;
        double alt = s.settings.BeamAlt;
        double az = s.settings.BeamAz;
        ModuleHorizel::ConvertALTAZRADEC(view.Latitude, view.Longitude, view.LMST, ra, dec, alt, az,
                                         1);
        s.BeamRA = ra;
        s.BeamDEC = dec;
    }
    // The zone is in hours and the date in days: a zone of -5 moves the picker by -5/24 of a day.
    controls.DTPick = DateTimeValue::toQDateTime(
        view.ViewDate + (shared.ShowLocalTime ? shared.ObserverTimeZone / 24.0 : 0.0));

    if (s.Tracking) {
        step = "tracked object";
        // RA and Dec as they stand before this tick moves the object on; the elevation,
        // azimuth and transit below are of where it moves to.
        showTrackedObject(controls, s);
        if (s.TrackingName == QStringLiteral("Moon")) {
            // Where the map's last redraw put the Moon (and the Sun below).
            if (const auto moon = map().lastMoonPosition()) {
                s.TrackingRA = moon->x();
                s.TrackingDec = moon->y();
            }
        } else if (s.TrackingName == QStringLiteral("Sun")) {
            if (const auto sun = map().lastSunPosition()) {
                s.TrackingRA = sun->x();
                s.TrackingDec = sun->y();
            }
        } else if (const int code = planetCode(s.TrackingName); code >= 0) {
            double ra = s.TrackingRA;
            double dec = s.TrackingDec;
            ModuleHorizel::PlanetRADEC(views().Views[0].ViewDate, code, ra, dec);
            // A result that is not a number, or is infinite, is dropped and the last position
            // stays.
            if (std::isfinite(ra) && std::isfinite(dec)) {
                // Brings RA into 0 to 24 hours. fmod keeps the sign, so a negative rest needs one
                // more turn: 25.5 becomes 1.5, and -0.5 becomes 23.5.
                ra = std::fmod(ra, 24.0);
                s.TrackingRA = ra < 0.0 ? ra + 24.0 : ra;
                s.TrackingDec = dec;
            }
        }
        // Computed after the object has moved, with the view's new sidereal time. A name that is
        // none of the above keeps its RA and Dec, yet its elevation and azimuth still change with
        // the time.
        const auto [alt, az] = trackedAltAz(s, view);
        // The beam is put on the object when no telescope is connected or the connected one does
        // not report its position. With one that reports, the beam is not moved here.
        if (!s.Connected || s.telescope.NonPositionReporting) {
            s.settings.BeamAlt = alt;
            s.settings.BeamAz = az;
            s.BeamRA = s.TrackingRA;
            s.BeamDEC = s.TrackingDec;
            step = "beam redraw";
            map().RedrawAntennas();
        }
        controls.LBLAlt = altText(alt);
        controls.LBLAZ = azText(az);
        // The two move-to fields stay in decimal degrees even when the readouts above show
        // degrees, minutes and seconds.
        controls.txtMoveToALT = NumberPicture::format(alt, QStringLiteral("##0.00"));
        controls.txtMoveToAZ = NumberPicture::format(az, QStringLiteral("##0.00"));
        controls.LBLNextTransit =
            ReadoutText::formatTimeOfDay(ModuleHorizel::TimeToTransit(view.LMST, s.TrackingRA));
    } else {
        step = "transit readouts";
        // The time left until the transits of the point the readouts describe, so that
        // they never count down to another point's.
        if (!s.settings.TransitsAt) {
            // Without a pointer position the two texts stay as they are.
            if (const auto ra = map().pointerRA()) {
                // A point crosses the meridian when the sidereal time equals its RA, so LMST 5 h
                // and RA 7 h leave two hours. The beam transit below is the same sum with the
                // beam's RA in place of the sidereal time.
                controls.LBLNextTransit =
                    ReadoutText::formatTimeOfDay(ModuleHorizel::TimeToTransit(view.LMST, *ra));
                controls.LBLNextBeamTransit =
                    map().pointerMissesBeam()
                        ? QStringLiteral("Never")
                        : ReadoutText::formatTimeOfDay(ModuleHorizel::TimeToTransit(s.BeamRA, *ra));
            }
        }
        // A marked point and the point under a pointer at rest keep their reference
        // caption; their elevation and azimuth follow the clock, so that the row never
        // shows another moment's beside the running sidereal time.
        const bool marked = map().pointMarked();
        // A marked point goes before the pointer, and the pointer before the beam. Exactly one of
        // them fills the row, and with the beam hidden and neither of the others present the row
        // is left alone.
        if (marked) {
            step = "point readouts";
            map().showPointReadouts();
        } else if (controls.LBLNextTransitVisible) {
            step = "pointer readouts";
            map().showPointReadouts();
            controls.LBLREF = QStringLiteral("Reference - Pointer");
        } else if (s.settings.ShowBeam) {
            step = "beam readouts";
            readoutsForBeam(view);
        }
    }

    // The row is this tick's moment's; what the map does from here on needs no new one.
    m_rowMoment = rowMomentNow();

    step = "object watches";
    updateObjectWatches();
    step = "periodic refresh";
    periodicRefresh();
}

// Where the beam points in the given view, from its fixed elevation and azimuth. The tick stores
// such a result in the state; this one works on copies and changes nothing, so it can be asked for
// any view.
QPointF FormMainCore::beamCentre(const ViewRecord &view) const
{
    double ra = state.BeamRA;
    double dec = state.BeamDEC;
    double alt = state.settings.BeamAlt;
    double az = state.settings.BeamAz;
    ModuleHorizel::ConvertALTAZRADEC(view.Latitude, view.Longitude, view.LMST, ra, dec, alt, az, 1);
    return QPointF(ra, dec);
}

void FormMainCore::readoutsForBeam(const ViewRecord &view)
{
    const MainWindowState &s = state;
    const QPointF beam = beamCentre(view);
    controls.LBLREF = QStringLiteral("Reference - Beam");
    controls.LBLAlt = altText(s.settings.BeamAlt);
    controls.LBLAZ = azText(s.settings.BeamAz);
    controls.LBLRA = ModuleHorizel::FormatRA(beam.x());
    controls.LBLDEC = ModuleHorizel::FormatDEC(beam.y());
    // The temperature map is indexed with 30 columns an hour, running against RA, and 2 rows a
    // degree from the south pole up. RA 6 h gives column 540 and Dec 0 gives row 180.
    const double column = 720.0 - beam.x() * 30.0;
    const double row = (beam.y() + 90.0) * 2.0;
    if (column >= 0.0 && row >= 0.0) {
        // Where the map has no value, the earlier background text stays.
        if (const auto value = map().TemperatureMapValue(roundHalfEven(column), roundHalfEven(row)))
            controls.LBLBKG = NumberPicture::format(*value, QStringLiteral("#####0.00"));
        // The galactic readouts beside "Reference - Beam" are the beam's too, never those
        // of the point the pointer left.
        double l = 0.0;
        double b = 0.0;
        // The first two arguments receive the galactic longitude and latitude; the RA and Dec
        // follow them.
        ModuleHorizel::RADECToGal(l, b, beam.x(), beam.y());
        controls.LBLglng = NumberPicture::format(l, QStringLiteral("0.00"));
        controls.LBLglat = NumberPicture::format(b, QStringLiteral("0.00"));
    }
}

// The same readouts as the tick's tracking branch, but for the object where it stands: neither the
// object nor the beam is moved, and the move-to fields are left alone.
void FormMainCore::readoutsForTrackedObject(const ViewRecord &view)
{
    const MainWindowState &s = state;
    showTrackedObject(controls, s);
    const auto [alt, az] = trackedAltAz(s, view);
    controls.LBLAlt = altText(alt);
    controls.LBLAZ = azText(az);
    controls.LBLNextTransit =
        ReadoutText::formatTimeOfDay(ModuleHorizel::TimeToTransit(view.LMST, s.TrackingRA));
}

// Collects the values the readouts depend on, so that two moments can be compared instead of the
// texts. A readout that comes to depend on another value needs that value in here too, or
// rowFollowsTheView() will miss its changes.
FormMainCore::RowMoment FormMainCore::rowMomentNow()
{
    const ViewSet &v = views();
    const ViewRecord &view = v.current();
    const MainSettings &st = state.settings;
    return {v.CurrentView,  view.ViewDate, view.LMST, view.Latitude,
            view.Longitude, st.BeamAlt,    st.BeamAz, st.ShowBeam};
}

void FormMainCore::showRowReadouts()
{
    const MainWindowState &s = state;
    const ViewRecord &view = views().current();
    // Noted before touch(), so that a rowFollowsTheView() set off by the announcement finds
    // nothing new and does not start over.
    m_rowMoment = rowMomentNow();
    controls.LBLlmst = ModuleHorizel::Hours2HMS(view.LMST);
    // The same choice of point as the clock's (the beam's place is the last redraw's,
    // made for this view).
    if (s.Tracking)
        readoutsForTrackedObject(view);
    else if (!map().pointMarked() && !controls.LBLNextTransitVisible && s.settings.ShowBeam)
        readoutsForBeam(view);
    else
        map().showPointReadouts();
    touch();
}

// Rewrites the readouts when the view or the beam has changed outside a clock tick. During a tick
// it does nothing, since the tick writes the row itself.
void FormMainCore::rowFollowsTheView()
{
    const MainWindowState &s = state;
    if (s.Loading || s.Closing || s.ClockBusy)
        return;
    // An empty moment, before the row was first made, counts as different.
    if (m_rowMoment && *m_rowMoment == rowMomentNow())
        return;
    showRowReadouts();
}

void FormMainCore::updateObjectWatches()
{
    // The watches follow the working view 0, also while the user is looking at another of the
    // stored views.
    const ViewRecord &working = views().Views[0];
    // Hidden watches are refreshed too: they come back showing the present.
    for (QWidget *w : OpenWindows::loaded()) {
        if (OpenWindows::tagOf(w) != QStringLiteral("Object Watch"))
            continue;
        // The time is handed over as properties and UpdateAll is called by name, so this code
        // needs no knowledge of the watch's class. The properties must be set first, and the
        // direct call finishes before the next watch has its turn.
        w->setProperty("wTime", working.ViewDate);
        w->setProperty("wlmst", working.LMST);
        QMetaObject::invokeMethod(w, "UpdateAll", Qt::DirectConnection);
    }
}

void FormMainCore::periodicRefresh()
{
    MainWindowState &s = state;
    ++s.UpdateCounter;
    // The test lets the count pass the interval: with 5, the ticks counted 1 to 5 return here and
    // the sixth redraws.
    if (s.UpdateCounter <= s.settings.UpdateInterval)
        return;
    // Counted from now even when the redraw below fails, so a failing redraw is not
    // retried every second.
    s.UpdateCounter = 0;
    bool recentred = true;
    // The first rule that holds decides the centre: the tracked object while the dome inset is
    // hidden, then the meridian, then the beam. With the inset showing, tracking does not recentre
    // and the later rules are asked.
    if (!controls.PicSkyMapVisible && s.Tracking) {
        map().SetViewtoRADEC(s.TrackingRA, s.TrackingDec);
        if (options().DomeViewOn)
            map().SkyMap_UpdateSkymap();
    } else if (s.settings.CenterOnMeridian) {
        map().SetViewtoMeridian();
        if (options().DomeViewOn) {
            map().SkyMap_UpdateSkymap();
            map().SkyMap_PlotBeam();
        }
    } else if (s.settings.CenterOnBeam) {
        map().SetViewtoBeam();
        if (options().DomeViewOn) {
            map().SkyMap_UpdateSkymap();
            map().SkyMap_PlotBeam();
        }
    } else {
        // Nothing to centre on: the map is redrawn where it is, and the inset's visibility is not
        // touched below.
        recentred = false;
        refreshView();
    }
    if (recentred)
        controls.PicSkyMapVisible = options().DomeViewOn;
    // The list's title tells what it holds. Only a list of beam sources goes out of date as the
    // beam moves over the sky, so another list is kept.
    if (controls.ListView1Visible && controls.txtLBLSrcList.contains(QStringLiteral("Beam")))
        catalog().GetBeamSources();
    if (!s.FirstRefreshDone) {
        // Set before the news check, so a check that throws is not repeated at every refresh. It
        // is also set when AutoNews is off, so turning that on later starts no check from here.
        s.FirstRefreshDone = true;
        if (state.settings.AutoNews)
            news().CheckForNews(0);
    }
}

// Writes only while tracking; at other times the status line keeps the message another step put
// there.
void FormMainCore::ShowStatus()
{
    if (!state.Tracking)
        return;
    controls.LBLStatus = QStringLiteral("Tracking Mode  RA ") +
                         ModuleHorizel::FormatRA(state.TrackingRA) + QStringLiteral("  DEC ") +
                         ModuleHorizel::FormatDEC(state.TrackingDec);
}

void FormMainCore::refreshView()
{
    map().RefreshView();
    // Decided after the redraw, from the view that is current by then, as Form_KeyDown() may just
    // have switched to another one.
    controls.DTPickEnabled =
        SkyMap::MapView::pickerUsable(views().current(), SkyMap::sharedState().RealTimeMode);
    touch();
}

// ---- Commands ----------------------------------------------------------------------

void FormMainCore::mnuUpdateInterval_Click()
{
    const QString answer = Platform::prompter().input(
        QStringLiteral("Enter the interval in seconds you want the\r\n"
                       "screen to update in Real Time Mode.\r\n"
                       "Note: 5 second minimum."),
        QStringLiteral("Update Interval"), QString::number(state.settings.UpdateInterval));
    // A cancelled question and an empty answer are the same here: the interval stays.
    if (answer.trimmed().isEmpty())
        return;
    // Text that does not begin with a number counts as 0 and so falls under the minimum below.
    const double value = StartUp::leadingNumber(answer).value_or(0.0);
    // Written as a negation so that a value that is not a number is refused as well; `value < 5.0`
    // would let it through.
    if (!(value >= 5.0)) {
        Platform::prompter().message(
            QStringLiteral("There is a 5 second minimum to the Update Intervval."));
        state.settings.UpdateInterval = 5;
        return;
    }
    // The settings file holds the interval as a whole number of seconds in an int: a
    // longer one is refused, and the interval stays.
    QString why;
    if (!ReadWholeField<int>(answer, {u"Update Interval", 5, std::numeric_limits<int>::max()},
                             &why)) {
        Platform::prompter().message(why);
        return;
    }
    state.settings.UpdateInterval = roundHalfEven(value);
    Platform::SaveSetting(kApp, kSettings, QStringLiteral("UpdateInterval"), answer);
}

void FormMainCore::SetFixedTime()
{
    // True means that the map has made the whole switch itself and only the announcement is left.
    // The lines below do the same job for a map service that does not. SetRealTime(),
    // mnuRealTime_Click() and cmdTime_Click() follow the same pattern.
    if (map().SetFixedTime()) {
        touch();
        return;
    }
    controls.cmdUpdateSkyTimeVisible = true;
    SkyMap::sharedState().setRealTimeMode(false);
    views().current().RealTime = vbFlag(false);
    controls.mnuRealTimeChecked = false;
    Timer1.stop();
    refreshView();
    controls.cmdTime = QStringLiteral("Fixed Time");
    controls.LBLStatus = QStringLiteral("Fixed Time");
    touch();
}

void FormMainCore::SetRealTime(bool reopenInfo)
{
    if (map().SetRealTime(reopenInfo)) {
        touch();
        return;
    }
    SkyMap::sharedState().setRealTimeMode(true);
    controls.mnuRealTimeChecked = true;
    Timer1.start();
    controls.cmdUpdateSkyTimeVisible = false;
    // The information windows are reopened after the mode has changed and before the redraw; a
    // caller can leave this out with the argument.
    if (reopenInfo)
        info().reopenInfoWindows();
    refreshView();
    controls.cmdTime = QStringLiteral("Real Time");
    touch();
}

void FormMainCore::mnuRealTime_Click()
{
    if (map().mnuRealTime_Click()) {
        touch();
        return;
    }
    SkyMap::SharedState &shared = SkyMap::sharedState();
    // Kept from before the switch, because the next line changes the shared flag itself.
    const bool wasRealTime = shared.RealTimeMode;
    shared.setRealTimeMode(!shared.RealTimeMode);
    if (wasRealTime)
        SetFixedTime();
    else
        SetRealTime();
    // The check mark, the view's flag and the timer are set once more from the shared mode: when
    // the map answers SetFixedTime() or SetRealTime(), those return before reaching their own
    // lines for it.
    controls.mnuRealTimeChecked = shared.RealTimeMode;
    views().current().RealTime = vbFlag(shared.RealTimeMode);
    if (shared.RealTimeMode)
        Timer1.start();
    else
        Timer1.stop();
    refreshView();
    controls.LBLStatus =
        shared.RealTimeMode ? QStringLiteral("Real Time") : QStringLiteral("Fixed Time");
    touch();
}

void FormMainCore::cmdTime_Click()
{
    if (map().cmdTime_Click()) {
        touch();
        return;
    }
    mnuRealTime_Click();
}

void FormMainCore::cmdUpdateSkyTime_Click()
{
    map().cmdUpdateSkyTime_Click();
    touch();
}

// Takes the date as the picker shows it, in local time or UT. It does not announce the change;
// setPickerDate(), which comes from the program and not from the picker, calls touch() itself.
void FormMainCore::DTPick_Change(double shownValue)
{
    controls.DTPick = DateTimeValue::toQDateTime(shownValue);
    map().setDTPickValue(shownValue);
}

void FormMainCore::DTPick_KeyDown(int qtKey)
{
    map().DTPick_KeyDown(qtKey);
    touch();
}

void FormMainCore::cmdUndo_Click()
{
    map().cmdUndo_Click();
    touch();
}

void FormMainCore::mnuZoomHere_Click()
{
    map().ZoomIn50();
    touch();
}

void FormMainCore::MnuZoomOut_Click()
{
    map().ZoomOut();
    touch();
}

void FormMainCore::mnuMoveToMeridian_Click()
{
    map().SetViewtoMeridian();
    touch();
}

void FormMainCore::mnuCenterHere_Click()
{
    // Without a pointer position the view stays where it is.
    if (const auto here = map().pointerRADec())
        map().SetViewtoRADEC(here->x(), here->y());
    touch();
}

void FormMainCore::Pic1_MouseDown(double x, double y, int button)
{
    map().Pic1_MouseDown(x, y, button);
}

void FormMainCore::Pic1_MouseMove(double x, double y, int buttons)
{
    map().Pic1_MouseMove(x, y, buttons);
}

void FormMainCore::Pic1_MouseUp(double x, double y, int button)
{
    map().Pic1_MouseUp(x, y, button);
    // Button 2 is the right one. The map has dealt with the release first, so the menu opens on
    // its result.
    if (button == 2 && m_ui && !state.Closing) {
        // Holds the clock back while the menu is open, so a tick does not change the map or the
        // menu items under the user's choice.
        state.PopupMenuOpen = true;
        m_ui->showScreenTools();
        state.PopupMenuOpen = false;
    }
    touch();
}

void FormMainCore::PicSkyMap_MouseMove(double x, double y)
{
    map().PicSkyMap_MouseMove(x, y);
}

void FormMainCore::PicSkyMap_MouseUp(double x, double y, int button)
{
    if (button != 2 || !m_ui || state.Closing)
        return;
    // x and y are measured from the zenith in units of the horizon circle's radius. The centre
    // gives 90 degrees, half-way out 45 and the circle itself 0; at 1.2 the result is -18 and the
    // "Info" item is hidden.
    const double elevation = (1.0 - std::sqrt(x * x + y * y)) * 90.0;
    controls.mnuDomeMoreInfoVisible = elevation >= 0.0;
    // Announced before the menu opens, since the window has to copy the item's visibility in time
    // for it.
    touch();
    state.PopupMenuOpen = true;
    m_ui->showDomeTools();
    state.PopupMenuOpen = false;
    touch();
}

void FormMainCore::MnuNewWindow_Click()
{
    const auto answer = Platform::prompter().message(
        QStringLiteral("The ability to open a second Horizel window\r\n"
                       "is provisional. Some inteactions may occur between\r\n"
                       "instances of the program."),
        Platform::MsgButtons::OkCancel, Platform::MsgIcon::None,
        QStringLiteral("Provisional Feature"));
    if (answer != Platform::MsgResult::Cancel)
        emit newWindowRequested();
}

void FormMainCore::mnuExit_Click()
{
    trapped("exit", [this] { emit closeRequested(); });
}

void FormMainCore::showAspectSlider(const QString &message)
{
    controls.Slider1Visible = true;
    controls.LBLStatus = QStringLiteral("Press Escape to Stop Adjustment");
    // The slider and the hint must be on the screen before the message, which holds this method
    // until it is answered.
    touch();
    Platform::prompter().message(message, Platform::MsgButtons::Ok);
}

void FormMainCore::mnuAdjustAspect_Click()
{
    showAspectSlider(QStringLiteral(" F12 also allows you to set the vertical map aspect using "
                                    "the slider control. Press escape to remove the adjustment."));
}

void FormMainCore::mnuShowTelescopePanel_Click()
{
    state.settings.ShowTelescopePanel = !state.settings.ShowTelescopePanel;
    Platform::SaveSetting(kApp, kSettings, QStringLiteral("ShowTelescopePanel"),
                          state.settings.ShowTelescopePanel ? QStringLiteral("True")
                                                            : QStringLiteral("False"));
    controls.mnuShowTelescopePanelChecked = state.settings.ShowTelescopePanel;
    controls.FrameRotVisible = state.settings.ShowTelescopePanel;
    // The panel's visibility reaches the widgets first; the layout that follows can then count the
    // panel in or out.
    touch();
    if (m_ui)
        m_ui->layoutPass();
}

void FormMainCore::mnuResetView_Click()
{
    map().ResetView(0);
    touch();
}

void FormMainCore::Form_KeyDown(int keyCode)
{
    ViewSet &v = views();
    if (keyCode == vbKeyF2) {
        // F2 steps back through the stored views and F3 forward. Both redraw only when the number
        // has really changed.
        if (v.CurrentView > 0) {
            --v.CurrentView;
            refreshView();
        }
    }
    if (keyCode == vbKeyF3) {
        // The bound is tested before the next record is looked at, so the last view never reads
        // beyond the array. A record not in use ends the way forward.
        if (v.CurrentView < ViewSet::kViewCount - 1 &&
            v.Views[static_cast<size_t>(v.CurrentView + 1)].inUse()) {
            ++v.CurrentView;
            refreshView();
        }
    }
    if (keyCode == vbKeyF4)
        catalog().mnuFindObject_Click();
    if (keyCode == vbKeyF12)
        showAspectSlider(QStringLiteral(" F12 allows you to set the vertical map aspect using the "
                                        "slider control. Press escape to remove the adjustment."));
    // Scrolling changes the map service's picture; the window is asked to repaint at once. Without
    // a window the scroll still takes place.
    auto scrolled = [this] {
        if (m_ui)
            m_ui->repaintMap();
    };
    if (keyCode == vbKeyLeft) {
        map().ScrollLeft();
        scrolled();
    }
    if (keyCode == vbKeyRight) {
        map().ScrollRight();
        scrolled();
    }
    if (keyCode == vbKeyUp) {
        map().ScrollUp();
        scrolled();
    }
    if (keyCode == vbKeyDown) {
        map().ScrollDown();
        scrolled();
    }
}

void FormMainCore::Form_KeyPress(int charCode)
{
    // 27 is the Escape character.
    if (charCode != 27)
        return;
    // Set on every Escape, whether or not the aspect slider is showing, so that running work can
    // see it and stop.
    state.AbortRequested = true;
    if (controls.Slider1Visible) {
        controls.Slider1Visible = false;
        controls.LBLStatus.clear();
        touch();
    }
}

void FormMainCore::Form_MouseMove()
{
    // The pointer has left the map, so the readouts that belong to it go, each with its caption: 5
    // is "Mer.Transit", 9 "Beam Transit" and 6 "FITS Val.". While tracking, the transit is the
    // tracked object's and stays.
    if (controls.LBLNextTransitVisible && !state.Tracking) {
        controls.LBLNextTransitVisible = false;
        controls.Label1Visible[5] = false;
        controls.LBLNextBeamTransitVisible = false;
        controls.Label1Visible[9] = false;
    }
    if (controls.LBLBKGVisible) {
        controls.LBLBKGVisible = false;
        controls.Label1Visible[6] = false;
    }
    touch();
}

void FormMainCore::Slider1_MouseUp(int value)
{
    controls.Slider1Value = value;
    if (m_ui)
        m_ui->layoutPass();
    Platform::SaveSetting(kApp, kSettings, QStringLiteral("AspectY"), QString::number(value));
}

void FormMainCore::cmdLocal_Click()
{
    SkyMap::SharedState &shared = SkyMap::sharedState();
    // Every window's button and picker follow (followSharedState).
    shared.setShowLocalTime(!shared.ShowLocalTime);
}

void FormMainCore::followSharedState()
{
    if (state.Closing)
        return;
    const SkyMap::SharedState &shared = SkyMap::sharedState();
    controls.cmdLocal = shared.ShowLocalTime ? QStringLiteral("Local") : QStringLiteral("UT");
    // While loading, the mode is left alone, because Form_Load() sets it and starts the timer
    // itself. A map that answers true has already followed the change.
    if (!state.Loading && !map().followSharedState()) {
        const bool fixedShown = controls.cmdTime == QLatin1String("Fixed Time");
        // The two are equal exactly when the button is out of date: real time on with "Fixed Time"
        // shown, or real time off without it. A window already in step is skipped, so its timer is
        // not started afresh.
        if (shared.RealTimeMode == fixedShown) {
            controls.cmdTime =
                shared.RealTimeMode ? QStringLiteral("Real Time") : QStringLiteral("Fixed Time");
            controls.cmdUpdateSkyTimeVisible = !shared.RealTimeMode;
            controls.mnuRealTimeChecked = shared.RealTimeMode;
            views().current().RealTime = vbFlag(shared.RealTimeMode);
            if (shared.RealTimeMode)
                Timer1.start();
            else
                Timer1.stop();
        }
    }
    touch();
}

void FormMainCore::cmdConnectToScope_Click()
{
    // An open socket is enough to make the click a disconnect, even if the state does not yet say
    // connected; otherwise it would begin a second connection.
    if (telescope().socketConnected() || state.Connected)
        telescope().DisconnectFromScope();
    else
        telescope().ConnectToTelescope();
    telescope().UpdateTaskMenus();
    touch();
}

void FormMainCore::cmdHideTaskList_Click()
{
    controls.LVVisible = !controls.LVVisible;
    controls.cmdHideTaskList =
        controls.LVVisible ? QStringLiteral("Hide Task List") : QStringLiteral("Show Task List");
    // The list's new visibility is announced before the layout and the focus change, both of which
    // depend on it.
    touch();
    if (m_ui) {
        m_ui->layoutPass();
        m_ui->focusTaskListOrMap(controls.LVVisible);
    }
}

void FormMainCore::cmdDomeSize_Click()
{
    if (state.DomeLarge) {
        controls.cmdDomeSize = QStringLiteral("^");
        controls.cmdDomeSizeToolTip = QStringLiteral("Enlarge Dome View");
        state.DomeLarge = false;
    } else {
        controls.cmdDomeSizeToolTip = QStringLiteral("Shrink Dome View");
        controls.cmdDomeSize = QStringLiteral("v");
        state.DomeLarge = true;
    }
    touch();
    // DomeLarge is already switched at this point. The inset gets its size, then its place, and
    // the redraw comes last so that it is made for the new size.
    map().SizeDome();
    map().PositionDomeView();
    refreshView();
    if (m_ui)
        m_ui->afterDomeResize();
}

void FormMainCore::cmdBeamChar_Click()
{
    map().mnuBeamCharacteristics_Click();
}

void FormMainCore::cmdBeamList_Click()
{
    catalog().GetBeamSources();
}

void FormMainCore::cmdListScreen_Click()
{
    info().DoInfo(true);
}

// ---- What the settings and display options reach of this window ------------------

void WindowOptionsHost::ClearTelescope()
{
    m_core.telescope().ClearTelescope();
}

void WindowOptionsHost::LoadTelescopeDefinition(const QString &path)
{
    m_core.telescope().LoadTelescopeDefinition(path);
}

void WindowOptionsHost::setConnectPending(bool pending)
{
    // The connection is not made here; the next clock tick takes the mark and connects, so loading
    // settings does not wait for a telescope.
    m_core.state.ConnectPending = pending;
}

void WindowOptionsHost::setAspectSlider(qint32 value)
{
    // Held to 0 to 60, so a stored 75 becomes 60. The value is set with the slider hidden, as no
    // adjustment is going on.
    m_core.controls.Slider1Value = std::clamp(value, 0, 60);
    m_core.controls.Slider1Visible = false;
}

void WindowOptionsHost::LoadObserver(const QString &path)
{
    m_core.observer().LoadObserver(path, true);
}

double WindowOptionsHost::ObserverLongitude() const
{
    return SkyMap::sharedState().ObserverLongitude;
}

double WindowOptionsHost::ObserverLatitude() const
{
    return SkyMap::sharedState().ObserverLatitude;
}

double WindowOptionsHost::TimeZone() const
{
    // This window's own zone. ObserverTimeZone() below gives the shared one, and UpdateTZBias()
    // copies the first to the second.
    return m_core.state.TimeZone;
}

void WindowOptionsHost::LoadHorizonFile(const QString &path)
{
    m_core.catalog().LoadHorizonFile(path);
}

bool WindowOptionsHost::LoadBackground(const QString &path)
{
    return m_core.map().LoadBackground(path);
}

void WindowOptionsHost::LoadBackgroundColors()
{
    m_core.map().LoadBackgroundColors();
}

void WindowOptionsHost::setMapBackColor(qint32 color)
{
    m_core.map().setMapBackColor(color);
}

void WindowOptionsHost::LoadSources(const QString &path)
{
    m_core.catalog().LoadSources(path);
}

void WindowOptionsHost::setSourceFileCaption(const QString &caption)
{
    m_core.controls.mnuSourceFile = caption;
}

void WindowOptionsHost::LoadPulsars(const QString &path)
{
    m_core.catalog().LoadPulsars(path);
}

void WindowOptionsHost::UpdateTZBias()
{
    ModuleHorizel::UpdateTZBias();
    // Passing the zone on through the shared state lets the other windows' pickers follow it.
    SkyMap::sharedState().setObserverTimeZone(m_core.state.TimeZone);
}

void WindowOptionsHost::UpdateObserverLabel()
{
    m_core.observer().UpdateObserverLabel();
}

void WindowOptionsHost::RefreshView()
{
    m_core.refreshView();
}

void WindowOptionsHost::ZoomTo(double ra1, double ra2, double dec1, double dec2)
{
    m_core.map().ZoomTo(MapLimits{ra1, ra2, dec1, dec2});
}

void WindowOptionsHost::SetViewtoMeridian()
{
    m_core.map().SetViewtoMeridian();
}

void WindowOptionsHost::SetViewtoBeam()
{
    m_core.map().SetViewtoBeam();
}

void WindowOptionsHost::PositionDomeView()
{
    m_core.map().PositionDomeView();
}

void WindowOptionsHost::SetFixedTime()
{
    m_core.SetFixedTime();
}

void WindowOptionsHost::setPickerDate(double dateTime)
{
    // Takes the same path as a date typed by the user, so the map and the picker get the same
    // value.
    m_core.DTPick_Change(dateTime);
    m_core.touch();
}

bool WindowOptionsHost::ShowLocalTime() const
{
    return SkyMap::sharedState().ShowLocalTime;
}

double WindowOptionsHost::ObserverTimeZone() const
{
    return SkyMap::sharedState().ObserverTimeZone;
}

QImage WindowOptionsHost::mapPicture(bool withBeam, double lmstHours)
{
    return m_core.map().mapPicture(withBeam, lmstHours);
}

QImage WindowOptionsHost::domePicture()
{
    return m_core.map().domePicture();
}

void WindowOptionsHost::optionChecksChanged()
{
    m_core.syncOptionFlags();
}

void FormMainCore::syncOptionFlags()
{
    // The readout formats are module flags of the angle texts; the settings keep the
    // stored option, the module the one the texts are written with.
    ModuleHorizel::ShowALTAZhhmmss = state.settings.ShowALTAZhhmmss;
    // These flags belong to the whole process, so every window's angle texts follow the one set
    // last. They are set before the map hears of the change, because what it writes then already
    // uses them.
    ModuleHorizel::ShowRADEChhmmss = state.settings.ShowRADEChhmmss;
    map().optionsChanged();
    touch();
}

void StoreSettingsService::GetDefaults()
{
    SettingsIO::GetDefaults(m_core.options());
    // Loading fills only the window's settings; without this step the readouts would keep the
    // earlier angle format and the map the earlier options.
    m_core.syncOptionFlags();
}

void StoreSettingsService::SaveDefaults()
{
    SettingsIO::SaveDefaults(m_core.options());
}

} // namespace Horizel
