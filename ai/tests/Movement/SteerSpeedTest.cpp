// How fast the steering walks a pawn for each movement kind: the plain walks
// and patrols walk, the runs run, the alerted walks take their glance's pace,
// a sneaking run works up to its speed slowly and combat leaves only the jog
// its run.
#include "WalkWorld.h"

namespace
{
	using walktest::WalkTest;

	class SteerSpeedTest : public WalkTest
	{
	protected:
		void SetUp() override
		{
			WalkTest::SetUp();
			UseMesh(60, 7);
		}
		// The pawn's ground speed after Frames steered frames toward a point far down the hall.
		FLOAT PaceAfter(BYTE Kind, FLOAT SpeedValue, INT Frames)
		{
			FSteerRequest Request;
			Request.Target = FVector(5900.f, 350.f, 87.5f);
			Request.MoveKind = Kind;
			Request.bIntermediate = 1;
			Request.SpeedValue = SpeedValue;
			for (INT F = 0; F < Frames; ++F)
			{
				Mover->SteerStep(Request);
				Npc->Velocity = Npc->Acceleration.SafeNormal() * Npc->GroundSpeed;
				Npc->Location = Npc->Location + Npc->Velocity * Host.Dt;
			}
			return Npc->GroundSpeed;
		}
	};

	TEST_F(SteerSpeedTest, EachMovementKindGetsItsPace)
	{
		// Walk 150, run 400; half way between them the pace is 0.9 of the mean.
		const struct
		{
			const char* What;
			BYTE Kind;
			UBOOL bAlerted, bCombat;
			FLOAT SpeedValue, SearchSpeed, Noise;
			INT Frames;
			FLOAT Pace;
		} Cases[] = {
			{"a plain walk walks", MOVE_StandWalk, 0, 0, -1.f, 0.5f, 0.f, 90, 150.f},
			{"no kind walks as the plain walk", MOVE_NotSpecified, 0, 0, -1.f, 0.5f, 0.f, 90, 150.f},
			{"a patrol without a speed of its own walks", MK_Patrol, 0, 0, -1.f, 0.5f, 0.f, 90, 150.f},
			{"a patrol leg's own speed", MK_Patrol, 0, 0, 0.5f, 0.5f, 0.f, 90, 247.5f},
			{"the level's noise quickens a patrol a little", MK_Patrol, 0, 0, -1.f, 0.5f, 1.f, 90, 175.f * 0.98f},
			{"a crouched walk walks", MOVE_CrouchWalk, 0, 0, -1.f, 0.5f, 0.f, 90, 150.f},
			{"an alerted walk takes its glance's pace", MOVE_StandWalk, 1, 0, -1.f, 0.5f, 0.f, 90, 247.5f},
			{"an alerted walk glancing wide runs", MOVE_StandWalk, 1, 0, -1.f, 1.f, 0.f, 90, 400.f},
			{"an alerted hurry runs at its glance's pace", MK_Hurry, 1, 0, -1.f, 1.f, 0.f, 90, 400.f},
			{"an alerted sneak runs", MK_Sneak, 1, 0, -1.f, 0.5f, 0.f, 180, 400.f},
			{"after a second it is a fifth of the way to its run", MK_Sneak, 1, 0, -1.f, 0.5f, 0.f, 30, 200.f * 0.96f},
			{"a sprint runs", MK_Sprint, 0, 0, -1.f, 0.5f, 0.f, 60, 400.f},
			{"in combat the jog runs", MOVE_StandJog, 1, 1, -1.f, 0.5f, 0.f, 20, 400.f},
			{"in combat a walk keeps its pace", MOVE_StandWalk, 1, 1, -1.f, 1.f, 0.f, 90, 150.f},
		};
		for (const auto& C : Cases)
		{
			Npc->Location = FVector(150.f, 350.f, 87.5f);
			Mover->MoveSpeed = 0.f;
			Mover->SpeedRamp = 1.f;
			Host.bAlerted = C.bAlerted;
			Host.bCombat = C.bCombat;
			Host.SearchSpeed = C.SearchSpeed;
			Host.Noise = C.Noise;
			EXPECT_NEAR(PaceAfter(C.Kind, C.SpeedValue, C.Frames), C.Pace, 0.05f) << C.What;
		}
	}

	TEST_F(SteerSpeedTest, CloseToWhatItWalksRoundTheNpcSlowsToAWalk)
	{
		// A crate on the line: the alerted walk, at its run, goes round it within 100 units of it.
		AActor* Box = Crate(FVector(1200.f, 360.f, 0.f), 30.f, 60.f);
		Host.SearchSpeed = 1.f;
		Host.bAlerted = 1;
		MoveTo(FVector(2950.f, 350.f, 0.f));
		FLOAT Slowest = 1e9f, Before = 0.f;
		for (INT F = 0; F < 150; ++F)
		{
			Step();
			if (Mover->BypassActor == Box && (Box->Location - Npc->Location).SizeSquared() < 100.f * 100.f)
				Slowest = std::min(Slowest, Npc->GroundSpeed);
			else if (Slowest > 1e8f)
				Before = Npc->GroundSpeed;
		}
		ASSERT_LT(Slowest, 1e8f) << "the walk never came near the crate";
		EXPECT_NEAR(Before, 400.f, 0.05f) << "it ran up to the crate";
		EXPECT_LT(Slowest, 300.f);
		EXPECT_GT(Npc->Location.X, 1400.f) << "it went on past the crate";
	}
}
