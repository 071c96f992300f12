/*
 * Turns three text files into one LabJackConfig and converts between sensor voltage and degrees.
 * LoadConfig reads the two calibration tables and then the pin map, all through readLines, and a
 * failure is kept as text in the config instead of being thrown. A pin-map line is first matched
 * against the pin phrases, and only a line without one is offered to readOwnLine. TableLookup and
 * TableVoltage then work on a loaded table in opposite directions, and both take the entry's index
 * times 10 as its angle.
 */
#include "drivers/labjack/LabJackConfig.h"

#include "drivers/common/DriverFields.h"
#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <QFile>
#include <QStringList>

#include <cmath>
#include <limits>

namespace LabJack {

namespace Fields = DriverCommon::Fields;

namespace {

// Larger files are not configuration files; they are refused before they are read.
constexpr qint64 kMaxFileBytes = 1 << 20;

// Rounds to the nearest whole number; in the default rounding mode a tie goes to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
qint32 roundedNumber(const QString &text)
{
    const double x = std::nearbyint(LeadingNumberWithRadix(text));
    // The range test is negated so that NaN, which fails both comparisons, also gives 0 instead of
    // reaching the conversion.
    if (!(x >= std::numeric_limits<qint32>::min() && x <= std::numeric_limits<qint32>::max()))
        return 0;
    return ToInteger<qint32>(x);
}

// The lines of a text file, without their CR LF. False with `why` when it cannot be read.
bool readLines(const QString &path, QStringList *lines, QString *why)
{
    QFile file(path);
    if (!file.exists()) {
        *why = QStringLiteral("File not found");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return false;
    }
    if (file.size() > kMaxFileBytes) {
        *why = QStringLiteral("File too large");
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *why = file.errorString();
        return false;
    }
    // Refusing an empty file means that a successful read hands over at least one line.
    if (bytes.isEmpty()) {
        *why = QStringLiteral("Input past end of file");
        return false;
    }
    QString text = Platform::Cp1252::decode(bytes);
    // CR LF has to go first. The other way round, each pair would become two breaks, and the extra
    // blank lines would shift the line numbers in messages and the 10-degree steps of a table.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    *lines = text.split(u'\n');
    // The break after the last line does not start another line.
    if (lines->size() > 1 && lines->last().isEmpty())
        lines->removeLast();
    return true;
}

enum class Phrase {
    AZMotor,
    ELMotor,
    AZDirection,
    ELDirection,
    ReadAZ,
    ReadEL,
    LimitAZMin,
    LimitAZMax,
    LimitELMin,
    LimitELMax,
    LJNum,
    None
};

// The order of the table decides, not the place in the line: "READ AZ AI0 NEAR AZ MOTOR" counts as
// AZMotor, because that phrase is tried before ReadAZ.
Phrase findPhrase(const QString &line)
{
    static const struct
    {
        const char *text;
        Phrase phrase;
    } phrases[] = {
        {"AZ MOTOR", Phrase::AZMotor},
        {"EL MOTOR", Phrase::ELMotor},
        {"AZ DIRECTION", Phrase::AZDirection},
        {"EL DIRECTION", Phrase::ELDirection},
        {"READ AZ", Phrase::ReadAZ},
        {"READ EL", Phrase::ReadEL},
        {"LIMIT AZ MIN", Phrase::LimitAZMin},
        {"LIMIT AZ MAX", Phrase::LimitAZMax},
        {"LIMIT EL MIN", Phrase::LimitELMin},
        {"LIMIT EL MAX", Phrase::LimitELMax},
        {"LJ NUM", Phrase::LJNum},
    };
    for (const auto &p : phrases)
        if (line.contains(QLatin1String(p.text)))
            return p.phrase;
    return Phrase::None;
}

// Our own lines: the device layer and the simulator. `line` is upper-cased and trimmed.
// The message of a simulator number outside its field, empty when the line is fine.
QString readOwnLine(const QString &line, LabJackConfig &config)
{
    QString error;
    // The number of the item `key` within its field; nullopt when the line is another item
    // or the number is refused (then `error` says why).
    auto after = [&line, &error](const char *key,
                                 const NumberField &field) -> std::optional<double> {
        const QLatin1String k(key);
        // Once a number has been refused, the else-if chain below still tries the remaining keys;
        // the test of `error` makes them all decline, so the first reason survives.
        if (!error.isEmpty() || !line.startsWith(k))
            return std::nullopt;
        const QString rest = line.mid(k.size());
        // The key must end at a blank, an equals sign or the end of the line, so "SIM SPEEDY 3" is
        // not taken for SIM SPEED.
        if (!rest.isEmpty() && !rest.at(0).isSpace() && rest.at(0) != u'=')
            return std::nullopt;
        QString value = rest.trimmed();
        if (value.startsWith(u'='))
            value = value.mid(1);
        return ReadNumberField(value, field, &error);
    };
    const NumberField speed{u"SIM SPEED", 0.0, 3600.0};
    // A 0 that gets through this field is stored as 1.0 below, so timeScale stays above zero.
    const NumberField timeScale{u"SIM TIME SCALE", 0.0, 1.0e6};
    const NumberField readMs{u"SIM READ MS", 0.0, 10000.0};
    // The equals sign is optional: "DEVICE = SIMULATOR" and "DEVICE SIMULATOR" read alike. Any
    // value other than the two names leaves config.device as it was and gives no message.
    if (line.startsWith(QLatin1String("DEVICE"))) {
        QString value = line.mid(6).trimmed();
        if (value.startsWith(u'='))
            value = value.mid(1).trimmed();
        if (value == QLatin1String("SIMULATOR"))
            config.device = DeviceKind::Simulator;
        else if (value == QLatin1String("NONE"))
            config.device = DeviceKind::None;
        return {};
    }
    SimulatorSettings &s = config.sim;
    // These conditions test whether a number was read, not its value, so a start position of 0 is
    // stored like any other.
    if (auto v = after("SIM SPEED", speed))
        s.speedDegPerSec = *v;
    else if (auto v2 = after("SIM TIME SCALE", timeScale))
        s.timeScale = *v2 > 0 ? *v2 : 1.0;
    else if (auto v3 = after("SIM READ MS", readMs))
        s.readMs = ToInteger<int>(*v3);
    else if (auto v4 = after("SIM AZ START", Fields::azimuth(u"SIM AZ START")))
        s.azStart = *v4;
    else if (auto v5 = after("SIM EL START", Fields::elevation(u"SIM EL START")))
        s.elStart = *v5;
    else if (auto v6 = after("SIM AZ STALL", Fields::azimuth(u"SIM AZ STALL")))
        s.azStall = *v6;
    else if (auto v7 = after("SIM EL STALL", Fields::elevation(u"SIM EL STALL")))
        s.elStall = *v7;
    else if (auto v8 = after("SIM AZ LOW END", Fields::azimuth(u"SIM AZ LOW END")))
        s.azLowEnd = *v8;
    else if (auto v9 = after("SIM AZ HIGH END", Fields::azimuth(u"SIM AZ HIGH END")))
        s.azHighEnd = *v9;
    else if (auto v10 = after("SIM EL LOW END", Fields::elevation(u"SIM EL LOW END")))
        s.elLowEnd = *v10;
    else if (auto v11 = after("SIM EL HIGH END", Fields::elevation(u"SIM EL HIGH END")))
        s.elHighEnd = *v11;
    return error;
}

} // namespace

QString configFolder()
{
    return Platform::programPath(QStringLiteral("TelescopeDrivers"));
}

void GetDefaultLimitSwitchParams(LabJackConfig &config)
{
    config.AZDirectionPin.ActiveLevel = 1;
    config.ELDirectionPin.ActiveLevel = 1;
    for (PinAssignment *pin :
         {&config.AZMinPin, &config.AZMaxPin, &config.ELMinPin, &config.ELMaxPin}) {
        // With -1 the rotator's limit test reads no line and compares the axis position with its
        // travel range instead.
        pin->Channel = -1;
        pin->ActiveLevel = 1;
    }
}

qint32 ParseState(const QString &a)
{
    if (a.contains(QLatin1String("1=ON")))
        return 1;
    // Tested before "1=>" because a line may name both: "0=ON, 1=>OFF" must give 0, and the other
    // order would give 1.
    if (a.contains(QLatin1String("0=ON")))
        return 0;
    if (a.contains(QLatin1String("1=>")))
        return 1;
    // "0=>" and a line that names no level both end here. LoadPinMap stores this result for each
    // pin line it accepts, so the default level 1 lasts only for a pin without such a line.
    return 0;
}

// For "AZ MOTOR D3 1=ON" the " D" is found at index 8, the number runs from 10 to the blank at 11,
// and the result is kind 1, number 3. In "EL DIRECTION IO2 0=ON" the " D" at index 2 is passed
// over, and " IO" gives kind 0, number 2.
bool ParsePinSpec(const QString &line, qint32 &kind, qint32 &number)
{
    if (line.size() < 6)
        return true;
    // From the fifth character on, so that the " D" of a "AZ DIRECTION" or
    // "EL DIRECTION" that opens the line is passed over.
    qsizetype p = line.indexOf(QLatin1String(" D"), 4);
    if (p >= 0) {
        const qsizetype start = p + 2;
        const qsizetype blank = line.indexOf(u' ', start);
        if (blank < 0)
            return false;
        kind = 1;
        number = roundedNumber(line.mid(start, blank - start));
        return true;
    }
    for (const char *group : {" IO", " AI"}) {
        p = line.indexOf(QLatin1String(group));
        if (p >= 0) {
            kind = 0;
            // One character is taken after the two letters, so " AI2" gives 2 and " IO12" gives 1;
            // a D number, in contrast, runs up to the next blank.
            number = roundedNumber(line.mid(p + 3, 1));
            return true;
        }
    }
    // Naming no pin is not an error: a limit line without one keeps channel -1 and stays unwired.
    return true;
}

void LoadPinMap(const QString &path, LabJackConfig &config)
{
    QStringList lines;
    QString why;
    // This failure returns before the defaults are set, so in a fresh config the limit channels
    // still hold 0, not -1. Look at pinMapError before using any pin.
    if (!readLines(path, &lines, &why)) {
        config.pinMapError = QStringLiteral("Could not load INI for mapping LJ pins to rotator "
                                            "functions.\r\n%1\r\n%2")
                                 .arg(path, why);
        return;
    }
    GetDefaultLimitSwitchParams(config);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n).toUpper();
        if (line.size() < 2 || line.startsWith(u';'))
            continue;
        PinAssignment *pin = nullptr;
        qint32 *readChannel = nullptr;
        // A phrase may occur on several lines; the later one overwrites the earlier. If the later
        // line names no pin, the earlier channel stays but the level is still replaced.
        switch (findPhrase(line)) {
        case Phrase::AZMotor:
            pin = &config.AZMotorPin;
            break;
        case Phrase::ELMotor:
            pin = &config.ELMotorPin;
            break;
        case Phrase::AZDirection:
            pin = &config.AZDirectionPin;
            break;
        case Phrase::ELDirection:
            pin = &config.ELDirectionPin;
            break;
        case Phrase::ReadAZ:
            readChannel = &config.AZReadChannel;
            break;
        case Phrase::ReadEL:
            readChannel = &config.ELReadChannel;
            break;
        case Phrase::LimitAZMin:
            pin = &config.AZMinPin;
            break;
        case Phrase::LimitAZMax:
            pin = &config.AZMaxPin;
            break;
        case Phrase::LimitELMin:
            pin = &config.ELMinPin;
            break;
        case Phrase::LimitELMax:
            pin = &config.ELMaxPin;
            break;
        case Phrase::LJNum:
            // Skips the six characters of "LJ NUM", counted from the start of the line, so the
            // phrase has to open it: "LJ NUM 2" leaves " 2".
            config.DeviceNumber = roundedNumber(line.mid(6));
            continue;
        case Phrase::None:
            if (const QString error = readOwnLine(line.trimmed(), config); !error.isEmpty()) {
                config.pinMapError =
                    QStringLiteral("Could not load INI for mapping LJ pins to rotator "
                                   "functions.\r\n%1\r\nLine %2: %3")
                        .arg(path)
                        .arg(n + 1)
                        .arg(error);
                return;
            }
            // Both pointers are null here; going on to the code below would dereference
            // readChannel.
            continue;
        }
        // A read channel keeps only the number. The group goes into scratchKind and is dropped, so
        // " AI3" and " IO3" both select channel 3.
        qint32 scratchKind = 0;
        const bool ok = pin ? ParsePinSpec(line, pin->LineKind, pin->Channel)
                            : ParsePinSpec(line, scratchKind, *readChannel);
        if (!ok) {
            config.pinMapError =
                QStringLiteral("Could not load INI for mapping LJ pins to rotator "
                               "functions.\r\n%1\r\nLine %2: a D pin needs a blank after its "
                               "number: %3")
                    .arg(path)
                    .arg(n + 1)
                    .arg(lines.at(n));
            return;
        }
        if (pin)
            pin->ActiveLevel = ParseState(line);
    }
}

