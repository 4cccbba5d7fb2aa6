// Switches and motion sensors: a switch sends its controlled actors the
// engine's trigger event named for its state when its power changes or script
// asks, and tells the gameplay objects among them to fail while it is enabled
// or recover while it is not; a motion sensor is a switch fired by something
// moving fast enough inside its cone and in sight.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

enum ESwitchState : BYTE
{
	SWITCH_On = 0,
	SWITCH_Off = 1,
	SWITCH_OffToo = 2,
	SWITCH_Destroyed = 3,
};

enum EMotionFilter : BYTE
{
	MOTION_AnyButControlled = 0,
	MOTION_NpcsOnly = 1,
	MOTION_PlayersOnly = 2,
};

class AESwitchObject : public AEGameplayObject
{
	DECLARE_CLASS(AESwitchObject, AEGameplayObject, 0, TesseraGameplay)
	void StaticConstructor();

	TArray<AActor*> TriggeredObjects;
	BYTE SwitchState = SWITCH_On;
	AActor* EventInstigator = nullptr;

	void PostBeginPlay() override;
	UObject* GetControlledObject() override { return TriggeredObjects.Num() > 0 ? TriggeredObjects(0) : nullptr; }
	void SetDisabled(UBOOL bDisable) override;
	void eventSetPower(UBOOL bOn, INT Param) override;

	// The name the switch's state gives its trigger events (none for a state without one).
	FName SwitchEventName();
	virtual void SendSwitchEvent();
	virtual void SendMalfunctionEvents();
};

class AEMotionSensor : public AESwitchObject
{
	DECLARE_CLASS(AEMotionSensor, AESwitchObject, 0, TesseraGameplay)
	void StaticConstructor();

	enum { DetectedEvent = 7 };

	INT FieldOfView = 0;
	FLOAT CosHalfFov = 1.f;
	FLOAT DetectRadius = 0.f;
	FLOAT MinSpeed = 0.f;
	BYTE MotionType = 0;
	BYTE DetectFilter = MOTION_AnyButControlled;
	DWORD MotionFlags = 0;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostBeginPlay() override;
	// Only a detection sends the switch's events.
	void SendSwitchEvent() override;

	// Type 1 takes the preset wide cone, short radius and any motion; the radius is the collision size.
	void ApplyMotionType();
	// Whether Actor, among those touching the sensor, is one it detects now.
	UBOOL Detects(AActor* Actor);

private:
	enum { MF_Sending = 0x1 };
};
