/*
 * Writes the frames of one viewport to an AVI file, with GAVICapture as the instance behind the
 * free functions. Start opens the file and fixes the frame size, CaptureFrame reads, flips and
 * writes one picture per call, and Stop closes the file and clears the state. The failure checks
 * in Start and CaptureFrame lead to Stop, so no half-open capture stays behind.
 */
#include "engine/Session/AVICapture.h"
#include "engine/Session/UnEngine.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Client/UnViewport.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/Localization.h"
#include "core/System/Folders.h"
#include "platform/win32/Win32AviFile.h"

#include <cstring>

FAVICapture GAVICapture;

FAVICapture::FAVICapture() = default;
FAVICapture::~FAVICapture() { Stop(); }

void FAVICapture::Start(const TCHAR* Name, UEngine* InEngine, INT Rate, UViewport* InViewport)
{
	Stop();
	File = std::make_unique<plat::AviFileWriter>();
	// Open is tried last, so bad arguments never create a file.
	if (!Name || !InViewport || Rate <= 0 || !File->Open(Name))
	{
		Stop();
		return;
	}
	Engine = InEngine;
	Viewport = InViewport;
	Width = InViewport->SizeX;
	Height = InViewport->SizeY;
	// The width must be a multiple of 4: 640 is taken, 642 leaves 2 and is refused.
	if (Width <= 0 || Height <= 0 || Width % 4 != 0)
	{
		Stop();
		return;
	}
	const INT LineSize = Width * 4;
	const INT FrameSize = LineSize * Height;
	FrameBuffer.Empty();
	// One DWORD per pixel: 640 x 480 needs 307200 elements, while FrameSize counts 1228800 bytes.
	FrameBuffer.AddZeroed(Width * Height);

	plat::AviStreamHeader Header;
	std::memcpy(Header.Handler, "MSVC", 4);
	Header.Priority = 1;
	Header.Rate = static_cast<uint32_t>(Rate);
	Header.SuggestedBufferSize = static_cast<uint32_t>(FrameSize);
	Header.FrameRight = Width;
	Header.FrameBottom = Height;
	Header.Name = "Glasshollow Video";
	if (!File->CreateStream(Header) || !plat::AskAviCompression())
	{
		Stop();
		return;
	}
	plat::AviBitmapHeader Format;
	Format.Width = Width;
	Format.Height = Height;
	Format.XPelsPerMeter = Format.YPelsPerMeter = 1000;
	if (!File->SetFormat(Format))
	{
		Stop();
		return;
	}
	FrameCounter = 0;
	Capturing = 1;
	// A co-operative game keeps the clock its partner or its second player shares.
	if (!Engine || (!Engine->CoopSession && !Engine->SplitLoadFlag))
	{
		FixedStep = 1;
		// The step matches the film's rate, however long a frame takes to draw: 25 frames a second
		// give 0.04 seconds.
		Step = 1.f / Rate;
	}
}

void FAVICapture::CaptureFrame(UViewport* InViewport)
{
	if (!Capturing || !File) return;
	// The frame buffer has the size the capture started with: a resized viewport would overrun it.
	if (!InViewport || InViewport->SizeX != Width || InViewport->SizeY != Height)
	{
		Stop();
		return;
	}
	if (Engine && Engine->RenderDevice) Engine->RenderDevice->ReadPixels(InViewport, FrameBuffer.GetData());
	// The device reads the top line first; the file keeps the bottom line first, as bitmaps do.
	DWORD* Lines = FrameBuffer.GetData();
	for (INT i = 0; i < Height / 2; ++i)
		for (INT x = 0; x < Width; ++x)
		{
			DWORD& A = Lines[i * Width + x];
			DWORD& B = Lines[(Height - 1 - i) * Width + x];
			const DWORD T = A;
			A = B;
			B = T;
		}
	if (!File->WriteFrame(static_cast<uint32_t>(FrameCounter), Lines, static_cast<uint32_t>(Width * Height * 4), true))
	{
		Stop();
		return;
	}
	// Counted only after a successful write, so the frame numbers have no gaps.
	++FrameCounter;
}

void FAVICapture::Stop()
{
	// Also runs when nothing is being captured, from Start and the destructor, hence the check on
	// File.
	Capturing = 0;
	FixedStep = 0;
	Step = 0.f;
	if (File) File->Close();
	File.reset();
	FrameBuffer.Empty();
	Viewport = nullptr;
	Engine = nullptr;
	Width = Height = 0;
}

void StartAVICapture(const TCHAR* Name, UEngine* Engine, INT Rate, UViewport* Viewport) { GAVICapture.Start(Name, Engine, Rate, Viewport); }
void CaptureAVIFrame(UViewport* Viewport) { GAVICapture.CaptureFrame(Viewport); }
void StopAVICapture() { GAVICapture.Stop(); }

FString GetScreensFolder(UBOOL WithExecutableFolder)
{
	return FString::Printf(TEXT("%s%s%s\\"), WithExecutableFolder ? appBaseDir() : TEXT(""), TEXT("Screens\\"), appGetLanguage());
}

FString GetVideosFolder(UBOOL WithExecutableFolder)
{
	return FString(WithExecutableFolder ? appBaseDir() : TEXT("")) + TEXT("Videos\\");
}
