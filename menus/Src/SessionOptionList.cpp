/*
 * Ties a set of option rows to the list on a page and carries their values to and from a session's
 * info. Attach has to find the list before anything can be shown; Show then builds the rows,
 * applies the owner's profile and fills the list. A click on the list opens the selected row's
 * editor, and WriteToSessionInfo collects the rows' values.
 */
#include "menus/SessionOptionList.h"

#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "netbridge/Bridge/SessionInfo.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/ListInstance.h"

bool CSessionOptionList::Attach(tarsk::Area* Page)
{
	tarsk::Element* Element = Page ? FindChild(Page, "Lst_RoomOptions") : nullptr;
	List = FindList(Page, "Lst_RoomOptions");
	// The cast is unchecked and relies on FindList having found a list under the same name.
	ListControl = List ? static_cast<tarsk::InteractiveElement*>(Element) : nullptr;
	if (!List) return false;
	// The columns are added only once, so attaching again does not double them. Their order
	// matters: the container writes titles to column 0 and values to column 1.
	if (List->columnIds.empty())
	{
		List->AddColumnByName("L_OptionName");
		List->AddColumnByName("L_OptionValue");
	}
	return true;
}

void CSessionOptionList::Build(bool bWithPassword, bool bWithName, bool bAlsoWithName)
{
	// Removes the rows of an earlier build first; otherwise they would stay in the list beside the
	// new ones.
	Clear();
	Values = FSessionOptionValues();
	const bool bAny = bFilterMode;
	if (bWithName || bAlsoWithName) NameRow = static_cast<CSessionOptionServerName*>(Container.AddOption(new CSessionOptionServerName(bAny)));
	if (bWithPassword) PasswordRow = static_cast<CSessionOptionServerPassword*>(Container.AddOption(new CSessionOptionServerPassword(bAny)));
	auto* Mode = static_cast<CSessionOptionMode*>(Container.AddOption(new CSessionOptionMode(bAny)));
	// Added right after the mode row, as the mode has to be read first. The mode row keeps this
	// pointer to rebuild the maps, so both rows must live equally long, which DeleteAll ensures by
	// removing them together.
	Mode->MapRow = static_cast<CSessionOptionMap*>(Container.AddOption(new CSessionOptionMap(bAny)));
	Container.AddOption(new CSessionOptionDifficulty(bAny));
}

void CSessionOptionList::Clear()
{
	Container.DeleteAll();
	if (List) List->Clear();
	// These point at rows that DeleteAll has just removed, and WriteToSessionInfo uses them to
	// tell which rows exist.
	NameRow = nullptr;
	PasswordRow = nullptr;
}

FSessionOptionProfile CSessionOptionList::CurrentProfile() const
{
	FSessionOptionProfile Profile;
	if (Owner && Owner->HasProfile())
	{
		Profile.Name = Owner->ProfileName;
		// Points into the owner's data, so the result is valid only as long as the owner. Without
		// a profile the name is empty and the rows use their defaults.
		Profile.Record = &Owner->ProfileData;
	}
	return Profile;
}

void CSessionOptionList::Show(bool bShown, bool bWithPassword, bool bWithName, bool bAlsoWithName)
{
	if (!bShown)
	{
		Clear();
		return;
	}
	Build(bWithPassword, bWithName, bAlsoWithName);
	// Comes after Build, which creates the rows, and before the list is filled, so the first
	// values shown are the profile's.
	if (Owner && Owner->HasProfile()) Container.ApplyProfile(CurrentProfile());
	if (!List) return;
	Container.FillList(List);
	Container.RefreshValues(List);
	// Build adds three to five rows, so the count fits the narrow type.
	List->buttonCount = static_cast<uint8_t>(Container.Num());
	List->UpdateLayout();
}

bool CSessionOptionList::OnClick(tarsk::InteractiveElement* Control)
{
	if (!Control || Control != ListControl) return false;
	// No receiver is given: the container still refreshes the shown values, but nobody is told of
	// the change.
	Container.ActivateSelected(List, nullptr);
	return true;
}

void CSessionOptionList::ReadFromSessionInfo(const GameNet::FNetSessionInfo& Info)
{
	Container.ReadFromSessionInfo(Info);
	Container.RefreshValues(List);
}

void CSessionOptionList::WriteToSessionInfo(GameNet::FNetSessionInfo& Info)
{
	Container.WriteToValues(Values);
	Info.Private = Values.Private;
	// Any non-zero setting is stored as exactly 1.
	Info.FriendlyFire = Values.FriendlyFire != 0 ? 1 : 0;
	Info.Difficulty = Values.Difficulty;
	Info.MaxPlayers = 2;
	Info.Mission = Values.Mission;
	Info.Mode = Values.Mode;
	// The loops below copy a fixed number of characters into these fields, so a differing size has
	// to stop the build.
	static_assert(sizeof Info.Name / sizeof Info.Name[0] == FSessionOptionValues::NAME_CHARS);
	static_assert(sizeof Info.Password / sizeof Info.Password[0] == FSessionOptionValues::PASSWORD_CHARS);
	// A list without a name or password row (the manage-game page) leaves the
	// session's own: it would otherwise blank them.
	if (NameRow)
		for (INT i = 0; i < FSessionOptionValues::NAME_CHARS; ++i) Info.Name[i] = Values.ServerName[i];
	if (PasswordRow)
		for (INT i = 0; i < FSessionOptionValues::PASSWORD_CHARS; ++i) Info.Password[i] = Values.Password[i];
	bApplied = true;
}
