// Loading a background picture with its temperature map, colour scheme and colour
// reference; the menu command; the comma-separated export; BMP to JPEG.
#include "DomeTestSupport.h"

#include "skymap/layers/background/BackgroundPicture.h"
#include "skymap/layers/sky/SkyDrawing.h"

#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "settings/MainSettings.h"

#include <QImageReader>
#include <QPainter>

#include <memory>

using namespace SkyMap;

namespace {

// Messages and the files caption are compared with CR LF breaks, on any platform.
const QString kCrLf = QStringLiteral("\r\n");

// A layer that paints a magenta block, to show the background lies under the layers.
class BlockLayer : public MapLayer
{
public:
    // The counter is borrowed, not owned, and must outlive the layer; without one the layer just
    // paints.
    explicit BlockLayer(int *count = nullptr) : m_count(count) {}
    void draw(MapPaintContext &ctx) override
    {
        // The block covers pixels 10 to 12 both ways, so the tests probe its centre at (11, 11).
        ctx.painter.fillRect(10, 10, 3, 3, QColor(255, 0, 255));
        if (m_count)
            ++*m_count;
    }

private:
    int *m_count;
};

// `bg` is built from `f.map`, `settings` and `reference`, and members are made in the order they
// are declared, so those three must stay above it. The hooks write into the fixture's own fields,
// which lets a test see which captions were set and how often the colours were asked for.
struct Fixture
{
    Fixture()
    {
        // The path names no real picture; tests use it to see that a refused choice left the
        // setting alone.
        settings.BackgroundFile = QStringLiteral("/nowhere/Old.bmp");
        bg.hooks.setValueCaption = [this](const QString &t) { caption = t, ++captionCalls; };
        bg.hooks.setFilesCaption = [this](const QString &t) { files = t; };
        bg.hooks.setMenuCaption = [this](const QString &t) { menu = t; };
        bg.hooks.sourceFile = [] { return QStringLiteral("/home/x/Catalog/srcii.dat"); };
        // The flag is read on each call, so a test can change `startingUp` between two loads.
        bg.hooks.startingUp = [this] { return startingUp; };
        bg.hooks.getColorDefaults = [this] {
            ++defaultsCalls;
            settings.GridColor = 0x00C0C0C0;
            settings.BlankScreenColor = 0;
        };
        // The pointer is null when the colours came from the defaults, and the test records just
        // that difference.
        bg.hooks.colorsChanged = [this](const ColorScheme *scheme) {
            ++colorsChangedCalls;
            lastSchemeGiven = scheme != nullptr;
        };
        // `bg` receives the address of the flag, so it can clear a request as well as read it.
        bg.hooks.abortRequested = &abort;
        // The counting layer sits in the grid slot, so tests that count redraws switch ShowGrid
        // on.
        f.map.setLayer(LayerSlot::DrawGrid, std::make_shared<BlockLayer>(&redraws));
    }

    // Writes picture `name` (bands of `picture`) with the companions asked for.
    QString makeBackground(const QString &name, bool hlt = true, bool clr = true, bool rdc = true,
                           const QImage &picture = DomeTest::bandPicture())
    {
        const QString path = folder.path(name);
        // EXPECT is used because the fatal ASSERT forms return without a value and do not compile
        // in a function that returns one.
        EXPECT_TRUE(picture.save(path, "BMP"));
        if (hlt)
            DomeTest::writeBytes(temperatureMapPath(path), DomeTest::hltBytes());
        if (clr)
            DomeTest::writeBytes(colorSchemePath(path), DomeTest::schemeFor(path));
        if (rdc) {
            // The whole table holds one colour that is not in the band picture, so a table read
            // from this file cannot be mistaken for one worked out from the picture.
            DomeColorReference r;
            r.RADECColors.fill(0x00112233);
            EXPECT_TRUE(r.write(colorReferencePath(path)));
        }
        return path;
    }

