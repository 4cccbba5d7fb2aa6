// A present of the OpenGL device into the game's window (named by its SDL
// window id) puts the back buffer's picture into the window, scaled to it.
#include "DeviceFixture.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace d3d9::test
{
	TEST(GameWindowCopy, APresentFillsTheGameWindow)
	{
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
			GTEST_SKIP() << "no SDL video: " << SDL_GetError();
		SDL_Window* Window = SDL_CreateWindow("copy", 0, 0, 32, 16, SDL_WINDOW_HIDDEN);
		if (!Window)
		{
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
			GTEST_SKIP() << "no SDL window: " << SDL_GetError();
		}
		DeviceFixture F;
		if (!F.Open(Backend::OpenGL, 8, 4))
		{
			SDL_DestroyWindow(Window);
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
			GTEST_SKIP() << F.Skipped;
		}
		ASSERT_EQ(F.Device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 200, 100, 50), 1.0f, 0), D3D_OK);
		void* Id = reinterpret_cast<void*>(static_cast<uintptr_t>(SDL_GetWindowID(Window)));
		EXPECT_EQ(F.Device->Present(nullptr, nullptr, Id, nullptr), D3D_OK);
		SDL_Surface* Surface = SDL_GetWindowSurface(Window);
		ASSERT_NE(Surface, nullptr);
		SDL_LockSurface(Surface);
		const uint32_t Pixel = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(Surface->pixels) + 10 * Surface->pitch + 20 * 4);
		uint8_t R = 0, G = 0, B = 0;
		SDL_GetRGB(Pixel, Surface->format, &R, &G, &B);
		SDL_UnlockSurface(Surface);
		EXPECT_EQ(R, 200);
		EXPECT_EQ(G, 100);
		EXPECT_EQ(B, 50);
		// An unknown window changes nothing and fails nothing.
		EXPECT_EQ(F.Device->Present(nullptr, nullptr, reinterpret_cast<void*>(uintptr_t(9999)), nullptr), D3D_OK);
		// A present that names no window (as full screen does) shows in the device's window.
		D3DPRESENT_PARAMETERS P{};
		P.BackBufferWidth = 8;
		P.BackBufferHeight = 4;
		P.BackBufferFormat = D3DFMT_A8R8G8B8;
		P.SwapEffect = D3DSWAPEFFECT_DISCARD;
		P.hDeviceWindow = Id;
		ASSERT_EQ(F.Device->Reset(&P), D3D_OK);
		ASSERT_EQ(F.Device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 30, 60, 90), 1.0f, 0), D3D_OK);
		EXPECT_EQ(F.Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
		SDL_LockSurface(Surface);
		const uint32_t Shown = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(Surface->pixels) + 10 * Surface->pitch + 20 * 4);
		SDL_GetRGB(Shown, Surface->format, &R, &G, &B);
		SDL_UnlockSurface(Surface);
		EXPECT_EQ(R, 30);
		EXPECT_EQ(G, 60);
		EXPECT_EQ(B, 90);
		F.Close();
		SDL_DestroyWindow(Window);
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
	}
}
