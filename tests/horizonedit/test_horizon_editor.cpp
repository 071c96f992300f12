// The horizon profile editor: New, points, Save and reload, the readout, damaged files,
// and the point dialog's checks, on the plain editor and through the real windows.
#include "catalog/horizon/FormHorizonFile.h"
#include "catalog/horizon/FormHorizonPoint.h"
#include "catalog/horizon/HorizonEditor.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using Catalog::HorizonEditor;
using Platform::MsgResult;
using Platform::ScriptedPrompter;

namespace {

// Tests the editor at three levels: a HorizonEditor called directly, the point dialog with a
// callback in place of an editor, and the whole window through clicks on its buttons. A
// ScriptedPrompter stands in for message boxes and file choosers: an answer is queued before the
// call that asks, and what was asked is read back afterwards. ChgPoint puts a point into the
// altitude table, and ReCalcHoriz then fills the azimuths between defined points. Saved files are
// compared as bytes, so the header below, with its CRLF endings and closing blank line, is part of
// what is checked.
const QByteArray kHeader = "# File format :\r\n# Azimuth(integer) Altitude\r\n#\r\n"
                           "# Be sure to begin at the North horizon (azimuth 0)\r\n"
                           "# Intermediate missing values are interpolated\r\n\r\n";

// Creates the Horizons folder on the way, because writeHorizon opens its file directly and QFile
// does not create missing folders. mkpath also succeeds when the folder exists, so the order of
// the tests does not matter.
QString horizonPath(const QString &name)
{
    QDir().mkpath(Platform::programPath(QStringLiteral("Horizons")));
    return Platform::programPath(QStringLiteral("Horizons/") + name);
}

// Opens without QIODevice::Text, so the line endings reach the disk exactly as given, on Windows
// too. The QFile destructor closes the file on return, before a test hands the path to the editor.
QString writeHorizon(const QString &name, const QByteArray &text)
{
    const QString path = horizonPath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// Returns a marker when the file cannot be opened, so a comparison can tell a file that was not
// written from one that was written empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// Gives each test its own editor and prompter. The redraw hook is set before Form_Load so that no
// drawing goes uncounted; tests compare redraws with a value noted earlier, not with an absolute
// count.
class HorizonEditorTest : public testing::Test
{
protected:
    ScriptedPrompter prompts;
    HorizonEditor ed;
    int redraws = 0;

    void SetUp() override
    {
        ed.hooks.redraw = [this] { ++redraws; };
        ed.Form_Load(0);
    }
    // Reads one whole azimuth from the table, whether its value was defined or interpolated;
    // listLines shows which azimuths are defined points. The azimuth is used as it stands, with no
    // wrap at 360.
    double alt(int az) const { return ed.altitude[static_cast<size_t>(az)]; }
};

} // namespace

TEST_F(HorizonEditorTest, NewSaveAndReload)
{
    // The blank in front is the place of a minus sign, and the comparison includes it.
    EXPECT_EQ(ed.txtElevation, QStringLiteral(" 0"));
    EXPECT_TRUE(ed.listLines().isEmpty());
    ed.cmdNew_Click();
    EXPECT_EQ(ed.caption, QStringLiteral("Create/Edit Horizon File  New File"));
    const QStringList lines = ed.listLines();
    // Every tenth azimuth from 0 to 360, both ends included, makes 36 + 1 = 37 points. 360 has a
    // line of its own beside 0.
    ASSERT_EQ(lines.size(), 37);
    EXPECT_EQ(lines[0], QStringLiteral("000 = 00.0"));
    EXPECT_EQ(lines[36], QStringLiteral("360 = 00.0"));

    QByteArray expected = kHeader;
    // The file form differs from the list form: azimuth 10 is written as "10 0.0" but listed as
    // "010 = 00.0".
    for (int az = 0; az <= 360; az += 10)
        expected += QByteArray::number(az) + " 0.0\r\n";
    // The chosen name has no extension. Saving adds .txt, which the checks below expect both on
    // disk and in the caption.
    const QString path = horizonPath(QStringLiteral("flat"));
    prompts.answer(path);
    ed.cmdSave_Click();
    EXPECT_EQ(prompts.asked[0].title, Platform::programPath(QStringLiteral("Horizons/")));
    EXPECT_EQ(readAll(path + QStringLiteral(".txt")), expected);
    EXPECT_EQ(ed.caption, QStringLiteral("Create/Edit Horizon File  flat.txt"));

    // Reload: the same points (the line for 360 is ignored by the reader).
    HorizonEditor again;
    prompts.answer(path + QStringLiteral(".txt"));
    again.cmdLoad_Click();
    EXPECT_EQ(again.listLines(), lines.mid(0, 36));
    EXPECT_EQ(again.caption, QStringLiteral("Create/Edit Horizon File  flat.txt"));

    // With an elevation the flat profile lies at the dip of the horizon.
    ed.txtElevation = QStringLiteral("1000");
    ed.cmdNew_Click();
    // Azimuth 123 is not one of the ten-degree points, so this also shows that New fills the
    // azimuths between them. The table keeps the full value, while the file text rounds it to one
    // decimal, -1.0.
    EXPECT_NEAR(alt(123), -1.0148, 1e-3);
    EXPECT_TRUE(ed.fileText().endsWith(QStringLiteral("360 -1.0\r\n")));
}

// Altitudes at the edges of what a horizon file holds are saved and read back; one the
// reader would pass over is not saved, and the message names the azimuth and the value.
TEST_F(HorizonEditorTest, AltitudesAtTheEdgesAreSavedAndBeyondAreNot)
{
    ed.cmdNew_Click();
    // Azimuths 5 and 185 lie between the points that New defines, so ChgPoint has nothing to ask
    // about and the message list can be expected to stay empty.
    ed.ChgPoint(5, -10, false);
    ed.ChgPoint(185, 89, false);
    const QString path = horizonPath(QStringLiteral("edges")) + QStringLiteral(".txt");
    prompts.answer(path);
    ed.cmdSave_Click();
    ASSERT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('|').toStdString();
    HorizonEditor again;
    prompts.answer(path);
    again.cmdLoad_Click();
    EXPECT_EQ(again.altitude[5], -10.0);
    EXPECT_EQ(again.altitude[185], 89.0);

    const QByteArray saved = readAll(path);
    // ChgPoint accepts these values without a message; the range is enforced on saving. To one
    // decimal 89.06 would be written as 89.1 and -10.06 as -10.1, each just past its limit. The
    // message shows the value before rounding.
    for (const auto &[az, value, shown] :
         {std::tuple{95, 89.06, "89.06"}, std::tuple{275, -10.06, "-10.06"},
          std::tuple{275, 1e300, "1E+300"}}) {
        ed.ChgPoint(az, value, false);
        prompts.answer(path);
        ed.cmdSave_Click();
        ASSERT_FALSE(prompts.messages().isEmpty());
        EXPECT_EQ(prompts.messages().last(),
                  QStringLiteral("Error Saving: %1\r\nAZ %2: Altitude out of range: %3 (allowed "
                                 "-10 to 89)")
                      .arg(path)
                      .arg(az)
                      .arg(QLatin1String(shown)));
        // The same path was chosen again, so a refused save must leave the earlier file byte for
        // byte as it was.
        EXPECT_EQ(readAll(path), saved);
        // Takes the point out again, so the next round is refused for its own value and not for
        // this one.
        ed.ChgPoint(az, 0, true);
    }
}

TEST_F(HorizonEditorTest, PointsChangeAndReinterpolate)
{
    ed.cmdNew_Click();
    ed.ChgPoint(45, 12);
    ed.ReCalcHoriz();
    // Azimuth 42 lies between 40 at 0 and 45 at 12 and gets 12 * 2 / 5 = 4.8. Azimuth 48 is two
    // degrees short of 50, which is at 0, and gets the same.
    EXPECT_NEAR(alt(42), 4.8, 1e-9);
    EXPECT_NEAR(alt(48), 4.8, 1e-9);
    EXPECT_TRUE(ed.listLines().contains(QStringLiteral("045 = 12.0")));

    // A defined point at 0 or more asks; No changes nothing and draws nothing.
    const int before = redraws;
    prompts.answer(MsgResult::No);
    ed.ChgPoint(45, 20);
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral(
                                      "The file already has  12\r\ndefined for AZ =  45.  Do you "
                                      "want to replace it?")});
    EXPECT_EQ(alt(45), 12.0);
    EXPECT_EQ(redraws, before);
    prompts.answer(MsgResult::Yes);
    ed.ChgPoint(45, -5);
    EXPECT_EQ(alt(45), -5.0);
    // A negative one is replaced at once.
    ed.ChgPoint(45, 7);
    // The two messages are the questions answered with No and Yes above; the change from -5 to 7
    // added none.
    EXPECT_EQ(prompts.messages().size(), 2);
    EXPECT_EQ(alt(45), 7.0);

    // Delete: out of the list at once, out of the interpolation after the recalculation.
    ed.ChgPoint(45, 0, true);
    EXPECT_FALSE(ed.listLines().contains(QStringLiteral("045 = 07.0")));
    EXPECT_EQ(alt(45), 7.0);
    ed.ReCalcHoriz();
    // The neighbours at 40 and 50 are both 0, so the line between them is 0 at azimuth 45 once the
    // point is gone.
    EXPECT_NEAR(alt(45), 0.0, 1e-12);
}

