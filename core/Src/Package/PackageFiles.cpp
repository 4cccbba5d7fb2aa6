// Finding a package's file: the name as given, then through the system
// object's search paths and the cache, exact names first, then without regard
// to letter case.
#include "core/Package/PackageFiles.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Strings.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObject.h"
#include "core/System/FileManager.h"
#include "core/System/FileManagerArchive.h"

static UBOOL PackageFileExists(const TCHAR* Path)
{
	FFileManager* Files = GArchiveFileManager ? GArchiveFileManager : GFileManager;
	return Files && Files->FileSize(Path) >= 0;
}

// A package name is a bare file name: no folder, no drive, no way out of the search paths.
static UBOOL IsPlainPackageName(const TCHAR* Name)
{
	return Name && Name[0] && !appStrchr(Name, '/') && !appStrchr(Name, '\\') && !appStrchr(Name, ':')
		&& !appStrstr(Name, TEXT(".."));
}

UBOOL appFindPackageFile(const TCHAR* In, const DWORD* Guid, TCHAR* Out, INT OutCount)
{
	if (!IsPlainPackageName(In) || !Out || OutCount <= 0)
		return 0;
	const INT InLength = appStrlen(In);
	if (InLength >= 4 && appStricmp(In + InLength - 4, TEXT(".dll")) == 0)
		return 0;
	appStrncpy(Out, In, OutCount);
	if (PackageFileExists(Out))
		return 1;
	if (!GSys)
		return 0;

	struct FPass { FString Prefix; FString Suffix; UBOOL Cache; };
	TArray<FPass> Passes;
	for (INT i = 0; i < GSys->Paths.Num(); ++i)
	{
		const TCHAR* Path = *GSys->Paths(i);
		const TCHAR* Star = appStrchr(Path, '*');
		FPass Pass;
		Pass.Prefix = Star ? FString(static_cast<INT>(Star - Path), Path) : FString(Path);
		Pass.Suffix = Star ? FString(Star + 1) : FString();
		Pass.Cache = 0;
		Passes.AddItem(Pass);
	}
	if (Guid)
	{
		FPass Pass;
		Pass.Prefix = GSys->CachePath + TEXT("\\");
		Pass.Suffix = GSys->CacheExt;
		Pass.Cache = 1;
		Passes.AddItem(Pass);
	}

	auto TryPath = [&](const FString& Candidate) -> UBOOL
	{
		if (Candidate.Len() >= OutCount) return 0;
		appStrncpy(Out, *Candidate, OutCount);
		return PackageFileExists(Out);
	};
	INT Found = INDEX_NONE;
	for (INT i = 0; i < Passes.Num() && Found == INDEX_NONE; ++i)
	{
		const FPass& Pass = Passes(i);
		FString Base = Pass.Prefix;
		if (Pass.Cache)
		{
			TCHAR GuidText[40];
			appSnprintf(GuidText, ARRAY_COUNT(GuidText), TEXT("%08X%08X%08X%08X"), Guid[0], Guid[1], Guid[2], Guid[3]);
			Base += GuidText;
		}
		else
			Base += In;
		if (TryPath(Base)) { Found = i; break; }
		if (Pass.Suffix.Len())
		{
			const TCHAR* Ext = *Pass.Suffix + 1;
			if (appStricmp(UObject::GetLanguage(), TEXT("int")) != 0)
			{
				TCHAR Localised[256];
				appSnprintf(Localised, ARRAY_COUNT(Localised), TEXT(".%s_%s"), UObject::GetLanguage(), Ext);
				if (TryPath(Base + Localised)) { Found = i; break; }
			}
			if (TryPath(Base + TEXT(".") + Ext)) { Found = i; break; }
		}
	}
	// A second sweep lists each pass's folder and compares names without letter case.
	for (INT i = 0; i < Passes.Num() && Found == INDEX_NONE && GFileManager; ++i)
	{
		const FPass& Pass = Passes(i);
		const FString Pattern = Pass.Prefix + TEXT("*") + Pass.Suffix;
		TArray<FString> Listed = GFileManager->FindFiles(*Pattern, 1, 0);
		const FString WithSuffix = FString(In) + Pass.Suffix;
		UBOOL Matched = 0;
		for (INT j = 0; j < Listed.Num(); ++j)
			if (appStricmp(*Listed(j), In) == 0 || appStricmp(*Listed(j), *WithSuffix) == 0)
			{
				Matched = TryPath(Pass.Prefix + Listed(j));
			}
		if (Matched) Found = i;
	}
	if (Found == INDEX_NONE)
		return 0;
	if (Passes(Found).Cache && GFileManager)
		delete GFileManager->CreateFileWriter(Out, FILEWRITE_Append);
	return 1;
}

