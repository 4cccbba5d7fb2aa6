// The first map's rain: one rain volume standing along room B's -Y wall,
// raining on what is inside it and on nothing of room A; its preset and its
// material come back from the saved map. (How it looks from room B is drawn
// with the start view's tests.)
#include "MapLayout.h"
#include "MapRain.h"
#include "MapWriter.h"

#include "core/Object/CoreClasses.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/RainVolume.h"
#include "engine/Level/Weather.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/TexTransforms.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/World/Model.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	AERainVolume* FindRain(ULevel* Level, INT* Count = nullptr)
	{
		AERainVolume* Found = nullptr;
		INT N = 0;
		for (AActor* A : Level->Actors)
			if (AERainVolume* R = Cast<AERainVolume>(A))
			{
				Found = R;
				++N;
			}
		if (Count) *Count = N;
		return Found;
	}

	class FirstMapRainTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			static const INT Classes = appRegisterStaticClasses();
			ASSERT_GT(Classes, 0);
			Package = UObject::CreatePackage(nullptr, FirstMap::PackageName);
			FString Error;
			Level = appBuildFirstMapLevel(Package, Error);
			ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
		}

		enginetest::FEngineEnvironment Env{""};
		UObject* Package = nullptr;
		ULevel* Level = nullptr;
	};
}

TEST_F(FirstMapRainTest, OneVolumeRainsAlongRoomBsWallAndNotOnRoomA)
{
	using namespace FirstMap;
	INT Count = 0;
	AERainVolume* Rain = FindRain(Level, &Count);
	ASSERT_NE(nullptr, Rain);
	EXPECT_EQ(1, Count);
	EXPECT_EQ(ADT_RainVolume, Rain->DrawType);
	// Room B is zone 2.
	EXPECT_EQ(2, Level->Model->PointRegion(Level->GetLevelInfo(), RainAt + FVector(0.f, 0.f, 100.f)).ZoneNumber);

	EXPECT_TRUE(Rain->CoversPointWithRain(RainAt + FVector(0.f, 0.f, 100.f)));
	EXPECT_TRUE(Rain->CoversPointWithRain(RainAt + FVector(RainExtentX - 4.f, -(RainExtentY - 4.f), RainHeight - 4.f)));
	// A volume rains on what comes within 20 units of its box, and not beyond.
	EXPECT_TRUE(Rain->CoversPointWithRain(RainAt + FVector(0.f, RainExtentY + 16.f, 100.f)));
	EXPECT_FALSE(Rain->CoversPointWithRain(RainAt + FVector(0.f, RainExtentY + 24.f, 100.f)));
	EXPECT_FALSE(Rain->CoversPointWithRain(RainAt + FVector(-(RainExtentX + 24.f), 0.f, 100.f)));
	EXPECT_FALSE(Rain->CoversPointWithRain(RainAt + FVector(0.f, 0.f, RainHeight + 24.f)));
	EXPECT_FALSE(Rain->CoversPointWithRain(PlayerStart));
	// Nothing else stands in it: the ladder, the glass pane and room B's crate are beside it.
	for (AActor* A : Level->Actors)
		if (A && A != Rain && A->StaticMesh) EXPECT_FALSE(Rain->CoversPointWithRain(A->Location)) << enginetest::Narrow(A->GetName());

	// Its rain preset draws streaks that fall down the sheets; its dry one stops them.
	ASSERT_EQ(2, Rain->RainPresets.Num());
	EXPECT_EQ(0.f, Rain->RainPresets(1).Scale);
	EXPECT_EQ(Rain->RainPresets(0).Material, Rain->RainPresets(1).Material);
	EXPECT_EQ(0, Rain->CurrentRainPreset);
	EXPECT_FLOAT_EQ(RainSpacing, Rain->SheetSpacing);
	EXPECT_FLOAT_EQ(RainScale, Rain->SheetTextureScale);
	UGHX_rain_material* Material = Cast<UGHX_rain_material>(Rain->RainPresets(0).Material);
	ASSERT_NE(nullptr, Material);
	UTexture* Streaks = Cast<UTexture>(Material->Base);
	ASSERT_NE(nullptr, Streaks);
	EXPECT_EQ(RainPictureSize, Streaks->USize);
	UTexTransformBasic* Fall = Cast<UTexTransformBasic>(Material->BaseTransform);
	ASSERT_NE(nullptr, Fall);
	EXPECT_LT(Fall->VSpeed, 0.f);
}

