// AECoopInteractDispatch: the interaction a co-operative volume offers. When
// a player starts it, it creates (or joins the partner's) rappel half, hacking
// rope or shoulders boost that fits the volume, placed from the player, the
// volume and a ledge nearby, and hands the start on to it.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"


// The co-operative volume's kinds of move.
enum ECoopVolumeKind : BYTE
{
	CVK_Rappel = 0,
	CVK_RappelFinish = 1,
	CVK_HackRope = 2,
	CVK_Shoulders = 3,
	CVK_Count = 4,
};

// Bits of a co-operative controller's flag word.
enum ECoopControllerFlags : DWORD
{
	CCF_BusyA = 0x20,
	CCF_BusyB = 0x80,
	CCF_NoRoomLeft = 0x100,
	CCF_NoRoomRight = 0x200,
};

// Bit 0 of the volume's flag word: the shoulders boost measures from the volume, not from the pawn.
constexpr DWORD CVF_ShouldersFromVolume = 0x1;
enum ECoopDispatchFlags : DWORD
{
	CDF_Dispatched = 0x1,
};
// How far ahead of (or behind) the pawn a ledge is looked for, and how far off a wall the boost stands.
constexpr FLOAT COOP_PROBE_DISTANCE = 140.f;
constexpr FLOAT COOP_SHOULDERS_STANDOFF = 74.175f;
// Two pawns this far apart in height take the rappel as one above the other.
constexpr FLOAT COOP_HEIGHT_APART = 400.f;

// What the dispatch reads of its co-operative volume; the volume's script
// class declares it ("CoopKind", "CoopWidth", "CoopValue", "CoopVolumeFlags",
// "RappelClass", "RappelFinishClass", "HackRopeClass", "ShouldersClass").
struct FCoopVolumeView
{
	BYTE Kind = CVK_Rappel;
	FLOAT Width = 0.f;
	INT Value = 0;
	DWORD Flags = 0;
	UClass* Classes[CVK_Count] = {};
	static FCoopVolumeView Of(AActor* Volume);
};

class AECoopInteractDispatch : public AEInteractObject
{
	DECLARE_CLASS(AECoopInteractDispatch, AEInteractObject, 0, Tessera)

	AActor* CoopVolume = nullptr;
	AECoopInteractObject* DispatchedInteraction = nullptr;
	DWORD DispatchFlags = 0;

	UBOOL IsDispatched() const { return (DispatchFlags & CDF_Dispatched) != 0; }
	UBOOL IsReachable() override;
	void InitInteract(AController* User, BYTE Kind) override;
	// Creates the move of Kind for User and keeps it as the dispatched one; none when the place does not allow it.
	AECoopInteractObject* SpawnCoopInteraction(BYTE Kind, AController* User);
	// A ledge 140 units ahead of (or behind) User's pawn at its feet, for rappels and hacking ropes.
	UBOOL ProbeLedge(BYTE Kind, UBOOL bAhead, const FRotator& Rotation, AController* User, FVector& Point);

private:
	// Where each move stands; false when its ledge or wall is missing.
	UBOOL RappelPlace(AController* User, const FCoopVolumeView& View, FVector& Location);
	UBOOL HackRopePlace(AController* User, FVector& Location);
	UBOOL ShouldersPlace(AController* User, const FCoopVolumeView& View, FVector& Location, UBOOL bNoPawnHit);
	void SetRappelRooms(class AECoopRplBtmInit* Rappel, AController* User, const FCoopVolumeView& View);
	// Whether User's pawn stands clearly on WantedSide of the partner's own move it would join.
	UBOOL JoinTest(AController* User, AEInteractObject* Theirs, INT WantedSide);
	// Bit 3 of the user's dispatch interaction follows whether the place allows the move.
	void MarkPlace(AController* User, UBOOL bAllowed);
};
