// The main window's source table: load, insert, save, the file menu and the old-form
// converter.
#include "CatalogTestSupport.h"

#include "catalog/FixedRecordFile.h"
#include "catalog/SourceCatalog.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <unistd.h>

using Catalog::SourceCatalog;
using Catalog::SourceRecord;
using Platform::ScriptedPrompter;
using namespace CatalogTest;

namespace {

// Reduces the table to its RA values, so one comparison checks both the number of records and
// their order.
QList<double> ras(const SourceCatalog &c)
{
    QList<double> out;
    for (const auto &s : c.Sources)
        out.append(s.RA);
    return out;
}

// A catalogue with its hooks wired to recorders. The hooks capture this object's address, so a
// fixture must stay where it was built. A fresh one has an empty table state and no queued
// answers, which is why several tests build a new one for each case.
struct Fixture
{
    QTemporaryDir dir;
    // Declared before the catalogue, so it exists for the catalogue's whole life.
    ScriptedPrompter prompter;
    SourceCatalog cat;
    QStringList status;
    QStringList captions;
    int refreshes = 0;
    int minFluxAsks = 0;
    // Read by the hook at the moment of each call, so a test can change it between two menu
    // clicks.
    double minFlux = 0.0;

    Fixture()
    {
        cat.hooks.setStatus = [this](const QString &s) { status.append(s); };
        cat.hooks.setSourceMenuCaption = [this](const QString &s) { captions.append(s); };
        cat.hooks.refreshView = [this] { ++refreshes; };
        cat.hooks.currentMinFlux = [this] { return minFlux; };
        cat.hooks.askMinFlux = [this] { ++minFluxAsks; };
    }
    // Gives a name inside the temporary folder without creating anything, which also makes it the
    // way to name a missing file.
    QString path(const QString &name) const { return dir.filePath(name); }
};

} // namespace

TEST(LoadSources, WholeFileLoadsInFileOrder)
{
    Fixture f;
    const QString p = f.path(QStringLiteral("cat.dat"));
    ASSERT_TRUE(writeBytes(p, sourceFile({source(3, 1), source(1, 2), source(2, 3)})));
    // Set beforehand so that the later check proves the load cleared it.
    f.cat.SourceFileModified = true;
    EXPECT_TRUE(f.cat.LoadSources(p));
    // Loading does not sort: the RAs come back as 3, 1, 2. Keeping RA order is the work of
    // InsertSourceRecord, which relies on the table being in order already.
    EXPECT_EQ(ras(f.cat), (QList<double>{3, 1, 2}));
    EXPECT_TRUE(f.cat.SourceFileLoaded);
    EXPECT_FALSE(f.cat.SourceFileModified);
    EXPECT_EQ(f.cat.LoadedSourceFile, p);
    EXPECT_TRUE(f.prompter.asked.empty());
}

TEST(LoadSources, TrailingPartialRecordIsReportedAndNotRead)
{
    // The two lengths lie on either side of half a record, 292 bytes. A record count that was
    // rounded instead of cut down would pass with 200 and read a third record with 300.
    for (int extra : {200, 300}) {
        Fixture f;
        const QString p = f.path(QStringLiteral("cat.dat"));
        ASSERT_TRUE(
            writeBytes(p, sourceFile({source(1, 1), source(2, 2)}) + QByteArray(extra, '\x11')));
        EXPECT_TRUE(f.cat.LoadSources(p));
        EXPECT_EQ(ras(f.cat), (QList<double>{1, 2})) << "extra " << extra;
        ASSERT_EQ(f.prompter.messages().size(), 1);
        EXPECT_EQ(
            f.prompter.messages()[0],
            QStringLiteral("The catalog source file:\r\n") + p +
                QStringLiteral("\r\nends in a partial record of %1 bytes, which was not loaded.")
                    .arg(extra));
    }
}

