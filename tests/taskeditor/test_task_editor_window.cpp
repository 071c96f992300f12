// The task editor in the real main window: the opener the task commands call hands the
// edited task back to the window whose tag it was given, into the right row; Cancel
// changes nothing; the move boxes move the beam marker without a control point and send
// the immediate task, confirmed in the real dialog, to the real control point. The row of
// an edited task shows it; the object box finds a typed name in the window's catalogue.
#include "EditorDialogScript.h"
#include "TelescopeWindowTest.h"

#include "ControlPointTestSupport.h"

#include "window/FormMain.h"
#include "window/StartUp.h"
#include "window/WindowTaskEditor.h"
#include "window/WindowTelescope.h"

#include "window/SkyServices.h"

#include "telescopeeditor/TelescopeCreator.h"

#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/Wait.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <tuple>
#include <utility>

using namespace Horizel;

namespace {

// Runs the real main window and the real task editor dialog together and follows a task from one
// to the other. A test opens a window, reaches its telescope service through serviceOf(), and
// queues a script with EditorScript::whenShown before the step that opens the dialog, because that
// step does not return until the dialog closes. What the script typed is then looked for in the
// task list, in the window's settings or in the control point's own tasks. Where a control point
// is used, it runs inside the test, and its port goes into the definition that the window loads.
class TaskEditorWindowTest : public TelescopeWindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first. The two flags are state shared by the whole process, so they
        // are set again for each test: the expected texts are decimal, such as " 20" or "RA20.6",
        // and would not match in hours, minutes and seconds.
        TelescopeWindowTest::SetUp();
        ModuleHorizel::ShowALTAZhhmmss = false;
        ModuleHorizel::ShowRADEChhmmss = false;
    }
    // Returns the path of the written definition. The tests store it as LastTelescopeLoaded before
    // openWindow(), since Form_Load() runs there.
    QString writeWithEditor(const QString &name, const QString &port, const QString &password)
    {
        return writeDefinition(
            {name, false, port, password, QStringLiteral("6.5"), QStringLiteral("40")});
    }

    // The order matters: Form_Load() fills the core's state, applyControls() carries that state to
    // the widgets, and then the window is shown.
    Horizel::FormMain *openWindow()
    {
        auto *w = new Horizel::FormMain(factory());
        w->core().Form_Load();
        w->applyControls();
        w->show();
        return w;
    }
    static WindowTelescopeService &serviceOf(Horizel::FormMain *w)
    {
        // A cast to a reference throws std::bad_cast if the service is of another type, so a wrong
        // set-up ends the test here instead of passing on a null pointer.
        return dynamic_cast<WindowTelescopeService &>(w->core().telescope());
    }
    // Builds an immediate AZEL task. The azimuth is the one value that varies, with the elevation
    // fixed at 30, so a test can tell from AZ alone which task sits in which row.
    static Telescope::clsRotatorTask azel(double az)
    {
        Telescope::clsRotatorTask t;
        t.TaskType = QStringLiteral("AZEL");
        t.ObjectName = QStringLiteral("RADEC");
        t.Pnum = -1;
        t.StartType = QStringLiteral("IMMEDIATE");
        t.setStartVal(QStringLiteral("00:00:00"));
        t.StopType = QStringLiteral("IMMEDIATE");
        t.StopVal = QStringLiteral("00:00:00");
        t.AZ = az;
        t.EL = 30;
        return t;
    }
    static QLineEdit *box(Horizel::FormMain *w, const char *name)
    {
        // The result is null when the control is missing or is not a line edit.
        return qobject_cast<QLineEdit *>(w->control(QString::fromLatin1(name)));
    }
    // Sends key events instead of calling setText(), which would not emit textEdited. The old text
    // is selected and deleted first, because keyClicks() inserts at the cursor. With an empty text
    // the box is simply left cleared.
    static void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
};

} // namespace

