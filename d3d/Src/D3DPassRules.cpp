/*
 * Gives the material passes their common device work: finding a picture or its fallback, binding
 * the pixel program for one or two colour targets, and setting cull, blend, fog and texture
 * transform state. Render states go through the device's state cache, while shader constants are
 * set on the device directly. A change that must last through a draw is undone either by a partner
 * call, as with BeginAlphaProtection and EndAlphaProtection, or by the pass itself. The fog
 * helpers build on each other: FogRamp gives slope and offset, CameraDepthRow the depth, and
 * FogPlane joins them in one row.
 */
#include "d3d/D3DPassRules.h"

#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Client/UnViewport.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/MaterialSearch.h"
#include "engine/Render/Texture.h"
#include "engine/Render/TexTransforms.h"
#include "engine/Scene/SceneLight.h"

#include <cstring>

using namespace d3d9;

namespace d3dpass
{
	// Fallback is an engine texture number, taken for a null material as well as for one with no
	// bitmap under its modifiers. Callers test the result for null and then empty the stage.
	FD3DTexture* MaterialBitmapTexture(FD3DRenderInterface* RI, UMaterial* Material, INT Fallback)
	{
		// The walk refuses modifier chains that loop, so a looping chain falls back like any other.
		UBitmapMaterial* Bitmap = Material ? FindBitmapUnderModifiers(Material) : nullptr;
		if (!Bitmap) return RI->GetMaterialTexture(RI->GetEngineTexture(Fallback));
		if (UTexture* Texture = Cast<UTexture>(Bitmap)) return RI->GetMaterialTexture(Texture);
		return RI->CacheD3DTexture(Bitmap->GetRenderInterface());
	}

	void BindEngineTexture(FD3DRenderInterface* RI, INT Stage, INT Index)
	{
		FD3DTexture* Texture = RI->GetMaterialTexture(RI->GetEngineTexture(Index));
		RI->Device->StateCache.BindTexture(Stage, Texture ? Texture->GetBaseTexture() : nullptr);
	}

	void BindMaterialTexture(FD3DRenderInterface* RI, INT Stage, UMaterial* Material, INT Fallback)
	{
		FD3DTexture* Texture = MaterialBitmapTexture(RI, Material, Fallback);
		RI->Device->StateCache.BindTexture(Stage, Texture ? Texture->GetBaseTexture() : nullptr);
	}

	void SetStageFilters(FD3DStateCache& Cache, DWORD Min, DWORD Mag)
	{
		for (INT Stage = 0; Stage < 2; ++Stage)
		{
			Cache.CacheSamplerState(Stage, CSS_MinFilter, Min);
			Cache.CacheSamplerState(Stage, CSS_MagFilter, Mag);
		}
	}

	void ApplyCallbackCull(FD3DRenderInterface* RI, const FMaterialPassCallback* Callback)
	{
		RI->Device->StateCache.CacheCullMode(Callback ? Callback->CullMode : 0, RI->MirrorFlag);
	}

	// The indexes belong to different tables: PlainIndex to PixelA for one target, PairIndex to
	// PixelB and its family for two.
	void BindPassPixelShader(FD3DRenderInterface* RI, INT PlainIndex, INT PairIndex)
	{
		UD3DRenderDevice* Device = RI->Device;
		if (RI->IsSecondTargetActive())
			Device->StateCache.BindPixelShaderFamily(Device->Programs.PixelB(PairIndex), Device->Programs.Family(PairIndex));
		else
			Device->StateCache.BindPixelShader(Device->Programs.PixelA(PlainIndex));
	}

