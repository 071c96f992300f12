// The main map's state and its operations: the view records and their history,
// the projection of the current view, the buffer picture (pic2) and the screen
// picture (Pic1), the redraw cycle, zoom/scroll/centre, the view time and the
// animated pointer marker.
//
// MapView has no widget. The window shows screenImage() (Pic1Widget does that)
// and mirrors `controls()` into its buttons, labels and menu items whenever
// controlsChanged() fires; tests drive the same object headless.
//
// Pictures: pic2 is the buffer every layer draws into; Pic1 is the screen
// picture with a persistent image. Drawing "into the persistent image" stays
// until something draws over it; drawing "on the screen only" (the marker's
// animation) lasts until the next refreshPic1(), which repaints the screen from
// the persistent image.
#pragma once

#include "skymap/BackgroundCrop.h"
#include "skymap/MapGeometry.h"
#include "skymap/MapLayer.h"
#include "skymap/XorOverlay.h"
#include "views/ViewRecord.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace Platform {
class Clock;
}

namespace SkyMap {

// The one state of the process that every main window shows: the time mode, the time
// display and the observer's place and zone. Each view holds its own moment and beam.
// Windows, buttons, captions, readouts, pickers, pages and watches derive what they show
// from it and follow it on changed(); none keeps a copy of its own. The setters announce
// a change; code that writes a field directly (the observer dialog writes the place
// through references) announces it with announce() once it is done. A command that holds
// real time off for its own run only (a search, a modal dialog) writes RealTimeMode
// directly and gives it back without an announcement: that is no change of mode.
class SharedState : public QObject
{
    Q_OBJECT
public:
    // The views follow the clock (the check of the hidden menu item "&RealTime  (F7)").
    bool RealTimeMode = true;
    // The date picker and listed times show local time instead of UT.
    bool ShowLocalTime = false;
    // Observer's time zone, hours east of UT.
    double ObserverTimeZone = 0.0;
    // The UT moment the sidereal time was last computed from by a time command.
    double ViewTimeUT = 0.0;
    // Observer's place: latitude degrees north, longitude degrees west-positive 0..360.
    double ObserverLatitude = 0.0;
    double ObserverLongitude = 0.0;

    void setRealTimeMode(bool on);
    void setShowLocalTime(bool on);
    void setObserverTimeZone(double hours);
    // Tells every window that the state changed (after direct writes).
    void announce() { emit changed(); }
    // Every value back to its start, announced.
    void reset();

signals:
    // Any value of the state changed; every window brings what it shows in line.
    void changed();
};

// The process's shared values (one instance for all windows).
SharedState &sharedState();

// The window's display flags that guard layers (each persisted under its own key by
// the window's settings code).
struct DisplayFlags
{
    bool ShowELGrid = false;
    bool ShowAZGrid = false;
    bool ShowGalGrid = false;
    bool ShowLabels = true;
    bool ShowMercury = true;
    bool ShowVenus = true;
    bool ShowMars = true;
    bool ShowSaturn = true;
    bool ShowUranus = true;
    bool ShowNeptune = true;
    bool ShowPluto = true;
    bool ShowConstellations = false;
    // The check mark of the menu item "Show JPL Ephemeris Track" (mnuShowEphem).
    bool ShowEphem = false;
};

// What the window shows of the map's state. The window copies these into its controls
// on controlsChanged(); where the window lets the user change one (the date picker),
// it writes it back with setDTPickValue().
struct MapControls
{
    QString LBLStatus;
    bool mnuZoomHereEnabled = true; // "Zoom In"
    bool MnuZoomOutEnabled = false; // "Zoom Out"
    bool beamListEnabled = false;   // mnuListBeamSources enabled and cmdBeamList shown
    bool DTPickEnabled = false;
    // The picker's value as a date-time value: UT, or local time when ShowLocalTime.
    double DTPickValue = 0.0;
    QString cmdTimeCaption = QStringLiteral("Real Time");
    bool cmdUpdateSkyTimeVisible = false;
    bool mnuRealTimeChecked = true;
    bool mnuCenterOnMeridianChecked = false;
    bool mnuCenterOnBeamChecked = false;
    QString LBLlmst;
    QString LBLRA;
    QString LBLDEC;
    QString LBLAlt;
    QString LBLAZ;
    QString LBLREF;
    bool PicSkyMapVisible = false;
};

// The marked point in whole pixels, the current positions of the four dots and the
// positions they start from (left/right dots on row CentreY, top/bottom on column CentreX).
struct MarkerState
{
    int CentreX = 0;
    int CentreY = 0;
    int LeftX = 0;
    int RightX = 0;
    int LeftStartX = 0;
    int RightStartX = 0;
    int TopY = 0;
    int BottomY = 0;
    int TopStartY = 0;
    int BottomStartY = 0;
};

// Limits of a view: ra1 left edge, ra2 right edge (hours), dec1/dec2 in degrees.
struct ViewLimits
{
    double ra1 = 0.0;
    double ra2 = 0.0;
    double dec1 = 0.0;
    double dec2 = 0.0;
};

// The pure part of applying the date picker: the picker's value (UT, or local time
// when `showLocalTime`) to a UT date-time value.
double pickerValueToUT(double pickerValue, bool showLocalTime, double observerTimeZoneHours);

class MapView : public QObject
{
    Q_OBJECT

public:
    explicit MapView(QObject *parent = nullptr);
    ~MapView() override;

