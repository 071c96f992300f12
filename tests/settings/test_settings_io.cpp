// Reading and writing the main program's settings: defaults of an empty store, round
// trips, per-key traps, the strip-chart password kept out of the settings file, and the
// default labels file.
#include "FakeHost.h"
#include "settings/SettingsIO.h"
#include "settings/SettingsValues.h"

#include "astro/ModuleHorizel.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "text/NumberText.h"
#include "views/ViewFile.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Loads and saves the settings through SettingsIO and compares the result in memory with the raw
// text in the store. GetDefaults fills a Window's settings, current view, checks and host from the
// store, and SaveDefaults writes a fixed set of keys and the default labels file. The tests seed
// keys with store and read them with stored, so neither direction is checked only by the other.
// SystemClockTZ belongs to the process and not to a Window, so tests that change it must set it
// deliberately. The password takes a path of its own through the secret store.
const QString kApp = QStringLiteral("Horizel1");
const QString kSection = QStringLiteral("Settings");

// Writes the text as given, with blanks and odd spellings kept, so a test can put any text before
// the reader.
void store(const QString &key, const QString &value)
{
    Platform::SaveSetting(kApp, kSection, key, value);
}

// The default marker tells a missing key from one that holds an empty text, a difference that
// several tests depend on.
QString stored(const QString &key, const QString &absent = QStringLiteral("<absent>"))
{
    return Platform::GetSetting(kApp, kSection, key, absent);
}

// Paths are built when called, because the program folder is looked up at run time.
QString prog(const QString &relative)
{
    return Platform::programFolder() + "/" + relative;
}

// Reads the settings file itself instead of asking the store. The sync comes first, or changes not
// yet written out would be missed. A file that cannot be opened gives an empty text.
QByteArray iniFileText()
{
    Platform::SyncSettings(kApp);
    QFile f(Platform::settingsFilePath(kApp));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The settings a load of an empty store must give. Fields not named here are expected to keep the
// value a new MainSettings has, so a changed default has to be entered here as well. Other tests
// start from this record and change parts of it.
MainSettings expectedDefaults()
{
    MainSettings s;
    s.ConnectToScopeOnStartUp = false;
    s.DurationVal = "01:00:00";
    s.StopTasksWhenDisconnected = true;
    s.KeepAlogs = true;
    s.AutomationLogDir = prog("Telescopes/Logs/");
    s.TrendmillDefaultPW = "ECBFDA47";
    s.TrendmillDefaultPort = 3266;
    s.TrendmillDefaultIP = "127.0.0.1";
    s.ObserverFileName = prog("Observer/default.obs");
    s.BackgroundFile = prog("Background/WMAP_V_61GHz.bmp");
    s.SourceFile = prog("Catalog/srcii.dat");
    s.PulsarFile = prog("Catalog/ATNFpulsar.psr");
    s.ShowBackground = true;
    s.ShowGrid = true;
    s.ShowStars = true;
    s.ShowSource = true;
    s.ShowSun = s.ShowMoon = s.ShowJupiter = true;
    s.ShowMercury = s.ShowVenus = s.ShowMars = s.ShowSaturn = true;
    s.ShowUranus = s.ShowNeptune = s.ShowPluto = true;
    s.ShowMeridian = s.ShowHorizon = s.ShowGalacticEquator = true;
    s.ShowBeam = true;
    s.ShowLabels = true;
    s.ShowDomeALTAZ = true;
    s.NsBw = 25.0F;
    s.EwBw = 25.0F;
    s.BeamAlt = 45.0;
    s.BeamAz = 180.0;
    s.UpdateInterval = 15;
    s.CenterOnMeridian = true;
    s.AspectY = 30;
    // Month first is the result for a missing key; an unknown or empty stored text gives day first
    // instead.
    s.DateFormat = "MM/DD/YYYY";
    s.DisplayWest = true;
    s.DetectTZ = true;
    s.AutoNews = true;
    s.PulsarMinFlux = 10;
    s.PulsarMaxFlux = 999999;
    s.PulsarMaxDispersion = 99999;
    s.PulsarMaxPeriod = 999999;
    s.EphemerisLabelFormat = "MM/DD/YYYY";
    s.EphemerisPointSize = 4;
    s.EphemerisLabelDays = true;
    s.EphemerisLabelInterval = 10;
    s.EphemerisColor = 65535;
    s.GridColor = 12632256;
    s.SourceColor = 65280;
    s.PulsarColor = 65535;
    s.BeamColor = s.MeridianColor = s.GalacticEquatorColor = -2147483633;
    s.EclipticColor = s.HorizonColor = -2147483633;
    s.ConstellationColor = 65535;
    return s;
}

// Field-by-field comparison, so a failure names the key.
#define HZ_FIELDS(X)                                                                               \
    X(ConnectToScopeOnStartUp)                                                                     \
    X(LastTelescopeLoaded)                                                                         \
    X(DurationVal)                                                                                 \
    X(ShowTelescopePanel)                                                                          \
    X(LocalTelescopeIP) X(StopTasksWhenDisconnected) X(KeepAlogs) X(AutomationLogDir) X(           \
        TrendmillDefaultPublish) X(TrendmillDefaultIsServer) X(TrendmillDefaultPW)                 \
        X(TrendmillDefaultPort) X(TrendmillDefaultIP) X(TrendmillDefaultProfile) X(                \
            ObserverFileName) X(BackgroundFile) X(SourceFile) X(PulsarFile) X(HorizonFile)         \
            X(UseHorizonFile) X(ShowBackground) X(ShowPulsars) X(ShowGrid) X(ShowStars) X(         \
                ShowSource) X(ShowSun) X(ShowMoon) X(ShowJupiter) X(ShowMercury) X(ShowVenus)      \
                X(ShowMars) X(ShowSaturn) X(ShowUranus) X(ShowNeptune) X(ShowPluto) X(             \
                    ShowOtherPlanets) X(ShowMeridian) X(ShowHorizon) X(ShowGalacticEquator)        \
                    X(ShowEcliptic) X(ShowBeam) X(MarkBeamCenter) X(ShowELGrid) X(ShowAZGrid) X(   \
                        ShowGalGrid) X(ShowLabels) X(ShowConstellations) X(ShowDomeRADEC)          \
                        X(ShowDomeALTAZ) X(DomeBackground) X(DomePosition) X(NsBw) X(EwBw) X(      \
                            BeamAlt) X(BeamAz) X(UpdateInterval) X(CenterOnMeridian)               \
                            X(CenterOnBeam) X(AspectY) X(DateFormat) X(ShowRADEChhmmss) X(         \
                                ShowALTAZhhmmss) X(TransitsAt) X(DisplayWest) X(DetectTZ)          \
                                X(AutoNews) X(PulsarMinFlux) X(PulsarMaxFlux) X(                   \
                                    PulsarMinDispersion) X(PulsarMaxDispersion) X(PulsarMinPeriod) \
                                    X(PulsarMaxPeriod) X(EphemerisLabelFormat) X(EphemerisFile)    \
                                        X(EphemerisPointSize) X(EphemerisFill)                     \
                                            X(EphemerisLabelDays) X(EphemerisLabelInterval)        \
                                                X(EphemerisColor) X(BlankScreenColor) X(GridColor) \
                                                    X(SourceColor) X(PulsarColor) X(BeamColor)     \
                                                        X(MeridianColor) X(GalacticEquatorColor)   \
                                                            X(EclipticColor) X(HorizonColor)       \
                                                                X(ConstellationColor)              \
                                                                    X(SourceFill) X(PulsarFill)

// Compares the fields one by one for readable failures, then the two records as a whole. The last
// check can still catch a difference in a field that was not added to the HZ_FIELDS list.
void expectSame(const MainSettings &want, const MainSettings &got)
{
// #f turns the field name into text, so the failure message shows which setting differs.
#define HZ_COMPARE(f) EXPECT_EQ(want.f, got.f) << #f;
    HZ_FIELDS(HZ_COMPARE)
#undef HZ_COMPARE
    EXPECT_TRUE(want == got);
}

// options is bound to the members above it, so their order must stay. The unnamed namespace keeps
// this type apart from the Window of the display option tests.
struct Window
{
    MainSettings settings;
    ViewSet views;
    FakeHost host;
    DisplayOptions options{settings, views, host};
};

} // namespace

