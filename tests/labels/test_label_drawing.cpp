// Labels on the main map and on the dome view: every anchor type at its exact pixel,
// the printed text and its cell, labels out of view, the due test on an injected clock,
// script results applied to the label they were started for, and labels of a loaded
// view file drawn again.
#include "LabelTestSupport.h"

#include "labels/LabelLayer.h"
#include "labels/LabelPlacement.h"

#include "skymap/MapView.h"
#include "skymap/layers/dome/DomeProjection.h"
#include "skymap/layers/sky/SkyLayerState.h"
#include "views/ViewFile.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace LabelTest;

namespace {

// qRgb sets alpha to 255 and the checks compare with ==, so only a fully opaque pixel of exactly
// this colour counts. A blended shade at the edge of a stroke or letter does not match.
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);

// Fills the whole picture red (stands in for the layers drawn before the labels).
class RedLayer : public SkyMap::MapLayer
{
public:
    void draw(SkyMap::MapPaintContext &ctx) override
    {
        // The rectangle is the picture size that LabelMap sets. If that size changes, this one
        // must follow, or pixels outside it keep the map's own background and the kRed checks
        // there fail.
        ctx.painter.fillRect(QRect(0, 0, 480, 240), QColor(kRed));
    }
};

// A 480 x 240 map of RA 12 h .. 8 h and Dec +40 .. -40: 120 pixels per hour and
// 3 per degree, so RA 10 h, Dec 0 is pixel (240, 120).
struct LabelMap
{
    // The hooks and connections below capture `this`, so a LabelMap must stay where it was built:
    // a copy or move would leave them pointing at the old object.
    LabelMap()
    {
        map.shared = &shared;
        map.setPictureSize(480, 240);
        sky = std::make_shared<SkyMap::SkyLayerState>();
        layer = Labels::installLabelLayer(map, sky);
        // The hook reads the field at each call, so a test moves the layer's clock just by
        // assigning `now`.
        layer->hooks.now = [this] { return now; };
        // Only redraws that the layer asks for pass through here. Calls of draw() are not counted,
        // so `redraws` tells what the layer did by itself.
        layer->hooks.redraw = [this] {
            ++redraws;
            map.ReDraw();
        };
        QObject::connect(&map, &SkyMap::MapView::statusTextChanged, &map,
                         [this](const QString &t) { statuses.append(t); });
    }
    // RA falls from left to right, so x = (12 - RA) * 120 and y = (40 - Dec) * 3. RA 11 h, Dec -10
    // gives (120, 150), the pixel expected for the anchor -1 case.
    void draw() { map.ZoomTo(12, 8, 40, -40); }
    void setLabels(QList<ObjectLabel> labels)
    {
        // A blank label takes index 0, so the first label a test passes in is Labels.at(1). The
        // tests' indexes, and those reported by scriptApplied, count this way.
        labels.prepend(ObjectLabel{});
        map.currentView().Labels = labels;
    }
    QRgb at(int x, int y) const { return map.pic2().pixel(x, y); }
    bool anyGreen() const
    {
        const QImage &img = map.pic2();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == kGreen)
                    return true;
        return false;
    }
    // Both strokes of a plus sign centred on (x, y), as far as they lie on the picture.
    void expectMarker(int x, int y) const
    {
        // Each stroke runs from 5 pixels before the centre to 4 past it. Every pixel is tested
        // against the picture on its own, so a marker centred at x = 480 is checked only at 475 to
        // 479 and its vertical stroke is skipped.
        for (int d = -5; d <= 4; ++d) {
            if (x + d >= 0 && x + d < 480 && y >= 0 && y < 240) {
                EXPECT_EQ(at(x + d, y), kGreen) << "horizontal stroke at " << x + d << "," << y;
            }
            if (y + d >= 0 && y + d < 240 && x >= 0 && x < 480) {
                EXPECT_EQ(at(x, y + d), kGreen) << "vertical stroke at " << x << "," << y + d;
            }
        }
        // Bounds the stroke's length: a line across the whole picture would pass the loop above,
        // but not this.
        if (x - 7 >= 0 && y >= 0 && y < 240) {
            EXPECT_NE(at(x - 7, y), kGreen);
        }
    }
    bool waitApplied(int count)
    {
        // `count` is the total since countApplied(), not the number of new results, so a test
        // waiting for a second result passes 2. After 60 seconds the wait gives up and returns
        // false.
        return Platform::waitUntil([&] { return applied >= count; }, 60000) ==
               Platform::WaitResult::Done;
    }
    void countApplied()
    {
        // Connect before the draw that starts a script, since results applied earlier would not be
        // counted. The layer is also the context object, so the connection ends with it.
        QObject::connect(layer.get(), &Labels::LabelLayer::scriptApplied, layer.get(),
                         [this](int index) {
                             ++applied;
                             appliedIndexes.append(index);
                         });
    }

    // Declared before the map, which keeps a pointer to it. Members are destroyed in reverse
    // order, so the shared state outlives the map.
    SkyMap::SharedState shared;
    SkyMap::MapView map;
    std::shared_ptr<SkyMap::SkyLayerState> sky;
    std::shared_ptr<Labels::LabelLayer> layer;
    // Counted in days, like NextRun and ScriptInterval: an interval of 0.5 is twelve hours.
    double now = 46000.0;
    int redraws = 0;
    int applied = 0;
    QList<int> appliedIndexes;
    QStringList statuses;
};

