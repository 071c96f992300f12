// The observer window, offscreen, with scripted prompts.
#include "FakeObserverHost.h"

#include "astro/ModuleHorizel.h"
#include "observer/FormObserver.h"
#include "observer/WorldMap.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "platform/UrlOpener.h"
#include "text/LatLng.h"
#include "text/NumberText.h"

#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Platform::MsgResult;

// A file that cannot be opened gives an empty array, the same as an empty file, so a test for a
// missing file has to use QFile::exists().
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QString setting(const char *key)
{
    return Platform::GetSetting("Horizel1", "Settings", QString::fromLatin1(key), "<none>");
}

// Each test gets its own folder, host, observer window and prompter. A form refers to the observer
// window, so it must be destroyed first; a form local to a test body is, because the fixture goes
// later.
class FormObserverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // This is a global, not part of the host, so it is set before each test and put back in
        // TearDown. The dialog shows it in txtSCTZ as " 1".
        ModuleHorizel::SystemClockTZ = 1.0;
        host.fileName = dir.filePath(QStringLiteral("start.obs"));
        // These two values are easy to recognise: tests that cancel or enter bad values look for
        // Old Place to see that nothing was applied.
        observer.oBLocation = QStringLiteral("Old Place");
        observer.oElevation = 12.0;
    }
    void TearDown() override
    {
        ModuleHorizel::SystemClockTZ = 0.0;
        // TZBias is global too. It is worked out again after the reset, so that no bias is carried
        // over into the next test.
        ModuleHorizel::UpdateTZBias();
    }

    std::unique_ptr<FormObserver> open()
    {
        auto form = std::make_unique<FormObserver>(observer);
        // A fixed zone of -7 replaces the computer's own, so detection gives the same result
        // wherever the tests run.
        form->setSystemTimeZone([] { return -7.0; });
        return form;
    }

    // WriteOnly truncates, so writing a name that exists replaces the whole file. The picker tests
    // use this to swap the city list under an open dialog.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // Fills the boxes with values that pass the checks, so that a test can then spoil just one of
    // them. The longitude is meant for the west display. txtSCTZ and the check boxes stay as they
    // opened.
    void typeGreenBank(FormObserver &f)
    {
        f.Txtlat->setText(QStringLiteral("38.4331"));
        f.TxtLng->setText(QStringLiteral("79.8397"));
        f.TxtTZ->setText(QStringLiteral("-5"));
        f.txtLocation->setText(QStringLiteral("Green Bank"));
        f.ListDST->setCurrentRow(0);
        f.txtElevation->setText(QStringLiteral("807"));
    }

    QTemporaryDir dir;
    FakeObserverHost host;
    ObserverWindow observer{host};
    // Answers are used in the order the dialog asks. With none queued a file dialog counts as
    // cancelled, and an empty string as answer does the same.
    Platform::ScriptedPrompter prompts;
};

TEST_F(FormObserverTest, OpensWithTheObserversValues)
{
    host.latitude = 38.4331;
    host.longitude = 79.8397;
    host.zone = -5.0;
    host.detect = false;
    observer.oDSTRule = 2;
    const auto f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Observer Parameters"));
    // 0.4331 degrees are 25.986 minutes, and 0.986 minutes are 59.16 seconds, shown as 59.2. The
    // longitude works the same way: 0.8397 degrees are 50.382 minutes, giving 50:22.9.
    EXPECT_EQ(f->Txtlat->text(), QStringLiteral("38:25:59.2"));
    EXPECT_EQ(f->TxtLng->text(), QStringLiteral("79:50:22.9"));
    EXPECT_EQ(f->cmdEW->text(), QStringLiteral("W"));
    EXPECT_EQ(f->TxtTZ->text(), QStringLiteral("-5"));
    // Number texts keep a place for the sign: a positive number starts with a space, a negative
    // one with its minus.
    EXPECT_EQ(f->txtSCTZ->text(), QStringLiteral(" 1"));
    EXPECT_FALSE(f->chkDetectTZ->isChecked());
    EXPECT_EQ(f->txtElevation->text(), QStringLiteral(" 12"));
    EXPECT_EQ(f->txtLocation->text(), QStringLiteral("Old Place"));
    EXPECT_EQ(f->ListDST->count(), 13);
    EXPECT_EQ(f->ListDST->item(7)->text(), QStringLiteral("7 - Apr 1 to Oct 1 "));
    EXPECT_EQ(f->ListDST->currentRow(), 2);
    EXPECT_EQ(f->workingRule(), 2);
    EXPECT_EQ(f->LBLObFileName->text(), QStringLiteral("Observer File: ") + host.fileName);
    // The form itself is not shown here, so isVisible() would be false for all its children.
    // isVisibleTo() tells whether the list would appear together with the form.
    EXPECT_FALSE(f->ListRegions->isVisibleTo(f.get()));
    EXPECT_FALSE(f->ListCities->isVisibleTo(f.get()));
}

TEST_F(FormObserverTest, EastDisplayOpensWithEastLongitude)
{
    host.west = false;
    // The host holds west longitude whichever way it is displayed. 288.94 west is 360 - 288.94 =
    // 71.06 east, and 0.06 degrees are 3.6 minutes, hence 71:03:36.0.
    host.longitude = 360.0 - 71.06;
    const auto f = open();
    EXPECT_EQ(f->cmdEW->text(), QStringLiteral("E"));
    EXPECT_EQ(f->TxtLng->toolTip(), QStringLiteral("East Longitude"));
    EXPECT_EQ(f->TxtLng->text(), QStringLiteral("71:03:36.0"));
}