// One load from nothing, checked in every place it reaches: settings, view, checks, host and the
// store itself.
TEST(SettingsIO, EmptyStoreGivesEveryDefault)
{
    Window w;
    SettingsIO::GetDefaults(w.options);
    expectSame(expectedDefaults(), w.settings);

    // The load also fills the view on show. Its layer fields are numbers, so a default of true
    // arrives as -1 and a default of false as 0.
    const ViewRecord &v = w.views.current();
    EXPECT_EQ(v.MinFlux, 0.0);
    EXPECT_EQ(v.ShowBackground, -1);
    EXPECT_EQ(v.ShowGrid, -1);
    EXPECT_EQ(v.ShowStars, -1);
    EXPECT_EQ(v.ShowSource, -1);
    EXPECT_EQ(v.ShowMeridian, -1);
    EXPECT_EQ(v.ShowHorizon, -1);
    EXPECT_EQ(v.ShowGalacticEquator, -1);
    EXPECT_EQ(v.ShowBeam, -1);
    EXPECT_EQ(v.ShowJupiter, -1);
    EXPECT_EQ(v.ShowSun, -1);
    EXPECT_EQ(v.ShowMoon, -1);
    EXPECT_EQ(v.ShowOtherPlanets, 0);
    EXPECT_EQ(v.ShowPulsars, 0);
    EXPECT_EQ(v.ShowEcliptic, 0);
    // The pulsar limits are copied from the settings into the view and must equal the defaults
    // given above.
    EXPECT_EQ(v.PulsarMinFlux, 10);
    EXPECT_EQ(v.PulsarMaxFlux, 999999);
    EXPECT_EQ(v.PulsarMinDispersion, 0);
    EXPECT_EQ(v.PulsarMaxDispersion, 99999);
    EXPECT_EQ(v.PulsarMinPeriod, 0);
    EXPECT_EQ(v.PulsarMaxPeriod, 999999);
    EXPECT_EQ(v.Longitude, 79.8397);
    EXPECT_EQ(v.Latitude, 38.4331);
    EXPECT_EQ(v.TimeZone, -5.0);

    const OptionChecks &c = w.options.checks;
    EXPECT_TRUE(c.mnuShowBeam);
    // Follows ShowBeam, which is on by default.
    EXPECT_TRUE(c.mnuPlaceBeamVisible);
    EXPECT_TRUE(c.mnuCenterOnMeridian);
    EXPECT_FALSE(c.mnuCenterOnBeam);
    EXPECT_TRUE(c.mnuMMDDYYYY);
    EXPECT_FALSE(c.mnuDDMMYYYY);
    EXPECT_FALSE(c.mnuRADEChhmmss);
    EXPECT_FALSE(c.mnuALTAZhhmmss);
    EXPECT_TRUE(c.mnuTransitsIn);
    EXPECT_TRUE(c.mnuDomeALTAZ);
    EXPECT_FALSE(w.options.DomeViewOn);

    // No connection is prepared, because ConnectToScopeOnStartUp is false by default.
    EXPECT_FALSE(w.host.connectPending);
    EXPECT_EQ(w.host.aspect, 30);
    EXPECT_EQ(w.host.mapBackColor, 0);
    // The caption shows the file name alone, without its folder.
    EXPECT_EQ(w.host.sourceCaption, QStringLiteral("Source File: srcii.dat"));
    // The load sequence, in order, with no telescope and no horizon file.
    const QStringList want = {
        "ClearTelescope",
        "LoadTelescopeDefinition:",
        "LoadObserver:" + prog("Observer/default.obs"),
        "LoadBackground:" + prog("Background/WMAP_V_61GHz.bmp"),
        "setMapBackColor",
        "LoadSources:" + prog("Catalog/srcii.dat"),
        "LoadPulsars:" + prog("Catalog/ATNFpulsar.psr"),
        "UpdateTZBias",
        "UpdateObserverLabel",
    };
    // Order and number of the calls are both fixed. LoadTelescopeDefinition is called even with an
    // empty path, whereas no horizon file means no call at all. setMapBackColor stands here
    // because the fake host does not report the background as loaded.
    EXPECT_EQ(w.host.calls, want) << w.host.calls.join(" | ").toStdString();
    // Every load stores one of the two date formats.
    EXPECT_EQ(stored("DateFormat"), QStringLiteral("MM/DD/YYYY"));
    // Passes in two cases: the log folder is there, or the folder above it is not.
    EXPECT_TRUE(QDir(prog("Telescopes/Logs")).exists() || !QDir(prog("Telescopes")).exists());
}

