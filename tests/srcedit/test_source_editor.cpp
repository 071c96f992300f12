// The editor's commands with scripted answers: load, browse, insert, edit, delete,
// save, update, discard, export, sort, find, the close question and the drag.
#include "SourceEditorTestSupport.h"

#include "catalog/SourceCatalog.h"
#include "catalog/editor/SourceEditor.h"

#include "astro/AstroLib.h"
#include "astro/DateTimeValue.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <optional>

#include <sys/resource.h>

using namespace SourceEditorTest;
using Catalog::SourceEditor;
using Platform::MsgResult;
using Platform::ScriptedPrompter;

namespace {

// Files of this process cannot grow past `bytes` while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // The default action of SIGXFSZ ends the process. With the signal ignored, a write past
        // the limit fails with an error that the code under test can report.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_old;
        // Only the soft limit is lowered. A process without privileges could not raise a lowered
        // hard limit again, and the destructor has to restore the old value.
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the handler. In the other order, a write between the two
        // calls could still meet the low limit with the deadly default action in place.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the limit and the handler when it died, lifting the limit while the
    // first object still needs it.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Fixture with a fresh prompter and editor for each test. Answers are queued on prompts before the
// command that asks for them and are used in the order they were queued. asked records the
// questions and messages that came up, while messages() leaves out the questions for a name, a
// path or an epoch. Record numbers such as CurrentRec start at 1, whereas WorkingCopy is indexed
// from 0, so record 2 is WorkingCopy[1].
class SourceEditorTest : public testing::Test
{
protected:
    ScriptedPrompter prompts;
    SourceEditor ed;
    QString path;

    void load(const QVector<SourceRecord> &records, const QString &name = QStringLiteral("cat.dat"))
    {
        // path keeps the loaded file's name for the tests that later read that file back or
        // compare it with WorkingFile.
        path = writeCatalog(name, records);
        prompts.answer(path);
        ed.LoadFile();
        // Forgetting what the load asked lets a test compare messages() with an exact list or look
        // at asked.at(0). It also drops any message the load itself gave.
        prompts.asked.clear();
    }
    QVector<SourceRecord> onDisk(const QString &file) const
    {
        // Reads the file afresh instead of looking at ed.model, so a check through it sees what
        // was really written.
        return Catalog::readSourceFile(file).records;
    }
    // Insert Rec with a name, the boxes typed, OK, and the epoch answer.
    void insert(const QString &ra, const QString &dec,
                const QString &epoch = QStringLiteral("2000"),
                const QString &freq = QStringLiteral("1400"),
                const QString &flux = QStringLiteral("2"))
    {
        // The name is asked for by the Insert click and the epoch by the OK click, so each answer
        // is queued just before its click. The boxes are typed in between because Insert empties
        // the position shown before.
        prompts.answer(QStringLiteral("New One"));
        ed.cmdInsert_Click();
        ed.form.txtRA = ra;
        ed.form.TxtDEC = dec;
        ed.form.txtFreq[0] = freq;
        ed.form.txtFlux[0] = flux;
        prompts.answer(epoch);
        ed.cmdOK_Click();
    }
};

} // namespace

TEST_F(SourceEditorTest, LoadShowsTheFirstRecordAndEnablesTheCommands)
{
    load({rec(1.5, -20.25, QStringLiteral("A"), {{408, 3}}), rec(2, 10)});
    EXPECT_EQ(ed.form.caption, QStringLiteral("Edit Src File - cat.dat"));
    EXPECT_EQ(ed.form.txtRA, QStringLiteral("1.5"));
    EXPECT_EQ(ed.form.TxtDEC, QStringLiteral("-20.25"));
    // The stored comment is padded with spaces to its full length; the box shows it without that
    // padding.
    EXPECT_EQ(ed.form.txtCMT, QStringLiteral("Name = A\r\n"));
    EXPECT_EQ(ed.form.txtFreq[0], QStringLiteral("408"));
    EXPECT_EQ(ed.form.txtFreq[1], QStringLiteral("0"));
    EXPECT_EQ(ed.form.txtRecNo, QStringLiteral("1"));
    EXPECT_EQ(ed.form.LBLS, QStringLiteral("cat.dat Loaded."));
    EXPECT_EQ(ed.form.LBLNumRecs, QStringLiteral("2"));
    EXPECT_EQ(ed.form.List1,
              QStringList{QStringLiteral("Loaded contents of cat.dat into memory.")});
    EXPECT_EQ(ed.form.mnuUpdateSourceCaption, QStringLiteral("&Update cat.dat with Changes."));
    for (const char *m : {"mnuSaveAs", "mnuUpdateSource", "mnuFindRec", "mnuSortRecords"})
        EXPECT_TRUE(ed.form.menuEnabled.value(QString::fromLatin1(m))) << m;
    // Nothing has changed since the load, so there is nothing to discard yet.
    EXPECT_FALSE(ed.form.menuEnabled.value(QStringLiteral("mnuDiscardChanges")));
    EXPECT_TRUE(ed.form.LBLdragEnabled);
    EXPECT_TRUE(ed.model.CatalogLoaded);
    EXPECT_FALSE(ed.model.WorkingCopyModified);
}

TEST_F(SourceEditorTest, LoadReportsAZeroRecord)
{
    load({rec(1, 1), rec(2, 2), rec(0, 0)});
    // The load's own message was cleared with the prompts: load again to see it.
    prompts.answer(path);
    ed.LoadFile();
    // The message counts records from 1, so the third one in the file is #3. That record is left
    // out of the count, which gives 2 for a file of three.
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("Bad record #3\r\n0 RA and 0 DEC.")});
    EXPECT_EQ(ed.model.CountRecords(), 2);
}

