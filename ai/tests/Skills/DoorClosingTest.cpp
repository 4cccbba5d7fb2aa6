// The doors behind an NPC, as its update sees them each frame on a floor of
// three squares whose doorway (triangles 0 and 3) spans x = 100: the door it
// opened is shut 0.2 s after it gave the doorway back, once it is clear of the
// side it left from, unless a fight is on or another NPC holds the doorway by
// then; a door that refused it is forgotten after five seconds.
#include "../Events/AIEventFixture.h"
#include "../NavMesh/NavMeshFixture.h"
#include "SkillTestPattern.h"

#include "ai/Controller/EAIControllerHost.h"
#include "ai/NavMesh/NavMesh.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"

#include <algorithm>

namespace
{
	using aitest::AIWorldTest;

	constexpr INT DoorwayNear = 0, DoorwayFar = 3;

	class DoorClosingTest : public AIWorldTest
	{
	protected:
		void SetUp() override
		{
			AIWorldTest::SetUp();
			Mesh = navtest::NewMesh();
			navtest::FillGrid(*Mesh, 3, 1);
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
			Door = ::ConstructObject<ASkillTestPattern>(ASkillTestPattern::StaticClass(), GTransientPackage);
			Door->Location = FVector(100.f, 40.f, 0.f);
			// A door hears its events once play has begun.
			Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			Info->SetBegunPlay(1);
			Door->LevelInfo = Info;
			FNavDoorLink Link;
			Link.Door = Door;
			Link.TriangleA = DoorwayNear;
			Link.TriangleB = DoorwayFar;
			Mesh->DoorLinks.AddItem(Link);
			Clock = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
			Clock->TimeSeconds = 10.0;
		}
		void TearDown() override
		{
			for (AEAIController* C : Npcs) C->NavMesh = nullptr;
			AIWorldTest::TearDown();
			Door->Destroy();
			Info->Destroy();
			delete Mesh;
		}
		// An NPC standing at X that has just gone through the doorway and given it back.
		AEAIController* Through(FLOAT X)
		{
			AEAIController* C = AddNpc(X);
			C->EPawn->Location = FVector(X, 50.f, 60.f);
			C->NavMesh = Mesh;
			C->Level = Clock;
			FDoorUse& Use = C->DoorUse;
			Use.Triangles[0] = DoorwayNear;
			Use.Triangles[1] = DoorwayFar;
			Use.Door = Use.UsedDoor = Door;
			Use.UsedDoorSide = FVector(50.f, 50.f, 0.f);
			FEdgeUseTable* Table = C->EdgeUseTable();
			EXPECT_TRUE(ClaimDoorway(*Table, C->MarkedEdge, Use));
			ReleaseDoor(*Table, C->MarkedEdge, Use);
			return C;
		}
		INT Closes() const { return static_cast<INT>(std::count(Door->Events.begin(), Door->Events.end(), "Close")); }

		UENavMesh* Mesh = nullptr;
		ASkillTestPattern* Door = nullptr;
		ULevel* Clock = nullptr;
		ALevelInfo* Info = nullptr;
	};

	TEST_F(DoorClosingTest, ADoorLeftBehindIsShutOnceTheNpcIsClearOfItUnlessSomethingElseComesFirst)
	{
		const struct { const char* What; FLOAT X; DWORD PatternFlags; UBOOL bOtherInDoorway; INT Closes; UBOOL bStillToClose; } Cases[] = {
			{"clear of the door", 250.f, 0, 0, 1, 0},
			{"still at the side it left from", 60.f, 0, 0, 0, 1},
			{"in a fight", 250.f, PMF_Combat, 0, 0, 1},
			{"another NPC in the doorway by then", 250.f, 0, 1, 0, 0},
		};
		for (const auto& Case : Cases)
		{
			Door->Events.clear();
			Door->Instigator = nullptr;
			AEAIController* C = Through(Case.X);
			PatternOf(C).Mode = Case.PatternFlags;
			FMarkedEdge Theirs;
			if (Case.bOtherInDoorway)
			{
				ASSERT_TRUE(ClaimDoorway(*C->EdgeUseTable(), Theirs, C->DoorUse));
			}
			// Nothing before the fifth of a second is up.
			C->StepDoorsLeftBehind(0.1f);
			EXPECT_EQ(Closes(), 0) << Case.What;
			for (INT F = 0; F < 5; ++F) C->StepDoorsLeftBehind(0.1f);
			EXPECT_EQ(Closes(), Case.Closes) << Case.What;
			if (Case.Closes)
			{
				EXPECT_EQ(Door->Instigator, C->Pawn) << Case.What << ": the door knows who shut it";
			}
			EXPECT_EQ((C->DoorUse.Passage & DPB_ToRelease) != 0, Case.bStillToClose) << Case.What;
			C->EdgeUseTable()->Release(Theirs);
		}
	}

	TEST_F(DoorClosingTest, TheUpdateShutsTheDoorAndForgetsARefusingDoorAfterFiveSeconds)
	{
		AEAIController* C = Through(250.f);
		C->Host = new FEAIControllerHost(*C, nullptr);
		C->DoorUse.LastDoor = Door;
		C->DoorUse.LastDoorTime = 10.f;
		const struct { FLOAT Time; UBOOL bRemembered; } Steps[] = {{10.1f, 1}, {14.9f, 1}, {15.1f, 0}};
		for (const auto& Step : Steps)
		{
			Clock->TimeSeconds = Step.Time;
			C->Tick(0.1f, 0);
			EXPECT_EQ(C->DoorUse.LastDoor != nullptr, Step.bRemembered) << Step.Time;
		}
		EXPECT_EQ(Closes(), 1) << "three updates take the fifth of a second";
	}
}
