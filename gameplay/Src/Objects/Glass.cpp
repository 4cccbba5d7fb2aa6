/*
 * Breaks a pane when something bumps it fast enough, and drives panes that blend between a
 * translucent and an opaque state. A switch puts its panes in a start state and links itself to
 * them; SwitchGroup then triggers the panes of the current group. A pane counts LatentFloat down
 * through BeginTransition and PollTransition and reports through GlassFinished, and the last
 * report turns the collision of the InteractionZone on again. Around drawing, PreRender lends the
 * pane's blend to the renderer and PostRender puts the old values back.
 */
#include "gameplay/Objects/Glass.h"

#include "../GameplayNatives.h"
#include "core/Base/SafeArith.h"
#include "core/Math/Rotator.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Level.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Session/UnEngine.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/RemoteViewDevice.h"
#include "game/Volumes/TakeDamageEvent.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(AEGlass)
IMPLEMENT_CLASS(AEElectroChromaticGlass)
IMPLEMENT_CLASS(AEElectroChromaticTrigger)

namespace
{
	// The && chain stops at the first accessor that returns 0, so the classes after it would stay
	// unregistered.
	const UBOOL GGlassInstalled = appInstallStaticClassAccessor(TEXT("AEGlass"), &AEGlass::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEElectroChromaticGlass"), &AEElectroChromaticGlass::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEElectroChromaticTrigger"), &AEElectroChromaticTrigger::StaticClass);

	// Below this a transition time or what is left of it counts as none.
	constexpr FLOAT TransitionEpsilon = 1.1920929e-7f;

	// Built on the first call, so no FName is made while static objects are still being
	// initialised.
	const FName& TranslucentState()
	{
		static const FName Name(TEXT("s_Translucent"));
		return Name;
	}
	const FName& OpaqueState()
	{
		static const FName Name(TEXT("s_Opaque"));
		return Name;
	}
}

