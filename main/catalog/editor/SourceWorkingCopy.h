#pragma once
// The source catalogue editor's data: the working copy of one catalogue file and the
// editor's state flags, with the record operations the editor's commands are built
// from (load, write, insert in RA order, delete, sort, find, the pair order of a
// record, precession of a typed position, the export line). No widget and no message
// box here: the editor (SourceEditor) asks and tells the user, this class only keeps
// and changes the records, so every later command (merging, import, repair) works on
// the same copy.
#include "catalog/SourceRecord.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace Catalog {

class SourceWorkingCopy
{
public:
    SourceWorkingCopy();

    // ---- State, in the editor's own names ----
    QString ImportFile;
    double MaxSeparation = 0.0; // degrees
    double MinImportFlux = 0.0;
    // Set by every change of the records; cleared when the working file was written
    // and when a load replaced the copy.
    bool WorkingCopyModified = false;
    bool CatalogLoaded = false;
    bool EditPending = false;
    bool InsertPending = false;
    QString WorkingFile;
    int CurrentRec = 0; // shown record, from 1
    int RecCount = 0;   // the count as last stored
    QVector<SourceRecord> ImportRecords;
    // The records; record number k is element k - 1. Never empty once a load was tried.
    QVector<SourceRecord> WorkingCopy;

    // ---- Loading and writing ----
    struct LoadResult
    {
        bool ok = false;     // false: nothing usable (missing, empty or unreadable file)
        QString error;       // a read error's description (empty for a missing file)
        int zeroRecord = -1; // index of the first record at RA 0 / Dec 0, -1 for none
        bool droppedZero = false;
    };
    // Replaces the copy by the records of `path`. The count is the file length over
    // 584 rounded to the nearest whole number (halves to even); a last, partial record
    // is padded as an empty record holds. A file that yields no record leaves one
    // all-zero record. A zero-position last record is dropped unless it is the only one.
    LoadResult LoadeSRC(const QString &path);

    // The number of records (never 0 after a load).
    int CountRecords() const { return static_cast<int>(WorkingCopy.size()); }
    // First record at RA 0 and Dec 0, or -1.
    int CheckForZeroSrc() const;
    // True when the copy is the one empty placeholder: one record at RA 0 and Dec 0.
    bool holdsNoData() const;
    // Writes the copy to `path`, replacing the file atomically; false with `error`.
    bool writeTo(const QString &path, QString *error) const;

    // Appends `record` as the last record.
    void appendRecord(const SourceRecord &record);

    // What a merge or an import may change, taken when the command starts so that a
    // cancel gives back exactly this copy (other unsaved changes included).
    struct Snapshot
    {
        QVector<SourceRecord> records;
        bool modified = false;
        int currentRec = 0;
        int recCount = 0;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot &s);

    // ---- Record changes (each marks the copy modified) ----
    // Puts `record` in RA order and returns its number (from 1). The lone all-zero
    // placeholder of an empty file is replaced, not kept in front of the new record.
    int insertInRaOrder(const SourceRecord &record);
    // Stores `record` as number n (from 1); false when n is outside the copy.
    bool storeRecord(int n, const SourceRecord &record);
    // Removes record n (from 1). The last remaining record cannot be removed (false).
    bool deleteRecord(int n);
    // Sorts the records into ascending RA (equal RAs keep their order), then every
    // record's pairs with SortFreqFlux. `swapped(i)` is told each exchange of the
    // records at i and i + 1, `passDone()` each finished pass, `pairsOf(i)` each record
    // whose pairs are sorted next. Returns true when anything changed. The order of the
    // records is no change of their content: the change flag stays as it was.
    struct SortProgress
    {
        std::function<void(int)> swapped;
        std::function<void()> passDone;
        std::function<void(int)> pairsOf;
    };
    bool sortRecords(const SortProgress &progress = {});

    // ---- Searching ----
    // The query of "Find Record": text (upper case, trimmed) or an RA limit.
    struct FindQuery
    {
        bool byRA = false;
        QString text;
        double raLimit = 0.0;
    };
    // Number (from 1) of the first record whose comment holds the text (letter case
    // ignored) or whose RA is at least the limit; 0 when none.
    int findRecord(const FindQuery &query) const;

private:
    void markChanged() { WorkingCopyModified = true; }
};

