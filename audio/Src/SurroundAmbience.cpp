/*
 * Builds the ambience actor's two speaker banks and gives each speaker its start, fade, stop and
 * music-link steps. PostBeginPlay spawns the speakers and collects the level's doors and
 * splitters, which the rig's tick later searches for the nearest portal. A speaker remembers its
 * current sound and last target volume, so the rig can call FadeTo and StopAmbience each frame and
 * only changes reach the audio subsystem. Fade times come from the owning ambience, which
 * refreshes them from the portal the listener is near.
 */
#include "audio/SurroundAmbience.h"

#include "audio/AuroAudioSubsystem.h"
#include "audio/EMusic.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/NativeRegistry.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Session/UnEngine.h"

IMPLEMENT_CLASS(AESurroundAmbience)
IMPLEMENT_CLASS(AESpeaker)
IMPLEMENT_CLASS(AEAmbianceSplitter)

namespace
{
	// These variables exist for their initialisers, which register the class accessors during
	// static initialisation.
	const UBOOL GSurroundInstalled = appInstallStaticClassAccessor(TEXT("AESurroundAmbience"), &AESurroundAmbience::StaticClass);
	const UBOOL GSpeakerInstalled = appInstallStaticClassAccessor(TEXT("AESpeaker"), &AESpeaker::StaticClass);
	const UBOOL GSplitterInstalled = appInstallStaticClassAccessor(TEXT("AEAmbianceSplitter"), &AEAmbianceSplitter::StaticClass);

	// Speakers play as attached sounds: they follow that kind's volume, pause and fade rules.
	constexpr BYTE SPEAKER_KIND = 7;
	constexpr FLOAT FAST_FADE = 0.25f, SLOW_FADE = 5.f, FIGHT_DROP = 10.f;
	constexpr INT VOLUME_CURVE = 7;

	UBOOL InFight(AActor* Actor)
	{
		AEMusic* Music = Actor ? appLevelMusicActor(Actor->LevelInfo) : nullptr;
		return Music && Music->IsInState(FName(TEXT("s_FightA")));
	}

	FAmbienceFades FadesOf(const AESpeaker* Speaker)
	{
		// The fades are read at the moment of each start or stop, so a speaker follows the rig's
		// latest portal; one without an owner gets the defaults.
		return Speaker->OwnerAmbience ? Speaker->OwnerAmbience->Fades : FAmbienceFades();
	}
}

