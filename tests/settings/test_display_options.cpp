// Display option commands: each keeps its flag, the current view and its menu check in
// step, and writes the store only where the option is stored at once.
#include "FakeHost.h"
#include "settings/DisplayOptions.h"
#include "settings/SettingsIO.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the display option commands on a DisplayOptions bound to a MainSettings, a ViewSet and a
// FakeHost that records calls. After a command the tests compare the places where an option shows:
// the settings flag, the field of the view on show, the menu check and, for some, the stored key.
// The plain toggles share one table and one loop, while background, beam, centring, date format,
// dome corners and transit text have tests of their own. The checks for an empty store need kApp
// and kSection to hold nothing when such a test starts.
const QString kApp = QStringLiteral("Horizel1");
const QString kSection = QStringLiteral("Settings");

// Members are initialised in the order they are declared, so the three that options is bound to
// must stay above it. Tests change settings and views after construction and the commands see the
// change, so build a Window in place: options in a copy would not belong to the copy's own
// members.
struct Window
{
    MainSettings settings;
    ViewSet views;
    FakeHost host;
    DisplayOptions options{settings, views, host};
};

// One row of the toggle table. The functions take the objects as arguments instead of capturing
// them, so one row can be run on a new Window without carrying anything over.
struct ToggleCase
{
    // Streamed into each expectation, as the loop would otherwise not tell which row failed.
    const char *name;
    std::function<void(DisplayOptions &)> command;
    std::function<bool(const OptionChecks &)> check;
    // The option's value(s): every one must equal the check after the command.
    std::function<std::vector<bool>(const Window &)> values;
    // True asks for exactly one refresh per command, false for none at all.
    bool redraws;
};

