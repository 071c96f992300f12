#pragma once
// Little-endian field packing for the program's binary files: records, views and labels,
// temperature maps and colour references all store their numbers this way, whatever the
// byte order of the machine. Floating-point fields are the IEEE bit patterns.
//
// Every `put` writes the field's bytes at `out`, every `get` reads them at `in`; the
// caller makes sure the bytes are there (2 for 16-bit, 4 for 32-bit, 8 for 64-bit).
#include <QtEndian>
#include <QtGlobal>

#include <cstring>

namespace LittleEndian {

inline void putI16(char *out, qint16 v)
{
    qToLittleEndian<qint16>(v, out);
}

inline void putI32(char *out, qint32 v)
{
    qToLittleEndian<qint32>(v, out);
}

inline void putF32(char *out, float v)
{
    quint32 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian<quint32>(bits, out);
}

inline void putF64(char *out, double v)
{
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian<quint64>(bits, out);
}

inline qint16 getI16(const char *in)
{
    return qFromLittleEndian<qint16>(in);
}

inline qint32 getI32(const char *in)
{
    return qFromLittleEndian<qint32>(in);
}

inline float getF32(const char *in)
{
    const quint32 bits = qFromLittleEndian<quint32>(in);
    float v = 0.0f;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline double getF64(const char *in)
{
    const quint64 bits = qFromLittleEndian<quint64>(in);
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace LittleEndian
