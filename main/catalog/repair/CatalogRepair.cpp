/*
 * Splits a text file at a delimiter and sorts the pieces by length into two output files, with
 * helpers that derive the file names and pick the delimiter. repairCatalog first makes sure its
 * three paths differ, then loads the whole input into memory and collects both outputs there, so
 * nothing is written until the last record has been sorted.
 */
#include "catalog/repair/CatalogRepair.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Catalog {

std::optional<QByteArray> repairDelimiter(int listIndex)
{
    switch (listIndex) {
    case 0:
        return QByteArray("\r\n");
    case 1:
        return QByteArray("\n\r");
    case 2:
        return QByteArray("\r");
    case 3:
        return QByteArray("\n");
    default:
        return std::nullopt;
    }
}

QString derivedPath(const QString &path, const QString &suffix)
{
    // The file-name part starts after the last separator of either kind.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    // The first dot counts: "/cats.old/radio.v2.txt" with "_Err" gives
    // "/cats.old/radio_Err.v2.txt".
    const qsizetype dot = path.indexOf(u'.', slash + 1);
    if (dot < 0)
        return path + suffix;
    return path.left(dot) + suffix + path.mid(dot);
}

bool sameFile(const QString &input, const QString &output)
{
    const QFileInfo in(input);
    const QFileInfo out(output);
    if (QDir::cleanPath(in.absoluteFilePath()) == QDir::cleanPath(out.absoluteFilePath()))
        return true;
    // canonicalFilePath is empty for a missing file, so without the existence tests two missing
    // files would look the same.
    return in.exists() && out.exists() && in.canonicalFilePath() == out.canonicalFilePath();
}

RepairResult repairCatalog(const QString &input, const QString &repaired, const QString &rejected,
                           const QByteArray &delimiter, int recordLength,
                           const std::function<void(bool, int, const QByteArray &)> &eachRecord)
{
    RepairResult result;
    if (sameFile(input, repaired) || sameFile(input, rejected) || sameFile(repaired, rejected)) {
        result.error = QStringLiteral("The output file would replace the catalog itself.");
        return result;
    }
    QByteArray text;
    if (!Platform::readWholeFile(input, &text, &result.error))
        return result;
    QByteArray good;
    QByteArray bad;
    qsizetype from = 0;
    auto take = [&](const QByteArray &record) {
        const bool fits = record.size() == recordLength;
        if (fits) {
            good += record + "\r\n";
            ++result.good;
        } else {
            bad += record + "\r\n";
            ++result.bad;
        }
        if (eachRecord)
            eachRecord(fits, result.bad, record);
    };
    // An empty delimiter would match forever without advancing, so the text then stays one record.
    // With recordLength 3, "ABC", "AB", "ABC" between delimiters count as two good and one bad.
    while (!delimiter.isEmpty()) {
        const qsizetype at = text.indexOf(delimiter, from);
        if (at < 0)
            break;
        take(text.mid(from, at - from));
        from = at + delimiter.size();
    }
    if (from < text.size())
        take(text.mid(from));
    // The rejected file is tried only once the repaired one is written, and ok needs both.
    if (!Platform::writeFileAtomically(repaired, good, &result.error) ||
        !Platform::writeFileAtomically(rejected, bad, &result.error))
        return result;
    result.ok = true;
    return result;
}

} // namespace Catalog
