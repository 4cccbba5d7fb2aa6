// How fast an NPC walks: each movement kind wants a speed fraction and
// reaches it at a rate of its own; the ordinary walks start slowly and
// wander a little around their pace, so a group does not march in step.
#pragma once

#include "core/Base/CoreTypes.h"

struct FMoveSpeedAsk
{
	// The movement kind of the request (the goal's move flag).
	INT Kind = 0;
	UBOOL bCombat = 0;
	UBOOL bHasPartner = 0;
	// Kind 2's own speed; negative: the pawn's default.
	FLOAT SpeedValue = -1.f;
	FLOAT SearchSpeed = 0.5f;
	FLOAT SearchAccel = 0.5f;
	FLOAT PawnDefault = 1.f;
	// Kind 13 walks at the pawn's own speed and rate.
	FLOAT PawnSpeed = 1.f, PawnRate = 1.f;
	UBOOL bNoRamp = 0;
	// The level's noise at this NPC's place in it, in -1..1.
	FLOAT Noise = 0.f;
	UBOOL bOverride = 0;
	FLOAT PatternSpeed = 0.f;
	UBOOL bLock = 0;
};

// The pawn's own speed fraction for a movement kind, where neither the goal
// nor the glance gives one: the run kinds (4, 6 and 14, the hurried, sneaking
// and sprinting runs) run, every other kind walks. One value for every kind
// would make either every plain walk a run or every run a walk.
FLOAT PawnDefaultMoveSpeed(INT Kind);

// The pace between a posture's walk and run speeds for a speed fraction (0 the
// walk, 1 the run): a little slower in the middle, where neither the walk's nor
// the run's stride fits the pace.
FLOAT PaceForMoveSpeed(FLOAT Fraction, FLOAT WalkSpeed, FLOAT RunSpeed);

// Moves Speed (0..1) toward the kind's wanted value for one frame; Ramp is the
// NPC's start-up ramp (0..1) of kinds 2 to 6. Kind 8 follows its path's
// corners and is the steering step's; here it walks at full speed.
void StepMoveSpeed(FLOAT& Speed, FLOAT& Ramp, const FMoveSpeedAsk& Ask, FLOAT DeltaSeconds);
