#include "d3d/D3DRenderDevice.h"

#include "engine/Canvas/UnCanvas.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/UnInput.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Session/UnEngine.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/Clock.h"

#include <cstring>
#include <thread>

using namespace d3d9;

namespace
{
	// The limiter waits for the GPU; a query that never answers must not hang the game.
	constexpr INT MaxLatencyPolls = 10000;

	// The device comes back in the mode it had: a window without a window system of its own
	// reports no full screen, the device knows.
	UBOOL RequestSetRes(UD3DRenderDevice* Device, UViewport* Viewport)
	{
		Device->ResetRequested = 1;
		return Device->SetRes(Viewport, Viewport->SizeX, Viewport->SizeY, Device->IsFullscreen);
	}
}

FRenderInterface* UD3DRenderDevice::Lock(UViewport* Viewport, BYTE* HitData, INT* HitSize)
{
	++LockCount;
	LockedViewport = Viewport;
	Resources.SetFrame(LockCount);
	if (!Viewport) return nullptr;
	// A time demo measures the frames as fast as they come.
	if (const UInput* Input = dynamic_cast<const UInput*>(Viewport->Input))
		if (Input->IsPlayingTimeDemo()) DelagEnabled = 0;
	if (!Direct3DDevice)
	{
		RequestSetRes(this, Viewport);
		if (!Direct3DDevice) return nullptr;
	}
	UBOOL BeginFailedOnce = 0;
	UBOOL Test = Failed(Direct3DDevice->TestCooperativeLevel());
	for (;;)
	{
		while (Test)
		{
			appSleep(0.1f);
			const HRESULT Level = Direct3DDevice->TestCooperativeLevel();
			if (Level == D3DERR_DEVICELOST) return nullptr;
			if (Level == D3DERR_DEVICENOTRESET)
			{
				RequestSetRes(this, Viewport);
				if (!Direct3DDevice) return nullptr;
			}
			Test = 0;
		}
		// The second player's half of a split window starts at its origin.
		const INT OriginX = Viewport->OriginX > 0 ? Viewport->OriginX : 0, OriginY = Viewport->OriginY > 0 ? Viewport->OriginY : 0;
		D3DVIEWPORT9 View{ static_cast<uint32_t>(OriginX), static_cast<uint32_t>(OriginY),
			static_cast<uint32_t>(Viewport->SizeX > 0 ? Viewport->SizeX : 0),
			static_cast<uint32_t>(Viewport->SizeY > 0 ? Viewport->SizeY : 0), 0.0f, 1.0f };
		Direct3DDevice->SetViewport(&View);
		GViewportOriginX = OriginX;
		GViewportOriginY = OriginY;
		if (Failed(Direct3DDevice->BeginScene()) && !BeginFailedOnce)
		{
			BeginFailedOnce = 1;
			Test = 1;
			continue;
		}
		break;
	}
	RenderInterface.BeginFrame(Viewport, HitData, HitSize);
	return &RenderInterface;
}

void UD3DRenderDevice::Unlock(FRenderInterface* RI)
{
	(void)RI;
	if (!Direct3DDevice || !RenderInterface.InFrame())
	{
		LockedViewport = nullptr;
		return;
	}
	// The overlay's frames are part of the frame already drawn: the caching screen takes its step once.
	if (!ComposingOverlay) CacheShaders();
	RenderInterface.EndFrame();
	if (DelagEnabled && DelagQueries.Num() > 0)
	{
		DelagQueries(DelagIndex)->Issue(D3DISSUE_END);
		DelagIndex = (DelagIndex + 1) % DelagQueries.Num();
		IDirect3DQuery9* Oldest = DelagQueries(DelagIndex);
		// The GPU gets the processor while the limiter waits for it.
		for (INT Poll = 0; Poll < MaxLatencyPolls && Oldest->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE; ++Poll)
			std::this_thread::yield();
	}
	Direct3DDevice->EndScene();
	LockedViewport = nullptr;
}

void UD3DRenderDevice::RefetchBackBuffer()
{
	if (BackBufferSurface) BackBufferSurface->Release();
	BackBufferSurface = nullptr;
	if (Failed(Direct3DDevice->GetRenderTarget(0, &BackBufferSurface))) BackBufferSurface = nullptr;
	FrameBackBuffer = BackBufferSurface;
}

UBOOL UD3DRenderDevice::Present(UViewport* Viewport, UBOOL Force)
{
	if (!Direct3DDevice || !Viewport) return 0;
	const UBOOL Overrides = IsFullscreen && Force;
	if (GPresentSkipCount != -1 && !Overrides)
	{
		--GPresentSkipCount;
		return 0;
	}
	const UEngine* Engine = EngineOf(Viewport);
	const UBOOL SplitWindow = Engine && Engine->IsLocalCoop();
	// A frame still open (or the overlay itself presenting) has no room for the overlay's frames.
	if (SplitWindow && Engine->ComposesSplitScreenOverlay() && !ComposingOverlay && !RenderInterface.InFrame()) ComposeSplitScreenOverlay(Viewport);
	PresentBackBuffer(Viewport, SplitWindow);
	// The game shows its first frame: the start-up with its loading picture is over.
	StartupPhase = 0;
	return 1;
}

