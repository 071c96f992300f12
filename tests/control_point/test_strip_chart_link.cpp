// The control point's strip-chart link, with its real administration control against a
// scripted strip-chart program on loopback: the set-up sequence, the channel feed, the
// end of the link, the failures and their texts, and the communication log.
#include "ControlPointTestSupport.h"
#include "FullListener.h"
#include "StripChartServer.h"

#include "admin_control/TrendmillAdmin1.h"
#include "text/NumberText.h"

#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

#include <set>

using namespace CpTest;

namespace {

using Frame = StripChartServer::Frame;

// A strip-chart program behind the scripted server: it keeps a chart state, answers each
// request with its status as the real program does, and keeps silent on the codes a
// test names.
class ChartProgram
{
public:
    explicit ChartProgram(StripChartServer &server) : m_server(server)
    {
        server.onFrame = [this](const Frame &f) { answer(f); };
    }

    bool running = false;
    bool published = false;
    QByteArray mode = "Stand Alone";
    std::set<int> silentOn;
    // When set, the answer to starting the chart instead of a status.
    QByteArray startReply;

    QByteArray statusText() const
    {
        return QByteArray(running ? "Chart Is Running" : "Chart Is Stopped") + ", " + mode + ", " +
               (published ? "Is Published" : "Not Published");
    }

private:
    void answer(const Frame &f)
    {
        if (silentOn.count(f.code))
            return;
        switch (f.code) {
        case 5002:
            m_server.send(StripChartServer::frame(1004));
            return;
        case 5005:
            running = false;
            break;
        case 5006:
            running = true;
            if (!startReply.isEmpty()) {
                m_server.send(startReply);
                return;
            }
            break;
        case 5008:
            mode = "Server Mode";
            break;
        case 5009:
            mode = "Stand Alone";
            break;
        case 5011:
            published = true;
            break;
        case 5012:
            published = false;
            break;
        case 5010:
            break;
        default:
            return; // messages, the disconnect notice: no answer
        }
        m_server.send(StripChartServer::frame(1010, statusText()));
    }

    StripChartServer &m_server;
};

// "code payload" of each frame the server saw, a byte 255 inside shown as "<FF>".
QStringList frameTexts(const QList<Frame> &frames, qsizetype from = 0)
{
    QStringList out;
    for (qsizetype i = from; i < frames.size(); ++i) {
        QString payload = QString::fromLatin1(frames.at(i).payload);
        payload.replace(QChar(0xFF), QStringLiteral("<FF>"));
        out << QString::number(frames.at(i).code) + QLatin1Char(' ') + payload;
    }
    return out;
}

// The texts of the communication log's entries, without their date and time.
QStringList logTexts(const QString &box)
{
    static const QRegularExpression stamp(QStringLiteral("^(\\d{6})?\\d\\d:\\d\\d:\\d\\d "));
    QStringList out;
    for (QString line : box.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out << line.remove(stamp);
    return out;
}

class StripChartLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listening());
        ASSERT_TRUE(cp.started);
        server.password = "secret";
        // Long enough for a loaded machine; the time-out cases shorten what they wait for.
        core().admin1().setTimeLimits({5000, 5000, 5000});
    }

    ControlPoint::Core &core() { return cp.core; }
    const ControlPoint::Panel &panel() { return cp.core.panel(); }

    // Puts a strip-chart task at index 1 and makes it the current task.
    Telescope::clsRotatorTask &currentTask()
    {
        auto task = std::make_shared<Telescope::clsRotatorTask>();
        task->TaskType = QStringLiteral("TRACK");
        task->ObjectName = QStringLiteral("Cas A");
        task->UseTrendmill = true;
        task->TrendmillIP = QStringLiteral("127.0.0.1");
        task->TrendmillPort = server.port();
        task->TrendmillPW = QStringLiteral("secret");
        core().Tasks.resize(1);
        core().Tasks.push_back(task);
        core().CurrentTaskNum = 1;
        return *task;
    }

    bool connectTask(const Telescope::clsRotatorTask &task)
    {
        return core().Trendmill_Connect(task.TrendmillIP, task.TrendmillPort, task.TrendmillPW);
    }

    bool framesArrive(qsizetype n)
    {
        return QTest::qWaitFor([&] { return server.frames.size() >= n; }, 5000);
    }

    PinnedClock clock{QDateTime(QDate(2026, 3, 14), QTime(21, 7, 9), QTimeZone::utc())};
    ControlPointUnderTest cp;
    StripChartServer server;
    ChartProgram chart{server};
};

} // namespace

