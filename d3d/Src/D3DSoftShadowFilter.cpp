// The screen-space softening of the shadow term: the frame copied off the back
// buffer, reduced to the 256 target and drawn back over the view through the
// eight-tap filter (shader model 3), through two stencil-marked regions (shader
// model 2), or, without the filterable targets, through the glow chain's levels
// blended back up one by one.
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DPassRules.h"
#include "d3d/D3DScreenPasses.h"
#include "d3d/D3DSoftShadowFilter.h"

#include "engine/Level/LevelInfo.h"
#include "engine/Render/Texture.h"

#include <cmath>

using namespace d3d9;

namespace
{
	// The eight taps of the filter, in units of the radius over the 256 target, and their weights.
	const FLOAT TapOffsets[16] = { 0.0f, 0.0f, 0.527837f, -0.085868f, -0.040088f, 0.536087f, -0.670445f, -0.179949f,
		-0.419418f, -0.616039f, 0.440453f, -0.639399f, -0.757088f, 0.349334f, 0.574619f, 0.685879f };
	// The centre tap weighs most and the farthest, about 0.9 of the radius out, least. They add up
	// to about 4.29 rather than 1, because the eight-tap program divides by their sum.
	const FLOAT TapWeights[8] = { 1.0f, 0.714015f, 0.711004f, 0.518122f, 0.444585f, 0.397170f, 0.304783f, 0.199383f };

	void SetPointSampling(FD3DStateCache& Cache, INT Stage, UBOOL Point)
	{
		const DWORD Filter = Point ? D3DTEXF_POINT : D3DTEXF_LINEAR;
		Cache.CacheSamplerState(Stage, CSS_MinFilter, Filter);
		Cache.CacheSamplerState(Stage, CSS_MagFilter, Filter);
	}

	// The stencil operation on failing, on failing depth and on passing alike.
	void SetStencilOperations(FD3DStateCache& Cache, DWORD Operation)
	{
		Cache.CacheRenderState(CRS_StencilFail, Operation);
		Cache.CacheRenderState(CRS_StencilZFail, Operation);
		Cache.CacheRenderState(CRS_StencilPass, Operation);
	}
}

// Level holds the depth scale at 0, the radius at 1 and the five shape values from 2 on. A null
// Level leaves the defaults of FSoftShadowSettings.
void appSoftShadowSettings(const FLOAT Level[SOFTSHADOW_Values], FSoftShadowSettings& Out)
{
	Out = FSoftShadowSettings();
	if (!Level) return;
	// A depth scale that is no number or not above zero would make its reciprocals endless: 1 stands in.
	Out.Depth = std::isfinite(Level[0]) && Level[0] > 0.0f ? Level[0] : 1.0f;
	// Radius 0 puts all eight taps on the same spot, so a radius that is no number turns the
	// softening off and keeps broken offsets out of the shader.
	Out.Radius = std::isfinite(Level[1]) ? Level[1] : 0.0f;
	for (INT i = 0; i < 5; ++i) Out.Shape[i] = std::isfinite(Level[2 + i]) ? Level[2 + i] : 0.0f;
}

// Out is a scale in the first two values and an offset in the last two, taking the quad's 0-1
// coordinates to the view's part of the screen-sized copy. For a 640x480 view at X 0 on a 1280x960
// screen, V starts at 480.5/960 and falls to 0.5/960. The half texel lines up Direct3D 9's pixel
// centres with texel centres.
void appSoftShadowScreenMapping(FLOAT Out[4], INT X, INT Y, INT Width, INT Height, INT ScreenWidth, INT ScreenHeight)
{
	(void)Y;
	// A screen size of zero or below is taken as 1, so the divisions stay finite.
	const FLOAT SW = static_cast<FLOAT>(ScreenWidth > 0 ? ScreenWidth : 1), SH = static_cast<FLOAT>(ScreenHeight > 0 ? ScreenHeight : 1);
	Out[0] = static_cast<FLOAT>(Width) / SW;
	Out[1] = -static_cast<FLOAT>(Height) / SH;
	Out[2] = static_cast<FLOAT>(X) / SW + 0.5f / SW;
	Out[3] = static_cast<FLOAT>(Height) / SH + 0.5f / SH;
}

FSoftShadowSettings FD3DRenderInterface::LevelSoftShadowSettings() const
{
	FSoftShadowSettings S;
	const ALevelInfo* Info = ViewLevelInfo();
	appSoftShadowSettings(Info ? Info->PostSoftShadow : nullptr, S);
	return S;
}

