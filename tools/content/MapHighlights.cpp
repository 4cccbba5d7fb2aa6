#include "MapHighlights.h"
#include "MapLayout.h"

#include "core/Object/UnObject.h"
#include "engine/Level/Level.h"
#include "engine/Level/Light.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"

bool appMakeFirstMapHighlights(UObject* Package, ULevel* Level, FString& Error)
{
	// Room B's lamp is the one light past the ledge.
	ALight* Lamp = nullptr;
	for (AActor* A : Level->Actors)
		if (ALight* L = Cast<ALight>(A); L && L->Location.X > FirstMap::LedgeX) Lamp = L;
	UGHX_basic_material* Casing = FindObject<UGHX_basic_material>(Package, TEXT("CrateCasingMaterial"));
	if (!Lamp || !Casing)
	{
		Error = TEXT("room B's lamp or its crate's casing is missing for the highlights");
		return false;
	}
	Lamp->LightTermFlags |= ALight::LTF_Specular;
	// The lamp lights the casing as bright as the casing's own bytes say.
	Lamp->DiffuseBrightness = FirstMap::RoomBLampDiffuseBrightness;
	Lamp->SpecularBrightness = FirstMap::CasingSpecularBrightness;
	// The highlight reaches as far as the light: its far volume, which gives the highlights, is the whole light.
	Lamp->SpecularRadius = Lamp->LightRadius;
	Lamp->bFarShadows = 1;
	Casing->SpecularBrightness = FirstMap::CasingSpecularBrightness;
	Casing->SpecularExponentLevel = FirstMap::CasingSpecularExponent;
	// The highlight is the lamp's white.
	Casing->SpecularSaturation = 255;
	return true;
}
