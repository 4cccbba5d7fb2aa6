// The physics world through the engine's own map and save files: a map written
// with a crate above its floor and the world's block at its end, loaded by the
// engine and ticked in fixed frames; a game saved while the crate falls and
// loaded again goes on exactly as the run that was never interrupted.
#include "PhysicsTestLevel.h"
#include "../../../Engine/tests/Session/TestMapFixture.h"

#include "physics/Bodies/EHkConstraint.h"
#include "physics/World/HkPhysicsFile.h"
#include "platform/physicskit/KitConstraint.h"
#include "core/System/ConfigCache.h"
#include "engine/Level/LevelPhysics.h"
#include "engine/Level/PhysicsConstants.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
	constexpr FLOAT SaveTestFrame = 1.f / 60.f;
	constexpr FLOAT SaveTestDrop = 200.f;
	// The crate's half extent and convex radius, and the floor mesh's radius, in engine units.
	constexpr FLOAT SaveTestHalf = 24.f, SaveTestCrateRadius = 1.f, SaveTestFloorRadius = 1.f;
}

class HkLevelSaveGame : public maptest::LoadMapRoundTrip
{
protected:
	void SetUp() override
	{
		maptest::LoadMapRoundTrip::SetUp();
		GConfig->SetBool(TEXT("Init"), TEXT("UsePhyskitFile"), 1);
		MapFile = maptest::Wide(WriteCrateMap(TEXT("CrateMap")));
		SaveFile = maptest::Wide(Env.Dir / "Physics.sav");
	}
	void TearDown() override
	{
		if (Engine && Engine->GLevel)
			if (ULevel* Level = static_cast<FLoadedLevel*>(Engine->GLevel)->GetLevel()) GLevelPhysics->ReleaseLevelWorld(Level);
		maptest::LoadMapRoundTrip::TearDown();
	}

	// The map as a level tool writes it: the floor and the crate's body in the
	// level's world, the package saved, then the world's block appended to it.
	std::string WriteCrateMap(const TCHAR* Name)
	{
		const std::string File = Env.Dir / (maptest::Narrow(Name) + ".gh3");
		maptest::FTestMap Map(Name);
		UHkLevelData* Data = ConstructObject<UHkLevelData>(UHkLevelData::StaticClass(), Map.Level);
		Map.Level->PhysicsData = Data;
		Data->BuildPhysicsWorld(Map.Level);
		FPhysicsLevel::AddFloorTo(Data);
		AActor* Crate = Map.Add<ATestEventActor>();
		Crate->Location = FVector(0.f, 0.f, SaveTestDrop);
		FPhysicsLevel::GiveCrateBody(Crate, Map.Package);
		EXPECT_TRUE(appHkInitBody(Crate, 1));
		EXPECT_TRUE(appSavePackage(Map.Package, Map.Level, 0, maptest::Wide(File).c_str()));
		EXPECT_TRUE(Data->SavePhysicsWorld(maptest::Wide(File).c_str()));
		appResetPackageLoaders(Map.Package);
		appHkTermBody(Crate);
		Data->SetWorld(nullptr);
		for (INT i = Map.Level->Actors.Num() - 1; i >= 0; --i) delete Map.Level->Actors(i);
		Map.Level->Actors.Empty();
		delete Map.Level;
		return File;
	}

	// The crate hung from the world by a ball-and-socket constraint actor above it.
	std::string WriteHangingMap(const TCHAR* Name)
	{
		const std::string File = Env.Dir / (maptest::Narrow(Name) + ".gh3");
		maptest::FTestMap Map(Name);
		UHkLevelData* Data = ConstructObject<UHkLevelData>(UHkLevelData::StaticClass(), Map.Level);
		Map.Level->PhysicsData = Data;
		Data->BuildPhysicsWorld(Map.Level);
		FPhysicsLevel::AddFloorTo(Data);
		AActor* Crate = Map.Add<ATestEventActor>();
		Crate->Location = FVector(0.f, 0.f, SaveTestDrop);
		FPhysicsLevel::GiveCrateBody(Crate, Map.Package);
		EXPECT_TRUE(appHkInitBody(Crate, 1));
		AEHkBallAndSocketConstraint* Hook = Map.Add<AEHkBallAndSocketConstraint>();
		Hook->BodyActorA = Crate;
		Hook->PivotA = FVector(0.f, 0.f, 60.f);
		Hook->PivotB = FVector(0.f, 0.f, SaveTestDrop + 60.f);
		EXPECT_TRUE(Hook->InitConstraint(1));
		EXPECT_NE(nullptr, Hook->KitJoint);
		AEHkMotor* Spinner = Map.Add<AEHkMotor>();
		Spinner->MotorBodyActor = Crate;
		Spinner->MotorAxis = 2;
		Spinner->SpinRate = 2.f;
		Spinner->Gain = 1.f;
		Spinner->MotorFlags = HKMF_MotorActive;
		EXPECT_TRUE(Spinner->InitMotor(1));
		EXPECT_NE(nullptr, Spinner->KitAction);
		EXPECT_TRUE(appSavePackage(Map.Package, Map.Level, 0, maptest::Wide(File).c_str()));
		EXPECT_TRUE(Data->SavePhysicsWorld(maptest::Wide(File).c_str()));
		appResetPackageLoaders(Map.Package);
		Spinner->HkTermBody();
		Hook->HkTermBody();
		appHkTermBody(Crate);
		Data->SetWorld(nullptr);
		for (INT i = Map.Level->Actors.Num() - 1; i >= 0; --i) delete Map.Level->Actors(i);
		Map.Level->Actors.Empty();
		delete Map.Level;
		return File;
	}

