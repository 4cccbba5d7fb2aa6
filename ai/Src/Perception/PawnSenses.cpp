// The senses' defaults: what the engine's and the game's pawns already carry.
#include "ai/Perception/PawnSenses.h"

#include "game/Pawns/EPawn.h"


FLOAT FPawnSenses::GetVisibility(APawn* Pawn) const
{
	return Pawn ? Pawn->GetVisibility() : 0.f;
}

UBOOL FPawnSenses::IsPlayerPawn(APawn* Pawn) const
{
	return Pawn && Pawn->HasFlag2(AF2_IsPlayerPawn);
}

UBOOL FPawnSenses::IsNPCPawn(APawn* Pawn) const
{
	return Pawn && Pawn->HasFlag2(AF2_IsPawn) && !Pawn->HasFlag2(AF2_IsPlayerPawn);
}

void FPawnSenses::GetSightPoints(APawn* Pawn, TArray<FVector>& Out) const
{
	Out.Empty();
	if (!Pawn) return;
	const FVector Up(0.f, 0.f, 0.8f * Pawn->CollisionHeight);
	Out.AddItem(Pawn->Location + Up);
	Out.AddItem(Pawn->Location);
	Out.AddItem(Pawn->Location - Up);
}

FLOAT FPawnSenses::GetMoveSpeed(APawn* Pawn) const
{
	if (!Pawn) return 0.f;
	// A player's speed is smoothed over his recent samples, so one quick step does not give him away.
	if (IsPlayerPawn(Pawn))
		if (const AEPawn* Character = Cast<AEPawn>(Pawn))
		{
			FLOAT Sum = 0.f;
			for (FLOAT Sample : Character->SpeedSamples) Sum += Sample;
			return Sum / static_cast<FLOAT>(PAWN_SPEED_SAMPLES);
		}
	return Pawn->Velocity.Size();
}

FLOAT FPawnSenses::GetBoundingHeight(APawn* Pawn) const
{
	return Pawn ? 2.f * Pawn->CollisionHeight : 0.f;
}

FVector FPawnSenses::GetViewPoint(APawn* Viewer) const
{
	return Viewer->Location + FVector(0.f, 0.f, Viewer->BaseEyeHeight);
}

UBOOL FPawnSenses::CanSee(APawn* Viewer, const FVector& Point, INT KnownIndex) const
{
	AEPawn* Body = Cast<AEPawn>(Viewer);
	return Body && Body->CheckSight(Point, KnownIndex);
}
