// The view file: layout and size, byte-exact round trips with reserved bytes, refusal
// of damaged and hostile files without touching the record, atomic replacement.
#include "views/ViewFile.h"

#include "BytesAt.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace TestBytes;

// A view with every field set to something recognisable.
ViewRecord sampleView(int labels)
{
    // The reserved stretches get different fill bytes, so two of them swapped or shifted in the
    // file show up in a comparison. The numbers stay inside the ranges decode checks, because many
    // tests need a record that loads before they damage it.
    ViewRecord v;
    v.Longitude = 79.8397;
    v.Latitude = 38.4331;
    v.TimeZone = -5;
    v.DSTRule = 2;
    v.LMST = 13.25;
    v.ViewDate = 46218.520833333336;
    v.RealTime = kFlagTrue;
    v.RA1 = 23.99999;
    v.RA2 = 0;
    v.Dec1 = 90;
    v.Dec2 = -90;
    v.MinFlux = 1.5;
    v.Reserved1.fill('\x01');
    v.ShowBackground = kFlagTrue;
    v.ShowPulsars = kFlagFalse;
    v.PulsarMinFlux = 10;
    v.PulsarMaxFlux = 999999;
    v.PulsarMinDispersion = 0.5;
    v.PulsarMaxDispersion = 99999;
    v.PulsarMinPeriod = 0.25;
    v.PulsarMaxPeriod = 999999;
    v.Reserved2.fill('\x02');
    v.ShowGrid = kFlagTrue;
    v.Reserved3.fill('\x03');
    v.ShowStars = kFlagTrue;
    v.ShowSource = kFlagFalse;
    v.ShowSun = kFlagTrue;
    v.ShowJupiter = kFlagFalse;
    v.ShowMoon = kFlagTrue;
    v.ShowOtherPlanets = kFlagFalse;
    v.ShowMeridian = kFlagTrue;
    v.ShowHorizon = kFlagFalse;
    v.ShowBeam = kFlagTrue;
    v.ShowGalacticEquator = kFlagTrue;
    v.Reserved4 = 0x0404;
    // A fresh ViewRecord already holds the placeholder at index 0, so counting from 1 makes the
    // number in the text equal the index in Labels. sampleView(2) thus has three array elements.
    for (int i = 1; i <= labels; ++i) {
        ObjectLabel l;
        l.Text = QStringLiteral("Label %1").arg(i);
        l.X = i;
        l.Y = -i;
        l.Enabled = kFlagTrue;
        v.Labels.append(l);
    }
    // FieldsSitAtTheirOffsets looks for these 28 bytes at 582 within the reserved label; 582 + 28
    // = 610 is the length of one label record.
    v.ReservedLabel.Reserved3.fill('\x05');
    v.ShowEcliptic = kFlagTrue;
    v.Reserved5.fill('\x06');
    v.Reserved6.fill('\x07');
    return v;
}

QString tempPath(const QTemporaryDir &dir, const QString &name)
{
    return QDir(dir.path()).filePath(name);
}

