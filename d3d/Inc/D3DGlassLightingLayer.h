// Glass's lighting layer at shader levels 2 to 4: the basic material's light
// loop over the glass's highlight lights alone, each pass added over the base
// layer with the destination alpha kept.
#pragma once

#include "engine/Render/BasicMaterialState.h"

class FD3DRenderInterface;
struct FMaterialPassCallback;
class UMaterial;

namespace d3dpass
{
	struct FGlassLighting
	{
		// The glass's state in the basic material's order (its specular brightness full, white).
		RIR_basic_material_state State = {};
		UMaterial* Normal = nullptr;
		UMaterial* RainNormal = nullptr;
		UMaterial* HeightMap = nullptr;
		BYTE HeightScale = 0;
		FLOAT RainScale = 0.f;
		FLOAT FacingA = 0.f, FacingB = 0.f;
	};

	// Whether the callback's format has programs for the layer's lights here.
	UBOOL CanDrawGlassLightingLayer(const FD3DRenderInterface* RI, const FMaterialPassCallback* Callback);
	// The passes of the highlight lights of the callback's light information (none when it holds none
	// whose actor gives a highlight); the number of passes drawn. Blending is the caller's: every pass adds.
	INT DrawGlassLightingLayer(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FGlassLighting& Glass);
}
