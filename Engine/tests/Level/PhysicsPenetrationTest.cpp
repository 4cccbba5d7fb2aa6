// A falling actor that starts a move inside a static mesh: one allowed to
// penetrate goes on through when its way is clear and meets an upright wall
// when it is not; any other actor takes the hit as it comes.
#include "ActorTestFixtures.h"
#include "engine/Level/Brush.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Mesh/StaticMesh.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/CoreClasses.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	// Every move starts inside a static mesh whose face looks along +X; line
	// checks find the way clear or not as the test says.
	class UEmbeddingLevel : public ULevel
	{
		DECLARE_CLASS(UEmbeddingLevel, ULevel, 0, EngineTest)

		UStaticMesh* Mesh = nullptr;
		UBOOL bWayClear = 1;
		INT FarMoves = 0;

		UBOOL MoveActor(AActor* Actor, const FVector&, const FRotator& NewRotation, FCheckResult& Hit, UBOOL, UBOOL, UBOOL,
			UBOOL) override
		{
			Hit = Physics::NewHit();
			Actor->Rotation = NewRotation;
			Hit.Time = 0.f;
			Hit.Normal = FVector(1.f, 0.f, 0.f);
			Hit.Primitive = reinterpret_cast<UPrimitive*>(Mesh);
			Hit.Actor = Info;
			return 1;
		}
		UBOOL FarMoveActor(AActor* Actor, const FVector& Dest, UBOOL, UBOOL, UBOOL) override
		{
			Actor->Location = Dest;
			++FarMoves;
			return 1;
		}
		UBOOL SingleLineCheck(FCheckResult& Hit, AActor*, const FVector&, const FVector&, DWORD, FVector, UBOOL, UBOOL) override
		{
			Hit = Physics::NewHit();
			if (bWayClear) return 1;
			Hit.Time = 0.5f;
			Hit.Actor = Info;
			return 0;
		}
		ALevelInfo* Info = nullptr;
	};
	IMPLEMENT_CLASS(UEmbeddingLevel)

	// Records the walls it is told of.
	class AWallRecorder : public AActor
	{
		DECLARE_CLASS(AWallRecorder, AActor, 0, EngineTest)
		std::vector<FVector> Walls;
		void ProcessHitWall(const FVector& HitNormal, AActor*) override { Walls.push_back(HitNormal); }
	};
	IMPLEMENT_CLASS(AWallRecorder)
}

TEST(PhysicsFalling, AStartInsideAStaticMeshPassesThroughOnlyForPenetratingActors)
{
	struct FCase { const char* What; UBOOL bCanPenetrate; UBOOL bWayClear; bool bThrough; FLOAT WallNormalZ; };
	const FCase Cases[] = {
		{"penetrating, way clear", 1, 1, true, 0.f},
		{"penetrating, way blocked", 1, 0, false, Physics::EmbeddedWallNormalZ},
		{"not penetrating", 0, 1, false, 0.f},
	};
	for (const FCase& C : Cases)
	{
		enginetest::StartObjectSystem();
		UEmbeddingLevel* Level = ConstructObject<UEmbeddingLevel>(UEmbeddingLevel::StaticClass(), GTransientPackage);
		ALevelInfo* Info = ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), Level);
		Level->Info = Info;
		Level->Mesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), GTransientPackage);
		Level->bWayClear = C.bWayClear;
		APhysicsVolume* Volume = ConstructObject<APhysicsVolume>(APhysicsVolume::StaticClass(), GTransientPackage);
		Volume->ZoneVelocity = FVector(0.f, 0.f, 0.f);
		Volume->Gravity = FVector(0.f, 0.f, -950.f);

		AWallRecorder* Shot = ConstructObject<AWallRecorder>(AWallRecorder::StaticClass(), GTransientPackage);
		Shot->Level = Level;
		Shot->LevelInfo = Info;
		Shot->PhysicsVolume = Volume;
		Shot->Region.ZoneNumber = 1;
		Shot->Location = FVector(0.f, 0.f, 500.f);
		Shot->Velocity = FVector(0.f, 0.f, -100.f);
		Shot->CollisionRadius = 2.f;
		Shot->CollisionHeight = 2.f;
		if (C.bCanPenetrate) Shot->ActorFlags2 |= AF2_CanPenetrate;
		Shot->Physics = PM_Falling;
		Shot->PerformPhysics(0.05f);

		if (C.bThrough)
		{
			EXPECT_GT(Level->FarMoves, 0) << C.What;
			EXPECT_LT(Shot->Location.Z, 500.f - 4.f) << C.What;
			EXPECT_TRUE(Shot->Walls.empty()) << C.What;
		}
		else
		{
			EXPECT_EQ(Level->FarMoves, 0) << C.What;
			EXPECT_FLOAT_EQ(Shot->Location.Z, 500.f) << C.What;
			ASSERT_FALSE(Shot->Walls.empty()) << C.What;
			EXPECT_FLOAT_EQ(Shot->Walls.front().X, 1.f) << C.What;
			EXPECT_FLOAT_EQ(Shot->Walls.front().Z, C.WallNormalZ) << C.What;
		}
		delete Shot;
		delete Volume;
		delete Level->Mesh;
		delete Info;
		delete Level;
	}
}