TEST_F(FormObserverTest, SavingTheExampleWritesItsSevenLines)
{
    const auto f = open();
    typeGreenBank(*f);
    const QString path = dir.filePath(QStringLiteral("greenbank.obs"));
    // The first answer goes to the save dialog. The second declines a horizon file, which leaves
    // the sixth line of the file as a pair of empty quotes.
    prompts.answer(path).answer(MsgResult::No);
    f->CmdSave_Click();

    // The lines are latitude, longitude, zone, location, rule, horizon path and elevation, each in
    // quotes and ended by CR LF. The zone is written as typed, while the numbers keep the place
    // for the sign.
    EXPECT_EQ(readAll(path),
              QByteArray("\" 38.4331\"\r\n\" 79.8397\"\r\n\"-5\"\r\n\"Green Bank\"\r\n"
                         "\" 0\"\r\n\"\"\r\n\" 807\"\r\n"));
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Save Observer File"));
    EXPECT_EQ(prompts.asked[1].text,
              QStringLiteral("Do you want to associate a Horizon file with this observer?"));
    EXPECT_EQ(prompts.asked[1].title, QStringLiteral("Horizon File Option"));
    // The saved path becomes the observer file at once.
    EXPECT_EQ(host.fileName, path);

    // Loading it back sets the view, the bias and the caption.
    ModuleHorizel::SystemClockTZ = -5.0;
    // The second host shares only the file and the ModuleHorizel globals with the dialog, so the
    // values below can only have come from those.
    FakeObserverHost other;
    ObserverWindow reader(other);
    reader.LoadObserver(path, true);
    EXPECT_EQ(other.views.current().Latitude, 38.4331);
    EXPECT_EQ(other.views.current().Longitude, 79.8397);
    EXPECT_EQ(other.views.current().TimeZone, -5.0);
    // The bias is in days and has the opposite sign to the zone: -5 hours give 5/24. Rule 0 adds
    // no summer hour.
    EXPECT_NEAR(ModuleHorizel::TZBias, 5.0 / 24.0, 1e-15);
    reader.UpdateObserverLabel();
    EXPECT_EQ(other.caption,
              QStringLiteral("Green Bank   Lat: 38:25:59.2   Lng: 79:50:22.9 W   TZ: -5"));
}

TEST_F(FormObserverTest, ColonLatitudeIsSavedAsItsParsedValue)
{
    const auto f = open();
    typeGreenBank(*f);
    f->Txtlat->setText(QStringLiteral("38:25:59.2"));
    const QString path = dir.filePath(QStringLiteral("colon.obs"));
    prompts.answer(path).answer(MsgResult::No);
    f->CmdSave_Click();
    // 38 + 25/60 + 59.2/3600 is 38.43311..., written with 15 significant digits. The file holds
    // this decimal value, not the colon text.
    EXPECT_TRUE(readAll(path).startsWith("\" 38.4331111111111\"\r\n"));
}

TEST_F(FormObserverTest, SaveWithHorizonFileStoresItsPath)
{
    const auto f = open();
    typeGreenBank(*f);
    const QString path = dir.filePath(QStringLiteral("h.obs"));
    const QString horizon = dir.filePath(QStringLiteral("my_horizon_profile.txt"));
    // Yes leads to a third prompt, the dialog for the horizon file, so a third answer has to be
    // queued.
    prompts.answer(path).answer(MsgResult::Yes).answer(horizon);
    f->CmdSave_Click();
    EXPECT_EQ(prompts.asked[2].text, QStringLiteral("Select Horizon File"));
    EXPECT_TRUE(readAll(path).contains("\"" + horizon.toUtf8() + "\"\r\n\" 807\"\r\n"));
    EXPECT_EQ(f->workingHorizonPath(), horizon);
}

TEST_F(FormObserverTest, CancellingTheHorizonChoiceWritesNothing)
{
    const auto f = open();
    typeGreenBank(*f);
    const QString path = dir.filePath(QStringLiteral("none.obs"));
    // The empty last answer cancels the horizon dialog. By then the file name is chosen, but the
    // file is written only after this step, so none appears.
    prompts.answer(path).answer(MsgResult::Yes).answer(QString());
    f->CmdSave_Click();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(host.fileName, path); // the chosen name was taken at once all the same
}

TEST_F(FormObserverTest, CancellingTheSaveDialogChangesNothing)
{
    const auto f = open();
    const QString before = host.fileName;
    f->CmdSave_Click();
    EXPECT_EQ(host.fileName, before);
    EXPECT_EQ(prompts.asked.size(), 1u);
}

TEST_F(FormObserverTest, SaveWithBadValuesWritesNothing)
{
    const auto f = open();
    typeGreenBank(*f);
    // 30 is outside the range accepted for a time zone. The other boxes hold good values, so the
    // message has to name this one.
    f->TxtTZ->setText(QStringLiteral("30"));
    const QString path = dir.filePath(QStringLiteral("bad.obs"));
    prompts.answer(path).answer(MsgResult::No);
    f->CmdSave_Click();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(prompts.messages().last(),
              QStringLiteral("You entered an invalid value for Time Zone. Please re-enter."));
}

TEST_F(FormObserverTest, SaveFailureIsReported)
{
    const auto f = open();
    typeGreenBank(*f);
    // The folders in this path do not exist, so the file cannot be created.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/x.obs"));
    prompts.answer(path).answer(MsgResult::No);
    f->CmdSave_Click();
    // The three prompts are the save dialog, the horizon question and the error message.
    ASSERT_EQ(prompts.asked.size(), 3u);
    EXPECT_TRUE(prompts.asked[2].text.startsWith(
        QStringLiteral("An error occured while trying to save the observer file.\r\n") + path));
    EXPECT_EQ(prompts.asked[2].title, QStringLiteral("Save Error"));
}

