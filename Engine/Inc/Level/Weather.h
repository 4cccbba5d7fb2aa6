// The level's weather: a list of presets it switches between on request or
// on a timer, and everything that follows the preset in force (wetness and
// rain states of actors, heights of flood planes, intensities of objects and
// the player's screen effect).
#pragma once

#include "core/Object/UnClass.h"
#include "core/Math/TimedBlend.h"

class AActor;

// One preset as the weather hands it on; the bytes it does not read travel
// to the actors untouched.
struct FWeatherPreset
{
	INT Id = 0;
	FLOAT HoldTime = 0.f;
	BYTE Carried0[16] = {};
	FLOAT LevelRate = 0.f;
	FLOAT TrendRate = 0.f;
	BYTE State = 0;
	BYTE Carried1[3] = {};
	FLOAT FadeDuration = 0.f;
	FLOAT FadeDelay = 0.f;
	FLOAT IntensityTarget = 0.f;
	FLOAT IntensityDuration = 0.f;
	FLOAT IntensityDelay = 0.f;
	// The rain volumes' sheet fades where their own rain preset names none.
	FLOAT RainDuration = 0.f;
	FLOAT RainDelay = 0.f;
};
static_assert(sizeof(FWeatherPreset) == 64, "a weather preset record is 64 bytes");

// What an actor hears of a change: the identifier of the preset before it and the one now in force.
struct FWeatherChange
{
	INT PreviousPresetId = 0;
	FWeatherPreset Preset;
};

struct FWeatherHeightFollower
{
	AActor* Actor = nullptr;
	FLOAT Scale = 0.f;
	FLOAT Offset = 0.f;
};

struct FWeatherSavedHeight
{
	AActor* Actor = nullptr;
	FLOAT Scale = 0.f;
	FLOAT Z = 0.f;
};

// An object whose integer intensity follows the weather.
class UWeatherIntensityObject : public UObject
{
	DECLARE_CLASS(UWeatherIntensityObject, UObject, 0, Engine)
	INT MaxIntensity = 0;
	INT Intensity = 0;
};

// How sheltered an actor is from the weather (0 open .. 1 covered).
class FWeatherShelter
{
public:
	virtual ~FWeatherShelter() = default;
	virtual FLOAT GetShelter(AActor* Actor) = 0;
};

enum EWeatherFlags : INT
{
	WEATHER_Cycle = 0x1,
	WEATHER_UpdateLevels = 0x2,
	WEATHER_RandomNext = 0x4,
};

// The presets' stored form: a count, then each preset's 64 bytes; a count
// larger than the bytes left, or a short record, leaves the list empty.
void appSerializeWeatherPresets(FArchive& Ar, TArray<FWeatherPreset>& Presets);

class UWeather : public UObject
{
	DECLARE_CLASS(UWeather, UObject, 0x4084004, Engine)
	static const TCHAR* StaticConfigName() { return TEXT("System"); }

	INT CurrentPreset = -1;
	INT WeatherFlags = 0;
	TArray<AActor*> Affectees;
	TArray<AActor*> StaticAffectees;
	TArray<FWeatherHeightFollower> HeightFollowers;
	INT AffectAllObjects = 0;
	TArray<UObject*> AllowedObjects;
	TArray<FWeatherPreset> Presets;
	INT Attached = 0;
	INT PreviousPresetId = 0;
	FWeatherPreset Preset;
	BYTE PreviousState = 0;
	FLOAT Trend = 0.f;
	FLOAT Level = 0.f;
	FLOAT PresetTime = 0.f;
	TArray<UObject*> IntensityObjects;
	INT LastAppliedPreset = -1;
	AActor* Owner = nullptr;
	FLOAT Intensity = 0.f;
	FTimedBlend IntensityFade = {0.f, 0.f, 1e-8f, 0.f};
	FTimedBlend ScreenFade = {0.f, 0.f, 1e-8f, 0.f};
	TArray<AActor*> RainActors;
	FWeatherShelter* Shelter = nullptr;
	TArray<FWeatherSavedHeight> SavedHeights;
	// The seed of the next random preset: the weather's own, so a cycle repeats.
	DWORD RandomSeed = 1;

	// The preset in force with its time, trend and level, the flags, the affectees and the allowed
	// objects, then the presets as their 64-byte records; a load takes the preset in force from the list.
	void Serialize(FArchive& Ar) override;
	void Attach(AActor* InOwner, UBOOL Enabled);
	INT Tick(FLOAT DeltaSeconds, UBOOL Active);
	void SetPreset(INT Index, UBOOL FromScript);
	void ApplyToActor(AActor* Actor);
	void AddAffectedObject(UObject* Object);
	void OnPropertiesChanged() override;
	void Destroy() override;
	FWeatherChange CurrentChange() const { return {PreviousPresetId, Preset}; }

	// Moves a height follower; the level's own far move by default.
	virtual void MoveFollower(AActor* Actor, const FVector& To);
	// Sets the player's screen effect to (from, to, blend); nothing by default.
	virtual void ApplyScreenEffect(BYTE From, BYTE To, FLOAT Blend) { (void)From; (void)To; (void)Blend; }
	// The script event that plays the new preset's ambiance.
	virtual void PlayWeatherAmbiance();

private:
	void Update(FLOAT DeltaSeconds);
	void SetActorState(AActor* Actor, BYTE NewState, FLOAT Duration, FLOAT TimeOffset);
	static void InitFade(FTimedBlend& Fade, FLOAT From, FLOAT To, FLOAT Duration, FLOAT Delay);
};
