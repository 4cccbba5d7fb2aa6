#pragma once
// The session settings of a page as a list of option rows ("Lst_RoomOptions"):
// built when the page shows, cleared when it hides, loaded from a session
// record and saved into one.
#include "menus/SessionOptionContainer.h"

class CMenusManager;
namespace tarsk {
class Area;
class InteractiveElement;
class ListInstance;
}

class CSessionOptionList
{
public:
	explicit CSessionOptionList(CMenusManager* InManager) : Container(InManager), Owner(InManager) {}
	virtual ~CSessionOptionList() = default;
	CSessionOptionList(const CSessionOptionList&) = delete;
	CSessionOptionList& operator=(const CSessionOptionList&) = delete;

	// Finds the page's list and gives it its two columns.
	bool Attach(tarsk::Area* Page);
	// The rows, in order: name (with either name flag), password, mode, map, difficulty.
	virtual void Build(bool bWithPassword, bool bWithName, bool bAlsoWithName);
	virtual void Clear();
	void Show(bool bShown, bool bWithPassword, bool bWithName, bool bAlsoWithName);
	// Activating the list activates its selected row; other controls are not the list's.
	bool OnClick(tarsk::InteractiveElement* Control);
	void ReadFromSessionInfo(const GameNet::FNetSessionInfo& Info);
	void WriteToSessionInfo(GameNet::FNetSessionInfo& Info);
	// The current profile of the owning manager, as the rows take it.
	FSessionOptionProfile CurrentProfile() const;

	bool bApplied = false;
	// The rows of a search filter also offer "any" for each value.
	bool bFilterMode = false;
	tarsk::ListInstance* List = nullptr;
	CSessionOptionServerName* NameRow = nullptr;
	CSessionOptionServerPassword* PasswordRow = nullptr;
	CSessionOptionContainer Container;
	FSessionOptionValues Values;
	CMenusManager* Owner;

private:
	tarsk::InteractiveElement* ListControl = nullptr;
};