// Moves past either end stay on the first or last record. In the loop each case starts from the
// record the previous one left, so the order of the cases matters.
TEST_F(SourceEditorTest, NavigationAndTheRecordNumberBox)
{
    load({rec(1, 1), rec(2, 2), rec(3, 3), rec(4, 4)});
    ed.cmdPrev_Click();
    EXPECT_EQ(ed.model.CurrentRec, 1);
    ed.cmdToEnd_Click();
    EXPECT_EQ(ed.model.CurrentRec, 4);
    ed.cmdNext_Click();
    EXPECT_EQ(ed.model.CurrentRec, 4);
    struct Case
    {
        const char *typed;
        int shown;
    };
    // A half rounds to the even number: 2.5 shows record 2 and 3.5 shows record 4. The next four
    // entries, being zero, empty, not a number or past the end, leave record 4 on show, and the
    // final 1 proves that the box still works after them.
    for (const Case &c : {Case{"2.5", 2}, Case{"3.5", 4}, Case{"0", 4}, Case{"", 4}, Case{"abc", 4},
                          Case{"9", 4}, Case{"1", 1}}) {
        ed.form.txtRecNo = QString::fromLatin1(c.typed);
        // 13 is the carriage return, the key code of Enter.
        ed.txtRecNo_KeyPress(13);
        EXPECT_EQ(ed.model.CurrentRec, c.shown) << c.typed;
    }
}

TEST_F(SourceEditorTest, FluxListOfTheCommentFillsTheFreeBoxes)
{
    SourceRecord r = rec(1, 1, QStringLiteral("L"), {{100, 1}, {200, 2}});
    // A value's place in the list decides its frequency: the first belongs to 475, the second to
    // 710 and the third to 958. The empty second place is skipped without shifting the third, so
    // 1.2 still goes with 958. The record's own two pairs hold boxes 0 and 1, so the list starts
    // at box 2.
    r.Comment = QStringLiteral("Name = L\r\nS (0.5,,1.2)c\r\n").leftJustified(400, u' ');
    SourceRecord noParen = rec(2, 2);
    // A list without its opening parenthesis is still read, here as 3 at 475 and 4 at 710.
    noParen.Comment = QStringLiteral("3,4)c").leftJustified(400, u' ');
    load({r, noParen});
    EXPECT_EQ(ed.form.txtFreq[2], QStringLiteral("475"));
    EXPECT_EQ(ed.form.txtFlux[2], QStringLiteral("0.5"));
    EXPECT_EQ(ed.form.txtFreq[3], QStringLiteral("958"));
    EXPECT_EQ(ed.form.txtFlux[3], QStringLiteral("1.2"));
    EXPECT_EQ(ed.form.txtFreq[4], QStringLiteral("0"));
    EXPECT_EQ(ed.model.WorkingCopy[0].Freq[2], 0.0); // the record itself is unchanged
    ed.LoadRec(2);
    // This record has no pairs of its own, yet the list is entered from the second box on, not
    // from the first.
    EXPECT_EQ(ed.form.txtFreq[1], QStringLiteral("475"));
    EXPECT_EQ(ed.form.txtFlux[1], QStringLiteral("3"));
    EXPECT_EQ(ed.form.txtFreq[2], QStringLiteral("710"));
}

TEST_F(SourceEditorTest, Converters)
{
    struct Case
    {
        const char *d, *m, *s;
        const char *dec;
    };
    // The minus sign is taken from the degrees text and applied to the whole sum, so "-0" with 30
    // minutes gives -0.5 although the number itself is zero. Minutes keep their own sign inside
    // the sum: -(10 - 30/60) is -9.5. The last case is 45 + 15/60 + 36/3600 = 45.26. An empty box
    // counts as 0.
    for (const Case &c : {Case{"-0", "30", "0", "-0.5"}, Case{"-10", "-30", "", "-9.5"},
                          Case{"45", "15", "36", "45.26"}}) {
        ed.form.txtDED = QString::fromLatin1(c.d);
        ed.form.txtDEM = QString::fromLatin1(c.m);
        ed.form.txtDES = QString::fromLatin1(c.s);
        ed.cmdConvertToDecimal_Click();
        EXPECT_EQ(ed.form.TxtDEC, QString::fromLatin1(c.dec)) << c.d << " " << c.m;
    }
    // The split into hours and degrees leaves boxes alone that are already filled, so those of the
    // last case must be emptied first.
    ed.cmdClrHMS_Click();
    ed.form.txtRA = QStringLiteral("12.5");
    ed.form.TxtDEC = QStringLiteral("-0.5");
    ed.cmdConvertToHMS_Click();
    EXPECT_EQ(ed.form.txtRAH + u'|' + ed.form.txtRAM + u'|' + ed.form.txtRAS,
              QStringLiteral("12|30|00.0"));
    // The degrees must read "-0" here: a plain 0 would lose the sign of a declination between 0
    // and -1. RA seconds carry one decimal and Dec seconds two.
    EXPECT_EQ(ed.form.txtDED + u'|' + ed.form.txtDEM + u'|' + ed.form.txtDES,
              QStringLiteral("-0|30|00.00"));
    ed.form.txtRAH.clear();
    ed.form.txtRAM = QStringLiteral("7");
    ed.form.txtRA = QStringLiteral("3");
    ed.cmdConvertToHMS_Click();
    EXPECT_EQ(ed.form.txtRAH, QString()); // an RA box already filled: none is changed
    EXPECT_EQ(ed.form.txtRAM, QStringLiteral("7"));

    // A field past every double is carried over as typed, not as 0, and a decimal box past
    // every double splits into nothing.
    ed.cmdClrHMS_Click();
    ed.form.txtRAH = QStringLiteral("1e5000");
    ed.form.txtDED = QStringLiteral("10");
    ed.form.txtDES = QStringLiteral("-1e4933");
    ed.cmdConvertToDecimal_Click();
    EXPECT_EQ(ed.form.txtRA, QStringLiteral("1e5000"));
    // The degrees box holds a usable 10, but the seconds decide the outcome: the text that cannot
    // be held is what reaches the decimal box.
    EXPECT_EQ(ed.form.TxtDEC, QStringLiteral("-1e4933"));
    ed.cmdClrHMS_Click();
    ed.cmdConvertToHMS_Click();
    EXPECT_EQ(ed.form.txtRAH + u'|' + ed.form.txtRAM + u'|' + ed.form.txtRAS, QStringLiteral("||"));
    EXPECT_EQ(ed.form.txtDED + u'|' + ed.form.txtDEM + u'|' + ed.form.txtDES, QStringLiteral("||"));
}

