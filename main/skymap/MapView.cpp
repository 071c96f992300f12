#include "skymap/MapView.h"

#include "skymap/layers/sky/SkyDrawing.h"

#include "astrotext/AngleText.h"
#include "skymap/BackgroundCrop.h"

#include "astro/DateTimeValue.h"
#include "astro/ModuleHorizel.h"
#include "platform/Clock.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

namespace SkyMap {

namespace {

// Two limits that should be equal but may differ by round-off (ra1 + 12 h - 24 h + 24 h).
bool sameRA(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

// A fixed-length text field counts as blank when it holds only blanks or NULs.
bool isBlankField(const QString &text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.isSpace() || c.unicode() == 0; });
}

QImage blankImage(int w, int h, const QColor &color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    return img;
}

// XOR of one marker dot (width 4: pixels x-2..x+1, y-2..y+1) in red into `img`.
void xorDotInto(QImage &img, int x, int y)
{
    constexpr QRgb kRed = 0x00FF0000u;
    for (int yy = y - 2; yy <= y + 1; ++yy) {
        if (yy < 0 || yy >= img.height())
            continue;
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(yy));
        for (int xx = x - 2; xx <= x + 1; ++xx) {
            if (xx >= 0 && xx < img.width())
                line[xx] ^= kRed;
        }
    }
}

QString errorText(const char *procedure, const QString &what)
{
    return QStringLiteral("Error in Procedure %1: %2").arg(QLatin1String(procedure), what);
}

} // namespace

SharedState &sharedState()
{
    static SharedState state;
    return state;
}

void SharedState::setRealTimeMode(bool on)
{
    if (RealTimeMode == on)
        return;
    RealTimeMode = on;
    emit changed();
}

void SharedState::setShowLocalTime(bool on)
{
    if (ShowLocalTime == on)
        return;
    ShowLocalTime = on;
    emit changed();
}

void SharedState::setObserverTimeZone(double hours)
{
    if (ObserverTimeZone == hours)
        return;
    ObserverTimeZone = hours;
    emit changed();
}

void SharedState::reset()
{
    RealTimeMode = true;
    ShowLocalTime = false;
    ObserverTimeZone = 0.0;
    ViewTimeUT = 0.0;
    ObserverLatitude = 0.0;
    ObserverLongitude = 0.0;
    emit changed();
}

double pickerValueToUT(double pickerValue, bool showLocalTime, double observerTimeZoneHours)
{
    return showLocalTime ? pickerValue - observerTimeZoneHours / 24.0 : pickerValue;
}

// ---- Guards that give back what a redraw took, on every path ----------------------------

namespace {

class ClockHold
{
public:
    explicit ClockHold(MapView &map) : m_map(map), m_was(map.clockEnabled())
    {
        m_map.setClockEnabled(false);
    }
    ~ClockHold() { m_map.setClockEnabled(m_was); }
    ClockHold(const ClockHold &) = delete;
    ClockHold &operator=(const ClockHold &) = delete;

private:
    MapView &m_map;
    bool m_was;
};

} // namespace

MapView::MapView(QObject *parent) : QObject(parent), shared(&sharedState())
{
    m_pic2 = blankImage(m_width, m_height, blankScreenColor);
    m_pic1 = m_pic2;
    m_geo = MapGeometry::fullMap(m_width, m_height);
    m_timer2 = new QTimer(this);
    m_timer2->setInterval(200);
    connect(m_timer2, &QTimer::timeout, this, &MapView::markerTick);
}

MapView::~MapView() = default;

// ---- Pictures ---------------------------------------------------------------------------

void MapView::setPictureSize(int widthPx, int heightPx)
{
    widthPx = std::max(widthPx, 1);
    heightPx = std::max(heightPx, 1);
    if (widthPx == m_width && heightPx == m_height)
        return;
    m_width = widthPx;
    m_height = heightPx;
    if (m_redrawsHeld > 0) {
        // Nothing is drawn before the hold ends: the pictures are made then, once, at
        // the size it ends with.
        m_picturesPassedOver = true;
    } else {
        // A resized picture keeps what it holds at its top left.
        auto resized = [&](const QImage &old) {
            QImage img = blankImage(m_width, m_height, blankScreenColor);
            QPainter p(&img);
            p.drawImage(0, 0, old);
            return img;
        };
        m_pic1 = resized(m_pic1);
        m_pic2 = resized(m_pic2);
    }
    m_screenDots.clear();
    m_overlays = {};
    emit screenChanged();
}

QImage MapView::screenImage() const
{
    const bool overlays = std::any_of(m_overlays.begin(), m_overlays.end(),
                                      [](const auto &o) { return o.has_value(); });
    if (m_screenDots.empty() && !overlays)
        return m_pic1;
    QImage img = m_pic1;
    for (const QPoint &dot : m_screenDots)
        xorDotInto(img, dot.x(), dot.y());
    for (const auto &overlay : m_overlays) {
        if (overlay)
            drawXorMark(img, *overlay);
    }
    return img;
}

void MapView::setOverlay(Overlay which, const XorMark &mark)
{
    m_overlays[static_cast<size_t>(which)] = mark;
    emit screenChanged();
}

void MapView::clearOverlay(Overlay which)
{
    auto &overlay = m_overlays[static_cast<size_t>(which)];
    if (!overlay)
        return;
    overlay.reset();
    emit screenChanged();
}

