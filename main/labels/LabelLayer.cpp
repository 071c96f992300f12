/*
 * Draws the labels of the map one per call and keeps script labels up to date. A due label's
 * script is started from draw and entered in m_runs; when it ends, onFinished stores the result in
 * the label, puts it in m_fresh and asks for a redraw, in which draw hands it to the controls.
 * Label, run and result are matched by script name and NextRun stamp, not by index, because the
 * list can change while a script runs. The dome view draws through a separate function that
 * borrows this layer's anchor frame and body positions.
 */
#include "labels/LabelLayer.h"

#include "labels/LabelList.h"

#include "astro/DateTimeValue.h"
#include "platform/Clock.h"
#include "skymap/MapView.h"
#include "skymap/layers/dome/DomeView.h"
#include "skymap/layers/sky/SkyDrawing.h"
#include "skymap/layers/sky/SkyLayerState.h"
#include "text/FileRoutines.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Labels {

// The map is held by reference and must outlive the layer.
LabelLayer::LabelLayer(SkyMap::MapView &map, std::shared_ptr<SkyMap::SkyLayerState> sky)
    : m_map(map), m_sky(std::move(sky)), m_controls(std::make_shared<ActiveLabelControls>())
{
}

LabelLayer::~LabelLayer() = default;

void LabelLayer::setControls(std::shared_ptr<ActiveLabelControls> controls)
{
    // m_controls is never null: without an implementation the base class stands in and shows
    // nothing, so callers need no check.
    m_controls = controls ? std::move(controls) : std::make_shared<ActiveLabelControls>();
}

double LabelLayer::now() const
{
    if (hooks.now)
        return hooks.now();
    return DateTimeValue::fromQDateTime(Platform::clock().nowUtc());
}

BodyPositions LabelLayer::bodies() const
{
    // Without a sky state, default positions are returned. The order below is Sun, Moon, Jupiter.
    if (!m_sky)
        return {};
    return {{m_sky->TaskSunRA, m_sky->TaskSunDec},
            {m_sky->TaskMoonRA, m_sky->TaskMoonDec},
            {m_sky->TaskJupRA, m_sky->TaskJupDec}};
}

MapAnchorFrame LabelLayer::anchorFrame(const SkyMap::MapGeometry &geo) const
{
    const ViewRecord &view = m_map.currentView();
    MapAnchorFrame frame;
    // Only a pointer is kept, so geo must live as long as the frame is used.
    frame.geo = &geo;
    frame.latitude = view.Latitude;
    frame.longitude = view.Longitude;
    frame.lmst = view.LMST;
    frame.bodies = bodies();
    // The function holds its own share of the controls, so it still works if setControls replaces
    // them later.
    const std::shared_ptr<ActiveLabelControls> controls = m_controls;
    frame.controlWidth = [controls](int slot) { return controls->pictureControlWidth(slot); };
    return frame;
}

// Works in stages: find the anchor, leave if it is out of view, paint a plain label directly, and
// otherwise show a fresh result or start a due script and move the control.
void LabelLayer::draw(SkyMap::MapPaintContext &ctx)
{
    SkyMap::MapView &map = ctx.map;
    const int index = ctx.item;
    if (index < 1 || index >= map.currentView().Labels.size())
        return;
    // A copy: nothing below writes through it, and no reference into the list outlives
    // this call.
    const ObjectLabel label = map.currentView().Labels.at(index);
    QString error;
    const std::optional<SkyPoint> at = mapAnchor(label, anchorFrame(ctx.geo), &error);
    if (!at) {
        map.setStatusText(QStringLiteral("Label Err: ") + error);
        return;
    }
    // For other anchor types X and Y stay as stored; the computed position is used only for this
    // draw.
    if (label.Anchor >= kAnchorSun && label.Anchor <= kAnchorJupiter) {
        // A body's label keeps the body's position of its last draw.
        ObjectLabel &stored = map.currentView().Labels[index];
        stored.X = at->ra;
        stored.Y = at->dec;
    }
    const bool hasScript = !fieldBlank(label.ScriptFile);
    // An out-of-view label returns before the script code, so a due script waits until the label
    // is visible again, and a result not yet shown stays in m_fresh. The picture has priority over
    // the text when a control is hidden.
    if (!ctx.geo.InRangeXY(at->ra, at->dec)) {
        if (hasScript) {
            if (!fieldBlank(label.PictureFile))
                m_controls->hidePicture(map, index);
            else if (!fieldBlank(label.Text))
                m_controls->hideText(map, index);
        }
        return;
    }
    const QPointF px(ctx.geo.RA2Pix(at->ra), ctx.geo.Dec2Pix(at->dec));
    QPainter &painter = ctx.painter;
    if (!hasScript) {
        // The text is printed first, so the marker lies on top of it.
        printLabel(painter, label, px, map.blankScreenColor);
        if (isSet(label.Marker))
            drawMarker(painter, px, SkyMap::windowsColor(label.ForeColor));
        return;
    }

    const QString script = fieldText(label.ScriptFile);
    // Comparing the stamps exactly is sound because they are copied and never computed a second
    // time.
    const auto fresh = std::find_if(m_fresh.begin(), m_fresh.end(), [&](const Fresh &f) {
        return f.script == script && f.stamp == label.NextRun;
    });
    if (fresh != m_fresh.end()) {
        // Copied before the erase, which destroys the entry. Each result is handed over once;
        // later redraws only move the control.
        const ModuleURLGrab::LabelScriptResult result = fresh->result;
        m_fresh.erase(fresh);
        if (!result.pictureFile.isEmpty())
            m_controls->showPicture(map, index, px, result);
        else
            m_controls->showText(map, index, px, result);
    } else {
        const double t = now();
        const bool hooksLoading = hooks.loading && hooks.loading();
        // An absent hook counts as first update done, just as an absent loading hook counts as not
        // loading.
        const bool firstDone = !hooks.firstUpdateDone || hooks.firstUpdateDone();
        // A script that takes longer than its interval makes its label due again while it still
        // runs; this test prevents a second start.
        const bool running = std::any_of(m_runs.begin(), m_runs.end(), [&](const Run &r) {
            return r.script == script && r.stamp == label.NextRun;
        });
        if (!running && isDue(label.NextRun, t, hooksLoading, firstDone))
            startScript(index, label, t);
        // Until its result comes, the label's control stays where the label is now.
        if (!fieldBlank(label.PictureFile))
            m_controls->replacePicture(map, index, px);
        else if (!fieldBlank(label.Text))
            m_controls->replaceText(map, index, px);
    }
    if (isSet(label.Marker)) {
        // An active label's marker takes the picture's current text colour.
        const qint32 pen = m_sky ? m_sky->ForeColor : 0x00C0C0C0;
        drawMarker(painter, px, SkyMap::windowsColor(pen));
    }
}

