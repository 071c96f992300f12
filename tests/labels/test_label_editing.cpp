// The label editor, the label commands and the selector: defaults and validation of a
// new label, tokens, Edit/Update/Delete hitting the right label with blank rows present,
// Cancel, "Edit Script", adding and removing by text, Label All twice, Clear All and the
// selector's OK and Cancel.
#include "LabelTestSupport.h"

#include "labels/FormAddLabel.h"
#include "labels/LabelCommands.h"

#include "platform/Prompter.h"
#include "text/LatLng.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace LabelTest;
using Labels::FormAddLabel;
using Labels::LabelCommands;
using Labels::LabelEditing;
using Platform::MsgResult;

namespace {

// Finds a widget by its object name, so the names in the dialog are part of what these tests rely
// on. A name that is not found, or has another type, is printed before the caller uses the
// pointer.
template <typename T> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

Labels::LabelEditorContext context()
{
    // The map size sets the limits for pixel anchors, 0 to 800 and 0 to 400. The source file is a
    // full path on purpose: the token must print only its last part.
    Labels::LabelEditorContext c;
    c.mapWidth = 800;
    c.mapHeight = 400;
    c.sourceFile = QStringLiteral("/data/cat/Sources.src");
    c.latitude = 51.5;
    c.longitude = 0.25;
    c.bodies.sun = {3.5, 12.0};
    return c;
}

// An "Add" editor on `editing`, preset for RA 5 h, Dec 20 deg.
struct AddEditor
{
    explicit AddEditor(LabelEditing &editing, const QString &name = QStringLiteral("M42"))
        : dialog(editing, context())
    {
        // Set to true first, because a successful OK turns it to false. A test can then tell a
        // refused OK from an accepted one.
        editing.LabelCancelled = true;
        dialog.AddTxt(name);
        // The first pair is RA and Dec, the last pair the screen percentages. Their fractions,
        // 25.7 and 75.2, are there so that a test can see them cut down.
        dialog.SetXY(5, 20, 120, 30, 200, 100, 25.7, 75.2);
        dialog.SetUsage(QStringLiteral("Add"));
    }
    QLineEdit *box(const char *name) { return child<QLineEdit>(dialog, name); }
    FormAddLabel dialog;
};

// A view with labels: "Alpha", a blank printed label, "Gamma", a script label with a
// blank text and "Epsilon".
ViewRecord viewWithBlankRows()
{
    // Index 0 is the blank entry that real labels come after, so "Alpha" is 1, the blank printed
    // label 2, "Gamma" 3, the script label 4 and "Epsilon" 5.
    ViewRecord v;
    ObjectLabel scripted = printed(QString(), 1, 1);
    scripted.ScriptFile =
        Labels::fixedText(QStringLiteral("/x/LabelScripts/wx.hls"), ObjectLabel::kFileWidth);
    v.Labels = {ObjectLabel{},
                printed(QStringLiteral("Alpha"), 1, 1),
                printed(QString(), 2, 2),
                printed(QStringLiteral("Gamma"), 3, 3),
                scripted,
                printed(QStringLiteral("Epsilon"), 5, 5)};
    return v;
}

struct Commands
{
    // The host functions capture `this` and work on the fields below, so the object must not be
    // copied or moved once it is built.
    Commands()
    {
        view.Labels = {ObjectLabel{}};
        LabelCommands::Host host;
        host.view = [this]() -> ViewRecord & { return view; };
        host.refresh = [this] { ++refreshes; };
        host.showLabels = [this] { return showLabels; };
        host.setShowLabels = [this](bool on) { showLabels = on; };
        host.labelsChanged = [this] { ++changes; };
        host.reloadControls = [this] { ++reloads; };
        host.editorContext = [] { return context(); };
        host.toPixel = [](double ra, double dec) { return QPointF(ra * 10, 100 - dec); };
        // Stands in for the modal loop: the test's `modal` function gets the dialog and clicks its
        // buttons. If none is set, the dialog comes back untouched.
        host.runModal = [this](QDialog &d) {
            if (modal)
                modal(d);
        };
        // Clock and random number are fixed, so a spread start time can be checked as an exact
        // value.
        host.now = [] { return 46000.0; };
        host.random = [] { return 0.5; };
        commands = std::make_unique<LabelCommands>(std::move(host));
    }
    ViewRecord view;
    bool showLabels = false;
    int refreshes = 0;
    int changes = 0;
    int reloads = 0;
    std::function<void(QDialog &)> modal;
    std::unique_ptr<LabelCommands> commands;
};

} // namespace