bool MapView::overlayShown(Overlay which) const
{
    return m_overlays[static_cast<size_t>(which)].has_value();
}

void MapView::refreshPic1()
{
    m_screenDots.clear();
    emit screenChanged();
}

bool MapView::clockEnabled() const
{
    return m_timer1 && m_timer1->isActive();
}

void MapView::setClockEnabled(bool on)
{
    if (!m_timer1)
        return;
    if (on && !m_timer1->isActive())
        m_timer1->start();
    else if (!on && m_timer1->isActive())
        m_timer1->stop();
}

bool MapView::markerTimerActive() const
{
    return m_timer2->isActive();
}

// ---- Layers ----------------------------------------------------------------------------

void MapView::setLayer(LayerSlot slot, std::shared_ptr<MapLayer> layer)
{
    const int i = static_cast<int>(slot);
    if (i < 0 || i >= kLayerSlotCount)
        return;
    m_layers[static_cast<size_t>(i)] = std::move(layer);
}

bool MapView::setLayer(QStringView slotName, std::shared_ptr<MapLayer> layer)
{
    const auto slot = layerSlotFromName(slotName);
    if (!slot)
        return false;
    setLayer(*slot, std::move(layer));
    return true;
}

MapLayer *MapView::layer(LayerSlot slot) const
{
    const int i = static_cast<int>(slot);
    if (i < 0 || i >= kLayerSlotCount)
        return nullptr;
    return m_layers[static_cast<size_t>(i)].get();
}

