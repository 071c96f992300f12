#pragma once
// The writable program folder that holds every data folder (Catalog, Stars, Views, ...):
// $HORIZEL_HOME when set, else $XDG_DATA_HOME/Horizel (~/.local/share/Horizel).
// On first use it is seeded from the installed default data.
#include <QString>

namespace Platform {

// Absolute path of the program folder, created and seeded on first call. No trailing "/".
QString programFolder();
// programFolder() + "/" + relative (relative may use "\" as in stored names).
QString programPath(const QString &relative);
// Where the installed default data lives: $HORIZEL_DATA_DIR, else <bin>/../share/horizel.
QString defaultDataFolder();
// The folder of the running programs (HL_Control_Point_1, Updater, TelescopeDrivers/):
// $HORIZEL_BIN_DIR when set, else the folder of the running executable.
QString binFolder();
// Why the program folder cannot be used (it cannot be made, or not written into), for
// the user; empty when it can. Found when the folder is first made and at every seeding.
QString programFolderProblem();
// Copies default data files that the program folder lacks (never overwrites).
// Returns false and an error text when a copy fails.
bool seedProgramFolder(QString *error = nullptr);
// Forgets the cached folder so the next call re-reads the environment (tests).
void resetProgramFolderCache();

} // namespace Platform
