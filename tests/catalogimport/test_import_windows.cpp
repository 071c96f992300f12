// The import window and the format file creator, driven as the user drives them: real
// windows, real files, scripted answers to the boxes and dialogs.
#include "ImportTestSupport.h"
#include "WhenReady.h"

#include "catalog/import/CatalogImportNames.h"
#include "catalog/import/DblClickLineEdit.h"
#include "catalog/import/FormFormatFile.h"
#include "catalog/import/FormImport.h"
#include "catalog/import/HourIndex.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace CatalogImport;
using namespace ImportTest;
using Platform::MsgResult;
using Platform::ScriptedPrompter;

namespace {

// Polled as a readiness test while the click on Browse is still blocked in the creator's modal
// loop. qobject_cast gives null both when no modal window is active and when the active one has
// another class, so a non-null result is the creator itself.
FormFormatFile *modalCreator()
{
    return qobject_cast<FormFormatFile *>(QApplication::activeModalWidget());
}

// Selects columns first..last of the sample line and double-clicks `box`.
void pick(FormFormatFile &creator, QLineEdit *box, int first, int last)
{
    // Columns count from 1 and the last one is included, while cursor positions count from 0 and
    // lie between characters. Columns 10 to 12 therefore run from position 9 to position 12, which
    // is three characters. KeepAnchor holds the first position in place as the other end of the
    // selection.
    QTextCursor c = creator.txt1->textCursor();
    c.setPosition(first - 1);
    c.setPosition(last, QTextCursor::KeepAnchor);
    creator.txt1->setTextCursor(c);
    // The selection must be set before the double click, because the box takes its column range
    // from what is selected at that moment.
    QTest::mouseDClick(box, Qt::LeftButton);
}

// Finds a field by the exact text of its name box and returns the first match, or -1 when no row
// has it. Rows move when the format's field names change, so tests look up free fields this way. A
// caller that indexes List1 or txtFieldName with the result must name a field that the loaded
// format has.
int rowNamed(const FormImport &w, const QString &name)
{
    for (int row = 0; row < kGridRows; ++row) {
        if (w.txtFieldName[row]->text() == name)
            return row;
    }
    return -1;
}

// A window that cannot hang the test: if a scripted step never comes, it is closed,
// which ends every wait.
struct Watchdog
{
    explicit Watchdog(QWidget *w)
    {
        timer.setSingleShot(true);
        // The window is the context object of the connection, so the handler is dropped if the
        // window is destroyed first. The flag is set before close() because closing ends the wait
        // that the test is blocked in.
        QObject::connect(&timer, &QTimer::timeout, w, [w, this] {
            fired = true;
            w->close();
        });
        // Two minutes. The timer needs a running event loop, which the waits of the window under
        // test provide.
        timer.start(120000);
    }
    QTimer timer;
    // Tells a timeout from an expected close. Without it, a test that closes its own window would
    // look the same whether its scripted step ran or the timer did the work.
    bool fired = false;
};

// Gives the boxes for the fixture line: the position columns and box 0 from positionBoxes, then
// S408, S1400 and Type in boxes 1 to 3. With withName false, box 0 is called Obj instead, so no
// column is recognised as the catalogue name and the conversion has to ask the user for one.
FormatCreatorBoxes fixtureBoxes(const QString &catalog, bool withName)
{
    FormatCreatorBoxes b = positionBoxes(catalog, 1000000);
    if (!withName)
        b.txtName[0] = "Obj";
    b.txtName[1] = "S408";
    b.txtCol[1] = "31-36";
    b.txtName[2] = "S1400";
    b.txtCol[2] = "38-43";
    b.txtName[3] = "Type";
    b.txtCol[3] = "45-50";
    return b;
}

} // namespace

// Loads a list that begins with blank lines, then the plain list, and checks what the creator
// shows for both. After that it checks how a selection, or a bare caret, turns into the column
// texts of the boxes and the readout.
TEST(FormFormatFile, SampleReadoutAndColumnCapture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    // The file starts with an empty line and a line of three blanks, and ends with an extra line
    // end. The record length comes out as 3 from the blank line, while the total counts just the
    // four real records.
    ASSERT_TRUE(writeBytes(path, "\r\n   \r\n" + catalogue(fixtureSources()) + "\r\n"));
    ScriptedPrompter prompter;
    FormFormatFile creator;
    creator.show();
    ASSERT_TRUE(creator.LoadCat(path));
    // The first line that is not empty is blanks only: it sets the length, not the sample.
    EXPECT_EQ(creator.txtRecLen->text(), " 3");
    EXPECT_EQ(creator.txt1->toPlainText(), QString());
    EXPECT_EQ(creator.LBLNumRecs->text(), "Total Records:  4");
    EXPECT_TRUE(creator.cmdCreate->isEnabled());

    ASSERT_TRUE(writeBytes(path, catalogue(fixtureSources())));
    ASSERT_TRUE(creator.LoadCat(path));
    EXPECT_EQ(creator.txt1->toPlainText(), QString::fromLatin1(line(fixtureSources()[0])));
    EXPECT_EQ(creator.txtRecLen->text(), " 50");
    EXPECT_EQ(creator.LBLCat->text(), path);
    // The record's fields are told apart by column, which the eye can follow only in a
    // fixed-pitch font.
    EXPECT_TRUE(QFontInfo(creator.txt1->font()).fixedPitch())
        << QFontInfo(creator.txt1->font()).family().toStdString();

    pick(creator, creator.txtRAH, 10, 12);
    EXPECT_EQ(creator.txtRAH->text(), "10-12");
    // The readout is refreshed by a direct call, so the check does not depend on when the window
    // would do it by itself.
    creator.updateColumnReadout();
    EXPECT_EQ(creator.LBLC->text(), "Col 10 to 12");
    pick(creator, creator.txtCol[11], 45, 50);
    EXPECT_EQ(creator.txtCol[11]->text(), "45-50");
    // Nothing selected: the caret's one column.
    QTextCursor c = creator.txt1->textCursor();
    // setPosition without KeepAnchor drops the selection. Position 4 lies in front of the fifth
    // character, hence column 5, and a box filled from it repeats the column in two digits, as
    // 05-05.
    c.setPosition(4);
    creator.txt1->setTextCursor(c);
    creator.updateColumnReadout();
    EXPECT_EQ(creator.LBLC->text(), "Col 5");
    QTest::mouseDClick(creator.txtDecSign, Qt::LeftButton);
    EXPECT_EQ(creator.txtDecSign->text(), "05-05");

    // A missing file changes nothing.
    EXPECT_FALSE(creator.LoadCat(dir.filePath("none.txt")));
    EXPECT_EQ(prompter.messages().last(), dir.filePath("none.txt") + "\r\n\r\nNot found!");
    EXPECT_EQ(creator.txtRAH->text(), "10-12");
}

