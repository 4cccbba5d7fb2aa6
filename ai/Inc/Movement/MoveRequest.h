// What a walking NPC is asked to do this frame: the move request the goals
// hand to the path following, and the steering request it hands on.
#pragma once

#include "core/Math/Vector.h"

// Answers of a move.
enum EMoveResult : INT
{
	MR_Moving = 0,
	MR_Arrived = 1,
	MR_Failed = 2,
};

// Movement kinds beyond the goals' move modes: run kinds and the alerted walk.
enum EMoveKind : BYTE
{
	MK_None = 0,
	MK_Walk = 1,
	MK_Patrol = 2,
	MK_Hurry = 3,
	MK_Run = 4,
	MK_Sneak = 5,
	MK_SneakRun = 6,
	MK_Jog = 7,
	MK_CrouchWalk = 9,
	MK_CrouchJog = 10,
	MK_Alerted = 11,
	MK_Sprint = 14,
};

struct FMoveRequest
{
	FVector Destination{0.f, 0.f, 0.f};
	BYTE MoveKind = MK_None;
	UBOOL bAvoidMarked = 0; // corridor search that avoids the marked triangles
	UBOOL bBackward = 0;
	UBOOL bHidden = 0;      // corridor search that keeps out of the enemy's sight
	FLOAT SpeedValue = -1.f;
	FVector Direction{0.f, 0.f, 0.f};
	UBOOL bAllowStop = 1;
	UBOOL bSetSearch = 0;
};

struct FSteerRequest
{
	FVector Target{0.f, 0.f, 0.f};
	BYTE MoveKind = MK_None;
	UBOOL bIntermediate = 0; // a corner of the corridor, not the destination
	FVector Destination{0.f, 0.f, 0.f}; // where the walk ends; zero: at the target
	UBOOL bBackward = 0;
	FLOAT SpeedValue = -1.f;
	FVector Direction{0.f, 0.f, 0.f};
	UBOOL bAllowStop = 1;
};
