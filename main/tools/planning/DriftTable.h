#pragma once
// The drift-scan table's rows: the transit list's entries as the nine cells of the
// table, each row keeping its object's exact RA, Dec and transit time for the row
// commands; the text sort by a column; and the printed and saved text. No widget here.
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

namespace DriftTable {

// The transit list as the catalogue gives it: parallel arrays whose element 0 holds no
// entry (entries 1..count()); times are date-times in the main window's clock system.
// Fluxes (Jy) may end before the other arrays: entries past its end have none.
struct Transits
{
    QVector<QString> names{QString()};
    QVector<double> ras{0.0};    // hours
    QVector<double> decs{0.0};   // degrees
    QVector<double> enters{0.0}; // enters the beam
    QVector<double> leaves{0.0}; // leaves the beam
    QVector<double> transits{0.0};
    QVector<std::optional<double>> fluxes{std::nullopt};

    int count() const { return static_cast<int>(names.size()) - 1; }
};

enum Column { Time, Name, TransALT, EnterBeam, LeaveBeam, VertOffset, RA, DECL, Flux };
inline constexpr int kColumns = 9;
// The column headers, in column order.
QStringList headers();

struct Row
{
    std::array<QString, kColumns> cells;
    double raHours = 0.0;
    double decDeg = 0.0;
    double transit = 0.0; // date-time, as the transit list gave it
};

// The date-time the Time cell of a row shows: its transit to the nearest whole second.
double shownTime(const Row &row);

// What the cells are made with.
struct CellContext
{
    QString DateFormat = QStringLiteral("MM/DD/YYYY");
    double latitudeDeg = 0.0; // the working view's latitude (transit elevation)
    double BeamDEC = 0.0;     // the beam centre's declination
};

// The rows of a transit list, entries 1..count() in order. An entry that lacks one of
// the arrays' elements is left out.
QVector<Row> makeRows(const Transits &list, const CellContext &context);

// The sort of the table: clicking a header picks the column ("Time" .. "Vert Offset";
// "RA", "DECL" and "Flux" do nothing); clicking the sort column again flips the order.
struct SortState
{
    int column = Time;
    bool descending = false;
    bool sorted = false;
    // Applies a click on `header`; true when the rows must be sorted again.
    bool click(const QString &header);
};
// Sorts the rows by the text of the column (case-insensitive text order, stable).
void sortRows(QVector<Row> &rows, int column, bool descending);

// What the printed and saved headers say of the site and the beam.
struct HeaderValues
{
    double ObserverLatitude = 0.0;
    double ObserverLongitude = 0.0; // west-positive
    bool DisplayWest = true;
    double BeamAlt = 0.0;
    double BeamAz = 0.0;
    float NsBw = 0.0F;
    float EwBw = 0.0F;
};

QStringList printLines(const QVector<Row> &rows, const std::optional<HeaderValues> &header);
QStringList saveLines(const QVector<Row> &rows, const std::optional<HeaderValues> &header);
// The proposed file name of a table started at `start`: "YYMMDDHHnn" and "MDR.txt".
QString proposedFileName(double start);

} // namespace DriftTable