TEST_F(SourceEditorTest, InsertPutsTheRecordInRaOrderAndLogsIt)
{
    load({rec(3, 1), rec(5, 1), rec(5, 2), rec(8, 1)});
    insert(QStringLiteral("5"), QStringLiteral("12.345"));
    // The new record goes in front of those with the same RA. Two records at 5 are already numbers
    // 2 and 3, so the new one becomes number 2 and they move down.
    EXPECT_EQ(rasOf(ed.model.WorkingCopy), (QVector<double>{3, 5, 5, 5, 8}));
    EXPECT_EQ(ed.model.WorkingCopy[1].Dec, 12.345);
    EXPECT_EQ(ed.model.WorkingCopy[1].Epoch, 2000.0);
    // The answer to the name question becomes the first line of the comment, followed by an empty
    // line and then the padding.
    EXPECT_EQ(ed.model.WorkingCopy[1].Comment,
              QStringLiteral("Name = New One\r\n\r\n").leftJustified(400, u' '));
    EXPECT_EQ(prompts.messages(),
              QStringList{QStringLiteral("The new record2 has been inserted in RA order.")});
    // The log rounds to two decimals and pads the hours to two digits, while the record above
    // keeps the full 12.345.
    EXPECT_EQ(ed.form.List1.last(), QStringLiteral("Inserted new record2  RA: 05.00 DEC:12.35"));
    EXPECT_EQ(ed.form.LBLS, QStringLiteral("Memory copy now contains 5 records."));
    EXPECT_EQ(ed.model.CurrentRec, 2);
    EXPECT_FALSE(ed.model.InsertPending);
    EXPECT_TRUE(ed.model.WorkingCopyModified);
    EXPECT_TRUE(ed.form.menuEnabled.value(QStringLiteral("mnuDiscardChanges")));
    EXPECT_FALSE(ed.form.okCancelVisible);
    // The name question is the first entry because load cleared the list. It is looked up in asked
    // since messages() does not return it.
    EXPECT_TRUE(prompts.asked.at(0).text.startsWith(
        QStringLiteral("What is the default name for this object? \r\n")));
}

TEST_F(SourceEditorTest, InsertChecksEveryWayOfEnteringAPosition)
{
    load({rec(3, 1)});
    struct Case
    {
        const char *ra, *dec, *raH, *decD;
        const char *message;
    };
    // Each row gives a position through the decimal boxes, the hour and degree boxes, or a mix of
    // the two, and the one message it must lead to. Values just past a limit, such as 24.0001, are
    // refused like those far outside, and "-0" degrees counts as zero for the rule against a
    // source at 0, 0.
    const Case cases[] = {
        {"24.0001", "10", "", "", "RA should be in decimal hours 0-24."},
        {"5", "-90.0001", "", "", "Declination should be in decimal degrees -90 to 90."},
        {"", "10", "25", "", "RA should be in decimal hours 0-24."},
        {"5", "", "", "-91", "Declination should be in decimal degrees -90 to 90."},
        {"0", "0", "", "", "No Source allowed at RA=0 DEC=0"},
        {"", "", "0", "-0", "No Source allowed at RA=0 DEC=0"},
        // Past every double: once read 0, and the source stored at RA 0 h.
        {"1e5000", "10", "", "", "RA should be in decimal hours 0-24."},
        {"5", "-1e4933", "", "", "Declination should be in decimal degrees -90 to 90."},
        {"", "10", "1e400", "", "RA should be in decimal hours 0-24."},
        {"5", "", "", "-1e5000", "Declination should be in decimal degrees -90 to 90."},
    };
    for (const Case &c : cases) {
        // Clearing per case lets the check below demand exactly one message.
        prompts.asked.clear();
        prompts.answer(QStringLiteral("N"));
        // A position out of range cancels the whole insertion, so each case has to open a new one.
        // An edit behaves differently and stays open for a correction.
        ed.cmdInsert_Click();
        ed.form.txtRA = QString::fromLatin1(c.ra);
        ed.form.TxtDEC = QString::fromLatin1(c.dec);
        ed.form.txtRAH = QString::fromLatin1(c.raH);
        ed.form.txtDED = QString::fromLatin1(c.decD);
        ed.form.txtFreq[0] = QStringLiteral("1");
        ed.form.txtFlux[0] = QStringLiteral("1");
        ed.cmdOK_Click();
        EXPECT_EQ(prompts.messages(), QStringList{QString::fromLatin1(c.message)}) << c.ra;
        EXPECT_EQ(ed.form.LBLS, QStringLiteral("Insert Canceled.")) << c.ra;
        EXPECT_FALSE(ed.model.InsertPending);
        EXPECT_EQ(ed.model.CountRecords(), 1);
    }
    // The ends of the ranges pass; a tiny Dec off zero passes.
    insert(QStringLiteral("24"), QStringLiteral("-90"));
    // RA 0 alone is allowed; a position is refused as empty only when both coordinates are zero.
    insert(QStringLiteral("0"), QStringLiteral("0.0001"));
    // The one loaded record and these two make 3, which also shows that none of the refused cases
    // left a record behind.
    EXPECT_EQ(ed.model.CountRecords(), 3);
}

