#pragma once
// What the map benchmarks share: the GUI application the painters and fonts need, a
// synthetic all-sky picture and positions spread evenly over the sphere.
#include <QGuiApplication>
#include <QImage>

#include <cmath>

namespace MapBench {

// The one GUI application of the benchmark process; offscreen unless the caller chose
// a platform. Made on first use.
inline QGuiApplication &guiApp()
{
    static int argc = 1;
    static char name[] = "horizel_bench";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// A 1024 x 512 all-sky picture with a colour pattern in every pixel, so that every
// crop of it is real work.
inline QImage allSkyPicture()
{
    QImage img(1024, 512, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return img;
}

// The i-th of a sequence of positions spread evenly over the sphere: RA in hours 0..24,
// Dec in degrees -90..90.
inline void spreadOverSphere(int i, double &raHours, double &decDeg)
{
    raHours = std::fmod(i * 0.618033988749895 * 24.0, 24.0);
    decDeg = std::asin(std::fmod(i * 0.7548776662466927, 2.0) - 1.0) * 57.29577951;
}

} // namespace MapBench
