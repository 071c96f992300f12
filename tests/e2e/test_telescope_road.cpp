// The whole telescope road with real programs: the main window of this process (wired as
// Horizel1 wires it, offscreen) logs on to HL_Control_Point_1 running as its own process on
// loopback, which runs a real driver program that moves a stand-in device: a rotator on a
// pseudo-terminal for the serial driver, the LabJack driver's own simulator, a PstRotator
// peer on loopback UDP, a loopback Alpaca telescope for the ASCOM driver.
//
// Every chain goes through the same course, with one set of processes: the window sends a
// task list and runs it (the device turns to the targets and the window's telescope panel
// follows), stops it in the middle of a move, loses its driver in the middle of a move
// (killed), has the control point load the telescope again, meets a limit, and shuts the
// control point down from the window, leaving no program behind.
//
// Every wait is bounded. A failure names the hop of the road that failed.
#include "RoadDevices.h"
#include "RoadProcesses.h"
#include "RoadWindow.h"

#include "AlpacaSimulator.h"
#include "LabJackFiles.h"
#include "QtPrinting.h"

#include "window/FormMain.h"
#include "window/FormMainCore.h"
#include "window/ProcessState.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowTelescope.h"

#include "astro/ModuleHorizel.h"
#include "platform/Internet.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "skymap/MapView.h"
#include "telescope/TaskList.h"
#include "telescope/TaskRecord.h"
#include "web/ControlPointMarker.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <memory>

using namespace Road;

