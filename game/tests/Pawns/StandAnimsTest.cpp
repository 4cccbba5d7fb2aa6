// The standing and turning-in-place animations on a character with the
// sequences of its normal and alternate sets: which sequence the base channel
// plays for the posture, the set and the yaw still to turn, at what rate,
// mirrored which way, and the upper body's wait layer.
#include "PawnAnimFixture.h"
#include "PawnNativeCall.h"
#include "TraversalTestSupport.h"

#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/PhysicsRotation.h"
#include "game/Pawns/PawnAnimChannels.h"

using namespace traversaltest;

namespace
{
	// The turn and alternate sequences must carry the same names that SetUp writes into the pawn's
	// locomotion tables, because the tables refer to them by name.
	std::vector<pawntest::FSeqSpec> StandSpecs()
	{
		std::vector<pawntest::FSeqSpec> Specs = pawntest::DefaultSpecs();
		for (const TCHAR* Name : {TEXT("TurnSt"), TEXT("TurnCr"), TEXT("AltIdle"), TEXT("AltCrIdle"), TEXT("AltTurn"), TEXT("AltCrTurn"),
				 TEXT("AltWalk"), TEXT("AltCrWalk")})
			Specs.push_back({Name, 10, 10.f});
		return Specs;
	}
}

class StandAnimsTest : public TraversalRoomTest
{
protected:
	void SetUp() override
	{
		TraversalRoomTest::SetUp();
		Rig.Build(AEPawn::StaticClass(), StandSpecs());
		AEPawn* Body = Rig.Pawn;
		// The rig's pawn, which has the mesh and the sequences, takes the place of the
		// controller's pawn from here on.
		C->Pawn = C->PlayerPawn = Body;
		Body->LocomotionParams[0].Turns[0] = FName(TEXT("TurnSt"));
		Body->LocomotionParams[0].Turns[1] = FName(TEXT("TurnCr"));
		// The order is the order of the set's slots: wait, turn and walk, each standing first and
		// crouched second. Swapping two entries would give a posture the wrong sequence.
		const TCHAR* const Alt[6] = {TEXT("AltIdle"), TEXT("AltCrIdle"), TEXT("AltTurn"), TEXT("AltCrTurn"), TEXT("AltWalk"), TEXT("AltCrWalk")};
		for (INT i = 0; i < 6; ++i) Body->AltLocomotionSet.Names[i] = FName(Alt[i]);
		// The pawn only borrows the fixture's Turning, which lets a test set the wanted yaw
		// directly. TearDown takes the pointer back before the rig and Turning go away.
		Body->RotationParams = &Turning;
		for (size_t i = 0; i < pawntest::BoneNames().size(); ++i) Rig.Owner.MirrorTable.AddItem(-1);
		appSetEngineFrameCounter(appEngineFrameCounter() + 1);
		Rig.Inst->GetFrame(nullptr, nullptr);
	}
	void TearDown() override
	{
		Rig.Pawn->RotationParams = nullptr;
		TraversalRoomTest::TearDown();
	}
	// The rate a channel was asked to play at.
	FLOAT RateOf(INT Channel) const
	{
		const FAnimChannel& Ch = Rig.Inst->Channels(Channel);
		// Dividing by the channel's scale recovers the rate the caller passed, whatever the
		// sequence's own speed; a channel without a scale answers 0 instead of dividing by zero.
		return Ch.RateScale > 0.f ? Ch.AnimRate / Ch.RateScale : 0.f;
	}
	pawntest::FPawnRig Rig;
	FRotationParams Turning;
};

