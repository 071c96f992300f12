// The tool and catalogue menu commands.
#include "dialogs/FormFITSHeader.h"
#include "dialogs/GoToState.h"
#include "dialogs/ToolCommands.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPointer>

#include <QCoreApplication>
#include <QEvent>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Runs the tool and catalogue menu commands against a fake host that holds the program state they
// read and change. A command receives the host, queries it and acts through its virtual methods,
// while the fake notes the calls in lists, counters and maps. The tracking table command also
// writes the shared go-to state, which is why the fixture resets it. Ephemeris import depends on
// order: flag set, window shown, flag read, track copied. menuCommands() turns the same host into
// a table of named entries with handlers.
class FakeToolHost : public ToolCommandHost
{
public:
    bool tracking = false;
    double trackingRA = 0, trackingDec = 0;
    QString trackingName;
    bool selected = false;
    double selectedRA = 0, selectedDec = 0;
    double pointerRA = 0, pointerDec = 0;
    bool finder = false;
    QStringList finds;
    // Empty by default, so the host has no tool window until a test adds one.
    std::set<ToolWindow> available;
    // Windows in the order they were shown, repeats included.
    std::vector<ToolWindow> shown;
    bool cancelled = false;
    // What the ephemeris window does when shown: clear the flag (its OK) with this many
    // points, or leave it (cancelled).
    std::optional<int> ephemerisOkPoints;
    // The index of the last track point, not the count: n points give n - 1.
    int trackUpperBound = 5;
    int trackCopies = 0;
    bool background = false;
    bool csvPending = false;
    int backgroundCommands = 0;
    QString header = QStringLiteral("SIMPLE  =                    T");
    QString backgroundFile = QStringLiteral("/data/Background/408MHz.png");
    bool useHorizon = false;
    bool transitsAt = false;
    // Looking up a missing item with [] yields false and adds it, so tests that expect no call at
    // all use empty() on these maps.
    std::map<QString, bool> checks;
    std::map<QString, bool> enables;
    QString transitCaption;
    int refreshes = 0;

    bool Tracking() const override { return tracking; }
    double TrackingRA() const override { return trackingRA; }
    double TrackingDec() const override { return trackingDec; }
    QString TrackingName() const override { return trackingName; }
    bool SelectedPointShown() const override { return selected; }
    double SelectedRA() const override { return selectedRA; }
    double SelectedDec() const override { return selectedDec; }
    double PointerRA() const override { return pointerRA; }
    double PointerDec() const override { return pointerDec; }
    bool canFindObject() const override { return finder; }
    void FindObject(const QString &name) override { finds << name; }
    bool hasToolWindow(ToolWindow w) const override { return available.count(w) > 0; }
    void showToolWindow(ToolWindow w) override
    {
        shown.push_back(w);
        // Stands for the user's OK in the ephemeris window. With ephemerisOkPoints unset the flag
        // stays as the command left it, which means cancelled.
        if (w == ToolWindow::Ephemeris && ephemerisOkPoints) {
            trackUpperBound = *ephemerisOkPoints - 1;
            cancelled = false;
        }
    }
    // Does nothing, as no test here looks at the points copied in this direction.
    void copyEphemerisTrackToPoints() override {}
    bool &EphemerisCancelled() override { return cancelled; }
    // The returned bound is how the command learns the size of the new track: 0 for one point, 29
    // for thirty.
    int copyEphemerisPointsToTrack() override
    {
        ++trackCopies;
        return trackUpperBound;
    }
    bool canChooseBackground() const override { return background; }
    void setExportCSVPending(bool p) override { csvPending = p; }
    void mnuBackgroundFile_Click() override { ++backgroundCommands; }
    QString FITSHeaderText() const override { return header; }
    QString BackgroundFile() const override { return backgroundFile; }
    // Returned by reference, so the command flips the host's own flag.
    bool &UseHorizonFile() override { return useHorizon; }
    bool &TransitsAt() override { return transitsAt; }
    void setMenuChecked(const QString &item, bool c) override { checks[item] = c; }
    void setMenuEnabled(const QString &item, bool e) override { enables[item] = e; }
    void setTransitLabelCaption(const QString &c) override { transitCaption = c; }
    void RefreshView() override { ++refreshes; }
};

