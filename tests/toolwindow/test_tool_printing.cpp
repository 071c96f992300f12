// Printing from the tool windows into PDF files, and the text files of their tables.
#include "toolwindow/PictureBox.h"
#include "toolwindow/TextTableFile.h"
#include "toolwindow/ToolPrinter.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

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
