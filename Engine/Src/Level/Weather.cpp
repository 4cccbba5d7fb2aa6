// The level's weather: preset switches, the timer that cycles them, and the
// per-tick updates of levels, heights, intensities and the screen effect.
#include "engine/Level/Weather.h"
#include "ActorNativeSupport.h"

#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "core/Base/Hashes.h"
#include "core/Math/MathFunctions.h"
#include "core/Package/StaticClassRegistry.h"

#include <cmath>

IMPLEMENT_CLASS(UWeather)
IMPLEMENT_CLASS(UWeatherIntensityObject)

namespace
{
	const UBOOL GWeatherInstalled = appInstallStaticClassAccessor(TEXT("UWeather"), &UWeather::StaticClass);

	// Brings every fade and level to its end at once.
	constexpr FLOAT EndOfTime = 1e10f;
	// A rain actor's state that counts as dry once it is the previous one.
	constexpr BYTE PassingState = 3;

	// A small generator of the weather's own, so a random cycle depends on nothing else.
	DWORD NextRandom(DWORD& Seed)
	{
		Seed = Seed * 1103515245u + 12345u;
		return (Seed >> 16) & 0x7FFF;
	}
}

namespace
{
	// A list of references of class T: a count, then each reference; an entry that names an object of
	// another class comes back empty, and a count beyond the bytes left keeps none.
	template <class T> void SerializeReferences(FArchive& Ar, TArray<T*>& List)
	{
		INT Count = List.Num();
		Ar << AR_INDEX(Count);
		if (Ar.IsLoading())
		{
			List.Empty();
			if (!Ar.CheckLoadCount(Count, 1, sizeof(T*))) return;
			List.AddZeroed(Count);
		}
		for (INT i = 0; i < List.Num() && !Ar.IsError(); ++i)
		{
			UObject* Object = List(i);
			Ar << Object;
			if (Ar.IsLoading()) List(i) = Cast<T>(Object);
		}
		if (Ar.IsLoading() && Ar.IsError()) List.Empty();
	}
}

void appSerializeWeatherPresets(FArchive& Ar, TArray<FWeatherPreset>& Presets)
{
	constexpr SIZE_T StoredBytes = sizeof(FWeatherPreset);
	INT Count = Presets.Num();
	Ar << AR_INDEX(Count);
	if (Ar.IsLoading())
	{
		Presets.Empty();
		if (!Ar.CheckLoadCount(Count, StoredBytes, sizeof(FWeatherPreset))) return;
		Presets.AddZeroed(Count);
	}
	for (INT i = 0; i < Presets.Num() && !Ar.IsError(); ++i)
	{
		FWeatherPreset& P = Presets(i);
		Ar << P.Id << P.HoldTime;
		Ar.Serialize(P.Carried0, sizeof(P.Carried0));
		Ar << P.LevelRate << P.TrendRate << P.State;
		Ar.Serialize(P.Carried1, sizeof(P.Carried1));
		Ar << P.FadeDuration << P.FadeDelay << P.IntensityTarget << P.IntensityDuration << P.IntensityDelay << P.RainDuration << P.RainDelay;
	}
	// A half-read list would switch to presets that were never stored.
	if (Ar.IsLoading() && Ar.IsError()) Presets.Empty();
}

void UWeather::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	// The class keeps no defaults, so no reflected member of it is stored: its own members follow in order.
	if (!Ar.IsError()) Ar << CurrentPreset << WeatherFlags << AffectAllObjects << RandomSeed << Attached << PresetTime << Trend << Level;
	if (!Ar.IsError()) SerializeReferences(Ar, Affectees);
	if (!Ar.IsError()) SerializeReferences(Ar, StaticAffectees);
	if (!Ar.IsError()) SerializeReferences(Ar, AllowedObjects);
	if (!Ar.IsError()) appSerializeWeatherPresets(Ar, Presets);
	if (!Ar.IsLoading()) return;
	// The preset in force is the stored one again, so its hold time goes on where it was rather than
	// a blank copy ending it on the first tick; an index the list does not hold names none.
	if (!Ar.IsError() && Presets.IndexInRange(CurrentPreset))
	{
		Preset = Presets(CurrentPreset);
		LastAppliedPreset = CurrentPreset;
	}
	else
		CurrentPreset = LastAppliedPreset = -1;
}

