// The first map is made the way an editor makes a world: a new level (its
// level information, brush and default physics volume), the model built from
// the layout with a brush holding its zone portals' polygons, the player
// start and the crates spawned into it, the actor list put in the game's
// order and the static-actor tree built, since the game never builds it.
#include "MapWriter.h"
#include "MapCarryCrate.h"
#include "MapMirror.h"
#include "MapRain.h"
#include "MapRope.h"
#include "MapAIZone.h"
#include "MapCoop.h"
#include "MapCoopDevices.h"
#include "MapCoopWeather.h"
#include "MapCoopConveyor.h"
#include "MapCoopFlightPath.h"
#include "MapDoor.h"
#include "MapGateUse.h"
#include "MapLift.h"
#include "SoundWriter.h"
#include "MapDecal.h"
#include "MapDust.h"
#include "MapOcclusion.h"
#include "MapModelBuilder.h"
#include "MapStaticMeshes.h"
#include "MapStaticLighting.h"
#include "MapRoomBProps.h"
#include "MapSentry.h"
#include "MapTraversal.h"
#include "MapClimbables.h"
#include "MapNavMesh.h"
#include "MapNpcs.h"
#include "MapCivilian.h"
#include "MapPaths.h"
#include "MapPatterns.h"
#include "MapPhysics.h"
#include "MapPhysicsScene.h"
#include "MapHighlights.h"
#include "MapProjector.h"
#include "MapSecurity.h"
#include "MapComputer.h"
#include "MapGlassMedKit.h"
#include "MapGoggles.h"
#include "MapShadowLight.h"
#include "MapReflections.h"
#include "MapCubemapSample.h"
#include "MapKnockBox.h"
#include "MapLighting.h"
#include "MapMission.h"
#include "MapStreaming.h"
#include "MapWeapons.h"
#include "Map3DMap.h"
#include "MapBarks.h"
#include "ContentTool.h"

#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/Brush.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/World/Model.h"
#include "engine/World/Polys.h"
#include "engine/Session/LevelActorOrder.h"
#include "core/Object/UnObject.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/UnLinker.h"
#include "core/System/FileManager.h"

namespace
{
	// Spawning in a map being made runs none of the game's begin-play hooks.
	class FMapMakingServices : public FLevelServices
	{
	public:
		UBOOL IsEditor() override { return 1; }
	};

	// While the level is made it answers as an editor level; afterwards it has no services.
	struct FMapMakingScope
	{
		// The level is given the address of this object's own member, so the scope has to stay
		// alive through every spawn of the build.
		explicit FMapMakingScope(ULevel* InLevel) : Level(InLevel) { Level->Services = &Services; }
		// Runs on every way out of the build, failures included, so the level is not left pointing
		// at services that went with the stack frame.
		~FMapMakingScope() { Level->Services = nullptr; }
		ULevel* Level;
		FMapMakingServices Services;
	};
}

// Hangs all portals on one brush: each polygon goes into the brush model's list, and the portal's
// surface in the level model is pointed back at the brush and that polygon. The level model must
// be built first, since Portal.Surface indexes its surfaces.
static bool appAddZonePortalBrush(UObject* Package, ULevel* Level, const std::vector<FMapPortal>& Portals, FString& Error)
{
	if (Portals.empty()) return true;
	ABrush* Brush = Cast<ABrush>(Level->SpawnActor(ABrush::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator()));
	UModel* Model = ConstructObject<UModel>(UModel::StaticClass(), Package, FName(TEXT("ZonePortals")));
	UPolys* Polys = ConstructObject<UPolys>(UPolys::StaticClass(), Package, FName(TEXT("ZonePortalPolys")));
	if (!Brush || !Model || !Polys)
	{
		Error = TEXT("the zone portals' brush could not be made");
		return false;
	}
	// The brush only holds the portals' polygons: it never moves and collides with nothing.
	Brush->ActorFlags1 |= AF1_Static;
	Brush->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
	Model->InitForBrush(Brush, 1);
	// Set after InitForBrush, so the model ends up with this list whatever the initialisation put
	// there.
	Model->Polygons = Polys;
	Brush->Brush = Model;
	for (const FMapPortal& Portal : Portals)
	{
		FBspSurface& Surface = Level->Model->Surfaces(Portal.Surface);
		Surface.Actor = Brush;
		// AddItem returns the new entry's index, so the first portal's surface gets 0 and the
		// second 1; the indices hold only while the list keeps this order.
		Surface.BrushPolygon = Polys->List.AddItem(Portal.Polygon);
	}
	return true;
}

