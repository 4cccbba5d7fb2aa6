// The level information's door switches: their stored form, applying one by
// its key, telling the level's controllers that a mesh changed, and the
// pending moves that glide actors to a switch's pose.
#include "engine/Level/LevelInfo.h"

#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Math/MathSerialization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/World/Primitive.h"
#include "core/Math/MathFunctions.h"
#include "engine/World/WorldHooks.h"

#include <algorithm>

FArchive& operator<<(FArchive& Ar, FNavSwitchMove& Move)
{
	appSerializeActorRef(Ar, Move.Actor);
	return Ar << Move.LocationA << Move.RotationA << Move.LocationB << Move.RotationB;
}

FArchive& operator<<(FArchive& Ar, FNavDoorSwitch& Switch)
{
	Ar << Switch.Key;
	appSerializeActorRef(Ar, Switch.NavMeshActor);
	Ar << Switch.Moves << Switch.GeometryOff << Switch.GeometryOn << Switch.EnableTriangles << Switch.DisableTriangles
	   << Switch.BlockTriangles << Switch.CrouchTriangles << Switch.ClearTriangles << Switch.EdgeChanges << Switch.SwitchFlags;
	// Edge changes are whole {vertex, vertex, flags} records or the list is damaged.
	if (Ar.IsLoading() && !Ar.IsError() && Switch.EdgeChanges.Num() % 3 != 0)
	{
		GLog->Logf(TEXT("Door switch %s holds %i edge-change entries, not whole records"), *Switch.Key, Switch.EdgeChanges.Num());
		Switch.EdgeChanges.Empty();
		Ar.SetError();
	}
	return Ar;
}

FArchive& operator<<(FArchive& Ar, FNavPendingMove& Move)
{
	appSerializeActorRef(Ar, Move.Actor);
	return Ar << Move.StartLocation << Move.EndLocation << Move.StartRotation << Move.EndRotation << Move.Time << Move.Duration;
}

void ALevelInfo::Serialize(FArchive& Ar)
{
	AZoneInfo::Serialize(Ar);
	if (!Ar.IsError()) Ar << DoorSwitches;
	if (!Ar.IsError()) Ar << PendingMoves;
	if (Ar.IsLoading() && Ar.IsError())
	{
		// A damaged list is dropped whole: a half-read switch would edit a mesh wrongly.
		DoorSwitches.Empty();
		PendingMoves.Empty();
	}
}

UBOOL ALevelInfo::Tick(FLOAT DeltaSeconds, INT TickType)
{
	AdvancePendingMoves(DeltaSeconds);
	TickWeather(DeltaSeconds);
	return AZoneInfo::Tick(DeltaSeconds, TickType);
}

namespace
{
	// The response of a glided actor's two channels once it stands at its pose again.
	constexpr BYTE GlideEndResponse = 4;

	// Whether the actor's primitive, where it stands, holds a player's pawn.
	UBOOL HoldsAPlayersPawn(ULevel* Level, AActor* Actor)
	{
		UPrimitive* Primitive = Level ? Actor->GetPrimitive() : nullptr;
		if (!Primitive) return 0;
		for (INT i = 0; i < Level->Actors.Num(); ++i)
		{
			APlayerController* Player = Cast<APlayerController>(Level->Actors(i));
			APawn* Pawn = Player && !Player->IsPendingDelete() ? Player->Pawn : nullptr;
			if (!Pawn) continue;
			FCheckResult Hit = FreshCheckResult();
			const FVector Extent(Pawn->CollisionRadius, Pawn->CollisionRadius, Pawn->CollisionHeight);
			if (!Primitive->PointCheck(Hit, Actor, Pawn->Location, Extent, 0)) return 1;
		}
		return 0;
	}
}

void ALevelInfo::AdvancePendingMoves(FLOAT DeltaSeconds)
{
	for (INT i = 0; i < PendingMoves.Num();)
	{
		FNavPendingMove& Move = PendingMoves(i);
		if (!Move.Actor || Move.Actor->IsPendingDelete())
		{
			PendingMoves.Remove(i);
			continue;
		}
		Move.Time += DeltaSeconds;
		const FLOAT Alpha = Move.Duration > 0.f ? std::min(Move.Time / Move.Duration, 1.f) : 1.f;
		Move.Actor->SetLocation(Move.StartLocation * (1.f - Alpha) + Move.EndLocation * Alpha);
		// Through quaternions, so a turn across the wrap goes the short way round.
		Move.Actor->SetRotation(Alpha >= 1.f ? Move.EndRotation : appSlerpRotator(Alpha, Move.EndRotation, Move.StartRotation));
		// The actor keeps blocking nothing while a player's pawn stands in it.
		if (Alpha < 1.f || HoldsAPlayersPawn(Level, Move.Actor))
		{
			++i;
			continue;
		}
		Move.Actor->ChannelResponse[0] = GlideEndResponse;
		Move.Actor->ChannelResponse[2] = GlideEndResponse;
		PendingMoves.Remove(i);
	}
}

void ALevelInfo::ApplyDoorSwitch(FName Key, INT Quiet)
{
	for (INT s = 0; s < DoorSwitches.Num(); ++s)
	{
		FNavDoorSwitch& Switch = DoorSwitches(s);
		if (Switch.Key != Key) continue;
		if (Switch.NavMeshActor) Switch.NavMeshActor->ApplyNavDoorSwitch(Switch, Quiet);
		return;
	}
}

void ALevelInfo::NotifyNavMeshChanged(UObject* Mesh)
{
	if (!Level || !Mesh) return;
	// Bit 0x1 of a controller's second flag word keeps it out of the re-plan.
	constexpr DWORD KeepsItsPlan = 0x1;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AController* Controller = Cast<AController>(Level->Actors(i));
		if (Controller && !Controller->IsPendingDelete() && !(Controller->ActorFlags2 & KeepsItsPlan)) Controller->NavMeshChanged(Mesh);
	}
}
