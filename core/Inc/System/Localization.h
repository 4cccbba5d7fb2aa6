// Localised text: by section, key and package in the current language's file
// ("Core.int"), falling back to the international language "int" and then to a
// visible placeholder "<?lang?Package.Section.Key?>".
#pragma once

#include "core/Base/CoreTypes.h"

class FString;

// The text in a temporary buffer; callers copy what they keep. Before start-up
// completes (or without a configuration cache) the key itself. DataFolder looks
// in "..\Data\System\<Package>.<lang>" instead of "<Package>.<lang>".
const TCHAR* Localize(const TCHAR* Section, const TCHAR* Key, const TCHAR* Package = TEXT("Core"),
	const TCHAR* LangExt = nullptr, UBOOL Optional = 0, UBOOL DataFolder = 0);
// The same into Result (emptied first).
void LocalizeToString(const TCHAR* Section, const TCHAR* Key, FString& Result, const TCHAR* Package = TEXT("Core"),
	const TCHAR* LangExt = nullptr, UBOOL Optional = 0, UBOOL DataFolder = 0);
const TCHAR* LocalizeAnsi(const ANSICHAR* Section, const ANSICHAR* Key, const TCHAR* Package = TEXT("Core"),
	const TCHAR* LangExt = nullptr, UBOOL Optional = 0, UBOOL DataFolder = 0);

// Fixed sections "Errors", "Progress", "Query" and "General".
const TCHAR* LocalizeError(const TCHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);
const TCHAR* LocalizeProgress(const TCHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);
const TCHAR* LocalizeQuery(const TCHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);
const TCHAR* LocalizeGeneral(const TCHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);
const TCHAR* LocalizeError(const ANSICHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);
const TCHAR* LocalizeProgress(const ANSICHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);
const TCHAR* LocalizeQuery(const ANSICHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);
const TCHAR* LocalizeGeneral(const ANSICHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);

// The current language extension ("int" at first), kept by the object system.
const TCHAR* appGetLanguage();
// Ignores an empty text, the current language and an over-long one (with an error).
void appSetLanguage(const TCHAR* LangExt);
// Called after the language changed; the object system reloads its objects'
// localised values here.
extern void (*GLanguageChanged)();
