#include "skymap/BackgroundCrop.h"

#include "skymap/layers/sky/SkyDrawing.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define HORIZEL_ROW_SHUFFLE 1
#endif

namespace SkyMap {

namespace {

int px(double v)
{
    return pixelIndex(v);
}

QRect rectOf(double x, double y, double w, double h)
{
    const int left = px(x);
    const int top = px(y);
    return QRect(left, top, px(x + w) - left, px(y + h) - top);
}

// A piece with nothing to copy from or to is left out.
bool drawable(const CropPiece &piece)
{
    return piece.source.width() > 0 && piece.source.height() > 0 && piece.target.width() > 0 &&
           piece.target.height() > 0;
}

void paintPieces(QPainter &painter, const QImage &image, const std::vector<CropPiece> &pieces)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const CropPiece &piece : pieces) {
        if (drawable(piece))
            painter.drawImage(piece.target, image, piece.source);
    }
    painter.restore();
}

// Pictures whose pixels are 32-bit words that a copy moves unchanged.
bool plainFormat(const QImage &img)
{
    return img.format() == QImage::Format_RGB32;
}

// One row of a stretch: out[x] = in[columns[x]] for the `count` pixels from `first`.
void sampleRow(const quint32 *in, quint32 *out, const quint32 *columns, int first, int count)
{
    for (int x = first; x < first + count; ++x)
        out[x] = in[columns[x]];
}

// The columns of a stretched row taken eight at a time: where the eight source pixels
// lie within eight of the first, one load and one shuffle give all of them (a map wider
// than its background picture, or a little narrower, is all such blocks).
struct ColumnBlocks
{
    struct Block
    {
        quint32 base;
        quint32 offsets[8];
    };
    // Blocks 0..blocks.size()-1 cover the pixels 0..8 * blocks.size()-1; the rest of the
    // row is sampled one by one.
    std::vector<Block> blocks;
};

#ifdef HORIZEL_ROW_SHUFFLE
bool rowShuffleAvailable()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

__attribute__((target("avx2"))) void shuffleRow(const quint32 *in, quint32 *out,
                                                const ColumnBlocks::Block *blocks, size_t count)
{
    for (size_t b = 0; b < count; ++b) {
        const __m256i pixels =
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + blocks[b].base));
        const __m256i offsets =
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(blocks[b].offsets));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 8 * b),
                            _mm256_permutevar8x32_epi32(pixels, offsets));
    }
}
#endif

// The leading blocks of `columns` (w of them) whose eight pixels lie within the eight
// from the block's first, in a row `rowWidth` pixels long.
ColumnBlocks columnBlocks(const std::vector<quint32> &columns, int rowWidth)
{
    ColumnBlocks out;
#ifdef HORIZEL_ROW_SHUFFLE
    if (!rowShuffleAvailable())
        return out;
    const size_t w = columns.size();
    for (size_t b = 0; 8 * b + 8 <= w; ++b) {
        ColumnBlocks::Block block{};
        block.base = columns[8 * b];
        if (block.base + 8 > static_cast<quint32>(rowWidth))
            break;
        bool fits = true;
        for (size_t k = 0; k < 8; ++k) {
            const quint32 c = columns[8 * b + k];
            if (c < block.base || c - block.base >= 8) {
                fits = false;
                break;
            }
            block.offsets[k] = c - block.base;
        }
        if (!fits)
            break;
        out.blocks.push_back(block);
    }
#else
    (void)columns;
    (void)rowWidth;
#endif
    return out;
}

// The nearest-pixel stretch of `source` (inside `src`) over `target` (clipped to `dst`),
// sampled as the raster paint engine samples a scaled opaque picture: 16.16 fixed-point
// steps from the centre of the first target pixel, with the last row or column left out
// where the steps would run past the picture. Each source row is sampled once; target
// rows that take the same source row are copies of the first. Returns what was written.
QRect stretchPiece(QImage &dst, const QImage &src, const QRect &target, const QRect &source)
{
    const double sx = double(source.width()) / double(target.width());
    const double sy = double(source.height()) / double(target.height());
    const auto ix = static_cast<quint32>(static_cast<int>(65536.0 * sx));
    const auto iy = static_cast<quint32>(static_cast<int>(65536.0 * sy));
    const QRect tr = target.intersected(dst.rect());
    if (tr.isEmpty())
        return {};
    const int tx1 = tr.left();
    const int ty1 = tr.top();
    int w = tr.width();
    int h = tr.height();
    const int dstx = static_cast<int>(std::ceil((tx1 + 0.5 - target.left()) * sx * 65536.0)) - 1;
    const int dsty = static_cast<int>(std::ceil((ty1 + 0.5 - target.top()) * sy * 65536.0)) - 1;
    const quint32 basex =
        static_cast<quint32>(source.left() * 65536.0) + static_cast<quint32>(dstx);
    quint32 srcy = static_cast<quint32>(source.top() * 65536.0) + static_cast<quint32>(dsty);

    const int srcWidth = static_cast<int>(src.bytesPerLine() / 4);
    const int srcHeight = src.height();
    const auto yend = static_cast<int>((srcy + iy * static_cast<quint32>(h - 1)) >> 16);
    if (yend < 0 || yend >= srcHeight)
        --h;
    const auto xend = static_cast<int>((basex + ix * static_cast<quint32>(w - 1)) >> 16);
    if (xend < 0 || xend >= srcWidth)
        --w;
    if (w <= 0 || h <= 0)
        return {};

    std::vector<quint32> columns(static_cast<size_t>(w));
    quint32 srcx = basex;
    for (quint32 &column : columns) {
        column = srcx >> 16;
        srcx += ix;
    }
    const ColumnBlocks blocks = columnBlocks(columns, srcWidth);
    const int shuffled = static_cast<int>(8 * blocks.blocks.size());
    const uchar *srcBits = src.constBits();
    const qsizetype srcStride = src.bytesPerLine();
    uchar *dstBits = dst.bits();
    const qsizetype dstStride = dst.bytesPerLine();
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    const quint32 *previous = nullptr;
    quint32 previousRow = 0;
    for (int y = 0; y < h; ++y, srcy += iy) {
        auto *out = reinterpret_cast<quint32 *>(dstBits + (ty1 + y) * dstStride) + tx1;
        const quint32 row = srcy >> 16;
        if (previous && row == previousRow) {
            std::memcpy(out, previous, rowBytes);
        } else {
            const auto *in = reinterpret_cast<const quint32 *>(srcBits + row * srcStride);
#ifdef HORIZEL_ROW_SHUFFLE
            if (shuffled > 0)
                shuffleRow(in, out, blocks.blocks.data(), blocks.blocks.size());
#endif
            sampleRow(in, out, columns.data(), shuffled, w - shuffled);
        }
        previous = out;
        previousRow = row;
    }
    return QRect(tx1, ty1, w, h);
}

