/*
 * Checks that texts saved under application, section and key come back unchanged from an INI file
 * per application, also when names are awkward, lines are damaged or another program has written
 * the file. The store keeps state in memory, so a read right after a save proves nothing about the
 * file. Tests therefore go through reopenFromDisk, which writes pending changes and then makes the
 * store forget what it holds. The settings folder is process-wide: the SettingsTest fixture points
 * it at a temporary folder and resets it afterwards, and some tests move it again themselves.
 */
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Platform;

namespace {

const QString kApp = QStringLiteral("Horizel1");

// Drops the store's cached state so that the next read comes from the file on disk.
void reopenFromDisk()
{
    // Has to come first: the next line drops the cached state, and changes not yet written could
    // go with it. Only kApp is synced here, so a test that uses another application must sync that
    // one itself.
    ASSERT_TRUE(SyncSettings(kApp));
    // Sets the folder already in use. The path stays the same; the effect wanted is that the
    // cached state is dropped.
    setSettingsFolder(QFileInfo(settingsFilePath(kApp)).absolutePath());
}

// The file's inode: a write replaces the file whole, so a write changes it.
ino_t inodeOf(const QString &path)
{
    struct stat st
    {
    };
    // 0 stands for a file that cannot be examined, so callers rule it out before comparing two
    // results.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Asks the password database instead of the HOME variable, so a test environment with a changed
// HOME still yields the user's real folder. Empty when the user has no entry.
QString realHome()
{
    const passwd *pw = getpwuid(getuid());
    return pw ? QString::fromLocal8Bit(pw->pw_dir) : QString();
}

// Each test gets a settings folder of its own, so tests never see each other's keys.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so no test writes without
        // a folder of its own.
        ASSERT_TRUE(m_dir.isValid());
        setSettingsFolder(m_dir.path());
    }
    // Runs before m_dir is destroyed, so the store is off the temporary folder by the time that
    // folder is removed.
    void TearDown() override { setSettingsFolder({}); }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(SettingsStore, FileLivesInTheTestsOwnConfigFolderNeverTheRealHome)
{
    // This test does not use the fixture, because it is the default folder that it checks.
    setSettingsFolder({});
    const QString path = settingsFilePath(kApp);
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(config.isEmpty());
    EXPECT_EQ(path, config + QStringLiteral("/Horizel/Horizel1.ini"));
    const QString home = realHome();
    // A home of "/" is left out because every absolute path lies below it, and an empty one
    // because there is nothing to compare.
    if (!home.isEmpty() && home != QStringLiteral("/")) {
        EXPECT_FALSE(path.startsWith(home + QLatin1Char('/'))) << path.toStdString();
    }

    SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("Probe"), QStringLiteral("1"));
    ASSERT_TRUE(SyncSettings(kApp));
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(SettingsTest, EveryKindOfTextSurvivesTheFile)
{
    // Many of these mean something in an INI file or to QSettings: commas make lists, semicolons
    // start comments, a leading @ marks encoded values, and backslashes and percent signs are
    // escapes. The last few look like a boolean or numbers and must come back as the same
    // characters, so " .5" keeps its blank.
    const QStringList values = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("   leading blanks"),
        QStringLiteral("trailing blanks   "),
        QStringLiteral(" "),
        QStringLiteral("a=b=c"),
        QStringLiteral("a;b ; comment?"),
        QStringLiteral("a,b"),
        QStringLiteral("a, b, c"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("'single'"),
        QStringLiteral("@Invalid()"),
        QStringLiteral("@at the start"),
        QStringLiteral("#hash"),
        QStringLiteral("[NotASection]"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("C:\\Data\\sky.obs"),
        QStringLiteral("/home/u/sky.obs"),
        QStringLiteral("100%"),
        QStringLiteral("%2F"),
        QStringLiteral("line\nbreak"),
        QStringLiteral("cr\r\nlf"),
        QStringLiteral("tab\there"),
        QString::fromUtf8("ünïcödé € ° Ω 漢字 🔭"),
        QStringLiteral("True"),
        QStringLiteral("-2147483633"),
        QStringLiteral(" .5"),
        QStringLiteral("1.5E+15"),
    };
    // The key carries the index, so V5 holds "a=b=c". All values share one file, so one that
    // breaks its line can also be noticed through its neighbours.
    for (int i = 0; i < values.size(); ++i)
        SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("V%1").arg(i), values[i]);
    reopenFromDisk();
    for (int i = 0; i < values.size(); ++i) {
        // The default is a text that is not in the list, so a lost key can be told from a stored
        // empty value such as V0.
        const QString got = GetSetting(kApp, QStringLiteral("Settings"),
                                       QStringLiteral("V%1").arg(i), QStringLiteral("<absent>"));
        EXPECT_EQ(got, values[i]) << "want [" << values[i].toStdString() << "] got ["
                                  << got.toStdString() << "]";
    }
}

TEST_F(SettingsTest, AwkwardKeyAndSectionNamesStayOneLevel)
{
    const QStringList names = {QStringLiteral("Key/With/Slash"),
                               QStringLiteral("Back\\Slash"),
                               QStringLiteral("key=eq"),
                               QStringLiteral("semi;colon"),
                               QStringLiteral("spaced key"),
                               QString::fromUtf8("Unicodé"),
                               QStringLiteral("100%")};
    // Each name serves as both section and key, so both positions are tested with the same
    // characters.
    for (const QString &n : names)
        SaveSetting(kApp, n, n, QStringLiteral("value of ") + n);
    reopenFromDisk();
    for (const QString &n : names) {
        EXPECT_EQ(GetSetting(kApp, n, n), QStringLiteral("value of ") + n) << n.toStdString();
        // A slash separates groups in QSettings, so an unescaped "Key/With/Slash" would turn into
        // nested groups. Listing exactly one key under the section shows that it stayed in one
        // piece.
        EXPECT_EQ(GetAllSettingKeys(kApp, n), QStringList{n}) << n.toStdString();
    }
}

TEST_F(SettingsTest, AbsentKeyGivesTheDefaultAndEmptyStoredValueIsNotAbsent)
{
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("Nope"),
                         QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    // Without a default argument an absent key reads as an empty text.
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("Nope")), QString());
    SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("Empty"), QString());
    reopenFromDisk();
    // The stored empty value must win over "dflt" even after a round trip through the file.
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("Empty"),
                         QStringLiteral("dflt")),
              QString());
}

