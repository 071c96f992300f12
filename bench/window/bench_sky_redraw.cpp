// The full redraw of a main window's map as the clock makes it at every periodic refresh:
// the default stars, constellation figures, radio sources and pulsars of the program
// folder, every grid and sky line, the Sun, Moon and planets, the background and the
// beam, at 1920 x 1080. The map must redraw well within the shortest update interval
// (5 s); beside it runs an anchor that draws the same primitives with a plain QPainter,
// batched, so that the ratio of the two is read from one run.
#include "window/FormMainCore.h"
#include "window/ProcessState.h"
#include "window/SkyServices.h"
#include "window/StartUp.h"

#include "platform/Clock.h"
#include "platform/Internet.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QApplication>

#include "skymap/BackgroundCrop.h"
#include "skymap/MapLayer.h"
#include "skymap/MapView.h"

#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QTextItem>
#include <QVector>

#include "BenchEnvironment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace {

using BenchWindow::environment;

void setSetting(const char *key, const char *value)
{
    Platform::SaveSetting(StartUp::kApp, StartUp::kSettings, QString::fromLatin1(key),
                          QString::fromLatin1(value));
}

// A started window with every layer on and the default catalogues loaded.
std::unique_ptr<Horizel::FormMainCore> startAllLayers(int width, int height)
{
    environment();
    resetProcessState();
    setSetting("FirstUse", "False");
    setSetting("AutoNews", "False");
    for (const char *key :
         {"ShowPulsars", "ShowELGrid", "ShowAZGrid", "ShowGalGrid", "ShowEcliptic",
          "ShowGalacticEquator", "ShowConstellations", "MarkBeamCenter"})
        setSetting(key, "True");
    auto core = std::make_unique<Horizel::FormMainCore>(&Horizel::skyWindowServices);
    dynamic_cast<Horizel::SkyMapService &>(core->map()).mapView().setPictureSize(width, height);
    core->Form_Load();
    core->Timer1.stop();
    ViewRecord &view = dynamic_cast<Horizel::SkyMapService &>(core->map()).mapView().currentView();
    for (qint16 ViewRecord::*flag :
         {&ViewRecord::ShowGrid, &ViewRecord::ShowStars, &ViewRecord::ShowMeridian,
          &ViewRecord::ShowHorizon, &ViewRecord::ShowEcliptic, &ViewRecord::ShowGalacticEquator,
          &ViewRecord::ShowMoon, &ViewRecord::ShowJupiter, &ViewRecord::ShowSun,
          &ViewRecord::ShowSource, &ViewRecord::ShowBeam, &ViewRecord::ShowBackground})
        view.*flag = kFlagTrue;
    return core;
}

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// ---- The anchor: the same primitives, drawn batched with a plain QPainter -------------
//
// One redraw's worth of what the layers draw is recorded once through a paint engine of
// our own (rectangles, lines, ellipses, text and pictures, with their colours); the
// anchor then draws that onto a buffer of the map's size the way a hand-written
// painter would: one call per colour for rectangles and lines, pen and brush set only
// when they change, on a copy of the background picture, and the beam on a copy of
// that for the screen.

struct Recorded
{
    struct Ellipse
    {
        QRectF rect;
        QRgb pen;
        bool filled;
        QRgb brush;
    };
    struct Text
    {
        QPointF pos;
        QString text;
        QFont font;
        QRgb pen;
    };
    struct Picture
    {
        QRectF target;
        QImage image;
        QRectF source;
        QPainter::CompositionMode mode;
    };
    std::map<QRgb, QVector<QRect>> rects;  // filled, by brush colour
    std::map<QRgb, QVector<QLineF>> lines; // by pen colour
    std::vector<Ellipse> ellipses;
    std::vector<Text> texts;
    std::vector<Picture> pictures;
    int others = 0; // paths and polygons the engine does not batch
};

