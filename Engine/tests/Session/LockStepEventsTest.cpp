// A lock-step game's events as the engine applies them on every station: a
// player's noise reaches his controller and the audio unless the level's
// noise is suppressed, an unpause holds the local players' noise back for
// 20 frames and every player of the level hears the pause, a game event
// reaches the first local controller or the one of the player ID it names,
// and the local noise levels fade by the bridge's rule.
#include "engine/Session/GameEngine.h"
#include "engine/Session/LoadedLevel.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "TestMapFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace maptest;

// A player controller that keeps each lock-step event it hears.
class ALockStepHookController : public APlayerController
{
	DECLARE_CLASS(ALockStepHookController, APlayerController, 0, EngineTest)
	struct FHeard
	{
		INT Message;
		INT Kind;
		BYTE First;
		bool operator==(const FHeard& O) const { return Message == O.Message && Kind == O.Kind && First == O.First; }
	};
	std::vector<FHeard> Heard;
	UBOOL ReceiveSyncEvent(INT Message, INT Kind, const BYTE* Payload) override
	{
		Heard.push_back({Message, Kind, Payload ? Payload[0] : BYTE(0)});
		return 1;
	}
};
IMPLEMENT_CLASS(ALockStepHookController)

// An audio device that keeps the noises it is asked to sound.
class ULockStepNoiseAudio : public UAudioSubsystem
{
	DECLARE_CLASS(ULockStepNoiseAudio, UAudioSubsystem, 0, EngineTest)
	struct FNoise
	{
		AActor* Emitter;
		FLOAT Volume;
		BYTE Band;
		FVector Location;
		AActor* Source;
		FVector SourceLocation;
		INT Flags;
	};
	std::vector<FNoise> Noises;
	void QueueNoise(AActor* Emitter, FLOAT Volume, BYTE Band, const FVector& Location, AActor* Source, const FVector& SourceLocation,
		INT Flags) override
	{
		Noises.push_back({Emitter, Volume, Band, Location, Source, SourceLocation, Flags});
	}
};
IMPLEMENT_CLASS(ULockStepNoiseAudio)

namespace
{
	// A level with the two players of a networked game in the first
	// viewport's list (IDs 1 and 2, the first selected) and a third player
	// controller of the level that no local entry holds.
	class LockStepEventsTest : public LoadMapRoundTrip
	{
	protected:
		void SetUp() override
		{
			LoadMapRoundTrip::SetUp();
			Screen = std::make_unique<FTestViewportClient>(Engine, 1, 2);
			Loaded = LoadNewMap(TEXT("LockStepEvents"));
			ASSERT_NE(nullptr, Loaded);
			Level = Loaded->GetLevel();
			for (INT i = 0; i < 3; ++i)
			{
				Players[i] = Cast<ALockStepHookController>(
					Level->SpawnActor(ALockStepHookController::StaticClass(), FName(NAME_None), FVector(0, 0, 0), FRotator(0, 0, 0)));
				ASSERT_NE(nullptr, Players[i]);
			}
			Emitter = Level->SpawnActor(AActor::StaticClass(), FName(NAME_None), FVector(0, 0, 0), FRotator(0, 0, 0));
			Players[1]->SoundEmitter = Emitter;
			FActorInputSelector* List = Screen->Viewport->LocalPlayers;
			List->SetControllerWithId(0, Players[0], 1);
			List->SetControllerWithId(1, Players[1], 2);
			Screen->Viewport->Actor = Players[0];
			Audio = static_cast<ULockStepNoiseAudio*>(UObject::ConstructObject(ULockStepNoiseAudio::StaticClass(), GTransientPackage));
			Engine->Audio = Audio;
			SavedFrame = GFrameCounter;
		}
		void TearDown() override
		{
			GFrameCounter = SavedFrame;
			Engine->Audio = nullptr;
			delete Audio;
			Screen.reset();
			LoadMapRoundTrip::TearDown();
		}
		std::unique_ptr<FTestViewportClient> Screen;
		FLoadedLevel* Loaded = nullptr;
		ULevel* Level = nullptr;
		ALockStepHookController* Players[3] = {};
		AActor* Emitter = nullptr;
		ULockStepNoiseAudio* Audio = nullptr;
		QWORD SavedFrame = 0;
	};
}

TEST_F(LockStepEventsTest, APlayersNoiseReachesHisControllerAndTheAudioUnlessTheLevelSuppressesIt)
{
	const FVector At(10, 20, 30);
	Engine->ApplyLockStepNoise(2, 65.0f, 91, 222.0f, At);
	EXPECT_EQ(65.0f, Players[1]->NoiseLevel);
	EXPECT_EQ(0.0f, Players[0]->NoiseLevel) << "only the player of the slot";
	ASSERT_EQ(1u, Audio->Noises.size());
	const ULockStepNoiseAudio::FNoise& N = Audio->Noises[0];
	EXPECT_EQ(Emitter, N.Emitter);
	EXPECT_EQ(Emitter, N.Source);
	EXPECT_EQ(222.0f, N.Volume);
	EXPECT_EQ(91, N.Band);
	EXPECT_TRUE(N.Location == At && N.SourceLocation == At);
	EXPECT_EQ(0, N.Flags);

	// A slot of no local player is no noise at all.
	for (INT Slot : {0, 3, 257, -1}) Engine->ApplyLockStepNoise(Slot, 80.0f, 108, 300.0f, At);
	EXPECT_EQ(1u, Audio->Noises.size());
	EXPECT_EQ(0.0f, Players[0]->NoiseLevel);

	Loaded->GetActorInfo()->NoiseSuppression = 1;
	Engine->ApplyLockStepNoise(1, 40.0f, 59, 133.3f, At);
	EXPECT_EQ(0.0f, Players[0]->NoiseLevel) << "the whole event is ignored";
	EXPECT_EQ(1u, Audio->Noises.size());
	Loaded->GetActorInfo()->NoiseSuppression = 0;

	// Without an audio device the controller still keeps the loudness.
	Engine->Audio = nullptr;
	Engine->ApplyLockStepNoise(1, 40.0f, 59, 133.3f, At);
	EXPECT_EQ(40.0f, Players[0]->NoiseLevel);
	Engine->Audio = Audio;
	EXPECT_EQ(1u, Audio->Noises.size());
}

