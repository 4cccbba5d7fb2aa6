// Noise masking: how much sound around a listener hides the noises it hears.
// Levels are in dB-like units and combine by power addition; the player's
// controller keeps the lasting background (ambient) and what plays now
// (sound), which the stealth game reads, and the player's own sounds are
// ducked as the background rises.
#include "audio/AuroAudioSubsystem.h"
#include "audio/EMusic.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnClass.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/MusicLink.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/ZoneInfo.h"
#include "sound/SndSound3D.h"

#include <algorithm>
#include <cmath>

namespace
{
	// The class bit of actors whose sounds mask only themselves, and the
	// device bit (both of the second flag word).
	constexpr DWORD MaskClassSelfOnly = 0x10;
	constexpr DWORD MaskDeviceBit = 0x8000;
	constexpr FLOAT DuckFadeSeconds = 2.5f;
	constexpr INT DuckFadeCurve = 7;
	// How much quieter a muffled actor plays while the music muffles sounds (dB).
	constexpr FLOAT MuffledOffset = -12.f;

	FLOAT ZoneAmbientMasking(const AActor* A)
	{
		const AZoneInfo* Zone = A ? Cast<AZoneInfo>(A->Region.Zone) : nullptr;
		return Zone ? Zone->AmbientMaskingLevel : 0.f;
	}

	// Full level inside Inner, none beyond Outer, straight between.
	FLOAT ByDistance(FLOAT Level, FLOAT Distance, FLOAT Inner, FLOAT Outer)
	{
		// With level 40, inner 100 and outer 300, a distance of 250 gives 40 * 50 / 200 = 10. The
		// test of Outer against Inner below keeps the divisor above zero.
		if (Distance <= Inner) return Level;
		if (Distance >= Outer || Outer <= Inner) return 0.f;
		return std::max(0.f, Level * (Outer - Distance) / (Outer - Inner));
	}

	UBOOL IsOfClassNamed(const AActor* A, const TCHAR* Name)
	{
		// Walks up the class chain, so subclasses match as well. NameFindOnly looks the name up
		// without adding it to the name table.
		for (const UClass* C = A ? A->GetClass() : nullptr; C; C = C->GetSuperClass())
			if (C->GetFName() == FName(Name, NameFindOnly)) return 1;
		return 0;
	}
}

FLOAT UAuroAudioSubsystem::PowerAddMasking(FLOAT A, FLOAT B)
{
	// A level of 0 means no sound here, not 0 dB. Without these two tests, adding silence to
	// silence would give about 3; 40 and 40 give about 43.
	if (A == 0.f) return B;
	if (B == 0.f) return A;
	return 10.f * std::log10(std::pow(10.f, A / 10.f) + std::pow(10.f, B / 10.f));
}

// Takes the record's level, raises it over the attack time, weakens it by occlusion for propagated
// sources, then lowers it with distance according to the radii the source has.
FLOAT UAuroAudioSubsystem::MaskingAt(AActor* Listener, const FAuroSoundRecord& Record)
{
	AActor* Source = Record.Actor;
	if (!Source || !Listener) return 0.f;
	const FLOAT Distance = (Source->Location - Listener->Location).Size();
	// Attack, occlusion and scale are left out for a deleted actor, but its location and radii are
	// still read, so the object must stay in memory while such a record exists.
	if (Record.ActorDeleted)
		return ByDistance(Record.MaskingLevel, Distance, Source->SoundInnerRadius, Source->SoundOuterRadius);
	FLOAT Level = Record.MaskingLevel;
	// A linear rise: with an attack of 2 seconds, a level of 40 counts as 10 half a second after
	// the start.
	if (Source->SoundMaskAttack > 0.f)
		Level *= std::min(1.f, static_cast<FLOAT>(Now() - Record.StartTime) / Source->SoundMaskAttack);
	const FLOAT Factor = (Source->ActorFlags4 & AF4_PropagatedSound) ? GetCachedOcclusion(Source, Listener) : 1.f;
	const FLOAT Inner = Source->SoundInnerRadius, Outer = Source->SoundOuterRadius;
	// A zone-bound source without both radii masks at its full level, whatever the distance.
	if ((Source->ActorFlags4 & AF4_SoundZoneBound) || (Inner > 0.f && Outer > 0.f))
	{
		if (Inner > 0.f && Outer > 0.f)
			return ByDistance(Level * Factor, Distance, Inner * Source->SoundScale, Outer * Source->SoundScale);
		return Level * Factor;
	}
	// A source with no activation range has nothing to fall off over, so it counts just for the
	// player it belongs to.
	if (Source->SoundActivationRadius == 0.f || Source->SoundDeactivationRadius == 0.f)
	{
		const UBOOL Own = PlayerController && (Source == PlayerController || Source == PlayerController->Pawn);
		return Own ? Level : 0.f;
	}
	// Without a usable outer radius the deactivation radius ends the fall-off.
	return ByDistance(Level * Factor, Distance, Inner, Source->SoundDeactivationRadius);
}

