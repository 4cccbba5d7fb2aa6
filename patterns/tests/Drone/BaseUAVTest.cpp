// A drone's beliefs and alarm: where it thinks its enemy is, by what the
// record says of the sight, and who of its group hears that it spotted him.
#include "PatternFixture.h"

#include "patterns/Drone/BaseUAV.h"

#include "ai/Manager/ReactionActors.h"

#include "ai/Controller/EAIControllerHost.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeTables.h"
#include "core/Object/UnFunction.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

using namespace patterntest;

namespace
{
	// Tests run in a group the base fixture has already marked active and given to the manager. A
	// test that needs listeners adds them with Member; one that needs a lone drone uses
	// AddPatternNpc and stays out of the group.
	class BaseUAVTest : public GroupPatternTest
	{
	protected:
		// The pawn is taken from the back of Npcs, so the join must directly follow AddPatternNpc:
		// another NPC added in between would be enrolled in its place.
		template <class T> T* Member(FLOAT X)
		{
			T* P = AddPatternNpc<T>(X);
			Group->AddGroupPawn(Npcs.back()->Pawn);
			P->PatternFlags |= PTF_GroupWork;
			return P;
		}
	};

	TEST_F(BaseUAVTest, TheBelievedEnemyPositionFollowsTheSight)
	{
		ABaseUAV* Drone = AddPatternNpc<ABaseUAV>(0.f);
		AEAIController* Enemy = AddNpc(500.f, 0);
		Enemy->Pawn->Location = FVector(500.f, 40.f, 0.f);
		AEAIController* Mind = Drone->Controller;
		// A host is made just when the controller has none, so one already there is not replaced,
		// and the knowledge record is asked for after that.
		if (!Mind->Host) Mind->Host = new FEAIControllerHost(*Mind, nullptr);
		FNpcKnowledge* K = Mind->Knowledge();
		ASSERT_NE(K, nullptr);
		// The odd starting value shows that a refused query leaves the caller's vector as it was.
		FVector Out(1.f, 2.f, 3.f);
		EXPECT_FALSE(Drone->GetEnemyPosition(Out)) << "no enemy record";
		EXPECT_EQ(Out, FVector(1.f, 2.f, 3.f));
		K->AddKnownActor(Enemy->Pawn);
		const INT Index = K->FindKnownActor(Enemy->Pawn);
		ASSERT_GE(Index, 0);
		K->EnemyIndex = Index;
		// The remembered place differs from the pawn's real one at (500, 40, 0), so the answer
		// tells which of the two was used.
		K->KnownActors(Index).LastKnownLocation = FVector(100.f, 0.f, 0.f);
		// Visible alone is not enough for the real position: with no flag or KF_Visible the drone
		// answers (100, 0, 0), with either of the last two flags (500, 40, 0).
		const struct { DWORD Flags; bool bTrue; } Cases[] = {
			{0, false}, {KF_Visible, false}, {KF_SeenThisCycle, true}, {KF_LastKnownInSight, true},
		};
		for (const auto& C : Cases)
		{
			K->KnownActors(Index).KnownFlags = C.Flags;
			ASSERT_TRUE(Drone->GetEnemyPosition(Out));
			EXPECT_EQ(Out, C.bTrue ? Enemy->Pawn->Location : FVector(100.f, 0.f, 0.f)) << C.Flags;
		}
		// Num() is one past the last record, the smallest index that is out of range at the top.
		K->EnemyIndex = K->KnownActors.Num();
		Out = FVector(1.f, 2.f, 3.f);
		EXPECT_FALSE(Drone->GetEnemyPosition(Out)) << "a stale index";
		EXPECT_EQ(Out, FVector(1.f, 2.f, 3.f));
	}

