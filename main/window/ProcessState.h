#pragma once
// Values shared by every main window of the process: the version text and whether the
// first window has drawn its tag. The real-time flag, the observer's place and zone and
// whether times are shown as local time are the sky map's process-wide values
// (SkyMap::sharedState()), which every main window and its map share.
#include <QString>

struct ProcessState
{
    // "major.minor.revision", composed at each window's start-up.
    QString VersionText;
    // Set once the first main window of the process has taken the tag "main_000000".
    bool FirstWindowCreated = false;
    // The user has been told that the program folder cannot be made or written.
    bool ProgramFolderProblemShown = false;
};

// The one instance of the process.
ProcessState &processState();
// Puts every value back to its start (tests start each case from a fresh process state).
void resetProcessState();
