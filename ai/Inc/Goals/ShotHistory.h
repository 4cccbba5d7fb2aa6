// Whether an NPC's next shot is meant to hit: not a fixed chance, but a draw
// pulled toward the NPC's last ten outcomes, so runs of hits or misses are
// damped; and whether it fires single shots or bursts, pulled the same way.
#pragma once

#include "core/Base/CoreTypes.h"

struct FShotChanceInput
{
	FLOAT Distance = 0.f;
	// How well the NPC sees the target (0..100).
	FLOAT Visibility = 100.f;
	UBOOL bBonus = 0;
	// The pattern's accuracy-bonus bit.
	UBOOL bAccuracyBonus = 0;
	// The pawn's weapon is of the single-shot kind.
	UBOOL bSingleShotKind = 0;
	FLOAT Accuracy = 0.f;
	FLOAT AccuracyMin = 0.f;
	FLOAT AccuracyMax = 1.f;
};

// The chance (0..1, more than 1 always hits) that a planned shot hits.
FLOAT appShotHitChance(const FShotChanceInput& In);

enum EFireMode : BYTE
{
	FM_Single = 0,
	FM_Burst = 2,
	FM_Reset = 3,
};

struct FShotHistory
{
	// 1 = the shot line reached the target.
	INT Shots[10] = {};
	INT Index = 0;
	INT RecentHits = 0;
	UBOOL bForceHit = 0;
	INT BurstBias = 0;

	// As after losing sight of the target: half the history hits and the next decision is a hit.
	void Reset();
	void Record(UBOOL bHit);
	// No planned hit on another NPC; a forced hit waits for a target that may be hit.
	UBOOL ShouldHit(FLOAT Chance, UBOOL bNpcTarget);
	BYTE ChooseFireMode(UBOOL bAutomatic);
};
