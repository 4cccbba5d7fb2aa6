#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Texture.h"

using namespace d3d9;

namespace
{
	// The plain pass's stand-in picture; the engine-texture table answers it with its next entry.
	enum { ENGINETEX_PlainPass = 21 };
}

void FD3DRenderInterface::RenderBasicMaterialPass(FMaterialPassCallback* Callback, UMaterial* Material)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!Callback || !D || RenderMode != 0) return;
	FD3DStateCache& Cache = Device->StateCache;
	FD3DTexture* Texture = d3dpass::MaterialBitmapTexture(this, Material, ENGINETEX_PlainPass);

	d3dpass::BindPassPixelShader(this, PSA_Textured, PSB_Textured);
	// The depth pre-pass draws black with no glow through the same shader.
	const FLOAT Scale = PassMode == 1 ? 0.0f : 1.0f;
	const FLOAT Colour[4] = { Scale, Scale, Scale, Scale };
	D->SetPixelShaderConstantF(0, Colour, 1);
	const INT VertexFormat = Callback->PassKind;
	Cache.SetVertexShader(Device->Programs.VertexA(VSA_Textured, VertexFormat), Device->Programs.Declaration(VertexFormat));
	Cache.BindTexture(0, Texture ? Texture->GetBaseTexture() : nullptr);
	d3dpass::ApplyCallbackCull(this, Callback);

	// The colour is replaced and the destination alpha (the glow amount) kept.
	const UBOOL SecondTarget = IsSecondTargetActive();
	d3dpass::ReplaceColourKeepAlpha(this, SecondTarget);

	Callback->Draw(this);

	if (SecondTarget)
	{
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
	}
	else
		Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
}
