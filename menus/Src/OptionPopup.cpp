/*
 * Runs one popup page in two modes: a list of options to pick from, or a text line to type into.
 * Show and ShowText fill the page, remember the caller's callback and open it. The control
 * listener then turns focus, activation and escape into Highlight, Accept and Cancel, while the
 * page listener feeds Update with time. Answer closes the popup before it reports to the callback.
 * Init must succeed first, and Reset drops the page so that Init can bind a new one.
 */
#include "menus/OptionPopup.h"

#include "menus/ElementGeometry.h"
#include "menus/KeyActions.h"
#include "menus/MenuEventHandler.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "engine/Input/TarskInteraction.h"

#include "ui/ControlInstances.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

namespace
{
	FString RowText(const tarsk::ListInstance* List, int16_t Row) { return appListItemText(List, Row); }
}

// Every event of the popup's controls is the popup's.
class COptionPopupListener : public tarsk::EventHandler
{
public:
	explicit COptionPopupListener(COptionPopup& InPopup) : Popup(InPopup) {}
	bool SetFocus(tarsk::InteractiveElement*) override
	{
		Popup.Highlight();
		return true;
	}
	bool Activate(tarsk::InteractiveElement*) override
	{
		Popup.Accept();
		return true;
	}
	bool Escape(tarsk::InteractiveElement*) override
	{
		Popup.Cancel();
		return true;
	}

private:
	COptionPopup& Popup;
};

class COptionPopupPageListener : public tarsk::PageListener
{
public:
	explicit COptionPopupPageListener(COptionPopup& InPopup) : Popup(InPopup) {}
	bool Activated(tarsk::Page*) override { return true; }
	bool Uncovered(tarsk::Page*, tarsk::Page*) override { return true; }
	bool Tick(tarsk::Page* Page, uint32_t Step) override
	{
		// The step comes in milliseconds, so 16 becomes 0.016 seconds. Ticks of other pages are
		// ignored.
		if (Page == Popup.GetPage()) Popup.Update(static_cast<FLOAT>(Step) * 0.001f);
		return true;
	}

private:
	COptionPopup& Popup;
};

COptionPopup::COptionPopup() = default;

COptionPopup::~COptionPopup()
{
	// Gives back the popup's own references, taken in Init; the one made for the page is separate.
	if (Listener) Listener->Release();
	if (PageListener) PageListener->Release();
}

bool COptionPopup::Init(CMenusManager* InManager)
{
	// A second call without a Reset between returns false, not true, and leaves the binding alone.
	if (bInitialised || !InManager) return false;
	tarsk::PackageVortan* System = InManager->FindPackage("system_PC");
	tarsk::Page* Found = System ? dynamic_cast<tarsk::Page*>(System->FindDefinitionById(tarsk::NameCrc("P_OptionPopup"))) : nullptr;
	tarsk::Element* ListElement = FindChild(Found, "LST_Options");
	tarsk::Element* TextElement = FindChild(Found, "L_Option");
	tarsk::ListInstance* Rows = FindList(Found, "LST_Options");
	// The members are set only once everything is found, so a failed Init leaves no half-bound
	// popup.
	if (!Found || !ListElement || !TextElement || !Rows) return false;
	Manager = InManager;
	Page = Found;
	ListControl = ListElement;
	TextControl = TextElement;
	List = Rows;
	// Reset keeps both listeners, so a later Init uses them again instead of making new ones.
	if (!Listener)
	{
		Listener = new COptionPopupListener(*this);
		Listener->AddRef();
	}
	if (!PageListener)
	{
		PageListener = new COptionPopupPageListener(*this);
		PageListener->AddRef();
	}
	AttachEventHandlerToControls(Page, Listener);
	// The page gets a reference of its own, beside the one the popup holds.
	PageListener->AddRef();
	Page->AddListener(PageListener);
	Manager->AttachCursor(Page);
	bInitialised = true;
	return true;
}

