#pragma once
// The command list that opens at the cursor (over a friend, a player, a room):
// the page "P_ContextMenu" of "system_PC", some rows greyed out, closed by a
// choice, by Escape or by a click beside it. The callback hears at most once.
#include "menus/OptionCallback.h"

#include "core/Base/DynamicArray.h"

class CMenusManager;

namespace tarsk {
class Element;
class ListInstance;
class Page;
} // namespace tarsk

class CContextMenuListener;

class CContextMenu
{
public:
	// Rows from this one on have no bit in the enabled mask: they are disabled.
	enum { MASK_BITS = 32 };

	CContextMenu();
	~CContextMenu();
	CContextMenu(const CContextMenu&) = delete;
	CContextMenu& operator=(const CContextMenu&) = delete;

	bool Init(CMenusManager* InManager);
	void Reset();
	// Values, when given, hold one number per item, truncated to the row's value; a missing one is 0.
	void Show(const TArray<FString>& Items, IOptionCallback* InCallback, const TArray<FLOAT>* Values, DWORD EnabledMask);
	// The three ways it closes; each pops the page when it is on top and answers the callback once.
	void Choose();
	void Dismiss();
	void ClickBeside();

	bool IsInitialised() const { return bInitialised; }
	bool IsOpen() const { return Callback != nullptr; }
	tarsk::Page* GetPage() const { return Page; }
	tarsk::ListInstance* GetList() const { return List; }
	tarsk::Element* GetListControl() const { return ListControl; }
	tarsk::Element* GetCatchAll() const { return CatchAll; }

private:
	void Close(bool Accepted, bool CheckRange);

	CMenusManager* Manager = nullptr;
	tarsk::Page* Page = nullptr;
	tarsk::Element* ListControl = nullptr;
	tarsk::Element* CatchAll = nullptr;
	tarsk::ListInstance* List = nullptr;
	IOptionCallback* Callback = nullptr;
	bool bInitialised = false;
	CContextMenuListener* Listener = nullptr;
};
