// The main window's telescope client with the real control point program: the tasks the
// user composes in the task editor reach the list, the control point and the task file
// with the azimuth and elevation of their own positions, and what the panel shows while
// the control point runs them.
//
// The window lives in this process (wired as Horizel1 wires it, offscreen); the control
// point of this build runs as its own process on loopback with the LabJack driver and its
// simulator. Every wait is bounded.
#include "RoadDefinition.h"
#include "RoadProcesses.h"
#include "RoadWindow.h"

#include "EditorDialogScript.h"
#include "LabJackFiles.h"

#include "window/FormMain.h"
#include "window/FormMainCore.h"
#include "window/ProcessState.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"
#include "window/WindowTelescope.h"

#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "platform/Internet.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "skymap/MapView.h"
#include "telescope/TaskCommands.h"
#include "telescope/TaskFile.h"
#include "telescope/TaskRecord.h"
#include "views/ViewRecord.h"
#include "web/ControlPointMarker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using namespace Road;

namespace {

class ClientRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareQuietWindowStart();
        ModuleHorizel::ShowALTAZhhmmss = false;
        ModuleHorizel::ShowRADEChhmmss = false;
    }
    void TearDown() override
    {
        if (m_window)
            delete m_window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The control point with a LabJack telescope on its simulator, and the window logged
    // on to it.
    void connectWindow()
    {
        LabJackFiles::write("DEVICE SIMULATOR\r\nSIM READ MS 5\r\nSIM AZ START 10\r\n"
                            "SIM EL START 20\r\n");
        const QString definition = writeTelescopeFile(
            QStringLiteral("Road"),
            QStringLiteral("NAME = Road\r\nIP = 127.0.0.1\r\nPORT = %1\r\nSHUTDOWN = True\r\n"
                           "ALLOWAZFLIP = False\r\nAZERR = 0.5\r\nELERR = 0.5\r\nELMIN = 0\r\n"
                           "ELRANGE = 90\r\nAZMIN = 0\r\nAZRANGE = 360\r\nMOTORSEQUENCE = 1\r\n"
                           "AZTIMEOUT = 30\r\nELTIMEOUT = 30\r\nLATITUDE = 52.5\r\n"
                           "LONGITUDE = 355.25\r\nPARKAZ = 180\r\nPARKEL = 80\r\n"
                           "EWBW = 3\r\nNSBW = 4\r\nDELAY = 0\r\nDRIVER = LabJackAxisDriver\r\n")
                .arg(cp.port));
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
        item("mnuConnectToScope")->trigger();
        ASSERT_TRUE(core().state.Connected) << kClientToCP << story();
    }

    Horizel::FormMainCore &core() { return m_window->core(); }
    Horizel::WindowTelescopeService &service()
    {
        return *dynamic_cast<Horizel::WindowTelescopeService *>(&core().telescope());
    }
    QAction *item(const char *name) { return m_window->menuItem(QString::fromLatin1(name)); }
    // The window on screen with its controls as its state says.
    void showWindow()
    {
        m_window->show();
        m_window->applyControls();
        QCoreApplication::processEvents();
    }
    QWidget *control(const char *name) { return m_window->control(QString::fromLatin1(name)); }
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

    // Azimuth and elevation of (ra, dec) in the window's current view now.
    std::pair<double, double> placed(double ra, double dec)
    {
        const ViewRecord &view = core().views().current();
        double el = 0.0;
        double az = 0.0;
        ModuleHorizel::ConvertALTAZRADEC(view.Latitude, 0.0, view.LMST, ra, dec, el, az, 0);
        return {az, el};
    }

    static void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // The user picks `text` from one of the dialog's lists.
    static void pick(QComboBox *box, const QString &text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    ControlPointProcess cp;
    Platform::ScriptedPrompter prompts;

private:
    QPointer<Horizel::FormMain> m_window;
};

// What the control point holds: its task records, read by a client of its own after the
// window is done (a logged-on client replaces the window's link).
QList<Telescope::clsRotatorTask> controlPointTasks(int port, QString *lines)
{
    LineClient reader(port);
    QList<Telescope::clsRotatorTask> out;
    if (!reader.logOn())
        return out;
    const qsizetype from = reader.lines.size();
    reader.send(QStringLiteral("TASKLIST?"));
    waitFor(
        [&] {
            qsizetype tasks = 0;
            for (qsizetype i = from; i < reader.lines.size(); ++i)
                tasks += reader.lines.at(i).startsWith(QStringLiteral("TASK:")) ? 1 : 0;
            return tasks >= 5;
        },
        20000);
    for (qsizetype i = from; i < reader.lines.size(); ++i) {
        const QString &line = reader.lines.at(i);
        if (!line.startsWith(QStringLiteral("TASK:")))
            continue;
        const Telescope::TaskRecord::Parsed p =
            Telescope::TaskRecord::parse(line.mid(line.indexOf(QLatin1Char(':')) + 1));
        if (p.ok && p.index >= 1)
            out.append(p.task);
    }
    *lines = reader.lines.join(u'\n');
    return out;
}

} // namespace

