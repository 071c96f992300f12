// The editor window and the import prompt as the program shows them: real widgets,
// real menu actions and buttons, scripted answers.
#include "SourceEditorTestSupport.h"

#include "catalog/editor/FormEditSRC.h"
#include "catalog/editor/FormSrcImportPrompt.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace SourceEditorTest;
using Platform::MsgResult;
using Platform::ScriptedPrompter;

// One window is carried through load, record choice, edit, drag and close, and each step starts
// from the state the last one left, so the blocks cannot be reordered.
TEST(FormEditSRC, MenuLoadTypedEditAndCloseQuestion)
{
    ScriptedPrompter prompts;
    const QString path = writeCatalog(QStringLiteral("w.dat"), {rec(1, 1, QStringLiteral("One")),
                                                                rec(2, 2, QStringLiteral("Two"))});
    FormEditSRC *w = FormEditSRC::showEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(FormEditSRC::showEditor(), w); // one editor per process
    EXPECT_FALSE(w->menuItem(QStringLiteral("mnuSaveAs"))->isEnabled());
    EXPECT_FALSE(w->LBLdrag->isEnabled());
    EXPECT_FALSE(w->txtRA->isEnabled());
    EXPECT_EQ(
        w->LBLS->text(),
        QStringLiteral("Load catalog file to begin (File / Load Source File into Working Copy)."));

    // Answers are queued before the action that asks for them, because trigger() runs the whole
    // command, file question included, before it returns.
    prompts.answer(path);
    w->menuItem(QStringLiteral("mnuLoadSourceFile"))->trigger();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Edit Src File - w.dat"));
    EXPECT_EQ(w->txtRA->text(), QStringLiteral("1"));
    // The text box gives back bare \n line ends, while the record itself holds \r\n, as the check
    // on the stored comment further down shows.
    EXPECT_EQ(w->txtCMT->toPlainText(), QStringLiteral("Name = One\n"));
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuSaveAs"))->isEnabled());
    EXPECT_EQ(w->menuItem(QStringLiteral("mnuUpdateSource"))->text(),
              QStringLiteral("&Update w.dat with Changes."));
    EXPECT_EQ(w->List1->count(), 1);
    // isVisibleTo(w) asks whether the button would show along with its window, so the result does
    // not depend on the window being on screen.
    EXPECT_FALSE(w->cmdOK->isVisibleTo(w));

    // The record-number box with Enter.
    w->txtRecNo->setText(QStringLiteral("2"));
    // Filling the box does not press Enter; the key event is what makes the editor go to the
    // record. Record numbers start at 1, so 2 means WorkingCopy[1].
    QTest::keyClick(w->txtRecNo, Qt::Key_Return);
    EXPECT_EQ(w->txtRA->text(), QStringLiteral("2"));

    // Typed boxes reach the working copy through Edit and OK.
    w->cmdEdit->click();
    EXPECT_TRUE(w->txtRA->isEnabled());
    EXPECT_TRUE(w->cmdOK->isVisibleTo(w));
    EXPECT_EQ(w->cmdOK->text(), QStringLiteral("&Update Working Copy"));
    w->TxtDEC->setText(QStringLiteral("-33.5"));
    w->txtCMT->setPlainText(QStringLiteral("Name = Two\nTYPE : test"));
    w->cmdOK->click();
    // This is a reference into the model of the window, not a copy, so it may be read only until
    // the window is closed and deleted below.
    const SourceRecord &stored = w->editor().model.WorkingCopy[1];
    EXPECT_EQ(stored.Dec, -33.5);
    // The typed text has one \n and no final line end, yet both lines are stored ending in \r\n.
    // The prefix test leaves out the padding that fills the rest of the fixed-length field.
    EXPECT_TRUE(stored.Comment.text().startsWith(QStringLiteral("Name = Two\r\nTYPE : test\r\n")));
    EXPECT_FALSE(w->txtRA->isEnabled());
    EXPECT_EQ(w->List1->currentItem()->text(), QStringLiteral("Record 2 Updated."));

    // The drag carries the shown record and names its label as the map expects.
    EXPECT_EQ(w->LBLdrag->objectName(), QStringLiteral("LBLdrag"));
    // The test takes over the data object that dragData() returns, since no drag is started here
    // that would own it.
    std::unique_ptr<QMimeData> data(w->dragData());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data(QString::fromLatin1(Catalog::kSourceRecordMimeType)), stored.encode());
    // The same record must also be in the drag file, byte for byte, for a receiver that reads the
    // file instead of the MIME data.
    QFile drag(Catalog::dragSrcPath());
    ASSERT_TRUE(drag.open(QIODevice::ReadOnly));
    EXPECT_EQ(drag.readAll(), stored.encode());

    // Closing asks about the changes; Yes writes them.
    prompts.answer(MsgResult::Yes);
    EXPECT_TRUE(w->close());
    // 44 characters are exactly the expected opening; whatever the question says after it is not
    // checked.
    EXPECT_EQ(prompts.messages().last().left(44),
              QStringLiteral("Changes have been made to the working copy ."));
    EXPECT_EQ(Catalog::readSourceFile(path).records[1].Dec, -33.5);
    // Deletion of the closed window is posted as an event and no event loop runs in the test, so
    // it has to be delivered by hand. Until then instance() would still have a window to return.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormEditSRC::instance(), nullptr);
    // The next opening starts anew.
    FormEditSRC *again = FormEditSRC::showEditor();
    EXPECT_FALSE(again->editor().model.CatalogLoaded);
    again->close();
}

