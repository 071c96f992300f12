// The main window's side of a telescope definition: the reader and its presets, the DDE
// telescope, the "&Telescope" and "Create/Edit" commands, and a definition written by
// the real editor read by the real reader.
#include "TelescopeTestSupport.h"

#include "telescope/MainTelescope.h"
#include "telescope/TelescopeDefinitionReader.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Horizel;
using Platform::MsgResult;
using TelescopeTest::writeBytes;

namespace {

// Runs MainTelescope against a host that records instead of acting, so that reading, selecting,
// editing and clearing a definition can be checked without a main window or a real link. The host
// hands out its settings, connected flag and last file by reference; MainTelescope changes them in
// place, and the tests read them back. Status lines and calls are kept in the order they arrive.
// The fixture writes definition files into the Telescopes folder and scripts the answers to
// dialogs, which have to be queued before the command that asks.
class FakeHost : public TelescopeHost
{
public:
    TelescopeSettings &telescope() override { return settings; }
    bool &TelescopeConnected() override { return connected; }
    // The observer's position is what a cleared telescope falls back to;
    // ClearingForgetsAllButTheFile expects these same two numbers.
    double observerLatitude() const override { return 38.4; }
    double observerLongitude() const override { return 79.8; }
    QString &LastTelescopeLoaded() override { return last; }
    void ROT_Stat_Add(const QString &message) override { status.append(message); }
    void showLinkState(bool up, const QString &tip) override
    {
        calls.append(QStringLiteral("link %1: %2").arg(up ? "up" : "down", tip));
    }
    void setSelectTelescopeCaption(const QString &caption) override { this->caption = caption; }
    // Recording the call leaves the connected flag alone, so a test that sees connected become
    // true knows that MainTelescope set it itself.
    void ConnectToTelescope() override { calls.append(QStringLiteral("ConnectToTelescope")); }
    void UpdateTaskMenus() override { calls.append(QStringLiteral("UpdateTaskMenus")); }

    TelescopeSettings settings;
    bool connected = false;
    QString last;
    QStringList status;
    QStringList calls;
    QString caption = QStringLiteral("&Telescope");
};

// Host and telescope are new for each test, but files and settings outlive a test, so SetUp has to
// remove them.
class MainTelescopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests reuse names such as Dish.tdf and Bad.tdf, so the folder is emptied and made again
        // before each one.
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        for (const char *key : {"LastTelescopeLoaded", "DefaultControlPW"})
            Platform::DeleteSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                                    QString::fromLatin1(key));
    }
    static QString folder() { return Platform::programPath(QStringLiteral("Telescopes")); }
    static QString file(const char *name)
    {
        return folder() + QLatin1Char('/') + QLatin1String(name);
    }
    static void write(const char *name, const char *text)
    {
        // A failed ASSERT returns from this helper only; the calling test is marked as failed but
        // runs on.
        ASSERT_TRUE(writeBytes(file(name), QByteArray(text)));
    }
    // Reads the stored setting itself, so a test can tell what was remembered on disk from what
    // was only put into host.last.
    static QString lastSetting()
    {
        return Platform::GetSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                                    QStringLiteral("LastTelescopeLoaded"));
    }

    Platform::ScriptedPrompter prompts;
    FakeHost host;
    // Built from host, so it must stay declared after it: members are constructed in declaration
    // order and destroyed in reverse.
    MainTelescope telescope{host};
};

} // namespace