// WriteOnly empties an existing file first, so the given bytes become its whole content. A short
// write counts as failure. The file is flushed and closed when f goes out of scope, before the
// caller uses the path.
bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readRaw(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The smallest record is 868 + 610 = 1478 bytes. The 868 are 200 bytes before the label array, the
// 610-byte reserved label behind it and a tail of 58; the other 610 are the placeholder.
TEST(ViewFile, PlaceholderOnlyViewIs1478Bytes)
{
    const QByteArray bytes = ViewFile::encode(ViewRecord{});
    EXPECT_EQ(bytes.size(), 1478);
    EXPECT_EQ(ViewFile::recordSize(1), 1478);
    // Array header: one dimension, one element, lower bound 0.
    EXPECT_EQ(i16At(bytes, 190), 1);
    EXPECT_EQ(i32At(bytes, 192), 1);
    EXPECT_EQ(i32At(bytes, 196), 0);
}

TEST(ViewFile, EachLabelAdds610Bytes)
{
    for (int labels : {0, 1, 2, 5}) {
        const QByteArray bytes = ViewFile::encode(sampleView(labels));
        EXPECT_EQ(bytes.size(), 868 + 610 * (labels + 1)) << "labels " << labels;
        EXPECT_EQ(i32At(bytes, 192), labels + 1);
    }
}

// These offsets hold only while the reserved texts are empty. Each text is stored as a two-byte
// length followed by its bytes, so an empty one still takes two bytes and a longer one pushes back
// what follows. The fields are packed without padding: the rule takes bytes 24 and 25, the empty
// text 26 and 27, and the next double starts at 28.
TEST(ViewFile, FieldsSitAtTheirOffsets)
{
    const QByteArray b = ViewFile::encode(sampleView(2));
    EXPECT_DOUBLE_EQ(f64At(b, 0), 79.8397);
    EXPECT_DOUBLE_EQ(f64At(b, 8), 38.4331);
    EXPECT_DOUBLE_EQ(f64At(b, 16), -5);
    EXPECT_EQ(i16At(b, 24), 2);
    EXPECT_EQ(i16At(b, 26), 0) << "empty reserved text";
    EXPECT_DOUBLE_EQ(f64At(b, 28), 13.25);
    EXPECT_DOUBLE_EQ(f64At(b, 36), 46218.520833333336);
    EXPECT_EQ(i16At(b, 44), -1);
    EXPECT_DOUBLE_EQ(f64At(b, 46), 23.99999);
    EXPECT_DOUBLE_EQ(f64At(b, 54), 0);
    EXPECT_DOUBLE_EQ(f64At(b, 62), 90);
    EXPECT_DOUBLE_EQ(f64At(b, 70), -90);
    EXPECT_DOUBLE_EQ(f64At(b, 78), 1.5);
    EXPECT_EQ(b.mid(86, 8), QByteArray(8, '\x01'));
    EXPECT_EQ(i16At(b, 94), -1);
    EXPECT_EQ(i16At(b, 96), 0);
    EXPECT_DOUBLE_EQ(f64At(b, 98), 10);
    EXPECT_DOUBLE_EQ(f64At(b, 106), 999999);
    EXPECT_DOUBLE_EQ(f64At(b, 114), 0.5);
    EXPECT_DOUBLE_EQ(f64At(b, 122), 99999);
    EXPECT_DOUBLE_EQ(f64At(b, 130), 0.25);
    EXPECT_DOUBLE_EQ(f64At(b, 138), 999999);
    EXPECT_EQ(b.mid(146, 8), QByteArray(8, '\x02'));
    EXPECT_EQ(i16At(b, 154), -1);
    EXPECT_EQ(b.mid(156, 6), QByteArray(6, '\x03'));
    const qint16 flags[] = {-1, 0, -1, 0, -1, 0, -1, 0, -1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i16At(b, 162 + 2 * i), flags[i]) << "flag at " << 162 + 2 * i;
    EXPECT_EQ(i16At(b, 180), 0);
    EXPECT_EQ(i16At(b, 182), -1);
    EXPECT_EQ(i16At(b, 184), 0);
    EXPECT_EQ(i16At(b, 186), 0);
    EXPECT_EQ(i16At(b, 188), 0x0404);
    // The placeholder goes out as zero bytes, its text field included. The first label with
    // content starts at 200 + 610 = 810, the second at 1420.
    EXPECT_EQ(b.mid(200, 610), QByteArray(610, '\0')) << "placeholder label";
    EXPECT_EQ(b.mid(810, 7), QByteArray("Label 1"));
    EXPECT_EQ(b.mid(1420, 7), QByteArray("Label 2"));
    // The number of array elements, placeholder included. With n = 3 the reserved label starts at
    // 200 + 1830 = 2030, its filled bytes at 2612 and the fields behind it at 2640; the record
    // ends at 820 + 1830 + 48 = 2698.
    const qint64 n = 3;
    EXPECT_EQ(b.mid(200 + 610 * n + 582, 28), QByteArray(28, '\x05')) << "ReservedLabel";
    EXPECT_EQ(i16At(b, 810 + 610 * n), -1);
    EXPECT_EQ(b.mid(812 + 610 * n, 8), QByteArray(8, '\x06'));
    EXPECT_EQ(b.mid(820 + 610 * n, 48), QByteArray(48, '\x07'));
}

TEST(ViewFile, RoundTripIsByteForByte)
{
    for (int labels : {0, 3}) {
        const ViewRecord v = sampleView(labels);
        const QByteArray bytes = ViewFile::encode(v);
        ViewRecord back;
        ViewFile::Error error;
        ASSERT_TRUE(ViewFile::decode(bytes, &back, &error)) << error.description.toStdString();
        EXPECT_EQ(ViewFile::encode(back), bytes);
        // Label texts come back at their full field width; all else compares as written.
        ASSERT_EQ(back.Labels.size(), v.Labels.size());
        // Starts at 1 because trimmed strips the blanks that pad a label text but not NUL
        // characters, and the placeholder is written as zero bytes.
        for (qsizetype i = 1; i < v.Labels.size(); ++i)
            EXPECT_EQ(back.Labels[i].Text.trimmed(), v.Labels[i].Text);
        // The padded texts make the label lists differ, so the originals are put back; any
        // difference left must come from another field.
        ViewRecord sameLabels = back;
        sameLabels.Labels = v.Labels;
        EXPECT_EQ(sameLabels, v);
        // Padding may happen only once: a record read, written and read again must equal the first
        // reading, or a view would keep changing with each load and save.
        ViewRecord again;
        ASSERT_TRUE(ViewFile::decode(ViewFile::encode(back), &again));
        EXPECT_EQ(again, back);
    }
}

TEST(ViewFile, ReservedBytesAndTextsSurviveARoundTrip)
{
    // A file whose reserved stretches (and everything else) hold arbitrary bytes and
    // whose reserved texts are not empty is written back exactly as read.
    std::mt19937 rng(1478);
    std::uniform_int_distribution<int> byte(0, 255);
    ViewRecord shape = sampleView(1);
    shape.ReservedText1 = QByteArray("abc");
    shape.ReservedText2 = QByteArray("\x80\x81\xff", 3);
    shape.ReservedText4 = QByteArray("x");
    QByteArray in = ViewFile::encode(shape);
    ASSERT_EQ(in.size(), 868 + 610 * 2 + 3 + 3 + 1);
    // Scramble the reserved stretches, the flags, the reserved texts, the placeholder
    // label and the reserved label; the numbers keep their (checked) values. Offsets move
    // with the texts before them: +3 after text 1, +6 after text 2, +7 after text 4.
    const std::pair<qint64, qint64> stretches[] = {
        {86 + 3, 98 + 3},   {146 + 3, 162 + 3 + 18}, {180 + 3 + 2, 180 + 3 + 5},
        {182 + 6, 184 + 6}, {186 + 6 + 2, 190 + 7},  {200 + 7, 810 + 7},
        {1420 + 7, 2095}};
    // The ranges are half open and skip the text lengths, the array header and Label 1 (817 to
    // 1426): a random length or count could get the file refused, and a random number in Label 1
    // could drop that label. For example, 89 to 101 covers the first reserved stretch and the two
    // flags after it, and ends where PulsarMinFlux starts, at 98 + 3.
    for (const auto &[from, to] : stretches)
        for (qint64 i = from; i < to; ++i)
            in[i] = static_cast<char>(byte(rng));
    ViewRecord back;
    ViewFile::Error error;
    ASSERT_TRUE(ViewFile::decode(in, &back, &error)) << error.description.toStdString();
    EXPECT_EQ(back.ReservedText1.size(), 3);
    EXPECT_EQ(back.Labels.size(), 2);
    // The flags were scrambled too, so they have to be kept as the 16-bit values read and not
    // reduced to -1 and 0.
    EXPECT_EQ(ViewFile::encode(back), in);
}

TEST(ViewFile, NonEmptyReservedTextShiftsTheRest)
{
    ViewRecord v = sampleView(0);
    v.ReservedText1 = QByteArray("hello");
    const QByteArray b = ViewFile::encode(v);
    EXPECT_EQ(i16At(b, 26), 5);
    EXPECT_EQ(b.mid(28, 5), QByteArray("hello"));
    EXPECT_DOUBLE_EQ(f64At(b, 28 + 5), 13.25) << "LMST after the text";
    EXPECT_EQ(b.size(), 1478 + 5);
}

TEST(ViewFile, BytesAfterTheRecordAreIgnored)
{
    const ViewRecord v = sampleView(1);
    ViewRecord back;
    // The record's length follows from its own array count and text lengths, so the extra bytes
    // neither fail the load nor reach the record written back.
    ASSERT_TRUE(ViewFile::decode(ViewFile::encode(v) + QByteArray(5000, 'z'), &back));
    EXPECT_EQ(ViewFile::encode(back), ViewFile::encode(v));
}

TEST(ViewFile, EveryTruncationIsRefusedAndChangesNothing)
{
    const QByteArray full = ViewFile::encode(sampleView(1));
    const ViewRecord before = sampleView(4);
    // Lengths 0 to 2087 of the 2088-byte record are tried, so cuts fall within fields and on the
    // borders between them. Even a cut in the tail, behind the labels, must give 62 and store
    // nothing.
    for (qsizetype length = 0; length < full.size(); ++length) {
        ViewRecord target = before;
        ViewFile::Error error;
        ASSERT_FALSE(ViewFile::decode(full.left(length), &target, &error)) << "length " << length;
        EXPECT_EQ(error.number, 62) << "length " << length;
        ASSERT_EQ(target, before) << "length " << length;
    }
}

// One damaged field: value is written over width bytes at offset in an otherwise sound encoding of
// sampleView(2), and decode must fail with errorNumber. In these cases 59 goes with a header value
// that is wrong in itself, and 62 with a count or length that reaches past the end of the data.
struct HostileCase
{
    const char *name;
    qint64 offset;
    int width;
    qint64 value;
    int errorNumber;
};

class ViewFileHostile : public testing::TestWithParam<HostileCase>
{
};

TEST_P(ViewFileHostile, IsRefusedWithoutAllocatingOrChanging)
{
    const HostileCase c = GetParam();
    QByteArray bytes = ViewFile::encode(sampleView(2));
    if (c.width == 2)
        putI16(bytes, c.offset, static_cast<qint16>(c.value));
    else
        putI32(bytes, c.offset, static_cast<qint32>(c.value));
    // One array element here against three in the input, so anything stored from the input would
    // show in the comparison.
    const ViewRecord before = sampleView(0);
    ViewRecord target = before;
    ViewFile::Error error;
    EXPECT_FALSE(ViewFile::decode(bytes, &target, &error));
    EXPECT_EQ(error.number, c.errorNumber) << error.description.toStdString();
    EXPECT_FALSE(error.description.isEmpty());
    EXPECT_EQ(target, before);
}

// The undamaged record has 3 elements and 2698 bytes. A count of 4 needs 868 + 2440 = 3308, so a
// single extra element already runs past the end. 0x7FFFFFFF elements of 610 bytes come to about
// 1.3e12, more than 32 bits hold, so the size has to be worked out in a wider type. A text length
// of -1 must count as too long (62), not as a bad value (59). The case names become test names,
// which gtest wants unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ViewFileHostile,
                         testing::Values(HostileCase{"HugeCount", 192, 4, 0x7FFFFFFF, 62},
                                         HostileCase{"CountOneTooMany", 192, 4, 4, 62},
                                         HostileCase{"NegativeCount", 192, 4, -5, 59},
                                         HostileCase{"ZeroCount", 192, 4, 0, 59},
                                         HostileCase{"TwoDimensions", 190, 2, 2, 59},
                                         HostileCase{"NoDimensions", 190, 2, 0, 59},
                                         HostileCase{"LowerBoundOne", 196, 4, 1, 59},
                                         HostileCase{"HugeReservedText", 26, 2, -1, 62},
                                         HostileCase{"ReservedTextPastArray", 186, 2, 30000, 62}),
                         [](const testing::TestParamInfo<HostileCase> &p) { return p.param.name; });

