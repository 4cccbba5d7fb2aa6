// The soldier among its group: the enemy handed to idle members of another
// team, the second threat among the actors it knows, the cold trail, the
// transition to its weapon when it turns alerted, the way to its enemy and
// what the end of its behaviour lets go of; and the manager's records
// forgetting a pawn that is destroyed.
#include "PatternFixture.h"

#include "patterns/Soldier/BaseSoldier.h"

#include "NavMesh/NavMeshGrid.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Goals/GoalList.h"
#include "ai/Manager/AIManagerGroups.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Base/Archive.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace patterntest;

namespace
{
	// Sets up one soldier and an enemy on a square floor and checks what the soldier decides from
	// its knowledge, its group and the manager. Soldier adds further members, Knows and Hunts
	// write the records those decisions read, and EventsFor counts what the manager was given to
	// deliver. Tests first shape flags, records and positions, then call the behaviour directly or
	// run a frame, and compare the state left behind. Mesh has to exist before the first soldier
	// is made, since each one is placed on it.
	class SoldierTeamTest : public GroupPatternTest
	{
	protected:
		void SetUp() override
		{
			GroupPatternTest::SetUp();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, 10, 10);
			Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Enemy->Location = FVector(850.f, 850.f, 40.f);
			Enemy->Health = 100;
			Self = Soldier(50.f, 1);
		}
		// A soldier of the group on a team, standing on the floor with a mind of its own.
		ABaseSoldier* Soldier(FLOAT X, BYTE Team)
		{
			// AddPatternNpc returns the pattern, while its controller is taken from the end of
			// Npcs; the two lines belong together, as another NPC added between them would pair
			// the pattern with the wrong controller.
			ABaseSoldier* P = AddPatternNpc<ABaseSoldier>(X);
			AEAIController* C = Npcs.back();
			C->Pawn->Location = FVector(X, 50.f, 40.f);
			C->NavMesh = Mesh;
			FVector Dropped;
			// The triangle is looked up once, at creation. A test that moves the pawn afterwards
			// and depends on PawnTriangle has to look it up again, as the dodge test does.
			Mesh->FindTriangle(NAME_None, C->Pawn->Location, C->PawnTriangle, Dropped, -1, 0, 0, NAV_EXCLUDE_WIDE);
			C->Host = new FEAIControllerHost(*C, nullptr);
			Group->AddGroupPawn(C->Pawn);
			Cast<AEAIPawn>(C->Pawn)->TeamByte = Team;
			return P;
		}
		// The soldier knows Who, last sensed at Time where Who stood.
		FKnownActor& Knows(ABaseSoldier* S, APawn* Who, FLOAT Time)
		{
			// A second call for the same actor refreshes its record instead of adding another. The
			// location is copied from where Who stands now, so move the actor first. The returned
			// reference points into the KnownActors array and should be used at once: adding a
			// further actor may move the array's elements.
			FNpcKnowledge& K = *S->Controller->Knowledge();
			if (K.FindKnownActor(Who) < 0) K.AddKnownActor(Who);
			FKnownActor& R = K.KnownActors(K.FindKnownActor(Who));
			R.LastSensedTime = Time;
			R.LastKnownLocation = Who->Location;
			return R;
		}
		void Hunts(ABaseSoldier* S, FLOAT Time)
		{
			Knows(S, Enemy, Time);
			// The enemy is kept twice, in the knowledge and in the controller, each time as a
			// pointer and a record index. Both are set here so that code reading either one sees
			// the same enemy. Knows has to run first, or there would be no record to index.
			FNpcKnowledge& K = *S->Controller->Knowledge();
			K.Enemy = Enemy;
			K.EnemyIndex = K.FindKnownActor(Enemy);
			S->Controller->Enemy = Enemy;
			S->Controller->EnemyIndex = K.EnemyIndex;
		}
		INT EventsFor(AEAIController* C, BYTE Code) const
		{
			INT N = 0;
			// Only the direct queue is searched, not the pending stimuli. The comparison adds 1
			// for an event that matches both receiver and code, and 0 otherwise.
			for (const FAIEvent& E : Manager->DirectEvents) N += E.Receiver == C && E.Code == Code;
			return N;
		}
		AEAIPawn* Player()
		{
			AEAIPawn* P = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			P->ActorFlags2 |= AF2_IsPlayerPawn;
			P->Health = 100;
			return P;
		}

