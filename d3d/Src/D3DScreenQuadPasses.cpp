/*
 * Draws the screen's post passes as quads: shrinking the scene, blurring it and adding glow levels
 * together. A pass selects the quad and its shaders, binds the target before the textures, loads
 * four rows of texture scale and offset from vertex constant 20 on and draws two triangles. State
 * goes through the device's shared StateCache, so a pass that clamps its samplers sets them back
 * to wrapping before it ends.
 */
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DScreenPasses.h"

#include "d3d/D3DShaderFamily.h"

#include "engine/Client/UnViewport.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"

using namespace d3d9;

// Gives one row of texture scale (1, -1) and offset. The half texel aims at centres: Column 0 of a
// 640 by 480 target gives 0.5 / 640 = 0.00078 and 1 + 0.5 / 480 = 1.00104. V runs backwards, so
// its offset starts from one.
void appQuadTexelOffset(FLOAT Out[4], DWORD Width, DWORD Height, DWORD Column)
{
	Out[0] = 1.0f;
	Out[1] = -1.0f;
	// A target without size has no texel centre to aim at.
	Out[2] = Width ? (static_cast<FLOAT>(Column) + 0.5f) / static_cast<FLOAT>(Width) : 0.0f;
	Out[3] = 1.0f + (Height ? 0.5f / static_cast<FLOAT>(Height) : 0.0f);
}

// Alpha comes from its own argument; Color.A is not read. Nothing is clamped, so a red of 255 with
// a ColorScale of 2 comes out as 2.0.
void appColorToVector(FLOAT Out[4], FColor Color, BYTE Alpha, FLOAT ColorScale, FLOAT AlphaScale)
{
	const FLOAT R = static_cast<FLOAT>(Color.R) * ColorScale, G = static_cast<FLOAT>(Color.G) * ColorScale;
	const FLOAT B = static_cast<FLOAT>(Color.B) * ColorScale, A = static_cast<FLOAT>(Alpha) * AlphaScale;
	Out[0] = R / 255.0f;
	Out[1] = G / 255.0f;
	Out[2] = B / 255.0f;
	Out[3] = A / 255.0f;
}

void FD3DRenderInterface::SelectQuad(IDirect3DVertexShader9* VertexShader)
{
	Device->UseQuadBuffers();
	Device->StateCache.SetVertexShader(VertexShader, Device->Programs.Declaration(VTYPE_Quad));
}

// Table 2 is the B table and 3 the C table; any other number falls through to the A table.
void FD3DRenderInterface::SelectPixelShader(INT Table, INT Index)
{
	FD3DStateCache& Cache = Device->StateCache;
	const FD3DPrograms& P = Device->Programs;
	if (Table == 2)
	{
		// A table-B entry with a family is resolved by the draw for the switches then set.
		if (FD3DShaderFamily* Family = P.Family(Index))
			Cache.BindPixelShaderFamily(P.PixelB(Index), Family);
		else
			Cache.BindPixelShader(P.PixelB(Index));
		return;
	}
	Cache.BindPixelShader(Table == 3 ? P.PixelC(Index) : P.PixelA(Index));
}

void FD3DRenderInterface::BindPassTarget(IDirect3DSurface9* Color, IDirect3DSurface9* Depth, INT X, INT Y, INT Width, INT Height)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D) return;
	// The viewport is set after the surfaces because Direct3D 9 resets it to the whole target when
	// render target 0 is set.
	BindSurfaces(Color, Depth);
	// Negative values become 0, since a cast to unsigned would turn -1 into 4294967295.
	const D3DVIEWPORT9 View{ static_cast<uint32_t>(X < 0 ? 0 : X), static_cast<uint32_t>(Y < 0 ? 0 : Y), static_cast<uint32_t>(Width < 0 ? 0 : Width),
		static_cast<uint32_t>(Height < 0 ? 0 : Height), 0.0f, 1.0f };
	D->SetViewport(&View);
}

