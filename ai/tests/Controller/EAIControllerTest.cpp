// The NPC controller: taking its pawn, the default goal, the per-frame update
// that stops early without a mesh or with a dead pawn, the perception turns
// shared among NPCs, finished goals reported and neighbours within 700 units.
#include "../Events/AIEventFixture.h"
#include "../Movement/WalkWorld.h"

#include "ai/Controller/EAIControllerHost.h"
#include "ai/NavMesh/NavMesh.h"
#include "engine/Level/Level.h"
#include "engine/World/Model.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeTables.h"
#include "core/Object/UnFunction.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace aitest;

namespace
{
	constexpr FLOAT Dt = 1.f / 30.f;

	class EAIControllerTest : public AIWorldTest
	{
	protected:
		void SetUp() override
		{
			AIWorldTest::SetUp();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
		}
		AEAIController* AddWalker(FLOAT X)
		{
			AEAIController* C = AddNpc(X);
			C->NavMesh = Mesh;
			return C;
		}
		// One frame of the level: every controller ticks, then the manager's pass.
		void Frame()
		{
			for (AEAIController* C : Npcs) C->Tick(Dt, 0);
			EndFrame();
		}
		UENavMesh* Mesh = nullptr;
	};

	TEST_F(EAIControllerTest, TakingThePawnLinksTheBodyAndStartsWithAnIdleDefaultGoal)
	{
		AEAIController* C = AddNpc(250.f);
		AEAIPawn* Body = C->EPawn;
		ASSERT_NE(Body, nullptr);
		EXPECT_EQ(C->Pawn, Body);
		EXPECT_EQ(Body->Controller, C);
		EXPECT_EQ(Body->AIController, C);
		EXPECT_EQ(Body->ControllerLink, static_cast<FNpcControllerLink*>(C));
		ASSERT_NE(C->GoalList, nullptr);
		UEGoal* Default = C->GoalList->Head;
		ASSERT_NE(Default, nullptr);
		EXPECT_EQ(Default, C->GetDefaultGoal());
		EXPECT_EQ(Default->Priority, 0);
		EXPECT_EQ(Default->GoalType, GOAL_Wait);
		EXPECT_EQ(Default->GoalLocation.X, 250.f);
		EXPECT_EQ(C->GoalList->Num(), 1);
		EXPECT_EQ(Manager->Controllers.Num(), 1);
		// A second possession of the same body prepares nothing twice.
		C->Possess(Body);
		EXPECT_EQ(C->GoalList->Head, Default);
		EXPECT_EQ(Manager->Controllers.Num(), 1);
	}

	// Each frame every controller registers again; the list may have shifted
	// under it since (one unregistered before it, or a collection closing the
	// gap of one gone), and a slot may name another controller: none is listed
	// twice, none lost, the order stays that of first registering.
	TEST_F(EAIControllerTest, RegisteringAgainAfterTheListShiftedListsEachControllerOnce)
	{
		AEAIController* A = AddNpc(100.f);
		AEAIController* B = AddNpc(300.f);
		AEAIController* C = AddNpc(500.f);
		ASSERT_EQ(Manager->Controllers.Num(), 3);
		Manager->UnregisterController(A);
		for (INT Round = 0; Round < 2; ++Round)
			for (AEAIController* Each : {C, B}) Manager->RegisterController(Each);
		ASSERT_EQ(Manager->Controllers.Num(), 2);
		EXPECT_EQ(Manager->Controllers(0), B);
		EXPECT_EQ(Manager->Controllers(1), C);
		// Taken out behind the manager's back: its old slot now holds another.
		Manager->Controllers.RemoveItem(B);
		Manager->RegisterController(B);
		Manager->RegisterController(C);
		ASSERT_EQ(Manager->Controllers.Num(), 2);
		EXPECT_EQ(Manager->Controllers(0), C);
		EXPECT_EQ(Manager->Controllers(1), B);
		Manager->RegisterController(A);
		Manager->RegisterController(A);
		ASSERT_EQ(Manager->Controllers.Num(), 3);
		EXPECT_EQ(Manager->Controllers(2), A);
	}