QVector<double> LoadCalibrationTable(const QString &path, QString *error)
{
    // Every refusal goes through here, so the caller gets a whole table or an empty one. `error`
    // may be null.
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Could not load alt/az tables\r\n%1\r\n%2").arg(path, why);
        return QVector<double>();
    };
    QStringList lines;
    QString why;
    if (!readLines(path, &lines, &why))
        return fail(why);
    // Blank lines at the end are an editor's leftovers, not 0 V entries.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QVector<double> table;
    table.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A position sensor's voltage; far beyond what any LabJack input reads is no entry.
        QString refused;
        const std::optional<double> volts = CheckNumberField(LeadingNumberWithRadix(lines.at(i)),
                                                             {u"voltage", -100.0, 100.0}, &refused);
        if (!volts)
            return fail(QStringLiteral("Line %1: %2").arg(i + 1).arg(refused));
        table.append(*volts);
    }
    if (table.size() < 2)
        return fail(QStringLiteral("A table needs at least two voltages (0 and 10 degrees)."));
    for (qsizetype i = 1; i < table.size(); ++i)
        if (table.at(i) > table.at(i - 1))
            return fail(QStringLiteral("The voltages must fall from the first line to the last "
                                       "(line %1 is higher than line %2).")
                            .arg(i + 1)
                            .arg(i));
    // After the loop no voltage rises, so this catches the table whose entries are all equal, such
    // as 3, 3, 3, which could not tell one position from another.
    if (!(table.last() < table.first()))
        return fail(QStringLiteral("The voltages must fall from the first line to the last."));
    if (error)
        error->clear();
    return table;
}

