#include "GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>

#if GH_HAVE_SDL2
#include <SDL2/SDL.h>
#endif

namespace d3d9
{
	GLContext::~GLContext()
	{
#if GH_HAVE_SDL2
		if (WindowContext)
			SDL_GL_DeleteContext(static_cast<SDL_GLContext>(WindowContext));
		if (Window)
		{
			SDL_DestroyWindow(static_cast<SDL_Window*>(Window));
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
		}
#endif
		if (Display)
		{
			eglMakeCurrent(static_cast<EGLDisplay>(Display), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
			if (Context)
				eglDestroyContext(static_cast<EGLDisplay>(Display), static_cast<EGLContext>(Context));
			// The display is shared by every context of the process; it stays.
		}
	}

	bool GLContext::Create(bool ShowWindow, unsigned Width, unsigned Height, std::string* Why)
	{
		bool HasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
		if (ShowWindow && HasDisplay && CreateWindowed(Width, Height, Why))
			return true;
		return CreateHeadless(Why);
	}

	bool GLContext::CreateHeadless(std::string* Why)
	{
		auto Fail = [&](const char* Text) {
			if (Why)
				*Why = Text;
			return false;
		};
		auto GetPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
		if (!GetPlatformDisplay)
			return Fail("EGL has no platform displays");
		EGLDisplay Egl = GetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
		if (Egl == EGL_NO_DISPLAY)
			return Fail("no surfaceless EGL display");
		EGLint Major = 0, Minor = 0;
		if (!eglInitialize(Egl, &Major, &Minor))
			return Fail("EGL would not initialise");
		Display = Egl;
		if (!eglBindAPI(EGL_OPENGL_API))
			return Fail("EGL offers no desktop OpenGL");
		const EGLint Attributes[] = {
			EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
			EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE
		};
		EGLContext Made = eglCreateContext(Egl, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, Attributes);
		if (Made == EGL_NO_CONTEXT)
			return Fail("EGL could not make an OpenGL 3.3 core context");
		Context = Made;
		if (!eglMakeCurrent(Egl, EGL_NO_SURFACE, EGL_NO_SURFACE, Made))
			return Fail("EGL could not make the context current");
		return true;
	}

	bool GLContext::CreateWindowed(unsigned Width, unsigned Height, std::string* Why)
	{
#if GH_HAVE_SDL2
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		{
			if (Why)
				*Why = SDL_GetError();
			return false;
		}
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
		SDL_Window* Made = SDL_CreateWindow("Glasshollow 3", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(Width), int(Height), SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
		if (!Made)
		{
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
			return false;
		}
		SDL_GLContext Gl = SDL_GL_CreateContext(Made);
		if (!Gl)
		{
			SDL_DestroyWindow(Made);
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
			return false;
		}
		Window = Made;
		WindowContext = Gl;
		return true;
#else
		(void)Width, (void)Height, (void)Why;
		return false;
#endif
	}

	void GLContext::MakeCurrent()
	{
#if GH_HAVE_SDL2
		if (Window)
		{
			SDL_GL_MakeCurrent(static_cast<SDL_Window*>(Window), static_cast<SDL_GLContext>(WindowContext));
			return;
		}
#endif
		if (Display && Context)
			eglMakeCurrent(static_cast<EGLDisplay>(Display), EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(Context));
	}

	void GLContext::Swap()
	{
#if GH_HAVE_SDL2
		if (Window)
			SDL_GL_SwapWindow(static_cast<SDL_Window*>(Window));
#endif
	}

	void GLContext::Resize(unsigned Width, unsigned Height)
	{
#if GH_HAVE_SDL2
		if (Window)
			SDL_SetWindowSize(static_cast<SDL_Window*>(Window), int(Width), int(Height));
#else
		(void)Width, (void)Height;
#endif
	}

	void GLContext::WindowSize(int& Width, int& Height) const
	{
		Width = Height = 0;
#if GH_HAVE_SDL2
		if (Window)
			SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(Window), &Width, &Height);
#endif
	}
}
