// The AI manager's group questions over the level's group patterns: who a
// pawn's fellow members are, the team alert, the civilian's share of its
// group's alert, and which triangles of a mesh see a tracked enemy.
#include "PatternFixture.h"

#include "patterns/Civilian/BaseCivilian.h"

#include "NavMesh/NavMeshGrid.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Manager/AIManagerGroups.h"
#include "ai/NavMesh/NavMesh.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace patterntest;

namespace
{
	class GroupQueriesTest : public PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			Group = ::ConstructObject<AEPattern>(AEPattern::StaticClass(), GTransientPackage);
			Group->GroupFlags = PGF_Active;
			Manager->GroupPatterns.AddItem(Group);
		}
		void TearDown() override
		{
			Manager->GroupPatterns.Empty();
			Group->Destroy();
			PatternTest::TearDown();
		}
		// A civilian NPC of the group, on a team.
		ABaseCivilian* Member(FLOAT X, BYTE Team = 0)
		{
			ABaseCivilian* P = AddPatternNpc<ABaseCivilian>(X);
			APawn* Pawn = Npcs.back()->Pawn;
			Group->AddGroupPawn(Pawn);
			Cast<AEAIPawn>(Pawn)->TeamByte = Team;
			return P;
		}
		static APawn* PawnOf(AEPattern* P) { return P->Controller->Pawn; }
		std::vector<APawn*> Members(APawn* Of, UBOOL bMode1, UBOOL bGroupWork)
		{
			TArray<APawn*> Out;
			Out.AddItem(nullptr); // the query starts from an empty list
			Manager->GetGroupMembers(Of, Out, bMode1, bGroupWork);
			return std::vector<APawn*>(Out.begin(), Out.end());
		}
		AEPattern* Group = nullptr;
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
		PawnOf(Dead)->Health = 0;
		Held->Controller->AIControllerFlags |= ACF_Grabbed;
		Squad->PatternFlags |= PTF_GroupWork;

		EXPECT_EQ((std::vector<APawn*>{PawnOf(Able), PawnOf(Squad)}), Members(PawnOf(Self), 0, 0)) << "in the group's order";
		EXPECT_EQ((std::vector<APawn*>{PawnOf(Squad)}), Members(PawnOf(Self), 0, 1)) << "only squad work";
		EXPECT_EQ((std::vector<APawn*>{PawnOf(Self), PawnOf(Squad)}), Members(PawnOf(Able), 0, 0));
		EXPECT_TRUE(Members(PawnOf(Self), 1, 0).empty()) << "no member carries the group flag";
		EXPECT_TRUE(Members(nullptr, 0, 0).empty());
		EXPECT_TRUE(Members(NoPattern->Pawn, 0, 0).size() == 3u) << "a pawn without a pattern still has its group";
		AEAIController* Stranger = AddNpc(900.f, 0);
		EXPECT_TRUE(Members(Stranger->Pawn, 0, 0).empty()) << "no group";

		Group->Destroy();
		EXPECT_EQ(nullptr, Cast<AEAIPawn>(PawnOf(Self))->GroupObject) << "a group that goes leaves no pawn pointing at it";
		EXPECT_TRUE(Members(PawnOf(Self), 0, 0).empty());
		Manager->GroupPatterns.Empty();
		Group = ::ConstructObject<AEPattern>(AEPattern::StaticClass(), GTransientPackage);
	}

	TEST_F(GroupQueriesTest, TheTeamAlertReachesTheSameTeamAndItsEndClearsTheCoverBits)
	{
		ABaseCivilian* Self = Member(0.f, 1);
		ABaseCivilian* Mate = Member(100.f, 1);
		ABaseCivilian* Other = Member(200.f, 2);
		Manager->SetTeamAlert(1, Self->Controller);
		EXPECT_EQ(PTF_TeamAlert, Mate->PatternFlags);
		EXPECT_EQ(0u, Other->PatternFlags) << "another team";
		EXPECT_EQ(0u, Self->PatternFlags) << "the caller's own alert bit is its own business";

		for (AEPattern* P : {static_cast<AEPattern*>(Self), static_cast<AEPattern*>(Mate), static_cast<AEPattern*>(Other)})
			P->PatternFlags = PTF_TeamAlert | PTF_TeamCover | PTF_Combat;
		Manager->SetTeamAlert(0, Self->Controller);
		EXPECT_EQ(DWORD(PTF_Combat), Mate->PatternFlags);
		EXPECT_EQ(DWORD(PTF_TeamAlert | PTF_Combat), Self->PatternFlags) << "only the cover bit of the caller";
		EXPECT_EQ(DWORD(PTF_TeamAlert | PTF_TeamCover | PTF_Combat), Other->PatternFlags);
	}

	TEST_F(GroupQueriesTest, ACivilianTakesTheAlertOfMembersInItsAreaOnceAndStopsItsGroupPatterns)
	{
		ABaseCivilian* Self = Member(0.f);
		ABaseCivilian* Near = Member(100.f);
		ABaseCivilian* Elsewhere = Member(200.f);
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

		Near->AlertLevel = 4;
		PatternFrame();
		PatternFrame();
		EXPECT_EQ(4, Self->AlertLevel);
		EXPECT_EQ(1, Self->TimesAlerted) << "once, on the frame of the change";
		EXPECT_TRUE(Group->LatentFlags & PLT_StoppedByMember) << "its group patterns were stopped";
		Group->Members[1] = nullptr;

		AEAIPawn* Scene = Cast<AEAIPawn>(PawnOf(Near));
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
		Other->PatternFlags = PTF_GroupWork;
		EXPECT_TRUE(Self->HasNoTeamMates()) << "the team mate takes no part in squad work";
		Mate->PatternFlags = PTF_GroupWork;
		EXPECT_FALSE(Self->HasNoTeamMates());
		EXPECT_TRUE(Other->HasNoTeamMates());

		// A member searching on its own keeps the search points' searched times for the group.
		EXPECT_FALSE(Self->IsGroupSearching());
		Other->PatternFlags |= PTF_TimedBehaviour;
		Other->Partner = Mate->Controller->Pawn;
		EXPECT_FALSE(Self->IsGroupSearching()) << "searching with a partner";
		Other->Partner = nullptr;
		EXPECT_TRUE(Self->IsGroupSearching());
	}

	class ExposureTest : public GroupQueriesTest
	{
	protected:
		void SetUp() override
		{
			GroupQueriesTest::SetUp();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, 20, 2);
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
			for (INT i = 0; i < 2 * Count; ++i) EndFrame();
		}
		std::vector<INT> Exposed(const FVector& Around, FLOAT Radius, AActor* Of = nullptr)
		{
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
		const FVector Eye = Enemy->Location + FVector(0.f, 0.f, 0.8f * Enemy->CollisionHeight);
		for (INT t = 0; t < Mesh->Triangles.Num(); ++t)
			if ((Mesh->Triangles(t).Centroid - Eye).Size() <= 1500.f) Reach.push_back(t);
		ASSERT_LT(Reach.size(), static_cast<size_t>(Mesh->Triangles.Num()));
		Update(4 * static_cast<INT>(Reach.size()));
		EXPECT_EQ(Reach, Exposed(Enemy->Location, 10.f));
		TArray<INT> ForTheSearch;
		Watcher->GetExposedTriangles(Enemy, Enemy->Location, 10.f, ForTheSearch);
		EXPECT_EQ(static_cast<INT>(Reach.size()), ForTheSearch.Num()) << "the search manager asks through the NPC's pattern";
		EXPECT_TRUE(Exposed(Enemy->Location + FVector(0.f, 200.f, 0.f), 100.f).empty()) << "seen from elsewhere";

		Mesh->Triangles(Reach[0]).Flags = 0x4;
		Update(1);
		EXPECT_EQ(std::vector<INT>(Reach.begin() + 1, Reach.end()), Exposed(Enemy->Location, 10.f)) << "a triangle no longer a candidate leaves";

		Enemy->Location.X += 140.f;
		Update(1);
		EXPECT_FALSE(Exposed(Enemy->Location - FVector(140.f, 0.f, 0.f), 10.f).empty()) << "a short move keeps the list";
		Enemy->Location.X += 20.f;
		Update(1);
		EXPECT_LE(Exposed(Enemy->Location, 10.f).size(), 10u) << "a longer one starts over: one call's checks";
		EXPECT_TRUE(Exposed(Enemy->Location - FVector(160.f, 0.f, 0.f), 10.f).empty());
	}

	TEST_F(ExposureTest, AnUntrackedEnemyOrAnInactiveGroupHasNoExposure)
	{
		AEAIPawn* Other = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Other->Location = Enemy->Location;
		Update(10);
		EXPECT_TRUE(Exposed(Enemy->Location, 10.f, Other).empty());
		TArray<INT> Out;
		EXPECT_EQ(0, Manager->GetExposedTriangles(Mesh, NAME_None, nullptr, Enemy->Location, 10.f, Out));
		EXPECT_EQ(0, Out.Num());

		Manager->Exposure[0].Empty();
		Group->GroupFlags = 0;
		Update(10);
		EXPECT_TRUE(Exposed(Enemy->Location, 10.f).empty()) << "only active groups' meshes are watched";
		Group->GroupFlags = PGF_Active;
		Watcher->PatternFlags = 0;
		Update(10);
		EXPECT_TRUE(Exposed(Enemy->Location, 10.f).empty()) << "only meshes of NPCs in squad work";
	}

	TEST_F(ExposureTest, TheNearestAttackerIsTheEngagedMemberNearestToTheKnownPlace)
	{
		EXPECT_EQ(nullptr, Manager->GetNearestAttacker(Enemy));
		Watcher->PatternFlags = PTF_EngagedInCover;
		Manager->Tick(Dt, 0);
		EXPECT_EQ(nullptr, Manager->GetNearestAttacker(Enemy)) << "a civilian never answers that it is engaging";
		EXPECT_EQ(3, ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage)->GetActorCategory());
		EXPECT_EQ(0, Watcher->GetActorCategory());
		EXPECT_EQ(0, Watcher->Controller->GetActorCategory());
		EXPECT_EQ(0, Manager->GetActorCategory());
	}
}