TEST_F(MainTelescopeTest, TheReaderTakesItsKeysOverThePresets)
{
    // Covers loose spellings as well as plain ones: a lower-case key, a port of 6000.4 that rounds
    // to 6000, and -1 as a true flag. CANTRACK and DEVICEINI are there to show that their presence
    // does not make the read fail.
    write("Dish.tdf", "IP = 10.1.2.3\r\nport = 6000.4\r\nISDDE = 0\r\nISREMOTE = -1\r\n"
                      "SHUTDOWN = 1\r\nLATITUDE = -33.5\r\nLONGITUDE = 350\r\nEWBW = 7\r\n"
                      "NSBW = 12.5\r\nALLOWAZFLIP = False\r\nMOTORSEQUENCE =  2\r\n"
                      "CANTRACK = 9\r\nDEVICEINI = A=1|\r\n");
    TelescopeSettings t;
    QString error;
    ASSERT_TRUE(ReadTelescopeDefinition(file("Dish.tdf"), QStringLiteral("QUORL"), t, &error))
        << error.toStdString();
    EXPECT_EQ(t.TelescopeName, QStringLiteral("Dish")) << "no NAME: the file's name";
    EXPECT_EQ(t.TelescopeIP, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(t.TelescopePort, 6000);
    EXPECT_EQ(t.TelescopePW, QStringLiteral("QUORL")) << "no PW: the default password";
    EXPECT_FALSE(t.TelescopeIsDDE);
    EXPECT_TRUE(t.TelescopeIsRemote);
    EXPECT_TRUE(t.TelescopeShutdown);
    EXPECT_EQ(t.TelescopeLatitude, -33.5);
    EXPECT_EQ(t.TelescopeLongitude, 350.0);
    EXPECT_EQ(t.TelescopeEWBW, 7.0);
    EXPECT_EQ(t.TelescopeNSBW, 12.5);
    EXPECT_EQ(t.TelescopeFile, file("Dish.tdf"));

    write("Named.tdf", "NAME = Big Dish\r\nNONPOSITIONREPORTING = True\r\nDDE = 1\r\nPW = pw\r\n");
    // The same settings object is read into again, so values from the first file must give way:
    // NAME wins over the file's name, PW over the default password, and DDE works as another key
    // for ISDDE.
    ASSERT_TRUE(ReadTelescopeDefinition(file("Named.tdf"), QStringLiteral("QUORL"), t, &error));
    EXPECT_EQ(t.TelescopeName, QStringLiteral("Big Dish"));
    EXPECT_TRUE(t.NonPositionReporting);
    EXPECT_TRUE(t.TelescopeIsDDE);
    EXPECT_EQ(t.TelescopePW, QStringLiteral("pw"));
}

TEST_F(MainTelescopeTest, AFileThatFailsLeavesThePresetsAlone)
{
    struct Case
    {
        const char *what;
        const char *text;
    };
    const Case cases[] = {
        {"a port above 65535", "IP = 10.0.0.9\r\nPORT = 70000\r\n"},
        {"port 0", "IP = 10.0.0.9\r\nPORT = 0\r\n"},
        {"a DDE flag that is no flag", "IP = 10.0.0.9\r\nISDDE = yes\r\n"},
        {"an AZ flip that is no flag", "IP = 10.0.0.9\r\nALLOWAZFLIP = 2x\r\n"},
        {"a motor sequence beyond 16 bits", "IP = 10.0.0.9\r\nMOTORSEQUENCE = 40000\r\n"},
        {"a latitude beyond the pole", "IP = 10.0.0.9\r\nLATITUDE = 90.5\r\n"},
        {"a latitude beyond a double", "IP = 10.0.0.9\r\nLATITUDE = 1e999\r\n"},
        {"a longitude beyond a turn", "IP = 10.0.0.9\r\nLONGITUDE = -1e300\r\n"},
        {"a longitude beyond a long double", "IP = 10.0.0.9\r\nLONGITUDE = 1e5000\r\n"},
        {"a beam width beyond a circle", "IP = 10.0.0.9\r\nEWBW = 360.5\r\n"},
        {"a negative beam width", "IP = 10.0.0.9\r\nNSBW = -1\r\n"},
        {"a remote flag beyond a double", "IP = 10.0.0.9\r\nISREMOTE = 1e5000\r\n"},
        {"an empty file", ""},
    };
    for (const Case &c : cases) {
        write("Bad.tdf", c.text);
        TelescopeSettings t;
        // These values differ from both the presets and the file, so the checks below can tell
        // which of the three ended up in the settings.
        t.TelescopeIP = QStringLiteral("192.168.0.1");
        t.TelescopePort = 1234;
        t.TelescopeName = QStringLiteral("Before");
        QString error;
        EXPECT_FALSE(ReadTelescopeDefinition(file("Bad.tdf"), QStringLiteral("QUORL"), t, &error))
            << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(t.TelescopeIP, QStringLiteral("127.0.0.1")) << c.what;
        EXPECT_EQ(t.TelescopePort, 5566) << c.what;
        EXPECT_EQ(t.TelescopePW, QStringLiteral("QUORL")) << c.what;
        // Name and file are not among the presets, so a failed read leaves them as they were.
        EXPECT_EQ(t.TelescopeName, QStringLiteral("Before")) << c.what;
        EXPECT_TRUE(t.TelescopeFile.isEmpty()) << c.what;
    }
}

TEST_F(MainTelescopeTest, ADdeTelescopeIsInUseAsSoonAsItIsRead)
{
    write("Local.tdf", "ISDDE = 1\r\nNONPOSITIONREPORTING = True\r\n");
    ASSERT_TRUE(telescope.LoadTelescopeDefinition(QStringLiteral("Local.tdf")))
        << "a bare name is looked for in Telescopes";
    // Loading alone sets the flag and shows the link as up; ConnectToTelescope does not appear in
    // the calls compared below.
    EXPECT_TRUE(host.connected);
    EXPECT_EQ(host.settings.TelescopeDriverID, QStringLiteral("DDE"));
    EXPECT_EQ(host.status, (QStringList{QStringLiteral("Using Local DDE Telescope."),
                                        QStringLiteral("Actual position being not reported.")}));
    EXPECT_EQ(host.calls,
              QStringList{QStringLiteral("link up: Press to disconnect from telescope.")});
    // The full path is remembered, although only the bare name was passed in.
    EXPECT_EQ(lastSetting(), file("Local.tdf"));
    EXPECT_EQ(host.last, file("Local.tdf"));

    // Ending its link shows the link down again.
    telescope.DisconnectFromScope();
    EXPECT_FALSE(host.connected);
    EXPECT_EQ(host.calls.last(), QStringLiteral("link down: Press to connect to telescope Local"));
    EXPECT_EQ(host.status.last(), QStringLiteral("Disconnected from: Local"));

    // A definition that fails does not touch the remembered one.
    write("Bad.tdf", "SHUTDOWN = perhaps\r\n");
    // The value "perhaps" is no flag, and the error has to name the key at fault so that the user
    // can find it in the file.
    QString error;
    EXPECT_FALSE(telescope.LoadTelescopeDefinition(file("Bad.tdf"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("SHUTDOWN")));
    EXPECT_EQ(lastSetting(), file("Local.tdf"));
}

TEST_F(MainTelescopeTest, ClearingForgetsAllButTheFile)
{
    host.settings.TelescopeFile = QStringLiteral("/a/Dish.tdf");
    host.settings.TelescopeName = QStringLiteral("Dish");
    host.settings.TelescopeIsDDE = true;
    host.settings.TelescopePW = QStringLiteral("pw");
    host.settings.TelescopeEWBW = 3;
    host.settings.TelescopeDriverID = QStringLiteral("DDE");
    host.connected = true;
    // Every setting above was given a value other than its cleared one, so each check below proves
    // a reset. Beam widths return to 10 and the position to the host's 38.4 and 79.8, while the
    // file path stays.
    telescope.ClearTelescope();
    const TelescopeSettings &t = host.settings;
    EXPECT_EQ(t.TelescopeFile, QStringLiteral("/a/Dish.tdf"));
    EXPECT_TRUE(t.TelescopeName.isEmpty());
    EXPECT_FALSE(t.TelescopeIsDDE);
    EXPECT_TRUE(t.TelescopePW.isEmpty());
    EXPECT_EQ(t.TelescopeEWBW, 10.0);
    EXPECT_EQ(t.TelescopeNSBW, 10.0);
    EXPECT_EQ(t.TelescopeLatitude, 38.4);
    EXPECT_EQ(t.TelescopeLongitude, 79.8);
    EXPECT_TRUE(t.TelescopeDriverID.isEmpty());
    EXPECT_FALSE(host.connected);
}

TEST_F(MainTelescopeTest, TheSelectCommand)
{
    write("Dish.tdf", "PORT = 6001\r\n");
    write("Local.tdf", "ISDDE = 1\r\n");
    write("Bad.tdf", "PORT = 99999\r\n");
    write("Old.tci", "IP = 1.2.3.4\r\n");

    // Cancelled: nothing at all.
    telescope.mnuSelectTelescope_Click();
    // No answer was queued, and the prompter treats that as a cancelled dialog. For a file prompt,
    // title holds the place where the dialog starts.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Select Telescope Definition File"));
    EXPECT_EQ(prompts.asked[0].title, folder());
    EXPECT_TRUE(host.calls.isEmpty());

    // A connection file is refused and nothing changes.
    prompts.answer(file("Old.tci")).answer(MsgResult::Ok);
    telescope.mnuSelectTelescope_Click();
    // The first file prompt is still in asked, yet one entry is expected here, because messages()
    // lists message boxes and leaves file prompts out.
    EXPECT_EQ(prompts.messages(), QStringList{MainTelescope::tciNotice()});
    EXPECT_TRUE(host.calls.isEmpty());

    // A definition that cannot be read is reported; nothing connects.
    prompts.asked.clear();
    prompts.answer(file("Bad.tdf")).answer(MsgResult::Ok);
    telescope.mnuSelectTelescope_Click();
    // Port 99999 is above 65535, so the read fails. The message ends right after "Driver: "
    // because no driver ID is set at that point.
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].startsWith(QStringLiteral("There was an error loading: ") +
                                                 file("Bad.tdf") + QStringLiteral("\r\n")));
    EXPECT_TRUE(prompts.messages()[0].endsWith(QStringLiteral("\r\nDriver: ")));
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(host.caption, QStringLiteral("&Telescope"));

    // A control point's telescope: read, connect, menus, caption.
    prompts.asked.clear();
    prompts.answer(file("Dish.tdf"));
    telescope.mnuSelectTelescope_Click();
    EXPECT_EQ(host.settings.TelescopePort, 6001);
    // The order is part of the check: the connection is asked for first, and the task menus are
    // updated after it.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("ConnectToTelescope"),
                                       QStringLiteral("UpdateTaskMenus")}));
    EXPECT_EQ(host.caption, QStringLiteral("&Telescope: Dish"));

    // The dialog now starts at the current file; a DDE telescope connects nothing.
    host.calls.clear();
    prompts.asked.clear();
    prompts.answer(file("Local.tdf"));
    telescope.mnuSelectTelescope_Click();
    EXPECT_EQ(prompts.asked.at(0).title, file("Dish.tdf"));
    // The link-up entry comes from loading the DDE definition itself, and no ConnectToTelescope
    // may stand beside it.
    EXPECT_EQ(host.calls,
              (QStringList{QStringLiteral("link up: Press to disconnect from telescope."),
                           QStringLiteral("UpdateTaskMenus")}));
    EXPECT_EQ(host.caption, QStringLiteral("&Telescope: Local"));
    // Local.tdf has no PORT, so the 6001 from Dish.tdf would still be here if the old telescope's
    // values were carried over.
    EXPECT_EQ(host.settings.TelescopePort, 5566) << "cleared before the read";
}

