/*
 * Turns the typed box texts into map edges and reports the first check that fails. check reads and
 * tests the right ascensions before it reads the declinations, so after an early failure the
 * declination limits are still 0.
 */
#include "dialogs/ViewLimits.h"

#include "astro/ModuleHorizel.h"
#include "text/NumberText.h"

#include <cmath>

namespace ViewLimits {

double readRA(const QString &decimal, const QString &h, const QString &m, const QString &s)
{
    // With the decimal box blank, 5, 30 and 36 give 5 + 0.5 + 0.01 = 5.51 hours.
    if (decimal.trimmed().isEmpty())
        return LeadingNumberOrInfinity(h) + LeadingNumberOrInfinity(m) / 60.0 +
               LeadingNumberOrInfinity(s) / 3600.0;
    return LeadingNumberOrInfinity(decimal);
}

double readDec(const QString &decimal, const QString &d, const QString &m, const QString &s)
{
    if (!decimal.trimmed().isEmpty())
        return LeadingNumberOrInfinity(decimal);
    const double magnitude = std::fabs(LeadingNumberOrInfinity(d)) +
                             LeadingNumberOrInfinity(m) / 60.0 +
                             LeadingNumberOrInfinity(s) / 3600.0;
    // The sign comes from the text, not the number, because -0 compares equal to 0: "-0", 30, 0
    // must give -0.5.
    return d.trimmed().startsWith(QLatin1Char('-')) ? -magnitude : magnitude;
}

Check check(const Boxes &b)
{
    Check c;
    Limits &l = c.limits;
    l.startRA = readRA(b[txtRA0], b[txtRAH0], b[txtRAM0], b[txtRAS0]);
    l.endRA = readRA(b[txtRA1], b[txtRAH1], b[txtRAM1], b[txtRAS1]);
    // A number past every double reads as Infinity, and fields of both signs of it add up
    // to NaN: the checks are written so that neither passes.
    if (!(l.startRA >= 0.0 && l.startRA <= 24.0)) {
        c.message = QStringLiteral("Illegal value for Start RA");
        return c;
    }
    if (!(l.endRA >= 0.0 && l.endRA <= 24.0)) {
        c.message = QStringLiteral("Illegal value for End RA");
        return c;
    }
    // Only the distance is tested, not the order: start 23 and end 1 pass.
    if (ModuleHorizel::AbsDiff(l.startRA, l.endRA) < 0.1) {
        c.message = QStringLiteral("Illegal value for RA - must have greater separation");
        return c;
    }
    l.topDec = readDec(b[TxtDEC0], b[txtDED0], b[txtDEM0], b[txtDES0]);
    l.bottomDec = readDec(b[TxtDEC1], b[txtDED1], b[txtDEM1], b[txtDES1]);
    // Testing one side of each is enough, since the order check below keeps the top at or above
    // the bottom.
    if (!(l.topDec <= 90.0) || !(l.bottomDec >= -89.0)) {
        c.message = QStringLiteral("Illegal value for Top Decl - must be <90 and > -89");
        return c;
    }
    if (l.bottomDec > l.topDec) {
        c.message = QStringLiteral("Bottom Decl must be less than top Decl");
        return c;
    }
    if (ModuleHorizel::AbsDiff(l.topDec, l.bottomDec) < 0.1) {
        c.message = QStringLiteral("Illegal value for Decl - must have greater separation");
        return c;
    }
    c.ok = true;
    return c;
}

QString slotCaption(int slot)
{
    // Slots count from 0, so the first one reads "Set View (0)".
    return QStringLiteral("Set View (") + QString::number(slot) + QLatin1Char(')');
}

} // namespace ViewLimits
