// Start-up and shut-down of one main window's logic.
#include "WindowFakes.h"

#include "window/OpenWindows.h"
#include "window/StartUp.h"

#include "astro/DateTimeValue.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

using namespace Horizel;

namespace {

// Reads back what start-up stored, so the tests check the saved value and not a copy in memory.
QString setting(const char *key)
{
    return Platform::GetSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key));
}

// Stands in for the window and notes each request as a word, so a test can tell whether the logic
// asked for something without drawing anything. This log is separate from fakes.calls, so it says
// nothing about the order between the two.
class RecordingUi : public FormMainUi
{
public:
    void restoreStartUpPosition() override { log.append("restore"); }
    void saveStartUpPosition() override { log.append("save"); }
    void preparePictures() override { log.append("pictures"); }
    void layoutPass() override { log.append("layout"); }
    void repaintMap() override { log.append("repaint"); }
    void focusTaskListOrMap(bool taskList) override
    {
        log.append(taskList ? "focus LV" : "focus Pic1");
    }
    void afterDomeResize() override { log.append("dome"); }
    QStringList log;
};

// The fakes and the recording window are members, so they outlive the cores that tests hold in
// local pointers. Two cores made in one test share both, and their calls end up in the same logs.
class WindowStartUpTest : public WindowTest
{
protected:
    std::unique_ptr<FormMainCore> makeCore()
    {
        auto core = std::make_unique<FormMainCore>(fakes.factory());
        // Attached before Form_Load, which already makes requests of the window, such as restoring
        // its position.
        core->setUi(&ui);
        return core;
    }
    Fakes fakes;
    RecordingUi ui;
};

} // namespace

// No FirstUse value is stored here, and a missing value counts as a first use. The flag is then
// written as False, which is what keeps the next start from asking again.
TEST_F(WindowStartUpTest, FirstUseAsksForTheLocation)
{
    auto core = makeCore();
    core->Form_Load();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text,
              QStringLiteral("Please select a Latitude, Longitude, and Time Zone\r\n"
                             "Make sure that you save as your default location."));
    EXPECT_EQ(fakes.calls.count("askFirstUseLocation"), 1);
    const QString observerFile =
        Platform::programFolder() + QStringLiteral("/Observer/default.obs");
    // The difference of one means the question follows the file read directly, with no other
    // recorded call between them.
    EXPECT_EQ(fakes.calls.log.indexOf(QStringLiteral("LoadObserver ") + observerFile),
              fakes.calls.log.indexOf("askFirstUseLocation") - 1)
        << "the default observer file is read before the question";
    EXPECT_EQ(setting("FirstUse"), QStringLiteral("False"));
    EXPECT_EQ(setting("ObserverFileName"), observerFile);
    EXPECT_TRUE(core->state.settings.DisplayWest);
    // The answer reaches the working view; the window keeps its designed place.
    EXPECT_DOUBLE_EQ(core->views().Views[0].Longitude, 79.8);
    EXPECT_DOUBLE_EQ(core->views().Views[0].Latitude, 38.4);
    EXPECT_FALSE(ui.log.contains("restore"));
}

TEST_F(WindowStartUpTest, AProgramFolderThatCannotBeMadeIsSaidOnce)
{
    // A plain file where the folder should be: nothing can be made below it (even as root).
    const QString home = qEnvironmentVariable("HORIZEL_HOME");
    {
        // The inner block closes the file before the folder below it is tried.
        QFile blocker(home + QStringLiteral("-blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const QString folder = home + QStringLiteral("-blocker/Horizel");
    qputenv("HORIZEL_HOME", folder.toUtf8());
    // The folder is cached, so a changed HORIZEL_HOME has no effect until the cache is reset. The
    // same pair of steps puts the old folder back further down.
    Platform::resetProgramFolderCache();
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("False"));

    auto core = makeCore();
    core->Form_Load();
    // A second window in the same process must not repeat the message; the memory of having said
    // it belongs to the process and not to the window.
    auto second = makeCore();
    second->Form_Load();

    const QStringList said = prompts.messages().filter(QStringLiteral("program folder"));
    // Restored before the assertions, because a failing ASSERT leaves the test at once and later
    // tests would inherit the blocked folder.
    qputenv("HORIZEL_HOME", home.toUtf8());
    Platform::resetProgramFolderCache();
    ASSERT_EQ(said.size(), 1) << prompts.messages().join(u'|').toStdString();
    EXPECT_TRUE(said[0].contains(folder)) << said[0].toStdString();
    EXPECT_EQ(prompts.asked[0].kind, Platform::ScriptedPrompter::Kind::Message);
}

TEST_F(WindowStartUpTest, AGoodProgramFolderSaysNothing)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("False"));
    auto core = makeCore();
    core->Form_Load();
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'|').toStdString();
}

