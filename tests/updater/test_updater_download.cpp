// The updater's window against a loopback web server: what is fetched, what is refused,
// what is kept in the update folder, what is started and what the user is told.
#include "updater/FormUpdater.h"
#include "updater/UpdateDownload.h"
#include "updater/UpdateSignature.h"

#include "EndlessHttpServer.h"
#include "LoopbackHttpServer.h"
#include "QtPrinting.h"
#include "SigningKey.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Platform::ScriptedPrompter;

// The bytes depend on the index alone, so two calls with one size agree. 37 is odd, so 256 indexes
// in a row give 256 different values (11, 48, 85 and so on); a size below 256 therefore does not
// cover them all.
QByteArray installerBytes(int size)
{
    QByteArray b;
    b.reserve(size);
    for (int i = 0; i < size; ++i)
        b.append(char((i * 37 + 11) & 0xff)); // every byte value, 0xFF and 0 too
    return b;
}

// data starts empty, and it is the caller's comparison with the expected bytes that reports a file
// which could not be read.
QByteArray fileBytes(const QString &path)
{
    QByteArray data;
    Platform::readWholeFile(path, &data);
    return data;
}

// Gives each test its own folder, server, key and prompter. A test sets up routes, makes a window
// with form(), clicks cmdUpdate and then looks at four places: server.requests, the update folder,
// started and prompter.asked.
class UpdaterDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.listening());
        // Only the path is set here. The folder is not created, so a test that does not make it
        // itself also shows that the updater does.
        folder = dir.filePath(QStringLiteral("Updates"));
        keyFile = dir.filePath(QStringLiteral("UpdaterTrustedKeys.txt"));
        ASSERT_TRUE(key.writeKeyFile(keyFile));
    }

    // The clock set by a test is a local object of that test and is gone by now, so the global
    // pointer to it must not stay for the next test.
    void TearDown() override { Platform::setClock(nullptr); }

    QString address(const QString &path) const { return server.base() + path; }

    // Serves `body` at `path` and its signature by `signer` at `path` + ".sig".
    void serveSigned(const QString &path, const QByteArray &body, const SigningKey &signer)
    {
        server.route(path, 200, body);
        server.route(path + QStringLiteral(".sig"), 200, signer.sign(body));
    }

    // The window for a command line; accepted files are recorded, not run.
    std::unique_ptr<FormUpdater> form(const QString &commandLine, bool recordStarts = true)
    {
        // The hooks point the window at the temporary key file and folder. With recordStarts
        // false, startFile stays unset and the updater starts the file in its own way.
        UpdaterHooks hooks;
        hooks.keyFile = keyFile;
        hooks.folder = folder;
        if (recordStarts) {
            hooks.startFile = [this](const QString &path, QString *) {
                started << path;
                // The label is copied at the moment of the start, because a test that looks after
                // the click would see what the window showed last.
                labelAtStart = current ? current->LBLFile->text() : QString();
                // Read when the start happens, not when the form is made, so a test may set
                // startResult before or after calling form().
                return startResult;
            };
        }
        auto f = std::make_unique<FormUpdater>(commandLine, hooks);
        // A plain pointer for the start hook; the caller owns the window. Since the hook captures
        // the fixture and not the form, the latest form() call decides whose label is recorded.
        current = f.get();
        return f;
    }

    QStringList updatesFiles() const
    {
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // counts as something kept. A folder that does not exist gives an empty list as well.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    LoopbackHttpServer server;
    SigningKey key;
    ScriptedPrompter prompter;
    QString folder;
    QString keyFile;
    QStringList started;
    QString labelAtStart;
    // What the recorded start reports back; false plays an installer that could not be started.
    bool startResult = true;
    FormUpdater *current = nullptr;
};

TEST_F(UpdaterDownload, ASignedInstallerIsSavedStartedAndTheUpdaterEnds)
{
    const QByteArray body = installerBytes(900);
    serveSigned(QStringLiteral("/files/setup.exe"), body, key);
    auto f = form(QStringLiteral("|U %1 |L 900").arg(address(QStringLiteral("/files/setup.exe"))));
    QSignalSpy ended(f.get(), &FormUpdater::ended);
    f->show();

    // The click returns when the download has ended, whatever the outcome, with events handled
    // meanwhile. That is why the checks can follow directly, without a wait.
    f->cmdUpdate->click();

    const QString saved = QDir(folder).filePath(QStringLiteral("setup.exe"));
    EXPECT_EQ(started, QStringList{saved});
    // The number shown is one less than the size: 899 for a body of 900 bytes.
    EXPECT_EQ(labelAtStart, QStringLiteral("Finished Downloading. 899"));
    EXPECT_EQ(fileBytes(saved), body);
    // The list is compared whole, so it pins the order, file first and signature second, and that
    // each is asked for once.
    EXPECT_EQ(server.requests, (QStringList{QStringLiteral("/files/setup.exe"),
                                            QStringLiteral("/files/setup.exe.sig")}));
    EXPECT_TRUE(prompter.asked.empty()) << prompter.messages().join(u'|').toStdString();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->Timer1->isActive());
}