	// The object system's last purge destroys objects in table order: the
	// manager, whose registry deletes every goal, can go before the controller
	// whose goal list still names them.
	TEST_F(EAIControllerTest, AControllerDestroyedAfterItsManagersGoalsWentTouchesNoGoal)
	{
		AEAIController* C = AddNpc(250.f);
		ASSERT_NE(C->GoalList, nullptr);
		ASSERT_NE(C->GoalList->Head, nullptr);
		Manager->Goals.DestroyAll();
		EXPECT_EQ(Manager->Goals.Count(), 0);
		C->Destroy();
		EXPECT_EQ(C->GoalList, nullptr);
	}

	TEST_F(EAIControllerTest, WithoutAPawnInitialisingDoesNothing)
	{
		AEAIController* C = ::ConstructObject<AEAIController>(AEAIController::StaticClass(), GTransientPackage);
		C->AIManager = Manager;
		C->InitController();
		EXPECT_EQ(C->GoalList, nullptr);
		EXPECT_EQ(Manager->Controllers.Num(), 0);
		EXPECT_EQ(C->Tick(Dt, 0), 1);
		C->Destroy();
	}

	TEST_F(EAIControllerTest, TheUpdateStopsEarlyWithoutAMeshForAViewportTickOrWithADeadPawn)
	{
		struct FCase
		{
			const char* What;
			UBOOL WithMesh;
			INT TickType;
			INT Health;
			INT Turns;
		};
		const FCase Cases[] = {
			{"no mesh", 0, 0, 100, 0},
			{"viewports only", 1, 1, 100, 0},
			{"dead", 1, 0, 0, 0},
			{"alive on a mesh", 1, 0, 100, 1},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			AEAIController* C = AddNpc(0.f);
			C->NavMesh = Case.WithMesh ? Mesh : nullptr;
			C->Pawn->Health = Case.Health;
			C->EPawn->AIPawnFlags |= AIPF_EyeCacheValid;
			C->CurrentDestination = FVector(1.f, 2.f, 3.f);
			EXPECT_EQ(C->Tick(Dt, Case.TickType), 1);
			EXPECT_EQ(C->PerceptionTurns, Case.Turns);
			EXPECT_FALSE(C->EPawn->AIPawnFlags & AIPF_EyeCacheValid) << "the eyes are forgotten every frame";
			EXPECT_TRUE(C->CurrentDestination.IsZero());
			Manager->UnregisterController(C);
			EndFrame();
		}
	}

	TEST_F(EAIControllerTest, NpcsTakeTheirPerceptionTurnsOneAFrameInOrder)
	{
		AEAIController* A = AddWalker(0.f);
		AEAIController* B = AddWalker(2000.f);
		AEAIController* C = AddWalker(4000.f);
		for (INT F = 0; F < 9; ++F) Frame();
		EXPECT_EQ(A->PerceptionTurns, 3);
		EXPECT_EQ(B->PerceptionTurns, 3);
		EXPECT_EQ(C->PerceptionTurns, 3);
	}

	TEST_F(EAIControllerTest, AHeldNpcRunsNoGoalAndNoPerception)
	{
		AEAIController* A = AddWalker(0.f);
		UEGoal* Done = appNewGoal(GTransientPackage, Manager->Goals);
		Done->Priority = 20;
		Done->GoalType = GOAL_Anim;
		Done->SetFlag(GF_Done, 1);
		A->GoalList->InsertGoal(Done);
		A->AIControllerFlags |= ACF_Grabbed;
		for (INT F = 0; F < 3; ++F) Frame();
		EXPECT_EQ(A->PerceptionTurns, 0);
		EXPECT_EQ(A->GoalList->Head, Done);
		A->AIControllerFlags &= ~ACF_Grabbed;
		Frame();
		EXPECT_EQ(A->PerceptionTurns, 1);
		EXPECT_EQ(A->GoalList->Head, A->GetDefaultGoal()) << "the finished goal is reported and the list advances";
		EXPECT_EQ(A->LastGoalSucceeded, 1);
		EXPECT_EQ(A->LastGoalType, GOAL_Anim);
	}

