#include "toolwindow/ToolPrinter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextOption>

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
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(8 * fm.averageCharWidth());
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
        p.drawText(QRectF(0.0, y, page.width(), lineHeight), line, option);
        y += lineHeight;
    }
    return p.end();
}

} // namespace ToolPrinter
