/*
 * Stores 16-bit and 32-bit integers and doubles as little-endian bytes in buffers the caller
 * supplies, and reads them back, the same on hosts of either byte order.
 */
#pragma once
// Little-endian packing helpers shared by the view and label codecs.
#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

#include <cstring>

namespace ViewsCodec {

inline void putI16(char *out, qint16 v)
{
    qToLittleEndian<qint16>(v, out);
}
inline void putI32(char *out, qint32 v)
{
    qToLittleEndian<qint32>(v, out);
}
inline void putF64(char *out, double v)
{
    // The double travels as its bit pattern, so negative zero and infinities come back unchanged.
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
inline double getF64(const char *in)
{
    const quint64 bits = qFromLittleEndian<quint64>(in);
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace ViewsCodec
