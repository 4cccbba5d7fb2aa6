// Where an alerted NPC glances while it stands or walks, and how far its upper
// body twists toward what it looks at.
#pragma once

#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

// A glance, with the pace of the looking-around walk that goes with it.
struct FGlance
{
	// Seconds until the next glance.
	FLOAT Timer = 0.f;
	FLOAT SearchSpeed = 0.5f;
	FLOAT SearchAccel = 0.5f;
	FVector Direction{1.f, 0.f, 0.f};
};

// Below this squared speed the pawn counts as standing.
inline constexpr FLOAT GlanceStandingSpeedSquared = 20.f;

// A new glance for a pawn facing Facing, away from the last one (OldDirection).
// Rand draws non-negative integers; the draws come in a fixed order, so a
// seeded generator gives the same glances every run.
template <typename FRand>
FGlance ChooseGlance(const FRotator& Facing, const FVector& OldDirection, UBOOL bMoving, FRand&& Rand);

// The twist of the upper body toward the focus point, as the blend of its
// animation channel and the side it twists to.
struct FTwist
{
	FLOAT Alpha = 0.f;
	// 1 to the right, 0 to the left.
	UBOOL bRight = 0;
};

// The twist wanted when the body faces Target and the eyes FocusPoint, both
// seen from Location: 0.6 of the angle between them, a right angle and beyond
// counting as the full turn (1). FacingRight is the pawn's right.
FTwist WantedTwist(const FVector& Location, const FVector& FocusPoint, const FVector& Target, const FVector& FacingRight);

// One frame of the twist moving toward Wanted: never faster than 1.5 a second
// (nor slower than 0.2 while it moves), through zero when the side changes, and
// never beyond 0.6.
FTwist StepTwist(const FTwist& Current, const FTwist& Wanted, FLOAT DeltaSeconds);

template <typename FRand>
FGlance ChooseGlance(const FRotator& Facing, const FVector& OldDirection, UBOOL bMoving, FRand&& Rand)
{
	FGlance G;
	G.Timer = static_cast<FLOAT>(Rand() % 1300 + 750) / 1000.f;
	INT Range;
	if (bMoving && Rand() % 4 == 0)
	{
		G.SearchSpeed = 1.f;
		G.SearchAccel = static_cast<FLOAT>(Rand() % 50 + 50) / 100.f;
		G.Timer += 0.5f;
		Range = 30000;
	}
	else
	{
		G.SearchSpeed = 0.5f;
		G.SearchAccel = static_cast<FLOAT>(Rand() % 50 + 50) / 100.f;
		Range = bMoving ? 30000 : 20000;
	}
	for (INT Try = 0; Try < 5; ++Try)
	{
		const INT Yaw = Rand() % Range - Range / 2;
		const INT Pitch = Rand() % 4000 - 2000;
		G.Direction = (Facing + FRotator(Pitch, Yaw, 0)).Vector();
		if ((G.Direction | OldDirection) < 0.866f)
			break;
	}
	return G;
}
