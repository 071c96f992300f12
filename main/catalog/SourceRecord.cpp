#include "catalog/SourceRecord.h"

#include "catalog/FixedRecordFile.h"

#include "binary/LittleEndian.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"

#include <cstring>

namespace Catalog {

void SourceRecord::encodeInto(char *out) const
{
    LittleEndian::putF64(out + 0, RA);
    LittleEndian::putF64(out + 8, Dec);
    LittleEndian::putF64(out + 16, Epoch);
    for (int i = 0; i < kSlots; ++i) {
        LittleEndian::putF64(out + 24 + 8 * i, Freq[static_cast<size_t>(i)]);
        LittleEndian::putF64(out + 104 + 8 * i, Flux[static_cast<size_t>(i)]);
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
    // The comment is given here so that its 400-blank default is never made: the
    // decoded text is the record's only allocation.
    SourceRecord r{.RA = LittleEndian::getF64(in + 0),
                   .Dec = LittleEndian::getF64(in + 8),
                   .Epoch = LittleEndian::getF64(in + 16),
                   .Freq = {},
                   .Flux = {},
                   .Comment = Platform::Cp1252::readFixedField(in + 184, kCommentLength, false)};
    for (int i = 0; i < kSlots; ++i) {
        r.Freq[static_cast<size_t>(i)] = LittleEndian::getF64(in + 24 + 8 * i);
        r.Flux[static_cast<size_t>(i)] = LittleEndian::getF64(in + 104 + 8 * i);
    }
    return r;
}

SourceFileContent readSourceFile(const QString &path)
{
    return readRecords<SourceRecord, SourceFileContent>(path);
}

bool writeSourceFile(const QString &path, const QVector<SourceRecord> &records, QString *error)
{
    return Platform::writeFileAtomically(path, encodeRecords(records), error);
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
