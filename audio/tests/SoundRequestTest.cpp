// Requests from actors: routing by kind, the refusals, the records and their
// reaping, stops, and a destroyed actor heard from where it was.
#include "AudioTestFixture.h"
#include "../Src/SoundCallbacks.h"

#include "engine/Audio/VoiceEndLink.h"
#include "engine/Level/MissionManagerLink.h"

#include <vector>

namespace
{
class SoundRequestTest : public AudioTest
{
protected:
	void SetUp() override
	{
		AudioTest::SetUp();
		Start();
	}
	// Frames until nothing plays any more, at most Limit.
	int FramesUntilQuiet(int Limit)
	{
		for (int i = 0; i < Limit; ++i)
		{
			if (Audio->GetActiveSounds().empty()) return i;
			Frame(0.05f);
		}
		return Limit;
	}
};

// The propagated kinds play through the propagation module: the record's
// handle is the module's request id, the play waits for the source's path and
// starts on the first update after the search, and a stop ends it there.
TEST_F(SoundRequestTest, PropagatedKindsWaitForTheirPathAndPlayThroughThePropagationModule)
{
	AActor* Speaker = AddActor<AActor>(FVector(300, 0, 0));
	Speaker->ActorFlags4 |= AF4_PropagatedSound;
	const BYTE Kinds[] = {0, 1, 2, 9};
	for (const BYTE Kind : Kinds)
	{
		SCOPED_TRACE(int(Kind));
		Frame();
		ASSERT_TRUE(Audio->PlaySound(Speaker, Ambience, Kind, 0.f, 0, 0.f, 0));
		ASSERT_EQ(Audio->GetActiveSounds().size(), 1u);
		EXPECT_EQ(Audio->GetActiveSounds()[0]->Kind, Kind);
		const INT Id = Audio->GetActiveSounds()[0]->Handle;
		ASSERT_GT(Id, 0);
		SNDSourceType* Type = Audio->SourceTypeOfKind(Kind);
		const intptr_t Host = reinterpret_cast<intptr_t>(Speaker);
		// Waiting: no voice yet, and frames alone find no path.
		EXPECT_EQ(APSP_bIsEventPlaying(Id), 1);
		EXPECT_EQ(APSP_rGetEventPlayPosition(Id), 0.f);
		Frame();
		EXPECT_EQ(APSP_rGetEventPlayPosition(Id), 0.f);
		EXPECT_FALSE(SND_fn_bIsObjectPlaying(Host, Audio->TypeOfKind(Kind))) << "never through the sound engine's own object";
		Search();
		for (int i = 0; i < 4; ++i) Frame(0.05f);
		EXPECT_GT(APSP_rGetEventPlayPosition(Id), 0.f);
		EXPECT_EQ(APSP_bIsObjectPlaying(Host, Type), 1);
		EXPECT_GT(Audio->GetSoundPosition(Speaker, Ambience), 0.f);
		// The other propagated type does not hold it.
		EXPECT_EQ(APSP_bIsObjectPlaying(Host, Audio->SourceTypeOfKind(Kind == 0 ? 1 : 0)), 0);
		ASSERT_TRUE(Audio->StopSound(Speaker, Ambience, 0.f, 0));
		EXPECT_EQ(APSP_bIsEventPlaying(Id), 0);
		EXPECT_EQ(APSP_bIsObjectPlaying(Host, Type), 0);
		EXPECT_TRUE(Audio->GetActiveSounds().empty());
	}
}

TEST_F(SoundRequestTest, AnEffectPlaysOnItsActorUntilItEnds)
{
	AActor* Crate = AddActor<AActor>(FVector(300, 0, 0));
	ASSERT_TRUE(Audio->PlaySound(Crate, Footstep, 0, 0.f, 0, 0.f, 0));
	ASSERT_EQ(Audio->GetActiveSounds().size(), 1u);
	// Without the propagated bit an effect plays with the actor's own roll-off.
	EXPECT_EQ(Audio->GetActiveSounds()[0]->Kind, 8);
	EXPECT_TRUE(Audio->IsPlaying(Crate, Footstep));
	EXPECT_TRUE(Audio->IsPlayingAnyActor(Footstep));
	EXPECT_FALSE(Audio->IsPlaying(Pawn, Footstep));
	EXPECT_TRUE(SND_fn_bIsObjectPlaying(reinterpret_cast<SndObject>(Crate), Audio->TypeOfKind(8)));
	// A tenth of a second of sound ends within a few frames and leaves no record.
	const int Frames = FramesUntilQuiet(40);
	EXPECT_LT(Frames, 40);
	EXPECT_GT(Frames, 1);
	EXPECT_FALSE(Audio->IsPlaying(Crate, Footstep));
}

TEST_F(SoundRequestTest, RefusalsLeaveNoRecord)
{
	// Kinds beyond 9 play nothing; a sound without an event; game over refuses kind 6.
	EXPECT_FALSE(Audio->PlaySound(Pawn, Footstep, 10, 0.f, 0, 0.f, 0));
	EXPECT_FALSE(Audio->PlaySound(Pawn, nullptr, 8, 0.f, 0, 0.f, 0));
	USound* Missing = NewSound(TEXT("Missing"), 0x7777);
	EXPECT_FALSE(Audio->PlaySound(Pawn, Missing, 8, 0.f, 0, 0.f, 0));
	EXPECT_EQ(Missing->EventHandle, nullptr);
	Audio->StartFadeOut(0.f);
	EXPECT_FALSE(Audio->PlaySound(Pawn, Footstep, 6, 0.f, 0, 0.f, 0));
	Audio->ResetFadeOut();
	EXPECT_TRUE(Audio->IsGameOver());
	EXPECT_FALSE(Audio->PlaySound(Pawn, Footstep, 6, 0.f, 0, 0.f, 0));
	EXPECT_TRUE(Audio->GetActiveSounds().empty());
	// Without a player nothing plays.
	Viewport->Actor = nullptr;
	Audio->LoadLevelSoundMap(TEXT(""));
	EXPECT_FALSE(Audio->PlaySound(Pawn, Footstep, 8, 0.f, 0, 0.f, 0));
}

std::vector<UObject*> GPopped;

TEST_F(SoundRequestTest, TheFadeOutPopsEveryPlayersDialogueLineOnce)
{
	// Two actors stand in for the players' mission managers: the pop the game rules install is recorded.
	appInstallPopDialogLine([](UObject* M) { GPopped.push_back(M); });
	UObject* First = AddActor<AActor>(FVector(0, 0, 0));
	UObject* Second = AddActor<AActor>(FVector(0, 0, 0));
	Info->MissionManagers.AddItem(First);
	Info->MissionManagers.AddItem(Second);
	GPopped.clear();
	Audio->StartFadeOut(0.f);
	EXPECT_EQ(GPopped, (std::vector<UObject*>{First, Second}));
	Audio->StartFadeOut(0.f);
	EXPECT_EQ(GPopped.size(), 2u) << "a fade-out under way pops nothing more";
	Audio->ResetFadeOut();
	appInstallPopDialogLine(nullptr);
	Info->MissionManagers.Empty();
}

TEST_F(SoundRequestTest, StopNamesPlayButAreNotTracked)
{
	struct FCase { const TCHAR* Name; UBOOL Tracked; };
	for (const FCase& C : {FCase{TEXT("Stop_Generator"), 0}, FCase{TEXT("StopNgo_Turret_Bur"), 1}, FCase{TEXT("Generator"), 1}})
	{
		USound* S = NewSound(C.Name, audiotest::FootstepId);
		EXPECT_EQ(Audio->PlaySound(Pawn, S, 8, 0.f, 0, 0.f, 0), C.Tracked) << enginetest::Narrow(C.Name);
		EXPECT_EQ(Audio->IsPlaying(Pawn, S), C.Tracked) << enginetest::Narrow(C.Name);
		Audio->StopAllSounds();
	}
}

TEST_F(SoundRequestTest, CountedFadeInAndStops)
{
	ASSERT_TRUE(Audio->PlaySound(Pawn, Ambience, 8, -5.f, 0, 0.f, 0));
	EXPECT_TRUE(Audio->GetActiveSounds()[0]->Counted);
	ASSERT_TRUE(Audio->PlaySound(Controller, Ambience, 8, 0.f, 0, 0.f, 0));
	EXPECT_FALSE(Audio->GetActiveSounds()[1]->Counted);
	EXPECT_TRUE(Audio->StopSound(Pawn, Ambience, 0.f, 0));
	EXPECT_FALSE(Audio->StopSound(Pawn, Ambience, 0.f, 0));
	EXPECT_TRUE(Audio->IsPlaying(Controller, Ambience));
	Audio->StopAllSoundsType(8);
	EXPECT_TRUE(Audio->GetActiveSounds().empty());
	// The sound engine has stopped it too.
	Frame();
	EXPECT_FALSE(SND_fn_bIsAnySoundPlaying());
}

TEST_F(SoundRequestTest, ALevelsFirstFramesOnlySynchroniseTheSoundEngine)
{
	GFrameCounter = 1;
	AActor* Emitter = AddAmbienceEmitter(FVector(100, 0, 0), 1000.f);
	Audio->CollectSoundActors();
	ASSERT_TRUE(Audio->PlaySound(Pawn, Footstep, 8, 0.f, 0, 0.f, 0));
	Audio->AddSoundRequest(Pawn, Ambience, 8, 0.f, 0.f, 0);
	// The footstep is heard out, but nothing is reaped, due or switched on.
	for (; GFrameCounter < 5; ++GFrameCounter) Frame(0.05f);
	EXPECT_FALSE(SND_fn_bIsAnySoundPlaying());
	EXPECT_EQ(Audio->GetActiveSounds().size(), 1u);
	EXPECT_FALSE(Emitter->ActorFlags1 & AF1_SoundPlaying);
	Frame(0.05f);
	EXPECT_TRUE(Emitter->ActorFlags1 & AF1_SoundPlaying);
	EXPECT_TRUE(Audio->IsPlaying(Pawn, Ambience));
	EXPECT_FALSE(Audio->IsPlaying(Pawn, Footstep));
}

TEST_F(SoundRequestTest, DelayedRequestPlaysOnceItsDelayHasPassed)
{
	Audio->AddSoundRequest(Pawn, Footstep, 8, 0.1f, 0.f, 0);
	EXPECT_TRUE(Audio->IsPlaying(Pawn, Footstep));
	Frame(0.05f);
	Frame(0.05f);
	EXPECT_TRUE(Audio->GetActiveSounds().empty());
	Frame(0.05f);
	EXPECT_EQ(Audio->GetActiveSounds().size(), 1u);
	Audio->AddSoundRequest(Pawn, Ambience, 8, 0.1f, 0.f, 0);
	Audio->FlushRequests(Pawn);
	EXPECT_FALSE(Audio->IsPlaying(Pawn, Ambience));
}

// The sound engine asks for a source's place from its own threads: it gets
// the copy the game thread made, so an actor that goes away is still heard
// from where it was until its sound ends, and nothing reads the actor.
TEST_F(SoundRequestTest, DestroyedActorIsHeardFromItsLastPlaceUntilItsSoundEnds)
{
	AActor* Guard = AddActor<AActor>(FVector(250, -100, 40));
	ASSERT_TRUE(Audio->PlaySound(Guard, Ambience, 8, 0.f, 0, 0.f, 0));
	Frame();
	const SndObject Object = reinterpret_cast<SndObject>(Guard);
	Audio->StopAllSoundsActor(Guard, 1, 0, 0.f, 0);
	Level->Actors.RemoveItem(Guard);
	delete Guard;
	ASSERT_EQ(Audio->GetActiveSounds().size(), 1u);
	EXPECT_TRUE(Audio->GetActiveSounds()[0]->ActorDeleted);
	for (int i = 0; i < 5; ++i) Frame();
	FSoundSourcePlace Place;
	ASSERT_TRUE(Audio->GetSources().Get(Object, Place));
	EXPECT_FLOAT_EQ(Place.Position[0], 2.5f);
	EXPECT_FLOAT_EQ(Place.Position[1], -1.f);
	EXPECT_FLOAT_EQ(Place.Position[2], 0.4f);
	// Once its sound is stopped, the copy goes too.
	Audio->StopAllSoundsType(8);
	Frame();
	EXPECT_TRUE(Audio->GetActiveSounds().empty());
	EXPECT_FALSE(Audio->GetSources().Get(Object, Place));
}

TEST_F(SoundRequestTest, ListenerFollowsThePlayersPawnAndFacing)
{
	Controller->Location = FVector(0, 0, 0);
	Pawn->Location = FVector(1000, 0, 0);
	Controller->Rotation = FRotator(0, 16384, 0);
	Frame();
	const FSoundListenerPlace L = Audio->GetSources().GetListener();
	EXPECT_NEAR(L.Position[0], 9.5f, 1e-4f);
	EXPECT_NEAR(L.Front[0], 0.f, 1e-4f);
	EXPECT_NEAR(L.Front[1], 1.f, 1e-4f);
	EXPECT_NEAR(L.Front[2], 0.f, 1e-4f);
}
// In networked play an ended line's record waits for the partner's answer:
// its end is reported until the bridge takes the report, and a partner that
// never answers lets it go after a while.
std::vector<INT>& ReportedLines()
{
	static std::vector<INT> Lines;
	return Lines;
}
int& ReportRefusals()
{
	static int Refusals = 0;
	return Refusals;
}
const FVoiceEndLink RecordingVoiceEndLink = {[](INT Sequence) -> UBOOL
	{
		ReportedLines().push_back(Sequence);
		return ReportRefusals()-- > 0 ? 0 : 1;
	}};

// A networked co-operative game's engine stands in for the test's while it lives.
class FNetworkedGame
{
public:
	explicit FNetworkedGame(UAuroAudioSubsystem* InAudio) : Audio(InAudio)
	{
		GTheEngine = Game;
		Game->CoopSession = Game->NetworkSession = 1;
		Audio->LoadLevelSoundMap(TEXT(""));
	}
	~FNetworkedGame()
	{
		Game->CoopSession = Game->NetworkSession = 0;
		Audio->LoadLevelSoundMap(TEXT(""));
		GTheEngine = Saved;
		delete Game;
	}
	UGameEngine* const Game = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));

