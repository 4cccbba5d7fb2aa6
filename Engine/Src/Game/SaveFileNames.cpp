/*
 * Turns the name given for a save into a file path and refuses what does not belong in the save
 * folders. A plain name goes into the engine's save folder; anything else must lie textually under
 * one of three roots and is then handed back unchanged. Each root comes from GSys when set there
 * and from a default otherwise.
 */
#include "engine/Game/SaveFileNames.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/System/Folders.h"

namespace
{

	// The rest of Path after Root and a separator, ignoring case and the kind of separator; none when Path is not under Root.
	const TCHAR* RestUnder(const TCHAR* Path, const FString& Root)
	{
		const INT Length = Root.Len();
		if (!Length) return nullptr;
		for (INT i = 0; i < Length; ++i)
		{
			const TCHAR A = Path[i], B = (*Root)[i];
			if (!A) return nullptr;
			if (appIsPathSeparator(A) && appIsPathSeparator(B)) continue;
			if (appToUpper(A) != appToUpper(B)) return nullptr;
		}
		// A root that ends in a separator has matched it already. Otherwise one must follow here,
		// so that the root "..\Save" does not take in "..\SaveOld\x".
		const INT Skip = appIsPathSeparator((*Root)[Length - 1]) ? 0 : 1;
		if (Skip && !appIsPathSeparator(Path[Length])) return nullptr;
		return Path + Length + Skip;
	}

	// Components below the root: never above it ("a\..\b" is fine, "..\b" is not), a file at the end, no drive, no control character.
	UBOOL StaysBelow(const TCHAR* Rest)
	{
		INT Depth = 0;
		const TCHAR* Start = Rest;
		for (const TCHAR* C = Rest;; ++C)
		{
			if (*C == ':' || (*C && *C < 32)) return 0;
			if (*C && !appIsPathSeparator(*C)) continue;
			const INT Length = static_cast<INT>(C - Start);
			if (Length == 2 && Start[0] == '.' && Start[1] == '.')
			{
				// "a\..\b" runs through the depths 1, 0, 1 and passes; "a\..\..\b" reaches -1 and
				// is refused at once, whatever follows.
				if (--Depth < 0) return 0;
			}
			else if (Length == 0 || (Length == 1 && Start[0] == '.'))
			{
				if (!*C) return 0;
			}
			else
				++Depth;
			if (!*C) return Depth > 0 && Start[0] != '.';
			Start = C + 1;
		}
	}
}

UBOOL appIsPlainFileName(const TCHAR* Name)
{
	if (!Name || !*Name || Name[0] == '.') return 0;
	for (const TCHAR* C = Name; *C; ++C)
		if (appIsPathSeparator(*C) || *C == ':' || *C < 32) return 0;
	return 1;
}

FString appEngineSaveFolder()
{
	return GSys && GSys->SavePath.Len() ? GSys->SavePath : FString(TEXT("..\\Save"));
}

FString appCacheSaveFolder()
{
	return GSys && GSys->CachePath.Len() ? GSys->CachePath : FString(TEXT("..\\Cache"));
}

FString appProfilesFolder()
{
	if (GSys && GSys->ProfileFolder.Len()) return GSys->ProfileFolder;
	TCHAR Common[1024] = {};
	appGetCommonDataFolder(Common, 1024);
	return FString(Common) + TEXT("\\Profiles");
}

UBOOL appResolveSaveName(const TCHAR* Name, FString& OutFile)
{
	OutFile.Empty();
	if (!Name) return 0;
	if (appIsPlainFileName(Name))
	{
		OutFile = appEngineSaveFolder() + TEXT("\\") + Name;
		const INT Length = appStrlen(Name);
		// The length test comes first, as a shorter name would put the compared tail before its
		// start. "slot1" gains the extension, "slot1.SAV" stays as it is.
		if (Length < 4 || appStricmp(Name + Length - 4, TEXT(".sav")) != 0) OutFile += TEXT(".sav");
		return 1;
	}
	for (const FString& Root : {appEngineSaveFolder(), appCacheSaveFolder(), appProfilesFolder()})
		if (const TCHAR* Rest = RestUnder(Name, Root))
			if (StaysBelow(Rest))
			{
				OutFile = Name;
				return 1;
			}
	return 0;
}