// The sample line is the catalogue's record as it stands: a drop, typing or a drag over
// a selection never changes it, and a press inside a selection starts a new one.
TEST(FormFormatFile, TheSampleLineIsReadOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    ASSERT_TRUE(writeBytes(path, catalogue(fixtureSources())));
    ScriptedPrompter prompter;
    FormFormatFile creator;
    // The mouse steps below work with pixel positions in the sample line, so the window gets a
    // definite size before it is shown.
    creator.resize(700, 400);
    creator.show();
    ASSERT_TRUE(creator.LoadCat(path));
    const QString sample = creator.txt1->toPlainText();
    // In a scrolling text widget the viewport receives the mouse and drop events, and cursorRect
    // answers in viewport coordinates. Events sent to the viewport can therefore use those
    // positions unchanged.
    QWidget *view = creator.txt1->viewport();

    // Text dropped onto the sample, as a drag from its own selection brings it.
    QMimeData data;
    data.setText(sample.mid(20, 3));
    const QPoint at = creator.txt1->cursorRect(creator.txt1->textCursor()).center();
    // A drop is preceded by a drag enter, so both events are sent in that order. Both point to the
    // same mime data, which has to outlive them.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &drop);
    EXPECT_EQ(creator.txt1->toPlainText(), sample);

    // Typing, deleting and pasting change nothing either.
    creator.txt1->setFocus();
    // Focus is set first so that the keys go where a user's typing would. Typed letters, both
    // delete keys and a paste reach the text by different routes, so one comparison afterwards
    // covers the four.
    QTest::keyClicks(creator.txt1, "xy");
    QTest::keyClick(creator.txt1, Qt::Key_Delete);
    QTest::keyClick(creator.txt1, Qt::Key_Backspace);
    creator.txt1->paste();
    EXPECT_EQ(creator.txt1->toPlainText(), sample);

    // Columns 10 to 12 picked with the mouse, then a new pick begun inside them.
    const auto xOf = [&](int column) {
        // textCursor() returns a copy, so moving it here leaves the visible caret and selection
        // alone. The extra pixel puts the point just inside the left edge of the character, so a
        // press there lands in front of that column and not in the one before.
        QTextCursor c = creator.txt1->textCursor();
        c.setPosition(column - 1);
        return creator.txt1->cursorRect(c).left() + 1;
    };
    const int y = at.y();
    // The drag ends at the left edge of column 13, which is position 12, so the selection covers
    // columns 10 to 12. The same arithmetic below turns a drag from 11 to 16 into 11-15.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(xOf(10), y));
    QTest::mouseMove(view, QPoint(xOf(13), y));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(xOf(13), y));
    QTest::mouseDClick(creator.txtRAH, Qt::LeftButton);
    EXPECT_EQ(creator.txtRAH->text(), "10-12");
    // This press falls inside the current selection, where a text widget would normally start
    // dragging the selected text. In that case the selection would stay at 10-12, and the box
    // would not read 11-15.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(xOf(11), y));
    QTest::mouseMove(view, QPoint(xOf(16), y));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(xOf(16), y));
    QTest::mouseDClick(creator.txtRAM, Qt::LeftButton);
    EXPECT_EQ(creator.txtRAM->text(), "11-15");
    EXPECT_EQ(creator.txt1->toPlainText(), sample);
}