class ToolCommandsTest : public testing::Test
{
protected:
    void SetUp() override { resetGoToState(); }
    void TearDown() override { resetGoToState(); }
    FakeToolHost host;
    Platform::ScriptedPrompter prompts;
};

TEST_F(ToolCommandsTest, TrackingTableStartsAtTheTrackedObject)
{
    host.tracking = true;
    host.trackingRA = 13.25;
    host.trackingDec = -8.5;
    host.trackingName = QStringLiteral("Moon");
    // A selected point is offered as well, to show that the tracked object wins over it.
    host.selected = true;
    host.selectedRA = 1;
    ToolCommands::mnuTrackingTable_Click(host);
    // The host holds doubles and the go-to state floats; 13.25 and -8.5 are exact in both.
    EXPECT_FLOAT_EQ(goToState().GoToRA, 13.25f);
    EXPECT_FLOAT_EQ(goToState().GoToDec, -8.5f);
    EXPECT_EQ(goToState().GoToName, QStringLiteral("Moon"));
    EXPECT_EQ(host.shown, std::vector<ToolWindow>{ToolWindow::Tracking});
}

TEST_F(ToolCommandsTest, TrackingTableThenSelectedPointThenPointer)
{
    goToState().GoToName = QStringLiteral("Moon"); // left over from an earlier use
    host.selected = true;
    host.selectedRA = 5.5;
    host.selectedDec = 22.0;
    // Set while a point is still selected, so the first call must pass over it.
    host.pointerRA = 9.0;
    ToolCommands::mnuTrackingTable_Click(host);
    EXPECT_FLOAT_EQ(goToState().GoToRA, 5.5f);
    EXPECT_FLOAT_EQ(goToState().GoToDec, 22.0f);
    // Only a tracked object brings a name, so the other sources have to blank the old one;
    // otherwise the table would open under "Moon".
    EXPECT_EQ(goToState().GoToName, QString());

    // With neither tracking nor a selected point, the command falls back to the pointer position.
    host.selected = false;
    host.pointerDec = -40.0;
    ToolCommands::mnuTrackingTable_Click(host);
    EXPECT_FLOAT_EQ(goToState().GoToRA, 9.0f);
    EXPECT_FLOAT_EQ(goToState().GoToDec, -40.0f);
}

TEST_F(ToolCommandsTest, FindObjectSearchesTheUpperCasedTrimmedName)
{
    // Answers are used up in this order: a name with spaces around it, only spaces, and a null
    // string for Cancel.
    prompts.answer(QStringLiteral("  crab nebula "))
        .answer(QStringLiteral("   "))
        .answer(QString());
    ToolCommands::mnuFindObject_Click(host);
    ToolCommands::mnuFindObject_Click(host); // blank
    ToolCommands::mnuFindObject_Click(host); // cancel
    // Only the first answer leads to a search; blank text and Cancel both end the command quietly.
    EXPECT_EQ(host.finds, QStringList{QStringLiteral("CRAB NEBULA")});
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(prompts.asked.size(), 3u);
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Enter the source object's name"));
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Find Source"));
    EXPECT_EQ(prompts.asked[0].extra, QString());
}

TEST_F(ToolCommandsTest, CancelledEphemerisImportLeavesTheTrack)
{
    ToolCommands::mnuImportEphemeris_Click(host);
    // The fake starts with the flag false and its window does not touch it, so the command itself
    // must have set it before showing the window. Closing the window in any way but OK thus counts
    // as cancelled.
    EXPECT_TRUE(host.cancelled);
    EXPECT_EQ(host.trackCopies, 0);
    EXPECT_TRUE(host.enables.empty());
    EXPECT_EQ(host.refreshes, 0);
}