// The counterpart of the load above: once the host reports that the background was loaded, the
// picture's scheme is asked for and the stored colour keys are passed over.
TEST(SettingsIO, ShownAndLoadedBackgroundBringsItsOwnColours)
{
    Platform::SaveSetting(kApp, kSection, "GridColor", "42");
    Window w;
    // This switch alone decides the branch; with false the load would take the colours from the
    // store.
    w.host.backgroundLoads = true;
    SettingsIO::GetDefaults(w.options);
    EXPECT_TRUE(w.host.calls.contains(QStringLiteral("LoadBackgroundColors")));
    EXPECT_FALSE(w.host.calls.contains(QStringLiteral("setMapBackColor")));
    // 0 is neither the stored 42 nor the default 12632256. The fake host sets no colours, so the
    // field still has the value it started with.
    EXPECT_EQ(w.settings.GridColor, 0) << "the scheme, not the store, sets the colours";
}

// Fixes the list of keys that Save Settings owns. Keys written by other commands, and the
// password, must not appear in it.
TEST(SettingsIO, SaveWritesExactlyItsOwnKeys)
{
    Window w;
    // The observer's path is stored only if its file can be read, so an empty file is made first.
    // Without it, ObserverFileName would be missing from the keys.
    QFile observer(prog("Observer/default.obs"));
    QDir().mkpath(prog("Observer"));
    ASSERT_TRUE(observer.open(QIODevice::WriteOnly));
    observer.close();
    w.settings.ObserverFileName = prog("Observer/default.obs");
    SettingsIO::SaveDefaults(w.options);
    const QStringList keys = Platform::GetAllSettingKeys(kApp, kSection);
    const QStringList want = {"ObserverFileName",
                              "StopTasksWhenDisconnected",
                              "DomePosition",
                              "DisplayWest",
                              "DomeBackground",
                              "BlankScreenColor",
                              "MinFlux",
                              "DetectTZ",
                              "KeepAlogs",
                              "PulsarMaxFlux",
                              "PulsarMinFlux",
                              "PulsarMinDispersion",
                              "PulsarMaxDispersion",
                              "PulsarMinPeriod",
                              "PulsarMaxPeriod",
                              "ShowPulsars",
                              "SystemClockTZ",
                              "TZ",
                              "LNG",
                              "LAT",
                              "SourceFile",
                              "ShowGrid",
                              "ShowStars",
                              "ShowSource",
                              "ShowMeridian",
                              "ShowHorizon",
                              "ShowGalacticEquator",
                              "ShowBackground",
                              "ShowBeam",
                              "UpdateInterval",
                              "ShowJupiter",
                              "ShowMercury",
                              "ShowVenus",
                              "ShowMars",
                              "ShowSaturn",
                              "ShowUranus",
                              "ShowNeptune",
                              "ShowPluto",
                              "ShowSun",
                              "ShowMoon",
                              "CenterOnMeridian",
                              "CenterOnBeam",
                              "ShowRADEChhmmss",
                              "ShowALTAZhhmmss",
                              "NsBw",
                              "EwBw",
                              "BeamAlt",
                              "BeamAz",
                              "ShowELGrid",
                              "ShowAZGrid",
                              "ShowGalGrid",
                              "ShowDomeRADEC",
                              "ShowDomeALTAZ",
                              "TransitsAt",
                              "ShowEcliptic",
                              "ShowLabels",
                              "MarkBeamCenter",
                              "ShowConstellations"};
    // Compared as sets, so the order does not matter, but one key too many fails just like one
    // missing.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()), QSet<QString>(want.begin(), want.end()));
    // A minus sign takes the place that is blank in front of a positive number, as the next two
    // values show.
    EXPECT_EQ(stored("TZ"), QStringLiteral("-5"));
    EXPECT_EQ(stored("LNG"), QStringLiteral(" 79.8397"));
    EXPECT_EQ(stored("LAT"), QStringLiteral(" 38.4331"));
    // Saving writes the labels file even though no label was added in this test.
    EXPECT_TRUE(QFile::exists(SettingsIO::defaultLabelsPath()));
}