// Walks the Create button through its outcomes on one creator: refused for incomplete boxes,
// created, declined overwrite, accepted overwrite, and a target that is the catalogue itself. The
// creator is not shown, since clicks sent by code work on a hidden window too.
TEST(FormFormatFile, CreateChecksAndOverwrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    ASSERT_TRUE(writeBytes(path, catalogue(fixtureSources())));
    ScriptedPrompter prompter;
    FormFormatFile creator;
    ASSERT_TRUE(creator.LoadCat(path));
    // Right ascension hours and declination degrees are filled in but the sign column is not. That
    // is enough for a refusal, and the refusal has to come before the format file is created.
    creator.txtRAH->setText("10-11");
    creator.txtDecD->setText("22-23");
    creator.cmdCreate->click();
    EXPECT_EQ(prompter.messages().last(), "Incomplete DECL info.");
    EXPECT_FALSE(QFile::exists(dir.filePath("list.FMT")));

    creator.txtDecSign->setText("21-21");
    creator.txtName[0]->setText("NAME");
    creator.txtCol[0]->setText("01-08");
    // Answers are queued before the click, because the click runs the whole exchange and returns
    // only after the boxes are answered.
    prompter.answer(MsgResult::Ok);
    creator.cmdCreate->click();
    const QString fmt = dir.filePath("list.FMT");
    EXPECT_EQ(prompter.messages().last(), fmt + "\r\n\r\nCreated!");
    const QByteArray first = readBytes(fmt);
    // Four fields: the RA hour, the declination sign, the declination degrees and NAME. Adding
    // S408 below makes it five, so the count shows whether the file was really rewritten.
    EXPECT_TRUE(first.contains("Number of Fields\r\n 4 \r\n"));

    // The existing file stays unless the user says Yes.
    creator.txtName[1]->setText("S408");
    creator.txtCol[1]->setText("31-36");
    prompter.answer(MsgResult::No);
    creator.cmdCreate->click();
    EXPECT_EQ(prompter.messages().last(), fmt + "\r\n\r\nAlready Exists. Overwrite it?");
    EXPECT_EQ(readBytes(fmt), first);
    // The answers are used in the order of the questions: Yes to the overwrite, then Ok to the
    // message that the file was created.
    prompter.answer(MsgResult::Yes).answer(MsgResult::Ok);
    creator.cmdCreate->click();
    EXPECT_TRUE(readBytes(fmt).contains("Number of Fields\r\n 5 \r\n"));

    // A catalogue whose own name is its format file's is never overwritten.
    const QString self = dir.filePath("odd.FMT");
    ASSERT_TRUE(writeBytes(self, catalogue(fixtureSources())));
    ASSERT_TRUE(creator.LoadCat(self));
    // The position boxes are complete here, so Create gets past the completeness check that
    // stopped the first attempt. What keeps the file intact is then the clash of names and not a
    // refusal for empty boxes.
    creator.txtRAH->setText("10-11");
    creator.txtDecSign->setText("21-21");
    creator.txtDecD->setText("22-23");
    creator.cmdCreate->click();
    EXPECT_EQ(readBytes(self), catalogue(fixtureSources()));
}

// The creator's captions stand each above its own box, in the window as shown.
TEST(FormFormatFile, CaptionsStandAboveTheirBoxes)
{
    FormFormatFile creator;
    creator.resize(900, 600);
    creator.show();
    // The layout places the widgets while events are processed, so geometry read before this could
    // be out of date.
    QCoreApplication::processEvents();
    // Collects the labels with exactly this text and orders them from left to right. findChildren
    // knows nothing of screen position, and the check of the two field groups relies on the first
    // label belonging to the left group.
    const auto labelsReading = [&creator](const QString &text) {
        QList<QLabel *> found;
        for (QLabel *l : creator.findChildren<QLabel *>())
            if (l->text() == text)
                found << l;
        std::sort(found.begin(), found.end(), [&creator](QLabel *a, QLabel *b) {
            return a->mapTo(&creator, QPoint()).x() < b->mapTo(&creator, QPoint()).x();
        });
        return found;
    };
    // Maps label and box into the creator's coordinates, since positions of widgets with different
    // parents cannot be compared directly. The caption must share the box's left edge, stay within
    // its width to one pixel, and end less than two caption heights above it. With a caption 16
    // pixels high that ends at 39, the box must start between 39 and 70.
    const auto expectAbove = [&creator](const QLabel *label, const QWidget *box) {
        const QRect l(label->mapTo(&creator, QPoint()), label->size());
        const QRect b(box->mapTo(&creator, QPoint()), box->size());
        EXPECT_EQ(l.left(), b.left()) << label->text().toStdString();
        EXPECT_LE(l.right(), b.right() + 1) << label->text().toStdString();
        EXPECT_LE(l.bottom(), b.top()) << label->text().toStdString();
        EXPECT_LT(b.top() - l.bottom(), 2 * l.height()) << label->text().toStdString();
    };
    const std::pair<const char *, QWidget *> positions[] = {
        {"RA HR", creator.txtRAH},      {"RA MIN", creator.txtRAM},  {"RA SEC", creator.txtRAS},
        {"DE SGN", creator.txtDecSign}, {"DE DEG", creator.txtDecD}, {"DE MIN", creator.txtDECM},
        {"DE SEC", creator.txtDES}};
    for (const auto &[caption, box] : positions) {
        const QList<QLabel *> labels = labelsReading(QString::fromLatin1(caption));
        // Exactly one label is required before first() is used, because first() on an empty list
        // is undefined and a second label would make the choice arbitrary.
        ASSERT_EQ(labels.size(), 1) << caption;
        expectAbove(labels.first(), box);
    }
    const QList<QLabel *> names = labelsReading("Field Name");
    const QList<QLabel *> columns = labelsReading("Columns");
    ASSERT_EQ(names.size(), 2);
    ASSERT_EQ(columns.size(), 2);
    // The free boxes stand in two groups of six, so the captions head boxes 0 and 6.
    for (int group = 0; group < 2; ++group) {
        expectAbove(names[group], creator.txtName[group * 6]);
        expectAbove(columns[group], creator.txtCol[group * 6]);
    }
}

