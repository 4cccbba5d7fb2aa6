// Two NPCs trade bodies: each mind takes the other's pawn, and the group that
// listed one of them, the NPC that followed one of the bodies, the meshes
// they stood on and their default goals all follow.
#include "../Events/AIEventFixture.h"
#include "../NavMesh/NavMeshFixture.h"
#include "../Skills/SkillTestPattern.h"
#include "CoreTestSupport.h"

#include "ai/Goals/Goal.h"
#include "ai/NavMesh/NavMesh.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"

#include <algorithm>
#include <string>

namespace
{
	using aitest::AIWorldTest;

	// Fixture in which each mind shares one level and has a pattern of its own. The patterns stand
	// in the level's actor list behind the level info, so a pattern no mind holds, such as the
	// group in the first test, can still be reached through the level. Mind builds a ready NPC on
	// top of AddNpc, and a test then bends its pattern, flags or links before calling SwapPawns.
	class PawnSwapTest : public AIWorldTest
	{
	protected:
		void SetUp() override
		{
			AIWorldTest::SetUp();
			Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			Info->SetBegunPlay(1);
			Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
			Level->Actors.AddItem(Info);
		}
		void TearDown() override
		{
			// The minds let go of their patterns before these are destroyed, so none of the listed
			// controllers holds a dead pattern while the base fixture tears down. Info goes last
			// because each pattern keeps a pointer to it.
			for (AEAIController* C : Npcs) C->Pattern = nullptr;
			for (ASkillTestPattern* P : Made) P->Destroy();
			AIWorldTest::TearDown();
			Info->Destroy();
		}
		ASkillTestPattern* NewPattern()
		{
			ASkillTestPattern* P = ::ConstructObject<ASkillTestPattern>(ASkillTestPattern::StaticClass(), GTransientPackage);
			P->LevelInfo = Info;
			Level->Actors.AddItem(P);
			Made.push_back(P);
			return P;
		}
		AEAIController* Mind(FLOAT X)
		{
			AEAIController* C = AddNpc(X, 0);
			C->Level = Level;
			C->Pattern = NewPattern();
			return C;
		}
		// The cast is unchecked and holds because Mind hands out nothing but ASkillTestPattern. A
		// mind whose pattern was taken away gives null, so the result must not be followed in that
		// case.
		static ASkillTestPattern* PatternOf(AEAIController* C) { return static_cast<ASkillTestPattern*>(C->Pattern); }
		ALevelInfo* Info = nullptr;
		ULevel* Level = nullptr;
		std::vector<ASkillTestPattern*> Made;
	};

