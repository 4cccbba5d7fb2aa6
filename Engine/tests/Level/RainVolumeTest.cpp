// Rain volumes: the rain queries, the fades a weather state starts, the
// sheets a view builds (bounded whatever the spacing), and the stored
// vertices of every licensee version with their counts checked.
#include "engine/Level/RainVolume.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Weather.h"
#include "engine/Level/WindEmitter.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using worldtest::NewObject;

namespace
{
	// A volume of 1000 x 600 x 400 at the origin, raining with preset 0.
	AERainVolume* RainingVolume()
	{
		AERainVolume* V = NewObject<AERainVolume>();
		// The extents are half sizes measured from the centre: 500 and 300 give a box 1000 by 600.
		// The height is the full 400, counted up from the origin.
		V->ExtentX = 500.f;
		V->ExtentY = 300.f;
		V->RainHeight = 400.f;
		V->FadeDistance = 1000.f;
		V->FadeScale = 1.f;
		V->NearSheetGap = 100.f;
		V->ViewRange = 2000.f;
		V->SheetSpacing = 100.f;
		V->SheetTextureScale = 200.f;
		V->RainFlags = RAIN_SheetsAcrossX;
		FRainPreset P;
		P.StateId = 7;
		// The material is the volume itself, which saves building a separate object for it.
		P.Material = V;
		P.Scale = 200.f;
		P.Spacing = 100.f;
		V->RainPresets.AddItem(P);
		V->CurrentRainPreset = 0;
		// Comes after the extents and the height are set, since the box is made from them.
		V->UpdateBox();
		return V;
	}

	FWeatherChange StateChange(INT Id, FLOAT Duration, FLOAT Delay)
	{
		FWeatherChange C;
		C.Preset.Id = Id;
		C.Preset.RainDuration = Duration;
		C.Preset.RainDelay = Delay;
		return C;
	}
}

TEST(RainVolume, PointsWithinTwentyUnitsOfTheBoxAreInRainOnlyWhileItRains)
{
	AERainVolume* V = RainingVolume();
	EXPECT_TRUE(V->IsRaining());
	// The box ends at X = 500, so 515 is inside the margin of 20 and 525 is outside it. The margin
	// also holds below the floor at Z = 0, where -15 is still covered.
	EXPECT_TRUE(V->CoversPointWithRain(FVector(515, 0, 100)));
	EXPECT_FALSE(V->CoversPointWithRain(FVector(525, 0, 100)));
	EXPECT_TRUE(V->CoversPointWithRain(FVector(0, 0, -15)));
	// A texture scale of 0 and a spacing of 5000 each stop the rain on their own. The scale is put
	// back before the spacing is changed, so that each is tested alone.
	V->SheetTextureScale = 0.f;
	EXPECT_FALSE(V->CoversPointWithRain(FVector(0, 0, 100)));
	V->SheetTextureScale = 200.f;
	V->SheetSpacing = 5000.f;
	EXPECT_FALSE(V->CoversPointWithRain(FVector(0, 0, 100)));
}

TEST(RainVolume, WeatherStatesStartFadesOrLeaveAChosenPresetInForce)
{
	AERainVolume* V = RainingVolume();
	// With no preset chosen, a state that matches none is free to end the rain.
	V->CurrentRainPreset = -1;
	V->SheetTextureScale = 3.f;
	V->SheetSpacing = 90.f;
	const FWeatherChange Unknown = StateChange(99, 4.f, 0.f);
	// State 99 matches no preset, so both fades head for the values that mean no rain: scale 0 and
	// spacing 5000. They take 0.1 seconds and not the 4 the state asks for.
	V->WeatherChanged(&Unknown);
	EXPECT_EQ(V->ScaleFade.From, 3.f);
	EXPECT_EQ(V->ScaleFade.To, 0.f);
	EXPECT_FLOAT_EQ(V->ScaleFade.Duration, 0.1f);
	EXPECT_EQ(V->SpacingFade.To, 5000.f);

	// Zero in a preset means unset: the spacing becomes 80 and the duration is taken from the
	// weather state.
	V->RainPresets(0).Spacing = 0.f;
	V->RainPresets(0).Duration = 0.f;
	const FWeatherChange Known = StateChange(7, 4.f, 2.f);
	V->WeatherChanged(&Known);
	EXPECT_EQ(V->CurrentRainPreset, 0);
	EXPECT_EQ(V->RainPresets(0).Spacing, 80.f) << "0 is stored back as 80";
	EXPECT_EQ(V->SpacingFade.To, 80.f);
	EXPECT_EQ(V->ScaleFade.Duration, 4.f) << "the state's duration where the preset has none";

	// A copy, because the next call could change the fade in place. Preset 0 is chosen by now, so
	// the unknown state must not turn the target to 0 as it did above.
	const FTimedBlend Before = V->ScaleFade;
	V->WeatherChanged(&Unknown);
	EXPECT_EQ(V->ScaleFade.To, Before.To) << "a chosen preset stays in force";
	EXPECT_EQ(V->ScaleFade.Duration, Before.Duration);
}