		UENavMesh* Mesh = nullptr;
		AEAIPawn* Enemy = nullptr;
		ABaseSoldier* Self = nullptr;
	};

	TEST_F(SoldierTeamTest, TheEnemyGoesToIdleMembersOfAnotherTeamThatKnowIt)
	{
		ABaseSoldier* Idle = Soldier(300.f, 2);
		ABaseSoldier* SameTeam = Soldier(400.f, 1);
		ABaseSoldier* Fighting = Soldier(500.f, 2);
		ABaseSoldier* KnowsAPlayer = Soldier(600.f, 2);
		ABaseSoldier* Unaware = Soldier(700.f, 2);
		for (ABaseSoldier* S : {Self, Idle, SameTeam, Fighting, KnowsAPlayer, Unaware}) S->PatternFlags |= PTF_GroupWork;
		Hunts(Self, 90.f);
		// The odd place (1, 2, 3) and the old time 20 make a refresh visible: a member handed the
		// enemy shows time 90 and the enemy's real place. Unaware is left out, so it has no
		// record.
		for (ABaseSoldier* S : {Idle, SameTeam, Fighting, KnowsAPlayer}) Knows(S, Enemy, 20.f).LastKnownLocation = FVector(1.f, 2.f, 3.f);
		Knows(KnowsAPlayer, Player(), 20.f);
		Fighting->PatternFlags |= PTF_Combat;
		// A latent action is faked as running, so that the zero expected after the call proves the
		// sharing interrupted it.
		Idle->LatentFlags |= PLT_Running;
		Idle->LatentAction = CLT_PickNextSearchPoint;

		Self->ShareEnemyWithGroup();
		auto SensedBy = [&](ABaseSoldier* S) {
			// The lookup result is used as an index without a check, so this works only for
			// members that have a record of the enemy; Unaware is tested with FindKnownActor
			// itself.
			const FNpcKnowledge& K = *S->Controller->Knowledge();
			return K.KnownActors(K.FindKnownActor(Enemy)).LastSensedTime;
		};
		EXPECT_FLOAT_EQ(90.f, SensedBy(Idle));
		EXPECT_EQ(Enemy->Location, Idle->Controller->Knowledge()->KnownActors(Idle->Controller->Knowledge()->FindKnownActor(Enemy)).LastKnownLocation);
		EXPECT_EQ(1, EventsFor(Idle->Controller, AIEVENT_EnemySpotted));
		EXPECT_EQ(0, Idle->LatentAction) << "its latent action was interrupted";
		EXPECT_FLOAT_EQ(20.f, SensedBy(SameTeam)) << "the same team is not handed the enemy";
		EXPECT_FLOAT_EQ(20.f, SensedBy(Fighting)) << "a member in combat has its own";
		EXPECT_FLOAT_EQ(90.f, SensedBy(KnowsAPlayer)) << "refreshed";
		EXPECT_EQ(0, EventsFor(KnowsAPlayer->Controller, AIEVENT_EnemySpotted)) << "but told nothing: it knows a player";
		EXPECT_EQ(-1, Unaware->Controller->Knowledge()->FindKnownActor(Enemy)) << "a member that does not know the enemy learns nothing";
		// The total guards against events to anyone not checked by name: out of five other
		// members, only Idle is told.
		EXPECT_EQ(1, static_cast<INT>(Manager->DirectEvents.Num()));

		// A member watching another region learns nothing either.
		Knows(Idle, Enemy, 20.f);
		// Idle's record was just set back to 20, so a refresh would show again. With FocusRegion 7
		// and a record that does not name region 7 the member is passed over; once KnownTriangle
		// is 7 as well, the same call brings the time to 90.
		Idle->FocusRegion = 7;
		Manager->DirectEvents.Empty();
		Self->ShareEnemyWithGroup();
		EXPECT_FLOAT_EQ(20.f, SensedBy(Idle));
		Idle->Controller->Knowledge()->KnownActors(Idle->Controller->Knowledge()->FindKnownActor(Enemy)).KnownTriangle = 7;
		Self->ShareEnemyWithGroup();
		EXPECT_FLOAT_EQ(90.f, SensedBy(Idle)) << "unless the enemy stands in the region it watches";
	}

	TEST_F(SoldierTeamTest, ASecondThreatIsTheAwareOneOrTheNearestRecentlySensed)
	{
		Hunts(Self, 99.f);
		AEAIPawn* Near = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		AEAIPawn* Far = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		AEAIPawn* Nearer = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Near->Location = FVector(200.f, 50.f, 40.f);
		Far->Location = FVector(900.f, 50.f, 40.f);
		Nearer->Location = FVector(100.f, 50.f, 40.f);
		for (AEAIPawn* P : {Near, Far, Nearer}) P->Health = 100;
		const FLOAT Now = Self->GetTime();
		// From the soldier at (50, 50) the distances are 150 to Near, 850 to Far and 50 to Nearer.
		// Near and Far were sensed 1 s ago, Nearer 15 s ago, so nearness, awareness and age each
		// favour a different pawn.
		Knows(Self, Near, Now - 1.f).Awareness = AWARE_None;
		Knows(Self, Far, Now - 1.f).Awareness = AWARE_Low;
		Knows(Self, Nearer, Now - 15.f).Awareness = AWARE_None;
		const FNpcKnowledge& K = *Self->Controller->Knowledge();

		Self->PickSecondThreat();
		ASSERT_TRUE(Self->CivilianFlags & CVF_SecondThreat);
		EXPECT_EQ(K.FindKnownActor(Far), Self->Controller->SecondThreatIndex) << "awareness wins over nearness";
		// With awareness equal, distance decides among the recent ones: Near at 150 beats Far at
		// 850, and Nearer is out because of its age.
		Knows(Self, Far, Now - 1.f).Awareness = AWARE_None;
		Self->PickSecondThreat();
		EXPECT_EQ(K.FindKnownActor(Near), Self->Controller->SecondThreatIndex) << "the nearer one was sensed 15 s ago: too long";
		// With both recent candidates dead, only the one sensed 15 s ago remains. It is not
		// picked, and the flag from the earlier pick has to be cleared, not left standing.
		Near->Health = 0;
		Far->Health = 0;
		Self->PickSecondThreat();
		EXPECT_FALSE(Self->CivilianFlags & CVF_SecondThreat);
		EXPECT_FALSE(Self->IsThreatening(nullptr));
		// Being a threat is a wider question than being picked: the same pawn was refused as
		// second threat just above, because it was sensed too long ago.
		EXPECT_TRUE(Self->IsThreatening(Nearer)) << "a pawn threatens";
		EXPECT_FALSE(Self->IsThreatening(Group)) << "an actor no group record names does not";
	}

	TEST_F(SoldierTeamTest, TheTrailGoesColdAfter15SecondsWithTeamMatesAnd25Alone)
	{
		const FLOAT Now = Self->GetTime();
		struct FCase
		{
			UBOOL bMate;
			FLOAT SensedAgo;
			UBOOL bCold;
		};
		// Each limit is tried on it and half a second below it, which shows that the limit itself
		// already counts as cold: 15 s is cold with a mate where 14.5 s is not, and alone 25 s is
		// cold where 24.5 s is not.
		const FCase Cases[] = {{1, 15.f, 1}, {1, 14.5f, 0}, {0, 24.5f, 0}, {0, 25.f, 1}};
		ABaseSoldier* Mate = Soldier(300.f, 1);
		for (const FCase& C : Cases)
		{
			// The mate exists in all cases and counts only while it takes part in squad work; with
			// its flags at 0 the soldier is treated as alone, and the longer limit applies.
			Mate->PatternFlags = C.bMate ? DWORD(PTF_GroupWork) : 0u;
			Hunts(Self, Now - C.SensedAgo);
			EXPECT_EQ(C.bCold, Self->IsEnemyTrailCold()) << C.bMate << ' ' << C.SensedAgo;
		}
		// A second threat sensed lately keeps the trail warm.
		Hunts(Self, Now - 30.f);
		AEAIPawn* Other = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Knows(Self, Other, Now - 1.f);
		// The last case left the soldier alone, so 30 s without the enemy would be cold. The flag
		// and the index are set by hand, as PickSecondThreat would leave them, and the other pawn,
		// sensed 1 s ago, turns the answer.
		Self->CivilianFlags |= CVF_SecondThreat;
		Self->Controller->SecondThreatIndex = Self->Controller->Knowledge()->FindKnownActor(Other);
		EXPECT_FALSE(Self->IsEnemyTrailCold());
		// An index past the end of the records must not be read. The trail then counts as warm,
		// although the enemy was last sensed 30 s ago.
		Self->Controller->SecondThreatIndex = 99;
		EXPECT_FALSE(Self->IsEnemyTrailCold()) << "a second threat that is no record";
	}

	TEST_F(SoldierTeamTest, AnArmedSoldierQueuesItsTransitionOnceOverItsWaitReactions)
	{
		AEAIPawn* Body = Cast<AEAIPawn>(Self->Controller->Pawn);
		AActor* Gun = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		Body->TransitionAnim = FName(TEXT("DrawGun"));
		Body->CrouchTransitionAnim = FName(TEXT("CrouchDrawGun"));
		UEGoalList& Goals = *Self->Controller->GoalList;
		Self->GiveGoal(GOAL_Wait, Body->Location, FName(TEXT("ReacWait")), 10, MOVE_StandWalk);
		// The count includes the wait goal just given, so the later comparisons with Before are to
		// be read with that goal in the list.
		const INT Before = Goals.Num();
		Self->AlertLevel = PatternAlertedLevel;
		FAIEvent Seen = Event(122, FVector(300.f, 400.f, 40.f), Enemy);

		Self->OnAlerted(&Seen);
		EXPECT_EQ(Before, Goals.Num()) << "unarmed: nothing";
		// The refusals are lifted one at a time: first the missing weapon, then the weapon already
		// in hand, then the blocker. Each call therefore has its own reason to queue nothing, and
		// the last one has none left.
		Body->ArmedItem = Gun;
		Body->PrimaryWeapon = Gun;
		Body->HandItem = Gun;
		Self->OnAlerted(&Seen);
		EXPECT_EQ(Before, Goals.Num()) << "the weapon already in hand";
		Body->HandItem = nullptr;
		Self->Controller->ReactionBlockC = 0x1;
		Self->OnAlerted(&Seen);
		EXPECT_EQ(Before, Goals.Num()) << "a reaction blocker";
		Self->Controller->ReactionBlockC = 0;

		Self->OnAlerted(&Seen);
		// The count alone cannot tell success from refusal, as one goal goes out and one comes in.
		// The checks on the head goal below show that the transition is really there, and its
		// focus is the place carried by the event.
		ASSERT_EQ(Before, Goals.Num()) << "the transition took the wait reaction's place";
		const UEGoal* T = Goals.Head;
		EXPECT_EQ(FName(TEXT("IDTransition")), T->GoalName);
		EXPECT_EQ(GOAL_Anim, T->GoalType);
		EXPECT_EQ(29, T->Priority);
		EXPECT_EQ(Body->TransitionAnim, T->Anim);
		EXPECT_EQ(Seen.Location, T->FocusLocation);
		EXPECT_EQ(1, T->IntParam6);
		EXPECT_FLOAT_EQ(0.2f, T->FloatParam3);
		// The wait goal is given again to show that a refused second transition leaves it alone.
		// Before counted one wait goal; now there are that goal and the queued transition, hence
		// Before + 1.
		Self->GiveGoal(GOAL_Wait, Body->Location, FName(TEXT("ReacWait")), 10, MOVE_StandWalk);
		Self->OnAlerted(nullptr);
		EXPECT_EQ(Before + 1, Goals.Num()) << "one transition is queued already: no second, and the wait stays";

		// The queued transition would block the next one, so it is removed by name first. The low
		// bit of PostureFlags then selects the crouched animation, and a call without an event
		// still queues its goal.
		Goals.RemoveGoals(0, FName(TEXT("IDTransition")), 0, 0);
		Self->Controller->PostureFlags = 0x1;
		Self->OnAlerted(nullptr);
		EXPECT_EQ(Body->CrouchTransitionAnim, Goals.Head->Anim) << "crouched";
	}

	TEST_F(SoldierTeamTest, TheWayToTheEnemyIsMeasuredOnlyWhileAnEngagedMemberHoldsTheNearestPlace)
	{
		ABaseSoldier* Mate = Soldier(650.f, 1);
		for (ABaseSoldier* S : {Self, Mate})
		{
			Hunts(S, 99.f);
			S->PatternFlags |= DWORD(PTF_Combat) | PTF_EngagedInCover;
		}
		// No global enemy is set yet, so there is no nearest attacker on record and the length
		// stays 0, even though both soldiers are in combat and engaged in cover.
		Mate->UpdateEnemyPathLength();
		EXPECT_EQ(0.f, Mate->Controller->EnemyPathLength) << "nobody holds the enemy: an untracked one";

		// SetGlobalEnemy makes the manager track the enemy, and the tick after it finds the
		// nearest attacker. PatternFrame has to come later, since the mate's measuring depends on
		// that attacker being known.
		Manager->SetGlobalEnemy(Enemy);
		Manager->Tick(Dt, 0);
		// The soldier is expected here although the mate stands nearer to the enemy's real place:
		// about 825 from (650, 50) to (850, 850), against about 1131 from (50, 50).
		ASSERT_EQ(Self->Controller->Pawn, Manager->GetNearestAttacker(Enemy)) << "the engaged soldier nearest to the place on record";
		PatternFrame();
		const FVector From = Mate->Controller->Pawn->Location;
		const FLOAT Straight = (Enemy->Location - From).Size();
		// No way can be shorter than the straight line, about 825 here; the 1 taken off leaves
		// room for rounding. The upper limit then comes to about 1031.
		EXPECT_GE(Mate->Controller->EnemyPathLength, Straight - 1.f);
		// The cover corridor bends round the squares it crosses: longer than the straight line, not by much.
		EXPECT_LT(Mate->Controller->EnemyPathLength, 1.25f * Straight);
		ASSERT_GT(Mate->EnemyPathTriangles.Num(), 0);
		// The stored way runs in walking order: it starts with the triangle the mate stands on and
		// ends with the one under the enemy, found separately below.
		EXPECT_EQ(Mate->Controller->PawnTriangle, Mate->EnemyPathTriangles(0));
		INT EnemyTriangle = -1;
		FVector Dropped;
		Mesh->FindTriangle(NAME_None, Enemy->Location, EnemyTriangle, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL);
		EXPECT_EQ(EnemyTriangle, Mate->EnemyPathTriangles(Mate->EnemyPathTriangles.Num() - 1));
		EXPECT_EQ(0, Self->EnemyPathTriangles.Num()) << "the nearest attacker's way is the one it walks: none yet";

		// Clearing combat alone is enough, though the soldier is still marked as engaged: one
		// frame later it has no way stored and its active time is 0.
		Self->PatternFlags &= ~PTF_Combat;
		PatternFrame();
		EXPECT_EQ(0, Self->EnemyPathTriangles.Num());
		EXPECT_EQ(0.f, Self->ActiveTime);
	}

	TEST_F(SoldierTeamTest, TheEndOfTheBehaviourLetsGoOfTheReservedPawnAndTheTeamAlert)
	{
		ABaseSoldier* Mate = Soldier(300.f, 1);
		// Neither soldier takes part in squad work, yet the end of one also clears both team flags
		// on the other. Plain assignment, not adding bits, makes sure nothing else is set, so the
		// comparison with 0 is exact.
		Mate->PatternFlags = PTF_TeamAlert | PTF_TeamCover;
		Self->PatternFlags = PTF_TeamCover;
		Manager->ReservedSoldierPawn = Self->Controller->Pawn;
		Self->StopBehavior();
		EXPECT_EQ(nullptr, Manager->ReservedSoldierPawn);
		EXPECT_EQ(0u, Mate->PatternFlags);
		EXPECT_EQ(0u, Self->PatternFlags);

		// All four low bits are set first, so the reset has to clear some: 0xF is 1111 and 0x6 is
		// 0110, which means bits 0 and 3 go and bits 1 and 2 remain.
		Self->MoveFlags = 0xF;
		Self->ResetMoveParameters();
		EXPECT_EQ(0x6u, Self->MoveFlags & 0xF);
		EXPECT_FLOAT_EQ(85.f, Self->MoveNearDistance);
		EXPECT_FLOAT_EQ(1500.f, Self->MoveFarDistance);
		EXPECT_FLOAT_EQ(5.f, Self->MoveSpeedScale);

		FVector Where, Facing;
		Self->OnPeekFire(Where, Facing);
		EXPECT_EQ(Self->Controller->Pawn->Location, Where) << "outside the peek state: where it stands";
		EXPECT_EQ(Self->Controller->Pawn->Rotation.Vector(), Facing);
	}

	// The level's cleanup hands every survivor an archive that clears the
	// references to the actors it is about to delete; the manager's sighting
	// records, slot pawns and queued events hold pawns natively.
	class FDyingCleaner : public FArchive
	{
	public:
		// The pointer comes by reference, so setting it to null here clears the field in the
		// object being serialized. Other objects and living actors pass unchanged.
		FArchive& SerializeObject(UObject*& Object) override
		{
			if (AActor* A = Cast<AActor>(Object); A && A->IsPendingDestroy()) Object = nullptr;
			return *this;
		}
	};

	TEST_F(SoldierTeamTest, ADestroyedPawnLeavesNoSightingRecordSlotOrQueuedEventPointingAtIt)
	{
		ABaseSoldier* Mate = Soldier(650.f, 1);
		for (ABaseSoldier* S : {Self, Mate})
		{
			Hunts(S, 99.f);
			S->PatternFlags |= DWORD(PTF_Combat) | PTF_EngagedInCover;
		}
		Manager->SetGlobalEnemy(Enemy);
		Manager->Tick(Dt, 0);
		APawn* Attacker = Self->Controller->Pawn;
		ASSERT_EQ(Attacker, Manager->GetNearestAttacker(Enemy));
		// The same pawn is put in both slots and, as Other, in a queued event whose subject is the
		// enemy, so one cleanup can be checked in several places at once.
		Manager->SoldierSlotPawn = Attacker;
		Manager->ReservedSoldierPawn = Attacker;
		FAIEvent Seen = Event(AIEVENT_EnemySpotted, Enemy->Location, Enemy);
		Seen.Other = Attacker;
		Manager->SendAIEvent(Mate->Controller, Seen);
		// Sending may put the event in either queue; the sum is 1 wherever it went.
		ASSERT_EQ(1, Manager->DirectEvents.Num() + Manager->PendingStimuli.Num());
		FDyingCleaner Cleanup;

		// An attacker that goes is no attacker; the enemy stays tracked.
		Attacker->ActorFlags1 |= AF1_PendingDestroy;
		Manager->Serialize(Cleanup);
		Attacker->ActorFlags1 &= ~AF1_PendingDestroy;
		EXPECT_EQ(nullptr, Manager->GetNearestAttacker(Enemy));
		EXPECT_EQ(nullptr, Manager->SoldierSlotPawn);
		EXPECT_EQ(nullptr, Manager->ReservedSoldierPawn);
		EXPECT_EQ(Enemy, Manager->Groups().Knowledge.Sightings[0].Enemy);

		// The tracked enemy that goes frees its record, and no event names it.
		Enemy->ActorFlags1 |= AF1_PendingDestroy;
		Manager->Serialize(Cleanup);
		Enemy->ActorFlags1 &= ~AF1_PendingDestroy;
		for (const FEnemySighting& S : Manager->Groups().Knowledge.Sightings)
		{
			EXPECT_EQ(nullptr, S.Enemy);
			EXPECT_EQ(nullptr, S.NearestAttacker);
		}
		// Both names are gone by now, by different passes: Other was the attacker and went with
		// the first cleanup, Subject is the enemy and goes with this one.
		for (const TArray<FAIEvent>* Queue : {&Manager->DirectEvents, &Manager->PendingStimuli})
			for (const FAIEvent& E : *Queue)
			{
				EXPECT_EQ(nullptr, E.Subject);
				EXPECT_EQ(nullptr, E.Other);
			}
		// The freed record takes the next enemy.
		Manager->SetGlobalEnemy(Enemy);
		EXPECT_EQ(Enemy, Manager->Groups().Knowledge.Sightings[0].Enemy);
	}

	// The squad's questions, asked from script: each case makes the soldier's mates afresh.
	class SquadTacticsTest : public SoldierTeamTest
	{
	protected:
		// One mate per row, filled in field order. {20.f, 1, 1, 1, 72, 0.f, 0} stands at x 20 on
		// team 1, hunts the soldier's enemy, takes part in squad work, has awareness 72, has not
		// held and carries no further flags.
		struct FMate
		{
			FLOAT X;
			BYTE Team;
			UBOOL bHunts;     // hunts this soldier's enemy; else another one
			UBOOL bSquad;     // takes part in squad work
			BYTE Awareness;   // of its own enemy
			FLOAT HoldTime;
			DWORD Flags;
		};
		std::vector<ABaseSoldier*> Make(std::initializer_list<FMate> Mates)
		{
			// Emptying the list drops the mates of the case before from the group, and Soldier
			// adds the new ones. The soldier itself has to be put back by hand. The result keeps
			// the order of the rows, so an index into one fits the other.
			Group->GroupPawns.Empty();
			Group->AddGroupPawn(Self->GetPawn());
			std::vector<ABaseSoldier*> Out;
			for (const FMate& M : Mates)
			{
				ABaseSoldier* S = Soldier(M.X, M.Team);
				if (M.bSquad) S->PatternFlags |= PTF_GroupWork;
				S->PatternFlags |= M.Flags;
				S->HoldTime = M.HoldTime;
				if (M.bHunts) Hunts(S, 90.f);
				else
				{
					// Player serves here as a maker of living pawns; the player mark is taken off
					// again, so this is an ordinary other enemy. Its record and index are set as
					// well, because the awareness below is written through EnemyIndex in both
					// branches.
					AEAIPawn* Another = Player();
					Another->ActorFlags2 &= ~AF2_IsPlayerPawn;
					S->Controller->Enemy = Another;
					FNpcKnowledge& K = *S->Controller->Knowledge();
					K.AddKnownActor(Another);
					K.EnemyIndex = K.FindKnownActor(Another);
				}
				FNpcKnowledge& K = *S->Controller->Knowledge();
				K.KnownActors(K.EnemyIndex).Awareness = M.Awareness;
				Out.push_back(S);
			}
			return Out;
		}
		// Runs one native by its number, the way script would, and returns its answer. bArgument
		// says whether the native takes an object at all, so a null Argument can still be passed
		// as an explicit no-object token.
		UBOOL Ask(INT Native, AActor* Argument = nullptr, UBOOL bArgument = 0)
		{
			scripttest::RegisterTestTokens();
			FScriptAssembler Code;
			Code.Native(Native);
			if (bArgument)
			{
				if (Argument) Code.Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(Argument)));
				else Code.Token(EX_NoObject);
			}
			Code.EndParms();
			// The value 7 is neither answer a native gives, so one that writes nothing fails the
			// comparison with 0 or 1.
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Self, &Answer);
			return Answer;
		}
	};

	TEST_F(SquadTacticsTest, FlankingIsWorthItWhenMoreOfTheTeamHuntTheEnemyAndTheSoldierIsNotTheNearestInSight)
	{
		// Sides are counted with the soldier included: two on this enemy against one on another is
		// worth it, two against two is not. The soldier alone does not suffice, nor does a hunting
		// mate who is of another team or outside squad work.
		struct FCase
		{
			const char* What;
			std::initializer_list<FMate> Mates;
			UBOOL bInSight;
			UBOOL bOtherIsEnemy;
			UBOOL bFlank;
		} const Cases[] = {
			{"no mates", {}, 0, 0, 0},
			{"a mate behind, the soldier nearest and in sight", {{20.f, 1, 1, 1, 72, 0.f, 0}}, 1, 0, 0},
			{"a mate behind, the enemy out of sight", {{20.f, 1, 1, 1, 72, 0.f, 0}}, 0, 0, 1},
			{"a mate nearer, the enemy in sight", {{400.f, 1, 1, 1, 72, 0.f, 0}}, 1, 0, 1},
			{"a mate nearer, but the enemy is the one to leave out", {{400.f, 1, 1, 1, 72, 0.f, 0}}, 1, 1, 0},
			{"two on this enemy, one on another", {{20.f, 1, 1, 1, 72, 0.f, 0}, {30.f, 1, 0, 1, 72, 0.f, 0}}, 0, 0, 1},
			{"two on this enemy, two on others", {{20.f, 1, 1, 1, 72, 0.f, 0}, {30.f, 1, 0, 1, 72, 0.f, 0}, {40.f, 1, 0, 1, 72, 0.f, 0}}, 0, 0, 0},
			{"the hunting mate is of another team", {{20.f, 2, 1, 1, 72, 0.f, 0}}, 0, 0, 0},
			{"the hunting mate takes no part in squad work", {{20.f, 1, 1, 0, 72, 0.f, 0}}, 0, 0, 0},
		};
		Self->PatternFlags |= PTF_GroupWork;
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Hunts(Self, 90.f);
			Make(Case.Mates);
			FNpcKnowledge& K = *Self->Controller->Knowledge();
			// The sight flag sits on the soldier's own record of the enemy, so it can only be set
			// once Hunts has made that record; it is written for both values, as the record lives
			// on from case to case.
			K.KnownActors(K.EnemyIndex).Set(KF_LastKnownInSight, Case.bInSight);
			EXPECT_EQ(Case.bFlank, Ask(2103, Case.bOtherIsEnemy ? Enemy : nullptr, 1));
		}
		// The knowledge still holds a record and an index of the enemy; clearing the controller's
		// pointer alone makes the answer no.
		Self->Controller->Enemy = nullptr;
		EXPECT_FALSE(Ask(2103, nullptr, 1)) << "no enemy, nobody to flank";
	}

	TEST_F(SquadTacticsTest, TheTeamQuestionsCountOnlyTheSoldiersOwnTeam)
	{
		// In these rows awareness 72 and 90 count as aware and 3 does not, and a hold of 3 s is
		// enough where 2 s is not. The soldier's own awareness counts for 1504 but not for 1684,
		// which says yes with the soldier at 90 and its mate at 3.
		struct FCase
		{
			const char* What;
			INT Native;
			std::initializer_list<FMate> Mates;
			BYTE OwnAwareness;
			DWORD OwnFlags;
			UBOOL bAnswer;
		} const Cases[] = {
			{"holding: a mate held 3 s", 2109, {{300.f, 1, 1, 1, 3, 3.f, 0}}, 3, 0, 1},
			{"holding: a mate held 2 s", 2109, {{300.f, 1, 1, 1, 3, 2.f, 0}}, 3, 0, 0},
			{"holding: the holder is of another team", 2109, {{300.f, 2, 1, 1, 3, 3.f, 0}}, 3, 0, 0},
			{"holding: the soldier itself on team alert", 2109, {{300.f, 1, 1, 1, 3, 3.f, 0}}, 3, PTF_TeamAlert, 0},
			{"aware: only the soldier itself", 1504, {{300.f, 1, 1, 1, 3, 0.f, 0}}, 72, 0, 1},
			{"aware: a mate, not in squad work", 1504, {{300.f, 1, 1, 0, 90, 0.f, 0}}, 3, 0, 1},
			{"aware: only another team", 1504, {{300.f, 2, 1, 1, 90, 0.f, 0}}, 3, 0, 0},
			{"aware: nobody", 1504, {{300.f, 1, 1, 1, 3, 0.f, 0}}, 3, 0, 0},
			{"unaware: no mates at all", 1684, {}, 3, 0, 0},
			{"unaware: a mate unaware", 1684, {{300.f, 1, 1, 1, 3, 0.f, 0}}, 90, 0, 1},
			{"unaware: a mate aware", 1684, {{300.f, 1, 1, 1, 3, 0.f, 0}, {400.f, 1, 0, 1, 90, 0.f, 0}}, 3, 0, 0},
			{"unaware: only mates of another team", 1684, {{300.f, 2, 1, 1, 3, 0.f, 0}}, 3, 0, 0},
		};
		Self->PatternFlags |= PTF_GroupWork;
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Hunts(Self, 90.f);
			FNpcKnowledge& K = *Self->Controller->Knowledge();
			K.KnownActors(K.EnemyIndex).Awareness = Case.OwnAwareness;
			// Assigned whole, so that the team alert of one holding case does not carry over into
			// the next.
			Self->PatternFlags = PTF_GroupWork | Case.OwnFlags;
			Make(Case.Mates);
			EXPECT_EQ(Case.bAnswer, Ask(Case.Native));
		}
	}

	TEST_F(SquadTacticsTest, ATeamIsInCombatWhenOneOfItsSquadOrThePawnAskedAboutIs)
	{
		struct FCase
		{
			const char* What;
			std::initializer_list<FMate> Mates;
			DWORD OwnFlags;
			UBOOL bAnswer;
		} const Cases[] = {
			{"a squad mate in combat", {{300.f, 1, 1, 1, 3, 0.f, PTF_Combat}}, 0, 1},
			{"only the pawn asked about", {{300.f, 1, 1, 1, 3, 0.f, 0}}, PTF_Combat, 1},
			{"a mate of another team in combat", {{300.f, 2, 1, 1, 3, 0.f, PTF_Combat}}, 0, 0},
			{"a mate in combat outside squad work", {{300.f, 1, 1, 0, 3, 0.f, PTF_Combat}}, 0, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// The soldier hunts nobody in this test: combat is judged by flags alone, its own
			// through the pawn passed as argument, the mate's through team and squad work.
			Self->PatternFlags = PTF_GroupWork | Case.OwnFlags;
			Make(Case.Mates);
			EXPECT_EQ(Case.bAnswer, Ask(1522, Self->GetPawn(), 1));
		}
		EXPECT_FALSE(Ask(1522, nullptr, 1)) << "about no pawn";
	}

	TEST_F(SoldierTeamTest, TheEnemyIsOnTheMeshWhenItsLastPlaceIsWithin200AndNobodyElseHasItEngaged)
	{
		ABaseSoldier* Mate = Soldier(300.f, 1);
		Hunts(Mate, 90.f);
		struct FCase
		{
			const char* What;
			FVector Last;
			UBOOL bReserved;
			BYTE EngagedTeam; // 0: nobody engaged
			// The two answers are not opposites. When a script holds a soldier back, or another
			// team has the enemy engaged, both are 0: the enemy is then neither to be reached nor
			// reported as off the mesh.
			UBOOL bOnMesh, bOffMesh;
		} const Cases[] = {
			{"on the floor", {850.f, 850.f, 40.f}, 0, 0, 1, 0},
			{"150 beside the floor", {1150.f, 500.f, 40.f}, 0, 0, 1, 0},
			{"300 beside the floor", {1300.f, 500.f, 40.f}, 0, 0, 0, 1},
			{"a soldier held back by script", {850.f, 850.f, 40.f}, 1, 0, 0, 0},
			{"engaged by someone of the same team", {850.f, 850.f, 40.f}, 0, 1, 1, 0},
			{"engaged by someone of another team", {850.f, 850.f, 40.f}, 0, 2, 0, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			FNpcKnowledge& K = *Mate->Controller->Knowledge();
			// The place is written straight into the record, while the enemy itself stays put. The
			// floor ends at x 1000, so 1150 is 150 beside it and within reach, and 1300 is 300
			// beside it and beyond.
			K.KnownActors(K.EnemyIndex).LastKnownLocation = Case.Last;
			Manager->ReservedSoldierPawn = Case.bReserved ? Mate->GetPawn() : nullptr;
			// The mate plays two parts: its controller is the one asked about, and its pawn is the
			// one engaged. Moving that pawn to team 2 is what turns the engagement into someone
			// else's.
			Mate->PatternFlags = Case.EngagedTeam ? PTF_EngagedInCover : 0;
			Cast<AEAIPawn>(Mate->GetPawn())->TeamByte = Case.EngagedTeam ? Case.EngagedTeam : 1;
			UBOOL bOffMesh = 7;
			EXPECT_EQ(Case.bOnMesh, Self->IsEnemyOnMesh(Mate->Controller, bOffMesh));
			EXPECT_EQ(Case.bOffMesh, bOffMesh);
		}
		Manager->ReservedSoldierPawn = nullptr;
		UBOOL bOffMesh = 7;
		EXPECT_FALSE(Self->IsEnemyOnMesh(nullptr, bOffMesh));
		EXPECT_FALSE(bOffMesh);
	}

	TEST_F(SquadTacticsTest, TheCallToTheTeamGoesToSquadMatesOfTheTeamOnTheSameEnemyAndScriptPointsKeepTheirTags)
	{
		Hunts(Self, 90.f);
		const std::vector<ABaseSoldier*> Mates = Make({{300.f, 1, 1, 1, 3, 0.f, 0}, {400.f, 1, 0, 1, 3, 0.f, 0}, {500.f, 2, 1, 1, 3, 0.f, 0},
			{600.f, 1, 1, 0, 3, 0.f, 0}, {700.f, 1, 1, 1, 3, 0.f, 0}});
		// One entry per row above, in the same order, as Make returns the mates in the order
		// given.
		const INT Expected[] = {1, 0, 0, 0, 1}; // on another enemy, of another team, outside squad work
		Manager->DirectEvents.Empty();
		Ask(1673);
		for (size_t i = 0; i < Mates.size(); ++i) EXPECT_EQ(Expected[i], EventsFor(Mates[i]->Controller, AIEVENT_Code141)) << i;
		for (const FAIEvent& E : Manager->DirectEvents) EXPECT_EQ(Self->GetPawn(), E.Subject);
		EXPECT_EQ(0, EventsFor(Self->Controller, AIEVENT_Code141)) << "not to itself";

		Self->ScriptPointTag = 5;
		scripttest::RegisterTestTokens();
		for (INT Tag : {3, 4})
		{
			FScriptAssembler Code;
			Code.Native(1571).IntConst(Tag).VectorConst(1.f, 2.f, FLOAT(Tag)).EndParms();
			FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Self, nullptr);
			// The owner tag changes between the calls. The first point keeps 5 and the second gets
			// 6, so each stores the tag in force at its own call.
			Self->ScriptPointTag = 6;
		}
		ASSERT_EQ(2, Self->ScriptPoints.Num());
		EXPECT_EQ(3, Self->ScriptPoints(0).Tag);
		EXPECT_EQ(5, Self->ScriptPoints(0).Owner);
		EXPECT_EQ(FVector(1.f, 2.f, 3.f), Self->ScriptPoints(0).Point);
		EXPECT_EQ(4, Self->ScriptPoints(1).Tag);
		EXPECT_EQ(6, Self->ScriptPoints(1).Owner);
	}

	TEST_F(SquadTacticsTest, ThePathLengthGapIsHowMuchLongerTheOthersWayAlongItsCorridorIsThanTheSoldiers)
	{
		Hunts(Self, 90.f);
		FNpcKnowledge& K = *Self->Controller->Knowledge();
		// Height 0 here and for the mate keeps the distance flat: from x 320 to x 830 along y 50
		// is 510, and less the soldier's own 400 that leaves the gap of 110.
		K.KnownActors(K.EnemyIndex).LastKnownLocation = FVector(830.f, 50.f, 0.f);
		Self->Controller->EnemyPathLength = 400.f;
		ABaseSoldier* Mate = Make({{320.f, 1, 1, 1, 3, 0.f, 0}})[0];
		Mate->GetPawn()->Location = FVector(320.f, 50.f, 0.f);
		// Along the floor's first row of squares, each square's upper triangle and then its lower.
		TArray<INT>& Corridor = Mate->Controller->Host->Mover.PathTriangles;
		// Square i of the first row holds triangles 2i and 2i + 1, so the list runs from square 3,
		// where x 320 lies, to square 8, where x 830 lies.
		for (INT t : {7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 17}) Corridor.AddItem(t);
		struct FCase
		{
			const char* What;
			AActor* Other;
			UBOOL bAnswer;
			FLOAT Gap;
		} const Cases[] = {
			{"a mate 510 away along its corridor", Mate->GetPawn(), 1, 110.f},
			{"no pawn", nullptr, 0, 0.f},
			{"a pawn without an NPC mind", Enemy, 0, 0.f},
		};
		scripttest::RegisterTestTokens();
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			alignas(16) BYTE Locals[16] = {};
			// The output starts at -9, so the gap of 0 expected for a refused pawn has to be
			// written by the native and cannot be left over.
			const FLOAT Mark = -9.f;
			std::memcpy(Locals, &Mark, sizeof(FLOAT));
			FScriptAssembler Code;
			Code.Native(1519);
			if (Case.Other) Code.Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(Case.Other)));
			else Code.Token(EX_NoObject);
			// The second argument is the local at offset 0, the bytes marked above; the native
			// writes its gap through it, and it is copied out after the step.
			Code.Token(scripttest::Local).Byte(0).EndParms();
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Self, &Answer);
			FLOAT Gap = 0.f;
			std::memcpy(&Gap, Locals, sizeof(FLOAT));
			EXPECT_EQ(Case.bAnswer, Answer);
			EXPECT_NEAR(Case.Gap, Gap, 0.5f);
		}
		K.EnemyIndex = -1;
		FLOAT Gap = -9.f;
		EXPECT_FALSE(Self->GetPathLengthGap(Mate->GetPawn(), Gap)) << "no record of its own enemy to measure to";
		EXPECT_EQ(0.f, Gap);
	}
}


