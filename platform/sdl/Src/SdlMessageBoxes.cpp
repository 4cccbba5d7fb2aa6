/*
 * Routes the program's dialog hook to SDL's message box when the environment offers a desktop.
 * InstallMessageBoxes puts DesktopBox in place and keeps the hook it replaced; DesktopBox falls
 * back to that hook when SDL cannot show the box.
 */
#include "platform/sdl/SdlMessageBoxes.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat::sdl
{
	namespace
	{
		// Null until a hook is saved. It is atomic so that a box raised on another thread can read
		// it during installation.
		std::atomic<DialogHook>& Previous()
		{
			static std::atomic<DialogHook> Hook{nullptr};
			return Hook;
		}

		BoxAnswer DesktopBox(const char16_t* Caption, const char16_t* Text, BoxType Type)
		{
			const std::vector<MessageBoxButton> Buttons = MessageBoxButtons(Type);
			std::vector<SDL_MessageBoxButtonData> Data;
			for (size_t i = 0; i < Buttons.size(); ++i)
			{
				Uint32 Flags = 0;
				// A box with a single button gets both flags, so Enter and Escape give the same
				// answer.
				if (i == 0) Flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
				if (i + 1 == Buttons.size()) Flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
				Data.push_back(SDL_MessageBoxButtonData{Flags, static_cast<int>(Buttons[i].Answer), Buttons[i].Text});
			}
			// These strings must outlive the SDL call, because the box data holds only their
			// character pointers.
			const std::string Title = ToUtf8(Caption), Message = ToUtf8(Text);
			const SDL_MessageBoxData Box{SDL_MESSAGEBOX_INFORMATION, nullptr, Title.c_str(), Message.c_str(),
				static_cast<int>(Data.size()), Data.data(), nullptr};
			int Pressed = -1;
			if (SDL_ShowMessageBox(&Box, &Pressed) == 0)
				// Closed without a button: as Escape.
				return Pressed >= 0 ? static_cast<BoxAnswer>(Pressed) : Buttons.back().Answer;
			// Reached when SDL could not show the box; with no earlier hook the first button is
			// the answer.
			const DialogHook Before = Previous().load();
			return Before ? Before(Caption, Text, Type) : Buttons.front().Answer;
		}
	}

	std::vector<MessageBoxButton> MessageBoxButtons(BoxType Type)
	{
		switch (Type)
		{
		case BoxType::YesNo: return {{BoxAnswer::Yes, "Yes"}, {BoxAnswer::No, "No"}};
		case BoxType::OkCancel: return {{BoxAnswer::Ok, "OK"}, {BoxAnswer::Cancel, "Cancel"}};
		case BoxType::YesNoCancel: return {{BoxAnswer::Yes, "Yes"}, {BoxAnswer::No, "No"}, {BoxAnswer::Cancel, "Cancel"}};
		case BoxType::AbortRetryIgnore: return {{BoxAnswer::Abort, "Abort"}, {BoxAnswer::Retry, "Retry"}, {BoxAnswer::Ignore, "Ignore"}};
		case BoxType::RetryCancel: return {{BoxAnswer::Retry, "Retry"}, {BoxAnswer::Cancel, "Cancel"}};
		default: return {{BoxAnswer::Ok, "OK"}};
		}
	}

	bool HasDesktopForBoxes(const char* VideoDriver, const char* X11Display, const char* WaylandDisplay)
	{
		if (VideoDriver && (!std::strcmp(VideoDriver, "offscreen") || !std::strcmp(VideoDriver, "dummy"))) return false;
		// A variable that is set but empty counts as no display.
		return (X11Display && *X11Display) || (WaylandDisplay && *WaylandDisplay);
	}

	void InstallMessageBoxes()
	{
		if (!HasDesktopForBoxes(std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) return;
		const DialogHook Before = SetDialogHook(&DesktopBox);
		// On a second installation the replaced hook is DesktopBox itself; saving it would make a
		// failed box call itself without end.
		if (Before != &DesktopBox) Previous().store(Before);
	}
}