	ULevel* LoadCrateMap(const std::u16string& File)
	{
		FURL URL;
		URL.Map = File.c_str();
		FString Error;
		FLoadedLevel* Loaded = static_cast<FLoadedLevel*>(Engine->LoadMap(URL, Error));
		return Loaded ? Loaded->GetLevel() : nullptr;
	}

	static AActor* CrateOf(ULevel* Level)
	{
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (AActor* A = Level->Actors(i); A && A->PhysicsObject) return A;
		return nullptr;
	}

	// The crate's location after each of Frames level ticks.
	static std::vector<FVector> Tick(ULevel* Level, INT Frames)
	{
		std::vector<FVector> Path;
		for (INT i = 0; i < Frames; ++i)
		{
			Level->Tick(2, SaveTestFrame);
			AActor* Crate = CrateOf(Level);
			Path.push_back(Crate ? Crate->Location : FVector(-1.f, -1.f, -1.f));
		}
		return Path;
	}

	static void ExpectSamePath(const std::vector<FVector>& A, const std::vector<FVector>& B, const char* What)
	{
		ASSERT_EQ(A.size(), B.size()) << What;
		for (size_t i = 0; i < A.size(); ++i)
			ASSERT_EQ(0, std::memcmp(&A[i], &B[i], sizeof(FVector))) << What << ", frame " << i << ": Z " << A[i].Z << " against " << B[i].Z;
	}

	std::u16string MapFile, SaveFile;
};

TEST_F(HkLevelSaveGame, ACrateOfTheLoadedMapFallsBouncesAndRestsOnTheFloor)
{
	ULevel* Level = LoadCrateMap(MapFile);
	ASSERT_NE(nullptr, Level);
	UHkLevelData* Data = Cast<UHkLevelData>(Level->PhysicsData);
	ASSERT_NE(nullptr, Data);
	ASSERT_NE(nullptr, Data->World) << "the world came from the map's block";
	AActor* Crate = CrateOf(Level);
	ASSERT_NE(nullptr, Crate);
	UEHkRigidBody* Body = Cast<UEHkRigidBody>(Crate->PhysicsObject);
	ASSERT_NE(nullptr, Body);
	ASSERT_NE(nullptr, Body->KitBody) << "the body was found by its stored name";
	EXPECT_EQ(10.f, Body->Mass) << "the body's fields are stored with it";
	EXPECT_EQ(FVector(SaveTestHalf, SaveTestHalf, SaveTestHalf), Body->ShapeExtent);
	EXPECT_EQ(Crate, Body->OwnerActor);
	EXPECT_TRUE(Data->RigidBodyActors.ContainsItem(Crate));
	EXPECT_EQ(Body->KitBody->GetCollisionListeners().size(), 1u) << "its events reach the actor";

	const std::vector<FVector> Path = Tick(Level, 600);
	FLOAT Lowest = SaveTestDrop;
	bool bBounced = false;
	for (size_t i = 1; i < Path.size(); ++i)
	{
		if (Path[i].Z < Lowest) Lowest = Path[i].Z;
		if (Path[i].Z > Path[i - 1].Z + 0.5f && Lowest < SaveTestDrop * 0.5f) bBounced = true;
	}
	EXPECT_TRUE(bBounced) << "it rises again after its first touch";
	// At rest its box (half extent and radius) lies on the floor mesh's radius; the solver
	// may leave it that far apart or sunk by up to the two radii.
	const FLOAT Rest = SaveTestHalf + SaveTestCrateRadius + SaveTestFloorRadius, Tolerance = SaveTestCrateRadius + SaveTestFloorRadius;
	EXPECT_NEAR(Path.back().Z, Rest, Tolerance);
	EXPECT_EQ(0, std::memcmp(&Path.back(), &Path[Path.size() - 30], sizeof(FVector))) << "it has come to rest";
	EXPECT_FALSE(Body->KitBody->IsActive()) << "and its body sleeps";
}

