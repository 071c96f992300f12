// The working copy on its own: loading counts, the zero-record rule, insertion in RA
// order, the record sort, the pair order, the search, precession and the export line.
#include "SourceEditorTestSupport.h"

#include "catalog/editor/SourceWorkingCopy.h"

#include "astro/AstroLib.h"
#include "astro/DateTimeValue.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

using namespace SourceEditorTest;
using Catalog::SourceWorkingCopy;

namespace {

// Takes raw bytes rather than records, so a test can make files whose length is not a whole number
// of records. The QFile closes when it goes out of scope, so the bytes are on disk before the
// caller uses the returned path.
QString writeBytes(const QString &name, const QByteArray &bytes)
{
    const QString path = catalogPath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The RAs run 1, 2, 3 and so on with Dec 10, so none of these records can fall under the
// zero-record rule.
QByteArray recordsBytes(int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += rec(1.0 + i, 10.0).encode();
    return bytes;
}

} // namespace

TEST(SourceWorkingCopy, CountsRecordsByRoundingTheFileLength)
{
    struct Case
    {
        QByteArray bytes;
        // What CountRecords() gives after the load. It is 1 even where the load fails, because the
        // placeholder counts as a record.
        int count;
        bool ok;
    };
    // 292 bytes are half of a 584-byte record. Three records and 300 bytes make 2052 / 584 = 3.51,
    // which rounds to 4; with 200 bytes it is 1952 / 584 = 3.34, which rounds to 3. An exact half
    // goes to the even neighbour, so the same 292-byte tail is dropped after two records and
    // counted after three.
    const Case cases[] = {
        {QByteArray(), 1, false},                             // empty file: the placeholder
        {QByteArray(292, 'x'), 1, false},                     // half a record rounds to 0
        {recordsBytes(3) + QByteArray(300, '\x01'), 4, true}, // partial record counts
        {recordsBytes(3) + QByteArray(200, '\x01'), 3, true}, // too short a tail is dropped
        {recordsBytes(2) + QByteArray(292, '\x01'), 2, true}, // 2.5 rounds to the even 2
        {recordsBytes(3) + QByteArray(292, '\x01'), 4, true}, // 3.5 rounds to the even 4
    };
    int k = 0;
    for (const Case &c : cases) {
        SourceWorkingCopy w;
        // The k++ gives each case its own file and also makes the messages below count from 1:
        // "case 1" is the file c0.dat.
        const auto result = w.LoadeSRC(writeBytes(QStringLiteral("c%1.dat").arg(k++), c.bytes));
        EXPECT_EQ(w.CountRecords(), c.count) << "case " << k;
        EXPECT_EQ(result.ok, c.ok) << "case " << k;
    }
    SourceWorkingCopy missing;
    EXPECT_FALSE(missing.LoadeSRC(catalogPath(QStringLiteral("none.dat"))).ok);
    EXPECT_EQ(missing.CountRecords(), 1);
    EXPECT_TRUE(missing.holdsNoData());
}

TEST(SourceWorkingCopy, ZeroRecordAtTheEndIsDroppedElsewhereKept)
{
    SourceWorkingCopy w;
    // zeroRecord is an index from 0, so 2 means the third record. It is still reported although
    // the record itself has been dropped from the count.
    auto r = w.LoadeSRC(writeCatalog(QStringLiteral("a.dat"), {rec(1, 1), rec(2, 2), rec(0, 0)}));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.zeroRecord, 2);
    EXPECT_EQ(w.CountRecords(), 2);

    // The same object loads again, so the count of 3 also shows that a load replaces the earlier
    // records instead of adding to them.
    r = w.LoadeSRC(writeCatalog(QStringLiteral("b.dat"), {rec(1, 1), rec(0, 0), rec(2, 2)}));
    EXPECT_EQ(r.zeroRecord, 1);
    EXPECT_EQ(w.CountRecords(), 3);

    // Here the zero record is the only one. Nothing usable remains, so the load fails with an
    // error text and the count is back at 1.
    r = w.LoadeSRC(writeCatalog(QStringLiteral("c.dat"), {rec(0, 0)}));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(w.CountRecords(), 1);
}