// Sums what is still dying away and drops finished entries on the way, so a query also tidies the
// list.
FLOAT UAuroAudioSubsystem::FadeOutMaskingAt(AActor* Listener)
{
	FLOAT Sum = 0.f;
	const DOUBLE Time = Now();
	for (size_t i = 0; i < MaskingFadeOuts.size();)
	{
		const FAuroMaskingFadeOut& F = MaskingFadeOuts[i];
		const FLOAT Release = F.Actor ? F.Actor->SoundMaskRelease : 0.f;
		const FLOAT Elapsed = static_cast<FLOAT>(Time - F.StartTime);
		// An entry with no actor, or whose actor has no release time, ends here too. That also
		// keeps the division below off zero and the actor non-null for the rest of the pass.
		if (Release <= 0.f || Elapsed >= Release)
		{
			// F dangles after the erase, and the next entry moves into slot i, so the loop
			// continues without advancing.
			MaskingFadeOuts.erase(MaskingFadeOuts.begin() + static_cast<std::ptrdiff_t>(i));
			continue;
		}
		// A linear fall: level 30 with a release of 3 seconds stands at 20 after one second.
		const FLOAT Level = F.Level * (1.f - Elapsed / Release);
		// A zone's fading background counts in full, with no distance to the listener taken into
		// account.
		if (Cast<AZoneInfo>(F.Actor))
			Sum = PowerAddMasking(Sum, Level);
		else
		{
			// A temporary record lets MaskingAt apply the same distance and occlusion rules as for
			// a playing sound.
			FAuroSoundRecord Dying;
			Dying.Actor = F.Actor;
			Dying.MaskingLevel = Level;
			// Already risen: the sound it comes from had played out.
			Dying.StartTime = Time - static_cast<DOUBLE>(F.Actor->SoundMaskAttack);
			Sum = PowerAddMasking(Sum, MaskingAt(Listener, Dying));
		}
		++i;
	}
	return Sum;
}

// The passing-sound counterpart of MaskingAt: it applies no attack, and some sources mask just the
// pawn that made or owns them.
FLOAT UAuroAudioSubsystem::PlayerMaskingAt(AActor* Pawn, const FAuroSoundRecord& Record)
{
	AActor* Source = Record.Actor;
	if (!Source || !Pawn) return 0.f;
	if (Record.ActorDeleted) return Pawn == Record.Owner ? Record.MaskingLevel : 0.f;
	if (Source->ActorFlags2 & MaskClassSelfOnly) return Pawn == Source ? Record.MaskingLevel : 0.f;
	if (IsOfClassNamed(Source, TEXT("EWallHit"))) return Pawn == Source->Owner ? Record.MaskingLevel : 0.f;
	// Sources without the device bit count in full, however far away they are.
	if (!(Source->ActorFlags2 & MaskDeviceBit)) return Record.MaskingLevel;
	const FLOAT Level = Record.MaskingLevel * GetCachedOcclusion(Source, Pawn);
	if (Source->SoundInnerRadius > 0.f && Source->SoundOuterRadius > 0.f)
		return ByDistance(Level, (Source->Location - Pawn->Location).Size(), Source->SoundInnerRadius, Source->SoundOuterRadius);
	return Level;
}

void UAuroAudioSubsystem::UpdateMaskingLevels()
{
	std::vector<APlayerController*> Players;
	if (bSplitScreen)
		Players = LevelPlayers();
	else if (PlayerController)
		Players.push_back(PlayerController);
	for (APlayerController* C : Players)
	{
		APawn* Pawn = C->Pawn;
		if (!Pawn) continue;
		FLOAT Ambient = PowerAddMasking(ZoneAmbientMasking(Pawn), FadeOutMaskingAt(Pawn));
		// Both sums start afresh on each pass, so levels do not pile up from one update to the
		// next.
		FLOAT Sound = C->BaseSoundMaskingLevel;
		for (const FAuroSoundRecord* R : ActiveSounds)
		{
			if (R->MaskingPersistent)
				Ambient = PowerAddMasking(Ambient, MaskingAt(Pawn, *R));
			else if (R->MaskingLevel != 0.f)
				Sound = PowerAddMasking(Sound, PlayerMaskingAt(Pawn, *R));
		}
		// The background is floored at 0, while the passing level is stored as summed.
		C->AmbientMaskingLevel = Ambient < 0.f ? 0.f : Ambient;
		C->SoundMaskingLevel = Sound;
	}
}

