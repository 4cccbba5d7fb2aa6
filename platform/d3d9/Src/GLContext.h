// An OpenGL 3.3 core context: EGL without a surface for headless runs, or an
// SDL2 window when one is asked for and a display exists.
#pragma once

#include <string>

namespace d3d9
{
	class GLContext
	{
	public:
		~GLContext();
		bool Create(bool ShowWindow, unsigned Width, unsigned Height, std::string* Why);
		void MakeCurrent();
		bool HasWindow() const { return Window != nullptr; }
		// Shows the default framebuffer of the window.
		void Swap();
		void Resize(unsigned Width, unsigned Height);
		void WindowSize(int& Width, int& Height) const;

	private:
		void* Display = nullptr;
		void* Context = nullptr;
		void* Window = nullptr;
		void* WindowContext = nullptr;
		bool CreateHeadless(std::string* Why);
		bool CreateWindowed(unsigned Width, unsigned Height, std::string* Why);
	};
}
