// The look-around a civilian queues where it searches, reached from bytecode:
// the most open of ten ways, the glances to either side that a wall leaves
// out, their timings, the animations of the pawn's stance, the hand signal to
// a partner, and the side point of an event.
#include "CivilianWalledFixture.h"

#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "CoreTestSupport.h"
#include "core/Base/Hashes.h"

#include <string>
#include <vector>

IMPLEMENT_CLASS(UCivilianWallLevel)

using namespace patterntest;

namespace
{
	class CivilianLookAroundTest : public civtest::CivilianWalledTest
	{
	protected:
		void SetUp() override
		{
			CivilianWalledTest::SetUp();
			Body->CollisionRadius = 30.f;
			Body->CollisionHeight = 80.f;
			Civilian->DefaultGoalName = FName(TEXT("Look"));
			const TCHAR* Looks[4] = {TEXT("LookLeft"), TEXT("LookLeftArmed"), TEXT("LookRight"), TEXT("LookRightArmed")};
			for (INT i = 0; i < 4; ++i) Body->LookAnims[i] = FName(Looks[i]);
			Body->SearchAnim = FName(TEXT("Search"));
			Body->HandSignalAnim = FName(TEXT("Signal"));
		}
		// A corridor along X, HalfWidth to either side of the pawn, closed at +X when EndX is not 0.
		void Corridor(FLOAT HalfWidth, FLOAT EndX = 0.f)
		{
			Walls->Walls = {{-5000.f, HalfWidth, 5000.f, HalfWidth}, {-5000.f, -HalfWidth, 5000.f, -HalfWidth}};
			if (EndX != 0.f) Walls->Walls.push_back({EndX, -HalfWidth - 1.f, EndX, HalfWidth + 1.f});
		}
		// The goals the pattern queued, head first, the default goal left out.
		std::vector<UEGoal*> Queued() const
		{
			std::vector<UEGoal*> Out;
			for (UEGoal* G = Npcs[0]->GoalList->Head; G; G = G->NextGoal)
				if (G != Npcs[0]->GetDefaultGoal()) Out.push_back(G);
			return Out;
		}
		static std::string NameOf(const UEGoal* G) { return coretest::Narrow(*G->GoalName); }
		void Run(INT Native)
		{
			FScriptAssembler Code;
			Code.Native(Native);
			Ask(Code);
		}
	};

	TEST_F(CivilianLookAroundTest, TheMostOpenWayIsTheFirstOfTheWidestSmoothedReach)
	{
		struct FCase
		{
			const char* Name;
			INT Yaw;
			FLOAT EndX;
			FLOAT Expected;
		} const Cases[] = {
			{"both corridor ways equally open: the one reached first", 0, 0.f, 0.f},
			{"the way ahead closed: the way back", 0, 300.f, 180.f},
			{"facing back down the closed corridor: straight on", 32768, 300.f, 180.f},
		};
		for (const FCase& C : Cases)
		{
			// Wide enough that the ways 36 degrees off the corridor's reach as far as it.
			Corridor(600.f, C.EndX);
			Body->Rotation = FRotator(0, C.Yaw, 0);
			EXPECT_NEAR(C.Expected, Civilian->ChooseOpenYaw(), 0.01f) << C.Name;
		}
		// Reaches are measured from below the eyes and end at the wall met.
		Walls->Walls = {{400.f, -50.f, 400.f, 50.f}};
		EXPECT_NEAR(400.f, Civilian->MeasureOpenDistance(0.f, 1000.f), 0.5f);
		EXPECT_NEAR(1000.f, Civilian->MeasureOpenDistance(180.f, 1000.f), 0.5f);
	}