void COptionPopup::Reset()
{
	// Must come before Manager is cleared. The hook is dropped only if it is still this popup's,
	// so that another owner's hook survives.
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	// The page and its controls are the package's: they go with it, and with them their references.
	Callback = nullptr;
	Manager = nullptr;
	Page = nullptr;
	ListControl = TextControl = nullptr;
	List = nullptr;
	Typed.Empty();
	bInitialised = false;
	Step = 0.01f;
	Timer = 0.0f;
}

// The mode is not stored but read from which control is visible. Show and ShowText must therefore
// switch both controls.
bool COptionPopup::IsTextMode() const { return TextControl && TextControl->IsVisible() && !(ListControl && ListControl->IsVisible()); }

bool COptionPopup::Show(const TArray<FString>& Items, INT Selected, IOptionCallback* InCallback)
{
	if (!bInitialised) return false;
	// The popup may still be in text mode from an earlier ShowText, and must not go on taking
	// characters behind the list.
	if (Manager->TextHook == this) Manager->TextHook = nullptr;
	TextControl->SetVisible(false);
	ListControl->SetVisible(true);
	// A callback still waiting from an earlier call is replaced without being told.
	Callback = InCallback;
	List->Clear();
	const INT Count = Items.Num();
	const INT Shown = Count < MAX_VISIBLE_ROWS ? Count : MAX_VISIBLE_ROWS;
	// The rows are added with a button count for every item, up to the 255 a byte can hold, and
	// only then is the count cut to the visible rows. With 300 items it goes from 255 to
	// MAX_VISIBLE_ROWS.
	List->buttonCount = static_cast<uint8_t>(Count < 255 ? Count : 255);
	List->UpdateLayout();
	for (INT i = 0; i < Count; ++i) List->AddItem(*Items(i), 0);
	List->buttonCount = static_cast<uint8_t>(Shown);
	List->UpdateLayout();
	List->Select(static_cast<int16_t>(Selected), true, false);

	INT Width = 0, Height = 0;
	Manager->GetUIScreenSize(Width, Height);
	// Placed twice: the first time at the origin only to measure the list, the second time centred
	// by that width. On a 640 by 480 screen a list 176 wide goes to x = 320 - 88 = 232 and y =
	// 240.
	const tarsk::Rect Bounds = appPlaceList(ListControl, List, tarsk::Point{0, 0});
	appPlaceList(ListControl, List, tarsk::Point{appWrapCoord(Width / 2, -(Bounds.right - Bounds.left) / 2), static_cast<int16_t>(Height / 2)});

	MaxRows = Shown;
	// Short lists step more slowly. With 16 ms ticks, 0.05 is passed on the fourth tick and 0.01
	// on every tick.
	Step = MaxRows < 6 ? 0.05f : 0.01f;
	Timer = 0.0f;
	if (Manager->IsTopPage(Page)) return true;
	Page->FocusFirstInteractive();
	Manager->ShowPage(Page, true, false, MENU_LAYER_Pages);
	return true;
}

void COptionPopup::ShowTyped()
{
	// Only the drawn text is masked, one asterisk for each character; Typed keeps what Answer
	// hands over.
	SetElementText(TextControl, bMaskTyped ? std::u16string(size_t(Typed.Len()), u'*') : std::u16string(*Typed));
}

void COptionPopup::ShowText(const FString& Text, INT InMaxLength, IOptionCallback* InCallback, bool bMasked)
{
	if (!bInitialised || !TextControl) return;
	TextControl->SetVisible(true);
	ListControl->SetVisible(false);
	Page->FocusFirstInteractive();
	Callback = InCallback;
	// Zero or less becomes 0, which means that the starting text is not cut.
	MaxLength = InMaxLength > 0 ? InMaxLength : 0;
	if (auto* Edit = dynamic_cast<tarsk::EditBoxInstance*>(TextControl->GetInstance()))
		Edit->limit = static_cast<uint16_t>(MaxLength < 0xFFFF ? MaxLength : 0xFFFF);
	// With a limit of 8, a text of 12 characters starts as its first 8.
	Typed = MaxLength && Text.Len() > MaxLength ? Text.Left(MaxLength) : Text;
	bMaskTyped = bMasked;
	ShowTyped();
	if (!Manager->IsTopPage(Page)) Manager->ShowPage(Page, true, false, MENU_LAYER_Pages);
	if (tarsk::IsInteractiveElement(*TextControl)) Page->SetFocus(TextControl->AsInteractive());
	// From here until Close, Show or Reset, the manager's text hook is this popup.
	Manager->TextHook = this;
}