// Settings hold an option as a bool and views hold it as a number, so view fields go through isSet
// before they are compared. The generic lambdas get their real parameter types from the
// std::function members of ToggleCase.
std::vector<ToggleCase> toggleCases()
{
    // Two rows differ from the rest. mnuRemoveDomeView is tested through the check of
    // mnuShowDomeView and the same DomeViewOn flag, so it too must switch on, off and on.
    // mnuShowEphem gives an empty list, so its menu check is the one state compared.
    return {
        {"mnuShowSources", [](auto &o) { o.mnuShowSources(); },
         [](auto &c) { return c.mnuShowSources; },
         [](const Window &w) { return std::vector<bool>{isSet(w.views.current().ShowSource)}; },
         true},
        {"mnuShowPulsars", [](auto &o) { o.mnuShowPulsars(); },
         [](auto &c) { return c.mnuShowPulsars; },
         [](const Window &w) {
             // Pulsars are held twice, in the settings and in the view, so both copies are
             // returned and each must match the check.
             return std::vector<bool>{w.settings.ShowPulsars, isSet(w.views.current().ShowPulsars)};
         },
         true},
        {"MnuShowHorizon", [](auto &o) { o.MnuShowHorizon(); },
         [](auto &c) { return c.MnuShowHorizon; },
         [](const Window &w) {
             // The horizon is also held in both places; a command that changed just one of them
             // would fail here.
             return std::vector<bool>{w.settings.ShowHorizon, isSet(w.views.current().ShowHorizon)};
         },
         true},
        {"mnuShowGrid", [](auto &o) { o.mnuShowGrid(); }, [](auto &c) { return c.mnuShowGrid; },
         [](const Window &w) { return std::vector<bool>{isSet(w.views.current().ShowGrid)}; },
         true},
        {"mnuShowEL", [](auto &o) { o.mnuShowEL(); }, [](auto &c) { return c.mnuShowEL; },
         [](const Window &w) { return std::vector<bool>{w.settings.ShowELGrid}; }, true},
        {"mnuShowAZ", [](auto &o) { o.mnuShowAZ(); }, [](auto &c) { return c.mnuShowAZ; },
         [](const Window &w) { return std::vector<bool>{w.settings.ShowAZGrid}; }, true},
        {"mnuShowGalacticGrid", [](auto &o) { o.mnuShowGalacticGrid(); },
         [](auto &c) { return c.mnuShowGalacticGrid; },
         [](const Window &w) { return std::vector<bool>{w.settings.ShowGalGrid}; }, true},
        {"mnuShowDomeView", [](auto &o) { o.mnuShowDomeView(); },
         [](auto &c) { return c.mnuShowDomeView; },
         [](const Window &w) { return std::vector<bool>{w.options.DomeViewOn}; }, true},
        {"mnuRemoveDomeView", [](auto &o) { o.mnuRemoveDomeView(); },
         [](auto &c) { return c.mnuShowDomeView; },
         [](const Window &w) { return std::vector<bool>{w.options.DomeViewOn}; }, true},
        {"mnuShowEphem", [](auto &o) { o.mnuShowEphem(); }, [](auto &c) { return c.mnuShowEphem; },
         [](const Window &) { return std::vector<bool>{}; }, true},
        {"mnuRADEChhmmss", [](auto &o) { o.mnuRADEChhmmss(); },
         [](auto &c) { return c.mnuRADEChhmmss; },
         [](const Window &w) { return std::vector<bool>{w.settings.ShowRADEChhmmss}; }, false},
        {"mnuALTAZhhmmss", [](auto &o) { o.mnuALTAZhhmmss(); },
         [](auto &c) { return c.mnuALTAZhhmmss; },
         [](const Window &w) { return std::vector<bool>{w.settings.ShowALTAZhhmmss}; }, false},
        {"mnuDomeALTAZ", [](auto &o) { o.mnuDomeALTAZ(); }, [](auto &c) { return c.mnuDomeALTAZ; },
         [](const Window &w) { return std::vector<bool>{w.settings.ShowDomeALTAZ}; }, true},
        {"mnuDomeRADEC", [](auto &o) { o.mnuDomeRADEC(); }, [](auto &c) { return c.mnuDomeRADEC; },
         [](const Window &w) { return std::vector<bool>{w.settings.ShowDomeRADEC}; }, true},
        {"mnuDomeBackground", [](auto &o) { o.mnuDomeBackground(); },
         [](auto &c) { return c.mnuDomeBackground; },
         [](const Window &w) { return std::vector<bool>{w.settings.DomeBackground}; }, true},
    };
}

} // namespace

// Each row gets a new Window, so the expected sequence can start from an option that is off and no
// row depends on the one before it.
TEST(DisplayOptions, TogglesKeepFlagViewAndCheckInStepAndStoreNothing)
{
    for (const ToggleCase &c : toggleCases()) {
        Window w;
        // A view other than 0 is put on show so that a command writing to a fixed view 0 is caught
        // by the comparison at the end of the loop.
        w.views.CurrentView = 2;
        // Three runs show both directions and that switching on works again after switching off.
        for (bool expected : {true, false, true}) {
            // refreshes counts up over the life of the host, so the difference is taken around
            // each command.
            const int before = w.host.refreshes;
            c.command(w.options);
            EXPECT_EQ(c.check(w.options.checks), expected) << c.name;
            // With an empty list this loop does nothing, which is how mnuShowEphem passes through.
            for (bool value : c.values(w))
                EXPECT_EQ(value, expected) << c.name;
            EXPECT_EQ(w.host.refreshes - before, c.redraws ? 1 : 0) << c.name;
        }
        // Only the fact that the menu was told to update is required; how often it is told is left
        // open.
        EXPECT_GT(w.host.checkUpdates, 0) << c.name;
        // Toggling changes memory only. The values reach the store through
        // SettingsIO::SaveDefaults, so a key found here means that a command stored too early.
        EXPECT_TRUE(Platform::GetAllSettingKeys(kApp, kSection).isEmpty()) << c.name;
        // View 0 is compared as a whole with a default record, so a change to any field that the
        // comparison covers is found, not just to the toggled one.
        EXPECT_EQ(w.views.Views[0], ViewRecord{}) << c.name << " touched a view not on show";
    }
}

