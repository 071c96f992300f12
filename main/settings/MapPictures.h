#pragma once
// Pictures of the map: the sky map and the dome view saved as JPEG (quality 75), and
// the PNG to JPEG conversion of active-label pictures.
#include "settings/OptionsHost.h"
#include "views/ViewRecord.h"

#include <QImage>
#include <QString>

namespace MapPictures {

inline constexpr int kJpegQuality = 75;

// "YYMMDDHHnnSS.jpg" of a UT date-time value, e.g. 260715123005.jpg.
QString proposedPictureName(double viewDate);

// Writes `image` as a JPEG of quality 75, replacing the file whole; on failure the old
// file is untouched and `error` says why.
bool saveJpeg(const QImage &image, const QString &path, QString *error = nullptr);

// Converts a PNG file to a JPEG of quality 75. Every step is tried; the result is the
// last failure report for the main window's status line ("PNG Conversion Error: " and
// the image library's error code), empty on success. Nothing is written when the
// picture cannot be read.
QString Png2Jpg(const QString &pngPath, const QString &jpgPath);
// The same for any image file Qt reads, with the report prefix given
// (e.g. "BMP Conversion Error: ").
QString convertToJpg(const QString &sourcePath, const QString &jpgPath, const char *format,
                     const QString &errorPrefix);

// Whether "Save Dome View Image" is offered when the picture menu opens.
inline bool saveDomePicVisible(bool domeViewVisible)
{
    return domeViewVisible;
}

// "Save Sky Map Image" and "Save Dome View Image": ask for the target (folder from
// PicSaveDir, name proposed from element 0's date), remember the folder and save the
// picture the host draws; a failure shows "JPEG Image Save Error".
void mnuSaveImage(const ViewSet &views, OptionsHost &host);
void mnuSaveDomePic(const ViewSet &views, OptionsHost &host);

} // namespace MapPictures
