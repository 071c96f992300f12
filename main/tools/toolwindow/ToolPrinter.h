#pragma once
// Printing from the tool windows: the printer dialog (replaceable, so tests print to a
// PDF file without a dialog) and documents of text lines.
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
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

// Prints the lines as a text document, one line under the other, on as many pages as
// they need. A TAB moves to the next tab stop (every eight average character widths).
// False, with `error` set, when the printer cannot be started or a page cannot be begun.
bool printLines(QPrinter &printer, const QStringList &lines, QString *error = nullptr);

} // namespace ToolPrinter