TEST(LoadSources, AFileOfManyReadBlocksLoadsRecordForRecord)
{
    Fixture f;
    const QString p = f.path(QStringLiteral("many.dat"));
    // 1200 records of 584 bytes make 700800 bytes. The generated positions stay inside the sky,
    // with RA up to about 19.99 and Dec from -60 to -0.05, so no record is left out for its
    // position.
    constexpr int kRecords = 1200;
    QList<SourceRecord> records;
    for (int i = 0; i < kRecords; ++i) {
        // The degree, euro and per mille signs check the text decoding: the last two do not exist
        // in Latin-1.
        records.append(source(i / 60.0 + 0.01, i / 20.0 - 60.0, i,
                              QStringLiteral("Src %1 \u00b0\u20ac\u2030").arg(i)));
    }
    // The five extra bytes check that the remainder is still counted correctly after many full
    // records.
    ASSERT_TRUE(writeBytes(p, sourceFile(records) + QByteArray(5, ' ')));
    EXPECT_TRUE(f.cat.LoadSources(p));
    ASSERT_EQ(f.cat.Sources.size(), kRecords);
    for (int i = 0; i < kRecords; ++i) {
        // Comparing the encoded bytes covers all stored fields, and the next line compares the
        // decoded text. Assertions stop at the first bad record instead of printing up to 1200
        // failures.
        ASSERT_EQ(f.cat.Sources[i].encode(), records[i].encode()) << "record " << i;
        ASSERT_EQ(f.cat.Sources[i].Comment, records[i].Comment) << "record " << i;
    }
    ASSERT_EQ(f.prompter.messages().size(), 1);
    EXPECT_TRUE(f.prompter.messages()[0].endsWith(
        QStringLiteral("ends in a partial record of 5 bytes, which was not loaded.")));
}

TEST(LoadSources, FileShorterThanOneRecordFailsAndSaysSo)
{
    Fixture f;
    const QString p = f.path(QStringLiteral("short.dat"));
    ASSERT_TRUE(writeBytes(p, QByteArray(300, '\x22')));
    // Both values are set to something recognisable, because a failed load must keep the earlier
    // file name and the mark for unsaved changes.
    f.cat.LoadedSourceFile = QStringLiteral("/earlier.dat");
    f.cat.SourceFileModified = true;
    EXPECT_FALSE(f.cat.LoadSources(p));
    EXPECT_FALSE(f.cat.SourceFileLoaded);
    // A table without data is one empty element and not an empty vector, so a size check alone
    // cannot tell whether sources are loaded.
    ASSERT_EQ(f.cat.Sources.size(), 1);
    EXPECT_TRUE(f.cat.Sources[0].isEmpty());
    EXPECT_EQ(f.prompter.messages().size(), 1);
    EXPECT_EQ(f.cat.LoadedSourceFile, QStringLiteral("/earlier.dat"));
    EXPECT_TRUE(f.cat.SourceFileModified);
}

TEST(LoadSources, MissingOrEmptyFileFailsSilently)
{
    Fixture f;
    // An empty file is treated like a missing one and gives no message, while the 300 bytes of the
    // previous test do give one.
    const QString empty = f.path(QStringLiteral("empty.dat"));
    ASSERT_TRUE(writeBytes(empty, {}));
    for (const QString &p : {f.path(QStringLiteral("missing.dat")), empty}) {
        // Set again for each path, so that the second pass does not depend on what the first one
        // left.
        f.cat.SourceFileModified = true;
        EXPECT_FALSE(f.cat.LoadSources(p));
        EXPECT_FALSE(f.cat.SourceFileLoaded);
        ASSERT_EQ(f.cat.Sources.size(), 1);
        EXPECT_TRUE(f.cat.Sources[0].isEmpty());
        EXPECT_TRUE(f.cat.SourceFileModified);
    }
    EXPECT_TRUE(f.prompter.asked.empty());
}

