// The basic material pass below shader level 2, which has no switches: the
// lighting is added up light by light in the colour buffer, then modulated by
// the base texture at twice its value.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Plane.h"

#include <vector>

class FD3DRenderInterface;
class FD3DTexture;
struct FSceneLight;
struct FMaterialPassCallback;

namespace d3dpass
{
	struct FLevel1Material
	{
		FD3DTexture* Base = nullptr;
		// The diffuse colour scales every light and the ambient.
		FPlane Diffuse;
		FPlane Ambient;
		const std::vector<FSceneLight*>* PointLights = nullptr;
		FLOAT FacingA = 0.f, FacingB = 0.f;
	};

	// Whether the level-1 programs exist for a vertex format.
	UBOOL CanDrawBasicLevel1(const FD3DRenderInterface* RI, INT VertexFormat);
	void DrawBasicMaterialLevel1(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FLevel1Material& M);
}