TEST_F(ToolCommandsTest, OnePointImportReplacesTheTrackButNeitherEnablesNorRedraws)
{
    // One point gives an upper bound of 0. The copy has already replaced the track by then, but
    // the menu item and the redraw wait for a bound above 0.
    host.ephemerisOkPoints = 1;
    ToolCommands::mnuImportEphemeris_Click(host);
    EXPECT_EQ(host.trackCopies, 1);
    EXPECT_TRUE(host.enables.empty());
    EXPECT_EQ(host.refreshes, 0);
}

TEST_F(ToolCommandsTest, ImportOfSeveralPointsShowsTheTrack)
{
    host.ephemerisOkPoints = 30;
    ToolCommands::mnuImportEphemeris_Click(host);
    // The item is both enabled and checked, as the imported track is shown right away.
    EXPECT_TRUE(host.enables[QStringLiteral("mnuShowEphem")]);
    EXPECT_TRUE(host.checks[QStringLiteral("mnuShowEphem")]);
    EXPECT_EQ(host.refreshes, 1);
}

TEST_F(ToolCommandsTest, HltToCsvSetsTheFlagAndRunsTheBackgroundCommand)
{
    ToolCommands::mnuConvertHLTtoCSV_Click(host);
    // The export has no routine of its own here: it leaves a flag and then runs the ordinary
    // background file command.
    EXPECT_TRUE(host.csvPending);
    EXPECT_EQ(host.backgroundCommands, 1);
}

TEST_F(ToolCommandsTest, FitsHeaderOpensANewWindowEachTime)
{
    // A QPointer turns null when its window is destroyed, which is how the test sees that closing
    // also deletes.
    QPointer<FormFITSHeader> a = ToolCommands::mnuFITSHeader_Click(host);
    QPointer<FormFITSHeader> b = ToolCommands::mnuFITSHeader_Click(host);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.data(), b.data());
    // The title carries only the file name, without the folders of the host's path.
    EXPECT_EQ(a->windowTitle(), QStringLiteral("FITS Header for Background File: 408MHz.png"));
    EXPECT_EQ(a->Text1->toPlainText(), host.header);
    // Not modal, so several header windows can stay open side by side.
    EXPECT_FALSE(a->isModal());
    // The cards' columns line up only in a fixed-pitch font.
    EXPECT_TRUE(QFontInfo(a->Text1->font()).fixedPitch()) << a->Text1->font().family().toStdString();
    a->close();
    // Closing only schedules the deletion. No event loop runs in the test, so the pending delete
    // events are delivered by hand; without this a would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    // This window was never closed, so nothing else would free it.
    delete b.data();
}

TEST_F(ToolCommandsTest, UseHorizonFileTwiceRestoresTheFlagAndWritesBoth)
{
    const auto stored = [] {
        return Platform::GetSetting("Horizel1", "Settings", "UseHorizonFile", "<none>");
    };
    ToolCommands::mnuUseHorizonFile_Click(host);
    EXPECT_TRUE(host.useHorizon);
    EXPECT_TRUE(host.checks[QStringLiteral("mnuUseHorizonFile")]);
    EXPECT_EQ(stored(), QStringLiteral("True"));
    ToolCommands::mnuUseHorizonFile_Click(host);
    EXPECT_FALSE(host.useHorizon);
    EXPECT_FALSE(host.checks[QStringLiteral("mnuUseHorizonFile")]);
    EXPECT_EQ(stored(), QStringLiteral("False"));
    // One redraw for each toggle.
    EXPECT_EQ(host.refreshes, 2);
}