// Missing entries, unlike values out of range, leave the insertion open. The test therefore keeps
// using one Insert click and fills in one more box before each OK.
TEST_F(SourceEditorTest, InsertOkChecksStopBeforeAnythingEnds)
{
    load({rec(3, 1)});
    prompts.answer(QStringLiteral("N"));
    ed.cmdInsert_Click();
    // The loaded record was on show before Insert, so this message also proves that Insert emptied
    // the RA box.
    ed.cmdOK_Click();
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("No valid RA entered."));
    ed.form.txtRA = QStringLiteral("4");
    ed.cmdOK_Click();
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("No valid Dec entered."));
    ed.form.TxtDEC = QStringLiteral("4");
    // With a position but no flux or frequency typed, OK puts a yes or no question. No goes back
    // to the open insertion and adds nothing.
    prompts.answer(MsgResult::No);
    ed.cmdOK_Click();
    EXPECT_TRUE(ed.model.InsertPending);
    EXPECT_EQ(ed.model.CountRecords(), 1);
    // An empty epoch answer abandons the insertion.
    prompts.answer(MsgResult::Yes).answer(QString());
    // Two answers are waiting: Yes takes the insertion on to the epoch question, and the empty
    // text ends it there.
    ed.cmdOK_Click();
    EXPECT_FALSE(ed.model.InsertPending);
    EXPECT_EQ(ed.model.CountRecords(), 1);
    // An insertion given up halfway must not count as a change, or closing would ask about saving
    // for no reason.
    EXPECT_FALSE(ed.model.WorkingCopyModified);
}

// The expected position is worked out here with the same library call and compared with what the
// editor stored. The entry is 5 h 30 min and 22 degrees, with the unused boxes left empty.
TEST_F(SourceEditorTest, InsertPrecessesAnOlderEpoch)
{
    load({rec(1, 1), rec(9, 1)});
    prompts.answer(QStringLiteral("B"));
    ed.cmdInsert_Click();
    ed.form.txtRAH = QStringLiteral("5");
    ed.form.txtRAM = QStringLiteral("30");
    ed.form.txtDED = QStringLiteral("22");
    ed.form.txtFreq[0] = QStringLiteral("1400");
    ed.form.txtFlux[0] = QStringLiteral("1");
    prompts.answer(QStringLiteral("50")); // two digits: 1950
    ed.cmdOK_Click();
    ASSERT_EQ(ed.model.CountRecords(), 3);
    // precess works in radians and changes both values in place. 5.5 hours become 5.5 * pi / 12,
    // and the checks below turn the results back into hours and degrees.
    double ra = 5.5 * M_PI / 12;
    double dec = 22 * M_PI / 180;
    AstroLib::precess(DateTimeValue::fromParts(1950, 1, 1) - 1.625,
                      DateTimeValue::fromParts(2000, 1, 1) - 1.625, &ra, &dec);
    // Precession over fifty years moves the RA by only a small part of an hour, so the record
    // still falls between those at 1 and 9, at index 1.
    const SourceRecord &stored = ed.model.WorkingCopy[1];
    // Going to radians and back can change the last digits, so the values are compared within a
    // tolerance and not for equality.
    EXPECT_NEAR(stored.RA, ra * 12 / M_PI, 1e-12);
    EXPECT_NEAR(stored.Dec, dec * 180 / M_PI, 1e-12);
    EXPECT_TRUE(prompts.messages().contains(
        QStringLiteral("RA and Dec have been precessed to Epoch 2000")));
    EXPECT_TRUE(ed.form.txtRAH.isEmpty());
}

TEST_F(SourceEditorTest, InsertIntoAnEmptyCatalogueReplacesThePlaceholder)
{
    path = catalogPath(QStringLiteral("new.dat"));
    // Opening for writing creates a file of zero bytes, and the temporary QFile closes it at the
    // end of the statement.
    QFile(path).open(QIODevice::WriteOnly);
    prompts.answer(path);
    ed.LoadFile();
    insert(QStringLiteral("2"), QStringLiteral("3"));
    // An empty file loads as a copy that already counts one record, a placeholder. The inserted
    // record takes its place, so the count stays 1 and does not become 2.
    EXPECT_EQ(ed.model.CountRecords(), 1);
    EXPECT_TRUE(ed.UpdateSourceFile());
    // Reading the file back makes sure that the placeholder was not written along with the new
    // record.
    const auto back = onDisk(path);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].RA, 2.0);
}

TEST_F(SourceEditorTest, EditStoresThroughThePairSortAndRefusesBadPositions)
{
    load({rec(1, 1, QStringLiteral("A")), rec(2, 2, QStringLiteral("B"))});
    ed.cmdNext_Click();
    ed.cmdEdit_Click();
    EXPECT_TRUE(ed.model.EditPending);
    ed.form.txtRA = QStringLiteral("30");
    // The range check comes before anything is stored, which is why the record still has RA 2
    // afterwards.
    ed.cmdOK_Click();
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("RA should be in decimal hours 0-24."));
    EXPECT_TRUE(ed.model.EditPending); // still open for a correction
    EXPECT_EQ(ed.model.WorkingCopy[1].RA, 2.0);

    ed.form.txtRA = QStringLiteral("0.5"); // out of order: stays at its number
    // The pairs are typed in falling order of frequency. Storing sorts them by frequency and moves
    // each flux with its own frequency, so 408 with 9 comes first and 1420 with 5 second.
    ed.form.txtFreq[0] = QStringLiteral("1420");
    ed.form.txtFlux[0] = QStringLiteral("5");
    ed.form.txtFreq[1] = QStringLiteral("408");
    ed.form.txtFlux[1] = QStringLiteral("9");
    ed.cmdOK_Click();
    EXPECT_FALSE(ed.model.EditPending);
    const SourceRecord &r = ed.model.WorkingCopy[1];
    EXPECT_EQ(r.RA, 0.5);
    EXPECT_EQ(r.Freq[0], 408);
    EXPECT_EQ(r.Flux[0], 9);
    EXPECT_EQ(ed.form.LBLS, QStringLiteral("Record 2 Updated."));
    EXPECT_EQ(ed.form.List1.last(), QStringLiteral("Record 2 Updated."));
    EXPECT_TRUE(ed.model.WorkingCopyModified);

    // A flux or frequency past every double is refused, not stored as an empty slot.
    for (const bool freq : {false, true}) {
        ed.cmdEdit_Click();
        (freq ? ed.form.txtFreq[2] : ed.form.txtFlux[0]) = QStringLiteral("1e5000");
        ed.cmdOK_Click();
        EXPECT_TRUE(prompts.messages().last().startsWith(
            QStringLiteral("There was an error updating the record:\r\n") +
            (freq ? QStringLiteral("Freq") : QStringLiteral("Flux")) +
            QStringLiteral(" out of range: 1e5000 (allowed ")))
            << prompts.messages().last().toStdString();
        EXPECT_EQ(ed.model.WorkingCopy[1].Flux[0], 9);
        EXPECT_EQ(ed.model.WorkingCopy[1].Freq[2], 0);
        ed.cmdCancel_Click();
    }
}

