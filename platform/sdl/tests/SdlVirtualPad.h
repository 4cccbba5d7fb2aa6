// A virtual game pad for the tests that read a controller through SDL: six
// axes, four buttons and a hat, of a vendor and product the test names.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

namespace sdltest
{
	// Attaches the pad; its device index, or -1 (SDL_GetError says why).
	inline int AttachVirtualPad(uint16_t Vendor, uint16_t Product, const char* Name)
	{
		SDL_VirtualJoystickDesc Desc;
		SDL_zero(Desc);
		Desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
		Desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
		Desc.naxes = 6;
		Desc.nbuttons = 4;
		Desc.nhats = 1;
		Desc.vendor_id = Vendor;
		Desc.product_id = Product;
		Desc.name = Name;
		return SDL_JoystickAttachVirtualEx(&Desc);
	}

	inline void DetachVirtualPads()
	{
		for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
			if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
	}
}