TEST_F(FormObserverTest, OkAppliesAndCloses)
{
    const auto f = open();
    typeGreenBank(*f);
    f->ListDST->setCurrentRow(2);
    // The system clock's zone is separate from the observer's. Different values, -4 and -5, show
    // that the two do not get mixed up.
    f->txtSCTZ->setText(QStringLiteral("-4"));
    // The form has to be shown first: a form that was never shown is not visible anyway, and the
    // check after the click would prove nothing.
    f->show();
    f->CmdOK->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(host.latitude, 38.4331);
    EXPECT_EQ(host.longitude, 79.8397);
    EXPECT_EQ(host.zone, -5.0);
    EXPECT_EQ(ModuleHorizel::SystemClockTZ, -4.0);
    EXPECT_EQ(observer.oBLocation, QStringLiteral("Green Bank"));
    EXPECT_EQ(observer.oElevation, 807.0);
    EXPECT_EQ(observer.oDSTRule, 2);
    EXPECT_EQ(host.fileName, dir.filePath(QStringLiteral("start.obs")));
    EXPECT_EQ(setting("ObserverFileName"), QStringLiteral("<none>")); // not kept as default
}

TEST_F(FormObserverTest, OkWithBadValuesStaysOpenAndAppliesNothing)
{
    const auto f = open();
    typeGreenBank(*f);
    // 95 degrees lies beyond the pole. One bad box is enough to hold back the good values in the
    // others as well, as the unchanged location shows.
    f->Txtlat->setText(QStringLiteral("95:00"));
    f->show();
    f->CmdOK->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("Error in Latitude format.")});
    // 19 is the latitude the fake host starts with.
    EXPECT_EQ(host.latitude, 19.0);
    EXPECT_EQ(observer.oBLocation, QStringLiteral("Old Place"));
}

TEST_F(FormObserverTest, ApplyKeepsTheDialogOpen)
{
    const auto f = open();
    typeGreenBank(*f);
    f->show();
    f->CmdApply->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(host.latitude, 38.4331);
}

TEST_F(FormObserverTest, CancelAppliesNothing)
{
    const auto f = open();
    typeGreenBank(*f);
    f->show();
    f->CmdCancel->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(host.latitude, 19.0);
    EXPECT_EQ(observer.oBLocation, QStringLiteral("Old Place"));
}

TEST_F(FormObserverTest, ZoneTypedWithACommaAppliesAsWholeButIsSavedAsTyped)
{
    const auto f = open();
    typeGreenBank(*f);
    // One text is read in two ways here. Apply takes the number up to the comma, 5, while the file
    // keeps "5,5", which LoadObserver reads as 5.5.
    f->TxtTZ->setText(QStringLiteral("5,5"));
    const QString path = dir.filePath(QStringLiteral("comma.obs"));
    prompts.answer(path).answer(MsgResult::No);
    f->CmdSave_Click();
    f->CmdApply_Click();
    EXPECT_EQ(host.zone, 5.0);
    EXPECT_TRUE(readAll(path).contains("\"5,5\"\r\n"));
    FakeObserverHost other;
    ObserverWindow reader(other);
    reader.LoadObserver(path, true);
    EXPECT_EQ(other.zone, 5.5);
}

TEST_F(FormObserverTest, KeepAsDefaultStoresTheOpenedNameNotTheSavedOne)
{
    const auto f = open();
    typeGreenBank(*f);
    f->txtSCTZ->setText(QStringLiteral("-4"));
    f->ChkMakeDefault->setChecked(true);
    const QString saved = dir.filePath(QStringLiteral("saved.obs"));
    prompts.answer(saved).answer(MsgResult::No);
    f->CmdSave_Click();
    // Save has already set host.fileName to saved.obs. OK sets it back to the name the dialog
    // works with, start.obs, and stores that one as the default.
    f->CmdOK_Click();
    EXPECT_EQ(setting("ObserverFileName"), dir.filePath(QStringLiteral("start.obs")));
    EXPECT_EQ(host.fileName, dir.filePath(QStringLiteral("start.obs")));
    EXPECT_EQ(setting("SystemClockTZ"), QStringLiteral("-4"));
    // Switches are stored as the words True and False; the numbers go in as text, with the place
    // for the sign.
    EXPECT_EQ(setting("DisplayWest"), QStringLiteral("True"));
    EXPECT_EQ(setting("ObserverElevation"), QStringLiteral(" 807"));
    EXPECT_EQ(setting("DetectTZ"), QStringLiteral("False"));
}

TEST_F(FormObserverTest, KeepAsDefaultWritesTheLocationWhereTheStartReadsIt)
{
    // The file the dialog opened with names a horizon profile; keeping a new place as
    // default rewrites the place and keeps the profile.
    const QString horizon = writeFile("a-horizon-profile-with-a-long-name.txt", "0,5\r\n");
    // SetUp gave the host this same path as a mere name. Writing the file before open() makes the
    // dialog start with an observer file that exists.
    const QString start =
        writeFile("start.obs", "\" 10\"\r\n\" 20\"\r\n\"1\"\r\n\"Old Place\"\r\n\" 2\"\r\n\"" +
                                   horizon.toUtf8() + "\"\r\n\" 12\"\r\n");
    const auto f = open();
    typeGreenBank(*f);
    f->ListDST->setCurrentRow(1);
    f->ChkMakeDefault->setChecked(true);
    f->CmdOK_Click();
    EXPECT_EQ(setting("ObserverFileName"), start);
    // Six of the seven lines are new, among them the rule, which goes from 2 to 1. Only the
    // horizon path comes from the old file.
    EXPECT_EQ(readAll(start),
              QByteArray("\" 38.4331\"\r\n\" 79.8397\"\r\n\"-5\"\r\n\"Green Bank\"\r\n"
                         "\" 1\"\r\n\"") +
                  horizon.toUtf8() + "\"\r\n\" 807\"\r\n");

    // What the next start reads.
    FakeObserverHost next;
    ObserverWindow reader(next);
    reader.LoadObserver(setting("ObserverFileName"), true);
    EXPECT_EQ(next.latitude, 38.4331);
    EXPECT_EQ(next.longitude, 79.8397);
    EXPECT_EQ(next.zone, -5.0);
    EXPECT_EQ(reader.oBLocation, QStringLiteral("Green Bank"));
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'|').toStdString();
}

