#pragma once
// The hour index (.IDX) of a source catalogue sorted by RA, and the in-place sort that
// comes before it. The index is a text file of CR LF lines, each " n ": line 1 is 1, line
// h + 1 the number of the first record of hour h or later, the last line the number of
// the last record. Records whose RA is 0 at Dec 0 (bad records) or not a finite number
// are passed over; the hours end at 24, so an RA beyond 24 h never lengthens the scan.
#include "catalog/SourceRecord.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

namespace CatalogImport {

// Called with the number of the record the scan has moved past (1..N).
using IndexProgress = std::function<void(int record)>;

// The text of the hour index of `records` (taken as sorted by ascending RA).
// An empty list gives the two lines 1 and 0.
QByteArray hourIndexText(const QVector<Catalog::SourceRecord> &records,
                         const IndexProgress &progress = {});

// Reads the catalogue `catalogPath` and replaces its hour index (indexFileName) with the
// index of its records. False with `error` set when the catalogue cannot be read or the
// index cannot be written; the old index is then untouched.
bool writeHourIndex(const QString &catalogPath, QString *error = nullptr,
                    const IndexProgress &progress = {});

// One step of the sort: the left index i of the pair just compared, whether the two were
// exchanged. Returns false to stop the sort where it stands.
using SortStep = std::function<bool(int i, bool exchanged)>;

// Sorts by ascending RA in passes over neighbouring pairs until a pass exchanges
// nothing; records of equal RA keep their order. False when `step` stopped it (the list
// keeps the order reached so far).
bool sortByRA(QVector<Catalog::SourceRecord> &records, const SortStep &step = {});

} // namespace CatalogImport