TEST_F(TaskEditorWindowTest, AnEditedTaskComesBackToItsRowOfTheWindowWithTheTag)
{
    Horizel::FormMain *w = openWindow();
    Horizel::FormMain *other = openWindow();
    WindowTelescopeService &s = serviceOf(w);
    WindowTelescopeService &o = serviceOf(other);
    // Tasks find their way back by tag, so with two equal tags the checks on the other window
    // would prove nothing.
    ASSERT_NE(w->core().state.Tag, other->core().state.Tag);
    ASSERT_TRUE(s.openTaskEditor);
    // Slots 1, 2 and 3 get azimuths 10, 20 and 30, so a shifted or replaced row shows in the
    // numbers.
    for (int slot = 1; slot <= 3; ++slot)
        s.taskList().AddTaskToList(azel(10.0 * slot), slot);
    // Looks the slot up anew on each call, since an insert moves tasks to other slots. It
    // dereferences the task without a null check, so last() is asserted before the slots are read.
    auto azOf = [&s](int slot) { return s.taskList().task(slot)->AZ; };

    TaskEditRequest request;
    request.caption = QStringLiteral("Edit Telescope Task");
    request.beamWidth = 6.5;
    // parentTag picks the window that receives the task and taskIndexNum the row. doInsert is not
    // set for this first edit, and the result replaces row 2.
    request.parentTag = w->core().state.Tag;
    request.taskIndexNum = 2;
    EditorScript::whenShown([](FormEditTask &form) {
        EXPECT_EQ(form.LBLtaskNum->text(), QStringLiteral("2"));
        // The editor writes a positive number with a leading space, so 20 reads " 20".
        EXPECT_EQ(form.TxtManualAZ->text(), QStringLiteral(" 20"));
        form.TxtManualAZ->setText(QStringLiteral("222.5"));
        form.cmdOKAddTask->click();
    });
    EXPECT_TRUE(s.openTaskEditor(*s.taskList().task(2), request));
    ASSERT_EQ(s.taskList().last(), 3);
    EXPECT_EQ(azOf(1), 10);
    EXPECT_EQ(azOf(2), 222.5);
    EXPECT_EQ(azOf(3), 30);
    EXPECT_EQ(o.taskList().last(), 0) << "the other window's list is untouched";

    // Inserted before row 2.
    request.caption = QStringLiteral("Insert New Telescope Task");
    request.doInsert = true;
    EditorScript::whenShown([](FormEditTask &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Insert New Telescope Task"));
        form.TxtManualAZ->setText(QStringLiteral("111"));
        form.cmdOKAddTask->click();
    });
    // Inserting at 2 pushes the later rows down: 10, 222.5, 30 becomes 10, 111, 222.5, 30.
    EXPECT_TRUE(s.openTaskEditor(azel(0), request));
    ASSERT_EQ(s.taskList().last(), 4);
    EXPECT_EQ(azOf(1), 10);
    EXPECT_EQ(azOf(2), 111);
    EXPECT_EQ(azOf(3), 222.5);
    EXPECT_EQ(azOf(4), 30);

    // Cancel: nothing changes.
    request.doInsert = false;
    EditorScript::whenShown([](FormEditTask &form) {
        form.TxtManualAZ->setText(QStringLiteral("5"));
        form.cmdCancelAddTask->click();
    });
    // The return value tells the caller that the dialog was cancelled. Row 2 must still hold 111,
    // not the 5 typed before Cancel.
    EXPECT_FALSE(s.openTaskEditor(*s.taskList().task(2), request));
    EXPECT_EQ(s.taskList().last(), 4);
    EXPECT_EQ(azOf(2), 111);

    // The other window's tag: the task lands there, appended.
    request.parentTag = other->core().state.Tag;
    request.taskIndexNum = 1;
    EditorScript::whenShown([](FormEditTask &form) { form.cmdOKAddTask->click(); });
    // The editor is opened through the first window's service, yet the tag decides: the other list
    // grows from 0 to 1 while this one stays at 4.
    EXPECT_TRUE(s.openTaskEditor(azel(77), request));
    ASSERT_EQ(o.taskList().last(), 1);
    EXPECT_EQ(o.taskList().task(1)->AZ, 77);
    EXPECT_EQ(s.taskList().last(), 4);

    // No window with the tag: nothing handed back, still no error.
    EXPECT_FALSE(handTaskBackByTag(QStringLiteral("nobody"), azel(1), 1, false));
}