TEST_F(FormObserverTest, WithoutKeepAsDefaultOkWritesNoFile)
{
    const auto f = open();
    typeGreenBank(*f);
    f->CmdOK_Click();
    // SetUp only names start.obs and does not create it, so finding it here would mean that OK had
    // written it.
    EXPECT_FALSE(QFile::exists(host.fileName));
    EXPECT_EQ(setting("ObserverFileName"), QStringLiteral("<none>"));
}

TEST_F(FormObserverTest, SaveProposesTheBareNameInTheFilesFolder)
{
    const auto f = open();
    typeGreenBank(*f);
    // Cancelling is enough, because only what the dialog proposes matters here.
    prompts.answer(QString());
    f->CmdSave_Click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    // For a file dialog the prompter records the caption as text, the starting folder as title and
    // the proposed file name as extra.
    EXPECT_EQ(prompts.asked[0].title, dir.path());
    EXPECT_EQ(prompts.asked[0].extra, QStringLiteral("start.obs"));

    // A stored name whose folder is gone: the program folder's Observer folder.
    host.fileName = dir.filePath(QStringLiteral("gone/other.obs"));
    const auto g = open();
    prompts.answer(QString());
    g->CmdSave_Click();
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].title, Platform::programPath(QStringLiteral("Observer")));
    EXPECT_EQ(prompts.asked[1].extra, QStringLiteral("other.obs"));
}

TEST_F(FormObserverTest, LoadFillsTheBoxesButAppliesNothing)
{
    // The zone has a decimal comma and the elevation lacks the leading space; the loader accepts
    // both. The boxes then show the usual number texts, " 5.5" and " 807".
    const QString path =
        writeFile("l.obs", "\" 38.4331\"\r\n\" 79.8397\"\r\n\"5,5\"\r\n\"Green Bank\"\r\n"
                           "\" 2\"\r\n\"\"\r\n\"807\"\r\n");
    const auto f = open();
    prompts.answer(path);
    f->CmdLoad_Click();
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Load Observer File"));
    EXPECT_EQ(f->Txtlat->text(), QStringLiteral("38:25:59.2"));
    EXPECT_EQ(f->TxtLng->text(), QStringLiteral("79:50:22.9"));
    EXPECT_EQ(f->TxtTZ->text(), QStringLiteral(" 5.5"));
    EXPECT_EQ(f->txtLocation->text(), QStringLiteral("Green Bank"));
    EXPECT_EQ(f->txtElevation->text(), QStringLiteral(" 807"));
    EXPECT_EQ(f->ListDST->currentRow(), 2);
    // Loading changes only the name the dialog works with, and the host's name waits for OK.
    // Saving differs: it sets the host's name at once.
    EXPECT_EQ(f->workingFileName(), path);
    EXPECT_EQ(f->LBLObFileName->text(), QStringLiteral("Observer File: ") + path);
    EXPECT_EQ(host.latitude, 19.0);
    EXPECT_EQ(host.fileName, dir.filePath(QStringLiteral("start.obs")));
    // OK then makes the loaded file the observer file.
    f->CmdOK_Click();
    EXPECT_EQ(host.fileName, path);
}

TEST_F(FormObserverTest, ShortFileLoadShowsEmptyLocationRuleAndElevation)
{
    const QString path = writeFile("s.obs", "\"10\"\r\n\"20\"\r\n\"1\"\r\n");
    const auto f = open();
    // Row 4 is chosen first so that the fall back to row 0 can be seen. Lines missing at the end
    // of a file clear their boxes; they do not leave the earlier entries standing.
    f->ListDST->setCurrentRow(4);
    f->LoadOb(path);
    EXPECT_EQ(f->txtLocation->text(), QString());
    EXPECT_EQ(f->ListDST->currentRow(), 0);
    EXPECT_EQ(f->txtElevation->text(), QStringLiteral(" 0"));
}

TEST_F(FormObserverTest, FailedLoadKeepsTheBoxesAndTheFileName)
{
    const auto f = open();
    // No file holds this value, so finding it afterwards shows that the failed load did not touch
    // the box.
    f->Txtlat->setText(QStringLiteral("1:00"));
    const QString missing = dir.filePath(QStringLiteral("gone.obs"));
    prompts.answer(missing);
    f->CmdLoad_Click();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().first().startsWith(
        QStringLiteral("There was an error loading the observer file:\r\n") + missing));
    EXPECT_EQ(f->Txtlat->text(), QStringLiteral("1:00"));
    EXPECT_EQ(f->workingFileName(), host.fileName);
}

TEST_F(FormObserverTest, AnOutOfRangeLineIsLeftOutNamedAndKeepsItsBox)
{
    const auto f = open();
    // Each file has one bad line: latitude 95, zone 1e300, or rule 13 where the rows end at 12.
    // The good lines around it must still be loaded.
    const struct
    {
        const char *bytes;
        int line;
    } files[] = {{"\"95:00\"\r\n\"10\"\r\n\"2\"\r\n", 1},
                 {"\"5\"\r\n\"10\"\r\n\"1e300\"\r\n", 3},
                 {"\"5\"\r\n\"10\"\r\n\"2\"\r\n\"x\"\r\n\" 13\"\r\n", 5}};
    int n = 0;
    for (const auto &file : files) {
        // The boxes are set to values that none of the files would give, so a box that was kept
        // can be told from one that was filled: 1:00 against 5, zone 3 against 2, row 4 against 0.
        f->Txtlat->setText(QStringLiteral("1:00"));
        f->TxtTZ->setText(QStringLiteral("3"));
        f->ListDST->setCurrentRow(4);
        const QString path = writeFile(QStringLiteral("bad%1.obs").arg(n++), file.bytes);
        prompts.answer(path);
        f->CmdLoad_Click();
        // n was raised when the path was built, so it equals the number of files loaded so far,
        // which means one message for each file.
        ASSERT_EQ(prompts.messages().size(), n) << file.bytes;
        const QString message = prompts.messages().last();
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Line %1: ").arg(file.line)))
            << message.toStdString();
        EXPECT_EQ(f->Txtlat->text(),
                  file.line == 1 ? QStringLiteral("1:00") : LatLng::FormatLatDMS(5.0))
            << file.bytes;
        EXPECT_EQ(f->TxtTZ->text(), file.line == 3 ? QStringLiteral("3") : PlainNumberText(2.0))
            << file.bytes;
        EXPECT_EQ(f->TxtLng->text(), LatLng::FormatLngDMS(10.0)) << file.bytes;
        // The first two files end before the rule line, which sets row 0. Only the rule that is
        // present but out of range leaves row 4 in place.
        EXPECT_EQ(f->ListDST->currentRow(), file.line == 5 ? 4 : 0) << file.bytes;
        // A file with one line left out still counts as loaded, so its name is taken, unlike that
        // of a file that could not be opened.
        EXPECT_EQ(f->workingFileName(), path) << file.bytes;
    }
}