namespace {

constexpr int kMoveMs = 30000;

// Where the antenna stands at start, the course's targets, and the azimuth limit: the
// device's mechanical end (where it has a limit switch) or the end of the definition's
// azimuth range (where it has none).
constexpr double kStartAz = 10, kStartEl = 20;
constexpr double kFirstAz = 40, kFirstEl = 30;
constexpr double kFarAz = 200, kFarEl = 30;
constexpr double kLimitEnd = 250, kBeyondLimitAz = 300;
// Far from wherever the stop left the antenna, so that the move is long enough to kill
// its driver in the middle of it.
constexpr double kKillAz = 230;

// What a chain is made of, and what the test can see of its device.
struct Chain
{
    QString driver;
    QString deviceIni;
    // The definition's azimuth range: 360 where the device has its own limit switch,
    // else ending at kLimitEnd.
    bool limitSwitch = false;
    // The device was told to go to this azimuth (seen at the device, or where the device
    // lives inside the driver, in the driver's own reports).
    std::function<bool(double az)> commanded;
    std::function<bool()> moving;
    // Stop commands the device has received (-1: not seen there).
    std::function<int()> stops;
    std::function<QString()> trace;
};

QString number2(double v)
{
    return QString::number(v, 'f', 2);
}

class TelescopeRoad : public ::testing::Test
{
protected:
    void SetUp() override { prepareQuietWindowStart(); }
    void TearDown() override
    {
        if (m_window)
            delete m_window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- the definition both programs read ----
    QString writeDefinition(const Chain &chain)
    {
        const QString folder = Platform::programPath(QStringLiteral("Telescopes"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Road.TDF");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString range = chain.limitSwitch ? QStringLiteral("360") : number2(kLimitEnd);
        f.write(QStringLiteral("NAME = Road\r\nIP = 127.0.0.1\r\nPORT = %1\r\nSHUTDOWN = True\r\n"
                               "ALLOWAZFLIP = False\r\nAZERR = 0.5\r\nELERR = 0.5\r\nELMIN = 0\r\n"
                               "ELRANGE = 90\r\nAZMIN = 0\r\nAZRANGE = %2\r\nMOTORSEQUENCE = 1\r\n"
                               "AZTIMEOUT = 30\r\nELTIMEOUT = 30\r\nLATITUDE = 52.5\r\n"
                               "LONGITUDE = 355.25\r\nPARKAZ = 180\r\nPARKEL = 80\r\n"
                               "EWBW = 3\r\nNSBW = 4\r\nDELAY = 0\r\nDEVICEINI = %3\r\n"
                               "DRIVER = %4\r\n")
                    .arg(cp.port)
                    .arg(range, chain.deviceIni, chain.driver)
                    .toLatin1());
        return path;
    }

    // ---- the window ----
    // The control point started on the chain's definition with its driver, the window
    // opened on that definition and logged on, the antenna's start position on its panel.
    // The user confirms each immediate task in its editor as it opens; `edited` counts them.
    void connectWindowOnChain(const Chain &chain, int &edited, Horizel::FormMain **window)
    {
        const QString definition = writeDefinition(chain);
        QString why;
        ASSERT_TRUE(cp.start(definition, &why)) << kCPToDriver << why.toStdString();
        ASSERT_GT(cp.waitForDriver(), 0) << kCPToDriver << story(chain);
        *window = &openWindow(definition);
        service().setControlPointStarter([] { return ControlPointMarker::isRunning(); },
                                         [] { return false; });
        service().taskLink().editImmediateTask = [&edited](Horizel::TaskList::Task &) {
            ++edited;
            return true;
        };
        SkyMap::sharedState().RealTimeMode = true;
        item("mnuConnectToScope")->trigger();
        ASSERT_TRUE(core().state.Connected) << kClientToCP << story(chain);
        ASSERT_TRUE(panelShowsAz(kStartAz, 1.0)) << kBack << story(chain);
    }

    Horizel::FormMain &openWindow(const QString &definition)
    {
        Platform::SaveSetting(StartUp::kApp, StartUp::kSettings,
                              QStringLiteral("LastTelescopeLoaded"), definition);
        Platform::SyncSettings(StartUp::kApp);
        m_window = Horizel::FormMain::open(&Horizel::skyWindowServices);
        // Every colour the panel's azimuth takes, also those that last one line only
        // (a limit reached, then the motor off in the same breath).
        Horizel::TaskReportParser &parser = service().taskLink().parser();
        parser.changed = [this, shown = parser.changed] {
            const QColor back = service().panel().LBLAntAzBack;
            if (azColours.isEmpty() || azColours.last() != back)
                azColours.append(back);
            if (shown)
                shown();
        };
        // The north-south beam width closes every status burst of the control point.
        parser.beamWidth = [this, given = parser.beamWidth](bool eastWest, double width) {
            if (!eastWest)
                ++burstsEnded;
            if (given)
                given(eastWest, width);
        };
        return *m_window;
    }
    Horizel::FormMainCore &core() { return m_window->core(); }
    Horizel::WindowTelescopeService &service()
    {
        return *dynamic_cast<Horizel::WindowTelescopeService *>(&core().telescope());
    }
    QAction *item(const char *name) { return m_window->menuItem(QString::fromLatin1(name)); }
    // The window's status list, for checks and failure messages.
    QString statusText() { return service().statusLog().entries().join(u'\n'); }
    bool statusSays(const QString &part, qsizetype from = 0)
    {
        const QStringList &e = service().statusLog().entries();
        for (qsizetype i = from; i < e.size(); ++i) {
            if (e.at(i).contains(part))
                return true;
        }
        return false;
    }
    qsizetype statusMark() { return service().statusLog().entries().size(); }
    // The azimuth the telescope panel shows (its label), as a number; NaN when it shows
    // none.
    double panelAz()
    {
        auto *label = qobject_cast<QLabel *>(m_window->control(QStringLiteral("LBLAntAz")));
        bool ok = false;
        const double v = label ? label->text().trimmed().toDouble(&ok) : 0.0;
        return ok ? v : std::nan("");
    }
    bool panelShowsAz(double az, double tolerance)
    {
        return waitFor([&] { return std::fabs(panelAz() - az) <= tolerance; }, kMoveMs);
    }
    int runState() { return service().linkState().TaskRunState; }

    // What went on, for failure messages.
    std::string story(const Chain &chain)
    {
        return ("\n--- window status:\n" + statusText() + "\n--- window's message boxes:\n" +
                prompts.messages().join(u'\n') +
                "\n--- panel azimuth: " + QString::number(panelAz()) + "  reported AZ " +
                QString::number(service().linkState().ReportedAZ) + "\n--- device:\n" +
                (chain.trace ? chain.trace() : QString()) + "\n--- control point log:\n" +
                ControlPointProcess::log() + "\n--- control point output:\n" + cp.output())
            .toStdString();
    }

    // ---- the task list ----
    static Telescope::clsRotatorTask azel(double az, double el, const char *duration)
    {
        Telescope::clsRotatorTask t;
        t.TaskType = QStringLiteral("AZEL");
        t.ObjectName = QStringLiteral("AZEL");
        t.Pnum = -1;
        t.StartType = QStringLiteral("IMMEDIATE");
        t.setStartVal(Telescope::TaskValue(QStringLiteral("00:00:00")));
        t.StopType = QStringLiteral("DURATION");
        t.StopVal = Telescope::TaskValue(QString::fromLatin1(duration));
        t.AZ = az;
        t.EL = el;
        return t;
    }
    // Makes `tasks` the window's list and sends it; true once the control point holds it.
    bool sendList(const QList<Telescope::clsRotatorTask> &tasks)
    {
        Horizel::TaskList &list = service().taskList();
        list.resetTasks();
        for (int i = 0; i < tasks.size(); ++i)
            list.AddTaskToList(tasks.at(i), i + 1);
        service().taskLink().ROT_UpdateTasksOnDriver();
        return service().taskLink().Rot_GetNumTasksLoaded() == tasks.size();
    }
    // The Telescope menu's run item, as the user chooses it.
    void runOrStop() { item("mnuRunAutomation")->trigger(); }

    // ---- the course ----
    void runCourse(Chain &chain);
    void chooseAtAControlPointWithoutATelescope(const Chain &chain);

    ControlPointProcess cp;
    Platform::ScriptedPrompter prompts;
    QList<QColor> azColours;
    int burstsEnded = 0;

private:
    QPointer<Horizel::FormMain> m_window;
};

void TelescopeRoad::runCourse(Chain &chain)
{
    const QString definition = writeDefinition(chain);
    QString why;
    ASSERT_TRUE(cp.start(definition, &why)) << kCPToDriver << why.toStdString();
    const qint64 driverPid = cp.waitForDriver();
    ASSERT_GT(driverPid, 0) << kCPToDriver << "the control point runs no "
                            << chain.driver.toStdString() << story(chain);

    // ---- log-on: the window connects and its panel shows where the antenna stands ----
    Horizel::FormMain &window = openWindow(definition);
    (void)window;
    ASSERT_EQ(service().telescope().TelescopeName, QStringLiteral("Road"));
    // The window finds the running control point by its marker, as Horizel1 does; it must
    // never start one of its own here (that one would outlive the test).
    int startsAsked = 0;
    service().setControlPointStarter([] { return ControlPointMarker::isRunning(); },
                                     [&] { return ++startsAsked < 0; });
    item("mnuConnectToScope")->trigger();
    EXPECT_EQ(startsAsked, 0) << kClientToCP << "the window did not find the running control point";
    ASSERT_TRUE(core().state.Connected)
        << kClientToCP << "the window did not log on" << story(chain)
        << "\n--- prompts: " << prompts.messages().join(u'\n').toStdString();
    EXPECT_EQ(service().telescope().TelescopeDriverID.isEmpty(), false)
        << kCPToDriver << story(chain);
    ASSERT_TRUE(panelShowsAz(kStartAz, 1.0))
        << kBack << "the panel never showed the start azimuth" << story(chain);

    // ---- run: the device turns to the first target and the panel follows ----
    {
        SCOPED_TRACE("run");
        ASSERT_TRUE(
            sendList({azel(kFirstAz, kFirstEl, "00:00:04"), azel(kFarAz, kFarEl, "01:00:00")}))
            << kClientToCP << "the control point does not hold the list" << story(chain);
        runOrStop();
        ASSERT_EQ(runState(), 1) << kClientToCP << "the run did not start" << story(chain);
        ASSERT_TRUE(waitFor([&] { return chain.commanded(kFirstAz); }, kMoveMs))
            << kDriverToDevice << "no move to " << kFirstAz << " reached the device"
            << story(chain);
        ASSERT_TRUE(panelShowsAz(kFirstAz, 1.0))
            << kBack << "the panel never showed the first target" << story(chain);
        EXPECT_EQ(runState(), 1) << story(chain);
    }

    // ---- stop: in the middle of the move to the far target ----
    {
        SCOPED_TRACE("stop");
        ASSERT_TRUE(waitFor([&] { return chain.commanded(kFarAz) && chain.moving(); }, kMoveMs))
            << kDriverToDevice << "the device never moved toward " << kFarAz << story(chain);
        const int stopsBefore = chain.stops();
        runOrStop();
        ASSERT_TRUE(waitFor([&] { return runState() == 0; }, 20000))
            << kClientToCP << "the run did not stop" << story(chain);
        EXPECT_TRUE(waitFor([&] { return !chain.moving(); }, 20000))
            << kDriverToDevice << "the device kept moving" << story(chain);
        if (stopsBefore >= 0) {
            EXPECT_GT(chain.stops(), stopsBefore)
                << kDriverToDevice << "no stop reached the device" << story(chain);
        }
        // The panel shows where it stopped, short of the far target.
        Platform::waitFor(1500);
        const double stoppedAt = panelAz();
        EXPECT_LT(stoppedAt, kFarAz - 5) << kBack << story(chain);
        EXPECT_GT(stoppedAt, kFirstAz - 1) << kBack << story(chain);
        EXPECT_EQ(service().taskLink().Rot_GetNumTasksLoaded(), 2)
            << kClientToCP << "the stop lost the list" << story(chain);
    }

    // ---- the driver killed in the middle of a move ----
    {
        SCOPED_TRACE("driver killed");
        ASSERT_TRUE(
            sendList({azel(kKillAz, kFirstEl, "01:00:00"), azel(kFirstAz, kFirstEl, "01:00:00")}))
            << kClientToCP << story(chain);
        const qsizetype mark = statusMark();
        runOrStop();
        ASSERT_EQ(runState(), 1) << kClientToCP << "the run did not start" << story(chain);
        ASSERT_TRUE(waitFor([&] { return chain.commanded(kKillAz) && chain.moving(); }, kMoveMs))
            << kDriverToDevice << "the device never moved toward " << kKillAz << story(chain);
        ASSERT_EQ(cp.drivers(), std::set<qint64>{driverPid}) << kCPToDriver << story(chain);
        ASSERT_EQ(::kill(static_cast<pid_t>(driverPid), SIGKILL), 0);
        // Told, and the run ended long before the move's time-out of 30 s.
        EXPECT_TRUE(waitFor(
            [&] {
                return statusSays(QStringLiteral("Driver program ") + chain.driver +
                                      QStringLiteral(" ended unexpectedly"),
                                  mark);
            },
            15000))
            << kCPToDriver << "the control point did not report its driver's end" << story(chain);
        ASSERT_TRUE(waitFor([&] { return runState() == 0; }, 15000))
            << kClientToCP << "the run went on without a driver" << story(chain);
        EXPECT_TRUE(processEnded(driverPid));
        EXPECT_TRUE(cp.running()) << kCPToDriver << "the control point ended with its driver";
        // The list is kept.
        EXPECT_EQ(service().taskLink().Rot_GetNumTasksLoaded(), 2)
            << kClientToCP << "the control point lost its list" << story(chain);
    }

    // ---- the telescope loaded again ----
    qint64 again = 0;
    {
        SCOPED_TRACE("load again");
        const qsizetype mark = statusMark();
        const int bursts = burstsEnded;
        service().taskLink().ROT_UpdateTelescope();
        again = cp.waitForDriver(driverPid);
        ASSERT_GT(again, 0) << kCPToDriver << "the telescope did not load again" << story(chain);
        ASSERT_TRUE(waitFor(
            [&] { return statusSays(QStringLiteral("Connected to ") + chain.driver, mark); },
            20000))
            << kCPToDriver << "the driver did not connect to its device again" << story(chain);
        // The control point's answer to the load ends with its status burst; what the
        // window sends before it has read that burst would meet stale answers.
        ASSERT_TRUE(waitFor([&] { return burstsEnded > bursts; }, 20000))
            << kBack << "no status after the load" << story(chain);
    }

    // ---- a limit ----
    {
        SCOPED_TRACE("limit");
        const qsizetype mark = statusMark();
        const qsizetype colours = azColours.size();
        ASSERT_TRUE(sendList({azel(kBeyondLimitAz, kFirstEl, "01:00:00")}))
            << kClientToCP << story(chain);
        runOrStop();
        ASSERT_EQ(runState(), 1) << kClientToCP << "the run did not start" << story(chain);
        if (chain.limitSwitch) {
            // The device stops at its end and its switch closes: the panel's azimuth turns red.
            ASSERT_TRUE(
                waitFor([&] { return azColours.mid(colours).contains(QColor(Qt::red)); }, kMoveMs))
                << kBack << "the limit switch never showed on the panel" << story(chain);
            EXPECT_TRUE(panelShowsAz(kLimitEnd, 1.0)) << kBack << story(chain);
        } else {
            // The control point refuses the move: nothing reaches the device.
            ASSERT_TRUE(waitFor(
                [&] { return statusSays(QStringLiteral("Azimuth out of range"), mark); }, 20000))
                << kClientToCP << "the refusal never reached the window" << story(chain);
            EXPECT_FALSE(chain.commanded(kBeyondLimitAz))
                << kDriverToDevice << "a move beyond the limit reached the device" << story(chain);
        }
        runOrStop();
        ASSERT_TRUE(waitFor([&] { return runState() == 0; }, 20000))
            << kClientToCP << "the run did not stop" << story(chain);
    }

    // ---- the control point shut down from the window ----
    {
        SCOPED_TRACE("shut-down");
        item("mnuDisconnectFromScope")->trigger();
        EXPECT_FALSE(core().state.Connected);
        int code = -1;
        EXPECT_TRUE(cp.waitForExit(30000, &code))
            << kClientToCP << "the control point did not end cleanly (exit code " << code << ")"
            << story(chain);
        EXPECT_TRUE(waitFor([&] { return processEnded(again); }, 10000))
            << kCPToDriver << "the driver program was left behind" << story(chain);
        EXPECT_TRUE(processEnded(driverPid));
    }
}

// Programs like this build's, with one more driver: `name` runs the fake driver with
// `delay` (its "delay:<call>:<ms>" word). The programs are looked for there while it lives.
class ProgramsWithAScriptedDriver
{
public:
    ProgramsWithAScriptedDriver(const QString &name, const QByteArray &delay)
        : m_keptBin(qgetenv("HORIZEL_BIN_DIR"))
    {
        const QString real = Platform::binFolder();
        if (!m_bin.isValid() ||
            !QDir().mkpath(m_bin.path() + QStringLiteral("/TelescopeDrivers")) ||
            !QFile::link(real + QStringLiteral("/libHLHelper.so"),
                         m_bin.path() + QStringLiteral("/libHLHelper.so")))
            return;
        QFile script(m_bin.path() + QStringLiteral("/TelescopeDrivers/") + name);
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write("#!/bin/sh\nexec '" + real.toUtf8() + "/TelescopeDrivers/Fake_Axis_Driver' '" +
                     delay + "' \"$@\"\n");
        script.close();
        m_made = script.error() == QFileDevice::NoError &&
                 script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
        qputenv("HORIZEL_BIN_DIR", m_bin.path().toUtf8());
    }
    ~ProgramsWithAScriptedDriver() { qputenv("HORIZEL_BIN_DIR", m_keptBin); }
    ProgramsWithAScriptedDriver(const ProgramsWithAScriptedDriver &) = delete;
    ProgramsWithAScriptedDriver &operator=(const ProgramsWithAScriptedDriver &) = delete;

    bool made() const { return m_made; }

private:
    QTemporaryDir m_bin;
    QByteArray m_keptBin;
    bool m_made = false;
};

} // namespace

TEST_F(TelescopeRoad, SerialDriverWithARotatorOnAPseudoTerminal)
{
    SerialRotator device;
    ASSERT_TRUE(device.ok()) << "no pseudo-terminal here";
    device.axes.speed = 40;
    device.axes.azHighEnd = kLimitEnd;
    device.axes.place(kStartAz, kStartEl);
    Chain chain;
    chain.driver = QStringLiteral("Serial_Axis_Driver");
    chain.deviceIni = device.deviceIni(1500);
    chain.limitSwitch = true;
    chain.commanded = [&](double az) {
        return device.commands.contains("AZ" +
                                        QByteArray::number(az, 'f', 1).rightJustified(5, '0'));
    };
    chain.moving = [&] { return device.axes.moving(); };
    chain.stops = [&] { return device.axes.stops; };
    chain.trace = [&] {
        QByteArray shown = device.received.right(600);
        shown.replace('\r', "<CR>");
        return QString::fromLatin1(shown);
    };
    runCourse(chain);
}

TEST_F(TelescopeRoad, LabJackDriverWithItsSimulator)
{
    // The azimuth limit switch on D5 closes at the simulated axis' end.
    LabJackFiles::write("LIMIT AZ MAX D5 1=ON\r\nDEVICE SIMULATOR\r\nSIM SPEED 40\r\n"
                        "SIM READ MS 5\r\nSIM AZ START " +
                        QByteArray::number(kStartAz) + "\r\nSIM EL START " +
                        QByteArray::number(kStartEl) + "\r\nSIM AZ HIGH END " +
                        QByteArray::number(kLimitEnd) + "\r\n");
    Chain chain;
    chain.driver = QStringLiteral("LabJackAxisDriver");
    chain.limitSwitch = true;
    // The device lives inside the driver: what it does shows in the driver's reports,
    // which the window receives through the control point.
    chain.moving = [&] { return service().panel().LBLAntAzBack == QColor(Qt::green); };
    chain.commanded = [&](double az) {
        // The control point names the target before it moves; the driver's motor lamp
        // shows the move, and the reported position its end.
        return service().taskLink().runItems().txtMoveToAZ == number2(az) &&
               (chain.moving() || std::fabs(service().linkState().ReportedAZ - az) <= 1.0);
    };
    chain.stops = [] { return -1; };
    runCourse(chain);
}

TEST_F(TelescopeRoad, PstDriverWithAPeerOnLoopbackUdp)
{
    PstPeer peer;
    ASSERT_TRUE(peer.bound);
    peer.axes.speed = 40;
    peer.axes.place(kStartAz, kStartEl);
    Chain chain;
    chain.driver = QStringLiteral("PstAxisDriver");
    chain.deviceIni = peer.deviceIni();
    chain.commanded = [&](double az) {
        return peer.commands.contains(
            "GA:" + QByteArray::number(az, 'f', 2).rightJustified(6, '0') + '\r');
    };
    chain.moving = [&] { return peer.axes.moving(); };
    chain.stops = [&] { return peer.axes.stops; };
    chain.trace = [&] {
        QStringList shown;
        for (const QByteArray &c : std::as_const(peer.commands))
            shown << QString::fromLatin1(c).trimmed();
        return shown.join(u' ');
    };
    runCourse(chain);
}

// The panel's reported boxes and the map's beam take only positions the antenna reported.
// The beam the user placed is not shown as reported, nor moved, while PstRotator has not
// answered a read; its first answer fills the boxes and moves the beam; once the driver has
// ended the boxes are blank again.
TEST_F(TelescopeRoad, ThePanelShowsOnlyPositionsTheAntennaReported)
{
    PstPeer peer;
    ASSERT_TRUE(peer.bound);
    peer.answerReads = false;
    peer.axes.place(123, 45);
    Chain chain;
    chain.driver = QStringLiteral("PstAxisDriver");
    chain.deviceIni = peer.deviceIni();
    const QString definition = writeDefinition(chain);
    QString why;
    ASSERT_TRUE(cp.start(definition, &why)) << kCPToDriver << why.toStdString();
    const qint64 driverPid = cp.waitForDriver();
    ASSERT_GT(driverPid, 0) << kCPToDriver << story(chain);
    Horizel::FormMain &window = openWindow(definition);
    const auto label = [&window](const char *name) {
        auto *l = qobject_cast<QLabel *>(window.control(QString::fromLatin1(name)));
        return l ? l->text() : QStringLiteral("<no label>");
    };

    // Not connected: the beam the user placed is drawn, and nothing shows as reported.
    auto &s = core().state.settings;
    s.BeamAz = 100;
    s.BeamAlt = 50;
    core().map().RedrawAntennas();
    core().touch();
    QCoreApplication::processEvents();
    EXPECT_EQ(label("LBLAntAz"), QString());
    EXPECT_EQ(label("LBLAntALT"), QString());

    // Connected before the device answers: still nothing reported, the beam where it was.
    service().setControlPointStarter([] { return ControlPointMarker::isRunning(); },
                                     [] { return false; });
    item("mnuConnectToScope")->trigger();
    ASSERT_TRUE(core().state.Connected) << kClientToCP << story(chain);
    EXPECT_TRUE(statusSays(QStringLiteral("Initial data received."))) << story(chain);
    Platform::waitFor(2500);
    EXPECT_EQ(label("LBLAntAz"), QString()) << story(chain);
    EXPECT_EQ(label("LBLAntALT"), QString()) << story(chain);
    EXPECT_EQ(s.BeamAz, 100);
    EXPECT_EQ(s.BeamAlt, 50);

    // The device answers: the boxes show its position and the beam goes there.
    peer.answerReads = true;
    ASSERT_TRUE(panelShowsAz(123, 0.01)) << kBack << story(chain);
    EXPECT_TRUE(waitFor([&] { return label("LBLAntALT") == QStringLiteral("45.00"); }, 10000))
        << story(chain);
    EXPECT_EQ(s.BeamAz, 123);
    EXPECT_EQ(s.BeamAlt, 45);

    // The driver ends: the boxes are blank again.
    ASSERT_EQ(::kill(static_cast<pid_t>(driverPid), SIGKILL), 0);
    EXPECT_TRUE(
        waitFor([&] { return label("LBLAntAz").isEmpty() && label("LBLAntALT").isEmpty(); }, 15000))
        << kBack << story(chain);
    EXPECT_TRUE(waitFor(
        [&] { return statusSays(QStringLiteral("The telescope driver has ended")); }, 10000))
        << story(chain);

    item("mnuDisconnectFromScope")->trigger();
    EXPECT_TRUE(cp.waitForExit(30000)) << story(chain);
}

TEST_F(TelescopeRoad, AscomDriverWithALoopbackAlpacaTelescope)
{
    AlpacaSimulator sim;
    ASSERT_TRUE(sim.listening());
    // Slews take a second; those to the far and the kill targets long enough for the stop
    // and the kill to come in the middle of them.
    sim.slewTimeMs = 1000;
    sim.altAzSlewTimeMs = [](double az) { return az == kFarAz || az == kKillAz ? 15000 : 1000; };
    sim.azimuth = kStartAz;
    sim.altitude = kStartEl;
    Chain chain;
    chain.driver = QStringLiteral("ASCOM_Axis_Driver");
    chain.deviceIni = sim.address() + QStringLiteral("|");
    chain.commanded = [&](double az) {
        for (const QString &c : sim.commands()) {
            if (c.startsWith(QLatin1String("slewtoaltaz")) &&
                c.contains(QStringLiteral("Azimuth=") + QString::number(az)))
                return true;
        }
        return false;
    };
    chain.moving = [&] { return sim.slewing(); };
    chain.stops = [&] {
        return static_cast<int>(sim.commands().filter(QStringLiteral("abortslew")).size());
    };
    chain.trace = [&] { return sim.commands().join(u'\n'); };
    runCourse(chain);
}

// The Horizel1 program itself, as a process: with "connect on start-up" it logs on to the
// running control point by itself and takes over the task list the control point holds.
// (Only a window can compose tasks, so the chains above drive the window in this process.)
TEST_F(TelescopeRoad, Horizel1ConnectsOnStartUpAndTakesTheControlPointsList)
{
    LabJackFiles::write("DEVICE SIMULATOR\r\nSIM READ MS 5\r\nSIM AZ START 10\r\n"
                        "SIM EL START 20\r\n");
    Chain chain;
    chain.driver = QStringLiteral("LabJackAxisDriver");
    chain.limitSwitch = true;
    const QString definition = writeDefinition(chain);
    QString why;
    ASSERT_TRUE(cp.start(definition, &why)) << kCPToDriver << why.toStdString();
    const qint64 driverPid = cp.waitForDriver();
    ASSERT_GT(driverPid, 0) << kCPToDriver << "the control point runs no driver"
                            << ControlPointProcess::log().toStdString();
    {
        // Another client leaves a list of two tasks there.
        LineClient loader(cp.port);
        ASSERT_TRUE(loader.logOn()) << kClientToCP << loader.lines.join(u'\n').toStdString();
        for (int slot = 1; slot <= 2; ++slot)
            loader.send(Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), slot,
                                                      azel(20.0 * slot, 30, "01:00:00")));
        loader.send(QStringLiteral("NUMTASKS?"));
        ASSERT_TRUE(loader.waitForPrefix(QStringLiteral("NUMTASKS: 2")))
            << kClientToCP << loader.lines.join(u'\n').toStdString();
    }

