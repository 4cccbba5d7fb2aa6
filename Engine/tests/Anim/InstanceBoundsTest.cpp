// The bounds of a skeletal instance: a character's cylinder grown by its
// bound bones (and its ragdoll bodies while it ragdolls) and a margin, other
// owners' cylinder by their extra points while they play; bone numbers from
// the mesh that name no bone are skipped, and nothing changes before a pose.
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	struct FBoundsLog : FAnimEventSink
	{
		std::vector<INT> Calls;
		void NotifyAnimEnd(INT) override {}
		void BoundsChanging(UBOOL bBegin) override { Calls.push_back(bBegin ? 1 : 0); }
	};

	// Root, Mid and Tip along X at 0, 10 and 20; a cylinder of radius 5 and height 8.
	struct FBoundsFixture
	{
		USkeletalMesh* Mesh;
		USkeletalMeshInstance* Instance;
		FAnimOwner Owner;
		FBoundsLog Log;

		FBoundsFixture()
		{
			Mesh = animtest::ChainMesh({ TEXT("Root"), TEXT("Mid"), TEXT("Tip") });
			FBonePoint Mid;
			Mid.Bone = 1;
			Mesh->BonePoints.AddItem(Mid);
			FBonePoint Stray;
			Stray.Bone = 7;
			Mesh->BonePoints.AddItem(Stray);
			FRagdollBody Body;
			Body.Words[0] = 2;
			Mesh->RagdollBodies.AddItem(Body);
			Body.Words[0] = 0xFFFFFFFFu;
			Mesh->RagdollBodies.AddItem(Body);
			Instance = animtest::New<USkeletalMeshInstance>();
			Instance->SetMesh(Mesh);
			Instance->SetActor(Mesh);
			Owner.CollisionRadius = 5.f;
			Owner.CollisionHeight = 8.f;
			Owner.Events = &Log;
			Instance->AnimOwner = &Owner;
			Instance->BoundingBox = FBox(FVector(-1, -1, -1), FVector(1, 1, 1));
		}
		void Build()
		{
			appSetEngineFrameCounter(appEngineFrameCounter() + 1);
			Instance->GetFrame(nullptr, nullptr);
		}
	};

	void ExpectBox(const FBox& Box, const FVector& Min, const FVector& Max)
	{
		EXPECT_TRUE(Box.Min.Equals(Min, 1e-3f)) << Box.Min.X << "," << Box.Min.Y << "," << Box.Min.Z;
		EXPECT_TRUE(Box.Max.Equals(Max, 1e-3f)) << Box.Max.X << "," << Box.Max.Y << "," << Box.Max.Z;
	}
}

TEST(InstanceBounds, ACharacterGetsItsCylinderItsBoundBonesAndAMargin)
{
	struct FCase
	{
		const char* Name;
		INT Physics;
		UBOOL bWide;
		FVector Min, Max;
	} Cases[] = {
		// Mid reaches past the cylinder's radius; the stray bone point is skipped.
		{ "standing", 0, 0, FVector(-15, -15, -18), FVector(20, 15, 18) },
		{ "asking for height", 0, 1, FVector(-15, -15, -68), FVector(20, 15, 68) },
		// Ragdolling: the body on Tip counts, the body without a bone does not, and the height is added.
		{ "ragdolling", 11, 0, FVector(-15, -15, -68), FVector(30, 15, 68) },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FBoundsFixture F;
		F.Owner.bPawn = 1;
		F.Owner.PhysicsMode = C.Physics;
		F.Owner.bWideBounds = C.bWide;
		F.Build();
		F.Instance->UpdateBounds();
		ExpectBox(F.Instance->BoundingBox, C.Min, C.Max);
		EXPECT_NEAR(F.Instance->BoundingSphere.W, 0.5f * (C.Max - C.Min).Size(), 1e-3f);
		EXPECT_TRUE(F.Instance->BoundingSphere.Center.Equals((C.Min + C.Max) * 0.5f, 1e-3f));
		EXPECT_EQ(F.Log.Calls, std::vector<INT>({ 1, 0 }));
	}
}

TEST(InstanceBounds, OtherOwnersTakeTheirExtraPointsWhileTheyPlay)
{
	FBoundsFixture F;
	UMeshAnimation* Set = animtest::OneSequenceSet(FName(TEXT("Spin")), {}, {}, 1.f, 10, 0);
	F.Mesh->DefaultAnimation = Set;
	F.Build();
	F.Instance->ExtraBoundPoints.AddItem(FVector(30, 0, 0));
	// Not playing yet: the bounds stay.
	F.Instance->UpdateBounds();
	ExpectBox(F.Instance->BoundingBox, FVector(-1, -1, -1), FVector(1, 1, 1));
	ASSERT_TRUE(F.Instance->PlayAnim(0, FName(TEXT("Spin")), 1.f, 0.f, 1, 0, 0, 0, 0));
	F.Instance->UpdateBounds();
	ExpectBox(F.Instance->BoundingBox, FVector(-15, -15, -18), FVector(40, 15, 18));
	EXPECT_EQ(F.Log.Calls, std::vector<INT>({ 1, 0 }));
	// Four points or more: the bounds are left as they were.
	const FBox Before = F.Instance->BoundingBox;
	for (INT i = 0; i < 3; ++i) F.Instance->ExtraBoundPoints.AddItem(FVector(0, 0, 90));
	F.Instance->UpdateBounds();
	ExpectBox(F.Instance->BoundingBox, Before.Min, Before.Max);
}

TEST(InstanceBounds, NothingChangesBeforeTheFirstPose)
{
	FBoundsFixture F;
	F.Owner.bPawn = 1;
	F.Instance->UpdateBounds();
	ExpectBox(F.Instance->BoundingBox, FVector(-1, -1, -1), FVector(1, 1, 1));
	EXPECT_TRUE(F.Log.Calls.empty()) << "an owner whose bounds stay is not taken out of its hash";
	// The advance updates the bounds once a pose exists.
	F.Build();
	F.Instance->UpdateAnimation(0.1f);
	ExpectBox(F.Instance->BoundingBox, FVector(-15, -15, -18), FVector(20, 15, 18));
}
