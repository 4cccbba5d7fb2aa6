/*
 * Shrinks the scene copy into a chain of glow pictures, draws them over the view, and redirects
 * the frame into the HDR targets and back. ApplyGlow averages the scene into Glow[0] and each
 * later level reads the picture before it; the composite calls sample Glow[0] to Glow[3]. These
 * passes share the vertex constants from c67 up, so a composite overwrites the start of the glow
 * block, which the 256 level uploads again. SceneCopy has to be filled beforehand, as
 * SaveBackBufferRect does. BeginSceneCapture swaps the device's surface pointers until
 * EndSceneCapture puts them back.
 */
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DScreenPasses.h"

#include "engine/Client/UnViewport.h"

#include "core/Base/CoreGlobals.h"

using namespace d3d9;

namespace
{
	// Clip space from the quad corner: (-1, 1) + corner x (2, -2).
	const FLOAT GlowClipRows[8] = { -1.0f, 1.0f, 0.0f, 1.0f, 2.0f, -2.0f, 0.0f, 0.0f };

	RECT ViewRect(INT Width, INT Height)
	{
		// Edges are back-buffer pixels with right and bottom exclusive: an origin of (640, 0) and
		// a 640 x 720 view give (640, 0, 1280, 720).
		return RECT{ GViewportOriginX, GViewportOriginY, GViewportOriginX + Width, GViewportOriginY + Height };
	}
}

void FD3DGlowBlock::Reset()
{
	// The side of the target each level draws into, so level 4 is the largest picture and level 0
	// the smallest.
	const FLOAT Sizes[5] = { 16.0f, 32.0f, 64.0f, 128.0f, 256.0f };
	for (INT r = 0; r < GLOWBLOCK_Registers; ++r)
		for (INT c = 0; c < 4; ++c) Rows[r][c] = 0.0f;
	// Rows 0 and 1 become (0, 0, 1, 1) and (1, 1, 0, 0), a zero origin and a full extent, which
	// suits a source that is read whole.
	Rows[0][2] = Rows[0][3] = 1.0f;
	Rows[1][0] = Rows[1][1] = 1.0f;
	for (INT Level = 0; Level < 5; ++Level)
	{
		const FLOAT D = 1.0f / Sizes[Level];
		// Each level owns three rows from row 2 on, so level 4 has rows 14 to 16; ApplyGlow writes
		// rows 14 and 15 by number and depends on this layout. The third row, (-D, D), is half a
		// target pixel left and up in clip units, because the target spans 2 units.
		FLOAT* Group = Rows[2 + 3 * Level];
		Group[0] = D;
		Group[1] = D;
		Group[4] = -D;
		Group[5] = D;
		Group[8] = -D;
		Group[9] = D;
	}
}

void FD3DRenderInterface::UploadGlowBlock(INT First, INT Count)
{
	// Row r goes to register 69 + r, so row 14 lands in c83. First and Count are not checked
	// against the block's size.
	if (IDirect3DDevice9* D = Device->Direct3DDevice)
		D->SetVertexShaderConstantF(static_cast<uint32_t>(69 + First), GlowBlock.Rows[First], static_cast<uint32_t>(Count));
}

void FD3DRenderInterface::SetGlowLevel(INT Level)
{
	// The row holds the first group's register, the level and the registers per level. Level 4
	// gives 71 + 3 x 4 = 83, which is where UploadGlowBlock puts row 14.
	const FLOAT Row[4] = { 71.0f, static_cast<FLOAT>(Level), 3.0f, 0.0f };
	if (IDirect3DDevice9* D = Device->Direct3DDevice) D->SetVertexShaderConstantF(95, Row, 1);
}

