// Fuzz entry over whole maps: each input is a map package read from memory by
// the package loader with the engine's own actor classes, every export created,
// preloaded and post-loaded, then the level's actors used the way a map load
// uses them (sorted, their owners, bases, controllers and zones followed),
// then everything dropped again (the level's zone lists and masks, built by its
// post-load from stored zone links and leaves, are walked as well).
// MapFuzzWriteSeeds writes the seed maps with the package saver.
#include "engine/Level/Actor.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/OceanInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/TerrainInfo.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Session/LevelActorOrder.h"
#include "engine/World/Model.h"

#include "core/Object/CoreClasses.h"
#include "PackageFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
	UPackage* GMapFuzzPackage = nullptr;

	void StartMapFuzzOnce()
	{
		if (GMapFuzzPackage) return;
		appFuzzStartObjectSystem();
		GMapFuzzPackage = UObject::CreatePackage(nullptr, TEXT("MapFuzzTarget"));
		GMapFuzzPackage->AddToRootSet();
	}

	// Follows what game code follows without a check of its own; a reference
	// of the wrong class or a chain without end shows up here as an overrun or
	// a hang. The sum wraps, as stored words may be anything.
	DWORD UseActor(ULevel* Level, AActor* A)
	{
		DWORD Sum = static_cast<DWORD>(A->ActorFlags1);
		if (A->Owner) Sum += static_cast<DWORD>(A->Owner->ActorFlags1);
		if (A->Base) Sum += static_cast<DWORD>(A->Base->ActorFlags2);
		if (A->Region.Zone) Sum += static_cast<DWORD>(A->Region.Zone->ActorFlags3);
		if (A->PhysicsVolume) Sum += static_cast<DWORD>(A->PhysicsVolume->ActorFlags4);
		Sum += static_cast<DWORD>(A->IsBasedOn(Level->Actors.Num() ? Level->Actors(0) : nullptr));
		for (AActor* T : A->Touching)
			if (T) Sum += static_cast<DWORD>(T->ActorFlags1);
		for (AActor* T : A->Attached)
			if (T) Sum += static_cast<DWORD>(T->ActorFlags2);
		if (APawn* P = Cast<APawn>(A))
			if (P->Controller) Sum += static_cast<DWORD>(P->Controller->ControllerFlags);
		if (AController* C = Cast<AController>(A))
		{
			if (C->Pawn) Sum += static_cast<DWORD>(C->Pawn->PawnFlags);
			if (C->MoveTarget) Sum += static_cast<DWORD>(C->MoveTarget->ActorFlags1);
		}
		if (AZoneInfo* Z = Cast<AZoneInfo>(A))
		{
			for (AActor* T : Z->Oceans)
				if (T) Sum += static_cast<DWORD>(T->ActorFlags1);
			for (AActor* T : Z->Terrains)
				if (T) Sum += static_cast<DWORD>(T->ActorFlags2);
		}
		return Sum;
	}

	// What the post-load built in the zone records, and the zone services
	// that read stored links and leaves again.
	DWORD UseZones(ULevel* Level)
	{
		DWORD Sum = 0;
		if (Level->Model)
			for (INT z = 0; z < Level->Model->Zones.Num(); ++z)
				for (AActor* T : Level->Model->Zones(z).ZoneActors)
					if (T) Sum += static_cast<DWORD>(T->ActorFlags3);
		Level->BuildZoneMasks(0, 0, 1);
		Sum += Level->ZoneSetMask(nullptr, ZSF_Activation | ZSF_SkyZones, -1).Words[0];
		return Sum;
	}
}

// Inputs that read as packages and levels found in them, for the seed program.
long GMapFuzzReadable = 0;
long GMapFuzzLevels = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	StartMapFuzzOnce();
	const bool Readable = appReadPackageInMemory(GMapFuzzPackage, TEXT("Fuzz.gh3"), Data, Size, [](ULinkerLoad&, TArray<UObject*>& Made)
	{
		for (UObject* Object : Made)
		{
			ULevel* Level = Cast<ULevel>(Object);
			if (!Level) continue;
			++GMapFuzzLevels;
			DWORD Sum = 0;
			for (INT i = 0; i < Level->Actors.Num(); ++i)
				if (AActor* A = Level->Actors(i)) Sum += UseActor(Level, A);
			Sum += UseZones(Level);
			appSortLevelActors(Level, ACTORSORT_KeepDynamicOrder);
			(void)Sum;
		}
	});
	if (Readable) ++GMapFuzzReadable;
	return 0;
}

namespace
{
	struct FSeedMap
	{
		UPackage* Package;
		ULevel* Level;
		ALevelInfo* Info;
		TArray<UObject*> Made;

