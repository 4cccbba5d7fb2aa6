// The civilian's word to the others of its group, reached from bytecode: the
// enemy's place told to a guard, the call to team mates in combat, and whether
// an able NPC is left on a pawn's team.
#include "CivilianFixture.h"

#include "ai/Manager/AIManagerGroups.h"

#include <algorithm>

using namespace patterntest;

namespace
{
	class CivilianGroupTest : public civtest::CivilianNativesTest
	{
	protected:
		void SetUp() override
		{
			CivilianNativesTest::SetUp();
			Group = ::ConstructObject<AEPattern>(AEPattern::StaticClass(), GTransientPackage);
			Group->GroupFlags = PGF_Active;
			Manager->GroupPatterns.AddItem(Group);
			Group->AddGroupPawn(Npcs[0]->Pawn);
		}
		void TearDown() override
		{
			Manager->GroupPatterns.Empty();
			Group->Destroy();
			CivilianNativesTest::TearDown();
		}
		ABaseCivilian* Member(FLOAT X, BYTE Team)
		{
			ABaseCivilian* P = AddPatternNpc<ABaseCivilian>(X);
			Group->AddGroupPawn(Npcs.back()->Pawn);
			Cast<AEAIPawn>(Npcs.back()->Pawn)->TeamByte = Team;
			return P;
		}
		AEPattern* Group = nullptr;
	};

	TEST_F(CivilianGroupTest, AGuardHearsWhereTheEnemyIsAndNothingElseIsTold)
	{
		AEAIController* Guard = AddNpc(600.f);
		AEAIPawn* Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Enemy->Location = FVector(10.f, 20.f, 30.f);
		Npcs[0]->Enemy = Enemy;
		FScriptAssembler Code;
		Object(Code.Native(1683), Guard);
		Ask(Code);
		EXPECT_EQ(132, Guard->EventRecord.Code);
		EXPECT_EQ(Enemy->Location, Guard->EventRecord.Location);
		EndFrame();
		const std::vector<BYTE> Heard = Codes();
		EXPECT_NE(Heard.end(), std::find(Heard.begin(), Heard.end(), 132)) << "delivered";
		const size_t Before = Log.size();
		FScriptAssembler NotAController;
		Object(NotAController.Native(1683), Enemy);
		Ask(NotAController);
		Npcs[0]->Enemy = nullptr;
		FScriptAssembler NoEnemy;
		Object(NoEnemy.Native(1683), Guard);
		Ask(NoEnemy);
		EndFrame();
		EXPECT_EQ(Before, Log.size()) << "neither a pawn nor a civilian without an enemy tells anything";
	}

	TEST_F(CivilianGroupTest, TeamMatesInCombatAreCalledAndAnAbleOneIsFoundOnTheTeam)
	{
		Cast<AEAIPawn>(Npcs[0]->Pawn)->TeamByte = 1;
		ABaseCivilian* Fighting = Member(300.f, 1);
		ABaseCivilian* Idle = Member(400.f, 1);
		ABaseCivilian* OtherTeam = Member(500.f, 2);
		Fighting->PatternFlags |= PTF_Combat;
		OtherTeam->PatternFlags |= PTF_Combat;
		// Every event sent passes the manager's global pattern first.
		aitest::FRecordingPattern Sent;
		std::vector<aitest::FDelivered> Seen;
		Sent.Log = &Seen;
		Manager->GlobalPattern = &Sent;
		FScriptAssembler Code;
		Code.Native(1682);
		Ask(Code);
		Manager->GlobalPattern = nullptr;
		EXPECT_EQ(142, Npcs[0]->EventRecord.Code);
		EXPECT_EQ(Npcs[0]->Pawn, Npcs[0]->EventRecord.Subject);
		ASSERT_EQ(1u, Seen.size()) << "not the idle one, not the other team's";
		EXPECT_EQ(142, Seen[0].Code);
		EXPECT_EQ(Fighting->Controller, Seen[0].Receiver);
		(void)Idle;

		struct FCase
		{
			const char* Name;
			BYTE Team;
			UBOOL bHeld;
			UBOOL bExpected;
		} const Cases[] = {
			{"a team of its own", 1, 0, 1},
			{"the other team's only member, held by the player", 2, 1, 0},
			{"the other team's, free", 2, 0, 1},
		};
		for (const FCase& C : Cases)
		{
			AEAIController* Mind = C.Team == 1 ? Npcs[0] : Npcs[3];
			Mind->AIControllerFlags = C.bHeld ? (Mind->AIControllerFlags | ACF_Grabbed) : (Mind->AIControllerFlags & ~ACF_Grabbed);
			FScriptAssembler Q;
			Object(Q.Native(2282), Mind->Pawn);
			EXPECT_EQ(C.bExpected, Ask(Q) & 0xff) << C.Name;
		}
		FScriptAssembler NoPawn;
		Object(NoPawn.Native(2282), nullptr);
		EXPECT_EQ(0, Ask(NoPawn) & 0xff);
	}

	TEST_F(CivilianGroupTest, AnAreaIsClearWhenNoMemberInItStandsNear)
	{
		ABaseCivilian* Near = Member(300.f, 0);
		ABaseCivilian* Far = Member(900.f, 0);
		Near->RegionIndex = 4;
		Far->RegionIndex = 5;
		const struct
		{
			INT Region;
			UBOOL bClear;
		} Cases[] = {{4, 0}, {5, 1}, {6, 1}};
		for (const auto& C : Cases)
		{
			FScriptAssembler Code;
			Code.Native(3483).IntConst(C.Region);
			EXPECT_EQ(C.bClear, Ask(Code) & 0xff) << C.Region;
		}
	}
}
