// The main window on the real telescope definition reader: start-up reads the definition
// the settings name (here one the real editor wrote), a DDE telescope shows in the
// window's controls, and the Telescope menu's definition items choose and edit; with the
// control point in this process, the log-on's password and the task times it reports.
#include "TelescopeWindowTest.h"

#include "ControlPointTestSupport.h"

#include "window/FormMain.h"
#include "window/StartUp.h"
#include "window/WindowTelescope.h"

#include "control_point/Panel.h"
#include "telescope/ReportParser.h"
#include "telescope/TelescopeDefinitionReader.h"
#include "telescopeeditor/FormTelescopeCreator.h"
#include "telescopeeditor/TelescopeCreator.h"

#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace Horizel;

namespace {

class TelescopeWiringTest : public TelescopeWindowTest
{
protected:
    QString writeWithEditor(const QString &name, bool dde, const QString &port,
                            const QString &password = {})
    {
        return writeDefinition({name, dde, port, password, QStringLiteral("6.5"), {}});
    }

    // The main window as Horizel1 opens it, its telescope `scope` (at whose control point it
    // starts none of its own), logged on from the Telescope menu; null if the log-on failed.
    Horizel::FormMain *connectedWindow(const CpTest::LoadedTelescope &scope)
    {
        set("LastTelescopeLoaded",
            writeWithEditor(QStringLiteral("Dish"), false, QString::number(scope.cp.port),
                            QStringLiteral("QUORL")));
        auto *w = new Horizel::FormMain(factory());
        w->core().Form_Load();
        w->applyControls();
        WindowTelescopeService *service = telescopeOf(w);
        if (!service)
            return nullptr;
        service->setControlPointStarter([] { return true; }, [] { return false; });
        w->menuItem(QStringLiteral("mnuConnectToScope"))->trigger();
        return w->core().state.Connected ? w : nullptr;
    }
    static WindowTelescopeService *telescopeOf(Horizel::FormMain *w)
    {
        return dynamic_cast<WindowTelescopeService *>(&w->core().telescope());
    }

    // A ten-minute AZEL task from now, as task 1 of the window's list and the control
    // point's.
    static void sendTenMinuteTask(WindowTelescopeService &service, double az, double el)
    {
        Telescope::clsRotatorTask task;
        task.TaskType = QStringLiteral("AZEL");
        task.StartType = QStringLiteral("IMMEDIATE");
        task.setStartVal(QStringLiteral("00:00:00"));
        task.StopType = QStringLiteral("DURATION");
        task.StopVal = QStringLiteral("00:10:00");
        task.AZ = az;
        task.EL = el;
        service.taskList().AddTaskToList(task, 1);
        service.taskList().ReListTasks();
        service.taskLink().ROT_UpdateTasksOnDriver();
    }
};

} // namespace

TEST_F(TelescopeWiringTest, StartUpReadsTheRememberedDdeDefinitionAndShowsTheLinkUp)
{
    const QString path = writeWithEditor(QStringLiteral("Local"), true, QStringLiteral("5566"));
    set("LastTelescopeLoaded", path);
    FormMainCore core(factory());
    core.Form_Load();
    const MainWindowState &s = core.state;
    EXPECT_EQ(s.telescope.TelescopeName, QStringLiteral("Local"));
    EXPECT_EQ(s.telescope.TelescopeFile, path);
    EXPECT_TRUE(s.telescope.TelescopeIsDDE);
    EXPECT_EQ(s.telescope.TelescopeEWBW, 6.5);
    EXPECT_EQ(s.telescope.TelescopePW, QStringLiteral("QUORL"))
        << "an empty PW (the editor always writes the line) keeps the default password";
    EXPECT_TRUE(s.Connected);
    EXPECT_TRUE(core.controls.cmdConnectToScopeConnected);
    EXPECT_EQ(core.controls.cmdConnectToScopeToolTip,
              QStringLiteral("Press to disconnect from telescope."));
    EXPECT_FALSE(core.controls.mnuConnectToScopeVisible);
    EXPECT_TRUE(core.controls.mnuDisconnectFromScopeVisible);
    // The window's first status line comes after the date line.
    ASSERT_EQ(core.controls.cboRotStat.size(), 2);
    EXPECT_TRUE(core.controls.cboRotStat[0].startsWith(QStringLiteral("Date (")));
    EXPECT_EQ(core.controls.cboRotStat[1], QStringLiteral("20:00:00  Using Local DDE Telescope."));
    core.Form_Unload();
}