	TEST_F(CivilianLookAroundTest, AGlanceQueuesOnlyTheSidesAWallLeavesOpenAndAlwaysEndsOnTheNameTheScriptWaitsFor)
	{
		struct FCase
		{
			const char* Name;
			FLOAT HalfWidth;
			std::vector<std::string> Names;
		} const Cases[] = {
			// Of two goals of one priority the later queued goes first.
			{"a narrow corridor: both sides blocked", 60.f, {"ReachSearchAnim", "WaitBeforeTurn", "TurnTowardBaseDir"}},
			{"an open floor: both glances", 5000.f, {"WaitBeforeTurn", "TurnTowardBaseDir", "Look", "ReachSearchAnim"}},
		};
		for (const FCase& C : Cases)
		{
			Npcs[0]->GoalList->RemoveAllButDefault();
			Corridor(C.HalfWidth);
			Body->Rotation = FRotator(0, 0, 0);
			Run(3051);
			const std::vector<UEGoal*> Goals = Queued();
			ASSERT_EQ(C.Names.size(), Goals.size()) << C.Name;
			for (size_t i = 0; i < Goals.size(); ++i)
			{
				EXPECT_EQ(C.Names[i], NameOf(Goals[i])) << C.Name << " goal " << i;
				EXPECT_EQ(GOAL_Wait, Goals[i]->GoalType);
				EXPECT_EQ(11, Goals[i]->MoveFlag);
				EXPECT_EQ(11, Goals[i]->WaitFlag);
			}
			for (INT k : {0, C.Names.size() == 3 ? 1 : 0})
			{
				EXPECT_GE(Goals[k]->FloatParam1, 0.5f);
				EXPECT_LE(Goals[k]->FloatParam1, 1.48f + 1e-4f);
			}
			if (Goals.size() != 4) continue;
			// The two glances: each 1.5 to 2.3 s, facing 20 to 40 degrees off the open way, one to each side.
			const UEGoal* Sides[2] = {Goals[2], Goals[3]};
			EXPECT_EQ(30, Sides[0]->Priority);
			EXPECT_EQ(29, Sides[1]->Priority);
			for (const UEGoal* S : Sides)
			{
				EXPECT_GE(S->FloatParam1, 1.5f);
				EXPECT_LT(S->FloatParam1, 2.3f);
				const FVector Way = appFlatVector(S->FocusLocation - Body->Location).SafeNormal();
				const FLOAT Off = std::fabs(std::atan2(Way.Y, Way.X)) * 180.f / 3.14159265f;
				EXPECT_GE(Off, 19.99f);
				EXPECT_LT(Off, 40.01f);
				EXPECT_NEAR(1.f, std::fabs(S->ResumeLocation.X), 1e-3f) << "the base way to turn back to";
				EXPECT_TRUE(S->GoalFlags & 0x8);
			}
			EXPECT_LT(Sides[0]->FocusLocation.Y * Sides[1]->FocusLocation.Y, 0.f) << "one to each side";
		}
	}

	TEST_F(CivilianLookAroundTest, TheLookAroundPlaysTheSearchAnimationWhenSwitchedOnAndTheLooksOfTheStance)
	{
		struct FCase
		{
			const char* Name;
			UBOOL bSearchAnim;
			DWORD Stance;
			size_t Count;
		} const Cases[] = {
			{"switch off, plain", 0, 0, 5},
			{"switch on, plain", 1, 0, 6},
			{"switch on, weapon stance", 1, 1, 6},
		};
		for (const FCase& C : Cases)
		{
			Npcs[0]->GoalList->RemoveAllButDefault();
			Corridor(5000.f);
			Body->bSearchAnim = C.bSearchAnim;
			Npcs[0]->StanceFlags = C.Stance;
			Run(3458);
			const std::vector<UEGoal*> Goals = Queued();
			ASSERT_EQ(C.Count, Goals.size()) << C.Name;
			size_t i = 0;
			if (C.bSearchAnim)
			{
				EXPECT_EQ(GOAL_Anim, Goals[0]->GoalType);
				EXPECT_EQ(FName(TEXT("Search")), Goals[0]->Anim);
				EXPECT_EQ(32, Goals[0]->Priority);
				++i;
			}
			EXPECT_EQ("TurnTowardBaseDir", NameOf(Goals[i]));
			EXPECT_EQ(MOVE_StandWalk, Goals[i]->MoveFlag);
			// Two looks, each an animation and a wait after it; the second ends on the awaited name.
			const UEGoal* FirstLook = Goals[i + 1];
			const UEGoal* SecondWait = Goals[i + 4];
			EXPECT_EQ(GOAL_Anim, FirstLook->GoalType);
			EXPECT_EQ(30, FirstLook->Priority);
			EXPECT_EQ(GOAL_Wait, Goals[i + 2]->GoalType);
			EXPECT_EQ(29, Goals[i + 2]->Priority);
			EXPECT_EQ(28, Goals[i + 3]->Priority);
			EXPECT_EQ("ReachSearchAnim", NameOf(SecondWait));
			EXPECT_NE(FirstLook->Anim, Goals[i + 3]->Anim) << "one look to each side";
			for (const UEGoal* Look : {FirstLook, static_cast<const UEGoal*>(Goals[i + 3])})
			{
				const std::string Anim = coretest::Narrow(*Look->Anim);
				EXPECT_EQ(C.Stance != 0, Anim.find("Armed") != std::string::npos) << C.Name << ' ' << Anim;
				EXPECT_GT(Look->FloatParam2, 0.f);
				EXPECT_LE(Look->FloatParam2, 0.96f + 1e-4f);
			}
			for (const UEGoal* Wait : {static_cast<const UEGoal*>(Goals[i + 2]), SecondWait})
			{
				EXPECT_GE(Wait->FloatParam1, 0.6f);
				EXPECT_LT(Wait->FloatParam1, 1.4f);
			}
		}
	}

