// How aware a look at a pawn makes the NPC: the pawn's lighting scaled by
// distance, size, speed and fog, mapped onto the awareness codes, with
// instant notice at close range.
#include "ai/Perception/NpcKnowledge.h"

#include "engine/Level/Pawn.h"

#include <algorithm>
#include <cmath>

namespace
{
	// Below this visibility a pawn is too dark to be scored at all.
	constexpr FLOAT DarkVisibility = 10.f;
	// Acts as a floor, not a boost: a pawn already brighter than this keeps its own visibility.
	constexpr FLOAT EnhancedVisibility = 115.f;
	constexpr FLOAT CloseDarkHalfAngle = 25.f;
	constexpr FLOAT SightEdgeDistance = 850.f;
	constexpr FLOAT FastMoverRange = 400.f;
	constexpr FLOAT TallestPawn = 175.f;

	// Both vectors are flattened first, so a target far above or below is judged by heading alone.
	// A vector with no horizontal part has no heading and yields 0, which callers read as straight
	// ahead.
	FLOAT HorizontalAngleDegrees(const FVector& Facing, const FVector& To)
	{
		const FVector A = FVector(Facing.X, Facing.Y, 0.f).SafeNormal();
		const FVector B = FVector(To.X, To.Y, 0.f).SafeNormal();
		if (A.IsZero() || B.IsZero()) return 0.f;
		// Rounding can push the dot product of two unit vectors just past 1, where acos returns
		// NaN.
		const FLOAT Dot = std::clamp(A | B, -1.f, 1.f);
		return std::acos(Dot) * (180.f / 3.14159265f);
	}
}

FLOAT FNpcKnowledge::CloseRange() const
{
	// Only the easy and hard difficulties name their own range; anything else
	// (a map without the option included) plays as the middle one.
	switch (Host.GetRules().Difficulty)
	{
	case 1: return 125.f;
	case 3: return 200.f;
	default: return 150.f;
	}
}

// Inside 35% of the radius the factor runs from 2 at the eye down to 1, whatever the light. Beyond
// that it falls with distance and also scales with visibility: radius 1000, distance 650 and
// visibility 64 give 350 / 350 * 64 / 128 = 0.5. Past the radius it turns negative.
FLOAT FNpcKnowledge::DistanceFactor(FLOAT Visibility, FLOAT Distance, FLOAT Radius) const
{
	// A pawn without sight sees nothing rather than dividing by zero.
	if (Radius <= 0.f) return 0.f;
	const FLOAT Near = 0.35f * Radius;
	if (Distance <= Near) return 1.f + (Near - Distance) / Near;
	return (Radius - Distance) / Near * Visibility / 128.f;
}

// Height only matters beyond 30% of the radius. With radius 1000, distance 650 and height 87.5 the
// result is 0.7 + 0.3 * 0.5 * 0.5 = 0.775. Capping the height at TallestPawn keeps the factor from
// rising above 1.
FLOAT FNpcKnowledge::SizeFactor(APawn* Seen, FLOAT Distance, FLOAT Radius) const
{
	if (Radius <= 0.f) return 0.f;
	if (Distance <= 0.3f * Radius) return 1.f;
	const FLOAT Height = std::min(Host.GetSenses().GetBoundingHeight(Seen), TallestPawn);
	return 0.7f + 0.3f * (Radius - Distance) / (0.7f * Radius) * Height / TallestPawn;
}

// Rises linearly from 1 at speed 75 to 2 at speed 420, so 247.5 gives 1.5.
FLOAT FNpcKnowledge::MotionFactor(APawn* Seen) const
{
	if (!Seen) return 1.f;
	const FLOAT Speed = Host.GetSenses().GetMoveSpeed(Seen);
	if (Speed <= 75.f) return 1.f;
	if (Speed >= 420.f) return 2.f;
	return 1.f + std::min(1.f, (Speed - 75.f) / 345.f);
}

// Fades linearly between the fog's start and end. With start 1000, end 3000 and strength 127.5, a
// distance of 2000 gives 0.75 and anything past 3000 gives 0.5.
FLOAT FNpcKnowledge::FogFactor(FLOAT Distance) const
{
	const FSightRules& Rules = Host.GetRules();
	if (!Rules.bDistanceFog) return 1.f;
	const FLOAT Full = 1.f - Rules.FogStrength / 255.f;
	if (Distance < Rules.FogStart) return 1.f;
	// A fog that ends where it starts is a step, not a division by zero.
	if (Distance > Rules.FogEnd || Rules.FogEnd <= Rules.FogStart) return Full;
	return 1.f - (Distance - Rules.FogStart) * Rules.FogStrength / (Rules.FogEnd - Rules.FogStart) / 255.f;
}

BYTE FNpcKnowledge::AwarenessForScore(FLOAT Score) const
{
	const FSightRules& Rules = Host.GetRules();
	// Only this threshold is inclusive; a score equal to one of the lower thresholds falls to the
	// next code down. The tests run from the highest down, so the thresholds must be ordered that
	// way.
	if (Score >= Rules.SightThresholdFull) return AWARE_Full;
	if (Score > Rules.SightThresholdHigh) return AWARE_High;
	if (Score > Rules.SightThresholdMedium) return AWARE_Medium;
	if (Score > Rules.SightThresholdLow) return AWARE_Low;
	return AWARE_None;
}