TEST_F(FirstMapRainTest, ThePresetAndItsMaterialComeBackFromTheSavedMap)
{
	const std::string File = Env.Dir / "RainCheck.gh3";
	FString Error;
	ASSERT_TRUE(appSaveMapPackage(Package, Level, FString(enginetest::Wide(File).c_str()), Error)) << enginetest::Narrow(Error);

	UObject* Fresh = UObject::CreatePackage(nullptr, TEXT("RainCheck"));
	ULevel* Loaded = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Fresh, TEXT("MyLevel"), enginetest::Wide(File).c_str(), LOAD_None));
	ASSERT_NE(nullptr, Loaded);
	ASSERT_NE(Level, Loaded);
	AERainVolume* Rain = FindRain(Loaded);
	ASSERT_NE(nullptr, Rain);
	EXPECT_EQ(ADT_RainVolume, Rain->DrawType);
	EXPECT_FLOAT_EQ(FirstMap::RainExtentX, Rain->ExtentX);
	EXPECT_FLOAT_EQ(FirstMap::RainExtentY, Rain->ExtentY);
	EXPECT_FLOAT_EQ(FirstMap::RainHeight, Rain->RainHeight);
	ASSERT_EQ(2, Rain->RainPresets.Num());
	EXPECT_EQ(1, Rain->RainPresets(0).StateId);
	EXPECT_EQ(2, Rain->RainPresets(1).StateId);
	EXPECT_FLOAT_EQ(FirstMap::RainSpacing, Rain->RainPresets(0).Spacing);
	EXPECT_FLOAT_EQ(FirstMap::RainScale, Rain->RainPresets(0).Scale);
	UGHX_rain_material* Material = Cast<UGHX_rain_material>(Rain->RainPresets(0).Material);
	ASSERT_NE(nullptr, Material);
	EXPECT_STREQ("RainSheets", enginetest::Narrow(Material->GetName()).c_str());
	EXPECT_NE(nullptr, Cast<UTexture>(Material->Base));
	// The loaded volume rains with its preset as the built one does.
	EXPECT_EQ(0, Rain->CurrentRainPreset);
	EXPECT_FLOAT_EQ(FirstMap::RainSpacing, Rain->SheetSpacing);
	EXPECT_TRUE(Rain->CoversPointWithRain(FirstMap::RainAt + FVector(0.f, 0.f, 100.f)));

	// The level's weather comes back with its showers and dry spells, told to the volume.
	ALevelInfo* Info = Loaded->GetLevelInfo();
	ASSERT_NE(nullptr, Info);
	UWeather* Weather = Info->Weather;
	ASSERT_NE(nullptr, Weather);
	EXPECT_EQ(WEATHER_Cycle | WEATHER_UpdateLevels, Weather->WeatherFlags);
	ASSERT_EQ(2, Weather->Presets.Num());
	EXPECT_EQ(1, Weather->Presets(0).Id);
	EXPECT_EQ(2, Weather->Presets(1).Id);
	ASSERT_EQ(1, Weather->Affectees.Num());
	EXPECT_EQ(Rain, Weather->Affectees(0));
}

TEST_F(FirstMapRainTest, TheWeatherFadesTheRainOutAfterAShowerAndBackIn)
{
	AERainVolume* Rain = FindRain(Level);
	ALevelInfo* Info = Level->GetLevelInfo();
	ASSERT_NE(nullptr, Rain);
	ASSERT_NE(nullptr, Info);
	ASSERT_NE(nullptr, Info->Weather);
	Info->PostBeginPlay();
	const UWeather& Weather = *Info->Weather;
	// A manual clock of tenths of a second, the level information ticking before the volume.
	auto Play = [&](FLOAT Seconds) {
		for (INT i = 0; i < static_cast<INT>(Seconds * 10.f + 0.5f); ++i)
		{
			Info->Tick(0.1f, 0);
			Rain->Tick(0.1f, 0);
		}
	};
	Play(1.f);
	EXPECT_EQ(0, Weather.CurrentPreset) << "the first tick starts the shower";
	EXPECT_TRUE(Rain->IsRaining());
	Play(39.5f);
	EXPECT_EQ(1, Weather.CurrentPreset) << "the dry spell after 40 seconds";
	EXPECT_TRUE(Rain->IsRaining()) << "still fading out";
	Play(4.f);
	EXPECT_FALSE(Rain->IsRaining()) << "out once the fade ends";
	Play(17.f);
	EXPECT_EQ(0, Weather.CurrentPreset) << "the next shower";
	EXPECT_TRUE(Rain->IsRaining());
}
