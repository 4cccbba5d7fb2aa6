// Loading single objects and classes by path: the package that holds the
// object is opened (or found) and only the object asked for is created.
#include "core/Package/UnLinker.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "Object/PropertyInternal.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"

namespace
{
	// "Key: a b c" when the error text has no place for the arguments (no localisation).
	void RecordKeyed(const TCHAR* Key, const TCHAR* A, const TCHAR* B, const TCHAR* C)
	{
		const TCHAR* Text = appCoreErrorText(Key);
		if (appStrchr(Text, '%'))
			appRecordErrorf(Text, A, B, C);
		else
			appRecordErrorf(TEXT("%s: %s %s %s"), Text, A, B, C);
		if (GWarn) GWarn->Logf(NAME_Warning, TEXT("%s: %s %s %s"), Key, A, B, C);
	}

	UObject* OutermostOf(UObject* Object)
	{
		UObject* Top = Object;
		for (INT Guard = 0; Top && Top->GetOuter() && Guard < 4096; ++Guard) Top = Top->GetOuter();
		return Top;
	}

	UObject* ImportLoadService(UClass* ObjectClass, const TCHAR* Path, DWORD LoadFlags)
	{
		return appLoadObjectByPath(ObjectClass, nullptr, Path, nullptr, LoadFlags);
	}

	// The loader's services are in place as soon as the program runs, so that
	// object text and script can load by path before any package was opened.
	struct FInstallPackageLoaders
	{
		FInstallPackageLoaders() { appInitPackageLoaders(); }
	} GInstallPackageLoaders;
}

void appInitPackagePathLoading()
{
	GImportLoadObject = &ImportLoadService;
}

UObject* appLoadObjectByPath(UClass* Class, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename, DWORD LoadFlags)
{
	appInitPackageLoaders();
	UObject::BeginLoad();
	TCHAR Work[NAME_RESOLVE_SIZE];
	const TCHAR* Leaf = Name ? Name : TEXT("");
	UObject* Result = nullptr;
	// An object already in memory under that path is the answer: resolving
	// with creation would make packages of the path's leading parts even
	// where they name other objects (a function inside its class).
	{
		UObject* Outer = InOuter;
		const TCHAR* Part = Leaf;
		TCHAR Probe[NAME_RESOLVE_SIZE];
		if (Part[0] && UObject::ResolveName(Outer, Part, 0, 0, Probe, NAME_RESOLVE_SIZE) && Part[0])
			Result = UObject::FindObject(Class, Outer, Part);
	}
	if (!Result && Leaf[0] && UObject::ResolveName(InOuter, Leaf, 1, 1, Work, NAME_RESOLVE_SIZE) && Leaf[0])
	{
		if (!(LoadFlags & LOAD_NoOpenFiles))
		{
			// The package of the object may be a native one without a file.
			if (ULinkerLoad* Linker = appLoadPackageFile(OutermostOf(InOuter), Filename, LoadFlags | LOAD_AllowMissingNative))
				Result = Linker->CreateByName(Class, FName(Leaf), LoadFlags, 0);
		}
		if (!Result) Result = UObject::FindObject(Class, InOuter, Leaf);
	}
	if (!Result && !(LoadFlags & LOAD_QuietMissing))
	{
		FString OuterPath(TEXT("None"));
		if (InOuter)
			OuterPath = InOuter->GetOuter() ? FString(InOuter->GetOuter()->GetPath()) + TEXT(".") + InOuter->GetName()
				: FString(InOuter->GetName());
		RecordKeyed(TEXT("ObjectNotFound"), Class ? Class->GetName() : TEXT("None"), *OuterPath, Leaf);
	}
	UObject::EndLoad();
	return Result;
}

UClass* appLoadClass(UClass* BaseClass, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename, DWORD LoadFlags)
{
	UObject* Found = appLoadObjectByPath(UClass::StaticClass(), InOuter, Name, Filename, LoadFlags);
	UClass* Result = Found ? Cast<UClass>(Found) : nullptr;
	if (!Result) return nullptr;
	if (!BaseClass || !Result->IsChildOf(BaseClass))
	{
		TCHAR Got[1024], Want[1024];
		appSnprintf(Got, 1024, TEXT("%s %s"), Result->GetClass()->GetName(), Result->GetPath());
		if (BaseClass)
			appSnprintf(Want, 1024, TEXT("%s %s"), BaseClass->GetClass()->GetName(), BaseClass->GetPath());
		else
			appStrcpy(Want, TEXT("None"));
		RecordKeyed(TEXT("LoadClassMismatch"), Got, Want, TEXT(""));
		return nullptr;
	}
	return Result;
}
