// One frame of NPCs walking in a skill test: each one's goal runs and its body
// moves as steered, then the AI manager ends the frame as the level has it do,
// handing out the next frame's turns.
#pragma once

#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Manager/EAIManager.h"
#include "engine/Level/Pawn.h"

#include <vector>

namespace skilltest
{
	inline void WalkFrame(AEAIManager& Manager, const std::vector<AEAIController*>& Walkers, FLOAT Dt)
	{
		for (AEAIController* C : Walkers)
		{
			C->Host->BeginFrame(Dt);
			C->ExecuteCurrentGoal();
			APawn* P = C->Pawn;
			P->Velocity = P->Acceleration.IsZero() ? FVector(0.f, 0.f, 0.f) : P->Acceleration.SafeNormal() * P->GroundSpeed;
			P->Location += P->Velocity * Dt;
		}
		Manager.PostTickAll();
		++Manager.FrameOverride;
	}
}
