/*
 * Collects the objects inside a listing window into the source list and, in step, into display
 * rows. listObjects runs four passes in a fixed order: catalogue sources, planets, Moon and Sun,
 * then pulsars. They share one Listing, which counts the entries, so row i belongs to entry i + 1
 * and earlier passes use up the common capacity first. The window comes from windowAround or
 * windowWholeView, and its tests decide both what is skipped and when a pass over an ordered
 * catalogue can end.
 */
#include "info/ObjectListing.h"

#include "astro/Astronomy_Funcs.h"
#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "catalog/SourceComments.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cmath>

namespace Info {

namespace {

// fmod keeps the sign of its argument, so a negative remainder is lifted by one day: 25.5 gives
// 1.5, and -1.5 gives 22.5.
double hoursIn24(double h)
{
    h = std::fmod(h, 24.0);
    return h < 0.0 ? h + 24.0 : h;
}

ListRow rowFor(const QString &name, const SourceListEntry &e, const QString &freq,
               const QString &flux)
{
    // The cell order must match the header order in columnOfHeader, because the pop-up sorts by
    // that index.
    ListRow row;
    row.columns = {name, ModuleHorizel::FormatRA(e.RA), ModuleHorizel::FormatDEC(e.Dec), freq,
                   flux};
    return row;
}

class Listing
{
public:
    Listing(QVector<SourceListEntry> &list, ListingResult &result) : m_list(list), m_result(result)
    {
    }
    bool full() const { return m_result.count >= kSourceListCapacity; }
    // Callers must check full() first, as there is no bounds check here. The count goes up before
    // the slot is taken, so the first entry lands at index 1 and entry 0 stays empty.
    SourceListEntry &add()
    {
        ++m_result.count;
        SourceListEntry &e = m_list[m_result.count];
        return e;
    }
    void addRow(ListRow row) { m_result.rows.append(std::move(row)); }

private:
    QVector<SourceListEntry> &m_list;
    ListingResult &m_result;
};

void listSources(const ListWindow &w, const ListingInput &in, Listing &out)
{
    if (!in.showSources || !in.sources)
        return;
    for (const Catalog::SourceRecord &r : *in.sources) {
        if (out.full())
            return;
        // For a window of 5 to 6 h, a source at 4.9 h is skipped here, while one at 6.1 h passes
        // and ends the scan at testB. In a wrapped window both tests accept the same hours, so the
        // scan never ends early and reaches both the low and the high end of the catalogue.
        if (!w.testA(r.RA))
            continue;
        if (!w.testB(r.RA))
            return; // ascending RA: nothing later lies in the window
        if (!w.testDec(r.Dec))
            continue;
        // Only the first flux is held against the limit; the entry still receives the whole flux
        // and frequency arrays.
        if (r.Flux[0] < in.minFlux || r.isEmpty())
            continue;
        SourceListEntry &e = out.add();
        e.RA = r.RA;
        e.Dec = r.Dec;
        e.Flux = r.Flux;
        e.Freq = r.Freq;
        e.setNames(r.Comment);
        const QStringList names = FormMain::GetSrcNames(r.Comment);
        // value(0) gives an empty string when the comment yields no names.
        e.setShortName(names.value(0));
        e.SpecIndex = FormMain::SpecIndexFromComment(r.Comment);
        out.addRow(rowFor(e.ShortName.trimmed(), e, GeneralNumberText(r.Freq[0]),
                          NumberPicture::format(r.Flux[0], QStringLiteral("0000.00"))));
    }
}

// Adds a body without frequency or flux. Its empty cells sort below any text, so in the descending
// Flux order of a fresh listing these rows come last. The caller must have checked that the list
// is not full.
void addNamedBody(Listing &out, const QString &name, const QString &helpPage, double ra, double dec)
{
    SourceListEntry &e = out.add();
    e.RA = ra;
    e.Dec = dec;
    e.setNames(name);
    e.setShortName(name);
    e.setHelpPage(helpPage);
    out.addRow(rowFor(name, e, QString(), QString()));
}

void listPlanets(const ListWindow &w, const ListingInput &in, Listing &out)
{
    for (int code = 0; code < 8; ++code) {
        if (!in.showPlanet[static_cast<size_t>(code)] || out.full())
            continue;
        double ra = 0.0;
        double dec = 0.0;
        ModuleHorizel::PlanetRADEC(in.viewDate, code, ra, dec);
        if (!std::isfinite(ra) || !std::isfinite(dec))
            continue;
        // The window compares hours within one day, so an RA of -0.5 has to become 23.5 before the
        // test.
        ra = hoursIn24(ra);
        if (!w.contains(ra, dec))
            continue;
        const QString name = Astronomy_Funcs::PlanetNameFromCode(code);
        addNamedBody(out, name, name + QStringLiteral(".htm"), ra, dec);
    }
}

void listSunAndMoon(const ListWindow &w, const ListingInput &in, Listing &out,
                    ListingResult &result)
{
    double moonRA = 0.0;
    double moonDec = 0.0;
    double sunRA = 0.0;
    double sunDec = 0.0;
    // The observer's place goes in so that the Moon's position includes parallax.
    ModuleMoon::ParallaxSite site;
    site.latitudeDeg = in.latitude;
    site.longitudeDeg = in.longitude;
    // Nothing is written for a date the series does not cover.
    bool covered = ModuleMoon::SunMoonGeocentricPosition(in.viewDate).has_value();
    if (covered)
        ModuleMoon::SunMoonPosition(in.viewDate, site, moonRA, moonDec, sunRA, sunDec);
    // Leaves moonComputed false, so the caller can tell that the zero position is not a result.
    if (!covered)
        return;
    // Stored before the display flags and the window are looked at, so the caller gets the Moon's
    // position even when the Moon is not listed.
    result.moonRA = moonRA;
    result.moonDec = moonDec;
    result.moonComputed = true;
    if (in.showMoon && !out.full() && w.contains(moonRA, moonDec))
        addNamedBody(out, QStringLiteral("Moon"), QStringLiteral("moon.htm"), moonRA, moonDec);
    if (in.showSun && !out.full() && w.contains(sunRA, sunDec))
        addNamedBody(out, QStringLiteral("Sun"), QStringLiteral("radiosun.htm"), sunRA, sunDec);
}

// True when the pulsar is to be left out. A position of exactly 0, 0 counts as none. A zero
// dispersion or period passes whatever the limits, but a zero S400 gets no such exception: with
// the default minimum of 10 it is left out.
bool pulsarFiltered(const Catalog::PulsarRecord &p, const ListingInput &in)
{
    if (p.RAHours == 0.0 && p.DecDeg == 0.0)
        return true;
    if (p.DM != 0.0 && (p.DM < in.pulsarMinDispersion || p.DM > in.pulsarMaxDispersion))
        return true;
    if (p.S400 < in.pulsarMinFlux || p.S400 > in.pulsarMaxFlux)
        return true;
    if (p.P0 != 0.0 && (p.P0 < in.pulsarMinPeriod || p.P0 > in.pulsarMaxPeriod))
        return true;
    return false;
}

void listPulsars(const ListWindow &w, const ListingInput &in, Listing &out)
{
    if (!in.showPulsars || !in.pulsars)
        return;
    for (const Catalog::PulsarRecord &p : *in.pulsars) {
        if (out.full())
            return;
        if (pulsarFiltered(p, in))
            continue;
        if (!w.testA(p.RAHours))
            continue;
        if (!w.testB(p.RAHours))
            return;
        if (!w.testDec(p.DecDeg))
            continue;
        SourceListEntry &e = out.add();
        e.RA = p.RAHours;
        e.Dec = p.DecDeg;
        e.PosEpoch = p.PosEpoch;
        e.Period = p.P0;
        e.DM = p.DM;
        e.S400 = p.S400;
        e.S1400 = p.S1400;
        e.Distance = p.Dist;
        // The fluxes also go into the general flux slots, 400 MHz first, in the catalogue's mJy;
        // only the row text is converted to Jy.
        e.Flux[0] = p.S400;
        e.Flux[1] = p.S1400;
        e.SpecIndex = p.Spare;
        e.IsPulsar = -1;
        e.setNames(QStringLiteral("Pulsar  Disp = ") + PlainNumberText(p.DM) +
                   QStringLiteral("  Per = ") + PlainNumberText(p.P0));
        e.setShortName(p.JName.trimmed());
        e.setHelpPage(QString());
        QString freq;
        QString flux;
        // The 400 MHz flux is preferred and 1400 MHz stands in for it; with neither, both cells
        // stay blank. An S400 of 250 mJy is shown as 0.25 Jy.
        if (p.S400 > 0.0) {
            freq = QStringLiteral("400");
            flux = NumberPicture::format(p.S400 / 1000.0, QStringLiteral("00.00000"));
        } else if (p.S1400 > 0.0) {
            freq = QStringLiteral("1400");
            flux = NumberPicture::format(p.S1400 / 1000.0, QStringLiteral("00.00000"));
        }
        // The " (p)" mark is in the row only, so the row's name differs from the entry's short
        // name.
        out.addRow(rowFor(p.JName.trimmed() + QStringLiteral(" (p)"), e, freq, flux));
    }
}

} // namespace

ListWindow windowAround(double raHours, double decDeg, double raSpanHours, double decSpanDeg)
{
    const double hRA = raSpanHours / 35.0;
    const double hDec = decSpanDeg / 35.0;
    ListWindow w;
    w.Dlow = decDeg + 90.0 - hDec;
    w.Dhigh = decDeg + 90.0 + hDec;
    w.RAlow = raHours - hRA;
    w.RAhigh = raHours + hRA;
    if (w.RAlow < 0.0) {
        w.RAlow += 24.0;
        w.wraps = true;
    }
    if (w.RAhigh >= 24.0) {
        w.RAhigh -= 24.0;
        w.wraps = true;
    }
    return w;
}

ListWindow windowWholeView(const SkyMap::MapGeometry &geo)
{
    ListWindow w;
    // Pixel 0 is the top edge, where declination is highest, so the low limit follows by
    // subtracting the span.
    w.Dhigh = 90.0 + geo.Pix2Dec(0.0);
    w.Dlow = w.Dhigh - geo.DecSpan;
    if (geo.RASpan >= 23.999) {
        w.RAlow = 0.0;
        w.RAhigh = 23.999;
        return w;
    }
    // Pixel 0 is also the edge of highest RA. With 2 h there and a span of 6 h, the low end is -4,
    // which becomes 20 with wraps set.
    w.RAhigh = geo.Pix2RA(0.0);
    w.RAlow = w.RAhigh - geo.RASpan;
    if (w.RAlow < 0.0) {
        w.RAlow += 24.0;
        w.wraps = true;
    }
    return w;
}

ListingResult listObjects(const ListWindow &window, const ListingInput &input,
                          QVector<SourceListEntry> &list)
{
    // Allocated at full size up front, so the references handed out by add() stay valid during the
    // passes. The final resize cuts the list to the used entries plus entry 0, which remains even
    // when nothing was found.
    list = QVector<SourceListEntry>(kSourceListCapacity + 1);
    ListingResult result;
    Listing out(list, result);
    listSources(window, input, out);
    listPlanets(window, input, out);
    listSunAndMoon(window, input, out, result);
    listPulsars(window, input, out);
    list.resize(result.count + 1);
    return result;
}

QString countText(int n)
{
    if (n == 1)
        return QStringLiteral("  1 Source Found");
    return QStringLiteral("  ") + PlainNumberText(n) + QStringLiteral(" Sources Found");
}

QString noSourcesMessage(double minFlux)
{
    if (minFlux == 0.0)
        return QStringLiteral("No Sources Near Pointer.");
    return QStringLiteral("No Sources >= ") + PlainNumberText(minFlux) +
           QStringLiteral(" Janskys Near Pointer.");
}

int columnOfHeader(const QString &header)
{
    static const char *const headers[] = {"Source Name", "RA", "DECL", "Freq MHz", "Flux"};
    for (int i = 0; i < 5; ++i) {
        // The match is exact, including case.
        if (header == QLatin1String(headers[i]))
            return i;
    }
    return -1;
}

} // namespace Info