TEST(ViewFile, PlaceTimeOrLimitThatIsNotANumberIsRefused)
{
    struct Field
    {
        const char *name;
        qint64 offset;
    };
    const Field fields[] = {{"Longitude", 0}, {"Latitude", 8},  {"TimeZone", 16},
                            {"LMST", 28},     {"ViewDate", 36}, {"RA1", 46},
                            {"RA2", 54},      {"Dec1", 62},     {"Dec2", 70}};
    // NaN compares false with everything, so a check of the form "below the minimum or above the
    // maximum" lets it through while it stops both infinities. That is why NaN is tried on its
    // own.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    const ViewRecord before = sampleView(0);
    for (const Field &f : fields) {
        for (const double value : bad) {
            QByteArray bytes = ViewFile::encode(sampleView(1));
            const quint64 raw = std::bit_cast<quint64>(value);
            // The bits of the double are stored as an integer, low byte first, which is how the
            // file keeps its numbers.
            qToLittleEndian(raw, bytes.data() + f.offset);
            ViewRecord target = before;
            ViewFile::Error error;
            EXPECT_FALSE(ViewFile::decode(bytes, &target, &error)) << f.name << " = " << value;
            EXPECT_EQ(error.number, 59) << f.name;
            EXPECT_EQ(target, before) << f.name;
        }
    }
}

