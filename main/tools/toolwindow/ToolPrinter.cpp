#include "toolwindow/ToolPrinter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace ToolPrinter {

namespace {

PrinterChooser &chooserSlot()
{
    static PrinterChooser chooser;
    return chooser;
}

} // namespace

bool choosePrinter(QPrinter &printer, QWidget *parent)
{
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
        if (i > 0)
            x = std::ceil((x + blank) / stop) * stop;
        const QString &field = fields.at(i);
        if (field.isEmpty())
            continue;
        p.drawText(
            QRectF(rect.left() + x, rect.top(), std::max(0.0, rect.width() - x), rect.height()),
            field, option);
        x += fm.horizontalAdvance(field);
    }
}

bool printLines(QPrinter &printer, const QStringList &lines, QString *error)
{
    QPainter p;
    if (!p.begin(&printer)) {
        if (error)
            *error = QStringLiteral("The printer could not be started.");
        return false;
    }
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    p.setFont(font);
    const QFontMetricsF fm(font, &printer);
    const double tabStop = 8 * fm.averageCharWidth();
    const QRectF page = p.viewport();
    const double lineHeight = fm.lineSpacing();
    double y = 0.0;
    for (const QString &line : lines) {
        if (y + lineHeight > page.height() && y > 0.0) {
            if (!printer.newPage()) {
                if (error)
                    *error = QStringLiteral("A new page could not be begun.");
                p.end();
                return false;
            }
            y = 0.0;
        }
        drawLine(p, QRectF(0.0, y, page.width(), lineHeight), line, tabStop);
        y += lineHeight;
    }
    return p.end();
}

} // namespace ToolPrinter
