// The label script interpreter: the item reader and the skip rules, keywords and
// markers, file reads, and text and picture fetches against a loopback server, with
// their time-outs.
#include "LabelTestSupport.h"
#include "LoopbackHttpServer.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using ModuleURLGrab::LabelScriptResult;
using namespace LabelTest;

namespace {

// One script that needs no server, with the outcome expected of it. The two flags together tell
// three endings apart: textGiven true is a normal end, textGiven false with an empty error is a
// silent end, and textGiven false with an error is a reported failure.
struct OfflineCase
{
    const char *name;
    const char *script;
    const char *text; // expected text (when given)
    // False also where the script had already set a text: in the negative time-out case "a" is
    // read first, yet no text is handed over.
    bool textGiven;
    const char *error;
};

} // namespace

TEST(LabelScript, ItemsKeywordsMarkersAndEarlyEnds)
{
    // Some rows turn on a single blank or on the order of steps. "LS_Text = word" keeps the blank
    // after the equals sign. A before marker that is not found empties the text, while an after
    // marker that is not found leaves it alone. In the LS_End row the marker text is "LS_End",
    // which "abc" does not hold, so the text is emptied; the script then runs on and LS_AddAfter
    // makes it "!".
    const OfflineCase cases[] = {
        {"empty script", "", "", false, "Active Label - Input past end of file"},
        {"LS_End first", "LS_End\r\nLS_Text = x\r\n", "", true, ""},
        {"blank after =", "LS_Text = word\r\n", " word", true, ""},
        {"no blank after =", "LS_Text =word\r\n", "word", true, ""},
        {"comma splits, short item skipped", "LS_Text =first,abc\r\n", "first", true, ""},
        {"quoted item keeps comma", "\"LS_Text =a, b\"\r\n", "a, b", true, ""},
        {"rem, quote and short items skipped",
         "rem LS_Text = a\r\nREMARK LS_Text = b\r\n' LS_Text = c\r\nLS_T\r\nLS_Text =ok\r\n", "ok",
         true, ""},
        {"negative time-out ends silently", "LS_Text =a\r\nLS_Timeout = -1\r\nLS_Text =b\r\n", "",
         false, ""},
        {"height 0 ends silently", "LS_Text =a\r\nLS_Height = 0\r\n", "", false, ""},
        {"width 0 ends silently", "LS_Width = 0\r\n", "", false, ""},
        {"height a view file holds", "LS_Height = 1000000\r\nLS_Text =a\r\n", "a", true, ""},
        {"height beyond what a view file holds", "LS_Text =a\r\nLS_Height = 2000000\r\n", "", false,
         "Active Label - LS_Height out of range: 2000000 (allowed 1 to 1000000)"},
        {"width beyond a double", "LS_Width = 1e999\r\n", "", false,
         "Active Label - LS_Width out of range: 1e999 (allowed 1 to 1000000)"},
        {"time-out beyond a fetch deadline", "LS_Timeout = 1e300\r\nLS_Text =a\r\n", "", false,
         "Active Label - LS_Timeout out of range: 1e300 (allowed 0 to 2147483)"},
        {"short address ends silently", "LS_Text =a\r\nLS_URL = ab\r\n", "", false, ""},
        {"missing file ends silently", "LS_File = /no/such/file.txt\r\n", "", false, ""},
        {"before marker over items", "LS_Text =x<b>one</b>\r\nLS_Before =<b>\r\nLS_BeforeEnd\r\n",
         "one</b>", true, ""},
        {"before marker with blank not found empties",
         "LS_Text =x<b>one\r\n\"LS_Before = <b>LS_BeforeEnd\"\r\n", "", true, ""},
        {"after marker on one item", "LS_Text =value</td>rest\r\nLS_After =</td>LS_AfterEnd\r\n",
         "value", true, ""},
        {"after marker absent keeps text", "LS_Text =value\r\nLS_After =zzLS_AfterEnd\r\n", "value",
         true, ""},
        {"LS_End inside a marker is marker text",
         "LS_Text =abc\r\nLS_Before =\r\nLS_End\r\nLS_BeforeEnd\r\nLS_AddAfter =!\r\n", "!", true,
         ""},
        {"trim, add before and after",
         "\"LS_Text =  mid  \"\r\nLS_Trim = \r\n\"LS_AddBefore =[\"\r\n\"LS_AddAfter =]\"\r\n",
         "[mid]", true, ""},
        {"add after also tests LS_Text", "LS_Text =a\r\n\"LS_AddAfter =b LS_Text =c\"\r\n", "c",
         true, ""},
        {"redirect is the link", "LS_Redirect =  http://127.0.0.1/x  \r\nLS_Text =t\r\n", "t", true,
         ""},
        {"picture word in lower case is no keyword", "ls_picture\r\nLS_Text =t\r\n", "t", true, ""},
    };
    for (const OfflineCase &c : cases) {
        // All cases share one test, so a failed check can be traced to its row only by this name.
        SCOPED_TRACE(c.name);
        const QString path = writeScript(QStringLiteral("case.hls"), QString::fromUtf8(c.script));
        bool finished = false;
        const LabelScriptResult r = runScript(path, {}, &finished);
        // The results mean something only after the run has ended, so a script that never finishes
        // stops the test here.
        ASSERT_TRUE(finished);
        EXPECT_EQ(r.errorText, QString::fromUtf8(c.error));
        EXPECT_EQ(r.textGiven, c.textGiven);
        // Without a given text the content of r.text is left unchecked.
        if (c.textGiven) {
            EXPECT_EQ(r.text, QString::fromUtf8(c.text));
        }
    }
}

