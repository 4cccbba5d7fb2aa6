/*
 * Runs wait and move goals through the executor in the WalkTest world and checks where the pawn
 * ends up, what it looks at and which animations the host is asked to play. Most tests put a goal
 * in List and call Step, then read back the goal's fields, since the executor writes resolved
 * points and channels into the goal itself. Two tests call the executor directly, to see its
 * result code and keep hold of the goal. Host.Played and Host.BlendedOut grow from step to step,
 * so the looped animation tests clear them before each case.
 */
#include "../Movement/WalkWorld.h"

#include <cmath>

namespace
{
	using walktest::WalkTest;

	// The mask folds negative yaws and extra turns into one turn of 65536 units before scaling:
	// 16384 gives 90 degrees, 32768 gives 180, and -16384 gives 270.
	FLOAT YawDegrees(const APawn& P) { return static_cast<FLOAT>(P.Rotation.Yaw & 65535) * 360.f / 65536.f; }

	TEST_F(WalkTest, AWaitAtATargetWithSocketsStandsAtTheFirstAndFacesAlongTheSecond)
	{
		UseMesh(6, 6);
		AActor* Bench = Crate(FVector(400.f, 400.f, 0.f), 20.f, 20.f);
		// The first socket stands in front of the bench; the second lies beside the bench's centre, along +Y.
		Host.Sockets.push_back({Bench, FVector(400.f, 250.f, 0.f), Bench->Location + FVector(0.f, 1.f, 0.f)});
		UEGoal* G = NewGoal(u"Sit", GOAL_Wait, 40);
		G->Target = Bench;
		List->InsertGoal(G);
		for (INT i = 0; i < 120; ++i) Step();
		EXPECT_TRUE(G->HasFlag(GXF_SocketPoint));
		EXPECT_EQ(G->GoalLocation, FVector(400.f, 250.f, 0.f));
		// The look point lies 100 units from the standing point, in the direction from the bench's
		// centre to the second socket: 250 + 100 = 350 along Y.
		EXPECT_EQ(G->FocusLocation, FVector(400.f, 350.f, 0.f));
		EXPECT_LT((Npc->Location - G->GoalLocation).Size2D(), Npc->CollisionRadius);
		// It stops a few units short of the socket; the target itself faces +X.
		EXPECT_NEAR(YawDegrees(*Npc), 90.f, 5.f) << "facing along the second socket";

		// Without sockets the pawn stands at the target and looks the way the target faces.
		Host.Sockets.clear();
		Bench->Rotation = FRotator(0, 32768, 0);
		// The goal has already been resolved to the socket. Clearing both flags makes the next
		// step set it up afresh, now from the target alone.
		G->SetFlag(DWORD(GF_Started) | DWORD(GXF_SocketPoint), 0);
		// A zero look point counts as none, so the facing has to come from the bench's rotation,
		// half a turn or 180 degrees.
		G->FocusLocation = FVector(0.f, 0.f, 0.f);
		// In place, the pawn turns without walking to the bench first, so a single step is enough
		// for the checks below.
		G->SetFlag(GXF_InPlace, 1);
		Step();
		EXPECT_EQ(G->GoalLocation, Bench->Location);
		EXPECT_NEAR(YawDegrees(*Npc), 180.f, 1.f);
		EXPECT_NEAR(Executor->FacingPoint.Z, Npc->Location.Z + Npc->CollisionHeight, 0.01f);
	}

