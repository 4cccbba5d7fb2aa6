// The render interface around shadows and the vision modes: the shadow map's
// target, the states a shadow-receiving pass reads the map with and their
// restore, the vision overlay and projected-texture passes of the basic
// material, and the vision value that blends a material's three states.
#include "d3d/D3DDepthPasses.h"
#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/ShadowSettings.h"
#include "engine/Render/Texture.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"

#include "core/Math/Color.h"

#include <algorithm>
#include <cmath>

using namespace d3d9;

namespace
{
	// Engine textures the receivers read: the plain border texture, the shadow buffer's depth ramp,
	// the projected pass's defaults.
	enum
	{
		// Doubles as the fallback for a receiver without a shadow texture and for the base texture
		// of the vision overlay.
		ENGINETEX_ShadowBorder = 1,
		ENGINETEX_ProjectedSecond = 4,
		ENGINETEX_ShadowRamp = 5,
		ENGINETEX_ProjectedFirst = 21,
	};

	// Gives null when the renderer holds no device texture for the index. Callers bind that null
	// as it is, which leaves the stage empty.
	IDirect3DBaseTexture9* EngineTextureOf(FD3DRenderInterface* RI, INT Index)
	{
		FD3DTexture* T = RI->GetMaterialTexture(RI->GetEngineTexture(Index));
		return T ? T->GetBaseTexture() : nullptr;
	}

	// The device texture of a texture, or of engine texture Fallback when there is none.
	IDirect3DBaseTexture9* TextureOr(FD3DRenderInterface* RI, UTexture* Texture, INT Fallback)
	{
		// The fallback covers two cases: no texture given, and a texture for which the renderer
		// has no device counterpart.
		if (Texture)
			if (FD3DTexture* T = RI->GetMaterialTexture(Texture)) return T->GetBaseTexture();
		return EngineTextureOf(RI, Fallback);
	}

	// Sets whichever filter it is given, so RestorePassStates also uses it to return to linear.
	// The mip filter is not touched.
	void PointFilter(FD3DStateCache& Cache, INT Sampler, DWORD Filter)
	{
		Cache.CacheSamplerState(Sampler, CSS_MinFilter, Filter);
		Cache.CacheSamplerState(Sampler, CSS_MagFilter, Filter);
	}

	void Address(FD3DStateCache& Cache, INT Sampler, DWORD Mode)
	{
		Cache.CacheSamplerState(Sampler, CSS_AddressU, Mode);
		Cache.CacheSamplerState(Sampler, CSS_AddressV, Mode);
	}

	// The three vision bytes of a material; materials without vision states have none set.
	void VisionBytes(const UMaterial* Material, BYTE Out[3])
	{
		// Zeroed before the cast, so a failed cast leaves three defined bytes and GetVisionValue
		// comes out as 0.
		Out[0] = Out[1] = Out[2] = 0;
		if (const UGHX_basic_material* Basic = Cast<UGHX_basic_material>(const_cast<UMaterial*>(Material)))
		{
			Out[0] = Basic->LevelSwitch0;
			Out[1] = Basic->LevelSwitch1;
			Out[2] = Basic->LevelSwitch2;
		}
	}
}