ObjectLabel markerOnly(double x, double y, qint16 anchor)
{
    // The text is empty, so any green pixel comes from the marker strokes and not from a letter.
    ObjectLabel l = printed(QString(), x, y, anchor);
    l.Marker = kFlagTrue;
    return l;
}

ObjectLabel scriptLabel(const QString &script, double nextRun, double interval)
{
    // The text "old" shows whether a result has replaced it. The position, RA 10 h and Dec 0, lies
    // in the middle of the map, so these labels are in view when a draw looks for due scripts.
    ObjectLabel l = printed(QStringLiteral("old"), 10, 0, 0);
    l.ScriptFile = Labels::fixedText(script, ObjectLabel::kFileWidth);
    l.NextRun = nextRun;
    l.ScriptInterval = interval;
    return l;
}

} // namespace

TEST(LabelDrawing, EveryAnchorTypeMarksItsExactPixel)
{
    struct Case
    {
        const char *name;
        ObjectLabel label;
        int x, y;
    };
    // Percent and pixel anchors count y from the bottom: (25, 75) gives x = 0.25 * 480 = 120 and y
    // = 240 - 0.75 * 240 = 60, and 40 pixels up is y = 200. Bodies go by their RA and Dec: the Sun
    // at 9 h, +10 is x = 3 * 120 = 360 and y = 30 * 3 = 90.
    const Case cases[] = {
        {"RADEC", markerOnly(10, 0, Labels::kAnchorRADEC), 240, 120},
        {"anchor 7 is RADEC", markerOnly(10, 10, 7), 240, 90},
        {"anchor -1 is RADEC", markerOnly(11, -10, -1), 120, 150},
        {"AZEL east horizon", markerOnly(90, 0, Labels::kAnchorAZEL), 240, 120},
        {"SCREEN% middle", markerOnly(50, 50, Labels::kAnchorScreenPercent), 240, 120},
        {"SCREEN% from the bottom", markerOnly(25, 75, Labels::kAnchorScreenPercent), 120, 60},
        {"SCREEN% top edge", markerOnly(50, 100, Labels::kAnchorScreenPercent), 240, 0},
        {"PIXELS from the bottom", markerOnly(100, 40, Labels::kAnchorPixels), 100, 200},
        {"PIXELS held at the right edge", markerOnly(470, 40, Labels::kAnchorPixels), 480, 200},
        {"PIXELS at the top held 10 below", markerOnly(100, 240, Labels::kAnchorPixels), 100, 10},
        {"Sun", markerOnly(0, 0, Labels::kAnchorSun), 360, 90},
        {"Moon", markerOnly(0, 0, Labels::kAnchorMoon), 120, 180},
        {"Jupiter", markerOnly(0, 0, Labels::kAnchorJupiter), 180, 105},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LabelMap m;
        // Equator, sidereal time 4 h: the east point of the horizon is RA 10 h, Dec 0.
        m.map.currentView().Latitude = 0.0;
        m.map.currentView().LMST = 4.0;
        // No body sits at RA 0. The body labels start with X = 0, so a nonzero X after the draw
        // proves that the position was written back into the label.
        m.sky->TaskSunRA = 9.0;
        m.sky->TaskSunDec = 10.0;
        m.sky->TaskMoonRA = 11.0;
        m.sky->TaskMoonDec = -20.0;
        m.sky->TaskJupRA = 10.5;
        m.sky->TaskJupDec = 5.0;
        m.setLabels({c.label});
        m.draw();
        m.expectMarker(c.x, c.y);
        const ObjectLabel &after = m.map.currentView().Labels.at(1);
        if (c.label.Anchor >= Labels::kAnchorSun && c.label.Anchor <= Labels::kAnchorJupiter) {
            EXPECT_NE(after.X, 0.0); // the body's position of this draw
        } else {
            // For the other anchors the draw must leave the stored numbers alone, even where the
            // marker itself is held at an edge: X stays 470 although the marker stands at 480.
            EXPECT_EQ(after.X, c.label.X);
            EXPECT_EQ(after.Y, c.label.Y);
        }
    }
}

