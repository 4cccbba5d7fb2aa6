// The AI manager's group questions over the level's group patterns: who a
// pawn's fellow members are, the team alert and cover, who peek-fires, fights
// or moves, a newcomer joining the fighting team, the civilian's share of its
// group's alert, and which triangles of a mesh see a tracked enemy.
#include "PatternFixture.h"

#include "patterns/Civilian/BaseCivilian.h"

#include "NavMesh/NavMeshGrid.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Manager/AIManagerGroups.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Base/Archive.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace patterntest;

namespace
{
	// Puts civilians into the fixture's Group and puts the manager's questions to them. The order
	// of the Member calls is the group's order, and several answers depend on it, so the calls in
	// a test cannot be swapped freely.
	class GroupQueriesTest : public GroupPatternTest
	{
	protected:
		// A civilian NPC of the group, on a team.
		ABaseCivilian* Member(FLOAT X, BYTE Team = 0)
		{
			// The new NPC is the last one in Npcs, which is how its pawn is found. The pawn has to
			// join the group as well as carry the team, since the questions look for team mates
			// among the group's pawns.
			ABaseCivilian* P = AddPatternNpc<ABaseCivilian>(X);
			APawn* Pawn = Npcs.back()->Pawn;
			Group->AddGroupPawn(Pawn);
			Cast<AEAIPawn>(Pawn)->TeamByte = Team;
			return P;
		}
		static APawn* PawnOf(AEPattern* P) { return P->Controller->Pawn; }
		std::vector<APawn*> Members(APawn* Of, UBOOL bMode1, UBOOL bGroupWork)
		{
			// The result keeps the manager's order, so a test can check order as well as content.
			// The null entry would still be there if the query only appended. bGroupWork narrows
			// the answer to patterns with PTF_GroupWork, bMode1 to members with the group flag,
			// which no pawn here carries.
			TArray<APawn*> Out;
			Out.AddItem(nullptr); // the query starts from an empty list
			Manager->GetGroupMembers(Of, Out, bMode1, bGroupWork);
			return std::vector<APawn*>(Out.begin(), Out.end());
		}
	};

	TEST_F(GroupQueriesTest, TheMembersAreTheOthersOfThePawnsGroupThatAnAbleNpcWithAPatternDrives)
	{
		ABaseCivilian* Self = Member(0.f);
		ABaseCivilian* Able = Member(100.f);
		ABaseCivilian* Dead = Member(200.f);
		ABaseCivilian* Held = Member(300.f);
		ABaseCivilian* Squad = Member(400.f);
		AEAIController* NoPattern = AddNpc(500.f, 0);
		Group->AddGroupPawn(NoPattern->Pawn);
		// Dead, Held and NoPattern each fail exactly one condition: health, not being grabbed,
		// having a pattern. Squad passes them all and also takes part in squad work.
		PawnOf(Dead)->Health = 0;
		Held->Controller->AIControllerFlags |= ACF_Grabbed;
		Squad->PatternFlags |= PTF_GroupWork;

		EXPECT_EQ((std::vector<APawn*>{PawnOf(Able), PawnOf(Squad)}), Members(PawnOf(Self), 0, 0)) << "in the group's order";
		EXPECT_EQ((std::vector<APawn*>{PawnOf(Squad)}), Members(PawnOf(Self), 0, 1)) << "only squad work";
		EXPECT_EQ((std::vector<APawn*>{PawnOf(Self), PawnOf(Squad)}), Members(PawnOf(Able), 0, 0));
		EXPECT_TRUE(Members(PawnOf(Self), 1, 0).empty()) << "no member carries the group flag";
		EXPECT_TRUE(Members(nullptr, 0, 0).empty());
		// The three are Self, Able and Squad. Dead and Held drop out here too, and the pawn asked
		// about is never its own fellow member.
		EXPECT_TRUE(Members(NoPattern->Pawn, 0, 0).size() == 3u) << "a pawn without a pattern still has its group";
		AEAIController* Stranger = AddNpc(900.f, 0);
		EXPECT_TRUE(Members(Stranger->Pawn, 0, 0).empty()) << "no group";

		Group->Destroy();
		EXPECT_EQ(nullptr, Cast<AEAIPawn>(PawnOf(Self))->GroupObject) << "a group that goes leaves no pawn pointing at it";
		EXPECT_TRUE(Members(PawnOf(Self), 0, 0).empty());
		Manager->GroupPatterns.Empty();
		// The fixture's Group was destroyed above, so a fresh one takes its place and no pointer
		// to the dead pattern is left in the fixture.
		Group = ::ConstructObject<AEPattern>(AEPattern::StaticClass(), GTransientPackage);
	}