// A record off the sky costs the user that record only: the good ones load, in file
// order, and one message names every record left out (a long list is cut short).
TEST(LoadSources, RecordsOffTheSkyAreLeftOutWithOneMessage)
{
    // NaN fails every comparison, so a check for "below -90 or above 90" would accept it. The
    // expected message shows that it has to be caught.
    const double nan = std::nan("");
    const QString heading = QStringLiteral(
        "These records of the catalog source file lie outside the sky and were left out:");
    Fixture f;
    const QString p = f.path(QStringLiteral("cat.dat"));
    // Records 2, 4 and 5 are bad. The messages count places in the file from 1, not places in the
    // loaded table: the source with RA 2 is record 3 of the file but element 1 of the table.
    ASSERT_TRUE(writeBytes(p, sourceFile({source(1, 1), source(25, 2), source(2, 3), source(3, nan),
                                          source(4, -95)})));
    f.cat.SourceFileModified = true;
    EXPECT_TRUE(f.cat.LoadSources(p));
    EXPECT_EQ(ras(f.cat), (QList<double>{1, 2}));
    EXPECT_TRUE(f.cat.SourceFileLoaded);
    // The table now differs from the file by the records left out, but that does not count as a
    // change by the user.
    EXPECT_FALSE(f.cat.SourceFileModified);
    EXPECT_TRUE(f.cat.ShowSourceSetting);
    EXPECT_EQ(f.prompter.messages(),
              QStringList{heading + "\r\n" + p +
                          "\r\nRecord 2: RA out of range: 25 (allowed 0 to 24)"
                          "\r\nRecord 4: Dec out of range: NaN (allowed -90 to 90)"
                          "\r\nRecord 5: Dec out of range: -95 (allowed -90 to 90)"});

    // Many damaged records: the first twenty are named, the rest counted.
    Fixture many;
    // One good record comes first, so the load succeeds and the bad ones are records 2 to 26, with
    // Dec 91 to 115.
    QList<SourceRecord> records{source(0.5, 1)};
    for (int i = 0; i < 25; ++i)
        records.append(source(12, 91 + i));
    ASSERT_TRUE(writeBytes(p, sourceFile(records)));
    EXPECT_TRUE(many.cat.LoadSources(p));
    EXPECT_EQ(ras(many.cat), (QList<double>{0.5}));
    ASSERT_EQ(many.prompter.messages().size(), 1);
    const QStringList lines = many.prompter.messages()[0].split(QStringLiteral("\r\n"));
    // Heading, path, twenty records and the closing count make 23 lines. Line index 21 is the
    // twentieth bad record: number 21, with Dec 91 + 19 = 110.
    ASSERT_EQ(lines.size(), 23);
    EXPECT_EQ(lines[2], QStringLiteral("Record 2: Dec out of range: 91 (allowed -90 to 90)"));
    EXPECT_EQ(lines[21], QStringLiteral("Record 21: Dec out of range: 110 (allowed -90 to 90)"));
    EXPECT_EQ(lines[22], QStringLiteral("and 5 more."));

    // Nothing good at all: the table the window had stays, the user is told why.
    ASSERT_TRUE(writeBytes(p, sourceFile({source(30, 1)})));
    Fixture none;
    EXPECT_FALSE(none.cat.LoadSources(p));
    EXPECT_FALSE(none.cat.SourceFileLoaded);
    EXPECT_EQ(none.cat.Sources.size(), 1);
    EXPECT_EQ(
        none.prompter.messages(),
        QStringList{heading + "\r\n" + p + "\r\nRecord 1: RA out of range: 30 (allowed 0 to 24)"});
}

// The editor and the tools that address records by their place in the file still refuse
// such a file whole.
TEST(LoadSources, TheWholeFileReaderStillRefusesARecordOffTheSky)
{
    Fixture f;
    const QString p = f.path(QStringLiteral("cat.dat"));
    ASSERT_TRUE(writeBytes(p, sourceFile({source(1, 1), source(25, 2)})));
    // The whole-file reader answers opened = false with the reason in error, even though the file
    // itself can be read. Leaving the record out would shift the place of every record after it.
    // readSourceTable, given the same file, returns the one good record and puts the same text in
    // leftOut.
    const Catalog::SourceFileContent whole = Catalog::readSourceFile(p);
    EXPECT_FALSE(whole.opened);
    EXPECT_EQ(whole.error, QStringLiteral("Record 2: RA out of range: 25 (allowed 0 to 24)"));
    const Catalog::SourceFileContent table = Catalog::readSourceTable(p);
    EXPECT_TRUE(table.opened);
    EXPECT_EQ(table.records.size(), 1);
    EXPECT_EQ(table.leftOut,
              QStringList{QStringLiteral("Record 2: RA out of range: 25 (allowed 0 to 24)")});
}

