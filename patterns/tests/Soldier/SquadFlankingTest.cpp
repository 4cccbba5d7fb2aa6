// The side of the enemy a squad goes round by: a soldier at (150, 530) on a
// floor of 10 x 10 squares with its enemy known at (850, 530); its squad
// mates stand to its left (above the line to the enemy) or its right.
#include "SoldierSquadFixture.h"

#include "NavMesh/NavMeshGrid.h"
#include "ScriptTestSupport.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Goals/GoalList.h"
#include "ai/Manager/AIManagerGroups.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/NpcKnowledge.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace patterntest;

namespace
{
	// Checks how a squad splits up around an enemy: which side a soldier picks, when it picks
	// again, what the mate holding the enemy is told and where the flanking walk leads. Some tests
	// call the soldier directly, others assemble a script call and step it with the soldier as
	// context, and the last runs whole ticks. The outcome is read from the soldier, its
	// controller, the mover's list of triangles to avoid and the manager's events. Side 0 is the
	// low-Y side of the line to the enemy, side 1 the high-Y side and -1 no side.
	class SquadFlankingTest : public soldiertest::SoldierSquadTest
	{
	protected:
		void SetUp() override
		{
			SoldierSquadTest::SetUp();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, 10, 10);
			Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Enemy->Location = FVector(850.f, 530.f, 40.f);
			Enemy->Health = 100;
			// Self comes last because its knowledge is filled from Enemy->Location, so the enemy
			// must already exist and stand in its place.
			Self = Soldier(FVector(150.f, 530.f, 40.f), 1, Enemy->Location);
		}
		// A soldier of the squad on Team, hunting the enemy it last knew at Known.
		ABaseSoldier* Soldier(const FVector& Where, BYTE Team, const FVector& Known)
		{
			ABaseSoldier* P = SquadSoldier(Where, Team);
			Hunts(P, Known);
			return P;
		}
		// Runs a native that takes no parameters as script bytecode and hands its four answer
		// bytes back in two ways: copied to FloatResult if given, and returned as a UBOOL. For a
		// native that answers a float, the returned value is just the float's bits read as an
		// integer.
		UBOOL Native(INT Index, ABaseSoldier* On, FLOAT* FloatResult = nullptr)
		{
			FScriptAssembler Code;
			Code.Native(Index).EndParms();
			// Filled with 7s so that a native which writes no answer can't pass for one that
			// answered 0, 1 or 0.f.
			BYTE Answer[4] = {7, 7, 7, 7};
			FScriptFrame Frame(nullptr, On, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(On, Answer);
			if (FloatResult) std::memcpy(FloatResult, Answer, sizeof(FLOAT));
			UBOOL B = 0;
			std::memcpy(&B, Answer, sizeof(B));
			return B;
		}

		ABaseSoldier* Self = nullptr;
	};