	TEST_F(GroupQueriesTest, TheTeamAlertReachesTheSameTeamAndItsEndClearsTheCoverBits)
	{
		ABaseCivilian* Self = Member(0.f, 1);
		ABaseCivilian* Mate = Member(100.f, 1);
		ABaseCivilian* Other = Member(200.f, 2);
		// The controller passed in names the team and is itself left out, so Self keeps its flags
		// at 0 while Mate gets the bit.
		Manager->SetTeamAlert(1, Self->Controller);
		EXPECT_EQ(PTF_TeamAlert, Mate->PatternFlags);
		EXPECT_EQ(0u, Other->PatternFlags) << "another team";
		EXPECT_EQ(0u, Self->PatternFlags) << "the caller's own alert bit is its own business";

		// All three start with the same bits, so what is left shows what the call cleared: both
		// team bits for the mate, the cover bit for the caller, nothing for the other team.
		// PTF_Combat is there to show that unrelated bits survive.
		for (AEPattern* P : {static_cast<AEPattern*>(Self), static_cast<AEPattern*>(Mate), static_cast<AEPattern*>(Other)})
			P->PatternFlags = PTF_TeamAlert | PTF_TeamCover | PTF_Combat;
		Manager->SetTeamAlert(0, Self->Controller);
		EXPECT_EQ(DWORD(PTF_Combat), Mate->PatternFlags);
		EXPECT_EQ(DWORD(PTF_TeamAlert | PTF_Combat), Self->PatternFlags) << "only the cover bit of the caller";
		EXPECT_EQ(DWORD(PTF_TeamAlert | PTF_TeamCover | PTF_Combat), Other->PatternFlags);
	}

	// The script state a pattern's behaviour stands in.
	void PutInState(AEPattern* P, const TCHAR* Name)
	{
		// The state is a bare object with nothing but a name, and that name is what the manager's
		// questions go by. The frame has to be created first, since the state node is stored in
		// it.
		UState* State = ::ConstructObject<UState>(UState::StaticClass(), GTransientPackage, FName(Name));
		P->CreateStateFrame();
		P->GetStateFrame()->StateNode = State;
	}

	TEST_F(GroupQueriesTest, TheTeamCoverReachesTheTeamAndTheCallerAndClearsTheirAlert)
	{
		ABaseCivilian* Self = Member(0.f, 1);
		ABaseCivilian* Mate = Member(100.f, 1);
		ABaseCivilian* Other = Member(200.f, 2);
		for (AEPattern* P : {static_cast<AEPattern*>(Self), static_cast<AEPattern*>(Mate), static_cast<AEPattern*>(Other)})
			P->PatternFlags = PTF_TeamAlert | PTF_Combat;
		// Unlike the team alert, the cover bit reaches the caller too. Setting it takes the alert
		// bit away from both, so a member here holds one of the two and not both.
		Manager->SetTeamCover(1, Self->Controller);
		EXPECT_EQ(DWORD(PTF_TeamCover | PTF_Combat), Self->PatternFlags);
		EXPECT_EQ(DWORD(PTF_TeamCover | PTF_Combat), Mate->PatternFlags);
		EXPECT_EQ(DWORD(PTF_TeamAlert | PTF_Combat), Other->PatternFlags) << "another team";
		// Mate is the caller this time: Self loses the bit as a team mate and Mate as the caller.
		Manager->SetTeamCover(0, Mate->Controller);
		EXPECT_EQ(DWORD(PTF_Combat), Self->PatternFlags);
		EXPECT_EQ(DWORD(PTF_Combat), Mate->PatternFlags);
	}

