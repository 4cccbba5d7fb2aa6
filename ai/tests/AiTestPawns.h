// Pawns and obstacles for the AI's tests, made without a level: 175 units
// tall, 30 in radius, facing +X.
#pragma once

#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Level/Pawn.h"

namespace aitest
{
	inline APawn* NewPawn(const FVector& Location, UBOOL bPlayer)
	{
		APawn* P = static_cast<APawn*>(UObject::ConstructObject(APawn::StaticClass(), GTransientPackage));
		P->Location = Location;
		P->Rotation = FRotator(0, 0, 0);
		P->Velocity = FVector(0.f, 0.f, 0.f);
		P->CollisionHeight = 87.5f;
		P->CollisionRadius = 30.f;
		P->BaseEyeHeight = 70.f;
		P->Health = 100;
		P->Physics = 1;
		P->ActorFlags2 = AF2_IsPawn | (bPlayer ? DWORD(AF2_IsPlayerPawn) : 0u);
		return P;
	}

	// A crate: an object standing on the floor with a collision cylinder.
	inline AActor* NewCrate(const FVector& FloorCentre, FLOAT Radius, FLOAT Height)
	{
		AActor* A = static_cast<AActor*>(UObject::ConstructObject(AActor::StaticClass(), GTransientPackage));
		A->Location = FloorCentre + FVector(0.f, 0.f, Height);
		A->Rotation = FRotator(0, 0, 0);
		A->Velocity = FVector(0.f, 0.f, 0.f);
		A->CollisionRadius = Radius;
		A->CollisionHeight = Height;
		return A;
	}
}
