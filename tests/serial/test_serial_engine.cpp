// The serial driver object with its engine against a scripted device on a pseudo-terminal:
// port settings, the reset command, move templates byte for byte, acknowledgements, read
// waits and late replies, reply frames, the motion state, failures and the trace file.
#include "PtyDevice.h"

#include "drivers/common/DriverPort.h"
#include "drivers/common/MemberTable.h"
#include "drivers/serial/Form1.h"
#include "drivers/serial/SerialRotator.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using DriverCommon::DriverError;
using SerialDriver::Form1;
using SerialDriver::SerialRotator;
using SerialTest::PtyDevice;

namespace {

constexpr qint32 kAZ = 1, kEL = 2, kAZLow = 3, kAZHigh = 4, kELLow = 5, kELHigh = 6, kStatus = 7;

struct RecordingPort : DriverCommon::DriverPort
{
    void sendReport(qint32 handle, const QString &text) override { reports.append({handle, text}); }
    void endProgram() override {}
    QStringList on(qint32 handle) const
    {
        QStringList out;
        for (const auto &r : reports) {
            if (r.first == handle)
                out << r.second;
        }
        return out;
    }
    QList<QPair<qint32, QString>> reports;
};

class LocaleScope
{
public:
    explicit LocaleScope(QLocale::Language language) : m_previous(QLocale())
    {
        QLocale::setDefault(QLocale(language));
    }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

QString traceText(const QString &name)
{
    QFile f(Platform::programPath(QStringLiteral("DriverLogs")) + u'/' + name);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<no trace file %1>").arg(f.fileName());
    return QString::fromLatin1(f.readAll());
}

class SerialEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.ok()) << "no pseudo-terminal here";
        fresh();
    }

    // A new driver object (the previous one closes its port).
    void fresh()
    {
        rot.reset();
        port.reports.clear();
        rot = std::make_unique<SerialRotator>(port);
        rot->setAZreportHandle(kAZ);
        rot->setELreportHandle(kEL);
        rot->setAZLimitLowHandle(kAZLow);
        rot->setAZLimitHighHandle(kAZHigh);
        rot->setELLimitLowHandle(kELLow);
        rot->setELLimitHighHandle(kELHigh);
        rot->setStatusReportHandle(kStatus);
    }

    bool connect(const QString &items)
    {
        QString ini = QStringLiteral("COMPORT=") + device.slavePath() + u'|' + items;
        return rot->ConnectToDevice(ini).toBool();
    }

    Form1 &form() { return rot->serialEngine(); }
    QStringList status() const { return port.on(kStatus); }

    // Sends a command that the device must receive, to make sure everything before it
    // has gone out (the port keeps the order).
    QByteArray receivedAfterSentinel()
    {
        form().SendToCOM(QStringLiteral("#END#"));
        EXPECT_TRUE(Platform::waitUntil([&] { return device.received().endsWith("#END#"); },
                                        10000) == Platform::WaitResult::Done);
        QByteArray r = device.received();
        r.chop(5);
        return r;
    }

    PtyDevice device;
    RecordingPort port;
    std::unique_ptr<SerialRotator> rot;
};

