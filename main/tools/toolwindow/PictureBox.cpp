/*
 * Draws into an image kept behind the widget, so painting the widget only copies that image and
 * nothing has to be replayed. Drawing commands map user coordinates to pixels through the current
 * scale, change the image, move the current position and ask for a repaint. The scale is applied
 * at the time of drawing: changing it later leaves what is already in the picture where it was.
 * All access to the image goes through picture(), which creates or enlarges it on demand.
 */
#include "toolwindow/PictureBox.h"
#include "text/CheckedNumber.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    // Tells Qt not to clear the background first, so paintEvent must cover the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// ---- Scale ------------------------------------------------------------------------------

void PictureBox::Scale(double x1, double y1, double x2, double y2)
{
    // The extents become divisors in the pixel conversions, so zero or non-finite ones must not
    // get in.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
        x2 == x1 || y2 == y1)
        return;
    m_userScale = true;
    m_left = x1;
    m_top = y1;
    m_width = x2 - x1;
    m_height = y2 - y1;
    CurrentX = m_left;
    CurrentY = m_top;
}

void PictureBox::ScalePixels()
{
    // The old m_width and m_height may stay, as they are not read while this flag is false; the
    // widget's own size then makes one unit one pixel.
    m_userScale = false;
    m_left = 0.0;
    m_top = 0.0;
    CurrentX = 0.0;
    CurrentY = 0.0;
}

double PictureBox::ScaleWidth() const
{
    return m_userScale ? m_width : static_cast<double>(std::max(1, width()));
}

double PictureBox::ScaleHeight() const
{
    return m_userScale ? m_height : static_cast<double>(std::max(1, height()));
}

double PictureBox::pixelsPerUnitX() const
{
    // The factor carries the sign of the scale. With Scale(0, 90, 360, 0) on a height of 180
    // pixels the vertical factor is -2, and y = 45 lands at (45 - 90) * -2 = pixel 90.
    return std::max(1, width()) / ScaleWidth();
}

double PictureBox::pixelsPerUnitY() const
{
    return std::max(1, height()) / ScaleHeight();
}

QPointF PictureBox::toPixel(double x, double y) const
{
    return QPointF((x - m_left) * pixelsPerUnitX(), (y - m_top) * pixelsPerUnitY());
}

QPointF PictureBox::toUser(const QPointF &pixel) const
{
    return QPointF(m_left + pixel.x() / pixelsPerUnitX(), m_top + pixel.y() / pixelsPerUnitY());
}

// ---- Picture ------------------------------------------------------------------------------

QImage &PictureBox::picture() const
{
    // A const method may create or enlarge the image because m_image is mutable; this lets reading
    // and painting work before anything has been drawn.
    const QSize want(std::max(1, width()), std::max(1, height()));
    if (m_image.isNull()) {
        m_image = QImage(want, QImage::Format_RGB32);
        m_image.fill(BackColor);
    } else if (m_image.width() < want.width() || m_image.height() < want.height()) {
        // Each dimension only grows here, so a widget made smaller and then larger again still
        // shows its old contents. New space gets the BackColor of this moment.
        QImage grown(want.expandedTo(m_image.size()), QImage::Format_RGB32);
        grown.fill(BackColor);
        QPainter p(&grown);
        p.drawImage(0, 0, m_image);
        p.end();
        m_image = grown;
    }
    return m_image;
}

const QImage &PictureBox::image() const
{
    return picture();
}

QColor PictureBox::pointColor(double x, double y) const
{
    const QPointF px = toPixel(x, y);
    // Rounding down, not toward zero, keeps -0.5 outside the picture instead of turning it into
    // pixel 0.
    const int ix = ToInteger<int>(std::floor(px.x()));
    const int iy = ToInteger<int>(std::floor(px.y()));
    const QImage &img = picture();
    if (ix < 0 || iy < 0 || ix >= img.width() || iy >= img.height())
        return QColor();
    return img.pixelColor(ix, iy);
}

QColor PictureBox::penColor(const std::optional<QColor> &color) const
{
    return color.value_or(ForeColor);
}

void PictureBox::Cls()
{
    QImage &img = picture();
    // The one place where an image larger than the widget is cut back to size, which is harmless
    // as the contents are wiped anyway.
    if (img.size() != QSize(std::max(1, width()), std::max(1, height())))
        img = QImage(QSize(std::max(1, width()), std::max(1, height())), QImage::Format_RGB32);
    img.fill(BackColor);
    CurrentX = m_left;
    CurrentY = m_top;
    update();
}

