// AE3DBeacon: a marker of the 3D level map that spins and bobs above a point of interest.
#pragma once

#include "engine/Level/Actor.h"

class AE3DBeacon : public AActor
{
	DECLARE_CLASS(AE3DBeacon, AActor, 0x4084004, Tessera)

	FVector HomeLocation;
	// Yaw units (65536 a turn) per second.
	FLOAT SpinRate = 0.f;
	// World units up and down, scaled by the draw scale at begin-play; 0 keeps the beacon in place.
	FLOAT BobHeight = 0.f;
	// The sine's argument, in radians.
	FLOAT BobTime = 0.f;
	// BobHeight already carries the draw scale: a beacon that a saved game
	// brings back is not scaled a second time by another begin-play.
	UBOOL bBobScaled = 0;

	void Serialize(FArchive& Ar) override;
	// The spin and bob a map or a saved game holds after the reflected fields.
	void SerializeMotion(FArchive& Ar);
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostBeginPlay() override;
};