TEST_F(ToolCommandsTest, TransitIndicatorKeepsExactlyOneItemChecked)
{
    ToolCommands::mnuTransitsAt_Click(host);
    EXPECT_TRUE(host.transitsAt);
    EXPECT_TRUE(host.checks[QStringLiteral("mnuTransitsAt")]);
    // The two items act as a pair: choosing one must also uncheck the other, since the menu shows
    // a single flag, TransitsAt.
    EXPECT_FALSE(host.checks[QStringLiteral("mnuTransitsIn")]);
    EXPECT_EQ(host.transitCaption, QStringLiteral("Transits At"));
    ToolCommands::mnuTransitsIn_Click(host);
    EXPECT_FALSE(host.transitsAt);
    EXPECT_FALSE(host.checks[QStringLiteral("mnuTransitsAt")]);
    EXPECT_TRUE(host.checks[QStringLiteral("mnuTransitsIn")]);
    // Choosing this item also enables it.
    EXPECT_TRUE(host.enables[QStringLiteral("mnuTransitsIn")]);
    EXPECT_EQ(host.transitCaption, QStringLiteral("Transits In"));
}

TEST_F(ToolCommandsTest, TableListsMissingWindowsDisabled)
{
    const auto table = ToolCommands::menuCommands(host);
    // Holds pointers into table, which must therefore stay alive and unchanged while the map is
    // used.
    std::map<QString, const MenuCommand *> byName;
    for (const MenuCommand &c : table)
        byName[c.name] = &c;
    // Entries that share a name would fall on one key and make the map smaller than the table.
    EXPECT_EQ(byName.size(), table.size()); // names are unique
    // These depend on a tool window, the object finder or the background chooser, and the default
    // fake offers none of them. They stay listed, only disabled.
    for (const char *name :
         {"mnuFindObject", "mnuTrackingTable", "mnuDriftScanTable", "mnuImportEphemeris",
          "MnuFringeCalculations", "mnuEditHorizonFile2", "mnuEditHorizonFile", "mnuDMcalc",
          "mnuEditSrcFile", "mnuConvertSourceFile", "mnuConvertFITS", "mnuConvertHLTtoCSV"}) {
        // Stops the test on a missing name. The [] below would otherwise insert a null pointer,
        // and reading through it would crash.
        ASSERT_TRUE(byName.count(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(byName[QString::fromLatin1(name)]->enabled) << name;
    }
    // These need nothing optional from the host, so they are enabled even now.
    for (const char *name :
         {"mnuFITSHeader", "mnuUseHorizonFile", "mnuTransitsAt", "mnuTransitsIn"})
        EXPECT_TRUE(byName[QString::fromLatin1(name)]->enabled) << name;
    EXPECT_EQ(byName[QStringLiteral("mnuDMcalc")]->caption,
              QStringLiteral("Dispersion &Measure Calculator"));
}

TEST_F(ToolCommandsTest, TableEnablesWindowsTheHostHasAndRunsThem)
{
    // Set before the table is built, because enabled is a plain member of each entry.
    host.available = {ToolWindow::Dispersion, ToolWindow::Tracking};
    host.finder = true;
    const auto table = ToolCommands::menuCommands(host);
    for (const MenuCommand &c : table) {
        if (c.name == QStringLiteral("mnuDMcalc") || c.name == QStringLiteral("mnuTrackingTable") ||
            c.name == QStringLiteral("mnuFindObject")) {
            EXPECT_TRUE(c.enabled) << c.name.toStdString();
        }
        if (c.name == QStringLiteral("mnuDMcalc")) {
            // The handler takes no arguments, so it carries the host with it, and the host must
            // outlive the table. Running it twice shows that an entry can be used again.
            c.handler();
            c.handler();
        }
    }
    // The tracking window was available too but its handler was not run, so it must not appear
    // here.
    EXPECT_EQ(host.shown,
              (std::vector<ToolWindow>{ToolWindow::Dispersion, ToolWindow::Dispersion}));
}

} // namespace