TEST_F(MainTelescopeTest, TheEditorOpensAfreshEachTimeAndItsDefinitionReadsInTheMainProgram)
{
    int opened = 0;
    // The runner stands in for the editor window: it is called with a fresh creator, and its
    // return counts as the window closing. Everything in it therefore runs inside
    // mnuCreateTelescope_Click.
    telescope.setEditorRunner([&](Telescope::TelescopeCreator &creator) {
        ++opened;
        EXPECT_TRUE(creator.controls.txtTelescopeName.isEmpty()) << "initial texts each time";
        EXPECT_EQ(creator.controls.txtPW, QStringLiteral("QUORL")) << "the default password";
        creator.controls.txtTelescopeName = QStringLiteral("Roof");
        creator.controls.txtIP = QStringLiteral("192.168.7.7");
        creator.controls.txtPort = QStringLiteral("5570");
        creator.controls.txtPW = QStringLiteral("roofpw");
        creator.controls.txtEWBW = QStringLiteral("6");
        creator.controls.txtNSBW = QStringLiteral("9");
        // Degrees, minutes and seconds, with the sign holding for the whole: 33 + 30/60 gives
        // 33.5, so the reader must come back with -33.5.
        creator.controls.txtLat = QStringLiteral("-33:30:00");
        creator.controls.txtLng = QStringLiteral("10:00:00");
        creator.controls.chkRemote = 1;
        creator.controls.chkUnloadCP = 1;
        // The name is passed without an extension; the saved file is Roof.TDF, as the message and
        // the later load show.
        creator.SaveTelescope(file("Roof"));
    });
    // Answers the "Saved:" message, which appears during the click below, so it has to be queued
    // first.
    prompts.answer(MsgResult::Ok);
    telescope.mnuCreateTelescope_Click();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("Saved: ") + file("Roof.TDF")});
    EXPECT_TRUE(host.settings.TelescopeName.isEmpty()) << "nothing is read when it closes";

    // Editor and reader meet only through the file here, so a key or number format changed on one
    // side alone shows up in the checks that follow.
    ASSERT_TRUE(telescope.LoadTelescopeDefinition(file("Roof.TDF")));
    const TelescopeSettings &t = host.settings;
    EXPECT_EQ(t.TelescopeName, QStringLiteral("Roof"));
    EXPECT_EQ(t.TelescopeIP, QStringLiteral("192.168.7.7"));
    EXPECT_EQ(t.TelescopePort, 5570);
    EXPECT_EQ(t.TelescopePW, QStringLiteral("roofpw"));
    EXPECT_EQ(t.TelescopeEWBW, 6.0);
    EXPECT_EQ(t.TelescopeNSBW, 9.0);
    EXPECT_EQ(t.TelescopeLatitude, -33.5);
    EXPECT_EQ(t.TelescopeLongitude, 10.0);
    EXPECT_TRUE(t.TelescopeIsRemote);
    EXPECT_TRUE(t.TelescopeShutdown);
    EXPECT_FALSE(t.TelescopeIsDDE);
    // A definition that is not DDE is only read by this call; connecting is a separate step that
    // the select command takes.
    EXPECT_FALSE(host.connected);

    // The new runner replaces the first and saves nothing, so no message needs an answer; the
    // count of 2 shows that each click runs the editor once.
    telescope.setEditorRunner([&](Telescope::TelescopeCreator &) { ++opened; });
    telescope.mnuCreateTelescope_Click();
    EXPECT_EQ(opened, 2);
}

