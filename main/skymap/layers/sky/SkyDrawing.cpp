#include "skymap/layers/sky/SkyDrawing.h"

#include "astro/DateTimeValue.h"
#include "text/CheckedNumber.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace SkyMap {

QColor windowsColor(qint64 value)
{
    if (value < 0) {
        switch (static_cast<int>(value & 0xFF)) {
        case 5:  // window background
        case 14: // highlighted text
            return QColor(0xFF, 0xFF, 0xFF);
        case 8:  // window text
        case 18: // button text
            return QColor(0, 0, 0);
        case 13: // highlight
            return QColor(0x00, 0x78, 0xD7);
        case 15: // button face
            return QColor(0xF0, 0xF0, 0xF0);
        case 16: // button shadow
            return QColor(0xA0, 0xA0, 0xA0);
        default:
            return QColor(0xC0, 0xC0, 0xC0);
        }
    }
    const auto v = static_cast<quint32>(value);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

QColor beamColorOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("R"))
            return QColor(0xFF, 0, 0);
        if (text == QLatin1String("G"))
            return QColor(0, 0xFF, 0);
        if (text == QLatin1String("B"))
            return QColor(0, 0, 0xFF);
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        throw std::runtime_error("Type mismatch");
    const double rounded = std::nearbyint(number);
    if (rounded < std::numeric_limits<qint32>::min() ||
        rounded > std::numeric_limits<qint32>::max())
        throw std::runtime_error("Overflow");
    return windowsColor(ToInteger<qint64>(rounded));
}

namespace {
double heldPixel(double v)
{
    if (std::isnan(v))
        return -kPixelLimit;
    return std::clamp(v, -kPixelLimit, kPixelLimit);
}
} // namespace

int pixelIndexEven(double v)
{
    return ToInteger<int>(std::nearbyint(heldPixel(v)));
}

bool clipToPixelLimit(QPointF &from, QPointF &to)
{
    const double x0 = from.x();
    const double y0 = from.y();
    const double dx = to.x() - x0;
    const double dy = to.y() - y0;
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(to.x()) || std::isnan(to.y()))
        return false;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(dx) || !std::isfinite(dy)) {
        // An infinite end has no direction to keep: hold both ends at the limit.
        from = QPointF(heldPixel(x0), heldPixel(y0));
        to = QPointF(heldPixel(to.x()), heldPixel(to.y()));
        return true;
    }
    // Liang-Barsky: the part of from + t (to - from), t in 0..1, inside the square.
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + kPixelLimit, kPixelLimit - x0, y0 + kPixelLimit, kPixelLimit - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    from = QPointF(heldPixel(x0 + t0 * dx), heldPixel(y0 + t0 * dy));
    to = QPointF(heldPixel(x0 + t1 * dx), heldPixel(y0 + t1 * dy));
    return true;
}

void setPoint(QPainter &painter, QPointF pos, int width, const QColor &colour)
{
    if (!isDrawable(pos))
        return;
    const int x = pixelIndex(pos.x());
    const int y = pixelIndex(pos.y());
    if (width <= 3) {
        const int w = width < 1 ? 1 : width;
        const QRect square(x - w / 2, y - w / 2, w, w);
        fillRects(painter, &square, 1, colour);
    } else {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(x + 0.5, y + 0.5), width / 2.0, width / 2.0);
        painter.restore();
    }
}

namespace {

// The picture `painter` draws on when its pixels may be set directly, else null.
QImage *plainPicture(QPainter &painter, const QColor &colour)
{
    if (colour.alpha() != 255 || colour.spec() != QColor::Rgb)
        return nullptr;
    QPaintDevice *device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto *img = static_cast<QImage *>(device);
    const QImage::Format format = img->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    // A picture whose pixels are shared would be copied by writing to it, away from the
    // pixels the painter draws on.
    if (!img->isDetached())
        return nullptr;
    if (img->devicePixelRatio() != 1.0 || painter.hasClipping() || painter.opacity() != 1.0 ||
        !painter.deviceTransform().isIdentity() || painter.testRenderHint(QPainter::Antialiasing))
        return nullptr;
    const QPainter::CompositionMode mode = painter.compositionMode();
    if (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source)
        return nullptr;
    return img;
}

// Sets the pixels of the block at (left, top), `width` by `height`, to `value`, clipped
// to the picture.
void setBlock(QImage &img, int left, int top, int width, int height, QRgb value)
{
    const int right = std::min(left + width, img.width());
    const int bottom = std::min(top + height, img.height());
    left = std::max(left, 0);
    top = std::max(top, 0);
    uchar *bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    for (int y = top; y < bottom; ++y) {
        auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
        for (int x = left; x < right; ++x)
            line[x] = value;
    }
}

} // namespace

