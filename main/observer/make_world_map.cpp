// make_world_map <earth picture> <data folder>: scales a plate carree picture of the
// whole Earth (west edge 180 W, north edge 90 N) to the observer window's map size and
// writes it as <data folder>/Observer/WorldMap.jpg.
#include "observer/WorldMap.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_world_map <earth picture> <data folder>\n");
        return 2;
    }
    QImageReader reader(args[1]);
    const QImage earth = reader.read();
    if (earth.isNull()) {
        std::fprintf(stderr, "make_world_map: %s: %s\n", qPrintable(args[1]),
                     qPrintable(reader.errorString()));
        return 1;
    }
    // Only a whole-globe plate carree picture lines up with the window's mapping.
    if (earth.width() != 2 * earth.height()) {
        std::fprintf(stderr, "make_world_map: %s is %d x %d, not a whole-globe map (2:1)\n",
                     qPrintable(args[1]), earth.width(), earth.height());
        return 1;
    }
    const QString folder = args[2] + QStringLiteral("/Observer");
    const QString out = folder + QStringLiteral("/WorldMap.jpg");
    QDir().mkpath(folder);
    QImageWriter writer(out, "jpg");
    writer.setQuality(90);
    if (!writer.write(WorldMap::scaledEarth(earth))) {
        std::fprintf(stderr, "make_world_map: %s: %s\n", qPrintable(out),
                     qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
