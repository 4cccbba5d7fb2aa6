#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DScreenPasses.h"

#include "engine/Client/UnViewport.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"

#include "core/System/Clock.h"

#include <cmath>

using namespace d3d9;

namespace
{
	UBOOL Usable(FLOAT V) { return std::isfinite(V); }
	FLOAT Inverse(FLOAT V) { return V != 0.0f && Usable(V) ? 1.0f / V : 0.0f; }
}

void appExposureParams(const FLOAT Set[EXPOSURE_SetValues], FLOAT E[EXPOSURE_Params])
{
	const FLOAT S2 = Set[2] < 0.0f ? 0.0f : (Set[2] > 255.0f ? 255.0f : std::floor(Set[2]));
	E[0] = Set[0];
	E[1] = Set[1];
	E[2] = -(S2 / 255.0f) * Set[1];
	// A level's ranges come from its data: an empty range maps nothing rather than dividing by it.
	const FLOAT R1 = Inverse(Set[7] - Set[6]);
	E[3] = R1;
	E[4] = -Set[6] * R1;
	E[5] = Set[4] - Set[3];
	E[6] = Set[3];
	const FLOAT R2 = Inverse(Set[9] - Set[8]);
	E[7] = R2;
	E[8] = -Set[8] * R2;
	E[9] = Set[5] - Set[4];
	E[10] = Set[4];
	E[11] = Set[8];
	E[12] = Set[10];
	E[13] = Set[11];
	E[14] = E[15] = E[16] = E[17] = 0.0f;
	if (Set[10] > 0.0f && Set[11] > 0.0f && Usable(Set[10]) && Usable(Set[11]))
	{
		const FLOAT Span = std::log2(Set[10]) - std::log2(Set[11]);
		if (Span != 0.0f)
		{
			E[14] = -1.0f / Span;
			E[15] = std::log2(Set[11]) / Span + 1.0f;
			E[16] = 1.0f / E[14];
			E[17] = -E[15] / E[14];
		}
	}
}

FLOAT appAdaptationFraction(DOUBLE Elapsed, FLOAT AdaptationTime)
{
	// No adaptation time, or a frame as long as it, jumps to the measured luminance.
	if (!(AdaptationTime > 0.0f) || !std::isfinite(AdaptationTime)) return 1.0f;
	if (!(Elapsed > 0.0)) return 0.0f;
	const DOUBLE F = Elapsed / AdaptationTime;
	return F >= 1.0 ? 1.0f : static_cast<FLOAT>(F);
}

void FD3DRenderInterface::ResetAdaptation(IDirect3DSurface9* Target, const FLOAT Value[4])
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D || !Target) return;
	IDirect3DSurface9* OldColor = nullptr;
	IDirect3DSurface9* OldDepth = nullptr;
	D3DVIEWPORT9 OldView{};
	D->GetRenderTarget(0, &OldColor);
	D->GetDepthStencilSurface(&OldDepth);
	D->GetViewport(&OldView);
	BindPassTarget(Target, nullptr, 0, 0, 1, 1);
	FD3DStateCache& Cache = Device->StateCache;
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	SelectQuad(Device->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));
	SelectPixelShader(1, PSA_AdaptationReset);
	if (IsSecondTargetActive())
	{
		const FLOAT Quarter[4] = { Value[0] / 4.0f, Value[1] / 4.0f, Value[2] / 4.0f, Value[3] / 4.0f };
		D->SetPixelShaderConstantF(1, Quarter, 1);
	}
	D->SetPixelShaderConstantF(0, Value, 1);
	const FLOAT Row[4] = { 1.0f, -1.0f, 0.0f, 1.0f };
	D->SetVertexShaderConstantF(20, Row, 1);
	DrawQuad();
	BindSurfaces(OldColor, OldDepth);
	D->SetViewport(&OldView);
	if (OldColor) OldColor->Release();
	if (OldDepth) OldDepth->Release();
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
}

const FLOAT* FD3DRenderInterface::ExposureSet(UBOOL Alternate) const
{
	const ALevelInfo* Info = ViewLevelInfo();
	return Info ? &Info->PostExposure[Alternate ? EXPOSURE_SetValues : 0] : nullptr;
}

