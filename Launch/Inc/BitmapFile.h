// Reading a Windows bitmap file (".bmp") into a device-independent bitmap.
#pragma once

#include "core/Base/CoreTypes.h"
#include "platform/win32/Win32Bitmaps.h"

// Uncompressed 1-, 4-, 8-, 24- and 32-bit files, bottom-up or top-down. None
// (with Width and Height 0) when the file cannot be read or is malformed.
plat::HBITMAP LoadBitmapFile(const TCHAR* Filename, INT& Width, INT& Height);
// The same over bytes in memory.
plat::HBITMAP LoadBitmapBytes(const BYTE* Data, SIZE_T Size, INT& Width, INT& Height);
