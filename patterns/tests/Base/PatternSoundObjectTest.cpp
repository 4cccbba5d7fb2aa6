// Sounds a scene plays on its eight sound objects: played and waited for
// until the object's sound ends; an index outside the eight, a missing
// object, or a broken or malfunctioning gameplay object plays nothing and
// leaves the script's wait as it was.
#include "PatternFixture.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "core/Object/NativeMembers.h"
#include "engine/Session/UnEngine.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Remembers what it was asked to play and answers which sounds still play.
class UPatternTestSoundObjectAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UPatternTestSoundObjectAudio, UAudioSubsystem, 0, PatternTest)
public:
	std::vector<std::pair<AActor*, USound*>> Played;
	UBOOL StillPlaying = 1;
	UBOOL PlaySound(AActor* Actor, USound* Sound, BYTE, FLOAT, INT, FLOAT, INT) override
	{
		Played.emplace_back(Actor, Sound);
		return 1;
	}
	UBOOL IsPlaying(AActor* Actor, USound* Sound) override
	{
		for (const auto& P : Played)
			if (P.first == Actor && P.second == Sound) return StillPlaying;
		return 0;
	}
};
IMPLEMENT_CLASS(UPatternTestSoundObjectAudio)

// A gameplay object as the script declares its hit points.
class APatternTestGadget : public AActor
{
	DECLARE_CLASS(APatternTestGadget, AActor, 0, PatternTest)
	void StaticConstructor()
	{
		const FNativeMember Members[] = {{TEXT("HitPoints"), CPP_PROPERTY_OFFSET(HitPoints), NMK_Int}};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	INT HitPoints = 0;
};
IMPLEMENT_CLASS(APatternTestGadget)

class UPatternTestSoundObjectEngine : public UEngine
{
	DECLARE_BASE_CLASS(UPatternTestSoundObjectEngine, UEngine, 0, PatternTest)
	explicit UPatternTestSoundObjectEngine(EInternal X) : UEngine(X) {}
	~UPatternTestSoundObjectEngine() override { DestroyOnce(); }
};
IMPLEMENT_CLASS(UPatternTestSoundObjectEngine)

namespace patternsoundobject
{
	class PatternSoundObjectTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			patterntest::PatternTest::SetUp();
			Saved = GTheEngine;
			Engine = static_cast<UEngine*>(UObject::ConstructObject(UPatternTestSoundObjectEngine::StaticClass(), GTransientPackage));
			Audio = static_cast<UPatternTestSoundObjectAudio*>(UObject::ConstructObject(UPatternTestSoundObjectAudio::StaticClass(), GTransientPackage));
			Engine->Audio = Audio;
			GTheEngine = Engine;
			Pattern = AddPatternNpc<AEPattern>(0.f);
			Pattern->CreateStateFrame();
			Sound = ::ConstructObject<USound>(USound::StaticClass(), GTransientPackage);
			for (INT i = 0; i < AEPattern::SoundObjectCount; ++i)
				Pattern->SoundObjects[i] = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		}
		void TearDown() override
		{
			Pattern->FreeStateFrame();
			GTheEngine = Saved;
			Engine->Audio = nullptr;
			delete Audio;
			delete Engine;
			patterntest::PatternTest::TearDown();
		}
		INT Latent() const { return Pattern->GetStateFrame()->LatentAction; }

		UEngine* Saved = nullptr;
		UEngine* Engine = nullptr;
		UPatternTestSoundObjectAudio* Audio = nullptr;
		AEPattern* Pattern = nullptr;
		USound* Sound = nullptr;
	};

	TEST_F(PatternSoundObjectTest, ASoundPlaysOnItsObjectAndTheWaitEndsWhenItDoes)
	{
		Pattern->PlaySoundOnObject(5, Sound, 1, 2, 3, 4, 5);
		ASSERT_EQ(Audio->Played.size(), 1u);
		EXPECT_EQ(Audio->Played[0].first, Pattern->SoundObjects[5]);
		EXPECT_EQ(Latent(), 1333);
		EXPECT_EQ(Pattern->CurrentIndex, 5);
		EXPECT_FALSE(Pattern->PollSoundObjectWait());
		Audio->StillPlaying = 0;
		EXPECT_TRUE(Pattern->PollSoundObjectWait());
		EXPECT_EQ(Latent(), 0);

		// Waiting for a sound object without playing on it.
		Audio->StillPlaying = 1;
		Pattern->BeginSoundObjectWait(5, Sound);
		EXPECT_EQ(Latent(), 1333);
		EXPECT_FALSE(Pattern->PollSoundObjectWait());
	}

	TEST_F(PatternSoundObjectTest, NoSoundPlaysWhereThereIsNoObjectToPlayItAndTheWaitStaysAsItWas)
	{
		Pattern->SoundObjects[2] = nullptr;
		APatternTestGadget* Broken = ::ConstructObject<APatternTestGadget>(APatternTestGadget::StaticClass(), GTransientPackage);
		Broken->ActorFlags2 |= 0x8000;
		Pattern->SoundObjects[3] = Broken;
		for (INT Index : {-1, 8, 1000, 2, 3})
		{
			Pattern->GetStateFrame()->LatentAction = 384;
			Pattern->PlaySoundOnObject(Index, Sound, 0, 0, 0, 0, 0);
			EXPECT_TRUE(Audio->Played.empty()) << Index;
			EXPECT_EQ(Latent(), 384) << Index;
		}
		// Mended, the gadget plays again.
		Broken->HitPoints = 10;
		Pattern->PlaySoundOnObject(3, Sound, 0, 0, 0, 0, 0);
		EXPECT_EQ(Audio->Played.size(), 1u);
		// A wait on an index outside the eight never ends by itself.
		Pattern->BeginSoundObjectWait(9, Sound);
		Audio->StillPlaying = 0;
		EXPECT_FALSE(Pattern->PollSoundObjectWait());
		EXPECT_EQ(Latent(), 1333);
	}
}
