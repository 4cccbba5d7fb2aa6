/*
 * Makes the Direct3D 9 device for a window or full-screen mode and tears it down again. SetRes
 * drives a mode change: it settles the size and display format, checks the surface formats, gives
 * up the old device, creates the new one and hands it to RunPostCreation, which refills the
 * caches, buffers, targets and programs. ReleaseDeviceResources is the other half and has to run
 * while the device still exists; SetRes and Exit both call it before they release the device. The
 * steps share the device pointer, the chosen formats and the shader level, so their order matters.
 */
#include "d3d/D3DRenderDevice.h"

#include "engine/Client/ClientEngine.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Session/UnEngine.h"

#include "platform/d3d9/D3DX9.h"
#include "platform/d3d9/Direct3D.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/ConfigCache.h"

#include "D3DRelease.h"

#include <string>

using namespace d3d9;

namespace
{
	const TCHAR* const LoadingPicture = TEXT("..\\Data\\Screens\\loadmenuPC.tga");

}

DWORD UD3DRenderDevice::ModeBlitFlags(UViewport* Viewport, UBOOL Fullscreen)
{
	// Both players of one machine share the window: its stored sizes stay the user's.
	const UEngine* Engine = EngineOf(Viewport);
	return BLIT_DrawingModeA | (Fullscreen ? BLIT_Fullscreen : 0) | (Engine && Engine->IsLocalCoop() ? BLIT_NoStoreSize : 0);
}

// Null when there is no viewport or the viewport has no client, so callers must test the result.
UEngine* UD3DRenderDevice::EngineOf(UViewport* Viewport)
{
	FClientEngine* Client = Viewport ? Viewport->GetClientEngine() : nullptr;
	return Client ? Client->GetEngineObject() : nullptr;
}

void UD3DRenderDevice::RefreshDisplayModes()
{
	// The list holds X8R8G8B8 modes only, and a mode that fails to enumerate is left out, so an
	// index here need not be the adapter's own mode number.
	DisplayModes.Empty();
	const uint32_t Count = Direct3D->GetAdapterModeCount(AdapterIndex, D3DFMT_X8R8G8B8);
	for (uint32_t i = 0; i < Count; ++i)
	{
		D3DDISPLAYMODE Mode{};
		if (Succeeded(Direct3D->EnumAdapterModes(AdapterIndex, D3DFMT_X8R8G8B8, i, &Mode)))
			DisplayModes.AddItem(Mode);
	}
}

void UD3DRenderDevice::GetDisplayModes(TArray<FString>& Modes)
{
	// Reports the list as RefreshDisplayModes last filled it. A size offered at several refresh
	// rates appears once for each, as in 1024x768@60 and 1024x768@75.
	Modes.Empty();
	for (INT i = 0; i < DisplayModes.Num(); ++i)
		Modes.AddItem(FString::Printf(TEXT("%ux%u@%u"), DisplayModes(i).Width, DisplayModes(i).Height, DisplayModes(i).RefreshRate));
}

// DisplayFormat must be set before this call, since each check is made against it. On failure P is
// left as it was.
UBOOL UD3DRenderDevice::ChooseSurfaceFormats(D3DPRESENT_PARAMETERS& P)
{
	BackBufferFormat = D3DFMT_A8R8G8B8;
	if (!CheckFormat(D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8, DisplayFormat)) return 0;
	// A depth format has to pass twice: as a depth surface under this display format, and paired
	// with the A8R8G8B8 back buffer.
	auto DepthUsable = [&](D3DFORMAT Format) {
		return CheckFormat(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, Format, DisplayFormat)
			&& Succeeded(Direct3D->CheckDepthStencilMatch(AdapterIndex, D3DDEVTYPE_HAL, DisplayFormat, D3DFMT_A8R8G8B8, Format));
	};
	DepthStencilFormat = D3DFMT_D24S8;
	if (!DepthUsable(D3DFMT_D24S8))
	{
		DepthStencilFormat = D3DFMT_D24X8;
		if (!DepthUsable(D3DFMT_D24X8)) return 0;
	}
	P.BackBufferFormat = BackBufferFormat;
	P.AutoDepthStencilFormat = DepthStencilFormat;
	return 1;
}

