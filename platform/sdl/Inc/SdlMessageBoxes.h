// The program's message boxes on a desktop: SDL's own box where a display is
// there to show it; without one every box goes on to the box before it
// (standard error, with the default answer).
#pragma once

#include "platform/win32/Win32Layer.h"

#include <vector>

namespace plat::sdl
{
	struct MessageBoxButton
	{
		BoxAnswer Answer;
		const char* Text;
	};

	// The buttons of a box, left to right: Enter takes the first, Escape and the close box the last.
	std::vector<MessageBoxButton> MessageBoxButtons(BoxType Type);
	// Whether a box can be shown: a display is named and the video driver asked for draws somewhere.
	bool HasDesktopForBoxes(const char* VideoDriver, const char* X11Display, const char* WaylandDisplay);
	// From here on every box of the program is shown on the desktop when the environment has one.
	void InstallMessageBoxes();
}