TEST(LabelEditor, ANewLabelStartsWithTheDefaultsOrTheLastLabelsStyle)
{
    LabelEditing editing;
    // With only the blank entry there is no earlier label to copy a style from, so the built-in
    // defaults apply.
    editing.TempLabels = {ObjectLabel{}};
    {
        AddEditor e(editing);
        EXPECT_EQ(e.dialog.LBLFontName, QStringLiteral("Arial"));
        EXPECT_EQ(e.dialog.LBLFontSize, 12);
        EXPECT_EQ(e.dialog.LBLColor, QColor(255, 255, 0));
        EXPECT_TRUE(child<QCheckBox>(e.dialog, "chkTransparent")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(e.dialog, "chkEnabled")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(e.dialog, "chkMarker")->isChecked());
        EXPECT_EQ(e.box("txtInterval")->text(), QStringLiteral("60"));
        EXPECT_EQ(e.box("txtX")->text(), QStringLiteral("5"));
        EXPECT_EQ(e.box("txtY")->text(), QStringLiteral("20"));
        // Changing the anchor type loads that type's own preset pair into the boxes, replacing the
        // RA and Dec shown before.
        child<QComboBox>(e.dialog, "ListType")->setCurrentIndex(2);
        // The percentages are cut down to whole numbers.
        EXPECT_EQ(e.box("txtX")->text(), QStringLiteral("25"));
        EXPECT_EQ(e.box("txtY")->text(), QStringLiteral("75"));
    }
    ObjectLabel last = printed(QStringLiteral("last"), 1, 1);
    last.FontSize = 17;
    // Colours are stored with blue in the high byte and red in the low one, so this value reads
    // back as QColor(0, 0, 255).
    last.ForeColor = 0x00FF0000; // blue
    last.Transparent = kFlagFalse;
    // Stored in days but shown in seconds. 30 / 86400 is not exact in binary, and the box must
    // still read "30" after the conversion back.
    last.ScriptInterval = 30.0 / 86400.0;
    editing.TempLabels.append(last);
    AddEditor e(editing);
    EXPECT_EQ(e.dialog.LBLFontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(e.dialog.LBLFontSize, 17);
    EXPECT_EQ(e.dialog.LBLColor, QColor(0, 0, 255));
    EXPECT_FALSE(child<QCheckBox>(e.dialog, "chkTransparent")->isChecked());
    EXPECT_EQ(e.box("txtInterval")->text(), QStringLiteral("30"));
}

TEST(LabelEditor, OkValidatesThePositionByAnchorType)
{
    struct Case
    {
        int anchor;
        QString x, y;
        QString message; // empty: accepted
    };
    // The limits themselves are accepted: 24 and -90 pass, 24.001 does not. Empty boxes read as 0.
    // From anchor 4 on the position is a body's, so 999 is taken without complaint. 400 nines
    // exceed the largest double, and the message keeps only the first 40 characters, a minus sign
    // included.
    const Case cases[] = {
        {0, "24", "-90", ""},
        {0, "24.001", "0", "Invalid RA (0-24 hours)"},
        {0, "", "", ""},
        {0, "3", "90.5", "Invalid Declination (-90 to 90 degrees)"},
        {1, "361", "0", "Invalid AZ (0-360 degrees)"},
        {1, "10", "-91", "Invalid ALT (-90 to 90 degrees)"},
        {2, "101", "0", "Invalid Screen X% (0-100%)"},
        {2, "50", "-1", "Invalid Screen Y% (0-100%)"},
        {3, "801", "0", "Invalid Screen X (0-800)"},
        {3, "800", "401", "Invalid Screen Y (0-400)"},
        {3, "800", "400", ""},
        {4, "999", "999", ""},
        // A number past every double once read 0 and was taken.
        {0, QString(400, u'9'), "0",
         "X out of range: " + QString(40, u'9') + "... (allowed -1000000 to 1000000)"},
        {1, "10", "-" + QString(400, u'9'),
         "Y out of range: -" + QString(39, u'9') + "... (allowed -1000000 to 1000000)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.anchor);
        SCOPED_TRACE(c.x.toStdString());
        // Created anew for each case, so the list of messages holds only what this OK asked or
        // told.
        Platform::ScriptedPrompter prompts;
        LabelEditing editing;
        editing.TempLabels = {ObjectLabel{}};
        AddEditor e(editing);
        child<QComboBox>(e.dialog, "ListType")->setCurrentIndex(c.anchor);
        e.box("txtX")->setText(c.x);
        e.box("txtY")->setText(c.y);
        e.dialog.cmdOK_Click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompts.messages().isEmpty());
            EXPECT_FALSE(editing.LabelCancelled);
            ASSERT_EQ(editing.TempLabels.size(), 2);
            const ObjectLabel &l = editing.TempLabels.at(1);
            EXPECT_EQ(l.Anchor, c.anchor);
            // What was typed for a body anchor is not kept: both values are stored as 0 and not as
            // 999.
            if (c.anchor >= 4) {
                EXPECT_EQ(l.X, 0.0);
                EXPECT_EQ(l.Y, 0.0);
            } else {
                // Compared through the same reader the boxes use, so the empty box of the third
                // case is expected as 0.
                EXPECT_EQ(l.X, Labels::readLeadingNumber(c.x));
            }
        } else {
            // Exactly one message: the OK step stops at the first value it refuses, adds no label
            // and leaves LabelCancelled as it was.
            EXPECT_EQ(prompts.messages(), QStringList{c.message});
            EXPECT_TRUE(editing.LabelCancelled);
            EXPECT_EQ(editing.TempLabels.size(), 1);
        }
    }
}

