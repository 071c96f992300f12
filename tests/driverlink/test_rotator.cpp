// The common driver class in this process: defaults, park, positions, connection, the
// reply router and the report channel, the member table and the motion state, against a
// recording port and an engine that records what it is told.
#include "drivers/common/DriverPort.h"
#include "drivers/common/RotatorEngine.h"
#include "drivers/common/clsRotator.h"
#include "platform/Wait.h"
#include "platform/driverlink/DriverProtocol.h"

#include <QLocale>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using DriverCommon::clsRotator;
using DriverCommon::DriverError;

namespace {

constexpr qint32 kAZ = 11, kEL = 12, kAZLow = 13, kAZHigh = 14, kELLow = 15, kELHigh = 16,
                 kStatus = 17;

struct RecordingPort : DriverCommon::DriverPort
{
    void sendReport(qint32 handle, const QString &text) override { reports.append({handle, text}); }
    void endProgram() override { ended = true; }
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
    bool ended = false;
};

// Records each operation; a read answers only when told what to answer.
struct RecordingEngine : DriverCommon::RotatorEngine
{
    void SetCaller(clsRotator *o) override { owner = o; }
    bool Connect(QString &ini) override
    {
        log.append(QStringLiteral("Connect ") + ini);
        if (!connectError.isEmpty())
            throw DriverError{5, connectError};
        return connectResult;
    }
    void Disconnect() override { log.append(QStringLiteral("Disconnect")); }
    void StopMoving() override
    {
        log.append(QStringLiteral("StopMoving"));
        if (stopFails)
            throw DriverError{8020, QStringLiteral("port closed")};
    }
    void GotoAZ(const QVariant &v) override
    {
        if (gotoFails)
            throw DriverError{8020, QStringLiteral("port closed")};
        log.append(QStringLiteral("GotoAZ ") + v.toString());
    }
    void GotoEL(const QVariant &v) override
    {
        log.append(QStringLiteral("GotoEL ") + v.toString());
    }
    void ReadAZ() override
    {
        log.append(QStringLiteral("ReadAZ"));
        if (!azAnswer.isEmpty())
            owner->AcceptMsg(azAnswer);
    }
    void ReadEL() override { log.append(QStringLiteral("ReadEL")); }

    clsRotator *owner = nullptr;
    QStringList log;
    QString azAnswer;
    QString connectError;
    bool connectResult = true;
    bool stopFails = false;
    bool gotoFails = false;
};

class Rotator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rot = std::make_unique<clsRotator>(
            port, QStringLiteral("SERIAL "), 2, 0, 0,
            QStringLiteral("SERIAL Driver connection request failed: "));
        auto e = std::make_unique<RecordingEngine>();
        engine = e.get();
        rot->setEngine(std::move(e));
    }
    void giveHandles()
    {
        rot->setAZreportHandle(kAZ);
        rot->setELreportHandle(kEL);
        rot->setAZLimitLowHandle(kAZLow);
        rot->setAZLimitHighHandle(kAZHigh);
        rot->setELLimitLowHandle(kELLow);
        rot->setELLimitHighHandle(kELHigh);
        rot->setStatusReportHandle(kStatus);
    }
    QVariant get(const char *name) { return rot->members().invokeGet(QString::fromLatin1(name)); }
    void let(const char *name, const QVariant &v)
    {
        rot->members().invokeLet(QString::fromLatin1(name), v);
    }
    QVariant call(const char *name, const QVariantList &a = {})
    {
        return rot->members().invokeCall(QString::fromLatin1(name), a);
    }
    int errorOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const DriverError &e) {
            return e.number;
        }
        return 0;
    }

    RecordingPort port;
    RecordingEngine *engine = nullptr;
    std::unique_ptr<clsRotator> rot;
};

} // namespace

TEST_F(Rotator, ANewDriverAnswersItsDefaults)
{
    struct Case
    {
        const char *member;
        QVariant want;
    };
    const Case cases[] = {
        {"Halted", true},
        {"ParkAz", 0.0},
        {"ParkEL", 90.0},
        {"AZmin", 0.0},
        {"AZrange", 360.0},
        {"ELmin", 0.0},
        {"ELrange", 90.0},
        {"AZerror", 1.0},
        {"ELerror", 1.0},
        {"StallTrigger", 25},
        {"AZTimeOutSeconds", 0.0},
        {"ELTimeOutSeconds", 0.0},
        {"Tracking", 0},
        {"AtPark", false},
        {"Async", false},
        {"CanCalibrate", false},
        {"AlignmentMode", QVariant()},
        {"MoveInc", QVariant()},
        {"AZmotorOn", false},
        {"ELmotorDirection", false},
        {"Latitude", 0.0},
        {"Longitude", 0.0},
        {"Identity", QStringLiteral("SERIAL 02.00.000")},
    };
    for (const Case &c : cases) {
        const QVariant got = get(c.member);
        EXPECT_EQ(got.typeId(), c.want.typeId()) << c.member;
        EXPECT_EQ(got, c.want) << c.member;
    }
}

