#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"

#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Texture.h"

using namespace d3d9;

namespace
{
	enum { PARTICLE_DepthTest = 0x1, PARTICLE_DepthWrite = 0x2 };
	// The engine texture a particle material without a picture of its own draws.
	enum { ENGINETEX_ParticleBase = 1 };

	struct FParticleBlend
	{
		DWORD Source, Destination;
		UBOOL AlphaTest;
	};
	// Blend kinds 1-5; 0 and any other value draw without blending.
	const FParticleBlend ParticleBlends[6] = {
		{ 0, 0, 0 },
		{ D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1 },
		{ D3DBLEND_ONE, D3DBLEND_ONE, 1 },
		{ D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, 0 },
		{ D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0 },
		{ D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, 0 },
	};
}

void FD3DRenderInterface::RenderParticleMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!Callback || !D || RenderMode != 0) return;
	UGHX_particle_material* Particle = dynamic_cast<UGHX_particle_material*>(Material);
	const INT VertexFormat = Callback->PassKind;
	// Particle materials on other geometry (a static mesh) draw as any plain material.
	if (!Particle || (VertexFormat != VTYPE_Sprite && VertexFormat != VTYPE_SpriteTangent))
	{
		RenderBasicMaterialPass(Callback, nullptr);
		return;
	}
	FD3DStateCache& Cache = Device->StateCache;
	const DWORD Flags = Particle->ParticleFlags;
	Cache.CacheRenderState(CRS_ZWriteEnable, (Flags & PARTICLE_DepthWrite) ? 1 : 0);
	Cache.CacheRenderState(CRS_ZFunc, (Flags & PARTICLE_DepthTest) ? D3DCMP_LESSEQUAL : D3DCMP_ALWAYS);

	Cache.SetVertexShader(Device->Programs.VertexA(VSA_Particle, VertexFormat), Device->Programs.Declaration(VertexFormat));
	d3dpass::BindPassPixelShader(this, PSA_Particle, PSB_Particle);
	d3dpass::BindMaterialTexture(this, 0, Particle->Base, ENGINETEX_ParticleBase);

	const INT Blend = Particle->RenderValueByte;
	const UBOOL Blended = Blend >= 1 && Blend <= 5;
	if (Blended)
	{
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, ParticleBlends[Blend].Source);
		Cache.CacheRenderState(CRS_DestBlend, ParticleBlends[Blend].Destination);
		if (ParticleBlends[Blend].AlphaTest)
		{
			Cache.CacheRenderState(CRS_AlphaTestEnable, 1);
			Cache.CacheRenderState(CRS_AlphaFunc, D3DCMP_GREATER);
			Cache.CacheRenderState(CRS_AlphaRef, 0);
		}
	}
	const FLOAT K = Particle->Brightness;
	const FLOAT Scale[4] = { K, K, K, 1.0f };
	D->SetVertexShaderConstantF(22, Scale, 1);
	d3dpass::ApplyCallbackCull(this, Callback);

	Callback->Draw(this);

	Cache.CacheRenderState(CRS_CullMode, MirrorFlag ? D3DCULL_CCW : D3DCULL_CW);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	Cache.CacheRenderState(CRS_AlphaTestEnable, 0);
}
