// Soldiers of one active group on a floor of the test's making, each with a
// mind of its own and taking part in squad work, and the enemy they hunt.
#pragma once

#include "PatternFixture.h"

#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIControllerHost.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/NpcKnowledge.h"
#include "game/Pawns/EAIPawn.h"

namespace soldiertest
{
	class SoldierSquadTest : public patterntest::GroupPatternTest
	{
	protected:
		// A soldier of the group on Team, standing at Where on Mesh.
		ABaseSoldier* SquadSoldier(const FVector& Where, BYTE Team)
		{
			ABaseSoldier* P = AddPatternNpc<ABaseSoldier>(Where.X);
			AEAIController* C = Npcs.back();
			C->Pawn->Location = Where;
			C->NavMesh = Mesh;
			FVector Dropped;
			C->PawnTriangle = ABaseSoldier::LocateOnMesh(Mesh, NAME_None, Where, Dropped);
			C->Host = new FEAIControllerHost(*C, nullptr);
			Group->AddGroupPawn(C->Pawn);
			Cast<AEAIPawn>(C->Pawn)->TeamByte = Team;
			P->PatternFlags |= PTF_GroupWork;
			return P;
		}
		// S hunts the enemy, which it last knew at Known.
		FKnownActor& Hunts(ABaseSoldier* S, const FVector& Known)
		{
			FNpcKnowledge& K = *S->Controller->Knowledge();
			if (K.FindKnownActor(Enemy) < 0) K.AddKnownActor(Enemy);
			K.Enemy = Enemy;
			K.EnemyIndex = K.FindKnownActor(Enemy);
			K.KnownActors(K.EnemyIndex).LastKnownLocation = Known;
			S->Controller->Enemy = Enemy;
			S->Controller->EnemyIndex = K.EnemyIndex;
			return K.KnownActors(K.EnemyIndex);
		}

		UENavMesh* Mesh = nullptr;
		AEAIPawn* Enemy = nullptr;
	};
}
