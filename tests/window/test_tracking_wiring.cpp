// Tracking, Place Beam and the DDE link through the real main window on the real map:
// without a telescope, linked to the real control point (fake driver behind it) on
// loopback, and with a DDE telescope whose items another process reads and pokes.
#include "TelescopeWindowTest.h"

#include "ControlPointTestSupport.h"

#include "window/FormMain.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowInfo.h"
#include "window/WindowTelescope.h"

#include "telescopeeditor/TelescopeCreator.h"

#include "astro/Astronomy_Funcs.h"
#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "info/SourceList.h"
#include "platform/Internet.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/Wait.h"
#include "skymap/MapView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTimer>

using namespace Horizel;

namespace {

class TrackingWiringTest : public TelescopeWindowTest
{
protected:
    void SetUp() override
    {
        TelescopeWindowTest::SetUp();
        Platform::setOnlineOverride(false);
    }
    void TearDown() override
    {
        TelescopeWindowTest::TearDown();
        Info::SourceList().resize(1);
        Platform::setOnlineOverride(std::nullopt);
    }

    // A definition written by the real editor, remembered for the next start-up.
    QString useDefinition(const QString &name, bool dde, int port, const QString &password,
                          bool nonPositionReporting = false)
    {
        const QString path = writeDefinition({name, dde, QString::number(port), password, {}, {}});
        if (nonPositionReporting) {
            // The editor has no box for it; the definition file has the key.
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::Append));
            f.write("NONPOSITIONREPORTING = True\r\n");
        }
        set("LastTelescopeLoaded", path);
        return path;
    }

    // The real window on the real map and telescope client; task editing accepts.
    Horizel::FormMain *open()
    {
        auto *w = new Horizel::FormMain(&skyWindowServices);
        w->core().Form_Load();
        w->applyControls();
        service(w).taskLink().editImmediateTask = [this](TaskList::Task &) {
            ++edited;
            return true;
        };
        service(w).setControlPointStarter([] { return true; }, [] { return false; });
        return w;
    }
    static WindowTelescopeService &service(Horizel::FormMain *w)
    {
        return dynamic_cast<WindowTelescopeService &>(w->core().telescope());
    }
    static SkyMapService &sky(Horizel::FormMain *w)
    {
        return dynamic_cast<SkyMapService &>(w->core().map());
    }
    // The map's selected point on a sky point.
    static void pointAt(Horizel::FormMain *w, double ra, double dec)
    {
        sky(w).runOnMap([&](SkyMap::MapView &m) {
            m.PointerX = m.RA2Pix(ra);
            m.PointerY = static_cast<float>(m.Dec2Pix(dec));
        });
    }
    static QPointF pointer(Horizel::FormMain *w) { return *w->core().map().pointerRADec(); }
    // Elevation and azimuth of a sky point for the window's observer and view.
    static std::pair<double, double> elAz(Horizel::FormMain *w, double ra, double dec)
    {
        double el = 0;
        double az = 0;
        const SkyMap::SharedState &shared = SkyMap::sharedState();
        ModuleHorizel::ConvertALTAZRADEC(shared.ObserverLatitude, shared.ObserverLongitude,
                                         w->core().views().current().LMST, ra, dec, el, az, 0);
        return {el, az};
    }
    static bool visible(Horizel::FormMain *w, const char *item)
    {
        return w->menuItem(QString::fromLatin1(item))->isVisible();
    }
    // A listed object for the source list's commands.
    static int listObject(const QString &name, double ra, double dec)
    {
        QVector<Info::SourceListEntry> &list = Info::SourceList();
        list.resize(1);
        Info::SourceListEntry e;
        e.RA = ra;
        e.Dec = dec;
        e.setShortName(name);
        list.append(e);
        return 1;
    }
    static bool waitFor(const std::function<bool()> &done, int ms = 20000)
    {
        return Platform::waitUntil(done, ms) == Platform::WaitResult::Done;
    }

    int edited = 0;
};

} // namespace

