#include "skymap/layers/background/BmpFile.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>

namespace SkyMap {

namespace {

constexpr qint64 kFileHeaderBytes = 14;
constexpr qint64 kInfoHeaderBytes = 40;
constexpr qint64 kHeadersBytes = kFileHeaderBytes + kInfoHeaderBytes;
// Larger pictures go to Qt's reader, whose own allocation limit then decides.
constexpr qint64 kMaxPixels = 32LL * 1024 * 1024;

quint16 u16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

qint32 i32(const char *p)
{
    return qFromLittleEndian<qint32>(p);
}

// The layout of a plain bitmap, read from its headers.
struct Layout
{
    int width = 0;
    int rows = 0;
    bool bottomUp = true;
    qint64 pixelsAt = 0;
    qint64 rowBytes = 0;
    qint32 dotsPerMeterX = 0;
    qint32 dotsPerMeterY = 0;
};

// The layout when the headers are those of a plain bitmap; false for anything else.
bool plainLayout(const char *h, Layout *out)
{
    if (h[0] != 'B' || h[1] != 'M')
        return false;
    const quint32 pixelsAt = u32(h + 10);
    const qint32 infoBytes = i32(h + 14);
    const qint32 width = i32(h + 18);
    const qint32 height = i32(h + 22);
    const quint16 planes = u16(h + 26);
    const quint16 bitsPerPixel = u16(h + 28);
    const quint32 compression = u32(h + 30);
    const qint32 dotsPerMeterX = i32(h + 38);
    const qint32 dotsPerMeterY = i32(h + 42);
    const quint32 coloursUsed = u32(h + 46);
    if (infoBytes != kInfoHeaderBytes || planes != 1 || bitsPerPixel != 24 || compression != 0 ||
        coloursUsed != 0 || pixelsAt < kHeadersBytes)
        return false;
    if (width <= 0 || height == 0 || height < -0x7fffffff || dotsPerMeterX < 0 || dotsPerMeterY < 0)
        return false;
    const qint64 rows = height < 0 ? -qint64{height} : qint64{height};
    if (qint64{width} * rows > kMaxPixels)
        return false;
    out->width = width;
    out->rows = static_cast<int>(rows);
    // A negative height stores the top row first.
    out->bottomUp = height > 0;
    out->pixelsAt = pixelsAt;
    // Each row is padded to a multiple of 4 bytes.
    out->rowBytes = (qint64{width} * 3 + 3) & ~qint64{3};
    out->dotsPerMeterX = dotsPerMeterX;
    out->dotsPerMeterY = dotsPerMeterY;
    return true;
}

qint64 bytesNeeded(const Layout &l)
{
    return l.pixelsAt + l.rowBytes * l.rows;
}

// The picture of the bitmap's size and resolution, its pixels not yet set.
QImage blankPicture(const Layout &l)
{
    QImage picture(l.width, l.rows, QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    if (l.dotsPerMeterX > 0)
        picture.setDotsPerMeterX(l.dotsPerMeterX);
    if (l.dotsPerMeterY > 0)
        picture.setDotsPerMeterY(l.dotsPerMeterY);
    return picture;
}

// The `count` stored rows from row `first` on (counted in the file's order), held at
// `rows`, into `picture`.
void decodeRows(const Layout &l, const uchar *rows, int first, int count, QImage *picture)
{
    const int last = l.width - 1;
    for (int i = 0; i < count; ++i) {
        const int y = first + i;
        const uchar *in = rows + l.rowBytes * i;
        auto *out = reinterpret_cast<QRgb *>(picture->scanLine(l.bottomUp ? l.rows - 1 - y : y));
        // Blue, green, red: with the first byte of the next pixel, one little-endian word
        // holds the pixel in the order of the picture's own words. The last pixel of a
        // row is read byte by byte: no byte past the row's pixels is read.
        for (int x = 0; x < last; ++x, in += 3)
            out[x] = 0xff000000u | (qFromLittleEndian<quint32>(in) & 0x00ffffffu);
        out[last] = 0xff000000u | (QRgb{in[2]} << 16) | (QRgb{in[1]} << 8) | QRgb{in[0]};
    }
}

// The picture from the rows of `file`, read from where it stands a part at a time into
// one small buffer: the file is never held whole. A null picture when a read falls short.
QImage readRows(QFile &file, const Layout &l)
{
    QImage picture = blankPicture(l);
    if (picture.isNull())
        return {};
    constexpr qint64 kPartBytes = 64 * 1024;
    const int rowsAPart = static_cast<int>(std::max<qint64>(1, kPartBytes / l.rowBytes));
    QByteArray part;
    for (int first = 0; first < l.rows; first += rowsAPart) {
        const int count = std::min(rowsAPart, l.rows - first);
        const qint64 want = l.rowBytes * count;
        part.resize(want);
        if (file.read(part.data(), want) != want)
            return {};
        decodeRows(l, reinterpret_cast<const uchar *>(part.constData()), first, count, &picture);
    }
    return picture;
}

} // namespace

QImage decodePlainBmp(const QByteArray &bytes)
{
    Layout l;
    if (bytes.size() < kHeadersBytes || !plainLayout(bytes.constData(), &l) ||
        bytes.size() < bytesNeeded(l))
        return {};
    QImage picture = blankPicture(l);
    if (picture.isNull())
        return {};
    decodeRows(l, reinterpret_cast<const uchar *>(bytes.constData()) + l.pixelsAt, 0, l.rows,
               &picture);
    return picture;
}

QImage readPicture(const QString &path, QString *error)
{
    {
        QFile file(path);
        Layout l;
        // The rows are read in parts of their own size: no buffer of the file's between.
        if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            const QByteArray headers = file.read(kHeadersBytes);
            // Sizes are checked against the file before its bytes are read.
            if (headers.size() == kHeadersBytes && plainLayout(headers.constData(), &l) &&
                file.size() >= bytesNeeded(l) && file.seek(l.pixelsAt)) {
                QImage picture = readRows(file, l);
                if (!picture.isNull())
                    return picture;
            }
        }
    }
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull() && error)
        *error = reader.errorString();
    return picture;
}

} // namespace SkyMap
