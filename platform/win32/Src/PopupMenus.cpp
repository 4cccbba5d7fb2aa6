// Pop-up menus of the window model: a list of items shown for a window; the
// choice is posted to the window as its command, as the system's menus do.
#include "WindowsModel.h"

#include <atomic>

namespace plat
{
	namespace
	{
		UINT NobodyChooses(const MenuItem*, int, int, int) { return 0; }

		std::atomic<MenuChooser>& Chooser()
		{
			static std::atomic<MenuChooser> Installed{&NobodyChooses};
			return Installed;
		}
	}

	MenuChooser SetMenuChooser(MenuChooser NewChooser)
	{
		return Chooser().exchange(NewChooser ? NewChooser : &NobodyChooses);
	}

	bool TrackPopupMenu(const MenuItem* Items, int Count, int X, int Y, HWND Owner)
	{
		if (!Items || Count <= 0 || !IsWindow(Owner)) return false;
		const UINT Chosen = Chooser().load()(Items, Count, X, Y);
		// Only an item of this menu can be chosen.
		for (int i = 0; Chosen && i < Count; ++i)
			if (Items[i].Id == Chosen) return PostMessage(Owner, WM_COMMAND, Chosen, 0);
		return false;
	}
}