void FD3DRenderInterface::ApplyGlow(IDirect3DTexture9* Source, INT Width, INT Height, const INT Flags[5], INT Unused, UBOOL Restore)
{
	(void)Unused;
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D || !Flags) return;
	FD3DStateCache& Cache = Device->StateCache;
	UD3DRenderDevice* Dev = Device;
	SelectQuad(Dev->Programs.VertexA(VSA_GlowChain, VTYPE_Quad));
	D->SetVertexShaderConstantF(67, GlowClipRows, 2);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	SetClampedSamplers(4, 1);

	// This step also uploads the glow block and selects the pixel program. The smaller levels set
	// just their level row, so without Flags[4] both must still be in place from before.
	if (Flags[4])
	{
		// The scene copy is as large as the screen while the view may cover a part of it, so this
		// source needs its own origin and extent. Another source is read whole.
		const UBOOL FromScene = Source && Source == Dev->SceneCopy.Texture && Dev->ScreenWidth > 0 && Dev->ScreenHeight > 0;
		if (FromScene)
		{
			// A 1280 x 720 view at (0, 720) on a 1280 x 1440 screen gives origin (0, 0.5) and
			// extent (1, 0.5). The offsets of level 4 shrink by the same extent, here to 1/256
			// across and 0.5/256 down. Row 16 stays as it is, since it depends on the target's
			// size alone.
			const FLOAT SW = static_cast<FLOAT>(Dev->ScreenWidth), SH = static_cast<FLOAT>(Dev->ScreenHeight);
			const FLOAT S = static_cast<FLOAT>(Width) / SW, T = static_cast<FLOAT>(Height) / SH;
			GlowBlock.Rows[0][0] = static_cast<FLOAT>(GViewportOriginX) / SW;
			GlowBlock.Rows[0][1] = static_cast<FLOAT>(GViewportOriginY) / SH;
			GlowBlock.Rows[1][0] = S;
			GlowBlock.Rows[1][1] = T;
			GlowBlock.Rows[14][0] = S / 256.0f;
			GlowBlock.Rows[14][1] = T / 256.0f;
			GlowBlock.Rows[15][0] = -S / 256.0f;
			GlowBlock.Rows[15][1] = T / 256.0f;
		}
		// The whole block goes up because the composite passes write their own rows over c69 to
		// c74.
		UploadGlowBlock(0, GLOWBLOCK_Registers);
		SelectPixelShader(1, PSA_FourTapAverage);
		SetGlowLevel(4);
		DrawTextureToTarget(Source, Dev->Glow[0].Surface, 256, 256);
		if (FromScene)
		{
			// The block is shared by every call: the scene's placement goes again at once.
			GlowBlock.Reset();
			// Just rows 0, 1, 14 and 15 were changed for the scene, so these two uploads bring the
			// registers back in line with the reset block. The next levels read whole glow
			// pictures and would otherwise sample a part of them.
			UploadGlowBlock(0, 2);
			UploadGlowBlock(14, 2);
		}
		else
		{
			UploadGlowBlock(0, GLOWBLOCK_Registers);
			SelectPixelShader(1, PSA_FourTapAverage);
		}
	}
	// A level whose flag is clear keeps its earlier picture, and the next level that is drawn
	// reads that.
	if (Flags[3])
	{
		SetGlowLevel(3);
		DrawTextureToTarget(Dev->Glow[0].Texture, Dev->Glow[1].Surface, 128, 128);
	}
	if (Flags[2])
	{
		SetGlowLevel(2);
		DrawTextureToTarget(Dev->Glow[1].Texture, Dev->Glow[2].Surface, 64, 64);
	}
	// Level 0 reads Glow[3], so asking for it alone still draws level 1 first.
	if (Flags[1] || Flags[0])
	{
		SetGlowLevel(1);
		DrawTextureToTarget(Dev->Glow[2].Texture, Dev->Glow[3].Surface, 32, 32);
		if (Flags[0])
		{
			SetGlowLevel(0);
			DrawTextureToTarget(Dev->Glow[3].Texture, Dev->Glow[4].Surface, 16, 16);
		}
	}
	// Without Restore, depth, stencil and culling stay off for a pass that follows directly, such
	// as CompositeGlowToTarget. Alpha blending stays off in both cases.
	if (Restore)
	{
		Cache.CacheRenderState(CRS_CullMode, D3DCULL_CW);
		Cache.CacheRenderState(CRS_ZEnable, 1);
		Cache.CacheRenderState(CRS_ZWriteEnable, 1);
		Cache.CacheRenderState(CRS_StencilEnable, 1);
		SetClampedSamplers(3, 0);
	}
}