// Saves from one Window and loads into another, so nothing can pass between them but the store,
// the labels file and the process-wide SystemClockTZ, which is reset in between.
TEST(SettingsIO, SaveThenLoadRoundTripsEverySavedKey)
{
    Window a;
    QDir().mkpath(prog("Observer"));
    const QString observerPath = prog("Observer/mine.obs");
    {
        QFile f(observerPath);
        // Opening for writing creates the file, and leaving the block closes it. It must exist
        // before the save, or its path would not be stored.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    MainSettings &s = a.settings;
    // Starts from the defaults, so that the fields not saved are equal on both sides after the
    // load.
    s = expectedDefaults();
    // Every key "Save Settings" writes, away from its default.
    s.ObserverFileName = observerPath;
    s.StopTasksWhenDisconnected = false;
    s.DomePosition = 2;
    s.DisplayWest = false;
    s.DomeBackground = true;
    s.BlankScreenColor = 255;
    s.DetectTZ = false;
    s.KeepAlogs = false;
    // 5000.5 and 0.125 are exact in binary, while 0.001 and the beam altitude below are not. The
    // latter come back equal only if the text keeps enough digits.
    s.PulsarMaxFlux = 5000.5;
    s.PulsarMinFlux = 0.125;
    s.PulsarMinDispersion = 3;
    s.PulsarMaxDispersion = 700;
    s.PulsarMinPeriod = 0.001;
    s.PulsarMaxPeriod = 12.5;
    s.ShowPulsars = true;
    // Set through the module because the zone is not part of MainSettings.
    ModuleHorizel::SystemClockTZ = 5.5;
    s.SourceFile = prog("Catalog/other.dat");
    s.ShowMeridian = false;
    s.ShowHorizon = false;
    s.ShowBackground = false;
    s.ShowBeam = false;
    s.UpdateInterval = 60;
    s.ShowJupiter = s.ShowMercury = s.ShowVenus = s.ShowMars = false;
    s.ShowSaturn = s.ShowUranus = s.ShowNeptune = s.ShowPluto = false;
    s.ShowSun = s.ShowMoon = false;
    s.CenterOnMeridian = false;
    s.CenterOnBeam = true;
    s.ShowRADEChhmmss = true;
    s.ShowALTAZhhmmss = true;
    // 0.1 as a float is not the double 0.1, so the value must survive the way through text and
    // back to float.
    s.NsBw = 0.1F;
    s.EwBw = 12.7F;
    s.BeamAlt = 12.345678901234;
    s.BeamAz = 271.5;
    s.ShowELGrid = s.ShowAZGrid = s.ShowGalGrid = true;
    s.ShowDomeRADEC = true;
    s.ShowDomeALTAZ = false;
    s.TransitsAt = true;
    s.ShowLabels = false;
    s.MarkBeamCenter = true;
    s.ShowConstellations = true;
    // The view-held ones.
    ViewRecord &view = a.views.current();
    // These values are taken from the view on save, not from the settings. The settings above
    // still say that grid, stars, source and galactic equator are on, so the view wins if they
    // come back off.
    view.MinFlux = 2.75;
    view.ShowGrid = kFlagFalse;
    view.ShowStars = kFlagFalse;
    view.ShowSource = kFlagFalse;
    view.ShowGalacticEquator = kFlagFalse;
    view.ShowEcliptic = kFlagTrue;
    ObjectLabel label;
    label.Text = QStringLiteral("Saved label");
    // Set to something other than zero to show that the time of the next run does not survive the
    // round trip.
    label.NextRun = 46000.5;
    view.Labels.append(label);
    SettingsIO::SaveDefaults(a.options);

    // Cleared so that 5.5 after the load can only have come from the store.
    ModuleHorizel::SystemClockTZ = 0.0;
    Window b;
    SettingsIO::GetDefaults(b.options);
    EXPECT_EQ(ModuleHorizel::SystemClockTZ, 5.5) << "the computer clock's zone is the process's";
    MainSettings want = s;
    // The expectation is corrected for the layers held by the view: four were on in the settings
    // and off in the view, and the ecliptic was the other way round.
    want.ShowGrid = want.ShowStars = want.ShowSource = want.ShowGalacticEquator = false;
    want.ShowEcliptic = true;
    expectSame(want, b.settings);
    const ViewRecord &back = b.views.current();
    EXPECT_EQ(back.MinFlux, 2.75);
    EXPECT_EQ(back.ShowGrid, 0);
    EXPECT_EQ(back.ShowStars, 0);
    EXPECT_EQ(back.ShowSource, 0);
    EXPECT_EQ(back.ShowGalacticEquator, 0);
    EXPECT_EQ(back.ShowEcliptic, -1);
    EXPECT_EQ(back.ShowBeam, 0);
    EXPECT_EQ(back.PulsarMinPeriod, 0.001);
    // Entry 0 belongs to the view from the start, and the saved label follows it as entry 1.
    ASSERT_EQ(back.Labels.size(), 2);
    EXPECT_EQ(back.Labels[1].Text.trimmed(), QStringLiteral("Saved label"));
    EXPECT_EQ(back.Labels[1].NextRun, 0.0) << "labels run their scripts at the next chance";
    EXPECT_TRUE(b.options.checks.mnuCenterOnBeam);
    EXPECT_FALSE(b.options.checks.mnuCenterOnMeridian);
    // The beam was saved as off, so placing it must be hidden after the load as well.
    EXPECT_FALSE(b.options.checks.mnuPlaceBeamVisible);
    EXPECT_TRUE(b.options.checks.mnuTransitsAt);
    EXPECT_EQ(b.options.checks.TransitCaption, QStringLiteral("Transits At"));
    EXPECT_EQ(stored("NsBw"), QStringLiteral(" .1"));
    // The background is off, so the colours are the stored defaults, not the scheme's.
    EXPECT_FALSE(b.host.calls.contains(QStringLiteral("LoadBackgroundColors")));
}

// One key with the text put into the store and a test of the result. The view is passed too,
// because some options must also arrive there.
struct StoredCase
{
    const char *key;
    const char *text;
    std::function<bool(const MainSettings &, const ViewRecord &)> check;
};

// Covers the keys that SaveDefaults does not write but GetDefaults must still read. All are stored
// first and loaded once, so they are also tested together.
TEST(SettingsIO, KeysWrittenByOtherCommandsAreRead)
{
    // The texts cover the accepted spellings of a flag: True, true and -1. AutoNews, SourceFill
    // and PulsarFill also allow blanks around the word, which ShowBeam does not. The nine colours
    // from GridColor to ConstellationColor get the numbers 1 to 9, so two exchanged keys would
    // show.
    const std::vector<StoredCase> cases = {
        {"ConnectToScopeOnStartUp", "True",
         [](auto &s, auto &) { return s.ConnectToScopeOnStartUp; }},
        {"LastTelescopeLoaded", "/t/scope.tdf",
         [](auto &s, auto &) { return s.LastTelescopeLoaded == "/t/scope.tdf"; }},
        {"DurationVal", "00:30:00", [](auto &s, auto &) { return s.DurationVal == "00:30:00"; }},
        {"ShowTelescopePanel", "true", [](auto &s, auto &) { return s.ShowTelescopePanel; }},
        {"LocalTelescopeIP", "10.0.0.2",
         [](auto &s, auto &) { return s.LocalTelescopeIP == "10.0.0.2"; }},
        {"AutomationLogDir", "/logs/",
         [](auto &s, auto &) { return s.AutomationLogDir == "/logs/"; }},
        {"TrendmillDefaultPublish", "True",
         [](auto &s, auto &) { return s.TrendmillDefaultPublish; }},
        {"TrendmillDefaultIsServer", "-1",
         [](auto &s, auto &) { return s.TrendmillDefaultIsServer; }},
        {"TrendmillDefaultPort", " 4000",
         [](auto &s, auto &) { return s.TrendmillDefaultPort == 4000; }},
        {"TrendmillDefaultIP", "192.168.1.9",
         [](auto &s, auto &) { return s.TrendmillDefaultIP == "192.168.1.9"; }},
        {"TrendmillDefaultProfile", "/p/chart.tmp",
         [](auto &s, auto &) { return s.TrendmillDefaultProfile == "/p/chart.tmp"; }},
        {"BackgroundFile", "/b/sky.png",
         [](auto &s, auto &) { return s.BackgroundFile == "/b/sky.png"; }},
        {"PulsarFile", "/c/p.psr", [](auto &s, auto &) { return s.PulsarFile == "/c/p.psr"; }},
        {"HorizonFile", "/h/hills.hzn",
         [](auto &s, auto &) { return s.HorizonFile == "/h/hills.hzn"; }},
        {"UseHorizonFile", "True", [](auto &s, auto &) { return s.UseHorizonFile; }},
        {"ShowOtherPlanets", "True",
         [](auto &s, auto &v) { return s.ShowOtherPlanets && v.ShowOtherPlanets == -1; }},
        {"AspectY", "44", [](auto &s, auto &) { return s.AspectY == 44; }},
        {"DateFormat", "DD/MM/YYYY", [](auto &s, auto &) { return s.DateFormat == "DD/MM/YYYY"; }},
        {"AutoNews", "  False  ", [](auto &s, auto &) { return !s.AutoNews; }},
        {"EphemerisLabelFormat", "hh:nn",
         [](auto &s, auto &) { return s.EphemerisLabelFormat == "hh:nn"; }},
        {"EphemerisFile", "/e/comet.txt",
         [](auto &s, auto &) { return s.EphemerisFile == "/e/comet.txt"; }},
        {"EphemerisPointSize", "6.5", [](auto &s, auto &) { return s.EphemerisPointSize == 6.5; }},
        {"EphemerisFill", "True", [](auto &s, auto &) { return s.EphemerisFill; }},
        {"EphemerisLabelDays", "False", [](auto &s, auto &) { return !s.EphemerisLabelDays; }},
        {"EphemerisLabelInterval", "2",
         [](auto &s, auto &) { return s.EphemerisLabelInterval == 2; }},
        {"EphemerisColor", "255", [](auto &s, auto &) { return s.EphemerisColor == 255; }},
        {"GridColor", "1", [](auto &s, auto &) { return s.GridColor == 1; }},
        {"SourceColor", "2", [](auto &s, auto &) { return s.SourceColor == 2; }},
        {"PulsarColor", "3", [](auto &s, auto &) { return s.PulsarColor == 3; }},
        {"BeamColor", "4", [](auto &s, auto &) { return s.BeamColor == 4; }},
        {"MeridianColor", "5", [](auto &s, auto &) { return s.MeridianColor == 5; }},
        {"GalacticEquatorColor", "6", [](auto &s, auto &) { return s.GalacticEquatorColor == 6; }},
        {"EclipticColor", "7", [](auto &s, auto &) { return s.EclipticColor == 7; }},
        {"HorizonColor", "8", [](auto &s, auto &) { return s.HorizonColor == 8; }},
        {"ConstellationColor", "9", [](auto &s, auto &) { return s.ConstellationColor == 9; }},
        {"SourceFill", " True ", [](auto &s, auto &) { return s.SourceFill; }},
        {"PulsarFill", " True ", [](auto &s, auto &) { return s.PulsarFill; }},
    };
    for (const StoredCase &c : cases)
        store(QString::fromLatin1(c.key), QString::fromLatin1(c.text));
    Window w;
    SettingsIO::GetDefaults(w.options);
    for (const StoredCase &c : cases)
        EXPECT_TRUE(c.check(w.settings, w.views.current())) << c.key << " = '" << c.text << "'";
    // Loading only marks the connection as pending; the test expects no more than that from
    // ConnectToScopeOnStartUp.
    EXPECT_TRUE(w.host.connectPending);
    EXPECT_EQ(w.host.aspect, 44);
    // HorizonFile and UseHorizonFile are both stored, and the path reaches the host unchanged.
    EXPECT_TRUE(w.host.calls.contains(QStringLiteral("LoadHorizonFile:/h/hills.hzn")));
    EXPECT_TRUE(w.host.calls.contains(QStringLiteral("LoadTelescopeDefinition:/t/scope.tdf")));
}

// seed puts a value into the settings before the load, chosen unlike the default. If unchanged
// still finds it, the stored text was neither accepted nor replaced by the default.
struct RejectedCase
{
    const char *key;
    const char *text;
    std::function<void(MainSettings &)> seed;
    std::function<bool(const MainSettings &)> unchanged;
};

// A stored text that cannot be used must leave its own variable as it was, without stopping the
// load or touching the other keys.
TEST(SettingsIO, RejectedValueLeavesOnlyItsOwnVariable)
{
    // Flags fail on unknown words, on an empty text and, for ShowBeam, on a leading blank. Numbers
    // fail by range: 40000 is above the 16-bit limit of 32767, 3000000000 is above the 32-bit
    // limit of 2147483647 and -3000000000 is below its lower end, and 1E300 is more than a float
    // can hold.
    const std::vector<RejectedCase> cases = {
        {"ShowStars", "maybe", [](auto &s) { s.ShowStars = false; },
         [](auto &s) { return !s.ShowStars; }},
        {"KeepAlogs", "", [](auto &s) { s.KeepAlogs = false; },
         [](auto &s) { return !s.KeepAlogs; }},
        {"ShowBeam", " True", [](auto &s) { s.ShowBeam = false; },
         [](auto &s) { return !s.ShowBeam; }},
        {"CenterOnMeridian", "yes", [](auto &s) { s.CenterOnMeridian = false; },
         [](auto &s) { return !s.CenterOnMeridian; }},
        {"DomePosition", "40000", [](auto &s) { s.DomePosition = 3; },
         [](auto &s) { return s.DomePosition == 3; }},
        {"UpdateInterval", "1E12", [](auto &s) { s.UpdateInterval = 7; },
         [](auto &s) { return s.UpdateInterval == 7; }},
        {"TrendmillDefaultPort", "-3000000000", [](auto &s) { s.TrendmillDefaultPort = 9; },
         [](auto &s) { return s.TrendmillDefaultPort == 9; }},
        {"GridColor", "3000000000", [](auto &s) { s.GridColor = 11; },
         [](auto &s) { return s.GridColor == 11; }},
        {"NsBw", "1E300", [](auto &s) { s.NsBw = 3.0F; }, [](auto &s) { return s.NsBw == 3.0F; }},
    };
    for (const RejectedCase &c : cases) {
        store(QString::fromLatin1(c.key), QString::fromLatin1(c.text));
    }
    Window w;
    // The seeds must go in before the load, as they are what a refused key leaves in place.
    for (const RejectedCase &c : cases)
        c.seed(w.settings);
    SettingsIO::GetDefaults(w.options);
    for (const RejectedCase &c : cases)
        EXPECT_TRUE(c.unchanged(w.settings)) << c.key << " = '" << c.text << "'";
    // The keys around them are still read.
    EXPECT_TRUE(w.settings.ShowSource);
    EXPECT_TRUE(w.settings.ShowMeridian);
    // The width in the other direction had no stored text and takes its default, although NsBw was
    // refused just before.
    EXPECT_EQ(w.settings.EwBw, 25.0F);
    EXPECT_EQ(w.settings.BeamAlt, 45.0);
}

// Text is read as far as it makes a number, and a text without one counts as 0. This differs from
// a number out of range, which is refused and leaves the variable alone.
TEST(SettingsIO, NumbersNeverFail)
{
    store("MinFlux", "lots");
    // Reading stops at the comma, which is no decimal sign here, so 12 is left.
    store("BeamAz", "12,5");
    // Together with 3.5 below, this shows rounding of halves to the even number: 2.5 gives 2 and
    // 3.5 gives 4. Rounding halves up would give 3 and 4, cutting off would give 2 and 3.
    store("UpdateInterval", "2.5");
    store("AspectY", "3.5");
    Window w;
    // Set beforehand so that 0 after the load shows that the key was read as 0 and not refused.
    w.views.current().MinFlux = 9;
    SettingsIO::GetDefaults(w.options);
    EXPECT_EQ(w.views.current().MinFlux, 0.0);
    EXPECT_EQ(w.settings.BeamAz, 12.0);
    EXPECT_EQ(w.settings.UpdateInterval, 2) << "halves go to the even neighbour";
    EXPECT_EQ(w.settings.AspectY, 4);
}

// "Save Settings" with every saved number at an edge of the range the reader takes:
// "Load Settings" gives them back. A number just outside is not saved (the file keeps
// what it held) and, put into the file by hand, is not read (the variable stays).
TEST(SettingsIO, NumbersAtTheEdgesRoundTripAndJustOutsideAreNeitherSavedNorRead)
{
    // Describes a double setting by key, by the ends of its range and by how to reach it in a
    // Window.
    struct Edge
    {
        const char *key;
        double low, high;
        // Returns a reference, so the same row can set the value before a save and read it after a
        // load. The lambdas must name double & as their result, since a lambda without it would
        // return a copy.
        std::function<double &(Window &)> at;
    };
    const std::vector<Edge> edges = {
        {"MinFlux", -1e12, 1e12, [](Window &w) -> double & { return w.views.current().MinFlux; }},
        {"PulsarMinFlux", -1e12, 1e12,
         [](Window &w) -> double & { return w.settings.PulsarMinFlux; }},
        {"PulsarMaxPeriod", -1e12, 1e12,
         [](Window &w) -> double & { return w.settings.PulsarMaxPeriod; }},
        {"BeamAlt", -90, 90, [](Window &w) -> double & { return w.settings.BeamAlt; }},
        {"BeamAz", -360, 720, [](Window &w) -> double & { return w.settings.BeamAz; }},
    };
    // The low edges run first and the high ones second. The next part depends on this order,
    // because it expects the high edges still to be in the store.
    for (const bool high : {false, true}) {
        Window a;
        a.settings = expectedDefaults();
        for (const Edge &e : edges)
            e.at(a) = high ? e.high : e.low;
        // The width is a float and does not fit the table of doubles, so it is handled beside it;
        // the same goes for the zone, which is not in a Window.
        a.settings.NsBw = high ? 360.0F : 0.0F;
        ModuleHorizel::SystemClockTZ = high ? 24.0 : -24.0;
        SettingsIO::SaveDefaults(a.options);
        // A value between the two edges, so the load has to bring the edge back by itself.
        ModuleHorizel::SystemClockTZ = 1.0;
        Window b;
        SettingsIO::GetDefaults(b.options);
        for (const Edge &e : edges)
            EXPECT_EQ(e.at(b), high ? e.high : e.low) << e.key;
        EXPECT_EQ(b.settings.NsBw, high ? 360.0F : 0.0F);
        EXPECT_EQ(ModuleHorizel::SystemClockTZ, high ? 24.0 : -24.0);
    }

    // Just outside: not saved, so the edge saved above stays in the file.
    Window c;
    c.settings = expectedDefaults();
    // Takes the very next double above the upper edge; 2e12 is larger than every edge, so it just
    // gives the direction. For 90 the step is about 1.4e-14, so a range check with any tolerance
    // that large would let the value through.
    for (const Edge &e : edges)
        e.at(c) = std::nextafter(e.high, 2e12);
    c.settings.NsBw = 360.5F;
    // Half an hour beyond the limit of 24 that was accepted above.
    ModuleHorizel::SystemClockTZ = 24.5;
    SettingsIO::SaveDefaults(c.options);
    // The texts are turned back into numbers first, so the comparison is about the value and not
    // how it is written.
    for (const Edge &e : edges)
        EXPECT_EQ(LeadingNumber(stored(e.key)), e.high) << e.key;
    EXPECT_EQ(stored("NsBw"), QStringLiteral(" 360"));
    EXPECT_EQ(stored("SystemClockTZ"), QStringLiteral(" 24"));

    // Put into the file by hand: not read.
    for (const Edge &e : edges)
        store(e.key, QStringLiteral("1e300"));
    // Just below the lower end 0, while the table rows test values far above the upper end.
    store("NsBw", "-0.5");
    // Larger than any double can be, so it is refused although it has the form of a number.
    store("SystemClockTZ", "1e999");
    Window d;
    // 7 lies within the range of every row and is none of the defaults, so finding it again means
    // that the key was passed over.
    for (const Edge &e : edges)
        e.at(d) = 7;
    d.settings.NsBw = 7.0F;
    ModuleHorizel::SystemClockTZ = 7.0;
    SettingsIO::GetDefaults(d.options);
    for (const Edge &e : edges)
        EXPECT_EQ(e.at(d), 7.0) << e.key;
    EXPECT_EQ(d.settings.NsBw, 7.0F);
    EXPECT_EQ(ModuleHorizel::SystemClockTZ, 7.0);
    // The zone outlives this test within the process, so it is put back to 0 for whatever runs
    // next.
    ModuleHorizel::SystemClockTZ = 0.0;
}

// The old connection file is refused, but its key is not removed, so the message comes back at
// each load until another telescope is stored.
TEST(SettingsIO, TciTelescopeIsRefusedAtEveryLoadAndTheKeyKept)
{
    Platform::ScriptedPrompter prompts;
    // The mixed case shows that the extension is recognised in a spelling other than all capitals
    // or all small letters.
    store("LastTelescopeLoaded", "/old/scope.Tci");
    Window w;
    SettingsIO::GetDefaults(w.options);
    // A second load on the same Window must give a second message; a reader that had cleared the
    // key would stay silent.
    SettingsIO::GetDefaults(w.options);
    const QStringList messages = prompts.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0],
              QStringLiteral("Horizel no longer uses TCI (telescope connection info) files.  This "
                             "information is now included in the telescope definition files "
                             "(*.tdf). Please edit your telescope definition files to include "
                             "the connection information."));
    EXPECT_TRUE(w.settings.LastTelescopeLoaded.isEmpty());
    // The load goes on with an empty telescope path instead of stopping.
    EXPECT_TRUE(w.host.calls.contains(QStringLiteral("LoadTelescopeDefinition:")));
    EXPECT_EQ(stored("LastTelescopeLoaded"), QStringLiteral("/old/scope.Tci"));
}

