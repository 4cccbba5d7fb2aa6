/*
 * Turns a choice in the context menu of a player, friend or ignore list into a call to the online
 * client, and supplies the entries, masks and row searches those menus need. A page first calls
 * appRightClickedNameRow, which selects the row, and then opens the menu; the callback reads that
 * selection back through SelectedName. The list's selection is the only link between the click and
 * the action. The ENTRY_ indexes the callbacks test must follow the order in which the entry
 * builders add their items.
 */
#include "menus/FriendMenus.h"

#include "menus/PageUtilities.h"
#include "menus/PrivateMessages.h"

#include "online/COnlineRecords.h"
#include "online/OnlineClient.h"

#include "ui/Geometry.h"
#include "ui/ListInstance.h"

#include "core/System/Localization.h"

namespace
{
	const TCHAR* const GSection = TEXT("FriendsManagement");

	// One byte per character: U+00E9 becomes byte 0xE9, while a character above 0xFF, such as
	// U+0416, becomes '?'.
	std::string Narrow(const std::u16string& Text)
	{
		std::string Out;
		for (const char16_t C : Text) Out += C > 0xFF ? '?' : static_cast<char>(C);
		return Out;
	}

	FString Entry(const TCHAR* Key, const TCHAR* Section = GSection, const TCHAR* File = MENU_PreGameFile)
	{
		return FString(Localize(Section, Key, File));
	}

	// Folds only A to Z, so accented letters still compare by case.
	std::u16string Lower(std::u16string Text)
	{
		for (char16_t& C : Text)
			if (C >= u'A' && C <= u'Z') C = static_cast<char16_t>(C - u'A' + u'a');
		return Text;
	}

	bool IsOwnName(const std::u16string& Name)
	{
		char16_t Own[KVROOM_NAME_SIZE] = {};
		OnlineClient_GetUserName(Own, KVROOM_NAME_SIZE);
		return !Name.empty() && Name == Own;
	}
}

std::u16string CNameMenuCallback::SelectedName() const
{
	// No list, no selection or a missing row gives an empty name, which the callbacks treat as
	// nothing to do.
	const tarsk::ListRow* Row = List && List->GetSelected() >= 0 ? List->GetRow(List->GetSelected()) : nullptr;
	return Row ? Row->text : std::u16string();
}

void CPlayerMenuCallback::OnOptionAccept(int16_t Index, int32_t, const FString&)
{
	const std::u16string Name = SelectedName();
	if (Name.empty()) return;
	if (Index == ENTRY_AddFriend) OnlineClient_AddFriend(Narrow(Name).c_str());
	else if (Index == ENTRY_AddIgnore) OnlineClient_AddIgnore(Narrow(Name).c_str());
}

void CFriendMenuCallback::OnOptionAccept(int16_t Index, int32_t, const FString&)
{
	const std::u16string Name = SelectedName();
	if (Name.empty()) return;
	CPrivateMessages* Messages = appMenuPrivateMessages(Manager);
	if (Index == ENTRY_AddIgnore) OnlineClient_AddIgnore(Narrow(Name).c_str());
	else if (Index == ENTRY_RemoveFriend)
	{
		// The private messages handle the removal when they exist, otherwise the online client
		// does. The row goes only after a success, so a failed removal leaves the friend listed.
		if (Messages ? Messages->RemoveFriend(Name) : OnlineClient_DelFriend(Narrow(Name).c_str())) List->RemoveItem(List->GetSelected());
	}
	else if (Index == ENTRY_SendMessage && Messages)
		Messages->WriteTo(Name);
}

void CIgnoreMenuCallback::OnOptionAccept(int16_t Index, int32_t, const FString&)
{
	const std::u16string Name = SelectedName();
	if (Index == ENTRY_RemoveIgnore && !Name.empty() && OnlineClient_DelIgnore(Narrow(Name).c_str())) List->RemoveItem(List->GetSelected());
}

TArray<FString> appPlayerMenuEntries()
{
	TArray<FString> Items;
	Items.AddItem(Entry(TEXT("AddToFriend")));
	Items.AddItem(Entry(TEXT("AddToIgnore")));
	return Items;
}

TArray<FString> appFriendMenuEntries()
{
	TArray<FString> Items;
	Items.AddItem(Entry(TEXT("AddToIgnore")));
	Items.AddItem(Entry(TEXT("RemoveFromFriend")));
	Items.AddItem(Entry(TEXT("ActionSendMessage"), TEXT("FRIENDSLIST"), MENU_PreGameMenusFile));
	return Items;
}

TArray<FString> appIgnoreMenuEntries()
{
	TArray<FString> Items;
	Items.AddItem(Entry(TEXT("RemoveFromIgnore")));
	return Items;
}

// Returns the row the menu should act on, or -1 when no menu should open. A click below the last
// row falls back to the current selection.
int16_t appRightClickedNameRow(tarsk::ListInstance* List, const tarsk::PointerEvent& Event, bool bDisabledRefused)
{
	if (!List) return -1;
	const int16_t Under = List->HitTest({Event.x, Event.y});
	const int16_t Selected = List->GetSelected();
	const bool bUnder = Under >= 0 && List->GetRow(Under);
	// A row about to become selected is refused either for its disabled flag or for being the
	// user's own name, as bDisabledRefused chooses.
	if (bUnder && Under != Selected && (bDisabledRefused ? List->GetRow(Under)->disabled != 0 : IsOwnName(List->GetRow(Under)->text))) return -1;
	const int16_t Row = bUnder ? Under : Selected;
	if (Row < 0 || !List->GetRow(Row)) return -1;
	List->Select(Row, false, false);
	return Row;
}

std::u16string appRemoteName(const char* Name) { return CPrivateMessages::CleanRemote(Name, CPrivateMessages::MaxNameChars); }

int16_t appFindNameRow(const tarsk::ListInstance* List, const std::u16string& Name, bool bNoCase)
{
	for (int16_t i = 0; List && i < List->GetRowCount(); ++i)
		if (bNoCase ? Lower(List->GetRow(i)->text) == Lower(Name) : List->GetRow(i)->text == Name) return i;
	return -1;
}

// Bit n stands for entry n: a friend gets 2, which leaves out bit 0, the entry that adds a friend.
DWORD appPlayerMenuMask(bool bFriend) { return bFriend ? 2u : 3u; }

DWORD appFriendMenuMask(int32_t Status)
{
	if (Status == 0) return 7u;
	if (Status == 1 || Status == 2) return 3u;
	return 0u;
}
