// Printing from the tool windows into PDF files, and the text files of their tables.
#include "PdfWords.h"
#include "QtPrinting.h"
#include "toolwindow/PictureBox.h"
#include "toolwindow/TextTableFile.h"
#include "toolwindow/ToolPrinter.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int pageCount(const QByteArray &pdf)
{
    return static_cast<int>(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") +
                            pdf.count("/Type /Page "));
}

struct PrinterReset
{
    ~PrinterReset() { ToolPrinter::setPrinterChooser({}); }
};

TEST(ToolPrinter, ChooserDecidesAndLinesBecomePages)
{
    PrinterReset reset;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));

    ToolPrinter::setPrinterChooser(ToolPrinter::pdfChooser(QString()));
    QPrinter cancelled;
    EXPECT_FALSE(ToolPrinter::choosePrinter(cancelled));

    ToolPrinter::setPrinterChooser(ToolPrinter::pdfChooser(pdf));
    QPrinter printer;
    ASSERT_TRUE(ToolPrinter::choosePrinter(printer));
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("\tRow %1\tAZ = 180.0\tEL= 45.0").arg(i);
    QString error;
    ASSERT_TRUE(ToolPrinter::printLines(printer, lines, &error)) << error.toStdString();
    const QByteArray bytes = readAll(pdf);
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GE(pageCount(bytes), 2) << "200 lines fill more than one page";

    const QString one = dir.filePath(QStringLiteral("one.pdf"));
    QPrinter small;
    ToolPrinter::pdfChooser(one)(small, nullptr);
    ASSERT_TRUE(ToolPrinter::printLines(small, {QStringLiteral("only")}));
    EXPECT_EQ(pageCount(readAll(one)), 1);
}

