// Windows of the in-process model: the handle table, window classes,
// creation and destruction, the default procedure, window data, text,
// placement, focus, painting state and properties.
#include "WindowsModel.h"

#include <algorithm>
#include <cstring>

namespace plat::wm
{
	// The state is created on first use and is never deleted, so a call made while other statics
	// are being destroyed at exit still finds it alive.
	State& Model()
	{
		static State* S = new State();
		return *S;
	}

	// Makes the lookup key for class, property and registered message names. A to Z are lowered
	// and other characters are kept, so "BUTTON" and "Button" share one key; null gives an empty
	// string.
	std::u16string Fold(const char16_t* Name)
	{
		std::u16string Out;
		for (const char16_t* P = Name ? Name : u""; *P; ++P)
			Out += (*P >= 'A' && *P <= 'Z') ? static_cast<char16_t>(*P - 'A' + 'a') : *P;
		return Out;
	}

	// Turns a handle into its table entry, or null when it is stale. The low 16 bits hold the slot
	// number counted from one and the next 16 the generation: 0x00030005 is entry 4 in generation
	// 3. The caller holds S.Lock and must not use the pointer after releasing it, since the entry
	// can then be freed and reused.
	Window* Find(State& S, HWND Handle)
	{
		const uintptr_t Value = reinterpret_cast<uintptr_t>(Handle);
		if (!Value || Value > 0xFFFFFFFFu) return nullptr;
		const uint32_t Slot = static_cast<uint32_t>(Value & 0xFFFF);
		const uint32_t Generation = static_cast<uint32_t>(Value >> 16);
		if (Slot == 0 || Slot > S.Windows.size()) return nullptr;
		Window& W = S.Windows[Slot - 1];
		// The handle carries 16 bits of generation, so just those are compared. A slot that was
		// freed and taken again has a new generation, which makes handles to its former window
		// fail here.
		if (!W.InUse || (W.Generation & 0xFFFF) != Generation) return nullptr;
		return &W;
	}