void FD3DRenderInterface::ApplyPostProcess(UBOOL Accumulate, UBOOL AlternateExposure)
{
	UD3DRenderDevice* Dev = Device;
	if (!Dev->Direct3DDevice) return;
	const UBOOL Alternate = AlternateExposure != 0;
	const UBOOL Changed = Adaptation.Seen && Alternate != Adaptation.Alternate;
	const FLOAT* Set = ExposureSet(Alternate);
	if (Changed && Dev->UseToneMapping)
	{
		Adaptation.Repeats = Dev->NumGPUs - 1;
		if (Set)
		{
			const FLOAT Initial[4] = { Set[12], Set[12], Set[12], Set[12] };
			ResetAdaptation(Dev->AdaptedLuminance.Surface, Initial);
		}
	}
	else if (Adaptation.Repeats > 0)
	{
		// Every GPU of an alternate-frame group keeps a luminance of its own.
		--Adaptation.Repeats;
		if (Set)
		{
			const FLOAT Initial[4] = { Set[12], Set[12], Set[12], Set[12] };
			ResetAdaptation(Dev->AdaptedLuminance.Surface, Initial);
		}
	}
	if (Dev->ShaderLevel == 2 || Dev->ShaderLevel == 3)
	{
		// The two-target scene is composited by the two-target form, not built here: the
		// frame keeps the scene as it was drawn.
		SecondTargetEnabled = 0;
	}
	else
		PostProcessBasic(Accumulate, Alternate);
	Adaptation.Seen = 1;
	Adaptation.Alternate = Alternate;
}

