// The 584-byte source record and the catalogue file reader/writer.
#include "CatalogTestSupport.h"

#include "catalog/FixedRecordFile.h"
#include "catalog/PulsarRecord.h"
#include "catalog/SourceRecord.h"

#include "binary/LittleEndian.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

using Catalog::SourceRecord;
using namespace CatalogTest;

// Going from bytes to record and back must lose nothing, or reading a catalogue and saving it
// would alter records that were not edited. The random bytes also fill the 184 bytes of doubles,
// so the codec may not normalise any number.
TEST(SourceRecordCodec, EveryBytePatternRoundTripsExactly)
{
    for (unsigned seed : {1u, 2u, 3u, 42u, 584u, 9999u}) {
        const QByteArray bytes = randomBytes(SourceRecord::kLength, seed);
        const SourceRecord r = SourceRecord::decode(bytes.constData());
        EXPECT_EQ(r.encode(), bytes) << "seed " << seed;
    }
    // All 256 byte values inside the comment.
    QByteArray bytes(SourceRecord::kLength, '\0');
    // The 400 bytes run through 0 to 255 once and then 0 to 143. The last one is not a blank, so
    // nothing at the end of this comment can be taken for padding.
    for (int i = 0; i < SourceRecord::kCommentLength; ++i)
        bytes[184 + i] = static_cast<char>(i % 256);
    EXPECT_EQ(SourceRecord::decode(bytes.constData()).encode(), bytes);
}

// The layout is three doubles at 0, 8 and 16, ten frequencies from 24, ten fluxes from 104 and the
// comment from 184: 24 + 80 + 80 + 400 = 584 bytes.
TEST(SourceRecordCodec, FieldsSitAtTheirOffsets)
{
    SourceRecord r;
    r.RA = 12.5;
    r.Dec = -33.25;
    r.Epoch = 2000.0;
    // Each slot gets its own value so that a shifted or swapped slot shows: Freq[3] is 400 at byte
    // 48 and Flux[3] is 2 at byte 128. These values are exact as doubles, which lets the checks
    // below use plain equality.
    for (int i = 0; i < SourceRecord::kSlots; ++i) {
        r.Freq[static_cast<size_t>(i)] = 100.0 * (i + 1);
        r.Flux[static_cast<size_t>(i)] = 0.5 * (i + 1);
    }
    r.Comment = QStringLiteral("Name = Caf\u00e9 \u20ac\r\n");
    const QByteArray b = r.encode();
    ASSERT_EQ(b.size(), 584);
    EXPECT_EQ(f64At(b, 0), 12.5);
    EXPECT_EQ(f64At(b, 8), -33.25);
    EXPECT_EQ(f64At(b, 16), 2000.0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(f64At(b, 24 + 8 * i), 100.0 * (i + 1)) << "Freq " << i;
        EXPECT_EQ(f64At(b, 104 + 8 * i), 0.5 * (i + 1)) << "Flux " << i;
    }
    // Windows-1252: one byte per character, blank-padded to 400, no terminator.
    const QByteArray comment = b.mid(184);
    // "Name = " takes 7 bytes, the word 4, the blank 1, the euro sign 1 and CR LF 2, which makes
    // 15 and leaves 385 of the 400 for padding.
    EXPECT_EQ(comment.left(15), QByteArray("Name = Caf\xe9 \x80\r\n"));
    EXPECT_EQ(comment.mid(15), QByteArray(385, ' '));
    const SourceRecord back = SourceRecord::decode(b.constData());
    // text() gives the padding back, so its size is the full field and only its start can be
    // compared with what was set.
    EXPECT_EQ(back.Comment.text().size(), 400);
    EXPECT_TRUE(back.Comment.text().startsWith(QStringLiteral("Name = Caf\u00e9 \u20ac\r\n")));
}

TEST(SourceRecordCodec, LongCommentIsCutAt400AndSpecialDoublesSurvive)
{
    SourceRecord r;
    r.Comment = QString(450, u'x');
    // -0.0 compares equal to 0.0 and NaN compares unequal even to itself, so the checks below need
    // signbit and isnan. Comparing the encoded bytes at the end covers the NaN's exact bits too.
    r.RA = -0.0;
    r.Dec = std::numeric_limits<double>::quiet_NaN();
    r.Epoch = std::numeric_limits<double>::infinity();
    const QByteArray b = r.encode();
    EXPECT_EQ(b.mid(184), QByteArray(400, 'x'));
    const SourceRecord back = SourceRecord::decode(b.constData());
    EXPECT_TRUE(std::signbit(back.RA));
    EXPECT_TRUE(std::isnan(back.Dec));
    EXPECT_TRUE(std::isinf(back.Epoch));
    EXPECT_EQ(back.encode(), b);
}

