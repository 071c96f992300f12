// The city list reader and the shipped city list.
#include "observer/CityList.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The name is fixed, so a second call with the same directory replaces the first list. The QFile
// closes on return, so the bytes are written out before the reader opens the path.
QString writeList(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("latlngtz.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A city takes five lines: name, latitude, west longitude, time zone, rule. One name stands under
// both regions with different values, so a test can tell which entry was used.
const QByteArray kList = "*North\r\n"
                         "Oslo, Norway\r\n59.9\r\n349.25\r\n1\r\n2\r\n"
                         "Twin, Somewhere\r\n10\r\n20\r\n3\r\n0\r\n"
                         "*South\r\n"
                         "Hobart, Australia\r\n-42.88\r\n212.67\r\n10\r\n3\r\n"
                         "Twin, Somewhere\r\n-10\r\n-20\r\n-3\r\n4\r\n";

TEST(CityList, RegionsInFileOrder)
{
    QTemporaryDir dir;
    EXPECT_EQ(CityList::regions(writeList(dir, kList)), (QStringList{"North", "South"}));
}

TEST(CityList, MissingFileGivesNoRegions)
{
    QTemporaryDir dir;
    EXPECT_TRUE(CityList::regions(dir.filePath(QStringLiteral("none.txt"))).isEmpty());
    EXPECT_FALSE(CityList::cities(dir.filePath(QStringLiteral("none.txt")), "North"));
}

// North ends at the next region line and South at the end of the file, so both ways a region can
// end are covered.
TEST(CityList, CitiesOfARegionBetweenCancelEntries)
{
    QTemporaryDir dir;
    const QString path = writeList(dir, kList);
    EXPECT_EQ(*CityList::cities(path, "North"),
              (QStringList{"<CANCEL>", "Oslo, Norway", "Twin, Somewhere", "<CANCEL>"}));
    EXPECT_EQ(*CityList::cities(path, "South"),
              (QStringList{"<CANCEL>", "Hobart, Australia", "Twin, Somewhere", "<CANCEL>"}));
}

TEST(CityList, RegionNameMustMatchExactly)
{
    QTemporaryDir dir;
    const QString path = writeList(dir, kList);
    EXPECT_FALSE(CityList::cities(path, "north"));
    EXPECT_FALSE(CityList::cities(path, "Nort"));
}

TEST(CityList, LastLineOfTheFileIsNeverListed)
{
    QTemporaryDir dir;
    // The bytes stop right after "B, y" without a line break, so that name is the last line and is
    // left out although it holds a comma just as "A, x" does.
    const QString path = writeList(dir, "*R\r\nA, x\r\n1\r\n2\r\n3\r\n0\r\nB, y");
    EXPECT_EQ(*CityList::cities(path, "R"), (QStringList{"<CANCEL>", "A, x", "<CANCEL>"}));
}

TEST(CityList, LookupTakesTheFirstMatchAnywhere)
{
    QTemporaryDir dir;
    const QString path = writeList(dir, kList);
    // The lookup is given no region, so the second Twin, with latitude -10, cannot be reached by
    // name.
    const auto twin = CityList::lookup(path, "Twin, Somewhere");
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->latitude, 10.0);
    EXPECT_EQ(twin->longitudeWest, 20.0);
    EXPECT_EQ(twin->timeZoneText, QStringLiteral("3"));
    EXPECT_EQ(twin->rule, 0);
    const auto hobart = CityList::lookup(path, "Hobart, Australia");
    ASSERT_TRUE(hobart);
    EXPECT_NEAR(hobart->latitude, -42.88, 1e-12);
    EXPECT_EQ(hobart->rule, 3);
}

TEST(CityList, LookupOfAnUnknownOrCutEntryGivesNothing)
{
    QTemporaryDir dir;
    EXPECT_FALSE(CityList::lookup(writeList(dir, kList), "Nowhere, Land"));
    // The entry stops after two values. With zone and rule missing the result is empty, not a
    // half-filled record.
    EXPECT_FALSE(CityList::lookup(writeList(dir, "*R\r\nCut, off\r\n1\r\n2\r\n"), "Cut, off"));
}

TEST(CityList, ShippedListIsSeededIntoTheProgramFolder)
{
    Platform::resetProgramFolderCache();
    const QString path = CityList::defaultPath();
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    const QStringList regions = CityList::regions(path);
    EXPECT_TRUE(regions.contains(QStringLiteral("Americas")));
    EXPECT_TRUE(regions.contains(QStringLiteral("Europe")));
    const auto cities = CityList::cities(path, QStringLiteral("Americas"));
    ASSERT_TRUE(cities);
    EXPECT_TRUE(cities->contains(QStringLiteral("New York, United States")));
    const auto ny = CityList::lookup(path, QStringLiteral("New York, United States"));
    ASSERT_TRUE(ny);
    EXPECT_NEAR(ny->latitude, 40.7142, 1e-9);
    EXPECT_NEAR(ny->longitudeWest, 74.0064, 1e-9);
    EXPECT_EQ(ny->timeZoneText, QStringLiteral("-5"));
    EXPECT_EQ(ny->rule, 1);
    // East longitudes are held west-positive.
    const auto kolkata = CityList::lookup(path, QStringLiteral("Kolkata, India"));
    ASSERT_TRUE(kolkata);
    // 88.3667 degrees east is held as 360 - 88.3667 = 271.6333 west.
    EXPECT_NEAR(kolkata->longitudeWest, 360.0 - 88.3667, 1e-3);
    EXPECT_EQ(kolkata->timeZoneText, QStringLiteral("5.5"));
}

TEST(CityList, EveryShippedCityLineHoldsACommaAndFourValues)
{
    Platform::resetProgramFolderCache();
    QFile f(CityList::defaultPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    int cities = 0;
    // At the top of a round i stands on a blank line, a region or a city name. The i += 4 at the
    // end skips the four values, and ++i then moves to the line after them.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith('*'))
            continue;
        // A city with one value too many puts that value where a name is expected. It has no
        // comma, so the slip is reported here with its line number.
        ASSERT_TRUE(line.contains(',')) << "line " << i + 1 << ": " << line.toStdString();
        ++cities;
        for (int k = 1; k <= 4; ++k) {
            // This must be an ASSERT: at() needs a valid index, and the lines at i + 2 and i + 4
            // are read again below.
            ASSERT_LT(i + k, lines.size());
            EXPECT_FALSE(lines.at(i + k).contains(',')) << "line " << i + k + 1;
        }
        const double west = lines.at(i + 2).trimmed().toDouble();
        EXPECT_GE(west, 0.0);
        EXPECT_LT(west, 360.0);
        const int rule = lines.at(i + 4).trimmed().toInt();
        EXPECT_GE(rule, 0);
        // A rule is a row of the dialog's daylight-saving list, which has 13 rows, 0 to 12.
        EXPECT_LE(rule, 12);
        i += 4;
    }
    // Without this an empty list would pass, since the loop would check nothing.
    EXPECT_GT(cities, 300);
}

} // namespace