LabJackConfig LoadConfig()
{
    return LoadConfig(configFolder());
}

LabJackConfig LoadConfig(const QString &folder)
{
    // One file's failure does not stop the others from loading, so the three error texts have to
    // be checked separately.
    LabJackConfig config;
    config.AZTable =
        LoadCalibrationTable(folder + QStringLiteral("/aztable.txt"), &config.azTableError);
    config.ELTable =
        LoadCalibrationTable(folder + QStringLiteral("/alttable.txt"), &config.elTableError);
    LoadPinMap(folder + QStringLiteral("/LJAxis.ini"), config);
    return config;
}

// With the table 5, 4, 3 and a reading of 3.5, the pair 4 and 3 encloses it: 20 - (3.5 - 3) * 10 /
// (4 - 3) gives 15 degrees.
std::optional<double> TableLookup(const QVector<double> &table, float v, Axis axis,
                                  const std::function<void(const QString &)> &report)
{
    if (table.isEmpty())
        return std::nullopt;
    if (static_cast<float>(table.at(0)) < v) {
        if (report)
            report(axis == Axis::AZ ? QStringLiteral("Below 0 AZ detected.")
                                    : QStringLiteral("Below 0 EL detected."));
        // Narrowed in the same way as the entries below, so the equality test hits entry 0 and the
        // result is exactly 0 degrees.
        v = static_cast<float>(table.at(0));
    }
    const qsizetype last = table.size() - 1;
    for (qsizetype i = 0; i < last; ++i) {
        // The reading is a float, so the entries are narrowed before comparing; 4.9 as a double
        // differs from 4.9 as a float, and an exact hit would be missed.
        const float here = static_cast<float>(table.at(i));
        const float next = static_cast<float>(table.at(i + 1));
        // On a flat stretch the lowest angle wins: in 5, 4, 4, 3 a reading of 4 gives 10 degrees,
        // not 20.
        if (here == v)
            return static_cast<double>(i) * 10.0;
        // Both comparisons are strict, so the two entries differ and the divisor cannot be zero.
        if (next < v && here > v)
            return static_cast<double>(i + 1) * 10.0 - (static_cast<double>(v) - table.at(i + 1)) *
                                                           10.0 / (table.at(i) - table.at(i + 1));
    }
    if (static_cast<float>(table.at(last)) == v)
        return static_cast<double>(last) * 10.0;
    // A reading below the last entry ends here, and so does NaN, which fails every comparison
    // above.
    return std::nullopt;
}

double TableVoltage(const QVector<double> &table, double degrees)
{
    if (table.size() < 2)
        return 0.0;
    const qsizetype last = table.size() - 1;
    qsizetype i = ToInteger<qsizetype>(std::floor(degrees / 10.0));
    // Needs the size check above: with two or more entries last - 1 is at least 0, so the clamp
    // bounds are in order and entry i + 1 exists.
    i = std::clamp<qsizetype>(i, 0, last - 1);
    const double fraction = (degrees - static_cast<double>(i) * 10.0) / 10.0;
    return table.at(i) + fraction * (table.at(i + 1) - table.at(i));
}

} // namespace LabJack
