#pragma once
// Turns the public sky tables (tab-separated text with one header line) into the
// program's default data files, through the program's own codecs and converters:
//   bsc5.tsv                -> Stars/star.dst (the 2001 brightest stars),
//                              Stars/BSC5_Extract.txt (all 9110 Bright Star positions)
//   constellation_lines.tsv -> Stars/constFigures_Short.txt (figure chains)
//   radio_sources.tsv       -> Catalog/srcii.dat
//   pulsars.tsv             -> Catalog/ATNFpulsar.psr, via the text the catalogue
//                              service answers with and the program's own conversion
#include <QString>
#include <QStringList>

namespace SkyData {

struct Report
{
    bool ok = true;
    QStringList errors;
    int stars = 0;
    int brightStars = 0;
    int figureLines = 0;
    int segments = 0;
    int sources = 0;
    int pulsars = 0;
};

// Reads the four tables from `sourcesDir` and writes the five files under `outDir`
// (its Stars and Catalog folders are made when missing).
Report build(const QString &sourcesDir, const QString &outDir);

// The pieces, for the tests. Each takes a table's whole text.
QString pulsarServiceText(const QString &pulsarsTsv, QStringList *errors);
QString sourceComment(const QString &name, const QStringList &aliases, const QString &spectralIndex,
                      const QString &ref);

} // namespace SkyData
