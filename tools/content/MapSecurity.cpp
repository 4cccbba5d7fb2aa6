#include "MapSecurity.h"

#include "MapLighting.h"
#include "MapStaticMeshes.h"

#include "core/Math/Color.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/LeafLightLists.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Objects/GameLights.h"
#include "gameplay/Objects/SecurityCamera.h"

namespace
{
	// One shot puts the lamp out.
	constexpr INT LampHitPoints = 1;

	bool PlaceLamp(UObject* Package, ULevel* Level, FString& Error)
	{
		using namespace FirstMap;
		UStaticMesh* Shade = appBuildBoxMesh(Package, TEXT("CorridorLampShade"), CorridorLampHalfSize, FColor(230, 220, 170, 255), Error);
		if (!Shade) return false;
		AELight* Light = Cast<AELight>(Level->SpawnActor(AELight::StaticClass(), NAME_None, CorridorLampAt - FVector(0.f, 0.f, CorridorLightDrop), FRotator(0, 0, 0)));
		AEGameplayObjectLight* Lamp =
			Light ? Cast<AEGameplayObjectLight>(Level->SpawnActor(AEGameplayObjectLight::StaticClass(), NAME_None, CorridorLampAt, FRotator(0, 0, 0))) : nullptr;
		if (!Lamp)
		{
			Error = TEXT("the corridor's lamp or its light found no room");
			return false;
		}
		// Static, so the leaves list it and the light figure at a pawn reads it; it
		// is asked whether it is lit each time, so putting it out takes its share away.
		Light->ActorFlags1 |= AF1_IsLight | AF1_Static;
		Light->LightKind = 2;
		Light->LightRadius = CorridorLightRadius;
		// Lit as the map's other lamps are: meshes and characters take it wherever it reaches.
		Light->NearRadius = Light->FarRadius = CorridorLightRadius;
		Light->DiffuseBrightness = LampDiffuseBrightness;
		Light->LightBrightness = CorridorLightBrightness;
		Light->LightIntensity = 255;
		Light->LightValue = 255;
		Light->bLightOn = 1;
		Lamp->SetStaticMesh(Shade);
		Lamp->DrawType = DrawAsStaticMesh;
		// It takes the shots that meet it.
		Lamp->SetCollisionSize(CorridorLampHalfSize.X, CorridorLampHalfSize.Z);
		Lamp->SetCollision(1);
		Lamp->DamageFlags |= GDF_Destructible;
		Lamp->HitPoints = Lamp->InitialHitPoints = LampHitPoints;
		FControlledLight Controlled;
		Controlled.Light = Light;
		Lamp->ControlledLights.AddItem(Controlled);
		return true;
	}

	bool PlaceCamera(UObject* Package, ULevel* Level, FString& Error)
	{
		using namespace FirstMap;
		UStaticMesh* Body = appBuildBoxMesh(Package, TEXT("SecurityCameraBody"), FVector(14.f, 6.f, 6.f), FColor(60, 60, 66, 255), Error);
		if (!Body) return false;
		AEBaseCam* Camera = Cast<AEBaseCam>(
			Level->SpawnActor(AEBaseCam::StaticClass(), NAME_None, SecurityCameraAt, FRotator(SecurityCameraPitch, SecurityCameraYaw, 0)));
		if (!Camera)
		{
			Error = TEXT("the security camera found no room");
			return false;
		}
		Camera->SetStaticMesh(Body);
		Camera->DrawType = DrawAsStaticMesh;
		Camera->SweepAngle = 70;
		Camera->SweepPeriod = 8;
		Camera->TurnRate = 8192;
		Camera->FieldOfView = 40.f;
		Camera->SightRange = SecurityCameraSight;
		Camera->DetectionKind = SENSORDET_Visibility;
		Camera->DetectionThreshold = 10.f;
		Camera->AlarmDelay = 1.5f;
		Camera->DetectOptions = SENSORDET_Enabled;
		Camera->SensorState = SENSOR_Sweeping;
		// It watches over room B: whom it follows long enough raises that zone's alarm.
		for (AActor* A : Level->Actors)
			if (AEAIZone* Zone = Cast<AEAIZone>(A))
			{
				Camera->InteractionZone = Zone;
				break;
			}
		if (!Camera->InteractionZone)
		{
			Error = TEXT("the security camera has no AI zone to raise the alarm of");
			return false;
		}
		return true;
	}
}

bool appPlaceFirstMapSecurity(UObject* Package, ULevel* Level, FString& Error)
{
	if (!Level)
	{
		Error = TEXT("no level to place the security in");
		return false;
	}
	if (!PlaceLamp(Package, Level, Error) || !PlaceCamera(Package, Level, Error)) return false;
	// The leaves were told of the map's lights before the lamp's came.
	if (appBuildLeafLightLists(*Level) == 0)
	{
		Error = TEXT("the map's lights reach no leaf");
		return false;
	}
	return true;
}