TEST_F(HkLevelSaveGame, TwoLoadsOfTheMapGiveBitIdenticalPaths)
{
	ULevel* Level = LoadCrateMap(MapFile);
	ASSERT_NE(nullptr, Level);
	const std::vector<FVector> First = Tick(Level, 300);
	// The same map under another name: a map loaded before is still in memory, as it was left.
	Level = LoadCrateMap(maptest::Wide(WriteCrateMap(TEXT("CrateMapAgain"))));
	ASSERT_NE(nullptr, Level);
	ExpectSamePath(First, Tick(Level, 300), "the second load");
}

TEST_F(HkLevelSaveGame, AGameSavedWhileTheCrateFallsGoesOnAsTheUninterruptedRun)
{
	ULevel* Level = LoadCrateMap(MapFile);
	ASSERT_NE(nullptr, Level);
	Tick(Level, 20);
	UEHkRigidBody* Body = Cast<UEHkRigidBody>(CrateOf(Level)->PhysicsObject);
	ASSERT_NE(nullptr, Body->KitBody);
	ASSERT_LT(Body->KitBody->GetLinearVelocity().Z, -1.f) << "the crate falls when the game is saved";
	ASSERT_GT(CrateOf(Level)->Location.Z, SaveTestDrop * 0.5f) << "well above the floor";
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	const std::vector<FVector> Uninterrupted = Tick(Level, 400);

	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	Level = static_cast<FLoadedLevel*>(Engine->GLevel)->GetLevel();
	AActor* Crate = CrateOf(Level);
	ASSERT_NE(nullptr, Crate);
	Body = Cast<UEHkRigidBody>(Crate->PhysicsObject);
	ASSERT_NE(nullptr, Body);
	ASSERT_NE(nullptr, Body->KitBody) << "the body came back from the save's block";
	EXPECT_LT(Body->KitBody->GetLinearVelocity().Z, -1.f) << "still falling";
	EXPECT_EQ(Crate, Body->OwnerActor);
	EXPECT_EQ(Body->KitBody->GetCollisionListeners().size(), 1u) << "its events reach the actor again";
	EXPECT_EQ(Body->KitBody->GetShape()->GetUserData(), Crate);
	ExpectSamePath(Uninterrupted, Tick(Level, 400), "the loaded game");
}

// The joint and the motor's action come back from the map's block under their stored
// names: the actors hold them again and make no second ones, and the crate stays hanging.
TEST_F(HkLevelSaveGame, AConstraintOfTheLoadedMapHoldsItsCrate)
{
	ULevel* Level = LoadCrateMap(maptest::Wide(WriteHangingMap(TEXT("HangingMap"))));
	ASSERT_NE(nullptr, Level);
	UHkLevelData* Data = Cast<UHkLevelData>(Level->PhysicsData);
	ASSERT_TRUE(Data && Data->World);
	AEHkBallAndSocketConstraint* Hook = nullptr;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (auto* H = Cast<AEHkBallAndSocketConstraint>(Level->Actors(i))) Hook = H;
	ASSERT_NE(nullptr, Hook);
	ASSERT_NE(nullptr, Hook->KitJoint) << "the joint was found by its stored name";
	Tick(Level, 120);
	EXPECT_EQ(Data->World, Hook->KitJoint->GetWorld());
	EXPECT_EQ(1u, Data->World->GetConstraints().size());
	AEHkMotor* Spinner = nullptr;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (auto* M = Cast<AEHkMotor>(Level->Actors(i))) Spinner = M;
	ASSERT_NE(nullptr, Spinner);
	ASSERT_NE(nullptr, Spinner->KitAction);
	EXPECT_EQ(1u, Data->World->GetActions().size());
	EXPECT_EQ(Data->World, Spinner->KitAction->GetWorld());
	EXPECT_GT(CrateOf(Level)->Location.Z, SaveTestDrop - 20.f) << "it hangs where it was";
}
