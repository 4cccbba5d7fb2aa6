// An NPC's glances at rest: the level's objects marked for attention, collected
// once; the one chosen lies near, in view and off to the side of where the NPC
// faces, with a clear line to it; a colleague's face ahead comes first; an
// object looked at is left alone for ten seconds by every NPC; and a look is
// kept while in time, in view and not walled off three checks running.
#include "../Events/AIEventFixture.h"
#include "../NavMesh/NavBoxWorld.h"

#include "ai/Controller/EAIControllerHost.h"
#include "engine/Level/Level.h"

#include <gtest/gtest.h>

namespace
{
	using aitest::AIWorldTest;

	class InterestLookTest : public AIWorldTest
	{
	protected:
		void SetUp() override
		{
			AIWorldTest::SetUp();
			Clock = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
			Clock->TimeSeconds = 50.0;
			Npc = AddLooker(FVector(0.f, 0.f, 0.f));
		}
		void TearDown() override
		{
			for (AActor* A : Objects) A->Destroy();
			AIWorldTest::TearDown();
		}
		// An NPC at Where facing +X with a 60 degree half view, on a level of solid boxes.
		AEAIController* AddLooker(const FVector& Where)
		{
			AEAIController* C = AddNpc(Where.X);
			C->EPawn->Location = Where;
			C->EPawn->Rotation = FRotator(0, 0, 0);
			C->EPawn->NPCSightHalfAngleH = 60.f;
			C->Level = Clock;
			C->Host = new FEAIControllerHost(*C, nullptr);
			World = new navtest::FBoxWorld();
			C->Host->World.reset(World);
			return C;
		}
		AActor* Object(const FVector& Where, UBOOL bMarked = 1)
		{
			AActor* A = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			A->Location = Where;
			if (bMarked) A->ActorFlags2 |= AF2_NpcAttention;
			Clock->Actors.AddItem(A);
			Objects.push_back(A);
			return A;
		}
		ULevel* Clock = nullptr;
		AEAIController* Npc = nullptr;
		navtest::FBoxWorld* World = nullptr;
		std::vector<AActor*> Objects;
	};

	TEST_F(InterestLookTest, TheMarkedObjectsOfTheLevelAreCollectedOnce)
	{
		AActor* Vase = Object(FVector(300.f, 300.f, 0.f));
		Object(FVector(300.f, -300.f, 0.f), 0);
		AActor* Gone = Object(FVector(300.f, 0.f, 0.f));
		Gone->ActorFlags1 |= AF1_PendingDestroy;
		Clock->Actors.AddItem(nullptr);

		Npc->CollectInterestPoints();
		ASSERT_EQ(Npc->InterestPoints.Num(), 1);
		EXPECT_EQ(Npc->InterestPoints(0).Object, Vase);
		EXPECT_EQ(Npc->InterestPoints(0).Flags, DWORD(IPF_Enabled | IPF_Candidate));
		EXPECT_NE(Npc->LookFlags & LKF_InterestCollected, 0u);
		EXPECT_NE(Npc->InterestFlags & INF_Refresh, 0u);

		Object(FVector(100.f, 100.f, 0.f));
		Npc->CollectInterestPoints();
		EXPECT_EQ(Npc->InterestPoints.Num(), 1) << "collected once";
		Gone->ActorFlags1 &= ~DWORD(AF1_PendingDestroy);
	}

