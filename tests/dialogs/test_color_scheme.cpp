// Colour numbers, the colour scheme file, the default colours and the colour editor.
#include "dialogs/ColorNumber.h"
#include "dialogs/FormColors.h"
#include "dialogs/ModalRunner.h"
#include "platform/Cp1252.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "text/NumberText.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Platform::MsgResult;

// Tests the way of a colour from its number to the preview, the settings and a file. Colours are
// signed 32-bit numbers, with red in the low byte for ordinary ones and negative values for system
// colours. sample() supplies one fixed scheme, readScheme() reads written files back without the
// writer's help, and FakeColorHost stands in for the main program. The editor tests build
// FormColors on that host, queue answers before the click that asks for them, then look at the
// working copy, the host, the settings and the files.
constexpr qint32 kButtonFace = -2147483633;
constexpr qint32 kWindowText = -2147483640;

// Gives the ten colours ten different numbers and the two fills opposite states, so a test that
// compares a whole scheme also notices swapped fields. Several tests rely on these exact values,
// for example 65280 as the green of the source circles.
ColorScheme sample()
{
    ColorScheme s;
    s.SourceColor = 65280;             // green
    s.PulsarColor = 65535;             // yellow
    s.GridColor = 12632256;            // light grey
    s.BeamColor = kButtonFace;         // a system colour
    s.MeridianColor = 255;             // red
    s.GalacticEquatorColor = 16711680; // blue
    s.HorizonColor = kWindowText;
    s.BlankScreenColor = 0;
    s.EclipticColor = 8421504;
    s.ConstellationColor = 16711935;
    s.SourceFill = true;
    s.PulsarFill = false;
    return s;
}

// The reading rules of colour scheme files, as the map's loader applies them: items end
// at a comma or a line end; an item without "=", or with "=" first or last, is skipped;
// otherwise the value after the first "=" goes to the first key the item contains.
ColorScheme readScheme(const QByteArray &bytes, ColorScheme s = {})
{
    QString text = Platform::Cp1252::decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList keys{"SourceColor",   "PulsarColor",      "GridColor",
                           "HorizonColor",  "MeridianColor",    "GalacticEquatorColor",
                           "EclipticColor", "BlankScreenColor", "BeamColor",
                           "SourceFill",    "PulsarFill",       "ConstellationColor"};
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        for (QString item : line.split(QLatin1Char(','))) {
            item = item.trimmed();
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            // A missing "=" gives -1, so eq <= 0 covers both that and an item that begins with
            // "=". The heading line "Color Scheme for ..." drops out here unless the picture's
            // path contains a "=".
            if (eq <= 0 || eq == item.size() - 1)
                continue;
            const QString value = item.mid(eq + 1).trimmed();
            // Both readings are made up front and the key decides which one counts. A flag is true
            // for exactly "True"; other text, "true" included, gives false.
            const auto color = static_cast<qint32>(LeadingNumber(value));
            const bool flag = value == QStringLiteral("True");
            for (const QString &key : keys) {
                // The key is looked for in the whole item, value included, so the order of the
                // list settles an item that contains two keys. A key that never appears leaves the
                // value passed in s.
                if (!item.contains(key))
                    continue;
                if (key == "SourceColor")
                    s.SourceColor = color;
                else if (key == "PulsarColor")
                    s.PulsarColor = color;
                else if (key == "GridColor")
                    s.GridColor = color;
                else if (key == "HorizonColor")
                    s.HorizonColor = color;
                else if (key == "MeridianColor")
                    s.MeridianColor = color;
                else if (key == "GalacticEquatorColor")
                    s.GalacticEquatorColor = color;
                else if (key == "EclipticColor")
                    s.EclipticColor = color;
                else if (key == "BlankScreenColor")
                    s.BlankScreenColor = color;
                else if (key == "BeamColor")
                    s.BeamColor = color;
                else if (key == "SourceFill")
                    s.SourceFill = flag;
                else if (key == "PulsarFill")
                    s.PulsarFill = flag;
                else if (key == "ConstellationColor")
                    s.ConstellationColor = color;
                break;
            }
        }
    }
    return s;
}

