/*
 * Cuts a fixed-column text file into blocks of one record each, turns the non-blank ones into
 * source records at epoch 2000 and writes those that are accepted. convertTextCatalog drives the
 * run: it decodes a block, passes it to FileToSrcII and encodes the result, while FileToSrcII
 * finds its columns through GetFieldIndex and GetFieldStr. The converter's LastDec outlives a
 * call, so records must arrive in file order. A damaged record ends the run but keeps the records
 * converted before it.
 */
#include "catalog/import/TextConversion.h"

#include "astro/AstroLib.h"
#include "astro/Astronomy_Funcs.h"
#include "astro/DateTimeValue.h"
#include "astrotext/AngleText.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "text/CheckedNumber.h"
#include "text/NumberText.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace CatalogImport {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

QString twoDigits(long long n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Whole hours (or degrees) and whole minutes of a value, both truncated, the minutes
// never reaching 60. The small allowance keeps a value computed from whole minutes
// (12 + 34/60) from falling just short of them. The value is a checked position, so the
// total always fits.
void wholeUnitsAndMinutes(double value, long long &units, long long &minutes)
{
    const long long total = ToInteger<long long>(std::floor(std::fabs(value) * 60.0 + 1e-7));
    units = total / 60;
    minutes = total % 60;
}

// A frequency or a flux: any value a double holds.
NumberField anyFinite(QStringView name)
{
    return {name, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()};
}

// An empty block counts as blank too, and so does NUL padding.
bool blankBlock(const QByteArray &block)
{
    for (const char c : block) {
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '\0')
            return false;
    }
    return true;
}

} // namespace

// A result of 0 marks a name that is no flux field; FileToSrcII therefore tests for a value above
// 0.
double IsAFreq(const QString &name)
{
    const QString t = name.trimmed();
    if (t.isEmpty() || (t.at(0) != u'S' && t.at(0) != u's'))
        return 0.0;
    const QString rest = t.mid(1).trimmed();
    if (!ModuleHorizel::IsNumberText(rest))
        return 0.0;
    return LeadingNumber(rest);
}

// The kGridRows returned for an absent type makes GetFieldStr give an empty string, so the two can
// be chained without a check.
int GetFieldIndex(const FieldGrid &grid, const QString &typeName)
{
    for (int row = 0; row < kGridRows; ++row) {
        if (fieldTypeName(grid[static_cast<size_t>(row)].type) == typeName)
            return row;
    }
    return kGridRows;
}

QString GetFieldStr(const FieldGrid &grid, int row, const QString &record)
{
    if (row < 0 || row >= kGridRows)
        return {};
    const GridRow &g = grid[static_cast<size_t>(row)];
    const double start = std::nearbyint(LeadingNumber(g.start));
    // Both columns are inclusive: 5 to 6 gives 6 + 1 - 5 = 2 characters, taken from index 4.
    const double length = std::nearbyint(LeadingNumber(g.end)) + 1 - start;
    if (!(start >= 1) || !(length >= 0) || start > record.size())
        return {};
    // The length is capped while still a double, so a huge end column cannot overflow the integer;
    // mid() drops what lies past the end of the record.
    return record.mid(ToInteger<qsizetype>(start) - 1,
                      ToInteger<qsizetype>(std::min<double>(length, record.size())));
}

int recordLengthOf(const QByteArray &head, int R0)
{
    const qsizetype lf = head.lastIndexOf('\n') + 1; // 1-based; 0 when there is none
    const qsizetype cr = head.lastIndexOf('\r') + 1;
    if (lf == 0 && cr == 0)
        return R0;
    // The length includes the line end: three characters followed by CR LF put CR at 4 and LF at
    // 5, which gives 5.
    if ((lf > 0 && cr > 0 && lf == cr + 1) || (lf > 0 && cr == 0))
        return static_cast<int>(lf);
    if (cr > 0 && lf == 0)
        return static_cast<int>(cr);
    return 0;
}

