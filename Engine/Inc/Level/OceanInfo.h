// Ocean surfaces: flat water rectangles at the actor's height that water
// traces meet.
#pragma once

#include "engine/Level/Info.h"

class UMaterial;

class AEOceanInfo : public AInfo
{
	DECLARE_CLASS(AEOceanInfo, AInfo, 0, Engine)

	// The surface spans Location.X ± HalfSizeX and Location.Y ± HalfSizeY.
	FLOAT HalfSizeX = 0.f;
	FLOAT HalfSizeY = 0.f;
	UMaterial* Material = nullptr;
};
