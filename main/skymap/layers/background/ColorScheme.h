// The colour scheme that belongs to a background picture (.CLR): the layer colours
// that suit the picture. Its name is the picture's path with the last 3 characters
// replaced by "CLR".
//
// The file as the colour dialog writes it (Windows-1252 text, lines ended by CR LF):
//
//   Color Scheme for <picture path>
//   SourceColor = <n>
//   PulsarColor = <n>
//   SourceFill = True|False
//   PulsarFill = True|False
//   GridColor = <n>
//   HorizonColor = <n>
//   MeridianColor = <n>
//   GalacticEquatorColor = <n>
//   EclipticColor = <n>
//   BlankScreenColor = <n>
//   BeamColor = <n>
//   ConstellationColor = <n>
//
// <n> is a Windows colour number 0x00BBGGRR (a negative number names a system colour)
// written as blank-signed number text (" 65280"); the flags are "True" or "False".
// kColorSchemeKeys lists the keys in that order, so the writer and this reader share
// one list.
//
// The reader takes the text item by item: an item ends at a comma or a line end, and a
// quoted item may hold commas (its quotes are removed). Each item is trimmed and used
// only when it holds "=" after its first character and before its last. It is matched
// by the first key text (in the order of kColorSchemeMatchOrder) that it contains
// anywhere, exact case; the text after its first "=" is the value. Colours take the
// value's leading number (0 when there is none) rounded to a 32-bit integer; flags take
// "True", "False" (any case) or a number (non-zero is true). Items without a key text,
// such as the first line, are ignored; a key that the file does not name is left
// absent, so the colour it sets keeps its earlier value.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>

struct MainSettings;

namespace SkyMap {

// The keys in the order the colour dialog writes them.
inline constexpr std::array<const char *, 12> kColorSchemeKeys = {
    "SourceColor",   "PulsarColor",      "SourceFill",    "PulsarFill",
    "GridColor",     "HorizonColor",     "MeridianColor", "GalacticEquatorColor",
    "EclipticColor", "BlankScreenColor", "BeamColor",     "ConstellationColor"};

// The order in which an item is matched against the key texts: the first key text that
// the item contains decides.
inline constexpr std::array<const char *, 12> kColorSchemeMatchOrder = {
    "SourceColor",   "PulsarColor",          "GridColor",     "HorizonColor",
    "MeridianColor", "GalacticEquatorColor", "EclipticColor", "BlankScreenColor",
    "BeamColor",     "SourceFill",           "PulsarFill",    "ConstellationColor"};

// The values a scheme names; an absent value is not named by the file.
struct ColorScheme
{
    std::optional<qint32> SourceColor;
    std::optional<qint32> PulsarColor;
    std::optional<qint32> GridColor;
    std::optional<qint32> HorizonColor;
    std::optional<qint32> MeridianColor;
    std::optional<qint32> GalacticEquatorColor;
    std::optional<qint32> EclipticColor;
    std::optional<qint32> BlankScreenColor;
    std::optional<qint32> BeamColor;
    std::optional<bool> SourceFill;
    std::optional<bool> PulsarFill;
    std::optional<qint32> ConstellationColor;

    bool operator==(const ColorScheme &) const = default;
};

struct ColorSchemeRead
{
    bool ok = false;
    // Why the file could not be taken ("Input past end of file" for an empty file,
    // "Type mismatch" for a flag that is none, "Overflow" for a colour beyond 32 bits).
    QString error;
    ColorScheme scheme;
};

// The items of a scheme's text, split as described above (not yet trimmed).
QStringList colorSchemeItems(const QString &text);
// Reads a scheme from its bytes (Windows-1252). An empty text is an error.
ColorSchemeRead parseColorScheme(const QByteArray &bytes);
// Reads a scheme file.
ColorSchemeRead readColorScheme(const QString &path);

// Sets the colours and flags the scheme names; the others keep their values.
void applyColorScheme(const ColorScheme &scheme, MainSettings &settings);

} // namespace SkyMap