// The first core goes through the first-use path and is destroyed at the end of its block.
// Clearing the logs and the process state then imitates a new run of the program, while the stored
// settings carry over.
TEST_F(WindowStartUpTest, LaterStartsGoStraightToTheWindow)
{
    {
        auto first = makeCore();
        first->Form_Load();
    }
    prompts.asked.clear();
    fakes.calls.log.clear();
    ui.log.clear();
    resetProcessState();
    auto core = makeCore();
    core->Form_Load();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(fakes.calls.count("askFirstUseLocation"), 0);
    EXPECT_TRUE(ui.log.contains("restore"));
}

// The comparison is case-sensitive. A lower-case "true" is not taken as a first use, so nothing is
// asked and the stored value is left as it was.
TEST_F(WindowStartUpTest, FirstUseValueMustBeExactlyTrue)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("true"));
    auto core = makeCore();
    core->Form_Load();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(setting("FirstUse"), QStringLiteral("true"));
}

TEST_F(WindowStartUpTest, StateAfterStartUp)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("False"));
    // A stored telescope file sets the menu caption, checked below as "Telescope: Dish".
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("LastTelescopeLoaded"),
                          QStringLiteral("C:\\Scopes\\Dish.tdf"));
    auto core = makeCore();
    core->Form_Load();
    const MainWindowState &s = core->state;
    const ProcessState &ps = processState();
    EXPECT_FALSE(s.Loading);
    EXPECT_FALSE(s.Closing);
    EXPECT_TRUE(core->Timer1.isActive());
    // The first window of a process gets the fixed tag; random tags are for the windows after it.
    EXPECT_EQ(s.Tag, StartUp::kFirstMainTag);
    EXPECT_TRUE(ps.FirstWindowCreated);
    EXPECT_EQ(ps.VersionText, QStringLiteral("1.0.0"));
    EXPECT_EQ(core->controls.caption, QStringLiteral("Horizel     1.0.0"));
    EXPECT_EQ(core->controls.Label1[9], QStringLiteral("Beam Transit"));
    EXPECT_EQ(core->controls.mnuSelectTelescope, QStringLiteral("Telescope: Dish"));
    EXPECT_EQ(s.telescope.TelescopeLatitude, -999.0);
    EXPECT_TRUE(s.settings.CenterOnMeridian);
    EXPECT_EQ(core->views().CurrentView, 0);
    EXPECT_TRUE(SkyMap::sharedState().RealTimeMode);
    EXPECT_TRUE(core->controls.mnuRealTimeChecked);
    // The view holds real time as -1 and not 1, so a comparison with 1 would fail.
    EXPECT_EQ(core->views().Views[0].RealTime, -1);
    // The kept view has to be copied after the working view is complete, or the two would differ
    // here.
    EXPECT_EQ(core->views().KeepView, core->views().Views[0]);
    ASSERT_GE(core->views().Views[0].Labels.size(), 1);
    EXPECT_TRUE(core->controls.cmdTelescopeVisible);
    EXPECT_TRUE(core->controls.mnuAutomationEnabled);
    EXPECT_TRUE(core->controls.mnuFileLoadTaskListVisible);
    EXPECT_FALSE(core->controls.LVVisible);
    EXPECT_EQ(core->controls.cmdHideTaskList, QStringLiteral("Show List"));
    EXPECT_FALSE(core->controls.FrameRotVisible);
    // Settings are read before the stars, the tasks and the view reset.
    const QStringList &log = fakes.calls.log;
    EXPECT_LT(log.indexOf("LoadStars"), log.indexOf("LoadConstellations"));
    // A pattern is used because the recorded entry also carries the file's path.
    EXPECT_LT(log.indexOf(QRegularExpression("^LoadObserver")), log.indexOf("LoadStars"));
    EXPECT_LT(log.indexOf("CalcBeamEdge"), log.indexOf("ResetView 1"));
    EXPECT_LT(log.indexOf("ResetView 1"), log.indexOf("LoadWatches"));
    EXPECT_EQ(fakes.calls.count("RefreshView"), 0) << "start-up draws nothing";
    // The automation log's name and folder.
    EXPECT_TRUE(QDir(Platform::programFolder() + QStringLiteral("/TelescopeLogs")).exists());
    // The digits come from the test clock: 2612142000 is 14 December 2026, 20:00 UT, followed by
    // those of the first window's tag.
    EXPECT_EQ(s.AutomationLogFile,
              Platform::programFolder() + QStringLiteral("/TelescopeLogs/2612142000_000000.alg"));
    // The view's date is the clock's UT.
    EXPECT_NEAR(core->views().Views[0].ViewDate, DateTimeValue::fromQDateTime(clock.nowUtc()),
                1e-8);
    // The splash is gone.
    EXPECT_FALSE(OpenWindows::tags().contains(QStringLiteral("About")));
}

