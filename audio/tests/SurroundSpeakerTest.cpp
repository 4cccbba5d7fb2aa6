// The surround ambience's speakers: eight made for their rig, each playing
// one zone sound as an attached sound, quieter in split screen and in a fight,
// and a music link that lets go only once its value is down.
#include "AudioTestFixture.h"
#include "audio/EMusic.h"
#include "audio/SurroundAmbience.h"
#include "core/Object/NativeMembers.h"
#include "engine/Session/GameEngine.h"

#include <memory>

// Builds surround rigs and speakers, calls their methods directly, and reads the results from
// their fields and from the audio system's list of active sound records. AddRig and AddSpeaker
// make the actors, and RecordsOf counts the records that belong to one of them. The level
// information class is used by the fight test, which puts it in place of the fixture's own and
// points its MusicActor at a music actor. That actor's state node then decides whether a fight is
// on.
class ASpeakerTestLevelInfo : public ALevelInfo
{
	DECLARE_CLASS(ASpeakerTestLevelInfo, ALevelInfo, 0, EngineTest)
	void StaticConstructor();
	AActor* MusicActor = nullptr;
};
IMPLEMENT_CLASS(ASpeakerTestLevelInfo)
void ASpeakerTestLevelInfo::StaticConstructor()
{
	// The pointer is registered with its name, offset and class, which makes it a named object
	// member as well as a C++ field.
	const FNativeMember Members[] = {{TEXT("MusicActor"), CPP_PROPERTY_OFFSET(MusicActor), NMK_Object, 1, AActor::StaticClass()}};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

namespace
{
class SurroundSpeakerTest : public AudioTest
{
protected:
	// The rig is constructed directly because its name must be chosen: the split-screen trim
	// depends on it. Level, level information and actor list entry are therefore set here by hand.
	// Info is read at the call, so a test that replaces it must do so first.
	AESurroundAmbience* AddRig(const TCHAR* Name)
	{
		// Each in a package of its own: two players' rigs may bear one name in a test's table.
		UObject* Outer = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("Rigs%d"), ++RigPackages));
		auto* Rig = static_cast<AESurroundAmbience*>(UObject::ConstructObject(AESurroundAmbience::StaticClass(), Outer, FName(Name)));
		Rig->Level = Level;
		Rig->LevelInfo = Info;
		Level->Actors.AddItem(Rig);
		return Rig;
	}
	AESpeaker* AddSpeaker(AESurroundAmbience* Rig)
	{
		AESpeaker* S = AddActor<AESpeaker>(FVector(0, 0, 0));
		S->OwnerAmbience = Rig;
		return S;
	}
	// Counts by actor pointer, each match adding 1, so a sound started a second time on the same
	// speaker would show as 2.
	INT RecordsOf(AActor* A) const
	{
		INT N = 0;
		for (const FAuroSoundRecord* R : Audio->GetActiveSounds()) N += R->Actor == A;
		return N;
	}
	INT RigPackages = 0;
};
} // namespace

TEST_F(SurroundSpeakerTest, TheRigMakesEightSpeakersOfItsOwnAndFindsTheSplitters)
{
	AEAmbianceSplitter* Splitter = AddActor<AEAmbianceSplitter>(FVector(500, 0, 0));
	AESurroundAmbience* Rig = AddRig(TEXT("ESurroundAmbience0"));
	// Set beforehand so that the later check proves PostBeginPlay clears it.
	Rig->AmbienceFlags = SAF_Started;
	Rig->PostBeginPlay();
	for (AESpeaker** Bank : {Rig->BankA, Rig->BankB})
		for (INT i = 0; i < AESurroundAmbience::BANK_SPEAKERS; ++i)
		{
			ASSERT_NE(Bank[i], nullptr);
			EXPECT_EQ(Bank[i]->OwnerAmbience, Rig);
		}
	EXPECT_NE(Rig->BankA[0], Rig->BankB[0]);
	EXPECT_EQ(Rig->AmbienceFlags & SAF_Started, 0);
	EXPECT_TRUE(Rig->ActorFlags3 & AF3_NeverDormant);
	ASSERT_EQ(Rig->Splitters.Num(), 1);
	EXPECT_EQ(Rig->Splitters(0), Splitter);

	// The script's four sounds go to bank A at 0 dB.
	Start();
	// Ambience stands in two slots to show that each speaker gets a record of its own, and the
	// null slot must leave its speaker silent.
	USound* const Sounds[4] = {Ambience, Footstep, Ambience, nullptr};
	Rig->PlayAmbience(Sounds);
	for (INT i = 0; i < 3; ++i)
	{
		EXPECT_EQ(Rig->BankA[i]->CurrentSound, Sounds[i]);
		EXPECT_EQ(RecordsOf(Rig->BankA[i]), 1) << i;
		EXPECT_TRUE(Rig->BankA[i]->SpeakerFlags & SPF_Playing);
	}
	EXPECT_EQ(RecordsOf(Rig->BankA[3]), 0);
	EXPECT_EQ(RecordsOf(Rig->BankB[0]), 0);
}

