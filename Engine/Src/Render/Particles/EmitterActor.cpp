// Emitter actors: the start values, the per-tick drive of every emitter (start
// delays, warm-up, updates while seen, automatic resets), destruction or
// retriggering once all are done, the particle bounds and collision sizing,
// the drawing of the emitters, and the two script natives.
#include "engine/Render/Particles/EmitterActor.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/NativeRegistry.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/WindEmitter.h"
#include "engine/Scene/DynamicActor.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(UParticleMaterial)
IMPLEMENT_CLASS(AEmitter)

namespace
{
	// The single & evaluates both calls; with && a zero from the first would leave the second
	// class uninstalled.
	const UBOOL GEmitterClassesInstalled =
		appInstallStaticClassAccessor(TEXT("AEmitter"), &AEmitter::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UParticleMaterial"), &UParticleMaterial::StaticClass);

	// The actor flag of actors that answer only traces asking for them, and the second-word flag of actors traces pass.
	constexpr DWORD TraceOnRequestFlag = 0x4000;
	constexpr DWORD TracePassFlag = 0x10;

#define EMITTER_ACTOR_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)
}

void AEmitter::StaticConstructor()
{
	const FNativeMember Members[] = {
		{EMITTER_ACTOR_MEMBER(Emitters), NMK_ObjectArray, 1, UParticleEmitter::StaticClass()},
		{EMITTER_ACTOR_MEMBER(bUnlit), NMK_Int},
		{EMITTER_ACTOR_MEMBER(MinBrightness), NMK_Byte},
		{EMITTER_ACTOR_MEMBER(EmitterActorFlags), NMK_Int},
		{EMITTER_ACTOR_MEMBER(bSampleLighting), NMK_Int},
		{EMITTER_ACTOR_MEMBER(SampledLight), NMK_Float},
		{EMITTER_ACTOR_MEMBER(bFixedBrightness), NMK_Int},
		{EMITTER_ACTOR_MEMBER(bInitialized), NMK_Int},
		{EMITTER_ACTOR_MEMBER(CollisionRadiusGoal), NMK_Float},
		{EMITTER_ACTOR_MEMBER(CollisionHeightGoal), NMK_Float},
		{EMITTER_ACTOR_MEMBER(ActivationOffset), NMK_Vector},
		{EMITTER_ACTOR_MEMBER(RetriggerDelayLeft), NMK_Float},
		{EMITTER_ACTOR_MEMBER(EmitterActorRunFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	DrawType = ADT_Emitter;
}

// The random start values are drawn once, guarded by bInitialized, which RebuildEmitters clears to
// have them drawn again. The bounds are cleared on every call.
void AEmitter::Initialize()
{
	if (!bInitialized)
	{
		RetriggerDelayLeft = appDrawRange(RetriggerDelayRange, SharedRandom());
		ActivationOffset = appDrawRange(ActivationOffsetRange, SharedRandom());
		bInitialized = 1;
	}
	ParticleBounds = FBox();
}

// Lets the actor run out instead of removing it at once: spawning rates go to zero, and Tick
// destroys the actor when no emitter is busy. EMITTER_DisableWhenDead has to go because Tick
// counts a disabled emitter as busy, which would hold the destruction back.
void AEmitter::Kill()
{
	for (INT i = 0; i < Emitters.Num(); ++i)
		if (UParticleEmitter* E = Emitters(i))
		{
			E->EmitterFlags &= ~(EMITTER_RespawnDead | EMITTER_DisableWhenDead | EMITTER_AutoReset);
			E->ParticlesPerSecond = 0.f;
			E->InitialParticlesPerSecond = 0.f;
			E->bInactive = 1;
		}
	EmitterActorFlags |= EMITACTOR_DestroyWhenDone;
	EmitterActorFlags &= ~EMITACTOR_Retrigger;
}

void AEmitter::ResetEmitters()
{
	for (INT i = 0; i < Emitters.Num(); ++i)
		if (UParticleEmitter* E = Emitters(i))
		{
			// Tick and Render skip a disabled emitter, so the flag is cleared for the reset to
			// show.
			E->EmitterFlags &= ~EMITTER_Disabled;
			E->Reset();
		}
}

void AEmitter::RebuildEmitters()
{
	// The next Tick or Render call sees this and draws the delay and offset anew.
	bInitialized = 0;
	for (INT i = 0; i < Emitters.Num(); ++i)
		if (UParticleEmitter* E = Emitters(i))
		{
			E->ActiveParticles = 0;
			E->NextParticle = 0;
			// Beam and mesh emitters answer this by cleaning up and initialising again with
			// MaxParticles.
			E->OnPropertyChanged(nullptr);
		}
}

UBOOL AEmitter::HasLightSelection() const
{
	return SelectedLights[0] || SelectedLights[1] || SelectedLights[2] || SelectedLights[3];
}

// Particles pass through the actor itself, through actors that need bit 4 in the query when it is
// missing, and through those marked to let traces pass; the rest is left to AActor.
INT AEmitter::GetTraceCollisionMode(AActor* Tested, DWORD QueryFlags)
{
	if (!Tested || Tested == this) return 0;
	if ((Tested->ActorFlags1 & TraceOnRequestFlag) && !(QueryFlags & 4)) return 0;
	if (Tested->ActorFlags2 & TracePassFlag) return 0;
	return AActor::GetTraceCollisionMode(Tested, QueryFlags);
}

void AEmitter::PostLoad()
{
	AActor::PostLoad();
	for (INT i = 0; i < Emitters.Num(); ++i)
		if (UParticleEmitter* E = Emitters(i))
		{
			// The actor's setting overrides what was stored in each emitter, so that all of them
			// draw random numbers the same way.
			if (SharedRandom()) E->RandomFlags |= EMITRANDOM_Shared;
			else E->RandomFlags &= ~EMITRANDOM_Shared;
		}
}

void AEmitter::PostBeginPlay()
{
	AActor::PostBeginPlay();
	// Lighting is sampled once, where the actor starts; this code does not follow later moves.
	if (bSampleLighting && Level) SampledLight = Level->GetLightingAtPoint(Location, this, nullptr);
}

void AEmitter::OnDestroyActor()
{
	// The emitters belong to the actor; the object system frees them once nothing holds them.
	for (INT i = 0; i < Emitters.Num(); ++i)
		if (UParticleEmitter* E = Emitters(i))
		{
			// Clean-up runs while the owner is still set. The array keeps its length and is left
			// with null entries, which the loops here skip.
			E->CleanUp();
			E->Owner = nullptr;
			Emitters(i) = nullptr;
		}
	AActor::OnDestroyActor();
}

void AEmitter::RefreshMaterialFlags()
{
	for (INT i = 0; i < Emitters.Num(); ++i)
		if (UParticleEmitter* E = Emitters(i))
		{
			ActorFlags1 &= ~(AF1_HasOpaqueMaterial | AF1_HasTranslucentMaterial | AF1_HasUnlitMaterial);
			if (E->RendersOpaque()) ActorFlags1 |= AF1_HasOpaqueMaterial;
			if (E->RendersTranslucent()) ActorFlags1 |= AF1_HasTranslucentMaterial;
			if (E->RendersSpecial()) ActorFlags1 |= AF1_HasUnlitMaterial;
		}
}

void AEmitter::PreRender()
{
	// DrawingEmitter is set while Render walks the emitters, so calls at other times do nothing.
	if (DrawingEmitter) DrawingEmitter->PreRender(nullptr);
}

void AEmitter::PostRender()
{
	if (DrawingEmitter) DrawingEmitter->PostRender(nullptr);
}

// Fits the collision cylinder around the particles. It grows but does not shrink while collision
// stays wanted, and is switched off when no emitter asks for it.
void AEmitter::SizeCollision(UBOOL WantCollision)
{
	if (WantCollision)
	{
		if (!(CollisionFlags & 1)) SetCollision(1);
		FLOAT Extent[3];
		// Takes the farther face of the box on each axis, as the actor need not stand at its
		// centre. Extents of 30 and 40 across give a radius of 50.
		for (INT Axis = 0; Axis < 3; ++Axis)
			Extent[Axis] = std::max(std::fabs(ParticleBounds.Min[Axis] - Location[Axis]), std::fabs(ParticleBounds.Max[Axis] - Location[Axis]));
		const FLOAT Radius = std::sqrt(Extent[0] * Extent[0] + Extent[1] * Extent[1]);
		const FLOAT Height = Extent[2];
		if (Radius > CollisionRadiusGoal || Height > CollisionHeightGoal)
		{
			// The spare fifth avoids a resize on every tick: radius 50 against a goal of 40 sets
			// 60, and nothing changes until the particles pass 60.
			if (Radius > CollisionRadiusGoal) CollisionRadiusGoal = Radius * 1.2f;
			if (Height > CollisionHeightGoal) CollisionHeightGoal = Height * 1.2f;
			SetCollisionSize(CollisionRadiusGoal, CollisionHeightGoal);
		}
		CollisionFlags |= 1;
	}
	else if (CollisionFlags & 1)
	{
		SetCollision(0);
		CollisionFlags &= ~1u;
	}
}

// Drives the emitters through delay, warm-up and update, joins their bounds, then decides whether
// the actor is finished. AnyBusy holds back both destruction and retriggering; NoneHandled tells
// an actor whose emitters were all null or disabled from one whose emitters are done.
UBOOL AEmitter::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AActor::Tick(DeltaSeconds, TickType)) return 0;
	if (!bInitialized) Initialize();
	if (IsPendingDelete() || (TickType == 1 && !GIsEditor)) return 1;

	ParticleBounds = FBox();
	EmitterActorRunFlags &= ~EMITACTORRUN_DrawHook;
	UBOOL AnyBusy = 0, NoneHandled = 1, WantCollision = 0;
	for (INT i = 0; i < Emitters.Num(); ++i)
	{
		UParticleEmitter* E = Emitters(i);
		if (!E) continue;
		if (E->EmitterFlags & EMITTER_Disabled)
		{
			// A disabled emitter counts as busy, so the actor is neither destroyed nor retriggered
			// while it has one.
			AnyBusy = 1;
			continue;
		}
		// Built from the base acceleration on every tick, so the wind does not add up.
		if (WindObject) E->ActiveAcceleration = E->Acceleration + RotateToWorld(WindObject->Wind);
		// Marks last tick's box as stale; an emitter not updated below then adds nothing to
		// ParticleBounds.
		E->Bounds.IsValid = 0;
		if (E->bRequestOwnerHook) EmitterActorRunFlags |= EMITACTORRUN_DrawHook;
		NoneHandled = 0;
		// Initialising resets, and a reset forgets the owner: the owner is handed over after it.
		if (!(E->StateFlags & EMITSTATE_Initialized)) E->Initialize(E->MaxParticles);
		E->Owner = this;
		if ((E->EmitterFlags & EMITTER_OwnerRunBit) || (EmitterActorFlags & EMITACTOR_RunBit)) E->RunFlags |= EMITRUN_OwnerBit;
		else E->RunFlags &= ~EMITRUN_OwnerBit;

		if (E->InitialDelayLeft != 0.f)
		{
			// The tick that ends the delay goes on to update with the whole DeltaSeconds: 0.05
			// left and a step of 0.1 gives a full 0.1 update.
			E->InitialDelayLeft -= DeltaSeconds;
			if (E->InitialDelayLeft > 0.f)
			{
				AnyBusy = 1;
				continue;
			}
			E->InitialDelayLeft = 0.f;
		}
		E->ActivationOffset = ActivationOffset;

		// The flag makes this run once, until something clears it.
		if (!(E->RunFlags & EMITRUN_WarmedUp))
		{
			if (E->WarmupTicksPerSecond > 0.f && E->WarmupRelativeTime != 0.f)
			{
				// The mean lifetime times the relative time. Lifetimes of 2 to 4 at 0.5 give 1.5
				// seconds, which at 10 ticks a second is 15 updates of 0.1.
				const FLOAT T = (E->LifetimeRange.Max + E->LifetimeRange.Min) * E->WarmupRelativeTime * 0.5f;
				// Stored rates and lengths are not trusted to end the warm-up in reasonable time.
				const INT Updates = std::clamp(appTruncToInt(T * E->WarmupTicksPerSecond), 0, static_cast<INT>(UParticleEmitter::MAX_WARMUP_UPDATES));
				const FLOAT Step = 1.f / E->WarmupTicksPerSecond;
				for (INT n = 0; n < Updates; ++n) E->LastActiveCount = E->UpdateParticles(Step);
			}
			E->RunFlags |= EMITRUN_WarmedUp;
		}

		if (E->RunFlags & EMITRUN_AllDead)
		{
			// A dead emitter does not count as busy, even while it waits for its own reset. That
			// reset gives way to the actor's retrigger, and disabling is skipped when the actor is
			// to be destroyed, since a disabled emitter would keep it alive.
			if ((E->EmitterFlags & EMITTER_AutoReset) && !(EmitterActorFlags & EMITACTOR_Retrigger))
			{
				E->AutoResetDelayLeft -= DeltaSeconds;
				if (!(E->AutoResetDelayLeft > 0.f))
				{
					E->AutoResetDelayLeft = appDrawRange(E->AutoResetDelayRange, SharedRandom());
					E->Reset();
					// The reset has just dropped the owner, so it is set again.
					E->Owner = this;
				}
			}
			else if ((E->EmitterFlags & EMITTER_DisableWhenDead) && !(EmitterActorFlags & EMITACTOR_DestroyWhenDone))
				E->EmitterFlags |= EMITTER_Disabled;
		}
		else
		{
			// The flag is set after each pass below; while it is still set on the next tick the
			// time adds up. With a limit of 5, updates stop once it exceeds 5 seconds, and a limit
			// of 0 turns this off.
			if (E->StateFlags & EMITSTATE_UpdatedSinceDrawn) E->TimeSinceDrawn += DeltaSeconds;
			else E->TimeSinceDrawn = 0.f;
			if (E->InvisibleUpdateLimit == 0.f || !(E->TimeSinceDrawn > E->InvisibleUpdateLimit))
				E->LastActiveCount = E->UpdateParticles(DeltaSeconds);
			if (E->SizesOwnerCollision()) WantCollision = 1;
			E->StateFlags |= EMITSTATE_UpdatedSinceDrawn;
			// Set even when the update was skipped, so an unseen emitter still keeps the actor
			// alive.
			AnyBusy = 1;
		}
		if (E->Bounds.IsValid) ParticleBounds += E->Bounds;
	}

	SizeCollision(WantCollision);

	if (!GIsEditor)
	{
		if (!AnyBusy && !NoneHandled && Emitters.Num() > 0 && (EmitterActorFlags & EMITACTOR_DestroyWhenDone))
		{
			if (Level) Level->DestroyActor(this);
			// Leaves at once, so the retrigger and render data steps are not run on a destroyed
			// actor.
			return 1;
		}
		// The countdown starts when all emitters are done and restarts if DestroyWhenDone is not
		// set; a new delay and offset are drawn for each round.
		if (!AnyBusy && (EmitterActorFlags & EMITACTOR_Retrigger) && !(EmitterActorFlags & EMITACTOR_DestroyWhenDone))
		{
			RetriggerDelayLeft -= DeltaSeconds;
			if (!(RetriggerDelayLeft > 0.f))
			{
				RetriggerDelayLeft = appDrawRange(RetriggerDelayRange, SharedRandom());
				ActivationOffset = appDrawRange(ActivationOffsetRange, SharedRandom());
				ResetEmitters();
			}
		}
	}
	ResetRenderData();
	return 1;
}

void AEmitter::Render(FDynamicActor& Record, const FActorDrawArgs& Args)
{
	// An actor drawn before its first tick is only initialised, as its emitters may not have been
	// set up yet.
	if (!bInitialized)
	{
		Initialize();
		return;
	}
	if (IsPendingDelete()) return;
	if (EmitterActorRunFlags & EMITACTORRUN_DrawHook) DrawHook();
	for (INT i = 0; i < Emitters.Num(); ++i)
	{
		UParticleEmitter* E = Emitters(i);
		if (!E) continue;
		// A reset may have dropped the owner since the last tick, and beam and mesh emitters draw
		// nothing without one.
		E->Owner = this;
		if (E->EmitterFlags & EMITTER_Disabled) continue;
		// PreRender and PostRender of the actor reach the emitter being drawn through this
		// pointer, so it is cleared after the loop.
		DrawingEmitter = E;
		E->Render(&Record, Args.Node, Args.VertexLights, &Args.ShadowLights, Args.RI);
	}
	DrawingEmitter = nullptr;
}

// --- The scene's drawing of draw type 10 -----------------------------------------------

UBOOL FActorDrawHooks::EmitterBounds(AActor* Actor, FBox& Out)
{
	AEmitter* Emitter = Cast<AEmitter>(Actor);
	// Out is left untouched when there is no valid box; callers must check the result.
	if (!Emitter || !Emitter->ParticleBounds.IsValid) return 0;
	Out = Emitter->ParticleBounds;
	return 1;
}

void FActorDrawHooks::RenderEmitter(FDynamicActor& Record, const FActorDrawArgs& Args)
{
	// A pass that holds kinds back for later draws nothing of an emitter now.
	if (Args.Defer || !Args.RI) return;
	if (AEmitter* Emitter = Cast<AEmitter>(Record.Actor)) Emitter->Render(Record, Args);
}

// --- Script natives ----------------------------------------------------------------------

namespace
{
	// Falls back on the frame's object when no Self is given, and checks the class before the
	// cast, so a wrong object yields null.
	template <class T> T* EmitterSelf(UObject* Self, FScriptFrame& Stack)
	{
		UObject* Object = Self ? Self : Stack.Object;
		return Object && Object->IsA(T::StaticClass()) ? static_cast<T*>(Object) : nullptr;
	}

	void intAEmitterexecKill(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		// The parameters are finished before the object is looked at, so the script stream stays
		// in step even if no emitter is found.
		P_FINISH
		if (AEmitter* E = EmitterSelf<AEmitter>(Self, Stack)) E->Kill();
	}

	void intAEmitterexecReset(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		P_FINISH
		if (AEmitter* E = EmitterSelf<AEmitter>(Self, Stack)) E->ResetEmitters();
	}

	void intUParticleEmitterexecSpawnParticle(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		P_GET(INT, Count)
		P_FINISH
		if (UParticleEmitter* E = EmitterSelf<UParticleEmitter>(Self, Stack)) E->SpawnCount(Count);
	}

	// The null pair ends the table and has to stay last.
	FNativeSymbol GEmitterNativeSymbols[] = {
		{TEXT("intAEmitterexecKill"), &intAEmitterexecKill},
		{TEXT("intAEmitterexecReset"), &intAEmitterexecReset},
		{TEXT("intUParticleEmitterexecSpawnParticle"), &intUParticleEmitterexecSpawnParticle},
		{nullptr, nullptr},
	};

	const UBOOL GEmitterSymbolsInstalled = appInstallNativeSymbolLookup(&appFindEmitterNativeSymbol);
}

void* appFindEmitterNativeSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GEmitterNativeSymbols, Symbol); }