class RecordingEngine : public QPaintEngine
{
public:
    explicit RecordingEngine(Recorded &out) : QPaintEngine(QPaintEngine::AllFeatures), m_out(out) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyFont)
            m_font = state.font();
        if (state.state() & DirtyCompositionMode)
            m_mode = state.compositionMode();
    }
    void drawRects(const QRect *rects, int count) override
    {
        if (m_brush.style() != Qt::NoBrush)
            for (int i = 0; i < count; ++i)
                m_out.rects[m_brush.color().rgba()].push_back(rects[i]);
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRect r = rects[i].toRect();
            drawRects(&r, 1);
        }
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            m_out.lines[m_pen.color().rgba()].push_back(QLineF(lines[i]));
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            m_out.lines[m_pen.color().rgba()].push_back(lines[i]);
    }
    void drawEllipse(const QRectF &r) override
    {
        m_out.ellipses.push_back({r, m_pen.style() == Qt::NoPen ? 0u : m_pen.color().rgba(),
                                  m_brush.style() != Qt::NoBrush, m_brush.color().rgba()});
    }
    void drawEllipse(const QRect &r) override { drawEllipse(QRectF(r)); }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        m_out.texts.push_back({p, item.text(), item.font(), m_pen.color().rgba()});
    }
    void drawImage(const QRectF &r, const QImage &img, const QRectF &sr,
                   Qt::ImageConversionFlags) override
    {
        m_out.pictures.push_back({r, img, sr, m_mode});
    }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        m_out.pictures.push_back({r, pm.toImage(), sr, m_mode});
    }
    void drawPath(const QPainterPath &) override { ++m_out.others; }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { ++m_out.others; }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { ++m_out.others; }
    void drawPoints(const QPointF *points, int count) override
    {
        for (int i = 0; i < count; ++i)
            m_out.rects[m_pen.color().rgba()].push_back(
                QRect(QPoint(int(points[i].x()), int(points[i].y())), QSize(1, 1)));
    }

private:
    Recorded &m_out;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    QPainter::CompositionMode m_mode = QPainter::CompositionMode_SourceOver;
};

class RecordingDevice : public QPaintDevice
{
public:
    RecordingDevice(Recorded &out, QSize size) : m_engine(out), m_size(size) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        // As a QImage of the same size reports them, so that text lays out alike.
        static const QImage probe(1, 1, QImage::Format_RGB32);
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 1000 / probe.dotsPerMeterX();
        case PdmHeightMM:
            return m_size.height() * 1000 / probe.dotsPerMeterY();
        case PdmNumColors:
            return probe.colorCount();
        case PdmDepth:
            return probe.depth();
        case PdmDpiX:
            return probe.logicalDpiX();
        case PdmDpiY:
            return probe.logicalDpiY();
        case PdmPhysicalDpiX:
            return probe.physicalDpiX();
        case PdmPhysicalDpiY:
            return probe.physicalDpiY();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    mutable RecordingEngine m_engine;
    QSize m_size;
};

// The primitives of one redraw of every layer on `map`, in the redraw's order.
Recorded recordLayers(SkyMap::MapView &map)
{
    using SkyMap::LayerSlot;
    Recorded out;
    RecordingDevice device(out, map.pic2().size());
    QPainter painter(&device);
    auto run = [&](LayerSlot slot, int item = -1, double lmst = 0.0,
                   SkyMap::PaintTarget target = SkyMap::PaintTarget::Buffer) {
        if (SkyMap::MapLayer *layer = map.layer(slot)) {
            painter.save();
            SkyMap::MapPaintContext ctx{painter, map.geometry(), map, target, item, lmst};
            layer->draw(ctx);
            painter.restore();
        }
    };
    for (LayerSlot slot :
         {LayerSlot::DrawGrid, LayerSlot::DrawStars, LayerSlot::DrawMeridian,
          LayerSlot::DrawHorizon, LayerSlot::DrawEcliptic, LayerSlot::DrawELGrid,
          LayerSlot::DrawAZGrid, LayerSlot::DrawGalacticGrid, LayerSlot::DrawGalacticEquator,
          LayerSlot::DrawMoon, LayerSlot::DrawJupiter, LayerSlot::DrawSun, LayerSlot::DrawPulsars,
          LayerSlot::DrawSources})
        run(slot);
    for (int code : {0, 1, 2, 4, 6, 5, 7})
        run(LayerSlot::DrawPlanet, code);
    run(LayerSlot::DrawConstellations);
    run(LayerSlot::DrawBeamCenter, -1, 0.0, SkyMap::PaintTarget::Screen);
    run(LayerSlot::DrawBeam, -1, map.currentView().LMST, SkyMap::PaintTarget::Screen);
    return out;
}