    DomeTest::MapFixture f;
    DomeTest::Folder folder;
    MainSettings settings;
    // The table is shared with `bg`, so the tests look at the same object that a load fills.
    std::shared_ptr<DomeColorReference> reference = std::make_shared<DomeColorReference>();
    BackgroundPicture bg{f.map, settings, reference};
    Platform::ScriptedPrompter prompts;
    QString caption, files, menu;
    int captionCalls = 0;
    int defaultsCalls = 0;
    int colorsChangedCalls = 0;
    bool lastSchemeGiven = false;
    bool startingUp = false;
    bool abort = false;
    int redraws = 0;
};

// The export of the test map, built digit by digit: (-1 on odd rows) x (r + c / 4).
QByteArray expectedCsv()
{
    QByteArray out;
    const char *quarters[] = {"", ".25", ".5", ".75"};
    for (int r = 0; r < 360; ++r) {
        for (int c = 0; c < 720; ++c) {
            // The size of the value counted in quarters. Row 1, value 2 gives 4 + 2 = 6, that is 1
            // and two quarters, written "-1.5".
            const int whole = 4 * r + c;
            if (whole == 0) {
                out += " 0";
            } else {
                out += (r % 2) ? "-" : " ";
                // A whole part of zero is left out, so row 0, value 1 becomes " .25".
                if (whole / 4 != 0)
                    out += QByteArray::number(whole / 4);
                out += quarters[whole % 4];
            }
            // Commas stand between values, with none after the last; each row, the final one too,
            // ends in CR LF.
            if (c != 719)
                out += ',';
        }
        out += "\r\n";
    }
    return out;
}

// With a complete set of companions one load updates the picture, header, captions, setting, map
// and colour reference together, and shows no message.
TEST(BgLoad, TakesThePictureWithItsMapCaptionAndReference)
{
    Fixture x;
    const QString path = x.makeBackground(QStringLiteral("Survey408.bmp"));
    ASSERT_TRUE(x.bg.LoadBackground(path));

    EXPECT_EQ(x.f.map.allSkyPicture(), DomeTest::bandPicture());
    EXPECT_EQ(x.bg.FITSHeader(), DomeTest::testHeader());
    EXPECT_EQ(x.caption, QStringLiteral("'K'"));
    EXPECT_EQ(x.bg.valueCaption(), QStringLiteral("'K'"));
    // The caption carries bare file names, although the hook and the setting hold full paths.
    EXPECT_EQ(x.files, QStringLiteral("Radio Sources: srcii.dat") + kCrLf +
                           QStringLiteral("Background: Survey408.bmp"));
    EXPECT_EQ(x.menu, QStringLiteral("Background File: Survey408.bmp"));
    EXPECT_EQ(x.settings.BackgroundFile, path);
    // The first and the last value of the file, which would both shift if the rows or columns were
    // misplaced.
    EXPECT_EQ(x.bg.TemperatureMapValue(1, 0), DomeTest::testValue(0, 0));
    EXPECT_EQ(x.bg.TemperatureMapValue(720, 359), DomeTest::testValue(359, 719));
    // The colour proves that the reference came from the .RDC file beside the picture.
    EXPECT_EQ(x.reference->at(200, 100), 0x00112233);
    EXPECT_TRUE(x.prompts.messages().isEmpty()) << x.prompts.messages().join("|").toStdString();
    EXPECT_EQ(x.bg.fitsHeaderTitle(),
              QStringLiteral("FITS Header for Background File: Survey408.bmp"));
}

TEST(BgLoad, PaintsBehindTheLayersWithTheSchemeColours)
{
    Fixture x;
    const QString path = x.makeBackground(QStringLiteral("Survey408.bmp"));
    ASSERT_TRUE(x.bg.LoadBackground(path));
    x.bg.LoadBackgroundColors();
    EXPECT_EQ(x.settings.SourceColor, 255);
    EXPECT_EQ(x.settings.GridColor, 16711680);
    EXPECT_EQ(x.settings.BlankScreenColor, 4210752);
    EXPECT_TRUE(x.settings.SourceFill);
    EXPECT_EQ(x.settings.ConstellationColor, 32768);
    // 4210752 is 0x404040, so the blank screen colour must also have been passed on to the map,
    // not just stored in the settings.
    EXPECT_EQ(x.f.map.blankScreenColor, QColor(0x40, 0x40, 0x40));
    // A scheme that loads must not run the defaults, which would overwrite its grid and blank
    // screen colours.
    EXPECT_EQ(x.defaultsCalls, 0);
    EXPECT_EQ(x.colorsChangedCalls, 1);
    EXPECT_TRUE(x.lastSchemeGiven);

    x.f.map.currentView().ShowBackground = kFlagTrue;
    x.f.map.currentView().ShowGrid = kFlagTrue;
    // The view spans the full sky. On a picture 480 pixels wide that is 20 pixels per hour of RA,
    // so x = 30 shows 24 - 1.5 = 22.5 h; y = 120 of 240 is Dec 0.
    x.f.map.RefreshView(ViewLimits{23.99999, 0.0, 90.0, -90.0});
    const QImage &pic = x.f.map.pic2();
    // RA falls from 24 h at the left: 22.5 h red, 16.5 h green, 7.5 h blue, 1.5 h white.
    EXPECT_TRUE(DomeTest::sameRgb(pic.pixel(30, 120), qRgb(255, 0, 0)));
    EXPECT_TRUE(DomeTest::sameRgb(pic.pixel(150, 120), qRgb(0, 255, 0)));
    EXPECT_TRUE(DomeTest::sameRgb(pic.pixel(330, 120), qRgb(0, 0, 255)));
    EXPECT_TRUE(DomeTest::sameRgb(pic.pixel(450, 120), qRgb(255, 255, 255)));
    // The layer drew over the picture.
    EXPECT_TRUE(DomeTest::sameRgb(pic.pixel(11, 11), qRgb(255, 0, 255)));
    // The finished block must be in both of the map's pictures.
    EXPECT_TRUE(DomeTest::sameRgb(x.f.map.pic1().pixel(11, 11), qRgb(255, 0, 255)));
}

TEST(BgLoad, ExportsTheMapAsCommaSeparatedTextByteForByte)
{
    Fixture x;
    const QString path = x.makeBackground(QStringLiteral("Survey408.bmp"));
    // The request is a flag that the next load acts on, so it has to be set before LoadBackground.
    x.bg.ExportHLTtoCSV = true;
    ASSERT_TRUE(x.bg.LoadBackground(path));
    const QString csv = x.folder.path(QStringLiteral("Survey408.CSV"));
    const QByteArray got = DomeTest::readBytes(csv);
    const QByteArray want = expectedCsv();
    EXPECT_EQ(got.count("\r\n"), 360);
    // The first line has 719 commas between its 720 values.
    EXPECT_EQ(got.left(got.indexOf("\r\n")).count(',') + 1, 720);
    ASSERT_EQ(got.size(), want.size());
    // The arrays are compared as a plain condition, so a mismatch does not print both complete
    // exports.
    EXPECT_TRUE(got == want);
    // A finished export clears the request, so later loads do not write the file again.
    EXPECT_FALSE(x.bg.ExportHLTtoCSV);
    EXPECT_EQ(x.prompts.messages(),
              QStringList{path + QStringLiteral(" exported to") + kCrLf + kCrLf + csv});
}

// The export is part of the load: if it fails, the picture is not taken and the request stays set
// for the next try.
TEST(BgLoad, AFailedExportRefusesThePictureAndKeepsTheRequest)
{
    Fixture x;
    const QString path = x.makeBackground(QStringLiteral("Survey408.bmp"));
    // A folder where the export should go makes the export fail.
    ASSERT_TRUE(QDir().mkdir(x.folder.path(QStringLiteral("Survey408.CSV"))));
    x.bg.ExportHLTtoCSV = true;
    EXPECT_FALSE(x.bg.LoadBackground(path));
    EXPECT_TRUE(x.bg.ExportHLTtoCSV);
    ASSERT_EQ(x.prompts.messages().size(), 1);
    // The failure is reported with the same opening words as a temperature map that cannot be
    // read.
    EXPECT_TRUE(x.prompts.messages().at(0).startsWith(
        QStringLiteral("There was an error opening the Temperature file: ")));
    EXPECT_TRUE(x.f.map.allSkyPicture().isNull());
}

// The state a refused load must leave alone. The map and the colour reference are each sampled at
// one cell.
struct Snapshot
{
    QImage picture;
    QString header, caption, files, menu, backgroundFile;
    std::optional<float> value;
    qint32 reference;
};

Snapshot snapshot(Fixture &x)
{
    // The values fill the fields of Snapshot by position, so both lists must keep the same order.
    return {x.f.map.allSkyPicture(),
            x.bg.FITSHeader(),
            x.caption,
            x.files,
            x.menu,
            x.settings.BackgroundFile,
            x.bg.TemperatureMapValue(5, 5),
            x.reference->at(3, 3)};
}

// The comparison covers what the user sees as well as the stored setting, so a load that fails
// halfway through its updates is caught.
void expectUnchanged(const Snapshot &before, Fixture &x)
{
    const Snapshot after = snapshot(x);
    EXPECT_EQ(after.picture, before.picture);
    EXPECT_EQ(after.header, before.header);
    EXPECT_EQ(after.caption, before.caption);
    EXPECT_EQ(after.files, before.files);
    EXPECT_EQ(after.menu, before.menu);
    EXPECT_EQ(after.backgroundFile, before.backgroundFile);
    EXPECT_EQ(after.value, before.value);
    EXPECT_EQ(after.reference, before.reference);
}

// The file must be checked in full before anything is replaced, exported or created. Each case
// starts from a good picture, so there is a real state that could be lost.
TEST(BgLoad, ADamagedTemperatureMapIsRefusedAndChangesNothing)
{
    const QByteArray good = DomeTest::hltBytes();
    // The second case declares bytes 00 00 10 00, little-endian for 1048576. That is within the
    // allowed header range, but just 100 bytes follow, so it fails for reaching past the end. The
    // size 4 is given because the literals may hold zero bytes.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *number;
    } cases[] = {
        {"negative header length", QByteArray("\xff\xff\xff\xff", 4) + good.mid(4), " 321"},
        {"header past the end", QByteArray("\x00\x00\x10\x00", 4) + good.mid(4, 100), " 321"},
        {"values cut short", good.left(good.size() - 4), " 62"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture x;
        ASSERT_TRUE(x.bg.LoadBackground(x.makeBackground(QStringLiteral("Survey408.bmp"))));
        const Snapshot before = snapshot(x);

        // A picture of another size and colour, so it would show at once if it replaced the first.
        QImage other(64, 32, QImage::Format_RGB32);
        other.fill(Qt::yellow);
        const QString b =
            x.makeBackground(QStringLiteral("Damaged.bmp"), false, true, false, other);
        const QString hlt = temperatureMapPath(b);
        DomeTest::writeBytes(hlt, c.bytes);
        // An export is requested as well, to show that a damaged map produces no CSV and does not
        // use up the request.
        x.bg.ExportHLTtoCSV = true;

        EXPECT_FALSE(x.bg.LoadBackground(b));
        expectUnchanged(before, x);
        EXPECT_TRUE(x.bg.ExportHLTtoCSV);
        EXPECT_FALSE(QFile::exists(x.folder.path(QStringLiteral("Damaged.CSV"))));
        // The picture has no reference file, and a refused load must not go on to create one.
        EXPECT_FALSE(QFile::exists(colorReferencePath(b)));
        // The good load at the start shows no message, so the single one here belongs to the
        // damaged file.
        ASSERT_EQ(x.prompts.messages().size(), 1);
        const QString msg = x.prompts.messages().at(0);
        EXPECT_TRUE(
            msg.startsWith(QStringLiteral("There was an error opening the Temperature file: ") +
                           kCrLf + hlt + kCrLf + QStringLiteral("For Background: ") + b + kCrLf))
            << msg.toStdString();
        // The expected number starts with a blank for its sign place, so two blanks follow the
        // colon.
        EXPECT_TRUE(msg.endsWith(QStringLiteral("Err Number: ") + QLatin1String(c.number)))
            << msg.toStdString();
    }
}

// The map's values are sound here; the caption alone fails. That is still enough to refuse the
// picture, and the caption hook must not have been called by then.
TEST(BgLoad, ABunitCardWithoutItsEqualsSignIsRefused)
{
    Fixture x;
    const QString b = x.makeBackground(QStringLiteral("Survey408.bmp"), false);
    DomeTest::writeBytes(temperatureMapPath(b),
                         DomeTest::hltBytes(DomeTest::testHeader(QStringLiteral("BUNIT 'K'"))));
    EXPECT_FALSE(x.bg.LoadBackground(b));
    EXPECT_TRUE(x.f.map.allSkyPicture().isNull());
    EXPECT_EQ(x.captionCalls, 0);
    ASSERT_EQ(x.prompts.messages().size(), 1);
    EXPECT_TRUE(x.prompts.messages().at(0).endsWith(QStringLiteral("Err Number:  5")));
}

// A missing map is treated more mildly than a damaged one: the picture is refused with a note in
// the status line and no message, and the earlier state stays.
TEST(BgLoad, APictureWithoutTemperatureMapIsNotTaken)
{
    Fixture x;
    ASSERT_TRUE(x.bg.LoadBackground(x.makeBackground(QStringLiteral("Survey408.bmp"))));
    const Snapshot before = snapshot(x);
    const QString b = x.makeBackground(QStringLiteral("Plain.bmp"), false, true, false);
    EXPECT_FALSE(x.bg.LoadBackground(b));
    EXPECT_EQ(x.f.map.controls().LBLStatus, QStringLiteral("No HLT File Available"));
    expectUnchanged(before, x);
    EXPECT_TRUE(x.prompts.messages().isEmpty());
}

TEST(BgLoad, AFileThatIsNoPictureIsReported)
{
    Fixture x;
    const QString bad = x.folder.path(QStringLiteral("Junk.bmp"));
    DomeTest::writeBytes(bad, "not a picture at all");
    // The map is present and good, so the picture itself is the sole reason for the refusal.
    DomeTest::writeBytes(temperatureMapPath(bad), DomeTest::hltBytes());
    EXPECT_FALSE(x.bg.LoadBackground(bad));
    const QString missing = x.folder.path(QStringLiteral("None.bmp"));
    EXPECT_FALSE(x.bg.LoadBackground(missing));
    const QStringList msgs = x.prompts.messages();
    ASSERT_EQ(msgs.size(), 2);
    // Only the start and end of this message are compared, which leaves room for text between
    // them; the missing file's message is compared whole.
    EXPECT_TRUE(
        msgs[0].startsWith(QStringLiteral("There was an error opening the background file: ") +
                           kCrLf + bad + kCrLf + QStringLiteral("Invalid picture")));
    EXPECT_TRUE(msgs[0].endsWith(kCrLf + QStringLiteral("Err Number:  481")));
    EXPECT_EQ(msgs[1], QStringLiteral("There was an error opening the background file: ") + kCrLf +
                           missing + kCrLf + QStringLiteral("File not found") + kCrLf +
                           QStringLiteral("Err Number:  53"));
    EXPECT_TRUE(x.f.map.allSkyPicture().isNull());
    // No picture was taken, so the header text still names the one in the settings, not either of
    // the two that failed.
    EXPECT_EQ(x.bg.FITSHeader(), QStringLiteral("No FITS Header Info for /nowhere/Old.bmp"));
}

TEST(BgLoad, AnyPictureFormatQtReadsIsTaken)
{
    // Qt writes PNG and JPEG; a GIF is made by hand (1 x 1 pixel).
    const QByteArray gif = QByteArray::fromHex("474946383961010001008000000000"
                                               "00ffffff21f904010000"
                                               "00002c00000000010001000002024401003b");
    // A null format marks the picture that is written from the raw bytes above instead of being
    // saved by Qt.
    const struct
    {
        const char *name;
        const char *format;
        QSize size;
    } cases[] = {
        {"Sky.png", "PNG", {64, 32}}, {"Sky.jpg", "JPEG", {64, 32}}, {"Sky.gif", nullptr, {1, 1}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture x;
        const QString path = x.folder.path(QLatin1String(c.name));
        if (c.format)
            ASSERT_TRUE(DomeTest::bandPicture(64, 32).save(path, c.format));
        else
            DomeTest::writeBytes(path, gif);
        DomeTest::writeBytes(temperatureMapPath(path), DomeTest::hltBytes());
        // These pictures have no colour reference file, and starting up keeps the load from making
        // one.
        x.startingUp = true;
        EXPECT_TRUE(x.bg.LoadBackground(path));
        // The size is compared and not the pixels, as JPEG does not keep colours exactly.
        EXPECT_EQ(x.f.map.allSkyPicture().size(), c.size);
    }
}

// The same picture is loaded twice. While starting up, the missing reference is passed over
// silently; afterwards the load announces the work, creates the file and reports that it is
// finished.
TEST(BgLoad, AMissingReferenceIsMadeUnlessStartingUp)
{
    Fixture x;
    x.startingUp = true;
    const QString path = x.makeBackground(QStringLiteral("Survey408.bmp"), true, true, false);
    ASSERT_TRUE(x.bg.LoadBackground(path));
    EXPECT_FALSE(QFile::exists(colorReferencePath(path)));
    EXPECT_TRUE(x.prompts.messages().isEmpty());

    x.startingUp = false;
    x.f.map.currentView().ShowBackground = kFlagTrue;
    ASSERT_TRUE(x.bg.LoadBackground(path));
    const QString rdc = colorReferencePath(path);
    // The file must have the full table size, so a reference cut short would be noticed.
    EXPECT_EQ(QFileInfo(rdc).size(), DomeColorReference::kFileBytes);
    const QStringList want = {
        QStringLiteral("No Dome View Background Reference File exists for:") + kCrLf + path +
            kCrLf + QStringLiteral("Please standby while one is created..."),
        QStringLiteral("Finished Creating Dome View Color Reference File") + kCrLf + rdc};
    // The whole list is compared, so the two messages must come in this order with nothing between
    // them, and the first load must have added none.
    EXPECT_EQ(x.prompts.messages(), want);
    // The table was read back: RA 15 h (225 degrees) at Dec 0 lies in the green band.
    EXPECT_EQ(x.reference->at(225, 90), 0x0000FF00);
}

TEST(BgLoad, CaptionScanDoesNotYieldAndClearsTheAbortFlag)
{
    Fixture x;
    const QString b = x.makeBackground(QStringLiteral("Survey408.bmp"), false);
    DomeTest::writeBytes(temperatureMapPath(b),
                         DomeTest::hltBytes(DomeTest::testHeader(QStringLiteral("BUNIT   = 'K'"))));
    int events = 0;
    // The hook counts how often the load gives way to waiting events, during which user input
    // could change the state it is working on.
    x.bg.hooks.processEvents = [&] { ++events; };
    x.abort = true; // a stale Escape does not count
    ASSERT_TRUE(x.bg.LoadBackground(b));
    EXPECT_EQ(events, 0);
    EXPECT_EQ(x.caption, QStringLiteral("'K'"));
    // The flag set before the load is cleared by it, so it cannot stop later work either.
    EXPECT_FALSE(x.abort);
}

// Three ways to end up with the defaults: no picture, no scheme file, and a scheme that cannot be
// read. Just the last is worth a message. The fixture is kept throughout, so the counters add up
// from step to step.
TEST(BgColors, FallsBackToTheDefaults)
{
    Fixture x;
    // No picture at all.
    x.settings.BackgroundFile = QStringLiteral("   ");
    x.bg.LoadBackgroundColors();
    EXPECT_EQ(x.defaultsCalls, 1);
    EXPECT_EQ(x.colorsChangedCalls, 1);
    // The listener is told about the change even without a scheme, and the null pointer tells it
    // so.
    EXPECT_FALSE(x.lastSchemeGiven);

    // A picture without a scheme: the defaults, no message.
    x.settings.BackgroundFile = x.makeBackground(QStringLiteral("A.bmp"), true, false, true);
    x.bg.LoadBackgroundColors();
    EXPECT_EQ(x.defaultsCalls, 2);
    EXPECT_TRUE(x.prompts.messages().isEmpty());

    // An empty scheme: the message, then the defaults.
    const QString clr = colorSchemePath(x.settings.BackgroundFile);
    DomeTest::writeBytes(clr, QByteArray());
    // An odd value is planted so that the check below can see the defaults replace it.
    x.settings.GridColor = 5;
    x.bg.LoadBackgroundColors();
    EXPECT_EQ(x.defaultsCalls, 3);
    EXPECT_EQ(x.settings.GridColor, 0x00C0C0C0);
    EXPECT_EQ(x.prompts.messages(),
              QStringList{QStringLiteral("Error loading the color scheme:") + kCrLf + clr +
                          QStringLiteral("Input past end of file") + kCrLf +
                          QStringLiteral("Using default colors instead.")});
}

// A scheme with a single line is valid. It changes the key it names and does not count as a
// failure, so the defaults are not run over the rest.
TEST(BgColors, KeysTheSchemeDoesNotNameKeepTheirValues)
{
    Fixture x;
    x.settings.BackgroundFile = x.makeBackground(QStringLiteral("A.bmp"), true, false, true);
    DomeTest::writeBytes(colorSchemePath(x.settings.BackgroundFile), "GridColor =  7\r\n");
    x.settings.SourceColor = 1234;
    x.bg.LoadBackgroundColors();
    EXPECT_EQ(x.settings.GridColor, 7);
    EXPECT_EQ(x.settings.SourceColor, 1234);
    EXPECT_EQ(x.defaultsCalls, 0);
}

// A successful choice has four effects: the setting is changed, it is stored, the colours of the
// picture's scheme are loaded and the map is drawn once.
TEST(BgMenu, AChosenPictureBecomesTheSettingAndIsShown)
{
    Fixture x;
    const QString path = x.makeBackground(QStringLiteral("Survey408.bmp"));
    // The answer has to be queued before the click, because the menu command asks for the file
    // name while it runs.
    x.prompts.answer(path);
    x.f.map.currentView().ShowGrid = kFlagTrue;
    // The view limits are set to the whole sky because the command redraws the map by itself.
    x.f.map.currentView().RA1 = 23.99999;
    x.f.map.currentView().Dec1 = 90;
    x.f.map.currentView().Dec2 = -90;
    x.bg.mnuBackgroundFile_Click();

    ASSERT_EQ(x.prompts.asked.size(), 1u);
    EXPECT_EQ(x.prompts.asked[0].text, QStringLiteral("Load  Background File"));
    EXPECT_TRUE(x.prompts.asked[0].title.endsWith(QStringLiteral("/Background/")));
    EXPECT_EQ(x.settings.BackgroundFile, path);
    EXPECT_EQ(Platform::GetSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                                   QStringLiteral("BackgroundFile")),
              path);
    EXPECT_EQ(x.settings.GridColor, 16711680);
    // Exactly one redraw: loading the picture and its colours must not each cause their own.
    EXPECT_EQ(x.redraws, 1);
}

TEST(BgMenu, ARefusedOrCancelledChoiceChangesNothing)
{
    // Other cases of this process may have stored a choice already.
    Platform::DeleteSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                            QStringLiteral("BackgroundFile"));
    Fixture x;
    x.f.map.currentView().ShowGrid = kFlagTrue;
    // No answer is queued, which the prompter treats as a cancelled question.
    x.bg.mnuBackgroundFile_Click(); // cancelled
    x.prompts.answer(x.makeBackground(QStringLiteral("Plain.bmp"), false));
    x.bg.mnuBackgroundFile_Click(); // no temperature map
    EXPECT_EQ(x.settings.BackgroundFile, QStringLiteral("/nowhere/Old.bmp"));
    // The fallback "unset" comes back just if nothing is stored, so the refused choice did not
    // reach the saved settings.
    EXPECT_EQ(Platform::GetSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                                   QStringLiteral("BackgroundFile"), QStringLiteral("unset")),
              QStringLiteral("unset"));
    EXPECT_EQ(x.defaultsCalls, 0);
    EXPECT_EQ(x.colorsChangedCalls, 0);
    // Neither the cancelled nor the refused choice may load colours or redraw the map.
    EXPECT_EQ(x.redraws, 0);
}