TEST(RainVolume, FadesHoldThroughTheirDelayWhenTheWeatherFadesAndJumpOtherwise)
{
	AERainVolume* V = RainingVolume();
	ALevelInfo* Info = NewObject<ALevelInfo>();
	UWeather* Weather = NewObject<UWeather>();
	// This flag decides whether a change is faded. Without it the second half of the test reaches
	// its target at once.
	Weather->WeatherFlags = WEATHER_UpdateLevels;
	Info->Weather = Weather;
	V->LevelInfo = Info;
	V->SheetTextureScale = 0.f;
	V->RainPresets(0).Scale = 100.f;
	const FWeatherChange Change = StateChange(7, 4.f, 2.f);
	V->WeatherChanged(&Change);
	// The fade goes from 0 to 100 over 4 seconds after a delay of 2. At 2 seconds the delay has
	// just ended and the scale is still 0, at 4 it is halfway at 50, and at 6 it arrives at 100.
	V->Tick(2.f, 0);
	EXPECT_EQ(V->SheetTextureScale, 0.f) << "still in the delay";
	V->Tick(2.f, 0);
	EXPECT_FLOAT_EQ(V->SheetTextureScale, 50.f);
	V->Tick(2.f, 0);
	EXPECT_FLOAT_EQ(V->SheetTextureScale, 100.f);

	Weather->WeatherFlags = 0;
	V->RainPresets(0).Scale = 30.f;
	V->WeatherChanged(&Change);
	// The same change still carries a delay of 2 and a duration of 4, yet a tick of 0.01 is enough
	// to reach 30.
	V->Tick(0.01f, 0);
	EXPECT_EQ(V->SheetTextureScale, 30.f) << "no fading asked: the target at once";
}