void FD3DRenderInterface::BeginShadowMap()
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D) return;
	FD3DStateCache& Cache = Device->StateCache;
	// SetupShadowReceiverStates leaves the map bound at stage 1, and RestorePassStates does not
	// unbind it. Direct3D 9 does not allow a texture to be read while it is the render target, so
	// the stages are emptied before the surfaces are bound.
	for (INT Stage = 0; Stage < 4; ++Stage)
		if (Cache.BoundTexture(Stage)) Cache.BindTexture(Stage, nullptr);
	// With hardware maps this surface belongs to the depth texture the receivers sample. Otherwise
	// depth travels in the colour target, and the plain surface serves only the depth test while
	// the map is drawn.
	IDirect3DSurface9* Depth = Device->UseHWShadowMaps ? Device->ShadowDepth.Surface : Device->ShadowDepthPlainSurface;
	BindSurfaces(Device->ShadowColor.Surface, Depth);
	// A map never smaller than one texel: a light at scale 0 or below still clears and draws a valid target.
	const FLOAT Scale = ShadowSettings && std::isfinite(ShadowSettings->Scale) ? std::clamp(ShadowSettings->Scale, 0.0f, 1.0f) : 1.0f;
	// The product is cut to whole texels: scale 0.3 of 512 is 153.6 and gives 153, while scale 0
	// gives 0 and is raised to 1.
	const INT Width = std::max(1, static_cast<INT>(Scale * std::max(1, Device->ShadowMapWidth)));
	const INT Height = std::max(1, static_cast<INT>(Scale * std::max(1, Device->ShadowMapHeight)));
	SetViewport(0, 0, Width, Height);
	DWORD Flags = D3DCLEAR_ZBUFFER;
	if (!Device->UseHWShadowMaps) Flags |= D3DCLEAR_TARGET;
	// Clear fails as a whole when asked for stencil on a depth format that has none, so this flag
	// depends on the format.
	if (Device->ShadowDepthIs24Bit) Flags |= D3DCLEAR_STENCIL;
	// Clearing depth with no depth surface bound would fail and take the colour clear with it.
	// With hardware maps no flag is left in that case and the method ends here.
	if (!Depth) Flags &= ~static_cast<DWORD>(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
	if (!Flags) return;
	Cache.CommitStates();
	const D3DRECT Rect{ 0, 0, Width, Height };
	// White stands for the farthest depth. In the colour map an untouched texel decodes to 1 +
	// 1/256, and with the 0.004 offset to about 1.008, so a receiver at depth 1 still counts as
	// lit.
	D->Clear(1, &Rect, Flags, 0xFFFFFFFFu, 1.0f, 0);
}

// Stage 1 carries the shadow map, stage 2 the receiver's own shadow texture. Shader, filters and
// blending follow from two questions, hardware maps or not and shadow buffer usable or not.
// Blending itself is not switched on here, so the factors set below count only if it is already
// enabled. RestorePassStates has to follow the pass.
void FD3DRenderInterface::SetupShadowReceiverStates(const FShadowReceiver* Receiver)
{
	FD3DStateCache& Cache = Device->StateCache;
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D) return;
	// Stands in for a null receiver, so the code below can read its fields without asking again.
	const FShadowReceiver None;
	const FShadowReceiver& R = Receiver ? *Receiver : None;
	Cache.BindTexture(0, EngineTextureOf(this, ENGINETEX_ShadowBorder));
	PointFilter(Cache, 0, D3DTEXF_POINT);
	Cache.CacheSamplerState(0, CSS_AddressU, D3DTADDRESS_BORDER);
	Cache.BindTexture(2, TextureOr(this, R.ShadowTexture, ENGINETEX_ShadowBorder));
	Address(Cache, 2, D3DTADDRESS_BORDER);
	Cache.CacheStageState(2, CTS_TextureTransformFlags, D3DTTFF_PROJECTED);

	// RestorePassStates asks CanUseShadowBuffer again to decide what to undo. The answer, like
	// UseHWShadowMaps, must not change between the two calls.
	const UBOOL Usable = CanUseShadowBuffer();
	const INT Level = Device->ShaderLevel;
	// The receiver programs write alpha 1 - (1 - Lit) * Darkness: in shadow a darkness of 0.6
	// leaves 0.4. An intensity of zero or below makes the darkness 0, so alpha stays 1 even in
	// shadow.
	const FLOAT Darkness = R.Intensity > 0.0f ? R.Darkness : 0.0f;
	if (Device->UseHWShadowMaps)
	{
		if (!Usable)
			SelectPixelShader(Device->ShadowMapIsDF16 ? 2 : 1, Device->ShadowMapIsDF16 ? PSB_ShadowReceiverDF16 : PSA_ShadowReceiverHW);
		else if (Level >= 4)
			SelectPixelShader(3, Device->ShadowMapIsDF16 ? PSC_ShadowBufferDF16 : PSC_ShadowBufferHW);
		else
			SelectPixelShader(2, Device->ShadowMapIsDF16 ? PSB_ShadowBufferDF16 : PSB_ShadowBufferHW);
		const FLOAT C2[4] = { 1.0f, 1.0f, 1.0f, Darkness };
		D->SetPixelShaderConstantF(2, C2, 1);
		Cache.BindTexture(1, Device->ShadowDepth.Texture);
	}
	else
	{
		if (Usable)
			SelectPixelShader(Level >= 4 ? 3 : 2, Level >= 4 ? PSC_ShadowBufferColour : PSB_ShadowBufferColour);
		else
			SelectPixelShader(1, PSA_ShadowReceiverColour);
		const FLOAT C2[4] = { 0.0f, 0.0f, 0.0f, Darkness };
		D->SetPixelShaderConstantF(2, C2, 1);
		Cache.BindTexture(1, Device->ShadowColor.Texture);
		Cache.BindTexture(3, EngineTextureOf(this, ENGINETEX_ShadowRamp));
		PointFilter(Cache, 3, D3DTEXF_POINT);
	}
	// Mixing neighbouring depths across an edge gives a depth that belongs to neither surface.
	// Only hardware maps read through the usable shadow buffer keep the filter the sampler already
	// has.
	if (!Usable || !Device->UseHWShadowMaps) PointFilter(Cache, 1, D3DTEXF_POINT);
	Address(Cache, 1, D3DTADDRESS_BORDER);
	Cache.CacheStageState(1, CTS_TextureTransformFlags, D3DTTFF_PROJECTED);

	if (Usable)
	{
		// Colour is replaced while alpha adds to what the target holds. One pair of factors cannot
		// do both, hence the separate alpha blend.
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
		Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlendAlpha, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlendAlpha, D3DBLEND_ONE);
	}
	else
	{
		// 8 is the alpha bit of the write mask. The frame's colour is left alone, so a single
		// additive pair is enough here.
		Cache.CacheRenderState(CRS_ColorWriteEnable, 8);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
	}
	Cache.CacheRenderState(CRS_ZWriteEnable, 0);
}

