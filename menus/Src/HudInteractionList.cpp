#include "menus/HudInteractionList.h"

#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Page.h"

namespace
{
	// The button state a blocked row is drawn in.
	constexpr int ROWSTATE_Disabled = 2;
	// The frame of the area's opening animation the list starts at.
	constexpr uint32_t INTERACT_OpenFrame = 7;

	std::u16string RowText(const FHudInteractionChoice& Choice) { return MenuUpperCase(std::u16string(*Choice.Text)); }
}

bool CInteractionList::Attach(tarsk::Page* HudPage)
{
	if (bAttached) return true;
	if (!HudPage) return false;
	AreaElement = FindChild(HudPage, "A_Interact");
	Area = AreaShownBy(AreaElement);
	ListElement = FindChild(HudPage, "List_interaction");
	tarsk::Instance* Instance = ListElement ? ListElement->GetInstance() : nullptr;
	List = Instance && Instance->GetType() == 10 ? static_cast<tarsk::ListInstance*>(Instance) : nullptr;
	Button = FindChild(HudPage, "B_interact");
	SetCaption(HudPage, "B_interact", TEXT("HUD"), TEXT("Interact"), MENU_InGameFile);
	if (List)
	{
		TextColumn = List->AddColumnByName("T_interact");
		List->options = static_cast<uint8_t>(List->options | tarsk::ListInstance::OptWrapAround);
		List->options = static_cast<uint8_t>(List->options & ~tarsk::ListInstance::OptShowSelection);
	}
	// Closed, neither takes the focus or a key: the player's keys stay the game's.
	for (tarsk::Element* Control : {ListElement, Button})
		if (tarsk::InteractiveElement* Input = Control ? Control->AsInteractive() : nullptr)
		{
			if (HudPage->GetFocused() == Input) HudPage->SetFocus(nullptr);
			Input->SetEnabled(false);
		}
	SetShown(false);
	bAttached = true;
	return true;
}

void CInteractionList::Detach()
{
	if (!bAttached) return;
	ClearRows();
	SavedSelection = 0;
	bAttached = bShown = bOpen = bListActive = false;
	AreaElement = ListElement = Button = nullptr;
	Area = nullptr;
	List = nullptr;
	TextColumn = -1;
}

void CInteractionList::SetShown(bool bShow)
{
	if (AreaElement) AreaElement->SetVisible(bShow);
	if (ListElement) ListElement->SetVisible(bShow);
	if (Button) Button->SetVisible(bShow);
}

bool CInteractionList::IsShown() const { return AreaElement && AreaElement->IsVisible(); }

void CInteractionList::ClearRows()
{
	if (List && List->GetRowCount() > 0) SavedSelection = List->GetSelected();
	Rows.Empty();
	if (List) List->Clear();
}

bool CInteractionList::Rebuild()
{
	if (!AreaElement) return false;
	TArray<FHudInteractionChoice> Choices;
	if (!Player || !Player->GetInteractionChoices(Choices)) return false;
	if (!List) return true;
	ClearRows();
	bListActive = false;
	List->options = static_cast<uint8_t>(List->options & ~tarsk::ListInstance::OptInputEnabled);
	for (INT i = 0; i < Choices.Num(); ++i)
	{
		const FHudInteractionChoice& Choice = Choices(i);
		const int16_t Row = List->AddItem(u"", i);
		const std::u16string Text = RowText(Choice);
		if (TextColumn >= 0) List->SetItemText(Row, static_cast<int8_t>(TextColumn), Text.c_str());
		List->rows[static_cast<size_t>(Row)].text = Text;
		Rows.AddItem(Choice);
		if (Choice.bBlocked)
		{
			List->SetRowDisabled(Row, true);
			List->SetRowState(Row, ROWSTATE_Disabled);
		}
		else
			bListActive = true;
	}
	if (SavedSelection >= 0 && SavedSelection < Rows.Num() && Rows(SavedSelection).bBlocked) SavedSelection = 0;
	List->buttonCount = static_cast<uint8_t>(Rows.Num() < 255 ? Rows.Num() : 255);
	List->UpdateLayout();
	if (bOpen && bListActive)
	{
		List->options = static_cast<uint8_t>(List->options | tarsk::ListInstance::OptInputEnabled);
		if (SavedSelection >= 0 && SavedSelection < Rows.Num()) List->Select(static_cast<int16_t>(SavedSelection), true, false);
	}
	return true;
}

void CInteractionList::KeepCurrent()
{
	if (!IsShown() || !Player) return;
	TArray<FHudInteractionChoice> Choices;
	if (!Player->GetInteractionChoices(Choices)) return;
	bool bDiffers = Choices.Num() != Rows.Num();
	for (INT i = 0; !bDiffers && i < Choices.Num(); ++i)
		bDiffers = Choices(i).bBlocked != Rows(i).bBlocked || RowText(Choices(i)) != RowText(Rows(i));
	if (bDiffers) Rebuild();
}

void CInteractionList::SetAvailable(bool bAvailable)
{
	if (bAvailable)
	{
		if (IsShown() || bShown)
		{
			// Hidden for want of rows, it is shown again once rows come back:
			// left marked shown, nothing would ever rebuild it.
			if (Rows.Num() == 0)
			{
				SetShown(false);
				bShown = false;
			}
			return;
		}
		Rebuild();
		if (Rows.Num() == 0) return;
		if (Area) Area->SetTime(INTERACT_OpenFrame * static_cast<uint32_t>(Area->GetMsPerFrame()), true);
		SetShown(true);
		bShown = true;
		return;
	}
	if (IsShown())
	{
		Close(false);
		SetShown(false);
		bShown = false;
	}
}

void CInteractionList::Close(bool bPerform)
{
	if (!AreaElement || !Player) return;
	const INT Selected = List ? List->GetSelected() : -1;
	if (bPerform && Selected >= 0 && Selected < Rows.Num() && !Rows(Selected).bBlocked)
		Player->PerformInteraction(Rows(Selected).Interaction, Rows(Selected).Action);
	bOpen = false;
	if (List) List->options = static_cast<uint8_t>(List->options & ~tarsk::ListInstance::OptInputEnabled);
}