void UWeather::InitFade(FTimedBlend& Fade, FLOAT From, FLOAT To, FLOAT Duration, FLOAT Delay)
{
	// A duration that is no number could never end.
	Fade.Init(From, To, std::isnan(Duration) ? 0.f : Duration, Delay);
}

void UWeather::Attach(AActor* InOwner, UBOOL Enabled)
{
	Owner = InOwner;
	Attached = Enabled ? 1 : 0;
	SetPreset(CurrentPreset, 1);
}

INT UWeather::Tick(FLOAT DeltaSeconds, UBOOL Active)
{
	if (!Active) return 1;
	if (WeatherFlags & WEATHER_Cycle)
	{
		PresetTime += DeltaSeconds;
		// With no presets there is nothing to pick, at random or in turn.
		if (Presets.Num() > 0 && (CurrentPreset == -1 || PresetTime > Preset.HoldTime))
		{
			const INT Next = (WeatherFlags & WEATHER_RandomNext) ? static_cast<INT>(NextRandom(RandomSeed) % static_cast<DWORD>(Presets.Num()))
																 : (CurrentPreset + 1 >= Presets.Num() ? 0 : CurrentPreset + 1);
			SetPreset(Next, 0);
		}
	}
	if (WeatherFlags & WEATHER_UpdateLevels) Update(DeltaSeconds);
	return 1;
}

void UWeather::Update(FLOAT DeltaSeconds)
{
	Trend = appClamp(Trend + DeltaSeconds * Preset.TrendRate, -1.f, 1.f);
	if (Trend == -1.f || Trend == 1.f) Level = appClamp(Level + DeltaSeconds * Preset.LevelRate, 0.f, 1.f);
	for (const FWeatherHeightFollower& F : HeightFollowers)
	{
		if (!F.Actor) continue;
		const FLOAT Z = Level * F.Scale + F.Offset;
		if (Z != F.Actor->Location.Z) MoveFollower(F.Actor, FVector(F.Actor->Location.X, F.Actor->Location.Y, Z));
	}
	Intensity = IntensityFade.Advance(DeltaSeconds);
	const FLOAT Clamped = appClamp(Intensity, 0.f, 1.f);
	for (UObject* O : IntensityObjects)
		if (UWeatherIntensityObject* I = Cast<UWeatherIntensityObject>(O))
			I->Intensity = static_cast<INT>(Clamped * static_cast<FLOAT>(I->MaxIntensity));
	IntensityObjects.Empty();
	if (Attached) ApplyScreenEffect(PreviousState, Preset.State, ScreenFade.Advance(DeltaSeconds));
	const FWeatherChange Change = CurrentChange();
	for (AActor* A : Affectees)
		if (A) A->UpdateWeatherWetness(DeltaSeconds, &Change);
	for (AActor* A : StaticAffectees)
		if (A) A->UpdateWeatherWetness(DeltaSeconds, &Change);
}

void UWeather::SetPreset(INT Index, UBOOL FromScript)
{
	const INT SavedFlags = WeatherFlags;
	if (FromScript) WeatherFlags &= ~WEATHER_UpdateLevels;
	if (Index >= 0 && Index < Presets.Num())
	{
		PreviousPresetId = Preset.Id;
		PreviousState = Preset.State;
		Preset = Presets(Index);
		PresetTime = 0.f;
		const FWeatherChange Change = CurrentChange();
		for (AActor* A : Affectees)
			if (A) A->WeatherChanged(&Change);
		for (AActor* A : StaticAffectees)
			if (A) A->WeatherChanged(&Change);
		for (AActor* A : RainActors) SetActorState(A, Preset.State, Preset.FadeDuration, Preset.FadeDelay - PresetTime);
		InitFade(IntensityFade, Intensity, Preset.IntensityTarget, Preset.IntensityDuration, Preset.IntensityDelay);
		InitFade(ScreenFade, 0.f, 1.f, Preset.FadeDuration, Preset.FadeDelay);
		if (!Attached)
			for (AActor* A : StaticAffectees) SetActorState(A, Preset.State, Preset.FadeDuration, Preset.FadeDelay - PresetTime);
		if (!(WeatherFlags & WEATHER_UpdateLevels)) Update(EndOfTime);
		PlayWeatherAmbiance();
		LastAppliedPreset = CurrentPreset;
		CurrentPreset = Index;
	}
	WeatherFlags = SavedFlags;
}

