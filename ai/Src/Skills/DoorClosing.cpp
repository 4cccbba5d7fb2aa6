// What the NPC's update does with the doors behind it: a door that refused it
// is forgotten after a while, and a door it opened is shut once it is clear of
// it, unless another NPC is in the doorway by then or a fight is on.
#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Skills/NpcDoorLink.h"

#include "core/Base/Hashes.h"
#include "engine/Level/Pawn.h"

namespace
{
	// Seconds a door that refused the NPC is remembered at all.
	constexpr FLOAT LastDoorMemory = 5.0f;
}

void AEAIController::StepDoorsLeftBehind(FLOAT DeltaSeconds)
{
	StepDoorway();
	FDoorUse& Use = DoorUse;
	if (Use.LastDoor && Use.LastDoorTime + LastDoorMemory < LevelTime()) Use.LastDoor = nullptr;
	if (!(Use.Passage & DPB_ToRelease) || !Pawn) return;
	// Still at the side it left from, the NPC would shut the door on itself: the wait runs on.
	if (!Use.UsedDoorSide.IsZero() && IsPawnAtPoint(Pawn->Location, Use.UsedDoorSide))
	{
		Use.Wait -= DeltaSeconds;
		return;
	}
	FEdgeUseTable* Table = EdgeUseTable();
	AActor* Door = Use.UsedDoor;
	if (!Table || !StepDoorClosing(Use, *Table, DeltaSeconds, (GetPatternFlags() & PMF_Combat) != 0)) return;
	if (!Door || Door->IsPendingDestroy()) return;
	if (FNpcDoorLink* Link = appNpcDoorLink(); Link && Link->IsUsable(Door))
	{
		Link->Close(Door, Pawn);
		return;
	}
	// The door's close request: it remembers who closed it.
	Door->Instigator = Pawn;
	static const FName Close(TEXT("Close"), NameAddPermanent);
	Door->RaiseEvent(Close);
}
