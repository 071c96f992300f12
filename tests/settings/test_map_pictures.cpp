// Map pictures: the JPEG save of the sky map and the dome view, and PNG conversion.
#include "FakeHost.h"
#include "settings/MapPictures.h"

#include "astro/DateTimeValue.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Saves pictures through MapPictures with a scripted file prompt and a FakeHost that hands out
// prepared images, then reads the files back from disk. A save passes from the proposed name
// through the prompt and the host's picture to the JPEG writer, and the tests stop it at each
// stage: cancelled, no image, failed write. PNG conversion works on files alone and reports by a
// status text. The pictures go into a folder below the program folder.
const QString kApp = QStringLiteral("Horizel1");
const QString kSection = QStringLiteral("Settings");

// The circle on black gives the image edges, so that the compressed bytes depend on more than one
// flat colour. Its centre and radii follow from the size: 640 by 360 gives radii of 160 and 90.
QImage testPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setPen(Qt::yellow);
    p.drawEllipse(QPoint(width / 2, height / 2), width / 4, height / 4);
    return image;
}

// Makes the folder on each call, which does no harm when it exists. The result has no slash at its
// end, so callers add one.
QString picturesFolder()
{
    const QString folder = Platform::programFolder() + "/Pictures";
    QDir().mkpath(folder);
    return folder;
}

} // namespace

TEST(MapPictures, ProposedNameIsTheViewDateToTheSecond)
{
    const double date = DateTimeValue::fromParts(2026, 7, 15, 12, 30, 5);
    // Two digits each for year, month, day, hour, minute and second: 26 07 15 12 30 05. The
    // single-digit month and second show that zeros are filled in.
    EXPECT_EQ(MapPictures::proposedPictureName(date), QStringLiteral("260715123005.jpg"));
}

// The date is set in view 0 while view 2 is on show. The proposed name must come from the first,
// and the beam flag and sidereal time from the second.
TEST(MapPictures, SkyMapSavesAsJpegOfTheMapsSizeWithTheBeamWhenShown)
{
    Platform::ScriptedPrompter prompts;
    const QString target = picturesFolder() + "/map.jpg";
    // The answer has to be queued before the save starts, because the prompt is answered from this
    // script.
    prompts.answer(target);
    ViewSet views;
    views.Views[0].ViewDate = DateTimeValue::fromParts(2026, 7, 15, 12, 30, 5);
    views.Views[2].ShowBeam = kFlagTrue;
    views.Views[2].LMST = 17.25;
    views.CurrentView = 2;
    FakeHost host;
    host.map = testPicture(640, 360);
    MapPictures::mnuSaveImage(views, host);

    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Save Chart to JPEG Image File"));
    // The extra text of the prompt carries the proposed file name, built from the date of view 0.
    EXPECT_EQ(prompts.asked[0].extra, QStringLiteral("260715123005.jpg"));
    EXPECT_TRUE(host.lastWithBeam);
    EXPECT_EQ(host.lastLmst, 17.25);
    QImageReader reader(target);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(640, 360));
    // The folder of the chosen file is remembered with a slash at its end, ready for a name to be
    // added.
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, "PicSaveDir"), picturesFolder() + "/");
    EXPECT_TRUE(prompts.messages().isEmpty());

    // Quality 75: the file is what the JPEG writer makes at that quality.
    QByteArray want;
    QBuffer buffer(&want);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(75);
    // The same image is encoded in memory at quality 75, so the comparison below fails if the save
    // uses another quality or alters the picture on the way.
    ASSERT_TRUE(writer.write(host.map));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), want);
}

TEST(MapPictures, BeamIsNotAskedForWhenTheViewHidesIt)
{
    Platform::ScriptedPrompter prompts;
    prompts.answer(picturesFolder() + "/nobeam.jpg");
    ViewSet views;
    FakeHost host;
    // Preset to the opposite of what is expected, so false at the end proves that the save passed
    // it.
    host.lastWithBeam = true;
    host.map = testPicture(100, 50);
    MapPictures::mnuSaveImage(views, host);
    EXPECT_FALSE(host.lastWithBeam);
}