TEST(SourceWorkingCopy, InsertsInRaOrder)
{
    struct Case
    {
        QVector<double> ras;
        double ra;
        // The place of the new record counted from 1, hence the index number - 1 below.
        int number;
    };
    // An equal RA is treated in two ways. 5.0 into 3, 5, 5, 8 goes in front of the first 5 and
    // becomes number 2, but 8.0 equals the last RA and goes behind it as number 5; so does 5.0
    // into a lone 5.
    const Case cases[] = {
        {{3, 5, 5, 8}, 5.0, 2}, {{3, 5, 5, 8}, 8.0, 5}, {{3, 5, 5, 8}, 1.0, 1},
        {{5}, 5.0, 2},          {{6, 2, 9}, 4.0, 1}, // unsorted: in front of the first RA not
                                                     // smaller
    };
    for (const Case &c : cases) {
        SourceWorkingCopy w;
        for (double ra : c.ras)
            w.WorkingCopy.append(rec(ra, 1));
        EXPECT_EQ(w.insertInRaOrder(rec(c.ra, 7)), c.number);
        // The records already there have Dec 1, so Dec 7 identifies the inserted one even among
        // equal RAs.
        EXPECT_EQ(w.WorkingCopy[c.number - 1].Dec, 7.0);
        EXPECT_TRUE(w.WorkingCopyModified);
    }
}

TEST(SourceWorkingCopy, InsertReplacesTheEmptyPlaceholder)
{
    SourceWorkingCopy w;
    w.LoadeSRC(writeBytes(QStringLiteral("empty.dat"), QByteArray()));
    ASSERT_TRUE(w.holdsNoData());
    // The placeholder counts as one record but is not data. The new record takes its place, so the
    // count stays 1 instead of rising to 2.
    EXPECT_EQ(w.insertInRaOrder(rec(3, 4)), 1);
    ASSERT_EQ(w.CountRecords(), 1);
    // Writing and reading back shows that the placeholder does not reach the file either.
    const QString path = catalogPath(QStringLiteral("out.dat"));
    ASSERT_TRUE(w.writeTo(path, nullptr));
    const auto back = Catalog::readSourceFile(path);
    ASSERT_EQ(back.records.size(), 1);
    EXPECT_EQ(back.records[0].RA, 3.0);
}

TEST(SourceWorkingCopy, SortFreqFluxDropsRepeatsAndOrdersPairs)
{
    SourceRecord r = rec(1, 1);
    // The pairs are (0, 9), (1420, 5), (0, 0), (408, 20), (1420, 7). A pair with frequency 0 is
    // dropped even if it has a flux, and of the two at 1420 the first is kept, so 408:20 and
    // 1420:5 remain.
    const double f[] = {0, 1420, 0, 408, 1420};
    const double s[] = {9, 5, 0, 20, 7};
    for (size_t i = 0; i < 5; ++i) {
        r.Freq[i] = f[i];
        r.Flux[i] = s[i];
    }
    const SourceRecord out = Catalog::SortFreqFlux(r);
    EXPECT_EQ(out.Freq[0], 408);
    EXPECT_EQ(out.Flux[0], 20);
    EXPECT_EQ(out.Freq[1], 1420);
    EXPECT_EQ(out.Flux[1], 5);
    for (size_t i = 2; i < 10; ++i)
        EXPECT_EQ(out.Freq[i], 0) << i;
    EXPECT_EQ(out.Comment, r.Comment);

    // All ten slots are in use, from 1000 down to 100, so the order is simply reversed and each
    // flux must move with its frequency. The pair 1000:0 stays: a zero flux does not remove a
    // pair.
    SourceRecord full = rec(1, 1);
    for (size_t i = 0; i < 10; ++i) {
        full.Freq[i] = 100.0 * (10 - static_cast<double>(i));
        full.Flux[i] = static_cast<double>(i);
    }
    const SourceRecord sortedFull = Catalog::SortFreqFlux(full);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(sortedFull.Freq[i], 100.0 * (static_cast<double>(i) + 1)) << i;
        EXPECT_EQ(sortedFull.Flux[i], 9.0 - static_cast<double>(i)) << i;
    }
}

