// Recording a viewport's frames into an AVI file: one capture at a time,
// started by a caller of the engine's choosing, fed a frame by the main loop
// after every drawn frame and stopped at the engine's exit. While it runs
// alone (no networked or split-screen game) the loop advances the game by
// exactly one video frame a frame, whatever the drawing speed.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"
#include "core/Base/DynamicArray.h"

#include <memory>

namespace plat { class AviFileWriter; }
class UEngine;
class UViewport;

class FAVICapture
{
public:
	FAVICapture();
	~FAVICapture();
	FAVICapture(const FAVICapture&) = delete;
	FAVICapture& operator=(const FAVICapture&) = delete;

	// Every failure ends in Stop: no capture, no buffer, nothing reported.
	void Start(const TCHAR* Name, UEngine* Engine, INT Rate, UViewport* Viewport);
	void CaptureFrame(UViewport* Viewport);
	// Safe when nothing runs.
	void Stop();

	UBOOL IsCapturing() const { return Capturing; }
	UBOOL HasFixedStep() const { return FixedStep; }
	FLOAT GetFixedStep() const { return Step; }
	INT GetFrameCount() const { return FrameCounter; }

private:
	std::unique_ptr<plat::AviFileWriter> File;
	UEngine* Engine = nullptr;
	UViewport* Viewport = nullptr;
	INT Width = 0, Height = 0;
	TArray<DWORD> FrameBuffer;
	INT FrameCounter = 0;
	UBOOL Capturing = 0;
	UBOOL FixedStep = 0;
	FLOAT Step = 0.f;
};

// The program's one capture.
extern FAVICapture GAVICapture;

void StartAVICapture(const TCHAR* Name, UEngine* Engine, INT Rate, UViewport* Viewport);
void CaptureAVIFrame(UViewport* Viewport);
void StopAVICapture();

// "<program folder>Screens\<language>\" and "<program folder>Videos\", or the
// same without the program folder.
FString GetScreensFolder(UBOOL WithExecutableFolder);
FString GetVideosFolder(UBOOL WithExecutableFolder);