TEST(LabelEditor, OkStoresTheLabelWithTokensAndTheIntervalRule)
{
    // Typed value and the seconds expected from it. 3 is too short and becomes 60, not the nearest
    // allowed value, while 5 is taken as it is. Only the leading number counts, so " 12.5s" gives
    // 12.5 and "abc", which has none, falls back to 60.
    const std::pair<QString, double> intervals[] = {
        {"3", 60}, {"0", 60}, {"abc", 60}, {"5", 5}, {" 12.5s", 12.5}};
    for (const auto &[typed, seconds] : intervals) {
        LabelEditing editing;
        editing.TempLabels = {ObjectLabel{}};
        // One token is in lower case and the other in mixed case, so replacing them must not
        // depend on the case of the letters.
        AddEditor e(editing, QStringLiteral("At <observer> from <SourceFile>"));
        e.box("txtInterval")->setText(typed);
        e.dialog.cmdOK_Click();
        ASSERT_EQ(editing.TempLabels.size(), 2);
        const ObjectLabel &l = editing.TempLabels.at(1);
        EXPECT_DOUBLE_EQ(l.ScriptInterval * 86400.0, seconds) << typed.toStdString();
        EXPECT_EQ(Labels::fieldText(l.Text),
                  QStringLiteral("At Observer Lat: ") + LatLng::FormatLatDMS(51.5) +
                      QStringLiteral("  Lng: ") + LatLng::FormatLngDMS(0.25) +
                      QStringLiteral(" from Sources.src"));
        EXPECT_EQ(l.ControlSlot, 0);
        // A next run of 0 is earlier than any real clock reading, so a new script label is due at
        // the first draw that considers it.
        EXPECT_EQ(l.NextRun, 0.0);
        EXPECT_TRUE(isSet(l.Enabled));
        EXPECT_EQ(l.ForeColor, 0x0000FFFF); // yellow
        EXPECT_EQ(Labels::fieldText(l.FontName), QStringLiteral("Arial"));
    }
}