void PictureBox::PSet(double x, double y, std::optional<QColor> color)
{
    QPainter p(&picture());
    const QPointF px = toPixel(x, y);
    const int w = std::max(1, DrawWidth);
    if (w == 1) {
        p.setPen(penColor(color));
        // Rounded down as in pointColor, so reading back the same user point finds this pixel.
        p.drawPoint(QPoint(ToInteger<int>(std::floor(px.x())), ToInteger<int>(std::floor(px.y()))));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(penColor(color));
        p.drawEllipse(px, w / 2.0, w / 2.0);
    }
    CurrentX = x;
    CurrentY = y;
    update();
}

void PictureBox::Line(double x1, double y1, double x2, double y2, std::optional<QColor> color,
                      LineKind kind)
{
    QPainter p(&picture());
    QPen pen(penColor(color), std::max(1, DrawWidth));
    // A square cap extends the line by half the pen width past each end, so the end points are
    // covered.
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    const QPointF a = toPixel(x1, y1);
    const QPointF b = toPixel(x2, y2);
    switch (kind) {
    case LineKind::Line:
        p.drawLine(a, b);
        break;
    case LineKind::Box:
        p.drawRect(QRectF(a, b).normalized());
        break;
    case LineKind::BoxFilled:
        // Filled without an outline, so DrawWidth has no effect on this kind.
        p.fillRect(QRectF(a, b).normalized(), penColor(color));
        break;
    }
    CurrentX = x2;
    CurrentY = y2;
    update();
}

void PictureBox::LineTo(double x2, double y2, std::optional<QColor> color)
{
    Line(CurrentX, CurrentY, x2, y2, color);
}

void PictureBox::Circle(double x, double y, double radius, std::optional<QColor> color,
                        std::optional<QColor> fill)
{
    QPainter p(&picture());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(penColor(color), std::max(1, DrawWidth)));
    if (fill)
        p.setBrush(*fill);
    // The horizontal factor serves both axes, so the circle stays round under unequal scales; the
    // magnitude is taken because a scale running leftward makes the factor negative.
    const double r = std::abs(radius * pixelsPerUnitX());
    p.drawEllipse(toPixel(x, y), r, r);
    CurrentX = x;
    CurrentY = y;
    update();
}

void PictureBox::Print(const QString &text, bool newLine)
{
    QPainter p(&picture());
    p.setFont(font());
    p.setPen(ForeColor);
    const QFontMetricsF fm(font());
    const QPointF at = toPixel(CurrentX, CurrentY);
    // drawText places the baseline, so the ascent is added to put the top of the text at the
    // current position.
    p.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
    if (newLine) {
        CurrentX = m_left;
        CurrentY += fm.height() / pixelsPerUnitY();
    } else {
        CurrentX += fm.horizontalAdvance(text) / pixelsPerUnitX();
    }
    update();
}

double PictureBox::TextWidth(const QString &text) const
{
    return QFontMetricsF(font()).horizontalAdvance(text) / std::abs(pixelsPerUnitX());
}

double PictureBox::TextHeight(const QString &text) const
{
    const QFontMetricsF fm(font());
    const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    return lines * fm.height() / std::abs(pixelsPerUnitY());
}

bool PictureBox::printPicture(QPrinter &printer) const
{
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const QImage &img = picture();
    const QRect page = p.viewport();
    QSize size = img.size();
    // The picture is enlarged or reduced to touch the page in one direction. An image of 200 x 400
    // on a page of 1000 x 1000 becomes 500 x 1000, starting 250 from the left.
    size.scale(page.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint(page.x() + (page.width() - size.width()) / 2, page.y()), size), img);
    return p.end();
}

// ---- Events -------------------------------------------------------------------------------

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), BackColor);
    p.drawImage(0, 0, picture());
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Called for its side effect: the image grows with the widget at once.
    picture();
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF u = toUser(event->position());
    emit MouseMove(u.x(), u.y(), event->buttons());
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    const QPointF u = toUser(event->position());
    emit MouseDown(u.x(), u.y(), event->button());
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF u = toUser(event->position());
    emit MouseUp(u.x(), u.y(), event->button());
}