#define GLASS_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEGlass::StaticConstructor()
{
	const FNativeMember Members[] = {
		{GLASS_MEMBER(BreakSpeed), NMK_Int},
		{GLASS_MEMBER(ClosureValue), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// A gameplay object heavier than its class default hits harder: speed 300 at mass 20 with a
// default of 10 counts as 600. Other actors keep their plain speed, and a result that is not
// finite becomes 0. Other must not be null.
FLOAT AEGlass::EffectiveSpeed(AActor* Other)
{
	FLOAT Speed = Other->Velocity.Size();
	if (Other->IsA(AEGameplayObject::StaticClass()))
	{
		const AActor* Defaults = static_cast<const AActor*>(Other->GetClass()->GetDefaultObject());
		const FLOAT DefaultMass = Defaults ? Defaults->Mass : 0.f;
		// A class without a usable default mass gives no scale: the speed stays as it is.
		if (DefaultMass > 0.f && std::isfinite(DefaultMass) && std::isfinite(Other->Mass)) Speed *= Other->Mass / DefaultMass;
	}
	return std::isfinite(Speed) ? Speed : 0.f;
}

FLOAT AEGlass::GetOpenness()
{
	// A pane targeted by a player's active remote view device counts as closed, whatever
	// ClosureValue holds. The search walks the level's actor list on each call until it finds one.
	for (INT i = 0; Level && i < Level->Actors.Num(); ++i)
	{
		AEPlayerController* C = Cast<AEPlayerController>(Level->Actors(i));
		if (C && C->RVD && C->RVD->bActive && C->RVD->DeviceTarget == this) return 0.f;
	}
	return ClosureValue != 0.f ? 0.f : 1.f;
}

void AEGlass::ProcessBump(AActor* Other)
{
	AEGameplayObject::ProcessBump(Other);
	// Tested after the base call, because the pane may be pending deletion by then.
	if (!Other || IsPendingDelete()) return;
	const FLOAT Facing = Rotation.Vector() | Other->Velocity.SafeNormal();
	const FLOAT Speed = EffectiveSpeed(Other);
	const UBOOL bPawn = Other->IsPawnActor();
	// Facing is near 1 or -1 for movement along the pane's forward axis and near 0 for movement
	// across it; only pawns are held to it. The halving of BreakSpeed comes after this test: from
	// 500, the first object must exceed 500 and the next 250.
	const UBOOL bBreaks = bPawn ? (std::fabs(Facing) < GLASS_PawnMaxFacing && Speed > GLASS_PawnSpeedFactor * static_cast<FLOAT>(BreakSpeed))
								: Speed > static_cast<FLOAT>(BreakSpeed);
	if (bBreaks && HitPoints > 0)
	{
		FTakeDamageParms P;
		P.Damage = appTruncToInt(Speed);
		// Stays null for anything but a pawn, so damage from a thrown object names no instigator.
		P.Instigator = Cast<APawn>(Other);
		P.HitLocation = Location;
		P.HitNormal = Location - Other->Location;
		P.Momentum = Location - Other->Location;
		P.ExtraFlag = GLASS_BreakDamageKind;
		appRaiseTakeDamage(this, P);
	}
	// Each thrown thing weakens the pane, whether it broke it or not.
	if (!bPawn) BreakSpeed /= 2;
}

void AEElectroChromaticGlass::StaticConstructor()
{
	const FNativeMember Members[] = {
		{GLASS_MEMBER(TransitionTime), NMK_Float},
		{GLASS_MEMBER(ChromaFlags), NMK_Int},
		{GLASS_MEMBER(ChromaTrigger), NMK_Object, 1, AEElectroChromaticTrigger::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// Arms the wait: LatentAction keeps the poll number until PollTransition clears it, and
// LatentFloat starts at the full TransitionTime.
void AEElectroChromaticGlass::BeginTransition()
{
	if (FStateFrame* State = GetStateFrame()) State->LatentAction = GLASS_TransitionPoll;
	LatentFloat = TransitionTime;
}

void AEElectroChromaticGlass::PollTransition(FLOAT DeltaSeconds)
{
	// A negative or broken frame time never lengthens the wait.
	const FLOAT Step = std::isfinite(DeltaSeconds) && DeltaSeconds > 0.f ? DeltaSeconds : 0.f;
	// Taking off no more than what is left stops the count at 0: 0.1 left and a step of 0.25 give
	// 0, not -0.15.
	LatentFloat -= std::min(Step, LatentFloat);
	// A value that is not finite ends the wait as well; it would never fall below the epsilon, and
	// the switch would wait for this pane for ever.
	if (LatentFloat < TransitionEpsilon || !std::isfinite(LatentFloat))
	{
		if (ChromaTrigger) ChromaTrigger->GlassFinished();
		if (FStateFrame* State = GetStateFrame()) State->LatentAction = 0;
	}
}

// Share of the transition still to come, from 1 at the start to 0 at the end: 0.5 left of 2 gives
// 0.25. The negated test also catches a NaN TransitionTime and keeps the division away from 0.
FLOAT AEElectroChromaticGlass::BlendValue() const
{
	if (!(TransitionTime > TransitionEpsilon)) return 0.f;
	return std::clamp(LatentFloat / TransitionTime, 0.f, 1.f);
}

namespace
{
	// PreRender and PostRender each look the renderer up here, so the restore reaches the saved
	// values only if the same viewport comes first both times.
	FRenderInterface* FirstViewportRenderer()
	{
		UClient* Client = GTheEngine ? GTheEngine->Client : nullptr;
		if (!Client) return nullptr;
		for (UViewport* Viewport : Client->Viewports)
			if (Viewport && Viewport->RenderInterface) return Viewport->RenderInterface;
		return nullptr;
	}
}

void AEElectroChromaticGlass::PreRender()
{
	AEGlass::PreRender();
	FRenderInterface* RI = FirstViewportRenderer();
	if (!RI) return;
	// The renderer keeps one saved set, so PostRender has to run before another pane's PreRender
	// overwrites it.
	RI->SavedGlassBlendParams = RI->GlassBlendParams;
	FGlassBlendParams& P = RI->GlassBlendParams;
	P.Blend = BlendValue();
	P.Translucent = (ChromaFlags & CHF_EnteringTranslucent) ? 1 : 0;
	P.Opaque = P.Translucent ? 0 : 1;
	P.Extra[0] = P.Extra[1] = 0.f;
}

void AEElectroChromaticGlass::PostRender()
{
	AEGlass::PostRender();
	if (FRenderInterface* RI = FirstViewportRenderer()) RI->GlassBlendParams = RI->SavedGlassBlendParams;
}

static void intAEElectroChromaticGlassexecBeginTransition(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEElectroChromaticGlass* G = GameplayNativeSelf<AEElectroChromaticGlass>(Self, Stack)) G->BeginTransition();
}
IMPLEMENT_NATIVE_FUNCTION(intAEElectroChromaticGlassexecBeginTransition, 1043)

static void intAEElectroChromaticGlassexecPollTransition(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Polls receive the tick's time through the result pointer.
	const FLOAT Delta = Result ? *static_cast<const FLOAT*>(Result) : 0.f;
	if (AEElectroChromaticGlass* G = GameplayNativeSelf<AEElectroChromaticGlass>(Self, Stack)) G->PollTransition(Delta);
}
IMPLEMENT_LATENT_POLL(intAEElectroChromaticGlassexecPollTransition, 1044)

void AEElectroChromaticTrigger::StaticConstructor()
{
	const FNativeMember Members[] = {
		{GLASS_MEMBER(CurrentGroup), NMK_Int},
		{GLASS_MEMBER(GlassCount), NMK_Int},
		{GLASS_MEMBER(PendingGlasses), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// A switch in s_On starts its panes translucent, otherwise opaque. GlassCount counts list entries,
// so a pane listed twice counts twice, while null slots do not count.
void AEElectroChromaticTrigger::PostBeginPlay()
{
	AESwitchObject::PostBeginPlay();
	static const FName OnState(TEXT("s_On"));
	const FName Start = IsInState(OnState) ? TranslucentState() : OpaqueState();
	for (INT g = 0; g < GlassGroups.Num(); ++g)
		for (INT i = 0; i < GlassGroups(g).Num(); ++i)
			if (AEElectroChromaticGlass* Glass = GlassGroups(g)(i))
			{
				Glass->GotoState(Start);
				// PollTransition reports to this trigger from here on. If several triggers list
				// the pane, the last one to run this keeps it.
				Glass->ChromaTrigger = this;
				++GlassCount;
			}
}

void AEElectroChromaticTrigger::GlassFinished()
{
	// Counts that ran out already stay at 0: a late pane cannot make the switch usable twice.
	if (PendingGlasses <= 0) return;
	// With three panes awaited, two calls only count down and the third makes the InteractionZone
	// collide again.
	if (--PendingGlasses == 0 && InteractionZone) InteractionZone->SetCollision(1);
}

// PendingGlasses is not set here: it must already hold the number of panes awaited, since
// GlassFinished ignores reports at 0.
void AEElectroChromaticTrigger::SwitchGroup(UBOOL bTranslucent)
{
	if (!GlassGroups.IsValidIndex(CurrentGroup)) return;
	const FName Target = bTranslucent ? TranslucentState() : OpaqueState();
	static const FName Activate(TEXT("Activate"));
	static const FName Deactivate(TEXT("Deactivate"));
	// A pane's reaction may edit the lists: each step reads its bounds again.
	for (INT i = 0; GlassGroups.IsValidIndex(CurrentGroup) && i < GlassGroups(CurrentGroup).Num(); ++i)
	{
		AEElectroChromaticGlass* Glass = GlassGroups(CurrentGroup)(i);
		if (!Glass) continue;
		// A pane already in the target state has no transition to finish, so its report is made
		// for it; without that the count would not reach 0.
		if (Glass->IsInState(Target))
			GlassFinished();
		else
			Glass->eventTrigger(EventInstigator, Cast<APawn>(EventInstigator), bTranslucent ? Activate : Deactivate);
	}
}

static void intAEElectroChromaticTriggerexecSwitchGroup(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bTranslucent)
	P_FINISH
	if (AEElectroChromaticTrigger* T = GameplayNativeSelf<AEElectroChromaticTrigger>(Self, Stack)) T->SwitchGroup(bTranslucent);
}
IMPLEMENT_NATIVE_FUNCTION(intAEElectroChromaticTriggerexecSwitchGroup, 1070)