// Every number of the view itself is checked against its range: a huge, negative, NaN or
// infinite value in any field refuses the whole record and leaves the target as it was.
TEST(ViewFile, HostileNumbersInEveryViewFieldAreRefused)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Field
    {
        const char *name;
        qint64 offset;
        std::vector<double> bad;
    };
    const std::vector<double> hostile = {nan, inf, -inf, 1e300, -1e300};
    auto plus = [&hostile](std::initializer_list<double> more) {
        std::vector<double> v = hostile;
        v.insert(v.end(), more);
        return v;
    };
    // The extra values sit just outside limits that LimitsTheMapRefusesAreRefused loads from the
    // inside: time zone 24 is accepted there and 24.5 refused here, date -657434 accepted and
    // -657435 refused. The flux, dispersion and period limits get only the common values.
    const Field fields[] = {
        {"Longitude", 0, plus({360.5, -361})},
        {"Latitude", 8, plus({90.01, -95})},
        {"TimeZone", 16, plus({24.5, -25})},
        {"LMST", 28, plus({49, -49})},
        {"ViewDate", 36, plus({2958466.5, -657435})},
        {"RA1", 46, plus({24.5, -1})},
        {"RA2", 54, plus({25, -0.5})},
        {"Dec1", 62, plus({90.5, -91})},
        {"Dec2", 70, plus({91, -90.5})},
        {"MinFlux", 78, hostile},
        {"PulsarMinFlux", 98, hostile},
        {"PulsarMaxFlux", 106, hostile},
        {"PulsarMinDispersion", 114, hostile},
        {"PulsarMaxDispersion", 122, hostile},
        {"PulsarMinPeriod", 130, hostile},
        {"PulsarMaxPeriod", 138, hostile},
    };
    const ViewRecord before = sampleView(0);
    for (const Field &f : fields) {
        for (const double value : f.bad) {
            QByteArray bytes = ViewFile::encode(sampleView(1));
            qToLittleEndian(std::bit_cast<quint64>(value), bytes.data() + f.offset);
            ViewRecord target = before;
            ViewFile::Error error;
            EXPECT_FALSE(ViewFile::decode(bytes, &target, &error)) << f.name << " = " << value;
            EXPECT_EQ(error.number, 59) << f.name;
            EXPECT_EQ(target, before) << f.name;
        }
    }
    // The rule is a two-byte integer, so it can't go through the loop for doubles.
    // LimitsTheMapRefusesAreRefused loads 12; 13 is the first value beyond it.
    for (const qint16 rule : {13, -1}) {
        QByteArray bytes = ViewFile::encode(sampleView(1));
        putI16(bytes, 24, rule);
        ViewRecord target = before;
        EXPECT_FALSE(ViewFile::decode(bytes, &target)) << "DSTRule = " << rule;
        EXPECT_EQ(target, before) << "DSTRule = " << rule;
    }
}

