// The keyword table over a real loopback link: every keyword with its reply, the status
// burst, and the cutting of lines as they arrive.
#include "ControlPointTestSupport.h"

#include "text/NumberText.h"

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

QStringList burstWithoutDriver(ControlPoint::Core &core, const QString &taz = {},
                               const QString &tel = {})
{
    auto helper = [&](const char *m) {
        return PlainNumberText(core.astroHelper()->get(QString::fromLatin1(m)).toDouble());
    };
    return {"MOVING:False",
            "ELEVATION:" + PlainNumberText(core.ActualEL),
            "AZIMUTH:" + PlainNumberText(core.ActualAZ),
            "DRIVERID:",
            "MOVE:False",
            "RA:" + helper("RA"),
            "DEC:" + helper("Dec"),
            "TAZ:" + taz,
            "TEL:" + tel,
            "NUMTASKS: 0",
            "CURRENTTASKNUM: -1",
            "RUNNINGTASKS:0",
            "AZERR:  0",
            "ELERR:  0",
            "LATITUDE: " + helper("lat"),
            "LONGITUDE: " + helper("LNG"),
            "TIME: " + helper("UTDate"),
            "EWBW:  0",
            "NSBW:  0"};
}

} // namespace

TEST(Protocol, StatusBurstInItsFixedOrder)
{
    ControlPointUnderTest cp;
    auto client = cp.loggedOnClient();
    // The burst after the log-on.
    const int accepted = client->lines.indexOf("MSG:Log On Accepted.");
    EXPECT_EQ(client->lines.mid(accepted + 2, 19), burstWithoutDriver(cp.core));
    // And on request, with the requested position as its boxes show it.
    EXPECT_EQ(exchange(*client, "AZIMUTH:123.5"), QStringList());
    EXPECT_EQ(burstExchange(*client, "STATUS?"), burstWithoutDriver(cp.core, "123.5", ""));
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
        {"AZIMUTH?", {"AZIMUTH: 0"}},
        {"ELEVATION?", {"ELEVATION: 0"}},
        {"EWBW?", {}}, // no beam width set: no reply at all
        {"NSBW?", {}},
        {"MOVE?", {"MOVE:False"}},
        {"DRIVERID?", {"DRIVERID:"}},
        {"RA?", {"RA:0.000"}},
        {"DEC?", {"DEC:0.000"}},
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
        {"AZIMUTH:200.25", {}},
        {"tAZ?", {"tAZ:200.250"}},
        {"ELEVATION:abc", {}}, // no number reads as 0
        {"tEL?", {"tEL:0.000"}},
        {"ELEVATION:  45.5xyz", {}},
        {"tEL?", {"tEL:45.500"}},
        {"MOVEAZEL:", {}},
        {"MOVEAZ:", {}},
        {"MOVEEL:", {}},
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
    EXPECT_EQ(cp.core.panel().txtAZin, "200.25");

    // TIME? answers the helper's UT clock as date text.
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
        EXPECT_EQ(reply.size(), 20);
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
    EXPECT_TRUE(QRegularExpression("^\\d{12}  Control Point Started\\.\r\n\r\n")
                    .match(QString::fromLatin1(text))
                    .hasMatch());
    EXPECT_TRUE(text.contains("TASKPOINTER?"));
    EXPECT_TRUE(text.contains("\t*******\t"));
    EXPECT_FALSE(text.contains("chartpw"));
    EXPECT_FALSE(text.contains("Pw1234"));
}