    // ---- Pictures and plumbing ------------------------------------------------------

    // Size of Pic1 (and so of pic2), at least 1 x 1. Takes effect at the next ZoomTo;
    // Pic1's persistent image keeps its content at the top left.
    void setPictureSize(int widthPx, int heightPx);
    int pictureWidth() const { return m_width; }
    int pictureHeight() const { return m_height; }

    // The buffer (pic2) and the persistent image of Pic1.
    const QImage &pic2() const { return m_pic2; }
    const QImage &pic1() const { return m_pic1; }
    // What Pic1 shows now: the persistent image with the screen-only drawing on top.
    QImage screenImage() const;
    // Repaints the screen from the persistent image (drops screen-only drawing).
    void refreshPic1();

    // Marks shown in invert mode over Pic1: the zoom box of a drag and the arrow that
    // marks the dome pointer's sky point. They are on the screen only; a full redraw
    // (and a new picture size) takes them away.
    enum class Overlay { ZoomBox, MapArrow };
    void setOverlay(Overlay which, const XorMark &mark);
    void clearOverlay(Overlay which);
    bool overlayShown(Overlay which) const;

    // The all-sky background picture (Form8.Pic408): RA 24 h at its left edge to 0 h at
    // its right, Dec +90 at the top to -90 at the bottom.
    void setAllSkyPicture(const QImage &picture)
    {
        m_allSky = picture;
        m_blankAllSkySize = QSize();
    }
    // Until a picture is set, a black one of `size` stands for it. It is made when first
    // needed: a start-up that takes its background picture never needs it.
    void setBlankAllSkyPicture(QSize size)
    {
        m_allSky = QImage();
        m_blankAllSkySize = size;
    }
    // A picture is set, or a black one stands for it.
    bool hasAllSkyPicture() const { return !m_allSky.isNull() || m_blankAllSkySize.isValid(); }
    const QImage &allSkyPicture() const;
    // The colour a cleared buffer is filled with ("BlankScreenColor").
    QColor blankScreenColor = Qt::black;

    // The window's one-second clock (Timer1). Redraws switch it off while they run and
    // give it back the state they found. May be null (then there is no clock).
    void setClockTimer(QTimer *timer1) { m_timer1 = timer1; }
    bool clockEnabled() const;
    void setClockEnabled(bool on);