TEST_F(UpdaterDownload, AKeyFileSavedWithAByteOrderMarkIsRead)
{
    const QByteArray body = installerBytes(900);
    const QString path = QStringLiteral("/files/setup.exe");
    serveSigned(path, body, key);
    // The mark would spoil the first line if it were left on: in one row the line would no longer
    // begin with #, in the other the key would no longer be clean base64.
    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray keyLine = key.publicKey().toBase64();
    struct Case
    {
        const char *name;
        QByteArray text;
    };
    const QList<Case> cases = {
        {"mark before the comment", bom + "# Release keys\r\n\r\n" + keyLine + "\r\n"},
        {"mark before the key", bom + keyLine + "\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the key file from SetUp, so the marked file is the single place the key can
        // come from.
        ASSERT_TRUE(Platform::writeFileAtomically(keyFile, c.text));
        started.clear();
        prompter.asked.clear();
        auto f = form(QStringLiteral("|U ") + address(path));

        f->cmdUpdate->click();

        EXPECT_EQ(started, QStringList{QDir(folder).filePath(QStringLiteral("setup.exe"))});
        EXPECT_TRUE(prompter.asked.empty()) << prompter.messages().join(u'|').toStdString();
    }
}

TEST_F(UpdaterDownload, TheAcceptedFileRunsWithoutAShellAndLeavesItsMarker)
{
    const QString marker = dir.filePath(QStringLiteral("installer ran"));
    // The script's own interpreter runs it; the updater hands it no arguments.
    const QByteArray script = "#!/bin/sh\necho \"$#\" > '" + marker.toUtf8() + "'\n";
    serveSigned(QStringLiteral("/setup.run"), script, key);
    auto f = form(QStringLiteral("|U %1").arg(address(QStringLiteral("/setup.run"))), false);
    QSignalSpy ended(f.get(), &FormUpdater::ended);

    f->cmdUpdate->click();

    // The installer is a process of its own and may still be running when the click returns. The
    // size is checked as well because the shell creates the file for the redirection before echo
    // writes to it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(marker) && QFileInfo(marker).size() > 0; }, 10000));
    EXPECT_EQ(fileBytes(marker), QByteArray("0\n"));
    const QFileInfo saved(QDir(folder).filePath(QStringLiteral("setup.run")));
    // An HTTP body carries no file permissions, so the updater itself has to set the execute bit
    // before the start.
    EXPECT_TRUE(saved.permissions() & QFileDevice::ExeOwner);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(prompter.asked.empty()) << prompter.messages().join(u'|').toStdString();
}

TEST_F(UpdaterDownload, ARefusedFileIsNeitherKeptNorStarted)
{
    const QByteArray body = installerBytes(900);
    // A second key pair whose public half is not put in the key file, so its signatures are well
    // formed but not accepted.
    const SigningKey stranger;
    struct Case
    {
        const char *name;
        // Runs after the good key file is written back, so a row may change routes and key file
        // freely. An ASSERT inside it leaves just the lambda, not the test.
        std::function<void()> arrange;
        QString commandTail;
        QString reason;
        bool whole = true; // else the reason begins with `reason`
    };
    const QString path = QStringLiteral("/files/setup.exe");
    const QList<Case> cases = {
        {"signature of other bytes",
         [&] {
             // The signature comes from the accepted key but covers body plus one more byte, so
             // the key is right and the content is not.
             server.route(path, 200, body);
             server.route(path + ".sig", 200, key.sign(body + "x"));
         },
         {},
         QStringLiteral("Its signature was not made by a trusted update key.")},
        {"signed by an unknown key",
         [&] { serveSigned(path, body, stranger); },
         {},
         QStringLiteral("Its signature was not made by a trusted update key.")},
        {"no signature on the server",
         [&] {
             server.route(path, 200, body);
             server.route(path + ".sig", 404, "Not Found");
         },
         {},
         QStringLiteral("Its signature could not be fetched: Error transferring ") +
             address(path + ".sig"),
         false},
        {"signature of the wrong size",
         [&] {
             server.route(path, 200, body);
             // Cut to 63 bytes, which is answered with a message about the file and not with the
             // one about an untrusted key.
             server.route(path + ".sig", 200, key.sign(body).left(63));
         },
         {},
         QStringLiteral("Its signature file is not a signature.")},
        {"the shipped key file lists no key",
         [&] {
             serveSigned(path, body, key);
             ASSERT_TRUE(SigningKey::writeKeyFile(keyFile, {}));
         },
         {},
         QString::fromLatin1(UpdateSignature::kNoTrustedKey)},
        {"no key file",
         [&] {
             serveSigned(path, body, key);
             QFile::remove(keyFile);
         },
         {},
         QStringLiteral("The trusted key file %1 is missing.").arg(keyFile)},
        {"a damaged key file",
         [&] {
             serveSigned(path, body, key);
             QFile f(keyFile);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("not a key\n");
         },
         {},
         QStringLiteral("Line 4 of the trusted key file %1 is not a key.").arg(keyFile)},
        {"shorter than announced", [&] { serveSigned(path, body, key); }, QStringLiteral(" |L 901"),
         QStringLiteral("It holds 900 bytes, not the announced 901.")},
        {"a negative announced length", [&] { serveSigned(path, body, key); },
         QStringLiteral(" |L -900"), QStringLiteral("It holds 900 bytes, not the announced -900.")},
    };
    // The last two rows go by length: with |L 901 the 900 bytes arrive and the comparison fails,
    // and |L -900 does not limit the download either, it fails in the same comparison. An
    // announced length below the real size is refused earlier, as a download error, in the next
    // test.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each row, because earlier rows empty the file, remove it or add a bad
        // line.
        ASSERT_TRUE(key.writeKeyFile(keyFile));
        c.arrange();
        // An earlier download of that name must not stay behind as if it were this one.
        QDir().mkpath(folder);
        ASSERT_TRUE(Platform::writeFileAtomically(QDir(folder).filePath("setup.exe"), "old"));
        prompter.asked.clear();
        started.clear();
        auto f = form(QStringLiteral("|U ") + address(path) + c.commandTail);
        QSignalSpy ended(f.get(), &FormUpdater::ended);

        f->cmdUpdate->click();

        const QString text = QString::fromLatin1(kVerificationFailed) + "\r\n" + c.reason;
        const QString shown = f->LBLFile->text();
        if (c.whole)
            EXPECT_EQ(shown, text);
        else
            EXPECT_TRUE(shown.startsWith(text)) << shown.toStdString();
        // The box and the label show the same full text here, heading included. For download
        // errors the heading appears in the box alone.
        EXPECT_EQ(prompter.messages(), QStringList{shown});
        EXPECT_TRUE(started.isEmpty());
        EXPECT_TRUE(updatesFiles().isEmpty()) << updatesFiles().join(u',').toStdString();
        EXPECT_EQ(ended.count(), 0);
        EXPECT_FALSE(f->Timer1->isActive());
        // The button is on again after a refusal, so the user can try once more without a new
        // window.
        EXPECT_TRUE(f->cmdUpdate->isEnabled());
    }
}