TEST(LoadSources, UnreadableFileShowsTheErrorAndSwitchesTheLayerOff)
{
    Fixture f;
    // Starts as true, so that false at the end proves the hook was called.
    bool checked = true;
    f.cat.hooks.setShowSourcesChecked = [&](bool c) { checked = c; };
    // A folder exists but cannot be read as a file.
    const QString p = f.path(QStringLiteral("folder.dat"));
    ASSERT_TRUE(QDir().mkpath(p));
    EXPECT_FALSE(f.cat.LoadSources(p));
    ASSERT_EQ(f.prompter.messages().size(), 1);
    // Just the start is compared, since the rest is the reason for the read error.
    EXPECT_TRUE(f.prompter.messages()[0].startsWith(
        QStringLiteral("There was an error loading the catalog source file:\r\n") + p +
        QStringLiteral("\r\n")));
    EXPECT_FALSE(f.cat.SourceFileLoaded);
    // An unreadable file also turns the source layer off, both in the setting and in the menu
    // check mark.
    EXPECT_FALSE(f.cat.ShowSourceSetting);
    EXPECT_FALSE(checked);
}

// The record count is the only limit of a catalogue's size: a file past 256 MiB loads
// whole; one whose records would not fit in the computer's memory is refused with a
// clear message before anything is allocated, and the table stays as it was.
TEST(LoadSources, OnlyTheMemoryLimitsTheSizeOfACatalogue)
{
    Fixture f;
    const QString big = f.path(QStringLiteral("big.dat"));
    // 256 MiB holds 459649 whole records of 584 bytes. Ten more make 459659 records, or 268440856
    // bytes, just past the 268435456 of the limit being ruled out.
    constexpr qint64 kBigRecords = 256LL * 1024 * 1024 / 584 + 10;
    {
        // The inner block closes the file before it is loaded.
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kBigRecords * 584)); // sparse: records of zeros
    }
    // Records of zeros are accepted here: RA 0 and Dec 0 lie within the allowed ranges, so none is
    // left out and no message appears.
    EXPECT_TRUE(f.cat.LoadSources(big));
    EXPECT_EQ(f.cat.Sources.size(), kBigRecords);
    EXPECT_TRUE(f.prompter.messages().isEmpty());
    // Releases the big table and leaves a size of 2, which no load in this test produces, so the
    // last size check shows that the refused file did not touch the table.
    f.cat.Sources = {Catalog::SourceRecord::blank(), Catalog::SourceRecord::blank()};

    const QString huge = f.path(QStringLiteral("huge.dat"));
    // The number of physical pages times the page size gives the installed memory in bytes.
    // Dividing by the size of a record in memory, not by the 584 bytes in the file, and adding one
    // gives the smallest count whose records cannot fit.
    const qint64 memory = qint64(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    const qint64 hugeRecords = memory / qint64(sizeof(Catalog::SourceRecord)) + 1;
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Setting the size writes no record data, so a file larger than memory needs little disk
        // space where the file system supports sparse files.
        ASSERT_TRUE(file.resize(hugeRecords * 584)); // sparse
    }
    EXPECT_FALSE(f.cat.LoadSources(huge));
    ASSERT_EQ(f.prompter.messages().size(), 1);
    EXPECT_TRUE(f.prompter.messages()[0].endsWith(
        QStringLiteral("The file holds %1 records, more than the memory of this computer can hold.")
            .arg(hugeRecords)))
        << f.prompter.messages()[0].toStdString();
    EXPECT_EQ(f.cat.Sources.size(), 2);
    // Removed at once so that the oversized file does not stay until the folder is cleaned up.
    QFile::remove(huge);
}