TEST_F(HorizonEditorTest, LoadingFilesGoodThinMissingAndDamaged)
{
    const QString good =
        writeHorizon(QStringLiteral("good.txt"), "# comment\r\n0 10\r\n90 20\r\n10 5 # tree\r\n");
    EXPECT_TRUE(ed.LoadHorizonFile(good));
    // The line for azimuth 10 has a # after its numbers and is passed over as a whole. Were it
    // read, azimuth 45 would lie between 5 at 10 and 20 at 90 and come out near 11.6 instead of
    // 15.
    EXPECT_EQ(ed.listLines(),
              (QStringList{QStringLiteral("000 = 10.0"), QStringLiteral("090 = 20.0")}));
    EXPECT_NEAR(alt(45), 15.0, 1e-9);
    // After the last point the profile runs on to azimuth 0 as if it stood at 360: 20 - 10 * 90 /
    // 270 = 16.67.
    EXPECT_NEAR(alt(180), 16.6667, 1e-3);

    // A single azimuth without azimuth 0: read, with the message; the point stays listed.
    const QString thin = writeHorizon(QStringLiteral("thin.txt"), "180 5\r\n");
    EXPECT_TRUE(ed.LoadHorizonFile(thin));
    EXPECT_EQ(prompts.messages().last(),
              QStringLiteral("There were not enough legitimate values in the horizon file."));
    EXPECT_EQ(ed.listLines(), QStringList{QStringLiteral("180 = 05.0")});
    // Nothing is interpolated from a single point, so an azimuth without one holds kUndefined. The
    // values of the file loaded before are gone as well.
    EXPECT_EQ(alt(90), HorizonEditor::kUndefined);

    // Missing and empty files change nothing.
    ed.cmdNew_Click();
    // These are copies of both tables, taken to show that a failed load neither clears nor partly
    // fills them.
    const auto table = ed.altitude;
    const auto marks = ed.mark;
    EXPECT_FALSE(ed.LoadHorizonFile(horizonPath(QStringLiteral("none.txt"))));
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Horizon File: ") +
                                             horizonPath(QStringLiteral("none.txt")) +
                                             QStringLiteral("\r\nNot Found."));
    const QString empty = writeHorizon(QStringLiteral("empty.txt"), "");
    EXPECT_FALSE(ed.LoadHorizonFile(empty));
    EXPECT_TRUE(
        prompts.messages().last().startsWith(QStringLiteral("Error Loading Horizon File:\r\n")));
    EXPECT_EQ(ed.altitude, table);
    EXPECT_EQ(ed.mark, marks);
}