private:
	UAuroAudioSubsystem* Audio;
	UEngine* const Saved = GTheEngine;
};

TEST_F(SoundRequestTest, AnEndedLineWaitsForThePartnersAnswerInNetworkedPlay)
{
	FNetworkedGame Networked(Audio);
	appInstallVoiceEndLink(&RecordingVoiceEndLink);
	ReportedLines().clear();
	ReportRefusals() = 2;
	AActor* Guard = AddActor<AActor>(FVector(200, 0, 0));
	ASSERT_TRUE(Audio->PlaySound(Guard, Footstep, 6, 0.f, 0, 0.f, 0));
	ASSERT_TRUE(Audio->PlaySound(Guard, Footstep, 8, 0.f, 0, 0.f, 0));
	const INT Line = Audio->GetActiveSounds()[0]->Sequence;
	for (int i = 0; i < 20; ++i) Frame(0.05f);
	// The effect went; the line stays, reported until the bridge took it, once.
	ASSERT_EQ(Audio->GetActiveSounds().size(), 1u);
	EXPECT_TRUE(Audio->GetActiveSounds()[0]->Reported);
	EXPECT_EQ(ReportedLines(), (std::vector<INT>{Line, Line, Line}));
	Audio->NotifyRemoteSoundEnded(Line);
	EXPECT_TRUE(Audio->GetActiveSounds().empty());

	ASSERT_TRUE(Audio->PlaySound(Guard, Footstep, 2, 0.f, 0, 0.f, 0));
	Search();
	for (int i = 0; i < 100; ++i) Frame(0.05f);
	EXPECT_EQ(Audio->GetActiveSounds().size(), 1u);
	for (int i = 0; i < 120; ++i) Frame(0.05f);
	EXPECT_TRUE(Audio->GetActiveSounds().empty());

	appInstallVoiceEndLink(nullptr);
}

