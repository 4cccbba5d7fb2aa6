// Two paired NPCs that meet head-on: far apart, the one walking away from
// the other waits; close, one stands aside; in between they agree who goes
// first, and the one that goes walks round the other by a tangent point.
#include "ai/Movement/NpcMover.h"
#include "FlatVector.h"

#include "ai/NavMesh/NavMesh.h"
#include "core/Base/Hashes.h"
#include "core/Math/Geometry.h"
#include "core/Math/MathFunctions.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr FLOAT CloseRange = 120.f;
	constexpr FLOAT FarRange = 400.f;
	constexpr FLOAT PassingRadius = 70.f;

	// Both pawns pass each other as if 70 units wide; their radii come back on every way out.
	struct FWidenedPair
	{
		APawn* A;
		APawn* B;
		FLOAT RA, RB;
		FWidenedPair(APawn* InA, APawn* InB) : A(InA), B(InB), RA(InA->CollisionRadius), RB(InB->CollisionRadius)
		{
			A->CollisionRadius = B->CollisionRadius = PassingRadius;
		}
		~FWidenedPair()
		{
			A->CollisionRadius = RA;
			B->CollisionRadius = RB;
		}
	};

}

INT FNpcMover::NegotiateOncoming(FVector& Destination)
{
	FNpcMover* Other = FollowedPawn ? Host.MoverOf(FollowedPawn) : nullptr;
	if (!Other || !(NegotiateFlags & 1u)) return 1;
	const FLOAT Dt = Host.GetDeltaTime();
	// Nothing else counts the agreement down: without this the first NPC to go would keep the right of way for good.
	OncomingTimer = std::max(0.f, OncomingTimer - Dt);

	const FVector D = FollowedPawn->Location - Pawn->Location;
	const FVector G = Destination - Pawn->Location;
	const FLOAT Along = G | D;
	OncomingFlags &= ~1u;
	Other->OncomingFlags &= ~1u;
	if (D.Size() < CloseRange)
	{
		OncomingFlags |= 1u;
		Other->OncomingFlags |= 1u;
	}
	if (!(bPairInitiator && (Other->NegotiateFlags & 1u)))
	{
		if (D.Size() > FarRange)
		{
			if (Along < 0.f)
				YieldTimer = 3.f;
			else
				Other->YieldTimer = 3.f;
		}
		else if (OncomingFlags & 1u)
		{
			const UBOOL bStill = Pawn->Velocity.IsZero(), bOtherStill = FollowedPawn->Velocity.IsZero();
			if (bStill != bOtherStill)
			{
				if (YieldTimer >= 0.f)
					YieldTimer = 1.f;
				else if (Other->YieldTimer >= 0.f)
					Other->YieldTimer = 1.f;
			}
			else if (!bStill)
			{
				if (Along > 0.f && Other->YieldTimer <= 0.f)
					YieldTimer = 1.f;
				else if (Along <= 0.f && YieldTimer <= 0.f)
					Other->YieldTimer = 1.f;
			}
		}
		else if (Along > 0.f && Other->OncomingTimer <= 0.f && YieldTimer <= 0.f)
		{
			OncomingTimer = appBiasedRand(1.f, 2.f);
			if (appRand() % 90 == 0) Other->YieldTimer = 2.f;
		}
		else if (Along <= 0.f && OncomingTimer <= 0.f && Other->YieldTimer <= 0.f)
		{
			Other->OncomingTimer = appBiasedRand(1.f, 2.f);
			if (appRand() % 90 == 0) YieldTimer = 2.f;
		}
	}
	if (YieldTimer > 0.f)
	{
		YieldTimer -= Dt;
		StandStill();
		return 0;
	}
	if (OncomingFlags & 1u) return 1;

	FWidenedPair Widened(Pawn, FollowedPawn);
	if (FlatXY(Pawn->Location) == FlatXY(Destination)) return 1;
	FLOAT Hit = 0.f;
	const FVector Own = FlatXY(Pawn->Location);
	if (!appLineSphereIntersect(Own, FlatXY(Destination) - Own, FlatXY(FollowedPawn->Location), 2.f * PassingRadius, Hit))
	{
		OncomingSide = 0;
		return 1;
	}
	if (Hit > (FlatXY(Destination) - Own).Size2D()) return 1;

	FVector Points[2];
	TangentPoints(FollowedPawn, Pawn, Points[0], Points[1]);
	INT Side = OncomingSide;
	if (Side == 0) Side = ChooseBypassPoint(Own, Destination, Points[0], Points[1], 0) == Points[1] ? 2 : 1;
	FVector Chosen = Destination;
	INT ChosenSide = Side;
	UBOOL bFound = 0;
	for (INT Try = 0; Try < 2 && !bFound; ++Try)
	{
		const INT S = Try == 0 ? Side : 3 - Side;
		ChosenSide = S;
		if (UsableBypassPoint(Points[S - 1], FollowedPawn->Location.Z))
		{
			Chosen = FVector(Points[S - 1].X, Points[S - 1].Y, Destination.Z);
			bFound = 1;
		}
	}
	if (!bFound) OncomingSide = 0;
	const INT Previous = OncomingSide;
	OncomingSide = ChosenSide;
	if (Previous != 0 && Previous != OncomingSide)
	{
		// Changing sides mid-pass: stand a moment rather than swerve back and forth.
		YieldTimer = 1.f;
		StandStill();
		return 0;
	}
	if ((Chosen - Pawn->Location).Size() > 5.f) Destination = Chosen;
	return 1;
}
