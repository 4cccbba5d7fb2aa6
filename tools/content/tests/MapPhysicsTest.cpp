// The first map's falling crate as the game meets it: the map written with its
// physics world at the end of its file, the world read before the package as
// the map load does, and the crate stepped in fixed frames until it lies on
// room A's floor; two loads of the file give bit-identical paths.
#include "MapWriter.h"
#include "MapPhysics.h"

#include "physics/Bodies/EHkRigidBody.h"
#include "physics/World/HkLevelData.h"
#include "physics/World/HkPhysicsFile.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitWorld.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Mesh/StaticMesh.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/Package/StaticClassRegistry.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

class FirstMapPhysicsTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		static const INT Classes = appRegisterStaticClasses();
		ASSERT_GT(Classes, 0);
		UObject* Built = UObject::CreatePackage(nullptr, FirstMap::PackageName);
		FString Error;
		ULevel* Level = appBuildFirstMapLevel(Built, Error);
		ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
		File = Env.Dir / "PhysicsCheck.gh3";
		ASSERT_TRUE(appSaveMapPackage(Built, Level, FString(enginetest::Wide(File).c_str()), Error)) << enginetest::Narrow(Error);
	}

	// The map loaded into a fresh package of the given name, its world read first.
	ULevel* Load(const TCHAR* PackageName)
	{
		const std::u16string Path = enginetest::Wide(File);
		EXPECT_TRUE(LoadPhysicsFile(Path.c_str()));
		UObject* Package = UObject::CreatePackage(nullptr, PackageName);
		ULevel* Back = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Package, TEXT("MyLevel"), Path.c_str(), LOAD_None));
		appReleasePendingPhysics();
		return Back;
	}

	static AActor* CrateOf(ULevel* Level)
	{
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (AActor* A = Level->Actors(i); A && A->PhysicsObject) return A;
		return nullptr;
	}

	// The crate's location after each of Frames fixed frames of the level's physics.
	static std::vector<FVector> Step(ULevel* Level, INT Frames)
	{
		std::vector<FVector> Path;
		UHkLevelData* Data = Cast<UHkLevelData>(Level->PhysicsData);
		AActor* Crate = CrateOf(Level);
		if (!Data || !Crate) return Path;
		for (INT i = 0; i < Frames; ++i)
		{
			Data->StepPhysicsWorld(1.f / 60.f);
			Path.push_back(Crate->Location);
		}
		return Path;
	}

	enginetest::FEngineEnvironment Env{""};
	std::string File;
};

TEST_F(FirstMapPhysicsTest, TheCrateFallsBouncesAndComesToRestOnRoomAsFloor)
{
	ULevel* Level = Load(TEXT("PhysicsCheckA"));
	ASSERT_NE(nullptr, Level);
	UHkLevelData* Data = Cast<UHkLevelData>(Level->PhysicsData);
	ASSERT_NE(nullptr, Data);
	ASSERT_NE(nullptr, Data->World) << "the map's file carries its world";
	AActor* Crate = CrateOf(Level);
	ASSERT_NE(nullptr, Crate);
	UEHkRigidBody* Body = Cast<UEHkRigidBody>(Crate->PhysicsObject);
	ASSERT_NE(nullptr, Body);
	ASSERT_NE(nullptr, Body->KitBody) << "the crate's body was found in the world by its stored name";
	EXPECT_EQ(PM_RigidBody, Crate->Physics);
	EXPECT_EQ(FirstMap::PhysicsCrateDrop, Crate->Location);
	ASSERT_NE(nullptr, Crate->StaticMesh) << "it is drawn";

	const std::vector<FVector> Path = Step(Level, 600);
	ASSERT_EQ(600u, Path.size());
	FLOAT Lowest = Path[0].Z;
	bool bBounced = false;
	for (size_t i = 1; i < Path.size(); ++i)
	{
		Lowest = std::min(Lowest, Path[i].Z);
		if (Path[i].Z > Path[i - 1].Z + 0.5f) bBounced = true;
	}
	EXPECT_TRUE(bBounced) << "it rises again after it meets the floor";
	// At rest its box (half size, rim included) lies on the level's collision, whose triangles
	// have a radius of 1 unit; the solver leaves it up to that far apart or sunk by both radii.
	const FLOAT FloorRadius = 1.f;
	const FLOAT Rest = FirstMap::RoomAFloor + FirstMap::PhysicsCrateHalfSize + FloorRadius;
	const FLOAT Tolerance = FirstMap::PhysicsCrateRadius + FloorRadius;
	EXPECT_NEAR(Path.back().Z, Rest, Tolerance);
	EXPECT_GE(Lowest, FirstMap::RoomAFloor) << "it never falls through the floor";
	EXPECT_EQ(0, std::memcmp(&Path.back(), &Path[Path.size() - 30], sizeof(FVector))) << "it has come to rest";
	EXPECT_FALSE(Body->KitBody->IsActive()) << "and its body sleeps";
	// It may tumble off its landing, but it stays in room A and off the player's walk along +X
	// (a pawn's radius of 34 units to either side of the start's line).
	const FLOAT Reach = FirstMap::PhysicsCrateHalfSize * 1.8f;
	EXPECT_LT(std::fabs(Path.back().X), FirstMap::StepX - Reach);
	EXPECT_LT(std::fabs(Path.back().Y), FirstMap::StepX - Reach);
	EXPECT_GT(std::fabs(Path.back().Y - FirstMap::PlayerStart.Y), Reach + 34.f);
}

