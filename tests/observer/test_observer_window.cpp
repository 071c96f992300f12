// The main window's observer: the observer file reader, the caption and the menu command.
#include "FakeObserverHost.h"

#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Runs ObserverWindow against a fake host and checks where the values of an observer file, or of
// the observer dialog, end up. Latitude, longitude and zone go to the host and from there into the
// current view; the rule goes to the view and the window, and location and elevation stay in the
// window. Lines that cannot be used are gathered into one message, read here from the scripted
// prompter. The system clock zone is a global of ModuleHorizel, so each test starts and ends with
// it at 0, and UpdateTZBias must follow each change because the bias is worked out from it.
class ObserverWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ModuleHorizel::SystemClockTZ = 0.0;
        ModuleHorizel::UpdateTZBias();
    }
    void TearDown() override
    {
        // A test may leave its own clock zone behind, such as the 2 or the -4 set below; without
        // this reset it would reach tests outside this fixture.
        ModuleHorizel::SystemClockTZ = 0.0;
        ModuleHorizel::UpdateTZBias();
    }

    // The file is closed when f goes out of scope, so its bytes are on disk before the caller
    // loads the path. EXPECT is used because ASSERT cannot be used in a function that returns a
    // value.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    FakeObserverHost host;
    // Built from host, so it has to be declared after it; members are constructed in order of
    // declaration.
    ObserverWindow observer{host};
    Platform::ScriptedPrompter prompts;
};

// The seven values in file order: latitude, longitude counted positive to the west, zone,
// location, daylight-saving rule, horizon path and elevation. The empty horizon path is why
// loading this file loads no horizon.
const QByteArray kGreenBank = "\" 38.4331\"\r\n\" 79.8397\"\r\n\"-5\"\r\n\"Green Bank\"\r\n"
                              "\" 0\"\r\n\"\"\r\n\" 807\"\r\n";

TEST_F(ObserverWindowTest, LoadingSetsObserverViewBiasAndCaption)
{
    ModuleHorizel::SystemClockTZ = 2.0;
    const QString path = write("gb.obs", kGreenBank);
    observer.LoadObserver(path, true);

    EXPECT_EQ(host.latitude, 38.4331);
    EXPECT_EQ(host.longitude, 79.8397);
    EXPECT_EQ(host.zone, -5.0);
    EXPECT_EQ(host.windowZone, -5.0);
    const ViewRecord &v = host.views.current();
    EXPECT_EQ(v.Latitude, 38.4331);
    EXPECT_EQ(v.Longitude, 79.8397);
    EXPECT_EQ(v.TimeZone, -5.0);
    EXPECT_EQ(v.DSTRule, 0);
    EXPECT_EQ(observer.oBLocation, QStringLiteral("Green Bank"));
    EXPECT_EQ(observer.oElevation, 807.0);
    // The bias is in days and comes from the system clock's zone alone: a zone of 2 gives -2/24.
    // The observer's zone of -5 has no part in it.
    EXPECT_NEAR(ModuleHorizel::TZBias, -2.0 / 24.0, 1e-15);
    EXPECT_EQ(host.refreshes, 0); // noRefresh
    EXPECT_TRUE(host.horizonLoads.isEmpty());
    EXPECT_TRUE(prompts.asked.empty());

    observer.UpdateObserverLabel();
    // 38.4331 degrees is 38:25:59.16, shown as 59.2, and 79.8397 is 79:50:22.92, shown as 22.9.
    EXPECT_EQ(host.caption,
              QStringLiteral("Green Bank   Lat: 38:25:59.2   Lng: 79:50:22.9 W   TZ: -5"));
}

TEST_F(ObserverWindowTest, CaptionInEastDisplay)
{
    host.west = false;
    host.latitude = 51.5;
    // The host counts longitude to the west even when the display is east: 288.94 is stored and
    // 360 - 288.94 = 71.06 is shown.
    host.longitude = 360.0 - 71.06; // 71:03:36 east
    host.zone = 5.5;
    observer.oBLocation = QStringLiteral("Somewhere");
    // Two blanks follow "TZ:" because a positive number carries a blank in the place of its sign;
    // the -5 in the test above has one.
    EXPECT_EQ(observer.observerCaption(),
              QStringLiteral("Somewhere   Lat: 51:30:00.0   Lng: 71:03:36.0 E   TZ:  5.5"));
}

TEST_F(ObserverWindowTest, LoadRedrawsUnlessTold)
{
    observer.LoadObserver(write("gb.obs", kGreenBank));
    EXPECT_EQ(host.refreshes, 1);
}