// A path that cannot be read must not replace a stored one, so the key keeps its earlier text.
TEST(SettingsIO, UnreadableObserverFileIsNotSaved)
{
    store("ObserverFileName", "/kept/observer.obs");
    Window w;
    w.settings.ObserverFileName = prog("Observer/missing.obs");
    SettingsIO::SaveDefaults(w.options);
    EXPECT_EQ(stored("ObserverFileName"), QStringLiteral("/kept/observer.obs"));
}

// Save Settings reads from two views. The records are given opposite values, so each stored text
// shows which of them it came from.
TEST(SettingsIO, SaveTakesFluxAndEclipticFromViewZeroAndLayersFromTheViewOnShow)
{
    Window w;
    w.views.Views[0].MinFlux = 1.0;
    w.views.Views[0].ShowEcliptic = kFlagTrue;
    w.views.Views[0].ShowGrid = kFlagTrue;
    w.views.Views[4].MinFlux = 8.0;
    w.views.Views[4].ShowEcliptic = kFlagFalse;
    w.views.Views[4].ShowGrid = kFlagFalse;
    w.views.Views[4].ShowStars = kFlagTrue;
    w.views.CurrentView = 4;
    SettingsIO::SaveDefaults(w.options);
    // View 0 has 1 and the view on show has 8, so 1 proves where the flux comes from; the ecliptic
    // follows the same rule.
    EXPECT_EQ(stored("MinFlux"), QStringLiteral(" 1"));
    EXPECT_EQ(stored("ShowEcliptic"), QStringLiteral("True"));
    // View 0 has the grid on, so False can only come from view 4.
    EXPECT_EQ(stored("ShowGrid"), QStringLiteral("False"));
    EXPECT_EQ(stored("ShowStars"), QStringLiteral("True"));
}

