// Saves on a full disk: every writer of the program and the settings store either
// replace their file whole or report the failure and leave the old file as it was.
#include "TinyDisk.h"

#include "catalog/PulsarCatalog.h"
#include "catalog/SourceCatalog.h"
#include "catalog/SourceRecord.h"
#include "dialogs/ColorScheme.h"
#include "observer/ObserverFile.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "skymap/layers/background/BackgroundPicture.h"
#include "skymap/layers/background/HltFile.h"
#include "skymap/layers/dome/DomeColorReference.h"
#include "views/ViewFile.h"

#include <QImage>
#include <QTemporaryDir>

#include <functional>

namespace {

const QString kApp = QStringLiteral("Horizel1");
const QString kSection = QStringLiteral("Settings");

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

Catalog::SourceRecord source(double ra, double dec)
{
    Catalog::SourceRecord r;
    r.RA = ra;
    r.Dec = dec;
    r.Epoch = 2000.0;
    return r;
}

} // namespace

// "Save Settings" on a nearly full disk: the sync reports the failure, the settings file
// on disk is byte for byte the old one, and the change is kept for the next attempt,
// which succeeds once there is room.
TEST(SavesUnderFaults, SettingsStoreReportsAFullDiskAndKeepsTheOldFile)
{
    TinyDisk disk(256);
    REQUIRE_TINY_DISK(disk);
    Platform::setSettingsFolder(disk.path());
    Platform::SaveSetting(kApp, kSection, QStringLiteral("LAT"), QStringLiteral("38.4"));
    Platform::SaveSetting(kApp, kSection, QStringLiteral("LONG"), QStringLiteral("79.8"));
    ASSERT_TRUE(Platform::SyncSettings(kApp));
    const QString file = Platform::settingsFilePath(kApp);
    const QByteArray before = bytesOf(file);
    ASSERT_TRUE(before.contains("LAT=38.4"));

    disk.fillLeaving(0);
    Platform::SaveSetting(kApp, kSection, QStringLiteral("LAT"), QStringLiteral("51.5"));
    Platform::SaveSetting(kApp, kSection, QStringLiteral("Big"), QString(20000, u'x'));
    EXPECT_FALSE(Platform::SyncSettings(kApp));
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, QStringLiteral("LAT")), QStringLiteral("51.5"));

    disk.emptyFiller();
    EXPECT_TRUE(Platform::SyncSettings(kApp));
    Platform::setSettingsFolder(disk.path()); // read the file afresh
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, QStringLiteral("LAT")), QStringLiteral("51.5"));
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, QStringLiteral("LONG")), QStringLiteral("79.8"));
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, QStringLiteral("Big")).size(), 20000);
    Platform::setSettingsFolder({});
}

// Another program's keys written to the file in the meantime survive this program's
// save (the store merges into the file as it finds it).
TEST(SavesUnderFaults, SettingsStoreMergesIntoTheFileAsItFindsIt)
{
    QTemporaryDir dir;
    Platform::setSettingsFolder(dir.path());
    Platform::SaveSetting(kApp, kSection, QStringLiteral("Mine"), QStringLiteral("1"));
    ASSERT_TRUE(Platform::SyncSettings(kApp));
    const QString file = Platform::settingsFilePath(kApp);
    QByteArray text = bytesOf(file);
    text += "\n[ControlPoint]\nPort=5566\n";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    Platform::SaveSetting(kApp, kSection, QStringLiteral("Mine"), QStringLiteral("2"));
    ASSERT_TRUE(Platform::SyncSettings(kApp));
    const QByteArray after = bytesOf(file);
    EXPECT_TRUE(after.contains("Port=5566")) << after.constData();
    EXPECT_TRUE(after.contains("Mine=2")) << after.constData();
    Platform::setSettingsFolder({});
}