TEST(LabelDrawing, ABodyLabelKeepsTheBodysPosition)
{
    LabelMap m;
    m.sky->TaskSunRA = 9.0;
    m.sky->TaskSunDec = 10.0;
    m.setLabels({markerOnly(0, 0, Labels::kAnchorSun)});
    m.draw();
    // Compared without a tolerance: the body's coordinates must arrive in the label unchanged, not
    // converted to pixels and back.
    EXPECT_EQ(m.map.currentView().Labels.at(1).X, 9.0);
    EXPECT_EQ(m.map.currentView().Labels.at(1).Y, 10.0);
}

TEST(LabelDrawing, TextStandsOnePixelRightAndBelowTheAnchorInItsCell)
{
    for (const bool transparent : {true, false}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        LabelMap m;
        m.map.currentView().ShowSource = kFlagTrue;
        // The kRed checks below need this layer to paint in the same draw, before the labels.
        // ShowSource is switched on along with it.
        m.map.setLayer(SkyMap::LayerSlot::DrawSources, std::make_shared<RedLayer>());
        // Blanks surround the text, and the font name below has trailing ones. Leading blanks that
        // were printed would push the M several pixels to the right, beyond the limit of 243.
        ObjectLabel l = printed(QStringLiteral("  M.  "), 10, 0);
        l.Transparent = toFlag(transparent);
        l.BackColor = 0x00FF0000; // never used by a printed label
        l.FontName =
            Labels::fixedText(QStringLiteral("DejaVu Sans   "), ObjectLabel::kFontNameWidth);
        m.setLabels({l});
        m.draw();
        // The start value lies outside the scanned window. If no green pixel is found, the minimum
        // stays 1000 and the upper limits below fail.
        int minX = 1000, minY = 1000;
        for (int y = 100; y < 150; ++y)
            for (int x = 220; x < 290; ++x)
                if (m.at(x, y) == kGreen) {
                    minX = std::min(minX, x);
                    minY = std::min(minY, y);
                }
        // The anchor is pixel (240, 120), so the cell starts at (241, 121). The upper limits leave
        // 2 pixels for the space left of the letter and 6 for the space above it.
        EXPECT_GE(minX, 241);
        EXPECT_LE(minX, 243);
        EXPECT_GE(minY, 121);
        EXPECT_LE(minY, 127);
        // Nothing of the label left of or above its cell.
        EXPECT_EQ(m.at(240, 125), kRed);
        EXPECT_EQ(m.at(245, 120), kRed);
        // The cell's top-left pixel: the map's own background under an opaque label.
        EXPECT_EQ(m.at(241, 121), transparent ? kRed : kBlack);
    }
}