// A refused command must leave no trace but its message: flag, view field and check stay off, and
// the host is neither called nor asked to redraw.
TEST(DisplayOptions, BackgroundNeedsAReadableFileToComeOn)
{
    // Stands in for the user, so the message is collected instead of shown; it has to exist before
    // the command runs.
    Platform::ScriptedPrompter prompts;
    Window w;
    w.settings.BackgroundFile = Platform::programFolder() + "/Background/none.gif";
    w.options.mnuShowBackground();
    ASSERT_EQ(prompts.messages(),
              QStringList{"Load a background file before selecting this option."});
    EXPECT_FALSE(w.options.checks.mnuShowBackground);
    EXPECT_FALSE(w.settings.ShowBackground);
    EXPECT_EQ(w.views.current().ShowBackground, 0);
    EXPECT_EQ(w.host.refreshes, 0);
    EXPECT_TRUE(w.host.calls.isEmpty());
}

// Follows the background through on and off. The two directions take their colours from different
// sources: the picture's scheme when it comes on, the stored colour keys when it goes off.
TEST(DisplayOptions, BackgroundOnLoadsItsColoursOffTakesTheStoredOnes)
{
    Window w;
    QDir().mkpath(Platform::programFolder() + "/Background");
    w.settings.BackgroundFile = Platform::programFolder() + "/Background/sky.gif";
    {
        QFile f(w.settings.BackgroundFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Six bytes are enough because the command needs a file it can read; no picture is decoded
        // in this test.
        f.write("GIF89a");
    }
    // A stored colour that can be recognised later: 77 must turn up in GridColor once the
    // background is off.
    Platform::SaveSetting(kApp, kSection, "GridColor", "77");
    w.options.mnuShowBackground();
    EXPECT_TRUE(w.options.checks.mnuShowBackground);
    EXPECT_TRUE(w.settings.ShowBackground);
    // A command writes -1 into the view for on and 0 for off.
    EXPECT_EQ(w.views.current().ShowBackground, -1);
    // The whole call list is compared, so switching on may ask the host for nothing else.
    EXPECT_EQ(w.host.calls, QStringList{"LoadBackgroundColors"});
    // Switching off always works, also when the file has gone meanwhile.
    QFile::remove(w.settings.BackgroundFile);
    w.options.mnuShowBackground();
    EXPECT_FALSE(w.options.checks.mnuShowBackground);
    EXPECT_FALSE(w.settings.ShowBackground);
    EXPECT_EQ(w.views.current().ShowBackground, 0);
    // The 77 stored above has been read back, so switching off replaces the colours the scheme had
    // set.
    EXPECT_EQ(w.settings.GridColor, 77);
    EXPECT_EQ(w.host.calls.last(), QStringLiteral("setMapBackColor"));
    // One redraw for each of the two commands.
    EXPECT_EQ(w.host.refreshes, 2);
    EXPECT_FALSE(w.host.calls.contains("LoadBackground:" + w.settings.BackgroundFile))
        << "the picture is not loaded again";
}

// The beam command differs from the plain toggles: it also stores both beam widths and has the
// host zoom to the bounds of the current view.
TEST(DisplayOptions, BeamFollowsItsFlagAndStoresTheWidthsAtOnce)
{
    Window w;
    w.settings.ShowBeam = true;
    w.options.checks.mnuShowBeam = false; // out of step: the flag decides
    // 12.5 is exact in binary and 0.1 is not. The stored text must be the short form of the float,
    // " .1", and not the digits it gets when widened to double. The leading blank stands where a
    // minus sign would be, and no zero is written before the point.
    w.settings.NsBw = 12.5F;
    w.settings.EwBw = 0.1F;
    ViewRecord &v = w.views.current();
    // Four different bounds, so that an exchanged pair would show in the ZoomTo text.
    v.RA1 = 20;
    v.RA2 = 4;
    v.Dec1 = 60;
    v.Dec2 = -30;

    // The flag is true and the check false, so the result false proves that the command inverts
    // the flag. Inverting the check would have given true.
    w.options.mnuShowBeam();
    EXPECT_FALSE(w.settings.ShowBeam);
    EXPECT_FALSE(w.options.checks.mnuShowBeam);
    // mnuPlaceBeamVisible follows the beam, so placing it is offered just while it is shown.
    EXPECT_FALSE(w.options.checks.mnuPlaceBeamVisible);
    EXPECT_EQ(v.ShowBeam, 0);
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, "NsBw"), QStringLiteral(" 12.5"));
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, "EwBw"), QStringLiteral(" .1"));
    // The bounds reach the host in the order RA1, RA2, Dec1, Dec2.
    EXPECT_EQ(w.host.calls, QStringList{"ZoomTo:20,4,60,-30"});
    EXPECT_EQ(w.host.refreshes, 1);

    w.options.mnuShowBeam();
    EXPECT_TRUE(w.settings.ShowBeam);
    EXPECT_TRUE(w.options.checks.mnuShowBeam);
    EXPECT_TRUE(w.options.checks.mnuPlaceBeamVisible);
    EXPECT_EQ(v.ShowBeam, -1);
    // The widths are stored when switching on as well as off, and the text stays the same because
    // the widths did not change.
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, "NsBw"), QStringLiteral(" 12.5"));
    EXPECT_EQ(w.host.refreshes, 2);
}