	// The side follows from the number of mates counted on either hand. In the last two cases one
	// mate stands left and two stand right; counting them all would give side 1, so the expected 0
	// proves that the two on the right were left out.
	TEST_F(SquadFlankingTest, TheSideIsTheEmptierOneAndTheWalkAvoidsTheOther)
	{
		const FVector Left(400.f, 800.f, 40.f), Right(400.f, 200.f, 40.f);
		const FVector OffMesh(850.f, 5000.f, 40.f);
		struct FMate
		{
			FVector Where;
			BYTE Team;
			FVector Known;
		};
		struct FCase
		{
			const char* What;
			std::vector<FMate> Mates;
			INT Side;
		} const Cases[] = {
			{"two mates on the left, one on the right: the right is emptier", {{Left, 1, {850.f, 530.f, 40.f}}, {Left, 1, {850.f, 530.f, 40.f}},
				{Right, 1, {850.f, 530.f, 40.f}}}, 0},
			{"one on the left, two on the right", {{Left, 1, {850.f, 530.f, 40.f}}, {Right, 1, {850.f, 530.f, 40.f}},
				{Right, 1, {850.f, 530.f, 40.f}}}, 1},
			{"mates who know the enemy far off the mesh do not count", {{Left, 1, {850.f, 530.f, 40.f}}, {Right, 1, OffMesh}, {Right, 1, OffMesh}},
				0},
			{"mates of another team do not count", {{Left, 1, {850.f, 530.f, 40.f}}, {Right, 2, {850.f, 530.f, 40.f}},
				{Right, 2, {850.f, 530.f, 40.f}}}, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// Rebuilds the squad for the case, since mates left from the one before would be
			// counted too. The test framework's own final TearDown then matches the last SetUp.
			TearDown();
			SetUp();
			for (const FMate& M : Case.Mates) Soldier(M.Where, M.Team, M.Known);
			SetTime(250.0);
			// 7 is neither a side nor -1, so an output the call leaves unwritten fails the checks
			// below.
			INT HolderSide = 7, Side = 7;
			Self->ChooseFlankSide(HolderSide, Side, 0, nullptr);
			EXPECT_EQ(Case.Side, Side);
			EXPECT_EQ(Case.Side, Self->FlankSide);
			EXPECT_EQ(-1, HolderSide) << "nobody holds the enemy";
			EXPECT_EQ(Self->GetTime(), Self->Controller->FlankChoiceTime);
			const TArray<INT>& Avoid = Self->Controller->Host->Mover.AvoidTriangles;
			// With an empty list the loop below would check nothing and pass, so the test stops
			// here instead.
			ASSERT_GT(Avoid.Num(), 0);
			for (INT t : Avoid)
			{
				const FLOAT Y = Mesh->Triangles(t).Centroid.Y;
				// A triangle is placed by its centroid against the line Y = 530, on which both the
				// soldier and its enemy stand. Taking side 0 means walking at low Y, so the
				// avoided centroids must lie above 530.
				EXPECT_TRUE(Case.Side == 0 ? Y > 530.f : Y < 530.f) << "triangle " << t << " lies on the side not taken";
				// The triangle under the soldier must stay out of the list even if it falls on the
				// avoided side, as the walk starts from it.
				EXPECT_NE(t, Self->Controller->PawnTriangle);
			}
		}
	}

	// One mate on either hand makes the tie. The first half passes 1 as the third argument, which
	// keeps the present side; the second half goes through script with the enemy almost underfoot.
	TEST_F(SquadFlankingTest, ATieKeepsTheSideWhenAskedAndAnEnemyOnTheSoldiersTriangleChangesNothing)
	{
		Soldier(FVector(400.f, 800.f, 40.f), 1, Enemy->Location);
		Soldier(FVector(400.f, 200.f, 40.f), 1, Enemy->Location);
		Self->FlankSide = 1;
		INT HolderSide = 7, Side = 7;
		Self->ChooseFlankSide(HolderSide, Side, 1, nullptr);
		EXPECT_EQ(1, Side);
		EXPECT_EQ(1, Self->FlankSide);

		// Native 1509 chooses afresh: a tie is a draw of the seeded random numbers.
		Self->Controller->FlankChoiceTime = 3.f;
		FNpcKnowledge& K = *Self->Controller->Knowledge();
		// An offset of 5 by 5 from the pawn keeps the enemy's last known place on the pawn's own
		// triangle.
		K.KnownActors(K.EnemyIndex).LastKnownLocation = Self->Controller->Pawn->Location + FVector(5.f, 5.f, 0.f);
		// A marker: a choice that rebuilt the list would lose it or change the count. It also
		// makes sure the list isn't empty when Last() is read below.
		Self->Controller->Host->Mover.AvoidTriangles.AddItem(42);
		const INT AvoidBefore = Self->Controller->Host->Mover.AvoidTriangles.Num();
		Self->FlankSide = 0;
		FScriptAssembler Code;
		Code.Native(1509).Token(EX_NoObject).EndParms();
		UBOOL Answer = 7;
		FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Self, &Answer);
		// The native still answers 1 here, so its answer doesn't tell a caller whether a side was
		// chosen.
		EXPECT_EQ(1, Answer);
		EXPECT_EQ(0, Self->FlankSide) << "the enemy on the soldier's own triangle: nothing changes";
		EXPECT_EQ(3.f, Self->Controller->FlankChoiceTime);
		ASSERT_EQ(AvoidBefore, Self->Controller->Host->Mover.AvoidTriangles.Num());
		EXPECT_EQ(42, Self->Controller->Host->Mover.AvoidTriangles.Last());
	}

