// UReachSpec: a path between two navigation points and what fits it.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Math/Color.h"

class ANavigationPoint;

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

	void Init();
	UBOOL operator==(const UReachSpec& Other) const;
	// This path asks no more than Other allows.
	UBOOL operator<=(const UReachSpec& Other) const;
	// Fills Out with the path that travels this one and then Other.
	void Sum(const UReachSpec& Other, UReachSpec& Out) const;
	FPlane PathColor() const;
};