// The full path of a user with a new catalogue: Browse finds no format file, the creator makes
// one, the conversion asks for the name column and the comment columns, and the result is sorted
// and indexed. Each click blocks until its part is over, so the steps inside it are registered
// with whenReady beforehand.
TEST(FormImport, BrowseCreateConvertSortAndIndex)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("radio.txt");
    ASSERT_TRUE(writeBytes(path, catalogue(fixtureSources())));
    ScriptedPrompter prompter;
    prompter.answer(path).answer(MsgResult::Yes); // the file; "create a format file?"
    prompter.answer(MsgResult::Ok);               // "Created!"

    FormImport w;
    w.show();
    Watchdog watchdog(&w);
    bool creatorSeen = false;
    whenReady([] { return modalCreator() != nullptr; },
              [&] {
                  FormFormatFile &c = *modalCreator();
                  // Recorded here and asserted after Browse returns. The flag also stays false
                  // when this step never ran, so that case is caught as well.
                  creatorSeen = c.CatalogFile == path;
                  pick(c, c.txtRAH, 10, 11);
                  pick(c, c.txtRAM, 13, 14);
                  pick(c, c.txtRAS, 16, 19);
                  pick(c, c.txtDecSign, 21, 21);
                  pick(c, c.txtDecD, 22, 23);
                  pick(c, c.txtDECM, 25, 26);
                  pick(c, c.txtDES, 28, 29);
                  // Obj is deliberately not a name the import recognises. That makes the later
                  // conversion stop and wait for the user to pick the name field.
                  const std::pair<const char *, std::pair<int, int>> free[] = {
                      {"Obj", {1, 8}}, {"S408", {31, 36}}, {"S1400", {38, 43}}, {"Type", {45, 50}}};
                  int row = 0;
                  for (const auto &[name, cols] : free) {
                      c.txtName[row]->setText(QString::fromLatin1(name));
                      pick(c, c.txtCol[row], cols.first, cols.second);
                      ++row;
                  }
                  c.cmdCreate->click();
                  // Closing the creator ends its modal loop, which lets the click on Browse
                  // return.
                  c.cmdClose->click();
              });
    w.cmdBrowse->click();
    ASSERT_TRUE(creatorSeen);
    EXPECT_EQ(w.txtInFile->text(), path);
    EXPECT_FALSE(w.cmdConvert->isHidden());
    EXPECT_EQ(w.FormatFilePath, dir.filePath("radio.FMT"));
    // The creator names the epoch 2000 by its letter, and the import reads it so.
    EXPECT_TRUE(readBytes(dir.filePath("radio.FMT")).contains("Number of Epochs\r\n1\r\nJ\r\n"));
    EXPECT_EQ(w.txtEpoch->text(), "2000");
    EXPECT_EQ(w.CatalogNames, QStringList{path});
    // Rows 0 to 6 hold the seven position parts. Obj is not in row 7, which already holds a flux,
    // so the steps below find it by name. Seven position fields and four free ones give the count
    // of 11.
    EXPECT_EQ(w.List1[0]->currentText(), "RA HR");
    EXPECT_EQ(w.List1[6]->currentText(), "DECL SEC");
    EXPECT_EQ(w.List1[7]->currentText(), "FLUX");
    EXPECT_EQ(w.txtNumFields->text(), " 11");
    EXPECT_EQ(Platform::GetSetting("Horizel1", "Settings", "ImportCatalogDir", {}),
              dir.path() + "/");

    // Convert: the name wait takes a double click, the comment wait the Type row.
    prompter.answer(MsgResult::Yes); // "Do you want to sort by RA?"
    // Both waits are registered before Convert is clicked, since that click does not return until
    // the attempt is over. They are met one after the other: first the pick of the name, then the
    // Continue button.
    whenReady([&] { return w.WaitingPick; },
              [&] { QTest::mouseDClick(w.txtFieldName[rowNamed(w, "Obj")], Qt::LeftButton); });
    whenReady([&] { return !w.cmdContinue->isHidden(); },
              [&] {
                  EXPECT_EQ(w.cmdCancel->text(), "&Cancel");
                  // Marking the Type row as COMMENT during the wait is what puts the Type line
                  // into the records checked below.
                  w.List1[rowNamed(w, "Type")]->setCurrentIndex(fieldTypeIndex("COMMENT"));
                  w.cmdConvert->click(); // does nothing while Continue is shown
                  w.cmdContinue->click();
              });
    w.cmdConvert->click();
    EXPECT_FALSE(watchdog.fired);
    EXPECT_EQ(w.LBLS->text(), "Conversion Successfull!!!");
    EXPECT_EQ(w.cmdCancel->text(), "&Close");
    // An empty script shows that the questions expected here were all asked. A leftover answer
    // would mean that a step was skipped.
    EXPECT_TRUE(prompter.script.empty());

    const QString out = dir.filePath("radio_HL.dat");
    const QVector<Catalog::SourceRecord> got = Catalog::readSourceFile(out).records;
    // The records come back in order of right ascension, not of the text, where 3C273 stands
    // first. Names keep the full eight characters of their columns, blanks included, so the
    // expected texts are padded. DITTO still shares the declination of PKS0521 after the sort.
    ASSERT_EQ(got.size(), 4);
    EXPECT_TRUE(got[0].Comment.text().startsWith("Name = 3C48    \r\nType : QSO   \r\n"));
    EXPECT_TRUE(got[1].Comment.text().startsWith("Name = PKS0521 \r\nType : BLLAC \r\n"));
    EXPECT_TRUE(got[2].Comment.text().startsWith("Name =   DITTO \r\nType : GAL   \r\n"));
    EXPECT_TRUE(got[3].Comment.text().startsWith("Name = 3C273   \r\n"));
    EXPECT_EQ(got[2].Dec, got[1].Dec);
    EXPECT_EQ(got[0].Freq[1], 1400);
    // The literal text fixes the layout of the index down to its blanks and line ends. The second
    // comparison ties the file to hourIndexText for the records as read back, that is, in their
    // sorted order.
    EXPECT_EQ(readBytes(dir.filePath("radio_HL.IDX")).toStdString(),
              std::string(" 1 \r\n 1 \r\n 2 \r\n 2 \r\n 2 \r\n 2 \r\n 4 \r\n 4 \r\n"));
    EXPECT_EQ(readBytes(dir.filePath("radio_HL.IDX")), hourIndexText(got));
}