// ---- Record helpers ----

// A copy of `record` whose pairs are in order: a repeated positive frequency cleared
// (the lowest slot keeps it), the used pairs moved to the front and sorted by ascending
// frequency, each flux with its frequency. Position, epoch and comment unchanged.
SourceRecord SortFreqFlux(const SourceRecord &record);

// The records of a catalogue file as the editor counts them: the file length over 584
// rounded to the nearest whole number (halves to even); a last, partial record is padded
// as an empty record holds (padPartialRecord). Records are taken as they are. False with `error`
// when the file cannot be read or is too large.
bool readRoundedRecords(const QString &path, QVector<SourceRecord> *records, QString *error);
// That count for a file of `bytes` bytes.
qint64 roundedRecordCount(qint64 bytes);
// Brings `bytes` to `records` whole records: the part of a last, partial record that is
// missing holds what an empty record holds (numbers 0, the comment's blanks); a number
// cut short reads as 0. Bytes past `records` records are dropped.
void padPartialRecord(QByteArray &bytes, qint64 records);

// ---- Merging ----

// `record` with the pair (freq, flux) put into its first free slot and the pairs then
// brought into order. Without a free slot the record comes back unchanged and
// `noRoom` (when given) is set.
SourceRecord AddFreqFlux(double freq, double flux, const SourceRecord &record,
                         bool *noRoom = nullptr);
// `keeper` with the pairs and the comment of `donor` merged in: each donor pair with a
// positive frequency and flux whose frequency the keeper did not hold is added; the
// comments (trimmed, the DITTO name line blanked) are joined with CR LF when they
// differ. Position and epoch stay the keeper's. `lostPairs` (when given) counts the
// donor pairs that found no free slot.
SourceRecord CombineRecords(const SourceRecord &donor, const SourceRecord &keeper,
                            int *lostPairs = nullptr);
// The largest flux of the record; 0 when none is positive.
double MaxFlux(const SourceRecord &record);
// The box distance of two records in degrees: the RA difference (the shorter way
// across 0 h, times 15, not scaled by the declination) and the Dec difference.
struct BoxDistance
{
    double dRA = 0.0;
    double dDec = 0.0;
};
BoxDistance boxDistance(const SourceRecord &a, const SourceRecord &b);
// True when both differences lie strictly inside `maxSeparation` degrees.
bool SamePosition(const SourceRecord &a, const SourceRecord &b, double maxSeparation);

// The text before the first CR LF; the whole text when there is none.
QString FirstLine(const QString &text);

// The flux list of a comment: ( v1, v2, ... )c, values at 475, 710, 958, 1420 and
// 2841 MHz by position. Each positive value with its frequency, in list order, the
// value's text exactly as written.
struct FluxListItem
{
    double freqMHz = 0.0;
    QString fluxText;
};
QVector<FluxListItem> fluxListOf(const QString &comment);

// Sexagesimal texts of a decimal position, as "Convert ->" fills the boxes: hours and
// minutes two digits, seconds "00.0" (carried into minutes and hours when they round up;
// 24 h wraps to 0); degrees "#0" with "-" for any negative value, minutes "00",
// seconds "00.00".
void splitHMS(double raHours, QString &h, QString &m, QString &s);
void splitDMS(double decDeg, QString &d, QString &m, QString &s);

// The year an epoch answer stands for: rounded (halves to even), 0..29 read as
// 2000..2029 and 30..99 as 1930..1999. nullopt for a year no date can hold.
std::optional<int> epochYear(double answer);
// Precesses RA (hours) and Dec (degrees) from 1 January of `year` to 1 January 2000
// through the astronomy routines.
void precessTo2000(int year, double &raHours, double &decDeg);

// One line of the tab-separated export without its CR LF: the ten fields from the
// record, the six sexagesimal texts and the frequency and flux texts as the form shows
// them.
struct ExportBoxes
{
    QString raH, raM, raS, decD, decM, decS;
    QString freq[SourceRecord::kSlots];
    QString flux[SourceRecord::kSlots];
};
QString exportLine(const SourceRecord &record, const ExportBoxes &boxes);

} // namespace Catalog