	TEST_F(GroupQueriesTest, OneTeamMemberPeekFiresAtATimeUnlessItSharesThePeek)
	{
		ABaseCivilian* Self = Member(0.f, 1);
		ABaseCivilian* Mate = Member(100.f, 1);
		ABaseCivilian* Other = Member(200.f, 2);
		// The states are put in one after another and stay, so each answer adds one pawn's peek to
		// those before. Only a peek by another member of the caller's team refuses, and Mate's is
		// the first of that kind.
		EXPECT_TRUE(Manager->CanPeekFire(Self->Controller));
		PutInState(Other, TEXT("s_PeekFire"));
		EXPECT_TRUE(Manager->CanPeekFire(Self->Controller)) << "another team's peek";
		PutInState(Self, TEXT("s_PeekFire"));
		EXPECT_TRUE(Manager->CanPeekFire(Self->Controller)) << "its own peek does not stop it";
		PutInState(Mate, TEXT("s_PeekFire"));
		EXPECT_FALSE(Manager->CanPeekFire(Self->Controller));
		// This bit on the peeking mate, not on the caller, lifts the refusal.
		Mate->PatternFlags |= 0x4;
		EXPECT_TRUE(Manager->CanPeekFire(Self->Controller)) << "the mate's peek leaves room";
		EXPECT_TRUE(Manager->CanPeekFire(nullptr));
	}

	TEST_F(GroupQueriesTest, TheTeamFightsWhileAMemberIsInCombatUntilAnEarlierMemberSEnemyIsDead)
	{
		// The answers follow from a walk over the caller's team mates in group order, First before
		// Second, that stops at the first one that decides. A dead enemy decides no and being in
		// combat decides yes. For one and the same member the dead enemy is looked at first.
		ABaseCivilian* Self = Member(0.f, 1);
		ABaseCivilian* First = Member(100.f, 1);
		ABaseCivilian* Second = Member(200.f, 1);
		ABaseCivilian* Other = Member(300.f, 2);
		Other->PatternFlags = PTF_Combat;
		EXPECT_FALSE(Manager->TeamCombatState(Self->Controller)) << "nobody of the team in combat";
		Self->PatternFlags = PTF_Combat;
		EXPECT_FALSE(Manager->TeamCombatState(Self->Controller)) << "the caller is not of its own team";
		Second->PatternFlags = PTF_Combat;
		EXPECT_TRUE(Manager->TeamCombatState(Self->Controller));
		AEAIPawn* Dead = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Dead->Health = 0;
		// First is not in combat itself, yet its dead enemy is met before Second's combat flag and
		// settles the answer.
		First->Controller->Enemy = Dead;
		EXPECT_FALSE(Manager->TeamCombatState(Self->Controller)) << "the first member in order whose enemy is dead";
		Second->Controller->Enemy = Dead;
		First->Controller->Enemy = nullptr;
		EXPECT_FALSE(Manager->TeamCombatState(Self->Controller)) << "a member in combat whose enemy is dead";
		// First now has no enemy and is in combat, so the walk ends with yes before it reaches
		// Second, whose enemy is still dead.
		First->PatternFlags = PTF_Combat;
		EXPECT_TRUE(Manager->TeamCombatState(Self->Controller)) << "the member in combat comes first";
	}