TEST_F(SettingsTest, NamesCompareWithoutRegardToCase)
{
    SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("ShowGrid"),
                QStringLiteral("True"));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("settings"), QStringLiteral("SHOWGRID")),
              QStringLiteral("True"));
    // Writing with another spelling replaces the stored key instead of adding a second.
    SaveSetting(kApp, QStringLiteral("SETTINGS"), QStringLiteral("showgrid"),
                QStringLiteral("False"));
    reopenFromDisk();
    // The spelling saved first stays in the file, while the value is the one saved last.
    EXPECT_EQ(GetAllSettingKeys(kApp, QStringLiteral("Settings")),
              QStringList{QStringLiteral("ShowGrid")});
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("ShowGrid")),
              QStringLiteral("False"));
}

TEST_F(SettingsTest, OneGroupPerSectionAndSectionsKeepTheirKeysApart)
{
    // The leading blank belongs to the value and is checked again below. LAT is used in two
    // sections to show that they do not share keys.
    SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("LAT"), QStringLiteral(" 38.4"));
    SaveSetting(kApp, QStringLiteral("Control_Point"), QStringLiteral("LAT"),
                QStringLiteral("-12"));
    SaveSetting(kApp, QStringLiteral("StartUpPosition"), QStringLiteral("Top"),
                QStringLiteral("900"));
    ASSERT_TRUE(SyncSettings(kApp));
    QFile f(settingsFilePath(kApp));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Looks at the raw file: section names must stand in the brackets as they were given,
    // including the underscore in Control_Point.
    EXPECT_TRUE(text.contains("[Settings]")) << text.toStdString();
    EXPECT_TRUE(text.contains("[Control_Point]")) << text.toStdString();
    EXPECT_TRUE(text.contains("[StartUpPosition]")) << text.toStdString();
    reopenFromDisk();
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("LAT")),
              QStringLiteral(" 38.4"));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Control_Point"), QStringLiteral("LAT")),
              QStringLiteral("-12"));
}