void LabelLayer::release(SkyMap::MapPaintContext &ctx)
{
    // The same range as in draw: the placeholder at index 0 has no control to free.
    if (ctx.item >= 1 && ctx.item < ctx.map.currentView().Labels.size())
        m_controls->release(ctx.map, ctx.item);
}

// Picks a unique stamp, stores it in the label, registers the run and only then starts it. The
// stamp doubles as the label's next due time, one interval from now.
void LabelLayer::startScript(int index, const ObjectLabel &label, double t)
{
    const QString script = fieldText(label.ScriptFile);
    // The stamp names this run's label when the result comes back, so it must be one no
    // other label of the same script holds: labels that share a script and an interval and
    // fall due in one redraw would otherwise all answer to the first of them.
    double stamp = t + label.ScriptInterval;
    const QList<ObjectLabel> &labels = m_map.currentView().Labels;
    // Runs are checked as well as labels, because a run's label may have been removed or given
    // another NextRun while the run is still under way.
    auto taken = [&](double candidate) {
        for (qsizetype i = 1; i < labels.size(); ++i)
            if (i != index && labels.at(i).NextRun == candidate &&
                fieldText(labels.at(i).ScriptFile) == script)
                return true;
        return std::any_of(m_runs.begin(), m_runs.end(), [&](const Run &r) {
            return r.script == script && r.stamp == candidate;
        });
    };
    // Moves to the next representable double. For a value near 45000 that is about 7e-12 days,
    // under a microsecond, so the schedule does not noticeably shift.
    while (taken(stamp))
        stamp = std::nextafter(stamp, std::numeric_limits<double>::infinity());
    m_map.currentView().Labels[index].NextRun = stamp;
    m_map.setStatusText(QStringLiteral("Running: ") + FileRoutines::FileNameOnly(script));

    ModuleURLGrab::LabelScriptRun::Hooks scriptHooks = hooks.script;
    // Status texts go to the map's status line unless the owner supplied a hook of its own.
    if (!scriptHooks.setStatus)
        scriptHooks.setStatus = [map = &m_map](const QString &text) { map->setStatusText(text); };
    auto run = std::make_unique<ModuleURLGrab::LabelScriptRun>(script, std::move(scriptHooks));
    ModuleURLGrab::LabelScriptRun *raw = run.get();
    connect(raw, &ModuleURLGrab::LabelScriptRun::finished, this, [this, raw] { onFinished(raw); });
    // Registered before start(), because onFinished ignores a run it cannot find in m_runs, and
    // the signal could come from within start(). The raw pointer stays valid, since moving the
    // unique_ptr does not move the run.
    m_runs.push_back(Run{std::move(run), script, stamp});
    raw->start();
}

int LabelLayer::findLabel(const QString &script, double stamp) const
{
    // Starts at 1 to pass over the placeholder; -1 means that the label has gone or now carries
    // another script or stamp.
    const QList<ObjectLabel> &labels = m_map.currentView().Labels;
    for (qsizetype i = 1; i < labels.size(); ++i) {
        const ObjectLabel &l = labels.at(i);
        if (l.NextRun == stamp && fieldText(l.ScriptFile) == script)
            return static_cast<int>(i);
    }
    return -1;
}

