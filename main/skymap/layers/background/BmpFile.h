#pragma once
// The plain Windows bitmap, read straight into a picture: the form the background
// pictures come in (uncompressed, 24 bits a pixel, a 40-byte information header, no
// colour table). Qt's reader takes this form a pixel at a time through its general
// code, which costs the start-up of the program several milliseconds for the default
// background; this reader gives the same picture (same pixels, 32-bit RGB, same
// resolution) in a fraction of that.
//
// Any other file, a damaged one included, is left to Qt's reader: the result is then
// Qt's own, with its errors.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace SkyMap {

// The picture of a plain bitmap held in `bytes`; a null picture when the bytes are not
// a whole plain bitmap.
QImage decodePlainBmp(const QByteArray &bytes);

// The picture in the file at `path`: a plain bitmap is read here, anything else by Qt's
// reader. `error` gets Qt's reason when no picture could be read.
QImage readPicture(const QString &path, QString *error = nullptr);

} // namespace SkyMap