TEST(InsertSourceRecord, KeepsRaOrderAsTheExamplesShow)
{
    struct Case
    {
        double ra;
        // The returned position counts from 1, because 0 is the answer for "nothing inserted".
        int position;
        QList<double> after;
    };
    // An equal RA goes in front of the existing record, except at the end of the table, where the
    // new one is appended.
    const Case cases[] = {
        {2.0, 2, {1, 2, 2, 3}}, // before the existing RA 2
        {3.0, 4, {1, 2, 3, 3}}, // after the last, whose RA equals it
        {0.5, 1, {0.5, 1, 2, 3}}, {2.5, 3, {1, 2, 2.5, 3}}, {7.0, 4, {1, 2, 3, 7}},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.cat.Sources = {source(1, 10), source(2, 20), source(3, 30)};
        // Dec 45 differs from 10, 20 and 30, so the cases with an equal RA are not refused as
        // duplicates.
        EXPECT_EQ(f.cat.InsertSourceRecord(source(c.ra, 45)), c.position) << "RA " << c.ra;
        EXPECT_EQ(ras(f.cat), c.after) << "RA " << c.ra;
        EXPECT_TRUE(f.cat.SourceFileModified);
        ASSERT_FALSE(f.status.isEmpty());
        EXPECT_EQ(f.status.last(), QStringLiteral("New Record  %1  inserted.").arg(c.position));
    }
}

TEST(InsertSourceRecord, ExactDuplicateIsRefusedButTheNextDoubleIsNot)
{
    Fixture f;
    f.cat.Sources = {source(1, 10), source(2, 20)};
    // A duplicate is judged by RA and Dec together. The extra argument makes this record differ
    // elsewhere, and it is still refused.
    EXPECT_EQ(f.cat.InsertSourceRecord(source(2, 20, 5.0)), 0);
    EXPECT_EQ(f.prompter.messages(),
              QStringList{QStringLiteral("There is already a source at this position.")});
    EXPECT_EQ(f.cat.Sources.size(), 2);
    EXPECT_FALSE(f.cat.SourceFileModified);

    // The next double above 20 differs by about 3.6e-15, so the comparison is exact, with no
    // tolerance. The RA equals that of the last record, so the new one is appended at position 3.
    EXPECT_EQ(f.cat.InsertSourceRecord(source(2, std::nextafter(20.0, 21.0))), 3);
    EXPECT_EQ(f.cat.Sources.size(), 3);
}

TEST(InsertSourceRecord, EmptyRecordDoesNothing)
{
    Fixture f;
    f.cat.Sources = {source(1, 10)};
    // RA 0 with Dec 0 marks an empty record. It returns 0 like a duplicate does, but without a
    // message or status text.
    EXPECT_EQ(f.cat.InsertSourceRecord(source(0, 0)), 0);
    EXPECT_EQ(f.cat.Sources.size(), 1);
    EXPECT_TRUE(f.prompter.asked.empty());
    EXPECT_TRUE(f.status.isEmpty());
    EXPECT_FALSE(f.cat.SourceFileModified);
}

TEST(InsertSourceRecord, AfterAFailedLoadGoesBehindTheEmptyElementAndSavesBoth)
{
    Fixture f;
    f.cat.LoadSources(f.path(QStringLiteral("missing.dat")));
    // The failed load leaves one empty element, which counts as position 1, so the new source
    // becomes number 2.
    EXPECT_EQ(f.cat.InsertSourceRecord(source(5, 5)), 2);
    const QString out = f.path(QStringLiteral("out.dat"));
    EXPECT_TRUE(f.cat.SaveSrcCatAs(out));
    // The empty element is saved as well: the file has two records, 1168 bytes, and the source is
    // the second.
    EXPECT_EQ(readBytes(out), sourceFile({SourceRecord::blank(), source(5, 5)}));
}

