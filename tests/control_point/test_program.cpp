// The real program: started as a child process with empty settings, offscreen, in a
// network namespace of its own so that its default port cannot meet anyone else's.
#include "ControlPointTestSupport.h"

#include "ChildCase.h"
#include "control_point/Form1.h"
#include "web/ControlPointMarker.h"

#include <QProcess>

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
