// make_radio_sky <healpix.fits> <data folder>: writes the default background set
// (picture, temperature map, dome colour reference) into <data folder>/Background.
#include "radiosky/HealpixMap.h"
#include "radiosky/RadioSky.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_radio_sky <healpix.fits> <data folder>\n");
        return 2;
    }
    QString error;
    const auto map = RadioSky::readHealpixFits(args[1], QStringLiteral("I_STOKES"), &error);
    if (!map) {
        std::fprintf(stderr, "make_radio_sky: %s\n", qPrintable(error));
        return 1;
    }
    // The WMAP release maps are galactic; its files name no system, others may.
    if (!map->coordinateSystem.isEmpty() &&
        map->coordinateSystem.compare(QLatin1String("G"), Qt::CaseInsensitive) != 0) {
        std::fprintf(stderr, "make_radio_sky: %s is not in galactic coordinates\n",
                     qPrintable(args[1]));
        return 1;
    }
    // The release's temperatures are thermodynamic mK, whatever the table says.
    RadioSky::HealpixMap inMilliKelvin = *map;
    inMilliKelvin.unit = QStringLiteral("mK");
    if (!RadioSky::writeBackgroundSet(inMilliKelvin, args[2] + QStringLiteral("/Background"),
                                      QStringLiteral("WMAP_V_61GHz.bmp"), &error)) {
        std::fprintf(stderr, "make_radio_sky: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
