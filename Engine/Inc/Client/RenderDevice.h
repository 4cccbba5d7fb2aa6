// The render device interface: the engine and every viewport hold one, lock
// it for each frame to get the frame's render interface, and ask it for
// gamma, filtering, video playback and resource flushes. A device class that
// has no code of its own yet (the Direct3D device the ini names) is built as
// this class: it opens, cannot lock a frame, and says so once in the log.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

class UViewport;
class UCanvas;
class FRenderInterface;

class URenderDevice : public USubsystem
{
	DECLARE_CLASS(URenderDevice, USubsystem, CLASS_Transient | CLASS_Config, Engine)

	// Used by the Direct3D device; cleared by the base.
	FString DeviceText;
	// Frames the device still holds back before it shows one again; -1 while it holds none.
	INT FrameHoldCountdown = -1;
	// The device draws only full screen: a window asked of it switches the viewport to the windowed device.
	UBOOL FullscreenOnlyFlag = 0;

	// Opens the device; false when it cannot be used.
	virtual UBOOL Init();
	virtual UBOOL SetRes(UViewport* Viewport, INT SizeX, INT SizeY, UBOOL Fullscreen);
	virtual void Exit() {}
	// Drops cached resources; called before a viewport goes.
	virtual void Flush(UViewport* Viewport) { (void)Viewport; }
	virtual void FlushResources(UViewport* Viewport) { (void)Viewport; }
	virtual void SetGamma(UViewport* Viewport) { (void)Viewport; }
	virtual void ResetGamma() {}
	virtual void UpdateGamma() {}
	virtual void SetMenuMap(UBOOL IsMenuMap) { (void)IsMenuMap; }
	virtual UBOOL IsCachingShaders() { return 0; }
	// Begins a frame; the frame's render interface, none when the device cannot draw.
	virtual FRenderInterface* Lock(UViewport* Viewport, BYTE* HitData, INT* HitSize);
	virtual void Unlock(FRenderInterface* RI) { (void)RI; }
	virtual UBOOL Present(UViewport* Viewport, UBOOL Flag) { (void)Viewport; (void)Flag; return 0; }
	// Copies the last frame into SizeX x SizeY 32-bit pixels, top line first; a device without frames leaves them.
	virtual void ReadPixels(UViewport* Viewport, DWORD* Pixels) { (void)Viewport; (void)Pixels; }
	// Canvas videos (the device opens the file and keeps the handle in the canvas).
	virtual void OpenVideo(UCanvas* Canvas, const ANSICHAR* Path, INT A, INT B, INT C, INT D);
	virtual void CloseVideo(UCanvas* Canvas);
	virtual void GotoVideoFrame(UCanvas* Canvas, INT Frame) { (void)Canvas; (void)Frame; }
	virtual void UpdateVideo(UCanvas* Canvas) { (void)Canvas; }
	virtual void PlayVideo(UCanvas* Canvas, INT X, INT Y, UBOOL Centred);
	virtual void StopVideo(UCanvas* Canvas, INT Flag);
	virtual void SetTrilinear(BYTE Value) { (void)Value; }
	virtual void SetAnisotropy(INT Value) { (void)Value; }
	virtual void SetDepthTargetSize(INT Width, INT Height) { (void)Width; (void)Height; }
	// The display modes the device can switch to, each "<width>x<height>@<refresh rate>"; none for a device without modes.
	virtual void GetDisplayModes(TArray<FString>& Modes) { Modes.Empty(); }

	void Destroy() override;
};

// How many times a device without code of its own was opened (tests).
INT appPlaceholderRenderDeviceOpens();
