// Keys, toolbar buttons and menu commands of the main window's logic.
#include "WindowFakes.h"

#include "window/StartUp.h"

#include "platform/SettingsStore.h"

using namespace Horizel;

namespace {

// Calls the key, button, menu and timer handlers of the main window's logic directly, with no real
// window. The fixture builds a loaded core on fake services, and each test then reads the core's
// control and state fields, the log of service calls and the settings store. The log is emptied
// after loading, so it holds just what the handlers under test caused. Answers to prompts are
// queued before the handler that asks for them. Time moves when a test advances the clock and
// calls the timer handler itself.
QString setting(const char *key)
{
    return Platform::GetSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key));
}

class WindowCommandTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Has to be stored before Form_Load below, or the load would run as a first use.
        Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("FirstUse"),
                              QStringLiteral("False"));
        core = std::make_unique<FormMainCore>(fakes.factory());
        core->Form_Load();
        // Drops the calls made while loading. Several tests compare the whole log, so one
        // left-over entry would fail them.
        fakes.calls.log.clear();
    }
    // Declared before the core so that it is destroyed after it: the core works with services
    // obtained from these fakes.
    Fakes fakes;
    std::unique_ptr<FormMainCore> core;
};

} // namespace

TEST_F(WindowCommandTest, F2AndF3StepOverTheViewsInUse)
{
    ViewSet &v = core->views();
    // F2 at 0 and F3 onto an empty slot do nothing.
    core->Form_KeyDown(FormMainCore::vbKeyF2);
    core->Form_KeyDown(FormMainCore::vbKeyF3);
    EXPECT_EQ(v.CurrentView, 0);
    EXPECT_EQ(fakes.calls.count("RefreshView"), 0);

    // One changed field is enough to put a record in use: RA1 alone in record 1, ViewDate alone in
    // record 2.
    v.Views[1].RA1 = 12.0;
    v.Views[2].ViewDate = 46000.5;
    core->Form_KeyDown(FormMainCore::vbKeyF3);
    EXPECT_EQ(v.CurrentView, 1);
    core->Form_KeyDown(FormMainCore::vbKeyF3);
    EXPECT_EQ(v.CurrentView, 2);
    core->Form_KeyDown(FormMainCore::vbKeyF3); // slot 3 unused
    EXPECT_EQ(v.CurrentView, 2);
    // Two steps succeeded, 0 to 1 and 1 to 2. The refused step onto slot 3 must not add a refresh.
    EXPECT_EQ(fakes.calls.count("RefreshView"), 2);
    core->Form_KeyDown(FormMainCore::vbKeyF2);
    EXPECT_EQ(v.CurrentView, 1);
    EXPECT_EQ(fakes.calls.count("RefreshView"), 3);

    // At the last record F3 does nothing, even when every record is in use.
    for (auto &r : v.Views)
        r.RA2 = 1.0;
    // Every record was just marked as in use, so what stops F3 here has to be the end of the array
    // and not an empty slot.
    v.CurrentView = 20;
    core->Form_KeyDown(FormMainCore::vbKeyF3);
    EXPECT_EQ(v.CurrentView, 20);
}

TEST_F(WindowCommandTest, ArrowsScrollAndF4Finds)
{
    core->Form_KeyDown(FormMainCore::vbKeyLeft);
    core->Form_KeyDown(FormMainCore::vbKeyRight);
    core->Form_KeyDown(FormMainCore::vbKeyUp);
    core->Form_KeyDown(FormMainCore::vbKeyDown);
    core->Form_KeyDown(FormMainCore::vbKeyF4);
    // The whole log is compared, so both the order and the absence of extra calls count.
    EXPECT_EQ(fakes.calls.log, QStringList({"ScrollLeft", "ScrollRight", "ScrollUp", "ScrollDown",
                                            "mnuFindObject"}));
}