// Fills pixel c0-c5: the 16 offsets take c0-c3, two taps to a register, and the weights c4-c5.
// Whatever c0 held before is lost, so call it after the passes that use that register for
// something else.
void FD3DRenderInterface::SetSoftShadowTaps(const FSoftShadowSettings& S)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	FLOAT Pattern[24];
	// The radius is counted in texels of the 256 target. A radius of 2 places the second tap 2 *
	// 0.527837, about 1.06 texels, to the side.
	const FLOAT Unit = S.Radius / 256.0f;
	for (INT i = 0; i < 16; ++i) Pattern[i] = TapOffsets[i] * Unit;
	for (INT i = 0; i < 8; ++i) Pattern[16 + i] = TapWeights[i];
	D->SetPixelShaderConstantF(0, Pattern, 6);
}

// Common end of both filter paths. It sets fixed defaults, not saved values. Stages is the number
// of samplers the caller changed: 3 on the shader model 3 path, 2 on the other.
void FD3DRenderInterface::EndSoftShadowPass(INT Width, INT Height, INT Stages)
{
	FD3DStateCache& Cache = Device->StateCache;
	// The frame copy and the reduction are render targets again the next time the filter runs, so
	// they must not stay bound for reading.
	for (INT s = 0; s < 4; ++s) Cache.BindTexture(s, nullptr);
	SetSceneViewport(Width, Height);
	Cache.CacheRenderState(CRS_ZEnable, 1);
	// The stencil test stays enabled, but with ALWAYS and KEEP it lets every pixel through and
	// changes nothing until another pass sets it up.
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	Cache.CacheRenderState(CRS_StencilFunc, D3DCMP_ALWAYS);
	SetStencilOperations(Cache, D3DSTENCILOP_KEEP);
	Cache.CacheRenderState(CRS_StencilMask, 0xFFFFFFFFu);
	Cache.CacheRenderState(CRS_StencilWriteMask, 0xFFFFFFFFu);
	Cache.CacheRenderState(CRS_StencilRef, 0);
	Cache.CacheRenderState(CRS_ColorWriteEnable, 0xF);
	Cache.CacheRenderState(CRS_AlphaTestEnable, 0);
	for (INT s = 0; s < Stages; ++s) SetPointSampling(Cache, s, 0);
	SetClampedSamplers(Stages, 0);
}