// Load Settings works as a way back: changes made after a save are undone in the settings, the
// view, the checks and the labels.
TEST(SettingsIO, LoadSettingsPutsStoredLayersAndDefaultLabelsBack)
{
    Window w;
    // The first load turns the default layers on, so the save below stores them as on.
    SettingsIO::GetDefaults(w.options);
    ObjectLabel label;
    label.Text = QStringLiteral("Default");
    w.views.current().Labels.append(label);
    SettingsIO::SaveDefaults(w.options);
    ASSERT_TRUE(w.options.checks.mnuShowGrid);
    // These toggles change memory only; had they stored their new state, the load below could not
    // bring the layers back.
    w.options.mnuShowGrid();
    w.options.mnuShowSources();
    // Keeps entry 0 and drops the added label, so that it can only return from the file.
    w.views.current().Labels.resize(1);
    ASSERT_FALSE(w.options.checks.mnuShowGrid);
    SettingsIO::GetDefaults(w.options);
    EXPECT_TRUE(w.options.checks.mnuShowGrid);
    EXPECT_TRUE(w.options.checks.mnuShowSources);
    EXPECT_EQ(w.views.current().ShowGrid, -1);
    EXPECT_EQ(w.views.current().ShowSource, -1);
    ASSERT_EQ(w.views.current().Labels.size(), 2);
    EXPECT_EQ(w.views.current().Labels[1].Text.trimmed(), QStringLiteral("Default"));
}