void AEAmbianceSplitter::StaticConstructor()
{
	appRegisterAmbiencePortalMembers(GetClass(), CPP_PROPERTY_OFFSET(Portal));
	// The registered name differs from the C++ member's name, so renaming the field must leave
	// this string alone.
	const FNativeMember Members[] = {{TEXT("AmbienceDoors"), CPP_PROPERTY_OFFSET(Doors), NMK_ObjectArray, 1, AActor::StaticClass()}};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL AESurroundAmbience::IsSplitScreen()
{
	return GTheEngine && GTheEngine->IsLocalCoop();
}

void AESurroundAmbience::PostBeginPlay()
{
	AActor::PostBeginPlay();
	if (Level)
		for (AESpeaker** Bank : {BankA, BankB})
			for (INT i = 0; i < BANK_SPEAKERS; ++i)
			{
				// Speakers spawn at the origin and are moved to their corners by the rig. A failed
				// spawn leaves a null slot, which is why loops over the banks test each entry.
				Bank[i] = Cast<AESpeaker>(Level->SpawnActor(AESpeaker::StaticClass(), NAME_None, FVector(0.f, 0.f, 0.f), FRotator(0, 0, 0)));
				if (Bank[i]) Bank[i]->OwnerAmbience = this;
			}
	AmbienceFlags &= ~SAF_Started;
	ActorFlags3 |= AF3_NeverDormant;
	Doors.Empty();
	Splitters.Empty();
	// The lists are filled once, here. The door test comes first, so an actor that answers as a
	// door is not also listed as a splitter.
	for (INT i = 0; Level && i < Level->Actors.Num(); ++i)
	{
		AActor* A = Level->Actors(i);
		FAmbienceDoor Door;
		if (appAmbienceDoor(A, Door)) Doors.AddItem(A);
		else if (AEAmbianceSplitter* S = Cast<AEAmbianceSplitter>(A)) Splitters.AddItem(S);
	}
}

void AESurroundAmbience::PlayAmbience(USound* const Sounds[BANK_SPEAKERS])
{
	for (INT i = 0; i < BANK_SPEAKERS; ++i)
		if (BankA[i]) BankA[i]->FadeTo(Sounds[i], 0.f, 0);
}

void AESpeaker::StartAmbience(USound* Sound, INT Index)
{
	SpeakerFlags &= ~SPF_MusicLinked;
	SpeakerIndex = Index;
	CurrentSound = Sound;
	Trim = 0.f;
	if (AESurroundAmbience::IsSplitScreen() && OwnerAmbience)
	{
		// Trim is only stored here; it takes effect in the next FadeTo, which adds it to the
		// volume asked for.
		if (OwnerAmbience->GetFName() == FName(TEXT("ESurroundAmbience0")))
			Trim = -6.f;
		else if (OwnerAmbience->GetFName() == FName(TEXT("ESurroundAmbience1")))
			Trim = -8.f;
	}
	if (GAudioSubsystem && Sound) GAudioSubsystem->PlaySound(this, Sound, SPEAKER_KIND, 0.f, 0, 0.f, 0);
}

void AESpeaker::FadeTo(USound* Sound, FLOAT Volume, UBOOL Slow)
{
	const FAmbienceFades F = FadesOf(this);
	// The same sound again is not restarted, only its volume may change. A different one starts
	// fading in while the old one fades out.
	if (Sound != CurrentSound)
	{
		if (GAudioSubsystem && CurrentSound) GAudioSubsystem->StopSound(this, CurrentSound, F.FadeOutTime, F.FadeOutCurve);
		if (GAudioSubsystem && Sound) GAudioSubsystem->PlaySound(this, Sound, SPEAKER_KIND, F.FadeInTime, F.FadeInCurve, 0.f, 0);
		CurrentSound = Sound;
	}
	SpeakerFlags |= SPF_Playing;
	// With Volume -3, Trim -6 and a fight on, the target is -3 - 6 - 10 = -19.
	const FLOAT Target = Volume + Trim - (InFight(this) ? FIGHT_DROP : 0.f);
	if (Target != CurrentVolume)
	{
		CurrentVolume = Target;
		if (GAudioSubsystem) GAudioSubsystem->ChangeSoundVolume(this, Target, Slow ? SLOW_FADE : FAST_FADE, VOLUME_CURVE);
	}
}

void AESpeaker::StopAmbience()
{
	if (CurrentSound)
	{
		const FAmbienceFades F = FadesOf(this);
		if (GAudioSubsystem) GAudioSubsystem->StopSound(this, CurrentSound, F.FadeOutTime, F.FadeOutCurve);
		// Forgetting the sound makes repeated stops do nothing, and lets a later FadeTo with the
		// same sound start it again.
		CurrentSound = nullptr;
	}
	SpeakerFlags &= ~SPF_Playing;
}

void AESpeaker::SetMusicLink(UBOOL On, UBOOL Force)
{
	// An unforced switch-off waits until the link's value has come down to 0.
	if (!On && !Force && (SpeakerFlags & SPF_MusicLinked) && MusicValue != 0.f) return;
	SpeakerFlags = On ? (SpeakerFlags | SPF_MusicLinked) : (SpeakerFlags & ~SPF_MusicLinked);
}

void AESpeaker::SetMusicValue(FLOAT Value)
{
	// The link is checked at the time of the call: a value set while the speaker is unlinked is
	// stored as 0.
	MusicValue = (SpeakerFlags & SPF_MusicLinked) ? Value : 0.f;
}

static void intAESurroundAmbienceexecPlayAmbience(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, First)
	P_GET(UObject*, Second)
	P_GET(UObject*, Third)
	P_GET(UObject*, Fourth)
	P_FINISH
	(void)Result;
	USound* const Sounds[AESurroundAmbience::BANK_SPEAKERS] = {Cast<USound>(First), Cast<USound>(Second), Cast<USound>(Third), Cast<USound>(Fourth)};
	if (AESurroundAmbience* Ambience = Cast<AESurroundAmbience>(Self)) Ambience->PlayAmbience(Sounds);
}
IMPLEMENT_NATIVE_FUNCTION(intAESurroundAmbienceexecPlayAmbience, 1628)
