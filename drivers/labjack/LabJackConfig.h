#pragma once
// The LabJack driver's configuration: which device line does what (the pin map LJAxis.ini)
// and how a position voltage becomes degrees (the calibration tables aztable.txt and
// alttable.txt). All three files lie in the driver's folder, TelescopeDrivers/ of the
// program folder, and are read once, when the driver object is created.
//
// Pin map: one instruction per line, upper-cased before it is read; a line shorter than
// two characters or with ";" in its first column is a comment. The first of these phrases
// found anywhere in a line decides what it sets: "AZ MOTOR", "EL MOTOR", "AZ DIRECTION",
// "EL DIRECTION", "READ AZ", "READ EL", "LIMIT AZ MIN", "LIMIT AZ MAX", "LIMIT EL MIN",
// "LIMIT EL MAX", "LJ NUM". The pin is " D<n> " (D group), " IO<d>" (IO group) or " AI<d>"
// (analog input); the level "1=ON"/"1=>" or "0=ON"/"0=>" (see ParseState).
//
// Lines of our own, read only from lines that hold none of those phrases, choose the
// device layer and tune the simulator (see LabJackSimulator.h):
//   DEVICE SIMULATOR | DEVICE NONE   the device layer; without this line: none
//   SIM SPEED <deg/s>                 how fast a running motor turns its axis (2)
//   SIM TIME SCALE <factor>           simulated seconds per real second (1)
//   SIM READ MS <ms>                  how long an analog read takes, real time (20)
//   SIM AZ START <deg>, SIM EL START  where the axes stand at start (0, 0)
//   SIM AZ STALL <deg>, SIM EL STALL  the axis jams once it reaches that position
//   SIM AZ LOW END <deg>, SIM AZ HIGH END, SIM EL LOW END, SIM EL HIGH END
//                                     mechanical ends: the axis stops there and the limit
//                                     switch of that end, when wired, closes
//                                     (default: the ends of the calibration table)
//
// Calibration table: one voltage per line; line k is the voltage at k × 10 degrees; the
// voltages fall from the first line (0 degrees) to the last.
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace LabJack {

// One device line and the state that means on / increasing / limit reached.
struct PinAssignment
{
    qint32 Channel = 0;     // line number; -1 for a limit switch: none wired
    qint32 LineKind = 0;    // 1 the D group, 0 the IO group (and analog inputs)
    qint32 ActiveLevel = 0; // 1 or 0
    bool operator==(const PinAssignment &) const = default;
};

enum class DeviceKind { None, Simulator };

struct SimulatorSettings
{
    double speedDegPerSec = 2.0;
    double timeScale = 1.0;
    int readMs = 20;
    double azStart = 0.0;
    double elStart = 0.0;
    std::optional<double> azStall;
    std::optional<double> elStall;
    std::optional<double> azLowEnd, azHighEnd, elLowEnd, elHighEnd;
};

struct LabJackConfig
{
    qint32 DeviceNumber = -1;
    PinAssignment AZMotorPin, ELMotorPin;
    PinAssignment AZDirectionPin, ELDirectionPin;
    PinAssignment AZMinPin, AZMaxPin, ELMinPin, ELMaxPin;
    qint32 AZReadChannel = 0;
    qint32 ELReadChannel = 0;
    // Empty until loaded; a table that failed to load stays empty.
    QVector<double> AZTable;
    QVector<double> ELTable;

    DeviceKind device = DeviceKind::None;
    SimulatorSettings sim;

    // Why the pin map or a table cannot be used; empty when it loaded whole. A pin map
    // that failed makes every device operation refuse (no line is driven on a guess).
    QString pinMapError;
    QString azTableError;
    QString elTableError;
};

// The folder of the three files: TelescopeDrivers/ of the program folder.
QString configFolder();

// Limit switches unwired (-1) with level 1, direction levels 1; nothing else touched.
void GetDefaultLimitSwitchParams(LabJackConfig &config);

// The active level a pin-map line names: 1 for "1=ON", else 0 for "0=ON", else 1 for
// "1=>", else 0. Case-sensitive (the reader hands it upper-cased lines).
qint32 ParseState(const QString &a);

// Finds the pin in a line: writes the group into `kind` and the line number into
// `number`, or leaves both as they were when the line names none. False when a D pin has
// no blank after its number (the line is damaged).
bool ParsePinSpec(const QString &line, qint32 &kind, qint32 &number);

// Reads the pin map at `path` into `config` (the defaults of GetDefaultLimitSwitchParams
// first). On failure (missing, empty or unreadable file, a damaged pin) config.pinMapError
// names the file and the reason; the lines read before stay set.
void LoadPinMap(const QString &path, LabJackConfig &config);

// Reads one calibration table. Empty result with `error` naming the file when it is
// missing, unreadable, has fewer than two voltages or does not fall from first to last.
QVector<double> LoadCalibrationTable(const QString &path, QString *error);

// Tables, then pin map, from configFolder().
LabJackConfig LoadConfig();
LabJackConfig LoadConfig(const QString &folder);

enum class Axis { AZ, EL };

// Voltage to degrees. A voltage above the 0-degree voltage reports "Below 0 AZ detected."
// (or EL) through `report` and counts as 0 degrees. Between two entries the position is
// interpolated; the last entry gives its own value. A voltage below the last entry is off
// the table: no value. The table must have at least one entry.
std::optional<double> TableLookup(const QVector<double> &table, float v, Axis axis,
                                  const std::function<void(const QString &)> &report);

// The inverse, for the simulator: the voltage at `degrees`, extrapolated along the end
// segments beyond the table. 0 for a table of fewer than two entries.
double TableVoltage(const QVector<double> &table, double degrees);

} // namespace LabJack