namespace
{
	void EnterSoldierState(AEPattern* P, const TCHAR* Name)
	{
		// The state has a name and no script code, which is enough for checks that ask only which
		// state a pattern is in. The frame has to be created before its node can be set.
		UState* State = ::ConstructObject<UState>(UState::StaticClass(), GTransientPackage, FName(Name));
		P->CreateStateFrame();
		P->GetStateFrame()->StateNode = State;
	}

	// The script keeps times as floats in raw words of the record. Copying the bytes keeps the
	// float's bits, where an assignment could convert the value to an integer.
	void NoteScriptTime(FKnownActor& R, INT Word, FLOAT Time) { std::memcpy(&R.Reserved[Word], &Time, sizeof(Time)); }

	// A fighting soldier is under fire when its script noted a hit within 1.5 s
	// (the second note only when asked), or its nearest known actor comes at
	// it from within 500 while it sees where its enemy is, or stands within
	// 250 sensed in the last 0.2 s. Only a soldier firing, or holding a firing
	// cover, counts.
	TEST_F(SoldierTeamTest, ASoldierIsUnderFireWhenHitLatelyOrPressedWhileItFights)
	{
		struct FCase
		{
			const char* What;
			const TCHAR* State;
			DWORD Flags;
			// Seconds before Now, as with SensedAgo. 99 stands for a note far too old to count, so
			// a row can test one cause with the others switched off.
			FLOAT Word0Ago, Word2Ago;
			UBOOL bCheckSecond;
			FVector EnemyAt, EnemyVelocity;
			FLOAT SensedAgo;
			UBOOL bInSight;
			UBOOL bUnderFire;
		};
		const FVector Far(850.f, 850.f, 40.f), Still(0.f, 0.f, 0.f);
		const FCase Cases[] = {
			{"hit a second ago", TEXT("s_fire"), 0, 1.f, 99.f, 0, Far, Still, 9.f, 0, 1},
			{"hit two seconds ago", TEXT("s_fire"), 0, 2.f, 99.f, 0, Far, Still, 9.f, 0, 0},
			{"the second note unasked", TEXT("s_fire"), 0, 99.f, 1.f, 0, Far, Still, 9.f, 0, 0},
			{"the second note asked", TEXT("s_fire"), 0, 99.f, 1.f, 1, Far, Still, 9.f, 0, 1},
			{"hit but patrolling", TEXT("s_Patrol"), 0, 1.f, 99.f, 0, Far, Still, 9.f, 0, 0},
			{"hit in a firing cover", TEXT("s_TakeCoverB"), PTF_EngagedInCover, 1.f, 99.f, 0, Far, Still, 9.f, 0, 1},
			{"hit in cover without a firing place", TEXT("s_TakeCoverB"), 0, 1.f, 99.f, 0, Far, Still, 9.f, 0, 0},
			{"coming at it from 400", TEXT("s_fire"), 0, 99.f, 99.f, 0, FVector(450.f, 50.f, 40.f), FVector(-100.f, 0.f, 0.f), 9.f, 1, 1},
			{"coming at it unseen", TEXT("s_fire"), 0, 99.f, 99.f, 0, FVector(450.f, 50.f, 40.f), FVector(-100.f, 0.f, 0.f), 9.f, 0, 0},
			{"going away from 400", TEXT("s_fire"), 0, 99.f, 99.f, 0, FVector(450.f, 50.f, 40.f), FVector(100.f, 0.f, 0.f), 9.f, 1, 0},
			{"standing at 200, just sensed", TEXT("s_fire"), 0, 99.f, 99.f, 0, FVector(250.f, 50.f, 40.f), Still, 0.1f, 0, 1},
			{"standing at 200, sensed a while ago", TEXT("s_fire"), 0, 99.f, 99.f, 0, FVector(250.f, 50.f, 40.f), Still, 0.3f, 0, 0},
		};
		const FLOAT Now = 100.f;
		SetTime(Now);
		Self->PatternFlags |= PTF_GroupWork;
		for (const FCase& C : Cases)
		{
			EnterSoldierState(Self, C.State);
			// Only the cover flag is replaced from case to case; squad work, set once before the
			// loop, has to survive.
			Self->PatternFlags = (Self->PatternFlags & ~DWORD(PTF_EngagedInCover)) | C.Flags;
			Enemy->Location = C.EnemyAt;
			Enemy->Velocity = C.EnemyVelocity;
			// This copies the enemy's place into the record, so it comes after the enemy is moved.
			// In the rows at x 450 and x 250 the soldier at x 50 is then 400 and 200 away, inside
			// the limits of 500 and 250.
			Hunts(Self, Now - C.SensedAgo);
			FKnownActor& R = *Self->Controller->Knowledge()->KnownActors.GetData();
			R.KnownFlags = C.bInSight ? DWORD(KF_LastKnownInSight) : 0u;
			NoteScriptTime(R, 0, Now - C.Word0Ago);
			NoteScriptTime(R, 2, Now - C.Word2Ago);
			EXPECT_EQ(Self->IsTeamUnderFire(1, C.bCheckSecond), C.bUnderFire) << C.What;
		}
	}

