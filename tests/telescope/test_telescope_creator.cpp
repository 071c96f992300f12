// The telescope definition editor: its logic with scripted prompts, and its window
// offscreen on the real codec (load, edit, save, reload).
#include "TelescopeTestSupport.h"

#include "telescopeeditor/FormTelescopeCreator.h"
#include "telescopeeditor/TelescopeCreator.h"

#include "telescope/TelescopeDefinitionReader.h"
#include "telescope/TelescopeSettings.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "text/LatLng.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Telescope;
using Platform::MsgResult;
using TelescopeTest::bytesOf;
using TelescopeTest::writeBytes;

namespace {

// Drives the telescope definition editor with a scripted prompter in place of dialogs, and checks
// the texts it holds, the messages it shows and the bytes it writes. A case fills
// `creator.controls`, queues answers in `prompts`, calls a click handler, then reads
// `prompts.asked`, `prompts.messages()` and the file. Answers must be queued before the handler
// runs, because it asks for them while it is running. The cases share one Telescopes folder and
// one stored display setting, so `SetUp` clears both before it loads the editor. The last cases
// put the real window on the same `creator`, and look into the driver folders.
class TelescopeCreatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every case starts from an empty Telescopes folder and west display.
        QDir(folder()).removeRecursively();
        // The setting has to go before `Form_Load`, which takes the east or west mode from it. In
        // the other order, a case that ended in east display would hand that mode to the next one.
        Platform::DeleteSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                                QString::fromLatin1(TelescopeCreator::kDisplayWestKey));
        creator.Form_Load();
    }

    static QString folder() { return Platform::programPath(QStringLiteral("Telescopes")); }
    static QString file(const char *name)
    {
        return folder() + QLatin1Char('/') + QLatin1String(name);
    }
    static QString displayWestSetting()
    {
        return Platform::GetSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                                    QString::fromLatin1(TelescopeCreator::kDisplayWestKey));
    }
    void writeDefinition(const char *name, const char *text)
    {
        // `SetUp` has removed the folder, so it is made again here before the first write.
        QDir().mkpath(folder());
        // A failed ASSERT leaves only this helper. The test that called it is marked as failed but
        // runs on.
        ASSERT_TRUE(writeBytes(file(name), QByteArray(text)));
    }
    // Saves the current boxes to `name` through the save button.
    void saveAs(const char *name)
    {
        // The answers are used in the order the editor asks: first the path for the save dialog,
        // then Ok for the "Saved:" message.
        prompts.answer(file(name)).answer(MsgResult::Ok);
        creator.cmdSave_Click();
    }

    // Declared before `creator`, so the prompter is built first and destroyed last, and is there
    // for the editor's whole life.
    Platform::ScriptedPrompter prompts;
    TelescopeCreator creator;
};

// Every byte counts, since the whole file is compared: the order of the keys, the CRLF ends and
// the spaces. Texts taken from boxes follow one space, so an empty box still leaves "EWBW = " with
// its trailing space. Numbers the editor writes from a value, such as the place, the sequence and
// the check boxes, follow two. MOTORSEQUENCE is 2 here although a fresh editor has neither
// sequence selected.
const char *const kFreshFile = "ALLOWAZFLIP = False\r\n"
                               "AZERR = 1\r\n"
                               "ELERR = 1\r\n"
                               "ELMIN = 0\r\n"
                               "EWBW = \r\n"
                               "NSBW = \r\n"
                               "ELRANGE = 90\r\n"
                               "AZMIN = 0\r\n"
                               "AZRANGE = 360\r\n"
                               "MOTORSEQUENCE =  2\r\n"
                               "AZTIMEOUT = 1\r\n"
                               "ELTIMEOUT = 1\r\n"
                               "LATITUDE =  0\r\n"
                               "LONGITUDE =  0\r\n"
                               "PARKAZ = 180\r\n"
                               "PARKEL = 90\r\n"
                               "DEVICEINI = \r\n"
                               "DELAY = 0\r\n"
                               "DRIVER = \r\n"
                               "ISDDE =  0\r\n"
                               "IP = 127.0.0.1\r\n"
                               "PORT = 5566\r\n"
                               "PW = \r\n"
                               "SHUTDOWN =  0\r\n"
                               "ISREMOTE =  0\r\n"
                               "MOVEUSINGRADEC =  0\r\n"
                               "CANTRACK =  0\r\n";

} // namespace

