#include "catalog/FixedRecordFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <new>

#include <unistd.h>

namespace Catalog {

namespace {
// Records are read this many bytes at a time (rounded down to whole records): large
// enough for few reads, small enough to stay in the cache while they are decoded.
constexpr qint64 kBlockBytes = 256 * 1024;
} // namespace

bool recordsFitInMemory(qint64 records, qint64 bytesPerRecord)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return true; // unknown: the allocation itself tells
    const double memory = static_cast<double>(pages) * static_cast<double>(pageSize);
    return static_cast<double>(records) * static_cast<double>(bytesPerRecord) <= memory;
}

QString recordsDoNotFitText(qint64 records)
{
    return QStringLiteral("The file holds %1 records, more than the memory of this computer "
                          "can hold.")
        .arg(records);
}

QString recordsLeftOutMessage(const QString &heading, const QString &path,
                              const QStringList &leftOut)
{
    // A survey damaged throughout would make a box taller than the screen.
    constexpr qsizetype kNamed = 20;
    const QString crLf = QStringLiteral("\r\n");
    QString text = heading + crLf + path;
    for (qsizetype i = 0; i < leftOut.size() && i < kNamed; ++i)
        text += crLf + leftOut.at(i);
    if (leftOut.size() > kNamed)
        text += crLf + QStringLiteral("and %1 more.").arg(leftOut.size() - kNamed);
    return text;
}

namespace {

// The whole records of the file at `path` (0 when it cannot be found).
qint64 recordCountOf(const QString &path, int recordLength)
{
    return recordLength > 0 ? QFileInfo(path).size() / recordLength : 0;
}

RecordFileContent scanRecords(const QString &path, int recordLength, qint64 maxRecords,
                              qint64 memoryPerRecord,
                              const std::function<void(qint64 records)> &begin,
                              const std::function<void(const char *records, qint64 count)> &block)
{
    RecordFileContent out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        out.error = file.errorString();
        return out;
    }
    out.opened = true;
    out.fileSize = file.size();
    out.wholeRecords = out.fileSize / recordLength;
    out.partialBytes = out.fileSize % recordLength;
    qint64 keep = out.wholeRecords;
    if (maxRecords >= 0)
        keep = std::min(keep, maxRecords);
    if (!recordsFitInMemory(keep, memoryPerRecord)) {
        out.error = recordsDoNotFitText(keep);
        out.opened = false;
        return out;
    }
    if (begin)
        begin(keep);

    const qint64 perBlock = std::max<qint64>(1, kBlockBytes / recordLength);
    QByteArray buffer(static_cast<qsizetype>(std::min(keep, perBlock) * recordLength),
                      Qt::Uninitialized);
    for (qint64 done = 0; done < keep;) {
        const qint64 count = std::min(perBlock, keep - done);
        const qint64 want = count * recordLength;
        if (file.read(buffer.data(), want) != want) {
            // The file shrank or failed under us: nothing of it is trusted.
            out.error = file.error() != QFileDevice::NoError
                            ? file.errorString()
                            : QStringLiteral("The file ended before its last record.");
            out.opened = false;
            return out;
        }
        if (block)
            block(buffer.constData(), count);
        done += count;
    }
    return out;
}

} // namespace

RecordFileContent
scanRecordFile(const QString &path, int recordLength, qint64 maxRecords, qint64 memoryPerRecord,
               const std::function<void(qint64 records)> &begin,
               const std::function<void(const char *records, qint64 count)> &block)
{
    try {
        return scanRecords(path, recordLength, maxRecords, memoryPerRecord, begin, block);
    } catch (const std::bad_alloc &) {
        // The memory ran out after all (other programs hold the rest of it).
        RecordFileContent out;
        out.error = recordsDoNotFitText(recordCountOf(path, recordLength));
        return out;
    }
}

RecordFileContent readRecordFile(const QString &path, int recordLength, qint64 maxRecords)
{
    QByteArray bytes;
    RecordFileContent out = scanRecordFile(
        path, recordLength, maxRecords, recordLength,
        [&bytes, recordLength](qint64 records) {
            bytes.reserve(static_cast<qsizetype>(records * recordLength));
        },
        [&bytes, recordLength](const char *records, qint64 count) {
            bytes.append(records, static_cast<qsizetype>(count * recordLength));
        });
    if (out.opened)
        out.bytes = std::move(bytes);
    return out;
}

} // namespace Catalog
