/*
 * Turns the high-range scene into the finished frame: it exposes the scene, reduces it through a
 * chain of bloom levels, measures and adapts the luminance, and composites everything into the
 * back buffer. ApplyPostProcess is the entry and picks one of three paths by shader level and
 * settings; the two-target path switches the second target off and then shares the separable one.
 * Each path runs between BeginHDRFrame and EndHDRFrame, with BloomChain before AdaptLuminance,
 * which reads the smallest bloom level. The Adaptation record and the 1 x 1 adapted luminance
 * target carry over from frame to frame.
 */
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
	// Level data may hold infinities or NaN, which would spread through the constants derived from
	// it.
	UBOOL Usable(FLOAT V) { return std::isfinite(V); }
	FLOAT Inverse(FLOAT V) { return V != 0.0f && Usable(V) ? 1.0f / V : 0.0f; }
}

// Turns one exposure set into shader constants, mostly pairs of scale and offset, so that a range
// is mapped by one multiply and one add.
void appExposureParams(const FLOAT Set[EXPOSURE_SetValues], FLOAT E[EXPOSURE_Params])
{
	// Held to 0-255 and cut to a whole number. With Set[1] = 2 and Set[2] = 51.7 this is 51, and
	// E[2] becomes -0.4, so x * E[1] + E[2] is 2 * (x - 0.2).
	const FLOAT S2 = Set[2] < 0.0f ? 0.0f : (Set[2] > 255.0f ? 255.0f : std::floor(Set[2]));
	E[0] = Set[0];
	E[1] = Set[1];
	E[2] = -(S2 / 255.0f) * Set[1];
	// A level's ranges come from its data: an empty range maps nothing rather than dividing by it.
	const FLOAT R1 = Inverse(Set[7] - Set[6]);
	// E[3] and E[4] map Set[6]..Set[7] to 0..1, and E[5] and E[6] carry that on to Set[3]..Set[4].
	// The second group does the same from Set[8]..Set[9] to Set[4]..Set[5], so the two outputs
	// meet at Set[4]. With an empty input range the scale is 0 and the result is the lower output
	// value.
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
	// These four stay zero when the logarithmic range is unusable, that is when an end is not
	// positive, not finite, or both ends are equal.
	E[14] = E[15] = E[16] = E[17] = 0.0f;
	if (Set[10] > 0.0f && Set[11] > 0.0f && Usable(Set[10]) && Usable(Set[11]))
	{
		const FLOAT Span = std::log2(Set[10]) - std::log2(Set[11]);
		if (Span != 0.0f)
		{
			// E[14] and E[15] map log2 of a luminance so that Set[10] gives 0 and Set[11] gives 1;
			// E[16] and E[17] are the way back. For 4.0 and 0.05 the span is about 6.32, E[16] is
			// -6.32 and E[17] is 2: code 0 returns log2 of 4, and code 0.5 returns about -1.16, a
			// luminance near 0.447.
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
	// Written as a negated test so that NaN also counts as no time passed. Otherwise the share is
	// linear: 0.02 s of a 0.5 s adaptation time gives 0.04.
	if (!(Elapsed > 0.0)) return 0.0f;
	const DOUBLE F = Elapsed / AdaptationTime;
	return F >= 1.0 ? 1.0f : static_cast<FLOAT>(F);
}

// Fills a 1 x 1 luminance target with Value by drawing a quad, and puts the previous targets and
// viewport back. It can run in the middle of a frame, before the path has released the scene's
// targets.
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
	// While both colour targets are bound the second takes its part in quarters, as the scene's does.
	if (IsSecondTargetActive())
	{
		SelectPixelShader(2, PSB_FlatColour);
		const FLOAT Quarter[4] = { Value[0] / 4.0f, Value[1] / 4.0f, Value[2] / 4.0f, Value[3] / 4.0f };
		D->SetPixelShaderConstantF(1, Quarter, 1);
	}
	else
		SelectPixelShader(1, PSA_AdaptationReset);
	D->SetPixelShaderConstantF(0, Value, 1);
	const FLOAT Row[4] = { 1.0f, -1.0f, 0.0f, 1.0f };
	D->SetVertexShaderConstantF(20, Row, 1);
	DrawQuad();
	// Targets first, viewport second: setting a render target in Direct3D 9 resets the viewport to
	// the whole surface.
	BindSurfaces(OldColor, OldDepth);
	D->SetViewport(&OldView);
	// The Get calls above added a reference to each surface, which is given back here.
	if (OldColor) OldColor->Release();
	if (OldDepth) OldDepth->Release();
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
}

// The level keeps its two sets one after the other, the alternate one second. The pointer reaches
// into the level's own data, and is null when there is no level.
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
	// The first frame never counts as a change, since there is no earlier choice to compare with.
	const UBOOL Changed = Adaptation.Seen && Alternate != Adaptation.Alternate;
	const FLOAT* Set = ExposureSet(Alternate);
	if (Changed && Dev->UseToneMapping)
	{
		// With two GPUs this frame resets one luminance and the next frame, through the branch
		// below, the other. Set[12] is the luminance they start from.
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
	// Any reset is done by now, so the adaptation inside the chosen path starts from the new
	// value.
	if (Dev->ShaderLevel == 2 || Dev->ShaderLevel == 3)
		PostProcessTwoTarget(Accumulate, Alternate, Changed);
	else if (Dev->UseExtendedEffects)
		PostProcessSeparable(Accumulate, Alternate, Changed, 0);
	else
		PostProcessBasic(Accumulate, Alternate);
	// Recorded even if the path returned early, so the next call compares with this one.
	Adaptation.Seen = 1;
	Adaptation.Alternate = Alternate;
}

// Fills E for the frame, turns off culling, depth, stencil and blending for the full-screen quads,
// and returns the bloom gain. EndHDRFrame turns depth and stencil on again.
FLOAT FD3DRenderInterface::BeginHDRFrame(UBOOL Alternate, FLOAT* E)
{
	const FLOAT* Set = ExposureSet(Alternate);
	// Without a level the frame is exposed as a level of the default settings would be.
	const FLOAT Neutral[EXPOSURE_SetValues] = { 1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 4.0f, 0.05f, 0.5f };
	appExposureParams(Set ? Set : Neutral, E);
	FD3DStateCache& Cache = Device->StateCache;
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	const ALevelInfo* Info = ViewLevelInfo();
	return Info ? Info->PostBloomGain : 1.0f;
}

void FD3DRenderInterface::EndHDRFrame()
{
	UD3DRenderDevice* Dev = Device;
	FD3DStateCache& Cache = Dev->StateCache;
	// A texture left on a stage could be a render target in the next frame, and Direct3D 9 does
	// not allow reading and drawing to one surface at once.
	for (INT s = 0; s < 6; ++s) Cache.BindTexture(s, nullptr);
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	SetClampedSamplers(6, 0);
	SetSceneViewport(Viewport->SizeX, Viewport->SizeY);
	if (Dev->Glow[3].Surface && Dev->Small.Surface)
		Dev->Direct3DDevice->StretchRect(Dev->Glow[3].Surface, nullptr, Dev->Small.Surface, nullptr, D3DTEXF_NONE);
}

// Halves the bloom picture four times, 256 to 128, 64, 32 and 16. Glow[0] must be filled
// beforehand; the 16 x 16 result in Glow[4] is where AdaptLuminance begins.
void FD3DRenderInterface::BloomChain(INT Shader, UBOOL AddSmallLevels)
{
	FD3DDownsampleStep Steps[4];
	for (INT i = 0; i < 4; ++i)
	{
		const FLOAT Size = static_cast<FLOAT>(256 >> i);
		Steps[i] = { Device->Glow[i + 1].Surface, 128 >> i, Device->Glow[i].Texture, Size, Size, 1.0f, 1.0f, 0.0f, 0.0f };
	}
	DownsampleChain(1, 0, Steps, 4, Shader, Shader, nullptr, 0, AddSmallLevels);
}

void FD3DRenderInterface::PostProcessBasic(UBOOL Accumulate, UBOOL Alternate)
{
	UD3DRenderDevice* Dev = Device;
	IDirect3DDevice9* D = Dev->Direct3DDevice;
	// Only a scene drawn into the HDR target is post-processed.
	if (!Dev->HDRScene.Texture || !Viewport || Dev->BackBufferSurface != Dev->HDRScene.Surface) return;
	FLOAT E[EXPOSURE_Params];
	const FLOAT G = BeginHDRFrame(Alternate, E);
	FD3DStateCache& Cache = Dev->StateCache;
	SetClampedSamplers(2, 1);
	SelectQuad(Dev->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));

	// The bright pass at 256 x 256, the scene's luminance in its alpha.
	const FLOAT W = static_cast<FLOAT>(Dev->ScreenWidth > 0 ? Dev->ScreenWidth : 1), H = static_cast<FLOAT>(Dev->ScreenHeight > 0 ? Dev->ScreenHeight : 1);
	BindPassTarget(Dev->Glow[0].Surface, nullptr, 0, 0, 256, 256);
	FD3DTexture* Effect = Accumulate ? nullptr : GetMaterialTexture(GetEngineTexture(0));
	BindStages(Dev->HDRScene.Texture, Accumulate ? Dev->SceneCopy.Texture : (Effect ? Effect->GetBaseTexture() : nullptr), nullptr, nullptr);
	// Scale (1, -1) and an offset for the quad's texture coordinates. The half texel lines up
	// texel and pixel centres, which lie half a pixel apart in Direct3D 9.
	const FLOAT Centre[4] = { 1.0f, -1.0f, 0.5f / W, 1.0f + 0.5f / H };
	D->SetVertexShaderConstantF(20, Centre, 1);
	// Six registers from c1. The second and third hold four diagonal offsets of one scene texel.
	// The last holds the luminance weights 0.3, 0.59 and 0.11 divided by four, and E[2] is
	// multiplied by four.
	const FLOAT Bright[24] = { 0.0f, 0.0f, 4.0f, 4.0f * G, 1.0f / W, 1.0f / H, 1.0f / W, -1.0f / H, -1.0f / W, 1.0f / H, -1.0f / W, -1.0f / H,
		E[12], E[13], E[14], E[15], E[1], 4.0f * E[2], 0.0f, 0.0f, 0.075f, 0.1475f, 0.0275f, 0.0f };
	D->SetPixelShaderConstantF(1, Bright, 6);
	const INT ToneMapping[1] = { Dev->UseToneMapping ? 1 : 0 };
	Cache.SetPixelShaderBools(0, ToneMapping, 1);
	SelectPixelShader(1, PSA_BrightPass);
	DrawQuad();

	BloomChain(PSA_FourTapAverage, 1);

	// Before the composite, so that the frame is shown with the luminance as adapted in this very
	// frame.
	if (Dev->UseToneMapping) AdaptLuminance(E, 1);

	// The composite into the frame's own back buffer, which is the main target again.
	Dev->EndSceneCapture();
	SetSceneViewport(Viewport->SizeX, Viewport->SizeY);
	SelectQuad(Dev->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));
	Cache.BindTexture(0, Dev->HDRScene.Texture);
	for (INT i = 0; i < 4; ++i) Cache.BindTexture(1 + i, Dev->Glow[i].Texture);
	Cache.BindTexture(5, Dev->AdaptedLuminance.Texture);
	const FLOAT Radii[4] = { 0.35f, 0.4f, 0.8f, 1.0f }, Weights[4] = { 0.2f, 0.3f, 0.3f, 0.3f };
	// Register 0 holds the scene's texel sizes; then each bloom level takes three, two for its
	// four taps and one for its weight. Level 2 fills registers 7 and 8 with taps and 9 with 0.3.
	FLOAT Composite[13][4] = { { 1.0f / W, 1.0f / H, 0.5f / W, 0.5f / H } };
	FLOAT Rows[16];
	for (INT n = 0; n < 4; ++n)
	{
		// Radii count in texels of their own level: 0.4 at 128 is 0.003125 of the picture.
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

	EndHDRFrame();
}