// The packing is red + 256 * green + 65536 * blue, so QColor(1, 2, 3) gives 1 + 512 + 196608 =
// 197121. White, 16777215, is the largest ordinary number. For a system colour only validity is
// checked, not a certain shade.
TEST(ColorNumber, OrdinaryColoursHaveRedInTheLowByte)
{
    EXPECT_EQ(ColorNumber::toColor(255), QColor(255, 0, 0));
    EXPECT_EQ(ColorNumber::toColor(65280), QColor(0, 255, 0));
    EXPECT_EQ(ColorNumber::toColor(16711680), QColor(0, 0, 255));
    EXPECT_EQ(ColorNumber::fromColor(QColor(1, 2, 3)), 1 + 2 * 256 + 3 * 65536);
    EXPECT_FALSE(ColorNumber::isSystemColor(16777215));
    EXPECT_TRUE(ColorNumber::isSystemColor(kButtonFace));
    EXPECT_TRUE(ColorNumber::toColor(kButtonFace).isValid());
}

// Blanks are trimmed before the cut; otherwise "  sky.png  " would lose "g  " and not "png". The
// cut counts characters and ignores the dot, so "sky.jpeg" loses "peg" and keeps the j. A name of
// two characters has too few to cut and gives an empty string.
TEST(ColorSchemeFile, NameReplacesTheLastThreeCharacters)
{
    EXPECT_EQ(ColorSchemeFile::fileNameFor("/data/Background/sky.gif"),
              QStringLiteral("/data/Background/sky.CLR"));
    EXPECT_EQ(ColorSchemeFile::fileNameFor("sky.jpeg"), QStringLiteral("sky.jCLR"));
    EXPECT_EQ(ColorSchemeFile::fileNameFor("  sky.png  "), QStringLiteral("sky.CLR"));
    EXPECT_EQ(ColorSchemeFile::fileNameFor("ab"), QString());
}

TEST(ColorSchemeFile, ThirteenLinesInOrder)
{
    EXPECT_EQ(ColorSchemeFile::fileBytes(sample(), " C:/maps/sky.gif "),
              QByteArray("Color Scheme for C:/maps/sky.gif\r\n"
                         "SourceColor = 65280\r\n"
                         "PulsarColor = 65535\r\n"
                         "SourceFill = True\r\n"
                         "PulsarFill = False\r\n"
                         "GridColor = 12632256\r\n"
                         "HorizonColor = -2147483640\r\n"
                         "MeridianColor = 255\r\n"
                         "GalacticEquatorColor = 16711680\r\n"
                         "EclipticColor = 8421504\r\n"
                         "BlankScreenColor = 0\r\n"
                         "BeamColor = -2147483633\r\n"
                         "ConstellationColor = 16711935\r\n"));
}

