// Where a package's file is: found by name through the search paths.
#pragma once

#include "core/Base/CoreTypes.h"

// True with the file's name in Out when a package named In is found: In as it
// is, then each search pattern of the system object's Paths, then (with a
// Guid) the cache. A name with a folder, a drive or ".." is never looked up.
UBOOL appFindPackageFile(const TCHAR* In, const DWORD* Guid, TCHAR* Out, INT OutCount);
