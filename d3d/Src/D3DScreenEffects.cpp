/*
 * Draws glow, noise, warp and tint effects over the view. The back buffer is saved into SceneCopy,
 * BuildGlowChain shrinks that through the five Glow levels, and the composite methods draw the
 * result back. The passes share these textures, the state cache and fixed shader registers, so
 * order matters: the chain reads what was last saved, and GlowComposite uses what the chain last
 * built. Where a pass puts render states back, it writes fixed values, not the ones found on
 * entry.
 */
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DScreenPasses.h"

#include "engine/Client/UnViewport.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/Texture.h"

#include "core/Base/Hashes.h"

#include <bit>
#include <cmath>

using namespace d3d9;

namespace
{
	// Scales appRand so that 0 gives 0.0 and 32767 gives 1.0. Callers use the result as an angle
	// in radians and as a part of a texture repeat.
	FLOAT RandomUnit() { return static_cast<FLOAT>(appRand()) / 32767.0f; }
}

// Null when there is no viewport or its actor is no player controller. The passes that need level
// settings then draw nothing.
const ALevelInfo* FD3DRenderInterface::ViewLevelInfo() const
{
	const APlayerController* Player = Viewport ? dynamic_cast<const APlayerController*>(Viewport->Actor) : nullptr;
	return Player ? Player->LevelInfo : nullptr;
}

// The origin comes from globals and the size from the viewport, so without a viewport the size is
// 0 but the origin is still set.
void FD3DRenderInterface::ViewRectangle(INT& X, INT& Y, INT& Width, INT& Height) const
{
	X = GViewportOriginX;
	Y = GViewportOriginY;
	Width = Viewport ? Viewport->SizeX : 0;
	Height = Viewport ? Viewport->SizeY : 0;
}

void FD3DRenderInterface::CopyViewToSceneCopy(INT Width, INT Height)
{
	SaveBackBufferRect(Width, Height);
}

// Fills Glow[0] to Glow[4], each from the level before it, starting with a rectangle of SceneCopy.
// SceneCopy must already hold the view. The targets change on the way, so callers bind their own
// target afterwards.
void FD3DRenderInterface::BuildGlowChain(INT X, INT Y, INT Width, INT Height, INT FirstShader, INT NextShader, const FLOAT* Constants, INT ConstantCount,
	UBOOL AddSmallLevels)
{
	UD3DRenderDevice* Dev = Device;
	// A screen size of 0 becomes 1, as both values are divisors below.
	const FLOAT SW = static_cast<FLOAT>(Dev->ScreenWidth > 0 ? Dev->ScreenWidth : 1), SH = static_cast<FLOAT>(Dev->ScreenHeight > 0 ? Dev->ScreenHeight : 1);
	FD3DDownsampleStep Steps[5];
	// Scale and offset select the view inside the screen-sized copy. A 640x480 view at (320, 240)
	// on a 1280x960 screen gives scale 0.5, 0.5 and offset 0.25, 0.25.
	Steps[0] = { Dev->Glow[0].Surface, 256, Dev->SceneCopy.Texture, SW, SH, static_cast<FLOAT>(Width) / SW, static_cast<FLOAT>(Height) / SH,
		static_cast<FLOAT>(X) / SW, static_cast<FLOAT>(Y) / SH };
	for (INT i = 1; i < 5; ++i)
	{
		// This is the size of the source, twice that of the target: step 1 reads 256 and writes
		// 128, step 4 reads 32 and writes 16.
		const FLOAT Size = static_cast<FLOAT>(512 >> i);
		Steps[i] = { Dev->Glow[i].Surface, 256 >> i, Dev->Glow[i - 1].Texture, Size, Size, 1.0f, 1.0f, 0.0f, 0.0f };
	}
	// With a zero rectangle the caller filled the 256 level itself.
	const UBOOL KeepFirst = Width != 0 || Height != 0;
	DownsampleChain(KeepFirst, 0, Steps, 5, FirstShader, NextShader, Constants, ConstantCount, AddSmallLevels);
}