// Counterpart of SetupShadowReceiverStates. It sets fixed defaults rather than the values found
// before the pass, and leaves the textures bound and the blend factors as they are.
void FD3DRenderInterface::RestorePassStates()
{
	FD3DStateCache& Cache = Device->StateCache;
	// Sampler 0 and, without hardware maps, sampler 3 go back to linear filtering and wrapping.
	if (!Device->UseHWShadowMaps) PointFilter(Cache, 3, D3DTEXF_LINEAR);
	PointFilter(Cache, 0, D3DTEXF_LINEAR);
	Address(Cache, 0, D3DTADDRESS_WRAP);
	PointFilter(Cache, 1, D3DTEXF_LINEAR);
	Address(Cache, 1, D3DTADDRESS_WRAP);
	Address(Cache, 2, D3DTADDRESS_WRAP);
	Cache.CacheStageState(1, CTS_TextureTransformFlags, D3DTTFF_DISABLE);
	Cache.CacheStageState(2, CTS_TextureTransformFlags, D3DTTFF_DISABLE);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	if (CanUseShadowBuffer())
		Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
	else
		Cache.CacheRenderState(CRS_ColorWriteEnable, 0x0F);
}

INT FD3DRenderInterface::GetVisionValue(UMaterial* Material)
{
	BYTE Bytes[3];
	VisionBytes(Material, Bytes);
	// Channels name one of three bytes and the blend runs from one to the other: out-of-range
	// values are held at the nearest, never read past the bytes.
	const INT A = std::clamp(VisionChannelA, 0, 2), B = std::clamp(VisionChannelB, 0, 2);
	// A blend that is no number counts as 0 and shows channel A alone. With bytes 200 and 100 and
	// a blend of 0.25 the value is 150 + 25 = 175. The weights add up to 1, so the result stays
	// within 0 to 255.
	const FLOAT T = std::isfinite(VisionBlend) ? std::clamp(VisionBlend, 0.0f, 1.0f) : 0.0f;
	const FLOAT Value = std::round(Bytes[A] * (1.0f - T) + Bytes[B] * T);
	return static_cast<BYTE>(static_cast<INT>(Value));
}

