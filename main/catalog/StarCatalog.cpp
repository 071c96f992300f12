#include "catalog/StarCatalog.h"

#include "catalog/FixedRecordFile.h"

#include "binary/LittleEndian.h"
#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Catalog {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// The bytes of a readable text file of the Stars folder.
bool readTextFile(const QString &path, QByteArray *bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    // Text files of the Stars folder are small; 16 MiB is far beyond any real one.
    constexpr qint64 kMaxText = 16LL * 1024 * 1024;
    if (file.size() > kMaxText) {
        *error = QStringLiteral("The file is too large.");
        return false;
    }
    *bytes = file.readAll();
    return true;
}

// The lines of `bytes`; CR LF, LF and a last line without an ending all work.
QList<QByteArrayView> byteLines(const QByteArray &bytes)
{
    QList<QByteArrayView> lines;
    const QByteArrayView all(bytes);
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        QByteArrayView line = all.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = end + 1;
    }
    if (!lines.isEmpty() && all.endsWith('\n'))
        lines.removeLast();
    if (lines.size() == 1 && all.isEmpty())
        lines.clear();
    return lines;
}

// A readable text file as lines; CR LF, LF and a last line without an ending all work.
bool readLines(const QString &path, QStringList *lines, QString *error)
{
    QByteArray bytes;
    if (!readTextFile(path, &bytes, error))
        return false;
    lines->clear();
    for (const QByteArrayView line : byteLines(bytes))
        lines->append(Platform::Cp1252::decode(line.data(), static_cast<int>(line.size())));
    return true;
}

// A field of the star extract read as ReadNumberField reads its text. The extract's
// fields are plain decimals ("0.086083", "+45.22917"), which read straight from their
// digits, as LeadingNumber itself reads them; any other text takes the general reader.
std::optional<double> readExtractField(QByteArrayView field, const NumberField &kind, QString *why)
{
    const qsizetype signs = !field.isEmpty() && (field[0] == '+' || field[0] == '-') ? 1 : 0;
    const QByteArrayView digits = field.sliced(signs);
    const qsizetype point = digits.indexOf('.');
    auto allDigits = [](QByteArrayView v) {
        return !v.isEmpty() &&
               std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const bool plain = digits.size() <= 30 && (point < 0 ? allDigits(digits)
                                                         : allDigits(digits.first(point)) &&
                                                               allDigits(digits.sliced(point + 1)));
    if (plain) {
        double value = 0.0;
        const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (res.ec == std::errc() && res.ptr == digits.data() + digits.size()) {
            if (field[0] == '-')
                value = -value;
            if (NumberFieldHolds(kind, value))
                return value;
        }
    }
    return ReadNumberField(Platform::Cp1252::decode(field.data(), static_cast<int>(field.size())),
                           kind, why);
}

// Nearest whole number, halves to even (12.5 -> 12, 13.5 -> 14).
double roundHalfEven(double v)
{
    const double r = std::round(v);
    if (std::abs(v - std::trunc(v)) == 0.5)
        return 2.0 * std::round(v / 2.0);
    return r;
}

// A star number of a figure line: the leading number, to the nearest whole, 0..9110.
int starNumber(const QString &text)
{
    // A number past every double is outside the range too (it read 0, the origin).
    const double n = roundHalfEven(LeadingNumberOrInfinity(text));
    if (!(n >= 0.0 && n <= StarCatalog::kBrightStars))
        throw std::runtime_error(QStringLiteral("Star number %1 is outside 0 to %2.")
                                     .arg(text.trimmed())
                                     .arg(StarCatalog::kBrightStars)
                                     .toStdString());
    return ToInteger<int>(n);
}
} // namespace

void StarRecord::encodeInto(char *out) const
{
    LittleEndian::putF32(out + 0, RA);
    LittleEndian::putF32(out + 4, Dec);
    LittleEndian::putF32(out + 8, Reserved1);
    LittleEndian::putF32(out + 12, Reserved2);
    LittleEndian::putF32(out + 16, Magnitude);
    const QByteArray text = Platform::Cp1252::fixedField(Info, kInfoLength);
    std::memcpy(out + 20, text.constData(), kInfoLength);
}

QByteArray StarRecord::encode() const
{
    QByteArray bytes(kLength, '\0');
    encodeInto(bytes.data());
    return bytes;
}

StarRecord StarRecord::decode(const char *in)
{
    // Every field is given here so that the blank default of the text is never made.
    return {.RA = LittleEndian::getF32(in + 0),
            .Dec = LittleEndian::getF32(in + 4),
            .Reserved1 = LittleEndian::getF32(in + 8),
            .Reserved2 = LittleEndian::getF32(in + 12),
            .Magnitude = LittleEndian::getF32(in + 16),
            .Info = Platform::Cp1252::readFixedField(in + 20, kInfoLength, false)};
}

QVector<StarRecord> decodeStarFile(const QByteArray &bytes, int maxRecords)
{
    return decodeRecords<StarRecord>(bytes, maxRecords);
}

QByteArray encodeStarFile(const QVector<StarRecord> &stars)
{
    return encodeRecords(stars);
}

void StarCatalog::LoadStars()
{
    LoadStars(Platform::programPath(QStringLiteral("Stars/star.dst")));
}