TEST(LabelDrawing, LabelsOutOfViewAndDisabledLabelsAreNotDrawn)
{
    LabelMap m;
    ObjectLabel off = markerOnly(10, 0, 0);
    // This label is in the middle of the map, so only its flag can keep it from being drawn.
    off.Enabled = kFlagFalse;
    // RA 14 h would be x = (12 - 14) * 120 = -240 and Dec +60 would be y = (40 - 60) * 3 = -60.
    // Each label is outside in one direction only, so both directions are tested.
    m.setLabels({markerOnly(14, 0, 0), markerOnly(10, 60, 0), off});
    m.draw();
    EXPECT_FALSE(m.anyGreen());

    // The same kind of label in full view, now with the display switch off: the switch holds for
    // the whole map, whatever the label's own flag says.
    m.setLabels({markerOnly(10, 0, 0)});
    m.map.display.ShowLabels = false;
    m.draw();
    EXPECT_FALSE(m.anyGreen());
}

TEST(LabelDrawing, AFailureInTheAnchorIsReportedAndTheLabelKeepsItsPlace)
{
    LabelMap m;
    ObjectLabel bad = markerOnly(std::numeric_limits<double>::quiet_NaN(), 0, Labels::kAnchorAZEL);
    m.setLabels({bad, markerOnly(10, 0, 0)});
    m.draw();
    EXPECT_TRUE(m.statuses.contains(QStringLiteral("Label Err: The anchor is not a number.")));
    // NaN is not equal to itself, so an equality check would fail even on an untouched label.
    // isnan is what shows that the stored value stayed.
    EXPECT_TRUE(std::isnan(m.map.currentView().Labels.at(1).X));
    m.expectMarker(240, 120); // the next label is drawn still
}

TEST(LabelDrawing, ScriptsRunWhenDueOnTheInjectedClockAndOnlyOnce)
{
    writeScript(QStringLiteral("clock.hls"), QStringLiteral("LS_Text =fresh\r\n"));
    // Written with a backslash, as a view may store it. The script must still be found, or the
    // text "fresh" never arrives.
    const QString script = QStringLiteral("LabelScripts\\clock.hls");
    LabelMap m;
    m.countApplied();
    m.setLabels({scriptLabel(script, 46000.0, 0.5)});

    m.now = 46000.0; // equal to NextRun: not due
    m.draw();
    EXPECT_EQ(m.layer->runningScripts(), 0);

    // Two conditions hold scripts back: the map is loading, or its first update is not done. Each
    // is tested alone, with the other one satisfied.
    bool loading = true;
    bool firstDone = true;
    m.layer->hooks.loading = [&] { return loading; };
    m.layer->hooks.firstUpdateDone = [&] { return firstDone; };
    // Just past NextRun, so from here on only the two hooks can keep the script from starting.
    m.now = 46000.001;
    m.draw();
    EXPECT_EQ(m.layer->runningScripts(), 0);
    loading = false;
    firstDone = false;
    m.draw();
    EXPECT_EQ(m.layer->runningScripts(), 0);

    firstDone = true;
    m.draw();
    EXPECT_EQ(m.layer->runningScripts(), 1);
    // The next run counts from the draw that started the script: 46000.001 + 0.5, not the old
    // NextRun + 0.5. It is set at the start, before any result, which keeps the next draw from
    // starting the script again.
    EXPECT_DOUBLE_EQ(m.map.currentView().Labels.at(1).NextRun, 46000.501);
    m.draw(); // started already: not again
    EXPECT_EQ(m.layer->runningScripts(), 1);
    ASSERT_TRUE(m.waitApplied(1));
    EXPECT_EQ(m.appliedIndexes, QList<int>{1});
    EXPECT_EQ(Labels::fieldText(m.map.currentView().Labels.at(1).Text), QStringLiteral("fresh"));
    EXPECT_EQ(m.redraws, 1);
    EXPECT_EQ(m.layer->runningScripts(), 0);

    m.now = 46000.4; // before the interval has passed
    m.draw();
    EXPECT_EQ(m.layer->runningScripts(), 0);
    // Past 46000.501, the time set at the first start, so the script is due a second time.
    m.now = 46000.6;
    m.draw();
    EXPECT_EQ(m.layer->runningScripts(), 1);
    ASSERT_TRUE(m.waitApplied(2));
}

