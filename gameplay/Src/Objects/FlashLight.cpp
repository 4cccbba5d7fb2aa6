/*
 * Runs a torch made of a light and a segmented beam emitter, both based on the torch actor.
 * PostBeginPlay spawns them, and while the light is on and a beam exists, Tick traces ahead and
 * fits the beam to the first obstacle. The light's bLightOn holds the on and off state, so a torch
 * without a light counts as off. Script reads and switches it through the two natives at the end.
 */
#include "gameplay/Objects/FlashLight.h"

#include "../GameplayNatives.h"
#include "core/Math/CheckResult.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/Light.h"
#include "engine/Render/Particles/EmitterActor.h"
#include "engine/Render/Particles/ParticleEmitter.h"

IMPLEMENT_CLASS(AEFlashLight)

namespace
{
	const UBOOL GFlashLightInstalled = appInstallStaticClassAccessor(TEXT("AEFlashLight"), &AEFlashLight::StaticClass);

	constexpr DWORD BeamTraceFlags = 0x80000;
	constexpr BYTE TorchLightKind = 3;
	constexpr FLOAT TorchLightRadius = 500.f;
	// The light sits a little ahead of the torch's handle.
	constexpr FLOAT LensOffset = 15.f;
	// An obstacle at the lens still lights the first segment and a short round of light.
	constexpr FLOAT SegmentsPerReach = 25.f;
	constexpr FLOAT FirstSegmentLead = 0.75f;
	constexpr FLOAT NearestRadius = 100.f;
	// A trace held by its holder's own body or by nothing at all; the torch's own traces see through these.
	constexpr DWORD SeeThroughBits = AF2_TouchesBaseChain | AF2_IsPawn;
}

#define FLASHLIGHT_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEFlashLight::StaticConstructor()
{
	const FNativeMember Members[] = {
		{FLASHLIGHT_MEMBER(FlashLight), NMK_Object, 1, ALight::StaticClass()},
		{FLASHLIGHT_MEMBER(LightProjection), NMK_Int},
		{FLASHLIGHT_MEMBER(BeamEmitter), NMK_Object, 1, AActor::StaticClass()},
		{FLASHLIGHT_MEMBER(BeamClass), NMK_Object, 1, UClass::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL AEFlashLight::IsLightOn() const { return FlashLight && FlashLight->bLightOn == 1; }

void AEFlashLight::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	if (!Level) return;
	AActor* Spawned = Level->SpawnActor(ALight::StaticClass(), NAME_None, Location + Rotation.Vector() * LensOffset, Rotation, nullptr, 1, 0, this);
	FlashLight = Cast<ALight>(Spawned);
	if (FlashLight)
	{
		FlashLight->SetBase(this);
		FlashLight->LightKind = TorchLightKind;
		FlashLight->LightRadius = TorchLightRadius;
		FlashLight->bLightOn = 1;
	}
	else if (Spawned)
		Level->DestroyActor(Spawned);
	SpawnBeam();
}

// Can be called again at will, since an existing emitter ends it. Without a BeamClass there is no
// beam, and Tick then leaves the light's radius alone.
void AEFlashLight::SpawnBeam()
{
	if (!Level || !BeamClass || BeamEmitter) return;
	BeamEmitter = Level->SpawnActor(BeamClass, NAME_None, Location, Rotation, nullptr, 1, 0, this);
	if (!BeamEmitter) return;
	BeamEmitter->SetBase(this);
	BeamEmitter->SetCollision(0);
}

// Enables the first Lit segments and disables the rest, so zero darkens the whole beam.
void AEFlashLight::SetSegments(INT Lit)
{
	AEmitter* Beam = Cast<AEmitter>(BeamEmitter);
	if (!Beam) return;
	// A beam class with fewer sub-emitters than segments lights what it has.
	for (INT k = 0; k < Beam->Emitters.Num() && k < BeamSegments; ++k)
		if (UParticleEmitter* E = Beam->Emitters(k))
		{
			if (k < Lit) E->EmitterFlags &= ~static_cast<DWORD>(EMITTER_Disabled);
			else E->EmitterFlags |= EMITTER_Disabled;
		}
}

// Turns the hit's fraction of the trace into lit segments. A hit at 0.1 gives 0.1 * 25 + 0.75 =
// 3.25, which lights four segments if the beam has that many; a hit at 0 gives 0.75 and lights
// one. The light's radius grows with the same fraction, from 100 upwards.
void AEFlashLight::ReachObstacle(UBOOL bHit, FLOAT HitTime)
{
	if (!bHit)
	{
		SetSegments(BeamSegments);
		return;
	}
	const FLOAT T = HitTime < 0.f ? 0.f : HitTime > 1.f ? 1.f : HitTime;
	const FLOAT Reach = T * SegmentsPerReach + FirstSegmentLead;
	INT Lit = 0;
	while (Lit < BeamSegments && Reach > static_cast<FLOAT>(Lit)) ++Lit;
	SetSegments(Lit);
	if (FlashLight) FlashLight->LightRadius = T * BeamReach + NearestRadius;
}

UBOOL AEFlashLight::Tick(FLOAT DeltaSeconds, INT TickType)
{
	const UBOOL bTicked = AEGameplayObject::Tick(DeltaSeconds, TickType);
	if (!BeamEmitter || !IsLightOn()) return bTicked;
	if (!Base || Base->HasFlag2(AF2_IsPawn))
	{
		FCheckResult Hit(1.f);
		// SingleLineCheck answers nonzero when the path is clear, so the result is inverted for
		// ReachObstacle. The trace runs from the torch, although its end point is passed first.
		const UBOOL bClear = !Level || Level->SingleLineCheck(Hit, this, Location + Rotation.Vector() * BeamReach, Location, BeamTraceFlags);
		ReachObstacle(!bClear, Hit.Time);
	}
	else
	{
		// Put down on something that is not a character: the torch shines nowhere.
		SetSegments(0);
		if (FlashLight) FlashLight->LightRadius = 0.f;
	}
	return bTicked;
}

// Switching on relights no segment here; the next Tick does that after its trace. Switching off
// must darken them at once, because Tick skips a torch that is off.
void AEFlashLight::SetLightOn(UBOOL bOn)
{
	if (FlashLight) FlashLight->bLightOn = bOn ? 1 : 0;
	if (bOn) SpawnBeam();
	else SetSegments(0);
}

void AEFlashLight::OnDestroyActor()
{
	AEGameplayObject::OnDestroyActor();
	if (FlashLight && Level) Level->DestroyActor(FlashLight);
	FlashLight = nullptr;
}

INT AEFlashLight::GetTraceCollisionMode(AActor* Tested, DWORD QueryFlags)
{
	// Zero lets the trace pass through the tested actor. Without it the body of the pawn holding
	// the torch could stop the beam at its start.
	if (Tested && (Tested->ActorFlags2 & SeeThroughBits)) return 0;
	return AEGameplayObject::GetTraceCollisionMode(Tested, QueryFlags);
}

static void intAEFlashLightexecIsLightOn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEFlashLight* Torch = GameplayNativeSelf<AEFlashLight>(Self, Stack);
	*static_cast<UBOOL*>(Result) = Torch && Torch->IsLightOn();
}
IMPLEMENT_NATIVE_FUNCTION(intAEFlashLightexecIsLightOn, 3464)

static void intAEFlashLightexecSetLightOn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bOn)
	P_FINISH
	if (AEFlashLight* Torch = GameplayNativeSelf<AEFlashLight>(Self, Stack)) Torch->SetLightOn(bOn);
}
IMPLEMENT_NATIVE_FUNCTION(intAEFlashLightexecSetLightOn, 3465)
