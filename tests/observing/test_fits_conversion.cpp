// FITS to temperature map: the card text, the refusal of other layouts, the grey
// scale, the unit label, and a whole conversion through the window whose .HLT file the
// background's own reader loads back.
#include "observing/FitsConversion.h"
#include "observing/FormFITS.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "skymap/layers/background/BackgroundFiles.h"
#include "skymap/layers/background/HltFile.h"
#include "toolwindow/PictureBox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>

#include <fitsio.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Writes a FITS image of the given type and size with `cards` extra keys; the value
// of pixel i (file order) is value(i).
void writeFits(const QString &path, int bitpix, long width, long height,
               const std::function<float(long)> &value, const QStringList &extraCards = {})
{
    // CFITSIO calls do nothing once status is non-zero, so after the file is created a single
    // check of status at the end covers the whole chain.
    fitsfile *f = nullptr;
    int status = 0;
    // The leading "!" tells CFITSIO to replace a file of that name instead of failing on it.
    const QByteArray name = ("!" + path).toLocal8Bit();
    ASSERT_EQ(fits_create_file(&f, name.constData(), &status), 0);
    // The first axis varies fastest, so pixel i lies in column i % width and row i / width. The
    // other helpers and tests rely on this order.
    long axes[2] = {width, height};
    fits_create_img(f, bitpix, 2, axes, &status);
    // The extra cards go in after the mandatory ones that fits_create_img has written, so SIMPLE
    // stays the first card.
    for (const QString &card : extraCards)
        fits_write_record(f, card.toLatin1().constData(), &status);
    std::vector<float> values(static_cast<size_t>(width * height));
    for (long i = 0; i < width * height; ++i)
        values[static_cast<size_t>(i)] = value(i);
    // FITS pixel coordinates count from 1, not 0.
    long first[2] = {1, 1};
    // TFLOAT names the type in memory. CFITSIO converts to the file's own bitpix, which is how one
    // helper can also write the short and double images.
    fits_write_pix(f, TFLOAT, first, width * height, values.data(), &status);
    fits_close_file(f, &status);
    // A failed ASSERT leaves only this helper, not the calling test, so a test may go on with a
    // broken file after the failure is recorded.
    ASSERT_EQ(status, 0);
}

// The value is 10 plus the column plus a quarter of the row, on rows of 720 pixels. It runs from
// 10 at pixel 0 to 10 + 719 + 89.75 = 818.75 at pixel 259199. Quarters are exact in a float, so
// tests may compare with ==, and a shift by one column or one row changes the value.
float skyValue(long i)
{
    return 10.0f + static_cast<float>(i % 720) + 0.25f * static_cast<float>(i / 720);
}

TEST(FitsConversion, ReadsCardsAndValuesOfTheMapLayout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sky.fits");
    writeFits(path, FLOAT_IMG, 720, 360, skyValue, {"BUNIT   = 'K       '           / kelvin"});
    const auto r = FitsConversion::readFits(path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The size is asserted first because the next check indexes into the list.
    ASSERT_GE(r.image.cards.size(), 6);
    // A card fills 80 characters in the file; the expected text is shorter because the blanks at
    // its end are gone.
    EXPECT_EQ(r.image.cards[0],
              "SIMPLE  =                    T / file does conform to FITS standard");
    EXPECT_TRUE(r.image.cards.contains("BUNIT   = 'K       '           / kelvin"));
    // END is kept as a card of its own when the header is short enough to be read whole.
    EXPECT_EQ(r.image.cards.last(), "END");
    ASSERT_EQ(r.image.values.size(), 259200u);
    EXPECT_EQ(r.image.values[0], 10.0f);
    // This is the last pixel, row 359 and column 719, so a read that stops early or swaps the axes
    // shows up here.
    EXPECT_EQ(r.image.values[720 * 359 + 719], skyValue(720 * 359 + 719));
}

TEST(FitsConversion, RefusesOtherLayouts)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        int bitpix;
        long w, h;
    };
    // The first two cases have the right size but the wrong pixel type, the other two the right
    // type but the wrong size. "turned.fits" also holds 259200 pixels, so comparing the pixel
    // count alone would let it through.
    for (const Case &c :
         {Case{"short.fits", SHORT_IMG, 720, 360}, Case{"double.fits", DOUBLE_IMG, 720, 360},
          Case{"small.fits", FLOAT_IMG, 360, 180}, Case{"turned.fits", FLOAT_IMG, 360, 720}}) {
        const QString path = dir.filePath(c.name);
        writeFits(path, c.bitpix, c.w, c.h, [](long) { return 1.0f; });
        const auto r = FitsConversion::readFits(path);
        EXPECT_FALSE(r.ok) << c.name;
        // The required size is named in the error for a wrong pixel type as well as for a wrong
        // size.
        EXPECT_TRUE(r.error.contains("720 x 360")) << r.error.toStdString();
    }
    // 6000 bytes are more than two FITS blocks of 2880 bytes, so the file is not refused merely
    // for being shorter than a block.
    QFile junk(dir.filePath("junk.fits"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(6000, 'x'));
    junk.close();
    // Only the refusal is checked for the junk file and the missing one, not the wording of the
    // error.
    EXPECT_FALSE(FitsConversion::readFits(junk.fileName()).ok);
    EXPECT_FALSE(FitsConversion::readFits(dir.filePath("missing.fits")).ok);
}