TEST(LabelDrawing, AFailedScriptLeavesTheLabelAndShowsItsMessage)
{
    LabelMap m;
    m.countApplied();
    // A NextRun of 0 lies before any time the clock gives here, so the script starts at the first
    // draw.
    ObjectLabel l = scriptLabel(QStringLiteral("LabelScripts/missing.hls"), 0.0, 1.0);
    l.Link = Labels::fixedText(QStringLiteral("http://127.0.0.1/keep"), ObjectLabel::kLinkWidth);
    m.setLabels({l});
    m.draw();
    // scriptApplied is emitted for a failed run too, so the same wait works here.
    ASSERT_TRUE(m.waitApplied(1));
    const ObjectLabel &after = m.map.currentView().Labels.at(1);
    EXPECT_EQ(Labels::fieldText(after.Text), QStringLiteral("old"));
    EXPECT_EQ(Labels::fieldText(after.Link), QStringLiteral("http://127.0.0.1/keep"));
    // A failure still moves the next run on by a full interval, so a missing script is not tried
    // again at every redraw.
    EXPECT_EQ(after.NextRun, m.now + 1.0);
    EXPECT_TRUE(m.map.controls().LBLStatus.startsWith(QStringLiteral("Active Label - ")));
    EXPECT_EQ(m.redraws, 0);
}

TEST(LabelDrawing, AResultGoesToItsOwnLabelEvenAfterTheListChanged)
{
    writeScript(QStringLiteral("web.hls"), QStringLiteral("LS_URL = http://127.0.0.1:9/x\r\n"));
    const QString script = QStringLiteral("LabelScripts/web.hls");
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "Clear All during the fetch" : "a label inserted before it");
        LabelMap m;
        m.countApplied();
        // The fetch hook only stores the callback. The test can then change the list while the
        // fetch is open and decide itself when the answer arrives.
        std::function<void(const Platform::HttpFetch::Result &)> answer;
        m.layer->hooks.script.fetch =
            [&](const QUrl &, int, qint64, QObject *,
                std::function<void(const Platform::HttpFetch::Result &)> done) {
                answer = std::move(done);
            };
        ObjectLabel azel = scriptLabel(script, 0.0, 1.0);
        // With this anchor the stored pair (90, 0) differs from the drawn position, RA 10 h and
        // Dec 0. A result written back from a converted working copy would show up in X.
        azel.Anchor = Labels::kAnchorAZEL;
        azel.X = 90;
        azel.Y = 0;
        m.map.currentView().LMST = 4.0; // the east point is RA 10 h, in view
        m.setLabels({azel});
        m.draw();
        // An empty callback means the draw never reached the fetch. Stopping here avoids calling
        // it below.
        ASSERT_TRUE(answer);

        if (cleared) {
            m.map.currentView().Labels = {ObjectLabel{}};
        } else {
            // Pushes the script label from index 1 to 2, so a result stored by the index from the
            // start of the fetch would overwrite "other".
            m.map.currentView().Labels.insert(1, printed(QStringLiteral("other"), 1, 1));
        }
        Platform::HttpFetch::Result r;
        r.ok = true;
        r.body = "fetched <b>plain</b>";
        answer(r);
        ASSERT_TRUE(m.waitApplied(1));
        const QList<ObjectLabel> &labels = m.map.currentView().Labels;
        if (cleared) {
            // Index -1 reports that the label is gone. The result is dropped and the list keeps
            // only its blank first entry.
            EXPECT_EQ(m.appliedIndexes, QList<int>{-1});
            EXPECT_EQ(labels.size(), 1);
        } else {
            EXPECT_EQ(m.appliedIndexes, QList<int>{2});
            EXPECT_EQ(Labels::fieldText(labels.at(1).Text), QStringLiteral("other"));
            EXPECT_EQ(Labels::fieldText(labels.at(2).Text), QStringLiteral("fetched <b>plain</b>"));
            // The stored anchor is the user's AZ/EL, never the computed RA/Dec.
            EXPECT_EQ(labels.at(2).X, 90.0);
            EXPECT_EQ(labels.at(2).Y, 0.0);
        }
    }
}