TEST_F(TrackingWiringTest, TrackAndStopWithoutATelescope)
{
    Horizel::FormMain *w = open();
    FormMainCore &core = w->core();
    WindowTelescopeService &t = service(w);
    // From fixed time: tracking follows the clock.
    core.SetFixedTime();
    ASSERT_FALSE(SkyMap::sharedState().RealTimeMode);
    for (const char *item : {"mnuTrack", "mnuPlaceBeam", "mnuDomeTrack", "mnuDomePlaceBeam"})
        EXPECT_TRUE(w->menuItem(QString::fromLatin1(item))->isEnabled()) << item;
    EXPECT_FALSE(visible(w, "mnuStopTracking"));

    pointAt(w, 5.5, 22.0);
    const QPointF at = pointer(w);
    w->menuItem(QStringLiteral("mnuTrack"))->trigger();
    const MainWindowState &s = core.state;
    EXPECT_TRUE(s.Tracking);
    EXPECT_DOUBLE_EQ(s.TrackingRA, at.x());
    EXPECT_DOUBLE_EQ(s.TrackingDec, at.y());
    EXPECT_EQ(s.TrackingName, QString());
    EXPECT_TRUE(SkyMap::sharedState().RealTimeMode);
    EXPECT_TRUE(core.Timer1.isActive());
    EXPECT_FALSE(core.controls.DTPickEnabled);
    EXPECT_TRUE(core.controls.cmdStopTrackingVisible);
    EXPECT_TRUE(w->control(QStringLiteral("cmdStopTracking"))->isEnabled());
    EXPECT_TRUE(visible(w, "mnuStopTracking"));
    for (const char *item : {"mnuTrack", "mnuResetView", "mnuMoveToMeridian", "mnuCenterHere"})
        EXPECT_FALSE(visible(w, item)) << item;
    EXPECT_TRUE(visible(w, "mnuPlaceBeam"));
    EXPECT_EQ(edited, 0) << "nothing is composed without a telescope";

    // The clock shows the tracked point in the status line.
    clock.advanceSecs(1);
    core.Timer1_Timer();
    EXPECT_EQ(core.controls.LBLStatus,
              QStringLiteral("Tracking Mode  RA ") + ModuleHorizel::FormatRA(s.TrackingRA) +
                  QStringLiteral("  DEC ") + ModuleHorizel::FormatDEC(s.TrackingDec));

    // Stop: the items come back, the picker stays off in real time.
    qobject_cast<QAbstractButton *>(w->control(QStringLiteral("cmdStopTracking")))->click();
    EXPECT_FALSE(s.Tracking);
    EXPECT_FALSE(core.controls.cmdStopTrackingVisible);
    EXPECT_FALSE(visible(w, "mnuStopTracking"));
    for (const char *item : {"mnuTrack", "mnuResetView", "mnuMoveToMeridian", "mnuCenterHere"})
        EXPECT_TRUE(visible(w, item)) << item;
    EXPECT_EQ(core.controls.mnuRealTimeChecked, isSet(core.views().current().RealTime));
    EXPECT_FALSE(core.controls.DTPickEnabled);
    EXPECT_TRUE(core.Timer1.isActive());
    EXPECT_DOUBLE_EQ(s.TrackingRA, at.x()) << "the tracked point is kept";
    // Not tracking: the clock leaves the status line alone.
    core.controls.LBLStatus = QStringLiteral("kept");
    core.ShowStatus();
    EXPECT_EQ(core.controls.LBLStatus, QStringLiteral("kept"));

    // The source list's "Track" names the object; the dome's "Track" takes the dome
    // pointer's point and no name.
    const int entry = listObject(QStringLiteral("3C48"), 1.628, 33.16);
    t.TrackThisObject(entry);
    EXPECT_EQ(s.TrackingName, QStringLiteral("3C48"));
    EXPECT_DOUBLE_EQ(s.TrackingRA, 1.628);
    sky(w).PointerRA = 3.25;
    sky(w).PointerDec = -12.5;
    w->menuItem(QStringLiteral("mnuDomeTrack"))->trigger();
    EXPECT_TRUE(s.Tracking);
    EXPECT_DOUBLE_EQ(s.TrackingRA, 3.25);
    EXPECT_DOUBLE_EQ(s.TrackingDec, -12.5);
    EXPECT_EQ(s.TrackingName, QString());
    w->menuItem(QStringLiteral("mnuStopTracking"))->trigger();
    EXPECT_FALSE(s.Tracking);
    core.Form_Unload();
}