	// The lead is the mate's path length less this soldier's 500, so 900 gives 400. With mates at
	// 900 and then 700 the answer is 200, not 400: the last match replaces the earlier one and no
	// maximum is taken. A way of 300 gives 0, not -200.
	TEST_F(SquadFlankingTest, TheLeadIsOverTheLastMateInCoverOnASideWithTheLongerWay)
	{
		struct FMate
		{
			FLOAT PathLength;
			UBOOL bInCover;
			INT Side;
			BYTE Team;
		};
		struct FCase
		{
			const char* What;
			std::vector<FMate> Mates;
			FLOAT Lead;
		} const Cases[] = {
			{"no mates", {}, 0.f},
			{"a mate in cover on a side with a longer way", {{900.f, 1, 0, 1}}, 400.f},
			{"the last such mate in the squad's order counts", {{900.f, 1, 1, 1}, {700.f, 1, 0, 1}}, 200.f},
			{"a shorter way does not", {{300.f, 1, 0, 1}}, 0.f},
			{"a mate out of cover does not", {{900.f, 0, 0, 1}}, 0.f},
			{"a mate on no side does not", {{900.f, 1, -1, 1}}, 0.f},
			{"a mate of another team does not", {{900.f, 1, 0, 2}}, 0.f},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			TearDown();
			SetUp();
			Self->Controller->EnemyPathLength = 500.f;
			for (const FMate& M : Case.Mates)
			{
				// The mates share one spot, as their path lengths are set by hand and the lead is
				// not meant to depend on where they stand.
				ABaseSoldier* S = Soldier(FVector(300.f, 300.f, 40.f), M.Team, Enemy->Location);
				S->Controller->EnemyPathLength = M.PathLength;
				if (M.bInCover) S->PatternFlags |= PTF_EngagedInCover;
				S->FlankSide = M.Side;
			}
			FLOAT Lead = -1.f;
			Native(1670, Self, &Lead);
			EXPECT_EQ(Case.Lead, Lead);
		}
	}

	// The squad is built once and shared by the cases, so what a choice changes has to be set
	// again in each pass. With one mate on either hand the choice is a tie, which leaves side 1 in
	// place.
	TEST_F(SquadFlankingTest, OnlyTheMateWhoseChoiceIsOldestChoosesAgain)
	{
		ABaseSoldier* Mate = Soldier(FVector(400.f, 800.f, 40.f), 1, Enemy->Location);
		ABaseSoldier* Other = Soldier(FVector(400.f, 200.f, 40.f), 1, Enemy->Location);
		for (ABaseSoldier* S : {Self, Mate, Other})
		{
			S->PatternFlags |= PTF_EngagedInCover;
			S->FlankSide = 1;
		}
		// A clock well past the 10 and 20 used below lets a fresh choice time be told from an old
		// one.
		SetTime(250.0);
		const FLOAT Now = Self->GetTime();
		struct FCase
		{
			const char* What;
			FLOAT Own, Mates;
			UBOOL bChooses;
		} const Cases[] = {
			{"its choice is the oldest", 10.f, 20.f, 1},
			{"a mate's is older", 20.f, 10.f, 0},
			{"equal to a mate's: the later in the squad's order, itself, chooses", 10.f, 10.f, 1},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Self->Controller->FlankChoiceTime = Case.Own;
			Mate->Controller->FlankChoiceTime = Case.Mates;
			// Other is kept one second behind Mate (21 or 11), so it never has the oldest choice
			// and the contest is between Self and Mate.
			Other->Controller->FlankChoiceTime = Case.Mates + 1.f;
			// Emptied so that triangles found after the call can't come from the previous case.
			Self->Controller->Host->Mover.AvoidTriangles.Empty();
			Native(1676, Self);
			EXPECT_EQ(Case.bChooses ? Now : Case.Own, Self->Controller->FlankChoiceTime);
			EXPECT_EQ(Case.bChooses, Self->Controller->Host->Mover.AvoidTriangles.Num() > 0) << "a choice steers the walk";
			EXPECT_EQ(1, Self->FlankSide) << "a tie keeps the side";
		}
	}
}

namespace
{
	// ValueA depends on which of the two is off side 0: both give 0, the holder alone 1, this
	// soldier alone 2. When neither is, nothing is written and the 9 put in the record beforehand
	// is sent.
	TEST_F(SquadFlankingTest, TheMateHoldingTheEnemyIsToldHowTheTwoSidesStand)
	{
		struct FCase
		{
			const char* What;
			INT HolderSide;
			INT MatesOnTheRight;
			INT ValueA;
		} const Cases[] = {
			{"both off the first side", 1, 2, 0},
			{"only the holder off it", 1, 0, 1},
			{"only this soldier off it", 0, 2, 2},
			{"neither: the record keeps what it said last", 0, 0, 9},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			TearDown();
			SetUp();
			ABaseSoldier* Holder = Soldier(FVector(700.f, 530.f, 40.f), 1, Enemy->Location);
			Holder->PatternFlags |= DWORD(PTF_Combat) | PTF_EngagedInCover;
			Holder->FlankSide = Case.HolderSide;
			// Two mates on the right push Self to side 1; with none there it takes side 0. This is
			// how the table steers Self's side without setting it.
			for (INT k = 0; k < Case.MatesOnTheRight; ++k) Soldier(FVector(400.f + 10.f * k, 200.f, 40.f), 1, Enemy->Location);
			Manager->SetGlobalEnemy(Enemy);
			Manager->Tick(Dt, 0);
			// The message goes to the mate that holds the enemy, so the setup must first have made
			// Holder the nearest attacker; the manager's tick above precedes the question for that
			// reason.
			ASSERT_EQ(Holder->Controller->Pawn, Manager->GetNearestAttacker(Enemy));
			Self->Controller->EventRecord.ValueA = 9;
			// Drops events from the setup and the tick, so that the count below covers this one
			// call.
			Manager->DirectEvents.Empty();
			FScriptAssembler Code;
			Code.Native(1509).Token(EX_NoObject).EndParms();
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Self, &Answer);
			EXPECT_EQ(1, Answer);
			EXPECT_EQ(Case.MatesOnTheRight ? 1 : 0, Self->FlankSide);
			INT Told = 0;
			for (const FAIEvent& E : Manager->DirectEvents)
				if (E.Receiver == Holder->Controller && E.Code == AIEVENT_Code140)
				{
					++Told;
					EXPECT_EQ(Case.ValueA, E.ValueA);
				}
			// Needed besides the check in the loop, which would not run at all if no event had
			// been sent.
			EXPECT_EQ(1, Told);
		}
	}
}

