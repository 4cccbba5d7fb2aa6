// The sounds an actor's animation asks for through its sound notifies: the
// noise they make for the AI pawns, and the sounds that end with the
// animation that started them.
#include "audio/AuroAudioSubsystem.h"

#include "engine/Level/Actor.h"
#include "engine/Mesh/Mesh.h"

#include <algorithm>

namespace
{
	// A linked sound fades out over a quarter second on the smooth curve.
	constexpr FLOAT LinkedStopFade = 0.25f;
	constexpr INT LinkedStopCurve = 7;
}

UBOOL UAuroAudioSubsystem::PlayNotifySound(AActor* Owner, USound* Sound, FLOAT PlayParam, BYTE NoiseSwitch, FLOAT NoiseAmount,
	UBOOL bBindToAnim, INT Channel, FName Sequence)
{
	(void)PlayParam;
	return PlaySoundWithNoise(Owner, Sound, 0, NoiseSwitch, NoiseAmount, bBindToAnim, Channel, Sequence);
}

FLOAT UAuroAudioSubsystem::NoiseRadiusOfLevel(FLOAT Level)
{
	if (Level <= 40.f) return Level * 5.f;
	if (Level <= 80.f) return Level * 10.f;
	return Level * 20.f;
}

UBOOL UAuroAudioSubsystem::PlaySoundWithNoise(AActor* Actor, USound* Sound, BYTE Kind, BYTE NoiseType, FLOAT NoiseLevel,
	UBOOL bLinkToAnim, INT Channel, FName Sequence)
{
	if (!Actor || !Sound) return 0;
	// A sound bound to the animation plays once however often the loop passes its notify.
	if (bLinkToAnim && IsPlaying(Actor, Sound)) return 0;
	UBOOL bPlayed;
	if (NoiseType)
	{
		bPlayed = PlaySound(Actor, Sound, Kind, 0.f, 0, NoiseLevel, 0);
		Actor->MakeNoise(NoiseRadiusOfLevel(NoiseLevel), NoiseType, Actor->Location, nullptr, FVector(0, 0, 0), 0, 0);
	}
	else
		bPlayed = PlaySound(Actor, Sound, Kind, 0.f, 0, 0.f, 0);
	if (bLinkToAnim && bPlayed && Actor->MeshInstance)
	{
		FAuroAnimLinkedSound Linked;
		Linked.Actor = Actor;
		Linked.Sound = Sound;
		Linked.Channel = Channel;
		Linked.Instance = Actor->MeshInstance;
		Linked.Sequence = Sequence;
		AnimLinkedSounds.push_back(Linked);
	}
	return bPlayed;
}

void UAuroAudioSubsystem::CheckAnimLinkedSounds()
{
	for (size_t i = 0; i < AnimLinkedSounds.size();)
	{
		const FAuroAnimLinkedSound L = AnimLinkedSounds[i];
		UMeshInstance* Now = L.Actor->MeshInstance;
		const UBOOL bSameAnimation = Now && Now == L.Instance && Now->GetChannelSequence(L.Channel) == L.Sequence && Now->IsAnimating(L.Channel);
		if (bSameAnimation)
		{
			++i;
			continue;
		}
		AnimLinkedSounds.erase(AnimLinkedSounds.begin() + static_cast<std::ptrdiff_t>(i));
		StopSound(L.Actor, L.Sound, LinkedStopFade, LinkedStopCurve);
	}
}

void UAuroAudioSubsystem::ForgetAnimLinkedSounds(AActor* Actor)
{
	AnimLinkedSounds.erase(std::remove_if(AnimLinkedSounds.begin(), AnimLinkedSounds.end(),
							   [Actor](const FAuroAnimLinkedSound& L) { return !Actor || L.Actor == Actor; }),
		AnimLinkedSounds.end());
}