TEST_F(StripChartLink, ServerModeSetUpFeedsEveryTickAndStopsAtTheEnd)
{
    Telescope::clsRotatorTask &task = currentTask();
    task.TrendmillProfile = QStringLiteral("sky.tmf");
    task.TrendmillIsServer = true;
    task.TrendmillPublish = true;
    task.TrendmillStop = true;
    task.setTrendmillRAChannel(1);
    task.setTrendmillDECChannel(2);
    task.setTrendmillAZChannel(8);
    task.setTrendmillELChannel(4);
    // Object names travel as Windows-1252 bytes.
    task.ObjectName = QStringLiteral("Cas A \u2013 R\u00e9");
    chart.running = true; // a chart left recording is stopped before the profile loads
    core().txtAZ_Change(QStringLiteral("123.45"));
    core().txtEL_Change(QStringLiteral("45.60"));
    // The runner writes the RA/Dec boxes each tick.
    auto &boxes = const_cast<ControlPoint::Panel &>(panel());
    boxes.txtRA = QStringLiteral("5.58");
    boxes.txtDECL = QStringLiteral("-5.39");

    ASSERT_TRUE(connectTask(task));
    EXPECT_EQ(server.logOnBytes, QByteArray("secret"));
    EXPECT_EQ(frameTexts(server.frames),
              (QStringList{"5010 ", "5005 ", "5002 sky.tmf",
                           // Each caption is an inner frame of its own inside a message.
                           "5001 ^^50207Azimuth", "0 ", "5001 ^^50203Elevation", "0 ",
                           "5001 ^^50200Right Ascension", "0 ", "5001 ^^50201Declination", "0 ",
                           "5008 ", "5006 ", "5011 ", "5001 CLT%%Telescope: NONE",
                           "5001 CLT%%Object: Cas A \u0096 R\u00e9",
                           "5001 CLT%%Observation Type: TRACK", "5010 "}));
    EXPECT_TRUE(server.received.contains(QByteArray("^^5001^^50207Azimuth\xFF\xFF")));
    EXPECT_TRUE(server.received.contains(QByteArray("^^5001CLT%%Object: Cas A \x96 R\xE9\xFF")));
    EXPECT_TRUE(core().admin1().LoggingData());
    EXPECT_TRUE(panel().LBLS.isEmpty());

    // One data value per channel in use, per tick, in the order RA, Dec, AZ, EL.
    const qsizetype before = server.frames.size();
    for (int tick = 0; tick < 3; ++tick)
        core().UpdateTrendmillCoords(1);
    core().UpdateTrendmillCoords(-1); // no task current
    core().UpdateTrendmillCoords(2);  // beyond the list
    ASSERT_TRUE(framesArrive(before + 12));
    QStringList expected;
    for (int tick = 0; tick < 3; ++tick)
        expected << "5001 MSGDATA:15.58"
                 << "5001 MSGDATA:2-5.39"
                 << "5001 MSGDATA:8123.45"
                 << "5001 MSGDATA:445.60";
    QTest::qWait(200);
    EXPECT_EQ(frameTexts(server.frames, before), expected);

    // The task asks for the chart to stop: unpublish, stop, then the disconnect notice.
    const qsizetype atEnd = server.frames.size();
    core().Trendmill_Disconnect(1);
    EXPECT_FALSE(core().admin1().Connected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientClosed; }, 5000));
    EXPECT_EQ(frameTexts(server.frames, atEnd), (QStringList{"5012 ", "5005 ", "5015 "}));

    // Every step and every event of the control, in order; the password never.
    const QString status = QStringLiteral("Status Received: ");
    EXPECT_EQ(logTexts(panel().txtTM).mid(0, 13),
              (QStringList{"Attempting connection to TRM using:", "IP Address  127.0.0.1",
                           "Port Number   " + QString::number(server.port()), "Password ",
                           "Password Accepted.", "Password Accepted.",
                           status + "Chart Is Running, Stand Alone, Not Published",
                           status + "Chart Is Stopped, Stand Alone, Not Published",
                           "Remote Accepted new Profile",
                           status + "Chart Is Stopped, Server Mode, Not Published",
                           status + "Chart Is Running, Server Mode, Not Published",
                           status + "Chart Is Running, Server Mode, Is Published",
                           status + "Chart Is Running, Server Mode, Is Published"}));
    EXPECT_FALSE(panel().txtTM.contains(QStringLiteral("secret")));
}

