// File names, the hour index, the sort and the format file of the catalogue import.
#include "ImportTestSupport.h"

#include "catalog/import/CatalogImportNames.h"
#include "catalog/import/FormatFile.h"
#include "catalog/import/HourIndex.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace CatalogImport;
using Catalog::SourceRecord;

namespace {

// Only RA and Dec are set. The default Dec of 10 keeps a record made with RA 0 from being the RA
// 0, Dec 0 pair that the hour index treats as a bad record.
SourceRecord at(double ra, double dec = 10.0)
{
    SourceRecord r;
    r.RA = ra;
    r.Dec = dec;
    return r;
}

// Keeps the RAs in the order given and does not sort them, so a test of the index must pass them
// ascending itself, while the sort tests pass them out of order.
QVector<SourceRecord> records(std::initializer_list<double> ras)
{
    QVector<SourceRecord> out;
    for (double ra : ras)
        out << at(ra);
    return out;
}

// Builds the expected index text: a blank, the number, a blank and CR LF, so lines({1, 12}) gives
// " 1 \r\n 12 \r\n".
QByteArray lines(std::initializer_list<int> numbers)
{
    QByteArray text;
    for (int n : numbers)
        text += ' ' + QByteArray::number(n) + " \r\n";
    return text;
}

} // namespace

