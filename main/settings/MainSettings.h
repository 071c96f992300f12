#pragma once
// The main program's persisted options: one member per key of section "Settings",
// named after its key. Members start at 0, false or empty; reading the store gives
// each its key's default when the key is absent (see GetDefaults in SettingsIO.h).
#include <QString>
#include <QtGlobal>

inline constexpr char kSettingsApp[] = "Horizel1";
inline constexpr char kSettingsSection[] = "Settings";
inline constexpr char kStartUpSection[] = "StartUpPosition";

// Colour numbers: red + 256 x green + 65536 x blue; a value with the top bit set is a
// system colour (-2147483633 is the colour of button faces).
inline constexpr qint32 kButtonFaceColor = -2147483633;

struct MainSettings
{
    // Telescope link and tasks.
    bool ConnectToScopeOnStartUp = false;
    QString LastTelescopeLoaded;
    // Default duration of a new task, "HH:MM:SS".
    QString DurationVal;
    bool ShowTelescopePanel = false;
    QString LocalTelescopeIP;
    bool StopTasksWhenDisconnected = false;
    bool KeepAlogs = false;
    QString AutomationLogDir;
    // Strip-chart task defaults. The password is kept in the per-user secret store,
    // never in the settings file.
    bool TrendmillDefaultPublish = false;
    bool TrendmillDefaultIsServer = false;
    QString TrendmillDefaultPW;
    qint32 TrendmillDefaultPort = 0;
    QString TrendmillDefaultIP;
    QString TrendmillDefaultProfile;

    // Data files.
    QString ObserverFileName;
    QString BackgroundFile;
    QString SourceFile;
    QString PulsarFile;
    QString HorizonFile;
    bool UseHorizonFile = false;

    // Map layers and dome view. ShowGrid, ShowSource, ShowOtherPlanets and ShowEcliptic
    // only hold the value last read for the current view; the view's own flags are what
    // the map draws and what "Save Settings" writes.
    bool ShowBackground = false;
    bool ShowPulsars = false;
    bool ShowGrid = false;
    bool ShowStars = false;
    bool ShowSource = false;
    bool ShowSun = false;
    bool ShowMoon = false;
    bool ShowJupiter = false;
    bool ShowMercury = false;
    bool ShowVenus = false;
    bool ShowMars = false;
    bool ShowSaturn = false;
    bool ShowUranus = false;
    bool ShowNeptune = false;
    bool ShowPluto = false;
    bool ShowOtherPlanets = false;
    bool ShowMeridian = false;
    bool ShowHorizon = false;
    bool ShowGalacticEquator = false;
    bool ShowEcliptic = false;
    bool ShowBeam = false;
    bool MarkBeamCenter = false;
    bool ShowELGrid = false;
    bool ShowAZGrid = false;
    bool ShowGalGrid = false;
    bool ShowLabels = false;
    bool ShowConstellations = false;
    bool ShowDomeRADEC = false;
    bool ShowDomeALTAZ = false;
    bool DomeBackground = false;
    // Corner of the dome view: 0 left top, 1 right top, 2 right bottom, 3 left bottom.
    qint16 DomePosition = 0;

    // Beam (degrees), update cycle (seconds) and centring.
    float NsBw = 0.0F;
    float EwBw = 0.0F;
    double BeamAlt = 0.0;
    double BeamAz = 0.0;
    qint32 UpdateInterval = 0;
    bool CenterOnMeridian = false;
    bool CenterOnBeam = false;
    qint32 AspectY = 0;

    // Formats, time and news.
    // "MM/DD/YYYY" or "DD/MM/YYYY".
    QString DateFormat;
    bool ShowRADEChhmmss = false;
    bool ShowALTAZhhmmss = false;
    // true: show the time of the next transit; false: the time until it.
    bool TransitsAt = false;
    bool DisplayWest = false;
    // Take the computer clock's zone from the system at every clock tick. The zone itself
    // (key SystemClockTZ) is the process's one, ModuleHorizel::SystemClockTZ: the
    // observer window sets it for every window, and "Save Settings" stores it from there.
    bool DetectTZ = false;
    bool AutoNews = false;

    // Pulsar display filters.
    double PulsarMinFlux = 0.0;
    double PulsarMaxFlux = 0.0;
    double PulsarMinDispersion = 0.0;
    double PulsarMaxDispersion = 0.0;
    double PulsarMinPeriod = 0.0;
    double PulsarMaxPeriod = 0.0;

    // Ephemeris track display.
    QString EphemerisLabelFormat;
    QString EphemerisFile;
    double EphemerisPointSize = 0.0;
    bool EphemerisFill = false;
    bool EphemerisLabelDays = false;
    double EphemerisLabelInterval = 0.0;
    qint32 EphemerisColor = 0;

    // Map colours.
    // Background colour of the map picture.
    qint32 BlankScreenColor = 0;
    qint32 GridColor = 0;
    qint32 SourceColor = 0;
    qint32 PulsarColor = 0;
    qint32 BeamColor = 0;
    qint32 MeridianColor = 0;
    qint32 GalacticEquatorColor = 0;
    qint32 EclipticColor = 0;
    qint32 HorizonColor = 0;
    qint32 ConstellationColor = 0;
    bool SourceFill = false;
    bool PulsarFill = false;

    bool operator==(const MainSettings &) const = default;
};