TEST_F(StripChartLink, StandAloneTaskWithoutChannelsStillDescribesTheObservation)
{
    Telescope::clsRotatorTask &task = currentTask();
    task.ObjectName = QStringLiteral("   ");
    task.TaskType = QStringLiteral("DRIFT");
    auto client = cp.loggedOnClient();
    const int linesBefore = static_cast<int>(client->lines.size());

    ASSERT_TRUE(connectTask(task));
    // No captions, no publishing outside server mode, no object for a blank name.
    EXPECT_EQ(frameTexts(server.frames),
              (QStringList{"5010 ", "5009 ", "5006 ", "5001 CLT%%Telescope: NONE",
                           "5001 CLT%%Observation Type: DRIFT", "5010 "}));
    const qsizetype before = server.frames.size();
    core().UpdateTrendmillCoords(1);
    QTest::qWait(300);
    EXPECT_EQ(server.frames.size(), before);

    // Without the stop flag the chart keeps recording: only the disconnect notice.
    core().Trendmill_Disconnect(1);
    ASSERT_TRUE(framesArrive(before + 1));
    EXPECT_EQ(frameTexts(server.frames, before), QStringList{"5015 "});
    EXPECT_TRUE(chart.running);
    // The client heard nothing of a set-up that went well.
    client->settle(200);
    for (const QString &line : client->since(linesBefore))
        EXPECT_FALSE(line.startsWith(QStringLiteral("MSG:"))) << line.toStdString();
}

TEST_F(StripChartLink, TheResultIsTheChartsAnswerToTheClosingStatusRequest)
{
    // The program acknowledges the start without a status: only the closing status
    // request tells that the chart records.
    const Telescope::clsRotatorTask &task = currentTask();
    chart.startReply = StripChartServer::frame(1004);
    EXPECT_TRUE(connectTask(task));
    EXPECT_EQ(logTexts(panel().txtTM).last(),
              QStringLiteral("Status Received: Chart Is Running, Stand Alone, Not Published"));
}

TEST_F(StripChartLink, FailedConnectionsSayWhyAndTellTheClient)
{
    struct Case
    {
        const char *name;
        std::function<quint16(StripChartServer &, FullListener &)> arrange;
        QStringList events;
    };
    const Case cases[] = {
        {"nothing listens",
         [](StripChartServer &, FullListener &) { return quint16(freePort()); },
         {"Failed to Connect to Trendmill."}},
        {"wrong password",
         [](StripChartServer &s, FullListener &) {
             s.password = "other";
             return s.port();
         },
         {"Password not Accepted."}},
        {"someone else logged in",
         [](StripChartServer &s, FullListener &) {
             s.logOn = StripChartServer::LogOn::Refuse;
             return s.port();
         },
         {"Someone Else Already Is Logged In!", "Password not Accepted."}},
        {"connection times out",
         [](StripChartServer &, FullListener &f) { return f.port(); },
         {"Failed to Connect to Trendmill."}},
    };
    auto client = cp.loggedOnClient();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StripChartServer program;
        program.password = "secret";
        FullListener full;
        ASSERT_TRUE(full.ready());
        core().admin1().setTimeLimits({1000, 1500, 1500});
        const Telescope::clsRotatorTask &task = currentTask();
        const quint16 port = c.arrange(program, full);
        const qsizetype logFrom = logTexts(panel().txtTM).size();
        const int linesFrom = static_cast<int>(client->lines.size());

        EXPECT_FALSE(core().Trendmill_Connect(task.TrendmillIP, port, task.TrendmillPW));
        const QStringList log = logTexts(panel().txtTM).mid(logFrom);
        ASSERT_GE(log.size(), 4 + c.events.size() + 1);
        EXPECT_EQ(log.mid(4), c.events + QStringList{"Failed to connect to TRM."});
        EXPECT_EQ(panel().LBLS, QStringLiteral("Could not run Trendmill data collection."));
        EXPECT_GE(client->waitFor(QStringLiteral("MSG: Could not run Trendmill data collection."),
                                  5000, linesFrom),
                  0);
        EXPECT_FALSE(core().admin1().Connected());
        EXPECT_TRUE(program.frames.isEmpty());
        // A connection that was given up must not complete later, logged off.
        full.makeRoom();
        EXPECT_FALSE(QTest::qWaitFor([&] { return core().admin1().Connected(); }, 1500));
    }
}

