#pragma once
// Where a label stands and how a printed label looks: the anchor of a label turned into
// a right ascension and declination, the due test of a label script, the printed text
// and the plus-sign marker on the main map, and the printed labels of the dome view.
//
// Every position here is computed into locals: a label's own X and Y are never changed
// while it is drawn, so an AZ/EL, screen-percent or pixel anchor always stays as the
// user gave it.
#include "views/ObjectLabel.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace SkyMap {
struct MapGeometry;
struct DomeFrame;
} // namespace SkyMap

namespace Labels {

// Anchor types of ObjectLabel::Anchor.
enum AnchorType : qint16 {
    kAnchorRADEC = 0,
    kAnchorAZEL = 1,
    kAnchorScreenPercent = 2,
    kAnchorPixels = 3,
    kAnchorSun = 4,
    kAnchorMoon = 5,
    kAnchorJupiter = 6,
};

// RA in hours and Dec in degrees.
struct SkyPoint
{
    double ra = 0.0;
    double dec = 0.0;
};

// The Sun's, the Moon's and Jupiter's positions of the map's last redraw.
struct BodyPositions
{
    SkyPoint sun;
    SkyPoint moon;
    SkyPoint jupiter;
};

// What the anchor conversion of the main map needs.
struct MapAnchorFrame
{
    const SkyMap::MapGeometry *geo = nullptr; // the projection of the view drawn
    // The current view's observer and sidereal time (latitude degrees north, longitude
    // degrees west-positive, local sidereal time hours).
    double latitude = 0.0;
    double longitude = 0.0;
    double lmst = 0.0;
    BodyPositions bodies;
    // Width in pixels of the picture control of a slot (1..20); absent: 0.
    std::function<double(int slot)> controlWidth;
};

// The anchor of `label` as RA (hours) and Dec (degrees) on the main map:
// RADEC (and any anchor outside 1..6) as stored; AZEL through the view's observer;
// SCREEN% as percent of the width from the left and of the height from the bottom;
// PIXELS from the left and from the bottom, held at the right edge from W - 10 on and
// ten pixels below the top from H on; Sun, Moon and Jupiter at the body's position.
// Nullopt with `error` set when the position is not a number.
std::optional<SkyPoint> mapAnchor(const ObjectLabel &label, const MapAnchorFrame &frame,
                                  QString *error);

// The anchor formulas: label's X and Y (in the unit of its anchor type) for a label whose
// top-left corner stands at `topLeftPx` on the main map: RADEC the RA/Dec of that pixel;
// AZEL its azimuth and altitude for the view's observer; SCREEN% and PIXELS measured from
// the left and from the bottom edge; Sun, Moon and Jupiter unchanged. Values unrounded.
void setAnchorFromPixel(ObjectLabel &label, QPointF topLeftPx, const MapAnchorFrame &frame);

// A script label is due when the window is not loading, its first periodic update is
// done, and NextRun lies strictly before `now` (date-time values).
bool isDue(double nextRun, double now, bool loading, bool firstUpdateDone);

// The font of a label: its trimmed face name, its size in points (at 96 dots per inch,
// so text is as large as on the screen) and its style flags.
QFont labelFont(const ObjectLabel &label);

// The print step of a printed label: the trimmed text with its top-left corner one pixel
// right of and below `anchorPx`, in the label's font and ForeColor; a label that is not
// Transparent first fills the text cell with `background`. A blank text prints nothing.
void printLabel(QPainter &painter, const ObjectLabel &label, QPointF anchorPx,
                const QColor &background);
// The marker step: a plus sign of two 10-pixel strokes crossing at `anchorPx`, from
// (x - 5, y) to (x + 5, y) and from (x, y - 5) to (x, y + 5), in `pen`.
void drawMarker(QPainter &painter, QPointF anchorPx, const QColor &pen);

// FormMain.SkyMap_DrawObjectLabels for one label: a printed label (no script) whose
// anchor stands above the horizon of the working view is printed into the dome picture,
// its top-left corner at the polar point + (0.001, 0.001) in dome units, with a marker
// of two 0.05-unit strokes from 0.02 before the point. Screen-percent labels are not
// drawn; an AZEL anchor gives the azimuth and altitude directly; a pixel anchor goes
// through the main map's projection (`mapFrame`). The label is not changed.
struct DomeLabelFrame
{
    // The working view's observer and sidereal time.
    double latitude = 0.0;
    double longitude = 0.0;
    double lmst = 0.0;
    BodyPositions bodies;
    // For pixel anchors; may be null (then they are not drawn).
    const MapAnchorFrame *mapFrame = nullptr;
    QColor background = Qt::black;
};
void drawDomeLabel(QPainter &painter, const SkyMap::DomeFrame &dome, const ObjectLabel &label,
                   const DomeLabelFrame &frame);

} // namespace Labels
