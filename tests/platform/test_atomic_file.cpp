/*
 * Checks writeFileAtomically and readWholeFile against real files, including writes that fail half
 * way, links, permissions and read caps. Nearly every test works in its own QTemporaryDir, which
 * deletes its contents on leaving scope. Some tests change state of the whole process: resource
 * limits, a signal handler or the umask. They put it back before checking the outcome of the call,
 * since a failed ASSERT returns at once and would leave the change to later tests in the same
 * process.
 */
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <limits>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Platform;

namespace {
// The marker keeps a file that can't be opened apart from an empty one, so a comparison with
// expected content fails visibly.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
} // namespace

TEST(AtomicFile, WritesAndReplaces)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    QString error;
    ASSERT_TRUE(writeFileAtomically(path, "first", &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("first"));
    ASSERT_TRUE(writeFileAtomically(path, "second\r\n", &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("second\r\n"));
    ASSERT_TRUE(writeFileAtomically(path, QByteArray(), &error));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    QByteArray back;
    // QFileInfo gives size 0 for a missing file too; this read is what proves that an empty file
    // exists.
    ASSERT_TRUE(readWholeFile(path, &back, &error));
    EXPECT_TRUE(back.isEmpty());
}

TEST(AtomicFile, FailedWriteLeavesTheOldFileWholeAndNoLitter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.dat"));
    const QByteArray old(100, 'o');
    ASSERT_TRUE(writeFileAtomically(path, old));

    // Files may not grow past 1000 bytes in this process: the write of 5000 fails half
    // way, as on a full disk. (Works as root too, unlike a read-only folder.)
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the size limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error that can be reported.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops, so the process may raise it again without privileges.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool ok = writeFileAtomically(path, QByteArray(5000, 'n'), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path), old);
    // Hidden entries are listed too, so a leftover temporary file with a dot name would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("keep.dat")});
}

TEST(AtomicFile, MissingFolderIsAClearError)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(writeFileAtomically(dir.filePath(QStringLiteral("no/such/a.txt")), "x", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("a.txt"))) << error.toStdString();
    EXPECT_FALSE(writeFileAtomically(QString(), "x", &error));
}

TEST(AtomicFile, ReadRefusesMissingAndOversizedFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    ASSERT_TRUE(writeFileAtomically(path, QByteArray(2048, 'b')));
    QByteArray data("untouched");
    QString error;
    // The cap is inclusive: 2048 bytes are refused at 2047 and accepted at 2048. A refused read
    // leaves the caller's buffer as it was.
    EXPECT_FALSE(readWholeFile(path, &data, &error, 2047));
    EXPECT_EQ(data, QByteArray("untouched"));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(readWholeFile(path, &data, &error, 2048));
    EXPECT_EQ(data.size(), 2048);
    EXPECT_FALSE(readWholeFile(dir.filePath(QStringLiteral("none")), &data, &error));
}

namespace {
// lstat reports on a link itself, not its target. The mask drops the file type bits, and -1 on
// failure equals no real mode.
int modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}
} // namespace

TEST(AtomicFile, ReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("private.ini"));
    ASSERT_TRUE(writeFileAtomically(kept, "old"));
    // 0640 differs both from owner-only 0600 and from the 0644 that umask 022 gives, so neither
    // can pass for a kept mode.
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    ASSERT_TRUE(writeFileAtomically(kept, "new"));
    EXPECT_EQ(readAll(kept), QByteArray("new"));
    EXPECT_EQ(modeOf(kept), 0640);

    // A new file is made as any other program's file would be, not owner-only.
    const mode_t savedMask = ::umask(022);
    const QString fresh = dir.filePath(QStringLiteral("fresh.txt"));
    const bool ok = writeFileAtomically(fresh, "x");
    ::umask(savedMask);
    ASSERT_TRUE(ok);
    // 0666 without the bits in 022 leaves 0644.
    EXPECT_EQ(modeOf(fresh), 0644);
}