TEST(FitsConversion, HeaderStopsAfter72Cards)
{
    QTemporaryDir dir;
    QStringList many;
    // 80 comments on top of the mandatory cards exceed 72 cards, and END comes after all of them,
    // so the cut falls before END.
    for (int i = 0; i < 80; ++i)
        many << QStringLiteral("COMMENT card %1").arg(i);
    writeFits(dir.filePath("long.fits"), FLOAT_IMG, 720, 360, skyValue, many);
    const auto r = FitsConversion::readFits(dir.filePath("long.fits"));
    // A long header is cut, not refused: the read still succeeds.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.image.cards.size(), 72);
    EXPECT_FALSE(r.image.cards.contains("END"));
}

TEST(FitsConversion, GreyScale)
{
    using FitsConversion::greyLevel;
    using FitsConversion::greyScale;
    // All equal and positive: the step becomes 1 and every level 0.
    const auto flat = greyScale({5.0f, 5.0f});
    ASSERT_TRUE(flat.ok);
    // With equal minimum and maximum the logarithmic span is ln(5/5) = 0, and a step of 0 could
    // not be divided by.
    EXPECT_EQ(flat.s, 1.0);
    EXPECT_EQ(greyLevel(5.0f, flat), 0);
    // -5 .. 1000: m becomes 1, s = ln 1000 / 255; 0 is taken as 1 and lands on level 0.
    const auto wide = greyScale({-5.0f, 1000.0f});
    ASSERT_TRUE(wide.ok);
    EXPECT_EQ(wide.m, 1.0);
    // ln 1000 is about 6.908, so one grey level covers about 0.0271 in the natural logarithm.
    EXPECT_NEAR(wide.s, std::log(1000.0) / 255.0, 1e-15);
    EXPECT_EQ(greyLevel(0.0f, wide), 0);
    EXPECT_EQ(greyLevel(-5.0f, wide), 0);
    // ln 1001 / s is about 255.04, so a value just above the maximum still gives the top level and
    // does not run over the byte range.
    EXPECT_EQ(greyLevel(1001.0f, wide), 255);
    // NaN has no logarithm to place on the scale; it gets level 0, like the values at or below
    // zero.
    EXPECT_EQ(greyLevel(std::nanf(""), wide), 0);
    // Nothing above 0: no scale.
    EXPECT_FALSE(greyScale({-3.0f, 0.0f}).ok);
    // Values that are no finite number take no part in the range, and are drawn as NaN.
    constexpr float inf = std::numeric_limits<float>::infinity();
    // NaN comes first on purpose: a range that started from the first element would keep it, since
    // every ordered comparison with NaN is false. Only 2 and 7 are left to count.
    const auto range = FitsConversion::rangeOf({std::nanf(""), 2.0f, inf, -inf, 7.0f});
    EXPECT_EQ(range.minimum, 2.0f);
    EXPECT_EQ(range.maximum, 7.0f);
    // Infinity is not handled like a large number: 1001 gives 255, but plus infinity gives 0.
    EXPECT_EQ(greyLevel(inf, wide), 0);
    EXPECT_EQ(greyLevel(-inf, wide), 0);
}

