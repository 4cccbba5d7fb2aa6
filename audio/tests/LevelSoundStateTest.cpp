// Distance emitters switched by the listener, and the audio state a saved
// game carries: a looping ambience is played again where its actor stands.
#include "AudioTestFixture.h"

namespace
{
// An actor that counts how often it hears its kept sound was refused.
class AKeptSoundTestActor : public AActor
{
	DECLARE_CLASS(AKeptSoundTestActor, AActor, 0, EngineTest)
	INT Refused = 0;
	void NotifyKeptSoundRefused() override { ++Refused; }
};
IMPLEMENT_CLASS(AKeptSoundTestActor)

class LevelSoundStateTest : public AudioTest
{
protected:
	const FAuroSoundRecord* RecordOf(AActor* A, USound* S)
	{
		for (const FAuroSoundRecord* R : Audio->GetActiveSounds())
			if (R->Actor == A && R->Sound == S) return R;
		return nullptr;
	}
};

TEST_F(LevelSoundStateTest, EmitterStartsItsLoopWhenTheListenerComesNearAndStopsItFarAway)
{
	AActor* Fountain = AddAmbienceEmitter(FVector(2000, 0, 0), 1000.f);
	Start();
	ASSERT_EQ(Audio->GetDistanceEmitters().size(), 1u);
	Frame();
	EXPECT_FALSE(Audio->IsPlaying(Fountain, Ambience));
	Pawn->Location = Controller->Location = FVector(1200, 0, 0);
	Frame();
	EXPECT_TRUE(Audio->IsPlaying(Fountain, Ambience));
	EXPECT_TRUE(Fountain->HasFlag1(AF1_SoundPlaying));
	// It loops: many frames later it still plays.
	for (int i = 0; i < 100; ++i) Frame(0.05f);
	EXPECT_TRUE(SND_fn_bIsObjectPlaying(reinterpret_cast<SndObject>(Fountain), Audio->TypeOfKind(8)));
	EXPECT_TRUE(Audio->IsPlaying(Fountain, Ambience));
	// Between the two radii nothing changes; beyond the outer one it stops.
	Pawn->Location = Controller->Location = FVector(800, 0, 0);
	Frame();
	EXPECT_TRUE(Audio->IsPlaying(Fountain, Ambience));
	Pawn->Location = Controller->Location = FVector(-1000, 0, 0);
	Frame();
	EXPECT_FALSE(Audio->IsPlaying(Fountain, Ambience));
	EXPECT_FALSE(Fountain->HasFlag1(AF1_SoundPlaying));
}

TEST_F(LevelSoundStateTest, SavedStateListsWhatPlaysAndRestoreReplaysItWhereItsActorStands)
{
	AActor* Fountain = AddAmbienceEmitter(FVector(600, 300, 0), 1000.f);
	AActor* Radio = AddActor<AActor>(FVector(-200, 0, 0));
	Radio->ActorFlags4 |= AF4_KeepsItsSound;
	Start();
	Frame();
	ASSERT_TRUE(Audio->IsPlaying(Fountain, Ambience));
	ASSERT_TRUE(Audio->PlaySound(Radio, Ambience, 8, 0.f, 0, 0.f, 0));
	ASSERT_TRUE(Audio->PlaySound(Pawn, Ambience, 5, 0.f, 0, 0.f, 0));
	// An effect that ends on its own is not part of the state.
	ASSERT_TRUE(Audio->PlaySound(Pawn, Footstep, 8, 0.f, 0, 0.f, 0));
	Audio->SetReverbEffect(3, nullptr);

	Audio->PrepareForSave();
	ASSERT_EQ(Info->SavedStartSoundActors.Num(), 1);
	EXPECT_EQ(Info->SavedStartSoundActors(0), Fountain);
	ASSERT_EQ(Info->SavedKeptSoundActors.Num(), 1);
	EXPECT_EQ(Info->SavedKeptSoundActors(0), Radio);
	EXPECT_EQ(Info->SavedKeptSounds(0), Ambience);
	ASSERT_EQ(Info->SavedAmbientSounds.Num(), 1);
	EXPECT_EQ(Info->SavedAmbientSounds(0), Ambience);
	EXPECT_EQ(Info->SavedReverbEffect, 3);

	// A load stops everything, then restores from the level information actor.
	Audio->StopAllSounds();
	Audio->ReverbEffect = 0;
	EXPECT_FALSE(SND_fn_bIsAnySoundPlaying() && !Audio->GetActiveSounds().empty());
	Fountain->Location = FVector(650, 310, 20);
	Audio->RestoreAfterLoad();
	const FAuroSoundRecord* Loop = RecordOf(Fountain, Ambience);
	ASSERT_NE(Loop, nullptr);
	EXPECT_EQ(Loop->Kind, 8);
	EXPECT_NE(RecordOf(Radio, Ambience), nullptr);
	const FAuroSoundRecord* Ambient = RecordOf(Pawn, Ambience);
	ASSERT_NE(Ambient, nullptr);
	EXPECT_EQ(Ambient->Kind, 5);
	EXPECT_EQ(RecordOf(Pawn, Footstep), nullptr);
	EXPECT_EQ(Audio->ReverbEffect, 3);
	EXPECT_TRUE(Fountain->HasFlag1(AF1_SoundPlaying));
	Frame();
	FSoundSourcePlace Place;
	ASSERT_TRUE(Audio->GetSources().Get(reinterpret_cast<SndObject>(Fountain), Place));
	EXPECT_FLOAT_EQ(Place.Position[0], 6.5f);
	EXPECT_FLOAT_EQ(Place.Position[1], 3.1f);
	EXPECT_TRUE(SND_fn_bIsObjectPlaying(reinterpret_cast<SndObject>(Fountain), Audio->TypeOfKind(8)));
	// The restored loop is not started a second time by the emitter's own switch.
	Frame();
	int Fountains = 0;
	for (const FAuroSoundRecord* R : Audio->GetActiveSounds()) Fountains += R->Actor == Fountain;
	EXPECT_EQ(Fountains, 1);
}

TEST_F(LevelSoundStateTest, AKeptSoundThatCannotPlayAgainTellsItsActor)
{
	AKeptSoundTestActor* Radio = AddActor<AKeptSoundTestActor>(FVector(-200, 0, 0));
	AKeptSoundTestActor* Dead = AddActor<AKeptSoundTestActor>(FVector(200, 0, 0));
	AKeptSoundTestActor* Starter = AddActor<AKeptSoundTestActor>(FVector(0, 200, 0));
	// A sound the level's groups do not know has no event: every request for it is refused.
	USound* Unknown = NewSound(TEXT("Unknown"), 0);
	Start();
	Info->SavedKeptSoundActors.AddItem(Radio);
	Info->SavedKeptSounds.AddItem(Ambience);
	Info->SavedKeptSoundActors.AddItem(Dead);
	Info->SavedKeptSounds.AddItem(Unknown);
	Starter->StartSound = Unknown;
	Info->SavedStartSoundActors.AddItem(Starter);
	Audio->RestoreAfterLoad();
	EXPECT_NE(RecordOf(Radio, Ambience), nullptr);
	EXPECT_EQ(Radio->Refused, 0);
	EXPECT_EQ(Dead->Refused, 1);
	EXPECT_EQ(Starter->Refused, 0) << "a start sound clears its own playing bit instead";
	EXPECT_FALSE(Starter->HasFlag1(AF1_SoundPlaying));
}

// The saved lists are level data: parallel lists of different lengths play only their pairs.
TEST_F(LevelSoundStateTest, DamagedParallelListsPlayOnlyTheirPairs)
{
	AActor* Radio = AddActor<AActor>(FVector(-200, 0, 0));
	Start();
	Info->SavedKeptSoundActors.AddItem(Radio);
	Info->SavedKeptSoundActors.AddItem(Radio);
	Info->SavedKeptSounds.AddItem(Ambience);
	Info->SavedStartSoundActors.AddItem(nullptr);
	Audio->RestoreAfterLoad();
	ASSERT_EQ(Audio->GetActiveSounds().size(), 1u);
	EXPECT_EQ(Audio->GetActiveSounds()[0]->Actor, Radio);
}
} // namespace