TEST_F(WindowCommandTest, F12ShowsTheSliderAndEscapeHidesIt)
{
    core->Form_KeyDown(FormMainCore::vbKeyF12);
    EXPECT_TRUE(core->controls.Slider1Visible);
    EXPECT_EQ(core->controls.LBLStatus, QStringLiteral("Press Escape to Stop Adjustment"));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text,
              QStringLiteral(" F12 allows you to set the vertical map aspect using the slider "
                             "control. Press escape to remove the adjustment."));
    // Escape comes in through the key-press handler as character code 27, while F12 went through
    // the key-down handler.
    core->Form_KeyPress(27);
    EXPECT_TRUE(core->state.AbortRequested);
    EXPECT_FALSE(core->controls.Slider1Visible);
    EXPECT_EQ(core->controls.LBLStatus, QString());
}

TEST_F(WindowCommandTest, EscapeWithTheSliderHiddenOnlySetsTheAbortFlag)
{
    core->controls.LBLStatus = QStringLiteral("Busy");
    // 65 is the letter A: an ordinary character must leave the abort flag alone.
    core->Form_KeyPress(65);
    EXPECT_FALSE(core->state.AbortRequested);
    core->Form_KeyPress(27);
    EXPECT_TRUE(core->state.AbortRequested);
    // The status text is cleared along with the slider. With no slider showing, it may belong to
    // other work and has to stay.
    EXPECT_EQ(core->controls.LBLStatus, QStringLiteral("Busy"));
}

TEST_F(WindowCommandTest, AdjustAspectAndSliderRelease)
{
    core->mnuAdjustAspect_Click();
    EXPECT_TRUE(core->controls.Slider1Visible);
    // This wording differs from the F12 message by the word "also", so the two texts cannot be
    // shared.
    EXPECT_EQ(prompts.asked.back().text,
              QStringLiteral(" F12 also allows you to set the vertical map aspect using the "
                             "slider control. Press escape to remove the adjustment."));
    // Releasing the slider is what stores the value, written to the settings as plain text.
    core->Slider1_MouseUp(42);
    EXPECT_EQ(setting("AspectY"), QStringLiteral("42"));
    EXPECT_EQ(core->controls.Slider1Value, 42);
}

TEST_F(WindowCommandTest, UpdateIntervalCommand)
{
    // One typed answer with the interval expected afterwards, the text expected in the settings
    // store and whether the minimum message appears. Halves round to the even number: 7.5 and 8.5
    // both give 8, yet the store keeps the text as typed. An answer below 5, or one that is no
    // number, sets the running interval to 5 but leaves the stored 15. A blank answer changes
    // nothing. 2147483647 is the largest value a signed 32-bit integer holds and is still
    // accepted.
    struct Case
    {
        const char *answer;
        int want;
        const char *stored; // nullptr: unchanged
        bool minimumMessage;
    };
    const Case cases[] = {
        {"7.5", 8, "7.5", false},
        {"20", 20, "20", false},
        {"8.5", 8, "8.5", false},
        {"4", 5, nullptr, true},
        {"abc", 5, nullptr, true},
        {"  ", 15, nullptr, false},
        {"", 15, nullptr, false},
        // Longer than the settings file holds: refused, the interval and the file stay.
        {"99999999999", 15, nullptr, false},
        {"2147483647", 2147483647, "2147483647", false},
    };
    for (const Case &c : cases) {
        // Both the store and the running state go back to 15, since the previous case may have
        // changed either of them.
        Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QStringLiteral("UpdateInterval"),
                              QStringLiteral("15"));
        core->state.settings.UpdateInterval = 15;
        // Emptied so that asked[0] below is this case's question and not the first case's.
        prompts.asked.clear();
        prompts.answer(QString::fromLatin1(c.answer));
        core->mnuUpdateInterval_Click();
        ASSERT_GE(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].text,
                  QStringLiteral("Enter the interval in seconds you want the\r\nscreen to update "
                                 "in Real Time Mode.\r\nNote: 5 second minimum."));
        EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Update Interval"));
        // The question carries the current interval as its extra text.
        EXPECT_EQ(prompts.asked[0].extra, QStringLiteral("15"));
        EXPECT_EQ(core->state.settings.UpdateInterval, c.want) << c.answer;
        EXPECT_EQ(setting("UpdateInterval"),
                  c.stored ? QString::fromLatin1(c.stored) : QStringLiteral("15"))
            << c.answer;
        EXPECT_EQ(prompts.messages().contains(
                      QStringLiteral("There is a 5 second minimum to the Update Intervval.")),
                  c.minimumMessage)
            << c.answer;
    }
}