TEST_F(TelescopeCreatorTest, AFreshDefinitionWithANameSavesTheInitialTexts)
{
    creator.controls.txtTelescopeName = QStringLiteral(" Dish ");
    saveAs("Dish.TDF");
    ASSERT_GE(prompts.asked.size(), 2u);
    // In the record of a file dialog, `text` holds the caption, `title` the folder it opens in and
    // `extra` the proposed file name.
    const auto &dialog = prompts.asked[0];
    EXPECT_EQ(dialog.text, QStringLiteral("Save Telescope Definition File"));
    EXPECT_EQ(dialog.title, folder());
    EXPECT_EQ(dialog.extra, QStringLiteral("Dish.TDF")) << "the trimmed name proposes the file";
    // `messages()` leaves out the file dialog, so the list holds one entry although at least two
    // prompts were recorded.
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("Saved: ") + file("Dish.TDF")});
    EXPECT_EQ(bytesOf(file("Dish.TDF")).toStdString(), std::string(kFreshFile));
}

TEST_F(TelescopeCreatorTest, TheChecksRefuseASaveAndWriteNothing)
{
    struct Case
    {
        const char *what;
        const char *name;
        const char *lat;
        const char *lng;
        const char *port;
        const char *message;
    };
    // Each row has one bad field, and the others are acceptable or empty. 1e400 is beyond the
    // largest double, about 1.8e308. 1e4933 is also beyond the largest 80-bit long double, about
    // 1.2e4932, so reading with the wider type would not help either. 0 and 65536 are the nearest
    // whole numbers outside the port range.
    const Case cases[] = {
        {"latitude", "Dish", "95:00:00", "", "5566", "Error in Latitude format."},
        {"longitude", "Dish", "", "400:00:00", "5566", "Error in Longitude format."},
        // Past every double: once read 0, the equator or Greenwich.
        {"latitude past every double", "Dish", "1e5000", "", "5566", "Error in Latitude format."},
        {"latitude field past every double", "Dish", "10:1e400", "", "5566",
         "Error in Latitude format."},
        {"longitude past every double", "Dish", "", "-1e4933", "5566",
         "Error in Longitude format."},
        {"name", "  ", "", "", "5566", "You must have a telescope name designated before saving."},
        {"port 0", "Dish", "", "", "0", "The Remote Port must be a whole number from 1 to 65535."},
        {"port too high", "Dish", "", "", "65536",
         "The Remote Port must be a whole number from 1 to 65535."},
        {"port not a number", "Dish", "", "", "55a",
         "The Remote Port must be a whole number from 1 to 65535."},
    };
    for (const Case &c : cases) {
        // Puts back the initial texts, so that a bad value from the row before cannot cause this
        // row's refusal.
        creator.Form_Load();
        creator.controls.txtTelescopeName = QString::fromLatin1(c.name);
        creator.controls.txtLat = QString::fromLatin1(c.lat);
        creator.controls.txtLng = QString::fromLatin1(c.lng);
        creator.controls.txtPort = QString::fromLatin1(c.port);
        // A new spy for each row starts counting at zero, and it is made after `Form_Load` so that
        // only the save is counted.
        QSignalSpy focus(&creator, &TelescopeCreator::focusTelescopeName);
        prompts.asked.clear();
        // Both answers are queued as for a save that succeeds. If a check let the value through,
        // the file would be written and the test below would find it.
        prompts.answer(file("Dish.TDF")).answer(MsgResult::Ok);
        creator.cmdSave_Click();
        EXPECT_EQ(prompts.messages(), QStringList{QString::fromLatin1(c.message)}) << c.what;
        EXPECT_FALSE(QFile::exists(file("Dish.TDF"))) << c.what;
        // Compared as a `std::string`, because `==` on two `const char *` would compare addresses
        // and not the texts.
        const bool nameCase = std::string(c.what) == "name";
        EXPECT_EQ(focus.count(), nameCase ? 1 : 0) << c.what;
        // With an empty name the dialog proposes "*.TDF".
        if (nameCase) {
            // The dialog was recorded although the save was refused, so a missing name is reported
            // only after the file dialog has been asked.
            EXPECT_EQ(prompts.asked.at(0).extra, QStringLiteral("*.TDF"));
        }
    }
}

