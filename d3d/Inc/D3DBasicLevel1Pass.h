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
struct FEnvironmentPassBlock;
struct FSpecularPassBlock;

namespace d3dpass
{
	struct FLevel1Material
	{
		FD3DTexture* Base = nullptr;
		// The diffuse colour scales every light and the ambient.
		FPlane Diffuse;
		FPlane Ambient;
		const std::vector<FSceneLight*>* PointLights = nullptr;
		// The projected lights, each drawn in a pass of its own before the point lights.
		const std::vector<FSceneLight*>* ProjectedLights = nullptr;
		FLOAT FacingA = 0.f, FacingB = 0.f;
		// The material has a facing level: the light positions carry FacingA + 1.
		UBOOL FacingOn = 0;
		// The primitive lies wholly past the end of a full fog: only the fog overlay shows.
		UBOOL BeyondFog = 0;
		// The viewing player asks for per-pixel lighting; the light information's lighting mode picks the form.
		UBOOL PerPixel = 0;
		INT LightingMode = 0;
		// With that request, how many point lights the multi-pass form's first pass takes (0 to 2).
		INT MultiPassMode = 0;
		// The reflection the material adds, weighed by the specular mask in the destination alpha; none without.
		const FEnvironmentPassBlock* Environment = nullptr;
		// The highlights of the specular point lights, weighed by the same mask; none without.
		const FSpecularPassBlock* SpecularLights = nullptr;
		// The specular mask's map (engine texture 1 when none) and normal texture, the mask's factor of
		// the map and its level, and the weight of the map's alpha against its red.
		FD3DTexture* SpecularMask = nullptr;
		FD3DTexture* Normal = nullptr;
		BYTE MaskMapFactor = 0, MaskLevel = 0, MaskWeight = 0;
	};

	// The point lights of one level-1 pass and the marks of the lights already drawn by this
	// call's passes (one per light of the list).
	struct FLevel1PointLights
	{
		const std::vector<FSceneLight*>* Lights = nullptr;
		std::vector<UBOOL> Drawn;
	};

	// Up to MaxLights (at most 4) undrawn lights with a positive radius into vertex c20 on (object space,
	// w = FacingA + 1 with a facing level, else 0) and pixel c0 on (colour x the diffuse, falloff); pixel
	// c(MaxLights) = ExtraColor, and with WithBlockColor pixel c(MaxLights + 1) = the diffuse; then the
	// facing draw. Returns how many lights it took.
	INT UploadPointLights(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, INT MaxLights, const FLevel1Material& M,
		FLevel1PointLights& Lights, const FLOAT ExtraColor[4], UBOOL WithBlockColor);

	// The projected lights whose alpha shadowing is AlphaShadowed, a pass each: the light's picture
	// (stage 0, projected) on the surface, coloured by the light and the diffuse; the first unshadowed
	// one also carries Ambient (then zeroed). Returns how many it drew; none without the programs.
	INT DrawProjectedLights(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FLevel1Material& M, FPlane& Ambient, UBOOL AlphaShadowed);

	// Whether the level-1 programs exist for a vertex format.
	UBOOL CanDrawBasicLevel1(const FD3DRenderInterface* RI, INT VertexFormat);
	// Whether the specular mask's and the environment pass's level-1 programs exist for a callback's vertex format.
	UBOOL CanDrawSpecularLevel1(const FD3DRenderInterface* RI, const FMaterialPassCallback* Callback);
	// The per-pixel form of the viewing player who asks for it: the lighting of the common light sets in
	// one pass by the light information's lighting mode, the base texture in it. False, drawing nothing,
	// where the mode or the format has no such form (or its programs are missing); MaskInAlpha tells
	// whether the pass left the specular mask in the destination alpha.
	UBOOL DrawPerPixelLevel1(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FLevel1Material& M, UBOOL& MaskInAlpha);
	void DrawBasicMaterialLevel1(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FLevel1Material& M);
}