	// Asked for the team, the squad mates of its team count; asked for itself, only the soldier.
	TEST_F(SoldierTeamTest, TheTeamIsUnderFireWhenAMateOfItsTeamIs)
	{
		const FLOAT Now = 100.f;
		SetTime(Now);
		ABaseSoldier* Mate = Soldier(300.f, 1);
		ABaseSoldier* Other = Soldier(400.f, 2);
		for (ABaseSoldier* S : {Self, Mate, Other}) S->PatternFlags |= PTF_GroupWork;
		// The mate and the other team's soldier are both fighting and hit half a second ago, while
		// the soldier itself has no such state or note. Whatever the team answer is, it therefore
		// comes from one of these two.
		for (ABaseSoldier* S : {Mate, Other})
		{
			EnterSoldierState(S, TEXT("s_fire"));
			Hunts(S, Now - 9.f);
			NoteScriptTime(*S->Controller->Knowledge()->KnownActors.GetData(), 0, Now - 0.5f);
		}
		Other->PatternFlags &= ~DWORD(PTF_GroupWork);
		EXPECT_TRUE(Self->IsTeamUnderFire(0, 0));
		EXPECT_FALSE(Self->IsTeamUnderFire(1, 0)) << "the soldier itself is not fighting";
		Mate->PatternFlags &= ~DWORD(PTF_GroupWork);
		EXPECT_FALSE(Self->IsTeamUnderFire(0, 0)) << "a mate out of squad work, and one of another team";
		Other->PatternFlags |= PTF_GroupWork;
		EXPECT_FALSE(Self->IsTeamUnderFire(0, 0)) << "another team";
	}

