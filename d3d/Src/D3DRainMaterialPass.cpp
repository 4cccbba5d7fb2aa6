// The rain pass: sheets of streaks added to the frame, tinted twice and
// faded with the fog, without writing depth and keeping the glow alpha.
#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DWeatherPasses.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "core/Math/Color.h"

using namespace d3d9;

namespace
{
	// Engine texture indices: the first goes along with the material's base at stage 0, the second
	// fills stage 1 when the caller's byte is clear.
	enum
	{
		ENGINETEX_Fallback = 1,
		ENGINETEX_Projected = 0,
	};
}

// Fills the rows that RenderRainMaterial uploads from c20 on, so row n lands in c(20+n). Rows 3 to
// 5 are not written here, and row 7 only while fog is enabled.
void appD3DRainPassConstants(const UGHX_rain_material& M, const FD3DRenderState& State, FRainPassConstants& Out)
{
	const FPlane First = appHSVToPlane(M.Hue, M.Saturation, M.Brightness);
	const FPlane Second = appHSVToPlane(M.Hue2, M.Saturation2, M.Brightness2);
	// Both tints go in at a quarter of their colour. The opacity byte becomes a share of 1: 51
	// gives 0.2.
	d3dpass::SetRow(Out.Rows[0], First.X * 0.25f, First.Y * 0.25f, First.Z * 0.25f, M.Opacity / 255.0f);
	d3dpass::SetRow(Out.Rows[1], Second.X * 0.25f, Second.Y * 0.25f, Second.Z * 0.25f, 0.0f);
	d3dpass::SetRow(Out.Rows[2], 1.0f, -1.0f, 0.0f, 0.0f);
	d3dpass::SetRow(Out.Rows[6], 0.0f, 1.0f, 0.0f, 0.0f);
	// Row 6 holds a scale and an offset for depth. This default (0, 1) gives 1 at any depth and
	// stands unless a real fog ramp replaces it below.
	if (State.FogEnabled)
	{
		const FLOAT Span = State.FogEnd - State.FogStart;
		// An empty ramp keeps all the rain, as without fog.
		if (Span > 0.0f)
		{
			const FLOAT D = 1.0f / Span;
			// Gives (FogEnd - depth) / Span: with fog from 100 to 500 the row is (-0.0025, 1.25),
			// so depth 100 gives 1, 300 gives 0.5 and 500 gives 0.
			d3dpass::SetRow(Out.Rows[6], -D, State.FogEnd * D, 0.0f, 0.0f);
		}
		d3dpass::CameraDepthRow(State, 1.0f, 0.0f, Out.Rows[7]);
	}
}

void FD3DRenderInterface::RenderRainMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	UGHX_rain_material* Rain = Cast<UGHX_rain_material>(Material);
	if (!Callback || !D) return;
	// Pass kind 0, or a material that fails the cast, takes the basic pass instead; this returns
	// before any state is changed, so nothing needs restoring.
	if (Callback->PassKind == 0 || !Rain)
	{
		RenderBasicMaterialPass(Callback, nullptr);
		return;
	}
	FD3DStateCache& Cache = Device->StateCache;
	d3dpass::ApplyCallbackCull(this, Callback);
	Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	d3dpass::BindMaterialTexture(this, 0, Rain->Base, ENGINETEX_Fallback);
	// A caller that sets the byte projects the bloom's smallest level (the device's small target) onto the rain.
	if (GetCallerByteE())
		Cache.BindTexture(1, Device->Small.Texture);
	else
		d3dpass::BindEngineTexture(this, 1, ENGINETEX_Projected);
	// Remembered so that the texture rows are restored after the draw only if a transform was
	// loaded.
	const UBOOL Transformed = d3dpass::LoadTextureTransform(this, Rain->BaseTransform, 0);
	Cache.CacheSamplerState(0, CSS_MinFilter, Device->TextureMinFilter);
	Cache.CacheSamplerState(0, CSS_MagFilter, Device->TextureMagFilter);
	Cache.CacheStageState(1, CTS_TextureTransformFlags, D3DTTFF_PROJECTED);
	Cache.CacheSamplerState(1, CSS_AddressU, D3DTADDRESS_CLAMP);
	Cache.CacheSamplerState(1, CSS_AddressV, D3DTADDRESS_CLAMP);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
	Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
	Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
	const UBOOL Protected = d3dpass::BeginAlphaProtection(this, 1);

	Cache.SetVertexShader(Device->Programs.VertexA(VSA_Rain, Callback->PassKind), Device->Programs.Declaration(Callback->PassKind));
	d3dpass::BindPassPixelShader(this, PSA_Rain, PSB_Rain);
	const FLOAT White[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
	D->SetPixelShaderConstantF(0, White, 1);
	FRainPassConstants Constants;
	appD3DRainPassConstants(*Rain, CurrentState, Constants);
	// Eight rows are read in one run from the first, so Rows must stay contiguous.
	D->SetVertexShaderConstantF(20, &Constants.Rows[0][0], 8);

	Callback->Draw(this);

	// The state cache is shared with the device's other passes, so the filters, projection,
	// addressing, depth writes and blending set above are put back after the draw.
	Cache.CacheSamplerState(0, CSS_MinFilter, D3DTEXF_LINEAR);
	Cache.CacheSamplerState(0, CSS_MagFilter, D3DTEXF_LINEAR);
	if (Transformed) d3dpass::RestoreTextureRows(this, 0);
	Cache.CacheStageState(1, CTS_TextureTransformFlags, D3DTTFF_DISABLE);
	Cache.CacheSamplerState(1, CSS_AddressU, D3DTADDRESS_WRAP);
	Cache.CacheSamplerState(1, CSS_AddressV, D3DTADDRESS_WRAP);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
	d3dpass::EndAlphaProtection(this, Protected);
}