TEST_F(ObserverWindowTest, ThreeLineFileKeepsLocationAndZeroesTheRest)
{
    observer.oBLocation = QStringLiteral("Before");
    observer.oElevation = 100.0;
    host.views.current().DSTRule = 5;
    // A missing line is not treated like a bad one: rule and elevation go to 0 when the file ends
    // early, while a bad value leaves the one in use. Of the missing lines, only the location
    // keeps its old text.
    observer.LoadObserver(write("three.obs", "\"10\"\r\n\"20\"\r\n\"1\"\r\n"), true);
    EXPECT_EQ(observer.oBLocation, QStringLiteral("Before"));
    EXPECT_EQ(observer.oElevation, 0.0);
    EXPECT_EQ(host.views.current().DSTRule, 0);
    EXPECT_TRUE(host.horizonLoads.isEmpty());
    EXPECT_EQ(host.latitude, 10.0);
}

struct LineCase
{
    const char *latLine;
    double want;
};

TEST_F(ObserverWindowTest, LatitudeLines)
{
    // The minus sign covers the minutes too: -33:30 is -(33 + 30/60) = -33.5, not -32.5. The pole
    // itself, 90, is accepted.
    const LineCase cases[] = {{"38.5", 38.5}, {"-33:30", -33.5}, {"90", 90}};
    for (const LineCase &c : cases) {
        // Set to a value that no case expects, so a load that changes nothing cannot pass on the
        // result of the case before.
        host.latitude = 7.0;
        observer.LoadObserver(
            write("lat.obs", QByteArray("\"") + c.latLine + "\"\r\n\"0\"\r\n\"0\"\r\n"), true);
        EXPECT_EQ(host.latitude, c.want) << c.latLine;
        EXPECT_EQ(host.views.current().Latitude, c.want) << c.latLine;
    }
    EXPECT_TRUE(prompts.messages().isEmpty());
}

// A line that gives no place (words, or a colon form beyond the poles) is left out: the
// value in use stays, the file's good lines are taken, and the message names the line.
TEST_F(ObserverWindowTest, ALineWithoutAPlaceIsLeftOutAndNamed)
{
    struct Case
    {
        const char *file;
        const char *why;
    };
    // The good lines must hold 10, 20 and 3, because the checks below expect those numbers
    // wherever the message names no line.
    const Case cases[] = {
        {"north\r\nwest\r\n3\r\n",
         "Line 1: Latitude is not a number: north\r\nLine 2: Longitude is not a number: west"},
        {"\"95:00\"\r\n\"20\"\r\n\"3\"\r\n",
         "Line 1: Latitude out of range: 95:00 (allowed -90 to 90)"},
        {"\"10\"\r\n\"far\"\r\n\"3\"\r\n", "Line 2: Longitude is not a number: far"},
        {"\"10\"\r\n\"1e300\"\r\n\"3\"\r\n",
         "Line 2: Longitude out of range: 1E+300 (allowed -360 to 360)"},
        {"\"10\"\r\n\"20\"\r\n\"1e999\"\r\n",
         "Line 3: Time zone out of range: 1e999 (allowed -24 to 24)"},
        {"\"1e5000\"\r\n\"20\"\r\n\"3\"\r\n",
         "Line 1: Latitude out of range: 1e5000 (allowed -90 to 90)"},
        {"\"10\"\r\n\"1e5000\"\r\n\"3\"\r\n",
         "Line 2: Longitude out of range: 1e5000 (allowed -360 to 360)"},
        {"\"10\"\r\n\"20\"\r\n\"east\"\r\n", "Line 3: Time zone is not a number: east"},
    };
    for (const Case &c : cases) {
        // 7, 8 and 9 differ from the numbers in the files, so a kept value can be told from one
        // that was taken.
        host.latitude = 7.0;
        host.longitude = 8.0;
        host.zone = 9.0;
        host.views.current().Latitude = 7.0;
        // The prompter gathers messages over the whole loop, so each case counts from here and
        // expects exactly one more, even when two lines are bad.
        const qsizetype told = prompts.messages().size();
        const QString path = write("bad.obs", c.file);
        observer.LoadObserver(path, true);
        const QString why = QString::fromLatin1(c.why);
        EXPECT_EQ(host.latitude, why.contains(QStringLiteral("Line 1:")) ? 7.0 : 10.0) << c.file;
        EXPECT_EQ(host.views.current().Latitude, host.latitude) << c.file;
        EXPECT_EQ(host.longitude, why.contains(QStringLiteral("Line 2:")) ? 8.0 : 20.0) << c.file;
        EXPECT_EQ(host.zone, why.contains(QStringLiteral("Line 3:")) ? 9.0 : 3.0) << c.file;
        ASSERT_EQ(prompts.messages().size(), told + 1) << c.file;
        EXPECT_EQ(prompts.messages().last(),
                  "Some lines of the observer file were left out:\r\n" + path + "\r\n" + why +
                      "\r\nThe value in use was kept for each line left out.")
            << c.file;
    }
}