// The lock-step game plays the host's notices back on every station: the
// client's line of that number goes, stopped; a handle past the lines'
// numbers names none.
TEST_F(SoundRequestTest, AFinishedSoundNoticeTakesTheLineOfItsNumber)
{
	FNetworkedGame Networked(Audio);
	AActor* Guard = AddActor<AActor>(FVector(200, 0, 0));
	ASSERT_TRUE(Audio->PlaySound(Guard, Footstep, 6, 0.f, 0, 0.f, 0));
	const INT Line = Audio->GetActiveSounds()[0]->Sequence;
	ASSERT_GT(Line, 0);
	Audio->FinishSound(0);
	Audio->FinishSound(0x80000000u + static_cast<DWORD>(Line));
	Audio->FinishSound(static_cast<DWORD>(Line) + 1);
	EXPECT_EQ(Audio->GetActiveSounds().size(), 1u);
	const INT Handle = Audio->GetActiveSounds()[0]->Handle;
	Audio->FinishSound(static_cast<DWORD>(Line));
	EXPECT_TRUE(Audio->GetActiveSounds().empty());
	EXPECT_FALSE(SND_fn_bIsSoundPlaying(Handle)) << "a client's line ends with the host's";
}
} // namespace

#include "engine/Session/GameEngine.h"