TEST_F(SettingsTest, DeleteKeyAndWholeSection)
{
    SaveSetting(kApp, QStringLiteral("A"), QStringLiteral("k1"), QStringLiteral("1"));
    SaveSetting(kApp, QStringLiteral("A"), QStringLiteral("k2"), QStringLiteral("2"));
    SaveSetting(kApp, QStringLiteral("B"), QStringLiteral("k1"), QStringLiteral("3"));
    // Given as "K1" although stored as "k1": deleting ignores case as reading does.
    DeleteSetting(kApp, QStringLiteral("A"), QStringLiteral("K1"));
    reopenFromDisk();
    EXPECT_EQ(GetAllSettingKeys(kApp, QStringLiteral("A")), QStringList{QStringLiteral("k2")});
    // Without a key the whole section goes. The k1 in section B has the same name and must
    // survive.
    DeleteSetting(kApp, QStringLiteral("A"));
    reopenFromDisk();
    EXPECT_TRUE(GetAllSettingKeys(kApp, QStringLiteral("A")).isEmpty());
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("B"), QStringLiteral("k1")), QStringLiteral("3"));
    // Deleting what is not there is harmless.
    DeleteSetting(kApp, QStringLiteral("Nowhere"), QStringLiteral("nothing"));
    DeleteSetting(kApp, QStringLiteral("Nowhere"));
}

TEST_F(SettingsTest, ApplicationsHaveSeparateFiles)
{
    SaveSetting(QStringLiteral("Horizel1"), QStringLiteral("S"), QStringLiteral("k"),
                QStringLiteral("main"));
    SaveSetting(QStringLiteral("Other"), QStringLiteral("S"), QStringLiteral("k"),
                QStringLiteral("other"));
    EXPECT_NE(settingsFilePath(QStringLiteral("Horizel1")),
              settingsFilePath(QStringLiteral("Other")));
    // reopenFromDisk syncs kApp only, yet drops the cached state for the whole folder, so this
    // application is written out first.
    ASSERT_TRUE(SyncSettings(QStringLiteral("Other")));
    reopenFromDisk();
    EXPECT_EQ(GetSetting(QStringLiteral("Horizel1"), QStringLiteral("S"), QStringLiteral("k")),
              QStringLiteral("main"));
    EXPECT_EQ(GetSetting(QStringLiteral("Other"), QStringLiteral("S"), QStringLiteral("k")),
              QStringLiteral("other"));
}

TEST_F(SettingsTest, SettingsFolderCanBeMovedAndRestored)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Worked out from the environment and not asked from the store, so that the return to the
    // default is checked against an independent value.
    const QString defaultPath =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Horizel/Horizel1.ini");
    setSettingsFolder(dir.path());
    EXPECT_EQ(settingsFilePath(kApp),
              QDir(dir.path()).absolutePath() + QStringLiteral("/Horizel1.ini"));
    SaveSetting(kApp, QStringLiteral("S"), QStringLiteral("MovedOnly"), QStringLiteral("moved"));
    ASSERT_TRUE(SyncSettings(kApp));
    EXPECT_TRUE(QFile::exists(settingsFilePath(kApp)));
    setSettingsFolder({});
    EXPECT_EQ(settingsFilePath(kApp), defaultPath);
    // The key was written only to the moved folder's file. Finding it here would mean that cached
    // values had followed the change of folder.
    EXPECT_EQ(
        GetSetting(kApp, QStringLiteral("S"), QStringLiteral("MovedOnly"), QStringLiteral("none")),
        QStringLiteral("none"));
}

TEST_F(SettingsTest, SyncReportsAFileThatCannotBeWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A plain file where the settings folder should be: nobody, not even root, can
    // create the INI file inside it.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    setSettingsFolder(blocker);
    // Nothing is checked at this call; the failure has to surface in the result of SyncSettings.
    SaveSetting(kApp, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_FALSE(SyncSettings(kApp));
}

TEST_F(SettingsTest, HandEditedListLineReadsAsItsText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("Horizel1.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An unquoted comma is how QSettings writes a list, so the line could be read as two items.
    // The store must give it back as the single text "red, green".
    f.write("[Settings]\nColours=red, green\nPlain=text\n");
    f.close();
    // Set only after the file is complete, so that the first read already finds its content.
    setSettingsFolder(dir.path());
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("Colours")),
              QStringLiteral("red, green"));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("Plain")),
              QStringLiteral("text"));
}

TEST_F(SettingsTest, KeysWithoutASectionAreOneSectionOfTheirOwn)
{
    // QSettings keeps keys without a group under [General] in an INI file, so an unnamed section
    // and one really named General could run together. Each is given its own key to show that they
    // stay apart.
    SaveSetting(kApp, QString(), QStringLiteral("Loose"), QStringLiteral("1"));
    SaveSetting(kApp, QStringLiteral("General"), QStringLiteral("Named"), QStringLiteral("2"));
    SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("Kept"), QStringLiteral("3"));
    reopenFromDisk();
    EXPECT_EQ(GetAllSettingKeys(kApp, QString()), QStringList{QStringLiteral("Loose")});
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("General"), QStringLiteral("Named")),
              QStringLiteral("2"));

    // Deleting the unnamed section takes its own keys only, never every section.
    DeleteSetting(kApp, QString());
    // Reopened so that the checks below see what the deletion did to the file, not only to the
    // copy in memory.
    reopenFromDisk();
    EXPECT_TRUE(GetAllSettingKeys(kApp, QString()).isEmpty());
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("General"), QStringLiteral("Named")),
              QStringLiteral("2"));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("Kept")),
              QStringLiteral("3"));
}

