// Reach paths between navigation points: comparisons, sums and editor colours.
#include "engine/Level/ReachPath.h"
#include "engine/Level/Level.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"
#include "core/Math/CheckResult.h"

#include <cmath>

namespace
{
	// The scout: the size and abilities every built path is tested with.
	constexpr FLOAT SCOUT_RADIUS = 36.f;
	constexpr FLOAT SCOUT_HEIGHT = 88.f;
	constexpr FLOAT SCOUT_JUMP_SPEED = 420.f;
	constexpr FLOAT SCOUT_GROUND_SPEED = 400.f;
	constexpr FLOAT SCOUT_MAX_FALL_SPEED = 2500.f;
}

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

// Landing speeds need not be equal, only on the same side of SafeLandingSpeed. Start and End are
// not compared.
UBOOL UReachSpec::operator==(const UReachSpec& Other) const
{
	return Distance == Other.Distance && CollisionRadius == Other.CollisionRadius && CollisionHeight == Other.CollisionHeight
		&& ReachFlags == Other.ReachFlags
		&& (MaxLandingSpeed <= SafeLandingSpeed) == (Other.MaxLandingSpeed <= SafeLandingSpeed);
}

// True when this path asks no more of a pawn than Other: it is at least as wide and tall, needs no
// flag that Other lacks and lands no harder. Flags 0x3 against 0x7 pass, the reverse fails. Two
// paths can each fail against the other, so this is no full ordering.
UBOOL UReachSpec::operator<=(const UReachSpec& Other) const
{
	// Raising the limit to SafeLandingSpeed lets a landing up to that speed pass, however soft the
	// other one is.
	const INT OtherLanding = Other.MaxLandingSpeed > SafeLandingSpeed ? Other.MaxLandingSpeed : SafeLandingSpeed;
	return CollisionRadius >= Other.CollisionRadius && CollisionHeight >= Other.CollisionHeight
		&& (ReachFlags & Other.ReachFlags) == ReachFlags && OtherLanding >= MaxLandingSpeed;
}

// Describes both paths walked in turn: radii of 40 and 36 give 36, flags 0x1 and 0x8 give 0x9.
// Start and End of Out are not set. Each field is computed from its own counterparts alone, so Out
// may be one of the two paths.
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
	// The table's order is the priority: flags 0x180 hold both 0x100 and 0x80 and give the first
	// entry's yellow, not red.
	for (const auto& Entry : ByFlag)
		if (ReachFlags & Entry.Flag) return FPlane(Entry.R, Entry.G, Entry.B, 0.f);
	if (CollisionRadius < 36 || CollisionHeight < 80 || (ReachFlags & 0x2)) return FPlane(0.f, 1.f, 1.f, 0.f);
	return FPlane(0.f, 1.f, 0.f, 0.f);
}

// Prepares the scout as a walker and leaves the test to DefineFor. Start and End stay set even
// when the result is 0.
UBOOL UReachSpec::DefineBetween(ANavigationPoint* InStart, ANavigationPoint* InEnd, APawn* Scout)
{
	Start = InStart;
	End = InEnd;
	if (!Scout || !Start || !End) return 0;
	Scout->PawnFlags &= ~PF_CanMayFall;
	Scout->Physics = PM_Walking;
	Scout->JumpZ = SCOUT_JUMP_SPEED;
	Scout->GroundSpeed = SCOUT_GROUND_SPEED;
	Scout->MaxFallSpeed = SCOUT_MAX_FALL_SPEED;
	return DefineFor(Scout);
}

// The scout is moved to the start and is not put back. On failure the flags, size and distance
// keep their old values.
UBOOL UReachSpec::DefineFor(APawn* Scout)
{
	if (!Scout || !Start || !End || !Scout->Level) return 0;
	Scout->SetCollisionSize(SCOUT_RADIUS, SCOUT_HEIGHT, 0);
	if (!Scout->Level->FarMoveActor(Scout, Start->Location, 0, 0, 0)) return 0;
	if (Scout->Physics == PM_Walking)
	{
		// A walking scout is moved down by the start point's height before the test. The outcome
		// of this move is not examined.
		FCheckResult Hit(1.f);
		Scout->Level->MoveActor(Scout, FVector(0.f, 0.f, -Start->CollisionHeight), Scout->Rotation, Hit);
	}
	const INT Moves = Scout->PointReachable(End->Location, 0, 0);
	if (!Moves) return 0;
	ReachFlags = Moves;
	CollisionRadius = static_cast<INT>(SCOUT_RADIUS);
	CollisionHeight = static_cast<INT>(SCOUT_HEIGHT);
	// The straight line between the points, cut to whole units: 250.9 is stored as 250.
	Distance = static_cast<INT>((End->Location - Start->Location).Size());
	return 1;
}
