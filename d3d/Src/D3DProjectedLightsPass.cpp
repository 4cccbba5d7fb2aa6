// The projected lights of the basic material below shader level 2: a pass per
// light, its picture thrown on the surface through its projection (a point
// outside the picture gets none of it), coloured by the light and the
// material's diffuse, faded along the light's way over its radius and by how
// the surface faces it. Alpha-shadowed lights draw in a call of their own.
#include "d3d/D3DBasicLevel1Pass.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DPrograms.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Scene/SceneLight.h"

using namespace d3d9;
using d3dpass::SetRow;

namespace
{
	enum
	{
		STAGE_Picture = 0,
		STAGE_Normal = 1,
		STAGE_FacingCube = 2,
		STAGE_Ramp = 3,
		ENGINETEX_Default = 1,
		ENGINETEX_NormalCube = 2,
		ENGINETEX_FacingCube = 3,
		ENGINETEX_Ramp = 6,
		VREG_Projection = 20,
		VREG_Count = 8,
		PREG_Ambient = 1,
	};

	// By vertex format 0-3 (formats above take row 0).
	const INT ProjectedRows[4] = { VSA_ProjectedLightLevelGeometry, VSA_ProjectedLight, VSA_ProjectedLightCharacter, VSA_ProjectedLight };
	const INT ProjectedPixels[4] = { PSA_ProjectedLightLevelGeometry, PSA_ProjectedLight, PSA_ProjectedLightCharacter, PSA_ProjectedLight };

}

namespace d3dpass
{
	INT DrawProjectedLights(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FLevel1Material& M, FPlane& Ambient, UBOOL AlphaShadowed)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		if (!D || !Callback || !M.ProjectedLights) return 0;
		const INT Format = Callback->PassKind;
		const INT Slot = Format >= 0 && Format <= 3 ? Format : 0;
		IDirect3DVertexShader9* Vertex = Device->Programs.VertexA(Slot == Format ? ProjectedRows[Slot] : 0, Format);
		IDirect3DPixelShader9* Pixel = Device->Programs.PixelA(Slot == Format ? ProjectedPixels[Slot] : 0);
		if (!Vertex || !Pixel) return 0;
		FD3DStateCache& Cache = Device->StateCache;
		const FD3DRenderState& S = RI->CurrentState;
		INT Drawn = 0;
		for (const FSceneLight* L : *M.ProjectedLights)
		{
			// A light without a radius has no plane to fade along.
			if (!L || !(L->Radius > 0.f) || appIsAlphaShadowed(*L) != (AlphaShadowed != 0)) continue;
			if (!Drawn)
			{
				Cache.SetVertexShader(Vertex, Device->Programs.Declaration(Format));
				Cache.BindPixelShader(Pixel);
				Cache.BindTexture(STAGE_Normal, M.Normal ? M.Normal->GetBaseTexture() : nullptr);
				BindEngineTexture(RI, STAGE_FacingCube, M.FacingOn ? ENGINETEX_FacingCube : ENGINETEX_NormalCube);
				BindEngineTexture(RI, STAGE_Ramp, ENGINETEX_Ramp);
				Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
				Cache.CacheSamplerState(STAGE_Picture, CSS_AddressU, D3DTADDRESS_BORDER);
				Cache.CacheSamplerState(STAGE_Picture, CSS_AddressV, D3DTADDRESS_BORDER);
				Cache.CacheSamplerState(STAGE_Ramp, CSS_AddressU, D3DTADDRESS_BORDER);
				Cache.CacheStageState(STAGE_Picture, CTS_TextureTransformFlags, D3DTTFF_PROJECTED);
			}
			UMaterial* Picture = L->Actor ? L->Actor->ProjectedTexture : nullptr;
			BindMaterialTexture(RI, STAGE_Picture, Picture, ENGINETEX_Default);
			FLOAT Extra[4] = { 0.f, 0.f, 0.f, 1.f };
			if (!AlphaShadowed)
			{
				SetRow(Extra, 0.5f * Ambient.X, 0.5f * Ambient.Y, 0.5f * Ambient.Z, 1.f);
				Ambient = FPlane(0.f, 0.f, 0.f, 0.f);
			}
			D->SetPixelShaderConstantF(PREG_Ambient, Extra, 1);
			// c20-c23 the projection into the object, c24 the place, c25 and c26 the colour with the
			// facing terms, c27 the light's plane in the object over its radius.
			FLOAT Rows[VREG_Count][4] = {};
			const FMatrix& P = L->CombinedLightMatrix;
			for (INT i = 0; i < 4; ++i) SetRow(Rows[i], P.M[i][0], P.M[i][1], P.M[i][2], P.M[i][3]);
			const FVector Local = S.WorldToLocal.TransformFVector(L->Location);
			SetRow(Rows[4], Local.X, Local.Y, Local.Z, 0.f);
			const FPlane Colour(L->Colour.X * M.Diffuse.X, L->Colour.Y * M.Diffuse.Y, L->Colour.Z * M.Diffuse.Z, 0.f);
			SetRow(Rows[5], Colour.X, Colour.Y, Colour.Z, M.FacingOn ? M.FacingA + 1.f : 0.f);
			SetRow(Rows[6], -M.FacingA * Colour.X, -M.FacingA * Colour.Y, -M.FacingA * Colour.Z, 5.f);
			ProjectedDepthRow(*L, S.LocalToWorld, Rows[7]);
			D->SetVertexShaderConstantF(VREG_Projection, &Rows[0][0], VREG_Count);
			RI->DrawCallbackFacing(Callback, M.FacingA, M.FacingB);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
			++Drawn;
		}
		if (Drawn) Cache.CacheStageState(STAGE_Picture, CTS_TextureTransformFlags, D3DTTFF_DISABLE);
		return Drawn;
	}
}
