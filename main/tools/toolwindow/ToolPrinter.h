#pragma once
// Printing from the tool windows: the printer dialog (replaceable, so tests print to a
// PDF file without a dialog) and documents of text lines.
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QFontMetricsF;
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

// Where the TAB-separated fields of a printed document stand. Lines are laid out in
// blocks (runs of lines without an empty line between them): field i of every line of a
// block starts at the block's column i, and column i lies a gap beyond the widest field
// i - 1 of the lines that go on past it, so a table's cells stand under their headings
// whatever their lengths. The last field of a line does not widen the block's columns
// (a title or an underline beside a table leaves the table where it is). Blanks at the
// end of a field take no room. A CR or LF inside a line starts a new printed line.
struct Layout
{
    QStringList lines;                // the printed lines, one per row of text
    QVector<QVector<double>> columns; // for each printed line, where its fields start
    double width = 0.0;               // right end of the widest line
};
Layout layoutLines(const QStringList &lines, const QFontMetricsF &metrics);

// Prints the lines as a text document, one line under the other, on as many pages as
// they need, with the fields laid out as layoutLines lays them out. A document wider
// than the page is printed in a smaller type, so that nothing runs off the page.
// False, with `error` set, when the printer cannot be started or a page cannot be begun.
bool printLines(QPrinter &printer, const QStringList &lines, QString *error = nullptr);

} // namespace ToolPrinter