    auto set = [](const char *key, const QString &value) {
        Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key), value);
    };
    set("ConnectToScopeOnStartUp", QStringLiteral("True"));
    set("LastTelescopeLoaded", definition);
    set("KeepAlogs", QStringLiteral("True"));
    Platform::SyncSettings(StartUp::kApp);
    QProcess horizel;
    horizel.setProcessChannelMode(QProcess::MergedChannels);
    horizel.start(Platform::binFolder() + QStringLiteral("/Horizel1"), {});
    ASSERT_TRUE(horizel.waitForStarted(20000)) << horizel.errorString().toStdString();
    // Its automation log tells how the log-on went.
    auto automationLog = [] {
        QString text;
        const QDir folder(Platform::programPath(QStringLiteral("TelescopeLogs")));
        for (const QFileInfo &f : folder.entryInfoList({QStringLiteral("*.alg")}, QDir::Files)) {
            QFile file(f.absoluteFilePath());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromLatin1(file.readAll());
        }
        return text;
    };
    const bool tookList = waitFor(
        [&] { return automationLog().contains(QStringLiteral(" 2 tasks received.")); }, 90000);
    const QString output = QString::fromLocal8Bit(horizel.readAll());
    // It found the running control point: it started none of its own.
    EXPECT_TRUE(childrenOf(horizel.processId()).empty()) << kClientToCP;
    horizel.terminate();
    if (!horizel.waitForFinished(10000)) {
        horizel.kill();
        horizel.waitForFinished(5000);
    }
    EXPECT_TRUE(tookList) << kClientToCP << "Horizel1 did not log on and take the list"
                          << "\n--- its automation log:\n"
                          << automationLog().toStdString() << "\n--- its output:\n"
                          << output.toStdString() << "\n--- control point log:\n"
                          << ControlPointProcess::log().toStdString();
    EXPECT_TRUE(automationLog().contains(QStringLiteral("Initial data received.")));
    EXPECT_FALSE(automationLog().contains(QStringLiteral("QUORL")));

    // The control point is shut down by a client; its driver goes with it.
    LineClient closer(cp.port);
    ASSERT_TRUE(closer.logOn()) << kClientToCP << closer.lines.join(u'\n').toStdString();
    closer.send(QStringLiteral("UNLOADCP"));
    int code = -1;
    EXPECT_TRUE(cp.waitForExit(30000, &code)) << kClientToCP << "exit code " << code;
    EXPECT_TRUE(waitFor([&] { return processEnded(driverPid); }, 10000))
        << kCPToDriver << "the driver program was left behind";
}

