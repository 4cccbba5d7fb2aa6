// The first map as the game meets it: written to a file, read back through
// the package loader (whose count and index checks it passes), its actor
// list in the game's order, and a pawn put at its player start that walks
// the way its acceleration says and stays on the floor, and the crates that
// stand in its rooms and stop it.
#include "MapWriter.h"
#include "SoundWriter.h"

#include "core/Base/CharFunctions.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/SmallActors.h"

#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Brush.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMeshInstance.h"
#include "engine/World/Model.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/MapNames.h"
#include "core/System/ConfigCache.h"
#include "game/Pawns/EAIPawn.h"
#include "ai/Controller/EAIController.h"
#include "ai/Manager/AISubManagers.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Manager/EAIManager.h"
#include "game/Pawns/EPawn.h"
#include "MapCarryCrate.h"
#include "game/Pawns/EPlayerController.h"
#include "MapNpcs.h"
#include "MapReflections.h"
#include "MapShadowLight.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/PlayerController.h"
#include "game/Rules/GameScriptClasses.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/Scene/LevelSceneRender.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Level/Light.h"
#include "engine/Render/Texture.h"
#include "engine/World/Poly.h"
#include "MapLayout.h"
#include "core/Base/ChunkStack.h"
#include "audio/EMusic.h"
#include "audio/MusicScript.h"
#include "core/Object/ScriptMembers.h"
#include "EngineTestSupport.h"
#include "FirstMapPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
	using namespace FirstMap;

	template <class T> T* FindActor(ULevel* Level, INT& Index)
	{
		for (Index = 0; Index < Level->Actors.Num(); ++Index)
			if (T* A = Cast<T>(reinterpret_cast<UObject*>(Level->Actors(Index)))) return A;
		Index = INDEX_NONE;
		return nullptr;
	}

	class FirstMapFileTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The game's native classes, as the content tool registers them.
			static const INT Classes = appRegisterStaticClasses();
			ASSERT_GT(Classes, 0);
			static INT Run = 0;
			const std::string Name = "MapCheck" + std::to_string(++Run);
			Built = UObject::CreatePackage(nullptr, PackageName);
			FString Error;
			Level = appBuildFirstMapLevel(Built, Error);
			ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
			// Saved under another name, so the loader makes fresh objects rather than finding the built ones.
			File = Env.Dir / (Name + ".gh3");
			ASSERT_TRUE(appSaveMapPackage(Built, Level, FString(enginetest::Wide(File).c_str()), Error)) << enginetest::Narrow(Error);
			// As the game loads a map: the level object "MyLevel" by path, from the map's file.
			Loaded = UObject::CreatePackage(nullptr, enginetest::Wide(Name).c_str());
			ASSERT_NE(nullptr, Loaded);
			Back = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Loaded, TEXT("MyLevel"), enginetest::Wide(File).c_str(), LOAD_None));
			ASSERT_NE(nullptr, Back);
		}

		enginetest::FEngineEnvironment Env{""};
		std::string File;
		UObject* Built = nullptr;
		ULevel* Level = nullptr;
		UObject* Loaded = nullptr;
		ULevel* Back = nullptr;
	};
}

TEST_F(FirstMapFileTest, ActorListIsInTheGamesOrder)
{
	ASSERT_GE(Level->Actors.Num(), 4);
	UObject* Info = reinterpret_cast<UObject*>(Level->Actors(0));
	ASSERT_NE(nullptr, Info);
	EXPECT_STREQ("TesseraLevelInfo", enginetest::Narrow(Info->GetClass()->GetName()).c_str());
	EXPECT_STREQ("Tessera", enginetest::Narrow(Info->GetClass()->GetOuter()->GetName()).c_str());
	EXPECT_TRUE(Cast<ABrush>(reinterpret_cast<UObject*>(Level->Actors(1))) != nullptr);
	INT StartAt = 0, VolumeAt = 0;
	ASSERT_NE(nullptr, FindActor<APlayerStart>(Level, StartAt));
	ASSERT_NE(nullptr, FindActor<ADefaultPhysicsVolume>(Level, VolumeAt));
	// The player start is static, the volume dynamic.
	EXPECT_LT(StartAt, Level->FirstDynamicActor);
	EXPECT_GE(VolumeAt, Level->FirstDynamicActor);
	EXPECT_GT(StartAt, 1);
}

TEST_F(FirstMapFileTest, LoadedMapHoldsTheModelTheActorsAndTheirSettings)
{
	ASSERT_NE(nullptr, Back->Model);
	FString Why;
	EXPECT_TRUE(Back->Model->IsConsistent(&Why)) << enginetest::Narrow(Why);
	EXPECT_EQ(Level->Model->Nodes.Num(), Back->Model->Nodes.Num());
	EXPECT_EQ(3, Back->Model->ZoneCount);
	ASSERT_EQ(Level->Actors.Num(), Back->Actors.Num());

	ALevelInfo* Info = Back->GetLevelInfo();
	ASSERT_NE(nullptr, Info);
	EXPECT_STREQ("TesseraLevelInfo", enginetest::Narrow(Info->GetClass()->GetName()).c_str());

	INT StartAt = 0, VolumeAt = 0;
	APlayerStart* Start = FindActor<APlayerStart>(Back, StartAt);
	ASSERT_NE(nullptr, Start);
	EXPECT_EQ(PlayerStart.X, Start->Location.X);
	EXPECT_EQ(PlayerStart.Y, Start->Location.Y);
	EXPECT_EQ(PlayerStart.Z, Start->Location.Z);

	APhysicsVolume* Volume = FindActor<ADefaultPhysicsVolume>(Back, VolumeAt);
	ASSERT_NE(nullptr, Volume);
	EXPECT_EQ(-950.f, Volume->Gravity.Z);
	// Not the class default: the value came from the file.
	EXPECT_EQ(FirstMap::TerminalVelocity, Volume->TerminalVelocity);
	EXPECT_NE(static_cast<APhysicsVolume*>(ADefaultPhysicsVolume::StaticClass()->GetDefaultObject())->TerminalVelocity, Volume->TerminalVelocity);
	EXPECT_GE(Volume->GroundFriction, 3.3f);
	// Flag words are stored too: the start's static bit.
	EXPECT_TRUE(Start->HasFlag1(AF1_Static));
}

