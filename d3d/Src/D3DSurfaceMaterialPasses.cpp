/*
 * Draws three kinds of surface material through the state cache. The unlit material binds its
 * texture, blending and tint, draws, and then queues the ordinary states again for whatever comes
 * next. Combine and state materials draw nothing themselves: they choose sub-materials, filter
 * them by the current pass and pass them back to the render interface with the same callback.
 */
#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/MaterialWalk.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/Texture.h"

#include "core/Math/Color.h"

using namespace d3d9;

namespace
{
	enum { ENGINETEX_UnlitBase = 1 };
	enum { UNLIT_Opaque = 0, UNLIT_AlphaBlend = 1, UNLIT_Additive = 2 };

	// Whether a sub-material of a combine or state material takes part in the pass at hand.
	UBOOL SubMaterialPasses(const FD3DRenderInterface* RI, UMaterial* Q)
	{
		if (!Q) return 0;
		UBOOL Passes;
		if (RI->PassMode == 11)
			Passes = Q->RenderFlag6();
		else
			Passes = (!!Q->RenderFlag4() == (RI->DrawPass == 2)) || (!!Q->RenderFlag5() == (RI->DrawPass == 1));
		return Passes && (Q->RenderFlag7() || RI->RenderMode == 0);
	}

	// Draws the sub-material in the slot when it takes part; the walk guard refuses a tree that loops.
	void DrawSubMaterial(FD3DRenderInterface* RI, UMaterial** Slot, FMaterialPassCallback* Callback)
	{
		UMaterial* Q = appSlotMaterial(Slot);
		FMaterialWalk Walk;
		if (Walk.Enter(Q) && SubMaterialPasses(RI, Q)) Q->SetOnRenderInterface(RI, Callback);
	}
}

// Sets everything up before Callback->Draw and undoes it afterwards. A material of another type,
// or a missing callback or device, draws nothing.
void FD3DRenderInterface::RenderUnlitMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	UGHX_unlit_material* Unlit = dynamic_cast<UGHX_unlit_material*>(Material);
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!Unlit || !Callback || !D) return;
	FD3DStateCache& Cache = Device->StateCache;
	d3dpass::ApplyCallbackCull(this, Callback);
	d3dpass::BindMaterialTexture(this, 0, Unlit->Base, ENGINETEX_UnlitBase);
	const UBOOL Transformed = d3dpass::LoadTextureTransform(this, Unlit->BaseTransform, 0);
	Cache.CacheSamplerState(0, CSS_MinFilter, Device->TextureMinFilter);
	Cache.CacheSamplerState(0, CSS_MagFilter, Device->TextureMagFilter);

	const INT Blend = Unlit->RenderValueByte;
	const UBOOL Blended = Blend == UNLIT_AlphaBlend || Blend == UNLIT_Additive;
	if (Blended)
	{
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_SRCALPHA);
		Cache.CacheRenderState(CRS_DestBlend, Blend == UNLIT_Additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
		// Blended surfaces still test depth but don't write it, so they don't hide what is drawn
		// behind them later.
		Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	}
	const FPlane Tint = appHSVToPlane(Unlit->Hue, Unlit->Saturation, Unlit->Brightness);
	// Opacity is scaled from 0..255 to 0..1, so 51 becomes 0.2.
	FLOAT Colour[4] = { Tint.X, Tint.Y, Tint.Z, Unlit->Opacity / 255.0f };
	UBOOL Protected = 0;
	if (CanUseSceneTexture())
	{
		// An opaque surface writes no glow.
		if (Blend == UNLIT_Opaque)
			Colour[3] = 0.0f;
		else
		{
			// Reached only for a blend value outside the three named ones. ONE and ZERO make the
			// blend write the source unchanged.
			if (IsSecondTargetActive() && !Blended)
			{
				Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
				Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
				Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
			}
			Protected = d3dpass::BeginAlphaProtection(this);
		}
	}

	// The material as stored carries no switch for the dynamic-lights form: it draws plain.
	const INT VertexFormat = Callback->PassKind;
	// Shader and declaration are chosen by the same format, since the declaration has to supply
	// the inputs the shader reads.
	Cache.SetVertexShader(Device->Programs.VertexA(VSA_Textured, VertexFormat), Device->Programs.Declaration(VertexFormat));
	d3dpass::BindPassPixelShader(this, PSA_Textured, PSB_Textured);
	// Goes straight to the device and not through the cache, so it has to come before the draw.
	D->SetPixelShaderConstantF(0, Colour, 1);
	Callback->Draw(this);
	d3dpass::DrawFogOverlayPass(this, Callback);

	// These are queued and reach the device at the next commit. Leaving them out would let the
	// blending and depth settings leak into later materials.
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
	if (Protected) d3dpass::EndAlphaProtection(this, Protected);
	Cache.CacheSamplerState(0, CSS_MinFilter, D3DTEXF_LINEAR);
	Cache.CacheSamplerState(0, CSS_MagFilter, D3DTEXF_LINEAR);
	// The texture rows are restored only if this call loaded a transform.
	if (Transformed) d3dpass::RestoreTextureRows(this, 0);
}

void FD3DRenderInterface::RenderCombineMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	UGHX_combine_material* Combine = dynamic_cast<UGHX_combine_material*>(Material);
	if (!Combine || !Callback) return;
	// Slots are drawn in array order, each with its own walk guard. The loop takes them by
	// reference so that DrawSubMaterial gets the material's own slot and not a copy.
	for (UMaterial*& Slot : Combine->Materials) DrawSubMaterial(this, &Slot, Callback);
}

void FD3DRenderInterface::RenderStateMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	UGHX_state_material* State = dynamic_cast<UGHX_state_material*>(Material);
	if (!State || !Callback) return;
	UMaterial* Q = State->GetStateMaterial(Callback);
	DrawSubMaterial(this, &Q, Callback);
}