// Sets every pixel of `img` outside the rectangles of `covered` to `value`.
void fillUncovered(QImage &img, const std::vector<QRect> &covered, quint32 value)
{
    const int width = img.width();
    uchar *bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    std::vector<std::pair<int, int>> spans;
    for (int y = 0; y < img.height(); ++y) {
        spans.clear();
        for (const QRect &r : covered) {
            if (y >= r.top() && y <= r.bottom())
                spans.emplace_back(r.left(), r.right() + 1);
        }
        std::sort(spans.begin(), spans.end());
        auto *line = reinterpret_cast<quint32 *>(bits + y * stride);
        int x = 0;
        for (const auto &[from, to] : spans) {
            if (from > x)
                std::fill(line + x, line + from, value);
            x = std::max(x, to);
        }
        if (x < width)
            std::fill(line + x, line + width, value);
    }
}

} // namespace

std::vector<CropPiece> backgroundCropPieces(const MapGeometry &geo, int pictureWidth,
                                            int pictureHeight)
{
    const double PW = pictureWidth;
    const double PH = pictureHeight;
    const double W = geo.widthPx;
    const double H = geo.heightPx;

    const double sourceTop = PH * (90.0 - geo.DecTop) / 180.0;
    const double sourceHeight = PH * geo.DecSpan / 180.0;
    const double a = 24.0 - geo.RALeft;
    const double b = 24.0 - geo.RARight;
    const double sourceLeft = PW * a / 24.0;

    std::vector<CropPiece> pieces;
    if (!geo.WrapsZeroHour) {
        const double sw = std::max(PW * geo.RASpan / 24.0, 1.0);
        const double sh = std::max(sourceHeight, 1.0);
        // The source is at least one pixel even when rounding would shrink it.
        QRect source = rectOf(sourceLeft, sourceTop, sw, sh);
        if (source.width() < 1)
            source.setWidth(1);
        if (source.height() < 1)
            source.setHeight(1);
        pieces.push_back({source, QRect(0, 0, px(W), px(H))});
        return pieces;
    }

    const double w1 = W * geo.RALeft / geo.RASpan;
    const int w1px = px(w1);
    const double firstSourceWidth = PW * geo.RALeft / 24.0;
    if (w1 >= 1.0 && firstSourceWidth >= 1.0) {
        pieces.push_back({rectOf(sourceLeft, sourceTop, firstSourceWidth, sourceHeight),
                          QRect(0, 0, w1px, px(H))});
    }
    const double secondSourceWidth = PW * b / 24.0;
    if (W - w1 >= 1.0 && secondSourceWidth >= 1.0) {
        pieces.push_back({rectOf(0.0, sourceTop, secondSourceWidth, sourceHeight),
                          QRect(w1px, 0, px(W) - w1px, px(H))});
    }
    return pieces;
}

void paintBackgroundCrop(QPainter &painter, const QImage &allSky, const MapGeometry &geo)
{
    if (allSky.isNull())
        return;
    paintPieces(painter, allSky, backgroundCropPieces(geo, allSky.width(), allSky.height()));
}

void drawBackgroundCrop(QImage &picture, const QImage &allSky, const std::vector<CropPiece> &pieces,
                        const QColor &blank)
{
    const bool direct =
        plainFormat(picture) && picture.devicePixelRatio() == 1.0 &&
        (allSky.isNull() ||
         (plainFormat(allSky) &&
          std::all_of(pieces.begin(), pieces.end(), [&allSky](const CropPiece &piece) {
              return !drawable(piece) || allSky.rect().contains(piece.source);
          })));
    if (!direct) {
        picture.fill(blank);
        if (!allSky.isNull()) {
            QPainter p(&picture);
            paintPieces(p, allSky, pieces);
        }
        return;
    }
    std::vector<QRect> covered;
    if (!allSky.isNull()) {
        for (const CropPiece &piece : pieces) {
            if (!drawable(piece))
                continue;
            const QRect written = stretchPiece(picture, allSky, piece.target, piece.source);
            if (!written.isEmpty())
                covered.push_back(written);
        }
    }
    // The blank colour as the picture itself stores it.
    QImage one(1, 1, picture.format());
    one.fill(blank);
    fillUncovered(picture, covered, reinterpret_cast<const quint32 *>(one.constBits())[0]);
}

void paintWholeBackground(QPainter &painter, const QImage &allSky, int widthPx, int heightPx)
{
    if (allSky.isNull())
        return;
    paintPieces(painter, allSky,
                {{allSky.rect(), QRect(0, 0, std::max(widthPx, 1), std::max(heightPx, 1))}});
}

} // namespace SkyMap
