/*
 * Shows a fatal error's text and lets the user copy it or send it to a report page. DoModal opens
 * a dialog that keeps the text, then posts itself a message that makes Present call the presenter,
 * the box the user really sees. The presenter's answer is posted back as a button click, so
 * DialogProc treats both kinds of click alike. Copy presents the box again; the other answers end
 * it.
 */
#include "windows/CrashBox.h"
#include "windows/WebAddress.h"

#include "core/Base/CharFunctions.h"
#include "core/System/Localization.h"
#include "core/System/Shell.h"

#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32WindowMessages.h"

#include <atomic>
#include <string>

using namespace plat;

namespace
{
	// Posted to the box to show it (again, after a copy).
	constexpr UINT WM_CRASHBOX_PRESENT = WM_APP + 151;
	constexpr UINT BN_CLICKED = 0;

	// The module the crash box's template belongs to.
	char GCrashBoxModule;

	// The buttons share a right margin with the text field (243 + 50 = 7 + 286 = 293) and stand 6
	// units apart, so each starts 56 to the left of the one before.
	const DialogItem GCrashBoxItems[] = {
		{ u"EDIT", u"", WCrashBoxDialog::MessageId, WS_VISIBLE | WS_BORDER | WS_VSCROLL, 7, 7, 286, 120 },
		{ u"BUTTON", u"OK", WCrashBoxDialog::OkId, WS_VISIBLE, 243, 134, 50, 14 },
		{ u"BUTTON", u"Copy", WCrashBoxDialog::CopyId, WS_VISIBLE, 187, 134, 50, 14 },
		{ u"BUTTON", u"Report", WCrashBoxDialog::ReportId, WS_VISIBLE, 131, 134, 50, 14 },
	};
	const DialogTemplate GCrashBoxTemplate = {
		WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, WS_EX_TOPMOST, 0, 0, 300, 155,
		u"Critical Error", u"MS Shell Dlg", 8, GCrashBoxItems, static_cast<int>(sizeof(GCrashBoxItems) / sizeof(GCrashBoxItems[0])),
	};

	// The platform's message box, the way every other box of the program is
	// shown (standard error where no display exists); it offers OK alone.
	INT DefaultPresenter(const TCHAR* Caption, const TCHAR* Message)
	{
		MessageBox(Caption, Message, BoxType::Ok);
		return WCrashBoxDialog::OkId;
	}

	// Atomic, so the presenter can be exchanged on one thread while another shows a box.
	std::atomic<WCrashBoxDialog::FPresenter> GPresenter{ &DefaultPresenter };

	bool IsUnreserved(char16_t C)
	{
		return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' || C == '_' || C == '.' || C == '~';
	}

	bool OpenThroughShell(const TCHAR* Address)
	{
		TCHAR Error[256];
		if (appLaunchURLText(Address, TEXT(""), Error, ARRAY_COUNT(Error))) return true;
		appMsgf(0, TEXT("%s"), Error);
		return false;
	}
}

// Replaceable hook for opening the address; SendBugReport calls it without a null check.
FCrashReportOpener GCrashReportOpener = &OpenThroughShell;

FString MakeCrashReportAddress(const TCHAR* Base, const TCHAR* Message)
{
	// An empty result tells SendBugReport that there is no page to open.
	if (!IsWebAddress(Base)) return FString();
	std::u16string Kept = Message ? Message : u"";
	if (Kept.size() > static_cast<size_t>(MaxReportedErrorLength))
	{
		Kept.resize(MaxReportedErrorLength);
		// Half a character pair would not encode.
		if (Kept.back() >= 0xD800 && Kept.back() <= 0xDBFF) Kept.pop_back();
	}
	std::u16string Encoded;
	static const char Hex[] = "0123456789ABCDEF";
	for (size_t i = 0; i < Kept.size(); ++i)
	{
		const char16_t C = Kept[i];
		// Each line break character and space becomes its own plus sign, so "a\r\nb" gives "a++b".
		if (C == '\r' || C == '\n' || C == ' ') { Encoded += u'+'; continue; }
		if (IsUnreserved(C)) { Encoded += C; continue; }
		// A character outside the basic range takes two units, which must be converted together:
		// D83D DE00 becomes %F0%9F%98%80. The zeros end the string after one unit or two.
		const char16_t Pair[3] = { C, (C >= 0xD800 && C <= 0xDBFF && i + 1 < Kept.size()) ? Kept[i + 1] : char16_t(0), 0 };
		if (Pair[1]) ++i;
		for (unsigned char Byte : ToUtf8(Pair))
		{
			Encoded += u'%';
			Encoded += static_cast<char16_t>(Hex[Byte >> 4]);
			Encoded += static_cast<char16_t>(Hex[Byte & 15]);
		}
	}
	// The question mark is added here, so Base must not carry a query of its own.
	return FString::Printf(TEXT("%s?version=%d&error=%s"), Base, CrashReportVersion, Encoded.c_str());
}

