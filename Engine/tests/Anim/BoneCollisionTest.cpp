// Bone traces: the bone a trace meets on the posed skeleton, priorities
// before distance, the end of the trace, and the points placed once a frame.
#include "AnimTestSupport.h"

#include "engine/World/TraceFlags.h"

#include "core/Math/CheckResult.h"

#include <gtest/gtest.h>

namespace
{
	class BoneCollisionTest : public ::testing::Test, protected animtest::FChainRig
	{
	protected:
		void SetUp() override
		{
			// Pelvis at 0, Spine at 10, Head at 20 along X.
			Rig({ TEXT("Pelvis"), TEXT("Spine"), TEXT("Head") }, 1);
			// Each point is an offset from its bone: the third sits 5 beyond Head, at x = 25. The
			// shapes below refer to points by their index in this list.
			for (const FBonePoint& P : { FBonePoint{ 0, FVector(0, 0, 0) }, FBonePoint{ 1, FVector(0, 0, 0) }, FBonePoint{ 2, FVector(5, 0, 0) } })
				Mesh->BonePoints.AddItem(P);
			// The body between pelvis and spine, priority 1, reports the spine; the head's sphere, priority 2.
			Mesh->CollisionCapsules.AddItem(FCollisionCapsule{ 0, 1, 3.f, 1, 1 });
			Mesh->CollisionSpheres.AddItem(FCollisionSphere{ 2, 4.f, 2, 2 });
			appSetEngineFrameCounter(1000);
		}

		// Passes on LineCheck's result, which is nonzero for a miss and 0 for a hit. LineCheck
		// takes the end before the start, so the two are swapped here.
		UBOOL Trace(FCheckResult& Hit, const FVector& Start, const FVector& End, DWORD Flags = TF_Bones)
		{
			return Mesh->LineCheck(Hit, nullptr, End, Start, FVector(0, 0, 0), Flags);
		}
	};
}

TEST_F(BoneCollisionTest, ATraceHitsTheRightBone)
{
	// Times are fractions of the trace. The body has radius 3 around x 0 to 10, so a trace falling
	// from z = 50 over 100 units meets it at z = 3: (50 - 3) / 100 = 0.47. Along X the head's
	// sphere, radius 4 around x = 25, begins at 21, giving (21 + 50) / 100 = 0.71; from the far
	// side it begins at 29, giving (80 - 29) / 100 = 0.51.
	struct FCase
	{
		const char* Name;
		FVector Start, End;
		INT HeadPriority;
		UBOOL bHit;
		INT WantBone;
		FLOAT WantTime;
		FVector WantNormal;
	} Cases[] = {
		{ "down through the body", FVector(5, 0, 50), FVector(5, 0, -50), 2, 1, 1, 0.47f, FVector(0, 0, 1) },
		{ "down through the head", FVector(25, 0, 50), FVector(25, 0, -50), 2, 1, 2, 0.46f, FVector(0, 0, 1) },
		{ "along the body into the head: the head's priority wins", FVector(-50, 0, 0), FVector(50, 0, 0), 2, 1, 2, 0.71f, FVector(-1, 0, 0) },
		{ "equal priorities: the nearer one", FVector(-50, 0, 0), FVector(50, 0, 0), 1, 1, 1, 0.47f, FVector(-1, 0, 0) },
		{ "from the far side the head is nearer", FVector(80, 0, 0), FVector(-20, 0, 0), 1, 1, 2, 0.51f, FVector(1, 0, 0) },
		{ "a negative priority is never reported", FVector(25, 0, 50), FVector(25, 0, -50), -1, 0, 0, 0.f, FVector(0, 0, 0) },
		{ "ending just inside the body", FVector(5, 0, 50), FVector(5, 0, 2.9999f), 2, 1, 1, 1.f, FVector(0, 0, 1) },
		{ "passing beside", FVector(5, 20, 50), FVector(5, 20, -50), 2, 0, 0, 0.f, FVector(0, 0, 0) },
		{ "of no length", FVector(5, 0, 0), FVector(5, 0, 0), 2, 0, 0, 0.f, FVector(0, 0, 0) },
	};
	for (const FCase& C : Cases)
	{
		// The cases share one mesh, so each must set the priority anew.
		Mesh->CollisionSpheres(0).Priority = C.HeadPriority;
		FCheckResult Hit;
		// -7 is no bone's index, so finding it afterwards shows that a miss left HitBone alone.
		Hit.HitBone = -7;
		const UBOOL Missed = Trace(Hit, C.Start, C.End);
		EXPECT_EQ(Missed, !C.bHit) << C.Name;
		if (!C.bHit)
		{
			EXPECT_EQ(Hit.HitBone, -7) << C.Name;
			continue;
		}
		EXPECT_EQ(Hit.HitBone, C.WantBone) << C.Name;
		EXPECT_NEAR(Hit.Time, C.WantTime, 1e-4f) << C.Name;
		EXPECT_TRUE(animtest::Near(Hit.Normal, C.WantNormal, 1e-4f)) << C.Name;
		EXPECT_TRUE(animtest::Near(Hit.Location, C.Start + (C.End - C.Start) * Hit.Time, 1e-3f)) << C.Name;
	}
}

TEST_F(BoneCollisionTest, ThePointsFollowThePoseOnceAFrame)
{
	Owner.Location = FVector(100, 0, 0);
	FCheckResult Hit;
	ASSERT_FALSE(Trace(Hit, FVector(105, 0, 50), FVector(105, 0, -50)));
	EXPECT_EQ(Hit.HitBone, 1);
	ASSERT_EQ(Inst->CollisionPointPositions.Num(), 3);
	EXPECT_TRUE(animtest::Near(Inst->CollisionPointPositions(2), FVector(125, 0, 0)));
	// The same frame: the points stay where the first trace put them.
	Owner.Location = FVector(200, 0, 0);
	EXPECT_FALSE(Trace(Hit, FVector(105, 0, 50), FVector(105, 0, -50)));
	EXPECT_TRUE(Trace(Hit, FVector(205, 0, 50), FVector(205, 0, -50)));
	// A new counter value makes the next trace place the points again, now with the body from 200
	// to 210, so the line at 205 meets it.
	appSetEngineFrameCounter(1001);
	EXPECT_FALSE(Trace(Hit, FVector(205, 0, 50), FVector(205, 0, -50)));
	EXPECT_TRUE(animtest::Near(Inst->CollisionPointPositions(0), FVector(200, 0, 0)));
}

TEST_F(BoneCollisionTest, ShapesNamingMissingPointsAreSkipped)
{
	Mesh->CollisionCapsules(0).PointB = 9;
	Mesh->CollisionSpheres(0).Point = -1;
	FCheckResult Hit;
	// With valid points this line would run through both shapes; index 9 of three points and index
	// -1 leave neither to be met.
	EXPECT_TRUE(Trace(Hit, FVector(-50, 0, 0), FVector(50, 0, 0)));
	// Without the bone flags the trace meets the primitive's box, not the bones.
	Mesh->CollisionCapsules(0).PointB = 1;
	Hit.HitBone = -7;
	// With the bone flags this line would report bone 1. Only HitBone is checked, whatever the
	// trace returns.
	Trace(Hit, FVector(5, 0, 50), FVector(5, 0, -50), 0);
	EXPECT_EQ(Hit.HitBone, -7);
}