TEST_F(TrackingWiringTest, PlaceBeamWithoutATelescopeMovesTheBeamOnTheMap)
{
    Horizel::FormMain *w = open();
    FormMainCore &core = w->core();
    const MainWindowState &s = core.state;
    core.views().current().ShowBeam = 0;
    pointAt(w, core.views().current().LMST, 0.0);
    const QPointF at = pointer(w);
    w->menuItem(QStringLiteral("mnuPlaceBeam"))->trigger();
    // The map keeps the beam by its elevation and azimuth: RA and Dec come back from them.
    EXPECT_NEAR(s.BeamRA, at.x(), 1e-6);
    EXPECT_NEAR(s.BeamDEC, at.y(), 1e-6);
    const auto [el, az] = elAz(w, at.x(), at.y());
    EXPECT_DOUBLE_EQ(s.settings.BeamAlt, el);
    EXPECT_DOUBLE_EQ(s.settings.BeamAz, az);
    EXPECT_EQ(core.controls.txtMoveToALT, NumberPicture::format(el, QStringLiteral("#0.00")));
    EXPECT_EQ(core.controls.txtMoveToAZ, NumberPicture::format(az, QStringLiteral("##0.00")));
    EXPECT_TRUE(isSet(core.views().current().ShowBeam));
    EXPECT_EQ(edited, 0);
    // The DDE item follows the boxes.
    EXPECT_EQ(service(w).TrackingData(),
              *DdeText::trackingData(core.controls.txtMoveToAZ, core.controls.txtMoveToALT));

    // From the dome: at the map place of the dome pointer's arrow, not the map pointer.
    const double arrowRa = at.x() - 1.0;
    sky(w).runOnMap([&](SkyMap::MapView &m) {
        sky(w).MapArrowX = m.RA2Pix(arrowRa);
        sky(w).MapArrowY = m.Dec2Pix(10.0);
    });
    w->menuItem(QStringLiteral("mnuDomePlaceBeam"))->trigger();
    EXPECT_NEAR(s.BeamRA, arrowRa, 0.1);
    EXPECT_NEAR(s.BeamDEC, 10.0, 0.5);

    // The source list's "Move Beam To" places the beam on the listed object.
    auto &info = dynamic_cast<WindowInfoService &>(core.info());
    ASSERT_TRUE(static_cast<bool>(info.placeBeam));
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuListMoveBeamTo"))->isEnabled());
    const int entry = listObject(QStringLiteral("3C48"), at.x() + 0.5, 20.0);
    info.MoveBeamToObject(entry);
    EXPECT_NEAR(s.BeamRA, at.x() + 0.5, 0.1);
    EXPECT_NEAR(s.BeamDEC, 20.0, 0.5);
    core.Form_Unload();
}