TEST_F(Rotator, MembersAreFoundWithoutRegardToCaseAndMissingOnesFailAs438)
{
    EXPECT_EQ(get("halted"), QVariant(true));
    EXPECT_NO_THROW(call("Shutdown"));
    EXPECT_TRUE(port.ended);
    EXPECT_EQ(errorOf([&] { call("Calibrate"); }), DriverProtocol::kErrMissingMember);
    EXPECT_EQ(errorOf([&] { get("MoveToRadec"); }), DriverProtocol::kErrMissingMember);
    EXPECT_EQ(errorOf([&] { let("Identity", 1); }), DriverProtocol::kErrMissingMember); // read-only
    EXPECT_EQ(errorOf([&] { get("AZreportHandle"); }),
              DriverProtocol::kErrMissingMember); // write-only
    EXPECT_EQ(errorOf([&] { call("MoveToAZ"); }), DriverProtocol::kErrWrongArguments);
    EXPECT_EQ(errorOf([&] { call("MoveToAZEL", {1}); }), DriverProtocol::kErrWrongArguments);
    EXPECT_EQ(errorOf([&] { let("ParkAz", QStringLiteral("north")); }),
              DriverProtocol::kErrTypeMismatch);
    EXPECT_EQ(errorOf([&] { let("StallTrigger", 1e12); }), DriverProtocol::kErrOverflow);
    // A driver without a member: the host's call fails as a missing member.
    rot->members().remove(QStringLiteral("Tracking"));
    EXPECT_EQ(errorOf([&] { let("Tracking", 1); }), DriverProtocol::kErrMissingMember);
}

TEST_F(Rotator, StoredPropertiesTakeTheHostsValuesWithAPoint)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    let("ParkAz", QStringLiteral("180.5"));
    let("ELmin", 5);
    let("AZmotorOn", QStringLiteral("true"));
    let("StallTrigger", 2.5); // halves go to the even neighbour
    let("Halted", false);
    QLocale::setDefault(saved);
    EXPECT_EQ(get("ParkAz"), QVariant(180.5));
    EXPECT_EQ(get("ELmin"), QVariant(5.0));
    EXPECT_EQ(get("AZmotorOn"), QVariant(true));
    EXPECT_EQ(get("StallTrigger"), QVariant(2));
}

TEST_F(Rotator, ValuesTheDriversKeepNothingOf)
{
    let("LimitSwitchAZCWval", 5);
    EXPECT_FALSE(get("LimitSwitchAZCWval").isValid());
    let("Async", true);
    EXPECT_EQ(get("Async"), QVariant(false));
    EXPECT_NO_THROW(call("FireRotatorMsg", {QStringLiteral("hello")}));
}

TEST_F(Rotator, ParkMovesElevationFirstThenAzimuthAndMarksParked)
{
    let("ParkAz", 180.0);
    let("ParkEL", 45.0);
    call("Park");
    EXPECT_EQ(engine->log,
              (QStringList{QStringLiteral("GotoEL 45"), QStringLiteral("GotoAZ 180")}));
    EXPECT_EQ(get("AtPark"), QVariant(true));
    call("UnPark");
    EXPECT_EQ(get("AtPark"), QVariant(false));
}

TEST_F(Rotator, PositionsSetAndRead)
{
    // A device that never answers: the value written is what a read returns.
    let("AZ", 123.4);
    EXPECT_EQ(get("AZ"), QVariant(123.4));
    EXPECT_EQ(rot->AZtarget(), QVariant(123.4));
    // Both axes at once leave the stored values and the targets alone.
    call("MoveToAZEL", {10, 20});
    EXPECT_EQ(get("AZ"), QVariant(123.4));
    EXPECT_TRUE(rot->storedEL().isNull());
    EXPECT_EQ(rot->AZtarget(), QVariant(123.4));
    EXPECT_EQ(engine->log.mid(0, 5),
              (QStringList{QStringLiteral("GotoAZ 123.4"), QStringLiteral("ReadAZ"),
                           QStringLiteral("GotoAZ 10"), QStringLiteral("GotoEL 20"),
                           QStringLiteral("ReadAZ")}));
    // A device that answers inside the read: the read returns the fresh value and the
    // host's receiver has it before the read returns.
    giveHandles();
    engine->azAnswer = QStringLiteral("AZ  200.25");
    port.reports.clear();
    EXPECT_EQ(get("AZ"), QVariant(200.25));
    ASSERT_EQ(port.reports.size(), 1);
    EXPECT_EQ(port.reports.at(0), qMakePair(kAZ, QStringLiteral(" 200.25")));
}