// A control point started with no telescope: the user chooses the definition from the
// window's Telescope menu, and the control point loads it once, with no error box, however
// the window's log-on steps interleave with the driver's start.
void TelescopeRoad::chooseAtAControlPointWithoutATelescope(const Chain &chain)
{
    QDir(Platform::programPath(QStringLiteral("TelescopeLogs"))).removeRecursively();
    const QString definition = writeDefinition(chain);
    QString why;
    ASSERT_TRUE(cp.start(QString(), &why)) << kClientToCP << why.toStdString();
    ASSERT_TRUE(cp.drivers().empty());

    openWindow(QString());
    service().setControlPointStarter([] { return ControlPointMarker::isRunning(); },
                                     [] { return false; });
    // Telescope > Telescope, the definition chosen in the dialog.
    prompts.answer(definition);
    item("mnuSelectTelescope")->trigger();
    ASSERT_TRUE(core().state.Connected) << kClientToCP << story(chain);
    const auto loads = [] {
        return ControlPointProcess::log(-1).count(QStringLiteral("Loaded Telescope: "));
    };
    ASSERT_TRUE(waitFor([&] { return loads() >= 1; }, 30000))
        << kCPToDriver << "the telescope was never loaded" << story(chain);
    // The window's question for the name after its log-on is answered once the load has
    // ended: what it hears then asks for no second load.
    ASSERT_TRUE(waitFor(
        [&] { return statusSays(QStringLiteral("Telescope at Control Point: Road")); }, 30000))
        << kClientToCP << story(chain);
    // The load ends with a status burst (its driver line follows the name): from then on
    // the control point reads what comes, and a question sent now is read behind anything
    // the window sent on what it heard. Once it is in the log, a second load would show.
    const auto burstAfterLoad = [&] {
        bool named = false;
        for (const QString &entry : service().statusLog().entries()) {
            named = named || entry.contains(QStringLiteral("Telescope at Control Point: Road"));
            if (named && entry.contains(QStringLiteral("Telescope driver version: ")))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitFor(burstAfterLoad, 30000)) << kClientToCP << story(chain);
    const auto probes = [] { return ControlPointProcess::log(-1).count(QStringLiteral("MOVE?")); };
    const qsizetype probesBefore = probes();
    ASSERT_TRUE(service().client().sendLine(QStringLiteral("MOVE?")));
    ASSERT_TRUE(waitFor([&] { return probes() > probesBefore; }, 30000))
        << kClientToCP << "the control point never read the question" << story(chain);
    EXPECT_EQ(loads(), 1) << kCPToDriver << story(chain);
    EXPECT_FALSE(
        ControlPointProcess::log(-1).contains(QStringLiteral("There was an error loading")))
        << kCPToDriver << "the control point showed a load error" << story(chain);
    EXPECT_FALSE(statusSays(QStringLiteral("Could not load"))) << kClientToCP << story(chain);
    EXPECT_TRUE(statusSays(QStringLiteral("Connected to ") + chain.driver))
        << kCPToDriver << story(chain);
    EXPECT_EQ(cp.drivers().size(), 1u) << kCPToDriver << story(chain);
    EXPECT_TRUE(prompts.messages().isEmpty()) << story(chain);

    // The definition says SHUTDOWN: the control point ends with the link.
    item("mnuDisconnectFromScope")->trigger();
    EXPECT_TRUE(cp.waitForExit(30000)) << kClientToCP << story(chain);
}

TEST_F(TelescopeRoad, ChoosingALabJackTelescopeLoadsItAtAControlPointWithoutOneOnce)
{
    LabJackFiles::write("DEVICE SIMULATOR\r\nSIM READ MS 5\r\nSIM AZ START 10\r\n"
                        "SIM EL START 20\r\n");
    Chain chain;
    chain.driver = QStringLiteral("LabJackAxisDriver");
    chain.limitSwitch = true;
    chooseAtAControlPointWithoutATelescope(chain);
}

TEST_F(TelescopeRoad, ChoosingATelescopeWhoseDriverConnectsSlowlyLoadsItOnce)
{
    // Programs like this build's, with a driver that takes three seconds to connect: the
    // window's whole log-on runs while the control point still loads.
    const ProgramsWithAScriptedDriver programs(QStringLiteral("SlowConnect"),
                                               "delay:ConnectToDevice:3000");
    ASSERT_TRUE(programs.made());

    Chain chain;
    chain.driver = QStringLiteral("SlowConnect");
    chain.deviceIni = QStringLiteral("PORT=1|");
    chain.limitSwitch = true;
    chooseAtAControlPointWithoutATelescope(chain);
}

// The control point waits for its driver while it starts a run (it stops the antenna
// first), and the client's question right behind its run command is handled inside that
// wait: it is told the run is on. The window gives up on a run it is told is off.
TEST_F(TelescopeRoad, AClientAskingRightBehindItsRunCommandIsToldTheRunIsOn)
{
    // Programs like this build's, with a driver whose stop takes a second and a half: the
    // scriptable fake driver.
    const ProgramsWithAScriptedDriver programs(QStringLiteral("SlowStop"), "delay:StopMoving:1500");
    ASSERT_TRUE(programs.made());

    Chain chain;
    chain.driver = QStringLiteral("SlowStop");
    chain.deviceIni = QStringLiteral("PORT=1|");
    chain.limitSwitch = true;
    QString why;
    ASSERT_TRUE(cp.start(writeDefinition(chain), &why)) << kCPToDriver << why.toStdString();
    ASSERT_GT(cp.waitForDriver(), 0) << kCPToDriver << ControlPointProcess::log().toStdString();
    LineClient client(cp.port);
    ASSERT_TRUE(client.logOn()) << kClientToCP << client.lines.join(u'\n').toStdString();
    client.send(
        Telescope::TaskRecord::format(QStringLiteral("ADDTASK:"), 1, azel(100, 40, "01:00:00")));
    const qsizetype from = client.lines.size();
    client.send(QStringLiteral("RUNTASKS:"));
    Platform::waitFor(300);
    client.send(QStringLiteral("RUNNINGTASKS?"));
    const auto answers = [&] {
        return client.lines.mid(from).filter(QRegularExpression(QStringLiteral("^RUNNINGTASKS:")));
    };
    ASSERT_TRUE(waitFor([&] { return answers().size() >= 2; }, 20000))
        << kClientToCP << client.lines.mid(from).join(u'\n').toStdString();
    EXPECT_EQ(answers().mid(0, 2), (QStringList{"RUNNINGTASKS:1", "RUNNINGTASKS:1"}))
        << kClientToCP << client.lines.mid(from).join(u'\n').toStdString();
    client.send(QStringLiteral("UNLOADCP"));
    EXPECT_TRUE(cp.waitForExit(30000));
}

// ---- Moves after a stop, on a driver that holds the stop ----------------------------
//
// The LabJack driver holds a stop (its Halted latch) and moves nothing until the host
// clears it. Every move the control point starts clears it first, so the moves that begin
// with a stop, and those a client orders after one, turn the rotator.

namespace {

const QByteArray kLabJackAt10And20 = "DEVICE SIMULATOR\r\nSIM SPEED 40\r\nSIM READ MS 5\r\n"
                                     "SIM AZ START 10\r\nSIM EL START 20\r\n";

// The value of the last line of `client` that begins with `word` ("AZIMUTH:"); NaN when
// none came.
double lastValue(const LineClient &client, const QString &word)
{
    for (qsizetype i = client.lines.size() - 1; i >= 0; --i) {
        if (client.lines.at(i).startsWith(word)) {
            bool ok = false;
            const double v = client.lines.at(i).mid(word.size()).trimmed().toDouble(&ok);
            return ok ? v : std::nan("");
        }
    }
    return std::nan("");
}

// Asks `question` ("AZIMUTH?") until the answer lies within `tolerance` of `want`.
bool answerReaches(LineClient &client, const QString &question, double want, double tolerance)
{
    const QString word = question.chopped(1) + QLatin1Char(':');
    return waitFor(
        [&] {
            client.send(question);
            Platform::waitFor(200);
            return std::fabs(lastValue(client, word) - want) <= tolerance;
        },
        kMoveMs);
}

} // namespace

TEST_F(TelescopeRoad, TheWindowsMoveBoxesAndPlaceBeamTurnALabJackRotator)
{
    LabJackFiles::write(kLabJackAt10And20);
    Chain chain;
    chain.driver = QStringLiteral("LabJackAxisDriver");
    chain.limitSwitch = true;
    int edited = 0;
    Horizel::FormMain *shownWindow = nullptr;
    ASSERT_NO_FATAL_FAILURE(connectWindowOnChain(chain, edited, &shownWindow));
    Horizel::FormMain &window = *shownWindow;

    // The move boxes: typed, and Enter in the azimuth box.
    {
        SCOPED_TRACE("move boxes");
        auto *az = qobject_cast<QLineEdit *>(window.control(QStringLiteral("txtMoveToAZ")));
        auto *alt = qobject_cast<QLineEdit *>(window.control(QStringLiteral("txtMoveToALT")));
        ASSERT_TRUE(az && alt);
        for (const auto &[box, value] : {std::pair{az, "60"}, std::pair{alt, "30"}}) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(value));
        }
        QTest::keyClick(az, Qt::Key_Return);
        EXPECT_EQ(edited, 1);
        EXPECT_TRUE(panelShowsAz(60, 1.0))
            << kDriverToDevice << "the antenna did not turn to the typed azimuth" << story(chain);
        EXPECT_TRUE(waitFor([&] { return runState() == 0; }, kMoveMs)) << story(chain);
    }

    // Place Beam on a point of the map.
    {
        SCOPED_TRACE("Place Beam");
        auto &sky = dynamic_cast<Horizel::SkyMapService &>(core().map());
        const double ra = core().views().current().LMST - 0.5;
        sky.runOnMap([&](SkyMap::MapView &m) {
            m.PointerX = m.RA2Pix(ra);
            m.PointerY = static_cast<float>(m.Dec2Pix(5.0));
        });
        const QPointF at = *core().map().pointerRADec();
        double pointRa = at.x();
        double pointDec = at.y();
        double el = 0;
        double az = 0;
        const SkyMap::SharedState &shared = SkyMap::sharedState();
        ModuleHorizel::ConvertALTAZRADEC(shared.ObserverLatitude, shared.ObserverLongitude,
                                         core().views().current().LMST, pointRa, pointDec, el, az,
                                         0);
        ASSERT_GT(el, 5.0);
        ASSERT_GT(std::fabs(az - 60), 20.0);
        item("mnuPlaceBeam")->trigger();
        EXPECT_EQ(edited, 2);
        EXPECT_TRUE(panelShowsAz(az, 1.0))
            << kDriverToDevice << "the antenna did not turn to the beam's azimuth " << az
            << story(chain);
    }
    item("mnuDisconnectFromScope")->trigger();
    EXPECT_TRUE(cp.waitForExit(30000)) << kClientToCP << story(chain);
}