TEST(SourceWorkingCopy, SortKeepsEqualRAsInOrderAndSortsPairs)
{
    SourceWorkingCopy w;
    // C and D share RA 3 and differ in Dec, which shows whether their order survives. B has its
    // pairs in descending frequency.
    w.WorkingCopy = {rec(5, 1, QStringLiteral("A")),
                     rec(1, 1, QStringLiteral("B"), {{1420, 1}, {408, 2}}),
                     rec(3, 1, QStringLiteral("C")), rec(3, 2, QStringLiteral("D"))};
    EXPECT_TRUE(w.sortRecords());
    EXPECT_EQ(rasOf(w.WorkingCopy), (QVector<double>{1, 3, 3, 5}));
    EXPECT_EQ(w.WorkingCopy[1].Dec, 1.0);
    EXPECT_EQ(w.WorkingCopy[2].Dec, 2.0);
    EXPECT_EQ(w.WorkingCopy[0].Freq[0], 408);
    EXPECT_FALSE(w.WorkingCopyModified) << "a sort leaves the change flag as it was";
    w.WorkingCopyModified = true;
    // The swap puts RA 5 first and RA 1 last, so the sort has work to do while the flag is already
    // set.
    w.WorkingCopy.swapItemsAt(0, 3);
    EXPECT_TRUE(w.sortRecords());
    EXPECT_TRUE(w.WorkingCopyModified);

    w.WorkingCopyModified = false;
    // Records and pairs are in order by now, and the sort reports that by returning false.
    EXPECT_FALSE(w.sortRecords());
    EXPECT_FALSE(w.WorkingCopyModified);
}

TEST(SourceWorkingCopy, FindsByTextAnywhereAndByRA)
{
    SourceWorkingCopy w;
    w.WorkingCopy = {rec(1, 1, QStringLiteral("Cas A")), rec(12, 1, QStringLiteral("Vir A")),
                     rec(22, 1, QStringLiteral("Cyg A"))};
    // The new text is 11 characters long, like the stretch it replaces, so the comment keeps its
    // length.
    w.WorkingCopy[2].Comment =
        w.WorkingCopy[2].Comment.text().replace(40, 11, QStringLiteral("TYPE : snr "));
    // The result is a record number from 1, with 0 for not found. Upper and lower case match each
    // other.
    EXPECT_EQ(w.findRecord({false, QStringLiteral("VIR"), 0}), 2);
    EXPECT_EQ(w.findRecord({false, QStringLiteral("TYPE : SNR"), 0}), 3);
    // The RA need not be met exactly: 21.2 gives the record at 22, while 23, past the last RA,
    // gives 0.
    EXPECT_EQ(w.findRecord({true, {}, 21.2}), 3);
    EXPECT_EQ(w.findRecord({true, {}, 12}), 2);
    EXPECT_EQ(w.findRecord({true, {}, 23}), 0);
}

TEST(SourceWorkingCopy, PrecessionAgreesWithTheAstronomyRoutines)
{
    double ra = 5.5;
    double dec = 22.0;
    Catalog::precessTo2000(1950, ra, dec);

    // precessTo2000 changes hours and degrees in place, whereas AstroLib::precess works in
    // radians, hence the conversions here and back again below.
    double wantRa = 5.5 * M_PI / 12;
    double wantDec = 22.0 * M_PI / 180;
    AstroLib::precess(DateTimeValue::fromParts(1950, 1, 1) - 1.625,
                      DateTimeValue::fromParts(2000, 1, 1) - 1.625, &wantRa, &wantDec);
    EXPECT_NEAR(ra, wantRa * 12 / M_PI, 1e-12);
    EXPECT_NEAR(dec, wantDec * 180 / M_PI, 1e-12);
    // About 0.7 degrees of precession in 50 years moves the RA by a few minutes.
    EXPECT_GT(std::fabs(ra - 5.5), 0.02);

    // Two-digit years are given a century, 50 becoming 1950 and 29 becoming 2029. Halves round to
    // the even year, so 1950.5 goes down and 1951.5 goes up; an impossible year gives no value.
    EXPECT_EQ(Catalog::epochYear(50), 1950);
    EXPECT_EQ(Catalog::epochYear(29), 2029);
    EXPECT_EQ(Catalog::epochYear(1950.5), 1950);
    EXPECT_EQ(Catalog::epochYear(1951.5), 1952);
    EXPECT_FALSE(Catalog::epochYear(123456).has_value());
}

