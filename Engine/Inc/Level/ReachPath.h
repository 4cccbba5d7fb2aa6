// UReachSpec: a path between two navigation points and what fits it.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Math/Color.h"

class ANavigationPoint;
class APawn;

class UReachSpec : public UObject
{
	DECLARE_CLASS(UReachSpec, UObject, 0, Engine)

	INT Distance = 0;
	ANavigationPoint* Start = nullptr;
	ANavigationPoint* End = nullptr;
	INT CollisionRadius = 0;
	INT CollisionHeight = 0;
	INT ReachFlags = 0;
	INT MaxLandingSpeed = 0;
	BYTE ExtraFlag = 0;

	// Landing speeds count the same on either side of this limit.
	static constexpr INT SafeLandingSpeed = 1200;

	void StaticConstructor();

	// Clears every field (the reset of a reach).
	void Init();
	// Prepares Scout as the path builder's test pawn and defines the reach
	// from Start to End by moving it; false when the scout cannot go.
	UBOOL DefineBetween(ANavigationPoint* InStart, ANavigationPoint* InEnd, APawn* Scout);
	// Moves the prepared scout from Start toward End; on success fills the
	// reach, else leaves its sizes, flags and distance as they were.
	UBOOL DefineFor(APawn* Scout);
	// Whether the reach fits a pawn of this size, movement and fall limit.
	UBOOL Supports(INT Radius, INT Height, INT MoveFlags, INT MaxFall) const
	{
		return CollisionRadius >= Radius && CollisionHeight >= Height && (ReachFlags & MoveFlags) == ReachFlags && MaxFall >= MaxLandingSpeed;
	}
	UBOOL operator==(const UReachSpec& Other) const;
	// This path asks no more than Other allows (no harder than Other).
	UBOOL operator<=(const UReachSpec& Other) const;
	// Fills Out with the path that travels this one and then Other.
	void Sum(const UReachSpec& Other, UReachSpec& Out) const;
	FPlane PathColor() const;
};