// Centring has three states, beam, meridian or none, held in two flags. The test walks from beam
// to meridian to none and checks both flags and both checks on the way.
TEST(DisplayOptions, AtMostOneCentringModeIsOn)
{
    Window w;
    w.options.mnuCenterOnBeam();
    EXPECT_TRUE(w.settings.CenterOnBeam);
    EXPECT_TRUE(w.options.checks.mnuCenterOnBeam);
    EXPECT_EQ(w.host.calls, QStringList{"SetViewtoBeam"});

    w.options.mnuCenterOnMeridian();
    EXPECT_TRUE(w.settings.CenterOnMeridian);
    EXPECT_TRUE(w.options.checks.mnuCenterOnMeridian);
    // Choosing the meridian must clear the beam mode itself; the test does not switch it off
    // first.
    EXPECT_FALSE(w.settings.CenterOnBeam);
    EXPECT_FALSE(w.options.checks.mnuCenterOnBeam);
    EXPECT_EQ(w.host.calls.last(), QStringLiteral("SetViewtoMeridian"));

    // Choosing it again switches centring off and leaves the view where it is.
    const qsizetype callsBefore = w.host.calls.size();
    w.options.mnuCenterOnMeridian();
    EXPECT_FALSE(w.settings.CenterOnMeridian);
    EXPECT_FALSE(w.options.checks.mnuCenterOnMeridian);
    // Leaving the meridian mode ends in no centring and does not bring back the beam mode that was
    // on before it.
    EXPECT_FALSE(w.settings.CenterOnBeam);
    EXPECT_EQ(w.host.calls.size(), callsBefore);
    // None of the three commands asks for a redraw itself; moving the view is left to the host's
    // SetViewto calls.
    EXPECT_EQ(w.host.refreshes, 0);
}

// These commands write their key without waiting for Save Settings, unlike the plain toggles.
TEST(DisplayOptions, DateFormatCommandsStoreAtOnceAndSetThePicker)
{
    Window w;
    w.options.mnuDDMMYYYY();
    EXPECT_EQ(w.settings.DateFormat, QStringLiteral("DD/MM/YYYY"));
    EXPECT_TRUE(w.options.checks.mnuDDMMYYYY);
    EXPECT_FALSE(w.options.checks.mnuMMDDYYYY);
    // The picker's pattern is not the stored text. In Qt's date patterns MM is the month and mm
    // the minute, so the case of the letters matters here.
    EXPECT_EQ(w.options.checks.DTPickFormat, QStringLiteral("dd/MM/yyyy   HH:mm:ss"));
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, "DateFormat"), QStringLiteral("DD/MM/YYYY"));
    w.options.mnuMMDDYYYY();
    EXPECT_EQ(w.options.checks.DTPickFormat, QStringLiteral("MM/dd/yyyy   HH:mm:ss"));
    EXPECT_TRUE(w.options.checks.mnuMMDDYYYY);
    EXPECT_FALSE(w.options.checks.mnuDDMMYYYY);
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, "DateFormat"), QStringLiteral("MM/DD/YYYY"));
}

