// The keyword table over a real loopback link: every keyword with its reply, the status
// burst, and the cutting of lines as they arrive.
#include "ControlPointTestSupport.h"

#include "telescope/TaskRecord.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace CpTest;

namespace {

const QString kMarkerQuery = QStringLiteral("TASKPOINTER?");
const QString kMarkerReply = QStringLiteral("TASKPOINTER: -1");

// Sends `line`, then a marker query, and returns what came back before the marker's reply.
QStringList exchange(Client &client, const QString &line)
{
    const int from = client.lines.size();
    client.send(line);
    client.send(kMarkerQuery);
    const int marker = client.waitFor(kMarkerReply, 5000, from);
    EXPECT_GE(marker, 0) << line.toStdString()
                         << " got: " << client.since(from).join("|").toStdString();
    return client.lines.mid(from, marker < 0 ? -1 : marker - from);
}

// Sends `line`, whose answer ends with a status burst, and returns the answer.
QStringList burstExchange(Client &client, const QString &line)
{
    const int from = client.lines.size();
    client.send(line);
    const int end = client.waitForPrefix(QStringLiteral("NSBW: "), 5000, from);
    EXPECT_GE(end, 0) << line.toStdString();
    return client.lines.mid(from, end < 0 ? -1 : end - from + 1);
}

// The instant the status bursts of these cases are sent at.
const QDateTime kBurstTime(QDate(2026, 12, 18), QTime(6, 30, 15), QTimeZone::utc());

QStringList burstWithoutDriver(ControlPoint::Core &core, const QString &taz = {},
                               const QString &tel = {})
{
    auto helper = [&](const char *m) {
        return PlainNumberText(core.astroHelper()->get(QString::fromLatin1(m)).toDouble());
    };
    // No driver has reported a position: none is sent, nor an RA/Dec for it; the time is the
    // clock's, as "TIME?" answers it.
    return {"MOVING:False",
            "DRIVERID:",
            "MOVE:False",
            "TAZ:" + taz,
            "TEL:" + tel,
            "NUMTASKS: 0",
            "CURRENTTASKNUM: -1",
            "RUNNINGTASKS:0",
            "AZERR:  0",
            "ELERR:  0",
            "LATITUDE: " + helper("lat"),
            "LONGITUDE: " + helper("LNG"),
            "TIME: 2026-12-18 06:30:15",
            "EWBW:  0",
            "NSBW:  0"};
}

} // namespace

TEST(Protocol, StatusBurstInItsFixedOrder)
{
    PinnedClock pinned(kBurstTime);
    ControlPointUnderTest cp;
    auto client = cp.loggedOnClient();
    // The burst after the log-on.
    const int accepted = client->lines.indexOf("MSG:Log On Accepted.");
    EXPECT_EQ(client->lines.mid(accepted + 2, 15), burstWithoutDriver(cp.core));
    // And on request. A move word without a driver is refused and changes nothing: the
    // requested position the burst shows stays empty.
    EXPECT_EQ(exchange(*client, "AZIMUTH:123.5"), QStringList{"MSG:No driver loaded."});
    EXPECT_EQ(burstExchange(*client, "STATUS?"), burstWithoutDriver(cp.core));
}

