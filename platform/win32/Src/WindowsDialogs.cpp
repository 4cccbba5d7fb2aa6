// Dialogs of the in-process model: templates registered as module
// resources, modeless and modal creation, the default dialog procedure
// and EndDialog.
#include "WindowsModel.h"

#include <algorithm>

namespace plat
{
	using namespace wm;

	namespace
	{
		// Average character size in pixels of the dialog font; dialog units are a quarter
		// of its width and an eighth of its height. The 8-point system font gives 6 x 13.
		void BaseUnits(const DialogTemplate& T, int& X, int& Y)
		{
			// A 10-point font gives 6 * 10 / 8 = 7 by 13 * 10 / 8 = 16. The lower bound of 1 below
			// matters for a 1-point font, whose width would round to 0.
			const int Points = T.PointSize > 0 ? std::min(T.PointSize, 72) : 8;
			X = std::max(1, 6 * Points / 8);
			Y = std::max(1, 13 * Points / 8);
		}

		// A window that no longer exists counts as ended and leaves Result untouched, so a modal
		// loop also stops when its dialog is destroyed without EndDialog.
		bool IsDialogEnded(HWND Dialog, INT_PTR& Result)
		{
			State& S = Model();
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Dialog);
			if (!W) return true;
			Result = W->DialogResult;
			return W->DialogEnded;
		}
	}

	// Keeps the pointer, not a copy, so the template and its items must outlive their use.
	// Registering the same instance and id again replaces the earlier template.
	bool RegisterDialogResource(HINSTANCE Instance, int ResourceId, const DialogTemplate* Template)
	{
		if (!Template || Template->ItemCount < 0 || (Template->ItemCount > 0 && !Template->Items)) return false;
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		S.Dialogs[{Instance, ResourceId}] = Template;
		return true;
	}

	HWND CreateDialogParam(HINSTANCE Instance, int ResourceId, HWND Owner, DLGPROC Proc, LPARAM InitParam)
	{
		const DialogTemplate* T = nullptr;
		int ScreenW, ScreenH;
		{
			State& S = Model();
			std::lock_guard<std::mutex> Guard(S.Lock);
			auto It = S.Dialogs.find({Instance, ResourceId});
			if (It == S.Dialogs.end()) return nullptr;
			T = It->second;
			ScreenW = S.ScreenWidth;
			ScreenH = S.ScreenHeight;
		}
		int UnitX, UnitY;
		BaseUnits(*T, UnitX, UnitY);
		// With 6 x 13 base units, 100 x 80 dialog units become 150 x 130 pixels.
		const int Width = T->Width * UnitX / 4, Height = T->Height * UnitY / 8;
		int X = T->X * UnitX / 4, Y = T->Y * UnitY / 8;
		if (T->Style & DS_CENTER)
		{
			// Centres on the screen, not on the owner, and overrides the template's position.
			X = (ScreenW - Width) / 2;
			Y = (ScreenH - Height) / 2;
		}
		// Created without WS_VISIBLE so that it appears only after its controls exist and
		// WM_INITDIALOG has run.
		HWND Dialog = CreateWindowEx(T->ExStyle, DialogClassName, T->Caption, T->Style & ~WS_VISIBLE,
			X, Y, Width, Height, Owner, 0, Instance, nullptr);
		if (!Dialog) return nullptr;
		{
			State& S = Model();
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Dialog);
			W->DialogProc = Proc;
			W->BaseUnitX = UnitX;
			W->BaseUnitY = UnitY;
		}
		HWND First = nullptr;
		for (int i = 0; i < T->ItemCount; ++i)
		{
			const DialogItem& Item = T->Items[i];
			HWND Control = CreateWindowEx(0, Item.ClassName, Item.Text, Item.Style | WS_CHILD,
				Item.X * UnitX / 4, Item.Y * UnitY / 8, Item.Width * UnitX / 4, Item.Height * UnitY / 8,
				Dialog, Item.Id, Instance, nullptr);
			if (!Control)
			{
				// A template naming an unknown control class makes no dialog at all.
				DestroyWindow(Dialog);
				return nullptr;
			}
			if (!First) First = Control;
		}
		CallProcedure(Dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(First), InitParam);
		// The dialog procedure may destroy the dialog during WM_INITDIALOG, so the handle is
		// tested again before each use.
		if (IsWindow(Dialog) && (T->Style & WS_VISIBLE)) ShowWindow(Dialog, SW_SHOW);
		return IsWindow(Dialog) ? Dialog : nullptr;
	}

	// Runs its own message loop until the dialog is marked as ended. Returns -1 if the dialog
	// cannot be created, otherwise the value given to EndDialog.
	INT_PTR DialogBoxParam(HINSTANCE Instance, int ResourceId, HWND Owner, DLGPROC Proc, LPARAM InitParam)
	{
		HWND Dialog = CreateDialogParam(Instance, ResourceId, Owner, Proc, InitParam);
		if (!Dialog) return -1;
		INT_PTR Result = 0;
		// A dialog ended during WM_INITDIALOG is never shown, and the loop below does not start.
		if (!IsDialogEnded(Dialog, Result)) ShowWindow(Dialog, SW_SHOW);
		while (!IsDialogEnded(Dialog, Result))
		{
			MSG Msg;
			const int Got = GetMessage(&Msg, nullptr, 0, 0);
			if (Got == 0)
			{
				// The quit request belongs to the outer loop: hand it back.
				PostQuitMessage(static_cast<int>(Msg.wParam));
				break;
			}
			if (Got < 0) break;
			TranslateMessage(&Msg);
			DispatchMessage(&Msg);
		}
		// The result lives in the window, so it must be read before the window is destroyed.
		IsDialogEnded(Dialog, Result);
		DestroyWindow(Dialog);
		return Result;
	}

	// Only marks and hides the dialog. DialogBoxParam destroys a modal one after its loop; a
	// modeless one stays until its user destroys it.
	bool EndDialog(HWND Dialog, INT_PTR Result)
	{
		{
			State& S = Model();
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Dialog);
			if (!W || !W->IsDialog) return false;
			W->DialogEnded = true;
			W->DialogResult = Result;
		}
		// Called after the lock is released, since showing or hiding a window may run code that
		// locks the model.
		ShowWindow(Dialog, SW_HIDE);
		// Wakes a modal loop waiting for messages.
		PostMessage(Dialog, WM_NULL, 0, 0);
		return true;
	}

	// Offers each message to the dialog's own procedure first; what that leaves unhandled gets the
	// default treatment below.
	LRESULT DefDlgProc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam)
	{
		DLGPROC Proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(Dialog, DWLP_DLGPROC));
		if (Proc)
		{
			const INT_PTR Handled = Proc(Dialog, Message, WParam, LParam);
			// For these messages the procedure's return value is itself the answer. For others it
			// only says whether the message was handled, and the answer is taken from
			// DWLP_MSGRESULT, which the procedure must set before returning.
			if (Message == WM_INITDIALOG || (Message >= WM_CTLCOLOREDIT && Message <= WM_CTLCOLORSTATIC)) return Handled;
			if (Handled) return GetWindowLongPtr(Dialog, DWLP_MSGRESULT);
		}
		switch (Message)
		{
		case WM_INITDIALOG:
			return 1;
		case WM_CLOSE:
			// A dialog closes through its cancel command.
			PostMessage(Dialog, WM_COMMAND, MakeWParam(IDCANCEL, 0), 0);
			// Nothing is destroyed here: the dialog stays open unless its procedure acts on
			// IDCANCEL.
			return 0;
		default:
			return DefWindowProc(Dialog, Message, WParam, LParam);
		}
	}

	void MapDialogRect(HWND Dialog, RECT* Rect)
	{
		if (!Rect) return;
		// These are the 8-point units, used when the dialog is not found.
		int UnitX = 6, UnitY = 13;
		{
			State& S = Model();
			std::lock_guard<std::mutex> Guard(S.Lock);
			if (Window* W = Find(S, Dialog)) UnitX = W->BaseUnitX, UnitY = W->BaseUnitY;
		}
		// Converts in place: at 6 x 13, a right edge of 40 becomes 60 and a bottom edge of 16
		// becomes 26.
		Rect->left = Rect->left * UnitX / 4;
		Rect->right = Rect->right * UnitX / 4;
		Rect->top = Rect->top * UnitY / 8;
		Rect->bottom = Rect->bottom * UnitY / 8;
	}
}