namespace {

// The points at which a running conversion can be interrupted: two picks of a field, the pause for
// comments, and the loop over the records. caseName uses the values as array indexes, so its list
// of texts must keep this order.
enum class Wait { Name, Flux, Comment, Records };
enum class How { CancelButton, CloseWindow };

struct CancelCase
{
    Wait wait;
    How how;
};

// Labels a case in the failure trace, for example "flux + close" for Wait::Flux with
// How::CloseWindow.
std::string caseName(const CancelCase &c)
{
    const char *waits[] = {"name", "flux", "comment", "records"};
    return std::string(waits[static_cast<int>(c.wait)]) +
           (c.how == How::CancelButton ? " + Cancel" : " + close");
}

} // namespace

// Runs both ways of stopping against the four waits, with a new folder, prompter and window for
// each case so that no state carries over. Whatever the combination, the click on Convert must
// return and leave the window at rest.
TEST(FormImport, CancelOrCloseInEveryWait)
{
    const CancelCase cases[] = {
        {Wait::Name, How::CancelButton},    {Wait::Name, How::CloseWindow},
        {Wait::Flux, How::CancelButton},    {Wait::Flux, How::CloseWindow},
        {Wait::Comment, How::CancelButton}, {Wait::Comment, How::CloseWindow},
        {Wait::Records, How::CancelButton}, {Wait::Records, How::CloseWindow},
    };
    for (const CancelCase &c : cases) {
        SCOPED_TRACE(caseName(c));
        QTemporaryDir dir;
        const QString path = dir.filePath("big.txt");
        QList<Source> many;
        // The loop over the records has to last long enough to be interrupted, hence 20000 records
        // there and four elsewhere. Positions advance by a minute per record and wrap after a day:
        // record 125 stands at 2 h 5 min, and record 1440 at 0 h again.
        for (int i = 0; i < (c.wait == Wait::Records ? 20000 : 4); ++i)
            many << Source{"SRC", (i / 60) % 24, i % 60, 0.0, '+', 10, 0, 0, 1.0, 2.0, "X"};
        ASSERT_TRUE(writeBytes(path, catalogue(many)));
        ASSERT_TRUE(writeBytes(dir.filePath("big.FMT"),
                               formatFileText(fixtureBoxes(path, c.wait != Wait::Name))));

        ScriptedPrompter prompter;
        prompter.answer(path);
        auto w = std::make_unique<FormImport>();
        w->show();
        Watchdog watchdog(w.get());
        w->cmdBrowse->click();
        ASSERT_EQ(w->FormatFilePath, dir.filePath("big.FMT"));
        // A minimum flux leads the conversion into its wait for a flux field. The queued Ok
        // answers the message box that comes up on this path.
        if (c.wait == Wait::Flux) {
            w->txtMinFlux->setText("1");
            prompter.answer(MsgResult::Ok);
        }
        // Cancel button or window close. Both run from inside the wait, while the click on Convert
        // is still on the stack.
        const auto act = [&] {
            if (c.how == How::CancelButton)
                w->cmdCancel->click();
            else
                w->close();
        };
        switch (c.wait) {
        // Both picks raise the same flag. Which of the two is reached was settled by the setup: a
        // format without a name column, or a minimum flux.
        case Wait::Name:
        case Wait::Flux:
            whenReady([&] { return w->WaitingPick; }, act);
            break;
        case Wait::Comment:
            whenReady([&] { return !w->cmdContinue->isHidden(); }, act);
            break;
        case Wait::Records:
            prompter.answer(MsgResult::Ok); // "Converstion Canceled"
            // The comment pause comes before the records, so it is passed with Continue first. The
            // label starting with SRC then shows that the loop is converting, since the records
            // carry that name.
            whenReady([&] { return !w->cmdContinue->isHidden(); },
                      [&] { w->cmdContinue->click(); });
            whenReady([&] { return w->LBLS->text().startsWith("SRC"); }, act);
            break;
        }
        w->cmdConvert->click();
        // The first check rules out that the watchdog ended the wait. The others require the
        // attempt to have cleared its flags and buttons, so that nothing of a cancelled run is
        // left for the next one.
        EXPECT_FALSE(watchdog.fired);
        EXPECT_FALSE(w->attemptRunning());
        EXPECT_FALSE(w->Converting);
        EXPECT_FALSE(w->CancelRequested);
        EXPECT_EQ(w->cmdCancel->text(), "&Close");
        EXPECT_TRUE(w->cmdContinue->isHidden());
        // Cancel leaves the window open in the comment pause and in the record loop. During a
        // pick, the same button closes the window as well, and closing it directly does so in
        // every wait.
        const bool staysOpen =
            c.how == How::CancelButton && (c.wait == Wait::Comment || c.wait == Wait::Records);
        EXPECT_EQ(w->isVisible(), staysOpen);
        // Nothing after the cancel asks the user anything ("Do you want to sort by RA?").
        for (const auto &p : prompter.asked)
            EXPECT_NE(p.text, "Do you want to sort by RA?");
        if (c.wait == Wait::Records) {
            // Records converted before the stop stay in the output, so the file is checked for
            // being shorter than the catalogue and not for being absent. The index belongs to a
            // finished sort and must not exist.
            EXPECT_LT(Catalog::readSourceFile(dir.filePath("big_HL.dat")).records.size(), 20000);
            EXPECT_FALSE(QFile::exists(dir.filePath("big_HL.IDX")));
        }
        if (c.wait == Wait::Records && c.how == How::CancelButton) {
            EXPECT_EQ(prompter.messages().last(), "Converstion Canceled");
            EXPECT_EQ(w->LBLS->text(), "Converstion Canceled");
        } else if (c.wait != Wait::Records) {
            EXPECT_EQ(w->LBLS->text(), "Conversion Canceled.");
        }
        // After a cancel the button reads Close again, and a second click has to act accordingly.
        if (staysOpen) {
            w->cmdCancel->click();
            EXPECT_FALSE(w->isVisible());
        }
    }
}

