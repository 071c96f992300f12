// The dome view's colour reference: sampled from the map, written, read back.
#include "DomeTestSupport.h"

#include "skymap/layers/background/BackgroundFiles.h"
#include "skymap/layers/dome/DomeColorReference.h"

#include "platform/Prompter.h"

#include <QFileInfo>
#include <QtEndian>

using namespace SkyMap;

namespace {

// Samples a picture of coloured bands through the map into a grid of 361 by 181 values, writes the
// grid to a file and reads it back. In the grid i counts degrees of right ascension (21 h is 315)
// and j counts degrees up from Dec -90. Hooks and a scripted prompter record what a run does to
// the cursor, the label pictures and the messages. The last two tests use the grid's encoding and
// loading alone, with no map.
const QString kCrLf = QStringLiteral("\r\n");

// Labels and the dome view start switched on, so a test can tell whether a run put them back. The
// hooks capture this, so a Fixture must stay where it was built and not be copied.
struct Fixture
{
    Fixture()
    {
        f.map.setAllSkyPicture(DomeTest::bandPicture());
        f.map.display.ShowLabels = true;
        f.map.ShowDomeView = true;
        hooks.busyCursor = [this](bool on) { cursor.push_back(on); };
        hooks.hideLabelPictures = [this] { ++hidden; };
    }

    DomeTest::MapFixture f;
    DomeTest::Folder folder;
    DomeColorReference reference;
    DomeColorReference::CreateHooks hooks;
    Platform::ScriptedPrompter prompts;
    std::vector<bool> cursor;
    int hidden = 0;
};

TEST(DomeColorReference, IsSampledWrittenAndReadBackEqual)
{
    Fixture x;
    x.f.shared.RealTimeMode = true;
    const QString picture = x.folder.path(QStringLiteral("Survey408.bmp"));
    const QString rdc = colorReferencePath(picture);
    ASSERT_TRUE(x.reference.CreateRADECColorFile(x.f.map, picture, x.hooks));

    EXPECT_EQ(QFileInfo(rdc).size(), 261364);
    EXPECT_EQ(x.prompts.messages(),
              QStringList{QStringLiteral("Finished Creating Dome View Color Reference File") +
                          kCrLf + rdc});
    // Dec -90 lies one row below the picture: every sample there is -1.
    for (int i = 0; i <= 360; ++i)
        EXPECT_EQ(x.reference.at(i, 0), kNoColorSample) << i;
    // The bands: 21 h red, 15 h green, 9 h blue, 3 h white (Windows colours).
    EXPECT_EQ(x.reference.at(315, 90), 0x000000FF);
    EXPECT_EQ(x.reference.at(225, 120), 0x0000FF00);
    EXPECT_EQ(x.reference.at(135, 30), 0x00FF0000);
    EXPECT_EQ(x.reference.at(45, 180), 0x00FFFFFF);

    // The file's layout: i fastest, the Dec -90 row first.
    const QByteArray bytes = DomeTest::readBytes(rdc);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData()), -1);
    // Value 315 + 361 * 90 = 32805 starts at byte 131220; with j running fastest another sample
    // would stand there.
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 4 * (315 + 361 * 90)), 0x000000FF);

    DomeColorReference back;
    ASSERT_TRUE(back.LoadRADECColors(rdc));
    EXPECT_EQ(back.RADECColors, x.reference.RADECColors);
}

TEST(DomeColorReference, GivesBackWhatItTookAndLeavesTheFullSky)
{
    Fixture x;
    x.f.shared.RealTimeMode = true;
    ASSERT_TRUE(x.f.map.clockEnabled());
    ASSERT_TRUE(
        x.reference.CreateRADECColorFile(x.f.map, x.folder.path(QStringLiteral("A.bmp")), x.hooks));
    EXPECT_TRUE(x.f.map.display.ShowLabels);
    EXPECT_TRUE(x.f.map.ShowDomeView);
    EXPECT_FALSE(x.f.map.BackgroundOnly);
    EXPECT_EQ(x.f.map.currentView().ShowBackground, kFlagFalse);
    EXPECT_TRUE(x.f.shared.RealTimeMode);
    EXPECT_TRUE(x.f.map.clockEnabled());
    EXPECT_EQ(x.hidden, 1);
    EXPECT_EQ(x.cursor, (std::vector<bool>{true, false}));
    EXPECT_NEAR(x.f.map.geometry().RASpan, 23.99999, 1e-9);

    // In fixed time the clock stays off afterwards.
    Fixture y;
    // The clock may be started again only when RealTimeMode was on; a run that enabled it in every
    // case would fail here.
    y.f.shared.RealTimeMode = false;
    ASSERT_TRUE(
        y.reference.CreateRADECColorFile(y.f.map, y.folder.path(QStringLiteral("A.bmp")), y.hooks));
    EXPECT_FALSE(y.f.shared.RealTimeMode);
    EXPECT_FALSE(y.f.map.clockEnabled());
}