namespace
{
// Which kinds count as what a pawn says: a conversation line (2) and a radio
// voice (6) are talking, barks (1) and voices (9) are voices too.
TEST_F(SoundRequestTest, VoicesAndTalkingByKind)
{
	AActor* Guard = AddActor<AActor>(FVector(200, 0, 0));
	struct FCase
	{
		BYTE Kind;
		UBOOL Talking, Voice, StoppedWithoutBarks;
	};
	const FCase Cases[] = {{1, 0, 1, 0}, {2, 1, 1, 1}, {6, 1, 1, 1}, {8, 0, 0, 0}, {9, 0, 1, 0}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Kind);
		ASSERT_TRUE(Audio->PlaySound(Guard, Ambience, C.Kind, 0.f, 0, 0.f, 0));
		EXPECT_EQ(Audio->IsActorTalking(Guard), C.Talking);
		EXPECT_EQ(Audio->IsOtherActorTalking(Pawn), C.Talking);
		EXPECT_FALSE(Audio->IsOtherActorTalking(Guard));
		EXPECT_EQ(Audio->IsVoicePlayingOnActor(Guard), C.Voice);
		EXPECT_FALSE(Audio->IsVoicePlayingOnActor(Pawn));
		EXPECT_EQ(Audio->StopAllVoicesActor(Guard, 0), C.StoppedWithoutBarks);
		EXPECT_EQ(Audio->StopAllVoicesActor(Guard, 1), C.Voice && !C.StoppedWithoutBarks);
		EXPECT_EQ(Audio->IsPlaying(Guard, Ambience), !C.Voice);
		Audio->StopAllSounds();
	}
	// A queued line already counts as talking.
	Audio->AddSoundRequest(Guard, Ambience, 2, 1.f, 0.f, 0);
	EXPECT_TRUE(Audio->IsActorTalking(Guard));
	EXPECT_FALSE(Audio->IsVoicePlayingOnActor(Guard));
}

