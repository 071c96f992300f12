/*
 * Holds a source catalogue in memory and does the record arithmetic behind the editor's commands.
 * Loading sizes the file in rounded whole records, pads a cut last one, decodes the bytes and puts
 * the result into WorkingCopy. Inserting, storing, deleting and appending then change that vector
 * and set WorkingCopyModified; sorting only reports whether anything changed, and writing leaves
 * the flag alone. CurrentRec and RecCount are changed here by restore() only, so callers must
 * bring them up to date after other operations. The free functions take records by reference and
 * return changed copies, so a merge takes effect only when its result is stored.
 */
#include "catalog/editor/SourceWorkingCopy.h"

#include "catalog/FixedRecordFile.h"

#include "astro/AstroLib.h"
#include "astro/Astronomy_Funcs.h"
#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "platform/AtomicFile.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace Catalog {

namespace {

// The record of an all-zero file area: every byte 0, comment included.
SourceRecord zeroRecord()
{
    static const QByteArray zeros(SourceRecord::kLength, '\0');
    return SourceRecord::decode(zeros.constData());
}

} // namespace

SourceWorkingCopy::SourceWorkingCopy() = default;

// Sets only the records, not WorkingCopyModified, CatalogLoaded, WorkingFile or the counters;
// those stay as they were, whether the load succeeds or fails.
SourceWorkingCopy::LoadResult SourceWorkingCopy::LoadeSRC(const QString &path)
{
    LoadResult result;
    // The placeholder goes in before any check, so every early return below leaves one record and
    // code that reads the first element still finds one.
    WorkingCopy = {zeroRecord()};

    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return result;
    QVector<SourceRecord> records;
    QString error;
    if (!readRoundedRecords(path, &records, &error)) {
        result.error = error;
        return result;
    }
    if (records.isEmpty())
        return result;
    WorkingCopy = std::move(records);

    result.zeroRecord = CheckForZeroSrc();
    // zeroRecord keeps its value after the drop. With five records and the zero one last, it stays
    // 4 while the copy now ends at index 3, so test droppedZero before using it as an index.
    if (result.zeroRecord >= 0 && result.zeroRecord == WorkingCopy.size() - 1) {
        if (WorkingCopy.size() > 1) {
            WorkingCopy.removeLast();
            result.droppedZero = true;
        } else {
            // The lone zero record stays in the copy, which must not become empty, while ok stays
            // false to tell the caller that nothing usable was loaded.
            result.error = QStringLiteral("The file holds no source.");
            return result;
        }
    }
    result.ok = true;
    return result;
}

int SourceWorkingCopy::CheckForZeroSrc() const
{
    return Catalog::CheckForZeroSrc(WorkingCopy);
}

bool SourceWorkingCopy::holdsNoData() const
{
    return WorkingCopy.size() == 1 && WorkingCopy.first().isEmpty();
}

bool SourceWorkingCopy::writeTo(const QString &path, QString *error) const
{
    return writeSourceFile(path, WorkingCopy, error);
}

// Keeps no RA order and does not replace the placeholder as insertInRaOrder does: appended to a
// copy that holds no data, the record becomes number 2.
void SourceWorkingCopy::appendRecord(const SourceRecord &record)
{
    WorkingCopy.append(record);
    markChanged();
}

SourceWorkingCopy::Snapshot SourceWorkingCopy::snapshot() const
{
    // QVector shares its data until one side is changed, so taking a snapshot costs little.
    // ImportRecords and the pending flags are not part of it.
    return Snapshot{WorkingCopy, WorkingCopyModified, CurrentRec, RecCount};
}

void SourceWorkingCopy::restore(const Snapshot &s)
{
    WorkingCopy = s.records;
    // The flag is put back as well, so a cancelled command neither leaves a false change mark nor
    // loses the mark of earlier unsaved changes.
    WorkingCopyModified = s.modified;
    CurrentRec = s.currentRec;
    RecCount = s.recCount;
}

qint64 roundedRecordCount(qint64 bytes)
{
    // Whole records, a last part of more than half a record counted as one more
    // (an exact half goes to the even count).
    const qint64 whole = bytes / SourceRecord::kLength;
    // With 584-byte records, 876 bytes are one record and an exact half; 1 is odd, so the count is
    // 2. 1460 bytes are two and a half, and 2 is even, so it stays 2. Doubling the rest keeps the
    // test in whole numbers.
    const qint64 rest = bytes % SourceRecord::kLength;
    qint64 n = whole;
    if (2 * rest > SourceRecord::kLength || (2 * rest == SourceRecord::kLength && (whole % 2) == 1))
        ++n;
    return n;
}

