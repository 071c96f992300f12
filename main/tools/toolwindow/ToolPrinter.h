#pragma once
// Printing from the tool windows: the printer dialog (replaceable, so tests print to a
// PDF file without a dialog) and documents of text lines.
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;
class QPrinter;
class QRectF;
class QWidget;

namespace ToolPrinter {

// Shows the printer dialog for `printer`; true when the user chose to print, false when
// the dialog was cancelled.
using PrinterChooser = std::function<bool(QPrinter &printer, QWidget *parent)>;
bool choosePrinter(QPrinter &printer, QWidget *parent = nullptr);
// Replaces the dialog for the whole process (an empty chooser brings the dialog back).
void setPrinterChooser(PrinterChooser chooser);
// A chooser that answers at once: into a PDF file at `path`, or cancelled when `path` is
// empty.
PrinterChooser pdfChooser(const QString &path);

// Draws one printed line into `rect` with the painter's font. A TAB moves to the next
// tab stop (every `tabStop` device units) that lies at least one blank beyond the text
// before it, so fields never run together.
void drawLine(QPainter &p, const QRectF &rect, const QString &line, double tabStop);

// Prints the lines as a text document, one line under the other, on as many pages as
// they need. A TAB moves as drawLine moves it, with a tab stop every eight average
// character widths.
// False, with `error` set, when the printer cannot be started or a page cannot be begun.
bool printLines(QPrinter &printer, const QStringList &lines, QString *error = nullptr);

} // namespace ToolPrinter