	// Runs the window's own procedure on the calling thread. A handle that names no window gives
	// 0.
	LRESULT CallProcedure(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam)
	{
		WNDPROC Proc = nullptr;
		{
			State& S = Model();
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Handle);
			if (!W) return 0;
			// The procedure is copied here and called after the guard ends, because procedures
			// take the same non-recursive mutex and would deadlock under it.
			Proc = W->Proc;
		}
		return Proc ? Proc(Handle, Message, WParam, LParam) : DefWindowProc(Handle, Message, WParam, LParam);
	}

	namespace
	{
		// Both image messages return the image held before the call, so a set hands the former one
		// back to the sender. Other image types fall through to the default procedure.
		LRESULT StaticProc(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam)
		{
			if ((Message == STM_SETIMAGE || Message == STM_GETIMAGE) && WParam == IMAGE_BITMAP)
			{
				State& S = Model();
				std::lock_guard<std::mutex> Guard(S.Lock);
				Window* W = Find(S, Handle);
				if (!W) return 0;
				void* Old = W->Image;
				if (Message == STM_SETIMAGE)
				{
					W->Image = reinterpret_cast<void*>(LParam);
					W->Invalid = true;
				}
				return reinterpret_cast<LRESULT>(Old);
			}
			return DefWindowProc(Handle, Message, WParam, LParam);
		}

		LRESULT ButtonProc(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam)
		{
			if (Message == BM_SETIMAGE && WParam == IMAGE_BITMAP)
			{
				State& S = Model();
				std::lock_guard<std::mutex> Guard(S.Lock);
				Window* W = Find(S, Handle);
				if (!W) return 0;
				void* Old = W->Image;
				W->Image = reinterpret_cast<void*>(LParam);
				return reinterpret_cast<LRESULT>(Old);
			}
			if (Message == BM_GETCHECK || Message == BM_SETCHECK)
			{
				State& S = Model();
				std::lock_guard<std::mutex> Guard(S.Lock);
				Window* W = Find(S, Handle);
				if (!W) return 0;
				if (Message == BM_SETCHECK) W->Check = WParam;
				return Message == BM_GETCHECK ? static_cast<LRESULT>(W->Check) : 0;
			}
			return DefWindowProc(Handle, Message, WParam, LParam);
		}

		// The caller holds the lock. An entry with the same folded name would be replaced, unlike
		// in RegisterClass, which refuses duplicates.
		void AddClass(State& S, const char16_t* Name, WNDPROC Proc, UINT Style)
		{
			ClassInfo Info;
			Info.Name = Name;
			Info.Class.lpfnWndProc = Proc;
			Info.Class.style = Style;
			Info.Atom = S.NextAtom++;
			S.Classes[Fold(Name)] = Info;
		}

		// Returns a slot to the free list. The caller holds the lock and has checked the handle
		// with Find, as nothing is checked again here.
		void FreeSlot(State& S, HWND Handle)
		{
			const uint32_t Slot = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Handle) & 0xFFFF) - 1;
			Window& W = S.Windows[Slot];
			// The surface has to go before the entry is reset, which would lose the pointer to it.
			if (W.Surface) DeleteObject(W.Surface);
			uint32_t Generation = W.Generation + 1;
			// Keeps the handle's generation half from being zero: after 0xFFFF the sum is 0x10000,
			// whose low half is 0, so counting restarts at 1.
			if ((Generation & 0xFFFF) == 0) Generation = 1;
			W = Window();
			// The reset above wiped the generation, so the new one is put back for the slot's next
			// window.
			W.Generation = Generation;
			S.FreeSlots.push_back(Slot);
		}

		std::shared_ptr<Queue> QueueOfWindow(State& S, HWND Handle)
		{
			Window* W = Find(S, Handle);
			return W ? QueueOf(S, W->Thread) : nullptr;
		}

		// Packs two numbers into the low and high halves of a message parameter. Each is cut to 16
		// bits, so (-5, 10) becomes 0x000AFFFB and the receiver must sign-extend each half to get
		// -5 back.
		LPARAM PackPoint(int A, int B)
		{
			return static_cast<LPARAM>((static_cast<uint32_t>(A) & 0xFFFF) | ((static_cast<uint32_t>(B) & 0xFFFF) << 16));
		}
	}

	// Called under the lock before class lookups and registrations, so the system classes exist at
	// first use and RegisterClass finds their names taken.
	void RegisterSystemClasses(State& S)
	{
		// The flag, not the table, decides: a system class removed by UnregisterClass is not added
		// again while the flag is set.
		if (S.SystemClassesRegistered) return;
		S.SystemClassesRegistered = true;
		AddClass(S, u"STATIC", StaticProc, 0);
		AddClass(S, u"BUTTON", ButtonProc, CS_DBLCLKS);
		AddClass(S, u"EDIT", EditControlProc, CS_DBLCLKS);
		AddClass(S, u"RICHEDIT", RichEditProc, CS_DBLCLKS);
		AddClass(S, u"LISTBOX", ListBoxProc, CS_DBLCLKS);
		// Classes given DefWindowProc can be created and keep text, font and paint state, but
		// their control-specific messages just return 0.
		AddClass(S, u"COMBOBOX", DefWindowProc, CS_DBLCLKS);
		AddClass(S, u"msctls_trackbar32", DefWindowProc, 0);
		AddClass(S, u"msctls_progress32", DefWindowProc, 0);
		AddClass(S, u"SCROLLBAR", DefWindowProc, CS_DBLCLKS);
		AddClass(S, u"SysTabControl32", TabControlProc, CS_DBLCLKS);
		AddClass(S, u"SysListView32", DefWindowProc, CS_DBLCLKS);
		AddClass(S, u"SysTreeView32", DefWindowProc, CS_DBLCLKS);
		AddClass(S, u"tooltips_class32", DefWindowProc, CS_DBLCLKS);
		AddClass(S, DialogClassName, DefDlgProc, CS_DBLCLKS);
	}
}

namespace plat
{
	using namespace wm;

	// CreateWindowEx compares a window's class with this name to mark it as a dialog, which opens
	// the DWLP_ values in GetWindowLongPtr and SetWindowLongPtr.
	const char16_t* const DialogClassName = u"#32770";

	// Returns the new class's atom, or 0 for a missing or empty name, a name already taken in any
	// letter case, or when the atoms run out.
	ATOM RegisterClass(const WNDCLASS* Class)
	{
		if (!Class || !Class->lpszClassName || !Class->lpszClassName[0]) return 0;
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		RegisterSystemClasses(S);
		const std::u16string Key = Fold(Class->lpszClassName);
		if (S.Classes.count(Key) || S.NextAtom == 0xFFFF) return 0;
		ClassInfo Info;
		Info.Class = *Class;
		Info.Name = Class->lpszClassName;
		Info.MenuName = Class->lpszMenuName ? Class->lpszMenuName : u"";
		// The size is bounded because every window of the class allocates this many bytes: -1
		// becomes 0 and 10000 becomes 4096.
		Info.Class.cbWndExtra = std::clamp(Class->cbWndExtra, 0, 4096);
		Info.Atom = S.NextAtom++;
		ClassInfo& Stored = S.Classes[Key] = Info;
		// The copied structure still points at the caller's strings, which may not outlive the
		// call. The pointers are set on the stored entry, since the strings in the local Info are
		// gone on return.
		Stored.Class.lpszClassName = Stored.Name.c_str();
		Stored.Class.lpszMenuName = Stored.MenuName.c_str();
		return Stored.Atom;
	}