// Nothing is saved that the main program or the control point would refuse to read: each
// number box just outside its reader's range is refused by name and value, and a
// definition with every box at the edge of its range is saved and read back.
TEST_F(TelescopeCreatorTest, NothingIsSavedThatAReaderRefuses)
{
    struct Case
    {
        // A pointer to member lets the table name the box to spoil, so one loop serves all the
        // number boxes.
        QString CreatorControls::*box;
        const char *outside;
        const char *message;
    };
    // The message quotes the box as it was typed, not the number read from it: 1e300 stays
    // "1e300", and 1e999, which no double can hold, is still shown as "1e999". The limits in
    // brackets are themselves allowed, as the edge values further down show.
    const Case cases[] = {
        {&CreatorControls::txtAZErr, "360.5", "AZERR out of range: 360.5 (allowed 0 to 360)"},
        {&CreatorControls::txtELerr, "-1", "ELERR out of range: -1 (allowed 0 to 360)"},
        {&CreatorControls::txtELmin, "-90.5", "ELMIN out of range: -90.5 (allowed -90 to 90)"},
        {&CreatorControls::txtELrange, "181", "ELRANGE out of range: 181 (allowed 0 to 180)"},
        {&CreatorControls::txtAZmin, "361", "AZMIN out of range: 361 (allowed -360 to 360)"},
        {&CreatorControls::txtAZrange, "1e300", "AZRANGE out of range: 1e300 (allowed 0 to 720)"},
        {&CreatorControls::txtEWBW, "400", "EWBW out of range: 400 (allowed 0 to 360)"},
        {&CreatorControls::txtNSBW, "1e999", "NSBW out of range: 1e999 (allowed 0 to 360)"},
        {&CreatorControls::txtAZTimeOut, "86401",
         "AZTIMEOUT out of range: 86401 (allowed 0 to 86400)"},
        {&CreatorControls::txtELTimeout, "-5", "ELTIMEOUT out of range: -5 (allowed 0 to 86400)"},
        {&CreatorControls::txtParkAZ, "721", "PARKAZ out of range: 721 (allowed -360 to 720)"},
        {&CreatorControls::txtParkEL, "-91", "PARKEL out of range: -91 (allowed -90 to 180)"},
        {&CreatorControls::txtCommandDelay, "9e9",
         "DELAY out of range: 9e9 (allowed 0 to 86400000)"},
    };
    for (const Case &c : cases) {
        creator.Form_Load();
        creator.controls.txtTelescopeName = QStringLiteral("Dish");
        // `.` binds tighter than `.*`, so this reads as `creator.controls.*(c.box)`. The other
        // boxes keep their initial texts, which pass the checks.
        creator.controls.*c.box = QString::fromLatin1(c.outside);
        prompts.asked.clear();
        prompts.answer(file("Dish.TDF")).answer(MsgResult::Ok);
        creator.cmdSave_Click();
        EXPECT_EQ(prompts.messages(), QStringList{QString::fromLatin1(c.message)}) << c.outside;
        EXPECT_FALSE(QFile::exists(file("Dish.TDF"))) << c.outside;
    }
    // A decimal latitude beyond the pole and a longitude beyond a turn are refused too.
    for (const auto &[lat, lng, message] :
         {std::tuple{"90.5", "", "Error in Latitude format."},
          std::tuple{"", "360.5", "Error in Longitude format."}}) {
        // Needed here too: the last row above left 9e9 in the delay box, and that would be refused
        // in its own right.
        creator.Form_Load();
        creator.controls.txtTelescopeName = QStringLiteral("Dish");
        creator.controls.txtLat = QString::fromLatin1(lat);
        creator.controls.txtLng = QString::fromLatin1(lng);
        prompts.asked.clear();
        prompts.answer(file("Dish.TDF")).answer(MsgResult::Ok);
        creator.cmdSave_Click();
        EXPECT_EQ(prompts.messages(), QStringList{QString::fromLatin1(message)}) << message;
        EXPECT_FALSE(QFile::exists(file("Dish.TDF")));
    }

    // The edges are written, and the main program reads them back.
    creator.Form_Load();
    // A reference, not a copy: the edits below must reach the controls that `cmdSave_Click` reads.
    CreatorControls &b = creator.controls;
    b.txtTelescopeName = QStringLiteral("Dish");
    b.txtAZErr = QStringLiteral("360");
    b.txtELerr = QStringLiteral("0");
    b.txtELmin = QStringLiteral("-90");
    b.txtELrange = QStringLiteral("180");
    b.txtAZmin = QStringLiteral("-360");
    b.txtAZrange = QStringLiteral("720");
    b.txtEWBW = QStringLiteral("360");
    b.txtNSBW = QStringLiteral("0");
    b.txtAZTimeOut = QStringLiteral("86400");
    b.txtELTimeout = QStringLiteral("0");
    b.txtParkAZ = QStringLiteral("720");
    b.txtParkEL = QStringLiteral("-90");
    b.txtCommandDelay = QStringLiteral("86400000");
    // Plain decimal degrees are accepted as well as the colon form, and both limits count as
    // inside: 90 for the latitude and 360 for the longitude.
    b.txtLat = QStringLiteral("-90");
    b.txtLng = QStringLiteral("360");
    prompts.asked.clear();
    saveAs("Dish.TDF");
    ASSERT_EQ(prompts.messages(), QStringList{QStringLiteral("Saved: ") + file("Dish.TDF")});
    Horizel::TelescopeSettings t;
    QString error;
    // ASSERT and not EXPECT, because the values below mean nothing if the file was not read.
    ASSERT_TRUE(
        Horizel::ReadTelescopeDefinition(file("Dish.TDF"), QStringLiteral("QUORL"), t, &error))
        << error.toStdString();
    EXPECT_EQ(t.TelescopeLatitude, -90.0);
    // A full turn stays 360 and is not folded to 0. The comparisons can be exact because whole
    // numbers of this size are held exactly by a double.
    EXPECT_EQ(t.TelescopeLongitude, 360.0);
    EXPECT_EQ(t.TelescopeEWBW, 360.0);
    EXPECT_EQ(t.TelescopeNSBW, 0.0);
}