	TEST_F(InterestLookTest, TheObjectGlancedAtIsNearInViewOffToTheSideAndInSight)
	{
		struct FCase
		{
			const char* Name;
			FVector At;
			UBOOL bWall;
			UBOOL bChosen;
		} const Cases[] = {
			{"50 degrees off, 400 away", FVector(257.f, 306.f, 0.f), 0, 1},
			{"straight ahead", FVector(400.f, 0.f, 0.f), 0, 0},
			{"30 degrees off", FVector(346.f, 200.f, 0.f), 0, 0},
			{"50 degrees off, beyond 800", FVector(578.f, 689.f, 0.f), 0, 0},
			{"80 degrees off, out of view", FVector(69.f, 394.f, 0.f), 0, 0},
			{"behind", FVector(-400.f, 100.f, 0.f), 0, 0},
			{"50 degrees off behind a wall", FVector(257.f, 306.f, 0.f), 1, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			AEAIController* C = AddLooker(FVector(0.f, 0.f, 0.f));
			if (Case.bWall) World->AddSolid(FVector(100.f, 100.f, -200.f), FVector(150.f, 200.f, 200.f));
			AActor* A = Object(Case.At);
			C->CollectInterestPoints();
			FVector Out(0.f, 0.f, 0.f);
			EXPECT_EQ(C->ChooseLookTarget(Out), Case.bChosen);
			if (Case.bChosen)
			{
				EXPECT_EQ(Out, A->Location);
				EXPECT_EQ(C->InterestPoints(C->InterestPoints.Num() - 1).Flags & IPF_Enabled, 0u) << "looked at, the entry rests";
				EXPECT_GE(C->LookUntil, 52.f);
				EXPECT_LE(C->LookUntil, 54.f);
			}
			Clock->Actors.RemoveItem(A);
		}
	}

	TEST_F(InterestLookTest, AnObjectLookedAtIsLeftAloneForTenSecondsByEveryNpc)
	{
		AActor* Vase = Object(FVector(257.f, 306.f, 0.f));
		AEAIController* Other = AddLooker(FVector(0.f, 0.f, 0.f));
		FVector Out;
		Npc->CollectInterestPoints();
		Other->CollectInterestPoints();
		ASSERT_TRUE(Npc->ChooseLookTarget(Out));
		EXPECT_FALSE(Other->ChooseLookTarget(Out)) << "another NPC leaves it alone too";
		const struct { DOUBLE Time; UBOOL bAgain; } Steps[] = {{55.0, 0}, {59.9, 0}, {60.1, 1}};
		for (const auto& Step : Steps)
		{
			Clock->TimeSeconds = Step.Time;
			// A call that finds nothing enables every entry again for the next one's weighing.
			const UBOOL bChosen = Npc->ChooseLookTarget(Out) || Npc->ChooseLookTarget(Out);
			EXPECT_EQ(bChosen, Step.bAgain) << Step.Time;
			if (bChosen) EXPECT_EQ(Out, Vase->Location);
		}
	}

	TEST_F(InterestLookTest, AColleaguesFaceAheadComesFirstUnlessThePlayerHoldsHim)
	{
		Object(FVector(257.f, 306.f, 0.f));
		struct FCase
		{
			const char* Name;
			FVector At;
			UBOOL bHeld;
			UBOOL bColleague;
		} const Cases[] = {
			{"ahead", FVector(200.f, -50.f, 0.f), 0, 1},
			{"ahead but held by the player", FVector(200.f, -50.f, 0.f), 1, 0},
			{"behind", FVector(-200.f, 0.f, 0.f), 0, 0},
			{"beside", FVector(0.f, 200.f, 0.f), 0, 0},
			// In front of the NPC means within 45 degrees of its facing, not merely on its front side.
			{"63 degrees off the facing", FVector(100.f, 200.f, 0.f), 0, 0},
			{"37 degrees off the facing", FVector(200.f, 150.f, 0.f), 0, 1},
		};
		DOUBLE Now = 50.0;
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			// Apart by more than the object's rest, so each case may look at it.
			Clock->TimeSeconds = Now += 20.0;
			AEAIController* C = AddLooker(FVector(0.f, 0.f, 0.f));
			AEAIController* Mate = AddLooker(Case.At);
			if (Case.bHeld) Mate->AIControllerFlags |= ACF_Grabbed;
			C->Neighbours.AddItem(Mate);
			C->CollectInterestPoints();
			FVector Out;
			ASSERT_TRUE(C->ChooseLookTarget(Out));
			FVector Eye, Dir;
			Mate->EPawn->GetViewPoint(Eye, Dir, nullptr);
			EXPECT_EQ(Out == Eye, Case.bColleague);
			if (Case.bColleague) EXPECT_FLOAT_EQ(C->LookUntil, static_cast<FLOAT>(Now) + 0.2f);
		}
	}

	TEST_F(InterestLookTest, ALookIsKeptInTimeInViewAndUntilTheThirdBlockedCheck)
	{
		Npc->LookPoint = FVector(300.f, 100.f, 0.f);
		Npc->LookUntil = 51.f;
		for (INT Call = 1; Call <= 5; ++Call) EXPECT_TRUE(Npc->KeepLooking()) << Call;
		EXPECT_EQ(World->LineChecks, 0) << "the line is checked every sixth call";
		World->AddSolid(FVector(100.f, 0.f, -200.f), FVector(150.f, 200.f, 200.f));
		for (INT Blocked = 1; Blocked <= 3; ++Blocked)
		{
			EXPECT_EQ(Npc->KeepLooking(), Blocked < 3) << "blocked check " << Blocked;
			EXPECT_EQ(World->LineChecks, Blocked);
			if (Blocked < 3)
				for (INT Call = 1; Call < 6; ++Call) EXPECT_TRUE(Npc->KeepLooking());
		}

		Npc->LookBlocked = 0;
		Npc->LookPoint = FVector(-300.f, 0.f, 0.f);
		EXPECT_FALSE(Npc->KeepLooking()) << "out of view";
		Npc->LookPoint = FVector(300.f, 100.f, 0.f);
		Clock->TimeSeconds = 51.1;
		EXPECT_FALSE(Npc->KeepLooking()) << "its time is up";
	}
}

