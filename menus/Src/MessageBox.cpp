/*
 * Shows message boxes one at a time on a single shared page, taking them from a queue sorted by
 * rising priority, so the box on show is the last entry. Show copies an entry into the queue and
 * Present fills the page from the last one. The page's controls report to a listener, which passes
 * clicks and keys on to Accept, Cancel and OnKey. An answer removes the entry, calls its callback
 * and then presents the next box. The queue owns its entries, and Init must succeed before Show
 * accepts any.
 */
#include "menus/MessageBox.h"

#include "menus/MenuEventHandler.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Names.h"
#include "ui/Page.h"
#include "ui/ShapeInstances.h"

#include "core/System/Localization.h"

// Turns the box's control events into answers; every event it sees was the menus' to take.
class CMessageBoxListener : public tarsk::EventHandler
{
public:
	CMessageBoxListener(CMessageBox& InBox, CMenusManager& InManager) : Box(InBox), Manager(InManager) {}

	bool Activate(tarsk::InteractiveElement* Control) override
	{
		Manager.bInputConsumed = true;
		if (Control == Box.GetOkButton() || Control == Box.GetOkAloneButton()) Box.Accept();
		else if (Control == Box.GetCancelButton()) Box.Cancel();
		return false;
	}
	bool Escape(tarsk::InteractiveElement*) override
	{
		Manager.bInputConsumed = true;
		Box.Cancel();
		return true;
	}
	bool KeyDown(tarsk::InteractiveElement*, const tarsk::KeyEvent& Event) override
	{
		Manager.bInputConsumed = true;
		// OnKey passes keys on only for a locked box; with other boxes the key is taken and has no
		// further effect here.
		Box.OnKey(static_cast<INT>(Event.keyCode), true);
		return true;
	}
	bool KeyUp(tarsk::InteractiveElement*, const tarsk::KeyEvent& Event) override
	{
		Manager.bInputConsumed = true;
		Box.OnKey(static_cast<INT>(Event.keyCode), false);
		return true;
	}
	bool MouseEnter(tarsk::InteractiveElement* Control) override
	{
		Manager.bInputConsumed = true;
		// Pointing at a control moves the focus to it, so the mouse and the keys agree on the
		// chosen button.
		Box.FocusControl(Control);
		return true;
	}

private:
	CMessageBox& Box;
	CMenusManager& Manager;
};

namespace
{
	tarsk::InteractiveElement* InteractiveChild(tarsk::Area* Area, const char* Name)
	{
		tarsk::Element* Child = FindChild(Area, Name);
		return Child && tarsk::IsInteractiveElement(*Child) ? Child->AsInteractive() : nullptr;
	}

	tarsk::TextInstance* TextChild(tarsk::Area* Area, const char* Name)
	{
		tarsk::Instance* Instance = FindControl(Area, Name);
		// The type is tested before the cast, so a control of another kind gives null, and Init
		// then refuses the page.
		return Instance && Instance->GetType() == 8 ? static_cast<tarsk::TextInstance*>(Instance) : nullptr;
	}

	void ShowControl(tarsk::Element* Element, bool Visible, bool Enabled)
	{
		// The box area and the backdrop are optional on the page, so null is expected here.
		if (!Element) return;
		Element->SetVisible(Visible);
		if (tarsk::IsInteractiveElement(*Element)) SetElementEnabled(Element->AsInteractive(), Enabled);
	}
}

CMessageBox::CMessageBox() = default;

CMessageBox::~CMessageBox()
{
	for (FEntry* Entry : Queue) delete Entry;
	if (Listener) Listener->Release();
}

bool CMessageBox::Init(CMenusManager* InManager)
{
	if (bInitialised || !InManager) return false;
	tarsk::PackageVortan* System = InManager->FindPackage("system_PC");
	tarsk::Page* Found = System ? dynamic_cast<tarsk::Page*>(System->FindDefinitionById(tarsk::NameCrc("P_MsgBox"))) : nullptr;
	if (!Found) return false;
	tarsk::InteractiveElement* Ok = InteractiveChild(Found, "B_OK");
	tarsk::InteractiveElement* OkAlone = InteractiveChild(Found, "B_OKALONE");
	tarsk::InteractiveElement* CancelControl = InteractiveChild(Found, "B_CANCEL");
	tarsk::TextInstance* Title = TextChild(Found, "L_Title");
	tarsk::TextInstance* Message = TextChild(Found, "L_MSG");
	if (!Ok || !OkAlone || !CancelControl || !Title || !Message) return false;
	// Nothing is stored until every required control has been found, so a failed Init leaves the
	// members as they were.
	Manager = InManager;
	SystemPackage = System;
	Page = Found;
	OkButton = Ok;
	OkAloneButton = OkAlone;
	CancelButton = CancelControl;
	TitleText = Title;
	MessageText = Message;
	BoxArea = FindChild(Found, "A_MsgBox");
	BackPlaceholder = FindChild(Found, "Back");
	Manager->AttachCursor(Page);
	// Reset keeps the listener, so a later Init uses it again and only has to attach it to the
	// newly found page.
	if (!Listener)
	{
		Listener = new CMessageBoxListener(*this, *Manager);
		Listener->AddRef();
	}
	AttachEventHandlerToControls(Page, Listener);
	bInitialised = true;
	return true;
}