void FD3DRenderInterface::BindStages(IDirect3DBaseTexture9* T0, IDirect3DBaseTexture9* T1, IDirect3DBaseTexture9* T2, IDirect3DBaseTexture9* T3)
{
	FD3DStateCache& Cache = Device->StateCache;
	Cache.BindTexture(0, T0);
	Cache.BindTexture(1, T1);
	Cache.BindTexture(2, T2);
	Cache.BindTexture(3, T3);
}

// Covers U and V of samplers 0 to Count - 1. A zero Clamp sets wrapping, not whatever mode was
// there before.
void FD3DRenderInterface::SetClampedSamplers(INT Count, UBOOL Clamp)
{
	const DWORD Mode = Clamp ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
	for (INT s = 0; s < Count; ++s)
	{
		Device->StateCache.CacheSamplerState(s, CSS_AddressU, Mode);
		Device->StateCache.CacheSamplerState(s, CSS_AddressV, Mode);
	}
}

void FD3DRenderInterface::DrawQuad()
{
	Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
}

// The caller chooses the pixel shader, the target and whether blending is on. Only the factors are
// set here, ONE and ONE, so with blending enabled the quad is added to what the target holds.
void FD3DRenderInterface::DrawQuadWithTextures(IDirect3DBaseTexture9* T0, IDirect3DBaseTexture9* T1, IDirect3DBaseTexture9* T2, IDirect3DBaseTexture9* T3,
	const FLOAT Rows[16])
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D) return;
	FD3DStateCache& Cache = Device->StateCache;
	SelectQuad(Device->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
	Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	SetClampedSamplers(3, 1);
	BindStages(T0, T1, T2, T3);
	D->SetVertexShaderConstantF(20, Rows, 4);
	DrawQuad();
	Cache.CacheRenderState(CRS_ZEnable, 1);
	SetClampedSamplers(3, 0);
}

void FD3DRenderInterface::CompositeGlowLevels()
{
	// The rows follow the order of the textures. 1/128, 1/64 and 1/32 are one texel at sides of
	// 128, 64 and 32, the viewports with which the blur and the tail of DownsampleChain fill
	// Glow[1], Glow[2] and Glow[3].
	const FLOAT Rows[16] = {
		1.0f, -1.0f, 1.0f / 256.0f, 1.0f + 1.0f / 256.0f,
		1.0f, -1.0f, 1.0f / 128.0f, 1.0f + 1.0f / 128.0f,
		1.0f, -1.0f, 1.0f / 64.0f, 1.0f + 1.0f / 64.0f,
		1.0f, -1.0f, 1.0f / 32.0f, 1.0f + 1.0f / 32.0f,
	};
	UD3DRenderDevice* Dev = Device;
	DrawQuadWithTextures(Dev->Glow[0].Texture, Dev->Glow[1].Texture, Dev->Glow[2].Texture, Dev->Glow[3].Texture, Rows);
}