// At start-up no value is in use to keep: the message names, for each line left out, the
// value the program computes with instead, and says nothing was kept.
TEST_F(ObserverWindowTest, AtStartUpTheValueTakenForEachLineLeftOutIsNamed)
{
    const struct
    {
        const char *file;
        const char *lines;
    } cases[] = {
        {"\"95:00\"\r\n\"20\"\r\n\"3\"\r\n",
         "Line 1: Latitude out of range: 95:00 (allowed -90 to 90). Taken instead: 7"},
        {"\"10\"\r\n\"west\"\r\n\"3\"\r\n",
         "Line 2: Longitude is not a number: west. Taken instead: 8.5"},
        {"\"10\"\r\n\"20\"\r\n\"-30\"\r\n\"Here\"\r\n\"13\"\r\n\"\"\r\n\"1e6\"\r\n",
         "Line 3: Time zone out of range: -30 (allowed -24 to 24). Taken instead: -9\r\n"
         "Line 5: Daylight-saving rule out of range: 13 (allowed -0.5 to 12.5). Taken instead: "
         "2\r\n"
         "Line 7: Elevation out of range: 1e6 (allowed -10000 to 100000). Taken instead: 0.25"},
    };
    for (const auto &c : cases) {
        // These are the values the message has to name after "Taken instead". They include a
        // fraction and a negative number, and they appear without the leading blank used in the
        // file.
        host.latitude = 7.0;
        host.longitude = 8.5;
        host.zone = -9.0;
        host.views.current().DSTRule = 2;
        observer.oElevation = 0.25;
        const QString path = write("start.obs", c.file);
        // Emptied for each case, so the single message checked below belongs to this load.
        prompts.asked.clear();
        // The third argument marks the load at start-up. It changes the wording of the message,
        // while a line left out still leaves the host's value as it was.
        observer.LoadObserver(path, true, true);
        ASSERT_EQ(prompts.messages().size(), 1) << c.file;
        EXPECT_EQ(prompts.messages().at(0).toStdString(),
                  ("Some lines of the observer file were left out:\r\n" + path + "\r\n" +
                   QString::fromLatin1(c.lines) +
                   "\r\nNo value was in use yet to keep: the value named after each line left "
                   "out was taken instead.")
                      .toStdString());
        EXPECT_EQ(host.latitude, QByteArray(c.lines).contains("Line 1:") ? 7.0 : 10.0);
        EXPECT_EQ(host.longitude, QByteArray(c.lines).contains("Line 2:") ? 8.5 : 20.0);
    }
}