TEST_F(TelescopeWiringTest, TheTelescopeMenuChoosesADefinitionAndOpensTheEditor)
{
    // Nobody listens on the Dish's port: choosing it tries to connect and fails.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    const QString dish = writeWithEditor(QStringLiteral("Dish"), false, QString::number(port));
    const QString local = writeWithEditor(QStringLiteral("Local"), true, QStringLiteral("5566"));
    auto *w = new Horizel::FormMain(factory());
    w->core().Form_Load();
    w->applyControls();
    w->show();
    QAction *select = w->menuItem(QStringLiteral("mnuSelectTelescope"));
    QAction *create = w->menuItem(QStringLiteral("mnuCreateTelescope"));
    ASSERT_NE(select, nullptr);
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(select->isEnabled());
    EXPECT_TRUE(create->isEnabled());
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuConnectToScope"))->isEnabled());
    EXPECT_FALSE(w->menuItem(QStringLiteral("mnuDisconnectFromScope"))->isVisible());
    auto *service = dynamic_cast<WindowTelescopeService *>(&w->core().telescope());
    ASSERT_NE(service, nullptr);
    int started = 0;
    service->setControlPointStarter([] { return true; }, [&] { return ++started > 0; });

    prompts.answer(dish);
    prompts.answer(Platform::MsgResult::Ok);
    select->trigger();
    EXPECT_EQ(w->core().state.telescope.TelescopePort, port);
    EXPECT_EQ(prompts.messages().value(prompts.messages().size() - 1),
              QStringLiteral("Could not connect to telescope:\r\nDish"));
    EXPECT_EQ(started, 0);
    EXPECT_EQ(select->text(), QStringLiteral("&Telescope: Dish"));
    EXPECT_EQ(Platform::GetSetting(StartUp::kApp, StartUp::kSettings,
                                   QStringLiteral("LastTelescopeLoaded")),
              dish);

    prompts.answer(local);
    select->trigger();
    EXPECT_EQ(select->text(), QStringLiteral("&Telescope: Local"));
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuDisconnectFromScope"))->isVisible());
    EXPECT_FALSE(w->menuItem(QStringLiteral("mnuConnectToScope"))->isVisible());
    auto *status = qobject_cast<QComboBox *>(w->control(QStringLiteral("cboRotStat")));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->currentText(), QStringLiteral("20:00:00  Using Local DDE Telescope."));

    // The editor, opened from the menu, is the real window; Exit closes it.
    int shown = 0;
    service->telescopeCommands().setEditorRunner([&](Telescope::TelescopeCreator &creator) {
        ++shown;
        EXPECT_EQ(creator.controls.txtPort, QStringLiteral("5566"));
    });
    create->trigger();
    EXPECT_EQ(shown, 1);
}

