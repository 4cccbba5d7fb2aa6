/*
 * Drives groups of controlled lights, either pulsing them for an alarm or recolouring them for an
 * emergency. Both classes copy the lights' starting values into lists parallel to ControlledLights
 * when play begins, and later work from those copies rather than from the current light. The alarm
 * lamp changes its lights in Tick while the alarm is on; the emergency light changes them when
 * SetEmergency is called. The copies must therefore be taken before the first change.
 */
#include "gameplay/Objects/AlarmLights.h"

#include "../GameplayNatives.h"
#include "core/Base/SafeArith.h"
#include "../ScriptMembers.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "engine/Level/LevelInfo.h"
#include "core/Package/StaticClassRegistry.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(AEAlarmLight)
IMPLEMENT_CLASS(AEEmergencyLight)

namespace
{
	// Runs during static initialisation. The second accessor is installed only if the first one
	// succeeded.
	const UBOOL GAlarmLightsInstalled = appInstallStaticClassAccessor(TEXT("AEAlarmLight"), &AEAlarmLight::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEEmergencyLight"), &AEEmergencyLight::StaticClass);

	constexpr FLOAT AlarmFullTurn = 6.28318531f;

	// A light's byte from a computed value: a value that is no number, or out of
	// range, is held at the nearest bound.
	BYTE LightByte(DOUBLE Value)
	{
		if (!(Value > 0.0)) return 0;
		return Value >= 255.0 ? 255 : appTruncToByte(Value);
	}
}

#define ALARM_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEAlarmLight::StaticConstructor()
{
	const FNativeMember Members[] = {
		{ALARM_MEMBER(DimFactor), NMK_Float},
		{ALARM_MEMBER(PulsePeriod), NMK_Float},
		{ALARM_MEMBER(PulsePhase), NMK_Float},
		{ALARM_MEMBER(AlarmFlags), NMK_Int},
		{ALARM_MEMBER(Visibility), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

FAlarmRateSource* appLevelAlarmRate(AActor* LevelInfo)
{
	UObject** Slot = appScriptMemberSlot<UObject*>(LevelInfo, TEXT("AlarmRate"), UObjectProperty::StaticClass());
	// The slot holds a UObject pointer, so the cast finds out at run time whether that object also
	// offers a rate; an empty slot gives null.
	return Slot ? dynamic_cast<FAlarmRateSource*>(*Slot) : nullptr;
}

void AEAlarmLight::PostBeginPlay()
{
	AEGameplayObjectLight::PostBeginPlay();
	DimIntensity.Empty();
	FullIntensity.Empty();
	for (INT i = 0; i < ControlledLights.Num(); ++i)
	{
		const AELight* L = ControlledLights(i).Light;
		// A missing light still adds a 0 to both lists, which keeps index i on the same light in
		// all three.
		DimIntensity.AddItem(L ? LightByte(static_cast<DOUBLE>(DimFactor) * L->LightIntensity) : 0);
		FullIntensity.AddItem(L ? L->LightIntensity : 0);
	}
	// A rate from the level replaces the lamp's own period; without one, the lamp's own value is
	// scaled.
	if (FAlarmRateSource* Rate = appLevelAlarmRate(LevelInfo)) PulsePeriod = Rate->GetAlarmRate() + ALARM_RateOffset;
	// Scaled in place: from here on PulsePeriod is the time per radian of phase, as Tick divides
	// by it.
	PulsePeriod *= ALARM_PeriodToPhase;
	// A quarter turn, where the sine is 1, so the pulse starts at full brightness and not halfway.
	PulsePhase = std::asin(1.f);
}

UBOOL AEAlarmLight::Tick(FLOAT DeltaSeconds, INT TickType)
{
	const UBOOL bGoOn = AEGameplayObjectLight::Tick(DeltaSeconds, TickType);
	// A lamp without a pulse period of its own holds its lights at full.
	if (!IsAlarmOn() || !(PulsePeriod > 0.f) || !std::isfinite(PulsePeriod)) return bGoOn;
	// Wrapping at a full turn keeps the phase small, so adding a short frame time does not lose
	// precision.
	PulsePhase = std::fmod(PulsePhase + DeltaSeconds / PulsePeriod, AlarmFullTurn);
	// Maps the sine from -1..1 to 0..1. With dim 50 and full 200, a phase of 0 gives K 0.5 and
	// intensity 125; a quarter turn gives 200 and three quarters give 50.
	const DOUBLE K = (std::sin(static_cast<DOUBLE>(PulsePhase)) + 1.0) * 0.5;
	// The shortest list sets the bound, as lights may have been added or removed since the copies
	// were made.
	const INT N = std::min({ControlledLights.Num(), DimIntensity.Num(), FullIntensity.Num()});
	for (INT i = 0; i < N; ++i)
		if (AELight* L = ControlledLights(i).Light)
			L->LightIntensity = LightByte(DimIntensity(i) + K * (static_cast<INT>(FullIntensity(i)) - static_cast<INT>(DimIntensity(i))));
	return bGoOn;
}

void AEAlarmLight::StartAlarm()
{
	const INT N = std::min(ControlledLights.Num(), FullIntensity.Num());
	for (INT i = 0; i < N; ++i)
		if (AELight* L = ControlledLights(i).Light) L->LightIntensity = FullIntensity(i);
	AlarmFlags |= ALF_AlarmOn;
	Visibility = 1.f;
}

static void intAEAlarmLightexecStartAlarm(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEAlarmLight* L = GameplayNativeSelf<AEAlarmLight>(Self, Stack)) L->StartAlarm();
}
IMPLEMENT_NATIVE_FUNCTION(intAEAlarmLightexecStartAlarm, 1288)

void AEEmergencyLight::StaticConstructor()
{
	const FNativeMember Members[] = {
		{ALARM_MEMBER(LegacyIntensity), NMK_Byte},
		{ALARM_MEMBER(EmergencyHue), NMK_Byte},
		{ALARM_MEMBER(EmergencySaturation), NMK_Byte},
		{ALARM_MEMBER(EmergencyFlags), NMK_Int},
		{ALARM_MEMBER(IntensityFactor), NMK_Float},
		{ALARM_MEMBER(ValueFactor), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEEmergencyLight::PostLoad()
{
	AEGameplayObjectLight::PostLoad();
	if (LegacyIntensity == 0) return;
	// The factor is 1/128, so a stored byte of 128 becomes 1.0 and 64 becomes 0.5.
	IntensityFactor = LegacyIntensity * 0.0078125f;
	// Cleared once converted, so a later load of the saved object does not overwrite
	// IntensityFactor again.
	LegacyIntensity = 0;
}

void AEEmergencyLight::BeginPlayHook()
{
	AEGameplayObjectLight::BeginPlayHook();
	SavedLightColors.Empty();
	for (INT i = 0; i < ControlledLights.Num(); ++i)
	{
		FSavedLightColor R;
		if (const AELight* L = ControlledLights(i).Light)
		{
			R.Value = L->LightValue;
			R.Hue2 = L->LightHue2;
			R.Intensity = L->LightIntensity;
			R.Hue = L->LightHue;
			R.Saturation = L->LightSaturation;
			R.bRead = 1;
		}
		// Added for a null light too, so that index i names the same light in both lists.
		SavedLightColors.AddItem(R);
	}
}

void AEEmergencyLight::PostBeginPlay()
{
	AEGameplayObjectLight::PostBeginPlay();
	// Applies the state set in the flags; this needs the colours saved by BeginPlayHook, for with
	// an empty list no light is touched.
	SetEmergency((EmergencyFlags & ELF_EmergencyOn) != 0);
}

// Computes from the saved colours each time, so repeated calls do not build up: intensity 100 with
// factor 0.5 gives 50 on every call with bOn, and 100 again when switched off.
void AEEmergencyLight::SetEmergency(UBOOL bOn)
{
	SetBit(EmergencyFlags, ELF_EmergencyOn, bOn);
	const INT N = std::min(ControlledLights.Num(), SavedLightColors.Num());
	for (INT i = 0; i < N; ++i)
	{
		AELight* L = ControlledLights(i).Light;
		const FSavedLightColor& R = SavedLightColors(i);
		// A light added after begin-play has no colours of its own to go back to.
		if (!L || !R.bRead) continue;
		if (bOn)
		{
			L->LightValue = LightByte(static_cast<DOUBLE>(R.Value) * ValueFactor);
			L->LightHue2 = EmergencyHue;
			L->LightIntensity = LightByte(static_cast<DOUBLE>(R.Intensity) * IntensityFactor);
			L->LightHue = EmergencyHue;
			L->LightSaturation = EmergencySaturation;
		}
		else
		{
			L->LightValue = R.Value;
			L->LightHue2 = R.Hue2;
			L->LightIntensity = R.Intensity;
			L->LightHue = R.Hue;
			L->LightSaturation = R.Saturation;
		}
	}
}

static void intAEEmergencyLightexecSetEmergency(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bOn)
	P_FINISH
	if (AEEmergencyLight* L = GameplayNativeSelf<AEEmergencyLight>(Self, Stack)) L->SetEmergency(bOn);
}
IMPLEMENT_NATIVE_FUNCTION(intAEEmergencyLightexecSetEmergency, 1335)