TEST(SaveSrcCatAs, EmptyTableIsRefusedAndTheFileLeftAlone)
{
    Fixture f;
    // The message names the file the table was loaded from, not the target of the save.
    f.cat.LoadedSourceFile = QStringLiteral("/data/cat.dat");
    const QString out = f.path(QStringLiteral("out.dat"));
    ASSERT_TRUE(writeBytes(out, "old"));
    EXPECT_FALSE(f.cat.SaveSrcCatAs(out));
    EXPECT_EQ(f.prompter.messages(),
              QStringList{QStringLiteral("The memory loaded copy  of file:\r\n/data/cat.dat\r\n"
                                         "Appears to not contain data!\r\nUpdate Canceled.")});
    // The old content survives, so the table has to be checked before the target is opened for
    // writing.
    EXPECT_EQ(readBytes(out), QByteArray("old"));
}

TEST(SaveSrcCatAs, OverALongerFileLeavesExactlyTheTable)
{
    Fixture f;
    const QString out = f.path(QStringLiteral("out.dat"));
    // Ten records' worth of filler. Writing three records over the start without shortening the
    // file would leave 4088 old bytes behind them.
    ASSERT_TRUE(writeBytes(out, QByteArray(584 * 10, 'z')));
    f.cat.Sources = {source(1, 1), source(2, 2), source(3, 3)};
    EXPECT_TRUE(f.cat.SaveSrcCatAs(out));
    EXPECT_EQ(readBytes(out).size(), 3 * 584);
    EXPECT_EQ(readBytes(out), sourceFile({source(1, 1), source(2, 2), source(3, 3)}));
}

TEST(SaveSrcCatAs, WriteFailureIsReportedAndChangesNothing)
{
    Fixture f;
    f.cat.Sources = {source(1, 1)};
    // The parent folders do not exist, so the file cannot be created.
    const QString out = f.path(QStringLiteral("missing/folder/x.dat"));
    EXPECT_FALSE(f.cat.SaveSrcCatAs(out));
    ASSERT_EQ(f.prompter.messages().size(), 1);
    EXPECT_TRUE(
        f.prompter.messages()[0].startsWith(QStringLiteral("There was an error saving x.dat\r\n")));
    EXPECT_EQ(f.cat.Sources.size(), 1);
}

TEST(SourceFileMenu, PulsarFileInAnyCaseIsRefusedWithTheTwoLineMessage)
{
    // The second spelling changes the case of both name and extension, so the comparison must
    // ignore case in the whole file name.
    for (const QString &name :
         {QStringLiteral("ATNFpulsar.psr"), QStringLiteral("atnfPULSAR.PSR")}) {
        Fixture f;
        f.cat.Sourcefile = QStringLiteral("/keep.dat");
        f.cat.Sources = {source(1, 1)};
        f.cat.SourceFileLoaded = true;
        const QString p = f.path(name);
        // The content is a valid source file, so the name is the sole ground for refusing it.
        ASSERT_TRUE(writeBytes(p, sourceFile({source(9, 9)})));
        // The answer is queued before the click, because the menu handler asks for the file while
        // it runs.
        f.prompter.answer(p);
        f.cat.mnuSourceFileClick();
        EXPECT_EQ(
            f.prompter.messages(),
            QStringList{QStringLiteral("ATNFpulsar.psr is a special radio source file containing "
                                       "all pulsars.\r\nThis file is loaded automatically and "
                                       "need not be loaded as a radio source file.")});
        EXPECT_EQ(f.cat.Sourcefile, QStringLiteral("/keep.dat"));
        EXPECT_EQ(ras(f.cat), QList<double>{1});
        EXPECT_EQ(f.refreshes, 0);
    }
}