void drawRecorded(QPainter &p, const Recorded &r)
{
    p.setPen(Qt::NoPen);
    for (const auto &[colour, rects] : r.rects) {
        p.setBrush(QColor::fromRgba(colour));
        p.drawRects(rects.constData(), int(rects.size()));
    }
    p.setBrush(Qt::NoBrush);
    for (const auto &[colour, lines] : r.lines) {
        p.setPen(QPen(QColor::fromRgba(colour), 0));
        p.drawLines(lines.constData(), int(lines.size()));
    }
    QRgb pen = 0;
    QRgb brush = 0;
    bool filled = false;
    p.setPen(QPen(QColor::fromRgba(pen), 0));
    for (const Recorded::Ellipse &e : r.ellipses) {
        if (e.pen != pen)
            p.setPen(QPen(QColor::fromRgba(pen = e.pen), 0));
        if (e.filled != filled || e.brush != brush) {
            filled = e.filled;
            brush = e.brush;
            p.setBrush(filled ? QBrush(QColor::fromRgba(brush)) : QBrush(Qt::NoBrush));
        }
        p.drawEllipse(e.rect);
    }
    QFont font = r.texts.empty() ? QFont() : r.texts.front().font;
    p.setFont(font);
    for (const Recorded::Text &t : r.texts) {
        if (!(t.font == font))
            p.setFont(font = t.font);
        if (t.pen != pen)
            p.setPen(QPen(QColor::fromRgba(pen = t.pen), 0));
        p.drawText(t.pos, t.text);
    }
    for (const Recorded::Picture &pic : r.pictures) {
        p.setCompositionMode(pic.mode);
        p.drawImage(pic.target, pic.image, pic.source);
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void BM_FullRedrawDefaultCatalogues(benchmark::State &state)
{
    Platform::ScriptedPrompter prompts;
    auto core = startAllLayers(kWidth, kHeight);
    auto &map = dynamic_cast<Horizel::SkyMapService &>(core->map()).mapView();
    if (map.RadioObjectCount < 100)
        state.SkipWithError("the default catalogues did not load");
    for (auto _ : state) {
        core->map().SetViewtoMeridian();
        benchmark::DoNotOptimize(map.pic1().constBits());
    }
    state.counters["RadioObjects"] = map.RadioObjectCount;
}
BENCHMARK(BM_FullRedrawDefaultCatalogues)->Unit(benchmark::kMillisecond);

// The anchor for the full redraw above: its primitives, batched, on a copy of the
// background crop, then the copy for the screen.
void BM_FullRedrawAnchorBatchedPainter(benchmark::State &state)
{
    Platform::ScriptedPrompter prompts;
    auto core = startAllLayers(kWidth, kHeight);
    auto &map = dynamic_cast<Horizel::SkyMapService &>(core->map()).mapView();
    core->map().SetViewtoMeridian();
    const Recorded recorded = recordLayers(map);
    QImage background(kWidth, kHeight, QImage::Format_RGB32);
    background.fill(Qt::black);
    {
        QPainter p(&background);
        SkyMap::paintBackgroundCrop(p, map.allSkyPicture(), map.geometry());
    }
    qsizetype rects = 0;
    for (const auto &entry : recorded.rects)
        rects += entry.second.size();
    // Both buffers made once and refilled by plain copies, as a hand-written painter
    // would keep them.
    QImage work(kWidth, kHeight, QImage::Format_RGB32);
    QImage screen(kWidth, kHeight, QImage::Format_RGB32);
    const auto bytes = static_cast<size_t>(background.sizeInBytes());
    auto redraw = [&] {
        std::memcpy(work.bits(), background.constBits(), bytes);
        {
            QPainter p(&work);
            drawRecorded(p, recorded);
        }
        std::memcpy(screen.bits(), work.constBits(), bytes);
        benchmark::DoNotOptimize(screen.constBits());
    };
    // Once before timing, as the window's start-up draws the map once before the user
    // cases time theirs: the first round alone pays for touching the fresh buffers and
    // for the glyphs of the recorded fonts, which a short run would report as the
    // anchor's time.
    redraw();
    for (auto _ : state)
        redraw();
    state.counters["Rects"] = double(rects);
    state.counters["Texts"] = double(recorded.texts.size());
    state.counters["Ellipses"] = double(recorded.ellipses.size());
    state.counters["Pictures"] = double(recorded.pictures.size());
    state.counters["Unbatched"] = recorded.others;
}
BENCHMARK(BM_FullRedrawAnchorBatchedPainter)->Unit(benchmark::kMillisecond);

// The second anchor: the one-pixel dots and the 2 x 2 squares (stars, grid curves,
// sky lines, constellation stars) are written straight into the picture's pixels, as a
// hand-written map would set them, and everything else (the background blit, other
// rectangles, lines, ellipses, texts, pictures) is drawn as the anchor above draws it.
// Where a paint engine is slow at many tiny rectangles, this is the figure the map is
// measured against.
struct DirectDots
{
    // Top-left pixels of the squares of one opaque colour and one size (1 or 2).
    struct Squares
    {
        QRgb colour;
        int size;
        std::vector<QPoint> corners;
    };
    std::vector<Squares> squares;
    // What is not a small opaque square, drawn with the painter.
    Recorded rest;
};

DirectDots splitSmallSquares(const Recorded &recorded)
{
    DirectDots out;
    out.rest = recorded;
    out.rest.rects.clear();
    for (const auto &[colour, rects] : recorded.rects) {
        const bool opaque = qAlpha(colour) == 255;
        DirectDots::Squares ones{colour, 1, {}};
        DirectDots::Squares twos{colour, 2, {}};
        for (const QRect &r : rects) {
            if (opaque && r.width() == 1 && r.height() == 1)
                ones.corners.push_back(r.topLeft());
            else if (opaque && r.width() == 2 && r.height() == 2)
                twos.corners.push_back(r.topLeft());
            else
                out.rest.rects[colour].push_back(r);
        }
        for (DirectDots::Squares *s : {&ones, &twos})
            if (!s->corners.empty())
                out.squares.push_back(std::move(*s));
    }
    return out;
}

// An opaque colour over anything is the colour itself: plain stores, cut to the picture.
void writeSquares(QImage &img, const std::vector<DirectDots::Squares> &squares)
{
    const int w = img.width();
    const int h = img.height();
    uchar *bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    for (const DirectDots::Squares &s : squares) {
        const QRgb value = s.colour;
        if (s.size == 1) {
            for (const QPoint &c : s.corners)
                if (unsigned(c.x()) < unsigned(w) && unsigned(c.y()) < unsigned(h))
                    reinterpret_cast<QRgb *>(bits + c.y() * stride)[c.x()] = value;
            continue;
        }
        for (const QPoint &c : s.corners)
            for (int y = std::max(c.y(), 0); y < std::min(c.y() + s.size, h); ++y) {
                auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
                for (int x = std::max(c.x(), 0); x < std::min(c.x() + s.size, w); ++x)
                    line[x] = value;
            }
    }
}

void BM_FullRedrawAnchorDirectDots(benchmark::State &state)
{
    Platform::ScriptedPrompter prompts;
    auto core = startAllLayers(kWidth, kHeight);
    auto &map = dynamic_cast<Horizel::SkyMapService &>(core->map()).mapView();
    core->map().SetViewtoMeridian();
    const Recorded recorded = recordLayers(map);
    const DirectDots split = splitSmallSquares(recorded);
    QImage background(kWidth, kHeight, QImage::Format_RGB32);
    background.fill(Qt::black);
    {
        QPainter p(&background);
        SkyMap::paintBackgroundCrop(p, map.allSkyPicture(), map.geometry());
    }
    qsizetype direct = 0;
    for (const DirectDots::Squares &s : split.squares)
        direct += qsizetype(s.corners.size());
    qsizetype painted = 0;
    for (const auto &entry : split.rest.rects)
        painted += entry.second.size();
    QImage work(kWidth, kHeight, QImage::Format_RGB32);
    QImage screen(kWidth, kHeight, QImage::Format_RGB32);
    const auto bytes = static_cast<size_t>(background.sizeInBytes());
    auto redraw = [&] {
        std::memcpy(work.bits(), background.constBits(), bytes);
        // The squares first, where the other anchor draws its rectangles.
        writeSquares(work, split.squares);
        {
            QPainter p(&work);
            drawRecorded(p, split.rest);
        }
        std::memcpy(screen.bits(), work.constBits(), bytes);
        benchmark::DoNotOptimize(screen.constBits());
    };
    // Once before timing, as the anchor above.
    redraw();
    for (auto _ : state)
        redraw();
    state.counters["Direct"] = double(direct);
    state.counters["Rects"] = double(painted);
    state.counters["Texts"] = double(split.rest.texts.size());
    state.counters["Ellipses"] = double(split.rest.ellipses.size());
    state.counters["Pictures"] = double(split.rest.pictures.size());
    state.counters["Unbatched"] = split.rest.others;
}
BENCHMARK(BM_FullRedrawAnchorDirectDots)->Unit(benchmark::kMillisecond);

// The periodic refresh in real time: the view's date and sidereal time move on by the
// shortest update interval (5 s) before every redraw, so nothing that depends on the
// time can be kept. Argument 0: the view stays where it is; 1: it is centred on the
// meridian again, as with "centre on meridian", so the projection moves too.
void BM_FullRedrawClockMovingOn(benchmark::State &state)
{
    Platform::ScriptedPrompter prompts;
    auto core = startAllLayers(kWidth, kHeight);
    auto &map = dynamic_cast<Horizel::SkyMapService &>(core->map()).mapView();
    const bool recentre = state.range(0) != 0;
    constexpr double kStepDays = 5.0 / 86400.0;
    constexpr double kStepHours = 5.0 * 1.0027379093 / 3600.0;
    for (auto _ : state) {
        ViewRecord &view = map.currentView();
        view.ViewDate += kStepDays;
        view.LMST += kStepHours;
        if (view.LMST >= 24.0)
            view.LMST -= 24.0;
        if (recentre)
            core->map().SetViewtoMeridian();
        else
            core->map().RefreshView();
        benchmark::DoNotOptimize(map.pic1().constBits());
    }
}
BENCHMARK(BM_FullRedrawClockMovingOn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZoomedRedrawDefaultCatalogues(benchmark::State &state)
{
    Platform::ScriptedPrompter prompts;
    auto core = startAllLayers(kWidth, kHeight);
    auto &map = dynamic_cast<Horizel::SkyMapService &>(core->map()).mapView();
    for (auto _ : state) {
        core->map().ZoomTo(Horizel::MapLimits{20.0, 16.0, 50.0, 10.0});
        benchmark::DoNotOptimize(map.pic1().constBits());
    }
}
BENCHMARK(BM_ZoomedRedrawDefaultCatalogues)->Unit(benchmark::kMillisecond);

// ---- The redraws a user gets, each beside the anchor above ------------------------------

// A tick of the window's one-second clock in real time that falls due for the periodic
// refresh: the clock has moved on by the update interval, so the view gets a new
// sidereal time and date, and the map is redrawn for them.
void BM_UserClockTick(benchmark::State &state)
{
    Platform::ScriptedPrompter prompts;
    Platform::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(20, 0, 0), Qt::UTC));
    Platform::setClock(&clock);
    auto core = startAllLayers(kWidth, kHeight);
    auto &map = dynamic_cast<Horizel::SkyMapService &>(core->map()).mapView();
    const qint64 step = std::max(core->state.settings.UpdateInterval, 0) + 1;
    for (auto _ : state) {
        clock.advanceSecs(step);
        core->state.UpdateCounter = core->state.settings.UpdateInterval;
        core->Timer1_Timer();
        core->Timer1.stop();
        benchmark::DoNotOptimize(map.pic1().constBits());
    }
    state.counters["RadioObjects"] = map.RadioObjectCount;
    Platform::setClock(nullptr);
}
BENCHMARK(BM_UserClockTick)->Unit(benchmark::kMillisecond);

// The arrow key's pan of the whole-sky view, on round the sky: every redraw shows
// another part of the background and of every layer.
void BM_UserPanRoundTheSky(benchmark::State &state)
{
    Platform::ScriptedPrompter prompts;
    auto core = startAllLayers(kWidth, kHeight);
    auto &map = dynamic_cast<Horizel::SkyMapService &>(core->map()).mapView();
    core->map().SetViewtoMeridian();
    for (auto _ : state) {
        core->map().ScrollLeft();
        benchmark::DoNotOptimize(map.pic1().constBits());
    }
    state.counters["RadioObjects"] = map.RadioObjectCount;
}
BENCHMARK(BM_UserPanRoundTheSky)->Unit(benchmark::kMillisecond);

// A zoom box dragged to ever different limits: regions from most of the sky down to a
// few hours, some across 0 h, none drawn twice.
void BM_UserZoomToNewLimits(benchmark::State &state)
{
    Platform::ScriptedPrompter prompts;
    auto core = startAllLayers(kWidth, kHeight);
    auto &map = dynamic_cast<Horizel::SkyMapService &>(core->map()).mapView();
    constexpr Horizel::MapLimits kBoxes[] = {
        {22.0, 2.0, 80.0, -70.0}, {20.0, 16.0, 50.0, 10.0}, {14.0, 2.0, 60.0, -40.0},
        {3.0, 21.0, 30.0, -60.0}, {9.0, 5.5, 10.0, -30.0},  {18.0, 6.0, 90.0, -20.0},
        {1.5, 23.0, 70.0, 20.0},  {12.0, 11.0, 5.0, -5.0},
    };
    constexpr int kBoxCount = int(std::size(kBoxes));
    int n = 0;
    for (auto _ : state) {
        Horizel::MapLimits box = kBoxes[n % kBoxCount];
        // Moved a little further every round, so no limits come twice.
        const double shift = 0.001 * (n / kBoxCount);
        box.RA1 = std::fmod(box.RA1 + shift, 24.0);
        box.RA2 = std::fmod(box.RA2 + shift, 24.0);
        ++n;
        core->map().ZoomTo(box);
        benchmark::DoNotOptimize(map.pic1().constBits());
    }
    state.counters["RadioObjects"] = map.RadioObjectCount;
}
BENCHMARK(BM_UserZoomToNewLimits)->Unit(benchmark::kMillisecond);

} // namespace
