// One number that changes when a package or any package it imports is saved
// with another file version or found under another file name.
#pragma once

#include "core/Base/CoreTypes.h"

// The reflected CRC-32 of "%s%d" (file name, low 16 bits of the file version)
// for the package, then for the package behind each of its import entries,
// over the low byte of each character. 0 when the package cannot be opened;
// an import whose package has no file adds nothing.
DWORD appPackageVersionChecksum(const TCHAR* PackageFile);
