/*
 * Moves doubles and floats to and from little-endian bytes through an integer of the same width,
 * which keeps the bit pattern and needs no aligned buffer.
 */
#pragma once
// Little-endian field packing for the catalogue records.
#include <QtEndian>
#include <QtGlobal>

#include <cstring>

namespace Catalog {

inline void putF64(char *out, double v)
{
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    // 1.0 has the bits 0x3FF0000000000000 and is stored as six zero bytes, then F0 3F.
    qToLittleEndian<quint64>(bits, out);
}

inline double getF64(const char *in)
{
    const quint64 bits = qFromLittleEndian<quint64>(in);
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline void putF32(char *out, float v)
{
    quint32 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian<quint32>(bits, out);
}

inline float getF32(const char *in)
{
    const quint32 bits = qFromLittleEndian<quint32>(in);
    float v = 0.0f;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace Catalog
