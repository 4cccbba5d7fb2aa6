// The animation goal's posture, its move during the animation, its facing and
// its second animation, on a walking NPC at (150, 350) facing +x over a 4 x 4 floor.
#include "../Movement/WalkWorld.h"

#include <cmath>

namespace
{
	using walktest::WalkTest;

	// Play puts one scripted animation goal in the list, and the tests then step the NPC by frames
	// and read its position, rotation, acceleration and the animations the host was asked to play.
	class AnimGoalMoveTest : public WalkTest
	{
	protected:
		UEGoal* Play(const char16_t* Sequence, BYTE Priority, DWORD Flags)
		{
			// A mesh that the test has already set up is kept, because the posture test changes
			// the triangles of its own mesh before calling this.
			if (!Mesh) UseMesh(4, 4);
			UEGoal* G = NewGoal(u"Scripted", GOAL_Anim, Priority);
			G->Anim = FName(Sequence);
			G->GoalFlags = Flags;
			GoalAnimRepeatCount(*G) = 1;
			List->InsertGoal(G);
			return G;
		}
	};

	TEST_F(AnimGoalMoveTest, AMovingAnimationCarriesThePawnItsDistanceTowardItsPointAndStopsItAtTheEnd)
	{
		// Along is the signed way on the y axis. GoalTime holds the distance, 100, and the focus
		// point lies towards +y, so the pawn ends near y 250, or near 50 with flag 0x4.
		const struct { const char* What; DWORD Flags; FLOAT Along; } Cases[] = {
			{"forwards", 0, 100.f},
			{"backwards", 0x4, -100.f},
		};
		for (const auto& Case : Cases)
		{
			Npc->Location = FVector(150.f, 150.f, 87.5f);
			Npc->Rotation = FRotator(0, 0, 0);
			Host.Lengths = {{FName(TEXT("Shove")), 1.f}};
			UEGoal* G = Play(u"Shove", 40, Case.Flags);
			G->GoalTime = 100.f;
			G->FocusLocation = FVector(150.f, 350.f, 87.5f);
			Step();
			// A yaw of 16384 is a quarter turn, towards +y. Narrowing the difference to a signed
			// 16-bit value wraps it, so a yaw one full turn away counts as equal. The backward
			// case faces the point too and moves away from it.
			EXPECT_NEAR(static_cast<SWORD>(static_cast<_WORD>(Npc->Rotation.Yaw - 16384)), 0, 2) << Case.What << ": it faces its point at once";
			EXPECT_GT(RunUntilReport(60), 0) << Case.What;
			EXPECT_NEAR(Npc->Location.Y - 150.f, Case.Along, 8.f) << Case.What;
			EXPECT_NEAR(Npc->Location.X, 150.f, 0.5f) << Case.What;
			EXPECT_TRUE(Npc->Acceleration.IsZero()) << Case.What << ": the move ends with the animation";
		}
	}

	TEST_F(AnimGoalMoveTest, ItsPostureFollowsACrouchedPawnTheCeilingAboveAndAnAlert)
	{
		struct FCase
		{
			const char* What;
			BYTE Priority;
			UBOOL bCrouched, bLowCeiling, bAlerted;
			BYTE Wait;
			BYTE MoveWant, WaitWant;
		};
		// Wait is the posture the goal asks for, and the last two columns are what the first step
		// makes of MoveFlag and WaitFlag. Under a low ceiling an asked wait posture becomes its
		// crouching counterpart; the move posture does not change there.
		const FCase Cases[] = {
			{"a crouched pawn's scripted animation", 40, 1, 0, 0, 0, MOVE_CrouchWalk, 0},
			{"a crouched pawn's default one", 0, 1, 0, 0, 0, MOVE_StandWalk, 0},
			{"a standing pawn", 40, 0, 0, 0, 0, MOVE_StandWalk, 0},
			{"under a low ceiling", 40, 0, 1, 0, MOVE_StandWalk, MOVE_StandWalk, MOVE_CrouchWalk},
			{"jogging under a low ceiling", 40, 0, 1, 0, MOVE_StandJog, MOVE_StandWalk, MOVE_CrouchJog},
			{"alerted", 40, 0, 0, 1, 0, MK_Alerted, MK_Alerted},
		};
		UseMesh(4, 4);
		for (const FCase& Case : Cases)
		{
			Npc->PawnFlags = Case.bCrouched ? (Npc->PawnFlags | PF_IsCrouched) : (Npc->PawnFlags & ~PF_IsCrouched);
			for (INT T = 0; T < Mesh->Triangles.Num(); ++T) Mesh->Triangles(T).bCrouch = Case.bLowCeiling;
			Host.bAlerted = Case.bAlerted;
			Host.Lengths = {{FName(TEXT("Nod")), 1.f}};
			UEGoal* G = Play(u"Nod", Case.Priority, 0);
			G->WaitFlag = Case.Wait;
			Step();
			EXPECT_EQ(G->MoveFlag, Case.MoveWant) << Case.What;
			EXPECT_EQ(G->WaitFlag, Case.WaitWant) << Case.What;
			// Takes the goal off so that the next case starts its own rather than waiting behind
			// this one.
			List->RemoveAllButDefault();
		}
	}

