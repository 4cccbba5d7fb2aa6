// Reach paths between navigation points: comparisons, sums and editor colours.
#include "engine/Level/ReachPath.h"

void UReachSpec::Init()
{
	Distance = 0;
	Start = nullptr;
	End = nullptr;
	CollisionRadius = 0;
	CollisionHeight = 0;
	ReachFlags = 0;
	MaxLandingSpeed = 0;
	ExtraFlag = 0;
}

UBOOL UReachSpec::operator==(const UReachSpec& Other) const
{
	return Distance == Other.Distance && CollisionRadius == Other.CollisionRadius && CollisionHeight == Other.CollisionHeight
		&& ReachFlags == Other.ReachFlags
		&& (MaxLandingSpeed <= SafeLandingSpeed) == (Other.MaxLandingSpeed <= SafeLandingSpeed);
}

UBOOL UReachSpec::operator<=(const UReachSpec& Other) const
{
	const INT OtherLanding = Other.MaxLandingSpeed > SafeLandingSpeed ? Other.MaxLandingSpeed : SafeLandingSpeed;
	return CollisionRadius >= Other.CollisionRadius && CollisionHeight >= Other.CollisionHeight
		&& (ReachFlags & Other.ReachFlags) == ReachFlags && OtherLanding >= MaxLandingSpeed;
}

void UReachSpec::Sum(const UReachSpec& Other, UReachSpec& Out) const
{
	Out.CollisionRadius = CollisionRadius < Other.CollisionRadius ? CollisionRadius : Other.CollisionRadius;
	Out.CollisionHeight = CollisionHeight < Other.CollisionHeight ? CollisionHeight : Other.CollisionHeight;
	Out.ReachFlags = ReachFlags | Other.ReachFlags;
	Out.Distance = Distance + Other.Distance;
	Out.MaxLandingSpeed = MaxLandingSpeed > Other.MaxLandingSpeed ? MaxLandingSpeed : Other.MaxLandingSpeed;
}

FPlane UReachSpec::PathColor() const
{
	static const struct { INT Flag; FLOAT R, G, B; } ByFlag[] = {
		{0x100, 1.f, 1.f, 0.f}, {0x80, 1.f, 0.f, 0.f}, {0x20, 1.f, 1.f, 1.f}, {0x40, 1.f, 0.5f, 1.f},
		{0x800, 0.24f, 0.59f, 0.1f}, {0x400, 0.85f, 0.68f, 0.68f}, {0x10, 1.f, 1.f, 1.f}, {0x8, 1.f, 0.09f, 0.1f},
	};
	for (const auto& Entry : ByFlag)
		if (ReachFlags & Entry.Flag) return FPlane(Entry.R, Entry.G, Entry.B, 0.f);
	if (CollisionRadius < 36 || CollisionHeight < 80 || (ReachFlags & 0x2)) return FPlane(0.f, 1.f, 1.f, 0.f);
	return FPlane(0.f, 1.f, 0.f, 0.f);
}