// The labels are optional at start-up: a file that cannot be read as labels leaves those in the
// view as they are, and the load runs to its end.
TEST(SettingsIO, DamagedDefaultLabelsFileIsPassedOver)
{
    QFile f(SettingsIO::defaultLabelsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 700 equal bytes, so the file is there and not empty, and the load has to refuse it for its
    // content.
    f.write(QByteArray(700, '\x7f'));
    f.close();
    Window w;
    ObjectLabel label;
    label.Text = QStringLiteral("Mine");
    w.views.current().Labels.append(label);
    SettingsIO::GetDefaults(w.options);
    ASSERT_EQ(w.views.current().Labels.size(), 2);
    EXPECT_EQ(w.views.current().Labels[1].Text, QStringLiteral("Mine"));
    // This is the last step of the load sequence, so finding it here means that nothing after the
    // labels was skipped.
    EXPECT_EQ(w.host.calls.last(), QStringLiteral("UpdateObserverLabel")) << "start-up goes on";
}

// The labels file and the keys are independent: when the file cannot be written, the error is
// shown once and the keys are stored all the same.
TEST(SettingsIO, FailedDefaultLabelsSaveIsShownAndKeepsTheKeys)
{
    Platform::ScriptedPrompter prompts;
    // A folder where the file should be: it cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(SettingsIO::defaultLabelsPath()));
    Window w;
    SettingsIO::SaveDefaults(w.options);
    const QStringList messages = prompts.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(
        QStringLiteral("There was an error saving the default labels file: \r\n") +
        SettingsIO::defaultLabelsPath() + QStringLiteral("\r\n")))
        << messages[0].toStdString();
    // The new Window has the beam off, and that value reached the store in spite of the error.
    EXPECT_EQ(stored("ShowBeam"), QStringLiteral("False"));
    // The folder in the way is still a folder, so the failed save did not remove it.
    EXPECT_TRUE(QFileInfo(SettingsIO::defaultLabelsPath()).isDir());
}