TEST(LabelDrawing, LabelsSharingAScriptAndIntervalEachGetTheirOwnResult)
{
    writeScript(QStringLiteral("shared.hls"), QStringLiteral("LS_URL = http://127.0.0.1:9/x\r\n"));
    const QString script = QStringLiteral("LabelScripts/shared.hls");
    LabelMap m;
    m.countApplied();
    std::vector<std::function<void(const Platform::HttpFetch::Result &)>> answers;
    m.layer->hooks.script.fetch =
        [&](const QUrl &, int, qint64, QObject *,
            std::function<void(const Platform::HttpFetch::Result &)> done) {
            answers.push_back(std::move(done));
        };
    // Both labels have the same script, due time and interval. Apart from X, nothing in them tells
    // one from the other before the draw.
    ObjectLabel first = scriptLabel(script, 0.0, 1.0);
    ObjectLabel second = scriptLabel(script, 0.0, 1.0);
    second.X = 11;
    m.setLabels({first, second});
    m.draw(); // both fall due in this one redraw
    ASSERT_EQ(answers.size(), 2u);
    const QList<ObjectLabel> &labels = m.map.currentView().Labels;
    // One clock reading plus one interval would give 46001.0 for both. The layer has to keep the
    // two times apart although the labels fall due in the same draw.
    EXPECT_NE(labels.at(1).NextRun, labels.at(2).NextRun);

    // Answered in the opposite order, each result still lands on its own label.
    for (int i : {1, 0}) {
        Platform::HttpFetch::Result r;
        r.ok = true;
        r.body = i == 0 ? "for the first" : "for the second";
        answers[static_cast<size_t>(i)](r);
    }
    ASSERT_TRUE(m.waitApplied(2));
    EXPECT_EQ(Labels::fieldText(labels.at(1).Text), QStringLiteral("for the first"));
    EXPECT_EQ(Labels::fieldText(labels.at(2).Text), QStringLiteral("for the second"));
}

TEST(LabelDrawing, LabelsOfALoadedViewFileDrawAgain)
{
    ViewRecord saved;
    saved.RA1 = 12;
    saved.RA2 = 8;
    saved.Dec1 = 40;
    saved.Dec2 = -40;
    // Set directly and not through setLabels, so the blank first entry is written out here. The
    // two labels fall on (240, 120) and (120, 60).
    saved.Labels = {ObjectLabel{}, markerOnly(10, 0, 0), markerOnly(25, 75, 2)};
    QTemporaryDir dir;
    const QString path = dir.filePath("labels.hlv");
    ASSERT_TRUE(ViewFile::write(path, saved));

    LabelMap m;
    ViewRecord loaded;
    ASSERT_TRUE(ViewFile::read(path, &loaded));
    m.map.currentView() = loaded;
    m.draw();
    m.expectMarker(240, 120);
    m.expectMarker(120, 60);
}