TEST_F(HorizonEditorTest, ReadoutAndPointEntries)
{
    ed.cmdNew_Click();
    ed.ChgPoint(45, 12);
    ed.ReCalcHoriz();
    // The arguments are azimuth, then altitude. Both are cut to whole degrees, 44.7 to 44 and 30.4
    // to 30, and the value is the one for azimuth 44: 12 * 4 / 5 = 9.6.
    ed.Pic1_MouseMove(44.7, 30.4);
    EXPECT_EQ(ed.readout,
              QStringLiteral("Cursor ALT = 30   AZ = 44  Value:  9.6deg.  (Interpolated Value)"));
    ed.Pic1_MouseMove(45.2, 30.4);
    EXPECT_TRUE(ed.readout.endsWith(QStringLiteral("12.0deg.  (File Value)")));
    // Left of azimuth 0 the position is still shown, but no value follows it.
    ed.Pic1_MouseMove(-3, 10);
    EXPECT_EQ(ed.readout, QStringLiteral("Cursor ALT = 10   AZ = -3"));

    // The editor keeps the pressed position, and placePointEntry builds the dialog's texts from
    // it. Azimuth 45.6 is cut to 45, a defined point, while altitude 20.25 is rounded to 20.3, the
    // half going up.
    EXPECT_TRUE(ed.Pic1_MouseDown(Qt::RightButton, 45.6, 20.25));
    const auto place = ed.placePointEntry();
    ASSERT_TRUE(place);
    EXPECT_EQ(place->LBLCurrent, QStringLiteral("Defined Alt = 12.0"));
    EXPECT_EQ(place->txtALT, QStringLiteral("20.3"));
    EXPECT_EQ(place->txtAZ, QStringLiteral(" 45"));
    ed.Pic1_MouseDown(Qt::LeftButton, 44.2, 0);
    EXPECT_EQ(ed.placePointEntry()->LBLCurrent, QStringLiteral("Interpolated Alt = 9.6"));
    // Azimuth 400 is off the scale, so there is no entry to open a dialog with, and the one from
    // the press before must not be given again.
    ed.Pic1_MouseDown(Qt::LeftButton, 400, 0);
    EXPECT_FALSE(ed.placePointEntry());

    const auto add = ed.addPointEntry();
    EXPECT_EQ(add.LBLCurrent, QStringLiteral("Enter ALT and AZ "));
    EXPECT_EQ(add.txtALT, QStringLiteral("0.0"));
    EXPECT_EQ(add.txtAZ, QStringLiteral(" 0"));
    const auto listed = ed.listEntry(QStringLiteral("045 = 12.0"));
    EXPECT_EQ(listed.LBLCurrent, QStringLiteral("Defined Alt = 12.0"));
    // An entry made from a list line has no blank before its azimuth, unlike those made by a press
    // or by Add.
    EXPECT_EQ(listed.txtAZ, QStringLiteral("45"));
}