	// The group is free for a task while it is active, the soldier is one of
	// its pawns and no member's pattern is stopping.
	TEST_F(SoldierTeamTest, TheGroupIsFreeWhileActiveAndNoMemberIsStopping)
	{
		// The member is on team 2 on purpose: the group counts as busy through any of its members,
		// whatever their team.
		ABaseSoldier* Mate = Soldier(300.f, 2);
		EXPECT_TRUE(Self->IsGroupFree());
		Mate->PatternFlags |= PTF_StopClears;
		EXPECT_FALSE(Self->IsGroupFree()) << "a member stopping";
		// The flag is taken back before the next step, so that the inactive group alone accounts
		// for the next refusal.
		Mate->PatternFlags &= ~DWORD(PTF_StopClears);
		Group->GroupFlags &= ~DWORD(PGF_Active);
		EXPECT_FALSE(Self->IsGroupFree()) << "an inactive group";
		Group->GroupFlags |= PGF_Active;
		Group->GroupPawns.RemoveItem(Self->GetPawn());
		EXPECT_FALSE(Self->IsGroupFree()) << "not one of its pawns";
		Cast<AEAIPawn>(Self->GetPawn())->GroupObject = nullptr;
		EXPECT_FALSE(Self->IsGroupFree()) << "in no group";
	}
}

