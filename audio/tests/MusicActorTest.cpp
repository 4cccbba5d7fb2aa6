// The level's music actor answers its flag word to those above the audio that
// read it through the engine, and no other actor passes for it.
#include "AudioTestFixture.h"
#include "audio/EMusic.h"
#include "audio/MusicScript.h"
#include "sound/SndBankWriter.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/ActorFlags.h"
#include "core/Object/UnProperty.h"
#include "engine/Audio/MusicLink.h"
#include "core/Object/NativeMembers.h"
#include "engine/Session/GameEngine.h"
#include "game/Pawns/EAIPawn.h"

#include <string>
#include <vector>

TEST_F(AudioTest, TheMusicActorsFlagWordIsReadThroughTheEngineAndKeptForScript)
{
	AEMusic* Music = AddActor<AEMusic>(FVector(0, 0, 0));
	ASSERT_NE(Music, nullptr);
	Music->MusicFlags = MUSIC_NoShotRemark | 1u;
	DWORD Flags = 0;
	EXPECT_TRUE(appMusicFlags(Music, Flags));
	EXPECT_EQ(Flags, MUSIC_NoShotRemark | 1u);

	// The level information and an absent actor are no music actor.
	Flags = 7;
	EXPECT_FALSE(appMusicFlags(Info, Flags));
	EXPECT_EQ(Flags, 0u);
	EXPECT_FALSE(appMusicFlags(nullptr, Flags));

	// Script and maps set the flag word through the reflected member.
	UProperty* P = Music->GetClass()->FindProperty(TEXT("MusicFlags"));
	ASSERT_NE(P, nullptr);
	EXPECT_EQ(P->Offset, static_cast<INT>(reinterpret_cast<BYTE*>(&Music->MusicFlags) - reinterpret_cast<BYTE*>(Music)));
}

