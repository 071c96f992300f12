// The LabJack driver's configuration: pin-map lines, levels, the pin map file and the
// calibration tables with the voltage-to-degrees lookup.
#include "drivers/labjack/LabJackConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace LabJack;

namespace {

// ASSERT_TRUE may only be used in a function returning void, and its failure leaves this function
// alone: the caller carries on without the file. The file is closed on return, so a loader called
// next finds all the bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Puts a pin into one comparable string of kind, channel and active level, so that "1/6/0" is kind
// 1, channel 6, active level 0.
QString pinText(const PinAssignment &p)
{
    return QStringLiteral("%1/%2/%3").arg(p.LineKind).arg(p.Channel).arg(p.ActiveLevel);
}

// Gives each test its own temporary folder. Calling load() again within a test replaces the same
// LJAxis.ini and fills a new LabJackConfig, so nothing carries over from the earlier call.
class PinMapFile : public ::testing::Test
{
protected:
    LabJackConfig load(const QByteArray &ini)
    {
        const QString path = dir.path() + QStringLiteral("/LJAxis.ini");
        writeFile(path, ini);
        LabJackConfig c;
        LoadPinMap(path, c);
        return c;
    }
    QTemporaryDir dir;
};

} // namespace

TEST(LabJackParseState, OrderOfTests)
{
    // The rows with two level words fix which one wins: "1=ON" beats "0=ON", and "0=ON" beats
    // "1=>" although it asks for the other level. Matching is by case, so "1=on" is not
    // recognised, and a text without any known word gives 0.
    const struct
    {
        const char *text;
        qint32 want;
    } cases[] = {
        {"1=ON 0=ON", 1}, {"0=ON 1=>", 0}, {"1=on", 0}, {"X 1=>", 1},
        {"0=>", 0},       {"", 0},         {"0=ON", 0}, {"AZ MOTOR D3 1=ON", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseState(QString::fromLatin1(c.text)), c.want) << c.text;
}

TEST(LabJackParsePinSpec, Groups)
{
    const struct
    {
        const char *line;
        bool ok;
        qint32 kind, number; // the values after the call; they start at 7, 9
    } cases[] = {
        {"AZ MOTOR D3 1=ON", true, 1, 3},
        {"EL DIRECTION IO2 0=>", true, 0, 2},
        {"READ AZ AI3", true, 0, 3},
        {"  AZ DIRECTION IO1 1=>", true, 1, 0}, // " D" inside the phrase, from the fifth char
        {"AZ DIRECTION IO1 1=>", true, 0, 1},   // the phrase's own " D" is passed over
        {"LIMIT EL MAX D12 0=ON", true, 1, 12},
        {"AZ MOTOR D7", false, 7, 9},  // no blank after the number: damaged
        {"AZ MOTOR 1=ON", true, 7, 9}, // no pin: unchanged
        {"EL MO", true, 7, 9},         // fewer than six characters
        {"READ EL IOX", true, 0, 0},   // the digit is not a number: 0
    };
    for (const auto &c : cases) {
        // No row can parse to kind 7 or number 9, so finding them after the call proves that the
        // outputs were not written. That holds for the damaged line as well as for lines without a
        // pin.
        qint32 kind = 7, number = 9;
        EXPECT_EQ(ParsePinSpec(QString::fromLatin1(c.line), kind, number), c.ok) << c.line;
        EXPECT_EQ(kind, c.kind) << c.line;
        EXPECT_EQ(number, c.number) << c.line;
    }
}

TEST_F(PinMapFile, LinesSetPinsLevelsAndDeviceNumber)
{
    // The fifth line names both READ AZ and AZ MOTOR, and the motor phrase wins: it sets the motor
    // pin to D6, and the read channel does not become 6. The last line is too short to hold any
    // phrase and is passed over without an error.
    const LabJackConfig c = load("az motor d3 1=on\r\n"
                                 "EL DIRECTION IO2 0=>\r\n"
                                 "; LIMIT AZ MIN D1 1=ON\r\n"
                                 " ; LIMIT AZ MAX D1 1=ON\r\n"
                                 "READ AZ AZ MOTOR D6 0=ON\r\n"
                                 "LIMIT EL MIN D4 1=ON\r\n"
                                 "LIMIT EL MAX D5 0=ON\r\n"
                                 "READ EL AI2\r\n"
                                 "LJ NUM 2\r\n"
                                 "x\r\n");
    EXPECT_TRUE(c.pinMapError.isEmpty()) << c.pinMapError.toStdString();
    // A later line for the same function overwrites the earlier one.
    EXPECT_EQ(pinText(c.AZMotorPin), QStringLiteral("1/6/0"));
    EXPECT_EQ(pinText(c.ELDirectionPin), QStringLiteral("0/2/0"));
    EXPECT_EQ(pinText(c.AZDirectionPin), QStringLiteral("0/0/1")); // default level 1
    EXPECT_EQ(pinText(c.AZMinPin), QStringLiteral("0/-1/1"));      // the comment set nothing
    EXPECT_EQ(pinText(c.AZMaxPin), QStringLiteral("1/1/1"));       // ";" not in column one
    EXPECT_EQ(pinText(c.ELMinPin), QStringLiteral("1/4/1"));
    EXPECT_EQ(pinText(c.ELMaxPin), QStringLiteral("1/5/0"));
    EXPECT_EQ(c.AZReadChannel, 0);
    EXPECT_EQ(c.ELReadChannel, 2);
    EXPECT_EQ(c.DeviceNumber, 2);
    // No DEVICE line was given, so no device is chosen.
    EXPECT_EQ(c.device, DeviceKind::None);
}

TEST_F(PinMapFile, DeviceNumberForms)
{
    // The phrase without a number gives device 0, which differs from the -1 of a file that has no
    // such line at all.
    EXPECT_EQ(load("LJ NUM\r\n").DeviceNumber, 0);
    // The equals sign is not skipped here, so what follows the phrase does not read as a number
    // and gives 0, not 2.
    EXPECT_EQ(load("LJ NUM = 2\r\n").DeviceNumber, 0);
    EXPECT_EQ(load("LJ NUM 3\r\n").DeviceNumber, 3);
    EXPECT_EQ(load("; nothing\r\n").DeviceNumber, -1);
}

TEST_F(PinMapFile, DamagedOrMissingFileIsAnErrorNamingTheFile)
{
    // The second line has no blank after its pin number, which counts as damage and stops the
    // reading. The first line's pin stays set, and the third line is never reached.
    LabJackConfig c = load("AZ MOTOR D3 1=ON\r\nAZ MOTOR D7\r\nEL MOTOR D2 1=ON\r\n");
    EXPECT_TRUE(c.pinMapError.contains(QStringLiteral("LJAxis.ini")));
    EXPECT_TRUE(c.pinMapError.contains(QStringLiteral("Line 2")));
    EXPECT_EQ(pinText(c.AZMotorPin), QStringLiteral("1/3/1")); // read before the failure
    EXPECT_EQ(pinText(c.ELMotorPin), QStringLiteral("0/0/0")); // never read

    // An empty file is an error and not an empty pin map.
    c = load("");
    EXPECT_TRUE(c.pinMapError.startsWith(
        QStringLiteral("Could not load INI for mapping LJ pins to rotator functions.")));

    // LoadPinMap is called directly because load() would create the file first.
    LabJackConfig missing;
    LoadPinMap(dir.path() + QStringLiteral("/none.ini"), missing);
    EXPECT_TRUE(missing.pinMapError.contains(QStringLiteral("none.ini")));
    EXPECT_EQ(missing.AZMinPin.Channel, 0); // the defaults were never applied
}

TEST_F(PinMapFile, DeviceAndSimulatorLines)
{
    // Unlike LJ NUM, the simulator items accept an equals sign before the number, as the time
    // scale of 20 shows.
    const LabJackConfig c = load("DEVICE SIMULATOR\r\n"
                                 "sim speed 5\r\n"
                                 "SIM TIME SCALE = 20\r\n"
                                 "SIM READ MS 3\r\n"
                                 "SIM EL START 10\r\n"
                                 "SIM EL STALL 30\r\n"
                                 "SIM EL HIGH END 50\r\n"
                                 "SIM AZ LOW END -5\r\n");
    EXPECT_TRUE(c.pinMapError.isEmpty());
    EXPECT_EQ(c.device, DeviceKind::Simulator);
    EXPECT_EQ(c.sim.speedDegPerSec, 5.0);
    EXPECT_EQ(c.sim.timeScale, 20.0);
    EXPECT_EQ(c.sim.readMs, 3);
    EXPECT_EQ(c.sim.elStart, 10.0);
    EXPECT_EQ(c.sim.elStall, 30.0);
    EXPECT_EQ(c.sim.elHighEnd, 50.0);
    EXPECT_EQ(c.sim.azLowEnd, -5.0);
    // An item the file does not mention stays without a value, so it can be told apart from one
    // set to 0.
    EXPECT_FALSE(c.sim.azStall.has_value());
    // A pin phrase in a line wins over our own words.
    EXPECT_EQ(load("DEVICE SIMULATOR LJ NUM 4\r\n").device, DeviceKind::None);

    // A number outside its item's field fails the file, naming the item and the line.
    for (const char *line : {"SIM SPEED 1e300", "SIM READ MS 2147483648", "SIM AZ START -1e300",
                             "SIM EL HIGH END 1e400", "SIM TIME SCALE -1"}) {
        const LabJackConfig bad = load("DEVICE SIMULATOR\r\n" + QByteArray(line) + "\r\n");
        EXPECT_TRUE(bad.pinMapError.contains(QStringLiteral("Line 2: ") +
                                             QString::fromLatin1(line).section(' ', 0, -2) +
                                             QStringLiteral(" out of range")))
            << bad.pinMapError.toStdString();
    }
}

TEST(LabJackTable, LoadRefusesWhatCannotBeRead)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/alttable.txt");
    QString error;
    // Text after the number is ignored, and the blank line at the end adds no entry.
    writeFile(path, "4.0\r\n3.5 V\r\n3.0\r\n\r\n");
    EXPECT_EQ(LoadCalibrationTable(path, &error), (QVector<double>{4.0, 3.5, 3.0}));
    EXPECT_TRUE(error.isEmpty());

    // A table needs at least two voltages, each strictly below the one before; two equal ones
    // would leave a voltage without a single angle. The range is checked apart from the order: the
    // last row does fall, yet its first line is refused.
    const struct
    {
        const char *bytes;
        const char *why;
    } bad[] = {
        {"", "Input past end of file"},
        {"4.0\r\n", "at least two"},
        {"1.0\r\n2.0\r\n3.0\r\n", "must fall"},
        {"3.0\r\n3.0\r\n", "must fall"},
        {"4.0\r\n1e300\r\n", "Line 2: voltage out of range: 1E+300"},
        {"-1e300\r\n-2e300\r\n", "Line 1: voltage out of range"},
    };
    for (const auto &b : bad) {
        writeFile(path, b.bytes);
        EXPECT_TRUE(LoadCalibrationTable(path, &error).isEmpty()) << b.bytes;
        EXPECT_TRUE(error.startsWith(QStringLiteral("Could not load alt/az tables"))) << b.bytes;
        EXPECT_TRUE(error.contains(path)) << b.bytes;
        EXPECT_TRUE(error.contains(QLatin1String(b.why))) << error.toStdString();
    }
    // No aztable.txt was written to this folder, so this is the missing file case, and the error
    // must still name the file.
    EXPECT_TRUE(
        LoadCalibrationTable(dir.path() + QStringLiteral("/aztable.txt"), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("aztable.txt")));
}

