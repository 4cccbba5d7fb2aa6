/*
 * Looks a class up by name in the game's script package, building the package's classes first if
 * they are not there yet.
 */
#include "MapScriptClasses.h"

#include "core/Object/CoreClasses.h"
#include "core/Package/StaticClassRegistry.h"
#include "game/Rules/GameScriptClasses.h"

UClass* appMapGameScriptClass(const TCHAR* Name, FString& Error)
{
	UObject* Package = UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE);
	if (!Package)
	{
		Error = TEXT("the game's script package could not be made");
		return nullptr;
	}
	UClass* Class = FindObject<UClass>(Package, Name);
	// The table's first class tells whether the package was built, so a wrong name in a built
	// package fails without building it again.
	if (!Class && !FindObject<UClass>(Package, appGameScriptClassAt(0).Name))
	{
		appInstallNativeSymbolLookups();
		if (!appBuildGameScriptClasses(Package, Error)) return nullptr;
		Class = FindObject<UClass>(Package, Name);
	}
	if (!Class) Error = FString::Printf(TEXT("the game's script package has no class %s"), Name);
	return Class;
}
