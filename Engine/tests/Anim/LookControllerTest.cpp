// The look and aim controller: limits, speeds that bring yaw and pitch in
// together, the return to zero, the sticky limb marks and the bones marked.
#include "AnimTestSupport.h"

#include "core/Math/MathFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	class LookControllerTest : public ::testing::Test
	{
	protected:
		USkeletalMesh* Mesh = nullptr;
		USkeletalMeshInstance* Inst = nullptr;

		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Mesh = animtest::ChainMesh({ TEXT("Pelvis"), TEXT("Spine"), TEXT("Neck"), TEXT("Head"), TEXT("Foot") });
			Inst = animtest::New<USkeletalMeshInstance>();
			Inst->SetMesh(Mesh);
			Inst->LastDelta = 0.1f;
			// A built pose's bone flags: the look data is kept only with them.
			Inst->BoneFlags.AddZeroed(5);
		}

		// Looks at Target for Frames frames, facing +X with limits of 60 degrees.
		void Look(INT Mode, const FVector& Target, INT Frames)
		{
			for (INT i = 0; i < Frames; ++i)
			{
				Inst->SetLookTarget(Mode, Target, FVector(1, 0, 0), -60.f, 60.f, -30.f, 30.f);
				Inst->UpdateLook();
			}
		}
	};
}

TEST_F(LookControllerTest, ATargetBehindTheHeadIsHeldToTheLimit)
{
	const FLOAT Limit = appDegToRad(60.f);
	struct FCase
	{
		const char* Name;
		INT Mode;
		FLOAT Factor;
		FLookPair USkeletalMeshInstance::*Pair;
		FVector Target;
		FLOAT WantYawSign;
	} Cases[] = {
		{ "head, behind to the left", LOOK_AimA, 0.85f, &USkeletalMeshInstance::TurnPairA, FVector(-1, 0.2f, 0), -1.f },
		{ "head, behind to the right", LOOK_AimA, 0.85f, &USkeletalMeshInstance::TurnPairA, FVector(-1, -0.2f, 0), 1.f },
		{ "upper body aim", LOOK_AimB, 0.7f, &USkeletalMeshInstance::TurnPairB, FVector(-1, 0.2f, 0), -1.f },
		{ "weapon aim", LOOK_AimE, 0.9f, &USkeletalMeshInstance::TurnPairE, FVector(-1, -0.2f, 0), 1.f },
	};
	for (const FCase& C : Cases)
	{
		Inst->*C.Pair = FLookPair();
		FLOAT Largest = 0.f;
		for (INT i = 0; i < 20; ++i)
		{
			Look(C.Mode, C.Target, 1);
			Largest = std::max(Largest, std::fabs((Inst->*C.Pair).First));
		}
		EXPECT_NEAR((Inst->*C.Pair).First, C.WantYawSign * C.Factor * Limit, 1e-5f) << C.Name;
		EXPECT_LE(Largest, C.Factor * Limit + 1e-6f) << C.Name;
		EXPECT_EQ((Inst->*C.Pair).Second, 0.f) << C.Name;
	}
}

TEST_F(LookControllerTest, YawAndPitchArriveTogetherAtTheTurnSpeed)
{
	// Straight ahead and 0.5 up: pitch 0.5236 x 0.85, no yaw.
	Look(LOOK_AimA, FVector(1, 0, 0.5f), 1);
	EXPECT_EQ(Inst->TurnPairA.First, 0.f);
	EXPECT_NEAR(Inst->TurnPairA.Second, 0.85f * std::asin(0.5f), 1e-5f);
	// 45 degrees to the side and down: yaw moves 0.8 a frame at most, pitch in proportion.
	Inst->TurnPairA = FLookPair();
	const FVector Side(1, -1, -std::sin(0.2f));
	Look(LOOK_AimA, Side, 1);
	const FLOAT WantYaw = 0.85f * 0.785398f, WantPitch = 0.85f * -0.2f;
	const FLOAT Frac = std::fabs(Inst->TurnPairA.First / WantYaw);
	EXPECT_NEAR(std::fabs(Inst->TurnPairA.First), std::min(0.8f, std::fabs(WantYaw)), 1e-4f);
	EXPECT_NEAR(Inst->TurnPairA.Second / WantPitch, Frac, 1e-3f) << "pitch covers the same share of its way";
	// No request: back to zero at the return speed, both together.
	Inst->SetLookSpeeds(8.f, 1.f);
	Inst->TurnPairA = FLookPair{ 0.5f, -0.25f };
	Inst->UpdateLook();
	EXPECT_NEAR(Inst->TurnPairA.First, 0.4f, 1e-6f);
	EXPECT_NEAR(Inst->TurnPairA.Second, -0.2f, 1e-6f);
	// A request outside the table holds every angle.
	Inst->TurnPairB = FLookPair{ 0.3f, 0.1f };
	Inst->SetLookTarget(LOOK_AimA | LOOK_AimB, FVector(1, 0, 0), FVector(1, 0, 0), 0, 0, 0, 0);
	Inst->UpdateLook();
	EXPECT_EQ(Inst->TurnPairA.First, 0.4f);
	EXPECT_EQ(Inst->TurnPairB.First, 0.3f);
	EXPECT_EQ(Inst->LookMode, 0u) << "the request is spent";
}