    // The 200 ms marker animation timer (Timer2); PointHere starts and stops it.
    bool markerTimerActive() const;

    // Pictures made by redraws since the map was built (the others are drawn into
    // again): a view change once the map has drawn at its size makes none.
    int picturesMade() const { return m_picturesMade; }

    // ---- Layers -----------------------------------------------------------------------

    // Plugs a layer into a slot (replacing what was there); nullptr empties the slot.
    void setLayer(LayerSlot slot, std::shared_ptr<MapLayer> layer);
    // The same by the slot's name; false for an unknown name.
    bool setLayer(QStringView slotName, std::shared_ptr<MapLayer> layer);
    MapLayer *layer(LayerSlot slot) const;
    // The dome view (may be null: no dome).
    void setDome(MapDome *dome) { m_dome = dome; }

    // ---- Views ------------------------------------------------------------------------

    ViewSet &viewSet() { return m_views; }
    const ViewSet &viewSet() const { return m_views; }
    ViewRecord &currentView() { return m_views.current(); }
    const ViewRecord &currentView() const { return m_views.current(); }
    ViewRecord &workingView() { return m_views.Views[0]; }

    // ---- Projection of the current view ------------------------------------------------

    const MapGeometry &geometry() const { return m_geo; }
    double Pix2RA(double x) const { return m_geo.Pix2RA(x); }
    double Pix2Dec(double y) const { return m_geo.Pix2Dec(y); }
    double RA2Pix(double ra) const { return m_geo.RA2Pix(ra); }
    double Dec2Pix(double dec) const { return m_geo.Dec2Pix(dec); }
    bool InRangeX(double ra) const { return m_geo.InRangeX(ra); }
    bool InRangeY(double dec) const { return m_geo.InRangeY(dec); }
    bool InRangeXY(double ra, double dec) const { return m_geo.InRangeXY(ra, dec); }

    // ---- Redraw cycle -------------------------------------------------------------------

    // Sets the view rectangle, clears pic2, paints the background crop and runs
    // DrawStuff. Refuses a region that is too small with "Region to small.".
    void ZoomTo(double ra1, double ra2, double dec1, double dec2);
    // The full redraw into pic2, the copy onto Pic1 and the beam on top of it.
    void DrawStuff();
    // The entry point after any change of the view: undo copy, optional new limits,
    // ZoomTo, screen refresh, dome view, beam overlay.
    void RefreshView(std::optional<ViewLimits> limits = std::nullopt);
    // Copies the buffer onto Pic1 again and draws the beam afresh (also on the dome).
    void RedrawAntennas();
    // ZoomTo with the current view's own limits and nothing else.
    void ReDraw();
    // While held, a change of view or of the picture size sets the view and the size but
    // draws nothing and makes no picture: a window being opened passes through sizes
    // that are never shown, and draws its map once, at the size it ends with. The
    // pictures are made by the redraw that follows the last hold. Holds nest.
    void holdRedraws(bool held);
    // The number of full redraws so far.
    quint64 redrawCount() const { return m_generation; }
    // The beam outline onto Pic1, or into pic2 when `usePic2` (saving a picture).
    void DrawBeam(double thisLMST, bool usePic2 = false);
    void DrawBeamCenter();

    // ---- Navigation and history ------------------------------------------------------

