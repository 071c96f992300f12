/*
 * Converts object watches between memory and a file of fixed-length binary records, and guards
 * both directions. Writing checks every position before touching the disk, then encodes the
 * records into one block and replaces the file atomically. Reading checks the size, loads the
 * whole file, then decodes record by record up to the end mark or the end of the data. Either the
 * watches read are all usable or none are returned.
 */
#include "info/ObjectWatches.h"

#include "binary/LittleEndian.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "text/CheckedNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace Info {

namespace {

// Far more than eight watches can ever need; a larger file is not ours.
constexpr qint64 kMaxFileBytes = 1000LL * WatchRecord::kLength;

// Both limits are included, so RA 24 is accepted as well as RA 0. NaN and infinities are refused.
bool isSkyPosition(double ra, double dec)
{
    return std::isfinite(ra) && std::isfinite(dec) && ra >= 0.0 && ra <= 24.0 && dec >= -90.0 &&
           dec <= 90.0;
}

} // namespace

QByteArray WatchRecord::encode() const
{
    // The buffer starts as zeros, so the parts of the record that are not written below are stored
    // as zero bytes. The name fills bytes 1192 to 1206 and the flag the last two, 1975 and 1976.
    QByteArray out(kLength, '\0');
    char *p = out.data();
    LittleEndian::putF64(p, RA);
    LittleEndian::putF64(p + 8, Dec);
    const QByteArray name = Platform::Cp1252::fixedField(ShortName, kShortNameLength);
    std::memcpy(p + kShortNameOffset, name.constData(), kShortNameLength);
    LittleEndian::putI16(p + kOnTopOffset, OnTop ? qint16(-1) : qint16(0));
    return out;
}

// The caller must supply at least kLength readable bytes, as there is no length to check here. The
// position is not judged either; readWatchFile does that.
WatchRecord WatchRecord::decode(const char *in)
{
    WatchRecord r;
    r.RA = LittleEndian::getF64(in);
    r.Dec = LittleEndian::getF64(in + 8);
    r.ShortName = Platform::Cp1252::readFixedField(in + kShortNameOffset, kShortNameLength);
    r.OnTop = LittleEndian::getI16(in + kOnTopOffset) != 0;
    return r;
}

// Padding comes before the final cut, so the result always has 15 characters: "M 31" gets 11
// blanks, and a name of 30 characters keeps its first 15.
QString watchNameField(const QString &objectName)
{
    return objectName.trimmed().left(20).leftJustified(20, u' ').left(
        WatchRecord::kShortNameLength);
}

QByteArray encodeWatchFile(const QVector<WatchRecord> &records)
{
    QByteArray out;
    out.reserve(records.size() * WatchRecord::kLength);
    for (const WatchRecord &r : records)
        out += r.encode();
    return out;
}

WatchFileContent readWatchFile(const QString &path)
{
    WatchFileContent content;
    const QFileInfo info(path);
    // This test precedes the damage checks, so an empty file or one of 500 bytes counts as no
    // watches, with ok still true.
    if (!info.exists() || info.size() < WatchRecord::kLength)
        return content;
    // Drops any records already decoded, so a fault in a late record also discards the good ones
    // before it.
    auto damaged = [&](const QString &why) {
        content.ok = false;
        content.error = why;
        content.records.clear();
        return content;
    };
    // The limit is 1,977,000 bytes. It is tested before loading, and passed to the reader again in
    // case the file has grown meanwhile.
    if (info.size() > kMaxFileBytes)
        return damaged(QStringLiteral("The file is too large to hold object watches."));
    if (info.size() % WatchRecord::kLength != 0)
        return damaged(QStringLiteral("The file is damaged: its length is not a whole number of "
                                      "watch records."));
    QByteArray data;
    QString error;
    if (!Platform::readWholeFile(path, &data, &error, kMaxFileBytes))
        return damaged(error);
    // The file may have changed since its size was taken.
    if (data.size() % WatchRecord::kLength != 0)
        return damaged(QStringLiteral("The file is damaged: its length is not a whole number of "
                                      "watch records."));
    // Two records make 3954 bytes and are read at offsets 0 and 1977.
    for (qsizetype at = 0; at + WatchRecord::kLength <= data.size(); at += WatchRecord::kLength) {
        const WatchRecord r = WatchRecord::decode(data.constData() + at);
        // The end mark must be tested before the position check, because RA 0 and Dec 0 would pass
        // as a valid position. Whatever follows the mark is neither read nor checked.
        if (r.RA == 0.0 && r.Dec == 0.0)
            break;
        if (!isSkyPosition(r.RA, r.Dec))
            return damaged(QStringLiteral("The file is damaged: record %1 holds no sky position.")
                               .arg(at / WatchRecord::kLength + 1));
        content.records.append(r);
    }
    return content;
}

bool writeWatchFile(const QString &path, const QVector<WatchRecord> &records, QString *error)
{
    // The reader refuses the whole file for one record outside the sky: such a record is
    // not written, and the file on disk stays as it was.
    for (qsizetype i = 0; i < records.size(); ++i) {
        QString why;
        if (!CheckNumberField(records[i].RA, RaHoursField(u"RA"), &why) ||
            !CheckNumberField(records[i].Dec, DecDegreesField(u"Dec"), &why)) {
            if (error)
                *error = QStringLiteral("Object watch %1: ").arg(i + 1) + why;
            return false;
        }
    }
    // mkpath also succeeds when the folder already exists, so this needs no separate test.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot make the folder %1.").arg(folder);
        return false;
    }
    // An empty list writes an empty file, which readWatchFile takes as no watches and no error.
    return Platform::writeFileAtomically(path, encodeWatchFile(records), error);
}

QString watchesPath()
{
    return Platform::programPath(QStringLiteral("Watches/ObjectWatches.dat"));
}

} // namespace Info