TEST_F(FirstMapFileTest, PlayerStartHasRoomForAStandingPawn)
{
	INT StartAt = 0;
	APlayerStart* Start = FindActor<APlayerStart>(Back, StartAt);
	ASSERT_NE(nullptr, Start);
	const FVector Extent(34.f, 34.f, 84.f);
	FCheckResult Hit;
	EXPECT_TRUE(Back->Model->PointCheck(Hit, nullptr, Start->Location, Extent, 0));
	// The floor is below the start, within a short drop.
	Hit.Time = 1.f;
	EXPECT_FALSE(Back->Model->LineCheck(Hit, nullptr, Start->Location - FVector(0, 0, 200), Start->Location, Extent, 0));
	EXPECT_NEAR(RoomAFloor + Extent.Z, Hit.Location.Z, 0.1f);
}

TEST_F(FirstMapFileTest, PawnWalksOverTheStepAndOffTheLedgeOnTheFloor)
{
	INT StartAt = 0;
	APlayerStart* Start = FindActor<APlayerStart>(Back, StartAt);
	ASSERT_NE(nullptr, Start);
	ALevelInfo* Info = Back->GetLevelInfo();
	ASSERT_NE(nullptr, Info);
	Back->SetActorCollision(1);
	APawn* Pawn = Cast<APawn>(Back->SpawnActor(AEPawn::StaticClass(), NAME_None, Start->Location, Start->Rotation));
	ASSERT_NE(nullptr, Pawn);
	// The spawned pawn takes the game pawn's size, speeds and collision flags
	// from its class defaults.
	const AEPawn* Defaults = reinterpret_cast<const AEPawn*>(AEPawn::StaticClass()->GetDefaultObject());
	ASSERT_GT(Defaults->CollisionHeight, 0.f);
	EXPECT_EQ(Defaults->CollisionRadius, Pawn->CollisionRadius);
	EXPECT_EQ(Defaults->CollisionHeight, Pawn->CollisionHeight);
	EXPECT_EQ(Defaults->GroundSpeed, Pawn->GroundSpeed);
	EXPECT_EQ(Defaults->AccelRate, Pawn->AccelRate);
	EXPECT_EQ(Defaults->Health, Pawn->Health);
	EXPECT_TRUE(Pawn->IsPawnActor());
	EXPECT_TRUE(Pawn->HasFlag3(AF3_CollideWorld));
	Pawn->PhysicsVolume = Info->GetDefaultPhysicsVolume();
	ASSERT_NE(nullptr, Pawn->PhysicsVolume);
	Pawn->SetPhysics(PM_Falling);
	// Its zone as the model gives it (a pawn in zone 0 has left the world and does not move).
	Pawn->Region = Back->Model->PointRegion(Info, Pawn->Location);
	ASSERT_EQ(1, Pawn->Region.ZoneNumber);

	// A centre resting on a floor lies its half height above it, within the floor gap.
	const FLOAT H = Pawn->CollisionHeight;
	auto OnFloor = [H](FLOAT Z, FLOAT Floor) { return Z >= Floor + H - 0.01f && Z <= Floor + H + 2.5f; };
	const FLOAT Dt = 1.f / 30.f;
	auto Step = [&](const FVector& Acceleration)
	{
		Info->FrameDeltaTime = Dt;
		Pawn->Acceleration = Acceleration;
		Pawn->PerformPhysics(Dt);
	};

	// Dropped from the start onto room A's floor, it stands still.
	for (INT i = 0; i < 30; ++i) Step(FVector(0, 0, 0));
	EXPECT_EQ(PM_Walking, Pawn->Physics);
	EXPECT_TRUE(OnFloor(Pawn->Location.Z, RoomAFloor)) << Pawn->Location.Z;
	EXPECT_NEAR(Start->Location.X, Pawn->Location.X, 0.01f);

	// Walking along +X: up the step, along the corridor, off the ledge into room B.
	FLOAT LastX = Pawn->Location.X;
	bool SawCorridor = false, SawRoomB = false;
	for (INT i = 0; i < 150; ++i)
	{
		Step(FVector(Pawn->AccelRate, 0, 0));
		const FVector& L = Pawn->Location;
		ASSERT_GE(L.X, LastX - 0.01f) << "frame " << i;
		LastX = L.X;
		EXPECT_NEAR(Start->Location.Y, L.Y, 0.01f) << "frame " << i;
		// Never below the lowest floor it can be over.
		ASSERT_GE(L.Z, (L.X < LedgeX ? RoomAFloor : RoomBFloor) + H - 0.01f) << "frame " << i;
		if (L.X < StepX - 40.f) { EXPECT_TRUE(OnFloor(L.Z, RoomAFloor)) << "frame " << i << " z " << L.Z; }
		if (L.X > StepX + 40.f && L.X < LedgeX - 40.f)
		{
			SawCorridor = true;
			EXPECT_TRUE(OnFloor(L.Z, CorridorFloor)) << "frame " << i << " z " << L.Z;
		}
		if (L.X > LedgeX + 200.f && Pawn->Physics == PM_Walking)
		{
			SawRoomB = true;
			EXPECT_TRUE(OnFloor(L.Z, RoomBFloor)) << "frame " << i << " z " << L.Z;
		}
	}
	EXPECT_TRUE(SawCorridor);
	EXPECT_TRUE(SawRoomB) << "ended at " << Pawn->Location.X << ", " << Pawn->Location.Z;
	// Room B's far wall stops it.
	EXPECT_LE(Pawn->Location.X, RoomBEndX - Pawn->CollisionRadius + 0.01f);
}