// The README's serial set-up (a position read, no move delay), driven as the user drives it:
// Enter in the window's move boxes turns the rotator all the way to the typed position (the
// immediate task ends at the arrival, not with a stop a second after the command), and the
// panel shows it there.
TEST_F(TelescopeRoad, TheWindowsMoveBoxesTurnTheReadmeSerialRotatorAllTheWay)
{
    SerialRotator device;
    ASSERT_TRUE(device.ok()) << "no pseudo-terminal here";
    device.axes.speed = 10;
    device.axes.place(kStartAz, kStartEl);
    Chain chain;
    chain.driver = QStringLiteral("Serial_Axis_Driver");
    chain.deviceIni = device.readmeDeviceIni();
    chain.limitSwitch = true;
    chain.trace = [&] {
        QByteArray shown = device.received.right(600);
        shown.replace('\r', "<CR>");
        return QString::fromLatin1(shown);
    };
    int edited = 0;
    Horizel::FormMain *shownWindow = nullptr;
    ASSERT_NO_FATAL_FAILURE(connectWindowOnChain(chain, edited, &shownWindow));
    Horizel::FormMain &window = *shownWindow;

    auto *az = qobject_cast<QLineEdit *>(window.control(QStringLiteral("txtMoveToAZ")));
    auto *alt = qobject_cast<QLineEdit *>(window.control(QStringLiteral("txtMoveToALT")));
    ASSERT_TRUE(az && alt);
    for (const auto &[box, value] : {std::pair{az, "60"}, std::pair{alt, "30"}}) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(value));
    }
    QTest::keyClick(az, Qt::Key_Return);
    EXPECT_EQ(edited, 1);
    EXPECT_TRUE(waitFor(
        [&] {
            return std::fabs(device.axes.az() - 60) < 0.05 &&
                   std::fabs(device.axes.el() - 30) < 0.05;
        },
        kMoveMs))
        << kDriverToDevice << "the rotator stopped short, at AZ " << device.axes.az() << " EL "
        << device.axes.el() << story(chain);
    EXPECT_TRUE(panelShowsAz(60, 0.5)) << kBack << story(chain);
    EXPECT_TRUE(waitFor([&] { return runState() == 0; }, kMoveMs)) << story(chain);
    item("mnuDisconnectFromScope")->trigger();
    EXPECT_TRUE(cp.waitForExit(30000)) << kClientToCP << story(chain);
}