// A TAB always moves at least one blank: a field that ends a little short of a tab stop
// does not run into the next ("Min Elevation: 0Max Elevation: 90").
TEST(ToolPrinter, EveryTabMovesAtLeastOneBlank)
{
    // Fields in a large type, placed to fractions of a dot as on a printer's page.
    QImage image(8000, 200, QImage::Format_RGB32);
    QFont font(QStringLiteral("DejaVu Sans"), 48);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF fm(font, &image);
    const double stop = 8 * fm.averageCharWidth();
    const double blank = fm.horizontalAdvance(QLatin1Char(' '));
    // A first field whose text ends closer to a tab stop than a third of a blank.
    QString field;
    for (int dots = 0; dots < 60 && field.isEmpty(); ++dots) {
        for (int is = 0; is < 30 && field.isEmpty(); ++is) {
            const QString t =
                QStringLiteral("Min Elevation: 0") + QString(is, u'i') + QString(dots, u'.');
            const double rest = stop - std::fmod(fm.horizontalAdvance(t), stop);
            if (rest > 0.02 * blank && rest < 0.3 * blank)
                field = t;
        }
    }
    ASSERT_FALSE(field.isEmpty());

    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    ToolPrinter::drawLine(p, QRectF(0, 0, image.width(), image.height()),
                          QStringLiteral("\t") + field + QStringLiteral("\tMax Elevation: 90"),
                          stop);
    p.end();
    // The first TAB goes to the first stop; after the field a blank's width stays clear.
    const double fieldEnd = stop + fm.horizontalAdvance(field);
    int inked = 0;
    for (int x = static_cast<int>(std::ceil(fieldEnd)) + 2; x < fieldEnd + blank - 2; ++x) {
        for (int y = 0; y < image.height(); ++y)
            inked += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_EQ(inked, 0) << "ink within a blank after \"" << field.toStdString() << "\"";
    // And the next field is printed.
    int after = 0;
    for (int x = static_cast<int>(fieldEnd + blank); x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            after += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(after, 0);
}

// How the fields of printed lines are laid out: a table's cells line up under their
// headings whatever their lengths; the last field of a line (a title, an underline)
// widens nothing; an empty line starts a new table; blanks at a field's end take no
// room; a CR or LF inside a line makes two printed lines.
TEST(ToolPrinter, FieldsOfABlockLineUpInColumns)
{
    QImage device(10, 10, QImage::Format_RGB32);
    const QFontMetricsF fm(QFont(QStringLiteral("DejaVu Sans"), 9), &device);
    const double gap = 2 * fm.horizontalAdvance(QLatin1Char(' '));
    const auto w = [&fm](const char *text) { return fm.horizontalAdvance(QLatin1String(text)); };

    const ToolPrinter::Layout table = ToolPrinter::layoutLines(
        {"\tName\tRA\tFlux", "\tA much longer name\t1.5\t2", "\tB\t12.25\t"}, fm);
    ASSERT_EQ(table.lines.size(), 3);
    for (const auto &columns : table.columns) {
        ASSERT_GE(columns.size(), 3);
        EXPECT_DOUBLE_EQ(columns[1], gap);
        EXPECT_DOUBLE_EQ(columns[2], gap + w("A much longer name") + gap);
    }
    EXPECT_DOUBLE_EQ(table.columns[0][3], table.columns[0][2] + w("12.25") + gap);
    EXPECT_DOUBLE_EQ(table.columns[2][3], table.columns[0][3]);

    const ToolPrinter::Layout titled = ToolPrinter::layoutLines(
        {"\tA title that is much wider than the table", "\tA\tB", "\tA       \tD"}, fm);
    EXPECT_DOUBLE_EQ(titled.columns[1][2], gap + w("A") + gap) << "the title widens nothing";
    EXPECT_DOUBLE_EQ(titled.columns[2][2], titled.columns[1][2]) << "end blanks take no room";
    EXPECT_DOUBLE_EQ(titled.width, gap + w("A title that is much wider than the table"));

    const ToolPrinter::Layout blocks =
        ToolPrinter::layoutLines({"\tA long first field\tX", "", "\tA\tB"}, fm);
    EXPECT_DOUBLE_EQ(blocks.columns[2][2], gap + w("A") + gap) << "a new block after the gap";
    EXPECT_TRUE(blocks.columns[1].isEmpty());

    const ToolPrinter::Layout split = ToolPrinter::layoutLines({"one\r\ntwo\rthree\nfour"}, fm);
    EXPECT_EQ(split.lines, (QStringList{"one", "two", "three", "four"}));
}

// A document wider than the page is printed in a smaller type: nothing runs off it.
TEST(ToolPrinter, AWideDocumentFitsThePage)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    QPrinter printer;
    ToolPrinter::pdfChooser(pdf)(printer, nullptr);
    QStringList lines{QStringLiteral("\t") + QString(150, QLatin1Char('W'))};
    ASSERT_TRUE(ToolPrinter::printLines(printer, lines));
    QString why;
    const QVector<PdfWords::Word> words = PdfWords::read(pdf, &why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    ASSERT_EQ(words.size(), 1);
    EXPECT_EQ(words[0].text, QString(150, QLatin1Char('W')));
    EXPECT_LE(words[0].xMax, PdfWords::pageWidth(pdf));
}

TEST(ToolPrinter, PictureGoesOnAPage)
{
    QTemporaryDir dir;
    PictureBox pic;
    pic.resize(100, 50);
    pic.Cls();
    QPrinter printer;
    ToolPrinter::pdfChooser(dir.filePath(QStringLiteral("pic.pdf")))(printer, nullptr);
    ASSERT_TRUE(pic.printPicture(printer));
    EXPECT_TRUE(readAll(dir.filePath(QStringLiteral("pic.pdf"))).startsWith("%PDF"));
}

TEST(TextTableFile, LinesEndInCrLfInTheCodePageAndReplaceTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and longer content\r\n");
    }
    QString error;
    ASSERT_TRUE(TextTableFile::saveLines(
        path, {QStringLiteral("a\tb"), QString(), QStringLiteral("caf\u00e9")}, &error));
    EXPECT_EQ(readAll(path), QByteArray("a\tb\r\n\r\ncaf\xe9\r\n"));

    EXPECT_FALSE(TextTableFile::saveLines(dir.filePath(QStringLiteral("no/such/t.txt")),
                                          {QStringLiteral("x")}, &error));
    EXPECT_FALSE(error.isEmpty());

    EXPECT_EQ(TextTableFile::padRight(QStringLiteral("ab"), 8), QStringLiteral("ab      "));
    EXPECT_EQ(TextTableFile::padRight(QStringLiteral("abcdefghij"), 8),
              QStringLiteral("abcdefghij"));
}

} // namespace