namespace
{
	// The standing crates: the falling one has a physics object, room B's glass pane blocks nothing, and
	// its ladder and panel are meshes of their own.
	std::vector<AActor*> CratesOf(ULevel* Level)
	{
		std::vector<AActor*> Crates;
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (AActor* A = Level->Actors(i); A && A->StaticMesh && A->StaticMesh->GetFName() != FName(TEXT("Ladder"))
				&& A->StaticMesh->GetFName() != FName(TEXT("Panel")) && A->StaticMesh->GetFName() != FName(TEXT("CarryCrate")) && !A->PhysicsObject && A->IsA(AStaticMeshActor::StaticClass())
				&& A->IsCollidingActors())
				Crates.push_back(A);
		return Crates;
	}
}

TEST_F(FirstMapFileTest, TheCarriedCrateIsLoadedPickAbleAndMovable)
{
	AActor* Found = nullptr;
	for (AActor* A : Back->Actors)
		if (A && A->StaticMesh && A->StaticMesh->GetFName() == FName(TEXT("CarryCrate"))) Found = A;
	ASSERT_NE(nullptr, Found);
	EXPECT_EQ(Found->Tag, FName(PickUpActorTag)) << "the carry finds it by its tag";
	EXPECT_EQ(Found->Location, FirstMap::CarryCrateAt);
	EXPECT_FALSE(Found->HasFlag1(AF1_Static)) << "carried and thrown, it moves";
	EXPECT_TRUE(Found->IsCollidingActors());
}

TEST_F(FirstMapFileTest, CratesKeepTheirMeshPlacementAndCollision)
{
	const std::vector<FCrate> Layout = Crates();
	const std::vector<AActor*> Loaded = CratesOf(Back);
	ASSERT_EQ(Layout.size(), Loaded.size());
	UStaticMesh* Mesh = nullptr;
	for (AActor* A : Loaded)
		if (A->Location != Layout[ReflectingCrate].Centre && A->Location != Layout[ShadowCrateIndex].Centre) Mesh = A->StaticMesh;
	ASSERT_NE(nullptr, Mesh);
	for (size_t c = 0; c < Layout.size(); ++c)
	{
		const FCrate& Placed = Layout[c];
		SCOPED_TRACE(Placed.Centre.X);
		AActor* A = nullptr;
		for (AActor* Candidate : Loaded)
			if (Candidate->Location == Placed.Centre) A = Candidate;
		ASSERT_NE(nullptr, A) << "no crate at " << Placed.Centre.X << ", " << Placed.Centre.Y;
		EXPECT_EQ(Placed.Yaw, A->Rotation.Yaw);
		// One mesh, loaded once, for every crate but the reflecting one and the one that casts the shadow
		// lamp's shadow, which have their own of the same cube: each with its collision triangles and their tree.
		if (static_cast<INT>(c) == ReflectingCrate || static_cast<INT>(c) == ShadowCrateIndex)
			EXPECT_NE(Mesh, A->StaticMesh);
		else
			EXPECT_EQ(Mesh, A->StaticMesh);
		UStaticMesh* Own = A->StaticMesh;
		ASSERT_NE(nullptr, Own);
		EXPECT_EQ(12, Own->GetCollisionTriangleCount());
		EXPECT_GT(Own->CollisionNodes.Num(), 0);
		EXPECT_TRUE(Own->ValidateData());
		EXPECT_EQ(FVector(-CrateHalfSize, -CrateHalfSize, -CrateHalfSize), Own->BoundingBox.Min);
		EXPECT_EQ(FVector(CrateHalfSize, CrateHalfSize, CrateHalfSize), Own->BoundingBox.Max);
		EXPECT_TRUE(A->IsA(AStaticMeshActor::StaticClass()));
		EXPECT_NE(nullptr, A->GetStaticMeshInstance()) << "each placement's instance is stored with the map";
		EXPECT_EQ(8, A->DrawType);
		EXPECT_TRUE(A->HasFlag1(AF1_Static));
		EXPECT_TRUE(A->IsCollidingActors());
		for (INT Channel = 0; Channel < 7; ++Channel) EXPECT_EQ(3, A->ChannelResponse[Channel]) << "channel " << Channel;
		EXPECT_NE(0, Back->Model->PointRegion(Back->GetLevelInfo(), A->Location).ZoneNumber) << "inside the world";
		// Static: stored among the static actors, ahead of the dynamic ones (a
		// loaded level learns where they start when the game sorts it, so the
		// boundary is the written level's).
		INT At = INDEX_NONE;
		for (INT i = 0; i < Back->Actors.Num(); ++i)
			if (Back->Actors(i) == A) At = i;
		EXPECT_GT(At, 1);
		EXPECT_LT(At, Level->FirstDynamicActor);
	}
}