// A record holds its numbers and the comment's own bytes, without the blanks that pad
// them: a catalogue of a whole survey fits in memory. Blanks inside the comment, and
// NULs or blanks before other bytes at its end, are the comment's own and stay.
TEST(SourceRecordCodec, TheCommentKeepsOnlyItsOwnBytes)
{
    struct Case
    {
        // The whole field as it stands in the file. It must be exactly 400 bytes long, because the
        // loop copies that many.
        QByteArray field;
        int kept;
    };
    // Only blanks that reach the end of the field count as padding. In the fourth case a NUL in
    // the last byte protects the 399 blanks before it, so all 400 are kept. The fifth passes its
    // length of 3 explicitly, since a plain C string would end at the first NUL.
    const Case cases[] = {
        {QByteArray(400, ' '), 0},
        {QByteArray("Name = 3C 273\r\n").leftJustified(400, ' '), 15},
        {QByteArray("A  B").leftJustified(400, ' '), 4},
        {QByteArray(" ").append(QByteArray(398, ' ')).append('\0'), 400},
        {QByteArray("x\0\0", 3).leftJustified(400, ' '), 3},
        {QByteArray(400, '\x81'), 400},
    };
    for (const Case &c : cases) {
        // The numbers stay zero, so a difference between the two encodings can only come from the
        // comment.
        QByteArray bytes(SourceRecord::kLength, '\0');
        std::memcpy(bytes.data() + 184, c.field.constData(), 400);
        const SourceRecord r = SourceRecord::decode(bytes.constData());
        EXPECT_EQ(r.Comment.keptBytes(), c.kept);
        EXPECT_EQ(r.encode(), bytes);
        EXPECT_EQ(r.Comment.text(), Platform::Cp1252::decode(c.field));
        const SourceRecord copy = r;
        EXPECT_TRUE(copy.Comment == r.Comment);
        EXPECT_EQ(copy.encode(), bytes);
    }
    // The numbers and one pointer to the comment's bytes, no more.
    static_assert(sizeof(SourceRecord) <= 200);
    // A comment set as text is held as the file will hold it.
    SourceRecord r;
    // Windows-1252 has no alpha, so it becomes "?" as soon as the text is set, not first when the
    // record is written. "Name = ? Cen" has 12 bytes, and the comparison with text works on the
    // padded 400 characters.
    r.Comment = QStringLiteral("Name = \u03b1 Cen");
    EXPECT_EQ(r.Comment.keptBytes(), 12);
    EXPECT_EQ(r.Comment.text(), QStringLiteral("Name = ? Cen").leftJustified(400, u' '));
    EXPECT_TRUE(r.Comment == QStringLiteral("Name = ? Cen").leftJustified(400, u' '));
}

// The record count is the file size divided by 584 and the partial count is the remainder: 583
// extra bytes make 2335, which is 3 records and 583 left over. A trailing part does not stop the
// file from opening.
TEST(SourceFile, CountsWholeRecordsAndReportsATrailingPartOne)
{
    QTemporaryDir dir;
    const QByteArray three = sourceFile({source(1, 1), source(2, 2), source(3, 3)});
    struct Case
    {
        int extra;
        qsizetype records;
        qint64 partial;
    };
    for (const Case c : {Case{0, 3, 0}, Case{200, 3, 200}, Case{300, 3, 300}, Case{583, 3, 583}}) {
        const QString path = dir.filePath(QStringLiteral("c%1.dat").arg(c.extra));
        ASSERT_TRUE(writeBytes(path, three + QByteArray(c.extra, '\x7f')));
        const Catalog::SourceFileContent content = Catalog::readSourceFile(path);
        EXPECT_TRUE(content.opened);
        EXPECT_EQ(content.records.size(), c.records) << "extra " << c.extra;
        EXPECT_EQ(content.partialBytes, c.partial) << "extra " << c.extra;
        // This one is an ASSERT because the next line indexes the third record.
        ASSERT_EQ(content.records.size(), 3);
        EXPECT_EQ(content.records[2].RA, 3.0);
    }
    const Catalog::SourceFileContent missing =
        Catalog::readSourceFile(dir.filePath(QStringLiteral("none.dat")));
    EXPECT_FALSE(missing.opened);
    EXPECT_FALSE(missing.error.isEmpty());
}

