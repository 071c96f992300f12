/*
 * Finds the pixel of a direction on a RING-ordered HEALPix grid and reads such a map from a FITS
 * table. readHealpixFits checks the resolution, ordering and value count before it fills the map,
 * and valueAtGalactic relies on those checks when it uses the result of ang2pixRing as an index
 * without a test of its own. Pixels are numbered ring by ring from the north pole to the south.
 */
#include "radiosky/HealpixMap.h"
#include "text/CheckedNumber.h"

#include <fitsio.h>

#include <cmath>
#include <numbers>

namespace RadioSky {

long ang2pixRing(int nside, double theta, double phi)
{
    const double pi = std::numbers::pi;
    const long n = nside;
    const long npix = 12 * n * n;
    const long ncap = 2 * n * (n - 1); // pixels in the north polar cap

    // fmod keeps the sign of its argument, so a negative angle needs one more turn to land in
    // 0..2π.
    phi = std::fmod(phi, 2.0 * pi);
    if (phi < 0)
        phi += 2.0 * pi;
    const double z = std::cos(theta);
    const double za = std::fabs(z);
    const double tt = phi / (pi / 2.0); // 0 <= tt < 4

    // At |z| = 2/3 the rings change from a constant 4n pixels to the shrinking rings of the caps.
    if (za <= 2.0 / 3.0) {
        // Equatorial belt: rings n .. 3n, 4n pixels each.
        const double t1 = n * (0.5 + tt);
        // The pixel edges in the belt are straight lines in z and phi, and jp and jm count the
        // lines crossed in each direction. For nside 1 on the equator at 63 degrees, tt = 0.7, t1
        // = 1.2 and t2 = 0, so jp = jm = 1, ir = 2, kshift = 1, ip = 3 / 2 = 1 and the pixel is 0
        // + 4 + 1 = 5.
        const double t2 = n * z * 0.75;
        const long jp = ToInteger<long>(t1 - t2); // ascending edge line
        const long jm = ToInteger<long>(t1 + t2); // descending edge line
        const long ir = n + 1 + jp - jm;          // ring within the belt, 1 .. 2n + 1
        const long kshift = 1 - (ir & 1);
        long ip = (jp + jm - n + kshift + 1) / 2;
        // Close to a full turn ip can reach 4n, one past the end of the ring, which is the ring's
        // pixel 0.
        ip %= 4 * n;
        return ncap + (ir - 1) * 4 * n + ip;
    }

    // Polar caps: ring ir holds 4 ir pixels.
    const double tp = tt - std::floor(tt);
    // At a pole this is 0, so jp and jm are 0 and ir is 1, the innermost ring of four pixels.
    const double tmp = n * std::sqrt(3.0 * (1.0 - za));
    const long jp = ToInteger<long>(tp * tmp);
    const long jm = ToInteger<long>((1.0 - tp) * tmp);
    long ir = jp + jm + 1;
    if (ir > n) // rounding right at the cap's edge
        ir = n;
    long ip = ToInteger<long>(tt * ir);
    ip %= 4 * ir;
    if (z > 0)
        return 2 * ir * (ir - 1) + ip;
    // Southern rings are counted back from the end of the map: with nside 1 and ir = 1 the ring
    // starts at 12 - 4 = 8.
    return npix - 2 * ir * (ir + 1) + ip;
}

float HealpixMap::valueAtGalactic(double lDeg, double bDeg) const
{
    const double rad = std::numbers::pi / 180.0;
    const long pix = ang2pixRing(nside, (90.0 - bDeg) * rad, lDeg * rad);
    return values[static_cast<size_t>(pix)];
}

namespace {

QString fitsError(int status)
{
    char text[FLEN_STATUS] = {};
    fits_get_errstatus(status, text);
    return QString::fromLatin1(text);
}

QString keyText(fitsfile *f, const char *key)
{
    char value[FLEN_VALUE] = {};
    // The status is local because CFITSIO calls do nothing once their status holds an error; an
    // absent key must not stop the caller's later reads. It gives an empty text instead.
    int status = 0;
    if (fits_read_key(f, TSTRING, key, value, nullptr, &status) != 0)
        return {};
    return QString::fromLatin1(value).trimmed();
}

} // namespace

std::optional<HealpixMap> readHealpixFits(const QString &path, const QString &column,
                                          QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<HealpixMap> {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return std::nullopt;
    };

    fitsfile *f = nullptr;
    int status = 0;
    const QByteArray name = path.toLocal8Bit();
    if (fits_open_table(&f, name.constData(), READONLY, &status) != 0)
        return fail(fitsError(status));
    // Declared only after the open has succeeded, so each later return, early or not, closes a
    // valid handle.
    struct Closer
    {
        fitsfile *f;
        ~Closer()
        {
            int s = 0;
            fits_close_file(f, &s);
        }
    } closer{f};

    HealpixMap map;
    long nside = 0;
    if (fits_read_key(f, TLONG, "NSIDE", &nside, nullptr, &status) != 0)
        return fail(QStringLiteral("no NSIDE: ") + fitsError(status));
    // At the upper limit 12 · 8192² = 805306368, which still fits a 32-bit long.
    if (nside < 1 || nside > 8192)
        return fail(QStringLiteral("NSIDE %1 out of range").arg(nside));
    if (keyText(f, "ORDERING").compare(QLatin1String("RING"), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("the map is not in RING order"));
    map.nside = static_cast<int>(nside);
    map.coordinateSystem = keyText(f, "COORDSYS");

    int colnum = 0;
    QByteArray columnName = column.toLatin1();
    if (fits_get_colnum(f, CASEINSEN, columnName.data(), &colnum, &status) != 0)
        return fail(QStringLiteral("no column ") + column + QStringLiteral(": ") +
                    fitsError(status));
    map.unit = keyText(f, QStringLiteral("TUNIT%1").arg(colnum).toLatin1().constData());

    long rows = 0;
    int typecode = 0;
    long repeat = 0, width = 0;
    if (fits_get_num_rows(f, &rows, &status) != 0 ||
        fits_get_coltype(f, colnum, &typecode, &repeat, &width, &status) != 0)
        return fail(fitsError(status));
    const long npix = 12 * nside * nside;
    // The values may be spread over rows in different ways: NSIDE 32 needs 12288, as 12 rows of
    // 1024 or 12288 rows of one. An exact match is required because the read below asks for npix
    // values in one go.
    if (rows < 0 || repeat < 1 || rows * repeat != npix)
        return fail(QStringLiteral("%1 values where NSIDE %2 needs %3")
                        .arg(rows * repeat)
                        .arg(nside)
                        .arg(npix));

    // The vector needs its full size first, since CFITSIO writes through the bare pointer.
    map.values.assign(static_cast<size_t>(npix), 0.0f);
    float nullValue = 0.0f;
    int anyNull = 0;
    if (fits_read_col(f, TFLOAT, colnum, 1, 1, npix, &nullValue, map.values.data(), &anyNull,
                      &status) != 0)
        return fail(fitsError(status));
    return map;
}

} // namespace RadioSky
