// Brushes and volumes.
#pragma once

#include "engine/Level/Actor.h"
#include "core/Math/Scale.h"
#include "core/Math/Coords.h"
#include "core/Base/Strings.h"

class ABrush : public AActor
{
	DECLARE_CLASS(ABrush, AActor, 0, Engine)
	void StaticConstructor();

	FScale MainScale;
	FScale PostScale;
	FScale TempScale;
	// The world-to-local frame, worked out once outside the editor (brushes
	// do not move in play); unset while its X axis is the zero vector.
	mutable FCoords CachedWorldToLocal = FCoords(FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0));

	UPrimitive* GetPrimitive(UBOOL bSimpleCollision = 0) override;
	// Pivot, main scale, rotation, post scale and place, in that order.
	FCoords GetLocalToWorldCoords() const override;
	FCoords GetWorldToLocalCoords() const override;
	void PostLoad() override;
	virtual void CopyPosRotScaleFrom(ABrush* Other);
	virtual void InitPosRotScale();
};

// A sheer rate as brushes apply it: snapped away from the values near the
// half and the whole, and nothing near none.
FLOAT appSnapSheerRate(FLOAT Rate);
// A coordinate system scaled by S (axes divided, origin multiplied, then
// sheered), and the reverse (unsheered, then axes multiplied and origin
// divided). A zero scale component gives 0 where it would divide.
FCoords appScaleCoords(const FCoords& Coords, const FScale& S);
FCoords appUnscaleCoords(const FCoords& Coords, const FScale& S);

class UENavMesh;

class AVolume : public ABrush
{
	DECLARE_CLASS(AVolume, ABrush, 0, Engine)
	void StaticConstructor();

	FString LocationName;
	// A surface of the volume's own, such as a conveyor's belt; none for most volumes.
	UENavMesh* NavMesh = nullptr;
	// Bit 0 is the editor's: a conveyor clears it on its belt when loaded there.
	DWORD VolumeFlags = 0;

	void UpdateVolumeTouches(const TArray<AActor*>& Volumes) override { (void)Volumes; }
};

class ASpecialVolume : public AVolume
{
	DECLARE_CLASS(ASpecialVolume, AVolume, 0, Engine)

	TArray<INT> SpecialList1;
	TArray<INT> SpecialList2;
};

class APhysicsVolume : public AVolume
{
	DECLARE_CLASS(APhysicsVolume, AVolume, 0, Engine)
	void StaticConstructor();

	FVector ZoneVelocity;
	FVector Gravity = FVector(0, 0, -950.f);
	FLOAT GroundFriction = 8.f;
	FLOAT TerminalVelocity = 2500.f;
	FLOAT FluidFriction = 0.3f;
	DWORD VolumeFlags = 0;
	FLOAT DamagePerSec = 0.f;
	INT VolumePriority = 0;

	enum { VF_WaterVolume = 0x1, VF_PainCausing = 0x2 };
	UBOOL IsPainCausing() const { return (VolumeFlags & VF_PainCausing) != 0; }
	// A volume takes its zone like any actor and is its own physics volume.
	void SetZone(UBOOL bTest, UBOOL bForceRefresh) override;
};

class ADefaultPhysicsVolume : public APhysicsVolume
{
	DECLARE_CLASS(ADefaultPhysicsVolume, APhysicsVolume, 0, Engine)
};
