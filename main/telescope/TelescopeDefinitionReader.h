#pragma once
// How the main window reads a telescope definition: the keys it takes into its
// telescope settings, and the values that must convert for the file to count as read.
#include "telescope/TelescopeSettings.h"

#include <QString>

namespace Horizel {

// The password a definition without "PW" gives: the setting "DefaultControlPW" (default
// "QUORL", the control point's own default), kept in the per-user secret store. A value
// left in the clear in the settings file counts and moves to the store.
QString DefaultControlPassword();
// Stores the default control password; false when the store cannot be written.
bool SaveDefaultControlPassword(const QString &password);

// Reads the definition at `path` into `telescope`.
//
// First the presets: port 5566, address "127.0.0.1" and `defaultPassword`. Then the
// keys (case-blind; a key given twice keeps its last value): NAME, IP, PW as text (an
// empty PW keeps the preset);
// PORT as a whole number from 1 to 65535; ISDDE and DDE, SHUTDOWN and
// NONPOSITIONREPORTING as flags ("True"/"False" or a number); ISREMOTE true when its
// number is not 0; LATITUDE, LONGITUDE, EWBW, NSBW as numbers. ALLOWAZFLIP must read as
// a flag and MOTORSEQUENCE as a 16-bit number, though the main window uses neither;
// every other key is ignored. A definition without NAME is named after its file
// (Dish.tdf gives Dish), and TelescopeFile becomes `path`.
//
// The file is read whole before anything is taken: a file that cannot be read, an empty
// file or a value that does not convert leaves `telescope` with the presets alone and
// gives false with `error` saying why.
bool ReadTelescopeDefinition(const QString &path, const QString &defaultPassword,
                             TelescopeSettings &telescope, QString *error);

} // namespace Horizel
