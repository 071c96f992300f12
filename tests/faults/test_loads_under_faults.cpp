// Loads of damaged files: a good load, then a damaged one; the state of the program and
// the files on disk are checked unchanged, and the damage is told.
#include "catalog/FixedRecordFile.h"
#include "catalog/PulsarCatalog.h"
#include "catalog/SourceCatalog.h"
#include "catalog/SourceRecord.h"
#include "catalog/StarCatalog.h"
#include "dialogs/ColorScheme.h"
#include "platform/Prompter.h"
#include "skymap/layers/background/BackgroundFiles.h"
#include "skymap/layers/background/ColorScheme.h"
#include "skymap/layers/background/HltFile.h"
#include "skymap/layers/dome/DomeColorReference.h"
#include "text/NumberText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

class LoadsUnderFaults : public testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(m_dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    Platform::ScriptedPrompter prompts;

private:
    QTemporaryDir m_dir;
};

Catalog::SourceRecord source(double ra, double dec)
{
    Catalog::SourceRecord r;
    r.RA = ra;
    r.Dec = dec;
    r.Epoch = 2000.0;
    return r;
}

QByteArray sourceFile(int records)
{
    QByteArray out;
    for (int i = 0; i < records; ++i)
        out += source(1.0 + i, 10.0 + i).encode();
    return out;
}

} // namespace

// With inserted, unsaved sources, choosing a damaged catalogue from the menu keeps the
// table, its modified flag and its file names, so the close-time save still has them.
TEST_F(LoadsUnderFaults, DamagedSourceCatalogueFromTheMenuKeepsInsertedSources)
{
    const QString good = write("good.dat", sourceFile(2));
    Catalog::SourceCatalog cat;
    QString caption;
    cat.hooks.setSourceMenuCaption = [&](const QString &c) { caption = c; };
    cat.Sourcefile = good;
    ASSERT_TRUE(cat.LoadSources(good));
    ASSERT_EQ(cat.InsertSourceRecord(source(1.5, 20.0)), 2);
    ASSERT_TRUE(cat.SourceFileModified);
    const QVector<Catalog::SourceRecord> before = cat.Sources;

    // An empty file says nothing (as at start-up); a short one tells its partial record.
    const struct
    {
        const char *name;
        QByteArray bytes;
        int messages;
    } damaged[] = {{"empty.dat", {}, 0}, {"short.dat", QByteArray(200, '\x7f'), 1}};
    for (const auto &d : damaged) {
        const QString path = write(d.name, d.bytes);
        const qsizetype told = prompts.messages().size();
        prompts.answer(path);
        cat.mnuSourceFileClick();
        EXPECT_EQ(prompts.messages().size(), told + d.messages) << d.name;
        EXPECT_EQ(cat.Sources.size(), 3) << d.name;
        EXPECT_EQ(Catalog::encodeRecords(cat.Sources), Catalog::encodeRecords(before)) << d.name;
        EXPECT_TRUE(cat.SourceFileModified) << d.name;
        EXPECT_TRUE(cat.SourceFileLoaded) << d.name;
        EXPECT_EQ(cat.LoadedSourceFile, good) << d.name;
        EXPECT_EQ(cat.Sourcefile, good) << d.name;
        EXPECT_TRUE(caption.isEmpty()) << d.name;
        EXPECT_EQ(bytesOf(path), d.bytes) << d.name;
    }
    // A missing file too, silently as at start-up.
    EXPECT_FALSE(cat.LoadSources(QDir(QDir::tempPath()).filePath(QStringLiteral("no/such.dat"))));
    EXPECT_EQ(Catalog::encodeRecords(cat.Sources), Catalog::encodeRecords(before));
    EXPECT_EQ(bytesOf(good), sourceFile(2));

    // The close-time save writes the three sources.
    const QString saved = write("saved.dat", {});
    ASSERT_TRUE(cat.SaveSrcCatAs(saved));
    EXPECT_EQ(bytesOf(saved).size(), 3 * Catalog::SourceRecord::kLength);
}