TEST(FitsConversion, OutputPath)
{
    // The name is cut at its first dot, so ".a.fits" goes as a whole and not just the last suffix.
    EXPECT_EQ(FitsConversion::outputPath("/data/name.a.fits"), "/data/name.HLT");
    EXPECT_EQ(FitsConversion::outputPath("/data/survey.fits"), "/data/survey.HLT");
    // The dot is not added: a name without one gets the bare letters HLT behind it.
    EXPECT_EQ(FitsConversion::outputPath("/data/plain"), "/data/plainHLT");
}

TEST(FitsConversion, UnitLabel)
{
    // Here text is the header going in, answer is what the user types, want is the whole header
    // coming out, and wantDefault is the old unit offered in the question.
    struct Case
    {
        const char *name;
        const char *text;
        const char *answer;
        const char *want;
        const char *wantDefault;
    };
    // With a BUNIT line, all after its "=" up to the line end, or to the end of the text, gives
    // way to the answer. The old value is offered without the blanks around it but with its
    // quotes. Without such a line, a new "BUNIT = " line goes in before END, and if END is absent
    // too, both are added at the end. An empty answer still leaves or creates the line.
    const Case cases[] = {
        {"bunit", "SIMPLE  = T\r\nBUNIT   = 'K       '\r\nEND\r\n", "Kelvin",
         "SIMPLE  = T\r\nBUNIT   =Kelvin\r\nEND\r\n", "'K       '"},
        {"bunitEmptyAnswer", "BUNIT   = 'K'\r\nEND\r\n", "", "BUNIT   =\r\nEND\r\n", "'K'"},
        {"bunitEditedToTheEnd", "A\r\nBUNIT = mK", "T", "A\r\nBUNIT =T", "mK"},
        {"noBunit", "SIMPLE  = T\r\nEND\r\n", "T Kelvins",
         "SIMPLE  = T\r\nBUNIT = T Kelvins\r\nEND\r\n", ""},
        {"noBunitEmptyAnswer", "SIMPLE  = T\r\nEND\r\n", "", "SIMPLE  = T\r\nBUNIT = \r\nEND\r\n",
         ""},
        {"noEnd", "SIMPLE  = T\r\n", "K", "SIMPLE  = T\r\nBUNIT = K\r\nEND\r\n", ""},
    };
    for (const Case &c : cases) {
        QString askedDefault;
        // The second argument stands in for the input dialog: it notes the default it is offered
        // and returns the scripted answer.
        const QString got = FitsConversion::withUnitLabel(QString::fromLatin1(c.text),
                                                          [&](const QString &, const QString &def) {
                                                              askedDefault = def;
                                                              return QString::fromLatin1(c.answer);
                                                          });
        EXPECT_EQ(got, QString::fromLatin1(c.want)) << c.name;
        EXPECT_EQ(askedDefault, QString::fromLatin1(c.wantDefault)) << c.name;
    }
    // An END far before the last 161 characters is not the place: the line goes last.
    const QString longText = "END0\r\n" + QString(200, 'x') + "\r\n";
    // longText has 6 + 200 + 2 = 208 characters, so its last 161 begin at index 47, well past the
    // END at index 0. That END stays as it is and a new one is added after the label.
    const QString got = FitsConversion::withUnitLabel(
        longText, [](const QString &, const QString &) { return "K"; });
    EXPECT_EQ(got, longText + "BUNIT = K\r\nEND\r\n");
}

// Runs the converter window against scripted dialogs and a real temperature map. The window is
// declared last, so it is destroyed first, while the prompter, the map and the counter that its
// callback reaches through this still exist. Keep that order when adding members.
class FormFITSTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Answers are queued before the action that asks for them and are used up in order; the
    // questions themselves are kept in asked for checking afterwards.
    Platform::ScriptedPrompter prompter;
    SkyMap::TemperatureMap map;
    // Counts the calls of the window's callback, so a test can tell that the map was not touched
    // at all, not just that its values look unchanged.
    int fills = 0;
    std::unique_ptr<FormFITS> window =
        std::make_unique<FormFITS>([this](const std::vector<float> &values) {
            ++fills;
            map.fillFromFile(values);
        });
};

