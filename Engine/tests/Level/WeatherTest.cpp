// The level's weather: switches that refuse a bad index, fades that end at
// once without updates, levels that move only at a full trend, cycling on the
// timer, what affectees and rain actors hear, and the two script natives
// that switch by index and by name.
#include "engine/Level/Weather.h"
#include "engine/Level/Actor.h"
#include "../World/WorldTestSupport.h"
#include "ActorNativeTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using worldtest::NewObject;

namespace weathertest
{
	class AListeningActor : public AActor
	{
		DECLARE_CLASS(AListeningActor, AActor, 0, EngineTest)
		std::vector<INT> Changes;
		std::vector<INT> PreviousIds;
		INT WetTicks = 0;
		void WeatherChanged(const FWeatherChange* Change) override
		{
			// A null change is recorded as -1, which keeps it apart from a default preset whose Id
			// is 0.
			Changes.push_back(Change ? Change->Preset.Id : -1);
			PreviousIds.push_back(Change ? Change->PreviousPresetId : -1);
		}
		void UpdateWeatherWetness(FLOAT, const FWeatherChange*) override { ++WetTicks; }
	};
	IMPLEMENT_CLASS(AListeningActor)

	class UCountingWeather : public UWeather
	{
		DECLARE_CLASS(UCountingWeather, UWeather, 0, EngineTest)
		INT Ambiances = 0;
		// Runs once for each switch that goes through, so the tests count switches with it, even
		// when the same preset is applied again and CurrentPreset does not move.
		void PlayWeatherAmbiance() override { ++Ambiances; }
	};
	IMPLEMENT_CLASS(UCountingWeather)
}

using weathertest::AListeningActor;
using weathertest::UCountingWeather;

namespace
{
	FWeatherPreset MakePreset(INT Id, BYTE State)
	{
		FWeatherPreset P;
		P.Id = Id;
		P.State = State;
		// Cycling keeps a preset for these 5 seconds, and the target of 0.5 is the intensity that
		// the tests look for after a fade.
		P.HoldTime = 5.f;
		P.IntensityTarget = 0.5f;
		return P;
	}
}

TEST(Weather, AnIndexOutsideTheListChangesNothingYetRestoresTheFlags)
{
	UCountingWeather* W = NewObject<UCountingWeather>();
	W->Presets.AddItem(MakePreset(11, 1));
	W->WeatherFlags = WEATHER_UpdateLevels | WEATHER_Cycle;
	// With one preset in the list, 0 is the one valid index, so these are just below it, just past
	// the end and far outside.
	for (INT Bad : {-1, 1, 1000})
	{
		W->SetPreset(Bad, 1);
		EXPECT_EQ(W->CurrentPreset, -1) << Bad;
		// Both flags must come back even when the index is refused; otherwise one bad call would
		// stop the cycling and the level updates for good.
		EXPECT_EQ(W->WeatherFlags, WEATHER_UpdateLevels | WEATHER_Cycle) << Bad;
	}
	EXPECT_EQ(W->Ambiances, 0);
}

