// A render device that draws nothing: its Lock hands out a recording render
// interface, so every call a frame makes is kept with its arguments, and it
// plays canvas videos as state only (no video library is opened). It counts
// what it was asked so that a frame's device traffic can be read back.
#pragma once

#include "engine/Client/RenderDevice.h"
#include "engine/Client/RecordingRenderInterface.h"

class UNullRenderDevice : public URenderDevice
{
	DECLARE_CLASS(UNullRenderDevice, URenderDevice, CLASS_Transient | CLASS_Config, Engine)

	FRecordingRenderInterface Recorder;
	// Answered by Present.
	UBOOL PresentAnswer = 1;
	// False makes Lock refuse (a device that cannot draw this frame).
	UBOOL CanLock = 1;
	INT Locks = 0, Unlocks = 0, Presents = 0, GammaSets = 0, GammaResets = 0, GammaUpdates = 0, Flushes = 0, ResourceFlushes = 0;
	INT SetResCalls = 0;
	// The four values of the last video opened.
	INT LastVideoValues[4] = {};
	INT LastTrilinear = -1, LastAnisotropy = -1, LastDepthWidth = -1, LastDepthHeight = -1;

	UBOOL Init() override;
	UBOOL SetRes(UViewport* Viewport, INT SizeX, INT SizeY, UBOOL Fullscreen) override;
	void Flush(UViewport* Viewport) override;
	void FlushResources(UViewport* Viewport) override;
	void SetGamma(UViewport* Viewport) override;
	void ResetGamma() override { ++GammaResets; }
	void UpdateGamma() override { ++GammaUpdates; }
	FRenderInterface* Lock(UViewport* Viewport, BYTE* HitData, INT* HitSize) override;
	void Unlock(FRenderInterface* RI) override;
	UBOOL Present(UViewport* Viewport, UBOOL Flag) override;
	void OpenVideo(UCanvas* Canvas, const ANSICHAR* Path, INT A, INT B, INT C, INT D) override;
	void CloseVideo(UCanvas* Canvas) override;
	void PlayVideo(UCanvas* Canvas, INT X, INT Y, UBOOL Centred) override;
	void StopVideo(UCanvas* Canvas, INT Flag) override;
	void SetTrilinear(BYTE Value) override { LastTrilinear = Value; }
	void SetAnisotropy(INT Value) override { LastAnisotropy = Value; }
	void SetDepthTargetSize(INT Width, INT Height) override { LastDepthWidth = Width; LastDepthHeight = Height; }
};
