/*
 * Gives room B's zone a storm and a calm state, then hangs two lights on the lightning and gives
 * it a storm of its own. Both storms carry StormKey, which is what ties the zone's change to the
 * strikes. The zone comes first, and if it fails the lightning is left untouched. The zone's actor
 * and the lightning must already be in the level, and since states and lights are appended, a
 * second run would add them twice.
 */
#include "MapCoopWeather.h"

#include "MapLayout.h"
#include "MapLighting.h"
#include "MapOcclusion.h"

#include "core/Base/UnNames.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/World/Model.h"
#include "game/Zones/EZoneInfo.h"
#include "gameplay/Objects/GameLights.h"
#include "gameplay/Objects/Lightning.h"

namespace
{
	bool GiveRoomBZoneStates(ULevel* Level, FString& Error)
	{
		using namespace FirstMap;
		UModel* Model = Level->Model;
		// A missing model, an index past the zones, and a zone whose actor is not an AEZoneInfo
		// all end as null and share one error.
		AEZoneInfo* Room = Model && RoomBZone < Model->Zones.Num() ? Cast<AEZoneInfo>(Model->Zones(RoomBZone).ZoneActor) : nullptr;
		if (!Room)
		{
			Error = TEXT("room B has no zone of the game to give its weather states");
			return false;
		}
		// The room starts with the calm values, so choosing CalmKey after a storm brings back the
		// starting state: the second value, for instance, goes 1, 0, 1.
		for (INT i = 0; i < 4; ++i) Room->SwitchValues[i] = CalmValues[i];
		FZoneState Storm;
		Storm.Key = StormKey;
		for (INT i = 0; i < 4; ++i) Storm.Values[i] = StormValues[i];
		Storm.Delay = StormDelay;
		Storm.EventName = FName(StormPattern);
		Storm.EventLabel = FName(StormLabel);
		FZoneState Calm;
		Calm.Key = CalmKey;
		for (INT i = 0; i < 4; ++i) Calm.Values[i] = CalmValues[i];
		Room->ZoneStates.AddItem(Storm);
		Room->ZoneStates.AddItem(Calm);
		return true;
	}

	AELightning* FindLightning(ULevel* Level)
	{
		// Takes the first lightning in actor order; a second one would get neither lights nor
		// storm.
		for (AActor* A : Level->Actors)
			if (AELightning* L = Cast<AELightning>(A)) return L;
		return nullptr;
	}

	bool GiveLightningItsStorm(ULevel* Level, FString& Error)
	{
		using namespace FirstMap;
		AELightning* Bolt = FindLightning(Level);
		if (!Bolt)
		{
			Error = TEXT("the co-operative map has no lightning to give its lights");
			return false;
		}
		for (FLOAT Side : {-1.f, 1.f})
		{
			// With the lightning at Y 0, the lights stand at Y -160 and 160, at its own height.
			AELight* Light = Cast<AELight>(
				Level->SpawnActor(AELight::StaticClass(), NAME_None, Bolt->Location + FVector(0.f, LightningLightSpread * Side, 0.f), FRotator(0, 0, 0)));
			if (!Light)
			{
				Error = TEXT("a light of the lightning found no room");
				return false;
			}
			// A cold white that lights the room only while a strike lasts: dark until the first.
			Light->ActorFlags1 |= AF1_IsLight;
			Light->LightKind = 2;
			Light->LightRadius = Light->NearRadius = Light->FarRadius = 900.f;
			Light->DiffuseBrightness = FirstMap::LampDiffuseBrightness;
			Light->LightBrightness = 80.f;
			Light->LightIntensity = 255;
			Light->LightValue = 255;
			Light->LightSaturation = 230;
			Light->LightHue = 160;
			Light->bLightOn = GLS_Off;
			Light->InitialState = GLS_On;
			// Each light goes into Lights and LightStates in the same pass, so an index means the
			// same light in both.
			Bolt->Lights.AddItem(Light);
			FLightningLightState Normal;
			Normal.Light = Light;
			Normal.State = GLS_On;
			Bolt->LightStates.AddItem(Normal);
		}
		Bolt->LightningFlags |= LTF_FlashLights;
		// The lightning gets an entry for StormKey only, while the zone has one for CalmKey too.
		// Keep each minimum at or below its maximum; the longest flash, 0.3, stays far under the
		// shortest interval, 4.
		FLightningState Storm;
		Storm.Key = StormKey;
		Storm.MinInterval = 4.f;
		Storm.MaxInterval = 9.f;
		Storm.InitialDelay = 1.f;
		Storm.MinFlash = 0.1f;
		Storm.MaxFlash = 0.3f;
		Storm.OnDelay = 0.05f;
		Bolt->States.AddItem(Storm);
		return true;
	}
}

bool appPlaceCoopMapWeather(UObject* Package, ULevel* Level, FString& Error)
{
	(void)Package;
	if (!Level)
	{
		Error = TEXT("no level to give room B its weather");
		return false;
	}
	return GiveRoomBZoneStates(Level, Error) && GiveLightningItsStorm(Level, Error);
}