// Save Settings writes the default labels only as Load Settings reads them back: a label
// beyond what the file holds leaves the old file, and says which value; the edges are
// written and read back.
TEST(SettingsIO, DefaultLabelsAreSavedOnlyAsTheyLoadBack)
{
    Window w;
    ObjectLabel kept;
    kept.Text = QStringLiteral("Kept");
    w.views.current().Labels.append(kept);
    SettingsIO::SaveDefaults(w.options);
    // Keeps the bytes of the first, good file; the refused save must leave exactly these.
    const QByteArray before = [] {
        QFile f(SettingsIO::defaultLabelsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());

    Platform::ScriptedPrompter prompts;
    ObjectLabel huge;
    huge.Text = QStringLiteral("Huge");
    // Larger than kMaxPictureSize, so this label could not be loaded again.
    huge.PictureHeight = 2.0e6;
    // Entry 0 is a plain label and the one out of range is entry 1, which is the number the
    // message has to name.
    w.views.current().Labels = {ObjectLabel{}, huge};
    SettingsIO::SaveDefaults(w.options);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages()[0],
              QStringLiteral("There was an error saving the default labels file: \r\n") +
                  SettingsIO::defaultLabelsPath() +
                  QStringLiteral("\r\nOverflow (label 1: picture size out of range)"));
    QFile f(SettingsIO::defaultLabelsPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();

    // The limit itself is allowed, with either sign; only sizes beyond it are refused.
    huge.PictureHeight = ObjectLabel::kMaxPictureSize;
    huge.PictureWidth = -ObjectLabel::kMaxPictureSize;
    w.views.current().Labels = {ObjectLabel{}, huge};
    SettingsIO::SaveDefaults(w.options);
    // Still the one message from the refused save, so this save went through without a new one.
    EXPECT_EQ(prompts.messages().size(), 1);
    // Removes the label from memory so that the load has to bring it from the file.
    w.views.current().Labels.resize(1);
    SettingsIO::GetDefaults(w.options);
    ASSERT_EQ(w.views.current().Labels.size(), 2);
    EXPECT_EQ(w.views.current().Labels[1].Text.trimmed(), QStringLiteral("Huge"));
    EXPECT_EQ(w.views.current().Labels[1].PictureHeight, ObjectLabel::kMaxPictureSize);
}

// One load does the whole move: the password is taken from the file, put into the secret store and
// removed from the file.
TEST(SettingsIO, PlainPasswordInTheFileIsReadThenMovedToTheSecretStore)
{
    const QString secret = QStringLiteral("s3cret-Pw!");
    store("TrendmillDefaultPW", secret);
    // Makes sure the password really is in the file at first; its absence later would otherwise
    // prove nothing.
    ASSERT_TRUE(iniFileText().contains(secret.toUtf8()));
    MainSettings s;
    SettingsIO::LoadTMdefaults(s);
    EXPECT_EQ(s.TrendmillDefaultPW, secret);
    // The key is gone altogether and not just emptied.
    EXPECT_EQ(stored("TrendmillDefaultPW"), QStringLiteral("<absent>"));
    EXPECT_FALSE(iniFileText().contains(secret.toUtf8()));
    // readSecret gives an optional, so a missing secret turns into an empty text and fails the
    // comparison instead of stopping the test.
    EXPECT_EQ(Platform::readSecret(kApp, QStringLiteral("TrendmillDefaultPW")).value_or(""),
              secret);
    // Read again, now from the secret store.
    MainSettings again;
    // The file no longer has the password, so a new record can get it only from the secret store.
    SettingsIO::LoadTMdefaults(again);
    EXPECT_EQ(again.TrendmillDefaultPW, secret);
}

namespace {
// Has to live outside the test, because Qt takes a plain function as message handler and such a
// function cannot capture a local list.
QStringList g_log;
// Keeps only the text, whatever its type, so messages of each level are searched for the password.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_log << text;
}
} // namespace

// Runs a full load and save with Qt's messages collected, then searches the file and the messages.
// The second half fixes which password a load gives: the stored one, even if empty, else the
// factory one.
TEST(SettingsIO, PasswordNeverReachesTheFileOrTheLog)
{
    const QString secret = QStringLiteral("pw-only-here-42");
    ASSERT_TRUE(SettingsIO::SaveTMdefaultPW(secret));
    // The list is shared within the process, so it is emptied before recording starts.
    g_log.clear();
    QtMessageHandler previous = qInstallMessageHandler(captureLog);
    Window w;
    SettingsIO::GetDefaults(w.options);
    SettingsIO::SaveDefaults(w.options);
    // The old handler is put back before the first expectation, so later messages go where they
    // went before and the list no longer grows while it is read.
    qInstallMessageHandler(previous);
    // The load did find the password, so its absence from the file and the messages is not due to
    // an empty value.
    EXPECT_EQ(w.settings.TrendmillDefaultPW, secret);
    EXPECT_FALSE(iniFileText().contains(secret.toUtf8()));
    for (const QString &line : g_log)
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    // A password emptied by the user stays empty; one never stored is the strip-chart
    // program's factory password, itself a secret of the store.
    ASSERT_TRUE(SettingsIO::SaveTMdefaultPW(QString()));
    // An empty password is a stored value like any other and must not be replaced by the factory
    // one.
    MainSettings none;
    SettingsIO::LoadTMdefaults(none);
    EXPECT_TRUE(none.TrendmillDefaultPW.isEmpty());
    // Deleting the secret is what makes the password count as never stored; saving an empty text
    // does not.
    ASSERT_TRUE(Platform::deleteSecret(kApp, QStringLiteral("TrendmillDefaultPW")));
    MainSettings fresh;
    SettingsIO::LoadTMdefaults(fresh);
    EXPECT_EQ(fresh.TrendmillDefaultPW, QStringLiteral("ECBFDA47"));
    ASSERT_TRUE(
        Platform::storeSecret(kApp, QStringLiteral("TrendmillFactoryPW"), QStringLiteral("F4")));
    // With no password of the user's own, a factory password kept in the secret store comes before
    // the built-in one. The same record is loaded again, so the new value must also replace the
    // one already in it.
    SettingsIO::LoadTMdefaults(fresh);
    EXPECT_EQ(fresh.TrendmillDefaultPW, QStringLiteral("F4"));
}
