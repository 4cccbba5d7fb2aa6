// The reflecting surface: marked in the stencil while the scene lays out a
// mirror (pass mode 9), drawn over its reflection (pass mode 10) as its base
// layer, the lights that shine on mirrors and an alpha of 0 that keeps the
// glow off it, and drawn as its base layer in every other pass unless it is
// the primitive whose reflection is being drawn.
#include "d3d/D3DBSPMaterialPass.h"
#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Scene/SceneLight.h"

#include "core/Math/Color.h"

using namespace d3d9;
using d3dpass::SetRow;

namespace
{
	enum
	{
		PASSMODE_MarkMirror = 9,
		PASSMODE_OverReflection = 10,
		// Engine textures the surface falls back on, and the cube of the point lights' falloff.
		ENGINETEX_None = 0,
		ENGINETEX_Base = 1,
		ENGINETEX_Mask = 11,
		ENGINETEX_LightCube = 2,
		// Programs: the plain row and the depth row of the marking, the surface's layers, its lights.
		VSA_MirrorMark = 35,
		VSA_MirrorDepth = 32,
		VSA_MirrorSurface = 77,
		VSA_MirrorPointLight = 95,
		VSA_MirrorProjectedLight = 96,
		PSA_MirrorSurface = 20,
		PSB_MirrorSurface = 11,
		PSA_MirrorCoverage = 44,
		PSB_MirrorCoverage = 38,
		PSA_MirrorPointLight = 75,
		PSB_MirrorPointLight = 28,
		PSA_MirrorProjectedLight = 76,
		PSB_MirrorProjectedLight = 29,
		PSB_MirrorAlpha = 36,
	};

	void SetFilters(FD3DRenderInterface* RI, DWORD Min, DWORD Mag)
	{
		FD3DStateCache& Cache = RI->Device->StateCache;
		for (INT Stage = 0; Stage < 3; ++Stage)
		{
			Cache.CacheSamplerState(Stage, CSS_MinFilter, Min);
			Cache.CacheSamplerState(Stage, CSS_MagFilter, Mag);
		}
	}

	// Stages 0-2: the base, the clean mask (none without dirt) and the dirt; the base transform in c14-c15.
	UBOOL BindLayers(FD3DRenderInterface* RI, UGHX_reflection_material* M)
	{
		d3dpass::BindMaterialTexture(RI, 0, M->Base, ENGINETEX_Base);
		if (M->Dirt)
			d3dpass::BindMaterialTexture(RI, 1, M->CleanMask, ENGINETEX_Mask);
		else
			d3dpass::BindEngineTexture(RI, 1, ENGINETEX_None);
		d3dpass::BindMaterialTexture(RI, 2, M->Dirt, ENGINETEX_None);
		const UBOOL Transformed = d3dpass::LoadTextureTransform(RI, M->BaseTransform, 1);
		SetFilters(RI, RI->Device->TextureMinFilter, RI->Device->TextureMagFilter);
		return Transformed;
	}

	FPlane SurfaceColour(const UGHX_reflection_material* M)
	{
		const FPlane C = appHSVToPlane(M->Hue, M->Saturation, M->Brightness);
		return FPlane(C.X, C.Y, C.Z, M->Opacity / 255.f);
	}

	void DrawBase(FD3DRenderInterface* RI, UGHX_reflection_material* M, FMaterialPassCallback* Callback)
	{
		UD3DRenderDevice* Device = RI->Device;
		d3dpass::BindLevelGeometryLightMap(RI, static_cast<const FPrimitiveLightInfo*>(Callback->PassData), 3);
		const UBOOL Transformed = BindLayers(RI, M);
		const INT Kind = Callback->PassKind;
		Device->StateCache.SetVertexShader(Device->Programs.VertexA(VSA_MirrorSurface, Kind), Device->Programs.Declaration(Kind));
		d3dpass::BindPassPixelShader(RI, PSA_MirrorSurface, PSB_MirrorSurface);
		const FPlane C = SurfaceColour(M);
		const FLOAT C0[4] = { C.X, C.Y, C.Z, C.W };
		Device->Direct3DDevice->SetPixelShaderConstantF(0, C0, 1);
		Callback->Draw(RI);
		SetFilters(RI, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
		if (Transformed) d3dpass::RestoreTextureRows(RI, 1);
	}

	// Only the alpha is written: by blending the colour back on the second-target path (the alpha
	// replaced), else by the write mask.
	void AlphaOnlyWrites(FD3DRenderInterface* RI, UBOOL SecondTarget)
	{
		FD3DStateCache& Cache = RI->Device->StateCache;
		if (SecondTarget)
		{
			d3dpass::ColourWritesOff(RI, 1);
			Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_SrcBlendAlpha, D3DBLEND_ONE);
			Cache.CacheRenderState(CRS_DestBlendAlpha, D3DBLEND_ZERO);
		}
		else
		{
			Cache.CacheRenderState(CRS_ColorWriteEnable, 8);
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		}
	}

