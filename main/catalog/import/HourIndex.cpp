/*
 * Builds the text of an hour index from an RA-sorted record list, writes it for a catalogue file,
 * and sorts a record list by RA in place. writeHourIndex reads the file and hands its records to
 * hourIndexText as they stand, so the catalogue has to be in RA order already; sortByRA is the
 * separate step for that.
 */
#include "catalog/import/HourIndex.h"

#include "catalog/import/CatalogImportNames.h"
#include "platform/AtomicFile.h"

#include <cmath>

namespace CatalogImport {

namespace {

constexpr int kHoursPerDay = 24;

QByteArray numberLine(qsizetype n)
{
    return ' ' + QByteArray::number(n) + " \r\n";
}

// The hour a record belongs to for the scan; records it must pass over give -1.
bool belongsBefore(const Catalog::SourceRecord &r, int hour)
{
    // A NaN or +infinity would fail the comparison below at each hour and hold the scan on that
    // record.
    if (!std::isfinite(r.RA))
        return true;
    return std::floor(r.RA) < hour + 1;
}

} // namespace

QByteArray hourIndexText(const QVector<Catalog::SourceRecord> &records,
                         const IndexProgress &progress)
{
    const qsizetype n = records.size();
    QByteArray text = numberLine(1);
    qsizetype i = 1;
    int hour = 0;
    while (n > 0) {
        while (i <= n && belongsBefore(records[i - 1], hour)) {
            ++i;
            if (progress)
                progress(static_cast<int>(i - 1));
        }
        if (i <= n)
            text += numberLine(i);
        ++hour;
        if (i > n || i == n || hour >= kHoursPerDay)
            break;
    }
    text += numberLine(n);
    return text;
}

bool writeHourIndex(const QString &catalogPath, QString *error, const IndexProgress &progress)
{
    const Catalog::SourceFileContent content = Catalog::readSourceFile(catalogPath);
    if (!content.opened) {
        if (error)
            *error = content.error;
        return false;
    }
    return Platform::writeFileAtomically(indexFileName(catalogPath),
                                         hourIndexText(content.records, progress), error);
}

bool sortByRA(QVector<Catalog::SourceRecord> &records, const SortStep &step)
{
    bool exchangedAny = true;
    while (exchangedAny) {
        exchangedAny = false;
        for (qsizetype i = 0; i + 1 < records.size(); ++i) {
            // Strictly greater, so equal values and NaN never swap and the passes come to an end.
            const bool exchange = records[i].RA > records[i + 1].RA;
            if (exchange) {
                std::swap(records[i], records[i + 1]);
                exchangedAny = true;
            }
            if (step && !step(static_cast<int>(i), exchange))
                return false;
        }
    }
    return true;
}

} // namespace CatalogImport