WCrashBoxDialog::FPresenter WCrashBoxDialog::SetPresenter(FPresenter Presenter)
{
	// Null restores the default; the previous presenter is returned so that the caller can put it
	// back.
	return GPresenter.exchange(Presenter ? Presenter : &DefaultPresenter);
}

WCrashBoxDialog::WCrashBoxDialog(const TCHAR* InCaption, const TCHAR* InMessage)
	: Caption(InCaption ? InCaption : TEXT(""))
	, Message(InMessage ? InMessage : TEXT(""))
{
}

INT_PTR WCrashBoxDialog::DoModal()
{
	// Only the variable's address matters, as a handle no other module has.
	HINSTANCE Module = &GCrashBoxModule;
	RegisterDialogResource(Module, TemplateId, &GCrashBoxTemplate);
	const INT_PTR Result = DialogBoxParam(Module, TemplateId, nullptr, &DialogProc, reinterpret_cast<LPARAM>(this));
	// The window is gone once the modal call returns.
	Hwnd = nullptr;
	return Result;
}

void WCrashBoxDialog::OnInitDialog()
{
	SetWindowText(Hwnd, *Caption);
	SetWindowText(GetDlgItem(Hwnd, MessageId), *Message);
	SetFocus(GetDlgItem(Hwnd, OkId));
}

void WCrashBoxDialog::OnCopy()
{
	appClipboardCopy(*Message);
}

void WCrashBoxDialog::SendBugReport()
{
	const FString Base = Localize(TEXT("IDDIALOG_CrashBox"), TEXT("BugReportURL"), TEXT("Window"), nullptr, 0, 1);
	const FString Address = MakeCrashReportAddress(*Base, *Message);
	if (Address.IsEmpty())
		appMsgf(0, TEXT("No error report page is set up. The error text is in the log."));
	// The report leaves the machine: the user sees what goes and agrees first.
	else if (appMsgf(1, TEXT("Open the error report page in your web browser? It is sent this error text:\n\n%s"), *Message.Left(MaxReportedErrorLength)))
		GCrashReportOpener(*Address);
	// The box ends whether the user agreed, declined or had no page to report to.
	EndDialog(Hwnd, 1);
}

void WCrashBoxDialog::Present()
{
	// The box shows at most 4095 characters, while OnCopy takes the full message.
	TCHAR Shown[4096];
	GetWindowText(GetDlgItem(Hwnd, MessageId), Shown, ARRAY_COUNT(Shown));
	const INT Pressed = GPresenter.load()(*Caption, Shown);
	bPresented = 1;
	// A Copy answer arrives as a command with CopyId in the low word and 0 in the high one, as
	// from a real button. An id the switch does not know ends the box.
	PostMessage(Hwnd, WM_COMMAND, MakeWParam(static_cast<uint32_t>(Pressed), BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(Hwnd, Pressed)));
}

INT_PTR WCrashBoxDialog::DialogProc(HWND Dialog, UINT Msg, WPARAM WParam, LPARAM LParam)
{
	if (Msg == WM_INITDIALOG)
	{
		WCrashBoxDialog* Box = reinterpret_cast<WCrashBoxDialog*>(LParam);
		// Stored first, because later messages find the box through this slot; those that come
		// before it are left unhandled.
		SetWindowLongPtr(Dialog, DWLP_USER, LParam);
		Box->Hwnd = Dialog;
		Box->OnInitDialog();
		// Posted, so the presenter runs inside the dialog's message loop, after initialisation is
		// complete.
		PostMessage(Dialog, WM_CRASHBOX_PRESENT, 0, 0);
		// Zero keeps the focus that OnInitDialog has set.
		return 0;
	}
	WCrashBoxDialog* Box = reinterpret_cast<WCrashBoxDialog*>(GetWindowLongPtr(Dialog, DWLP_USER));
	if (!Box) return 0;
	if (Msg == WM_CRASHBOX_PRESENT)
	{
		Box->Present();
		return 1;
	}
	if (Msg == WM_COMMAND && HiWord(WParam) == BN_CLICKED)
	{
		switch (LoWord(WParam))
		{
		case OkId: EndDialog(Dialog, 1); return 1;
		case CopyId: Box->OnCopy(); PostMessage(Dialog, WM_CRASHBOX_PRESENT, 0, 0); return 1;
		case ReportId: Box->SendBugReport(); return 1;
		// Closing the box any other way is taken as OK.
		default: EndDialog(Dialog, 1); return 1;
		}
	}
	return 0;
}

UBOOL ShowCrashBox(const TCHAR* Caption, const TCHAR* Text)
{
	WCrashBoxDialog Box(Caption, Text);
	// A box ended before it was shown (a quit already waiting) showed nothing.
	return Box.DoModal() != -1 && Box.WasPresented();
}