// Runs the steps in array order, each filling a square of Size by Size from its own source.
// Constants are loaded once, from register 0, and serve all steps and the tail.
void FD3DRenderInterface::DownsampleChain(UBOOL KeepFirst, UBOOL KeepFirst2, const FD3DDownsampleStep* Steps, INT StepCount, INT FirstShader,
	INT NextShader, const FLOAT* Constants, INT ConstantCount, UBOOL AddSmallLevels)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D) return;
	FD3DStateCache& Cache = Device->StateCache;
	SelectQuad(Device->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));
	SelectPixelShader(1, FirstShader);
	if (Constants && ConstantCount > 0) D->SetPixelShaderConstantF(0, Constants, static_cast<uint32_t>(ConstantCount));
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	SetClampedSamplers(3, 1);

	const FLOAT SW = static_cast<FLOAT>(Device->ScreenWidth > 0 ? Device->ScreenWidth : 1);
	const FLOAT SH = static_cast<FLOAT>(Device->ScreenHeight > 0 ? Device->ScreenHeight : 1);
	// Step 0 is skipped only when both keep flags are clear; either one is enough to run it.
	const INT First = !KeepFirst && !KeepFirst2 ? 1 : 0;
	for (INT i = First; Steps && i < StepCount; ++i)
	{
		const FD3DDownsampleStep& S = Steps[i];
		// A step without a source of some size has no texel to aim at.
		if (S.SourceWidth > 0.0f && S.SourceHeight > 0.0f && S.Size > 0)
		{
			BindPassTarget(S.Destination, nullptr, 0, 0, S.Size, S.Size);
			BindStages(S.Source, S.Source, S.Source, S.Source);
			// A and B place two taps 2 / SourceWidth apart; C and E do the same for V. A nonzero
			// offset moves both by one screen texel: with SourceWidth 512 and a screen 1024 wide,
			// A is 1/1024 - 1/512 = -1/1024 and B is 3/1024.
			const FLOAT A = S.OffsetU != 0.0f ? 1.0f / SW - 1.0f / S.SourceWidth : -1.0f / S.SourceWidth;
			const FLOAT B = S.OffsetU != 0.0f ? 1.0f / S.SourceWidth + 1.0f / SW : 1.0f / S.SourceWidth;
			const FLOAT C = S.OffsetV != 0.0f ? 1.0f / SH - 1.0f / S.SourceHeight : -1.0f / S.SourceHeight;
			const FLOAT E = S.OffsetV != 0.0f ? 1.0f / S.SourceHeight + 1.0f / SH : 1.0f / S.SourceHeight;
			const FLOAT V = S.OffsetV + S.ScaleY;
			const FLOAT Rows[16] = {
				S.ScaleX, -S.ScaleY, A + S.OffsetU, V + E,
				S.ScaleX, -S.ScaleY, B + S.OffsetU, V + E,
				S.ScaleX, -S.ScaleY, A + S.OffsetU, V + C,
				S.ScaleX, -S.ScaleY, B + S.OffsetU, V + C,
			};
			D->SetVertexShaderConstantF(20, Rows, 4);
			DrawQuad();
		}
		// The change to NextShader hangs on step 0: it is made even if that step was passed over
		// for its sizes, and a chain that starts at step 1 stays with FirstShader.
		if (i == 0 && NextShader != FirstShader) SelectPixelShader(1, NextShader);
	}

	if (AddSmallLevels)
	{
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
		// The order matters: Glow[4] is added into Glow[3] first, so that the sum, not the bare
		// level, then goes into Glow[2].
		const struct { FD3DTarget* Into; FD3DTarget* From; FLOAT Size; } Tail[2] = {
			{ &Device->Glow[3], &Device->Glow[4], 16.0f },
			{ &Device->Glow[2], &Device->Glow[3], 32.0f },
		};
		for (const auto& T : Tail)
		{
			const INT Size = static_cast<INT>(T.Size) * 2;
			BindPassTarget(T.Into->Surface, nullptr, 0, 0, Size, Size);
			BindStages(T.From->Texture, T.From->Texture, T.From->Texture, T.From->Texture);
			// Dm is half the target's side. For 16 the offsets are 0.25 / 16 = 1/64, half a texel
			// of the 32-wide target, and 1.25 / 16 = 5/64, which is 1/16 further on.
			const FLOAT Dm = T.Size;
			const FLOAT Rows[16] = {
				1.0f, -1.0f, 0.25f / Dm, 1.0f + 1.25f / Dm,
				1.0f, -1.0f, 1.25f / Dm, 1.0f + 1.25f / Dm,
				1.0f, -1.0f, 0.25f / Dm, 1.0f + 0.25f / Dm,
				1.0f, -1.0f, 1.25f / Dm, 1.0f + 0.25f / Dm,
			};
			D->SetVertexShaderConstantF(20, Rows, 4);
			DrawQuad();
		}
	}
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	SetClampedSamplers(3, 0);
}

