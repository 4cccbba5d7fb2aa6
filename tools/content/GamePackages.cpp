// The game's script-side classes, saved as the game's script package.
#include "ContentTool.h"

#include "core/Object/CoreClasses.h"
#include "core/Package/UnLinker.h"
#include "game/Rules/GameScriptClasses.h"

bool WriteGamePackages(const FString& GameDir, FString& Error)
{
	UPackage* Package = UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE);
	if (!Package)
	{
		Error = TEXT("the game's script package could not be made");
		return false;
	}
	if (!appBuildGameScriptClasses(Package, Error)) return false;
	const FString File = GameDir + TEXT("/System/") + GAME_SCRIPT_PACKAGE + TEXT(".u");
	if (!appSavePackage(Package, nullptr, OF_Standalone, *File))
	{
		Error = FString(TEXT("could not save ")) + *File;
		return false;
	}
	return true;
}