TEST_F(FormFITSTest, ConvertsSavesAndTheBackgroundReadsItBack)
{
    const QString fits = dir.filePath("survey.fits");
    writeFits(fits, FLOAT_IMG, 720, 360, skyValue, {"BUNIT   = 'K       '"});
    ASSERT_TRUE(QDir().mkpath(Platform::programPath("Background")));
    // Both answers must be queued before the click handler runs, because it asks its questions
    // before it returns.
    prompter.answer(fits);                    // open dialog
    prompter.answer(Platform::MsgResult::Ok); // "Edit any changes ..."
    window->cmdLoad_Click();
    EXPECT_TRUE(window->waitingForSave());
    EXPECT_FALSE(window->cmdSave->isHidden());
    // The folder is remembered with a slash at its end, which QTemporaryDir::path() does not
    // supply here.
    EXPECT_EQ(Platform::GetSetting("Horizel1", "Settings", "FITSDir"), dir.path() + "/");
    EXPECT_EQ(window->LBLS->text(), "Finished Conversion to FITSTMP.HLT");
    // The path to propose is derived from the FITS file's folder and name as soon as the
    // conversion is done, before any save dialog.
    EXPECT_EQ(window->outputPath(), dir.filePath("survey.HLT"));
    ASSERT_EQ(prompter.asked[0].text, "Load  FITS File");
    // For the open dialog, the recorded title field carries the Background folder.
    EXPECT_EQ(prompter.asked[0].title, Platform::programPath("Background"));
    EXPECT_EQ(prompter.asked[1].text,
              "Edit any changes in the FITS text header then press the SAVE button.");

    // The map cells and the preview, first row at the bottom.
    EXPECT_EQ(fills, 1);
    // Map columns count from 1 and rows from 0: file column 0 goes to map column 1, and the last
    // pixel (column 719, row 359) goes to (720, 359).
    EXPECT_EQ(map.value(1, 0), skyValue(0));
    EXPECT_EQ(map.value(720, 359), skyValue(720 * 359 + 719));
    // No file column goes to map column 0, so it keeps its 0.
    EXPECT_EQ(map.value(0, 0), 0.0f);
    const QImage &preview = window->preview();
    // The scale depends only on the smallest and largest value, so 10 and 818.75 stand for the
    // whole image.
    const auto scale =
        FitsConversion::greyScale(FitsConversion::rangeOf({10.0f, skyValue(259199)}));
    // Pixel 719 ends the first file row, with the value 729. It is looked up at y = 359, because
    // the picture counts its rows from the top and the first file row is at the bottom.
    const int level = FitsConversion::greyLevel(skyValue(719), scale);
    EXPECT_EQ(preview.pixelColor(719, 359), QColor(level, level, level));
    // Rules out that the comparison above was met by a black pixel.
    EXPECT_GT(level, 0);

    // The temporary file holds the values little-endian.
    QFile temp(window->temporaryPath());
    ASSERT_TRUE(temp.open(QIODevice::ReadOnly));
    const QByteArray tempBytes = temp.readAll();
    // 259200 values of 4 bytes make 1036800 bytes, so the file has no header in front of the
    // values.
    ASSERT_EQ(tempBytes.size(), 1036800);
    float first = 0;
    // The bytes are put in order as an integer and then copied into a float, so the check gives
    // the same result on a machine of either byte order.
    const quint32 bits = qFromLittleEndian<quint32>(tempBytes.constData());
    std::memcpy(&first, &bits, 4);
    EXPECT_EQ(first, 10.0f);

    // The user edits the header, answers the unit question and saves.
    window->Text1->setPlainText(window->Text1->toPlainText() + "COMMENT edited\n");
    const QString saved = dir.filePath("chosen.HLT");
    // The unit question comes before the save dialog. The chosen name differs from the proposed
    // survey.HLT, so the test shows that the user's choice decides where the file goes.
    prompter.answer(QStringLiteral("T Kelvin")).answer(saved);
    window->cmdSave->click();
    EXPECT_FALSE(window->waitingForSave());
    EXPECT_TRUE(window->Label5->isHidden());
    EXPECT_FALSE(window->Text1->isEnabled());
    // Four in all: the open dialog, the edit message, the unit question and the save dialog.
    ASSERT_EQ(prompter.asked.size(), 4u);
    EXPECT_EQ(prompter.asked[2].title, "Units Label");
    EXPECT_EQ(prompter.asked[2].extra, "'K       '");
    EXPECT_EQ(prompter.asked[3].text, "Save HLT File");
    // The save dialog is offered the bare file name, although outputPath() holds the full path.
    EXPECT_EQ(prompter.asked[3].extra, "survey.HLT");

    QFile hlt(saved);
    ASSERT_TRUE(hlt.open(QIODevice::ReadOnly));
    const QByteArray bytes = hlt.readAll();
    // An .HLT file starts with the header length as a 4-byte little-endian integer, followed by
    // that many bytes of header and then the values.
    const qint32 n = qFromLittleEndian<qint32>(bytes.constData());
    const QByteArray header = bytes.mid(4, n);
    EXPECT_TRUE(header.startsWith("SIMPLE  =                    T"));
    EXPECT_TRUE(header.contains("\r\nBUNIT   =T Kelvin\r\n"));
    // The user's line was typed after END and is saved there: the header is not cut at END. The
    // editor's single line feeds have become \r\n pairs.
    EXPECT_TRUE(header.endsWith("END\r\nCOMMENT edited\r\n"));
    EXPECT_FALSE(header.contains("\n\n"));
    // The values are byte for byte those of the temporary file, directly behind the header.
    EXPECT_EQ(bytes.mid(4 + n), tempBytes);

    // The background's reader takes it back, with its unit caption.
    const auto read = SkyMap::readHltFile(saved);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(SkyMap::unitCaptionOf(read.content.header).caption, "T Kelvin");
    SkyMap::TemperatureMap loaded;
    loaded.fillFromFile(read.content.values);
    // The samples are the first cell, the last cell and one in the middle. Only the first element
    // names std::pair; the others take their type from it.
    for (const auto &[k, m] : {std::pair{1, 0}, {720, 359}, {360, 180}})
        EXPECT_EQ(loaded.value(k, m), map.value(k, m)) << k << "," << m;
}