// Draws the glow levels with one weight each into whatever target is bound. Target, blending and
// stencil are the caller's to set.
void FD3DRenderInterface::GlowComposite(const FLOAT Weights[4])
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D) return;
	SelectPixelShader(1, PSA_GlowLevelRows);
	FLOAT Registers[16];
	// Repeats each weight over a whole register: a first weight of 0.1 makes c0 (0.1, 0.1, 0.1,
	// 0.1).
	for (INT r = 0; r < 4; ++r)
		for (INT c = 0; c < 4; ++c) Registers[4 * r + c] = Weights[r];
	D->SetPixelShaderConstantF(0, Registers, 4);
	CompositeGlowLevels();
}

// Saves the view, builds its glow and then goes back to the scene target, since the chain leaves
// its own targets behind.
void FD3DRenderInterface::SaveAndPrepareScene(INT Width, INT Height)
{
	if (!Device->Direct3DDevice) return;
	CopyViewToSceneCopy(Width, Height);
	BuildGlowChain(GViewportOriginX, GViewportOriginY, Width, Height, PSA_FourTapAverageScene, PSA_FourTapAverageScene, nullptr, 0, 1);
	SetSceneViewport(Width, Height);
	// Glow[3] and Small are both 32x32, so the copy needs no filter.
	if (Device->Glow[3].Surface && Device->Small.Surface)
		Device->Direct3DDevice->StretchRect(Device->Glow[3].Surface, nullptr, Device->Small.Surface, nullptr, D3DTEXF_NONE);
}

// Clears the whole screen-sized copy to opaque black, not just the view's part, and does not bind
// the scene target again.
void FD3DRenderInterface::ClearScenePass()
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D || !Device->SceneCopy.Surface) return;
	BindPassTarget(Device->SceneCopy.Surface, nullptr, 0, 0, Device->ScreenWidth, Device->ScreenHeight);
	D->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
}

// Starts drawing straight into the 256 level instead of shrinking a saved view. A later
// BuildGlowChain call with zero width and height carries on from it.
void FD3DRenderInterface::BeginGlowTarget(UBOOL ClearFirst)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D || !Device->Glow[0].Surface) return;
	// SmallDepthSurface is 256x256 like Glow[0]; a depth surface smaller than its colour target is
	// not valid in Direct3D 9.
	BindPassTarget(Device->Glow[0].Surface, Device->SmallDepthSurface, GViewportOriginX, GViewportOriginY, 256, 256);
	if (ClearFirst) D->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
	BindStages(nullptr, nullptr, nullptr, nullptr);
}

void FD3DRenderInterface::ApplyViewGlow()
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D || !Viewport) return;
	INT X, Y, W, H;
	ViewRectangle(X, Y, W, H);
	CopyViewToSceneCopy(W, H);
	BuildGlowChain(X, Y, W, H, PSA_FourTapAverage, PSA_FourTapAverage, nullptr, 0, 1);
	// If the scene copy can be a target, the glow is drawn there and then copied to the back
	// buffer; otherwise it is drawn to the scene target directly.
	const UBOOL Scene = CanUseSceneTexture();
	if (Scene)
		BindPassTarget(Device->SceneCopy.Surface, Device->HDRDepthSurface, X, Y, W, H);
	else
		SetSceneViewport(W, H);
	// The weights add up to 1.0, with most of the light from the second and third levels.
	const FLOAT Weights[4] = { 0.1f, 0.4f, 0.35f, 0.15f };
	GlowComposite(Weights);
	if (Scene)
	{
		RestoreBackBufferRect(W, H);
		SetSceneViewport(W, H);
	}
}

// Uses SceneCopy as both the source of the chain and the final target. It saves nothing itself, so
// the copy must already be filled, and it leaves SceneCopy bound for the caller to replace.
void FD3DRenderInterface::GlowIntoSceneCopy(INT Width, INT Height)
{
	if (!Device->Direct3DDevice || !Device->SceneCopy.Surface) return;
	BuildGlowChain(GViewportOriginX, GViewportOriginY, Width, Height, PSA_FourTapAverage, PSA_FourTapAverage, nullptr, 0, 0);
	// Stencil is off because this target is bound without a depth surface.
	Device->StateCache.CacheRenderState(CRS_StencilEnable, 0);
	BindPassTarget(Device->SceneCopy.Surface, nullptr, GViewportOriginX, GViewportOriginY, Width, Height);
	const FLOAT Weights[4] = { 0.1f, 0.4f, 0.35f, 0.15f };
	GlowComposite(Weights);
	Device->StateCache.CacheRenderState(CRS_StencilEnable, 1);
}

