// Video capture: the frames a device draws come back from the file equal and
// upright, a capture that cannot start leaves nothing behind, and a lone game
// advances by one video frame a frame while it runs.
#include "engine/Session/AVICapture.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/Folders.h"
#include "core/System/Localization.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Client/UnViewport.h"
#include "engine/Session/GameEngine.h"
#include "platform/win32/Win32AviFile.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>
#include <cstring>

// A device whose frames are a known picture: pixel (x, y) of frame n, top line first.
class UEngineTestCaptureDevice : public URenderDevice
{
	DECLARE_CLASS(UEngineTestCaptureDevice, URenderDevice, 0, EngineTest)
	INT FramesRead = 0;
	// The frame number fills the top byte, the line bits 12 to 23 and the column the low 12 bits,
	// so a wrong frame, line or column each changes the value. Pixel (5, 2) of frame 3 is
	// 0x03002005. This holds for frames below 256 and sides up to 4096.
	static DWORD Pixel(INT Frame, INT X, INT Y) { return (static_cast<DWORD>(Frame) << 24) | (Y << 12) | X; }
	void ReadPixels(UViewport* Viewport, DWORD* Pixels) override
	{
		// The loops run over the size the viewport has at this moment and know nothing of the
		// buffer's length, so the caller must hand over at least SizeX * SizeY DWORDs.
		for (INT y = 0; y < Viewport->SizeY; ++y)
			for (INT x = 0; x < Viewport->SizeX; ++x) Pixels[y * Viewport->SizeX + x] = Pixel(FramesRead, x, y);
		// Counts after the picture is written, so the first read is frame 0 and matches index 0 of
		// the frames read back.
		++FramesRead;
	}
};
IMPLEMENT_CLASS(UEngineTestCaptureDevice)

