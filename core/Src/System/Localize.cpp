/*
 * Finds translated texts by section and key in one file per package and language, read through the
 * config cache. LookUp tries the wanted language and then "int"; Localize returns its result in a
 * ring buffer, and LocalizeToString puts it into the caller's string. The other functions fix the
 * section or widen ANSI arguments and end up in Localize. Until the program has started and a
 * config exists, the key itself stands in for the text.
 */
#include "core/System/Localization.h"
#include "core/Base/CharFunctions.h"
#include "core/System/ConfigCache.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Format.h"
#include "core/Base/Strings.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/OutputDevice.h"

namespace
{
	// The localisation file of Package in LangExt.
	void FileName(TCHAR (&Out)[1024], const TCHAR* Package, const TCHAR* LangExt, UBOOL DataFolder)
	{
		// Package "Core" with "fra" gives "Core.fra", or "..\Data\System\Core.fra" when DataFolder
		// is set.
		if (DataFolder)
			appSprintf(Out, TEXT("..\\%sSystem\\%s.%s"), TEXT("Data\\"), Package, LangExt);
		else
			appSprintf(Out, TEXT("%s.%s"), Package, LangExt);
	}

	// The found text, or false after trying LangExt and then "int".
	UBOOL LookUp(const TCHAR* Section, const TCHAR* Key, const TCHAR* Package, const TCHAR*& LangExt, UBOOL DataFolder, TCHAR* Out, INT OutCount)
	{
		for (;;)
		{
			TCHAR File[1024];
			FileName(File, Package, LangExt, DataFolder);
			if (GConfig->GetString(Section, Key, Out, OutCount, File)) return 1;
			if (appStricmp(LangExt, TEXT("int")) == 0) return 0;
			// LangExt is a reference, so the caller sees this change: after a complete miss the
			// marker text names "int" and not the language first asked for. The second round ends
			// at the test above, so the loop runs twice at most.
			LangExt = TEXT("int");
		}
	}
}

namespace
{
	TCHAR GLanguage[64] = TEXT("int");
}

// Called by appSetLanguage after the new name is stored, so the hook already reads the new
// language.
void (*GLanguageChanged)() = nullptr;

const TCHAR* appGetLanguage() { return GLanguage; }

// A null, empty or unchanged name is ignored without calling the hook; upper and lower case count
// as the same.
void appSetLanguage(const TCHAR* LangExt)
{
	if (!LangExt || !*LangExt || appStricmp(LangExt, GLanguage) == 0)
		return;
	// A name may have up to 63 characters, leaving one place for the terminator. A longer one is
	// refused rather than cut, since a cut name would select a different file extension.
	if (appStrlen(LangExt) >= static_cast<INT>(ARRAY_COUNT(GLanguage)))
	{
		appRecordErrorf(TEXT("Language %s is too long"), LangExt);
		return;
	}
	appStrncpy(GLanguage, LangExt, ARRAY_COUNT(GLanguage));
	if (GLanguageChanged) GLanguageChanged();
}

const TCHAR* Localize(const TCHAR* Section, const TCHAR* Key, const TCHAR* Package, const TCHAR* LangExt, UBOOL Optional, UBOOL DataFolder)
{
	// The result lies in a shared ring buffer, so a caller that wants to keep the text should copy
	// it.
	TCHAR* Result = appTextRingBuffer();
	if (!Key) return Result;
	if (!GIsStarted || !GConfig)
	{
		appStrncpy(Result, Key, TEXT_RING_CHARS);
		return Result;
	}
	if (!Section || !Package) return Result;
	if (!LangExt) LangExt = appGetLanguage();
	if (!LookUp(Section, Key, Package, LangExt, DataFolder, Result, TEXT_RING_CHARS))
	{
		// Removes anything the failed lookup left, so an optional text comes back empty. A
		// required one becomes a visible marker such as "<?int?Core.Errors.History?>".
		Result[0] = 0;
		if (!Optional)
			appSnprintf(Result, TEXT_RING_CHARS, TEXT("<?%s?%s.%s.%s?>"), LangExt, Package, Section, Key);
	}
	return Result;
}

