// The real program: started as a child process with empty settings, offscreen, in a
// network namespace of its own so that its default port cannot meet anyone else's.
#include "ControlPointTestSupport.h"

#include "ChildCase.h"
#include "RoadProcesses.h"
#include "control_point/Form1.h"
#include "web/ControlPointMarker.h"

#include <QProcess>
#include <QRegularExpression>

using namespace CpTest;

namespace {

// Runs one case of this executable inside a new network namespace with loopback up.
// -1 when the machine does not allow one.
int runInOwnNetwork(const QString &caseName, QString &output)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildCase::kChildFlag), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(QDir::tempPath());
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("ip link set lo up || exit 97; exec \"$0\" --gtest_filter=\"$1\""),
                 QCoreApplication::applicationFilePath(), caseName});
    if (!child.waitForStarted(5000))
        return -1;
    if (!child.waitForFinished(90000)) {
        child.kill();
        child.waitForFinished();
        output = QStringLiteral("timed out");
        return -2;
    }
    output = QString::fromLocal8Bit(child.readAll());
    if (child.exitCode() == 97 || output.contains(QLatin1String("unshare: ")))
        return -1;
    return child.exitCode();
}

struct Program
{
    explicit Program(const QStringList &args = {})
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setWorkingDirectory(QDir::tempPath());
        process.start(QStringLiteral(HORIZEL_CP_PROGRAM), args);
        process.waitForStarted(10000);
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Connects to the default port, retrying while the program starts.
    std::unique_ptr<Client> connect()
    {
        std::unique_ptr<Client> client;
        Platform::waitUntil(
            [&] {
                client = std::make_unique<Client>(5566);
                return client->connected();
            },
            15000, nullptr, nullptr, 200);
        return client;
    }
    QProcess process;
};

} // namespace

TEST(ProgramChild, EmptySettings)
{
    if (!ChildCase::inChildCase())
        GTEST_SKIP() << "runs only in its own network namespace";
    Program program;
    ASSERT_EQ(program.process.state(), QProcess::Running);
    auto client = program.connect();
    ASSERT_TRUE(client && client->connected());
    ASSERT_GE(client->waitFor("Password Required"), 0);
    // The running-marker the main program looks for is held.
    EXPECT_TRUE(ControlPointMarker::isRunning());
    ASSERT_TRUE(client->logOn("QUORL"));
    EXPECT_EQ(client->lines.value(2), "TELESCOPENAME: NONE");
    // No log is kept unless asked for.
    EXPECT_TRUE(QDir(Platform::programPath("TelescopeLogs")).entryList(QDir::Files).isEmpty());
    // A clean end on the client's request.
    client->send("UNLOADCP");
    ASSERT_TRUE(program.process.waitForFinished(15000));
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process.exitCode(), 0);
    EXPECT_FALSE(ControlPointMarker::isRunning());

    // With the log on, the start is logged.
    setting("KeepLog", "True");
    Program logging;
    auto second = logging.connect();
    ASSERT_TRUE(second && second->logOn("QUORL"));
    second->send("UNLOADCP");
    ASSERT_TRUE(logging.process.waitForFinished(15000));
    const QStringList logs = QDir(Platform::programPath("TelescopeLogs")).entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    QFile log(Platform::programPath("TelescopeLogs/") + logs.first());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Each entry is one line: no empty line follows it.
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("  Control Point Started.\r\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("\r\n\r\n")) << text.toStdString();
}

