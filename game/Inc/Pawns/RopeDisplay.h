// The rappel rope as the controlled pawn shows it: five points placed each
// frame from the pawn's bones and tags, the partner's pawn in co-operative
// play and the ledge below, reeled in, swung or pulled taut by the mode the
// controller's script sets, and let go of (settling) in mode 0.
#pragma once

#include "core/Base/CoreTypes.h"

class AEPlayerController;

// The rope's display modes, set by script.
enum ERopeMode : INT
{
	ROPEMODE_LetGo = 0,
	ROPEMODE_Held = 1,
	ROPEMODE_HangStraight = 2,
	ROPEMODE_Taut = 3,
	ROPEMODE_Swing = 4,
	ROPEMODE_PullIn = 5,
};

// Whose rope it is: the player's own, or one shared with the partner (held here, or held there).
enum ERopeType : BYTE
{
	ROPETYPE_Own = 0,
	ROPETYPE_HeldByMe = 1,
	ROPETYPE_HeldByPartner = 2,
};

// Bits of the controller's RopeFlags and ActionFlags the rope reads.
enum ERopeFlags : DWORD
{
	ROPEF_NewAnchor = 0x1,
};
inline constexpr DWORD RopeActionForced = 0x10000;
inline constexpr INT RopePointCount = 5;

// One frame of the rope of Controller, DeltaTime long; nothing without a rope actor.
void appStepRope(AEPlayerController* Controller, FLOAT DeltaTime);
// The swing phase every shared rope advances: one for the whole program.
FLOAT appRopeSwingPhase();
void appSetRopeSwingPhase(FLOAT Phase);