// Reduces the 16 x 16 bloom level to a single texel and moves the kept luminance part of the way
// towards it. Without Recompute the last fraction is used again, so that the GPUs of a group all
// take an equal step.
void FD3DRenderInterface::AdaptLuminance(const FLOAT* E, UBOOL Recompute)
{
	UD3DRenderDevice* Dev = Device;
	IDirect3DDevice9* D = Dev->Direct3DDevice;
	if (!D || !Dev->AdaptedLuminance.Surface || !Dev->Luminance1x1.Surface || !Dev->Luminance[0].Surface) return;
	FD3DStateCache& Cache = Dev->StateCache;
	const struct { FD3DTarget* Into; INT Size; FD3DTarget* From; FLOAT FromSize; } Chain[4] = {
		{ &Dev->Luminance[0], 8, &Dev->Glow[4], 16.0f }, { &Dev->Luminance[1], 4, &Dev->Luminance[0], 8.0f },
		{ &Dev->Luminance[2], 2, &Dev->Luminance[1], 4.0f }, { &Dev->Luminance1x1, 1, &Dev->Luminance[2], 2.0f },
	};
	FD3DDownsampleStep Luminance[4];
	for (INT i = 0; i < 4; ++i)
		Luminance[i] = { Chain[i].Into->Surface, Chain[i].Size, Chain[i].From->Texture, Chain[i].FromSize, Chain[i].FromSize, 1.0f, 1.0f, 0.0f, 0.0f };
	DownsampleChain(1, 0, Luminance, 4, PSA_FourTapLuminance, PSA_FourTapAverage, nullptr, 0, 0);

	if (Recompute || !Adaptation.HasFraction)
	{
		const DOUBLE Now = Adaptation.Clock ? Adaptation.Clock() : appSeconds();
		// The first step after start-up has no time behind it.
		const DOUBLE Elapsed = Adaptation.Stamped ? Now - Adaptation.LastSeconds : 0.0;
		Adaptation.Stamped = 1;
		Adaptation.LastSeconds = Now;
		Adaptation.Fraction = appAdaptationFraction(Elapsed, E[0]);
		Adaptation.HasFraction = 1;
	}
	const FLOAT F = Adaptation.Fraction;
	SelectQuad(Dev->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));
	BindPassTarget(Dev->AdaptedLuminance.Surface, nullptr, 0, 0, 1, 1);
	BindStages(Dev->Luminance1x1.Texture, nullptr, nullptr, nullptr);
	const FLOAT Row[4] = { 1.0f, -1.0f, 0.0f, 1.0f };
	D->SetVertexShaderConstantF(20, Row, 1);
	const FLOAT Adapt[16] = { E[16], E[17], E[11], F, E[3], E[4], E[5], E[6], E[7], E[8], E[9], E[10], E[12], 0.0f, 0.0f, 0.0f };
	D->SetPixelShaderConstantF(0, Adapt, 4);
	// The target is not cleared, because its old content is the history. With F as source alpha
	// the result is new * F + old * (1 - F): from 0.2 towards 1.0 at F = 0.04 gives 0.232.
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
	Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_SRCALPHA);
	Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_INVSRCALPHA);
	SelectPixelShader(1, PSA_Adaptation);
	DrawQuad();
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
}