	TEST_F(GroupQueriesTest, TheTeamMoverIsTheFarthestWithoutACoverSearchElseTheEarliestSearched)
	{
		AEAIPawn* Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		// From here Self is 1000 units away, Near 1100, Far 1400 and Farthest 1900. Farthest would
		// win if the team were not checked, and in team 1 the order is Far, Near, Self.
		Enemy->Location = FVector(-1000.f, 0.f, 0.f);
		Enemy->Health = 100;
		ABaseCivilian* Self = Member(0.f, 1);
		ABaseCivilian* Near = Member(100.f, 1);
		ABaseCivilian* Far = Member(400.f, 1);
		ABaseCivilian* Farthest = Member(900.f, 2);
		for (ABaseCivilian* P : {Self, Near, Far, Farthest})
		{
			P->PatternFlags = PTF_Combat;
			P->Controller->Enemy = Enemy;
		}
		// A pawn's known place is where it stands.
		auto Mover = [&](ABaseCivilian* P) { return Manager->ChooseTeamMover(P->Controller) != 0; };
		EXPECT_FALSE(Mover(Self));
		EXPECT_TRUE(Mover(Far)) << "the farthest of the team; the other team's pawn is no candidate";
		// With Far out of the choice Near at 1100 units beats Self at 1000. When Near fires as
		// well, only Self is left.
		Far->PatternFlags |= PTF_LeadsJoint;
		EXPECT_TRUE(Mover(Near)) << "a joint leader is no candidate";
		PutInState(Near, TEXT("s_Fire"));
		EXPECT_TRUE(Mover(Self)) << "nor one that fires";
		// A time other than 0 marks a pawn that has searched for cover. Near's 20 is earlier than
		// Self's 30.
		Self->CoverSearchTime = 30.f;
		Near->CoverSearchTime = 20.f;
		// Takes Near out of its firing state, so it is a candidate again. Far is still ruled out
		// as a joint leader, which leaves only pawns that have searched.
		Near->GetStateFrame()->StateNode = nullptr;
		EXPECT_TRUE(Mover(Near)) << "every candidate searched for cover: the earliest";
		Far->PatternFlags &= ~PTF_LeadsJoint;
		EXPECT_TRUE(Mover(Far)) << "one never searched wins over those that did";
		// One member in this state refuses the move to the whole team, itself included, as long as
		// it is in combat.
		PutInState(Self, TEXT("s_TakeCoverB"));
		for (ABaseCivilian* P : {Self, Near, Far}) EXPECT_FALSE(Mover(P)) << "one taking cover holds the team";
		Self->PatternFlags &= ~PTF_Combat;
		EXPECT_TRUE(Mover(Far)) << "unless it is out of combat";
	}