// Every writer of the program on a disk with no room left: the failure is reported and
// the old file stays whole.
TEST(SavesUnderFaults, EveryWriterLeavesTheOldFileOnAFullDisk)
{
    TinyDisk disk(2048);
    REQUIRE_TINY_DISK(disk);
    Platform::ScriptedPrompter prompts;
    QTemporaryDir elsewhere;

    // The BMP to convert is kept off the tiny disk.
    const QString bmp = QDir(elsewhere.path()).filePath(QStringLiteral("map.bmp"));

    struct Writer
    {
        const char *name;
        QString file;
        // Writes version `n` of the file; true when the writer reported success.
        std::function<bool(const QString &, int)> write;
    };
    auto viewOf = [](int n) {
        ViewRecord v;
        v.RA1 = 23.99999;
        v.Dec1 = 90;
        v.Dec2 = -90;
        v.ViewDate = 46000 + n;
        for (int i = 0; i < n; ++i)
            v.Labels.append(ObjectLabel{});
        return v;
    };
    const Writer writers[] = {
        {"view file", disk.path("v.hlv"),
         [&](const QString &p, int n) { return ViewFile::write(p, viewOf(n)); }},
        {"observer file", disk.path("o.obs"),
         [](const QString &p, int n) {
             std::array<QString, ObserverFile::kValueCount> values{
                 QString::number(n), QStringLiteral("1"), QStringLiteral("0")};
             return ObserverFile::writeValues(p, values, nullptr);
         }},
        {"colour scheme", disk.path("m.CLR"),
         [](const QString &p, int n) {
             ColorScheme s;
             s.SourceColor = n;
             return ColorSchemeFile::write(p, s, QStringLiteral("m.bmp"), nullptr);
         }},
        {"temperature map", disk.path("m.HLT"),
         [](const QString &p, int n) {
             return SkyMap::writeHltFile(p, QStringLiteral("BUNIT = 'K'"),
                                         std::vector<float>(SkyMap::kHltValueCount, float(n)),
                                         nullptr);
         }},
        {"dome colour reference", disk.path("m.RDC"),
         [](const QString &p, int n) {
             SkyMap::DomeColorReference r;
             r.set(0, 0, n);
             return r.write(p);
         }},
        {"source catalogue", disk.path("s.dat"),
         [](const QString &p, int n) {
             Catalog::SourceCatalog cat;
             cat.Sources = {source(1, n), source(2, n)};
             return cat.SaveSrcCatAs(p);
         }},
        {"pulsar conversion", disk.path("ATNFpulsar.psr"),
         [](const QString &p, int n) {
             QString text;
             for (int i = 0; i <= n; ++i)
                 text += QStringLiteral("%1 J0002+6216 00:02:58.17 +62:16:09.4 55806 0.74 62.2 "
                                        "0.11 218.6 * 0.022 6.357\n")
                             .arg(i + 1);
             return Catalog::ConvertPulsarFile(text, p).written > 0;
         }},
        {"picture conversion", disk.path("m.jpg"),
         [&](const QString &p, int n) {
             QImage picture(64, 32, QImage::Format_RGB32);
             picture.fill(n == 1 ? Qt::darkBlue : Qt::yellow);
             return picture.save(bmp, "BMP") && SkyMap::bmpToJpeg(bmp, p).isEmpty();
         }},
    };
    for (const Writer &w : writers) {
        ASSERT_TRUE(w.write(w.file, 1)) << w.name;
        const QByteArray old = bytesOf(w.file);
        ASSERT_FALSE(old.isEmpty()) << w.name;
        disk.fillLeaving(0);
        EXPECT_FALSE(w.write(w.file, 2)) << w.name << ": a failed save reported as success";
        EXPECT_EQ(bytesOf(w.file), old) << w.name << ": the old file was not left whole";
        disk.emptyFiller();
        EXPECT_TRUE(w.write(w.file, 2)) << w.name;
        EXPECT_NE(bytesOf(w.file), old) << w.name;
        QFile::remove(w.file);
    }
}