	// Fails while a live window uses the class or when the name is unknown. Windows store the
	// folded name, so it compares directly with the key.
	bool UnregisterClass(const char16_t* ClassName, HINSTANCE)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		const std::u16string Key = Fold(ClassName);
		for (const Window& W : S.Windows)
			if (W.InUse && W.ClassName == Key) return false;
		return S.Classes.erase(Key) != 0;
	}

	// Out may be null to ask just whether the class exists. For classes made by RegisterClass the
	// name pointers refer to the table's strings and hold until the class is unregistered.
	bool GetClassInfo(HINSTANCE, const char16_t* ClassName, WNDCLASS* Out)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		RegisterSystemClasses(S);
		auto It = S.Classes.find(Fold(ClassName));
		if (It == S.Classes.end()) return false;
		if (Out) *Out = It->second.Class;
		return true;
	}

	// Gives the same number for the same name in any letter case, so separate callers can agree on
	// a message. Zero means an empty name or that the numbers up to 0xFFFF are used up.
	UINT RegisterWindowMessage(const char16_t* Name)
	{
		if (!Name || !Name[0]) return 0;
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		const std::u16string Key = Fold(Name);
		auto It = S.RegisteredMessages.find(Key);
		if (It != S.RegisteredMessages.end()) return It->second;
		if (S.NextRegisteredMessage > 0xFFFF) return 0;
		return S.RegisteredMessages[Key] = S.NextRegisteredMessage++;
	}

	// Fills a table entry under the lock, then sends WM_NCCREATE and WM_CREATE with the lock
	// released, as the handlers call back into these functions. Either message can cancel the
	// creation, and the result is then null.
	HWND CreateWindowEx(uint32_t ExStyle, const char16_t* ClassName, const char16_t* WindowName,
		uint32_t Style, int X, int Y, int Width, int Height, HWND Parent, intptr_t MenuOrId,
		HINSTANCE Instance, void* Param)
	{
		State& S = Model();
		HWND Handle = nullptr;
		CREATESTRUCT Create{};
		{
			std::lock_guard<std::mutex> Guard(S.Lock);
			RegisterSystemClasses(S);
			auto It = S.Classes.find(Fold(ClassName));
			if (It == S.Classes.end()) return nullptr;
			// The class and parent are checked before a slot is taken, so these failures leave
			// nothing to undo.
			if (Parent && !Find(S, Parent)) return nullptr;
			if ((Style & WS_CHILD) && !Parent) return nullptr;
			uint32_t Slot;
			if (!S.FreeSlots.empty())
			{
				Slot = S.FreeSlots.back();
				S.FreeSlots.pop_back();
			}
			else
			{
				// The slot number plus one has to fit in the handle's low 16 bits, which limits
				// the size of the table.
				if (S.Windows.size() >= 0xFFFE) return nullptr;
				S.Windows.push_back(Window());
				S.Windows.back().Generation = 1;
				Slot = static_cast<uint32_t>(S.Windows.size() - 1);
			}
			Window& W = S.Windows[Slot];
			W.InUse = true;
			W.Thread = GetCurrentThreadId();
			W.ClassName = It->first;
			W.Proc = It->second.Class.lpfnWndProc;
			W.Instance = Instance;
			W.Style = Style;
			W.ExStyle = ExStyle;
			W.Topmost = (ExStyle & WS_EX_TOPMOST) != 0;
			W.Parent = Parent;
			// For a child the argument is its control id. For other windows the id stays 0 and the
			// argument is just passed on in the creation data.
			W.Id = (Style & WS_CHILD) ? MenuOrId : 0;
			W.Text = WindowName ? WindowName : u"";
			// A default X also sets Y to 0, and a default width also sets the height, whatever was
			// passed for the second value.
			if (X == CW_USEDEFAULT) X = 0, Y = 0;
			if (Width == CW_USEDEFAULT) Width = 640, Height = 480;
			W.Rect = RECT{X, Y, X + std::max(Width, 0), Y + std::max(Height, 0)};
			W.Extra.assign(static_cast<size_t>(It->second.Class.cbWndExtra), 0);
			W.IsDialog = W.ClassName == Fold(DialogClassName);
			W.Invalid = (Style & WS_VISIBLE) != 0;
			// Slots are reused, so their order says nothing about age; GetChildWindows sorts by
			// this number instead.
			W.Sequence = ++S.CreatedWindows;
			Handle = HandleOf(S, Slot);
			CurrentQueue(S);
			// The fields run height before width and Y before X. Defaults are already filled in at
			// this point.
			Create = CREATESTRUCT{Param, Instance, MenuOrId, Parent, Height, Width, Y, X, Style,
				WindowName, It->second.Name.c_str(), ExStyle};
		}
		// A zero result frees the slot directly, without WM_DESTROY or WM_NCDESTROY.
		if (CallProcedure(Handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&Create)) == 0)
		{
			std::lock_guard<std::mutex> Guard(S.Lock);
			// The handler may have destroyed the window already, so the handle is looked up again
			// before its slot is freed.
			if (Find(S, Handle)) FreeSlot(S, Handle);
			return nullptr;
		}
		// After WM_NCCREATE succeeded, a refusal goes through the full destruction, so the
		// procedure gets its closing messages.
		if (CallProcedure(Handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&Create)) == -1)
		{
			DestroyWindow(Handle);
			return nullptr;
		}
		// A handler may have destroyed the window without returning a failure code; the caller
		// then gets null, not a dead handle.
		return IsWindow(Handle) ? Handle : nullptr;
	}

	// Sends WM_DESTROY, destroys the children, sends WM_NCDESTROY, then removes timers and frees
	// the slot. The handle stays valid until that last step, so handlers can still read the
	// window's data. Calls from a thread other than the window's own fail.
	bool DestroyWindow(HWND Handle)
	{
		State& S = Model();
		{
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Handle);
			if (!W || W->Thread != GetCurrentThreadId()) return false;
			// A handler calling DestroyWindow on the same window ends here, which stops endless
			// recursion and repeated messages.
			if (W->Destroying) return true;
			W->Destroying = true;
			W->Style &= ~WS_VISIBLE;
			if (auto Q = QueueOf(S, W->Thread))
				if (Q->Focus == Handle) Q->Focus = nullptr;
		}
		CallProcedure(Handle, WM_DESTROY, 0, 0);
		// Children are gathered after WM_DESTROY, so changes made by its handler count. They are
		// copied to a list because each destruction takes the lock and alters the table.
		std::vector<HWND> Children;
		{
			std::lock_guard<std::mutex> Guard(S.Lock);
			for (uint32_t i = 0; i < S.Windows.size(); ++i)
				if (S.Windows[i].InUse && S.Windows[i].Parent == Handle) Children.push_back(HandleOf(S, i));
		}
		for (HWND Child : Children) DestroyWindow(Child);
		CallProcedure(Handle, WM_NCDESTROY, 0, 0);
		std::lock_guard<std::mutex> Guard(S.Lock);
		RemoveWindowTimers(S, Handle);
		if (Find(S, Handle)) FreeSlot(S, Handle);
		return true;
	}

	bool IsWindow(HWND Handle)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		return Find(S, Handle) != nullptr;
	}

	ThreadId GetWindowThreadId(HWND Handle)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		Window* W = Find(S, Handle);
		return W ? W->Thread : 0;
	}

	HWND GetParent(HWND Handle)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		Window* W = Find(S, Handle);
		// The stored parent is looked up as well, because SetWindowLongPtr can store a handle
		// unchecked and a parent can go away first.
		return W && Find(S, W->Parent) ? W->Parent : nullptr;
	}

	// Climbs the parent links, so a grandchild is found on the second step. The climb ends with
	// false at a window without WS_CHILD, and a window is not its own child.
	bool IsChild(HWND Parent, HWND Handle)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		// SetWindowLongPtr can link parents in a circle; the depth limit, larger than the table
		// can grow, ends such a walk.
		for (int Depth = 0; Depth < 0x10000; ++Depth)
		{
			Window* W = Find(S, Handle);
			if (!W || !(W->Style & WS_CHILD)) return false;
			if (W->Parent == Parent) return true;
			Handle = W->Parent;
		}
		return false;
	}

	// Looks at direct children only. If several share an id, the one in the lowest slot wins,
	// which need not be the oldest.
	HWND GetDlgItem(HWND Dialog, int Id)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		if (!Find(S, Dialog)) return nullptr;
		for (uint32_t i = 0; i < S.Windows.size(); ++i)
		{
			const Window& W = S.Windows[i];
			if (W.InUse && W.Parent == Dialog && (W.Style & WS_CHILD) && W.Id == Id) return HandleOf(S, i);
		}
		return nullptr;
	}

	// Returns how many handles were written, at most Max, not how many children exist. Windows
	// with this parent but without WS_CHILD are included, unlike in GetDlgItem.
	int GetChildWindows(HWND Parent, HWND* Out, int Max)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		if (!Find(S, Parent) || !Out) return 0;
		// Children in the order they were made (their Z order here), whichever slots they took.
		std::vector<uint32_t> Slots;
		for (uint32_t i = 0; i < S.Windows.size(); ++i)
			if (S.Windows[i].InUse && S.Windows[i].Parent == Parent) Slots.push_back(i);
		std::sort(Slots.begin(), Slots.end(), [&](uint32_t A, uint32_t B) { return S.Windows[A].Sequence < S.Windows[B].Sequence; });
		int Count = 0;
		for (uint32_t i : Slots)
		{
			if (Count >= Max) break;
			Out[Count++] = HandleOf(S, i);
		}
		return Count;
	}

	int GetDlgCtrlID(HWND Handle)
	{
		return static_cast<int>(GetWindowLongPtr(Handle, GWLP_ID));
	}

	// Calls the given procedure directly, so a replacement procedure can pass messages on to the
	// one SetWindowLongPtr returned. A null procedure gives 0, not the default handling.
	LRESULT CallWindowProc(WNDPROC Proc, HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam)
	{
		return Proc ? Proc(Handle, Message, WParam, LParam) : 0;
	}

	// Works in two stages: messages that need no window data are answered before the lock is
	// taken, the rest under it.
	LRESULT DefWindowProc(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam)
	{
		State& S = Model();
		switch (Message)
		{
		case WM_NCCREATE:
			return 1;
		case WM_CLOSE:
			// This has to run before the guard below, since DestroyWindow takes the lock itself
			// and sends messages.
			DestroyWindow(Handle);
			return 0;
		case WM_ERASEBKGND:
			return 1;
		default:
			break;
		}
		std::lock_guard<std::mutex> Guard(S.Lock);
		Window* W = Find(S, Handle);
		if (!W) return 0;
		switch (Message)
		{
		case WM_SETTEXT:
			W->Text = LParam ? reinterpret_cast<const char16_t*>(LParam) : u"";
			return 1;
		case WM_GETTEXT:
		{
			char16_t* Buffer = reinterpret_cast<char16_t*>(LParam);
			if (!Buffer || WParam == 0) return 0;
			// WParam counts the terminator too: with "Hello" and a size of 4, "Hel" and a zero are
			// written and 3 is returned.
			const size_t Count = std::min<size_t>(W->Text.size(), WParam - 1);
			std::copy_n(W->Text.data(), Count, Buffer);
			Buffer[Count] = 0;
			return static_cast<LRESULT>(Count);
		}
		case WM_GETTEXTLENGTH:
			return static_cast<LRESULT>(W->Text.size());
		case WM_PAINT:
			// Painting by default just clears the mark, so NeedsPaint reports false until the
			// window is invalidated again.
			W->Invalid = false;
			return 0;
		case WM_SETFONT:
			W->Font = reinterpret_cast<void*>(WParam);
			return 0;
		case WM_GETFONT:
			return reinterpret_cast<LRESULT>(W->Font);
		default:
			return 0;
		}
	}

	LONG_PTR GetWindowLongPtr(HWND Handle, int Index)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		Window* W = Find(S, Handle);
		if (!W) return 0;
		// The dialog indexes are tested first because they are not negative and would otherwise be
		// read as offsets into the extra bytes, as they are for windows that are not dialogs.
		if (W->IsDialog && Index == DWLP_MSGRESULT) return W->DialogResultSlot;
		if (W->IsDialog && Index == DWLP_DLGPROC) return reinterpret_cast<LONG_PTR>(W->DialogProc);
		if (W->IsDialog && Index == DWLP_USER) return W->DialogUser;
		switch (Index)
		{
		case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(W->Proc);
		case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(W->Instance);
		case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(W->Parent);
		case GWLP_ID: return W->Id;
		case GWL_STYLE: return static_cast<LONG_PTR>(W->Style);
		case GWL_EXSTYLE: return static_cast<LONG_PTR>(W->ExStyle);
		case GWLP_USERDATA: return W->UserData;
		default: break;
		}
		// The whole value must fit: with 16 extra bytes and an 8-byte value, offset 8 is accepted
		// and 9 is refused. Negative indexes are ruled out before the cast, which would make them
		// huge.
		if (Index < 0 || static_cast<size_t>(Index) + sizeof(LONG_PTR) > W->Extra.size()) return 0;
		LONG_PTR Value;
		// Copied bytewise because the offset need not be aligned for a LONG_PTR.
		std::memcpy(&Value, W->Extra.data() + Index, sizeof(Value));
		return Value;
	}

	// Returns the former value, so 0 can mean either a failure or a former value of 0. No message
	// is sent, even when the style changes.
	LONG_PTR SetWindowLongPtr(HWND Handle, int Index, LONG_PTR Value)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		Window* W = Find(S, Handle);
		if (!W) return 0;
		LONG_PTR Old = 0;
		if (W->IsDialog && (Index == DWLP_MSGRESULT || Index == DWLP_DLGPROC || Index == DWLP_USER))
		{
			if (Index == DWLP_MSGRESULT) Old = W->DialogResultSlot, W->DialogResultSlot = Value;
			else if (Index == DWLP_USER) Old = W->DialogUser, W->DialogUser = Value;
			else Old = reinterpret_cast<LONG_PTR>(W->DialogProc), W->DialogProc = reinterpret_cast<DLGPROC>(Value);
			return Old;
		}
		switch (Index)
		{
		case GWLP_WNDPROC: Old = reinterpret_cast<LONG_PTR>(W->Proc); W->Proc = reinterpret_cast<WNDPROC>(Value); return Old;
		case GWLP_HINSTANCE: Old = reinterpret_cast<LONG_PTR>(W->Instance); W->Instance = reinterpret_cast<HINSTANCE>(Value); return Old;
		case GWLP_HWNDPARENT: Old = reinterpret_cast<LONG_PTR>(W->Parent); W->Parent = reinterpret_cast<HWND>(Value); return Old;
		case GWLP_ID: Old = W->Id; W->Id = Value; return Old;
		case GWL_STYLE: Old = static_cast<LONG_PTR>(W->Style); W->Style = static_cast<uint32_t>(Value); return Old;
		case GWL_EXSTYLE:
			Old = static_cast<LONG_PTR>(W->ExStyle);
			W->ExStyle = static_cast<uint32_t>(Value);
			// Topmost mirrors the style bit, so both change together here; SetWindowPos keeps them
			// in step the other way round.
			W->Topmost = (W->ExStyle & WS_EX_TOPMOST) != 0;
			return Old;
		case GWLP_USERDATA: Old = W->UserData; W->UserData = Value; return Old;
		default: break;
		}
		if (Index < 0 || static_cast<size_t>(Index) + sizeof(LONG_PTR) > W->Extra.size()) return 0;
		std::memcpy(&Old, W->Extra.data() + Index, sizeof(Old));
		std::memcpy(W->Extra.data() + Index, &Value, sizeof(Value));
		return Old;
	}

	bool SetWindowText(HWND Handle, const char16_t* Text)
	{
		return IsWindow(Handle) && SendMessage(Handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text)) != 0;
	}

	int GetWindowText(HWND Handle, char16_t* Buffer, int Count)
	{
		if (!Buffer || Count <= 0) return 0;
		// Leaves the caller an empty string if the window is gone or its procedure writes nothing.
		Buffer[0] = 0;
		return static_cast<int>(SendMessage(Handle, WM_GETTEXT, static_cast<WPARAM>(Count), reinterpret_cast<LPARAM>(Buffer)));
	}

	int GetWindowTextLength(HWND Handle)
	{
		return static_cast<int>(SendMessage(Handle, WM_GETTEXTLENGTH, 0, 0));
	}

	// Returns whether the window was visible before, not whether the call worked. Any command
	// other than SW_HIDE shows it.
	bool ShowWindow(HWND Handle, int Command)
	{
		State& S = Model();
		bool Was, Now;
		{
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Handle);
			if (!W) return false;
			Was = (W->Style & WS_VISIBLE) != 0;
			Now = Command != SW_HIDE;
			if (Now) W->Style |= WS_VISIBLE;
			else W->Style &= ~WS_VISIBLE;
			if (Now && !Was) W->Invalid = true;
			// Wakes waiters on the owning thread's queue, so they can look at the window's state
			// again.
			if (auto Q = QueueOf(S, W->Thread)) Q->Wake.notify_all();
		}
		if (Was != Now) SendMessage(Handle, WM_SHOWWINDOW, Now ? 1 : 0, 0);
		return Was;
	}

	// Reads the window's own style bit; a hidden parent does not make its child count as hidden
	// here.
	bool IsWindowVisible(HWND Handle)
	{
		return (GetWindowLongPtr(Handle, GWL_STYLE) & WS_VISIBLE) != 0;
	}

	bool IsTopmost(HWND Handle)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		Window* W = Find(S, Handle);
		return W && W->Topmost;
	}

	bool EnableWindow(HWND Handle, bool Enable)
	{
		bool WasDisabled;
		{
			State& S = Model();
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Handle);
			if (!W) return false;
			WasDisabled = (W->Style & WS_DISABLED) != 0;
			if (Enable) W->Style &= ~WS_DISABLED;
			else W->Style |= WS_DISABLED;
		}
		// Equal values mean a change: a window that was disabled and is now enabled gives true on
		// both sides. Enabling an enabled window gives false and true, and sends nothing.
		if (WasDisabled == Enable) SendMessage(Handle, WM_ENABLE, Enable ? 1 : 0, 0);
		return WasDisabled;
	}

	bool IsWindowEnabled(HWND Handle)
	{
		// The existence check is needed because a dead handle reads as style 0, which would look
		// enabled.
		return IsWindow(Handle) && !(GetWindowLongPtr(Handle, GWL_STYLE) & WS_DISABLED);
	}

	// Updates the stored rectangle under the lock, then sends WM_MOVE and WM_SIZE for what really
	// changed, so repeating the same placement sends neither.
	bool SetWindowPos(HWND Handle, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags)
	{
		State& S = Model();
		bool Moved = false, Sized = false;
		RECT NewRect;
		{
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Handle);
			if (!W) return false;
			if (!(Flags & SWP_NOZORDER))
			{
				// Only these two special values have an effect; another InsertAfter leaves the
				// topmost state as it was and orders nothing.
				if (InsertAfter == HWND_TOPMOST) W->Topmost = true;
				else if (InsertAfter == HWND_NOTOPMOST) W->Topmost = false;
				if (W->Topmost) W->ExStyle |= WS_EX_TOPMOST;
				else W->ExStyle &= ~WS_EX_TOPMOST;
			}
			NewRect = W->Rect;
			if (!(Flags & SWP_NOMOVE))
			{
				// Right and bottom shift before left and top are overwritten, which keeps the
				// size: moving left from 10 to 30 takes right from 110 to 130.
				NewRect.right += X - NewRect.left;
				NewRect.bottom += Y - NewRect.top;
				NewRect.left = X;
				NewRect.top = Y;
			}
			if (!(Flags & SWP_NOSIZE))
			{
				// Sizing comes after moving because it measures from the new left and top.
				NewRect.right = NewRect.left + std::max(Width, 0);
				NewRect.bottom = NewRect.top + std::max(Height, 0);
			}
			Moved = NewRect.left != W->Rect.left || NewRect.top != W->Rect.top;
			Sized = (NewRect.right - NewRect.left) != (W->Rect.right - W->Rect.left) || (NewRect.bottom - NewRect.top) != (W->Rect.bottom - W->Rect.top);
			W->Rect = NewRect;
		}
		if (Flags & SWP_SHOWWINDOW) ShowWindow(Handle, SW_SHOW);
		if (Flags & SWP_HIDEWINDOW) ShowWindow(Handle, SW_HIDE);
		if (Moved) SendMessage(Handle, WM_MOVE, 0, PackPoint(NewRect.left, NewRect.top));
		if (Sized) SendMessage(Handle, WM_SIZE, 0, PackPoint(NewRect.right - NewRect.left, NewRect.bottom - NewRect.top));
		return true;
	}

	bool MoveWindow(HWND Handle, int X, int Y, int Width, int Height, bool Repaint)
	{
		if (!SetWindowPos(Handle, nullptr, X, Y, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE)) return false;
		if (Repaint) InvalidateRect(Handle, nullptr, true);
		return true;
	}

	bool GetWindowRect(HWND Handle, RECT* Rect)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		Window* W = Find(S, Handle);
		if (!W || !Rect) return false;
		*Rect = W->Rect;
		return true;
	}

	// The model has no borders, so the client area is the whole window moved to the origin: {100,
	// 50, 300, 150} gives {0, 0, 200, 100}.
	bool GetClientRect(HWND Handle, RECT* Rect)
	{
		RECT Outer;
		if (!Rect || !GetWindowRect(Handle, &Outer)) return false;
		*Rect = RECT{0, 0, Outer.right - Outer.left, Outer.bottom - Outer.top};
		return true;
	}

	// Focus belongs to the calling thread's queue, so a window of another thread is refused with
	// null. A null handle clears the focus.
	HWND SetFocus(HWND Handle)
	{
		State& S = Model();
		HWND Old;
		{
			std::lock_guard<std::mutex> Guard(S.Lock);
			if (Handle)
			{
				Window* W = Find(S, Handle);
				if (!W || W->Thread != GetCurrentThreadId()) return nullptr;
			}
			std::shared_ptr<Queue> Q = CurrentQueue(S);
			Old = Q->Focus;
			if (Old == Handle) return Old;
			// Stored before the messages go out, so a handler that calls GetFocus already sees the
			// new window.
			Q->Focus = Handle;
		}
		if (Old) SendMessage(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Handle), 0);
		if (Handle) SendMessage(Handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(Old), 0);
		return Old;
	}

	HWND GetFocus()
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		std::shared_ptr<Queue> Q = CurrentQueue(S);
		// Drops a focus handle whose window no longer exists, so callers do not receive it.
		if (Q->Focus && !Find(S, Q->Focus)) Q->Focus = nullptr;
		return Q->Focus;
	}

	// Capture is one value for the whole model, not one per thread. Null releases it, and a dead
	// handle leaves the present capture in place.
	HWND SetCapture(HWND Handle)
	{
		State& S = Model();
		HWND Old;
		{
			std::lock_guard<std::mutex> Guard(S.Lock);
			if (S.Capture && !Find(S, S.Capture)) S.Capture = nullptr;
			if (Handle && !Find(S, Handle)) return nullptr;
			Old = S.Capture;
			S.Capture = Handle;
		}
		if (Old && Old != Handle) SendMessage(Old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(Handle));
		return Old;
	}

	bool ReleaseCapture()
	{
		SetCapture(nullptr);
		return true;
	}

	HWND GetCapture()
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		if (S.Capture && !Find(S, S.Capture)) S.Capture = nullptr;
		return S.Capture;
	}

	void SetCursorResource(HINSTANCE, int ResourceId)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		S.CursorResource = ResourceId;
	}

	int GetCursorResource()
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		return S.CursorResource;
	}

	void* GetDefaultGuiFont()
	{
		// The address serves as a fixed, non-null font handle, the same on each call; there is no
		// font data behind it.
		static int Font;
		return &Font;
	}

	// The rectangle and erase arguments are ignored: the window as a whole is marked, and its
	// thread's queue is woken.
	bool InvalidateRect(HWND Handle, const RECT*, bool)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		Window* W = Find(S, Handle);
		if (!W) return false;
		W->Invalid = true;
		if (auto Q = QueueOfWindow(S, Handle)) Q->Wake.notify_all();
		return true;
	}

	bool ValidateRect(HWND Handle, const RECT*)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		Window* W = Find(S, Handle);
		if (!W) return false;
		W->Invalid = false;
		return true;
	}

	bool NeedsPaint(HWND Handle)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		Window* W = Find(S, Handle);
		return W && W->Invalid;
	}

	bool UpdateWindow(HWND Handle)
	{
		bool Paint;
		{
			State& S = Model();
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Handle);
			if (!W) return false;
			// A hidden window is not painted and keeps its mark, yet the call still returns true.
			Paint = W->Invalid && (W->Style & WS_VISIBLE);
		}
		if (Paint) SendMessage(Handle, WM_PAINT, 0, 0);
		return true;
	}

	// Replaces the value if the name exists in any letter case, otherwise adds it. The pointer is
	// stored as it is, and destroying the window drops the entry without freeing what it points
	// to.
	bool SetProp(HWND Handle, const char16_t* Name, void* Data)
	{
		if (!Name || !Name[0]) return false;
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		Window* W = Find(S, Handle);
		if (!W) return false;
		const std::u16string Key = Fold(Name);
		for (auto& Prop : W->Props)
			if (Prop.first == Key) { Prop.second = Data; return true; }
		W->Props.emplace_back(Key, Data);
		return true;
	}

	// Null can mean a missing window, a missing name or a stored null.
	void* GetProp(HWND Handle, const char16_t* Name)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		Window* W = Find(S, Handle);
		if (!W) return nullptr;
		const std::u16string Key = Fold(Name);
		for (auto& Prop : W->Props)
			if (Prop.first == Key) return Prop.second;
		return nullptr;
	}

	// Takes the entry out and hands its pointer back, leaving the data itself to the caller.
	void* RemoveProp(HWND Handle, const char16_t* Name)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		Window* W = Find(S, Handle);
		if (!W) return nullptr;
		const std::u16string Key = Fold(Name);
		for (auto It = W->Props.begin(); It != W->Props.end(); ++It)
			if (It->first == Key)
			{
				void* Data = It->second;
				// Erasing invalidates the iterator, so the pointer is saved first and the loop is
				// left at once.
				W->Props.erase(It);
				return Data;
			}
		return nullptr;
	}

	int GetSystemMetrics(int Index)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		// One screen headless, so the virtual screen is the primary one.
		if (Index == SM_CXSCREEN || Index == SM_CXVIRTUALSCREEN) return S.ScreenWidth;
		// Metrics other than the screen sizes are reported as 0.
		return Index == SM_CYSCREEN || Index == SM_CYVIRTUALSCREEN ? S.ScreenHeight : 0;
	}

	void SetScreenSize(int Width, int Height)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		// Sizes below one are raised to one, so code dividing by the screen size does not meet a
		// zero set here.
		S.ScreenWidth = std::max(Width, 1);
		S.ScreenHeight = std::max(Height, 1);
	}
}