TEST_F(LoadsUnderFaults, DamagedPulsarFileKeepsThePulsarsLoaded)
{
    Catalog::PulsarRecord p;
    p.JName = QStringLiteral("J0002+6216").leftJustified(15, u' ');
    p.RAHours = 0.05;
    p.DecDeg = 62.3;
    const QString good = write("good.psr", p.encode() + p.encode());
    Catalog::PulsarCatalog cat;
    cat.hooks.checkVersion = [] { return QString(); };
    ASSERT_TRUE(cat.LoadPulsars(good));
    ASSERT_EQ(cat.Pulsars.size(), 2);

    for (const QByteArray &bytes : {QByteArray(), QByteArray(60, 'x')}) {
        const QString bad = write("bad.psr", bytes);
        const qsizetype told = prompts.messages().size();
        EXPECT_FALSE(cat.LoadPulsars(bad));
        // The partial record of the short file is told; the empty one says nothing.
        EXPECT_EQ(prompts.messages().size(), told + (bytes.isEmpty() ? 0 : 1));
        EXPECT_EQ(cat.Pulsars.size(), 2);
        EXPECT_TRUE(cat.PulsarFileLoaded);
        EXPECT_EQ(cat.Pulsars[1].JName, p.JName);
    }
    EXPECT_FALSE(cat.LoadPulsars(QStringLiteral("/no/such/file.psr")));
    EXPECT_EQ(cat.Pulsars.size(), 2);
}

TEST_F(LoadsUnderFaults, StarFileFollowsTheRecordCountRuleAndKeepsStarsOnDamage)
{
    auto star = [](float ra, float mag) {
        Catalog::StarRecord s;
        s.RA = ra;
        s.Dec = 10.0f;
        s.Magnitude = mag;
        return s.encode();
    };
    Catalog::StarCatalog cat;
    cat.LoadStars(write("good.dst", star(1, 1) + star(2, 2) + star(3, 3)));
    ASSERT_EQ(cat.Stars.size(), 3);
    EXPECT_TRUE(prompts.messages().isEmpty());

    // A partial last record: told as for the other record files, the whole ones load.
    cat.LoadStars(write("tail.dst", star(4, 1) + star(5, 2) + QByteArray(50, '\x01')));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("partial record of 50 bytes")));
    ASSERT_EQ(cat.Stars.size(), 2);
    EXPECT_EQ(cat.Stars[1].RA, 5.0f);

    // Empty (silent) or shorter than one record (its partial record told): the stars stay.
    for (const QByteArray &bytes : {QByteArray(), QByteArray(119, '\x01')}) {
        const qsizetype told = prompts.messages().size();
        cat.LoadStars(write("bad.dst", bytes));
        EXPECT_EQ(prompts.messages().size(), told + (bytes.isEmpty() ? 0 : 1));
        ASSERT_EQ(cat.Stars.size(), 2);
        EXPECT_EQ(cat.Stars[0].RA, 4.0f);
    }
    // Missing: silent, and the stars stay.
    const qsizetype told = prompts.messages().size();
    cat.LoadStars(QStringLiteral("/no/such/star.dst"));
    EXPECT_EQ(prompts.messages().size(), told);
    EXPECT_EQ(cat.Stars.size(), 2);
}

TEST_F(LoadsUnderFaults, DamagedConstellationFiguresKeepTheFiguresLoaded)
{
    QByteArray extract;
    for (int n = 1; n <= Catalog::StarCatalog::kBrightStars; ++n)
        extract += QByteArray::number(n) + "\t" + QByteArray::number(n % 24) + "\t" +
                   QByteArray::number(n % 90) + "\r\n";
    const QString bsc = write("BSC5_Extract.txt", extract);
    Catalog::StarCatalog cat;
    cat.LoadConstellations(bsc, write("good.txt", "Orion\r\n5,7,9;\r\n"));
    ASSERT_EQ(cat.ConstellationLines.size(), 3);
    const QVector<Catalog::ConstellationSegment> before = cat.ConstellationLines;

    const QByteArray damaged[] = {"", "1,2;\r\n3;\r\n", "1,99999;\r\n"};
    for (const QByteArray &bytes : damaged) {
        const qsizetype told = prompts.messages().size();
        cat.LoadConstellations(bsc, write("bad.txt", bytes));
        EXPECT_EQ(prompts.messages().size(), told + 1) << bytes.constData();
        ASSERT_EQ(cat.ConstellationLines.size(), before.size()) << bytes.constData();
        EXPECT_EQ(cat.ConstellationLines[1].RA1, before[1].RA1);
        EXPECT_EQ(cat.ConstellationLines[2].Dec2, before[2].Dec2);
    }
    // A short extract too.
    cat.LoadConstellations(write("short.txt", "1\t2\t3\r\n"), write("good2.txt", "1,2;\r\n"));
    EXPECT_EQ(cat.ConstellationLines.size(), before.size());
}