TEST_F(SurroundSpeakerTest, SplitScreenTrimsEachPlayersRigAndTheSameSoundOnlyChangesItsLevel)
{
	// The global engine is replaced for the length of this test and put back before the new one is
	// deleted. Checks in between must not leave the test early, or the global would keep pointing
	// at this engine.
	UGameEngine* Game = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
	UEngine* Saved = GTheEngine;
	GTheEngine = Game;
	const struct
	{
		const TCHAR* Rig;
		UBOOL Coop, Network;
		FLOAT Trim;
	} Cases[] = {
		{TEXT("ESurroundAmbience0"), 1, 0, -6.f},
		{TEXT("ESurroundAmbience1"), 1, 0, -8.f},
		{TEXT("ESurroundAmbience1"), 1, 1, 0.f},
		{TEXT("ESurroundAmbience1"), 0, 0, 0.f},
		{TEXT("OtherAmbience"), 1, 0, 0.f},
	};
	Start();
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(enginetest::Narrow(C.Rig));
		Game->CoopSession = C.Coop, Game->NetworkSession = C.Network;
		AESpeaker* S = AddSpeaker(AddRig(C.Rig));
		S->StartAmbience(Ambience, 2);
		EXPECT_EQ(S->Trim, C.Trim);
		EXPECT_EQ(S->SpeakerIndex, 2);
		EXPECT_EQ(RecordsOf(S), 1);
		S->FadeTo(Ambience, -4.f, 0);
		// The trim is added to the asked level: -4 dB becomes -10 for the first rig and -12 for
		// the second.
		EXPECT_EQ(S->CurrentVolume, -4.f + C.Trim);
		EXPECT_EQ(RecordsOf(S), 1) << "the same sound plays on";
		S->StopAmbience();
		EXPECT_EQ(S->CurrentSound, nullptr);
		EXPECT_EQ(S->SpeakerFlags & SPF_Playing, 0u);
	}
	GTheEngine = Saved;
	delete Game;
}

TEST_F(SurroundSpeakerTest, AFightDropsEverySpeakerTenDecibels)
{
	ALevelInfo* Plain = Info;
	Info = worldtest::NewObject<ASpeakerTestLevelInfo>();
	Info->Level = Level;
	Level->Actors(0) = Info;
	// Every other actor is moved to the new level information before the old one is deleted. Slot
	// 0 holds the level information itself, so the loop starts at 1.
	for (INT i = 1; i < Level->Actors.Num(); ++i) Level->Actors(i)->LevelInfo = Info;
	delete Plain;
	AEMusic* Music = AddActor<AEMusic>(FVector(0, 0, 0));
	static_cast<ASpeakerTestLevelInfo*>(Info)->MusicActor = Music;
	Start();
	AESpeaker* S = AddSpeaker(AddRig(TEXT("ESurroundAmbience0")));
	S->FadeTo(Ambience, -2.f, 1);
	EXPECT_EQ(S->CurrentVolume, -2.f);
	UState* Fight = static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(TEXT("s_FightA"))));
	// The state frame must exist before its node can be set. The node is written directly, without
	// a state change.
	Music->CreateStateFrame();
	Music->GetStateFrame()->StateNode = Fight;
	S->FadeTo(Ambience, -2.f, 0);
	EXPECT_EQ(S->CurrentVolume, -12.f);
	Music->GetStateFrame()->StateNode = nullptr;
	// The drop is worked out anew at each fade: -2 - 10 gives -12 during the fight, and the same
	// request gives -2 again after it.
	S->FadeTo(Ambience, -2.f, 0);
	EXPECT_EQ(S->CurrentVolume, -2.f);
	delete Fight;
}

TEST_F(SurroundSpeakerTest, AnUnforcedMusicLinkLetsGoOnlyOnceItsValueIsDown)
{
	AESpeaker* S = AddSpeaker(nullptr);
	S->SetMusicValue(0.5f);
	EXPECT_EQ(S->MusicValue, 0.f) << "no value without the link";
	S->SetMusicLink(1, 0);
	S->SetMusicValue(0.5f);
	EXPECT_EQ(S->MusicValue, 0.5f);
	// The value is still 0.5, so this unforced release leaves the link in place.
	S->SetMusicLink(0, 0);
	EXPECT_TRUE(S->SpeakerFlags & SPF_MusicLinked);
	S->SetMusicValue(0.f);
	S->SetMusicLink(0, 0);
	EXPECT_FALSE(S->SpeakerFlags & SPF_MusicLinked);
	S->SetMusicLink(1, 0);
	S->SetMusicValue(0.7f);
	// The second argument forces the release although the value is still 0.7.
	S->SetMusicLink(0, 1);
	EXPECT_FALSE(S->SpeakerFlags & SPF_MusicLinked) << "forced";
}