// Blends the levels built earlier over the bound target. The blend factors are not set here, so
// those last cached apply. The weights add up to 3.5, far stronger than the 1.0 of ApplyViewGlow.
void FD3DRenderInterface::AddFullGlow()
{
	if (!Device->Direct3DDevice) return;
	FD3DStateCache& Cache = Device->StateCache;
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
	const FLOAT Weights[4] = { 1.0f, 1.0f, 1.0f, 0.5f };
	GlowComposite(Weights);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
}

// Mixes the glow into SceneCopy first, then draws that copy to the scene target together with the
// noise and tint textures.
void FD3DRenderInterface::DrawScreenNoise(INT Width, INT Height)
{
	UD3DRenderDevice* Dev = Device;
	IDirect3DDevice9* D = Dev->Direct3DDevice;
	if (!D || Width <= 0 || Height <= 0 || Dev->ScreenWidth <= 0 || Dev->ScreenHeight <= 0) return;
	UTexture* Noise = GetEngineTexture(15);
	FD3DTexture* NoiseTexture = GetMaterialTexture(Noise);
	// The noise is tiled by its size: a texture of no size has nothing to tile.
	if (!Noise || !NoiseTexture || Noise->USize <= 0 || Noise->VSize <= 0) return;
	// Counts how often the noise repeats over the view: a 1024 wide view and 256 wide noise give
	// 4.
	const FLOAT Su = static_cast<FLOAT>(Width) / static_cast<FLOAT>(Noise->USize), Sv = static_cast<FLOAT>(Height) / static_cast<FLOAT>(Noise->VSize);
	const FLOAT G = RandomUnit(), R2 = RandomUnit(), R3 = RandomUnit();
	// Two rows turn the noise by G and shift it by a random part of the repeats, so the pattern
	// moves from frame to frame.
	const FLOAT Turn[8] = { std::cos(G), -std::sin(G), R2 * Su, 0.0f, std::sin(G), std::cos(G), R3 * Sv, 0.0f };
	D->SetVertexShaderConstantF(76, Turn, 2);
	GlowIntoSceneCopy(Width, Height);

	FD3DStateCache& Cache = Dev->StateCache;
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	// Stages 0 and 2 are clamped to keep the edges from bleeding in from the far side. Stage 1 is
	// left out because the noise has to repeat.
	for (INT s : { 0, 2 })
	{
		Cache.CacheSamplerState(s, CSS_AddressU, D3DTADDRESS_CLAMP);
		Cache.CacheSamplerState(s, CSS_AddressV, D3DTADDRESS_CLAMP);
	}
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	// GlowIntoSceneCopy left SceneCopy as the target. It must be unbound before it can be read as
	// a texture below.
	SetSceneViewport(Width, Height);
	FD3DTexture* Tint = GetMaterialTexture(GetEngineTexture(10));
	Cache.BindTexture(0, Dev->SceneCopy.Texture);
	Cache.BindTexture(1, NoiseTexture->GetBaseTexture());
	Cache.BindTexture(2, Tint ? Tint->GetBaseTexture() : nullptr);
	SelectQuad(Dev->Programs.VertexA(VSA_ScreenQuad, VTYPE_Quad));
	SelectPixelShader(1, PSA_ScreenNoise);
	const FLOAT W = static_cast<FLOAT>(Width), H = static_cast<FLOAT>(Height);
	const FLOAT SW = static_cast<FLOAT>(Dev->ScreenWidth), SH = static_cast<FLOAT>(Dev->ScreenHeight);
	// The first three rows place the quad: corner (-1, 1), span (2, -2) and a shift of half a
	// pixel, which Direct3D 9 needs to line texels up with pixels. Clip space is 2 wide, so on a
	// 640 pixel view a pixel is 2/640 and the shift 1/640. The later rows hold the texture ranges,
	// with the view's part of the screen and the noise repeats last.
	const FLOAT Rows[28] = { -1.0f, 1.0f, 0.0f, 1.0f, 2.0f, -2.0f, 0.0f, 0.0f, -1.0f / W, 1.0f / H, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f,
		W / SW, H / SH, 0.0f, 0.0f, static_cast<FLOAT>(GViewportOriginX) / SW, static_cast<FLOAT>(GViewportOriginY) / SH, 0.0f, 0.0f, Su, Sv, 0.0f, 0.0f };
	// Seven rows fill c67 to c73, clear of the turn stored in c76 and c77.
	D->SetVertexShaderConstantF(67, Rows, 7);
	Dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_CW);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	for (INT s : { 0, 2 })
	{
		Cache.CacheSamplerState(s, CSS_AddressU, D3DTADDRESS_WRAP);
		Cache.CacheSamplerState(s, CSS_AddressV, D3DTADDRESS_WRAP);
	}
}

