/*
 * Draws screen-aligned rectangles through Direct3D 9: flat tiles, textured quads, the loading
 * picture and a viewport-sized blend. A quad object turns pixel coordinates into shader registers
 * when it is built, then Place sets states and uploads them, the pixel shader and colour follow,
 * and Finish draws and sets states back. The device's tile and textured quad functions wrap that
 * sequence, while the viewport blend sets up its own states and registers. All of them share the
 * device's state cache and quad buffers, and both draw wrappers commit the cached states just
 * before the draw call.
 */
#include "d3d/D3DScreenQuad.h"

#include "d3d/D3DRenderDevice.h"

#include "engine/Client/UnViewport.h"

#include "platform/d3d9/D3DX9.h"

using namespace d3d9;

// InDevice must not be null, since it is read here; only its Direct3D device may be missing, which
// the drawing methods check. A screen size that is zero or negative counts as 1, so the divisions
// stay defined.
FD3DScreenQuad::FD3DScreenQuad(UD3DRenderDevice* InDevice, FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FLOAT S1, FLOAT T1, FLOAT S2, FLOAT T2)
	: Device(InDevice)
{
	const FLOAT W = static_cast<FLOAT>(Device->ScreenWidth > 0 ? Device->ScreenWidth : 1);
	const FLOAT H = static_cast<FLOAT>(Device->ScreenHeight > 0 ? Device->ScreenHeight : 1);
	// Pixels become clip space as origin plus extent, with y flipped. On a 640 pixel wide screen,
	// X1 = 0 and X2 = 640 give origin -1 and extent 2. The third row is half a pixel in clip space
	// (a whole one is 2 / W), because Direct3D 9 puts pixel centres on whole coordinates.
	const FLOAT Values[6][4] = {
		{ 2.0f * X1 / W - 1.0f, 1.0f - 2.0f * Y1 / H, 0.0f, 1.0f },
		{ 2.0f * (X2 - X1) / W, -2.0f * (Y2 - Y1) / H, 0.0f, 0.0f },
		{ -1.0f / W, 1.0f / H, 0.0f, 0.0f },
		{ S1, T1, 1.0f, 1.0f },
		{ S2 - S1, T2 - T1, 1.0f, 1.0f },
		{ S2 - S1, T2 - T1, 1.0f, 1.0f },
	};
	for (INT r = 0; r < 6; ++r)
		for (INT c = 0; c < 4; ++c) Registers[r][c] = Values[r][c];
}

// The caller binds textures and sets blending beforehand; neither is touched here. The tint goes
// to c0 with alpha last.
void FD3DScreenQuad::Draw(INT PixelShaderIndex, FLOAT Alpha, FLOAT R, FLOAT G, FLOAT B)
{
	if (!Device->Direct3DDevice) return;
	Place();
	Device->StateCache.BindPixelShader(Device->Programs.PixelA(PixelShaderIndex));
	const FLOAT Colour[4] = { R, G, B, Alpha };
	Device->Direct3DDevice->SetPixelShaderConstantF(0, Colour, 1);
	Finish();
}

// Must be paired with Finish, or depth, stencil and clamped addressing stay as set here for later
// draws.
void FD3DScreenQuad::Place()
{
	FD3DStateCache& Cache = Device->StateCache;
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D) return;
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	// Clamping keeps filtering at the quad's edge from fetching texels of the opposite edge.
	for (INT s = 0; s < 2; ++s)
	{
		Cache.CacheSamplerState(s, CSS_AddressU, D3DTADDRESS_CLAMP);
		Cache.CacheSamplerState(s, CSS_AddressV, D3DTADDRESS_CLAMP);
	}
	Device->UseQuadBuffers();
	Cache.SetVertexShader(Device->Programs.VertexA(VSA_ScreenQuad, VTYPE_Quad), Device->Programs.Declaration(VTYPE_Quad));
	// Fills c67-c72. The glow chain's vertex program reads these registers too, so its values have
	// to be uploaded again after a quad.
	D->SetVertexShaderConstantF(67, &Registers[0][0], 6);
}

void FD3DScreenQuad::Finish()
{
	FD3DStateCache& Cache = Device->StateCache;
	if (!Device->Direct3DDevice) return;
	Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
	// Fixed values are put back, not the ones found before Place: wrapping, depth and stencil on.
	// Culling stays off.
	for (INT s = 0; s < 2; ++s)
	{
		Cache.CacheSamplerState(s, CSS_AddressU, D3DTADDRESS_WRAP);
		Cache.CacheSamplerState(s, CSS_AddressV, D3DTADDRESS_WRAP);
	}
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
}

void UD3DRenderDevice::DrawPrimitive(D3DPRIMITIVETYPE Type, DWORD StartVertex, DWORD PrimitiveCount)
{
	StateCache.CommitStates();
	StateCache.ApplyShaderSwitches();
	Direct3DDevice->DrawPrimitive(Type, StartVertex, PrimitiveCount);
}

// MinIndex counts from the base vertex that the state cache holds, not from the start of the
// buffer.
void UD3DRenderDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, DWORD MinIndex, DWORD NumVertices, DWORD StartIndex, DWORD PrimitiveCount)
{
	StateCache.CommitStates();
	StateCache.ApplyShaderSwitches();
	Direct3DDevice->DrawIndexedPrimitive(Type, StateCache.GetBaseVertexIndex(), MinIndex, NumVertices, StartIndex, PrimitiveCount);
}