bool CMessageBox::Show(const FEntry& Shown)
{
	if (!bInitialised) return false;
	// The queue keeps its own copy, so the caller's entry may go out of scope.
	FEntry* Entry = new FEntry(Shown);
	const bool YesNo = (Entry->Flags & MB_YesNo) != 0;
	if (!Entry->AcceptText.Len()) Entry->AcceptText = Localize(TEXT("MESSAGEBOX"), YesNo ? TEXT("Yes") : TEXT("DefaultAccept"), TEXT("System"));
	if (!Entry->CancelText.Len()) Entry->CancelText = Localize(TEXT("MESSAGEBOX"), YesNo ? TEXT("No") : TEXT("DefaultCancel"), TEXT("System"));
	// Read before the insertion, which may put the new entry on top.
	const FEntry* PreviousTop = Top();
	// In front of the first entry whose priority is not lower: of equals, the older stays on top.
	auto At = Queue.begin();
	while (At != Queue.end() && (*At)->Priority < Entry->Priority) ++At;
	Queue.insert(At, Entry);
	if (bShowing)
	{
		// With a box of priority 5 on show, a new 5 waits beneath it, while a 7 takes its place
		// and the 5 returns after the 7 is answered.
		if (!PreviousTop || PreviousTop->Priority >= Entry->Priority) return true;
		HidePage();
	}
	Present();
	return true;
}

void CMessageBox::Present()
{
	const FEntry* Entry = Top();
	if (!Entry) return;
	// Comes before Fill, which then sets the focus that the kind of box calls for; the other way
	// round, this would undo it.
	Page->FocusFirstInteractive();
	Fill(*Entry);
	bShowing = true;
	Manager->ShowPage(Page, true, Entry->bModal, MENU_LAYER_Dialogs);
}

void CMessageBox::Fill(const FEntry& Entry)
{
	if (BackPlaceholder) BackPlaceholder->SetVisible(Entry.bBackdrop);
	// The kinds are tested in this order, so a box with several flags set counts as the first that
	// matches: no button, then one, then two.
	if (Entry.Flags & MB_NoButton)
	{
		ShowControl(OkButton, false, false);
		ShowControl(CancelButton, false, false);
		ShowControl(BoxArea, false, false);
		ShowControl(OkAloneButton, false, Entry.bLocked);
		// A locked wait box keeps a hidden focus, so its keys still reach the caller.
		if (Entry.bLocked) FocusControl(OkAloneButton);
		else FocusControl(nullptr);
		KeyHints.Empty();
	}
	else if (Entry.Flags & MB_OneButton)
	{
		ShowControl(OkButton, false, false);
		ShowControl(CancelButton, false, false);
		ShowControl(BoxArea, true, true);
		ShowControl(OkAloneButton, true, true);
		SetElementText(OkAloneButton, std::u16string(*Entry.AcceptText));
		FocusControl(OkAloneButton);
		KeyHints = TEXT("A,MsgBox_A");
	}
	else if (Entry.Flags & MB_TwoButtonMask)
	{
		ShowControl(OkAloneButton, false, false);
		ShowControl(BoxArea, true, true);
		ShowControl(CancelButton, true, true);
		SetElementText(CancelButton, std::u16string(*Entry.CancelText));
		const bool AcceptShown = !(Entry.Flags & MB_CancelOnly);
		ShowControl(OkButton, AcceptShown, AcceptShown);
		SetElementText(OkButton, std::u16string(*Entry.AcceptText));
		// The focus starts on the refusing button, so an immediate confirmation doesn't accept by
		// accident.
		FocusControl(CancelButton);
		KeyHints = (Entry.Flags & MB_YesNo) ? TEXT("B,MsgBoxNo_B,A,MsgBoxYes_A") : TEXT("B,MsgBox_B,A,MsgBox_A");
	}
	TitleText->text = std::u16string(*Entry.Title);
	MessageText->text = MenuLineBreaks(Entry.Message);
}

