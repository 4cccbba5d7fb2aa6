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

	// The render options of the advanced display settings. A device without programmable
	// shading answers as level 1 hardware with none of the extras, and keeps no switch.
	virtual void SetShaderLevel(INT Level) { (void)Level; }
	virtual UBOOL SupportsShaderModel2() const { return 0; }
	virtual UBOOL SupportsShaderModel3() const { return 0; }
	virtual UBOOL SupportsHDR() const { return 0; }
	// HDR at level 2 asks more of the adapter than at level 3.
	virtual UBOOL SupportsHDRAtShaderModel2() const { return 0; }
	// The names of the antialiasing modes, mode 0 (none) first; the mode is its index.
	virtual void GetAntialiasingModeNames(TArray<FString>& Names) { Names.Empty(); }
	virtual void SetAntialiasingMode(INT Mode) { (void)Mode; }
	virtual INT GetMaxAnisotropy() const { return 1; }
	// Megabytes (32, 64, 128, 256 or 512); 0 when the figure cannot be had.
	virtual INT GetVideoMemory() { return 0; }
	virtual void SetShadowMapSize(INT Width, INT Height) { (void)Width; (void)Height; }
	virtual void SetHiResTextures(UBOOL On) { (void)On; }
	virtual void SetHDR(UBOOL On) { (void)On; }
	virtual void SetToneMapping(UBOOL On) { (void)On; }
	virtual void SetParallaxMapping(UBOOL On) { (void)On; }
	virtual UBOOL SupportsSoftShadows() const { return 0; }
	virtual void SetSoftShadows(UBOOL On) { (void)On; }
	virtual UBOOL SupportsHWShadowMapping() const { return 0; }
	virtual UBOOL SupportsHWShadowMappingWithSoftShadows() const { return 0; }
	virtual void SetHWShadowMapping(UBOOL On) { (void)On; }
	virtual UBOOL GetHWShadowMapping() const { return 0; }
	virtual void SetVSync(UBOOL On) { (void)On; }
	virtual UBOOL GetVSync() const { return 0; }
	// Keeps the two switches the device owns ("UseHWShadowMapping", "UseVSync") in its section of the system ini.
	void SaveShadowAndVSyncConfig();

	void Destroy() override;
};

// How many times a device without code of its own was opened (tests).
INT appPlaceholderRenderDeviceOpens();