TEST_F(StripChartLink, PortsOutsideOneTo65535AreRefusedBeforeAnythingIsTried)
{
    auto client = cp.loggedOnClient();
    for (const int port : {0, -1, 65536, 70000}) {
        SCOPED_TRACE(port);
        currentTask();
        const qsizetype logFrom = logTexts(panel().txtTM).size();
        EXPECT_FALSE(
            core().Trendmill_Connect(QStringLiteral("127.0.0.1"), port, QStringLiteral("secret")));
        EXPECT_EQ(logTexts(panel().txtTM).mid(logFrom),
                  (QStringList{"Attempting connection to TRM using:", "IP Address  127.0.0.1",
                               "Port Number  " + PlainNumberText(port), "Password ",
                               "The strip-chart port must be a number from 1 to 65535.",
                               "Failed to connect to TRM."}));
        EXPECT_FALSE(core().admin1().Connected());
    }
    EXPECT_GE(client->waitFor(QStringLiteral("MSG: Could not run Trendmill data collection.")), 0);
    EXPECT_EQ(server.connections, 0);
}

TEST_F(StripChartLink, ALocalEndThatCannotBeUsedIsReportedAsAFailedConnection)
{
    const Telescope::clsRotatorTask &task = currentTask();
    core().admin1().setLocalIP(QStringLiteral("not-an-address"));
    EXPECT_FALSE(connectTask(task));
    EXPECT_EQ(logTexts(panel().txtTM).mid(4),
              (QStringList{"Connection to TRM failed: The local address not-an-address is not "
                           "valid.",
                           "Failed to connect to TRM."}));
    EXPECT_EQ(panel().LBLS, QStringLiteral("Could not run Trendmill data collection."));
    EXPECT_FALSE(core().admin1().Connected());
    QTest::qWait(200);
    EXPECT_EQ(server.connections, 0);
}

TEST_F(StripChartLink, MissingAnswersAreLoggedAndTheSetUpGoesOn)
{
    Telescope::clsRotatorTask &task = currentTask();
    task.TrendmillIsServer = true;
    task.TrendmillPublish = false;
    task.setTrendmillAZChannel(3);
    // The program takes the log-on and the requests but answers none of them.
    chart.silentOn = {5008, 5006, 5010, 5011, 5012};
    core().admin1().setTimeLimits({5000, 5000, 700});
    core().setTrendmillTimeLimits({700, 700, 700});

    EXPECT_FALSE(connectTask(task));
    EXPECT_EQ(logTexts(panel().txtTM).mid(4),
              (QStringList{"Password Accepted.", "Password Accepted.", "Status Not Received.",
                           "Timed out waiting for TM response.", "Mode Change failed.",
                           "Time out waiting for response after Start Chart",
                           "Timed out waiting for TM response.", "Publish failed."}));
    // The chart was still started, told it is not published, and described.
    EXPECT_EQ(frameTexts(server.frames),
              (QStringList{"5010 ", "5001 ^^50202Azimuth", "0 ", "5008 ", "5006 ", "5012 ",
                           "5001 CLT%%Telescope: NONE", "5001 CLT%%Object: Cas A",
                           "5001 CLT%%Observation Type: TRACK", "5010 "}));
    EXPECT_TRUE(core().admin1().Connected());
}

TEST_F(StripChartLink, NoAnswerToStoppingARunningChartEndsTheSetUpAtOnce)
{
    Telescope::clsRotatorTask &task = currentTask();
    task.TrendmillProfile = QStringLiteral("sky.tmf");
    chart.running = true;
    chart.silentOn = {5005};
    core().setTrendmillTimeLimits({700, 700, 700});

    EXPECT_FALSE(connectTask(task));
    EXPECT_EQ(logTexts(panel().txtTM).last(), QStringLiteral("Timed out waiting for TM response."));
    QTest::qWait(200);
    EXPECT_EQ(frameTexts(server.frames), (QStringList{"5010 ", "5005 "}));
    // The link stays until the task's end disconnects it.
    EXPECT_TRUE(core().admin1().Connected());
    core().Trendmill_Disconnect(1);
    EXPECT_FALSE(core().admin1().Connected());
}

TEST_F(StripChartLink, AnOpenLinkIsNotSetUpTwiceAndEndsWhenTheListStops)
{
    Telescope::clsRotatorTask &task = currentTask();
    ASSERT_TRUE(connectTask(task));
    const qsizetype frames = server.frames.size();

    EXPECT_FALSE(connectTask(task));
    EXPECT_EQ(logTexts(panel().txtTM).last(), QStringLiteral("Trendmill already connected."));
    QTest::qWait(200);
    EXPECT_EQ(server.frames.size(), frames);

    // Ending a task that does not use the chart, or one outside the list, leaves the link.
    auto other = std::make_shared<Telescope::clsRotatorTask>();
    core().Tasks.push_back(other);
    core().Trendmill_Disconnect(2);
    core().Trendmill_Disconnect(9);
    core().Trendmill_Disconnect(-1);
    EXPECT_TRUE(core().admin1().Connected());

    // Stopping the list ends the link, without stopping the chart.
    core().cmdStopTasks_Click();
    EXPECT_FALSE(core().admin1().Connected());
    ASSERT_TRUE(framesArrive(frames + 1));
    EXPECT_EQ(frameTexts(server.frames, frames), QStringList{"5015 "});
    EXPECT_TRUE(chart.running);
    // Without a link, ending it again is harmless.
    core().Trendmill_Disconnect();
    core().Trendmill_Disconnect(1);
}