// ---- Dome view -------------------------------------------------------------------------

namespace {

struct Dome
{
    // A new QImage has undefined content, so without the fill a leftover pixel could pass for
    // green.
    Dome() { image.fill(Qt::black); }
    void draw(const ObjectLabel &label)
    {
        // The painter ends when the method returns, so a test reads the pixels only after painting
        // has finished.
        QPainter p(&image);
        Labels::drawDomeLabel(p, frame, label, domeFrame);
    }
    bool anyGreen() const
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == kGreen)
                    return true;
        return false;
    }
    SkyMap::DomeFrame frame;
    QImage image{SkyMap::kDomeWidthPx, SkyMap::kDomeHeightPx, QImage::Format_RGB32};
    Labels::DomeLabelFrame domeFrame;
};

} // namespace

TEST(DomeLabels, AnAzElAnchorIsPlacedByThePolarMapping)
{
    Dome d;
    // Az 0, alt 45: the point (0, 0.5); strokes from 0.02 before to 0.03 past it.
    d.draw(markerOnly(0, 45, Labels::kAnchorAZEL));
    const QPointF p = d.frame.toPixel(0.0, 0.5);
    const int x = static_cast<int>(std::lround(p.x()));
    const int y = static_cast<int>(std::floor(p.y() + 0.5));
    // The sample at 0.025 stops short of the stroke's end at 0.03, so rounding to whole pixels
    // cannot turn it into a miss. The check at -0.05 lies clear of the other end.
    for (double u : {-0.02, 0.0, 0.025}) {
        const QPointF h = d.frame.toPixel(u, 0.5);
        EXPECT_EQ(d.image.pixel(static_cast<int>(std::floor(h.x() + 0.5)), y), kGreen) << u;
        const QPointF v = d.frame.toPixel(0.0, 0.5 + u);
        EXPECT_EQ(d.image.pixel(x, static_cast<int>(std::floor(v.y() + 0.5))), kGreen) << u;
    }
    EXPECT_NE(d.image.pixel(static_cast<int>(std::floor(d.frame.toPixel(-0.05, 0.5).x() + 0.5)), y),
              kGreen);

    Dome text;
    text.draw(printed(QStringLiteral("M"), 0, 45, Labels::kAnchorAZEL));
    // The text begins 0.001 past the anchor in both dome coordinates. The limits below allow 3
    // pixels to the right and 6 downward for the blank edge of the letter.
    const QPointF corner = text.frame.toPixel(0.001, 0.501);
    int minX = 1000, minY = 1000;
    for (int yy = 0; yy < text.image.height(); ++yy)
        for (int xx = 0; xx < text.image.width(); ++xx)
            if (text.image.pixel(xx, yy) == kGreen) {
                minX = std::min(minX, xx);
                minY = std::min(minY, yy);
            }
    EXPECT_GE(minX, static_cast<int>(std::floor(corner.x())));
    EXPECT_LE(minX, static_cast<int>(corner.x()) + 3);
    EXPECT_GE(minY, static_cast<int>(std::floor(corner.y())));
    EXPECT_LE(minY, static_cast<int>(corner.y()) + 6);
}

