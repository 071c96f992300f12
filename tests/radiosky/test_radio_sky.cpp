// The default radio sky: pixels of the HEALPix grid, the WMAP map as read from Debian's
// healpy-data, and the background set the build makes from it.
#include "radiosky/HealpixMap.h"
#include "radiosky/RadioSky.h"

#include "astro/ModuleHorizel.h"
#include "skymap/layers/background/BackgroundFiles.h"
#include "skymap/layers/background/HltFile.h"
#include "skymap/layers/dome/DomeColorReference.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace RadioSky;

namespace {

constexpr double kPi = std::numbers::pi;

// The centre of RING pixel `p` on the grid `n`, from the grid's definition: rings of
// constant z, 4i pixels on ring i of the polar caps, 4n on each ring of the belt, the
// belt's rings shifted by half a pixel on every other ring.
void pixelCentre(int n, long p, double &theta, double &phi)
{
    const long npix = 12L * n * n;
    const long ncap = 2L * n * (n - 1);
    double z = 0;
    if (p < ncap) {
        const long i = static_cast<long>((1 + std::sqrt(1.0 + 2.0 * p)) / 2);
        const long j = p - 2 * i * (i - 1) + 1;
        z = 1.0 - double(i * i) / (3.0 * n * n);
        phi = kPi / (2.0 * i) * (j - 0.5);
    } else if (p < npix - ncap) {
        const long q = p - ncap;
        const long i = q / (4L * n) + n;
        const long j = q % (4L * n) + 1;
        // Rings where i + n is odd start on longitude 0, the others half a pixel on.
        const double offset = ((i + n) & 1) ? 1.0 : 0.5;
        z = 4.0 / 3.0 - 2.0 * i / (3.0 * n);
        phi = kPi / (2.0 * n) * (j - offset);
    } else {
        const long q = npix - p;
        const long i = static_cast<long>((1 + std::sqrt(2.0 * q - 1)) / 2);
        const long j = 4 * i + 1 - (q - 2 * i * (i - 1));
        z = -1.0 + double(i * i) / (3.0 * n * n);
        phi = kPi / (2.0 * i) * (j - 0.5);
    }
    theta = std::acos(z);
}

const HealpixMap &wmap()
{
    static const HealpixMap map = [] {
        QString error;
        auto m = readHealpixFits(QStringLiteral(HORIZEL_WMAP_MAP), QStringLiteral("I_STOKES"),
                                 &error);
        if (!m)
            throw std::runtime_error(error.toStdString());
        return *m;
    }();
    return map;
}

QString defaultBackgroundFolder()
{
    return qEnvironmentVariable("HORIZEL_DATA_DIR") + QStringLiteral("/Background/");
}

} // namespace

TEST(Healpix, KnownPixels)
{
    struct Case
    {
        int nside;
        double theta, phi;
        long pixel;
    } cases[] = {
        {32, 1e-6, 0.1, 0},          // the first pixel round the north pole, by quadrant
        {32, 1e-6, 1.7, 1},
        {32, 1e-6, 3.2, 2},
        {32, 1e-6, 4.8, 3},
        {32, kPi - 1e-6, 0.1, 12L * 32 * 32 - 4}, // and round the south pole
        {32, kPi - 1e-6, 4.8, 12L * 32 * 32 - 1},
        {32, kPi / 2, 1e-6, 6080},   // the equator's ring starts at longitude 0
        {32, kPi / 2, -1e-6, 6207},  // and ends just short of it
        {1, kPi / 2, 1e-6, 4},       // a ring whose first pixel is centred on 0
        {1, kPi / 2, -1e-6, 4},
        {1, kPi / 2, kPi / 2, 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ang2pixRing(c.nside, c.theta, c.phi), c.pixel)
            << "nside " << c.nside << " theta " << c.theta << " phi " << c.phi;
}

TEST(Healpix, EveryPixelCentreFindsItsOwnPixel)
{
    for (int n : {1, 2, 4, 32}) {
        for (long p = 0; p < 12L * n * n; ++p) {
            double theta = 0, phi = 0;
            pixelCentre(n, p, theta, phi);
            ASSERT_EQ(ang2pixRing(n, theta, phi), p) << "nside " << n;
        }
    }
}

TEST(Healpix, ReadsTheWmapMapAndRefusesWhatIsNotAMap)
{
    const HealpixMap &m = wmap();
    EXPECT_EQ(m.nside, 32);
    EXPECT_EQ(m.values.size(), 12u * 32 * 32);

    QTemporaryDir dir;
    const QString notFits = dir.filePath(QStringLiteral("map.fits"));
    QFile f(notFits);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2880, ' '));
    f.close();
    QString error;
    EXPECT_FALSE(readHealpixFits(notFits, QStringLiteral("I_STOKES"), &error));
    EXPECT_TRUE(error.startsWith(notFits)) << error.toStdString();
    EXPECT_FALSE(readHealpixFits(QStringLiteral(HORIZEL_WMAP_MAP), QStringLiteral("NO_SUCH"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("NO_SUCH")));
}