void FD3DRenderInterface::ApplyGlowDefault(INT Width, INT Height)
{
	// Index 0 is the 16 x 16 level. It is left out because the composites here sample nothing
	// smaller than Glow[3].
	const INT Levels[5] = { 0, 1, 1, 1, 1 };
	ApplyGlow(Device->SceneCopy.Texture, Width, Height, Levels, 1, 1);
}

void FD3DRenderInterface::DrawTextureToTarget(IDirect3DBaseTexture9* Texture, IDirect3DSurface9* Target, INT Width, INT Height)
{
	if (!Texture || !Target || !Device->Direct3DDevice) return;
	BindPassTarget(Target, nullptr, 0, 0, Width, Height);
	// All four stages get the one source, which also replaces the glow pictures a composite left
	// bound there.
	BindStages(Texture, Texture, Texture, Texture);
	Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void FD3DRenderInterface::CompositeGlow(INT Width, INT Height)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D || Width <= 0 || Height <= 0) return;
	FD3DStateCache& Cache = Device->StateCache;
	UD3DRenderDevice* Dev = Device;
	SelectQuad(Dev->Programs.VertexA(VSA_ScreenQuad, VTYPE_Quad));
	// Drawn where stencil bit 2 is set, which the draw clears.
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	// Under the mask, reference 5 counts as 4, so the test passes where bit 2 is set. The invert
	// reaches that bit alone through the write mask: a stored 6 becomes 2.
	Cache.CacheRenderState(CRS_StencilRef, 5);
	Cache.CacheRenderState(CRS_StencilMask, 4);
	Cache.CacheRenderState(CRS_StencilWriteMask, 4);
	Cache.CacheRenderState(CRS_StencilPass, D3DSTENCILOP_INVERT);
	Cache.CacheRenderState(CRS_StencilFunc, D3DCMP_EQUAL);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	const FLOAT W = static_cast<FLOAT>(Width), H = static_cast<FLOAT>(Height);
	// Eight rows for c67 to c74: the clip placement, a shift of half a pixel left and up (for a
	// width of 1280, -1/1280 of a 2-unit span), a row of base values, then one texture scale for
	// each of the four stages. Glow pictures are read whole, so each scale is 1.
	const FLOAT Rows[32] = {
		-1.0f, 1.0f, 0.0f, 1.0f, 2.0f, -2.0f, 0.0f, 0.0f, -1.0f / W, 1.0f / H, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f,
		1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f,
	};
	D->SetVertexShaderConstantF(67, Rows, 8);
	SelectPixelShader(1, PSA_GlowLevels);
	// In each channel the four rows add up to 1: 0.2 + 0.32 + 0.4 + 0.08.
	const FLOAT Weights[16] = { 0.2f, 0.2f, 0.2f, 0.2f, 0.32f, 0.32f, 0.32f, 0.32f, 0.4f, 0.4f, 0.4f, 0.4f, 0.08f, 0.08f, 0.08f, 0.08f };
	D->SetPixelShaderConstantF(0, Weights, 4);
	SetClampedSamplers(3, 1);
	BindStages(Dev->Glow[3].Texture, Dev->Glow[2].Texture, Dev->Glow[1].Texture, Dev->Glow[0].Texture);
	Dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
	SetClampedSamplers(3, 0);
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_CW);
	// The stencil reference, masks, operation and test set above are not put back one by one; this
	// call has to follow the draw to end that setup.
	SetStencilMode(0);
}

