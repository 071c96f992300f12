#pragma once
// Reads back what a printed PDF shows: every word with its page and its box, through
// poppler's pdftotext (Debian package poppler-utils), so that a test can check where a
// printed value stands, not only that the file was made.
//
//     QString why;
//     const QVector<PdfWords::Word> words = PdfWords::read(pdfPath, &why);
//     const QVector<PdfWords::Line> lines = PdfWords::lines(words);
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace PdfWords {

struct Word
{
    QString text;
    int page = 0; // from 1
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
};

// The words of one printed line, left to right.
struct Line
{
    int page = 0;
    double y = 0.0; // top of the line
    QVector<Word> words;

    QString text() const
    {
        QStringList parts;
        for (const Word &w : words)
            parts << w.text;
        return parts.join(QLatin1Char(' '));
    }
};

// The words of every page in reading order; empty, with `why` set, when the file could
// not be read.
inline QVector<Word> read(const QString &pdfPath, QString *why = nullptr)
{
    const auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return QVector<Word>();
    };
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return fail(QStringLiteral("pdftotext is missing (Debian package poppler-utils)"));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("words.html"));
    QProcess run;
    run.start(tool, {QStringLiteral("-bbox"), pdfPath, out});
    if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit ||
        run.exitCode() != 0)
        return fail(QStringLiteral("pdftotext failed: ") +
                    QString::fromLocal8Bit(run.readAllStandardError()));
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("no output from pdftotext"));
    QVector<Word> words;
    QXmlStreamReader xml(&file);
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const QXmlStreamAttributes a = xml.attributes();
            Word w;
            w.page = page;
            w.xMin = a.value(QLatin1String("xMin")).toDouble();
            w.yMin = a.value(QLatin1String("yMin")).toDouble();
            w.xMax = a.value(QLatin1String("xMax")).toDouble();
            w.yMax = a.value(QLatin1String("yMax")).toDouble();
            // Ligatures ("ﬀ" in "Offset") read as their letters.
            w.text = xml.readElementText().normalized(QString::NormalizationForm_KC);
            words << w;
        }
    }
    if (xml.hasError())
        return fail(QStringLiteral("pdftotext's output does not read: ") + xml.errorString());
    return words;
}

// The words grouped into printed lines (same page, tops within a third of the line's
// height), top to bottom, each line left to right.
inline QVector<Line> lines(QVector<Word> words)
{
    std::stable_sort(words.begin(), words.end(), [](const Word &a, const Word &b) {
        return a.page != b.page ? a.page < b.page : a.yMin < b.yMin;
    });
    QVector<Line> out;
    for (const Word &w : words) {
        const double height = w.yMax - w.yMin;
        if (out.isEmpty() || out.last().page != w.page ||
            std::abs(out.last().y - w.yMin) > height / 3.0) {
            Line line;
            line.page = w.page;
            line.y = w.yMin;
            out << line;
        }
        out.last().words << w;
    }
    for (Line &line : out)
        std::sort(line.words.begin(), line.words.end(),
                  [](const Word &a, const Word &b) { return a.xMin < b.xMin; });
    return out;
}

// The page width pdftotext gives for page 1, in the same units as the word boxes; 0
// when it cannot be read.
inline double pageWidth(const QString &pdfPath)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (tool.isEmpty())
        return 0.0;
    QProcess run;
    run.start(tool, {pdfPath});
    if (!run.waitForFinished(30000))
        return 0.0;
    // "Page size:      595.92 x 842.88 pts (A4)"
    for (const QString &line : QString::fromLocal8Bit(run.readAllStandardOutput()).split(u'\n')) {
        if (!line.startsWith(QLatin1String("Page size:")))
            continue;
        const QStringList parts = line.mid(10).simplified().split(QLatin1Char(' '));
        return parts.isEmpty() ? 0.0 : parts.first().toDouble();
    }
    return 0.0;
}

// The words of a line sorted into columns that start at `starts` (left to right): a word
// belongs to the last column that starts at or before it (`slack` to the left allowed).
// Each column's words joined by one blank; words left of the first column go nowhere.
inline QStringList columnTexts(const Line &line, const QVector<double> &starts, double slack = 1.0)
{
    QVector<QStringList> cells(starts.size());
    for (const Word &w : line.words) {
        int column = -1;
        for (int c = 0; c < starts.size(); ++c) {
            if (w.xMin >= starts.at(c) - slack)
                column = c;
        }
        if (column >= 0)
            cells[column] << w.text;
    }
    QStringList out;
    for (const QStringList &cell : cells)
        out << cell.join(QLatin1Char(' '));
    return out;
}

// The left end of the first word of `line` that reads `text`; -1 when none does.
inline double xOf(const Line &line, const QString &text)
{
    for (const Word &w : line.words) {
        if (w.text == text)
            return w.xMin;
    }
    return -1.0;
}

} // namespace PdfWords
