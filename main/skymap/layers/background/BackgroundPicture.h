// The main map's background picture and its companions, per main window: loading a
// picture with its temperature map (.HLT), the unit caption and the header text, the
// comma-separated export of the map, the colour scheme (.CLR), the dome view's colour
// reference (.RDC), the menu command that chooses a picture, and the BMP to JPEG
// conversion of saved map pictures.
//
// A picture is taken whole or not at all: it is read into a temporary image with its
// temperature map, and only when both were read does it become the map's all-sky
// picture (MapView::setAllSkyPicture) together with the map values, the header text and
// the caption. A refused picture (unreadable, without a temperature map, or with a
// damaged one) leaves the earlier picture and everything that goes with it in place.
#pragma once

#include "skymap/layers/background/BackgroundFiles.h"
#include "skymap/layers/background/ColorScheme.h"
#include "skymap/layers/dome/DomeColorReference.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct MainSettings;

namespace SkyMap {

class MapView;

// Converts a BMP file to a JPEG file of quality 75 (the target replaced whole). Every
// step is tried; the result is the report of the last step that failed,
// "BMP Conversion Error: " and the step's error code (1 the picture could not be read,
// 2 the target could not be opened, 3 the JPEG could not be written), or an empty text
// on success. Nothing is written when the picture cannot be read.
QString bmpToJpeg(const QString &sourceImgFile, const QString &destImgFile);

class BackgroundPicture
{
public:
    // What the picture needs of its window; an empty hook is simply not called.
    struct Hooks
    {
        // Label1(6): the caption over the background value readout.
        std::function<void(const QString &)> setValueCaption;
        // LBLFiles: the catalogue and background file names.
        std::function<void(const QString &)> setFilesCaption;
        // The caption of the menu item mnuBackgroundFile.
        std::function<void(const QString &)> setMenuCaption;
        // FormMain.Sourcefile, the catalogue the window uses.
        std::function<QString()> sourceFile;
        // The window is starting up (StartingUp): a missing colour reference is not made.
        std::function<bool()> startingUp;
        // FormMain.GetColorDefaults: the colour keys of the settings into `settings`.
        std::function<void()> getColorDefaults;
        // The colours in `settings` changed: `scheme` is the colour scheme that was
        // applied, or null when the default colours were loaded instead.
        std::function<void(const ColorScheme *scheme)> colorsChanged;
        // FormMain.BackgroundFile changed (a picture was taken).
        std::function<void(const QString &)> backgroundFileChanged;
        // Runs pending window events during the caption scan; default
        // QCoreApplication::processEvents.
        std::function<void()> processEvents;
        // The window's AbortRequested flag (Escape); may be null.
        bool *abortRequested = nullptr;
        // Passed on when a colour reference is made.
        DomeColorReference::CreateHooks reference;
    };

    // `settings` holds FormMain.BackgroundFile and the colours; `reference` is the dome
    // view's colour table (RADECColors), shared with the dome.
    BackgroundPicture(MapView &map, MainSettings &settings,
                      std::shared_ptr<DomeColorReference> reference);

    Hooks hooks;

    // FormMain.LoadBackground: loads picture `BKFN` with its temperature map. True when
    // the temperature map was read and the picture taken. Reports its own failures.
    bool LoadBackground(const QString &BKFN);
    // "Background &File": asks for a picture; when it loads, it becomes the setting
    // "BackgroundFile", its colour scheme is loaded and the view refreshed.
    void mnuBackgroundFile_Click();
    // "Convert HLT to CSV": the next temperature map read is also exported.
    void mnuConvertHLTtoCSV_Click();
    // FormMain.LoadBackgroundColors: the picture's colour scheme, or the default colours
    // when there is no readable picture or scheme, or the scheme cannot be read.
    void LoadBackgroundColors();
    // FormMain.Bmp2Jpg: bmpToJpeg, with a failure shown in the status line.
    void Bmp2Jpg(const QString &SourceImgFile, const QString &DestImgFile);

    // The temperature map's header ("No FITS Header Info for " and the picture's path
    // until a temperature map was read).
    QString FITSHeader() const;
    // The title of the window that shows FITSHeader().
    QString fitsHeaderTitle() const;
    // Label1(6) as last set ("" until a temperature map was read).
    const QString &valueCaption() const { return m_valueCaption; }
    const TemperatureMap &temperatureMap() const { return m_temperatureMap; }
    // The grid for the FITS conversion, which fills it with the values it converts.
    TemperatureMap &temperatureMap() { return m_temperatureMap; }
    // TemperatureMap lookups for the pointer readouts: nullopt outside the grid.
    std::optional<float> TemperatureMapValue(int k, int m) const
    {
        return m_temperatureMap.value(k, m);
    }

    // Set by "Convert HLT to CSV", cleared by a successful export.
    bool ExportHLTtoCSV = false;

private:
    void temperatureError(const QString &hlt, const QString &BKFN, const QString &description,
                          int number) const;
    void setDefaultColors();
    void colorsLoaded(const ColorScheme *scheme);

    MapView &m_map;
    MainSettings &m_settings;
    std::shared_ptr<DomeColorReference> m_reference;
    TemperatureMap m_temperatureMap;
    std::optional<QString> m_fitsHeader;
    QString m_valueCaption;
    bool m_localAbort = false;
};

} // namespace SkyMap
