#include "catalog/FixedRecordFile.h"

#include <QFile>

#include <algorithm>

namespace Catalog {

namespace {
// Records are read this many bytes at a time (rounded down to whole records): large
// enough for few reads, small enough to stay in the cache while they are decoded.
constexpr qint64 kBlockBytes = 256 * 1024;
} // namespace

RecordFileContent
scanRecordFile(const QString &path, int recordLength, qint64 maxRecords,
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
    if (keep * recordLength > kMaxRecordFileBytes) {
        out.error = QStringLiteral("The file is too large (%1 bytes).").arg(out.fileSize);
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

RecordFileContent readRecordFile(const QString &path, int recordLength, qint64 maxRecords)
{
    QByteArray bytes;
    RecordFileContent out = scanRecordFile(
        path, recordLength, maxRecords,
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