// Sort Records from the menu only reorders the working copy: the record on show stays
// on show, closing asks nothing and the file on disk keeps its order.
TEST(FormEditSRC, SortRecordsLeavesNoChangeToWriteBack)
{
    ScriptedPrompter prompts;
    // The RA values 5, 1, 3 are deliberately out of order, and the record on show after loading,
    // E, is the one that sorting moves furthest, from first to last.
    const QString path = writeCatalog(QStringLiteral("s.dat"), {rec(5, 1, QStringLiteral("E")),
                                                                rec(1, 1, QStringLiteral("A")),
                                                                rec(3, 1, QStringLiteral("C"))});
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray onDisk = before.readAll();
    before.close();
    FormEditSRC *w = FormEditSRC::showEditor();
    prompts.answer(path);
    w->menuItem(QStringLiteral("mnuLoadSourceFile"))->trigger();
    ASSERT_EQ(w->txtCMT->toPlainText(), QStringLiteral("Name = E\n"));

    w->menuItem(QStringLiteral("mnuSortRecords"))->trigger();
    EXPECT_EQ(w->LBLS->text(), QStringLiteral("Finished Sorting"));
    EXPECT_EQ(w->editor().model.WorkingCopy[0].RA, 1.0);
    EXPECT_EQ(w->txtCMT->toPlainText(), QStringLiteral("Name = E\n"));
    // Sorted by RA the records run A, C, E, so the number of the shown record goes from 1 to 3
    // while its text stays the same.
    EXPECT_EQ(w->txtRecNo->text(), QStringLiteral("3"));

    // The messages are counted before closing, so any question raised by close() would make the
    // two counts differ.
    const qsizetype asked = prompts.messages().size();
    EXPECT_TRUE(w->close());
    EXPECT_EQ(prompts.messages().size(), asked) << "no question on closing after a sort";
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), onDisk);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An insert asks for a name when it begins and puts one more question when OK is pressed, so its
// answers are queued in two places, each just before the click that uses it.
TEST(FormEditSRC, InsertThroughTheButtons)
{
    ScriptedPrompter prompts;
    const QString path = writeCatalog(QStringLiteral("i.dat"), {rec(1, 1), rec(9, 1)});
    FormEditSRC *w = FormEditSRC::showEditor();
    prompts.answer(path);
    w->menuItem(QStringLiteral("mnuLoadSourceFile"))->trigger();
    prompts.answer(QStringLiteral("Inserted"));
    w->cmdInsert->click();
    EXPECT_EQ(w->cmdCancel->text(), QStringLiteral("&Cancel Insert"));
    // Moving to another record is blocked while the insert is pending; the button comes back once
    // OK has stored the record.
    EXPECT_FALSE(w->cmdNext->isEnabled());
    w->txtRAH->setText(QStringLiteral("4"));
    // The minutes take the sign of the degrees: -10 and 30 give -(10 + 30/60) = -10.5, not -9.5.
    w->txtDED->setText(QStringLiteral("-10"));
    w->txtDEM->setText(QStringLiteral("30"));
    w->txtFreq[0]->setText(QStringLiteral("1400"));
    w->txtFlux[0]->setText(QStringLiteral("1.5"));
    prompts.answer(QStringLiteral("2000"));
    w->cmdOK->click();
    EXPECT_EQ(w->editor().model.CountRecords(), 3);
    EXPECT_EQ(w->editor().model.WorkingCopy[1].RA, 4.0);
    EXPECT_EQ(w->editor().model.WorkingCopy[1].Dec, -10.5);
    // The new record with RA 4 lies between RA 1 and RA 9 at index 1, so the window shows it as
    // number 2 of 3.
    EXPECT_EQ(w->txtRecNo->text(), QStringLiteral("2"));
    EXPECT_EQ(w->LBLNumRecs->text(), QStringLiteral("3"));
    EXPECT_TRUE(w->cmdNext->isEnabled());
    // Answers the question about unsaved changes that closing raises; the inserted record is not
    // wanted in the file.
    prompts.answer(MsgResult::No);
    w->close();
}