void fillRects(QPainter &painter, const QRect *rects, int count, const QColor &colour)
{
    if (count <= 0)
        return;
    if (QImage *img = plainPicture(painter, colour)) {
        // The painter holds the picture detached while it is active, so its pixels are
        // written in place; an opaque colour over anything is the colour itself.
        const QRgb value = colour.rgba();
        for (int i = 0; i < count; ++i) {
            const QRect &r = rects[i];
            // drawRects fills a rectangle of negative size as its normalised one.
            const QRect n = r.width() < 0 || r.height() < 0 ? r.normalized() : r;
            setBlock(*img, n.left(), n.top(), n.width(), n.height(), value);
        }
        return;
    }
    // Filled rectangles without an outline: on the raster engine each one is the same
    // span fill as fillRect with the colour.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRects(rects, count);
    painter.restore();
}

void DotList::fill(QPainter &painter, const QColor &colour) const
{
    if (m_corners.empty())
        return;
    if (QImage *img = plainPicture(painter, colour)) {
        // As fillRects sets them, without a rectangle for each point.
        const QRgb value = colour.rgba();
        const int w = img->width();
        const int h = img->height();
        uchar *bits = img->bits();
        const qsizetype stride = img->bytesPerLine();
        if (m_width == 1) {
            for (const Corner &c : m_corners) {
                if (static_cast<unsigned>(c.x) < static_cast<unsigned>(w) &&
                    static_cast<unsigned>(c.y) < static_cast<unsigned>(h))
                    reinterpret_cast<QRgb *>(bits + c.y * stride)[c.x] = value;
            }
            return;
        }
        for (const Corner &c : m_corners)
            setBlock(*img, c.x, c.y, m_width, m_width, value);
        return;
    }
    std::vector<QRect> rects;
    rects.reserve(m_corners.size());
    for (const Corner &c : m_corners)
        rects.emplace_back(c.x, c.y, m_width, m_width);
    fillRects(painter, rects.data(), static_cast<int>(rects.size()), colour);
}

PointBatch::PointBatch(QPainter &painter, const QColor &colour, int width, size_t expected)
    : m_painter(painter), m_colour(colour), m_dots(width)
{
    m_dots.reserve(expected);
}

PointBatch::~PointBatch()
{
    flush();
}

void PointBatch::flush()
{
    m_dots.fill(m_painter, m_colour);
    m_dots.clear();
}

namespace {

// Sets the pixels of `r` (cut to the picture) to `value`.
void fillSpan(QImage &img, const QRect &r, QRgb value)
{
    const int left = std::max(r.left(), 0);
    const int right = std::min(r.right(), img.width() - 1);
    const int top = std::max(r.top(), 0);
    const int bottom = std::min(r.bottom(), img.height() - 1);
    if (left > right || top > bottom)
        return;
    uchar *bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    for (int y = top; y <= bottom; ++y) {
        auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
        std::fill(line + left, line + right + 1, value);
    }
}

// Sets a solid 1-pixel pen of `colour` unless the painter already holds one that draws
// the same: setting a pen costs the paint engine more than the short lines and labels
// it is set for.
void useThinPen(QPainter &painter, const QColor &colour)
{
    const QPen &pen = painter.pen();
    if (pen.style() == Qt::SolidLine && pen.widthF() == 0.0 && pen.color() == colour &&
        pen.brush().style() == Qt::SolidPattern && pen.capStyle() == Qt::SquareCap &&
        pen.joinStyle() == Qt::BevelJoin)
        return;
    painter.setPen(QPen(colour, 0));
}

} // namespace

void drawLine(QPainter &painter, QPointF from, QPointF to, const QColor &colour)
{
    if (!clipToPixelLimit(from, to))
        return;
    useThinPen(painter, colour);
    const QPoint a(pixelIndex(from.x()), pixelIndex(from.y()));
    const QPoint b(pixelIndex(to.x()), pixelIndex(to.y()));
    // A grid line runs along a row or a column: on a plain picture its pixels, both ends
    // included as the square cap of the thin pen gives them, are set directly.
    if ((a.x() == b.x() || a.y() == b.y()) && a != b) {
        if (QImage *img = plainPicture(painter, colour)) {
            fillSpan(*img,
                     QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                           QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))),
                     colour.rgba());
            return;
        }
    }
    painter.drawLine(a, b);
}

