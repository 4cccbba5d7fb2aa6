// Where the system and user ini files live, and their seeding from the
// defaults shipped beside the program when they are missing.
#pragma once

#include "core/Base/CoreTypes.h"

// INI= and USERINI= from the command line, else the files in the common data folder.
void appResolveIniNames(const TCHAR* CmdLine);
const TCHAR* appGetSystemIniName();
const TCHAR* appGetUserIniName();
// "Glasshollow3DefaultUser_azerty.ini" when Settings.ini selects the Azerty keyboard, else "Glasshollow3DefaultUser.ini".
const TCHAR* appGetDefaultUserIniName();
// Seeds each missing ini file from its default; a missing or empty default writes nothing.
void appSeedIniFiles();

// The same steps against an explicit program folder (ending in a separator).
const TCHAR* appGetDefaultUserIniNameIn(const TCHAR* ProgramFolder);
void appSeedIniFilesIn(const TCHAR* ProgramFolder);
// Copies one default file to Target. False when nothing was written.
UBOOL appSeedIniFile(const TCHAR* Target, const TCHAR* DefaultName, const TCHAR* ProgramFolder);