TEST_F(FirstMapPhysicsTest, TwoLoadsOfTheMapGiveBitIdenticalPaths)
{
	ULevel* First = Load(TEXT("PhysicsCheckB"));
	ASSERT_NE(nullptr, First);
	const std::vector<FVector> A = Step(First, 300);
	ULevel* Second = Load(TEXT("PhysicsCheckC"));
	ASSERT_NE(nullptr, Second);
	const std::vector<FVector> B = Step(Second, 300);
	ASSERT_EQ(300u, A.size());
	ASSERT_EQ(A.size(), B.size());
	for (size_t i = 0; i < A.size(); ++i)
		ASSERT_EQ(0, std::memcmp(&A[i], &B[i], sizeof(FVector))) << "frame " << i;
}

TEST_F(FirstMapPhysicsTest, RoomAsWallsAndCeilingAreInTheWorld)
{
	ULevel* Level = Load(TEXT("PhysicsCheckD"));
	ASSERT_NE(nullptr, Level);
	UHkLevelData* Data = Cast<UHkLevelData>(Level->PhysicsData);
	ASSERT_NE(nullptr, Data);
	ASSERT_NE(nullptr, Data->World);
	// From a point of room A clear of every crate (the falling one too), towards each of its sides.
	const FVector From(-400.f, 0.f, FirstMap::RoomAFloor + 150.f);
	const struct
	{
		const char* What;
		FVector Towards;
		FLOAT Distance; // to the face, engine units
	} Cases[] = {
		{"the wall at -X", FVector(-1.f, 0.f, 0.f), FirstMap::StepX - 400.f},
		{"the wall at +Y", FVector(0.f, 1.f, 0.f), FirstMap::StepX},
		{"the wall at -Y", FVector(0.f, -1.f, 0.f), FirstMap::StepX},
		{"the ceiling", FVector(0.f, 0.f, 1.f), FirstMap::Ceiling - From.Z},
		{"the floor", FVector(0.f, 0.f, -1.f), From.Z - FirstMap::RoomAFloor},
	};
	for (const auto& C : Cases)
	{
		KitRayHit Hit;
		const KitVector A(From.X * 0.01f, From.Y * 0.01f, From.Z * 0.01f);
		const FVector To = From + C.Towards * 2000.f;
		ASSERT_TRUE(Data->World->CastRay(A, KitVector(To.X * 0.01f, To.Y * 0.01f, To.Z * 0.01f), 2, Hit)) << C.What;
		// The level's triangles are 1 unit thick.
		EXPECT_NEAR(Hit.Fraction * 2000.f, C.Distance, 1.5f) << C.What;
	}
}
