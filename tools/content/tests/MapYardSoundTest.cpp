// The first map's yard sound: a volumetric sound volume over room A that the
// audio subsystem describes as a footprint of the room, heard wherever the
// player is, and kept by the saved map.
#include "MapLayout.h"
#include "MapWriter.h"

#include "audio/VolumetricSounds.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/World/Model.h"
#include "game/Volumes/ESoundVolume.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
	// Returns the first volumetric sound volume in actor order, or null if the level has none. The
	// test uses it on both the built and the reloaded level, so both sides are picked by the same
	// rule.
	AESoundVolume* FindYard(ULevel* Level)
	{
		for (AActor* A : Level->Actors)
			if (AESoundVolume* V = Cast<AESoundVolume>(A); V && V->IsVolumetric()) return V;
		return nullptr;
	}

	class FirstMapYardSoundTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// A function-local static is initialised once per process, so the classes are
			// registered a single time however many tests use this fixture.
			static const INT Classes = appRegisterStaticClasses();
			ASSERT_GT(Classes, 0);
			Package = UObject::CreatePackage(nullptr, FirstMap::PackageName);
			FString Error;
			Level = appBuildFirstMapLevel(Package, Error);
			// A fatal failure in SetUp keeps the test body from running, so the body can use Level
			// without checking it again.
			ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
		}

		enginetest::FEngineEnvironment Env{""};
		UObject* Package = nullptr;
		ULevel* Level = nullptr;
	};
}

TEST_F(FirstMapYardSoundTest, RoomAIsOneVolumetricSoundHeardAllOverTheMapAndKeptByTheSavedMap)
{
	using namespace FirstMap;
	AESoundVolume* Yard = FindYard(Level);
	ASSERT_NE(nullptr, Yard);
	// The count is asserted rather than expected because the next line indexes element 0.
	ASSERT_EQ(1, Yard->SoundZones.Num());
	EXPECT_EQ(Level->GetLevelInfo(), Yard->SoundZones(0)) << "the map's rooms are all the level's zone";
	ASSERT_EQ(1, Yard->RingSounds.Num());
	const USound* Wind = Cast<USound>(Yard->RingSounds(0));
	ASSERT_NE(nullptr, Wind);
	EXPECT_NE(-1, Wind->EditorId);

	std::unique_ptr<FVolumetricSoundDescription> D(appBuildVolumetricDescription(Yard));
	ASSERT_TRUE(D);
	ASSERT_EQ(4, D->Creation.PointCount);
	// Points is a flat run of coordinates, so index 4 is valid with a PointCount of 4. Lengths are
	// scaled by 0.01: a StepX of 512 would give -5.12 here and 5.12 below.
	EXPECT_FLOAT_EQ(-StepX * 0.01f, D->Creation.Points[0]);
	EXPECT_FLOAT_EQ(StepX * 0.01f, D->Creation.Points[4]);
	EXPECT_FLOAT_EQ((Ceiling - RoomAFloor) * 0.01f, D->Creation.Height);
	EXPECT_EQ(1, D->Creation.RingCount);

	const std::string File = Env.Dir / "YardCheck.gh3";
	FString Error;
	ASSERT_TRUE(appSaveMapPackage(Package, Level, FString(enginetest::Wide(File).c_str()), Error)) << enginetest::Narrow(Error);
	// Loading into a second package keeps the reloaded level apart from the one still held in
	// Package.
	UObject* Fresh = UObject::CreatePackage(nullptr, TEXT("YardCheck"));
	ULevel* Loaded = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Fresh, TEXT("MyLevel"), enginetest::Wide(File).c_str(), LOAD_None));
	ASSERT_NE(nullptr, Loaded);
	AESoundVolume* Back = FindYard(Loaded);
	ASSERT_NE(nullptr, Back);
	ASSERT_NE(nullptr, Back->Brush);
	ASSERT_EQ(1, Back->RingSounds.Num());
	EXPECT_NE(nullptr, Back->RingSounds(0));
	EXPECT_EQ(1, Back->SoundZones.Num());
	EXPECT_FLOAT_EQ(Yard->RingOuterBox[0], Back->RingOuterBox[0]);
	// Built from the loaded actor alone, this shows that the saved state is enough to derive the
	// four-point footprint again.
	std::unique_ptr<FVolumetricSoundDescription> Again(appBuildVolumetricDescription(Back));
	ASSERT_TRUE(Again);
	EXPECT_EQ(4, Again->Creation.PointCount);
}