TEST(LabJackTable, LookupInterpolatesAndReportsBothEnds)
{
    QVector<double> el;
    for (int i = 0; i < 10; ++i)
        el.append(4.0 - 0.5 * i); // 4.0 V at 0 degrees ... -0.5 V at 90
    QStringList reports;
    auto report = [&reports](const QString &t) { reports.append(t); };
    // Entries stand 10 degrees apart, and a voltage between two of them is placed in proportion.
    // For 3.75 V, halfway between 4.0 V at 0 degrees and 3.5 V at 10, that gives 5; 0.25 V lies
    // halfway between 70 and 80 and gives 75. The two ends differ: above the first voltage the
    // answer is held at 0 and reported, while below the last there is no value and no report.
    const struct
    {
        float volts;
        std::optional<double> want;
        const char *text;
    } cases[] = {
        {3.75f, 5.0, nullptr},
        {3.5f, 10.0, nullptr},
        {4.0f, 0.0, nullptr},
        {4.2f, 0.0, "Below 0 EL detected."},
        {-0.5f, 90.0, nullptr}, // the last entry gives its own value
        {-0.75f, std::nullopt, nullptr},
        {0.25f, 75.0, nullptr},
    };
    for (const auto &c : cases) {
        reports.clear();
        const std::optional<double> got = TableLookup(el, c.volts, Axis::EL, report);
        // This has to stop the test on a mismatch, because got is dereferenced next.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.volts;
        if (c.want) {
            EXPECT_NEAR(*got, *c.want, 1e-9) << c.volts;
        }
        EXPECT_EQ(reports, c.text ? QStringList{QString::fromLatin1(c.text)} : QStringList())
            << c.volts;
    }
    reports.clear();
    // The report names the axis that was passed in.
    EXPECT_EQ(TableLookup({5.0, 4.0}, 6.0f, Axis::AZ, report), 0.0);
    EXPECT_EQ(reports, QStringList{QStringLiteral("Below 0 AZ detected.")});
}

