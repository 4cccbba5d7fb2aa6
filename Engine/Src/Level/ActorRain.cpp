// Actors getting wet under rain and drying after it: the count of the rain
// volumes over them, the wetness state and its fade, and the queued states.
#include "engine/Level/Actor.h"
#include "engine/Level/LevelInfo.h"

#include "engine/Level/ActorFlags.h"

namespace
{
	enum EWetness : BYTE
	{
		WET_Dry = 0,
		WET_Soaked = 2,
		// Wetness switched off: the actor's wetness no longer moves on its
		// own, and once it is the previous state it counts as dry.
		WET_Off = 3,
	};

	constexpr FLOAT SoakSeconds = 10.f;
	constexpr FLOAT QuickDrySeconds = 2.f;

	// The fade always runs toward full strength of the new state, from where
	// the old one had got to.
	void RestartFade(AActor& Actor, FLOAT Seconds)
	{
		Actor.WetnessFade.Init(1.f - Actor.WetnessFade.GetValue(), 1.f, Seconds, 0.f);
	}

	void MoveToState(AActor& Actor, BYTE State)
	{
		Actor.WetnessPrevious = Actor.WetnessState == WET_Off ? static_cast<BYTE>(WET_Dry) : Actor.WetnessState;
		Actor.WetnessState = State;
	}
}

void AActor::EnterRain(AActor* RainVolume)
{
	++RainVolumeCount;
	if (!HasFlag1(AF1_InRain))
	{
		ActorFlags1 |= AF1_InRain;
		if (RainVolume)
			RainVolume->RainActorEntered(this);
		else if (WetnessState != WET_Soaked)
		{
			RestartFade(*this, SoakSeconds);
			MoveToState(*this, WET_Soaked);
		}
	}
	if (RainVolume) RainVolume->RainActorInside(this);
}

void AActor::LeaveRain(AActor* RainVolume)
{
	// A leave without an enter must not push the count below the volumes
	// that still cover the actor.
	if (RainVolumeCount > 0) --RainVolumeCount;
	if (RainVolumeCount == 0 && HasFlag1(AF1_InRain))
	{
		ActorFlags1 &= ~AF1_InRain;
		const FLOAT DryTime = RainVolume ? RainVolume->GetRainDryTime() : SoakSeconds;
		if (WetnessState == WET_Soaked)
		{
			if (RainVolume)
				RainVolume->RainFadeActor(this, QuickDrySeconds);
			else
			{
				RestartFade(*this, QuickDrySeconds);
				MoveToState(*this, WET_Dry);
			}
			WetnessQueue.Empty();
			FWetnessStep Dry;
			Dry.State = WET_Dry;
			Dry.Duration = DryTime;
			WetnessQueue.AddItem(Dry);
		}
		else if (WetnessState != WET_Dry)
		{
			if (RainVolume)
				RainVolume->RainFadeActor(this, DryTime);
			else
			{
				RestartFade(*this, DryTime);
				MoveToState(*this, WET_Dry);
			}
		}
	}
	if (RainVolume) RainVolume->RainActorLeft(this);
}

void AActor::UpdateWetness(FLOAT DeltaSeconds)
{
	if (WetnessState == WET_Off || !LevelInfo || LevelInfo->IsWetnessOff()) return;
	WetnessFade.Advance(DeltaSeconds);
	if (WetnessFade.Time < WetnessFade.Duration || WetnessQueue.Num() == 0) return;
	// A queued state blends in from nothing, unlike the rain's own changes,
	// which start from where the last fade had got to.
	const FWetnessStep Next = WetnessQueue(0);
	WetnessQueue.Remove(0);
	WetnessPrevious = WetnessState;
	WetnessState = Next.State;
	WetnessFade.Init(0.f, 1.f, Next.Duration, 0.f);
}
