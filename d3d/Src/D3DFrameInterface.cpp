/*
 * Keeps the frame's viewport rectangle and mirroring flag, and passes clears and culling to the
 * device through the state cache, which BeginFrame resets and EndFrame commits.
 */
#include "d3d/D3DFrameInterface.h"

#include "d3d/D3DRenderDevice.h"

using namespace d3d9;

void FD3DFrameInterface::BeginFrame(UViewport* InViewport, INT X, INT Y, INT Width, INT Height)
{
	Viewport = InViewport;
	Mirrored = 0;
	// Only recorded here; unlike SetViewport, this sends nothing to the device.
	ViewX = X;
	ViewY = Y;
	ViewWidth = Width;
	ViewHeight = Height;
	Device->StateCache.ResetStatesToDefaults();
}

void FD3DFrameInterface::EndFrame()
{
	Device->StateCache.CommitStates();
	Viewport = nullptr;
}

void FD3DFrameInterface::SetViewport(INT X, INT Y, INT Width, INT Height)
{
	ViewX = X;
	ViewY = Y;
	ViewWidth = Width;
	ViewHeight = Height;
	if (!Device->Direct3DDevice) return;
	// A negative value would wrap to a huge unsigned one, so the device gets 0, while GetViewport
	// still returns the value as given.
	D3DVIEWPORT9 View{ static_cast<uint32_t>(X < 0 ? 0 : X), static_cast<uint32_t>(Y < 0 ? 0 : Y),
		static_cast<uint32_t>(Width < 0 ? 0 : Width), static_cast<uint32_t>(Height < 0 ? 0 : Height), 0.0f, 1.0f };
	Device->Direct3DDevice->SetViewport(&View);
}

void FD3DFrameInterface::GetViewport(INT& X, INT& Y, INT& Width, INT& Height)
{
	X = ViewX;
	Y = ViewY;
	Width = ViewWidth;
	Height = ViewHeight;
}

void FD3DFrameInterface::Clear(UBOOL ClearColor, FColor Color, UBOOL ClearDepth, FLOAT Depth, UBOOL ClearStencil, DWORD Stencil)
{
	if (!Device->Direct3DDevice) return;
	const DWORD Flags = (ClearColor ? D3DCLEAR_TARGET : 0) | (ClearDepth ? D3DCLEAR_ZBUFFER : 0) | (ClearStencil ? D3DCLEAR_STENCIL : 0);
	if (!Flags) return;
	// Clear goes straight to the device, so pending cached states must arrive before it.
	Device->StateCache.CommitStates();
	Device->Direct3DDevice->Clear(0, nullptr, Flags, D3DCOLOR_ARGB(Color.A, Color.R, Color.G, Color.B), Depth, Stencil);
}

void FD3DFrameInterface::SetCullMode(INT Mode)
{
	Device->StateCache.CacheCullMode(Mode, Mirrored);
}