// Draws the material's depth with its base texture as the alpha source and the vision value as the
// alpha reference. RenderMode 1 selects the shadow map's biases. A material of another class gets
// reference 0 and the border texture.
UBOOL FD3DRenderInterface::RenderVisionOverlayPass(UMaterial* Material, FMaterialPassCallback* Callback)
{
	UGHX_basic_material* Basic = Cast<UGHX_basic_material>(Material);
	FDepthPassBlock Block;
	Block.AlphaRef = GetVisionValue(Material);
	const UBOOL Transformed = d3dpass::LoadTextureTransform(this, Basic ? Basic->BaseTransform : nullptr, 0);
	FD3DTexture* Texture = d3dpass::MaterialBitmapTexture(this, Basic ? Basic->Base : nullptr, ENGINETEX_ShadowBorder);
	Block.AlphaTexture = Texture ? Texture->GetBaseTexture() : nullptr;
	if (RenderMode == 1 && Device->UseHWShadowMaps)
	{
		Block.DepthBiasValue = 4.0f;
		Block.SlopeValue = 2.0f;
		d3dpass::DrawDepthPass(this, Callback, Block);
	}
	else if (RenderMode == 1)
	{
		const FShadowSettings None;
		const FShadowSettings& S = ShadowSettings ? *ShadowSettings : None;
		// Only the two biases are taken over. Copying the whole block would lose the alpha
		// reference and texture set above.
		const FDepthPassBlock Biases = d3dpass::ShadowBufferBlock(S.DepthOffset, S.DepthScale, S.Scale);
		Block.DepthBiasValue = Biases.DepthBiasValue;
		Block.SlopeValue = Biases.SlopeValue;
		d3dpass::DrawShadowBufferPass(this, Callback, Block);
	}
	else
		d3dpass::DrawDepthPass(this, Callback, Block);
	// The rows are put back only if a transform was loaded, and only after the draw has used them.
	if (Transformed) d3dpass::RestoreTextureRows(this, 0);
	return 1;
}

void FD3DRenderInterface::RenderProjectedTexturePass(UMaterial* Material, FMaterialPassCallback* Callback)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D || !Callback) return;
	UGHX_basic_material* Basic = Cast<UGHX_basic_material>(Material);
	FD3DStateCache& Cache = Device->StateCache;
	// Nothing has been changed before this point, so the early return above needs no restore.
	const INT SavedStencil = StencilMode;
	SetStencilMode(6);
	const INT Kind = Callback->PassKind;
	// Shader and declaration both follow from the callback's kind and must match, since the
	// declaration describes the vertices Draw submits.
	Cache.SetVertexShader(Device->Programs.VertexA(VSA_ProjectedTexture, Kind), Device->Programs.Declaration(Kind));
	if (IsSecondTargetActive())
		SelectPixelShader(2, PSB_Textured);
	else
		SelectPixelShader(1, PSA_Textured);
	d3dpass::BindMaterialTexture(this, 0, Basic ? Basic->DetailTexture1 : nullptr, ENGINETEX_ProjectedFirst);
	d3dpass::BindMaterialTexture(this, 1, Basic ? Basic->DetailTexture2 : nullptr, ENGINETEX_ProjectedSecond);
	// The vertex program reads the first transform from c12-c13 and the second from c14-c15. Each
	// result records whether that pair has to be restored after the draw.
	const UBOOL First = d3dpass::LoadTextureTransform(this, Basic ? Basic->DetailTransform1 : nullptr, 0);
	const UBOOL Second = d3dpass::LoadTextureTransform(this, Basic ? Basic->DetailTransform2 : nullptr, 1);
	// A material of another class gets white, which leaves the textures' colours unchanged when
	// multiplied.
	const FPlane Colour = Basic ? appHSVToPlane(Basic->LayerHue, Basic->LayerSaturation, Basic->LayerBrightness) : FPlane(1.0f, 1.0f, 1.0f, 1.0f);
	const FLOAT C0[4] = { Colour.X, Colour.Y, Colour.Z, Colour.W };
	D->SetPixelShaderConstantF(0, C0, 1);
	Callback->Draw(this);
	if (First) d3dpass::RestoreTextureRows(this, 0);
	if (Second) d3dpass::RestoreTextureRows(this, 1);
	SetStencilMode(SavedStencil);
}