// A raw client: after a STOP: its move words turn the rotator; a move word whose value is
// not one number is refused as not a number, and nothing moves or changes.
TEST_F(TelescopeRoad, ARawClientsMoveWordsAfterAStopTurnALabJackRotator)
{
    LabJackFiles::write(kLabJackAt10And20);
    Chain chain;
    chain.driver = QStringLiteral("LabJackAxisDriver");
    chain.limitSwitch = true;
    QString why;
    ASSERT_TRUE(cp.start(writeDefinition(chain), &why)) << kCPToDriver << why.toStdString();
    ASSERT_GT(cp.waitForDriver(), 0) << kCPToDriver << story(chain);
    LineClient client(cp.port);
    ASSERT_TRUE(client.logOn()) << kClientToCP << client.lines.join(u'\n').toStdString();
    const auto said = [&] { return client.lines.join(u'\n').toStdString() + story(chain); };
    ASSERT_TRUE(answerReaches(client, QStringLiteral("AZIMUTH?"), kStartAz, 1.0)) << said();

    // Not numbers: refused, and the rotator stays where it is.
    const struct
    {
        const char *line;
        const char *reply;
    } refused[] = {
        {"AZIMUTH:nan", "MSG:AZIMUTH not a number: nan"},
        {"AZIMUTH:", "MSG:AZIMUTH not a number: "},
        {"AZIMUTH:abc", "MSG:AZIMUTH not a number: abc"},
        {"AZIMUTH:inf", "MSG:AZIMUTH not a number: inf"},
        {"AZIMUTH:12abc", "MSG:AZIMUTH not a number: 12abc"},
        {"ELEVATION:abc", "MSG:ELEVATION not a number: abc"},
        {"LATITUDE:nan", "MSG:LATITUDE not a number: nan"},
        {"LONGITUDE:nan", "MSG:LONGITUDE not a number: nan"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.line);
        const qsizetype from = client.lines.size();
        client.send(QString::fromLatin1(r.line));
        EXPECT_TRUE(client.waitForPrefix(QString::fromLatin1(r.reply), 10000, from)) << said();
    }
    client.send(QStringLiteral("LATITUDE?"));
    client.send(QStringLiteral("LONGITUDE?"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("LONGITUDE: "))) << said();
    EXPECT_EQ(lastValue(client, QStringLiteral("LATITUDE: ")), 52.5);
    EXPECT_EQ(lastValue(client, QStringLiteral("LONGITUDE: ")), 355.25);
    Platform::waitFor(1000);
    ASSERT_TRUE(answerReaches(client, QStringLiteral("AZIMUTH?"), kStartAz, 1.0)) << said();
    ASSERT_TRUE(answerReaches(client, QStringLiteral("ELEVATION?"), kStartEl, 1.0)) << said();

    // Each move after a stop.
    client.send(QStringLiteral("STOP:"));
    client.send(QStringLiteral("AZIMUTH:60"));
    EXPECT_TRUE(answerReaches(client, QStringLiteral("AZIMUTH?"), 60, 1.0))
        << kDriverToDevice << "AZIMUTH: after STOP: did not turn the rotator" << said();
    client.send(QStringLiteral("STOP:"));
    client.send(QStringLiteral("ELEVATION:35"));
    EXPECT_TRUE(answerReaches(client, QStringLiteral("ELEVATION?"), 35, 1.0))
        << kDriverToDevice << "ELEVATION: after STOP: did not turn the rotator" << said();
    client.send(QStringLiteral("STOP:"));
    client.send(QStringLiteral("AZIMUTH:100"));
    EXPECT_TRUE(answerReaches(client, QStringLiteral("AZIMUTH?"), 100, 1.0))
        << kDriverToDevice << "a second AZIMUTH: after STOP: did not turn the rotator" << said();
    client.send(QStringLiteral("UNLOADCP"));
    EXPECT_TRUE(cp.waitForExit(30000)) << said();
}