TEST_F(TelescopeWiringTest, TheWindowLogsOnToTheRealControlPoint)
{
    // The control point with its own definition of the telescope loaded by its operator.
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    const QString path = writeWithEditor(QStringLiteral("Dish"), false,
                                         QString::number(scope.cp.port), QStringLiteral("QUORL"));
    set("LastTelescopeLoaded", path);
    auto *w = new Horizel::FormMain(factory());
    FormMainCore &core = w->core();
    core.Form_Load();
    w->applyControls();
    auto *service = dynamic_cast<WindowTelescopeService *>(&core.telescope());
    ASSERT_NE(service, nullptr);
    int started = 0;
    service->setControlPointStarter([] { return true; }, [&] { return ++started > 0; });
    EXPECT_FALSE(core.state.settings.ShowTelescopePanel);
    for (const char *item :
         {"mnuConnectToScope", "mnuConnectToScopeOnStartUp", "mnuStopTasksOnDisconnect",
          "mnuLocalIP", "mnuKeepAlogs", "mnuClearTelescopeMessages", "mnuEraseLogFile"}) {
        QAction *a = w->menuItem(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        EXPECT_TRUE(a->isEnabled()) << item;
    }

    // The window's two tasks go to the control point, which holds none, at log-on.
    for (int slot = 1; slot <= 2; ++slot) {
        Telescope::clsRotatorTask task;
        task.TaskType = QStringLiteral("AZEL");
        task.StartType = QStringLiteral("IMMEDIATE");
        task.StopType = QStringLiteral("IMMEDIATE");
        task.AZ = 90.0 * slot;
        task.EL = 30;
        service->taskList().AddTaskToList(task, slot);
    }
    w->menuItem(QStringLiteral("mnuConnectToScope"))->trigger();
    EXPECT_TRUE(core.state.Connected);
    EXPECT_FALSE(core.state.Connecting);
    EXPECT_EQ(started, 0);
    // The name answer may already have come in after the log-on's last line.
    EXPECT_TRUE(
        core.controls.cboRotStat.contains(QStringLiteral("20:00:00  Initial data received.")));
    EXPECT_TRUE(core.controls.cboRotStat.contains(
        QStringLiteral("20:00:00  Updated tasks at contol point with those in HL.")));
    EXPECT_EQ(service->taskLink().Rot_GetNumTasksLoaded(), 2);
    // The map's beam follows the reported position.
    EXPECT_EQ(core.state.settings.BeamAz, service->linkState().ReportedAZ);
    EXPECT_EQ(core.state.settings.BeamAlt, service->linkState().ReportedEL);
    // The Telescope menu's run item starts the list there, then stops it.
    QAction *run = w->menuItem(QStringLiteral("mnuRunAutomation"));
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->isEnabled());
    run->trigger();
    EXPECT_EQ(service->linkState().TaskRunState, 1);
    EXPECT_EQ(run->text(), QStringLiteral("&Stop Task List"));
    run->trigger();
    EXPECT_EQ(service->linkState().TaskRunState, 0);
    EXPECT_EQ(run->text(), QStringLiteral("&Run Task List"));
    // The control point's last message stands in the panel's state line, as its tip too.
    const QString lastMessage = service->taskLink().runItems().LBLRotStat;
    EXPECT_FALSE(lastMessage.isEmpty());
    auto *rotStat = qobject_cast<QLabel *>(w->control(QStringLiteral("LBLRotStat")));
    ASSERT_NE(rotStat, nullptr);
    EXPECT_EQ(rotStat->text(), lastMessage);
    EXPECT_EQ(rotStat->toolTip(), lastMessage);
    // The panel came up with the link, and the disconnect item with it.
    EXPECT_TRUE(core.state.settings.ShowTelescopePanel);
    EXPECT_TRUE(core.controls.FrameRotVisible);
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuDisconnectFromScope"))->isVisible());
    EXPECT_FALSE(w->menuItem(QStringLiteral("mnuConnectToScope"))->isVisible());

    // Every status line went to this window's automation log, the password to none.
    QFile log(core.state.AutomationLogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << core.state.AutomationLogFile.toStdString();
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.startsWith("261214_200000   Date (")) << logged.toStdString();
    EXPECT_TRUE(logged.contains("261214_200000   Connecting to: Dish\r\n"));
    EXPECT_TRUE(logged.contains("261214_200000   Initial data received.\r\n"));
    EXPECT_FALSE(logged.contains("QUORL"));
    EXPECT_TRUE(core.state.AutomationLogFile.endsWith(QStringLiteral("_000000.alg")));

    // The connect button disconnects.
    core.cmdConnectToScope_Click();
    EXPECT_FALSE(core.state.Connected);
    EXPECT_TRUE(
        core.controls.cboRotStat.last().endsWith(QStringLiteral("Disconnected from: Dish")));
    EXPECT_EQ(service->panel().LBLTasknum, QStringLiteral("0"));

    // The options of the Telescope menu.
    w->menuItem(QStringLiteral("mnuConnectToScopeOnStartUp"))->trigger();
    EXPECT_TRUE(core.state.settings.ConnectToScopeOnStartUp);
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuConnectToScopeOnStartUp"))->isChecked());
    EXPECT_EQ(Platform::GetSetting(StartUp::kApp, StartUp::kSettings,
                                   QStringLiteral("ConnectToScopeOnStartUp")),
              QStringLiteral("True"));
    prompts.answer(QStringLiteral("  192.168.1.5 "));
    w->menuItem(QStringLiteral("mnuLocalIP"))->trigger();
    EXPECT_EQ(core.state.settings.LocalTelescopeIP, QStringLiteral("192.168.1.5"));
    EXPECT_EQ(prompts.asked.back().title, QStringLiteral("Local Telescope Connection IP"));
    // Stray typing is no address: refused with a message, the setting kept.
    const qsizetype messagesBefore = prompts.messages().size();
    prompts.answer(QStringLiteral("opeia A"));
    w->menuItem(QStringLiteral("mnuLocalIP"))->trigger();
    EXPECT_EQ(core.state.settings.LocalTelescopeIP, QStringLiteral("192.168.1.5"));
    EXPECT_EQ(
        Platform::GetSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("LocalTelescopeIP")),
        QStringLiteral("192.168.1.5"));
    ASSERT_EQ(prompts.messages().size(), messagesBefore + 1);
    EXPECT_TRUE(prompts.messages().last().startsWith(
        QStringLiteral("\"opeia A\" is not an IP address or host name.")));
    // A host name is taken, and so is an empty answer (the default address).
    prompts.answer(QStringLiteral("dish.example.org"));
    w->menuItem(QStringLiteral("mnuLocalIP"))->trigger();
    EXPECT_EQ(core.state.settings.LocalTelescopeIP, QStringLiteral("dish.example.org"));
    prompts.answer(QString());
    w->menuItem(QStringLiteral("mnuLocalIP"))->trigger();
    EXPECT_EQ(Platform::GetSetting(StartUp::kApp, StartUp::kSettings,
                                   QStringLiteral("LocalTelescopeIP"), QStringLiteral("?")),
              QString());
    w->menuItem(QStringLiteral("mnuEraseLogFile"))->trigger();
    EXPECT_FALSE(QFile::exists(core.state.AutomationLogFile));
    w->menuItem(QStringLiteral("mnuClearTelescopeMessages"))->trigger();
    EXPECT_TRUE(core.controls.cboRotStat.isEmpty());

    // The task list view shows the list's rows and sizes the panel by them.
    core.cmdHideTaskList_Click();
    ASSERT_TRUE(core.controls.LVVisible);
    Telescope::clsRotatorTask task;
    task.TaskType = QStringLiteral("AZEL");
    task.ObjectName = QStringLiteral("RADEC");
    task.Pnum = -1;
    task.AZ = 7.04;
    task.EL = 30;
    for (int i = 1; i <= 5; ++i)
        service->taskList().AddTaskToList(task, i);
    service->taskList().ReListTasks();
    auto *lv = qobject_cast<QTreeWidget *>(w->control(QStringLiteral("LV")));
    ASSERT_NE(lv, nullptr);
    ASSERT_EQ(lv->topLevelItemCount(), 5);
    EXPECT_EQ(lv->topLevelItem(4)->text(0), QStringLiteral(" 5"));
    EXPECT_EQ(lv->topLevelItem(0)->text(1), QStringLiteral("AZ007.0 EL030.0"));
    EXPECT_EQ(lv->headerItem()->text(2), QStringLiteral("Observation Type"));
    EXPECT_EQ(lv->height(), 100);
    service->taskList().ClearTasks();
    EXPECT_EQ(lv->topLevelItemCount(), 0);
    core.Form_Unload();
}