void UD3DRenderDevice::DrawTile(FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FLOAT S1, FLOAT T1, FLOAT S2, FLOAT T2, FLOAT R, FLOAT G, FLOAT B)
{
	FD3DScreenQuad(this, X1, Y1, X2, Y2, S1, T1, S2, T2).Draw(PSA_FlatColour, 1.0f, R, G, B);
}

void UD3DRenderDevice::DrawTexturedQuad(FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FLOAT S1, FLOAT T1, FLOAT S2, FLOAT T2, IDirect3DBaseTexture9* Texture, FLOAT R, FLOAT G, FLOAT B)
{
	// Without a texture the rectangle is still drawn, as a flat tile in the same colour.
	if (!Texture)
	{
		DrawTile(X1, Y1, X2, Y2, S1, T1, S2, T2, R, G, B);
		return;
	}
	StateCache.BindTexture(0, Texture);
	FD3DScreenQuad(this, X1, Y1, X2, Y2, S1, T1, S2, T2).Draw(PSA_Textured, 1.0f, R, G, B);
	StateCache.BindTexture(0, nullptr);
}

UBOOL UD3DRenderDevice::DisplayLoadingScreen(const TCHAR* PictureFile)
{
	if (!Direct3DDevice || !PictureFile) return 0;
	IDirect3DTexture9* Picture = nullptr;
	if (Failed(D3DXCreateTextureFromFileW(Direct3DDevice, PictureFile, &Picture)) || !Picture) return 0;
	for (INT Gpu = 0; Gpu < NumGPUs; ++Gpu)
	{
		Direct3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFFFFFFFFu, 1.0f, 0);
		Direct3DDevice->BeginScene();
		// Two pixels of overhang on each side make sure the picture covers the screen's edges. It
		// is stretched over the larger rectangle, so a thin border of it is cut off.
		DrawTexturedQuad(-2.0f, -2.0f, ScreenWidth + 2.0f, ScreenHeight + 2.0f, 0.0f, 0.0f, 1.0f, 1.0f, Picture, 1.0f, 1.0f, 1.0f);
		Direct3DDevice->EndScene();
		Direct3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
	}
	// Drops the reference the loader returned; the quad has already unbound the picture from stage
	// 0.
	Picture->Release();
	return 0;
}

// With a texture, blends it over the frame by source alpha. Without one, two shared engine
// textures take its place and the frame is scaled by the source alpha before the source is added.
void UD3DRenderDevice::DrawTexturedViewport(IDirect3DBaseTexture9* Texture, FLOAT P, FLOAT Q)
{
	UViewport* Viewport = RenderInterface.Viewport;
	if (!Direct3DDevice || !Viewport || ScreenWidth <= 0 || ScreenHeight <= 0) return;
	FD3DStateCache& Cache = StateCache;
	auto SharedTexture = [this](INT Index) -> IDirect3DBaseTexture9* {
		FD3DTexture* T = RenderInterface.GetMaterialTexture(RenderInterface.GetEngineTexture(Index));
		return T ? T->GetBaseTexture() : nullptr;
	};
	IDirect3DBaseTexture9* First = Texture;
	IDirect3DBaseTexture9* Second = nullptr;
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
	if (Texture)
	{
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_SRCALPHA);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_INVSRCALPHA);
		Second = SharedTexture(20);
	}
	else
	{
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_SRCALPHA);
		First = SharedTexture(0);
		Second = SharedTexture(1);
	}
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	for (INT s = 0; s < 2; ++s)
	{
		Cache.CacheSamplerState(s, CSS_AddressU, D3DTADDRESS_CLAMP);
		Cache.CacheSamplerState(s, CSS_AddressV, D3DTADDRESS_CLAMP);
	}
	Cache.SetVertexShader(Programs.VertexA(VSA_TexturedViewport, VTYPE_Quad), Programs.Declaration(VTYPE_Quad));

	const FLOAT S = static_cast<FLOAT>(ScreenWidth), U = static_cast<FLOAT>(ScreenHeight);
	const FLOAT X = static_cast<FLOAT>(GViewportOriginX), Y = static_cast<FLOAT>(GViewportOriginY);
	const FLOAT SizeX = static_cast<FLOAT>(Viewport->SizeX), SizeY = static_cast<FLOAT>(Viewport->SizeY);
	// Scale in xy and offset in zw. For a 400x300 view at (0, 0) on an 800x600 screen, the first
	// row's vertical scale is -0.5 and its offset 0.5, so the coordinate runs from 0.5 up to 0.
	// Each offset also gets half a texel to line texels up with pixels.
	const FLOAT Rows[2][4] = {
		{ SizeX / S, -SizeY / U, X / S + 0.5f / S, SizeY / U + Y / U + 0.5f / U },
		{ 1.0f, -1.0f, 0.5f / S, 1.0f + 0.5f / U },
	};
	Direct3DDevice->SetVertexShaderConstantF(20, &Rows[0][0], 2);
	Cache.BindPixelShader(Programs.PixelA(PSA_TexturedViewport));
	const FLOAT Values[4] = { 0.0f, 0.0f, P, Q };
	Direct3DDevice->SetPixelShaderConstantF(0, Values, 1);

	Cache.BindTexture(0, First);
	Cache.BindTexture(1, Second);
	UseQuadBuffers();
	DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);

	// Unbinding follows the draw, so no later pass samples these textures by accident.
	if (First) Cache.BindTexture(0, nullptr);
	if (Second) Cache.BindTexture(1, nullptr);
	for (INT s = 0; s < 2; ++s)
	{
		Cache.CacheSamplerState(s, CSS_AddressU, D3DTADDRESS_WRAP);
		Cache.CacheSamplerState(s, CSS_AddressV, D3DTADDRESS_WRAP);
	}
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
}