void MapView::runLayer(LayerSlot slot, QPainter &painter, const MapGeometry &geo,
                       PaintTarget target, int item, double lmst, QString &failure, bool release)
{
    // Hold the layer so that replacing the slot while it draws cannot free it.
    const std::shared_ptr<MapLayer> layer = m_layers[static_cast<size_t>(slot)];
    if (!layer)
        return;
    painter.save();
    MapPaintContext ctx{painter, geo, *this, target, item, lmst};
    try {
        if (release)
            layer->release(ctx);
        else
            layer->draw(ctx);
    } catch (const std::exception &e) {
        if (failure.isEmpty())
            failure = errorText(layerSlotName(slot), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (failure.isEmpty())
            failure = errorText(layerSlotName(slot), QStringLiteral("unknown error"));
    }
    painter.restore();
}

// ---- Redraw cycle -----------------------------------------------------------------------

QImage MapView::pictureToDrawInto(QImage &&own)
{
    const bool fits = !own.isNull() && own.isDetached() && own.width() == m_width &&
                      own.height() == m_height && own.format() == QImage::Format_RGB32;
    if (fits)
        return std::move(own);
    keepSpare(std::move(own));
    QImage spare = takeSpare(m_width, m_height);
    if (!spare.isNull())
        return spare;
    ++m_picturesMade;
    return QImage(m_width, m_height, QImage::Format_RGB32);
}

void MapView::clearBuffer()
{
    // Filled in place when nothing else shares the buffer's pixels, else in a picture
    // an earlier redraw gave up: a view change allocates nothing.
    QImage img = pictureToDrawInto(std::move(m_pic2));
    img.fill(blankScreenColor);
    m_pic2 = std::move(img);
}

const QImage &MapView::allSkyPicture() const
{
    if (m_allSky.isNull() && m_blankAllSkySize.isValid()) {
        m_allSky = QImage(m_blankAllSkySize, QImage::Format_RGB32);
        m_allSky.fill(Qt::black);
    }
    return m_allSky;
}

void MapView::startFromBackground()
{
    // Drawn afresh for every redraw: sampling the crop costs no more than copying a kept
    // one, and a pan or a recentred view never shows the same crop twice.
    const QImage &allSky = allSkyPicture();
    std::vector<CropPiece> pieces;
    if (!allSky.isNull())
        pieces = backgroundCropPieces(m_geo, allSky.width(), allSky.height());
    m_pic2 = pictureToDrawInto(std::move(m_pic2));
    drawBackgroundCrop(m_pic2, allSky, pieces, blankScreenColor);
}

void MapView::keepSpare(QImage img)
{
    if (img.isNull())
        return;
    // The working copy and the screen's copy: two are all a redraw needs.
    constexpr size_t kKept = 2;
    if (m_spares.size() >= kKept)
        m_spares.erase(m_spares.begin());
    m_spares.push_back(std::move(img));
}

QImage MapView::takeSpare(const QImage &like)
{
    for (auto it = m_spares.begin(); it != m_spares.end(); ++it) {
        if (it->isDetached() && it->size() == like.size() && it->format() == like.format() &&
            it->bytesPerLine() == like.bytesPerLine()) {
            QImage img = std::move(*it);
            m_spares.erase(it);
            return img;
        }
    }
    return QImage();
}

QImage MapView::takeSpare(int width, int height)
{
    for (auto it = m_spares.begin(); it != m_spares.end(); ++it) {
        if (it->isDetached() && it->width() == width && it->height() == height &&
            it->format() == QImage::Format_RGB32) {
            QImage img = std::move(*it);
            m_spares.erase(it);
            return img;
        }
    }
    return QImage();
}

void MapView::detachIntoSpare(QImage &img)
{
    if (img.isNull() || img.isDetached())
        return;
    QImage own = takeSpare(img);
    if (own.isNull()) {
        ++m_picturesMade;
        img.detach();
        return;
    }
    std::memcpy(own.bits(), img.constBits(), static_cast<size_t>(img.sizeInBytes()));
    img = std::move(own);
}

void MapView::updateZoomMenus()
{
    m_controls.MnuZoomOutEnabled = m_geo.zoomOutEnabled();
    m_controls.mnuZoomHereEnabled = m_geo.zoomInEnabled();
    changed();
}

void MapView::ZoomTo(double ra1, double ra2, double dec1, double dec2)
{
    if (Unloading)
        return;
    if (MapGeometry::regionRefused(ra1, ra2, dec1, dec2)) {
        setStatusText(QStringLiteral("Region to small."));
        return;
    }
    // A new rectangle takes the marker away.
    MarkPoint = false;
    PointHere(PointerX, PointerY);

    ViewRecord &view = currentView();
    view.RA1 = ra1;
    view.RA2 = ra2;
    m_geo = MapGeometry::fromLimits(ra1, ra2, dec1, dec2, m_width, m_height);
    view.Dec1 = m_geo.DecTop;
    view.Dec2 = m_geo.DecBottom;
    if (m_redrawsHeld > 0) {
        updateZoomMenus();
        return;
    }
    if (isSet(view.ShowBackground))
        startFromBackground();
    else
        clearBuffer();
    updateZoomMenus();
    DrawStuff();
}

void MapView::holdRedraws(bool held)
{
    m_redrawsHeld = std::max(0, m_redrawsHeld + (held ? 1 : -1));
    if (m_redrawsHeld == 0 && m_picturesPassedOver) {
        // What the hold passed over is drawn by the redraw that ends it (an opened
        // window's last layout pass), which makes its pictures at their size: until then
        // the pictures stay as they were, shown at the top left with the blank colour
        // beyond, as a resized picture is.
        m_picturesPassedOver = false;
        refreshPic1();
    }
}

void MapView::DrawStuff()
{
    if (m_redrawsHeld > 0)
        return;
    QString failure;
    {
        // Declared in this order so that the clock is given back first and the busy
        // flag cleared last, whatever way the body ends.
        struct BusyHold
        {
            MapView &map;
            explicit BusyHold(MapView &m) : map(m)
            {
                ++map.m_busyDepth;
                map.BusyDrawing = true;
            }
            ~BusyHold() { map.BusyDrawing = --map.m_busyDepth > 0; }
            BusyHold(const BusyHold &) = delete;
            BusyHold &operator=(const BusyHold &) = delete;
        } busy(*this);
        ClockHold clock(*this);
        try {
            drawStuffBody(failure);
        } catch (const std::exception &e) {
            if (failure.isEmpty())
                failure = errorText("DrawStuff", QString::fromLocal8Bit(e.what()));
        } catch (...) {
            if (failure.isEmpty())
                failure = errorText("DrawStuff", QStringLiteral("unknown error"));
        }
    }
    if (!failure.isEmpty())
        setStatusText(failure);
}

void MapView::drawStuffBody(QString &failure)
{
    setStatusText(QString());
    RadioObjectCount = 0;

    if (BackgroundOnly) {
        keepSpare(std::exchange(m_pic1, m_pic2));
        return;
    }

    {
        const ViewRecord &view = currentView();
        double alt = BeamAlt;
        double az = BeamAz;
        // The beam stands on the sky of the view's own place, as its outline does: a view
        // saved at another site keeps that site's beam.
        ModuleHorizel::ConvertALTAZRADEC(view.Latitude, view.Longitude, view.LMST, BeamRA, BeamDEC,
                                         alt, az, 1);
    }

    // Layers draw into a picture of their own with a snapshot of the projection: a layer
    // that yields to the event loop may see another redraw replace pic2 and the geometry,
    // and the painter must never lose its picture. The buffer itself becomes that picture,
    // so no copy is made; until it comes back, pic2 shows what the screen shows. The
    // newest redraw's result wins.
    const quint64 generation = ++m_generation;
    const MapGeometry geo = m_geo;
    QImage work = std::exchange(m_pic2, m_pic1);
    detachIntoSpare(work);
    {
        QPainter painter(&work);
        auto run = [&](LayerSlot slot, bool guard, int item = -1) {
            if (guard)
                runLayer(slot, painter, geo, PaintTarget::Buffer, item, 0.0, failure);
        };
        auto flag = [this](qint16 ViewRecord::*field) { return isSet(currentView().*field); };

        run(LayerSlot::DrawGrid, flag(&ViewRecord::ShowGrid));
        run(LayerSlot::DrawStars, flag(&ViewRecord::ShowStars));
        run(LayerSlot::DrawMeridian, flag(&ViewRecord::ShowMeridian));
        run(LayerSlot::DrawHorizon, flag(&ViewRecord::ShowHorizon));
        run(LayerSlot::DrawEcliptic, flag(&ViewRecord::ShowEcliptic));
        run(LayerSlot::DrawELGrid, display.ShowELGrid);
        run(LayerSlot::DrawAZGrid, display.ShowAZGrid);
        run(LayerSlot::DrawGalacticGrid, display.ShowGalGrid);
        run(LayerSlot::DrawGalacticEquator, flag(&ViewRecord::ShowGalacticEquator));
        run(LayerSlot::DrawMoon, flag(&ViewRecord::ShowMoon));
        run(LayerSlot::DrawJupiter, flag(&ViewRecord::ShowJupiter));
        run(LayerSlot::DrawSun, flag(&ViewRecord::ShowSun));

        m_controls.beamListEnabled = flag(&ViewRecord::ShowBeam);
        changed();

        run(LayerSlot::DrawPulsars, true);
        run(LayerSlot::DrawEphem, display.ShowEphem);
        run(LayerSlot::DrawSources, flag(&ViewRecord::ShowSource));

        if (display.ShowLabels) {
            // Labels are elements 1..last; element 0 is never drawn. The list is read
            // afresh each time: a label's script may change it.
            for (qsizetype i = 1; i < currentView().Labels.size(); ++i) {
                const ObjectLabel &label = currentView().Labels.at(i);
                if (isSet(label.Enabled)) {
                    run(LayerSlot::DrawObjectLabel, true, static_cast<int>(i));
                } else if (!isBlankField(label.ScriptFile) && label.ControlSlot > 0) {
                    runLayer(LayerSlot::DrawObjectLabel, painter, geo, PaintTarget::Buffer,
                             static_cast<int>(i), 0.0, failure, true);
                    if (i < currentView().Labels.size())
                        currentView().Labels[i].ControlSlot = 0;
                }
            }
        }

        // Jupiter (code 3) is the picture layer above, not a planet call.
        const std::pair<int, bool> planets[] = {{0, display.ShowMercury}, {1, display.ShowVenus},
                                                {2, display.ShowMars},    {4, display.ShowSaturn},
                                                {6, display.ShowNeptune}, {5, display.ShowUranus},
                                                {7, display.ShowPluto}};
        for (const auto &[code, shown] : planets)
            run(LayerSlot::DrawPlanet, shown, code);

        run(LayerSlot::DrawConstellations, display.ShowConstellations);
    }

    setStatusText(QString::number(RadioObjectCount) + QStringLiteral(" Radio Objects."));

    DomeEchoDrawn = false;
    if (TrackingOn) {
        QPainter painter(&work);
        runLayer(LayerSlot::DrawTrackingLines, painter, geo, PaintTarget::Buffer, -1, 0.0, failure);
    }

    if (generation != m_generation) {
        // A newer redraw ran while a layer waited; its picture stands, and this one's
        // pixels serve a later redraw.
        keepSpare(std::move(work));
        return;
    }

    m_pic2 = std::move(work);
    // The screen picture of the last redraw is given up here: the next redraw draws
    // into it.
    keepSpare(std::exchange(m_pic1, m_pic2));
    // The new picture wipes the marks drawn over the old one.
    m_overlays = {};

    const ViewRecord &view = currentView();
    if (isSet(view.ShowBeam)) {
        if (MarkBeamCenter)
            DrawBeamCenter();
        DrawBeam(view.LMST);
    }

    emit locateListRequested();
}

void MapView::DrawBeam(double thisLMST, bool usePic2)
{
    if (!m_layers[static_cast<size_t>(LayerSlot::DrawBeam)])
        return;
    QString failure;
    // The painter works on a picture of its own, so that nothing the layer sets off can
    // take the picture from under it; moved, not copied, unless it still shares its
    // pixels with the other picture.
    QImage &target = usePic2 ? m_pic2 : m_pic1;
    QImage img = std::move(target);
    detachIntoSpare(img);
    {
        QPainter painter(&img);
        runLayer(LayerSlot::DrawBeam, painter, m_geo,
                 usePic2 ? PaintTarget::Buffer : PaintTarget::Screen, -1, thisLMST, failure);
    }
    target = std::move(img);
    if (!failure.isEmpty())
        setStatusText(failure);
}

void MapView::DrawBeamCenter()
{
    if (!m_layers[static_cast<size_t>(LayerSlot::DrawBeamCenter)])
        return;
    QString failure;
    QImage img = std::move(m_pic1);
    detachIntoSpare(img);
    {
        QPainter painter(&img);
        runLayer(LayerSlot::DrawBeamCenter, painter, m_geo, PaintTarget::Screen, -1, 0.0, failure);
    }
    m_pic1 = std::move(img);
    if (!failure.isEmpty())
        setStatusText(failure);
}

void MapView::RefreshView(std::optional<ViewLimits> limits)
{
    if (Unloading)
        return;
    ClockHold clock(*this);
    takeUndoCopy();
    ViewRecord &view = currentView();
    if (limits) {
        view.RA1 = limits->ra1;
        view.RA2 = limits->ra2;
        view.Dec1 = limits->dec1;
        view.Dec2 = limits->dec2;
    }
    ZoomTo(view.RA1, view.RA2, view.Dec1, view.Dec2);
    refreshPic1();
    m_controls.DTPickEnabled = pickerUsable(currentView(), shared->RealTimeMode);
    changed();
    if (ShowDomeView) {
        if (m_dome) {
            try {
                m_dome->updateSkymap(*this);
            } catch (const std::exception &e) {
                setStatusText(errorText("SkyMap_UpdateSkymap", QString::fromLocal8Bit(e.what())));
            } catch (...) {
                setStatusText(errorText("SkyMap_UpdateSkymap", QStringLiteral("unknown error")));
            }
        }
        setPicSkyMapVisible(true);
    } else {
        setPicSkyMapVisible(false);
    }
    RedrawAntennas();
}

void MapView::updatePickerEnabled()
{
    const bool usable = pickerUsable(currentView(), shared->RealTimeMode);
    if (m_controls.DTPickEnabled == usable)
        return;
    m_controls.DTPickEnabled = usable;
    changed();
}

bool MapView::pickerUsable(const ViewRecord &view, bool realTimeMode)
{
    // A view kept at a fixed time, or a window whose clock no longer follows real time
    // (a view restored by undo or stepped to may still carry the real-time flag).
    return !isSet(view.RealTime) || !realTimeMode;
}

void MapView::takeUndoCopy()
{
    // Record 1 is the undo copy, but it can also be the record on show (F3): what the
    // user does there must not be overwritten by the next redraw.
    if (!NoUndo && m_views.CurrentView != 1)
        m_views.Views[1] = m_views.Views[0];
}

void MapView::setPicSkyMapVisible(bool visible)
{
    m_controls.PicSkyMapVisible = visible;
    changed();
}

void MapView::RedrawAntennas()
{
    const ViewRecord &view = currentView();
    if (!isSet(view.ShowBeam))
        return;
    if (CalcBeamEdge)
        CalcBeamEdge();
    // The screen picture given up is the one the beam is drawn into next.
    keepSpare(std::exchange(m_pic1, m_pic2));
    DrawBeam(view.LMST);
    if (MarkBeamCenter)
        DrawBeamCenter();
    refreshPic1();
    if (m_controls.PicSkyMapVisible && m_dome) {
        try {
            m_dome->redrawBeam(*this, isSet(currentView().ShowBeam));
        } catch (const std::exception &e) {
            setStatusText(errorText("SkyMap_PlotBeam", QString::fromLocal8Bit(e.what())));
        } catch (...) {
            setStatusText(errorText("SkyMap_PlotBeam", QStringLiteral("unknown error")));
        }
    }
}

void MapView::ReDraw()
{
    const ViewRecord &view = currentView();
    ZoomTo(view.RA1, view.RA2, view.Dec1, view.Dec2);
}

// ---- Navigation -------------------------------------------------------------------------

void MapView::setCentringFlags(bool meridian, bool beam)
{
    CenterOnMeridian = meridian;
    CenterOnBeam = beam;
    m_controls.mnuCenterOnMeridianChecked = meridian;
    m_controls.mnuCenterOnBeamChecked = beam;
    changed();
}

void MapView::ZoomIn50(double x, double y)
{
    setCentringFlags(false, false);
    if (!(m_geo.RASpan > 0.01 && m_geo.DecSpan >= 0.01)) {
        m_controls.mnuZoomHereEnabled = false;
        changed();
        return;
    }
    const double c = Pix2RA(x);
    double ra1 = c + m_geo.RASpan / 4.0;
    double ra2 = ra1 - m_geo.RASpan / 2.0;
    if (ra1 > 24.0)
        ra1 -= 24.0;
    if (ra2 < 0.0)
        ra2 += 24.0;
    const double d = Pix2Dec(y);
    const double dec1 = std::min(d + m_geo.DecSpan / 4.0, 90.0);
    const double dec2 = std::max(d - m_geo.DecSpan / 4.0, -90.0);
    ZoomTo(ra1, ra2, dec1, dec2);
    refreshPic1();
}

void MapView::ZoomOut(double x, double y)
{
    setCentringFlags(false, false);
    if (m_geo.RASpan >= 23.99 && m_geo.DecSpan >= 179.99)
        return;
    const double c = Pix2RA(x);
    double ra1 = 0.0;
    double w = 0.0;
    if (m_geo.RASpan * 1.5 >= 24.0) {
        ra1 = c + 11.99;
        w = 23.99;
    } else {
        ra1 = c + m_geo.RASpan * 0.75;
        w = m_geo.RASpan * 1.5;
    }
    double ra2 = ra1 - w;
    if (ra1 > 24.0)
        ra1 -= 24.0;
    if (ra1 < 0.0)
        ra1 += 24.0;
    if (ra2 < 0.0)
        ra2 += 24.0;
    const double dec1 = std::min(Pix2Dec(y) + m_geo.DecSpan * 0.75, 90.0);
    const double dec2 = std::max(dec1 - m_geo.DecSpan * 1.5, -90.0);
    ZoomTo(ra1, ra2, dec1, dec2);
    refreshPic1();
}

void MapView::ScrollUp()
{
    const ViewRecord &view = currentView();
    if (view.Dec1 >= 90.0)
        return;
    const double dec1 = std::min(view.Dec1 + 0.1 * m_geo.DecSpan, 90.0);
    const double dec2 = dec1 - m_geo.DecSpan;
    ZoomTo(view.RA1, view.RA2, dec1, dec2);
}

void MapView::ScrollDown()
{
    const ViewRecord &view = currentView();
    if (view.Dec2 <= -90.0)
        return;
    const double dec2 = std::max(view.Dec2 - 0.1 * m_geo.DecSpan, -90.0);
    const double dec1 = dec2 + m_geo.DecSpan;
    ZoomTo(view.RA1, view.RA2, dec1, dec2);
}

void MapView::ScrollLeft()
{
    setCentringFlags(false, false);
    const ViewRecord &view = currentView();
    // A span of exactly 24 h would give equal edges.
    if (m_geo.RASpan == 24.0)
        m_geo.RASpan = 23.9999999;
    double ra1 = view.RA1 + 0.1 * m_geo.RASpan;
    double ra2 = ra1 - m_geo.RASpan;
    if (ra1 > 24.0)
        ra1 -= 24.0;
    if (ra2 <= 0.0)
        ra2 += 24.0;
    ZoomTo(ra1, ra2, view.Dec1, view.Dec2);
}

void MapView::ScrollRight()
{
    setCentringFlags(false, false);
    const ViewRecord &view = currentView();
    if (m_geo.RASpan == 24.0)
        m_geo.RASpan = 23.9999999;
    double ra1 = view.RA1 - 0.1 * m_geo.RASpan;
    if (ra1 < 0.0)
        ra1 += 24.0;
    double ra2 = ra1 - m_geo.RASpan;
    if (ra2 <= 0.0)
        ra2 += 24.0;
    ZoomTo(ra1, ra2, view.Dec1, view.Dec2);
}

void MapView::ResetView(int NoRedraw)
{
    if (Unloading)
        return;
    takeUndoCopy();
    if (m_redrawsHeld > 0) {
        m_picturesPassedOver = true;
    } else {
        if (m_pic2.width() != m_width || m_pic2.height() != m_height)
            clearBuffer();
        QPainter p(&m_pic2);
        paintWholeBackground(p, allSkyPicture(), m_width, m_height);
        p.end();
        m_pic1 = m_pic2;
    }

    m_geo = MapGeometry::fullMap(m_width, m_height);
    ViewRecord &view = currentView();
    view.RA1 = MapGeometry::kFullRASpan;
    view.RA2 = 0.0;
    view.Dec1 = 90.0;
    view.Dec2 = -90.0;

    SetViewtoMeridian();
    if (NoRedraw != 1)
        DrawStuff();
    refreshPic1();
}

void MapView::SetViewtoRADEC(double ra, double dec)
{
    setCentringFlags(false, false);
    if (dec > 89.9 || dec < -89.9)
        return;
    double dec1 = dec + m_geo.DecSpan / 2.0;
    if (dec1 > 90.0) {
        dec1 = 90.0;
        m_geo.DecSpan = 2.0 * std::abs(90.0 - dec);
    }
    double dec2 = dec1 - m_geo.DecSpan;
    if (dec2 < -90.0) {
        dec2 = -90.0;
        dec1 = dec + std::abs(dec + 90.0);
        m_geo.DecSpan = std::abs(dec1 - dec2);
    }
    double ra1 = ra + m_geo.DecSpan / 15.0;
    if (ra1 > 24.0)
        ra1 -= 24.0;
    double ra2 = ra1 - 2.0 * m_geo.DecSpan / 15.0;
    if (ra2 < 0.0)
        ra2 += 24.0;
    // A Dec span of 180 degrees gives an RA width of 24 h: keep the edges apart.
    if (sameRA(ra2, ra1))
        ra2 = ra1 + 0.0001;
    ZoomTo(ra1, ra2, dec1, dec2);
    refreshPic1();
}

namespace {

// Left and right edges of a view of `span` hours centred on `c`.
std::pair<double, double> centredOn(double c, double span)
{
    double ra1 = c + span / 2.0;
    if (ra1 > 24.0)
        ra1 -= 24.0;
    double ra2 = ra1 - span;
    if (ra2 < 0.0)
        ra2 += 24.0;
    if (sameRA(ra2, ra1))
        ra2 = ra1 + 0.0001;
    return {ra1, ra2};
}

} // namespace

void MapView::SetViewtoBeam()
{
    const auto [ra1, ra2] = centredOn(BeamRA, m_geo.RASpan);
    const ViewRecord &view = currentView();
    ZoomTo(ra1, ra2, view.Dec1, view.Dec2);
    refreshPic1();
}

void MapView::SetViewtoMeridian()
{
    const ViewRecord &view = currentView();
    const auto [ra1, ra2] = centredOn(view.LMST, m_geo.RASpan);
    ZoomTo(ra1, ra2, view.Dec1, view.Dec2);
    refreshPic1();
}

void MapView::IncVp()
{
    ClockHold clock(*this);
    ++m_views.CurrentView;
    if (m_views.CurrentView >= ViewSet::kViewCount - 1) {
        for (int i = 0; i < ViewSet::kViewCount - 1; ++i)
            m_views.Views[static_cast<size_t>(i)] = m_views.Views[static_cast<size_t>(i + 1)];
        m_views.CurrentView = ViewSet::kViewCount - 1;
    }
}

void MapView::SaveKeepView()
{
    m_views.KeepView = m_views.Views[0];
    KeepRealTime = shared->RealTimeMode;
    KeepPickerValue = m_controls.DTPickValue;
}

void MapView::RestoreKeepView(std::optional<bool> SuppressHypeWindows)
{
    m_views.Views[0] = m_views.KeepView;
    // The picker names the date of the view the map returns to.
    setDTPickValue(KeepPickerValue);
    RefreshView();
    emit hideSourceListRequested();
    if (KeepRealTime)
        SetRealTime(SuppressHypeWindows ? std::optional<bool>(true) : std::nullopt);
    else
        SetFixedTime();
}

void MapView::cmdUndo_Click()
{
    m_views.Views[2] = m_views.Views[0];
    m_views.Views[0] = m_views.Views[1];
    if (!isSet(m_views.Views[0].RealTime))
        SetFixedTime();
    RefreshView();
    m_views.Views[1] = m_views.Views[2];
}

void MapView::stepViewBack()
{
    if (m_views.CurrentView > 0) {
        --m_views.CurrentView;
        RefreshView();
    }
}

void MapView::stepViewForward()
{
    if (m_views.CurrentView < ViewSet::kViewCount - 1 &&
        m_views.Views[static_cast<size_t>(m_views.CurrentView + 1)].inUse()) {
        ++m_views.CurrentView;
        RefreshView();
    }
}

void MapView::mnuALTAZEntry_Click(const GoToDialog &askGoTo)
{
    if (!askGoTo)
        return;
    const ViewRecord &view = currentView();
    const std::optional<QPointF> raDec = askGoTo(view.LMST, view.Latitude, view.Longitude);
    if (!raDec)
        return;
    SetViewtoRADEC(raDec->x(), raDec->y());
    MarkPoint = true;
    PointHere(RA2Pix(raDec->x()), Dec2Pix(raDec->y()));
}

void MapView::mnuCenterOnBeam_Click()
{
    const bool on = !m_controls.mnuCenterOnBeamChecked;
    if (on) {
        setCentringFlags(false, true);
        SetViewtoBeam();
    } else {
        setCentringFlags(CenterOnMeridian, false);
    }
}

void MapView::mnuCenterOnMeridian_Click()
{
    const bool on = !m_controls.mnuCenterOnMeridianChecked;
    if (on) {
        setCentringFlags(true, false);
        SetViewtoMeridian();
    } else {
        setCentringFlags(false, CenterOnBeam);
    }
}

// ---- View time --------------------------------------------------------------------------

void MapView::setDTPickValue(double value)
{
    m_controls.DTPickValue = value;
    m_pickerOffset = pickerOffset();
    changed();
}

double MapView::pickerOffset() const
{
    return shared->ShowLocalTime ? shared->ObserverTimeZone / 24.0 : 0.0;
}

void MapView::followSharedState()
{
    const bool fixedShown = m_controls.cmdTimeCaption == QLatin1String("Fixed Time");
    if (shared->RealTimeMode && fixedShown) {
        m_controls.cmdUpdateSkyTimeVisible = false;
        m_controls.mnuRealTimeChecked = true;
        currentView().RealTime = kFlagTrue;
        m_controls.cmdTimeCaption = QStringLiteral("Real Time");
        setClockEnabled(true);
    } else if (!shared->RealTimeMode && !fixedShown) {
        // The view stays at the moment it shows; its clock stops with the others, so
        // that its sidereal time does not run on beside a picker that stands still.
        m_controls.cmdUpdateSkyTimeVisible = true;
        m_controls.mnuRealTimeChecked = false;
        currentView().RealTime = kFlagFalse;
        m_controls.cmdTimeCaption = QStringLiteral("Fixed Time");
        setClockEnabled(false);
    }
    const double offset = pickerOffset();
    if (offset != m_pickerOffset) {
        m_controls.DTPickValue += offset - m_pickerOffset;
        m_pickerOffset = offset;
    }
    m_controls.DTPickEnabled = pickerUsable(currentView(), shared->RealTimeMode);
    changed();
}

void MapView::applyPickerTime()
{
    const double t =
        pickerValueToUT(m_controls.DTPickValue, shared->ShowLocalTime, shared->ObserverTimeZone);
    ViewRecord &view = currentView();
    view.ViewDate = t;
    shared->ViewTimeUT = t;
    ModuleHorizel::CalcLST(shared->ViewTimeUT, view.Longitude, view.LMST);
    RefreshView();
}

void MapView::SetFixedTime()
{
    m_controls.cmdUpdateSkyTimeVisible = true;
    shared->setRealTimeMode(false);
    m_controls.mnuRealTimeChecked = false;
    currentView().RealTime = kFlagFalse;
    changed();
    setClockEnabled(false);
    RefreshView();
    m_controls.cmdTimeCaption = QStringLiteral("Fixed Time");
    setStatusText(m_controls.cmdTimeCaption);
}

void MapView::SetRealTime(std::optional<bool> SuppressHypeWindows)
{
    m_controls.cmdUpdateSkyTimeVisible = false;
    shared->setRealTimeMode(true);
    m_controls.mnuRealTimeChecked = true;
    currentView().RealTime = kFlagTrue;
    setClockEnabled(true);
    m_controls.cmdTimeCaption = QStringLiteral("Real Time");
    changed();
    if (!SuppressHypeWindows)
        emit updateHypeWindowsRequested();
    RefreshView();
    setStatusText(m_controls.cmdTimeCaption);
}

void MapView::RemoteUpdate(double dTime)
{
    SetFixedTime();
    setDTPickValue(dTime);
    applyPickerTime();
}

void MapView::cmdTime_Click()
{
    if (m_controls.cmdTimeCaption == QLatin1String("Fixed Time"))
        SetRealTime();
    else
        SetFixedTime();
}

void MapView::cmdUpdateSkyTime_Click()
{
    applyPickerTime();
    m_controls.LBLlmst = ModuleHorizel::Hours2HMS(currentView().LMST);
    changed();
    emit updateHypeWindowsRequested();
}

void MapView::DTPick_KeyDown(int qtKey)
{
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
        applyPickerTime();
}

void MapView::mnuRealTime_Click()
{
    const bool wasRealTime = shared->RealTimeMode;
    shared->setRealTimeMode(!wasRealTime);
    if (wasRealTime)
        SetFixedTime();
    else
        SetRealTime();
    m_controls.mnuRealTimeChecked = shared->RealTimeMode;
    currentView().RealTime = toFlag(shared->RealTimeMode);
    setClockEnabled(shared->RealTimeMode);
    changed();
    RefreshView();
}

void MapView::clockTickViewTime(const Platform::Clock &clock)
{
    // The computer's wall-clock time plus the bias of its zone gives UT, so that a zone
    // set by the user overrides a wrong system zone.
    const QDateTime local = clock.nowLocal();
    const QDate d = local.date();
    const QTime t = local.time();
    const double ut = DateTimeValue::fromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(),
                                               t.second() + t.msec() / 1000.0) +
                      ModuleHorizel::TZBias;
    ViewRecord &view = currentView();
    ModuleHorizel::CalcLST(ut, view.Longitude, view.LMST);
    if (shared->RealTimeMode) {
        view.ViewDate = ut;
        m_pickerOffset = pickerOffset();
        m_controls.DTPickValue = ut + m_pickerOffset;
        changed();
    }
}