// With a second target active the shader has to write both outputs, so a two-target program
// replaces the plain one.
void FD3DRenderInterface::SelectCopyShader()
{
	if (IsSecondTargetActive())
		SelectPixelShader(2, PSB_TwoTargetCopy);
	else
		SelectPixelShader(1, PSA_Modulate);
}

// Adds a randomly turned and shifted texture, tinted by Color, over the bound target. It sets no
// target, so the caller must have bound one.
void FD3DRenderInterface::DrawNoiseOverlay(UTexture* Texture, FColor Color)
{
	UD3DRenderDevice* Dev = Device;
	IDirect3DDevice9* D = Dev->Direct3DDevice;
	FD3DTexture* Noise = GetMaterialTexture(Texture);
	if (!D || !Viewport || !Texture || !Noise || Texture->USize <= 0 || Texture->VSize <= 0) return;
	FD3DStateCache& Cache = Dev->StateCache;
	SelectCopyShader();
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
	// ONE and ONE add the noise to the picture, so black texels change nothing. These factors and
	// the cull mode stay set after the draw.
	Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
	Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
	const FLOAT Su = static_cast<FLOAT>(Viewport->SizeX) / static_cast<FLOAT>(Texture->USize);
	const FLOAT Sv = static_cast<FLOAT>(Viewport->SizeY) / static_cast<FLOAT>(Texture->VSize);
	const FLOAT A = RandomUnit(), R1 = RandomUnit(), R2 = RandomUnit();
	SelectQuad(Dev->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));
	// The shift is in repeats like the scale. At angle 0 the first row is (Su, Sv, R1 * Su, R2 *
	// Sv) and the second is zero.
	const FLOAT Rows[8] = { Su * std::cos(A), Sv * std::cos(A), R1 * Su, R2 * Sv, -Su * std::sin(A), Sv * std::sin(A), 0.0f, 0.0f };
	D->SetVertexShaderConstantF(20, Rows, 2);
	// Colour bytes become 0 to 1, so 255 gives 1.0; alpha is passed as 0 whatever Color holds.
	const FLOAT Tint[4] = { Color.R / 255.0f, Color.G / 255.0f, Color.B / 255.0f, 0.0f };
	D->SetPixelShaderConstantF(0, Tint, 1);
	Cache.BindTexture(0, Noise->GetBaseTexture());
	DrawQuad();
	Cache.BindTexture(0, nullptr);
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
}