void COptionPopup::OnTypedCharacter(INT Character)
{
	if (!Callback || !IsTextMode()) return;
	if (appTypeCharacter(Typed, Character, MaxLength)) ShowTyped();
}

// Leaves Callback in place and tells nobody; reporting is Answer's part.
void COptionPopup::Close()
{
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	if (Manager && Page && Manager->IsTopPage(Page)) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
}

void COptionPopup::Answer(bool Accepted)
{
	if (!bInitialised) return;
	// Read before Close, while the controls still show which mode the popup was opened in.
	const bool TextMode = IsTextMode();
	Close();
	// Cleared before the call: the callback may open the popup again.
	IOptionCallback* Told = Callback;
	Callback = nullptr;
	if (!Told) return;
	if (TextMode)
	{
		if (!Accepted) Told->OnOptionCancel(0, 0, Typed);
		else if (Typed.Len() || Told->IsEmptyValueAllowed()) Told->OnOptionAccept(0, 0, Typed);
		return;
	}
	const int16_t Row = List->GetSelected();
	// With an empty list or no valid row selected there is nothing to report, so the callback
	// hears nothing.
	if (List->GetRowCount() <= 0 || Row < 0 || Row >= List->GetRowCount()) return;
	if (Accepted) Told->OnOptionAccept(Row, List->GetRow(Row)->value, RowText(List, Row));
	else Told->OnOptionCancel(Row, List->GetRow(Row)->value, RowText(List, Row));
}

void COptionPopup::Highlight()
{
	if (!Callback || !List) return;
	const int16_t Row = List->GetSelected();
	if (List->GetRowCount() <= 0 || Row < 0 || Row >= List->GetRowCount()) return;
	Callback->OnOptionHighlight(Row, List->GetRow(Row)->value, RowText(List, Row));
	if (Manager && Manager->Interaction) Manager->PlayInterfaceSound(Manager->Interaction->ScrollSound);
}

void COptionPopup::Update(FLOAT Seconds)
{
	if (!List) return;
	Timer += Seconds;
	// While fewer rows are visible than MaxRows, each step lifts the list by half its present
	// height: a height of 48 moves it up 24. Once the rows are all visible the list stays put.
	if (Timer <= Step || List->GetVisibleCount() >= MaxRows) return;
	tarsk::Rect Bounds{};
	List->GetBounds(Bounds);
	MoveList(-(Bounds.bottom - Bounds.top) / 2);
	Timer = 0.0f;
}

void COptionPopup::MoveList(INT DeltaY)
{
	tarsk::Point At{};
	if (!GetElementPosition(ListControl, At)) return;
	At.y = appWrapCoord(At.y, DeltaY);
	appPlaceList(ListControl, List, At);
}

tarsk::Rect appPlaceList(tarsk::Element* ListControl, tarsk::ListInstance* List, const tarsk::Point& At)
{
	tarsk::Rect Bounds{};
	if (!ListControl || !List) return Bounds;
	SetElementPosition(ListControl, At);
	// Its scroll bar goes with it.
	if (List->slider) SetElementPosition(List->slider, At);
	// The layout has to follow the new position before the bounds are read; Show and Update rely
	// on the fresh rectangle.
	List->UpdateLayout();
	List->GetBounds(Bounds);
	return Bounds;
}