TEST(MapPictures, DomeViewSavesItsOwnPicture)
{
    Platform::ScriptedPrompter prompts;
    // The chosen name has no extension; the save must add .jpg, and the picture is read back under
    // that name.
    const QString target = picturesFolder() + "/dome";
    prompts.answer(target);
    ViewSet views;
    FakeHost host;
    host.dome = testPicture(200, 200);
    MapPictures::mnuSaveDomePic(views, host);
    const QImage back(target + ".jpg");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(200, 200));
}

// Two things are checked together: the user sees the error, and a file that was there before keeps
// its bytes.
TEST(MapPictures, FailedSaveIsShownAndKeepsTheOldFile)
{
    Platform::ScriptedPrompter prompts;
    // 250 letters and .jpg make 254 characters. That fits the usual limit of 255 for one name, so
    // the old file can be made, but it leaves no room for a longer temporary name beside it.
    const QString target = picturesFolder() + "/" + QString(250, 'p') + ".jpg";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    prompts.answer(target);
    ViewSet views;
    FakeHost host;
    host.map = testPicture(64, 64);
    MapPictures::mnuSaveImage(views, host);
    // The first prompt asks for the file name, the second shows the error.
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].title, QStringLiteral("JPEG Image Save Error"));
    // Only the beginning is compared; what follows the path is left open.
    EXPECT_TRUE(prompts.asked[1].text.startsWith("An error occured saving JPEG image file\n" +
                                                 target + "\n"));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

// Without an image the save must stop before it makes a file, and it must say so in one message.
// The prompt for the name does not count among messages().
TEST(MapPictures, NoPictureIsAnErrorNotAnEmptyFile)
{
    Platform::ScriptedPrompter prompts;
    const QString target = picturesFolder() + "/empty.jpg";
    prompts.answer(target);
    ViewSet views;
    FakeHost host; // gives a null image
    MapPictures::mnuSaveImage(views, host);
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_EQ(prompts.messages().size(), 1);
}

// No answer is queued, so the file prompt ends as cancelled.
TEST(MapPictures, CancelledSaveDoesNothing)
{
    Platform::ScriptedPrompter prompts;
    ViewSet views;
    FakeHost host;
    host.map = testPicture(10, 10);
    MapPictures::mnuSaveImage(views, host);
    // Still the value the host started with, so no picture was asked for after the cancel.
    EXPECT_EQ(host.lastLmst, -1.0);
    // The fallback text comes back, so the key was not written at all; an empty stored value would
    // look different.
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, "PicSaveDir", "-"), QStringLiteral("-"));
}

TEST(MapPictures, DomeEntryOnlyWithTheDomeShown)
{
    EXPECT_TRUE(MapPictures::saveDomePicVisible(true));
    EXPECT_FALSE(MapPictures::saveDomePicVisible(false));
}

TEST(MapPictures, PngConvertsToJpeg)
{
    const QString png = picturesFolder() + "/label.png";
    const QString jpg = picturesFolder() + "/label.jpg";
    ASSERT_TRUE(testPicture(120, 80).save(png, "PNG"));
    // An empty status means success; any failure gives a text instead.
    EXPECT_EQ(MapPictures::Png2Jpg(png, jpg), QString());
    const QImage back(jpg, "JPG");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(120, 80));
}

// Both cases use the same target name, so the file must be absent after each of them and not just
// after the first.
TEST(MapPictures, MissingOrBrokenPngIsReportedAndWritesNothing)
{
    const QString jpg = picturesFolder() + "/none.jpg";
    const QString status = MapPictures::Png2Jpg(picturesFolder() + "/missing.png", jpg);
    EXPECT_TRUE(status.startsWith(QStringLiteral("PNG Conversion Error: ")))
        << status.toStdString();
    EXPECT_FALSE(QFile::exists(jpg));

    const QString broken = picturesFolder() + "/broken.png";
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Starts like a PNG signature but does not go on as one, so the reader has to fail on the
        // content and not on a missing file.
        f.write("\x89PNG not really");
    }
    EXPECT_TRUE(
        MapPictures::Png2Jpg(broken, jpg).startsWith(QStringLiteral("PNG Conversion Error: ")));
    EXPECT_FALSE(QFile::exists(jpg));
}
