// The player's locomotion step: the crouched foot lock and its release at the
// same rate per second at any frame rate, the torso's lag limit, the twist
// smoothing with and without input, and the gate.
#include "GameTestSupport.h"

#include "engine/Anim/SkeletalMeshInstance.h"
#include "game/Pawns/EGameSettings.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"

#include <cmath>

// Drives the controller's UpdateLocomotion on a bare controller, pawn and mesh instance, and reads
// the results back from the pawn. Each test writes the inputs (pawn flags, forward input, yaw,
// channel 0's phase) straight into the objects, steps once per chosen frame time, and checks the
// foot, torso and twist fields. The pawn carries its state from one step to the next, so a loop
// has to rewrite whatever its next pass depends on.
class LocomotionStepTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		gametest::GameScriptPackage();
		C = ::ConstructObject<AEPlayerController>(AEPlayerController::StaticClass(), GTransientPackage);
		P = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
		C->Pawn = C->PlayerPawn = P;
		C->GameSettings = ::ConstructObject<UEGameSettings>(UEGameSettings::StaticClass(), GTransientPackage);
		Instance = ::ConstructObject<USkeletalMeshInstance>(USkeletalMeshInstance::StaticClass(), GTransientPackage);
		Instance->Channels.AddZeroed(PAWN_MIN_ANIM_CHANNELS);
		P->MeshInstance = Instance;
	}
	AEPlayerController* C = nullptr;
	AEPawn* P = nullptr;
	USkeletalMeshInstance* Instance = nullptr;
};

TEST_F(LocomotionStepTest, AReleasingFootLosesTheSameWeightPerSecondAtAnyFrameRate)
{
	// The weight keeps 0.65 of itself per thirtieth of a second. At 60 frames a second each frame
	// keeps sqrt(0.65), about 0.806, so two frames multiply back to 0.65.
	const struct { FLOAT Dt; FLOAT PerFrame; } Rates[] = {{1.f / 30.f, 0.65f}, {1.f / 60.f, std::sqrt(0.65f)}};
	for (const auto& R : Rates)
	{
		// The pawn is shared by both rates, so the lock left by the first pass is cleared here.
		P->FootLockState = 0;
		P->PawnFlags = PF_IsCrouched;
		C->InputForward = 1.f;
		// Inside the second foot's window (0.2 to 0.65 with no channel 4): locked.
		Instance->Channels(0).AnimFrame = 0.3f;
		ASSERT_EQ(C->UpdateLocomotion(R.Dt), 1);
		EXPECT_EQ(P->FootLocked[1], 1.f);
		EXPECT_EQ(P->FootLockAlpha[1], 0.7f);
		EXPECT_TRUE(P->FootLockState & 0x2);
		// Past it, releasing until 0.87: the weight falls by the frame's share of 0.65 a thirtieth.
		FLOAT Expected = 1.f;
		for (FLOAT Phase : {0.66f, 0.67f, 0.68f})
		{
			Instance->Channels(0).AnimFrame = Phase;
			C->UpdateLocomotion(R.Dt);
			Expected *= R.PerFrame;
			// The release is the smaller of two curves. At phase 0.66 the ramp is 0.21 / 0.22,
			// about 0.95, so the decay (0.65 or 0.806) decides.
			const FLOAT Ramp = (0.87f - Phase) / (0.87f - 0.65f);
			EXPECT_NEAR(P->FootReleaseA[1], Ramp < Expected ? Ramp : Expected, 1e-4f) << R.Dt << " " << Phase;
			EXPECT_EQ(P->FootReleaseA[1], P->FootReleaseB[1]);
			EXPECT_EQ(P->FootLocked[1], 0.f);
		}
	}
}

TEST_F(LocomotionStepTest, TheTorsoNeverLagsMoreThanItsLimit)
{
	const struct { const char* What; UBOOL bCrouched; FLOAT Input; FLOAT UpperBefore; INT Yaw; FLOAT SmoothedBefore; FLOAT SmoothedAfter; FLOAT UpperAfter; } Cases[] = {
		{"a big turn standing with the twist off: held at the limit", 0, 0.f, 0.f, 30000, 0.f, 30000.f - 10620.f, 0.f},
		{"standing with some twist and no upper-body animation: it catches up at once", 0, 0.f, 0.5f, 30000, 25000.f, 30000.f, 1.f},
		{"crouched without input the lag stays as it is", 1, 0.f, 0.f, 1000, 3000.f, 3000.f, 0.f},
		{"crouched without input, beyond the limit: back to the limit", 1, 0.f, 0.f, 1000, 20000.f, 1000.f + 10620.f, 0.f},
	};
	for (const auto& K : Cases)
	{
		P->PawnFlags = K.bCrouched ? static_cast<DWORD>(PF_IsCrouched) : 0u;
		C->InputForward = K.Input;
		P->UpperBodyTwist = K.UpperBefore;
		P->Rotation.Yaw = K.Yaw;
		P->SmoothedYaw = K.SmoothedBefore;
		// Rewritten before each step, so the check after the loop sees only what the last,
		// crouched case did to it.
		P->TwistShare[0] = 0.25f;
		C->UpdateLocomotion(1.f / 30.f);
		EXPECT_NEAR(P->SmoothedYaw, K.SmoothedAfter, 0.5f) << K.What;
		EXPECT_NEAR(P->UpperBodyTwist, K.UpperAfter, 1e-6f) << K.What;
		EXPECT_EQ(P->TwistBlendA, 1.f) << K.What;
		EXPECT_EQ(P->TwistBlendB, 0.66f) << K.What;
	}
	// Without input crouched the shares keep their values too.
	EXPECT_NEAR(P->TwistShare[0], 0.25f, 1e-6f);
}

TEST_F(LocomotionStepTest, AClosedGateChangesNothing)
{
	P->LocomotionStepGate = 0.f;
	P->FootLocked[0] = 0.5f;
	P->SmoothedYaw = 123.f;
	// The lag of 19877 is over the torso's limit of 10620, so a step that ran would have to move
	// SmoothedYaw.
	P->Rotation.Yaw = 20000;
	EXPECT_EQ(C->UpdateLocomotion(1.f / 30.f), 1);
	EXPECT_EQ(P->FootLocked[0], 0.5f);
	EXPECT_EQ(P->SmoothedYaw, 123.f);
	P->MeshInstance = nullptr;
	// The return value tells whether there is a mesh instance, not whether the step ran: a closed
	// gate still gives 1.
	EXPECT_EQ(C->UpdateLocomotion(1.f / 30.f), 0);
}