// A damaged label costs only itself: a number of one label out of its range leaves that
// label out, with its reason, and keeps the view and every other label, in both readers
// (a view file and the default labels file).
TEST(ViewFile, ADamagedLabelIsLeftOutAndTheRestKept)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Field
    {
        const char *name;
        qint64 offset; // within the label record
        std::vector<double> bad;
        const char *reason;
    };
    const std::vector<double> hostile = {nan, inf, -inf, 1e300, -1e300};
    // NextRun is a date, so its bad values lie beyond the date limits: 3e6 is above 2958465.5 and
    // -7e5 below -657434, which both still load in LimitsTheMapRefusesAreRefused.
    const Field fields[] = {
        {"X", 100, hostile, "position out of range"},
        {"Y", 108, hostile, "position out of range"},
        {"ScriptInterval", 250, hostile, "script interval out of range"},
        {"NextRun", 258, {nan, inf, 3e6, -7e5}, "run time out of range"},
        {"PictureHeight", 466, hostile, "picture size out of range"},
        {"PictureWidth", 474, hostile, "picture size out of range"},
    };
    const ViewRecord whole = sampleView(3);
    // The sound record as read (label texts come back at their field width).
    ViewRecord sound;
    ASSERT_TRUE(ViewFile::decode(ViewFile::encode(whole), &sound));
    // Label 2 starts after the placeholder and label 1.
    const qint64 label2 = 200 + 2 * ObjectLabel::kRecordSize;
    // LabelsOnly must drop the same label for the same reason as WholeView and still fill in the
    // other fields, since both results are compared with the same record.
    for (const ViewFile::Check check : {ViewFile::Check::WholeView, ViewFile::Check::LabelsOnly}) {
        for (const Field &f : fields) {
            for (const double value : f.bad) {
                QByteArray bytes = ViewFile::encode(whole);
                qToLittleEndian(std::bit_cast<quint64>(value), bytes.data() + label2 + f.offset);
                ViewRecord back;
                ViewFile::Error error;
                QStringList leftOut;
                ASSERT_TRUE(ViewFile::decode(bytes, &back, &error, check, &leftOut))
                    << f.name << " = " << value << ": " << error.description.toStdString();
                // The number in the text is the array index, with the placeholder as 0.
                EXPECT_EQ(leftOut,
                          QStringList{QStringLiteral("label 2: ") + QString::fromLatin1(f.reason)})
                    << f.name;
                // Built from the record as read, because the texts in whole lack the padding.
                // Taking out index 2 moves Label 3 there, so the labels close up without a gap.
                ViewRecord want = sound;
                want.Labels.removeAt(2);
                EXPECT_EQ(back, want) << f.name << " = " << value;
            }
        }
    }
}