TEST(LabelEditor, EmptyLabelsAndOverlongScriptPathsAreRefused)
{
    Platform::ScriptedPrompter prompts;
    LabelEditing editing;
    editing.TempLabels = {ObjectLabel{}};
    // Neither a name nor a script is given, so the first OK has nothing to show on the map and is
    // refused.
    AddEditor e(editing, QString());
    e.dialog.cmdOK_Click();
    // 1 + 120 + 4 = 125 characters. The path is refused as a whole, since one cut to the field's
    // width would name another file.
    e.box("txtScript")
        ->setText(QStringLiteral("/") + QString(120, QLatin1Char('a')) + QStringLiteral(".hls"));
    e.dialog.cmdOK_Click();
    ASSERT_EQ(prompts.messages().size(), 2);
    EXPECT_EQ(prompts.messages().at(0), QStringLiteral("Labels must have a script or text."));
    EXPECT_TRUE(prompts.messages().at(1).contains(QStringLiteral("too long")));
    EXPECT_EQ(editing.TempLabels.size(), 1);
    EXPECT_TRUE(editing.LabelCancelled);
}

// A label text with a character that a view file cannot hold: OK and Update name it and
// ask; No leaves the editor as it was with the text as typed, Yes keeps the label as
// typed. A text the file holds whole asks nothing.
TEST(LabelEditor, ACharacterTheViewFileCannotHoldIsNamedBeforeTheLabelIsKept)
{
    Platform::ScriptedPrompter prompts;
    // Two of the three special letters, ñ and é, exist in Windows-1252. Only Ω may be named in the
    // question.
    const QString typed = QString::fromUtf8("Señal Ω café");
    LabelEditing editing;
    editing.TempLabels = {ObjectLabel{}};
    AddEditor e(editing);
    e.box("Text1")->setText(typed);
    // Answers are set before the click that asks, because the question is answered inside
    // cmdOK_Click.
    prompts.answer(MsgResult::No);
    e.dialog.cmdOK_Click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked.at(0).text,
              QString::fromUtf8("View files keep label text in the Windows-1252 code page, which "
                                "has no code for: Ω\r\nA saved view will show \"?\" in their "
                                "place.\r\n\r\nKeep the label as typed?"));
    EXPECT_EQ(editing.TempLabels.size(), 1);
    EXPECT_TRUE(editing.LabelCancelled);
    EXPECT_EQ(e.box("Text1")->text(), typed);

    prompts.answer(MsgResult::Yes);
    e.dialog.cmdOK_Click();
    ASSERT_EQ(editing.TempLabels.size(), 2);
    // Yes keeps the Ω in the label in memory. Only a saved view file would lose it.
    EXPECT_EQ(Labels::fieldText(editing.TempLabels.at(1).Text), typed);
    EXPECT_FALSE(editing.LabelCancelled);

    // Update: the same question; No keeps the label's old text and the update open.
    ViewRecord view = viewWithBlankRows();
    // Cleared so that the count at the end covers the Update part alone.
    prompts.asked.clear();
    editing.run(view, [&](LabelEditing &ed) {
        FormAddLabel dialog(ed, context());
        dialog.SetUsage(QStringLiteral("Edit"));
        child<QListWidget>(dialog, "List1")->setCurrentRow(0); // "Alpha"
        dialog.cmdEdit_Click();
        // This character takes two UTF-16 units in a QString. The question must name it as one
        // character and not as two halves.
        child<QLineEdit>(dialog, "Text1")->setText(QString::fromUtf8("Alpha 🔭"));
        prompts.answer(MsgResult::No);
        // The same button opens a label for editing and, while one is open, stores it. updating()
        // tells which of the two the next click does.
        dialog.cmdEdit_Click();
        EXPECT_TRUE(dialog.updating());
        EXPECT_EQ(Labels::fieldText(ed.TempLabels.at(1).Text), QStringLiteral("Alpha"));
        // € and é both have a code in Windows-1252, so this update goes through without a question
        // and no answer is set for it.
        child<QLineEdit>(dialog, "Text1")->setText(QString::fromUtf8("Alpha € é"));
        dialog.cmdEdit_Click();
        EXPECT_FALSE(dialog.updating());
        EXPECT_EQ(Labels::fieldText(ed.TempLabels.at(1).Text), QString::fromUtf8("Alpha € é"));
        dialog.cmdOK_Click();
    });
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.asked.at(0).text.contains(QString::fromUtf8("no code for: 🔭\r\n")));
}