// A bark is refused while the pawn already speaks; the same line as a plain effect is not.
TEST_F(SoundRequestTest, APawnThatSpeaksBarksNoMore)
{
	Pawn->ActorFlags2 |= 0x20;
	ASSERT_TRUE(Audio->PlaySound(Pawn, Ambience, 2, 0.f, 0, 0.f, 0));
	EXPECT_FALSE(Audio->PlaySound(Pawn, Footstep, 1, 0.f, 0, 0.f, 0));
	EXPECT_FALSE(Audio->PlaySound(Pawn, Footstep, 9, 0.f, 0, 0.f, 0));
	EXPECT_TRUE(Audio->PlaySound(Pawn, Footstep, 8, 0.f, 0, 0.f, 0));
	Pawn->ActorFlags2 &= ~0x20u;
}

// A gagged pawn speaks no line unless it may still talk, and of its barks only the two muffled cries get out.
TEST_F(SoundRequestTest, AGaggedPawnSpeaksOnlyWhatTheGagLetsThrough)
{
	USound* Cry = NewSound(TEXT("GaggedCry"), 0xFB001C);
	USound* OtherCry = NewSound(TEXT("GaggedCryB"), 0x1070024);
	USound* Line = NewSound(TEXT("Line"), static_cast<INT>(audiotest::AmbienceId));
	// The cries play the ambience's event, so only the gag decides.
	Cry->EventHandle = OtherCry->EventHandle = Ambience->EventHandle;
	ASSERT_NE(nullptr, Ambience->EventHandle);
	struct FCase
	{
		const char* What;
		DWORD ClassBits, Speech;
		BYTE Kind;
		USound* Sound;
		UBOOL Accepted;
	};
	const FCase Cases[] = {
		{"a free NPC's line", 0x40, 0, 2, Line, 1},
		{"a gagged NPC's line", 0x40, SPEECH_Gagged, 2, Line, 0},
		{"a gagged player's radio voice", 0x20, SPEECH_Gagged, 6, Line, 0},
		{"a gagged NPC that may still talk", 0x40, SPEECH_Gagged | SPEECH_MayStillTalk, 2, Line, 1},
		{"a gag on a pawn without the class bits", 0, SPEECH_Gagged, 2, Line, 1},
		{"a gagged NPC's bark", 0x40, SPEECH_Gagged, 1, Line, 0},
		{"a gagged NPC's voice", 0x40, SPEECH_Gagged, 9, Line, 0},
		{"a gagged NPC's first cry", 0x40, SPEECH_Gagged, 1, Cry, 1},
		{"a gagged NPC's second cry", 0x40, SPEECH_Gagged, 9, OtherCry, 1},
		// May still talk opens only the lines, not the barks.
		{"a bark of one that may still talk", 0x40, SPEECH_Gagged | SPEECH_MayStillTalk, 1, Line, 0},
		{"a gagged NPC's effect", 0x40, SPEECH_Gagged, 8, Line, 1},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		APawn* Speaker = AddActor<APawn>(FVector(200, 0, 0));
		Speaker->Health = 100;
		Speaker->ActorFlags2 |= C.ClassBits;
		Speaker->SpeechState = C.Speech;
		EXPECT_EQ(Audio->PlaySound(Speaker, C.Sound, C.Kind, 0.f, 0, 0.f, 0), C.Accepted);
		EXPECT_EQ(Audio->IsPlaying(Speaker, C.Sound), C.Accepted);
		Audio->StopAllSounds();
	}
}

