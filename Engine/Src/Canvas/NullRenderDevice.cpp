/*
 * Acts as a render device without a screen: most calls only bump a counter, and Lock hands out the
 * same recorder each time, so drawing is captured instead of shown. Video calls change the state
 * of the canvas but play nothing.
 */
#include "engine/Canvas/NullRenderDevice.h"

#include "engine/Canvas/UnCanvas.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"

IMPLEMENT_CLASS(UNullRenderDevice)

UBOOL UNullRenderDevice::Init()
{
	return 1;
}

UBOOL UNullRenderDevice::SetRes(UViewport* Viewport, INT SizeX, INT SizeY, UBOOL Fullscreen)
{
	(void)Fullscreen;
	++SetResCalls;
	if (Viewport)
	{
		// The viewport takes the requested size at once, since no real display mode could change
		// it.
		Viewport->SizeX = SizeX;
		Viewport->SizeY = SizeY;
	}
	return 1;
}

void UNullRenderDevice::Flush(UViewport* Viewport)
{
	(void)Viewport;
	++Flushes;
}

void UNullRenderDevice::FlushResources(UViewport* Viewport)
{
	(void)Viewport;
	++ResourceFlushes;
}

void UNullRenderDevice::SetGamma(UViewport* Viewport)
{
	(void)Viewport;
	++GammaSets;
}

FRenderInterface* UNullRenderDevice::Lock(UViewport* Viewport, BYTE* HitData, INT* HitSize)
{
	(void)Viewport; (void)HitData; (void)HitSize;
	// A refused lock returns null and is not counted in Locks.
	if (!CanLock) return nullptr;
	++Locks;
	return &Recorder;
}

void UNullRenderDevice::Unlock(FRenderInterface* RI)
{
	(void)RI;
	++Unlocks;
}

UBOOL UNullRenderDevice::Present(UViewport* Viewport, UBOOL Flag)
{
	(void)Viewport; (void)Flag;
	++Presents;
	return PresentAnswer;
}

void UNullRenderDevice::OpenVideo(UCanvas* Canvas, const ANSICHAR* Path, INT A, INT B, INT C, INT D)
{
	(void)Canvas;
	const INT Values[] = {A, B, C, D};
	for (INT i = 0; i < 4; ++i) LastVideoValues[i] = Values[i];
	// No video library: the canvas stays without a video.
	(void)Path;
	if (GLog) GLog->Log(NAME_Log, TEXT("Null render device: videos are not played"));
}

void UNullRenderDevice::CloseVideo(UCanvas* Canvas)
{
	// The canvas is cleared before the listener is told, so the listener already sees a canvas
	// without a video.
	if (!Canvas) return;
	Canvas->VideoPlaying = 0;
	Canvas->Video = nullptr;
	if (Canvas->VideoListener) Canvas->VideoListener->OnVideoClosed(0);
}

void UNullRenderDevice::PlayVideo(UCanvas* Canvas, INT X, INT Y, UBOOL Centred)
{
	// OpenVideo above never sets Canvas->Video, so this goes on only if something else has set it.
	if (!Canvas || !Canvas->Video) return;
	if (Centred && Canvas->Viewport)
	{
		// Centring replaces the caller's position: a 640 x 480 viewport gives 320, 240.
		X = Canvas->Viewport->SizeX / 2;
		Y = Canvas->Viewport->SizeY / 2;
	}
	Canvas->VideoX = X;
	Canvas->VideoY = Y;
	Canvas->VideoPlaying = 1;
}

void UNullRenderDevice::StopVideo(UCanvas* Canvas, INT Flag)
{
	(void)Flag;
	if (Canvas) Canvas->VideoPlaying = 0;
}
