// The system tab control of the window model: a row of tabs, each a text and
// an item value, one selected. A click on a tab, or moving the focus to one,
// selects it and tells the parent with TCN_SELCHANGE as the system control
// does; setting the selection by message tells no one.
#include "WindowsModel.h"

#include <algorithm>

namespace plat::wm
{
	namespace
	{
		constexpr int TabHeight = 20, TabPadding = 12, CharWidth = 6;

		// Each tab's rectangle in the control's client area: left to right, wrapping
		// to a new row at the control's right edge when it shows several rows.
		std::vector<RECT> TabRects(const Window& W)
		{
			std::vector<RECT> Out;
			const int Width = W.Rect.right - W.Rect.left;
			int X = 0, Y = 0;
			for (const auto& Tab : W.Tabs)
			{
				const int TabWidth = TabPadding + CharWidth * static_cast<int>(Tab.first.size());
				if ((W.Style & TCS_MULTILINE) && X > 0 && X + TabWidth > Width)
				{
					X = 0;
					Y += TabHeight;
				}
				Out.push_back(RECT{X, Y, X + TabWidth, Y + TabHeight});
				X += TabWidth;
			}
			return Out;
		}

		// Selects Index (which the caller checked) and tells the parent.
		LRESULT SelectAndNotify(HWND Handle, int Index)
		{
			HWND Parent = nullptr;
			int Id = 0;
			{
				State& S = Model();
				std::lock_guard<std::mutex> Guard(S.Lock);
				Window* W = Find(S, Handle);
				if (!W || Index < 0 || Index >= static_cast<int>(W->Tabs.size())) return 0;
				if (W->TabSelected == Index && W->TabFocused == Index) return 1;
				W->TabSelected = W->TabFocused = Index;
				W->Invalid = true;
				Parent = W->Parent;
				Id = static_cast<int>(W->Id);
			}
			NMHDR Header{Handle, static_cast<uintptr_t>(Id), TCN_SELCHANGE};
			if (Parent) SendMessage(Parent, WM_NOTIFY, static_cast<WPARAM>(Id), reinterpret_cast<LPARAM>(&Header));
			return 1;
		}
	}

	LRESULT TabControlProc(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam)
	{
		int Clicked = -1;
		{
			State& S = Model();
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Handle);
			if (!W) return 0;
			const int Count = static_cast<int>(W->Tabs.size());
			const int Index = static_cast<int>(static_cast<intptr_t>(WParam));
			switch (Message)
			{
			case TCM_GETITEMCOUNT: return Count;
			case TCM_DELETEALLITEMS:
				W->Tabs.clear();
				W->TabSelected = W->TabFocused = -1;
				W->Invalid = true;
				return 1;
			case TCM_INSERTITEM:
			{
				const TCITEM* Item = reinterpret_cast<const TCITEM*>(LParam);
				if (!Item || Index < 0) return -1;
				const int At = std::min(Index, Count);
				std::u16string Text = (Item->mask & TCIF_TEXT) && Item->pszText ? Item->pszText : u"";
				W->Tabs.insert(W->Tabs.begin() + At, {Text, (Item->mask & TCIF_PARAM) ? Item->lParam : 0});
				if (W->TabSelected < 0) W->TabSelected = W->TabFocused = 0;
				else
				{
					if (W->TabSelected >= At) ++W->TabSelected;
					if (W->TabFocused >= At) ++W->TabFocused;
				}
				W->Invalid = true;
				return At;
			}
			case TCM_GETITEM:
			{
				TCITEM* Item = reinterpret_cast<TCITEM*>(LParam);
				if (!Item || Index < 0 || Index >= Count) return 0;
				const auto& Tab = W->Tabs[static_cast<size_t>(Index)];
				if ((Item->mask & TCIF_TEXT) && Item->pszText && Item->cchTextMax > 0)
				{
					const size_t N = std::min<size_t>(Tab.first.size(), static_cast<size_t>(Item->cchTextMax - 1));
					std::copy_n(Tab.first.data(), N, Item->pszText);
					Item->pszText[N] = 0;
				}
				if (Item->mask & TCIF_PARAM) Item->lParam = Tab.second;
				return 1;
			}
			case TCM_GETITEMRECT:
			{
				RECT* Out = reinterpret_cast<RECT*>(LParam);
				if (!Out || Index < 0 || Index >= Count) return 0;
				*Out = TabRects(*W)[static_cast<size_t>(Index)];
				return 1;
			}
			case TCM_GETCURSEL: return W->TabSelected;
			case TCM_GETCURFOCUS: return W->TabFocused;
			case TCM_SETCURSEL:
			{
				if (Index < 0 || Index >= Count) return -1;
				const int Old = W->TabSelected;
				W->TabSelected = W->TabFocused = Index;
				W->Invalid = true;
				return Old;
			}
			case TCM_SETCURFOCUS:
				if (Index < 0 || Index >= Count) return 0;
				Clicked = Index;
				break;
			case WM_LBUTTONDOWN:
			{
				const int X = static_cast<int16_t>(LoWord(static_cast<uintptr_t>(LParam)));
				const int Y = static_cast<int16_t>(HiWord(static_cast<uintptr_t>(LParam)));
				const std::vector<RECT> Rects = TabRects(*W);
				for (size_t i = 0; i < Rects.size(); ++i)
					if (X >= Rects[i].left && X < Rects[i].right && Y >= Rects[i].top && Y < Rects[i].bottom) Clicked = static_cast<int>(i);
				if (Clicked < 0) return 0;
				break;
			}
			default: break;
			}
		}
		if (Clicked >= 0) return SelectAndNotify(Handle, Clicked);
		return DefWindowProc(Handle, Message, WParam, LParam);
	}
}