TEST(LabelEditor, EditUpdateAndDeleteHitTheRightLabelWithBlankRowsPresent)
{
    Platform::ScriptedPrompter prompts;
    ViewRecord view = viewWithBlankRows();
    LabelEditing editing;
    // run() hands the callback a working list in TempLabels. The view itself changes only once
    // editing ends as accepted, and the return value says whether it did.
    const bool taken = editing.run(view, [&](LabelEditing &ed) {
        FormAddLabel dialog(ed, context());
        dialog.SetUsage(QStringLiteral("Edit"));
        auto *list = child<QListWidget>(dialog, "List1");
        // The blank printed label has no row; the script label is listed by its file.
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->item(2)->text(), QStringLiteral("wx.hls"));
        // Maps each list row to its label index. Edit and Delete must go through it, because the
        // blank label 2 has no row.
        EXPECT_EQ(dialog.rowLabels(), (std::vector<int>{1, 3, 4, 5}));

        // Row 1 stands for label 3. Taking row + 1 as the index would have opened the blank label
        // 2 instead.
        list->setCurrentRow(1); // "Gamma", label 3
        dialog.cmdEdit_Click();
        EXPECT_TRUE(dialog.updating());
        // OK is closed while an update is open, so the typed changes are first stored with Update.
        EXPECT_FALSE(child<QPushButton>(dialog, "cmdOK")->isEnabled());
        auto *text = child<QLineEdit>(dialog, "Text1");
        EXPECT_EQ(text->text(), QStringLiteral("Gamma"));
        text->setText(QStringLiteral("Gamma <OBSERVER>"));
        dialog.cmdEdit_Click(); // Update
        EXPECT_FALSE(dialog.updating());
        EXPECT_EQ(Labels::fieldText(ed.TempLabels.at(3).Text),
                  QStringLiteral("Gamma <OBSERVER>")); // no tokens on update
        // A stored update already counts as a change to keep, before OK is clicked.
        EXPECT_FALSE(ed.LabelCancelled);

        list->setCurrentRow(3); // "Epsilon", label 5
        prompts.answer(MsgResult::Yes);
        dialog.cmdDelete_Click();
        // Six entries become five. The blank label stays at index 2, so "Gamma" is still label 3
        // and the script label still 4.
        ASSERT_EQ(ed.TempLabels.size(), 5);
        EXPECT_EQ(Labels::fieldText(ed.TempLabels.at(3).Text), QStringLiteral("Gamma <OBSERVER>"));
        EXPECT_EQ(Labels::fieldText(ed.TempLabels.at(4).Text), QStringLiteral("wx.hls"));

        // The list was refilled after the delete, so a row is selected again. With No as the
        // answer the label must stay.
        list->setCurrentRow(0);
        prompts.answer(MsgResult::No);
        dialog.cmdDelete_Click();
        EXPECT_EQ(ed.TempLabels.size(), 5);
        dialog.cmdOK_Click();
    });
    EXPECT_TRUE(taken);
    ASSERT_EQ(view.Labels.size(), 5);
    EXPECT_EQ(Labels::fieldText(view.Labels.at(1).Text), QStringLiteral("Alpha"));
    EXPECT_TRUE(prompts.messages().contains(
        QStringLiteral("Are you sure you want to delete the label:\r\nEpsilon")));
}