void FD3DRenderInterface::DrawSceneCopyEffect(INT Shader, const FLOAT Constant[4], INT Width, INT Height)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	UD3DRenderDevice* Dev = Device;
	// The sizes are divisors below, so zero or negative ones end the call before any state
	// changes.
	if (!D || Width <= 0 || Height <= 0 || Dev->ScreenWidth <= 0 || Dev->ScreenHeight <= 0) return;
	FD3DStateCache& Cache = Dev->StateCache;
	SelectQuad(Dev->Programs.VertexA(VSA_ScreenQuad, VTYPE_Quad));
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	const FLOAT W = static_cast<FLOAT>(Width), H = static_cast<FLOAT>(Height);
	// The fifth row scales stage 0 to the part of the scene copy that the view fills: a 1280 x 720
	// view on a 1280 x 1440 screen reads 1 across and 0.5 down.
	const FLOAT Rows[20] = { -1.0f, 1.0f, 0.0f, 1.0f, 2.0f, -2.0f, 0.0f, 0.0f, -1.0f / W, 1.0f / H, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f,
		W / static_cast<FLOAT>(Dev->ScreenWidth), H / static_cast<FLOAT>(Dev->ScreenHeight), 0.0f, 0.0f };
	D->SetVertexShaderConstantF(67, Rows, 5);
	SelectPixelShader(1, Shader);
	// With a null Constant the pixel program sees whatever c0 already holds.
	if (Constant) D->SetPixelShaderConstantF(0, Constant, 1);
	SetClampedSamplers(1, 1);
	Cache.BindTexture(0, Dev->SceneCopy.Texture);
	Dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
	SetClampedSamplers(1, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_CW);
}

void FD3DRenderInterface::CompositeGlowToTarget(IDirect3DSurface9* Target, INT Width, INT Height, const INT Options[2], const FLOAT* Constants,
	INT Shader, UBOOL Additive, UBOOL AlphaOnly)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	UD3DRenderDevice* Dev = Device;
	if (!D || !Options || Width <= 0 || Height <= 0 || Dev->ScreenWidth <= 0 || Dev->ScreenHeight <= 0) return;
	FD3DStateCache& Cache = Dev->StateCache;
	D->SetVertexShaderConstantF(67, GlowClipRows, 2);
	BindPassTarget(Target, nullptr, GViewportOriginX, GViewportOriginY, Width, Height);
	// Mask 8 is the alpha channel alone. The full mask has to come back at the end, or later draws
	// would lose their colour.
	if (AlphaOnly) Cache.CacheRenderState(CRS_ColorWriteEnable, 8);
	const FLOAT W = static_cast<FLOAT>(Width), H = static_cast<FLOAT>(Height);
	if (Options[1])
	{
		// These rows follow the glow block's layout with level 0 in c71 to c73: no sampling
		// offsets, and a half-pixel shift for this target. No vertex program is selected on this
		// path, so the one ApplyGlow bound must still be set. GlowBlock itself keeps its own
		// values.
		const FLOAT Rows[20] = { 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f / W, 1.0f / H, 0.0f, 0.0f };
		D->SetVertexShaderConstantF(69, Rows, 5);
		SetGlowLevel(0);
		SelectPixelShader(1, Shader);
		if (Constants) D->SetPixelShaderConstantF(0, Constants, 4);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, Additive ? 1 : 0);
		if (Additive)
		{
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
		}
		BindStages(Dev->Glow[3].Texture, Dev->Glow[2].Texture, Dev->Glow[1].Texture, Dev->Glow[0].Texture);
		Dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	}
	else
	{
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		SelectQuad(Dev->Programs.VertexA(VSA_ScreenQuad, VTYPE_Quad));
		// Here the scene copy sits on stage 3, so the last row, c74, carries the view's share of
		// the screen and the three glow scales stay 1.
		const FLOAT Rows[32] = { -1.0f, 1.0f, 0.0f, 1.0f, 2.0f, -2.0f, 0.0f, 0.0f, -1.0f / W, 1.0f / H, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f,
			1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f,
			W / static_cast<FLOAT>(Dev->ScreenWidth), H / static_cast<FLOAT>(Dev->ScreenHeight), 0.0f, 0.0f };
		D->SetVertexShaderConstantF(67, Rows, 8);
		SelectPixelShader(1, Shader);
		// The offset is four floats, which is one register: floats 4 to 19 are sent. Constants
		// therefore needs 20 floats on this path and 16 on the other.
		if (Constants) D->SetPixelShaderConstantF(0, Constants + 4, 4);
		BindStages(Dev->Glow[2].Texture, Dev->Glow[1].Texture, Dev->Glow[0].Texture, Dev->SceneCopy.Texture);
		Dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
	}
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_CW);
	SetClampedSamplers(3, 0);
	if (AlphaOnly) Cache.CacheRenderState(CRS_ColorWriteEnable, 0x0F);
}

