// The full map as the program wires it, at 1920 x 1080 with every layer on, the
// default catalogues and background, on a pinned clock: its pictures must stay the same
// to the last pixel whatever is done to make the redraw faster. The fingerprints below
// were taken from the straightforward redraw; on a mismatch the pictures are written
// beside the test binary for a look.
//
// The map's texts are drawn in whatever fonts fontconfig offers, and a desktop offers
// more than the installer puts there (Noto, Liberation, ...), which changes the pixels.
// So the map is drawn in a child copy of this program that sees the installer's fonts
// only.
#include "ChildCase.h"
#include "WindowFakes.h"

#include "window/FormMain.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"

#include "platform/Internet.h"
#include "platform/SettingsStore.h"
#include "skymap/MapView.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

using namespace Horizel;

namespace {

void setSetting(const char *key, const char *value)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key),
                          QString::fromLatin1(value));
}

// SHA-1 of the visible pixels, row by row (padding and the unused alpha byte left out).
QByteArray fingerprint(const QImage &picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray row(img.width() * 4, '\0');
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x];
            row[4 * x] = static_cast<char>(qRed(c));
            row[4 * x + 1] = static_cast<char>(qGreen(c));
            row[4 * x + 2] = static_cast<char>(qBlue(c));
            row[4 * x + 3] = 0;
        }
        hash.addData(row);
    }
    return hash.result().toHex();
}

void keepForALook(const QImage &img, const char *name)
{
    img.save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name));
}

// Fingerprints of the screen picture (with the beam) and of the buffer behind it.
constexpr const char *kScreen = "bfb087855313b82eed728f5227c4d0c8bb358ea3";
constexpr const char *kBuffer = "63277b0e54a0e763ceee486d46e5694a2712c601";
// The same after a zoom to RA 20 h .. 16 h, Dec +50 .. +10.
constexpr const char *kZoomedScreen = "9e8a71f7156ee4b14b1f82beb372b928ef3b7bcd";
constexpr const char *kZoomedBuffer = "9e8a71f7156ee4b14b1f82beb372b928ef3b7bcd";

// The fonts scripts/install-deps.sh installs (fonts-dejavu-core).
constexpr const char *kInstallersFonts = "/usr/share/fonts/truetype/dejavu";

// A fontconfig configuration that knows the installer's fonts and the system's usual
// rules (aliases, hinting), but no other font the computer may have.
QString writeInstallersFontsConfig(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("fonts.conf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(QStringLiteral("<?xml version=\"1.0\"?>\n"
                           "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                           "<fontconfig>\n"
                           "  <dir>%1</dir>\n"
                           "  <cachedir>%2</cachedir>\n"
                           "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                           "</fontconfig>\n")
                .arg(QString::fromLatin1(kInstallersFonts), dir.filePath(QStringLiteral("cache")))
                .toUtf8());
    return path;
}

TEST(SkyRedrawIdentity, FullMapWithTheInstallersFonts)
{
    ASSERT_TRUE(QFileInfo(QString::fromLatin1(kInstallersFonts)).isDir())
        << kInstallersFonts << " is missing: run scripts/install-deps.sh";
    QTemporaryDir dir;
    const QString config = writeInstallersFontsConfig(dir);
    ASSERT_FALSE(config.isEmpty());
    ChildCase::expectChildPasses(
        QStringLiteral("SkyRedrawIdentityTest.FullMapAtFullHDIsPixelIdentical"),
        {{QStringLiteral("FONTCONFIG_FILE"), config}});
}

class SkyRedrawIdentityTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Platform::setOnlineOverride(false);
        setSetting("FirstUse", "False");
        setSetting("AutoNews", "False");
        for (const char *key :
             {"ShowPulsars", "ShowELGrid", "ShowAZGrid", "ShowGalGrid", "ShowEcliptic",
              "ShowGalacticEquator", "ShowConstellations", "MarkBeamCenter"})
            setSetting(key, "True");
    }
    void TearDown() override
    {
        Platform::setOnlineOverride(std::nullopt);
        WindowTest::TearDown();
    }
};

TEST_F(SkyRedrawIdentityTest, FullMapAtFullHDIsPixelIdentical)
{
    if (!ChildCase::inChildCase())
        GTEST_SKIP() << "runs only as a child of SkyRedrawIdentity.FullMapWithTheInstallersFonts";
    auto core = std::make_unique<FormMainCore>(&skyWindowServices);
    auto &sky = dynamic_cast<SkyMapService &>(core->map());
    SkyMap::MapView &map = sky.mapView();
    map.setPictureSize(1920, 1080);
    core->Form_Load();
    core->Timer1.stop();

    ViewRecord &view = map.currentView();
    for (qint16 ViewRecord::*flag :
         {&ViewRecord::ShowGrid, &ViewRecord::ShowStars, &ViewRecord::ShowMeridian,
          &ViewRecord::ShowHorizon, &ViewRecord::ShowEcliptic, &ViewRecord::ShowGalacticEquator,
          &ViewRecord::ShowMoon, &ViewRecord::ShowJupiter, &ViewRecord::ShowSun,
          &ViewRecord::ShowSource, &ViewRecord::ShowBeam, &ViewRecord::ShowBackground})
        view.*flag = kFlagTrue;

    // Twice: a redraw that reuses what the one before kept must give the same picture.
    for (int round = 0; round < 2; ++round) {
        core->map().SetViewtoMeridian();
        ASSERT_GT(map.RadioObjectCount, 100) << "the default catalogues are loaded";
        const QByteArray screen = fingerprint(map.pic1());
        const QByteArray buffer = fingerprint(map.pic2());
        if (round == 0) {
            keepForALook(map.pic1(), "sky_redraw_identity_screen.png");
            keepForALook(map.pic2(), "sky_redraw_identity_buffer.png");
        }
        EXPECT_EQ(screen.toStdString(), std::string(kScreen)) << "round " << round;
        EXPECT_EQ(buffer.toStdString(), std::string(kBuffer)) << "round " << round;
    }
    // Zoomed in, then back to the same full view: nothing kept from one view shows in
    // the other.
    const MapLimits full{view.RA1, view.RA2, view.Dec1, view.Dec2};
    core->map().ZoomTo(MapLimits{20.0, 16.0, 50.0, 10.0});
    EXPECT_EQ(fingerprint(map.pic1()).toStdString(), std::string(kZoomedScreen));
    EXPECT_EQ(fingerprint(map.pic2()).toStdString(), std::string(kZoomedBuffer));
    core->map().ZoomTo(full);
    EXPECT_EQ(fingerprint(map.pic1()).toStdString(), std::string(kScreen));
    EXPECT_EQ(fingerprint(map.pic2()).toStdString(), std::string(kBuffer));
}

} // namespace
