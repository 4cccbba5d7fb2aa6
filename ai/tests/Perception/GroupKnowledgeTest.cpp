/*
 * Runs one FGroupKnowledge over three NPCs and a player, with a hand-filled directory and host in
 * place of a level. Refreshing an NPC's record reaches the group through the host's ShareSighting;
 * the group then updates the records of the sender's team mates, and its events and recodings go
 * to the directory, which only logs them. The tests therefore set the clock and the directory's
 * maps first, trigger a sighting, and then read both the records and the logs.
 */
#include "PerceptionFixture.h"

#include "ai/Perception/GroupKnowledge.h"

#include <map>
#include <vector>

namespace
{
	using perceptiontest::FTestHost;
	using perceptiontest::NewPawn;

	// One group of three NPCs: Alpha and Bravo form team 0, Charlie team 1.
	class FOneGroup : public FGroupDirectory
	{
	public:
		std::vector<APawn*> Pawns;
		std::map<APawn*, FNpcKnowledge*> Knowledge;
		std::map<APawn*, BYTE> Teams;
		std::map<APawn*, UBOOL> Combat;
		std::vector<std::pair<FNpcKnowledge*, FAIEventNote>> Sent;
		std::vector<FNpcKnowledge*> Recoded;
		// Only an identity to compare against: the directory is no UObject, so this pointer must
		// not be dereferenced.
		UObject* Group = reinterpret_cast<UObject*>(this);

		UObject* GroupOf(APawn*) const override { return Group; }
		void GetGroupMembers(APawn* Pawn, TArray<APawn*>& Out) const override
		{
			Out.Empty();
			// The asking pawn is left out here, whereas GetAllGroupPawns returns it too.
			for (APawn* P : Pawns)
				if (P != Pawn) Out.AddItem(P);
		}
		FNpcKnowledge* KnowledgeOf(APawn* Pawn) const override
		{
			auto It = Knowledge.find(Pawn);
			return It == Knowledge.end() ? nullptr : It->second;
		}
		// at() throws for a pawn without an entry, so each pawn put in Pawns needs its team set as
		// well; a missing Combat entry just means not in combat.
		BYTE TeamOf(APawn* Pawn) const override { return Teams.at(Pawn); }
		UBOOL InCombatMode(APawn* Pawn) const override { return Combat.count(Pawn) ? Combat.at(Pawn) : 0; }
		void GetAllGroupPawns(TArray<APawn*>& Out) const override
		{
			Out.Empty();
			for (APawn* P : Pawns) Out.AddItem(P);
		}
		// Engagement follows the Combat map too, so one entry there switches all three answers for
		// a pawn.
		UBOOL IsEngaged(APawn* Pawn) const override { return InCombatMode(Pawn); }
		UBOOL AnswersEngagement(APawn* Pawn) const override { return InCombatMode(Pawn); }
		void RecodePendingEvents(FNpcKnowledge& Member, BYTE, BYTE) override { Recoded.push_back(&Member); }
		void SendAIEvent(FNpcKnowledge& To, const FAIEventNote& Event) override { Sent.push_back({&To, Event}); }
	};

	class FSharingHost : public FTestHost
	{
	public:
		FGroupKnowledge* Group = nullptr;
		void ShareSighting(APawn* Enemy, FNpcKnowledge& Sender, UBOOL bAlreadyShared, UBOOL bForce, UBOOL bQuiet) override
		{
			// Until SetUp has linked the group, sightings shared through the host go nowhere.
			if (Group) Group->ShareSighting(Enemy, Sender, bAlreadyShared, bForce, bQuiet);
		}
	};