namespace
{
	// Help against an enemy nobody holds: asked of the team, the mate of the
	// soldier's team farthest from the enemy that can go after it is called
	// in; with the enemy off the mesh for all of them, the team's fighters
	// are told where it is; not asked, and no mate covering, nobody is.
	TEST_F(SoldierTeamTest, AReinforcementCallGoesToTheFarthestMateThatCanReachTheEnemy)
	{
		struct FCase
		{
			const char* What;
			FVector EnemyAt;
			UBOOL bAskTeam;
			// The Called counts are events 139, the call to go after the enemy; the Told counts
			// are events 142, which say where it is. In the first row the mate is about 838 from
			// the enemy and the soldier 800, in the second 550 against 800, so the call changes
			// hands.
			INT CalledSelf, CalledMate, CalledOther;
			INT ToldSelf, ToldMate, ToldOther;
		};
		const FCase Cases[] = {
			{"the farther mate is called", FVector(50.f, 850.f, 40.f), 1, 0, 1, 0, 0, 0, 0},
			{"the soldier itself is the farthest", FVector(850.f, 50.f, 40.f), 1, 1, 0, 0, 0, 0, 0},
			{"off the mesh: the fighters are told", FVector(5000.f, 5000.f, 40.f), 1, 0, 0, 0, 1, 1, 0},
			{"not asked and nobody covering", FVector(50.f, 850.f, 40.f), 0, 0, 0, 0, 0, 0, 0},
		};
		ABaseSoldier* Mate = Soldier(300.f, 1);
		ABaseSoldier* Other = Soldier(400.f, 2);
		for (ABaseSoldier* S : {Self, Mate, Other}) S->PatternFlags |= PTF_GroupWork | PTF_Combat;
		Enemy->ActorFlags2 |= AF2_IsPawn;
		for (const FCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Manager->DirectEvents.Empty();
			Enemy->Location = C.EnemyAt;
			// Renewed in each case after the enemy is moved, because the record keeps a copy of
			// its place.
			for (ABaseSoldier* S : {Self, Mate, Other}) Hunts(S, 90.f);
			Self->CallReinforcement(C.bAskTeam);
			EXPECT_EQ(EventsFor(Self->Controller, 139), C.CalledSelf);
			EXPECT_EQ(EventsFor(Mate->Controller, 139), C.CalledMate);
			EXPECT_EQ(EventsFor(Other->Controller, 139), C.CalledOther);
			EXPECT_EQ(EventsFor(Self->Controller, 142), C.ToldSelf);
			EXPECT_EQ(EventsFor(Mate->Controller, 142), C.ToldMate);
			EXPECT_EQ(EventsFor(Other->Controller, 142), C.ToldOther);
			// A call names the soldier that asked for help, even when it is itself the one called;
			// a report names the enemy.
			for (const FAIEvent& E : Manager->DirectEvents)
				EXPECT_EQ(E.Subject, E.Code == 139 ? static_cast<AActor*>(Self->GetPawn()) : static_cast<AActor*>(Enemy));
		}
		Manager->DirectEvents.Empty();
		Self->Controller->Enemy = nullptr;
		Self->CallReinforcement(1);
		EXPECT_EQ(Manager->DirectEvents.Num(), 0) << "no enemy";
	}
}