void UWeather::SetActorState(AActor* Actor, BYTE NewState, FLOAT Duration, FLOAT TimeOffset)
{
	if (!Actor || Actor->WetnessState == NewState) return;
	const UBOOL Fading = (WeatherFlags & WEATHER_UpdateLevels) != 0;
	const FLOAT D = Actor->WetnessFade.GetValue();
	FLOAT Start = D;
	if (D >= 1.f)
	{
		Start = 0.f;
		Actor->WetnessPrevious = Actor->WetnessState;
	}
	else if (NewState == Actor->WetnessPrevious)
	{
		Start = 1.f - D;
		Actor->WetnessPrevious = Actor->WetnessState;
	}
	if (Actor->WetnessPrevious == PassingState) Actor->WetnessPrevious = 0;
	FLOAT End = 1.f;
	if (Shelter && (NewState == 1 || NewState == 2)) End = 1.f - Shelter->GetShelter(Actor);
	InitFade(Actor->WetnessFade, Start, End, Fading ? Duration : 0.f, Fading ? std::max(TimeOffset, 0.f) : 0.f);
	Actor->WetnessState = NewState;
}

void UWeather::ApplyToActor(AActor* Actor)
{
	SetActorState(Actor, Preset.State, Preset.FadeDuration, Preset.FadeDelay - PresetTime);
}

void UWeather::AddAffectedObject(UObject* Object)
{
	if (!Object) return;
	if (!(AffectAllObjects & 1) && AllowedObjects.FindItemIndex(Object) == INDEX_NONE) return;
	IntensityObjects.AddUniqueItem(Object);
}

void UWeather::OnPropertiesChanged()
{
	UObject::OnPropertiesChanged();
	for (const FWeatherHeightFollower& F : HeightFollowers)
	{
		if (!F.Actor) continue;
		UBOOL Known = 0;
		for (const FWeatherSavedHeight& S : SavedHeights) Known |= S.Actor == F.Actor;
		if (!Known) SavedHeights.AddItem({F.Actor, F.Scale, F.Actor->Location.Z});
	}
	for (INT i = SavedHeights.Num() - 1; i >= 0; --i)
	{
		const FWeatherSavedHeight S = SavedHeights(i);
		UBOOL Following = 0;
		for (const FWeatherHeightFollower& F : HeightFollowers) Following |= F.Actor == S.Actor;
		if (Following) continue;
		if (S.Actor) MoveFollower(S.Actor, FVector(S.Actor->Location.X, S.Actor->Location.Y, S.Z));
		SavedHeights.Remove(i);
	}
	if (CurrentPreset != LastAppliedPreset) SetPreset(CurrentPreset, 0);
}

void UWeather::MoveFollower(AActor* Actor, const FVector& To)
{
	if (Actor->Level) Actor->Level->FarMoveActor(Actor, To, 0, 1);
	else Actor->Location = To;
}

void UWeather::PlayWeatherAmbiance()
{
	if (UFunction* Function = FindFunction(FName(TEXT("PlayWeatherAmbiance")))) CallScriptEvent(Function, nullptr);
}

void UWeather::Destroy()
{
	Affectees.Empty();
	StaticAffectees.Empty();
	HeightFollowers.Empty();
	AllowedObjects.Empty();
	Presets.Empty();
	IntensityObjects.Empty();
	RainActors.Empty();
	SavedHeights.Empty();
	UObject::Destroy();
}

// Switches to the preset at the index (one outside the list changes nothing).
static void intUWeatherexecSetPreset(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Index)
	P_FINISH
	if (UWeather* Weather = NativeSelf<UWeather>(Self, Stack)) Weather->SetPreset(Index, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intUWeatherexecSetPreset, 2901)

// Switches to every preset whose identifier is the name's number, in list order: the last such preset stays.
static void intUWeatherexecSetPresetByName(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Name)
	P_FINISH
	UWeather* Weather = NativeSelf<UWeather>(Self, Stack);
	if (!Weather) return;
	for (INT i = 0; i < Weather->Presets.Num(); ++i)
		if (Weather->Presets(i).Id == Name.GetIndex()) Weather->SetPreset(i, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intUWeatherexecSetPresetByName, 2902)
