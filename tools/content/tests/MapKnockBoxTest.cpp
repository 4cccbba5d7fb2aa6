// The first map's knocking box as the game meets it: the map written and read
// back with its physics world, the box stepped in fixed frames while a
// recording audio subsystem stands in for the game's, so what its contacts ask
// to hear is seen with the speed they give.
#include "MapContactSynth.h"
#include "MapKnockBox.h"
#include "MapWriter.h"

#include "physics/World/HkLevelData.h"
#include "physics/World/HkPhysicsFile.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Objects/EGameplayObject.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/Package/StaticClassRegistry.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
	// Records each impact asked for with the frame it came on.
	class UKnockTestAudio : public UAudioSubsystem
	{
		DECLARE_CLASS(UKnockTestAudio, UAudioSubsystem, 0, ContentTest)
		struct FRing { AActor* Actor; USound* Sound; BYTE Kind; FLOAT Speed; INT Frame; };
		std::vector<FRing> Rings;
		INT Others = 0;
		INT Frame = 0;
		UBOOL PlaySound(AActor*, USound*, BYTE, FLOAT, INT, FLOAT, INT) override { ++Others; return 1; }
		UBOOL PlayImpactSound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT Speed) override
		{
			Rings.push_back({Actor, Sound, Kind, Speed, Frame});
			return 1;
		}
	};
	IMPLEMENT_CLASS(UKnockTestAudio)

	class UKnockTestEngine : public UEngine
	{
		DECLARE_BASE_CLASS(UKnockTestEngine, UEngine, 0, ContentTest)
		explicit UKnockTestEngine(EInternal X) : UEngine(X) {}
		~UKnockTestEngine() override { DestroyOnce(); }
	};
	IMPLEMENT_CLASS(UKnockTestEngine)
}

class FirstMapKnockBoxTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		static const INT Classes = appRegisterStaticClasses();
		ASSERT_GT(Classes, 0);
		UObject* Built = UObject::CreatePackage(nullptr, FirstMap::PackageName);
		FString Error;
		// The solo map as the tool writes it: the first map with the box.
		ULevel* Level = appBuildFirstMapLevel(Built, Error);
		ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
		ASSERT_TRUE(appPlaceFirstMapKnockBox(Built, Level, Error)) << enginetest::Narrow(Error);
		File = Env.Dir / "KnockCheck.gh3";
		ASSERT_TRUE(appSaveMapPackage(Built, Level, FString(enginetest::Wide(File).c_str()), Error)) << enginetest::Narrow(Error);
		SavedEngine = GTheEngine;
		UEngine* Engine = static_cast<UEngine*>(UObject::ConstructObject(UKnockTestEngine::StaticClass(), GTransientPackage));
		Audio = static_cast<UKnockTestAudio*>(UObject::ConstructObject(UKnockTestAudio::StaticClass(), GTransientPackage));
		Engine->Audio = Audio;
		GTheEngine = Engine;
	}
	void TearDown() override { GTheEngine = SavedEngine; }

	ULevel* Load(const TCHAR* PackageName)
	{
		const std::u16string Path = enginetest::Wide(File);
		EXPECT_TRUE(LoadPhysicsFile(Path.c_str()));
		UObject* Package = UObject::CreatePackage(nullptr, PackageName);
		ULevel* Back = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Package, TEXT("MyLevel"), Path.c_str(), LOAD_None));
		appReleasePendingPhysics();
		return Back;
	}

	static AEGameplayObject* BoxOf(ULevel* Level)
	{
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (AEGameplayObject* O = Cast<AEGameplayObject>(Level->Actors(i)); O && O->PhysicsObject) return O;
		return nullptr;
	}

	// The box's height after each of Frames fixed frames of the level's physics.
	std::vector<FLOAT> Drop(ULevel* Level, AActor* Box, INT Frames)
	{
		std::vector<FLOAT> Heights;
		UHkLevelData* Data = Cast<UHkLevelData>(Level->PhysicsData);
		if (!Data) return Heights;
		for (INT i = 0; i < Frames; ++i)
		{
			Audio->Frame = i;
			Data->StepPhysicsWorld(1.f / 60.f);
			Heights.push_back(Box->Location.Z);
		}
		return Heights;
	}

	enginetest::FEngineEnvironment Env{""};
	std::string File;
	UEngine* SavedEngine = nullptr;
	UKnockTestAudio* Audio = nullptr;
};

