// Record merging and import in the source editor: the pair rules, the DITTO passes,
// combining by position and importing another catalogue with scripted prompt answers.
#include "SourceEditorTestSupport.h"

#include "catalog/editor/FormEditSRC.h"
#include "catalog/editor/FormSrcImportPrompt.h"
#include "catalog/editor/SourceEditor.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace SourceEditorTest;
using Catalog::SourceEditor;
using Platform::MsgResult;
using Platform::ScriptedPrompter;

namespace {

using Pairs = std::vector<std::pair<double, double>>;

// Fills the slots from the first one on, exactly as given: zeros, duplicates and unsorted
// frequencies stay, so a test can hand bad input to the merge functions. There is no bounds check,
// so pairs must not hold more entries than the record has slots.
SourceRecord withPairs(const Pairs &pairs, const QString &name = QStringLiteral("P"))
{
    SourceRecord r = rec(1, 1, name);
    for (size_t i = 0; i < pairs.size(); ++i) {
        r.Freq[i] = pairs[i].first;
        r.Flux[i] = pairs[i].second;
    }
    return r;
}

// Reads the used slots back in slot order, so comparing the result also checks the sorting. A slot
// is left out only if both numbers are 0; a frequency without flux, or a flux without frequency,
// still appears and fails a comparison that does not expect it.
Pairs pairsOf(const SourceRecord &r)
{
    Pairs p;
    for (size_t i = 0; i < SourceRecord::kSlots; ++i) {
        if (r.Freq[i] != 0 || r.Flux[i] != 0)
            p.emplace_back(r.Freq[i], r.Flux[i]);
    }
    return p;
}

// Pads with blanks to the fixed length of the field, as stored comments are. Text that is already
// longer is not cut, because leftJustified() does not truncate by default.
QString commentWith(const QString &text)
{
    return text.leftJustified(SourceRecord::kCommentLength, u' ');
}

} // namespace

// ---- Pair rules -----------------------------------------------------------------------------

TEST(RecordMerging, PairTables)
{
    // The rows give the keeper first and the donor second, the reverse of the argument order of
    // CombineRecords().
    struct Case
    {
        const char *what;
        Pairs keeper, donor, result;
    };
    // In the first row 1420 is already known, so the keeper's flux 5 wins over 7; 5000 has no flux
    // and is dropped; 2700 is new. Adding it sorts the list, which moves 408 to the front. The
    // third row adds nothing, so no sort takes place.
    const std::vector<Case> cases = {
        {"new pairs added, known frequency and zero flux dropped",
         {{1420, 5}, {408, 20}},
         {{1420, 7}, {2700, 3}, {5000, 0}},
         {{408, 20}, {1420, 5}, {2700, 3}}},
        {"a twice-given donor frequency is kept once with its first flux",
         {{1420, 5}},
         {{610, 2}, {610, 3}},
         {{610, 2}, {1420, 5}}},
        {"nothing new: the keeper's order stays unsorted",
         {{1420, 5}, {408, 20}},
         {{1420, 1}, {408, 1}},
         {{1420, 5}, {408, 20}}},
        {"negative donor frequency ignored", {{408, 1}}, {{-5, 3}}, {{408, 1}}},
    };
    for (const Case &c : cases) {
        // The donor is the first argument and the keeper the second. Swapping them would keep the
        // wrong flux for a shared frequency.
        const SourceRecord r = Catalog::CombineRecords(withPairs(c.donor), withPairs(c.keeper));
        EXPECT_EQ(pairsOf(r), c.result) << c.what;
    }

    // Sorting also tidies up: both entries with frequency 0 go, even the one with flux 9, and of
    // the two 1420 entries the first, with flux 5, stays.
    EXPECT_EQ(pairsOf(Catalog::SortFreqFlux(
                  withPairs({{0, 9}, {1420, 5}, {0, 0}, {408, 20}, {1420, 7}}))),
              (Pairs{{408, 20}, {1420, 5}}));

    // Ten pairs, 100 to 1000, take up every slot of a record.
    Pairs full;
    for (int k = 1; k <= 10; ++k)
        full.emplace_back(100.0 * k, k);
    bool noRoom = false;
    // 50 would sort to the front, but a full record refuses it and comes back unchanged rather
    // than losing its last pair.
    const SourceRecord same = Catalog::AddFreqFlux(50, 1, withPairs(full), &noRoom);
    EXPECT_TRUE(noRoom);
    EXPECT_EQ(pairsOf(same), full);
    // The flag is reset so that the check after the next call does not see the refusal above.
    noRoom = false;
    EXPECT_EQ(pairsOf(Catalog::AddFreqFlux(50, 1, withPairs({{100, 2}}), &noRoom)),
              (Pairs{{50, 1}, {100, 2}}));
    EXPECT_FALSE(noRoom);

    int lost = 0;
    // Neither 5 nor 6 finds a slot in the full keeper, so both donor pairs are counted as lost.
    Catalog::CombineRecords(withPairs({{5, 1}, {6, 1}}), withPairs(full), &lost);
    EXPECT_EQ(lost, 2);

    EXPECT_EQ(Catalog::MaxFlux(withPairs({{1, 0.5}, {2, 3}, {3, 2}})), 3.0);
    // The maximum never falls below 0, so a record with nothing but negative flux counts like one
    // without flux.
    EXPECT_EQ(Catalog::MaxFlux(withPairs({{1, -1}})), 0.0);
}

