#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace Platform;

namespace {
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
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool ok = writeFileAtomically(path, QByteArray(5000, 'n'), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path), old);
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
    EXPECT_FALSE(readWholeFile(path, &data, &error, 2047));
    EXPECT_EQ(data, QByteArray("untouched"));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(readWholeFile(path, &data, &error, 2048));
    EXPECT_EQ(data.size(), 2048);
    EXPECT_FALSE(readWholeFile(dir.filePath(QStringLiteral("none")), &data, &error));
}
