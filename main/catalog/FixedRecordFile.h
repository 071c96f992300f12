#pragma once
// Files that are plain runs of fixed-length records with no header (source catalogue,
// pulsar file, star file). Every reader counts the records the same way: the whole
// records only. Bytes after the last whole record are a damaged tail; they are
// reported to the caller and never read as data.
#include "text/CheckedNumber.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

namespace Catalog {

struct RecordFileContent
{
    bool opened = false;     // false: missing or unreadable file (see `error`)
    QString error;           // why the file could not be read
    qint64 fileSize = 0;     // bytes on disk
    qint64 wholeRecords = 0; // records that lie entirely inside the file
    qint64 partialBytes = 0; // bytes of a trailing partial record, 0 for a sound file
    QByteArray bytes;        // the whole records, wholeRecords x recordLength bytes
};

// The size of a file is limited only by the memory its records need once read: a file
// whose records would need more than the computer's memory is refused before anything
// is allocated, with this message.
bool recordsFitInMemory(qint64 records, qint64 bytesPerRecord);
QString recordsDoNotFitText(qint64 records);

// Reads the whole records of `path`. `maxRecords` caps what is read (the rest of a
// longer file is counted in wholeRecords but not kept); a negative cap reads all. A
// file whose records to read do not fit in memory is not read (opened false).
RecordFileContent readRecordFile(const QString &path, int recordLength, qint64 maxRecords = -1);

// Reads the same records as readRecordFile without holding the file: `begin` is told how
// many records will come, then `block` is handed them in file order, a run of whole
// records at a time in a buffer it must not keep. Returns what readRecordFile returns,
// with `bytes` empty. When it returns opened false after records were handed over, the
// file failed part-way and those records must be dropped. `memoryPerRecord` is what
// the caller holds for each record: a file whose records do not fit is refused before
// `begin`. An allocation that fails all the same (in `begin`, in `block` or here: other
// programs hold the rest of the memory) ends the scan with opened false and that message.
RecordFileContent
scanRecordFile(const QString &path, int recordLength, qint64 maxRecords, qint64 memoryPerRecord,
               const std::function<void(qint64 records)> &begin,
               const std::function<void(const char *records, qint64 count)> &block);

// The whole records of `bytes`, at most `maxRecords` of them (none when it is negative),
// each read by Record::decode from its Record::kLength bytes. A partial tail is ignored.
template <typename Record>
QVector<Record> decodeRecords(const QByteArray &bytes,
                              qint64 maxRecords = std::numeric_limits<qint64>::max())
{
    const qint64 count = std::clamp<qint64>(bytes.size() / Record::kLength, 0, maxRecords);
    QVector<Record> records;
    records.reserve(static_cast<qsizetype>(count));
    for (qint64 k = 0; k < count; ++k)
        records.append(Record::decode(bytes.constData() + k * Record::kLength));
    return records;
}

// The bytes of a file holding `records` one after the other, each written by
// Record::encodeInto.
template <typename Record> QByteArray encodeRecords(const QVector<Record> &records)
{
    QByteArray bytes(records.size() * Record::kLength, '\0');
    for (qsizetype i = 0; i < records.size(); ++i)
        records[i].encodeInto(bytes.data() + i * Record::kLength);
    return bytes;
}

// Every whole record of `path` into a Content (opened, error, partialBytes, records),
// as the catalogue and pulsar files are read.
template <typename Record, typename Content> Content readRecords(const QString &path)
{
    Content out;
    const RecordFileContent raw = scanRecordFile(
        path, Record::kLength, -1, static_cast<qint64>(sizeof(Record)),
        [&out](qint64 count) { out.records.reserve(static_cast<qsizetype>(count)); },
        [&out](const char *bytes, qint64 count) {
            for (qint64 k = 0; k < count; ++k)
                out.records.append(Record::decode(bytes + k * Record::kLength));
        });
    out.opened = raw.opened;
    out.error = raw.error;
    out.partialBytes = raw.partialBytes;
    if (!raw.opened)
        out.records = {}; // nothing of a file that failed part-way is trusted
    return out;
}

// Why the record `number` (counted from 1) at (ra hours, dec degrees) lies outside the
// sky (RA 0..24 h, Dec -90..90 degrees, finite), naming the record, the field and the
// value; empty when it is inside.
inline QString recordOutsideSky(qsizetype number, double ra, double dec)
{
    QString why;
    if (!CheckNumberField(ra, RaHoursField(u"RA"), &why) ||
        !CheckNumberField(dec, DecDegreesField(u"Dec"), &why))
        return QStringLiteral("Record %1: %2").arg(number).arg(why);
    return {};
}

// The first record whose position lies outside the sky, as recordOutsideSky says it;
// empty when every record is inside. `position(record)` gives its RA and Dec as a pair.
template <typename Record, typename Position>
QString firstRecordOutsideSky(const QVector<Record> &records, Position position)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        const auto [ra, dec] = position(records[i]);
        if (QString why = recordOutsideSky(i + 1, ra, dec); !why.isEmpty())
            return why;
    }
    return {};
}

// Takes the records outside the sky out of `records`, keeping the others in their order;
// gives one recordOutsideSky text per record taken out, numbered as in the file.
template <typename Record, typename Position>
QStringList takeOutRecordsOutsideSky(QVector<Record> &records, Position position)
{
    QStringList leftOut;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const auto [ra, dec] = position(records[i]);
        if (QString why = recordOutsideSky(i + 1, ra, dec); !why.isEmpty()) {
            leftOut.append(std::move(why));
            continue;
        }
        if (kept != i)
            records[kept] = std::move(records[i]);
        ++kept;
    }
    records.resize(kept);
    return leftOut;
}

// The one message that tells which records of a table file were left out: the
// heading, the file, then one line per record (a very long list is cut short).
QString recordsLeftOutMessage(const QString &heading, const QString &path,
                              const QStringList &leftOut);

// readRecords of a file of positions on the sky: a file holding a record outside the sky
// (firstRecordOutsideSky) is damaged, and is not opened, `error` saying which record.
template <typename Record, typename Content, typename Position>
Content readSkyRecords(const QString &path, Position position)
{
    Content out = readRecords<Record, Content>(path);
    if (out.opened) {
        if (QString why = firstRecordOutsideSky(out.records, position); !why.isEmpty()) {
            out.opened = false;
            out.error = std::move(why);
            out.records = {};
        }
    }
    return out;
}

// readRecords of a table of positions on the sky that a map shows: the records outside
// the sky are taken out (takeOutRecordsOutsideSky) and named in `leftOut`; the rest load.
template <typename Record, typename Content, typename Position>
Content readSkyTable(const QString &path, Position position)
{
    Content out = readRecords<Record, Content>(path);
    if (out.opened)
        out.leftOut = takeOutRecordsOutsideSky(out.records, position);
    return out;
}

} // namespace Catalog