	TEST_F(CivilianLookAroundTest, TheHandSignalGoesToThePartnerAndNeedsOne)
	{
		FScriptAssembler Alone;
		Alone.Native(3460).IntConst(0);
		Ask(Alone);
		EXPECT_TRUE(Queued().empty()) << "nobody to signal to";
		AEAIController* Other = AddNpc(300.f);
		Civilian->Partner = Other->Pawn;
		FScriptAssembler Code;
		Code.Native(3460).IntConst(7);
		Ask(Code);
		const std::vector<UEGoal*> Goals = Queued();
		ASSERT_EQ(1u, Goals.size());
		EXPECT_EQ("HandSignal", NameOf(Goals[0]));
		EXPECT_EQ(GOAL_Anim, Goals[0]->GoalType);
		EXPECT_EQ(20, Goals[0]->Priority);
		EXPECT_EQ(FName(TEXT("Signal")), Goals[0]->Anim);
		EXPECT_EQ(Other->Pawn->Location, Goals[0]->FocusLocation);
		EXPECT_EQ(0x9u, Goals[0]->GoalFlags & 0x9u);
	}

	TEST_F(CivilianLookAroundTest, AnEventsSidePointStandsAtRightAnglesToItsSubjectOnTheSecondPointsSideAndOnTheMesh)
	{
		LayFloor();
		AEAIPawn* Subject = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		struct FCase
		{
			const char* Name;
			FVector L, M, SubjectAt;
			FVector Expected;
		} const Cases[] = {
			{"second point to the left", FVector(500, 400, 0), FVector(600, 500, 0), FVector(800, 400, 0), FVector(500, 520, 20)},
			{"second point to the right", FVector(500, 400, 0), FVector(600, 300, 0), FVector(800, 400, 0), FVector(500, 280, 20)},
			// The right angle lies past the mesh's edge at y 800, and so do the turns of the second
			// point's way by 80, 60, 40, 20, 0 and -20 degrees; -40 (5 degrees) is the first on it.
			{"the right angle off the mesh", FVector(500, 750, 0), FVector(600, 850, 0), FVector(800, 750, 0),
				FVector(500.f + 120.f * std::cos(5.f * 3.14159265f / 180.f), 750.f + 120.f * std::sin(5.f * 3.14159265f / 180.f), 20.f)},
		};
		for (const FCase& C : Cases)
		{
			FAIEvent E;
			E.Location = C.L;
			E.SecondLocation = C.M;
			Subject->Location = C.SubjectAt;
			E.Subject = Subject;
			Civilian->SetEventSidePoint(E);
			EXPECT_NEAR(C.Expected.X, E.KeptLocation.X, 0.5f) << C.Name;
			EXPECT_NEAR(C.Expected.Y, E.KeptLocation.Y, 0.5f) << C.Name;
			EXPECT_NEAR(C.Expected.Z, E.KeptLocation.Z, 0.5f) << C.Name;
		}
		FAIEvent NoSubject;
		NoSubject.KeptLocation = FVector(1, 2, 3);
		Civilian->SetEventSidePoint(NoSubject);
		EXPECT_EQ(FVector(1, 2, 3), NoSubject.KeptLocation);
	}
}
