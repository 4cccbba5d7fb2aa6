// The editor's mode change. Where the game releases its device and makes a new
// one, the editor keeps it and resets it; full screen takes the listed mode
// closest to the request; the back buffer is lockable and copied on present.
#include "d3d/D3DRenderDevice.h"

#include "engine/Client/UnViewport.h"

#include "core/Base/CoreGlobals.h"

#include "D3DRelease.h"

using namespace d3d9;

// Returns an index into Modes, or -1 when no mode has a 32-bit X8R8G8B8 or A8R8G8B8 format.
// Distance is the sum of the width and height differences: for 1000x700, 1024x768 scores 24 + 68 =
// 92 and beats 800x600 at 300.
INT appD3DClosestDisplayMode(const TArray<D3DDISPLAYMODE>& Modes, INT Width, INT Height, DWORD TargetRefresh)
{
	INT Best = -1;
	SQWORD BestScore = 0;
	for (INT i = 0; i < Modes.Num(); ++i)
	{
		const D3DDISPLAYMODE& M = Modes(i);
		if (M.Format != D3DFMT_X8R8G8B8 && M.Format != D3DFMT_A8R8G8B8) continue;
		// Width and Height are unsigned in D3DDISPLAYMODE; widening first keeps a smaller mode's
		// difference negative instead of wrapping.
		const SQWORD DW = static_cast<SQWORD>(M.Width) - Width, DH = static_cast<SQWORD>(M.Height) - Height;
		const SQWORD Score = (DW < 0 ? -DW : DW) + (DH < 0 ? -DH : DH);
		// On a tie, a nonzero TargetRefresh takes a mode with exactly that rate, while zero takes
		// the highest rate.
		if (Best < 0 || Score < BestScore)
		{
			Best = i;
			BestScore = Score;
		}
		else if (Score == BestScore
			&& (TargetRefresh ? M.RefreshRate == TargetRefresh : M.RefreshRate > Modes(Best).RefreshRate))
			Best = i;
	}
	return Best;
}

UBOOL UD3DRenderDevice::SetResEditor(UViewport* Viewport, INT NewWidth, INT NewHeight, UBOOL Fullscreen)
{
	NewWidth = NewWidth > 1 ? NewWidth : 1;
	NewHeight = NewHeight > 1 ? NewHeight : 1;
	DeviceText.Empty();
	if (Direct3DDevice && !ResetRequested && !Fullscreen && !IsFullscreen)
	{
		// Only the window changed: the back buffer already has the desktop's size.
		CreateVideoTextureIfPlaying();
		if (Viewport) Viewport->ChangeSize(ModeBlitFlags(Viewport, Fullscreen), NewWidth, NewHeight);
		SetGamma(Viewport);
		return 1;
	}
	// Cleared before the early returns below, so a failed call does not leave the request pending.
	ResetRequested = 0;
	if (!Direct3D) return 0;

	RefreshDisplayModes();
	if (DisplayModes.Num() == 0) return 0;
	D3DDISPLAYMODE Desktop{};
	if (Failed(Direct3D->GetAdapterDisplayMode(AdapterIndex, &Desktop))) return 0;
	// In a window these keep the requested size while the back buffer takes the desktop's; in full
	// screen both take the chosen mode's size.
	INT WindowWidth = NewWidth, WindowHeight = NewHeight;
	if (Fullscreen)
	{
		const INT Chosen = appD3DClosestDisplayMode(DisplayModes, NewWidth, NewHeight, OverrideOptimalRefreshRate ? 60 : Desktop.RefreshRate);
		if (Chosen < 0) return 0;
		const D3DDISPLAYMODE& Mode = DisplayModes(Chosen);
		BackBufferWidth = WindowWidth = Mode.Width > 1 ? static_cast<INT>(Mode.Width) : 1;
		BackBufferHeight = WindowHeight = Mode.Height > 1 ? static_cast<INT>(Mode.Height) : 1;
		DisplayFormat = Mode.Format;
		FullscreenRefreshRate = static_cast<INT>(Mode.RefreshRate);
		IsFullscreen = 1;
	}
	else
	{
		BackBufferWidth = Desktop.Width > 1 ? static_cast<INT>(Desktop.Width) : 1;
		BackBufferHeight = Desktop.Height > 1 ? static_cast<INT>(Desktop.Height) : 1;
		DisplayFormat = Desktop.Format;
		IsFullscreen = 0;
	}

	D3DPRESENT_PARAMETERS P{};
	P.BackBufferWidth = BackBufferWidth;
	P.BackBufferHeight = BackBufferHeight;
	P.Windowed = !Fullscreen;
	P.hDeviceWindow = Viewport ? Viewport->GetWindow() : nullptr;
	P.EnableAutoDepthStencil = 1;
	P.SwapEffect = D3DSWAPEFFECT_COPY;
	P.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
	// Direct3D 9 allows neither a lockable back buffer nor the copy swap effect together with
	// multisampling.
	P.MultiSampleType = D3DMULTISAMPLE_NONE;
	P.MultiSampleQuality = 0;
	P.BackBufferCount = Fullscreen && UseTripleBuffering ? 2 : 1;
	P.FullScreen_RefreshRateInHz = Fullscreen ? FullscreenRefreshRate : 0;
	P.PresentationInterval = !Fullscreen ? D3DPRESENT_INTERVAL_DEFAULT : UseVSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
	if (!ChooseSurfaceFormats(P)) return 0;
	PresentParameters = P;

	if (Direct3DDevice)
	{
		// Reset fails while default-pool resources are still held, so they go first. If it fails
		// anyway the device is dropped, and the creation below tries again with the same
		// parameters.
		ReleaseDeviceResources();
		if (Failed(Direct3DDevice->Reset(&PresentParameters))) appD3DRelease(Direct3DDevice);
	}
	if (!Direct3DDevice && !CreateD3DDevice(PresentParameters, P.hDeviceWindow)) return 0;
	// Needed on both paths, because a reset device loses its state just as a new one starts
	// without it.
	RunPostCreation();

	if (Viewport) Viewport->ChangeSize(ModeBlitFlags(Viewport, Fullscreen), WindowWidth, WindowHeight);
	SetGamma(Viewport);
	return 1;
}