// Builds the record in a local and copies it to `out` only on acceptance, so `out` is untouched
// after Rejected or Error. The order of steps matters: LastDec is compared in the catalogue's own
// epoch, before precession, while a generated name comes from the precessed position.
TextConverter::Result TextConverter::FileToSrcII(const ConversionInput &in, const QString &record,
                                                 Catalog::SourceRecord &out, QString *error)
{
    const auto field = [&](const char *type) {
        return GetFieldStr(in.grid, GetFieldIndex(in.grid, QLatin1String(type)), record);
    };
    // A number past every double (which LeadingNumber reads as 0) is no value of any field:
    // the record is damaged, as one outside the sky is, and the message names the field.
    QString pastEveryDouble;
    const auto read = [&pastEveryDouble](const QString &text, const NumberField &domain) {
        bool tooLarge = false;
        const double v = LeadingNumber(text, &tooLarge);
        if (tooLarge && pastEveryDouble.isEmpty())
            pastEveryDouble = NumberFieldMessage(domain, text);
        return v;
    };
    // Has to be asked after reading, because read() carries on with a 0 that would otherwise pass
    // as a real value.
    const auto refused = [&pastEveryDouble, error] {
        if (pastEveryDouble.isEmpty())
            return false;
        if (error)
            *error = pastEveryDouble;
        return true;
    };
    constexpr NumberField kRA = RaHoursField(u"RA");
    constexpr NumberField kDec = DecDegreesField(u"Dec");
    const auto number = [&](const char *type, const NumberField &domain) {
        return read(field(type), domain);
    };

    Catalog::SourceRecord r;
    // 12 h 34 min 30 s gives 12 + 34/60 + 30/3600 = 12.575 hours.
    r.RA = number("RA HR", kRA) + number("RA MIN", kRA) / 60.0 + number("RA SEC", kRA) / 3600.0;

    // The sign stands in its own column or in front of the degrees ("-05", "-00").
    const QString degrees = field("DECL DEG");
    const double d = read(degrees, kDec);
    // For "-00" the number is not below 0, so the minus in the text has to decide. "-05", 30, 0
    // becomes -(5 + 30/60) = -5.5; the absolute values keep the parts from working against each
    // other before the sign is applied.
    const bool south = field("DECL SIGN").trimmed() == QStringLiteral("-") || d < 0 ||
                       degrees.trimmed().startsWith(u'-');
    r.Dec = (std::fabs(d) + std::fabs(number("DECL MIN", kDec)) / 60.0 +
             std::fabs(number("DECL SEC", kDec)) / 3600.0) *
            (south ? -1.0 : 1.0);

    // A position outside the sky is a damaged record: no record is written from it, and
    // the conversion stops with the field and the value it read.
    if (refused() || !CheckNumberField(r.RA, kRA, error) || !CheckNumberField(r.Dec, kDec, error))
        return Result::Error;

    // A ditto record that leaves the sign out takes the sign of the record it repeats.
    if (record.contains(QStringLiteral("DITTO"))) {
        // After -12.5 a ditto that reads 12.5 becomes -12.5. The exact comparison works because
        // the same digits go through the same arithmetic; a ditto with a different declination
        // keeps its own sign.
        if (LastDec * -1.0 == r.Dec)
            r.Dec = -r.Dec;
    } else {
        // Stored even if the flux filter rejects this record further down, so a ditto that follows
        // still finds the sign.
        LastDec = r.Dec;
    }

    // The epoch is rounded to a whole year, and precession runs from 1 January of that year to 1
    // January 2000. precess changes ra and dec in place, in radians.
    if (in.epoch != 2000.0) {
        const int year = ToInteger<int>(std::nearbyint(in.epoch));
        const double d1 = DateTimeValue::fromParts(year, 1, 1) - AstroLib::kDayNumberOffset;
        const double d2 = DateTimeValue::fromParts(2000, 1, 1) - AstroLib::kDayNumberOffset;
        double ra = Astronomy_Funcs::HoursToRad(r.RA);
        double dec = Astronomy_Funcs::DegToRad(r.Dec);
        AstroLib::precess(d1, d2, &ra, &dec);
        r.RA = Astronomy_Funcs::RadToHours(ra);
        r.Dec = Astronomy_Funcs::RadToDeg(dec);
    }

    QString comment;
    // RA 12.575 h with Dec -5.5 gives "Name = J1234-0530". wholeUnitsAndMinutes drops the sign, so
    // it is put back here.
    if (in.GenerateName) {
        long long hh = 0, mm = 0, dd = 0, dm = 0;
        wholeUnitsAndMinutes(r.RA, hh, mm);
        wholeUnitsAndMinutes(r.Dec, dd, dm);
        comment = QStringLiteral("Name = J") + twoDigits(hh) + twoDigits(mm) +
                  (r.Dec > 0 ? QStringLiteral("+") : QStringLiteral("-")) + twoDigits(dd) +
                  twoDigits(dm) + kCRLF;
    } else {
        comment = QStringLiteral("Name = ") + field("CAT NAME") + kCRLF;
    }
    if (in.txtUnits.trimmed().toUpper() != QStringLiteral("JANSKYS"))
        comment += QStringLiteral("FLUX UNITS = ") + in.txtUnits + kCRLF;
    for (int row = 0; row < kGridRows; ++row) {
        const GridRow &g = in.grid[static_cast<size_t>(row)];
        if (g.type == 1 && !g.name.isEmpty())
            comment += g.name + QStringLiteral(" : ") + GetFieldStr(in.grid, row, record) + kCRLF;
    }
    // leftJustified below pads but does not shorten, so an overlong comment must be stopped here
    // to keep the length fixed.
    if (comment.size() > Catalog::SourceRecord::kCommentLength) {
        if (error)
            *error = QStringLiteral("The comment of the record is longer than 400 characters.");
        return Result::Error;
    }
    r.Comment = comment.leftJustified(Catalog::SourceRecord::kCommentLength, u' ');
    r.Epoch = 2000.0;

    // Counts the flux fields placed so far. Unlike the comment loop above, the loop below ends at
    // the first row without a name, so rows after a gap are not read.
    int slot = 0;
    for (int row = 0; row < kGridRows; ++row) {
        const GridRow &g = in.grid[static_cast<size_t>(row)];
        if (g.name.isEmpty())
            break;
        const double f = IsAFreq(g.name);
        if (f > 0) {
            if (slot >= Catalog::SourceRecord::kSlots) {
                if (error)
                    *error = QStringLiteral("More than ten flux fields.");
                return Result::Error;
            }
            const double flux = read(GetFieldStr(in.grid, row, record), anyFinite(g.name));
            if (refused())
                return Result::Error;
            r.Freq[static_cast<size_t>(slot)] = f;
            r.Flux[static_cast<size_t>(slot)] = flux;
            ++slot;
            // With MinFlux 1.5 and FilterFreq 408, an S408 flux of 0.9 rejects the record at once,
            // without reading the later rows.
            if (in.MinFlux > 0 && f == in.FilterFreq && flux < in.MinFlux)
                return Result::Rejected;
        }
        const QString upper = g.name.toUpper();
        // Rows named FREQ and FLUX both fill slot 0 and may come in either order.
        if (upper == QStringLiteral("FREQ"))
            r.Freq[0] = read(GetFieldStr(in.grid, row, record), anyFinite(g.name));
        if (upper == QStringLiteral("FLUX"))
            r.Flux[0] = read(GetFieldStr(in.grid, row, record), anyFinite(g.name));
        // Comes before the filter, so a number that is too large is reported as damage and not
        // filtered as a 0.
        if (refused())
            return Result::Error;
        if (upper == QStringLiteral("FLUX")) {
            if (r.Flux[0] < in.MinFlux)
                return Result::Rejected;
        }
    }
    out = r;
    return Result::Accepted;
}