namespace
{
	class AVICaptureTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Engine = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
			Device = static_cast<UEngineTestCaptureDevice*>(UObject::ConstructObject(UEngineTestCaptureDevice::StaticClass(), GTransientPackage));
			Engine->RenderDevice = Device;
			Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
		}
		void TearDown() override
		{
			// Stops first, while the engine, device and viewport still exist; a test that an
			// ASSERT left early may still be capturing.
			StopAVICapture();
			// Cleared before the device is deleted, so the engine is not left pointing at a dead
			// object when its own turn comes.
			Engine->RenderDevice = nullptr;
			delete Viewport;
			delete Device;
			delete Engine;
		}
		std::u16string Path(const char* Name) { return enginetest::Wide(Dir / Name); }
		// A parse error is reported with EXPECT, so a movie comes back even then; callers must
		// check the number of frames before they index them.
		plat::AviMovie ReadBack(const char* Name)
		{
			const std::string Bytes = enginetest::ReadFile(Dir / Name);
			plat::AviMovie Movie;
			std::string Error;
			EXPECT_TRUE(plat::ReadAvi(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(), Movie, Error)) << Error;
			return Movie;
		}

		enginetest::TempDir Dir;
		UGameEngine* Engine = nullptr;
		UEngineTestCaptureDevice* Device = nullptr;
		UViewport* Viewport = nullptr;
	};

	TEST_F(AVICaptureTest, CapturedFramesReadBackEqualAndUpright)
	{
		Viewport->SizeX = 8;
		Viewport->SizeY = 3;
		StartAVICapture(Path("run.avi").c_str(), Engine, 25, Viewport);
		ASSERT_TRUE(Engine->IsCapturingVideo());
		EXPECT_TRUE(Engine->HasFixedFrameTime());
		EXPECT_FLOAT_EQ(Engine->GetFixedFrameTime(), 1.f / 25);
		// Each call must read the device exactly once: an extra read would raise the number in the
		// top byte and fail the comparison below.
		for (INT i = 0; i < 4; ++i) CaptureAVIFrame(Viewport);
		EXPECT_EQ(GAVICapture.GetFrameCount(), 4);
		StopAVICapture();
		EXPECT_FALSE(Engine->HasFixedFrameTime());

		const plat::AviMovie Movie = ReadBack("run.avi");
		EXPECT_EQ(std::string(Movie.Stream.Handler, 4), "MSVC");
		EXPECT_EQ(Movie.Stream.Rate, 25u);
		EXPECT_EQ(Movie.Stream.SuggestedBufferSize, 8u * 3 * 4);
		EXPECT_EQ(Movie.Stream.Name, "Glasshollow Video");
		EXPECT_EQ(Movie.Format.XPelsPerMeter, 1000);
		ASSERT_EQ(Movie.Frames.size(), 4u);
		for (INT f = 0; f < 4; ++f)
			for (INT y = 0; y < 3; ++y)
				for (INT x = 0; x < 8; ++x)
				{
					// The file keeps the bottom line first: stored line y is the picture's line 2 - y.
					DWORD Stored = 0;
					// A pixel takes 4 bytes and a line of 8 takes 32. The pixel at x = 1, y = 0
					// starts at byte 4, and in frame 2 it must equal Pixel(2, 1, 2), 0x02002001.
					std::memcpy(&Stored, &Movie.Frames[f][(y * 8 + x) * 4], 4);
					ASSERT_EQ(Stored, UEngineTestCaptureDevice::Pixel(f, x, 2 - y)) << f << " " << x << " " << y;
				}
	}

	TEST_F(AVICaptureTest, ACaptureThatCannotStartLeavesNothingRunning)
	{
		struct FStartCase { const char* What; INT Width; bool Cancel; const char* File; bool Starts; } Cases[] = {
			{"1022 wide", 1022, false, "a.avi", false},
			{"1024 wide", 1024, false, "b.avi", true},
			{"compression dialog cancelled", 1024, true, "c.avi", false},
			{"no folder for the file", 1024, false, "missing/d.avi", false},
		};
		for (const FStartCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Viewport->SizeX = C.Width;
			Viewport->SizeY = 2;
			// The lambda answers for a user who cancels. The old dialog is put back before the
			// checks, so no later case or test meets this one.
			plat::AviCompressionDialog Previous = plat::SetAviCompressionDialog(C.Cancel ? [] { return false; } : nullptr);
			StartAVICapture(Path(C.File).c_str(), Engine, 30, Viewport);
			plat::SetAviCompressionDialog(Previous);
			EXPECT_EQ(Engine->IsCapturingVideo() != 0, C.Starts);
			EXPECT_EQ(Engine->HasFixedFrameTime() != 0, C.Starts);
			// The second stop finds nothing running, as does the first after a refused start; both
			// must be harmless. The case that does start has to end here before the next one
			// begins.
			StopAVICapture();
			StopAVICapture();
		}
	}

	TEST_F(AVICaptureTest, ACoOperativeGameKeepsItsOwnClockAndAResizedViewportEndsTheCapture)
	{
		Viewport->SizeX = 4;
		Viewport->SizeY = 4;
		Engine->CoopSession = 1;
		StartAVICapture(Path("net.avi").c_str(), Engine, 30, Viewport);
		EXPECT_TRUE(Engine->IsCapturingVideo());
		EXPECT_FALSE(Engine->HasFixedFrameTime());
		CaptureAVIFrame(Viewport);
		Viewport->SizeX = 8;
		// The capture began at 16 pixels a frame and this one would need 32. The call itself must
		// end the capture, since the file is read back below without a StopAVICapture.
		CaptureAVIFrame(Viewport);
		EXPECT_FALSE(Engine->IsCapturingVideo()) << "a frame larger than the buffer is never read into it";
		EXPECT_EQ(ReadBack("net.avi").Frames.size(), 1u);
		Engine->CoopSession = 0;
	}

	TEST(MediaFolders, ScreensAndVideosFollowTheLanguage)
	{
		EXPECT_EQ(enginetest::Narrow(GetVideosFolder(0)), "Videos\\");
		const std::string Screens = enginetest::Narrow(GetScreensFolder(0));
		EXPECT_EQ(Screens, "Screens\\" + enginetest::Narrow(appGetLanguage()) + "\\");
		EXPECT_EQ(enginetest::Narrow(GetVideosFolder(1)), enginetest::Narrow(appBaseDir()) + "Videos\\");
	}
}