TEST_F(TelescopeCreatorTest, LoadingFollowsEveryItemRule)
{
    // A comma ends an item, so "EWBW = 1,5" gives EWBW the value 1 and leaves a stray "5", which
    // is ignored like the line without an equals sign. Keys and True match in either case, and
    // quotes around a whole item are dropped. Only the first equals sign splits an item, so
    // DEVICEINI keeps "PORT=" and "BAUD=" within its value. NAME, TRACKINC and ELMAX are passed
    // over without a message.
    writeDefinition("Dish.TDF", "allowazflip = TRUE, EWBW = 1,5\r\n"
                                "\"DRIVER = Serial_Axis_Driver\"\r\n"
                                "motorsequence = 2\r\n"
                                "MOTORSEQUENCE = 1\r\n"
                                "LATITUDE = 38.4331111111111\r\n"
                                "LONGITUDE = 79.8\r\n"
                                "ISDDE = -1\r\n"
                                "SHUTDOWN = 2\r\n"
                                "CANTRACK = 1.5\r\n"
                                "TRACKINC = 5\r\n"
                                "NAME = Other\r\n"
                                "ELMAX = 80\r\n"
                                "PW = s3cret\r\n"
                                "PORT = 5567\r\n"
                                "a note without an equals sign\r\n"
                                "DEVICEINI = PORT=/dev/ttyUSB0|BAUD=9600|\r\n");
    prompts.answer(file("Dish.TDF"));
    creator.cmdLoad_Click();
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'|').toStdString();
    const CreatorControls &c = creator.controls;
    EXPECT_TRUE(c.chkFlip);
    EXPECT_EQ(c.txtEWBW, QStringLiteral("1"));
    EXPECT_EQ(c.txtDriver, QStringLiteral("Serial_Axis_Driver"));
    // The option index is one less than the file's number, so MOTORSEQUENCE 1 selects index 0.
    EXPECT_EQ(c.OptSequence, 0) << "a key given twice keeps its last value";
    EXPECT_EQ(c.txtLat, LatLng::FormatLatDMS(38.4331111111111));
    EXPECT_EQ(c.txtLng, LatLng::FormatLngDMS(79.8));
    // The box shows degrees, minutes and seconds, while this member holds the decimal degrees
    // west. In west display it equals the number in the file.
    EXPECT_EQ(creator.LongitudeWest, 79.8);
    // The file's -1 means ticked, as 1 does, and is saved again as 1.
    EXPECT_EQ(c.chkDDE, 1);
    EXPECT_EQ(c.chkUnloadCP, 2) << "greyed";
    // 1.5 is rounded to the whole number 2, the greyed state, and the save below writes that 2.
    EXPECT_EQ(c.chkCanTrack, 2);
    EXPECT_EQ(c.chkRemote, 0) << "absent keys leave their boxes";
    EXPECT_EQ(c.txtPW, QStringLiteral("s3cret"));
    EXPECT_EQ(c.txtPort, QStringLiteral("5567"));
    EXPECT_EQ(c.txtDeviceINI, QStringLiteral("PORT=/dev/ttyUSB0|BAUD=9600|"));
    EXPECT_EQ(c.txtTelescopeName, QStringLiteral("Dish")) << "the file names the telescope";
    // The definition has no AZRANGE, so this is still the text set by `Form_Load`.
    EXPECT_EQ(c.txtAZrange, QStringLiteral("360"));

    // Saved again: every key comes back, the flags as the editor writes them.
    saveAs("Dish.TDF");
    const QByteArray saved = bytesOf(file("Dish.TDF"));
    for (const char *line :
         {"ALLOWAZFLIP = True\r\n", "EWBW = 1\r\n", "MOTORSEQUENCE =  1\r\n",
          "LATITUDE =  38.4331111111111\r\n", "LONGITUDE =  79.8\r\n", "ISDDE =  1\r\n",
          "SHUTDOWN =  2\r\n", "CANTRACK =  2\r\n", "PW = s3cret\r\n", "PORT = 5567\r\n",
          "DRIVER = Serial_Axis_Driver\r\n"})
        EXPECT_TRUE(saved.contains(line)) << line << " in\n" << saved.toStdString();
    // The search runs over values as well as keys, so no text in the definition above may contain
    // NAME or TRACKINC once it is saved.
    EXPECT_FALSE(saved.contains("NAME")) << "nothing but the 27 keys";
    EXPECT_FALSE(saved.contains("TRACKINC"));
}