	UBOOL LightsMirrors(const FSceneLight* L) { return L && L->Actor && (L->Actor->ReflectionFlags & ALight::LRF_LightsMirrors); }

	// The lights of the surface's light information that shine on mirrors, additively over the
	// coverage written first into alpha; false when none took part.
	UBOOL DrawLights(FD3DRenderInterface* RI, UGHX_reflection_material* M, FMaterialPassCallback* Callback)
	{
		const FPrimitiveLightInfo* Info = static_cast<const FPrimitiveLightInfo*>(Callback->PassData);
		if (!Info) return 0;
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		FD3DStateCache& Cache = Device->StateCache;
		const INT Kind = Callback->PassKind;
		const UBOOL SecondTarget = RI->IsSecondTargetActive();
		const FPlane P = SurfaceColour(M);
		UBOOL Started = 0, Transformed = 0, ProjectedDrawn = 0;
		auto Start = [&]() {
			if (Started) return;
			Started = 1;
			d3dpass::BindLevelGeometryLightMap(RI, Info, 3);
			AlphaOnlyWrites(RI, SecondTarget);
			Cache.SetVertexShader(Device->Programs.VertexA(VSA_MirrorSurface, Kind), Device->Programs.Declaration(Kind));
			d3dpass::BindPassPixelShader(RI, PSA_MirrorCoverage, PSB_MirrorCoverage);
			const FLOAT Coverage[2][4] = { { 0.f, 0.f, 0.f, 1.f }, { 0.f, 0.f, 0.f, 0.f } };
			D->SetPixelShaderConstantF(0, &Coverage[0][0], 2);
			Callback->Draw(RI);
			if (SecondTarget)
			{
				Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
				Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
			}
			else
				Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
			Transformed = BindLayers(RI, M);
		};
		const FLOAT Colour[4] = { P.X, P.Y, P.Z, P.W };
		UBOOL PointsBegun = 0;
		for (const FSceneLight* L : Info->ListC)
		{
			// A light without a radius has no falloff to upload.
			if (!LightsMirrors(L) || !(L->Radius > 0.f)) continue;
			Start();
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
			if (!PointsBegun)
			{
				PointsBegun = 1;
				d3dpass::BindEngineTexture(RI, 3, ENGINETEX_LightCube);
				Cache.SetVertexShader(Device->Programs.VertexA(VSA_MirrorPointLight, Kind), Device->Programs.Declaration(Kind));
				d3dpass::BindPassPixelShader(RI, PSA_MirrorPointLight, PSB_MirrorPointLight);
			}
			FLOAT Place[4];
			SetRow(Place, L->Location.X, L->Location.Y, L->Location.Z, 0.f);
			D->SetVertexShaderConstantF(21, Place, 1);
			const FLOAT B = 100.f / L->Radius;
			FLOAT Pixel[2][4];
			SetRow(Pixel[0], Colour[0], Colour[1], Colour[2], Colour[3]);
			SetRow(Pixel[1], L->Colour.X, L->Colour.Y, L->Colour.Z, -0.5f * B * (B / 2.f + 2.f));
			D->SetPixelShaderConstantF(0, &Pixel[0][0], 2);
			Callback->Draw(RI);
		}
		for (const FSceneLight* L : Info->ProjectedLights)
		{
			if (!LightsMirrors(L)) continue;
			Start();
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
			if (!ProjectedDrawn)
			{
				ProjectedDrawn = 1;
				Cache.SetVertexShader(Device->Programs.VertexA(VSA_MirrorProjectedLight, Kind), Device->Programs.Declaration(Kind));
				d3dpass::BindPassPixelShader(RI, PSA_MirrorProjectedLight, PSB_MirrorProjectedLight);
				D->SetPixelShaderConstantF(0, Colour, 1);
				Cache.CacheSamplerState(3, CSS_AddressU, D3DTADDRESS_BORDER);
				Cache.CacheSamplerState(3, CSS_AddressV, D3DTADDRESS_BORDER);
				Cache.CacheStageState(3, CTS_TextureTransformFlags, D3DTTFF_PROJECTED);
			}
			d3dpass::BindMaterialTexture(RI, 3, L->Actor->ProjectedTexture, ENGINETEX_Base);
			FLOAT Rows[8][4] = {};
			SetRow(Rows[2], L->Colour.X, L->Colour.Y, L->Colour.Z, 0.f);
			SetRow(Rows[3], L->Direction.X, L->Direction.Y, L->Direction.Z, 0.f);
			const FMatrix& Projection = L->CombinedLightMatrix;
			for (INT i = 0; i < 4; ++i) SetRow(Rows[4 + i], Projection.M[i][0], Projection.M[i][1], Projection.M[i][2], Projection.M[i][3]);
			D->SetVertexShaderConstantF(20, &Rows[0][0], 8);
			Callback->Draw(RI);
		}
		if (!Started) return 0;
		if (Transformed) d3dpass::RestoreTextureRows(RI, 1);
		SetFilters(RI, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
		if (ProjectedDrawn)
		{
			Cache.CacheSamplerState(3, CSS_AddressU, D3DTADDRESS_CLAMP);
			Cache.CacheSamplerState(3, CSS_AddressV, D3DTADDRESS_CLAMP);
			Cache.CacheStageState(3, CTS_TextureTransformFlags, D3DTTFF_DISABLE);
		}
		return 1;
	}

	void MarkMirror(FD3DRenderInterface* RI, FMaterialPassCallback* Callback)
	{
		UD3DRenderDevice* Device = RI->Device;
		FD3DStateCache& Cache = Device->StateCache;
		const UBOOL SecondTarget = RI->IsSecondTargetActive();
		const INT Kind = Callback->PassKind;
		RI->SetStencilMode(7);
		Cache.CacheRenderState(CRS_ZWriteEnable, 0);
		d3dpass::ColourWritesOff(RI, SecondTarget);
		Cache.SetVertexShader(Device->Programs.VertexA(VSA_MirrorMark, Kind), Device->Programs.Declaration(Kind));
		Cache.BindPixelShader(Device->Programs.PixelA(PSA_FlatColour));
		Callback->Draw(RI);
		// The second draw lays the mirror's depth over whatever stood behind it.
		RI->SetStencilMode(8);
		Cache.CacheRenderState(CRS_ZWriteEnable, 1);
		Cache.CacheRenderState(CRS_ZFunc, D3DCMP_ALWAYS);
		Cache.SetVertexShader(Device->Programs.VertexA(VSA_MirrorDepth, Kind), Device->Programs.Declaration(Kind));
		Callback->Draw(RI);
		if (SecondTarget)
		{
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
		}
		else
			Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
		Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
	}

	void DrawOverReflection(FD3DRenderInterface* RI, UGHX_reflection_material* M, FMaterialPassCallback* Callback)
	{
		UD3DRenderDevice* Device = RI->Device;
		FD3DStateCache& Cache = Device->StateCache;
		RI->SetStencilMode(9);
		Cache.CacheRenderState(CRS_ZFunc, D3DCMP_ALWAYS);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_SRCALPHA);
		DrawBase(RI, M, Callback);
		RI->SetStencilMode(10);
		Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
		DrawLights(RI, M, Callback);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		if (!RI->CanUseSceneTexture()) return;
		// The surface's alpha becomes 0: the glow passes leave the mirror alone.
		const UBOOL SecondTarget = RI->IsSecondTargetActive();
		IDirect3DDevice9* D = Device->Direct3DDevice;
		Cache.CacheRenderState(CRS_ZWriteEnable, 0);
		AlphaOnlyWrites(RI, SecondTarget);
		if (SecondTarget)
		{
			Cache.BindPixelShaderFamily(Device->Programs.PixelB(PSB_MirrorAlpha), Device->Programs.Family(PSB_MirrorAlpha));
			const FLOAT Zero[4] = { 0.f, 0.f, 0.f, 0.f };
			D->SetPixelShaderConstantF(1, Zero, 1);
		}
		else
			Cache.BindPixelShader(Device->Programs.PixelA(PSA_FlatColour));
		const INT Kind = Callback->PassKind;
		Cache.SetVertexShader(Device->Programs.VertexA(VSA_MirrorMark, Kind), Device->Programs.Declaration(Kind));
		const FLOAT Clear[4] = { 0.f, 0.f, 0.f, 0.f };
		D->SetPixelShaderConstantF(0, Clear, 1);
		Callback->Draw(RI);
		Cache.CacheRenderState(CRS_ZWriteEnable, 1);
		if (SecondTarget)
		{
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_SRCALPHA);
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
			Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
		}
		else
			Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
	}
}

void FD3DRenderInterface::RenderReflectionMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	UGHX_reflection_material* M = Cast<UGHX_reflection_material>(Material);
	if (!M || !Callback || !Device->Direct3DDevice) return;
	if (PassMode == PASSMODE_MarkMirror)
	{
		MarkMirror(this, Callback);
		return;
	}
	if (PassMode == PASSMODE_OverReflection)
	{
		DrawOverReflection(this, M, Callback);
		return;
	}
	// The mirror is not seen in its own reflection.
	if (MirrorOwner == Callback->Reserved) return;
	Device->StateCache.CacheRenderState(CRS_CullMode, MirrorFlag ? D3DCULL_CW : D3DCULL_CCW);
	DrawBase(this, M, Callback);
}
