// The breathing of a body standing still and the arms' noise sway: the
// breath's weight and depth frame by frame, the two variants' bones, the pause
// while moving, the noise phases with the breath's swing, and their reset.
#include "GameLoginFixture.h"
#include "PawnAnimFixture.h"

#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/Level.h"

namespace
{
	using pawntest::FPawnRig;

	TEST(PawnSway, TheBreathRisesAndFallsWhileTheBodyStandsStill)
	{
		const struct
		{
			const char* What;
			INT Flags;
			UBOOL bMoving;
			UBOOL bBreathingIn;
			FLOAT Weight, Amount; // before the frame
			FLOAT MeanSpeed;      // of the speed ring: after a run the breath goes deeper and faster
			FLOAT WantWeight, WantAmount;
			UBOOL bInAfter;
			// The turns of "B Spine1" and the neck (pitch, yaw); no controller when the frame turned nothing.
			UBOOL bTurns;
			INT SpinePitch, SpineYaw, NeckPitch, NeckYaw;
		} Cases[] = {
			// 0.1 s at rest: the weight rises by 0.3, the breath by 32.5 and the top turns the breath out.
			{"a first breath in", PPF_Breathing, 0, 1, 0.f, 0.f, 0.f, 0.3f, 9.75f, 0, 1, 0, 9, 0, 9},
			// Out at 2.1 times the pace: 100 - 68.25 stays above 0, still breathing out.
			{"breathing out", PPF_Breathing, 0, 0, 1.f, 100.f, 0.f, 1.f, 31.75f, 0, 1, 0, 31, 0, 31},
			{"the bottom turns the breath in", PPF_Breathing, 0, 0, 1.f, 50.f, 0.f, 1.f, -18.25f, 1, 1, 0, -18, 0, -18},
			{"the standing variant bows spine and neck", PPF_BreathingAlt, 0, 1, 1.f, 100.f, 0.f, 1.f, 132.5f, 0, 1, 66, 13, 66, 13},
			{"moving pauses it and keeps the weight", PPF_Breathing, 1, 1, 0.5f, 40.f, 0.f, 0.5f, 40.f, 1, 0, 0, 0, 0, 0},
			// A mean of 100: 150 more a second, and the top 150 higher, so the breath goes on in.
			{"after a run", PPF_Breathing, 0, 1, 1.f, 0.f, 100.f, 1.f, 47.5f, 1, 1, 0, 47, 0, 47},
			{"without its bits the weight drops at once", 0, 0, 1, 0.5f, 40.f, 0.f, 0.f, 40.f, 1, 0, 0, 0, 0, 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			FPawnRig R;
			R.Build(AEPawn::StaticClass());
			AEPawn* P = R.Pawn;
			P->ProceduralFlags = C.Flags;
			P->Velocity = C.bMoving ? FVector(50.f, 0.f, 0.f) : FVector(0.f, 0.f, 0.f);
			P->PawnFlagsA = C.bBreathingIn ? PAFA_BreathDirection : 0u;
			P->SwayWeight = C.Weight;
			P->SwayAmount = C.Amount;
			for (FLOAT& S : P->SpeedSamples) S = C.MeanSpeed;
			P->TickGame(0.1f);
			EXPECT_NEAR(P->SwayWeight, C.WantWeight, 1e-5f);
			EXPECT_NEAR(P->SwayAmount, C.WantAmount, 1e-3f);
			EXPECT_EQ((P->PawnFlagsA & PAFA_BreathDirection) != 0, C.bInAfter != 0);
			const FBoneFadeController* Spine = R.Fader(TEXT("B Spine1"));
			const FBoneFadeController* Neck = R.Fader(TEXT("B Neck"));
			if (!C.bTurns)
			{
				EXPECT_EQ(Spine, nullptr);
				EXPECT_EQ(Neck, nullptr);
				continue;
			}
			ASSERT_NE(Spine, nullptr);
			ASSERT_NE(Neck, nullptr);
			EXPECT_EQ(Spine->Rotation.Pitch, C.SpinePitch);
			EXPECT_EQ(Spine->Rotation.Yaw, C.SpineYaw);
			EXPECT_EQ(Neck->Rotation.Pitch, C.NeckPitch);
			EXPECT_EQ(Neck->Rotation.Yaw, C.NeckYaw);
			EXPECT_FLOAT_EQ(Spine->RotationFadeIn, 0.1f);
			EXPECT_FLOAT_EQ(Spine->RotationFadeOut, 1.f);
		}
	}

	class PawnArmsSwayTest : public gametest::LoginRoomTest
	{
	};

	TEST_F(PawnArmsSwayTest, TheArmsFollowTheLevelsNoiseAndTheBreathsSwing)
	{
		FPawnRig R;
		R.Build(AEPawn::StaticClass());
		AEPawn* P = R.Pawn;
		P->Level = Level;
		P->LevelInfo = Info;
		P->ProceduralFlags = PPF_ArmsNoise;
		P->ResetSway();
		P->TickGame(0.2f);
		EXPECT_FLOAT_EQ(P->SwayNoisePhase[3], 1.5f + 0.012f);
		EXPECT_FLOAT_EQ(P->SwayNoisePhase[4], 2.3f + 0.01f);
		EXPECT_FLOAT_EQ(P->BreathPhase, 0.1f);
		const FLOAT S = std::sin(0.1f) * 4000.f;
		const FLOAT N4 = Level->NoiseTable.Evaluate(P->SwayNoisePhase[3]), N5 = Level->NoiseTable.Evaluate(P->SwayNoisePhase[4]);
		ASSERT_NE(N4, 0.f);
		ASSERT_NE(N5, 0.f);
		// The forearms swing against the upper arms, each on the other phase's noise.
		const struct { const TCHAR* Bone; FLOAT N, Pitch; } Arms[] = {{TEXT("B L Forearm"), N4, -S}, {TEXT("B R Forearm"), N5, -S}};
		for (const auto& A : Arms)
		{
			const FBoneFadeController* F = R.Fader(A.Bone);
			ASSERT_NE(F, nullptr);
			EXPECT_EQ(F->Rotation.Pitch, appTruncToInt(A.N * A.Pitch));
			EXPECT_EQ(F->Rotation.Yaw, appTruncToInt(A.N * 3000.f));
			EXPECT_EQ(F->Rotation.Roll, appTruncToInt(A.N * 2800.f));
		}
		// The breath's swing starts over at a full turn.
		P->BreathPhase = 6.283f;
		P->TickGame(0.1f);
		EXPECT_EQ(P->BreathPhase, 0.f);
	}

	TEST_F(PawnArmsSwayTest, TheResetStartsThePhasesAndTheSpeedRingOver)
	{
		FPawnRig R;
		R.Build(AEPawn::StaticClass());
		AEPawn* P = R.Pawn;
		P->LevelInfo = Info;
		Info->LevelTime = 12.5f;
		for (FLOAT& Phase : P->SwayNoisePhase) Phase = 9.f;
		for (FLOAT& S : P->SpeedSamples) S = 300.f;
		P->SpeedSampleIndex = 7;
		P->ResetSway();
		const FLOAT Phases[5] = {1.f, 2.f, 3.f, 1.5f, 2.3f};
		for (INT i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(P->SwayNoisePhase[i], Phases[i]) << i;
		EXPECT_EQ(P->RecentSpeed(), 0.f);
		EXPECT_EQ(P->SpeedSampleIndex, 0);
		EXPECT_FLOAT_EQ(P->LastSpeedSampleTime, 12.5f);
	}
}
