/*
 * Checks the routines that split a path text into folder, name and extension, the existence test,
 * and the repair of line endings in a file. The path tests are pure text tables built on PathCase
 * and touch no disk. The others work on real files in a temporary folder of their own, which goes
 * away with its QTemporaryDir, and use the two helpers to write and read raw bytes. The last test
 * also changes limits of the whole process and has to put them back before it goes on.
 */
#include "text/FileRoutines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace FileRoutines;

namespace {

struct PathCase
{
    const char *path;
    const char *want;
};

// The marker text keeps a file that cannot be opened apart from one that is empty, which would
// otherwise both read as no bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE returns from the function it stands in, so this must be void, and a failure ends the
// helper but not the calling test. The QFile closes on return, so the bytes are written out before
// the caller goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

// The cut falls after the last "\\" or "/", whichever comes later, and the separator stays:
// "Catalog\\sub/x.dat" gives "Catalog\\sub/". A text without a separator has an empty path.
TEST(FileRoutines, PathOnly)
{
    const PathCase cases[] = {
        {"C:\\Data\\sky.obs", "C:\\Data\\"},
        {"C:\\Data\\", "C:\\Data\\"},
        {"sky.obs", ""},
        {"", ""},
        {"/home/u/Horizel/Views/a.hlv", "/home/u/Horizel/Views/"},
        {"/", "/"},
        {"Catalog\\sub/x.dat", "Catalog\\sub/"},
    };
    for (const PathCase &c : cases)
        EXPECT_EQ(PathOnly(QString::fromUtf8(c.path)).toStdString(), std::string(c.want)) << c.path;
}

// The counterpart of PathOnly: what follows the last separator of either kind, and empty when the
// text ends in one.
TEST(FileRoutines, FileNameOnly)
{
    const PathCase cases[] = {
        {"C:\\Data\\sky.obs", "sky.obs"}, {"C:\\Data\\", ""},
        {"sky.obs", "sky.obs"},           {"", ""},
        {"/home/u/Views/a.hlv", "a.hlv"}, {"Catalog/sub\\x.dat", "x.dat"},
    };
    for (const PathCase &c : cases)
        EXPECT_EQ(FileNameOnly(QString::fromUtf8(c.path)).toStdString(), std::string(c.want))
            << c.path;
}

TEST(FileRoutines, StripExtension)
{
    // "scope.tdf" ends in "e.tdf", so the cut leaves "scope". "name.tiff5" ends in "tiff5", which
    // holds no point, so nothing is cut.
    const PathCase cases[] = {
        {"a.tx", "a.tx"}, // shorter than 5
        {"scope.tdf", "scope"},
        {"page.html", "page"},
        {"C:\\my.dir\\file", "C:\\my.dir\\file"},
        {"a.b.c", "a"}, // the first "." among the last five characters
        {"archive.tar.gz", "archive.tar"},
        {"README", "README"},
        {"name.jpeg", "name"},
        {"name.tiff5", "name.tiff5"}, // a five-character extension stays
        {"", ""},
    };
    for (const PathCase &c : cases)
        EXPECT_EQ(StripExtension(QString::fromUtf8(c.path)).toStdString(), std::string(c.want))
            << c.path;
}

// Takes what follows the last point, without the point and in its own letter case. "a.b.c"
// therefore gives "c", although StripExtension cuts the same text at its first point.
TEST(FileRoutines, GetExtension)
{
    const PathCase cases[] = {
        {"C:\\my.dir\\scope.tdf", "tdf"},
        {"README", ""},
        {"name.", ""},
        {"old.TCI", "TCI"},
        {"a.b.c", "c"},
        {"", ""},
    };
    for (const PathCase &c : cases)
        EXPECT_EQ(GetExtension(QString::fromUtf8(c.path)).toStdString(), std::string(c.want))
            << c.path;
}

TEST(FileRoutines, FileExists)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sky.obs"));
    writeFile(file, "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(dir.filePath(QStringLiteral("missing.obs"))));
    EXPECT_FALSE(FileExists(dir.filePath(QStringLiteral("no/such/folder/sky.obs"))));
    // A path that goes on below an ordinary file cannot exist, and the answer has to be a plain
    // false.
    EXPECT_FALSE(FileExists(file + QStringLiteral("/below/a/file")));
    EXPECT_FALSE(FileExists(QString()));
    // A name of 5000 characters is longer than common file systems allow, so the lookup fails for
    // another reason than absence; that too must give false.
    EXPECT_FALSE(FileExists(QString(5000, QLatin1Char('n'))));
    // held open by someone else: still there
    QFile held(file);
    ASSERT_TRUE(held.open(QIODevice::ReadWrite));
    EXPECT_TRUE(FileExists(file));
    // there but not readable (only meaningful when not running as root)
    if (::geteuid() != 0) {
        // Takes away every permission. Existence depends on the folder's entry, so the answer must
        // not depend on being able to open the file.
        QFile::setPermissions(file, QFileDevice::Permissions());
        EXPECT_TRUE(FileExists(file));
    }
}

TEST(FileRoutines, Unix2DOSRepairsLineFeedOnlyFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    struct Case
    {
        QByteArray before;
        QByteArray after;
    };
    // The first line decides. If it ends in CR LF, nothing changes, even where later lines end in
    // LF alone. Otherwise lone LFs become CR LF and one more CR LF is added at the end, so "a\nb"
    // becomes "a\r\nb\r\n".
    const Case cases[] = {
        {"a\nb\n", "a\r\nb\r\n\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},           // already CR LF
        {"a\r\nb\nc\n", "a\r\nb\nc\n"},         // first line CR LF: untouched
        {"single line", "single line"},         // no LF in the first line
        {"x\ny\r\nz\n", "x\r\ny\r\nz\r\n\r\n"}, // the CR LF already there is kept
        {"\n", "\r\n\r\n"},
        {"caf\xe9\nna\xefve\n", "caf\xe9\r\nna\xefve\r\n\r\n"}, // bytes pass unchanged
    };
    for (const Case &c : cases) {
        writeFile(path, c.before);
        QString message;
        // A file that needs no repair counts as success too.
        EXPECT_TRUE(Unix2DOS(path, &message)) << message.toStdString();
        EXPECT_EQ(readFile(path), c.after) << c.before.toStdString();
    }
}

TEST(FileRoutines, Unix2DOSFailuresSayWhyAndLeaveTheFile)
{
    QTemporaryDir dir;
    QString message;
    EXPECT_FALSE(Unix2DOS(dir.filePath(QStringLiteral("missing.txt")), &message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Error in Unix2DOS routine:\r\n")))
        << message.toStdString();

    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    writeFile(empty, QByteArray());
    message.clear();
    // An empty file is reported as a failure, and it must still be empty afterwards.
    EXPECT_FALSE(Unix2DOS(empty, &message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Error in Unix2DOS routine:\r\n")));
    EXPECT_EQ(readFile(empty), QByteArray());

    // A write that cannot complete (the process may not grow files past 10 bytes)
    // leaves the old file whole.
    const QString path = dir.filePath(QStringLiteral("lf.txt"));
    // These 8 bytes would grow to 14: four added CRs and the closing CR LF. That is past the limit
    // of 10 set below.
    const QByteArray before("1\n2\n3\n4\n");
    writeFile(path, before);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Growing a file past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with an error that Unix2DOS can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers the soft limit alone; the hard limit stays, so the process may raise the soft one
    // again.
    small.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    message.clear();
    const bool ok = Unix2DOS(path, &message);
    // Limit and handler are restored before the checks, since a test report written to a file
    // would run into the same limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Error in Unix2DOS routine:\r\n")));
    EXPECT_EQ(readFile(path), before);
    // The two files are empty.txt and lf.txt. Hidden ones are counted as well, so a leftover
    // partial copy would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}