TEST_F(ClientRoad, ATasksAzimuthAndElevationAreThoseOfItsOwnPositionWhenItIsPlaced)
{
    connectWindow();
    if (HasFatalFailure())
        return;
    Horizel::TaskList &list = service().taskList();
    QAction *add = item("mnuAddTask3");
    ASSERT_NE(add, nullptr);

    struct Want
    {
        const char *how;
        double az = 0.0;
        double el = 0.0;
    };
    QList<Want> wants;
    int shown = 0;
    auto accepted = [&](const char *how) {
        const Telescope::clsRotatorTask *t = list.task(list.last());
        ASSERT_NE(t, nullptr) << how;
        const auto [az, el] = placed(t->ra, t->dec);
        wants.append({how, az, el});
    };

    // Three RADEC tasks, each with its RA and Dec typed into the dialog.
    const struct
    {
        const char *ra;
        const char *dec;
    } typed[] = {{"2.5", "20"}, {"10.25", "61.5"}, {"19.75", "-12.25"}};
    for (const auto &p : typed) {
        EditorScript::whenShown(
            [&](Horizel::FormEditTask &form) {
                EXPECT_EQ(form.ComboType->currentText(), QStringLiteral("RADEC"));
                typeInto(form.txtManualRA, QString::fromLatin1(p.ra));
                typeInto(form.txtManualDec, QString::fromLatin1(p.dec));
                form.cmdOKAddTask->click();
            },
            &shown);
        const int before = list.last();
        add->trigger();
        ASSERT_EQ(list.last(), before + 1) << story();
        EXPECT_DOUBLE_EQ(list.task(list.last())->ra, QString::fromLatin1(p.ra).toDouble());
        accepted("RADEC typed");
    }

    // A TRACK task of an object found by its name in the object box.
    EditorScript::whenShown(
        [&](Horizel::FormEditTask &form) {
            form.activateWindow();
            pick(form.ComboType, QStringLiteral("TRACK"));
            form.ComboPlanetNum->setFocus();
            form.ComboPlanetNum->lineEdit()->selectAll();
            QTest::keyClicks(form.ComboPlanetNum, QStringLiteral("Cassiopeia A"));
            QTest::keyClick(form.ComboPlanetNum, Qt::Key_Return);
            if (form.isVisible())
                form.cmdOKAddTask->click();
        },
        &shown);
    add->trigger();
    ASSERT_EQ(list.last(), 4) << story();
    EXPECT_NEAR(list.task(4)->ra, 23.39, 0.01);
    accepted("TRACK by name");

    // A TRACK task of the Moon, picked from the object list.
    EditorScript::whenShown(
        [&](Horizel::FormEditTask &form) {
            pick(form.ComboType, QStringLiteral("TRACK"));
            pick(form.ComboPlanetNum, QStringLiteral("MOON"));
            form.cmdOKAddTask->click();
        },
        &shown);
    add->trigger();
    ASSERT_EQ(list.last(), 5) << story();
    EXPECT_EQ(list.task(5)->Pnum, 11);
    accepted("TRACK of the Moon");
    ASSERT_EQ(shown, 5);
    ASSERT_EQ(wants.size(), 5);

    // The list: each task and its row.
    for (int slot = 1; slot <= 5; ++slot) {
        const Want &w = wants.at(slot - 1);
        const Telescope::clsRotatorTask *t = list.task(slot);
        // The view's clock may tick between the placing and this look at it.
        EXPECT_NEAR(t->AZ, w.az, 0.5) << w.how << " task " << slot;
        EXPECT_NEAR(t->EL, w.el, 0.5) << w.how << " task " << slot;
        ASSERT_GE(list.rows().size(), slot);
        EXPECT_EQ(list.rows().at(slot - 1).at(8), Horizel::TaskList::positionCell(t->AZ));
        EXPECT_EQ(list.rows().at(slot - 1).at(9), Horizel::TaskList::positionCell(t->EL));
    }
    EXPECT_GT(std::fabs(list.task(1)->AZ - list.task(2)->AZ), 1.0) << "two positions, two azimuths";

    // The task file.
    const QString file =
        QDir(Horizel::TaskCommands::taskFolder()).filePath(QStringLiteral("placed.tsk"));
    prompts.answer(file);
    item("mnuSaveAutomationList")->trigger();
    const Telescope::TaskFile::ReadResult saved = Telescope::TaskFile::read(file);
    ASSERT_TRUE(saved.ok) << saved.error.toStdString() << story();
    ASSERT_EQ(saved.tasks.size(), 5u);
    for (int slot = 1; slot <= 5; ++slot) {
        const Want &w = wants.at(slot - 1);
        EXPECT_NEAR(saved.tasks.at(static_cast<size_t>(slot - 1)).AZ, list.task(slot)->AZ, 1e-9)
            << w.how << " in the task file";
        EXPECT_NEAR(saved.tasks.at(static_cast<size_t>(slot - 1)).EL, list.task(slot)->EL, 1e-9)
            << w.how << " in the task file";
    }

    // The control point's list, which its task panel shows.
    QString lines;
    const QList<Telescope::clsRotatorTask> held = controlPointTasks(cp.port, &lines);
    ASSERT_EQ(held.size(), 5) << kClientToCP << lines.toStdString() << story();
    for (int slot = 1; slot <= 5; ++slot) {
        const Want &w = wants.at(slot - 1);
        EXPECT_NEAR(held.at(slot - 1).AZ, list.task(slot)->AZ, 1e-6) << kClientToCP << w.how;
        EXPECT_NEAR(held.at(slot - 1).EL, list.task(slot)->EL, 1e-6) << kClientToCP << w.how;
    }
}

