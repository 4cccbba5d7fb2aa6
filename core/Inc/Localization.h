// Localised text: by section, key and package in the current language's file.
#pragma once

#include "CoreTypes.h"

// The text in a temporary buffer; callers copy what they keep.
const TCHAR* Localize(const TCHAR* Section, const TCHAR* Key, const TCHAR* Package = TEXT("Core"),
	const TCHAR* LangExt = nullptr, UBOOL Optional = 0);
