// The locomotion parameter records a character's locomotion type fills: the
// idle and move animations of both postures with their speeds, transitions,
// two animation groups with their coefficients and the turns; the per-type
// source names they are filled from, and the alternate set that overrides them.
#pragma once

#include "core/Base/Names.h"

struct FLocomotionRecord
{
	FName Idle, CrouchIdle, Move, CrouchMove;
	FLOAT Speed = 0.f, CrouchSpeed = 0.f;
	FName Transitions[2];
	FName GroupA[4];
	FLOAT CoeffA[4] = {};
	FName GroupB[4];
	FLOAT CoeffB[4] = {};
	FName Turns[5];
	FName Extra;

	void Reset() { *this = FLocomotionRecord(); }
};

// One record type's source names; each type has one without and one with a flashlight out.
struct FLocomotionTypeAnims
{
	FName Idle, CrouchIdle, Move, CrouchMove;
	FName Transitions[2];
	FName GroupA[4], GroupB[4];
	FName Turns[5];
	FName Extra;
};

// Ten names and four speeds that replace the records' words where they are set:
// names 0-3 the current set's idles and transitions, 4-5 its moves (speeds 0-1),
// 6-7 the secondary set's moves (speeds 2-3), 8-9 its transitions.
struct FAltLocomotionSet
{
	FName Names[10];
	FLOAT Speeds[4] = {};
};

enum
{
	LOCOMOTION_RECORD_TYPES = 12,
	LOCOMOTION_TYPES = 14,
};
