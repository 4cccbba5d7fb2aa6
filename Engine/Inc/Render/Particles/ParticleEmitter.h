// UParticleEmitter: one pool of particles and its animation. It decides how
// many particles to emit, places and launches each one from random ranges,
// and moves, bounces, sizes, colours and fades the live ones every tick; the
// drawing subclasses (sprites and the rest) add how they reach the screen.
// An emitter actor owns each emitter and drives it.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"
#include "core/Math/Box.h"
#include "core/Math/Color.h"
#include "core/Math/Plane.h"
#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"
#include "core/Object/UnObject.h"

#include <vector>

class AEmitter;
class AActor;
class FLevelSceneNode;
class FRenderInterface;
class UMaterial;
struct FDynamicActor;
struct FShadowLightLists;
struct FSceneLight;

// Min then Max; a draw is Max + r * (Min - Max), the order a given random sequence makes repeatable.
struct FFloatRange
{
	FLOAT Min = 0.f;
	FLOAT Max = 0.f;

	FFloatRange() = default;
	FFloatRange(FLOAT InMin, FLOAT InMax) : Min(InMin), Max(InMax) {}
	FLOAT Draw(FLOAT R) const { return Max + R * (Min - Max); }
	FLOAT Mid() const { return (Min + Max) * 0.5f; }
};

struct FVectorRange
{
	FFloatRange X, Y, Z;

	FVectorRange() = default;
	FVectorRange(const FFloatRange& InX, const FFloatRange& InY, const FFloatRange& InZ) : X(InX), Y(InY), Z(InZ) {}
	// Same range on all three axes.
	static FVectorRange All(FLOAT Min, FLOAT Max) { return FVectorRange({Min, Max}, {Min, Max}, {Min, Max}); }
};

// Draws from the shared source (which a network game makes the same on every
// machine) when Shared is set, else from the machine's own. The two sources
// feed the axes in different orders, as stored effects expect.
FLOAT appParticleRandom(UBOOL Shared);
FLOAT appDrawRange(const FFloatRange& Range, UBOOL Shared);
FVector appDrawRange(const FVectorRange& Range, UBOOL Shared);

struct FColorCurvePoint
{
	FLOAT RelativeTime = 0.f;
	FColor Color;
};

struct FSizeCurvePoint
{
	FLOAT RelativeTime = 0.f;
	FLOAT SizeScale = 1.f;
};

// Bits of FParticleState::ParticleFlags.
enum EParticleFlags : DWORD
{
	PARTICLE_Alive = 0x1,
	PARTICLE_AtRest = 0x2,
	PARTICLE_SpawnedThisTick = 0x4,
};

struct FParticleState
{
	FVector Location;
	FVector PreviousLocation;
	FVector Velocity;
	FVector StartSize;
	// Rotation units per second, 65536 a turn.
	FVector SpinRate;
	FVector StartSpin;
	FVector Size;
	FVector SpawnLocation;
	FVector ColorMultiplier;
	FColor Color;
	FLOAT Time = 0.f;
	FLOAT Lifetime = 0.f;
	// 0: actors cannot push the particle.
	FLOAT InversePushMass = 0.f;
	INT BounceCount = 0;
	DWORD ParticleFlags = 0;
	BYTE NeedsTileChoice = 1;
	FLOAT TileOffsetU = 0.f;
	FLOAT TileOffsetV = 0.f;
	FLOAT FadeAmount = 0.f;
};

// Bits of UParticleEmitter::EmitterFlags.
enum EEmitterFlags : DWORD
{
	EMITTER_RespawnDead = 0x1,
	EMITTER_DisableWhenDead = 0x2,
	EMITTER_AutoReset = 0x4,
	EMITTER_Disabled = 0x8,
	EMITTER_OwnerRunBit = 0x10,
};

// Bits of UParticleEmitter::StateFlags and RunFlags.
enum EEmitterStateFlags : DWORD
{
	EMITSTATE_Initialized = 0x1,
	EMITSTATE_UpdatedSinceDrawn = 0x2,
	EMITRUN_OwnerBit = 0x1,
	EMITRUN_AllDead = 0x2,
	EMITRUN_WarmedUp = 0x4,
	// RandomFlags: draws come from the shared source.
	EMITRANDOM_Shared = 0x2,
};