// The month-first text counts only when it matches exactly. Lower case, a leading blank, another
// order and an empty text all end as day first.
TEST(DisplayOptions, StoredDateFormatOtherThanExactMonthFirstBecomesDayFirst)
{
    // An empty stored text is not the same as a missing key: it becomes day first here, whereas
    // loading an empty store gives month first.
    for (const char *text : {"mm/dd/yyyy", " MM/DD/YYYY", "YYYY-MM-DD", ""}) {
        Platform::SaveSetting(kApp, kSection, "DateFormat", QString::fromLatin1(text));
        Window w;
        SettingsIO::GetDefaults(w.options);
        EXPECT_EQ(w.settings.DateFormat, QStringLiteral("DD/MM/YYYY")) << "'" << text << "'";
        // The load writes the corrected text back, so the store holds one of the two known formats
        // afterwards.
        EXPECT_EQ(Platform::GetSetting(kApp, kSection, "DateFormat"), QStringLiteral("DD/MM/YYYY"))
            << "'" << text << "'";
    }
}

// Moving the dome view is passed to the host at once, but it is no toggle: no check changes, the
// map is not redrawn and nothing is stored.
TEST(DisplayOptions, DomeCornersMoveAtOnceWithoutRedrawOrChecks)
{
    Window w;
    // This must be a copy and not a reference, or the comparison at the end would compare the
    // checks with themselves.
    const OptionChecks before = w.options.checks;
    // The numbers run clockwise from 0 at the left top. The commands run in the order 1, 2, 3, 0,
    // so each one changes the value left by the one before, including the step back to 0.
    const std::vector<std::pair<std::function<void(DisplayOptions &)>, qint16>> corners = {
        {[](auto &o) { o.mnuDomeRightTop(); }, 1},
        {[](auto &o) { o.mnuDomeRightBottom(); }, 2},
        {[](auto &o) { o.mnuDomeLeftBottom(); }, 3},
        {[](auto &o) { o.mnuDomeLeftTop(); }, 0},
    };
    for (const auto &[command, corner] : corners) {
        command(w.options);
        EXPECT_EQ(w.settings.DomePosition, corner);
        EXPECT_EQ(w.host.calls.last(), QStringLiteral("PositionDomeView"));
    }
    EXPECT_EQ(w.host.refreshes, 0);
    EXPECT_EQ(w.options.checks, before);
    EXPECT_TRUE(Platform::GetAllSettingKeys(kApp, kSection).isEmpty());
}