namespace {

// Runs `script` on the next modal dialog of type Form once it is shown, as a user would
// work in it; a dialog the script leaves open is closed.
template <class Form> void whenShown(std::function<void(Form &)> script)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, script] {
        QPointer<Form> form = qobject_cast<Form *>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        script(*form);
        if (form && form->isVisible())
            form->reject();
    });
    timer->start();
}

// Moves the window tests' clock on a second every few milliseconds while it lives: the
// log-on waits run out in well under a second.
class RunningClock
{
public:
    explicit RunningClock(Platform::FakeClock &clock)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [&clock] { clock.advanceSecs(1); });
        m_timer.start(15);
    }

private:
    QTimer m_timer;
};

} // namespace

TEST_F(TelescopeWiringTest, ADefinitionMadeWithTheEditorLogsOnWithTheDefaultPassword)
{
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    auto *w = new Horizel::FormMain(factory());
    FormMainCore &core = w->core();
    core.Form_Load();
    w->applyControls();
    w->show();
    auto *service = dynamic_cast<WindowTelescopeService *>(&core.telescope());
    ASSERT_NE(service, nullptr);
    service->setControlPointStarter([] { return true; }, [] { return false; });

    // The user makes the definition in the editor of the Telescope menu: a name and the
    // control point's port, the password left as the editor offers it.
    const QString path = folder() + QStringLiteral("/Dish.TDF");
    QString offered;
    whenShown<Telescope::FormTelescopeCreator>([&](Telescope::FormTelescopeCreator &form) {
        offered = form.txtPW->text();
        QTest::keyClicks(form.txtTelescopeName, QStringLiteral("Dish"));
        form.txtPort->clear();
        QTest::keyClicks(form.txtPort, QString::number(scope.cp.port));
        prompts.answer(path);
        prompts.answer(Platform::MsgResult::Ok);
        form.cmdSave->click();
        form.cmdExit->click();
    });
    w->menuItem(QStringLiteral("mnuCreateTelescope"))->trigger();
    EXPECT_EQ(offered, QStringLiteral("QUORL"));
    ASSERT_EQ(prompts.messages().value(0), QStringLiteral("Saved: ") + path);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("\r\nPW = QUORL\r\n"));
    EXPECT_EQ(written.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0)
        << "a file holding a password is the user's alone";

    // Chosen from the Telescope menu, it logs on to the control point.
    prompts.answer(path);
    w->menuItem(QStringLiteral("mnuSelectTelescope"))->trigger();
    EXPECT_TRUE(core.state.Connected);
    EXPECT_TRUE(
        core.controls.cboRotStat.contains(QStringLiteral("20:00:00  Initial data received.")))
        << core.controls.cboRotStat.join(u'\n').toStdString();
    core.cmdConnectToScope_Click();
    ASSERT_FALSE(core.state.Connected);

    // A definition whose password line is empty (an older editor wrote it so) keeps the
    // default password too.
    const QString older =
        writeWithEditor(QStringLiteral("Older"), false, QString::number(scope.cp.port), QString());
    QFile olderFile(older);
    ASSERT_TRUE(olderFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(olderFile.readAll().contains("\r\nPW = \r\n"));
    prompts.answer(older);
    w->menuItem(QStringLiteral("mnuSelectTelescope"))->trigger();
    EXPECT_TRUE(core.state.Connected) << core.controls.cboRotStat.join(u'\n').toStdString();
    core.Form_Unload();
}

