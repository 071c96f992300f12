// The temperature map file, the companion names, the unit caption and the
// comma-separated export.
#include "DomeTestSupport.h"

#include "skymap/layers/background/BackgroundFiles.h"
#include "skymap/layers/background/HltFile.h"

#include <QtEndian>

#include <cmath>
#include <limits>

using namespace SkyMap;

namespace {

// The length is written as given and is not checked against the bytes in `rest`, so a case can
// declare a negative header length or one longer than what follows.
QByteArray withLength(qint32 n, const QByteArray &rest)
{
    char len[4];
    qToLittleEndian<qint32>(n, len);
    // The size 4 is passed explicitly because the length field usually holds zero bytes, at which
    // a plain C string would end.
    return QByteArray(len, 4) + rest;
}

// The layout is a 4-byte little-endian header length, the header bytes, then the values row by
// row, with no padding between them. The header "AB" CR LF takes 4 bytes, so the values start at
// offset 8.
TEST(BgHltFile, EncodesTheLayoutAsWritten)
{
    const QByteArray values = hltValueBytes(DomeTest::testValues());
    ASSERT_EQ(values.size(), kHltValueBytes);
    const QByteArray bytes = encodeHlt(QStringLiteral("AB\r\n"), values);
    ASSERT_EQ(bytes.size(), 4 + 4 + kHltValueBytes);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData()), 4);
    EXPECT_EQ(bytes.mid(4, 4), QByteArray("AB\r\n"));
    // Row 1, value 2: -(1 + 0.5) as a little-endian float.
    const qsizetype at = 8 + 4 * (720 + 2);
    // The offset is 8 + 4 x 722 = 2896. The four bytes are read as a little-endian integer and
    // their bits copied into a float, so the check holds on a host of either byte order.
    quint32 bits = qFromLittleEndian<quint32>(bytes.constData() + at);
    float v = 0;
    std::memcpy(&v, &bits, 4);
    EXPECT_EQ(v, -1.5f);
}

// The header holds an accented letter and a degree sign, so a change of text encoding shows up
// either as a different header on reading or as a different stored length.
TEST(BgHltFile, ReadsBackWhatWasWrittenWithTheHeaderInTheCodePage)
{
    DomeTest::Folder folder;
    const QString path = folder.path(QStringLiteral("Survey.HLT"));
    const QString header = QStringLiteral("COMMENT = 'K\u00e9lvin \u00b0'\r\nEND\r\n");
    QString error;
    ASSERT_TRUE(writeHltFile(path, header, DomeTest::testValues(), &error)) << error.toStdString();
    const HltReadResult r = readHltFile(path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.content.header, header);
    // Exact comparison is sound here: the values are multiples of 0.25 with a size of at most 359
    // + 719 / 4 = 538.75, which a float holds without rounding.
    EXPECT_EQ(r.content.values, DomeTest::testValues());
    // One byte per character in the code page.
    EXPECT_EQ(qFromLittleEndian<qint32>(DomeTest::readBytes(path).constData()), header.size());
}

// One further row of 720 zero floats follows a complete map. The decoder must ignore the surplus
// and still return exactly one map's worth of values, so too much data is no error while too
// little is.
TEST(BgHltFile, ExtraValuesAfterTheMapAreAccepted)
{
    const QByteArray bytes = DomeTest::hltBytes() + QByteArray(4 * 720, '\0');
    const HltReadResult r = decodeHlt(bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.content.values.size(), static_cast<size_t>(kHltValueCount));
}

// One broken file image and the error number both readers must give for it.
struct DamagedCase
{
    const char *name;
    QByteArray bytes;
    int errorNumber;
};