TEST_F(LoadsUnderFaults, EmptyOrShortColourReferenceIsRefusedAndKeepsTheSamples)
{
    SkyMap::DomeColorReference made;
    made.set(10, 20, 0x00FF00);
    const QString good = write("m.RDC", {});
    ASSERT_TRUE(made.write(good));
    SkyMap::DomeColorReference ref;
    ASSERT_TRUE(ref.LoadRADECColors(good));
    ASSERT_EQ(ref.at(10, 20), 0x00FF00);
    for (const QByteArray &bytes :
         {QByteArray(), QByteArray(100, '\0'), bytesOf(good).left(SkyMap::DomeColorReference::kFileBytes - 1)}) {
        const QString bad = write("bad.RDC", bytes);
        QString error;
        EXPECT_FALSE(ref.LoadRADECColors(bad, &error)) << bytes.size();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ref.at(10, 20), 0x00FF00) << bytes.size();
        EXPECT_EQ(ref.at(0, 0), 0) << bytes.size();
    }
}

// A damaged temperature map that claims a huge header is refused at once, and the
// unit scan of a real one does not yield to the event loop per character.
TEST_F(LoadsUnderFaults, HugeTemperatureMapHeaderIsRefusedQuickly)
{
    QByteArray bytes(4, '\0');
    const qint32 claimed = 512 * 1024 * 1024;
    std::memcpy(bytes.data(), &claimed, 4);
    bytes += QByteArray(SkyMap::kMaxHltHeaderBytes + 16, 'A');
    const QString path = write("huge.HLT", bytes);
    const SkyMap::HltReadResult r = SkyMap::readHltFile(path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorNumber, SkyMap::kErrBadFileFormat);

    // One over the cap, with the values present: still refused.
    const QString header(SkyMap::kMaxHltHeaderBytes + 1, u'A');
    const QString over = write("over.HLT", SkyMap::encodeHlt(header, QByteArray(SkyMap::kHltValueBytes, '\0')));
    EXPECT_EQ(SkyMap::readHltFile(over).errorNumber, SkyMap::kErrBadFileFormat);

    // A header at the cap reads, and its unit scan is one search.
    QString atCap = QStringLiteral("BUNIT") + QString(SkyMap::kMaxHltHeaderBytes - 20, u' ') +
                    QStringLiteral("= 'K'\r\n");
    const SkyMap::UnitCaption caption = SkyMap::unitCaptionOf(atCap);
    EXPECT_EQ(caption.caption, QStringLiteral("'K'"));
}

// A picture name with a line break or ",Key=" in it: the scheme file written for it
// reads back to exactly its own colours, the name item taken once and never as a colour.
TEST_F(LoadsUnderFaults, ColourSchemeOfAnAwkwardPictureNameReadsBack)
{
    ColorScheme scheme;
    scheme.SourceColor = 111;
    scheme.BeamColor = 222;
    scheme.PulsarFill = true;
    const QString names[] = {QStringLiteral("C:\\Sky\\a,SourceColor=255,b.bmp"),
                             QStringLiteral("sky\r\nBeamColor = 7\r\n.bmp"),
                             QStringLiteral("\"quoted\",PulsarFill=False.bmp"),
                             QStringLiteral("plain.bmp")};
    for (const QString &name : names) {
        const QByteArray bytes = ColorSchemeFile::fileBytes(scheme, name);
        const SkyMap::ColorSchemeRead back = SkyMap::parseColorScheme(bytes);
        ASSERT_TRUE(back.ok) << name.toStdString() << back.error.toStdString();
        EXPECT_EQ(back.scheme.SourceColor, 111) << name.toStdString();
        EXPECT_EQ(back.scheme.BeamColor, 222) << name.toStdString();
        EXPECT_EQ(back.scheme.PulsarFill, true) << name.toStdString();
        EXPECT_EQ(bytes.count("\r\n"), 13) << name.toStdString();
    }
    EXPECT_TRUE(ColorSchemeFile::fileBytes(scheme, QStringLiteral("plain.bmp"))
                    .startsWith("Color Scheme for plain.bmp\r\n"));
}

// Every text the number writer produces reads back, at both ends of the double range.
TEST(NumberTextLimits, EveryWrittenTextReadsBack)
{
    const double values[] = {DBL_MAX,
                             -DBL_MAX,
                             std::nextafter(DBL_MAX, 0.0),
                             1.797693134862315e308,
                             DBL_MIN,
                             -DBL_MIN,
                             std::numeric_limits<double>::denorm_min(),
                             1e-310,
                             -4.9e-320,
                             1e300,
                             1.5,
                             -0.25};
    for (const double v : values) {
        const QString text = PlainNumberText(v);
        const double back = LeadingNumber(text);
        EXPECT_TRUE(std::isfinite(back)) << text.toStdString();
        EXPECT_NE(back, 0.0) << text.toStdString();
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << text.toStdString();
        const double tolerance = std::abs(v) < DBL_MIN ? std::abs(v) * 0.02 : std::abs(v) * 1e-14;
        EXPECT_NEAR(back, v, tolerance) << text.toStdString();
        EXPECT_EQ(PlainNumberText(back), text) << text.toStdString();
    }
}