TEST_F(FirstMapFileTest, CratesStopAPlayerPawnWalkingIntoThem)
{
	ALevelInfo* Info = Back->GetLevelInfo();
	ASSERT_NE(nullptr, Info);
	Back->SetActorCollision(1);
	struct FCase
	{
		const char* What;
		FVector From;
		FVector Direction;
		// The crate face the pawn's cylinder meets, along the walking axis.
		FLOAT StopsAt;
	};
	const FLOAT Reach = CrateHalfSize + 34.f;
	const FCase Cases[] = {
		{"from the player start towards -Y", FVector(-256.f, 64.f, 0.f), FVector(0, -1, 0), -320.f + Reach},
		{"towards +Y", FVector(256.f, 64.f, 0.f), FVector(0, 1, 0), 320.f - Reach},
		{"along +X into a crate's side", FVector(64.f, 320.f, 0.f), FVector(1, 0, 0), 256.f - Reach},
	};
	INT Run = 0;
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		APawn* Pawn = Cast<APawn>(Back->SpawnActor(AEPawn::StaticClass(), NAME_None, C.From, FRotator(0, 0, 0)));
		ASSERT_NE(nullptr, Pawn);
		// As the game's player pawn: player movement, which meets what blocks the player's channel.
		Pawn->ActorFlags2 |= AF2_IsPlayerPawn;
		Pawn->PhysicsVolume = Info->GetDefaultPhysicsVolume();
		Pawn->SetPhysics(PM_Falling);
		Pawn->Region = Back->Model->PointRegion(Info, Pawn->Location);
		ASSERT_EQ(1, Pawn->Region.ZoneNumber);
		const FLOAT Dt = 1.f / 30.f;
		for (INT i = 0; i < 150; ++i)
		{
			Info->FrameDeltaTime = Dt;
			Pawn->Acceleration = i < 30 ? FVector(0, 0, 0) : C.Direction * Pawn->AccelRate;
			Pawn->PerformPhysics(Dt);
		}
		const FLOAT Along = C.Direction.X != 0.f ? Pawn->Location.X : Pawn->Location.Y;
		const FLOAT Sign = C.Direction.X + C.Direction.Y;
		// Stopped at the face, not short of it by more than the move's gap, never through it.
		EXPECT_LE(Along * Sign, C.StopsAt * Sign + 0.01f) << Along;
		EXPECT_GE(Along * Sign, C.StopsAt * Sign - 3.f) << Along;
		EXPECT_EQ(PM_Walking, Pawn->Physics);
		EXPECT_NEAR(RoomAFloor + Pawn->CollisionHeight, Pawn->Location.Z, 2.5f);
		ASSERT_TRUE(Back->DestroyActor(Pawn)) << ++Run;
	}
}

namespace
{
	// The game's script-side classes once per run, with their event bodies bound by name.
	UObject* GameScriptPackage()
	{
		static UObject* Package = nullptr;
		if (!Package)
		{
			appInstallNativeSymbolLookups();
			Package = UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE);
			FString Error;
			// Building the map (its mission pattern is a class of this package) may have made them already.
			if (!FindObject<UClass>(Package, appGameScriptClassAt(0).Name) && !appBuildGameScriptClasses(Package, Error))
				ADD_FAILURE() << enginetest::Narrow(Error);
		}
		return Package;
	}

	// One stretch of a scripted input sequence: the axes a player's input
	// object leaves on the controller, held for a number of frames.
	struct FHeldInput
	{
		const char* What;
		INT Frames;
		FLOAT Forward, Turn;
	};

	void SetAxis(AActor* Controller, const TCHAR* Name, FLOAT Value)
	{
		UFloatProperty* P = Cast<UFloatProperty>(Controller->GetClass()->FindProperty(Name));
		ASSERT_NE(nullptr, P) << enginetest::Narrow(FString(Name));
		*reinterpret_cast<FLOAT*>(reinterpret_cast<BYTE*>(Controller) + P->Offset) = Value;
	}
}