// An edit through the hour boxes asks for the epoch and then for a confirmation, so two answers
// are queued for each OK. 1 h 30 min must end up as 1.5.
TEST_F(SourceEditorTest, EditInSexagesimalAsksEpochAndConfirmation)
{
    load({rec(1, 1), rec(2, 2)});
    ed.cmdEdit_Click();
    // The decimal box is filled from the record, so it has to be emptied for the hour boxes to
    // supply the RA.
    ed.form.txtRA.clear();
    ed.form.txtRAH = QStringLiteral("1");
    ed.form.txtRAM = QStringLiteral("30");
    prompts.answer(QStringLiteral("2000")).answer(MsgResult::No);
    ed.cmdOK_Click();
    EXPECT_EQ(ed.model.WorkingCopy[0].RA, 1.0); // answered No: nothing stored
    EXPECT_FALSE(ed.model.WorkingCopyModified);

    // The No above dropped the typed values, so the edit is opened and filled in again from the
    // start.
    ed.cmdEdit_Click();
    ed.form.txtRA.clear();
    ed.form.txtRAH = QStringLiteral("1");
    ed.form.txtRAM = QStringLiteral("30");
    prompts.answer(QStringLiteral("2000")).answer(MsgResult::Yes);
    ed.cmdOK_Click();
    EXPECT_EQ(ed.model.WorkingCopy[0].RA, 1.5);
}

TEST_F(SourceEditorTest, DeleteShowsTheNextRecordAndNeverEmptiesTheCopy)
{
    load({rec(1, 1), rec(2, 2), rec(3, 3)});
    prompts.answer(MsgResult::Yes);
    ed.cmdDelete_Click();
    EXPECT_EQ(ed.form.txtRA, QStringLiteral("2"));
    // The record with RA 2 moves up into the freed place, so the number on show stays 1 while its
    // contents change.
    EXPECT_EQ(ed.model.CurrentRec, 1);
    EXPECT_EQ(ed.form.List1.last(), QStringLiteral("Record 1 Deleted. "));
    EXPECT_TRUE(ed.model.WorkingCopyModified);
    ed.cmdToEnd_Click();
    prompts.answer(MsgResult::Yes);
    ed.cmdDelete_Click();
    // Record 2 was the last one. Nothing follows it, so the display falls back to the record
    // before, number 1.
    EXPECT_EQ(ed.model.CurrentRec, 1);
    EXPECT_EQ(ed.form.txtRA, QStringLiteral("2"));
    prompts.answer(MsgResult::Yes);
    // This is the last record left. Even after Yes the deletion is refused with an error, because
    // the working copy has to keep at least one record.
    ed.cmdDelete_Click();
    EXPECT_TRUE(prompts.messages().last().startsWith(
        QStringLiteral("There was an error in the delete process:\r\n")));
    EXPECT_EQ(ed.model.CountRecords(), 1);
    prompts.answer(MsgResult::No);
    ed.cmdDelete_Click();
    EXPECT_EQ(ed.model.CountRecords(), 1);
}

// Saves two records over a file that held four. Bytes left over from the longer file would be read
// back as extra records.
TEST_F(SourceEditorTest, SaveAsOverALongerFileLeavesExactlyTheRecords)
{
    load({rec(1, 1), rec(2, 2)});
    const QString longer =
        writeCatalog(QStringLiteral("longer.dat"), {rec(1, 1), rec(2, 2), rec(3, 3), rec(4, 4)});
    prompts.answer(longer);
    ed.mnuSaveAs_Click();
    // A record takes 584 bytes in the file, so two of them make exactly 1168.
    EXPECT_EQ(QFileInfo(longer).size(), 2 * 584);
    EXPECT_TRUE(ed.form.LBLS.startsWith(QStringLiteral("longer.dat Saved at ")));
    EXPECT_EQ(ed.form.List1.last(), QStringLiteral("Saved ") + longer);
    EXPECT_EQ(ed.model.WorkingFile, path); // still bound to the loaded catalogue
    EXPECT_EQ(ed.form.caption, QStringLiteral("Edit Src File - cat.dat"));
}

