// Bone controllers: one per bone name, the limits of the lists, the fading
// weights across pose builds, holds and scale slots.
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	class BoneControllersTest : public ::testing::Test, protected animtest::FChainRig
	{
	protected:
		std::vector<std::u16string> Names;

		// A chain of Count bones named B0, B1, ...
		void MakeMesh(INT Count)
		{
			Names.clear();
			for (INT i = 0; i < Count; ++i)
			{
				std::u16string N = u"B";
				for (char c : std::to_string(i)) N += static_cast<char16_t>(c);
				Names.push_back(N);
			}
			std::vector<const TCHAR*> Pointers;
			for (const std::u16string& N : Names) Pointers.push_back(N.c_str());
			Rig(Pointers);
			Mesh->BoneAliasNames.AddItem(FName(TEXT("Alias1")));
			Mesh->BoneAliasTargets.AddItem(FName(TEXT("B1")));
			Mesh->AliasFrames.AddItem(appUnitFrame());
		}
		FName Bone(INT i) const { return FName(Names[i].c_str()); }
		void BuildPose(QWORD Frame)
		{
			appSetEngineFrameCounter(Frame);
			Inst->GetFrame(nullptr, nullptr);
		}
	};
}

TEST_F(BoneControllersTest, OneControllerPerBoneAndTheListsLimits)
{
	MakeMesh(258);
	EXPECT_TRUE(Inst->SetBoneLocation(Bone(1), FVector(1, 0, 0), 0.f, 0.f, 1.f));
	EXPECT_TRUE(Inst->SetBoneLocation(Bone(1), FVector(2, 0, 0), 0.f, 0.f, 0.5f));
	ASSERT_EQ(Inst->BoneControllersB.Num(), 1);
	EXPECT_EQ(Inst->BoneControllersB(0).Location, FVector(2, 0, 0));
	// A rotation on a bone with a location keeps the location half.
	EXPECT_TRUE(Inst->SetBoneRotation(Bone(1), FRotator(0, 100, 0), 3, 2.f, 1.f, 0.25f));
	const FBoneFadeController& C = Inst->BoneControllersB(0);
	EXPECT_EQ(C.Location, FVector(2, 0, 0));
	EXPECT_EQ(C.LocationWeight, 0.5f);
	EXPECT_EQ(C.RotationWeight, 0.25f);
	EXPECT_EQ(C.bRotationEnabled, 1);
	EXPECT_EQ(C.Space, 3u);
	EXPECT_FALSE(Inst->SetBoneLocation(FName(TEXT("Missing")), FVector(1, 0, 0), 0.f, 0.f, 1.f));
	// A bone past what a controller's byte names is refused, not wrapped onto bone 0.
	EXPECT_FALSE(Inst->SetBoneRotation(Bone(256), FRotator(0, 1, 0), 0, 0.f, 0.f, 1.f));
	for (INT i = 2; i <= 255; ++i) ASSERT_TRUE(Inst->SetBoneLocation(Bone(i), FVector(0, 0, 1), 0.f, 0.f, 1.f)) << i;
	EXPECT_TRUE(Inst->SetBoneLocation(Bone(0), FVector(0, 0, 1), 0.f, 0.f, 1.f)) << "the 256th";
	ASSERT_EQ(Inst->BoneControllersB.Num(), 256);
	// Controllers are kept by name: an alias of a bone that has one is a 257th, and refused.
	EXPECT_FALSE(Inst->SetBoneLocation(FName(TEXT("Alias1")), FVector(0, 0, 1), 0.f, 0.f, 1.f));
	// A full list still takes updates of the bones it has.
	EXPECT_TRUE(Inst->SetBoneLocation(Bone(7), FVector(9, 9, 9), 0.f, 0.f, 1.f));
	EXPECT_TRUE(Inst->SetBoneRotation(Bone(7), FRotator(1, 2, 3), 0, 0.f, 0.f, 1.f));
	EXPECT_EQ(Inst->BoneControllersB.Num(), 256);
}

TEST_F(BoneControllersTest, WeightsRiseHoldForOnePoseAndFall)
{
	MakeMesh(3);
	ASSERT_TRUE(Inst->SetBoneLocation(Bone(1), FVector(0, 0, 10), 2.f, 0.5f, 0.f));
	Inst->LastDelta = 0.25f;
	// One pose a frame: in at 2 a second to 1, held one pose, then out at 0.5 a second.
	const FLOAT Want[] = { 0.5f, 1.f, 1.f, 0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f, 0.f, 0.f };
	QWORD Frame = 10;
	for (const FLOAT W : Want)
	{
		BuildPose(++Frame);
		EXPECT_NEAR(Inst->BoneControllersB(0).LocationWeight, W, 1e-5f) << Frame;
	}
	EXPECT_EQ(Inst->BoneControllersB.Num(), 1) << "a spent controller stays";
	// While the animation is paused the weights neither rise nor fall.
	ASSERT_TRUE(Inst->SetBoneLocation(Bone(1), FVector(0, 0, 10), 0.f, 0.5f, 0.75f));
	Owner.bAnimationPaused = 1;
	BuildPose(++Frame);
	EXPECT_EQ(Inst->BoneControllersB(0).LocationWeight, 0.75f);
	Owner.bAnimationPaused = 0;
	BuildPose(++Frame);
	EXPECT_NEAR(Inst->BoneControllersB(0).LocationWeight, 0.625f, 1e-5f);
}

