/*
 * Wraps the caller's pixels as an SDL surface, stretches them over the window's surface and
 * presents the result; built without SDL2, the call does nothing.
 */
#include "GameWindowCopy.h"

#if GH_HAVE_SDL2
#include <SDL.h>
#endif

namespace d3d9
{
	void CopyToGameWindow(void* WindowId, const uint8_t* Pixels, uint32_t Width, uint32_t Height, uint32_t Pitch)
	{
#if GH_HAVE_SDL2
		if (!WindowId || !Pixels || !Width || !Height || !SDL_WasInit(SDL_INIT_VIDEO))
			return;
		SDL_Window* Window = SDL_GetWindowFromID(static_cast<Uint32>(reinterpret_cast<uintptr_t>(WindowId)));
		SDL_Surface* Target = Window ? SDL_GetWindowSurface(Window) : nullptr;
		if (!Target)
			return;
		// The surface borrows Pixels without copying, so they must stay valid until the blit is
		// done; freeing it leaves them alone.
		SDL_Surface* Picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(Pixels), int(Width), int(Height), 32, int(Pitch), SDL_PIXELFORMAT_ARGB8888);
		if (!Picture)
			return;
		SDL_BlitScaled(Picture, nullptr, Target, nullptr);
		SDL_FreeSurface(Picture);
		SDL_UpdateWindowSurface(Window);
#else
		(void)WindowId, (void)Pixels, (void)Width, (void)Height, (void)Pitch;
#endif
	}
}