TEST_F(TelescopeCreatorTest, ADamagedFileIsReportedAndChangesNothing)
{
    // The good EWBW comes before the bad item on purpose. If values went into the boxes as they
    // were read, 3 would replace the 7 set below before the error was found.
    writeDefinition("Bad.TDF", "EWBW = 3\r\nALLOWAZFLIP = maybe\r\n");
    // A check box takes 0, 1, 2 or -1 from the file, as other cases show. 3 is refused and not cut
    // down to 2.
    writeDefinition("Grey.TDF", "EWBW = 3\r\nISDDE = 3\r\n");
    writeDefinition("Empty.TDF", "");
    creator.controls.txtTelescopeName = QStringLiteral("Mine");
    creator.controls.txtEWBW = QStringLiteral("7");
    // Missing.TDF is never written, so it stands for a file that cannot be opened. An empty file
    // is an error as well.
    const char *const names[] = {"Bad.TDF", "Grey.TDF", "Empty.TDF", "Missing.TDF"};
    // There is no `Form_Load` between the passes, so "7" and "Mine" have to survive all four
    // failed loads.
    for (const char *name : names) {
        prompts.asked.clear();
        prompts.answer(MsgResult::Ok);
        creator.LoadTelescopeDefinition(file(name));
        const QStringList shown = prompts.messages();
        ASSERT_EQ(shown.size(), 1) << name;
        // Only the two ends of the message are fixed. The reason between them may change its
        // wording without breaking this test.
        EXPECT_TRUE(shown[0].startsWith(QStringLiteral("There was an error loading: ") +
                                        file(name) + QStringLiteral("\r\n\r\n")))
            << shown[0].toStdString();
        EXPECT_TRUE(shown[0].endsWith(QStringLiteral("\r\n\r\nDriver: "))) << name;
        EXPECT_EQ(creator.controls.txtEWBW, QStringLiteral("7")) << name;
        EXPECT_EQ(creator.controls.txtTelescopeName, QStringLiteral("Mine")) << name;
    }
}

TEST_F(TelescopeCreatorTest, APlacePastEveryDoubleLoadsAsWrittenAndIsNotSavedAgain)
{
    // Each file has one number too large for a double and one ordinary one. The ordinary one must
    // still be shown in degrees, minutes and seconds, while the other keeps its own text so that
    // the user can see and correct it.
    writeDefinition("Far.TDF", "LATITUDE = 1e5000\r\nLONGITUDE = 79.8\r\n");
    writeDefinition("Wide.TDF", "LATITUDE = 38.5\r\nLONGITUDE = -1e400\r\n");
    const struct
    {
        const char *name;
        QString lat, lng;
        const char *message;
    } cases[] = {
        {"Far.TDF", QStringLiteral("1e5000"), LatLng::FormatLngDMS(79.8),
         "Error in Latitude format."},
        {"Wide.TDF", LatLng::FormatLatDMS(38.5), QStringLiteral("-1e400"),
         "Error in Longitude format."},
    };
    for (const auto &c : cases) {
        creator.Form_Load();
        prompts.asked.clear();
        creator.LoadTelescopeDefinition(file(c.name));
        EXPECT_TRUE(prompts.messages().isEmpty()) << c.name;
        EXPECT_EQ(creator.controls.txtLat, c.lat) << c.name;
        EXPECT_EQ(creator.controls.txtLng, c.lng) << c.name;
        prompts.answer(file("Again.TDF")).answer(MsgResult::Ok);
        creator.cmdSave_Click();
        // The record was not cleared after the load, so this one entry is everything that the load
        // and the save showed together.
        EXPECT_EQ(prompts.messages(), QStringList{QString::fromLatin1(c.message)}) << c.name;
        EXPECT_FALSE(QFile::exists(file("Again.TDF"))) << c.name;
    }
}