	TEST_F(GroupQueriesTest, ANewcomerJoinsTheFightingTeamWithItsMatesAndHandsThemItsEnemy)
	{
		AEAIPawn* Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Enemy->Location = FVector(2000.f, 0.f, 0.f);
		Enemy->Health = 100;
		ABaseCivilian* Self = Member(0.f, 1);
		ABaseCivilian* OldMate = Member(100.f, 1);
		// Idle is in the group but neither fights nor shares the newcomer's old team, so its team
		// must stay 3. The two fighters have different teams, to show which of them is followed:
		// the later one in the group's order, with team 4.
		ABaseCivilian* Idle = Member(200.f, 3);
		ABaseCivilian* Fighter = Member(300.f, 2);
		ABaseCivilian* LastFighter = Member(400.f, 4);
		for (ABaseCivilian* P : {Self, OldMate, Idle, Fighter, LastFighter})
			P->Controller->Host = new FEAIControllerHost(*P->Controller, nullptr);
		// Set before the enemy is announced and before anyone joins, since the fighting members
		// decide which team a newcomer goes to.
		Fighter->PatternFlags = LastFighter->PatternFlags = PTF_Combat;
		Manager->SetGlobalEnemy(Enemy);
		// Known to the group where it stands now, not where the newcomer last sensed it.
		Enemy->Location = FVector(1900.f, 50.f, 0.f);
		FNpcKnowledge& Mine = *Self->Controller->Knowledge();
		// The record exists already because the global enemy was announced to the NPCs. The odd
		// time of 42 makes it visible later that the record was overwritten with the group's time.
		Mine.KnownActors(Mine.FindKnownActor(Enemy)).LastSensedTime = 42.f;
		auto TeamOf = [](ABaseCivilian* P) { return Cast<AEAIPawn>(P->Controller->Pawn)->TeamByte; };

		Manager->JoinCombatTeam(Self->Controller->Pawn);
		EXPECT_EQ(4, TeamOf(Self)) << "the last fighting member's team";
		EXPECT_EQ(4, TeamOf(OldMate)) << "its old team mates come along";
		EXPECT_EQ(3, TeamOf(Idle));
		EXPECT_EQ(2, TeamOf(Fighter));
		// The record is looked up again after the call instead of being held across it, since its
		// place in the list is not something to rely on.
		const FKnownActor& R = Mine.KnownActors(Mine.FindKnownActor(Enemy));
		EXPECT_EQ(FVector(1900.f, 50.f, 0.f), R.LastKnownLocation) << "its record takes what the group knows";
		EXPECT_FLOAT_EQ(Manager->GetLastSeenTime(Enemy), R.LastSensedTime);

		// A pawn that knows a player stays where it is.
		AEAIPawn* Player = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		// This flag is what matters: the enemy Self knew was not given it, and Self changed teams.
		Player->ActorFlags2 |= AF2_IsPlayerPawn;
		Cast<AEAIPawn>(Idle->Controller->Pawn)->TeamByte = 3;
		Idle->Controller->Knowledge()->AddKnownActor(Player);
		Manager->JoinCombatTeam(Idle->Controller->Pawn);
		EXPECT_EQ(3, TeamOf(Idle));
	}

	// What the level's cleanup hands every survivor before it deletes the actors marked to go.
	class FForgetDying : public FArchive
	{
	public:
		FArchive& SerializeObject(UObject*& Object) override
		{
			// Serializing an actor hands over its object references by reference, so writing null
			// here clears the field in the owner itself. Null references, objects that are not
			// actors and actors not marked to go pass unchanged.
			if (AActor* A = Cast<AActor>(Object); A && A->IsPendingDestroy()) Object = nullptr;
			return *this;
		}
	};

	TEST_F(GroupQueriesTest, AGroupPatternOrAControllerThatIsDestroyedLeavesNoPointerInTheManagerOrThePatterns)
	{
		ABaseCivilian* Self = Member(0.f);
		ABaseCivilian* Mate = Member(100.f);
		Group->Members[1] = Self->Controller;
		Group->Members[2] = Mate->Controller;
		Self->Leader = Mate->Controller->Pawn;
		Self->Partner = Mate->Controller->Pawn;
		FForgetDying Cleanup;

		AEAIController* Going = Mate->Controller;
		// Both are marked because the patterns hold both kinds of pointer: Members and Controller
		// refer to controllers, Leader and Partner to pawns.
		Going->ActorFlags1 |= AF1_PendingDestroy;
		Going->Pawn->ActorFlags1 |= AF1_PendingDestroy;
		Group->Serialize(Cleanup);
		Self->Serialize(Cleanup);
		Mate->Serialize(Cleanup);
		// The marks come off again at once. The actors are not really going, and the fixture still
		// needs them after the test.
		Going->ActorFlags1 &= ~AF1_PendingDestroy;
		Going->Pawn->ActorFlags1 &= ~AF1_PendingDestroy;
		EXPECT_EQ(Self->Controller, Group->Members[1]);
		EXPECT_EQ(nullptr, Group->Members[2]);
		EXPECT_EQ(nullptr, Self->Leader);
		EXPECT_EQ(nullptr, Self->Partner);
		EXPECT_EQ(nullptr, Mate->Controller) << "the pattern of a controller that goes";
		// The cleanup cleared this link, so it is put back for the rest of the test and the
		// teardown.
		Mate->Controller = Going;

		Group->ActorFlags1 |= AF1_PendingDestroy;
		Manager->GlobalPattern = Group;
		Manager->Serialize(Cleanup);
		Group->ActorFlags1 &= ~AF1_PendingDestroy;
		// The entry is removed from the list and not just set to null, so the count drops to 0.
		// The pattern is added again at the end, since it was only marked for a moment.
		EXPECT_EQ(0, Manager->GroupPatterns.Num()) << "a group pattern that goes leaves the manager's list";
		EXPECT_EQ(nullptr, Manager->GlobalPattern);
		Manager->GroupPatterns.AddItem(Group);
	}

