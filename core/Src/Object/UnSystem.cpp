// The system configuration object and the start-up steps and cache clean-up
// that depend on it.
#include "core/Object/CoreClasses.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnObjectTable.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/Folders.h"
#include "core/System/Shell.h"
#include "core/System/FileManager.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManagerArchive.h"

#include <cstring>

IMPLEMENT_CLASS(USystem)

USystem* GSys = nullptr;

// The configured values were filled from the class defaults before this
// constructor runs. Its string and array members construct themselves empty,
// so their bytes are carried across the construction (they are trivially
// relocatable, and the empty ones own nothing).
USystem::USystem(EInternal X) : USubsystem(X)
{
}

template <> void appConstructInPlace<USystem>(void* Memory)
{
	alignas(USystem) BYTE Saved[sizeof(USystem)];
	std::memcpy(Saved, Memory, sizeof(USystem));
	USystem* System = new (Memory) USystem(EC_InternalConstructor);
	BYTE* const Base = reinterpret_cast<BYTE*>(System);
	auto Keep = [&](void* Member, SIZE_T Size)
	{
		std::memcpy(Member, Saved + (static_cast<BYTE*>(Member) - Base), Size);
	};
	Keep(&System->SavePath, sizeof(FString));
	Keep(&System->CachePath, sizeof(FString));
	Keep(&System->CacheExt, sizeof(FString));
	Keep(&System->ProfileFolder, sizeof(FString));
	Keep(&System->CurrentProfile, sizeof(FString));
	Keep(&System->Paths, sizeof(TArray<FString>));
	Keep(&System->Suppress, sizeof(TArray<FName>));
}

void USystem::StaticConstructor()
{
	// Configuration values of the system ini. The class prepends each property,
	// so they are registered last member first to keep the declared order.
	UClass* C = GetClass();
	UArrayProperty* SuppressList = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Suppress"), CPP_PROPERTY_OFFSET(Suppress), TEXT(""), CPF_Config);
	appRegisterNativeProperty<UNameProperty>(SuppressList, TEXT("SuppressElement"), 0, TEXT(""), CPF_Config);
	UArrayProperty* PathList = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Paths"), CPP_PROPERTY_OFFSET(Paths), TEXT(""), CPF_Config);
	appRegisterNativeProperty<UStrProperty>(PathList, TEXT("PathsElement"), 0, TEXT(""), CPF_Config);
	appRegisterNativeProperty<UStrProperty>(C, TEXT("CacheExt"), CPP_PROPERTY_OFFSET(CacheExt), TEXT(""), CPF_Config);
	appRegisterNativeProperty<UStrProperty>(C, TEXT("CachePath"), CPP_PROPERTY_OFFSET(CachePath), TEXT(""), CPF_Config);
	appRegisterNativeProperty<UStrProperty>(C, TEXT("SavePath"), CPP_PROPERTY_OFFSET(SavePath), TEXT(""), CPF_Config);
	appRegisterNativeProperty<UIntProperty>(C, TEXT("PurgeCacheDays"), CPP_PROPERTY_OFFSET(PurgeCacheDays), TEXT(""), CPF_Config);
}

// --- Start-up steps --------------------------------------------------------------------

void appInitSystemObject()
{
	GSys = static_cast<USystem*>(UObject::ConstructObject(USystem::StaticClass(), GTransientPackage));
	// The class may have been registered before the configuration cache was up;
	// the object reads the system ini itself so its values are the file's.
	if (GSys) GSys->LoadConfig();
}

void appApplyPlatformPaths(const TCHAR* PlatformIni, const TCHAR* PlatformName)
{
	if (!GSys || !GConfig) return;
	FConfigSection* Section = GConfig->GetSectionPrivate(PlatformName, 0, 1, PlatformIni);
	if (!Section) return;
	// In file order, replacing the first entries; the list grows when the platform names more.
	INT Next = 0;
	for (const auto& Line : *Section)
	{
		if (appStricmp(*Line.Key, TEXT("Paths")) != 0) continue;
		if (Next < GSys->Paths.Num())
			GSys->Paths(Next) = Line.Value;
		else
			GSys->Paths.AddItem(Line.Value);
		++Next;
	}
}

void appInitLanguageFromSettings()
{
	TCHAR Language[256];
	if (!GConfig || !GConfig->GetString(TEXT("Localization"), TEXT("Language"), Language, ARRAY_COUNT(Language), TEXT("Settings.ini")))
		return;
	// The language becomes part of file names: only a plain short token is taken.
	if (appIsValidLanguageToken(Language))
		UObject::SetLanguage(Language);
}

void appInitLogFlagsFromIni()
{
	TCHAR Flags[1024];
	if (GConfig && GConfig->GetString(TEXT("Init"), TEXT("LogFlags"), Flags, ARRAY_COUNT(Flags)))
		GLogFlags |= appParseLogFlags(Flags);
}

void appApplySuppressedNames()
{
	if (!GSys) return;
	for (INT i = 0; i < GSys->Suppress.Num(); ++i)
		GSys->Suppress(i).SetFlags(NAMEF_Suppressed);
}

void appInitProfileAndCacheFolders()
{
	if (!GSys) return;
	TCHAR Folder[1024];
	if (appGetCommonDataFolder(Folder, ARRAY_COUNT(Folder)))
		GSys->ProfileFolder = FString(Folder) + TEXT("/Profiles");
	GSys->CurrentProfile = TEXT("");
	// The cache folder is always below the local data folder: a configured path
	// that climbs out of it or names another root is not taken.
	if (appGetLocalDataFolder(Folder, ARRAY_COUNT(Folder)))
	{
		const TCHAR* Configured = *GSys->CachePath;
		const UBOOL Escapes = Configured[0] == '/' || Configured[0] == '\\' || appStrchr(Configured, ':')
			|| appStrstr(Configured, TEXT(".."));
		FString Cache(Folder);
		if (Configured[0] && !Escapes)
			Cache = Cache + TEXT("/") + Configured;
		GSys->CachePath = Cache;
	}
}

UBOOL appIsValidLanguageToken(const TCHAR* Language)
{
	if (!Language || !Language[0]) return 0;
	INT Length = 0;
	for (const TCHAR* P = Language; *P; ++P, ++Length)
		if (Length >= 8 || !(appIsAlnum(*P) || *P == '_') || *P > 127)
			return 0;
	return 1;
}

// --- The cache folder ---------------------------------------------------------------

void appCleanFileCache()
{
	if (!GSys || !GFileManager) return;
	TCHAR Local[1024];
	// Only a cache folder inside the local data folder is ever cleaned.
	if (!appGetLocalDataFolder(Local, ARRAY_COUNT(Local)) || appStrnicmp(*GSys->CachePath, Local, appStrlen(Local)) != 0
		|| appStrstr(*GSys->CachePath, TEXT("..")))
		return;
	const FString Folder = GSys->CachePath + TEXT("\\");
	TArray<FString> Temporary = GFileManager->FindFiles(*(Folder + TEXT("*.tmp")), 1, 0);
	for (INT i = 0; i < Temporary.Num(); ++i)
		GFileManager->Delete(*(Folder + Temporary(i)));
	if (GSys->PurgeCacheDays)
	{
		TArray<FString> Cached = GFileManager->FindFiles(*(Folder + TEXT("*") + GSys->CacheExt), 1, 0);
		for (INT i = 0; i < Cached.Num(); ++i)
		{
			const FString Path = Folder + Cached(i);
			if (appFileAgeDays(*Path) > GSys->PurgeCacheDays)
				GFileManager->Delete(*Path);
		}
	}
}