TEST(RainVolume, SheetsStepOutFromTheViewerAndFadeWithDistance)
{
	AERainVolume* V = RainingVolume();
	// The viewer stands at X = 0 and looks along +X, so the first pair of sheets lies half a
	// spacing away at 50 and -50, and later pairs are 100 further out. Six vertices are the two
	// triangles of one sheet.
	const INT Count = V->BuildRainSheets(FVector(0, 0, 100), FVector(1, 0, 0), 0);
	// Positions 50 + 100k forward and -50 - 100k backward inside [-500, 500]: 5 each.
	EXPECT_EQ(Count, 10 * 6);
	// The reference is read again after the second build below, so it relies on the primitive and
	// its array being reused and not replaced.
	const TArray<FRainVertex>& Out = V->Primitive->Vertices.Vertices;
	ASSERT_EQ(Out.Num(), Count);
	EXPECT_FLOAT_EQ(Out(0).X, 50.f);
	EXPECT_FLOAT_EQ(Out(0).Y, -300.f);
	EXPECT_FLOAT_EQ(Out(0).Z, 400.f);
	// A sheet 600 wide with a texture scale of 200 repeats the texture 3 times, and one repeat is
	// 2048 units, which gives 6144. The height of 400 gives 2 repeats, or 4096.
	EXPECT_FLOAT_EQ(Out(1).U, 600.f / 200.f * 2048.f);
	EXPECT_FLOAT_EQ(Out(2).V, 400.f / 200.f * 2048.f);
	EXPECT_EQ(Out(0).Color.R, 0) << "a fade below 1 truncates to 0";
	EXPECT_EQ(Out(0).Color.A, 255);
	EXPECT_EQ(Out(6).X, -50.f) << "the backward sheet of the first step";
	// Each step writes a forward and a backward sheet of 6 vertices, so vertex 12 opens the second
	// step.
	EXPECT_FLOAT_EQ(Out(12).U, 0.7f * 2048.f) << "each step moves the texture on";

	V->FadeDistance = 0.f;
	V->BuildRainSheets(FVector(0, 0, 100), FVector(1, 0, 0), 0);
	EXPECT_EQ(Out(0).Color.R, 1) << "no fade distance: full strength, no division";

	// Without a sheet direction in the flags there is nothing to build.
	V->RainFlags = 0;
	EXPECT_EQ(V->BuildRainSheets(FVector(0, 0, 100), FVector(1, 0, 0), 0), 0);
	V->RainFlags = RAIN_SheetsAcrossX;
	EXPECT_EQ(V->BuildRainSheets(FVector(0, 0, 100), FVector(1, 0, 0), 5), 0) << "not a colour pass";
	// The viewer is 4500 from the box's edge at X = 500, while the view range is 2000.
	EXPECT_EQ(V->BuildRainSheets(FVector(5000, 0, 100), FVector(1, 0, 0), 0), 0) << "viewer beyond the view range";
}

TEST(RainVolume, AZeroSpacingDuringAFadeEndsWithABoundedSheetCount)
{
	// None of these can serve as a step: zero never advances, a negative one goes the wrong way,
	// NaN fails every comparison, and 1e-6 would need a thousand million steps to cross the 1000
	// units.
	for (FLOAT Spacing : {0.f, 1e-6f, -3.f, std::nanf("")})
	{
		AERainVolume* V = RainingVolume();
		V->FadeDistance = 0.f;
		V->RainFlags = RAIN_SheetsAcrossX | RAIN_SheetsAcrossY;
		V->SpacingFade.Init(100.f, Spacing, 1.f, 0.f);
		// Sets the spacing to the value the fade ends on, without ticking through the fade.
		V->SheetSpacing = Spacing;
		const INT Count = V->BuildRainSheets(FVector(0, 0, 100), FVector(1, 0, 0), 0);
		EXPECT_GT(Count, 0) << Spacing;
		// Nine is the most vertices a sheet has: two triangles, and a third when wind slants it.
		EXPECT_LE(Count, RAIN_MaxSheets * 9) << Spacing;
	}
}

TEST(RainVolume, WindBeyondTheBoxDepthSlantsXSheetsByThePositiveDepth)
{
	AERainVolume* V = RainingVolume();
	UWindMaker* Wind = NewObject<UWindMaker>();
	V->WindObject = Wind;
	// WindY = 0.05 x wind x 0.8: -20000 gives -800, beyond the depth of 600.
	Wind->Wind = FVector(0, -20000.f, 0);
	// The slant is limited to the depth of 600, so the top corner at 300 moves to -300 and the one
	// at -300 moves to 300. With the full 800 they would land outside the box.
	V->BuildRainSheets(FVector(0, 0, 100), FVector(1, 0, 0), 0);
	const TArray<FRainVertex>& Out = V->Primitive->Vertices.Vertices;
	ASSERT_EQ(Out.Num() % 9, 0) << "every sheet has its third triangle";
	EXPECT_FLOAT_EQ(Out(1).Y, 300.f - 600.f);
	EXPECT_FLOAT_EQ(Out(2).Y, -300.f + 600.f);
}