TEST(ColorSchemeFile, WrittenAndReadBackKeepsEveryColour)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("sky.jpeg"));
    const QString path = ColorSchemeFile::fileNameFor(picture);
    // Every value differs from the reader's starting state, system colours included.
    ColorScheme start;
    // The fills start as the opposite of those in the scheme, so a fill line missing from the file
    // would leave the wrong state and fail the comparison.
    start.SourceFill = false;
    start.PulsarFill = true;
    ColorScheme scheme = sample();
    scheme.PulsarFill = false;
    scheme.BlankScreenColor = -2147483643;
    QString error;
    ASSERT_TRUE(ColorSchemeFile::write(path, scheme, picture, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(readScheme(f.readAll(), start), scheme);
}

TEST(ColorDefaults, TwelveSettingsInTheirValueForms)
{
    ColorDefaults::save(sample());
    const auto get = [](const char *key) {
        return Platform::GetSetting("Horizel1", "Settings", QString::fromLatin1(key));
    };
    EXPECT_EQ(get("GridColor"), QStringLiteral("12632256"));
    EXPECT_EQ(get("BeamColor"), QStringLiteral("-2147483633"));
    EXPECT_EQ(get("PulsarColor"), QStringLiteral("65535"));
    EXPECT_EQ(get("SourceColor"), QStringLiteral("65280"));
    EXPECT_EQ(get("PulsarFill"), QStringLiteral("False"));
    EXPECT_EQ(get("SourceFill"), QStringLiteral("True"));
    EXPECT_EQ(get("HorizonColor"), QStringLiteral("-2147483640"));
    EXPECT_EQ(get("GalacticEquatorColor"), QStringLiteral("16711680"));
    EXPECT_EQ(get("MeridianColor"), QStringLiteral("255"));
    EXPECT_EQ(get("EclipticColor"), QStringLiteral("8421504"));
    EXPECT_EQ(get("BlankScreenColor"), QStringLiteral("0"));
    EXPECT_EQ(get("ConstellationColor"), QStringLiteral("16711935"));
}

// Holds the scheme and background in plain fields that a test sets before it builds the form.
// setColorScheme() both stores and counts, so applied shows whether the editor handed its colours
// over, even when the new scheme equals the old one.
class FakeColorHost : public ColorSchemeHost
{
public:
    ColorScheme scheme = sample();
    bool show = false;
    QString background;
    QImage picture;
    int applied = 0;
    int refreshes = 0;
    ColorScheme colorScheme() const override { return scheme; }
    void setColorScheme(const ColorScheme &s) override
    {
        scheme = s;
        ++applied;
    }
    bool ShowBackground() const override { return show; }
    QString BackgroundFile() const override { return background; }
    QImage backgroundPicture() const override { return picture; }
    void RefreshView() override { ++refreshes; }
};

// Gives a test its own folder, host and prompter. The form receives only the host, yet its
// questions arrive in prompts, so the prompter has to exist while the form is used.
class ColorEditorTest : public testing::Test
{
protected:
    void withBackground()
    {
        host.show = true;
        host.background = dir.filePath(QStringLiteral("sky.png"));
        host.picture = QImage(240, 180, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so it is filled before use. One flat colour also
        // means that scaling the picture in the preview cannot change the pixel that a test reads.
        host.picture.fill(QColor(200, 0, 200));
        host.picture.save(host.background);
    }
    QTemporaryDir dir;
    FakeColorHost host;
    Platform::ScriptedPrompter prompts;
};

TEST_F(ColorEditorTest, WithoutBackgroundTheSaveForButtonIsHiddenAndThePreviewPlain)
{
    FormColors f(host);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Color Scheme"));
    // The form is not shown in this test, and isVisible() would be false for any child.
    // isVisibleTo() tells whether the button would appear once the form is shown.
    EXPECT_FALSE(f.cmdSaveBKGColors->isVisibleTo(&f));
    const QImage preview = f.previewImage();
    EXPECT_EQ(preview.pixelColor(preview.width() - 2, 10), QColor(Qt::black));
}

TEST_F(ColorEditorTest, BackgroundShowsTheSaveForButtonAndThePictureInThePreview)
{
    withBackground();
    FormColors f(host);
    EXPECT_TRUE(f.cmdSaveBKGColors->isVisibleTo(&f));
    EXPECT_EQ(f.cmdSaveBKGColors->text(), QStringLiteral("Save for: sky.png Defaults"));
    EXPECT_EQ(f.previewImage().pixelColor(f.previewImage().width() - 2, 10), QColor(200, 0, 200));
}

TEST_F(ColorEditorTest, MissingBackgroundFileHidesTheSaveForButton)
{
    host.show = true;
    host.background = dir.filePath(QStringLiteral("gone.png"));
    FormColors f(host);
    EXPECT_FALSE(f.cmdSaveBKGColors->isVisibleTo(&f));
}

TEST_F(ColorEditorTest, PreviewProjectionAndSamples)
{
    FormColors f(host);
    const QImage p = f.previewImage();
    const double w = p.width();
    // Right ascension falls from left to right, 20 h at the left edge to 16 h at the right, and
    // declination runs from -20 at the top to -60 at the bottom. The pixel checks below take x
    // from RA2Pix(), so they do not depend on the preview's width.
    EXPECT_DOUBLE_EQ(f.RA2Pix(20.0), 0.0);
    EXPECT_DOUBLE_EQ(f.RA2Pix(16.0), w);
    EXPECT_DOUBLE_EQ(f.Dec2Pix(-20.0), 0.0);
    EXPECT_DOUBLE_EQ(f.Dec2Pix(-60.0), p.height());
    // Source circles are filled (green), pulsar circles are not.
    const int x = static_cast<int>(f.RA2Pix(17.0));
    EXPECT_EQ(p.pixelColor(x, 26), QColor(0, 255, 0));
    EXPECT_EQ(p.pixelColor(x, 46), QColor(Qt::black));
    EXPECT_EQ(p.pixelColor(x + 4, 46), QColor(255, 255, 0));
    // The meridian line runs from RA 18.4 to 16.4 on its row.
    EXPECT_EQ(p.pixelColor(static_cast<int>(f.RA2Pix(17.4)), 115), QColor(255, 0, 0));
    EXPECT_EQ(p.pixelColor(static_cast<int>(f.RA2Pix(18.6)), 115), QColor(Qt::black));
    // The swatches show the colours.
    EXPECT_TRUE(
        f.swatches[ColorPreview::Meridian]->styleSheet().contains(QStringLiteral("#ff0000")));
    EXPECT_EQ(f.swatches[ColorPreview::Source]->objectName(), QStringLiteral("LBLSRC"));
    EXPECT_EQ(f.swatches[ColorPreview::Source]->toolTip(),
              QStringLiteral("Click to change color."));
}

TEST_F(ColorEditorTest, OkWithoutChangesKeepsEveryColour)
{
    // The sample includes two system colours. A trip through QColor would turn them into ordinary
    // numbers, so equality here means that untouched colours keep their number.
    const ColorScheme before = host.scheme;
    FormColors f(host);
    f.cmdOK->click();
    EXPECT_EQ(host.applied, 1);
    EXPECT_EQ(host.scheme, before);
}

TEST_F(ColorEditorTest, SwatchClickChangesTheWorkingCopyOnly)
{
    FormColors f(host);
    prompts.answer(QColor(1, 2, 3));
    f.swatch_Click(ColorPreview::Source);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Select Radio Source Color"));
    EXPECT_EQ(f.workingCopy().SourceColor, 1 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(host.scheme.SourceColor, 65280);
    // A cancelled colour dialog leaves the colour.
    f.swatch_Click(ColorPreview::Constellations);
    EXPECT_EQ(f.workingCopy().ConstellationColor, 16711935);
    f.cmdCancel->click();
    EXPECT_EQ(host.applied, 0);
    EXPECT_EQ(host.scheme, sample());
}

TEST_F(ColorEditorTest, FillBoxesFollowTheirState)
{
    FormColors f(host);
    EXPECT_TRUE(f.chkSRCFill->isChecked());
    f.chkSRCFill->click();
    f.chkPSRFill->click();
    EXPECT_FALSE(f.workingCopy().SourceFill);
    EXPECT_TRUE(f.workingCopy().PulsarFill);
}

TEST_F(ColorEditorTest, SaveAsDefaultsAnsweredNoChangesNothing)
{
    // An earlier test may have stored a GridColor already, so the current value is noted and
    // compared later instead of expecting an empty setting.
    const QString stored = Platform::GetSetting("Horizel1", "Settings", "GridColor", "<none>");
    FormColors f(host);
    f.show();
    prompts.answer(QColor(9, 9, 9));
    f.swatch_Click(ColorPreview::Grid);
    prompts.answer(MsgResult::No);
    f.cmdSave->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(host.applied, 0);
    EXPECT_EQ(Platform::GetSetting("Horizel1", "Settings", "GridColor", "<none>"), stored);
    EXPECT_TRUE(prompts.messages().last().startsWith(QStringLiteral(
        "This will save the color scheme shown as the Horizel default scheme.\r\n")));
}

TEST_F(ColorEditorTest, SaveAsDefaultsAnsweredYesAppliesStoresAndCloses)
{
    FormColors f(host);
    f.show();
    prompts.answer(QColor(9, 9, 9));
    f.swatch_Click(ColorPreview::Grid);
    // Answers are used in the order of the questions, so the colour is queued for the swatch and
    // Yes for the confirmation. Yes has three results: the host gets the scheme, the settings
    // store it, and the form closes. The grid colour becomes 9 + 2304 + 589824 = 592137.
    prompts.answer(MsgResult::Yes);
    f.cmdSave_Click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(host.scheme.GridColor, 9 + 9 * 256 + 9 * 65536);
    EXPECT_EQ(Platform::GetSetting("Horizel1", "Settings", "GridColor"),
              QString::number(9 + 9 * 256 + 9 * 65536));
    EXPECT_EQ(Platform::GetSetting("Horizel1", "Settings", "BeamColor"),
              QStringLiteral("-2147483633"));
}

TEST_F(ColorEditorTest, SaveForBackgroundWritesTheSchemeBesideThePicture)
{
    withBackground();
    FormColors f(host);
    f.show();
    prompts.answer(MsgResult::Yes);
    f.cmdSaveBKGColors->click();
    const QString path = dir.filePath(QStringLiteral("sky.CLR"));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(prompts.messages().at(0).startsWith(
        QStringLiteral("This action will save a color scheme for the background file:\r\n\r\n") +
        host.background));
    EXPECT_EQ(prompts.messages().last(), path + QStringLiteral(" Saved."));
    EXPECT_EQ(host.applied, 1);
    EXPECT_FALSE(f.isVisible());
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // readScheme() starts from a default scheme here, which is enough because the file sets all
    // twelve values.
    EXPECT_EQ(readScheme(file.readAll()), sample());
}

TEST_F(ColorEditorTest, ExistingSchemeIsReplacedOnlyAfterYes)
{
    withBackground();
    const QString path = dir.filePath(QStringLiteral("sky.CLR"));
    {
        // The end of the inner block destroys the QFile, which closes it and gets "old" to disk
        // before the editor looks for the file.
        QFile old(path);
        old.open(QIODevice::WriteOnly);
        old.write("old");
    }
    {
        FormColors f(host);
        f.show();
        // The first answer agrees to the save, the second refuses to replace the file. Refusing
        // protects only the file: the colours are still applied and the form still closes.
        prompts.answer(MsgResult::Yes).answer(MsgResult::No);
        f.cmdSaveBKGColors_Click();
        EXPECT_EQ(prompts.messages().at(1),
                  QStringLiteral("A default color scheme file for:\r\n") + host.background +
                      QStringLiteral("already exists. Do you want to replace it?"));
        EXPECT_FALSE(f.isVisible()); // the editor closes, the colours applied
        EXPECT_EQ(host.applied, 1);
        QFile kept(path);
        kept.open(QIODevice::ReadOnly);
        EXPECT_EQ(kept.readAll(), QByteArray("old"));
    }
    FormColors again(host);
    prompts.answer(MsgResult::Yes).answer(MsgResult::Yes);
    again.cmdSaveBKGColors_Click();
    QFile replaced(path);
    replaced.open(QIODevice::ReadOnly);
    EXPECT_TRUE(replaced.readAll().startsWith("Color Scheme for "));
}

TEST_F(ColorEditorTest, MenuCommandRedrawsAfterTheEditorCloses)
{
    // The runner takes the place of the modal loop, which would wait for a user. It gets the
    // dialog that the command built and presses OK in code. ASSERT_NE leaves only this function
    // when it fails, so the checks after the command still run.
    Dialogs::setModalRunner([](QDialog &d) {
        auto *colors = dynamic_cast<FormColors *>(&d);
        ASSERT_NE(colors, nullptr);
        colors->cmdOK_Click();
    });
    ColorCommands::mnuColors_Click(host);
    // This fixture has no TearDown that clears the runner, so it is removed here; otherwise later
    // dialogs would still be sent to it.
    Dialogs::setModalRunner({});
    EXPECT_EQ(host.applied, 1);
    EXPECT_EQ(host.refreshes, 1);
}

TEST_F(ColorEditorTest, PointerOverThePreviewShowsItsHeightInTheCaption)
{
    FormColors f(host);
    f.Pic1_MouseMove(93.0);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("93"));
}

} // namespace
