// Bone queries: names and aliases, the pose they answer from, world frames
// of a scaled mesh, and bad indices.
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	// The rig gives the tests a three-bone chain, its instance and an owner struct that they
	// change directly. GoogleTest builds a new fixture for each test, so an owner moved in one
	// test does not carry over to the next. The engine frame counter lives outside the fixture,
	// which is why tests that depend on it set a value of their own before the first query.
	class BoneQueriesTest : public ::testing::Test, protected animtest::FChainRig
	{
	protected:
		void SetUp() override
		{
			// Root at the origin, Spine 10 along X, Head 10 further.
			Rig({ TEXT("Root"), TEXT("Spine"), TEXT("Head") });
			// The alias names and targets are parallel arrays: the name at index i stands for the
			// bone named at the same index in the targets, so they have to grow together.
			Mesh->BoneAliasNames.AddItem(FName(TEXT("Neck")));
			Mesh->BoneAliasTargets.AddItem(FName(TEXT("Spine")));
			// An alias that is also a bone's name stands for its alias target.
			Mesh->BoneAliasNames.AddItem(FName(TEXT("Head")));
			Mesh->BoneAliasTargets.AddItem(FName(TEXT("Root")));
			// One frame for each of the two aliases, so all three alias arrays have the same
			// length.
			for (INT i = 0; i < 2; ++i) Mesh->AliasFrames.AddItem(appUnitFrame());
		}
	};
}

TEST_F(BoneQueriesTest, NamesAndAliases)
{
	struct FCase
	{
		const TCHAR* Name;
		// The expected bone index, counting Root 0, Spine 1, Head 2. Head wants 0, not 2, because
		// its alias to Root wins over the bone of that name. An unknown name and None both give
		// -1.
		INT Want;
	} Cases[] = {
		{ TEXT("None"), -1 },
		{ TEXT("Spine"), 1 },
		{ TEXT("Neck"), 1 },
		{ TEXT("Head"), 0 },
		{ TEXT("Tail"), -1 },
	};
	for (const FCase& C : Cases) EXPECT_EQ(Inst->FindBone(FName(C.Name)), C.Want);
}

TEST_F(BoneQueriesTest, ForcedQueriesRebuildOncePerFrame)
{
	appSetEngineFrameCounter(100);
	const FVector First = Inst->GetBoneLocation(1, 0);
	EXPECT_TRUE(animtest::Near(First, FVector(10, 0, 0))) << "the first query builds the missing pose";
	// The counter moves on before the owner does, so the stored pose is out of date in both frame
	// and place, and the two queries below differ just by their force flag.
	appSetEngineFrameCounter(102);
	Owner.Location = FVector(100, 0, 0);
	EXPECT_TRUE(animtest::Near(Inst->GetBoneLocation(1, 0), FVector(10, 0, 0))) << "unforced: the old pose";
	EXPECT_TRUE(animtest::Near(Inst->GetBoneLocation(1, 1), FVector(110, 0, 0))) << "forced: a pose of this frame";
	// The counter still reads 102 and the forced query above has already rebuilt for it, so this
	// move is not seen: Spine stays at 100 + 10 = 110.
	Owner.Location = FVector(200, 0, 0);
	EXPECT_TRUE(animtest::Near(Inst->GetBoneLocation(1, 1), FVector(110, 0, 0))) << "one rebuild a frame";
	// The world frame takes the owner where it is now, whatever the pose.
	EXPECT_TRUE(animtest::Near(Inst->GetBoneCoords(2, 1).Origin, FVector(220, 0, 0)));
	// The rotation query wants this frame's pose whether forced or not.
	appSetEngineFrameCounter(103);
	// 16384 is a quarter of the 65536 units in a full turn, so the mesh's X axis now points along
	// world Y. With the owner at X 200, Spine's 10 along X lands at (200, 10, 0). The unforced
	// location query below sees this because the rotation query has already rebuilt the pose.
	Owner.Rotation = FRotator(0, 16384, 0);
	const FRotator Turned = Inst->GetBoneRotation(1);
	EXPECT_NEAR(Turned.Yaw, 16384, 2);
	EXPECT_TRUE(animtest::Near(Inst->GetBoneLocation(1, 0), FVector(200, 10, 0)));
}

