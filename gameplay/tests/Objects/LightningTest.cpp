// The game's lightning: when its states strike, how its lights flash after
// the on-delay, the lights of a level in the co-operative mode staying off,
// the thunder's loudness by band and shelter, the player who hears it, the
// lights' normal states kept by an edit, and the stored states.
#include "GameplayTestSupport.h"
#include "Session/TestMapFixture.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/MemoryArchives.h"
#include "core/Object/NativeMembers.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Session/GameEngine.h"
#include "gameplay/Objects/GameLights.h"
#include "gameplay/Objects/Lightning.h"

using gameplaytest::GameplayRoomTest;

// A sound set as script makes one: a list of thunder sounds, and "PlayRandom"
// answering the index it was told to play.
class UGameplayTestThunderSet : public UObject
{
	DECLARE_CLASS(UGameplayTestThunderSet, UObject, 0, GameplayTest)
	void StaticConstructor()
	{
		// Registering the array under the name "Sounds" is what lets AELightning::ThunderSounds
		// find it, since the lightning looks the list up by name and knows nothing of this class.
		const FNativeMember Members[] = {
			{TEXT("Sounds"), CPP_PROPERTY_OFFSET(Sounds), NMK_ObjectArray, 1, UObject::StaticClass()},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	TArray<USound*> Sounds;
	// CallScriptEvent hands this back as the index of the sound played, and a strike stores it as
	// the SoundIndex of its state. It is not checked against Sounds, so a test can also answer
	// with an index past the list.
	INT Answer = 0;
	// One entry per sound played, holding the listener and the parameter. Tests that need to know
	// how often the lightning struck count these entries.
	std::vector<std::pair<AActor*, INT>> Calls;
	UFunction* FindFunction(FName Name, UBOOL Global) override
	{
		if (Name != TESSERA_PlayRandom) return UObject::FindFunction(Name, Global);
		// A function lives in its class, which outlasts every test.
		static UFunction* PlayRandom = ::ConstructObject<UFunction>(UFunction::StaticClass(), StaticClass(), FName(TEXT("PlayRandom")));
		return PlayRandom;
	}
	void CallScriptEvent(UFunction*, void* Parms) override
	{
		// The layout must match the block that the caller packs. ReturnValue is its last field and
		// is written back in place, which is how the answer gets to the caller.
		struct FParms { AActor* Listener; INT Param; INT ReturnValue; };
		FParms* P = static_cast<FParms*>(Parms);
		Calls.push_back({P->Listener, P->Param});
		P->ReturnValue = Answer;
	}
};
IMPLEMENT_CLASS(UGameplayTestThunderSet)

namespace
{
	// A quarter is exact in binary floating point, so four ticks add up to exactly one second and
	// the strike times in the tables do not drift.
	constexpr FLOAT Step = 0.25f;

	// The minimum and maximum are set to the same value for the interval and the flash, which
	// takes chance out of the timing and lets the tests expect exact ticks. The sound set is left
	// out, so a test that wants thunder has to add it.
	FLightningState StateOf(INT Key, FLOAT Interval, FLOAT InitialDelay, FLOAT Flash, FLOAT OnDelay)
	{
		FLightningState S;
		S.Key = Key;
		S.MinInterval = S.MaxInterval = Interval;
		S.InitialDelay = InitialDelay;
		S.MinFlash = S.MaxFlash = Flash;
		S.OnDelay = OnDelay;
		return S;
	}
}

class LightningTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Sky = static_cast<AELightning*>(Place(AELightning::StaticClass(), FVector(0, 0, 400)));
		Sky->LevelInfo = Patterns;
		Lamp = static_cast<AELight*>(Place(AELight::StaticClass(), FVector(0, 0, 200)));
		Lamp->bLightOn = GLS_On;
		Sky->Lights.AddItem(Lamp);
		Thunder = static_cast<UGameplayTestThunderSet*>(UObject::ConstructObject(UGameplayTestThunderSet::StaticClass(), GTransientPackage));
		// The set holds one sound, so 0 is the single valid sound index in these tests.
		Thunder->Sounds.AddItem(static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage)));
	}
	void TearDown() override
	{
		delete Thunder;
		GameplayRoomTest::TearDown();
	}
	// Ticks in quarter seconds, the lamp's state after each.
	std::vector<INT> Run(INT Ticks)
	{
		std::vector<INT> States;
		for (INT i = 0; i < Ticks; ++i)
		{
			Sky->Tick(Step, 1);
			States.push_back(Lamp->GetLightState());
		}
		return States;
	}
	// Selects a state by its key, as a state request would, and not by its place in States: in the
	// first test key 9 leads to index 1.
	void Select(INT Key)
	{
		FStateRequest Request;
		Request.Key = Key;
		Sky->RequestState(&Request);
	}

	AELightning* Sky = nullptr;
	AELight* Lamp = nullptr;
	UGameplayTestThunderSet* Thunder = nullptr;
};

