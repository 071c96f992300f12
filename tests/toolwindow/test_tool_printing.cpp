// Printing from the tool windows into PDF files, and the text files of their tables.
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
