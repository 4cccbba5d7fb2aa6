// The idle an NPC plays and the posture a way of moving implies: an alerted NPC
// does not yawn or lean on walls, it looks around; fidgets it keeps, flagged so
// the caller can cut them short.
#pragma once

#include "core/Base/Names.h"

// What stands in for an idle animation.
struct FIdleChoice
{
	FName Anim;
	// 1: a fidget (or the plain look) that the caller may cut short.
	INT Flag = 0;
	// False when Anim is not one of the standing idles: nothing was changed.
	UBOOL bReplaced = 0;
};

// Anim is what the NPC was to play, AlertedIdle the pawn's own alerted idle,
// IdleSet the pawn's idle set number; RandomDraw a non-negative random integer.
FIdleChoice ChooseAlertedIdle(FName Anim, FName AlertedIdle, INT IdleSet, INT RandomDraw);

// Posture bits a movement kind sets: the crouch, and the controller's wary-walk bit.
struct FPostureForKind
{
	// -1 leaves the bit as it is.
	INT Crouch = -1;
	INT Wary = -1;
};
FPostureForKind PostureForKind(INT Kind);

// The lean's angle for an amount of the lean animation, positive to the right;
// 0 for an amount of 0.001 or less.
FLOAT LeanAngleFor(FLOAT Amount, UBOOL bRight);
