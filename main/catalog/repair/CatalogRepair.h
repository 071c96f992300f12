#pragma once
// Repair of a fixed-length text catalogue: the text is cut into records at a delimiter;
// the records of the expected length go to one file and every other record to another,
// so that the first can then be converted. The input file is never changed.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace Catalog {

// The delimiter of the repair window's list by position: 0 CR LF, 1 LF CR, 2 CR, 3 LF;
// nullopt for any other position.
std::optional<QByteArray> repairDelimiter(int listIndex);

// `path` with `suffix` put in front of the first "." of its file-name part, or at its
// end when the file name holds no "." (a dot in a folder name is never used):
// "/cats/radio.txt" with "_Repaired" gives "/cats/radio_Repaired.txt".
QString derivedPath(const QString &path, const QString &suffix);
// True when `output` names the same file as `input` (also through a link), so that
// writing it would destroy the input.
bool sameFile(const QString &input, const QString &output);

struct RepairResult
{
    bool ok = false;
    QString error; // why nothing was written
    int good = 0;
    int bad = 0;
};

// Splits `input` at `delimiter` (which belongs to no record; a non-empty rest after the
// last one is one more record) and writes each record with CR LF to `repaired` when it
// holds `recordLength` characters, else to `rejected`; each file is replaced whole, never
// left half-written. An output that would be the input itself is refused. `eachRecord`
// is told, record by record as they are sorted, whether it was good, the bad count so far
// and the record.
RepairResult repairCatalog(
    const QString &input, const QString &repaired, const QString &rejected,
    const QByteArray &delimiter, int recordLength,
    const std::function<void(bool good, int bad, const QByteArray &record)> &eachRecord = {});

} // namespace Catalog