TEST_F(BoneQueriesTest, WorldFramesOfAScaledMeshHaveUnitAxes)
{
	// Head is 20 along X in the mesh, so a scale of 2 puts it at 40. The pivot of 5 is added after
	// scaling: Z comes out as 5, not 10.
	Owner.DrawScale = 2.f;
	Owner.PrePivot = FVector(0, 0, 5);
	appSetEngineFrameCounter(200);
	const FCoords Head = Inst->GetBoneCoords(2, 1);
	EXPECT_TRUE(animtest::Near(Head.Origin, FVector(40, 0, 5)));
	// Axes that still carried the draw scale would have a length of 2 here.
	for (const FVector& Axis : { Head.XAxis, Head.YAxis, Head.ZAxis }) EXPECT_NEAR(Axis.Size(), 1.f, 1e-5f);
	EXPECT_TRUE(animtest::Near(Head.XAxis, FVector(1, 0, 0)));
	EXPECT_TRUE(animtest::Near(Inst->GetBoneMeshCoords(2, 0).Origin, FVector(20, 0, 0))) << "mesh space is unscaled";
}

TEST_F(BoneQueriesTest, BadIndicesAndNamesGiveNeutralAnswers)
{
	appSetEngineFrameCounter(300);
	// One below the first bone, one past the last of the three, and one far outside.
	for (const INT Bad : { -1, 3, 1000 })
	{
		const FCoords Mesh = Inst->GetBoneMeshCoords(Bad, 1);
		const FCoords World = Inst->GetBoneCoords(Bad, 1);
		for (const FCoords& F : { Mesh, World })
		{
			EXPECT_EQ(F.Origin, FVector(0, 0, 0)) << Bad;
			EXPECT_EQ(F.XAxis, FVector(1, 0, 0)) << Bad;
			EXPECT_EQ(F.ZAxis, FVector(0, 0, 1)) << Bad;
		}
		EXPECT_EQ(Inst->GetBoneLocation(Bad, 1), FVector(0, 0, 0)) << Bad;
		EXPECT_EQ(Inst->GetBoneRotation(Bad), FRotator(0, 0, 0)) << Bad;
	}
	// The turned owner gives a real bone a rotation other than zero, so the zero for Tail can be
	// told apart from Spine's answer. The new frame number lets the rotation queries build a pose
	// that includes the turn.
	Owner.Rotation = FRotator(0, 8000, 0);
	appSetEngineFrameCounter(301);
	EXPECT_EQ(Inst->GetBoneRotationByName(FName(TEXT("Tail"))), FRotator(0, 0, 0));
	EXPECT_NE(Inst->GetBoneRotationByName(FName(TEXT("Spine"))), FRotator(0, 0, 0));
}

TEST_F(BoneQueriesTest, AnInstanceWithoutOwnerAnswersFromWhatItHas)
{
	Inst->SetActor(nullptr);
	// Even a forced query builds no pose without an owner: the answer is the zero vector and the
	// frame array stays empty.
	EXPECT_EQ(Inst->GetBoneLocation(1, 1), FVector(0, 0, 0));
	EXPECT_EQ(Inst->BoneFrames.Num(), 0);
	FLOAT Value = 2.f;
	FRotator Rot(1, 300, 2);
	// A static helper that changes its arguments in place: the value and the yaw change sign,
	// while pitch and roll stay.
	USkeletalMeshInstance::MirrorYaw(Value, Rot);
	EXPECT_EQ(Value, -2.f);
	EXPECT_EQ(Rot, FRotator(1, -300, 2));
}