void FD3DRenderInterface::DownsampleRectWith(INT SourceX, INT SourceWidth, INT SourceHeight, INT TargetWidth, INT TargetHeight,
	IDirect3DTexture9* SourceTexture, IDirect3DSurface9* TargetSurface, UBOOL Scaled)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D || Device->ScreenWidth <= 0 || Device->ScreenHeight <= 0) return;
	FD3DStateCache& Cache = Device->StateCache;
	if (Scaled)
	{
		SelectQuad(Device->Programs.VertexC(VSC_QuadRows, VTYPE_Quad));
		SelectPixelShader(3, PSC_WeightedTaps);
	}
	else
	{
		SelectQuad(Device->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));
		SelectPixelShader(2, PSB_WeightedTaps);
	}
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	BindPassTarget(TargetSurface, nullptr, 0, 0, TargetWidth, TargetHeight);
	Cache.BindTexture(0, SourceTexture);
	SetClampedSamplers(1, 1);
	const FLOAT SW = static_cast<FLOAT>(Device->ScreenWidth), SH = static_cast<FLOAT>(Device->ScreenHeight);
	const FLOAT X = static_cast<FLOAT>(SourceX), Height = static_cast<FLOAT>(SourceHeight);
	const FLOAT Sx = static_cast<FLOAT>(SourceWidth) / SW, Sy = -Height / SH;
	// The taps lie one texel either side of the first texel's centre: at X = 0 on a 640-wide
	// screen U0 is -0.5 / 640 and U1 is 1.5 / 640.
	const FLOAT U0 = (X - 0.5f) / SW, U1 = (X + 1.5f) / SW, V0 = (Height - 0.5f) / SH, V1 = (Height + 1.5f) / SH;
	const FLOAT Rows[16] = { Sx, Sy, U0, V0, Sx, Sy, U1, V0, Sx, Sy, U0, V1, Sx, Sy, U1, V1 };
	D->SetVertexShaderConstantF(20, Rows, 4);
	FLOAT P = 0.25f;
	// The level's scale counts only for the scaled variant on a device that filters FP16; a scale
	// of 2 turns 0.25 into 0.125.
	if (Scaled && Device->SupportsFP16Filtering)
	{
		const FLOAT L = LevelDownsampleScale();
		// The level's scale divides the taps; a level that gives none keeps them whole.
		if (L > 0.0f) P = 0.25f / L;
	}
	const FLOAT Values[8] = { P, P, 0.0f, 0.25f, 1.0f, 1.0f / 256.0f, 0.0f, 0.0f };
	D->SetPixelShaderConstantF(0, Values, 2);
	DrawQuad();
	EndSinglePass();
}

void FD3DRenderInterface::DownsampleRect(INT SourceX, INT SourceY, INT SourceWidth, INT SourceHeight, INT TargetWidth, INT TargetHeight,
	IDirect3DTexture9* SourceTexture, IDirect3DSurface9* TargetSurface)
{
	// The rectangle's Y origin takes no part: its height alone places the rows.
	(void)SourceY;
	DownsampleRectWith(SourceX, SourceWidth, SourceHeight, TargetWidth, TargetHeight, SourceTexture, TargetSurface, 0);
}

void FD3DRenderInterface::DownsampleRectScaled(INT SourceX, INT SourceY, INT SourceWidth, INT SourceHeight, INT TargetWidth, INT TargetHeight,
	IDirect3DTexture9* SourceTexture, IDirect3DSurface9* TargetSurface)
{
	(void)SourceY;
	DownsampleRectWith(SourceX, SourceWidth, SourceHeight, TargetWidth, TargetHeight, SourceTexture, TargetSurface, 1);
}

// A missing viewport, an actor that is no player controller or a missing level info gives 0, which
// DownsampleRectWith takes as no scale.
FLOAT FD3DRenderInterface::LevelDownsampleScale() const
{
	const APlayerController* Player = Viewport ? dynamic_cast<const APlayerController*>(Viewport->Actor) : nullptr;
	const ALevelInfo* Info = Player ? Player->LevelInfo : nullptr;
	return Info ? Info->PostDownsampleScale : 0.0f;
}

// Needs a device; both blur methods check for one before they call.
void FD3DRenderInterface::BeginBlur(IDirect3DVertexShader9* VertexShader)
{
	FD3DStateCache& Cache = Device->StateCache;
	SelectQuad(VertexShader);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	SetClampedSamplers(1, 1);
	// The fade the blur takes off each level, so that a glow dies away.
	const FLOAT Fade[4] = { 0.2f / 255.0f, 1.0f - 0.2f / 255.0f, 0.0f, 0.0f };
	Device->Direct3DDevice->SetPixelShaderConstantF(1, Fade, 1);
}

