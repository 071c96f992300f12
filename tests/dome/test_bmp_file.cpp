// The plain bitmap reader against Qt's own: the same picture, pixel for pixel, for
// every plain layout (row padding, row order, a gap before the pixels, the resolution)
// and for the default background; every other file left to Qt's reader.
#include "skymap/layers/background/BmpFile.h"

#include "platform/ProgramFolder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace SkyMap;

namespace {

// A picture whose every pixel differs from its neighbours in each channel.
QImage testPicture(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y,
                         qRgb((x * 37 + y * 11) & 0xff, (x * 5 + y * 101 + 7) & 0xff,
                              (x * 251 + y * 3 + 129) & 0xff));
    return img;
}

QByteArray bmpBytes(const QImage &img)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    EXPECT_TRUE(writer.write(img)) << writer.errorString().toStdString();
    return bytes;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(bytes), bytes.size());
    return path;
}

// Qt's reading of the file, as the map took it before: 32-bit RGB.
QImage qtPicture(const QString &path, QString *error = nullptr)
{
    QImageReader reader(path);
    const QImage img = reader.read();
    if (error)
        *error = reader.errorString();
    return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

void expectSamePicture(const QImage &ours, const QImage &qt)
{
    ASSERT_FALSE(qt.isNull());
    ASSERT_EQ(ours.size(), qt.size());
    EXPECT_EQ(ours.format(), QImage::Format_RGB32);
    EXPECT_EQ(ours.dotsPerMeterX(), qt.dotsPerMeterX());
    EXPECT_EQ(ours.dotsPerMeterY(), qt.dotsPerMeterY());
    for (int y = 0; y < qt.height(); ++y)
        for (int x = 0; x < qt.width(); ++x)
            ASSERT_EQ(ours.pixel(x, y), qt.pixel(x, y)) << "at " << x << "," << y;
}

qint32 field(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

void setField(QByteArray &bytes, int at, qint32 value)
{
    qToLittleEndian<qint32>(value, bytes.data() + at);
}

// The same bitmap with its rows stored top row first (a negative height).
QByteArray topDown(const QByteArray &bottomUp)
{
    QByteArray out = bottomUp;
    const int offset = field(bottomUp, 10);
    const int width = field(bottomUp, 18);
    const int height = field(bottomUp, 22);
    const int rowBytes = (width * 3 + 3) & ~3;
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + offset + y * rowBytes,
                    bottomUp.constData() + offset + (height - 1 - y) * rowBytes,
                    static_cast<size_t>(rowBytes));
    setField(out, 22, -height);
    return out;
}

// The same bitmap with unused bytes between its headers and its pixels.
QByteArray withGap(const QByteArray &bmp, int gap)
{
    const int offset = field(bmp, 10);
    QByteArray out = bmp.left(offset) + QByteArray(gap, '\x5a') + bmp.mid(offset);
    setField(out, 10, offset + gap);
    setField(out, 2, static_cast<qint32>(out.size()));
    return out;
}

} // namespace

TEST(PlainBmp, GivesQtsPictureForEveryPlainLayout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        int width;
        int height;
        int dotsPerMeter; // 0: as the writer leaves it
        bool topDown;
        int gap;
    };
    // Widths 1..5 give every row padding; a height of 1 has a single row either way.
    const Case cases[] = {
        {1, 1, 0, false, 0},    {2, 3, 0, false, 0},      {3, 2, 2835, false, 0},
        {4, 4, 0, true, 0},     {5, 7, 3780, true, 0},    {13, 5, 0, false, 16},
        {7, 1, 11811, true, 3}, {1024, 512, 0, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " top-down " << c.topDown
                                        << " gap " << c.gap << " dpm " << c.dotsPerMeter);
        QImage source = testPicture(c.width, c.height);
        if (c.dotsPerMeter) {
            source.setDotsPerMeterX(c.dotsPerMeter);
            source.setDotsPerMeterY(c.dotsPerMeter + 1);
        }
        QByteArray bytes = bmpBytes(source);
        if (c.topDown)
            bytes = topDown(bytes);
        if (c.gap)
            bytes = withGap(bytes, c.gap);
        // The plain reader itself takes the file, not Qt's behind it.
        ASSERT_FALSE(decodePlainBmp(bytes).isNull());
        const QString path = writeFile(dir, QStringLiteral("case.bmp"), bytes);
        const QImage qt = qtPicture(path);
        expectSamePicture(readPicture(path), qt);
        EXPECT_EQ(qt, source.convertToFormat(QImage::Format_RGB32));
    }
}

TEST(PlainBmp, GivesQtsPictureOfTheDefaultBackground)
{
    const QString path =
        Platform::defaultDataFolder() + QStringLiteral("/Background/WMAP_V_61GHz.bmp");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    ASSERT_FALSE(decodePlainBmp(f.readAll()).isNull());
    expectSamePicture(readPicture(path), qtPicture(path));
}

TEST(PlainBmp, LeavesEveryOtherFileToQtsReader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage picture = testPicture(6, 4);
    const QByteArray plain = bmpBytes(picture);

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    QImage indexed = picture.convertToFormat(QImage::Format_Indexed8);
    QByteArray sixteenColours = plain;
    setField(sixteenColours, 46, 16); // a colour table is announced
    QByteArray compressed = plain;
    setField(compressed, 30, 1); // run-length encoded
    QByteArray pastTheEnd = plain;
    setField(pastTheEnd, 10, static_cast<qint32>(plain.size()) + 1);

    // Of a damaged file Qt may give a picture whose missing rows hold whatever its
    // memory held: only its size can be compared.
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool damaged;
    } cases[] = {
        {"cut.bmp", plain.left(plain.size() - 5), true},
        {"headers-only.bmp", plain.left(54), true},
        {"short.bmp", plain.left(20), true},
        {"empty.bmp", QByteArray(), true},
        {"offset.bmp", pastTheEnd, true},
        {"indexed.bmp", bmpBytes(indexed), false},
        {"argb.bmp", bmpBytes(picture.convertToFormat(QImage::Format_ARGB32)), false},
        {"table.bmp", sixteenColours, false},
        {"rle.bmp", compressed, false},
        {"png-named.bmp", png, false},
        {"picture.png", png, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(dir, QString::fromLatin1(c.name), c.bytes);
        const bool plainForm = !decodePlainBmp(c.bytes).isNull();
        QString qtError;
        const QImage qt = qtPicture(path, &qtError);
        QString ourError;
        const QImage ours = readPicture(path, &ourError);
        if (plainForm) {
            // A 24-bit picture Qt writes is plain; it must then read as Qt reads it.
            expectSamePicture(ours, qt);
            continue;
        }
        EXPECT_EQ(ours.isNull(), qt.isNull());
        if (qt.isNull())
            EXPECT_EQ(ourError, qtError);
        else if (c.damaged)
            EXPECT_EQ(ours.size(), qt.size());
        else
            expectSamePicture(ours.convertToFormat(QImage::Format_RGB32), qt);
    }
    // A file that is not there.
    QString error;
    EXPECT_TRUE(readPicture(dir.filePath(QStringLiteral("missing.bmp")), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}