TEST_F(WindowCommandTest, IntervalOfFourRefreshesEverySixSeconds)
{
    // 4 is below the minimum, so the interval in force becomes 5. The refresh comes on the tick
    // after five have passed, so 12 ticks give refreshes at 6 and 12.
    prompts.answer(QStringLiteral("4"));
    core->mnuUpdateInterval_Click();
    int refreshes = 0;
    for (int i = 1; i <= 12; ++i) {
        clock.advanceSecs(1);
        core->Timer1_Timer();
        // A logged SetViewtoMeridian call is taken as the sign of a periodic refresh.
        if (fakes.calls.count("SetViewtoMeridian") > refreshes) {
            ++refreshes;
            EXPECT_EQ(i % 6, 0) << "refresh at tick " << i;
        }
    }
    EXPECT_EQ(refreshes, 2);
}

TEST_F(WindowCommandTest, LocalButtonToggles)
{
    // The first click has to turn local time on, so the test relies on the shared flag being off
    // at the start.
    core->cmdLocal_Click();
    EXPECT_TRUE(SkyMap::sharedState().ShowLocalTime);
    EXPECT_EQ(core->controls.cmdLocal, QStringLiteral("Local"));
    core->cmdLocal_Click();
    EXPECT_FALSE(SkyMap::sharedState().ShowLocalTime);
    EXPECT_EQ(core->controls.cmdLocal, QStringLiteral("UT"));
}

TEST_F(WindowCommandTest, LocalTimeInTheDatePicker)
{
    SkyMap::sharedState().ObserverTimeZone = -5.0;
    core->cmdLocal_Click();
    // The picker is read after a timer tick, which brings it up to date with the new mode.
    clock.advanceSecs(1);
    core->Timer1_Timer();
    // The picker's value is the UT time moved by the zone: with a zone of -5, 12:00 UT is held as
    // 07:00.
    EXPECT_EQ(core->controls.DTPick, clock.nowUtc().addSecs(-5 * 3600));
}

TEST_F(WindowCommandTest, ConnectButtonConnectsOrDisconnects)
{
    // Lets the fake connection succeed. The second click then finds Connected set and takes the
    // disconnect branch.
    fakes.telescope->connectSucceeds = true;
    core->cmdConnectToScope_Click();
    EXPECT_TRUE(core->state.Connected);
    core->cmdConnectToScope_Click();
    EXPECT_FALSE(core->state.Connected);
    EXPECT_EQ(fakes.calls.log, QStringList({"ConnectToTelescope", "UpdateTaskMenus",
                                            "DisconnectFromScope", "UpdateTaskMenus"}));
}

TEST_F(WindowCommandTest, HideTaskListButton)
{
    // The list starts hidden, and the caption names what the next click will do, not the present
    // state.
    core->cmdHideTaskList_Click();
    EXPECT_TRUE(core->controls.LVVisible);
    EXPECT_EQ(core->controls.cmdHideTaskList, QStringLiteral("Hide Task List"));
    core->cmdHideTaskList_Click();
    EXPECT_FALSE(core->controls.LVVisible);
    EXPECT_EQ(core->controls.cmdHideTaskList, QStringLiteral("Show Task List"));
}

