// New pairs for a group behaviour: at the switch to it, the AI manager's
// partner search binds the pattern to a group member waiting in the group
// state with the same key (the pattern leads it) or to an idle one (the
// pattern follows it, or hands it its behaviours), on the same mesh area only.
#include "PatternFixture.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <vector>

// A pattern that keeps the codes of the events delivered to it.
class APatternPairProbe : public AEPattern
{
	DECLARE_CLASS(APatternPairProbe, AEPattern, 0, PatternTest)
public:
	std::vector<INT> Heard;
	void HandleEvent(FAIEvent& Event) override { Heard.push_back(Event.Code); }
};
IMPLEMENT_CLASS(APatternPairProbe)

namespace patternpairing
{
	const FName GroupBehaviour(TEXT("s_PGroup"));
	const FName FollowBehaviour(TEXT("s_PFollow"));
	const FName HandoverBehaviour(TEXT("s_PHandover"));
	const FName LookBehaviour(TEXT("s_PLook"));
	const FName IdleState(TEXT("s_Default"));

	class PatternPairingTest : public patterntest::GroupPatternTest
	{
	protected:
		void SetUp() override
		{
			patterntest::GroupPatternTest::SetUp();
			// Triangles 0 and 1 are area 0, 2 and 3 area 1.
			Mesh = patterntest::MakeTwoAreaMesh();
			Own = Add(20.f);
			Mate = Add(80.f);
		}
		APatternPairProbe* Add(FLOAT X)
		{
			APatternPairProbe* P = AddPatternNpc<APatternPairProbe>(X);
			P->GroupState = GroupBehaviour;
			P->FollowState = FollowBehaviour;
			P->HandoverState = HandoverBehaviour;
			P->Controller->NavMesh = Mesh;
			P->Controller->PawnTriangle = 0;
			Group->AddGroupPawn(P->GetPawn());
			return P;
		}
		// The mate stands in State (the idle state by an empty switch).
		void Stand(APatternPairProbe* P, FName State)
		{
			if (State == IdleState) P->NextBehaviour(0);
			else P->GotoStateAndLabel(State, NAME_None, 0);
		}
		void SwitchTo(FName State)
		{
			FAIEvent E = Event(90, FVector(50.f, 50.f, 0.f));
			Own->QueueBehaviour(State, FName(TEXT("Begin")), E, -1, 0);
			Own->NextBehaviour(1);
			EndFrame();
		}

		UENavMesh* Mesh = nullptr;
		APatternPairProbe* Own = nullptr;
		APatternPairProbe* Mate = nullptr;
	};

	enum EPairing : BYTE
	{
		None,
		// The pattern leads the mate that waited for it, and turns to its following behaviour.
		Leads,
		// The pattern follows the idle mate and plays its group behaviour; the mate hears it joined.
		Follows,
		// The idle mate takes over the pattern's behaviours.
		HandsOver,
	};

	struct FPairCase
	{
		const char* What;
		FName Request;
		FName MateState;
		INT MateKey;
		INT MateTriangle;
		DWORD OwnFlags;
		EPairing Expected;
	};