// What every new or reset device gets, in this order, before it draws.
void UD3DRenderDevice::RunPostCreation()
{
	StateCache.SetDevice(Direct3DDevice);
	FD3DTextureLimits Limits;
	Limits.MaxWidth = static_cast<INT>(DeviceCaps.MaxTextureWidth);
	Limits.MaxHeight = static_cast<INT>(DeviceCaps.MaxTextureHeight);
	Limits.MaxAspectRatio = static_cast<INT>(DeviceCaps.MaxTextureAspectRatio);
	Limits.Cubemaps = SupportsCubemaps;
	Limits.MipCubemaps = SupportsMipCubemaps;
	Limits.DXT1 = SupportsDXT1;
	Limits.DXT3 = SupportsDXT3;
	Limits.DXT5 = SupportsDXT5;
	Resources.SetDevice(Direct3DDevice, Limits, DeviceCaps.MaxVertexIndex);
	Resources.DepthStencilFormat = DepthStencilFormat;
	StateCache.SetShaderLevel(ShaderLevel);
	// Both counts follow the highest level the device offers, not the level in use: level 1 gives
	// 4 and 4, level 3 gives 16 and 4, level 4 gives 16 and 16.
	StateCache.SetSamplerCounts(MaxShaderLevel >= 2 ? 16 : 4, MaxShaderLevel == 4 ? 16 : 4);
	StateCache.InitDeviceState();
	SetAnisotropy(Anisotropy);
	SetTrilinear(TrilinearFiltering);
	CreateStaticBuffers();
	CreateRenderTargets(BackBufferWidth, BackBufferHeight);
	Programs.Create(Direct3DDevice, MaxShaderLevel);
	LoadConstantRegisters();
	if (MaxShaderLevel >= 2) Programs.CreateShaderFamilies(SupportsPS2x);
	PrecacheResources();

	// Fixed-function lighting multiplies the lights by the material, so white diffuse and ambient
	// leave their colours unchanged; specular and emissive stay zero.
	D3DMATERIAL9 Material{};
	Material.Diffuse = { 1.0f, 1.0f, 1.0f, 1.0f };
	Material.Ambient = { 1.0f, 1.0f, 1.0f, 1.0f };
	Direct3DDevice->SetMaterial(&Material);
	CreateVideoTextureIfPlaying();
}

void UD3DRenderDevice::CreateVideoTextureIfPlaying()
{
	if (VideoPlaying) CreateVideoTexture();
}

// The game's mode change: the device is always released and made again, never reset.
UBOOL UD3DRenderDevice::SetRes(UViewport* Viewport, INT NewWidth, INT NewHeight, UBOOL Fullscreen)
{
	FlushResources(Viewport);
	if (Viewport) GammaViewport = Viewport;
	// The first viewport's client picks the shader level among those the adapter offers; a
	// client without a setting leaves the level Init chose.
	if (!ClientShaderModelApplied && Viewport)
		if (UClient* Client = Viewport->GetClient())
		{
			// Set even if the client names no shader model, so the client's settings are read here
			// only once.
			ClientShaderModelApplied = 1;
			if (Client->ShaderModel) SetShaderLevel(Client->ShaderModel);
			if (!GIsEditor)
			{
				SetHDR(Client->HDR != 0);
				SetToneMapping(Client->ToneMapping != 0);
			}
			if (GLog) GLog->Logf(NAME_Init, TEXT("Render device: shader level %i of %i"), ShaderLevel, MaxShaderLevel);
		}
	if (GIsEditor) return SetResEditor(Viewport, NewWidth, NewHeight, Fullscreen);
	// A zero size counts as success and leaves the current device in place.
	if (NewWidth == 0 || NewHeight == 0) return 1;
	if (!Direct3D) return 0;
	BackBufferWidth = NewWidth > 1 ? NewWidth : 1;
	BackBufferHeight = NewHeight > 1 ? NewHeight : 1;

	RefreshDisplayModes();
	if (DisplayModes.Num() == 0) return 0;
	if (Fullscreen)
	{
		// Only width, height and format have to match. The first hit will do whatever its refresh
		// rate, because a rate of 0 below leaves the choice to Direct3D.
		INT Found = -1;
		for (INT i = 0; i < DisplayModes.Num() && Found < 0; ++i)
			if (static_cast<INT>(DisplayModes(i).Width) == NewWidth && static_cast<INT>(DisplayModes(i).Height) == NewHeight
				&& DisplayModes(i).Format == D3DFMT_X8R8G8B8)
				Found = i;
		if (Found < 0) return 0;
		BackBufferWidth = NewWidth;
		BackBufferHeight = NewHeight;
		DisplayFormat = DisplayModes(Found).Format;
		IsFullscreen = 1;
		FullscreenRefreshRate = 0;
	}
	else
	{
		D3DDISPLAYMODE Desktop{};
		if (Failed(Direct3D->GetAdapterDisplayMode(AdapterIndex, &Desktop))) return 0;
		DisplayFormat = Desktop.Format;
		IsFullscreen = 0;
	}

	D3DPRESENT_PARAMETERS P{};
	P.BackBufferWidth = BackBufferWidth;
	P.BackBufferHeight = BackBufferHeight;
	P.Windowed = !Fullscreen;
	P.hDeviceWindow = Viewport ? Viewport->GetWindow() : nullptr;
	P.EnableAutoDepthStencil = 1;
	P.SwapEffect = D3DSWAPEFFECT_DISCARD;
	P.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(AntialiasType);
	P.MultiSampleQuality = AntialiasQuality;
	P.Flags = 0;
	// Two back buffers and the front buffer make three; a window gets one back buffer whatever the
	// setting.
	P.BackBufferCount = Fullscreen && UseTripleBuffering ? 2 : 1;
	P.FullScreen_RefreshRateInHz = Fullscreen ? FullscreenRefreshRate : 0;
	P.PresentationInterval = !Fullscreen ? D3DPRESENT_INTERVAL_DEFAULT
		: (UseVSync || StartupPhase || ForceVSync) ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;

	// Asked before the old device is released, so unsuitable formats end the change with that
	// device still there.
	if (!ChooseSurfaceFormats(P)) return 0;
	PresentParameters = P;

	if (Direct3DDevice)
	{
		ReleaseDeviceResources();
		appD3DRelease(Direct3DDevice);
	}
	// A failed creation ends the mode change at once; the next Lock tries again.
	if (!CreateD3DDevice(PresentParameters, P.hDeviceWindow)) return 0;
	NoteWindowPresentation(Viewport);

	RunPostCreation();

	if (Viewport) Viewport->ChangeSize(ModeBlitFlags(Viewport, Fullscreen), NewWidth, NewHeight);
	SetGamma(Viewport);
	// Comes last because drawing the picture needs the device set up by RunPostCreation.
	if (StartupPhase) DisplayLoadingScreen(LoadingPicture);
	return 1;
}