TEST_F(WindowCommandTest, DomeSizeButton)
{
    core->cmdDomeSize_Click();
    EXPECT_TRUE(core->state.DomeLarge);
    // Caption and tool tip describe the next click: a large dome offers to shrink.
    EXPECT_EQ(core->controls.cmdDomeSize, QStringLiteral("v"));
    EXPECT_EQ(core->controls.cmdDomeSizeToolTip, QStringLiteral("Shrink Dome View"));
    core->cmdDomeSize_Click();
    EXPECT_FALSE(core->state.DomeLarge);
    EXPECT_EQ(core->controls.cmdDomeSize, QStringLiteral("^"));
    EXPECT_EQ(core->controls.cmdDomeSizeToolTip, QStringLiteral("Enlarge Dome View"));
    // Each of the two clicks must resize, reposition and redraw once.
    EXPECT_EQ(fakes.calls.count("SizeDome"), 2);
    EXPECT_EQ(fakes.calls.count("PositionDomeView"), 2);
    EXPECT_EQ(fakes.calls.count("RefreshView"), 2);
}

TEST_F(WindowCommandTest, ToolbarButtonsCallTheirCommands)
{
    core->cmdBeamChar_Click();
    core->cmdBeamList_Click();
    core->cmdListScreen_Click();
    core->mnuResetView_Click();
    // The fake logs the argument after the name, so the values 1 and 0 passed to DoInfo and
    // ResetView are checked too.
    EXPECT_EQ(fakes.calls.log,
              QStringList({"mnuBeamCharacteristics", "GetBeamSources", "DoInfo 1", "ResetView 0"}));
}

TEST_F(WindowCommandTest, TelescopePanelCommandStoresAtOnce)
{
    core->mnuShowTelescopePanel_Click();
    EXPECT_TRUE(core->state.settings.ShowTelescopePanel);
    EXPECT_TRUE(core->controls.mnuShowTelescopePanelChecked);
    // Read back straight after the click: the setting must not wait for the window to close.
    EXPECT_EQ(setting("ShowTelescopePanel"), QStringLiteral("True"));
    core->mnuShowTelescopePanel_Click();
    EXPECT_EQ(setting("ShowTelescopePanel"), QStringLiteral("False"));
}

TEST_F(WindowCommandTest, PointerLeavingTheMapHidesTheTransientReadouts)
{
    FormMainControls &c = core->controls;
    c.LBLNextTransitVisible = c.LBLNextBeamTransitVisible = c.LBLBKGVisible = true;
    // Captions 5 and 9 go with the two transit readouts and stay while tracking. Caption 6 goes
    // with the LBLBKG readout and is hidden either way.
    c.Label1Visible[5] = c.Label1Visible[9] = c.Label1Visible[6] = true;
    core->state.Tracking = true;
    core->Form_MouseMove();
    EXPECT_TRUE(c.LBLNextTransitVisible) << "kept while tracking";
    EXPECT_FALSE(c.LBLBKGVisible);
    EXPECT_FALSE(c.Label1Visible[6]);
    core->state.Tracking = false;
    core->Form_MouseMove();
    EXPECT_FALSE(c.LBLNextTransitVisible);
    EXPECT_FALSE(c.LBLNextBeamTransitVisible);
    EXPECT_FALSE(c.Label1Visible[5]);
    EXPECT_FALSE(c.Label1Visible[9]);
}

TEST_F(WindowCommandTest, NewWindowAsksFirst)
{
    int requests = 0;
    // The core just emits a signal, so counting signals shows whether the user's answer was
    // respected.
    QObject::connect(core.get(), &FormMainCore::newWindowRequested, [&] { ++requests; });
    prompts.answer(Platform::MsgResult::Cancel);
    core->MnuNewWindow_Click();
    EXPECT_EQ(requests, 0);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Provisional Feature"));
    EXPECT_EQ(prompts.asked[0].text,
              QStringLiteral("The ability to open a second Horizel window\r\nis provisional. Some "
                             "inteactions may occur between\r\ninstances of the program."));
    // Queued for the second click: after Ok exactly one request may have been made in total.
    prompts.answer(Platform::MsgResult::Ok);
    core->MnuNewWindow_Click();
    EXPECT_EQ(requests, 1);
}