TEST_F(BoneControllersTest, RotationDoneOnlyWithoutWeightOrBlendIn)
{
	MakeMesh(3);
	struct FCase
	{
		const char* Name;
		FLOAT InRate, Weight;
		UBOOL bWant;
	} Cases[] = {
		{ "weight left", 0.f, 0.5f, 0 },
		{ "blending in from 0", 1.f, 0.f, 0 },
		{ "no weight and no blend", 0.f, 0.f, 1 },
		{ "a weight below 0", 0.f, -1.f, 1 },
	};
	EXPECT_TRUE(Inst->IsBoneRotationDone(Bone(2))) << "no controller";
	EXPECT_TRUE(Inst->IsBoneRotationDone(FName(TEXT("Missing"))));
	for (const FCase& C : Cases)
	{
		ASSERT_TRUE(Inst->SetBoneRotation(Bone(2), FRotator(0, 10, 0), 0, C.InRate, 1.f, C.Weight));
		EXPECT_EQ(Inst->IsBoneRotationDone(Bone(2)), C.bWant) << C.Name;
	}
}

TEST_F(BoneControllersTest, HoldsKeepTheLastPose)
{
	MakeMesh(3);
	EXPECT_FALSE(Inst->FreezeBone(Bone(2), 1.f)) << "no pose yet";
	Owner.Location = FVector(5, 0, 0);
	BuildPose(50);
	ASSERT_TRUE(Inst->FreezeBone(Bone(2), 0.75f));
	ASSERT_EQ(Inst->BoneControllersA.Num(), 1);
	const FBoneController& C = Inst->BoneControllersA(0);
	EXPECT_EQ(C.ControlFlags, static_cast<DWORD>(BCF_WholeFrame));
	EXPECT_EQ(C.RotationAlpha, 0.75f);
	EXPECT_EQ(C.LocationAlpha, 0.75f);
	EXPECT_TRUE(animtest::Near(C.TargetFrame.Origin, FVector(20, 0, 0)));
	EXPECT_TRUE(animtest::Near(C.HoldMeshToWorld.Origin, FVector(5, 0, 0)));
	EXPECT_EQ(Inst->GetBoneDirectionWeight(Bone(2)), 0.75f);
	EXPECT_EQ(Inst->GetBoneDirectionWeight(Bone(1)), 0.f);
	EXPECT_EQ(Inst->GetBoneDirectionWeight(FName(TEXT("Missing"))), 0.f);
}

TEST_F(BoneControllersTest, ScaleSlots)
{
	MakeMesh(3);
	struct FCase
	{
		const char* Name;
		INT Slot;
		FLOAT Scale;
		const TCHAR* Bone;
		UBOOL bWant;
		INT WantBone;
	} Cases[] = {
		{ "a bone scaled", 3, 2.f, TEXT("B1"), 1, 1 },
		{ "an unknown bone leaves the slot", 3, 4.f, TEXT("Missing"), 1, 1 },
		{ "scale 1 empties it", 3, 1.f, TEXT("B1"), 1, -1 },
		{ "again", 3, 0.5f, TEXT("B2"), 1, 2 },
		{ "no name empties it", 3, 0.5f, TEXT("None"), 1, -1 },
		{ "the last slot", 256, 2.f, TEXT("B0"), 1, 0 },
		{ "past the last slot", 257, 2.f, TEXT("B0"), 0, 0 },
		{ "a negative slot", -1, 2.f, TEXT("B0"), 0, 0 },
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(Inst->SetBoneScale(C.Slot, C.Scale, FName(C.Bone)), C.bWant) << C.Name;
		if (C.bWant) EXPECT_EQ(Inst->BoneScales(C.Slot).Bone, C.WantBone) << C.Name;
	}
	EXPECT_EQ(Inst->BoneScales.Num(), 257);
	EXPECT_EQ(Inst->BoneScales(0).Bone, -1) << "slots made on the way are empty";
	// Empty slots scale nothing; a scaled one scales its bone's axes.
	Inst->SetBoneScale(3, 2.f, Bone(2));
	Inst->SetBoneScale(256, 1.f, Bone(0));
	BuildPose(60);
	EXPECT_NEAR(Inst->BoneFrames(2).XAxis.Size(), 2.f, 1e-4f);
	EXPECT_NEAR(Inst->BoneFrames(1).XAxis.Size(), 1.f, 1e-4f);
}

TEST_F(BoneControllersTest, TimedBlendsAreCapped)
{
	MakeMesh(BONEBLEND_MaxBlends + 1);
	for (INT i = 0; i < BONEBLEND_MaxBlends; ++i)
		ASSERT_TRUE(Inst->SetBoneBlend(Bone(i), FRotator(0, 0, 0), FVector(0, 0, 0), 1.f, 1.f, 0)) << i;
	EXPECT_FALSE(Inst->SetBoneBlend(Bone(BONEBLEND_MaxBlends), FRotator(0, 0, 0), FVector(0, 0, 0), 1.f, 1.f, 0));
	EXPECT_EQ(Inst->TweenRecords.Num(), BONEBLEND_MaxBlends);
	// A blend already there goes on from where it is.
	EXPECT_FALSE(Inst->SetBoneBlend(Bone(3), FRotator(0, 10, 0), FVector(0, 0, 0), 1.f, 1.f, 0));
	EXPECT_EQ(Inst->TweenRecords(3).RotTarget, FRotator(0, 10, 0));
}