// Why the control point refused a task reaches the window's status list and the control
// point's log: the track of a body below the horizon, a task type no driver runs.
TEST_F(TelescopeRoad, WhyTheControlPointRefusedATaskReachesTheWindowAndTheLog)
{
    Chain chain;
    chain.driver = QStringLiteral("Fake_Axis_Driver");
    chain.deviceIni = QStringLiteral("PORT=1|");
    chain.limitSwitch = true;
    const QString definition = writeDefinition(chain);
    QString why;
    ASSERT_TRUE(cp.start(definition, &why)) << kCPToDriver << why.toStdString();
    ASSERT_GT(cp.waitForDriver(), 0) << kCPToDriver << story(chain);
    openWindow(definition);
    service().setControlPointStarter([] { return ControlPointMarker::isRunning(); },
                                     [] { return false; });
    service().taskLink().editImmediateTask = [](Horizel::TaskList::Task &) { return true; };
    SkyMap::sharedState().RealTimeMode = true;
    item("mnuConnectToScope")->trigger();
    ASSERT_TRUE(core().state.Connected) << kClientToCP << story(chain);

    const struct
    {
        const char *type;
        double dec;
        const char *reason;
    } cases[] = {
        // Never above the horizon of the control point's site, 52.5 degrees north.
        {"TRACK", -80, "Elevation out of range -"},
        {"CALIBRATE", 10, "unsupported type: CALIBRATE"},
        {"MAP", 10, "unsupported type: MAP"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const qsizetype mark = statusMark();
        service().taskLink().ROT_RunImmediateTask(QString::fromLatin1(c.type), 3.0, c.dec,
                                                  QStringLiteral("Test Source"));
        EXPECT_TRUE(waitFor([&] { return statusSays(QString::fromLatin1(c.reason), mark); }, 20000))
            << kBack << "the window was not told why" << story(chain);
        EXPECT_TRUE(waitFor([&] { return runState() == 0; }, 20000)) << story(chain);
        EXPECT_TRUE(ControlPointProcess::log(-1).contains(QString::fromLatin1(c.reason)))
            << story(chain);
    }
    item("mnuDisconnectFromScope")->trigger();
    EXPECT_TRUE(cp.waitForExit(30000)) << kClientToCP << story(chain);
}
