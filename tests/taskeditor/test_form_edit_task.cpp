// The task editor's real dialog, offscreen: the user's typing, choices and clicks reach
// the editor, its state shows in the widgets, OK hands the task back and Cancel does not.
#include "EditorDialogScript.h"

#include "telescope/editor/FormEditTask.h"

#include "astrotext/AngleText.h"
#include "platform/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Horizel;

namespace {

// Fixture for driving the real dialog. Every hand-back from `editor` is copied into the back...
// fields and counted in `calls`, so a test can tell "handed back once" from "never handed back"
// after the modal call has returned. The lambda returns true, which reports the hand-back as
// taken.
class FormEditTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both flags outlive a single case, and the expected texts below, such as " 50.00", are
        // decimal degrees. With either flag left true the boxes would show hh:mm:ss forms instead.
        ModuleHorizel::ShowALTAZhhmmss = false;
        ModuleHorizel::ShowRADEChhmmss = false;
        editor.handBack = [this](const QString &tag, const TaskEditor::Task &t,
                                 std::optional<int> index, bool insert) {
            ++calls;
            backTag = tag;
            backTask = t;
            backIndex = index;
            backInsert = insert;
            return true;
        };
    }

    // A valid starting task. The declination is not set here: the first test expects a transit
    // elevation of 50 at latitude 40, which is 90 - 40 + 0, so it relies on the default being 0.
    static TaskEditor::Task driftTask()
    {
        TaskEditor::Task t;
        t.TaskType = QStringLiteral("DRIFT");
        t.ObjectName = QStringLiteral("RADEC");
        t.Pnum = -1;
        t.ra = 5.5;
        t.StartType = QStringLiteral("IMMEDIATE");
        t.setStartVal(QStringLiteral("00:00:00"));
        t.StopType = QStringLiteral("DURATION");
        t.StopVal = QStringLiteral("01:00:00");
        // The port has to lie within 1 to 65535, because OK is refused for a port outside that
        // range once the strip chart is ticked, as the first test does.
        t.TrendmillPort = 3266;
        t.TrendmillIP = QStringLiteral("127.0.0.1");
        return t;
    }

    // Declared before `editor`, so it is constructed first and destroyed last, and prompts raised
    // during the editor's whole life have somewhere to go.
    Platform::ScriptedPrompter prompts;
    TaskEditor editor;
    int calls = 0;
    QString backTag;
    TaskEditor::Task backTask;
    std::optional<int> backIndex;
    bool backInsert = false;
};

} // namespace

