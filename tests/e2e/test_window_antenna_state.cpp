// What the main window's telescope panel says about the antenna when the control point no
// longer knows where it is, or could not confirm a stop: the window, the control point
// program and a driver program as the user runs them (the serial driver with a rotator on
// a pseudo-terminal, the fake driver told not to answer a stop).
#include "RoadDefinition.h"
#include "RoadDevices.h"
#include "RoadProcesses.h"
#include "RoadWindow.h"

#include "ControlPointTestSupport.h"
#include "EditorDialogScript.h"

#include "window/FormMain.h"
#include "window/FormMainCore.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowTelescope.h"

#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "skymap/MapView.h"
#include "telescope/TaskList.h"
#include "web/ControlPointMarker.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

using namespace Road;

namespace {

class WindowAntennaState : public ::testing::Test
{
protected:
    void SetUp() override { prepareQuietWindowStart(); }
    void TearDown() override
    {
        if (m_window)
            delete m_window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The control point on a serial telescope of `device`, and the window logged on to it.
    void connectWindow(const SerialRotator &device)
    {
        connectWindow(QStringLiteral("Serial_Axis_Driver"), device.deviceIni(0));
    }
    // The control point on a telescope of `driver` with `deviceIni`, and the window logged
    // on to it.
    void connectWindow(const QString &driver, const QString &deviceIni)
    {
        const QString definition = writeTelescopeFile(
            QStringLiteral("Serial"),
            QStringLiteral("NAME = Serial\r\nIP = 127.0.0.1\r\nPORT = %1\r\nSHUTDOWN = True\r\n"
                           "ALLOWAZFLIP = False\r\nAZERR = 0.5\r\nELERR = 0.5\r\nELMIN = 0\r\n"
                           "ELRANGE = 90\r\nAZMIN = 0\r\nAZRANGE = 360\r\nMOTORSEQUENCE = 1\r\n"
                           "AZTIMEOUT = 60\r\nELTIMEOUT = 60\r\nLATITUDE = 52.5\r\n"
                           "LONGITUDE = 355.25\r\nPARKAZ = 180\r\nPARKEL = 80\r\n"
                           "EWBW = 3\r\nNSBW = 4\r\nDELAY = 0\r\nDEVICEINI = %2\r\n"
                           "DRIVER = %3\r\n")
                .arg(cp.port)
                .arg(deviceIni, driver));
        ASSERT_FALSE(definition.isEmpty());
        QString why;
        ASSERT_TRUE(cp.start(definition, &why)) << kCPToDriver << why.toStdString();
        ASSERT_GT(cp.waitForDriver(), 0) << kCPToDriver << story();
        Platform::SaveSetting(StartUp::kApp, StartUp::kSettings,
                              QStringLiteral("LastTelescopeLoaded"), definition);
        Platform::SyncSettings(StartUp::kApp);
        m_window = Horizel::FormMain::open(&Horizel::skyWindowServices);
        ASSERT_TRUE(m_window);
        service().setControlPointStarter([] { return ControlPointMarker::isRunning(); },
                                         [] { return false; });
        SkyMap::sharedState().RealTimeMode = true;
        item("mnuConnectToScope")->trigger();
        ASSERT_TRUE(core().state.Connected) << kClientToCP << story();
    }

    Horizel::FormMainCore &core() { return m_window->core(); }
    Horizel::WindowTelescopeService &service()
    {
        return *dynamic_cast<Horizel::WindowTelescopeService *>(&core().telescope());
    }
    QAction *item(const char *name) { return m_window->menuItem(QString::fromLatin1(name)); }
    QWidget *control(const char *name) { return m_window->control(QString::fromLatin1(name)); }
    // A label of the panel as the window shows it now.
    QString shown(const char *name)
    {
        m_window->applyControls();
        auto *label = qobject_cast<QLabel *>(m_window->control(QString::fromLatin1(name)));
        return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    std::string story()
    {
        QString status;
        if (m_window)
            status = service().statusLog().entries().join(u'\n');
        return ("\n--- window status:\n" + status + "\n--- window's message boxes:\n" +
                prompts.messages().join(u'\n') + "\n--- control point log:\n" +
                ControlPointProcess::log() + "\n--- control point output:\n" + cp.output())
            .toStdString();
    }

    ControlPointProcess cp;
    Platform::ScriptedPrompter prompts;

    QPointer<Horizel::FormMain> m_window;
};

} // namespace

// The rotator answers its position reads with nonsense: the driver and the control point
// say the axes are unknown, and the panel's reported boxes are emptied, not left at the
// last numbers. Once it answers again, they show its position again.
TEST_F(WindowAntennaState, AnAxisTheControlPointNoLongerKnowsIsBlankOnThePanel)
{
    SerialRotator device;
    ASSERT_TRUE(device.ok()) << "no pseudo-terminal here";
    device.axes.place(150, 40);
    ASSERT_NO_FATAL_FAILURE(connectWindow(device));
    ASSERT_TRUE(waitFor([&] {
        return shown("LBLAntAz") == QStringLiteral("150.00") &&
               shown("LBLAntALT") == QStringLiteral("40.00");
    })) << kBack
        << shown("LBLAntAz").toStdString() << story();

    device.answerInstead = "nan";
    EXPECT_TRUE(waitFor([&] {
        return shown("LBLAntAz").isEmpty() && shown("LBLAntALT").isEmpty();
    })) << kBack
        << "the panel kept " << shown("LBLAntAz").toStdString() << " / "
        << shown("LBLAntALT").toStdString() << story();
    EXPECT_EQ(service().linkState().ReportedAZ, Horizel::ClientState::kNotReported);

    device.answerInstead.clear();
    EXPECT_TRUE(waitFor([&] {
        return shown("LBLAntAz") == QStringLiteral("150.00") &&
               shown("LBLAntALT") == QStringLiteral("40.00");
    })) << kBack
        << shown("LBLAntAz").toStdString() << story();
    item("mnuDisconnectFromScope")->trigger();
    EXPECT_TRUE(cp.waitForExit(30000)) << kClientToCP << story();
}

// The driver does not confirm the stop the user gives to a running task list (it never
// answers a stop). The panel's state line says that the stop was not confirmed and keeps
// saying so whatever the control point reports behind it (the driver not answering, its
// stop report), until the user's next command. (Every stop this driver is given fails
// alike, so what the next command releases is seen where the parser is tested.)
TEST_F(WindowAntennaState, AStopNotConfirmedStaysOnTheStateLineUntilTheNextCommand)
{
    // The control point program of this build, with the fake driver told never to answer
    // a stop.
    CpTest::ScriptedBin bin;
    bin.fakeDriver(QStringLiteral("NoStop"), {QStringLiteral("silent:StopMoving")});
    ASSERT_NO_FATAL_FAILURE(connectWindow(QStringLiteral("NoStop"), QStringLiteral("PORT=1|")));

    // A ten-minute task at the control point, run from the Telescope menu.
    Telescope::clsRotatorTask task;
    task.TaskType = QStringLiteral("AZEL");
    task.ObjectName = QStringLiteral("AZEL");
    task.Pnum = -1;
    task.StartType = QStringLiteral("IMMEDIATE");
    task.setStartVal(Telescope::TaskValue(QStringLiteral("00:00:00")));
    task.StopType = QStringLiteral("DURATION");
    task.StopVal = Telescope::TaskValue(QStringLiteral("00:10:00"));
    task.AZ = 120;
    task.EL = 30;
    Horizel::TaskList &list = service().taskList();
    list.AddTaskToList(task, 1);
    // The menus as the task commands leave them, shown as the window's clock would.
    service().UpdateTaskMenus();
    m_window->applyControls();
    QAction *run = item("mnuRunAutomation");
    ASSERT_TRUE(run->isEnabled());
    run->trigger();
    ASSERT_EQ(service().linkState().TaskRunState, 1) << kClientToCP << story();
    m_window->applyControls();
    ASSERT_EQ(run->text(), QStringLiteral("&Stop Task List"));
    ASSERT_TRUE(run->isEnabled());

    qsizetype mark = 0;
    const auto said = [&](const QString &text) {
        const QStringList &e = service().statusLog().entries();
        for (qsizetype i = mark; i < e.size(); ++i) {
            if (e.at(i).contains(text))
                return true;
        }
        return false;
    };
    // The task has begun (the control point's own stop before it has run out).
    ASSERT_TRUE(waitFor([&] { return said(QStringLiteral("Init Task  1 AZEL")); })) << story();

    // "&Stop Task List": the control point cannot confirm the stop.
    mark = service().statusLog().entries().size();
    run->trigger();
    ASSERT_TRUE(waitFor([&] {
        return said(QStringLiteral("Stop Error: ")) &&
               said(QStringLiteral("Tasks Stopped at Control Point.")) &&
               service().linkState().TaskRunState == 0;
    })) << kBack
        << story();
    Platform::waitFor(500);
    const QString stopError = shown("LBLRotStat");
    // The warning itself, or the stop report that carries it.
    EXPECT_TRUE(stopError.contains(QStringLiteral("Stop Error: ")))
        << stopError.toStdString() << story();
    EXPECT_TRUE(stopError.endsWith(QStringLiteral("the antenna may still be moving.")))
        << stopError.toStdString();
    auto *line = qobject_cast<QLabel *>(control("LBLRotStat"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->toolTip().toStdString(), stopError.toStdString());

    item("mnuDisconnectFromScope")->trigger();
    EXPECT_TRUE(cp.waitForExit(30000)) << kClientToCP << story();
}

// As the user met it: the serial driver hangs (SIGSTOP) while the rotator turns, and the
// user stops the move from the Telescope menu. The position the control point no longer
// reads is blank on the panel, not the last one, and the stop it could not confirm stays
// on the state line whatever it reports behind it.
TEST_F(WindowAntennaState, AHungDriversLastPositionIsBlankAndItsStopErrorStays)
{
    SerialRotator device;
    ASSERT_TRUE(device.ok()) << "no pseudo-terminal here";
    device.axes.speed = 5;
    device.axes.place(10, 30);
    ASSERT_NO_FATAL_FAILURE(connectWindow(device));
    ASSERT_TRUE(waitFor([&] { return shown("LBLAntAz") == QStringLiteral("10.00"); }))
        << kBack << story();
    auto *az = qobject_cast<QLineEdit *>(control("txtMoveToAZ"));
    auto *alt = qobject_cast<QLineEdit *>(control("txtMoveToALT"));
    ASSERT_TRUE(az && alt);
    for (const auto &[box, value] : {std::pair{az, "200"}, std::pair{alt, "30"}}) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(value));
    }
    int edited = 0;
    EditorScript::whenShown([](Horizel::FormEditTask &form) { form.cmdOKAddTask->click(); },
                            &edited);
    QTest::keyClick(az, Qt::Key_Return);
    ASSERT_EQ(edited, 1) << story();
    ASSERT_TRUE(waitFor([&] { return device.axes.moving() && device.axes.az() > 15; }))
        << kDriverToDevice << story();
    ASSERT_TRUE(waitFor([&] { return service().linkState().TaskRunState == -1; }))
        << kClientToCP << story();