TEST_F(Rotator, ConnectPassesTheStringAndReportsAFailure)
{
    giveHandles();
    EXPECT_EQ(call("ConnectToDevice", {QStringLiteral("COMPORT=3|")}), QVariant(true));
    EXPECT_EQ(engine->log.last(), QStringLiteral("Connect COMPORT=3|"));
    engine->connectResult = false;
    EXPECT_EQ(call("ConnectToDevice", {QString()}), QVariant(false));
    EXPECT_TRUE(port.reports.isEmpty());
    engine->connectError = QStringLiteral("D");
    EXPECT_EQ(call("ConnectToDevice", {QStringLiteral("x")}), QVariant(false));
    ASSERT_EQ(port.reports.size(), 1);
    EXPECT_EQ(port.reports.at(0),
              qMakePair(kStatus, QStringLiteral("SERIAL Driver connection request failed: D")));
}

TEST_F(Rotator, ShutDownStopsTheDeviceClosesItsLinkThenEndsTheProgram)
{
    engine->stopFails = true; // a failing stop does not keep the program alive
    call("ShutDown");
    EXPECT_EQ(engine->log,
              (QStringList{QStringLiteral("StopMoving"), QStringLiteral("Disconnect")}));
    EXPECT_TRUE(port.ended);
}

TEST_F(Rotator, AcceptMsgRoutesRepliesToTheirReceivers)
{
    giveHandles();
    struct Case
    {
        const char *text;
        qint32 handle; // 0: nothing reported
        const char *report;
    };
    const Case cases[] = {
        {"AZ 123.40", kAZ, " 123.4"},
        {"EL -0.5", kEL, "-.5"},
        {"AZ  12", kAZ, " 12"},
        // An answer that is no number is no position 0: the axis is unknown, and told so.
        {"AZ abc", kStatus, "AZ unknown: the device answered \"abc\" (not a number)."},
        {"AZ nan", kStatus, "AZ unknown: the device answered \"nan\" (not a number)."},
        {"EL 1e999", kStatus, "EL unknown: the device answered \"1e999\" (not a number)."},
        {"EL ERROR", kStatus, "EL unknown: the device answered \"ERROR\" (not a number)."},
        {"AZ &H1F", kAZ, " 31"},
        {"EL 1 2.5", kEL, " 12.5"},
        {"el 10", kStatus, "el 10"},
        {"LIM 21", kAZHigh, "1"},
        {"LIM 11", kAZLow, "1"},
        {"LIM 30", kELLow, "0"},
        {"LIM 41", kELHigh, "1"},
        {"LIM 51", 0, ""},
        {"LIM 2x", kAZHigh, "0"},
        {"LIM 1", kStatus, "LIM 1"},
        {"LIM 123", kStatus, "LIM 123"},
        {"ACK", 0, ""},
        {"", 0, ""},
        {"Connected", kStatus, "Connected"},
        {"DELAY:  1500", kStatus, "DELAY:  1500"},
        {"Caf\xc3\xa9 \xe2\x82\xac \xe2\x9c\x93", kStatus,
         "Caf\xc3\xa9 \xe2\x82\xac ?"}, // outside the code page: "?"
    };
    for (const Case &c : cases) {
        port.reports.clear();
        rot->AcceptMsg(QString::fromUtf8(c.text));
        if (c.handle == 0) {
            EXPECT_TRUE(port.reports.isEmpty()) << c.text;
            continue;
        }
        ASSERT_EQ(port.reports.size(), 1) << c.text;
        EXPECT_EQ(port.reports.at(0).first, c.handle) << c.text;
        EXPECT_EQ(port.reports.at(0).second, QString::fromUtf8(c.report)) << c.text;
    }
    rot->AcceptMsg(QStringLiteral("AZ 123.40"));
    EXPECT_EQ(rot->storedAZ(), QVariant(123.4));
    rot->AcceptMsg(QStringLiteral("EL junk"));
    EXPECT_EQ(rot->storedEL(), QVariant()) << "no position, not 0";

    // Read after read of the same nonsense: each read fails naming the answer, the status
    // channel is told once; a position ends it.
    port.reports.clear();
    engine->azAnswer = QStringLiteral("AZ nan");
    for (int read = 0; read < 3; ++read) {
        try {
            get("AZ");
            ADD_FAILURE() << "a read of nonsense succeeded";
        } catch (const DriverError &e) {
            EXPECT_EQ(e.number, 13);
            EXPECT_EQ(e.description,
                      QStringLiteral("AZ unknown: the device answered \"nan\" (not a number)."));
        }
    }
    EXPECT_EQ(port.on(kStatus), QStringList{QStringLiteral(
                                    "AZ unknown: the device answered \"nan\" (not a number).")});
    EXPECT_TRUE(port.on(kAZ).isEmpty());
    engine->azAnswer = QStringLiteral("AZ 200");
    EXPECT_EQ(get("AZ"), QVariant(200.0));
    EXPECT_EQ(port.on(kAZ), QStringList{QStringLiteral(" 200")});
}