TEST_F(BoneQueriesTest, TheRootKeepsItsWorldFrameWhenTheOwnerMovesUnderIt)
{
	struct FCase
	{
		const char* Name;
		FVector Location;
		FRotator Rotation;
		FVector PrePivot;
		FRotator MeshRotation;
		UBOOL bWorldSpace;
	} const Cases[] = {
		{ "moved", FVector(300, 50, 0), FRotator(0, 0, 0), FVector(0, 0, 0), FRotator(0, 0, 0), 0 },
		{ "moved and turned", FVector(300, 50, 20), FRotator(0, 16384, 0), FVector(0, 0, 0), FRotator(0, 0, 0), 0 },
		{ "with a pivot and a mesh turn", FVector(-40, 50, 20), FRotator(2000, 9000, 0), FVector(0, 0, -30), FRotator(0, -16384, 0), 0 },
		{ "a world-space frame has neither", FVector(-40, 50, 20), FRotator(0, 9000, 0), FVector(0, 0, -30), FRotator(0, -16384, 0), 1 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// The instance and mesh are shared by the cases, so whatever a case changes is put back
		// before the next one is set up.
		Owner = FAnimOwner();
		Inst->bWorldSpaceFrame = 0;
		Mesh->RotationOrigin = FRotator(0, 0, 0);
		// Called for its side effect: the query fills the cached pose, whose root entry is then
		// overwritten by hand. The assert stops the test before it could index an empty array.
		Inst->GetBoneMeshCoords(0, 0);
		ASSERT_EQ(Inst->CachedRotations.Num(), 3);
		// The root's last pose: turned and off the origin, under an owner at (100, 0, 0).
		Inst->CachedRotations(0) = appFrameQuat(appRotatorFrame(FRotator(0, 8192, 0), FVector(0, 0, 0)));
		Inst->CachedPositions(0) = FVector(5, 0, 0);
		Inst->MeshToWorld = appRotatorFrame(FRotator(0, 0, 0), FVector(100, 0, 0));
		const FCoords Before = appComposeWithParent(appBoneLocalFrame(Inst->CachedRotations(0), Inst->CachedPositions(0)), Inst->MeshToWorld);
		Owner.Location = C.Location;
		Owner.Rotation = C.Rotation;
		Owner.PrePivot = C.PrePivot;
		Mesh->RotationOrigin = C.MeshRotation;
		Inst->bWorldSpaceFrame = C.bWorldSpace;
		// The order matters: the rebase runs while MeshToWorld still holds the old transform, and
		// ComputeMeshToWorld then replaces it with the owner's new one. In the "moved" case the
		// root is at world (105, 0, 0), so its cached position has to become (-195, -50, 0) under
		// the owner at (300, 50, 0).
		Inst->RebaseRootToActor();
		Inst->ComputeMeshToWorld();
		const FCoords After = appComposeWithParent(appBoneLocalFrame(Inst->CachedRotations(0), Inst->CachedPositions(0)), Inst->MeshToWorld);
		EXPECT_TRUE(animtest::Near(Before.Origin, After.Origin)) << After.Origin.X << " " << After.Origin.Y << " " << After.Origin.Z;
		EXPECT_TRUE(animtest::Near(Before.XAxis, After.XAxis));
		EXPECT_TRUE(animtest::Near(Before.ZAxis, After.ZAxis));
	}
	Inst->bWorldSpaceFrame = 0;
	Mesh->RotationOrigin = FRotator(0, 0, 0);
}

TEST_F(BoneQueriesTest, BoneWeightsAreMadeWithThePoseAndResetToOne)
{
	ASSERT_EQ(Inst->BoneWeights.Num(), 0);
	Inst->ResetBoneWeights();
	ASSERT_EQ(Inst->BoneWeights.Num(), 3) << "the pose build made them first";
	// Values other than one, including a negative, show that the second reset overwrites existing
	// weights and does not just fill new ones.
	Inst->BoneWeights(1) = 0.25f;
	Inst->BoneWeights(2) = -3.f;
	Inst->ResetBoneWeights();
	for (INT b = 0; b < 3; ++b) EXPECT_EQ(1.f, Inst->BoneWeights(b)) << b;
}