TEST(LabelScript, LinkAndFileReadAndUnprintable)
{
    // The first item is quoted, so the tab and the line break belong to it; the comma after the
    // closing quote ends it, and "second" is never part of the text.
    const QString data = writeScript(QStringLiteral("data.txt"),
                                     QStringLiteral("\"first\titem\r\nwith break\",second\r\n"));
    const QString path =
        writeScript(QStringLiteral("file.hls"),
                    QStringLiteral("LS_Redirect =  http://127.0.0.1/x  \r\nLS_File = %1\r\n"
                                   "LS_RemoveUnprintable\r\n")
                        .arg(data));
    const LabelScriptResult r = runScript(path);
    EXPECT_EQ(r.errorText, QString());
    // The blanks around the address in the script are trimmed from the link.
    EXPECT_EQ(r.link, QStringLiteral("http://127.0.0.1/x"));
    // LS_RemoveUnprintable drops the tab, the carriage return and the line feed without putting a
    // blank in their place, so "first", "item" and "with" run together.
    EXPECT_EQ(r.text, QStringLiteral("firstitemwith break"));
    // Characters beyond ASCII count as printable: the accented letter and the euro sign stay.
    EXPECT_EQ(ModuleURLGrab::RemoveUnprintable(QStringLiteral("a\tb\r\nc\u00e9\u20ac")),
              QStringLiteral("abc\u00e9\u20ac"));
}

TEST(LabelScript, MissingScriptFails)
{
    // A script that cannot be opened is a reported error, unlike a missing file named by LS_File
    // inside a script, which ends the run silently.
    const LabelScriptResult r = runScript(Platform::programPath("LabelScripts/none.hls"));
    EXPECT_TRUE(r.errorText.startsWith(QStringLiteral("Active Label - ")));
    EXPECT_FALSE(r.textGiven);
}

TEST(LabelScript, TwoFetchesInOneScriptAreCutInScriptOrder)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    server.route("/a", 200, "<html><td>12.5</td> Jy</html>");
    server.route("/b", 200, "<p>Solar flux: 104 sfu</p>");
    // The first fetch is cut to "12.5" and then replaced by the second. There the before marker
    // "flux:" leaves " 104 sfu</p>", the after marker "sfu" leaves " 104 ", the trim gives "104",
    // and the last line adds " sfu". The trim has to come before the addition, or two blanks would
    // stand between number and unit.
    const QString path = writeScript(
        QStringLiteral("two.hls"),
        QStringLiteral("LS_Timeout = 20\r\nLS_URL = %1/a\r\nLS_Before =<td>LS_BeforeEnd\r\n"
                       "LS_After =</td>LS_AfterEnd\r\nLS_URL = %1/b\r\n"
                       "LS_Before =flux:LS_BeforeEnd\r\nLS_After =sfuLS_AfterEnd\r\nLS_Trim =\r\n"
                       "\"LS_AddAfter = sfu\"\r\n")
            .arg(server.base()));
    const LabelScriptResult r = runScript(path);
    EXPECT_EQ(r.errorText, QString());
    EXPECT_EQ(r.text, QStringLiteral("104 sfu"));
    // Each address is requested once, in script order.
    EXPECT_EQ(server.requests, (QStringList{"/a", "/b"}));
}