TEST_F(FormEditTaskTest, ADriftScanComposedInTheDialogIsHandedBackOnOk)
{
    // Counts the dialogs the script ran on. If no dialog appeared, the expectations inside the
    // script would simply not run; the check for 1 after the modal call turns that into a failure.
    int shown = 0;
    EditorScript::whenShown(
        [](FormEditTask &form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Add New Telescope Task"));
            EXPECT_EQ(form.LBLtaskNum->text(), QStringLiteral("3"));
            EXPECT_EQ(form.ComboType->currentText(), QStringLiteral("DRIFT"));
            // Transit elevation is 90 - latitude + declination, here 90 - 40 + 0 = 50. The blank
            // in front holds the place of a minus sign.
            EXPECT_EQ(form.txtManualEL->text(), QStringLiteral(" 50.00"));
            EXPECT_TRUE(form.cmdAdjustToBeam->isVisible());
            EXPECT_TRUE(form.chkLowerCul->isVisible());
            EXPECT_FALSE(form.txtStartVal->isVisible()) << "an immediate start has no value";
            EXPECT_FALSE(form.FrameTM->isVisible());
            EXPECT_FALSE(form.txtStartUT->isVisible());

            // A new declination, typed and entered: the transit follows.
            form.txtManualDec->clear();
            QTest::keyClicks(form.txtManualDec, QStringLiteral("30"));
            // The Return key is what commits the declination. The transit moves to 90 - 40 + 30 =
            // 80, still south of the zenith, so the azimuth is 180.
            QTest::keyClick(form.txtManualDec, Qt::Key_Return);
            EXPECT_EQ(form.txtManualDec->text(), QStringLiteral("30"));
            EXPECT_EQ(form.txtManualEL->text(), QStringLiteral(" 80.00"));
            EXPECT_EQ(form.TxtManualAZ->text(), QStringLiteral(" 180.00"));

            // Timed by the beam width: half the scan before the transit, half after.
            form.cmdAdjustToBeam->click();
            // A 3 degree beam at declination 30 spans 3 / cos 30 = 3.464 degrees of hour angle,
            // which the sky crosses in about 829 seconds. Half of that is 414.6 seconds, shown as
            // 00:06:55 on each side of the transit.
            EXPECT_EQ(form.ComboStartType->currentText(), QStringLiteral("TRANSIT-"));
            EXPECT_EQ(form.ComboStopType->currentText(), QStringLiteral("TRANSIT+"));
            EXPECT_EQ(form.txtStartVal->text(), QStringLiteral("00:06:55"));
            EXPECT_TRUE(form.txtStartVal->isVisible());

            // The strip chart with the RA on channel 5.
            form.chkRunTrendmill->click();
            EXPECT_TRUE(form.FrameTM->isVisible());
            EXPECT_EQ(form.txtTMPW->echoMode(), QLineEdit::Password);
            // Ticking the box reveals a channel field that still holds 0, which is what makes the
            // first OK below fail.
            form.chkTMRA->click();
            EXPECT_TRUE(form.txtTMRA->isVisible());
            // Channel 0 is refused while its box is ticked; the dialog stays open.
            form.cmdOKAddTask->click();
            EXPECT_TRUE(form.isVisible());
            form.txtTMRA->clear();
            QTest::keyClicks(form.txtTMRA, QStringLiteral("5"));
            form.cmdOKAddTask->click();
            EXPECT_FALSE(form.isVisible());
        },
        &shown);
    TaskEditorOpening opening;
    opening.caption = QStringLiteral("Add New Telescope Task");
    // Latitude and beam width are the inputs to each elevation and time the script expects, so
    // changing either one means recomputing those texts.
    opening.telescopeLat = 40;
    opening.beamWidth = 3;
    opening.parentTag = QStringLiteral("main_000007");
    opening.taskIndexNum = 3;
    // Blocks in the dialog's modal loop until the script closes it, so the script has to be
    // scheduled before this call and the results can only be read after it.
    EXPECT_TRUE(runTaskEditor(editor, driftTask(), opening));
    EXPECT_EQ(shown, 1);
    // value(0) yields an empty string when nothing was prompted, so a missing refusal shows up as
    // a failed comparison and not as an index out of range.
    EXPECT_EQ(prompts.messages().value(0),
              "Enter a Channel number 1 to 8 for Trendmill RA Channel or deselect this option.");
    // Stops here if nothing came back, since the fields below would then hold only a default task.
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(backTag, "main_000007");
    EXPECT_EQ(backIndex, 3);
    EXPECT_FALSE(backInsert);
    EXPECT_EQ(backTask.TaskType, "DRIFT");
    EXPECT_DOUBLE_EQ(backTask.dec, 30);
    // The elevation and azimuth were never typed; they come back as the transit worked out from
    // the new declination.
    EXPECT_DOUBLE_EQ(backTask.EL, 80);
    EXPECT_DOUBLE_EQ(backTask.AZ, 180);
    EXPECT_EQ(backTask.StartType, "TRANSIT-");
    EXPECT_EQ(backTask.StartVal().toText(), "00:06:55");
    EXPECT_EQ(backTask.StopType, "TRANSIT+");
    EXPECT_EQ(backTask.StopVal.toText(), "00:06:55");
    EXPECT_TRUE(backTask.UseTrendmill);
    EXPECT_EQ(backTask.TrendmillRAChannel().toNumber(), 5);
    EXPECT_FALSE(TaskEditCanceled());
}

