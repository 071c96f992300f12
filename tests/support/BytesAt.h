#pragma once
// Little-endian fields of a file's bytes, read and written straight through Qt, so that
// the codecs under test are checked against an independent reading.
#include <QByteArray>
#include <QtEndian>

#include <cstring>

namespace TestBytes {

inline double f64At(const QByteArray &b, qint64 offset)
{
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + offset);
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline qint16 i16At(const QByteArray &b, qint64 offset)
{
    return qFromLittleEndian<qint16>(b.constData() + offset);
}

inline qint32 i32At(const QByteArray &b, qint64 offset)
{
    return qFromLittleEndian<qint32>(b.constData() + offset);
}

inline void putI16(QByteArray &b, qint64 offset, qint16 v)
{
    qToLittleEndian<qint16>(v, b.data() + offset);
}

inline void putI32(QByteArray &b, qint64 offset, qint32 v)
{
    qToLittleEndian<qint32>(v, b.data() + offset);
}

} // namespace TestBytes
