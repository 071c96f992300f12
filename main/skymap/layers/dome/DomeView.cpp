/*
 * Paints the sky above the observer into a picture of its own and handles the commands that
 * switch, move and resize it. A full redraw builds a new picture in layers, from background
 * through grids, lines and catalogue objects to the Sun, Moon and planets, and then stores it
 * twice: m_pic is the picture on show, m_clean the same picture without the beam. The beam is
 * drawn onto m_pic alone, so redrawBeam can move or remove it by going back to m_clean instead of
 * redrawing the sky. The drawing helpers share one Pass, which holds the painter, the pixel frame
 * and the observer's place and sidereal time. The pointer arrow is in neither picture;
 * screenPicture adds it to a copy.
 */
#include "skymap/layers/dome/DomeView.h"

#include "skymap/XorOverlay.h"

#include "skymap/MapView.h"
#include "skymap/layers/catalog/CatalogLayers.h"
#include "skymap/layers/dome/DomeColorReference.h"
#include "skymap/layers/sky/SkyDrawing.h"
#include "skymap/layers/sky/SkyLayerState.h"
#include "skymap/layers/sky/StockPictures.h"

#include "astro/AstroLib.h"
#include "astro/Astronomy_Funcs.h"
#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"
#include "platform/Prompter.h"
#include "settings/MainSettings.h"
#include "text/CheckedNumber.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