namespace
{
	// A dodge goes across the line to the known actor, the other side when
	// the drawn one is off the mesh, and never ends nearer than 200 to where
	// that actor was last known; a record index that names no record gives none.
	TEST_F(SoldierTeamTest, ADodgePointCrossesTheLineToTheEnemyOnTheMeshAndAwayFromIt)
	{
		struct FCase
		{
			const char* What;
			FVector PawnAt, KnownAt;
			UBOOL bFar;
			UBOOL bFound;
			INT Side; // -1: either side, as drawn
		};
		const FCase Cases[] = {
			{"by the mesh's edge the drawn side off it turns to the other", FVector(50.f, 50.f, 40.f), FVector(850.f, 50.f, 40.f), 0, 1, 1},
			{"too near where the enemy was last known", FVector(50.f, 50.f, 40.f), FVector(50.f, 250.f, 40.f), 0, 0, -1},
			{"far out in the open", FVector(500.f, 500.f, 40.f), FVector(900.f, 500.f, 40.f), 1, 1, -1},
		};
		for (const FCase& C : Cases)
		{
			Self->GetPawn()->Location = C.PawnAt;
			FVector Dropped;
			// The pawn was moved by hand, so its triangle is looked up again; the old one would
			// belong to the place of the case before.
			Mesh->FindTriangle(NAME_None, C.PawnAt, Self->Controller->PawnTriangle, Dropped, -1, 0, 0, NAV_EXCLUDE_WIDE);
			Enemy->Location = C.KnownAt;
			Hunts(Self, 90.f);
			const INT Record = Self->Controller->Knowledge()->EnemyIndex;
			FVector P(0.f, 0.f, 0.f);
			INT Side = -1;
			EXPECT_EQ(Self->FindDodgePoint(Record, P, Side, C.bFar), C.bFound) << C.What;
			if (C.Side >= 0) EXPECT_EQ(Side, C.Side) << C.What;
			// The point tried last lies on the side it names, across the line to the enemy.
			const FVector D = (C.KnownAt - C.PawnAt).SafeNormal();
			const FVector Left(-D.Y, D.X, 0.f);
			const FLOAT Reach = C.bFar ? 100.f : 56.f;
			// In the first row D is (1, 0) and Left is (0, 1), so side 1 gives (106, 106) and the
			// other side (106, -6), off the floor. The far dodge goes 100 straight across, with no
			// step towards the enemy.
			const FVector Expected = C.PawnAt + Reach * (Side == 1 ? Left : -Left) + (C.bFar ? FVector(0.f, 0.f, 0.f) : 56.f * D);
			// The point is checked for refused rows too, since the rejected try is still written
			// out. In the second row it lies about 155 from the enemy's last place, under the
			// limit of 200.
			EXPECT_NEAR((P - Expected).Size(), 0.f, 0.01f) << C.What;
		}
		FVector P(1.f, 2.f, 3.f);
		INT Side = 7;
		const INT Count = Self->Controller->Knowledge()->KnownActors.Num();
		// The first bad index on either side of the valid range, and one well past it. Unlike a
		// refused place, a bad record leaves P as it was.
		for (INT Bad : {-1, Count, Count + 5})
		{
			EXPECT_FALSE(Self->FindDodgePoint(Bad, P, Side, 0)) << Bad;
			EXPECT_EQ(P, FVector(1.f, 2.f, 3.f)) << "nothing written for " << Bad;
		}
	}
}
