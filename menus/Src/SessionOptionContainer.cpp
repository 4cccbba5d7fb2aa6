/*
 * Holds the option rows, shows them in a two-column list and passes their popup and lock requests
 * to the manager. ActivateSelected remembers the list and the receiver, then starts the chosen
 * row. When the row reports a change, the values are written again, the activation is forgotten
 * and the receiver is told.
 */
#include "menus/SessionOptionContainer.h"

#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/ListInstance.h"

COptionRow* CSessionOptionContainer::AddOption(COptionRow* Row)
{
	if (!Row) return nullptr;
	Row->Container = this;
	// The position in Rows serves as the row's value in the list. The returned pointer must not be
	// used after DeleteAll.
	Rows.emplace_back(Row);
	return Row;
}

void CSessionOptionContainer::DeleteAll()
{
	Rows.clear();
	ActiveList = nullptr;
	Notify = nullptr;
}

void CSessionOptionContainer::FillList(tarsk::ListInstance* List)
{
	if (!List) return;
	List->Clear();
	for (INT i = 0; i < Num(); ++i)
	{
		// Titles go in here and the value column stays for RefreshValues, so a new list needs both
		// calls.
		const int16_t Row = List->AddItem(u"", i);
		if (!List->columnIds.empty()) List->SetItemText(Row, 0, MenuUpperCase(std::u16string(*Rows[i]->GetTitle())).c_str());
	}
}

INT CSessionOptionContainer::RefreshValues(tarsk::ListInstance* List)
{
	if (!List) return 0;
	const int16_t Count = List->GetRowCount();
	for (int16_t Row = 0; Row < Count; ++Row)
	{
		// The row's value names its option; a row of anything else is left alone.
		COptionRow* Option = At(List->GetRow(Row)->value);
		if (Option && List->columnIds.size() >= 2)
			List->SetItemText(Row, 1, MenuUpperCase(std::u16string(*Option->GetValueText())).c_str());
	}
	return Count;
}

void CSessionOptionContainer::ActivateSelected(tarsk::ListInstance* List, ISessionOptionNotify* InNotify)
{
	if (!List || List->GetRowCount() == 0) return;
	const tarsk::ListRow* Row = List->GetRow(List->GetSelected());
	COptionRow* Option = Row ? At(Row->value) : nullptr;
	if (!Option) return;
	// Set before Activate, because OnOptionChanged ignores a report that arrives while no list is
	// active.
	ActiveList = List;
	Notify = InNotify;
	Option->Activate();
}

void CSessionOptionContainer::OnOptionChanged()
{
	if (!ActiveList) return;
	RefreshValues(ActiveList);
	// Copied and cleared before the call, so a receiver that starts another activation does not
	// have it wiped on return.
	ISessionOptionNotify* Told = Notify;
	ActiveList = nullptr;
	Notify = nullptr;
	if (Told) Told->OnSessionOptionChanged();
}

bool CSessionOptionContainer::ShowOptionPopup(const TArray<FString>& Items, INT Selected, IOptionCallback* Callback)
{
	return Manager && Manager->ShowOptionPopup(Items, Selected, Callback);
}

void CSessionOptionContainer::ShowOptionTextPopup(const FString& Text, INT MaxLength, IOptionCallback* Callback, bool bMasked)
{
	if (Manager) Manager->ShowOptionTextPopup(Text, MaxLength, Callback, bMasked);
}

void CSessionOptionContainer::SetInputLocked(bool Locked)
{
	if (Manager) Manager->SetPlayerInputLocked(Locked);
}

void CSessionOptionContainer::ReadFromSessionInfo(const GameNet::FNetSessionInfo& Info)
{
	// Rows are read in the order they were added. The mode row has to precede the map row, since
	// reading the mode rebuilds the maps and resets their index, which would undo a mission
	// already found.
	for (auto& Row : Rows) Row->ReadFromSessionInfo(Info);
}

void CSessionOptionContainer::WriteToValues(FSessionOptionValues& Values)
{
	for (auto& Row : Rows) Row->WriteToValues(Values);
}

void CSessionOptionContainer::ApplyProfile(const FSessionOptionProfile& Profile)
{
	for (auto& Row : Rows) Row->ApplyProfile(Profile);
}