TEST_F(FirstMapFileTest, ScriptedInputWalksTheLoggedInPlayerAcrossRoomAOnTheFloor)
{
	ASSERT_NE(nullptr, GameScriptPackage());
	UClass* GameClass = FindObject<UClass>(GameScriptPackage(), TEXT("GHGameInfo"));
	ASSERT_NE(nullptr, GameClass);
	const UBOOL SavedScriptable = GIsScriptable;
	GIsScriptable = 1;
	ALevelInfo* Info = Back->GetLevelInfo();
	Back->SetActorCollision(1);
	AActor* Game = Back->SpawnActor(GameClass, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0));
	ASSERT_NE(nullptr, Game);

	// The login as the level raises it.
	FString LoginError;
	APlayerController* Controller = firstmapplay::RaiseLogin(Game, LoginError);
	ASSERT_NE(nullptr, Controller) << enginetest::Narrow(LoginError);
	APawn* Pawn = Controller->Pawn;
	ASSERT_NE(nullptr, Pawn);
	EXPECT_EQ(0, Controller->Rotation.Yaw) << "the start faces the corridor";
	Pawn->PhysicsVolume = Info->GetDefaultPhysicsVolume();
	Pawn->Region = Back->Model->PointRegion(Info, Pawn->Location);
	ASSERT_EQ(1, Pawn->Region.ZoneNumber);
	UFunction* PlayerTick = Controller->FindFunction(FName(TEXT("PlayerTick")));
	ASSERT_NE(nullptr, PlayerTick);

	const FLOAT Dt = 1.f / 30.f;
	// Standing, a few steps forward, a quarter turn to the left (+Y), then on
	// until room A's side wall.
	const FHeldInput Script[] = {
		{"standing", 30, 0.f, 0.f},
		{"forward", 15, 1.f, 0.f},
		{"turning left", 15, 0.f, 32768.f},
		{"forward again", 90, 1.f, 0.f},
	};
	const FLOAT H = Pawn->CollisionHeight;
	FVector AfterTurn;
	for (const FHeldInput& Held : Script)
	{
		SCOPED_TRACE(Held.What);
		SetAxis(Controller, TEXT("aBaseY"), Held.Forward);
		SetAxis(Controller, TEXT("aTurn"), Held.Turn);
		for (INT Frame = 0; Frame < Held.Frames; ++Frame)
		{
			Info->FrameDeltaTime = Dt;
			struct { FLOAT DeltaTime; } Tick{Dt};
			appCallScriptEvent(Controller, PlayerTick, &Tick);
			Pawn->PerformPhysics(Dt);
			// Room A's floor, within the walking gap, every frame once it has landed.
			if (&Held != &Script[0]) { ASSERT_NEAR(RoomAFloor + H + 1.25f, Pawn->Location.Z, 1.3f) << "frame " << Frame; }
		}
		if (&Held == &Script[0]) { EXPECT_EQ(PM_Walking, Pawn->Physics); }
		if (&Held == &Script[1]) { EXPECT_GT(Pawn->Location.X, PlayerStart.X + 20.f) << "walked towards the corridor"; }
		if (&Held == &Script[2])
		{
			// A quarter turn, less what each frame's whole-unit step leaves behind.
			EXPECT_NEAR(16384, Controller->Rotation.Yaw, 15);
			EXPECT_EQ(Controller->Rotation.Yaw, Pawn->Rotation.Yaw);
			AfterTurn = Pawn->Location;
		}
	}
	EXPECT_EQ(PM_Walking, Pawn->Physics);
	// Straight along +Y from where the turn ended, stopped by the wall.
	EXPECT_NEAR(AfterTurn.X, Pawn->Location.X, 0.5f);
	EXPECT_NEAR(StepX - Pawn->CollisionRadius, Pawn->Location.Y, 3.f);
	GIsScriptable = SavedScriptable;
}

TEST(FirstMapCatalogue, EntryNamesTheMapFileAndStartsTheCampaign)
{
	enginetest::FEngineEnvironment Env("");
	FConfigCacheIni Cache;
	FStartMap Map;
	const std::string Ini = std::string(GH_CONTENT_SOURCE_DIR) + "/Data/Maps/Courtyard.ini";
	Map.ReadIni(&Cache, enginetest::Wide(Ini).c_str());
	// The catalogue finds a map by its file name without the extension.
	EXPECT_EQ(appMapNameWithoutExtension(FirstMap::FileName, TEXT("gh3")), Map.MapName);
	EXPECT_EQ(Map.MapName, FString(FirstMap::PackageName));
	EXPECT_EQ(Map.MapName, Map.StartMap);
	EXPECT_FALSE(Map.Multiplayer);
	EXPECT_EQ(MAPFLAG_FirstMap | MAPFLAG_LastMap | MAPFLAG_NoBriefing, Map.MapFlags);
	EXPECT_GE(Map.Identity, 0);
}

namespace
{
	// The zones a level view reaches from an eye turned by Yaw, and whether the
	// walk found the model sound.
	std::vector<INT> ZonesSeenFrom(ULevel* Level, const FVector& Eye, INT Yaw, UBOOL& Sound, std::vector<AActor*>* Gathered = nullptr)
	{
		FSceneViewport View;
		View.SizeX = 640;
		View.SizeY = 480;
		View.Level = Level;
		View.LevelInfo = Level->GetLevelInfo();
		FChunkStack Stack;
		Stack.Init(65536);
		FChunkMark Mark(Stack);
		std::vector<INT> Zones;
		{
			FCameraSceneNode Camera(&View, nullptr, Eye, FRotator(0, Yaw, 0), 90.f);
			FSceneVisit Visit(&Camera, Stack);
			Visit.GatherZoneActors();
			Visit.PlaceActors();
			Visit.StartView();
			Sound = Visit.WalkBsp();
			Zones = Visit.VisitedZoneList;
			if (Gathered) *Gathered = Visit.Actors;
		}
		Mark.Pop();
		return Zones;
	}
}