TEST_F(SourceEditorTest, WritersRefuseAnEmptyCopy)
{
    path = catalogPath(QStringLiteral("zero.dat"));
    QFile(path).open(QIODevice::WriteOnly);
    prompts.answer(path);
    ed.LoadFile();
    // The count of 1 is the placeholder for an empty file, so it cannot tell an empty catalogue
    // from one with a single record. The writers must recognise the placeholder themselves.
    EXPECT_EQ(ed.model.CountRecords(), 1);
    EXPECT_TRUE(prompts.messages().isEmpty());
    const QString no = QStringLiteral("The memory loaded copy  of file:\r\n") + path +
                       QStringLiteral("\r\nAppears to not contain data!\r\n");
    EXPECT_FALSE(ed.SaveCatAs(catalogPath(QStringLiteral("x.dat"))));
    EXPECT_FALSE(ed.UpdateSourceFile());
    ed.mnuSaveAsTabFile_Click();
    // One refusal for each writer, in the order of the calls. Save As and Update share a closing
    // line and the text export has its own.
    EXPECT_EQ(prompts.messages(), (QStringList{no + QStringLiteral("Update Canceled."),
                                               no + QStringLiteral("Update Canceled."),
                                               no + QStringLiteral("Text Save Canceled.")}));
    // The refusal has to come before the target is opened, or an empty file would be left behind.
    EXPECT_FALSE(QFileInfo::exists(catalogPath(QStringLiteral("x.dat"))));
}

TEST_F(SourceEditorTest, UpdateWritesTheWorkingFileAndClearsTheFlag)
{
    load({rec(1, 1), rec(2, 2)});
    insert(QStringLiteral("3"), QStringLiteral("3"));
    ASSERT_TRUE(ed.model.WorkingCopyModified);
    ed.mnuUpdateSource_Click();
    EXPECT_EQ(onDisk(path).size(), 3);
    EXPECT_FALSE(ed.model.WorkingCopyModified);
    // Update and Discard are both switched off once file and copy agree; the next change has to
    // switch both on again.
    EXPECT_FALSE(ed.form.menuEnabled.value(QStringLiteral("mnuUpdateSource")));
    EXPECT_FALSE(ed.form.menuEnabled.value(QStringLiteral("mnuDiscardChanges")));
    EXPECT_EQ(ed.form.List1.last(), QStringLiteral("Updated contents of cat.dat"));
    EXPECT_TRUE(ed.form.LBLS.startsWith(QStringLiteral("cat.dat Updated at ")));

    // A later change can be written again.
    prompts.answer(MsgResult::Yes);
    ed.cmdDelete_Click();
    EXPECT_TRUE(ed.form.menuEnabled.value(QStringLiteral("mnuUpdateSource")));
    EXPECT_TRUE(ed.form.menuEnabled.value(QStringLiteral("mnuDiscardChanges")));

    // A new catalogue's name that does not exist yet needs Save As.
    const QString fresh = catalogPath(QStringLiteral("fresh.dat"));
    prompts.answer(fresh);
    ed.mnuNewCat_Click();
    EXPECT_EQ(ed.form.txtRecNo, QStringLiteral("1"));
    // Update replaces a file that exists and never creates one, so a new catalogue has to be
    // written through Save As first.
    EXPECT_FALSE(ed.UpdateSourceFile());
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Can't find source catalog:\r\n") + fresh);
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

// Makes the write fail and checks that the old file, the copy in memory and the change flag all
// survive. The checks are EXPECT and not ASSERT, because an early return would leave the folder
// read-only.
TEST_F(SourceEditorTest, FailedUpdateInAReadOnlyFolderLosesNothing)
{
    const QString folder = Platform::programPath(QStringLiteral("ro"));
    QDir().mkpath(folder);
    path = folder + QStringLiteral("/cat.dat");
    Catalog::writeSourceFile(path, {rec(1, 1), rec(2, 2)});
    prompts.answer(path);
    ed.LoadFile();
    insert(QStringLiteral("3"), QStringLiteral("3"));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // With rights that ignore folder permissions, a file size limit makes the write fail.
    std::optional<FileSizeLimit> limit;
    // The folder still counts as writable for a user such as root. The three records need 3 * 584
    // = 1752 bytes, so a limit of 1000 stops the write partway. The limit holds for the whole
    // process, hence it is set only when needed.
    if (QFileInfo(folder).isWritable())
        limit.emplace(1000);

    EXPECT_FALSE(ed.UpdateSourceFile());
    EXPECT_TRUE(prompts.messages().last().startsWith(
        QStringLiteral("Error updating changes to:\r\n") + path));
    // The file still has its two records, so a write that breaks off must not damage the catalogue
    // it was meant to replace.
    EXPECT_EQ(onDisk(path).size(), 2);
    EXPECT_TRUE(ed.model.WorkingCopyModified);
    EXPECT_EQ(ed.model.CountRecords(), 3);

    // Closing with Yes to the update that fails keeps the window and the changes.
    prompts.answer(MsgResult::Yes);
    // False means that the window stays open. Closing after a failed save would throw away the
    // inserted record.
    EXPECT_FALSE(ed.QueryUnload());
    EXPECT_EQ(ed.model.CountRecords(), 3);
    // No gives up the changes on purpose, so closing is allowed although nothing was saved.
    prompts.answer(MsgResult::No);
    EXPECT_TRUE(ed.QueryUnload());
    // The limit ends here and not at the end of the test, so that nothing after this line runs
    // under it.
    limit.reset();
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(SourceEditorTest, DiscardReloadsAndTheCloseQuestionStays)
{
    load({rec(1, 1), rec(2, 2)});
    insert(QStringLiteral("3"), QStringLiteral("3"));
    ed.mnuDiscardChanges_Click();
    EXPECT_EQ(ed.model.CountRecords(), 2);
    EXPECT_EQ(ed.form.LBLS, QStringLiteral("Changes to working copy discarded."));
    // The log is started anew by the reload: the line about the inserted record is gone and only
    // the load's line remains.
    EXPECT_EQ(ed.form.List1,
              QStringList{QStringLiteral("Loaded contents of cat.dat into memory.")});
    EXPECT_EQ(ed.model.CurrentRec, 1);

    prompts.asked.clear();
    prompts.answer(MsgResult::No);
    // The question still comes after the discard, so an answer must be waiting for it.
    EXPECT_TRUE(ed.QueryUnload());
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages()[0],
              QStringLiteral("Changes have been made to the working copy .\r\nDo you want to "
                             "update the source catalog:\r\n") +
                  path + QStringLiteral("\r\nwith these changes?"));
    EXPECT_EQ(onDisk(path).size(), 2); // No writes nothing

    // Discarding means reading the file again. With the file gone there is nothing to read, and
    // the user is told so.
    QFile::remove(path);
    ed.mnuDiscardChanges_Click();
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("Can't find source catalog:\r\n") + path);
}