// A level information actor that keeps a music actor as the game's does, and
// a music actor that remembers the states it was sent to.
class AMusicTestLevelInfo : public ALevelInfo
{
	DECLARE_CLASS(AMusicTestLevelInfo, ALevelInfo, 0, EngineTest)
	void StaticConstructor();
	AActor* MusicActor = nullptr;
};
IMPLEMENT_CLASS(AMusicTestLevelInfo)
void AMusicTestLevelInfo::StaticConstructor()
{
	const FNativeMember Members[] = {{TEXT("MusicActor"), CPP_PROPERTY_OFFSET(MusicActor), NMK_Object, 1, AActor::StaticClass()}};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

class AStateRecordingMusic : public AEMusic
{
	DECLARE_CLASS(AStateRecordingMusic, AEMusic, 0, EngineTest)
	std::vector<std::string> States;
	INT GotoState(FName StateName, UBOOL ForceEvents = 0) override
	{
		(void)ForceEvents;
		States.push_back(enginetest::Narrow(*StateName));
		return 1;
	}
};
IMPLEMENT_CLASS(AStateRecordingMusic)

namespace
{
class LevelMusicTest : public AudioTest
{
protected:
	void SetUp() override
	{
		AudioTest::SetUp();
		// The level's information actor is the game's kind, with its music actor.
		ALevelInfo* Plain = Info;
		Info = worldtest::NewObject<AMusicTestLevelInfo>();
		Info->Level = Level;
		Level->Actors(0) = Info;
		for (INT i = 1; i < Level->Actors.Num(); ++i) Level->Actors(i)->LevelInfo = Info;
		delete Plain;
		Music = AddActor<AStateRecordingMusic>(FVector(0, 0, 0));
		static_cast<AMusicTestLevelInfo*>(Info)->MusicActor = Music;
		Start();
	}
	AStateRecordingMusic* Music = nullptr;
};

TEST_F(LevelMusicTest, ARestoredGamesMusicStartsOverFromSilenceAndGoesIdleOnTheNextUpdate)
{
	ASSERT_EQ(appLevelMusicActor(Info), Music);
	Frame();
	EXPECT_TRUE(Music->States.empty());
	Audio->SaveAudioState();
	Audio->RestoreAudioState();
	EXPECT_EQ(Music->States, (std::vector<std::string>{"s_Empty"}));
	Frame();
	Frame();
	EXPECT_EQ(Music->States, (std::vector<std::string>{"s_Empty", "Idle"}));
	// Without a music actor a restore sends nothing anywhere.
	static_cast<AMusicTestLevelInfo*>(Info)->MusicActor = Pawn;
	EXPECT_EQ(appLevelMusicActor(Info), nullptr);
	Audio->RestoreAudioState();
	Frame();
	EXPECT_EQ(Music->States.size(), 2u);
}

TEST_F(LevelMusicTest, WhileTheMusicMufflesSoundsTheMuffledActorsPlayQuieter)
{
	AActor* Muffled = AddActor<AActor>(FVector(300, 0, 0));
	Muffled->ActorFlags4 |= AF4_SoundMuffled;
	AActor* Plain = AddActor<AActor>(FVector(-300, 0, 0));
	ASSERT_TRUE(Audio->PlaySound(Muffled, Ambience, 8, 0.f, 0, 0.f, 0));
	ASSERT_TRUE(Audio->PlaySound(Plain, Ambience, 8, 0.f, 0, 0.f, 0));
	Frame();
	EXPECT_EQ(Muffled->SoundDuckOffset, 0.f);
	Music->MusicFlags = MUSIC_MufflesSounds;
	Frame();
	EXPECT_EQ(Muffled->SoundDuckOffset, -12.f);
	EXPECT_EQ(Plain->SoundDuckOffset, 0.f);
	Music->MusicFlags = 0;
	Frame();
	EXPECT_EQ(Muffled->SoundDuckOffset, 0.f);
	// A level information actor whose music member holds no music actor muffles nothing.
	Music->MusicFlags = MUSIC_MufflesSounds;
	static_cast<AMusicTestLevelInfo*>(Info)->MusicActor = Plain;
	Frame();
	EXPECT_EQ(Muffled->SoundDuckOffset, 0.f);
}
} // namespace

namespace
{
	struct FPatternLink : FNpcControllerLink
	{
		UBOOL HasPattern() override { return 1; }
	};
}

// The music actor gathers the level's NPCs when play begins and keeps out of
// dormancy; its pawn question answers whether an NPC is free for the music.
TEST_F(AudioTest, TheMusicActorGathersTheNpcsAndAsksWhetherOneIsFree)
{
	AEAIPawn* Npc = AddActor<AEAIPawn>(FVector(100, 0, 0));
	AEAIPawn* Other = AddActor<AEAIPawn>(FVector(200, 0, 0));
	AEMusic* Music = AddActor<AEMusic>(FVector(0, 0, 0));
	Music->PostBeginPlay();
	ASSERT_EQ(Music->Pawns.Num(), 2);
	EXPECT_EQ(Music->Pawns(0), Npc);
	EXPECT_EQ(Music->Pawns(1), Other);
	EXPECT_TRUE(Music->ActorFlags3 & AF3_NeverDormant);

	FPatternLink Link;
	AActor* Mind = AddActor<AActor>(FVector(0, 0, 0));
	UGameEngine* Game = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
	UEngine* Saved = GTheEngine;
	GTheEngine = Game;
	Controller->Player = Viewport;
	struct FCase
	{
		const char* Name;
		UBOOL Networked, StateBit, Pattern, ListsPlayer, Free;
	};
	const FCase Cases[] = {
		{"idle alone", 0, 0, 0, 0, 1},
		{"state bit without a pattern", 0, 1, 0, 0, 1},
		{"busy alone", 0, 1, 1, 0, 0},
		{"networked, not aware of the player", 1, 0, 0, 0, 0},
		{"networked, aware of the player", 1, 0, 0, 1, 1},
		{"networked, aware but busy", 1, 1, 1, 1, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Game->CoopSession = Game->NetworkSession = C.Networked;
		Npc->AIPawnFlags = C.StateBit ? AIPF_SkipCrowd : 0;
		Npc->SetAIController(C.Pattern ? reinterpret_cast<AController*>(Mind) : nullptr, &Link);
		while (Npc->GetListedActors().Num()) Npc->RemoveListedActorAt(0);
		if (C.ListsPlayer) Npc->AddListedActor(Pawn);
		EXPECT_EQ(Music->IsPawnAvailable(Npc), C.Free);
	}
	EXPECT_FALSE(Music->IsPawnAvailable(nullptr));
	Npc->SetAIController(nullptr, nullptr);
	Controller->Player = nullptr;
	GTheEngine = Saved;
	delete Game;
}

namespace
{
	// A controller whose pattern is alerted or not, and busy or not, as the test says.
	struct FAlertLink : FNpcControllerLink
	{
		UBOOL bAlerted = 0;
		UBOOL HasPattern() override { return 1; }
		UBOOL IsPatternAlerted() override { return bAlerted; }
	};

	class LevelMusicScriptTest : public AudioTest
	{
	protected:
		void SetUp() override
		{
			AudioTest::SetUp();
			appInstallNativeSymbolLookups();
			UObject* Package = UObject::CreatePackage(nullptr, TEXT("MusicScriptTest"));
			UClass* Class = FindObject<UClass>(Package, LEVEL_MUSIC_CLASS);
			FString Error;
			if (!Class) Class = appBuildLevelMusicClass(Package, Error);
			ASSERT_NE(Class, nullptr) << enginetest::Narrow(*Error);
			Music = static_cast<AEMusic*>(UObject::ConstructObject(Class, Package, NAME_None));
			Music->Level = Level;
			Music->LevelInfo = Info;
			Level->Actors.AddItem(Music);
			Music->CreateStateFrame();
			*Member(TEXT("IdleMusic")) = Ambience;
			*Member(TEXT("FightMusic")) = Footstep;
			Npc = AddActor<AEAIPawn>(FVector(300, 0, 0));
			Mind = AddActor<AActor>(FVector(300, 0, 0));
			Npc->SetAIController(reinterpret_cast<AController*>(Mind), &Link);
			Engine = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
			Saved = GTheEngine;
			GTheEngine = Engine;
			Engine->Audio = Audio;
			Start();
			// The level plays: its actors hear their events.
			Info->LevelFlags |= LIF_BegunPlay;
			SavedScriptable = GIsScriptable;
			GIsScriptable = 1;
			Music->PostBeginPlay();
		}
		void TearDown() override
		{
			GIsScriptable = SavedScriptable;
			if (Npc) Npc->SetAIController(nullptr, nullptr);
			if (Engine)
			{
				Engine->Audio = nullptr;
				GTheEngine = Saved;
				delete Engine;
			}
			AudioTest::TearDown();
		}
		USound** Member(const TCHAR* Name) { return appScriptMemberSlot<USound*>(Music, Name, UObjectProperty::StaticClass()); }
		INT Requests(USound* Sound) const
		{
			INT N = 0;
			for (const FAuroSoundRecord* R : Audio->GetActiveSounds()) N += R->Actor == Music && R->Sound == Sound && R->Kind == 4;
			return N;
		}
		// The actor's tick as the level runs it; answers the music it started.
		USound* Tick()
		{
			USound* IdleMusic = *Member(TEXT("IdleMusic"));
			USound* FightMusic = *Member(TEXT("FightMusic"));
			const INT Idle = Requests(IdleMusic), Fight = Requests(FightMusic);
			Music->eventTick(0.02f);
			USound* Started = Requests(IdleMusic) > Idle ? IdleMusic : (Requests(FightMusic) > Fight ? FightMusic : nullptr);
			Frame();
			return Started;
		}
		AEMusic* Music = nullptr;
		AEAIPawn* Npc = nullptr;
		AActor* Mind = nullptr;
		FAlertLink Link;
		UGameEngine* Engine = nullptr;
		UEngine* Saved = nullptr;
		UBOOL SavedScriptable = 0;
	};
}

// The calm music plays from the first tick; an alerted NPC free for the music
// sends the actor to its fight state with the fight music, and the calm music
// comes back when it calms down. Each music starts once for each change, and
// after a restore has silenced it the music starts over.
TEST_F(LevelMusicScriptTest, TheMusicFollowsTheAlertOfTheNpcsFreeForIt)
{
	ASSERT_EQ(Music->Pawns.Num(), 1);
	struct FStep
	{
		const char* Name;
		UBOOL Alerted, Busy;
		const char* State;
		int Started; // 0 none, 1 the calm music, 2 the fight music
	};
	const FStep Steps[] = {
		{"calm from the start", 0, 0, "Idle", 1},
		{"still calm", 0, 0, "Idle", 0},
		{"the guard is alerted", 1, 0, "s_FightA", 2},
		{"still alerted", 1, 0, "s_FightA", 0},
		{"alerted but busy with its own behaviour", 1, 1, "Idle", 1},
		{"calm again", 0, 0, "Idle", 0},
		{"alerted again", 1, 0, "s_FightA", 2},
	};
	for (const FStep& S : Steps)
	{
		SCOPED_TRACE(S.Name);
		Link.bAlerted = S.Alerted;
		Npc->AIPawnFlags = S.Busy ? AIPF_SkipCrowd : 0;
		USound* Started = Tick();
		EXPECT_TRUE(Music->IsInState(FName(Wide(S.State).c_str())));
		EXPECT_EQ(Started, S.Started == 1 ? Ambience : (S.Started == 2 ? Footstep : nullptr));
	}
	// A restore empties the music: nothing plays until the audio's update sends the actor to its idle state.
	Music->GotoState(FName(TEXT("s_Empty")));
	EXPECT_EQ(Tick(), nullptr);
	EXPECT_TRUE(Music->IsInState(FName(TEXT("s_Empty"))));
	Music->GotoState(FName(TEXT("Idle")));
	EXPECT_EQ(Tick(), Footstep);
	EXPECT_TRUE(Music->IsInState(FName(TEXT("s_FightA"))));
	// An NPC going away no longer counts, nor one the level no longer holds.
	Npc->ActorFlags1 |= AF1_PendingDestroy;
	EXPECT_EQ(Tick(), Ambience);
	Npc->ActorFlags1 &= ~AF1_PendingDestroy;
	EXPECT_EQ(Tick(), Footstep);
	Level->Actors.RemoveItem(Npc);
	EXPECT_EQ(Tick(), Ambience);
	Level->Actors.AddItem(Npc);
}

namespace
{
	// Half a second of a steady tone, a theme's one part.
	SndWriterSample ThemePart(double Frequency)
	{
		SndWriterSample S{audiotest::Rate, 1, 0, std::vector<int16_t>(audiotest::Rate / 2)};
		for (size_t i = 0; i < S.Frames.size(); ++i)
			S.Frames[i] = static_cast<int16_t>(std::lround(8000 * std::sin(2.0 * 3.14159265358979 * Frequency * i / audiotest::Rate)));
		return S;
	}

	// The music actor's calm and fight music as endless themes of one part each.
	class LevelMusicThemeTest : public LevelMusicScriptTest
	{
	protected:
		void AddSoundData(SndWriterMap& Fix) override
		{
			SndWriterEvent Centred;
			Centred.PositionalPan = 0;
			Centred.InstanceCounting = 1;
			SndWriterBank Themes;
			for (uint32_t i = 0; i < 2; ++i)
			{
				Fix.Samples.push_back(ThemePart(i ? 220.0 : 330.0));
				Fix.Events.push_back(Centred);
				SndWriterTheme Theme;
				Theme.Parts = {{SND_fn_ulWriterEditorId(true, 2 + i)}};
				SND_fn_vBankAddTheme(Themes, SND_fn_ulWriterEditorId(true, 4 + i), Theme);
			}
			SND_fn_vMapTakeComposites(Fix, Themes);
			for (uint32_t i = 0; i < 2; ++i) Fix.Events[2 + i].Resource = static_cast<int32_t>(SND_fn_ulWriterEditorId(true, 4 + i) & 0xFFFF);
		}
		void SetUp() override
		{
			LevelMusicScriptTest::SetUp();
			Calm = NewSound(TEXT("Calm"), SND_fn_ulWriterEditorId(true, 2));
			Fight = NewSound(TEXT("Fight"), SND_fn_ulWriterEditorId(true, 3));
			*Member(TEXT("IdleMusic")) = Calm;
			*Member(TEXT("FightMusic")) = Fight;
		}
		USound* Calm = nullptr;
		USound* Fight = nullptr;
	};
}

// The fight music asked for while the calm theme plays does not cut it: the
// calm theme plays on to the end of a part and the fight theme follows on the
// same channel (the events count instances, so the actor's themes share one),
// and the calm theme, over, is not asked for again.
TEST_F(LevelMusicThemeTest, TheFightThemeTakesOverAtTheEndOfTheCalmThemesPart)
{
	ASSERT_EQ(Tick(), Calm);
	double Played = 0.02;
	for (; Played < 0.2; Played += 0.02) Frame();
	ASSERT_TRUE(Audio->IsPlaying(Music, Calm));
	Link.bAlerted = 1;
	ASSERT_EQ(Tick(), Fight);
	Played += 0.02;
	EXPECT_TRUE(Audio->IsPlaying(Music, Calm)) << "the calm theme is not cut";
	EXPECT_TRUE(Audio->IsPlaying(Music, Fight));
	while (Audio->IsPlaying(Music, Calm) && Played < 2.0)
	{
		Frame();
		Played += 0.02;
	}
	EXPECT_GE(Played, 0.5) << "the calm theme's part ends after half a second";
	EXPECT_LT(Played, 1.5) << "the calm theme gave way instead of playing on beside the fight theme";
	// Over, it is not asked for again as an endless loop that was lost would be.
	for (int i = 0; i < 50; ++i) Frame();
	EXPECT_FALSE(Audio->IsPlaying(Music, Calm));
	EXPECT_TRUE(Audio->IsPlaying(Music, Fight));
}
