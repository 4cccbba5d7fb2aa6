// Pose requests in the frame build: the face a spoken line asks for is laid
// over the animated bones with the fading weight; the reference bone's turn
// goes on top of its own.
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	constexpr FLOAT HalfPi = 1.5707964f;

	FQuaternion AboutX(FLOAT Radians) { return FQuaternion(std::sin(Radians * 0.5f), 0.f, 0.f, std::cos(Radians * 0.5f)); }

	// Root, Jaw and Head in a chain; the table names Jaw and Head, Head the reference.
	struct FFace
	{
		USkeletalMesh* Mesh;
		USkeletalMeshInstance* Instance;
		FAnimOwner Owner;

		FFace()
		{
			Mesh = animtest::ChainMesh({ TEXT("Root"), TEXT("Jaw"), TEXT("Head") });
			// The head's reference pose is turned, so that "on top of" differs from "instead of".
			Mesh->Bones(2).Orientation = animtest::AboutZ(0.5f);
			FBonePoseTable& T = Mesh->PoseTable;
			T.BoneNames.AddItem(FString(TEXT("Jaw")));
			T.BoneNames.AddItem(FString(TEXT("Head")));
			T.ReferenceBoneName = TEXT("Head");
			T.ReferenceBoneIndex = 1;
			T.BoneCount = 2;
			T.PoseCount = 1;
			T.Poses.AddZeroed(2);
			Instance = static_cast<USkeletalMeshInstance*>(Mesh->MeshGetInstance(nullptr));
			Instance->AnimOwner = &Owner;
			Instance->PoseRequests.AddItem(FPoseRequest{ FName(TEXT("Jaw")), animtest::AboutZ(HalfPi), FVector(0, 0, 0) });
			Instance->PoseRequests.AddItem(FPoseRequest{ FName(TEXT("Head")), AboutX(HalfPi), FVector(0, 0, 0) });
		}
		void Build(FLOAT Delta)
		{
			Instance->LastDelta = Delta;
			appSetEngineFrameCounter(appEngineFrameCounter() + 1);
			Instance->GetFrame(nullptr, nullptr);
		}
	};
}

TEST(PoseRequests, TheFaceIsLaidOverTheBonesWithTheFadingWeight)
{
	const struct
	{
		const char* What;
		FLOAT From, To, Delta;
		FLOAT Weight;
	} Cases[] = {
		{ "fully in", 1.f, 1.f, 0.f, 1.f },
		{ "fading in, an eighth of a second along", 0.f, 1.f, 0.125f, 0.5f },
		{ "fading out, an eighth of a second along", 1.f, 0.f, 0.125f, 0.5f },
		{ "faded out", 0.f, 0.f, 0.125f, 0.f },
	};
	for (const auto& C : Cases)
	{
		FFace F;
		F.Instance->SetPoseFade(C.From, C.To);
		F.Build(C.Delta);
		EXPECT_NEAR(F.Instance->PoseWeight, C.Weight, 1e-5f) << C.What;
		EXPECT_TRUE(animtest::NearRotation(F.Instance->CachedRotations(1), animtest::AboutZ(HalfPi * C.Weight), 1e-4f)) << C.What;
		EXPECT_TRUE(animtest::NearRotation(F.Instance->CachedRotations(2), animtest::AboutZ(0.5f) * AboutX(HalfPi * C.Weight), 1e-4f))
			<< C.What;
		EXPECT_TRUE(animtest::NearRotation(F.Instance->CachedRotations(0), FQuaternion(0, 0, 0, 1), 1e-6f)) << C.What;
	}
}

TEST(PoseRequests, RequestsThatMatchNoTableOrBoneLeaveTheAnimatedPose)
{
	const struct
	{
		const char* What;
		void (*Spoil)(FFace&);
	} Cases[] = {
		{ "the mesh has no face poses", [](FFace& F) { F.Mesh->PoseTable.Poses.Empty(); } },
		{ "no bone of the requested names", [](FFace& F) {
			 F.Instance->PoseRequests(0).BoneName = FName(TEXT("Tongue"));
			 F.Instance->PoseRequests(1).BoneName = NAME_None;
		 } },
	};
	for (const auto& C : Cases)
	{
		FFace F;
		C.Spoil(F);
		F.Instance->SetPoseFade(1.f, 1.f);
		F.Build(0.f);
		EXPECT_TRUE(animtest::NearRotation(F.Instance->CachedRotations(1), FQuaternion(0, 0, 0, 1), 1e-6f)) << C.What;
		EXPECT_TRUE(animtest::NearRotation(F.Instance->CachedRotations(2), animtest::AboutZ(0.5f), 1e-6f)) << C.What;
	}
}

TEST(PoseRequests, TheFadeMovesOnOncePerBuiltFrame)
{
	FFace F;
	F.Instance->SetPoseFade(0.f, 1.f);
	const FLOAT Expected[] = { 0.25f, 0.5f, 0.75f, 1.f, 1.f };
	for (const FLOAT W : Expected)
	{
		F.Build(1.f / 16.f);
		// Asked again in the same frame: built once.
		F.Instance->GetFrame(nullptr, nullptr);
		EXPECT_NEAR(F.Instance->PoseWeight, W, 1e-5f);
	}
}