TEST_F(ClientRoad, AParkTaskPutsThePositionItParksAtIntoTheDesiredBoxes)
{
    connectWindow();
    if (HasFatalFailure())
        return;
    auto *desiredAz = qobject_cast<QLineEdit *>(control("txtMoveToAZ"));
    auto *desiredAlt = qobject_cast<QLineEdit *>(control("txtMoveToALT"));
    ASSERT_NE(desiredAz, nullptr);
    ASSERT_NE(desiredAlt, nullptr);
    auto desired = [&] { return std::pair{desiredAz->text(), desiredAlt->text()}; };

    // A short move first, then the park.
    Telescope::clsRotatorTask move;
    move.TaskType = QStringLiteral("AZEL");
    move.ObjectName = QStringLiteral("AZEL");
    move.Pnum = -1;
    move.StartType = QStringLiteral("IMMEDIATE");
    move.setStartVal(Telescope::TaskValue(QStringLiteral("00:00:00")));
    move.StopType = QStringLiteral("DURATION");
    move.StopVal = Telescope::TaskValue(QStringLiteral("00:00:02"));
    move.AZ = 40;
    move.EL = 30;
    Telescope::clsRotatorTask park = move;
    park.TaskType = QStringLiteral("PARK");
    park.ObjectName = QString();
    park.StopVal = Telescope::TaskValue(QStringLiteral("00:01:00"));
    park.AZ = 0;
    park.EL = 0;
    Horizel::TaskList &list = service().taskList();
    list.resetTasks();
    list.AddTaskToList(move, 1);
    list.AddTaskToList(park, 2);
    service().taskLink().ROT_UpdateTasksOnDriver();
    ASSERT_EQ(service().taskLink().Rot_GetNumTasksLoaded(), 2) << kClientToCP << story();

    item("mnuRunAutomation")->trigger();
    ASSERT_TRUE(waitFor([&] {
        return desired() == std::pair{QStringLiteral("40.00"), QStringLiteral("30.00")};
    })) << kClientToCP
        << "the move's target never showed: " << desired().first.toStdString() << " / "
        << desired().second.toStdString() << story();
    // The park position of the definition (PARKAZ 180, PARKEL 80).
    EXPECT_TRUE(waitFor(
        [&] {
            return desired() == std::pair{QStringLiteral("180.00"), QStringLiteral("80.00")};
        },
        30000))
        << kClientToCP << "the desired boxes kept " << desired().first.toStdString() << " / "
        << desired().second.toStdString() << story();
    // The running rows show their own targets: the park's row the park position, the
    // move's row still its own.
    ASSERT_GE(list.rows().size(), 2);
    EXPECT_EQ(list.rows().at(0).at(8), QStringLiteral("040.00"));
    EXPECT_EQ(list.rows().at(1).at(8), QStringLiteral("180.00"));
    EXPECT_EQ(list.rows().at(1).at(9), QStringLiteral("080.00"));
    item("mnuRunAutomation")->trigger();
}

