/*
 * Builds catalogue records and byte arrays for the tests and moves them to and from disk. A test
 * makes records with source(), joins their encoded forms in list order with sourceFile(), and
 * stores bytes with writeBytes(). readBytes() returns an empty array both for an empty file and
 * for one that cannot be opened.
 */
#pragma once
// Small helpers shared by the catalogue tests: files in a temporary folder and
// records with chosen values.
#include "catalog/PulsarRecord.h"
#include "catalog/SourceRecord.h"

#include "BytesAt.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <random>

namespace CatalogTest {

using TestBytes::f64At;

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline Catalog::SourceRecord source(double ra, double dec, double flux = 1.0,
                                    const QString &comment = {})
{
    Catalog::SourceRecord r;
    r.RA = ra;
    r.Dec = dec;
    r.Epoch = 2000.0;
    r.Freq[0] = 408.0;
    r.Flux[0] = flux;
    // Pads with spaces or cuts, so a given comment has exactly kCommentLength characters.
    if (!comment.isEmpty())
        r.Comment = comment.leftJustified(Catalog::SourceRecord::kCommentLength, u' ', true);
    return r;
}

inline QByteArray sourceFile(const QList<Catalog::SourceRecord> &records)
{
    QByteArray bytes;
    for (const auto &r : records)
        bytes += r.encode();
    return bytes;
}

inline QByteArray randomBytes(int size, unsigned seed)
{
    // A fixed seed makes a failing run repeatable.
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = static_cast<char>(byte(gen));
    return out;
}

} // namespace CatalogTest