// Works on the shadow term in the frame's alpha: copy the frame, reduce the copy, then draw over
// the view with the copy's colour and the softened alpha. Without a frame copy or a reduction
// target it returns and leaves the frame as it is.
void FD3DRenderInterface::FilterSoftShadows()
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D || !Viewport || !Device->SceneCopy.Texture || !Device->SoftShadow.Surface) return;
	FD3DStateCache& Cache = Device->StateCache;
	INT X, Y, W, H;
	ViewRectangle(X, Y, W, H);
	if (W <= 0 || H <= 0) return;
	const FSoftShadowSettings S = LevelSoftShadowSettings();
	const UBOOL Float = Device->SupportsFP16Filtering;
	const INT Level = Device->ShaderLevel;
	const UBOOL Extended = Level >= 4 && Device->UseExtendedEffects;

	// The back buffer cannot be sampled while it is drawn to. Both the reduction and the final
	// quad read this copy, so it has to be made first.
	SaveBackBufferRect(W, H);
	FLOAT Mapping[4];
	appSoftShadowScreenMapping(Mapping, X, Y, W, H, Device->ScreenWidth, Device->ScreenHeight);

	if (Level >= 4)
	{
		DownsampleRectScaled(X, Y, W, H, 256, 256, Device->SceneCopy.Texture, Device->SoftShadow.Surface);
		// Only the extended setup binds a blurred level, at stage 2, so the basic one skips the
		// blur.
		if (Extended) BlurGlowLevelSM3(256, Device->SoftShadow.Texture);
		// The reduction drew into its own 256 target, so the view's viewport has to be set again
		// before the final quad.
		SetSceneViewport(W, H);
		SelectQuad(Device->Programs.VertexC(VSC_QuadRows, VTYPE_Quad));
		Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
		Cache.CacheRenderState(CRS_ZEnable, 0);
		Cache.CacheRenderState(CRS_StencilEnable, 0);
		// Depth cannot be zero or negative when it comes from the level's values, as
		// appSoftShadowSettings replaces those by 1.
		const FLOAT InvD = 1.0f / S.Depth;
		if (!Extended)
		{
			SelectPixelShader(3, PSC_SoftShadowBasic);
			UTexture* Lookup = GetEngineTexture(14);
			const FLOAT LU = Lookup && Lookup->USize > 0 ? static_cast<FLOAT>(Lookup->USize) : 1.0f;
			const FLOAT LV = Lookup && Lookup->VSize > 0 ? static_cast<FLOAT>(Lookup->VSize) : 1.0f;
			// Four rows of scale and offset for c20-c23: the frame copy, the reduction, the lookup
			// texture and an unused one. 1/512 is half a texel of the 256 target. The lookup row
			// gives one texel per screen pixel: a view 800 wide over a 64 wide texture runs to
			// 12.5 repeats.
			const FLOAT Rows[16] = { Mapping[0], Mapping[1], Mapping[2], Mapping[3], 1.0f, -1.0f, 1.0f / 512.0f, 1.0f + 1.0f / 512.0f,
				static_cast<FLOAT>(W) / LU, static_cast<FLOAT>(H) / LV, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
			D->SetVertexShaderConstantF(20, Rows, 4);
			SetSoftShadowTaps(S);
			// Goes to c6-c9. The tap program multiplies the averaged alpha by c7.x, here the depth
			// scale, to undo the reduction's division.
			const FLOAT Shape[16] = { 1.0f, -1.0f, 0.001f, S.Shape[4], S.Depth, 0.1f, S.Shape[0], S.Shape[1], S.Shape[2], S.Shape[3], 0.0f, 0.0f,
				InvD, InvD / 256.0f, 0.0f, 0.0f };
			D->SetPixelShaderConstantF(6, Shape, 4);
			d3dpass::BindEngineTexture(this, 0, 14);
			Cache.BindTexture(1, Device->SceneCopy.Texture);
			Cache.BindTexture(2, Device->SoftShadow.Texture);
			SetPointSampling(Cache, 0, 1);
			SetPointSampling(Cache, 1, 1);
			// Starts at stage 1 because the lookup texture at stage 0 has to repeat across the
			// view, which clamping would stop.
			for (INT s = 1; s < 3; ++s)
			{
				Cache.CacheSamplerState(s, CSS_AddressU, D3DTADDRESS_CLAMP);
				Cache.CacheSamplerState(s, CSS_AddressV, D3DTADDRESS_CLAMP);
			}
		}
		else
		{
			SelectPixelShader(3, Float ? PSC_SoftShadowExtendedFloat : PSC_SoftShadowExtendedFixed);
			const FLOAT Rows[16] = { Mapping[0], Mapping[1], Mapping[2], Mapping[3], 1.0f, -1.0f, 0.5f / 256.0f, 1.0f + 0.5f / 256.0f,
				1.0f, -1.0f, 0.5f / 128.0f, 1.0f + 0.5f / 128.0f, 0.0f, 0.0f, 0.0f, 0.0f };
			D->SetVertexShaderConstantF(20, Rows, 4);
			SetSoftShadowTaps(S);
			// The float variant has its alpha scaled back by Depth through c7.x. The fixed one
			// puts 1 there, so its alpha passes unscaled.
			const FLOAT Float7[4] = { S.Depth, 0.1f, 0.0f, 0.0f }, Fixed7[4] = { 1.0f, 0.1f, InvD, 0.0f };
			const FLOAT Float9[4] = { InvD, InvD / 256.0f, 0.0f, 0.0f }, Fixed9[4] = { 1.0f, 1.0f / 256.0f, 0.0f, 0.0f };
			const FLOAT* C7 = Float ? Float7 : Fixed7;
			const FLOAT* C9 = Float ? Float9 : Fixed9;
			const FLOAT Shape[16] = { 0.001f, 0.0f, 0.0f, 0.0f, C7[0], C7[1], C7[2], C7[3], S.Shape[0], S.Shape[1], S.Shape[2], S.Shape[3],
				C9[0], C9[1], C9[2], C9[3] };
			D->SetPixelShaderConstantF(6, Shape, 4);
			// The order must match the program's samplers: the extended program reads the frame
			// from stage 0 and the reduction from stage 1, the basic one from stages 1 and 2.
			BindStages(Device->SceneCopy.Texture, Device->SoftShadow.Texture, Device->Blur[1].Texture, nullptr);
			SetPointSampling(Cache, 0, 1);
			SetPointSampling(Cache, 2, 1);
			SetClampedSamplers(3, 1);
		}
		DrawQuad();
		EndSoftShadowPass(W, H, 3);
		return;
	}

	// Shader models 2 and 3: the reduction blurred into the 128 level, whose alpha marks where the
	// expensive filter runs.
	DownsampleRect(X, Y, W, H, 256, 256, Device->SceneCopy.Texture, Device->SoftShadow.Surface);
	BlurGlowLevel(256, Device->SoftShadow.Texture);
	SetSceneViewport(W, H);
	SelectQuad(Device->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));
	const FLOAT Rows[16] = { Mapping[0], Mapping[1], Mapping[2], Mapping[3], 1.0f, -1.0f, 0.5f / 256.0f, 1.0f + 0.5f / 256.0f,
		0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
	D->SetVertexShaderConstantF(20, Rows, 4);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_ZEnable, 0);

	// The regions: bit 4 cleared everywhere, then set where the blurred level's alpha passes 128.
	SelectPixelShader(1, PSA_Modulate);
	// A white factor hands the blurred level's alpha to the alpha test unchanged.
	const FLOAT White[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
	D->SetPixelShaderConstantF(0, White, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	Cache.CacheRenderState(CRS_StencilFunc, D3DCMP_ALWAYS);
	SetStencilOperations(Cache, D3DSTENCILOP_REPLACE);
	Cache.CacheRenderState(CRS_StencilRef, 0);
	Cache.CacheRenderState(CRS_StencilWriteMask, 0xFFFFFFEFu);
	// The region quads are there for the stencil alone. With colour writes on they would paint the
	// blurred level over the frame.
	Cache.CacheRenderState(CRS_ColorWriteEnable, 0);
	Cache.BindTexture(0, Device->Blur[1].Texture);
	DrawQuad();
	Cache.CacheRenderState(CRS_AlphaTestEnable, 1);
	Cache.CacheRenderState(CRS_AlphaFunc, D3DCMP_GREATER);
	Cache.CacheRenderState(CRS_AlphaRef, 128);
	// The alpha test drops a pixel before its stencil operation, so only alpha of 129 and up gets
	// the mark. The write mask of 16 keeps this draw from touching the other stencil bits.
	Cache.CacheRenderState(CRS_StencilRef, 16);
	Cache.CacheRenderState(CRS_StencilWriteMask, 16);
	DrawQuad();

	// The filter itself, the inside program where bit 4 is set and the outside one elsewhere.
	Cache.CacheRenderState(CRS_AlphaTestEnable, 0);
	// Colour writes have to be back before the filter draws, or the result would not reach the
	// frame.
	Cache.CacheRenderState(CRS_ColorWriteEnable, 0xF);
	SetSoftShadowTaps(S);
	// c7.x is 1 here, so neither the inside nor the outside program scales the alpha.
	const FLOAT Shape[16] = { 0.001f, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 1.0f / S.Depth, 0.0f, S.Shape[0], S.Shape[2], S.Shape[3], S.Shape[1],
		1.0f, 1.0f / 256.0f, 0.0f, 0.0f };
	D->SetPixelShaderConstantF(6, Shape, 4);
	BindStages(Device->SceneCopy.Texture, Device->SoftShadow.Texture, nullptr, nullptr);
	SetPointSampling(Cache, 0, 1);
	SetPointSampling(Cache, 1, 1);
	SetClampedSamplers(2, 1);
	// The mask cuts both sides of the comparison down to bit 4: a stencil value of 0x93 gives 0x10
	// and counts as inside whatever its other bits hold.
	Cache.CacheRenderState(CRS_StencilMask, 16);
	Cache.CacheRenderState(CRS_StencilRef, 16);
	// KEEP leaves the marks as they are during the inside draw, since the outside draw still has
	// to test them. EQUAL and NOTEQUAL complement each other, so each pixel is filtered by exactly
	// one of the two programs.
	SetStencilOperations(Cache, D3DSTENCILOP_KEEP);
	Cache.CacheRenderState(CRS_StencilFunc, D3DCMP_EQUAL);
	SelectPixelShader(1, PSA_SoftShadowInside);
	DrawQuad();
	Cache.CacheRenderState(CRS_StencilFunc, D3DCMP_NOTEQUAL);
	SelectPixelShader(1, PSA_SoftShadowOutside);
	DrawQuad();
	EndSoftShadowPass(W, H, 2);
}

// Softens without the 256 reduction target, needing only the frame copy and the glow chain. The
// smallest level is blended upwards in five steps, the last of which draws into the view.
void FD3DRenderInterface::BlurShadowsFallback()
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D || !Viewport || !Device->SceneCopy.Texture) return;
	FD3DStateCache& Cache = Device->StateCache;
	INT X, Y, W, H;
	ViewRectangle(X, Y, W, H);
	if (W <= 0 || H <= 0) return;
	SaveBackBufferRect(W, H);
	BuildGlowChain(X, Y, W, H, PSA_FourTapAverage, PSA_FourTapAverage, nullptr, 0, 0);

	SelectQuad(Device->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	SetPointSampling(Cache, 0, 1);
	SelectPixelShader(1, PSA_BlurCombine);
	const FLOAT SW = static_cast<FLOAT>(Device->ScreenWidth > 0 ? Device->ScreenWidth : 1);
	const FLOAT SH = static_cast<FLOAT>(Device->ScreenHeight > 0 ? Device->ScreenHeight : 1);
	struct FStep
	{
		IDirect3DSurface9* Into;
		IDirect3DTexture9 *Sharp, *Small;
		INT SmallSize;
		FLOAT A, B, C, ScaleU, ScaleV, OffsetU, OffsetV;
	};
	UD3DRenderDevice* Dev = Device;
	// The order is fixed, since from the second step on Small is the level the step before has
	// just written. SmallSize doubles from 16 to 256 and the target is twice as large, 32 to 256,
	// until the last step, which has no target surface and draws to the view.
	const FStep Steps[5] = {
		{ Dev->Blur[3].Surface, Dev->Glow[3].Texture, Dev->Glow[4].Texture, 16, 1.0f, 0.0f, 0.75f, 1.0f, 1.0f, 1.0f / 64.0f, 1.0f / 128.0f },
		{ Dev->Blur[2].Surface, Dev->Glow[2].Texture, Dev->Blur[3].Texture, 32, 1.0f, 0.1f, 0.9f, 1.0f, 1.0f, 1.0f / 128.0f, 1.0f / 256.0f },
		{ Dev->Blur[1].Surface, Dev->Glow[1].Texture, Dev->Blur[2].Texture, 64, 1.0f, 0.25f, 0.75f, 1.0f, 1.0f, 1.0f / 256.0f, 1.0f / 512.0f },
		{ Dev->Blur[0].Surface, Dev->Glow[0].Texture, Dev->Blur[1].Texture, 128, 1.0f, 0.25f, 0.75f, 1.0f, 1.0f, 1.0f / 512.0f, 1.0f / 1024.0f },
		{ nullptr, Dev->SceneCopy.Texture, Dev->Blur[0].Texture, 256, 0.0f, 0.9f, 0.1f, static_cast<FLOAT>(W) / SW, static_cast<FLOAT>(H) / SH,
			static_cast<FLOAT>(X) / SW + 0.5f / SW, static_cast<FLOAT>(Y) / SH + 0.25f / SH },
	};
	for (INT i = 0; i < 5; ++i)
	{
		const FStep& S = Steps[i];
		if (S.Into)
			BindPassTarget(S.Into, nullptr, 0, 0, 2 * S.SmallSize, 2 * S.SmallSize);
		else
			SetSceneViewport(W, H);
		// Bound only after the new target is set: the level now read as Small was the render
		// target of the previous step.
		Cache.BindTexture(0, S.Sharp);
		Cache.BindTexture(3, S.Small);
		// B and C land in c0.z and c0.w, A in c1.z. The first step, with A 1 and C 0.75, takes a
		// quarter of the sharper level and three quarters of the smaller. The last, with A 0,
		// keeps the frame's colour: alpha 1 in the frame and 0.5 in the blurred level give 0.1 +
		// 0.45 = 0.55.
		const FLOAT Pixel[8] = { 0.0f, 0.0f, S.B, S.C, 0.0f, 0.0f, S.A, 0.0f };
		D->SetPixelShaderConstantF(0, Pixel, 2);
		const FLOAT N = static_cast<FLOAT>(S.SmallSize);
		// The negative scale with the scale added to the offset turns V over: 0 maps to the bottom
		// edge and 1 to the top.
		const FLOAT Sharp[4] = { S.ScaleU, -S.ScaleV, S.OffsetU, S.ScaleV + S.OffsetV };
		const FLOAT Small[4] = { 1.0f, -1.0f, 0.75f / N, 1.0f + 0.75f / N };
		// Rows c20 and c23 feed texture coordinates 0 and 3, the same numbers as the stages the
		// two sources are bound to.
		D->SetVertexShaderConstantF(20, Sharp, 1);
		D->SetVertexShaderConstantF(23, Small, 1);
		DrawQuad();
	}
	Cache.BindTexture(0, nullptr);
	Cache.BindTexture(3, nullptr);
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	SetPointSampling(Cache, 0, 0);
}
