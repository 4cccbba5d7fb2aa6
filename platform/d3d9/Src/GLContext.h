// An OpenGL 3.3 core context: on the game's own window (the SDL window the
// client opened for its viewport) when that window can take one, presented
// by the buffer swap; otherwise EGL without a surface, drawing only into
// offscreen targets (headless runs, tests, benchmarks).
#pragma once

#include <string>

namespace d3d9
{
	class GLContext
	{
	public:
		~GLContext();
		// WindowId names a window of the SDL window layer, or none. A window
		// that cannot take a context leaves the context headless, and
		// WindowRefused says why.
		bool Create(void* WindowId, std::string* Why, std::string* WindowRefused);
		// False when the context's window has gone: nothing can be drawn then.
		bool MakeCurrent();
		bool HasWindow() const { return Window != nullptr; }
		// Shows the default framebuffer of the window.
		void Swap();
		// 0 presents at once, 1 waits for the display's refresh.
		void SetSwapInterval(int Interval);
		// The window's drawable size in pixels; 0 x 0 without a window.
		void WindowSize(int& Width, int& Height) const;

	private:
		void* Display = nullptr;
		void* Context = nullptr;
		void* Window = nullptr;
		unsigned WindowId = 0;
		void* WindowContext = nullptr;
		int SwapInterval = -1;
		bool CreateHeadless(std::string* Why);
		bool CreateOnWindow(unsigned Id, std::string* Why);
		bool WindowAlive() const;
	};
}