	// While the behaviour holds a chain of goals (its chain-hold bit and a
	// running latent action), a finished goal is reported only when another
	// goal of the chain follows it; the last one waits, done, at the head.
	TEST_F(EAIControllerTest, AHeldChainReportsAFinishedGoalOnlyWhenAnotherOfItFollows)
	{
		struct FCase
		{
			const char* What;
			DWORD Behaviour;
			DWORD Latent;
			UBOOL bFollowed;
			UBOOL bReported;
		};
		const FCase Cases[] = {
			{"held, the default follows", PBF_ChainHold, PLF_LatentBusy, 0, 0},
			{"held, a goal of the chain follows", PBF_ChainHold, PLF_LatentBusy, 1, 1},
			{"no latent action", PBF_ChainHold, 0, 0, 1},
			{"no chain-hold bit", 0, PLF_LatentBusy, 0, 1},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			AEAIController* A = AddWalker(0.f);
			PatternOf(A).Behaviour = Case.Behaviour;
			PatternOf(A).Latent = Case.Latent;
			auto Finished = [&](BYTE Priority) {
				UEGoal* G = appNewGoal(GTransientPackage, Manager->Goals);
				G->Priority = Priority;
				G->GoalType = GOAL_Anim;
				G->SetFlag(GF_Done, 1);
				A->GoalList->InsertGoal(G);
				return G;
			};
			UEGoal* Next = Case.bFollowed ? Finished(10) : nullptr;
			UEGoal* Head = Finished(20);
			A->Tick(Dt, 0);
			EXPECT_EQ(A->GoalList->Head == Head, !Case.bReported);
			EXPECT_EQ(A->LastGoalSucceeded, Case.bReported);
			if (Case.bReported)
			{
				EXPECT_EQ(A->GoalList->Head, Next ? Next : A->GetDefaultGoal());
			}
			Manager->UnregisterController(A);
			Npcs.pop_back();
			A->Destroy();
		}
	}

	TEST_F(EAIControllerTest, AnIdleNpcKeepsItsDefaultGoalFrameAfterFrame)
	{
		AEAIController* A = AddWalker(0.f);
		UEGoal* Default = A->GoalList->Head;
		for (INT F = 0; F < 60; ++F) Frame();
		EXPECT_EQ(A->GoalList->Head, Default);
		EXPECT_EQ(A->GoalList->Num(), 1);
		EXPECT_TRUE(Log.empty());
	}

	TEST_F(EAIControllerTest, NeighboursAreTheOtherNpcsWithinSevenHundredUnits)
	{
		AEAIController* A = AddWalker(0.f);
		AEAIController* Near = AddWalker(699.f);
		AddWalker(700.f);
		for (INT F = 0; F < 10; ++F) Frame();  // the rebuild comes every 0.2 to 0.25 s
		ASSERT_EQ(A->Neighbours.Num(), 1);
		EXPECT_EQ(A->Neighbours(0), Near);
		EXPECT_EQ(Near->Neighbours.Num(), 2);
		// A controller that goes leaves every neighbour list.
		Near->OnDestroyActor();
		EXPECT_EQ(A->Neighbours.Num(), 0);
		EXPECT_EQ(Near->EPawn->ControllerLink, nullptr);
	}

	// Within 700 units only the NPCs whose zone this NPC's zone sees are neighbours.
	TEST_F(EAIControllerTest, NeighboursAreOnlyThoseInAZoneTheNpcsZoneSees)
	{
		ULevel* Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
		UModel* Model = ::ConstructObject<UModel>(UModel::StaticClass(), GTransientPackage);
		Level->Model = Model;
		for (INT i = 0; i < 3; ++i) Model->Zones.AddItem(FZoneProperties());
		Model->ZoneCount = 3;
		Model->Zones(1).Visibility.Add(2);
		struct FCase
		{
			BYTE Zone;
			UBOOL bNeighbour;
		};
		const FCase Cases[] = {{1, 1}, {2, 1}, {0, 0}, {200, 0}};
		AEAIController* A = AddWalker(0.f);
		A->Level = Level;
		A->Pawn->Region.ZoneNumber = 1;
		std::vector<AEAIController*> Others;
		for (const FCase& Case : Cases)
		{
			Others.push_back(AddWalker(100.f * static_cast<FLOAT>(Others.size() + 1)));
			Others.back()->Pawn->Region.ZoneNumber = Case.Zone;
		}
		A->RebuildNeighbours();
		for (size_t i = 0; i < Others.size(); ++i)
			EXPECT_EQ(A->Neighbours.FindItemIndex(Others[i]) != INDEX_NONE, Cases[i].bNeighbour) << "zone " << INT(Cases[i].Zone);
		A->Level = nullptr;
		A->Pawn->Region.ZoneNumber = 200;
		A->RebuildNeighbours();
		EXPECT_EQ(A->Neighbours.Num(), 4) << "outside a level every zone sees every other";
		Level->Model = nullptr;
		delete Model;
		delete Level;
	}

