/*
 * Runs the HUD's pick list of interactions. Attach finds the widgets and hooks the row template,
 * SetAvailable shows or hides the list, Rebuild and KeepCurrent refill it from the player's
 * choices, and OnKey opens it on a press of the interaction key and performs the selected row on
 * its release. Rows mirrors the list widget index for index, so a row number from the widget looks
 * up its choice directly. While the list is open the player ignores input, and Close or Detach
 * gives it back.
 */
#include "menus/HudInteractionList.h"

#include "menus/ElementGeometry.h"
#include "menus/KeyActions.h"
#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Package.h"
#include "ui/Page.h"

#include "core/Base/CharFunctions.h"

namespace
{
	// The frame of the area's opening animation the list starts at.
	constexpr uint32_t INTERACT_OpenFrame = 7;

	std::u16string RowText(const FHudInteractionChoice& Choice) { return MenuUpperCase(std::u16string(*Choice.Text)); }
}

// The draw hook on the row template's background: the list's look of the row being drawn.
class CInteractionRowFilter : public tarsk::DrawHook
{
public:
	explicit CInteractionRowFilter(CInteractionList* InOwner) : Owner(InOwner) {}
	CInteractionList* Owner;
	bool BeforeDraw(tarsk::Element* Element) override
	{
		if (Owner && Element && Element == Owner->Background) Owner->FilterRow();
		return false;
	}
};

// The list holds its own reference on the hook from here to the destructor, so the hook can be
// pushed and popped by Attach and Detach more than once.
CInteractionList::CInteractionList() : Filter(new CInteractionRowFilter(this)) { Filter->AddRef(); }

CInteractionList::~CInteractionList()
{
	// The row template may still hold the hook (its package may already be gone): it must find no list.
	Filter->Owner = nullptr;
	Filter->Release();
}

// Runs while the list draws. The rows share one template, so its elements are restyled for the row
// about to be drawn. Brackets, co-op background and text colour must be set for a plain row too,
// or it would wear the look of the row drawn before it.
void CInteractionList::FilterRow()
{
	const INT Row = List ? List->GetDrawingRow() : -1;
	if (Row < 0 || Row >= Rows.Num()) return;
	const FHudInteractionChoice& Choice = Rows(Row);
	for (tarsk::Element* Bracket : Brackets) SetImageMaterial(Bracket, Choice.bBlocked ? nullptr : BracketMaterial);
	if (CoopBack) CoopBack->SetVisible(Choice.bCoop);
	if (!Choice.bCoop)
	{
		SetElementColour(TextElement, TemplateTextColour);
		return;
	}
	// The open list takes the keys through OnKey, which is its focus.
	const bool bFocused = bOpen || (HudPage && ListElement && HudPage->GetFocused() == ListElement->AsInteractive());
	// Selection wins over blocking: a blocked co-op row that is selected in the focused list gets
	// COOP_SelectedColour, and bBlocked decides only between the other two colours.
	SetElementColour(TextElement, bFocused && Row == List->GetSelected() ? COOP_SelectedColour : Choice.bBlocked ? COOP_BlockedColour : COOP_NormalColour);
}

bool CInteractionList::Attach(tarsk::Page* HudPage)
{
	// Attaching again succeeds without looking at the page passed in, so moving to another page
	// needs a Detach first. Only a null page fails; elements the page lacks stay null and are
	// tested where they are used.
	if (bAttached) return true;
	if (!HudPage) return false;
	AreaElement = FindChild(HudPage, "A_Interact");
	Area = AreaShownBy(AreaElement);
	ListElement = FindChild(HudPage, "List_interaction");
	tarsk::Instance* Instance = ListElement ? ListElement->GetInstance() : nullptr;
	// The static_cast checks nothing itself, so the type is tested first. An element of another
	// type leaves List null and the row set-up below is skipped.
	List = Instance && Instance->GetType() == 10 ? static_cast<tarsk::ListInstance*>(Instance) : nullptr;
	Button = FindChild(HudPage, "B_interact");
	this->HudPage = HudPage;
	SetCaption(HudPage, "B_interact", TEXT("HUD"), TEXT("Interact"), MENU_InGameFile);
	if (List)
	{
		tarsk::Area* Row = List->itemLink.GetArea();
		Background = FindChild(Row, "BGblack");
		CoopBack = FindChild(Row, "coop_back");
		Brackets[0] = FindChild(Row, "Bracket2");
		Brackets[1] = FindChild(Row, "Bracket1");
		TextElement = FindChild(Row, "T_interact");
		tarsk::Package* Package = List->itemLink.GetPackage();
		BracketMaterial = Package ? Package->FindResourceById(tarsk::NameCrc("hud_select_interact")) : nullptr;
		// Read before the hook is pushed, while the template still has its own colour; FilterRow
		// puts this colour back for plain rows.
		TemplateTextColour = GetElementColour(TextElement).value_or(0xFFFFFFFFu);
		if (CoopBack) CoopBack->SetVisible(false);
		if (Background) Background->PushDrawHook(Filter);
		TextColumn = List->AddColumnByName("T_interact");
		List->options = static_cast<uint8_t>(List->options | tarsk::ListInstance::OptWrapAround);
		// The selection stays hidden until Open sets this flag. The casts bring the int that the
		// bit operators yield back to the option byte.
		List->options = static_cast<uint8_t>(List->options & ~tarsk::ListInstance::OptShowSelection);
	}
	// Closed, neither takes the focus or a key: the player's keys stay the game's.
	for (tarsk::Element* Control : {ListElement, Button})
		if (tarsk::InteractiveElement* Input = Control ? Control->AsInteractive() : nullptr)
		{
			// The focus is dropped before the element is disabled, so the page is not left
			// focusing a control that takes no input.
			if (HudPage->GetFocused() == Input) HudPage->SetFocus(nullptr);
			Input->SetEnabled(false);
		}
	SetShown(false);
	bAttached = true;
	return true;
}