TEST(SourceFileMenu, AsksWithTheCatalogueDialogAndCancelChangesNothing)
{
    Fixture f;
    f.cat.Sourcefile = QStringLiteral("/keep.dat");
    // No answer is queued, so the dialog comes back cancelled.
    f.cat.mnuSourceFileClick();
    ASSERT_EQ(f.prompter.asked.size(), 1u);
    EXPECT_EQ(f.prompter.asked[0].kind, ScriptedPrompter::Kind::OpenFile);
    EXPECT_EQ(f.prompter.asked[0].text, QStringLiteral("Select Radio Source Catalog"));
    // For a file dialog the recorded title holds the folder it starts in, and the recorded text
    // holds its caption.
    EXPECT_EQ(f.prompter.asked[0].title, Platform::programPath(QStringLiteral("Catalog")));
    EXPECT_EQ(f.cat.Sourcefile, QStringLiteral("/keep.dat"));
    EXPECT_EQ(f.refreshes, 0);
}

TEST(SourceFileMenu, MissingChoiceIsNotAGoodFile)
{
    Fixture f;
    const QString p = f.path(QStringLiteral("gone.dat"));
    f.prompter.answer(p);
    f.cat.mnuSourceFileClick();
    EXPECT_EQ(f.prompter.messages(),
              QStringList{p + QStringLiteral("\r\ndoes not appear to be a good file.")});
    // Sourcefile takes the choice after the check that the file exists, so a bad choice leaves it
    // as it was.
    EXPECT_TRUE(f.cat.Sourcefile.isEmpty());
}

TEST(SourceFileMenu, LoadsTheChoiceAndAsksForTheMinimumFluxOnlyForANewFile)
{
    Fixture f;
    const QString p = f.path(QStringLiteral("new.dat"));
    ASSERT_TRUE(writeBytes(p, sourceFile({source(4, 4), source(5, 5)})));
    // The question needs two things: a file other than the current one and a minimum flux above
    // zero. This first click has both, and the two later clicks each lack one.
    f.minFlux = 2.0;
    f.prompter.answer(p);
    f.cat.mnuSourceFileClick();
    EXPECT_EQ(f.cat.Sourcefile, p);
    EXPECT_TRUE(f.cat.SourceFileLoaded);
    EXPECT_EQ(ras(f.cat), (QList<double>{4, 5}));
    EXPECT_EQ(f.captions, QStringList{QStringLiteral("Source File: new.dat")});
    EXPECT_EQ(f.minFluxAsks, 1);
    EXPECT_EQ(f.refreshes, 1);

    // The same file again: no new minimum-flux question.
    f.prompter.answer(p);
    f.cat.mnuSourceFileClick();
    EXPECT_EQ(f.minFluxAsks, 1);
    EXPECT_EQ(f.refreshes, 2);

    // A new file with no minimum flux set: no question either.
    const QString q = f.path(QStringLiteral("other.dat"));
    ASSERT_TRUE(writeBytes(q, sourceFile({source(6, 6)})));
    // The hook reads this on the next click, so the file is new but no limit is set.
    f.minFlux = 0.0;
    f.prompter.answer(q);
    f.cat.mnuSourceFileClick();
    EXPECT_EQ(f.minFluxAsks, 1);
}

TEST(SourceFileVanished, IsReportedOnceAndTheTableMarkedUnloaded)
{
    Fixture f;
    const QString p = f.path(QStringLiteral("cat.dat"));
    ASSERT_TRUE(writeBytes(p, sourceFile({source(1, 1)})));
    // LoadSources is called directly here, so the test sets the chosen file itself, as the menu
    // handler would.
    f.cat.Sourcefile = p;
    ASSERT_TRUE(f.cat.LoadSources(p));
    // While the file exists the check returns false and shows nothing.
    EXPECT_FALSE(f.cat.sourceFileVanished());
    ASSERT_TRUE(QFile::remove(p));

    EXPECT_TRUE(f.cat.sourceFileVanished()); // the choice dialog is cancelled
    EXPECT_FALSE(f.cat.SourceFileLoaded);
    // The file is still missing, but the first call marked the table as unloaded, and that stops
    // the report from being repeated on later calls.
    EXPECT_FALSE(f.cat.sourceFileVanished());
    EXPECT_FALSE(f.cat.sourceFileVanished());
    const QStringList shown = f.prompter.messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("The Radio Source Catalog:\r\n") + p +
                            QStringLiteral("\r\nWas not found."));
    // One message and one file dialog, both from the first call.
    ASSERT_EQ(f.prompter.asked.size(), 2u);
    EXPECT_EQ(f.prompter.asked[1].kind, ScriptedPrompter::Kind::OpenFile);
}