TEST_F(TelescopeCreatorTest, ANameWithoutTheExtensionIsLookedForWithIt)
{
    writeDefinition("Small.TDF", "EWBW = 2.5\r\n");
    // The path ends in "Small", but the file on disk is Small.TDF. The telescope's name comes out
    // the same as if the extension had been given.
    creator.LoadTelescopeDefinition(file("Small"));
    EXPECT_EQ(creator.controls.txtEWBW, QStringLiteral("2.5"));
    EXPECT_EQ(creator.controls.txtTelescopeName, QStringLiteral("Small"));
    // Too short to be a file name: nothing happens, nothing is said.
    creator.LoadTelescopeDefinition(QStringLiteral("a"));
    // Nothing was cleared in this case, so this covers the successful load above as well.
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(TelescopeCreatorTest, EastDisplayShowsAndWritesTheSamePlace)
{
    creator.controls.txtTelescopeName = QStringLiteral("East");
    prompts.asked.clear();
    // The longitude box is still empty here, and the display can be switched all the same.
    creator.cmdEW_Click();
    EXPECT_FALSE(creator.DisplayWest);
    EXPECT_EQ(creator.controls.cmdEW, QStringLiteral("E"));
    EXPECT_EQ(creator.controls.txtLngToolTip, QStringLiteral("East Longitude"));
    EXPECT_EQ(displayWestSetting(), QStringLiteral("False"));

    creator.controls.txtLng = QStringLiteral("10:00:00");
    saveAs("East.TDF");
    // The file holds degrees west whichever way the box is shown: 10 east is written as 360 - 10 =
    // 350.
    EXPECT_TRUE(bytesOf(file("East.TDF")).contains("LONGITUDE =  350\r\n"));

    creator.cmdEW_Click();
    EXPECT_TRUE(creator.DisplayWest);
    EXPECT_EQ(creator.controls.cmdEW, QStringLiteral("W"));
    // The place has not moved. The box showed 10 east and now shows the same meridian as 350 west.
    EXPECT_EQ(creator.controls.txtLng, LatLng::FormatLngDMS(350));
    EXPECT_EQ(displayWestSetting(), QStringLiteral("True"));

    // A malformed box changes nothing.
    prompts.asked.clear();
    creator.controls.txtLng = QStringLiteral("400:00:00");
    creator.cmdEW_Click();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("Error in Longitude format.")});
    EXPECT_TRUE(creator.DisplayWest);
    EXPECT_EQ(creator.LongitudeWest, 350.0);

    // The next opening takes the mode from the setting, and an empty box writes 0.
    creator.controls.txtLng = LatLng::FormatLngDMS(350);
    // The good text was put back first, since a malformed box blocks the switch. 350 west then
    // becomes 360 - 350 = 10 east.
    creator.cmdEW_Click();
    EXPECT_EQ(creator.controls.txtLng, LatLng::FormatLngDMS(10));
    prompts.asked.clear();
    creator.controls.txtLng = QStringLiteral("10:30:00");
    // Enter reads the box in the current display and writes it back formatted: 10:30:00 is 10.5
    // east, so `LongitudeWest` becomes 360 - 10.5 = 349.5.
    creator.txtLng_Enter();
    EXPECT_EQ(creator.controls.txtLng, LatLng::FormatLngDMS(10.5));
    EXPECT_EQ(creator.LongitudeWest, 349.5);
    // Unlike in `SetUp`, the setting is left alone, so the stored "False" brings the editor up in
    // east display.
    creator.Form_Load();
    EXPECT_FALSE(creator.DisplayWest);
    EXPECT_EQ(creator.controls.cmdEW, QStringLiteral("E"));
    creator.controls.txtTelescopeName = QStringLiteral("Empty");
    saveAs("Empty.TDF");
    // An empty box means 0 in east display too. It is not turned into 360 - 0 = 360.
    EXPECT_TRUE(bytesOf(file("Empty.TDF")).contains("LONGITUDE =  0\r\n"));
}