void FD3DRenderInterface::BeginSceneCapture()
{
	UD3DRenderDevice* Dev = Device;
	IDirect3DDevice9* D = Dev->Direct3DDevice;
	if (!D || !Viewport || !CanUseSceneTexture()) return;
	// A second capture in one frame would lose the frame's own back buffer.
	if (Dev->IsSceneCaptured()) return;
	const UBOOL TwoTargets = (Dev->ShaderLevel == 2 || Dev->ShaderLevel == 3) && Dev->HDRColor.Texture && Dev->HDRColor2.Texture;
	IDirect3DSurface9* Scene = TwoTargets ? Dev->HDRColor.Surface : Dev->HDRScene.Surface;
	if (!Scene || !Dev->HDRDepthSurface) return;
	// The device's back-buffer pointer owns a reference: the redirection takes one of the
	// scene target's, given back when the frame's own back buffer returns.
	Scene->AddRef();
	// FrameBackBuffer takes over the reference that BackBufferSurface held, so nothing is released
	// here. The depth pointers are swapped without any counting.
	Dev->FrameBackBuffer = Dev->BackBufferSurface;
	Dev->BackBufferSurface = Scene;
	Dev->AutoDepthSurface = Dev->CurrentDepthSurface;
	Dev->CurrentDepthSurface = Dev->HDRDepthSurface;
	// This has to come after the swap, since it binds whatever the two device pointers name at
	// that moment.
	SetSceneViewport(Viewport->SizeX, Viewport->SizeY);
	if (TwoTargets) D->SetRenderTarget(1, Dev->HDRColor2.Surface);
	Clear(0, FColor(0, 0, 0, 0), 1, 1.0f, 1, 0);
	if (GIsEditor) Clear(1, FColor(0, 0, 0, 0), 0, 1.0f, 0, 0);
	// The second target is bound for the clears and then taken off; EnableSecondTarget binds it
	// again when a pass needs it.
	if (TwoTargets) D->SetRenderTarget(1, nullptr);
}

UBOOL UD3DRenderDevice::IsSceneCaptured() const
{
	return BackBufferSurface && (BackBufferSurface == HDRScene.Surface || BackBufferSurface == HDRColor.Surface);
}

void UD3DRenderDevice::EndSceneCapture()
{
	if (!IsSceneCaptured()) return;
	// Gives back the reference BeginSceneCapture took. Only the pointers change here: the captured
	// surfaces stay bound until a call such as SetSceneViewport binds the frame's own.
	if (BackBufferSurface) BackBufferSurface->Release();
	BackBufferSurface = FrameBackBuffer;
	CurrentDepthSurface = AutoDepthSurface;
}

void FD3DRenderInterface::EnableSecondTarget()
{
	UD3DRenderDevice* Dev = Device;
	IDirect3DDevice9* D = Dev->Direct3DDevice;
	if (!D || !CanUseSceneTexture() || (Dev->ShaderLevel != 2 && Dev->ShaderLevel != 3) || !Dev->HDRColor.Texture || !Dev->HDRColor2.Texture) return;
	// The second target starts as a copy of the picture so far, so pixels that later draws leave
	// alone still match the first target.
	D->StretchRect(Dev->BackBufferSurface, nullptr, Dev->HDRColor2.Surface, nullptr, D3DTEXF_NONE);
	D->SetRenderTarget(1, Dev->HDRColor2.Surface);
	SecondTargetEnabled = 1;
}