TEST_F(StandAnimsTest, TheBaseChannelPlaysTheSetsMoveWaitOrTurnForThePostureAndTheYawLeft)
{
	struct FCase
	{
		const char* Name;
		bool bNamed, bCrouched, bAlternate;
		// Added to the pawn's facing of 1000 to give the wanted yaw, so its sign is the direction
		// of the turn.
		INT YawLeft;
		const TCHAR* Anim;
		FLOAT Rate;
		INT Mirror;
		FLOAT GroundSpeed;
	};
	// For the turns, 50 gives 0.15 and is raised to 0.3, 100 gives 0.3003, 150 gives 0.45045, and
	// 200 gives 0.6006 and is cut to 0.6.
	const FCase Cases[] = {
		{"standing wait", false, false, false, 0, TEXT("Idle"), 1.f, 0, 0.f},
		{"crouched wait", false, true, false, 0, TEXT("CrIdle"), 1.f, 0, 0.f},
		{"alternate standing wait", false, false, true, 0, TEXT("AltIdle"), 1.f, 0, 0.f},
		{"alternate crouched wait", false, true, true, 0, TEXT("AltCrIdle"), 1.f, 0, 0.f},
		// The turn's rate: 0.003003 a unit of yaw, held to 0.3..0.6.
		{"small turn", false, false, false, 50, TEXT("TurnSt"), 0.3f, 0, 0.f},
		{"turn of 100", false, false, false, 100, TEXT("TurnSt"), 0.3003f, 0, 0.f},
		{"turn of 150", false, false, false, 150, TEXT("TurnSt"), 0.45045f, 0, 0.f},
		{"turn of 200", false, false, false, 200, TEXT("TurnSt"), 0.6f, 0, 0.f},
		{"turn the other way", false, false, false, -150, TEXT("TurnSt"), 0.45045f, 1, 0.f},
		{"crouched turn", false, true, false, 1000, TEXT("TurnCr"), 0.6f, 0, 0.f},
		{"alternate turn", false, false, true, 150, TEXT("AltTurn"), 0.45045f, 0, 0.f},
		// Across the wrap of the yaw the turn is the short one.
		{"turn across a whole turn", false, false, false, 65536 - 150, TEXT("TurnSt"), 0.45045f, 1, 0.f},
		{"named move", true, false, false, 300, TEXT("Walk"), 1.5f, 0, 120.f},
		{"named crouched alternate move", true, true, true, 0, TEXT("AltCrWalk"), 1.5f, 0, 120.f},
	};
	AEPawn* Body = Rig.Pawn;
	const FPawnAnimChannels Ch(Rig.Inst);
	for (const FCase& K : Cases)
	{
		// Each case starts from a sequence that none of them expects, so one left over from the
		// case before cannot pass.
		Ch.Play(0, FName(TEXT("Run")), 1.f, 0.f, 1);
		// Starts mirrored the opposite way to the expected result, so a turn passes only if the
		// call sets the mirroring itself.
		Body->MeshInstance->SetMirrorState(K.Mirror ? 0 : 1, 0);
		if (K.bCrouched) Body->PawnFlags |= PF_IsCrouched;
		else Body->PawnFlags &= ~PF_IsCrouched;
		Body->Rotation = FRotator(0, 1000, 0);
		Turning.DesiredRotation = FRotator(0, 1000 + K.YawLeft, 0);
		// The speed of 440 and the falling physics match no expected result, so both must be
		// overwritten by the call.
		Body->GroundSpeed = 440.f;
		Body->Physics = PM_Falling;
		// Every case passes a speed of 120 and a rate of 1.5, but only the named moves use them: a
		// wait plays at 1, a turn at its own rate, and both leave the ground speed at 0. A named
		// move also wins over a turn, as the case with 300 units of yaw left shows.
		C->PlayStandAnim(K.bNamed, 120.f, 0, 1.5f, 0, K.bAlternate);
		EXPECT_EQ(Ch.Sequence(0), FName(K.Anim)) << K.Name;
		EXPECT_NEAR(RateOf(0), K.Rate, 1e-4f) << K.Name;
		// Mirroring is checked for turns alone; the Mirror value of waits and named moves serves
		// just to pick the starting state.
		if (!K.bNamed && K.YawLeft) EXPECT_EQ(Body->MeshInstance->GetMirrorState(), K.Mirror) << K.Name;
		EXPECT_EQ(Body->GroundSpeed, K.GroundSpeed) << K.Name;
		EXPECT_EQ(Body->Physics, PM_Walking) << K.Name;
	}
}

TEST_F(StandAnimsTest, TheUpperBodyWaitsOverAMoveOrATurnOnlyWhenAsked)
{
	struct FCase
	{
		const char* Name;
		bool bNamed, bBlendUpper;
		INT YawLeft;
		bool bLayered;
	};
	// Standing still, the base channel already plays the wait, so no second layer is expected even
	// when one is asked for.
	const FCase Cases[] = {
		{"asked, over a named move", true, true, 0, true},
		{"asked, over a turn", false, true, 200, true},
		{"asked, standing still", false, true, 0, false},
		{"not asked", true, false, 0, false},
	};
	AEPawn* Body = Rig.Pawn;
	const FPawnAnimChannels Ch(Rig.Inst);
	for (const FCase& K : Cases)
	{
		// Channel 6 begins on another sequence with no weight, so both the wait and its full alpha
		// have to come from the call.
		Ch.Play(6, FName(TEXT("Run")), 1.f, 0.f, 1);
		Ch.SetAlpha(6, 0.f);
		Body->Rotation = FRotator(0, 0, 0);
		Turning.DesiredRotation = FRotator(0, K.YawLeft, 0);
		C->PlayStandAnim(K.bNamed, 100.f, K.bBlendUpper, 1.f, 0, 0);
		EXPECT_EQ(Ch.Sequence(6) == FName(TEXT("Idle")), K.bLayered) << K.Name;
		if (K.bLayered) EXPECT_EQ(Ch.Alpha(6), 1.f) << K.Name;
	}
}

TEST_F(StandAnimsTest, ScriptCallsTheStandAnimationByItsIndexWithTheRateLeftOutOrGiven)
{
	struct FCase
	{
		const char* Name;
		bool bRateGiven;
		FLOAT Rate;
	};
	const FCase Cases[] = {{"rate left out", false, 1.f}, {"rate given", true, 1.5f}};
	const FPawnAnimChannels Ch(Rig.Inst);
	for (const FCase& K : Cases)
	{
		Ch.Play(0, FName(TEXT("Run")), 1.f, 0.f, 1);
		Rig.Pawn->Rotation = FRotator(0, 0, 0);
		Turning.DesiredRotation = FRotator(0, 0, 0);
		FScriptAssembler Code;
		// The arguments follow in the order PlayStandAnim takes them: named, speed 90, no upper
		// body blend, then the rate and the last two switches.
		Code.Native(1179).Token(EX_True).FloatConst(90.f).Token(EX_False);
		// A left out argument still needs its EX_Nothing token to hold its place; the rate then
		// falls back to 1.
		if (K.bRateGiven) Code.FloatConst(K.Rate);
		else Code.Token(EX_Nothing);
		Code.Token(EX_False).Token(EX_False).EndParms();
		const pawntest::FCallOutcome Out = pawntest::StepOn(C, Code, nullptr);
		EXPECT_FALSE(Out.bHalted) << K.Name;
		// Nothing may remain unread, or the native took fewer arguments from the script than the
		// call wrote.
		EXPECT_EQ(Out.Unread, 0) << K.Name;
		EXPECT_EQ(Ch.Sequence(0), FName(TEXT("Walk"))) << K.Name;
		EXPECT_NEAR(RateOf(0), K.Rate, 1e-4f) << K.Name;
		EXPECT_EQ(Rig.Pawn->GroundSpeed, 90.f) << K.Name;
	}
}