// The joined comment is the keeper's text without its padding, one \r\n, then the donor's text,
// all brought back to the field length.
TEST(RecordMerging, Comments)
{
    SourceRecord keeper = rec(1, 1);
    keeper.Comment = commentWith(QStringLiteral("Name = A\r\n"));
    SourceRecord donor = rec(1, 1);
    donor.Comment = commentWith(QStringLiteral("Name =   DITTO"));
    const SourceRecord r = Catalog::CombineRecords(donor, keeper);
    // The first \r\n belongs to the keeper and the second is the joint. The donor's DITTO name
    // line is replaced by as many blanks as it had characters, 14, so no second name appears.
    EXPECT_EQ(r.Comment, commentWith(QStringLiteral("Name = A\r\n\r\n") + QString(14, u' ')));

    // Equal after trimming: the keeper's comment stays exactly.
    keeper.Comment = commentWith(QStringLiteral("  Same"));
    donor.Comment = commentWith(QStringLiteral("Same"));
    // The result keeps the keeper's two leading blanks, which shows that trimming serves the
    // comparison and does not alter what is stored.
    EXPECT_EQ(Catalog::CombineRecords(donor, keeper).Comment, keeper.Comment);

    // A long join is cut to the field.
    keeper.Comment = commentWith(QString(300, u'k'));
    donor.Comment = commentWith(QString(300, u'd'));
    // 300 + 2 + 300 characters do not fit, so the end of the donor's text is lost while the
    // keeper's 300 and the joint stay whole.
    const QString joined = Catalog::CombineRecords(donor, keeper).Comment;
    EXPECT_EQ(joined.size(), SourceRecord::kCommentLength);
    EXPECT_TRUE(joined.startsWith(QString(300, u'k') + QStringLiteral("\r\nd")));
}

TEST(RecordMerging, PositionTests)
{
    // RA is in hours and wraps at 24: from 23.99 to 0.01 is 0.02 h, times 15 is 0.3 degrees. The
    // value is not scaled by the cosine of the declination, which at 5 degrees would give about
    // 0.299 and miss the tolerance.
    EXPECT_NEAR(Catalog::boxDistance(rec(23.99, 5), rec(0.01, 5)).dRA, 0.3, 1e-9);
    EXPECT_TRUE(Catalog::SamePosition(rec(1, 20), rec(1, 20.3), 0.4));
    EXPECT_FALSE(Catalog::SamePosition(rec(1, 20), rec(1, 20.5), 0.5)); // strict
}

// ---- Editor commands ------------------------------------------------------------------------

namespace {

// Runs the editor commands without a window. Ordinary questions are answered from prompts, the
// per-record offers from promptAnswers, and what a user would see is read from ed.form.
class MergeTest : public testing::Test
{
protected:
    ScriptedPrompter prompts;
    SourceEditor ed;
    QString path;
    // Answers for the per-record prompt, used from the front. Tests assign the whole queue, which
    // also discards answers left from an earlier command.
    std::deque<QString> promptAnswers;
    std::vector<SourceEditor::ImportPromptText> promptsShown;

    void SetUp() override
    {
        // Stands in for the dialog: it notes the offered text and leaves the answer in
        // ImportPromptResult, where the editor looks for it. With an empty queue the previous
        // result stays in place, so a test should queue an answer for each offer it expects.
        ed.hooks.importPrompt = [this](const SourceEditor::ImportPromptText &t) {
            promptsShown.push_back(t);
            if (!promptAnswers.empty()) {
                Catalog::ImportPromptResult = promptAnswers.front();
                promptAnswers.pop_front();
            }
        };
    }
    void load(const QVector<SourceRecord> &records)
    {
        ed.model.WorkingCopyModified = false; // no question about the last test's changes
        path = writeCatalog(QStringLiteral("work.dat"), records);
        prompts.answer(path);
        ed.LoadFile();
        // Forgets the file question of the load, so that asked[0] is the first question of the
        // command under test.
        prompts.asked.clear();
    }
    // Names the records in their present order by the first line of each comment, so one
    // comparison covers both which records survived and where they stand.
    QStringList namesInCopy() const
    {
        QStringList names;
        for (const SourceRecord &r : ed.model.WorkingCopy)
            names.append(Catalog::FirstLine(r.Comment).trimmed());
        return names;
    }
};

} // namespace

