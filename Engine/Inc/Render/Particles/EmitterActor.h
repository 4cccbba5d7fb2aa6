// AEmitter carries a list of particle emitters in the world: it starts, warms
// up, updates, resets and retriggers them every tick, sizes its bounds (and on
// request its collision) to their particles, and draws them in list order.
// UParticleMaterial is the material class particle effects are made with.
#pragma once

#include "engine/Level/Actor.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/Render/Particles/ParticleEmitter.h"

struct FActorDrawArgs;

// The emitter natives found by name; installed at start-up.
void* appFindEmitterNativeSymbol(const TCHAR* Symbol);

// Bits of AEmitter::EmitterActorFlags.
enum EEmitterActorFlags : DWORD
{
	EMITACTOR_DestroyWhenDone = 0x1,
	EMITACTOR_Retrigger = 0x2,
	EMITACTOR_RunBit = 0x4,
};

// Bits of AEmitter::EmitterActorRunFlags.
enum EEmitterActorRunFlags : DWORD
{
	EMITACTORRUN_DrawHook = 0x1,
	EMITACTORRUN_SpawnedInPlay = 0x2,
	EMITACTORRUN_SharedRandom = 0x4,
};

class UParticleMaterial : public URenderedMaterial
{
	DECLARE_CLASS(UParticleMaterial, URenderedMaterial, 0, Engine)
};

class AEmitter : public AActor
{
	DECLARE_CLASS(AEmitter, AActor, 0, Engine)
	void StaticConstructor();

public:
	TArray<UParticleEmitter*> Emitters;
	UParticleEmitter* DrawingEmitter = nullptr;
	AActor* SelectedLights[4] = {};
	INT bUnlit = 0;
	BYTE MinBrightness = 0;
	DWORD EmitterActorFlags = 0;
	FVectorRange ActivationOffsetRange;
	FFloatRange RetriggerDelayRange;
	INT bSampleLighting = 0;
	FLOAT SampledLight = 0.f;
	INT bFixedBrightness = 0;
	INT bInitialized = 0;
	FBox ParticleBounds;
	FLOAT CollisionRadiusGoal = 0.f;
	FLOAT CollisionHeightGoal = 0.f;
	DWORD CollisionFlags = 0;
	FVector ActivationOffset = FVector(0, 0, 0);
	FLOAT RetriggerDelayLeft = 0.f;
	DWORD EmitterActorRunFlags = 0;

	UBOOL SharedRandom() const { return (EmitterActorRunFlags & EMITACTORRUN_SharedRandom) != 0; }

	// Draws the start values once (again after RebuildEmitters).
	void Initialize();
	// Every emitter stops spawning; the actor goes once the last particle is dead.
	void Kill();
	// Every emitter starts over.
	void ResetEmitters();
	void RebuildEmitters();
	// Keeps only the lights the effect selected, or none.
	UBOOL HasLightSelection() const;
	virtual void DrawHook() {}
	// Draws every enabled emitter in list order.
	void Render(FDynamicActor& Record, const FActorDrawArgs& Args);

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	INT GetActorCategory() override { return 1; }
	INT GetTraceCollisionMode(AActor* Tested, DWORD QueryFlags) override;
	void PostLoad() override;
	void PostBeginPlay() override;
	void OnDestroyActor() override;
	UBOOL IsBlendBelowOne() override { return 1; }
	// The passes the actor takes part in are those of its emitters (the last one decides).
	void RefreshMaterialFlags() override;
	void PreRender() override;
	void PostRender() override;

private:
	void SizeCollision(UBOOL WantCollision);
};