TEST_F(TelescopeCreatorTest, EnterInTheLatitudeBoxOnlyChecks)
{
    creator.controls.txtLat = QStringLiteral("91:00:00");
    creator.txtLat_Enter();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("Error in Latitude format.")});
    // The refused text stays as typed, so the user can correct it instead of starting again.
    EXPECT_EQ(creator.controls.txtLat, QStringLiteral("91:00:00"));
}

TEST_F(TelescopeCreatorTest, BrowseTakesTheDriversNameWithoutItsExtension)
{
    struct Case
    {
        const char *chosen;
        const char *driver;
    };
    // The folder is dropped, and so is an .exe ending in either case. A name without the ending
    // stays as it is, and a file called just ".exe" keeps its whole name, since cutting it would
    // leave the driver empty.
    const Case cases[] = {
        {"/opt/horizel/TelescopeDrivers/Serial_Axis_Driver.EXE", "Serial_Axis_Driver"},
        {"/opt/horizel/TelescopeDrivers/PstAxisDriver.exe", "PstAxisDriver"},
        {"/opt/horizel/TelescopeDrivers/LabJackAxisDriver", "LabJackAxisDriver"},
        {"/x/.exe", ".exe"},
    };
    for (const Case &c : cases) {
        prompts.asked.clear();
        prompts.answer(QString::fromLatin1(c.chosen));
        creator.cmdBrowse_Click();
        EXPECT_EQ(creator.controls.txtDriver, QString::fromLatin1(c.driver)) << c.chosen;
        EXPECT_EQ(prompts.asked.at(0).text, QStringLiteral("Select Telescope Driver File"));
        EXPECT_EQ(prompts.asked.at(0).title,
                  Platform::binFolder() + QStringLiteral("/TelescopeDrivers"));
    }
    // A cancelled dialog changes nothing.
    creator.cmdBrowse_Click();
    // No answer was queued for this last click, which the scripted dialog treats as a cancel. The
    // text is the one left by the last row of the table.
    EXPECT_EQ(creator.controls.txtDriver, QStringLiteral(".exe"));
}

