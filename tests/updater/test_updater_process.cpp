// The real Updater program in a child process, typed into through Qt's remote-framebuffer
// platform as a user would, against a loopback web server.
#include "LoopbackHttpServer.h"
#include "SigningKey.h"
#include "VncKeyboard.h"

#include "updater/FormUpdater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Port 0 lets the system pick an unused port. The probe stops listening when it goes out of scope
// on return, so the child can then listen on that number, which has to be known before the child
// starts.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The updater runs outside the test, so a test sees it through what crosses the border: requests
// at the server, files under home, and the process state and exit code.
class UpdaterProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.listening());
        home = dir.filePath(QStringLiteral("home"));
        bin = dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(home);
        QDir().mkpath(bin);
        // Stands in bin because start() names that folder to the child in HORIZEL_BIN_DIR; the
        // downloads go below home instead.
        ASSERT_TRUE(key.writeKeyFile(QDir(bin).filePath(QStringLiteral("UpdaterTrustedKeys.txt"))));
    }

    void TearDown() override
    {
        // A failed ASSERT can leave the child running. It is ended and waited for here, before the
        // process object and the temporary folder are destroyed.
        if (updater.state() != QProcess::NotRunning) {
            updater.kill();
            updater.waitForFinished(5000);
        }
    }

    // Starts the program with `arguments` and opens a keyboard on its screen.
    bool start(const QStringList &arguments)
    {
        const quint16 port = freePort();
        // The child gets exactly the environment set here, so it starts from a copy of the test's
        // own and adds to it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   QStringLiteral("vnc:size=640x480:port=%1").arg(port));
        env.insert(QStringLiteral("HORIZEL_HOME"), home);
        env.insert(QStringLiteral("HORIZEL_BIN_DIR"), bin);
        updater.setProcessEnvironment(env);
        updater.setProgram(QStringLiteral(HORIZEL_UPDATER_EXE));
        updater.setArguments(arguments);
        // The child's error output goes to the test's, so its messages can be read next to a
        // failure.
        updater.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        updater.start();
        // The keyboard is opened only if the program started; otherwise the 15 seconds would be
        // spent on a port nobody listens on.
        return updater.waitForStarted(10000) && keyboard.open(port, 15000);
    }

    // Types until `done` holds, up to `timeoutMs`: the window may not be up yet, and keys
    // typed before it is are lost.
    bool typeUntil(const std::function<bool()> &type, const std::function<bool()> &done,
                   int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        // Each round types once and then gives the effect up to half a second to show, so with
        // 20000 ms there can be about 40 tries or more. The action must therefore be harmless when
        // repeated.
        while (clock.elapsed() < timeoutMs) {
            // If the keys could not be sent, another round would not help, so this gives up at
            // once.
            if (!type())
                return false;
            if (QTest::qWaitFor(done, 500))
                return true;
        }
        return done();
    }

    bool ended(int timeoutMs)
    {
        // Waiting through the event loop keeps both sides going: the process state is updated
        // there, and the web server in this same process can answer the child.
        return QTest::qWaitFor([&] { return updater.state() == QProcess::NotRunning; }, timeoutMs);
    }

    QTemporaryDir dir;
    LoopbackHttpServer server;
    SigningKey key;
    QProcess updater;
    VncKeyboard keyboard;
    QString home;
    QString bin;
};

TEST_F(UpdaterProcess, UpdateFetchesChecksAndStartsTheInstallerThenTheUpdaterEnds)
{
    const QString marker = dir.filePath(QStringLiteral("installed"));
    const QByteArray script = "#!/bin/sh\necho done > '" + marker.toUtf8() + "'\n";
    server.route(QStringLiteral("/files/setup.run"), 200, script);
    server.route(QStringLiteral("/files/setup.run.sig"), 200, key.sign(script));
    ASSERT_TRUE(
        start({QStringLiteral("|U ") + server.base() + QStringLiteral("/files/setup.run")}));

    // Alt+U presses Update; once the download runs the button is off and further presses
    // do nothing.
    ASSERT_TRUE(typeUntil([&] { return keyboard.withAlt('u'); },
                          [&] { return !server.requests.isEmpty(); }, 20000));
    ASSERT_TRUE(ended(20000));
    EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(updater.exitCode(), 0);
    // The installer is not tied to the updater's life and may write its marker after the updater
    // has ended. A new QFileInfo is made for each look, so no old size is kept.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(marker).size() > 0; }, 10000));
    // Exactly two requests, even if Alt+U was typed several times before the first one was seen.
    EXPECT_EQ(server.requests, (QStringList{QStringLiteral("/files/setup.run"),
                                            QStringLiteral("/files/setup.run.sig")}));
    QFile saved(home + QStringLiteral("/Updates/setup.run"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), script);
}

TEST_F(UpdaterProcess, AnEmptyCommandLineSaysSoAndEndsWithoutAWindow)
{
    // No arguments at all, so there is no |U item and nothing to download.
    ASSERT_TRUE(start({}));
    // Return closes the message box; the program then ends by itself.
    ASSERT_TRUE(typeUntil([&] { return keyboard.stroke(VncKeyboard::kReturn); },
                          [&] { return updater.state() == QProcess::NotRunning; }, 20000));
    // A missing command line is told to the user and not to the caller: the exit code is still 0.
    EXPECT_EQ(updater.exitCode(), 0);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(UpdaterProcess, CancelEndsTheUpdaterWithoutFetching)
{
    // The file is there to be fetched, so an empty request list is due to Cancel and not to a
    // missing route.
    server.route(QStringLiteral("/setup.run"), 200, "#!/bin/sh\n");
    ASSERT_TRUE(start({QStringLiteral("|U ") + server.base() + QStringLiteral("/setup.run")}));
    ASSERT_TRUE(typeUntil([&] { return keyboard.withAlt('c'); },
                          [&] { return updater.state() == QProcess::NotRunning; }, 20000));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Updates/setup.run")));
}

} // namespace