    const qint64 driver = cp.waitForDriver();
    ASSERT_GT(driver, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(driver), SIGSTOP), 0);
    struct Resume
    {
        qint64 pid;
        ~Resume() { ::kill(static_cast<pid_t>(pid), SIGCONT); }
    } resume{driver};
    m_window->applyControls();
    QAction *run = item("mnuRunAutomation");
    ASSERT_EQ(run->text(), QStringLiteral("&Stop Task"));
    run->trigger();
    EXPECT_TRUE(waitFor([&] {
        return shown("LBLAntAz").isEmpty() && shown("LBLAntALT").isEmpty();
    })) << kBack
        << "the panel kept " << shown("LBLAntAz").toStdString() << story();
    ASSERT_TRUE(waitFor([&] { return service().linkState().TaskRunState == 0; })) << story();
    Platform::waitFor(1500);
    const QString line = shown("LBLRotStat");
    EXPECT_TRUE(line.contains(QStringLiteral("Stop Error: ")) &&
                line.endsWith(QStringLiteral("the antenna may still be moving.")))
        << line.toStdString() << story();
    EXPECT_TRUE(shown("LBLAntAz").isEmpty()) << shown("LBLAntAz").toStdString();
    ::kill(static_cast<pid_t>(driver), SIGCONT);
    item("mnuDisconnectFromScope")->trigger();
    EXPECT_TRUE(cp.waitForExit(30000)) << kClientToCP << story();
}