TEST_F(SourceEditorTest, LoadingOverUnsavedChangesAsksFirst)
{
    load({rec(1, 1)});
    const QString other = writeCatalog(QStringLiteral("other.dat"), {rec(5, 5), rec(6, 6)});
    prompts.answer(QStringLiteral("X"));
    ed.cmdInsert_Click();
    // A cancelled insertion and the refused deletion below must leave the change flag alone. Only
    // the real insertion after them makes the copy count as changed.
    ed.cmdCancel_Click();
    prompts.answer(MsgResult::Yes);
    ed.cmdDelete_Click(); // the only record: refused, nothing changed
    insert(QStringLiteral("3"), QStringLiteral("3"));

    // Cancel stops the load before any file is asked for, so no path is queued. The copy keeps its
    // loaded record and the inserted one.
    prompts.answer(MsgResult::Cancel);
    ed.LoadFile();
    EXPECT_EQ(ed.model.WorkingFile, path);
    EXPECT_EQ(ed.model.CountRecords(), 2);

    // No goes on without saving, and the second answer is the file to open. The first catalogue
    // therefore still has one record on disk.
    prompts.answer(MsgResult::No).answer(other);
    ed.LoadFile();
    EXPECT_EQ(ed.model.WorkingFile, other);
    EXPECT_FALSE(ed.model.WorkingCopyModified);
    EXPECT_EQ(onDisk(path).size(), 1);

    prompts.answer(MsgResult::Yes);
    ed.cmdDelete_Click();
    prompts.answer(MsgResult::Yes).answer(path);
    ed.LoadFile();
    // The file had two records; the single one left shows that the deletion was saved before the
    // other catalogue was loaded.
    EXPECT_EQ(onDisk(other).size(), 1); // Yes wrote the change first
    EXPECT_EQ(ed.model.WorkingFile, path);
}