void UD3DRenderDevice::ComposeSplitScreenOverlay(UViewport* Viewport)
{
	UClient* Client = Viewport->GetClient();
	if (!Client || !Client->Viewports.Num()) return;
	ComposingOverlay = 1;
	enum EPart { PART_None, PART_Interactions, PART_Statistics };
	// A frame of the half's viewport whose view is widened to the whole window while the part draws.
	auto OverWholeWindow = [this](UViewport* V, EPart Part)
	{
		if (!V || V->RenderDevice != this || !V->BeginFrame(nullptr, nullptr)) return;
		FRenderInterface* RI = V->RenderInterface;
		INT X = 0, Y = 0, W = 0, H = 0;
		RI->GetViewport(X, Y, W, H);
		if (Part != PART_None)
		{
			RI->SetViewport(0, 0, 2 * W, H);
			if (Part == PART_Statistics)
			{
				FSceneViewport View = FSceneViewport::From(V);
				appSceneTraversal()->DrawFrameStatistics(View);
			}
			else if (FEngineInteractionMaster* Master = appInterfaceOf<FEngineInteractionMaster>(V->InteractionMaster))
				Master->PostRender(V);
			// The canvas's batch is drawn while the whole window is still the view.
			if (UCanvas* Canvas = Cast<UCanvas>(V->Canvas)) Canvas->Flush();
			RI->SetViewport(X, Y, W, H);
		}
		V->EndFrame();
	};
	for (INT i = 0; i < 2 && i < Client->Viewports.Num(); ++i)
		OverWholeWindow(Client->Viewports(i), !Client->HasOverlayOwner || Client->OverlayViewportIndex == i ? PART_Interactions : PART_None);
	OverWholeWindow(Client->Viewports(0), PART_Statistics);
	ComposingOverlay = 0;
}

void UD3DRenderDevice::PresentBackBuffer(UViewport* Viewport, UBOOL SplitWindow)
{
	UClient* Client = Viewport->GetClient();
	if (IsFullscreen)
		Direct3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
	else if (GIsEditor)
	{
		// The editor's back buffer has the desktop's size: only the viewport's corner is shown
		// (both halves of a split window).
		const RECT Shown = SplitWindow && Client ? RECT{ 0, 0, Client->FullWindowWidth, Client->FullWindowHeight } : RECT{ 0, 0, Viewport->SizeX, Viewport->SizeY };
		Direct3DDevice->Present(&Shown, &Shown, Viewport->GetWindow(), nullptr);
	}
	else
		Direct3DDevice->Present(nullptr, nullptr, Viewport->GetWindow(), nullptr);
	RefetchBackBuffer();
	RotateAFRTargets();
}

void UD3DRenderDevice::ReadPixels(UViewport* Viewport, DWORD* Pixels)
{
	if (!Direct3DDevice || !Viewport || !Pixels || !BackBufferSurface) return;
	D3DSURFACE_DESC Back{};
	BackBufferSurface->GetDesc(&Back);
	// Never more than both the viewport and the back buffer hold.
	const INT Width = Viewport->SizeX < static_cast<INT>(Back.Width) ? Viewport->SizeX : static_cast<INT>(Back.Width);
	const INT Height = Viewport->SizeY < static_cast<INT>(Back.Height) ? Viewport->SizeY : static_cast<INT>(Back.Height);
	if (Width <= 0 || Height <= 0) return;
	if (ReadbackSurface)
	{
		D3DSURFACE_DESC Desc{};
		ReadbackSurface->GetDesc(&Desc);
		if (Desc.Width != Back.Width || Desc.Height != Back.Height)
		{
			ReadbackSurface->Release();
			ReadbackSurface = nullptr;
		}
	}
	// The copy needs a surface of the back buffer's own size.
	if (!ReadbackSurface && Failed(Direct3DDevice->CreateOffscreenPlainSurface(Back.Width, Back.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &ReadbackSurface, nullptr)))
	{
		ReadbackSurface = nullptr;
		return;
	}
	if (Failed(Direct3DDevice->GetRenderTargetData(BackBufferSurface, ReadbackSurface))) return;
	D3DLOCKED_RECT Locked{};
	if (Failed(ReadbackSurface->LockRect(&Locked, nullptr, D3DLOCK_READONLY)) || !Locked.pBits) return;
	const BYTE* Source = static_cast<const BYTE*>(Locked.pBits);
	for (INT y = 0; y < Height; ++y)
		std::memcpy(Pixels + static_cast<SIZE_T>(y) * Viewport->SizeX, Source + static_cast<SIZE_T>(y) * Locked.Pitch, static_cast<SIZE_T>(Width) * 4);
	ReadbackSurface->UnlockRect();
}
