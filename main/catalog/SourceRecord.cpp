#include "catalog/SourceRecord.h"

#include "catalog/FixedRecordFile.h"
#include "catalog/RecordBytes.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

namespace Catalog {

void SourceRecord::encodeInto(char *out) const
{
    putF64(out + 0, RA);
    putF64(out + 8, Dec);
    putF64(out + 16, Epoch);
    for (int i = 0; i < kSlots; ++i) {
        putF64(out + 24 + 8 * i, Freq[static_cast<size_t>(i)]);
        putF64(out + 104 + 8 * i, Flux[static_cast<size_t>(i)]);
    }
    const QByteArray text = Platform::Cp1252::fixedField(Comment, kCommentLength);
    std::memcpy(out + 184, text.constData(), kCommentLength);
}

QByteArray SourceRecord::encode() const
{
    QByteArray bytes(kLength, '\0');
    encodeInto(bytes.data());
    return bytes;
}

SourceRecord SourceRecord::decode(const char *in)
{
    SourceRecord r;
    r.RA = getF64(in + 0);
    r.Dec = getF64(in + 8);
    r.Epoch = getF64(in + 16);
    for (int i = 0; i < kSlots; ++i) {
        r.Freq[static_cast<size_t>(i)] = getF64(in + 24 + 8 * i);
        r.Flux[static_cast<size_t>(i)] = getF64(in + 104 + 8 * i);
    }
    r.Comment = Platform::Cp1252::readFixedField(in + 184, kCommentLength, false);
    return r;
}

SourceFileContent readSourceFile(const QString &path)
{
    SourceFileContent out;
    const RecordFileContent raw = readRecordFile(path, SourceRecord::kLength);
    out.opened = raw.opened;
    out.error = raw.error;
    out.partialBytes = raw.partialBytes;
    if (!raw.opened)
        return out;
    out.records.reserve(static_cast<qsizetype>(raw.wholeRecords));
    for (qint64 k = 0; k < raw.wholeRecords; ++k)
        out.records.append(SourceRecord::decode(raw.bytes.constData() + k * SourceRecord::kLength));
    return out;
}

bool writeSourceFile(const QString &path, const QVector<SourceRecord> &records, QString *error)
{
    QByteArray bytes(records.size() * SourceRecord::kLength, '\0');
    for (qsizetype i = 0; i < records.size(); ++i)
        records[i].encodeInto(bytes.data() + i * SourceRecord::kLength);
    return Platform::writeFileAtomically(path, bytes, error);
}

int CheckForZeroSrc(const QVector<SourceRecord> &records)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records[i].isEmpty())
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace Catalog