// Draws the level's mask texture with colour writes off, so the picture stays as it is and the
// draw works through the stencil mode alone. Without a mask it returns before touching any state.
void FD3DRenderInterface::DrawStencilMask(INT Width, INT Height)
{
	UD3DRenderDevice* Dev = Device;
	IDirect3DDevice9* D = Dev->Direct3DDevice;
	const ALevelInfo* Info = ViewLevelInfo();
	FD3DTexture* Mask = Info ? GetMaterialTexture(Info->PostMaskTexture) : nullptr;
	if (!D || !Mask || Width <= 0 || Height <= 0 || Dev->ScreenWidth <= 0 || Dev->ScreenHeight <= 0) return;
	FD3DStateCache& Cache = Dev->StateCache;
	SetStencilMode(3);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_AlphaTestEnable, 1);
	// Pixels whose alpha comes out as exactly 0 pass, and the rest are dropped before they reach
	// the stencil.
	Cache.CacheRenderState(CRS_AlphaFunc, D3DCMP_EQUAL);
	Cache.CacheRenderState(CRS_AlphaRef, 0);
	Cache.CacheRenderState(CRS_ColorWriteEnable, 0);
	// These are the shares of the mask shown across and down, equal to the view's share of the
	// screen.
	FLOAT A = static_cast<FLOAT>(Width) / static_cast<FLOAT>(Dev->ScreenWidth), B = static_cast<FLOAT>(Height) / static_cast<FLOAT>(Dev->ScreenHeight);
	if (Viewport && Viewport->PlayerFlagA && !Viewport->PlayerFlagB)
	{
		A *= 0.625f;
		B *= 0.625f;
	}
	const FLOAT W = static_cast<FLOAT>(Width), H = static_cast<FLOAT>(Height);
	// The offset (1 - A) / 2 centres the part shown. A 512 wide view on a 1024 screen has A = 0.5
	// and reads 0.25 to 0.75. With the 0.625 factor A is 0.3125 and the range 0.34375 to 0.65625,
	// which enlarges the mask.
	const FLOAT Rows[20] = { -1.0f, 1.0f, 0.0f, 1.0f, 2.0f, -2.0f, 0.0f, 0.0f, -1.0f / W, 1.0f / H, 0.0f, 0.0f, (1.0f - A) / 2.0f, (1.0f - B) / 2.0f, 1.0f, 1.0f,
		A, B, 0.0f, 0.0f };
	SelectQuad(Dev->Programs.VertexA(VSA_ScreenQuad, VTYPE_Quad));
	D->SetVertexShaderConstantF(67, Rows, 5);
	SelectPixelShader(1, PSA_Modulate);
	const FLOAT White[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
	D->SetPixelShaderConstantF(0, White, 1);
	SetClampedSamplers(1, 1);
	Cache.BindTexture(0, Mask->GetBaseTexture());
	Dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
	Cache.BindTexture(0, nullptr);
	SetClampedSamplers(1, 0);
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_CW);
	Cache.CacheRenderState(CRS_AlphaTestEnable, 0);
	// Colour writes must come back on, or later draws would leave no picture.
	Cache.CacheRenderState(CRS_ColorWriteEnable, 0x0F);
	SetStencilMode(0);
}

// Saves the view and draws it back through one of three vertex grids, with Amplitude setting how
// far it bends. The pixel shader and its constants are not set here, so the caller must choose
// them first. A bad grid number or missing buffer draws nothing.
void FD3DRenderInterface::DrawSceneThroughGrid(INT Grid, FLOAT Amplitude)
{
	UD3DRenderDevice* Dev = Device;
	IDirect3DDevice9* D = Dev->Direct3DDevice;
	if (!D || !Viewport || Grid < 0 || Grid > 2 || !Dev->GridVertexBuffers[Grid] || !Dev->SceneCopy.Texture) return;
	const INT Width = Viewport->SizeX, Height = Viewport->SizeY;
	// A view of no size has no texel to aim at.
	if (Width <= 0 || Height <= 0) return;
	SaveBackBufferRect(Width, Height);
	FD3DStateCache& Cache = Dev->StateCache;
	// A mirrored view reverses the winding of the triangles, so the culled side changes with it.
	Cache.CacheRenderState(CRS_CullMode, MirrorFlag ? D3DCULL_CW : D3DCULL_CCW);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	const FLOAT W = static_cast<FLOAT>(Width), H = static_cast<FLOAT>(Height);
	// The offset -1/W - 1 is the clip edge -1 moved by half a pixel: for W = 640 it is -1.0015625.
	// Y signs are turned in the later rows because texture rows run downwards.
	const FLOAT Rows[12] = { (1.0f / W + 1.0f) * 170.0f / 21.0f, (1.0f / H + 1.0f) * 170.0f / 21.0f, -1.0f / W - 1.0f, -1.0f / H - 1.0f,
		85.0f / 21.0f, -85.0f / 21.0f, 0.0f, 1.0f, Amplitude, -Amplitude, 0.0f, 0.0f };
	D->SetVertexShaderConstantF(20, Rows, 3);
	Cache.SetVertexShader(Dev->Programs.VertexA(VSA_SceneGrid, VTYPE_Quad), Dev->Programs.Declaration(VTYPE_Quad));
	SetClampedSamplers(1, 1);
	Cache.BindTexture(0, Dev->SceneCopy.Texture);
	Dev->DrawGrid(Grid);
	Cache.BindTexture(0, nullptr);
	SetClampedSamplers(1, 0);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_CW);
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
}