// From room A the corridor's portal opens room B's zone only while it is in view.
TEST_F(FirstMapFileTest, TheCorridorsPortalOpensRoomBOnlyInView)
{
	ASSERT_EQ(3, Back->Model->ZoneCount);
	ASSERT_EQ(1, Back->Model->Zones(1).ZoneIndices.Num()) << "one portal between the zones";
	ASSERT_EQ(Back->Model->Zones(1).ZoneIndices(0), Back->Model->Zones(2).ZoneIndices(0));
	UBOOL Sound = 0;
	std::vector<AActor*> Gathered;
	INT At = 0;
	AEAIPawn* Npc = FindActor<AEAIPawn>(Back, At);
	ASSERT_NE(nullptr, Npc);
	auto Has = [&Gathered](AActor* A) { return std::find(Gathered.begin(), Gathered.end(), A) != Gathered.end(); };
	const std::vector<INT> Toward = ZonesSeenFrom(Back, PlayerStart, 0, Sound, &Gathered);
	EXPECT_TRUE(Sound);
	EXPECT_EQ((std::vector<INT>{1, 2}), Toward);
	// The loaded map's actors stand in their zones' lists: room B's NPC is gathered only with its zone.
	EXPECT_TRUE(Has(Npc));
	const std::vector<INT> Away = ZonesSeenFrom(Back, PlayerStart, 32768, Sound, &Gathered);
	EXPECT_TRUE(Sound);
	EXPECT_EQ((std::vector<INT>{1}), Away);
	EXPECT_FALSE(Has(Npc));
	EXPECT_FALSE(Gathered.empty()) << "room A's own actors are gathered";
	// Across the ledge in room B, looking back: room A's zone through the same portal.
	EXPECT_EQ((std::vector<INT>{2, 1}), ZonesSeenFrom(Back, FVector(1536.f, 0.f, RoomBFloor + 100.f), 32768, Sound));
	EXPECT_EQ((std::vector<INT>{2}), ZonesSeenFrom(Back, FVector(1536.f, 0.f, RoomBFloor + 100.f), 0, Sound));
}

// The NPC of room B comes back from the file where it was put, with its settings.
TEST_F(FirstMapFileTest, TheNpcStandsInRoomBWithItsSettings)
{
	INT At = 0;
	AEAIPawn* Npc = FindActor<AEAIPawn>(Back, At);
	ASSERT_NE(nullptr, Npc);
	EXPECT_GE(At, Back->FirstDynamicActor);
	EXPECT_TRUE(Npc->Location.Equals(NpcStart, 1.f)) << Npc->Location.X << " " << Npc->Location.Y << " " << Npc->Location.Z;
	EXPECT_GT(Npc->Location.X, LedgeX);
	EXPECT_LT(Npc->Location.X, RoomBEndX);
	EXPECT_NEAR(Npc->Location.Z - Npc->CollisionHeight, RoomBFloor, 1.f) << "standing on room B's floor";
	EXPECT_EQ(NpcYaw, Npc->Rotation.Yaw);
	EXPECT_TRUE(Npc->HasAIFlag());
	EXPECT_EQ(2500.f, Npc->NPCSightRadius);
	EXPECT_EQ(70.f, Npc->NPCSightHalfAngleH);
	EXPECT_EQ(FName(TEXT("Idle")), Npc->IdleAnim);
	EXPECT_EQ(FName(TEXT("Walk")), Npc->WalkAnim);
}

namespace
{
	// A surface's texture: the material itself, or the base of the shader material that stands in for it.
	const UTexture* TextureOf(UObject* Material)
	{
		if (const UGHX_basic_material* Basic = Cast<UGHX_basic_material>(Material)) return Cast<UTexture>(Basic->Base);
		if (const UGHX_reflection_material* Mirror = Cast<UGHX_reflection_material>(Material)) return Cast<UTexture>(Mirror->Base);
		return Cast<UTexture>(Material);
	}

	// The area of the visible, textured polygons on the plane Axis = At that
	// face along Sign, inside the box's cross-section.
	double TexturedArea(const UModel& Model, INT Axis, FLOAT At, FLOAT Sign, const FVector& Min, const FVector& Max)
	{
		const INT U = (Axis + 1) % 3, V = (Axis + 2) % 3;
		double Area = 0.0;
		for (const FBspNode& Node : Model.Nodes)
		{
			if (Node.VertexCount < 3) continue;
			const FBspSurface& Surface = Model.Surfaces(Node.Surface);
			if ((Surface.PolyFlags & PF_Invisible) || !TextureOf(Surface.Material)) continue;
			const FVector Normal(Node.Plane.X, Node.Plane.Y, Node.Plane.Z);
			if (!(Normal[Axis] * Sign > 0.99f) || Model.NodePoint(Node, 0)[Axis] != At) continue;
			FLOAT Lo[2] = {1e9f, 1e9f}, Hi[2] = {-1e9f, -1e9f};
			for (INT k = 0; k < Node.VertexCount; ++k)
			{
				const FVector& P = Model.NodePoint(Node, k);
				Lo[0] = std::min(Lo[0], P[U]);
				Hi[0] = std::max(Hi[0], P[U]);
				Lo[1] = std::min(Lo[1], P[V]);
				Hi[1] = std::max(Hi[1], P[V]);
			}
			const double W = std::min(Hi[0], Max[U]) - std::max(Lo[0], Min[U]), H = std::min(Hi[1], Max[V]) - std::max(Lo[1], Min[V]);
			if (W > 0 && H > 0) Area += W * H;
		}
		return Area;
	}
}