// An image holding infinities: they are treated as NaN is, so the scale comes from the
// finite values and the preview shows the sky, not a black picture.
TEST_F(FormFITSTest, InfinitePixelsTakeNoPartInTheScale)
{
    const QString fits = dir.filePath("inf.fits");
    // Every 97th pixel is infinite with the sign alternating: pixel 0 is plus, 97 is minus, 194 is
    // plus infinity.
    const auto value = [](long i) {
        if (i % 97 == 0)
            return i % 2 == 0 ? std::numeric_limits<float>::infinity()
                              : -std::numeric_limits<float>::infinity();
        return skyValue(i);
    };
    writeFits(fits, FLOAT_IMG, 720, 360, value, {"BUNIT   = 'K       '"});
    // Called directly, so no open dialog is asked and no answer has to be queued for it.
    window->ConvertFITSToHLT(fits);
    EXPECT_EQ(window->LBLS->text(), "Finished Conversion to FITSTMP.HLT");
    EXPECT_TRUE(prompter.messages().filter("Error").isEmpty());
    // The expected range leaves out the infinite pixels. Pixel 0 with its 10 is one of them, so
    // the minimum is 10.25, from pixel 720 at the start of the second row; the maximum stays
    // 818.75.
    std::vector<float> finite;
    for (long i = 0; i < 259200; ++i)
        if (i % 97 != 0)
            finite.push_back(skyValue(i));
    const auto scale = FitsConversion::greyScale(FitsConversion::rangeOf(finite));
    ASSERT_TRUE(scale.ok);
    const QImage &preview = window->preview();
    int lit = 0;
    // 1009 is prime, so the steps wander over the columns and do not stay in a few of them. They
    // give 257 samples, two of which, 92829 and 190702, are infinite pixels that must be black.
    for (long i = 1; i < 259200; i += 1009) {
        const int c = static_cast<int>(i % 720);
        const int k = static_cast<int>(i / 720);
        const int level = i % 97 == 0 ? 0 : FitsConversion::greyLevel(skyValue(i), scale);
        EXPECT_EQ(preview.pixelColor(c, 359 - k), QColor(level, level, level)) << "value " << i;
        lit += level > 0 ? 1 : 0;
    }
    // Without this count the loop could pass on a picture whose expected levels are all 0.
    EXPECT_GT(lit, 100) << "the finite sky is seen";
    // The map keeps the values themselves.
    EXPECT_EQ(map.value(1, 0), std::numeric_limits<float>::infinity());
    // Map column 2 is file column 1, the first finite pixel.
    EXPECT_EQ(map.value(2, 0), skyValue(1));
}

