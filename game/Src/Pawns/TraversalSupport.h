// What the player's traversal moves share: the pawn they move, the level's
// special geometry near a point, the controller's move states by name and
// the small vector forms the moves compare.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"
#include "engine/Level/GeometryElements.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"

namespace traversal
{
	inline AEPawn* PawnOf(AEPlayerController* C)
	{
		if (!C) return nullptr;
		return C->PlayerPawn ? C->PlayerPawn : Cast<AEPawn>(C->Pawn);
	}

	// A copy of the elements reaching into the box: a nested query would reuse the level's list.
	TArray<FCollisionElement*> QueryBox(const APawn* Pawn, const FVector& Min, const FVector& Max);
	inline TArray<FCollisionElement*> QueryAround(const APawn* Pawn, const FVector& Centre, const FVector& Reach)
	{
		return QueryBox(Pawn, Centre - Reach, Centre + Reach);
	}
	inline UBOOL IsUsable(const FCollisionElement* E) { return E && !E->IsFlagged40(); }

	UBOOL InState(const UObject* Self, const TCHAR* State);

	inline FVector Flat(const FVector& V) { return FVector(V.X, V.Y, 0.f); }
	inline FLOAT FlatDistSquared(const FVector& A, const FVector& B) { return Flat(A - B).SizeSquared2D(); }
	// The horizontal normal of an element's direction, turned a quarter to its right.
	inline FVector QuarterTurn(const FVector& D) { return FVector(D.Y, -D.X, D.Z); }
	// The pawn's forward and right axes with only its yaw.
	inline FVector YawForward(const APawn* P) { return FRotator(0, P->Rotation.Yaw, 0).Vector(); }
	inline FVector YawRight(const APawn* P) { return FRotator(0, P->Rotation.Yaw + 16384, 0).Vector(); }
	// The corner where two connected elements meet (ends within 2 units), and each one's far end.
	UBOOL SharedCorner(const FCollisionElement& G, const FCollisionElement& E, FVector& Corner, FVector& GFar, FVector& EFar);
	// Where the ray from Origin along the unit Dir leaves the sphere; false when it misses it.
	UBOOL RayLeavesSphere(const FVector& Origin, const FVector& Dir, const FVector& Centre, FLOAT Radius, FLOAT& T);
	inline FLOAT Clamp(FLOAT V, FLOAT Lo, FLOAT Hi) { return V < Lo ? Lo : (V > Hi ? Hi : V); }
	// A hand height settled on the ladder's grid of rung pairs above Base: down when it lies
	// at most one spacing above a pair, else up to the next (C's fmod below the base). Without
	// a spacing there is no grid and the height stays; bRoundedUp says which way it went.
	FLOAT SnapToRungPair(FLOAT HandZ, FLOAT Base, FLOAT Spacing, UBOOL* bRoundedUp = nullptr);
	// The nearest usable element of Kind closer to Point than Reach, or none.
	FCollisionElement* NearestElement(const APawn* Pawn, const FVector& Point, BYTE Kind, FLOAT Reach);
	// The horizontal normal of the ledge nearest the pawn's feet (the zero vector without one),
	// turned to point the way the pawn faces when the ledge lies ahead, and back toward it otherwise.
	FVector LedgeNormal(const APawn* Pawn);
}