void LabelLayer::onFinished(ModuleURLGrab::LabelScriptRun *raw)
{
    const auto it = std::find_if(m_runs.begin(), m_runs.end(),
                                 [raw](const Run &r) { return r.run.get() == raw; });
    // A run that is no longer listed has nothing to apply.
    if (it == m_runs.end())
        return;
    // Script, stamp and result are copied out because the entry they come from is erased below.
    const QString script = it->script;
    const double stamp = it->stamp;
    const ModuleURLGrab::LabelScriptResult result = raw->result();
    // The run is still inside its own signal: let the event loop delete it.
    it->run.release()->deleteLater();
    m_runs.erase(it);

    // The index is looked up now, not remembered from the start, as labels may have been added or
    // removed since.
    const int index = findLabel(script, stamp);
    if (index < 0) {
        emit scriptApplied(-1);
        return;
    }
    if (!result.errorText.isEmpty()) {
        // The label keeps its text, picture and link; it runs again after its interval.
        m_map.setStatusText(result.errorText);
        emit scriptApplied(index);
        return;
    }
    ObjectLabel &label = m_map.currentView().Labels[index];
    label.Link = fixedText(result.link, ObjectLabel::kLinkWidth);
    // Together with the test below: a new text always replaces the old one, an empty text with a
    // picture keeps the old one, and an empty text without a picture clears it.
    if (!result.text.isEmpty())
        label.Text = fixedText(result.text, ObjectLabel::kTextWidth);
    label.PictureFile = fixedText(result.pictureFile, ObjectLabel::kFileWidth);
    if (result.pictureFile.isEmpty())
        label.Text = fixedText(result.text, ObjectLabel::kTextWidth);
    // Results kept for labels that have gone since are dropped.
    m_fresh.erase(
        std::remove_if(m_fresh.begin(), m_fresh.end(),
                       [this](const Fresh &f) { return findLabel(f.script, f.stamp) < 0; }),
        m_fresh.end());
    // The label still holds this stamp, as findLabel has just matched it, so the next draw in view
    // finds the entry.
    m_fresh.push_back(Fresh{script, stamp, result});
    emit scriptApplied(index);
    // The redraw comes last, when both the label's fields and the fresh entry are in place for
    // draw to use.
    if (hooks.redraw)
        hooks.redraw();
    else
        m_map.RefreshView();
}

bool LabelLayer::dropLabel(int index, QPointF topLeftPx)
{
    QList<ObjectLabel> &labels = m_map.currentView().Labels;
    if (index < 1 || index >= labels.size())
        return false;
    // Kept in a local variable because the anchor frame stores a pointer to it.
    const SkyMap::MapGeometry geo = m_map.geometry();
    setAnchorFromPixel(labels[index], topLeftPx, anchorFrame(geo));
    if (hooks.redraw)
        hooks.redraw();
    else
        m_map.RefreshView();
    return true;
}

void LabelLayer::cancelScripts()
{
    // Destroys the run objects. The labels keep their advanced NextRun, so a cancelled script
    // starts again only when that time comes.
    m_runs.clear();
    // Results already written to labels stay there; only their hand-over to the controls is
    // dropped.
    m_fresh.clear();
}

std::shared_ptr<LabelLayer> installLabelLayer(SkyMap::MapView &map,
                                              std::shared_ptr<SkyMap::SkyLayerState> sky)
{
    // The map and the caller share the layer, so the caller can still set hooks and controls on
    // it.
    auto layer = std::make_shared<LabelLayer>(map, std::move(sky));
    map.setLayer(SkyMap::LayerSlot::DrawObjectLabel, layer);
    return layer;
}

void installDomeLabels(SkyMap::DomeView &dome, std::shared_ptr<LabelLayer> layer)
{
    // The dome holds only a weak reference, so it does not keep the layer alive; once the layer
    // has gone, no label is drawn.
    const std::weak_ptr<LabelLayer> weak = layer;
    dome.hooks.drawObjectLabel = [weak](QPainter &painter, const SkyMap::DomeFrame &frame,
                                        SkyMap::MapView &map, int index) {
        const std::shared_ptr<LabelLayer> labels = weak.lock();
        if (!labels || index < 1 || index >= map.currentView().Labels.size())
            return;
        const ObjectLabel label = map.currentView().Labels.at(index);
        const MapAnchorFrame mapFrame = labels->anchorFrame(map.geometry());
        // Place and sidereal time come from the working view, while the label itself comes from
        // the current view.
        const ViewRecord &working = map.workingView();
        DomeLabelFrame domeFrame;
        domeFrame.latitude = working.Latitude;
        domeFrame.longitude = working.Longitude;
        domeFrame.lmst = working.LMST;
        domeFrame.bodies = labels->bodies();
        domeFrame.mapFrame = &mapFrame;
        drawDomeLabel(painter, frame, label, domeFrame);
    };
}

} // namespace Labels
