#pragma once
// The map's colour scheme: ten colours and two fills, the colour scheme file (.CLR)
// that belongs to a background picture, and the default colours in the settings.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct ColorScheme
{
    // Colour numbers (see ColorNumber.h).
    qint32 SourceColor = 0;
    qint32 PulsarColor = 0;
    qint32 GridColor = 0;
    qint32 BeamColor = 0;
    qint32 MeridianColor = 0;
    qint32 GalacticEquatorColor = 0;
    qint32 HorizonColor = 0;
    // The background colour of the main map where no background picture is drawn.
    qint32 BlankScreenColor = 0;
    qint32 EclipticColor = 0;
    qint32 ConstellationColor = 0;
    // Radio-source and pulsar circles are filled.
    bool SourceFill = false;
    bool PulsarFill = false;

    bool operator==(const ColorScheme &) const = default;
};

namespace ColorSchemeFile {

// The scheme file beside a background picture: the picture's name without leading and
// trailing blanks, its last three characters replaced by "CLR" (sky.gif gives sky.CLR,
// sky.jpeg gives sky.jCLR). Empty when the trimmed name is shorter than three characters.
QString fileNameFor(const QString &backgroundFile);

// The file's text: "Color Scheme for " and the trimmed picture name, then twelve
// "Key = value" lines (colours as signed decimal numbers, fills "True" or "False"),
// CR LF line ends, Windows-1252.
QByteArray fileBytes(const ColorScheme &scheme, const QString &backgroundFile);

// Replaces `path` atomically; false with `error` set on failure (an old file stays whole).
bool write(const QString &path, const ColorScheme &scheme, const QString &backgroundFile,
           QString *error);

} // namespace ColorSchemeFile

namespace ColorDefaults {

// Stores the scheme as the program's default colours (section "Settings" of
// "Horizel1"), key by key in the order the colour editor has always written them.
void save(const ColorScheme &scheme);

} // namespace ColorDefaults
