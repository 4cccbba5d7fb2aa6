#pragma once
// The right-click menus over a list of names on the online pages: the
// lobby's players (befriend, ignore), the friends (ignore, remove, write to)
// and the ignore list (forgive). Each acts on the selected row of its list;
// every change is a request to the online service.
#include "menus/OptionCallback.h"

#include "core/Base/DynamicArray.h"

#include <string>

class CMenusManager;

namespace tarsk {
class ListInstance;
struct PointerEvent;
}

class CNameMenuCallback : public IOptionCallback
{
public:
	void OnOptionCancel(int16_t, int32_t, const FString&) override {}
	// The name the menu acts on, empty without a selected row.
	std::u16string SelectedName() const;

	CMenusManager* Manager = nullptr;
	tarsk::ListInstance* List = nullptr;
};

class CPlayerMenuCallback : public CNameMenuCallback
{
public:
	enum { ENTRY_AddFriend, ENTRY_AddIgnore };
	void OnOptionAccept(int16_t Index, int32_t Value, const FString& Text) override;
};

class CFriendMenuCallback : public CNameMenuCallback
{
public:
	enum { ENTRY_AddIgnore, ENTRY_RemoveFriend, ENTRY_SendMessage };
	void OnOptionAccept(int16_t Index, int32_t Value, const FString& Text) override;
};

class CIgnoreMenuCallback : public CNameMenuCallback
{
public:
	enum { ENTRY_RemoveIgnore };
	void OnOptionAccept(int16_t Index, int32_t Value, const FString& Text) override;
};

// The entry texts of the three menus, in their entries' order.
TArray<FString> appPlayerMenuEntries();
TArray<FString> appFriendMenuEntries();
TArray<FString> appIgnoreMenuEntries();

// The row a right click on the list acts on, selected; -1 (and nothing
// selected anew) for a click on no row without a selection, or on the
// player's own name (a disabled row, for lists that disable it) while
// another row is selected.
int16_t appRightClickedNameRow(tarsk::ListInstance* List, const tarsk::PointerEvent& Event, bool bDisabledRefused = false);
// A name another station sent, fit for a list row.
std::u16string appRemoteName(const char* Name);
// The row of that name, -1 without one.
int16_t appFindNameRow(const tarsk::ListInstance* List, const std::u16string& Name, bool bNoCase);
// Which entries of the players and friends menus are offered for a name.
DWORD appPlayerMenuMask(bool bFriend);
DWORD appFriendMenuMask(int32_t Status);
