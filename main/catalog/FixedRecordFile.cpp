#include "catalog/FixedRecordFile.h"

#include <QFile>

#include <algorithm>

namespace Catalog {

RecordFileContent readRecordFile(const QString &path, int recordLength, qint64 maxRecords)
{
    RecordFileContent out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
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
    const qint64 want = keep * recordLength;
    if (want > kMaxRecordFileBytes) {
        out.error = QStringLiteral("The file is too large (%1 bytes).").arg(out.fileSize);
        out.opened = false;
        return out;
    }
    out.bytes = file.read(want);
    if (out.bytes.size() != want) {
        // The file shrank or failed under us: nothing of it is trusted.
        out.error = file.error() != QFileDevice::NoError
                        ? file.errorString()
                        : QStringLiteral("The file ended before its last record.");
        out.bytes.clear();
        out.opened = false;
    }
    return out;
}

} // namespace Catalog