void FD3DRenderInterface::PostProcessBasic(UBOOL Accumulate, UBOOL Alternate)
{
	UD3DRenderDevice* Dev = Device;
	IDirect3DDevice9* D = Dev->Direct3DDevice;
	// Only a scene drawn into the HDR target is post-processed.
	if (!Dev->HDRScene.Texture || !Viewport || Dev->BackBufferSurface != Dev->HDRScene.Surface) return;
	const FLOAT* Set = ExposureSet(Alternate);
	const FLOAT Neutral[EXPOSURE_SetValues] = { 1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 4.0f, 0.05f, 0.5f };
	FLOAT E[EXPOSURE_Params];
	appExposureParams(Set ? Set : Neutral, E);
	const ALevelInfo* Info = ViewLevelInfo();
	const FLOAT G = Info ? Info->PostBloomGain : 1.0f;
	FD3DStateCache& Cache = Dev->StateCache;
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	SetClampedSamplers(2, 1);
	SelectQuad(Dev->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));

	// The bright pass at 256 x 256, the scene's luminance in its alpha.
	const FLOAT W = static_cast<FLOAT>(Dev->ScreenWidth > 0 ? Dev->ScreenWidth : 1), H = static_cast<FLOAT>(Dev->ScreenHeight > 0 ? Dev->ScreenHeight : 1);
	BindPassTarget(Dev->Glow[0].Surface, nullptr, 0, 0, 256, 256);
	FD3DTexture* Effect = Accumulate ? nullptr : GetMaterialTexture(GetEngineTexture(0));
	BindStages(Dev->HDRScene.Texture, Accumulate ? Dev->SceneCopy.Texture : (Effect ? Effect->GetBaseTexture() : nullptr), nullptr, nullptr);
	const FLOAT Centre[4] = { 1.0f, -1.0f, 0.5f / W, 1.0f + 0.5f / H };
	D->SetVertexShaderConstantF(20, Centre, 1);
	const FLOAT Bright[24] = { 0.0f, 0.0f, 4.0f, 4.0f * G, 1.0f / W, 1.0f / H, 1.0f / W, -1.0f / H, -1.0f / W, 1.0f / H, -1.0f / W, -1.0f / H,
		E[12], E[13], E[14], E[15], E[1], 4.0f * E[2], 0.0f, 0.0f, 0.075f, 0.1475f, 0.0275f, 0.0f };
	D->SetPixelShaderConstantF(1, Bright, 6);
	const INT ToneMapping[1] = { Dev->UseToneMapping ? 1 : 0 };
	Cache.SetPixelShaderBools(0, ToneMapping, 1);
	SelectPixelShader(1, PSA_BrightPass);
	DrawQuad();

	FD3DDownsampleStep Steps[4];
	for (INT i = 0; i < 4; ++i)
	{
		const FLOAT Size = static_cast<FLOAT>(256 >> i);
		Steps[i] = { Dev->Glow[i + 1].Surface, 128 >> i, Dev->Glow[i].Texture, Size, Size, 1.0f, 1.0f, 0.0f, 0.0f };
	}
	DownsampleChain(1, 0, Steps, 4, PSA_FourTapAverage, PSA_FourTapAverage, nullptr, 0, 1);

	if (Dev->UseToneMapping && Dev->AdaptedLuminance.Surface && Dev->Luminance1x1.Surface && Dev->Luminance[0].Surface)
	{
		const struct { FD3DTarget* Into; INT Size; FD3DTarget* From; FLOAT FromSize; } Chain[4] = {
			{ &Dev->Luminance[0], 8, &Dev->Glow[4], 16.0f }, { &Dev->Luminance[1], 4, &Dev->Luminance[0], 8.0f },
			{ &Dev->Luminance[2], 2, &Dev->Luminance[1], 4.0f }, { &Dev->Luminance1x1, 1, &Dev->Luminance[2], 2.0f },
		};
		FD3DDownsampleStep Luminance[4];
		for (INT i = 0; i < 4; ++i)
			Luminance[i] = { Chain[i].Into->Surface, Chain[i].Size, Chain[i].From->Texture, Chain[i].FromSize, Chain[i].FromSize, 1.0f, 1.0f, 0.0f, 0.0f };
		DownsampleChain(1, 0, Luminance, 4, PSA_FourTapLuminance, PSA_FourTapAverage, nullptr, 0, 0);

		const DOUBLE Now = Adaptation.Clock ? Adaptation.Clock() : appSeconds();
		// The first step after start-up has no time behind it.
		const DOUBLE Elapsed = Adaptation.Stamped ? Now - Adaptation.LastSeconds : 0.0;
		Adaptation.Stamped = 1;
		Adaptation.LastSeconds = Now;
		const FLOAT F = appAdaptationFraction(Elapsed, E[0]);
		SelectQuad(Dev->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));
		BindPassTarget(Dev->AdaptedLuminance.Surface, nullptr, 0, 0, 1, 1);
		BindStages(Dev->Luminance1x1.Texture, nullptr, nullptr, nullptr);
		const FLOAT Row[4] = { 1.0f, -1.0f, 0.0f, 1.0f };
		D->SetVertexShaderConstantF(20, Row, 1);
		const FLOAT Adapt[16] = { E[16], E[17], E[11], F, E[3], E[4], E[5], E[6], E[7], E[8], E[9], E[10], E[12], 0.0f, 0.0f, 0.0f };
		D->SetPixelShaderConstantF(0, Adapt, 4);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_SRCALPHA);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_INVSRCALPHA);
		SelectPixelShader(1, PSA_Adaptation);
		DrawQuad();
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	}

	// The composite into the frame's own back buffer, which is the main target again.
	Dev->EndSceneCapture();
	SetSceneViewport(Viewport->SizeX, Viewport->SizeY);
	SelectQuad(Dev->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));
	Cache.BindTexture(0, Dev->HDRScene.Texture);
	for (INT i = 0; i < 4; ++i) Cache.BindTexture(1 + i, Dev->Glow[i].Texture);
	Cache.BindTexture(5, Dev->AdaptedLuminance.Texture);
	const FLOAT Radii[4] = { 0.35f, 0.4f, 0.8f, 1.0f }, Weights[4] = { 0.2f, 0.3f, 0.3f, 0.3f };
	FLOAT Composite[13][4] = { { 1.0f / W, 1.0f / H, 0.5f / W, 0.5f / H } };
	FLOAT Rows[16];
	for (INT n = 0; n < 4; ++n)
	{
		const FLOAT Size = static_cast<FLOAT>(256 >> n), R = Radii[n] / Size;
		// Diagonal taps for 256 and 64, crossed ones for 128 and 32.
		const FLOAT Diagonal[8] = { R, R, R, -R, -R, R, -R, -R };
		const FLOAT Cross128[8] = { 0.0f, R, R, 0.0f, -R, 0.0f, 0.0f, -R };
		const FLOAT Cross32[8] = { 0.0f, R, 0.0f, -R, -R, 0.0f, R, 0.0f };
		const FLOAT* Taps = n == 0 || n == 2 ? Diagonal : (n == 1 ? Cross128 : Cross32);
		for (INT k = 0; k < 8; ++k) Composite[1 + 3 * n + k / 4][k % 4] = Taps[k];
		for (INT k = 0; k < 4; ++k) Composite[3 + 3 * n][k] = Weights[n];
		const FLOAT Level[4] = { 1.0f, -1.0f, 1.0f / Size, 1.0f + 1.0f / Size };
		for (INT k = 0; k < 4; ++k) Rows[4 * n + k] = Level[k];
	}
	D->SetPixelShaderConstantF(0, &Composite[0][0], 13);
	D->SetVertexShaderConstantF(20, Rows, 4);
	SetClampedSamplers(6, 1);
	SelectPixelShader(1, PSA_ToneMapComposite);
	DrawQuad();

	for (INT s = 0; s < 6; ++s) Cache.BindTexture(s, nullptr);
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	SetClampedSamplers(6, 0);
	SetSceneViewport(Viewport->SizeX, Viewport->SizeY);
	if (Dev->Glow[3].Surface && Dev->Small.Surface) D->StretchRect(Dev->Glow[3].Surface, nullptr, Dev->Small.Surface, nullptr, D3DTEXF_NONE);
}