TEST_F(FirstMapFileTest, RoomAsWallsFloorAndCeilingAreTexturedSurfacesFacingIntoIt)
{
	const FMapSpace RoomA = Layout().Spaces[0];
	const double Height = RoomA.Max.Z - RoomA.Min.Z, Side = RoomA.Max.X - RoomA.Min.X;
	const double Opening = 2.0 * CorridorHalfWidth * ((Ceiling - 128.f) - CorridorFloor);
	struct FFace
	{
		const char* Name;
		INT Axis;
		FLOAT At, Facing;
		double Area;
	};
	const FFace Faces[] = {
		{"wall at -X", 0, RoomA.Min.X, 1.f, Side * Height},
		{"wall at +X, less the corridor", 0, RoomA.Max.X, -1.f, Side * Height - Opening},
		{"wall at -Y", 1, RoomA.Min.Y, 1.f, Side * Height},
		{"wall at +Y", 1, RoomA.Max.Y, -1.f, Side * Height},
		{"floor", 2, RoomA.Min.Z, 1.f, Side * Side},
		{"ceiling", 2, RoomA.Max.Z, -1.f, Side * Side},
	};
	for (const FFace& F : Faces)
		EXPECT_NEAR(F.Area, TexturedArea(*Back->Model, F.Axis, F.At, F.Facing, RoomA.Min, RoomA.Max), 1.0) << F.Name;
}

TEST_F(FirstMapFileTest, TheStartViewDrawsRoomAWithLightMapsBrightestUnderItsLight)
{
	INT LightCount = 0;
	for (AActor* A : Back->Actors)
		if (ALight* L = Cast<ALight>(A); L && !L->ProjectedTexture && L != appFindFirstMapShadowLamp(Back)) LightCount += L->LightRadius > 0.f && L->bLightOn;
	EXPECT_EQ(4, LightCount) << "a lamp in each room and two in the corridor (one can be shot out), beside room A's projector and shadow lamp";

	FSceneViewport View;
	View.SizeX = 320;
	View.SizeY = 240;
	View.Level = Back;
	View.LevelInfo = Back->GetLevelInfo();
	FCameraSceneNode Camera(&View, nullptr, PlayerStart, FRotator(0, 32768, 0), 90.f);
	FLevelSceneRender Render;
	FRecordingRenderInterface RI;
	Render.RenderLevel(&Camera, &RI, 0);
	// Looking at the wall at -X: it, the two side walls, the floor and the ceiling.
	EXPECT_GE(Render.LastFrame().Sections, 5);
	INT Passes = 0, Textured = 0;
	for (const FRenderCall* Call : RI.CallsOf(FRenderCall::MaterialPass))
		if (Call->Args[0] == RP_Basic)
		{
			++Passes;
			Textured += TextureOf(static_cast<UObject*>(const_cast<void*>(Call->Object))) != nullptr;
		}
	EXPECT_EQ(Render.LastFrame().Sections, Passes) << "each section lit once, by its light map, through the basic material pass";
	EXPECT_EQ(Passes, Textured) << "with its own texture";
	// Each from the vertex pool and strip the map holds for it, none from triangles made for the frame.
	auto IsSectionStream = [](const FRenderCall* Call) {
		return Call->Object && static_cast<FDeviceVertexStream*>(const_cast<void*>(Call->Object))->GetStride() == FBspVertexStream::STRIDE;
	};
	const std::vector<const FRenderCall*> Bound = RI.CallsOf(FRenderCall::SetVertexStreams);
	const std::vector<const FRenderCall*> Made = RI.CallsOf(FRenderCall::SetDynamicStream);
	EXPECT_EQ(Render.LastFrame().Sections, std::count_if(Bound.begin(), Bound.end(), IsSectionStream));
	EXPECT_EQ(0, std::count_if(Made.begin(), Made.end(), IsSectionStream));

	// Room A's floor: its light map is brighter under the light than in a corner.
	UModel* Model = Back->Model;
	INT FloorSection = INDEX_NONE;
	for (const FBspNode& Node : Model->Nodes)
		if (Node.VertexCount >= 3 && Node.Plane.Z > 0.99f && Model->NodePoint(Node, 0).Z == RoomAFloor
			&& !(Model->Surfaces(Node.Surface).PolyFlags & PF_Invisible) && Model->NodePoint(Node, 0).X < 0.f && Model->NodePoint(Node, 0).Y < 0.f)
			FloorSection = Node.Surface;
	ASSERT_NE(INDEX_NONE, FloorSection);
	FLightMapFrame Frame;
	FDynamicLightMap* LightMap = Render.Sections().GetLightMap(Back, Model, FloorSection, 1, &Frame);
	ASSERT_NE(nullptr, LightMap);
	auto Brightness = [&](const FVector& Where) {
		const FVector D = Where - Frame.Origin;
		const INT X = std::clamp(static_cast<INT>((D | Frame.AxisU) / Frame.AxisU.SizeSquared()), 0, Frame.Width - 1);
		const INT Y = std::clamp(static_cast<INT>((D | Frame.AxisV) / Frame.AxisV.SizeSquared()), 0, Frame.Height - 1);
		// The red channel, doubled as the device reads it.
		return static_cast<INT>(((LightMap->Final()[Y * Frame.Width + X] >> 16) & 0x7F) << 1);
	};
	const INT Centre = Brightness(FVector(-8.f, -8.f, RoomAFloor)), Corner = Brightness(FVector(-500.f, -500.f, RoomAFloor));
	EXPECT_GT(Centre, Corner + 40);
	// The corner still sees the ambient light.
	EXPECT_GT(Corner, 0);
}

