// The keyframe physics of movers: linear and eased key moves toward the key
// position and rotation, the reached key, the next key started by script in
// the same frame, and a blocked move.
#include "PhysicsTestWorld.h"
#include "engine/Level/PhysicsMover.h"

#include <gtest/gtest.h>

// A mover whose script gives a base position and, when asked, starts the next key on arrival.
class APhysicsTestMover : public AMover
{
	DECLARE_CLASS(APhysicsTestMover, AMover, 0, EngineTest)
	FVector ScriptBasePos = FVector(0.f, 0.f, 0.f);
	INT ChainTo = -1;
	void DeliverEvent(FName Event, void* Parms) override
	{
		RecordedEvents().push_back({enginetest::Narrow(*Event), this, nullptr});
		if (Event == FName(TEXT("GetBasePos")) && Parms) *static_cast<FVector*>(Parms) = ScriptBasePos;
		if (Event == FName(TEXT("KeyFrameReached")) && ChainTo >= 0)
		{
			KeyNum = static_cast<BYTE>(ChainTo);
			ChainTo = -1;
			OldPos = Location;
			OldRot = Rotation;
			PhysAlpha = 0.f;
			ActorFlags2 |= AF2_NoPhysicsRotation;
		}
	}
};
IMPLEMENT_CLASS(APhysicsTestMover)

namespace
{
	// A mover at (0,0,500) starting a key move to key 1 at (100,0,0) from a base of (0,0,500), in 0.5 s.
	APhysicsTestMover* StartKeyMove(FPhysicsWorld& W, BYTE GlideType)
	{
		APhysicsTestMover* M = W.Spawn<APhysicsTestMover>(FVector(0.f, 0.f, 500.f));
		M->CollisionRadius = 10.f;
		M->CollisionHeight = 10.f;
		M->ActorFlags3 |= AF3_CollideWorld;
		M->ScriptBasePos = FVector(0.f, 0.f, 500.f);
		M->KeyPos[1] = FVector(100.f, 0.f, 0.f);
		M->KeyRot[1] = FRotator(0, 16384, 0);
		M->KeyPos[2] = FVector(100.f, 200.f, 0.f);
		M->KeyNum = 1;
		M->OldPos = M->Location;
		M->PhysRate = 2.f;
		M->GlideType = GlideType;
		M->Physics = PM_Interpolating;
		M->ActorFlags2 |= AF2_NoPhysicsRotation;
		return M;
	}
}

TEST(PhysicsMover, KeyMovesFollowTheirGlide)
{
	struct FCase { BYTE Glide; FLOAT Time; FLOAT ExpectedX; INT ExpectedYaw; };
	const FCase Cases[] = {
		{0, 0.1f, 20.f, 3276},          // linear: a fifth of the way
		{1, 0.125f, 15.625f, 2560},     // eased: 3a^2 - 2a^3 at a quarter
		{1, 0.25f, 50.f, 8192},         // eased: half way at half time
	};
	for (const FCase& C : Cases)
	{
		FPhysicsWorld W;
		APhysicsTestMover* M = StartKeyMove(W, C.Glide);
		M->PerformPhysics(C.Time);
		EXPECT_NEAR(M->Location.X, C.ExpectedX, 1e-3f) << "glide " << INT(C.Glide) << " at " << C.Time;
		EXPECT_FLOAT_EQ(M->Location.Z, 500.f);
		EXPECT_EQ(M->Rotation.Yaw, C.ExpectedYaw) << "glide " << INT(C.Glide) << " at " << C.Time;
		EXPECT_NEAR(M->Velocity.X, C.ExpectedX / C.Time, 1e-2f);
		EXPECT_TRUE(M->HasFlag2(AF2_NoPhysicsRotation));
		EXPECT_EQ(FPhysicsWorld::CountEvents("KeyFrameReached", M), 0);
	}
}

TEST(PhysicsMover, ReachingTheKeyEndsTheMoveOnce)
{
	FPhysicsWorld W;
	APhysicsTestMover* M = StartKeyMove(W, 0);
	for (INT i = 0; i < 10; ++i) M->PerformPhysics(0.1f);
	EXPECT_NEAR(M->Location.X, 100.f, 1e-3f);
	EXPECT_EQ(M->Rotation.Yaw, 16384);
	EXPECT_FLOAT_EQ(M->PhysAlpha, 1.f);
	EXPECT_FALSE(M->HasFlag2(AF2_NoPhysicsRotation));
	EXPECT_EQ(FPhysicsWorld::CountEvents("KeyFrameReached", M), 1);
	EXPECT_TRUE(M->Velocity.IsZero());
}

TEST(PhysicsMover, NextKeyStartedOnArrivalGetsTheRestOfTheFrame)
{
	FPhysicsWorld W;
	APhysicsTestMover* M = StartKeyMove(W, 0);
	M->ChainTo = 2;
	M->PerformPhysics(0.6f);
	// 0.1 s after arriving at (100,0,500): a fifth of the way on to (100,200,500).
	EXPECT_EQ(FPhysicsWorld::CountEvents("KeyFrameReached", M), 1);
	EXPECT_EQ(M->KeyNum, 2);
	EXPECT_NEAR(M->Location.X, 100.f, 1e-3f);
	EXPECT_NEAR(M->Location.Y, 40.f, 1e-2f);
	EXPECT_NEAR(M->PhysAlpha, 0.2f, 1e-4f);
	EXPECT_TRUE(M->HasFlag2(AF2_NoPhysicsRotation));
}

TEST(PhysicsMover, BlockedKeyMoveWaitsWhereItIs)
{
	FPhysicsWorld W;
	// A wall right in front of the mover.
	W.AddBox(FVector(11.f, -1000.f, 0.f), FVector(50.f, 1000.f, 1000.f));
	APhysicsTestMover* M = StartKeyMove(W, 0);
	M->PerformPhysics(1.f);
	EXPECT_LT(M->Location.X, 11.f - 10.f + 0.01f);
	EXPECT_FLOAT_EQ(M->PhysAlpha, 0.f);
	EXPECT_TRUE(M->HasFlag2(AF2_NoPhysicsRotation));
	EXPECT_EQ(FPhysicsWorld::CountEvents("KeyFrameReached", M), 0);
}