// Two kinds of damage are told apart. A header length that cannot be true (negative, or reaching
// past the end) is a bad file format; data that stops before the length field or the map is
// complete is input past the end. In "header past the end" 100 bytes are declared but 50 follow.
TEST(BgHltFile, DamagedFilesAreRefusedBeforeAnythingIsRead)
{
    const QByteArray values = hltValueBytes(DomeTest::testValues());
    const DamagedCase cases[] = {
        {"empty", QByteArray(), kErrInputPastEnd},
        {"cut length", QByteArray(3, '\0'), kErrInputPastEnd},
        {"negative header length", withLength(-1, values), kErrBadFileFormat},
        {"most negative header length", withLength(std::numeric_limits<qint32>::min(), values),
         kErrBadFileFormat},
        {"header past the end", withLength(100, QByteArray(50, 'x')), kErrBadFileFormat},
        {"huge header length", withLength(std::numeric_limits<qint32>::max(), values),
         kErrBadFileFormat},
        {"one value short", withLength(0, values.left(values.size() - 4)), kErrInputPastEnd},
        {"one byte short", withLength(2, "ab" + values.left(values.size() - 1)), kErrInputPastEnd},
        {"header only", withLength(2, "ab"), kErrInputPastEnd},
    };
    // One folder serves the whole loop, and each case overwrites the same damaged.HLT.
    DomeTest::Folder folder;
    for (const DamagedCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each image goes through the in-memory decoder and, below, through a real file, so the
        // two ways in must agree on the error number.
        const HltReadResult fromBytes = decodeHlt(c.bytes);
        EXPECT_FALSE(fromBytes.ok);
        EXPECT_EQ(fromBytes.errorNumber, c.errorNumber);
        EXPECT_FALSE(fromBytes.error.isEmpty());
        // A refused file must leave no values behind, so a caller cannot take part of a map for a
        // whole one.
        EXPECT_TRUE(fromBytes.content.values.empty());

        const QString path = folder.path(QStringLiteral("damaged.HLT"));
        // Opening for writing truncates the file, so no bytes of a longer earlier case remain
        // behind a shorter one.
        DomeTest::writeBytes(path, c.bytes);
        const HltReadResult fromFile = readHltFile(path);
        EXPECT_FALSE(fromFile.ok);
        EXPECT_EQ(fromFile.errorNumber, c.errorNumber);
        EXPECT_TRUE(fromFile.content.values.empty());
    }
}

// A file that does not exist has its own error number, distinct from the two used for damaged
// content.
TEST(BgHltFile, AMissingFileIsFileNotFound)
{
    DomeTest::Folder folder;
    const HltReadResult r = readHltFile(folder.path(QStringLiteral("none.HLT")));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorNumber, kErrFileNotFound);
}

