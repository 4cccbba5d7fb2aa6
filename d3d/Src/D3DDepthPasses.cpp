/*
 * Draws a callback's geometry for depth: as camera depth written to colour, as depth alone in the
 * pre-pass or a hardware shadow map, or as a shadow buffer that keeps depth as colour. The
 * SecondaryPass methods decide whether a material takes part, and UseHWShadowMaps decides between
 * the two shadow forms. The draw functions set shaders, constants and states, call Draw once, then
 * put colour writes, biases, filters and the alpha test back to fixed defaults, not to the values
 * found on entry. The shadow buffer path reads DepthPlaneValues from the render interface, so they
 * must already hold this primitive's plane.
 */
#include "d3d/D3DDepthPasses.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/ShadowSettings.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"

#include <cmath>

using namespace d3d9;

namespace
{
	// Engine textures of the depth encodings: the camera-depth ramp and the shadow-buffer ramp.
	enum { ENGINETEX_CameraDepth = 16, ENGINETEX_ShadowBuffer = 5 };

	// The result picks the pixel shader, and a caller that draws with it must switch the alpha
	// test off afterwards. Without a reference or a texture no state is touched and the geometry
	// is drawn as solid.
	UBOOL BeginAlphaTest(FD3DStateCache& Cache, const FDepthPassBlock& Block)
	{
		if (!Block.AlphaRef || !Block.AlphaTexture) return 0;
		Cache.BindTexture(0, Block.AlphaTexture);
		Cache.CacheRenderState(CRS_AlphaTestEnable, 1);
		Cache.CacheRenderState(CRS_AlphaRef, static_cast<DWORD>(Block.AlphaRef));
		// A texel equal to the reference is kept: with a reference of 128, alpha 128 passes and
		// 127 is dropped.
		Cache.CacheRenderState(CRS_AlphaFunc, D3DCMP_GREATEREQUAL);
		return 1;
	}
}

namespace d3dpass
{
	FDepthPassBlock ShadowBufferBlock(FLOAT DepthOffset, FLOAT DepthScale, FLOAT ShadowDistance)
	{
		FDepthPassBlock Block;
		// The tiny addend keeps a distance of zero from dividing by zero; at ordinary distances it
		// is lost in rounding. A scale of 2 over a distance of 1000 gives a slope of 0.002.
		const FLOAT Over = ShadowDistance + 1.1920929e-7f;
		const FLOAT Slope = Over > 0.0f ? DepthScale / Over : 0.0f;
		Block.DepthBiasValue = std::isfinite(DepthOffset) ? DepthOffset : 0.0f;
		// A large scale over a distance of zero can still overflow to infinity, which becomes no
		// slope at all.
		Block.SlopeValue = std::isfinite(Slope) ? Slope : 0.0f;
		return Block;
	}

	// Buffer counts only for the colour shadow buffer. Hardware shadow maps take the fixed biases
	// 4 and 2, which DrawDepthPass converts to the device's units.
	void DrawShadowDepth(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FDepthPassBlock& Buffer)
	{
		if (RI->Device->UseHWShadowMaps)
		{
			FDepthPassBlock Block;
			Block.DepthBiasValue = 4.0f;
			Block.SlopeValue = 2.0f;
			DrawDepthPass(RI, Callback, Block);
		}
		else
			DrawShadowBufferPass(RI, Callback, Buffer);
	}

	// PassMode 1 writes camera depth as colour and ignores the block's biases; the other modes
	// write depth alone and apply them. The alpha test of the block works in both.
	void DrawDepthPass(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FDepthPassBlock& Block)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		if (!Callback || !D) return;
		FD3DStateCache& Cache = Device->StateCache;
		const UBOOL AlphaTested = BeginAlphaTest(Cache, Block);
		const INT VertexFormat = Callback->PassKind;
		Cache.SetVertexShader(Device->Programs.VertexA(VSA_Depth, VertexFormat), Device->Programs.Declaration(VertexFormat));
		if (RI->PassMode == 1)
		{
			// Camera depth as colour: the row scaled into the ramp texture's range, nudged off its first texel.
			FLOAT Row[4];
			CameraDepthRow(RI->CurrentState, 0.0010001f, 0.0f, Row);
			// With depth scaled by 0.0010001, a depth of 0.1 comes out at about 0 and a depth of
			// 1000 at about 1.
			Row[3] -= 0.00010001f;
			D->SetVertexShaderConstantF(20, Row, 1);
			Cache.BindPixelShader(Device->Programs.PixelA(AlphaTested ? PSA_DepthColourAlphaTested : PSA_DepthColour));
			BindEngineTexture(RI, 3, ENGINETEX_CameraDepth);
			// The mask 7 writes red, green and blue and leaves the target's alpha as it was; where
			// the shadow buffer can be used, only depth is written.
			Cache.CacheRenderState(CRS_ColorWriteEnable, RI->CanUseShadowBuffer() ? 0 : 7);
			Callback->Draw(RI);
			Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
		}
		else
		{
			const UBOOL Biased = Block.DepthBiasValue != 0.0f || Block.SlopeValue != 0.0f;
			if (Biased)
			{
				// A device without a shadow depth format yet has no scale: no offset rather than an infinite one.
				const FLOAT Bias = Device->ShadowDepthScale > 0.0f ? Block.DepthBiasValue / Device->ShadowDepthScale : 0.0f;
				// The state takes a DWORD, so the float's bits are passed unchanged. A bias of 4
				// with a scale of 16777216 would be about 0.00000024.
				Cache.CacheRenderState(CRS_DepthBias, appD3DFloatBits(Bias));
				// The slope bias grows with the width of the map: a value of 2 stays 2 at 512 and
				// becomes 4 at 1024.
				Cache.CacheRenderState(CRS_SlopeScaleDepthBias, appD3DFloatBits(Device->ShadowMapWidth / 512.0f * Block.SlopeValue));
			}
			Cache.BindPixelShader(Device->Programs.PixelA(AlphaTested ? PSA_Textured : PSA_FlatColour));
			const FLOAT Black[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
			D->SetPixelShaderConstantF(0, Black, 1);
			Cache.CacheRenderState(CRS_ColorWriteEnable, 0);
			Callback->Draw(RI);
			Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
			if (Biased)
			{
				Cache.CacheRenderState(CRS_DepthBias, 0);
				Cache.CacheRenderState(CRS_SlopeScaleDepthBias, 0);
			}
		}
		Cache.CacheRenderState(CRS_AlphaTestEnable, 0);
	}

