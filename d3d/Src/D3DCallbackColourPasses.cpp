// The draws of a callback in one colour without a material: flat colour (opaque or
// translucent), wireframe and the additive overdraw count the editor's view modes use.
#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"

#include "engine/Render/MaterialPassCallback.h"

using namespace d3d9;

namespace
{
	// The plain transform of the callback's vertex format with the flat-colour program of the first table.
	void BindFlatColourPrograms(FD3DRenderInterface* RI, FMaterialPassCallback* Callback)
	{
		UD3DRenderDevice* Device = RI->Device;
		const INT VertexFormat = Callback->PassKind;
		Device->StateCache.SetVertexShader(Device->Programs.VertexA(VSA_Textured, VertexFormat), Device->Programs.Declaration(VertexFormat));
	}

	void SetColourConstant(IDirect3DDevice9* D, INT Register, FLOAT R, FLOAT G, FLOAT B, FLOAT A)
	{
		const FLOAT Row[4] = { R, G, B, A };
		D->SetPixelShaderConstantF(Register, Row, 1);
	}
}

void FD3DRenderInterface::DrawCallbackFlatColor(FMaterialPassCallback* Callback, FColor Color)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (RenderMode != 0 || !Callback || !D) return;
	FD3DStateCache& Cache = Device->StateCache;
	const UBOOL Second = IsSecondTargetActive();
	BindFlatColourPrograms(this, Callback);
	d3dpass::BindPassPixelShader(this, PSA_FlatColour, PSB_FlatColour);
	d3dpass::ApplyCallbackCull(this, Callback);
	const UBOOL Opaque = Color.A == 255 || PassMode == 1;
	if (Opaque)
	{
		if (Second)
		{
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
		}
	}
	else
	{
		Cache.CacheRenderState(CRS_ZWriteEnable, 0);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_INVSRCALPHA);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_SRCALPHA);
	}
	FLOAT C[4] = { Color.R / 255.0f, Color.G / 255.0f, Color.B / 255.0f, Color.A / 255.0f };
	if (PassMode == 1) C[0] = C[1] = C[2] = C[3] = 0.0f;
	SetColourConstant(D, 0, C[0], C[1], C[2], C[3]);
	if (Second)
	{
		SetColourConstant(D, 1, C[0] * 0.25f, C[1] * 0.25f, C[2] * 0.25f, C[3] * 0.25f);
		Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlendAlpha, D3DBLEND_ZERO);
		Cache.CacheRenderState(CRS_DestBlendAlpha, D3DBLEND_ONE);
	}
	else
		Cache.CacheRenderState(CRS_ColorWriteEnable, 7);
	Callback->Draw(this);
	if (Second)
		Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
	else
		Cache.CacheRenderState(CRS_ColorWriteEnable, 0x0F);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
}

void FD3DRenderInterface::DrawCallbackWireframe(FMaterialPassCallback* Callback, FColor Color)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (RenderMode != 0 || !Callback || !D) return;
	FD3DStateCache& Cache = Device->StateCache;
	Cache.CacheRenderState(CRS_FillMode, D3DFILL_WIREFRAME);
	BindFlatColourPrograms(this, Callback);
	Cache.BindPixelShader(Device->Programs.PixelA(PSA_FlatColour));
	SetColourConstant(D, 0, Color.R / 255.0f, Color.G / 255.0f, Color.B / 255.0f, Color.A / 255.0f);
	d3dpass::ApplyCallbackCull(this, Callback);
	Cache.CacheRenderState(CRS_ColorWriteEnable, 7);
	Callback->Draw(this);
	Cache.CacheRenderState(CRS_ColorWriteEnable, 0x0F);
	Cache.CacheRenderState(CRS_FillMode, D3DFILL_SOLID);
	Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
}

void FD3DRenderInterface::DrawCallbackOverdraw(FMaterialPassCallback* Callback)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (RenderMode != 0 || !Callback || !D) return;
	FD3DStateCache& Cache = Device->StateCache;
	Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
	Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
	Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
	d3dpass::ApplyCallbackCull(this, Callback);
	BindFlatColourPrograms(this, Callback);
	Cache.BindPixelShader(Device->Programs.PixelA(PSA_FlatColour));
	// Each layer adds one step of fifteen.
	SetColourConstant(D, 0, 15.0f / 255.0f, 15.0f / 255.0f, 15.0f / 255.0f, 1.0f);
	Callback->Draw(this);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
}