TEST(RainVolume, StoredVerticesFollowTheLicenseeVersionAndRefuseImpossibleCounts)
{
	AERainVolume* V = RainingVolume();
	V->BuildRainSheets(FVector(0, 0, 100), FVector(1, 0, 0), 0);
	UERainPrimitive* P = V->Primitive;
	// A copy of the vertices as built, which the loaded ones are compared with.
	const TArray<FRainVertex> Built = P->Vertices.Vertices;
	for (INT Version : {124, 57, 40, 26, 25})
	{
		SCOPED_TRACE(Version);
		// The stored layout depends on the version, so the save and the load must be given the
		// same one.
		const TArray<BYTE> Bytes = worldtest::Save(P, Version);
		UERainPrimitive* Back = NewObject<UERainPrimitive>();
		ASSERT_TRUE(worldtest::Load(Back, Bytes, Version));
		if (Version < 26)
		{
			EXPECT_EQ(Back->Vertices.Vertices.Num(), 0) << "no vertex data before version 26";
			continue;
		}
		ASSERT_EQ(Back->Vertices.Vertices.Num(), Built.Num());
		EXPECT_EQ(Back->Vertices.Vertices(1).U, Built(1).U);
		EXPECT_EQ(Back->Vertices.Vertices(2).V, Built(2).V);
		EXPECT_EQ(Back->Vertices.Vertices(3).X, Built(3).X);
		EXPECT_EQ(Back->Vertices.Vertices(3).Color, Built(3).Color);
	}
	// Cut short anywhere inside the vertices: refused, nothing half read is kept.
	const TArray<BYTE> Bytes = worldtest::Save(P);
	TArray<BYTE> Short = Bytes;
	// Takes 30 bytes off the end, so the stored count promises more vertices than the data holds.
	Short.Remove(Bytes.Num() - 30, 30);
	UERainPrimitive* Cut = NewObject<UERainPrimitive>();
	EXPECT_FALSE(worldtest::Load(Cut, Short));
	EXPECT_EQ(Cut->Vertices.Vertices.Num(), 0);
}

TEST(RainVolume, StoredPresetsComeBackAndALoadedVolumeRainsWithItsPreset)
{
	AERainVolume* V = RainingVolume();
	V->RainPresets(0).Duration = 3.f;
	TArray<BYTE> Bytes;
	FMemoryWriter Writer(Bytes);
	Writer.ArIsSaving = 1;
	appSerializeRainPresets(Writer, V->RainPresets);

	AERainVolume* Back = RainingVolume();
	// Emptied first, so that the preset found below must have come from the bytes.
	Back->RainPresets.Empty();
	FMemoryReader Reader(Bytes);
	Reader.ArIsLoading = 1;
	appSerializeRainPresets(Reader, Back->RainPresets);
	ASSERT_FALSE(Reader.IsError());
	ASSERT_EQ(Back->RainPresets.Num(), 1);
	EXPECT_EQ(Back->RainPresets(0).StateId, 7);
	EXPECT_EQ(Back->RainPresets(0).Duration, 3.f);

	// A count beyond what the bytes hold is refused and keeps nothing.
	TArray<BYTE> Lying = Bytes;
	// The count is at the start of the data. This turns its 1 into 63 while the bytes still hold a
	// single preset.
	Lying(0) = 0x3F;
	FMemoryReader LyingReader(Lying);
	LyingReader.ArIsLoading = 1;
	appSerializeRainPresets(LyingReader, Back->RainPresets);
	EXPECT_TRUE(LyingReader.IsError());
	EXPECT_EQ(Back->RainPresets.Num(), 0);

	// After a load the stored preset is in force again: the tick takes its targets.
	AERainVolume* Loaded = RainingVolume();
	Loaded->SheetTextureScale = 0.f;
	Loaded->PostLoad();
	// One short tick brings the scale from 0 to the preset's 200, so PostLoad must have set the
	// target again.
	Loaded->Tick(0.1f, 0);
	EXPECT_EQ(Loaded->SheetTextureScale, 200.f);
	EXPECT_TRUE(Loaded->IsRaining());
	Loaded->CurrentRainPreset = 5;
	// The volume has one preset, so 0 is the only valid index and 5 is reset to -1.
	Loaded->PostLoad();
	EXPECT_EQ(Loaded->CurrentRainPreset, -1) << "an index past the presets names none";
}
