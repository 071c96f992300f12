/*
 * Turns the parallel arrays of a transit list into rows of ready-made cell text and lays those
 * rows out as lines for the printer or a text file. makeRows does the formatting once; sorting,
 * printing and saving then work on the finished cells, so a change of clock or date format needs
 * the rows made again. The exact RA, Dec and transit stay beside the text for callers that need
 * more than the rounded cells. SortState only decides what to sort by, and its owner calls
 * sortRows when click returns true.
 */
#include "planning/DriftTable.h"

#include "planning/TrackingSteps.h"

#include "astro/DateTimeValue.h"
#include "astro/RiseSet.h"
#include "astrotext/AngleText.h"
#include "astrotext/NumberPicture.h"
#include "text/LatLng.h"
#include "text/NumberText.h"
#include "toolwindow/TextTableFile.h"

#include <algorithm>
#include <cmath>

namespace DriftTable {

namespace {

QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString timeOfDay(double t, bool seconds)
{
    const DateTimeValue::Parts p = DateTimeValue::toParts(t);
    QString text = two(p.hour) + QLatin1Char(':') + two(p.minute);
    if (seconds)
        text += QLatin1Char(':') + two(p.second);
    return text;
}

// The longitude is held west-positive, so the east reading is its complement to 360: a stored 350
// is shown as 10 E.
QString longitudeText(const HeaderValues &h)
{
    return h.DisplayWest ? LatLng::FormatLngDMS(h.ObserverLongitude) + QStringLiteral(" W")
                         : LatLng::FormatLngDMS(360.0 - h.ObserverLongitude) + QStringLiteral(" E");
}

// The cells after the Time cell, each padded to eight characters and followed by a TAB.
QString paddedCells(const Row &row)
{
    QString text;
    // Starts at Name because both callers write the Time cell themselves, with different spacing
    // after it.
    for (int c = Name; c < kColumns; ++c)
        text += TextTableFile::padRight(row.cells[c], 8) + QLatin1Char('\t');
    return text;
}

} // namespace

QStringList headers()
{
    return {
        QStringLiteral("Time"),       QStringLiteral("Name"),       QStringLiteral("Trans. ALT"),
        QStringLiteral("Enter Beam"), QStringLiteral("Leave Beam"), QStringLiteral("Vert Offset"),
        QStringLiteral("RA"),         QStringLiteral("DECL"),       QStringLiteral("Flux")};
}

double shownTime(const Row &row)
{
    // Going through the parts drops whatever fraction of a second the transit has, so the result
    // matches the Time cell, which timeOfDay builds from the same parts.
    const DateTimeValue::Parts p = DateTimeValue::toParts(row.transit);
    return DateTimeValue::fromParts(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

QVector<Row> makeRows(const Transits &list, const CellContext &context)
{
    QVector<Row> rows;
    const int last = list.count();
    // Element 0 is a placeholder in each array, so entries run from 1 up to and including count().
    for (int i = 1; i <= last; ++i) {
        // Once i is past the end of one array, so is every later i, and the loop can stop instead
        // of skipping. Fluxes are not tested here because a missing flux only leaves its cell
        // empty.
        if (i >= list.ras.size() || i >= list.decs.size() || i >= list.enters.size() ||
            i >= list.leaves.size() || i >= list.transits.size())
            break;
        Row row;
        row.raHours = list.ras[i];
        row.decDeg = list.decs[i];
        row.transit = list.transits[i];
        row.cells[Time] = TrackingSteps::formatDate(row.transit, context.DateFormat) +
                          QLatin1Char(' ') + timeOfDay(row.transit, true);
        row.cells[Name] = list.names[i].left(14);
        const double e = FormMain::TransitElevation(row.decDeg, context.latitudeDeg);
        // An elevation above 90 has gone past the zenith and is measured from the northern horizon
        // instead: 100 becomes 80.00 N., while 80 stays 80.00 S.
        row.cells[TransALT] =
            e > 90.0
                ? NumberPicture::format(180.0 - e, QStringLiteral("##0.00")) + QStringLiteral(" N.")
                : NumberPicture::format(e, QStringLiteral("##0.00")) + QStringLiteral(" S.");
        row.cells[EnterBeam] = timeOfDay(list.enters[i], false);
        row.cells[LeaveBeam] = timeOfDay(list.leaves[i], false);
        // The sign is dropped, so the cell tells how far the object passes from the beam centre
        // but not on which side.
        row.cells[VertOffset] =
            NumberPicture::format(std::abs(row.decDeg - context.BeamDEC), QStringLiteral("00.00"));
        row.cells[RA] = ModuleHorizel::FormatRA(row.raHours);
        row.cells[DECL] = ModuleHorizel::FormatDEC(row.decDeg);
        // Two cases leave the cell empty: the flux array ends before this entry, or it holds an
        // empty optional for it.
        if (i < list.fluxes.size() && list.fluxes[i])
            row.cells[Flux] = PlainSingleText(static_cast<float>(*list.fluxes[i]));
        rows.push_back(row);
    }
    return rows;
}

bool SortState::click(const QString &header)
{
    const int clicked = static_cast<int>(headers().indexOf(header));
    // An unknown header gives -1 from indexOf and is refused here together with RA, DECL and Flux,
    // which come after VertOffset.
    if (clicked < Time || clicked > VertOffset)
        return false;
    // A new column keeps the current direction. The column starts out as Time, so a first click on
    // Time already turns the order to descending.
    if (clicked == column)
        descending = !descending;
    else
        column = clicked;
    sorted = true;
    return true;
}

void sortRows(QVector<Row> &rows, int column, bool descending)
{
    if (column < 0 || column >= kColumns)
        return;
    // Descending swaps the comparison to c > 0 rather than negating c < 0: equal cells must
    // compare false both ways for a valid ordering, and they then keep their earlier order in
    // either direction.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        const int c = QString::compare(a.cells[column], b.cells[column], Qt::CaseInsensitive);
        return descending ? c > 0 : c < 0;
    });
}

QStringList printLines(const QVector<Row> &rows, const std::optional<HeaderValues> &header)
{
    const QString tab = QStringLiteral("\t");
    QStringList lines;
    // The ten empty lines come first with or without the header block.
    for (int i = 0; i < 10; ++i)
        lines << QString();
    if (header) {
        const HeaderValues &h = *header;
        lines << tab + QStringLiteral("Horizel Drift Scan Table");
        lines << tab + QStringLiteral("Latitude: ") + LatLng::FormatLatDMS(h.ObserverLatitude);
        lines << tab + QStringLiteral("Longitude: ") + longitudeText(h);
        lines << tab + QStringLiteral("Beam Elevation: ") + PlainNumberText(h.BeamAlt);
        lines << tab + QStringLiteral("Beam Azimuth: ") + PlainNumberText(h.BeamAz);
        lines << tab + QStringLiteral("NS Beam Width: ") + PlainSingleText(h.NsBw) +
                     QStringLiteral(" degrees.");
        lines << tab + QStringLiteral("EW Beam Width: ") + PlainSingleText(h.EwBw) +
                     QStringLiteral(" degrees.");
        lines << tab + QString(105, QLatin1Char('_'));
    }
    lines << tab + QStringLiteral("Transit") + QString(19, QLatin1Char(' ')) + tab + tab +
                 QStringLiteral("Name    ") + tab + QStringLiteral("Trans. EL   ") + tab +
                 QStringLiteral("Enter\tLeave\tOffset\tRA hr\tDECL\tFlux Jy");
    // The cell of eight blanks stands under the doubled tab of the heading line, so Name begins
    // after the same number of tabs in both.
    for (const Row &row : rows)
        lines << tab + row.cells[Time] + tab + QString(8, QLatin1Char(' ')) + tab +
                     paddedCells(row);
    return lines;
}

QStringList saveLines(const QVector<Row> &rows, const std::optional<HeaderValues> &header)
{
    QStringList lines;
    if (header) {
        const HeaderValues &h = *header;
        lines << QStringLiteral("Horizel Drift Scan Table");
        lines << QStringLiteral("Latitude: ") + LatLng::FormatLatDMS(h.ObserverLatitude);
        lines << QStringLiteral("Longitude: ") + longitudeText(h);
        lines << QStringLiteral("Beam Elevation: ") + PlainNumberText(h.BeamAlt);
        lines << QStringLiteral("NS Beam Width: ") + PlainSingleText(h.NsBw) +
                     QStringLiteral(" degrees.");
        lines << QStringLiteral("EW Beam Width: ") + PlainSingleText(h.EwBw) +
                     QStringLiteral(" degrees.");
    }
    lines << QStringLiteral("Transit      \t\tName    \tTrans. Alt  \tEnter Beam \tLeave Beam "
                            "\tVert. Offset\t RA hr\t\t DECL deg\tFlux Jy");
    for (const Row &row : rows)
        lines << row.cells[Time] + QLatin1Char('\t') + paddedCells(row);
    return lines;
}

QString proposedFileName(double start)
{
    // The fields have fixed width and run from year to minute, so names sort by start time within
    // a century. Seconds are left out, and two starts in the same minute propose the same name.
    const DateTimeValue::Parts p = DateTimeValue::toParts(start);
    return two(p.year % 100) + two(p.month) + two(p.day) + two(p.hour) + two(p.minute) +
           QStringLiteral("MDR.txt");
}

} // namespace DriftTable