TEST_F(LookControllerTest, LimbMarksStayForTheFrameAndMarkTheirBones)
{
	Mesh->TurnBoneA = 3;
	Mesh->TurnBoneB = 2;
	Mesh->FootChainA[3] = 4;
	// Without bone flags only the request word changes.
	Inst->BoneFlags.Empty();
	Inst->SetLookTarget(LIMBMARK_FootA, FVector(0, 0, 0), FVector(0, 0, 0), 0, 0, 0, 0);
	Inst->SetLookTarget(LOOK_AimA, FVector(1, 2, 3), FVector(1, 0, 0), -10, 10, -5, 5);
	EXPECT_EQ(Inst->LookMode, static_cast<DWORD>(LIMBMARK_FootA) | LOOK_AimA);
	EXPECT_EQ(Inst->LookTarget, FVector(0, 0, 0)) << "no bone flags: nothing stored";
	Inst->UpdateLook();
	// With a pose's flags the bones of the request are marked, and a missing special bone (-1) is passed over.
	Inst->BoneFlags.AddZeroed(5);
	Mesh->TurnBoneC = -1;
	Inst->SetLookTarget(LOOK_AimB, FVector(1, 2, 3), FVector(1, 0, 0), -10, 10, -5, 5);
	EXPECT_EQ(Inst->LookMode, static_cast<DWORD>(LOOK_AimB)) << "no limb mark: the request replaces the word";
	for (INT b = 0; b < 5; ++b) EXPECT_EQ(Inst->BoneFlags(b), 0) << b;
	Inst->SetLookTarget(LOOK_AimA, FVector(1, 2, 3), FVector(1, 0, 0), -10, 10, -5, 5);
	Inst->SetLookTarget(LIMBMARK_FootA, FVector(0, 0, 0), FVector(0, 0, 0), 0, 0, 0, 0);
	EXPECT_EQ(Inst->LookMode, static_cast<DWORD>(LIMBMARK_FootA) | LOOK_AimA);
	EXPECT_EQ(Inst->BoneFlags(0), 0);
	EXPECT_EQ(Inst->BoneFlags(1), 0);
	EXPECT_EQ(Inst->BoneFlags(2), 1);
	EXPECT_EQ(Inst->BoneFlags(3), 1);
	EXPECT_EQ(Inst->BoneFlags(4), 1);
	EXPECT_EQ(Inst->LookTarget, FVector(1, 2, 3));
	EXPECT_NEAR(Inst->LookYawMax, appDegToRad(10.f), 1e-6f);
}

TEST_F(LookControllerTest, TheSideLookLeansTowardTheTarget)
{
	Inst->SetLookSpeeds(100.f, 100.f);
	struct FCase
	{
		const char* Name;
		FVector Target;
		FLOAT WantLean;
	} Cases[] = {
		{ "to the right", FVector(0.2f, -1, 0), appDegToRad(-30.f) },
		{ "to the left", FVector(0.2f, 1, 0), appDegToRad(30.f) },
	};
	for (const FCase& C : Cases)
	{
		Look(LOOK_Side, C.Target, 3);
		EXPECT_NEAR(Inst->TurnPairC.First, C.WantLean, 1e-5f) << C.Name;
		EXPECT_LE(std::fabs(Inst->TurnPairC.Second), appDegToRad(60.f) + 1e-6f) << C.Name;
	}
}

TEST_F(LookControllerTest, TheSpecialBonePassTurnsEachTurnBoneByItsRule)
{
	Mesh->TurnBoneA = 0;
	Mesh->TurnBoneB = 1;
	Mesh->TurnBoneC = 2;
	Mesh->TurnBoneD = 3;
	// A bone that is both a turn bone and a limb's end takes the turn rule only.
	Mesh->FootChainA[3] = 3;
	// Turns about the vertical: the angle each bone's X axis swung through.
	Inst->TurnAxisMain = FVector(0, 0, 1);
	Inst->TurnAxisSide = FVector(0, 1, 0);
	const auto Swung = [this](INT Bone) { return std::acos(std::min(1.f, Inst->BoneFrames(Bone).XAxis | FVector(1, 0, 0))); };
	struct FCase
	{
		const char* Name;
		FLOAT Half;
		FLookPair A, B, C, E;
		FLOAT Want[4];
	} Cases[] = {
		{ "half pitch over two bones", 0.6f, {}, {}, {}, {}, { 0.3f, 0.3f, 0.f, 0.f } },
		{ "pair B before pair C", 0.f, {}, { 0.4f, 0.f }, { 0.f, 0.9f }, {}, { 0.f, 0.f, 0.4f, 0.f } },
		{ "pair E: half on C, whole on D", 0.f, {}, {}, {}, { 0.8f, 0.f }, { 0.f, 0.f, 0.4f, 0.8f } },
		{ "pair A and the half on A", 0.4f, { 0.5f, 0.f }, {}, {}, {}, { 0.7f, 0.2f, 0.f, 0.f } },
	};
	for (const FCase& C : Cases)
	{
		Inst->BoneFrames.Empty();
		for (INT b = 0; b < 5; ++b) Inst->BoneFrames.AddItem(appUnitFrame());
		Inst->TurnHalf = C.Half;
		Inst->TurnPairA = C.A;
		Inst->TurnPairB = C.B;
		Inst->TurnPairC = C.C;
		Inst->TurnPairE = C.E;
		for (INT b = 0; b < 5; ++b) Inst->ApplySpecialBoneAdjustments(b);
		for (INT b = 0; b < 4; ++b) EXPECT_NEAR(Swung(b), C.Want[b], 1e-3f) << C.Name << " bone " << b;
		EXPECT_EQ(Inst->BoneFrames(4).XAxis, FVector(1, 0, 0)) << C.Name;
		for (INT b = 0; b < 5; ++b) EXPECT_EQ(Inst->BoneFrames(b).Origin, FVector(0, 0, 0)) << C.Name;
	}
}