// Fills an entire window with mixed values and then calls UpdateOptionChecks once. Layer fields of
// the view on show go to the checks or settings flags, and the other options go from the settings
// to their checks.
TEST(DisplayOptions, UpdateOptionChecksFollowsTheViewOnShowAndTheSettings)
{
    Window w;
    ViewRecord &v = w.views.Views[5];
    // v already refers to record 5, so the values set below belong to the view on show.
    w.views.CurrentView = 5;
    v.ShowBeam = 1; // any non-zero value is on
    v.ShowGrid = 0;
    v.ShowStars = -1;
    v.ShowSource = -1;
    v.ShowMeridian = 0;
    v.ShowHorizon = -1;
    v.ShowGalacticEquator = 0;
    // 7 has to count as on just like 1 and -1; a comparison with -1 alone would lose it.
    v.ShowJupiter = 7;
    v.ShowSun = 0;
    v.ShowMoon = -1;
    v.ShowBackground = 0;
    v.ShowPulsars = -1;
    w.settings.StopTasksWhenDisconnected = true;
    w.settings.ShowGalGrid = true;
    w.settings.ShowDomeRADEC = true;
    w.settings.ShowLabels = true;
    w.settings.ConnectToScopeOnStartUp = true;
    w.settings.UseHorizonFile = true;
    w.settings.KeepAlogs = false;
    w.settings.TransitsAt = true;
    w.settings.DateFormat = "MM/DD/YYYY";
    // These two checks are set by hand without setting a matching flag, so they stay true only if
    // the update does not touch them.
    w.options.checks.mnuShowDomeView = true;
    w.options.checks.mnuCenterOnBeam = true;

    w.options.UpdateOptionChecks();
    const OptionChecks &c = w.options.checks;
    EXPECT_TRUE(c.mnuShowBeam);
    EXPECT_FALSE(c.mnuShowGrid);
    // Stars, meridian, galactic equator, Jupiter, Sun and Moon are read back from the settings,
    // which shows that the update also writes view state into settings flags.
    EXPECT_TRUE(w.settings.ShowStars);
    EXPECT_TRUE(c.mnuShowSources);
    EXPECT_FALSE(w.settings.ShowMeridian);
    EXPECT_TRUE(c.MnuShowHorizon);
    EXPECT_FALSE(w.settings.ShowGalacticEquator);
    EXPECT_TRUE(w.settings.ShowJupiter);
    EXPECT_FALSE(w.settings.ShowSun);
    EXPECT_TRUE(w.settings.ShowMoon);
    EXPECT_FALSE(c.mnuShowBackground);
    EXPECT_TRUE(c.mnuShowPulsars);
    EXPECT_TRUE(c.mnuStopTasksOnDisconnect);
    EXPECT_TRUE(c.mnuShowGalacticGrid);
    // ShowELGrid was not set above, so this shows an option that is off next to the galactic grid
    // that is on.
    EXPECT_FALSE(c.mnuShowEL);
    EXPECT_TRUE(c.mnuDomeRADEC);
    EXPECT_TRUE(c.mnuShowLabels);
    EXPECT_TRUE(c.mnuConnectToScopeOnStartUp);
    EXPECT_TRUE(c.mnuUseHorizonFile);
    EXPECT_FALSE(c.mnuKeepAlogs);
    EXPECT_TRUE(c.mnuMMDDYYYY);
    EXPECT_TRUE(c.mnuTransitsAt);
    EXPECT_FALSE(c.mnuTransitsIn);
    EXPECT_EQ(c.TransitCaption, QStringLiteral("Transits At"));
    // Left alone.
    EXPECT_TRUE(c.mnuShowDomeView);
    EXPECT_TRUE(c.mnuCenterOnBeam);
    // Bringing the checks up to date also stores the date format, so UpdateOptionChecks is not
    // free of side effects on the store.
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, "DateFormat"), QStringLiteral("MM/DD/YYYY"));
}

// Both commands work on the single flag TransitsAt, so the two checks must be opposites after each
// of them.
TEST(DisplayOptions, TransitIndicatorCommands)
{
    Window w;
    // The entry starts disabled to show that choosing mnuTransitsIn enables it as well as checking
    // it.
    w.options.checks.mnuTransitsInEnabled = false;
    w.options.mnuTransitsIn();
    EXPECT_FALSE(w.settings.TransitsAt);
    EXPECT_TRUE(w.options.checks.mnuTransitsIn);
    EXPECT_TRUE(w.options.checks.mnuTransitsInEnabled);
    EXPECT_FALSE(w.options.checks.mnuTransitsAt);
    EXPECT_EQ(w.options.checks.TransitCaption, QStringLiteral("Transits In"));
    w.options.mnuTransitsAt();
    EXPECT_TRUE(w.settings.TransitsAt);
    EXPECT_TRUE(w.options.checks.mnuTransitsAt);
    EXPECT_FALSE(w.options.checks.mnuTransitsIn);
}
