// The level's weather in play: attached when play begins, ticked with the level
// information on a manual clock, its cycle of presets fading a rain volume's
// rain in and out; and the presets' stored form with its counts checked.
#include "engine/Level/LevelInfo.h"
#include "engine/Level/RainVolume.h"
#include "engine/Level/Weather.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

using worldtest::NewObject;

namespace
{
	FWeatherPreset WeatherPreset(INT Id, FLOAT Hold, FLOAT RainDuration)
	{
		FWeatherPreset P;
		P.Id = Id;
		P.HoldTime = Hold;
		P.State = static_cast<BYTE>(Id);
		P.RainDuration = RainDuration;
		return P;
	}

	// A dry volume that rains at scale 200 in state 1 and stops (scale 0, spacing 5000) in state 2.
	AERainVolume* VolumeOfTwoStates(ALevelInfo* Info)
	{
		AERainVolume* V = NewObject<AERainVolume>();
		V->ExtentX = V->ExtentY = 200.f;
		V->RainHeight = 300.f;
		V->LevelInfo = Info;
		FRainPreset Wet;
		Wet.StateId = 1;
		Wet.Material = V;
		Wet.Scale = 200.f;
		Wet.Spacing = 100.f;
		FRainPreset Dry = Wet;
		Dry.StateId = 2;
		Dry.Scale = 0.f;
		Dry.Spacing = 5000.f;
		V->RainPresets.AddItem(Wet);
		V->RainPresets.AddItem(Dry);
		V->SheetTextureScale = 0.f;
		V->SheetSpacing = 5000.f;
		V->UpdateBox();
		return V;
	}
}

TEST(LevelWeather, TheCycleOfTheLevelsWeatherFadesTheRainInAndOutTickByTick)
{
	ALevelInfo* Info = NewObject<ALevelInfo>();
	UWeather* Weather = NewObject<UWeather>();
	Weather->WeatherFlags = WEATHER_Cycle | WEATHER_UpdateLevels;
	// Rain for 10 seconds, fading in over 4; dry for 6, fading out over 2.
	Weather->Presets.AddItem(WeatherPreset(1, 10.f, 4.f));
	Weather->Presets.AddItem(WeatherPreset(2, 6.f, 2.f));
	Info->Weather = Weather;
	AERainVolume* V = VolumeOfTwoStates(Info);
	Weather->Affectees.AddItem(V);
	Info->PostBeginPlay();
	EXPECT_EQ(Weather->Owner, Info);
	EXPECT_EQ(Weather->Attached, 1);
	EXPECT_EQ(Weather->CurrentPreset, -1) << "nothing chosen before the first tick";

	// The manual clock: half a second a tick, the level information before the volume.
	const struct
	{
		INT Tick;
		INT Preset;
		FLOAT Scale;
		bool Raining;
	} Checks[] = {
		{ 1, 0, 25.f, true },     // the first tick chooses the rain; half a second of its 4 s fade
		{ 8, 0, 200.f, true },    // fully in after 4 s
		{ 21, 0, 200.f, true },   // 10 s held: not yet past the hold time
		{ 22, 1, 150.f, true },   // past it: the dry preset fades the rain out over 2 s
		{ 24, 1, 50.f, true },
		{ 25, 1, 0.f, false },    // out
		{ 34, 1, 0.f, false },    // 6 s held
		{ 35, 0, 25.f, true },    // and the rain begins again
	};
	INT Tick = 0;
	for (const auto& C : Checks)
	{
		while (Tick < C.Tick)
		{
			++Tick;
			Info->Tick(0.5f, 0);
			V->Tick(0.5f, 0);
		}
		SCOPED_TRACE(testing::Message() << "tick " << Tick);
		EXPECT_EQ(Weather->CurrentPreset, C.Preset);
		EXPECT_FLOAT_EQ(V->SheetTextureScale, C.Scale);
		EXPECT_EQ(V->IsRaining() != 0, C.Raining);
	}
}

TEST(LevelWeather, AWeatherGivenToTheLevelIsAttachedWithItsPresetInForce)
{
	ALevelInfo* Info = NewObject<ALevelInfo>();
	UWeather* Weather = NewObject<UWeather>();
	Weather->Presets.AddItem(WeatherPreset(1, 10.f, 4.f));
	Weather->Presets.AddItem(WeatherPreset(2, 6.f, 2.f));
	Weather->CurrentPreset = 1;
	AERainVolume* V = VolumeOfTwoStates(Info);
	Weather->Affectees.AddItem(V);
	Info->Weather = Weather;
	Info->OnPropertiesChanged();
	EXPECT_EQ(Weather->Owner, Info);
	EXPECT_EQ(Weather->Attached, 1);
	EXPECT_EQ(Weather->Preset.Id, 2) << "the stored preset is applied";
	EXPECT_EQ(V->CurrentRainPreset, 1) << "and told to the affectees";
}

