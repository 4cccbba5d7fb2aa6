#include "MapMirror.h"
#include "MapLayout.h"

#include "core/Object/UnObject.h"
#include "engine/Level/Level.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/Texture.h"
#include "engine/World/Model.h"

#include <cmath>

bool appPlaceFirstMapMirror(UObject* Package, ULevel* Level, FString& Error)
{
	UTexture* White = FindObject<UTexture>(Package, TEXT("DefaultWhite"));
	UGHX_reflection_material* Mirror = White && Level && Level->Model
		? ConstructObject<UGHX_reflection_material>(UGHX_reflection_material::StaticClass(), Package, FName(TEXT("RoomAMirror")))
		: nullptr;
	if (!Mirror)
	{
		Error = TEXT("the mirror's material could not be made");
		return false;
	}
	Mirror->Base = White;
	Mirror->Opacity = FirstMap::MirrorOpacity;
	Mirror->Brightness = FirstMap::MirrorBrightness;
	// No saturation: a grey silvering that leaves the reflection's colours alone.
	Mirror->Saturation = 255;
	UModel* Model = Level->Model;
	INT Changed = 0;
	for (FBspSurface& Surface : Model->Surfaces)
	{
		if (std::fabs(Surface.Plane.Y) < 0.5f || std::fabs(Surface.Plane.W + FirstMap::StepX * Surface.Plane.Y) > 1.f) continue;
		// Room B's -Y wall lies on the same plane: room A's stands short of the step.
		if (Surface.Base < 0 || Surface.Base >= Model->Points.Num() || Model->Points(Surface.Base).X > FirstMap::StepX + 1.f) continue;
		Surface.Material = Mirror;
		++Changed;
	}
	if (!Changed) Error = TEXT("room A has no wall on its -Y side for the mirror");
	return Changed != 0;
}