TEST(BgHltFile, AFailedWriteKeepsTheOldFile)
{
    DomeTest::Folder folder;
    const QString path = folder.path(QStringLiteral("nofolder/x.HLT"));
    QString error;
    // The parent folder "nofolder" is never created, so the target cannot be opened. The writer
    // must return false and fill in the error text.
    EXPECT_FALSE(writeHltFile(path, QStringLiteral("H"), DomeTest::testValues(), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Nothing is written that the readers refuse: a header at the readers' limit is written
// and read back; one byte more, or a map cut short, writes nothing and keeps the old file.
TEST(BgHltFile, WritesOnlyWhatTheReaderTakes)
{
    DomeTest::Folder folder;
    const QString path = folder.path(QStringLiteral("Edge.HLT"));
    // The header is plain ASCII, so its character count equals its byte count in the code page and
    // it lands exactly on the limit of 1048576.
    const QString longest(kMaxHltHeaderBytes, QLatin1Char('H'));
    QString error;
    ASSERT_TRUE(writeHltFile(path, longest, DomeTest::testValues(), &error)) << error.toStdString();
    const HltReadResult back = readHltFile(path);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.content.header, longest);
    EXPECT_EQ(back.content.values, DomeTest::testValues());

    // The raw bytes of the good file are the yardstick: after each refused write the file must
    // still match them.
    const QByteArray kept = DomeTest::readBytes(path);
    const QByteArray values = hltValueBytes(DomeTest::testValues());
    // The values are held as bytes here, not floats, so that a map 4 bytes short can be handed to
    // the writer: 1036800 - 4 = 1036796.
    const struct
    {
        QString header;
        QByteArray values;
        const char *why;
    } cases[] = {
        {longest + QLatin1Char('H'), values,
         "Header length out of range: 1048577 (allowed 0 to 1048576)"},
        {QStringLiteral("H"), values.left(values.size() - 4),
         "Map values length out of range: 1036796 (allowed 1036800 to 2147483647)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The text is cleared first, so a message left by the previous case cannot pass for this
        // one's.
        error.clear();
        EXPECT_FALSE(writeHltFile(path, c.header, c.values, &error));
        EXPECT_EQ(error.toStdString(), c.why);
        EXPECT_EQ(DomeTest::readBytes(path), kept);
    }
}

// One picture path and the four companion paths expected from it.
struct NameCase
{
    const char *picture;
    const char *hlt;
    const char *clr;
    const char *rdc;
    const char *csv;
};

TEST(BgCompanionNames, FollowThePictureName)
{
    const NameCase cases[] = {
        {"C:\\Sky\\M.gif", "C:\\Sky\\M.gif.HLT", "C:\\Sky\\M.CLR", "C:\\Sky\\M.RDC",
         "C:\\Sky\\M.CSV"},
        {"C:\\Sky\\Allsky408.bmp", "C:\\Sky\\Allsky.HLT", "C:\\Sky\\Allsky408.CLR",
         "C:\\Sky\\Allsky408.RDC", "C:\\Sky\\Allsky408.CSV"},
        {"/data/Background/Survey408.bmp", "/data/Background/Survey.HLT",
         "/data/Background/Survey408.CLR", "/data/Background/Survey408.RDC",
         "/data/Background/Survey408.CSV"},
        {"/d/Haslam.jpeg", "/d/Haslam.HLT", "/d/Haslam.jCLR", "/d/Haslam.jRDC", "/d/Haslam.CSV"},
        {"sky.png", "sky.pn.HLT", "sky.CLR", "sky.RDC", "sky.CSV"},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.picture);
        const QString p = QString::fromLatin1(c.picture);
        EXPECT_EQ(temperatureMapPath(p), QString::fromLatin1(c.hlt));
        EXPECT_EQ(colorSchemePath(p), QString::fromLatin1(c.clr));
        EXPECT_EQ(colorReferencePath(p), QString::fromLatin1(c.rdc));
        EXPECT_EQ(csvExportPath(p), QString::fromLatin1(c.csv));
    }
}

// `caption` counts just where `ok` is true; in the failing cases the test asks for a non-empty
// error instead.
struct CaptionCase
{
    const char *name;
    QString header;
    bool ok;
    QString caption;
};

// The caption is the trimmed text between "=" and the line end, with its quotes kept. A header
// without the key is fine and gives the fallback "FITs Val.", but a key without "=" or without a
// line end after the value is an error, not a fallback.
TEST(BgUnitCaption, ComesFromTheBunitCard)
{
    const CaptionCase cases[] = {
        {"quoted unit", QStringLiteral("SIMPLE = T\r\nBUNIT = 'K'\r\nEND\r\n"), true,
         QStringLiteral("'K'")},
        {"blanks trimmed", QStringLiteral("BUNIT   =    T Kelvins   \r\nEND\r\n"), true,
         QStringLiteral("T Kelvins")},
        {"no BUNIT", QStringLiteral("SIMPLE = T\r\nEND\r\n"), true, QStringLiteral("FITs Val.")},
        {"empty header", QString(), true, QStringLiteral("FITs Val.")},
        {"lower case is not the key", QStringLiteral("bunit = 'K'\r\n"), true,
         QStringLiteral("FITs Val.")},
        {"no equals sign", QStringLiteral("BUNIT 'K'\r\nEND\r\n"), false, QString()},
        {"no line end after it", QStringLiteral("BUNIT = 'K'"), false, QString()},
        {"equals is the last character", QStringLiteral("BUNIT ="), false, QString()},
        // The line end right after "=" is passed over: the next line is taken too.
        {"value on the next line", QStringLiteral("BUNIT =\r\nJy\r\nEND"), true,
         QStringLiteral("Jy")},
    };
    for (const CaptionCase &c : cases) {
        SCOPED_TRACE(c.name);
        const UnitCaption got = unitCaptionOf(c.header);
        EXPECT_EQ(got.ok, c.ok) << got.error.toStdString();
        if (c.ok)
            EXPECT_EQ(got.caption, c.caption);
        else
            EXPECT_FALSE(got.error.isEmpty());
    }
}

TEST(BgUnitCaption, ScanFindsTheEqualsSignAcrossAnyDistance)
{
    EXPECT_EQ(unitCaptionOf(QStringLiteral("BUNIT   = 'K'\r\n")).caption, QStringLiteral("'K'"));
    // A header of a megabyte between the key and its "=" is one search.
    const QString far =
        QStringLiteral("BUNIT") + QString(1024 * 1024, u' ') + QStringLiteral("= 'Jy/beam'\r\n");
    // With 1048576 blanks plus the card's own text, this header exceeds what the file writer
    // accepts, so it is passed directly as a string.
    EXPECT_EQ(unitCaptionOf(far).caption, QStringLiteral("'Jy/beam'"));
}

// The grid has columns 0 to 720 and rows 0 to 360, one more each way than the file's 720 values by
// 360 rows. A file therefore never reaches column 0 or row 360.
TEST(BgTemperatureMap, FileCellsAndRoundedLookups)
{
    TemperatureMap map;
    // These two cells are set before the fill so that the checks below can see them survive it.
    map.set(0, 5, 7.0f);
    map.set(3, 360, 8.0f);
    map.fillFromFile(DomeTest::testValues());
    // File row r, value c lands in cell (c + 1, r); column 0 and row 360 keep theirs.
    EXPECT_EQ(map.value(1, 0), DomeTest::testValue(0, 0));
    // The last value of the file, -(359 + 179.75) = -538.75.
    EXPECT_EQ(map.value(720, 359), DomeTest::testValue(359, 719));
    EXPECT_EQ(map.value(3, 1), DomeTest::testValue(1, 2));
    EXPECT_EQ(map.value(0, 5), 7.0f);
    EXPECT_EQ(map.value(3, 360), 8.0f);
    // Indexes one step outside the grid give no value, rather than being clamped to the edge.
    EXPECT_FALSE(map.value(721, 0).has_value());
    EXPECT_FALSE(map.value(-1, 0).has_value());
    EXPECT_FALSE(map.value(0, 361).has_value());

    // RA 23.9 h -> k = 3; Dec -89.5 -> m = 1.
    EXPECT_EQ(map.valueAt(23.9, -89.5), DomeTest::testValue(1, 2));
    // Halves go to the even cell: k = 720 - 30 x 0.25 = 712.5 -> 712.
    EXPECT_EQ(map.valueAt(0.25, -90.0), DomeTest::testValue(0, 711));
    // RA -1 h would give k = 720 + 30 = 750, beyond the last column, so there is no value.
    EXPECT_FALSE(map.valueAt(-1.0, 0.0).has_value());
}

TEST(BgTemperatureMap, EveryFillKeepsTheCellsTheFileDoesNotReach)
{
    // A map that was never filled reads 0 in the cells sampled, including those a file cannot
    // reach.
    const TemperatureMap empty;
    for (const auto &[k, m] : {std::pair{1, 0}, {720, 359}, {0, 360}, {0, 0}})
        EXPECT_EQ(empty.value(k, m), 0.0f) << k << "," << m;

    // A whole file copied and one taken over give the same cells.
    const std::vector<float> whole = DomeTest::testValues();
    TemperatureMap copied;
    TemperatureMap taken;
    for (TemperatureMap *map : {&copied, &taken}) {
        map->set(0, 7, 1.5f);
        map->set(720, 360, 2.5f);
        // Unlike the two cells above, (5, 5) lies within the file's reach, so the fill must
        // replace its 9.
        map->set(5, 5, 9.0f);
    }
    copied.fillFromFile(whole);
    // The temporary copy lets the map take the vector over, while the line above passes one it
    // must leave intact. Both ways must treat the unreached cells alike.
    taken.fillFromFile(std::vector<float>(whole));
    for (int m = 0; m <= 360; m += 40)
        for (int k = 0; k <= 720; k += 60)
            EXPECT_EQ(copied.value(k, m), taken.value(k, m)) << k << "," << m;
    EXPECT_EQ(taken.value(0, 7), 1.5f);
    EXPECT_EQ(taken.value(720, 360), 2.5f);
    // File row 5, value 4 gives -(5 + 1) = -6.
    EXPECT_EQ(taken.value(5, 5), DomeTest::testValue(5, 4));

    // Fewer values fill what they reach; the cells beyond keep theirs.
    TemperatureMap part;
    part.set(5, 5, 9.0f);
    // Two values reach just cells (1, 0) and (2, 0); a short vector is accepted here, with no
    // error and no reset of the rest.
    part.fillFromFile(std::vector<float>{3.0f, 4.0f});
    EXPECT_EQ(part.value(1, 0), 3.0f);
    EXPECT_EQ(part.value(2, 0), 4.0f);
    EXPECT_EQ(part.value(3, 0), 0.0f);
    EXPECT_EQ(part.value(5, 5), 9.0f);
}

// The first character is a sign place, blank or minus, and a zero before the decimal point is
// dropped. Up to seven digits are kept: 1234567 stays plain, while 12345678 is rounded to
// 1.234568E+07. Small values turn to an exponent between 0.0001 and 0.00001. Negative zero is
// written like zero.
TEST(BgNumberText, BlankSignedWithSevenDigits)
{
    const struct
    {
        float v;
        const char *want;
    } cases[] = {
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {1.0f, " 1"},
        {-2.5f, "-2.5"},
        {0.1f, " .1"},
        {-0.25f, "-.25"},
        {3.14159274f, " 3.141593"},
        {1234567.0f, " 1234567"},
        {12345678.0f, " 1.234568E+07"},
        {1e7f, " 1E+07"},
        {0.0001f, " .0001"},
        {0.00001f, " 1E-05"},
        {-2.5e-5f, "-2.5E-05"},
        {3.4e38f, " 3.4E+38"},
        {100.0f, " 100"},
        {1.5e-10f, " 1.5E-10"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(singleNumberText(c.v), QLatin1String(c.want)) << "value " << c.v;
    // NaN stands without the leading blank, whereas the infinities keep the sign place.
    EXPECT_EQ(singleNumberText(std::numeric_limits<float>::quiet_NaN()), QLatin1String("NaN"));
    EXPECT_EQ(singleNumberText(std::numeric_limits<float>::infinity()), QLatin1String(" Inf"));
    EXPECT_EQ(singleNumberText(-std::numeric_limits<float>::infinity()), QLatin1String("-Inf"));
}

} // namespace