TEST(SourceWorkingCopy, ExportLineAsTheFormShowsTheRecord)
{
    SourceRecord r = rec(4.5, 29.6, QStringLiteral("3C 123"), {{408, 2.5}, {1400, 1.2}});
    // The first line supplies the name column and is left out of the remarks. The other lines are
    // joined by blanks, "*" becomes "; ", and the padding does not appear in the export.
    r.Comment = QStringLiteral("Name = 3C 123\r\nFLUX UNITS = Jy\r\nTYPE : Galaxy*Radio\r\n")
                    .leftJustified(400, u' ');
    Catalog::ExportBoxes boxes{QStringLiteral("04"),
                               QStringLiteral("30"),
                               QStringLiteral("00.0"),
                               QStringLiteral("29"),
                               QStringLiteral("36"),
                               QStringLiteral("00.00"),
                               {},
                               {}};
    // A box with frequency "0" yields no F=…:S=… entry, so only the two pairs set below are
    // exported.
    for (int i = 0; i < 10; ++i) {
        boxes.freq[i] = QStringLiteral("0");
        boxes.flux[i] = QStringLiteral("0");
    }
    boxes.freq[0] = QStringLiteral("408");
    boxes.flux[0] = QStringLiteral("2.5");
    boxes.freq[1] = QStringLiteral("1400");
    boxes.flux[1] = QStringLiteral("1.2");
    EXPECT_EQ(Catalog::exportLine(r, boxes),
              QStringLiteral("3C 123\t04\t30\t00.0\t4.500\t29\t36\t00.00\t29.600\t"
                             "F=408:S=2.5  F=1400:S=1.2  FLUX UNITS = Jy TYPE : Galaxy; Radio"));

    // A comment that starts with its line break has an empty first line: nothing is
    // removed from the rest, and nothing is inserted into it.
    r.Comment = QStringLiteral("\r\nFLUX UNITS = Jy\r\n").leftJustified(400, u' ');
    // Only the frequencies are reset. The flux boxes still hold 2.5 and 1.2, and the record still
    // has its own pairs, yet none is exported: the frequency box decides.
    for (int i = 0; i < 10; ++i)
        boxes.freq[i] = QStringLiteral("0");
    EXPECT_EQ(Catalog::exportLine(r, boxes),
              QStringLiteral("\t04\t30\t00.0\t4.500\t29\t36\t00.00\t29.600\tFLUX UNITS = Jy"));
}

TEST(SourceWorkingCopy, SexagesimalTexts)
{
    QString h, m, s;
    Catalog::splitHMS(12.5, h, m, s);
    EXPECT_EQ(h + u'|' + m + u'|' + s, QStringLiteral("12|30|00.0"));
    // This is 0.0036 seconds short of 24 hours. The seconds round to 60.0, which carries through
    // minutes and hours and wraps to 00.
    Catalog::splitHMS(23.999999, h, m, s);
    EXPECT_EQ(h + u'|' + m + u'|' + s, QStringLiteral("00|00|00.0"));
    // 59.96 seconds would show as 60.0 with one decimal, so the carry goes into the minutes.
    Catalog::splitHMS(1.0 + 59.96 / 3600, h, m, s);
    EXPECT_EQ(h + u'|' + m + u'|' + s, QStringLiteral("01|01|00.0"));
    // The sign has to be kept on the text "-0", since a zero degree number alone would lose it.
    // Declination seconds have two decimals, RA seconds one.
    Catalog::splitDMS(-0.5, h, m, s);
    EXPECT_EQ(h + u'|' + m + u'|' + s, QStringLiteral("-0|30|00.00"));
}