TEST(Weather, ASwitchTellsTheAffecteesAndWithoutUpdatesEndsItsFadesAtOnce)
{
	UCountingWeather* W = NewObject<UCountingWeather>();
	AListeningActor* A = NewObject<AListeningActor>();
	AListeningActor* S = NewObject<AListeningActor>();
	// A and S are of the same class and hear the same changes; they differ only in the list they
	// are in, which is what decides the wetness below.
	W->Affectees.AddItem(A);
	W->StaticAffectees.AddItem(S);
	W->Presets.AddItem(MakePreset(11, 1));
	W->Presets.AddItem(MakePreset(22, 2));
	W->Presets(1).IntensityDuration = 0.f;
	W->SetPreset(0, 0);
	W->SetPreset(1, 0);
	EXPECT_EQ(A->Changes, (std::vector<INT>{11, 22}));
	// Before the first switch the current preset is a default one, so the first previous Id is 0.
	// The second switch then reports 11, the Id of the preset it replaces.
	EXPECT_EQ(A->PreviousIds, (std::vector<INT>{0, 11}));
	EXPECT_EQ(S->Changes, (std::vector<INT>{11, 22}));
	EXPECT_EQ(W->CurrentPreset, 1);
	// LastAppliedPreset is an index into the list, here 0, while PreviousState is the State of
	// that preset, here 1.
	EXPECT_EQ(W->LastAppliedPreset, 0);
	EXPECT_EQ(W->PreviousState, 1);
	EXPECT_FLOAT_EQ(W->Intensity, 0.5f) << "the update of 1e10 seconds brings the fade to its end";
	EXPECT_EQ(W->Ambiances, 2);
	// Not attached: the static affectees take the rain state at once.
	EXPECT_EQ(S->WetnessState, 2);
	EXPECT_EQ(S->WetnessFade.To, 1.f);
	EXPECT_LE(S->WetnessFade.Duration, 1e-8f) << "immediate without updates";
	EXPECT_EQ(A->WetnessState, 0) << "affectees that are not rain actors keep their state";
}

TEST(Weather, TheLevelMovesOnlyWhileTheTrendIsFull)
{
	UWeather* W = NewObject<UWeather>();
	FWeatherPreset P = MakePreset(1, 0);
	// At half a unit per second the trend needs two one-second ticks to get from 0 to 1.
	P.TrendRate = 0.5f;
	P.LevelRate = 0.25f;
	W->Presets.AddItem(P);
	W->WeatherFlags = WEATHER_UpdateLevels;
	W->SetPreset(0, 0);
	W->Tick(1.f, 1);
	EXPECT_FLOAT_EQ(W->Trend, 0.5f);
	EXPECT_EQ(W->Level, 0.f) << "trend strictly inside (-1, 1)";
	// The trend moves before the level within a tick: it reaches 1 here, and the same tick already
	// adds 0.25 x 1 second to the level.
	W->Tick(1.f, 1);
	EXPECT_FLOAT_EQ(W->Trend, 1.f);
	EXPECT_FLOAT_EQ(W->Level, 0.25f);
	W->Tick(1.f, 0);
	EXPECT_FLOAT_EQ(W->Level, 0.25f) << "an inactive tick does nothing";
}

TEST(Weather, CyclingReappliesASinglePresetAndSkipsAnEmptyList)
{
	UCountingWeather* W = NewObject<UCountingWeather>();
	// The random choice is on, but with a single preset it can only give index 0, so the test
	// needs no seed.
	W->WeatherFlags = WEATHER_Cycle | WEATHER_RandomNext;
	W->Tick(10.f, 1);
	EXPECT_EQ(W->CurrentPreset, -1) << "no presets: nothing to pick, no division by zero";
	W->Presets.AddItem(MakePreset(5, 0));
	// No preset is current yet, so the first tick that finds one in the list applies it without
	// waiting out a hold time.
	W->Tick(0.1f, 1);
	EXPECT_EQ(W->CurrentPreset, 0);
	EXPECT_EQ(W->Ambiances, 1);
	W->Tick(4.f, 1);
	EXPECT_EQ(W->Ambiances, 1) << "within the hold time";
	// The 4 seconds from before count too: 4 + 2 = 6 passes the hold time of 5.
	W->Tick(2.f, 1);
	EXPECT_EQ(W->Ambiances, 2) << "the hold time elapsed: preset 0 again";
}

TEST(Weather, IntensityObjectsRegisterOnceAndOnlyWhenAllowed)
{
	UWeather* W = NewObject<UWeather>();
	UWeatherIntensityObject* Allowed = NewObject<UWeatherIntensityObject>();
	UWeatherIntensityObject* Other = NewObject<UWeatherIntensityObject>();
	Allowed->MaxIntensity = 10;
	W->AllowedObjects.AddItem(Allowed);
	// Four calls leave one entry: the second is a duplicate, the third object is not in
	// AllowedObjects and the last is null.
	W->AddAffectedObject(Allowed);
	W->AddAffectedObject(Allowed);
	W->AddAffectedObject(Other);
	W->AddAffectedObject(nullptr);
	EXPECT_EQ(W->IntensityObjects.Num(), 1);
	W->Presets.AddItem(MakePreset(1, 0));
	W->SetPreset(0, 0);
	// MaxIntensity 10 times the preset's target of 0.5 gives 5. Without level updates the fade
	// ends within the switch, so no tick is needed first.
	EXPECT_EQ(Allowed->Intensity, 5);
	EXPECT_EQ(W->IntensityObjects.Num(), 0) << "they register again each frame";
}

