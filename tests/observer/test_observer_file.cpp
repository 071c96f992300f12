// The observer file's value reader and writer.
#include "observer/CityList.h"
#include "observer/ObserverFile.h"
#include "platform/ProgramFolder.h"
#include "text/NumberText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Tests the observer file in both directions: text is split into values, values become bytes, and
// values are decoded into range-checked numbers. Round trips run writeValues, readValues and
// decodeValues in that order, each on the result of the one before, in a temporary folder of the
// test's own. This helper writes raw bytes for files too short for the writer, which takes seven
// values. Its ASSERT leaves only the helper, so the calling test goes on after a failed open. The
// last test reads the shipped data instead.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct ParseCase
{
    const char *name;
    const char *text;
    QStringList want;
};

class ParseValues : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseValues, ReadsValuesAsTheFileFormatDefines)
{
    const ParseCase &c = GetParam();
    EXPECT_EQ(ObserverFile::parseValues(QString::fromUtf8(c.text)), c.want) << c.name;
}

// Quotes decide how blanks are treated: " 38.4" in quotes keeps its blank, while an unquoted value
// is trimmed. After a closing quote the rest is dropped up to the next comma or line end. A line
// end after the last value adds no empty value, and empty text gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseValues,
    testing::Values(
        ParseCase{"quoted CRLF", "\" 38.4\"\r\n\"-5\"\r\n", {" 38.4", "-5"}},
        ParseCase{"quoted LF only", "\"a\"\n\"b\"\n", {"a", "b"}},
        ParseCase{"blanks before a value skipped", "   \"x\"\r\n", {"x"}},
        ParseCase{"rest of a quoted line skipped to the comma", "\"a\" junk,\"b\"\r\n", {"a", "b"}},
        ParseCase{"rest of a quoted line skipped to the end", "\"a\" junk\r\n\"b\"", {"a", "b"}},
        ParseCase{"unquoted value trimmed", "  12.5  \r\nGreen Bank\r\n", {"12.5", "Green Bank"}},
        ParseCase{"commas split unquoted values", "1,2 , 3\r\n", {"1", "2", "3"}},
        ParseCase{"empty quoted value", "\"\"\r\n\"z\"\r\n", {"", "z"}},
        ParseCase{"an empty line is an empty value", "\"a\"\r\n\r\n\"c\"\r\n", {"a", "", "c"}},
        ParseCase{"an unclosed quote runs to the end", "\"abc", {"abc"}},
        ParseCase{"nothing", "", {}}),
    [](const testing::TestParamInfo<ParseCase> &p) { return "case" + std::to_string(p.index); });

TEST(ObserverFile, ParseStopsAtSevenValues)
{
    // Eight lines go in and the eighth is dropped, so the last value is "7".
    const QStringList values =
        ObserverFile::parseValues(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n"));
    EXPECT_EQ(values.size(), 7);
    EXPECT_EQ(values.last(), QStringLiteral("7"));
}

TEST(ObserverFile, WritesSevenQuotedLines)
{
    const QByteArray bytes =
        ObserverFile::fileBytes({" 38.4331", " 79.8397", "-5", "Green Bank", " 0", "", " 807"});
    // Each line ends in CRLF, the last one too, and an empty value is still written as a pair of
    // quotes. Without that pair the elevation would move up to the sixth place, since values are
    // known by position only.
    EXPECT_EQ(bytes, QByteArray("\" 38.4331\"\r\n\" 79.8397\"\r\n\"-5\"\r\n\"Green Bank\"\r\n"
                                "\" 0\"\r\n\"\"\r\n\" 807\"\r\n"));
}

TEST(ObserverFile, ValuesTheFormatCannotHoldStillReadBackAsSevenValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("q.obs"));
    QString error;
    ASSERT_TRUE(ObserverFile::writeValues(
        path, {" 1", " 2", "3", "The \"Big\" Dish,\r\nsite 2", " 0", "", " 5"}, &error))
        << error.toStdString();
    QStringList values;
    ASSERT_TRUE(ObserverFile::readValues(path, &values, &error));
    ASSERT_EQ(values.size(), 7);
    // Double quotes come back as apostrophes and the line break as one blank. The comma survives,
    // because inside quotes it does not split the value.
    EXPECT_EQ(values.at(3), QStringLiteral("The 'Big' Dish, site 2"));
    // The elevation is still the seventh value, so nothing in the location has shifted the lines
    // after it.
    EXPECT_EQ(values.at(6), QStringLiteral(" 5"));
}