	TEST_F(EAIControllerTest, TheBodysEventsGoToTheManagerThroughTheControllersRecord)
	{
		AEAIController* A = AddWalker(0.f);
		FNpcControllerLink* Link = A->EPawn->ControllerLink;
		ASSERT_NE(Link, nullptr);
		Link->SendAIEvent(NBE_EnemySightedFar, A->Pawn, FVector(5.f, 0.f, 0.f));
		Link->SendAIEvent(NBE_Bumped, A->Pawn, FVector(6.f, 0.f, 0.f));
		ASSERT_EQ(Manager->DirectEvents.Num(), 1);
		ASSERT_EQ(Manager->PendingStimuli.Num(), 1);
		EXPECT_EQ(A->EventRecord.Code, NBE_Bumped);
		EndFrame();
		EXPECT_EQ(Codes(), (std::vector<BYTE>{NBE_EnemySightedFar, NBE_Bumped}));
		PatternOf(A).Mode = PMF_Combat;
		EXPECT_EQ(Link->GetPatternFlags(), PMF_Combat);
	}

	// A pawn of the controller on a floor mesh of 100-unit squares, moved as
	// its acceleration and ground speed say, one fixed frame at a time.
	class EAIControllerWalkTest : public EAIControllerTest
	{
	protected:
		AEAIController* AddFloorWalker(const FVector& At, const std::set<std::pair<INT, INT>>& Holes = {})
		{
			AEAIController* C = AddNpc(At.X);
			C->Pawn->Location = At;
			C->Pawn->CollisionRadius = 30.f;
			C->Pawn->CollisionHeight = 87.5f;
			C->Pawn->Physics = 1;
			// The default goal waits where the pawn stands now.
			C->GetDefaultGoal()->GoalLocation = At;
			if (!Floor) Floor = walktest::NewFloorMesh(6, 6, Holes);
			C->NavMesh = Floor;
			return C;
		}
		void WalkFrame()
		{
			for (AEAIController* C : Npcs)
			{
				C->Tick(Dt, 0);
				APawn* P = C->Pawn;
				P->Velocity = P->Acceleration.IsZero() ? FVector(0.f, 0.f, 0.f) : P->Acceleration.SafeNormal() * P->GroundSpeed;
				P->Location = P->Location + P->Velocity * Dt;
			}
			EndFrame();
		}
		void TearDown() override
		{
			EAIControllerTest::TearDown();
			delete Floor;
		}
		UENavMesh* Floor = nullptr;
	};

	// The controller's goal is run by the executors: the pawn walks to the
	// goal, the report goes through the manager, and the list falls back to the default.
	TEST_F(EAIControllerWalkTest, AMoveToGoalWalksThePawnThereAndTheListReturnsToTheDefault)
	{
		AEAIController* C = AddFloorWalker(FVector(150.f, 150.f, 87.5f));
		UEGoal* Default = C->GoalList->Head;
		UEGoal* Walk = appNewGoal(GTransientPackage, Manager->Goals);
		Walk->GoalName = FName(TEXT("Walk"));
		Walk->GoalType = GOAL_MoveTo;
		Walk->Priority = 50;
		Walk->GoalLocation = FVector(450.f, 450.f, 87.5f);
		C->GoalList->InsertGoal(Walk);
		INT Frames = 0;
		while (C->GoalList->Head != Default && Frames < 300)
		{
			WalkFrame();
			++Frames;
		}
		EXPECT_EQ(C->GoalList->Head, Default) << "after " << Frames << " frames";
		EXPECT_EQ(C->LastGoalSucceeded, 1);
		EXPECT_EQ(C->LastGoalType, GOAL_MoveTo);
		EXPECT_LT((C->Pawn->Location - FVector(450.f, 450.f, 87.5f)).Size2D(), C->Pawn->CollisionRadius);
		// 424 units at the walking pace of 150 a second take some 85 frames.
		EXPECT_GT(Frames, 80);
	}