namespace
{
	enum
	{
		// The assembled code calls a native by its number, so these must equal the numbers under
		// which the engine has the two functions.
		NATIVE_SetPreset = 2901,
		NATIVE_SetPresetByName = 2902,
	};

	void CallWeather(UWeather* W, INT Native, INT Operand, bool NameOperand)
	{
		// Builds a call with one operand and runs one step on W. The operand's kind has to match
		// what the native reads: a name for the switch by name, an integer for the other.
		FScriptAssembler Code;
		Code.Native(Native);
		if (NameOperand) Code.NameConst(Operand);
		else Code.IntConst(Operand);
		Code.EndParms();
		const nativetest::FStepOutcome Out = nativetest::StepOn(W, Code, nullptr);
		EXPECT_FALSE(Out.Halted);
		// The step must end exactly at the end of the code; an operand or end marker left unread
		// would leave CodeAt short of it.
		EXPECT_EQ(Out.CodeAt, Code.Size());
	}
}

TEST(Weather, ScriptSwitchesByIndexAndByEveryPresetOfTheNamesNumber)
{
	// A preset's Id holds the index of a name, and the switch by name compares with that number.
	// The names are made at run time, so the indices cannot be written as constants.
	const INT Clear = FName(TEXT("WeatherTestClear")).GetIndex();
	const INT Storm = FName(TEXT("WeatherTestStorm")).GetIndex();
	const INT Unused = FName(TEXT("WeatherTestUnused")).GetIndex();
	UCountingWeather* W = NewObject<UCountingWeather>();
	AListeningActor* A = NewObject<AListeningActor>();
	W->Affectees.AddItem(A);
	// The two names alternate, so a switch by name has to skip presets between its matches and
	// cannot stop at the first one.
	W->Presets.AddItem(MakePreset(Clear, 0));
	W->Presets.AddItem(MakePreset(Storm, 1));
	W->Presets.AddItem(MakePreset(Clear, 2));
	W->Presets.AddItem(MakePreset(Storm, 3));
	W->WeatherFlags = WEATHER_UpdateLevels;

	CallWeather(W, NATIVE_SetPreset, 2, false);
	EXPECT_EQ(W->CurrentPreset, 2);
	EXPECT_EQ(W->Preset.State, 2);
	EXPECT_EQ(W->WeatherFlags, WEATHER_UpdateLevels) << "not a from-script switch: the flags are not touched";
	// The list has four presets, so 4 is the first index past its end.
	CallWeather(W, NATIVE_SetPreset, 4, false);
	EXPECT_EQ(W->CurrentPreset, 2) << "an index outside the list changes nothing";
	EXPECT_EQ(W->Ambiances, 1);

	// Every preset of the name's number is switched to in list order: the last stays.
	CallWeather(W, NATIVE_SetPresetByName, Storm, true);
	EXPECT_EQ(W->CurrentPreset, 3);
	EXPECT_EQ(W->Preset.State, 3);
	// One Clear comes from the switch to index 2, then two Storms from indices 1 and 3, which also
	// makes three ambiances.
	EXPECT_EQ(A->Changes, (std::vector<INT>{Clear, Storm, Storm}));
	EXPECT_EQ(W->Ambiances, 3);
	CallWeather(W, NATIVE_SetPresetByName, Unused, true);
	EXPECT_EQ(W->CurrentPreset, 3);
	EXPECT_EQ(W->Ambiances, 3);
}