void FD3DRenderInterface::DrawWarpedScene(INT Grid, FLOAT Amplitude)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D) return;
	const FLOAT White[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
	// White leaves the colours as they are when the copy shader multiplies by this constant.
	// DrawSceneThroughGrid keeps both settings.
	D->SetPixelShaderConstantF(0, White, 1);
	SelectCopyShader();
	DrawSceneThroughGrid(Grid, Amplitude);
}

// Draws Source over the bound target with its lookups moved by the bump texture. Scale sets how
// far they move, while Rotation and Angle scale and turn the bump coordinates.
void FD3DRenderInterface::DrawBumpDistortion(IDirect3DTexture9* Source, UTexture* Bump, FLOAT Scale, FLOAT Rotation, INT Angle, UBOOL ClampBump)
{
	UD3DRenderDevice* Dev = Device;
	IDirect3DDevice9* D = Dev->Direct3DDevice;
	FD3DTexture* BumpTexture = GetMaterialTexture(Bump);
	if (!D || !Source || !BumpTexture) return;
	D3DSURFACE_DESC Desc{};
	// A source of no size has no texel to aim at.
	if (Failed(Source->GetLevelDesc(0, &Desc)) || Desc.Width == 0 || Desc.Height == 0) return;
	FD3DStateCache& Cache = Dev->StateCache;
	SelectQuad(Dev->Programs.VertexA(VSA_BumpQuad, VTYPE_Quad));
	SelectPixelShader(1, PSA_BumpDistortion);
	FLOAT Centre[4];
	// The offset comes from the real size of Source, so a texture of another size still lines up.
	appQuadTexelOffset(Centre, Desc.Width, Desc.Height, 0);
	D->SetVertexShaderConstantF(20, Centre, 1);
	// The second diagonal entry is negative, so the vertical displacement is turned the other way.
	const FLOAT Matrix[4] = { Scale, 0.0f, 0.0f, -Scale };
	const ECachedStageState Entries[4] = { CTS_BumpEnvMat00, CTS_BumpEnvMat01, CTS_BumpEnvMat10, CTS_BumpEnvMat11 };
	// Stage states are DWORDs, so the bits of the float are passed, not its rounded value: 1.0f
	// goes in as 0x3F800000. Stage 3 is where Source is bound.
	for (INT i = 0; i < 4; ++i) Cache.CacheStageState(3, Entries[i], std::bit_cast<DWORD>(Matrix[i]));
	// The GL device reads the stage's matrix from the pixel constants.
	D->SetPixelShaderConstantF(7, Matrix, 1);
	const FLOAT A = static_cast<FLOAT>(Angle);
	// Angle is a whole number of radians, so neighbouring values give quite different turns.
	const FLOAT Turn[8] = { Rotation * std::cos(A), Rotation * std::sin(A), 0.0f, 0.0f, -Rotation * std::sin(A), Rotation * std::cos(A), 0.0f, 0.0f };
	D->SetVertexShaderConstantF(12, Turn, 2);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	if (ClampBump) SetClampedSamplers(1, 1);
	Cache.BindTexture(0, BumpTexture->GetBaseTexture());
	Cache.BindTexture(3, Source);
	DrawQuad();
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	// c12 and c13 go back to a plain 1/2048 scale without a turn, the same rest value
	// DrawVisionComposite leaves, so the turn does not reach later draws.
	const FLOAT Rest[8] = { 1.0f / 2048.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 2048.0f, 0.0f, 0.0f };
	D->SetVertexShaderConstantF(12, Rest, 2);
	Cache.BindTexture(0, nullptr);
	Cache.BindTexture(3, nullptr);
	// Clamping is switched off here even when ClampBump was 0, so a caller that clamped the stage
	// itself loses that.
	SetClampedSamplers(1, 0);
}

