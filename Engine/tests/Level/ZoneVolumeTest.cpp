// A zone's sound volume: the audio's level of the zone's line, scaled while
// the zone's fade runs.
#include "engine/Level/ZoneInfo.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Session/UnEngine.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

// Each line's level is its number less 30 dB; remembers the line asked.
class UZoneVolumeTestAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UZoneVolumeTestAudio, UAudioSubsystem, 0, EngineTest)
	INT AskedKind = -1;
	FLOAT GetVolumeLineValue(BYTE Kind) override
	{
		// Keeps the last line asked for, so a test can check it; -1 means nothing has been asked.
		AskedKind = Kind;
		return static_cast<FLOAT>(Kind) - 30.f;
	}
};
IMPLEMENT_CLASS(UZoneVolumeTestAudio)

class UZoneVolumeTestEngine : public UEngine
{
	DECLARE_BASE_CLASS(UZoneVolumeTestEngine, UEngine, 0, EngineTest)
	explicit UZoneVolumeTestEngine(EInternal X) : UEngine(X) {}
	~UZoneVolumeTestEngine() override { DestroyOnce(); }
};
IMPLEMENT_CLASS(UZoneVolumeTestEngine)

namespace
{
	class ZoneVolumeTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Zone = worldtest::NewObject<AZoneInfo>();
			Info = worldtest::NewObject<ALevelInfo>();
			// The cases move the clock through this level's LevelTime, so the zone has to point at
			// it.
			Zone->LevelInfo = Info;
			Zone->SoundVolumeLine = 4;
			Engine = worldtest::NewObject<UZoneVolumeTestEngine>();
			Audio = worldtest::NewObject<UZoneVolumeTestAudio>();
			Saved = GTheEngine;
			GTheEngine = Engine;
		}
		void TearDown() override
		{
			// The global goes back first so that it never points at a deleted engine, and
			// Engine->Audio is cleared before the audio it points at is deleted.
			GTheEngine = Saved;
			Engine->Audio = nullptr;
			delete Audio;
			delete Engine;
			delete Zone;
			delete Info;
		}

		AZoneInfo* Zone = nullptr;
		ALevelInfo* Info = nullptr;
		UEngine* Engine = nullptr;
		UZoneVolumeTestAudio* Audio = nullptr;
		UEngine* Saved = nullptr;
	};
}

TEST_F(ZoneVolumeTest, TheZoneReadsItsOwnLineAndFadesItForFadeTimeSeconds)
{
	EXPECT_EQ(0.f, Zone->GetZoneVolume()) << "without audio the zone is at the line's rest level";
	Engine->Audio = Audio;
	struct FCase
	{
		const char* What;
		FLOAT FadeTime, FadeStart, Now, Expected;
	};
	// The expected scale is (Now - FadeStart) / FadeTime held to 0..1: at 11 it is (11 - 10) / 4 =
	// 0.25, giving -6.5. In the last row the bare ratio would also be (9 - 10) / -4 = 0.25, so -26
	// shows that a negative time skips the scaling.
	const FCase Cases[] = {
		{"no fade", 0.f, 10.f, 11.f, -26.f},
		{"a quarter into the fade", 4.f, 10.f, 11.f, -26.f * 0.25f},
		{"half way", 4.f, 10.f, 12.f, -13.f},
		{"the fade's end", 4.f, 10.f, 14.f, -26.f},
		{"long after", 4.f, 10.f, 500.f, -26.f},
		{"the fade's first moment", 4.f, 10.f, 10.f, 0.f},
		{"a start ahead of the clock holds the start", 4.f, 30.f, 12.f, 0.f},
		{"a negative fade time does not fade", -4.f, 10.f, 9.f, -26.f},
	};
	for (const FCase& C : Cases)
	{
		Zone->FadeTime = C.FadeTime;
		Zone->VolumeFadeStart = C.FadeStart;
		Info->LevelTime = C.Now;
		// Without this reset, a 4 left by the previous case would satisfy the check below.
		Audio->AskedKind = -1;
		EXPECT_FLOAT_EQ(C.Expected, Zone->GetZoneVolume()) << C.What;
		EXPECT_EQ(4, Audio->AskedKind) << C.What;
	}
}
