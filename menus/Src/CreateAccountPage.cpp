/*
 * Lets a player ask for a new online account, with a terms of use page that must be accepted
 * first. Create checks the fields, stores the request and opens the terms. The answer is left in
 * bAccepted, which the creation page reads when it opens again: accepted, it connects if needed;
 * refused, it drops the request and the pending password.
 */
#include "menus/CreateAccountPage.h"

#include "menus/AccountTabs.h"
#include "menus/MenusManager.h"
#include "menus/OnlinePage.h"
#include "menus/PageUtilities.h"

#include "online/OnlineClient.h"

#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "core/System/Localization.h"

namespace
{
	const uint32_t GCreateId = tarsk::NameCrc("B_Create");
	const uint32_t GAcceptId = tarsk::NameCrc("B_Accept");
	const uint32_t GCancelId = tarsk::NameCrc("B_Cancel");

	// Where each heading of the terms stands: before the line of that number.
	struct FHeadingPlace
	{
		int Heading;
		int BeforeLine;
	};
	// Must stay sorted by BeforeLine, because BuildText goes through it once with a single
	// position. An entry placed after a larger BeforeLine would never match and would hold back
	// the headings behind it.
	constexpr FHeadingPlace GHeadings[] = {{1, 1}, {2, 1}, {3, 10}, {4, 11}, {5, 21}, {6, 42}, {7, 43}, {8, 44}, {9, 46}, {10, 50},
	    {11, 53}, {12, 56}, {13, 57}, {14, 68}, {15, 69}, {16, 70}};
	constexpr int GTermsLines = 73;
}

// --- The terms of use ---------------------------------------------------------------------

FString CTermsOfUsePage::BuildText()
{
	// Headings come just before their line, and several may share one. The text starts with
	// OTU_HEADER1, OTU_HEADER2 and OTU1, and OTU_HEADER3 follows OTU9. Each piece ends with an
	// empty line.
	FString Text;
	auto Piece = [&](const FString& Key) {
		Text += Localize(TEXT("OnlineTermsOfUse"), *Key, MENU_PreGameFile);
		Text += TEXT("\n\n");
	};
	size_t Next = 0;
	for (int Line = 1; Line <= GTermsLines; ++Line)
	{
		for (; Next < sizeof(GHeadings) / sizeof(GHeadings[0]) && GHeadings[Next].BeforeLine == Line; ++Next)
			Piece(FString::Printf(TEXT("OTU_HEADER%d"), GHeadings[Next].Heading));
		Piece(FString::Printf(TEXT("OTU%d"), Line));
	}
	return Text;
}

bool CTermsOfUsePage::FindControls()
{
	Page = FindPage("P_OnlineTermsOfUse");
	return Page && FindChild(Page, "L_Terms_Of_Use") && FindChild(Page, "B_Accept") && FindChild(Page, "B_Cancel");
}

void CTermsOfUsePage::OnInitDone()
{
	SetCaptionById(Page, tarsk::NameCrc("L_Title"), TEXT("OnlineTermsOfUse"), TEXT("Title"), MENU_PreGameFile, true);
	SetCaptionById(Page, GAcceptId, TEXT("CoopCommon"), TEXT("AcceptCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, GCancelId, TEXT("CoopCommon"), TEXT("CancelCaption"), MENU_PreGameFile, true);
	SetElementText(FindChild(Page, "L_Terms_Of_Use"), MenuLineBreaks(BuildText()));
}

// Each opening starts as not accepted, so an earlier answer cannot count for a new request.
bool CTermsOfUsePage::OnPageOpened(tarsk::Page* Opened)
{
	if (Page && Opened == Page) bAccepted = false;
	return false;
}

bool CTermsOfUsePage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || (Control->nameId != GAcceptId && Control->nameId != GCancelId)) return CMenuPage::OnActivate(Control);
	// Set before the page closes, since the creation page reads it on being opened again. Cancel
	// stores false.
	bAccepted = Control->nameId == GAcceptId;
	Show(false);
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

// --- The creation tab ---------------------------------------------------------------------

bool CCreateAccountPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CAccountPage::Init(InPackage)) return false;
	ListenToMessageBox();
	TermsPage.Init(InPackage);
	return true;
}

bool CCreateAccountPage::ReleasePage()
{
	if (!bInitialised) return true;
	CAccountPage::ReleasePage();
	TermsPage.ReleasePage();
	return true;
}