    void ZoomIn50(double x, double y);
    void ZoomOut(double x, double y);
    void ScrollLeft();
    void ScrollRight();
    void ScrollUp();
    void ScrollDown();
    void ResetView(int NoRedraw);
    void SetViewtoRADEC(double ra, double dec);
    void SetViewtoBeam();
    void SetViewtoMeridian();
    void IncVp();
    void SaveKeepView();
    void RestoreKeepView(std::optional<bool> SuppressHypeWindows = std::nullopt);
    // The button cmdUndo: the working view and the undo copy change places.
    void cmdUndo_Click();
    // Keys F2 and F3: step back / forward through the view records.
    void stepViewBack();
    void stepViewForward();
    // "Manual AZEL Entry": `askGoTo` shows the go-to dialog with the view's sidereal time,
    // latitude and longitude and gives the RA (hours) and Dec (degrees) it computed, or
    // nullopt when it was cancelled.
    using GoToDialog =
        std::function<std::optional<QPointF>(double lmst, double latitude, double longitude)>;
    void mnuALTAZEntry_Click(const GoToDialog &askGoTo);
    // "Center on Beam" / "&Center on Meridian": toggle, centre when switched on.
    void mnuCenterOnBeam_Click();
    void mnuCenterOnMeridian_Click();

    // ---- View time -----------------------------------------------------------------------

    void SetFixedTime();
    void SetRealTime(std::optional<bool> SuppressHypeWindows = std::nullopt);
    void RemoteUpdate(double dTime);
    void cmdTime_Click();
    void cmdUpdateSkyTime_Click();
    // Key-down in the date picker (a Qt key code): Return/Enter applies the picked time.
    void DTPick_KeyDown(int qtKey);
    // The hidden menu item "&RealTime  (F7)".
    void mnuRealTime_Click();
    // The user changed the date picker (the value as shown: UT or local time).
    void setDTPickValue(double value);
    // Brings the time buttons, the clock and the picker in line with the shared state:
    // the process's time mode, and the picked moment shown in the zone in use (the
    // moment stays; its text changes with the zone or the UT/Local display).
    void followSharedState();
    // The view-time share of the one-second clock: UT now (from the clock's local
    // time plus the time-zone bias) gives the current view's sidereal time; in real
    // time it also becomes the view's date and the picker's value.
    void clockTickViewTime(const Platform::Clock &clock);

    // ---- Pointer marker ------------------------------------------------------------------

    void PointHere(double x, double y);
    // One tick of Timer2: PointHere at the stored pointer position unless closing.
    void markerTick();
    // Convenience for the point commands: remove an old marker and mark (x, y).
    void markPoint(double x, double y);

    // Whether the date picker takes a time: the view is not in real time, or the window's
    // clock does not follow real time (`realTimeMode` false).
    static bool pickerUsable(const ViewRecord &view, bool realTimeMode);
    // Enables the date picker exactly when it takes a time now (after a command that
    // held real time off gives it back).
    void updatePickerEnabled();

    // ---- Status ---------------------------------------------------------------------------

    const MapControls &controls() const { return m_controls; }
    void setStatusText(const QString &text);

    // ---- The window's state that the map reads and writes ------------------------------

    bool BusyDrawing = false;
    bool NoUndo = false;
    bool Unloading = false;
    bool BackgroundOnly = false;
    bool DomeEchoDrawn = false;
    bool TrackingOn = false;
    bool ShowDomeView = false;
    bool CenterOnMeridian = false;
    bool CenterOnBeam = false;
    bool KeepRealTime = false;
    // The date picker's value when the view was kept: given back with the view.
    double KeepPickerValue = 0.0;
    int RadioObjectCount = 0;

    bool MarkPoint = false;
    bool MarkerDrawn = false;
    double PointerX = 0.0;
    double PointerY = 0.0;
    double SelectedRA = 0.0;
    double SelectedDec = 0.0;
    MarkerState marker;

    // Beam centre: elevation/azimuth (degrees) and the RA (hours)/Dec (degrees) the
    // redraw derives from them for the view's sidereal time.
    double BeamAlt = 90.0;
    double BeamAz = 180.0;
    double BeamRA = 0.0;
    double BeamDEC = 0.0;
    bool MarkBeamCenter = false;
    // Recomputes the beam outline (set by whoever owns it); called by RedrawAntennas.
    std::function<void()> CalcBeamEdge;

