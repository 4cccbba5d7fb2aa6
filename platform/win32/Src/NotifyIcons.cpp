// The taskbar's notification area of the window model: the icons windows put
// there, each with its callback message, icon and tip. Nothing is shown; a
// tip is always kept terminated within its 128 characters.
#include "WindowsModel.h"

#include <algorithm>

namespace plat
{
	using namespace wm;

	namespace
	{
		void CopyTip(char16_t (&To)[128], const char16_t (&From)[128])
		{
			// The search stops after 127 characters, so a longer or unterminated tip is cut there
			// and the zero still fits at index 127.
			const size_t Length = std::find(From, From + 127, u'\0') - From;
			std::copy_n(From, Length, To);
			To[Length] = 0;
		}
	}

	// An icon is known by its window and id together. NIM_ADD stores a bare entry, then shares the
	// copying at the end with NIM_MODIFY, so only the fields named in the caller's uFlags are
	// taken.
	bool Shell_NotifyIcon(uint32_t Message, const NOTIFYICONDATA* Data)
	{
		if (!Data || Data->cbSize < sizeof(NOTIFYICONDATA)) return false;
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		auto Icon = std::find_if(S.NotifyIcons.begin(), S.NotifyIcons.end(),
			[&](const NOTIFYICONDATA& I) { return I.hWnd == Data->hWnd && I.uID == Data->uID; });
		switch (Message)
		{
		case NIM_ADD:
		{
			// A second add of the same pair fails rather than updating the first.
			if (Icon != S.NotifyIcons.end() || !Find(S, Data->hWnd)) return false;
			NOTIFYICONDATA Added{};
			Added.cbSize = sizeof(Added);
			Added.hWnd = Data->hWnd;
			Added.uID = Data->uID;
			S.NotifyIcons.push_back(Added);
			// push_back may move the entries, so the iterator has to be taken anew.
			Icon = S.NotifyIcons.end() - 1;
			break;
		}
		case NIM_MODIFY:
			if (Icon == S.NotifyIcons.end()) return false;
			break;
		case NIM_DELETE:
			if (Icon == S.NotifyIcons.end()) return false;
			S.NotifyIcons.erase(Icon);
			return true;
		default: return false;
		}
		// Flags add up: an icon added with NIF_ICON and later modified with NIF_TIP ends with
		// both.
		Icon->uFlags |= Data->uFlags;
		if (Data->uFlags & NIF_MESSAGE) Icon->uCallbackMessage = Data->uCallbackMessage;
		if (Data->uFlags & NIF_ICON) Icon->IconResource = Data->IconResource;
		if (Data->uFlags & NIF_TIP) CopyTip(Icon->szTip, Data->szTip);
		return true;
	}

	// Copies the entry out under the lock; with a null Out it only tells whether the icon exists.
	bool GetNotifyIcon(HWND Window, UINT Id, NOTIFYICONDATA* Out)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		for (const NOTIFYICONDATA& Icon : S.NotifyIcons)
			if (Icon.hWnd == Window && Icon.uID == Id)
			{
				if (Out) *Out = Icon;
				return true;
			}
		return false;
	}
}