TEST(AtomicFile, OwnerOnlyFilesAreReadableByTheOwnerAloneNewOrReplaced)
{
    QTemporaryDir dir;
    const mode_t savedMask = ::umask(022);
    const QString fresh = dir.filePath(QStringLiteral("fresh.tdf"));
    const bool freshOk = writeFileAtomically(fresh, "PW = x", nullptr, FileAccess::OwnerOnly);
    const QString shared = dir.filePath(QStringLiteral("shared.tdf"));
    const bool sharedOk = writeFileAtomically(shared, "PW = ");
    ::umask(savedMask);
    ASSERT_TRUE(freshOk);
    ASSERT_TRUE(sharedOk);
    EXPECT_EQ(modeOf(fresh), 0600);
    EXPECT_EQ(modeOf(shared), 0644);
    // A plain replace would keep 0644; OwnerOnly must override that and narrow the existing file
    // to 0600.
    ASSERT_TRUE(writeFileAtomically(shared, "PW = y", nullptr, FileAccess::OwnerOnly));
    EXPECT_EQ(modeOf(shared), 0600);
    EXPECT_EQ(readAll(shared), QByteArray("PW = y"));
}

TEST(AtomicFile, WritingThroughALinkReplacesItsTargetAndKeepsTheLink)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(writeFileAtomically(target, "old"));
    ASSERT_TRUE(QFile::link(target, link));
    // Renaming a new file onto the link's own name would destroy the link and leave the target
    // with "old".
    ASSERT_TRUE(writeFileAtomically(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(target), QByteArray("new"));
}

TEST(AtomicFile, AFolderInThePlaceOfTheFileIsAnErrorAndStaysAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Views"));
    // The inner folder makes the path a non-empty directory, so its survival shows that nothing
    // was removed.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inner")));
    QString error;
    EXPECT_FALSE(writeFileAtomically(path, "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inner")).isDir());
}

TEST(AtomicFile, ReadingASmallFileDoesNotReserveTheWholeCap)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.txt"));
    ASSERT_TRUE(writeFileAtomically(path, "tiny"));

    // Address space for what the process has now and 128 MiB more: a reader that asks
    // for its whole default cap (512 MiB) at once cannot get it.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    qint64 vmKb = -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmSize:" has 7 characters; what follows, such as "  200000 kB", is trimmed and split to
        // give 200000. Without such a line vmKb stays -1 and the test stops below.
        if (line.startsWith("VmSize:"))
            vmKb = line.mid(7).trimmed().split(' ').first().toLongLong();
    }
    ASSERT_GT(vmKb, 0);
    rlimit tight = saved;
    // For 200000 kB this gives 204800000 + 134217728 = 339017728 bytes.
    tight.rlim_cur = static_cast<rlim_t>(vmKb * 1024 + 128LL * 1024 * 1024);
    if (saved.rlim_cur != RLIM_INFINITY && saved.rlim_cur < tight.rlim_cur)
        GTEST_SKIP() << "address space already limited";
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    QByteArray data;
    QString error;
    bool ok = false;
    // Catching the failed allocation lets the limit be restored and the test fail with a message.
    try {
        ok = readWholeFile(path, &data, &error);
    } catch (const std::bad_alloc &) {
        error = QStringLiteral("out of memory");
    }
    setrlimit(RLIMIT_AS, &saved);
    EXPECT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(data, QByteArray("tiny"));
}

TEST(AtomicFile, ReadWithTheLargestCapStillReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("any.txt"));
    ASSERT_TRUE(writeFileAtomically(path, QByteArray(70000, 'a')));
    QByteArray data;
    QString error;
    // With this cap, computing cap + 1 to detect an oversized file would overflow qint64.
    EXPECT_TRUE(readWholeFile(path, &data, &error, std::numeric_limits<qint64>::max()))
        << error.toStdString();
    EXPECT_EQ(data.size(), 70000);
}

TEST(AtomicFile, ReadOfAnEndlessDeviceStopsAtTheCap)
{
    QByteArray data("untouched");
    QString error;
    // /dev/zero reports size 0 and never ends, so a size check beforehand can't refuse it; the cap
    // has to hold during reading.
    EXPECT_FALSE(readWholeFile(QStringLiteral("/dev/zero"), &data, &error, 100000));
    EXPECT_EQ(data, QByteArray("untouched"));
    EXPECT_TRUE(error.contains(QStringLiteral("100000"))) << error.toStdString();
}