// What the audio subsystem needs of the map: its sound map, the ambience's
// actor with both its sounds and its radii, and the footstep the pawns load
// by name, all read back from the file.
TEST_F(FirstMapFileTest, LoadedMapCarriesItsSoundsAndTheAmbienceActor)
{
	ALevelInfo* Info = Back->GetLevelInfo();
	ASSERT_NE(nullptr, Info);
	EXPECT_TRUE(Info->SoundMapName == TEXT("Courtyard"));
	// The ambience's keypoint, not the NPC's patrol points (keypoints too).
	AKeypoint* Emitter = nullptr;
	for (AActor* A : Back->Actors)
		if (A && A->GetClass() == AKeypoint::StaticClass() && A->StartSound) Emitter = static_cast<AKeypoint*>(A);
	ASSERT_NE(nullptr, Emitter);
	// The level's music actor, named by the level information, with its calm and its fight music,
	// whose states and tick came back with its class.
	AEMusic* Music = appLevelMusicActor(Info);
	ASSERT_NE(nullptr, Music);
	EXPECT_EQ(Music->GetClass()->GetFName(), FName(LEVEL_MUSIC_CLASS));
	for (const auto& [Member, Id] : {std::pair{TEXT("IdleMusic"), FirstSounds::Music}, std::pair{TEXT("FightMusic"), FirstSounds::FightMusic}})
	{
		USound* const* Sound = appScriptMemberSlot<USound*>(Music, Member, UObjectProperty::StaticClass());
		ASSERT_TRUE(Sound && *Sound);
		EXPECT_EQ(static_cast<uint32_t>((*Sound)->EditorId), Id);
	}
	for (const TCHAR* State : {TEXT("Idle"), TEXT("s_FightA"), TEXT("s_Empty")})
		EXPECT_NE(appFindState(Music, FName(State)), nullptr) << enginetest::Narrow(State);
	UFunction* Tick = Cast<UFunction>(Music->FindObjectField(FName(NAME_Tick), 0));
	ASSERT_NE(nullptr, Tick);
	EXPECT_NE(nullptr, Tick->NativeFunc);
	ASSERT_NE(nullptr, Emitter->StartSound);
	ASSERT_NE(nullptr, Emitter->StopSound);
	EXPECT_EQ(static_cast<uint32_t>(Emitter->StartSound->EditorId), FirstSounds::Ambience);
	EXPECT_TRUE(appStrstr(Emitter->StopSound->GetName(), TEXT("Stop_")) != nullptr);
	EXPECT_EQ(FirstSounds::AmbienceReach, Emitter->SoundActivationRadius);
	EXPECT_GT(Emitter->SoundDeactivationRadius, Emitter->SoundActivationRadius);
	EXPECT_NEAR(FirstSounds::AmbienceX, Emitter->Location.X, 1.f);
	USound* Step = Cast<USound>(appLoadObjectByPath(USound::StaticClass(), Loaded, TEXT("Footstep"), nullptr, LOAD_None));
	ASSERT_NE(nullptr, Step);
	EXPECT_EQ(static_cast<uint32_t>(Step->EditorId), FirstSounds::Footstep);
}

// The NPC comes back with its controller and the level's AI manager; its first
// update links the body, finds the manager and the mesh, and the NPC takes up
// its default goal, its patrol, with its perception turn.
TEST_F(FirstMapFileTest, TheNpcIsDrivenByItsControllerOnItsPatrol)
{
	INT At = 0;
	AEAIPawn* Npc = FindActor<AEAIPawn>(Back, At);
	ASSERT_NE(nullptr, Npc);
	AEAIController* Mind = Cast<AEAIController>(Npc->Controller);
	ASSERT_NE(nullptr, Mind);
	EXPECT_EQ(Npc, Mind->Pawn);
	EXPECT_EQ(Mind, Npc->AIController);
	INT ManagerAt = 0;
	AEAIManager* Manager = FindActor<AEAIManager>(Back, ManagerAt);
	ASSERT_NE(nullptr, Manager);

	// This fixture's map is saved without its mesh (the tool adds it when it writes the
	// game's map): one of the map's name stands beside the level, as the game loads it.
	UENavMesh* Mesh = Cast<UENavMesh>(UObject::ConstructObject(UENavMesh::StaticClass(), Back->GetOuter(), FName(TEXT("NavMesh"))));
	ASSERT_NE(nullptr, Mesh);
	Manager->Tick(1.f / 30.f, 0);
	Mind->Tick(1.f / 30.f, 0);
	Manager->PostTickAll();
	EXPECT_EQ(Manager, Mind->AIManager);
	EXPECT_EQ(Mesh, Mind->NavMesh) << "the map's navigation mesh";
	EXPECT_EQ(static_cast<FNpcControllerLink*>(Mind), Npc->ControllerLink);
	ASSERT_NE(nullptr, Mind->GoalList);
	EXPECT_EQ(1, Mind->GoalList->Num());
	EXPECT_EQ(GOAL_Patrol, Mind->GoalList->Head->GoalType) << "its default goal is its patrol";
	EXPECT_EQ(FName(PatrolPathName), Mind->GoalList->Head->Tag);
	EXPECT_EQ(1, Mind->PerceptionTurns);
	EXPECT_EQ(1, Manager->Controllers.Num());
	EXPECT_NE(nullptr, Manager->BarkManager);
	EXPECT_NE(nullptr, Manager->ChangedActorManager);
	EXPECT_NE(nullptr, Manager->SRAManager);
}