// Covers the window run through exec(), where the conversion's wait is nested inside the modal
// loop. Closing the window has to unwind the wait first and the modal loop after it, before the
// window goes out of scope.
TEST(FormImport, ModalWindowClosedInItsWaitReturnsAndGoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    ASSERT_TRUE(writeBytes(path, catalogue(fixtureSources())));
    ASSERT_TRUE(writeBytes(dir.filePath("list.FMT"), formatFileText(fixtureBoxes(path, true))));
    ScriptedPrompter prompter;
    prompter.answer(path);
    QPointer<FormImport> gone;
    {
        FormImport w;
        gone = &w;
        w.cmdBrowse_Click();
        // Posted with no delay, so the click runs once exec() has started its loop. A direct call
        // would block here and exec() would not be reached.
        QTimer::singleShot(0, &w, [&w] { w.cmdConvert->click(); });
        whenReady([&w] { return !w.cmdContinue->isHidden(); }, [&w] { w.close(); });
        Watchdog watchdog(&w);
        w.exec();
        EXPECT_FALSE(watchdog.fired);
        EXPECT_FALSE(w.attemptRunning());
        EXPECT_EQ(w.LBLS->text(), "Conversion Canceled.");
    }
    EXPECT_TRUE(gone.isNull());
    // The close came in the comment pause, before any record was written, so there is no output
    // file.
    EXPECT_FALSE(QFile::exists(dir.filePath("list_HL.dat")));
}

// Takes one window through a series of refused conversions and ends with one that succeeds.
// Reusing the window is part of the check: after each refusal it must accept the next attempt.
TEST(FormImport, RefusalsOfTheConversion)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    ASSERT_TRUE(writeBytes(path, catalogue(fixtureSources())));
    ASSERT_TRUE(writeBytes(dir.filePath("list.FMT"), formatFileText(fixtureBoxes(path, true))));
    ScriptedPrompter prompter;
    FormImport w;
    w.show();
    Watchdog watchdog(&w);

    // No format text at all.
    w.cmdConvert_Click();
    EXPECT_EQ(prompter.messages().last(),
              "You must have a Format File associated with the catalog file.");

    prompter.answer(path);
    w.cmdBrowse->click();
    // For attempts that get as far as the comment pause. The step is registered anew for each
    // attempt and presses Continue, and the refusal under test comes after that.
    const auto convertUntilComments = [&] {
        whenReady([&] { return !w.cmdContinue->isHidden(); }, [&] { w.cmdContinue->click(); });
        w.cmdConvert->click();
    };

    // A minimum flux past every double: once read as 0, no filter at all.
    w.txtMinFlux->setText("1e5000");
    w.cmdConvert->click();
    EXPECT_TRUE(prompter.messages().last().startsWith("Min Flux out of range: 1e5000 (allowed "))
        << prompter.messages().last().toStdString();
    EXPECT_EQ(w.LBLS->text(), "Conversion Canceled.");
    EXPECT_FALSE(QFile::exists(dir.filePath("list_HL.dat")));
    // Back to no filter, otherwise the attempts below would stop at the same check.
    w.txtMinFlux->setText("0");

    // An epoch that is no year.
    w.txtEpoch->setText("abc");
    convertUntilComments();
    EXPECT_EQ(prompter.messages().last(), "The Epoch is not a year between 1800 and 2200.");
    EXPECT_EQ(w.LBLS->text(), "Conversion Canceled.");

    // A flux unit the user does not confirm.
    w.txtEpoch->setText("2000");
    w.txtUnits->setText("janskys");
    prompter.answer(MsgResult::No);
    w.cmdConvert->click();
    EXPECT_TRUE(prompter.messages().last().startsWith(
        "You have elected to use a flux unit other than Janskys\r\n\r\njanskys"));
    EXPECT_EQ(w.LBLS->text(), "Conversion Canceled.");

    // A CR and LF that do not pair give no record length.
    w.txtUnits->setText("Janskys");
    // The LF is the fourth character and the CR the eighth, so they never stand side by side. The
    // padding gives the conversion enough text to look for a record end in.
    ASSERT_TRUE(writeBytes(path, "abc\ndef\rghi" + QByteArray(60, 'x')));
    convertUntilComments();
    EXPECT_EQ(prompter.messages().last(), "Record Length Not Found.");

    // An existing output is kept when the user says No.
    ASSERT_TRUE(writeBytes(path, catalogue(fixtureSources())));
    ASSERT_TRUE(writeBytes(dir.filePath("list_HL.dat"), "keep"));
    prompter.answer(MsgResult::No);
    convertUntilComments();
    EXPECT_EQ(readBytes(dir.filePath("list_HL.dat")), "keep");
    EXPECT_EQ(w.LBLS->text(), "Conversion Canceled.");

    // A format that gives fewer records than the catalogue holds: converted, and said.
    FormatCreatorBoxes two = fixtureBoxes(path, true);
    two.CatalogRecords = 2;
    ASSERT_TRUE(writeBytes(dir.filePath("list.FMT"), formatFileText(two)));
    ASSERT_TRUE(w.LoadFormat(dir.filePath("list.FMT")));
    // The three answers follow the order of the questions. The record cap is announced before the
    // sort is offered, which is why its text is the last message but one.
    prompter.answer(MsgResult::Yes); // replace the existing output
    prompter.answer(MsgResult::Ok);  // the record cap
    prompter.answer(MsgResult::No);  // no sort
    convertUntilComments();
    EXPECT_TRUE(prompter.messages()
                    .at(prompter.messages().size() - 2)
                    .startsWith("The conversion stopped after 2 records"));
    EXPECT_EQ(w.LBLS->text(), "Conversion Successfull!!!");
    EXPECT_EQ(Catalog::readSourceFile(dir.filePath("list_HL.dat")).records.size(), 2);
    // The index is made together with the sort, so declining the sort leaves none.
    EXPECT_FALSE(QFile::exists(dir.filePath("list_HL.IDX")));
    EXPECT_FALSE(watchdog.fired);
}