TEST_F(UpdaterDownload, DownloadErrorsGiveTheErrorBoxAndKeepNothing)
{
    // Listening first and stopping afterwards yields an address whose port was just given up, so
    // connecting to it is refused at once and does not have to time out.
    LoopbackHttpServer closed;
    const QString refused = closed.base() + QStringLiteral("/setup.exe");
    closed.stop();
    server.route(QStringLiteral("/empty.exe"), 200, QByteArray());
    serveSigned(QStringLiteral("/long.exe"), installerBytes(900), key);
    struct Case
    {
        QString commandLine;
        QString description;
        bool exact = true; // else the shown text holds `description`
    };
    // The first two rows ask just for a part of the text, since the rest is worded by Qt. In the
    // "/files/.." row the name is not empty but is refused as "..", with the same message as an
    // address ending in a slash.
    const QList<Case> cases = {
        {QStringLiteral("|U ") + address(QStringLiteral("/missing.exe")),
         QStringLiteral("server replied"), false},
        {QStringLiteral("|U ") + refused, QStringLiteral("Connection refused"), false},
        {QStringLiteral("|U ") + address(QStringLiteral("/files/")),
         QStringLiteral("The address %1 does not end in a file name.")
             .arg(address(QStringLiteral("/files/")))},
        {QStringLiteral("|U ") + address(QStringLiteral("/files/..")),
         QStringLiteral("The address %1 does not end in a file name.")
             .arg(address(QStringLiteral("/files/..")))},
        {QStringLiteral("|u ") + address(QStringLiteral("/setup.exe")),
         QStringLiteral("No update address was given.")},
        {QStringLiteral("|U ftp://127.0.0.1/setup.exe"),
         QStringLiteral("Not a web address: ftp://127.0.0.1/setup.exe")},
        {QStringLiteral("|U ") + address(QStringLiteral("/empty.exe")),
         QStringLiteral("The server sent no bytes.")},
        // An announced length is also the most that is taken.
        {QStringLiteral("|U ") + address(QStringLiteral("/long.exe")) + QStringLiteral(" |L 899"),
         QStringLiteral("The answer is larger than 899 bytes.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.commandLine.toStdString());
        prompter.asked.clear();
        auto f = form(c.commandLine);

        f->cmdUpdate->click();

        // Has to stop the test on failure, because first() is called on this list below.
        ASSERT_EQ(prompter.messages().size(), 1);
        const QString shown = f->LBLFile->text();
        if (c.exact)
            EXPECT_EQ(shown, c.description);
        else
            EXPECT_TRUE(shown.contains(c.description)) << shown.toStdString();
        EXPECT_EQ(prompter.messages().first(),
                  QString::fromLatin1(kErrorDownloading) + "\r\n" + shown);
        EXPECT_TRUE(started.isEmpty());
        EXPECT_TRUE(updatesFiles().isEmpty());
        EXPECT_FALSE(f->Timer1->isActive());
        EXPECT_TRUE(f->cmdUpdate->isEnabled());
    }
    // The checks on the address come before any request.
    EXPECT_FALSE(server.requests.contains(QStringLiteral("/files/")));
}

TEST_F(UpdaterDownload, AFailedStartIsADownloadErrorAndTheWindowStays)
{
    serveSigned(QStringLiteral("/setup.exe"), installerBytes(10), key);
    // The file is downloaded and its signature accepted; the start alone fails. It is tried once,
    // reported under the download heading, and the updater does not end.
    startResult = false;
    auto f = form(QStringLiteral("|U ") + address(QStringLiteral("/setup.exe")));
    QSignalSpy ended(f.get(), &FormUpdater::ended);
    f->cmdUpdate->click();
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().startsWith(QString::fromLatin1(kErrorDownloading)));
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(f->cmdUpdate->isEnabled());
}

TEST_F(UpdaterDownload, ASecondDownloadReplacesTheEarlierFileWhole)
{
    QDir().mkpath(folder);
    const QString saved = QDir(folder).filePath(QStringLiteral("setup.exe"));
    // The old file is 5000 bytes and the new one 15, so writing over it without cutting would
    // leave 4985 old bytes at its end.
    ASSERT_TRUE(Platform::writeFileAtomically(saved, installerBytes(5000)));
    const QByteArray shorter = "short installer";
    serveSigned(QStringLiteral("/setup.exe"), shorter, key);
    auto f = form(QStringLiteral("|U ") + address(QStringLiteral("/setup.exe")));
    f->cmdUpdate->click();
    EXPECT_EQ(fileBytes(saved), shorter);
    // One name in the folder also means that neither the signature nor a temporary file stays
    // behind.
    EXPECT_EQ(updatesFiles(), QStringList{QStringLiteral("setup.exe")});
}

TEST_F(UpdaterDownload, DuringADownloadUpdateIsOffAndCancelEndsItQuietly)
{
    server.stall(QStringLiteral("/slow.exe"));
    auto f = form(QStringLiteral("|U ") + address(QStringLiteral("/slow.exe")));
    QSignalSpy ended(f.get(), &FormUpdater::ended);
    f->show();
    bool sawState = false;
    // Runs while the click on Update further down has not returned yet, which is the one time
    // these states can be seen. sawState starts false, so the test also fails if no request
    // arrives.
    server.onRequest = [&](const QString &) {
        sawState = !f->cmdUpdate->isEnabled() && f->downloading() && f->Bar1->isVisible() &&
                   f->Timer1->isActive() &&
                   f->LBLFile->text() == QStringLiteral("Downloading ") + f->DownloadURL;
        // A second press while it runs starts nothing more.
        f->doDownload();
        // The zero timer puts the Cancel click off until this handler has returned, so the
        // download is not ended from inside the server's own handling of its request.
        QTimer::singleShot(0, f->cmdCancel, &QPushButton::click);
    };

    f->cmdUpdate->click();

    EXPECT_TRUE(sawState);
    // One entry, although doDownload was called a second time from the handler.
    EXPECT_EQ(server.requests, QStringList{QStringLiteral("/slow.exe")});
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(prompter.asked.empty()) << prompter.messages().join(u'|').toStdString();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(updatesFiles().isEmpty());
    EXPECT_FALSE(f->Timer1->isActive());
}

TEST_F(UpdaterDownload, TheTimerShowsElapsedTimeAndCyclesTheBar)
{
    Platform::FakeClock clock(QDateTime(QDate(2024, 3, 1), QTime(22, 0, 0), Qt::UTC));
    Platform::setClock(&clock); // the fixture puts the system clock back
    auto f = form(QStringLiteral("|U http://h/setup.exe"));
    f->Bar1->setRange(0, 13);
    // No download runs here, so the start time is set by hand, from the same fake clock that
    // timerTick reads.
    f->DownloadStart = clock.nowLocal();
    clock.advanceSecs(65);
    f->Bar1->setValue(11);
    f->timerTick();
    EXPECT_EQ(f->LBLProg->text(), QStringLiteral("00:01:05"));
    // With the top at 13 the bar goes from 11 to 12; the next tick would reach 13 and goes back to
    // 1 instead, not to 0.
    EXPECT_EQ(f->Bar1->value(), 12);
    f->timerTick();
    EXPECT_EQ(f->Bar1->value(), 1);
}

} // namespace