// Follows the same steps as Localize, but the result belongs to the caller and is not affected by
// later lookups. A change to the fallback rules has to be made in both functions.
void LocalizeToString(const TCHAR* Section, const TCHAR* Key, FString& Result, const TCHAR* Package, const TCHAR* LangExt, UBOOL Optional, UBOOL DataFolder)
{
	Result.Empty();
	if (!Key) return;
	if (!GIsStarted || !GConfig)
	{
		Result = Key;
		return;
	}
	if (!Section || !Package) return;
	if (!LangExt) LangExt = appGetLanguage();
	TCHAR Text[4096];
	if (LookUp(Section, Key, Package, LangExt, DataFolder, Text, ARRAY_COUNT(Text)))
		Result = Text;
	else if (!Optional)
		Result = FString::Printf(TEXT("<?%s?%s.%s.%s?>"), LangExt, Package, Section, Key);
}

const TCHAR* LocalizeAnsi(const ANSICHAR* Section, const ANSICHAR* Key, const TCHAR* Package, const TCHAR* LangExt, UBOOL Optional, UBOOL DataFolder)
{
	TCHAR WideSection[256], WideKey[256];
	// Null pointers are replaced before the conversion, so the null checks for section and key in
	// Localize do not apply to calls made through here.
	appFromAnsiInto(WideSection, ARRAY_COUNT(WideSection), Section ? Section : "");
	appFromAnsiInto(WideKey, ARRAY_COUNT(WideKey), Key ? Key : "");
	return Localize(WideSection, WideKey, Package, LangExt, Optional, DataFolder);
}

// These four differ in the section alone and leave Optional and DataFolder at their declared
// defaults.
const TCHAR* LocalizeError(const TCHAR* Key, const TCHAR* Package, const TCHAR* LangExt) { return Localize(TEXT("Errors"), Key, Package, LangExt); }
const TCHAR* LocalizeProgress(const TCHAR* Key, const TCHAR* Package, const TCHAR* LangExt) { return Localize(TEXT("Progress"), Key, Package, LangExt); }
const TCHAR* LocalizeQuery(const TCHAR* Key, const TCHAR* Package, const TCHAR* LangExt) { return Localize(TEXT("Query"), Key, Package, LangExt); }
const TCHAR* LocalizeGeneral(const TCHAR* Key, const TCHAR* Package, const TCHAR* LangExt) { return Localize(TEXT("General"), Key, Package, LangExt); }

namespace
{
	const TCHAR* Widen(const ANSICHAR* Key, TCHAR (&Out)[256])
	{
		return appFromAnsiInto(Out, ARRAY_COUNT(Out), Key ? Key : "");
	}
}

// Widen returns a TCHAR pointer, so the inner call picks the wide overload and does not recurse. W
// may go out of scope on return because Localize copies the key into its own buffer and never
// returns the pointer it was given.
const TCHAR* LocalizeError(const ANSICHAR* Key, const TCHAR* Package, const TCHAR* LangExt) { TCHAR W[256]; return LocalizeError(Widen(Key, W), Package, LangExt); }
const TCHAR* LocalizeProgress(const ANSICHAR* Key, const TCHAR* Package, const TCHAR* LangExt) { TCHAR W[256]; return LocalizeProgress(Widen(Key, W), Package, LangExt); }
const TCHAR* LocalizeQuery(const ANSICHAR* Key, const TCHAR* Package, const TCHAR* LangExt) { TCHAR W[256]; return LocalizeQuery(Widen(Key, W), Package, LangExt); }
const TCHAR* LocalizeGeneral(const ANSICHAR* Key, const TCHAR* Package, const TCHAR* LangExt) { TCHAR W[256]; return LocalizeGeneral(Widen(Key, W), Package, LangExt); }