// The order matters: the portal brush needs the model's surfaces, and the light maps need the
// plan's lights. A failed step returns null at once, and what was made until then stays in
// Package, so a caller must not save it after a failure.
ULevel* appBuildMapLevel(UObject* Package, const FMapLevelPlan& Plan, FString& Error)
{
	ULevel* Level = ConstructObject<ULevel>(ULevel::StaticClass(), Package, FName(TEXT("MyLevel")));
	if (!Level)
	{
		Error = TEXT("the level object could not be made");
		return nullptr;
	}
	// Stands after the null check, as its constructor writes into Level, and before InitNewWorld,
	// so whatever that spawns already meets the editor's answer.
	FMapMakingScope Making(Level);
	FLevelURL URL;
	URL.Map = Plan.FileName;
	URL.Valid = 1;
	Level->InitNewWorld(nullptr, URL, 0);

	ALevelInfo* Info = Level->GetLevelInfo();
	if (!Info || Info->GetClass()->GetFName() != FName(TEXT("TesseraLevelInfo")))
	{
		Error = TEXT("the game's level information class Tessera.TesseraLevelInfo is missing");
		return nullptr;
	}
	if (!Level->Model)
	{
		Error = TEXT("the level has no model");
		return nullptr;
	}
	std::vector<FMapPortal> Portals;
	if (!appBuildMapModel(Plan.Layout, *Level->Model, Error, &Portals)) return nullptr;
	if (!appAddZonePortalBrush(Package, Level, Portals, Error)) return nullptr;
	// An empty step is skipped and counts as done. Lights have to be placed here, because the
	// light maps are computed right after it; lights added by the Actors step come too late for
	// that pass.
	if (Plan.Surfaces && !Plan.Surfaces(Package, Level, Error)) return nullptr;
	// Every map's surfaces take their light maps from the lights the plan placed (none: the ambient alone).
	if (!appIlluminateMap(Level, Error)) return nullptr;

	APhysicsVolume* Volume = Info->GetDefaultPhysicsVolume();
	if (!Volume)
	{
		Error = TEXT("the default physics volume could not be made");
		return nullptr;
	}
	Volume->Gravity = FirstMap::Gravity;
	Volume->TerminalVelocity = FirstMap::TerminalVelocity;
	Volume->GroundFriction = FirstMap::GroundFriction;

	AActor* Start = Level->SpawnActor(APlayerStart::StaticClass(), NAME_None, Plan.PlayerStart, FRotator(0, 0, 0));
	if (!Start)
	{
		Error = TEXT("the player start found no room");
		return nullptr;
	}
	// A player start never moves: static, so it sorts before the dynamic actors.
	Start->ActorFlags1 |= AF1_Static;
	if (Plan.Actors && !Plan.Actors(Package, Level, Error)) return nullptr;

	// Both calls come after the plan's actors, so the sorted list and the tree take in everything
	// the plan placed.
	appSortLevelActors(Level, 0);
	Level->BuildStaticActorTree();
	return Level;
}

ULevel* appBuildFirstMapLevel(UObject* Package, FString& Error, const TCHAR* FileName)
{
	const FMapLayout Layout = FirstMap::Layout();
	// The plan keeps only a reference to Layout, so the local must live until the build returns,
	// which it does, as the build finishes within this call.
	FMapLevelPlan Plan{Layout, FileName, FirstMap::PlayerStart, {}, {}};
	Plan.Surfaces = &appLightFirstMap;
	Plan.Actors = [](UObject* Package, ULevel* Level, FString& Error)
	{
		// The chain stops at the first step that fails and runs none of the later ones. Left to
		// right is also the order in which the steps add to the level, so moving one changes what
		// the steps after it find there.
		return appPlaceFirstMapZones(Level, Error) && appPlaceFirstMapCrates(Package, Level, Error) && appMakeFirstMapReflections(Package, Level, Error)
			&& appMakeFirstMapHighlights(Package, Level, Error) && appPlaceFirstMapProjector(Package, Level, Error)
			&& appPlaceFirstMapNpcs(Level, Error) && appPlaceFirstMapPatterns(Level, Error) && appPlaceFirstMapAIZone(Level, Error)
			&& appPlaceFirstMapCivilian(Level, Error)
			&& appPlaceFirstMapNavMeshActor(Level, Error) && appPlaceFirstMapMission(Package, Level, Error)
			&& appPlaceFirstMapWeapons(Package, Level, Error) && appBuildFirstMapPhysics(Package, Level, Error)
			&& appAddFirstMapSounds(Package, Level, Error) && appAddFirstMapOcclusion(Level, Error)
			&& appPlaceFirstMapDoor(Package, Level, Error) && appPlaceFirstMapLift(Package, Level, Error)
			&& appMakeFirstMapGateUsable(Package, Level, Error)
			&& appPlaceFirstMapRoomBProps(Package, Level, Error) && appBuildFirstMapPaths(Level, Error)
			&& appPlaceFirstMapDust(Package, Level, Error) && appPlaceFirstMapGlowSign(Package, Level, Error)
			&& appPlaceFirstMapRain(Package, Level, Error)
			&& appPlaceFirstMapSentry(Level, Error) && appPlaceFirstMapDecal(Package, Level, Error)
			&& appPlaceFirstMapShadowLamp(Package, Level, Error) && appPlaceFirstMapTraversal(Package, Level, Error)
			&& appPlaceFirstMapClimbables(Package, Level, Error)
			&& appPlaceFirstMapCarryCrate(Package, Level, Error)
			&& appPlaceFirstMapMirror(Package, Level, Error)
			&& appPlaceFirstMapSecurity(Package, Level, Error)
			&& appPlaceFirstMapGlassAndMedKit(Package, Level, Error)
			&& appPlaceFirstMapComputer(Package, Level, Error)
			&& appPlaceFirstMapRope(Package, Level, Error)
			&& appPlaceFirstMap3DMap(Package, Level, Error)
			&& appFillFirstMapBarks(Package, Level, Error)
			&& appPlaceFirstMapCubemapSample(Package, Level, Error);
	};
	return appBuildMapLevel(Package, Plan, Error);
}