// A server that streams an answer with no length and no end: the updater stops reading at
// its cap (here the announced length) and lets the connection go, and Cancel ends a
// download that is still streaming at once. Either way the updater takes in little more
// than it keeps, so its memory stays near the cap.
TEST_F(UpdaterDownload, AnAnswerWithoutALengthStopsAtTheCapAndCancelEndsItAtOnce)
{
    constexpr qint64 kMiB = 1024 * 1024;
    {
        EndlessHttpServer endless(1024 * kMiB);
        ASSERT_TRUE(endless.listening());
        // 4 MiB, written into the command line as |L 4194304, well inside the 32-bit range of
        // ExpectedLength.
        const qint64 cap = 4 * kMiB;
        auto f = form(QStringLiteral("|U %1/setup.exe |L %2").arg(endless.base()).arg(cap));

        f->cmdUpdate->click();

        EXPECT_EQ(f->LBLFile->text(),
                  QStringLiteral("The answer is larger than %1 bytes.").arg(cap));
        EXPECT_EQ(prompter.messages().size(), 1);
        EXPECT_TRUE(updatesFiles().isEmpty());
        EXPECT_EQ(endless.requests(), 1);
        // sent() counts what the server has written, including bytes that sit in socket buffers
        // and that the updater does not keep. The 32 MiB leave room for those, so the bound is 36
        // MiB.
        EXPECT_LT(endless.sent(), cap + 32 * kMiB) << "taken in past the cap";
        // The server learns of the closed connection through the event loop, so this needs a wait
        // and cannot be checked at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return endless.finished() == 1; }, 5000))
            << "the connection was let go";
    }
    {
        EndlessHttpServer endless(1024 * kMiB);
        // The first block left one message in the prompter; without this the check for no messages
        // below would fail.
        prompter.asked.clear();
        auto f = form(QStringLiteral("|U %1/setup.exe").arg(endless.base()));
        QSignalSpy ended(f.get(), &FormUpdater::ended);
        f->show();
        QElapsedTimer sinceCancel;
        qint64 sentAtCancel = 0;
        QTimer watch;
        // Fires from the event loop that runs inside the click on Update. The form is the context
        // object, so the connection ends with it.
        QObject::connect(&watch, &QTimer::timeout, f.get(), [&] {
            // Waits for 8 MiB so that Cancel meets a download in full flow. sinceCancel is invalid
            // until it is started, and so also makes sure that Cancel is pressed once.
            if (endless.sent() < 8 * kMiB || sinceCancel.isValid())
                return;
            sentAtCancel = endless.sent();
            sinceCancel.start();
            f->cmdCancel->click();
        });
        watch.start(5);

        f->cmdUpdate->click();
        watch.stop();

        // If the download ended before 8 MiB, Cancel was not pressed and the time and byte checks
        // below would mean nothing.
        ASSERT_TRUE(sinceCancel.isValid()) << "the download never got going";
        // Measured after the click on Update has returned, so it covers the whole way from Cancel
        // to the end of the download.
        EXPECT_LT(sinceCancel.elapsed(), 1000);
        EXPECT_EQ(ended.count(), 1);
        EXPECT_TRUE(prompter.asked.empty()) << prompter.messages().join(u'|').toStdString();
        EXPECT_TRUE(updatesFiles().isEmpty());
        EXPECT_LT(endless.sent(), sentAtCancel + 32 * kMiB);
        EXPECT_TRUE(QTest::qWaitFor([&] { return endless.finished() == 1; }, 5000));
    }
}
