/*
 * Holds the working state of the definition editor and moves it between the window, the settings
 * and definition files. The texts live in `controls`; beside them LongitudeWest keeps the
 * longitude as degrees west, and DisplayWest says whether the box shows it as west or as east.
 * Form_Load() starts an empty definition, loading fills `controls` from a file, and saving runs
 * CheckValues(), then fields(), then the write. That order is required, because CheckValues()
 * brings LongitudeWest up to date with the box and fields() writes that number. Methods that
 * change what is shown emit controlsChanged so that the window redraws.
 */
#include "telescopeeditor/TelescopeCreator.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "text/CheckedNumber.h"
#include "text/FileRoutines.h"
#include "text/LatLng.h"
#include "text/Misc.h"
#include "text/NumberText.h"

#include <QDir>

#include <cmath>
#include <utility>

namespace Telescope {

namespace {

const QString kSection = QStringLiteral("Settings");
const QString kDefinitionFilter = QStringLiteral("Telescope Definition File (*.TDF *.tdf)");
// The value by which the latitude and longitude parsers report unreadable text. It is a fixed mark
// and not a computed result, so it is compared exactly, and before any arithmetic is done on it.
constexpr double kMalformed = -999.0;

void say(const QString &text)
{
    Platform::prompter().message(text);
}

// Ignores case, so "dish.tdf" is not given a second extension.
bool endsInTdf(const QString &path)
{
    return path.toUpper().endsWith(QLatin1String(".TDF"));
}

// A port as the connection boxes take it: a whole number from 1 to 65535, nothing else.
bool isPort(const QString &text)
{
    const QString t = text.trimmed();
    // At most five characters, so toInt() below cannot overflow.
    if (t.isEmpty() || t.size() > 5)
        return false;
    for (const QChar c : t) {
        // Plain digits alone: toInt() would also take a sign, as in "+8080".
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const int port = t.toInt();
    // "99999" passes the length and digit tests and is refused here, as is "0".
    return port >= 1 && port <= 65535;
}

// Creates a folder the dialogs open in; a failure is passed over (the dialog then opens
// where it can).
void makeFolder(const QString &folder)
{
    QDir().mkpath(folder);
}

} // namespace

// Leaves `controls` at its initial values; the stored display side and the default password arrive
// with Form_Load().
TelescopeCreator::TelescopeCreator(const QString &settingsApp, QObject *parent)
    : QObject(parent), m_settingsApp(settingsApp)
{
}

QString TelescopeCreator::telescopesFolder()
{
    return Platform::programPath(QStringLiteral("Telescopes"));
}

QString TelescopeCreator::driversFolder()
{
    return Platform::binFolder() + QStringLiteral("/TelescopeDrivers");
}

// Discards whatever was being edited and starts a new definition, keeping just the user's choice
// of west or east from the settings.
void TelescopeCreator::Form_Load()
{
    controls = CreatorControls();
    // A new definition logs on with the password a control point starts with, unless the
    // operator types another.
    if (defaultPassword)
        controls.txtPW = defaultPassword();
    const QString stored = Platform::GetSetting(
        m_settingsApp, kSection, QString::fromLatin1(kDisplayWestKey), QStringLiteral("True"));
    // A setting that is missing or cannot be read as a flag means west.
    DisplayWest = FlagValue(stored).value_or(true);
    controls.cmdEW = DisplayWest ? QStringLiteral("W") : QStringLiteral("E");
    controls.txtLngToolTip =
        DisplayWest ? QStringLiteral("West Longitude") : QStringLiteral("East Longitude");
    // A new opening shows an empty longitude box, and an empty box means 0: no longitude
    // of an earlier definition is written unseen.
    LongitudeWest = 0.0;
    emit controlsChanged();
}

void TelescopeCreator::DisplayLongitude()
{
    controls.txtLng = LatLng::FormatLngDMS(DisplayWest ? LongitudeWest : 360.0 - LongitudeWest);
    emit controlsChanged();
}

// Reads the box as degrees west without storing the result, or returns nullopt when the text is
// malformed. `report` decides whether the user is told, so callers that pass true need no message
// of their own.
std::optional<double> TelescopeCreator::typedLongitude(bool report)
{
    QString text = controls.txtLng;
    const double v = LatLng::ParseLng(text);
    // Tested before the conversion: on the east side -999 would become 1359 and no longer be
    // recognised.
    if (v == kMalformed) {
        if (report)
            say(QStringLiteral("Error in Longitude format."));
        return std::nullopt;
    }
    // The same subtraction as in DisplayLongitude() undoes it: 284.5 typed as east gives 75.5
    // west.
    return DisplayWest ? v : 360.0 - v;
}

// Stops at the first box that fails, after telling the user why. It also has a lasting effect:
// LongitudeWest takes the value of the box, and keeps it even when a later test fails.
bool TelescopeCreator::CheckValues()
{
    if (!Misc::TrimBlanks(controls.txtLat).isEmpty()) {
        QString text = controls.txtLat;
        // The main program reads no latitude beyond the poles: a decimal one is checked too.
        const double latitude = LatLng::ParseLat(text);
        // Written as a negated "<=" so that a value that is not a number is refused too; 90 and
        // -90 pass.
        if (latitude == kMalformed || !(std::fabs(latitude) <= 90.0)) {
            say(QStringLiteral("Error in Latitude format."));
            return false;
        }
    }
    if (!Misc::TrimBlanks(controls.txtLng).isEmpty()) {
        const auto lng = typedLongitude(true);
        if (!lng)
            return false;
        // The limit applies to the converted value: with east shown, -10 becomes 370 west and is
        // refused.
        if (!(std::fabs(*lng) <= 360.0)) {
            say(QStringLiteral("Error in Longitude format."));
            return false;
        }
        LongitudeWest = *lng;
    } else {
        LongitudeWest = 0.0;
    }
    // What the main program or the control point refuses to read is not written: each
    // box within the range its reader takes (a blank box reads 0).
    const struct
    {
        // A reference into `controls`, so the table copies no text; it is used up before this
        // method returns.
        const QString &text;
        NumberField field;
    } boxes[] = {
        {controls.txtAZErr, {u"AZERR", 0.0, 360.0}},
        {controls.txtELerr, {u"ELERR", 0.0, 360.0}},
        {controls.txtELmin, {u"ELMIN", -90.0, 90.0}},
        {controls.txtELrange, {u"ELRANGE", 0.0, 180.0}},
        {controls.txtAZmin, {u"AZMIN", -360.0, 360.0}},
        {controls.txtAZrange, {u"AZRANGE", 0.0, 720.0}},
        {controls.txtEWBW, {u"EWBW", 0.0, 360.0}},
        {controls.txtNSBW, {u"NSBW", 0.0, 360.0}},
        {controls.txtAZTimeOut, {u"AZTIMEOUT", 0.0, 86400.0}},
        {controls.txtELTimeout, {u"ELTIMEOUT", 0.0, 86400.0}},
        {controls.txtParkAZ, {u"PARKAZ", -360.0, 720.0}},
        {controls.txtParkEL, {u"PARKEL", -90.0, 180.0}},
        {controls.txtCommandDelay, {u"DELAY", 0.0, 86400000.0}},
    };
    for (const auto &box : boxes) {
        QString why;
        if (!ReadNumberField(box.text, box.field, &why)) {
            say(why);
            return false;
        }
    }
    // The name is not one of the saved fields. It serves to propose a file name, and loading takes
    // it back from the name of the file.
    if (Misc::TrimBlanks(controls.txtTelescopeName).isEmpty()) {
        say(QStringLiteral("You must have a telescope name designated before saving."));
        emit focusTelescopeName();
        return false;
    }
    // Unlike the number boxes above, a blank port is refused.
    if (!isPort(controls.txtPort)) {
        say(QStringLiteral("The Remote Port must be a whole number from 1 to 65535."));
        return false;
    }
    return true;
}

// Collects what a definition file stores. Most boxes pass as typed, so this must follow a
// successful CheckValues().
Definition::Fields TelescopeCreator::fields() const
{
    const CreatorControls &c = controls;
    Definition::Fields f;
    f.ALLOWAZFLIP = c.chkFlip;
    f.AZERR = c.txtAZErr;
    f.ELERR = c.txtELerr;
    f.ELMIN = c.txtELmin;
    f.EWBW = c.txtEWBW;
    f.NSBW = c.txtNSBW;
    f.ELRANGE = c.txtELrange;
    f.AZMIN = c.txtAZmin;
    f.AZRANGE = c.txtAZrange;
    // Option 0 is written as 1; option 1 and no choice (-1) are both written as 2. Loading turns 1
    // into option 0 and any other number into option 1, so an unchosen sequence comes back as the
    // second option.
    f.MOTORSEQUENCE = c.OptSequence == 0 ? 1 : 2;
    f.AZTIMEOUT = c.txtAZTimeOut;
    f.ELTIMEOUT = c.txtELTimeout;
    QString lat = c.txtLat;
    f.LATITUDE = LatLng::ParseLat(lat);
    // West degrees whichever side is displayed, so the file does not depend on the user's W/E
    // setting.
    f.LONGITUDE = LongitudeWest;
    f.PARKAZ = c.txtParkAZ;
    f.PARKEL = c.txtParkEL;
    f.DEVICEINI = c.txtDeviceINI;
    f.DELAY = c.txtCommandDelay;
    f.DRIVER = c.txtDriver;
    f.ISDDE = c.chkDDE;
    f.IP = c.txtIP;
    f.PORT = c.txtPort;
    f.PW = c.txtPW;
    f.SHUTDOWN = c.chkUnloadCP;
    f.ISREMOTE = c.chkRemote;
    f.MOVEUSINGRADEC = c.chkMoveUsingRadec;
    f.CANTRACK = c.chkCanTrack;
    return f;
}

// An empty path ends silently; a failed check ends with the message CheckValues() has shown,
// before the file is touched.
void TelescopeCreator::SaveTelescope(const QString &path)
{
    if (path.isEmpty())
        return;
    if (!CheckValues())
        return;
    QString target = Misc::TrimBlanks(path);
    // "dish" becomes "dish.TDF", while "dish.tdf" stays as it is.
    if (!endsInTdf(target))
        target += QStringLiteral(".TDF");
    QString error;
    if (!Definition::save(target, fields(), &error)) {
        say(QStringLiteral("There was an error saving: ") + target + QStringLiteral("\r\n\r\n") +
            error);
        return;
    }
    say(QStringLiteral("Saved: ") + target);
}

void TelescopeCreator::LoadTelescopeDefinition(const QString &path)
{
    QString source = path;
    if (!endsInTdf(source))
        source += QStringLiteral(".TDF");
    // Counts the extension: an empty path has become ".TDF", four characters, and is dropped
    // without a message.
    if (source.size() < 6)
        return;

    auto fail = [&](const QString &why) {
        say(QStringLiteral("There was an error loading: ") + source + QStringLiteral("\r\n\r\n") +
            why + QStringLiteral("\r\n\r\nDriver: "));
    };
    QList<KeyItem> items;
    QString error;
    if (!Definition::readKeyItems(source, &items, &error)) {
        fail(error);
        return;
    }

    // The whole file is taken into a copy first: a value that does not convert leaves
    // every box as it was.
    CreatorControls c = controls;
    // Kept aside until the loop is done, because LongitudeWest is not part of the copy and must
    // not change if a later item fails.
    std::optional<double> longitude;
    std::optional<QString> longitudeText;
    // Items apply in file order, so a repeated key ends with its last value, and a key the file
    // lacks leaves its box as it was before loading. Number texts are taken as written; their
    // ranges are tested on saving.
    for (const KeyItem &item : items) {
        const QString &key = item.key;
        const QString &value = item.value;
        // Changes the box only for a valid state; otherwise it leaves the reason in `error` for
        // the report at the end of the loop body.
        auto checkBox = [&](int &box) {
            const auto state = Definition::checkBoxState(value);
            if (!state) {
                error = key + QStringLiteral(" = ") + value + QStringLiteral(" is not 0, 1 or 2.");
                return false;
            }
            box = *state;
            return true;
        };
        bool ok = true;
        if (key == QLatin1String("ALLOWAZFLIP")) {
            const auto flag = FlagValue(value);
            if (flag)
                c.chkFlip = *flag;
            else {
                error =
                    key + QStringLiteral(" = ") + value + QStringLiteral(" is not True or False.");
                ok = false;
            }
        } else if (key == QLatin1String("EWBW"))
            c.txtEWBW = value;
        else if (key == QLatin1String("NSBW"))
            c.txtNSBW = value;
        else if (key == QLatin1String("AZERR"))
            c.txtAZErr = value;
        else if (key == QLatin1String("ELERR"))
            c.txtELerr = value;
        else if (key == QLatin1String("ELMIN"))
            c.txtELmin = value;
        else if (key == QLatin1String("ELRANGE"))
            c.txtELrange = value;
        else if (key == QLatin1String("AZMIN"))
            c.txtAZmin = value;
        else if (key == QLatin1String("AZRANGE"))
            c.txtAZrange = value;
        else if (key == QLatin1String("AZTIMEOUT"))
            c.txtAZTimeOut = value;
        else if (key == QLatin1String("ELTIMEOUT"))
            c.txtELTimeout = value;
        else if (key == QLatin1String("PARKAZ"))
            c.txtParkAZ = value;
        else if (key == QLatin1String("PARKEL"))
            c.txtParkEL = value;
        else if (key == QLatin1String("DEVICEINI"))
            c.txtDeviceINI = value;
        else if (key == QLatin1String("DELAY"))
            c.txtCommandDelay = value;
        else if (key == QLatin1String("DRIVER"))
            c.txtDriver = value;
        else if (key == QLatin1String("IP"))
            c.txtIP = value;
        else if (key == QLatin1String("PORT"))
            c.txtPort = value;
        else if (key == QLatin1String("PW"))
            c.txtPW = value;
        else if (key == QLatin1String("MOTORSEQUENCE"))
            c.OptSequence = LeadingNumber(value) == 1.0 ? 0 : 1;
        else if (key == QLatin1String("LATITUDE") || key == QLatin1String("LONGITUDE")) {
            // A number past every double stays in its box as written (it read 0), where the
            // box's own check refuses it on saving, as any other value out of range.
            bool tooLarge = false;
            const double v = LeadingNumber(value, &tooLarge);
            if (key == QLatin1String("LATITUDE"))
                c.txtLat = tooLarge ? value : LatLng::FormatLatDMS(v);
            else if (tooLarge)
                longitudeText = value;
            else
                longitude = v;
        } else if (key == QLatin1String("ISDDE"))
            ok = checkBox(c.chkDDE);
        else if (key == QLatin1String("SHUTDOWN"))
            ok = checkBox(c.chkUnloadCP);
        else if (key == QLatin1String("ISREMOTE"))
            ok = checkBox(c.chkRemote);
        else if (key == QLatin1String("MOVEUSINGRADEC"))
            ok = checkBox(c.chkMoveUsingRadec);
        else if (key == QLatin1String("CANTRACK"))
            ok = checkBox(c.chkCanTrack);
        // "TRACKINC" and every other key: nothing to show.
        if (!ok) {
            // `c` is dropped here, and neither `controls` nor LongitudeWest has been touched.
            fail(error);
            return;
        }
    }

    QString name = FileRoutines::FileNameOnly(source);
    if (endsInTdf(name))
        name.chop(4);
    c.txtTelescopeName = name;
    // From here on nothing can fail, so the copy replaces the live values and the longitude
    // follows.
    controls = c;
    if (longitude) {
        LongitudeWest = *longitude;
        controls.txtLng = LatLng::FormatLngDMS(DisplayWest ? LongitudeWest : 360.0 - LongitudeWest);
    }
    // Comes after the number, so the text wins if the file gave both. LongitudeWest is not set
    // from it; CheckValues() reads the box again before a save.
    if (longitudeText)
        controls.txtLng = *longitudeText;
    emit controlsChanged();
}

void TelescopeCreator::cmdLoad_Click()
{
    const QString folder = telescopesFolder();
    makeFolder(folder);
    const QString chosen = Platform::prompter().openFileName(
        QStringLiteral("Load Telescope Definition File"), folder, kDefinitionFilter);
    if (chosen.isEmpty())
        return;
    LoadTelescopeDefinition(chosen);
}

// The values are checked after the file has been chosen, in SaveTelescope(); a blank name still
// opens the dialog, with "*.TDF" proposed.
void TelescopeCreator::cmdSave_Click()
{
    const QString folder = telescopesFolder();
    makeFolder(folder);
    const QString name = Misc::TrimBlanks(controls.txtTelescopeName);
    const QString proposed =
        name.isEmpty() ? QStringLiteral("*.TDF") : name + QStringLiteral(".TDF");
    const QString chosen = Platform::prompter().saveFileName(
        QStringLiteral("Save Telescope Definition File"), folder, kDefinitionFilter, proposed);
    if (chosen.isEmpty())
        return;
    SaveTelescope(chosen);
}

void TelescopeCreator::cmdBrowse_Click()
{
    // The drivers are programs beside the running ones; that folder is not ours to
    // create, so the dialog opens wherever it can when it is missing.
    const QString chosen = Platform::prompter().openFileName(
        QStringLiteral("Select Telescope Driver File"), driversFolder(),
        QStringLiteral("Telescope Driver File (*)"));
    if (chosen.isEmpty())
        return;
    // The driver is kept by name without its folder: "Rotor.exe" is stored as "Rotor". The length
    // test keeps a file called just ".exe" from becoming an empty name.
    QString name = FileRoutines::FileNameOnly(chosen);
    if (name.size() > 4 && name.toUpper().endsWith(QLatin1String(".EXE")))
        name.chop(4);
    controls.txtDriver = name;
    emit controlsChanged();
}

// Switches the side on which the longitude is shown while the place stays the same. The box must
// be read first, under the old DisplayWest: 75.5 on the west side is stored as 75.5 and shown as
// 284.5 on the east side. Malformed text leaves button, box and setting unchanged.
void TelescopeCreator::cmdEW_Click()
{
    const auto lng = typedLongitude(true);
    if (!lng)
        return;
    LongitudeWest = *lng;
    // DisplayWest still holds the old side here, so each branch sets the labels of the opposite
    // one.
    if (DisplayWest) {
        controls.cmdEW = QStringLiteral("E");
        controls.txtLngToolTip = QStringLiteral("East Longitude");
    } else {
        controls.cmdEW = QStringLiteral("W");
        controls.txtLngToolTip = QStringLiteral("West Longitude");
    }
    // Flipped before DisplayLongitude(), which formats for the new side and whose signal also
    // brings the new caption and tooltip to the window.
    DisplayWest = !DisplayWest;
    DisplayLongitude();
    Platform::SaveSetting(m_settingsApp, kSection, QString::fromLatin1(kDisplayWestKey),
                          DisplayWest ? QStringLiteral("True") : QStringLiteral("False"));
}

// Checks the format and leaves the text as typed; the limit of 90 degrees is applied on saving.
void TelescopeCreator::txtLat_Enter()
{
    QString text = controls.txtLat;
    if (LatLng::ParseLat(text) == kMalformed)
        say(QStringLiteral("Error in Latitude format."));
}

// Stores the typed value and rewrites the box in the standard notation, for the side now shown;
// malformed text stays for the user to correct.
void TelescopeCreator::txtLng_Enter()
{
    const auto lng = typedLongitude(true);
    if (!lng)
        return;
    LongitudeWest = *lng;
    DisplayLongitude();
}

} // namespace Telescope