void CInteractionList::Detach()
{
	// The order matters below: the input that Open took is given back while bOpen still says so,
	// and the rows and the hook go while List and Background are still set.
	if (!bAttached) return;
	if (bOpen && Player) Player->SetIgnoringInput(false);
	ClearRows();
	if (Background && Background->DrawHookCount())
		if (tarsk::DrawHook* Hook = Background->PopDrawHook()) Hook->Release();
	Background = CoopBack = TextElement = nullptr;
	Brackets[0] = Brackets[1] = nullptr;
	BracketMaterial = nullptr;
	// ClearRows has just stored the old selection; the next page starts at the first row instead.
	SavedSelection = 0;
	bAttached = bShown = bOpen = bListActive = false;
	AreaElement = ListElement = Button = nullptr;
	HudPage = nullptr;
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
	// Saved only when there are rows, so clearing an already empty list keeps the selection
	// remembered from the last filled one.
	if (List && List->GetRowCount() > 0) SavedSelection = List->GetSelected();
	Rows.Empty();
	if (List) List->Clear();
}

bool CInteractionList::Rebuild()
{
	if (!AreaElement) return false;
	TArray<FHudInteractionChoice> Choices;
	// Asked before anything is cleared: when it fails, the old rows stay as they were.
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
		// The column exists only if the row template has the named element; the row's own text is
		// set either way.
		if (TextColumn >= 0) List->SetItemText(Row, static_cast<int8_t>(TextColumn), Text.c_str());
		List->rows[static_cast<size_t>(Row)].text = Text;
		Rows.AddItem(Choice);
		if (Choice.bBlocked)
			appSetListItemDisabled(List, Row, true);
		else
			bListActive = true;
	}
	// A saved row that is now blocked falls back to row 0. One past the end of a shorter list is
	// left alone here, and the range check before Select below skips it.
	if (SavedSelection >= 0 && SavedSelection < Rows.Num() && Rows(SavedSelection).bBlocked) SavedSelection = 0;
	// The count is a byte: without the clamp 300 rows would be stored as 44.
	List->buttonCount = static_cast<uint8_t>(Rows.Num() < 255 ? Rows.Num() : 255);
	List->UpdateLayout();
	// Input was switched off for the refill and comes back only for an open list with at least one
	// unblocked row.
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
	// Differing counts settle the matter at once and keep the loop from running, so it cannot
	// index past the end of Rows. An unchanged list is not rebuilt and keeps its widget rows and
	// selection.
	bool bDiffers = Choices.Num() != Rows.Num();
	for (INT i = 0; !bDiffers && i < Choices.Num(); ++i)
		bDiffers = Choices(i).bBlocked != Rows(i).bBlocked || Choices(i).bCoop != Rows(i).bCoop || RowText(Choices(i)) != RowText(Rows(i));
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
		// Filled before it is shown: with no rows the list stays hidden, and the next call tries
		// again.
		Rebuild();
		if (Rows.Num() == 0) return;
		// Skips the first frames of the animation: at 40 ms a frame the area starts at 7 * 40 =
		// 280 ms.
		if (Area) Area->SetTime(INTERACT_OpenFrame * static_cast<uint32_t>(Area->GetMsPerFrame()), true);
		SetShown(true);
		bShown = true;
		return;
	}
	if (IsShown())
	{
		// Closing without performing gives the player his input back if the list was open.
		Close(false);
		SetShown(false);
		bShown = false;
	}
}

