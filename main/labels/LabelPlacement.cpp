/*
 * Turns a label's stored anchor into a sky position and back, and paints printed labels and
 * markers on the main map and the dome. mapAnchor and setAnchorFromPixel are two directions of one
 * conversion, so a changed formula for an anchor type has to change in both. Both pictures print
 * through printText, which settles font, cell fill and text position. The dome path goes through
 * mapAnchor only for pixel anchors and otherwise works from azimuth and altitude.
 */
#include "labels/LabelPlacement.h"

#include "labels/LabelList.h"

#include "astro/ModuleHorizel.h"
#include "skymap/MapGeometry.h"
#include "skymap/layers/dome/DomeProjection.h"
#include "skymap/layers/sky/SkyDrawing.h"
#include "text/CheckedNumber.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace Labels {

namespace {

// Every anchor other than Sun and Moon yields Jupiter, so callers first make sure that the anchor
// is one of the three bodies.
SkyPoint bodyOf(qint16 anchor, const BodyPositions &bodies)
{
    switch (anchor) {
    case kAnchorSun:
        return bodies.sun;
    case kAnchorMoon:
        return bodies.moon;
    default:
        return bodies.jupiter;
    }
}

bool finite(const SkyPoint &p)
{
    return std::isfinite(p.ra) && std::isfinite(p.dec);
}

// The pixel anchor on the main map (from the left and from the bottom edge).
SkyPoint pixelAnchor(const ObjectLabel &label, const MapAnchorFrame &frame)
{
    const SkyMap::MapGeometry &geo = *frame.geo;
    const double w = geo.widthPx;
    const double h = geo.heightPx;
    SkyPoint p;
    // Compared in single precision, as the stored values were typed.
    const float x = static_cast<float>(label.X);
    const float y = static_cast<float>(label.Y);
    // On a map 800 pixels wide, X = 789 is converted as it stands. From 790 on the label is held
    // at the right edge, or, for slot 1 and up, at the edge less the control's width: a 120-pixel
    // picture starts at column 680.
    if (x < static_cast<float>(w - 10.0)) {
        p.ra = geo.Pix2RA(label.X);
    } else if (label.ControlSlot < 1) {
        p.ra = geo.Pix2RA(w);
    } else {
        const double width = frame.controlWidth ? frame.controlWidth(label.ControlSlot) : 0.0;
        p.ra = geo.Pix2RA(w - width);
    }
    // Y counts from the bottom but Pix2Dec takes rows from the top: with a height of 600, Y = 100
    // is row 500.
    p.dec = y < static_cast<float>(h) ? geo.Pix2Dec(h - label.Y) : geo.Pix2Dec(10.0);
    return p;
}

void applyFont(QPainter &painter, const ObjectLabel &label)
{
    QFont font = labelFont(label);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
}

// Prints `text` with its top-left corner at `topLeft`, the cell filled first unless
// the label is transparent.
void printText(QPainter &painter, const ObjectLabel &label, const QString &text, QPointF topLeft,
               const QColor &background)
{
    if (text.isEmpty() || !SkyMap::isDrawable(topLeft))
        return;
    applyFont(painter, label);
    const QPointF at(SkyMap::pixelIndex(topLeft.x()), SkyMap::pixelIndex(topLeft.y()));
    // The metrics come from the painter's font and device, so applyFont has to run before this for
    // the cell to fit the text.
    const QFontMetricsF metrics(painter.font(), painter.device());
    if (!isSet(label.Transparent)) {
        const QRectF cell(at, QSizeF(metrics.horizontalAdvance(text), metrics.height()));
        painter.fillRect(cell, background);
    }
    painter.setPen(QPen(SkyMap::windowsColor(label.ForeColor), 0));
    // drawText takes the baseline, so the ascent is added to make `at` the top-left corner.
    painter.drawText(QPointF(at.x(), at.y() + metrics.ascent()), text);
}

} // namespace

std::optional<SkyPoint> mapAnchor(const ObjectLabel &label, const MapAnchorFrame &frame,
                                  QString *error)
{
    SkyPoint p{label.X, label.Y};
    // Body anchors ignore X and Y, so a label with a NaN stored there still gets its body's
    // position.
    const bool usesXY = label.Anchor < kAnchorSun || label.Anchor > kAnchorJupiter;
    if (usesXY && !finite(p)) {
        if (error)
            *error = QStringLiteral("The anchor is not a number.");
        return std::nullopt;
    }
    switch (label.Anchor) {
    case kAnchorAZEL: {
        double ra = 0.0, dec = 0.0, alt = label.Y, az = label.X;
        // The last argument picks the direction: 1 fills ra and dec from alt and az, 0 does the
        // reverse.
        ModuleHorizel::ConvertALTAZRADEC(frame.latitude, frame.longitude, frame.lmst, ra, dec, alt,
                                         az, 1);
        p = {ra, dec};
        break;
    }
    case kAnchorScreenPercent: {
        const double w = frame.geo->widthPx;
        const double h = frame.geo->heightPx;
        // On an 800 by 600 map, X = 25 and Y = 10 give column 200 and row 540.
        p = {frame.geo->Pix2RA(w * label.X / 100.0), frame.geo->Pix2Dec(h - h * label.Y / 100.0)};
        break;
    }
    case kAnchorPixels:
        p = pixelAnchor(label, frame);
        break;
    case kAnchorSun:
    case kAnchorMoon:
    case kAnchorJupiter:
        p = bodyOf(label.Anchor, frame.bodies);
        break;
    default:
        break;
    }
    // Stops a conversion result or a body position that is not finite, which the test of X and Y
    // above cannot see.
    if (!finite(p)) {
        if (error)
            *error = QStringLiteral("The position is not a number.");
        return std::nullopt;
    }
    return p;
}

