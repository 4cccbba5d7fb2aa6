// The level's patrol routes: paths of nodes, each node with how long a
// patrolling NPC waits there, what it sends on, and the curves of the leg
// that starts at it.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/Names.h"
#include "core/Math/Vector.h"

class ULevel;

enum EPatrolPathFlags : DWORD
{
	PPF_Loop = 0x1, // a closed loop; otherwise the NPC turns back at the ends
};

enum { PATROL_LEG_VARIANTS = 3, PATROL_NODE_ANIMS = 5 };

enum EPatrolNodeAnimFlags : DWORD
{
	PNA_OneAtRandom = 0x1, // one animation drawn at random instead of the list
};

// One shape of a leg: drawn by chance (percent), sampled from its control points.
struct FPatrolLegVariant
{
	BYTE Chance = 0;
	TArray<FVector> ControlPoints;
	INT Order = 3;
	INT SampleCount = 0;
};

class AActor;

struct FPatrolNode
{
	// The node's actor, which may be moved while the level plays; none in a table made by hand.
	AActor* Actor = nullptr;
	FVector Location{0.f, 0.f, 0.f};
	FVector LookPoint{0.f, 0.f, 0.f}; // where the NPC faces while it stands here; zero: ahead
	// Whom the NPC looks at on its way to the node and while it stands there; none: ahead.
	AActor* LookActor = nullptr;
	FLOAT WaitTime = 0.f;              // -1: for ever
	UBOOL bPassThrough = 0;
	BYTE MoveFlag = 0;
	BYTE WaitPosture = 0;
	FLOAT Speed = -1.f;
	FName EventName;
	FName EventLabel;
	BYTE AnimChance = 0;
	DWORD AnimFlags = 0;
	FName Anims[PATROL_NODE_ANIMS];
	INT AnimRepeats[PATROL_NODE_ANIMS] = {0, 0, 0, 0, 0};
	FPatrolLegVariant Variants[PATROL_LEG_VARIANTS];

	// Where the node stands now: its actor's place, else where it was made.
	FVector CurrentLocation() const;
	UBOOL HasAnims() const;
};

struct FPatrolPath
{
	FName Name;
	DWORD Flags = 0;
	TArray<FPatrolNode> Nodes;
};

class FPatrolTable
{
public:
	TArray<FPatrolPath> Paths;
	// The index of the path named Name, -1 when none.
	INT Find(FName Name) const;
};

// The level's patrol table from its patrol points: one path per path name, in
// the order the names first appear in the actor list, each path's nodes in
// the order of their indices (equal indices keep their actor order).
void appBuildPatrolTable(ULevel& Level, FPatrolTable& Out);