bool readRoundedRecords(const QString &path, QVector<SourceRecord> *records, QString *error)
{
    records->clear();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        *error = QStringLiteral("File not found.");
        return false;
    }
    const qint64 n = roundedRecordCount(info.size());
    // A file of up to half a record, 292 bytes, counts as none. That is a success with an empty
    // list, not an error, and LoadeSRC then keeps its placeholder.
    if (n < 1)
        return true;
    // The file's bytes and the records are held together while they are decoded.
    if (!recordsFitInMemory(n, SourceRecord::kLength + qint64(sizeof(SourceRecord)))) {
        *error = recordsDoNotFitText(n);
        return false;
    }
    // Memory can still run out after the estimate above, so a failed allocation is turned into the
    // same message and an empty list.
    try {
        QByteArray bytes;
        if (!Platform::readWholeFile(path, &bytes, error, info.size()))
            return false;
        // Must come before decoding, which needs whole records. It also cuts off a tail that was
        // rounded away.
        padPartialRecord(bytes, n);
        *records = decodeRecords<SourceRecord>(bytes);
    } catch (const std::bad_alloc &) {
        records->clear();
        *error = recordsDoNotFitText(n);
        return false;
    }
    return true;
}

void padPartialRecord(QByteArray &bytes, qint64 records)
{
    // Both values must be taken before the resize, because afterwards the size no longer tells how
    // much came from the file.
    const qint64 whole = static_cast<qint64>(bytes.size()) / SourceRecord::kLength;
    const qint64 present = static_cast<qint64>(bytes.size()) - whole * SourceRecord::kLength;
    // Bytes gained by growing are uninitialised, so everything past the file's own data has to be
    // filled below.
    bytes.resize(records * SourceRecord::kLength);
    if (whole >= records)
        return;
    // The missing part holds what an empty record holds: numbers 0 and the comment's
    // blanks. A number of which only some bytes are present is no number: it is 0 too.
    const QByteArray empty = SourceRecord::blank().encode();
    constexpr qint64 kNumbersEnd = SourceRecord::kLength - SourceRecord::kCommentLength;
    // Numbers take 8 bytes each, so the kept part is cut back to a multiple of 8: of 20 bytes
    // present, 16 are kept and the third number reads 0. Once the cut lies in the comment, every
    // byte present is kept.
    const qint64 keep = present < kNumbersEnd ? present - present % 8 : present;
    char *last = bytes.data() + whole * SourceRecord::kLength;
    std::memcpy(last + keep, empty.constData() + keep,
                static_cast<size_t>(SourceRecord::kLength - keep));
    // A record that still does not fit (a rounded count one above the whole records
    // never leaves more than one) would be empty records.
    for (qint64 k = whole + 1; k < records; ++k)
        std::memcpy(bytes.data() + k * SourceRecord::kLength, empty.constData(),
                    SourceRecord::kLength);
}

int SourceWorkingCopy::insertInRaOrder(const SourceRecord &record)
{
    markChanged();
    // Overwriting the placeholder keeps a record at RA 0 and Dec 0 from staying in a catalogue
    // that now has a real source.
    if (holdsNoData()) {
        WorkingCopy[0] = record;
        return 1;
    }
    const qsizetype n = WorkingCopy.size();
    // The test for an empty copy must come first, as it guards the index n - 1. A record equal to
    // the last RA goes after it.
    if (n == 0 || WorkingCopy[n - 1].RA <= record.RA) {
        WorkingCopy.append(record);
        return static_cast<int>(n + 1);
    }
    qsizetype i = 0;
    // Stops at the first RA that is not smaller, so away from the end a new record goes before its
    // equals: 2 put into 1, 2, 2, 5 becomes record 2. The place is right only if the copy is
    // already in RA order.
    while (i < n && WorkingCopy[i].RA < record.RA)
        ++i;
    WorkingCopy.insert(i, record);
    return static_cast<int>(i + 1);
}

bool SourceWorkingCopy::storeRecord(int n, const SourceRecord &record)
{
    if (n < 1 || n > WorkingCopy.size())
        return false;
    // The record keeps its number even if its RA changed; the order is restored only by
    // sortRecords.
    WorkingCopy[n - 1] = record;
    markChanged();
    return true;
}