TEST_F(TelescopeCreatorTest, TheWindowLoadsEditsSavesAndReloads)
{
    writeDefinition("Grey.TDF", "ISREMOTE = 2\r\nMOTORSEQUENCE = 2\r\nEWBW = 4\r\n");
    {
        FormTelescopeCreator form(creator);
        form.show();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Horizel Telescope Definition Creator"));
        EXPECT_EQ(form.txtPort->text(), QStringLiteral("5566"));
        // A fresh definition shows neither sequence as chosen, although saving it would write 2.
        EXPECT_FALSE(form.OptSequence[0]->isChecked());
        EXPECT_FALSE(form.OptSequence[1]->isChecked());

        // Queued before the click, because `click()` runs the whole load before it returns.
        prompts.answer(file("Grey.TDF"));
        form.cmdLoad->click();
        EXPECT_EQ(form.txtTelescopeName->text(), QStringLiteral("Grey"));
        // The file's 2 becomes Qt's partially checked state, the third state of the box.
        EXPECT_EQ(form.chkRemote->checkState(), Qt::PartiallyChecked);
        EXPECT_TRUE(form.OptSequence[1]->isChecked());
        EXPECT_EQ(form.txtEWBW->text(), QStringLiteral("4"));

        // The user edits: a new name, a beam width, the DDE box, the other sequence, the
        // greyed box clicked twice (ticked, then clear), a longitude taken by Enter.
        form.txtTelescopeName->selectAll();
        // The old name is selected at this point, so the first key replaces "Grey" and the rest
        // follow it.
        QTest::keyClicks(form.txtTelescopeName, QStringLiteral("Scope1"));
        form.txtEWBW->clear();
        QTest::keyClicks(form.txtEWBW, QStringLiteral("7.5"));
        form.chkDDE->click();
        form.OptSequence[0]->click();
        form.chkRemote->click();
        EXPECT_EQ(form.chkRemote->checkState(), Qt::Checked);
        form.chkRemote->click();
        EXPECT_EQ(form.chkRemote->checkState(), Qt::Unchecked);
        // Grey.TDF has no LONGITUDE, so the box is empty and needs no clearing. 79:48:00 is 79 +
        // 48/60 = 79.8 degrees.
        QTest::keyClicks(form.txtLng, QStringLiteral("79:48:00"));
        QTest::keyClick(form.txtLng, Qt::Key_Return);
        EXPECT_EQ(form.txtLng->text(), LatLng::FormatLngDMS(79.8));
        QTest::keyClicks(form.txtPW, QStringLiteral("pw"));
        form.txtDeviceINI->setPlainText(QStringLiteral("PORT=/dev/ttyS0|"));

        prompts.answer(file("Scope1.TDF")).answer(MsgResult::Ok);
        form.cmdSave->click();
        // The record still holds the prompts of the load, so only the newest entry is looked at.
        EXPECT_EQ(prompts.asked.back().text, QStringLiteral("Saved: ") + file("Scope1.TDF"));
    }
    // The first window is gone by now, but `creator` lives on and is used again by the second
    // window below.
    const QByteArray saved = bytesOf(file("Scope1.TDF"));
    for (const char *line :
         {"EWBW = 7.5\r\n", "MOTORSEQUENCE =  1\r\n", "ISDDE =  1\r\n", "ISREMOTE =  0\r\n",
          "LONGITUDE =  79.8\r\n", "PW = pw\r\n", "DEVICEINI = PORT=/dev/ttyS0|\r\n"})
        EXPECT_TRUE(saved.contains(line)) << line << " in\n" << saved.toStdString();
    // Octal 0600 lets only the owner read and write the file, which holds the PW text as it was
    // typed.
    EXPECT_EQ(TelescopeTest::modeOf(file("Scope1.TDF")), 0600);

    // A new opening starts from the initial texts; loading shows the saved definition.
    creator.Form_Load();
    FormTelescopeCreator again(creator);
    // The first window left 7.5 in this box, so an empty text shows that `Form_Load` has cleared
    // it. The 7.5 found further down must then come from the file.
    EXPECT_EQ(again.txtEWBW->text(), QString());
    prompts.answer(file("Scope1.TDF"));
    again.cmdLoad->click();
    EXPECT_EQ(again.txtTelescopeName->text(), QStringLiteral("Scope1"));
    EXPECT_EQ(again.txtEWBW->text(), QStringLiteral("7.5"));
    EXPECT_TRUE(again.chkDDE->isChecked());
    EXPECT_TRUE(again.OptSequence[0]->isChecked());
    EXPECT_EQ(again.txtPW->text(), QStringLiteral("pw"));
    EXPECT_EQ(again.txtDeviceINI->toPlainText(), QStringLiteral("PORT=/dev/ttyS0|"));
    again.cmdExit->click();
    EXPECT_EQ(again.result(), QDialog::Rejected);
}

TEST_F(TelescopeCreatorTest, TheDriverBrowserOffersTheRealDriversAndNoTestDriver)
{
    // The programs as a user runs them from this build ("make run"): the browser opens in
    // their driver folder, which holds the four drivers and nothing the tests use.
    const QString userBin = QStringLiteral(HORIZEL_USER_BIN_DIR);
    // Kept so that the tests' own folder can be put back after the click.
    const QByteArray testBin = qgetenv("HORIZEL_BIN_DIR");
    qputenv("HORIZEL_BIN_DIR", userBin.toUtf8());
    creator.cmdBrowse_Click();
    // Put back before the first ASSERT, which would leave the function on failure and let the
    // later tests run with the user's folder.
    qputenv("HORIZEL_BIN_DIR", testBin);
    ASSERT_EQ(prompts.asked.size(), 1U);
    const QString browsed = prompts.asked.at(0).title;
    EXPECT_EQ(browsed, userBin + QStringLiteral("/TelescopeDrivers"));
    // Only executable files are listed, so a plain file lying in the folder is not taken for a
    // driver.
    QStringList offered = QDir(browsed).entryList(QDir::Files | QDir::Executable);
    offered.sort();
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(offered, (QStringList{"ASCOM_Axis_Driver", "LabJackAxisDriver", "PstAxisDriver",
                                    "Serial_Axis_Driver"}));

    // The tests find the fake driver, and the real ones, where they look.
    for (const char *driver : {"Fake_Axis_Driver", "Serial_Axis_Driver"}) {
        // `binFolder()` follows the variable restored above, so this looks in the tests' folder
        // and not in the user's.
        const QFileInfo program(Platform::binFolder() + QStringLiteral("/TelescopeDrivers/") +
                                QLatin1String(driver));
        EXPECT_TRUE(program.isExecutable()) << program.filePath().toStdString();
    }
}