TEST_F(LockStepEventsTest, AnUnpauseHoldsTheLocalNoiseBackAndEveryPlayerOfTheLevelHearsThePause)
{
	const BYTE Payload[16] = {7};
	GFrameCounter = 1000;
	Players[0]->NoiseBlock = Players[1]->NoiseBlock = Players[2]->NoiseBlock = 5;
	Engine->ApplyLockStepPause(1, Payload);
	EXPECT_EQ(5, Players[0]->NoiseBlock) << "a pause holds nothing back";
	Engine->ApplyLockStepPause(0, Payload);
	EXPECT_EQ(1020, Players[0]->NoiseBlock);
	EXPECT_EQ(1020, Players[1]->NoiseBlock);
	EXPECT_EQ(5, Players[2]->NoiseBlock) << "no local player";
	const std::vector<ALockStepHookController::FHeard> Both = {{25, 3, 7}, {25, 3, 7}};
	for (ALockStepHookController* P : Players) EXPECT_EQ(Both, P->Heard) << "every player controller of the level, local or not";

	// The noise is held back through frame 1020 and free from 1021.
	const struct { QWORD Frame; INT Block; bool Blocked; } Cases[] = {
		{1019, 1020, true}, {1020, 1020, true}, {1021, 1020, false},
		// The block is compared sign-extended: a negative one holds nothing back.
		{5, -1, false}, {0, 0, true}, {1, 0, false},
	};
	for (const auto& C : Cases)
	{
		GFrameCounter = C.Frame;
		Players[0]->NoiseBlock = C.Block;
		EXPECT_EQ(C.Blocked, Engine->IsLockStepNoiseBlocked() != 0) << C.Frame << " against " << C.Block;
	}
	// Only the first viewport's player counts.
	Players[0]->NoiseBlock = 0;
	Players[1]->NoiseBlock = 5000;
	EXPECT_FALSE(Engine->IsLockStepNoiseBlocked());
}

TEST_F(LockStepEventsTest, AGameEventReachesTheFirstLocalControllerOrTheOneOfItsPlayerId)
{
	const struct { bool ToFirst; INT PlayerId; INT Kind; INT Reached; } Cases[] = {
		{true, 0, 4, 0}, {true, 0, 11, 0}, {false, 2, 7, 1}, {false, 1, 9, 0}, {false, 2, 13, 1},
		// IDs of no local entry, below 0 or beyond a byte, reach nobody.
		{false, 3, 7, -1}, {false, 258, 9, -1}, {false, 0, 13, -1}, {false, -1, 13, -1}, {false, -1, 7, -1}, {false, -255, 9, -1},
	};
	for (const auto& C : Cases)
	{
		for (ALockStepHookController* P : Players) P->Heard.clear();
		const BYTE Payload[24] = {static_cast<BYTE>(C.Kind + 100)};
		const UBOOL Taken = C.ToFirst ? Engine->SendLockStepEventToFirstPlayer(C.Kind, Payload)
									  : Engine->SendLockStepEvent(C.PlayerId, C.Kind, Payload);
		EXPECT_EQ(C.Reached >= 0, Taken != 0) << C.Kind << " for " << C.PlayerId;
		for (INT i = 0; i < 3; ++i)
		{
			const std::vector<ALockStepHookController::FHeard> Want =
				i == C.Reached ? std::vector<ALockStepHookController::FHeard>{{25, C.Kind, static_cast<BYTE>(C.Kind + 100)}}
							   : std::vector<ALockStepHookController::FHeard>{};
			EXPECT_EQ(Want, Players[i]->Heard) << C.Kind << " for " << C.PlayerId << ", player " << i;
		}
	}
}

TEST_F(LockStepEventsTest, EveryLocalPlayersNoiseFadesByTheRule)
{
	Players[0]->NoiseLevel = 10.0f;
	Players[1]->NoiseLevel = 20.0f;
	Players[2]->NoiseLevel = 30.0f;
	Engine->DecayLockStepNoise([](FLOAT Level) { return Level / 2.0f; });
	EXPECT_EQ(5.0f, Players[0]->NoiseLevel);
	EXPECT_EQ(10.0f, Players[1]->NoiseLevel);
	EXPECT_EQ(30.0f, Players[2]->NoiseLevel) << "no local player";
}