TEST_F(Rotator, ReportsGoNowhereUntilTheHostGivesAHandle)
{
    rot->AcceptMsg(QStringLiteral("Connected"));
    rot->AcceptMsg(QStringLiteral("AZ 5"));
    EXPECT_TRUE(port.reports.isEmpty());
    EXPECT_EQ(rot->storedAZ(), QVariant(5.0));
    let("StatusReportHandle", kStatus);
    rot->AcceptMsg(QStringLiteral("Connected"));
    rot->AcceptMsg(QStringLiteral("Connected")); // a repeat is a report of its own
    EXPECT_EQ(port.reports.size(), 2);
    let("StatusReportHandle", 0);
    rot->AcceptMsg(QStringLiteral("Connected"));
    EXPECT_EQ(port.reports.size(), 2);
}

TEST_F(Rotator, TwoDecimalFormHasAPointWhateverTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(clsRotator::twoDecimalText(12.345), QStringLiteral("12.35"));
    EXPECT_EQ(clsRotator::twoDecimalText(-0.5), QStringLiteral("-0.50"));
    EXPECT_EQ(clsRotator::twoDecimalText(359.999), QStringLiteral("360.00"));
    QLocale::setDefault(saved);
}

TEST_F(Rotator, HaltedSaysWhetherAnAxisMoves)
{
    // Nothing moves: a host's False is accepted, then corrected.
    let("Halted", false);
    EXPECT_EQ(get("Halted"), QVariant(true));
    // A move makes it False until the device says the axis has stopped.
    let("AZ", 100.0);
    EXPECT_EQ(get("Halted"), QVariant(false));
    let("Halted", true); // the host cannot declare a moving axis still
    EXPECT_EQ(get("Halted"), QVariant(false));
    rot->motionEnded(clsRotator::Axis::AZ);
    EXPECT_EQ(get("Halted"), QVariant(true));
    // A stop ends every move.
    call("MoveToAZEL", {1, 2});
    EXPECT_EQ(get("Halted"), QVariant(false));
    call("StopMoving");
    EXPECT_EQ(get("Halted"), QVariant(true));
    // A command that never went out starts no move, and ends none that is under way.
    engine->gotoFails = true;
    EXPECT_EQ(errorOf([&] { call("MoveToAZ", {5}); }), 8020);
    EXPECT_EQ(get("Halted"), QVariant(true));
    engine->gotoFails = false;
    let("AZ", 6.0);
    engine->gotoFails = true;
    EXPECT_EQ(errorOf([&] { call("MoveToAZ", {7}); }), 8020);
    EXPECT_EQ(get("Halted"), QVariant(false)) << "the move to 6 goes on";
}

TEST_F(Rotator, AMoveThatNeverEndsIsStoppedAtItsTimeOut)
{
    let("ELTimeOutSeconds", 0.05);
    let("EL", 30.0);
    EXPECT_EQ(get("Halted"), QVariant(false));
    const auto r = Platform::waitUntil(
        [&] { return rot->members().invokeGet(QStringLiteral("Halted")).toBool(); }, 10000);
    EXPECT_EQ(r, Platform::WaitResult::Done);
    EXPECT_EQ(engine->log.last(), QStringLiteral("StopMoving"));
    // A stop that fails still ends the move (the host hears of the failure).
    giveHandles();
    engine->stopFails = true;
    let("EL", 40.0);
    EXPECT_EQ(Platform::waitUntil([&] { return !rot->isMoving(); }, 10000),
              Platform::WaitResult::Done);
    ASSERT_GE(port.reports.size(), 2);
    EXPECT_EQ(port.reports.mid(port.reports.size() - 2),
              (QList<QPair<qint32, QString>>{
                  {kStatus, QStringLiteral("Stop after a move time-out failed: port closed")},
                  {kStatus, QStringLiteral("Move timed out after 0.05 s")}}));
}