// Spawn shapes, velocity modes and coordinate modes.
enum EParticleSpawnShape : BYTE { PSHAPE_Box = 0, PSHAPE_Sphere = 1, PSHAPE_Polar = 2 };
enum EParticleCoordinates : BYTE { PCOORD_World = 0, PCOORD_OwnerRelative = 1, PCOORD_Absolute = 2 };

class UParticleEmitter : public UObject
{
	DECLARE_CLASS(UParticleEmitter, UObject, 0, Engine)
	void StaticConstructor();

public:
	// Warm-up never runs more updates than this, whatever the rate and life times say.
	enum { MAX_WARMUP_UPDATES = 10000 };

	// --- Configured ---------------------------------------------------------------
	FVector Acceleration = FVector(0, 0, 0);
	FVector ActiveAcceleration = FVector(0, 0, 0);
	INT bUseCollision = 0;
	FVector CollisionExtentScale = FVector(0, 0, 0);
	FVectorRange BounceDampingRange;
	INT bUseCollisionPlanes = 0;
	TArray<FPlane> CollisionPlanes;
	INT bLimitBounces = 0;
	FFloatRange BounceLimitRange;
	INT SpawnOnBounceEmitter = -1;
	INT SpawnOnBounceCount = 0;
	FVectorRange SpawnOnBounceVelocityScale;
	INT bScaleSpawnOnBounceVelocity = 0;
	INT bUseColorCurve = 0;
	TArray<FColorCurvePoint> ColorCurve;
	FLOAT ColorCurveRepeats = 0.f;
	FVectorRange ColorMultiplierRange = FVectorRange::All(1.f, 1.f);
	INT bUseLighting = 0;
	FLOAT LightFalloffScale = 1.f;
	FColor LightColor = FColor(255, 255, 255, 255);
	FPlane FadeOutAmount;
	FLOAT FadeOutStartTime = 0.f;
	INT bFadeOut = 0;
	FPlane FadeInAmount;
	FLOAT FadeInEndTime = 0.f;
	// Bit 1 fade in, bit 2 the owner sizes its collision to the particles.
	INT FadeInFlags = 0;
	BYTE CoordinateMode = PCOORD_World;
	INT MaxParticles = 0;
	INT bReinitOnChange = 0;
	BYTE SpawnAxis = 0;
	DWORD EmitterFlags = 0;
	FFloatRange AutoResetDelayRange;
	FString EmitterName;
	FVector SpawnOffset = FVector(0, 0, 0);
	FVectorRange SpawnBoxRange;
	INT LocationSourceEmitter = -1;
	BYTE SpawnShape = PSHAPE_Box;
	FFloatRange SpawnRadiusRange;
	FVectorRange SpawnPolarRange;
	FFloatRange PushMassRange;
	INT bRequestOwnerHook = 0;
	BYTE RotationSource = 0;
	DWORD SpinFlags = 0;
	FRotator RotationOffset;
	FVector SpinReverseChance = FVector(0, 0, 0);
	FVectorRange SpinRateRange;
	FVectorRange StartSpinRange;
	INT bDampSpinOnBounce = 0;
	FVectorRange SpinDampingRange;
	FVector RotationNormal = FVector(0, 0, 0);
	DWORD SizeCurveFlags = 0;
	TArray<FSizeCurvePoint> SizeCurve;
	FLOAT SizeCurveRepeats = 0.f;
	FVectorRange StartSizeRange = FVectorRange::All(10.f, 10.f);
	INT bUniformSize = 0;
	FLOAT ParticlesPerSecond = 0.f;
	FLOAT InitialParticlesPerSecond = 0.f;
	INT bAutoInitialRate = 0;
	UMaterial* Material = nullptr;
	FLOAT InvisibleUpdateLimit = 0.f;
	FLOAT MinRestSpeedSquared = 0.f;
	FFloatRange InitialTimeRange;
	FFloatRange LifetimeRange = FFloatRange(4.f, 4.f);
	FFloatRange InitialDelayRange;
	FVectorRange StartVelocityRange;
	FFloatRange RadialSpeedRange;
	FVector MaxAbsVelocity = FVector(0, 0, 0);
	FVectorRange VelocityLossRange;
	INT VelocitySourceEmitter = -1;
	FVectorRange VelocitySourceScaleRange;
	BYTE VelocityMode = 0;
	FLOAT WarmupTicksPerSecond = 0.f;
	FLOAT WarmupRelativeTime = 0.f;
	DWORD RandomFlags = 0;

