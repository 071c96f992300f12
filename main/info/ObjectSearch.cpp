/*
 * Builds the source list and its matching display rows from catalogue records, computed positions
 * of solar-system bodies and pulsar records. FindObject selects by a typed text and GetBeamSources
 * by position inside the beam, but both collect through a NewList, so a new entry and its row are
 * added together and stay in step. The caller's list is replaced only when NewList hands over at
 * the end, with entry 0 left unused and the found entries from 1 on. Groups are visited in a fixed
 * order, which decides what still fits when the capacity is reached. The result flags and count
 * are later turned into status texts.
 */
#include "info/ObjectSearch.h"

#include "astro/Astronomy_Funcs.h"
#include "astro/ModuleHorizel.h"
#include "astro/ModuleMoon.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "catalog/SourceComments.h"
#include "text/Misc.h"
#include "text/NumberText.h"

#include <cmath>

namespace Info {

namespace {

double hoursIn24(double h)
{
    h = std::fmod(h, 24.0);
    return h < 0.0 ? h + 24.0 : h;
}

// The column order is fixed here: name, RA, Dec, frequency, flux. A body without catalogue values
// leaves the last two empty.
ListRow row(const QString &name, double ra, double dec, const QString &freq = {},
            const QString &flux = {})
{
    ListRow r;
    r.columns = {name, ModuleHorizel::FormatRA(ra), ModuleHorizel::FormatDEC(dec), freq, flux};
    return r;
}

// A new list of full capacity, filled from entry 1 and cut to its entries at the end.
class NewList
{
public:
    // All entries exist from the start, with one extra for the unused entry 0. Because m_list
    // never grows while entries are added, a reference returned by add() stays valid as later ones
    // are added.
    NewList() : m_list(kSourceListCapacity + 1) {}
    bool full() const { return m_count >= kSourceListCapacity; }
    int count() const { return m_count; }
    // The next entry; call only while !full().
    SourceListEntry &add(ListRow r)
    {
        // The count is raised before it is used as an index, so the first entry lands at 1 and
        // entry 0 keeps its defaults. Rows have no such gap: row i belongs to entry i + 1.
        ++m_count;
        m_rows.append(std::move(r));
        return m_list[m_count];
    }
    // The rows so far; the last one may still be completed.
    ListRow &lastRow() { return m_rows.last(); }
    // Moves both containers out, so it is the last call on a NewList. With nothing found the
    // caller still gets a list of one element, the unused entry 0, and no rows.
    void handOver(QVector<SourceListEntry> &list, QVector<ListRow> &rows)
    {
        m_list.resize(m_count + 1);
        list = std::move(m_list);
        rows = std::move(m_rows);
    }

private:
    QVector<SourceListEntry> m_list;
    QVector<ListRow> m_rows;
    int m_count = 0;
};

// The names and the spectral index both come out of the record's comment text; the short name is
// passed in because the two searches choose it differently.
void fillCatalogEntry(SourceListEntry &e, const Catalog::SourceRecord &r, const QString &shortName)
{
    e.RA = r.RA;
    e.Dec = r.Dec;
    e.Flux = r.Flux;
    e.Freq = r.Freq;
    e.setNames(r.Comment);
    e.setShortName(shortName);
    e.SpecIndex = FormMain::SpecIndexFromComment(r.Comment);
}

void fillBody(SourceListEntry &e, double ra, double dec, const QString &name,
              const QString &helpPage)
{
    e.RA = ra;
    e.Dec = dec;
    e.setNames(name);
    e.setShortName(name);
    e.setHelpPage(helpPage);
}

// "400" with S400 / 1000 when S400 > 0, else "1400" with S1400 / 1000 when S1400 > 0.
void pulsarFluxColumns(const Catalog::PulsarRecord &p, QString &freq, QString &flux)
{
    if (p.S400 > 0.0) {
        freq = QStringLiteral("400");
        flux = NumberPicture::format(p.S400 / 1000.0, QStringLiteral("00.00000"));
    } else if (p.S1400 > 0.0) {
        freq = QStringLiteral("1400");
        flux = NumberPicture::format(p.S1400 / 1000.0, QStringLiteral("00.00000"));
    }
}

// Fills what both searches share. Flux is left to the caller, since FindObject stores one value
// and GetBeamSources stores both.
void fillPulsarCommon(SourceListEntry &e, const Catalog::PulsarRecord &p)
{
    e.RA = p.RAHours;
    e.Dec = p.DecDeg;
    e.setShortName(p.JName);
    e.Period = p.P0;
    e.DM = p.DM;
    e.S400 = p.S400;
    e.S1400 = p.S1400;
    e.SpecIndex = p.Spare;
    e.Distance = p.Dist;
    e.IsPulsar = -1;
    e.setHelpPage(QString());
}

// The number n counts every entry, bodies and pulsars included, not just catalogue sources. With
// the Sun as the single find the text is "Sun  1 Catalog  Sources Found", the second blank being
// the number's sign place.
QString countWords(bool sun, bool jupiter, bool moon, int n, bool full)
{
    QString text;
    if (sun)
        text += QStringLiteral("Sun ");
    if (jupiter)
        text += QStringLiteral("Jupiter ");
    if (moon)
        text += QStringLiteral("Moon ");
    text += PlainNumberText(n) + QStringLiteral(" Catalog  Sources Found");
    if (full)
        text += listFullNote();
    return text;
}

} // namespace

bool PulsarFilters::passes(const Catalog::PulsarRecord &p) const
{
    if (p.RAHours == 0.0 && p.DecDeg == 0.0)
        return false;
    // A zero DM, like a zero period below, is exempt from its range, so such a pulsar is not
    // hidden by raising the minimum. S400 has no such exemption: with the default minimum of 10, a
    // record with S400 at 0 is hidden.
    if (p.DM != 0.0 && (p.DM < MinDispersion || p.DM > MaxDispersion))
        return false;
    if (p.S400 < MinFlux || p.S400 > MaxFlux)
        return false;
    if (p.P0 != 0.0 && (p.P0 < MinPeriod || p.P0 > MaxPeriod))
        return false;
    return true;
}

SearchResult FindObject(const QString &Oname, const SearchInput &in, QVector<SourceListEntry> &list)
{
    SearchResult result;
    const QString text = Misc::TrimBlanks(Oname).toUpper();
    result.searchText = text;
    NewList out;
    // Every string contains the empty string, so a blank text would match each record. Returning
    // here still replaces the caller's list with an empty one.
    if (text.isEmpty()) {
        out.handOver(list, result.rows);
        return result;
    }
    const int code = Astronomy_Funcs::PlanetCodeFromName(text);

    // A code of -1 means the text named no body. For a planet name the catalogue is skipped, so
    // comments that merely mention the planet do not crowd the result.
    if (in.SourceFileLoaded && in.sources && code == -1) {
        int found = 0;
        for (const Catalog::SourceRecord &r : *in.sources) {
            // The cap ends the catalogue part only; the pulsars below are still searched and can
            // use the room that is left.
            if (found >= kFindCatalogCap || out.full())
                break;
            // The whole comment is searched, so a match can lie outside the names that GetSrcNames
            // returns. That is why a default short name is needed.
            if (!r.Comment.text().toUpper().contains(text))
                continue;
            const QStringList names = FormMain::GetSrcNames(r.Comment);
            QString shortName = names.value(0);
            // The last name that holds the text wins; the default name when none does.
            for (const QString &name : names) {
                if (name.toUpper().contains(text))
                    shortName = name;
            }
            // The row starts blank and is completed after the entry is filled, because its name
            // column is read back from the entry's ShortName.
            SourceListEntry &e = out.add(ListRow{});
            fillCatalogEntry(e, r, shortName);
            out.lastRow() = row(e.ShortName.trimmed(), r.RA, r.Dec,
                                NumberPicture::format(r.Freq[0], QStringLiteral("####0")),
                                NumberPicture::format(r.Flux[0], QStringLiteral("0000.00")));
            ++found;
        }
    }

    // The Sun and the Moon for the current view's date, whatever the map drew last.
    const bool wantSun = text == QLatin1String("SUN") || text == QLatin1String("SOL");
    const bool wantMoon = text == QLatin1String("MOON");
    double moonRA = 0.0;
    double moonDec = 0.0;
    double sunRA = 0.0;
    double sunDec = 0.0;
    bool sunMoonKnown = false;
    if (wantSun || wantMoon) {
        // The geocentric call serves only as a test that the date can be computed; its values are
        // dropped. The listed positions come from SunMoonPosition, which also takes the observer's
        // site.
        sunMoonKnown = ModuleMoon::SunMoonGeocentricPosition(in.currentViewDate).has_value();
        if (sunMoonKnown) {
            ModuleMoon::ParallaxSite site;
            site.latitudeDeg = in.latitude;
            site.longitudeDeg = in.longitude;
            ModuleMoon::SunMoonPosition(in.currentViewDate, site, moonRA, moonDec, sunRA, sunDec);
        }
    }

    if (wantSun && sunMoonKnown && !out.full()) {
        SourceListEntry &e = out.add(row(QStringLiteral("Sun"), sunRA, sunDec));
        fillBody(e, sunRA, sunDec, QStringLiteral("Sun"), QStringLiteral("radiosun.htm"));
        result.sunFound = true;
    }

    // Only codes 0 to 9 are passed on as planets; -1 and anything from 10 up adds no entry here.
    // The position is taken for view0Date, not for the current view's date used for the Sun and
    // the Moon.
    if (code >= 0 && code < 10 && !out.full()) {
        double ra = 0.0;
        double dec = 0.0;
        ModuleHorizel::PlanetRADEC(in.view0Date, code, ra, dec);
        // A position that is not finite gives no entry at all, instead of a row with meaningless
        // coordinates.
        if (std::isfinite(ra) && std::isfinite(dec)) {
            ra = hoursIn24(ra);
            const QString name = Misc::ProperCase(text);
            // The row shows the name that belongs to the code, while the entry keeps the typed
            // text in proper case. The help page is built from the same text: "JUPITER" leads to
            // "jupiter.htm".
            SourceListEntry &e = out.add(row(Astronomy_Funcs::PlanetNameFromCode(code), ra, dec));
            fillBody(e, ra, dec, name, text.toLower() + QStringLiteral(".htm"));
        }
    }

    if (wantMoon && sunMoonKnown) {
        // The position is reported even when the list has no room for the Moon, so moonComputed
        // can be true while moonFound is false.
        result.moonComputed = true;
        result.moonRA = moonRA;
        result.moonDec = moonDec;
        if (!out.full()) {
            SourceListEntry &e = out.add(row(QStringLiteral("Moon"), moonRA, moonDec));
            fillBody(e, moonRA, moonDec, QStringLiteral("Moon"), QStringLiteral("moon.htm"));
            result.moonFound = true;
        }
    }

    if (in.ShowPulsars && in.PulsarFileLoaded && in.pulsars) {
        for (const Catalog::PulsarRecord &p : *in.pulsars) {
            // Pulsars are matched on JName alone: "0437" finds "J0437-4715". A pulsar that matches
            // but fails the filters is passed over and does not count as a loss.
            if (!p.JName.trimmed().toUpper().contains(text) || !in.filters.passes(p))
                continue;
            // Tested only after a match, so full means that a matching pulsar was left out. A list
            // that is filled exactly by the last match is not flagged.
            if (out.full()) {
                result.full = true;
                break;
            }
            QString freq;
            QString flux;
            pulsarFluxColumns(p, freq, flux);
            SourceListEntry &e = out.add(ListRow{});
            fillPulsarCommon(e, p);
            // One flux is kept: S400 when positive, else S1400 when positive, else 0. The row's
            // flux is formatted from this value, so a pulsar with neither shows a zero flux beside
            // an empty frequency, where the beam list leaves both empty.
            e.Flux[0] = p.S400 > 0.0 ? p.S400 : (p.S1400 > 0.0 ? p.S1400 : 0.0);
            out.lastRow() =
                row(p.JName.trimmed() + QStringLiteral(" (p)"), p.RAHours, p.DecDeg, freq,
                    NumberPicture::format(e.Flux[0] / 1000.0, QStringLiteral("00.00000")));
        }
    }

    result.count = out.count();
    out.handOver(list, result.rows);
    return result;
}

QString findStatusText(const SearchResult &r)
{
    // SearchResult has no flag for Jupiter, so a planet found by name shows up in the count alone.
    return countWords(r.sunFound, false, r.moonFound, r.count, r.full);
}

QString notFoundMessage(const QString &searchText)
{
    return QStringLiteral("Object ") + searchText + QStringLiteral(" not found.");
}

BeamListResult GetBeamSources(const BeamListInput &in, QVector<SourceListEntry> &list)
{
    BeamListResult result;
    NewList out;
    BeamEdge noEdge;
    // Without an outline an edge with default values stands in. Both objects outlive the inBeam
    // lambda, which captures by reference.
    const BeamEdge &edge = in.edge ? *in.edge : noEdge;
    const auto inBeam = [&](double ra, double dec) {
        return FormMain::IsInBeam(ra, dec, in.beam, edge, in.view0, in.horizon);
    };
    // Call this only after an object has proved to be in the beam: it sets the full flag as a side
    // effect, and the flag means that such an object had no room. Once true it stays true, since
    // the list never shrinks.
    const auto stopWhenFull = [&] {
        if (out.full())
            result.full = true;
        return result.full;
    };

    if (in.sources) {
        for (const Catalog::SourceRecord &r : *in.sources) {
            // The beam test comes before the capacity test, so sources outside the beam cannot
            // mark the list as full. Unlike the name search there is no cap of 97 here; only the
            // list's capacity limits the catalogue.
            if (r.isEmpty() || !inBeam(r.RA, r.Dec))
                continue;
            if (stopWhenFull())
                break;
            SourceListEntry &e = out.add(ListRow{});
            fillCatalogEntry(e, r, FormMain::GetSrcNames(r.Comment).value(0));
            out.lastRow() = row(e.ShortName.trimmed(), r.RA, r.Dec, GeneralNumberText(r.Freq[0]),
                                NumberPicture::format(r.Flux[0], QStringLiteral("0000.00")));
        }
    }

    double jupRA = 0.0;
    double jupDec = 0.0;
    // Code 3 is Jupiter. It is the one planet this listing looks for, and it is placed at the
    // current view's date.
    ModuleHorizel::PlanetRADEC(in.viewDate, 3, jupRA, jupDec);
    if (std::isfinite(jupRA) && std::isfinite(jupDec)) {
        jupRA = hoursIn24(jupRA);
        if (inBeam(jupRA, jupDec) && !stopWhenFull()) {
            const QString name = QStringLiteral("Jupiter");
            fillBody(out.add(row(name, jupRA, jupDec)), jupRA, jupDec, name,
                     QStringLiteral("jupiter.htm"));
            result.jupiterFound = true;
        }
    }

    if (ModuleMoon::SunMoonGeocentricPosition(in.viewDate).has_value()) {
        double moonRA = 0.0;
        double moonDec = 0.0;
        double sunRA = 0.0;
        double sunDec = 0.0;
        ModuleMoon::ParallaxSite site;
        site.latitudeDeg = in.latitude;
        site.longitudeDeg = in.longitude;
        ModuleMoon::SunMoonPosition(in.viewDate, site, moonRA, moonDec, sunRA, sunDec);
        // Set before the beam test, so the caller gets the Moon's position even when the Moon is
        // outside the beam or the list is full.
        result.moonComputed = true;
        result.moonRA = moonRA;
        result.moonDec = moonDec;
        if (inBeam(moonRA, moonDec) && !stopWhenFull()) {
            fillBody(out.add(row(QStringLiteral("Moon"), moonRA, moonDec)), moonRA, moonDec,
                     QStringLiteral("Moon"), QStringLiteral("moon.htm"));
            result.moonFound = true;
        }
        // The Sun shares the Moon's calculation, so a date that cannot be computed leaves both out
        // of the list.
        if (inBeam(sunRA, sunDec) && !stopWhenFull()) {
            fillBody(out.add(row(QStringLiteral("Sun"), sunRA, sunDec)), sunRA, sunDec,
                     QStringLiteral("Sun"), QStringLiteral("radiosun.htm"));
            result.sunFound = true;
        }
    }

    if (in.ShowPulsars && in.pulsars) {
        for (const Catalog::PulsarRecord &p : *in.pulsars) {
            // The filters run first and also drop records at RA 0 and Dec 0, so those never reach
            // the beam test.
            if (!in.filters.passes(p) || !inBeam(p.RAHours, p.DecDeg))
                continue;
            if (stopWhenFull())
                break;
            QString freq;
            QString flux;
            pulsarFluxColumns(p, freq, flux);
            SourceListEntry &e = out.add(
                row(p.JName.trimmed() + QStringLiteral(" (p)"), p.RAHours, p.DecDeg, freq, flux));
            fillPulsarCommon(e, p);
            // Both fluxes are stored as they are in the record, at fixed places: 0 for S400 and 1
            // for S1400, even when one of them is zero. The row shows just the one chosen by
            // pulsarFluxColumns, divided by 1000.
            e.Flux[0] = p.S400;
            e.Flux[1] = p.S1400;
            e.setNames(QStringLiteral("Pulsar  Disp = ") + PlainNumberText(p.DM) +
                       QStringLiteral("  Per = ") + PlainNumberText(p.P0));
        }
    }

    result.count = out.count();
    out.handOver(list, result.rows);
    return result;
}

QString beamStatusText(const BeamListResult &r)
{
    return countWords(r.sunFound, r.jupiterFound, r.moonFound, r.count, r.full);
}

QString beamTitle(int count)
{
    return QStringLiteral("Objects in Beam - ") + PlainNumberText(count);
}

QString listFullNote()
{
    // The leading blank lets countWords append the note directly to its text.
    return QStringLiteral(" (list full: the first ") + QString::number(kSourceListCapacity) +
           QStringLiteral(" are shown)");
}

} // namespace Info