		explicit FSeedMap(const TCHAR* Name)
		{
			Package = UObject::CreatePackage(nullptr, Name);
			Level = static_cast<ULevel*>(UObject::ConstructObject(ULevel::StaticClass(), Package, FName(TEXT("MyLevel"))));
			Made.AddItem(Level);
			Info = Add<ALevelInfo>();
			Info->LevelInfo = Info;
		}
		template <class T> T* Add()
		{
			T* A = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), Package));
			A->Level = Level;
			A->LevelInfo = Info;
			Level->Actors.AddItem(A);
			Made.AddItem(A);
			return A;
		}
		~FSeedMap()
		{
			appResetPackageLoaders(Package);
			Level->Actors.Empty();
			for (INT i = Made.Num() - 1; i >= 0; --i) delete Made(i);
		}
	};

	// A level with its level information, a brush with its model, a player
	// start away from the origin, and a pawn with its controller; Variant 1
	// also bases the pawn on the brush, gives the controller an owner and a
	// move target, and touches the start; Variant 2 adds a model's zones with
	// a sky zone, zone links, an ocean, ocean water and terrain.
	bool WriteSeedMap(INT Variant, const std::string& Path)
	{
		TCHAR Name[64];
		appSnprintf(Name, 64, TEXT("MapFuzzSeed%i"), Variant);
		FSeedMap Map(Name);
		Map.Info->LevelTime = 12.5f;
		Map.Info->LevelFlags = 0x5;
		ABrush* Brush = Map.Add<ABrush>();
		Brush->ActorFlags1 |= 0x1;
		UModel* BrushModel = static_cast<UModel*>(UObject::ConstructObject(UModel::StaticClass(), Map.Package, FName(TEXT("Brush"))));
		BrushModel->InitForBrush(Brush, 1);
		Brush->Brush = BrushModel;
		Brush->MainScale.Scale = FVector(2.f, 2.f, 1.f);
		Map.Made.AddItem(BrushModel);
		APlayerStart* Start = Map.Add<APlayerStart>();
		Start->ActorFlags1 |= 0x1;
		Start->Location = FVector(320.f, -128.f, 48.f);
		Start->Rotation = FRotator(0, 16384, 0);
		Start->Tag = FName(TEXT("FirstStart"));
		AController* Controller = Map.Add<AController>();
		APawn* Pawn = Map.Add<APawn>();
		Pawn->Location = FVector(300.f, -100.f, 60.f);
		Pawn->Health = 75;
		Pawn->GroundSpeed = 420.f;
		Pawn->Controller = Controller;
		Controller->Pawn = Pawn;
		Controller->Destination = FVector(1.f, 2.f, 3.f);
		if (Variant == 1)
		{
			Pawn->Base = Brush;
			Brush->Attached.AddItem(Pawn);
			Controller->Owner = Map.Info;
			Controller->MoveTarget = Start;
			Pawn->Touching.AddItem(Start);
			Start->Touching.AddItem(Pawn);
			Pawn->Region = FPointRegion(Map.Info, 3, 1);
			// A door switch moving the pawn, and its glide under way.
			FNavDoorSwitch Switch;
			Switch.Key = FName(TEXT("SeedDoor"));
			Switch.NavMeshActor = Brush;
			FNavSwitchMove Move;
			Move.Actor = Pawn;
			Move.LocationB = FVector(10.f, 20.f, 30.f);
			Switch.Moves.AddItem(Move);
			for (INT t : {0, 1}) Switch.DisableTriangles.AddItem(t);
			for (INT e : {0, 1, 16}) Switch.EdgeChanges.AddItem(e);
			Switch.GeometryOn.AddItem(FName(TEXT("SeedLadder")));
			Map.Info->DoorSwitches.AddItem(Switch);
			FNavPendingMove Glide;
			Glide.Actor = Pawn;
			Glide.EndLocation = Move.LocationB;
			Map.Info->PendingMoves.AddItem(Glide);
		}
		if (Variant == 2)
		{
			// A sky zone over a model's zone with its links and lists, an
			// ocean, ocean water and terrain for the post-load's zone services.
			UModel* Model = static_cast<UModel*>(UObject::ConstructObject(UModel::StaticClass(), Map.Package, FName(TEXT("Model"))));
			Map.Made.AddItem(Model);
			Map.Level->Model = Model;
			Model->ZoneCount = 3;
			Model->Zones.Add(3);
			for (INT z = 0; z < 3; ++z)
			{
				FBspLeaf Leaf;
				Leaf.Zone = z;
				Model->Leaves.AddItem(Leaf);
				Model->Zones(z).Connectivity.Add(z);
			}
			ASkyZoneInfo* Sky = Map.Add<ASkyZoneInfo>();
			Sky->Region.ZoneNumber = 1;
			AZoneInfo* Zone = Map.Add<AZoneInfo>();
			Zone->Region.ZoneNumber = 2;
			Zone->bSeesSky = 1;
			Zone->VisibilityRelatives.AddItem(Sky);
			Zone->MaskDZones.AddItem(Sky);
			Zone->MaskEZones.AddItem(Zone);
			Model->Zones(1).ZoneActor = Sky;
			Model->Zones(2).ZoneActor = Zone;
			AEOceanInfo* Ocean = Map.Add<AEOceanInfo>();
			Ocean->HalfSizeX = Ocean->HalfSizeY = 64.f;
			AEOceanWaterInfo* Water = Map.Add<AEOceanWaterInfo>();
			Water->WaterZones.AddItem(Sky);
			Water->WaterZones.AddItem(Zone);
			Map.Add<ATerrainInfo>();
			Pawn->Leaves.AddItem(2);
			Pawn->VisibilityRelatives.AddItem(Zone);
			Start->Leaves.AddItem(1);
			Start->VisibilityRelatives.AddItem(Zone);
		}
		Map.Level->URL.Map = TEXT("MapFuzz.gh3");
		FString WidePath;
		for (char C : Path) WidePath += static_cast<TCHAR>(static_cast<unsigned char>(C));
		const bool Saved = appSavePackage(Map.Package, Map.Level, 0, *WidePath) != 0;
		// The actors leave their zones as they go; the model goes with them.
		Map.Level->Model = nullptr;
		return Saved;
	}
}

// Writes the seed maps made by the package saver into Folder (ends in '/').
int MapFuzzWriteSeeds(const char* Folder)
{
	StartMapFuzzOnce();
	return appWriteSeedFiles([Folder]
	{
		int Written = 0;
		for (INT Variant = 0; Variant < 3; ++Variant)
			if (WriteSeedMap(Variant, std::string(Folder) + "map" + std::to_string(Variant) + ".gh3")) ++Written;
		return Written;
	});
}