TEST(LabelEditor, CancelAfterChangesLeavesTheViewAndDeletingTheLastLabelEmptiesIt)
{
    Platform::ScriptedPrompter prompts;
    ViewRecord view = viewWithBlankRows();
    const QList<ObjectLabel> before = view.Labels;
    LabelEditing editing;
    // The delete takes effect in the working list, but Cancel throws that list away: run() returns
    // false and the view keeps all its labels.
    EXPECT_FALSE(editing.run(view, [&](LabelEditing &ed) {
        FormAddLabel dialog(ed, context());
        dialog.SetUsage(QStringLiteral("Edit"));
        auto *list = child<QListWidget>(dialog, "List1");
        list->setCurrentRow(0);
        prompts.answer(MsgResult::Yes);
        dialog.cmdDelete_Click();
        dialog.cmdCancel_Click();
    }));
    EXPECT_EQ(view.Labels, before);

    // Without a selected row: the two messages as they stand.
    FormAddLabel dialog(editing, context());
    // The list is filled before SetUsage, which builds the rows from it. No row is selected
    // afterwards, so Edit and Delete each only show a message.
    editing.TempLabels = before;
    dialog.SetUsage(QStringLiteral("Edit"));
    dialog.cmdEdit_Click();
    dialog.cmdDelete_Click();
    EXPECT_TRUE(prompts.messages().contains(QStringLiteral("Select a Label from the List.")));
    EXPECT_TRUE(prompts.messages().contains(QStringLiteral("Select a Label fron the List.")));

    ViewRecord single;
    single.Labels = {ObjectLabel{}, printed(QStringLiteral("only"), 1, 1)};
    // Neither OK nor Cancel is clicked here. Deleting the last label ends the editing by itself,
    // and it counts as accepted, so the view is left with just its blank entry.
    EXPECT_TRUE(editing.run(single, [&](LabelEditing &ed) {
        FormAddLabel d(ed, context());
        d.SetUsage(QStringLiteral("Edit"));
        child<QListWidget>(d, "List1")->setCurrentRow(0);
        prompts.answer(MsgResult::Yes);
        d.cmdDelete_Click();
    }));
    EXPECT_EQ(single.Labels.size(), 1);
}

TEST(LabelEditor, EditScriptPassesThePathAsOneArgumentWithoutAShell)
{
    // The variable may hold options after the program name, and they must come out as arguments of
    // their own, before the path.
    qputenv("VISUAL", "my-editor --wait");
    // Blanks, a semicolon and $(...) would mean something to a shell. The path must stay a single
    // list element with each character unchanged.
    const QString path = QStringLiteral("/tmp/with space; rm -rf x/$(id).hls");
    const auto [program, args] = Labels::scriptEditorCommand(path);
    EXPECT_EQ(program, QStringLiteral("my-editor"));
    EXPECT_EQ(args, (QStringList{QStringLiteral("--wait"), path}));
    // VISUAL and EDITOR must both be absent before the fallback is used. They stay unset for the
    // rest of the test, so the dialog below picks xdg-open too.
    qunsetenv("VISUAL");
    qunsetenv("EDITOR");
    EXPECT_EQ(Labels::scriptEditorCommand(path).first, QStringLiteral("xdg-open"));

    LabelEditing editing;
    editing.TempLabels = {ObjectLabel{}};
    Labels::LabelEditorContext c = context();
    QString started;
    QStringList startedArgs;
    // Takes the place of starting a program: it records the command and reports success, so no
    // editor opens during the test.
    c.startProgram = [&](const QString &p, const QStringList &a) {
        started = p;
        startedArgs = a;
        return true;
    };
    FormAddLabel dialog(editing, c);
    dialog.SetUsage(QStringLiteral("Add"));
    dialog.findChild<QLineEdit *>(QStringLiteral("txtScript"))->setText(path);
    dialog.cmdEditScript_Click();
    EXPECT_EQ(started, QStringLiteral("xdg-open"));
    EXPECT_EQ(startedArgs, QStringList{path});
}