// Sounds paused for a cut-in are resumed only once the game itself is no longer paused.
TEST_F(SoundRequestTest, AResumeWhileTheGameIsPausedWaitsForTheGameToGoOn)
{
	UGameEngine* Game = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
	UEngine* Saved = GTheEngine;
	GTheEngine = Game;
	AActor* Guard = AddActor<AActor>(FVector(200, 0, 0));
	Audio->PauseAllSounds();
	EXPECT_FALSE(Audio->PlaySound(Guard, Ambience, 8, 0.f, 0, 0.f, 0)) << "effects wait while everything is paused";
	Game->GameFlags |= GAMEFLAG_Paused;
	Audio->ResumeAllSounds();
	Frame();
	Frame();
	EXPECT_FALSE(Audio->PlaySound(Guard, Ambience, 8, 0.f, 0, 0.f, 0)) << "still paused with the game";
	Game->GameFlags &= ~GAMEFLAG_Paused;
	Frame();
	EXPECT_TRUE(Audio->PlaySound(Guard, Ambience, 8, 0.f, 0, 0.f, 0)) << "the update resumed them once the game went on";
	GTheEngine = Saved;
	delete Game;
}

TEST_F(SoundRequestTest, VolumeChangesAndGroupPausesReachTheSoundEngine)
{
	AActor* Guard = AddActor<AActor>(FVector(200, 0, 0));
	ASSERT_TRUE(Audio->PlaySound(Guard, Ambience, 7, 0.f, 0, 0.f, 0));
	ASSERT_TRUE(Audio->PlaySound(Guard, Footstep, 8, 0.f, 0, 0.f, 0));
	const SndObject Object = reinterpret_cast<SndObject>(Guard);
	// The first record's type takes the change: the attached sounds', not the effects'.
	Audio->ChangeSoundVolume(Guard, -12.f, 0.f, 0);
	EXPECT_FLOAT_EQ(SND_fn_rGetObjectVolume(Object, Audio->TypeOfKind(7)), -12.f);
	EXPECT_FLOAT_EQ(SND_fn_rGetObjectVolume(Object, Audio->TypeOfKind(8)), 0.f);
	// A request's own volume, in percent of the line: none at or below 0, nor for a sound the actor
	// does not play; another sound's request changes its own type.
	struct FVolumeCase
	{
		FLOAT Percent;
		USound* Sound;
		FLOAT Decibels;
	};
	const FVolumeCase Volumes[] = {{50.f, Footstep, -48.f}, {0.f, Footstep, -48.f}, {-20.f, Footstep, -48.f}, {100.f, nullptr, -48.f},
		{100.f, Ambience, -48.f}};
	for (const FVolumeCase& Case : Volumes)
	{
		Audio->SetRequestVolume(Guard, Case.Percent, Case.Sound, 0);
		EXPECT_FLOAT_EQ(SND_fn_rGetObjectVolume(Object, Audio->TypeOfKind(8)), Case.Decibels) << Case.Percent;
	}
	EXPECT_FLOAT_EQ(UAudioSubsystem::GetVolumeOfLevel(3), 60.f);
	// Each pause holds its own group only.
	struct FCase
	{
		void (UAuroAudioSubsystem::*Pause)();
		void (UAuroAudioSubsystem::*Resume)();
		BYTE Kind;
	};
	const FCase Cases[] = {
		{&UAuroAudioSubsystem::PauseAttachedSounds, &UAuroAudioSubsystem::ResumeAttachedSounds, 7},
		{&UAuroAudioSubsystem::PauseAmbientSounds, &UAuroAudioSubsystem::ResumeAmbientSounds, 5},
		{&UAuroAudioSubsystem::PauseMusic, &UAuroAudioSubsystem::ResumeMusic, 4},
		{&UAuroAudioSubsystem::PauseVoices, &UAuroAudioSubsystem::ResumeVoices, 6},
		{&UAuroAudioSubsystem::PauseVoices, &UAuroAudioSubsystem::ResumeVoices, 2},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Kind);
		Audio->StopAllSounds();
		ASSERT_TRUE(Audio->PlaySound(Guard, Ambience, C.Kind, 0.f, 0, 0.f, 0));
		ASSERT_TRUE(Audio->PlaySound(Controller, Ambience, 8, 0.f, 0, 0.f, 0));
		const INT Handle = Audio->GetActiveSounds()[0]->Handle, Effect = Audio->GetActiveSounds()[1]->Handle;
		// A propagated voice's handle is the module's request id; it plays once its path is found.
		const bool Propagated = Audio->SourceTypeOfKind(C.Kind) != nullptr;
		auto Position = [&] { return Propagated ? APSP_rGetEventPlayPosition(Handle) : SND_fn_rGetSoundPlayPosition(Handle); };
		Search();
		Frame(0.05f);
		const float Before = Position(), EffectBefore = SND_fn_rGetSoundPlayPosition(Effect);
		(Audio->*C.Pause)();
		Frame(0.05f);
		const float Paused = Position();
		Frame(0.05f);
		EXPECT_FLOAT_EQ(Position(), Paused);
		EXPECT_GT(SND_fn_rGetSoundPlayPosition(Effect), EffectBefore);
		(Audio->*C.Resume)();
		Frame(0.05f);
		Frame(0.05f);
		EXPECT_GT(Position(), std::max(Before, Paused));
	}
}