// The first core stays alive while the second loads. The second tag has 11 characters, the five of
// "main_" and six digits, and those digits end the log's name, so the two windows do not write to
// one file.
TEST_F(WindowStartUpTest, SecondWindowDrawsAUniqueTagAndItsOwnLog)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("False"));
    auto first = makeCore();
    first->Form_Load();
    auto second = makeCore();
    second->Form_Load();
    const QString tag = second->state.Tag;
    EXPECT_TRUE(tag.startsWith(QStringLiteral("main_")));
    EXPECT_EQ(tag.size(), 11);
    EXPECT_NE(tag, StartUp::kFirstMainTag);
    EXPECT_TRUE(second->state.AutomationLogFile.endsWith(QStringLiteral("_") + tag.right(6) +
                                                         QStringLiteral(".alg")));
}

// Form_Load has to leave before it assigns a tag or starts the timer when the window is already
// closing.
TEST_F(WindowStartUpTest, ClosedWindowIsNotLoadedAgain)
{
    auto core = makeCore();
    core->state.Closing = true;
    core->Form_Load();
    EXPECT_TRUE(core->state.Tag.isEmpty());
    EXPECT_FALSE(core->Timer1.isActive());
}

TEST_F(WindowStartUpTest, ShutDownOrder)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("False"));
    auto core = makeCore();
    core->Form_Load();
    // Set by hand so that shut-down has a connection to end. The tests that leave it unset record
    // no disconnect.
    core->state.Connected = true;
    fakes.calls.log.clear();
    core->Form_Unload();
    EXPECT_TRUE(core->state.Closing);
    EXPECT_TRUE(core->state.AbortRequested);
    EXPECT_TRUE(core->state.ClockBusy) << "left set at the end of shut-down";
    EXPECT_FALSE(core->Timer1.isActive());
    // Compares the whole log, so the telescope is released before the watches are saved and no
    // other recorded call happens in between.
    EXPECT_EQ(fakes.calls.log, QStringList({"DisconnectFromScope", "SaveObjectWatches"}));
    EXPECT_TRUE(ui.log.contains("save"));
    // A tick after shut-down does nothing.
    core->Timer1_Timer();
    EXPECT_FALSE(core->Timer1.isActive());
}