TEST_F(StripChartLink, AStopDuringTheSetUpLeavesNoLinkBehind)
{
    // No task current: nothing is set up, and the link that was made is closed again.
    const Telescope::clsRotatorTask &task = currentTask();
    core().CurrentTaskNum = -1;
    EXPECT_FALSE(connectTask(task));
    EXPECT_EQ(logTexts(panel().txtTM).last(),
              QStringLiteral("No task is running; the strip chart is not set up."));
    EXPECT_FALSE(core().admin1().Connected());

    // The list is stopped while the control waits for the first status.
    core().CurrentTaskNum = 1;
    server.onFrame = [this](const Frame &f) {
        if (f.code == 5010)
            core().cmdStopTasks_Click();
    };
    EXPECT_FALSE(connectTask(task));
    EXPECT_FALSE(core().admin1().Connected());
    EXPECT_EQ(logTexts(panel().txtTM).last(), QStringLiteral("Failed to connect to TRM."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientClosed; }, 5000));
    EXPECT_EQ(server.codes(), (QList<int>{5010, 5015}));
}

TEST_F(StripChartLink, TheLogDatesEachDayAndWritesTheDayFileOnlyWhenSaved)
{
    const QDate day1 = clock.clock.nowLocal().date();
    const QString file1 = ControlPoint::Core::tmLogFile(day1);
    EXPECT_EQ(QFileInfo(file1).fileName(),
              day1.toString(QStringLiteral("yyMMdd")) + QStringLiteral("TM2HLLog.txt"));

    core().Add2TMLog(QStringLiteral("one"));
    core().Add2TMLog(QStringLiteral("two"));
    EXPECT_EQ(panel().txtTM, day1.toString(QStringLiteral("yyMMdd")) +
                                 QStringLiteral("21:07:09 one\r\n21:07:09 two\r\n"));
    EXPECT_FALSE(QFile::exists(file1));

    core().chkSaveTMLog_Click(true);
    clock.clock.advanceSecs(61);
    core().Add2TMLog(QStringLiteral("Krak\u00f3w 5\u00b0"));
    QFile f1(file1);
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly));
    EXPECT_EQ(f1.readAll(), QByteArray("21:08:10 Krak\xF3w 5\xB0\r\n"));
    f1.close();

    // A new day opens with its date and a file of its own.
    clock.clock.advanceSecs(86400);
    const QDate day2 = clock.clock.nowLocal().date();
    core().Add2TMLog(QStringLiteral("three"));
    QFile f2(ControlPoint::Core::tmLogFile(day2));
    ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
    EXPECT_EQ(f2.readAll(),
              day2.toString(QStringLiteral("yyMMdd")).toLatin1() + "21:08:10 three\r\n");
    EXPECT_TRUE(panel().txtTM.endsWith(day2.toString(QStringLiteral("yyMMdd")) +
                                       QStringLiteral("21:08:10 three\r\n")));

    // A day file that cannot be written loses the entry there, never the box.
    QFile::remove(f2.fileName());
    QDir().mkpath(f2.fileName());
    core().Add2TMLog(QStringLiteral("four"));
    EXPECT_TRUE(panel().txtTM.endsWith(QStringLiteral("21:08:10 four\r\n")));
}

TEST_F(StripChartLink, TheLogBoxIsCutBackToItsLast28000Characters)
{
    // The first entry carries the date: 6 + 9 + text + 2 characters; the next ones 11 + text.
    core().Add2TMLog(QString(ControlPoint::Core::kTMLogMax - 17, QLatin1Char('a')));
    ASSERT_EQ(panel().txtTM.size(), ControlPoint::Core::kTMLogMax);
    const QString full = panel().txtTM;
    core().Add2TMLog(QStringLiteral("b"));
    EXPECT_EQ(panel().txtTM.size(), ControlPoint::Core::kTMLogKeep);
    EXPECT_EQ(panel().txtTM, (full + QStringLiteral("21:07:09 b\r\n")).right(28000));
}