void UD3DRenderDevice::LoadConstantRegisters()
{
	const FLOAT Vertex[6][4] = {
		{ 0.0f, 0.5f, 1.0f, 2.0f }, { 0.01f, 1.0f / 2048.0f, 2.0f, -1.0f }, { 256.0f, 1.0f, 0.0f, 768.0f },
		{ 1.0f, -0.25f, 0.0f, 0.0f }, { 2.0f, -0.5f, 0.0f, 2.0f }, { 1.0f, 0.0f, 0.0f, 0.0f },
	};
	Direct3DDevice->SetVertexShaderConstantF(0, &Vertex[0][0], 6);
	// c5 now holds the front-facing row: the interface's cache of it must say so, or the first
	// back-facing draw on the new device would take the register as already loaded.
	RenderInterface.FacingSign = 1.0f;
	RenderInterface.CachedFacingConstant[0] = 1.0f;
	RenderInterface.CachedFacingConstant[1] = 0.0f;
	if (MaxShaderLevel > 3)
	{
		// Register 223 is the last of shader model 3's 224 pixel constants and lies beyond what
		// pixel shader 2.0 has, hence the level test.
		const FLOAT Pixel[4] = { 0.0f, 0.5f, 1.0f, 2.0f };
		Direct3DDevice->SetPixelShaderConstantF(223, Pixel, 1);
	}
	// The load is forced: the cache may still hold this same pointer from the previous device, and
	// the new device's registers would then stay unset.
	for (INT Slot = 0; Slot < 4; ++Slot) LoadTextureRows(Slot, &DefaultTextureRows[0][0], 1);
}

// Packed texture coordinates: 2048 units a repeat.
const FLOAT UD3DRenderDevice::DefaultTextureRows[2][4] = { { 1.0f / 2048.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 1.0f / 2048.0f, 0.0f, 0.0f } };

// Slot s fills registers c(12+2s) and c(13+2s), so slot 3 takes c18 and c19. The cache compares
// the address of the rows, not their values: a caller that changes rows in place must pass Always.
void UD3DRenderDevice::LoadTextureRows(INT Slot, const FLOAT* Rows, UBOOL Always)
{
	if (Slot < 0 || Slot > 3 || !Rows || !Direct3DDevice) return;
	if (!Always && MatrixConstantCache[Slot] == Rows) return;
	Direct3DDevice->SetVertexShaderConstantF(static_cast<uint32_t>(12 + 2 * Slot), Rows, 2);
	MatrixConstantCache[Slot] = Rows;
}