TEST(Program, EmptySettings)
{
    QString output;
    const int code = runInOwnNetwork(QStringLiteral("ProgramChild.EmptySettings"), output);
    if (code == -1)
        GTEST_SKIP() << "no network namespace on this machine: " << output.toStdString();
    EXPECT_EQ(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(Program, WindowCaptionCarriesTheVersion)
{
    ControlPointUnderTest cp;
    ControlPoint::Form1 window(cp.core);
    EXPECT_EQ(window.windowTitle(),
              "Horizel Telescope Control Point  " + ControlPoint::Core::versionText());
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$")
                    .match(ControlPoint::Core::versionText())
                    .hasMatch());
}

// ----- The program with a raw client on a free loopback port -----------------------------

namespace {

const QString kMarker = QStringLiteral("TASKPOINTER?");
const QString kMarkerReply = QStringLiteral("TASKPOINTER: -1");

// Sends `line`, then a marker query, and returns what came back before the marker's reply,
// without the position lines the clock sends every second.
QStringList exchange(Road::LineClient &client, const QString &line, int ms = 10000)
{
    const qsizetype from = client.lines.size();
    client.send(line);
    client.send(kMarker);
    qsizetype marker = -1;
    Road::waitFor(
        [&] {
            marker = client.lines.indexOf(kMarkerReply, from);
            return marker >= 0;
        },
        ms);
    EXPECT_GE(marker, 0) << line.toStdString()
                         << " got: " << client.lines.mid(from).join(u'|').toStdString();
    QStringList reply = client.lines.mid(from, marker < 0 ? -1 : marker - from);
    reply.removeIf([](const QString &l) {
        return l.startsWith(QLatin1String("AZ:")) || l.startsWith(QLatin1String("EL:"));
    });
    return reply;
}

// The lines from `from` up to and with the next status burst's last line.
QStringList throughBurst(Road::LineClient &client, qsizetype from, int ms = 10000)
{
    EXPECT_TRUE(client.waitForPrefix(QStringLiteral("NSBW: "), ms, from))
        << client.lines.mid(from).join(u'|').toStdString();
    qsizetype end = from;
    while (end < client.lines.size() && !client.lines.at(end).startsWith(QLatin1String("NSBW: ")))
        ++end;
    return client.lines.mid(from, end - from + 1);
}

QString definition(const QString &name, const QString &driver)
{
    return writeDefinition(name, fakeDefinition(driver));
}

} // namespace

// A move word the control point refuses is answered with one line and changes nothing:
// without a driver, after a load that failed, outside the definition's limits, and with a
// value that is no number. The burst after the log-on carries the clock's time and no
// RA/Dec for a position the antenna never told.
TEST(ProgramProtocol, ARefusedMoveWordIsAnsweredAndChangesNothing)
{
    definition(QStringLiteral("Broken"), QStringLiteral("No_Such_Axis_Driver"));
    definition(QStringLiteral("Dish"), QStringLiteral("Fake_Axis_Driver"));
    Road::ControlPointProcess cp;
    QString why;
    ASSERT_TRUE(cp.start(QString(), &why)) << why.toStdString();
    Road::LineClient client(cp.port);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_TRUE(client.logOn()) << client.lines.join(u'|').toStdString();
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

    const QStringList burst = throughBurst(client, client.lines.indexOf("MSG:Log On Accepted."));
    EXPECT_TRUE(burst.filter(QRegularExpression(QStringLiteral("^(RA|DEC):"))).isEmpty())
        << burst.join(u'|').toStdString();
    const QStringList time = burst.filter(QRegularExpression(QStringLiteral("^TIME: ")));
    ASSERT_EQ(time.size(), 1) << burst.join(u'|').toStdString();
    QDateTime sent =
        QDateTime::fromString(time.first().mid(6), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    sent.setTimeZone(QTimeZone::utc());
    EXPECT_TRUE(sent >= before.addSecs(-1) && sent <= after) << time.first().toStdString();

    // No telescope loaded.
    const struct
    {
        const char *line;
        QStringList reply;
    } noDriver[] = {
        {"AZIMUTH:100", {"MSG:No driver loaded."}},
        {"ELEVATION:45", {"MSG:No driver loaded."}},
        {"MOVEAZEL:", {"MSG:No driver loaded."}},
        {"MOVEAZ:", {"MSG:No driver loaded."}},
        {"MOVEEL:", {"MSG:No driver loaded."}},
        {"AZIMUTH:abc", {"MSG:AZIMUTH not a number: abc"}},
        {"ELEVATION:12abc", {"MSG:ELEVATION not a number: 12abc"}},
        {"AZIMUTH:1e300", {"MSG:AZIMUTH out of range: 1e300 (allowed -360 to 720)"}},
        {"RA?", {}},
        {"DEC?", {}},
        {"tAZ?", {"tAZ:0.000"}},
        {"tEL?", {"tEL:0.000"}},
    };
    for (const auto &c : noDriver)
        EXPECT_EQ(exchange(client, QString::fromLatin1(c.line)), c.reply) << c.line;
    qsizetype from = client.lines.size();
    client.send(QStringLiteral("STATUS?"));
    EXPECT_TRUE(throughBurst(client, from).contains(QStringLiteral("TAZ:")))
        << client.lines.mid(from).join(u'|').toStdString();

    // A load that failed leaves no driver either.
    from = client.lines.size();
    client.send(QStringLiteral("TELESCOPENAME:Broken"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("MSG:Could not load Broken.TDF"), 15000, from))
        << client.lines.mid(from).join(u'|').toStdString();
    throughBurst(client, from);
    EXPECT_EQ(exchange(client, QStringLiteral("AZIMUTH:100")),
              QStringList{"MSG:No driver loaded."});
    EXPECT_EQ(exchange(client, QStringLiteral("tAZ?")), QStringList{"tAZ:0.000"});

    // A telescope whose elevation runs from 5 to 90 and whose azimuth from 0 to 360.
    from = client.lines.size();
    client.send(QStringLiteral("TELESCOPENAME:Dish"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("TELESCOPENAME:Dish"), 15000, from))
        << client.lines.mid(from).join(u'|').toStdString();
    throughBurst(client, from);
    // Taken: no message (the driver reports the position reached).
    EXPECT_EQ(exchange(client, QStringLiteral("ELEVATION:45")).filter(QStringLiteral("MSG:")),
              QStringList());
    EXPECT_EQ(exchange(client, QStringLiteral("AZIMUTH:100")).filter(QStringLiteral("MSG:")),
              QStringList());
    const struct
    {
        const char *line;
        QStringList reply;
    } limits[] = {
        {"ELEVATION:95", {"MSG: Requested EL out of range: 95"}},
        {"ELEVATION:2", {"MSG: Requested EL out of range: 2"}},
        {"AZIMUTH:400", {"MSG: Requested AZ out of range: 400"}},
        {"AZIMUTH:-10", {"MSG: Requested AZ out of range: -10"}},
        {"AZIMUTH:", {"MSG:AZIMUTH not a number: "}},
        {"tAZ?", {"tAZ:100.000"}},
        {"tEL?", {"tEL:45.000"}},
    };
    for (const auto &c : limits)
        EXPECT_EQ(exchange(client, QString::fromLatin1(c.line)), c.reply) << c.line;
    from = client.lines.size();
    client.send(QStringLiteral("STATUS?"));
    const QStringList status = throughBurst(client, from);
    EXPECT_TRUE(status.contains(QStringLiteral("TAZ:100"))) << status.join(u'|').toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("TEL:45"))) << status.join(u'|').toStdString();
    client.send(QStringLiteral("UNLOADCP"));
    EXPECT_TRUE(cp.waitForExit(30000)) << cp.output().toStdString();
}