TEST(DomeColorReference, ARedrawThatDoesNotEndInTimeIsReported)
{
    Fixture x;
    x.hooks.redrawWaitMs = 30;
    // Nothing in this test clears the flag, so the wait can end only by its limit, here 30 ms.
    x.f.map.BusyDrawing = true;
    const QString picture = x.folder.path(QStringLiteral("A.bmp"));
    // The 7 marks the old content: a run that gives up must leave the grid as it was and write no
    // file.
    x.reference.RADECColors.fill(7);
    EXPECT_FALSE(x.reference.CreateRADECColorFile(x.f.map, picture, x.hooks));
    EXPECT_FALSE(QFile::exists(colorReferencePath(picture)));
    ASSERT_EQ(x.prompts.messages().size(), 1);
    EXPECT_TRUE(x.prompts.messages().at(0).startsWith(QStringLiteral("The map is still drawing")));
    EXPECT_EQ(x.reference.at(10, 10), 7);
    EXPECT_TRUE(x.f.map.clockEnabled());
    EXPECT_TRUE(x.f.shared.RealTimeMode);
    EXPECT_EQ(x.cursor, (std::vector<bool>{true, false}));
}

TEST(DomeColorReference, AFailedWriteIsReportedWithoutTheFinishedMessage)
{
    Fixture x;
    // The folder "gone" is not created, so the file cannot be opened for writing.
    const QString picture = x.folder.path(QStringLiteral("gone/A.bmp"));
    EXPECT_FALSE(x.reference.CreateRADECColorFile(x.f.map, picture, x.hooks));
    const QStringList msgs = x.prompts.messages();
    ASSERT_EQ(msgs.size(), 1);
    EXPECT_TRUE(msgs.at(0).startsWith(
        QStringLiteral("The Dome View Color Reference File could not be written:")));
    EXPECT_FALSE(msgs.at(0).contains(QStringLiteral("Finished")));
    EXPECT_TRUE(x.f.map.display.ShowLabels);
    EXPECT_FALSE(x.f.map.BackgroundOnly);
}

TEST(DomeColorReference, AShortFileFillsWhatItHoldsAndTheRestHasNoColour)
{
    DomeColorReference r;
    r.RADECColors.fill(5);
    // 42 bytes hold ten whole values, 100 to 109, and half of an eleventh. The half is dropped, so
    // at(10, 0) has no colour; the 5 from the fill must not survive there either.
    QByteArray bytes(4 * 10 + 2, '\0');
    for (int k = 0; k < 10; ++k)
        qToLittleEndian<qint32>(100 + k, bytes.data() + 4 * k);
    r.decode(bytes);
    EXPECT_EQ(r.at(0, 0), 100);
    EXPECT_EQ(r.at(9, 0), 109);
    EXPECT_EQ(r.at(10, 0), kNoColorSample);
    EXPECT_EQ(r.at(360, 180), kNoColorSample);
}

TEST(DomeColorReference, EncodesAndReadsBackAndAMissingFileChangesNothing)
{
    DomeColorReference r;
    // The value differs for every cell because j stays below 1000, so swapped indices are noticed:
    // (2, 3) holds 2003 and (3, 2) holds 3002.
    for (int j = 0; j <= 180; ++j)
        for (int i = 0; i <= 360; ++i)
            r.set(i, j, i * 1000 + j);
    EXPECT_EQ(r.encode().size(), DomeColorReference::kFileBytes);
    DomeColorReference back;
    back.decode(r.encode());
    EXPECT_EQ(back.RADECColors, r.RADECColors);

    DomeTest::Folder folder;
    QString error;
    // The grid decoded above is still in place here; a load that cleared it before opening the
    // file would fail the last check.
    EXPECT_FALSE(back.LoadRADECColors(folder.path(QStringLiteral("none.RDC")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(back.RADECColors, r.RADECColors);
}

} // namespace
