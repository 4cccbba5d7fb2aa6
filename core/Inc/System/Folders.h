// The game's folders: the common and local data folders, documents, the program's folder.
#pragma once

#include "core/Base/CoreTypes.h"

UBOOL appGetGameDataFolder(TCHAR* Path, INT PathCount, INT Folder);
enum { FOLDER_CommonAppData = 0, FOLDER_LocalAppData = 1, FOLDER_Documents = 2 };
UBOOL appGetCommonDataFolder(TCHAR* Path, INT PathCount);
UBOOL appGetLocalDataFolder(TCHAR* Path, INT PathCount);
// The program's folder, ending in a separator.
const TCHAR* appBaseDir();