	TEST_F(GroupQueriesTest, ACivilianTakesTheAlertOfMembersInItsAreaOnceAndStopsItsGroupPatterns)
	{
		ABaseCivilian* Self = Member(0.f);
		ABaseCivilian* Near = Member(100.f);
		ABaseCivilian* Elsewhere = Member(200.f);
		// Self and Near share area 3. Elsewhere has the highest level, 5, so Self would end at 5
		// and not at 2 if the area were ignored.
		Self->RegionIndex = Near->RegionIndex = 3;
		Elsewhere->RegionIndex = 4;
		Elsewhere->AlertLevel = 5;
		Near->AlertLevel = 2;
		Near->AlertFlags = PAF_Disturbed;
		// The group pattern of a scene counts the civilian as a member.
		Group->Members[1] = Self->Controller;
		PatternFrame();
		EXPECT_EQ(2, Self->AlertLevel) << "the member in another area shares nothing";
		EXPECT_TRUE(Self->AlertFlags & PAF_Disturbed);
		EXPECT_EQ(0, Self->TimesAlerted);
		EXPECT_FALSE(Group->LatentFlags & PLT_StoppedByMember);

		// The level shared before was 2, which neither ran the hook nor stopped the group. At 4
		// both happen, and the second frame shows that the hook does not run again while the level
		// stays.
		Near->AlertLevel = 4;
		PatternFrame();
		PatternFrame();
		EXPECT_EQ(4, Self->AlertLevel);
		EXPECT_EQ(1, Self->TimesAlerted) << "once, on the frame of the change";
		EXPECT_TRUE(Group->LatentFlags & PLT_StoppedByMember) << "its group patterns were stopped";
		// Takes Self out of the group pattern's members before the last part, which is only about
		// the sharing.
		Group->Members[1] = nullptr;

		AEAIPawn* Scene = Cast<AEAIPawn>(PawnOf(Near));
		// Self starts from 0 again and Near stands at 5, so even a partly shared level would show.
		Self->AlertLevel = 0;
		Near->AlertLevel = 5;
		Scene->PawnFlagsB |= PatternSceneDrivenPawnBit;
		PatternFrame();
		EXPECT_EQ(0, Self->AlertLevel) << "a pawn played by a scene shares no alert";
	}

	TEST_F(GroupQueriesTest, WithoutTeamMatesInSquadWorkTheNpcStandsAlone)
	{
		ABaseCivilian* Self = Member(0.f, 1);
		ABaseCivilian* Mate = Member(100.f, 1);
		ABaseCivilian* Other = Member(200.f, 2);
		// Other does squad work but is on another team, and Mate is on the team but does no squad
		// work. Neither is enough by itself, so Self still stands alone.
		Other->PatternFlags = PTF_GroupWork;
		EXPECT_TRUE(Self->HasNoTeamMates()) << "the team mate takes no part in squad work";
		Mate->PatternFlags = PTF_GroupWork;
		EXPECT_FALSE(Self->HasNoTeamMates());
		EXPECT_TRUE(Other->HasNoTeamMates());

		// A member searching on its own keeps the search points' searched times for the group.
		EXPECT_FALSE(Self->IsGroupSearching());
		// Other is on team 2 and Self on team 1, so this question goes over the whole group and
		// not just the team. It needs the timed behaviour together with squad work, and no
		// partner.
		Other->PatternFlags |= PTF_TimedBehaviour;
		Other->Partner = Mate->Controller->Pawn;
		EXPECT_FALSE(Self->IsGroupSearching()) << "searching with a partner";
		Other->Partner = nullptr;
		EXPECT_TRUE(Self->IsGroupSearching());
	}