// In lock-step co-op each machine plays the position-less ambience of its own player only.
TEST_F(SoundRequestTest, LockStepPlayKeepsAmbienceToTheLocalPlayer)
{
	FNetworkedGame Networked(Audio);
	UGameEngine* Game = Networked.Game;
	AActor* Crate = AddActor<AActor>(FVector(200, 0, 0));
	EXPECT_FALSE(Audio->PlaySound(Crate, Ambience, 3, 0.f, 0, 0.f, 0));
	EXPECT_TRUE(Audio->PlaySound(Pawn, Ambience, 3, 0.f, 0, 0.f, 0));
	EXPECT_TRUE(Audio->PlaySound(Controller, Ambience, 3, 0.f, 0, 0.f, 0));
	Game->NetworkSession = 0;
	Audio->LoadLevelSoundMap(TEXT(""));
	EXPECT_TRUE(Audio->PlaySound(Crate, Ambience, 3, 0.f, 0, 0.f, 0));
	Audio->StopAllSounds();
}
// The partner's word that a numbered line ended takes its record away; the
// line is cut here unless this machine hosts or it is a voice that plays out.
TEST_F(SoundRequestTest, APartnersEndOfALineTakesItsRecordAway)
{
	UGameEngine* Game = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
	UEngine* Saved = GTheEngine;
	GTheEngine = Game;
	AActor* Guard = AddActor<AActor>(FVector(200, 0, 0));
	struct FCase
	{
		BYTE Kind;
		INT Role;
		UBOOL StillHeard;
	};
	const FCase Cases[] = {{6, SESSION_Client, 0}, {2, SESSION_Client, 0}, {2, SESSION_None, 0}, {9, SESSION_Client, 1},
		{6, SESSION_Host, 1}, {2, SESSION_Host, 1}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << "kind " << int(C.Kind) << " role " << C.Role);
		Audio->StopAllSounds();
		Game->SessionRole = C.Role;
		ASSERT_TRUE(Audio->PlaySound(Guard, Ambience, C.Kind, 0.f, 0, 0.f, 0));
		ASSERT_TRUE(Audio->PlaySound(Guard, Footstep, 8, 0.f, 0, 0.f, 0));
		const INT Handle = Audio->GetActiveSounds()[0]->Handle, Sequence = Audio->GetActiveSounds()[0]->Sequence;
		ASSERT_GT(Sequence, 0);
		// An unknown number and an unnumbered record's 0 change nothing.
		Audio->NotifyRemoteSoundEnded(Sequence + 1);
		Audio->NotifyRemoteSoundEnded(0);
		ASSERT_EQ(Audio->GetActiveSounds().size(), 2u);
		Audio->NotifyRemoteSoundEnded(Sequence);
		ASSERT_EQ(Audio->GetActiveSounds().size(), 1u);
		EXPECT_EQ(Audio->GetActiveSounds()[0]->Sound, Footstep);
		const bool Heard = Audio->SourceTypeOfKind(C.Kind) ? APSP_bIsEventPlaying(Handle) == 1 : SND_fn_bIsSoundPlaying(Handle) != 0;
		EXPECT_EQ(Heard, C.StillHeard != 0);
	}
	Audio->StopAllSounds();
	GTheEngine = Saved;
	delete Game;
}
} // namespace