// Its first strike on the floor rings the knock once, with the speed it
// struck at; the bounces after it, slower, stay silent.
TEST_F(FirstMapKnockBoxTest, TheBoxKnocksOnceAsItLandsWithTheSpeedItStruckAt)
{
	ULevel* Level = Load(TEXT("KnockCheckA"));
	ASSERT_NE(nullptr, Level);
	AEGameplayObject* Box = BoxOf(Level);
	ASSERT_NE(nullptr, Box) << "a gameplay object with a rigid body";
	EXPECT_EQ(PM_RigidBody, Box->Physics);
	EXPECT_EQ(FirstMap::KnockBoxDrop, Box->Location);
	ASSERT_NE(nullptr, Box->StaticMesh) << "it is drawn";
	USound* Knock = Box->ImpactSound;
	ASSERT_NE(nullptr, Knock);
	EXPECT_EQ(static_cast<INT>(FirstSounds::ContactRing), Knock->EditorId) << "the synthesised contact sound";

	const std::vector<FLOAT> Heights = Drop(Level, Box, 300);
	ASSERT_EQ(300u, Heights.size());
	ASSERT_EQ(1u, Audio->Rings.size());
	EXPECT_EQ(0, Audio->Others);
	const UKnockTestAudio::FRing& Ring = Audio->Rings[0];
	EXPECT_EQ(Box, Ring.Actor);
	EXPECT_EQ(Knock, Ring.Sound);
	EXPECT_EQ(8, Ring.Kind) << "the impact slot";
	EXPECT_EQ(nullptr, Box->ImpactSound) << "it sounds once";
	// In metres a second: the kit's gravity of 12 over the fall to the floor, its
	// box (rim included) and the floor's rim of 1 unit apart when they touch.
	const FLOAT FloorRadius = 1.f;
	const FLOAT Fall = (FirstMap::KnockBoxDrop.Z - (FirstMap::RoomAFloor + FirstMap::KnockBoxHalfSize + FloorRadius)) / 100.f;
	EXPECT_NEAR(Ring.Speed, std::sqrt(2.f * 12.f * Fall), 0.6f);
	// It rang on the frame its fall ended, not before it came down nor on a later bounce.
	ASSERT_GT(Ring.Frame, 0);
	const FLOAT Floor = FirstMap::RoomAFloor + FirstMap::KnockBoxHalfSize;
	EXPECT_LT(Heights[Ring.Frame - 1] - Floor, 15.f);
	EXPECT_GE(Heights[Ring.Frame], Heights[Ring.Frame - 1] - 15.f);
	EXPECT_NEAR(Heights.back(), Floor + FloorRadius, FirstMap::KnockBoxRadius + FloorRadius) << "it lies on room A's floor";
}

TEST_F(FirstMapKnockBoxTest, TwoLoadsOfTheMapKnockOnTheSameFrameAtTheSameSpeed)
{
	std::vector<UKnockTestAudio::FRing> Heard;
	for (const TCHAR* Name : {TEXT("KnockCheckB"), TEXT("KnockCheckC")})
	{
		ULevel* Level = Load(Name);
		ASSERT_NE(nullptr, Level);
		AEGameplayObject* Box = BoxOf(Level);
		ASSERT_NE(nullptr, Box);
		Audio->Rings.clear();
		Drop(Level, Box, 120);
		ASSERT_EQ(1u, Audio->Rings.size()) << enginetest::Narrow(FString(Name));
		Heard.push_back(Audio->Rings[0]);
	}
	EXPECT_EQ(Heard[0].Frame, Heard[1].Frame);
	EXPECT_EQ(0, std::memcmp(&Heard[0].Speed, &Heard[1].Speed, sizeof(FLOAT)));
}