void CInteractionList::Close(bool bPerform)
{
	if (!AreaElement || !Player) return;
	const INT Selected = List ? List->GetSelected() : -1;
	// With no row selected, or a blocked one, nothing is performed, but the list still closes.
	if (bPerform && Selected >= 0 && Selected < Rows.Num() && !Rows(Selected).bBlocked)
		Player->PerformInteraction(Rows(Selected).Interaction, Rows(Selected).Action);
	if (bOpen) Player->SetIgnoringInput(false);
	bOpen = false;
	if (List) List->options = static_cast<uint8_t>(List->options & ~(tarsk::ListInstance::OptInputEnabled | tarsk::ListInstance::OptShowSelection));
	UpdateCaption();
}

void CInteractionList::UpdateCaption()
{
	// Reads bOpen, so Open and Close must change it before they call this.
	if (tarsk::Area* Page = HudPage) SetCaption(Page, "B_interact", TEXT("HUD"), bOpen ? TEXT("Exit") : TEXT("Interact"), MENU_InGameFile);
}

INT CInteractionList::NextFreeRow(INT From, INT Step) const
{
	// With no rows the loop never runs, which also keeps the modulo from dividing by zero.
	const INT Count = Rows.Num();
	for (INT n = 1; n <= Count; ++n)
	{
		// C++ keeps the sign of a remainder, hence the second Count: with 4 rows, From 0 and Step
		// -1, -1 % 4 is -1, and (-1 + 4) % 4 gives row 3. The last turn comes back to From, so a
		// lone free row finds itself.
		const INT Row = ((From + Step * n) % Count + Count) % Count;
		if (!Rows(Row).bBlocked) return Row;
	}
	return -1;
}

bool CInteractionList::Open()
{
	if (!AreaElement || !Player || !Player->CanInteract()) return false;
	// A repeated call while open does not take the input twice, though it does move the selection
	// back to the first free row.
	if (!bOpen) Player->SetIgnoringInput(true);
	bOpen = true;
	UpdateCaption();
	if (List)
	{
		List->options = static_cast<uint8_t>(List->options | tarsk::ListInstance::OptInputEnabled | tarsk::ListInstance::OptShowSelection);
		// Starting from -1 with step 1, the search tries row 0 first. With every row blocked
		// nothing is selected, so a later Close performs nothing.
		const INT First = bListActive ? NextFreeRow(-1, 1) : -1;
		if (First >= 0) List->Select(static_cast<int16_t>(First), true, false);
		else List->Select(-1, true, false);
	}
	return true;
}

bool CInteractionList::OnKey(INT EngineKey, bool bPress, const TCHAR* Binding)
{
	if (!bAttached || !IsShown()) return false;
	// Tested before bOpen, since this key is the one that opens the list. Its release counts only
	// when the list is open.
	if (IsKeyAction(Binding, TEXT("Interaction")))
	{
		if (bPress) return Open();
		if (!bOpen) return false;
		Close(true);
		return true;
	}
	if (!bOpen || !bPress) return false;
	const bool bUp = IsKeyAction(Binding, TEXT("MoveForward")) || IsKeyAction(Binding, TEXT("AnalogUp")) || EngineKey == KEYCODE_Up || EngineKey == KEYCODE_WheelUp;
	const bool bDown = IsKeyAction(Binding, TEXT("MoveBackward")) || IsKeyAction(Binding, TEXT("AnalogDown")) || EngineKey == KEYCODE_Down || EngineKey == KEYCODE_WheelDown;
	if (bUp || bDown)
	{
		// The key is still reported as taken when there is nothing to move through.
		if (!List || Rows.Num() == 0) return true;
		const INT Selected = List->GetSelected();
		// Without a valid selection the search starts just outside the list: down from -1 tries
		// row 0, and up from 3 in a list of three tries row 2.
		const INT From = Selected >= 0 && Selected < Rows.Num() ? Selected : (bDown ? -1 : Rows.Num());
		const INT Row = NextFreeRow(From, bDown ? 1 : -1);
		if (Row >= 0) List->Select(static_cast<int16_t>(Row), true, false);
		return true;
	}
	// Sideways keys do nothing in the list but are reported as taken while it is open.
	return EngineKey == KEYCODE_Left || EngineKey == KEYCODE_Right || IsKeyAction(Binding, TEXT("AnalogLeft")) || IsKeyAction(Binding, TEXT("AnalogRight")) ||
	    IsKeyAction(Binding, TEXT("StrafeLeft")) || IsKeyAction(Binding, TEXT("StrafeRight"));
}