	// With two targets the alpha is kept by the factors ZERO and ONE, which Direct3D applies only
	// while alpha blending is on. An opaque pass therefore has to enable ONE/ZERO colour blending
	// first, as RenderParticleMaterial does. With one target, mask 7 writes red, green and blue
	// but not alpha. The result must be handed to EndAlphaProtection.
	UBOOL BeginAlphaProtection(FD3DRenderInterface* RI, UBOOL Always)
	{
		if (!Always && !RI->CanUseSceneTexture()) return 0;
		FD3DStateCache& Cache = RI->Device->StateCache;
		if (RI->IsSecondTargetActive())
		{
			Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_SrcBlendAlpha, D3DBLEND_ZERO);
			Cache.CacheRenderState(CRS_DestBlendAlpha, D3DBLEND_ONE);
		}
		else
			Cache.CacheRenderState(CRS_ColorWriteEnable, 7);
		return 1;
	}

	// Asks again which kind of target is active to know what to undo, so that must not change
	// between the two calls.
	void EndAlphaProtection(FD3DRenderInterface* RI, UBOOL Protected)
	{
		if (!Protected) return;
		FD3DStateCache& Cache = RI->Device->StateCache;
		if (RI->IsSecondTargetActive())
			Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
		else
			Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
	}

	// The caller undoes this after its draw: both blend switches off if Blend was set, otherwise
	// mask 15, as RenderBasicMaterialPass does.
	void ReplaceColourKeepAlpha(FD3DRenderInterface* RI, UBOOL Blend)
	{
		FD3DStateCache& Cache = RI->Device->StateCache;
		if (!Blend)
		{
			Cache.CacheRenderState(CRS_ColorWriteEnable, 7);
			return;
		}
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
		Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlendAlpha, D3DBLEND_ZERO);
		Cache.CacheRenderState(CRS_DestBlendAlpha, D3DBLEND_ONE);
	}

	void ColourWritesOff(FD3DRenderInterface* RI, UBOOL ByBlend)
	{
		FD3DStateCache& Cache = RI->Device->StateCache;
		// Source ZERO with destination ONE leaves the target's colour as it was. Depth states are
		// untouched either way.
		if (ByBlend)
		{
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ZERO);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
		}
		else
			Cache.CacheRenderState(CRS_ColorWriteEnable, 0);
	}

	void FogRamp(const FD3DRenderState& State, FLOAT& D, FLOAT& E)
	{
		// Fog share = depth * D + E, not yet clamped. From 1000 to 5000, D is 0.00025 and E is
		// -0.25, so depth 3000 gives 0.5.
		const FLOAT Span = State.FogEnd - State.FogStart;
		if (Span > 0.0f)
		{
			D = 1.0f / Span;
			E = -State.FogStart * D;
		}
		else
		{
			// An empty or reversed range cannot be divided by; this gives full fog at every depth.
			D = 0.0f;
			E = 1.0f;
		}
	}

	void CameraDepthRow(const FD3DRenderState& State, FLOAT D, FLOAT E, FLOAT Out[4])
	{
		const FMatrix& L = State.LocalToWorld;
		const FMatrix& V = State.WorldToCamera;
		// Column 2 of LocalToWorld times WorldToCamera, so the dot product with (x, y, z, 1) is
		// the camera depth times D. E joins the last element because that one meets the 1.
		for (INT i = 0; i < 4; ++i)
			Out[i] = D * (L.M[i][0] * V.M[0][2] + L.M[i][1] * V.M[1][2] + L.M[i][2] * V.M[2][2] + L.M[i][3] * V.M[3][2]);
		Out[3] += E;
	}

	void FogPlane(const FD3DRenderState& State, FLOAT Out[4])
	{
		FLOAT D, E;
		FogRamp(State, D, E);
		CameraDepthRow(State, D, E, Out);
	}

	UBOOL LoadTextureTransform(FD3DRenderInterface* RI, UTexTransform* Transform, INT Slot)
	{
		if (!Transform) return 0;
		// Without a viewport the transform is brought to time 0. A result of 1 tells the pass to
		// call RestoreTextureRows after its draw.
		Transform->UpdateTransform(RI->Viewport ? RI->Viewport->CurrentTime : 0.0);
		// Rows updated in place keep their address: they are loaded whatever the slot held.
		RI->Device->LoadTextureRows(Slot, &Transform->Transform[0][0], 1);
		return 1;
	}

	void RestoreTextureRows(FD3DRenderInterface* RI, INT Slot)
	{
		RI->Device->LoadTextureRows(Slot, &UD3DRenderDevice::DefaultTextureRows[0][0], 0);
	}

	FLOAT FogAlpha(const FD3DRenderState& State)
	{
		return State.FogEnabled ? State.FogAmount / 255.0f : 0.0f;
	}

	void DrawFogOverlayPass(FD3DRenderInterface* RI, FMaterialPassCallback* Callback)
	{
		const FD3DRenderState& S = RI->CurrentState;
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		if (!S.FogEnabled || !Callback || !D) return;
		FD3DStateCache& Cache = Device->StateCache;
		Cache.SetVertexShader(Device->Programs.VertexA(VSA_FogOverlay, Callback->PassKind), Device->Programs.Declaration(Callback->PassKind));
		Cache.BindPixelShader(Device->Programs.PixelA(PSA_FogOverlay));
		FLOAT Registers[2][4];
		FogPlane(S, Registers[0]);
		const FLOAT Noise = FogNoise(Device->Resources.GetGeneration());
		// The noise picture repeats every 64 pixels: a screen 1280 wide gives 20 repeats.
		Registers[1][0] = Device->ScreenWidth / 64.0f;
		Registers[1][1] = Device->ScreenHeight / 64.0f;
		Registers[1][2] = Registers[1][3] = Noise;
		D->SetVertexShaderConstantF(20, &Registers[0][0], 2);
		Cache.CacheStageState(0, CTS_TextureTransformFlags, D3DTTFF_PROJECTED);
		const FLOAT Pixel[2][4] = {
			{ S.FogColor.R / 255.0f, S.FogColor.G / 255.0f, S.FogColor.B / 255.0f, S.FogAmount / 255.0f },
			{ 0.0f, 0.0f, 0.0f, S.FogExtra / 255.0f },
		};
		D->SetPixelShaderConstantF(0, &Pixel[0][0], 2);
		BindEngineTexture(RI, 0, 9);
		BindEngineTexture(RI, 3, 8);
		// Primitives carry no record of being blended already: the overlay always blends.
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_SRCALPHA);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_INVSRCALPHA);
		Callback->Draw(RI);
		// The next user of stage 0 would otherwise inherit the projected lookup.
		Cache.CacheStageState(0, CTS_TextureTransformFlags, D3DTTFF_DISABLE);
	}

	FLOAT FogNoise(INT Generation)
	{
		const uint32_t Mix = 0xFFDD97C9u;
		uint32_t H = static_cast<uint32_t>(Generation);
		// Unsigned arithmetic wraps by definition, so one generation gives the same noise offset
		// each time.
		H = ((((H ^ 0x13BE75u) * 0x32BF27u) ^ Mix) * 0x201u ^ Mix) * 0x201u;
		// The low 23 bits become the fraction of a float in [1, 2), and taking 1 away leaves [0,
		// 1). Fraction bits 0x400000 make 1.5, hence 0.5.
		const uint32_t Bits = (H & 0x7FFFFFu) | 0x3F800000u;
		FLOAT Value;
		std::memcpy(&Value, &Bits, sizeof(Value));
		return Value - 1.0f;
	}

	void ProjectedDepthRow(const FSceneLight& L, const FMatrix& LocalToWorld, FLOAT Out[4])
	{
		// The plane passes through the light across its direction. For a unit Direction the row
		// gives 0 at the light and 1 at Radius along it: 50 units ahead with radius 200 gives
		// 0.25. Radius must not be zero.
		const FPlane Plane(L.Direction, -(L.Direction | L.Location));
		for (INT i = 0; i < 4; ++i)
			Out[i] = (LocalToWorld.M[i][0] * Plane.X + LocalToWorld.M[i][1] * Plane.Y + LocalToWorld.M[i][2] * Plane.Z + LocalToWorld.M[i][3] * Plane.W) / L.Radius;
	}
}