TEST(LabelCommandsTest, AddingSkipsDuplicatesAndSetsShowLabels)
{
    Platform::ScriptedPrompter prompts;
    Commands c;
    // The name is stored without its outer blanks. The last argument makes the add automatic: no
    // `modal` function is set, and the label is still added.
    EXPECT_TRUE(c.commands->AddObjectLabel(QStringLiteral("  M31 "), 0.7, 41.3, true));
    ASSERT_EQ(c.view.Labels.size(), 2);
    EXPECT_EQ(Labels::fieldText(c.view.Labels.at(1).Text), QStringLiteral("M31"));
    EXPECT_DOUBLE_EQ(c.view.Labels.at(1).X, 0.7);
    EXPECT_TRUE(c.showLabels);
    EXPECT_EQ(c.refreshes, 0); // the caller redraws

    // Switched off again to show that a refused duplicate does not turn the labels on.
    c.showLabels = false;
    // Names are compared without regard to case, so "m31" is taken as the "M31" already there. An
    // automatic duplicate is dropped silently.
    EXPECT_FALSE(c.commands->AddObjectLabel(QStringLiteral("m31"), 1, 1, true));
    EXPECT_EQ(c.view.Labels.size(), 2);
    EXPECT_FALSE(c.showLabels);
    EXPECT_TRUE(prompts.messages().isEmpty());

    // Shown: the user composes a duplicate and is told.
    c.modal = [](QDialog &d) {
        // The host passes a plain QDialog. The cast holds because AddCustomLabel, the only command
        // run while this function is set, opens a FormAddLabel.
        auto &dialog = static_cast<FormAddLabel &>(d);
        dialog.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("M31"));
        dialog.cmdOK_Click();
    };
    c.commands->AddCustomLabel(2, 3);
    EXPECT_EQ(c.view.Labels.size(), 2);
    EXPECT_EQ(prompts.messages().size(), 1);
    // The composed add redraws the map itself, even though the duplicate was refused.
    EXPECT_EQ(c.refreshes, 1);

    // An automatic add the OK step refuses shows its message once and adds nothing.
    c.view.Labels.append(ObjectLabel{});
    c.view.Labels.removeLast();
    // RA 30 fails the same check as typed input does, so an automatic add cannot put a label
    // outside 0 to 24 hours.
    EXPECT_FALSE(c.commands->AddObjectLabel(QStringLiteral("far"), 30, 0, true));
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Invalid RA (0-24 hours)"));
    EXPECT_EQ(prompts.messages().size(), 2);
}

TEST(LabelCommandsTest, RemoveTakesTheFirstMatchAndClosesTheGap)
{
    Commands c;
    ObjectLabel two = printed(QStringLiteral("Two"), 2, 2);
    ObjectLabel four = printed(QStringLiteral("Four"), 4, 4);
    // A slot number that only this label has shows whether the whole label moves when the gap
    // closes, or just its text.
    four.ControlSlot = 7;
    c.view.Labels = {printed(QStringLiteral("zero"), 0, 0), printed(QStringLiteral("One"), 1, 1),
                     two, printed(QStringLiteral("Three"), 3, 3), four};
    // Index 0 is never a real label, so it is not searched even when it carries a matching text.
    EXPECT_FALSE(c.commands->RemoveObjectLabel(QStringLiteral("zero")));
    EXPECT_EQ(c.refreshes, 0);
    // The blanks around the name and its case are ignored, in the same way as when a label is
    // added.
    EXPECT_TRUE(c.commands->RemoveObjectLabel(QStringLiteral(" two ")));
    ASSERT_EQ(c.view.Labels.size(), 4);
    EXPECT_EQ(Labels::fieldText(c.view.Labels.at(2).Text), QStringLiteral("Three"));
    EXPECT_EQ(c.view.Labels.at(3).ControlSlot, 7);
    EXPECT_EQ(c.refreshes, 1);
    EXPECT_EQ(c.changes, 1);
}

TEST(LabelCommandsTest, LabelAllTwiceLabelsEachObjectOnceAndClearAllEmpties)
{
    Platform::ScriptedPrompter prompts;
    Commands c;
    // Three of the five end up as labels: Moon, Sun and "3C 273". Jupiter is left out, and so is
    // the entry whose name is nothing but null characters. With the blank entry at index 0 that
    // makes four.
    const QList<LabelCommands::Listed> objects = {{QStringLiteral("Jupiter"), 1, 1},
                                                  {QStringLiteral("Moon"), 2, 2},
                                                  {QStringLiteral("Sun"), 2.5, 2},
                                                  {QString(3, QChar(0)), 3, 3},
                                                  {QStringLiteral("3C 273"), 12.5, 2}};
    c.commands->LabelAllInView(objects);
    // The second call finds each name already present and adds nothing, but it still redraws,
    // hence two refreshes.
    c.commands->LabelAllInView(objects);
    ASSERT_EQ(c.view.Labels.size(), 4);
    EXPECT_EQ(Labels::fieldText(c.view.Labels.at(1).Text), QStringLiteral("Moon"));
    // A body gets its own anchor and not the listed coordinates, so its label follows it on later
    // draws.
    EXPECT_EQ(c.view.Labels.at(1).Anchor, Labels::kAnchorMoon);
    EXPECT_EQ(Labels::fieldText(c.view.Labels.at(3).Text), QStringLiteral("3C 273"));
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(c.refreshes, 2);

    prompts.answer(MsgResult::No);
    c.commands->ClearAllLabels();
    EXPECT_EQ(c.view.Labels.size(), 4);
    prompts.answer(MsgResult::Yes);
    c.commands->ClearAllLabels();
    EXPECT_EQ(c.view.Labels.size(), 1);
    EXPECT_FALSE(c.showLabels);
    // The answer No changed nothing, so the controls were reloaded only after the second click.
    // Clearing also switches the label display off.
    EXPECT_EQ(c.reloads, 1);
}

