// A civilian NPC whose level is the test level of thin walls and lit boxes,
// with a threat at hand and, when asked, a floor of 10 x 8 squares of 100
// units under it.
#pragma once

#include "CivilianFixture.h"
#include "CivilianWallLevel.h"

#include "NavMesh/NavMeshGrid.h"
#include "ai/NavMesh/NavMesh.h"

namespace civtest
{
	class CivilianWalledTest : public CivilianNativesTest
	{
	protected:
		void SetUp() override
		{
			CivilianNativesTest::SetUp();
			Walls = ::ConstructObject<UCivilianWallLevel>(UCivilianWallLevel::StaticClass(), GTransientPackage);
			Walls->AddToRootSet();
			Walls->WallActor = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Body = Cast<AEAIPawn>(Npcs[0]->Pawn);
			Body->Level = Walls;
			Body->CollisionHeight = 0.f;
			Civilian->Level = Walls;
			Threat = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		}
		void TearDown() override
		{
			Walls->RemoveFromRootSet();
			CivilianNativesTest::TearDown();
		}
		void LayFloor()
		{
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, 10, 8);
			Npcs[0]->NavMesh = Mesh;
		}
		// A second NPC, a player pawn it controls, and a mesh neither walks.
		void AddMate()
		{
			OtherMesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			Mate = AddNpc(300.f, 0);
			Player = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Player->ActorFlags2 |= AF2_IsPlayerPawn;
			Player->Controller = Mate;
		}
		void Stand(const FVector& At)
		{
			Body->Location = At;
			Npcs[0]->PawnTriangle = -1;
		}
		UENavMesh* Mesh = nullptr;
		UCivilianWallLevel* Walls = nullptr;
		AEAIPawn* Body = nullptr;
		AEAIPawn* Threat = nullptr;
		UENavMesh* OtherMesh = nullptr;
		AEAIController* Mate = nullptr;
		AEAIPawn* Player = nullptr;
	};
}
