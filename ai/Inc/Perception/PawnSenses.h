// What the NPC's senses ask of a pawn beyond its actor fields: how lit it is,
// whether it can be seen at all, where to look at it and how fast it moves,
// and the NPC pawn's own sight test. The pawn classes answer; every default
// reads what the engine's pawn already carries.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"

class APawn;

// Bits of FPawnSenses::GetSightState.
enum EPawnSightState : DWORD
{
	PSS_Unseen = 0x1,        // the pawn cannot be seen at all
	PSS_HiddenFromAI = 0x2,  // NPCs skip the pawn in every sight test
	PSS_Concealed = 0x4,
	PSS_HalfConcealed = 0x8,
};

// The NPC pawn's sight as the scoring reads it: its reach and the switches that change how it scores.
struct FNpcSightProfile
{
	FLOAT SightRadius = 2000.f;
	FLOAT PerceptionScale = 1.f;
	FLOAT TrackingTime = 5.f;      // how long an unseen player is still followed
	FLOAT AwarenessRepeatDelay = 2.f;
	UBOOL bEnhancedVision = 0;     // a dark target counts as visibility 115
	UBOOL bEnhancedVisionNoFog = 0; // the same, and zone fog is ignored
	UBOOL bSimpleSight = 0;        // awareness from visibility alone
	UBOOL bNoDetectionStat = 0;
};

class FPawnSenses
{
public:
	virtual ~FPawnSenses() = default;

	// 0 (black) to 255; the default is the actor's own answer.
	virtual FLOAT GetVisibility(APawn* Pawn) const;
	virtual DWORD GetSightState(APawn* Pawn) const { (void)Pawn; return 0; }
	virtual UBOOL IsPlayerPawn(APawn* Pawn) const;
	virtual UBOOL IsNPCPawn(APawn* Pawn) const;
	// An NPC pawn may be fought only while a controller drives it that the player does not hold.
	virtual UBOOL IsControlledNPC(APawn* Pawn) const { (void)Pawn; return 1; }
	// The points a sight test looks at, head first.
	virtual void GetSightPoints(APawn* Pawn, TArray<FVector>& Out) const;
	// A player's mean recent speed; any other pawn's velocity.
	virtual FLOAT GetMoveSpeed(APawn* Pawn) const;
	virtual FLOAT GetBoundingHeight(APawn* Pawn) const;
	virtual FVector GetViewPoint(APawn* Viewer) const;
	// The NPC pawn's own sight test of a point, for the known pawn at KnownIndex
	// of its controller (an aware NPC sees all round within its reach); a pawn
	// that is no character has none and sees nothing.
	virtual UBOOL CanSee(APawn* Viewer, const FVector& Point, INT KnownIndex) const;
	// A player pawn that would rather flinch at being seen than be seen.
	virtual UBOOL WantsAlertReaction(APawn* Pawn) const { (void)Pawn; return 0; }
	virtual void PlayAlertReaction(APawn* Pawn) const { (void)Pawn; }
	// The pawn holds another one in a grab.
	virtual UBOOL IsGrabbing(APawn* Pawn) const { (void)Pawn; return 0; }
	virtual UBOOL IsUnconscious(APawn* Pawn) const { (void)Pawn; return 0; }
};
