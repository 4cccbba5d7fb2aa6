// The rules every game shader-material pass shares: the cull mode a draw
// callback asks for, the choice between a plain pixel shader and a shader of
// the second-target path, the protection of the scene target's glow alpha,
// and the fog constants read from the current render state.
#pragma once

#include "core/Base/CoreTypes.h"

class FD3DRenderInterface;
struct FD3DRenderState;
struct FMaterialPassCallback;
class UTexTransform;
class UMaterial;
struct FSceneLight;
struct FPlane;
struct FMatrix;
class FD3DTexture;
class FD3DStateCache;

namespace d3dpass
{
	// What a material pass hands the dynamic-lights pass.
	struct FLightPassParams
	{
		// Entry of pixel table A; 50 and 77 have pairs on the second-target path.
		INT PixelShader = 0;
		FLOAT Color[3] = { 0.f, 0.f, 0.f };
		FLOAT Opacity = 1.f;
		FLOAT LightScale[3] = { 1.f, 1.f, 1.f };
		FLOAT Reserved = 0.f;
		UBOOL UseLightList = 0;
		// Set when the pass drew.
		UBOOL Drawn = 0;
		FLOAT FacingA = 0.f, FacingB = 0.f;
		// Lit even when no light of the list is uploaded.
		UBOOL ExtraLights = 0;
		UBOOL FogVariant = 0;
	};

	// The device texture of the bitmap a material draws (found under its modifiers), or of
	// engine texture Fallback when it has none.
	FD3DTexture* MaterialBitmapTexture(FD3DRenderInterface* RI, UMaterial* Material, INT Fallback);
	// The device texture of engine texture Index (none when the level has none) at Stage.
	void BindEngineTexture(FD3DRenderInterface* RI, INT Stage, INT Index);
	// The device texture of the bitmap Material draws (engine texture Fallback when none) at Stage.
	void BindMaterialTexture(FD3DRenderInterface* RI, INT Stage, UMaterial* Material, INT Fallback);
	// The minification and magnification filters of stages 0 and 1, the material's textures.
	void SetStageFilters(FD3DStateCache& Cache, DWORD Min, DWORD Mag);
	// D3DRS_CULLMODE from the callback's cull selector, mirrored views swapping the windings.
	void ApplyCallbackCull(FD3DRenderInterface* RI, const FMaterialPassCallback* Callback);
	// Plain shader PlainIndex of table A, or entry PairIndex of table B on the second-target path.
	void BindPassPixelShader(FD3DRenderInterface* RI, INT PlainIndex, INT PairIndex);
	// Keeps the destination alpha (the glow amount) while the scene-texture path is on;
	// Always protects whatever the path. The answer goes to EndAlphaProtection.
	UBOOL BeginAlphaProtection(FD3DRenderInterface* RI, UBOOL Always = 0);
	void EndAlphaProtection(FD3DRenderInterface* RI, UBOOL Protected);
	// A pass that replaces the colour and keeps the destination alpha (the glow amount): by blending
	// ONE, ZERO with the alpha kept when Blend is set, else by writing red, green and blue only.
	void ReplaceColourKeepAlpha(FD3DRenderInterface* RI, UBOOL Blend);
	// One constant register.
	inline void SetRow(FLOAT* Out, FLOAT X, FLOAT Y, FLOAT Z, FLOAT W)
	{
		Out[0] = X;
		Out[1] = Y;
		Out[2] = Z;
		Out[3] = W;
	}
	// A projected light's way as a row over the object: the light's plane (its direction through its
	// place) dotted with each row of LocalToWorld and divided by its radius, so that a point's dot
	// product with it is its distance along the light over the radius. The radius must be positive.
	void ProjectedDepthRow(const FSceneLight& Light, const FMatrix& LocalToWorld, FLOAT Out[4]);
	// Colour writes off for a depth-only draw: by blending the destination back when ByBlend (the
	// second-target path), else by the write mask.
	void ColourWritesOff(FD3DRenderInterface* RI, UBOOL ByBlend);
	// D and E of the fog ramp: D x camera depth + E is 0 at FogStart and 1 at FogEnd.
	void FogRamp(const FD3DRenderState& State, FLOAT& D, FLOAT& E);
	// D x the object-space row of camera depth, plus E in its fourth component.
	void CameraDepthRow(const FD3DRenderState& State, FLOAT D, FLOAT E, FLOAT Out[4]);
	// The camera-depth row of the fog in object space.
	void FogPlane(const FD3DRenderState& State, FLOAT Out[4]);
	// FogAmount / 255 while fog is on, else 0.
	FLOAT FogAlpha(const FD3DRenderState& State);
	// The fog overlay's noise offset in [0, 1): one value per resource generation.
	FLOAT FogNoise(INT Generation);
	// A material's texture transform, brought to the viewport's time, into texture-row slot Slot
	// (0: c12-c13, 1: c14-c15); false, with nothing loaded, without a transform.
	UBOOL LoadTextureTransform(FD3DRenderInterface* RI, UTexTransform* Transform, INT Slot);
	// The rows at rest back into a slot a pass loaded, when they are not there already.
	void RestoreTextureRows(FD3DRenderInterface* RI, INT Slot);
	// The distance-fog overlay drawn over a primitive while fog is on; blending is left on for the caller.
	void DrawFogOverlayPass(FD3DRenderInterface* RI, FMaterialPassCallback* Callback);
	// The additive pass of a primitive's dynamic point lights (at most four); blending is left on
	// for the caller. Nothing is drawn for level geometry, nor for an unlit primitive.
	void DrawDynamicLightsPass(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, FLightPassParams& Params);
	// Up to four of Count lights (those with a positive radius) into c20-c27 in object space, their
	// colours times Scale, and Value into c28; false, with nothing uploaded, when none was taken.
	UBOOL UploadCharacterDiffuseLights(FD3DRenderInterface* RI, const FSceneLight* const* Lights, INT Count, FLOAT Value, const FPlane& Scale);
	// The first four of Count lights into c126-c133: places in object space, then four times their
	// specular colours times Scale with the falloff 2/g - 0.5/g^2, g = radius / 100 (black without a
	// radius); false, with nothing uploaded, when the list is empty.
	UBOOL UploadCharacterSpecularLights(FD3DRenderInterface* RI, const FSceneLight* const* Lights, INT Count, const FPlane& Scale);
	// The fourth component of a dynamic light's register: its falloff; false for a light
	// without a positive radius, which is never uploaded.
	UBOOL DynamicLightFalloff(FLOAT Radius, FLOAT& Out);
}