void FD3DRenderInterface::SaveBackBufferRect(INT Width, INT Height)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D || !Device->BackBufferSurface || !Device->SceneCopy.Surface) return;
	const RECT R = ViewRect(Width, Height);
	// Source and destination use the same rectangle, so the view keeps its screen position in the
	// copy. ApplyGlow relies on this when it adds the viewport origin.
	D->StretchRect(Device->BackBufferSurface, &R, Device->SceneCopy.Surface, &R, D3DTEXF_NONE);
}

void FD3DRenderInterface::RestoreBackBufferRect(INT Width, INT Height)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D || !Device->BackBufferSurface || !Device->SceneCopy.Surface) return;
	const RECT R = ViewRect(Width, Height);
	D->StretchRect(Device->SceneCopy.Surface, &R, Device->BackBufferSurface, &R, D3DTEXF_NONE);
}

void FD3DRenderInterface::SaveBackBufferRectAllGPUs(INT Width, INT Height)
{
	// Each GPU of an alternate-frame group keeps its own scene copy.
	for (INT Gpu = 0; Gpu < Device->NumGPUs; ++Gpu)
	{
		SaveBackBufferRect(Width, Height);
		Device->RotateAFRTargets();
	}
}

void FD3DRenderInterface::CaptureScreenShot(UBOOL UseCapture, FLOAT Amount, INT Extra)
{
	UD3DRenderDevice* Dev = Device;
	IDirect3DDevice9* D = Dev->Direct3DDevice;
	if (!D || !Viewport || !Dev->BackBufferSurface || !Dev->Texture640x480.Surface || Dev->ScreenWidth <= 0 || Dev->ScreenHeight <= 0) return;
	const RECT Source = ViewRect(Viewport->SizeX, Viewport->SizeY);
	const FLOAT Sx = 640.0f / static_cast<FLOAT>(Dev->ScreenWidth), Sy = 480.0f / static_cast<FLOAT>(Dev->ScreenHeight);
	// The view's rectangle is scaled from the screen to 640 x 480 and cut to whole pixels: on a
	// 1280 x 960 screen, (0, 480, 1280, 960) becomes (0, 240, 640, 480).
	const RECT Dest{ static_cast<int32_t>(Sx * Source.left), static_cast<int32_t>(Sy * Source.top), static_cast<int32_t>(Sx * Source.right),
		static_cast<int32_t>(Sy * Source.bottom) };
	if (Amount == 1.0f)
	{
		Dev->DrawTile(0.0f, 0.0f, static_cast<FLOAT>(Dev->ScreenWidth), static_cast<FLOAT>(Dev->ScreenHeight), 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
		D->StretchRect(Dev->BackBufferSurface, &Source, Dev->Texture640x480.Surface, &Dest, D3DTEXF_NONE);
	}
	Dev->DrawTexturedViewport(UseCapture ? Dev->Texture640x480.Texture : nullptr, Amount, static_cast<FLOAT>(Extra));
	// The result is kept for the next call, which draws it again when UseCapture is set, so
	// successive calls build on each other.
	D->StretchRect(Dev->BackBufferSurface, &Source, Dev->Texture640x480.Surface, &Dest, D3DTEXF_NONE);
}

void FD3DRenderInterface::SetSceneViewport(INT Width, INT Height)
{
	UD3DRenderDevice* Dev = Device;
	IDirect3DSurface9* Color = Dev->BackBufferSurface;
	IDirect3DSurface9* Depth = Dev->CurrentDepthSurface;
	if (!Dev->Direct3DDevice || !Color) return;
	BindSurfaces(Color, Depth);
	if (CurrentState.ColorSurface != Color || CurrentState.DepthSurface != Depth)
	{
		// The old surfaces are released while CurrentState still names them, and the new ones are
		// counted once they are stored. Changing this order would unbalance the references.
		ReleaseStateSurfaces(CurrentState);
		CurrentState.ColorSurface = Color;
		CurrentState.DepthSurface = Depth;
		AddStateReferences(CurrentState);
	}
	// Direct3D 9 resets the viewport to the full target when render target 0 is set, so the view's
	// rectangle must be set after the surfaces.
	SetViewport(GViewportOriginX, GViewportOriginY, Width, Height);
}
