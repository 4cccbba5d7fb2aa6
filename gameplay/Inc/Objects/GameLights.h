// The game's lights and the fixtures that drive them: a light follows the
// state of the lamps and switches registered with it, so a lamp switched off
// or shot out takes its share of the light away, and the light tells the AI
// whether a viewer could see what it lights.
#pragma once

#include "engine/Level/Light.h"
#include "gameplay/Objects/EGameplayObject.h"

class AEGameplayObjectLight;

// LightState of a game light (kept in the engine light's switch byte).
enum EGameLightState : BYTE
{
	GLS_Off = 0,
	GLS_On = 1,
	GLS_Controlled = 2,
};

enum EGameLightFlags : DWORD
{
	GLF_SwitchedOn = 0x1,
	GLF_WatchedByAI = 0x2,
	GLF_Held = 0x4,
	GLF_HasControllers = 0x8,
};

// Bits of a lamp's switch word that its lights read.
enum ELightSwitchFlags : DWORD
{
	LSF_LightOn = 0x1,
	LSF_Powered = 0x2,
	LSF_SwitchedByPlayer = 0x4,
};

struct FLightController
{
	AEGameplayObjectLight* Controller = nullptr;
	DWORD bExpectedOn = 0;
};

class AELight : public ALight
{
	DECLARE_CLASS(AELight, ALight, 0, Tessera)
	void StaticConstructor();

	// Samples a point light offers the AI's sight test; a spot light offers five.
	enum { PointSamples = 9, SpotSamples = 5 };
	static constexpr FLOAT SampleSightRange = 1500.f;

	BYTE InitialState = 0;
	FLOAT IntensityShare = 0.f;
	FLOAT ValueShare = 0.f;
	DWORD GameLightFlags = 0;
	FLOAT DefaultBrightness = 0.f;
	TArray<FLightController> Controllers;
	// The intensity and the value part of the light's colour, which the controllers share out.
	BYTE LightIntensity = 0;
	BYTE LightValue = 0;
	// The rest of the light's colour, which emergency lights recolour.
	BYTE LightHue = 0;
	BYTE LightSaturation = 0;
	BYTE LightHue2 = 0;

	BYTE GetLightState() const { return bLightOn; }
	// A change of state is a change of the light every estimate near it read.
	void SetLightState(BYTE NewState);

	void BeginPlayHook() override;
	// 0 seen, 1 unseen, 2 ask again with the next sample.
	INT IsUnseenBy(AActor* Viewer, INT SampleIndex, UBOOL bCheckLight) override;
	virtual UBOOL HasControllers() const { return (GameLightFlags & GLF_HasControllers) != 0; }

	void AddController(AEGameplayObjectLight* Controller, UBOOL bExpectedOn);
	void RecomputeFromControllers();
	void UpdateFromControllers();
	void SetSwitchedOn(UBOOL bOn);
	UBOOL HasActiveController() const;
	// Sample Index of the light's lit volume before any trace, for a light of
	// its kind; false past the samples the kind offers.
	UBOOL GetSamplePoint(INT Index, FVector& Out) const;
	INT SampleCount() const;
};

class AEDynamicLight : public AELight
{
	DECLARE_CLASS(AEDynamicLight, AELight, 0, Tessera)
};

struct FControlledLight
{
	AELight* Light = nullptr;
	BYTE bInverted = 0;
	DWORD ControlFlags = 0;
};

class AEGameplayObjectLight : public AEGameplayObject
{
	DECLARE_CLASS(AEGameplayObjectLight, AEGameplayObject, 0, Tessera)
	void StaticConstructor();

	enum { PlayerSwitchReason = 80, NeedOwnerOn = 0x1 };
	static constexpr FLOAT FadeRate = 1.f;

	TArray<FControlledLight> ControlledLights;
	DWORD LightObjectOptions = 0;
	FLOAT Brightness = 1.f;
	FLOAT TargetBrightness = 0.f;
	FLOAT InitialBrightness = 0.f;
	DWORD LightSwitchFlags = LSF_LightOn | LSF_Powered;
	// The per-instance mesh data the lamp's mesh-instance queries answer from.
	UStaticMeshInstance* LightMeshInstance = nullptr;

	void BeginPlayHook() override;
	void PostBeginPlay() override;
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void SetDisabled(UBOOL bDisable) override;
	// A lamp that needs its owner on is powered only while its owner is in its on state.
	UBOOL IsPowered() override;
	// A lamp whose hit points ran out is shot out: dark and unpowered for good,
	// its mesh data let go.
	void eventDestructed() override;

	// Sets the lamp's mesh, and makes or resets its instance data for it.
	UBOOL SetStaticMesh(UObject* NewMesh);
	INT GetMeshInstanceFlags() override;
	void SetMeshInstanceFlags(INT Flags) override;
	UBOOL HasMeshInstance() override { return LightMeshInstance != nullptr; }
	void GetMeshInstanceListA(const TArray<FColor>*& Out) override;
	void GetMeshInstanceListB(const TArray<TArray<FStaticMeshLightEntry>>*& Out) override;
	void ReleaseMeshInstance() override;

	void SetLightOn(UBOOL bOn, BYTE Reason);
	void SetPowered(UBOOL bPowered);
	UBOOL IsLightOn() const { return (LightSwitchFlags & LSF_LightOn) != 0; }
	UBOOL HasPowerBit() const { return (LightSwitchFlags & LSF_Powered) != 0; }
	// The share of its lights' brightness the lamp gives now (0..1).
	FLOAT BrightnessFraction() const;
	void eventTurnOn();

private:
	void UpdateLights();
};
