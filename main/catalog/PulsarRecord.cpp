#include "catalog/PulsarRecord.h"

#include "catalog/FixedRecordFile.h"
#include "catalog/RecordBytes.h"

#include "platform/Cp1252.h"

namespace Catalog {

namespace {
void putText(char *out, const QString &text)
{
    const QByteArray bytes = Platform::Cp1252::fixedField(text, PulsarRecord::kTextLength);
    std::memcpy(out, bytes.constData(), PulsarRecord::kTextLength);
}
} // namespace

void PulsarRecord::encodeInto(char *out) const
{
    putText(out + 0, JName);
    putText(out + 15, RaJ);
    putText(out + 30, DecJ);
    putF64(out + 45, PosEpoch);
    putF64(out + 53, RaJD);
    putF64(out + 61, DecJD);
    putF64(out + 69, RAHours);
    putF64(out + 77, DecDeg);
    putF64(out + 85, P0);
    putF64(out + 93, DM);
    putF64(out + 101, S400);
    putF64(out + 109, S1400);
    putF64(out + 117, Spare);
    putF64(out + 125, Dist);
}

QByteArray PulsarRecord::encode() const
{
    QByteArray bytes(kLength, '\0');
    encodeInto(bytes.data());
    return bytes;
}

PulsarRecord PulsarRecord::decode(const char *in)
{
    PulsarRecord r;
    r.JName = Platform::Cp1252::readFixedField(in + 0, kTextLength, false);
    r.RaJ = Platform::Cp1252::readFixedField(in + 15, kTextLength, false);
    r.DecJ = Platform::Cp1252::readFixedField(in + 30, kTextLength, false);
    r.PosEpoch = getF64(in + 45);
    r.RaJD = getF64(in + 53);
    r.DecJD = getF64(in + 61);
    r.RAHours = getF64(in + 69);
    r.DecDeg = getF64(in + 77);
    r.P0 = getF64(in + 85);
    r.DM = getF64(in + 93);
    r.S400 = getF64(in + 101);
    r.S1400 = getF64(in + 109);
    r.Spare = getF64(in + 117);
    r.Dist = getF64(in + 125);
    return r;
}

PulsarFileContent readPulsarFile(const QString &path)
{
    PulsarFileContent out;
    const RecordFileContent raw = readRecordFile(path, PulsarRecord::kLength);
    out.opened = raw.opened;
    out.error = raw.error;
    out.partialBytes = raw.partialBytes;
    if (!raw.opened)
        return out;
    out.records.reserve(static_cast<qsizetype>(raw.wholeRecords));
    for (qint64 k = 0; k < raw.wholeRecords; ++k)
        out.records.append(PulsarRecord::decode(raw.bytes.constData() + k * PulsarRecord::kLength));
    return out;
}

QByteArray encodePulsarFile(const QVector<PulsarRecord> &records)
{
    QByteArray bytes(records.size() * PulsarRecord::kLength, '\0');
    for (qsizetype i = 0; i < records.size(); ++i)
        records[i].encodeInto(bytes.data() + i * PulsarRecord::kLength);
    return bytes;
}

} // namespace Catalog
