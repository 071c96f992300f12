#include "astro/Astronomy_Funcs.h"

#include <cmath>

namespace Astronomy_Funcs {
namespace {

// pi as the stored values were computed with it.
constexpr double kPi = 3.14159265358979;

struct PlanetName
{
    short code;
    const char *key;     // accepted name, upper case
    const char *display; // name shown
};

// In the order the name search tries them.
constexpr PlanetName kPlanets[] = {
    {0, "MERCURY", "Mercury"}, {1, "VENUS", "Venus"},   {2, "MARS", "Mars"},
    {3, "JUPITER", "Jupiter"}, {4, "SATURN", "Saturn"}, {5, "URANUS", "Uranus"},
    {6, "NEPTUNE", "Neptune"}, {7, "PLUTO", "Pluto"},   {10, "SUN", "Sun"},
    {11, "MOON", "Moon"},
};

// Only blanks are trimmed; a tab or other space stays part of the name.
QString trimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

double DegToRad(double x)
{
    return x * kPi / 180.0;
}

double RadToDeg(double x)
{
    return x * 180.0 / kPi;
}

double HoursToDeg(double x)
{
    return x * 15.0;
}

double DegToHours(double x)
{
    return x / 15.0;
}

double HoursToRad(double x)
{
    return DegToRad(HoursToDeg(x));
}

double RadToHours(double x)
{
    return DegToHours(RadToDeg(x));
}

double SiderealDriftRate(double decDeg)
{
    return std::cos(DegToRad(decDeg)) * 0.250684477;
}

short PlanetCodeFromName(const QString &name)
{
    const QString key = trimBlanks(name).toUpper();
    for (const PlanetName &planet : kPlanets) {
        if (key == QLatin1String(planet.key))
            return planet.code;
    }
    return kNoPlanet;
}

QString PlanetNameFromCode(int code)
{
    for (const PlanetName &planet : kPlanets) {
        if (code == planet.code)
            return QString::fromLatin1(planet.display);
    }
    return {};
}

} // namespace Astronomy_Funcs