namespace
{
	// Radii in texels of each level, from 256 down to 32. The weights add up to 1.1.
	const FLOAT BloomRadii[4] = { 0.35f, 0.4f, 0.8f, 1.0f };
	const FLOAT BloomWeights[4] = { 0.2f, 0.3f, 0.3f, 0.3f };

	// The four quad rows of bloom level Level (0 = 256 ... 3 = 32) for the gather: about the level's
	// texel (1/n, 1 + 1/n), diagonal taps for 256 and 64 and crossed ones for 128 and 32.
	void GatherRows(INT Level, FLOAT Out[16])
	{
		// Level 1 has N = 128 and R = 0.003125; its first crossed tap is (0, R), so the first row
		// ends in 1/128 and 1 + 1/128 + 0.003125.
		const FLOAT N = static_cast<FLOAT>(256 >> Level), R = BloomRadii[Level] / N;
		const FLOAT Diagonal[8] = { R, R, R, -R, -R, R, -R, -R };
		const FLOAT Cross[8] = { 0.0f, R, R, 0.0f, -R, 0.0f, 0.0f, -R };
		const FLOAT* Taps = Level == 0 || Level == 2 ? Diagonal : Cross;
		for (INT k = 0; k < 4; ++k)
		{
			const FLOAT Row[4] = { 1.0f, -1.0f, 1.0f / N + Taps[2 * k], 1.0f + 1.0f / N + Taps[2 * k + 1] };
			for (INT c = 0; c < 4; ++c) Out[4 * k + c] = Row[c];
		}
	}
}

