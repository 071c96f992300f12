#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using namespace Platform;

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Points the program folder and the default data at fresh temporary folders, and puts
// the environment back afterwards.
class ProgramFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedHome = qgetenv("HORIZEL_HOME");
        m_savedData = qgetenv("HORIZEL_DATA_DIR");
        m_savedXdg = qgetenv("XDG_DATA_HOME");
        ASSERT_TRUE(m_home.isValid() && m_data.isValid());
        qputenv("HORIZEL_HOME", m_home.path().toUtf8());
        qputenv("HORIZEL_DATA_DIR", m_data.path().toUtf8());
        resetProgramFolderCache();
    }
    void TearDown() override
    {
        qputenv("HORIZEL_HOME", m_savedHome);
        qputenv("HORIZEL_DATA_DIR", m_savedData);
        qputenv("XDG_DATA_HOME", m_savedXdg);
        resetProgramFolderCache();
    }
    QString home() const { return QDir(m_home.path()).absolutePath(); }
    QString data() const { return QDir(m_data.path()).absolutePath(); }

    QTemporaryDir m_home;
    QTemporaryDir m_data;
    QByteArray m_savedHome, m_savedData, m_savedXdg;
};

} // namespace

TEST_F(ProgramFolderTest, SeedsMissingFilesAndNeverOverwrites)
{
    writeFile(data() + QStringLiteral("/Catalog/Radio.dat"), "default catalogue");
    writeFile(data() + QStringLiteral("/Observer/default.obs"), "default observer");
    writeFile(data() + QStringLiteral("/LabelScripts/deep/er/x.hls"), "script");
    QFile::setPermissions(data() + QStringLiteral("/Catalog/Radio.dat"), QFileDevice::ReadOwner);
    // the user already has an observer file of their own
    writeFile(home() + QStringLiteral("/Observer/default.obs"), "my observer");

    EXPECT_EQ(programFolder(), home());
    EXPECT_EQ(readFile(home() + QStringLiteral("/Catalog/Radio.dat")),
              QByteArray("default catalogue"));
    EXPECT_EQ(readFile(home() + QStringLiteral("/Observer/default.obs")),
              QByteArray("my observer"));
    EXPECT_EQ(readFile(home() + QStringLiteral("/LabelScripts/deep/er/x.hls")),
              QByteArray("script"));
    // the user's copy of read-only installed data is writable
    EXPECT_TRUE(QFileInfo(home() + QStringLiteral("/Catalog/Radio.dat")).permissions() &
                QFileDevice::WriteOwner);

    // A start-up's first look seeds the folder.
    QFile::remove(home() + QStringLiteral("/Observer/default.obs"));
    resetProgramFolderCache();
    QString firstError;
    EXPECT_TRUE(seedProgramFolder(&firstError)) << firstError.toStdString();
    EXPECT_TRUE(QFile::exists(home() + QStringLiteral("/Observer/default.obs")));

    // A second seeding puts back a deleted file, keeps a changed one.
    writeFile(home() + QStringLiteral("/Catalog/Radio.dat"), "edited");
    QFile::remove(home() + QStringLiteral("/LabelScripts/deep/er/x.hls"));
    QString error;
    EXPECT_TRUE(seedProgramFolder(&error)) << error.toStdString();
    EXPECT_EQ(readFile(home() + QStringLiteral("/Catalog/Radio.dat")), QByteArray("edited"));
    EXPECT_EQ(readFile(home() + QStringLiteral("/LabelScripts/deep/er/x.hls")),
              QByteArray("script"));
}

TEST_F(ProgramFolderTest, TheStandardDataFoldersExist)
{
    const QString root = programFolder();
    for (const char *name : {"Catalog", "Stars", "Observer", "Horizons", "Background", "Views",
                             "LabelScripts", "Ephemeris", "HTML", "Telescopes", "TelescopeLogs",
                             "ObservationTasks", "Watches", "DriverLogs", "Updates"})
        EXPECT_TRUE(QFileInfo(root + QLatin1Char('/') + QLatin1String(name)).isDir()) << name;
}

