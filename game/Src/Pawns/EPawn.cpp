#include "game/Pawns/EPawn.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/ActorFlags.h"

IMPLEMENT_CLASS(AEPawn)

namespace
{
	const UBOOL GEPawnInstalled = appInstallStaticClassAccessor(TEXT("AEPawn"), &AEPawn::StaticClass);
}

void AEPawn::StaticConstructor()
{
	// A pawn collides with the world and with other actors.
	ActorFlags2 |= AF2_IsPawn;
	ActorFlags3 |= AF3_CollideWorld | AF3_CollideActors;
	// A standing player: a cylinder 34 wide and 2 x 84 high, eyes near its top.
	CollisionRadius = 34.f;
	CollisionHeight = 84.f;
	StandRadius = 34.f;
	StandHeight = 84.f;
	CrouchRadius = 34.f;
	CrouchHeight = 56.f;
	BaseEyeHeight = 64.f;
	GroundSpeed = 440.f;
	AccelRate = 2048.f;
	AirSpeed = 440.f;
	AirControl = 0.05f;
	JumpZ = 420.f;
	MaxFallSpeed = 1200.f;
	Health = 100;
}
