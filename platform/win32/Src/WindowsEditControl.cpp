// The system edit control of the window model: its text, a selection that
// typing or a replacement takes the place of, lines counted at line feeds,
// and where it was last scrolled to. Nothing is drawn or wrapped.
#include "WindowsModel.h"

#include <algorithm>

namespace plat::wm
{
	namespace
	{
		int Clamp(intptr_t V, int Length) { return static_cast<int>(std::clamp<intptr_t>(V, 0, Length)); }

		int LineOf(const std::u16string& Text, int Position)
		{
			return static_cast<int>(std::count(Text.begin(), Text.begin() + Position, u'\n'));
		}
	}

	LRESULT EditControlProc(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam)
	{
		{
			State& S = Model();
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Handle);
			if (!W) return 0;
			const int Length = static_cast<int>(W->Text.size());
			switch (Message)
			{
			case EM_GETSEL:
				if (WParam) *reinterpret_cast<uint32_t*>(WParam) = static_cast<uint32_t>(W->SelStart);
				if (LParam) *reinterpret_cast<uint32_t*>(LParam) = static_cast<uint32_t>(W->SelEnd);
				return static_cast<LRESULT>((W->SelStart & 0xFFFF) | ((W->SelEnd & 0xFFFF) << 16));
			case EM_SETSEL:
			{
				// A start of -1 takes the selection away, leaving the caret where it was;
				// an end of -1 reaches the end of the text.
				const intptr_t Start = static_cast<intptr_t>(WParam), End = LParam;
				if (Start == -1)
				{
					W->SelStart = W->SelEnd;
					return 1;
				}
				W->SelStart = Clamp(Start, Length);
				W->SelEnd = End == -1 ? Length : Clamp(End, Length);
				if (W->SelStart > W->SelEnd) std::swap(W->SelStart, W->SelEnd);
				return 1;
			}
			case EM_REPLACESEL:
			{
				const char16_t* With = reinterpret_cast<const char16_t*>(LParam);
				const std::u16string Text = With ? With : u"";
				const int Start = std::min(W->SelStart, Length), End = std::min(W->SelEnd, Length);
				W->Text.replace(static_cast<size_t>(Start), static_cast<size_t>(End - Start), Text);
				W->SelStart = W->SelEnd = Start + static_cast<int>(Text.size());
				if (W->Redraw) W->Invalid = true;
				return 0;
			}
			case EM_GETLINECOUNT: return LineOf(W->Text, Length) + 1;
			case EM_LINEINDEX:
			{
				// -1 asks for the caret's line.
				int Line = static_cast<int>(static_cast<intptr_t>(WParam));
				if (Line < 0) Line = LineOf(W->Text, std::min(W->SelEnd, Length));
				if (Line == 0) return 0;
				int Seen = 0;
				for (int i = 0; i < Length; ++i)
					if (W->Text[static_cast<size_t>(i)] == u'\n' && ++Seen == Line) return i + 1;
				return -1;
			}
			case EM_SCROLLCARET:
				W->ScrolledToLine = LineOf(W->Text, std::min(W->SelEnd, Length));
				return 1;
			case WM_SETREDRAW:
				W->Redraw = WParam != 0;
				if (W->Redraw) W->Invalid = true;
				return 0;
			case EM_SETREADONLY:
				W->Style = WParam ? (W->Style | ES_READONLY) : (W->Style & ~static_cast<uint32_t>(ES_READONLY));
				return 1;
			case WM_SETTEXT:
				W->SelStart = W->SelEnd = 0;
				break;
			default: break;
			}
		}
		return DefWindowProc(Handle, Message, WParam, LParam);
	}
}