TEST_F(FormObserverTest, EastWestButtonActsAtOnceAndSurvivesCancel)
{
    host.longitude = 288.94;
    const auto f = open();
    // The button does not need this text to be a longitude. It fills the box anew from the value
    // the dialog holds, 288.94 west, which is 71:03:36.0 east.
    f->TxtLng->setText(QStringLiteral("typed but not checked"));
    f->cmdEW->click();
    EXPECT_FALSE(host.west);
    EXPECT_EQ(f->cmdEW->text(), QStringLiteral("E"));
    EXPECT_EQ(f->TxtLng->toolTip(), QStringLiteral("East Longitude"));
    EXPECT_EQ(f->TxtLng->text(), QStringLiteral("71:03:36.0"));
    // The button writes the host's flag directly, so Cancel has nothing to hold back and does not
    // undo it.
    f->CmdCancel_Click();
    EXPECT_FALSE(host.west);
    f->cmdEW_Click();
    EXPECT_TRUE(host.west);
    EXPECT_EQ(f->TxtLng->toolTip(), QStringLiteral("West Longitude"));
    EXPECT_EQ(f->TxtLng->text(), QStringLiteral("288:56:24.0"));
}

TEST_F(FormObserverTest, EastDisplayTypingGivesWestPositiveLongitude)
{
    host.west = false;
    const auto f = open();
    typeGreenBank(*f);
    // With the east display the typed 71:03:36 means 71.06 east, applied as 360 - 71.06 = 288.94
    // west. The caption turns it back into east for showing.
    f->TxtLng->setText(QStringLiteral("71:03:36"));
    f->CmdApply_Click();
    EXPECT_NEAR(host.longitude, 288.94, 1e-9);
    observer.UpdateObserverLabel();
    EXPECT_TRUE(host.caption.contains(QStringLiteral("Lng: 71:03:36.0 E")));
}

TEST_F(FormObserverTest, DetectTickTakesTheSystemZoneUntickLeavesIt)
{
    const auto f = open();
    // setChecked() does not emit clicked(), so the dialog has to react to the change of state
    // itself. The -7 is the fixed zone from open().
    f->chkDetectTZ->setChecked(true);
    EXPECT_EQ(f->txtSCTZ->text(), QStringLiteral("-7"));
    // 3 differs from the detected zone, so it shows that unticking does not write to the box.
    f->txtSCTZ->setText(QStringLiteral("3"));
    f->chkDetectTZ->setChecked(false);
    EXPECT_EQ(f->txtSCTZ->text(), QStringLiteral("3"));
}

TEST_F(FormObserverTest, FirstUseFormCannotBeCancelled)
{
    const auto f = open();
    f->prepareFirstUse();
    EXPECT_TRUE(f->chkDetectTZ->isChecked());
    EXPECT_TRUE(f->ChkMakeDefault->isChecked());
    EXPECT_FALSE(f->CmdCancel->isEnabled());
    EXPECT_EQ(f->txtSCTZ->text(), QStringLiteral("-7"));
    f->show();
    // QDialog calls reject() for Escape and for closing the window too, so disabling the Cancel
    // button alone would not keep the dialog open.
    f->reject();
    EXPECT_TRUE(f->isVisible());
}

TEST_F(FormObserverTest, FirstUseQuestionRunsThePreparedDialog)
{
    bool prepared = false;
    // The runner takes the place of showing the dialog and waiting for the user. It has to call
    // prepare itself, and only after the system zone is set, because preparing ticks detection and
    // that reads the zone.
    observer.setDialogRunner(
        [&](ObserverWindow &w, const std::function<void(FormObserver &)> &prepare) {
            FormObserver dialog(w);
            dialog.setSystemTimeZone([] { return 9.5; });
            prepare(dialog);
            // This is noted while the dialog exists, since it is destroyed when the runner
            // returns.
            prepared = !dialog.CmdCancel->isEnabled() && dialog.ChkMakeDefault->isChecked();
            // Only the latitude is typed. The other boxes keep the values they opened with, and
            // these have to pass the checks for OK to apply anything.
            dialog.Txtlat->setText(QStringLiteral("10"));
            dialog.CmdOK_Click();
        });
    observer.askFirstUseLocation();
    EXPECT_TRUE(prepared);
    EXPECT_EQ(host.latitude, 10.0);
    EXPECT_EQ(ModuleHorizel::SystemClockTZ, 9.5);
    EXPECT_EQ(setting("SystemClockTZ"), QStringLiteral(" 9.5"));
}