	TEST_F(AnimGoalMoveTest, AStandingAnimationTurnsTowardItsPointUnlessToldNotTo)
	{
		// Flag 0x40 alone stops the turn. Adding 0x400 or 0x10 to it lets the pawn turn after all.
		const struct { const char* What; DWORD Flags; UBOOL bTurns; } Cases[] = {
			{"facing its point", 0, 1},
			{"told not to turn", 0x40, 0},
			{"told not to turn at the start only", 0x40 | 0x400, 1},
			{"holding its place facing its point", 0x40 | 0x10, 1},
		};
		for (const auto& Case : Cases)
		{
			Npc->Rotation = FRotator(0, 0, 0);
			Host.Lengths = {{FName(TEXT("Talk")), 1.f}};
			UEGoal* G = Play(u"Talk", 40, Case.Flags);
			G->FocusLocation = Npc->Location + FVector(0.f, -200.f, 0.f);
			for (INT i = 0; i < 10; ++i) Step();
			// The point lies towards -y, a yaw of -16384, so adding 16384 gives the remaining
			// error, again wrapped to 16 bits. Ten steps are allowed for the turn.
			const INT Off = std::abs(static_cast<SWORD>(static_cast<_WORD>(Npc->Rotation.Yaw + 16384)));
			if (Case.bTurns)
				EXPECT_LT(Off, 20) << Case.What;
			else
				EXPECT_EQ(Npc->Rotation.Yaw, 0) << Case.What;
			List->RemoveAllButDefault();
		}
	}

	TEST_F(AnimGoalMoveTest, ASecondAnimationPlaysBesideTheFirstAndKeepsThePawnsPaceAfterIt)
	{
		const struct { const char* What; const char16_t* AnimB; INT Channel; INT WantChannel; UBOOL bKeepsPace; } Cases[] = {
			{"none", nullptr, 0, 0, 0},
			{"on the default channel", u"Shrug", 0, 4, 1},
			{"on its own channel", u"Shrug", 6, 6, 1},
		};
		for (const auto& Case : Cases)
		{
			Npc->Location = FVector(150.f, 150.f, 87.5f);
			Host.Played.clear();
			// At its rate of 1.5 the second animation lasts about 1.33 s, well beyond the 0.5 s of
			// the first.
			Host.Lengths = {{FName(TEXT("Walkoff")), 0.5f}, {FName(TEXT("Shrug")), 2.f}};
			UEGoal* G = Play(u"Walkoff", 40, 0);
			G->GoalTime = 50.f;
			G->FocusLocation = FVector(150.f, 350.f, 87.5f);
			if (Case.AnimB) G->AnimB = FName(Case.AnimB);
			// Channel 0 means none was chosen, and the second animation then goes to channel 4. A
			// channel that is set, such as 6, is used as given.
			GoalAnimBChannel(*G) = Case.Channel;
			if (Case.AnimB) GoalAnimBRate(*G) = 1.5f;
			EXPECT_GT(RunUntilReport(60), 0) << Case.What;
			ASSERT_EQ(Host.Played.size(), Case.AnimB ? 2u : 1u) << Case.What;
			if (Case.AnimB)
			{
				EXPECT_EQ(Host.Played[1].Anim, FName(Case.AnimB)) << Case.What;
				EXPECT_EQ(Host.Played[1].Channel, Case.WantChannel) << Case.What;
				EXPECT_EQ(Host.Played[1].Rate, 1.5f) << Case.What;
			}
			EXPECT_EQ(!Npc->Acceleration.IsZero(), Case.bKeepsPace) << Case.What;
			// The cases with a second animation leave the pawn accelerating, so it is stopped
			// before the next case.
			Npc->Acceleration = FVector(0.f, 0.f, 0.f);
		}
	}
}
