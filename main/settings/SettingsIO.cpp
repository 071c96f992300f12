/*
 * Moves the program's options between the settings store, the settings record, the current view
 * and the host window. Loading reads the keys first, has the host load the files they name, then
 * copies flags and filters into the current view and refreshes the menu checks, so the order of
 * its steps matters. Saving writes from the settings record, from two views and from the host,
 * then flushes the store and writes the default labels file. Number fields carry a range that is
 * checked in both directions, and the strip-chart password is kept in the secret store instead of
 * the settings file.
 */
#include "settings/SettingsIO.h"

#include "astro/ModuleHorizel.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "settings/SettingsValues.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "views/ViewFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <exception>
#include <limits>
#include <optional>

namespace SettingsIO {

namespace {

const QString kApp = QString::fromLatin1(kSettingsApp);
const QString kSection = QString::fromLatin1(kSettingsSection);
// One name serves twice: as the key in the settings file and as the name of the secret, which is
// what lets LoadTMdefaults move the password from one to the other.
const QString kPasswordKey = QStringLiteral("TrendmillDefaultPW");

const char kTciMessage[] =
    "Horizel no longer uses TCI (telescope connection info) files.  This information is now "
    "included in the telescope definition files (*.tdf). Please edit your telescope "
    "definition files to include the connection information.";

// Runs one step so that its failure cannot stop the steps after it.
template <class Step> void trap(const char *what, Step &&step)
{
    // Both handlers just log. Nothing is rolled back, so whatever the step changed before it
    // failed remains changed.
    try {
        step();
    } catch (const std::exception &e) {
        qWarning("Settings: %s failed: %s", what, e.what());
    } catch (...) {
        qWarning("Settings: %s failed", what);
    }
}

QString read(const char *key, const QString &defaultValue)
{
    return Platform::GetSetting(kApp, kSection, QString::fromLatin1(key), defaultValue);
}

void write(const char *key, const QString &value)
{
    Platform::SaveSetting(kApp, kSection, QString::fromLatin1(key), value);
}

// Each reader takes the key's default text for an absent key and leaves the variable
// as it was when the text cannot be taken.
void readFlag(const char *key, const char *defaultText, bool &variable, bool trimmed = false)
{
    // The default goes through the same parsing as a stored text. A stored text that cannot be
    // parsed does not fall back to it: on a fresh record ShowSun would then stay false although
    // its key's default is "True".
    QString text = read(key, QString::fromLatin1(defaultText));
    if (trimmed)
        text = text.trimmed();
    if (const std::optional<bool> value = SettingsValues::parseFlag(text))
        variable = *value;
}

// The limits of the target type are handed to the parser, and the cast below relies on them. For
// the qint16 DomePosition they are -32768 to 32767, so a stored 40000 is out of range.
template <class Int> void readInteger(const char *key, const char *defaultText, Int &variable)
{
    const std::optional<qint64> value = SettingsValues::parseInteger(
        read(key, QString::fromLatin1(defaultText)), std::numeric_limits<Int>::min(),
        std::numeric_limits<Int>::max());
    if (value)
        variable = static_cast<Int>(*value);
}

// The numbers of the settings file and their ranges. The filters and the zone go into
// the views, so they take what a view file holds; the beam is a direction on the sky;
// the ephemeris point is a size in pixels and its label interval days.
constexpr double kMaxFilter = 1.0e12;
// Reading and writing use the same field, so changing a range here changes both what a load
// accepts and what a save stores.
constexpr NumberField kMinFlux{u"MinFlux", -kMaxFilter, kMaxFilter};
constexpr NumberField kPulsarMinFlux{u"PulsarMinFlux", -kMaxFilter, kMaxFilter};
constexpr NumberField kPulsarMaxFlux{u"PulsarMaxFlux", -kMaxFilter, kMaxFilter};
constexpr NumberField kPulsarMinDispersion{u"PulsarMinDispersion", -kMaxFilter, kMaxFilter};
constexpr NumberField kPulsarMaxDispersion{u"PulsarMaxDispersion", -kMaxFilter, kMaxFilter};
constexpr NumberField kPulsarMinPeriod{u"PulsarMinPeriod", -kMaxFilter, kMaxFilter};
constexpr NumberField kPulsarMaxPeriod{u"PulsarMaxPeriod", -kMaxFilter, kMaxFilter};
constexpr NumberField kSystemClockTZ{u"SystemClockTZ", ViewFile::kMinTimeZoneHours,
                                     ViewFile::kMaxTimeZoneHours};
constexpr NumberField kTZ{u"TZ", ViewFile::kMinTimeZoneHours, ViewFile::kMaxTimeZoneHours};
// The range admits longitudes counted from -180 to 180 as well as from 0 to 360.
constexpr NumberField kLNG{u"LNG", -360.0, 360.0};
constexpr NumberField kLAT = LatitudeField(u"LAT");
constexpr NumberField kEphemerisPointSize{u"EphemerisPointSize", -1.0e4, 1.0e4};
constexpr NumberField kEphemerisLabelInterval{u"EphemerisLabelInterval", -1.0e6, 1.0e6};
constexpr NumberField kBeamAlt{u"BeamAlt", -90.0, 90.0};
// One full turn is allowed on either side of 0 to 360, so 370 is accepted as it stands and is not
// reduced to 10.
constexpr NumberField kBeamAz{u"BeamAz", -360.0, 720.0};
constexpr NumberField kNsBw{u"NsBw", 0.0, 360.0};
constexpr NumberField kEwBw{u"EwBw", 0.0, 360.0};

// A number of its field's range; a value outside it is not taken (the variable stays as
// it was, and the log says why), so a damaged settings file cannot put it into a view.
void readDouble(const NumberField &field, const char *defaultText, double &variable)
{
    QString why;
    const std::optional<double> value =
        ReadNumberField(Platform::GetSetting(kApp, kSection, field.name.toString(),
                                             QString::fromLatin1(defaultText)),
                        field, &why);
    if (value)
        variable = *value;
    else
        qWarning("Settings: %s", qUtf8Printable(why));
}

void readSingle(const NumberField &field, const char *defaultText, float &variable)
{
    // Starting from the present value means that a refused text writes the same number back; a
    // float survives the trip through double unchanged.
    double value = variable;
    readDouble(field, defaultText, value);
    variable = static_cast<float>(value);
}

// Text has no refused values: whatever the store returns is taken, an empty string included.
void readText(const char *key, const QString &defaultText, QString &variable)
{
    variable = read(key, defaultText);
}

void writeFlag(const char *key, bool value)
{
    write(key, SettingsValues::flagText(value));
}
// A value the reader would refuse is not written: the file keeps what it held.
void writeNumber(const NumberField &field, double value)
{
    QString why;
    if (!CheckNumberField(value, field, &why)) {
        qWarning("Settings: not saved: %s", qUtf8Printable(why));
        return;
    }
    Platform::SaveSetting(kApp, kSection, field.name.toString(), SettingsValues::numberText(value));
}
void writeSingle(const NumberField &field, float value)
{
    QString why;
    // The range is checked on the widened value, but the text below is made from the float itself.
    if (!CheckNumberField(static_cast<double>(value), field, &why)) {
        qWarning("Settings: not saved: %s", qUtf8Printable(why));
        return;
    }
    Platform::SaveSetting(kApp, kSection, field.name.toString(), SettingsValues::numberText(value));
}
// The 64-bit parameter takes both the qint16 and the qint32 members without loss.
void writeInteger(const char *key, qint64 value)
{
    write(key, SettingsValues::integerText(value));
}

// Turns Windows separators into ones Qt accepts on every platform. It works on a copy, so the
// setting keeps the spelling it was stored with.
QString localPath(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

bool fileReadable(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Opening the file tests existence and permission together; the file is closed again when the
    // object goes out of scope.
    QFile file(localPath(path));
    return file.open(QIODevice::ReadOnly);
}

// Tells an absent key from one stored with an empty value, which a read with an empty default
// cannot do. Names are compared without regard to case.
bool keyPresent(const QString &key)
{
    const QStringList keys = Platform::GetAllSettingKeys(kApp, kSection);
    for (const QString &k : keys) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString programDefaultPath(const QString &relative)
{
    return Platform::programFolder() + QLatin1Char('/') + relative;
}

// Loading and saving both take the path from here, so the labels written by SaveDefaults are the
// ones the next GetDefaults looks for.
QString defaultLabelsPath()
{
    return programDefaultPath(QStringLiteral("DefaultLabels.hlv"));
}

// For callers outside this file with keys of their own, such as the picture folder. It does not
// flush the store; SaveDefaults does that explicitly after its own writes.
void saveSetting(const QString &key, const QString &value)
{
    Platform::SaveSetting(kApp, kSection, key, value);
}

QString getSetting(const QString &key, const QString &defaultValue)
{
    return Platform::GetSetting(kApp, kSection, key, defaultValue);
}

// Used by GetDefaults when the background picture is hidden or did not load; otherwise the host
// supplies the colours that belong to the picture.
void GetColorDefaults(MainSettings &s, OptionsHost &host)
{
    readInteger("BlankScreenColor", "0", s.BlankScreenColor);
    // The host is told at once, because the map's back colour is held there as well as in the
    // settings. A failure here does not keep the other colours from being read.
    trap("setting the map colour", [&] { host.setMapBackColor(s.BlankScreenColor); });
    // Worked through the colour formula, 12632256 is 192 + 256 x 192 + 65536 x 192, a grey; 65280
    // is 256 x 255, green; 65535 is 255 + 256 x 255, yellow.
    readInteger("GridColor", "12632256", s.GridColor);
    readInteger("SourceColor", "65280", s.SourceColor);
    readInteger("PulsarColor", "65535", s.PulsarColor);
    readInteger("BeamColor", "-2147483633", s.BeamColor);
    readInteger("MeridianColor", "-2147483633", s.MeridianColor);
    readInteger("GalacticEquatorColor", "-2147483633", s.GalacticEquatorColor);
    readInteger("EclipticColor", "-2147483633", s.EclipticColor);
    readInteger("HorizonColor", "-2147483633", s.HorizonColor);
    readInteger("ConstellationColor", "65535", s.ConstellationColor);
    // Spaces around the stored text are dropped before parsing for these two flags, unlike for
    // most other flags.
    readFlag("SourceFill", "False", s.SourceFill, true);
    readFlag("PulsarFill", "False", s.PulsarFill, true);
}

// The result matters to the caller: LoadTMdefaults removes the password from the settings file
// only after this has returned true.
bool SaveTMdefaultPW(const QString &password)
{
    // An empty password is stored too: it is the user's choice, not a missing setting,
    // which would bring the factory password back.
    return Platform::storeSecret(kApp, kPasswordKey, password);
}

QString StripChartFactoryPassword()
{
    return Platform::readSecret(kApp, QStringLiteral("TrendmillFactoryPW"))
        .value_or(QStringLiteral("ECBFDA47"));
}

void LoadTMdefaults(MainSettings &s)
{
    readFlag("TrendmillDefaultPublish", "False", s.TrendmillDefaultPublish);
    readFlag("TrendmillDefaultIsServer", "False", s.TrendmillDefaultIsServer);
    // Presence is tested instead of the value, so that an empty password in the file also counts
    // as one to be moved.
    if (keyPresent(kPasswordKey)) {
        // A password left in clear in the settings file (an older program, or an edit by
        // hand) is still honoured, then moved where it belongs. It stays in the file only
        // when the secret store cannot take it, so it is never lost.
        s.TrendmillDefaultPW = read("TrendmillDefaultPW", QString());
        if (SaveTMdefaultPW(s.TrendmillDefaultPW)) {
            Platform::DeleteSetting(kApp, kSection, kPasswordKey);
            // Flushes the removal straight away. If the key were still in the file at the next
            // start, it would be taken again and would replace a newer password in the secret
            // store.
            Platform::SyncSettings(kApp);
        } else {
            qWarning("Settings: the strip-chart password could not be moved to the secret store");
        }
    } else {
        // The argument of value_or is evaluated in any case, so the factory password is looked up
        // even when the user's own one is found.
        s.TrendmillDefaultPW =
            Platform::readSecret(kApp, kPasswordKey).value_or(StripChartFactoryPassword());
    }
    readInteger("TrendmillDefaultPort", "3266", s.TrendmillDefaultPort);
    readText("TrendmillDefaultIP", QStringLiteral("127.0.0.1"), s.TrendmillDefaultIP);
    readText("TrendmillDefaultProfile", QString(), s.TrendmillDefaultProfile);
}

// Not a reset: a number or flag that cannot be taken keeps the value the record already had. Calls
// into the host are wrapped in trap, so one file that fails to load does not stop the rest of the
// start-up.
void GetDefaults(DisplayOptions &options)
{
    MainSettings &s = options.settings();
    ViewSet &views = options.views();
    OptionsHost &host = options.host();
    OptionChecks &checks = options.checks;

    // Telescope.
    readFlag("ConnectToScopeOnStartUp", "False", s.ConnectToScopeOnStartUp);
    readText("LastTelescopeLoaded", QString(), s.LastTelescopeLoaded);
    if (FileRoutines::GetExtension(s.LastTelescopeLoaded)
            .compare(QLatin1String("TCI"), Qt::CaseInsensitive) == 0) {
        trap("the TCI notice",
             [] { Platform::prompter().message(QString::fromLatin1(kTciMessage)); });
        // Cleared outside the trapped notice, so the old path is dropped even if showing the
        // message fails. The load below then receives an empty path.
        s.LastTelescopeLoaded.clear();
    }
    // Has to come before the load, since it forgets the loaded telescope and would otherwise
    // discard the new one.
    trap("clearing the telescope", [&] { host.ClearTelescope(); });
    trap("loading the telescope", [&] { host.LoadTelescopeDefinition(s.LastTelescopeLoaded); });
    // Set after the definition has been loaded. It merely marks the connection as pending; the
    // window connects at its next clock tick.
    trap("the start-up connection", [&] { host.setConnectPending(s.ConnectToScopeOnStartUp); });

    readInteger("AspectY", "30", s.AspectY);
    trap("the aspect slider", [&] { host.setAspectSlider(s.AspectY); });

    readText("DurationVal", QStringLiteral("01:00:00"), s.DurationVal);
    readFlag("ShowTelescopePanel", "False", s.ShowTelescopePanel);
    readText("LocalTelescopeIP", QString(), s.LocalTelescopeIP);
    readFlag("StopTasksWhenDisconnected", "True", s.StopTasksWhenDisconnected);
    trap("the strip-chart defaults", [&] { LoadTMdefaults(s); });

    readFlag("DomeBackground", "False", s.DomeBackground);
    readInteger("DomePosition", "0", s.DomePosition);
    readText("DateFormat", QStringLiteral("MM/DD/YYYY"), s.DateFormat);
    // The default is the date format read on the line before, so these two reads must stay in this
    // order. With "DD/MM/YYYY" stored and no label format, the labels use "DD/MM/YYYY" too.
    readText("EphemerisLabelFormat", s.DateFormat, s.EphemerisLabelFormat);
    readText("EphemerisFile", QString(), s.EphemerisFile);
    readDouble(kEphemerisPointSize, "4", s.EphemerisPointSize);
    readFlag("EphemerisFill", "False", s.EphemerisFill);
    readFlag("EphemerisLabelDays", "True", s.EphemerisLabelDays);
    readDouble(kEphemerisLabelInterval, "10", s.EphemerisLabelInterval);
    readInteger("EphemerisColor", "65535", s.EphemerisColor);
    readFlag("AutoNews", "True", s.AutoNews, true);
    readFlag("DisplayWest", "True", s.DisplayWest);
    // This filter has no member in the settings record and goes directly into the current view,
    // unlike the pulsar filters, which are copied there near the end.
    readDouble(kMinFlux, "0", views.current().MinFlux);
    readFlag("TransitsAt", "False", s.TransitsAt);
    readFlag("DetectTZ", "True", s.DetectTZ);
    readFlag("KeepAlogs", "True", s.KeepAlogs);
    readDouble(kPulsarMinFlux, "10", s.PulsarMinFlux);
    readDouble(kPulsarMaxFlux, "999999", s.PulsarMaxFlux);
    readDouble(kPulsarMinDispersion, "0", s.PulsarMinDispersion);
    readDouble(kPulsarMaxDispersion, "99999", s.PulsarMaxDispersion);
    readDouble(kPulsarMinPeriod, "0", s.PulsarMinPeriod);
    readDouble(kPulsarMaxPeriod, "999999", s.PulsarMaxPeriod);
    // Read into the process-wide variable, so the new zone applies to every window and not just to
    // this settings record.
    readDouble(kSystemClockTZ, "0", ModuleHorizel::SystemClockTZ);
    readFlag("UseHorizonFile", "False", s.UseHorizonFile);
    readText("HorizonFile", QString(), s.HorizonFile);
    readText("BackgroundFile", programDefaultPath(QStringLiteral("Background/WMAP_V_61GHz.bmp")),
             s.BackgroundFile);
    readText("SourceFile", programDefaultPath(QStringLiteral("Catalog/srcii.dat")), s.SourceFile);
    readText("PulsarFile", programDefaultPath(QStringLiteral("Catalog/ATNFpulsar.psr")),
             s.PulsarFile);
    readText("ObserverFileName", programDefaultPath(QStringLiteral("Observer/default.obs")),
             s.ObserverFileName);

    // Must run after its file name has been read and before the current view is updated, because
    // the view takes longitude, latitude and time zone from what this sets in the host.
    trap("loading the observer", [&] { host.LoadObserver(s.ObserverFileName); });

    readFlag("MarkBeamCenter", "False", s.MarkBeamCenter);
    readText("AutomationLogDir", programDefaultPath(QStringLiteral("Telescopes/Logs/")),
             s.AutomationLogDir);
    readFlag("ShowPulsars", "False", s.ShowPulsars);
    readFlag("ShowMercury", "True", s.ShowMercury);
    readFlag("ShowVenus", "True", s.ShowVenus);
    readFlag("ShowMars", "True", s.ShowMars);
    readFlag("ShowJupiter", "True", s.ShowJupiter);
    readFlag("ShowSaturn", "True", s.ShowSaturn);
    readFlag("ShowUranus", "True", s.ShowUranus);
    readFlag("ShowNeptune", "True", s.ShowNeptune);
    readFlag("ShowPluto", "True", s.ShowPluto);
    readFlag("ShowSun", "True", s.ShowSun);
    readFlag("ShowMoon", "True", s.ShowMoon);
    readFlag("ShowOtherPlanets", "False", s.ShowOtherPlanets);
    readFlag("ShowGrid", "True", s.ShowGrid);
    readFlag("ShowStars", "True", s.ShowStars);
    readFlag("ShowSource", "True", s.ShowSource);
    readFlag("ShowMeridian", "True", s.ShowMeridian);
    readFlag("ShowHorizon", "True", s.ShowHorizon);
    readFlag("ShowGalacticEquator", "True", s.ShowGalacticEquator);
    readFlag("ShowBackground", "True", s.ShowBackground);
    readFlag("ShowELGrid", "False", s.ShowELGrid);
    readFlag("ShowAZGrid", "False", s.ShowAZGrid);
    readFlag("ShowGalGrid", "False", s.ShowGalGrid);
    readFlag("ShowEcliptic", "False", s.ShowEcliptic);
    readFlag("ShowLabels", "True", s.ShowLabels);
    readFlag("ShowDomeRADEC", "False", s.ShowDomeRADEC);
    readFlag("ShowDomeALTAZ", "True", s.ShowDomeALTAZ);
    readFlag("ShowConstellations", "False", s.ShowConstellations);
    readSingle(kNsBw, "25", s.NsBw);
    readSingle(kEwBw, "25", s.EwBw);
    readFlag("ShowBeam", "True", s.ShowBeam);
    // This and the other checks set nearby copy their setting directly; UpdateOptionChecks runs
    // later, once the files are loaded and the view is filled.
    checks.mnuPlaceBeamVisible = s.ShowBeam;
    readInteger("UpdateInterval", "15", s.UpdateInterval);
    readFlag("CenterOnMeridian", "True", s.CenterOnMeridian);
    checks.mnuCenterOnMeridian = s.CenterOnMeridian;
    readFlag("CenterOnBeam", "False", s.CenterOnBeam);
    checks.mnuCenterOnBeam = s.CenterOnBeam;
    // A stored 95 lies outside -90 to 90: it is logged and BeamAlt keeps its former value, not the
    // default of 45, which stands in for an absent key.
    readDouble(kBeamAlt, "45", s.BeamAlt);
    readDouble(kBeamAz, "180", s.BeamAz);
    readFlag("ShowRADEChhmmss", "False", s.ShowRADEChhmmss);
    readFlag("ShowALTAZhhmmss", "False", s.ShowALTAZhhmmss);
    checks.mnuALTAZhhmmss = s.ShowALTAZhhmmss;
    checks.mnuRADEChhmmss = s.ShowRADEChhmmss;

    trap("creating the automation log folder", [&] {
        const QString dir = localPath(s.AutomationLogDir);
        // mkdir creates one level only. For the default folder, Telescopes must already exist
        // before Logs can be made in it; otherwise the warning is logged and start-up continues.
        if (!dir.isEmpty() && !QFileInfo(dir).isDir() && !QDir().mkdir(dir))
            qWarning("Settings: the automation log folder could not be created");
    });

    // The file is loaded whenever one is named, even with UseHorizonFile off; that flag plays no
    // part in this decision.
    if (!s.HorizonFile.isEmpty())
        trap("loading the horizon", [&] { host.LoadHorizonFile(s.HorizonFile); });

    trap("loading the background", [&] {
        // The picture is loaded even when it is not shown. Its own colours are used only if it is
        // both shown and loaded: a loaded but hidden picture still gets the colours from the
        // settings.
        const bool loaded = host.LoadBackground(s.BackgroundFile);
        if (!s.ShowBackground || !loaded)
            GetColorDefaults(s, host);
        else
            host.LoadBackgroundColors();
    });

    trap("loading the default labels", [&] {
        const QString path = defaultLabelsPath();
        // A missing labels file is an ordinary case, for instance before the first save, and
        // passes without a log entry.
        if (!fileReadable(path))
            return;
        // Reading into a separate record keeps the current view untouched until the file has been
        // accepted as a whole. Of this record, only the labels are used.
        ViewRecord labelsView;
        // A damaged labels file is passed over: start-up goes on with the labels as
        // they are.
        if (!ViewFile::read(path, &labelsView, nullptr, ViewFile::Check::LabelsOnly))
            return;
        for (ObjectLabel &label : labelsView.Labels) {
            // Drops the value saved with the label, so nothing left over from the earlier session
            // carries into this one.
            label.NextRun = 0.0;
            label.ControlSlot = 0; // no control is held at start-up
        }
        // Replaces the whole list instead of adding to it; an accepted file without labels leaves
        // the view with none.
        views.current().Labels = std::move(labelsView.Labels);
    });

    trap("loading the sources", [&] {
        host.LoadSources(s.SourceFile);
        // Shares the trap with the load above, so if LoadSources throws, the caption keeps its
        // earlier text.
        host.setSourceFileCaption(QStringLiteral("Source File: ") +
                                  FileRoutines::FileNameOnly(s.SourceFile));
    });
    trap("loading the pulsars", [&] { host.LoadPulsars(s.PulsarFile); });

    trap("updating the current view", [&] {
        // Runs after all the loaders, so these fields end up with the settings' values whatever a
        // loader did to the view. From here on the map draws from the view's flags, not from the
        // settings record.
        ViewRecord &view = views.current();
        view.Longitude = host.ObserverLongitude();
        view.Latitude = host.ObserverLatitude();
        view.TimeZone = host.TimeZone();
        view.ShowBackground = toFlag(s.ShowBackground);
        view.ShowGrid = toFlag(s.ShowGrid);
        view.ShowStars = toFlag(s.ShowStars);
        view.ShowSource = toFlag(s.ShowSource);
        view.ShowMeridian = toFlag(s.ShowMeridian);
        view.ShowHorizon = toFlag(s.ShowHorizon);
        view.ShowGalacticEquator = toFlag(s.ShowGalacticEquator);
        view.ShowBeam = toFlag(s.ShowBeam);
        view.ShowJupiter = toFlag(s.ShowJupiter);
        view.ShowSun = toFlag(s.ShowSun);
        view.ShowOtherPlanets = toFlag(s.ShowOtherPlanets);
        view.ShowMoon = toFlag(s.ShowMoon);
        view.ShowPulsars = toFlag(s.ShowPulsars);
        view.ShowEcliptic = toFlag(s.ShowEcliptic);
        view.PulsarMinFlux = s.PulsarMinFlux;
        view.PulsarMaxFlux = s.PulsarMaxFlux;
        view.PulsarMinDispersion = s.PulsarMinDispersion;
        view.PulsarMaxDispersion = s.PulsarMaxDispersion;
        view.PulsarMinPeriod = s.PulsarMinPeriod;
        view.PulsarMaxPeriod = s.PulsarMaxPeriod;
    });

    // Has to follow the view update, because the checks are derived from the current view and
    // would otherwise show its earlier flags.
    trap("updating the menu checks", [&] { options.UpdateOptionChecks(); });
    // Depends on the zone that LoadObserver set in the host.
    trap("updating the time-zone bias", [&] { host.UpdateTZBias(); });
    trap("updating the observer caption", [&] { host.UpdateObserverLabel(); });
}

// Writes a part of the keys that GetDefaults reads. DateFormat, BackgroundFile and GridColor, for
// example, are not written here, so the store keeps what it holds for them.
void SaveDefaults(DisplayOptions &options)
{
    const MainSettings &s = options.settings();
    const ViewSet &views = options.views();
    OptionsHost &host = options.host();
    // Two views supply values: element 0 gives MinFlux and ShowEcliptic, while the current view
    // gives the grid, star, source and galactic equator flags and the labels. When another element
    // is current they can differ, so swapping one for the other changes what is stored.
    const ViewRecord &view0 = views.Views[0];
    const ViewRecord &current = views.current();

    // A path that cannot be opened is not written, so the store keeps the observer file it named
    // before.
    if (fileReadable(s.ObserverFileName))
        write("ObserverFileName", s.ObserverFileName);
    writeFlag("StopTasksWhenDisconnected", s.StopTasksWhenDisconnected);
    writeInteger("DomePosition", s.DomePosition);
    writeFlag("DisplayWest", s.DisplayWest);
    writeFlag("DomeBackground", s.DomeBackground);
    writeInteger("BlankScreenColor", s.BlankScreenColor);
    writeNumber(kMinFlux, view0.MinFlux);
    writeFlag("DetectTZ", s.DetectTZ);
    writeFlag("KeepAlogs", s.KeepAlogs);
    writeNumber(kPulsarMaxFlux, s.PulsarMaxFlux);
    writeNumber(kPulsarMinFlux, s.PulsarMinFlux);
    writeNumber(kPulsarMinDispersion, s.PulsarMinDispersion);
    writeNumber(kPulsarMaxDispersion, s.PulsarMaxDispersion);
    writeNumber(kPulsarMinPeriod, s.PulsarMinPeriod);
    writeNumber(kPulsarMaxPeriod, s.PulsarMaxPeriod);
    writeFlag("ShowPulsars", s.ShowPulsars);
    // The zone in force, as the observer window or the zone detection last set it.
    writeNumber(kSystemClockTZ, ModuleHorizel::SystemClockTZ);
    // Zone, longitude and latitude are taken from the host. GetDefaults does not read these three
    // keys back; at start-up it gets the values by loading the observer file.
    writeNumber(kTZ, host.TimeZone());
    writeNumber(kLNG, host.ObserverLongitude());
    writeNumber(kLAT, host.ObserverLatitude());
    write("SourceFile", s.SourceFile);

    // Taken from the view because the settings members still hold what was last read, not what the
    // user has switched since.
    writeFlag("ShowGrid", isSet(current.ShowGrid));
    writeFlag("ShowStars", isSet(current.ShowStars));
    writeFlag("ShowSource", isSet(current.ShowSource));
    writeFlag("ShowMeridian", s.ShowMeridian);
    writeFlag("ShowHorizon", s.ShowHorizon);
    writeFlag("ShowGalacticEquator", isSet(current.ShowGalacticEquator));
    writeFlag("ShowBackground", s.ShowBackground);
    writeFlag("ShowBeam", s.ShowBeam);
    writeInteger("UpdateInterval", s.UpdateInterval);
    writeFlag("ShowJupiter", s.ShowJupiter);
    writeFlag("ShowMercury", s.ShowMercury);
    writeFlag("ShowVenus", s.ShowVenus);
    writeFlag("ShowMars", s.ShowMars);
    writeFlag("ShowSaturn", s.ShowSaturn);
    writeFlag("ShowUranus", s.ShowUranus);
    writeFlag("ShowNeptune", s.ShowNeptune);
    writeFlag("ShowPluto", s.ShowPluto);
    writeFlag("ShowSun", s.ShowSun);
    writeFlag("ShowMoon", s.ShowMoon);
    writeFlag("CenterOnMeridian", s.CenterOnMeridian);
    writeFlag("CenterOnBeam", s.CenterOnBeam);
    writeFlag("ShowRADEChhmmss", s.ShowRADEChhmmss);
    writeFlag("ShowALTAZhhmmss", s.ShowALTAZhhmmss);
    writeSingle(kNsBw, s.NsBw);
    writeSingle(kEwBw, s.EwBw);
    writeNumber(kBeamAlt, s.BeamAlt);
    writeNumber(kBeamAz, s.BeamAz);
    writeFlag("ShowELGrid", s.ShowELGrid);
    writeFlag("ShowAZGrid", s.ShowAZGrid);
    writeFlag("ShowGalGrid", s.ShowGalGrid);
    writeFlag("ShowDomeRADEC", s.ShowDomeRADEC);
    writeFlag("ShowDomeALTAZ", s.ShowDomeALTAZ);
    writeFlag("TransitsAt", s.TransitsAt);
    writeFlag("ShowEcliptic", isSet(view0.ShowEcliptic));
    writeFlag("ShowLabels", s.ShowLabels);
    writeFlag("MarkBeamCenter", s.MarkBeamCenter);
    writeFlag("ShowConstellations", s.ShowConstellations);
    // The writes above are flushed together here, and this is the one place where their failure is
    // shown to the user. The labels are still saved afterwards.
    if (!Platform::SyncSettings(kApp))
        Platform::prompter().message(QStringLiteral("Error saving: ") +
                                     Platform::settingsFilePath(kApp));

    const QString labelsPath = defaultLabelsPath();
    ViewFile::Error error;
    // Uses the same LabelsOnly check as the read in GetDefaults, so both ends apply the same rule
    // to the file.
    if (!ViewFile::write(labelsPath, current, &error, ViewFile::Check::LabelsOnly))
        Platform::prompter().message(
            QStringLiteral("There was an error saving the default labels file: \r\n") + labelsPath +
            QStringLiteral("\r\n") + error.description);
}

} // namespace SettingsIO
