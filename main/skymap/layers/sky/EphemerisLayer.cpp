/*
 * Draws the track in one pass in stored order, carrying two things from point to point: the index
 * of the last point drawn, which decides between a line and a dot, and the time of the last label.
 * Entry 0 is never drawn, so a track needs at least two entries.
 */
#include "skymap/layers/sky/EphemerisLayer.h"

#include "skymap/MapGeometry.h"
#include "skymap/MapView.h"
#include "skymap/layers/sky/SkyDrawing.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace SkyMap {

void EphemerisLayer::draw(MapPaintContext &ctx)
{
    const SkyLayerState &s = state();
    const QVector<EphemerisPoint> &track = s.EphemerisTrack;
    if (track.size() <= 1)
        return;

    QPainter &p = ctx.painter;
    const MapGeometry &g = ctx.geo;
    const QColor colour = windowsColor(s.EphemerisColor);
    const QColor textColour = windowsColor(s.ForeColor);
    const double r = s.EphemerisPointSize < 1.0 ? 1.0 : s.EphemerisPointSize;
    const QPen pen(colour, 0);
    const QBrush brush = s.EphemerisFill ? QBrush(colour) : QBrush(Qt::NoBrush);

    qsizetype last = 0;
    double lastLabel = 0.0;
    for (qsizetype i = 1; i < track.size(); ++i) {
        const EphemerisPoint &pt = track.at(i);
        QPointF pos;
        if (g.InRangeXY(pt.RA, pt.Dec)) {
            pos = g.toScreen(pt.RA, pt.Dec);
            const QPointF centre(pixelIndex(pos.x()), pixelIndex(pos.y()));
            p.setPen(pen);
            p.setBrush(brush);
            p.drawEllipse(centre, r, r);
            // With points 4 and 6 in view and 5 outside, last is 4 at point 6, so it gets a dot.
            // Point 1 needs its own test, since last starts at 0 and would join it to entry 0.
            if (i == 1 || last < i - 1) {
                setPoint(p, pos, 1, colour);
            } else {
                const EphemerisPoint &prev = track.at(last);
                const QPointF from = g.toScreen(prev.RA, prev.Dec);
                // The track takes the shorter way round the sky. Where that way crosses
                // the map's left or right edge, the segment leaves the map at one edge
                // and comes in at the other, not across the whole map.
                const double dx = -std::remainder(pt.RA - prev.RA, 24.0) * g.PixelsPerHour;
                // From RA 23.5 to 0.5 the remainder is +1 hour, so at 100 pixels per hour dx is
                // -100. On a full 24-hour map the plain distance is 2300, so two pieces are drawn.
                if (std::abs(pos.x() - from.x() - dx) > 1.0) {
                    drawLine(p, from, QPointF(from.x() + dx, pos.y()), colour);
                    drawLine(p, QPointF(pos.x() - dx, from.y()), pos, colour);
                } else {
                    drawLine(p, from, pos, colour);
                }
            }
            last = i;
        }
        if (s.EphemerisLabelInterval > 0.0 && pt.DateTime >= lastLabel + s.EphemerisLabelInterval) {
            // pos is set only for a point drawn in this round.
            if (last == i)
                printAt(p, pos,
                        QLatin1Char(' ') + formatDatePattern(pt.DateTime, s.EphemerisLabelFormat),
                        textColour);
            // Counts on from the labelled point's own time: with points 3 days apart and an
            // interval of 5, labels come every 6 days.
            lastLabel = pt.DateTime;
        }
    }
    p.setBrush(Qt::NoBrush);
}

} // namespace SkyMap