bool SourceWorkingCopy::deleteRecord(int n)
{
    // Refusing the last record keeps the copy from becoming empty. CurrentRec may point past the
    // end after a removal and is the caller's to correct.
    if (n < 1 || n > WorkingCopy.size() || WorkingCopy.size() <= 1)
        return false;
    WorkingCopy.removeAt(n - 1);
    markChanged();
    return true;
}

bool SourceWorkingCopy::sortRecords(const SortProgress &progress)
{
    bool changed = false;
    const qsizetype n = WorkingCopy.size();
    bool swappedAny = true;
    // Exchanges neighbours until a pass finds nothing to do. RAs 3, 1, 2 become 1, 2, 3 in the
    // first pass and the second only confirms it, so passDone is called twice.
    while (swappedAny) {
        swappedAny = false;
        for (qsizetype i = 0; i + 1 < n; ++i) {
            // The strict comparison keeps equal RAs in their order and lets the loop end; with >=
            // two equal records would be exchanged forever.
            if (WorkingCopy[i].RA > WorkingCopy[i + 1].RA) {
                std::swap(WorkingCopy[i], WorkingCopy[i + 1]);
                swappedAny = true;
                changed = true;
                if (progress.swapped)
                    progress.swapped(static_cast<int>(i));
            }
        }
        if (progress.passDone)
            progress.passDone();
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (progress.pairsOf)
            progress.pairsOf(static_cast<int>(i));
        const SourceRecord sorted = SortFreqFlux(WorkingCopy[i]);
        if (sorted.Freq != WorkingCopy[i].Freq || sorted.Flux != WorkingCopy[i].Flux) {
            WorkingCopy[i] = sorted;
            changed = true;
        }
    }
    return changed;
}

int SourceWorkingCopy::findRecord(const FindQuery &query) const
{
    for (qsizetype k = 0; k < WorkingCopy.size(); ++k) {
        const SourceRecord &r = WorkingCopy[k];
        // Only the comment is raised to upper case here, so query.text must arrive in upper case.
        // The RA search takes the first hit in record order, which is the nearest RA above the
        // limit only in a sorted copy.
        const bool hit =
            query.byRA ? r.RA >= query.raLimit : r.Comment.text().toUpper().contains(query.text);
        if (hit)
            return static_cast<int>(k + 1);
    }
    return 0;
}

SourceRecord SortFreqFlux(const SourceRecord &record)
{
    SourceRecord r = record;
    auto &f = r.Freq;
    auto &s = r.Flux;
    constexpr size_t kSlots = SourceRecord::kSlots;
    for (size_t i = 0; i < kSlots; ++i) {
        for (size_t j = 0; j < kSlots; ++j) {
            // Free slots hold 0 and must not count as repeats of each other, hence the test for a
            // positive frequency. As i rises, the lowest slot wins: in 1420, 475, 1420 the third
            // pair is cleared.
            if (i != j && f[j] > 0 && f[i] == f[j]) {
                f[j] = 0;
                s[j] = 0;
            }
        }
    }
    bool moved = true;
    while (moved) {
        moved = false;
        for (size_t k = 0; k + 1 < kSlots; ++k) {
            // Each move closes a gap by one slot, so wider gaps need more passes: 0, 0, 475
            // becomes 0, 475, 0 and then 475, 0, 0.
            if (f[k + 1] > 0 && f[k] == 0) {
                f[k] = f[k + 1];
                s[k] = s[k + 1];
                f[k + 1] = 0;
                s[k + 1] = 0;
                moved = true;
            }
        }
    }
    // n becomes the index of the first free slot, or the last slot when all are used, so k + 1
    // stays inside the array.
    size_t n = kSlots - 1;
    for (size_t k = 0; k < kSlots; ++k) {
        if (f[k] == 0) {
            n = k;
            break;
        }
    }
    bool exchanged = n > 0;
    while (exchanged) {
        exchanged = false;
        for (size_t k = 0; k < n && k + 1 < kSlots; ++k) {
            // The last used pair is also compared with the free slot behind it; without the test
            // for a positive neighbour that 0 would be sorted to the front.
            if (f[k] > f[k + 1] && f[k + 1] > 0) {
                std::swap(f[k], f[k + 1]);
                std::swap(s[k], s[k + 1]);
                exchanged = true;
            }
        }
    }
    return r;
}

QString FirstLine(const QString &text)
{
    const qsizetype at = text.indexOf(QStringLiteral("\r\n"));
    return at < 0 ? text : text.left(at);
}