	TEST_F(BaseUAVTest, TheAlarmReachesTheGroupButNotWhoFightsAlready)
	{
		ABaseUAV* Drone = Member<ABaseUAV>(0.f);
		ABasePattern* Calm = Member<ABasePattern>(200.f);
		ABasePattern* Fighting = Member<ABasePattern>(300.f);
		ABasePattern* Dead = Member<ABasePattern>(400.f);
		Fighting->PatternFlags |= PTF_Combat;
		Dead->Controller->Pawn->Health = 0;
		AEAIController* Enemy = AddNpc(900.f, 0);
		EXPECT_EQ(Drone->AlarmGroup(nullptr), 0) << "nobody to name";
		// Of three other members one counts: Fighting is skipped for PTF_Combat, Dead for its
		// health of 0, and the drone does not count itself.
		EXPECT_EQ(Drone->AlarmGroup(Enemy->Pawn), 1);
		EXPECT_EQ(Calm->Controller->EventRecord.Code, AIEVENT_EnemySpotted);
		EXPECT_EQ(Calm->Controller->EventRecord.Subject, Enemy->Pawn);
		EXPECT_EQ(Calm->Controller->EventRecord.Other, Drone->Controller);
		EXPECT_NE(Fighting->Controller->EventRecord.Code, AIEVENT_EnemySpotted);
	}

	TEST_F(BaseUAVTest, ScriptRaisesTheAlarmByIndex)
	{
		appRegisterNativePlaceholders();
		for (INT Index : {3050, 3058})
			EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
		ABaseUAV* Drone = Member<ABaseUAV>(0.f);
		ABasePattern* Calm = Member<ABasePattern>(200.f);
		AEAIController* Enemy = AddNpc(900.f, 0);
		// The enemy, then none: only the first names someone to hunt.
		const struct { UObject* Enemy; bool bTold; } Cases[] = {{nullptr, false}, {Enemy->Pawn, true}};
		for (const auto& C : Cases)
		{
			// The record is wiped before each round, so a code found afterwards comes from this
			// round's call.
			Calm->Controller->EventRecord = FAIEvent();
			FScriptAssembler Code;
			Code.Native(3058);
			if (C.Enemy) Code.Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(C.Enemy)));
			else Code.Token(EX_NoObject);
			Code.EndParms();
			BYTE Scratch[16] = {};
			FScriptFrame Frame(nullptr, Drone, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Drone, Scratch);
			ASSERT_FALSE(Frame.Halted);
			EXPECT_EQ(Calm->Controller->EventRecord.Code == AIEVENT_EnemySpotted, C.bTold);
		}
	}
}

namespace
{
	// A reaction actor's scene is played by a pattern: its members are the pattern's.
	TEST_F(BaseUAVTest, AReactionSceneTakesItsNpcIntoThePatternsMembersAndLetsItGo)
	{
		ASSERT_NE(appReactionPatternLink(), nullptr) << "the pattern code installs the scene link";
		AESRA* Spot = ::ConstructObject<AESRA>(AESRA::StaticClass(), GTransientPackage);
		AEPattern* Scene = ::ConstructObject<AEPattern>(AEPattern::StaticClass(), GTransientPackage);
		Spot->ReactionPattern = Scene;
		Spot->LastEndTime = -10.f;
		ABasePattern* Idle = Member<ABasePattern>(100.f);
		AEAIController* C = Idle->Controller;
		ASSERT_TRUE(Spot->Assign(C, nullptr));
		EXPECT_EQ(Scene->Members[1], C);
		ASSERT_TRUE(Spot->Begin());
		// Set by hand, so that the null found after End() shows End() clearing it.
		C->ActiveReaction = Spot;
		ASSERT_TRUE(Spot->End());
		EXPECT_EQ(C->ActiveReaction, nullptr);
		EXPECT_EQ(Spot->SRAFlags & SRAF_Active, 0u);
		// The scene was made outside AddPatternNpc and is not in OwnPatterns, so the fixture's
		// teardown does not destroy it.
		Scene->Destroy();
	}
}
