// Lamps that act on the level's lights through the light-object base: an
// alarm light makes its lights pulse between a dim and a full intensity while
// the alarm is on, an emergency light recolours them while the emergency lasts
// and gives them back exactly the colours they had at begin-play.
#pragma once

#include "gameplay/Objects/GameLights.h"

enum EAlarmLightFlags : DWORD
{
	ALF_AlarmOn = 0x1,
};

enum EEmergencyLightFlags : DWORD
{
	ELF_EmergencyOn = 0x1,
};

// 1 / (2 pi): a stored period turns the phase a full wave in that many seconds.
inline constexpr FLOAT ALARM_PeriodToPhase = 0.15915494f;
// The level's alarm rate lengthens every pulse by this much.
inline constexpr FLOAT ALARM_RateOffset = 0.5f;

// What the level's alarm-rate object answers (the level information's script
// sets it, "AlarmRate"): the pulse period every alarm light of the level takes
// at begin-play, less half a second.
class FAlarmRateSource
{
public:
	virtual ~FAlarmRateSource() = default;
	virtual FLOAT GetAlarmRate() = 0;
};

// The level's alarm-rate object; none when its script set none.
FAlarmRateSource* appLevelAlarmRate(AActor* LevelInfo);

class AEAlarmLight : public AEGameplayObjectLight
{
	DECLARE_CLASS(AEAlarmLight, AEGameplayObjectLight, 0, TesseraGameplay)
	void StaticConstructor();

	FLOAT DimFactor = 0.f;
	FLOAT PulsePeriod = 0.f;
	FLOAT PulsePhase = 0.f;
	// One entry per entry of ControlledLights, by its position (0 for an entry without a light).
	TArray<BYTE> DimIntensity;
	TArray<BYTE> FullIntensity;
	DWORD AlarmFlags = 0;
	// What the AI's sight reads of the lamp; the alarm makes it fully visible.
	FLOAT Visibility = 0.f;

	void PostBeginPlay() override;
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	// Every light back to full, the alarm on.
	void StartAlarm();
	UBOOL IsAlarmOn() const { return (AlarmFlags & ALF_AlarmOn) != 0; }
};

// The five colour bytes of a light as they were at begin-play.
struct FSavedLightColor
{
	BYTE Value = 0;
	BYTE Hue2 = 0;
	BYTE Intensity = 0;
	BYTE Hue = 0;
	BYTE Saturation = 0;
	// Whether the entry of ControlledLights at this position had a light to read.
	BYTE bRead = 0;
};

class AEEmergencyLight : public AEGameplayObjectLight
{
	DECLARE_CLASS(AEEmergencyLight, AEGameplayObjectLight, 0, TesseraGameplay)
	void StaticConstructor();

	BYTE LegacyIntensity = 0;
	BYTE EmergencyHue = 0;
	BYTE EmergencySaturation = 0;
	DWORD EmergencyFlags = 0;
	FLOAT IntensityFactor = 1.f;
	FLOAT ValueFactor = 1.f;
	TArray<FSavedLightColor> SavedLightColors;

	// An old setting of the intensity moves into the factor.
	void PostLoad() override;
	void BeginPlayHook() override;
	void PostBeginPlay() override;
	void SetEmergency(UBOOL bOn);
};