// Composites the current glow levels into Blur[0], draws that distorted over the scene and adds
// coloured noise on top. It builds no chain, so the Glow levels must be ready.
void FD3DRenderInterface::DrawDistortedGlow()
{
	UD3DRenderDevice* Dev = Device;
	IDirect3DDevice9* D = Dev->Direct3DDevice;
	const ALevelInfo* Info = ViewLevelInfo();
	if (!D || !Viewport || !Info || !Dev->Blur[0].Surface) return;
	INT X, Y, W, H;
	ViewRectangle(X, Y, W, H);
	FD3DStateCache& Cache = Dev->StateCache;
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	// The composite goes to a texture of its own because the distortion has to sample the finished
	// sum.
	BindPassTarget(Dev->Blur[0].Surface, nullptr, 0, 0, 256, 256);
	GlowComposite(Info->PostDistortionGlowWeights);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	// The scene must be the target again before Blur[0] is read, as a texture can't be both target
	// and source.
	SetSceneViewport(W, H);
	DrawBumpDistortion(Dev->Blur[0].Texture, GetEngineTexture(18), Info->PostBumpScale, Info->PostRotationScale, appRand(), 0);
	const DWORD C = Info->PostNoiseColor;
	DrawNoiseOverlay(GetEngineTexture(13), FColor(static_cast<BYTE>(C >> 16), static_cast<BYTE>(C >> 8), static_cast<BYTE>(C), static_cast<BYTE>(C >> 24)));
}

namespace
{
	// Unpacks a colour into floats: 0xFF804020 gives about 0.502, 0.251, 0.125 and alpha 1.0.
	void TintOf(DWORD Bytes, FLOAT Out[4])
	{
		// Stored blue, green, red, alpha from the low byte up.
		Out[0] = static_cast<FLOAT>((Bytes >> 16) & 0xFF) / 255.0f;
		Out[1] = static_cast<FLOAT>((Bytes >> 8) & 0xFF) / 255.0f;
		Out[2] = static_cast<FLOAT>(Bytes & 0xFF) / 255.0f;
		Out[3] = static_cast<FLOAT>(Bytes >> 24) / 255.0f;
	}
}