// The command sets the export request and then asks for a picture. Cancelling does not withdraw
// the request, so the next successful load writes the CSV, whichever way that load was started.
TEST(BgMenu, ConvertHltToCsvThatIsCancelledExportsOnTheNextRead)
{
    Fixture x;
    x.bg.mnuConvertHLTtoCSV_Click();
    EXPECT_TRUE(x.bg.ExportHLTtoCSV);
    x.startingUp = true;
    ASSERT_TRUE(x.bg.LoadBackground(x.makeBackground(QStringLiteral("Survey408.bmp"))));
    EXPECT_TRUE(QFile::exists(x.folder.path(QStringLiteral("Survey408.CSV"))));
    EXPECT_FALSE(x.bg.ExportHLTtoCSV);
}

TEST(BgBmp2Jpg, ConvertsAndReportsFailuresInTheStatusLine)
{
    Fixture x;
    const QString bmp = x.folder.path(QStringLiteral("Temp.BMP"));
    ASSERT_TRUE(DomeTest::bandPicture(200, 100).save(bmp, "BMP"));
    const QString jpg = x.folder.path(QStringLiteral("map.jpg"));
    // The marker text shows that a successful conversion leaves the status line as it was.
    x.f.map.setStatusText(QStringLiteral("before"));
    x.bg.Bmp2Jpg(bmp, jpg);
    EXPECT_EQ(x.f.map.controls().LBLStatus, QStringLiteral("before"));
    QImageReader reader(jpg);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.read().size(), QSize(200, 100));

    // The free function returns the error text, here for a target folder that does not exist. The
    // member function called below puts its text in the status line instead.
    EXPECT_EQ(bmpToJpeg(bmp, x.folder.path(QStringLiteral("no/such/folder.jpg"))),
              QStringLiteral("BMP Conversion Error: 2"));
    const QString notBmp = x.folder.path(QStringLiteral("x.BMP"));
    DomeTest::writeBytes(notBmp, "garbage");
    const QString target = x.folder.path(QStringLiteral("never.jpg"));
    x.bg.Bmp2Jpg(notBmp, target);
    // Error 3 stands for a source that cannot be read as a picture, as against 2 for a target that
    // cannot be written.
    EXPECT_EQ(x.f.map.controls().LBLStatus, QStringLiteral("BMP Conversion Error: 3"));
    // A source that fails to load must not leave an empty or partial JPEG behind.
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