void CMessageBox::FocusControl(tarsk::InteractiveElement* Control)
{
	if (!Page) return;
	if (tarsk::InteractiveElement* Focused = Page->GetFocused(); Focused && Focused != Control)
	{
		// The old control is also released, so it doesn't stay drawn as pressed after losing the
		// focus.
		Focused->SetFocused(false);
		Focused->SetPressed(false);
	}
	Page->SetFocus(Control);
}

void CMessageBox::HidePage()
{
	// A page covered by another one is left on the stack.
	if (Manager && Page && Manager->IsTopPage(Page)) Manager->ShowPage(Page, false, false, MENU_LAYER_Dialogs);
}

INT CMessageBox::CurrentId() const { return bShowing && Top() ? Top()->Id : -1; }

bool CMessageBox::IsQueued(INT Id) const
{
	for (const FEntry* Entry : Queue)
		if (Entry->Id == Id) return true;
	return false;
}

void CMessageBox::Answer(bool Accepted)
{
	FEntry* Entry = Queue.back();
	HidePage();
	// Taken out before the callback runs, so a Clear or Close made from there can't free the
	// entry, which is still needed until the delete below.
	Queue.pop_back();
	bShowing = false;
	// The callback may show a box of its own: it is queued after this one is gone.
	if (Entry->Callback)
	{
		if (Accepted) Entry->Callback->OnMessageBoxAccept(Entry->Id);
		else Entry->Callback->OnMessageBoxCancel(Entry->Id);
	}
	delete Entry;
	// If the callback has shown a box, that call has already presented the top entry; otherwise
	// the next waiting box is presented here.
	if (!bShowing && Top())
	{
		HidePage();
		Present();
	}
}

void CMessageBox::Accept()
{
	const FEntry* Entry = Top();
	// Locked boxes and boxes without buttons can't be answered by the player; the caller takes
	// them away with Close or Clear.
	if (!bShowing || !Entry || (Entry->Flags & MB_NoButton) || Entry->bLocked) return;
	Answer(true);
}

void CMessageBox::Cancel()
{
	const FEntry* Entry = Top();
	// Escape leads here too, so it has no effect on a one-button box, which can only be accepted.
	if (!bShowing || !Entry || Entry->bLocked || (Entry->Flags & (MB_NoButton | MB_OneButton)) || !(Entry->Flags & MB_TwoButtonMask)) return;
	Answer(false);
}

void CMessageBox::OnKey(INT Key, bool Pressed)
{
	const FEntry* Entry = Top();
	if (bShowing && Entry && Entry->bLocked && Entry->Callback) Entry->Callback->OnMessageBoxKey(Entry->Id, Key, Pressed);
}

void CMessageBox::CloseTop()
{
	if (!bShowing || Queue.empty()) return;
	bShowing = false;
	HidePage();
	// The entry goes without a call to its callback, unlike in Answer.
	delete Queue.back();
	Queue.pop_back();
	if (Top()) Present();
}

bool CMessageBox::Close(INT Id)
{
	for (auto At = Queue.begin(); At != Queue.end(); ++At)
	{
		// The search starts at the lowest priority, so of several entries with the same id the
		// lowest is closed, and only that one.
		if ((*At)->Id != Id) continue;
		if (*At == Queue.back() && bShowing) CloseTop();
		else
		{
			// A waiting box isn't on the page, so it is removed without touching what is on show.
			// The erase ends the use of the iterator, hence the return right after.
			delete *At;
			Queue.erase(At);
		}
		return true;
	}
	return false;
}

void CMessageBox::Clear()
{
	// Not through CloseTop: that would present the next box just before it is freed.
	bShowing = false;
	HidePage();
	for (FEntry* Entry : Queue) delete Entry;
	Queue.clear();
}

void CMessageBox::Reset()
{
	// Must come first: hiding the page still needs Manager and Page, and the latter is cleared
	// below.
	Clear();
	// The page's controls are the package's: they go with it, and with them their references to the listener.
	bInitialised = false;
	Page = nullptr;
	SystemPackage = nullptr;
	OkButton = OkAloneButton = CancelButton = nullptr;
	TitleText = MessageText = nullptr;
	BoxArea = BackPlaceholder = nullptr;
	KeyHints.Empty();
}