	class ExposureTest : public GroupQueriesTest
	{
	protected:
		// Builds a mesh, one NPC in squad work that walks it, and an enemy all NPCs track. The
		// watcher gets its mesh and its host before the enemy is announced, so everything the
		// exposure update needs is in place by the first frame.
		void SetUp() override
		{
			GroupQueriesTest::SetUp();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, 20, 2);
			// All triangles share one zone, so the zone cannot be why a triangle is missing from
			// an answer.
			for (FNavTriangle& T : Mesh->Triangles) T.Zone = 0;
			Watcher = Member(50.f);
			Watcher->PatternFlags = PTF_GroupWork;
			Watcher->Controller->NavMesh = Mesh;
			Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Enemy->Location = FVector(50.f, 100.f, 40.f);
			Enemy->Health = 100;
			Watcher->Controller->Host = new FEAIControllerHost(*Watcher->Controller, nullptr);
			Manager->SetGlobalEnemy(Enemy);
		}
		// Odd frames run the update: Count of them.
		void Update(INT Count)
		{
			// Of two frames in a row one is odd, so twice as many frames give exactly Count
			// updates.
			for (INT i = 0; i < 2 * Count; ++i) EndFrame();
		}
		std::vector<INT> Exposed(const FVector& Around, FLOAT Radius, AActor* Of = nullptr)
		{
			// The answer is sorted so that a test does not depend on the order in which triangles
			// were found. Around and Radius say where the enemy must have stood when the list was
			// made: a list made farther than Radius from Around gives nothing.
			TArray<INT> Out;
			Manager->GetExposedTriangles(Mesh, NAME_None, Of ? Of : Enemy, Around, Radius, Out);
			std::vector<INT> Sorted(Out.begin(), Out.end());
			std::sort(Sorted.begin(), Sorted.end());
			return Sorted;
		}
		UENavMesh* Mesh = nullptr;
		ABaseCivilian* Watcher = nullptr;
		AEAIPawn* Enemy = nullptr;
	};

	TEST_F(ExposureTest, TheTrianglesWithinReachThatSeeTheEnemyFillInBothHalvesOverThePasses)
	{
		ASSERT_EQ(Enemy, Watcher->Controller->Enemy) << "the tracked player is every NPC's enemy";
		// Every triangle whose centre lies within 1500 units: the squares of the first 15 columns.
		std::vector<INT> Reach;
		// The reach is measured from the enemy's eye, 0.8 of its collision height above its
		// location, and not from its feet. The expected list uses the same point, or triangles at
		// the edge could differ.
		const FVector Eye = Enemy->Location + FVector(0.f, 0.f, 0.8f * Enemy->CollisionHeight);
		for (INT t = 0; t < Mesh->Triangles.Num(); ++t)
			if ((Mesh->Triangles(t).Centroid - Eye).Size() <= 1500.f) Reach.push_back(t);
		// Some triangles have to lie out of reach, otherwise the 1500 units would not be tested at
		// all.
		ASSERT_LT(Reach.size(), static_cast<size_t>(Mesh->Triangles.Num()));
		// An update checks only a few triangles, so the list needs many of them to fill. Four for
		// each expected triangle leave ample room for both halves.
		Update(4 * static_cast<INT>(Reach.size()));
		EXPECT_EQ(Reach, Exposed(Enemy->Location, 10.f));
		TArray<INT> ForTheSearch;
		Watcher->GetExposedTriangles(Enemy, Enemy->Location, 10.f, ForTheSearch);
		EXPECT_EQ(static_cast<INT>(Reach.size()), ForTheSearch.Num()) << "the search manager asks through the NPC's pattern";
		EXPECT_TRUE(Exposed(Enemy->Location + FVector(0.f, 200.f, 0.f), 100.f).empty()) << "seen from elsewhere";

		// With this flag the triangle is no candidate any more, and a single update is enough to
		// drop it from a finished list.
		Mesh->Triangles(Reach[0]).Flags = 0x4;
		Update(1);
		EXPECT_EQ(std::vector<INT>(Reach.begin() + 1, Reach.end()), Exposed(Enemy->Location, 10.f)) << "a triangle no longer a candidate leaves";

		Enemy->Location.X += 140.f;
		Update(1);
		// The question is asked about the old place with a radius of 10, so the list still belongs
		// to where the enemy stood before the move.
		EXPECT_FALSE(Exposed(Enemy->Location - FVector(140.f, 0.f, 0.f), 10.f).empty()) << "a short move keeps the list";
		// The enemy is now 140 + 20 = 160 units from the place the list was made for. This step
		// alone is shorter than the last one, so it is the distance from that place that counts
		// and not the single step.
		Enemy->Location.X += 20.f;
		Update(1);
		EXPECT_LE(Exposed(Enemy->Location, 10.f).size(), 10u) << "a longer one starts over: one call's checks";
		EXPECT_TRUE(Exposed(Enemy->Location - FVector(160.f, 0.f, 0.f), 10.f).empty());
	}

	TEST_F(ExposureTest, AnUntrackedEnemyOrAnInactiveGroupHasNoExposure)
	{
		AEAIPawn* Other = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		// Other stands exactly where the tracked enemy does, so an empty answer can only come from
		// its not being tracked.
		Other->Location = Enemy->Location;
		Update(10);
		EXPECT_TRUE(Exposed(Enemy->Location, 10.f, Other).empty());
		TArray<INT> Out;
		EXPECT_EQ(0, Manager->GetExposedTriangles(Mesh, NAME_None, nullptr, Enemy->Location, 10.f, Out));
		EXPECT_EQ(0, Out.Num());

		// Drops what the first ten updates found, which could otherwise still answer for the
		// inactive group.
		Manager->Exposure[0].Empty();
		Group->GroupFlags = 0;
		Update(10);
		EXPECT_TRUE(Exposed(Enemy->Location, 10.f).empty()) << "only active groups' meshes are watched";
		// The group is active again and now the watcher lacks squad work, so each of the two
		// conditions is shown to be needed by itself.
		Group->GroupFlags = PGF_Active;
		Watcher->PatternFlags = 0;
		Update(10);
		EXPECT_TRUE(Exposed(Enemy->Location, 10.f).empty()) << "only meshes of NPCs in squad work";
	}

	TEST_F(ExposureTest, TheNearestAttackerIsTheEngagedMemberNearestToTheKnownPlace)
	{
		EXPECT_EQ(nullptr, Manager->GetNearestAttacker(Enemy));
		// The flag alone does not make an attacker, since the pattern's own answer counts as well
		// and a civilian's is no.
		Watcher->PatternFlags = PTF_EngagedInCover;
		Manager->Tick(Dt, 0);
		EXPECT_EQ(nullptr, Manager->GetNearestAttacker(Enemy)) << "a civilian never answers that it is engaging";
		// A plain actor answers 3, so the 0 of the pattern, the controller and the manager is an
		// answer of their own classes.
		EXPECT_EQ(3, ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage)->GetActorCategory());
		EXPECT_EQ(0, Watcher->GetActorCategory());
		EXPECT_EQ(0, Watcher->Controller->GetActorCategory());
		EXPECT_EQ(0, Manager->GetActorCategory());
	}
}
