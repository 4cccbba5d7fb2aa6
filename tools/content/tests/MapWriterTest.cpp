// The first map as the game meets it: written to a file, read back through
// the package loader (whose count and index checks it passes), its actor
// list in the game's order, and a pawn put at its player start that walks
// the way its acceleration says and stays on the floor.
#include "MapWriter.h"

#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Brush.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/World/Model.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/MapNames.h"
#include "core/System/ConfigCache.h"
#include "game/Pawns/EPawn.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/Package/StaticClassRegistry.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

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