TEST(ObserverFile, LocationIsWrittenInTheSystemCodePage)
{
    const QByteArray bytes =
        ObserverFile::fileBytes({"1", "2", "3", QStringLiteral("Jodrell Bank \u00e9"), "", "", ""});
    // The accented letter is one byte, E9, as in code page 1252; UTF-8 would have written the two
    // bytes C3 A9.
    EXPECT_TRUE(bytes.contains("Jodrell Bank \xe9"));
}

TEST(ObserverFile, MissingFileIsAnError)
{
    QTemporaryDir dir;
    QStringList values;
    QString error;
    EXPECT_FALSE(
        ObserverFile::readValues(dir.filePath(QStringLiteral("none.obs")), &values, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ObserverFile, FewerThanThreeValuesIsAnError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.obs"));
    writeBytes(path, "\"1\"\r\n\"2\"\r\n");
    QStringList values;
    QString error;
    EXPECT_FALSE(ObserverFile::readValues(path, &values, &error));
    EXPECT_EQ(error, QStringLiteral("Input past end of file"));
    // The values found before the end are handed out even though the call fails, so a caller has
    // to go by the result and not by the list.
    EXPECT_EQ(values.size(), 2);
}

TEST(ObserverFile, ThreeValuesAreEnough)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("three.obs"));
    writeBytes(path, "\"1\"\r\n\"2\"\r\n\"3\"\r\n");
    QStringList values;
    QString error;
    EXPECT_TRUE(ObserverFile::readValues(path, &values, &error));
    // The list is not filled up to seven, so its size has to be checked before the location or a
    // later value is read.
    EXPECT_EQ(values, (QStringList{"1", "2", "3"}));
}

