/*
 * Draws radio sources, pulsars and stars from the tables in CatalogLayerState onto the map
 * picture. Each draw walks its table in order, drops records that fail its own tests or InRangeXY,
 * turns RA and Dec into pixels with toScreen and sizes the mark with one of the free radius or
 * width functions. The two circle layers set pen and brush once before their loop and add to the
 * same RadioObjectCount, while stars are gathered between begin and finish of m_dots.
 */
#include "skymap/layers/catalog/CatalogLayers.h"

#include "skymap/MapGeometry.h"
#include "skymap/MapView.h"
#include "skymap/layers/sky/SkyDrawing.h"

#include "platform/Prompter.h"
#include "text/FileRoutines.h"
#include "text/NumberText.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <exception>

namespace SkyMap {

namespace {

// Nearest whole number, halves to even; defined for any value (a damaged catalogue
// may hold anything).
int roundEven(double v)
{
    return pixelIndexEven(v);
}

// The pen and brush of a layer's circles, set once for all of them.
void setCircleStyle(QPainter &painter, const QColor &colour, bool fill)
{
    // Width 0 is Qt's cosmetic pen, one pixel wide whatever the painter's scale.
    painter.setPen(QPen(colour, 0));
    painter.setBrush(fill ? QBrush(colour) : QBrush(Qt::NoBrush));
}

// A circle in the style setCircleStyle set.
void drawCircle(QPainter &painter, QPointF centre, double r)
{
    // The radius needs its own test because pulsarRadius has no upper limit. A circle whose centre
    // lies past kPixelLimit is dropped whole, even if its edge would reach back into range.
    if (!isDrawable(centre) || !std::isfinite(r) || std::abs(centre.x()) > kPixelLimit ||
        std::abs(centre.y()) > kPixelLimit || r > kPixelLimit)
        return;
    painter.drawEllipse(centre, r, r);
}

} // namespace

// The square root of the flux over 10, held between 2 and 8: 400 Jy gives 2, 2500 Jy gives 5, 6400
// Jy and more give 8. With `fill` set the result is 2 whatever the flux.
double sourceRadius(double fluxJy, bool fill)
{
    const double flux = fluxJy < 1.0 ? 1.0 : fluxJy;
    double r = std::sqrt(flux) / 10.0;
    if (r < 2.0 || fill)
        r = 2.0;
    if (r > 8.0)
        r = 8.0;
    return r;
}

// 900 mJy gives 3; 10 mJy gives 0.32, raised to 2.
double pulsarRadius(double s400mJy, bool fill)
{
    const double r = std::sqrt(std::max(s400mJy, 1.0)) / 10.0;
    return (r < 2.0 || fill) ? 2.0 : r;
}

// A DM or P0 of zero passes whatever the bounds, but an S400 of zero has to meet the flux bounds
// and fails the default minimum of 10. NaN in any of the three fails, since each range test asks
// for proof of being inside.
bool pulsarPassesFilters(const Catalog::PulsarRecord &p, const CatalogLayerState &s)
{
    if (p.RAHours == 0.0 && p.DecDeg == 0.0)
        return false;
    if (!(p.DM == 0.0 || (s.PulsarMinDispersion <= p.DM && p.DM <= s.PulsarMaxDispersion)))
        return false;
    if (!(s.PulsarMinFlux <= p.S400 && p.S400 <= s.PulsarMaxFlux))
        return false;
    return p.P0 == 0.0 || (s.PulsarMinPeriod <= p.P0 && p.P0 <= s.PulsarMaxPeriod);
}

// The clamp to magnitude 1 keeps the divisor positive for zero and negative magnitudes. Full white
// holds down to magnitude 4, where 255 / (0.25 * 4) is 255; magnitude 5 gives 204 and 6 gives 170.
int starGrey(float magnitude)
{
    const double m = magnitude < 1.0f ? 1.0 : static_cast<double>(magnitude);
    const double g = std::min(255.0 / (0.25 * m), 255.0);
    return roundEven(g);
}

// Halves go to the even number: magnitude 1 gives 2.5 and so 2, magnitude 3 gives 1.5 and also 2.
// Stars fainter than 3 get 1.
int starWidth(float magnitude)
{
    const double m = magnitude < 1.0f ? 1.0 : static_cast<double>(magnitude);
    const double w = std::max((6.0 - m) / 2.0, 1.0);
    return roundEven(w);
}

void SourceLayer::draw(MapPaintContext &ctx)
{
    CatalogLayerState &s = state();
    Catalog::SourceCatalog *cat = s.sources;
    if (!cat || !cat->SourceFileLoaded)
        return;
    if (cat->sourceFileVanished())
        return;

    const double minFlux = ctx.map.currentView().MinFlux;
    const QColor colour = windowsColor(s.SourceColor);
    int count = 0;
    setCircleStyle(ctx.painter, colour, s.SourceFill);
    for (const Catalog::SourceRecord &src : std::as_const(cat->Sources)) {
        const double flux = src.Flux[0];
        // Negated so that a NaN flux is skipped too.
        if (!(flux >= minFlux))
            continue;
        // With a minimum flux of zero, a blank record gets past the flux test, so it is dropped
        // here.
        if (src.isEmpty())
            continue;
        if (!ctx.geo.InRangeXY(src.RA, src.Dec))
            continue;
        drawCircle(ctx.painter, ctx.geo.toScreen(src.RA, src.Dec), sourceRadius(flux, s.SourceFill));
        // Counts the sources in range, including one that drawCircle leaves out.
        ++count;
    }

    if (s.setFilesCaption) {
        QString caption = QStringLiteral("Sources: ") + FileRoutines::FileNameOnly(cat->Sourcefile);
        if (minFlux > 0.0)
            caption += QStringLiteral(" (min flux >=") + PlainNumberText(minFlux).remove(u' ') +
                       QStringLiteral(")");
        caption +=
            QStringLiteral("\r\nBackground: ") + FileRoutines::FileNameOnly(s.BackgroundFile);
        s.setFilesCaption(caption);
    }
    ctx.map.RadioObjectCount += count;
}

void PulsarLayer::draw(MapPaintContext &ctx)
{
    CatalogLayerState &s = state();
    if (!s.ShowPulsars)
        return;
    int count = 0;
    try {
        const QColor colour = windowsColor(s.PulsarColor);
        if (s.pulsars) {
            setCircleStyle(ctx.painter, colour, s.PulsarFill);
            for (const Catalog::PulsarRecord &p : s.pulsars->Pulsars) {
                if (!pulsarPassesFilters(p, s))
                    continue;
                if (!ctx.geo.InRangeXY(p.RAHours, p.DecDeg))
                    continue;
                drawCircle(ctx.painter, ctx.geo.toScreen(p.RAHours, p.DecDeg),
                           pulsarRadius(p.S400, s.PulsarFill));
                ++count;
            }
        }
        // Appended to whatever the status line holds now. A null table still reports 0 Pulsars.
        ctx.map.setStatusText(ctx.map.controls().LBLStatus + QStringLiteral("  ") +
                              PlainNumberText(count) + QStringLiteral(" Pulsars"));
        ctx.map.RadioObjectCount += count;
    } catch (const std::exception &e) {
        Platform::prompter().message(
            QStringLiteral("There wan an error loading the Pulsar File\r\n\r\n") +
            QString::fromLocal8Bit(e.what()));
        // Cleared before the callback, so a redraw set off from there returns at once instead of
        // failing again.
        s.ShowPulsars = false;
        if (s.pulsarLayerOff)
            s.pulsarLayerOff();
    }
}

void StarLayer::draw(MapPaintContext &ctx)
{
    const Catalog::StarCatalog *cat = state().stars;
    if (!cat)
        return;
    const QPaintDevice *device = ctx.painter.device();
    const QSize size = device ? QSize(device->width(), device->height())
                              : QSize(ctx.geo.widthPx, ctx.geo.heightPx);
    m_dots.begin(ctx.painter, size);
    // The table is read afresh for every star, as another handler may replace it.
    for (qsizetype i = 0; i < cat->Stars.size(); ++i) {
        const Catalog::StarRecord &star = cat->Stars[i];
        // A damaged star file may hold a magnitude that is not a number; such a star
        // has no brightness to draw.
        if (!std::isfinite(star.Magnitude) || !ctx.geo.InRangeXY(star.RA, star.Dec))
            continue;
        const int g = starGrey(star.Magnitude);
        const int width = starWidth(star.Magnitude);
        const QPointF pos = ctx.geo.toScreen(star.RA, star.Dec);
        if (width > 3) {
            // A round dot: set in turn, after everything before it.
            m_dots.finish();
            setPoint(ctx.painter, pos, width, QColor(g, g, g));
            m_dots.begin(ctx.painter, size);
            continue;
        }
        m_dots.add(pos, width, qRgb(g, g, g));
    }
    m_dots.finish();
}

// The three layers share one state object, so a changed colour or filter reaches each at its next
// draw.
void installCatalogLayers(MapView &map, const std::shared_ptr<CatalogLayerState> &state)
{
    map.setLayer(LayerSlot::DrawSources, std::make_shared<SourceLayer>(state));
    map.setLayer(LayerSlot::DrawPulsars, std::make_shared<PulsarLayer>(state));
    map.setLayer(LayerSlot::DrawStars, std::make_shared<StarLayer>(state));
}

} // namespace SkyMap
