/*
 * Draws a canvas callback with the texture, blend equation and depth and alpha-test flags of its
 * canvas material. States are set from the material, the callback draws, and the states are then
 * returned to fixed defaults rather than to whatever they were on entry. The flags and blend value
 * are tested again on the way out, so they must not change during the draw.
 */
#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"

#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Texture.h"

using namespace d3d9;

namespace
{
	// Bits of CanvasFlags. The two depth bits act when absent: without them the test always passes
	// or writes are off.
	enum { CANVAS_DepthTest = 0x1, CANVAS_DepthWrite = 0x2, CANVAS_AlphaTest = 0x4 };

	// Source and target factors, looked up by the material's blend value. Entry 9, one and zero,
	// replaces the target; entry 7 multiplies it by the source colour.
	struct FCanvasBlend
	{
		DWORD Source, Destination;
	};
	// Blend equations 1-12; 0 and any other value draw without blending.
	const FCanvasBlend CanvasBlends[13] = {
		{ 0, 0 },
		{ D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA }, { D3DBLEND_ONE, D3DBLEND_ONE }, { D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR },
		{ D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR }, { D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR }, { D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCCOLOR },
		{ D3DBLEND_ZERO, D3DBLEND_SRCCOLOR }, { D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR }, { D3DBLEND_ONE, D3DBLEND_ZERO },
		{ D3DBLEND_INVSRCCOLOR, D3DBLEND_INVSRCCOLOR }, { D3DBLEND_DESTCOLOR, D3DBLEND_ONE }, { D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA },
	};
}

void FD3DRenderInterface::RenderCanvasMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	UGHX_canvas_material* Canvas = dynamic_cast<UGHX_canvas_material*>(Material);
	IDirect3DDevice9* D = Device->Direct3DDevice;
	// The cast yields null for any other kind of material, and nothing is drawn or changed.
	if (!Canvas || !Callback || !D) return;
	FD3DStateCache& Cache = Device->StateCache;
	const DWORD Flags = Canvas->CanvasFlags;

	Cache.SetVertexShader(Device->Programs.VertexA(VSA_Canvas, VTYPE_Canvas), Device->Programs.Declaration(VTYPE_Canvas));
	d3dpass::BindPassPixelShader(this, PSA_CanvasTexture, PSB_CanvasTexture);
	UTexture* Base = Cast<UTexture>(Canvas->Base);
	// A base that is missing or is not a texture falls back to engine texture 1.
	if (!Base) Base = GetEngineTexture(1);
	FD3DTexture* BaseTexture = GetMaterialTexture(Base);
	Cache.BindTexture(0, BaseTexture ? BaseTexture->GetBaseTexture() : nullptr);

	Cache.CacheRenderState(CRS_StencilEnable, 0);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	if (!(Flags & CANVAS_DepthWrite)) Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	// The comparison is loosened instead of ZEnable being cleared, since Direct3D 9 writes no
	// depth with ZEnable off and a material may ask for writes without the test.
	if (!(Flags & CANVAS_DepthTest)) Cache.CacheRenderState(CRS_ZFunc, D3DCMP_ALWAYS);
	if (Flags & CANVAS_AlphaTest)
	{
		Cache.CacheRenderState(CRS_AlphaTestEnable, 1);
		Cache.CacheRenderState(CRS_AlphaRef, Canvas->AlphaRef);
		Cache.CacheRenderState(CRS_AlphaFunc, D3DCMP_GREATER);
	}
	Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
	// As the GUI material's clamp bit: one copy of the texture, its edge texels held past its edges.
	const UBOOL Clamped = (Flags & CANVASMAT_ClampAddress) != 0;
	if (Clamped)
	{
		Cache.CacheSamplerState(0, CSS_AddressU, D3DTADDRESS_CLAMP);
		Cache.CacheSamplerState(0, CSS_AddressV, D3DTADDRESS_CLAMP);
	}
	const FLOAT Scale[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
	D->SetVertexShaderConstantF(24, Scale, 1);
	const INT Blend = Canvas->RenderValueByte;
	// Values outside 1 to 12 skip the table, so a stray byte cannot index past its 13 entries.
	const UBOOL Blended = Blend >= 1 && Blend <= 12;
	if (Blended)
	{
		Cache.CacheRenderState(CRS_SrcBlend, CanvasBlends[Blend].Source);
		Cache.CacheRenderState(CRS_DestBlend, CanvasBlends[Blend].Destination);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
	}

	Callback->Draw(this);

	if (Blended) Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	if (!(Flags & CANVAS_DepthWrite)) Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	if (!(Flags & CANVAS_DepthTest)) Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
	if (Flags & CANVAS_AlphaTest) Cache.CacheRenderState(CRS_AlphaTestEnable, 0);
	// Culling, write mask and stencil are reset without a condition because they were also set
	// without one above.
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_CW);
	Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	if (Clamped)
	{
		// Sampler state stays with the stage, not the texture, so a clamp left here would affect
		// the next texture bound to stage 0.
		Cache.CacheSamplerState(0, CSS_AddressU, D3DTADDRESS_WRAP);
		Cache.CacheSamplerState(0, CSS_AddressV, D3DTADDRESS_WRAP);
	}
}
