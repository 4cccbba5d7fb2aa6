// The upper body of an NPC turns toward where it looks: a frame at a time, to
// the side of the look point, through facing straight when the side changes,
// never past 0.6 of the turn nor faster than 1.5 a second; it holds still
// while paused or held by a transition, and straightens out where it may not
// turn.
#include "../Anim/NpcTestBody.h"
#include "../Events/AIEventFixture.h"

#include "ai/Controller/EAIController.h"
#include "ai/Skills/InterestPoint.h"
#include "game/Pawns/ETransitionController.h"
#include "game/Pawns/PawnAnimChannels.h"

#include <gtest/gtest.h>

namespace upperbodytwist
{
	using aitest::AIWorldTest;

	constexpr FLOAT Dt = 0.1f;
	constexpr FLOAT QuarterTurn = 1.5707963705062866f;
	const FVector Right(0.f, 100.f, 0.f), Left(0.f, -100.f, 0.f), BehindLeft(-100.f, -1.f, 0.f), Ahead(100.f, 0.f, 0.f);

	class UpperBodyTwistTest : public AIWorldTest
	{
	protected:
		// An NPC at the origin facing +X, with a body that has both head turns.
		AEAIController* Looker()
		{
			AEAIController* C = AddNpc(0.f);
			C->EPawn->Rotation = FRotator(0, 0, 0);
			aitest::GiveTestBody(C->EPawn, {TEXT("Idle"), TEXT("HeadStNmLt0"), TEXT("HeadStNmRt0")}, nullptr);
			C->TransitionTable.Anims.HeadTurns[0] = FName(TEXT("HeadStNmLt0"));
			C->TransitionTable.Anims.HeadTurns[1] = FName(TEXT("HeadStNmRt0"));
			C->FrameDelta = Dt;
			C->TwistEnabled = TWE_Allowed;
			return C;
		}
		static FPawnAnimChannels Channels(AEAIController* C) { return FPawnAnimChannels(C->EPawn->GetSkelInstance()); }
		// The twist as it stands before the frame: on the body and in the controller.
		static void Twisted(AEAIController* C, FLOAT Alpha, UBOOL bRight)
		{
			C->SetHeadTurn(bRight ? Alpha : -Alpha, 0.f);
			C->TwistAlpha = Alpha;
			AActor::SetBit(C->TwistEnabled, TWE_RightSide, bRight);
		}
	};