QVector<FluxListItem> fluxListOf(const QString &comment)
{
    static constexpr double kListFreq[] = {475, 710, 958, 1420, 2841};
    QVector<FluxListItem> items;
    const qsizetype p = comment.indexOf(QStringLiteral(")c"));
    if (p < 0)
        return items;
    // Searches backwards from the closing mark, so earlier brackets in the comment do not matter.
    // Without an opening bracket the list starts at the beginning of the comment.
    const qsizetype open = comment.lastIndexOf(u'(', p);
    const qsizetype start = open < 0 ? 0 : open + 1;
    const QStringList values = comment.mid(start, p - start).split(u',');
    for (qsizetype k = 0; k < values.size() && k < 5; ++k) {
        // A value that is not positive is left out but still uses up its place: (1.2,0,3.4)c gives
        // 1.2 at 475 and 3.4 at 958. Values after the fifth are ignored.
        if (LeadingNumber(values[k]) > 0)
            items.append({kListFreq[k], values[k]});
    }
    return items;
}

void splitHMS(double raHours, QString &h, QString &m, QString &s)
{
    constexpr qint64 kTenthsPerDay = 24LL * 36000;
    double hours = std::fmod(raHours, 24.0);
    if (hours < 0)
        hours += 24.0;
    // Rounding to tenths of a second before splitting makes the carry work: 1.99999 h is 71999.64
    // tenths, rounds to 72000 and gives 02 00 00.0, not 60.0 seconds. The remainder turns a value
    // rounded up to 24 h into 0.
    const qint64 tenths = ToInteger<long long>(std::round(hours * 36000.0)) % kTenthsPerDay;
    const qint64 hh = tenths / 36000;
    const qint64 mm = (tenths / 600) % 60;
    const qint64 ss = tenths % 600;
    h = QStringLiteral("%1").arg(hh, 2, 10, QChar(u'0'));
    m = QStringLiteral("%1").arg(mm, 2, 10, QChar(u'0'));
    s = QStringLiteral("%1.%2").arg(ss / 10, 2, 10, QChar(u'0')).arg(ss % 10);
}

void splitDMS(double decDeg, QString &d, QString &m, QString &s)
{
    ModuleHorizel::SplitDMS(decDeg, d, m, s);
}

std::optional<int> epochYear(double answer)
{
    // Must precede the conversion to int, which could not hold an infinite, undefined or huge
    // value.
    if (!std::isfinite(answer) || std::fabs(answer) > 1e6)
        return std::nullopt;
    // Rounding comes before the two-digit rule, so 29.5 becomes 30 and then 1930, while 29.4
    // becomes 2029.
    int year = ToInteger<int>(std::nearbyint(answer)); // halves to even
    if (year >= 0 && year <= 29)
        year += 2000;
    else if (year >= 30 && year <= 99)
        year += 1900;
    if (year < 100 || year > 9999)
        return std::nullopt;
    return year;
}

void precessTo2000(int year, double &raHours, double &decDeg)
{
    const double from = DateTimeValue::fromParts(year, 1, 1) - 1.625;
    const double to = DateTimeValue::fromParts(2000, 1, 1) - 1.625;
    // The routine works in radians and changes both values in place, so they are converted on the
    // way in and out.
    double ra = Astronomy_Funcs::HoursToRad(raHours);
    double dec = Astronomy_Funcs::DegToRad(decDeg);
    AstroLib::precess(from, to, &ra, &dec);
    raHours = Astronomy_Funcs::RadToHours(ra);
    decDeg = Astronomy_Funcs::RadToDeg(dec);
}

QString exportLine(const SourceRecord &record, const ExportBoxes &boxes)
{
    static const QString kTab = QStringLiteral("\t");
    const QString first = FirstLine(record.Comment);
    QString name = first;
    name.remove(QStringLiteral("Name = "));
    QString rest = record.Comment;
    // An empty first line removes nothing (every position would match it).
    if (!first.isEmpty())
        rest.remove(first);
    // The first line had to be removed before this, since a star replaced inside it would stop it
    // from matching. Line breaks must go because each record is one line of the export, and zero
    // bytes go before trimming, which would stop at them.
    rest.replace(u'*', QStringLiteral("; "));
    rest.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    rest.remove(QChar(u'\0'));
    rest = rest.trimmed();

    QString line = name + kTab + boxes.raH + kTab + boxes.raM + kTab + boxes.raS + kTab +
                   NumberPicture::format(record.RA, QStringLiteral("0.000")) + kTab + boxes.decD +
                   kTab + boxes.decM + kTab + boxes.decS + kTab +
                   NumberPicture::format(record.Dec, QStringLiteral("0.000")) + kTab;
    for (int i = 0; i < SourceRecord::kSlots; ++i) {
        // The test is on the shown text: a slot whose box reads 0 is skipped. A pair of 1420 and
        // 3.5 is written as F=1420:S=3.5 with two blanks after it.
        const QString f = boxes.freq[i].trimmed();
        if (f != QLatin1String("0"))
            line += QStringLiteral("F=") + f + QStringLiteral(":S=") + boxes.flux[i].trimmed() +
                    QStringLiteral("  ");
    }
    return line + rest;
}