TEST_F(TrackingWiringTest, TrackAndPlaceBeamLinkedToTheRealControlPoint)
{
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    useDefinition(QStringLiteral("Dish"), false, scope.cp.port, QStringLiteral("QUORL"));
    Horizel::FormMain *w = open();
    FormMainCore &core = w->core();
    WindowTelescopeService &t = service(w);
    const MainWindowState &s = core.state;
    w->menuItem(QStringLiteral("mnuConnectToScope"))->trigger();
    ASSERT_TRUE(s.Connected);
    ASSERT_TRUE(t.socketConnected());
    ASSERT_FALSE(s.telescope.TelescopeDriverID.isEmpty());
    ASSERT_EQ(t.linkState().TaskRunState, 0);

    // Place Beam, nothing running: the immediate AZEL task goes to the control point,
    // which moves the antenna; the map's beam waits for the reported position.
    pointAt(w, core.views().current().LMST - 0.5, 5.0);
    const QPointF at = pointer(w);
    const auto [el, az] = elAz(w, at.x(), at.y());
    const double beamAzBefore = s.settings.BeamAz;
    const qsizetype logFrom = scope.fakeLog().size();
    w->menuItem(QStringLiteral("mnuPlaceBeam"))->trigger();
    EXPECT_EQ(edited, 1);
    EXPECT_FALSE(t.ManualMovePending);
    EXPECT_EQ(s.settings.BeamAz, beamAzBefore);
    EXPECT_EQ(core.controls.txtMoveToAZ, NumberPicture::format(az, QStringLiteral("##0.00")));
    ASSERT_TRUE(waitFor([&] {
        return !scope.cp.core.Tasks.empty() && scope.cp.core.Tasks[0] &&
               scope.cp.core.Tasks[0]->TaskType == QLatin1String("AZEL");
    }));
    const Telescope::clsRotatorTask &sent = *scope.cp.core.Tasks[0];
    EXPECT_EQ(sent.ObjectName, QStringLiteral("AZEL"));
    EXPECT_NEAR(sent.AZ, az, 1e-6);
    EXPECT_NEAR(sent.EL, el, 1e-6);
    EXPECT_TRUE(waitFor([&] {
        return scope.fakeLogSince(logFrom).contains(QStringLiteral("GotoAZ"));
    })) << scope.fakeLog().toStdString();
    EXPECT_TRUE(waitFor([&] { return std::abs(s.settings.BeamAz - az) < 1.0; }))
        << s.settings.BeamAz << " " << az;
    EXPECT_EQ(s.settings.BeamAz, t.linkState().ReportedAZ);
    EXPECT_TRUE(waitFor([&] { return t.linkState().TaskRunState == 0; }));

    // Track a listed object: its name and planet code go with the TRACK task.
    const int entry = listObject(QStringLiteral("3C48"), 1.628, 33.16);
    t.TrackThisObject(entry);
    EXPECT_TRUE(s.Tracking);
    EXPECT_EQ(edited, 2);
    ASSERT_TRUE(waitFor([&] {
        return scope.cp.core.Tasks[0] && scope.cp.core.Tasks[0]->TaskType == QLatin1String("TRACK");
    }));
    EXPECT_EQ(scope.cp.core.Tasks[0]->ObjectName, QStringLiteral("3C48"));
    EXPECT_EQ(scope.cp.core.Tasks[0]->Pnum,
              Astronomy_Funcs::PlanetCodeFromName(QStringLiteral("3C48")));
    ASSERT_TRUE(waitFor([&] { return t.linkState().TaskRunState == -1; }))
        << t.linkState().TaskRunState;

    // While it tracks there, Place Beam is refused.
    const int messagesBefore = static_cast<int>(prompts.messages().size());
    w->menuItem(QStringLiteral("mnuPlaceBeam"))->trigger();
    ASSERT_EQ(prompts.messages().size(), messagesBefore + 1);
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Stop Tasks Running before manual move."));
    EXPECT_EQ(edited, 2);

    // Stop Tracking: STOPTASKS goes at once, the window leaves tracking without waiting,
    // and the control point's answer ends the run state.
    w->menuItem(QStringLiteral("mnuStopTracking"))->trigger();
    EXPECT_FALSE(s.Tracking);
    EXPECT_FALSE(visible(w, "mnuStopTracking"));
    EXPECT_TRUE(waitFor([&] { return t.linkState().TaskRunState == 0; }));
    EXPECT_FALSE(scope.cp.core.RunningTasks);

    // Tracking that the control point ends by itself ends in the window too.
    pointAt(w, 1.628, 33.16);
    w->menuItem(QStringLiteral("mnuTrack"))->trigger();
    ASSERT_TRUE(waitFor([&] { return t.linkState().TaskRunState == -1; }));
    ASSERT_TRUE(s.Tracking);
    t.client().sendLine(QStringLiteral("STOPTASKS:"));
    EXPECT_TRUE(waitFor([&] { return !s.Tracking; }));
    EXPECT_TRUE(core.Timer1.isActive());
    EXPECT_TRUE(visible(w, "mnuTrack"));
    core.Form_Unload();
}