TEST_F(TelescopeWiringTest, ALogOnThatTimesOutSaysThePasswordWasNotAccepted)
{
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    auto *w = new Horizel::FormMain(factory());
    FormMainCore &core = w->core();
    core.Form_Load();
    w->applyControls();
    auto *service = dynamic_cast<WindowTelescopeService *>(&core.telescope());
    ASSERT_NE(service, nullptr);
    service->setControlPointStarter([] { return true; }, [] { return false; });
    const QString refused = ReportParser::passwordRefused();
    qsizetype from = 0;
    auto said = [&](const QString &text) {
        const QStringList &lines = service->statusLog().entries();
        for (qsizetype i = from; i < lines.size(); ++i) {
            if (lines.at(i).endsWith(QStringLiteral("  ") + text))
                return true;
        }
        return false;
    };
    auto story = [&] { return service->statusLog().entries().join(u'\n').toStdString(); };
    // The one-line state display above the status list, as the user sees it.
    auto stateLine = [&] {
        auto *label = qobject_cast<QLabel *>(w->control(QStringLiteral("LBLRotStat")));
        return label ? label->text() : QString();
    };

    // A wrong password: the window's own wait runs out.
    const QString wrong = writeWithEditor(QStringLiteral("Wrong"), false,
                                          QString::number(scope.cp.port), QStringLiteral("QUORX"));
    {
        RunningClock running(clock);
        prompts.answer(wrong);
        w->menuItem(QStringLiteral("mnuSelectTelescope"))->trigger();
    }
    EXPECT_FALSE(core.state.Connected);
    EXPECT_TRUE(said(QStringLiteral("Timed Out Waiting for PW Acceptance.")));
    EXPECT_TRUE(said(refused)) << story();
    EXPECT_EQ(stateLine().toStdString(), refused.toStdString());

    // No password at all (the default emptied): the control point ends the log-on.
    from = service->statusLog().entries().size();
    ASSERT_TRUE(SaveDefaultControlPassword(QString()));
    const QString none =
        writeWithEditor(QStringLiteral("None"), false, QString::number(scope.cp.port), QString());
    {
        RunningClock running(clock);
        prompts.answer(none);
        w->menuItem(QStringLiteral("mnuSelectTelescope"))->trigger();
        EXPECT_EQ(Platform::waitUntil([&] { return said(refused); }, 10000),
                  Platform::WaitResult::Done)
            << story();
    }
    EXPECT_TRUE(said(QStringLiteral("Timed Out Waiting for Password!"))) << story();
    EXPECT_EQ(Platform::waitUntil([&] { return stateLine() == refused; }, 5000),
              Platform::WaitResult::Done)
        << stateLine().toStdString();
    core.Form_Unload();
}

