#pragma once
// Reading and writing the main program's settings (application "Horizel1", sections
// "Settings" and "StartUpPosition"). Every key is read with its default and in a trap of
// its own: a value that cannot be taken (a flag that is neither "True", "False" nor a
// number, an integer out of range) leaves only its own variable as it was.
#include "settings/DisplayOptions.h"
#include "settings/MainSettings.h"
#include "views/ViewRecord.h"

#include <QString>

namespace SettingsIO {

// The program's default labels file.
QString defaultLabelsPath();
// A default path of the program: the program folder followed by `relative`.
QString programDefaultPath(const QString &relative);

// Reads every start-up option and loads what the options name (telescope, observer,
// horizon, background and colours, default labels, catalogues) through the host, then
// copies the layer flags, pulsar filters and observer into the current view and
// updates the menu checks. Runs at start-up and on "&Load Settings"; each step traps
// its own failure and the later steps still run.
void GetDefaults(DisplayOptions &options);

// "&Save Settings": writes the keys the command owns and the default labels file (the
// whole current view). A failure of the labels file is shown and keeps the old file.
void SaveDefaults(DisplayOptions &options);

// Reads the colour keys and sets the map picture's background colour. Redraws nothing.
void GetColorDefaults(MainSettings &settings, OptionsHost &host);

// Reads the six strip-chart task defaults. The password comes from the per-user secret
// store, the strip-chart program's factory password while none was ever stored; a plain
// password still found in the settings file is taken, moved into the secret store and
// removed from the file.
void LoadTMdefaults(MainSettings &settings);
// Stores the strip-chart password default in the secret store (never in the settings
// file); an empty password is kept as empty. False when the secret store refused it.
bool SaveTMdefaultPW(const QString &password);
// The strip-chart program's factory administration password: the per-user secret
// "TrendmillFactoryPW", "ECBFDA47" while none is stored.
QString StripChartFactoryPassword();

// Writes one key of section "Settings" at once.
void saveSetting(const QString &key, const QString &value);
QString getSetting(const QString &key, const QString &defaultValue);

} // namespace SettingsIO
