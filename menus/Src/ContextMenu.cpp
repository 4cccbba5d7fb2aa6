/*
 * Shows a list of options at the pointer and reports the outcome to a callback. Init must succeed
 * before Show, which fills and places the list; the listener then turns activation into an accept,
 * and escape or a click beside the list into a cancel. All three end in Close, which hides the
 * page and tells the callback at most once per Show.
 */
#include "menus/ContextMenu.h"

#include "menus/MenuEventHandler.h"
#include "menus/MenusManager.h"
#include "menus/OptionPopup.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"
#include "ui/PageStack.h"

#include "core/Base/SafeArith.h"

class CContextMenuListener : public tarsk::EventHandler
{
public:
	// Holds a plain reference, so the menu has to outlive any event sent to this listener.
	explicit CContextMenuListener(CContextMenu& InMenu) : Menu(InMenu) {}
	bool Activate(tarsk::InteractiveElement* Control) override
	{
		if (!IsList(Control)) return false;
		Menu.Choose();
		return true;
	}
	bool Escape(tarsk::InteractiveElement*) override
	{
		Menu.Dismiss();
		return true;
	}
	bool MouseDown(tarsk::InteractiveElement* Control, const tarsk::PointerEvent&) override
	{
		tarsk::Element* Beside = Menu.GetCatchAll();
		if (!Control || !Beside || !tarsk::IsInteractiveElement(*Beside) || Control != Beside->AsInteractive()) return false;
		Menu.ClickBeside();
		return true;
	}

private:
	bool IsList(tarsk::InteractiveElement* Control) const
	{
		tarsk::Element* List = Menu.GetListControl();
		return Control && List && tarsk::IsInteractiveElement(*List) && Control == List->AsInteractive();
	}
	CContextMenu& Menu;
};

CContextMenu::CContextMenu() = default;

CContextMenu::~CContextMenu()
{
	if (Listener) Listener->Release();
}

// Returns false when already initialised as well as on failure. Members are set only once both
// page and list are found; the catch-all button may be missing, and clicks beside the list then go
// unhandled.
bool CContextMenu::Init(CMenusManager* InManager)
{
	if (bInitialised || !InManager) return false;
	tarsk::PackageVortan* System = InManager->FindPackage("system_PC");
	tarsk::Page* Found = System ? dynamic_cast<tarsk::Page*>(System->FindDefinitionById(tarsk::NameCrc("P_ContextMenu"))) : nullptr;
	tarsk::ListInstance* Rows = FindList(Found, "LST_Menu");
	if (!Found || !Rows) return false;
	Manager = InManager;
	Page = Found;
	ListControl = FindChild(Found, "LST_Menu");
	CatchAll = FindChild(Found, "B_EmptyCatchAllButton");
	List = Rows;
	Manager->AttachCursor(Page);
	if (!Listener)
	{
		Listener = new CContextMenuListener(*this);
		// This is the menu's own reference, given back in the destructor. The listener survives
		// Reset and is used again by the next Init.
		Listener->AddRef();
	}
	AttachEventHandlerToControls(Page, Listener);
	bInitialised = true;
	return true;
}

// A waiting callback is dropped without being told.
void CContextMenu::Reset()
{
	Callback = nullptr;
	Manager = nullptr;
	Page = nullptr;
	ListControl = CatchAll = nullptr;
	List = nullptr;
	bInitialised = false;
}

void CContextMenu::Show(const TArray<FString>& Items, IOptionCallback* InCallback, const TArray<FLOAT>* Values, DWORD EnabledMask)
{
	if (!bInitialised || !List) return;
	Page->SetFocus(nullptr);
	// Replaces a callback still waiting from an earlier Show, which then hears nothing.
	Callback = InCallback;
	List->Clear();
	for (INT i = 0; i < Items.Num(); ++i)
	{
		const int16_t Row = List->AddItem(*Items(i), 0);
		if (Row < 0) continue;
		// Values lose their fraction, so 2.9 is stored as 2; a row beyond the end of Values gets
		// 0.
		if (Values) List->rows[static_cast<size_t>(Row)].value = i < Values->Num() ? appTruncToInt((*Values)(i)) : 0;
		// Bit n enables row n: a mask of 5 enables rows 0 and 2 and disables the rest. Rows from
		// MASK_BITS on have no bit and are disabled.
		if (Row >= MASK_BITS || !(EnabledMask & (1u << Row))) appSetListItemDisabled(List, Row, true);
	}
	List->buttonCount = static_cast<uint8_t>(Items.Num() < 255 ? Items.Num() : 255);
	List->UpdateLayout();

	// At the cursor, pulled back so that it stays on the screen.
	INT Width = 0, Height = 0;
	Manager->GetUIScreenSize(Width, Height);
	// Placed at the origin first, just to measure the list.
	const tarsk::Rect Bounds = appPlaceList(ListControl, List, tarsk::Point{0, 0});
	const INT ListWidth = Bounds.right - Bounds.left, ListHeight = Bounds.bottom - Bounds.top;
	const tarsk::Point Cursor = Manager->GetPageStack() ? Manager->GetPageStack()->GetPointerPosition() : tarsk::Point{};
	INT X = Cursor.x, Y = Cursor.y;
	// On a screen 1280 wide, a list of width 200 with the cursor at 1200 would end at 1400, so X
	// becomes 1080.
	if (X + ListWidth > Width) X = Width - ListWidth;
	if (Y + ListHeight > Height) Y = Height - ListHeight;
	appPlaceList(ListControl, List, tarsk::Point{static_cast<int16_t>(X), static_cast<int16_t>(Y)});
	if (!Manager->IsTopPage(Page)) Manager->ShowPage(Page, true, false, MENU_LAYER_Pages);
}

void CContextMenu::Close(bool Accepted, bool CheckRange)
{
	if (Manager && Page && Manager->IsTopPage(Page)) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
	IOptionCallback* Told = Callback;
	// Cleared before the call, so that a callback which opens the menu again keeps its new
	// registration.
	Callback = nullptr;
	if (!Told || !List) return;
	const int16_t Row = List->GetSelected();
	const tarsk::ListRow* R = List->GetRow(Row);
	// Without a selected row the callback is not told at all, even for a cancel.
	if (Row < 0 || !R || (CheckRange && Row >= List->GetRowCount())) return;
	if (Accepted) Told->OnOptionAccept(Row, R->value, FString(R->text.c_str()));
	else Told->OnOptionCancel(Row, R->value, FString(R->text.c_str()));
}

void CContextMenu::Choose() { Close(true, false); }
void CContextMenu::Dismiss() { Close(false, false); }
void CContextMenu::ClickBeside() { Close(false, true); }