	class GroupKnowledgeTest : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Player = NewPawn(FVector(1000.f, 0.f, 0.f), 1);
			Group = new FGroupKnowledge(Directory, Host);
			// Closes the loop between host and group: without it a refreshed record would never
			// reach the other NPCs.
			Host.Group = Group;
			// With the player at X = 1000, Alpha stands 1000 units from him and the other two
			// about 1044, so Alpha is the nearest until a test moves somebody.
			const FVector Where[3] = {FVector(0.f, 0.f, 0.f), FVector(0.f, 300.f, 0.f), FVector(0.f, -300.f, 0.f)};
			for (INT i = 0; i < 3; ++i)
			{
				APawn* P = NewPawn(Where[i], 0);
				Npcs[i] = new FNpcKnowledge(Host, P);
				Directory.Pawns.push_back(P);
				Directory.Knowledge[P] = Npcs[i];
				Directory.Teams[P] = i == 2 ? 1 : 0;
			}
			TArray<FNpcKnowledge*> All;
			for (FNpcKnowledge* K : Npcs) All.AddItem(K);
			// Also gives each NPC its record of the player, which RecordOf depends on.
			Group->SetGlobalEnemy(Player, All);
			// An ally in every list, so that records can be refreshed as in a level.
			for (FNpcKnowledge* K : Npcs) K->AddKnownActor(Directory.Pawns[0]);
		}
		void TearDown() override
		{
			for (FNpcKnowledge* K : Npcs)
			{
				delete K->Pawn;
				delete K;
			}
			delete Group;
			delete Player;
		}
		// Valid only while the NPC knows the player: FindKnownActor gives -1 otherwise, which is
		// no index into the list.
		FKnownActor& RecordOf(INT Npc) { return Npcs[Npc]->KnownActors(Npcs[Npc]->FindKnownActor(Player)); }
		INT SpottedEventsTo(INT Npc) const
		{
			INT N = 0;
			for (const auto& S : Directory.Sent) N += S.first == Npcs[Npc] && S.second.Code == KEV_EnemySpotted;
			return N;
		}

		FSharingHost Host;
		FOneGroup Directory;
		FGroupKnowledge* Group = nullptr;
		FNpcKnowledge* Npcs[3] = {nullptr, nullptr, nullptr};
		APawn* Player = nullptr;
	};

	TEST_F(GroupKnowledgeTest, AnUntrackedPlayerIsUnknownAndAPawnIsWhereItStands)
	{
		// The location is not zero, so the zero vector expected below cannot be the pawn's own
		// position.
		APawn* Stranger = NewPawn(FVector(5.f, 6.f, 7.f), 1);
		EXPECT_EQ(Group->GetKnownLocation(Stranger), FVector(0.f, 0.f, 0.f));
		EXPECT_EQ(Group->GetLastSeenTime(Stranger), 0.f);
		EXPECT_EQ(Group->GetSightingGroup(Stranger), nullptr);
		APawn* Npc = Npcs[1]->Pawn;
		EXPECT_EQ(Group->GetKnownLocation(Npc), Npc->Location);
		EXPECT_EQ(Group->GetLastSeenTime(Npc), Host.Time);
		EXPECT_EQ(Group->GetSightingGroup(Npc), Directory.Group);
		EXPECT_EQ(Group->GetKnownLocation(nullptr), FVector(0.f, 0.f, 0.f));
		delete Stranger;
	}

	TEST_F(GroupKnowledgeTest, TheGlobalEnemyIsEveryonesEnemyAndTracked)
	{
		for (FNpcKnowledge* K : Npcs) EXPECT_EQ(K->Enemy, Player);
		EXPECT_EQ(Group->Sightings[0].Enemy, Player);
		APawn* Second = NewPawn(FVector(0.f, 0.f, 0.f), 1);
		APawn* Third = NewPawn(FVector(0.f, 0.f, 0.f), 1);
		// With no NPC listed, these calls only compete for sighting records: the player holds the
		// first, Second takes the last, and Third gets none.
		TArray<FNpcKnowledge*> None;
		Group->SetGlobalEnemy(Second, None);
		Group->SetGlobalEnemy(Third, None);
		EXPECT_EQ(Group->Sightings[1].Enemy, Second);
		EXPECT_EQ(Group->FindSighting(Third), nullptr) << "both records taken";
		delete Second;
		delete Third;
	}

	TEST_F(GroupKnowledgeTest, ASightingReachesTheTeamButNotTheOtherTeam)
	{
		Host.Time = 20.f;
		Npcs[0]->RefreshActorRecord(Player, 0, 1, 0, 0);
		EXPECT_EQ(Group->GetKnownLocation(Player), appPawnTop(Player));
		EXPECT_EQ(Group->GetLastSeenTime(Player), 20.f);
		EXPECT_EQ(RecordOf(1).LastSensedTime, 20.f);
		EXPECT_EQ(RecordOf(1).LastKnownLocation, appPawnTop(Player));
		EXPECT_EQ(SpottedEventsTo(1), 1);
		EXPECT_EQ(Directory.Sent.back().second.Other, Npcs[0]->Pawn);
		EXPECT_EQ(RecordOf(2).LastSensedTime, 0.f) << "the other team knows nothing";
		EXPECT_EQ(SpottedEventsTo(2), 0);
		// One entry, for Bravo: neither the sender nor the other team's NPC is recoded.
		ASSERT_EQ(Directory.Recoded.size(), 1u);
		EXPECT_EQ(Directory.Recoded[0], Npcs[1]);

		// Older news is refused and raises nothing.
		RecordOf(0).LastSensedTime = 15.f;
		// The sender now offers time 15 against the 20 Bravo already holds, so the event count
		// stays at 1.
		Group->ShareSighting(Player, *Npcs[0], 0, 0, 0);
		EXPECT_EQ(SpottedEventsTo(1), 1);
	}

	TEST_F(GroupKnowledgeTest, AQuietSharingUpdatesButRaisesNothing)
	{
		Host.Time = 20.f;
		Npcs[0]->RefreshActorRecord(Player, 0, 1, 0, 1);
		// The sensed refresh with its time kept shares quietly.
		RecordOf(0).LastSensedTime = 19.f;
		// Had Bravo's record held a later time, 19 would be old news; the update below shows that
		// it did not.
		Group->ShareSighting(Player, *Npcs[0], 0, 0, 1);
		EXPECT_EQ(RecordOf(1).LastSensedTime, 19.f);
		EXPECT_EQ(SpottedEventsTo(1), 0);
		EXPECT_TRUE(Directory.Recoded.empty());
	}

	TEST_F(GroupKnowledgeTest, AnAllyInCombatIsNotToldAndAnUnknownEnemyIsNotShared)
	{
		// Combat holds back only the event: Bravo's record still takes the new time.
		Directory.Combat[Npcs[1]->Pawn] = 1;
		Host.Time = 20.f;
		Npcs[0]->RefreshActorRecord(Player, 0, 1, 0, 0);
		EXPECT_EQ(RecordOf(1).LastSensedTime, 20.f);
		EXPECT_EQ(SpottedEventsTo(1), 0);
		APawn* Stranger = NewPawn(FVector(0.f, 0.f, 0.f), 1);
		Group->ShareSighting(Stranger, *Npcs[0], 0, 0, 0);
		EXPECT_EQ(Group->GetKnownLocation(Player), appPawnTop(Player)) << "the records are left alone";
		delete Stranger;
	}

	TEST_F(GroupKnowledgeTest, AnAlreadySharedSightingOnlyMovesTheTeamsLastKnownLocation)
	{
		Host.Time = 20.f;
		Npcs[0]->RefreshActorRecord(Player, 0, 1, 0, 0);
		const size_t Events = Directory.Sent.size();
		Player->Location = FVector(1200.f, 0.f, 0.f);
		// The sender's record is written by hand because ShareSighting takes only the enemy and
		// the sender, so place and time must come from the stored record.
		RecordOf(0).LastKnownLocation = appPawnTop(Player);
		RecordOf(0).LastSensedTime = 25.f;
		Group->ShareSighting(Player, *Npcs[0], 1, 0, 0);
		EXPECT_EQ(RecordOf(1).LastKnownLocation, appPawnTop(Player));
		// The sender's 25 is not passed on; only the location follows the player from X = 1000 to
		// 1200.
		EXPECT_EQ(RecordOf(1).LastSensedTime, 20.f);
		EXPECT_EQ(Directory.Sent.size(), Events);
	}

	TEST_F(GroupKnowledgeTest, TheNearestAttackerIsTheClosestEngagedTeamMember)
	{
		Host.Time = 20.f;
		Npcs[0]->RefreshActorRecord(Player, 0, 1, 0, 0);
		// GetNearestAttacker returns what the last update found, so each change of position or
		// combat state needs another update before it is read.
		Group->UpdateNearestAttackers();
		EXPECT_EQ(Group->GetNearestAttacker(Player), nullptr) << "nobody is engaged";
		Directory.Combat[Npcs[0]->Pawn] = 1;
		Directory.Combat[Npcs[1]->Pawn] = 1;
		Directory.Combat[Npcs[2]->Pawn] = 1;
		// Bravo is now 100 units from the player against Alpha's 1000.
		Npcs[1]->Pawn->Location = FVector(900.f, 0.f, 0.f);
		Group->UpdateNearestAttackers();
		EXPECT_EQ(Group->GetNearestAttacker(Player), Npcs[1]->Pawn);
		// Charlie stands at distance 0 and is engaged, so only his team can rule him out: the
		// sighting came from Alpha of team 0.
		Npcs[2]->Pawn->Location = FVector(1000.f, 0.f, 0.f);
		Group->UpdateNearestAttackers();
		EXPECT_EQ(Group->GetNearestAttacker(Player), Npcs[1]->Pawn) << "the other team does not count";
	}
}
