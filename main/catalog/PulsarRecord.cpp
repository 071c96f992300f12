/*
 * Packs pulsars into fixed 133-byte records, unpacks them, and gives the shared record-file
 * templates what they need to read or build a whole pulsar file. Encoding and decoding rely on the
 * same offsets, so a field moved in one must move in the other. Both readers pass the same
 * position function and differ only in the template they call.
 */
#include "catalog/PulsarRecord.h"

#include "catalog/FixedRecordFile.h"

#include "binary/LittleEndian.h"
#include "platform/Cp1252.h"

#include <cstring>
#include <utility>

namespace Catalog {

namespace {
void putText(char *out, const QString &text)
{
    // The field has no terminator: exactly 15 bytes are copied, so the array must hold that many
    // however short the text is.
    const QByteArray bytes = Platform::Cp1252::fixedField(text, PulsarRecord::kTextLength);
    std::memcpy(out, bytes.constData(), PulsarRecord::kTextLength);
}
} // namespace

void PulsarRecord::encodeInto(char *out) const
{
    putText(out + 0, JName);
    putText(out + 15, RaJ);
    putText(out + 30, DecJ);
    // The three texts end at byte 45 and eleven doubles follow: 45 + 11 * 8 = 133, which is
    // kLength and the room `out` must have.
    LittleEndian::putF64(out + 45, PosEpoch);
    LittleEndian::putF64(out + 53, RaJD);
    LittleEndian::putF64(out + 61, DecJD);
    LittleEndian::putF64(out + 69, RAHours);
    LittleEndian::putF64(out + 77, DecDeg);
    LittleEndian::putF64(out + 85, P0);
    LittleEndian::putF64(out + 93, DM);
    LittleEndian::putF64(out + 101, S400);
    LittleEndian::putF64(out + 109, S1400);
    LittleEndian::putF64(out + 117, Spare);
    LittleEndian::putF64(out + 125, Dist);
}

QByteArray PulsarRecord::encode() const
{
    QByteArray bytes(kLength, '\0');
    encodeInto(bytes.data());
    return bytes;
}

PulsarRecord PulsarRecord::decode(const char *in)
{
    // Every field is given here so that the blank defaults of the texts are never made.
    using Platform::Cp1252::readFixedField;
    return {.JName = readFixedField(in + 0, kTextLength, false),
            .RaJ = readFixedField(in + 15, kTextLength, false),
            .DecJ = readFixedField(in + 30, kTextLength, false),
            .PosEpoch = LittleEndian::getF64(in + 45),
            .RaJD = LittleEndian::getF64(in + 53),
            .DecJD = LittleEndian::getF64(in + 61),
            .RAHours = LittleEndian::getF64(in + 69),
            .DecDeg = LittleEndian::getF64(in + 77),
            .P0 = LittleEndian::getF64(in + 85),
            .DM = LittleEndian::getF64(in + 93),
            .S400 = LittleEndian::getF64(in + 101),
            .S1400 = LittleEndian::getF64(in + 109),
            .Spare = LittleEndian::getF64(in + 117),
            .Dist = LittleEndian::getF64(in + 125)};
}

namespace {
std::pair<double, double> pulsarPosition(const PulsarRecord &p)
{
    // The sky check works in hours and degrees. RaJD is in degrees, so a pulsar at 180 there would
    // fail the 0..24 limit, while its RAHours of 12 passes.
    return {p.RAHours, p.DecDeg};
}
} // namespace

PulsarFileContent readPulsarFile(const QString &path)
{
    return readSkyRecords<PulsarRecord, PulsarFileContent>(path, pulsarPosition);
}

PulsarFileContent readPulsarTable(const QString &path)
{
    return readSkyTable<PulsarRecord, PulsarFileContent>(path, pulsarPosition);
}

QByteArray encodePulsarFile(const QVector<PulsarRecord> &records)
{
    return encodeRecords(records);
}

} // namespace Catalog
