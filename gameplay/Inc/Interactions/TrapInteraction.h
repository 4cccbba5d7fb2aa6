// AETrapInteraction: serves a trap hatch: open it (from below, or through it
// like a window), pick its lock, or slide an optic cable under it, each with
// its own moves for a player hanging on a narrow ladder.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

class AETrapMover;

enum ETrapUse : BYTE
{
	TRU_Open = 0,
	TRU_Pick = 1,
	TRU_Optic = 2,
};

// The move time a hatch takes for each unit of its open key's pitch: a
// quarter turn down (-16384) opens in about 1.46 seconds.
inline constexpr FLOAT TRAP_MoveTimePerPitch = -8.911677e-05f;
// The priority an opened trap's interaction takes in the level's list.
inline constexpr BYTE TRAP_OpenedPriority = 62;
// The crouched pawn's head room asked of the opening in co-operative play.
inline constexpr FLOAT TRAP_HeadRoom = 10.f;

class AETrapInteraction : public AEInteractObject
{
	DECLARE_CLASS(AETrapInteraction, AEInteractObject, 0, TesseraGameplay)
	void StaticConstructor();

	AETrapMover* TrapMover = nullptr;
	BYTE TrapKind = TRU_Open;

	// Binds the trap, times its opening by its open key and sits across the opening.
	void PostBeginPlay() override;
	UBOOL IsReachable() override;
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void Interact(AController* User) override;
	void StopInteract(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override;

	// The move time of a hatch whose open key has this pitch.
	static FLOAT MoveTimeForPitch(INT Pitch) { return static_cast<FLOAT>(Pitch) * TRAP_MoveTimePerPitch; }
};