TEST_F(MainTelescopeTest, StoredNamesFindTheirFolder)
{
    EXPECT_EQ(MainTelescope::definitionPath(QStringLiteral("Dish.tdf")), file("Dish.tdf"));
    // A stored name may use backslashes and already contain the folder. It must not end up as
    // Telescopes inside Telescopes.
    EXPECT_EQ(MainTelescope::definitionPath(QStringLiteral("Telescopes\\Dish.tdf")),
              file("Dish.tdf"));
    EXPECT_EQ(MainTelescope::definitionPath(QStringLiteral("/abs/Dish.tdf")),
              QStringLiteral("/abs/Dish.tdf"));
    // An empty name stays empty and does not turn into the path of the folder itself.
    EXPECT_EQ(MainTelescope::definitionPath(QString()), QString());
}

TEST_F(MainTelescopeTest, DefaultControlPasswordLivesInTheSecretStore)
{
    const QString app = QStringLiteral("Horizel1");
    const QString section = QStringLiteral("Settings");
    const QString key = QStringLiteral("DefaultControlPW");
    // SetUp clears the settings entry but not the secret store, so this test removes the stored
    // secret itself before it expects the default.
    Platform::deleteSecret(app, key);
    EXPECT_EQ(DefaultControlPassword(), "QUORL");
    // A password left in the clear in the settings file counts, and moves.
    Platform::SaveSetting(app, section, key, QStringLiteral("s3cret"));
    EXPECT_EQ(DefaultControlPassword(), "s3cret");
    // The first read has moved the password: it is gone from the settings and present in the
    // secret store, so the next call can only find it there.
    EXPECT_FALSE(Platform::GetAllSettingKeys(app, section).contains(key));
    EXPECT_EQ(Platform::readSecret(app, key).value_or(QString()), "s3cret");
    EXPECT_EQ(DefaultControlPassword(), "s3cret");
    ASSERT_TRUE(SaveDefaultControlPassword(QStringLiteral("other")));
    EXPECT_EQ(DefaultControlPassword(), "other");
    // A definition without PW takes it, and so does one whose PW is empty.
    write("Dish.tdf", "IP = 127.0.0.1\r\n");
    ASSERT_TRUE(telescope.LoadTelescopeDefinition(file("Dish.tdf")));
    EXPECT_EQ(host.settings.TelescopePW, "other");
    // PW is present but blank, which must count as missing; otherwise the telescope would be left
    // with an empty password in place of the default.
    write("Dish.tdf", "IP = 127.0.0.1\r\nPW = \r\n");
    ASSERT_TRUE(telescope.LoadTelescopeDefinition(file("Dish.tdf")));
    EXPECT_EQ(host.settings.TelescopePW, "other");
}
