/*
 * Chooses a printer and prints lines of TAB-separated fields in aligned columns. printLines has
 * layoutLines measure the whole document, reduces the type until the width fits or a limit is
 * reached, and then paints line by line over as many pages as needed. The measuring must use the
 * printer's own metrics, because the column positions are used directly as painting coordinates.
 * drawLine is a separate way to draw a single line, with evenly spaced tab stops instead of
 * measured columns.
 */
#include "toolwindow/ToolPrinter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace ToolPrinter {

namespace {

// The smallest type a wide document is printed in, in points.
constexpr double kSmallestType = 2.0;

// The static inside the function gives one chooser for the whole process, created at first use.
PrinterChooser &chooserSlot()
{
    static PrinterChooser chooser;
    return chooser;
}

} // namespace

bool choosePrinter(QPrinter &printer, QWidget *parent)
{
    // A chooser that has been set replaces the dialog entirely, and its answer is returned as it
    // is.
    if (chooserSlot())
        return chooserSlot()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void setPrinterChooser(PrinterChooser chooser)
{
    chooserSlot() = std::move(chooser);
}

PrinterChooser pdfChooser(const QString &path)
{
    // The path is captured by value because the chooser is called after this function has
    // returned. An empty path answers false, as a cancelled dialog does, and leaves the printer
    // untouched.
    return [path](QPrinter &printer, QWidget *) {
        if (path.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    };
}

void drawLine(QPainter &p, const QRectF &rect, const QString &line, double tabStop)
{
    // Each TAB-separated field is drawn on its own: a text that ends just short of a tab
    // stop would otherwise be followed by a TAB of no width, and two fields would read
    // as one ("Min Elevation: 0Max Elevation: 90").
    const QFontMetricsF fm(p.font(), p.device());
    const double blank = fm.horizontalAdvance(QLatin1Char(' '));
    const double stop = tabStop > 0.0 ? tabStop : 8 * fm.averageCharWidth();
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    double x = 0.0;
    const QStringList fields = line.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // Adding a blank before rounding up guarantees a visible gap. With stops every 80 and a
        // blank of 4, a field ending at 70 is followed at 80, but one ending at 78 is followed at
        // 160.
        if (i > 0)
            x = std::ceil((x + blank) / stop) * stop;
        const QString &field = fields.at(i);
        // An empty field draws nothing, yet its TAB has already moved x to the next stop.
        if (field.isEmpty())
            continue;
        p.drawText(
            QRectF(rect.left() + x, rect.top(), std::max(0.0, rect.width() - x), rect.height()),
            field, option);
        x += fm.horizontalAdvance(field);
    }
}

Layout layoutLines(const QStringList &lines, const QFontMetricsF &metrics)
{
    Layout layout;
    // The pair comes first in the pattern, so CR LF counts as one line end and not two.
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\r|\\n"));
    for (const QString &line : lines)
        layout.lines << line.split(lineEnd);
    // Runs parallel to the lines; the entry of a blank line stays empty.
    layout.columns.resize(layout.lines.size());

    const double gap = 2 * metrics.horizontalAdvance(QLatin1Char(' '));
    // Trailing blanks are left out, so fields padded to a fixed width do not widen their column.
    const auto usedWidth = [&metrics](const QString &field) {
        qsizetype end = field.size();
        while (end > 0 && field.at(end - 1) == u' ')
            --end;
        return metrics.horizontalAdvance(field.left(end));
    };
    const auto isEmptyLine = [](const QString &line) { return line.trimmed().isEmpty(); };

    qsizetype first = 0;
    while (first < layout.lines.size()) {
        if (isEmptyLine(layout.lines.at(first))) {
            ++first;
            continue;
        }
        // Columns are aligned within a run of non-blank lines, so a heading set off by a blank
        // line does not affect the table below it.
        qsizetype end = first;
        while (end < layout.lines.size() && !isEmptyLine(layout.lines.at(end)))
            ++end;
        QVector<QStringList> fields;
        qsizetype most = 0;
        for (qsizetype l = first; l < end; ++l) {
            fields << layout.lines.at(l).split(QLatin1Char('\t'));
            most = std::max(most, fields.last().size());
        }
        QVector<double> columns(most, 0.0);
        for (qsizetype c = 1; c < most; ++c) {
            double widest = 0.0;
            for (const QStringList &f : fields) {
                // Only a field with another one after it counts, so a long last field does not
                // push later columns to the right.
                if (f.size() > c)
                    widest = std::max(widest, usedWidth(f.at(c - 1)));
            }
            // With a gap of 8 and widest fields of 50 and 30, the columns start at 0, 58 and 96.
            columns[c] = columns[c - 1] + widest + gap;
        }
        for (qsizetype l = first; l < end; ++l) {
            const QStringList &f = fields.at(l - first);
            layout.columns[l] = columns.mid(0, f.size());
            // split returns at least one field, so the index is never negative.
            layout.width = std::max(layout.width, columns.at(f.size() - 1) + usedWidth(f.last()));
        }
        first = end;
    }
    return layout;
}

bool printLines(QPrinter &printer, const QStringList &lines, QString *error)
{
    QPainter p;
    if (!p.begin(&printer)) {
        if (error)
            *error = QStringLiteral("The printer could not be started.");
        return false;
    }
    const QRectF page = p.viewport();
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    Layout layout = layoutLines(lines, QFontMetricsF(font, &printer));
    // A document wider than the page comes out in a smaller type rather than cut off;
    // glyph widths do not scale exactly with the size, so the fit is checked again.
    for (int tries = 0; tries < 4 && layout.width > page.width(); ++tries) {
        // A layout 1200 wide on a page of 1000 takes 9 points to 9 * 1000 / 1200 * 0.98 = 7.35;
        // the factor 0.98 leaves a small margin. After four tries, printing goes on with the size
        // reached.
        font.setPointSizeF(
            std::max(kSmallestType, font.pointSizeF() * page.width() / layout.width * 0.98));
        layout = layoutLines(lines, QFontMetricsF(font, &printer));
    }
    p.setFont(font);
    const QFontMetricsF fm(font, &printer);
    const double lineHeight = fm.lineSpacing();
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    double y = 0.0;
    for (qsizetype l = 0; l < layout.lines.size(); ++l) {
        // The test on y lets a page shorter than one line still take a line, instead of being left
        // blank.
        if (y + lineHeight > page.height() && y > 0.0) {
            if (!printer.newPage()) {
                if (error)
                    *error = QStringLiteral("A new page could not be begun.");
                p.end();
                return false;
            }
            y = 0.0;
        }
        const QStringList fields = layout.lines.at(l).split(QLatin1Char('\t'));
        const QVector<double> &columns = layout.columns.at(l);
        // A blank line has no columns, so nothing is drawn for it, but y still advances below.
        for (qsizetype i = 0; i < fields.size() && i < columns.size(); ++i) {
            if (fields.at(i).isEmpty())
                continue;
            const double x = columns.at(i);
            p.drawText(QRectF(x, y, std::max(0.0, page.width() - x), lineHeight), fields.at(i),
                       option);
        }
        y += lineHeight;
    }
    return p.end();
}

} // namespace ToolPrinter