// Exposes the scene into the scene copy, then blurs and adapts from that copy. TwoTargets chooses
// the source textures, splits the bloom gather into two passes and picks other composite programs.
void FD3DRenderInterface::PostProcessSeparable(UBOOL Accumulate, UBOOL Alternate, UBOOL Changed, UBOOL TwoTargets)
{
	UD3DRenderDevice* Dev = Device;
	IDirect3DDevice9* D = Dev->Direct3DDevice;
	IDirect3DTexture9* Scene = TwoTargets ? Dev->HDRColor.Texture : Dev->HDRScene.Texture;
	IDirect3DSurface9* SceneSurface = TwoTargets ? Dev->HDRColor.Surface : Dev->HDRScene.Surface;
	// Only a scene drawn into the scene target is post-processed.
	if (!D || !Scene || !Viewport || Dev->BackBufferSurface != SceneSurface) return;
	if (!Dev->SceneCopy.Surface || !Dev->BloomStrip.Surface || !Dev->Blur[0].Surface || !Dev->Glow[0].Surface) return;
	FLOAT E[EXPOSURE_Params];
	const FLOAT G = BeginHDRFrame(Alternate, E);
	const UBOOL ToneMapping = Dev->UseToneMapping != 0;
	FD3DStateCache& Cache = Dev->StateCache;
	SetClampedSamplers(4, 1);
	SelectQuad(Dev->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));
	const INT Bools[1] = { ToneMapping ? 1 : 0 };
	Cache.SetPixelShaderBools(0, Bools, 1);
	const INT SW = Dev->ScreenWidth > 0 ? Dev->ScreenWidth : 1, SH = Dev->ScreenHeight > 0 ? Dev->ScreenHeight : 1;
	const FLOAT W = static_cast<FLOAT>(SW), H = static_cast<FLOAT>(SH);

	// The scene exposed into the scene copy, texel for texel; the luminance goes in alpha.
	BindPassTarget(Dev->SceneCopy.Surface, nullptr, 0, 0, SW, SH);
	// Source and target have the same size here, so filtering could only soften the picture. The
	// reductions below need linear filtering back.
	for (INT s = 0; s < 2; ++s)
	{
		Cache.CacheSamplerState(s, CSS_MinFilter, D3DTEXF_POINT);
		Cache.CacheSamplerState(s, CSS_MagFilter, D3DTEXF_POINT);
	}
	BindStages(Scene, TwoTargets ? Dev->HDRColor2.Texture : nullptr, nullptr, nullptr);
	const FLOAT Centre[4] = { 1.0f, -1.0f, 0.5f / W, 1.0f + 0.5f / H };
	D->SetVertexShaderConstantF(20, Centre, 1);
	const FLOAT ToneMap[12] = { 4.0f, G, E[1], E[2], E[12], E[13], E[14], E[15], 0.3f, 0.59f, 0.11f, 0.0f };
	D->SetPixelShaderConstantF(0, ToneMap, 3);
	// Colour is added to what the scene copy already holds, but alpha is replaced: it carries
	// luminance, which must not pile up over several draws.
	if (Accumulate)
	{
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlendAlpha, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlendAlpha, D3DBLEND_ZERO);
	}
	SelectPixelShader(1, TwoTargets ? PSA_TwoTargetToneMap : PSA_SceneToneMap);
	DrawQuad();
	if (Accumulate)
	{
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
	}
	for (INT s = 0; s < 2; ++s)
	{
		Cache.CacheSamplerState(s, CSS_MinFilter, D3DTEXF_LINEAR);
		Cache.CacheSamplerState(s, CSS_MagFilter, D3DTEXF_LINEAR);
	}

	// Horizontal, then vertical reduction to 256 x 256: four taps a pixel from one texture.
	SelectPixelShader(1, PSA_FourTapAverage);
	BindPassTarget(Dev->BloomStrip.Surface, nullptr, 0, 0, 256, 600);
	BindStages(Dev->SceneCopy.Texture, Dev->SceneCopy.Texture, Dev->SceneCopy.Texture, Dev->SceneCopy.Texture);
	// Four taps at 0.000625 and 0.00125 of the width to either side, which is 1 and 2 texels in a
	// scene 1600 wide. 1.000833 is 1 plus half a row of the 600-high strip.
	const FLOAT Across[16] = { 1.0f, -1.0f, -0.00125f, 1.000833f, 1.0f, -1.0f, -0.000625f, 1.000833f, 1.0f, -1.0f, 0.000625f, 1.000833f,
		1.0f, -1.0f, 0.00125f, 1.000833f };
	D->SetVertexShaderConstantF(20, Across, 4);
	DrawQuad();
	// With tone mapping the reduced picture needs one more bright pass, which cannot read and
	// write Glow[0] at once, so it stops over in Blur[0]. Without it the reduction is already the
	// first bloom level.
	FD3DTarget& Reduced = ToneMapping ? Dev->Blur[0] : Dev->Glow[0];
	BindPassTarget(Reduced.Surface, nullptr, 0, 0, 256, 256);
	BindStages(Dev->BloomStrip.Texture, Dev->BloomStrip.Texture, Dev->BloomStrip.Texture, Dev->BloomStrip.Texture);
	// The vertical offsets are -2, -1, 1 and 2 rows of the strip: 0.996667 is 1 - 2/600.
	const FLOAT Down[16] = { 1.0f, -1.0f, 1.0f / 512.0f, 0.996667f, 1.0f, -1.0f, 1.0f / 512.0f, 0.998333f, 1.0f, -1.0f, 1.0f / 512.0f, 1.001667f,
		1.0f, -1.0f, 1.0f / 512.0f, 1.003333f };
	D->SetVertexShaderConstantF(20, Down, 4);
	DrawQuad();
	if (ToneMapping)
	{
		BindPassTarget(Dev->Glow[0].Surface, nullptr, 0, 0, 256, 256);
		BindStages(Dev->Blur[0].Texture, nullptr, nullptr, nullptr);
		const FLOAT Level[4] = { 1.0f, -1.0f, 0.5f / 256.0f, 1.0f + 0.5f / 256.0f };
		D->SetVertexShaderConstantF(20, Level, 1);
		SelectPixelShader(1, PSA_BloomBright);
		DrawQuad();
	}

	BloomChain(PSA_FourTapAverageScene, 0);
	if (ToneMapping)
	{
		// Each GPU of an alternate-frame group moves its own luminance once per round of frames.
		UBOOL Recompute = Changed || Adaptation.Countdown <= 0;
		// With two GPUs the frames alternate between measuring a new fraction and reusing it; with
		// one, every frame measures. A changed exposure set starts the round afresh.
		if (Recompute)
			Adaptation.Countdown = Dev->NumGPUs - 1;
		else
			--Adaptation.Countdown;
		AdaptLuminance(E, Recompute);
	}

	// The bloom levels gathered at 256 x 256.
	SelectQuad(Dev->Programs.VertexA(VSA_BloomRows, VTYPE_Quad));
	SetClampedSamplers(6, 1);
	Cache.BindTexture(0, nullptr);
	if (!TwoTargets)
	{
		// Blur[0] can be overwritten now, as its reduced picture has already gone into Glow[0].
		// The four glow levels are all being read, so none of them could take the result.
		BindPassTarget(Dev->Blur[0].Surface, nullptr, 0, 0, 256, 256);
		for (INT n = 0; n < 4; ++n) Cache.BindTexture(1 + n, Dev->Glow[n].Texture);
		Cache.BindTexture(5, Dev->AdaptedLuminance.Texture);
		D->SetPixelShaderConstantF(0, BloomWeights, 1);
		FLOAT Rows[64];
		for (INT n = 0; n < 4; ++n) GatherRows(n, Rows + 16 * n);
		D->SetVertexShaderConstantF(102, Rows, 16);
		SelectPixelShader(1, PSA_BloomGather);
		DrawQuad();
	}
	else
	{
		// Two levels a pass: 256 and 128 into the blur level, then that with 64 and 32 into the glow level.
		const FLOAT BlurCentre[4] = { 1.0f, -1.0f, 0.5f / 256.0f, 1.0f + 0.5f / 256.0f };
		for (INT Pass = 0; Pass < 2; ++Pass)
		{
			// Pass 0 reads levels 0 and 1, pass 1 levels 2 and 3. Only after pass 0 has used
			// Glow[0] may pass 1 draw over it, so the order is fixed.
			const INT First = 2 * Pass;
			BindPassTarget(Pass == 0 ? Dev->Blur[0].Surface : Dev->Glow[0].Surface, nullptr, 0, 0, 256, 256);
			Cache.BindTexture(0, Pass == 0 ? nullptr : Dev->Blur[0].Texture);
			Cache.BindTexture(1, Dev->Glow[First].Texture);
			Cache.BindTexture(2, Dev->Glow[First + 1].Texture);
			// The fifth value brings in the picture on stage 0: 0 in the first pass, where the
			// stage is empty, and 1 in the second, where it holds the first pass's sum.
			const FLOAT Weights[8] = { BloomWeights[First], BloomWeights[First + 1], 0.0f, 0.0f, Pass == 0 ? 0.0f : 1.0f, 0.0f, 0.0f, 0.0f };
			D->SetPixelShaderConstantF(0, Weights, 2);
			FLOAT Rows[36];
			GatherRows(First, Rows);
			GatherRows(First + 1, Rows + 16);
			// A ninth row, uploaded in the second pass alone, reads Blur[0] texel for texel.
			for (INT c = 0; c < 4; ++c) Rows[32 + c] = BlurCentre[c];
			D->SetVertexShaderConstantF(102, Rows, Pass == 0 ? 8 : 9);
			SelectPixelShader(1, PSA_BloomGatherPair);
			DrawQuad();
		}
	}

	// The frame: the scene and the gathered bloom into the frame's own back buffer.
	Dev->EndSceneCapture();
	SetSceneViewport(Viewport->SizeX, Viewport->SizeY);
	for (INT s = 0; s < 6; ++s) Cache.BindTexture(s, nullptr);
	Cache.BindTexture(0, Scene);
	Cache.BindTexture(1, TwoTargets ? Dev->Glow[0].Texture : Dev->Blur[0].Texture);
	// The single gather had the adapted luminance on stage 5; the paired gather did not, so here
	// the composite receives it.
	if (TwoTargets) Cache.BindTexture(2, Dev->AdaptedLuminance.Texture);
	const FLOAT Final[8] = { 1.0f, -1.0f, 0.5f / W, 1.0f + 0.5f / H, 1.0f, -1.0f, 0.5f / 256.0f, 1.0f + 0.5f / 256.0f };
	D->SetVertexShaderConstantF(102, Final, 2);
	// Shader model 2 has no switch constants: the tone mapping picks the program.
	SelectPixelShader(1, !TwoTargets ? PSA_SeparableComposite : (ToneMapping ? PSA_TwoTargetCompositeToneMapped : PSA_TwoTargetComposite));
	DrawQuad();

	EndHDRFrame();
	// What is drawn after the frame (the deferred translucents) tests against the scene's depth.
	if (Dev->HDRDepthSurface) BindSurfaces(Dev->BackBufferSurface, Dev->HDRDepthSurface);
}

void FD3DRenderInterface::PostProcessTwoTarget(UBOOL Accumulate, UBOOL Alternate, UBOOL Changed)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	// Only a scene drawn into both colour targets at once.
	if (!D || !IsSecondTargetActive()) return;
	// The second colour texture is sampled next, so it must stop being a target. The flag is
	// cleared along with it, since the helpers choose between one-target and two-target programs
	// by asking IsSecondTargetActive.
	D->SetRenderTarget(1, nullptr);
	SecondTargetEnabled = 0;
	PostProcessSeparable(Accumulate, Alternate, Changed, 1);
}
