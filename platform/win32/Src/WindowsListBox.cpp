// The system list box of the window model: its entries (a text where the list
// keeps strings, otherwise only the item value), one selected entry or, for a
// multiple-selection list, any number, the caret, the first entry shown and
// each row's height. Clicks and the arrow keys select and tell the parent as
// the system control does; an owner-drawn list asks its parent for each row's
// height when the row is added and has it draw each row it shows when painted.
#include "WindowsModel.h"

#include <algorithm>

namespace plat::wm
{
	namespace
	{
		constexpr UINT KeyUp = 0x26, KeyDown = 0x28;
		constexpr LRESULT Failed = LB_ERR;
		typedef Window::ListEntry Entry;

		bool IsOwnerDrawn(const Window& W) { return (W.Style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
		// An owner-drawn list without LBS_HASSTRINGS keeps only the value it is given.
		bool KeepsStrings(const Window& W) { return !IsOwnerDrawn(W) || (W.Style & LBS_HASSTRINGS); }
		bool IsMultiple(const Window& W) { return (W.Style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
		int Count(const Window& W) { return static_cast<int>(W.ListItems.size()); }
		bool InRange(const Window& W, intptr_t Index) { return Index >= 0 && Index < Count(W); }
		int ClientWidth(const Window& W) { return W.Rect.right - W.Rect.left; }
		int ClientHeight(const Window& W) { return W.Rect.bottom - W.Rect.top; }

		int RowHeight(const Window& W, int Index)
		{
			return (W.Style & LBS_OWNERDRAWVARIABLE) ? W.ListItems[static_cast<size_t>(Index)].Height : W.ListItemHeight;
		}

		// The row's top in the client area: above the first entry shown it is negative.
		int RowTop(const Window& W, int Index)
		{
			int Y = 0;
			for (int i = W.ListTop; i < Index; ++i) Y += RowHeight(W, i);
			for (int i = Index; i < W.ListTop; ++i) Y -= RowHeight(W, i);
			return Y;
		}

		// The row under a client point; -1 past the rows or outside the list.
		int RowAt(const Window& W, int X, int Y)
		{
			if (X < 0 || Y < 0 || X >= ClientWidth(W) || Y >= ClientHeight(W)) return -1;
			int Top = 0;
			for (int i = W.ListTop; i < Count(W); ++i)
			{
				const int Height = RowHeight(W, i);
				if (Y < Top + Height) return i;
				Top += Height;
			}
			return -1;
		}

		// Scrolls as little as it takes for the row to be wholly shown.
		void ScrollIntoView(Window& W, int Index)
		{
			if (!InRange(W, Index)) return;
			if (Index < W.ListTop)
			{
				W.ListTop = Index;
				return;
			}
			while (W.ListTop < Index && RowTop(W, Index) + RowHeight(W, Index) > ClientHeight(W)) ++W.ListTop;
		}

		void SelectOnly(Window& W, int Index)
		{
			for (int i = 0; i < Count(W); ++i) W.ListItems[static_cast<size_t>(i)].Selected = i == Index;
		}

		// Where a new text goes in a sorted list: after the entries that sort before or equal to it.
		int SortedPlace(const Window& W, const std::u16string& Text)
		{
			const std::u16string Key = Fold(Text.c_str());
			int At = 0;
			while (At < Count(W) && Fold(W.ListItems[static_cast<size_t>(At)].Text.c_str()) <= Key) ++At;
			return At;
		}

		// Inserts at At (checked by the caller), keeping the selection and caret on their entries.
		int Insert(Window& W, int At, LPARAM Value)
		{
			Entry E;
			if (KeepsStrings(W)) E.Text = Value ? reinterpret_cast<const char16_t*>(Value) : u"";
			else E.Data = Value;
			E.Height = W.ListItemHeight;
			W.ListItems.insert(W.ListItems.begin() + At, E);
			if (W.ListCaret >= At) ++W.ListCaret;
			W.Invalid = true;
			return At;
		}

		int Find(const Window& W, WPARAM Start, LPARAM Value, bool Exact)
		{
			const int N = Count(W);
			if (N == 0) return Failed;
			const intptr_t From = static_cast<intptr_t>(Start);
			const int First = InRange(W, From) ? static_cast<int>(From) + 1 : 0;
			const std::u16string Key = KeepsStrings(W) && Value ? Fold(reinterpret_cast<const char16_t*>(Value)) : std::u16string();
			for (int Step = 0; Step < N; ++Step)
			{
				const Entry& E = W.ListItems[static_cast<size_t>((First + Step) % N)];
				const bool Match = !KeepsStrings(W) ? E.Data == Value
					: Exact ? Fold(E.Text.c_str()) == Key : Fold(E.Text.c_str()).compare(0, Key.size(), Key) == 0;
				if (Match) return (First + Step) % N;
			}
			return Failed;
		}

		struct Outcome
		{
			LRESULT Result = 0;
			bool Answered = false;
			// What is sent once the lock is let go.
			int Notify = 0;
			int MeasureRow = -1;
			bool TakeFocus = false;
			bool Paint = false;
		};

		Outcome Answer(Window& W, UINT Message, WPARAM WParam, LPARAM LParam)
		{
			Outcome O;
			O.Answered = true;
			const intptr_t Index = static_cast<intptr_t>(WParam);
			const bool Notifies = (W.Style & LBS_NOTIFY) != 0;
			switch (Message)
			{
			case LB_ADDSTRING:
			{
				int At = Count(W);
				if ((W.Style & LBS_SORT) && KeepsStrings(W))
					At = SortedPlace(W, LParam ? reinterpret_cast<const char16_t*>(LParam) : u"");
				O.Result = O.MeasureRow = Insert(W, At, LParam);
				break;
			}
			case LB_INSERTSTRING:
				if (Index != -1 && (Index < 0 || Index > Count(W))) O.Result = Failed;
				else O.Result = O.MeasureRow = Insert(W, Index == -1 ? Count(W) : static_cast<int>(Index), LParam);
				break;
			case LB_DELETESTRING:
				if (!InRange(W, Index)) O.Result = Failed;
				else
				{
					W.ListItems.erase(W.ListItems.begin() + Index);
					if (W.ListCaret > Index || W.ListCaret >= Count(W)) --W.ListCaret;
					W.ListTop = std::max(0, std::min(W.ListTop, Count(W) - 1));
					W.Invalid = true;
					O.Result = Count(W);
				}
				break;
			case LB_RESETCONTENT:
				W.ListItems.clear();
				W.ListCaret = -1;
				W.ListTop = 0;
				W.Invalid = true;
				break;
			case LB_GETCOUNT: O.Result = Count(W); break;
			case LB_GETTEXTLEN:
				O.Result = !InRange(W, Index) ? Failed : KeepsStrings(W) ? static_cast<LRESULT>(W.ListItems[static_cast<size_t>(Index)].Text.size())
					: static_cast<LRESULT>(sizeof(LPARAM));
				break;
			case LB_GETTEXT:
			{
				// The buffer is as long as LB_GETTEXTLEN said, and a terminating zero.
				if (!InRange(W, Index) || !LParam) { O.Result = Failed; break; }
				const Entry& E = W.ListItems[static_cast<size_t>(Index)];
				if (!KeepsStrings(W))
				{
					*reinterpret_cast<LPARAM*>(LParam) = E.Data;
					O.Result = sizeof(LPARAM);
					break;
				}
				char16_t* Out = reinterpret_cast<char16_t*>(LParam);
				std::copy(E.Text.begin(), E.Text.end(), Out);
				Out[E.Text.size()] = 0;
				O.Result = static_cast<LRESULT>(E.Text.size());
				break;
			}
			case LB_GETITEMDATA: O.Result = InRange(W, Index) ? W.ListItems[static_cast<size_t>(Index)].Data : Failed; break;
			case LB_SETITEMDATA:
				if (!InRange(W, Index)) O.Result = Failed;
				else W.ListItems[static_cast<size_t>(Index)].Data = LParam;
				break;
			case LB_FINDSTRING:
			case LB_FINDSTRINGEXACT: O.Result = Find(W, WParam, LParam, Message == LB_FINDSTRINGEXACT); break;
			case LB_SETCURSEL:
				// A single-selection list's; -1 (or a row that is not there) leaves nothing selected.
				if (IsMultiple(W)) { O.Result = Failed; break; }
				SelectOnly(W, InRange(W, Index) ? static_cast<int>(Index) : -1);
				if (InRange(W, Index))
				{
					W.ListCaret = static_cast<int>(Index);
					ScrollIntoView(W, W.ListCaret);
				}
				W.Invalid = true;
				O.Result = InRange(W, Index) ? static_cast<LRESULT>(Index) : Failed;
				break;
			case LB_GETCURSEL:
			{
				if (IsMultiple(W)) { O.Result = W.ListCaret; break; }
				O.Result = Failed;
				for (int i = 0; i < Count(W); ++i)
					if (W.ListItems[static_cast<size_t>(i)].Selected) O.Result = i;
				break;
			}
			case LB_SETSEL:
			{
				// A multiple-selection list's; row -1 means every row.
				if (!IsMultiple(W) || (LParam != -1 && !InRange(W, LParam))) { O.Result = Failed; break; }
				for (int i = 0; i < Count(W); ++i)
					if (LParam == -1 || i == LParam) W.ListItems[static_cast<size_t>(i)].Selected = WParam != 0;
				W.Invalid = true;
				break;
			}
			case LB_GETSEL: O.Result = InRange(W, Index) ? (W.ListItems[static_cast<size_t>(Index)].Selected ? 1 : 0) : Failed; break;
			case LB_GETSELCOUNT:
				O.Result = !IsMultiple(W) ? Failed : std::count_if(W.ListItems.begin(), W.ListItems.end(), [](const Entry& E) { return E.Selected; });
				break;
			case LB_GETSELITEMS:
			{
				if (!IsMultiple(W) || !LParam) { O.Result = Failed; break; }
				int* Out = reinterpret_cast<int*>(LParam);
				int Found = 0;
				for (int i = 0; i < Count(W) && static_cast<WPARAM>(Found) < WParam; ++i)
					if (W.ListItems[static_cast<size_t>(i)].Selected) Out[Found++] = i;
				O.Result = Found;
				break;
			}
			case LB_SETCARETINDEX:
				if (!InRange(W, Index)) { O.Result = Failed; break; }
				W.ListCaret = static_cast<int>(Index);
				ScrollIntoView(W, W.ListCaret);
				W.Invalid = true;
				break;
			case LB_GETCARETINDEX: O.Result = W.ListCaret; break;
			case LB_GETTOPINDEX: O.Result = W.ListTop; break;
			case LB_SETTOPINDEX:
				if (!InRange(W, Index)) { O.Result = Count(W) == 0 && Index == 0 ? 0 : Failed; break; }
				W.ListTop = static_cast<int>(Index);
				W.Invalid = true;
				break;
			case LB_GETITEMHEIGHT:
				O.Result = (W.Style & LBS_OWNERDRAWVARIABLE) ? (InRange(W, Index) ? RowHeight(W, static_cast<int>(Index)) : Failed) : W.ListItemHeight;
				break;
			case LB_SETITEMHEIGHT:
			{
				const int Height = static_cast<int>(LoWord(static_cast<uintptr_t>(LParam)));
				if (Height <= 0 || Height > 255) { O.Result = Failed; break; }
				if (!(W.Style & LBS_OWNERDRAWVARIABLE)) W.ListItemHeight = Height;
				else if (InRange(W, Index)) W.ListItems[static_cast<size_t>(Index)].Height = Height;
				else { O.Result = Failed; break; }
				W.Invalid = true;
				break;
			}
			case LB_GETITEMRECT:
			{
				RECT* Out = reinterpret_cast<RECT*>(LParam);
				if (!Out || !InRange(W, Index)) { O.Result = Failed; break; }
				const int Top = RowTop(W, static_cast<int>(Index));
				*Out = RECT{0, Top, ClientWidth(W), Top + RowHeight(W, static_cast<int>(Index))};
				O.Result = 1;
				break;
			}
			case LB_ITEMFROMPOINT:
			{
				// The high word is set when no row is under the point.
				const int Row = RowAt(W, static_cast<int16_t>(LoWord(static_cast<uintptr_t>(LParam))), static_cast<int16_t>(HiWord(static_cast<uintptr_t>(LParam))));
				O.Result = Row >= 0 ? Row : static_cast<LRESULT>(0x10000 | std::max(0, Count(W) - 1));
				break;
			}
			case WM_LBUTTONDOWN:
			{
				const int Row = RowAt(W, static_cast<int16_t>(LoWord(static_cast<uintptr_t>(LParam))), static_cast<int16_t>(HiWord(static_cast<uintptr_t>(LParam))));
				O.TakeFocus = true;
				if (Row < 0) break;
				// An extended-selection click selects the row alone, as without modifier keys.
				if ((W.Style & LBS_MULTIPLESEL) && !(W.Style & LBS_EXTENDEDSEL))
					W.ListItems[static_cast<size_t>(Row)].Selected = !W.ListItems[static_cast<size_t>(Row)].Selected;
				else SelectOnly(W, Row);
				W.ListCaret = Row;
				ScrollIntoView(W, Row);
				W.Invalid = true;
				if (Notifies) O.Notify = LBN_SELCHANGE;
				break;
			}
			case WM_LBUTTONDBLCLK:
				if (Notifies && RowAt(W, static_cast<int16_t>(LoWord(static_cast<uintptr_t>(LParam))), static_cast<int16_t>(HiWord(static_cast<uintptr_t>(LParam)))) >= 0)
					O.Notify = LBN_DBLCLK;
				break;
			case WM_KEYDOWN:
			{
				if ((WParam != KeyUp && WParam != KeyDown) || Count(W) == 0) { O.Answered = false; break; }
				const int Row = std::clamp(W.ListCaret + (WParam == KeyUp ? -1 : 1), 0, Count(W) - 1);
				if (Row == W.ListCaret) break;
				if (!(W.Style & LBS_MULTIPLESEL) || (W.Style & LBS_EXTENDEDSEL)) SelectOnly(W, Row);
				W.ListCaret = Row;
				ScrollIntoView(W, Row);
				W.Invalid = true;
				if (Notifies) O.Notify = LBN_SELCHANGE;
				break;
			}
			case WM_SETFOCUS:
			case WM_KILLFOCUS:
				O.Notify = Message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS;
				W.Invalid = true;
				O.Answered = false;
				break;
			case WM_PAINT:
				O.Paint = IsOwnerDrawn(W);
				O.Answered = O.Paint;
				break;
			default: O.Answered = false; break;
			}
			return O;
		}

		// Sends the parent a draw request for every row shown, into a fresh bitmap of the client area.
		void PaintRows(HWND Handle)
		{
			std::vector<DRAWITEMSTRUCT> Requests;
			HWND Parent = nullptr;
			{
				State& S = Model();
				std::lock_guard<std::mutex> Guard(S.Lock);
				Window* W = Find(S, Handle);
				if (!W) return;
				W->Invalid = false;
				const int Width = ClientWidth(*W), Height = ClientHeight(*W);
				if (W->Surface) DeleteObject(W->Surface);
				W->Surface = CreateDIBitmap(std::max(Width, 1), std::max(Height, 1), nullptr);
				if (!W->Surface) return;
				FillBitmapRect(W->Surface, 0, 0, Width, Height, 0xFFFFFFFFu);
				Parent = W->Parent;
				const bool Focused = QueueOf(S, W->Thread) && QueueOf(S, W->Thread)->Focus == Handle;
				const UINT Disabled = (W->Style & WS_DISABLED) ? static_cast<UINT>(ODS_DISABLED) : 0u;
				DRAWITEMSTRUCT Base{ODT_LISTBOX, static_cast<UINT>(W->Id), 0, ODA_DRAWENTIRE, Disabled, Handle, W->Surface, RECT{}, 0};
				int Top = 0;
				for (int i = W->ListTop; i < Count(*W) && Top < Height; ++i)
				{
					DRAWITEMSTRUCT Row = Base;
					const Entry& E = W->ListItems[static_cast<size_t>(i)];
					Row.itemID = static_cast<UINT>(i);
					Row.itemData = static_cast<uintptr_t>(E.Data);
					Row.itemState |= (E.Selected ? static_cast<UINT>(ODS_SELECTED) : 0u) | (Focused && i == W->ListCaret ? static_cast<UINT>(ODS_FOCUS) : 0u);
					Row.rcItem = RECT{0, Top, Width, Top + RowHeight(*W, i)};
					Top = Row.rcItem.bottom;
					Requests.push_back(Row);
				}
				// An empty list that has the focus still shows where the caret is.
				if (W->ListItems.empty() && Focused)
				{
					DRAWITEMSTRUCT Caret = Base;
					Caret.itemID = static_cast<UINT>(-1);
					Caret.itemAction = ODA_FOCUS;
					Caret.itemState |= ODS_FOCUS;
					Caret.rcItem = RECT{0, 0, Width, W->ListItemHeight};
					Requests.push_back(Caret);
				}
			}
			if (!Parent) return;
			for (DRAWITEMSTRUCT& Row : Requests)
				SendMessage(Parent, WM_DRAWITEM, static_cast<WPARAM>(Row.CtlID), reinterpret_cast<LPARAM>(&Row));
		}

		// Asks the parent the height of a new row of a variable-height list.
		void MeasureRow(HWND Handle, int Row)
		{
			HWND Parent = nullptr;
			MEASUREITEMSTRUCT Measure{};
			{
				State& S = Model();
				std::lock_guard<std::mutex> Guard(S.Lock);
				Window* W = Find(S, Handle);
				if (!W || !(W->Style & LBS_OWNERDRAWVARIABLE) || !InRange(*W, Row)) return;
				Parent = W->Parent;
				Measure = MEASUREITEMSTRUCT{ODT_LISTBOX, static_cast<UINT>(W->Id), static_cast<UINT>(Row), static_cast<UINT>(ClientWidth(*W)),
					static_cast<UINT>(W->ListItemHeight), static_cast<uintptr_t>(W->ListItems[static_cast<size_t>(Row)].Data)};
			}
			if (!Parent) return;
			SendMessage(Parent, WM_MEASUREITEM, static_cast<WPARAM>(Measure.CtlID), reinterpret_cast<LPARAM>(&Measure));
			State& S = Model();
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Handle);
			// The parent may have changed the list meanwhile: the row must still be the one measured.
			if (W && InRange(*W, Row) && static_cast<uintptr_t>(W->ListItems[static_cast<size_t>(Row)].Data) == Measure.itemData)
				W->ListItems[static_cast<size_t>(Row)].Height = static_cast<int>(std::clamp<UINT>(Measure.itemHeight, 1, 255));
		}
	}

	LRESULT ListBoxProc(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam)
	{
		Outcome O;
		HWND Parent = nullptr;
		int Id = 0;
		{
			State& S = Model();
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Handle);
			if (!W) return 0;
			O = Answer(*W, Message, WParam, LParam);
			Parent = W->Parent;
			Id = static_cast<int>(W->Id);
		}
		if (O.MeasureRow >= 0) MeasureRow(Handle, O.MeasureRow);
		if (O.TakeFocus) SetFocus(Handle);
		if (O.Notify && Parent)
			SendMessage(Parent, WM_COMMAND, MakeWParam(static_cast<uint32_t>(Id), static_cast<uint32_t>(O.Notify)), reinterpret_cast<LPARAM>(Handle));
		if (O.Paint) PaintRows(Handle);
		if (O.Answered) return O.Result;
		return DefWindowProc(Handle, Message, WParam, LParam);
	}
}

namespace plat
{
	HBITMAP GetPaintedSurface(HWND Window)
	{
		wm::State& S = wm::Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		wm::Window* W = wm::Find(S, Window);
		return W ? W->Surface : nullptr;
	}
}