	// Sends the depth plane in c20 and the light's biases in c21, both biases divided by 256, so a
	// depth bias of 1 arrives as 1/256.
	void DrawShadowBufferPass(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FDepthPassBlock& Block)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		if (!Callback || !D) return;
		FD3DStateCache& Cache = Device->StateCache;
		const INT VertexFormat = Callback->PassKind;
		Cache.SetVertexShader(Device->Programs.VertexA(VSA_ShadowBuffer, VertexFormat), Device->Programs.Declaration(VertexFormat));
		const FLOAT Registers[2][4] = {
			{ RI->DepthPlaneValues[0], RI->DepthPlaneValues[1], RI->DepthPlaneValues[2], RI->DepthPlaneValues[3] },
			{ RI->MaxScaleInverse, 0.0f, Block.SlopeValue / 256.0f, Block.DepthBiasValue / 256.0f },
		};
		D->SetVertexShaderConstantF(20, &Registers[0][0], 2);
		BindEngineTexture(RI, 3, ENGINETEX_ShadowBuffer);
		// Point filtering returns a single ramp texel, where blending two neighbours would give a
		// value that neither encodes. The camera depth ramp uses the same sampler and sets no
		// filter, so linear has to come back after the draw.
		Cache.CacheSamplerState(3, CSS_MinFilter, D3DTEXF_POINT);
		Cache.CacheSamplerState(3, CSS_MagFilter, D3DTEXF_POINT);
		const UBOOL AlphaTested = BeginAlphaTest(Cache, Block);
		Cache.BindPixelShader(Device->Programs.PixelA(AlphaTested ? PSA_DepthColourAlphaTested : PSA_DepthColour));
		Callback->Draw(RI);
		Cache.CacheSamplerState(3, CSS_MinFilter, D3DTEXF_LINEAR);
		Cache.CacheSamplerState(3, CSS_MagFilter, D3DTEXF_LINEAR);
		Cache.CacheRenderState(CRS_AlphaTestEnable, 0);
	}
}

UBOOL FD3DRenderInterface::SecondaryPassA(UMaterial* Material, FMaterialPassCallback* Callback)
{
	(void)Material;
	d3dpass::DrawDepthPass(this, Callback, FDepthPassBlock());
	return 1;
}

namespace
{
	// The shadow light's biases; without a light the shadow buffer draws without them.
	FDepthPassBlock CurrentShadowBufferBlock(const FShadowSettings* Light)
	{
		// Zeros are fine here: the slope becomes 0 over the small addend, which is 0.
		return Light ? d3dpass::ShadowBufferBlock(Light->DepthOffset, Light->DepthScale, Light->ShadowDistance) : d3dpass::ShadowBufferBlock(0.0f, 0.0f, 0.0f);
	}
}

UBOOL FD3DRenderInterface::SecondaryPassC(UMaterial* Material, FMaterialPassCallback* Callback)
{
	const UGHX_glow_material* Glow = Cast<UGHX_glow_material>(Material);
	// Returning 0 tells the caller that nothing was drawn; a glow that is not opaque leaves no
	// depth in either mode.
	if (!Glow || !(Glow->GlowMaterialFlags & GLOWMAT_Opaque)) return 0;
	if (RenderMode == 1)
		d3dpass::DrawShadowDepth(this, Callback, CurrentShadowBufferBlock(ShadowSettings));
	else
		d3dpass::DrawDepthPass(this, Callback, FDepthPassBlock());
	return 1;
}

UBOOL FD3DRenderInterface::SecondaryPassD(UMaterial* Material, FMaterialPassCallback* Callback)
{
	// Depth writes alone do not put glass into the shadow map.
	const UGHX_glass_material* Glass = Cast<UGHX_glass_material>(Material);
	// Outside the shadow map glass returns 0 whatever its flags, so this method adds none to the
	// depth pre-pass.
	if (!Glass || !(Glass->GlassFlags & GLASS_CastsShadow) || RenderMode != 1) return 0;
	d3dpass::DrawShadowDepth(this, Callback, CurrentShadowBufferBlock(ShadowSettings));
	return 1;
}
