// Factories turn a file (or nothing) into a new object; one import routine
// picks the factory. The metadata lists announce objects of interest and
// preference pages from the "Public" sections of the localisation files.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Base/Strings.h"

class FArchive;
class FUserFeedback;
class FOutputDevice;

enum EFactoryFlags : DWORD
{
	FACTORY_CreatesNew = 0x1,
	FACTORY_ReadsText = 0x8,
};

// The base of factories: the class it makes, from which kind of file, and its order of trial.
class UFactory : public UObject
{
	DECLARE_CLASS(UFactory, UObject, CLASS_Abstract, Core)

	UClass* SupportedClass;
	UClass* ContextClass;
	FString Description;
	FString InContextCommand;
	FString OutOfContextCommand;
	TArray<FString> Formats;
	DWORD FactoryFlags;
	// A negative priority keeps the factory out of automatic choice.
	INT Priority;

	void StaticConstructor();
	void Serialize(FArchive& Ar) override;

	virtual UObject* FactoryCreateText(UObject* Level, UClass* Class, UObject* InOuter, FName InName, DWORD InFlags,
		UObject* Context, const TCHAR* Type, const TCHAR*& Buffer, const TCHAR* BufferEnd, FUserFeedback* Warn);
	virtual UObject* FactoryCreateBinary(UClass* Class, UObject* InOuter, FName InName, DWORD InFlags,
		UObject* Context, const TCHAR* Type, const BYTE*& Buffer, const BYTE* BufferEnd, FUserFeedback* Warn);
	virtual UObject* FactoryCreateNew(UClass* Class, UObject* InOuter, FName InName, DWORD InFlags,
		UObject* Context, FUserFeedback* Warn);

	static UObject* StaticImportObject(UObject* Level, UClass* Class, UObject* InOuter, FName InName, DWORD InFlags,
		const TCHAR* Filename, UObject* Context = nullptr, UFactory* Factory = nullptr, const TCHAR* Parms = nullptr,
		FUserFeedback* Warn = nullptr);
};

// Makes a text buffer of a whole text file.
class UTextBufferFactory : public UFactory
{
	DECLARE_CLASS(UTextBufferFactory, UFactory, 0, Core)

	void StaticConstructor();
	UObject* FactoryCreateText(UObject* Level, UClass* Class, UObject* InOuter, FName InName, DWORD InFlags,
		UObject* Context, const TCHAR* Type, const TCHAR*& Buffer, const TCHAR* BufferEnd, FUserFeedback* Warn) override;
};

// For every property below Object's own, "Name=" in the text imports the value.
void appParseObjectParms(UObject* Object, const TCHAR* Parms);

// --- Metadata ---------------------------------------------------------------------------

struct FObjectMetadata
{
	FString Name;
	FString Class;
	FString MetaClass;
	FString Description;
	FString Autodetect;
};

struct FPreferencesInfo
{
	FString Caption;
	FString ParentCaption;
	FString Class;
	FName Category;
	UBOOL Immediate = 0;
};

extern TArray<FObjectMetadata> GObjectMetadata;
extern TArray<FPreferencesInfo> GPreferencesList;

// Builds the lists for the current language (again only with Force or after a
// language change), from the program folder and the system's package paths.
void appCacheMetadata(UBOOL Force);
// The same over a given folder (ending in a separator) and package search patterns.
void appCacheMetadataFrom(const TCHAR* BaseDir, const TArray<FString>& Paths, UBOOL Force);
// Appends the entries of a class (by name) and a meta class (by path, none: empty).
void appGetObjectMetadata(TArray<FObjectMetadata>& Results, UClass* Class, UClass* MetaClass, UBOOL Force);
// Replaces the results with the preference pages under a parent caption.
void appGetPreferences(TArray<FPreferencesInfo>& Results, const TCHAR* ParentCaption, UBOOL Force);
// Empties the lists (object-system exit).
void appExitMetadata();
