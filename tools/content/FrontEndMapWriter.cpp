// The front end's map, "menu": the game starts on it and the menus open their
// main menu there. A closed room with the player start, so the player the
// engine logs in stands somewhere while the menus hold it still.
#include "ContentTool.h"
#include "MapLayout.h"
#include "MapLighting.h"
#include "MapModelBuilder.h"
#include "MapStaticLighting.h"
#include "MapWriter.h"

#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Session/LevelActorOrder.h"
#include "engine/World/Model.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObject.h"
#include "core/System/FileManager.h"

namespace
{
	const TCHAR* const GPackageName = TEXT("menu");
	const TCHAR* const GFileName = TEXT("menu.gh3");

	class FEditorServices : public FLevelServices
	{
	public:
		UBOOL IsEditor() override { return 1; }
	};

	ULevel* BuildLevel(UObject* Package, FString& Error)
	{
		ULevel* Level = ConstructObject<ULevel>(ULevel::StaticClass(), Package, FName(TEXT("MyLevel")));
		if (!Level)
		{
			Error = TEXT("the level object could not be made");
			return nullptr;
		}
		FEditorServices Services;
		Level->Services = &Services;
		FLevelURL URL;
		URL.Map = GFileName;
		URL.Valid = 1;
		Level->InitNewWorld(nullptr, URL, 0);
		FMapLayout Layout;
		Layout.ZoneCount = 2;
		Layout.Spaces.push_back({FVector(-256.f, -256.f, -100.f), FVector(256.f, 256.f, 284.f), 1});
		AActor* Start = nullptr;
		if (!Level->GetLevelInfo() || !Level->Model) Error = TEXT("the level has no level information or model");
		else if (appBuildMapModel(Layout, *Level->Model, Error) && appIlluminateMap(Level, Error))
		{
			Start = Level->SpawnActor(APlayerStart::StaticClass(), NAME_None, FVector(0.f, 0.f, 0.f), FRotator(0, 0, 0));
			if (!Start) Error = TEXT("the player start found no room");
		}
		// The render device fills its vision grids once, from the first level it draws: this one.
		if (Start && !appGiveLevelGridPictures(Package, Level->GetLevelInfo(), Error)) Start = nullptr;
		if (Start)
		{
			Start->ActorFlags1 |= AF1_Static;
			appSortLevelActors(Level, 0);
			Level->BuildStaticActorTree();
		}
		Level->Services = nullptr;
		return Start ? Level : nullptr;
	}
}

bool WriteFrontEndMap(const FString& GameDir, FString& Error)
{
	const FString Folder = GameDir + TEXT("/Data/Maps");
	if (!GFileManager->MakeDirectory(*Folder, 1))
	{
		Error = FString::Printf(TEXT("%s could not be made"), *Folder);
		return false;
	}
	UObject* Package = UObject::CreatePackage(nullptr, GPackageName);
	ULevel* Level = Package ? BuildLevel(Package, Error) : nullptr;
	if (!Level)
	{
		if (Error.IsEmpty()) Error = TEXT("the front end map's package could not be made");
		return false;
	}
	return appSaveMapPackage(Package, Level, Folder + TEXT("/") + GFileName, Error);
}