TEST(Protocol, EveryKeywordWithItsReply)
{
    ControlPointUnderTest cp;
    QSignalSpy exits(&cp.core, &ControlPoint::Core::exitRequested);
    auto client = cp.loggedOnClient();
    const QString zone = PlainNumberText(cp.core.astroHelper()->call("GetTimeZone").toDouble());
    const struct
    {
        const char *line;
        QStringList reply;
    } cases[] = {
        {"AZIMUTH?", {}}, // no position reported: none to tell
        {"ELEVATION?", {}},
        {"EWBW?", {}}, // no beam width set: no reply at all
        {"NSBW?", {}},
        {"MOVE?", {"MOVE:False"}},
        {"DRIVERID?", {"DRIVERID:"}},
        {"RA?", {}}, // nor an RA/Dec for it
        {"DEC?", {}},
        {"tAZ?", {"tAZ:0.000"}},
        {"tEL?", {"tEL:0.000"}},
        {"RUNNINGTASKS?", {"RUNNINGTASKS:0"}},
        {"NUMTASKS?", {"NUMTASKS: 0"}},
        {"CURRENTTASK?", {}}, // no current task
        {"CURRENTTASKNUM?", {"CURRENTTASKNUM:-1"}},
        {"PNUM?", {}},
        {"TASKLIST?", {"NUMTASKS:0"}},
        {"TELESCOPENAME?", {"TELESCOPENAME: NONE"}},
        {"AZERR?", {"AZERR:  0"}},
        {"ELERR?", {"ELERR:  0"}},
        {"TIMEZONE?", {"TIMEZONE: " + zone}},
        // No driver: each move word is refused with one line, and the requested position
        // stays.
        {"AZIMUTH:200.25", {"MSG:No driver loaded."}},
        {"tAZ?", {"tAZ:0.000"}},
        {"ELEVATION:  45.5", {"MSG:No driver loaded."}},
        {"tEL?", {"tEL:0.000"}},
        // A value that is not one number is refused as such.
        {"ELEVATION:abc", {"MSG:ELEVATION not a number: abc"}},
        {"ELEVATION:  12.5xyz", {"MSG:ELEVATION not a number: 12.5xyz"}},
        {"tEL?", {"tEL:0.000"}},
        {"MOVEAZEL:", {"MSG:No driver loaded."}},
        {"MOVEAZ:", {"MSG:No driver loaded."}},
        {"MOVEEL:", {"MSG:No driver loaded."}},
        {"TRA:12.5", {}},
        {"TDEC:-5", {}},
        {"RA:6.5", {}},
        {"DEC:-20.25", {}},
        {"PLANETNUM:3", {}},
        {"EPHEMERIS:anything", {}},
        {"LATITUDE:52.5", {}},
        {"LATITUDE?", {"LATITUDE:  52.5"}},
        {"LONGITUDE:355.25", {}},
        {"LONGITUDE?", {"LONGITUDE:  355.25"}},
        {"STOP:", {}},
        {"CLEARTASKS:", {}},
        {"ADDTASK: 1\tAZEL\tIMMEDIATE\t00:00:00\tIMMEDIATE\t00:00:00\t-1\t0\t0\t45\t180\tTrue\t"
         "False\t127.0.0.1\t3266\tpw\t\tFalse\tFalse\tTrue\tAZEL\t0\t0\t0\t0\t",
         {"MSG:No driver loaded."}},
        {"RUNTASKS:", {"MSG:No driver loaded."}},
        {"STOPTASKS:", {"MSG:No Tasks Running at Control Point.", "RUNNINGTASKS:0"}},
        {"status?", {}}, // other letter case: ignored
        {"xSTATUS?", {}},
        {"NAME:Dish ", {}},
        {"TELESCOPENAME?", {"TELESCOPENAME: Dish "}},
        {"UNLOADCP", {}}, // allowed: handled below through the exit request
    };
    for (const auto &c : cases) {
        if (QLatin1String(c.line) == QLatin1String("UNLOADCP"))
            cp.core.RemoteShutDownAllowed = false;
        EXPECT_EQ(exchange(*client, QString::fromLatin1(c.line)), c.reply) << c.line;
    }
    EXPECT_EQ(exits.count(), 0);
    EXPECT_DOUBLE_EQ(cp.core.TargetRA, 12.5);
    EXPECT_DOUBLE_EQ(cp.core.TargetDec, -5);
    EXPECT_DOUBLE_EQ(cp.core.astroHelper()->get("RA").toDouble(), 6.5);
    EXPECT_DOUBLE_EQ(cp.core.astroHelper()->get("Dec").toDouble(), -20.25);
    EXPECT_EQ(cp.core.panel().LBLLat, "Lat:52:30:00.0");
    EXPECT_EQ(cp.core.panel().LBLLng, "Lng:355:15:00.0");
    EXPECT_EQ(cp.core.panel().txtAZin, "");

    // TIME? answers the control point's UT clock as date text.
    const QStringList time = exchange(*client, "TIME?");
    ASSERT_EQ(time.size(), 1);
    EXPECT_TRUE(QRegularExpression("^TIME: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(time.first())
                    .hasMatch())
        << time.first().toStdString();

    // The status burst also answers a bad telescope name, which never leaves its folder.
    for (const char *name : {"Nope", "../Telescopes/Nope", "/etc/passwd"}) {
        const QStringList reply =
            burstExchange(*client, "TELESCOPENAME:" + QString::fromLatin1(name));
        ASSERT_FALSE(reply.isEmpty()) << name;
        EXPECT_EQ(reply.first(), "MSG:Could not find " + QString::fromLatin1(name));
        EXPECT_EQ(reply.value(1), "MOVING:False");
        EXPECT_EQ(reply.size(), 16); // the burst without a position
    }

    // "UNLOADCP" with remote shut-down allowed: the run is stopped (once), the telescope
    // unloaded, and the program asked to end; nothing behind it is obeyed, neither what
    // came in the same reading nor what comes while the unload is under way.
    cp.core.RemoteShutDownAllowed = true;
    const int from = client->lines.size();
    client->sendRaw("UNLOADCP\r\nNUMTASKS?\r\n");
    ASSERT_GE(client->waitFor("MSG: Unloading Telescope from Control Point....", 5000, from), 0);
    client->sendRaw("NUMTASKS?\r\n");
    ASSERT_GE(client->waitFor("MSG: Driver unloaded.", 5000, from), 0);
    client->sendRaw("NUMTASKS?\r\n");
    client->settle();
    EXPECT_EQ(exits.count(), 1);
    EXPECT_EQ(client->since(from),
              (QStringList{"MSG: Unloading Telescope from Control Point....",
                           "MSG:No Tasks Running at Control Point.", "RUNNINGTASKS:0",
                           "DRIVERID:", "MSG: Telescope Unloaded.", "MSG: Driver unloaded."}));
}

TEST(Protocol, SplitJoinedAndOversizeLines)
{
    ControlPointUnderTest cp;
    auto client = cp.loggedOnClient();
    int from = client->lines.size();
    // Two lines in one packet, and a line split over packets.
    client->sendRaw("NUMTASKS?\r\nRUNNINGTASKS?\r\nTELESC");
    client->settle();
    client->sendRaw("OPENAME?\r");
    ASSERT_GE(client->waitFor("TELESCOPENAME: NONE", 5000, from), 0);
    EXPECT_EQ(client->since(from),
              (QStringList{"NUMTASKS: 0", "RUNNINGTASKS:0", "TELESCOPENAME: NONE"}));

    // An oversize line is dropped whole; the link stays and the next line is served.
    from = client->lines.size();
    client->sendRaw("NAME:" + QByteArray(20000, 'x'));
    client->settle();
    client->sendRaw(QByteArray(20000, 'y') + "\r\nNUMTASKS?\r\n");
    ASSERT_GE(client->waitFor("NUMTASKS: 0", 5000, from), 0);
    EXPECT_EQ(client->since(from), QStringList{"NUMTASKS: 0"});
    EXPECT_TRUE(client->connected());
    EXPECT_EQ(cp.core.TelescopeName, "NONE");
}

TEST(Protocol, LogHoldsLinesButNoPassword)
{
    ControlPointUnderTest cp([] {
        setting("KeepLog", "True");
        setting("ControlPW", "Pw1234");
    });
    auto client = cp.connectClient();
    ASSERT_TRUE(client->logOn("Pw1234"));
    exchange(*client,
             "ADDTASK: 1\tAZEL\tIMMEDIATE\t00:00:00\tIMMEDIATE\t00:00:00\t-1\t0\t0\t45\t"
             "180\tTrue\tTrue\t127.0.0.1\t3266\tchartpw\t\tFalse\tFalse\tTrue\tAZEL\t0\t0\t0\t0\t");
    QFile log(cp.core.LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // One line per entry, no empty line between them.
    EXPECT_TRUE(QRegularExpression("^\\d{12}  Control Point Started\\.\r\n\\d{12}  ")
                    .match(QString::fromLatin1(text))
                    .hasMatch())
        << text.toStdString();
    EXPECT_FALSE(text.contains("\r\n\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("TASKPOINTER?"));
    EXPECT_TRUE(text.contains("\t*******\t"));
    EXPECT_FALSE(text.contains("chartpw"));
    EXPECT_FALSE(text.contains("Pw1234"));
}

namespace {

// The lines of an exchange without the position lines the runner sends every second.
std::string withoutTicks(const QStringList &lines)
{
    static const QRegularExpression tick(QStringLiteral("^(AZ|EL):"));
    QStringList kept = lines;
    kept.removeIf([](const QString &l) { return tick.match(l).hasMatch(); });
    return kept.join('|').toStdString();
}

} // namespace

// Every numeric word of the protocol with the values a hostile or broken client may send:
// not a number, the infinities, ±1e300, beyond a double, the integer limits, nothing, and
// text that is no number or more than one. A value in its word's range is taken as before;
// anything else is answered with the reason, stored nowhere and sent to no driver, and
// the control point goes on answering.
// Move words of thousands of digits that end in a letter, as a hostile or broken client
// sends them: each is refused as not a number, and 200 of them take the control point a
// moment, not seconds (their reading once took time in the square of their length).
// Measured generously: with the client on loopback the whole exchange takes far less.
TEST(Protocol, LongNumberWordsAreRefusedInAMoment)
{
    LoadedTelescope scope;
    Client &client = *scope.client;
    const QString word =
        QStringLiteral("AZIMUTH:") + QString(4000, QLatin1Char('9')) + QLatin1Char('x');
    QByteArray burst;
    for (int k = 0; k < 200; ++k)
        burst += word.toLatin1() + "\r\n";
    const int from = client.lines.size();
    QElapsedTimer clock;
    clock.start();
    client.sendRaw(burst);
    client.send(kMarkerQuery);
    ASSERT_GE(client.waitFor(kMarkerReply, 20000, from), 0);
    EXPECT_LT(clock.elapsed(), 1000);
    const QStringList refused =
        client.since(from).filter(QStringLiteral("MSG:AZIMUTH not a number: 9999"));
    EXPECT_EQ(refused.size(), 200);
    EXPECT_EQ(scope.cp.core.RequestedAZ.degrees(), 0.0);
}

TEST(Protocol, NumericWordsAtTheLimits)
{
    LoadedTelescope scope;
    ControlPoint::Core &core = scope.cp.core;
    Client &client = *scope.client;
    const QStringList values = {"NaN",
                                "Infinity",
                                "-Infinity",
                                "1e300",
                                "-1e300",
                                "1e400",
                                "2147483647",
                                "-2147483648",
                                "9223372036854775807",
                                "-9223372036854775808"};
    const struct
    {
        const char *word;
        double min, max;
    } words[] = {{"AZIMUTH", -360, 720}, {"ELEVATION", -90, 180}, {"TRA", 0, 24},
                 {"TDEC", -90, 90},      {"RA", 0, 24},           {"DEC", -90, 90},
                 {"LATITUDE", -90, 90},  {"LONGITUDE", -360, 360}};
    // What the words set, as the control point then holds it.
    const auto state = [&core] {
        Platform::LateBound &h = *core.astroHelper();
        return QStringList{PlainNumberText(core.RequestedAZ),
                           PlainNumberText(core.RequestedEL),
                           PlainNumberText(core.TargetRA),
                           PlainNumberText(core.TargetDec),
                           h.get("RA").toString(),
                           h.get("Dec").toString(),
                           h.get("lat").toString(),
                           h.get("LNG").toString(),
                           PlainNumberText(core.LATITUDE),
                           PlainNumberText(core.LONGITUDE)};
    };
    // Besides those, texts that are not one number: none of them is read as 0, nor as the
    // number they begin with.
    const QStringList notNumbers = {"", "abc", "nan", "inf", "-inf", "12abc", "12,5", "1 2", "--5"};
    for (const auto &w : words) {
        for (const QString &value : values + notNumbers) {
            const QString line = QString::fromLatin1(w.word) + QLatin1Char(':') + value;
            SCOPED_TRACE(line.toStdString());
            // Only a number is taken, and one beyond a double is refused.
            const bool isNumber = !notNumbers.contains(value) &&
                                  value.at(value.startsWith(QLatin1Char('-')) ? 1 : 0).isDigit();
            const double read = isNumber ? value.toDouble() : 0.0;
            const bool inRange = isNumber && value != "1e400" && read >= w.min && read <= w.max;
            const QStringList before = state();
            const qsizetype logBefore = scope.fakeLog().size();
            QStringList reply = exchange(client, line);
            reply.removeIf([](const QString &l) {
                return l.startsWith(QLatin1String("AZ:")) || l.startsWith(QLatin1String("EL:"));
            });
            const QString refusal = QStringLiteral("MSG:") + QString::fromLatin1(w.word) +
                                    QStringLiteral(" out of range: ");
            if (inRange) {
                EXPECT_TRUE(reply.filter(refusal).isEmpty()) << reply.join('|').toStdString();
                continue;
            }
            ASSERT_EQ(reply.size(), 1) << reply.join('|').toStdString();
            // Text that is no number is refused as not a number, a number as out of range.
            const QString why =
                notNumbers.contains(value) || !IsNumberText(value)
                    ? QStringLiteral("MSG:") + QString::fromLatin1(w.word) +
                          QStringLiteral(" not a number: ") + value
                    : refusal + value + QStringLiteral(" (allowed %1 to %2)").arg(w.min).arg(w.max);
            EXPECT_EQ(reply.first().toStdString(), why.toStdString());
            EXPECT_EQ(state(), before);
            EXPECT_EQ(scope.fakeLogSince(logBefore), "");
        }
    }
    // The edges themselves are taken.
    EXPECT_EQ(withoutTicks(exchange(client, "LATITUDE:-90")), "");
    EXPECT_EQ(withoutTicks(exchange(client, "LONGITUDE:360")), "");
    EXPECT_EQ(withoutTicks(exchange(client, "TRA:24")), "");
    EXPECT_DOUBLE_EQ(core.LATITUDE, -90);
    EXPECT_DOUBLE_EQ(core.LONGITUDE, 360);
    EXPECT_DOUBLE_EQ(core.TargetRA, 24);
    EXPECT_EQ(core.panel().LBLLat, "Lat:-90:00:00.0");
    EXPECT_TRUE(client.connected());

    // A task record's numbers: a position no task can have refuses the record whole.
    const QString good = "ADDTASK: 1\tRADEC\tUT\t01:00:00\tDURATION\t00:10:00\t-1\t%1\t%2\t45\t"
                         "180\tFalse\tFalse\t127.0.0.1\t3266\t\t\tFalse\tFalse\tFalse\tX\t0\t0\t0\t"
                         "0\t";
    for (const auto &[ra, dec, why] :
         {std::tuple{"1e300", "10", "RA out of range: 1E+300 (allowed 0 to 24)"},
          std::tuple{"5", "-1e300", "Decl out of range: -1E+300 (allowed -90 to 90)"},
          std::tuple{"25", "10", "RA out of range: 25 (allowed 0 to 24)"}}) {
        SCOPED_TRACE(why);
        EXPECT_EQ(withoutTicks(exchange(
                      client, good.arg(QString::fromLatin1(ra), QString::fromLatin1(dec)))),
                  "MSG:Task record refused: " + std::string(why));
        EXPECT_EQ(core.Tasks.size(), 1u);
    }
    EXPECT_EQ(withoutTicks(exchange(client, good.arg("5", "10"))), "");
    EXPECT_EQ(core.Tasks.size(), 2u);
    // A position that is not one number refuses the record too: it is not read as 0, nor
    // as the number it begins with.
    for (const auto &[ra, dec, why] :
         {std::tuple{"", "10", "RA out of range:  (allowed 0 to 24)"},
          std::tuple{"abc", "10", "RA out of range: abc (allowed 0 to 24)"},
          std::tuple{"5", "12abc", "Decl out of range: 12abc (allowed -90 to 90)"},
          std::tuple{"nan", "10", "RA out of range: nan (allowed 0 to 24)"}}) {
        SCOPED_TRACE(why);
        EXPECT_EQ(withoutTicks(exchange(
                      client, good.arg(QString::fromLatin1(ra), QString::fromLatin1(dec)))),
                  "MSG:Task record refused: " + std::string(why));
        EXPECT_EQ(core.Tasks[1]->ra, 5.0);
        EXPECT_EQ(core.Tasks[1]->dec, 10.0);
    }

    // Every numeric field of a task record with the same values: the record is refused
    // with its reason, or taken with its numbers inside their fields, so that the record
    // the control point would send back reads again. No index makes the list grow by more
    // than one, and the control point goes on answering. (An index without digits reads 0,
    // the task run at once, as it always has; it is left out here.)
    const QStringList sound = QString(good.arg("5", "10")).mid(8).split('\t');
    const int numericFields[] = {0, 3, 5, 6, 7, 8, 9, 10, 14, 21, 22, 23, 24};
    for (const int at : numericFields) {
        for (const QString &value : values) {
            const bool digits = value.contains(QRegularExpression(QStringLiteral("[0-9]")));
            if (at == 0 && !digits)
                continue;
            QStringList fields = sound;
            fields[at] = value;
            const QString line = "ADDTASK:" + fields.join('\t');
            SCOPED_TRACE(line.toStdString());
            const QStringList reply = exchange(client, line).filter(QStringLiteral("MSG:"));
            // An index no list holds, a planet code or port beyond its type and a position
            // beyond a double are refused. (Start and stop values are times as text, and a
            // channel outside 0..8 is left off.)
            const bool beyondDouble = value == "1e400";
            const bool mustRefuse =
                at == 0 || (at == 6 && digits) ||
                (at == 14 && digits && value != "2147483647" && value != "-2147483648") ||
                (at >= 7 && at <= 10 && (beyondDouble || !digits));
            if (!reply.isEmpty() || mustRefuse) {
                ASSERT_EQ(reply.size(), 1) << reply.join('|').toStdString();
                EXPECT_TRUE(reply.first().startsWith(QStringLiteral("MSG:Task record refused: ")))
                    << reply.first().toStdString();
                EXPECT_EQ(core.Tasks.size(), 2u);
                continue;
            }
            ASSERT_EQ(core.Tasks.size(), 2u);
            const Telescope::clsRotatorTask &t = *core.Tasks[1];
            EXPECT_TRUE(t.ra >= 0 && t.ra <= 24) << t.ra;
            EXPECT_TRUE(t.dec >= -90 && t.dec <= 90) << t.dec;
            EXPECT_TRUE(t.EL >= -90 && t.EL <= 180) << t.EL;
            EXPECT_TRUE(t.AZ >= -360 && t.AZ <= 720) << t.AZ;
            const Telescope::TaskRecord::Parsed back =
                Telescope::TaskRecord::parse(Telescope::TaskRecord::format(QString(), 1, t));
            EXPECT_TRUE(back.ok) << back.error.toStdString();
            EXPECT_EQ(Telescope::TaskRecord::format(QString(), 1, back.task),
                      Telescope::TaskRecord::format(QString(), 1, t));
        }
    }
    EXPECT_EQ(withoutTicks(exchange(client, good.arg("5", "10"))), "");
    EXPECT_EQ(core.Tasks[1]->ra, 5.0);
    EXPECT_TRUE(client.connected());
}