namespace
{
	// Square (i, j) of the floor by its lower triangle.
	INT Square(INT i, INT j) { return 2 * (j * 10 + i); }

	// Candidates are triangles recorded as having seen the enemy close to where it is now known to
	// be, and they must be reachable over the mesh. A fighting mate shifts the pick from the first
	// one reached to the one on the enemy's far side from that mate.
	TEST_F(SquadFlankingTest, TheApproachPointIsATriangleThatSawTheEnemyReachedOverTheFloor)
	{
		struct FCase
		{
			const char* What;
			UBOOL bMateToTheNorth;
			UBOOL bWalledIn;
			UBOOL bAllowBlocked;
			UBOOL bFound;
			INT Expected;
		} const Cases[] = {
			{"no fighting mate: the first reached", 0, 0, 0, 1, Square(6, 5)},
			{"a mate fighting north of the enemy: the one across from it", 1, 0, 0, 1, Square(7, 1)},
			{"walled in by blocked triangles: none", 0, 1, 0, 0, -1},
			{"walled in, blocked triangles allowed", 0, 1, 1, 1, Square(6, 5)},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			TearDown();
			SetUp();
			if (Case.bMateToTheNorth)
			{
				ABaseSoldier* Mate = Soldier(FVector(850.f, 950.f, 40.f), 1, Enemy->Location);
				Mate->PatternFlags |= PTF_Combat;
			}
			if (Case.bWalledIn)
				for (INT i = 0; i < 10; ++i)
					for (INT t : {Square(3, i), Square(3, i) + 1}) Mesh->Triangles(t).Flags |= NTF_Avoided;
			Manager->SetGlobalEnemy(Enemy);
			FGroupKnowledge& K = Manager->Groups().Knowledge;
			const FEnemySighting* Sighting = K.FindSighting(Enemy);
			ASSERT_NE(nullptr, Sighting);
			FMeshExposure Seen;
			Seen.Mesh = Mesh;
			for (INT t : {Square(6, 5), Square(7, 1)})
			{
				FExposureEntry E;
				E.Triangle = t;
				E.EnemyLocation = Enemy->Location + FVector(50.f, 0.f, 0.f);
				Seen.ExposedTriangles.AddItem(E);
			}
			// Seen from where the enemy stood 300 away: too far from where it is known to be.
			FExposureEntry Far;
			// Column 2 is on the soldier's side of the blocked strip, so in the walled-in case
			// this triangle could be reached. Expecting none there shows that it is turned down
			// for its distance of 300, whereas 50 is accepted.
			Far.Triangle = Square(2, 5);
			Far.EnemyLocation = Enemy->Location + FVector(0.f, 300.f, 0.f);
			Seen.ExposedTriangles.AddItem(Far);
			// Exposure is indexed like the sightings, so the pointer difference gives the slot
			// that belongs to this enemy.
			Manager->Exposure[Sighting - K.Sightings].AddItem(Seen);
			// Stands in for the script function's local variables: the native writes its point at
			// offset 0. Zeroed beforehand, so a failed search must leave or write a zero vector.
			alignas(16) BYTE Locals[16] = {};
			scripttest::RegisterTestTokens();
			FScriptAssembler Code;
			Code.Native(3479).Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(Enemy))).Token(scripttest::Local).Byte(0);
			Code.Token(EX_False).Token(Case.bAllowBlocked ? EX_True : EX_False).EndParms();
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Self, &Answer);
			EXPECT_EQ(Case.bFound, Answer);
			const FVector& Result = *reinterpret_cast<const FVector*>(Locals);
			if (Case.bFound) EXPECT_EQ(Mesh->Triangles(Case.Expected).Centroid, Result);
			else EXPECT_EQ(FVector(0.f, 0.f, 0.f), Result);
		}
	}

	// The flank as the soldier pattern plays it: of two soldiers firing at
	// their enemy, the one farther off and out of sight goes round to a place
	// that saw the enemy once its mate has held the enemy for a while; the
	// mate, nearest and in sight, stays. The walk is a stand-in.
	TEST_F(SquadFlankingTest, WhileAMateHoldsTheEnemyTheOtherSoldierGoesRoundTheFlankOnce)
	{
		struct FCase
		{
			const char* What;
			FLOAT MateHeld;
			UBOOL bFlanks;
		} const Cases[] = {
			{"the mate has held the enemy for 4 s", 4.f, 1},
			{"the mate has held it for only a second", 1.f, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			TearDown();
			SetUp();
			ABaseSoldier* Mate = Soldier(FVector(500.f, 530.f, 40.f), 1, Enemy->Location);
			AActor* Rifle = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			for (ABaseSoldier* S : {Self, Mate})
			{
				Cast<AEAIPawn>(S->Controller->Pawn)->ArmedItem = Rifle;
				FKnownActor& R = Hunts(S, Enemy->Location);
				R.LastSensedTime = static_cast<FLOAT>(Now);
				R.Set(KF_LastKnownInSight, S == Mate);
				S->PatternFlags |= PTF_Combat;
				S->SoldierBehaviour = SB_Firing;
				S->CombatStepStart = static_cast<FLOAT>(Now) - 4.f;
			}
			// Only the mate's times vary between the cases. Self's own step stays 4 s old, so when
			// it doesn't flank after one second, the mate's short hold is the reason.
			Mate->CombatStepStart = static_cast<FLOAT>(Now) - Case.MateHeld;
			Mate->HoldTime = Case.MateHeld;
			Manager->SetGlobalEnemy(Enemy);
			FGroupKnowledge& K = Manager->Groups().Knowledge;
			const FEnemySighting* Sighting = K.FindSighting(Enemy);
			ASSERT_NE(nullptr, Sighting);
			FMeshExposure Seen;
			Seen.Mesh = Mesh;
			FExposureEntry E;
			E.Triangle = Square(7, 8);
			E.EnemyLocation = Enemy->Location;
			Seen.ExposedTriangles.AddItem(E);
			Manager->Exposure[Sighting - K.Sightings].AddItem(Seen);

			Mate->Tick(patterntest::Dt, 0);
			Self->Tick(patterntest::Dt, 0);
			EXPECT_EQ(SB_Firing, Mate->SoldierBehaviour) << "the mate nearest and in sight holds";
			if (!Case.bFlanks)
			{
				EXPECT_EQ(SB_Firing, Self->SoldierBehaviour);
				continue;
			}
			ASSERT_EQ(SB_Flanking, Self->SoldierBehaviour);
			const UEGoal* Walk = Self->Controller->GoalList->Head;
			ASSERT_NE(nullptr, Walk);
			EXPECT_EQ(GOAL_MoveTo, Walk->GoalType);
			EXPECT_EQ(Mesh->Triangles(Square(7, 8)).Centroid, Walk->GoalLocation) << "the place that saw the enemy";
			EXPECT_EQ(Walk->GoalLocation, Self->ReservedPoint);
			EXPECT_GE(Self->FlankSide, 0) << "the squad's side is chosen";
			// Puts the pawn at its goal and reports success by hand; the next tick then acts on
			// the event as if the walk had been made.
			Self->Controller->Pawn->Location = Walk->GoalLocation;
			Manager->SendAIEvent(Self->Controller, Event(AIEVENT_GoalSucceeded));
			Self->Tick(patterntest::Dt, 0);
			EXPECT_EQ(SB_Firing, Self->SoldierBehaviour) << "it fires from there";
			ASSERT_NE(nullptr, Self->Controller->GoalList->Head);
			EXPECT_EQ(GOAL_Shoot, Self->Controller->GoalList->Head->GoalType);
			// Ages the step by 10 s, more than the 4 s that were enough for the first flank, so
			// that time alone can't be what prevents a second.
			Self->CombatStepStart -= 10.f;
			Self->Tick(patterntest::Dt, 0);
			EXPECT_EQ(SB_Firing, Self->SoldierBehaviour) << "one flank a fight";
		}
	}
}