void setAnchorFromPixel(ObjectLabel &label, QPointF topLeftPx, const MapAnchorFrame &frame)
{
    const SkyMap::MapGeometry &geo = *frame.geo;
    const double left = topLeftPx.x();
    const double top = topLeftPx.y();
    const double w = geo.widthPx;
    const double h = geo.heightPx;
    switch (label.Anchor) {
    case kAnchorRADEC:
        label.X = geo.Pix2RA(left);
        label.Y = geo.Pix2Dec(top);
        break;
    case kAnchorAZEL: {
        double ra = geo.Pix2RA(left);
        double dec = geo.Pix2Dec(top);
        double alt = label.Y;
        double az = label.X;
        ModuleHorizel::ConvertALTAZRADEC(frame.latitude, frame.longitude, frame.lmst, ra, dec, alt,
                                         az, 0);
        label.X = az;
        label.Y = alt;
        break;
    }
    case kAnchorScreenPercent:
        // Undoes the percent formula of mapAnchor: column 200 of 800 gives 25, row 540 of 600
        // gives 100 - 90 = 10.
        label.X = 100.0 * left / w;
        label.Y = 100.0 - 100.0 * top / h;
        break;
    case kAnchorPixels:
        label.X = left;
        label.Y = h - top;
        break;
    default:
        break;
    }
}

bool isDue(double nextRun, double now, bool loading, bool firstUpdateDone)
{
    // A NextRun that is NaN is never due, because the comparison is then false.
    return !loading && nextRun < now && firstUpdateDone;
}

QFont labelFont(const ObjectLabel &label)
{
    QFont font(fieldText(label.FontName));
    const int points = label.FontSize > 0 ? label.FontSize : 8;
    // Points become pixels at 96/72, so the fallback of 8 points gives 10.67, rounded to 11. The
    // lower bound of 1 is there because QFont takes only pixel sizes above zero.
    font.setPixelSize(std::max(1, ToInteger<int>(std::round(points * 96.0 / 72.0))));
    font.setBold(isSet(label.FontBold));
    font.setItalic(isSet(label.FontItalic));
    font.setUnderline(isSet(label.FontUnderline));
    return font;
}

void printLabel(QPainter &painter, const ObjectLabel &label, QPointF anchorPx,
                const QColor &background)
{
    printText(painter, label, fieldText(label.Text), anchorPx + QPointF(1.0, 1.0), background);
}

void drawMarker(QPainter &painter, QPointF anchorPx, const QColor &pen)
{
    const double x = anchorPx.x();
    const double y = anchorPx.y();
    SkyMap::drawLine(painter, {x - 5.0, y}, {x + 5.0, y}, pen);
    SkyMap::drawLine(painter, {x, y - 5.0}, {x, y + 5.0}, pen);
}

void drawDomeLabel(QPainter &painter, const SkyMap::DomeFrame &dome, const ObjectLabel &label,
                   const DomeLabelFrame &frame)
{
    if (!fieldBlank(label.ScriptFile))
        return;
    double alt = 0.0;
    double az = 0.0;
    if (label.Anchor == kAnchorScreenPercent) {
        return;
    } else if (label.Anchor == kAnchorAZEL) {
        if (!std::isfinite(label.X) || !std::isfinite(label.Y))
            return;
        // The anchor is the place on the local sky already: no round trip through RA/Dec.
        az = label.X;
        alt = label.Y;
    } else {
        SkyPoint p{label.X, label.Y};
        if (label.Anchor == kAnchorPixels) {
            if (!frame.mapFrame || !frame.mapFrame->geo)
                return;
            const std::optional<SkyPoint> q = mapAnchor(label, *frame.mapFrame, nullptr);
            if (!q)
                return;
            p = *q;
        } else if (label.Anchor >= kAnchorSun && label.Anchor <= kAnchorJupiter) {
            p = bodyOf(label.Anchor, frame.bodies);
        }
        double ra = p.ra;
        double dec = p.dec;
        ModuleHorizel::ConvertALTAZRADEC(frame.latitude, frame.longitude, frame.lmst, ra, dec, alt,
                                         az, 0);
    }
    // RA/Dec and body anchors come this far unchecked, so a stored NaN is stopped here, before the
    // projection.
    if (!std::isfinite(alt) || !std::isfinite(az))
        return;
    double x = 0.0;
    double y = 0.0;
    if (!SkyMap::SkyMap_AzAlt2Polar(alt, az, x, y))
        return;
    printText(painter, label, fieldText(label.Text), dome.toPixel(x + 0.001, y + 0.001),
              frame.background);
    // Does not depend on the text: a label with blank text prints nothing but still gets its
    // marker.
    if (isSet(label.Marker)) {
        const QColor pen = SkyMap::windowsColor(label.ForeColor);
        SkyMap::drawLine(painter, dome.toPixel(x - 0.02, y), dome.toPixel(x + 0.03, y), pen);
        SkyMap::drawLine(painter, dome.toPixel(x, y - 0.02), dome.toPixel(x, y + 0.03), pen);
    }
}

} // namespace Labels