TEST_F(TelescopeWiringTest, TaskStartAndStopShowTheControlPointsOwnTimes)
{
    // Six tenths of a second past the minute: the times are not whole seconds.
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(20, 0, 0, 600), Qt::UTC));
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    Horizel::FormMain *w = connectedWindow(scope);
    ASSERT_NE(w, nullptr);
    FormMainCore &core = w->core();
    WindowTelescopeService *service = telescopeOf(w);
    sendTenMinuteTask(*service, 90, 30);
    w->menuItem(QStringLiteral("mnuRunAutomation"))->trigger();
    ASSERT_EQ(service->linkState().TaskRunState, 1);
    const ControlPoint::Panel &cpPanel = scope.cp.core.panel();
    ASSERT_EQ(Platform::waitUntil(
                  [&] {
                      const Telescope::clsRotatorTask *t = service->taskList().task(1);
                      return t && t->StopTime != 0.0 && !cpPanel.txtStopUT.isEmpty();
                  },
                  15000),
              Platform::WaitResult::Done);
    // What the window's task number tells, and what the control point's window shows.
    const QString tip = service->LBLTasknumToolTip();
    EXPECT_EQ(cpPanel.txtStartUT, QStringLiteral("20:00:01"));
    EXPECT_EQ(cpPanel.txtStopUT, QStringLiteral("20:10:01"));
    EXPECT_EQ(tip, QStringLiteral(" Task  1 Starts ") + cpPanel.txtStartUT +
                       QStringLiteral(" Stops at: ") + cpPanel.txtStopUT +
                       QStringLiteral(" - Double Click this task number for details."));
    core.Form_Unload();
}

TEST_F(TelescopeWiringTest, TheTaskRowsPositionCellsReadTheSameRunningAndStopped)
{
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    Horizel::FormMain *w = connectedWindow(scope);
    ASSERT_NE(w, nullptr);
    FormMainCore &core = w->core();
    WindowTelescopeService *service = telescopeOf(w);
    sendTenMinuteTask(*service, 5, 30);
    auto *lv = qobject_cast<QTreeWidget *>(w->control(QStringLiteral("LV")));
    ASSERT_NE(lv, nullptr);
    // The row's AZ and EL cells as the list shows them.
    const auto cells = [&] {
        const QTreeWidgetItem *row = lv->topLevelItem(0);
        return row ? QStringList{row->text(8), row->text(9)} : QStringList();
    };
    const QStringList planned{QStringLiteral("005.00"), QStringLiteral("030.00")};
    EXPECT_EQ(cells().join(u' ').toStdString(), planned.join(u' ').toStdString());

    // Running: the control point names the requested position (its own text is "30.00").
    w->menuItem(QStringLiteral("mnuRunAutomation"))->trigger();
    ASSERT_EQ(service->linkState().TaskRunState, 1);
    ASSERT_EQ(Platform::waitUntil(
                  [&] {
                      const RunItems &items = service->taskLink().runItems();
                      return items.txtMoveToAZ == QStringLiteral("5.00") &&
                             items.txtMoveToALT == QStringLiteral("30.00");
                  },
                  15000),
              Platform::WaitResult::Done);
    EXPECT_EQ(cells().join(u' ').toStdString(), planned.join(u' ').toStdString());

    // Stopped: the list is listed again from the tasks.
    w->menuItem(QStringLiteral("mnuRunAutomation"))->trigger();
    ASSERT_EQ(Platform::waitUntil([&] { return service->linkState().TaskRunState == 0; }, 15000),
              Platform::WaitResult::Done);
    EXPECT_EQ(cells().join(u' ').toStdString(), planned.join(u' ').toStdString());
    core.Form_Unload();
}

