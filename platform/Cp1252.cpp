#include "platform/Cp1252.h"

#include <array>
#include <cstring>

namespace Platform::Cp1252 {

namespace {

// Code points of bytes 0x80..0x9F. The five bytes the page leaves unassigned map to
// the C1 control of the same number, so that decode/encode keeps every byte.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// Whether any of the eight bytes in `w` lies in 0x80..0x9F, the only bytes whose code
// point is not the byte's own value.
bool hasHighRangeByte(quint64 w)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kTops = 0x8080808080808080ULL;
    // A byte of x is zero exactly where the byte of w is 100xxxxx.
    const quint64 x = (w & 0xE0E0E0E0E0E0E0E0ULL) ^ kTops;
    return ((x - kOnes) & ~x & kTops) != 0;
}

char encodeOne(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == cp)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray encode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            // One character outside the page, however many UTF-16 units it takes.
            out.append('?');
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            out.append('?');
            continue;
        }
        out.append(encodeOne(c.unicode()));
    }
    return out;
}

QString unheldCharacters(const QString &text)
{
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        QString one;
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            one = text.mid(i, 2);
            ++i;
        } else if (c.isSurrogate() || encodeOne(c.unicode()) == '?') {
            if (c == QLatin1Char('?'))
                continue;
            one = QString(c);
        } else {
            continue;
        }
        if (!out.contains(one))
            out += one;
    }
    return out;
}

QString decode(const char *bytes, int length)
{
    if (!bytes || length <= 0)
        return {};
    // Every byte outside 0x80..0x9F is its own code point, which is what Qt's (vectorised)
    // Latin-1 widening writes. The bytes of that range, rare in real text, are then put
    // right in place; eight bytes are checked at a time for them.
    QString out = QString::fromLatin1(bytes, length);
    QChar *dst = nullptr;
    const auto putRight = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b >= 0x80 && b <= 0x9F) {
                if (!dst)
                    dst = out.data();
                dst[i] = QChar(kHigh[b - 0x80]);
            }
        }
    };
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 w = 0;
        std::memcpy(&w, bytes + i, sizeof w);
        if (hasHighRangeByte(w))
            putRight(i, i + 8);
    }
    putRight(i, length);
    return out;
}

QString decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), static_cast<int>(bytes.size()));
}

QByteArray fixedField(const QString &text, int width)
{
    if (width <= 0)
        return {};
    // One byte per character in this page, so cutting the bytes cuts between characters.
    QByteArray out = encode(text).left(width);
    if (out.size() < width)
        out.append(QByteArray(width - out.size(), ' '));
    return out;
}

QString readFixedField(const char *bytes, int width, bool trim)
{
    QString text = decode(bytes, width);
    if (trim) {
        qsizetype end = text.size();
        while (end > 0 && (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1).isNull()))
            --end;
        text.truncate(end);
    }
    return text;
}

} // namespace Platform::Cp1252
