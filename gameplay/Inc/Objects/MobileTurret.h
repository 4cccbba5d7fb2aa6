// AEMobileTurret: a turret riding back and forth on a rail along the world's
// Y axis, whose gun turns on a base bone that only takes the yaw.
#pragma once

#include "gameplay/Objects/Turret.h"

class AEMobileTurret : public AEBaseTurret
{
	DECLARE_CLASS(AEMobileTurret, AEBaseTurret, 0x100000, TesseraGameplay)
	void StaticConstructor();

	INT TravelAmplitude = 0;
	// Turns of the rail's swing per second once started; set as radians per second.
	FLOAT TravelSpeed = 0.f;
	FLOAT TravelPhase = 0.f;
	FVector TravelOrigin = FVector(0, 0, 0);

	void PostBeginPlay() override;
	void PerformPhysics(FLOAT DeltaSeconds) override;
	void SetHeadRotation(const FRotator& NewRotation) override;
};