TEST(LabJackTable, VoltageRoundTrip)
{
    // The steps are uneven, 1.0, 1.5, 0.5 and 5.0 V, so taking the wrong segment gives a wrong
    // angle. For 33.3 degrees the voltage is 7.0 - 0.33 * 5.0 = 5.35, and the way back gives 30 +
    // 1.65 / 5.0 * 10 = 33.3.
    const QVector<double> az = {10.0, 9.0, 7.5, 7.0, 2.0};
    for (double deg : {0.0, 3.0, 10.0, 17.5, 33.3, 40.0}) {
        const auto back =
            TableLookup(az, static_cast<float>(TableVoltage(az, deg)), Axis::AZ, nullptr);
        ASSERT_TRUE(back.has_value()) << deg;
        // The voltage passes through a float on the way back, so the tolerance is much wider than
        // for the pure double results below.
        EXPECT_NEAR(*back, deg, 1e-4) << deg;
    }
    // Beyond the ends the voltage runs on along the end segments.
    EXPECT_NEAR(TableVoltage(az, -10.0), 11.0, 1e-12);
    // The last segment falls 5 V in 10 degrees, so 5 degrees past the end of the table the voltage
    // is 2.0 - 2.5 = -0.5.
    EXPECT_NEAR(TableVoltage(az, 45.0), -0.5, 1e-12);
    // Far beyond them too: the segment is found for any position, however large.
    EXPECT_DOUBLE_EQ(TableVoltage(az, 1e300), 7.0 + (1e300 - 30.0) / 10.0 * -5.0);
    EXPECT_DOUBLE_EQ(TableVoltage(az, -1e300), 10.0 + -1e300 / 10.0 * -1.0);
    // A position that is not a number comes back as NaN and is not turned into a voltage from the
    // table.
    EXPECT_TRUE(std::isnan(TableVoltage(az, std::numeric_limits<double>::quiet_NaN())));
}
