// The metadata lists: objects of interest and preference pages announced in
// the "Public" sections of the packages' localisation files, and the
// installed languages.
#include "core/Package/UnFactory.h"
#include "core/Object/UnObjectTable.h"
#include "Object/ObjectTableInternal.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/Folders.h"
#include "core/Base/CharFunctions.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManager.h"
#include "core/Base/Parse.h"
#include "core/System/PlatformTables.h"

#include <vector>

// Keeps a list of object descriptions and a list of preference pages, filled from localisation
// files and searched by the two query functions. Both queries first call appCacheMetadata, which
// passes the system paths to appCacheMetadataFrom; that rebuilds the lists when forced, when none
// were built yet or when the language has changed. AddMetadataLine sorts each line into one list
// or the other by its key. The installed languages are then added to the object list.
TArray<FObjectMetadata> GObjectMetadata;
TArray<FPreferencesInfo> GPreferencesList;

namespace
{
// The language the lists were built for; empty until the first build.
TCHAR GMetadataLanguage[NAME_SIZE] = {0};
// Room for one "Public" section.
constexpr INT MetadataSectionSize = 31500;

FString ParseField(const TCHAR* Value, const TCHAR* Key)
{
	FString Out;
	appParseString(Value, Key, Out);
	return Out;
}

void AddMetadataLine(const TCHAR* Line)
{
	// The line is split at its first equals sign: Object=(Name=Pack.Thing,Class=Class) has the key
	// Object, and the later signs stay in the value. Keys other than Object and Preferences are
	// ignored.
	const TCHAR* Equals = appStrchr(Line, '=');
	if (!Equals) return;
	const FString Key(static_cast<INT>(Equals - Line), Line);
	FString Value(Equals + 1);
	// Each bracket is taken off on its own, so a value lacking one or both is still read.
	if (Value.Len() && Value[0] == '(') Value = FString(*Value + 1);
	if (Value.Len() && Value[Value.Len() - 1] == ')') Value = FString(Value.Len() - 1, *Value);
	if (appStricmp(*Key, TEXT("Object")) == 0)
	{
		FObjectMetadata Entry;
		Entry.Name = ParseField(*Value, TEXT("Name="));
		Entry.Class = ParseField(*Value, TEXT("Class="));
		Entry.MetaClass = ParseField(*Value, TEXT("MetaClass="));
		Entry.Description = ParseField(*Value, TEXT("Description="));
		Entry.Autodetect = ParseField(*Value, TEXT("Autodetect="));
		GObjectMetadata.AddItem(Entry);
	}
	else if (appStricmp(*Key, TEXT("Preferences")) == 0)
	{
		FPreferencesInfo Entry;
		Entry.Caption = ParseField(*Value, TEXT("Caption="));
		Entry.ParentCaption = ParseField(*Value, TEXT("Parent="));
		Entry.Class = ParseField(*Value, TEXT("Class="));
		// A category name is kept for the program's life: the pages refer to it by name.
		Entry.Category = FName(*ParseField(*Value, TEXT("Category=")), NameAddPermanent);
		appParseBool(*Value, TEXT("Immediate="), Entry.Immediate);
		GPreferencesList.AddItem(Entry);
	}
}

// Reads the "Public" section of one file; false when it has none.
UBOOL ReadPublicSection(const FString& Filename)
{
	if (!GConfig) return 0;
	std::vector<TCHAR> Buffer(MetadataSectionSize, 0);
	// The section arrives as zero-terminated lines one after another; the loop below stops at the
	// empty one that ends them.
	if (!GConfig->GetSection(TEXT("Public"), Buffer.data(), MetadataSectionSize, *Filename)) return 0;
	for (const TCHAR* Line = Buffer.data(); *Line; Line += appStrlen(Line) + 1)
		AddMetadataLine(Line);
	return 1;
}
}

void appExitMetadata()
{
	GObjectMetadata.Empty();
	GPreferencesList.Empty();
	// An empty language makes the next request rebuild the lists.
	GMetadataLanguage[0] = 0;
}