// Every number of an observer file is checked before it is applied: a value out of range
// is left out with a message naming its line, the observer keeps the value in use for
// it, and the file's other values are taken.
TEST_F(ObserverWindowTest, AHostileValueIsLeftOutAndTheOtherLinesAreTaken)
{
    const QString good = write("good.obs", kGreenBank);
    const struct
    {
        // Counts from 0, so the message is expected to name line + 1.
        int line;
        const char *value;
    } cases[] = {
        {0, "1e300"}, {0, "-1e300"}, {0, "95"},    {0, "-90.5"},  {0, "90.0001"}, {0, "1e20"},
        {1, "1e300"}, {1, "-1e300"}, {1, "360.5"}, {1, "-400"},   {1, "720"},     {1, "-1e20"},
        {2, "1e300"}, {2, "-1e300"}, {2, "24.5"},  {2, "-25"},    {2, "99"},      {2, "1e300,5"},
        {4, "13"},    {4, "-1"},     {4, "1e300"}, {4, "-1e300"}, {4, "12.6"},    {4, "1e5"},
        {6, "1e300"}, {6, "-1e300"}, {6, "-1e5"},  {6, "1e6"},
    };
    for (const auto &c : cases) {
        // Each case takes the good lines of its bad file, so Green Bank is loaded again to start
        // from known values. Those read next are what a line left out must keep, such as zone -5
        // or elevation 807.
        observer.LoadObserver(good, true);
        const double lat = host.latitude;
        const double lng = host.longitude;
        const double zone = host.zone;
        const qint16 rule = host.views.current().DSTRule;
        const double elevation = observer.oElevation;
        const qsizetype messages = prompts.messages().size();

        // The other lines hold other good values, which are taken.
        const char *other[7] = {"10", "20", "3", "Elsewhere", "4", "", "50"};
        QByteArray bytes;
        for (int i = 0; i < 7; ++i)
            bytes += QByteArray("\"") + (i == c.line ? c.value : other[i]) + "\"\r\n";
        const QString bad = write("bad.obs", bytes);
        observer.LoadObserver(bad, true);

        ASSERT_EQ(prompts.messages().size(), messages + 1) << c.line << " " << c.value;
        EXPECT_TRUE(
            prompts.messages().last().contains(QStringLiteral("\r\nLine %1: ").arg(c.line + 1)))
            << prompts.messages().last().toStdString();
        EXPECT_EQ(host.latitude, c.line == 0 ? lat : 10.0) << c.value;
        EXPECT_EQ(host.views.current().Latitude, host.latitude) << c.value;
        EXPECT_EQ(host.longitude, c.line == 1 ? lng : 20.0) << c.value;
        EXPECT_EQ(host.zone, c.line == 2 ? zone : 3.0) << c.value;
        // The zone is held in three places, host, window and view, which have to agree whether the
        // line was taken or left out.
        EXPECT_EQ(host.windowZone, host.zone) << c.value;
        EXPECT_EQ(host.views.current().TimeZone, host.zone) << c.value;
        EXPECT_EQ(host.views.current().DSTRule, c.line == 4 ? rule : 4) << c.value;
        EXPECT_EQ(observer.oElevation, c.line == 6 ? elevation : 50.0) << c.value;
        EXPECT_EQ(observer.oBLocation, QStringLiteral("Elsewhere")) << c.value;
        EXPECT_EQ(ModuleHorizel::TZBias, -ModuleHorizel::SystemClockTZ / 24.0) << c.value;
        EXPECT_TRUE(host.horizonLoads.isEmpty());
    }
}

TEST_F(ObserverWindowTest, RuleIsStoredInTheViewAndTheWindow)
{
    // The rule is written with its leading blank, as the observer window saves it, and 12 is the
    // highest whole number in its range.
    observer.LoadObserver(write("r.obs", "\"0\"\r\n\"0\"\r\n\"0\"\r\n\"x\"\r\n\" 12\"\r\n"), true);
    EXPECT_EQ(host.views.current().DSTRule, 12);
    EXPECT_EQ(observer.oDSTRule, 12);
}

TEST_F(ObserverWindowTest, ZoneWithCommaIsReadAsDecimal)
{
    observer.LoadObserver(write("z.obs", "\"0\"\r\n\"0\"\r\n\"5,5\"\r\n"), true);
    // The file reader takes the comma as a decimal sign, so "5,5" is 5.5 here, while
    // ObserverChecks::CheckValues gives 5 for the same text.
    EXPECT_EQ(host.zone, 5.5);
}

TEST_F(ObserverWindowTest, HorizonPathNeedsTwentySixCharactersAndAnExistingFile)
{
    // Relative paths of exactly 25 and 26 characters, both existing.
    const QString oldCurrent = QDir::currentPath();
    // Relative paths make the lengths exact; the temporary folder's own path differs in length
    // from one run to the next.
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("h"));
    // "h/" and ".txt" take 6 characters, so n - 6 letters fill the rest: 26 is 2 + 20 + 4. Opening
    // the file for writing creates it, so for both paths only the length can decide.
    const auto pathOfLength = [](int n) {
        const QString p =
            QStringLiteral("h/") + QString(n - 6, QLatin1Char('a')) + QStringLiteral(".txt");
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        return p;
    };
    const QString p25 = pathOfLength(25);
    const QString p26 = pathOfLength(26);
    ASSERT_EQ(p25.size(), 25);
    ASSERT_EQ(p26.size(), 26);
    const auto fileWith = [](const QString &horizon) {
        return QByteArray("\"0\"\r\n\"0\"\r\n\"0\"\r\n\"x\"\r\n\"0\"\r\n\"") + horizon.toUtf8() +
               "\"\r\n\"0\"\r\n";
    };
    observer.LoadObserver(write("h25.obs", fileWith(p25)), true);
    EXPECT_TRUE(host.horizonLoads.isEmpty());
    observer.LoadObserver(write("h26.obs", fileWith(p26)), true);
    EXPECT_EQ(host.horizonLoads, QStringList{p26});
    // This path has 27 characters, which is long enough, but names no file. The count below
    // therefore stays at the one load from before.
    observer.LoadObserver(write("hmissing.obs", fileWith(p26 + QStringLiteral("x"))), true);
    EXPECT_EQ(host.horizonLoads.size(), 1);
    // The current folder belongs to the whole process, so it is put back for later tests, and
    // before the temporary folder is removed.
    QDir::setCurrent(oldCurrent);
}

