#pragma once
// Converting a fixed-column text catalogue into source records. The import window's
// field grid says where each field lies in a text record and what it holds; each text
// record becomes one SourceRecord at J2000: position (precessed from the catalogue's
// epoch), a name line, a flux-unit line, comment lines, and up to ten frequency/flux
// slots, or none when the minimum-flux filter rejects it.
#include "catalog/SourceRecord.h"
#include "catalog/import/FormatFile.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace CatalogImport {

// What the conversion takes from the import window.
struct ConversionInput
{
    FieldGrid grid;
    QString txtUnits = QStringLiteral("Janskys");
    double epoch = 2000.0; // a year (epochYear); 2000 means no precession
    bool GenerateName = false;
    double MinFlux = 0.0;    // 0 or less: no filter
    double FilterFreq = 0.0; // MHz of the flux field the filter compares
};

// The frequency in MHz a flux field name denotes: "S408" 408, "s 1.4" 1.4; 0 for any
// name that is not "S" (either case) followed by digits and points only.
double IsAFreq(const QString &name);

// The first grid row whose selected type is `typeName` (upper case); kGridRows when
// there is none.
int GetFieldIndex(const FieldGrid &grid, const QString &typeName);

// The characters of `record` in the columns of grid row `row` (from the number at the
// start of its start box to that of its end box, counted from 1); empty for a row
// outside the grid, a start below 1 or a range that ends before it starts. Not trimmed.
QString GetFieldStr(const FieldGrid &grid, int row, const QString &record);

// The record length of a catalogue from its first bytes (R0 + 3 of them): the position
// of the last line feed when it ends a CR LF pair or no CR is there, the position of the
// last CR when no line feed is there, R0 when neither is there, and 0 (no usable length)
// when both are there but not as a pair.
int recordLengthOf(const QByteArray &head, int R0);

// Builds source records from text records. LastDec carries the declination of the last
// record without "DITTO" from one record (and one conversion) to the next.
class TextConverter
{
public:
    enum class Result { Accepted, Rejected, Error };

    // FormImport.FileToSrcII: fills `out` from one text record. Error (with `error` set)
    // for a comment longer than 400 characters or an eleventh flux field.
    Result FileToSrcII(const ConversionInput &in, const QString &record, Catalog::SourceRecord &out,
                       QString *error);

    double LastDec = 0.0;
};

// How a conversion run ended.
struct ConversionOutcome
{
    enum class End { Completed, Cancelled, Failed };
    End end = End::Failed;
    QString error;             // for Failed
    QString lastBlock;         // the last text record read
    qint64 written = 0;        // records written
    bool stoppedAtCap = false; // the record count was reached with records left in the file
};

// Converts `inPath` into `outPath` in blocks of `recordLength` characters, at most
// `numRecords` of them. After each block is read, `showBlock` gets its text (the window
// shows it and lets its events run); `cancel` is looked at before each block and after
// it. Blocks of blanks and line ends only hold no record and are passed over. The output
// is replaced atomically with the records converted, also when the run was cancelled or
// failed part-way (what was converted before stays).
ConversionOutcome convertTextCatalog(const ConversionInput &in, TextConverter &converter,
                                     const QString &inPath, const QString &outPath,
                                     int recordLength, qint64 numRecords,
                                     const std::function<void(const QString &)> &showBlock,
                                     const bool *cancel);

} // namespace CatalogImport