// Every number the host writes is held to its field before anything keeps it or passes it
// to the device: NaN and the infinities, ±1e300 and the integer limits are refused with
// error 380 naming the member and the value (a value that is no number with 13, a whole
// number beyond 32 bits with 6). A position the device replies outside its field is told
// on the status channel and never kept.
TEST_F(Rotator, NumbersOutsideTheirFieldsNeverReachTheDevice)
{
    giveHandles();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QVariant values[] = {nan,
                               inf,
                               -inf,
                               1e300,
                               -1e300,
                               2147483647.0,
                               -2147483648.0,
                               QStringLiteral("1e300"),
                               QStringLiteral("NaN")};
    const char *properties[] = {"AZ",
                                "EL",
                                "ParkAz",
                                "ParkEL",
                                "AZTimeOutSeconds",
                                "ELTimeOutSeconds",
                                "AZerror",
                                "ELerror",
                                "AZmin",
                                "AZrange",
                                "ELmin",
                                "ELrange",
                                "Latitude",
                                "Longitude"};
    for (const char *member : properties) {
        for (const QVariant &v : values) {
            SCOPED_TRACE(std::string(member) + " " + v.toString().toStdString());
            const QVariant before = get(member);
            engine->log.clear();
            const int error = errorOf([&] { let(member, v); });
            const bool noNumber = v.typeId() == QMetaType::QString && v.toString() == "NaN";
            EXPECT_EQ(error, noNumber ? 13 : (std::isfinite(v.toDouble()) ? 380 : 6));
            // The device heard nothing but position reads.
            engine->log.removeAll(QStringLiteral("ReadAZ"));
            engine->log.removeAll(QStringLiteral("ReadEL"));
            EXPECT_TRUE(engine->log.isEmpty()) << engine->log.join('|').toStdString();
            if (QByteArray(member) != "AZ" && QByteArray(member) != "EL") {
                EXPECT_EQ(get(member), before);
            }
        }
    }
    for (const char *method : {"MoveToAZ", "MoveToEL"}) {
        engine->log.clear();
        EXPECT_EQ(errorOf([&] { call(method, {1e300}); }), 380) << method;
        EXPECT_TRUE(engine->log.isEmpty());
    }
    EXPECT_EQ(errorOf([&] { call("MoveToAZEL", {10, -1e300}); }), 380);
    EXPECT_TRUE(engine->log.isEmpty());
    EXPECT_EQ(get("Halted"), QVariant(true));
    try {
        let("Latitude", -1e300);
        ADD_FAILURE() << "no refusal";
    } catch (const DriverError &e) {
        EXPECT_EQ(e.description.toStdString(),
                  "Latitude out of range: -1E+300 (allowed -90 to 90)");
    }
    // Whole-number members: beyond 32 bits overflows, the limits themselves are taken.
    EXPECT_EQ(errorOf([&] { let("StallTrigger", 2147483648.0); }), 6);
    let("StallTrigger", -2147483648.0);
    EXPECT_EQ(get("StallTrigger"), QVariant(std::numeric_limits<qint32>::min()));
    // The edges of a field are taken.
    let("Latitude", -90);
    let("AZ", 720);
    EXPECT_EQ(get("Latitude"), QVariant(-90.0));

    // The device's replies.
    let("AZ", 100);
    port.reports.clear();
    for (const char *reply :
         {"AZ 1e300", "AZ -1e300", "EL 1e300", "AZ &HFFFFFFFF", "AZ 1e5000", "EL -1e4933"})
        rot->AcceptMsg(QString::fromLatin1(reply));
    ASSERT_EQ(port.reports.size(), 6);
    EXPECT_EQ(port.reports.at(0),
              qMakePair(kStatus, QStringLiteral("AZ unknown: the device answered \"1e300\" "
                                                "(outside -360 to 720).")));
    for (const auto &r : std::as_const(port.reports))
        EXPECT_EQ(r.first, kStatus);
    // Neither the refused value nor the one written before is the antenna's position now.
    EXPECT_EQ(errorOf([&] { get("AZ"); }), 13);
    EXPECT_EQ(rot->storedAZ(), QVariant());
}