// The page is refused if a text field or check box is missing, so later code can use the boxes
// without testing them.
bool CCreateAccountPage::FindControls()
{
	Page = FindPage("P_CreateAccount");
	BindField(UserName, "L_LoginEnter");
	BindField(Password, "L_PasswordEnter");
	BindField(Confirmation, "L_PasswordConfirmEnter");
	BindCheckBoxes();
	return Page && UserName.GetBox() && Password.GetBox() && Confirmation.GetBox() && RememberBox && AutomaticBox;
}

void CCreateAccountPage::OnInitDone()
{
	const TCHAR* const Section = TEXT("AuthenticationMenu");
	SetCaptionById(Page, tarsk::NameCrc("L_Title"), Section, TEXT("CreateTitle"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_Login"), Section, TEXT("UserNameCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_Password"), Section, TEXT("PasswordCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_PasswordConfirm"), Section, TEXT("ConfirmPasswordCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, GCreateId, Section, TEXT("CreateAccountCaption"), MENU_PreGameFile, true);
	appCaptionAccountBoxes(Page);
	appCaptionAccountTabs(Page);
}

// Tells a return from accepted terms from any other opening. Only the former keeps the stored
// request; otherwise, including after refused terms, the request and its password are discarded.
bool CCreateAccountPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	// Back from the terms: accepted, the connection starts; the watcher then asks for the account.
	if (TermsPage.bAccepted)
	{
		// Cleared at once, so that the next opening is treated as an ordinary one.
		TermsPage.bAccepted = false;
		if (!OnlineClient_IsLoggedIn()) Connect();
		return false;
	}
	bRequestPending = false;
	Request = REQUEST_None;
	WipePendingPassword();
	return CAccountPage::OnPageOpened(Opened);
}

// Checks the name, then the password, then the confirmation, and stops at the first failure with
// its own message. The fields keep their text in that case, so the player can correct them.
void CCreateAccountPage::Create()
{
	OnlineClient_ClearLastError();
	if (!OnlineClient_IsValidName(UserName.Text().c_str(), false))
	{
		ShowAccountError(MSGBOX_OnlineError, TEXT("CreateAccountNameMalformed"));
		return;
	}
	if (!OnlineClient_IsValidName(Password.Text().c_str(), true))
	{
		ShowAccountError(MSGBOX_OnlineError, TEXT("CreateAccountPwdMalformed"));
		return;
	}
	if (Password.Text() != Confirmation.Text())
	{
		ShowAccountError(MSGBOX_PasswordMismatch, TEXT("ModifyAccountPasswordMismatch"));
		return;
	}
	// Nothing goes to the service before the terms are accepted.
	TakeBoxStates();
	// Only prepares the request: the connection is started in OnPageOpened after acceptance.
	StartRequest(REQUEST_CreateAccount, UserName.Text(), Password.Text(), false);
	// Wiped only after the request has been given the password. A player who refuses the terms has
	// to type both fields again.
	Password.Wipe();
	Confirmation.Wipe();
	TermsPage.Show(true);
}

bool CCreateAccountPage::OnMouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent&)
{
	// The clicked box toggles itself afterwards, whatever the answer.
	OnCheckBoxClicked(Control, UserName, Password);
	return Control && Control == AutomaticBox;
}

bool CCreateAccountPage::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	// Limited to this page's own updates; the base class still receives every update.
	if (Page && Updated == Page) ClearBoxesWhenEmpty(UserName, Password);
	return CAccountPage::OnPageUpdate(Updated, Seconds);
}

// Tabs are tried first, then the move from one field to the next, then creation. Whatever is left
// goes to the base class.
bool CCreateAccountPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control) return false;
	// The null stands in the place of this page's own tab, which leads nowhere from here.
	if (CMenuPage* Tab = appAccountTabPage(Control, LoginTab, nullptr, ManageTab))
	{
		Show(false);
		Tab->Show(true);
		return true;
	}
	if (FocusNextField(Control)) return true;
	// Activating the confirmation field works like the create button.
	if (Control->nameId != GCreateId && Control->nameId != Confirmation.GetBox()->nameId) return CAccountPage::OnActivate(Control);
	Create();
	if (Manager) Manager->bInputConsumed = true;
	return true;
}