	TEST_F(WalkTest, AWaitStartsItsAnimationsByTagAndChannel)
	{
		const FName Wave(TEXT("Wave")), Nod(TEXT("Nod")), Bone(TEXT("B Neck"));
		// A WantChannel of -1 marks the cases in which nothing may be played; their WantAnim and
		// WantTween are then not compared.
		struct FCase
		{
			const char* What;
			FName Tag, AnimB;
			INT Channel;
			UBOOL bAnimInstance;
			INT WantResult;
			INT WantChannel;
			FName WantAnim;
			FLOAT WantTween;
		};
		// Channel 0 means unset and falls back to 7. When AnimB is given it plays instead of Anim
		// and takes a tween of -1 rather than the goal's own 0.35.
		const FCase Cases[] = {
			{"no tag: nothing on the partial channel", NAME_None, NAME_None, 0, 1, GR_Running, -1, NAME_None, 0.f},
			{"tag without an instance", Bone, NAME_None, 0, 0, GR_Failed, -1, NAME_None, 0.f},
			{"tag: Anim on 7 from the bone", Bone, NAME_None, 0, 1, GR_Running, 7, Wave, 0.35f},
			{"AnimB on its default channel", Bone, Nod, 0, 1, GR_Running, 7, Nod, -1.f},
			{"AnimB on its own channel", Bone, Nod, 4, 1, GR_Running, 4, Nod, -1.f},
		};
		UseMesh(4, 4);
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Host.Played.clear();
			Host.BlendedOut.clear();
			Host.bAnimInstance = Case.bAnimInstance;
			// The goal stays out of the list because the test needs the result code of one direct
			// call.
			UEGoal* G = NewGoal(u"Stand", GOAL_Wait, 40);
			G->SetFlag(GXF_InPlace, 1);
			G->Tag = Case.Tag;
			G->Anim = Wave;
			G->AnimB = Case.AnimB;
			GoalWaitAnimChannel(*G) = Case.Channel;
			GoalWaitAnimTween(*G) = 0.35f;
			EXPECT_EQ(Executor->ExecuteWaitGoal(*G), Case.WantResult);
			// The fade on channel 10 is expected in every case, even the one that fails for want
			// of an animation instance.
			ASSERT_EQ(Host.BlendedOut.size(), 1u) << "the idle overlay fades out";
			EXPECT_EQ(Host.BlendedOut[0].first, 10);
			if (Case.WantChannel < 0)
			{
				EXPECT_TRUE(Host.Played.empty());
				continue;
			}
			ASSERT_EQ(Host.Played.size(), 1u);
			EXPECT_EQ(Host.Played[0].Channel, Case.WantChannel);
			EXPECT_EQ(Host.Played[0].Anim, Case.WantAnim);
			EXPECT_EQ(Host.Played[0].Bone, Bone);
			EXPECT_EQ(Host.Played[0].Tween, Case.WantTween);
			// Playing Anim stores the chosen channel 7 in the goal. Playing AnimB leaves the
			// goal's value alone, so it still reads 0 after falling back to 7.
			EXPECT_EQ(GoalWaitAnimChannel(*G), Case.AnimB == NAME_None ? 7 : Case.Channel);
		}
	}

	TEST_F(WalkTest, AWaitInPlaceWithARatePlaysOnTheWholeBodyAndEndsWithItsAnimation)
	{
		UseMesh(4, 4);
		const FName Idle(TEXT("Idle_Lean"));
		UEGoal* G = NewGoal(u"Lean", GOAL_Wait, 40);
		G->SetFlag(GXF_InPlace | GXF_AnimAtEnd, 1);
		G->Anim = Idle;
		// The nonzero rate is what moves the animation from a bone's partial channel to channel 0,
		// the whole body, so no Tag is needed here.
		GoalAnimRate(*G) = 0.5f;
		GoalWaitDuration(*G) = 0.5f;
		List->InsertGoal(G);
		const INT Frames = RunUntilReport(60);
		EXPECT_GE(Frames, 14);
		// The first entry is the rated animation from the goal's start; the second comes from
		// GXF_AnimAtEnd, which plays the same Anim again at rate 1, not at the goal's 0.5.
		ASSERT_EQ(Host.Played.size(), 2u);
		EXPECT_EQ(Host.Played[0].Channel, 0);
		EXPECT_EQ(Host.Played[0].Rate, 0.5f);
		EXPECT_FALSE(Host.Played[0].bLoop);
		EXPECT_TRUE(Host.BlendedOut.empty()) << "the whole-body animation replaces the overlay fade";
		EXPECT_EQ(Host.Played[1].Channel, 0);
		EXPECT_EQ(Host.Played[1].Anim, Idle);
		EXPECT_EQ(Host.Played[1].Rate, 1.f);
		EXPECT_TRUE(Host.Played[1].bLoop) << "the end animation loops";
	}

	TEST_F(WalkTest, AWaitLooksAtItsAuxPointFirstAndAheadWhenItsLookPointIsThePawn)
	{
		UseMesh(4, 4);
		UEGoal* G = NewGoal(u"Stand", GOAL_Wait, 40);
		G->SetFlag(GXF_InPlace, 1);
		G->FocusLocation = Npc->Location;
		G->AuxLocation = FVector(0.f, 0.f, 500.f);
		List->InsertGoal(G);
		Step();
		// The pawn faces +X, so ahead means 100 units along X at eye height.
		const FVector Ahead = Npc->Location + FVector(100.f, 0.f, Npc->BaseEyeHeight);
		EXPECT_EQ(G->FocusLocation, Ahead) << "a look point on the pawn is replaced by the point ahead";
		EXPECT_EQ(Executor->FocusPoint, Ahead);
		// A glance while GoalTime runs goes to the aux point.
		G->GoalTime = 0.1f;
		Step();
		EXPECT_EQ(Executor->FocusPoint, G->AuxLocation);
		// These steps use up the 0.1 seconds of GoalTime, after which the focus falls back from
		// the aux point to the look point.
		for (INT i = 0; i < 4; ++i) Step();
		EXPECT_EQ(Executor->FocusPoint, Ahead);
	}

	TEST_F(WalkTest, AMoveToLooksAtItsLookPointOrAheadWhenThatIsClose)
	{
		struct FCase
		{
			const char* What;
			FVector Focus, Start, Destination;
			UBOOL bAhead;
			FVector Want;
		};
		const FVector Far(350.f, 350.f, 0.f);
		// With the pawn at (150, 350), Far is 200 units away and is used as given, while (199,
		// 350) is 49 away and counts as too close. The last case raises the destination to 1.8 *
		// 87.5 = 157.5.
		const FCase Cases[] = {
			{"a far look point", Far, FVector(0.f, 0.f, 0.f), FVector(350.f, 50.f, 0.f), 0, Far},
			{"a look point 49 away", FVector(199.f, 350.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(350.f, 50.f, 0.f), 1, FVector(0.f, 0.f, 0.f)},
			{"no look point: the snapped destination raised", FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(350.f, 50.f, 0.f), 0,
				FVector(350.f, 50.f, 1.8f * 87.5f)},
		};
		UseMesh(4, 4);
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// Each case has to start from the same spot and heading, because the expected point
			// ahead, x = 150 + 100, is worked out from them.
			Npc->Location = FVector(150.f, 350.f, 87.5f);
			Npc->Rotation = FRotator(0, 0, 0);
			UEGoal* G = MoveTo(Case.Destination);
			G->FocusLocation = Case.Focus;
			Step();
			// Ahead of the pawn as it stood when the goal ran, at eye height.
			const FVector Want = Case.bAhead ? FVector(250.f, 350.f, 87.5f + Npc->BaseEyeHeight) : Case.Want;
			EXPECT_EQ(Executor->FocusPoint, Want);
			List->RemoveAllButDefault();
		}
	}

	TEST_F(WalkTest, AMoveToPlaysAnimBOnTheUpperBodyForItsLength)
	{
		const FName Wave(TEXT("Wave"));
		UseMesh(8, 4);
		Host.Lengths.push_back({Wave, 0.5f});
		for (UBOOL bKeep : {0, 1})
		{
			SCOPED_TRACE(bKeep ? "kept running" : "stopped at its end");
			Host.Played.clear();
			Host.BlendedOut.clear();
			Npc->Location = FVector(50.f, 150.f, 87.5f);
			UEGoal* G = MoveTo(FVector(750.f, 150.f, 0.f));
			G->AnimB = Wave;
			G->SetFlag(GXF_KeepAnimB, bKeep);
			Step();
			ASSERT_EQ(Host.Played.size(), 1u);
			EXPECT_EQ(Host.Played[0].Channel, 18);
			EXPECT_EQ(Host.Played[0].Bone, FName(TEXT("B Spine1")));
			EXPECT_EQ(Host.Played[0].Tween, -1.f);
			// A kept animation is forgotten as soon as it starts, so nothing is left to stop
			// later. Otherwise AnimB stays set until the 0.5 second length has passed and the
			// channel is blended out.
			EXPECT_EQ(G->AnimB, bKeep ? FName(NAME_None) : Wave);
			for (INT i = 0; i < 20; ++i) Step();
			EXPECT_EQ(Host.Played.size(), 1u) << "played once";
			// Two other fades come before the one that ends channel 18, hence the third entry.
			const UBOOL bStopped = Host.BlendedOut.size() == 3u && Host.BlendedOut[2].first == 18;
			EXPECT_EQ(bStopped, !bKeep);
			EXPECT_EQ(G->AnimB, FName(NAME_None));
			List->RemoveAllButDefault();
		}
	}

	TEST_F(WalkTest, AMoveToArrivingAtItsLookPointLooksOnAhead)
	{
		UseMesh(4, 4);
		// Run outside the list: a reported goal would leave it before it could be looked at.
		UEGoal* G = NewGoal(u"Walk", GOAL_MoveTo, 50);
		G->GoalLocation = FVector(350.f, 350.f, 0.f);
		G->FocusLocation = FVector(360.f, 355.f, 0.f);
		INT Result = GR_Running;
		for (INT i = 0; i < 300 && Result == GR_Running; ++i)
		{
			Result = Executor->ExecuteMoveToGoal(*G);
			// Without Step the test has to move the pawn itself: full ground speed along the
			// acceleration the executor asked for, or a standstill when it asked for none.
			Npc->Velocity = Npc->Acceleration.IsZero() ? FVector(0.f, 0.f, 0.f) : Npc->Acceleration.SafeNormal() * Npc->GroundSpeed;
			Npc->Location = Npc->Location + Npc->Velocity * Host.Dt;
		}
		ASSERT_EQ(Result, GR_Done);
		// The look point began about 11.2 units from the destination (10 along X, 5 along Y). On
		// arrival it is rewritten to lie 10 units from the pawn, and the executor's focus follows
		// it.
		EXPECT_NEAR((G->FocusLocation - Npc->Location).Size2D(), 10.f, 0.5f);
		EXPECT_EQ(Executor->FocusPoint, G->FocusLocation);
	}

	// The list empties under a walking NPC (its last goal, the default, is
	// cleared): with nothing left to run the pawn must stop where it is rather
	// than go on in the direction of its last step.
	TEST_F(WalkTest, AnNpcWhoseGoalListEmptiesMidWalkStops)
	{
		UseMesh(6, 6);
		UEGoal* Walk = NewGoal(u"Walk", GOAL_MoveTo, 0);
		Walk->GoalLocation = FVector(550.f, 350.f, 87.5f);
		List->ReplaceDefaultGoal(Walk);
		for (INT i = 0; i < 20; ++i) Step();
		// Without this the checks at the end would also pass for a pawn that had never moved.
		ASSERT_FALSE(Npc->Acceleration.IsZero()) << "walking when the list empties";
		List->ClearDefaultGoal();
		ASSERT_EQ(List->Head, nullptr);
		// Taken before the next step, so even one more step of drift would show up in the final
		// comparison.
		const FVector Left = Npc->Location;
		for (INT i = 0; i < 60; ++i) Step();
		EXPECT_TRUE(Npc->Acceleration.IsZero());
		EXPECT_TRUE(Npc->Velocity.IsZero());
		EXPECT_EQ(Npc->Location, Left);
	}
}
