#pragma once
// The rows of a page that edits or filters session settings: it owns them,
// shows them in a list of two columns (name and value), activates the
// selected one, lets a row open the manager's popups and hands load, save and
// profile changes to every row in display order.
#include "menus/SessionOption.h"

#include <memory>
#include <vector>

class CMenusManager;
namespace tarsk {
class ListInstance;
}

// Told when an activated row has taken a new value.
class ISessionOptionNotify
{
public:
	virtual ~ISessionOptionNotify() = default;
	virtual void OnSessionOptionChanged() = 0;
};

class CSessionOptionContainer
{
public:
	explicit CSessionOptionContainer(CMenusManager* InManager) : Manager(InManager) {}
	virtual ~CSessionOptionContainer() { DeleteAll(); }
	CSessionOptionContainer(const CSessionOptionContainer&) = delete;
	CSessionOptionContainer& operator=(const CSessionOptionContainer&) = delete;

	// Takes the row.
	COptionRow* AddOption(COptionRow* Row);
	void DeleteAll();
	INT Num() const { return static_cast<INT>(Rows.size()); }
	COptionRow* At(INT Index) const { return Index >= 0 && Index < Num() ? Rows[Index].get() : nullptr; }

	// One list row per option; a list row's value is its option's place here.
	void FillList(tarsk::ListInstance* List);
	INT RefreshValues(tarsk::ListInstance* List);
	void ActivateSelected(tarsk::ListInstance* List, ISessionOptionNotify* Notify);
	void OnOptionChanged();

	bool ShowOptionPopup(const TArray<FString>& Items, INT Selected, IOptionCallback* Callback);
	void ShowOptionTextPopup(const FString& Text, INT MaxLength, IOptionCallback* Callback, bool bMasked = false);
	void SetInputLocked(bool Locked);

	void ReadFromSessionInfo(const GameNet::FNetSessionInfo& Info);
	void WriteToValues(FSessionOptionValues& Values);
	void ApplyProfile(const FSessionOptionProfile& Profile);

private:
	std::vector<std::unique_ptr<COptionRow>> Rows;
	tarsk::ListInstance* ActiveList = nullptr;
	ISessionOptionNotify* Notify = nullptr;
	CMenusManager* Manager;
};
