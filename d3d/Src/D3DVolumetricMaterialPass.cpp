// The volumetric pass: light scattered inside the beam of the current
// shadow-casting light, added to the frame. The beam's geometry is looked up
// in the light's shadow map and its projected picture through the light's
// projection, so the scattered light stops where something shades it.
#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DWeatherPasses.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/ShadowSettings.h"
#include "engine/Render/Texture.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "core/Math/Color.h"

using namespace d3d9;

namespace
{
	enum
	{
		ENGINETEX_NoProjection = 1,
		ENGINETEX_ScatterRamp = 5,
	};

	// Row r of the transpose of M: its column r, which a point's dot product with gives that column's value.
	void ColumnRow(const FMatrix& M, INT Column, FLOAT Out[4])
	{
		for (INT i = 0; i < 4; ++i) Out[i] = M.M[i][Column];
	}
}

void appD3DVolumetricPassConstants(const UGHX_volumetric_material& M, const FShadowSettings& Light, const FMatrix& LocalToWorld,
	const FMatrix& WorldToLocal, const FMatrix& ShadowViewProjection, const FMatrix& ShadowTextureProjection, FVolumetricPassConstants& Out)
{
	Out = FVolumetricPassConstants();
	const FMatrix Projected = LocalToWorld * ShadowTextureProjection;
	for (INT r = 0; r < 4; ++r) ColumnRow(Projected, r, Out.Rows[r]);
	const FVector Way = WorldToLocal.TransformNormal(FVector(Light.LightDirection[0], Light.LightDirection[1], Light.LightDirection[2]));
	d3dpass::SetRow(Out.Rows[4], Way.X, Way.Y, Way.Z, 0.0f);
	ColumnRow(LocalToWorld * ShadowViewProjection, 2, Out.Rows[5]);
	const FPlane Tint = appHSVToPlane(M.VolumeHue, M.VolumeSaturation, M.VolumeBrightness);
	d3dpass::SetRow(Out.Rows[6], Tint.X, Tint.Y, Tint.Z, 1.0f);
}

void FD3DRenderInterface::RenderVolumetricMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	UGHX_volumetric_material* Volume = Cast<UGHX_volumetric_material>(Material);
	// Without a shadow-casting light there is no beam to scatter in: nothing is drawn or changed.
	if (!ShadowSettings || !Callback || !D || !Volume) return;
	FD3DStateCache& Cache = Device->StateCache;

	Cache.BindTexture(1, Device->ShadowColor.Texture);
	Cache.CacheSamplerState(1, CSS_MinFilter, D3DTEXF_POINT);
	Cache.CacheSamplerState(1, CSS_MagFilter, D3DTEXF_POINT);
	Cache.CacheSamplerState(1, CSS_AddressU, D3DTADDRESS_BORDER);
	Cache.CacheSamplerState(1, CSS_AddressV, D3DTADDRESS_BORDER);
	d3dpass::BindMaterialTexture(this, 2, ShadowSettings->ProjectedTexture, ENGINETEX_NoProjection);
	d3dpass::BindEngineTexture(this, 3, ENGINETEX_ScatterRamp);
	Cache.CacheSamplerState(3, CSS_MinFilter, D3DTEXF_POINT);
	Cache.CacheSamplerState(3, CSS_MagFilter, D3DTEXF_POINT);

	const INT Format = Callback->PassKind;
	Cache.SetVertexShader(Device->Programs.VertexA(VSA_Volumetric, Format), Device->Programs.Declaration(Format));
	d3dpass::BindPassPixelShader(this, PSA_Volumetric, PSB_Volumetric);
	FVolumetricPassConstants Constants;
	appD3DVolumetricPassConstants(*Volume, *ShadowSettings, CurrentState.LocalToWorld, CurrentState.WorldToLocal, ShadowViewProjection,
		ShadowTextureProjection, Constants);
	D->SetVertexShaderConstantF(20, &Constants.Rows[0][0], 7);

	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
	Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
	Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);

	Callback->Draw(this);

	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	// The shadow map's stage keeps its border: the passes that read it next expect it.
	for (const INT Sampler : { 1, 3 })
	{
		Cache.CacheSamplerState(Sampler, CSS_MinFilter, D3DTEXF_LINEAR);
		Cache.CacheSamplerState(Sampler, CSS_MagFilter, D3DTEXF_LINEAR);
	}
}