	// The perception turn looks at the pawns the NPC knows: a visible player
	// ahead becomes fully noticed and the awareness reaches the NPC's pattern;
	// the same player behind it stays unnoticed.
	TEST_F(EAIControllerWalkTest, APlayerAheadIsNoticedThroughThePerceptionTurnAndOneBehindIsNot)
	{
		struct FCase
		{
			const char* What;
			FLOAT X;
			UBOOL bNoticed;
		};
		const FCase Cases[] = {{"ahead", 550.f, 1}, {"behind", 0.f, 0}};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			AEAIController* C = AddFloorWalker(FVector(150.f, 150.f, 87.5f));
			APawn* Player = aitest::NewPawn(FVector(Case.X, 150.f, 87.5f), 1);
			Player->PawnFlags |= PF_LocalPlayerActive;
			WalkFrame();
			FNpcKnowledge* K = C->Knowledge();
			ASSERT_NE(K, nullptr);
			K->AddKnownActor(Player);
			for (INT F = 0; F < 60; ++F) WalkFrame();
			const INT Index = K->FindKnownActor(Player);
			ASSERT_GE(Index, 0);
			EXPECT_EQ(C->GetCurrentEnemy(), Player) << "with one record the local player is the enemy";
			const BYTE Awareness = K->KnownActors(Index).Awareness;
			UBOOL Told = 0;
			for (const FDelivered& D : Log) Told |= D.Receiver == C && D.Code >= AWARE_Full && D.Code <= AWARE_Close;
			if (Case.bNoticed)
			{
				EXPECT_GE(Awareness, AWARE_Full);
				EXPECT_TRUE(Told) << "the awareness event reached the pattern";
			}
			else
			{
				EXPECT_LT(Awareness, AWARE_Low);
				EXPECT_FALSE(Told);
			}
			Manager->UnregisterController(C);
			Npcs.clear();
			C->Destroy();
			Log.clear();
			delete Player;
		}
	}

	// The level's cleanup walks every survivor's references and clears those
	// to the actors it deletes: a player pawn that goes leaves the NPC's records.
	TEST_F(EAIControllerWalkTest, APlayerPawnThatIsDeletedLeavesTheNpcsRecordsAndItsEnemy)
	{
		class FForget : public FArchive
		{
		public:
			UObject* Gone = nullptr;
			FArchive& SerializeObject(UObject*& Object) override
			{
				if (Object == Gone) Object = nullptr;
				return *this;
			}
		};
		AEAIController* C = AddFloorWalker(FVector(150.f, 150.f, 87.5f));
		APawn* Player = aitest::NewPawn(FVector(550.f, 150.f, 87.5f), 1);
		Player->PawnFlags |= PF_LocalPlayerActive;
		WalkFrame();
		C->Knowledge()->AddKnownActor(Player);
		for (INT F = 0; F < 30; ++F) WalkFrame();
		ASSERT_EQ(C->GetCurrentEnemy(), Player);
		FForget Cleanup;
		Cleanup.Gone = Player;
		C->Serialize(Cleanup);
		delete Player;
		EXPECT_EQ(C->Knowledge()->KnownActors.Num(), 0);
		EXPECT_EQ(C->GetCurrentEnemy(), nullptr);
		// The NPC goes on without touching the pawn that is gone.
		for (INT F = 0; F < 30; ++F) WalkFrame();
		EXPECT_EQ(C->GetCurrentEnemy(), nullptr);
	}

	// In a corridor one square wide a still NPC cannot be walked round: it is
	// told to move by the NPC it blocks, at most once a second.
	TEST_F(EAIControllerWalkTest, AStillNpcInANarrowWayIsToldToMoveOnceASecond)
	{
		std::set<std::pair<INT, INT>> Walls;
		for (INT i = 0; i < 6; ++i)
			for (INT j : {0, 2, 3, 4, 5}) Walls.insert({i, j});
		AEAIController* Walker = AddFloorWalker(FVector(50.f, 150.f, 87.5f), Walls);
		AEAIController* Still = AddFloorWalker(FVector(300.f, 150.f, 87.5f));
		UEGoal* Walk = appNewGoal(GTransientPackage, Manager->Goals);
		Walk->GoalName = FName(TEXT("Walk"));
		Walk->GoalType = GOAL_MoveTo;
		Walk->Priority = 50;
		Walk->GoalLocation = FVector(550.f, 150.f, 87.5f);
		Walker->GoalList->InsertGoal(Walk);
		for (INT F = 0; F < 90; ++F) WalkFrame();
		std::vector<AEAIController*> Told;
		for (const FDelivered& D : Log)
			if (D.Code == AIEVENT_Code180) Told.push_back(D.Receiver);
		ASSERT_FALSE(Told.empty());
		for (AEAIController* C : Told) EXPECT_EQ(C, Still);
		EXPECT_LE(Told.size(), 3u) << "three seconds of waiting";
		EXPECT_EQ(Still->EventRecord.Subject, Walker->Pawn);
	}

	// A wall down the fourth column of the floor with two doorways, at rows 1
	// and 4. The lower doorway opens or shuts while the NPC walks from the
	// left to the right; the switch tells the controller as the level's
	// information does, and the NPC takes the way the mesh now leaves it.
	TEST_F(EAIControllerWalkTest, ADoorSwitchedUnderTheWalkMakesTheNpcPlanItsWayAgain)
	{
		struct FCase
		{
			const char* What;
			UBOOL bLowerOpenAtFirst;
			UBOOL bUpperWay; // it goes round by the upper doorway, which the way climbs to 400 for
		};
		const FCase Cases[] = {
			{"the lower doorway shuts in front of it", 1, 1},
			{"the lower doorway opens beside its way round", 0, 0},
		};
		for (const FCase& Case : Cases)
		{
			std::set<std::pair<INT, INT>> Walls;
			for (INT j : {0, 2, 3, 5}) Walls.insert({3, j});
			if (!Case.bLowerOpenAtFirst) Walls.insert({3, 1});
			AEAIController* C = AddFloorWalker(FVector(150.f, 250.f, 87.5f), Walls);
			UEGoal* Default = C->GoalList->Head;
			UEGoal* Walk = appNewGoal(GTransientPackage, Manager->Goals);
			Walk->GoalName = FName(TEXT("Walk"));
			Walk->GoalType = GOAL_MoveTo;
			Walk->Priority = 50;
			const FVector Destination(550.f, 250.f, 87.5f);
			Walk->GoalLocation = Destination;
			C->GoalList->InsertGoal(Walk);
			for (INT F = 0; F < 10; ++F) WalkFrame();
			ASSERT_NE(C->Host->Mover.PathTriangles.Num(), 0) << Case.What << ": it walks a corridor, not straight";

			// Square (3, 1) holds triangles 18 and 19 of the 6 by 6 floor.
			const UBOOL bOpen = !Case.bLowerOpenAtFirst;
			Floor->Triangles(18).bEnabled = bOpen;
			Floor->Triangles(19).bEnabled = bOpen;
			Floor->LinkTriangles(Floor->Triangles, 1, 0, 0);
			Floor->BuildFlagBoundaryEdges();
			C->NavMeshChanged(Floor);
			ASSERT_NE(C->StatusFlags & ACS_Replan, 0u);

			FLOAT HighestY = C->Pawn->Location.Y;
			UBOOL bInShutDoorway = 0;
			INT Frames = 0;
			for (; C->GoalList->Head != Default && Frames < 400; ++Frames)
			{
				WalkFrame();
				const FVector& At = C->Pawn->Location;
				HighestY = std::max(HighestY, At.Y);
				if (!bOpen && At.X > 300.f && At.X < 400.f && At.Y > 100.f && At.Y < 200.f) bInShutDoorway = 1;
			}
			EXPECT_EQ(C->StatusFlags & ACS_Replan, 0u) << Case.What << ": the bit is read once";
			EXPECT_EQ(C->GoalList->Head, Default) << Case.What << ": it arrives after " << Frames << " frames";
			EXPECT_LT((C->Pawn->Location - Destination).Size2D(), C->Pawn->CollisionRadius) << Case.What;
			EXPECT_FALSE(bInShutDoorway) << Case.What;
			EXPECT_EQ(HighestY > 350.f, Case.bUpperWay) << Case.What << ": highest " << HighestY;

			Npcs.back()->Destroy();
			Npcs.pop_back();
			delete Floor;
			Floor = nullptr;
		}
	}

	// Goals given to the NPC go by priority or replace its default goal; a held NPC takes none.
	TEST_F(EAIControllerTest, GivenGoalsGoByPriorityOrReplaceTheDefaultAndAHeldNpcTakesNone)
	{
		struct FCase
		{
			const char* What;
			UBOOL bHeld;
			UBOOL bReplace;
			INT Goals;
			UBOOL bHeadIsNew;
		};
		const FCase Cases[] = {
			{"by priority", 0, 0, 2, 1},
			{"as the default", 0, 1, 1, 1},
			{"held, by priority", 1, 0, 1, 0},
			{"held, as the default", 1, 1, 1, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			AEAIController* C = AddWalker(0.f);
			UEGoal* Default = C->GoalList->Head;
			if (Case.bHeld) C->AIControllerFlags |= ACF_Grabbed;
			UEGoal* Given = appNewGoal(GTransientPackage, Manager->Goals);
			Given->GoalType = GOAL_MoveTo;
			Given->Priority = 20;
			C->AddGoal(Given, Case.bReplace);
			EXPECT_EQ(C->GoalList->Num(), Case.Goals);
			EXPECT_EQ(C->GoalList->Head == Given, Case.bHeadIsNew);
			if (Case.bReplace && !Case.bHeld)
			{
				EXPECT_EQ(Given->Priority, 0) << "the new default goal";
			}
			else
			{
				EXPECT_EQ(C->GetDefaultGoal(), Default);
			}
			EXPECT_TRUE(Manager->Goals.Holds(Given)) << "a goal not taken stays with the registry";
		}
	}

	// Script reaches the NPC's knowledge by native index: the record of a
	// pawn, its refresh, and the change of enemy; none of them for an actor
	// that is not a known pawn.
	class EAIControllerNativesTest : public EAIControllerWalkTest
	{
	protected:
		void SetUp() override
		{
			EAIControllerWalkTest::SetUp();
			appRegisterNativePlaceholders();
		}
		// Runs one native call on the controller with the given pawns as object arguments.
		INT Run(AEAIController* C, INT Native, std::initializer_list<UObject*> Objects, std::initializer_list<INT> Ints = {})
		{
			FScriptAssembler Code;
			Code.Native(Native);
			for (UObject* O : Objects) Code.Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(O)));
			for (INT I : Ints) Code.IntConst(I);
			Code.EndParms();
			INT Out = -7;
			FScriptFrame Frame(nullptr, C, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(C, &Out);
			EXPECT_FALSE(Frame.Halted);
			return Out;
		}
	};

	TEST_F(EAIControllerNativesTest, KnownPawnRecordsAreFoundRefreshedAndChosenAsTheEnemy)
	{
		AEAIController* C = AddFloorWalker(FVector(150.f, 150.f, 87.5f));
		APawn* Player = aitest::NewPawn(FVector(450.f, 150.f, 87.5f), 1);
		APawn* Other = aitest::NewPawn(FVector(450.f, 450.f, 87.5f), 1);
		APawn* Stranger = aitest::NewPawn(FVector(50.f, 450.f, 87.5f), 1);
		WalkFrame();
		FNpcKnowledge* K = C->Knowledge();
		ASSERT_NE(K, nullptr);
		K->AddKnownActor(Player);
		K->AddKnownActor(Other);

		for (INT Index : {1808, 2321, 2404}) EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
		EXPECT_EQ(Run(C, 2404, {Player}), 0);
		EXPECT_EQ(Run(C, 2404, {Other}), 1);
		EXPECT_EQ(Run(C, 2404, {Stranger}), -1);
		EXPECT_EQ(Run(C, 2404, {Manager}), -1) << "not a pawn";

		// Sensed: the record learns where the pawn is.
		Run(C, 1808, {Other}, {0, 1, 0});
		EXPECT_EQ(K->KnownActors(1).LastKnownLocation, appPawnTop(Other));
		Run(C, 1808, {Stranger}, {0, 1, 0});
		EXPECT_EQ(K->KnownActors.Num(), 2) << "a pawn without a record gets none";

		// The level is past its first second: the enemy may change.
		K->Enemy = Player;
		K->LastEnemyChangeTime = -2.f;
		Run(C, 2321, {Manager}, {1});
		EXPECT_EQ(K->Enemy, Player) << "not a pawn";
		Run(C, 2321, {Other}, {1});
		EXPECT_EQ(K->Enemy, Other);
		EXPECT_EQ(C->Enemy, Other) << "script sees the change at once";
		EXPECT_EQ(C->EnemyIndex, 1);

		delete Player;
		delete Other;
		delete Stranger;
	}
}
