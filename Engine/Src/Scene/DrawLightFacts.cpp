#include "engine/Scene/DrawLightFacts.h"

#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Scene/SceneNode.h"
#include "engine/World/Model.h"

#include "core/Base/CoreGlobals.h"

namespace
{
	// The fog byte of a fog that hides everything past its end.
	constexpr BYTE FOG_Full = 255;
	// The player's view flag that keeps the fog at the eye.
	constexpr DWORD VIEW_FogAtEye = 0x2;
}

AZoneInfo* appActorZone(AActor* Actor)
{
	if (!Actor) return nullptr;
	UModel* Model = Actor->Level ? Actor->Level->Model : nullptr;
	const INT Zone = Actor->Region.ZoneNumber;
	if (Model && Zone >= 0 && Zone < Model->Zones.Num())
		if (AZoneInfo* Info = Cast<AZoneInfo>(Model->Zones(Zone).ZoneActor)) return Info;
	return Cast<AZoneInfo>(Actor->Region.Zone);
}

UBOOL appIsBeyondFog(FRenderInterface* RI, const FSceneNode* Node, const APlayerController* Player, const FSphere& Sphere)
{
	if (!RI) return 0;
	UBOOL FogOn = 0;
	FLOAT FogStart = 0.f, FogEnd = 0.f;
	BYTE FogAmount = 0, FogExtra = 0;
	FColor FogColor;
	RI->GetFogState(FogOn, FogStart, FogEnd, FogAmount, FogColor, FogExtra);
	if (!FogOn || FogAmount != FOG_Full) return 0;
	FVector ViewLocation = Node ? Node->ViewOrigin : FVector(0.f, 0.f, 0.f);
	if (Player && !GIsEditor && !Player->Base && Player->ViewTarget && Player->ViewTarget->IsPawnActor() && !(Player->ViewFlags & VIEW_FogAtEye))
		ViewLocation = Player->ViewTarget->Location;
	// Squaring a negative gap would put a primitive the eye stands in past the fog.
	const FLOAT Beyond = (ViewLocation - Sphere.Center).Size() - Sphere.W;
	return Beyond > 0.f && FogEnd * FogEnd < Beyond * Beyond;
}

void appApplyZoneFade(AZoneInfo* Zone, FPrimitiveLightInfo& Lights)
{
	if (!Zone || Zone->ZoneFade >= 255) return;
	Lights.Fade = 1.f - Zone->GetFadeRatio();
	Lights.Opacity = Zone->ZoneFade * 0.003921569f;
}