// Stage 0 is emptied so that a texture just read can become a render target later without still
// being bound for reading. The cull mode stays as the pass set it.
void FD3DRenderInterface::EndSinglePass()
{
	FD3DStateCache& Cache = Device->StateCache;
	Cache.BindTexture(0, nullptr);
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	SetClampedSamplers(1, 0);
}

// Averages the source, whose side is Size, into Glow[1] and that into Blur[1], both at 128 by 128.
// Size is a divisor, hence the early return.
void FD3DRenderInterface::BlurGlowLevel(INT Size, IDirect3DTexture9* SourceTexture)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D || Size <= 0) return;
	FD3DStateCache& Cache = Device->StateCache;
	BeginBlur(Device->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));

	SelectPixelShader(1, PSA_FourTapAverage);
	BindPassTarget(Device->Glow[1].Surface, nullptr, 0, 0, 128, 128);
	BindStages(SourceTexture, SourceTexture, SourceTexture, SourceTexture);
	const FLOAT T = 1.0f / static_cast<FLOAT>(Size);
	const FLOAT First[16] = { 1.0f, -1.0f, -T, 1.0f - T, 1.0f, -1.0f, T, 1.0f - T, 1.0f, -1.0f, -T, 1.0f + T, 1.0f, -1.0f, T, 1.0f + T };
	D->SetVertexShaderConstantF(20, First, 4);
	DrawQuad();
	// EndSinglePass empties stage 0 only, so the other three are emptied here.
	for (INT s = 1; s < 4; ++s) Cache.BindTexture(s, nullptr);

	SelectPixelShader(2, PSB_FourTapAverage);
	// The target moves to Blur[1] first: reading Glow[1] as a texture while it is still the render
	// target is undefined in Direct3D 9.
	BindPassTarget(Device->Blur[1].Surface, nullptr, 0, 0, 128, 128);
	Cache.BindTexture(0, Device->Glow[1].Texture);
	const FLOAT Q = 1.0f / 128.0f;
	const FLOAT Second[16] = { 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, -1.0f, Q, 1.0f, 1.0f, -1.0f, 0.0f, 1.0f + Q, 1.0f, -1.0f, Q, 1.0f + Q };
	D->SetVertexShaderConstantF(20, Second, 4);
	DrawQuad();
	EndSinglePass();
}

void FD3DRenderInterface::BlurGlowLevelSM3(INT Size, IDirect3DTexture9* SourceTexture)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D || Size <= 0) return;
	FD3DStateCache& Cache = Device->StateCache;
	BeginBlur(Device->Programs.VertexC(VSC_QuadRows, VTYPE_Quad));
	const struct { IDirect3DSurface9* Into; IDirect3DTexture9* From; INT Shader; FLOAT Du, Dv; } Steps[2] = {
		{ Device->Glow[1].Surface, SourceTexture, PSC_FourTapAverage, 1.0f / static_cast<FLOAT>(Size), 1.0f / static_cast<FLOAT>(Size) },
		{ Device->Blur[1].Surface, Device->Glow[1].Texture, PSC_BlurSecond, 0.0f, 1.0f / 128.0f },
	};
	for (const auto& S : Steps)
	{
		// The source is bound only after the target has moved, so that Glow[1] stops being the
		// target before the second step reads it.
		Cache.BindTexture(0, nullptr);
		SelectPixelShader(3, S.Shader);
		BindPassTarget(S.Into, nullptr, 0, 0, 128, 128);
		Cache.BindTexture(0, S.From);
		// For the second step, Du = 0 and Dv = 1/128 give the offsets (0, 1), (1/128, 1), (0, 1 +
		// 1/128) and (1/128, 1 + 1/128), as in BlurGlowLevel's second pass.
		const FLOAT Rows[16] = { 1.0f, -1.0f, S.Du, 1.0f + S.Du, 1.0f, -1.0f, S.Dv, 1.0f + S.Du, 1.0f, -1.0f, S.Du, 1.0f + S.Dv, 1.0f, -1.0f, S.Dv, 1.0f + S.Dv };
		D->SetVertexShaderConstantF(20, Rows, 4);
		DrawQuad();
	}
	EndSinglePass();
}
