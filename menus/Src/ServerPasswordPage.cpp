/*
 * Lets the player type a server's password, shows only mask characters and keeps the result as
 * narrow text. While the page is open it is the manager's text hook, so typed characters collect
 * in Typed. Joining converts Typed into Password and closes the page; cancelling sets bCancelled
 * and closes it. Opening the page wipes both buffers, so GetPassword has to be called before the
 * next opening.
 */
#include "menus/ServerPasswordPage.h"

#include "menus/AccountText.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include <cstring>

namespace
{
	const uint32_t GJoinId = tarsk::NameCrc("B_Join");
	const uint32_t GCancelId = tarsk::NameCrc("B_Cancel");
	const uint32_t GInputId = tarsk::NameCrc("E_Input");
	constexpr int GBackspace = 8;
}

CServerPasswordPage::~CServerPasswordPage()
{
	// The manager must not keep a pointer to a destroyed hook. The comparison leaves the hook
	// alone when another object has taken it since.
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	// The page may be gone with its package by now: only the page object's copies are wiped.
	for (char16_t& C : Typed) C = 0;
	std::memset(Password, 0, sizeof(Password));
}

bool CServerPasswordPage::FindControls()
{
	Page = FindPage("P_EnterServerPassword");
	// Only the input line is required; the captions and buttons are not checked.
	return Page && FindChildById(Page, GInputId);
}

void CServerPasswordPage::OnInitDone()
{
	SetCaptionById(Page, tarsk::NameCrc("L_Title"), TEXT("Lobby"), TEXT("ServerPasswordProtectionTitle"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_Instruction"), TEXT("Lobby"), TEXT("ServerPasswordEditCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, GJoinId, TEXT("CoopCommon"), TEXT("JoinCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, GCancelId, TEXT("CoopCommon"), TEXT("CancelCaption"), MENU_PreGameFile, true);
}

bool CServerPasswordPage::ReleasePage()
{
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	return CMenuPage::ReleasePage();
}

void CServerPasswordPage::Wipe()
{
	// The characters are overwritten before clear(), which by itself only resets the length and
	// may leave them in the buffer.
	for (char16_t& C : Typed) C = 0;
	Typed.clear();
	std::memset(Password, 0, sizeof(Password));
	if (Page) SetElementText(FindChildById(Page, GInputId), std::u16string());
}

bool CServerPasswordPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || !Manager) return false;
	Wipe();
	bCancelled = false;
	Manager->TextHook = this;
	return false;
}

bool CServerPasswordPage::OnPageClosed(tarsk::Page* Closed)
{
	if (Page && Closed == Page && Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	return false;
}

void CServerPasswordPage::OnTypedCharacter(INT Character)
{
	if (!IsShown()) return;
	if (Character == GBackspace)
	{
		if (Typed.empty()) return;
		// Zeroed before removal for the same reason as in Wipe: pop_back need not erase more than
		// the length.
		Typed.back() = 0;
		Typed.pop_back();
	}
	else if (Character >= 32 && Character < 256 && Character != 127 && Typed.size() < PasswordLimit)
		Typed += static_cast<char16_t>(Character);
	else
		return;
	// The match's password is never shown while it is typed.
	SetElementText(FindChildById(Page, GInputId), std::u16string(Typed.size(), MENU_PasswordMask));
}

void CServerPasswordPage::StorePassword()
{
	// Clearing first removes the tail of a longer earlier password.
	std::memset(Password, 0, sizeof(Password));
	for (size_t i = 0; i < Typed.size() && i < PasswordLimit; ++i)
	{
		const char16_t C = Typed[i];
		const char Narrow = C > 0xFF ? '?' : static_cast<char>(C);
		// Only a to z are folded: 'a' (97) becomes 'A' (65), while accented Latin-1 letters keep
		// their code.
		Password[i] = Narrow >= 'a' && Narrow <= 'z' ? static_cast<char>(Narrow - 'a' + 'A') : Narrow;
	}
}

void CServerPasswordPage::GetPassword(char* Out, size_t Size) const
{
	if (!Out || Size == 0) return;
	size_t i = 0;
	// The i + 1 keeps room for the terminator: with Size 4, "ABCDEF" comes out as "ABC".
	for (; i + 1 < Size && i < PasswordLimit && Password[i]; ++i) Out[i] = Password[i];
	Out[i] = 0;
}

bool CServerPasswordPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control) return false;
	bool Handled = true;
	// Activating the input line counts as pressing the join button.
	if (Control->nameId == GJoinId || Control->nameId == GInputId)
	{
		StorePassword();
		Show(false);
	}
	else if (Control->nameId == GCancelId)
	{
		bCancelled = true;
		Show(false);
	}
	else
		return CMenuPage::OnActivate(Control);
	if (Manager) Manager->bInputConsumed = Handled;
	return Handled;
}
