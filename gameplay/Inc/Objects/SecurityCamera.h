// Security cameras: sensors that, watching by light, show a cone along their
// view and mark their condition on an indicator byte; the ceiling camera turns
// a yaw-only base and a fully turning head.
#pragma once

#include "gameplay/Objects/Sensors.h"

class AEBaseCam : public AESensor
{
	DECLARE_CLASS(AEBaseCam, AESensor, 0, TesseraGameplay)
	void StaticConstructor();

	enum { DisabledCameraPriority = 69 };
	// The cone is drawn only in the views that show it.
	static constexpr DWORD ConeDisplayFlag = 0x800000;

	AActor* ConeActor = nullptr;
	UStaticMesh* ConeMesh = nullptr;
	// 0 watching, 1 tracking, 2 out of action: what the camera's look shows.
	BYTE DamageState = 0;

	void PostBeginPlay() override;
	void OnDestroyActor() override;
	void SetDisabled(UBOOL bDisable) override;
	void SetSensorState(BYTE NewState) override;
	void SetHeadRotation(const FRotator& NewRotation) override;
};

class AECeilingCamera : public AEBaseCam
{
	DECLARE_CLASS(AECeilingCamera, AEBaseCam, 0, TesseraGameplay)
	void SetHeadRotation(const FRotator& NewRotation) override;
};
