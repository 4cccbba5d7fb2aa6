// AECoopPlayerController: the player controller of a co-operative campaign.
// The two partners' scripts negotiate a move (one offers it, the other asks
// which move is on offer); the native side only answers whether the space
// around both pawns allows a move and where to walk for it: a spot beside the
// partner or against a wall.
#pragma once

#include "game/Pawns/EPlayerController.h"

class AECoopInteractVolume;

// The level's other player controller than Asker (the first in the level's list), none in a game of one.
AEPlayerController* appOtherPlayer(const AActor* Asker);

// The co-op moves the partners' scripts share; 0 is none.
enum ECoopMove : BYTE
{
	COOPMOVE_None = 0,
	COOPMOVE_Boost = 1,
	// The move whose own check looks at the state "s_CoopTomoeP".
	COOPMOVE_Throw = 2,
	COOPMOVE_Behind = 3,
	COOPMOVE_Lift = 4,
	COOPMOVE_Count = 4,
};

// Bits of AECoopPlayerController::CoopFlags.
enum ECoopFlags : DWORD
{
	COOPF_OffersMove = 0x4,
};

// The kinds of co-op volume: the first gives the wall spot its own place and facing.
enum ECoopVolumeKind : BYTE
{
	COOPVOL_Spot = 0,
	COOPVOL_Open = 1,
};

class AECoopPlayerController : public AEPlayerController
{
	DECLARE_CLASS(AECoopPlayerController, AEPlayerController, 0, Tessera)
	void StaticConstructor();

	FVector CoopLedgePoint;
	AECoopInteractVolume* CoopVolume = nullptr;
	DWORD CoopFlags = 0;
	// Set by script; the partner's hanging swing reads it.
	FLOAT SwingStrength = 0.f;

	// The level's other player controller, none in a game of one.
	AEPlayerController* GetPartner() const;
	UBOOL IsOfferingCoopMove() const;
	// The move the partner offers, when the space allows it here; 0 otherwise.
	BYTE GetOfferedCoopMove();
	// Whether a move fits: the pair's distance, facing and heights, or (SelfCheck) the space around this pawn alone.
	UBOOL CanDoCoopMove(BYTE Move, UBOOL bSelfCheck);
	// The move to propose: the one the partner performs, else one the place allows; 0 for none.
	INT ChooseCoopMove();
	// Where to stand against the wall behind (or the volume's spot) and which way to face.
	void FindCoopWallSpot(FVector& OutLocation, FRotator& OutRotation, UBOOL bStay);
	// A spot beside the partner that this pawn can walk to, at this pawn's height.
	FVector GetCoopApproachSpot();
	// The ledge below the point 140 units ahead of this pawn's feet, facing its move target's
	// rotation, into CoopLedgePoint: its nearest point, or the middle of the ledge (bMiddle).
	// Without a ledge there the point itself stays.
	void FindCoopLedge(UBOOL bMiddle);
	// Script's answer whether this controller performs the move.
	UBOOL eventPerformingCoopInteract(BYTE Move);

private:
	// The first partner answer of 1..4 that performs, or the last (bLast); 0 for none.
	BYTE AskPartnerMoves(UBOOL bLast);
	UBOOL SelfCheck(BYTE Move);
	UBOOL HeightCheck(FLOAT Crouched, FLOAT Standing) const;
	UBOOL BoostSpaceFree();
	UBOOL ThrowSpaceFree();
	UBOOL LiftSpaceFree();
	// Helpers in this pawn's frame: a point turned by its rotation, the point check and the clear line.
	FVector Local(FLOAT X, FLOAT Y, FLOAT Z) const;
	UBOOL FreeAt(const FVector& Point, const FVector& Extent) const;
	UBOOL ClearLine(const FVector& From, const FVector& To, const FVector& Extent) const;
	AActor* TraceLine(const FVector& From, const FVector& To, const FVector& Extent, FVector& HitLocation, FVector& HitNormal) const;
	UBOOL WallAlong(const FVector& Base, const FVector& Probe, FVector& OutLocation, FRotator& OutRotation) const;
};