TEST_F(MergeTest, DittosMergeInPasses)
{
    // B, C and D share one position and E and F another, so the two groups need a different number
    // of passes.
    load({rec(1, 1, QStringLiteral("A"), {{408, 1}}), rec(2, 2, QStringLiteral("B"), {{408, 1}}),
          rec(2, 2, QStringLiteral("C"), {{1420, 2}}), rec(2, 2, QStringLiteral("D"), {{5000, 3}}),
          rec(3, 3, QStringLiteral("E")), rec(3, 3, QStringLiteral("F"))});
    ed.mnuCombineDittos_Click();
    // Pass 1 folds C into B and F into E; pass 2 folds D into B.
    EXPECT_EQ(ed.form.LBLS, QStringLiteral("Combined  3 times."));
    EXPECT_EQ(ed.form.LBLNumRecs, QStringLiteral("3"));
    ASSERT_EQ(ed.model.WorkingCopy.size(), 3);
    EXPECT_EQ(pairsOf(ed.model.WorkingCopy[1]), (Pairs{{408, 1}, {1420, 2}, {5000, 3}}));
    // Each name is followed by its own \r\n and by the one added at the joint. The order B, C, D
    // shows that the earliest record of a group is the keeper.
    EXPECT_TRUE(ed.model.WorkingCopy[1].Comment.text().startsWith(
        QStringLiteral("Name = B\r\n\r\nName = C\r\n\r\nName = D")));
    EXPECT_TRUE(ed.form.LBLdragEnabled);
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(MergeTest, CombineByPositionIncludesTheLimit)
{
    // A and B are exactly 0.5 degrees apart in declination. The command merges them at limit 0.5
    // although SamePosition() is strict, so the command itself has to treat the limit as included.
    for (const auto &[limit, merges] :
         std::vector<std::pair<QString, int>>{{QStringLiteral("0.5"), 1},
                                              {QStringLiteral("0.4"), 0}}) {
        load({rec(5, 20, QStringLiteral("A"), {{408, 1}}),
              rec(5, 20.5, QStringLiteral("B"), {{1420, 2}}), rec(9, -30, QStringLiteral("C"))});
        // The first answer is the separation; the No declines being asked about each pair.
        prompts.answer(limit).answer(MsgResult::No);
        ed.mnuCombinePosition_Click();
        EXPECT_EQ(ed.form.LBLS,
                  QStringLiteral("Combined  ") + QString::number(merges) + QStringLiteral(" times."));
        EXPECT_EQ(ed.model.WorkingCopy.size(), 3 - merges) << limit.toStdString();
    }
    // The separation question is the first one noted since the load, and it offers .2 as its
    // default.
    EXPECT_EQ(prompts.asked[0].extra, QStringLiteral(".2"));
}

TEST_F(MergeTest, CombineByPositionKeepsThePartner)
{
    // C stands between the two matching records, so the order afterwards tells which of them was
    // removed.
    load({rec(5, 20, QStringLiteral("A"), {{408, 1}}), rec(9, -30, QStringLiteral("C")),
          rec(5, 20.1, QStringLiteral("B"), {{1420, 2}})});
    prompts.answer(QStringLiteral(".2")).answer(MsgResult::No);
    ed.mnuCombinePosition_Click();
    // The earlier record A is folded into its later partner B. B keeps its own place, name and
    // declination 20.1, and takes over A's 408 pair.
    EXPECT_EQ(namesInCopy(), (QStringList{QStringLiteral("Name = C"), QStringLiteral("Name = B")}));
    EXPECT_EQ(ed.model.WorkingCopy[1].Dec, 20.1);
    EXPECT_EQ(pairsOf(ed.model.WorkingCopy[1]), (Pairs{{408, 1}, {1420, 2}}));
    // Merging is a change: the update is offered.
    EXPECT_TRUE(ed.model.WorkingCopyModified);
}

TEST_F(MergeTest, CombineByPositionWithPromptAnswers)
{
    const QVector<SourceRecord> records = {
        rec(1, 10, QStringLiteral("A"), {{408, 1}}), rec(1, 10.1, QStringLiteral("B"), {{1420, 2}}),
        rec(7, 0, QStringLiteral("C")), rec(7, 0.1, QStringLiteral("D")),
        rec(12, 0, QStringLiteral("F"))};

    // Skip every offer: nothing changes, and a skipped pair comes back with the roles
    // exchanged when the scan reaches the later record.
    load(records);
    prompts.answer(QStringLiteral(".2")).answer(MsgResult::Yes);
    // Four answers are queued although three offers are expected, so an extra offer would still be
    // answered and would show up in the count.
    promptAnswers = {QStringLiteral("Skip"), QStringLiteral("Skip"), QStringLiteral("Skip"),
                     QStringLiteral("Skip")};
    ed.mnuCombinePosition_Click();
    EXPECT_EQ(ed.form.LBLS, QStringLiteral("Combined  0 times."));
    EXPECT_EQ(ed.model.WorkingCopy.size(), 5);
    ASSERT_EQ(promptsShown.size(), 3u); // (0,1), (2,3) and (3,2); record 0 is never k
    EXPECT_EQ(promptsShown[0].caption, QStringLiteral("Combine Records by Position"));
    EXPECT_TRUE(promptsShown[0].LBLRA.startsWith(QStringLiteral("RA: ")));
    // Both records have RA 1, so the difference is 0; the declinations 10 and 10.1 give the 0.100
    // on the other line.
    EXPECT_TRUE(promptsShown[0].LBLRA.endsWith(QStringLiteral("  diff 0.000 deg.")));
    EXPECT_TRUE(promptsShown[0].LBLDEC.endsWith(QStringLiteral("  diff 0.100 deg.")));
    EXPECT_EQ(promptsShown[0].LBLT,
              QStringLiteral("Name = B\r\nFreq:  1420  Flux:  2\r\n")); // record k shown

    // Combine the first offer, stop prompting at the next: both pairs merged.
    promptsShown.clear();
    load(records);
    prompts.answer(QStringLiteral(".2")).answer(MsgResult::Yes);
    // Combine folds A into B. NoPrompt, given at C and D, merges that pair too and ends the
    // questions, which leaves B, D and F.
    promptAnswers = {QStringLiteral("Combine"), QStringLiteral("NoPrompt")};
    ed.mnuCombinePosition_Click();
    EXPECT_EQ(ed.form.LBLS, QStringLiteral("Combined  2 times."));
    EXPECT_EQ(namesInCopy(), (QStringList{QStringLiteral("Name = B"), QStringLiteral("Name = D"),
                                          QStringLiteral("Name = F")}));
    EXPECT_EQ(promptsShown.size(), 2u);
}

TEST_F(MergeTest, CancelGivesBackTheCopyAsTheCommandFoundIt)
{
    load({rec(1, 10, QStringLiteral("A")), rec(1, 10.1, QStringLiteral("B")),
          rec(7, 0, QStringLiteral("C")), rec(7, 0.1, QStringLiteral("D"))});
    // An unsaved change made before the command must survive its cancel.
    ed.LoadRec(3);
    // The deletion makes the copy differ from the file, so a cancel that simply read the file
    // again would fail the comparisons below.
    ed.DeleteRec();
    ASSERT_TRUE(ed.model.WorkingCopyModified);
    const QStringList log = ed.form.List1;

    // A and B merge at the first prompt; D and E are offered next and cancelled.
    prompts.answer(QStringLiteral(".2")).answer(MsgResult::Yes).answer(MsgResult::Ok);
    promptAnswers = {QStringLiteral("Combine"), QStringLiteral("Cancel")};
    // The record goes straight into the model, before the snapshot is taken, so it is part of the
    // state that must come back.
    ed.model.WorkingCopy.append(rec(7, 0.15, QStringLiteral("E")));
    // A later change to the working copy does not reach this snapshot, because Qt containers
    // separate on the first write.
    const QVector<SourceRecord> start = ed.model.WorkingCopy;
    ed.mnuCombinePosition_Click();
    EXPECT_EQ(promptsShown.size(), 2u);
    EXPECT_EQ(prompts.messages().last(),
              QStringLiteral("Combine Canceled - Restoring the working copy of ") + path);
    EXPECT_EQ(namesInCopy().size(), start.size());
    // Comparing the encoded bytes covers every stored field at once, and in the right order.
    for (qsizetype i = 0; i < start.size(); ++i)
        EXPECT_EQ(ed.model.WorkingCopy[i].encode(), start[i].encode()) << i;
    // The flag returns to what it was before the command, which is true here; clearing it would
    // let the earlier deletion be lost on closing without a question.
    EXPECT_TRUE(ed.model.WorkingCopyModified);
    // Lines logged by the cancelled merge are taken back as well.
    EXPECT_EQ(ed.form.List1, log);
    EXPECT_EQ(ed.form.caption, QStringLiteral("Edit Source File      work.dat"));
    EXPECT_TRUE(ed.form.LBLdragEnabled);
}

TEST_F(MergeTest, EmptySeparationAndPendingEditChangeNothing)
{
    load({rec(1, 10), rec(1, 10)});
    // The two records coincide, so they would merge at any limit; without a separation the command
    // has to end before it compares anything.
    prompts.answer(QString());
    ed.mnuCombinePosition_Click();
    EXPECT_EQ(ed.model.WorkingCopy.size(), 2);
    EXPECT_TRUE(ed.form.LBLdragEnabled);

    ed.cmdEdit_Click();
    prompts.asked.clear();
    ed.mnuCombineDittos_Click();
    ed.mnuImport_Click();
    EXPECT_EQ(ed.model.WorkingCopy.size(), 2);
    // With an edit pending each of the two commands gives one message and stops, the import before
    // it asks for a file.
    EXPECT_EQ(prompts.messages().size(), 2);
}

// ---- Import ---------------------------------------------------------------------------------

namespace {

class ImportTest : public MergeTest
{
protected:
    QString importPath;
    void importFile(const QVector<SourceRecord> &records)
    {
        importPath = writeCatalog(QStringLiteral("other.dat"), records);
    }
    // The dialog and the questions up to the prompting choice.
    void answerUpTo(const QString &separation, const QString &minFlux, bool prompting,
                    bool combining = false)
    {
        // The queue has to match the order in which the import asks: file, record count,
        // separation, minimum flux, and then whether to prompt.
        prompts.answer(importPath).answer(MsgResult::Ok).answer(separation).answer(minFlux);
        prompts.answer(prompting ? MsgResult::Yes : MsgResult::No);
        // Whether to combine automatically is asked only if prompting was declined. Queuing this
        // answer in the other case would leave it over for the next question.
        if (!prompting)
            prompts.answer(combining ? MsgResult::Yes : MsgResult::No);
    }
};

} // namespace

TEST_F(ImportTest, FarRecordsAreAppendedSortedAndCounted)
{
    load({rec(1, 1, QStringLiteral("W1"), {{408, 1}}), rec(5, 1, QStringLiteral("W2"), {{408, 1}}),
          rec(9, 1, QStringLiteral("W3"), {{408, 1}})});
    importFile({rec(7, 50, QStringLiteral("I1"), {{408, 2}}),
                rec(3, -50, QStringLiteral("I2"), {{1420, 1}, {408, 4}})});
    answerUpTo(QStringLiteral(".2"), QStringLiteral("0"), false);
    ed.mnuImport_Click();
    EXPECT_EQ(prompts.asked[0].text,
              QStringLiteral("Select Source Catalog Data File From Which to Import Records"));
    EXPECT_EQ(prompts.asked[1].text,
              QStringLiteral("The file other.dat appears to have  2 records\r\nand will consume  1 "
                             "kB of memory.\r\n\r\nContinue with Import?"));
    // The imported records are sorted in by RA, giving 1, 3, 5, 7, 9, and not left at the end.
    EXPECT_EQ(namesInCopy(), (QStringList{QStringLiteral("Name = W1"), QStringLiteral("Name = I2"),
                                          QStringLiteral("Name = W2"), QStringLiteral("Name = I1"),
                                          QStringLiteral("Name = W3")}));
    // The pairs of an imported record are sorted too: the file has 1420 before 408.
    EXPECT_EQ(pairsOf(ed.model.WorkingCopy[1]), (Pairs{{408, 4}, {1420, 1}}));
    EXPECT_EQ(ed.form.LBLS, QStringLiteral("Finished Importing  2 Records."));
    EXPECT_EQ(ed.form.List1.mid(ed.form.List1.size() - 2),
              (QStringList{QStringLiteral("Finished Importing  2 Records from other.dat"),
                           QStringLiteral("Records Combined =  0")}));
    EXPECT_EQ(ed.form.LBLNumRecs, QStringLiteral("5"));
    EXPECT_EQ(ed.form.caption, QStringLiteral("Edit Source File      work.dat"));
    EXPECT_TRUE(ed.form.LBLdragEnabled);
    EXPECT_TRUE(ed.model.WorkingCopyModified);
    // The list read from the other file is emptied once its records have been taken over.
    EXPECT_TRUE(ed.model.ImportRecords.isEmpty());
    // The separation stays in the model after the command, and .2 is read correctly without a
    // leading zero.
    EXPECT_DOUBLE_EQ(ed.model.MaxSeparation, 0.2);
}

TEST_F(ImportTest, AutomaticCombineAndMinimumFlux)
{
    QVector<SourceRecord> work;
    for (int k = 0; k < 6; ++k)
        work.append(rec(k + 1, 10, QStringLiteral("W%1").arg(k + 1), {{408, 1}}));
    load(work);
    // Near6 is 0.005 h * 15 = 0.075 degrees from W6 in RA and 0.1 in declination, both within 0.2,
    // so it is combined. Faint has a largest flux of 0.5, below the minimum of 1, and is left out.
    // Bright passes and has no neighbour, so the copy grows from 6 to 7.
    importFile({rec(6.005, 10.1, QStringLiteral("Near6"), {{1420, 2}}),
                rec(20, 10, QStringLiteral("Faint"), {{408, 0.5}}),
                rec(20, 10, QStringLiteral("Bright"), {{408, 3}})});
    answerUpTo(QStringLiteral(".2"), QStringLiteral("1"), false, true);
    ed.mnuImport_Click();
    ASSERT_EQ(ed.model.WorkingCopy.size(), 7);
    EXPECT_EQ(pairsOf(ed.model.WorkingCopy[5]), (Pairs{{408, 1}, {1420, 2}}));
    // On import the record of the working copy is the keeper, so the position stays at 6.0 and
    // does not become 6.005.
    EXPECT_EQ(ed.model.WorkingCopy[5].RA, 6.0);
    EXPECT_TRUE(ed.model.WorkingCopy[5].Comment.text().startsWith(
        QStringLiteral("Name = W6\r\n\r\nName = Near6")));
    EXPECT_EQ(namesInCopy().last(), QStringLiteral("Name = Bright"));
    EXPECT_EQ(ed.form.List1.last(), QStringLiteral("Records Combined =  1"));
    EXPECT_DOUBLE_EQ(ed.model.MinImportFlux, 1.0);

    // A minimum that is no number keeps the last one: the faint record stays out again.
    importFile({rec(20, 10, QStringLiteral("Faint2"), {{408, 0.5}})});
    answerUpTo(QStringLiteral(".2"), QStringLiteral("lots"), false, false);
    ed.mnuImport_Click();
    EXPECT_EQ(ed.model.WorkingCopy.size(), 7);
    EXPECT_EQ(ed.form.LBLS, QStringLiteral("Finished Importing  0 Records."));
}

TEST_F(ImportTest, PromptAnswersSkipCombineStopPrompts)
{
    load({rec(1, 10, QStringLiteral("W1"), {{408, 1}}), rec(2, 10, QStringLiteral("W2")),
          rec(3, 10, QStringLiteral("W3")), rec(4, 10, QStringLiteral("W4"))});
    importFile({rec(1, 10.05, QStringLiteral("S"), {{1420, 1}}),
                rec(2, 10.05, QStringLiteral("C"), {{1420, 2}}),
                rec(3, 10.05, QStringLiteral("N1"), {{1420, 3}}),
                rec(4, 10.05, QStringLiteral("N2"), {{1420, 4}})});
    answerUpTo(QStringLiteral(".2"), QStringLiteral("0"), true);
    // Three answers serve four records: S is skipped, C is combined into W2, and NoPrompt at N1
    // settles N1 and N2 together. Here NoPrompt appends the records, whereas in combining by
    // position it merges them.
    promptAnswers = {QStringLiteral("Skip"), QStringLiteral("Combine"), QStringLiteral("NoPrompt")};
    ed.mnuImport_Click();
    ASSERT_EQ(promptsShown.size(), 3u);
    // The import passes no caption, which leaves the dialog with its own title.
    EXPECT_TRUE(promptsShown[0].caption.isEmpty());
    EXPECT_EQ(promptsShown[0].LBLT, QStringLiteral("Name = S\r\nFreq:  1420  Flux:  1\r\n"));
    EXPECT_TRUE(promptsShown[0].LBLDEC.endsWith(QStringLiteral("  diff 0.050 deg.")));
    // N1 and N2 have the same RA as W3 and W4 and come directly after them.
    EXPECT_EQ(namesInCopy(),
              (QStringList{QStringLiteral("Name = W1"), QStringLiteral("Name = W2"),
                           QStringLiteral("Name = W3"), QStringLiteral("Name = N1"),
                           QStringLiteral("Name = W4"), QStringLiteral("Name = N2")}));
    EXPECT_EQ(pairsOf(ed.model.WorkingCopy[1]), (Pairs{{1420, 2}}));
    EXPECT_EQ(ed.form.List1.mid(ed.form.List1.size() - 2),
              (QStringList{QStringLiteral("Finished Importing  2 Records from other.dat"),
                           QStringLiteral("Records Combined =  1")}));
}

TEST_F(ImportTest, ImportAnswerAppendsAndCancelRestoresTheSnapshot)
{
    load({rec(1, 10, QStringLiteral("W1")), rec(2, 10, QStringLiteral("W2"))});
    importFile({rec(1, 10.05, QStringLiteral("I")), rec(2, 10.05, QStringLiteral("X"))});
    answerUpTo(QStringLiteral(".2"), QStringLiteral("0"), true);
    promptAnswers = {QStringLiteral("Import"), QStringLiteral("Skip")};
    ed.mnuImport_Click();
    EXPECT_EQ(ed.model.WorkingCopy.size(), 3);
    EXPECT_EQ(ed.form.List1.last(), QStringLiteral("Records Combined =  0"));

    // Cancel: the three records (the earlier import, unsaved) come back, not the file.
    const QVector<SourceRecord> start = ed.model.WorkingCopy;
    const QStringList log = ed.form.List1;
    promptsShown.clear();
    answerUpTo(QStringLiteral(".2"), QStringLiteral("0"), true);
    prompts.answer(MsgResult::Ok);
    // The combine has already changed the copy when the cancel comes, so the restore has something
    // to undo.
    promptAnswers = {QStringLiteral("Combine"), QStringLiteral("Cancel")};
    ed.mnuImport_Click();
    EXPECT_EQ(promptsShown.size(), 2u);
    EXPECT_EQ(prompts.messages().last(),
              QStringLiteral("Import Canceled - Restoring the working copy of ") + path);
    ASSERT_EQ(ed.model.WorkingCopy.size(), start.size());
    for (qsizetype i = 0; i < start.size(); ++i)
        EXPECT_EQ(ed.model.WorkingCopy[i].encode(), start[i].encode()) << i;
    EXPECT_EQ(ed.form.List1, log);
    EXPECT_EQ(ed.form.caption, QStringLiteral("Edit Source File      work.dat"));
    EXPECT_TRUE(ed.form.LBLdragEnabled);
}

TEST_F(ImportTest, RecordCountRoundingAndEarlyEnds)
{
    load({rec(1, 10)});
    importFile({rec(5, 5, QStringLiteral("A"), {{408, 1}}), rec(6, 6, QStringLiteral("B"), {{408, 1}})});
    {
        QFile f(importPath);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // These bytes are fewer than a whole record, which leaves a cut third record at the end of
        // the file.
        f.write(QByteArray(300, '\0'));
    }
    // Three records counted (2.51 rounds up); the partial one reads as zeros and, with
    // no flux, passes the minimum of 0.
    answerUpTo(QStringLiteral("0"), QStringLiteral("0"), false);
    ed.mnuImport_Click();
    EXPECT_TRUE(prompts.asked[1].text.contains(QStringLiteral(" appears to have  3 records")));
    // One loaded record and the three counted in the file make four; the cut one is not dropped.
    EXPECT_EQ(ed.model.WorkingCopy.size(), 4);

    // Cancel at the size question, and an empty separation: nothing imported.
    const int before = ed.model.CountRecords();
    // The cancel ends the command at the record count, so no answers for the later questions are
    // queued.
    prompts.answer(importPath).answer(MsgResult::Cancel);
    ed.mnuImport_Click();
    prompts.answer(importPath).answer(MsgResult::Ok).answer(QString());
    ed.mnuImport_Click();
    EXPECT_EQ(ed.model.CountRecords(), before);
    EXPECT_TRUE(ed.form.LBLdragEnabled);
    EXPECT_EQ(ed.form.caption, QStringLiteral("Edit Source File      work.dat"));

    // The working file itself, limit 0, combining on: each record is its own partner.
    const QVector<SourceRecord> self = {rec(1, 10, QStringLiteral("A"), {{408, 1}}),
                                        rec(2, 10, QStringLiteral("B"), {{408, 1}})};
    load(self);
    // Each record meets itself at distance 0, and a limit of 0 must still accept that.
    importPath = path;
    answerUpTo(QStringLiteral("0"), QStringLiteral("0"), false, true);
    ed.mnuImport_Click();
    ASSERT_EQ(ed.model.WorkingCopy.size(), 2);
    // Combining a record with its own double changes no byte, since no frequency is new and the
    // comments are equal, yet both count as combined.
    EXPECT_EQ(ed.model.WorkingCopy[0].encode(), self[0].encode());
    EXPECT_EQ(ed.form.List1.last(), QStringLiteral("Records Combined =  2"));
}

TEST_F(ImportTest, UnreadableFileIsReported)
{
    load({rec(1, 10)});
    // The path is named but no file is written there, so reading it fails.
    importPath = catalogPath(QStringLiteral("missing.dat"));
    prompts.answer(importPath).answer(MsgResult::Ok).answer(MsgResult::Ok);
    ed.mnuImport_Click();
    EXPECT_TRUE(prompts.messages().last().startsWith(
        QStringLiteral("There was an error loading the catalog source file:\r\n") + importPath));
    EXPECT_EQ(ed.model.WorkingCopy.size(), 1);
    // The caption must return to the working file after the failure as it does after a successful
    // import.
    EXPECT_EQ(ed.form.caption, QStringLiteral("Edit Source File      work.dat"));
}

// ---- The window with the real prompt --------------------------------------------------------

TEST(FormEditSRCMerge, ImportThroughTheMenuAndTheRealPrompt)
{
    ScriptedPrompter prompts;
    const QString work = writeCatalog(QStringLiteral("w.dat"),
                                      {rec(1, 10, QStringLiteral("W1"), {{408, 1}}),
                                       rec(2, 10, QStringLiteral("W2"), {{408, 1}})});
    const QString other = writeCatalog(QStringLiteral("o.dat"),
                                       {rec(1, 10.05, QStringLiteral("Near"), {{1420, 2}}),
                                        rec(2, 10.05, QStringLiteral("Near2"), {{1420, 2}})});
    // A window of its own on the stack, not the shared one from showEditor(); it is destroyed at
    // the end of the test without being closed.
    FormEditSRC window;
    window.show();
    prompts.answer(work);
    window.menuItem(QStringLiteral("mnuLoadSourceFile"))->trigger();
    ASSERT_TRUE(window.menuItem(QStringLiteral("mnuImport"))->isEnabled());

    QStringList seen;
    int shown = 0;
    // Called for each prompt as it appears. It notes the texts, then chooses Combine for the first
    // prompt and Skip for later ones.
    window.promptShown = [&](FormSrcImportPrompt *p) {
        seen << p->windowTitle() << p->LBLT->text();
        QPushButton *button = shown++ == 0 ? p->cmdCombine : p->cmdSkip;
        // The click is queued rather than made here, so it arrives once the hook has returned and
        // events are being handled again.
        QTimer::singleShot(0, button, &QPushButton::click);
    };
    prompts.answer(other)
        .answer(MsgResult::Ok)
        .answer(QStringLiteral(".2"))
        .answer(QStringLiteral("0"))
        .answer(MsgResult::Yes);
    window.menuItem(QStringLiteral("mnuImport"))->trigger();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(seen.value(0), QStringLiteral("Confirm Import of Radio Source Record"));
    // The label holds bare \n, whereas the text the editor hands to the hook in the tests above
    // has \r\n.
    EXPECT_EQ(seen.value(1), QStringLiteral("Name = Near\nFreq:  1420  Flux:  2\n"));
    const auto &copy = window.editor().model.WorkingCopy;
    ASSERT_EQ(copy.size(), 2);
    EXPECT_EQ(pairsOf(copy[0]), (Pairs{{408, 1}, {1420, 2}}));
    // One record was combined and one skipped, and neither counts as imported.
    EXPECT_EQ(window.LBLS->text(), QStringLiteral("Finished Importing  0 Records."));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Edit Source File      w.dat"));
    EXPECT_TRUE(window.LBLdrag->isEnabled());

    // Combine by position through the menu: the prompt has the command's caption.
    seen.clear();
    shown = 0;
    window.promptShown = [&](FormSrcImportPrompt *p) {
        seen << p->windowTitle();
        ++shown;
        QTimer::singleShot(0, p->cmdStopPrompts, &QPushButton::click);
    };
    // W1 and W2 are one hour of RA apart, which is 15 degrees, so it takes a limit as wide as 20
    // to pair them. The Yes asks for prompting.
    prompts.answer(QStringLiteral("20")).answer(MsgResult::Yes);
    window.menuItem(QStringLiteral("mnuCombinePosition"))->trigger();
    // Stopping the prompts at the first offer also merges that pair, which leaves one record.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(seen.value(0), QStringLiteral("Combine Records by Position"));
    EXPECT_EQ(window.editor().model.WorkingCopy.size(), 1);
    EXPECT_EQ(window.LBLS->text(), QStringLiteral("Combined  1 times."));
    // The merges are not to be saved, so the change flag is cleared before the window goes.
    window.editor().model.WorkingCopyModified = false;
}