// Adds a small city list and a form that is already open. The form is a member of the derived
// class, so it is destroyed before the observer window in the base class that it refers to.
class CityPickerTest : public FormObserverTest
{
protected:
    void SetUp() override
    {
        // The base has to run first: open() builds the dialog from the host and observer values
        // set there.
        FormObserverTest::SetUp();
        list = writeFile("latlngtz.txt", "*North\r\n"
                                         "Oslo, Norway\r\n59.5\r\n349.25\r\n1\r\n2\r\n"
                                         "Twin, Somewhere\r\n10\r\n20\r\n3\r\n0\r\n"
                                         "*South\r\n"
                                         "Twin, Somewhere\r\n-10\r\n-20\r\n-3\r\n4\r\n"
                                         "Hobart, Australia\r\n-42.88\r\n212.67\r\n10\r\n3\r\n");
        form = open();
        form->setCityListPath(list);
    }

    // Goes through the picker as a user would: open it, choose a region, choose a city.
    // setCurrentItem() only moves the selection, so the two click handlers are called by hand.
    void pick(const QString &region, const QString &city)
    {
        form->CmdCities->click();
        const auto regions = form->ListRegions->findItems(region, Qt::MatchExactly);
        // An ASSERT that fails inside a helper leaves only the helper. The calling test is marked
        // as failed but goes on with its own checks.
        ASSERT_EQ(regions.size(), 1);
        form->ListRegions->setCurrentItem(regions.first());
        form->ListRegions_Click();
        const auto cities = form->ListCities->findItems(city, Qt::MatchExactly);
        ASSERT_FALSE(cities.isEmpty());
        // "<CANCEL>" stands at both ends of the city list, so a search for it finds two entries,
        // and this takes the lower one.
        form->ListCities->setCurrentItem(cities.last());
        form->ListCities_Click();
    }

    QString list;
    std::unique_ptr<FormObserver> form;
};

TEST_F(CityPickerTest, RegionsThenCitiesAreShown)
{
    form->CmdCities_Click();
    EXPECT_TRUE(form->ListRegions->isVisibleTo(form.get()));
    EXPECT_TRUE(form->LBLRegions->isVisibleTo(form.get()));
    ASSERT_EQ(form->ListRegions->count(), 2);
    EXPECT_EQ(form->ListRegions->item(1)->text(), QStringLiteral("South"));
    form->ListRegions->setCurrentRow(1);
    form->ListRegions_Click();
    EXPECT_TRUE(form->ListCities->isVisibleTo(form.get()));
    // The four entries are the region's two cities and a cancel entry at either end.
    ASSERT_EQ(form->ListCities->count(), 4);
    EXPECT_EQ(form->ListCities->item(0)->text(), QStringLiteral("<CANCEL>"));
    EXPECT_EQ(form->ListCities->item(3)->text(), QStringLiteral("<CANCEL>"));
}

TEST_F(CityPickerTest, ListsLieOnTheMapAndCityLinesFit)
{
    form->CmdCities_Click();
    form->ListRegions->setCurrentRow(0);
    form->ListRegions_Click();
    const QRect regions = form->ListRegions->geometry();
    const QRect cities = form->ListCities->geometry();
    // The map starts at the form's top left corner, so positions in the form are map pixels as
    // well.
    const QRect map(0, 0, WorldMap::kWidth, WorldMap::kHeight);
    EXPECT_TRUE(map.contains(regions)) << "regions " << regions.x() << "," << regions.width();
    EXPECT_TRUE(map.contains(cities)) << "cities " << cities.x() << "," << cities.width();
    EXPECT_FALSE(regions.intersects(cities));
    EXPECT_EQ(form->LBLCities->x(), cities.x());
    EXPECT_EQ(form->LBLRegions->x(), regions.x());
    // Ordinary "city, state, country" lines are read whole, without scrolling sideways.
    const QFontMetrics fm(form->ListCities->font());
    // The room for text is the list's width less a vertical scroll bar and another 8 pixels. Text
    // is measured in the list's own font, so the result depends on the fonts installed.
    const int room = cities.width() - form->ListCities->verticalScrollBar()->sizeHint().width() - 8;
    for (const char *line : {"Amsterdam, Netherlands", "Indianapolis, Indiana, United States",
                             "Chagos, British Indian Ocean Territory"}) {
        const int want = fm.horizontalAdvance(QString::fromLatin1(line));
        EXPECT_LE(want, room) << line << ": text " << want << " px, room " << room << " px";
    }
}

TEST_F(CityPickerTest, PickingACityFillsTheBoxes)
{
    pick("North", "Oslo, Norway");
    EXPECT_EQ(form->Txtlat->text(), QStringLiteral("59:30:00.0"));
    EXPECT_EQ(form->TxtLng->text(), QStringLiteral("349:15:00.0"));
    // The zone is taken over as the text in the city list, so it has no leading space, unlike one
    // loaded from an observer file.
    EXPECT_EQ(form->TxtTZ->text(), QStringLiteral("1"));
    EXPECT_EQ(form->ListDST->currentRow(), 2);
    EXPECT_EQ(form->txtLocation->text(), QStringLiteral("Oslo, Norway"));
    EXPECT_EQ(form->workingLatitude(), 59.5);
    EXPECT_EQ(form->workingLongitude(), 349.25);
    // The picker closes.
    EXPECT_FALSE(form->ListRegions->isVisibleTo(form.get()));
    EXPECT_FALSE(form->ListCities->isVisibleTo(form.get()));
    // The lists are emptied as well as hidden, so the next opening starts without old entries.
    EXPECT_EQ(form->ListRegions->count(), 0);
    EXPECT_EQ(form->ListCities->count(), 0);
}

TEST_F(CityPickerTest, CityTwiceInTheFileFillsTheFirstOnesValues)
{
    // The city is picked under South, yet the values are those of the entry under North: the
    // lookup goes by name alone and takes the first match, so the result is 10 and 3, not -10 and
    // -3.
    pick("South", "Twin, Somewhere");
    EXPECT_EQ(form->workingLatitude(), 10.0);
    EXPECT_EQ(form->TxtTZ->text(), QStringLiteral("3"));
}

