#include "platform/Cp1252.h"

#include <array>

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

QString decode(const char *bytes, int length)
{
    QString out;
    if (!bytes || length <= 0)
        return out;
    out.resize(length);
    QChar *dst = out.data();
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        dst[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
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