// Both waits must run out: the test never clears the busy map or StoppingTasks, so Form_Unload
// returns only because its countdowns end.
TEST_F(WindowStartUpTest, ShutDownWaitsForDrawingAndCountsDown)
{
    auto core = makeCore();
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("False"));
    core->Form_Load();
    fakes.map->busy = true;
    QStringList shown;
    // The signal also fires for other controls, so a text is kept only when it differs from the
    // last one.
    QObject::connect(core.get(), &FormMainCore::controlsChanged, [&] {
        if (shown.isEmpty() || shown.last() != core->controls.LBLStatus)
            shown.append(core->controls.LBLStatus);
    });
    // While shut-down waits, the computer's clock moves on a second at a time.
    QTimer seconds;
    // Two real milliseconds stand for one second of the test clock, so 8 and 20 seconds of waiting
    // pass in a small fraction of a second. The timer can fire only if Form_Unload handles events
    // while it waits.
    seconds.setInterval(2);
    QObject::connect(&seconds, &QTimer::timeout, [&] { clock.advanceSecs(1); });
    seconds.start();
    core->state.StoppingTasks = true;
    core->Form_Unload();
    seconds.stop();
    ASSERT_FALSE(shown.isEmpty());
    // The drawing countdown starts at 08 and comes before the telescope one, which starts at 20.
    EXPECT_EQ(shown.first(), QStringLiteral("Please wait while finishing drawing tasks..08"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Please wait while finishing drawing tasks..01")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Please Wait while stopping telescope tasks..20")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Please Wait while stopping telescope tasks..01")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Please wait while finishing drawing tasks..09")));
}

TEST_F(WindowStartUpTest, ChangedCatalogueSavedUnderTheChosenName)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("False"));
    auto core = makeCore();
    core->Form_Load();
    fakes.catalog->changed = true;
    // Answers are used in the order queued: Yes to the question, then the name for the save
    // dialog.
    prompts.answer(Platform::MsgResult::Yes).answer(QStringLiteral("/tmp/mine"));
    fakes.calls.log.clear();
    core->Form_Unload();
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text,
              QStringLiteral("You modified the radio source file:\r\n/data/Catalog/srcii.dat\r\n"
                             "Do you want to save the file with changes?"));
    EXPECT_EQ(prompts.asked[1].text, QStringLiteral("Enter New Source Catalog File Name"));
    // The dialog's title carries the folder and its extra text the proposed file name, so the full
    // path is split between them.
    EXPECT_EQ(prompts.asked[1].title, Platform::programFolder() + QStringLiteral("/Catalog/"));
    EXPECT_EQ(prompts.asked[1].extra, QStringLiteral("srcii.dat"));
    // The name was given without an extension, and ".dat" is added before saving.
    EXPECT_TRUE(fakes.calls.log.contains(QStringLiteral("SaveSrcCatAs /tmp/mine.dat")));
    EXPECT_FALSE(fakes.catalog->changed);
    EXPECT_TRUE(ui.log.contains("save"));
}

// Cancelling the save dialog skips the window position, yet the watches are still saved and the
// catalogue stays marked as changed.
TEST_F(WindowStartUpTest, CancelledCatalogueSaveSkipsThePositionButNotTheWatches)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("False"));
    auto core = makeCore();
    core->Form_Load();
    fakes.catalog->changed = true;
    prompts.answer(Platform::MsgResult::Yes); // the save dialog then gets no answer: cancelled
    fakes.calls.log.clear();
    core->Form_Unload();
    EXPECT_FALSE(ui.log.contains("save"));
    // The exact list also proves that no catalogue was written; there is no disconnect because
    // Connected was never set.
    EXPECT_EQ(fakes.calls.log, QStringList({"SaveObjectWatches"}));
    EXPECT_TRUE(fakes.catalog->changed);
}

// Answering No is not the same as cancelling: no second dialog appears and shut-down goes on to
// store the position.
TEST_F(WindowStartUpTest, DecliningTheCatalogueSaveStillStoresThePosition)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                          QStringLiteral("False"));
    auto core = makeCore();
    core->Form_Load();
    fakes.catalog->changed = true;
    prompts.answer(Platform::MsgResult::No);
    core->Form_Unload();
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(ui.log.contains("save"));
}