TEST_F(FormEditTaskTest, CancelAndTheWindowFrameHandNothingBack)
{
    EditorScript::whenShown([](FormEditTask &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Telescope Task"));
        // An edit is made before cancelling, so the test covers throwing away a changed dialog and
        // not just an untouched one.
        form.TxtManualAZ->setText(QStringLiteral("12"));
        form.cmdCancelAddTask->click();
    });
    TaskEditorOpening opening;
    opening.parentTag = QStringLiteral("main_000000");
    opening.taskIndexNum = 1;
    EXPECT_FALSE(runTaskEditor(editor, driftTask(), opening));
    EXPECT_TRUE(TaskEditCanceled());

    // A second editor, so nothing left in the first one can affect the result. It shares the same
    // recorder, and the single check on `calls` at the end therefore covers both ways of leaving.
    TaskEditor again;
    again.handBack = editor.handBack;
    EditorScript::whenShown([](FormEditTask &form) { form.close(); });
    EXPECT_FALSE(runTaskEditor(again, driftTask(), opening));
    EXPECT_TRUE(TaskEditCanceled());
    EXPECT_EQ(calls, 0);
}

TEST_F(FormEditTaskTest, TheObjectBoxSearchesOnEnterAndPicksFromTheMatches)
{
    QStringList searched;
    editor.findObject = [&](const QString &name) { searched << name; };
    // The list opens with an empty entry that is not a match; real matches start at index 1. The
    // names are padded with blanks, which the dialog has to strip.
    editor.sourceList = [] {
        return QVector<TaskEditor::Source>{{},
                                           {QStringLiteral("3C 48          "), 1.6, 33.2},
                                           {QStringLiteral("3C 147         "), 5.7, 49.9}};
    };
    EditorScript::whenShown([&](FormEditTask &form) {
        // Setting the index from code does not make QComboBox emit activated(), which is reserved
        // for a user's choice, so the signal is emitted by hand to reach the editor.
        form.ComboType->setCurrentIndex(3);
        emit form.ComboType->activated(3); // TRACK
        EXPECT_TRUE(form.ComboPlanetNum->isVisible());
        EXPECT_FALSE(form.txtManualEL->isVisible());
        QLineEdit *box = form.ComboPlanetNum->lineEdit();
        box->clear();
        QTest::keyClicks(box, QStringLiteral("3c"));
        // In a QDialog, Enter normally presses the default button. The object box has to use the
        // key itself, or the dialog would close before a match could be picked.
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible()) << "Enter in the object box searches, it does not close";
        // Three rows: one fixed entry at row 0 and the two matches. The prompt text checked next
        // is put in the edit field and is not a row.
        EXPECT_EQ(form.ComboPlanetNum->count(), 3);
        EXPECT_EQ(form.ComboPlanetNum->currentText(), QStringLiteral("SELECT FROM MATCHES BELOW:"));
        // Row 1 is the first match, because the fixed row 0 lines up with the empty first entry of
        // the source list.
        form.ComboPlanetNum->setCurrentIndex(1);
        emit form.ComboPlanetNum->activated(1);
        EXPECT_EQ(form.ComboPlanetNum->currentText(), QStringLiteral("3C 48"));
        EXPECT_EQ(form.txtManualRA->text(), ModuleHorizel::FormatRA(1.6));
        form.cmdOKAddTask->click();
    });
    TaskEditorOpening opening;
    opening.parentTag = QStringLiteral("main_000000");
    opening.taskIndexNum = 2;
    opening.doInsert = true;
    TaskEditor::Task t = driftTask();
    // Opens as RADEC so that choosing TRACK in the script is a real change of type.
    t.TaskType = QStringLiteral("RADEC");
    EXPECT_TRUE(runTaskEditor(editor, t, opening));
    // One search only, with the typed "3c" turned to upper case before it reached findObject.
    EXPECT_EQ(searched, QStringList{QStringLiteral("3C")});
    EXPECT_EQ(backTask.TaskType, "TRACK");
    EXPECT_EQ(backTask.ObjectName, "3C 48");
    // OK reads the position back from the boxes' text, so the result may differ from 1.6 by the
    // rounding of the display, half a unit in the second decimal.
    EXPECT_NEAR(backTask.ra, 1.6, 0.005);
    EXPECT_NEAR(backTask.dec, 33.2, 0.005);
    EXPECT_EQ(backIndex, 2);
    EXPECT_TRUE(backInsert);
}