namespace
{
class SoundSwitchTest : public AudioTest
{
protected:
	void SetUp() override
	{
		AudioTest::SetUp();
		Start();
	}
	int32_t Switch(AActor* A, int32_t Kind) const
	{
		return appPlainSoundCallbacks().GameValue(reinterpret_cast<SndObject>(A), Kind);
	}
};

// The sound engine's switch queries: what the actor is made of, the fixed
// answer and the stored value; a destroyed actor stands on nothing.
TEST_F(SoundSwitchTest, QueriesAnswerFromTheActorAndItsCopyOnceItIsGone)
{
	const std::pair<BYTE, int32_t> Surfaces[] = {{0, 2}, {1, 1}, {3, 5}, {5, 2}, {7, 3}, {9, 4}, {11, 7}, {12, 5}, {13, 6},
		{14, 8}, {15, 9}, {17, 0}, {20, 6}, {24, 1}, {25, 2}, {27, 11}, {28, 12}, {29, 13}, {30, 2}};
	Audio->SetSwitchValue(7);
	for (const auto& [Material, Expected] : Surfaces)
	{
		SCOPED_TRACE(int(Material));
		AActor* Crate = AddActor<AActor>(FVector(100, 0, 0));
		Crate->SurfaceType = Material;
		ASSERT_TRUE(Audio->PlaySound(Crate, Ambience, 8, 0.f, 0, 0.f, 0));
		EXPECT_EQ(Switch(Crate, 4), Expected);
		EXPECT_EQ(Switch(Crate, 8), 1);
		EXPECT_EQ(Switch(Crate, 9), 7);
		EXPECT_EQ(Switch(Crate, 3), 0);
		EXPECT_EQ(Switch(Crate, 10), 0);
		EXPECT_EQ(Switch(Crate, -1), 0);
		Audio->StopAllSoundsActor(Crate, 1, 0, 0.f, 0);
		EXPECT_EQ(Switch(Crate, 4), 2);
		EXPECT_EQ(Switch(Crate, 8), 0);
		EXPECT_EQ(Switch(Crate, 9), 0);
		Audio->StopAllSounds();
	}
}
} // namespace