TEST(FormImport, NumbersOutOfTheirRangeAreRefusedWithFieldAndValue)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    QList<Source> sources = fixtureSources();
    // The first two records stay sound, so the test can tell records before the damage from the
    // damaged one itself.
    sources[2].rah = 52; // a damaged third record
    ASSERT_TRUE(writeBytes(path, catalogue(sources)));
    QByteArray format = formatFileText(fixtureBoxes(path, true));
    // The replacement below does nothing if this text is not found, and the test would then load a
    // sound format. The replacement works on a copy, because the unchanged text is needed again
    // further down.
    ASSERT_TRUE(format.contains("Number of Fields\r\n 11 \r\n"));
    ASSERT_TRUE(writeBytes(dir.filePath("list.FMT"),
                           QByteArray(format).replace("Fields\r\n 11 ", "Fields\r\n 5e27 ")));
    ScriptedPrompter prompter;
    FormImport w;
    w.show();
    Watchdog watchdog(&w);

    // A format file that announces 5e27 fields is refused by name and value, and the
    // window shows no field count from it.
    prompter.answer(path);
    w.cmdBrowse->click();
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_EQ(prompter.messages().first(),
              "Error loading format file:\r\n" + dir.filePath("list.FMT") +
                  "\r\nNumber of Fields out of range: 5e27 (allowed 0 to 32767)");
    // This is the smallest 32-bit integer, a common result of forcing a number such as 5e27 into
    // an int.
    EXPECT_NE(w.txtNumFields->text(), "-2147483648");
    EXPECT_EQ(w.Format.NumFields, 0);

    // With a sound format, the record at RA 52 h stops the conversion and is not
    // written; the records before it are.
    ASSERT_TRUE(writeBytes(dir.filePath("list.FMT"), format));
    // Browsing failed on the bad format, so the sound one is loaded and transferred by direct
    // calls, in this order.
    ASSERT_TRUE(w.LoadFormat(dir.filePath("list.FMT")));
    w.TransferFormat();
    whenReady([&] { return !w.cmdContinue->isHidden(); }, [&] { w.cmdContinue->click(); });
    w.cmdConvert->click();
    // The reported value is the hour with its minutes and seconds added: 52 h 22 min 57.9 s is 52
    // + 0.36667 + 0.01608 = 52.38275.
    EXPECT_EQ(prompter.messages().last(), "Error during conversion!.\r\n\r\n"
                                          "RA out of range: 52.38275 (allowed 0 to 24)");
    const QVector<Catalog::SourceRecord> written =
        Catalog::readSourceFile(dir.filePath("list_HL.dat")).records;
    ASSERT_EQ(written.size(), 2);
    for (const Catalog::SourceRecord &r : written)
        EXPECT_LT(r.RA, 24.0);
    EXPECT_FALSE(watchdog.fired);
}

// Calls the steps that follow a conversion one by one on a window that is not shown: loading and
// checking the output, sorting, saving and indexing, along with their failures.
TEST(FormImport, LoadCheckSortAndSaveOfTheConvertedCatalogue)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    FormImport w;
    const auto rec = [](double ra, double dec) {
        Catalog::SourceRecord r;
        r.RA = ra;
        r.Dec = dec;
        return r;
    };
    const QString three = dir.filePath("three_HL.dat");
    // The second record has both coordinates at zero, which is reported with its number, counted
    // from 1. The load still succeeds and keeps the three records.
    ASSERT_TRUE(writeBytes(three, rec(5, 1).encode() + rec(0, 0).encode() + rec(3, 1).encode()));
    ASSERT_TRUE(w.LoadeSRC(three));
    EXPECT_EQ(w.ImportedSources.size(), 3);
    EXPECT_EQ(prompter.messages().last(), "Bad record # 2\r\n0 RA and 0 DEC.");

    const QString tiny = dir.filePath("tiny_HL.dat");
    // Five bytes are less than a record, yet they load as one record with a zero position. Saving
    // refuses such a list and removes the output file, as the checks below require.
    ASSERT_TRUE(writeBytes(tiny, "short"));
    ASSERT_TRUE(w.LoadeSRC(tiny));
    EXPECT_EQ(w.ImportedSources.size(), 1);
    EXPECT_EQ(prompter.messages().last(), "Bad record # 1\r\n0 RA and 0 DEC.");
    w.OutFile = tiny;
    w.InFile = dir.filePath("tiny.txt");
    EXPECT_FALSE(w.SaveEsrc());
    EXPECT_TRUE(
        prompter.messages().last().endsWith("Appears to not contain data!\r\nUpdate Canceled."));
    EXPECT_FALSE(QFile::exists(tiny));

    EXPECT_FALSE(w.LoadeSRC(dir.filePath("missing_HL.dat")));
    EXPECT_TRUE(prompter.messages().last().startsWith(
        "There was an error loading the catalog source file:\r\n"));

    // Sorted and saved over a longer old file: exactly the list, in list order.
    ASSERT_TRUE(writeBytes(three, rec(5, 1).encode() + rec(1, 1).encode() + rec(3, 1).encode() +
                                      rec(9, 9).encode()));
    w.ImportedSources = {rec(5, 1), rec(1, 2), rec(3, 3)};
    w.OutFile = three;
    ASSERT_TRUE(w.SortByRA());
    EXPECT_EQ(w.LBLS->text(), "Finished Sorting");
    ASSERT_TRUE(w.SaveEsrc());
    EXPECT_TRUE(w.LBLS->text().startsWith("three_HL.dat Saved at "));
    EXPECT_EQ(readBytes(three), rec(1, 2).encode() + rec(3, 3).encode() + rec(5, 1).encode());
    ASSERT_TRUE(w.ReIndex(three));
    EXPECT_EQ(w.LBLS->text(), "Finished Indexing");

    // An index that cannot be written is reported.
    ASSERT_TRUE(QFile::remove(dir.filePath("three_HL.IDX")));
    // A folder with the name of the index makes it impossible to open a file there for writing.
    // The index from the step before has to be removed first to free the name.
    ASSERT_TRUE(QDir(dir.path()).mkdir("three_HL.IDX"));
    EXPECT_FALSE(w.ReIndex(three));
    EXPECT_TRUE(prompter.messages().last().startsWith(
        "There was an error writing the hour index three_HL.IDX"));
}

