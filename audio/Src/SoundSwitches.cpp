// What the sound engine asks of a source between frames: the switches that
// pick a sound's variant (the ground, the stance, the zone's acoustics, the
// held item) and the values its parameters follow (effort, speed, whether a
// machine still works). They are worked out on the game thread with the
// source's place, so the sound engine's threads never read an actor.
#include "audio/AuroAudioSubsystem.h"

#include "engine/Level/Actor.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/ZoneInfo.h"
#include "sound/SndSound3D.h"

#include <algorithm>

namespace
{
	// The class bits of an actor's second flag word the queries read.
	constexpr DWORD CLASS_PAWN = 0x10, CLASS_PLAYER = 0x20;
	enum : int
	{
		SWITCH_STANCE = 0,
		SWITCH_SECOND = 1,
		SWITCH_THIRD = 2,
		SWITCH_SURFACE = 4,
		SWITCH_ZONE = 5,
		SWITCH_HELD_ITEM = 7,
		SWITCH_ALWAYS = 8,
		SWITCH_STORED = 9,
	};
	enum : int
	{
		VALUE_EFFORT = 0,
		VALUE_ZIP_SPEED = 1,
		VALUE_PLAYER_EFFORT = 2,
		VALUE_WORKING = 3,
	};
	// A zip-line ride's speed never reads below this share of the line's range.
	constexpr FLOAT SLOWEST_ZIP_PERCENT = 5.f;

	APawn* AsPawn(AActor* Actor) { return Actor && (Actor->ActorFlags2 & CLASS_PAWN) ? Cast<APawn>(Actor) : nullptr; }
	UBOOL HasClass(const AActor* Actor, DWORD Bits) { return Actor && (Actor->ActorFlags2 & Bits) == Bits; }
}

int32_t UAuroAudioSubsystem::SurfaceSwitch(BYTE Material)
{
	switch (Material)
	{
	case 1: case 2: case 4: case 19: case 21: case 22: case 23: case 24: case 26: return 1;
	case 3: case 12: return 5;
	case 7: case 8: case 10: return 3;
	case 9: return 4;
	case 11: case 16: return 7;
	case 13: case 20: return 6;
	case 14: return 8;
	case 15: return 9;
	case 17: return 0;
	case 27: return 11;
	case 28: return 12;
	case 29: return 13;
	default: return 2;
	}
}

int32_t UAuroAudioSubsystem::ZoneSwitch() const
{
	APawn* Pawn = PlayerController ? PlayerController->Pawn : nullptr;
	const AZoneInfo* Zone = Pawn ? Cast<AZoneInfo>(Pawn->Region.Zone) : nullptr;
	if (!Zone) return 0;
	if (Zone->SoundFlags & 0x2) return 2;
	return 1 - static_cast<int32_t>(Zone->SoundFlags & 0x1);
}

void UAuroAudioSubsystem::FillSwitches(AActor* Actor, FSoundSourcePlace& Place)
{
	if (!Actor || !PlayerController) return;
	APawn* PlayerPawn = PlayerController->Pawn;
	AActor* StanceOf = Actor->SoundPlayerRedirect ? static_cast<AActor*>(PlayerPawn) : Actor;
	if (APawn* P = AsPawn(StanceOf)) Place.Switches[SWITCH_STANCE] = bSyncSession ? P->StoredSoundSwitches[0] : P->ComputeSoundSwitch();
	if (APawn* P = AsPawn(Actor))
	{
		if (Actor->SoundSecondSwitchEnabled) Place.Switches[SWITCH_SECOND] = P->StoredSoundSwitches[1];
		if (HasClass(Actor, CLASS_PAWN | CLASS_PLAYER)) Place.Switches[SWITCH_THIRD] = P->ComputeThirdSoundSwitch();
	}
	Place.Switches[SWITCH_SURFACE] = SurfaceSwitch(Actor->SurfaceType);
	Place.Switches[SWITCH_ZONE] = ZoneSwitch();
	if (Actor == LastAmbientActor && HasClass(Actor, CLASS_PLAYER))
		if (APawn* P = Cast<APawn>(Actor); P && P->GetHeldItemMode() != INDEX_NONE) Place.Switches[SWITCH_HELD_ITEM] = P->GetHeldItemMode() - 1;
	Place.Switches[SWITCH_ALWAYS] = 1;
	Place.Switches[SWITCH_STORED] = SwitchValue;

	if (HasClass(Actor, CLASS_PLAYER))
	{
		if (APawn* P = Cast<APawn>(Actor)) Place.Values[VALUE_EFFORT] = static_cast<int32_t>(100.f * P->SoundParameters[0]);
	}
	else if (APawn* P = AsPawn(Actor))
		Place.Values[VALUE_EFFORT] = P->SoundParameters[1] <= 0.6f ? 60 : 100;
	if (APawn* P = HasClass(Actor, CLASS_PLAYER) ? Cast<APawn>(Actor) : nullptr;
		P && P->Controller && P->Controller->IsInState(FName(TEXT("s_ZipLine"))))
	{
		FLOAT Slowest = 0.f, Fastest = 0.f;
		if (P->GetZipLineSpeeds(Slowest, Fastest) && Fastest > Slowest)
		{
			const FLOAT Percent = (P->Velocity.Size() - Slowest) / (Fastest - Slowest) * 100.f;
			Place.Values[VALUE_ZIP_SPEED] = static_cast<int32_t>(std::clamp(Percent, SLOWEST_ZIP_PERCENT, 100.f));
		}
		else
			Place.Values[VALUE_ZIP_SPEED] = static_cast<int32_t>(SLOWEST_ZIP_PERCENT);
	}
	if (PlayerPawn) Place.Values[VALUE_PLAYER_EFFORT] = static_cast<int32_t>(100.f * PlayerPawn->SoundParameters[0]);
	Place.Values[VALUE_WORKING] = Actor->IsInState(FName(TEXT("s_Malfunctioning"))) ? 0 : 1;
	Place.VoiceObstructed = HasClass(Actor, 0x40) && Cast<APawn>(Actor) && (static_cast<APawn*>(Actor)->SpeechState & SPEECH_VoiceObstructed) &&
		IsVoicePlayingOnActor(Actor);
}

void UAuroAudioSubsystem::RefreshAmbientSwitches()
{
	// Ambience plays on no object: the sound engine asks the no-object source,
	// which answers for the actor of the last ambience.
	FSoundSourcePlace Place;
	if (LastAmbientActor && !LastAmbientActor->IsPendingDelete()) FillSwitches(LastAmbientActor, Place);
	Sources.Set(SND_C_NO_OBJECT, Place);
}

void UAuroAudioSubsystem::ForgetSwitches(AActor* Actor)
{
	const SndObject Object = reinterpret_cast<SndObject>(Actor);
	FSoundSourcePlace Place;
	if (!Sources.Get(Object, Place)) return;
	// A gone actor stands on nothing; the zone it was heard in still answers.
	std::fill(std::begin(Place.Switches), std::end(Place.Switches), 0);
	std::fill(std::begin(Place.Values), std::end(Place.Values), 0);
	Place.VoiceObstructed = false;
	Place.Switches[SWITCH_SURFACE] = 2;
	Place.Switches[SWITCH_ZONE] = ZoneSwitch();
	Sources.Set(Object, Place);
}
