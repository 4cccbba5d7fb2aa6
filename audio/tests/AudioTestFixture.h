// The audio subsystem on a sound engine that renders through a recording
// device with a manual mixing timer and a manual counter, over a temporary
// folder with the built-in kind of sound data (a footstep and a looping
// ambience in the permanent map), a player controller with its pawn in a
// level, and the actors a test adds.
#pragma once

#include "../../sound/tests/SndOptionsFolder.h"
#include "../../sound/tests/SndTestSupport.h"
#include "../../sound/src/propagation/SndPropagationZone.h"
#include "CSoundManager.h"
#include "Level/LevelPlacedActor.h"
#include "World/WorldTestSupport.h"
#include "audio/AuroAudioSubsystem.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/Sound.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/GameEngine.h"
#include "platform/dsound/DSoundRecording.h"
#include "platform/dsound/DSoundTimers.h"
#include "sound/SndDataWriter.h"
#include "sound/SndDirectories.h"
#include "sound/SndSound3D.h"
#include "sound/SndTimer.h"

#include <cmath>
#include <filesystem>
#include <string>

inline int64_t& AudioManualNow()
{
	static int64_t Now = 0;
	return Now;
}
constexpr int64_t AUDIO_TEST_SECOND = int64_t(1) << 20;

namespace audiotest
{
	constexpr uint32_t Rate = 22050;

	// A short click of noise, as a footstep is.
	inline SndWriterSample Step()
	{
		SndWriterSample S{Rate, 1, 0, std::vector<int16_t>(Rate / 10)};
		uint32_t Noise = 0x5EED;
		for (size_t i = 0; i < S.Frames.size(); ++i)
		{
			Noise = Noise * 1664525u + 1013904223u;
			S.Frames[i] = static_cast<int16_t>(static_cast<int32_t>(Noise >> 16) - 32768) / 2;
		}
		return S;
	}
	// A steady looping tone.
	inline SndWriterSample Loop()
	{
		SndWriterSample S{Rate, 1, 1, std::vector<int16_t>(Rate / 2)};
		for (size_t i = 0; i < S.Frames.size(); ++i)
			S.Frames[i] = static_cast<int16_t>(std::lround(9000 * std::sin(2.0 * 3.14159265358979 * 441.0 * i / Rate)));
		return S;
	}
	inline const uint32_t FootstepId = SND_fn_ulWriterEditorId(true, 0);
	inline const uint32_t AmbienceId = SND_fn_ulWriterEditorId(true, 1);
}

class AudioTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		enginetest::StartObjectSystem();
		// The propagation module's path search runs when a test says (Search), not on a thread of its own.
		SavedThreaded = SndPropagationThreaded();
		SndSetPropagationThreaded(false);
		// The level has run past its first frames, which only synchronise the sound engine.
		SavedFrameCounter = GFrameCounter;
		GFrameCounter = 5;
		PreviousBackend = dsnd::SetBackend(Chosen ? Chosen : &Device);
		PreviousQueue = dsnd::SetTimerQueue(&Timers);
		AudioManualNow() = 10 * AUDIO_TEST_SECOND;
		const SndCounter Manual = {[](int64_t* V) { *V = AudioManualNow(); return true; },
			[](int64_t* V) { *V = AUDIO_TEST_SECOND; return true; }};
		SavedCounter = SND_fn_stSetCounter(&Manual);
		SND_fn_rGetSoundManager().SetFactories(SND_fn_stDefaultManagerFactories());
		Data = Options.Folder + "/Sounds/";
		std::filesystem::create_directories(Data);
		SndWriterEvent Centred;
		Centred.PositionalPan = 0;
		std::vector<SndWriterMap> Maps = {{"Fix", true, 1, {audiotest::Step(), audiotest::Loop()}, {SndWriterEvent{}, Centred}}};
		AddSoundData(Maps[0]);
		ASSERT_TRUE(SND_fn_bWriteDataFile((Data + "Tessera.SP0").c_str(), SND_fn_aBuildProjectFile(4.0f, {"MAPS.SM0"})));
		ASSERT_TRUE(SND_fn_bWriteDataFile((Data + "MAPS.SM0").c_str(), SND_fn_aBuildMapsFile(Maps)));

		Level = worldtest::NewObject<ULevel>();
		Info = worldtest::NewObject<ALevelInfo>();
		Info->Level = Level;
		Level->Actors.AddItem(Info);
		Controller = AddActor<APlayerController>(FVector(0, 0, 0));
		Pawn = AddActor<APawn>(FVector(0, 0, 0));
		Pawn->Health = 100;
		Controller->Pawn = Pawn;
		Viewport = worldtest::NewObject<UViewport>();
		Viewport->Actor = Controller;
		Footstep = NewSound(TEXT("Footstep"), audiotest::FootstepId);
		Ambience = NewSound(TEXT("Ambience"), audiotest::AmbienceId);

		Audio = worldtest::NewObject<UAuroAudioSubsystem>();
		Audio->SoftDirectory = FString(Wide(Options.Folder).c_str());
		Audio->SoundFolder = FString(Wide(Data).c_str());
		ASSERT_TRUE(Audio->Init(Viewport));
	}
	void TearDown() override
	{
		delete Audio;
		delete Viewport;
		for (INT i = 0; i < Level->Actors.Num(); ++i) delete Level->Actors(i);
		Level->Actors.Empty();
		delete Level;
		for (USound* S : Sounds) delete S;
		SND_fn_vPurgeAllDirectories();
		SND_fn_stSetCounter(&SavedCounter);
		GFrameCounter = SavedFrameCounter;
		dsnd::SetTimerQueue(PreviousQueue);
		dsnd::SetBackend(PreviousBackend);
		SndSetPropagationThreaded(SavedThreaded);
		SndTest::TearDown();
	}
	// A test's own samples, events and composite forms, after the footstep's and the ambience's.
	virtual void AddSoundData(SndWriterMap& Fix) { (void)Fix; }
	static std::u16string Wide(const std::string& S) { return std::u16string(S.begin(), S.end()); }
	template <class T> T* AddActor(const FVector& Location) { return roomtest::PlaceActor<T>(Level, Info, Location); }
	USound* NewSound(const TCHAR* Name, uint32_t EditorId)
	{
		USound* S = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage, FName(Name)));
		S->EditorId = static_cast<INT>(EditorId);
		Sounds.push_back(S);
		return S;
	}
	// An actor whose start sound is the looping ambience, switched by the listener's distance.
	AActor* AddAmbienceEmitter(const FVector& Location, FLOAT Radius)
	{
		AActor* A = AddActor<AActor>(Location);
		A->StartSound = Ambience;
		A->StopSound = NewSound(TEXT("Stop_Ambience"), 0);
		A->SoundActivationRadius = Radius;
		A->SoundDeactivationRadius = Radius * 1.5f;
		return A;
	}
	void Start()
	{
		Audio->SetViewport(Viewport);
		ASSERT_TRUE(GSoundEngineReady);
		Audio->LoadLevelSoundMap(TEXT(""));
		Audio->PrepareLevelSounds(TEXT("Courtyard"));
	}
	// One pass of the propagation module's path search; the next frame plays what found its path.
	static void Search() { ASSERT_TRUE(SndRunPropagationPass()); }
	// One game frame: the subsystem's update, then the device plays on in
	// passes of 10 ms (44.1 kHz stereo 16-bit), each followed by a mixing pass.
	void Frame(FLOAT Seconds = 0.02f)
	{
		Audio->Update(Seconds);
		for (int Pass = 0; Pass < static_cast<int>(std::lround(Seconds * 100.f)); ++Pass)
		{
			if (!Chosen) Device.Advance(1764);
			Timers.Fire();
			AudioManualNow() += AUDIO_TEST_SECOND / 100;
		}
	}

	SndOptionsFolder Options;
	std::string Data;
	dsnd::RecordingBackend Device;
	dsnd::Backend* Chosen = nullptr;
	dsnd::ManualTimerQueue Timers;
	dsnd::Backend* PreviousBackend = nullptr;
	dsnd::TimerQueue* PreviousQueue = nullptr;
	SndCounter SavedCounter = {};
	bool SavedThreaded = true;
	QWORD SavedFrameCounter = 0;
	ULevel* Level = nullptr;
	ALevelInfo* Info = nullptr;
	APlayerController* Controller = nullptr;
	APawn* Pawn = nullptr;
	UViewport* Viewport = nullptr;
	USound* Footstep = nullptr;
	USound* Ambience = nullptr;
	std::vector<USound*> Sounds;
	UAuroAudioSubsystem* Audio = nullptr;
};
