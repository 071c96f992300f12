// Plugs the background picture and the dome view into a main window's map: one call
// from the window at start-up.
//
//     auto bg = SkyMap::installBackgroundAndDome(map, settings, skyState, catalogState);
//     bg->background->hooks.getColorDefaults = [&] { SettingsIO::GetColorDefaults(settings, host);
//     };
//     ... the other hooks, then host.LoadBackground -> bg->background->LoadBackground
//     new SkyMap::DomeWidget(*bg->dome, map, pic1Widget);
//
// The window keeps the returned object for its lifetime; it unplugs the dome from the
// map when it goes.
#pragma once

#include "skymap/layers/background/BackgroundPicture.h"
#include "skymap/layers/dome/DomeColorReference.h"
#include "skymap/layers/dome/DomeView.h"

#include <QPointer>

#include <memory>

struct MainSettings;

namespace SkyMap {

class MapView;
struct SkyLayerState;
struct CatalogLayerState;

struct BackgroundAndDome
{
    BackgroundAndDome() = default;
    ~BackgroundAndDome();
    BackgroundAndDome(const BackgroundAndDome &) = delete;
    BackgroundAndDome &operator=(const BackgroundAndDome &) = delete;

    // The background's colour table (RADECColors), shared by the two.
    std::shared_ptr<DomeColorReference> reference;
    std::unique_ptr<BackgroundPicture> background;
    std::unique_ptr<DomeView> dome;
    QPointer<MapView> map;
};

// Copies the map colours of `settings` into the layer states (either may be null): the
// line colours into `sky`, the source and pulsar colours and fills into `catalog`. The
// beam colour is left alone (it may hold a letter the settings cannot); pass
// `withBeam` to copy it too.
void pushMapColors(const MainSettings &settings, SkyLayerState *sky, CatalogLayerState *catalog,
                   bool withBeam = false);

// Creates the background and the dome of a main window: the dome takes its persisted
// fields from `settings`, is sized and placed and plugged into `map` (MapView::setDome);
// loaded colour schemes reach `sky` and `catalog` as well as `settings`, a taken
// picture's path reaches `catalog`, the files caption goes out through the catalogue
// state's setFilesCaption and the catalogue's name comes from its source table; the map
// gets the built-in picture when it has none: 1024 x 512 pixels of black, shown until a
// background picture is taken. The window still sets the hooks that
// only it can serve: getColorDefaults (SettingsIO::GetColorDefaults), startingUp,
// abortRequested, the captions of Label1(6) and mnuBackgroundFile, and the dome's
// label drawing.
std::unique_ptr<BackgroundAndDome>
installBackgroundAndDome(MapView &map, MainSettings &settings, std::shared_ptr<SkyLayerState> sky,
                         std::shared_ptr<CatalogLayerState> catalog);

} // namespace SkyMap