// A definition whose driver program is missing, named by the client: the client hears the
// failure and has the answer to its next question at once, while the error box stays on
// the control point's screen for its operator (nobody closes it here).
TEST(ProgramProtocol, AFailedLoadAnswersTheClientAtOnce)
{
    definition(QStringLiteral("Broken"), QStringLiteral("No_Such_Axis_Driver"));
    Road::ControlPointProcess cp;
    QString why;
    ASSERT_TRUE(cp.start(QString(), &why)) << why.toStdString();
    Road::LineClient client(cp.port);
    ASSERT_TRUE(client.logOn());
    const qsizetype from = client.lines.size();
    client.send(QStringLiteral("TELESCOPENAME:Broken"));
    // The failure is told as the box opens; the client asks for the name then, as the main
    // program does when its load does not answer.
    const QString program =
        Platform::binFolder() + QStringLiteral("/TelescopeDrivers/No_Such_Axis_Driver");
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("MSG: There was an error loading: ") + program,
                                     10000, from))
        << client.lines.mid(from).join(u'|').toStdString();
    client.send(QStringLiteral("TELESCOPENAME?"));
    ASSERT_TRUE(client.waitForPrefix(QStringLiteral("TELESCOPENAME: NONE"), 10000, from))
        << client.lines.mid(from).join(u'|').toStdString();
    const QStringList answer = client.lines.mid(from);
    EXPECT_EQ(answer.value(1), "DRIVERID:") << answer.join(u'|').toStdString();
    EXPECT_EQ(answer.value(2), "MSG:Could not load Broken.TDF") << answer.join(u'|').toStdString();
    throughBurst(client, from);
    // The control point goes on serving, its box still open.
    EXPECT_EQ(exchange(client, QStringLiteral("NUMTASKS?")), QStringList{"NUMTASKS: 0"});
    EXPECT_TRUE(
        Road::ControlPointProcess::log().contains(QStringLiteral("There was an error loading: ")));
    client.send(QStringLiteral("UNLOADCP"));
    EXPECT_TRUE(cp.waitForExit(30000)) << cp.output().toStdString();
}

// A second control point, whose port another program holds, serves no client: it loads no
// telescope and starts no driver program, so that no antenna is commanded by a program no
// client can reach.
TEST(ProgramStartUp, ASecondControlPointOnABusyPortLoadsNoTelescope)
{
    const QString path = definition(QStringLiteral("Dish"), QStringLiteral("Fake_Axis_Driver"));
    Road::ControlPointProcess cp;
    QTcpServer first;
    ASSERT_TRUE(first.listen(QHostAddress::LocalHost, static_cast<quint16>(cp.port)));
    QString why;
    ASSERT_TRUE(cp.launch(path, &why)) << why.toStdString();
    ASSERT_TRUE(Road::waitFor(
        [] {
            return Road::ControlPointProcess::log().contains(
                QStringLiteral("  Control Point Started."));
        },
        30000))
        << cp.output().toStdString() << Road::ControlPointProcess::log().toStdString();
    const QString log = Road::ControlPointProcess::log();
    EXPECT_TRUE(cp.running());
    EXPECT_TRUE(cp.drivers().empty()) << "a driver program runs";
    EXPECT_FALSE(log.contains(QStringLiteral("Loaded Telescope"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Could not listen on 127.0.0.1 port %1").arg(cp.port)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(
        QStringLiteral("  Telescope not loaded: the control point cannot listen for its clients.")))
        << log.toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(cp.pid()), SIGTERM), 0);
    EXPECT_TRUE(cp.waitForExit(30000)) << cp.output().toStdString();
}