namespace {

// The glyphs of the map's labels, laid out once: the grids print the same few dozen
// labels on every redraw, and laying a text out costs far more than setting its glyphs.
// Kept for one font and one kind of picture at a time (the map's); a label's glyphs go
// where drawText would put them.
class LabelGlyphs
{
public:
    const QList<QGlyphRun> &of(const QString &text, const QFont &font, QPaintDevice *device)
    {
        const int dpiX = device ? device->logicalDpiX() : 0;
        const int dpiY = device ? device->logicalDpiY() : 0;
        if (!(font == m_font) || dpiX != m_dpiX || dpiY != m_dpiY) {
            m_runs.clear();
            m_font = font;
            m_dpiX = dpiX;
            m_dpiY = dpiY;
        }
        auto it = m_runs.constFind(text);
        if (it == m_runs.constEnd()) {
            // Few labels are ever printed; a map that prints many new ones starts afresh.
            constexpr qsizetype kMostKept = 512;
            if (m_runs.size() >= kMostKept)
                m_runs.clear();
            QTextLayout layout(text, font, device);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            it = m_runs.insert(text, layout.glyphRuns());
        }
        return *it;
    }

private:
    QFont m_font;
    int m_dpiX = -1;
    int m_dpiY = -1;
    QHash<QString, QList<QGlyphRun>> m_runs;
};

} // namespace

void printAt(QPainter &painter, QPointF pos, const QString &text, const QColor &colour)
{
    if (!isDrawable(pos))
        return;
    // Map labels are small: plain pixels keep them crisp on any background and leave
    // exactly the text colour wherever a glyph is.
    QFont font = painter.font();
    if (font.styleStrategy() != QFont::NoAntialias) {
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
    }
    useThinPen(painter, colour);
    const QPointF topLeft(pixelIndex(pos.x()), pixelIndex(pos.y()));
    // The labels the map prints itself are plain ASCII; any other text (a user's, with
    // line breaks, tabs or right-to-left letters, which a layout treats otherwise) is
    // printed as it comes. So is text on anything but a picture: a printer or a
    // document keeps it as text, not as glyphs.
    const QPaintDevice *device = painter.device();
    const bool plain = device && device->devType() == QInternal::Image &&
                       std::all_of(text.begin(), text.end(), [](QChar c) {
                           return c.unicode() >= 0x20 && c.unicode() < 0x7F;
                       });
    if (!plain) {
        const QFontMetricsF metrics(painter.font());
        painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
        return;
    }
    // The runs' glyphs stand on the baseline of a line whose top is at 0: the line's
    // top goes where the text's top-left corner is.
    // Never destroyed: glyphs let go after the application has gone would reach for
    // fonts that went with it.
    thread_local auto *glyphs = new LabelGlyphs;
    for (const QGlyphRun &run : glyphs->of(text, painter.font(), painter.device()))
        painter.drawGlyphRun(topLeft, run);
}

QString blankSigned(int value)
{
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

QString formatDatePattern(double dateTime, const QString &pattern)
{
    const DateTimeValue::Parts p = DateTimeValue::toParts(dateTime);
    auto two = [](int v) { return QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0')); };
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QStringView rest = QStringView(pattern).mid(i);
        auto starts = [&](QLatin1StringView token) {
            return rest.startsWith(token, Qt::CaseInsensitive);
        };
        if (starts(QLatin1StringView("yyyy"))) {
            out += QStringLiteral("%1").arg(p.year, 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (starts(QLatin1StringView("yy"))) {
            out += two(p.year);
            i += 2;
        } else if (starts(QLatin1StringView("mm"))) {
            out += two(p.month);
            i += 2;
        } else if (starts(QLatin1StringView("dd"))) {
            out += two(p.day);
            i += 2;
        } else if (starts(QLatin1StringView("hh"))) {
            out += two(p.hour);
            i += 2;
        } else if (starts(QLatin1StringView("nn"))) {
            out += two(p.minute);
            i += 2;
        } else if (starts(QLatin1StringView("ss"))) {
            out += two(p.second);
            i += 2;
        } else {
            out += pattern.at(i);
            ++i;
        }
    }
    return out;
}

} // namespace SkyMap
