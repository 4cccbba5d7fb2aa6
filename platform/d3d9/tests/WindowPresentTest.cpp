// Presenting into the game's window: where the picture lands in a window of
// another size, a device made for a window that cannot take an OpenGL context
// (drawing on offscreen), and, under an X server, the picture reaching the
// window itself through the buffer swap.
#include "DeviceFixture.h"
#include "platform/d3d9/WindowFit.h"

#include <gtest/gtest.h>

#if GH_HAVE_SDL2
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <string>

namespace d3d9::test
{
	namespace
	{
		struct FitCase
		{
			uint32_t PictureW, PictureH, WindowW, WindowH;
			PresentRect Want;
		};

		TEST(WindowFit, ThePictureKeepsItsAspectCentredBetweenBars)
		{
			const FitCase Cases[] = {
				{ 640, 480, 640, 480, { 0, 0, 640, 480 } },       // same size
				{ 640, 480, 1280, 960, { 0, 0, 1280, 960 } },     // same aspect, larger
				{ 640, 480, 1280, 1024, { 0, 32, 1280, 960 } },   // a 5:4 screen: bars above and below
				{ 640, 480, 1920, 1080, { 240, 0, 1440, 1080 } }, // a wide screen: bars left and right
				{ 800, 600, 801, 600, { 0, 0, 800, 600 } },       // one column over: half a bar each side rounds away
				{ 640, 480, 3, 1000, { 0, 499, 3, 2 } },           // a sliver of a window still shows a picture
				{ 1, 8192, 8192, 1, { 4095, 0, 1, 1 } },           // never narrower than a pixel
				{ 0, 480, 640, 480, { 0, 0, 0, 0 } },              // nothing to show
				{ 640, 480, 0, 480, { 0, 0, 0, 0 } },              // a window of no size
			};
			for (const FitCase& C : Cases)
			{
				const PresentRect Got = FitPicture(C.PictureW, C.PictureH, C.WindowW, C.WindowH);
				SCOPED_TRACE(std::to_string(C.PictureW) + "x" + std::to_string(C.PictureH) + " in " + std::to_string(C.WindowW) + "x" + std::to_string(C.WindowH));
				EXPECT_EQ(Got.X, C.Want.X);
				EXPECT_EQ(Got.Y, C.Want.Y);
				EXPECT_EQ(Got.Width, C.Want.Width);
				EXPECT_EQ(Got.Height, C.Want.Height);
			}
		}

#if GH_HAVE_SDL2
		// A device of the OpenGL backend made for the SDL window Id.
		class WindowDevice : public DeviceFixture
		{
		public:
			~WindowDevice() { Close(); }

			bool OpenFor(uint32_t Id, uint32_t Width, uint32_t Height)
			{
				return Open(Backend::OpenGL, Width, Height, {}, reinterpret_cast<void*>(uintptr_t(Id)));
			}

			void PresentColour(D3DCOLOR Colour)
			{
				ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, Colour, 1.0f, 0), D3D_OK);
				ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
			}
		};

		// SDL's video on the driver asked for; false when it cannot start here.
		bool StartVideo(const char* Driver)
		{
			if (SDL_WasInit(SDL_INIT_VIDEO))
				return std::string(SDL_GetCurrentVideoDriver()) == Driver;
			SDL_SetHint(SDL_HINT_VIDEODRIVER, Driver);
			return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
		}

		TEST(WindowPresentFallback, AWindowWithoutOpenGLLeavesTheDeviceDrawingOffscreen)
		{
			if (!StartVideo("offscreen"))
				GTEST_SKIP() << "no offscreen video driver: " << SDL_GetError();
			SDL_Window* Plain = SDL_CreateWindow("plain", 0, 0, 64, 32, SDL_WINDOW_HIDDEN);
			ASSERT_NE(Plain, nullptr) << SDL_GetError();
			const uint32_t Gone = SDL_GetWindowID(Plain) + 1000;
			struct Case { uint32_t Id; const char* Reason; } Cases[] = {
				{ SDL_GetWindowID(Plain), "takes no OpenGL context" },
				{ Gone, "is gone" },
			};
			for (const Case& C : Cases)
			{
				SCOPED_TRACE(C.Reason);
				WindowDevice D;
				if (!D.OpenFor(C.Id, 16, 8))
				{
					SDL_DestroyWindow(Plain);
					GTEST_SKIP() << D.Skipped;
				}
				std::string WhyNot;
				EXPECT_FALSE(PresentsToWindow(D.Device, &WhyNot));
				EXPECT_NE(WhyNot.find(C.Reason), std::string::npos) << WhyNot;
				// Headless, the frames still draw: the back buffer holds what was cleared.
				D.PresentColour(0xFF204060u);
				EXPECT_EQ(D.ReadBackBuffer()[0] & 0xFFFFFFu, 0x204060u);
				D.Close();
			}
			SDL_DestroyWindow(Plain);
		}

		// The colour of a pixel of the window as the X server shows it (not as
		// the device holds it), counted from the window's top-left.
		uint32_t ShownPixel(SDL_Window* Window, int X, int Y)
		{
			SDL_SysWMinfo Info;
			SDL_VERSION(&Info.version);
			if (!SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11)
				return 0xDEADBEEFu;
			XSync(Info.info.x11.display, False);
			XImage* Image = XGetImage(Info.info.x11.display, Info.info.x11.window, X, Y, 1, 1, AllPlanes, ZPixmap);
			if (!Image)
				return 0xDEADBEEFu;
			const uint32_t Pixel = uint32_t(XGetPixel(Image, 0, 0)) & 0xFFFFFFu;
			XDestroyImage(Image);
			return Pixel;
		}

		TEST(WindowPresent, ThePictureReachesTheWindowScaledBetweenBars)
		{
			const char* Display = std::getenv("DISPLAY");
			if (!Display || !*Display || !StartVideo("x11"))
				GTEST_SKIP() << "no X display";
			SDL_Window* Window = SDL_CreateWindow("present", 0, 0, 400, 100, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
			ASSERT_NE(Window, nullptr) << SDL_GetError();
			WindowDevice D;
			ASSERT_TRUE(D.OpenFor(SDL_GetWindowID(Window), 64, 32)) << D.Skipped;
			std::string WhyNot;
			ASSERT_TRUE(PresentsToWindow(D.Device, &WhyNot)) << WhyNot;
			SDL_PumpEvents();
			D.PresentColour(0xFFFF0000u);
			// A 2:1 picture in a 4:1 window: the middle half shows it, the sides are bars.
			EXPECT_EQ(ShownPixel(Window, 200, 50), 0xFF0000u);
			EXPECT_EQ(ShownPixel(Window, 20, 50), 0u);
			EXPECT_EQ(ShownPixel(Window, 380, 50), 0u);

			// The window grows taller than the picture: the bars go above and below.
			SDL_SetWindowSize(Window, 400, 400);
			for (int I = 0; I < 500; ++I)
			{
				SDL_PumpEvents();
				int W = 0, H = 0;
				SDL_GL_GetDrawableSize(Window, &W, &H);
				if (H == 400)
					break;
				SDL_Delay(10);
			}
			D.PresentColour(0xFF00FF00u);
			EXPECT_EQ(ShownPixel(Window, 20, 200), 0x00FF00u);
			EXPECT_EQ(ShownPixel(Window, 200, 20), 0u);
			EXPECT_EQ(ShownPixel(Window, 200, 380), 0u);
			D.Close();
			SDL_DestroyWindow(Window);
		}
#endif
	}
}