TEST_F(TaskEditorWindowTest, WithoutAControlPointTheMoveBoxesMoveTheBeamMarker)
{
    Horizel::FormMain *w = openWindow();
    // A reference into the window's state, so the checks below read what the Enter key has just
    // changed.
    MainSettings &s = w->core().state.settings;
    QLineEdit *az = box(w, "txtMoveToAZ");
    QLineEdit *alt = box(w, "txtMoveToALT");
    ASSERT_NE(az, nullptr);
    ASSERT_NE(alt, nullptr);
    s.BeamAz = 100;
    s.BeamAlt = 20;
    // The rows run in order and build on each other: once 359.99 is accepted, later rows expect it
    // until "0" replaces it. Azimuth takes 0 up to but not including 360, while altitude still
    // takes 90 and refuses 90.5. 1e400 is past a double but fits an 80-bit long double; 1e5000 and
    // -1e4933 are past that as well. A word such as "ALT" reads as 0 and does move the marker,
    // unlike an empty box.
    const struct
    {
        bool azimuth;
        const char *text;
        bool moves;
        double wantAz, wantAlt;
    } cases[] = {
        {true, "360", false, 100, 20},
        {false, "90.5", false, 100, 20},
        {true, "-1", false, 100, 20},
        {true, "1e5000", false, 100, 20},
        {false, "1e400", false, 100, 20},
        {false, "-1e4933", false, 100, 20},
        {true, "359.99", true, 359.99, 20},
        // An empty box names no position: the marker stays.
        {true, "", false, 359.99, 20},
        {false, "", false, 359.99, 20},
        {false, "90", true, 359.99, 90},
        {true, "0", true, 0, 90},
        {false, "ALT", true, 0, 0},
    };
    for (const auto &c : cases) {
        QLineEdit *edit = c.azimuth ? az : alt;
        typeInto(edit, QString::fromLatin1(c.text));
        // Counted after the typing and just before Enter, so that a redraw caused by typing is not
        // taken for a move. The check asks for more calls than before, not for exactly one.
        const int refreshes = fakes.calls.count(QStringLiteral("RefreshView"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(s.BeamAz, c.wantAz) << c.text;
        EXPECT_EQ(s.BeamAlt, c.wantAlt) << c.text;
        EXPECT_EQ(fakes.calls.count(QStringLiteral("RefreshView")) > refreshes, c.moves) << c.text;
        // The box keeps what was typed, also over the window's next update.
        w->applyControls();
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
    }
    // Without a control point, a refused value is dropped silently; no message box appears.
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(TaskEditorWindowTest, EnterInAMoveBoxSendsTheConfirmedMoveToTheControlPoint)
{
    // The control point listens before the window exists, because its port has to be written into
    // the definition that the window loads.
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    const QString path = writeWithEditor(QStringLiteral("Dish"), QString::number(scope.cp.port),
                                         QStringLiteral("QUORL"));
    set("LastTelescopeLoaded", path);
    Horizel::FormMain *w = openWindow();
    FormMainCore &core = w->core();
    WindowTelescopeService &s = serviceOf(w);
    // The stubs must be in place before the menu item connects. The control point that answers is
    // the one scope already holds.
    s.setControlPointStarter([] { return true; }, [] { return false; });
    w->menuItem(QStringLiteral("mnuConnectToScope"))->trigger();
    ASSERT_TRUE(core.state.Connected);
    ASSERT_TRUE(s.socketConnected());

    SkyMap::sharedState().RealTimeMode = true;
    QLineEdit *az = box(w, "txtMoveToAZ");
    QLineEdit *alt = box(w, "txtMoveToALT");
    typeInto(az, QStringLiteral("123.4"));
    typeInto(alt, QStringLiteral("45"));
    int shown = 0;
    // Filled in by the script, because the flag is true just while the dialog is open: it is back
    // to false once the dialog closes, after OK and after Cancel alike.
    bool pendingWhileOpen = false;
    EditorScript::whenShown(
        [&](FormEditTask &form) {
            pendingWhileOpen = s.ManualMovePending;
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Telescope Task"));
            // An immediate move uses task number 0, outside the list rows, which start at 1.
            EXPECT_EQ(form.LBLtaskNum->text(), QStringLiteral("0"));
            EXPECT_EQ(form.ComboType->currentText(), QStringLiteral("AZEL"));
            EXPECT_EQ(form.TxtManualAZ->text(), QStringLiteral(" 123.4"));
            // Enter was pressed in the azimuth box, but the elevation is taken from its own box at
            // the same time.
            EXPECT_EQ(form.txtManualEL->text(), QStringLiteral(" 45"));
            EXPECT_TRUE(form.cmdOKAddTask->isDefault());
            form.cmdOKAddTask->click();
        },
        &shown);
    // The whole dialog runs inside this key press, so the lines after it see the finished result.
    QTest::keyClick(az, Qt::Key_Return);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(pendingWhileOpen);
    EXPECT_FALSE(s.ManualMovePending);
    EXPECT_FALSE(prompts.messages().contains(QStringLiteral("Task Canceled")));
    // The box that took Enter shows its number with two decimals; the other is as typed.
    w->applyControls();
    EXPECT_EQ(az->text(), QStringLiteral("123.40"));
    EXPECT_EQ(alt->text(), QStringLiteral("45"));
    // The immediate task came back to slot 0 and went to the control point as task 0.
    const Telescope::clsRotatorTask *mine = s.taskList().task(0);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->TaskType, QStringLiteral("AZEL"));
    EXPECT_EQ(mine->AZ, 123.4);
    // The task travels over a socket and arrives some time later, so this is polled. It checks for
    // an empty list and a null slot before reading fields, as both can occur until the task has
    // come in.
    auto received = [&] {
        const auto &tasks = scope.cp.core.Tasks;
        return !tasks.empty() && tasks[0] && tasks[0]->TaskType == QLatin1String("AZEL") &&
               tasks[0]->AZ == 123.4 && tasks[0]->EL == 45;
    };
    EXPECT_EQ(Platform::waitUntil(received, 15000), Platform::WaitResult::Done);

    // While a task runs the move is refused, and no editor opens.
    s.linkState().TaskRunState = 1;
    typeInto(alt, QStringLiteral("50"));
    QTest::keyClick(alt, Qt::Key_Return);
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Stop Tasks Running before manual move."));
    EXPECT_EQ(shown, 1);
    s.linkState().TaskRunState = 0;

    // Cancelled in the editor: "Task Canceled", and nothing goes to the control point.
    EditorScript::whenShown([](FormEditTask &form) { form.cmdCancelAddTask->click(); }, &shown);
    QTest::keyClick(alt, Qt::Key_Return);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Task Canceled"));
    EXPECT_FALSE(s.ManualMovePending);
    // Allows time for a task sent by mistake to arrive; checking at once could pass too early. The
    // elevation box still holds 50 from the refused move, so a sent task would change EL from 45
    // to 50.
    Platform::waitFor(100);
    ASSERT_FALSE(scope.cp.core.Tasks.empty());
    EXPECT_EQ(scope.cp.core.Tasks[0]->EL, 45) << "nothing was sent";
    // Unloads the window while the control point still exists; scope is destroyed after this, when
    // the test returns.
    core.Form_Unload();
}

// A set-up that reads no position: the control point names none, so the move boxes are
// empty. Enter with only the azimuth typed is refused with a message until a position has
// been asked for; after that, an empty box keeps its axis where it was asked to be last,
// rather than send 0 and drop the dish to the horizon.
TEST_F(TaskEditorWindowTest, AnEmptyMoveBoxKeepsItsAxisWhereItWasAskedToBeLast)
{
    // Declared before scope, so the driver script is there when the telescope is loaded with it
    // and is removed after scope has gone.
    CpTest::ScriptedBin bin;
    bin.fakeDriver(QStringLiteral("NoReads"),
                   {QStringLiteral("reply:AZ:e"), QStringLiteral("reply:EL:e")});
    CpTest::LoadedTelescope scope({}, QStringLiteral("NoReads"), false);
    const QString path = writeWithEditor(QStringLiteral("Dish"), QString::number(scope.cp.port),
                                         QStringLiteral("QUORL"));
    set("LastTelescopeLoaded", path);
    Horizel::FormMain *w = openWindow();
    FormMainCore &core = w->core();
    WindowTelescopeService &s = serviceOf(w);
    s.setControlPointStarter([] { return true; }, [] { return false; });
    w->menuItem(QStringLiteral("mnuConnectToScope"))->trigger();
    ASSERT_TRUE(core.state.Connected);
    SkyMap::sharedState().RealTimeMode = true;
    QLineEdit *az = box(w, "txtMoveToAZ");
    QLineEdit *alt = box(w, "txtMoveToALT");
    w->applyControls();
    ASSERT_EQ(az->text(), QString());
    ASSERT_EQ(alt->text(), QString());
    const ClientState &link = s.linkState();
    // Joins the status log into one text for failure messages. It is called only when a check
    // fails, so it shows the log as it stands at that moment.
    auto story = [&] { return s.statusLog().entries().join(u'\n').toStdString(); };

    // Only the azimuth typed, no elevation ever asked for: refused, no editor, nothing sent.
    int shown = 0;
    QString offeredEL;
    // Queued although no dialog should open. If one did, offeredEL would name the elevation it
    // held. Since the refused Enter does not use the script up, it stays queued and confirms the
    // next move, which is why shown is 1 there.
    EditorScript::whenShown(
        [&](FormEditTask &form) {
            offeredEL = form.txtManualEL->text();
            form.cmdOKAddTask->click();
        },
        &shown);
    typeInto(az, QStringLiteral("120"));
    QTest::keyClick(az, Qt::Key_Return);
    EXPECT_EQ(shown, 0) << "the editor offered elevation " << offeredEL.toStdString();
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_EQ(prompts.messages().last(),
              QStringLiteral("The elevation to move to is not known: type it into the EL box."));
    EXPECT_FALSE(s.ManualMovePending);

    // Both typed: the move goes, and the control point names it back.
    typeInto(alt, QStringLiteral("30"));
    QTest::keyClick(az, Qt::Key_Return);
    ASSERT_EQ(shown, 1);
    // Waits for more than the position: the immediate task must have ended and TaskRunState be 0
    // again, because the next move would be refused while a task runs.
    ASSERT_EQ(Platform::waitUntil(
                  [&] {
                      return link.RequestedAZ == 120 && link.RequestedEL == 30 &&
                             !scope.cp.core.RunningImmediate && link.TaskRunState == 0;
                  },
                  15000),
              Platform::WaitResult::Done)
        << story();

    // The elevation box emptied, a new azimuth typed: the elevation stays at 30.
    typeInto(alt, QString());
    typeInto(az, QStringLiteral("150"));
    EditorScript::whenShown(
        [&](FormEditTask &form) {
            offeredEL = form.txtManualEL->text();
            form.cmdOKAddTask->click();
        },
        &shown);
    QTest::keyClick(az, Qt::Key_Return);
    ASSERT_EQ(shown, 2);
    EXPECT_EQ(offeredEL.trimmed(), QStringLiteral("30"));
    ASSERT_NE(s.taskList().task(0), nullptr);
    EXPECT_EQ(s.taskList().task(0)->EL, 30);
    // Waits on the azimuth, as that is the value that changes, from 120 to 150. RequestedEL was 30
    // already, so it says something about the new move only after this wait.
    EXPECT_EQ(Platform::waitUntil([&] { return link.RequestedAZ == 150; }, 15000),
              Platform::WaitResult::Done)
        << story();
    EXPECT_EQ(link.RequestedEL, 30) << story();
    core.Form_Unload();
}

TEST_F(TaskEditorWindowTest, AMoveBoxPastEveryDoubleSendsNothing)
{
    CpTest::LoadedTelescope scope({}, QStringLiteral("Fake_Axis_Driver"), false);
    const QString path = writeWithEditor(QStringLiteral("Dish"), QString::number(scope.cp.port),
                                         QStringLiteral("QUORL"));
    set("LastTelescopeLoaded", path);
    Horizel::FormMain *w = openWindow();
    WindowTelescopeService &s = serviceOf(w);
    s.setControlPointStarter([] { return true; }, [] { return false; });
    w->menuItem(QStringLiteral("mnuConnectToScope"))->trigger();
    ASSERT_TRUE(s.socketConnected());
    SkyMap::sharedState().RealTimeMode = true;

    // Each of these once read as 0, and the antenna turned to azimuth 0 or to the horizon.
    QLineEdit *az = box(w, "txtMoveToAZ");
    QLineEdit *alt = box(w, "txtMoveToALT");
    // The limits here are wider than those of the beam marker: -360 to 720 for azimuth and -90 to
    // 180 for elevation. The message quotes the typed text and cuts a long one after 40
    // characters, so 400 nines appear as 40 nines and three dots.
    const struct
    {
        bool azimuth;
        QString text;
        QString why;
    } cases[] = {
        {true, QStringLiteral("1e5000"),
         QStringLiteral("AZ out of range: 1e5000 (allowed -360 to 720)")},
        {true, QString(400, u'9'),
         QStringLiteral("AZ out of range: ") + QString(40, u'9') +
             QStringLiteral("... (allowed -360 to 720)")},
        {false, QStringLiteral("1e400"),
         QStringLiteral("EL out of range: 1e400 (allowed -90 to 180)")},
        {false, QStringLiteral("-1e4933"),
         QStringLiteral("EL out of range: -1e4933 (allowed -90 to 180)")},
    };
    int shown = 0;
    // Queued once, outside the loop. The four refusals open no dialog, so the script is still
    // waiting when the valid move at the end needs its OK.
    EditorScript::whenShown([](FormEditTask &form) { form.cmdOKAddTask->click(); }, &shown);
    for (const auto &c : cases) {
        // Both boxes get a position in range first and then one is overwritten, so the refusal can
        // come only from the value under test.
        typeInto(az, QStringLiteral("120"));
        typeInto(alt, QStringLiteral("30"));
        QLineEdit *edit = c.azimuth ? az : alt;
        typeInto(edit, c.text);
        // Tab makes the box lose focus first, as when a user moves on. Return still reaches the
        // same box, because QTest sends the key to the widget it is given.
        QTest::keyClick(edit, Qt::Key_Tab);
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_FALSE(prompts.messages().isEmpty());
        EXPECT_EQ(prompts.messages().last(), c.why);
        EXPECT_EQ(shown, 0) << "no task is offered";
        EXPECT_FALSE(s.ManualMovePending);
        // An update of the window must not replace the refused text, so the user can still see and
        // correct it.
        w->applyControls();
        EXPECT_EQ(edit->text(), c.text) << "the box keeps what was typed";
    }
    Platform::waitFor(200);
    const auto &tasks = scope.cp.core.Tasks;
    // An empty list, a null slot or a task of another type each mean that the move did not arrive.
    EXPECT_TRUE(tasks.empty() || !tasks[0] || tasks[0]->TaskType != QLatin1String("AZEL"))
        << "nothing reached the control point";

    // A position in range still goes through the editor to the control point.
    typeInto(az, QStringLiteral("120"));
    typeInto(alt, QStringLiteral("30"));
    QTest::keyClick(az, Qt::Key_Return);
    EXPECT_EQ(shown, 1);
    auto received = [&] {
        return !tasks.empty() && tasks[0] && tasks[0]->TaskType == QLatin1String("AZEL") &&
               tasks[0]->AZ == 120 && tasks[0]->EL == 30;
    };
    EXPECT_EQ(Platform::waitUntil(received, 15000), Platform::WaitResult::Done);
    w->core().Form_Unload();
}

TEST_F(TaskEditorWindowTest, TheTaskCommandsOpenTheRealEditor)
{
    Horizel::FormMain *w = openWindow();
    WindowTelescopeService &s = serviceOf(w);
    QAction *add = w->menuItem(QStringLiteral("mnuAddTask3"));
    ASSERT_NE(add, nullptr);
    int shown = 0;
    EditorScript::whenShown(
        [](FormEditTask &form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Add New Telescope Task"));
            EXPECT_EQ(form.LBLtaskNum->text(), QStringLiteral("1"));
            EXPECT_EQ(form.ComboType->currentText(), QStringLiteral("RADEC"));
            EXPECT_EQ(form.txtTMPW->text(), QStringLiteral("ECBFDA47"));
            form.ComboType->setCurrentIndex(0);
            // Setting the index from code does not emit activated, which QComboBox keeps for a
            // choice by the user. It is emitted by hand so that the editor switches to the AZEL
            // boxes.
            emit form.ComboType->activated(0); // AZEL
            EXPECT_TRUE(form.TxtManualAZ->isVisible());
            form.TxtManualAZ->setText(QStringLiteral("250"));
            form.txtManualEL->setText(QStringLiteral("35"));
            form.cmdOKAddTask->click();
        },
        &shown);
    add->trigger();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(s.taskList().last(), 1);
    // A new task takes the strip-chart program's default password (a per-user setting).
    EXPECT_EQ(s.taskList().task(1)->TrendmillPW, QStringLiteral("ECBFDA47"));
    EXPECT_EQ(s.taskList().task(1)->TaskType, QStringLiteral("AZEL"));
    EXPECT_EQ(s.taskList().task(1)->AZ, 250);
    EXPECT_EQ(s.taskList().task(1)->EL, 35);
    ASSERT_EQ(s.taskList().rows().size(), 1);
    // Rows count from 0 and task slots from 1, so row 0 shows task 1. Whole degrees are padded to
    // three digits: 35 becomes 035.0.
    EXPECT_EQ(s.taskList().rows().at(0).value(1), QStringLiteral("AZ250.0 EL035.0"));

    // Edit from the list, cancelled: the task and its row stay.
    w->core().cmdHideTaskList_Click();
    w->applyControls();
    auto *lv = qobject_cast<QTreeWidget *>(w->control(QStringLiteral("LV")));
    ASSERT_NE(lv, nullptr);
    ASSERT_EQ(lv->topLevelItemCount(), 1);
    EditorScript::whenShown(
        [](FormEditTask &form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Telescope Task"));
            EXPECT_EQ(form.TxtManualAZ->text(), QStringLiteral(" 250"));
            form.TxtManualAZ->setText(QStringLiteral("10"));
            form.cmdCancelAddTask->click();
        },
        &shown);
    // The signal is emitted directly, so this step does not depend on the row's place on the
    // screen.
    emit lv->itemDoubleClicked(lv->topLevelItem(0), 0);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(s.taskList().last(), 1);
    EXPECT_EQ(s.taskList().task(1)->AZ, 250);
}

TEST_F(TaskEditorWindowTest, AnEditedTasksRowShowsItsNewPosition)
{
    Horizel::FormMain *w = openWindow();
    WindowTelescopeService &s = serviceOf(w);
    const ViewRecord &view = w->core().views().current();
    // Works out the expected position with the window's own latitude and sidereal time. The
    // conversion writes elevation before azimuth, while the pair returns azimuth first. The view
    // is held by reference, so LMST is read at the time of the call, and the 1e-9 comparison below
    // needs it to be the value the editor used.
    auto altAz = [&view](double ra, double dec) {
        double el = 0.0;
        double az = 0.0;
        ModuleHorizel::ConvertALTAZRADEC(view.Latitude, 0.0, view.LMST, ra, dec, el, az, 0);
        return std::pair{az, el};
    };
    Telescope::clsRotatorTask task;
    task.TaskType = QStringLiteral("RADEC");
    // With this object name the row shows the position instead, to one decimal: 20.6 and 41.66
    // give "RA20.6 DEC41.7".
    task.ObjectName = QStringLiteral("RADEC");
    task.Pnum = -1;
    task.StartType = QStringLiteral("IMMEDIATE");
    task.setStartVal(QStringLiteral("00:00:00"));
    task.StopType = QStringLiteral("DURATION");
    task.StopVal = QStringLiteral("01:00:00");
    task.ra = 20.6;
    task.dec = 41.66;
    std::tie(task.AZ, task.EL) = altAz(task.ra, task.dec);
    s.taskList().AddTaskToList(task, 1);
    s.taskList().ReListTasks();
    w->menuItem(QStringLiteral("mnuShowTelescopePanel"))->trigger();
    w->core().cmdHideTaskList_Click();
    w->applyControls();
    auto *lv = qobject_cast<QTreeWidget *>(w->control(QStringLiteral("LV")));
    ASSERT_NE(lv, nullptr);
    // The double-click below is a mouse action at a point inside the row, so the list has to be on
    // screen.
    ASSERT_TRUE(lv->isVisible());
    ASSERT_EQ(lv->topLevelItemCount(), 1);
    EXPECT_EQ(lv->topLevelItem(0)->text(1), QStringLiteral("RA20.6 DEC41.7"));

    // The user double-clicks the row and changes the declination to 30 degrees.
    int shown = 0;
    EditorScript::whenShown(
        [this](FormEditTask &form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Telescope Task"));
            typeInto(form.txtManualDec, QStringLiteral("30"));
            form.cmdOKAddTask->click();
        },
        &shown);
    // visualItemRect() is in viewport coordinates, and item views take their mouse events there,
    // so both the target and the point use the viewport.
    RealMouse::doubleClick(lv->viewport(),
                           QPoint(10, lv->visualItemRect(lv->topLevelItem(0)).center().y()));
    ASSERT_EQ(shown, 1);
    const Telescope::clsRotatorTask *edited = s.taskList().task(1);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->dec, 30.0);
    // Only the declination was edited, so the right ascension is still 20.6. The horizontal
    // position has to be worked out again from the new pair.
    const auto [az, el] = altAz(20.6, 30.0);
    EXPECT_NEAR(edited->AZ, az, 1e-9);
    EXPECT_NEAR(edited->EL, el, 1e-9);
    w->applyControls();
    ASSERT_EQ(lv->topLevelItemCount(), 1);
    // The item is fetched after the update instead of being kept from before, as an update may
    // rebuild the rows.
    const QTreeWidgetItem *row = lv->topLevelItem(0);
    EXPECT_EQ(row->text(1), QStringLiteral("RA20.6 DEC30.0"));
    EXPECT_EQ(edited->ObjectName, QStringLiteral("RA20.6 DEC30.0")) << "what is sent and saved";
    EXPECT_EQ(row->text(8), NumberPicture::format(az, QStringLiteral("000.00")));
    EXPECT_EQ(row->text(9), NumberPicture::format(el, QStringLiteral("000.00")));

    // A name the user gave stays, whatever the position.
    EditorScript::whenShown(
        [this](FormEditTask &form) {
            form.ComboPlanetNum->setEditText(QStringLiteral("MY FIELD"));
            typeInto(form.txtManualDec, QStringLiteral("35"));
            form.cmdOKAddTask->click();
        },
        &shown);
    RealMouse::doubleClick(lv->viewport(),
                           QPoint(10, lv->visualItemRect(lv->topLevelItem(0)).center().y()));
    ASSERT_EQ(shown, 2);
    // The declination went from 30 to 35, but a typed name is not replaced by a position text as
    // "RA20.6 DEC41.7" was.
    EXPECT_EQ(s.taskList().task(1)->ObjectName, QStringLiteral("MY FIELD"));
    EXPECT_EQ(s.taskList().task(1)->dec, 35.0);
}

TEST_F(TaskEditorWindowTest, TheObjectBoxFindsATypedNameAndANameFoundNowhereIsNotSaved)
{
    // Built with skyWindowServices instead of the fixture's factory(), because this test searches
    // for a real object by name.
    auto *w = new Horizel::FormMain(&skyWindowServices);
    w->core().Form_Load();
    w->applyControls();
    w->show();
    WindowTelescopeService &s = serviceOf(w);
    QAction *add = w->menuItem(QStringLiteral("mnuAddTask3"));
    ASSERT_NE(add, nullptr);
    // Prepares the dialog for typing an object name. A failed ASSERT here leaves only this lambda,
    // so the calling script still goes on. The dialog must be active, since a widget has keyboard
    // focus only in the active window, and the selected text is replaced by the first key typed.
    auto chooseTrack = [](FormEditTask &form) {
        // The user works in the dialog: it is the active window.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.ComboType->setCurrentIndex(3);
        emit form.ComboType->activated(3);
        ASSERT_EQ(form.ComboType->currentText(), QStringLiteral("TRACK"));
        form.ComboPlanetNum->setFocus();
        form.ComboPlanetNum->lineEdit()->selectAll();
    };

    // A TRACK task of an object typed by its name: Enter finds it and fills RA and Dec.
    bool openAfterEnter = false;
    QString ra;
    QString dec;
    int shown = 0;
    EditorScript::whenShown(
        [&](FormEditTask &form) {
            chooseTrack(form);
            QTest::keyClicks(form.ComboPlanetNum, QStringLiteral("Cassiopeia A"));
            QTest::keyClick(form.ComboPlanetNum, Qt::Key_Return);
            // Noted before OK is clicked: had Enter pressed the default button, the dialog would
            // be closed by now. The same test guards the click that follows.
            openAfterEnter = form.isVisible();
            ra = form.txtManualRA->text();
            dec = form.txtManualDec->text();
            if (form.isVisible())
                form.cmdOKAddTask->click();
        },
        &shown);
    add->trigger();
    ASSERT_EQ(shown, 1);
    EXPECT_TRUE(openAfterEnter) << "Enter in the object box searched; it did not press OK";
    // Right ascension is in decimal hours and declination in degrees: 23h 23.4m is 23 + 23.4 / 60
    // = 23.39.
    EXPECT_NEAR(ra.toDouble(), 23.39, 0.01) << ra.toStdString();
    EXPECT_NEAR(dec.toDouble(), 58.815, 0.01) << dec.toStdString();
    ASSERT_EQ(s.taskList().last(), 1);
    const Telescope::clsRotatorTask *found = s.taskList().task(1);
    EXPECT_EQ(found->TaskType, QStringLiteral("TRACK"));
    // Only a part of the name is compared, in capitals, as the stored name may differ from the
    // typed one.
    EXPECT_TRUE(found->ObjectName.toUpper().contains(QStringLiteral("CAS")))
        << found->ObjectName.toStdString();
    EXPECT_NEAR(found->ra, 23.39, 0.01);
    EXPECT_NEAR(found->dec, 58.815, 0.01);
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'\n').toStdString();

    // A name found nowhere: leaving the box says so once, and OK saves nothing.
    bool openAfterOK = false;
    QStringList afterLeaving;
    EditorScript::whenShown(
        [&](FormEditTask &form) {
            chooseTrack(form);
            QTest::keyClicks(form.ComboPlanetNum, QStringLiteral("Nowhere Object"));
            // Read before Tab, because leaving the box is what starts the search; without focus
            // there would be nothing to leave.
            const bool focused = form.ComboPlanetNum->hasFocus();
            QTest::keyClick(form.ComboPlanetNum, Qt::Key_Tab);
            // A copy taken before OK is clicked, so the message from leaving the box can be told
            // from the one that OK adds.
            afterLeaving = prompts.messages();
            EXPECT_TRUE(focused);
            form.cmdOKAddTask->click();
            openAfterOK = form.isVisible();
            // OK leaves the dialog open here, so Cancel has to close it, or add->trigger() would
            // not return.
            form.cmdCancelAddTask->click();
        },
        &shown);
    add->trigger();
    ASSERT_EQ(shown, 2);
    EXPECT_TRUE(openAfterOK);
    EXPECT_EQ(afterLeaving, QStringList{"Object NOWHERE OBJECT not found."});
    EXPECT_EQ(prompts.messages().count(QStringLiteral("Object NOWHERE OBJECT not found.")), 2)
        << "once on leaving the box, once more at OK: "
        << prompts.messages().join(u'\n').toStdString();
    EXPECT_EQ(s.taskList().last(), 1) << "nothing was added";
    w->core().Form_Unload();
}