// ---- Pointer marker ---------------------------------------------------------------------

void MapView::xorDot(int x, int y, bool persistent)
{
    if (persistent)
        xorDotInto(m_pic1, x, y);
    else
        m_screenDots.emplace_back(x, y);
}

void MapView::drawDots(bool persistent)
{
    const MarkerState &m = marker;
    if (m.LeftX >= 2)
        xorDot(m.LeftX, m.CentreY, persistent);
    if (m.RightX < m_width - 2)
        xorDot(m.RightX, m.CentreY, persistent);
    if (m.TopY >= 2)
        xorDot(m.CentreX, m.TopY, persistent);
    if (m.BottomY < m_height - 2)
        xorDot(m.CentreX, m.BottomY, persistent);
}

void MapView::PointHere(double x, double y)
{
    if (MarkerDrawn)
        drawDots(false); // takes the dots off the screen
    refreshPic1();

    if (!MarkPoint) {
        m_timer2->stop();
        MarkerDrawn = false;
        if (!TrackingOn) {
            m_controls.LBLREF = QStringLiteral("Reference - Pointer");
            changed();
        }
        return;
    }

    if (!MarkerDrawn) {
        MarkerState &m = marker;
        m.CentreX = pixelIndexEven(x);
        m.CentreY = pixelIndexEven(y);
        SelectedRA = Pix2RA(x);
        SelectedDec = Pix2Dec(y);
        m.LeftStartX = m.CentreX - 50;
        m.RightStartX = m.CentreX + 50;
        m.TopStartY = m.CentreY - 50;
        m.BottomStartY = m.CentreY + 50;
        m.LeftX = m.LeftStartX;
        m.RightX = m.RightStartX;
        m.TopY = m.TopStartY;
        m.BottomY = m.BottomStartY;
        // The first four dots go into the persistent image and stay there until the
        // next copy of the buffer onto Pic1.
        drawDots(true);
        MarkerDrawn = true;

        double ra = Pix2RA(x);
        double dec = Pix2Dec(y);
        m_controls.LBLRA = ModuleHorizel::FormatRA(ra);
        m_controls.LBLDEC = ModuleHorizel::FormatDEC(dec);
        const ViewRecord &view = currentView();
        double alt = 0.0;
        double az = 0.0;
        ModuleHorizel::ConvertALTAZRADEC(view.Latitude, view.Longitude, view.LMST, ra, dec, alt, az,
                                         0);
        m_controls.LBLAlt = ModuleHorizel::FormatALT(alt);
        m_controls.LBLAZ = ModuleHorizel::FormatAZ(az);
        m_controls.LBLREF = QStringLiteral("Reference - Selected Point");
        changed();
        m_timer2->start();
        emit screenChanged();
        emit pointMarked(SelectedRA, SelectedDec);
        return;
    }

    // An animation tick: the dots creep 5 pixels towards the point and jump back.
    MarkerState &m = marker;
    m.LeftX += 5;
    if (m.LeftX >= m.CentreX)
        m.LeftX = m.LeftStartX;
    m.RightX -= 5;
    if (m.RightX <= m.CentreX)
        m.RightX = m.RightStartX;
    m.TopY += 5;
    if (m.TopY >= m.CentreY)
        m.TopY = m.TopStartY;
    m.BottomY -= 5;
    if (m.BottomY <= m.CentreY)
        m.BottomY = m.BottomStartY;
    drawDots(false);
    emit screenChanged();
}

void MapView::markerTick()
{
    if (Unloading)
        return;
    PointHere(PointerX, PointerY);
}

void MapView::markPoint(double x, double y)
{
    MarkPoint = false;
    PointHere(PointerX, PointerY);
    PointerX = x;
    PointerY = y;
    MarkPoint = true;
    PointHere(x, y);
}

// ---- Status -----------------------------------------------------------------------------

void MapView::setStatusText(const QString &text)
{
    m_controls.LBLStatus = text;
    emit statusTextChanged(text);
    changed();
}

void MapView::changed()
{
    emit controlsChanged();
}

} // namespace SkyMap