// Writes in two stages, so false can also mean that the package is already on disk and only the
// physics block failed.
bool appSaveMapPackage(UObject* Package, ULevel* Level, const FString& Filename, FString& Error)
{
	// Standalone objects join the level in the file: the navigation mesh goes with its actor too.
	if (!appSavePackage(Package, Level, OF_Standalone, *Filename))
	{
		Error = FString::Printf(TEXT("%s could not be written"), *Filename);
		return false;
	}
	// The world's block follows the package, whose references into the world named its bodies.
	return appSaveMapPhysics(Level, Filename, Error);
}

namespace
{
	// Serves both maps: bCoop chooses which extras join the shared level. The level is completed
	// in memory first, and the package is saved only after the stream files are written.
	bool WriteFirstMapAs(const FString& GameDir, const TCHAR* PackageName, const TCHAR* FileName, bool bCoop, FString& Error)
	{
		const FString Folder = GameDir + TEXT("/Data/Maps");
		if (!GFileManager->MakeDirectory(*Folder, 1))
		{
			Error = FString::Printf(TEXT("%s could not be made"), *Folder);
			return false;
		}
		UObject* Package = UObject::CreatePackage(nullptr, PackageName);
		ULevel* Level = Package ? appBuildFirstMapLevel(Package, Error, FileName) : nullptr;
		if (!Level)
		{
			// Error is empty here when CreatePackage failed, since the level builder, which gives
			// its own reason, was then never called.
			if (Error.IsEmpty()) Error = TEXT("the map's package could not be made");
			return false;
		}
		if (bCoop && !(appMakeFirstMapCoop(Level, Error) && appPlaceCoopMapProjector(Package, Level, Error) && appPlaceCoopMapDevices(Package, Level, Error)
					 && appPlaceCoopMapWeather(Package, Level, Error) && appPlaceCoopMapConveyorBelt(Package, Level, Error)
					 && appPlaceCoopMapFlightPath(Package, Level, Error))) return false;
		if (!bCoop && !appPlaceFirstMapGoggles(Package, Level, Error)) return false;
		if (!bCoop && !appPlaceFirstMapKnockBox(Package, Level, Error)) return false;
		// The scene is written under GameDir first and then loaded from there into the level, so
		// the load runs only after a successful write.
		if (!appWriteFirstMapScene(GameDir, Error) || !appLoadFirstMapScene(Level, GameDir, Error)) return false;
		if (!appBuildFirstMapNavMesh(Package, Level, Error)) return false;
		if (bCoop && !appGenerateMapCubemaps(Level, Error)) return false;
		const FString MapFile = Folder + TEXT("/") + FileName;
		// The streams are named after the package and the map after its file: Courtyard beside
		// Courtyard.gh3. This precedes the save because it adds the streamers to the package and
		// flags its textures.
		if (!appWriteFirstMapStreamFiles(Package, Level, Folder + TEXT("/") + PackageName, Error)) return false;
		// The occlusion is written only once the package and its physics block are saved, as the
		// && skips it when the save fails.
		return appSaveMapPackage(Package, Level, MapFile, Error) && appWriteMapOcclusion(Level, MapFile, Error);
	}
}

bool WriteFirstMap(const FString& GameDir, FString& Error)
{
	return WriteFirstMapAs(GameDir, FirstMap::PackageName, FirstMap::FileName, false, Error);
}

bool WriteCoopMap(const FString& GameDir, FString& Error)
{
	return WriteFirstMapAs(GameDir, FirstMap::CoopPackageName, FirstMap::CoopFileName, true, Error);
}