// ---- Merging -----------------------------------------------------------------------------

SourceRecord AddFreqFlux(double freq, double flux, const SourceRecord &record, bool *noRoom)
{
    // The pair goes into the first free slot and is then sorted. If a lower slot already holds the
    // same frequency, SortFreqFlux clears the new pair and the old flux stays. noRoom is only set,
    // not reset, so the caller must start it at false.
    for (size_t k = 0; k < SourceRecord::kSlots; ++k) {
        if (record.Freq[k] == 0) {
            SourceRecord r = record;
            r.Freq[k] = freq;
            r.Flux[k] = flux;
            return SortFreqFlux(r);
        }
    }
    if (noRoom)
        *noRoom = true;
    return record;
}

namespace {

// The comment as merging compares it: blanks off both ends, every DITTO name line
// turned into blanks of its length.
QString mergeComment(const QString &comment)
{
    static const QString ditto = QStringLiteral("Name =   DITTO");
    // Only blanks count as surrounding blanks, line breaks stay.
    qsizetype b = 0;
    qsizetype e = comment.size();
    while (b < e && comment[b] == u' ')
        ++b;
    while (e > b && comment[e - 1] == u' ')
        --e;
    QString t = comment.mid(b, e - b);
    // Blanking comes after trimming, so these 14 blanks stay: a comment of nothing but the DITTO
    // line compares as 14 blanks, not as empty text.
    t.replace(ditto, QString(ditto.size(), u' '));
    return t;
}

} // namespace

SourceRecord CombineRecords(const SourceRecord &donor, const SourceRecord &keeper, int *lostPairs)
{
    SourceRecord result = keeper;
    for (size_t i = 0; i < SourceRecord::kSlots; ++i) {
        const double f = donor.Freq[i];
        if (!(f > 0 && donor.Flux[i] > 0))
            continue;
        // For a shared frequency the keeper's flux stands. The match is exact, so 1420 and 1420.5
        // are kept as two pairs.
        if (std::find(keeper.Freq.begin(), keeper.Freq.end(), f) != keeper.Freq.end())
            continue;
        bool noRoom = false;
        result = AddFreqFlux(f, donor.Flux[i], result, &noRoom);
        if (noRoom && lostPairs)
            ++*lostPairs;
    }
    const QString k = mergeComment(keeper.Comment);
    const QString d = mergeComment(donor.Comment);
    // When the comments match, the keeper's stays untouched, with its DITTO line and outer blanks.
    // Otherwise the joined text is padded or cut to the fixed field length, so an overlong one
    // loses the end of the donor's part.
    if (k != d)
        result.Comment = (k + QStringLiteral("\r\n") + d)
                             .leftJustified(SourceRecord::kCommentLength, u' ', true);
    return result;
}

double MaxFlux(const SourceRecord &record)
{
    double m = 0.0;
    for (double s : record.Flux) {
        if (s > m)
            m = s;
    }
    return m;
}

BoxDistance boxDistance(const SourceRecord &a, const SourceRecord &b)
{
    // RADiff is in hours, 15 degrees each: RAs of 23.9 h and 0.1 h are 0.2 h apart and give 3
    // degrees.
    return BoxDistance{15.0 * ModuleHorizel::RADiff(a.RA, b.RA),
                       ModuleHorizel::AbsDiff(a.Dec, b.Dec)};
}

bool SamePosition(const SourceRecord &a, const SourceRecord &b, double maxSeparation)
{
    // The limit is turned into hours for the RA: 0.3 degrees allows less than 0.02 h. As the
    // comparison is strict, a limit of 0 matches nothing, not even two equal positions.
    return ModuleHorizel::RADiff(a.RA, b.RA) < maxSeparation / 15.0 &&
           ModuleHorizel::AbsDiff(a.Dec, b.Dec) < maxSeparation;
}

} // namespace Catalog