TEST(LevelWeather, ALevelWithoutWeatherTicksAsBefore)
{
	ALevelInfo* Info = NewObject<ALevelInfo>();
	Info->PostBeginPlay();
	EXPECT_EQ(Info->Tick(0.5f, 0), 1);
}

TEST(LevelWeather, StoredPresetsComeBackWholeAndADamagedListKeepsNone)
{
	UWeather* Weather = NewObject<UWeather>();
	Weather->WeatherFlags = WEATHER_Cycle | WEATHER_RandomNext;
	Weather->CurrentPreset = 1;
	Weather->RandomSeed = 77;
	Weather->PresetTime = 3.f;
	FWeatherPreset Rain = WeatherPreset(1, 10.f, 4.f);
	Rain.Carried0[5] = 0xA5;
	Rain.Carried1[2] = 0x5A;
	Rain.FadeDelay = 1.5f;
	Rain.IntensityTarget = 0.75f;
	Rain.RainDelay = 2.f;
	Weather->Presets.AddItem(Rain);
	Weather->Presets.AddItem(WeatherPreset(2, 6.f, 2.f));
	const TArray<BYTE> Bytes = worldtest::Save(Weather);

	UWeather* Back = NewObject<UWeather>();
	ASSERT_TRUE(worldtest::Load(Back, Bytes));
	EXPECT_EQ(Back->WeatherFlags, WEATHER_Cycle | WEATHER_RandomNext);
	EXPECT_EQ(Back->CurrentPreset, 1);
	EXPECT_EQ(Back->RandomSeed, 77u) << "a random cycle goes on where it was";
	EXPECT_EQ(Back->PresetTime, 3.f);
	EXPECT_EQ(Back->Preset.Id, 2) << "the preset in force is the stored one";
	EXPECT_EQ(Back->Preset.HoldTime, 6.f);
	EXPECT_EQ(Back->LastAppliedPreset, 1) << "a change of properties does not switch it again";
	ASSERT_EQ(Back->Presets.Num(), 2);
	const FWeatherPreset& P = Back->Presets(0);
	EXPECT_EQ(P.Id, 1);
	EXPECT_EQ(P.HoldTime, 10.f);
	EXPECT_EQ(P.Carried0[5], 0xA5) << "bytes the weather does not read travel untouched";
	EXPECT_EQ(P.Carried1[2], 0x5A);
	EXPECT_EQ(P.State, 1);
	EXPECT_EQ(P.FadeDelay, 1.5f);
	EXPECT_EQ(P.IntensityTarget, 0.75f);
	EXPECT_EQ(P.RainDuration, 4.f);
	EXPECT_EQ(P.RainDelay, 2.f);
	EXPECT_EQ(Back->Presets(1).Id, 2);

	// Every cut is refused and keeps none of the presets.
	const INT First = Bytes.Num() - 2 * static_cast<INT>(sizeof(FWeatherPreset));
	worldtest::ExpectEveryCutRefused<UWeather>(Bytes, 1, [](UWeather& W) { EXPECT_EQ(W.Presets.Num(), 0); });

	// A preset in force that the list does not hold names none.
	Weather->CurrentPreset = 7;
	UWeather* Outside = NewObject<UWeather>();
	ASSERT_TRUE(worldtest::Load(Outside, worldtest::Save(Weather)));
	EXPECT_EQ(Outside->Presets.Num(), 2);
	EXPECT_EQ(Outside->CurrentPreset, -1);
	Outside->Tick(1.f, 1);
	EXPECT_TRUE(Outside->Presets.IndexInRange(Outside->CurrentPreset)) << "its cycle starts again within the list";

	// A count beyond the bytes left is refused before anything is made.
	TArray<BYTE> Lying = Bytes;
	Lying(First - 1) = 0x3F;
	UWeather* Refused = NewObject<UWeather>();
	EXPECT_FALSE(worldtest::Load(Refused, Lying));
	EXPECT_EQ(Refused->Presets.Num(), 0);
}