TEST_F(TrackingWiringTest, PlaceBeamOnATelescopeThatReportsNoPositionMovesTheBeamAtOnce)
{
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    useDefinition(QStringLiteral("Dish"), false, scope.cp.port, QStringLiteral("QUORL"), true);
    Horizel::FormMain *w = open();
    FormMainCore &core = w->core();
    WindowTelescopeService &t = service(w);
    const MainWindowState &s = core.state;
    ASSERT_TRUE(s.telescope.NonPositionReporting);
    w->menuItem(QStringLiteral("mnuConnectToScope"))->trigger();
    ASSERT_TRUE(s.Connected);
    pointAt(w, core.views().current().LMST + 0.25, 15.0);
    const QPointF at = pointer(w);
    w->menuItem(QStringLiteral("mnuPlaceBeam"))->trigger();
    EXPECT_EQ(edited, 1);
    // The map keeps the beam by its elevation and azimuth: RA and Dec come back from them.
    EXPECT_NEAR(s.BeamRA, at.x(), 1e-6);
    EXPECT_NEAR(s.BeamDEC, at.y(), 1e-6);
    EXPECT_TRUE(waitFor([&] {
        return !scope.cp.core.Tasks.empty() && scope.cp.core.Tasks[0] &&
               scope.cp.core.Tasks[0]->TaskType == QLatin1String("AZEL");
    }));
    EXPECT_TRUE(t.socketConnected());
    core.Form_Unload();
}

