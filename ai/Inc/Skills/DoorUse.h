// An NPC's side of passing a door: claiming the doorway so two NPCs do not
// meet in it, choosing how to open the door, knowing when it may pass, and
// giving the doorway back (and closing the door behind it) once it has left.
#pragma once

#include "ai/Skills/EdgeUse.h"
#include "core/Math/Vector.h"

class AActor;
class UENavMesh;

// Bits of FDoorUse::Passage.
enum EDoorPassageBits : DWORD
{
	DPB_Found = 0x1,
	DPB_Interacting = 0x2,
	DPB_Ahead = 0x4,
	DPB_ToRelease = 0x8,
};

// How a door lets an NPC by.
enum EDoorKind : BYTE
{
	DK_MustOpen = 0,
	DK_StandingOpen = 1,
	DK_PassableA = 2,
	DK_PassableB = 3,
};

// Seconds a refused door keeps the NPC to the fallback way of opening it.
inline constexpr FLOAT DoorRefusalMemory = 4.0f;
// Seconds after leaving a door before it is closed behind.
inline constexpr FLOAT DoorCloseDelay = 0.2f;
// The fallback way of opening a door that refused the first.
inline constexpr BYTE OpenDoorTypeRetry = 3;

struct FDoorUse
{
	INT Triangles[2] = {-1, -1};
	DWORD Passage = 0;
	FLOAT Wait = 0.f;
	AActor* Door = nullptr;
	BYTE DoorKind = DK_MustOpen;
	FVector Point{0.f, 0.f, 0.f};
	AActor* UsedDoor = nullptr;
	// The doorway of UsedDoor, kept after it was given back.
	INT UsedTriangles[2] = {-1, -1};
	FVector UsedDoorSide{0.f, 0.f, 0.f};
	INT CorridorIndex = -1;
	BYTE OpenDoorType = 0;
	AActor* LastDoor = nullptr;
	FLOAT LastDoorTime = -1e10f;
};

// The NPC stands at a point when it is under 200 units from it on the floor and
// its location lies above it by less than 120 (a pawn's location is its middle).
UBOOL IsPawnAtPoint(const FVector& PawnLocation, const FVector& Point);

// What the choice of an opening way has to go on.
struct FDoorOpenAsk
{
	UBOOL bHasPattern = 0;
	// The pattern insists on its own answer.
	UBOOL bPatternDecides = 0;
	BYTE PatternAnswer = 0;
	BYTE PawnDefault = 1;
	FLOAT Now = 0.f;
};

// Chooses how Use.Door is opened; bUsable tells whether the door's
// interaction accepts a type. A refused type leaves 0 and remembers the door,
// so that the next try within DoorRefusalMemory takes the fallback.
template <typename FIsUsable>
BYTE ChooseOpenDoorType(FDoorUse& Use, const FDoorOpenAsk& Ask, FIsUsable&& bUsable);

// The first doorway on Corridor from Start: the last of a run of door
// triangles, with the one before it on the NPC's side. With bNear only the
// next two triangles are looked at, and only a doorway within 100 units of
// the pawn (on the floor) that is not the one the NPC holds already counts.
// Fills Use.Triangles and answers the corridor index of the far triangle; -1 none.
INT FindCorridorDoor(const UENavMesh& Mesh, const FEdgeUseTable& Table, const TArray<INT>& Corridor, INT Start,
	UBOOL bNear, const FVector& PawnLocation, const FMarkedEdge& Held, FDoorUse& Use);

// The NPC reached the doorway on its corridor: claim it, or wait (false)
// while another NPC holds it. A held claim answers true again.
UBOOL ClaimDoorway(FEdgeUseTable& Table, FMarkedEdge& Edge, const FDoorUse& Use);

// The door's state as the passage test needs it.
struct FDoorState
{
	// The door moves under physics and its leaf is out of the way.
	UBOOL bSwinging = 0;
	FLOAT SinceLastChange = 1e10f;
	// Sides (1 or 2) of the actor that last moved the door and of the NPC's door point.
	INT MoverSide = 0;
	INT DoorPointSide = 0;
	// For the kind that opens for the NPC on the doorway itself.
	UBOOL bPawnOnDoorTriangle = 0;
	FLOAT PawnToDoorPoint = 1e10f;
};

// Whether a door of kind 2 or 3 lets the NPC through now. A shut door that
// has not moved for over a second blocks the way.
UBOOL IsDoorPassable(BYTE Kind, const FDoorState& State);

// The NPC is done with the doorway: the edge is given back and a door it
// opened is kept (with the side it left from) for closing after DoorCloseDelay.
void ReleaseDoor(FEdgeUseTable& Table, FMarkedEdge& Edge, FDoorUse& Use);

// Counts down the wait of a door left behind; true in the frame it is to be
// closed (the caller closes it), after which the door is forgotten. Nothing is
// closed in combat: the NPC has other things to do and the door stays as it is.
// A door whose doorway another NPC holds by then is forgotten unclosed: it
// would shut on that NPC, who closes it in turn.
UBOOL StepDoorClosing(FDoorUse& Use, const FEdgeUseTable& Table, FLOAT DeltaSeconds, UBOOL bInCombat);

template <typename FIsUsable>
BYTE ChooseOpenDoorType(FDoorUse& Use, const FDoorOpenAsk& Ask, FIsUsable&& bUsable)
{
	BYTE Type;
	if (Ask.bHasPattern && Ask.bPatternDecides)
		Type = Ask.PatternAnswer;
	else if (Use.Door && Use.Door == Use.LastDoor && Ask.Now - Use.LastDoorTime < DoorRefusalMemory)
		Type = OpenDoorTypeRetry;
	else if (Ask.bHasPattern)
		Type = Ask.PatternAnswer;
	else
		Type = Ask.PawnDefault;
	if (!bUsable(Type))
	{
		Use.LastDoor = Use.Door;
		Use.LastDoorTime = Ask.Now;
		Type = 0;
	}
	Use.OpenDoorType = Type;
	return Type;
}