// An observer file written as the observer window writes it, with every number at an
// edge of its range, reads back as written; each number just outside is refused by name
// and value (and the observer window refuses to save it: see the observer checks).
TEST(ObserverFile, NumbersAtTheEdgesReadBackAndJustOutsideAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edges.obs"));
    // The chain stops at the first step that fails, so decodeValues does not run on values that
    // were not read.
    const auto readBack = [&](const std::array<QString, ObserverFile::kValueCount> &values,
                              ObserverFile::Observer *out, QString *error) {
        QStringList read;
        return ObserverFile::writeValues(path, values, error) &&
               ObserverFile::readValues(path, &read, error) &&
               ObserverFile::decodeValues(read, out, error);
    };
    const struct
    {
        double lat, lng, zone, rule, elevation;
    } edges[] = {{-90, -360, -24, 0, -1.0e4}, {90, 360, 24, 12, 1.0e5}};
    for (const auto &e : edges) {
        ObserverFile::Observer o;
        QString error;
        ASSERT_TRUE(
            readBack({PlainNumberText(e.lat), PlainNumberText(e.lng), PlainNumberText(e.zone),
                      "Edge", PlainNumberText(e.rule), "", PlainNumberText(e.elevation)},
                     &o, &error))
            << error.toStdString();
        // Exact comparison is meant: the number text must give back the very same double, here at
        // both ends of each range.
        EXPECT_EQ(o.latitude, e.lat);
        EXPECT_EQ(o.longitude, e.lng);
        EXPECT_EQ(o.timeZone, e.zone);
        EXPECT_EQ(o.rule, e.rule);
        EXPECT_EQ(o.elevation, e.elevation);
    }
    const struct
    {
        int index;
        const char *value;
        const char *why;
    } outside[] = {
        {0, "90.0000001", "Latitude out of range: 90.0000001 (allowed -90 to 90)"},
        {1, "-360.5", "Longitude out of range: -360.5 (allowed -360 to 360)"},
        {2, "24.01", "Time zone out of range: 24.01 (allowed -24 to 24)"},
        {4, "13", "Daylight-saving rule out of range: 13 (allowed -0.5 to 12.5)"},
        {6, "100001", "Elevation out of range: 100001 (allowed -10000 to 100000)"},
        {6, "1e999", "Elevation out of range: 1e999 (allowed -10000 to 100000)"},
        // Numbers past every double, which the place readers would take as 0.
        {0, "1e5000", "Latitude out of range: 1e5000 (allowed -90 to 90)"},
        {0, "-1e5000:30", "Latitude out of range: -1e5000:30 (allowed -90 to 90)"},
        {0, "10:30:1e5000", "Latitude out of range: 10:30:1e5000 (allowed -90 to 90)"},
        {1, "-1e5000", "Longitude out of range: -1e5000 (allowed -360 to 360)"},
        {1, "1e400:00:00", "Longitude out of range: 1e400:00:00 (allowed -360 to 360)"},
        {1, "79:1,5e999", "Longitude out of range: 79:1,5e999 (allowed -360 to 360)"},
    };
    // A value outside is left out, named with its line; the other lines are read.
    for (const auto &o : outside) {
        // All the other values are good, so exactly one entry in leftOut is expected for each row.
        std::array<QString, ObserverFile::kValueCount> values{"1", "2", "3", "Here", "4", "", "5"};
        values[static_cast<size_t>(o.index)] = QString::fromLatin1(o.value);
        ObserverFile::Observer read;
        QString error;
        // A value out of range does not make decodeValues fail. It returns true and reports the
        // value through leftOut, so callers have to look there as well.
        ASSERT_TRUE(readBack(values, &read, &error)) << o.value << ": " << error.toStdString();
        ASSERT_EQ(read.leftOut.size(), 1) << o.value;
        EXPECT_EQ(read.leftOut.at(0).line, o.index + 1);
        EXPECT_EQ(read.leftOut.at(0).why.toStdString(), o.why);
        // Places 3 and 5 belong to text values; their zeros only keep the indexes in step, and the
        // loop below passes them over.
        const double want[] = {1, 2, 3, 0, 4, 0, 5};
        const double got[] = {read.latitude, read.longitude, read.timeZone, 0, read.rule, 0,
                              read.elevation};
        // A value left out stays 0 in a fresh Observer. With "24.01" at index 2 the zone is 0,
        // while the others read 1, 2, 4 and 5.
        for (int i : {0, 1, 2, 4, 6})
            EXPECT_EQ(got[i], i == o.index ? 0.0 : want[i]) << o.value << " value " << i + 1;
        EXPECT_EQ(read.location, "Here");
    }
}

TEST(ObserverFile, FailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    // The folders in this path are not there, so the write cannot succeed, and no file may appear
    // at the path.
    const QString path = dir.filePath(QStringLiteral("missing/folder/x.obs"));
    QString error;
    EXPECT_FALSE(ObserverFile::writeValues(path, {"1", "2", "3", "", "", "", ""}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ObserverFile, ShippedDefaultObserverKeepsTheDaylightSavingOfItsCountry)
{
    // Green Bank keeps US daylight saving: the rule the city list gives US cities.
    const QString data = Platform::defaultDataFolder();
    const auto us = CityList::lookup(data + QStringLiteral("/Observer/latlngtz.txt"),
                                     QStringLiteral("New York, United States"));
    ASSERT_TRUE(us.has_value());
    QStringList values;
    QString error;
    ASSERT_TRUE(
        ObserverFile::readValues(data + QStringLiteral("/Observer/default.obs"), &values, &error))
        << error.toStdString();
    // readValues is content with three values, so the size is checked before indexes 3 and 4 are
    // used.
    ASSERT_GE(values.size(), 5);
    EXPECT_EQ(values.at(3), QStringLiteral("Green Bank"));
    EXPECT_EQ(values.at(4).trimmed().toInt(), us->rule);
    // toInt gives 0 for text that is no number, so the comparison above could hold with 0 on both
    // sides. This line rules that out.
    EXPECT_NE(us->rule, 0);
}

} // namespace