TEST_F(CityPickerTest, CancelEntryChangesNothing)
{
    const QString lat = form->Txtlat->text();
    pick("North", "<CANCEL>");
    EXPECT_EQ(form->Txtlat->text(), lat);
    EXPECT_EQ(form->txtLocation->text(), QStringLiteral("Old Place"));
    EXPECT_FALSE(form->ListCities->isVisibleTo(form.get()));
}

TEST_F(CityPickerTest, MissingRegionLeavesTheCityListHidden)
{
    form->CmdCities_Click();
    // The regions on show were read before this. The cities are read only at the click, when the
    // file no longer has a region North.
    writeFile("latlngtz.txt", "*Other\r\n"); // the file changed under the picker
    form->ListRegions->setCurrentRow(0);
    form->ListRegions_Click();
    EXPECT_FALSE(form->ListCities->isVisibleTo(form.get()));
}

TEST_F(CityPickerTest, MissingCityListGivesNoRegions)
{
    form->setCityListPath(dir.filePath(QStringLiteral("none.txt")));
    form->CmdCities_Click();
    EXPECT_EQ(form->ListRegions->count(), 0);
}

TEST_F(FormObserverTest, WorldMapPointerFillsTheBoxesOnRightClick)
{
    const auto f = open();
    // One pixel is 0.5625 degrees and x 0 is 180 degrees west. So x 400 is 400 * 0.5625 - 180 = 45
    // east, which the west display shows as 315.
    f->mapMouseMove(400, 0); // latitude 90, 45 degrees east
    EXPECT_EQ(f->LBLLatLng->text(), QStringLiteral("Lat: 90:00:00.0   Lng:315:00:00.0 W"));
    f->mapMouseMove(400, 400); // below the map: unchanged
    EXPECT_EQ(f->LBLLatLng->text(), QStringLiteral("Lat: 90:00:00.0   Lng:315:00:00.0 W"));
    // x 320 is the zero meridian, and y 80 is 90 - 80 * 0.5625 = 45 degrees north. The right click
    // is given no position and uses the last one the pointer had.
    f->mapMouseMove(320, 80);
    f->mapRightButtonDown();
    EXPECT_EQ(f->Txtlat->text(), QStringLiteral("45:00:00.0"));
    EXPECT_EQ(f->TxtLng->text(), QStringLiteral("0:00:00.0"));
}

TEST_F(FormObserverTest, DoubleClicksOpenTheWebMap)
{
    // The opener is not handed to the form, so it takes effect by being constructed and has to
    // exist before the first double click.
    Platform::RecordingUrlOpener opener;
    host.latitude = 38.4331;
    host.longitude = 79.8397;
    const auto f = open();
    f->mapMouseMove(320, 80);
    f->mapDblClick();
    f->Label1_DblClick();
    ASSERT_EQ(opener.requested.size(), 2);
    // The map's double click uses the place under the pointer, latitude 45. The label's uses the
    // observer's own latitude.
    EXPECT_TRUE(opener.requested[0].toString().contains(QStringLiteral("45")));
    EXPECT_TRUE(opener.requested[1].toString().contains(QStringLiteral("38.4331")));
}

} // namespace

namespace {

TEST_F(FormObserverTest, PickerFillsTheBoxesFromTheShippedCityList)
{
    Platform::resetProgramFolderCache();
    const auto f = open(); // the default list: Observer/latlngtz.txt of the program folder
    f->CmdCities_Click();
    const auto regions = f->ListRegions->findItems(QStringLiteral("Americas"), Qt::MatchExactly);
    ASSERT_EQ(regions.size(), 1);
    f->ListRegions->setCurrentItem(regions.first());
    f->ListRegions_Click();
    const auto cities =
        f->ListCities->findItems(QStringLiteral("New York, United States"), Qt::MatchExactly);
    ASSERT_EQ(cities.size(), 1);
    f->ListCities->setCurrentItem(cities.first());
    f->ListCities_Click();
    EXPECT_EQ(f->txtLocation->text(), QStringLiteral("New York, United States"));
    EXPECT_EQ(f->TxtTZ->text(), QStringLiteral("-5"));
    EXPECT_EQ(f->ListDST->currentRow(), 1);
    EXPECT_NEAR(f->workingLatitude(), 40.7142, 1e-9);
    EXPECT_NEAR(f->workingLongitude(), 74.0064, 1e-9);
    // 0.0064 degrees are 0.384 minutes, which is 23.04 seconds.
    EXPECT_EQ(f->TxtLng->text(), QStringLiteral("74:00:23.0"));
}

// Clicks the entry `text` of a picker list as the user does, scrolling it into view.
void clickEntry(QListWidget *list, const QString &text)
{
    const auto items = list->findItems(text, Qt::MatchExactly);
    // The text has to be unique in the list, so this helper cannot click "<CANCEL>", which appears
    // twice.
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    list->scrollToItem(items.first());
    const QRect rect = list->visualItemRect(items.first());
    // A click outside the visible part would miss the entry. Checking here reports a failed scroll
    // as such and not as a wrong city later on.
    ASSERT_TRUE(list->viewport()->rect().contains(rect.center())) << text.toStdString();
    // Item views take mouse events through their viewport, and visualItemRect() gives viewport
    // coordinates, so the click goes there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// One expected result of a pick: zone is the exact text of the box, and rule is a row number of
// ListDST.
struct ShippedCity
{
    const char *region;
    const char *city;
    const char *zone;
    int rule;
};

// Each place gets the daylight-saving row it keeps: the southern rows for Australia, New
// Zealand and Chile, the northern ones for North America and Europe, none where the
// clocks never change (Paraguay gave up its summer time in 2024).
TEST_F(FormObserverTest, PickedCitiesShowTheRuleTheirPlaceKeeps)
{
    const ShippedCity cases[] = {
        {"Australia", "Sydney, Australia", "10", 4},
        {"Australia", "Hobart, Australia", "10", 4},
        {"Pacific Ocean", "Auckland, New Zealand", "12", 4},
        {"Americas", "Santiago, Chile", "-4", 10},
        {"Americas", "Chicago, United States", "-6", 1},
        {"Europe", "London, Britain (UK)", "0", 2},
        {"Asia", "Beirut, Lebanon", "2", 2},
        {"Americas", "Asuncion, Paraguay", "-3", 0},
        {"Asia", "Tokyo, Japan", "9", 0},
    };
    Platform::resetProgramFolderCache();
    const auto f = open(); // the shipped list: Observer/latlngtz.txt of the program folder
    // Real mouse clicks follow, and they need the lists visible and laid out.
    f->show();
    for (const ShippedCity &c : cases) {
        const QString city = QString::fromUtf8(c.city);
        // None of the cases expects row 7, so a pick that fails to set the rule is noticed, even
        // where row 0 is wanted.
        f->ListDST->setCurrentRow(7);
        // A pick closes the picker and empties its lists, so it is opened again for each city.
        f->CmdCities->click();
        clickEntry(f->ListRegions, QString::fromUtf8(c.region));
        clickEntry(f->ListCities, city);
        EXPECT_EQ(f->txtLocation->text(), city);
        EXPECT_EQ(f->TxtTZ->text(), QString::fromUtf8(c.zone)) << c.city;
        EXPECT_EQ(f->ListDST->currentRow(), c.rule) << c.city;
        // The selected row and the rule the dialog holds are checked separately, because both must
        // follow the pick.
        EXPECT_EQ(f->workingRule(), c.rule) << c.city;
    }
}

enum class Surface { Sea, Land };

// Here east is positive and west negative, unlike the dialog's longitudes, which run westward from
// 0 to 360.
struct MapPlace
{
    const char *name;
    double latitude;
    double longitudeEast;
    Surface surface;
};

// The median colour of the 9 by 9 pixels around a point, so that a grid line or a label
// over the place does not decide what it shows.
QColor medianAround(const QImage &image, QPoint at)
{
    std::vector<int> r, g, b;
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            const QColor c = image.pixelColor(at + QPoint(dx, dy));
            r.push_back(c.red());
            g.push_back(c.green());
            b.push_back(c.blue());
        }
    }
    // Of 81 sorted values index 40 is the middle one. The channels are handled separately, so the
    // result may be a colour that no single pixel has.
    for (auto *channel : {&r, &g, &b})
        std::nth_element(channel->begin(), channel->begin() + 40, channel->end());
    return QColor(r[40], g[40], b[40]);
}

