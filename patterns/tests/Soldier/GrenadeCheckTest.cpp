// The soldier's grenade check, asked from script: a soldier at (100, 100)
// facing along X, carrying a grenade, with a level of thin walls that the
// throw's trace may run into. Each case changes one thing of that scene.
#include "PatternFixture.h"
#include "SoldierWallLevel.h"

#include "patterns/Soldier/BaseSoldier.h"
#include "patterns/Soldier/GrenadeCheck.h"

#include "NavMesh/NavMeshGrid.h"
#include "ScriptTestSupport.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Goals/GoalList.h"
#include "ai/Manager/AIManagerGroups.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/NpcKnowledge.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

// The class is declared in a header that the cover spot tests share, but its registration must be
// compiled exactly once in the program, and this is the place for it.
IMPLEMENT_CLASS(USoldierWallLevel)

namespace
{
	// The held-item query is a plain function pointer with no room for a context, so the carriers
	// have to live outside the fixture.
	std::set<APawn*> GGrenadeCarriers;
	UBOOL CarriesGrenade(APawn* Holder, FName ClassName)
	{
		return ClassName == FName(TEXT("EFragGrenade")) && GGrenadeCarriers.count(Holder) != 0;
	}

	// SetUp builds a scene in which a throw at the enemy, 600 away along X, is allowed, so that a
	// case can spoil one condition and be sure what caused a refusal. Ask puts the question
	// through the script call; the later tests let the soldier's own Tick put it.
	class GrenadeCheckTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			appSetHeldItemQuery(&CarriesGrenade);
			Wall = ::ConstructObject<USoldierWallLevel>(USoldierWallLevel::StaticClass(), GTransientPackage);
			Wall->AddToRootSet();
			// Late enough for grenade stamps 10 to 16 seconds in the past to stay well above zero.
			Wall->TimeSeconds = 100.f;
			Group = ::ConstructObject<AEPattern>(AEPattern::StaticClass(), GTransientPackage);
			Group->GroupFlags = PGF_Active;
			Manager->GroupPatterns.AddItem(Group);
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, 10, 10);
			Soldier = AddPatternNpc<ABaseSoldier>(100.f);
			Soldier->Level = Wall;
			// AddPatternNpc puts the new controller at the end of the list, so it must be fetched
			// before another one is added.
			Mind = Npcs.back();
			Mind->NavMesh = Mesh;
			Mind->Host = new FEAIControllerHost(*Mind, nullptr);
			Body = Mind->Pawn;
			Body->Location = FVector(100.f, 100.f, 40.f);
			Body->Rotation = FRotator(0, 0, 0);
			Body->CollisionHeight = 50.f;
			Group->AddGroupPawn(Body);
			GGrenadeCarriers = {Body};
			Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Enemy->Location = FVector(700.f, 100.f, 40.f);
			Enemy->Health = 100;
			FNpcKnowledge& K = *Mind->Knowledge();
			K.AddKnownActor(Enemy);
			K.Enemy = Enemy;
			// The index exists only once the enemy has been added to the known actors. The
			// controller gets the same enemy and index below, so that both agree on whom the
			// soldier fights.
			K.EnemyIndex = K.FindKnownActor(Enemy);
			// The side step test compares this with the soldier's FocusRegion: 3 has the enemy's
			// region in focus and 9 does not.
			K.KnownActors(K.EnemyIndex).KnownTriangle = 3;
			Mind->Enemy = Enemy;
			Mind->EnemyIndex = K.EnemyIndex;
		}
		void TearDown() override
		{
			// The query and the carriers outlive the fixture, so they are cleared here; otherwise
			// another test would be answered from this one's pawns. The base class comes last,
			// after the group and the level are dealt with.
			appSetHeldItemQuery(nullptr);
			GGrenadeCarriers.clear();
			Manager->GroupPatterns.Empty();
			Group->Destroy();
			Wall->RemoveFromRootSet();
			PatternTest::TearDown();
		}
		// A squad mate of the group standing at Where, who knows the enemy; in sight or not.
		void AddMate(const FVector& Where, UBOOL bInSight)
		{
			AddPatternNpc<ABaseSoldier>(Where.X);
			AEAIController* C = Npcs.back();
			// Sets the full position, since the call above was given X alone.
			C->Pawn->Location = Where;
			C->Host = new FEAIControllerHost(*C, nullptr);
			Group->AddGroupPawn(C->Pawn);
			FNpcKnowledge& K = *C->Knowledge();
			K.AddKnownActor(Enemy);
			// The flag sits on the mate's own record of the enemy, so that record has to be added
			// first.
			K.KnownActors(K.FindKnownActor(Enemy)).Set(KF_LastKnownInSight, bInSight);
		}
		// Native 2111 as script calls it: the target by reference (a local), the side step by value.
		UBOOL Ask(FVector& Target, UBOOL bSideStep)
		{
			scripttest::RegisterTestTokens();
			alignas(16) BYTE Locals[16] = {};
			*reinterpret_cast<FVector*>(Locals) = Target;
			// Builds the call as bytecode: the native's number, the local at offset 0, a true or
			// false token and the end of the parameters. Step then runs it as one expression.
			FScriptAssembler Code;
			Code.Native(2111).Token(scripttest::Local).Byte(0);
			Code.Token(bSideStep ? EX_True : EX_False).EndParms();
			// A value that is neither yes nor no, so an answer left unwritten cannot pass for
			// either.
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Soldier, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Soldier, &Answer);
			// Hands back what the native left in the local, which is how a test sees the aim being
			// moved to a mesh vertex.
			Target = *reinterpret_cast<const FVector*>(Locals);
			return Answer;
		}

		USoldierWallLevel* Wall = nullptr;
		AEPattern* Group = nullptr;
		UENavMesh* Mesh = nullptr;
		ABaseSoldier* Soldier = nullptr;
		AEAIController* Mind = nullptr;
		APawn* Body = nullptr;
		AEAIPawn* Enemy = nullptr;
	};

	// The limits are tested from both sides. A distance of 450 is refused and 451 allowed; a
	// height difference of 190 - 40 = 150 is refused and 40 + 109 = 149 allowed; a pause of
	// exactly 15 seconds is refused and 16 allowed.
	TEST_F(GrenadeCheckTest, AThrowStraightAtThePointIsAllowedOnlyWhenEveryTestPasses)
	{
		struct FCase
		{
			const char* What;
			FVector Target;
			UBOOL bGrenade;
			FLOAT LastGrenade;
			std::vector<USoldierWallLevel::FWall> Walls;
			UBOOL bAllowed;
		} const Cases[] = {
			{"a clear throw 600 away", {700.f, 100.f, 40.f}, 1, 0.f, {}, 1},
			{"no grenade carried", {700.f, 100.f, 40.f}, 0, 0.f, {}, 0},
			{"a wall between the soldier and the point", {700.f, 100.f, 40.f}, 1, 0.f, {{400.f, 0.f, 400.f, 300.f}}, 0},
			{"a wall beside the way", {700.f, 100.f, 40.f}, 1, 0.f, {{400.f, 200.f, 400.f, 300.f}}, 1},
			{"a wall behind the point", {700.f, 100.f, 40.f}, 1, 0.f, {{800.f, 0.f, 800.f, 300.f}}, 1},
			{"450 away is too near", {550.f, 100.f, 40.f}, 1, 0.f, {}, 0},
			{"451 away is far enough", {551.f, 100.f, 40.f}, 1, 0.f, {}, 1},
			{"150 above is too high", {700.f, 100.f, 190.f}, 1, 0.f, {}, 0},
			{"149 below is low enough", {700.f, 100.f, -109.f}, 1, 0.f, {}, 1},
			{"a grenade 10 s ago", {700.f, 100.f, 40.f}, 1, 90.f, {}, 0},
			{"a grenade exactly 15 s ago", {700.f, 100.f, 40.f}, 1, 85.f, {}, 0},
			{"a grenade 16 s ago", {700.f, 100.f, 40.f}, 1, 84.f, {}, 1},
			{"a stamp below 0.01 is no grenade yet", {700.f, 100.f, 40.f}, 1, 0.005f, {}, 1},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Wall->Walls = Case.Walls;
			// For the tiny stamp the clock is set back to 10, so that less than 15 seconds have
			// passed since it. The throw can then be allowed only because the stamp counts as no
			// grenade, not because the pause has run out.
			Wall->TimeSeconds = Case.LastGrenade >= 0.01f ? 100.f : 10.f;
			Manager->LastGrenadeTime = Case.LastGrenade;
			GGrenadeCarriers.clear();
			if (Case.bGrenade) GGrenadeCarriers.insert(Body);
			FVector Target = Case.Target;
			EXPECT_EQ(Case.bAllowed, Ask(Target, 0));
			EXPECT_EQ(Case.Target, Target) << "a straight throw goes where it was asked";
		}
		// The trace of the last throw: from where the soldier stands, a box of the grenade's size, nothing let through.
		EXPECT_EQ(Body->Location, Wall->LastStart);
		// These values come from the last row, which is an allowed throw and so reached the trace.
		EXPECT_EQ(FVector(4.f, 4.f, 35.f), Wall->LastExtent);
		EXPECT_EQ(131080u, Wall->LastFlags);
		EXPECT_EQ(nullptr, Wall->LastSource);
	}

	// Distance and sight are both needed: the near mate without sight and the far mate with it
	// each leave the throw allowed. The limit itself lies somewhere between 100 and 500 and is not
	// pinned here.
	TEST_F(GrenadeCheckTest, ASquadMateNearThePointWatchingTheEnemyThereHoldsTheThrowBack)
	{
		struct FCase
		{
			const char* What;
			FVector Mate;
			UBOOL bInSight;
			UBOOL bAllowed;
		} const Cases[] = {
			{"a mate 100 from the point with the enemy in sight", {700.f, 200.f, 40.f}, 1, 0},
			{"a mate 100 from the point without sight of it", {700.f, 200.f, 40.f}, 0, 1},
			{"a mate 500 from the point with the enemy in sight", {700.f, 600.f, 40.f}, 1, 1},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			AddMate(Case.Mate, Case.bInSight);
			FVector Target(700.f, 100.f, 40.f);
			EXPECT_EQ(Case.bAllowed, Ask(Target, 0));
			// Takes the mate out of the group and puts the soldier back, or the first mate would
			// go on holding back the throws of the later rows.
			Group->GroupPawns.Empty();
			Group->AddGroupPawn(Body);
		}
	}

	// Facing along X, left is towards larger y. From (100, 170) the way to (700, 100) passes x 200
	// at y 158, clear of the wall's end at 120; from (100, 30) it passes at y 42 and is stopped.
	TEST_F(GrenadeCheckTest, ASideStepThrowsFromBesideTheCoverOnTheChosenSide)
	{
		// A wall reaching from below up to y 120 at x 200: the right-hand step (y 30) and the
		// stand (y 100) are behind it, the left-hand step (y 170) throws past its end.
		Wall->Walls = {{200.f, -100.f, 200.f, 120.f}};
		// Any actor will do as the cover; the check needs something to step out of and to leave
		// out of the trace.
		AActor* Cover = Enemy;
		struct FCase
		{
			const char* What;
			INT Selector;
			DWORD PeekOptions;
			UBOOL bFocused;
			AActor* StepCover;
			// -1 throws at the given point. Vertex 7 is the eighth on the floor's first row, at
			// (700, 0, 0), and from the left-hand step the way there passes the wall at y 142.
			INT TargetVertex;
			UBOOL bAllowed;
			FVector Aim;
		} const Cases[] = {
			{"the left-hand step past the wall's end", 1, 0, 1, nullptr, -1, 1, {700.f, 100.f, 40.f}},
			{"the right-hand step into the wall", 0, 0, 1, nullptr, -1, 0, {700.f, 100.f, 40.f}},
			{"sides swapped: selector 0 steps left", 0, 0x4, 1, nullptr, -1, 1, {700.f, 100.f, 40.f}},
			{"side steps forbidden", 1, 0x2, 1, nullptr, -1, 0, {700.f, 100.f, 40.f}},
			{"neither the enemy's region in focus nor a cover", 1, 0, 0, nullptr, -1, 0, {700.f, 100.f, 40.f}},
			{"a cover to step out of stands for the focus", 1, 0, 0, Cover, -1, 1, {700.f, 100.f, 40.f}},
			{"a mesh vertex to throw at instead", 1, 0, 1, nullptr, 7, 1, {700.f, 0.f, 0.f}},
			{"a vertex the mesh lacks", 1, 0, 1, nullptr, 5000, 0, {700.f, 100.f, 40.f}},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Soldier->GrenadeSideSelector = Case.Selector;
			Soldier->PeekOptions = Case.PeekOptions;
			Soldier->FocusRegion = Case.bFocused ? 3 : 9;
			Soldier->StepCoverActor = Case.StepCover;
			Soldier->GrenadeTargetVertex = Case.TargetVertex;
			// Only the forbidden step and the one with neither focus nor cover are required to
			// leave this count unchanged. The other refusals may trace first.
			const INT TracesBefore = Wall->Traces;
			FVector Target(700.f, 100.f, 40.f);
			EXPECT_EQ(Case.bAllowed, Ask(Target, 1));
			EXPECT_EQ(Case.Aim, Target);
			if (Case.bAllowed)
			{
				EXPECT_EQ(Case.StepCover, Wall->LastSource) << "the cover stepped out of does not block";
				EXPECT_NEAR(100.f, Wall->LastStart.X, 1e-3f);
				EXPECT_NEAR(170.f, Wall->LastStart.Y, 1e-3f) << "70 to the left of the soldier";
			}
			else if (Case.PeekOptions & 0x2 || !(Case.bFocused || Case.StepCover))
				EXPECT_EQ(TracesBefore, Wall->Traces) << "refused before any trace";
		}
	}

	// The fight as the soldier pattern plays it: a soldier firing from cover
	// throws at where its enemy was last known once the enemy has been out of
	// its sight for a while, and only where the check allows the throw.
	TEST_F(GrenadeCheckTest, AFiringSoldierThrowsAtItsUnseenEnemyOnlyWhereTheCheckAllows)
	{
		struct FCase
		{
			const char* What;
			UBOOL bInSight;
			// Seconds since the enemy was last sensed. The wait before a throw lies between the 2
			// that are too short and the 4 that are enough.
			FLOAT Unseen;
			std::vector<USoldierWallLevel::FWall> Walls;
			UBOOL bThrows;
		} const Cases[] = {
			{"the enemy in sight", 1, 0.f, {}, 0},
			{"out of sight for 2 s", 0, 2.f, {}, 0},
			{"out of sight for 4 s, the way clear", 0, 4.f, {}, 1},
			{"out of sight for 4 s, a wall in the way", 0, 4.f, {{400.f, 0.f, 400.f, 300.f}}, 0},
		};
		// A plain actor serves as the weapon. Without one the soldier would leave the fight, as
		// the next test shows, and no throw could be expected.
		AActor* Rifle = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		Cast<AEAIPawn>(Body)->ArmedItem = Rifle;
		const FVector Known(700.f, 100.f, 40.f);
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// Goals from the previous case would be counted again, and its throw would still hold
			// the pause, so the goals, the stamp and the soldier's own mark are all reset before
			// the tick.
			Mind->GoalList->RemoveOwnerGoals(Soldier->GetFName());
			Manager->LastGrenadeTime = 0.f;
			Wall->Walls = Case.Walls;
			Soldier->PatternFlags |= PTF_Combat | PTF_EngagedInCover;
			Soldier->SoldierBehaviour = SB_Firing;
			Soldier->CombatGoal = nullptr;
			Soldier->bGrenadeThrown = 0;
			FKnownActor& R = Mind->Knowledge()->KnownActors(Mind->EnemyIndex);
			R.LastKnownLocation = Known;
			R.LastSensedTime = static_cast<FLOAT>(Wall->TimeSeconds) - Case.Unseen;
			R.Set(KF_Visible, Case.bInSight);
			// Walks the goal list anew on each call, so the same count can be taken after the
			// first tick and after the second.
			auto Grenades = [&]() {
				std::vector<const UEGoal*> Out;
				for (const UEGoal* G = Mind->GoalList->Head; G; G = G->NextGoal)
					if (G->GoalType == GOAL_ThrowGrenade) Out.push_back(G);
				return Out;
			};
			Soldier->Tick(patterntest::Dt, 0);
			std::vector<const UEGoal*> Thrown = Grenades();
			ASSERT_EQ(Case.bThrows ? 1u : 0u, Thrown.size());
			EXPECT_EQ(SB_Firing, Soldier->SoldierBehaviour) << "it keeps firing from its cover";
			if (!Case.bThrows) continue;
			EXPECT_EQ(Known, Thrown[0]->FocusLocation);
			EXPECT_EQ(Wall->TimeSeconds, Manager->LastGrenadeTime) << "the level's pause runs from this throw";
			// Another cover, another chance: the level's pause still holds the next throw back.
			Soldier->bGrenadeThrown = 0;
			// The clock has not moved since the throw, so the pause stands at 0 of its 15 seconds
			// and the count must stay at one.
			Soldier->Tick(patterntest::Dt, 0);
			EXPECT_EQ(1u, Grenades().size());
		}
	}

	// The limit for a soldier without mates is 25 seconds, with 25 itself already too long. The
	// unarmed row has the enemy sensed just now, so the missing weapon alone ends that fight.
	TEST_F(GrenadeCheckTest, AFightEndsWhenTheEnemysTrailGoesColdOrTheSoldierIsUnarmed)
	{
		struct FCase
		{
			const char* What;
			UBOOL bArmed;
			FLOAT Unseen;
			UBOOL bFights;
		} const Cases[] = {
			{"armed, the enemy sensed 24 s ago", 1, 24.f, 1},
			{"armed, alone, the enemy sensed 25 s ago", 1, 25.f, 0},
			{"unarmed", 0, 0.f, 0},
		};
		AActor* Rifle = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Cast<AEAIPawn>(Body)->ArmedItem = Case.bArmed ? Rifle : nullptr;
			// A fight that ended in the case before has cleared the combat flag, so it is raised
			// again here.
			Soldier->PatternFlags |= PTF_Combat | PTF_EngagedInCover;
			Soldier->SoldierBehaviour = SB_Firing;
			// A point other than zero, so that finding zero after the tick proves it was given up.
			Soldier->ReservedPoint = Body->Location;
			FKnownActor& R = Mind->Knowledge()->KnownActors(Mind->EnemyIndex);
			R.LastSensedTime = static_cast<FLOAT>(Wall->TimeSeconds) - Case.Unseen;
			R.Set(KF_Visible, 0);
			Soldier->Tick(patterntest::Dt, 0);
			EXPECT_EQ(Case.bFights, Soldier->IsFighting());
			EXPECT_EQ(Case.bFights, (Soldier->PatternFlags & PTF_Combat) != 0);
			if (!Case.bFights) EXPECT_EQ(FVector(0.f, 0.f, 0.f), Soldier->ReservedPoint) << "its cover is free for the others";
		}
	}

	TEST_F(GrenadeCheckTest, AShootGoalThatEndsIsGivenAgainAfterAPauseNotEveryFrame)
	{
		AActor* Rifle = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		Cast<AEAIPawn>(Body)->ArmedItem = Rifle;
		FKnownActor& R = Mind->Knowledge()->KnownActors(Mind->EnemyIndex);
		R.LastSensedTime = static_cast<FLOAT>(Wall->TimeSeconds);
		R.Set(KF_Visible, 1);
		Soldier->PatternFlags |= PTF_Combat;
		// Gives the first shoot goal at once, without a tick. The assertion below makes sure that
		// there is a goal to lose.
		Soldier->StartFiring();
		auto Shooting = [&]() {
			for (const UEGoal* G = Mind->GoalList->Head; G; G = G->NextGoal)
				if (G->GoalType == GOAL_Shoot) return 1;
			return 0;
		};
		ASSERT_TRUE(Shooting());
		struct FStep
		{
			FLOAT After;
			// Measured from the loss of the goal: still none at 0.99 seconds, and a new one at
			// exactly 1.
			UBOOL bShooting;
		} const Steps[] = {{0.5f, 0}, {0.99f, 0}, {1.f, 1}};
		// The goal fails at once, as for a weapon that cannot fire.
		Mind->GoalList->RemoveOwnerGoals(Soldier->GetFName());
		// Taken once, so the steps are all counted from the same moment and do not add up.
		const FLOAT Start = static_cast<FLOAT>(Wall->TimeSeconds);
		for (const FStep& Step : Steps)
		{
			SCOPED_TRACE(Step.After);
			Wall->TimeSeconds = Start + Step.After;
			// Moves along with the clock, so the enemy stays freshly sensed and the pause between
			// goals is the one thing that changes.
			R.LastSensedTime = static_cast<FLOAT>(Wall->TimeSeconds);
			Soldier->Tick(patterntest::Dt, 0);
			EXPECT_EQ(Step.bShooting, Shooting());
		}
	}
}
