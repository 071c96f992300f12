/*
 * Builds the background picture and the dome view for a map and connects them to the sky and
 * catalogue layer states. Both objects share one DomeColorReference, and the background reports
 * back through hooks that copy colours, file paths and captions into those states. The dome is
 * loaded, sized and placed before the map learns of it, and the returned object owns everything
 * created here.
 */
#include "skymap/layers/dome/BackgroundDomeInstall.h"

#include "skymap/MapView.h"
#include "skymap/layers/catalog/CatalogLayers.h"
#include "skymap/layers/sky/SkyLayerState.h"

#include "settings/MainSettings.h"

#include <utility>

namespace SkyMap {

// Runs before the members are destroyed, so the map lets go of the dome while it still exists.
// `map` is a QPointer and reads null if the map went first.
BackgroundAndDome::~BackgroundAndDome()
{
    if (map)
        map->setDome(nullptr);
}

void pushMapColors(const MainSettings &settings, SkyLayerState *sky, CatalogLayerState *catalog,
                   bool withBeam)
{
    if (sky) {
        sky->GridColor = settings.GridColor;
        sky->HorizonColor = settings.HorizonColor;
        sky->MeridianColor = settings.MeridianColor;
        sky->GalacticEquatorColor = settings.GalacticEquatorColor;
        sky->EclipticColor = settings.EclipticColor;
        sky->ConstellationColor = settings.ConstellationColor;
        // BeamColor is a QVariant in the sky state, hence the wrapping; the other colours are
        // plain numbers.
        if (withBeam)
            sky->BeamColor = QVariant(static_cast<qint64>(settings.BeamColor));
    }
    if (catalog) {
        catalog->SourceColor = settings.SourceColor;
        catalog->PulsarColor = settings.PulsarColor;
        catalog->SourceFill = settings.SourceFill;
        catalog->PulsarFill = settings.PulsarFill;
    }
}

namespace {

// The built-in whole-sky picture: black, of this size.
constexpr QSize kBuiltInAllSkySize(1024, 512);

} // namespace

std::unique_ptr<BackgroundAndDome>
installBackgroundAndDome(MapView &map, MainSettings &settings, std::shared_ptr<SkyLayerState> sky,
                         std::shared_ptr<CatalogLayerState> catalog)
{
    auto out = std::make_unique<BackgroundAndDome>();
    out->map = &map;
    out->reference = std::make_shared<DomeColorReference>();
    out->background = std::make_unique<BackgroundPicture>(map, settings, out->reference);
    out->dome = std::make_unique<DomeView>(out->reference, sky, catalog);

    // Held as a bare pointer by the colorsChanged hook, so `settings` must outlive the background.
    MainSettings *s = &settings;
    // Weak pointers keep the hooks from prolonging the life of the layer states; once a state is
    // gone, its hook does nothing or returns an empty name.
    std::weak_ptr<SkyLayerState> weakSky = sky;
    std::weak_ptr<CatalogLayerState> weakCatalog = catalog;
    out->background->hooks.colorsChanged = [s, weakSky, weakCatalog](const ColorScheme *scheme) {
        const auto skyState = weakSky.lock();
        const auto catalogState = weakCatalog.lock();
        // The beam is copied only when the scheme names a beam colour; a null scheme leaves it
        // alone.
        pushMapColors(*s, skyState.get(), catalogState.get(),
                      scheme != nullptr && scheme->BeamColor.has_value());
    };
    out->background->hooks.backgroundFileChanged = [weakCatalog](const QString &path) {
        if (const auto catalogState = weakCatalog.lock())
            catalogState->BackgroundFile = path;
    };

    // LBLFiles and the catalogue's name go through the catalogue layers' state, which the
    // window wires to its label; the window may replace either hook.
    out->background->hooks.setFilesCaption = [weakCatalog](const QString &text) {
        const auto catalogState = weakCatalog.lock();
        if (catalogState && catalogState->setFilesCaption)
            catalogState->setFilesCaption(text);
    };
    out->background->hooks.sourceFile = [weakCatalog] {
        const auto catalogState = weakCatalog.lock();
        return catalogState && catalogState->sources ? catalogState->sources->Sourcefile
                                                     : QString();
    };

    // A picture the map already has is kept.
    if (!map.hasAllSkyPicture())
        map.setBlankAllSkyPicture(kBuiltInAllSkySize);

    out->dome->loadSettings(settings);
    out->dome->SizeDome(map);
    out->dome->PositionDomeView(map);
    // The map gets a bare pointer; ownership stays with `out`, whose destructor takes it back.
    map.setDome(out->dome.get());
    return out;
}

} // namespace SkyMap
