/*
 * Lets lamp objects drive the lights of the level. As play begins, each lamp adds itself to the
 * lights it controls, and each light keeps its lamps in Controllers. Switching, power and breakage
 * reach the lights through UpdateFromControllers, while a fading lamp calls
 * RecomputeFromControllers from its Tick. A light adds up its lamps' shares and, on an update,
 * derives its state from them; a changed state or brightness drops the light estimates cached on
 * actors. Lights also offer sample points for testing whether a viewer can see the area they
 * light.
 */
#include "gameplay/Objects/GameLights.h"
#include "gameplay/Objects/MeshInstanceData.h"
#include "engine/Mesh/StaticMeshInstance.h"

#include "../GameplayNatives.h"
#include "core/Base/SafeArith.h"
#include "ai/Manager/AISubManagers.h"
#include "core/Math/CheckResult.h"
#include "core/Math/Coords.h"
#include "core/Math/GlobalMath.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/World/Model.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(AELight)
IMPLEMENT_CLASS(AEDynamicLight)
IMPLEMENT_CLASS(AEGameplayObjectLight)

namespace
{
	const UBOOL GGameLightsInstalled = appInstallStaticClassAccessor(TEXT("AELight"), &AELight::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEDynamicLight"), &AEDynamicLight::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEGameplayObjectLight"), &AEGameplayObjectLight::StaticClass);

	constexpr BYTE SpotLightKind = 3;
	// The sample traces meet the world and the actors in it.
	constexpr DWORD SampleTraceFlags = 0x80100;

	// Every estimate of the level's light kept by an actor was made with the
	// light as it was; a light that changes makes them all stale.
	void ForgetLitEstimates(ULevel* Level)
	{
		if (!Level) return;
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (AActor* A = Level->Actors(i)) A->LightCacheValue = -1.f;
	}

	// The sum is capped before it is cut down to a byte, so 250 plus 10 gives 255 and does not
	// wrap round to 4.
	BYTE AddShare(BYTE Byte, FLOAT Share) { return appTruncToByte(std::min(255.f, static_cast<FLOAT>(Byte) + Share)); }
}