// A file of many read blocks (and a count of records that fills none of them exactly)
// comes back record for record, whatever its bytes; the star reader's capped read too.
TEST(SourceFile, AFileOfManyReadBlocksComesBackRecordForRecord)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.dat"));
    constexpr int kRecords = 1501;
    // 1501 records and 97 bytes more make 876681 bytes, so the end of the file holds a part of a
    // record that has to be counted but not returned.
    QByteArray bytes = randomBytes(kRecords * SourceRecord::kLength + 97, 1501);
    // Every record on the sky (a reader refuses a file with one beyond it); the rest of
    // each record stays random.
    for (int i = 0; i < kRecords; ++i) {
        // RA runs from 0 to 23.9 in steps of 0.1 and Dec from -90 to 90 in whole degrees. They
        // overwrite bytes 0 to 15 of each record, where the codec keeps the two numbers.
        LittleEndian::putF64(bytes.data() + i * SourceRecord::kLength, (i % 240) / 10.0);
        LittleEndian::putF64(bytes.data() + i * SourceRecord::kLength + 8, (i % 181) - 90.0);
    }
    ASSERT_TRUE(writeBytes(path, bytes));

    const Catalog::SourceFileContent content = Catalog::readSourceFile(path);
    ASSERT_TRUE(content.opened);
    EXPECT_EQ(content.partialBytes, 97);
    ASSERT_EQ(content.records.size(), kRecords);
    for (int i = 0; i < kRecords; ++i) {
        ASSERT_EQ(content.records[i].encode(), bytes.mid(i * SourceRecord::kLength, 584))
            << "record " << i;
    }

    // A negative cap means no cap, 0 keeps nothing, and 5000 is more than the file holds, so all
    // 1501 come back. The cap limits only the bytes returned: the file size, the whole records and
    // the partial bytes still describe the entire file.
    for (qint64 cap : {qint64{-1}, qint64{0}, qint64{1}, qint64{449}, qint64{1000}, qint64{5000}}) {
        const Catalog::RecordFileContent raw =
            Catalog::readRecordFile(path, SourceRecord::kLength, cap);
        const qint64 kept = cap < 0 ? kRecords : std::min<qint64>(cap, kRecords);
        ASSERT_TRUE(raw.opened) << "cap " << cap;
        EXPECT_EQ(raw.fileSize, bytes.size());
        EXPECT_EQ(raw.wholeRecords, kRecords);
        EXPECT_EQ(raw.partialBytes, 97);
        EXPECT_EQ(raw.bytes, bytes.left(kept * SourceRecord::kLength)) << "cap " << cap;
    }
}

// The memory can run out after the size check passed (other programs hold the rest):
// wherever the allocation fails, the scan ends as a file that does not fit.
TEST(SourceFile, AnAllocationThatFailsDuringAScanIsAFileThatDoesNotFit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cat.dat"));
    ASSERT_TRUE(writeBytes(path, sourceFile({source(1, 2), source(3, 4), source(5, 6)})));
    // The refusal names the number of whole records in the file, three here, whichever callback
    // ran out of memory.
    const QString doesNotFit = Catalog::recordsDoNotFitText(3);
    const std::function<void(qint64)> throwingBegin = [](qint64) { throw std::bad_alloc(); };
    const std::function<void(const char *, qint64)> throwingBlock = [](const char *, qint64) {
        throw std::bad_alloc();
    };
    // Each pass makes one callback throw and leaves the other empty. Calling an empty
    // std::function would throw bad_function_call, so the scan has to skip a callback that is not
    // set, and it must turn bad_alloc into an error instead of letting it out.
    for (const bool inBegin : {true, false}) {
        const Catalog::RecordFileContent raw = Catalog::scanRecordFile(
            path, SourceRecord::kLength, -1, SourceRecord::kLength,
            inBegin ? throwingBegin : std::function<void(qint64)>{},
            inBegin ? std::function<void(const char *, qint64)>{} : throwingBlock);
        EXPECT_FALSE(raw.opened) << "in begin " << inBegin;
        EXPECT_EQ(raw.error, doesNotFit) << "in begin " << inBegin;
    }
}