TEST(FormSrcImportPrompt, EachButtonLeavesItsAnswer)
{
    ScriptedPrompter prompts;
    struct Case
    {
        // A pointer to member lets the table name a button before any dialog exists; it is applied
        // to the new prompt of each round.
        QPushButton *FormSrcImportPrompt::*button;
        const char *result;
    };
    const Case cases[] = {
        {&FormSrcImportPrompt::cmdImport, "Import"},
        {&FormSrcImportPrompt::cmdCombine, "Combine"},
        {&FormSrcImportPrompt::cmdSkip, "Skip"},
        {&FormSrcImportPrompt::cmdStopPrompts, "NoPrompt"},
    };
    for (const Case &c : cases) {
        FormSrcImportPrompt prompt;
        EXPECT_TRUE(prompt.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Confirm Import of Radio Source Record"));
        // The result is shared by all prompts, so it is emptied first; otherwise an answer left by
        // an earlier round could pass for this one.
        Catalog::ImportPromptResult.clear();
        // open() returns at once, where exec() would wait for an answer and the click below would
        // never be reached.
        prompt.open();
        (prompt.*(c.button))->click();
        EXPECT_EQ(Catalog::ImportPromptResult, QString::fromLatin1(c.result));
        EXPECT_FALSE(prompt.isVisible()) << c.result;
    }

    FormSrcImportPrompt prompt;
    // A known earlier value shows that answering No to the confirmation leaves the result alone as
    // well as keeping the prompt open.
    Catalog::ImportPromptResult = QStringLiteral("Skip");
    prompt.open();
    prompts.answer(MsgResult::No);
    prompt.cmdCancel->click();
    EXPECT_TRUE(prompt.isVisible());
    EXPECT_EQ(Catalog::ImportPromptResult, QStringLiteral("Skip"));
    EXPECT_EQ(prompts.messages(),
              QStringList{QStringLiteral("Are you sure you want to cancel all importing?")});
    // Escape would normally reject a Qt dialog, which would leave the import without an answer.
    QTest::keyClick(&prompt, Qt::Key_Escape); // no other way out
    EXPECT_TRUE(prompt.isVisible());
    prompts.answer(MsgResult::Yes);
    prompt.cmdCancel->click();
    EXPECT_EQ(Catalog::ImportPromptResult, QStringLiteral("Cancel"));
    EXPECT_FALSE(prompt.isVisible());
}

// "&Import Records" from a catalogue whose last record is cut short: the part that is
// missing holds what an empty record holds, so the boxes show the record's numbers and
// "&Update Source with Changes" writes blanks, never NUL bytes, into the catalogue.
TEST(FormEditSRC, ImportedPartialRecordIsPaddedAsAnEmptyRecord)
{
    ScriptedPrompter prompts;
    const QString path =
        writeCatalog(QStringLiteral("work.dat"),
                     {rec(1, 1, QStringLiteral("One")), rec(2, 2, QStringLiteral("Two"))});
    const QString other = catalogPath(QStringLiteral("cut.dat"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(rec(5, 5, QStringLiteral("Whole"), {{408, 2}}).encode());
        // The numbers and the first 116 characters of the comment of a second record.
        f.write(rec(7, 20, QStringLiteral("Part"), {{408, 3}}).encode().left(300));
    }
    FormEditSRC *w = FormEditSRC::showEditor();
    prompts.answer(path);
    w->menuItem(QStringLiteral("mnuLoadSourceFile"))->trigger();
    // The answers follow the order of the questions: file, record count, separation, minimum flux,
    // and then No to prompting and No to automatic combining.
    prompts.answer(other)
        .answer(MsgResult::Ok)
        .answer(QStringLiteral("0"))
        .answer(QStringLiteral("0"));
    prompts.answer(MsgResult::No).answer(MsgResult::No);
    w->menuItem(QStringLiteral("mnuImport"))->trigger();

    const QVector<SourceRecord> &copy = w->editor().model.WorkingCopy;
    ASSERT_EQ(copy.size(), 4);
    // The record is looked up by name because importing may reorder the copy. The -1 survives if
    // nothing matches, and the assertion then stops the test before it is used as an index.
    int part = -1;
    for (int i = 0; i < copy.size(); ++i)
        if (copy[i].Comment.text().startsWith(QStringLiteral("Name = Part")))
            part = i;
    ASSERT_GE(part, 0);
    // The loop index counts from 0 and the box from 1.
    w->txtRecNo->setText(QString::number(part + 1));
    QTest::keyClick(w->txtRecNo, Qt::Key_Return);
    EXPECT_EQ(w->txtRA->text(), QStringLiteral("7"));
    EXPECT_EQ(w->TxtDEC->text(), QStringLiteral("20"));
    EXPECT_EQ(w->txtCMT->toPlainText(), QStringLiteral("Name = Part\n"));

    w->menuItem(QStringLiteral("mnuUpdateSource"))->trigger();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // The cut record must be written at full length: two loaded and two imported records make four
    // whole ones, with no short tail.
    ASSERT_EQ(bytes.size(), 4 * SourceRecord::kLength);
    for (int k = 0; k < 4; ++k) {
        // The comment starts 184 bytes into a record, so for k = 2 the slice begins at 2 * kLength
        // + 184. The 300 bytes written above therefore held 300 - 184 = 116 characters of it.
        const QByteArray comment =
            bytes.mid(k * SourceRecord::kLength + 184, SourceRecord::kCommentLength);
        EXPECT_FALSE(comment.contains('\0')) << "record " << k + 1;
    }
    // The file is written in the order of the working copy, so the index found there also fits the
    // saved records.
    const SourceRecord back = Catalog::readSourceFile(path).records.at(part);
    EXPECT_EQ(back.Comment,
              QStringLiteral("Name = Part\r\n").leftJustified(SourceRecord::kCommentLength, u' '));
    EXPECT_EQ(back.Flux[0], 3.0);
    prompts.answer(MsgResult::No);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