TEST(RadioSky, TheGalacticPlaneIsBrightAndThePolesFaint)
{
    const HealpixMap &m = wmap();
    // Towards the galactic centre, Cygnus and the anticentre against the two poles.
    const float centre = m.valueAtGalactic(0, 0);
    const float cygnus = m.valueAtGalactic(80, 0);
    const float north = m.valueAtGalactic(0, 90);
    const float south = m.valueAtGalactic(0, -90);
    EXPECT_GT(centre, 2.0f);
    EXPECT_GT(cygnus, 0.5f);
    EXPECT_LT(std::fabs(north), 0.3f);
    EXPECT_LT(std::fabs(south), 0.3f);
    // Through the equatorial → galactic conversion: Sgr A* (J2000), at l = 359.944°,
    // b = -0.046°.
    double l = 0, b = 0;
    ModuleHorizel::RADECToGal(l, b, 17.76112, -29.00781);
    EXPECT_NEAR(std::remainder(l, 360.0), -0.056, 0.002);
    EXPECT_NEAR(b, -0.046, 0.002);
    EXPECT_EQ(valueAt(m, 17.76112, -29.00781), m.valueAtGalactic(l, b));
}

TEST(RadioSky, TheBuiltBackgroundSetLoadsThroughTheProgramsReaders)
{
    const QString folder = defaultBackgroundFolder();
    const QImage picture(folder + QStringLiteral("WMAP_V_61GHz.bmp"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(kPictureWidth, kPictureHeight));

    const SkyMap::HltReadResult hlt = SkyMap::readHltFile(folder + QStringLiteral("WMAP_V.HLT"));
    ASSERT_TRUE(hlt.ok) << hlt.error.toStdString();
    SkyMap::TemperatureMap grid;
    grid.fillFromFile(hlt.content.values);
    const auto centre = grid.valueAt(17.7611, -29.0078);
    const auto pole = grid.valueAt(12.8567, 27.1283);
    ASSERT_TRUE(centre && pole);
    EXPECT_GT(*centre, 2.0f);
    EXPECT_LT(std::fabs(*pole), 0.3f);
    EXPECT_TRUE(hlt.content.header.contains(QStringLiteral("BUNIT   = mK")));

    // The picture shows the plane hotter than the pole: red against blue.
    auto pixelAt = [&](double ra, double dec) {
        return picture.pixel(int((1.0 - ra / 24.0) * kPictureWidth), int((90.0 - dec) / 180.0 * kPictureHeight));
    };
    EXPECT_GT(qRed(pixelAt(17.7611, -29.0078)), 200);
    EXPECT_GT(qBlue(pixelAt(12.8567, 27.1283)), qRed(pixelAt(12.8567, 27.1283)));

    SkyMap::DomeColorReference reference;
    QString error;
    ASSERT_TRUE(reference.LoadRADECColors(folder + QStringLiteral("WMAP_V_61GHz.RDC"), &error))
        << error.toStdString();
    // RA 266.4 degrees, Dec -29: the reference holds the picture's colour there.
    const QRgb there = pixelAt(266.0 / 15.0, -29.0);
    const qint32 expected = qRed(there) | (qGreen(there) << 8) | (qBlue(there) << 16);
    EXPECT_EQ(reference.at(266, -29 + 90), expected);
}

TEST(RadioSky, ColourScaleRunsFromBlueToRed)
{
    EXPECT_EQ(colourOf(-5.0f), qRgb(0, 0, 64));
    EXPECT_EQ(colourOf(50.0f), qRgb(255, 255, 255));
    EXPECT_EQ(colourOf(std::nanf("")), colourOf(0.0f));
    const QRgb faint = colourOf(0.05f), bright = colourOf(3.0f);
    EXPECT_GT(qBlue(faint), qRed(faint));
    EXPECT_GT(qRed(bright), qBlue(bright));
}