#define LIGHT_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AELight::StaticConstructor()
{
	const FNativeMember Members[] = {
		{LIGHT_MEMBER(InitialState), NMK_Byte},
		{LIGHT_MEMBER(GameLightFlags), NMK_Int},
		{LIGHT_MEMBER(DefaultBrightness), NMK_Float},
		{LIGHT_MEMBER(LightIntensity), NMK_Byte},
		{LIGHT_MEMBER(LightValue), NMK_Byte},
		{LIGHT_MEMBER(LightHue), NMK_Byte},
		{LIGHT_MEMBER(LightSaturation), NMK_Byte},
		{LIGHT_MEMBER(LightHue2), NMK_Byte},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// Leaving early on an unchanged state also spares the walk over all the level's actors in
// ForgetLitEstimates.
void AELight::SetLightState(BYTE NewState)
{
	if (bLightOn == NewState) return;
	bLightOn = NewState;
	ForgetLitEstimates(Level);
	// A light dark where it was lit when the level began, or lit where it was
	// dark, is a change the NPCs may notice until it is as it was again.
	if (!HasBegunPlay()) return;
	// Only dark against lit is compared. A light that began as GLS_On and is now GLS_Controlled is
	// lit both times, so its mark is cleared.
	if ((bLightOn == GLS_Off) != (InitialState == GLS_Off)) appMarkChangedInLevel(this, AIEVENT_LightSwitched, Instigator);
	else appClearChangedInLevel(this);
}

void AELight::BeginPlayHook()
{
	ALight::BeginPlayHook();
	// The switched-on flag is applied before InitialState is taken, so the light is measured
	// against the state it really starts play in.
	if (GameLightFlags & GLF_SwitchedOn) SetLightState(GLS_Controlled);
	InitialState = bLightOn;
	// The state the light begins in is the one it is measured against, not a change.
	appClearChangedInLevel(this);
	// RecomputeFromControllers overwrites LightBrightness, so the full value is kept here as the
	// base for later sums.
	DefaultBrightness = LightBrightness;
}

// Adds a lamp and divides the light's intensity and value afresh among all of them. The division
// is between integers: 200 over three lamps gives 66 each, 198 together. It must happen while
// LightIntensity and LightValue still hold their full amounts, before a recompute replaces them
// with sums.
void AELight::AddController(AEGameplayObjectLight* Controller, UBOOL bExpectedOn)
{
	FLightController Entry;
	Entry.Controller = Controller;
	Entry.bExpectedOn = bExpectedOn ? 1 : 0;
	Controllers.AddItem(Entry);
	GameLightFlags |= GLF_HasControllers;
	const INT N = Controllers.Num();
	IntensityShare = static_cast<FLOAT>(LightIntensity / N);
	ValueShare = static_cast<FLOAT>(LightValue / N);
}

// Rebuilds the light from nothing out of its lamps. GLF_Held is set first and dropped as soon as
// one lamp lacks the player's mark, so it stays when every lamp has been switched by the player,
// and also when there is no lamp at all.
void AELight::RecomputeFromControllers()
{
	const FLOAT OldBrightness = LightBrightness;
	GameLightFlags |= GLF_Held;
	LightIntensity = 0;
	LightValue = 0;
	LightBrightness = 0.f;
	const INT N = Controllers.Num();
	for (INT i = 0; i < N; ++i)
	{
		const FLightController& Entry = Controllers(i);
		AEGameplayObjectLight* C = Entry.Controller;
		if (!C) continue;
		// An inverted lamp has bExpectedOn at zero, so it gives its share while it is off.
		if (C->IsLightOn() == ((Entry.bExpectedOn & 1) != 0))
		{
			LightIntensity = AddShare(LightIntensity, IntensityShare);
			LightValue = AddShare(LightValue, ValueShare);
		}
		// Brightness is averaged over the lamps whether or not they match. With a default of 80
		// and two lamps at fractions 1 and 0.5, the light gets 40 + 20 = 60.
		LightBrightness += C->BrightnessFraction() * DefaultBrightness / static_cast<FLOAT>(N);
		if (!(C->LightSwitchFlags & LSF_SwitchedByPlayer)) GameLightFlags &= ~GLF_Held;
	}
	if (LightBrightness != OldBrightness) ForgetLitEstimates(Level);
}

// A held light ignores its lamps here. Otherwise the sums are rebuilt first, because the state is
// read from them: dark when intensity and value are both zero, lit in one of two ways when not.
void AELight::UpdateFromControllers()
{
	if (GameLightFlags & GLF_Held) return;
	RecomputeFromControllers();
	if (LightIntensity == 0 && LightValue == 0) SetLightState(GLS_Off);
	else SetLightState(HasActiveController() ? GLS_Controlled : GLS_On);
}

void AELight::SetSwitchedOn(UBOOL bOn)
{
	if (GameLightFlags & GLF_Held) return;
	SetBit(GameLightFlags, GLF_SwitchedOn, bOn);
	SetLightState(HasActiveController() ? GLS_Controlled : GLS_On);
}

// The switched-on flag is enough by itself. Failing that, one lamp must be on and have its power
// bit; inverted lamps do not count.
UBOOL AELight::HasActiveController() const
{
	if (GameLightFlags & GLF_SwitchedOn) return 1;
	for (INT i = 0; i < Controllers.Num(); ++i)
	{
		const FLightController& Entry = Controllers(i);
		if ((Entry.bExpectedOn & 1) && Entry.Controller && Entry.Controller->IsLightOn() && Entry.Controller->HasPowerBit()) return 1;
	}
	return 0;
}

// Other light kinds offer no samples, so GetSamplePoint refuses every index for them.
INT AELight::SampleCount() const
{
	if (LightKind == 0 || LightKind == 2) return PointSamples;
	if (LightKind == SpotLightKind) return SpotSamples;
	return 0;
}

// Index picks a fixed direction scaled by the radius. The four diagonal offsets of a point light
// are not normalised, so those samples lie about 1.73 radii away, while a spot's samples are
// brought to exactly one radius.
UBOOL AELight::GetSamplePoint(INT Index, FVector& Out) const
{
	const FLOAT R = LightRadius;
	if (Index < 0 || Index >= SampleCount()) return 0;
	if (LightKind != SpotLightKind)
	{
		static const FLOAT Offsets[PointSamples][3] = {
			{0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {1, 1, -1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, -1},
		};
		Out = Location + FVector(Offsets[Index][0], Offsets[Index][1], Offsets[Index][2]) * R;
		return 1;
	}
	// The spot's axis end, then the four corners of its cone's end, each reaching the radius.
	static const FLOAT Corners[SpotSamples][2] = {{0, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
	FVector Local(SpotNear, Corners[Index][0] * SpotWidth * 0.5f, Corners[Index][1] * SpotHeight * 0.5f);
	// With a near distance, width and height of zero there is no direction to normalise, so the
	// sample goes straight along the spot's axis.
	if (!Local.Normalize()) Local = FVector(1, 0, 0);
	Out = Location + (Local * R).TransformVectorBy(GMath.IdentityCoords * Rotation);
	return 1;
}

// Tests one sample per call. It returns 0 when the viewer sees it, 2 when it is unseen but further
// samples remain, and 1 when nothing is left to try. A caller can therefore start at index 0 and
// go on while the answer is 2.
INT AELight::IsUnseenBy(AActor* Viewer, INT SampleIndex, UBOOL bCheckLight)
{
	(void)bCheckLight;
	if (!Viewer) return 1;
	const INT Mine = Region.ZoneNumber, Theirs = Viewer->Region.ZoneNumber;
	// Zones that cannot see each other settle the question before any trace is made.
	if (Mine != Theirs && Level && Level->Model)
	{
		const UModel* M = Level->Model;
		if (!M->Zones.IsValidIndex(Mine) || !M->Zones(Mine).Visibility.Contains(Theirs)) return 1;
	}
	APawn* Pawn = Cast<APawn>(Viewer);
	if (SampleIndex == 0)
	{
		// The first call also tries the light's own position. A pawn must be within the light's
		// radius for this, while other viewers may be at any distance.
		const UBOOL bNear = !Pawn || (Viewer->Location - Location).SizeSquared() <= LightRadius * LightRadius;
		if (bNear && Viewer->HasLineOfSight(Location, this)) return 0;
	}
	const INT Count = SampleCount();
	FVector Sample;
	// An index past the samples this light offers has nothing left to see.
	if (!GetSamplePoint(SampleIndex, Sample)) return 1;
	if (Level)
	{
		FCheckResult Hit;
		// When something stands in the way, the sample is drawn back to the point that was hit,
		// which is where the light really falls.
		if (!Level->SingleLineCheck(Hit, this, Sample, Location, SampleTraceFlags)) Sample = Hit.Location;
	}
	UBOOL bSeen;
	// A pawn must have the sample in range and pass CanSeePoint before the line of sight is tried.
	// Other viewers need only the line of sight.
	if (Pawn && ((Viewer->Location - Sample).SizeSquared() > SampleSightRange * SampleSightRange || !Viewer->CanSeePoint(Sample)))
		bSeen = 0;
	else
		bSeen = Viewer->HasLineOfSight(Sample, this) != 0;
	if (bSeen) return 0;
	return SampleIndex >= Count - 1 ? 1 : 2;
}

static void intAELightexecSetLightOn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The second argument has no effect, but it must still be read so that the script's argument
	// list is consumed in full.
	P_GET(INT, bOn)
	P_GET(BYTE, Unused)
	P_FINISH
	(void)Unused;
	if (AELight* L = GameplayNativeSelf<AELight>(Self, Stack)) L->SetLightState(bOn ? GLS_On : GLS_Off);
}
IMPLEMENT_NATIVE_FUNCTION(intAELightexecSetLightOn, 2050)

static void intAELightexecSetSwitchedOn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bOn)
	P_FINISH
	if (AELight* L = GameplayNativeSelf<AELight>(Self, Stack)) L->SetSwitchedOn(bOn);
}
IMPLEMENT_NATIVE_FUNCTION(intAELightexecSetSwitchedOn, 2051)

void AEGameplayObjectLight::StaticConstructor()
{
	const FNativeMember Members[] = {
		{LIGHT_MEMBER(LightObjectOptions), NMK_Int},
		{LIGHT_MEMBER(Brightness), NMK_Float},
		{LIGHT_MEMBER(TargetBrightness), NMK_Float},
		{LIGHT_MEMBER(InitialBrightness), NMK_Float},
		{LIGHT_MEMBER(LightSwitchFlags), NMK_Int},
		// Its mesh data goes with it into maps and saved games.
		{LIGHT_MEMBER(LightMeshInstance), NMK_Object, 1, UStaticMeshInstance::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEGameplayObjectLight::BeginPlayHook()
{
	AEGameplayObject::BeginPlayHook();
	for (INT i = 0; i < ControlledLights.Num(); ++i)
		if (AELight* L = ControlledLights(i).Light) L->AddController(this, !ControlledLights(i).bInverted);
}

void AEGameplayObjectLight::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	// All three values start equal, so no fade runs until the target is changed.
	TargetBrightness = InitialBrightness = Brightness;
	eventTurnOn();
}

// The reference is the initial brightness, until the lamp reaches it; then it is the larger of
// initial and target. With 100 initial and 150 as target, a brightness of 50 gives 0.5 and 120
// gives 120 / 150 = 0.8.
FLOAT AEGameplayObjectLight::BrightnessFraction() const
{
	FLOAT R = InitialBrightness;
	if (Brightness >= R) R = std::max(InitialBrightness, TargetBrightness);
	// A lamp without a reference brightness gives no light to share.
	if (!(R > 0.f)) return 0.f;
	return std::clamp(Brightness / R, 0.f, 1.f);
}

UBOOL AEGameplayObjectLight::Tick(FLOAT DeltaSeconds, INT TickType)
{
	const UBOOL bGoOn = AEGameplayObject::Tick(DeltaSeconds, TickType);
	if (Brightness != TargetBrightness && DeltaSeconds > 0.f)
	{
		const FLOAT Step = FadeRate * DeltaSeconds;
		// Each step is clamped to the target, so the fade lands on it exactly. The inequality test
		// above then fails and the recomputing stops.
		Brightness = Brightness < TargetBrightness ? std::min(TargetBrightness, Brightness + Step) : std::max(TargetBrightness, Brightness - Step);
		for (INT i = 0; i < ControlledLights.Num(); ++i)
			if (AELight* L = ControlledLights(i).Light) L->RecomputeFromControllers();
	}
	return bGoOn;
}

void AEGameplayObjectLight::UpdateLights()
{
	for (INT i = 0; i < ControlledLights.Num(); ++i)
		if (AELight* L = ControlledLights(i).Light) L->UpdateFromControllers();
}

// The player's mark is added for one reason only and is not removed by later calls with another
// reason. It is set before UpdateLights, which reads it when deciding whether the light is held.
void AEGameplayObjectLight::SetLightOn(UBOOL bOn, BYTE Reason)
{
	SetBit(LightSwitchFlags, LSF_LightOn, bOn);
	if (Reason == PlayerSwitchReason) LightSwitchFlags |= LSF_SwitchedByPlayer;
	UpdateLights();
}

void AEGameplayObjectLight::SetPowered(UBOOL bPowered)
{
	SetBit(LightSwitchFlags, LSF_Powered, bPowered);
	UpdateLights();
}

void AEGameplayObjectLight::SetDisabled(UBOOL bDisable)
{
	AEGameplayObject::SetDisabled(bDisable);
	// A disabled lamp is one without power, so its lights stop counting it.
	SetPowered(!bDisable);
	eventTurnOn();
}

UBOOL AEGameplayObjectLight::IsPowered()
{
	static const FName OnState(TEXT("s_On"));
	// With this option the lamp also depends on its owner being in the s_On state. A lamp without
	// an owner skips the test.
	if ((LightObjectOptions & NeedOwnerOn) && Owner && !Owner->IsInState(OnState)) return 0;
	return AEGameplayObject::IsPowered();
}

void AEGameplayObjectLight::eventDestructed()
{
	if (HitPoints <= 0)
	{
		// Flags and brightness are cleared before UpdateLights, so the lights that recount find
		// this lamp already dark and unpowered.
		LightSwitchFlags &= ~(LSF_LightOn | LSF_Powered | LSF_SwitchedByPlayer);
		Brightness = TargetBrightness = 0.f;
		UpdateLights();
		ReleaseMeshInstance();
	}
	AEGameplayObject::eventDestructed();
}

UBOOL AEGameplayObjectLight::SetStaticMesh(UObject* NewMesh)
{
	if (!AActor::SetStaticMesh(NewMesh)) return 0;
	// The instance data is reset only once the new mesh has been accepted; a refused mesh leaves
	// it as it was.
	appResetStaticMeshInstance(GetOuter(), LightMeshInstance);
	return 1;
}

INT AEGameplayObjectLight::GetMeshInstanceFlags() { return appMeshInstanceFlags(LightMeshInstance); }

void AEGameplayObjectLight::SetMeshInstanceFlags(INT Flags) { appSetMeshInstanceFlags(LightMeshInstance, Flags); }

void AEGameplayObjectLight::GetMeshInstanceListA(const TArray<FColor>*& Out) { appMeshInstanceColors(LightMeshInstance, Out); }

void AEGameplayObjectLight::GetMeshInstanceListB(const TArray<TArray<FStaticMeshLightEntry>>*& Out)
{
	appMeshInstanceLightLists(LightMeshInstance, Out);
}

void AEGameplayObjectLight::ReleaseMeshInstance() { appReleaseMeshInstance(LightMeshInstance); }

void AEGameplayObjectLight::eventTurnOn()
{
	// This is the parameter block handed to the script event, a byte followed by an int, so its
	// layout has to match the parameters declared there.
	struct { BYTE A; INT B; } P{0, 0};
	RaiseEvent(FName(TEXT("TurnOn")), &P);
}

static void intAEGameplayObjectLightexecSetLightOn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bOn)
	P_GET(BYTE, Reason)
	P_FINISH
	if (AEGameplayObjectLight* L = GameplayNativeSelf<AEGameplayObjectLight>(Self, Stack)) L->SetLightOn(bOn, Reason);
}
IMPLEMENT_NATIVE_FUNCTION(intAEGameplayObjectLightexecSetLightOn, 1280)