// An anchor type outside 0..6 is drawn as RA/Dec and a control slot outside 0..20 ends
// only its own label's drawing: such labels are read as they stand.
TEST(ViewFile, AnchorTypeOrControlSlotOutsideTheirRangeKeepTheirLabel)
{
    const qint64 label1 = 200 + ObjectLabel::kRecordSize;
    struct Small
    {
        const char *name;
        qint64 offset;
        qint16 value;
    };
    const Small smalls[] = {{"Anchor", 116, 7},
                            {"Anchor", 116, -1},
                            {"ControlSlot", 248, 25},
                            {"ControlSlot", 248, -3}};
    for (const Small &f : smalls) {
        QByteArray bytes = ViewFile::encode(sampleView(2));
        putI16(bytes, label1 + f.offset, f.value);
        ViewRecord back;
        QStringList leftOut;
        ASSERT_TRUE(ViewFile::decode(bytes, &back, nullptr, ViewFile::Check::WholeView, &leftOut))
            << f.name << " = " << f.value;
        EXPECT_TRUE(leftOut.isEmpty()) << f.name;
        ASSERT_EQ(back.Labels.size(), 3) << f.name;
        const ObjectLabel &l = back.Labels.at(1);
        // The name tells which of the two fields was changed. The value must come back unaltered,
        // not clamped into its range.
        EXPECT_EQ(QString(f.name) == QLatin1String("Anchor") ? l.Anchor : l.ControlSlot, f.value);
        EXPECT_EQ(ViewFile::decode(ViewFile::encode(back), nullptr), true) << "written back, read";
    }
}

TEST(ViewFile, LimitsTheMapRefusesAreRefused)
{
    // Equal right ascensions are refused at 0 h and at 12 h, and so are limits only 0.001 apart,
    // in hours (12 and 11.999) or in degrees (10 and 10.001). Their order does not matter:
    // sampleView has the larger values in RA1 and Dec1, the record further down has the smaller
    // ones there, and both load.
    const struct
    {
        double ra1, ra2, dec1, dec2;
    } cases[] = {{0, 0, 90, -90}, {12, 12, 10, -10}, {12, 11.999, 10, -10}, {12, 6, 10, 10.001}};
    for (const auto &c : cases) {
        ViewRecord v = sampleView(0);
        v.RA1 = c.ra1;
        v.RA2 = c.ra2;
        v.Dec1 = c.dec1;
        v.Dec2 = c.dec2;
        EXPECT_FALSE(ViewFile::decode(ViewFile::encode(v), nullptr)) << c.ra1 << " " << c.dec1;
    }
    // The edges of every range load: a view across 0 h, the poles, the date range.
    ViewRecord v = sampleView(1);
    v.RA1 = 1;
    v.RA2 = 23;
    v.Dec1 = -90;
    v.Dec2 = 90;
    v.Longitude = -360;
    v.Latitude = -90;
    v.TimeZone = 24;
    v.DSTRule = 12;
    v.ViewDate = -657434;
    // A run time out of range would drop the label without failing the load, so it is the
    // comparison of the bytes below that shows this date is accepted.
    v.Labels[1].NextRun = 2958465.5;
    ViewRecord target;
    EXPECT_TRUE(ViewFile::decode(ViewFile::encode(v), &target));
    EXPECT_EQ(ViewFile::encode(target), ViewFile::encode(v));
}

