/*
 * Turns a pointer position on the map or the dome into display texts, and supplies the geometry
 * for arrows, boxes and zoom drags. The map starts from RA and Dec and derives elevation and
 * azimuth; the dome inverts its projection first and goes the other way. Both then share
 * skyPointTexts and look up the background through backgroundCell. No state is kept between calls:
 * what is needed from the view arrives in a ReadoutContext.
 */
#include "info/PointerReadouts.h"

#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "text/CheckedNumber.h"

#include <cmath>
#include <utility>

namespace Info {

namespace {

constexpr double kDegToRad = 0.017453292519943278;
constexpr double kRadToDeg = 57.29577951308238;

} // namespace

// RA 12 and Dec 0 give column 360 and row 180. Halves go to the even neighbour: Dec 0.25 is row
// 180.5 and becomes 180, Dec 0.75 is row 181.5 and becomes 182.
std::optional<QPoint> backgroundCell(double raHours, double decDeg)
{
    const double row = (decDeg + 90.0) * 2.0;
    const double column = 720.0 - 30.0 * raHours;
    // Written as negated comparisons so that NaN is refused too. The test runs before rounding, so
    // a slightly negative value is off the grid and not rounded up to 0.
    if (!(row >= 0.0) || !(column >= 0.0))
        return std::nullopt;
    const double r = std::nearbyint(row);
    const double c = std::nearbyint(column);
    if (r > 360.0 || c > 720.0)
        return std::nullopt;
    return QPoint(ToInteger<int>(c), ToInteger<int>(r));
}

QString mapBackgroundText(float value)
{
    const QString s = NumberPicture::format(value, QStringLiteral("#####0.0"));
    // 123456.7 takes exactly 8 characters and stays; 1234567 would take 9 with its decimal and is
    // shown with 7 significant digits instead.
    if (s.size() > 8)
        return QString::number(static_cast<double>(value), 'g', 7);
    return s;
}

QString timeOfDayText(double dateTime)
{
    if (!std::isfinite(dateTime))
        return QStringLiteral("00:00:00");
    // floor, unlike cutting off the decimals, keeps the time of day positive for negative values:
    // -0.25 gives 0.75 of a day, 18:00:00.
    const double day = std::floor(dateTime);
    long long seconds = ToInteger<long long>(std::round((dateTime - day) * 86400.0));
    // Rounding can reach a full day: 0.999999 gives 86400 seconds, which must wrap to 00:00:00 and
    // not read 24:00:00.
    seconds %= 86400;
    if (seconds < 0)
        seconds += 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString transitText(double days, const ReadoutContext &ctx)
{
    // The zone applies to a clock time only, never to a time left. For 0.25 days the time left
    // reads 06:00:00; with a view date ending in .5 and a zone of 2 hours the clock time is
    // 20:00:00.
    double t = days;
    if (ctx.transitsAt) {
        t = ctx.viewDate + t;
        if (ctx.localTime)
            t += ctx.timeZone / 24.0;
    }
    return timeOfDayText(t);
}

namespace {

// The part the map and the dome share: coordinates, meridian transit and, for a point
// on the background grid, its galactic coordinates.
void skyPointTexts(PointerReadouts &out, const ReadoutContext &ctx)
{
    out.LBLRA = ModuleHorizel::FormatRA(out.ra);
    out.LBLDEC = ModuleHorizel::FormatDEC(out.dec);
    out.LBLAlt = ModuleHorizel::FormatALT(out.elevation);
    out.LBLAZ = ModuleHorizel::FormatAZ(out.azimuth);
    out.LBLNextTransit = transitText(ModuleHorizel::TimeToTransit(ctx.lmst, out.ra), ctx);
    // Used here only as a range test. Off the grid the galactic texts stay unset, which tells the
    // window to leave the old ones.
    if (backgroundCell(out.ra, out.dec)) {
        double l = 0.0;
        double b = 0.0;
        ModuleHorizel::RADECToGal(l, b, out.ra, out.dec);
        out.LBLglng = NumberPicture::format(l, QStringLiteral("0.00"));
        out.LBLglat = NumberPicture::format(b, QStringLiteral("0.00"));
    }
}

} // namespace

PointerReadouts mapReadouts(double raHours, double decDeg, const ReadoutContext &ctx)
{
    PointerReadouts out;
    out.ra = raHours;
    out.dec = decDeg;
    double ra = raHours;
    double dec = decDeg;
    // The last argument selects the direction: 0 derives elevation and azimuth from RA and Dec,
    // while domeReadouts passes 1 for the reverse.
    ModuleHorizel::ConvertALTAZRADEC(ctx.latitude, 0.0, ctx.lmst, ra, dec, out.elevation,
                                     out.azimuth, 0);
    skyPointTexts(out, ctx);
    if (const auto cell = backgroundCell(raHours, decDeg)) {
        // Calling an empty std::function throws, so the lookup is tested first. A cell without a
        // value leaves LBLBKG unset.
        if (ctx.temperature) {
            if (const auto v = ctx.temperature(cell->x(), cell->y()))
                out.LBLBKG = mapBackgroundText(*v);
        }
    }
    // The default limits, 92 and -92, make this false for every declination, so without a beam
    // outline the text is "Never". Otherwise the beam's RA takes the place of the sidereal time in
    // the transit calculation.
    if (ctx.beamMinDec <= decDeg && decDeg <= ctx.beamMaxDec)
        out.LBLNextBeamTransit =
            transitText(ModuleHorizel::TimeToTransit(ctx.beamRA, raHours), ctx);
    else
        out.LBLNextBeamTransit = QStringLiteral("Never");
    return out;
}

// The zenith falls on the centre and the horizon on the unit circle. Azimuth 0 on the horizon
// gives about (0, 1), and azimuth 90 about (-1, 0).
QPointF domePoint(double elevationDeg, double azimuthDeg)
{
    const double r = 1.0 - elevationDeg / 90.0;
    const double theta = (azimuthDeg + 90.0) * kDegToRad;
    return {r * std::cos(theta), r * std::sin(theta)};
}

DomeSkyPoint domeInverse(double x, double y)
{
    DomeSkyPoint p;
    const double r = std::sqrt(x * x + y * y);
    p.elevation = (1.0 - r) * 90.0;
    double a = 0.0;
    // The axes are handled apart because y / x cannot be formed at x = 0, and the centre has no
    // direction of its own.
    if (x == 0.0 && y == 0.0) {
        a = 0.0;
        p.elevation = 90.0;
    } else if (y == 0.0) {
        a = x > 0.0 ? 90.0 : 270.0;
    } else if (x == 0.0) {
        a = y > 0.0 ? 0.0 : 180.0;
    } else {
        // atan covers only half a turn, so the sign of x picks the side. The point (0.5, 0.5) has
        // g = 45 and a = 45, hence azimuth 315; (-0.5, 0.5) has g = -45 and a = 315, hence azimuth
        // 45.
        const double g = std::atan(y / x) * kRadToDeg;
        a = x > 0.0 ? 90.0 - g : 270.0 - g;
    }
    p.azimuth = 360.0 - a;
    return p;
}

std::optional<PointerReadouts> domeReadouts(double x, double y, const ReadoutContext &ctx)
{
    const DomeSkyPoint sky = domeInverse(x, y);
    // Elevation drops below 0 once the radius exceeds 1; a point exactly on the circle still gets
    // its readouts.
    if (sky.elevation < 0.0)
        return std::nullopt;
    PointerReadouts out;
    out.elevation = sky.elevation;
    out.azimuth = sky.azimuth;
    double ra = 0.0;
    double dec = 0.0;
    double alt = sky.elevation;
    double az = sky.azimuth;
    ModuleHorizel::ConvertALTAZRADEC(ctx.latitude, 0.0, ctx.lmst, ra, dec, alt, az, 1);
    out.ra = ra;
    out.dec = dec;
    // Must follow the assignments above, as skyPointTexts reads ra, dec, elevation and azimuth
    // from out.
    skyPointTexts(out, ctx);
    if (const auto cell = backgroundCell(ra, dec)) {
        if (ctx.temperature) {
            if (const auto v = ctx.temperature(cell->x(), cell->y()))
                out.LBLBKG = NumberPicture::format(*v, QStringLiteral("#####0.00"));
        }
    }
    // Unlike the map's, the dome's beam transit has no declination test.
    out.LBLNextBeamTransit = transitText(ModuleHorizel::TimeToTransit(ctx.beamRA, ra), ctx);
    return out;
}

// From (100, 50) with a = 8 and b = 5 the lines end at (108, 58), (105, 50) and (100, 55): a
// diagonal shaft and two short strokes that meet at the marked point.
QVector<QLineF> arrowLines(QPointF p, double a, double b)
{
    return {QLineF(p, p + QPointF(a, a)), QLineF(p, p + QPointF(b, 0.0)),
            QLineF(p, p + QPointF(0.0, b))};
}

QVector<QLineF> boxLines(QPointF from, QPointF to)
{
    const QPointF tr(to.x(), from.y());
    const QPointF bl(from.x(), to.y());
    return {QLineF(from, tr), QLineF(tr, to), QLineF(to, bl), QLineF(bl, from)};
}

ZoomDecision decideZoom(const SkyMap::MapGeometry &geo, double startX, double startY, double endX,
                        double endY)
{
    // Only x is put in order, because the RA width below depends on which edge is left. The
    // declinations may come in either order, as only their absolute difference counts.
    if (startX > endX)
        std::swap(startX, endX);
    ZoomDecision d;
    d.ra1 = geo.Pix2RA(startX);
    d.ra2 = geo.Pix2RA(endX);
    d.dec1 = geo.Pix2Dec(startY);
    d.dec2 = geo.Pix2Dec(endY);
    const double dDec = std::abs(d.dec1 - d.dec2);
    // Settled before the ratios are formed. The negated comparison also treats a NaN height as a
    // click.
    if (d.ra1 == d.ra2 || !(dDec > 0.0)) {
        d.outcome = ZoomOutcome::Click;
        return d;
    }
    // RA falls from left to right, so a left edge smaller than the right one means the box crosses
    // 0 hours: 1 h to 23 h is 1 + 24 - 23 = 2 h, or 30 degrees.
    const double dRA = (d.ra1 >= d.ra2 ? d.ra1 - d.ra2 : d.ra1 + 24.0 - d.ra2) * 15.0;
    // The size tests come first and so keep a zero width out of the divisions. Long strips are
    // refused as well: 30 by 2 degrees has a ratio of 15.
    const bool tooSmall = dRA < 0.002 || dDec < 0.002 || dDec / dRA > 10.0 || dRA / dDec > 10.0;
    d.outcome = tooSmall ? ZoomOutcome::TooSmall : ZoomOutcome::Zoom;
    return d;
}

} // namespace Info
