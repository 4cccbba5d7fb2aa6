// Moving in any direction while facing another: the forward or backward cycle
// on the base channel and the side cycle of the movement's side on the run
// layer, weighted by how far the movement turns from the facing.
#include "game/Pawns/EPawn.h"
#include "game/Pawns/PawnAnimChannels.h"
#include "game/Pawns/PawnVisibility.h"

#include "core/Math/MathFunctions.h"

#include <cmath>

namespace
{
	// Movement this far behind the facing still plays the forward cycle.
	constexpr FLOAT BackwardDot = -0.1f;
	constexpr FLOAT StraightDot = 0.999f;
	constexpr FLOAT MinDirectionalAlpha = 0.3f;
}

void AEPawn::PlayDirectionalBlend(const FDirectionalAnimSet& Set, const FVector& Direction, UBOOL bNoBackward, FLOAT MaxAlpha)
{
	const FPawnAnimChannels Ch(GetSkelInstance());
	if (!Ch.Instance) return;
	const FVector Facing = Rotation.Vector();
	const FVector Move = FVector(Direction.X, Direction.Y, 0.f).SafeNormal();
	const FLOAT Alpha = appClamp(PawnSpeedFraction, MinDirectionalAlpha, MaxAlpha > MinDirectionalAlpha ? MaxAlpha : MinDirectionalAlpha);
	if (Move.IsZero())
	{
		Ch.Play(PAC_Base, Set.Forward, Alpha, 0.f, 1);
		Ch.Fade(PAC_RunLayer, 0.f, 0.1f, 1);
	}
	else
	{
		const FLOAT D = Facing | Move;
		Ch.Play(PAC_Base, D > BackwardDot || bNoBackward ? Set.Forward : Set.Backward, Alpha, 0.f, 1);
		if (std::fabs(D) < StraightDot)
		{
			// Counter-clockwise from the facing is the left; a mirrored body swaps the sides.
			const UBOOL bLeft = ((Facing ^ Move).Z > 0.f) != (IsMeshMirrored() != 0);
			// 0 straight ahead or behind, 1 at right angles: the angle over a quarter turn.
			const FLOAT Side = appSafeAcosDegrees(std::fabs(D)) / 90.f;
			Ch.PlayBlended(PAC_RunLayer, bLeft ? Set.Left : Set.Right, 0.f, 1, PAC_Base, Side);
		}
		else
			Ch.Fade(PAC_RunLayer, 0.f, 0.1f, 1);
	}
	Ch.Fade(PAC_BasePartner, 0.f, 0.1f, 1);
	Ch.Fade(PAC_RunPartner, 0.f, 0.1f, 1);
}
