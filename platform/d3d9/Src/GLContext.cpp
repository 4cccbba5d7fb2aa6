/*
 * Gives the renderer an OpenGL 3.3 core context, made through SDL on the client's window when that
 * works and through surfaceless EGL when it does not. Creation tries the window first, and
 * whichever path succeeds leaves its context current on the calling thread. After that, a non-null
 * Window sends MakeCurrent down the SDL branch, and a null one down the EGL branch. Both paths
 * clear the thread before binding and then record the owner in the thread-local Current, which
 * lets repeated MakeCurrent calls return early.
 */
#include "GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdint>

#if GH_HAVE_SDL2
#include <SDL2/SDL.h>
#endif

namespace d3d9
{
	namespace
	{
		// The context current on this thread through one of ours. A thread may
		// hold one current context of one kind only: making a window context
		// current while an EGL one still is (or the other way round) is refused
		// by the GL dispatch as an X error that ends the process.
		thread_local GLContext* Current = nullptr;

		// Unbinds whatever EGL or SDL context this thread holds, whoever made it, so that a
		// context of either kind can be bound next.
		void ReleaseThreadContexts()
		{
			EGLContext Egl = eglGetCurrentContext();
			if (Egl != EGL_NO_CONTEXT)
				eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
#if GH_HAVE_SDL2
			if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_GetCurrentContext())
				SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
#endif
			Current = nullptr;
		}
	}

	GLContext::~GLContext()
	{
		// Unbinding comes first because EGL puts off destroying a context that is still current,
		// and Current would be left pointing at a dead object.
		if (Current == this)
			ReleaseThreadContexts();
#if GH_HAVE_SDL2
		// The window is the client's: only the context on it goes.
		if (WindowContext)
			SDL_GL_DeleteContext(static_cast<SDL_GLContext>(WindowContext));
#endif
		if (Display && Context)
			eglDestroyContext(static_cast<EGLDisplay>(Display), static_cast<EGLContext>(Context));
		// The display is shared by every context of the process; it stays.
	}

	bool GLContext::Create(void* Id, std::string* Why, std::string* WindowRefused)
	{
		// The pointer carries a window number, not an address; 0 means no window was named and
		// goes straight to the headless path.
		const unsigned Named = static_cast<unsigned>(reinterpret_cast<uintptr_t>(Id));
		std::string Refusal;
		if (Named && CreateOnWindow(Named, &Refusal))
			return true;
		// Filled in even when the headless attempt then succeeds, so a true result can come with a
		// refusal text.
		if (Named && WindowRefused)
			*WindowRefused = Refusal;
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
		// EGL keeps the bound API per thread and starts with OpenGL ES; eglCreateContext would
		// otherwise make a context of that kind.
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
		if (!MakeCurrent())
			return Fail("EGL could not make the context current");
		return true;
	}

	bool GLContext::CreateOnWindow(unsigned Id, std::string* Why)
	{
#if GH_HAVE_SDL2
		auto Fail = [&](const std::string& Text) {
			if (Why)
				*Why = Text;
			return false;
		};
		if (!SDL_WasInit(SDL_INIT_VIDEO))
			return Fail("no video system");
		SDL_Window* Target = SDL_GetWindowFromID(Id);
		if (!Target)
			return Fail("the game window is gone");
		if (!(SDL_GetWindowFlags(Target) & SDL_WINDOW_OPENGL))
			return Fail("the game window takes no OpenGL context");
		// SDL reads these attributes while creating the context, so they have to be set before
		// that call.
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
		ReleaseThreadContexts();
		SDL_GLContext Gl = SDL_GL_CreateContext(Target);
		if (!Gl)
			return Fail(std::string("no OpenGL 3.3 context on the game window (") + SDL_GetError() + ")");
		Window = Target;
		WindowId = Id;
		WindowContext = Gl;
		// SDL_GL_CreateContext has already made the new context current, so recording it is
		// enough.
		Current = this;
		return true;
#else
		(void)Id;
		if (Why)
			*Why = "built without a window system";
		return false;
#endif
	}

	bool GLContext::WindowAlive() const
	{
#if GH_HAVE_SDL2
		// Looks the id up again and compares pointers without dereferencing the stored one, which
		// may be stale once the client closes its window.
		return Window && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetWindowFromID(WindowId) == static_cast<SDL_Window*>(Window);
#else
		return false;
#endif
	}

	bool GLContext::MakeCurrent()
	{
		if (Window)
		{
#if GH_HAVE_SDL2
			// Checked ahead of the early return below, since the window can close while Current
			// still points here. There is no fall back to EGL.
			if (!WindowAlive())
			{
				if (Current == this)
					ReleaseThreadContexts();
				return false;
			}
			if (Current == this)
				return true;
			ReleaseThreadContexts();
			if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(Window), static_cast<SDL_GLContext>(WindowContext)) != 0)
				return false;
			Current = this;
			return true;
#endif
		}
		if (!Display || !Context)
			return false;
		if (Current == this)
			return true;
		ReleaseThreadContexts();
		if (!eglMakeCurrent(static_cast<EGLDisplay>(Display), EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(Context)))
			return false;
		Current = this;
		return true;
	}

	void GLContext::Swap()
	{
#if GH_HAVE_SDL2
		if (WindowAlive())
			SDL_GL_SwapWindow(static_cast<SDL_Window*>(Window));
#endif
	}

	void GLContext::SetSwapInterval(int Interval)
	{
#if GH_HAVE_SDL2
		// The interval belongs to the current context, hence MakeCurrent. It is tested last, so an
		// unchanged interval causes no context switch.
		if (!Window || Interval == SwapInterval || !MakeCurrent())
			return;
		SwapInterval = Interval;
		SDL_GL_SetSwapInterval(Interval);
#else
		(void)Interval;
#endif
	}

	void GLContext::WindowSize(int& Width, int& Height) const
	{
		Width = Height = 0;
#if GH_HAVE_SDL2
		if (WindowAlive())
			SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(Window), &Width, &Height);
#endif
	}
}
