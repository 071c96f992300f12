/*
 * Builds source records in memory and stores them as catalogue files in the Catalog folder under
 * the program folder, so that a test can give an editor a real path to load. Records made by rec
 * go into a vector, writeCatalog writes it and hands back the path, and rasOf cuts a vector down
 * to its RA column for checks of record order.
 */
#pragma once
// Catalogue files and a loaded editor for the source editor's tests.
#include "catalog/SourceRecord.h"
#include "catalog/editor/SourceEditor.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QString>
#include <QVector>

#include <initializer_list>
#include <utility>

namespace SourceEditorTest {

using Catalog::SourceRecord;

inline SourceRecord rec(double ra, double dec, const QString &name = QStringLiteral("X"),
                        std::initializer_list<std::pair<double, double>> pairs = {})
{
    SourceRecord r;
    r.RA = ra;
    r.Dec = dec;
    r.Epoch = 2000;
    size_t i = 0;
    for (const auto &[f, s] : pairs) {
        r.Freq[i] = f;
        r.Flux[i] = s;
        ++i;
    }
    // leftJustified pads with spaces but does not cut, so a name too long for the field would give
    // a comment longer than kCommentLength.
    r.Comment = (QStringLiteral("Name = ") + name + QStringLiteral("\r\n"))
                    .leftJustified(SourceRecord::kCommentLength, u' ');
    return r;
}

inline QString catalogPath(const QString &name)
{
    QDir().mkpath(Platform::programPath(QStringLiteral("Catalog")));
    return Platform::programPath(QStringLiteral("Catalog/") + name);
}

inline QString writeCatalog(const QString &name, const QVector<SourceRecord> &records)
{
    const QString path = catalogPath(name);
    Catalog::writeSourceFile(path, records);
    return path;
}

inline QVector<double> rasOf(const QVector<SourceRecord> &records)
{
    QVector<double> ras;
    for (const SourceRecord &r : records)
        ras.append(r.RA);
    return ras;
}

} // namespace SourceEditorTest
