// Helpers shared by the sky map tests: a map on a fixed picture, and layers that
// record the calls they get.
#pragma once

#include "skymap/MapGeometry.h"
#include "skymap/MapLayer.h"
#include "skymap/MapView.h"

#include <QPainter>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace SkymapTest {

struct CallLog
{
    std::vector<std::string> calls;
};

// Records "SlotName", "SlotName:item" and "@screen" for drawing on Pic1.
class RecordingLayer : public SkyMap::MapLayer
{
public:
    RecordingLayer(CallLog &log, std::string name,
                   std::function<void(SkyMap::MapPaintContext &)> extra = {})
        : m_log(log), m_name(std::move(name)), m_extra(std::move(extra))
    {
    }
    void draw(SkyMap::MapPaintContext &ctx) override
    {
        std::string entry = m_name;
        if (ctx.item >= 0)
            entry += ":" + std::to_string(ctx.item);
        if (ctx.target == SkyMap::PaintTarget::Screen)
            entry += "@screen";
        m_log.calls.push_back(entry);
        if (m_extra)
            m_extra(ctx);
    }
    void release(SkyMap::MapPaintContext &ctx) override
    {
        m_log.calls.push_back("release:" + std::to_string(ctx.item));
    }

private:
    CallLog &m_log;
    std::string m_name;
    std::function<void(SkyMap::MapPaintContext &)> m_extra;
};

inline void installRecorders(SkyMap::MapView &map, CallLog &log)
{
    for (int i = 0; i < SkyMap::kLayerSlotCount; ++i) {
        const auto slot = static_cast<SkyMap::LayerSlot>(i);
        map.setLayer(slot, std::make_shared<RecordingLayer>(log, SkyMap::layerSlotName(slot)));
    }
}

// A map on a W x H picture with its own shared values, a running one-second clock and
// the view at the full map (not yet drawn).
struct MapFixture
{
    explicit MapFixture(int w = 480, int h = 240)
    {
        map.shared = &shared;
        map.setPictureSize(w, h);
        clock.setInterval(1000);
        clock.start();
        map.setClockTimer(&clock);
    }
    // Counts how often a full redraw runs (the pulsar slot is called by every one).
    void startCountingRedraws()
    {
        auto count = std::make_shared<int>(0);
        redrawCounter = count;
        map.setLayer(
            SkyMap::LayerSlot::DrawPulsars,
            std::make_shared<RecordingLayer>(countLog, "DrawPulsars",
                                             [count](SkyMap::MapPaintContext &) { ++*count; }));
    }
    int redraws() const { return redrawCounter ? *redrawCounter : 0; }

    SkyMap::SharedState shared;
    SkyMap::MapView map;
    QTimer clock;
    CallLog countLog;
    std::shared_ptr<int> redrawCounter;
};

} // namespace SkymapTest