// Works in four steps: warp the scene through the grid, build glow from the warped result, add
// noise to the saved copy, and combine all with three tints. The checks come first, so a missing
// level or scene copy leaves the picture alone.
void FD3DRenderInterface::DrawVisionComposite(INT Grid, FLOAT Amplitude)
{
	UD3DRenderDevice* Dev = Device;
	IDirect3DDevice9* D = Dev->Direct3DDevice;
	const ALevelInfo* Info = ViewLevelInfo();
	if (!D || !Viewport || !Info || !Dev->SceneCopy.Surface || Dev->ScreenWidth <= 0 || Dev->ScreenHeight <= 0) return;
	INT X, Y, W, H;
	ViewRectangle(X, Y, W, H);
	if (W <= 0 || H <= 0) return;
	FLOAT TintA[4], TintB[4], TintC[4];
	TintOf(Info->PostVisionTints[0], TintA);
	TintOf(Info->PostVisionTints[1], TintB);
	TintOf(Info->PostVisionTints[2], TintC);
	FD3DStateCache& Cache = Dev->StateCache;

	// The scene through the grid, by the device's level: the fixed form of shader level 1 takes its
	// channel rows, shader model 2 its table's program (or family), shader model 3 its own.
	if (Dev->ShaderLevel <= 1)
	{
		// The two rows pick red in c0 and green in c1. They are set before the grid draw, which
		// leaves pixel constants alone.
		const FLOAT Select[8] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
		D->SetPixelShaderConstantF(0, Select, 2);
		SelectPixelShader(1, PSA_VisionGrid);
	}
	else if (Dev->ShaderLevel >= 4)
		SelectPixelShader(3, PSC_VisionGrid);
	else
		SelectPixelShader(2, PSB_VisionGrid);
	DrawSceneThroughGrid(Grid, Amplitude);

	// Its glow, the blue of the first step lowered by the level's byte.
	CopyViewToSceneCopy(W, H);
	// The view is saved again above because the warp has changed the back buffer since
	// DrawSceneThroughGrid saved it. The byte becomes a negative blue offset: 51 gives -0.2.
	const FLOAT Lift[4] = { 0.0f, 0.0f, -static_cast<FLOAT>(Info->PostVisionGlowCut) / 255.0f, 0.25f };
	BuildGlowChain(X, Y, W, H, PSA_VisionGlowFirst, PSA_FourTapAverage, Lift, 1, 1);

	// The level's noise added into the scene copy's alpha, turned and moved at random.
	UTexture* Noise = GetEngineTexture(14);
	FD3DTexture* NoiseTexture = GetMaterialTexture(Noise);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	// A noise picture of no size has nothing to tile.
	if (Noise && NoiseTexture && Noise->USize > 0 && Noise->VSize > 0)
	{
		// SceneCopy becomes a target only after the chain has finished reading it.
		BindPassTarget(Dev->SceneCopy.Surface, nullptr, X, Y, W, H);
		SelectQuad(Dev->Programs.VertexA(VSA_QuadRows, VTYPE_Quad));
		SelectPixelShader(1, PSA_NoiseAdd);
		const FLOAT Su = static_cast<FLOAT>(W) / static_cast<FLOAT>(Noise->USize), Sv = static_cast<FLOAT>(H) / static_cast<FLOAT>(Noise->VSize);
		const FLOAT A = RandomUnit(), R1 = RandomUnit(), R2 = RandomUnit();
		const FLOAT Rows[8] = { Su * std::cos(A), Sv * std::cos(A), R1 * Su, R2 * Sv, -Su * std::sin(A), Sv * std::sin(A), 0.0f, 0.0f };
		D->SetVertexShaderConstantF(20, Rows, 2);
		// Strength sits in alpha alone, matching the aim of leaving the saved colours as they are.
		const FLOAT Strength[4] = { 0.0f, 0.0f, 0.0f, Info->PostVisionNoise };
		D->SetPixelShaderConstantF(0, Strength, 1);
		Cache.BindTexture(0, NoiseTexture->GetBaseTexture());
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
		Dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
		// Without usable noise this block is skipped and the composite below still runs with the
		// copy's alpha unchanged.
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		Cache.BindTexture(0, nullptr);
	}

	// The picture: the glow levels and the scene copy tinted into the main target.
	SetSceneViewport(W, H);
	SelectPixelShader(1, PSA_VisionComposite);
	FLOAT Tints[12];
	for (INT c = 0; c < 4; ++c)
	{
		// The order is turned round for the shader: tint 1 goes to c0, tint 2 to c1 and tint 0 to
		// c2.
		Tints[c] = TintB[c];
		Tints[4 + c] = TintC[c];
		Tints[8 + c] = TintA[c];
	}
	D->SetPixelShaderConstantF(0, Tints, 3);
	const FLOAT SW = static_cast<FLOAT>(Dev->ScreenWidth), SH = static_cast<FLOAT>(Dev->ScreenHeight);
	// Each row holds a scale and an offset for one texture. The scale -1 with an offset just over
	// 1 flips the vertical axis. The small extra is one texel of that level: 1/256, 1/128 and 1/64
	// for the first three Glow levels, and one screen pixel for SceneCopy.
	const FLOAT Rows[16] = { 1.0f, -1.0f, 1.0f / 256.0f, 1.0f + 1.0f / 256.0f, 1.0f, -1.0f, 1.0f / 128.0f, 1.0f + 1.0f / 128.0f, 1.0f, -1.0f, 1.0f / 64.0f,
		1.0f + 1.0f / 64.0f, static_cast<FLOAT>(W) / SW, -static_cast<FLOAT>(H) / SH, static_cast<FLOAT>(X) / SW + 1.0f / SW,
		static_cast<FLOAT>(H) / SH + 1.0f / SH };
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	DrawQuadWithTextures(Dev->Glow[0].Texture, Dev->Glow[1].Texture, Dev->Glow[2].Texture, Dev->SceneCopy.Texture, Rows);
	// Puts c12 to c14 back to the 1/2048 rest values, one row more than DrawBumpDistortion resets.
	const FLOAT Rest[12] = { 1.0f / 2048.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 2048.0f, 0.0f, 0.0f, 1.0f / 2048.0f, 0.0f, 0.0f, 0.0f };
	D->SetVertexShaderConstantF(12, Rest, 3);
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
}