TEST_F(SourceEditorTest, SortReordersRedisplaysAndWaitsForAPendingEdit)
{
    load({rec(5, 1, QStringLiteral("E")), rec(1, 1, QStringLiteral("A")),
          rec(3, 1, QStringLiteral("C"))});
    ed.cmdEdit_Click();
    // Sorting would move records while the open edit still refers to one by its number, so it is
    // refused with a message and the order stays 5, 1, 3.
    ed.mnuSortRecords_Click();
    EXPECT_EQ(rasOf(ed.model.WorkingCopy), (QVector<double>{5, 1, 3}));
    EXPECT_EQ(prompts.messages().size(), 1);
    ed.cmdCancel_Click();

    QStringList statuses;
    // The status label is overwritten as the sort goes on. Copying it whenever the form is shown
    // keeps the progress texts that are gone by the end. The hook stays set, so statuses must live
    // as long as commands are run.
    ed.hooks.showForm = [&] { statuses.append(ed.form.LBLS); };
    ed.mnuSortRecords_Click();
    EXPECT_EQ(rasOf(ed.model.WorkingCopy), (QVector<double>{1, 3, 5}));
    EXPECT_TRUE(statuses.contains(QStringLiteral("sorted up source # 0")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Sorting Freq/Flux Lists: Rec# 2")));
    EXPECT_EQ(ed.form.LBLS, QStringLiteral("Finished Sorting"));
    // The record shown before the sort stays on show, under its new number, and the
    // change flag stays as it was.
    EXPECT_EQ(ed.form.txtCMT, QStringLiteral("Name = E\r\n"));
    EXPECT_EQ(ed.form.txtRecNo, QStringLiteral("3"));
    EXPECT_FALSE(ed.model.WorkingCopyModified);
    EXPECT_TRUE(ed.form.LBLdragEnabled);
    // An OK after the sort stores into the record shown.
    ed.cmdEdit_Click();
    ed.form.TxtDEC = QStringLiteral("7");
    ed.cmdOK_Click();
    // Index 2 is record E in its new place. Had the editor kept the old number, the 7 would have
    // gone into the record with RA 1.
    EXPECT_EQ(ed.model.WorkingCopy[2].Dec, 7.0);
    EXPECT_EQ(ed.model.WorkingCopy[2].RA, 5.0);
}

TEST_F(SourceEditorTest, FindRecordByTextAndByRA)
{
    load({rec(1, 1, QStringLiteral("Cas A")), rec(12, 1, QStringLiteral("Vir A")),
          rec(21.5, 1, QStringLiteral("Cyg A")), rec(22, 1, QStringLiteral("RA 21 here"))});
    struct Case
    {
        const char *answer;
        int shown;
        const char *status;
        const char *message;
    };
    // R and a space, in either case, search by RA for the first record at or after the value: 21.2
    // finds 21.5, and 5 finds 12 although 1 is nearer. Other text is trimmed and looked up in the
    // comments without regard to case, so "RA 21" finds the record with those words. A failed
    // search stays on the record already shown, here number 2 from the "R 5" case.
    const Case cases[] = {
        {"r 21.2", 3, "Record match  3", nullptr},
        {"RA 21", 4, "Record match  4", nullptr},
        {"  vir ", 2, "Record match  2", nullptr},
        {"R 5", 2, "Record match  2", nullptr},
        {"R 23.999", 2, "No match found.", nullptr},
        {"R 24", 2, "No match found.", "RA must be 0 to 23.999"},
        {"R -1", 2, "No match found.", "RA must be 0 to 23.999"},
        {" ab ", 2, "No match found.", "Find string: AB is too short.  Min 3 characters."},
        {"", 2, "No match found.", nullptr},
    };
    for (const Case &c : cases) {
        prompts.asked.clear();
        prompts.answer(QString::fromLatin1(c.answer));
        ed.mnuFindRec_Click();
        EXPECT_EQ(ed.model.CurrentRec, c.shown) << c.answer;
        EXPECT_EQ(ed.form.LBLS, QString::fromLatin1(c.status)) << c.answer;
        EXPECT_EQ(prompts.messages(),
                  c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{})
            << c.answer;
        EXPECT_TRUE(ed.form.LBLdragEnabled);
    }
}

TEST_F(SourceEditorTest, ExportWritesOneLinePerRecordAndReportsAFailedWrite)
{
    SourceRecord a = rec(4.5, 29.6, QStringLiteral("3C 123"), {{408, 2.5}, {1400, 1.2}});
    // In the export the name gets its own column, line ends turn into spaces and the asterisk
    // becomes a semicolon and a space. The third line of this comment thus reads "TYPE : Galaxy;
    // Radio".
    a.Comment = QStringLiteral("Name = 3C 123\r\nFLUX UNITS = Jy\r\nTYPE : Galaxy*Radio\r\n")
                    .leftJustified(400, u' ');
    SourceRecord b = rec(10.25, -5.5, QStringLiteral("B"));
    SourceRecord c = rec(20, 60, QStringLiteral("C"), {{1420, 3}});
    load({a, b, c});
    const QString out = Platform::programPath(QStringLiteral("cat.txt"));
    // The name is given without an extension, and the export adds .txt.
    prompts.answer(Platform::programPath(QStringLiteral("cat")));
    ed.mnuSaveAsTabFile_Click();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = Platform::Cp1252::decode(f.readAll()).split(QStringLiteral("\r\n"));
    // Each of the three lines ends with a line break, so the split yields a fourth, empty piece.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("3C 123\t04\t30\t00.0\t4.500\t29\t36\t00.00\t29.600\t"
                                       "F=408:S=2.5  F=1400:S=1.2  FLUX UNITS = Jy TYPE : "
                                       "Galaxy; Radio"));
    // This record has no pairs and nothing in its comment but the name, so the last column is
    // empty and the line ends with its tab.
    EXPECT_EQ(lines[1], QStringLiteral("B\t10\t15\t00.0\t10.250\t-5\t30\t00.00\t-5.500\t"));
    EXPECT_EQ(lines[2], QStringLiteral("C\t20\t00\t00.0\t20.000\t60\t00\t00.00\t60.000\t"
                                       "F=1420:S=3  "));
    EXPECT_TRUE(lines[3].isEmpty());
    EXPECT_TRUE(ed.form.LBLS.startsWith(QStringLiteral("cat.txt Saved at ")));
    // The export leaves the last record on show.
    EXPECT_EQ(ed.model.CurrentRec, 3);

    // The label still reads "Saved" from the first export and would spoil the check at the end.
    ed.form.LBLS.clear();
    const QString blocked = Platform::programPath(QStringLiteral("dir.txt"));
    // A folder with the output's name cannot be opened as a file, so this write fails whatever
    // rights the user has.
    QDir().mkpath(blocked);
    prompts.answer(blocked);
    ed.mnuSaveAsTabFile_Click();
    EXPECT_TRUE(
        prompts.messages().last().startsWith(QStringLiteral("There was an error saving dir.txt")));
    EXPECT_FALSE(ed.form.LBLS.contains(QStringLiteral("Saved")));
}

TEST_F(SourceEditorTest, DragWritesDragSrcAndCarriesTheRecord)
{
    // Without a loaded catalogue there is no record to carry, and the empty result tells the
    // caller not to start a drag.
    EXPECT_FALSE(ed.LBLdrag_MouseDown().has_value()); // nothing loaded
    load({rec(1, 1), rec(2, 2, QStringLiteral("Dragged"), {{1400, 4}})});
    ed.cmdNext_Click();
    const std::optional<QByteArray> bytes = ed.LBLdrag_MouseDown();
    ASSERT_TRUE(bytes.has_value());
    // The drag carries the same encoded bytes that are written to the file, so the drop side can
    // use either.
    EXPECT_EQ(*bytes, ed.model.WorkingCopy[1].encode());
    QFile f(Catalog::dragSrcPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), *bytes);
    f.close();

    // The drop side: the map's catalogue takes the record that travelled with the drag.
    Catalog::SourceCatalog map;
    ASSERT_TRUE(map.LoadSources(writeCatalog(QStringLiteral("map.dat"), {rec(0.5, 1), rec(3, 3)})));
    // decode is given a bare pointer and no length, so the bytes must hold a whole record.
    const SourceRecord dropped = SourceRecord::decode(bytes->constData());
    // RA 2 belongs between 0.5 and 3. The returned place counts from 1, so the record is found at
    // Sources[1].
    EXPECT_EQ(map.InsertSourceRecord(dropped), 2);
    EXPECT_EQ(map.Sources[1].Comment, ed.model.WorkingCopy[1].Comment);
    EXPECT_EQ(map.Sources[1].Flux[0], 4.0);

    // A DragSrc.dat that cannot be written stops the drag.
    QFile::remove(Catalog::dragSrcPath());
    QDir().mkpath(Catalog::dragSrcPath());
    EXPECT_FALSE(ed.LBLdrag_MouseDown().has_value());
    EXPECT_TRUE(prompts.messages().last().startsWith(
        QStringLiteral("There was an error saving DragSrc.dat")));
}
