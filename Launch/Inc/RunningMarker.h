// The crash marker "Running.ini" in the local data folder: written while the
// game runs, removed at a normal exit. Found at start-up with its process
// gone, it means the last run crashed, and the system ini is reset.
#pragma once

#include "core/Base/CoreTypes.h"

enum ERunningMarkerResult
{
	MARKER_None,           // no marker: the last run ended normally
	MARKER_StaleReset,     // the marker's process is gone: the system ini was deleted
	MARKER_OtherInstance,  // the marker's process still runs: nothing was touched
};

class FFileManager;

// Runs before appInit, on the file manager appInit will be given: starts it
// with the program's folder as its default directory, then looks for the
// marker through it.
ERunningMarkerResult CheckRunningMarker(FFileManager& FileManager);
// Records this process in the marker. False when it could not be written.
UBOOL WriteRunningMarker();
// Removes the marker when it is this process's own.
UBOOL RemoveRunningMarker();

// The marker's and the system ini's full paths; false when the folders are unknown.
UBOOL appGetRunningMarkerPath(TCHAR* Path, INT Count);
UBOOL appGetCrashResetIniPath(TCHAR* Path, INT Count);
