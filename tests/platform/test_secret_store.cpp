/*
 * Checks that secrets come back unchanged from their own file, that the file and its folder stay
 * private to the owner, and that damage or an unwritable place is survived quietly. The tests work
 * on the real file at secretsFilePath(kApp) and look at its mode bits directly. The folder in use
 * is process-wide state shared with the settings store, so a test that moves it has to put it
 * back.
 */
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Platform;

namespace {
const QString kApp = QStringLiteral("Horizel1");

// Returns the permission bits, or -1 when the path cannot be examined, which equals no real mode.
// The mask drops the file type: a private plain file has st_mode 0100600, which gives 0600.
int modeOf(const QString &path)
{
    // The word struct is needed because stat is also the name of the function called below.
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}
} // namespace

TEST(SecretStore, StoresReadsReplacesAndDeletes)
{
    EXPECT_FALSE(readSecret(kApp, QStringLiteral("TrendmillDefaultPW")).has_value());
    ASSERT_TRUE(storeSecret(kApp, QStringLiteral("TrendmillDefaultPW"), QStringLiteral("s3cret")));
    ASSERT_TRUE(storeSecret(kApp, QStringLiteral("Other"), QStringLiteral("two")));
    EXPECT_EQ(readSecret(kApp, QStringLiteral("TrendmillDefaultPW")), QStringLiteral("s3cret"));
    ASSERT_TRUE(storeSecret(kApp, QStringLiteral("TrendmillDefaultPW"), QStringLiteral("new")));
    EXPECT_EQ(readSecret(kApp, QStringLiteral("TrendmillDefaultPW")), QStringLiteral("new"));
    EXPECT_TRUE(deleteSecret(kApp, QStringLiteral("TrendmillDefaultPW")));
    EXPECT_FALSE(readSecret(kApp, QStringLiteral("TrendmillDefaultPW")).has_value());
    // Replacing and deleting one name must leave the others in the file alone.
    EXPECT_EQ(readSecret(kApp, QStringLiteral("Other")), QStringLiteral("two"));
    // Deleting a name that is absent counts as success, since the name is gone afterwards either
    // way.
    EXPECT_TRUE(deleteSecret(kApp, QStringLiteral("never stored")));
}

TEST(SecretStore, AnyTextSurvives)
{
    // The empty text comes first on purpose of the comparison below: an optional without a value
    // never equals a text, so a stored empty secret must read as present.
    const QStringList secrets = {QString(), QStringLiteral(" lead and trail "),
                                 QStringLiteral("a=b;c\nd\re\tf"), QString::fromUtf8("pässwörd €🔭"),
                                 QStringLiteral("with blank and = in name")};
    // The names carry blanks, an equals sign and a line break, which would split an entry if
    // written raw to a file of lines. All are stored before the first is read, so one overwriting
    // another would show.
    for (int i = 0; i < secrets.size(); ++i)
        ASSERT_TRUE(storeSecret(kApp, QStringLiteral("name %1 = x\n").arg(i), secrets[i]));
    for (int i = 0; i < secrets.size(); ++i)
        EXPECT_EQ(readSecret(kApp, QStringLiteral("name %1 = x\n").arg(i)), secrets[i]);
}

TEST(SecretStore, FileIsPrivateAndApartFromTheSettings)
{
    ASSERT_TRUE(storeSecret(kApp, QStringLiteral("pw"), QStringLiteral("hunter2")));
    const QString path = secretsFilePath(kApp);
    // The slash is added so that a neighbouring folder whose name merely begins the same does not
    // match.
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + QLatin1Char('/')))
        << path.toStdString();
    EXPECT_NE(path, settingsFilePath(kApp));
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(QFileInfo(path).absolutePath()), 0700);

    // The secret is nowhere in the settings file.
    SaveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("X"), QStringLiteral("1"));
    // Writes the settings out now, so that the file exists and is current when it is searched
    // below.
    ASSERT_TRUE(SyncSettings(kApp));
    QFile ini(settingsFilePath(kApp));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("hunter2"));
}

TEST(SecretStore, LoosenedFileIsMadePrivateAgain)
{
    ASSERT_TRUE(storeSecret(kApp, QStringLiteral("pw"), QStringLiteral("x")));
    const QString path = secretsFilePath(kApp);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    // Reading alone must tighten the mode again from 0644 to 0600; no store is needed for it.
    EXPECT_EQ(readSecret(kApp, QStringLiteral("pw")), QStringLiteral("x"));
    EXPECT_EQ(modeOf(path), 0600);
    ASSERT_TRUE(storeSecret(kApp, QStringLiteral("pw2"), QStringLiteral("y")));
    EXPECT_EQ(modeOf(path), 0600);
}

TEST(SecretStore, DamagedLinesAreSkipped)
{
    ASSERT_TRUE(storeSecret(kApp, QStringLiteral("good"), QStringLiteral("ok")));
    QFile f(secretsFilePath(kApp));
    ASSERT_TRUE(f.open(QIODevice::Append));
    // One line has no blank, one has an empty name, one has a good name with an undecodable value,
    // and the last is empty.
    f.write("garbage-without-blank\n bad\nZm9v !!!notbase64!!!\n\n");
    f.close();
    EXPECT_EQ(readSecret(kApp, QStringLiteral("good")), QStringLiteral("ok"));
    EXPECT_FALSE(readSecret(kApp, QStringLiteral("foo")).has_value()); // "Zm9v" is "foo"
    // Storing after the damage must not lose the good entry, which is read once more below.
    ASSERT_TRUE(storeSecret(kApp, QStringLiteral("more"), QStringLiteral("m")));
    EXPECT_EQ(readSecret(kApp, QStringLiteral("good")), QStringLiteral("ok"));
}

TEST(SecretStore, LooseFolderIsMadePrivateAndNothingIsLogged)
{
    const QString folder = QFileInfo(secretsFilePath(kApp)).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);

    // The message handler is a plain function pointer, so its lambda can capture nothing and the
    // list has to be static. Being static it outlives one run, hence the clear().
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
    const QString secret = QStringLiteral("TopSecret-4711");
    const bool stored = storeSecret(kApp, QStringLiteral("pw"), secret);
    const auto back = readSecret(kApp, QStringLiteral("pw"));
    // A store that cannot be written fails quietly too: no secret in the reason.
    setSettingsFolder(secretsFilePath(kApp) + QStringLiteral("/not-a-folder"));
    // The folder set above lies beneath the secrets file, which is a plain file, so it cannot be
    // created and the store has to report false.
    const bool storedNowhere = storeSecret(kApp, QStringLiteral("pw"), secret);
    setSettingsFolder({});
    // The results were only collected until here; they are checked after the earlier handler is
    // back, so test output does not pass through the capturing one.
    qInstallMessageHandler(previous);

    EXPECT_TRUE(stored);
    EXPECT_EQ(back, secret);
    EXPECT_FALSE(storedNowhere);
    EXPECT_EQ(modeOf(folder), 0700);
    for (const QString &line : logged)
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}