ConversionOutcome convertTextCatalog(const ConversionInput &in, TextConverter &converter,
                                     const QString &inPath, const QString &outPath,
                                     int recordLength, qint64 numRecords,
                                     const std::function<void(const QString &)> &showBlock,
                                     const bool *cancel)
{
    // The outcome starts as Failed, so the early returns only have to set the error.
    ConversionOutcome result;
    const auto cancelled = [cancel] { return cancel && *cancel; };
    QFile input(inPath);
    if (!input.open(QIODevice::ReadOnly)) {
        result.error = input.errorString();
        return result;
    }
    // The data goes to a temporary file that replaces outPath at commit(); returning without a
    // commit leaves the old file in place.
    QSaveFile output(outPath);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.error = output.errorString();
        return result;
    }
    // Commits what was converted so far; false when even that fails.
    const auto finish = [&]() -> bool {
        if (!output.commit()) {
            result.end = ConversionOutcome::End::Failed;
            result.error = output.errorString();
            return false;
        }
        return true;
    };

    qint64 counter = 0;
    for (; counter < numRecords; ++counter) {
        if (input.atEnd() || cancelled())
            break;
        const QByteArray block = input.read(recordLength);
        // An empty block alone does not prove a failure, so the device's error state is asked as
        // well.
        if (block.isEmpty() && input.error() != QFileDevice::NoError) {
            result.error = input.errorString();
            finish();
            return result;
        }
        // Windows-1252 has one byte per character, so the grid's columns match byte positions in
        // the block.
        result.lastBlock = Platform::Cp1252::decode(block);
        if (showBlock)
            showBlock(result.lastBlock);
        if (!blankBlock(block)) {
            Catalog::SourceRecord record;
            QString error;
            const TextConverter::Result r =
                converter.FileToSrcII(in, result.lastBlock, record, &error);
            if (r == TextConverter::Result::Error) {
                result.error = error;
                finish();
                return result;
            }
            if (r == TextConverter::Result::Accepted) {
                QString writeError;
                if (!Platform::writeAll(output, record.encode(), &writeError)) {
                    result.error = writeError;
                    // Here the output itself is failing, so nothing is committed and the old file
                    // stays, unlike after a read error or a damaged record.
                    output.cancelWriting();
                    return result;
                }
                ++result.written;
            }
        }
        // showBlock may have let the flag be set; the block just shown is still converted first.
        // The break skips the loop's own increment, hence the one here.
        if (cancelled()) {
            ++counter;
            break;
        }
    }
    // Trailing blanks and line ends do not count as records left over. At most the next 1 << 20 =
    // 1048576 bytes are looked at.
    if (counter >= numRecords && !cancelled() && !input.atEnd())
        result.stoppedAtCap = !blankBlock(input.read(1 << 20));
    // Set before finish(), which changes it to Failed when the commit does not succeed.
    result.end =
        cancelled() ? ConversionOutcome::End::Cancelled : ConversionOutcome::End::Completed;
    finish();
    return result;
}

} // namespace CatalogImport