	TEST_F(UpperBodyTwistTest, OneFrameTurnsTowardTheLookPointAtItsPace)
	{
		const struct
		{
			const char* What;
			FVector Focus;
			FLOAT StartAlpha;
			UBOOL bStartRight;
			FLOAT Alpha;
			UBOOL bRight;
		} Cases[] = {
			// 0.6 of a right angle is 0.6 of the turn; 5 x 0.6 is over the 1.5 a second cap.
			{"a look to the right starts to the right", Right, 0.f, 0, 0.15f, 1},
			{"a look to the left starts to the left", Left, 0.f, 1, 0.15f, 0},
			{"near its aim the pace slows to 5 times the gap", Right, 0.5f, 1, 0.55f, 1},
			{"a small gap still closes at 0.2 a second", Right, 0.595f, 1, 0.6f, 1},
			{"a look behind is a full turn, held to 0.6", BehindLeft, 0.6f, 0, 0.6f, 0},
			{"to the other side it passes through straight first", BehindLeft, 0.6f, 1, 0.45f, 1},
			{"across straight the side changes", Left, 0.05f, 1, 0.1f, 0},
			{"a look ahead straightens the body and keeps its side", Ahead, 0.1f, 1, 0.05f, 1},
			{"no look point straightens it too", FVector(0.f, 0.f, 0.f), 0.3f, 0, 0.15f, 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			AEAIController* Npc = Looker();
			Twisted(Npc, C.StartAlpha, C.bStartRight);
			Npc->FocusPoint = C.Focus;
			Npc->UpdateUpperBodyTwist(Npc->EPawn->Rotation.Vector(), 0);
			EXPECT_NEAR(Npc->TwistAlpha, C.Alpha, 1e-5f);
			EXPECT_EQ((Npc->TwistEnabled & TWE_RightSide) != 0, C.bRight != 0);
			EXPECT_NEAR(Npc->LookYawOffset, (C.bRight ? C.Alpha : -C.Alpha) * QuarterTurn, 1e-4f) << "the eyes turn with the body";
			const FPawnAnimChannels Ch = Channels(Npc);
			EXPECT_NEAR(Ch.Alpha(PAC_HeadTurn), C.Alpha, 1e-5f);
			if (C.Alpha > 0.001f) EXPECT_EQ(Ch.Sequence(PAC_HeadTurn), FName(C.bRight ? TEXT("HeadStNmRt0") : TEXT("HeadStNmLt0")));
		}
	}

	TEST_F(UpperBodyTwistTest, WhereTheBodyMayNotTurnItStraightensOutAndLetsGo)
	{
		const struct
		{
			const char* What;
			void (*Set)(AEAIController*, UBOOL&);
		} Cases[] = {
			{"the look gave no point", [](AEAIController* C, UBOOL&) { C->TwistEnabled &= ~DWORD(TWE_Allowed); }},
			{"the caller suppresses it", [](AEAIController*, UBOOL& bSuppress) { bSuppress = 1; }},
			{"the pawn is held in place", [](AEAIController* C, UBOOL&) { C->StanceFlags |= ASTF_HeldInPlace; }},
			{"the pawn sits", [](AEAIController* C, UBOOL&) { C->Seat.State = SST_Seated; }},
			{"the pawn sits down", [](AEAIController* C, UBOOL&) { C->Seat.State = SST_Taking; }},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			AEAIController* Npc = Looker();
			Twisted(Npc, 0.4f, 1);
			Npc->FocusPoint = Right;
			UBOOL bSuppress = 0;
			C.Set(Npc, bSuppress);
			Npc->UpdateUpperBodyTwist(Npc->EPawn->Rotation.Vector(), bSuppress);
			EXPECT_EQ(Npc->TwistAlpha, 0.f);
			EXPECT_EQ(Npc->LookYawOffset, 0.f) << "the eyes face ahead again";
			const FPawnAnimChannels Ch = Channels(Npc);
			EXPECT_EQ(Ch.FadeTarget(PAC_HeadTurn), 0.f);
			EXPECT_NEAR(Ch.FadeLeft(PAC_HeadTurn), 0.3f, 1e-5f) << "the body straightens over 0.3 s";
			EXPECT_NEAR(Ch.Alpha(PAC_HeadTurn), 0.4f, 1e-5f);
			// Once all but straight the channel lets go of the turn.
			Ch.SetAlpha(PAC_HeadTurn, 0.005f);
			Npc->UpdateUpperBodyTwist(Npc->EPawn->Rotation.Vector(), bSuppress);
			EXPECT_EQ(Ch.Alpha(PAC_HeadTurn), 0.f);
		}
	}

	TEST_F(UpperBodyTwistTest, APauseOrATransitionHoldsTheTwistAsItIs)
	{
		AEAIController* Npc = Looker();
		Twisted(Npc, 0.3f, 1);
		Npc->FocusPoint = Left;
		Npc->TwistPause = 0.25f;
		for (INT Frame = 0; Frame < 3; ++Frame) Npc->UpdateUpperBodyTwist(Npc->EPawn->Rotation.Vector(), 0);
		EXPECT_NEAR(Npc->TwistPause, -0.05f, 1e-5f);
		EXPECT_EQ(Npc->TwistAlpha, 0.3f) << "paused three frames";
		EXPECT_NE(Npc->TwistEnabled & TWE_RightSide, 0u);
		Npc->UpdateUpperBodyTwist(Npc->EPawn->Rotation.Vector(), 0);
		EXPECT_NEAR(Npc->TwistAlpha, 0.15f, 1e-5f) << "after the pause it turns on";

		// A transition owns the channel: neither the twist nor its straightening touches it.
		Npc->bTransitionHolds = 1;
		Npc->TwistEnabled = 0;
		Npc->UpdateUpperBodyTwist(Npc->EPawn->Rotation.Vector(), 0);
		EXPECT_NEAR(Npc->TwistAlpha, 0.15f, 1e-5f);
		EXPECT_NEAR(Channels(Npc).Alpha(PAC_HeadTurn), 0.15f, 1e-5f);
		EXPECT_EQ(Channels(Npc).FadeLeft(PAC_HeadTurn), 0.f);
		// So does one that plays while the pawn walks on.
		Npc->bTransitionHolds = 0;
		Npc->Transition = ::ConstructObject<UETransitionController>(UETransitionController::StaticClass(), GTransientPackage);
		Npc->Transition->Steps.AddItem(FTransitionStep());
		Npc->UpdateUpperBodyTwist(Npc->EPawn->Rotation.Vector(), 0);
		EXPECT_NEAR(Npc->TwistAlpha, 0.15f, 1e-5f);
		EXPECT_EQ(Channels(Npc).FadeLeft(PAC_HeadTurn), 0.f);
		Npc->Transition->Steps.Empty();
		Npc->UpdateUpperBodyTwist(Npc->EPawn->Rotation.Vector(), 0);
		EXPECT_EQ(Npc->TwistAlpha, 0.f) << "once it ends the body straightens";
		Npc->Transition = nullptr;
	}

	TEST_F(UpperBodyTwistTest, OverManyFramesItNeverPassesItsLimitNorItsPace)
	{
		AEAIController* Npc = Looker();
		// The look point swings from one side to the other and behind.
		const FVector Points[] = {Right, BehindLeft, Ahead, Left};
		FLOAT Last = 0.f;
		for (INT Frame = 0; Frame < 60; ++Frame)
		{
			Npc->FocusPoint = Frame < 40 ? Points[Frame / 10] : Right;
			Npc->UpdateUpperBodyTwist(Npc->EPawn->Rotation.Vector(), 0);
			const FLOAT Signed = (Npc->TwistEnabled & TWE_RightSide) ? Npc->TwistAlpha : -Npc->TwistAlpha;
			ASSERT_LE(Npc->TwistAlpha, 0.6f) << "frame " << Frame;
			ASSERT_LE(std::fabs(Signed - Last), 1.5f * Dt + 1e-5f) << "frame " << Frame;
			Last = Signed;
		}
		EXPECT_NEAR(Last, 0.6f, 1e-5f) << "twenty frames to the right reach the full twist";
	}
}
