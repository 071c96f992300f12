#pragma once
// The labels of the main map (FormMain.DrawObjectLabel) and of the dome view.
//
// For every enabled label of the current view the map's redraw calls the layer: it turns
// the anchor into RA/Dec (into locals; the label's own X and Y stay as given), tests it
// against the view, prints a label without script (text and marker), and for a script
// label either re-places its active-label control or, when the label is due, starts its
// script. The label's NextRun is advanced before the script starts, so later redraws do
// not start it again.
//
// Scripts run asynchronously. When one ends, its result is applied to the label it was
// started for, found again by identity (its script file and the NextRun stamp set at the
// start) in the current view; a label that has gone meanwhile (an edit, Clear All, a
// view loaded, the window closing) takes nothing, and no other label is written. Then
// the map is redrawn and the active-label controls show the fresh result.
#include "labels/LabelPlacement.h"
#include "labels/LabelScript.h"

#include "skymap/MapLayer.h"

#include <QObject>
#include <QPointF>

#include <functional>
#include <memory>
#include <vector>

namespace SkyMap {
class MapView;
class DomeView;
struct SkyLayerState;
} // namespace SkyMap

namespace Labels {

// The active-label controls laid over the map (picture and text controls, slots 1..20).
// The layer calls these; the window's implementation shows the controls. This base
// class shows nothing.
class ActiveLabelControls
{
public:
    virtual ~ActiveLabelControls() = default;
    // A script run of label `index` ended with a picture file (the label's Link, Text and
    // PictureFile are already stored): show it with its top-left corner at `anchorPx`.
    virtual void showPicture(SkyMap::MapView &map, int index, QPointF anchorPx,
                             const ModuleURLGrab::LabelScriptResult &result)
    {
        (void)map, (void)index, (void)anchorPx, (void)result;
    }
    // A script run ended without a picture: show the label's text (already stored). The
    // text comes from outside (a web page, a file): show it as plain text, never as rich
    // text.
    virtual void showText(SkyMap::MapView &map, int index, QPointF anchorPx,
                          const ModuleURLGrab::LabelScriptResult &result)
    {
        (void)map, (void)index, (void)anchorPx, (void)result;
    }
    // The label is in view and not due: move its picture or text control to `anchorPx`.
    virtual void replacePicture(SkyMap::MapView &map, int index, QPointF anchorPx)
    {
        (void)map, (void)index, (void)anchorPx;
    }
    virtual void replaceText(SkyMap::MapView &map, int index, QPointF anchorPx)
    {
        (void)map, (void)index, (void)anchorPx;
    }
    // The label left the view: hide its control; it keeps its slot.
    virtual void hidePicture(SkyMap::MapView &map, int index) { (void)map, (void)index; }
    virtual void hideText(SkyMap::MapView &map, int index) { (void)map, (void)index; }
    // FormMain.RemoveALimage: free the slot of label `index`.
    virtual void release(SkyMap::MapView &map, int index) { (void)map, (void)index; }
    // Width in pixels of picture control `slot` (a pixel anchor at the right edge).
    virtual double pictureControlWidth(int slot) const
    {
        (void)slot;
        return 0.0;
    }
};

class LabelLayer : public QObject, public SkyMap::MapLayer
{
    Q_OBJECT

public:
    struct Hooks
    {
        // FormMain.Loading and FormMain.FirstUpdateDone; absent: not loading, done.
        std::function<bool()> loading;
        std::function<bool()> firstUpdateDone;
        // Now as a date-time value (UT); absent: the process clock.
        std::function<double()> now;
        // Redraw the map after a script result was stored; absent: map.RefreshView().
        std::function<void()> redraw;
        // The fetch and status hooks of the scripts.
        ModuleURLGrab::LabelScriptRun::Hooks script;
    };

    LabelLayer(SkyMap::MapView &map, std::shared_ptr<SkyMap::SkyLayerState> sky);
    ~LabelLayer() override;

    Hooks hooks;
    void setControls(std::shared_ptr<ActiveLabelControls> controls);
    ActiveLabelControls &controls() { return *m_controls; }

    // MapLayer: FormMain.DrawObjectLabel for label ctx.item, and RemoveALimage.
    void draw(SkyMap::MapPaintContext &ctx) override;
    void release(SkyMap::MapPaintContext &ctx) override;

    // The anchor frame of the map's current view (also used by the dome for pixel anchors).
    MapAnchorFrame anchorFrame(const SkyMap::MapGeometry &geo) const;
    BodyPositions bodies() const;

    // The drop of a label on the map (a picture label dragged to a new place): label
    // `index` of the current view gets the anchor of a picture whose top-left corner is at
    // `topLeftPx` (the drop point less the grab offset), by its own anchor type; then the
    // map is redrawn. False, and nothing changed, for an index that is no label.
    bool dropLabel(int index, QPointF topLeftPx);

    // Script runs under way.
    int runningScripts() const { return static_cast<int>(m_runs.size()); }
    // Drops every run under way; their results are never applied.
    void cancelScripts();

signals:
    // A script run ended and its result was stored in label `index` of the current view
    // (-1: the label had gone, nothing was stored).
    void scriptApplied(int index);

private:
    struct Run
    {
        std::unique_ptr<ModuleURLGrab::LabelScriptRun> run;
        QString script;     // trimmed ScriptFile of the label
        double stamp = 0.0; // the NextRun the label got when the run started
    };
    struct Fresh
    {
        QString script;
        double stamp = 0.0;
        ModuleURLGrab::LabelScriptResult result;
    };
    void startScript(int index, const ObjectLabel &label, double now);
    void onFinished(ModuleURLGrab::LabelScriptRun *run);
    int findLabel(const QString &script, double stamp) const;
    double now() const;

    SkyMap::MapView &m_map;
    std::shared_ptr<SkyMap::SkyLayerState> m_sky;
    std::shared_ptr<ActiveLabelControls> m_controls;
    std::vector<Run> m_runs;
    std::vector<Fresh> m_fresh;
};

// Plugs a label layer into the map's DrawObjectLabel slot and returns it.
std::shared_ptr<LabelLayer> installLabelLayer(SkyMap::MapView &map,
                                              std::shared_ptr<SkyMap::SkyLayerState> sky);
// Gives the dome view its label drawing (FormMain.SkyMap_DrawObjectLabels), with the
// bodies and pixel anchors of `layer`'s map.
void installDomeLabels(SkyMap::DomeView &dome, std::shared_ptr<LabelLayer> layer);

} // namespace Labels