	TEST_F(PawnSwapTest, EachMindTakesTheOthersBodyAndWhatPointedAtEitherFollows)
	{
		AEAIController* A = Mind(0.f);
		AEAIController* B = Mind(100.f);
		AEAIController* Follower = Mind(200.f);
		APawn* BodyA = A->Pawn;
		APawn* BodyB = B->Pawn;
		// The follower walks behind A's body; a group lists A's mind; A and B walk as a pair.
		PatternOf(Follower)->Leader = BodyA;
		ASkillTestPattern* Group = NewPattern();
		Group->Members[0] = A;
		Group->Members[1] = Follower;
		// Both links name the other's body. Left alone, the swap would leave A partnered with the
		// body it sits in and B led by its own.
		PatternOf(A)->Partner = BodyB;
		PatternOf(B)->Leader = BodyA;
		UENavMesh* MeshA = navtest::NewMesh();
		UENavMesh* MeshB = navtest::NewMesh();
		A->NavMesh = MeshA;
		B->NavMesh = MeshB;
		A->PawnTriangle = 3;
		B->PawnTriangle = 8;
		A->StanceFlags = 0x1 | 0x4;
		B->StanceFlags = 0;
		// The goals are fetched before the swap, so that the later comparison shows they changed
		// hands and were not merely made anew.
		UEGoal* DefaultA = A->GetDefaultGoal();
		UEGoal* DefaultB = B->GetDefaultGoal();
		ASSERT_NE(DefaultA, nullptr);
		ASSERT_NE(DefaultB, nullptr);

		ASSERT_TRUE(A->SwapPawns(B));
		EXPECT_EQ(A->Pawn, BodyB);
		EXPECT_EQ(A->EPawn, BodyB);
		EXPECT_EQ(BodyB->Controller, A);
		EXPECT_EQ(B->Pawn, BodyA);
		EXPECT_EQ(BodyA->Controller, B);
		// Leader holds a pawn and Members holds controllers, so the two move in opposite senses.
		// Leader goes from BodyA to BodyB, where A's mind now sits, while the member entry goes
		// from A to B, who now drives BodyA.
		EXPECT_EQ(PatternOf(Follower)->Leader, BodyB) << "the follower keeps behind A's mind";
		EXPECT_EQ(Group->Members[0], B) << "the group keeps A's old body";
		EXPECT_EQ(Group->Members[1], Follower);
		EXPECT_EQ(PatternOf(A)->Partner, BodyA) << "a pair stays a pair";
		EXPECT_EQ(PatternOf(B)->Leader, BodyB);
		EXPECT_EQ(A->NavMesh, MeshB);
		EXPECT_EQ(B->NavMesh, MeshA);
		EXPECT_EQ(A->PawnTriangle, 8);
		EXPECT_EQ(B->PawnTriangle, 3);
		// A starts with 0x5 and B with 0. Bit 0x1 changes sides and 0x4 stays with its mind,
		// giving 0x4 and 0x1.
		EXPECT_EQ(A->StanceFlags, 0x4u) << "only the stance bit goes over";
		EXPECT_EQ(B->StanceFlags, 0x1u);
		EXPECT_EQ(A->GetDefaultGoal(), DefaultB);
		EXPECT_EQ(B->GetDefaultGoal(), DefaultA);
		// A count of exactly one catches both a missed event and one sent twice to the same
		// pattern.
		for (AEAIController* C : {A, B})
			EXPECT_EQ(std::count(PatternOf(C)->Events.begin(), PatternOf(C)->Events.end(), std::string("PostSwitchTransition")), 1);
		// The meshes are deleted by hand here, so both minds drop them first and the teardown
		// meets no dangling pointer.
		A->NavMesh = B->NavMesh = nullptr;
		delete MeshA;
		delete MeshB;
	}

	TEST_F(PawnSwapTest, NoSwapForAHeldNpcOneWithoutAPatternOrOnePairedWithAPawnWithoutOne)
	{
		enum EFault { F_Held, F_NoPattern, F_PartnerWithoutMind, F_LeaderWithoutPattern, F_Self };
		const struct { const char* What; EFault Fault; } Cases[] = {
			{"held by the player", F_Held},
			{"without a pattern", F_NoPattern},
			{"paired with a pawn nobody minds", F_PartnerWithoutMind},
			{"following an NPC without a pattern", F_LeaderWithoutPattern},
			{"with itself", F_Self},
		};
		for (const auto& Case : Cases)
		{
			// Every case gets three fresh NPCs, so a fault set in one case does not leak into the
			// next. The older ones stay in the level until the teardown.
			AEAIController* A = Mind(0.f);
			AEAIController* B = Mind(100.f);
			AEAIController* Other = Mind(200.f);
			APawn* BodyA = A->Pawn;
			switch (Case.Fault)
			{
			case F_Held: B->AIControllerFlags |= ACF_Grabbed; break;
			case F_NoPattern: B->Pattern = nullptr; break;
			// The partner's pawn loses its controller while Other still points at the pawn. The
			// link is put back at the end of the case, so that both sides agree again before the
			// teardown.
			case F_PartnerWithoutMind: Other->Pawn->Controller = nullptr; PatternOf(B)->Partner = Other->Pawn; break;
			case F_LeaderWithoutPattern: Other->Pattern = nullptr; PatternOf(A)->Leader = Other->Pawn; break;
			case F_Self: break;
			}
			// Every case but the last offers B. The last offers A to itself, with nothing else
			// wrong, so the refusal there comes from the identity alone.
			EXPECT_FALSE(A->SwapPawns(Case.Fault == F_Self ? A : B)) << Case.What;
			EXPECT_EQ(A->Pawn, BodyA) << Case.What;
			if (Case.Fault == F_PartnerWithoutMind) Other->Pawn->Controller = Other;
		}
	}
}