	TEST_F(PatternPairingTest, TheSwitchToAGroupBehaviourPairsWithAMemberOfTheArea)
	{
		const FPairCase Cases[] = {
			{"a member waiting in the group state with the same key follows", GroupBehaviour, GroupBehaviour, 0, 1, 0, Leads},
			{"a member waiting with another key is left", GroupBehaviour, GroupBehaviour, 3, 1, 0, None},
			{"an idle member is followed", GroupBehaviour, IdleState, 0, 1, 0, Follows},
			{"an idle member takes over from a pattern that hands over", GroupBehaviour, IdleState, 0, 1, PTF_LeadsJoint, HandsOver},
			{"an idle member of another area is left", GroupBehaviour, IdleState, 0, 2, 0, None},
			{"a member busy with something else is left", GroupBehaviour, LookBehaviour, 0, 1, 0, None},
			{"a behaviour of another state pairs with nobody", LookBehaviour, IdleState, 0, 1, 0, None},
		};
		for (const FPairCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			for (APatternPairProbe* P : {Own, Mate})
			{
				P->Partner = P->Leader = P->FormerFollowerPawn = P->FormerLeaderPawn = nullptr;
				P->EventQueue.Empty();
				P->CurrentSerial = -1;
				P->SwitchFlags = 0;
				P->Heard.clear();
			}
			Own->PatternFlags = C.OwnFlags;
			Mate->PairKey = C.MateKey;
			Mate->Controller->PawnTriangle = C.MateTriangle;
			Stand(Mate, C.MateState);
			SwitchTo(C.Request);
			APawn* OwnPawn = Own->GetPawn();
			APawn* MatePawn = Mate->GetPawn();
			switch (C.Expected)
			{
			case None:
				EXPECT_EQ(Own->Partner, nullptr);
				EXPECT_EQ(Own->Leader, nullptr);
				EXPECT_EQ(Mate->Partner, nullptr);
				EXPECT_EQ(Mate->Leader, nullptr);
				EXPECT_EQ(Own->CurrentBehaviour.State, C.Request);
				break;
			case Leads:
				EXPECT_EQ(Own->Partner, MatePawn);
				EXPECT_EQ(Mate->Leader, OwnPawn);
				EXPECT_TRUE(Mate->SwitchFlags & 0x4) << "the new follower waits for its leader";
				EXPECT_EQ(Own->CurrentBehaviour.State, FollowBehaviour);
				EXPECT_EQ(Own->CurrentBehaviour.Event.Other, MatePawn);
				break;
			case Follows:
				EXPECT_EQ(Own->Leader, MatePawn);
				EXPECT_EQ(Mate->Partner, OwnPawn);
				EXPECT_TRUE(Own->SwitchFlags & 0x4) << "the new follower waits for its leader";
				EXPECT_EQ(Own->CurrentBehaviour.State, GroupBehaviour);
				EXPECT_EQ(Mate->Heard, std::vector<INT>{188}) << "its leader hears it joined";
				break;
			case HandsOver:
				EXPECT_EQ(Own->Partner, nullptr);
				EXPECT_EQ(Own->FormerFollowerPawn, MatePawn);
				EXPECT_EQ(Mate->FormerLeaderPawn, OwnPawn);
				EXPECT_EQ(Mate->Leader, nullptr);
				ASSERT_EQ(Mate->EventQueue.Num(), 1);
				EXPECT_EQ(Mate->EventQueue(0).Event.Code, 90) << "the member took the behaviour";
				EXPECT_EQ(Own->CurrentBehaviour.State, HandoverBehaviour);
				EXPECT_EQ(Mate->Heard, std::vector<INT>{189});
				break;
			}
		}
	}

	TEST_F(PatternPairingTest, APatternWithoutStateCodeIsInTheStateOfItsBranch)
	{
		EXPECT_FALSE(Mate->IsInPatternState(IdleState)) << "no branch yet";
		Stand(Mate, IdleState);
		EXPECT_TRUE(Mate->IsInPatternState(IdleState));
		EXPECT_FALSE(Mate->IsInPatternState(GroupBehaviour));
		EXPECT_FALSE(Mate->IsInPatternState(NAME_None));
	}

	// A pattern class that lets its holding NPC hurry through a swap of places.
	class FHurryingPattern : public FAIEventPattern
	{
	public:
		INT ReservedQuery() const override { return 1; }
	};

	TEST_F(PatternPairingTest, TheControllerAsksItsPatternWhetherAHoldingSwapMayHurry)
	{
		FHurryingPattern Hurrying;
		AEAIController* Mind = Own->Controller;
		struct FCase
		{
			const char* What;
			FAIEventPattern* Pattern;
			UBOOL bHurries;
		};
		const FCase Cases[] = {
			{"the base pattern keeps to the normal pace", Own, 0},
			{"a pattern that agrees", &Hurrying, 1},
			{"no pattern", nullptr, 0},
		};
		for (const FCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Mind->Pattern = C.Pattern;
			EXPECT_EQ(Mind->PatternAllowsHeldPair(), C.bHurries);
		}
		Mind->Pattern = Own;
	}
}