TEST_F(FormFITSTest, WrongLayoutIsRefusedBeforeAnyPreviewOrMap)
{
    const QString fits = dir.filePath("small.fits");
    writeFits(fits, FLOAT_IMG, 360, 180, [](long) { return 3.0f; });
    window->ConvertFITSToHLT(fits);
    // The error is the only message, so the request to edit the header is not shown after a
    // failure.
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].startsWith("Error during conversion.\r\n"));
    EXPECT_TRUE(prompter.messages()[0].endsWith("\r\nErr No.  321"));
    EXPECT_EQ(fills, 0);
    // The refusal comes before the temporary file is written, so nothing is left on disk.
    EXPECT_FALSE(QFile::exists(window->temporaryPath()));
    EXPECT_TRUE(window->cmdSave->isHidden());
    EXPECT_TRUE(window->Label5->isHidden());
    // The picture still shows its plain background colour, so no preview was drawn.
    EXPECT_EQ(window->preview().pixelColor(100, 100), window->Pic1->BackColor);
}

TEST_F(FormFITSTest, NothingAboveZeroEndsTheConversion)
{
    const QString fits = dir.filePath("dark.fits");
    // The layout is valid here, so the conversion gets as far as the grey scale, which does not
    // exist when no value is above 0.
    writeFits(fits, FLOAT_IMG, 720, 360, [](long) { return -1.0f; });
    window->ConvertFITSToHLT(fits);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].endsWith("Err No.  5"));
    // The missing scale ends the conversion before the map is filled, so the map on show is not
    // replaced.
    EXPECT_EQ(fills, 0);
}

// A header edited beyond what the background reader takes is not saved: the message says
// why and no file is written that the background would refuse.
TEST_F(FormFITSTest, AHeaderTooLongToLoadIsNotSaved)
{
    const QString fits = dir.filePath("survey.fits");
    writeFits(fits, FLOAT_IMG, 720, 360, skyValue);
    window->ConvertFITSToHLT(fits);
    ASSERT_TRUE(window->waitingForSave());
    // 1024 * 1024 is exactly the largest header allowed, so adding that many characters to a
    // header that is not empty goes past the limit.
    window->Text1->setPlainText(window->Text1->toPlainText() + QString(1024 * 1024, 'C'));
    const QString saved = dir.filePath("long.HLT");
    prompter.answer(QStringLiteral("K")).answer(saved);
    // The conversion has already shown a message of its own, so the test counts from here and does
    // not expect a total of one.
    const qsizetype told = prompter.messages().size();
    window->cmdSave->click();
    // The length is checked before the file is created: not even a partial file remains under the
    // chosen name.
    EXPECT_FALSE(QFile::exists(saved));
    ASSERT_EQ(prompter.messages().size(), told + 1);
    EXPECT_TRUE(prompter.messages().last().startsWith(
        "The HLT file could not be saved.\r\nHeader length out of range: "))
        << prompter.messages().last().toStdString();
    EXPECT_TRUE(prompter.messages().last().endsWith("(allowed 0 to 1048576)"));
}

TEST_F(FormFITSTest, CancellingTheSaveWritesNothing)
{
    const QString fits = dir.filePath("survey.fits");
    writeFits(fits, FLOAT_IMG, 720, 360, skyValue);
    window->ConvertFITSToHLT(fits);
    prompter.answer(QStringLiteral("K")); // no answer for the save dialog: cancelled
    window->cmdSave->click();
    EXPECT_FALSE(QFile::exists(dir.filePath("survey.HLT")));
    // The temporary file outlives a cancelled save, so the converted values are not lost with it.
    EXPECT_TRUE(QFile::exists(window->temporaryPath()));
    // The one fill came from the conversion; the save step does not fill the map again.
    EXPECT_EQ(fills, 1);
    // Without BUNIT the label went in before END.
    EXPECT_TRUE(window->Text1->toPlainText().endsWith("BUNIT = K\nEND\n"));
}

} // namespace