#include "sound/SndBankWriter.h"
#include "sound/SndProject.h"

namespace
{
// The map's music: an emitter whose start sound is an endless theme of two
// short parts keeps playing it long after both parts have been heard.
TEST_F(LevelSoundStateTest, AnEmitterWhoseStartSoundIsAThemeKeepsItPlaying)
{
	SndWriterEvent Centred;
	Centred.PositionalPan = 0;
	SndWriterEvent Music = Centred;
	Music.Resource = 4;
	SndWriterMap Fix{"Fix", true, 1, {audiotest::Step(), audiotest::Loop(), audiotest::Step(), audiotest::Step()},
		{SndWriterEvent{}, Centred, Music}};
	SndWriterBank Forms;
	SndWriterTheme Theme;
	Theme.Parts = {{SND_fn_ulWriterEditorId(true, 2)}, {SND_fn_ulWriterEditorId(true, 3)}};
	SND_fn_vBankAddTheme(Forms, SND_fn_ulWriterEditorId(true, 4), Theme);
	SND_fn_vMapTakeComposites(Fix, Forms);
	ASSERT_TRUE(SND_fn_bWriteDataFile((Data + "MAPS.SM0").c_str(), SND_fn_aBuildMapsFile({Fix})));
	SND_fn_vSetMasterDirectory(Data.c_str());
	ASSERT_TRUE(SND_fn_bLoadBinaryProject("Tessera"));
	USound* Tune = NewSound(TEXT("Music"), SND_fn_ulWriterEditorId(true, 2));
	AActor* Player = AddActor<AActor>(FVector(500, 0, 0));
	Player->StartSound = Tune;
	Player->StopSound = NewSound(TEXT("Stop_Music"), 0);
	Player->SoundActivationRadius = 100000.f;
	Player->SoundDeactivationRadius = 150000.f;
	Start();
	Frame();
	ASSERT_TRUE(Audio->IsPlaying(Player, Tune));
	// Two parts of 0.1 s each: after 3 s the theme has looped many times.
	for (int i = 0; i < 60; ++i) Frame(0.05f);
	EXPECT_TRUE(Audio->IsPlaying(Player, Tune));
	EXPECT_TRUE(SND_fn_bIsObjectPlaying(reinterpret_cast<SndObject>(Player), Audio->TypeOfKind(8)));
}
} // namespace