	// --- Native state -------------------------------------------------------------
	AEmitter* Owner = nullptr;
	DWORD StateFlags = 0;
	FLOAT TimeSinceDrawn = 0.f;
	TArray<FParticleState> Particles;
	INT NextParticle = 0;
	INT LastActiveCount = 0;
	// High-water mark of used slots: slots at or above it are never read.
	INT ActiveParticles = 0;
	FLOAT SpawnRemainder = 0.f;
	FBox Bounds;
	FVector ActiveCollisionExtentScale = FVector(0, 0, 0);
	DWORD RunFlags = 0;
	INT SpawnCounter = 0;
	FLOAT InitialDelayLeft = 0.f;
	FVector ActivationOffset = FVector(0, 0, 0);
	FLOAT AutoResetDelayLeft = 0.f;
	INT MaxActiveParticles = 0;
	FLOAT MaxSizeScale = 1.f;
	INT bInactive = 0;

	UBOOL SharedRandom() const { return (RandomFlags & EMITRANDOM_Shared) != 0; }
	UBOOL FadesIn() const { return (FadeInFlags & 0x1) != 0; }
	UBOOL SizesOwnerCollision() const { return (FadeInFlags & 0x2) != 0; }
	FLOAT Draw(const FFloatRange& R) const { return appDrawRange(R, SharedRandom()); }
	FVector Draw(const FVectorRange& R) const { return appDrawRange(R, SharedRandom()); }

	virtual void Initialize(INT PoolSize);
	virtual void CleanUp();
	virtual void Reset();
	virtual void Scale(FLOAT Factor);
	virtual void PushParticles(AActor* Pusher, FLOAT DeltaTime);
	virtual FLOAT SpawnParticles(FLOAT Remainder, FLOAT Rate, FLOAT DeltaTime);
	virtual void SpawnParticle(INT Index, FLOAT TimeOffset, DWORD ParticleFlags, DWORD PlaceFlags, const FVector& Extra);
	virtual INT UpdateParticles(FLOAT DeltaTime);
	virtual INT Render(FDynamicActor* Record, FLevelSceneNode* Node, const std::vector<FSceneLight*>* Lights,
		const FShadowLightLists* LightLists, FRenderInterface* RI);
	virtual UBOOL RendersOpaque() { return 0; }
	virtual UBOOL RendersTranslucent() { return 0; }
	virtual UBOOL RendersSpecial() { return 0; }
	virtual void PreRender(FRenderInterface* RI) { (void)RI; }
	virtual void PostRender(FRenderInterface* RI) { (void)RI; }

	void PostLoad() override;
	void Destroy() override;
	void OnPropertyChanged(UObject* Property) override;
	// Script's SpawnParticle: Count particles now, as the steady emission would.
	void SpawnCount(INT Count);

	// The emitter of the owner's list at Index, or none (negative, outside the list, an empty entry).
	UParticleEmitter* OwnerEmitter(INT Index) const;
	// Spawns into the next slot of the ring and moves the ring on; nothing when the pool is empty.
	void SpawnNext(FLOAT TimeOffset, DWORD ParticleFlags, DWORD PlaceFlags, const FVector& Extra);

protected:
	// The point that counts for the bounds and the draw, in world space.
	FVector WorldPoint(const FVector& Location) const;

private:
	void PlaceParticle(FParticleState& P, FLOAT TimeOffset, DWORD ParticleFlags, DWORD PlaceFlags, const FVector& Extra);
	UBOOL FindHit(const FParticleState& P, FVector& HitLocation, FVector& HitNormal);
	void ColourParticle(FParticleState& P, INT BlendKind) const;
};