TEST(SourceFile, WriteReplacesWholeAndAFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cat.dat"));
    // The old file is longer than the new one, 2920 bytes against 1168, so a write that left the
    // old tail in place would fail the comparison below.
    ASSERT_TRUE(writeBytes(path, QByteArray(584 * 5, 'a')));
    QString error;
    ASSERT_TRUE(Catalog::writeSourceFile(path, {source(1, 2), source(3, 4)}, &error))
        << qPrintable(error);
    EXPECT_EQ(readBytes(path), sourceFile({source(1, 2), source(3, 4)}));

    // The folder does not exist, so the write has to fail and fill in the error.
    const QString bad = dir.filePath(QStringLiteral("no/such/folder/cat.dat"));
    EXPECT_FALSE(Catalog::writeSourceFile(bad, {source(1, 2)}, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A catalogue written with every position at an edge of the sky reads back as written; a
// position just outside is neither written nor read (the file is refused by record,
// field and value, and nothing of it is taken).
TEST(SourceFile, PositionsAtTheEdgesOfTheSkyRoundTripAndOutsideAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edges.dat"));
    // Only the position has a range. A frequency or flux at the limit of a double must still be
    // written and read back.
    SourceRecord huge = source(12, 0);
    huge.Freq[0] = std::numeric_limits<double>::max();
    huge.Flux[9] = -std::numeric_limits<double>::max();
    // RA 24 is accepted beside RA 0 and is kept as 24, not wrapped to 0, as the byte comparison
    // below shows.
    const QVector<SourceRecord> edges = {source(0, -90), source(24, 90), source(0, 90), huge};
    QString error;
    ASSERT_TRUE(Catalog::writeSourceFile(path, edges, &error)) << qPrintable(error);
    const Catalog::SourceFileContent back = Catalog::readSourceFile(path);
    ASSERT_TRUE(back.opened) << qPrintable(back.error);
    ASSERT_EQ(back.records.size(), edges.size());
    for (qsizetype i = 0; i < edges.size(); ++i)
        EXPECT_EQ(back.records[i].encode(), edges[i].encode()) << i;

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first value is the next double above 24, so the limit is compared without tolerance
    // although the message prints it as 24. Records are counted from 1 in the messages, so the bad
    // one at index 1 is "Record 2".
    const struct
    {
        double ra, dec;
        const char *why;
    } outside[] = {
        {std::nextafter(24.0, 25.0), 0, "Record 2: RA out of range: 24 (allowed 0 to 24)"},
        {-1e-9, 0, "Record 2: RA out of range: -1E-09 (allowed 0 to 24)"},
        {12, 90.000001, "Record 2: Dec out of range: 90.000001 (allowed -90 to 90)"},
        {nan, 0, "Record 2: RA out of range: NaN (allowed 0 to 24)"},
        {12, -std::numeric_limits<double>::infinity(),
         "Record 2: Dec out of range: -Infinity (allowed -90 to 90)"},
    };
    for (const auto &o : outside) {
        const QVector<SourceRecord> records = {source(1, 1), source(o.ra, o.dec)};
        error.clear();
        EXPECT_FALSE(Catalog::writeSourceFile(path, records, &error)) << o.why;
        // Writer and reader must give the same words for the same fault, so both are compared with
        // the one expected text.
        EXPECT_EQ(error.toStdString(), o.why);
        // A file damaged outside the program is refused by the reader alike.
        ASSERT_TRUE(Platform::writeFileAtomically(path, sourceFile(records), &error));
        const Catalog::SourceFileContent damaged = Catalog::readSourceFile(path);
        EXPECT_FALSE(damaged.opened) << o.why;
        EXPECT_EQ(damaged.error.toStdString(), o.why);
        // Record 1 is valid, yet it is not handed over either: a refusal leaves no part of the
        // file behind.
        EXPECT_TRUE(damaged.records.isEmpty());
    }
}

TEST(PulsarFile, PositionsAtTheEdgesOfTheSkyRoundTripAndOutsideAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edges.psr"));
    // DM is set to the largest double to show that the reader checks the position and not this
    // number.
    auto pulsar = [](double ra, double dec) {
        Catalog::PulsarRecord p;
        p.RAHours = ra;
        p.DecDeg = dec;
        p.DM = std::numeric_limits<double>::max();
        return p;
    };
    const QVector<Catalog::PulsarRecord> edges = {pulsar(0, -90), pulsar(24, 90)};
    QString error;
    ASSERT_TRUE(Platform::writeFileAtomically(path, Catalog::encodePulsarFile(edges), &error));
    const Catalog::PulsarFileContent back = Catalog::readPulsarFile(path);
    ASSERT_TRUE(back.opened) << qPrintable(back.error);
    ASSERT_EQ(back.records.size(), 2);
    EXPECT_EQ(back.records[1].encode(), edges[1].encode());

    // encodePulsarFile lets the bad declination through, so the refusal has to come from the
    // reader. The first record is valid and is dropped with the second.
    ASSERT_TRUE(Platform::writeFileAtomically(
        path, Catalog::encodePulsarFile({pulsar(1, 1), pulsar(12, -90.5)}), &error));
    const Catalog::PulsarFileContent damaged = Catalog::readPulsarFile(path);
    EXPECT_FALSE(damaged.opened);
    EXPECT_EQ(damaged.error, "Record 2: Dec out of range: -90.5 (allowed -90 to 90)");
    EXPECT_TRUE(damaged.records.isEmpty());
}

TEST(SourceFile, CheckForZeroSrcFindsTheFirstEmptyRecord)
{
    // A record counts as empty when RA and Dec are both 0; a single zero is a real position on the
    // sky. The result is an index from 0, and -1 means that there is none.
    EXPECT_EQ(Catalog::CheckForZeroSrc({source(1, 1), source(0, 0), source(0, 0)}), 1);
    EXPECT_EQ(Catalog::CheckForZeroSrc({source(1, 1), source(0, 1), source(1, 0)}), -1);
    EXPECT_EQ(Catalog::CheckForZeroSrc({SourceRecord::blank()}), 0);
}