TEST(LabelScript, AStalledTextFetchEndsAtTheTimeOut)
{
    LoopbackHttpServer server;
    server.route("/a", 200, "fine");
    server.stall("/slow");
    // The first fetch succeeds, so the run already holds "fine" when the second one stalls. The
    // time-out ends the whole script: neither "fine" nor the later "never" is given as text.
    const QString path =
        writeScript(QStringLiteral("slow.hls"),
                    QStringLiteral("LS_Timeout = 1\r\nLS_URL = %1/a\r\nLS_URL = %1/slow\r\n"
                                   "LS_Text =never\r\n")
                        .arg(server.base()));
    QElapsedTimer timer;
    timer.start();
    bool finished = false;
    const LabelScriptResult r = runScript(path, {}, &finished);
    ASSERT_TRUE(finished);
    EXPECT_EQ(r.errorText, QStringLiteral("Active Label - Timeout"));
    EXPECT_FALSE(r.textGiven);
    EXPECT_TRUE(r.pictureFile.isEmpty());
    // The bound is far above the time-out set in the script, so it catches a run that hangs, not
    // one that is merely slow.
    EXPECT_LT(timer.elapsed(), 30000);
}

TEST(LabelScript, AStalledPictureServerEndsAtTheTimeOut)
{
    LoopbackHttpServer server;
    server.stall("/cam.jpg");
    // The script sets a height of 120 before its fetch stalls, so the height of 0 expected below
    // shows that a failed run does not pass on the size it had read.
    const QString path = writeScript(
        QStringLiteral("cam.hls"),
        QStringLiteral("LS_Picture\r\nLS_Timeout = 1\r\nLS_Height = 120\r\nLS_URL = %1/cam.jpg\r\n")
            .arg(server.base()));
    bool finished = false;
    const LabelScriptResult r = runScript(path, {}, &finished);
    ASSERT_TRUE(finished);
    EXPECT_EQ(r.errorText, QStringLiteral("Active Label - Timeout"));
    EXPECT_TRUE(r.pictureFile.isEmpty());
    EXPECT_EQ(r.pictureHeight, 0.0);
}

TEST(LabelScript, PicturesAreSavedBesideTheScriptAndPngBecomesJpeg)
{
    // The PNG has to be a real image, because the run must decode it to write the JPEG; the bytes
    // served at /latest are no image at all.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    LoopbackHttpServer server;
    server.route("/sun.png", 200, png);
    server.route("/latest", 200, "raw bytes");

    // The query "?size=1" must not become part of the file extension, or the picture would not be
    // saved as sun.png.
    const QString sun =
        writeScript(QStringLiteral("sun.hls"),
                    QStringLiteral("LS_Picture\r\nLS_Height = 120\r\nLS_Width = 160\r\n"
                                   "LS_URL = %1/sun.png?size=1\r\nLS_Redirect = %1/page\r\n")
                        .arg(server.base()));
    const LabelScriptResult r = runScript(sun);
    EXPECT_EQ(r.errorText, QString());
    const QString folder = QFileInfo(sun).absolutePath();
    EXPECT_EQ(r.pictureFile, folder + QStringLiteral("/sun.jpg"));
    // The downloaded PNG stays on disk beside the JPEG made from it.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/sun.png")));
    EXPECT_FALSE(QImage(r.pictureFile).isNull());
    // The reported size is the one the script asks for, not the 8 by 6 pixels of the image.
    EXPECT_EQ(r.pictureHeight, 120.0);
    EXPECT_EQ(r.pictureWidth, 160.0);

    // No extension in the address of the run's first fetch: the script's name, dot kept.
    const QString cam =
        writeScript(QStringLiteral("cam.hls"),
                    QStringLiteral("LS_Picture\r\nLS_URL = %1/latest\r\n").arg(server.base()));
    const LabelScriptResult c = runScript(cam);
    EXPECT_EQ(c.errorText, QString());
    EXPECT_EQ(c.pictureFile, folder + QStringLiteral("/cam."));
    QFile saved(c.pictureFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Without a known picture extension the received bytes are saved unchanged.
    EXPECT_EQ(saved.readAll(), QByteArray("raw bytes"));
}

TEST(LabelScript, AFailedFetchReportsAndClearsThePicture)
{
    LoopbackHttpServer server;
    const QString path =
        writeScript(QStringLiteral("gone.hls"),
                    QStringLiteral("LS_Height = 50\r\nLS_URL = %1/missing\r\n").arg(server.base()));
    // Every output starts with a recognisable old value, so the checks can tell what a failed run
    // overwrites from what it leaves alone.
    QString text = QStringLiteral("old");
    QString picture = QStringLiteral("old.jpg");
    double h = 7, w = 7;
    QString link;
    QString error;
    // The server has no route for /missing, so the fetch fails. The caller's text survives, but
    // the picture name is emptied and both sizes become 0, even though the script had set a height
    // of 50 first.
    ModuleURLGrab::RunLabelScript(path, text, picture, h, w, link, error);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Active Label - "))) << error.toStdString();
    EXPECT_EQ(text, QStringLiteral("old"));
    EXPECT_TRUE(picture.isEmpty());
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(w, 0.0);
}