TEST_F(TelescopeWiringTest, AControlPointWithoutATelescopeLoadsTheWindowsAtOnce)
{
    // A control point just started, nothing loaded; the definition serves both programs.
    CpTest::ControlPointUnderTest cp;
    const QString path = CpTest::writeDefinition(
        QStringLiteral("Dish"), CpTest::fakeDefinition() +
                                    QStringLiteral("IP = 127.0.0.1\r\nPORT = ") +
                                    QString::number(cp.port) + QStringLiteral("\r\n"));
    set("LastTelescopeLoaded", path);
    auto *w = new Horizel::FormMain(factory());
    FormMainCore &core = w->core();
    core.Form_Load();
    w->applyControls();
    auto *service = dynamic_cast<WindowTelescopeService *>(&core.telescope());
    ASSERT_NE(service, nullptr);
    service->setControlPointStarter([] { return true; }, [] { return false; });

    // The window hears "NONE", stops the control point's tasks and names its telescope,
    // all inside the log-on: the stop's answer is read as it arrives, not after the
    // stop's 20-second wait has run out.
    QElapsedTimer took;
    took.start();
    w->menuItem(QStringLiteral("mnuConnectToScope"))->trigger();
    EXPECT_LT(took.elapsed(), 15000);
    EXPECT_TRUE(core.state.Connected);
    EXPECT_EQ(Platform::waitUntil([&] { return cp.core.TelescopeLoaded; }, 15000),
              Platform::WaitResult::Done);
    EXPECT_EQ(cp.core.TelescopeName, QStringLiteral("Dish"));
    EXPECT_EQ(Platform::waitUntil(
                  [&] {
                      for (const QString &line : service->statusLog().entries()) {
                          if (line.endsWith(QStringLiteral("Telescope at Control Point: Dish")))
                              return true;
                      }
                      return false;
                  },
                  15000),
              Platform::WaitResult::Done)
        << service->statusLog().entries().join(u'\n').toStdString();
    core.Form_Unload();
}

// The control point's password is changed and the new one saved in the definition: the
// next Connect to Scope reads the definition as it now stands and logs on at once, rather
// than send the password it read before and be refused when the log-on's wait runs out.
TEST_F(TelescopeWiringTest, ConnectToScopeLogsOnWithThePasswordTheDefinitionNowHolds)
{
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    Horizel::FormMain *w = connectedWindow(scope);
    ASSERT_NE(w, nullptr);
    FormMainCore &core = w->core();
    WindowTelescopeService *service = telescopeOf(w);
    w->menuItem(QStringLiteral("mnuDisconnectFromScope"))->trigger();
    ASSERT_FALSE(core.state.Connected);

    // The control point's operator sets a new password (its Network dialog), and the user
    // saves it in the definition; the old one is given back at the end.
    ControlPoint::Core::NetworkValues network = scope.cp.core.networkValues();
    struct GiveBack
    {
        ControlPoint::Core &core;
        ControlPoint::Core::NetworkValues values;
        ~GiveBack() { core.applyNetwork(values, nullptr); }
    } giveBack{scope.cp.core, network};
    network.ControlPW = QStringLiteral("NEWPW");
    QString why;
    ASSERT_TRUE(scope.cp.core.applyNetwork(network, &why)) << why.toStdString();
    writeWithEditor(QStringLiteral("Dish"), false, QString::number(scope.cp.port),
                    QStringLiteral("NEWPW"));

    const qsizetype from = service->statusLog().entries().size();
    {
        // The log-on's wait runs out in well under a second, should the old password go.
        RunningClock running(clock);
        w->menuItem(QStringLiteral("mnuConnectToScope"))->trigger();
    }
    const QString story = service->statusLog().entries().mid(from).join(u'\n');
    EXPECT_TRUE(core.state.Connected) << story.toStdString();
    EXPECT_FALSE(story.contains(QStringLiteral("Timed Out Waiting for PW Acceptance.")))
        << story.toStdString();
    EXPECT_EQ(core.state.telescope.TelescopePW, QStringLiteral("NEWPW"));

    // A definition that can no longer be read is said so, and nothing connects.
    w->menuItem(QStringLiteral("mnuDisconnectFromScope"))->trigger();
    ASSERT_TRUE(QFile::remove(core.state.telescope.TelescopeFile));
    w->menuItem(QStringLiteral("mnuConnectToScope"))->trigger();
    EXPECT_FALSE(core.state.Connected);
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_TRUE(
        prompts.messages().last().startsWith(QStringLiteral("There was an error loading: ")))
        << prompts.messages().last().toStdString();
    core.Form_Unload();
}