namespace SkyMap {

namespace {

// Jupiter is drawn as a picture and not by drawPlanet, so its code is missing from the planet
// table in SkyMap_UpdateSkymap.
constexpr int kJupiterCode = 3;
const QString kCrLf = QStringLiteral("\r\n");

// Gives the clock back the state it had, however a redraw ends.
class ClockPause
{
public:
    // The earlier state is remembered rather than assumed to be on, so a pause inside another
    // pause leaves the clock stopped until the outer one ends.
    explicit ClockPause(MapView &map) : m_map(map), m_was(map.clockEnabled())
    {
        m_map.setClockEnabled(false);
    }
    ~ClockPause() { m_map.setClockEnabled(m_was); }
    // A copy would set the clock a second time when it was destroyed, so copying is ruled out.
    ClockPause(const ClockPause &) = delete;
    ClockPause &operator=(const ClockPause &) = delete;

private:
    MapView &m_map;
    bool m_was;
};

// Used when the view was built without a sky state. Pass keeps a reference to the result, so the
// object has to outlive every redraw; a function-local static does.
const SkyLayerState &defaultSky()
{
    static const SkyLayerState state;
    return state;
}

const CatalogLayerState &defaultCatalog()
{
    static const CatalogLayerState state;
    return state;
}

QImage blankDome(QSize size)
{
    // At least 1 x 1, because a QImage without pixels is null and no painter can open on it. The
    // 32-bit format is required by drawColorReference, which writes QRgb values straight into the
    // rows.
    QImage img(std::max(size.width(), 1), std::max(size.height(), 1), QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// A picture resized keeps what it holds at its top left; the new part is black.
QImage resizedDome(const QImage &old, QSize size)
{
    QImage img = blankDome(size);
    QPainter p(&img);
    p.drawImage(0, 0, old);
    return img;
}

// Builds on the text already in the status line, so the count is added after it and does not
// replace it.
QString appendStatus(const MapView &map, int count, const char *what)
{
    return map.controls().LBLStatus + QStringLiteral("  ") + blankSigned(count) +
           QLatin1String(what);
}

} // namespace

// ---- One redraw's drawing context -----------------------------------------------------------

struct DomeView::Pass
{
    // Passes are filled by brace lists in SkyMap_UpdateSkymap and SkyMap_PlotBeam, so the order of
    // these fields must match both lists. Latitude, longitude and sidereal time are all doubles:
    // swapping two of them would still compile and would put every object in the wrong place.
    MapView &map;
    QPainter &painter;
    DomeFrame frame;
    const SkyLayerState &sky;
    const CatalogLayerState &catalog;
    // The working view's place and sidereal time: every conversion on the dome uses them.
    double latitude = 0.0;
    double longitude = 0.0;
    double lmst = 0.0;
    // Filled for a full redraw only. The beam's pass leaves it at its defaults, so nothing called
    // from plotBeam may read it.
    SolarSystemPositions solar;

    // Altitude and azimuth (degrees) of an RA (hours) and Dec (degrees). A position that
    // is not a number gives an altitude below the horizon.
    void altAz(double ra, double dec, double &alt, double &az) const
    {
        // Set beforehand so that an altitude the conversion leaves untouched counts as below the
        // horizon and the object is not drawn.
        alt = -1.0;
        az = 0.0;
        ModuleHorizel::ConvertALTAZRADEC(latitude, longitude, lmst, ra, dec, alt, az, 0);
    }
    // The pixel of an RA/Dec above the horizon; nullopt at or below it.
    std::optional<QPointF> above(double ra, double dec) const
    {
        double alt = 0.0;
        double az = 0.0;
        altAz(ra, dec, alt, az);
        double x = 0.0;
        double y = 0.0;
        if (!SkyMap_AzAlt2Polar(alt, az, x, y))
            return std::nullopt;
        return frame.toPixel(x, y);
    }
    // The radius is in dome units and the centre in pixels. On the normal dome a radius of 0.5 is
    // 0.5 x 334 / 2 = 83.5 pixels.
    void circle(QPointF centre, double radius, const QColor &colour) const
    {
        painter.setPen(QPen(colour, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, frame.radiusPx(radius), frame.radiusPx(radius));
    }
};

// ---- Construction and settings -----------------------------------------------------------------

DomeView::DomeView(std::shared_ptr<DomeColorReference> reference,
                   std::shared_ptr<SkyLayerState> sky, std::shared_ptr<CatalogLayerState> catalog,
                   QObject *parent)
    : QObject(parent), m_reference(std::move(reference)), m_sky(std::move(sky)),
      m_catalog(std::move(catalog))
{
    // drawColorReference uses the reference without a test, so there must be one; a new one is
    // black throughout. The sky and catalogue states may stay null and are tested where they are
    // used.
    if (!m_reference)
        m_reference = std::make_shared<DomeColorReference>();
    // The height is ignored for a dome that is not enlarged, so 0 serves before any map is known.
    m_pic = blankDome(domeSize(false, 0));
    m_clean = m_pic;
}

DomeView::~DomeView() = default;

// Takes over the choices and announces them, but neither moves nor redraws the dome; that needs
// PositionDomeView and a redraw afterwards. DomeEnlarged is not among the settings, so it keeps
// its present value.
void DomeView::loadSettings(const MainSettings &settings)
{
    DomeBackground = settings.DomeBackground;
    DomePosition = settings.DomePosition;
    ShowDomeRADEC = settings.ShowDomeRADEC;
    ShowDomeALTAZ = settings.ShowDomeALTAZ;
    emit stateChanged();
}

void DomeView::saveSettings(MainSettings &settings) const
{
    settings.DomeBackground = DomeBackground;
    settings.DomePosition = static_cast<qint16>(DomePosition);
    settings.ShowDomeRADEC = ShowDomeRADEC;
    settings.ShowDomeALTAZ = ShowDomeALTAZ;
}

// The symbols come from the same state, or the same defaults, that a Pass uses for its colours.
const StockPictures &DomeView::pictures() const
{
    if (m_sky)
        return m_sky->pictures;
    return defaultSky().pictures;
}

// ---- Size and placement ------------------------------------------------------------------------

void DomeView::SizeDome(const MapView &map)
{
    const QSize size = domeSize(DomeEnlarged, map.pictureHeight());
    // Both pictures change size together; otherwise redrawBeam would bring back a picture of the
    // old size. The old content stays at the top left until the next full redraw fills the new
    // area.
    if (size != m_pic.size()) {
        m_pic = resizedDome(m_pic, size);
        m_clean = resizedDome(m_clean, size);
        emit pictureChanged();
    }
    emit geometryChanged();
}

void DomeView::PositionDomeView(const MapView &map)
{
    // Uses the size of the present picture, so SizeDome has to run first when the size changes.
    // For example, a 334 x 333 dome at position 2 in a 1000 x 700 map picture goes to (666, 367).
    const std::optional<QPoint> corner = domeCorner(
        DomePosition, DomeEnlarged, QSize(map.pictureWidth(), map.pictureHeight()), m_pic.size());
    if (!corner)
        return;
    m_position = *corner;
    emit geometryChanged();
}

// ---- Solar system positions --------------------------------------------------------------------

DomeView::SolarSystemPositions DomeView::solarSystemPositions(const ViewRecord &view)
{
    SolarSystemPositions s;
    // The Moon is near enough for its place among the stars to shift by up to about a degree with
    // the observer's position, so the site is passed along with the date.
    ModuleMoon::ParallaxSite site;
    site.latitudeDeg = view.Latitude;
    site.longitudeDeg = view.Longitude;
    ModuleMoon::SunMoonPosition(view.ViewDate, site, s.moonRA, s.moonDec, s.sunRA, s.sunDec);
    ModuleHorizel::PlanetRADEC(view.ViewDate, kJupiterCode, s.jupRA, s.jupDec);
    return s;
}

void DomeView::setPointerArrow(std::optional<QPointF> domePoint)
{
    // An unchanged arrow raises no signal, which spares a repaint for pointer moves that make no
    // difference.
    if (m_pointerArrow == domePoint)
        return;
    m_pointerArrow = domePoint;
    emit pictureChanged();
}

QImage DomeView::screenPicture() const
{
    // The arrow is added on the way out and never stored in m_pic, so clearing m_pointerArrow is
    // enough to remove it.
    if (!m_pointerArrow)
        return m_pic;
    const DomeFrame frame{m_pic.width(), m_pic.height()};
    const QPointF p = *m_pointerArrow;
    constexpr double a = 0.08;
    constexpr double b = 0.05;
    XorMark mark;
    // Three strokes leave the tip at p: a long diagonal up and to the right, and two short barbs,
    // one to the right and one upwards. The lengths are in dome units, so the arrow grows with the
    // dome; on the normal one the short barb to the right is 0.05 x 334 / 2 = 8.35 pixels.
    mark.lines = {QLineF(frame.toPixel(p), frame.toPixel(p.x() + a, p.y() + a)),
                  QLineF(frame.toPixel(p), frame.toPixel(p.x() + b, p.y())),
                  QLineF(frame.toPixel(p), frame.toPixel(p.x(), p.y() + b))};
    QImage img = m_pic;
    drawXorMark(img, mark);
    return img;
}

// ---- The full redraw ---------------------------------------------------------------------------

void DomeView::SkyMap_UpdateSkymap(MapView &map)
{
    // Holds the clock for the whole function, including an exit by exception.
    const ClockPause clock(map);
    // Two views are in play: the working view gives the place, the sidereal time and the ecliptic
    // switch, while the current view gives the date for the Sun, Moon and Jupiter and most of the
    // other switches. Keep them apart when adding a layer.
    const ViewRecord &view0 = map.workingView();
    const ViewRecord &view = map.currentView();

    // Everything is drawn into a separate picture that replaces m_pic only at the end, so an
    // exception on the way leaves the previous dome picture in place.
    QImage work = blankDome(m_pic.size());
    // The colour-reference background goes in before any painter is opened on the picture.
    DomeMarkerDrawn = false;
    m_pointerArrow.reset();
    if (DomeBackground)
        drawColorReference(work, view0);
    {
        // The inner block ends the painter before the picture is copied into m_pic.
        QPainter painter(&work);
        Pass pass{map,
                  painter,
                  DomeFrame{work.width(), work.height()},
                  m_sky ? *m_sky : defaultSky(),
                  m_catalog ? *m_catalog : defaultCatalog(),
                  view0.Latitude,
                  view0.Longitude,
                  view0.LMST,
                  solarSystemPositions(view)};

        // Later layers cover earlier ones, so this order decides what stays visible: the grid and
        // catalogue objects lie lowest, the Moon covers the Sun where they meet, and the planets
        // come last.
        drawSkyGrid(pass);

        if (isSet(view0.ShowEcliptic))
            drawEcliptic(pass);

        if (isSet(view.ShowJupiter))
            plotSymbol(pass, pass.solar.jupRA, pass.solar.jupDec, pictures().PicJup);
        if (isSet(view.ShowSun))
            plotSun(pass);
        if (pass.sky.ShowMoon)
            plotSymbol(pass, pass.solar.moonRA, pass.solar.moonDec, pictures().PicMoon);
        const DisplayFlags &d = map.display;
        // Pairs of planet code and display switch, in drawing order. Where two names overlap, the
        // later entry lies on top.
        const std::pair<int, bool> planets[] = {
            {0, d.ShowMercury}, {1, d.ShowVenus},  {2, d.ShowMars}, {4, d.ShowSaturn},
            {6, d.ShowNeptune}, {5, d.ShowUranus}, {7, d.ShowPluto}};
        for (const auto &[code, shown] : planets) {
            if (shown)
                drawPlanet(pass, code);
        }
    }
    m_pic = work;
    // Taken before any beam is drawn; redrawBeam relies on this copy having none.
    m_clean = m_pic;
    emit pictureChanged();
}

void DomeView::drawSkyGrid(Pass &pass)
{
    // The gradient consists of filled discs and would hide the colour reference already in the
    // picture, so only one of the two is drawn.
    if (!DomeBackground)
        drawGradient(pass);
    if (ShowDomeALTAZ)
        drawALTAZGrid(pass);
    if (ShowDomeRADEC)
        drawRADECGrid(pass);
    drawCompass(pass);

    MapView &map = pass.map;
    const ViewRecord &view = map.currentView();
    if (map.display.ShowConstellations)
        drawConstellations(pass);
    if (isSet(view.ShowStars))
        plotStars(pass);
    if (isSet(view.ShowSource))
        drawSources(pass);
    if (isSet(view.ShowPulsars))
        drawPulsars(pass);
    if (isSet(view.ShowHorizon))
        drawHorizon(pass);
    // The list is walked from index 1, so entry 0 is never drawn. Without the hook no labels
    // appear, whatever the switch says.
    if (map.display.ShowLabels && hooks.drawObjectLabel) {
        // Read afresh each time: a label's drawing may change the list.
        for (qsizetype i = 1; i < map.currentView().Labels.size(); ++i) {
            if (isSet(map.currentView().Labels.at(i).Enabled)) {
                // The hook may change pen, brush or transformation; saving and restoring keeps
                // that away from the next label and the layers that follow.
                pass.painter.save();
                hooks.drawObjectLabel(pass.painter, pass.frame, map, static_cast<int>(i));
                pass.painter.restore();
            }
        }
    }
}

// ---- Background, grids and lines ---------------------------------------------------------------

void DomeView::drawColorReference(QImage &picture, const ViewRecord &view0) const
{
    // 65,341 wide dots per redraw: written straight into the picture. A dot of width w
    // covers the w x w box that a point of that width covers, its corners rounded off.
    const int width = picture.height() / 90 + 1;
    // The dot's pixel offsets are worked out once and reused for each sample. On the normal dome
    // the width is 333 / 90 + 1 = 4 and c = 1.5: a corner pixel has 2.25 + 2.25 = 4.5, more than
    // the limit 16 / 4 = 4, and drops out, which leaves 12 of 16 pixels. Dots narrower than 4 keep
    // their full box.
    std::vector<QPoint> dot;
    const double c = (width - 1) / 2.0;
    for (int j = 0; j < width; ++j)
        for (int i = 0; i < width; ++i)
            if (width < 4 || (i - c) * (i - c) + (j - c) * (j - c) <= width * width / 4.0)
                dot.emplace_back(i - width / 2, j - width / 2);

    const DomeFrame frame{picture.width(), picture.height()};
    const DomeColorReference &ref = *m_reference;
    for (int i = 0; i <= 360; ++i) {
        for (int j = 0; j <= 180; ++j) {
            const qint32 colour = ref.at(i, j);
            // The table counts RA in degrees, the conversion takes hours: i = 90 becomes 6 h.
            // Index j = 0 is declination -90.
            double ra = i / 15.0;
            double dec = j - 90.0;
            double alt = -1.0;
            double az = 0.0;
            ModuleHorizel::ConvertALTAZRADEC(view0.Latitude, view0.Longitude, view0.LMST, ra, dec,
                                             alt, az, 0);
            // A sample that fell outside the map picture has no colour to paint.
            if (!(alt >= 0.0) || colour == kNoColorSample)
                continue;
            const QRgb rgb = windowsColor(colour).rgb();
            // domePolar is used because altitude 0 is allowed here; SkyMap_AzAlt2Polar would
            // refuse it and leave the rim unpainted.
            const QPointF p = frame.toPixel(domePolar(alt, az));
            const int x = pixelIndex(p.x());
            const int y = pixelIndex(p.y());
            for (const QPoint &d : dot) {
                const int xx = x + d.x();
                const int yy = y + d.y();
                // Dots near the edge reach beyond the picture, and a raw write there would hit
                // other memory or the neighbouring row.
                if (xx >= 0 && yy >= 0 && xx < picture.width() && yy < picture.height())
                    reinterpret_cast<QRgb *>(picture.scanLine(yy))[xx] = rgb;
            }
        }
    }
}

void DomeView::drawGradient(Pass &pass)
{
    double alt = 0.0;
    double az = 0.0;
    // The Sun may be below the horizon here, so its altitude is taken directly instead of through
    // above(); skyGradientDiscs raises low values to 1.
    pass.altAz(pass.solar.sunRA, pass.solar.sunDec, alt, az);
    QPainter &p = pass.painter;
    const QPointF c = pass.frame.centre();
    // The discs come largest first, so each smaller one covers the middle of the one before and
    // leaves a ring of it showing.
    for (const GradientDisc &disc : skyGradientDiscs(alt)) {
        p.setPen(QPen(disc.color, 0));
        p.setBrush(disc.color);
        const double r = pass.frame.radiusPx(disc.radius);
        p.drawEllipse(c, r, r);
    }
    p.setBrush(Qt::NoBrush);
}

void DomeView::drawALTAZGrid(Pass &pass)
{
    const QColor colour = windowsColor(pass.sky.GridColor);
    QPainter &p = pass.painter;
    const DomeFrame &f = pass.frame;
    // k is the distance from the zenith, so the circle for k = 10 marks altitude 80 and the one
    // for k = 80 altitude 10. The rim itself gets no circle.
    for (int k = 10; k <= 80; k += 10)
        pass.circle(f.centre(), k / 90.0, colour);
    constexpr double kDegToRad = 0.017453292519943278;
    // The angle is used without the 90-degree turn of domePolar. That makes no difference to the
    // picture, since spokes every 10 degrees fall on the same places after a quarter turn. The
    // spoke at 0 is supplied by the horizontal line below.
    for (int a = 10; a <= 350; a += 10)
        drawLine(p, f.toPixel(0.0, 0.0),
                 f.toPixel(std::cos(a * kDegToRad), std::sin(a * kDegToRad)), colour);
    drawLine(p, f.toPixel(0.0, -1.0), f.toPixel(0.0, 1.0), colour);
    drawLine(p, f.toPixel(-1.0, 0.0), f.toPixel(1.0, 0.0), colour);
}

void DomeView::drawRADECGrid(Pass &pass)
{
    const QColor colour = windowsColor(pass.sky.GridColor);
    // Hour lines are rows of single dots, one per degree of declination, so each ends at the
    // horizon by itself without any clipping.
    for (int ra = 0; ra <= 23; ++ra) {
        for (int dec = -90; dec <= 90; ++dec) {
            if (const auto px = pass.above(ra, dec))
                setPoint(pass.painter, *px, 1, colour);
        }
    }
    for (int dec = -80; dec <= 80; dec += 10) {
        // A step of 0.1 hour is 1.5 degrees of RA, so the dots of a declination circle lie closer
        // together towards the poles.
        for (double ra = 0.0; ra <= 23.9; ra += 0.1) {
            if (const auto px = pass.above(ra, dec))
                setPoint(pass.painter, *px, 1, colour);
        }
    }
}

void DomeView::drawCompass(Pass &pass)
{
    const QColor colour = windowsColor(pass.sky.HorizonColor);
    const DomeFrame &f = pass.frame;
    printAt(pass.painter, f.toPixel(0.02, 0.99), QStringLiteral("N"), colour);
    printAt(pass.painter, f.toPixel(0.02, -0.9), QStringLiteral("S"), colour);
    printAt(pass.painter, f.toPixel(-0.95, 0.1), QStringLiteral("E"), colour);
    printAt(pass.painter, f.toPixel(0.9, 0.1), QStringLiteral("W"), colour);
}

void DomeView::drawConstellations(Pass &pass)
{
    // A list in the sky state takes precedence; the star catalogue's own lines are used only when
    // there is none.
    const QVector<Catalog::ConstellationSegment> *lines = pass.sky.ConstellationLines;
    if (!lines && pass.catalog.stars)
        lines = &pass.catalog.stars->ConstellationLines;
    if (!lines)
        return;
    const QColor colour = windowsColor(pass.sky.ConstellationColor);
    // Starts at 1, so entry 0 is not drawn.
    for (qsizetype i = 1; i < lines->size(); ++i) {
        const Catalog::ConstellationSegment &s = lines->at(i);
        const auto a = pass.above(s.RA1, s.Dec1);
        const auto b = pass.above(s.RA2, s.Dec2);
        // Both ends must be above the horizon. A segment that crosses it is left out whole, not
        // cut at the rim.
        if (a && b)
            drawLine(pass.painter, *a, *b, colour);
    }
}

void DomeView::drawHorizon(Pass &pass)
{
    const HorizonChoice &h = pass.sky.horizon;
    if (!h.usesProfile())
        return;
    const QColor colour = windowsColor(pass.sky.HorizonColor);
    for (int a = 0; a <= 360; ++a) {
        // Azimuth 360 reads the entry for 0, which closes the outline without going past the
        // profile's last degree.
        const double alt = h.profile->altitudeDeg[static_cast<size_t>(a == 360 ? 0 : a)];
        // domePolar sets no altitude limit, so a flat stretch at altitude 0 is drawn on the rim,
        // and a negative altitude just outside it.
        setPoint(pass.painter, pass.frame.toPixel(domePolar(alt, a)), 2, colour);
    }
}

void DomeView::drawEcliptic(Pass &pass)
{
    const double d = pass.map.workingView().ViewDate - AstroLib::kDayNumberOffset;
    const QColor colour = windowsColor(pass.sky.EclipticColor);
    // Half-degree steps of ecliptic longitude. The conversion works in radians, so its results are
    // turned into degrees, and the RA further into hours, before above() takes them.
    for (double l = 0.0; l <= 359.9; l += 0.5) {
        double ra = 0.0;
        double dec = 0.0;
        AstroLib::ecl_eq(d, 0.0, Astronomy_Funcs::DegToRad(l), &ra, &dec);
        if (const auto px =
                pass.above(Astronomy_Funcs::RadToDeg(ra) / 15.0, Astronomy_Funcs::RadToDeg(dec)))
            setPoint(pass.painter, *px, 1, colour);
    }
}

// ---- Objects ----------------------------------------------------------------------------------

void DomeView::plotStars(Pass &pass)
{
    const Catalog::StarCatalog *stars = pass.catalog.stars;
    if (!stars)
        return;
    for (qsizetype i = 0; i < stars->Stars.size(); ++i) {
        const Catalog::StarRecord &star = stars->Stars.at(i);
        const auto px = pass.above(star.RA, star.Dec);
        double m = star.Magnitude;
        // Stars of magnitude 6 or fainter are left out, and so is a magnitude that is not a
        // number, which fails the comparison.
        if (!px || !(m < 6.0))
            continue;
        // Keeps the division below away from zero and negative magnitudes, so the brightest stars
        // look like magnitude 1.
        if (m < 1.0)
            m = 1.0;
        // Full white up to magnitude 4, where 255 / (0.25 x 4) = 255; magnitude 5 gives grey 204.
        // The width before rounding is 2.5 at magnitude 1 and 1.5 at magnitude 3, both rounded to
        // the even 2, so dots are 2 pixels wide up to magnitude 3 and 1 pixel beyond.
        const double g = std::min(255.0 / (0.25 * m), 255.0);
        const double w = std::max((6.0 - m) / 2.0, 1.0);
        const int grey = ToInteger<int>(std::nearbyint(g));
        setPoint(pass.painter, *px, ToInteger<int>(std::nearbyint(w)), QColor(grey, grey, grey));
    }
}

void DomeView::drawSources(Pass &pass)
{
    MapView &map = pass.map;
    try {
        int n = 0;
        if (const Catalog::SourceCatalog *catalog = pass.catalog.sources) {
            const QColor colour = windowsColor(pass.catalog.SourceColor);
            const double minFlux = map.currentView().MinFlux;
            for (qsizetype i = 0; i < catalog->Sources.size(); ++i) {
                const Catalog::SourceRecord &s = catalog->Sources.at(i);
                // An entry with both coordinates exactly 0 is treated as holding no position.
                if (s.RA == 0.0 && s.Dec == 0.0)
                    continue;
                // Negated so that a flux that is not a number is dropped too.
                if (!(s.Flux[0] >= minFlux))
                    continue;
                const auto px = pass.above(s.RA, s.Dec);
                if (!px)
                    continue;
                // Counts only sources that pass the flux limit and stand above the horizon, so the
                // status line gives the number of circles drawn.
                ++n;
                const double f = std::max(s.Flux[0], 1.0);
                // The radius follows the square root of the flux between two limits: flux 2500
                // gives 50 / 2500 = 0.02. Below about 506 it stays at 0.009, and from 10,000 on at
                // 0.04.
                const double radius = std::clamp(std::sqrt(f) / 2500.0, 0.009, 0.04);
                pass.circle(*px, radius, colour);
            }
        }
        // Also reached without a catalogue, in which case the count is 0.
        map.setStatusText(appendStatus(map, n, " Sources Visible."));
    } catch (const std::exception &e) {
        Platform::prompter().message(
            QStringLiteral("There was an error loading the source file for the Dome View:") +
            kCrLf + kCrLf + QString::fromLocal8Bit(e.what()));
    }
}

void DomeView::drawPulsars(Pass &pass)
{
    // A second switch besides the view's ShowPulsars: this one is cleared in the error branch
    // below, so a failing catalogue does not bring up the message at each redraw.
    if (!m_catalog || !m_catalog->ShowPulsars)
        return;
    MapView &map = pass.map;
    CatalogLayerState &s = *m_catalog;
    try {
        int n = 0;
        if (const Catalog::PulsarCatalog *catalog = s.pulsars) {
            const QColor colour = windowsColor(s.PulsarColor);
            for (qsizetype i = 0; i < catalog->Pulsars.size(); ++i) {
                const Catalog::PulsarRecord &p = catalog->Pulsars.at(i);
                if (p.RAHours == 0.0 && p.DecDeg == 0.0)
                    continue;
                // A dispersion of 0 passes whatever the limits are, and so does a period of 0
                // further down. The flux has no such exception: an S400 of 0 is shown only if the
                // limits include 0.
                if (!(p.DM == 0.0 ||
                      (s.PulsarMinDispersion <= p.DM && p.DM <= s.PulsarMaxDispersion)))
                    continue;
                if (!(s.PulsarMinFlux <= p.S400 && p.S400 <= s.PulsarMaxFlux))
                    continue;
                if (!(p.P0 == 0.0 || (s.PulsarMinPeriod <= p.P0 && p.P0 <= s.PulsarMaxPeriod)))
                    continue;
                const auto px = pass.above(p.RAHours, p.DecDeg);
                if (!px)
                    continue;
                pass.circle(*px, 0.009, colour);
                ++n;
            }
        }
        map.setStatusText(appendStatus(map, n, " Pulsars Visible"));
    } catch (const std::exception &e) {
        Platform::prompter().message(
            QStringLiteral("There was an error drawing pulsars in Dome View.") + kCrLf + kCrLf +
            QString::fromLocal8Bit(e.what()));
        // Turns pulsars off on the main map as well, until the user turns them on again.
        s.ShowPulsars = false;
        // The hook is optional and is called after the switch is cleared, so it already finds
        // pulsars off.
        if (s.pulsarLayerOff)
            s.pulsarLayerOff();
    }
}

void DomeView::plotSymbol(Pass &pass, double ra, double dec, const QImage &symbol)
{
    double alt = 0.0;
    double az = 0.0;
    pass.altAz(ra, dec, alt, az);
    double x = 0.0;
    double y = 0.0;
    if (!SkyMap_AzAlt2Polar(alt, az, x, y))
        return;
    const StockPictures &pics = pictures();
    const int W = pass.frame.W;
    const int H = pass.frame.H;
    const int w = pics.PicMask.width();
    const int h = pics.PicMask.height();
    // The same point as DomeFrame::toPixel, moved by half the mask's size so that the symbol is
    // centred on it. The mask's size also serves for the symbol, so the two pictures must match.
    const double left = x * W / 2.0 + W / 2.0 - w / 2.0;
    const double top = H - (y * H / 2.0 + H / 2.0) - h / 2.0;
    const QPoint corner(pixelIndexEven(left), pixelIndexEven(top));
    pass.painter.save();
    blitMasked(pass.painter, corner, pics.PicMask, symbol, w, h);
    pass.painter.restore();
}

void DomeView::plotSun(Pass &pass)
{
    const auto px = pass.above(pass.solar.sunRA, pass.solar.sunDec);
    if (!px)
        return;
    QPainter &p = pass.painter;
    p.save();
    // The colours are in Windows order 0x00BBGGRR: a purple outline around a yellow disc. The
    // radius of 0.035 is about 5.8 pixels on the normal dome.
    p.setPen(QPen(windowsColor(0x00800080), 0));
    p.setBrush(windowsColor(0x0000FFFF));
    const double r = pass.frame.radiusPx(0.035);
    p.drawEllipse(*px, r, r);
    p.restore();
}

void DomeView::drawPlanet(Pass &pass, int code)
{
    double ra = 0.0;
    double dec = 0.0;
    ModuleHorizel::PlanetRADEC(pass.map.workingView().ViewDate, code, ra, dec);
    // Only planets inside the main map's view rectangle are shown on the dome.
    if (!pass.map.InRangeXY(ra, dec))
        return;
    const QString name = Astronomy_Funcs::PlanetNameFromCode(code);
    // A code without a name draws nothing, not even the dot.
    if (name.isEmpty())
        return;
    const auto px = pass.above(ra, dec);
    if (!px)
        return;
    const QColor colour = windowsColor(pass.sky.GridColor);
    setPoint(pass.painter, *px, 6, colour);
    printAt(pass.painter, *px, name, colour);
}

// ---- Beam --------------------------------------------------------------------------------------

void DomeView::SkyMap_PlotBeam(MapView &map)
{
    // The switch is tested first, so with the beam off neither the clock nor the picture is
    // touched.
    if (!isSet(map.workingView().ShowBeam))
        return;
    const ClockPause clock(map);
    // Starts from the picture on show, which may already hold a beam; calling this twice without a
    // redraw or redrawBeam in between leaves both beams visible. m_clean is not changed here.
    QImage work = m_pic;
    {
        QPainter painter(&work);
        const ViewRecord &view0 = map.workingView();
        Pass pass{map,
                  painter,
                  DomeFrame{work.width(), work.height()},
                  m_sky ? *m_sky : defaultSky(),
                  m_catalog ? *m_catalog : defaultCatalog(),
                  view0.Latitude,
                  view0.Longitude,
                  view0.LMST,
                  {}};
        // If this throws, the unfinished copy is dropped, m_pic stays as it was and the clock gets
        // its state back.
        plotBeam(pass);
    }
    m_pic = work;
    emit pictureChanged();
}

void DomeView::plotBeam(Pass &pass)
{
    // An unreadable beam colour ("Type mismatch") reaches the caller of the overlay.
    const QColor colour = beamColorOf(pass.sky.BeamColor);
    const BeamEdge &edge = pass.sky.beamEdge;
    // Stops one short of kPoints, so the last point is not drawn. Each point gives two dots at the
    // same elevation, one on either side of the beam, and those at or below the horizon are
    // skipped.
    for (int k = 0; k < BeamEdge::kPoints - 1; ++k) {
        const BeamEdgePoint &pt = edge.Points[static_cast<size_t>(k)];
        for (const double az : {pt.AzMinus, pt.AzPlus}) {
            double x = 0.0;
            double y = 0.0;
            if (SkyMap_AzAlt2Polar(pt.El, az, x, y))
                setPoint(pass.painter, pass.frame.toPixel(x, y), 3, colour);
        }
    }
}

void DomeView::redrawBeam(MapView &map, bool showBeam)
{
    // Removes the old beam without redrawing the sky. This holds only while m_clean is up to date,
    // so any other change to the dome needs a full redraw.
    m_pic = m_clean;
    emit pictureChanged();
    if (showBeam)
        SkyMap_PlotBeam(map);
}

// ---- Commands ----------------------------------------------------------------------------------

void DomeView::mnuShowDomeView_Click(MapView &map)
{
    // The switch belongs to the map, not to this object. Here and in the commands below it is
    // changed before RefreshView, so that the refresh already works with the new value.
    map.ShowDomeView = !map.ShowDomeView;
    emit stateChanged();
    map.RefreshView();
}

void DomeView::mnuDomeALTAZ_Click(MapView &map)
{
    ShowDomeALTAZ = !ShowDomeALTAZ;
    emit stateChanged();
    map.RefreshView();
}

void DomeView::mnuDomeRADEC_Click(MapView &map)
{
    ShowDomeRADEC = !ShowDomeRADEC;
    emit stateChanged();
    map.RefreshView();
}

void DomeView::mnuDomeBackground_Click(MapView &map)
{
    DomeBackground = !DomeBackground;
    emit stateChanged();
    map.RefreshView();
}

void DomeView::setDomePosition(int corner, const MapView &map)
{
    // Stored unchecked. With a value outside 0 to 3 PositionDomeView finds no corner and the dome
    // stays where it is.
    DomePosition = corner;
    emit stateChanged();
    PositionDomeView(map);
}

void DomeView::cmdDomeSize_Click(MapView &map)
{
    DomeEnlarged = !DomeEnlarged;
    emit stateChanged();
    // The order matters: the corner is worked out from the new picture size, and the refresh then
    // fills the resized picture.
    SizeDome(map);
    PositionDomeView(map);
    map.RefreshView();
}

QString DomeView::cmdDomeSizeCaption() const
{
    // Shows what a click will do next, as the tool tip does, so both must be read again after
    // DomeEnlarged changes.
    return DomeEnlarged ? QStringLiteral("v") : QStringLiteral("^");
}

QString DomeView::cmdDomeSizeToolTip() const
{
    return DomeEnlarged ? QStringLiteral("Shrink Dome View") : QStringLiteral("Enlarge Dome View");
}

} // namespace SkyMap