TEST_F(TrackingWiringTest, ASeparateProcessReadsAndPokesTheDdeItems)
{
    useDefinition(QStringLiteral("Local"), true, 5566, QString());
    Horizel::FormMain *w = open();
    FormMainCore &core = w->core();
    WindowTelescopeService &t = service(w);
    ASSERT_TRUE(core.state.telescope.TelescopeIsDDE);
    ASSERT_TRUE(t.ddeLink().isListening());
    const QString path = t.ddeLink().path();
    EXPECT_EQ(path, DdeLink::serverPath(core.state.Tag));

    // Place Beam composes the immediate task (the DDE telescope has no control point)
    // and puts the requested position into TrackingData.
    pointAt(w, core.views().current().LMST, 20.0);
    w->menuItem(QStringLiteral("mnuPlaceBeam"))->trigger();
    EXPECT_EQ(edited, 1);
    const QString requested =
        *DdeText::trackingData(core.controls.txtMoveToAZ, core.controls.txtMoveToALT);
    EXPECT_EQ(t.TrackingData(), requested);
    EXPECT_TRUE(requested.startsWith(QStringLiteral("AZ")));

    auto runProbe = [&](const QStringList &steps, const std::function<void()> &onReady = {}) {
        QProcess probe;
        probe.setProgram(QStringLiteral(DDE_PROBE_PATH));
        probe.setArguments(QStringList{path} + steps);
        probe.start();
        EXPECT_TRUE(probe.waitForStarted(30000));
        QByteArray out;
        bool ready = false;
        waitFor(
            [&] {
                out += probe.readAllStandardOutput();
                if (!ready && out.contains("READY\n") && onReady) {
                    ready = true;
                    onReady();
                }
                return probe.state() == QProcess::NotRunning;
            },
            60000);
        out += probe.readAllStandardOutput();
        EXPECT_EQ(probe.exitCode(), 0) << out.toStdString();
        QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines;
    };

    QStringList lines = runProbe({QStringLiteral("REQUEST TrackingData"),
                                  QStringLiteral("POKE ReportALTAZ AZ123.4 EL45.6"),
                                  QStringLiteral("REQUEST ReportALTAZ")});
    ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("DATA TrackingData ") + requested);
    EXPECT_EQ(lines[1], QStringLiteral("ACK POKE ReportALTAZ"));
    // The poked text is taken into the panel and the item left empty for the next report.
    EXPECT_EQ(lines[2], QStringLiteral("DATA ReportALTAZ ")) << "emptied by its change";
    EXPECT_TRUE(t.ReportALTAZ().isEmpty());
    EXPECT_EQ(core.controls.LBLAntAz, QStringLiteral("123.4"));
    EXPECT_EQ(core.controls.LBLAntALT, QStringLiteral("45.6"));
    auto *antAz = qobject_cast<QLabel *>(w->control(QStringLiteral("LBLAntAz")));
    ASSERT_NE(antAz, nullptr);
    EXPECT_EQ(antAz->text(), QStringLiteral("123.4"));

    // Blanks after the keys change neither box; a text without "EL" only the azimuth.
    lines = runProbe({QStringLiteral("POKE ReportALTAZ AZ 1.5 EL 2.5"),
                      QStringLiteral("POKE ReportALTAZ AZ200.5"),
                      QStringLiteral("REQUEST ReportALTAZ")});
    EXPECT_EQ(lines, QStringList({QStringLiteral("ACK POKE ReportALTAZ"),
                                  QStringLiteral("ACK POKE ReportALTAZ"),
                                  QStringLiteral("DATA ReportALTAZ ")}));
    EXPECT_EQ(core.controls.LBLAntAz, QStringLiteral("200.5"));
    EXPECT_EQ(core.controls.LBLAntALT, QStringLiteral("45.6"));

    // Advise: the new requested position reaches the other process when it changes; an
    // impossible one changes nothing.
    lines = runProbe({QStringLiteral("ADVISE TrackingData"), QStringLiteral("@next")}, [&] {
        core.controls.txtMoveToAZ = QStringLiteral("361");
        core.controls.txtMoveToALT = QStringLiteral("30");
        t.UpdateDDE();
        EXPECT_EQ(t.TrackingData(), requested);
        core.controls.txtMoveToAZ = QStringLiteral("45");
        t.UpdateDDE();
    });
    EXPECT_EQ(lines,
              QStringList({QStringLiteral("ACK ADVISE TrackingData"), QStringLiteral("READY"),
                           QStringLiteral("DATA TrackingData AZ045.0 EL30.0")}));
    core.Form_Unload();
}

TEST_F(TrackingWiringTest, WithoutTheDdeStateAPokedTextStaysAndChangesNothing)
{
    Horizel::FormMain *w = open();
    FormMainCore &core = w->core();
    WindowTelescopeService &t = service(w);
    ASSERT_FALSE(core.state.telescope.TelescopeIsDDE);
    core.controls.LBLAntAz = QStringLiteral("AZ");
    t.pokeReportALTAZ(QStringLiteral("AZ123.4 EL45.6"));
    EXPECT_EQ(t.ReportALTAZ(), QStringLiteral("AZ123.4 EL45.6"));
    EXPECT_EQ(core.controls.LBLAntAz, QStringLiteral("AZ"));
    core.Form_Unload();
}

