#include "d3d/D3DPassRules.h"

#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Render/MaterialPassCallback.h"

#include <cstring>

using namespace d3d9;

namespace d3dpass
{
	void ApplyCallbackCull(FD3DRenderInterface* RI, const FMaterialPassCallback* Callback)
	{
		RI->Device->StateCache.CacheCullMode(Callback ? Callback->CullMode : 0, RI->MirrorFlag);
	}

	void BindPassPixelShader(FD3DRenderInterface* RI, INT PlainIndex, INT PairIndex)
	{
		UD3DRenderDevice* Device = RI->Device;
		if (RI->IsSecondTargetActive())
			Device->StateCache.BindPixelShaderFamily(Device->Programs.PixelB(PairIndex), nullptr);
		else
			Device->StateCache.BindPixelShader(Device->Programs.PixelA(PlainIndex));
	}

	UBOOL BeginAlphaProtection(FD3DRenderInterface* RI, UBOOL Always)
	{
		if (!Always && !RI->CanUseSceneTexture()) return 0;
		FD3DStateCache& Cache = RI->Device->StateCache;
		if (RI->IsSecondTargetActive())
		{
			Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_SrcBlendAlpha, D3DBLEND_ZERO);
			Cache.CacheRenderState(CRS_DestBlendAlpha, D3DBLEND_ONE);
		}
		else
			Cache.CacheRenderState(CRS_ColorWriteEnable, 7);
		return 1;
	}

	void EndAlphaProtection(FD3DRenderInterface* RI, UBOOL Protected)
	{
		if (!Protected) return;
		FD3DStateCache& Cache = RI->Device->StateCache;
		if (RI->IsSecondTargetActive())
			Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
		else
			Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
	}

	void FogRamp(const FD3DRenderState& State, FLOAT& D, FLOAT& E)
	{
		const FLOAT Span = State.FogEnd - State.FogStart;
		if (Span > 0.0f)
		{
			D = 1.0f / Span;
			E = -State.FogStart * D;
		}
		else
		{
			D = 0.0f;
			E = 1.0f;
		}
	}

	void FogPlane(const FD3DRenderState& State, FLOAT Out[4])
	{
		FLOAT D, E;
		FogRamp(State, D, E);
		const FMatrix& L = State.LocalToWorld;
		const FMatrix& V = State.WorldToCamera;
		for (INT i = 0; i < 4; ++i)
			Out[i] = D * (L.M[i][0] * V.M[0][2] + L.M[i][1] * V.M[1][2] + L.M[i][2] * V.M[2][2] + L.M[i][3] * V.M[3][2]);
		Out[3] += E;
	}

	FLOAT FogAlpha(const FD3DRenderState& State)
	{
		return State.FogEnabled ? State.FogAmount / 255.0f : 0.0f;
	}

	FLOAT FogNoise(INT Generation)
	{
		const uint32_t Mix = 0xFFDD97C9u;
		uint32_t H = static_cast<uint32_t>(Generation);
		H = ((((H ^ 0x13BE75u) * 0x32BF27u) ^ Mix) * 0x201u ^ Mix) * 0x201u;
		const uint32_t Bits = (H & 0x7FFFFFu) | 0x3F800000u;
		FLOAT Value;
		std::memcpy(&Value, &Bits, sizeof(Value));
		return Value - 1.0f;
	}
}
