/*
 * Keeps one process-wide table that maps small integer handles to open SDL joysticks, so callers
 * never hold an SDL pointer. StartJoysticks must succeed before OpenJoystick hands out a handle;
 * reads and queries then look the handle up and fail when it is unknown. ReadJoystick polls SDL
 * itself, so its values do not depend on the window event loop. StopJoysticks closes whatever is
 * still open, after which old handles are simply not found.
 */
#include "platform/sdl/SdlJoysticks.h"

#include <SDL2/SDL.h>

#include <map>

namespace plat::sdl
{
	namespace
	{
		struct FJoysticks
		{
			bool Started = false;
			// Counts on across a stop and restart, so a handle from before a restart does not soon
			// name a new device.
			JoystickHandle NextHandle = 1;
			std::map<JoystickHandle, SDL_Joystick*> Open;
		};

		FJoysticks& Joysticks()
		{
			static FJoysticks J;
			return J;
		}

		SDL_Joystick* FindJoystick(JoystickHandle Handle)
		{
			FJoysticks& J = Joysticks();
			auto It = J.Open.find(Handle);
			return It == J.Open.end() ? nullptr : It->second;
		}
	}

	bool StartJoysticks()
	{
		FJoysticks& J = Joysticks();
		if (J.Started) return true;
		// The game decides by its own focus handling when a controller is
		// read; SDL would otherwise drop device changes while no window has
		// its keyboard focus, which a headless window never gets.
		SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
		if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
		J.Started = true;
		return true;
	}

	void StopJoysticks()
	{
		FJoysticks& J = Joysticks();
		if (!J.Started) return;
		// Devices are closed while the subsystem still runs, since quitting it first would leave
		// these pointers stale.
		for (auto& Entry : J.Open) SDL_JoystickClose(Entry.second);
		J.Open.clear();
		SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
		J.Started = false;
	}

	int CountJoysticks()
	{
		if (!Joysticks().Started) return 0;
		const int N = SDL_NumJoysticks();
		return N < 0 ? 0 : N;
	}

	JoystickHandle OpenJoystick(int DeviceIndex)
	{
		FJoysticks& J = Joysticks();
		if (!J.Started || DeviceIndex < 0 || DeviceIndex >= CountJoysticks()) return 0;
		SDL_Joystick* Stick = SDL_JoystickOpen(DeviceIndex);
		if (!Stick) return 0;
		JoystickHandle Handle = J.NextHandle++;
		// Skips 0 when the counter wraps, because 0 means no device.
		if (J.NextHandle == 0) J.NextHandle = 1;
		J.Open[Handle] = Stick;
		return Handle;
	}

	void CloseJoystick(JoystickHandle Handle)
	{
		FJoysticks& J = Joysticks();
		auto It = J.Open.find(Handle);
		if (It == J.Open.end()) return;
		SDL_JoystickClose(It->second);
		J.Open.erase(It);
	}

	bool GetJoystickInfo(JoystickHandle Handle, JoystickInfo& Out)
	{
		SDL_Joystick* Stick = FindJoystick(Handle);
		if (!Stick) return false;
		Out.VendorID = SDL_JoystickGetVendor(Stick);
		Out.ProductID = SDL_JoystickGetProduct(Stick);
		const char* Name = SDL_JoystickName(Stick);
		Out.Name = Name ? Name : "";
		Out.NumAxes = SDL_JoystickNumAxes(Stick);
		Out.NumButtons = SDL_JoystickNumButtons(Stick);
		Out.NumHats = SDL_JoystickNumHats(Stick);
		// SDL reports a failed count as a negative number; Out is already filled in by then.
		return Out.NumAxes >= 0 && Out.NumButtons >= 0 && Out.NumHats >= 0;
	}

	uint32_t HatAngle(uint8_t SdlHat)
	{
		switch (SdlHat)
		{
		case SDL_HAT_UP: return 0;
		case SDL_HAT_RIGHTUP: return 4500;
		case SDL_HAT_RIGHT: return 9000;
		case SDL_HAT_RIGHTDOWN: return 13500;
		case SDL_HAT_DOWN: return 18000;
		case SDL_HAT_LEFTDOWN: return 22500;
		case SDL_HAT_LEFT: return 27000;
		case SDL_HAT_LEFTUP: return 31500;
		// Covers the centred position and combinations that name no direction, such as up and down
		// together.
		default: return HAT_Centred;
		}
	}

	EJoystickRead ReadJoystick(JoystickHandle Handle, JoystickState& Out)
	{
		SDL_Joystick* Stick = FindJoystick(Handle);
		if (!Stick) return JOYREAD_Failed;
		// Must come before the attachment test and the reads, which answer from the state SDL last
		// gathered.
		SDL_JoystickUpdate();
		if (!SDL_JoystickGetAttached(Stick)) return JOYREAD_Lost;
		// Clears axes, buttons and hats the device lacks; a lost device leaves the caller's last
		// state untouched.
		Out = JoystickState();
		const int Axes = SDL_JoystickNumAxes(Stick), Buttons = SDL_JoystickNumButtons(Stick), Hats = SDL_JoystickNumHats(Stick);
		if (Axes < 0 || Buttons < 0 || Hats < 0) return JOYREAD_Failed;
		for (int i = 0; i < Axes && i < MaxJoystickAxes; ++i) Out.Axes[i] = SDL_JoystickGetAxis(Stick, i);
		for (int i = 0; i < Buttons && i < MaxJoystickButtons; ++i) Out.Buttons[i] = SDL_JoystickGetButton(Stick, i) ? 0x80 : 0;
		for (int i = 0; i < Hats && i < MaxJoystickHats; ++i) Out.Hats[i] = HatAngle(SDL_JoystickGetHat(Stick, i));
		return JOYREAD_Ok;
	}
}
