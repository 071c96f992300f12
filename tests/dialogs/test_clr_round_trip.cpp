// A colour scheme file written by the colour editor and read by the map's loader.
#include "dialogs/ColorScheme.h"
#include "skymap/layers/background/ColorScheme.h"

#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Checks that a colour scheme written through ColorSchemeFile comes back unchanged through
// SkyMap::readColorScheme, so that both sides keep to one file format. scheme() builds the test
// data, the first test sends it through a real file in a temporary folder, and the second compares
// the written key order with SkyMap::kColorSchemeKeys. The writer's ::ColorScheme and the reader's
// SkyMap::ColorScheme are compared field by field.
struct RoundTripCase
{
    const char *picture;
    ::ColorScheme scheme;
};

::ColorScheme scheme(qint32 base, bool sourceFill, bool pulsarFill)
{
    ::ColorScheme s;
    // The offsets differ from field to field, so two swapped colours show up as a mismatch. With
    // base 16777200 the largest is 16777209, still below 16777215, the highest ordinary colour.
    s.SourceColor = base + 1;
    s.PulsarColor = base + 2;
    s.GridColor = base + 3;
    s.BeamColor = -2147483633; // button face
    s.MeridianColor = base + 5;
    s.GalacticEquatorColor = base + 6;
    s.HorizonColor = -2147483640; // window text
    s.BlankScreenColor = base + 8;
    s.EclipticColor = base + 9;
    s.ConstellationColor = -2147483648 + 13; // highlight, the lowest system colour numbers
    s.SourceFill = sourceFill;
    s.PulsarFill = pulsarFill;
    return s;
}

TEST(ColorSchemeRoundTrip, EveryColourSurvivesTheMapsReader)
{
    const RoundTripCase cases[] = {
        {"sky.gif", scheme(0, true, false)},
        {"408MHz map.jpeg", scheme(16777200, false, true)},
        {"  padded.png  ", scheme(65280, true, true)},
    };
    QTemporaryDir dir;
    for (const RoundTripCase &c : cases) {
        const QString picture = dir.filePath(QString::fromUtf8(c.picture));
        // The name loses its outer blanks and then its last three characters, so "408MHz map.jpeg"
        // leads to "408MHz map.jCLR". The blanks before "padded" stay, because the folder path
        // stands in front of them. The test never creates the picture itself.
        const QString path = ColorSchemeFile::fileNameFor(picture);
        QString error;
        ASSERT_TRUE(ColorSchemeFile::write(path, c.scheme, picture, &error)) << error.toStdString();
        const SkyMap::ColorSchemeRead read = SkyMap::readColorScheme(path);
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        const SkyMap::ColorScheme &got = read.scheme;
        const ::ColorScheme &want = c.scheme;
        EXPECT_EQ(got.SourceColor, want.SourceColor) << c.picture;
        EXPECT_EQ(got.PulsarColor, want.PulsarColor) << c.picture;
        EXPECT_EQ(got.GridColor, want.GridColor) << c.picture;
        EXPECT_EQ(got.BeamColor, want.BeamColor) << c.picture;
        EXPECT_EQ(got.MeridianColor, want.MeridianColor) << c.picture;
        EXPECT_EQ(got.GalacticEquatorColor, want.GalacticEquatorColor) << c.picture;
        EXPECT_EQ(got.HorizonColor, want.HorizonColor) << c.picture;
        EXPECT_EQ(got.BlankScreenColor, want.BlankScreenColor) << c.picture;
        EXPECT_EQ(got.EclipticColor, want.EclipticColor) << c.picture;
        EXPECT_EQ(got.ConstellationColor, want.ConstellationColor) << c.picture;
        EXPECT_EQ(got.SourceFill, want.SourceFill) << c.picture;
        EXPECT_EQ(got.PulsarFill, want.PulsarFill) << c.picture;
    }
}

TEST(ColorSchemeRoundTrip, WriterUsesTheReadersKeyOrder)
{
    const QString text =
        QString::fromLatin1(ColorSchemeFile::fileBytes(scheme(0, false, false), "x.gif"));
    // The text ends with a line end, so without SkipEmptyParts an empty fourteenth part would
    // break the count of 13.
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 13);
    for (size_t i = 0; i < SkyMap::kColorSchemeKeys.size(); ++i)
        EXPECT_TRUE(lines.at(static_cast<qsizetype>(i) + 1)
                        .startsWith(QString::fromLatin1(SkyMap::kColorSchemeKeys[i]) + " = "))
            << lines.at(static_cast<qsizetype>(i) + 1).toStdString();
}

} // namespace
