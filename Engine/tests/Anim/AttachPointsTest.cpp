// Attachment points: aliases stand for their bone alone and carry their
// timed blend, plain bones sit at their own frame, world frames come from a
// pose rebuilt only when asked, and bone subtrees.
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	class AttachPointsTest : public ::testing::Test, protected animtest::FChainRig
	{
	protected:
		void SetUp() override
		{
			// Root at the origin, Spine 10 along X, Head 10 further.
			Rig({ TEXT("Root"), TEXT("Spine"), TEXT("Head") });
			// "Grip" is Spine raised by 5; "Spine2" names a bone the skeleton lacks;
			// "Head" as an alias stands for "Missing", though a bone is called Head.
			const TCHAR* Aliases[][2] = { { TEXT("Grip"), TEXT("Spine") }, { TEXT("Spine2"), TEXT("Tail") },
				{ TEXT("Head"), TEXT("Missing") } };
			for (const auto& A : Aliases)
			{
				Mesh->BoneAliasNames.AddItem(FName(A[0]));
				Mesh->BoneAliasTargets.AddItem(FName(A[1]));
				Mesh->AliasFrames.AddItem(FCoords(FVector(0, 0, 5), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)));
			}
			appSetEngineFrameCounter(300);
			Inst->GetFrame(nullptr, nullptr);
		}
	};
}

TEST_F(AttachPointsTest, AliasesAndBones)
{
	struct FCase
	{
		const TCHAR* Name;
		UBOOL bFound;
		FVector Bone, Offset;
	} Cases[] = {
		{ TEXT("Spine"), 1, FVector(10, 0, 0), FVector(0, 0, 0) },
		{ TEXT("Grip"), 1, FVector(10, 0, 0), FVector(0, 0, 5) },
		{ TEXT("Spine2"), 0, FVector(0, 0, 0), FVector(0, 0, 0) },
		{ TEXT("Head"), 0, FVector(0, 0, 0), FVector(0, 0, 0) },
		{ TEXT("None"), 0, FVector(0, 0, 0), FVector(0, 0, 0) },
	};
	for (const FCase& C : Cases)
	{
		FCoords Bone = appUnitFrame(), Offset = appUnitFrame();
		EXPECT_EQ(Inst->GetSocketFrame(FName(C.Name), Bone, Offset), C.bFound) << (&C - Cases);
		EXPECT_TRUE(animtest::Near(Offset.Origin, C.Offset)) << (&C - Cases);
		if (C.bFound) EXPECT_TRUE(animtest::Near(Bone.Origin, C.Bone)) << (&C - Cases);
	}
}

TEST_F(AttachPointsTest, AliasCarriesItsBlendUntilRemoved)
{
	FBoneBlend& B = Inst->TweenRecords(Inst->TweenRecords.Add());
	B = FBoneBlend();
	B.BlendKey = FName(TEXT("Grip"));
	B.OffsetCurrent = FVector(0, 3, 0);
	FCoords Bone, Offset;
	ASSERT_TRUE(Inst->GetSocketFrame(FName(TEXT("Grip")), Bone, Offset));
	EXPECT_TRUE(animtest::Near(Offset.Origin, FVector(0, 3, 5)));
	EXPECT_TRUE(animtest::Near(Inst->GetAttachPointCoords(FName(TEXT("Grip")), 0).Origin, FVector(10, 3, 5)));
	Inst->RemoveBoneBlend(FName(TEXT("Grip")));
	EXPECT_EQ(Inst->TweenRecords.Num(), 0);
	EXPECT_TRUE(animtest::Near(Inst->GetAttachPointCoords(FName(TEXT("Grip")), 0).Origin, FVector(10, 0, 5)));
	Inst->RemoveBoneBlend(FName(TEXT("Grip")));
	EXPECT_EQ(Inst->TweenRecords.Num(), 0);
}

TEST_F(AttachPointsTest, WorldFrameRebuildsOnlyWhenForced)
{
	Owner.Location = FVector(100, 0, 0);
	appSetEngineFrameCounter(302);
	EXPECT_TRUE(animtest::Near(Inst->GetAttachPointCoords(FName(TEXT("Grip")), 0).Origin, FVector(10, 0, 5)))
		<< "unforced: the old pose";
	EXPECT_TRUE(animtest::Near(Inst->GetAttachPointCoords(FName(TEXT("Grip")), 1).Origin, FVector(110, 0, 5)))
		<< "forced: a pose of this frame";
	EXPECT_TRUE(animtest::Near(Inst->GetAttachPointCoords(FName(TEXT("Head")), 1).Origin, FVector(0, 0, 0)))
		<< "unknown: the unit frame";
}

TEST_F(AttachPointsTest, Subtrees)
{
	TArray<INT> List;
	Mesh->CollectBoneSubtree(0, List);
	ASSERT_EQ(List.Num(), 2);
	EXPECT_EQ(List(0), 1);
	EXPECT_EQ(List(1), 2);
	List.Empty();
	Mesh->CollectBoneSubtree(2, List);
	EXPECT_EQ(List.Num(), 0);
	Mesh->CollectBoneSubtree(7, List);
	Mesh->CollectBoneSubtree(-1, List);
	EXPECT_EQ(List.Num(), 0);
}