void UAuroAudioSubsystem::AddMaskingToPlayers(const FAuroSoundRecord& Record)
{
	// Adds on top of the present level instead of recomputing it, so calling this twice for one
	// record counts it twice until UpdateMaskingLevels sets the level anew.
	for (APlayerController* C : LevelPlayers())
		if (C->Pawn) C->SoundMaskingLevel = PowerAddMasking(C->SoundMaskingLevel, PlayerMaskingAt(C->Pawn, Record));
}

// The same sum as the background in UpdateMaskingLevels, for any actor and without the floor at 0;
// passing sounds are left out.
FLOAT UAuroAudioSubsystem::GetMaskingLevelAt(AActor* Actor)
{
	if (!Actor) return 0.f;
	FLOAT Level = PowerAddMasking(ZoneAmbientMasking(Actor), FadeOutMaskingAt(Actor));
	for (const FAuroSoundRecord* R : ActiveSounds)
		if (R->MaskingPersistent) Level = PowerAddMasking(Level, MaskingAt(Actor, *R));
	return Level;
}

void UAuroAudioSubsystem::AddMaskingFadeOut(AActor* Actor)
{
	if (!Actor) return;
	// The category's radius serves as the starting level: category 2 begins at 45 and dies away
	// over the actor's release time.
	MaskingFadeOuts.push_back({Actor, GetNoiseCategoryRadius(Actor->NoiseCategory), Now()});
}

void UAuroAudioSubsystem::SetSoundMasking(AActor* Actor, FLOAT Level, USound* Sound, INT Persistent)
{
	// Zero or less changes nothing, so this cannot be used to clear a masking.
	if (Level <= 0.f) return;
	FAuroSoundRecord* Found = nullptr;
	// All matching records are updated, but Found keeps the newest, since the walk runs from the
	// back.
	for (auto It = ActiveSounds.rbegin(); It != ActiveSounds.rend(); ++It)
		if ((*It)->Actor == Actor && (*It)->Sound == Sound)
		{
			(*It)->MaskingLevel = Level;
			(*It)->MaskingPersistent = Persistent;
			if (!Found) Found = *It;
		}
	// Declared out here because Found may point to it until the end of the function.
	FAuroSoundRecord Queued;
	// Waiting requests are searched only when nothing matching plays yet. They have no record, so
	// one is filled in for PlayerMaskingAt to read.
	if (!Found)
		for (auto It = DelayedRequests.rbegin(); It != DelayedRequests.rend(); ++It)
			if ((*It)->Actor == Actor && (*It)->Sound == Sound)
			{
				(*It)->MaskingLevel = Level;
				(*It)->MaskingPersistent = Persistent;
				if (!Found)
				{
					Queued.Actor = Actor;
					Queued.Sound = Sound;
					Queued.Owner = Actor ? Actor->Owner : nullptr;
					Queued.Kind = (*It)->Kind;
					Queued.StartTime = Now();
					Queued.MaskingLevel = Level;
					Queued.MaskingPersistent = Persistent;
					Found = &Queued;
				}
			}
	if (!bSyncSession)
		UpdateMaskingLevels();
	else if (Found && !Persistent)
		AddMaskingToPlayers(*Found);
}

void UAuroAudioSubsystem::DuckOwnSounds()
{
	APlayerController* C = PlayerController;
	if (!C || !GSoundEngineReady) return;
	const FLOAT M = C->AmbientMaskingLevel;
	// The slope doubles above 40, and both parts meet there at -2: a background of 20 gives -1,
	// and 60 gives -4.
	const FLOAT Reduction = M <= 40.f ? -(M * 0.05f) : -((M - 40.f) * 0.1f + 2.f);
	DWORD MusicFlags = 0;
	const UBOOL Muffling = appMusicFlags(appLevelMusicActor(LevelInfo), MusicFlags) && (MusicFlags & MUSIC_MufflesSounds);
	for (const FAuroSoundRecord* R : ActiveSounds)
	{
		AActor* A = R->Actor;
		// A talking actor keeps its volume, so lines are not ducked.
		if (!A || R->ActorDeleted || IsActorTalking(A)) continue;
		const FLOAT Base = Muffling && (A->ActorFlags4 & AF4_SoundMuffled) ? MuffledOffset : 0.f;
		const FLOAT Target = (A == C || A == C->Pawn) ? Base + Reduction : Base;
		// Without this test each pass would start the fade over again.
		if (Target == A->SoundDuckOffset) continue;
		ChangeKindVolume(A, R->Kind == 0 ? 0 : 8, Target, DuckFadeSeconds, DuckFadeCurve);
		A->SoundDuckOffset = Target;
	}
}