TEST_F(SerialEngine, ThePortTakesItsSettingsAndTheResetArrives)
{
    ASSERT_TRUE(connect(QStringLiteral("SETTINGS=4800_E_7_2|COMHANDSHAKING=2|INBUFFERSIZE=2048|"
                                       "OUTBUFFERSIZE=256|RTHRESHOLD=1|STHRESHOLD=0|"
                                       "SAZPRE=AZ|SAZPOST=CHR[13]|SRESET=CHR[27]RCHR[13]|")));
    ASSERT_TRUE(device.waitForBytes(3));
    EXPECT_EQ(device.received(), QByteArray("\x1bR\r"));
    EXPECT_EQ(status(), QStringList{QStringLiteral("Connected")});

    // What the line itself holds (a pseudo-terminal keeps speed, stop bits and flow
    // control; parity and data bits it drops, so those are read from the port object).
    termios t{};
    ASSERT_EQ(::tcgetattr(device.masterFd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B4800));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_EQ(form().port().parity(), QSerialPort::EvenParity);
    EXPECT_EQ(form().port().dataBits(), QSerialPort::Data7);
    EXPECT_EQ(form().port().stopBits(), QSerialPort::TwoStop);
    EXPECT_EQ(form().port().flowControl(), QSerialPort::HardwareControl);
    EXPECT_EQ(form().port().readBufferSize(), 2048);
    EXPECT_EQ(form().portSettings().outBufferSize, 256);
    EXPECT_EQ(form().portSettings().line.baudRate, 4800);

    // Settings change on the open port at once.
    ASSERT_TRUE(connect(QStringLiteral("SETTINGS=19200_N_8_1|COMHANDSHAKING=0|")));
    ASSERT_EQ(::tcgetattr(device.masterFd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);

    // A second connect without SRESET sends no reset; the templates of the first apply.
    device.clearReceived();
    rot->MoveToAZ(10);
    EXPECT_EQ(receivedAfterSentinel(), QByteArray("AZ10\r"));
}

TEST_F(SerialEngine, TheItemsOfTheConnectionString)
{
    // Keys in any case with blanks, items without "=", unknown keys, and a last item
    // without its "|" (lost).
    ASSERT_TRUE(connect(QStringLiteral(" sazpre  = A=B | junk |NOSUCHKEY=1|SAZPOST=CHR[32]|"
                                       "SSTOP=CHR[300]|SAZFORMAT=000")));
    rot->MoveToAZ(7);
    rot->StopMoving(); // SSTOP was emptied by its out-of-range code: nothing goes out
    EXPECT_EQ(receivedAfterSentinel(), QByteArray("A=B7 "));

    fresh();
    QString empty;
    EXPECT_TRUE(rot->ConnectToDevice(empty).toBool());
    EXPECT_EQ(status(), QStringList{QStringLiteral("Connected")});

    // A port number maps to the device its setting names.
    fresh();
    Platform::SaveSetting(QStringLiteral("Horizel1"), QStringLiteral("Serial_Axis_Driver"),
                          QStringLiteral("COM9"), device.slavePath());
    device.clearReceived();
    QString byNumber = QStringLiteral("COMPORT=9|SRESET=R9|");
    ASSERT_TRUE(rot->ConnectToDevice(byNumber).toBool());
    ASSERT_TRUE(device.waitForBytes(2));
    EXPECT_EQ(device.received(), QByteArray("R9"));
}

TEST_F(SerialEngine, ABadItemFailsTheConnectAndSaysWhy)
{
    const char *const bad[] = {
        "SETTINGS=fast_N_8_1|",
        "SETTINGS=9600_N_8_1.5|",
        "COMHANDSHAKING=7|",
        "INBUFFERSIZE=0|",
        "COMPORT=0|",
        "TRACEFILE=../outside.txt|",
        "TRACEFILE=sub/inside.txt|",
        "COMPORT=/dev/no-such-serial-port|SRESET=X|",
        // Pauses and waits beyond a day, or no time at all.
        "AZMOVEDELAY=1e300|",
        "ELMOVEDELAY=-1|",
        "WAITFORAZ=&H7FFFFFFFFFFFFFFF|",
        "WAITFOREL=9223372036854775807|",
        "OUTBUFFERSIZE=2147483648|",
    };
    for (const char *items : bad) {
        fresh();
        EXPECT_FALSE(connect(QString::fromLatin1(items))) << items;
        ASSERT_FALSE(status().isEmpty()) << items;
        EXPECT_TRUE(status().last().startsWith(QStringLiteral("Connect Error: "))) << items;
        EXPECT_FALSE(status().contains(QStringLiteral("Connected"))) << items;
    }
    EXPECT_FALSE(QFile::exists(Platform::programPath(QStringLiteral("outside.txt"))));
}

TEST_F(SerialEngine, MoveTemplatesSendTheExactBytes)
{
    struct Case
    {
        const char *items;
        std::function<void(SerialRotator &)> act;
        QByteArray want;
        QLocale::Language language = QLocale::English;
    };
    const Case cases[] = {
        {"SAZEQUATION=AZIMUTH*10|SAZFORMAT=0000|SAZPRE=P|SAZPOST=CHR[13]|",
         [](SerialRotator &r) { r.MoveToAZ(12.5); }, "P0125\r"},
        {"SAZEQUATION=AZIMUTH*10|SAZFORMAT=0000|SAZPRE=P|SAZPOST=CHR[13]|SELPRE=E|"
         "SELPOST=CHR[13]|",
         [](SerialRotator &r) {
             r.setParkAz(12.5);
             r.setParkEL(45);
             r.Park();
             r.Park();
         },
         "E45\rP0125\rE45\rP0125\r"},
        {"SAZFORMAT=B|SAZPRE=<|SAZPOST=>|", [](SerialRotator &r) { r.MoveToAZ(65); }, "<A>"},
        {"SAZFORMAT=Bb|", [](SerialRotator &r) { r.MoveToAZ(300); }, QByteArray("\x01\x2c", 2)},
        {"SAZFORMAT=bB|", [](SerialRotator &r) { r.MoveToAZ(300); }, QByteArray("\x2c\x01", 2)},
        {"SELFORMAT=Bb|", [](SerialRotator &r) { r.MoveToEL(200); }, QByteArray("\x00\xc8", 2)},
        {"SAZFORMAT=BB|SAZPRE=<|SAZPOST=>|", [](SerialRotator &r) { r.MoveToAZ(12); }, "<>"},
        {"DECIMAL=.|SAZFORMAT=0.00|", [](SerialRotator &r) { r.MoveToAZ(45.25); }, "45.25",
         QLocale::German},
        {"SAZFORMAT=0.00|", [](SerialRotator &r) { r.MoveToAZ(45.25); }, "45,25", QLocale::German},
        {"SAZEQUATION=AZIMUTH*2|", [](SerialRotator &r) { r.MoveToAZ(12.25); }, "24,5",
         QLocale::German},
        {"SELEQUATION=90-ELEVATION|SELPRE=EL|",
         [](SerialRotator &r) { r.setEL(QVariant(QStringLiteral("30.5"))); }, "EL59.5"},
        {"SAZEQUATION=AZIMUTH*10|", [](SerialRotator &r) { r.MoveToAZ(0.00001); }, "0.0001"},
        {"SSTOP=CHR[2]STOP|", [](SerialRotator &r) { r.StopMoving(); }, "\x02STOP"},
        {"SAZPRE=CHR[&H1b]CHR[32]|SAZPOST=CHR[13]CHR[10]|",
         [](SerialRotator &r) { r.MoveToAZ(-5); }, "\x1b -5\r\n"},
    };
    for (const Case &c : cases) {
        LocaleScope scope(c.language);
        fresh();
        device.clearReceived();
        ASSERT_TRUE(connect(QString::fromLatin1(c.items))) << c.items;
        c.act(*rot);
        EXPECT_EQ(receivedAfterSentinel(), c.want) << c.items;
    }
}

TEST_F(SerialEngine, AMoveThatCannotBeMadeFailsTheCallAndSaysSo)
{
    struct Case
    {
        const char *items;
        double value;
        int number;
        const char *statusText;
    };
    const Case cases[] = {
        {"SAZFORMAT=B|SAZPRE=P|SAZPOST=S|", 300, 5, nullptr},
        {"SAZFORMAT=B|SAZPRE=P|SAZPOST=S|", -1, 5, nullptr},
        {"SAZFORMAT=Bb|SAZPRE=P|SAZPOST=S|", 32768, 5, nullptr},
        {"SAZEQUATION=x*AZIMUTH|SAZPRE=P|SAZPOST=S|", 10, 1102,
         "Go to AZ err: Undefined Variable: x  # 1102  cmd: PS"},
        {"SAZEQUATION=AZIMUTH/0|SAZPRE=P|SAZPOST=S|", 10, 11, nullptr},
        {"SAZEQUATION=(AZIMUTH|SAZPRE=P|SAZPOST=S|", 10, 1100,
         "Go to AZ err: Unbalanced parenthesis  # 1100  cmd: PS"},
        // An azimuth move never takes the elevation's position, read or not.
        {"SAZEQUATION=AZIMUTH+ELEVATION|SAZPRE=P|SAZPOST=S|", 10, 1102,
         "Go to AZ err: Undefined Variable: elevation  # 1102  cmd: PS"},
    };
    for (const Case &c : cases) {
        fresh();
        device.clearReceived();
        ASSERT_TRUE(connect(QStringLiteral("AZMOVEDELAY=60000|") + QString::fromLatin1(c.items)));
        try {
            rot->MoveToAZ(c.value);
            ADD_FAILURE() << c.items << " " << c.value << " was sent";
        } catch (const DriverError &e) {
            EXPECT_EQ(e.number, c.number) << c.items;
        }
        ASSERT_FALSE(status().isEmpty());
        EXPECT_TRUE(status().last().startsWith(QStringLiteral("Go to AZ err: "))) << c.items;
        EXPECT_TRUE(status().last().endsWith(QStringLiteral("cmd: PS"))) << c.items;
        if (c.statusText) {
            EXPECT_EQ(status().last(), QString::fromLatin1(c.statusText));
        }
        EXPECT_TRUE(rot->Halted()) << "a move that was never sent is no motion";
        EXPECT_EQ(receivedAfterSentinel(), QByteArray()) << c.items;
    }

    // A port that cannot be opened fails moves, stops and reads alike.
    fresh();
    QString ini = QStringLiteral("COMPORT=/dev/no-such-serial-port|SSTOP=S|SREADAZ=R|");
    ASSERT_TRUE(rot->ConnectToDevice(ini).toBool());
    EXPECT_THROW(rot->MoveToAZ(1), DriverError);
    EXPECT_TRUE(status().last().startsWith(QStringLiteral("Go to AZ err: Cannot open")));
    EXPECT_THROW(rot->StopMoving(), DriverError);
    EXPECT_TRUE(status().last().startsWith(QStringLiteral("Stop err: ")));
    EXPECT_THROW(rot->AZ(), DriverError);
    EXPECT_TRUE(status().last().startsWith(QStringLiteral("ReadAZ Error: ")));
}

TEST_F(SerialEngine, ADeviceThatGoesAwayIsToldAndCommandsFailClearly)
{
    ASSERT_TRUE(connect(QStringLiteral("SAZPRE=P|SRESET=R|")));
    ASSERT_TRUE(device.waitForBytes(1));
    device.unplug();
    EXPECT_EQ(Platform::waitUntil([&] { return !form().port().isOpen(); }, 10000),
              Platform::WaitResult::Done);
    EXPECT_TRUE(status().last().startsWith(QStringLiteral("Port ")));
    EXPECT_TRUE(status().last().contains(QStringLiteral(" lost: ")));
    EXPECT_THROW(rot->MoveToAZ(1), DriverError);
    EXPECT_TRUE(status().last().startsWith(QStringLiteral("Go to AZ err: Cannot open the port")));
    EXPECT_TRUE(rot->Halted());
}

TEST_F(SerialEngine, ReadsWaitForTheReplyAndLateRepliesStillCount)
{
    ASSERT_TRUE(connect(QStringLiteral("AZPRE=AZ|AZPOST=CHR[13]|ELPRE=EL|ELPOST=CHR[13]|"
                                       "SREADAZ=RA|WAITFORAZ=20000|SREADEL=RE|WAITFOREL=0|")));
    // A reply in two chunks, the second a while later, inside the wait.
    device.answer("RA", {QByteArray("AZ12"), QByteArray("3.4\r")}, 100);
    EXPECT_EQ(rot->AZ().toDouble(), 123.4);
    EXPECT_EQ(port.on(kAZ), QStringList{QStringLiteral(" 123.4")});

    // No wait: the read returns at once with the old value; the reply updates it later.
    rot->setEL(5);
    device.answer("RE", QByteArray("EL-7.25\r"));
    EXPECT_EQ(rot->EL().toDouble(), 5.0);
    EXPECT_EQ(Platform::waitUntil([&] { return rot->storedEL().toDouble() == -7.25; }, 10000),
              Platform::WaitResult::Done);
    EXPECT_EQ(port.on(kEL).last(), QStringLiteral("-7.25"));
}

TEST_F(SerialEngine, ASilentDeviceTimesOutWithItsReportAndStaysMoving)
{
    ASSERT_TRUE(connect(QStringLiteral("TRACEFILE=silent.trc|AZPRE=AZ|AZPOST=CHR[13]|"
                                       "SREADAZ=RA|WAITFORAZ=300|AZMOVEDELAY=60000|")));
    rot->setAZ(42);
    EXPECT_FALSE(rot->Halted());
    EXPECT_EQ(rot->AZ().toDouble(), 42.0); // the value last written
    EXPECT_TRUE(status().contains(QStringLiteral("Timed out waiting for AZ reading.")));
    EXPECT_TRUE(traceText(QStringLiteral("silent.trc"))
                    .contains(QStringLiteral("Timed out waiting for AZ reading. \r\n\r\n")));
    EXPECT_FALSE(rot->Halted()) << "a time-out must not make a dead device look arrived";
    // Told once, not at every read while the device stays silent.
    rot->AZ();
    EXPECT_EQ(status().count(QStringLiteral("Timed out waiting for AZ reading.")), 1);
}

// An answer that tells no position ("AZ=nan", "AZ=1e999", "AZ=ERROR", an angle no antenna
// has) is no position 0: the read fails with a message that names the answer, nothing is
// reported as the axis's position, the stored one is dropped, and the status channel is told
// once however often the device answers so. The other axis is not touched by it.
TEST_F(SerialEngine, AnAnswerThatIsNoPositionFailsTheReadAndIsToldOnce)
{
    ASSERT_TRUE(connect(QStringLiteral("AZPRE=AZ=|AZPOST=CHR[13]|ELPRE=EL=|ELPOST=CHR[13]|"
                                       "SREADAZ=RACHR[13]|SREADEL=RECHR[13]|WAITFORAZ=20000|"
                                       "WAITFOREL=0|")));
    QByteArray azAnswer = "123.4";
    QByteArray elAnswer = "45";
    device.onReceived = [&](const QByteArray &chunk) {
        if (chunk.contains("RA\r"))
            device.send("AZ=" + azAnswer + '\r');
        if (chunk.contains("RE\r"))
            device.send("EL=" + elAnswer + '\r');
    };
    EXPECT_EQ(rot->AZ().toDouble(), 123.4);

    const struct
    {
        QByteArray answer;
        const char *message;
    } nonsense[] = {
        {"nan", "AZ unknown: the device answered \"nan\" (not a number)."},
        {"1e999", "AZ unknown: the device answered \"1e999\" (a number beyond every double)."},
        {"ERROR", "AZ unknown: the device answered \"ERROR\" (not a number)."},
        {"", "AZ unknown: the device answered \"\" (not a number)."},
        {"-inf", "AZ unknown: the device answered \"-inf\" (not a number)."},
        {"999", "AZ unknown: the device answered \"999\" (outside -360 to 720)."},
    };
    for (const auto &c : nonsense) {
        SCOPED_TRACE(c.answer.toStdString());
        azAnswer = c.answer;
        const qsizetype reportsBefore = port.on(kAZ).size();
        const qsizetype statusBefore = status().size();
        QElapsedTimer clock;
        clock.start();
        for (int read = 0; read < 3; ++read) {
            try {
                const QVariant v = rot->AZ();
                ADD_FAILURE() << "read as the position " << v.toString().toStdString();
            } catch (const DriverError &e) {
                EXPECT_EQ(e.number, 13);
                EXPECT_EQ(e.description, QString::fromLatin1(c.message));
            }
        }
        EXPECT_LT(clock.elapsed(), 15000) << "a read ends at the answer, not at its wait";
        EXPECT_EQ(port.on(kAZ).size(), reportsBefore) << "no position is reported";
        EXPECT_FALSE(rot->storedAZ().isValid()) << rot->storedAZ().toString().toStdString();
        EXPECT_EQ(status().mid(statusBefore), QStringList{QString::fromLatin1(c.message)});
    }

    // The device tells a position again: the read has it, and the next nonsense is told again.
    azAnswer = "200.5";
    EXPECT_EQ(rot->AZ().toDouble(), 200.5);
    EXPECT_EQ(port.on(kAZ).last(), QStringLiteral(" 200.5"));
    azAnswer = "nan";
    EXPECT_THROW(rot->AZ(), DriverError);
    EXPECT_EQ(status().count(QStringLiteral("AZ unknown: the device answered \"nan\" (not a "
                                            "number).")),
              2);
    azAnswer = "200.5";

    // A read that does not wait: the nonsense comes after it, and fails the reads behind it.
    EXPECT_EQ(rot->EL(), QVariant());
    EXPECT_EQ(Platform::waitUntil([&] { return port.on(kEL).size() == 1; }, 10000),
              Platform::WaitResult::Done);
    EXPECT_EQ(rot->EL().toDouble(), 45.0);
    elAnswer = "ERROR";
    const QString elMessage = QStringLiteral("EL unknown: the device answered \"ERROR\" (not a "
                                             "number).");
    EXPECT_EQ(Platform::waitUntil([&] { return status().contains(elMessage); }, 10000),
              Platform::WaitResult::Done);
    EXPECT_THROW(rot->EL(), DriverError);
    EXPECT_EQ(port.on(kEL), QStringList{QStringLiteral(" 45")});
    EXPECT_EQ(rot->AZ().toDouble(), 200.5) << "the azimuth is still read";
}

// Without a move delay, an axis whose position is read is moving until the position read
// reaches the target, or, once it has begun to change, stays the same (a stall: the rotator
// is told to stop, then the move ends, told); the driver reads it itself while it moves. An
// axis that has not begun to move is starting, not stalled. A device that answers nothing,
// or nonsense, has not arrived.
TEST_F(SerialEngine, AMoveWithoutADelayLastsUntilTheReadPositionArrivesOrStalls)
{
    ASSERT_TRUE(connect(QStringLiteral("SAZPRE=AZ|SAZPOST=CHR[13]|SAZFORMAT=000.0|SSTOP=STOP|"
                                       "AZPRE=AZ=|AZPOST=CHR[13]|SREADAZ=RACHR[13]|"
                                       "WAITFORAZ=5000|")));
    QByteArray azAnswer = "10.0";
    int reads = 0;
    int stops = 0;
    device.onReceived = [&](const QByteArray &chunk) {
        stops += static_cast<int>(chunk.count("STOP"));
        if (!chunk.contains("RA\r"))
            return;
        ++reads;
        if (!azAnswer.isEmpty())
            device.send("AZ=" + azAnswer + '\r');
    };
    auto readsFromNow = [&](int n) {
        const int until = reads + n;
        return Platform::waitUntil([&] { return reads >= until; }, 20000) ==
               Platform::WaitResult::Done;
    };

    rot->MoveToAZ(100);
    ASSERT_TRUE(readsFromNow(3)) << "the driver does not read the moving axis";
    EXPECT_FALSE(rot->Halted()) << "the rotator still stands at 10";
    azAnswer = "99.6"; // within AZerror
    EXPECT_EQ(Platform::waitUntil([&] { return rot->Halted(); }, 10000),
              Platform::WaitResult::Done);
    EXPECT_EQ(stops, 0) << "an arrival needs no stop";

    // Standing still from the command on, for many times StallTrigger reads: a rotator
    // that is still starting (a brake, a ramp) is no stall.
    rot->setStallTrigger(4);
    rot->MoveToAZ(200);
    ASSERT_TRUE(readsFromNow(16));
    EXPECT_FALSE(rot->Halted()) << "a rotator that has not started yet is no stall";
    EXPECT_EQ(stops, 0);

    // Once it has turned, a position that no longer changes, short of the target, is a
    // stall: the rotator is told to stop before the move ends.
    azAnswer = "120.0";
    ASSERT_TRUE(readsFromNow(2));
    azAnswer = "150.0";
    EXPECT_EQ(Platform::waitUntil([&] { return rot->Halted(); }, 20000),
              Platform::WaitResult::Done);
    device.drain();
    EXPECT_EQ(stops, 1) << "Halted before the rotator was told to stop";
    EXPECT_EQ(status().filter(QStringLiteral("stopped moving")),
              QStringList{QStringLiteral("AZ stopped moving at 150, short of 200.")});

    // Silence and nonsense are no arrival and no stall: the move goes on until it is stopped
    // (or its time-out stops it).
    for (const QByteArray &answer : {QByteArray(), QByteArray("nan")}) {
        azAnswer = answer;
        rot->MoveToAZ(300);
        ASSERT_TRUE(readsFromNow(6));
        EXPECT_FALSE(rot->Halted()) << answer.toStdString();
        rot->StopMoving();
        EXPECT_TRUE(rot->Halted());
    }
    EXPECT_FALSE(port.on(kAZ).contains(QStringLiteral(" 0")));
}

// A move that outlasts its time-out, from a device that answers every read: the rotator is
// told to stop and the move ends as timed out, said so; a device that answers is never
// called silent.
TEST_F(SerialEngine, AMoveThatOutlastsItsTimeOutIsStoppedAndSaidSo)
{
    ASSERT_TRUE(connect(QStringLiteral("SAZPRE=AZ|SAZPOST=CHR[13]|SSTOP=STOP|AZPRE=AZ=|"
                                       "AZPOST=CHR[13]|SREADAZ=RACHR[13]|WAITFORAZ=5000|")));
    double at = 10.0;
    int stops = 0;
    device.onReceived = [&](const QByteArray &chunk) {
        stops += static_cast<int>(chunk.count("STOP"));
        if (chunk.contains("RA\r")) {
            at += 0.5; // turning, but slowly
            device.send("AZ=" + QByteArray::number(at, 'f', 1) + '\r');
        }
    };
    rot->setAZTimeOutSeconds(2);
    QElapsedTimer clock;
    clock.start();
    rot->MoveToAZ(300);
    EXPECT_EQ(Platform::waitUntil([&] { return rot->Halted(); }, 10000),
              Platform::WaitResult::Done);
    EXPECT_GE(clock.elapsed(), 1900);
    device.drain();
    EXPECT_EQ(stops, 1) << "Halted before the rotator was told to stop";
    EXPECT_TRUE(status().contains(QStringLiteral("Move timed out after 2 s")))
        << status().join(u'|').toStdString();
    EXPECT_TRUE(status().filter(QStringLiteral("Timed out waiting")).isEmpty());
}

TEST_F(SerialEngine, HaltedFollowsTheMoveDelayAndTheDevicesArrival)
{
    ASSERT_TRUE(connect(QStringLiteral("AZMOVEDELAY=300|ELPRE=EL|ELPOST=CHR[13]|"
                                       "ELMOVEDELAY=60000|")));
    rot->MoveToAZ(10);
    EXPECT_FALSE(rot->Halted());
    EXPECT_EQ(status().last(), QStringLiteral("DELAY:  300"));
    EXPECT_EQ(Platform::waitUntil([&] { return rot->Halted(); }, 20000),
              Platform::WaitResult::Done);

    // Arrival shown by the device's reply ends the move before its delay.
    rot->MoveToEL(45);
    form().handleReceived("EL30\r");
    EXPECT_FALSE(rot->Halted());
    form().handleReceived("EL44.5\r"); // within ELerror 1
    EXPECT_TRUE(rot->Halted());

    // With neither a delay nor a position read nothing tells when the device arrives:
    // done once sent.
    fresh();
    ASSERT_TRUE(connect(QString()));
    rot->MoveToAZ(10);
    EXPECT_TRUE(rot->Halted());
}

TEST_F(SerialEngine, AcknowledgementsAreSwallowedOnlyWhenAwaited)
{
    ASSERT_TRUE(connect(QStringLiteral("TRACEFILE=ack.trc|ACK=OK|SAZPRE=M|AZPRE=AZ|"
                                       "AZPOST=CHR[13]|")));
    device.answer("M10", QByteArray("OK"));
    rot->MoveToAZ(10);
    EXPECT_EQ(
        Platform::waitUntil(
            [] {
                return traceText(QStringLiteral("ack.trc")).contains(QStringLiteral("IN > ACK"));
            },
            10000),
        Platform::WaitResult::Done);
    EXPECT_TRUE(form().receiveBuffer().isEmpty());
    form().handleReceived("OK"); // nothing awaited now: plain received text
    EXPECT_TRUE(traceText(QStringLiteral("ack.trc")).contains(QStringLiteral("IN > OK\r\n")));
}

TEST_F(SerialEngine, ReplyFrames)
{
    ASSERT_TRUE(connect(QStringLiteral("AZPRE=AZ|AZPOST=CHR[13]|ELPRE=EL|ELPOST=CHR[13]|"
                                       "LIMITPRE=L|LIMITPOST=CHR[13]|")));
    // Split over two notifications: one report, on the second, and nothing left.
    form().handleReceived("AZ12");
    EXPECT_TRUE(port.on(kAZ).isEmpty());
    form().handleReceived("3.4\r");
    EXPECT_EQ(port.on(kAZ), QStringList{QStringLiteral(" 123.4")});
    EXPECT_TRUE(form().receiveBuffer().isEmpty());

    // A shared closing text: the elevation first, the azimuth on the next notification.
    form().handleReceived("EL45\rAZ200\r");
    EXPECT_EQ(port.on(kEL), QStringList{QStringLiteral(" 45")});
    EXPECT_EQ(port.on(kAZ).size(), 1);
    form().handleReceived("L11\r");
    EXPECT_EQ(port.on(kAZ).last(), QStringLiteral(" 200"));
    EXPECT_EQ(port.on(kAZLow), QStringList{QStringLiteral("1")});
    form().handleReceived("L40\r");
    EXPECT_EQ(port.on(kELHigh), QStringList{QStringLiteral("0")});

    // Unframed text ending in a closing text does not hold back the frame behind it.
    form().handleReceived("noise\rAZ7\r");
    EXPECT_EQ(port.on(kAZ).last(), QStringLiteral(" 7"));

    // Text that never completes a frame does not pile up.
    form().handleReceived(QByteArray(100000, 'y'));
    EXPECT_LE(form().receiveBuffer().size(), Form1::kReceiveBufferCap);
    form().handleReceived("AZ" + QByteArray(100000, '9'));
    EXPECT_LE(form().receiveBuffer().size(), Form1::kReceiveBufferCap);
    form().handleReceived("\rAZ8\r");
    form().handleReceived("\r");
    EXPECT_EQ(port.on(kAZ).last(), QStringLiteral(" 8"));
}

TEST_F(SerialEngine, ByteRepliesAndRepliesThatCannotBeRead)
{
    ASSERT_TRUE(connect(QStringLiteral("TRACEFILE=bytes.trc|AZPRE=A|AZPOST=CHR[13]|AZFORMAT=Bb|"
                                       "ELPRE=E|ELPOST=CHR[13]|ELFORMAT=B|")));
    form().handleReceived(QByteArray("A\x01\x2c\r", 4));
    EXPECT_EQ(port.on(kAZ), QStringList{QStringLiteral(" 300")});
    form().handleReceived(QByteArray("A\xc8\x01\r", 4)); // high byte above 127
    form().handleReceived(QByteArray("E\r", 2));         // no byte at all
    EXPECT_EQ(port.on(kAZ).size(), 1);
    EXPECT_TRUE(port.on(kEL).isEmpty());
    EXPECT_EQ(traceText(QStringLiteral("bytes.trc")).count(QStringLiteral("Reply dropped")), 2);
}

TEST_F(SerialEngine, TheTraceFileIsByteExact)
{
    ASSERT_TRUE(connect(QStringLiteral("TRACEFILE=serial.trc|ACK=CHR[6]|SAZPRE=P|SAZPOST=CHR[13]|"
                                       "AZPRE=AZ|AZPOST=CHR[13]|SREADAZ=RA|WAITFORAZ=20000|"
                                       "SETTINGS=9600_N_8_1|AZMOVEDELAY=1500|SRESET=Z|")));
    device.answer("P10\r", QByteArray("\x06"));
    device.answer("RA", QByteArray("AZ10\r"));
    rot->MoveToAZ(10);
    ASSERT_EQ(
        Platform::waitUntil(
            [] {
                return traceText(QStringLiteral("serial.trc")).contains(QStringLiteral("IN > ACK"));
            },
            10000),
        Platform::WaitResult::Done);
    EXPECT_EQ(rot->AZ().toDouble(), 10.0);
    rot->DisconnectFromDevice();

    const QString want = QStringLiteral("DEVICE INI> ACK = CHR[6]\r\n\r\n"
                                        "DEVICE INI> SAZPRE = P\r\n\r\n"
                                        "DEVICE INI> SAZPOST = CHR[13]\r\n\r\n"
                                        "DEVICE INI> AZPRE = AZ\r\n\r\n"
                                        "DEVICE INI> AZPOST = CHR[13]\r\n\r\n"
                                        "DEVICE INI> SREADAZ = RA\r\n\r\n"
                                        "DEVICE INI> WAITFORAZ = 20000\r\n\r\n"
                                        "DEVICE INI> SETTINGS = 9600,N,8,1\r\n\r\n"
                                        "DEVICE INI> AZMOVEDELAY = 1500\r\n\r\n"
                                        "DEVICE INI> SRESET = Z\r\n\r\n"
                                        "OUT > Z\r\n\r\n"
                                        "OUT > P10\r\r\n\r\n"
                                        "IN > ACK\r\n\r\n"
                                        "OUT > RA\r\n\r\n"
                                        "IN > AZ10\r\r\n\r\n"
                                        "DISCONNECT ISSUED\r\n");
    EXPECT_EQ(traceText(QStringLiteral("serial.trc")), want);
    EXPECT_TRUE(status().contains(QStringLiteral("DELAY:  1500")));

    // "[DATE]" twice becomes the same twelve digits; an empty read command is traced.
    fresh();
    ASSERT_TRUE(connect(QStringLiteral("TRACEFILE=s[DATE]_[DATE].trc|")));
    rot->AZ();
    const QStringList files = QDir(Platform::programPath(QStringLiteral("DriverLogs")))
                                  .entryList({QStringLiteral("s*_*.trc")});
    ASSERT_EQ(files.size(), 1);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^s(\\d{12})_(\\d{12})\\.trc$")).match(files.first());
    ASSERT_TRUE(m.hasMatch()) << files.first().toStdString();
    EXPECT_EQ(m.captured(1), m.captured(2));
    EXPECT_EQ(traceText(files.first()), QStringLiteral("OUT > SREADAZ not specified.\r\n\r\n"));
}

} // namespace