TEST(DomeLabels, OnlyPrintedLabelsAboveTheHorizonAreDrawn)
{
    struct Case
    {
        const char *name;
        ObjectLabel label;
        bool drawn;
    };
    ObjectLabel scripted = markerOnly(0, 45, Labels::kAnchorAZEL);
    scripted.ScriptFile = Labels::fixedText(QStringLiteral("a.hls"), ObjectLabel::kFileWidth);
    const Case cases[] = {
        {"alt 0", markerOnly(0, 0, Labels::kAnchorAZEL), false},
        {"alt 0.1", markerOnly(0, 0.1, Labels::kAnchorAZEL), true},
        {"script label", scripted, false},
        {"screen percent", markerOnly(50, 50, Labels::kAnchorScreenPercent), false},
        // Seen from the north pole a declination is an altitude.
        {"RADEC above", markerOnly(3, 30, Labels::kAnchorRADEC), true},
        {"RADEC below", markerOnly(3, -30, Labels::kAnchorRADEC), false},
        {"Sun above", markerOnly(0, 0, Labels::kAnchorSun), true},
        {"Moon below", markerOnly(0, 0, Labels::kAnchorMoon), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dome d;
        // At the pole, altitude equals declination whatever the sidereal time, so the Sun at +20
        // is up and the Moon at -20 is down.
        d.domeFrame.latitude = 90.0;
        d.domeFrame.lmst = 5.0;
        d.domeFrame.bodies.sun = {2.0, 20.0};
        d.domeFrame.bodies.moon = {2.0, -20.0};
        const ObjectLabel before = c.label;
        d.draw(c.label);
        EXPECT_EQ(d.anyGreen(), c.drawn);
        // Unlike on the map, a body label keeps its stored 0, 0 here: the dome works out the
        // position without writing it back.
        EXPECT_EQ(c.label, before);
    }
}

TEST(LabelDrawing, ADroppedLabelIsAnchoredWhereItsCornerLies)
{
    struct Case
    {
        qint16 anchor;
        double x, y;
    };
    // Corner (120, 60): RA 11 h, Dec +20; 25 % from the left, 75 % from the bottom;
    // 120 pixels from the left and 180 from the bottom.
    const Case cases[] = {{Labels::kAnchorRADEC, 11.0, 20.0},
                          {Labels::kAnchorScreenPercent, 25.0, 75.0},
                          {Labels::kAnchorPixels, 120.0, 180.0},
                          // Not moved: the redraw puts it at the Sun.
                          {Labels::kAnchorSun, 9.0, 10.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.anchor);
        LabelMap m;
        m.sky->TaskSunRA = 9.0;
        m.sky->TaskSunDec = 10.0;
        // dropLabel turns a pixel into coordinates, so the map needs its limits from a draw first.
        // The label is added afterwards and starts at (7, 8), which the drop must replace.
        m.draw();
        m.setLabels({markerOnly(7, 8, c.anchor)});
        ASSERT_TRUE(m.layer->dropLabel(1, QPointF(120, 60)));
        EXPECT_NEAR(m.map.currentView().Labels.at(1).X, c.x, 1e-9);
        EXPECT_NEAR(m.map.currentView().Labels.at(1).Y, c.y, 1e-9);
        EXPECT_EQ(m.redraws, 1);
        // The Sun's label goes back to the Sun at (360, 90), so no marker is expected at the drop
        // point.
        if (c.anchor != Labels::kAnchorSun)
            m.expectMarker(120, 60);
    }
    // AZEL round trip: the east point of the equator's horizon at sidereal time 4 h.
    LabelMap m;
    // The latitude can stay at its default: due east on the horizon is Dec 0, six hours before the
    // meridian, at any latitude between the poles. 4 h + 6 h gives RA 10 h.
    m.map.currentView().LMST = 4.0;
    m.draw();
    m.setLabels({markerOnly(0, 0, Labels::kAnchorAZEL)});
    ASSERT_TRUE(m.layer->dropLabel(1, QPointF(240, 120)));
    EXPECT_NEAR(m.map.currentView().Labels.at(1).X, 90.0, 1e-6);
    EXPECT_NEAR(m.map.currentView().Labels.at(1).Y, 0.0, 1e-6);
    // The list holds the blank entry and one label, so index 2 is just past the end and must be
    // refused.
    EXPECT_FALSE(m.layer->dropLabel(2, QPointF(1, 1)));
}