TEST_F(TrackingWiringTest, PlaceBeamWaitsForTheManualMoveUnderWay)
{
    // A DDE telescope: linked without a control point.
    useDefinition(QStringLiteral("Local"), true, 5566, QString());
    Horizel::FormMain *w = open();
    FormMainCore &core = w->core();
    WindowTelescopeService &t = service(w);
    ASSERT_TRUE(core.state.Connected);
    pointAt(w, core.views().current().LMST, 10.0);

    // The other move ends a little later: this one shows that it waits, then runs.
    t.ManualMovePending = true;
    QString shownMeanwhile;
    QTimer::singleShot(100, &core, [&] {
        shownMeanwhile = t.LBLRotStat();
        t.ManualMovePending = false;
    });
    w->menuItem(QStringLiteral("mnuPlaceBeam"))->trigger();
    EXPECT_EQ(shownMeanwhile, QStringLiteral("Manual Move Pending"));
    EXPECT_EQ(edited, 1);
    EXPECT_FALSE(t.ManualMovePending);

    // Escape gives the waiting one up: nothing is composed. An Escape pressed before the
    // wait began does not count.
    core.Form_KeyPress(27);
    t.ManualMovePending = true;
    QTimer::singleShot(100, &core, [&] { core.Form_KeyPress(27); });
    QTimer::singleShot(5000, &core, [&] { t.ManualMovePending = false; });
    w->menuItem(QStringLiteral("mnuPlaceBeam"))->trigger();
    EXPECT_EQ(edited, 1);
    t.ManualMovePending = false;
    core.Form_Unload();
}

TEST_F(TrackingWiringTest, ARemoteTelescopesClockAndSiteReachEveryViewOnce)
{
    Horizel::FormMain *w = open();
    FormMainCore &core = w->core();
    WindowTelescopeService &t = service(w);
    TelescopeSettings &scope = core.state.telescope;
    scope.TelescopeName = QStringLiteral("Far Dish");
    scope.TelescopeIsRemote = true;
    ViewSet &views = core.views();
    views.Views[3] = views.Views[0];
    const double stored = views.Views[3].ViewDate;
    const double now = FormMainCore::clockUT();
    TaskReportParser &parser = t.taskLink().parser();
    parser.ROT_ParseLine(QStringLiteral("LATITUDE: 52.5"));
    parser.ROT_ParseLine(QStringLiteral("LONGITUDE: 355.25"));
    const double ahead = now + 2.0 / 24.0;
    const QString line = QStringLiteral("TIME: ") + QString::number(ahead, 'f', 8);
    parser.ROT_ParseLine(line);
    for (int i : {0, 3, 20}) {
        EXPECT_EQ(views.Views[i].Latitude, 52.5) << i;
        EXPECT_EQ(views.Views[i].Longitude, 355.25) << i;
    }
    EXPECT_NEAR(views.Views[3].ViewDate, stored + 2.0 / 24.0, 1e-6);
    EXPECT_EQ(SkyMap::sharedState().ObserverLatitude, 52.5);
    EXPECT_EQ(SkyMap::sharedState().ObserverLongitude, 355.25);
    // The observer caption names the telescope.
    EXPECT_TRUE(core.controls.LBLObserver.contains(QStringLiteral("Far Dish")))
        << core.controls.LBLObserver.toStdString();
    // The same clock again moves the views no further.
    parser.ROT_ParseLine(line);
    EXPECT_NEAR(views.Views[3].ViewDate, stored + 2.0 / 24.0, 1e-6);

    // A site no view can hold is never taken: the views keep theirs, and a view saved
    // after it loads back.
    parser.ROT_ParseLine(QStringLiteral("LONGITUDE: 1e300"));
    parser.ROT_ParseLine(QStringLiteral("TIME: ") + QString::number(ahead + 1.0 / 24.0, 'f', 8));
    parser.ROT_ParseLine(QStringLiteral("LATITUDE: -1e300"));
    parser.ROT_ParseLine(QStringLiteral("TIME: ") + QString::number(ahead + 2.0 / 24.0, 'f', 8));
    EXPECT_EQ(views.Views[0].Longitude, 355.25);
    EXPECT_EQ(views.Views[0].Latitude, 52.5);
    EXPECT_EQ(SkyMap::sharedState().ObserverLongitude, 355.25);
    const QString path = QDir(Platform::programFolder()).filePath(QStringLiteral("far.hlv"));
    prompts.answer(path);
    w->menuItem(QStringLiteral("mnuSaveView"))->trigger();
    views.Views[0].Longitude = 1.0;
    prompts.answer(path);
    w->menuItem(QStringLiteral("mnuLoadView"))->trigger();
    for (const QString &m : prompts.messages())
        EXPECT_FALSE(m.contains(QStringLiteral("error"))) << m.toStdString();
    EXPECT_EQ(views.Views[0].Longitude, 355.25);
    core.Form_Unload();
}