TEST_F(SettingsTest, DamagedLinesDoNotCostTheGoodOnesWhenSaving)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Horizel1.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Has a line without an equals sign, a section header that is never closed, and a key with a
    // control character and bytes that are not valid UTF-8. A good section follows, so reading
    // must not stop at the damage.
    f.write("[Settings]\nLAT=38.4\nno equals sign here\n[Broken\nGarbage\x01\xff\xfe=1\n"
            "[Observer]\nName=Green Bank\n");
    f.close();
    setSettingsFolder(dir.path());
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("LAT")),
              QStringLiteral("38.4"));
    SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("LONG"), QStringLiteral("79.8"));
    // The saved key forces a write of the damaged file. What counts is the content read back
    // below, not the result of this call.
    SyncSettings(kApp);
    setSettingsFolder(dir.path()); // read again from the file
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("LAT")),
              QStringLiteral("38.4"));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("LONG")),
              QStringLiteral("79.8"));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Observer"), QStringLiteral("Name")),
              QStringLiteral("Green Bank"));
}

TEST_F(SettingsTest, SavingTheTextTheFileHoldsWritesNothing)
{
    SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("DateFormat"),
                QStringLiteral("MM/DD/YYYY"));
    // Leaves the store with no pending change, so that any later write comes from the saves below.
    reopenFromDisk();
    const QString path = settingsFilePath(kApp);
    // Read, then stored back as read, as every start-up does.
    ASSERT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("DateFormat")),
              QStringLiteral("MM/DD/YYYY"));
    const ino_t before = inodeOf(path);
    // Rules out a missing file, whose 0 would also equal the 0 of a second failed look and pass
    // the comparison below.
    ASSERT_NE(before, ino_t{0});
    // The names are spelled in other case, yet this is still the same key with the same text and
    // must not cause a write.
    SaveSetting(kApp, QStringLiteral("settings"), QStringLiteral("dateformat"),
                QStringLiteral("MM/DD/YYYY"));
    ASSERT_TRUE(SyncSettings(kApp));
    EXPECT_EQ(inodeOf(path), before) << "the file was written again";

    // Another text is written, and so is the old one again after it.
    SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("DateFormat"),
                QStringLiteral("DD/MM/YYYY"));
    ASSERT_TRUE(SyncSettings(kApp));
    EXPECT_NE(inodeOf(path), before);
    // The comparison has to be with what the file holds now. Measured against the text first read,
    // this save would look unchanged and DD/MM/YYYY would stay in the file.
    SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("DateFormat"),
                QStringLiteral("MM/DD/YYYY"));
    reopenFromDisk();
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("DateFormat")),
              QStringLiteral("MM/DD/YYYY"));
}

TEST_F(SettingsTest, SavingTheTextItReadIsWrittenWhenAnotherProgramChangedTheFile)
{
    SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("DateFormat"),
                QStringLiteral("MM/DD/YYYY"));
    reopenFromDisk();
    const QString path = settingsFilePath(kApp);
    // This read matters beyond its check: it puts the old text in this process's memory before the
    // file changes underneath.
    ASSERT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("DateFormat")),
              QStringLiteral("MM/DD/YYYY"));
    // Another program (another window's process, the control point) writes the file.
    {
        // Written under another name and then moved into place, so the file at path is a new one.
        QFile other(path + QStringLiteral(".new"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("[Settings]\nDateFormat=DD/MM/YYYY\nPort=3266\n");
        other.close();
        // QFile::rename does not overwrite an existing file, so the old one has to go first.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(other.fileName(), path));
    }
    // This process still holds the old text; the user's choice must reach the file.
    SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("DateFormat"),
                QStringLiteral("MM/DD/YYYY"));
    // Were the save skipped because it equals the text in memory, the other program's DD/MM/YYYY
    // would remain and the next check would fail.
    reopenFromDisk();
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("DateFormat")),
              QStringLiteral("MM/DD/YYYY"));
    // Port was written by the other program only. It must still be there, so a write has to merge
    // this process's change into the current file instead of replacing the content with what it
    // had read earlier.
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("Port")),
              QStringLiteral("3266"));
}
