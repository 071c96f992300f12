/*
 * Turns a colour scheme into text in two forms: the bytes of a scheme file beside a background
 * picture, and single entries in the program's settings. Both use the same two formatters, so
 * colours and fills look alike in either place. The file name comes from the picture's name, and
 * the bytes are built completely before the file is replaced.
 */
#include "dialogs/ColorScheme.h"

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/SettingsStore.h"

#include <utility>
#include <vector>

namespace {

// Signed decimal, so a system colour, which has the top bit set, comes out negative.
QString colorText(qint32 number)
{
    return QString::number(number);
}

QString flagText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

namespace ColorSchemeFile {

// The count is of characters, not of a real extension: "gif" gives just "CLR", and a two-letter
// name gives an empty result.
QString fileNameFor(const QString &backgroundFile)
{
    const QString name = backgroundFile.trimmed();
    if (name.size() < 3)
        return {};
    return name.left(name.size() - 3) + QStringLiteral("CLR");
}

// The order of the items is the order of the lines in the file; it differs from the order in which
// save stores the same keys.
QByteArray fileBytes(const ColorScheme &s, const QString &backgroundFile)
{
    const std::vector<std::pair<const char *, QString>> items{
        {"SourceColor", colorText(s.SourceColor)},
        {"PulsarColor", colorText(s.PulsarColor)},
        {"SourceFill", flagText(s.SourceFill)},
        {"PulsarFill", flagText(s.PulsarFill)},
        {"GridColor", colorText(s.GridColor)},
        {"HorizonColor", colorText(s.HorizonColor)},
        {"MeridianColor", colorText(s.MeridianColor)},
        {"GalacticEquatorColor", colorText(s.GalacticEquatorColor)},
        {"EclipticColor", colorText(s.EclipticColor)},
        {"BlankScreenColor", colorText(s.BlankScreenColor)},
        {"BeamColor", colorText(s.BeamColor)},
        {"ConstellationColor", colorText(s.ConstellationColor)},
    };
    // The name line is one item of the file: a line break would end it and a comma
    // split it, and a piece such as ",SourceColor=255" would then read as a colour. Line
    // breaks become blanks (as in the observer file), double quotes apostrophes, and a
    // name with a comma is written quoted, which the reader takes whole.
    QString name = backgroundFile.trimmed();
    // The pair goes first; replacing CR and LF singly would leave two blanks for one line break.
    name.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    name.replace(QLatin1Char('\r'), QLatin1Char(' '));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Done before the quoting below, so the only double quotes in the line are the enclosing pair.
    name.replace(QLatin1Char('"'), QLatin1Char('\''));
    QString first = QStringLiteral("Color Scheme for ") + name;
    // The quotes enclose the whole item, prefix included: a,b.gif gives "Color Scheme for a,b.gif"
    // in quotes.
    if (first.contains(QLatin1Char(',')))
        first = QLatin1Char('"') + first + QLatin1Char('"');
    QString text = first + QStringLiteral("\r\n");
    for (const auto &[key, value] : items)
        text += QString::fromLatin1(key) + QStringLiteral(" = ") + value + QStringLiteral("\r\n");
    return Platform::Cp1252::encode(text);
}

bool write(const QString &path, const ColorScheme &scheme, const QString &backgroundFile,
           QString *error)
{
    return Platform::writeFileAtomically(path, fileBytes(scheme, backgroundFile), error);
}

} // namespace ColorSchemeFile

namespace ColorDefaults {

// Stores each value with its own call, so the twelve entries aren't replaced as one unit the way
// the scheme file is.
void save(const ColorScheme &s)
{
    const QString app = QStringLiteral("Horizel1");
    const QString section = QStringLiteral("Settings");
    const auto put = [&](const char *key, const QString &value) {
        Platform::SaveSetting(app, section, QString::fromLatin1(key), value);
    };
    put("GridColor", colorText(s.GridColor));
    put("BeamColor", colorText(s.BeamColor));
    put("PulsarColor", colorText(s.PulsarColor));
    put("SourceColor", colorText(s.SourceColor));
    put("PulsarFill", flagText(s.PulsarFill));
    put("SourceFill", flagText(s.SourceFill));
    put("HorizonColor", colorText(s.HorizonColor));
    put("GalacticEquatorColor", colorText(s.GalacticEquatorColor));
    put("MeridianColor", colorText(s.MeridianColor));
    put("EclipticColor", colorText(s.EclipticColor));
    put("BlankScreenColor", colorText(s.BlankScreenColor));
    put("ConstellationColor", colorText(s.ConstellationColor));
}

} // namespace ColorDefaults