// Tracking the Sun below the horizon: the control point refuses the move and stops the
// task the same moment. The state line over the status list keeps the reason until
// something new replaces it.
TEST_F(TrackingWiringTest, TheReasonATrackIsRefusedStaysOnTheStateLine)
{
    // Night at the window's observer and at the control point's site.
    clock.set(QDateTime(QDate(2026, 12, 15), QTime(7, 0, 0), Qt::UTC));
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    useDefinition(QStringLiteral("Dish"), false, scope.cp.port, QStringLiteral("QUORL"));
    Horizel::FormMain *w = open();
    w->show();
    FormMainCore &core = w->core();
    WindowTelescopeService &t = service(w);
    const MainWindowState &s = core.state;
    w->menuItem(QStringLiteral("mnuConnectToScope"))->trigger();
    ASSERT_TRUE(s.Connected);
    auto *stateLine = qobject_cast<QLabel *>(w->control(QStringLiteral("LBLRotStat")));
    ASSERT_NE(stateLine, nullptr);
    auto shown = [&] {
        w->applyControls();
        return stateLine->text();
    };
    auto story = [&] { return t.statusLog().entries().join(u'\n').toStdString(); };

    // "Track" on the Sun's place on the map.
    double sunRa = 0;
    double sunDec = 0;
    ModuleHorizel::PlanetRADEC(FormMainCore::clockUT(), 10, sunRa, sunDec);
    pointAt(w, sunRa, sunDec);
    const qsizetype from = t.statusLog().entries().size();
    w->menuItem(QStringLiteral("mnuTrack"))->trigger();
    ASSERT_TRUE(waitFor([&] { return !s.Tracking; })) << story();
    const QStringList said = t.statusLog().entries().mid(from);
    qsizetype reason = -1;
    for (qsizetype k = 0; k < said.size() && reason < 0; ++k) {
        if (said.at(k).startsWith(
                QStringLiteral("07:00:00  Move Error:  Elevation out of range -")))
            reason = k;
    }
    ASSERT_GE(reason, 0) << story();
    EXPECT_EQ(said.indexOf(QStringLiteral("07:00:00  Tasks Stopped at Control Point.")), reason + 1)
        << story();
    const QString why = said.at(reason).mid(10);
    EXPECT_EQ(shown().toStdString(), why.toStdString()) << story();
    EXPECT_EQ(stateLine->toolTip(), why);
    // The clock's tick changes nothing there.
    clock.advanceSecs(2);
    core.Timer1_Timer();
    EXPECT_EQ(shown().toStdString(), why.toStdString()) << story();

    // Something new replaces it: a track above the horizon starts, and the user's stop.
    clock.advanceSecs(1);
    pointAt(w, 6.75, 80.0);
    w->menuItem(QStringLiteral("mnuTrack"))->trigger();
    ASSERT_TRUE(waitFor([&] { return t.linkState().TaskRunState == -1; })) << story();
    EXPECT_TRUE(shown().contains(QStringLiteral("Init Task  0 TRACK"))) << story();
    w->menuItem(QStringLiteral("mnuStopTracking"))->trigger();
    EXPECT_TRUE(waitFor([&] {
        return shown() == QStringLiteral("Tasks Stopped at Control Point.");
    })) << story();
    core.Form_Unload();
}