TEST(ViewFile, WriteReplacesTheFileWithExactlyTheRecord)
{
    QTemporaryDir dir;
    const QString path = tempPath(dir, QStringLiteral("v.hlv"));
    ASSERT_TRUE(writeRaw(path, QByteArray(10000, 'q')));
    const ViewRecord v = sampleView(0);
    ViewFile::Error error;
    ASSERT_TRUE(ViewFile::write(path, v, &error)) << error.description.toStdString();
    EXPECT_EQ(readRaw(path), ViewFile::encode(v)) << "no stale tail of the longer old file";
    ViewRecord back;
    ASSERT_TRUE(ViewFile::read(path, &back, &error));
    EXPECT_EQ(ViewFile::encode(back), ViewFile::encode(v));
}

TEST(ViewFile, FailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    // A name so long that no temporary file can be made beside it: the write must fail
    // before the old content is touched.
    const QString path = tempPath(dir, QString(250, QLatin1Char('v')) + QStringLiteral(".hlv"));
    const QByteArray old = ViewFile::encode(sampleView(3));
    // This still works on the long path: 250 + 4 = 254 characters fit the 255 that common file
    // systems allow for a name, but a temporary name with a suffix added does not.
    ASSERT_TRUE(writeRaw(path, old));
    ViewFile::Error error;
    EXPECT_FALSE(ViewFile::write(path, sampleView(0), &error));
    EXPECT_EQ(error.number, 75);
    EXPECT_EQ(readRaw(path), old);
}

TEST(ViewFile, MissingFileIsReported)
{
    QTemporaryDir dir;
    ViewRecord target = sampleView(1);
    ViewFile::Error error;
    EXPECT_FALSE(ViewFile::read(tempPath(dir, QStringLiteral("none.hlv")), &target, &error));
    EXPECT_EQ(error.number, 53);
    EXPECT_EQ(target, sampleView(1));
}

TEST(ViewFile, LoadErrorMessageNamesFileDescriptionAndNumber)
{
    const QString text = ViewFile::loadErrorMessage(
        QStringLiteral("/x/a.hlv"), ViewFile::Error{62, QStringLiteral("Input past end of file")});
    EXPECT_EQ(text, QStringLiteral("There was an error loading the view file:\n/x/a.hlv\n"
                                   "Input past end of file\nErr #  62"));
    // The place after the blank is kept for the sign: a positive number shows a second blank
    // there, as in "Err #  62" above, and a negative one its minus.
    EXPECT_EQ(ViewFile::errNumberText(-3), QStringLiteral("Err # -3"));
    EXPECT_TRUE(ViewFile::saveErrorMessage(QStringLiteral("f"), ViewFile::Error{75, {}})
                    .startsWith(QStringLiteral("There was an error saving the view file:\n")));
}

TEST(ViewSet, InUseAndCurrent)
{
    ViewSet set;
    EXPECT_FALSE(set.Views[3].inUse());
    // A new view has no date and counts as unused; setting the date alone is enough to change
    // that.
    set.Views[3].ViewDate = 1.0;
    EXPECT_TRUE(set.Views[3].inUse());
    set.CurrentView = 3;
    // Equal addresses show that current returns the stored view itself and not a copy, so changes
    // made through it stay in the set.
    EXPECT_EQ(&set.current(), &set.Views[3]);
    EXPECT_EQ(set.Views[0].Labels.size(), 1) << "every view starts with its placeholder";
}