TEST_F(ClientRoad, ATaskListSavedAndLoadedBackShowsTheSameRows)
{
    connectWindow();
    if (HasFatalFailure())
        return;
    Horizel::TaskList &list = service().taskList();
    // Two tasks as Add Task makes them (the strip chart not used), one that uses it.
    const struct
    {
        const char *dec;
        bool chart;
    } made[] = {{"20", false}, {"-12.5", false}, {"45", true}};
    for (const auto &m : made) {
        EditorScript::whenShown([&](Horizel::FormEditTask &form) {
            typeInto(form.txtManualDec, QString::fromLatin1(m.dec));
            if (m.chart)
                form.chkRunTrendmill->click();
            form.cmdOKAddTask->click();
        });
        item("mnuAddTask3")->trigger();
    }
    ASSERT_EQ(list.last(), 3) << story();
    const QList<QStringList> before = list.rows();
    ASSERT_FALSE(before.at(0).at(13).isEmpty()) << "the strip chart's address";

    const QString file =
        QDir(Horizel::TaskCommands::taskFolder()).filePath(QStringLiteral("round.tsk"));
    prompts.answer(file);
    item("mnuSaveAutomationList")->trigger();
    prompts.answer(Platform::MsgResult::No);
    service().taskCommands().mnuUnloadTaskList_Click();
    ASSERT_EQ(list.last(), 0);
    prompts.answer(file);
    item("mnuLoadAutomationList")->trigger();
    ASSERT_EQ(list.last(), 3) << story();
    const QStringList captions = Horizel::TaskList::columnCaptions();
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < captions.size(); ++c)
            EXPECT_EQ(list.rows().at(row).at(c), before.at(row).at(c))
                << "task " << row + 1 << ", column " << captions.at(c).toStdString();
    }
    // The control point holds the loaded list.
    EXPECT_EQ(service().taskLink().Rot_GetNumTasksLoaded(), 3) << kClientToCP << story();
}

