// The bits the player's traversal moves keep in the controller's MoveFlags and
// ActionFlags, and the bits of the "Ledge" event, as the script states read them.
#pragma once

#include "core/Base/CoreTypes.h"

enum ETraversalMoveFlags : DWORD
{
	// The edge stop found an edge (cleared by every edge-stop test).
	TMF_EdgeStop = 0x1,
	// The bar's flag 0x4, copied in the feet-up hang.
	TMF_BarFlag4 = 0x4,
	// Room ahead on a bar; room below on a ladder or pipe (also room behind on a bar, feet up).
	TMF_RoomAhead = 0x800000,
	TMF_RoomBelow = 0x1000000,
	// The grabbed element's flag 0x1 is clear.
	TMF_ElementFlag1Clear = 0x08000000,
	// The element's flag 0x8 is clear; also allows the climb-out checks.
	TMF_ElementFlag8Clear = 0x10000000,
	// The ledge's flag 0x4 is clear.
	TMF_LedgeFlag4Clear = 0x20000000,
	// Two ledges continue each other at the hands: the next hand scan reaches further.
	TMF_ReachBonus = 0x40000000,
	// The feet stand on (or step sideways onto) a pipe.
	TMF_FeetOnPipe = 0x80000000,
};

enum ETraversalActionFlags : DWORD
{
	// Ground within 10 units below the vault's landing spot.
	TAF_VaultLandingGround = 0x20,
	// The last accepted obstacle is climbed onto rather than vaulted over.
	TAF_ClimbOnto = 0x40,
	// The feet scan leaves the ledge's edge alone.
	TAF_NoLedgeEdge = 0x2000,
};

enum ELedgeEventBits : INT
{
	LEB_RoomFirst = 0x01,
	LEB_RoomSecond = 0x02,
	LEB_CornerPositive = 0x04,
	LEB_CornerNegative = 0x08,
	LEB_AwayFromCorner = 0x10,
};

// The moves the built-in content plays when no script state answers an offer.
enum ETraversalMove : BYTE
{
	TMV_None,
	TMV_Ledge,
	TMV_FeetLedge,
	TMV_HandOverHand,
	TMV_ZipLine,
	TMV_NarrowLadder,
	TMV_TopNarrowLadder,
	TMV_Pipe,
	TMV_TopPipe,
	TMV_NarrowGap,
	TMV_Beam,
};

// Bit 0x1 of APawn::LedgeEdgeFlags.
inline constexpr DWORD LEDGE_EDGE_AtEdge = 0x1;

// Bits of the pawn's first game flag word (AEPawn::PawnFlagsA) the door moves read.
inline constexpr DWORD DOOR_OnLeft = 0x1000000;
inline constexpr DWORD DOOR_Blocked = 0x2000000;
