// Map names: the name without its map file extension, and the rules a name
// from a travel or a catalogue must follow to name a file under the maps folder.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"

// The text without its last four characters when it contains ".vtm" or the
// configured map extension (Extension, with or without its dot; none for ".vtm" only),
// compared ignoring case; otherwise the text unchanged.
FString appMapNameWithoutExtension(const TCHAR* MapText, const TCHAR* Extension);

// A name that stays under the folder it is looked up in: not empty, not
// absolute, no drive letter, no ".." component, no leading dot.
UBOOL appIsSafeRelativeName(const TCHAR* Name);
// A plain file or folder name: safe as above and without any separator.
UBOOL appIsPlainName(const TCHAR* Name);