TEST_F(ProgramFolderTest, WithoutInstalledDataTheFolderIsStillMade)
{
    qputenv("HORIZEL_DATA_DIR", (data() + QStringLiteral("/not-installed")).toUtf8());
    resetProgramFolderCache();
    EXPECT_EQ(programFolder(), home());
    QString error;
    EXPECT_TRUE(seedProgramFolder(&error));
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(ProgramFolderTest, ProgramPathTakesStoredBackslashNames)
{
    EXPECT_EQ(programPath(QStringLiteral("Catalog\\Radio.dat")),
              home() + QStringLiteral("/Catalog/Radio.dat"));
    EXPECT_EQ(programPath(QStringLiteral("Views/a.hlv")), home() + QStringLiteral("/Views/a.hlv"));
    EXPECT_EQ(programPath(QStringLiteral("\\DefaultLabels.hlv")),
              home() + QStringLiteral("/DefaultLabels.hlv"));
    EXPECT_EQ(programPath(QString()), home());
}

TEST_F(ProgramFolderTest, FallsBackToXdgDataHome)
{
    qunsetenv("HORIZEL_HOME");
    QTemporaryDir xdg;
    qputenv("XDG_DATA_HOME", xdg.path().toUtf8());
    resetProgramFolderCache();
    EXPECT_EQ(programFolder(), QDir(xdg.path()).absolutePath() + QStringLiteral("/Horizel"));
    EXPECT_TRUE(QFileInfo(programFolder()).isDir());
}

TEST_F(ProgramFolderTest, HomeWithTrailingSlashHasNoneInTheResult)
{
    qputenv("HORIZEL_HOME", (m_home.path() + QStringLiteral("/")).toUtf8());
    resetProgramFolderCache();
    EXPECT_EQ(programFolder(), home());
}

TEST_F(ProgramFolderTest, BinAndDataFoldersFollowTheEnvironment)
{
    const QByteArray savedBin = qgetenv("HORIZEL_BIN_DIR");
    qputenv("HORIZEL_BIN_DIR", "/opt/horizel/bin/");
    EXPECT_EQ(binFolder(), QStringLiteral("/opt/horizel/bin"));
    qunsetenv("HORIZEL_DATA_DIR");
    EXPECT_EQ(defaultDataFolder(), QStringLiteral("/opt/horizel/share/horizel"));
    qunsetenv("HORIZEL_BIN_DIR");
    EXPECT_EQ(binFolder(), QCoreApplication::applicationDirPath());
    qputenv("HORIZEL_BIN_DIR", savedBin);
}

TEST(ProgramFolder, TestsUseTheHarnessFolderNeverTheRealHome)
{
    resetProgramFolderCache();
    const QString harness = QDir(qEnvironmentVariable("HORIZEL_HOME")).absolutePath();
    ASSERT_FALSE(harness.isEmpty());
    EXPECT_EQ(programFolder(), harness);
    const passwd *pw = getpwuid(getuid());
    const QString realHome = pw ? QString::fromLocal8Bit(pw->pw_dir) : QString();
    if (!realHome.isEmpty() && realHome != QStringLiteral("/")) {
        EXPECT_FALSE(programFolder().startsWith(realHome + QLatin1Char('/')))
            << programFolder().toStdString();
    }
}

TEST_F(ProgramFolderTest, RelativeHomeIsTakenFromTheCurrentFolder)
{
    QTemporaryDir cwd;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    qputenv("HORIZEL_HOME", "rel/./home/");
    resetProgramFolderCache();
    const QString folder = programFolder();
    QDir::setCurrent(saved);
    EXPECT_EQ(folder, QDir(cwd.path()).absolutePath() + QStringLiteral("/rel/home"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Catalog")).isDir());
}

TEST_F(ProgramFolderTest, AUsableFolderHasNoProblem)
{
    EXPECT_TRUE(programFolderProblem().isEmpty()) << programFolderProblem().toStdString();
    // The write test leaves nothing behind.
    EXPECT_TRUE(QDir(home())
                    .entryList({QStringLiteral(".horizel-write-test*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}

TEST_F(ProgramFolderTest, FolderThatCannotBeMadeIsAClearErrorNotSuccess)
{
    // A plain file where a folder should be: nothing can be made below it (even as root).
    writeFile(home() + QStringLiteral("/blocker"), "not a folder");
    const QString wanted = home() + QStringLiteral("/blocker/Horizel");
    struct Case
    {
        const char *what;
        bool withDefaults;
    };
    for (const Case &c : {Case{"with installed data", true}, Case{"without", false}}) {
        qputenv("HORIZEL_HOME", wanted.toUtf8());
        qputenv("HORIZEL_DATA_DIR",
                (c.withDefaults ? data() : data() + QStringLiteral("/not-installed")).toUtf8());
        writeFile(data() + QStringLiteral("/Catalog/Radio.dat"), "default catalogue");
        resetProgramFolderCache();
        EXPECT_EQ(programFolder(), wanted) << c.what;
        QString error;
        EXPECT_FALSE(seedProgramFolder(&error)) << c.what;
        EXPECT_TRUE(error.contains(wanted)) << c.what << ": " << error.toStdString();
        EXPECT_EQ(programFolderProblem(), error) << c.what;
        // A start-up's first look is the seeding itself: the same answer.
        resetProgramFolderCache();
        QString first;
        EXPECT_FALSE(seedProgramFolder(&first)) << c.what;
        EXPECT_EQ(first, error) << c.what;
        EXPECT_EQ(programFolderProblem(), error) << c.what;
    }
}
