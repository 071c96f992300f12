#pragma once
// The view file (.hlv): one ViewRecord written whole, labels included, packed
// little-endian without a header. DefaultLabels.hlv has the same layout.
#include "views/ViewRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace ViewFile {

// Length of a record whose four reserved texts are empty: 868 + 610 per label element
// (the placeholder included).
inline constexpr qint64 kFixedBytes = 868;
inline qint64 recordSize(qint64 labelElements)
{
    return kFixedBytes + ObjectLabel::kRecordSize * labelElements;
}

// Why a read or a write failed: an error number in the customary file-error numbering
// (53 file not found, 59 bad record length, 62 input past end of file, 75 path/file
// access error) and its description.
struct Error
{
    int number = 0;
    QString description;
};

// The ranges a view's place may take: hours east of UT, and the last daylight-saving
// rule. The observer window accepts zones of -24 to 24 hours.
inline constexpr double kMinTimeZoneHours = -24.0;
inline constexpr double kMaxTimeZoneHours = 24.0;
inline constexpr qint16 kLastDSTRule = 12;
// Display filters are fluxes, dispersion measures and periods; beyond this they are
// no filter the program sets.
inline constexpr double kMaxFilterValue = 1.0e12;

// Why the numbers of a record are out of the ranges the program handles (place, zone,
// rule, sidereal time, date, map limits, display filters, label positions and times);
// empty when every one is within them.
QString outOfRange(const ViewRecord &view);
// The same for the view alone (place, time, limits, filters): the reader refuses a
// record that gives a reason.
QString placeOutOfRange(const ViewRecord &view);
// The same for the labels alone: the reader leaves out each label that gives a reason
// and keeps the rest. An anchor type outside 0..6 (drawn as RA/Dec) or a control slot
// outside 0..20 (which ends only that label's drawing) gives none.
QString labelsOutOfRange(const ViewRecord &view);
// Removes the labels that give a reason from `view` (the placeholder stays); returns the
// reasons, one per label left out ("label 16: position out of range").
QStringList leaveOutDamagedLabels(ViewRecord &view);

// What a reader checks: the whole record, or only the labels (the default labels file,
// of which nothing else is used).
enum class Check { WholeView, LabelsOnly };

// The stored form of one record. A record without label elements is written with one
// empty placeholder, so what is written can always be read back.
QByteArray encode(const ViewRecord &view);

// Reads one record from the start of `device` (bytes after it are ignored). The label
// array header (one dimension, lower bound 0, at least the placeholder) and the length
// the record claims are checked against what the device holds before anything is
// allocated. On failure `out` is untouched and `error` says why. A damaged label does
// not fail the read: it is left out of `out`, and `labelsLeftOut` gets its reason.
bool decode(QIODevice &device, ViewRecord *out, Error *error = nullptr,
            Check check = Check::WholeView, QStringList *labelsLeftOut = nullptr);
bool decode(const QByteArray &bytes, ViewRecord *out, Error *error = nullptr,
            Check check = Check::WholeView, QStringList *labelsLeftOut = nullptr);

// Reads one record from the start of the file at `path`; `out` changes only on success.
bool read(const QString &path, ViewRecord *out, Error *error = nullptr,
          Check check = Check::WholeView, QStringList *labelsLeftOut = nullptr);
// Replaces the file at `path` with exactly the record; a failed write leaves the old
// file whole.
// The record is checked as the reader checks it (the whole view, or only its labels)
// first: a view the reader would refuse, or a label it would leave out, is not written
// (error 6, "Overflow", naming the value) and the old file stays.
bool write(const QString &path, const ViewRecord &view, Error *error = nullptr,
           Check check = Check::WholeView);

// "Err # " followed by the number, with a blank before a non-negative number.
QString errNumberText(int number);
// The message boxes of the view commands: heading, file name, description, error number.
QString loadErrorMessage(const QString &path, const Error &error);
QString saveErrorMessage(const QString &path, const Error &error);
// The note after a view was loaded without some of its labels.
QString labelsLeftOutMessage(const QString &path, const QStringList &reasons);

// The characters of the labels 1..n (their text, font name, script, picture and link) that
// the file cannot hold: it keeps label text in the Windows-1252 code page, where each of
// them becomes "?". Each character once; empty when every label fits.
QString unheldLabelCharacters(const ViewRecord &view);
// The questions asked before such characters are kept, naming them: in the label editor
// for one label's text ("Keep the label as typed?"), and before a view is saved to `path`
// ("Save the view all the same?"). Yes goes on; any other answer changes nothing.
QString unheldLabelTextQuestion(const QString &characters);
QString unheldSaveQuestion(const QString &path, const QString &characters);

} // namespace ViewFile
