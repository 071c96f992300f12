#pragma once
// Reads a printed drift-scan table back from its PDF and checks that every cell of every
// row stands under its own heading, that none is missing and that nothing runs past the
// page. For test programs that link the planning library.
#include "PdfWords.h"
#include "planning/DriftTable.h"

#include <QString>
#include <QVector>

#include <gtest/gtest.h>

#include <algorithm>

// `header`: the lines expected above the heading, as printed (TABs and runs of blanks
// read as one blank); not checked when empty.
inline void expectPrintedDriftTable(const QString &pdf, const QVector<DriftTable::Row> &rows,
                                    const QStringList &header = {})
{
    QString why;
    const QVector<PdfWords::Line> lines = PdfWords::lines(PdfWords::read(pdf, &why));
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const double pageWidth = PdfWords::pageWidth(pdf);
    ASSERT_GT(pageWidth, 0.0);
    for (const PdfWords::Line &line : lines)
        for (const PdfWords::Word &w : line.words)
            EXPECT_LE(w.xMax, pageWidth) << "past the page: " << line.text().toStdString();

    const auto heading = std::find_if(lines.begin(), lines.end(), [](const PdfWords::Line &l) {
        return l.text().startsWith(QStringLiteral("Transit Name"));
    });
    ASSERT_NE(heading, lines.end()) << "no heading line";
    QStringList above;
    for (auto l = lines.begin(); l != heading; ++l)
        above << l->text();
    QStringList wantAbove;
    for (const QString &line : header)
        wantAbove << QString(line).replace(QLatin1Char('\t'), QLatin1Char(' ')).simplified();
    if (!header.isEmpty()) {
        EXPECT_EQ(above.join(QLatin1Char('\n')).toStdString(),
                  wantAbove.join(QLatin1Char('\n')).toStdString());
    }
    const QVector<double> starts = {
        PdfWords::xOf(*heading, "Transit"), PdfWords::xOf(*heading, "Name"),
        PdfWords::xOf(*heading, "Trans."),  PdfWords::xOf(*heading, "Enter"),
        PdfWords::xOf(*heading, "Leave"),   PdfWords::xOf(*heading, "Offset"),
        PdfWords::xOf(*heading, "RA"),      PdfWords::xOf(*heading, "DECL"),
        PdfWords::xOf(*heading, "Flux")};
    for (int c = 1; c < starts.size(); ++c)
        ASSERT_GT(starts[c], starts[c - 1])
            << "heading " << c << ": " << heading->text().toStdString();
    ASSERT_EQ(lines.end() - heading, 1 + rows.size()) << "one printed line for each row";
    for (int r = 0; r < rows.size(); ++r) {
        const PdfWords::Line &printed = *(heading + 1 + r);
        QStringList want;
        for (const QString &cell : rows.at(r).cells)
            want << cell.simplified();
        const QStringList got = PdfWords::columnTexts(printed, starts);
        EXPECT_EQ(got.join(QStringLiteral(" | ")).toStdString(),
                  want.join(QStringLiteral(" | ")).toStdString())
            << "row " << r;
    }
}