TEST_F(LightningTest, AStateStrikesAfterItsDelayAndThenAtItsFixedPeriod)
{
	// Thunder needs both an audio subsystem and a player to hear it. Without either one a strike
	// would leave no entry in Calls and there would be nothing to count.
	ListenIn();
	ASSERT_NE(LogInPlayerAt(FVector(0, 0, 0)), nullptr);
	Sky->States.AddItem(StateOf(5, 1.f, 0.5f, 0.f, 0.f));
	Sky->States.AddItem(StateOf(9, 0.5f, 0.75f, 0.f, 0.f));
	for (INT i = 0; i < 2; ++i) Sky->States(i).SoundSet = Thunder;
	ASSERT_NE(AELightning::ThunderSounds(Thunder), nullptr) << "the sound set's list is found by name";
	ASSERT_EQ(AELightning::ThunderSounds(Thunder)->Num(), 1);

	struct FCase
	{
		const char* Name;
		INT Key;
		INT CurrentState;
		// Strikes by the end of each second, over four seconds.
		std::vector<size_t> Strikes;
	};
	// With key 5 the strikes fall at 0.5, 1.5, 2.5 and 3.5 seconds, one in each second. With key 9
	// they fall at 0.75, 1.25, 1.75 and so on up to 3.75, which makes 1, 3, 5 and 7 by the end of
	// each second.
	const FCase Cases[] = {
		{"an unknown key selects nothing: no strike", 7, INDEX_NONE, {0, 0, 0, 0}},
		{"the first state: half a second, then every second", 5, 0, {1, 2, 3, 4}},
		{"the second state: three quarters, then every half second", 9, 1, {1, 3, 5, 7}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// The selection is cleared for each row, so an unknown key cannot appear to work because
		// of a state chosen earlier.
		Sky->CurrentState = INDEX_NONE;
		Thunder->Calls.clear();
		Select(Case.Key);
		EXPECT_EQ(Sky->CurrentState, Case.CurrentState);
		std::vector<size_t> Strikes;
		for (INT Second = 0; Second < 4; ++Second)
		{
			Run(4);
			Strikes.push_back(Thunder->Calls.size());
		}
		EXPECT_EQ(Strikes, Case.Strikes);
	}
	Sky->CurrentState = 0;
	// The timer has run out and the state is valid, so an ordinary tick would strike now. That no
	// sound is played is then due to the editor flag in one call and to the tick kind in the
	// other.
	Sky->StrikeTimer = 0.f;
	Thunder->Calls.clear();
	GIsEditor = 1;
	EXPECT_TRUE(Sky->Tick(Step, 1)) << "a state in the editor ticks, but never strikes";
	// The flag is a global that the rest of the program sees too, so it is put back right after
	// the one tick that needs it.
	GIsEditor = 0;
	EXPECT_TRUE(Sky->Tick(Step, 0)) << "nor does a tick of kind 0";
	EXPECT_TRUE(Thunder->Calls.empty());
	Sky->CurrentState = 4;
	EXPECT_FALSE(Sky->Tick(Step, 1)) << "an index past the states is no state";
}

TEST_F(LightningTest, TheLightsComeOnAfterTheOnDelayForTheFlashAndGoOff)
{
	Sky->LightningFlags = LTF_FlashLights;
	FLightningLightState Normal;
	Normal.Light = Lamp;
	Normal.State = GLS_On;
	Sky->LightStates.AddItem(Normal);
	// The saved normal state has to be in LightStates before this call, which copies it into the
	// lamp's InitialState.
	Sky->PostBeginPlay();
	ASSERT_EQ(Lamp->InitialState, GLS_On);
	// The lamp starts in a state that is neither on nor off, so the samples show whether the
	// lightning has touched it yet.
	Lamp->SetLightState(GLS_Controlled);

	struct FCase
	{
		const char* Name;
		FLOAT Interval, OnDelay, Flash;
		std::vector<INT> Lamp;
	};
	// The samples are taken 0.25 seconds apart, counted from the strike. In the first row the lamp
	// is untouched at 0.25, on at 0.5 and off from 0.75, and the interval of 3 seconds keeps a
	// second strike out of the 1.5 seconds observed. In the second row a new strike comes each
	// half second, so a delay of 0.75 never runs out.
	const FCase Cases[] = {
		// Half a second of delay, then half a second of flash, then dark.
		{"delay, flash, dark", 3.f, 0.5f, 0.5f, {GLS_Controlled, GLS_On, GLS_Off, GLS_Off, GLS_Off, GLS_Off}},
		// Each strike starts the delay again before it has passed.
		{"a delay longer than the interval keeps the lamp as it was", 0.5f, 0.75f, 0.5f,
			{GLS_Controlled, GLS_Controlled, GLS_Controlled, GLS_Controlled, GLS_Controlled, GLS_Controlled}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Lamp->SetLightState(GLS_Controlled);
		Sky->States.Empty();
		Sky->States.AddItem(StateOf(1, Case.Interval, Case.Interval, Case.Flash, Case.OnDelay));
		Select(1);
		// Striking by hand makes the start of the run the moment of the strike, and the first
		// strike by the timer comes a full interval later.
		Sky->Strike();
		EXPECT_EQ(Run(6), Case.Lamp);
	}

	// Without the flag the lightning leaves its lights alone.
	Sky->LightningFlags = 0;
	Lamp->SetLightState(GLS_Controlled);
	Sky->States.Empty();
	Sky->States.AddItem(StateOf(1, 3.f, 3.f, 0.5f, 0.5f));
	Select(1);
	Sky->Strike();
	EXPECT_EQ(Run(6), std::vector<INT>(6, GLS_Controlled));
	EXPECT_TRUE(Sky->UpdateFlash(Step));
}

TEST_F(LightningTest, OnALevelInTheModeTheLightsStayOffWhateverTheLightningDoes)
{
	Patterns->MapFlags |= LIMAP_CoopMap;
	Sky->LightningFlags = LTF_FlashLights;
	Sky->PostBeginPlay();
	EXPECT_EQ(Lamp->InitialState, GLS_Off);
	EXPECT_EQ(Lamp->GetLightState(), GLS_Off);
	Sky->States.AddItem(StateOf(1, 1.f, 0.f, 0.5f, 0.25f));
	Select(1);
	// Twelve ticks are three seconds, long enough for several strikes at an interval of one
	// second. Outside the mode their flashes would show in these samples.
	EXPECT_EQ(Run(12), std::vector<INT>(12, GLS_Off));
	Sky->RestoreLightEffects();
	EXPECT_EQ(Lamp->GetLightState(), GLS_Off);

	// Outside the mode a light the lightning lists nowhere comes back lit by its controllers.
	Patterns->MapFlags &= ~static_cast<DWORD>(LIMAP_CoopMap);
	// The lightning has to begin again, because the lamp's normal state is settled in
	// PostBeginPlay and still holds what the mode gave it.
	Sky->PostBeginPlay();
	EXPECT_EQ(Lamp->InitialState, AELightning::UnlistedLightState);
	Sky->RestoreLightEffects();
	EXPECT_EQ(Lamp->GetLightState(), AELightning::UnlistedLightState);
	Sky->SuspendLightEffects();
	EXPECT_EQ(Lamp->GetLightState(), GLS_Off);
	Sky->OnDestroyActor();
	EXPECT_EQ(Lamp->GetLightState(), AELightning::UnlistedLightState) << "a lightning that goes leaves its lights as they normally are";
}

TEST_F(LightningTest, TheThunderFollowsItsBandsAndIsQuieterUnderShelter)
{
	UGameplayTestAudio* Audio = ListenIn();
	APlayerController* C = LogInPlayerAt(FVector(0, 0, 0));
	ASSERT_NE(C, nullptr);
	AZoneInfo* Roof = static_cast<AZoneInfo*>(Place(AZoneInfo::StaticClass(), FVector(0, 0, 0)));
	USound* Sound = Thunder->Sounds(0);
	Audio->Playing.push_back(Sound);
	// The interval and the delay of 100 seconds keep strikes out of this test. A strike would
	// choose a listener and overwrite the sound index that each row sets.
	FLightningState S = StateOf(1, 100.f, 100.f, 0.f, 0.f);
	S.SoundSet = Thunder;
	TArray<FThunderBand> Bands;
	// A band holds its start, its end and a loudness level. The start belongs to the band and the
	// end does not: position 1.0 is played at level 2. The last band has a level outside the known
	// ones on purpose.
	const FThunderBand Table[] = {{0.f, 1.f, 1}, {1.f, 2.f, 2}, {2.f, 3.f, 3}, {3.f, 4.f, 4}, {4.f, 5.f, 9}};
	for (const FThunderBand& B : Table) Bands.AddItem(B);
	// The outer array goes by sound index and the inner one holds the bands of that sound, so
	// sound 0 is the only one with bands.
	S.VolumeBands.AddItem(Bands);
	Sky->States.AddItem(S);
	Select(1);
	Sky->Listener = C;

	struct FCase
	{
		const char* Name;
		FLOAT Position;
		UBOOL bSheltered;
		INT SoundIndex;
		// -1: the volume is not touched.
		FLOAT Volume;
	};
	// Shelter takes a fixed 20 off and does not scale the volume: level 4 goes from 100 to 80 and
	// level 1 from 20 to 0. An unknown level still sends a request, with volume 0, while a
	// position past all bands or a bad sound index sends none.
	const FCase Cases[] = {
		{"level 1", 0.5f, 0, 0, 20.f},
		{"level 2", 1.f, 0, 0, 45.f},
		{"level 3", 2.5f, 0, 0, 60.f},
		{"level 4", 3.5f, 0, 0, 100.f},
		{"level 4 under shelter", 3.5f, 1, 0, 80.f},
		// The audio leaves a request alone for a volume of 0 or below.
		{"level 1 under shelter", 0.5f, 1, 0, 0.f},
		{"a level outside the table is silence", 4.5f, 0, 0, 0.f},
		{"past every band", 7.f, 0, 0, -1.f},
		{"a sound index past the sounds", 0.5f, 0, 1, -1.f},
		{"a negative sound index", 0.5f, 0, -1, -1.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Audio->Volumes.clear();
		Audio->Position = Case.Position;
		C->Pawn->Region.Zone = Roof;
		Roof->ZoneFlags = Case.bSheltered ? static_cast<DWORD>(ZF_Sheltered) : 0u;
		Sky->States(0).SoundIndex = Case.SoundIndex;
		Sky->Tick(Step, 1);
		if (Case.Volume < 0.f)
		{
			EXPECT_TRUE(Audio->Volumes.empty());
			continue;
		}
		ASSERT_EQ(Audio->Volumes.size(), 1u);
		EXPECT_FLOAT_EQ(Audio->Volumes[0].Volume, Case.Volume);
		EXPECT_EQ(Audio->Volumes[0].Actor, C) << "the target is the controller while the listener is";
		EXPECT_EQ(Audio->Volumes[0].Sound, Sound);
	}
	// A thunder that has ended is left as it is.
	Audio->Playing.clear();
	Audio->Volumes.clear();
	Sky->States(0).SoundIndex = 0;
	Sky->Tick(Step, 1);
	EXPECT_TRUE(Audio->Volumes.empty());
	EXPECT_FLOAT_EQ(UAudioSubsystem::GetVolumeOfLevel(0), 0.f);
}

TEST_F(LightningTest, TheThunderIsPlayedForTheFirstPlayerThatTakesIt)
{
	APlayerController* C = LogInPlayerAt(FVector(0, 0, 0));
	ASSERT_NE(C, nullptr);
	FLightningState S = StateOf(1, 1.f, 0.f, 0.f, 0.f);
	S.SoundSet = Thunder;
	S.SoundParam = 33;
	Sky->States.AddItem(S);
	Select(1);
	Thunder->Answer = 0;
	Sky->Strike();
	EXPECT_TRUE(Thunder->Calls.empty()) << "without an audio subsystem there is no thunder";

	ListenIn();
	// A fixed seed makes the sixteen coin tosses below fall the same way in each run, so the check
	// that both listeners came up cannot fail by chance.
	gameplaytest::UseSeededGenerator(7);
	C->ActorFlags1 |= AF1_NoForceFeedback;
	Sky->Strike();
	EXPECT_TRUE(Thunder->Calls.empty()) << "a player kept out of the level's one-shots hears none";
	EXPECT_EQ(Sky->ListenerController, nullptr);

	C->ActorFlags1 &= ~static_cast<DWORD>(AF1_NoForceFeedback);
	UBOOL bHeardByPawn = 0, bHeardByController = 0;
	for (INT i = 0; i < 16; ++i)
	{
		// The answer alternates between 0 and 1, so a strike that kept the index of the one before
		// it would be noticed.
		Thunder->Answer = i % 2;
		Sky->Strike();
		ASSERT_EQ(Thunder->Calls.size(), static_cast<size_t>(i + 1));
		const std::pair<AActor*, INT> Call = Thunder->Calls.back();
		EXPECT_EQ(Call.second, 33);
		EXPECT_EQ(Call.first, Sky->Listener);
		const UBOOL bPawn = (Sky->ListenerFlags & LTL_ListenerIsPawn) != 0;
		// The flag and the pointer must agree, since the flag is what tells whether the listener
		// is the pawn or its controller.
		EXPECT_EQ(Sky->Listener, bPawn ? static_cast<AActor*>(C->Pawn) : static_cast<AActor*>(C));
		bHeardByPawn |= bPawn;
		bHeardByController |= !bPawn;
		EXPECT_EQ(Sky->States(0).SoundIndex, i % 2) << "the strike keeps the index script played";
	}
	EXPECT_EQ(Sky->ListenerController, C) << "chosen once";
	EXPECT_TRUE(bHeardByPawn && bHeardByController) << "a coin decides who hears each strike";

	// A player that has left hands the thunder on: with nobody else there is none.
	C->ActorFlags1 |= AF1_PendingDestroy;
	Thunder->Calls.clear();
	Sky->Strike();
	EXPECT_TRUE(Thunder->Calls.empty());
	EXPECT_EQ(Sky->ListenerController, nullptr);
	// The player can hear thunder again from here on, which leaves the empty sound list below as
	// the one cause of the silence.
	C->ActorFlags1 &= ~static_cast<DWORD>(AF1_PendingDestroy);

	// A sound set that lists no sound plays nothing.
	Thunder->Sounds.Empty();
	Thunder->Calls.clear();
	Sky->Strike();
	EXPECT_TRUE(Thunder->Calls.empty());
}

TEST_F(LightningTest, AnEditKeepsTheLightsNormalStatesAndGivesARemovedLightItsOwnBack)
{
	AELight* Gone = static_cast<AELight*>(Place(AELight::StaticClass(), FVector(100, 0, 200)));
	Gone->bLightOn = GLS_Off;
	FLightningLightState Kept;
	Kept.Light = Gone;
	Kept.State = GLS_Controlled;
	// This light has a saved state but is not in Lights, which is how a light looks to the
	// lightning after an edit has removed it from the list.
	Sky->LightStates.AddItem(Kept);
	AELight* Dark = static_cast<AELight*>(Place(AELight::StaticClass(), FVector(200, 0, 200)));
	Dark->bLightOn = GLS_Off;
	Dark->InitialState = GLS_On;
	Sky->Lights.AddItem(Dark);
	Lamp->SetLightState(GLS_Controlled);

	// The edit rebuilds LightStates from Lights and in the same order, so the lamp comes first and
	// the dark light second, and the entry of the removed light goes once its state has been given
	// back.
	Sky->OnPropertiesChanged();
	EXPECT_EQ(Gone->GetLightState(), GLS_Controlled) << "no longer listed, it takes its saved state back";
	ASSERT_EQ(Sky->LightStates.Num(), 2);
	EXPECT_EQ(Sky->LightStates(0).Light, Lamp);
	EXPECT_EQ(Sky->LightStates(0).State, GLS_Controlled) << "a lit light's state is its normal state";
	EXPECT_EQ(Sky->LightStates(1).Light, Dark);
	EXPECT_EQ(Sky->LightStates(1).State, GLS_On) << "a dark light keeps the normal state it had";
	EXPECT_EQ(Dark->GetLightState(), GLS_On) << "without the flash every light takes its normal state";

	Sky->LightningFlags = LTF_FlashLights;
	Sky->OnPropertiesChanged();
	EXPECT_EQ(Lamp->GetLightState(), GLS_Off) << "with the flash an edit ends it at once";
	EXPECT_EQ(Dark->GetLightState(), GLS_Off);
}

TEST_F(LightningTest, StoredStatesComeBackAndDamagedOnesAreDropped)
{
	FLightningState S = StateOf(3, 2.f, 1.f, 0.5f, 0.25f);
	S.SoundParam = 12;
	S.SoundIndex = 1;
	TArray<FThunderBand> Bands;
	Bands.AddItem({0.f, 2.f, 3});
	S.VolumeBands.AddItem(Bands);
	Sky->States.AddItem(S);
	FBufferArchive Writer;
	Sky->SerializeStates(Writer);
	ASSERT_FALSE(Writer.IsError());

	AELightning* Copy = static_cast<AELightning*>(Place(AELightning::StaticClass(), FVector(0, 0, 0)));
	{
		FMemoryReader Reader(Writer.Buffer);
		Copy->SerializeStates(Reader);
		EXPECT_FALSE(Reader.IsError());
	}
	ASSERT_EQ(Copy->States.Num(), 1);
	EXPECT_EQ(Copy->States(0).Key, 3);
	EXPECT_EQ(Copy->States(0).SoundParam, 12);
	ASSERT_EQ(Copy->States(0).VolumeBands.Num(), 1);
	ASSERT_EQ(Copy->States(0).VolumeBands(0).Num(), 1);
	EXPECT_EQ(Copy->States(0).VolumeBands(0)(0).Level, 3);

	struct FCase
	{
		const char* Name;
		INT Cut;
		// A count byte patched to a large compact index, or -1.
		INT PatchAt;
	};
	// The first row ends in the middle of the state. The second loses a single byte at the very
	// end, after the states have been read in full, and must still drop them. The third overwrites
	// the first byte, where the count of states is stored.
	const FCase Cases[] = {
		{"cut inside the state", Writer.Buffer.Num() / 2, -1},
		{"cut before the lights", Writer.Buffer.Num() - 1, -1},
		{"a state count larger than the bytes", Writer.Buffer.Num(), 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// Each row damages its own copy, so the stored bytes stay whole for the next one.
		TArray<BYTE> Bytes = Writer.Buffer;
		while (Bytes.Num() > Case.Cut) Bytes.Remove(Bytes.Num() - 1);
		if (Case.PatchAt >= 0) Bytes(Case.PatchAt) = 0x3F;
		// A valid index is set before each load, so INDEX_NONE afterwards shows that the failed
		// load reset it. Left as it was, it would point into an empty list.
		Copy->CurrentState = 0;
		FMemoryReader Reader(Bytes);
		Copy->SerializeStates(Reader);
		EXPECT_TRUE(Reader.IsError());
		EXPECT_EQ(Copy->States.Num(), 0);
		EXPECT_EQ(Copy->LightStates.Num(), 0);
		EXPECT_EQ(Copy->CurrentState, INDEX_NONE);
	}
}

class LightningMapTest : public maptest::LoadMapRoundTrip
{
};

TEST_F(LightningMapTest, AMapAndASavedGameBringTheLightningBackWithItsStatesAndLights)
{
	FURL URL;
	URL.Map = maptest::Wide(WriteMap(TEXT("LightningMap"), 0, [](maptest::FTestMap& Map) {
		AELight* Lamp = Map.Add<AELight>();
		AELightning* Sky = Map.Add<AELightning>();
		Sky->Lights.AddItem(Lamp);
		Sky->LightningFlags = LTF_FlashLights;
		// The second state is the current one, so a load that fell back to no state or to the
		// first one would be noticed.
		Sky->CurrentState = 1;
		Sky->States.AddItem(StateOf(4, 6.f, 1.f, 0.2f, 0.f));
		FLightningState Storm = StateOf(8, 2.f, 0.5f, 0.3f, 0.1f);
		TArray<FThunderBand> Bands;
		Bands.AddItem({0.f, 1.5f, 4});
		Storm.VolumeBands.AddItem(Bands);
		Sky->States.AddItem(Storm);
		FLightningLightState Normal;
		Normal.Light = Lamp;
		Normal.State = GLS_On;
		Sky->LightStates.AddItem(Normal);
	})).c_str();
	// The same checks run after both loads. A failed ASSERT in here leaves this lambda and not the
	// whole test, so the saving and loading below still run.
	const auto Check = [](ULevel* Level, const char* When) {
		SCOPED_TRACE(When);
		AELightning* Sky = nullptr;
		AELight* Lamp = nullptr;
		// Takes the first actor of each class and does not depend on their order in the level,
		// which also holds other actors.
		for (INT i = 0; i < Level->Actors.Num(); ++i)
		{
			if (!Sky) Sky = Cast<AELightning>(Level->Actors(i));
			if (!Lamp) Lamp = Cast<AELight>(Level->Actors(i));
		}
		ASSERT_NE(Sky, nullptr);
		ASSERT_NE(Lamp, nullptr);
		EXPECT_EQ(Sky->LightningFlags, static_cast<DWORD>(LTF_FlashLights));
		EXPECT_EQ(Sky->CurrentState, 1);
		ASSERT_EQ(Sky->Lights.Num(), 1);
		// The entry must be the lamp found in this level, which shows that the reference was
		// resolved to the loaded object.
		EXPECT_EQ(Sky->Lights(0), Lamp);
		ASSERT_EQ(Sky->States.Num(), 2);
		EXPECT_EQ(Sky->States(1).Key, 8);
		EXPECT_FLOAT_EQ(Sky->States(1).OnDelay, 0.1f);
		ASSERT_EQ(Sky->States(1).VolumeBands.Num(), 1);
		ASSERT_EQ(Sky->States(1).VolumeBands(0).Num(), 1);
		EXPECT_EQ(Sky->States(1).VolumeBands(0)(0).Level, 4);
		ASSERT_EQ(Sky->LightStates.Num(), 1);
		EXPECT_EQ(Sky->LightStates(0).Light, Lamp);
		EXPECT_EQ(Sky->LightStates(0).State, GLS_On);
	};
	FString Error;
	FLoadedLevel* Loaded = static_cast<FLoadedLevel*>(Engine->LoadMap(URL, Error));
	ASSERT_NE(nullptr, Loaded) << coretest::Narrow(*Error);
	Check(Loaded->GetLevel(), "from the map");

	const std::u16string SaveFile = maptest::Wide(Env.Dir / "Lightning.sav");
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	// Loading the game puts a new level in place, so it is fetched from the engine again and not
	// through the pointer kept from the map load.
	Check(static_cast<FLoadedLevel*>(Engine->GLevel)->GetLevel(), "from the saved game");
}
