// The catalogue layers of the main map: radio sources (under the view's minimum flux),
// pulsars (under the pulsar display filters) and stars (grey level and size from the
// magnitude). Each draws from the window's tables through the map's projection and
// counts the radio objects it drew into MapView::RadioObjectCount.
#pragma once

#include "skymap/MapLayer.h"
#include "skymap/layers/sky/OrderedDots.h"

#include "catalog/PulsarCatalog.h"
#include "catalog/SourceCatalog.h"
#include "catalog/StarCatalog.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace SkyMap {

// What the catalogue layers of one main window read and publish. The window owns one
// instance, keeps the inputs current (the settings reader fills colours, fill flags and
// the pulsar filters) and shares it with its three layers.
struct CatalogLayerState
{
    // The window's tables; a null table draws nothing.
    Catalog::SourceCatalog *sources = nullptr;
    const Catalog::PulsarCatalog *pulsars = nullptr;
    const Catalog::StarCatalog *stars = nullptr;

    // Windows RGB numbers 0x00BBGGRR (negative: a system colour).
    qint32 SourceColor = 65280;
    qint32 PulsarColor = 65535;
    bool SourceFill = false;
    bool PulsarFill = false;
    // The pulsar layer's switch; the layer turns it off itself after an error.
    bool ShowPulsars = false;
    QString BackgroundFile;

    // Pulsar display filters, inclusive bounds: 400 MHz flux (mJy), dispersion measure
    // (cm^-3 pc) and period (s).
    double PulsarMinFlux = 10.0;
    double PulsarMaxFlux = 999999.0;
    double PulsarMinDispersion = 0.0;
    double PulsarMaxDispersion = 99999.0;
    double PulsarMinPeriod = 0.0;
    double PulsarMaxPeriod = 999999.0;

    // LBLFiles: the catalogue and background file names under the map.
    std::function<void(const QString &)> setFilesCaption;
    // The pulsar layer switched itself off: uncheck mnuShowPulsars.
    std::function<void()> pulsarLayerOff;
};

// The drawing rules, for the layers and their tests.
// Source circle radius in pixels for a first-slot flux (Jy).
double sourceRadius(double fluxJy, bool fill);
// Pulsar circle radius in pixels for a 400 MHz flux (mJy); no upper limit.
double pulsarRadius(double s400mJy, bool fill);
// Whether a pulsar passes the display filters (and is not an empty record).
bool pulsarPassesFilters(const Catalog::PulsarRecord &p, const CatalogLayerState &s);
// Grey level 0..255 and point width in pixels of a star of magnitude `magnitude`.
int starGrey(float magnitude);
int starWidth(float magnitude);

class CatalogLayer : public MapLayer
{
public:
    explicit CatalogLayer(std::shared_ptr<CatalogLayerState> state) : m_state(std::move(state)) {}

protected:
    CatalogLayerState &state() const { return *m_state; }

private:
    std::shared_ptr<CatalogLayerState> m_state;
};

// DrawSources: circles for the sources of at least the view's minimum flux, and the
// file caption. A catalogue that vanished from disk is reported once and not drawn.
class SourceLayer : public CatalogLayer
{
public:
    using CatalogLayer::CatalogLayer;
    void draw(MapPaintContext &ctx) override;
};

// DrawPulsars: circles for the pulsars that pass the filters, and their count appended
// to the status line.
class PulsarLayer : public CatalogLayer
{
public:
    using CatalogLayer::CatalogLayer;
    void draw(MapPaintContext &ctx) override;
};

// DrawStars: one grey point per star.
class StarLayer : public CatalogLayer
{
public:
    using CatalogLayer::CatalogLayer;
    void draw(MapPaintContext &ctx) override;

private:
    OrderedDots m_dots; // one call per grey, the stars' order kept where they overlap
};

// Plugs the three layers into their slots of `map`.
void installCatalogLayers(MapView &map, const std::shared_ptr<CatalogLayerState> &state);

} // namespace SkyMap