UBOOL UD3DRenderDevice::CreateD3DDevice(D3DPRESENT_PARAMETERS& Parameters, void* Window)
{
	// A pure hardware device is tried first, then software vertex processing. The pointer is
	// cleared after each failure, as other methods test it to learn whether a device exists.
	if (Failed(Direct3D->CreateDevice(AdapterIndex, D3DDEVTYPE_HAL, Window, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, &Parameters, &Direct3DDevice)))
	{
		Direct3DDevice = nullptr;
		if (Failed(Direct3D->CreateDevice(AdapterIndex, D3DDEVTYPE_HAL, Window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &Parameters, &Direct3DDevice)))
		{
			Direct3DDevice = nullptr;
			return 0;
		}
	}
	ChooseShadowDepthFormat();
	if (UseHWShadowMapping && ShadowDepthFormat == D3DFMT_UNKNOWN)
	{
		// Without a usable depth format the setting itself is turned off, in memory and in the
		// configuration. UseHWShadowMaps below is what the drawing device can really do.
		UseHWShadowMapping = 0;
		if (GConfig) GConfig->SetBool(TEXT("D3DDrv.D3DRenderDevice"), TEXT("UseHWShadowMapping"), 0);
	}
	UseHWShadowMaps = UseHWShadowMapping && ShadowDepthFormat != D3DFMT_UNKNOWN;
	ShadowMapIsDF16 = UseHWShadowMaps && ShadowDepthFormat == D3DFMT_DF16;
	return 1;
}

void UD3DRenderDevice::NoteWindowPresentation(UViewport* Viewport)
{
	// Only a window on a screen is news when it misses its frames; a recording
	// device was chosen on purpose and says nothing.
	std::string WhyNot;
	// The message is given at most once, and the flag is set only when there is a reason to
	// report.
	if (!Viewport || !Viewport->ShowsFrames() || WindowPresentationNoted || !Direct3DDevice) return;
	if (d3d9::PresentsToWindow(Direct3DDevice, &WhyNot) || WhyNot.empty()) return;
	WindowPresentationNoted = 1;
	if (GLog) GLog->Logf(NAME_Init, TEXT("The game window shows no frames: the render device draws offscreen (%hs)"), WhyNot.c_str());
}

void UD3DRenderDevice::ChooseShadowDepthFormat()
{
	// The first format that passes wins, so the order is the preference; below level 2 the search
	// starts at D16. Scale is the largest stored depth value: 65535 for 16 bits, 16777215 for 24.
	// For 32 bits it is 4294967296, since a float cannot hold 4294967295.
	const struct { D3DFORMAT Format; FLOAT Scale; UBOOL Is24; INT MinLevel; } Choices[] = {
		{ D3DFMT_DF16, 65535.0f, 0, 2 },
		{ D3DFMT_D16, 65535.0f, 0, 0 },
		{ D3DFMT_D24S8, 16777215.0f, 1, 0 },
		{ D3DFMT_D32, 4294967296.0f, 0, 0 },
	};
	// Cleared first, so that D3DFMT_UNKNOWN remains when nothing fits; CreateD3DDevice reads that
	// as no hardware shadow maps.
	ShadowDepthFormat = D3DFMT_UNKNOWN;
	ShadowDepthScale = 0.0f;
	ShadowDepthIs24Bit = 0;
	for (const auto& C : Choices)
		if (MaxShaderLevel >= C.MinLevel && CheckFormat(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, C.Format))
		{
			ShadowDepthFormat = C.Format;
			ShadowDepthScale = C.Scale;
			ShadowDepthIs24Bit = C.Is24;
			return;
		}
}

void UD3DRenderDevice::ReleaseDeviceResources()
{
	if (!Direct3DDevice) return;
	StateCache.CommitStates();
	// A device keeps references to whatever is bound to it, so everything is unbound before its
	// owners release it.
	StateCache.UnbindAll();
	RenderInterface.ReleaseSurfaces();
	Resources.Flush();
	// The limits are passed back unchanged; RunPostCreation replaces them with those of the next
	// device.
	Resources.SetDevice(nullptr, Resources.GetLimits(), Resources.GetMaxVertexIndex());
	ReleaseStaticBuffers();
	Programs.Release();
	ReleaseRenderTargets();
	// A default-pool texture: it goes with the device and comes back with the next mode change.
	ReleaseVideoTexture();
}

void UD3DRenderDevice::Exit()
{
	if (!Direct3DDevice) return;
	ReleaseDeviceResources();
	StateCache.SetDevice(nullptr);
	appD3DRelease(Direct3DDevice);
}