// The window shows the Earth where the user points: open sea is blue, land is not, at
// the map's own mapping; a right click there puts the place into the boxes.
TEST_F(FormObserverTest, WorldMapShowsTheEarthWhereARightClickPicksThePlace)
{
    // A place added here has to be well clear of any coast: the square that is sampled spans 9 *
    // 0.5625, about 5 degrees.
    const MapPlace places[] = {
        {"Pacific, 0 N 150 W", 0.0, -150.0, Surface::Sea},
        {"Germany, 50 N 10 E", 50.0, 10.0, Surface::Land},
        {"Atlantic, 35 N 40 W", 35.0, -40.0, Surface::Sea},
        {"Australia, 25 S 135 E", -25.0, 135.0, Surface::Land},
        {"Amazon, 5 S 60 W", -5.0, -60.0, Surface::Land},
        {"Indian Ocean, 20 S 80 E", -20.0, 80.0, Surface::Sea},
    };
    Platform::resetProgramFolderCache();
    const auto f = open(); // the shipped map: Observer/WorldMap.jpg of the program folder
    f->show();
    // grab() draws the form with its children, so labels over the map are in the picture. Form
    // positions match image pixels only at a device pixel ratio of 1.
    const QImage shown = f->grab().toImage();
    for (const MapPlace &place : places) {
        // For 50 N 10 E this gives x = 190 / 0.5625 = 338 and y = 40 / 0.5625 = 71 after rounding.
        const QPoint at(qRound((place.longitudeEast + 180.0) / WorldMap::kDegreesPerPixel),
                        qRound((90.0 - place.latitude) / WorldMap::kDegreesPerPixel));
        const QColor c = medianAround(shown, at);
        if (place.surface == Surface::Sea) {
            // Blue must lead red by more than 20, so a nearly grey patch does not pass as sea.
            EXPECT_GT(c.blue(), c.red() + 20) << place.name << ": " << c.name().toStdString();
            EXPECT_GT(c.blue(), c.green()) << place.name << ": " << c.name().toStdString();
        } else {
            // Land may be green or brown, so it is enough that red or green is stronger than blue.
            EXPECT_GT(std::max(c.red(), c.green()), c.blue())
                << place.name << ": " << c.name().toStdString();
        }

        // Real mouse events are sent to the form, so the step from an event's position to a place
        // on the map is tested too, not just the handler.
        QTest::mousePress(f.get(), Qt::RightButton, {}, at);
        QTest::mouseRelease(f.get(), Qt::RightButton, {}, at);
        // The boxes show west longitude: -60 becomes 60, while 10 east becomes 350.
        const double west =
            place.longitudeEast <= 0.0 ? -place.longitudeEast : 360.0 - place.longitudeEast;
        QString latText = f->Txtlat->text();
        QString lngText = f->TxtLng->text();
        // Rounding to a whole pixel shifts the place by up to half a pixel, about 0.28 degrees, so
        // one pixel of tolerance is enough.
        EXPECT_NEAR(LatLng::ParseLat(latText), place.latitude, WorldMap::kDegreesPerPixel)
            << place.name;
        EXPECT_NEAR(LatLng::ParseLng(lngText), west, WorldMap::kDegreesPerPixel) << place.name;
        EXPECT_TRUE(f->LBLLatLng->text().startsWith(QStringLiteral("Lat: "))) << place.name;
    }
}

} // namespace