// The window chooses another telescope than the control point has loaded and has it load
// that one, whose driver reads no position: the reported boxes, which showed the first
// telescope's position, are empty, as the control point's own are.
TEST_F(TelescopeWiringTest, AnotherTelescopeLoadedAtTheControlPointLeavesNoOldPosition)
{
    CpTest::ScriptedBin bin;
    bin.fakeDriver(QStringLiteral("NoReads"),
                   {QStringLiteral("reply:AZ:e"), QStringLiteral("reply:EL:e")});
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    Horizel::FormMain *w = connectedWindow(scope);
    ASSERT_NE(w, nullptr);
    FormMainCore &core = w->core();
    WindowTelescopeService *service = telescopeOf(w);
    auto *az = qobject_cast<QLabel *>(w->control(QStringLiteral("LBLAntAz")));
    auto *alt = qobject_cast<QLabel *>(w->control(QStringLiteral("LBLAntALT")));
    ASSERT_TRUE(az && alt);
    const auto shown = [&] {
        w->applyControls();
        return az->text() + QLatin1Char('/') + alt->text();
    };
    ASSERT_EQ(Platform::waitUntil([&] { return shown() != QStringLiteral("/"); }, 15000),
              Platform::WaitResult::Done)
        << "the first telescope's position is shown";
    ASSERT_FALSE(
        qobject_cast<QLineEdit *>(w->control(QStringLiteral("txtMoveToAZ")))->text().isEmpty())
        << "the first telescope's requested position is shown";

    // The other telescope's definition, for both programs.
    const QString other = CpTest::writeDefinition(
        QStringLiteral("Other"), CpTest::fakeDefinition(QStringLiteral("NoReads")) +
                                     QStringLiteral("IP = 127.0.0.1\r\nPORT = ") +
                                     QString::number(scope.cp.port) +
                                     QStringLiteral("\r\nPW = QUORL\r\n"));
    prompts.answer(other);
    prompts.script.emplace_back(std::in_place_index<0>, Platform::MsgResult::Yes);
    w->menuItem(QStringLiteral("mnuSelectTelescope"))->trigger();
    ASSERT_TRUE(core.state.Connected);
    ASSERT_EQ(Platform::waitUntil([&] { return scope.cp.core.TelescopeName == "Other"; }, 15000),
              Platform::WaitResult::Done)
        << service->statusLog().entries().join(u'\n').toStdString();
    ASSERT_EQ(Platform::waitUntil(
                  [&] {
                      return service->statusLog().entries().last().endsWith(
                          QStringLiteral("Telescope at Control Point: Other"));
                  },
                  15000),
              Platform::WaitResult::Done)
        << service->statusLog().entries().join(u'\n').toStdString();
    Platform::waitFor(300);
    EXPECT_TRUE(scope.cp.core.panel().txtAZ.isEmpty());
    EXPECT_EQ(shown().toStdString(), "/");
    EXPECT_EQ(service->linkState().ReportedAZ, ClientState::kNotReported);
    // Nor does the first telescope's requested position stand in the move boxes.
    auto *desiredAz = qobject_cast<QLineEdit *>(w->control(QStringLiteral("txtMoveToAZ")));
    auto *desiredAlt = qobject_cast<QLineEdit *>(w->control(QStringLiteral("txtMoveToALT")));
    ASSERT_TRUE(desiredAz && desiredAlt);
    EXPECT_TRUE(scope.cp.core.panel().txtAZin.isEmpty());
    EXPECT_EQ((desiredAz->text() + QLatin1Char('/') + desiredAlt->text()).toStdString(), "/");
    core.Form_Unload();
}
