/*
 * Makes and frees the textures, surfaces and event queries that the device's passes draw into.
 * CreateRenderTargets picks formats from the chosen HDR paths and the card's filtering support,
 * records the back buffer and automatic depth surface, clears the targets that need a start value,
 * then ends with CreateLatencyQueries. A target that can't be made is left null instead of failing
 * the call, so users test the pointers. ReleaseRenderTargets undoes all of this and must run
 * before a device reset, because Direct3D 9 refuses to reset while default-pool resources are
 * alive.
 */
#include "d3d/D3DRenderDevice.h"

#include "D3DRelease.h"

using namespace d3d9;

namespace
{
	// Makes one texture with a single level and keeps its level 0 surface beside it. If the
	// texture fails, Surface is not touched; if only the surface fails, the texture stays.
	void MakeTarget(IDirect3DDevice9* Device, FD3DTarget& Target, INT Width, INT Height, D3DFORMAT Format, DWORD Usage = D3DUSAGE_RENDERTARGET)
	{
		if (Failed(Device->CreateTexture(Width, Height, 1, Usage, Format, D3DPOOL_DEFAULT, &Target.Texture, nullptr)))
		{
			Target.Texture = nullptr;
			return;
		}
		// GetSurfaceLevel adds a reference, so the surface must be released as well as the
		// texture.
		if (Failed(Target.Texture->GetSurfaceLevel(0, &Target.Surface))) Target.Surface = nullptr;
	}
}

void UD3DRenderDevice::RegisterAFRTarget(IDirect3DTexture9** TextureField, IDirect3DSurface9** SurfaceField)
{
	if (AFRTargets) AFRTargets->Register(TextureField, SurfaceField);
}

void UD3DRenderDevice::RotateAFRTargets()
{
	if (AFRTargets) AFRTargets->Rotate();
}

void UD3DRenderDevice::CreateRenderTargets(INT W, INT H)
{
	IDirect3DDevice9* D = Direct3DDevice;
	// One GPU needs no set: AFRTargets stays null and the register and rotate calls below do
	// nothing.
	if (NumGPUs > 1 && !AFRTargets)
	{
		AFRTargets = new FD3DAFRTargetSet(D, NumGPUs);
		Resources.AFRTargets = AFRTargets;
	}
	const FD3DPathInputs In = PathInputs();
	const UBOOL PathA = appD3DHDRPathA(In), PathB = appD3DHDRPathB(In), SoftShadows = appD3DSoftShadowPath(In);
	// The float chain needs both filtering and blending; with just one of them the luminance
	// targets fall back to integer formats.
	const UBOOL FP16Chain = SupportsFP16Filtering && SupportsFP16PostBlend;

	if (PathA) MakeTarget(D, HDRScene, W, H, D3DFMT_A16B16G16R16F);
	if (PathB)
	{
		MakeTarget(D, HDRColor, W, H, D3DFMT_A8R8G8B8);
		MakeTarget(D, HDRColor2, W, H, D3DFMT_A8R8G8B8);
	}
	if (PathA || PathB)
	{
		if (Failed(D->CreateDepthStencilSurface(W, H, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 0, &HDRDepthSurface, nullptr)))
			HDRDepthSurface = nullptr;
		// The 8, 4 and 2 pixel steps lead down to Luminance1x1. Without float or 16-bit integer
		// filtering these three stay empty.
		const INT Sizes[3] = { 8, 4, 2 };
		if (FP16Chain || SupportsInt16Filtering)
			for (INT i = 0; i < 3; ++i)
				MakeTarget(D, Luminance[i], Sizes[i], Sizes[i], FP16Chain ? D3DFMT_A16B16G16R16F : D3DFMT_A16B16G16R16);
		MakeTarget(D, AdaptedLuminance, 1, 1, FP16Chain ? D3DFMT_A16B16G16R16F : D3DFMT_A8R8G8B8);
		// The addresses of the fields are registered, not the pointers in them, so the FD3DTarget
		// members must stay where they are.
		RegisterAFRTarget(&AdaptedLuminance.Texture, &AdaptedLuminance.Surface);
		MakeTarget(D, Luminance1x1, 1, 1, FP16Chain ? D3DFMT_A16B16G16R16F : D3DFMT_A16B16G16R16);
	}
	MakeTarget(D, SceneCopy, W, H, D3DFMT_A8R8G8B8);
	if (UseHWShadowMaps)
		MakeTarget(D, ShadowDepth, ShadowMapWidth, ShadowMapHeight, ShadowDepthFormat, D3DUSAGE_DEPTHSTENCIL);
	else if (Failed(D->CreateDepthStencilSurface(ShadowMapWidth, ShadowMapHeight, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, 1, &ShadowDepthPlainSurface, nullptr)))
		ShadowDepthPlainSurface = nullptr;
	MakeTarget(D, ShadowColor, ShadowMapWidth, ShadowMapHeight, D3DFMT_R5G6B5);
	if (SoftShadows && (SupportsFP16Filtering || SupportsInt16Filtering))
		MakeTarget(D, SoftShadow, 256, 256, SupportsFP16Filtering ? D3DFMT_A16B16G16R16F : D3DFMT_G16R16);
	if (PathA || PathB) MakeTarget(D, BloomStrip, 256, 600, D3DFMT_A8R8G8B8);
	// Halves the size per level: Glow gets 256, 128, 64, 32 and 16, Blur stops at 32.
	for (INT i = 0; i < 5; ++i) MakeTarget(D, Glow[i], 256 >> i, 256 >> i, D3DFMT_A8R8G8B8);
	for (INT i = 0; i < 4; ++i) MakeTarget(D, Blur[i], 256 >> i, 256 >> i, D3DFMT_A8R8G8B8);
	if (Failed(D->CreateDepthStencilSurface(256, 256, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 1, &SmallDepthSurface, nullptr)))
		SmallDepthSurface = nullptr;
	MakeTarget(D, Texture640x480, 640, 480, D3DFMT_A8R8G8B8);
	MakeTarget(D, Small, 32, 32, D3DFMT_A8R8G8B8);
	RegisterAFRTarget(&Small.Texture, &Small.Surface);

	ScreenWidth = W;
	ScreenHeight = H;
	// GetRenderTarget and GetDepthStencilSurface add references, which ReleaseRenderTargets gives
	// back. CurrentDepthSurface merely borrows AutoDepthSurface.
	if (Failed(D->GetRenderTarget(0, &BackBufferSurface))) BackBufferSurface = nullptr;
	if (Failed(D->GetDepthStencilSurface(&AutoDepthSurface))) AutoDepthSurface = nullptr;
	CurrentDepthSurface = AutoDepthSurface;
	appD3DRelease(ReadbackSurface);
	RegisterAFRTarget(&SceneCopy.Texture, &SceneCopy.Surface);

	if (PathA || PathB)
	{
		// Runs once per GPU with a rotation after each round: for two GPUs it clears, rotates,
		// clears, rotates.
		for (INT Gpu = 0; Gpu < NumGPUs; ++Gpu)
		{
			const struct { IDirect3DSurface9* Surface; D3DCOLOR Colour; } Clears[] = {
				{ AdaptedLuminance.Surface, 0xFFFFFFFFu }, { Small.Surface, 0xFF000000u },
			};
			for (const auto& C : Clears)
				if (C.Surface)
				{
					// Setting the target also resets the viewport to its full size, so the clear
					// covers all of it.
					D->SetRenderTarget(0, C.Surface);
					D->SetDepthStencilSurface(nullptr);
					D->Clear(0, nullptr, D3DCLEAR_TARGET, C.Colour, 1.0f, 0);
				}
			RotateAFRTargets();
		}
		D->SetRenderTarget(0, BackBufferSurface);
		D->SetDepthStencilSurface(CurrentDepthSurface);
	}
	CreateLatencyQueries();
}

