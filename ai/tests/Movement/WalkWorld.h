// A small level to walk in: a floor of 100-unit squares with a navigation
// mesh over it (squares can be left out, as the mesh build leaves out the
// floor under a crate), objects standing on it, a kinematic NPC pawn that
// moves at its ground speed in the direction of its acceleration, fixed
// 1/30 s steps, a seeded generator, and the AI manager's part played by the
// test: goal reports are logged and advance the goal list.
#pragma once

#include "../AiTestPawns.h"
#include "../NavMesh/NavBoxWorld.h"
#include "../NavMesh/NavMeshGrid.h"
#include "ObjectSystemFixture.h"

#include "ai/Goals/GoalExecutor.h"
#include "ai/Goals/GoalList.h"
#include "ai/Goals/GoalRegistry.h"
#include "ai/Movement/NpcMover.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Patrol/PatrolWalker.h"
#include "core/Base/Hashes.h"
#include "core/Math/Box.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace walktest
{
	// The draws of a walk test, installed as the core's random service: the
	// same seed gives the same walk on every machine.
	struct FSeededDraws
	{
		static DWORD& Seed()
		{
			static DWORD Value = 1;
			return Value;
		}
		static INT Rand()
		{
			Seed() = Seed() * 1103515245u + 12345u;
			return static_cast<INT>((Seed() >> 16) & 0x7fff);
		}
		static FLOAT Frand() { return Rand() / 32767.f; }
		static void Install(DWORD InSeed)
		{
			Seed() = InSeed;
			appSetRandomFunctions(FRandomFunctions{&Frand, &Rand});
		}
	};

	struct FGoalReport
	{
		INT Frame;
		BYTE Code;
		FName Goal;
	};

	class FWalkHost : public FMoverHost, public FGoalExecutionHost, public FPatrolHost, public FGoalListOwner
	{
	public:
		FLOAT Dt = 1.f / 30.f;
		navtest::FBoxWorld World;
		TArray<AActor*> PawnList;
		FPatrolTable Table;
		UBOOL bSearchTurn = 1;
		UBOOL bAlerted = 0;
		INT Frame = 0;
		INT Searches = 0;
		INT DestinationEvents = 0;
		std::vector<FGoalReport> Reports;
		std::vector<AActor*> Blocked;
		std::vector<std::pair<FName, FName>> PatternEvents;
		DWORD Seed = 12345;
		UEGoalList* List = nullptr;

		FLOAT GetDeltaTime() const override { return Dt; }
		UBOOL IsAlerted() const override { return bAlerted; }
		// What the pattern, the glance and the level give the walk's speed.
		UBOOL bCombat = 0;
		FLOAT SearchSpeed = 0.5f;
		FLOAT Noise = 0.f;
		void AskMoveSpeed(FMoveSpeedAsk& Ask) const override
		{
			Ask.bCombat = bCombat;
			Ask.SearchSpeed = SearchSpeed;
			Ask.Noise = Noise;
		}
		UBOOL bOnSeat = 0;
		UBOOL IsOnSeat() const override { return bOnSeat; }
		FNavWorld& GetWorld() override { return World; }
		const TArray<AActor*>& GetPawnList() const override { return PawnList; }
		UBOOL TakeSearchTurn() override
		{
			Searches += bSearchTurn;
			return bSearchTurn;
		}
		void SendBlockedEvent(AActor* Blocker) override { Blocked.push_back(Blocker); }
		void SendDestinationBlockedEvent(AActor*) override { ++DestinationEvents; }
		std::vector<std::pair<AActor*, FNpcMover*>> Movers;
		FNpcMover* MoverOf(AActor* Pawn) override
		{
			for (const auto& M : Movers)
				if (M.first == Pawn) return M.second;
			return nullptr;
		}
		void SendGoalEvent(BYTE Code, UEGoal* Goal) override { Reports.push_back({Frame, Code, Goal->GoalName}); }
		const FPatrolTable& GetPatrolTable() const override { return Table; }
		void SendPatternEvent(FName Name, FName Label) override { PatternEvents.push_back({Name, Label}); }
		INT TurnsBack = 0;
		void OnRouteTurnedBack() override { ++TurnsBack; }
		INT Rand() override
		{
			Seed = Seed * 1103515245u + 12345u;
			return static_cast<INT>((Seed >> 16) & 0x7fff);
		}
		void OnGoalChanged() override {}
		FVector GetPawnLocation() const override { return FVector(0.f, 0.f, 0.f); }

		// The level's navigation points, played by the test: with Route set, each
		// route search hands out its next step; past the last, no way is found.
		UBOOL bRoute = 0;
		std::vector<FVector> Route;
		size_t RouteSearches = 0;
		UBOOL FindRouteStep(APawn* Pawn, const FVector& Destination, FVector& Step) override
		{
			if (!bRoute) return FMoverHost::FindRouteStep(Pawn, Destination, Step);
			if (RouteSearches >= Route.size()) return 0;
			Step = Route[RouteSearches++];
			return 1;
		}

		// The enemy the hidden and set searches keep away from.
		UBOOL bEnemyKnown = 0;
		FVector EnemyAt{0.f, 0.f, 0.f};
		UBOOL GetEnemyLastKnownLocation(FVector& Out) const override
		{
			Out = EnemyAt;
			return bEnemyKnown;
		}

		// The pawn's animations, logged; a sequence's length is looked up in Lengths.
		UBOOL bAnimInstance = 1;
		std::vector<FGoalAnimPlay> Played;
		std::vector<std::pair<INT, FLOAT>> BlendedOut;
		std::vector<std::pair<FName, FLOAT>> Lengths;
		UBOOL HasAnimInstance() const override { return bAnimInstance; }
		FName PlayGoalAnim(const FGoalAnimPlay& Play) override
		{
			Played.push_back(Play);
			Playing[Play.Channel] = {static_cast<FLOAT>(Frame) * Dt, GetAnimLength(Play.Anim) / (Play.Rate > 0.f ? Play.Rate : 1.f)};
			return Play.Anim;
		}
		// Each play lasts its sequence's length at its rate, counted in frames from its start.
		std::map<INT, std::pair<FLOAT, FLOAT>> Playing;
		FLOAT GetPlayedFraction(INT Channel) const override
		{
			const auto It = Playing.find(Channel);
			if (It == Playing.end() || It->second.second <= 0.f) return 1.f;
			return (static_cast<FLOAT>(Frame) * Dt - It->second.first) / It->second.second;
		}
		UBOOL IsAnimFinished(INT Channel) const override { return GetPlayedFraction(Channel) >= 1.f - 1e-4f; }
		UBOOL bTransition = 0;
		INT TransitionChanges = 0;
		void SetTransitionRunning(UBOOL bRunning) override
		{
			TransitionChanges += bTransition != bRunning;
			bTransition = bRunning;
		}
		void BlendChannelOut(INT Channel, FLOAT Time) override { BlendedOut.push_back({Channel, Time}); }
		FLOAT GetAnimLength(FName Anim) const override
		{
			for (const auto& L : Lengths)
				if (L.first == Anim) return L.second;
			return 0.f;
		}
		// Targets with sockets: the actor, its first and its second socket.
		struct FSockets
		{
			AActor* Target;
			FVector First, Second;
		};
		std::vector<FSockets> Sockets;
		UBOOL GetTargetSockets(AActor* Target, FVector& First, FVector& Second) const override
		{
			for (const FSockets& S : Sockets)
				if (S.Target == Target)
				{
					First = S.First;
					Second = S.Second;
					return 1;
				}
			return 0;
		}
	};

	// Squares (i, j) listed in Holes are left out of the mesh, as the build leaves the floor under an obstacle.
	inline UENavMesh* NewFloorMesh(INT GX, INT GY, const std::set<std::pair<INT, INT>>& Holes)
	{
		UENavMesh* Mesh = static_cast<UENavMesh*>(UObject::ConstructObject(UENavMesh::StaticClass(), GTransientPackage));
		navtest::FillGrid(*Mesh, GX, GY);
		for (const auto& H : Holes)
		{
			const INT Square = H.second * GX + H.first;
			Mesh->Triangles(2 * Square).bEnabled = 0;
			Mesh->Triangles(2 * Square + 1).bEnabled = 0;
		}
		Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
		Mesh->BuildFlagBoundaryEdges();
		return Mesh;
	}

	class WalkTest : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Npc = aitest::NewPawn(FVector(150.f, 350.f, 87.5f), 0);
			Host.PawnList.AddItem(Npc);
			Mover = new FNpcMover(Host, Npc);
			Executor = new FGoalExecutor(Host, *Mover);
			Patrol = new FPatrolWalker(Host, *Mover);
			Executor->Patrol = Patrol;
			List = static_cast<UEGoalList*>(UObject::ConstructObject(UEGoalList::StaticClass(), GTransientPackage));
			List->Init(Registry, &Host);
			Executor->GoalList = List;
			Host.List = List;
			UEGoal* Default = NewGoal(u"Idle", GOAL_Wait, 0);
			List->InsertGoal(Default);
		}
		void TearDown() override
		{
			delete Executor;
			delete Patrol;
			delete Mover;
			delete List;
			Registry.DestroyAll();
			delete Mesh;
			for (AActor* A : Owned) delete A;
			delete Npc;
		}
		void UseMesh(INT GX, INT GY, const std::set<std::pair<INT, INT>>& Holes = {})
		{
			Mesh = NewFloorMesh(GX, GY, Holes);
			Mover->NavMesh = Mesh;
		}
		UEGoal* NewGoal(const char16_t* Name, BYTE Type, BYTE Priority)
		{
			UEGoal* G = appNewGoal(GTransientPackage, Registry);
			G->GoalName = FName(Name);
			G->GoalType = Type;
			G->Priority = Priority;
			return G;
		}
		UEGoal* MoveTo(const FVector& Where)
		{
			UEGoal* G = NewGoal(u"Walk", GOAL_MoveTo, 50);
			G->GoalLocation = Where;
			List->InsertGoal(G);
			return G;
		}
		AActor* Crate(const FVector& FloorCentre, FLOAT Radius, FLOAT Height)
		{
			AActor* A = aitest::NewCrate(FloorCentre, Radius, Height);
			Owned.push_back(A);
			Host.PawnList.AddItem(A);
			return A;
		}
		// One frame: the goal runs, the pawn moves, reports advance the list.
		void Step()
		{
			const size_t Before = Host.Reports.size();
			Executor->ExecuteCurrentGoal();
			Npc->Velocity = Npc->Acceleration.IsZero() ? FVector(0.f, 0.f, 0.f) : Npc->Acceleration.SafeNormal() * Npc->GroundSpeed;
			Npc->Location = Npc->Location + Npc->Velocity * Host.Dt;
			Track.push_back(Npc->Location);
			if (Host.Reports.size() > Before) List->AdvanceGoal();
			++Host.Frame;
		}
		// Frames until a report arrives, at most Limit.
		INT RunUntilReport(INT Limit)
		{
			const size_t Before = Host.Reports.size();
			for (INT i = 0; i < Limit; ++i)
			{
				Step();
				if (Host.Reports.size() > Before) return i + 1;
			}
			return -1;
		}
		// The least flat distance of the pawn's centre from a box, over the whole walk.
		FLOAT ClosestApproach(const FVector& Min, const FVector& Max) const
		{
			FLOAT Best = 1e10f;
			for (const FVector& P : Track)
			{
				const FLOAT DX = std::max({Min.X - P.X, 0.f, P.X - Max.X});
				const FLOAT DY = std::max({Min.Y - P.Y, 0.f, P.Y - Max.Y});
				const UBOOL bInside = P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y;
				Best = std::min(Best, bInside ? -1.f : std::sqrt(DX * DX + DY * DY));
			}
			return Best;
		}

		FWalkHost Host;
		FGoalRegistry Registry;
		APawn* Npc = nullptr;
		UENavMesh* Mesh = nullptr;
		FNpcMover* Mover = nullptr;
		FGoalExecutor* Executor = nullptr;
		FPatrolWalker* Patrol = nullptr;
		UEGoalList* List = nullptr;
		std::vector<AActor*> Owned;
		std::vector<FVector> Track;
	};
}