namespace
{
	TEST_F(InterestLookTest, AtRestTheNpcHoldsItsGlanceThenLooksAheadUntilSomethingComesInView)
	{
		AActor* Vase = Object(FVector(257.f, 306.f, 0.f));
		Npc->UpdateIdleLook(1);
		EXPECT_EQ(Npc->FocusPoint, Vase->Location);
		EXPECT_EQ(Npc->LookPoint, Vase->Location);
		Clock->TimeSeconds = 51.5;
		Npc->UpdateIdleLook(1);
		EXPECT_EQ(Npc->FocusPoint, Vase->Location) << "the glance holds";

		Clock->TimeSeconds = 55.0;
		Npc->UpdateIdleLook(1);
		const FVector Ahead = Npc->Host->Executor.PointAhead();
		EXPECT_EQ(Npc->FocusPoint, Ahead) << "its time up and the vase resting, the NPC looks ahead";
		EXPECT_NE(Npc->InterestFlags & INF_Looking, 0u);

		Clock->TimeSeconds = 61.0;
		Npc->UpdateIdleLook(1);
		if (Npc->FocusPoint != Vase->Location) Npc->UpdateIdleLook(1);
		EXPECT_EQ(Npc->FocusPoint, Vase->Location) << "rested, the vase draws the eye again";
	}
}

namespace
{
	TEST_F(InterestLookTest, TurningBackOnItsRouteMakesEveryObjectWorthAGlanceAgain)
	{
		Object(FVector(257.f, 306.f, 0.f));
		FVector Out;
		Npc->CollectInterestPoints();
		ASSERT_TRUE(Npc->ChooseLookTarget(Out));
		ASSERT_EQ(Npc->InterestPoints(0).Flags & IPF_Enabled, 0u);
		Npc->Host->OnRouteTurnedBack();
		EXPECT_EQ(Npc->InterestPoints(0).Flags, DWORD(IPF_Enabled | IPF_Candidate));
		EXPECT_NE(Npc->InterestFlags & INF_Refresh, 0u);
	}
}

namespace
{
	// The idle look lets the upper body twist while there is a point to look at, and holds the
	// weapon ready only when asked to aim, with both hands' items there and the raise bit set.
	TEST_F(InterestLookTest, TheIdleLookAllowsTheTwistAndReadiesTheWeaponOnlyWhenAskedAndArmed)
	{
		AActor* Gun = Object(FVector(0.f, 0.f, -900.f), 0);
		AActor* Clip = Object(FVector(0.f, 0.f, -900.f), 0);
		const struct { const char* Name; UBOOL bAim; bool bHand, bArmed, bRaise; UBOOL bReady; } Cases[] = {
			{"asked, armed, raised", 1, true, true, true, 1},
			{"not asked", 0, true, true, true, 0},
			{"nothing in the hand", 1, false, true, true, 0},
			{"unarmed", 1, true, false, true, 0},
			{"no raise bit", 1, true, true, false, 0},
		};
		for (const auto& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			Npc->EPawn->HandItem = Case.bHand ? Gun : nullptr;
			Npc->EPawn->ArmedItem = Case.bArmed ? Clip : nullptr;
			Npc->LookFlags = Case.bRaise ? (Npc->LookFlags | LKF_RaiseWeapon) : (Npc->LookFlags & ~DWORD(LKF_RaiseWeapon));
			Npc->EPawn->bAiming = !Case.bReady;
			Npc->TwistEnabled = TWE_RightSide;
			Npc->UpdateIdleLook(Case.bAim);
			EXPECT_EQ(Case.bReady, Npc->EPawn->bAiming);
			EXPECT_EQ(Npc->TwistEnabled, DWORD(TWE_Allowed | TWE_RightSide)) << "a point ahead to twist to; the side kept";
		}
		// Where the point ahead is the origin, there is nothing to twist toward.
		Npc->EPawn->BaseEyeHeight = 0.f;
		Npc->EPawn->Location = FVector(-100.f, 0.f, 0.f);
		Npc->LookPoint = FVector(0.f, 0.f, 0.f);
		Npc->UpdateIdleLook(0);
		ASSERT_TRUE(Npc->FocusPoint.IsZero());
		EXPECT_EQ(Npc->TwistEnabled, DWORD(TWE_RightSide));
		Npc->EPawn->HandItem = nullptr;
		Npc->EPawn->ArmedItem = nullptr;
	}
}
