// AEPatrolNode: a node of a patrol path placed in a level. Its location is
// where the patrolling NPC walks to, its facing the way it looks while it
// waits there; the node names its path and its place on it, how long the NPC
// waits, whether it walks on through, and the pattern event it sends.
#pragma once

#include "engine/Level/SmallActors.h"

class ULevel;
class FPatrolTable;

class AEPatrolNode : public AKeypoint
{
	DECLARE_CLASS(AEPatrolNode, AKeypoint, 0, Tessera)
	void StaticConstructor();

public:
	// The path this node belongs to (a patrol goal's Tag names it) and the node's place on it.
	FName PatrolPathName;
	INT NodeIndex = 0;
	// Set on any node of a path: the path is a closed loop, else the NPC turns back at its ends.
	INT bLoopPath = 0;
	// Seconds the NPC stands here; -1 for ever.
	FLOAT WaitTime = 0.f;
	INT bPassThrough = 0;
	BYTE LegMoveFlag = 0;
	BYTE LegPosture = 0;
	FLOAT LegSpeed = -1.f;
	// The actor the NPC faces while it stands here; none: the node's own facing.
	AActor* FacingActor = nullptr;
	FName PatternEventName;
	FName PatternEventLabel;
};

// The level's patrol table from its patrol nodes: one path per path name, in
// the order the names first appear in the actor list, each path's nodes in
// the order of their indices (equal indices keep their actor order).
void appBuildPatrolTable(ULevel& Level, FPatrolTable& Out);
