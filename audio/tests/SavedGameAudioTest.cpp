// The audio state through a real saved game: the engine writes the running
// level to a save file while a looping ambience plays, the level goes on and
// its emitter moves, and loading the file plays the loop again on its actor
// where the save left it.
#include "AudioTestFixture.h"
#include "Session/TestMapFixture.h"

#include "core/Object/UnObjectTable.h"
#include "engine/Session/EngineEvents.h"

namespace
{
class SavedGameAudioTest : public AudioTest
{
protected:
	void SetUp() override
	{
		AudioTest::SetUp();
		appInitEngineEventNames();
		SavedNoGC = GNoGC;
		GNoGC = 1;
		FURL::InitDefaults();
		Engine = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));

		// The map: a player with his pawn and, beside him, a fountain whose loop the listener's nearness starts.
		const std::string File = Env.Dir / "AudioSaveMap.gh3";
		{
			maptest::FTestMap Map(TEXT("AudioSaveMap"));
			APlayerController* PC = Map.Add<APlayerController>();
			APawn* Body = Map.Add<APawn>();
			Body->Health = 100;
			PC->Pawn = Body;
			Body->Controller = PC;
			AActor* Emitter = Map.Add<AActor>();
			Emitter->Location = FountainAt;
			USound* Loop = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), Map.Package, FName(TEXT("Ambience"))));
			Loop->EditorId = static_cast<INT>(audiotest::AmbienceId);
			USound* Stop = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), Map.Package, FName(TEXT("Stop_Ambience"))));
			Emitter->StartSound = Loop;
			Emitter->StopSound = Stop;
			Emitter->SoundActivationRadius = 1000.f;
			Emitter->SoundDeactivationRadius = 1500.f;
			ASSERT_TRUE(appSavePackage(Map.Package, Map.Level, 0, maptest::Wide(File).c_str()));
			appResetPackageLoaders(Map.Package);
			for (INT i = Map.Level->Actors.Num() - 1; i >= 0; --i) delete Map.Level->Actors(i);
			Map.Level->Actors.Empty();
			delete Map.Level;
		}
		FURL URL;
		URL.Map = maptest::Wide(File).c_str();
		FString Error;
		Loaded = static_cast<FLoadedLevel*>(Engine->LoadMap(URL, Error));
		ASSERT_NE(nullptr, Loaded) << maptest::Narrow(Error);
		Map = Loaded->GetLevel();
		Player = Cast<APlayerController>(Loaded->GetPlayerController(0));
		ASSERT_NE(nullptr, Player);
		for (AActor* A : Map->Actors)
			if (A && A->StartSound) Fountain = A;
		ASSERT_NE(nullptr, Fountain);
		// The map's player listens through the audio's viewport, as a logged-in player does.
		Player->Player = Viewport;
		Viewport->Actor = Player;
		Engine->Audio = Audio;
		Save = maptest::Wide(Env.Dir / "Slot.sav");
	}
	void TearDown() override
	{
		if (Engine)
		{
			Engine->Audio = nullptr;
			delete Engine;
		}
		GNoGC = SavedNoGC;
		AudioTest::TearDown();
	}
	// Whether the sound engine plays the fountain's loop, and the one record kept for it.
	const FAuroSoundRecord* FountainRecord() const
	{
		const FAuroSoundRecord* Found = nullptr;
		for (const FAuroSoundRecord* R : Audio->GetActiveSounds())
			if (R->Actor == Fountain)
			{
				EXPECT_EQ(nullptr, Found) << "one record for the loop";
				Found = R;
			}
		return Found;
	}

	const FVector FountainAt = FVector(600, 300, 40);
	enginetest::FEngineEnvironment Env{maptest::LoadMapIni};
	UGameEngine* Engine = nullptr;
	FLoadedLevel* Loaded = nullptr;
	ULevel* Map = nullptr;
	APlayerController* Player = nullptr;
	AActor* Fountain = nullptr;
	std::u16string Save;
	UBOOL SavedNoGC = 0;
};

TEST_F(SavedGameAudioTest, ALoadedSaveReplaysTheLoopingAmbienceOnItsActorWhereTheSaveLeftIt)
{
	Start();
	ASSERT_EQ(Audio->GetPlayerController(), Player);
	Frame();
	ASSERT_NE(nullptr, FountainRecord());
	ASSERT_TRUE(Fountain->HasFlag1(AF1_SoundPlaying));
	for (int i = 0; i < 20; ++i) Frame(0.05f);
	ASSERT_TRUE(SND_fn_bIsObjectPlaying(reinterpret_cast<SndObject>(Fountain), Audio->TypeOfKind(8)));

	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	// The save itself leaves the loop playing.
	EXPECT_NE(nullptr, FountainRecord());

	// The game goes on: the fountain is carried off and falls silent as the player walks away.
	Fountain->Location = FVector(-3000, 0, 0);
	Player->Pawn->Location = Player->Location = FVector(5000, 0, 0);
	Frame();
	ASSERT_EQ(nullptr, FountainRecord());
	ASSERT_FALSE(Fountain->HasFlag1(AF1_SoundPlaying));

	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(Save.c_str())));
	// The same level, its actors back where the save found them.
	ASSERT_EQ(Loaded->GetLevel(), Map);
	AActor* Back = nullptr;
	for (AActor* A : Map->Actors)
		if (A && A->StartSound) Back = A;
	ASSERT_NE(nullptr, Back);
	Fountain = Back;
	EXPECT_EQ(Fountain->Location, FountainAt);
	ASSERT_EQ(Audio->GetPlayerController(), Viewport->Actor);
	const FAuroSoundRecord* Loop = FountainRecord();
	ASSERT_NE(nullptr, Loop) << "the loop was played again by the load";
	EXPECT_EQ(Loop->Sound, Fountain->StartSound);
	EXPECT_EQ(Loop->Kind, 8);
	EXPECT_TRUE(Fountain->HasFlag1(AF1_SoundPlaying));

	// It is heard from the fountain's saved place, and it keeps looping without being started twice.
	Frame();
	FSoundSourcePlace Place;
	ASSERT_TRUE(Audio->GetSources().Get(reinterpret_cast<SndObject>(Fountain), Place));
	EXPECT_FLOAT_EQ(Place.Position[0], FountainAt.X * 0.01f);
	EXPECT_FLOAT_EQ(Place.Position[1], FountainAt.Y * 0.01f);
	EXPECT_FLOAT_EQ(Place.Position[2], FountainAt.Z * 0.01f);
	for (int i = 0; i < 40; ++i) Frame(0.05f);
	EXPECT_TRUE(SND_fn_bIsObjectPlaying(reinterpret_cast<SndObject>(Fountain), Audio->TypeOfKind(8)));
	EXPECT_NE(nullptr, FountainRecord());
}
} // namespace
