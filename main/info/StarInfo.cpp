/*
 * Picks the table star nearest to a point by scanning a narrow RA window, and lays out its text
 * and position as a message.
 */
#include "info/StarInfo.h"

#include "astro/ModuleHorizel.h"
#include "astrotext/AngleText.h"

namespace Info {

std::optional<int> nearestStar(const QVector<Catalog::StarRecord> &stars, double raHours,
                               double decDeg, double raSpanHours)
{
    // A span of 2 h searches 0.1 h to either side of the point.
    const double half = raSpanHours / 20.0;
    double low = raHours - half;
    if (low < 0.0)
        low = 0.0;
    double high = raHours + half;
    if (high >= 24.0)
        high = 23.999;

    int first = -1;
    for (int i = 0; i < stars.size(); ++i) {
        if (stars[i].RA >= low) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return std::nullopt;

    // The star just below the window takes part: it may be nearer than all inside.
    int i = first > 0 ? first - 1 : 0;
    int best = i;
    double bestDistance = 1e7;
    const float highF = static_cast<float>(high);
    while (i < stars.size()) {
        const Catalog::StarRecord &s = stars[i];
        // RA hours count 15 degrees each: 0.1 h and 0.5 degrees apart give 1.5 + 0.5 = 2.0.
        const double d =
            15.0 * ModuleHorizel::AbsDiff(s.RA, raHours) + ModuleHorizel::AbsDiff(s.Dec, decDeg);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
        // The upper bound is tested after the step, so the starting star is measured even when it
        // lies outside the window.
        ++i;
        if (i >= stars.size() || !(stars[i].RA < highF))
            break;
    }
    return best;
}

QString starDescription(const QString &info)
{
    QString s = info;
    // This goes first because the blank it inserts can start a later match: "A>Mag 1" becomes "A:
    // Mag 1", then breaks before "Mag".
    s.replace(QStringLiteral(">"), QStringLiteral(": "));
    s.replace(QStringLiteral(" Mag"), QStringLiteral("\r\nMag"));
    s.replace(QStringLiteral(" Spec"), QStringLiteral("\r\nSpec"));
    s.replace(QStringLiteral(" name:"), QStringLiteral("\r\nCommon Name:"));
    return s;
}

QString starMessage(const Catalog::StarRecord &star)
{
    return starDescription(star.Info) + QStringLiteral("\r\nRA: ") +
           ModuleHorizel::FormatRA(star.RA) + QStringLiteral("\r\nDECL:  ") +
           ModuleHorizel::FormatDEC(star.Dec);
}

} // namespace Info
