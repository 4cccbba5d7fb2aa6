// What the game asks of the acoustic zones between frames: how much of a
// sound gets from an actor to a point, kept for a propagation period per pair;
// the probes the tools place; sounds whose actors can no longer be heard.
#include "audio/AuroAudioSubsystem.h"

#include "engine/Audio/ActorSound.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/World/Model.h"
#include "sound/SndPropagation.h"

namespace
{
	constexpr FLOAT QUERY_METRES_PER_UNIT = 0.01f;
	// The second flag word's class bit of actors that keep their own sounds.
	constexpr DWORD AF2_OwnSoundClass = 0x10;
}

FLOAT UAuroAudioSubsystem::GetOcclusionFactor(const FVector& Point, AActor* Actor, FLOAT* Distance)
{
	if (!Actor) return 1.f;
	ULevel* Level = Actor->Level ? Actor->Level : (PlayerController ? PlayerController->Level : nullptr);
	AActor* Info = Level ? static_cast<AActor*>(Level->GetLevelInfo()) : static_cast<AActor*>(LevelInfo);
	AActor* PointZone = Level && Level->Model ? Level->Model->PointRegion(Info, Point).Zone : nullptr;
	AActor* ActorZone = Actor->Region.Zone;
	// Where either has no zone of its own nothing is known to stand between them.
	if (!PointZone || !ActorZone || PointZone == Info || ActorZone == Info) return 1.f;
	float Length = 0.f, Obstruction = 0.f;
	if (!APSP_bQueryPath(Point.X * QUERY_METRES_PER_UNIT, Point.Y * QUERY_METRES_PER_UNIT, GetPropagationZone(PointZone, nullptr),
			Actor->Location.X * QUERY_METRES_PER_UNIT, Actor->Location.Y * QUERY_METRES_PER_UNIT, GetPropagationZone(ActorZone, Actor), &Length,
			&Obstruction, nullptr, 0))
		return 1.f;
	if (Distance) *Distance = Length * 100.f;
	// The path's bends are its one loss here: doors add none of their own.
	const FLOAT Factor = 1.f - Obstruction;
	return Factor < 0.f ? 0.f : Factor;
}

FLOAT UAuroAudioSubsystem::GetCachedOcclusion(AActor* A, AActor* B)
{
	if (!A || !B) return 1.f;
	for (const FAuroOcclusionCacheEntry& E : OcclusionCache)
		if ((E.A == A && E.B == B) || (E.A == B && E.B == A)) return E.Factor;
	const FLOAT Factor = GetOcclusionFactor(A->Location, B, nullptr);
	OcclusionCache.push_back({A, B, Factor, Clock});
	return Factor;
}

void UAuroAudioSubsystem::PruneOcclusionCache()
{
	std::erase_if(OcclusionCache, [this](const FAuroOcclusionCacheEntry& E) { return Clock - E.Time > UpdatePeriod; });
}

INT UAuroAudioSubsystem::AddOcclusionProbe(INT A, INT B, INT C, const FVector& First, INT D, const FVector& Second, INT E)
{
	OcclusionProbes.push_back({A, B, C, First, D, Second, E});
	return static_cast<INT>(OcclusionProbes.size()) - 1;
}

void UAuroAudioSubsystem::VerifyOcclusion()
{
	for (size_t i = 0; i < ActiveSounds.size();)
	{
		FAuroSoundRecord* R = ActiveSounds[i];
		AActor* A = R->Actor;
		if (R->ActorDeleted || !A || !(A->ActorFlags1 & AF1_SoundPlaying) || IsAudibleToPlayers(A))
		{
			++i;
			continue;
		}
		PlaySound(A, A->StopSound, 0, 0.f, 0, 0.f, 0);
		A->ActorFlags1 &= ~AF1_SoundPlaying;
		if (A->ActorFlags2 & AF2_OwnSoundClass)
		{
			++i;
			continue;
		}
		// Its other sounds stop too; each stop takes its record out, so the scan starts again.
		for (bool Stopped = true; Stopped;)
		{
			Stopped = false;
			for (const FAuroSoundRecord* Other : ActiveSounds)
				if (Other->Actor == A && Other->Sound != A->StartSound && Other->Sound != A->StopSound)
				{
					Stopped = StopSound(A, Other->Sound, 0.f, 0) != 0;
					break;
				}
		}
		i = 0;
	}
	ReapFinishedSounds();
}