TEST(LabelCommandsTest, TheSelectorSwitchesLabelsAndSpreadsTheirScripts)
{
    Platform::ScriptedPrompter prompts;
    Commands c;
    // The view holds only its blank entry, which does not count as a label, so both commands stop
    // with a message and open no dialog.
    c.commands->SelectLabels();
    c.commands->EditLabels();
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("No Labels to select. "),
                                               QStringLiteral("No Labels to edit. ")}));

    // Has both a text and a script. The selector names such a label by its script, as the list
    // check below shows.
    ObjectLabel active = printed(QStringLiteral("has text"), 1, 1);
    active.ScriptFile = Labels::fixedText(QStringLiteral("s.hls"), ObjectLabel::kFileWidth);
    active.ControlSlot = 2;
    active.NextRun = 1.0;
    ObjectLabel off = printed(QStringLiteral("off"), 1, 1);
    off.Enabled = kFlagFalse;
    off.NextRun = 2.0;
    c.view.Labels = {ObjectLabel{}, active, off};
    const QList<ObjectLabel> before = c.view.Labels;
    c.modal = [](QDialog &d) {
        auto &s = static_cast<Labels::FormSelectLabels &>(d);
        ASSERT_EQ(s.list()->count(), 2);
        EXPECT_EQ(Labels::fieldText(s.list()->item(0)->text()), QStringLiteral("s.hls"));
        EXPECT_EQ(s.list()->item(1)->checkState(), Qt::Unchecked);
        // Unchecks every row and then cancels: the checks belong to the dialog until OK, so the
        // view's flags must not change.
        s.cmdDeselect_Click();
        s.cmdCancel_Click();
    };
    c.commands->SelectLabels();
    EXPECT_EQ(c.view.Labels, before);
    EXPECT_EQ(c.refreshes, 0);

    c.modal = [](QDialog &d) {
        auto &s = static_cast<Labels::FormSelectLabels &>(d);
        s.cmdSelectAll_Click();
        s.cmdOK_Click();
    };
    c.commands->SelectLabels();
    EXPECT_TRUE(isSet(c.view.Labels.at(1).Enabled));
    // With the random value fixed at 0.5 the script is set to start 2.5 seconds after now. The
    // division by 86400 turns seconds into days. Spreading the starts keeps scripts from all
    // running at once.
    EXPECT_DOUBLE_EQ(c.view.Labels.at(1).NextRun, 46000.0 + 2.5 / 86400.0);
    EXPECT_TRUE(isSet(c.view.Labels.at(2).Enabled));
    // A printed label has no script to start, so it is enabled without a new time.
    EXPECT_EQ(c.view.Labels.at(2).NextRun, 2.0);
    EXPECT_EQ(c.refreshes, 1);
}

TEST(LabelCommandsTest, EditLabelsStopsTheClockAndStartsItAgain)
{
    Commands c;
    c.view.Labels = {ObjectLabel{}, printed(QStringLiteral("a"), 1, 1)};
    bool clock = true;
    QList<bool> sets;
    c.modal = [](QDialog &d) { static_cast<FormAddLabel &>(d).cmdCancel_Click(); };
    // The clock is reached through a getter and a setter. Editing reads its state, stops it and
    // puts it back, so the view does not move on while the dialog is open.
    c.commands->EditLabels([&] { return clock; },
                           [&](bool on) {
                               clock = on;
                               sets.append(on);
                           });
    // The order matters as well as the final state: off before the dialog, on after it, and no
    // further calls. Cancel must restore the clock too, without a redraw.
    EXPECT_EQ(sets, (QList<bool>{false, true}));
    EXPECT_EQ(c.refreshes, 0);
}