TEST_F(ObserverWindowTest, UnreadableFileIsReportedAndChangesNothing)
{
    host.latitude = 12.0;
    host.views.current().Latitude = 12.0;
    const QString path = dir.filePath(QStringLiteral("none.obs"));
    observer.LoadObserver(path);
    ASSERT_EQ(prompts.messages().size(), 1);
    // Only the start is compared, because the reason that follows the path is not fixed by this
    // test.
    EXPECT_TRUE(prompts.messages().first().startsWith(
        QStringLiteral("There was an error loading the observer file:\r\n") + path + "\r\n"));
    EXPECT_EQ(host.latitude, 12.0);
    EXPECT_EQ(host.views.current().Latitude, 12.0);
    // noRefresh was not passed, and a failed load does not cancel the redraw; the next test passes
    // it and expects none.
    EXPECT_EQ(host.refreshes, 1); // redrawn all the same
}

TEST_F(ObserverWindowTest, TooShortFileIsReportedAndChangesNothing)
{
    host.latitude = 12.0;
    observer.LoadObserver(write("two.obs", "\"1\"\r\n\"2\"\r\n"), true);
    ASSERT_EQ(prompts.messages().size(), 1);
    // The file's first value, 1, could be read, but nothing is applied unless there are at least
    // three.
    EXPECT_EQ(host.latitude, 12.0);
    EXPECT_EQ(host.refreshes, 0);
}

TEST_F(ObserverWindowTest, MenuCommandCopiesTheObserverIntoTheViewAndRedraws)
{
    // The dialog stand-in applies a new observer, as OK would.
    observer.setDialogRunner([](ObserverWindow &w, const auto &) {
        w.host().ObserverLatitude() = 38.4331;
        w.host().ObserverLongitude() = 79.8397;
        w.host().ObserverTimeZone() = -5.0;
        ModuleHorizel::SystemClockTZ = -4.0;
        w.oDSTRule = 1;
        w.oBLocation = QStringLiteral("Green Bank");
        w.host().setClockEnabled(false);
    });
    // With -1 here the sidereal time is worked out from the host's local clock; the next test sets
    // 0 and gets it from the view's date.
    host.views.Views[0].RealTime = -1;
    host.localNow = 45000.5; // pinned local clock
    host.clockOn = true;
    observer.MnuObserver_Click();

    const ViewRecord &v = host.views.current();
    EXPECT_EQ(v.Latitude, 38.4331);
    EXPECT_EQ(v.Longitude, 79.8397);
    EXPECT_EQ(v.TimeZone, -5.0);
    EXPECT_EQ(v.DSTRule, 1);
    EXPECT_NEAR(ModuleHorizel::TZBias, 4.0 / 24.0, 1e-15);
    // The bias is added to local time before CalcLST: with a clock zone of -4, 45000.5 is noon and
    // 45000.5 + 4/24 is 16:00 universal time.
    const double want = ModuleHorizel::CalcLST(45000.5 + 4.0 / 24.0, 79.8397);
    EXPECT_NEAR(v.LMST, want, 1e-12);
    EXPECT_EQ(host.lmstCaption, ModuleHorizel::Hours2HMS(want));
    EXPECT_TRUE(host.caption.startsWith(QStringLiteral("Green Bank   Lat: 38:25:59.2")));
    EXPECT_EQ(host.fullRedraws, 1);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_TRUE(host.clockOn); // the clock gets back its state from before the dialog
}

TEST_F(ObserverWindowTest, MenuCommandInFixedTimeUsesTheViewDate)
{
    // A dialog that changes nothing still leads to a new sidereal time, here for the longitude of
    // 10 set below.
    observer.setDialogRunner([](ObserverWindow &, const auto &) {});
    host.views.Views[0].RealTime = 0;
    host.views.current().ViewDate = 44000.25;
    host.longitude = 10.0;
    observer.MnuObserver_Click();
    // SetUp leaves the clock zone at 0, so there is no bias to add and the view date goes in as it
    // stands.
    EXPECT_NEAR(host.views.current().LMST, ModuleHorizel::CalcLST(44000.25, 10.0), 1e-12);
}

} // namespace