// Follows the format text through the edit box in both directions: saved under a name that is
// asked for, edited and saved again without a question, and finally a format that does not load.
TEST(FormImport, UpdateFormatFileSavesAndReloads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    ASSERT_TRUE(writeBytes(path, catalogue(fixtureSources())));
    ScriptedPrompter prompter;
    FormImport w;
    // Nothing loaded: a name is asked for, proposed from the chosen catalogue.
    w.InFile = path;
    w.txtFormat->setPlainText(QString::fromLatin1(formatFileText(fixtureBoxes(path, true))));
    EXPECT_TRUE(w.cmdUpdateFormat->isEnabled());
    prompter.answer(dir.filePath("list.FMT"));
    w.cmdUpdateFormat->click();
    // The proposed name is the catalogue's own with the suffix FMT.
    EXPECT_EQ(prompter.asked.back().extra, dir.filePath("list.FMT"));
    EXPECT_EQ(w.FormatFilePath, dir.filePath("list.FMT"));
    EXPECT_FALSE(w.cmdUpdateFormat->isEnabled());
    EXPECT_EQ(w.List1[7]->currentText(), "CAT NAME");

    // An edit goes to the loaded file without asking.
    QString text = w.txtFormat->toPlainText();
    // The edit box separates lines with a bare LF, while the file on disk uses CR LF. The search
    // text therefore ends in LF, and the check of the file below expects the pairs to be restored.
    text.replace("NAME\n", "Obj\n");
    w.txtFormat->setPlainText(text);
    const size_t asked = prompter.asked.size();
    w.cmdUpdateFormat->click();
    EXPECT_EQ(prompter.asked.size(), asked);
    EXPECT_TRUE(readBytes(dir.filePath("list.FMT")).contains("\r\nObj\r\n01-08\r\n"));
    // Once NAME is called Obj it is no longer recognised and gives up row 7 to the first flux. Its
    // own row is marked as not used until the user picks it.
    EXPECT_EQ(w.List1[7]->currentText(), "FLUX");
    EXPECT_NE(rowNamed(w, "Obj"), -1);
    EXPECT_EQ(w.List1[rowNamed(w, "Obj")]->currentText(), "NOT USED");

    // A broken format shows its text and says why it does not load.
    ASSERT_TRUE(writeBytes(dir.filePath("bad.FMT"), "Number of Catalogs\r\n5\r\n"));
    EXPECT_FALSE(w.LoadFormat(dir.filePath("bad.FMT")));
    EXPECT_TRUE(prompter.messages().last().startsWith("Error loading format file:\r\n"));
    EXPECT_TRUE(w.txtFormat->toPlainText().startsWith("Number of Catalogs\n5"));
    EXPECT_EQ(w.FormatFilePath, dir.filePath("list.FMT"));
}

// Closes the window in the middle of the sort, after the conversion itself has finished. The
// converted file must survive complete, without any part of the sort and without an index.
TEST(FormImport, ClosingDuringTheSortStopsItAndSavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("desc.txt");
    QList<Source> descending;
    // Counting down gives the sort plenty to move, so it runs long enough to be interrupted. The
    // hour wraps at 1440: the first record, 1500, stands at 1 h and the last, 1, at 0 h 1 min,
    // which is what the final comparison rests on.
    for (int i = 1500; i > 0; --i)
        descending << Source{"SRC", (i / 60) % 24, i % 60, 0.0, '+', 10, 0, 0, 1.0, 2.0, "X"};
    ASSERT_TRUE(writeBytes(path, catalogue(descending)));
    ASSERT_TRUE(writeBytes(dir.filePath("desc.FMT"), formatFileText(fixtureBoxes(path, true))));
    ScriptedPrompter prompter;
    prompter.answer(path).answer(MsgResult::Yes); // the file; sort by RA
    FormImport w;
    w.show();
    Watchdog watchdog(&w);
    w.cmdBrowse->click();
    whenReady([&] { return !w.cmdContinue->isHidden(); }, [&] { w.cmdContinue->click(); });
    // This label appears while the sort is moving records, so the close is certain to fall inside
    // it and not into the conversion before.
    whenReady([&] { return w.LBLS->text().startsWith("Sorted upward source #"); },
              [&] { w.close(); });
    w.cmdConvert->click();
    EXPECT_FALSE(watchdog.fired);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.attemptRunning());
    EXPECT_NE(w.LBLS->text(), "Finished Sorting");
    EXPECT_FALSE(QFile::exists(dir.filePath("desc_HL.IDX")));
    // The converted file stays as converted, in text order.
    const QVector<Catalog::SourceRecord> got =
        Catalog::readSourceFile(dir.filePath("desc_HL.dat")).records;
    // The full count shows that closing did not cut the file short.
    ASSERT_EQ(got.size(), 1500);
    EXPECT_GT(got.first().RA, got.last().RA);
}