// Settles the cheap answers first (simple sight, close range, darkness) and only then multiplies
// the factors into a score. Those early answers leave no entry in PerceptionLog and never send the
// sight-edge event.
BYTE FNpcKnowledge::ComputeAwareness(APawn* Seen, const FVector& Eye, const FVector& Target, INT Index, FLOAT Scale)
{
	if (!Seen) return AWARE_None;
	const FPawnSenses& Senses = Host.GetSenses();
	const FSightRules& Rules = Host.GetRules();
	const FVector Up(0.f, 0.f, Seen->CollisionHeight);

	FLOAT D;
	// An explicit target point is measured as given. When the target is the pawn's own location,
	// the nearest of its centre, bottom and top counts, so a tall pawn is not judged farther than
	// its closest part.
	if (Target != Seen->Location)
		D = FDist(Eye, Target);
	else
		D = std::min({FDist(Eye, Seen->Location), FDist(Eye, Seen->Location - Up), FDist(Eye, Seen->Location + Up)});

	UBOOL bConcealed = 0, bHalfConcealed = 0;
	// Concealment only helps a player pawn, and only until this NPC is in combat mode.
	if (Senses.IsPlayerPawn(Seen) && !Host.InCombatMode())
	{
		const DWORD State = Senses.GetSightState(Seen);
		bConcealed = (State & PSS_Concealed) != 0;
		bHalfConcealed = (State & PSS_HalfConcealed) != 0;
	}

	FLOAT V = Senses.GetVisibility(Seen);
	// The floor has to come before the easy-difficulty cut below: a pawn at 20 is raised to 115
	// and survives, while without enhanced vision it would drop to 0.
	if (Profile.bEnhancedVision || Profile.bEnhancedVisionNoFog) V = std::max(V, EnhancedVisibility);
	if (Rules.Difficulty == 1 && V < 32.f) V = 0.f;

	UBOOL bClose = 0;
	if (D < CloseRange() && !bConcealed)
	{
		// A pawn too dark to score is still noticed at close range, but only within 25 degrees
		// either side of the NPC's facing. A lit one is noticed in any direction.
		if (V >= DarkVisibility)
			bClose = 1;
		else if (Pawn && HorizontalAngleDegrees(Pawn->Rotation.Vector(), Target - Pawn->Location) <= CloseDarkHalfAngle)
			bClose = 1;
	}
	// Simple sight compares the bare visibility with the thresholds and ignores the close-range
	// result.
	if (Profile.bSimpleSight) return AwarenessForScore(V);
	if (bClose) return AWARE_Close;
	if (V < DarkVisibility) return AWARE_None;

	FPerceptionLogEntry Entry;
	Entry.DistanceFactor = DistanceFactor(V, D, Profile.SightRadius);
	Entry.SizeFactor = SizeFactor(Seen, D, Profile.SightRadius);
	Entry.MotionFactor = MotionFactor(Seen);
	// For example visibility 64 with factors 0.5, 0.775 and 1.5 scores 37.2. Beyond the near zone
	// visibility counts twice, here and inside DistanceFactor.
	FLOAT Score = V * Entry.DistanceFactor * Entry.SizeFactor * Entry.MotionFactor;
	// Half concealment takes off half the medium threshold, full concealment all of it; the score
	// stops at 0.
	if (bConcealed)
		Score = std::max(0.f, Score - (bHalfConcealed ? 0.5f : 1.f) * Rules.SightThresholdMedium);
	// A quick mover nearby is lifted to at least the high threshold, before fog and the scales
	// below can lower it again.
	if (Score > 20.f && D < FastMoverRange && Entry.MotionFactor > 1.2f) Score = std::max(Score, Rules.SightThresholdHigh);
	if (!Profile.bEnhancedVisionNoFog) Score *= FogFactor(D);
	Score *= Scale * Profile.PerceptionScale;
	if (Rules.Difficulty == 1) Score *= 0.75f;
	if (Rules.Difficulty == 3) Score *= 1.33f;
	const BYTE Result = AwarenessForScore(Score);

	// Reports a pawn the NPC had in view whose score has now dropped under the lowest threshold,
	// while it is moving and far off.
	if (Index >= 0 && Index < KnownActors.Num() && KnownActors(Index).Has(KF_Visible) && Score < Rules.SightThresholdLow &&
		!Seen->Velocity.IsZero() && FDist(Eye, Target) > SightEdgeDistance)
		Send(KEV_SeenAtSightEdge, Seen, Seen->Location);

	Entry.Visibility = V;
	Entry.Score = Score;
	Entry.Awareness = Result;
	Entry.Pawn = Seen;
	PerceptionLog.AddItem(Entry);
	return Result;
}

// Scores a bare point, so there is no size or motion factor, and neither the difficulty nor the
// profile's perception scale applies.
BYTE FNpcKnowledge::AwarenessAtPoint(const FVector& Eye, const FVector& Point, FLOAT Lighting) const
{
	if (Lighting < DarkVisibility) return AWARE_None;
	const FLOAT D = FDist(Eye, Point);
	return AwarenessForScore(Lighting * DistanceFactor(Lighting, D, Profile.SightRadius) * FogFactor(D));
}