// The dot of a folder such as /data.old must not be taken for the start of an extension. Within
// the file name the functions cut at different dots: for cat.v2.txt the format name stops at the
// first (cat.FMT), the output and index names at the last (cat.v2_HL.dat, cat.v2.IDX).
TEST(ImportNames, DerivedFromTheFileNamePartOnly)
{
    struct Case
    {
        const char *in, *format, *output, *index;
    };
    // The last row shows that an existing _HL is not recognised: another one is appended for the
    // output. The index name keeps the _HL it finds, so the index of an output catalogue is
    // cat_HL.IDX and not cat.IDX.
    const Case cases[] = {
        {"/data/list.txt", "/data/list.FMT", "/data/list_HL.dat", "/data/list.IDX"},
        {"/data.old/list.txt", "/data.old/list.FMT", "/data.old/list_HL.dat", "/data.old/list.IDX"},
        {"/data.old/list", "/data.old/list.FMT", "/data.old/list_HL.dat", "/data.old/list.IDX"},
        {"/d/cat.v2.txt", "/d/cat.FMT", "/d/cat.v2_HL.dat", "/d/cat.v2.IDX"},
        {"/d/cat_HL.dat", "/d/cat_HL.FMT", "/d/cat_HL_HL.dat", "/d/cat_HL.IDX"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(formatFileName(QString::fromLatin1(c.in)), QString::fromLatin1(c.format));
        EXPECT_EQ(outputFileName(QString::fromLatin1(c.in)), QString::fromLatin1(c.output));
        EXPECT_EQ(indexFileName(QString::fromLatin1(c.in)), QString::fromLatin1(c.index));
    }
}

// A result of -1 means that the text gives no usable year. A lone letter stands for its standard
// year, B for 1950 and J for 2000, in either case. A letter before a year is dropped, with or
// without a blank between, but another letter or trailing text spoils the whole entry, and so does
// a year out of range such as 3000.
TEST(ImportNames, EpochTexts)
{
    const std::pair<const char *, double> cases[] = {
        {"2000", 2000},     {" 1950 ", 1950}, {"1975", 1975}, {"B1950", 1950},
        {"J2000", 2000},    {"b 1950", 1950}, {"B", 1950},    {"j", 2000},
        {"1950.5", 1950.5}, {"", -1},         {"abc", -1},    {"0", -1},
        {"3000", -1},       {"-2000", -1},    {"X1950", -1},  {"1950abc", -1},
    };
    // Comparing doubles exactly is fine here, because whole years and 1950.5 have exact binary
    // values.
    for (const auto &[text, year] : cases)
        EXPECT_EQ(epochYear(QString::fromLatin1(text)), year) << text;
}

// The first line is 1, and each following line holds the 1-based number of the first record at or
// past the next full hour. The last line is the record count. For RAs 0.5, 5.2 and 5.7, hour 0
// gives 1, hours 1 to 5 give 2, and the count 3 closes the text.
TEST(HourIndex, LinesOfSortedCatalogues)
{
    struct Case
    {
        QVector<SourceRecord> list;
        QByteArray want;
    };
    const Case cases[] = {
        {records({0.5, 5.2, 5.7}), lines({1, 2, 2, 2, 2, 2, 3})},
        {records({0.5, 0.7, 5.2}), lines({1, 3, 3})},
        {records({0.5}), lines({1, 1})},
        {records({3.5}), lines({1, 1, 1})},
        {records({0.1, 1.1, 2.1, 2.2}), lines({1, 2, 3, 4})},
        // A bad record (RA 0, Dec 0) belongs to no hour of its own.
        {QVector<SourceRecord>{at(0, 0), at(2.5), at(2.7)}, lines({1, 2, 2, 3})},
        {{}, lines({1, 0})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hourIndexText(c.list), c.want) << c.want.toStdString();
}

// Guards the step from one digit to two: the number grows the line from three characters to four
// before CR LF, with no padding to a fixed width.
TEST(HourIndex, TwelfthRecordLineHoldsFourCharacters)
{
    QVector<SourceRecord> list;
    // Eleven records from 0.1 to 0.2 fill hour 0, so record 12 is the first one past it.
    for (int i = 0; i < 11; ++i)
        list << at(0.1 + i * 0.01);
    // An RA of exactly 7.0 counts as hour 7, so record 12 is the answer for hours 1 to 7.
    list << at(7.0) << at(7.5);
    const QByteArray text = hourIndexText(list);
    EXPECT_TRUE(text.startsWith(" 1 \r\n 12 \r\n 12 \r\n"));
    EXPECT_TRUE(text.endsWith(" 12 \r\n 13 \r\n"));
    // One line for hour 0, seven for hours 1 to 7 and one for the record count.
    EXPECT_EQ(text.count("\r\n"), 1 + 7 + 1);
}

TEST(HourIndex, EndsAtHour24WhateverTheRAs)
{
    // Non-finite and far too large RAs must neither hang the scan nor add hours past 24.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The lists mix a huge finite value, NaN, infinity and plain RAs past 24, since each can
    // defeat a comparison in its own way: NaN compares false with any number, and infinity stays
    // above whatever hour is reached.
    for (const auto &list : {records({0.5, 1e300, 1e300}), records({0.5, nan, 2.5, 3.0}),
                             records({0.5, inf, inf}), records({0.5, 30.0, 40.0})}) {
        const QByteArray text = hourIndexText(list);
        // At most 25 hour lines, 0 to 24, plus the count line.
        EXPECT_LE(text.count("\r\n"), 26);
        // The count covers the whole list, including records that the scan passed over or never
        // reached.
        EXPECT_TRUE(text.endsWith(' ' + QByteArray::number(list.size()) + " \r\n"));
    }
    // A non-finite RA is passed over like a bad record.
    EXPECT_EQ(hourIndexText(records({0.5, nan, 2.5, 3.0})), lines({1, 3, 3, 4, 4}));
}

// Covers the path from file to file: the catalogue is read back from its encoded records, and the
// index goes to the name that indexFileName derives, in the same folder.
TEST(HourIndex, WrittenBesideTheCatalogueAndFailuresReported)
{
    QTemporaryDir dir;
    const QString catalog = dir.filePath("cat_HL.dat");
    // The encoded records follow each other with nothing between them. They must already be in RA
    // order, as the expected index relies on it.
    ASSERT_TRUE(
        ImportTest::writeBytes(catalog, at(0.5).encode() + at(5.2).encode() + at(5.7).encode()));
    QString error;
    ASSERT_TRUE(writeHourIndex(catalog, &error)) << error.toStdString();
    EXPECT_EQ(ImportTest::readBytes(dir.filePath("cat_HL.IDX")), lines({1, 2, 2, 2, 2, 2, 3}));

    // The index cannot be written where a folder stands: reported, not passed over.
    const QString blocked = dir.filePath("blocked_HL.dat");
    ASSERT_TRUE(ImportTest::writeBytes(blocked, at(0.5).encode()));
    // A folder that already has the index's name makes opening that name for writing fail on any
    // platform, without changing permissions.
    ASSERT_TRUE(QDir(dir.path()).mkdir("blocked_HL.IDX"));
    // Cleared so that the check below proves that the failing call itself set the text.
    error.clear();
    EXPECT_FALSE(writeHourIndex(blocked, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(writeHourIndex(dir.filePath("missing_HL.dat"), &error));
}

// The sort works in place and returns true when it ran to the end, false when the callback stopped
// it.
TEST(SortByRA, AscendingAndStable)
{
    QVector<SourceRecord> list = records({5, 1, 3});
    EXPECT_TRUE(sortByRA(list));
    EXPECT_EQ(list[0].RA, 1);
    EXPECT_EQ(list[1].RA, 3);
    EXPECT_EQ(list[2].RA, 5);

    // Three records share RA 2 and are told apart by Dec. They must come out as 1, 2, 3, the order
    // they went in, behind the record with RA 1.
    QVector<SourceRecord> same{at(2, 1), at(1, 5), at(2, 2), at(2, 3)};
    EXPECT_TRUE(sortByRA(same));
    EXPECT_EQ(same[0].Dec, 5);
    EXPECT_EQ(same[1].Dec, 1);
    EXPECT_EQ(same[2].Dec, 2);
    EXPECT_EQ(same[3].Dec, 3);

    QVector<SourceRecord> one = records({7});
    int steps = 0;
    // With a single record there is nothing to move, so the callback is not called at all.
    EXPECT_TRUE(sortByRA(one, [&](int, bool) { return ++steps > 0; }));
    EXPECT_EQ(steps, 0);

    // A stop leaves the order reached so far.
    QVector<SourceRecord> stopped = records({3, 2, 1});
    // The callback refuses at once, yet 3 and 2 have already changed places: the step is done
    // before the answer is acted on. The record with RA 1 has not reached the front, so after a
    // false result the list must not be used as sorted.
    EXPECT_FALSE(sortByRA(stopped, [](int, bool) { return false; }));
    EXPECT_EQ(stopped[0].RA, 2);
    EXPECT_EQ(stopped[1].RA, 3);
}

// ---- format files ----------------------------------------------------------------------

namespace {

// A set of boxes that passes the checks and gives ten fields: seven for the position, then NAME,
// S408 and Type. The boxes between S408 and Type stay empty, to show that gaps are skipped. The
// blank before 50 must be tolerated as well.
FormatCreatorBoxes fullBoxes(const QString &catalog)
{
    FormatCreatorBoxes b = ImportTest::positionBoxes(catalog, 4);
    b.txtName[1] = "S408";
    b.txtCol[1] = "31-36";
    b.txtName[7] = "Type";
    b.txtCol[7] = "45-50";
    b.txtRecLen = " 50";
    return b;
}

} // namespace

// Each case changes the passing boxes in one respect, and the first message reported is compared
// exactly.
TEST(FormatFile, CreatorChecksInOrder)
{
    struct Case
    {
        std::function<void(FormatCreatorBoxes &)> change;
        const char *message; // nullptr: passes
    };
    // The limits are tested on both sides: record length 11 fails and 12 passes, 32767 passes and
    // 32768 fails. Length 12 passes although Type ends at column 50, so the length is not compared
    // with the field columns. Messages quote the number as typed, such as 1e300 or 5e9.
    const Case cases[] = {
        {[](FormatCreatorBoxes &) {}, nullptr},
        {[](FormatCreatorBoxes &b) {
             // Minutes and seconds may be missing together. Clearing the minutes alone, as cases
             // further down do, leaves seconds without minutes and is refused.
             b.txtRAM.clear(), b.txtRAS.clear(), b.txtDECM.clear(), b.txtDES.clear();
         },
         nullptr},
        {[](FormatCreatorBoxes &b) { b.txtRAH = "  "; }, "Incomplete RA info."},
        {[](FormatCreatorBoxes &b) { b.txtRAM.clear(); }, "Incomplete RA info."},
        {[](FormatCreatorBoxes &b) { b.txtDecSign.clear(); }, "Incomplete DECL info."},
        {[](FormatCreatorBoxes &b) { b.txtDecD.clear(); }, "Incomplete DECL info."},
        {[](FormatCreatorBoxes &b) { b.txtDECM.clear(); }, "Incomplete DECL info."},
        {[](FormatCreatorBoxes &b) { b.txtRecLen = "11"; }, "The Record Length looks to small."},
        {[](FormatCreatorBoxes &b) { b.txtRecLen = "12"; }, nullptr},
        {[](FormatCreatorBoxes &b) { b.txtEpoch = "1975"; }, nullptr},
        {[](FormatCreatorBoxes &b) { b.txtEpoch = "B1950"; }, nullptr},
        {[](FormatCreatorBoxes &b) { b.txtEpoch = "19"; },
         "The Epoch is not a year between 1800 and 2200."},
        {[](FormatCreatorBoxes &b) { b.txtName[3].clear(), b.txtCol[3] = "40-41"; },
         "Field Name not supplied for a field where the columns were designated."},
        {[](FormatCreatorBoxes &b) { b.txtName[3] = "   ", b.txtCol[3] = "40-41"; },
         "Field Name not supplied for a field where the columns were designated."},
        {[](FormatCreatorBoxes &b) { b.txtName[3] = "Extra", b.txtCol[3] = " "; },
         "Columns not supplied where a Field Name was designated."},
        // Nothing is written that the import window would refuse to read.
        {[](FormatCreatorBoxes &b) { b.txtRecLen = "32767"; }, nullptr},
        {[](FormatCreatorBoxes &b) { b.txtRecLen = "32768"; },
         "Record Length out of range: 32768 (allowed 0 to 32767)"},
        {[](FormatCreatorBoxes &b) { b.CatalogRecords = 2147483648LL; },
         "Number of Records out of range: 2147483648 (allowed 0 to 2147483647)"},
        {[](FormatCreatorBoxes &b) { b.txtName[3] = "Extra", b.txtCol[3] = "40-1e300"; },
         "Column out of range: 1e300 (allowed -1000000 to 1000000)"},
        {[](FormatCreatorBoxes &b) { b.txtName[3] = "Extra", b.txtCol[3] = "4041"; },
         "No column range in the line \"4041\" of field Extra"},
        {[](FormatCreatorBoxes &b) { b.txtRAS = "5e9-6"; },
         "Column out of range: 5e9 (allowed -1000000 to 1000000)"},
    };
    int i = 0;
    for (const Case &c : cases) {
        // A fresh copy for each case, so no change carries over to the next.
        FormatCreatorBoxes b = fullBoxes("/d/list.txt");
        c.change(b);
        const std::optional<QString> got = checkCreatorBoxes(b);
        if (c.message)
            EXPECT_EQ(got.value_or("(passes)"), QString::fromLatin1(c.message)) << "case " << i;
        else
            EXPECT_FALSE(got.has_value()) << "case " << i << ": " << got->toStdString();
        ++i;
    }
}

// Follows one set of boxes through the text, the file, the parsed content and the grid, so that a
// change to the writer that the reader does not share shows up here.
TEST(FormatFile, WrittenTextAndReadBackIntoTheGrid)
{
    QTemporaryDir dir;
    FormatCreatorBoxes b = fullBoxes(dir.filePath("list.txt"));
    const QByteArray text = formatFileText(b);
    // The catalogue is named without its folder, the epoch line is J because the epoch box was
    // left at its default, and the field count 10 covers filled boxes only.
    EXPECT_EQ(text, QByteArray("Number of Catalogs\r\n1\r\nCatalog Names\r\nlist.txt\r\n"
                               "Record; Length\r\n 50 \r\nNumber of Records\r\n 4 \r\n"
                               "Number of Fields\r\n 10 \r\nNumber of Epochs\r\n1\r\nJ\r\n"
                               "Sorted By RA\r\n"
                               "RAH J\r\n10-11\r\nRAM J\r\n13-14\r\nRAS J\r\n16-19\r\n"
                               "DE- J\r\n21-21\r\nDED J\r\n22-23\r\nDEM J\r\n25-26\r\n"
                               "DES J\r\n28-29\r\nNAME\r\n01-08\r\nS408\r\n31-36\r\n"
                               "Type\r\n45-50\r\n"));
    const QString path = dir.filePath("list.FMT");
    ASSERT_TRUE(ImportTest::writeBytes(path, text));

    FormatFileContent f;
    QString error;
    ASSERT_TRUE(readFormatFile(path, f, &error)) << error.toStdString();
    EXPECT_EQ(f.CatalogNames, QStringList{"list.txt"});
    // The record length is kept twice: the line as it stood, blanks included, and the parsed
    // number.
    EXPECT_EQ(f.recLenLine, " 50 ");
    EXPECT_EQ(f.RecLen, 50);
    EXPECT_EQ(f.NumRecords, 4);
    EXPECT_EQ(f.NumFields, 10);
    EXPECT_EQ(f.text, Platform::Cp1252::decode(text));

    FieldGrid g;
    QString numFields;
    // A value that cannot come out of this file, so the check for 2000 proves that the transfer
    // overwrote it.
    QString epoch = "1234";
    transferFormat(f, g, numFields, epoch);
    EXPECT_EQ(numFields, " 10");
    EXPECT_EQ(epoch, "2000");
    // S408 is recognised as a flux by its name. Type matches no known field and becomes NOT USED,
    // but still takes a row.
    const char *types[] = {"RA HR",    "RA MIN",   "RA SEC",   "DECL SIGN", "DECL DEG",
                           "DECL MIN", "DECL SEC", "CAT NAME", "FLUX",      "NOT USED"};
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(fieldTypeName(g[row].type), QString::fromLatin1(types[row])) << row;
    EXPECT_EQ(g[0].name, "RAH J");
    EXPECT_EQ(g[0].start, " 10");
    EXPECT_EQ(g[0].end, " 11");
    // The columns pass through numbers: "01-08" in the file comes back as 1 and 8 without the
    // zeros, each with a leading blank.
    EXPECT_EQ(g[7].start, " 1");
    EXPECT_EQ(g[7].end, " 8");
    EXPECT_EQ(g[9].name, "Type");
    // Rows after the last field have type -1, meaning that no type is chosen.
    EXPECT_EQ(g[10].type, -1);
}

// A year other than 2000 or 1950 must survive the round trip as itself and not be rounded to the
// nearer letter. The field names still carry a letter, B for 1975, and must be recognised with it.
TEST(FormatFile, EpochKeptAsAYear)
{
    QTemporaryDir dir;
    FormatCreatorBoxes b = fullBoxes(dir.filePath("old.txt"));
    b.txtEpoch = "1975";
    const QString path = dir.filePath("old.FMT");
    ASSERT_TRUE(ImportTest::writeBytes(path, formatFileText(b)));
    FormatFileContent f;
    QString error;
    ASSERT_TRUE(readFormatFile(path, f, &error));
    FieldGrid g;
    QString numFields, epoch;
    transferFormat(f, g, numFields, epoch);
    EXPECT_EQ(epoch, "1975");
    EXPECT_EQ(fieldTypeName(g[0].type), "RA HR");
    EXPECT_EQ(g[0].name, "RAH B");

    // Files that hold the letter read as before.
    f.Epochs = QStringList{"B"};
    // Epoch and grid are emptied first, so that values left from the 1975 transfer cannot satisfy
    // the checks.
    epoch.clear();
    g = {};
    transferFormat(f, g, numFields, epoch);
    EXPECT_EQ(epoch, "1950");
    EXPECT_EQ(fieldTypeName(g[0].type), "RA HR");
}

// The epoch line: "J" for 2000 and "B" for 1950, as the letters the import reads; any
// other year as its number. Both forms read back to the year, the year lines of files
// written before included.
TEST(FormatFile, EpochLineLettersAndYears)
{
    struct Case
    {
        const char *box;
        const char *line;
        const char *readBack;
        // The letter ending the position field names. It can differ from the epoch line: 1975 is
        // written as a number there, while the fields are named RAH B and so on.
        const char *fieldLetter;
    };
    const Case cases[] = {
        {"2000", "J", "2000", "J"}, {"2000.0", "J", "2000", "J"},  {" 2000 ", "J", "2000", "J"},
        {"1950", "B", "1950", "B"}, {"1975", "1975", "1975", "B"}, {"J", "J", "2000", "J"},
        {"B", "B", "1950", "B"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        FormatCreatorBoxes b = fullBoxes(dir.filePath("e.txt"));
        b.txtEpoch = QString::fromLatin1(c.box);
        ASSERT_FALSE(checkCreatorBoxes(b).has_value());
        const QByteArray text = formatFileText(b);
        EXPECT_TRUE(text.contains("Number of Epochs\r\n1\r\n" + QByteArray(c.line) +
                                  "\r\nSorted By RA\r\n"))
            << text.toStdString();
        // RAH stands for the other position fields here.
        EXPECT_TRUE(text.contains("RAH " + QByteArray(c.fieldLetter) + "\r\n"));
        const QString path = dir.filePath("e.FMT");
        ASSERT_TRUE(ImportTest::writeBytes(path, text));
        FormatFileContent f;
        QString error;
        ASSERT_TRUE(readFormatFile(path, f, &error)) << error.toStdString();
        FieldGrid g;
        QString numFields, epoch = "1234";
        transferFormat(f, g, numFields, epoch);
        EXPECT_EQ(epoch, QString::fromLatin1(c.readBack));
    }
    // A file written with the year as its epoch line still reads.
    FormatFileContent old;
    // Only the epoch is filled in. The transfer must cope with content that holds no fields.
    old.Epochs = QStringList{"2000"};
    FieldGrid g;
    QString numFields, epoch = "1234";
    transferFormat(old, g, numFields, epoch);
    EXPECT_EQ(epoch, "2000");
}

// The fields come in nearly reversed. The grid is filled by type: RA, declination, name, then the
// fluxes, then the unused fields, the last two groups in file order. So S408 comes before S1.4,
// and Type before S4.
TEST(FormatFile, GridPassesFollowTheTypesNotTheFileOrder)
{
    FormatFileContent f;
    f.Epochs = QStringList{"J"};
    // Names are matched regardless of case and outer blanks, yet reach the grid unchanged, as "
    // RAH J " and "de- j" show. S1.4 counts as a flux, while S4 does not.
    const QStringList names{"Type",  "S408",  "NAME",  "DES J",   "DEM J", "DED J",
                            "de- j", "RAS J", "RAM J", " RAH J ", "S4",    "S1.4"};
    // The three lists run in parallel, one entry per field, and NumFields must agree with their
    // length.
    for (int i = 0; i < names.size(); ++i) {
        f.FieldNames << names[i];
        f.FieldStart << i + 1;
        f.FieldLen << 1;
    }
    f.NumFields = static_cast<int>(names.size());
    FieldGrid g;
    QString numFields, epoch;
    transferFormat(f, g, numFields, epoch);
    const char *types[] = {"RA HR",    "RA MIN",   "RA SEC", "DECL SIGN", "DECL DEG", "DECL MIN",
                           "DECL SEC", "CAT NAME", "FLUX",   "FLUX",      "NOT USED", "NOT USED"};
    const char *order[] = {" RAH J ", "RAM J", "RAS J", "de- j", "DED J", "DEM J",
                           "DES J",   "NAME",  "S408",  "S1.4",  "Type",  "S4"};
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ(fieldTypeName(g[row].type), QString::fromLatin1(types[row])) << row;
        EXPECT_EQ(g[row].name, QString::fromLatin1(order[row])) << row;
    }
}

TEST(FormatFile, DamagedFilesAreRefused)
{
    QTemporaryDir dir;
    // The head stops just before the number of fields, so that each case can supply its own. The
    // catalogue name carries a path on purpose: the reader must cut it down to list.txt.
    const QByteArray head = "Number of Catalogs\r\n1\r\nCatalog Names\r\n../../etc/list.txt\r\n"
                            "Record; Length\r\n50\r\nNumber of Records\r\n4\r\n"
                            "Number of Fields\r\n";
    // The last line, "10-11" with CR LF, is 7 characters long. Cases that need other columns cut
    // off exactly those 7 and append their own, so a change to this line must keep that count in
    // step.
    const QByteArray tail = "Number of Epochs\r\n1\r\nJ\r\nSorted By RA\r\nRAH J\r\n10-11\r\n";
    // The sound beginning with one field announced. Cases copy it before calling replace, which
    // changes the array it is called on.
    const QByteArray fields = head + " 1 \r\n";
    struct Case
    {
        QByteArray text;
        bool reads;
        const char *error = nullptr; // the exact message, where it names a number
    };
    // Accepted cases sit right on the limits, with refused ones just past them. Numbers such as
    // 5e27 and -2147483649 must be checked before they are narrowed to int, or they could wrap
    // into the allowed range. Where no message is given, any non-empty error will do.
    const Case cases[] = {
        {head + " 1 \r\n" + tail, true},
        {head + "1\r\n" + tail, true},    // a number line without its blanks
        {head + " 2 \r\n" + tail, false}, // announces more entries than it holds
        {head + " -3 \r\n" + tail, false, "Number of Fields out of range: -3 (allowed 0 to 32767)"},
        {head + " 5e27 \r\n" + tail, false,
         "Number of Fields out of range: 5e27 (allowed 0 to 32767)"},
        {head + " 32768 \r\n" + tail, false,
         "Number of Fields out of range: 32768 (allowed 0 to 32767)"},
        {head + " 1 \r\n" + tail.left(tail.size() - 7) + "1011\r\n", false}, // no range
        {QByteArray(fields).replace("Length\r\n50", "Length\r\n32767") + tail, true},
        {QByteArray(fields).replace("Length\r\n50", "Length\r\n1e300") + tail, false,
         "Record Length out of range: 1e300 (allowed 0 to 32767)"},
        {QByteArray(fields).replace("Records\r\n4", "Records\r\n2147483647") + tail, true},
        {QByteArray(fields).replace("Records\r\n4", "Records\r\n2147483648") + tail, false,
         "Number of Records out of range: 2147483648 (allowed 0 to 2147483647)"},
        {fields + tail.left(tail.size() - 7) + "1000000-1000000\r\n", true},
        {fields + tail.left(tail.size() - 7) + "10-1e300\r\n", false,
         "Column out of range: 1e300 (allowed -1000000 to 1000000)"},
        {"Number of Catalogs\r\n99999\r\n", false},
        {"Number of Catalogs\r\n-2147483649\r\n", false,
         "Number of Catalogs out of range: -2147483649 (allowed 0 to 2147483647)"},
        {"Number of Catalogs\r\n1\r\nCatalog Names\r\nlist.txt\r\nRecord; Length\r\n50\r\n"
         "Number of Records\r\n4\r\nNumber of Fields\r\n0\r\nNumber of Epochs\r\n1e10\r\n",
         false, "Number of Epochs out of range: 1e10 (allowed 0 to 2147483647)"},
        {QByteArray(), false},
    };
    int i = 0;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString("f%1.FMT").arg(i));
        ASSERT_TRUE(ImportTest::writeBytes(path, c.text));
        FormatFileContent f;
        // A marker value that none of the files holds, used below to see whether a refused read
        // touched the content.
        f.NumFields = 7;
        QString error;
        EXPECT_EQ(readFormatFile(path, f, &error), c.reads) << "case " << i;
        if (c.reads) {
            // A catalogue name never leads out of the folder of the catalogue chosen.
            EXPECT_EQ(f.CatalogNames, QStringList{"list.txt"});
        } else {
            EXPECT_FALSE(error.isEmpty()) << "case " << i;
            EXPECT_EQ(f.NumFields, 7) << "case " << i; // a refused file changes nothing
            if (c.error) {
                EXPECT_EQ(error.toStdString(), c.error) << "case " << i;
            }
        }
        ++i;
    }
}