TEST_F(ClientRoad, ThePanelCaptionsItsBoxesAndTheListShowsWholeCells)
{
    connectWindow();
    if (HasFatalFailure())
        return;
    showWindow();
    // The captions over the requested and the reported boxes: shown, not covered by the
    // boxes, high enough for their text.
    const struct
    {
        const char *caption;
        const char *boxes[2];
    } groups[] = {{"lblDesiredANT", {"txtMoveToALT", "txtMoveToAZ"}},
                  {"LBLAnt", {"LBLAntALT", "LBLAntAz"}}};
    for (const auto &g : groups) {
        auto *caption = qobject_cast<QLabel *>(control(g.caption));
        ASSERT_NE(caption, nullptr) << g.caption;
        EXPECT_TRUE(caption->isVisible()) << g.caption;
        EXPECT_TRUE(caption->text().contains(QStringLiteral("EL")));
        EXPECT_TRUE(caption->text().contains(QStringLiteral("AZ")));
        EXPECT_GE(caption->height(), caption->fontMetrics().height()) << g.caption;
        for (const char *name : g.boxes) {
            QWidget *box = control(name);
            ASSERT_NE(box, nullptr) << name;
            EXPECT_TRUE(box->isVisible()) << name;
            EXPECT_FALSE(caption->geometry().intersects(box->geometry()))
                << g.caption << " lies under " << name;
            // The caption stands above its box.
            EXPECT_LE(caption->geometry().bottom(), box->geometry().top()) << name;
        }
    }

    // A task with a long name and a negative declination.
    EditorScript::whenShown([&](Horizel::FormEditTask &form) {
        typeInto(form.txtManualRA, QStringLiteral("20.6"));
        typeInto(form.txtManualDec, QStringLiteral("-41.66"));
        form.cmdOKAddTask->click();
    });
    item("mnuAddTask3")->trigger();
    ASSERT_EQ(service().taskList().last(), 1) << story();
    core().cmdHideTaskList_Click();
    showWindow();
    auto *lv = qobject_cast<QTreeWidget *>(control("LV"));
    ASSERT_NE(lv, nullptr);
    ASSERT_TRUE(lv->isVisible());
    ASSERT_EQ(lv->topLevelItemCount(), 1);
    const QTreeWidgetItem *row = lv->topLevelItem(0);
    EXPECT_EQ(row->text(1), QStringLiteral("RA20.6 DEC-41.7"));
    EXPECT_EQ(row->text(11), QStringLiteral("-41.66"));
    // What the view itself needs to show a column's cells whole, margins included.
    const QAbstractItemView *view = lv;
    for (int c = 0; c < lv->columnCount(); ++c) {
        EXPECT_GE(lv->columnWidth(c), view->sizeHintForColumn(c))
            << "column " << c << " cuts " << row->text(c).toStdString();
    }
}

// The control point goes away while the map's Track runs there: the window leaves the
// tracking mode with it, and the state line over the status list says that the link is
// gone.
TEST_F(ClientRoad, ALostControlPointEndsTheTrackingAndSaysSo)
{
    connectWindow();
    if (HasFatalFailure())
        return;
    showWindow();
    const Horizel::MainWindowState &s = core().state;
    auto *stateLine = qobject_cast<QLabel *>(control("LBLRotStat"));
    ASSERT_NE(stateLine, nullptr);
    auto shown = [&] {
        showWindow();
        return stateLine->text();
    };

    // "Track" on a point that never sets at the window's site.
    auto &sky = dynamic_cast<Horizel::SkyMapService &>(core().map());
    sky.runOnMap([](SkyMap::MapView &m) {
        m.PointerX = m.RA2Pix(3.0);
        m.PointerY = static_cast<float>(m.Dec2Pix(85.0));
    });
    int edited = 0;
    EditorScript::whenShown([](Horizel::FormEditTask &form) { form.cmdOKAddTask->click(); },
                            &edited);
    item("mnuTrack")->trigger();
    ASSERT_EQ(edited, 1);
    ASSERT_TRUE(s.Tracking);
    ASSERT_TRUE(waitFor([&] { return service().linkState().TaskRunState == -1; }))
        << kClientToCP << story();
    core().Timer1_Timer();
    ASSERT_TRUE(core().controls.LBLStatus.startsWith(QStringLiteral("Tracking Mode")));

    // The control point (and the driver it ran) killed.
    const std::set<qint64> drivers = cp.drivers();
    ASSERT_EQ(::kill(static_cast<pid_t>(cp.pid()), SIGKILL), 0);
    for (const qint64 driver : drivers)
        ::kill(static_cast<pid_t>(driver), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return !service().socketConnected(); })) << story();
    EXPECT_FALSE(s.Connected);

    EXPECT_FALSE(s.Tracking) << story();
    EXPECT_FALSE(core().controls.cmdStopTrackingVisible);
    EXPECT_TRUE(item("mnuTrack")->isVisible());
    EXPECT_FALSE(item("mnuStopTracking")->isVisible());
    EXPECT_EQ(shown().toStdString(), "Disconnected from: Road") << story();
    // The clock no longer moves the requested position nor shows the tracking mode.
    core().controls.txtMoveToAZ = QStringLiteral("AZ");
    core().Timer1_Timer();
    EXPECT_EQ(core().controls.txtMoveToAZ, QStringLiteral("AZ"));
    EXPECT_FALSE(core().controls.LBLStatus.startsWith(QStringLiteral("Tracking Mode")))
        << core().controls.LBLStatus.toStdString();
}