TEST(ConvertSrcII, OldRecordsBecomeNewOnesInOrder)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // Builds an old record of 120 bytes: five floats at offsets 0, 4, 8, 12 and 16, then 100 bytes
    // of comment. The values 111 and 222 are markers that would show up if the converter took the
    // flux from the wrong offset.
    auto oldRecord = [](float ra, float dec, float flux, const QByteArray &comment) {
        QByteArray b(120, '\0');
        auto put = [&](int off, float v) {
            // The float's bits are copied into an integer so that they can be stored in
            // little-endian order whatever the byte order of the machine.
            quint32 bits = 0;
            std::memcpy(&bits, &v, 4);
            qToLittleEndian<quint32>(bits, b.data() + off);
        };
        put(0, ra);
        put(4, dec);
        put(8, 111.0f);
        put(12, 222.0f);
        put(16, flux);
        // Padding and cutting give exactly 100 bytes, so the copy below neither reads past the
        // text nor writes past the record.
        const QByteArray c = comment.leftJustified(100, ' ', true);
        std::memcpy(b.data() + 20, c.constData(), 100);
        return b;
    };
    const QString oldPath = dir.filePath(QStringLiteral("src.dat"));
    const QString newPath = dir.filePath(QStringLiteral("srcii.dat"));
    // The numbers are exact in binary, such as 1.5 and -20.25, so going from float to double loses
    // nothing and the checks can use plain equality.
    ASSERT_TRUE(writeBytes(oldPath, oldRecord(1.5f, -20.25f, 12.5f, "3C 10 F = 408 MHz") +
                                        oldRecord(2.75f, 30.5f, 7.0f, "no frequency here")));
    // The target already holds five records of filler. Reading back two records and no partial
    // bytes shows that it was replaced, not appended to or partly overwritten.
    ASSERT_TRUE(writeBytes(newPath, QByteArray(584 * 5, 'q')));
    ASSERT_TRUE(SourceCatalog::ConvertSrcII(oldPath, newPath));

    const Catalog::SourceFileContent out = Catalog::readSourceFile(newPath);
    ASSERT_EQ(out.records.size(), 2);
    EXPECT_EQ(out.partialBytes, 0);
    const SourceRecord &a = out.records[0];
    EXPECT_EQ(a.RA, 1.5);
    EXPECT_EQ(a.Dec, -20.25);
    EXPECT_EQ(a.Epoch, 2000.0);
    EXPECT_EQ(a.Flux[0], 12.5);
    // The frequency comes from the text "F = 408 MHz" in the comment, since it is not among the
    // values checked from the old record's numbers.
    EXPECT_EQ(a.Freq[0], 408.0);
    // The text stays whole, and its padding grows from 100 to the 400 characters of a new comment.
    EXPECT_EQ(a.Comment, QStringLiteral("3C 10 F = 408 MHz").leftJustified(400, u' '));
    const SourceRecord &b = out.records[1];
    EXPECT_EQ(b.Freq[0], 0.0) << "a record without F = does not inherit a frequency";
    EXPECT_EQ(b.Flux[0], 7.0);
    EXPECT_TRUE(prompter.asked.empty());
}

TEST(ConvertSrcII, MissingOldFileIsReportedAndWritesNothing)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    const QString newPath = dir.filePath(QStringLiteral("srcii.dat"));
    EXPECT_FALSE(SourceCatalog::ConvertSrcII(dir.filePath(QStringLiteral("src.dat")), newPath));
    EXPECT_EQ(prompter.messages().size(), 1);
    // A failed conversion must not leave an empty new file behind, so the old file has to be
    // opened before the new one is created.
    EXPECT_FALSE(QFile::exists(newPath));
}