void StarCatalog::LoadStars(const QString &starFile)
{
    // As the other fixed-record files: a missing or empty file loads nothing and says
    // nothing; an unreadable one is reported; a partial last record is reported and left
    // out. A file that gives no star leaves the stars already loaded.
    if (!FileRoutines::FileExists(starFile))
        return;
    // The records are decoded as they are read: the file is never held whole.
    QVector<StarRecord> stars;
    const RecordFileContent raw = scanRecordFile(
        starFile, StarRecord::kLength, kMaxStars, static_cast<qint64>(sizeof(StarRecord)),
        [&stars](qint64 count) { stars.reserve(static_cast<qsizetype>(count)); },
        [&stars](const char *bytes, qint64 count) {
            for (qint64 k = 0; k < count; ++k)
                stars.append(StarRecord::decode(bytes + k * StarRecord::kLength));
        });
    if (!raw.opened) {
        Platform::prompter().message(QStringLiteral("There was an error loading the star file:") +
                                     kCrLf + starFile + kCrLf + raw.error);
        return;
    }
    if (raw.partialBytes > 0)
        Platform::prompter().message(
            QStringLiteral("The star file:") + kCrLf + starFile + kCrLf +
            QStringLiteral("ends in a partial record of %1 bytes, which was not loaded.")
                .arg(raw.partialBytes));
    if (raw.wholeRecords == 0)
        return;
    Stars = std::move(stars);
}

void StarCatalog::LoadConstellations()
{
    LoadConstellations(Platform::programPath(QStringLiteral("Stars/BSC5_Extract.txt")),
                       Platform::programPath(QStringLiteral("Stars/constFigures_Short.txt")));
}

void StarCatalog::LoadConstellations(const QString &extractFile, const QString &figuresFile)
{
    for (const QString &path : {extractFile, figuresFile}) {
        if (!FileRoutines::FileExists(path)) {
            Platform::prompter().message(QStringLiteral("The constellation file:") + kCrLf + path +
                                         kCrLf + QStringLiteral("is missing."));
            ShowConstellations = false;
            return;
        }
    }

    auto fail = [](const QString &why) {
        Platform::prompter().message(
            QStringLiteral("There was an error loading the constellations") + kCrLf + why);
    };

    // Row n holds Bright Star number n; row 0 stays at (0 h, 0 degrees).
    std::vector<std::array<double, 2>> bright(kBrightStars + 1, {0.0, 0.0});
    QString error;
    // The extract's nine thousand lines are read as bytes: every start-up reads them.
    QByteArray extract;
    if (!readTextFile(extractFile, &extract, &error)) {
        fail(error);
        return;
    }
    const QList<QByteArrayView> extractLines = byteLines(extract);
    if (extractLines.size() < kBrightStars) {
        fail(QStringLiteral("The star extract holds %1 lines instead of %2.")
                 .arg(extractLines.size())
                 .arg(kBrightStars));
        return;
    }
    for (int n = 1; n <= kBrightStars; ++n) {
        const QByteArrayView line = extractLines[n - 1];
        const qsizetype tab1 = line.indexOf('\t');
        const qsizetype tab2 = tab1 < 0 ? -1 : line.indexOf('\t', tab1 + 1);
        if (tab2 < 0) {
            fail(QStringLiteral("Line %1 of the star extract does not hold three fields.").arg(n));
            return;
        }
        QString why;
        const auto ra =
            readExtractField(line.sliced(tab1 + 1, tab2 - tab1 - 1), RaHoursField(u"RA"), &why);
        const auto dec = ra ? readExtractField(line.sliced(tab2 + 1), DecDegreesField(u"Dec"), &why)
                            : std::nullopt;
        if (!dec) {
            fail(QStringLiteral("Line %1 of the star extract: %2").arg(n).arg(why));
            return;
        }
        bright[static_cast<size_t>(n)] = {*ra, *dec};
    }

    QStringList lines;
    if (!readLines(figuresFile, &lines, &error)) {
        fail(error);
        return;
    }
    if (lines.isEmpty()) {
        fail(QStringLiteral("The constellation figure file is empty."));
        return;
    }

    // The figures are made in a table of their own and replace the loaded ones only when
    // the whole file was read: a damaged file leaves the figures already drawn.
    QVector<ConstellationSegment> segments{ConstellationSegment{}};
    try {
        for (const QString &line : std::as_const(lines)) {
            if (line.size() <= 1 || !line.endsWith(u';'))
                continue;
            const QString chain = line.left(line.size() - 1);
            const QStringList numbers = chain.split(u',');
            if (numbers.size() < 2)
                throw std::runtime_error(
                    QStringLiteral("The figure line \"%1\" names fewer than two stars.")
                        .arg(line)
                        .toStdString());
            int from = starNumber(numbers[0]);
            for (qsizetype k = 1; k < numbers.size(); ++k) {
                const int to = starNumber(numbers[k]);
                const auto &a = bright[static_cast<size_t>(from)];
                const auto &b = bright[static_cast<size_t>(to)];
                segments.append(ConstellationSegment{a[0], b[0], a[1], b[1]});
                from = to;
            }
        }
    } catch (const std::exception &e) {
        fail(QString::fromStdString(e.what()));
        return;
    }
    // A file without one figure line is no figure file: the figures drawn stay.
    if (segments.size() <= 1) {
        fail(QStringLiteral("The constellation figure file holds no figure line."));
        return;
    }
    ConstellationLines = std::move(segments);
}

} // namespace Catalog