void UD3DRenderDevice::CreateLatencyQueries()
{
	// A null result pointer asks whether event queries are supported without making one.
	if (Failed(Direct3DDevice->CreateQuery(D3DQUERYTYPE_EVENT, nullptr)))
	{
		DelagEnabled = 0;
		return;
	}
	for (INT i = 0; i < DelagBufferCount; ++i)
	{
		IDirect3DQuery9* Query = nullptr;
		if (Succeeded(Direct3DDevice->CreateQuery(D3DQUERYTYPE_EVENT, &Query)) && Query)
		{
			// Issued at once, so a first wait on the query has an end marker to find. Queries that
			// fail are skipped, so the list can be shorter than DelagBufferCount.
			Query->Issue(D3DISSUE_END);
			DelagQueries.AddItem(Query);
		}
	}
	DelagIndex = 0;
}

void UD3DRenderDevice::ReleaseRenderTargets()
{
	EndSceneCapture();
	// Every registered field gets its own texture back before the targets go.
	delete AFRTargets;
	AFRTargets = nullptr;
	Resources.AFRTargets = nullptr;
	for (FD3DTarget* T : { &SceneCopy, &HDRScene, &HDRColor, &HDRColor2, &BloomStrip, &AdaptedLuminance, &Luminance1x1,
			 &SoftShadow, &Small, &Texture640x480, &ShadowDepth, &ShadowColor })
		T->Release();
	for (FD3DTarget& T : Glow) T.Release();
	for (FD3DTarget& T : Blur) T.Release();
	for (FD3DTarget& T : Luminance) T.Release();
	for (IDirect3DSurface9** S : { &HDRDepthSurface, &SmallDepthSurface, &ShadowDepthPlainSurface, &ReadbackSurface,
			 &BackBufferSurface, &AutoDepthSurface })
		appD3DRelease(*S);
	// These two are borrowed pointers, so they are cleared without a release.
	FrameBackBuffer = nullptr;
	CurrentDepthSurface = nullptr;
	for (INT i = 0; i < DelagQueries.Num(); ++i) appD3DRelease(DelagQueries(i));
	DelagQueries.Empty();
	DelagIndex = 0;
}