// Types both boxes of a new dialog for each case and clicks OK or Delete. An accepted case calls
// chgPoint once and closes the dialog; a refused one makes no call, shows a single message and
// stays open with the typed azimuth in place. The prompter is not passed to the dialog, yet
// receives its messages, so it is created first.
TEST(FormHorizonPoint, ChecksTheBoxes)
{
    ScriptedPrompter prompts;
    struct Case
    {
        const char *az, *alt;
        bool remove;
        QString message; // empty: accepted
        double setAz, setAlt;
    };
    const QString azOk = QStringLiteral("Allowable Azimuths 0 to 359 (Integers Only)");
    const QString azDel = QStringLiteral("Allowable Azimuths 0 -359 (Integers Only)");
    const QString altOk = QStringLiteral("Allowable Altitudes -10  to 89 ");
    // 12.9 is cut to 12, but -0.5 is refused and not cut to 0. Empty boxes count as 0. Delete
    // checks the azimuth alone, so altitude 200 passes, and its message for a wrong azimuth is
    // worded differently from the one for OK.
    const std::vector<Case> cases = {
        {"359", "89", false, {}, 359, 89},   {"360", "0", false, azOk, 0, 0},
        {"10", "89.01", false, altOk, 0, 0}, {"10", "-10", false, {}, 10, -10},
        {"10", "-10.5", false, altOk, 0, 0}, {"12.9", "3.25", false, {}, 12, 3.25},
        {"-0.5", "0", false, azOk, 0, 0},    {"", "", false, {}, 0, 0},
        {"45", "200", true, {}, 45, 200},    {"400", "0", true, azDel, 0, 0},
    };
    for (const Case &c : cases) {
        FormHorizonPoint dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add/Change Horizon Point"));
        int calls = 0;
        // No case expects -1, so a value that was not passed on shows up in the comparison.
        double gotAz = -1, gotAlt = -1;
        bool gotRemove = false;
        dialog.chgPoint = [&](double az, double alt, bool remove) {
            ++calls;
            gotAz = az;
            gotAlt = alt;
            gotRemove = remove;
        };
        dialog.open();
        dialog.txtAZ->setText(QString::fromLatin1(c.az));
        dialog.txtALT->setText(QString::fromLatin1(c.alt));
        // Drops the messages of earlier cases, so the check below sees those of this click alone.
        prompts.asked.clear();
        (c.remove ? dialog.cmdDelete : dialog.cmdOK)->click();
        if (c.message.isEmpty()) {
            EXPECT_EQ(calls, 1) << c.az << " " << c.alt;
            EXPECT_EQ(gotAz, c.setAz) << c.az;
            EXPECT_EQ(gotAlt, c.setAlt) << c.alt;
            EXPECT_EQ(gotRemove, c.remove);
            EXPECT_FALSE(dialog.isVisible());
        } else {
            EXPECT_EQ(calls, 0) << c.az << " " << c.alt;
            EXPECT_EQ(prompts.messages(), QStringList{c.message}) << c.az << " " << c.alt;
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.txtAZ->text(), QString::fromLatin1(c.az));
        }
    }
    FormHorizonPoint dialog;
    int calls = 0;
    dialog.chgPoint = [&](double, double, bool) { ++calls; };
    dialog.open();
    dialog.cmdCancel->click();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(FormHorizonFile, NewAddPointSaveThroughTheWindows)
{
    ScriptedPrompter prompts;
    FormHorizonFile window(250);
    window.show();
    EXPECT_EQ(window.txtElevation->text(), QStringLiteral(" 250"));
    // With 250 New would put the points at the dip of the horizon; 0 gives the flat 0.0 profile
    // expected below.
    window.txtElevation->setText(QStringLiteral("0"));
    window.cmdNew->click();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Create/Edit Horizon File  New File"));
    EXPECT_EQ(window.List1->count(), 37);

    QStringList seen;
    // Runs when the window shows the point dialog. The click on OK is queued with a zero timer, so
    // this function returns first and the event loop delivers the click afterwards. The checks
    // after cmdAddPoint->click() rely on the dialog being finished when that call returns.
    window.pointDialogShown = [&](FormHorizonPoint *d) {
        seen << d->LBLCurrent->text() << d->txtAZ->text() << d->txtALT->text();
        d->txtAZ->setText(QStringLiteral("45"));
        d->txtALT->setText(QStringLiteral("12"));
        QTimer::singleShot(0, d->cmdOK, &QPushButton::click);
    };
    window.cmdAddPoint->click();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Enter ALT and AZ "), QStringLiteral(" 0"),
                                 QStringLiteral("0.0")}));
    ASSERT_EQ(window.List1->count(), 38);
    // Azimuths 0 to 40 take rows 0 to 4, so 45 belongs in row 5: the list is kept in order of
    // azimuth.
    EXPECT_EQ(window.List1->item(5)->text(), QStringLiteral("045 = 12.0"));
    // The window recalculates after a change by itself; on the plain editor the test has to call
    // ReCalcHoriz.
    EXPECT_NEAR(window.editor().altitude[42], 4.8, 1e-9);

    // A list entry opens the dialog on that point; Delete takes it out.
    seen.clear();
    window.pointDialogShown = [&](FormHorizonPoint *d) {
        seen << d->LBLCurrent->text() << d->txtAZ->text();
        QTimer::singleShot(0, d->cmdDelete, &QPushButton::click);
    };
    window.List1_Click(window.List1->item(5));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Defined Alt = 12.0"), QStringLiteral("45")}));
    EXPECT_EQ(window.List1->count(), 37);
    EXPECT_NEAR(window.editor().altitude[42], 0.0, 1e-12);

    const QString path = horizonPath(QStringLiteral("win.txt"));
    prompts.answer(path);
    window.cmdSave->click();
    // The chosen path already ends in .txt and must not get a second one.
    EXPECT_TRUE(readAll(path).startsWith(kHeader + "0 0.0\r\n10 0.0\r\n"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Create/Edit Horizon File  win.txt"));
}