    DisplayFlags display;
    // The shared values; defaults to sharedState(), tests may point it elsewhere.
    SharedState *shared = nullptr;

signals:
    // Any field of controls() changed.
    void controlsChanged();
    // PointHere marked a new point (its first drawing), at RA hours and Dec degrees.
    void pointMarked(double raHours, double decDeg);
    void statusTextChanged(const QString &text);
    // What Pic1 shows changed; the widget repaints.
    void screenChanged();
    // Reopen the information windows for the new view time.
    void updateHypeWindowsRequested();
    // Keep the source-list pop-up beside its object (end of every full redraw).
    void locateListRequested();
    // Hide the source-list pop-up.
    void hideSourceListRequested();

private:
    void drawStuffBody(QString &failure);
    // Calls the layer in `slot` (if any) with the painter saved and restored; the first
    // failure of the redraw is kept in `failure`. `release` asks a label layer to give
    // back label `item`'s active-label control instead of drawing it.
    void runLayer(LayerSlot slot, QPainter &painter, const MapGeometry &geo, PaintTarget target,
                  int item, double lmst, QString &failure, bool release = false);
    void clearBuffer();
    // The buffer blank with the view's crop of the background picture over it.
    void startFromBackground();
    // Keeps a given-up picture for reuse; a kept one is reused only once nothing else
    // shares its pixels.
    void keepSpare(QImage img);
    // A kept picture of the same size and layout as `like` that nothing else shares,
    // or a null picture.
    QImage takeSpare(const QImage &like);
    // A kept picture of the buffer's size in the buffer's layout that nothing else shares,
    // or a null picture.
    QImage takeSpare(int width, int height);
    // `own` when nothing else shares its pixels and it has the buffer's size and layout,
    // else a kept picture that fits (`own` is kept instead), else a new one; its pixels
    // are left as they are.
    QImage pictureToDrawInto(QImage &&own);
    // `img` with pixels of its own: a kept picture filled by a plain copy when it
    // still shares them.
    void detachIntoSpare(QImage &img);
    void drawDots(bool persistent);
    void xorDot(int x, int y, bool persistent);
    void setCentringFlags(bool meridian, bool beam);
    void updateZoomMenus();
    // Record 0 into the undo copy, record 1, unless NoUndo or record 1 is on show.
    void takeUndoCopy();
    void applyPickerTime();
    // Days the picker's value is ahead of UT: the observer's zone while local time is shown.
    double pickerOffset() const;
    void changed();
    void setPicSkyMapVisible(bool visible);

    int m_width = 1;
    int m_height = 1;
    QImage m_pic2;
    QImage m_pic1;
    // Made from m_blankAllSkySize when first read, while no picture is set.
    mutable QImage m_allSky;
    QSize m_blankAllSkySize;
    // Pictures the last redraws gave up, kept for the next one to draw into instead of
    // allocating fresh ones (the working copy of the buffer and the screen's own copy).
    std::vector<QImage> m_spares;
    // Dots drawn on the screen only since the last refresh, XORed in order.
    std::vector<QPoint> m_screenDots;
    std::array<std::optional<XorMark>, 2> m_overlays{};
    MapGeometry m_geo;
    ViewSet m_views;
    MapControls m_controls;
    std::array<std::shared_ptr<MapLayer>, kLayerSlotCount> m_layers{};
    MapDome *m_dome = nullptr;
    QTimer *m_timer1 = nullptr;
    QTimer *m_timer2 = nullptr;
    int m_picturesMade = 0;
    // Full redraws running (one nested in another when a layer yields to the event loop).
    int m_busyDepth = 0;
    // Counts full redraws; a redraw whose number is no longer the latest keeps its picture.
    quint64 m_generation = 0;
    int m_redrawsHeld = 0;
    // The offset (days) the picker's value was shown with.
    double m_pickerOffset = 0.0;
    // A resize or a reset of the view was passed over while redraws were held.
    bool m_picturesPassedOver = false;
};

} // namespace SkyMap
