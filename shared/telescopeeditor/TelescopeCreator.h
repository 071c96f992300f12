#pragma once
// The logic of the telescope definition editor: what its boxes hold, the checks before a
// save, the east/west display of the longitude, and loading and saving definitions.
// FormTelescopeCreator shows `controls` and forwards the user's actions here; tests drive
// this class directly with scripted prompts.
//
// A program keeps one editor for its whole run and calls Form_Load at every opening,
// which gives the boxes their initial texts and reads the display mode from the
// settings. Loading a file changes the boxes only; nothing is written until a save, and
// every save rewrites the whole file.
#include "telescope/TelescopeDefinition.h"

#include <QObject>
#include <QString>

#include <functional>

namespace Telescope {

// What the editor's controls hold. Check-box states are 0 clear, 1 ticked, 2 greyed
// (only a file can make a box greyed).
struct CreatorControls
{
    bool chkFlip = false;
    QString txtAZErr = QStringLiteral("1");
    QString txtELerr = QStringLiteral("1");
    QString txtELmin = QStringLiteral("0");
    QString txtEWBW;
    QString txtNSBW;
    QString txtELrange = QStringLiteral("90");
    QString txtAZmin = QStringLiteral("0");
    QString txtAZrange = QStringLiteral("360");
    // The chosen option of the frame "Move Sequence": 0 "AZ then EL", 1 "EL then AZ",
    // -1 none yet (a new definition; it is saved as "EL then AZ").
    int OptSequence = -1;
    QString txtAZTimeOut = QStringLiteral("1");
    QString txtELTimeout = QStringLiteral("1");
    QString txtLat;
    QString txtLng;
    QString txtParkAZ = QStringLiteral("180");
    QString txtParkEL = QStringLiteral("90");
    QString txtDeviceINI;
    QString txtCommandDelay = QStringLiteral("0");
    QString txtDriver;
    int chkDDE = 0;
    QString txtIP = QStringLiteral("127.0.0.1");
    // The control point's own default port: a port box never starts at 0.
    QString txtPort = QStringLiteral("5566");
    QString txtPW;
    int chkUnloadCP = 0;
    int chkRemote = 0;
    int chkMoveUsingRadec = 0;
    int chkCanTrack = 0;
    // Proposes the file name and shows the name of a loaded file; not written.
    QString txtTelescopeName;
    // "W" or "E": the longitude convention the box shows.
    QString cmdEW = QStringLiteral("W");
    QString txtLngToolTip = QStringLiteral("West Longitude");
};

class TelescopeCreator : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kCaption = "Horizel Telescope Definition Creator";
    // The setting that keeps the display mode, in section "Settings".
    static constexpr const char *kDisplayWestKey = "TelescopeCreatorDisplayWest";

    // `settingsApp`: the application name under which the showing program keeps its
    // settings.
    explicit TelescopeCreator(const QString &settingsApp = QStringLiteral("Horizel1"),
                              QObject *parent = nullptr);

    CreatorControls controls;
    // The password box's text at every opening: the showing program's default control
    // point password (unset: empty).
    std::function<QString()> defaultPassword;
    // True while the longitude box shows a west longitude.
    bool DisplayWest = true;
    // The site longitude as it will be written: degrees, west positive.
    double LongitudeWest = 0.0;

    // The window opens: boxes to their initial texts (the password box the default
    // password), the display mode from the settings.
    void Form_Load();

    // Buttons and keys.
    void cmdLoad_Click();
    void cmdSave_Click();
    void cmdBrowse_Click();
    void cmdEW_Click();
    // Enter in the latitude and in the longitude box.
    void txtLat_Enter();
    void txtLng_Enter();

    // Writes the definition to `path` (".TDF" is added when missing) after CheckValues;
    // reports "Saved: " and the path, or why it failed. Nothing without a path.
    void SaveTelescope(const QString &path);
    // Reads `path` (".TDF" is added when missing) into the boxes; the name box then shows
    // the file's name. A file that cannot be read, or a value that does not convert (a
    // flag that is not one, a check-box number other than 0, 1 or 2), is reported and
    // changes nothing.
    void LoadTelescopeDefinition(const QString &path);
    // True when the entries may be saved; otherwise shows why and returns false. Takes the
    // longitude box into LongitudeWest (an empty box gives 0).
    bool CheckValues();
    // The longitude box from LongitudeWest in the current display mode.
    void DisplayLongitude();

    // What a save writes for the current boxes (after CheckValues has taken the
    // longitude).
    Definition::Fields fields() const;

    // The folders the dialogs open in.
    static QString telescopesFolder();
    static QString driversFolder();

signals:
    // `controls` changed; the window shows them again.
    void controlsChanged();
    // The name box should take the focus.
    void focusTelescopeName();

private:
    // The longitude typed in the box, west positive; nullopt (after the message) when
    // malformed. An empty box gives 0 in west display.
    std::optional<double> typedLongitude(bool report);

    QString m_settingsApp;
};

} // namespace Telescope