void appCacheMetadataFrom(const TCHAR* BaseDir, const TArray<FString>& Paths, UBOOL Force)
{
	GObjectSystemServices.ExitMetadata = &appExitMetadata;
	const TCHAR* Language = UObject::GetLanguage();
	if (!Language) Language = TEXT("int");
	if (!Force && GMetadataLanguage[0] && appStricmp(GMetadataLanguage, Language) == 0) return;
	appStrncpy(GMetadataLanguage, Language, NAME_SIZE);
	GObjectMetadata.Empty();
	GPreferencesList.Empty();
	if (!GFileManager) return;
	const FString Base(BaseDir ? BaseDir : TEXT(""));
	for (INT i = 0; i < Paths.Num(); ++i)
	{
		FString Pattern = Base + Paths(i);
		const TCHAR* Star = appStrstr(*Pattern, TEXT("*."));
		if (!Star) continue;
		Pattern = FString(static_cast<INT>(Star - *Pattern), *Pattern) + TEXT("*.int");
		TArray<FString> Found = GFileManager->FindFiles(*Pattern, 1, 0);
		for (INT j = 0; j < Found.Num(); ++j)
		{
			const FString IntFile = Base + Found(j);
			if (IntFile.Len() < 4) continue;
			// The four characters of .int give way to the language, so Core.int becomes Core.det
			// for the language det. The length check above keeps the count from going negative.
			const FString LangFile = FString(IntFile.Len() - 4, *IntFile) + TEXT(".") + Language;
			// The int file stands in for the whole section when the translated file has none; the
			// two are never merged.
			if (!ReadPublicSection(LangFile)) ReadPublicSection(IntFile);
		}
	}
	// Installed languages: every "Core.<language>" file that is not code or a package.
	TCHAR LanguagePath[1024];
	ULanguage::StaticClass()->GetPathName(LanguagePath, 1024);
	TArray<FString> Cores = GFileManager->FindFiles(*(Base + TEXT("Core.*")), 1, 0);
	for (INT j = 0; j < Cores.Num(); ++j)
	{
		const TCHAR* Name = *Cores(j);
		const TCHAR* Ext = appStrrchr(Name, '.');
		if (!Ext || appStricmp(Ext, TEXT(".dll")) == 0 || appStricmp(Ext, TEXT(".ilk")) == 0 || appIsPackageFileName(Name))
			continue;
		FObjectMetadata Entry;
		// The checks above use the last dot, while the language name starts after the first, so
		// Core.int gives int. Ext being non-null guarantees that a first dot exists.
		Entry.Name = FString(appStrchr(Name, '.') + 1);
		// With these two fields a query for the class UClass and the metaclass ULanguage returns
		// the installed languages.
		Entry.Class = TEXT("Class");
		Entry.MetaClass = LanguagePath;
		GObjectMetadata.AddItem(Entry);
	}
}

void appCacheMetadata(UBOOL Force)
{
	TArray<FString> Empty;
	appCacheMetadataFrom(appBaseDir(), GSys ? GSys->Paths : Empty, Force);
}

void appGetObjectMetadata(TArray<FObjectMetadata>& Results, UClass* Class, UClass* MetaClass, UBOOL Force)
{
	appCacheMetadata(Force);
	TCHAR MetaPath[1024] = {0};
	if (MetaClass) MetaClass->GetPathName(MetaPath, 1024);
	const TCHAR* ClassName = Class ? Class->GetName() : TEXT("");
	// Matches are added to what Results already holds, whereas appGetPreferences empties its list
	// first. A null Class or MetaClass matches entries whose field is empty.
	for (INT i = 0; i < GObjectMetadata.Num(); ++i)
		if (appStricmp(*GObjectMetadata(i).Class, ClassName) == 0 && appStricmp(*GObjectMetadata(i).MetaClass, MetaPath) == 0)
			Results.AddItem(GObjectMetadata(i));
}

void appGetPreferences(TArray<FPreferencesInfo>& Results, const TCHAR* ParentCaption, UBOOL Force)
{
	appCacheMetadata(Force);
	Results.Empty();
	// A null ParentCaption selects the pages that name no parent.
	for (INT i = 0; i < GPreferencesList.Num(); ++i)
		if (appStricmp(*GPreferencesList(i).ParentCaption, ParentCaption ? ParentCaption : TEXT("")) == 0)
			Results.AddItem(GPreferencesList(i));
}
