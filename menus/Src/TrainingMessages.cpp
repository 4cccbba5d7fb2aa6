/*
 * Shows training messages one at a time on a menu page and holds the player's input until they are
 * confirmed. OnMessage shows a text at once or queues it for Tick, and Show(false) moves on to the
 * next queued text or closes the page. In single play a confirmation calls Show(false) directly;
 * in co-op it sets the two flags, and OnPageUpdate calls Show(false) once both are set. Init must
 * have succeeded before a message is accepted, and Hide drops the page so that Init can run again.
 */
#include "menus/TrainingMessages.h"

#include "menus/InGameMenusManager.h"
#include "menus/MenuSoundListener.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Input/InputKeys.h"
#include "engine/Input/TarskInteraction.h"

#include "game/Pawns/ECoopPlayerController.h"
#include "game/Pawns/EPlayerController.h"

#include "core/System/Localization.h"

namespace
{
	// The partner's confirmation of the message on screen.
	constexpr INT GPartnerAckEvent = MENUEVENT_TrainingAck;
}

CTrainingUI::~CTrainingUI() { Hide(); }

bool CTrainingUI::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	Package = InPackage;
	// A failed Init leaves bInitialised false, so a later call starts over.
	if (!Package || !Manager) return false;
	Page = dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc("P_MsgBox_Training")));
	if (!Page) return false;
	List = FindList(Page, "Lst_text");
	ButtonIcon = FindChild(Page, "I_Button");
	ContinueText = FindChild(Page, "L_Continue");
	WaitingText = FindChild(Page, "L_Waiting");
	WaitingLabel = FString(Localize(TEXT("PAUSEMENU"), TEXT("GameOverWaitingTeammate"), MENU_InGameFile));
	bPending = false;
	AttachPageHandlers(Page, EventHandle, Manager->SoundListener);
	// The page takes over a reference: this one is made for it.
	PageListenerHandle->AddRef();
	Page->AddListener(PageListenerHandle);
	// ShowMessage overwrites row 0 and never adds one, so this empty row has to exist before the
	// first message.
	if (List)
	{
		List->AddColumnByName("L_MSG");
		List->Clear();
		List->AddItemText(std::u16string(), 0);
	}
	SetCaption(Page, "L_Title", TEXT("TRAINING"), TEXT("Title"), MENU_InGameFile);
	SetCaption(Page, "L_Continue", TEXT("Loading"), TEXT("PressSpace"), MENU_PreGameFile);
	SetElementText(WaitingText, std::u16string(*WaitingLabel));
	bInitialised = true;
	return true;
}

void CTrainingUI::Hide()
{
	if (!bInitialised) return;
	// The listener has to come off while Page still points at the page, before the pointers are
	// cleared.
	if (Page) Page->RemoveListener(PageListenerHandle);
	if (Manager && Manager->KeyHook == this) Manager->KeyHook = nullptr;
	Page = nullptr;
	List = nullptr;
	ButtonIcon = ContinueText = WaitingText = nullptr;
	bShowing = bPending = bLocalAck = bPartnerAck = false;
	Countdown = TRAINING_AckSeconds;
	Queue.Empty();
	bInitialised = false;
}

void CTrainingUI::Reset()
{
	Queue.Empty();
	bPending = bLocalAck = bPartnerAck = false;
	Countdown = TRAINING_AckSeconds;
	if (IsOnTop()) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
	// Input is given back only if a message was holding it, which is why bShowing is cleared last.
	if (bShowing && Manager && Manager->Hud.Player) Manager->Hud.Player->SetIgnoringInput(false);
	if (Manager && Manager->KeyHook == this) Manager->KeyHook = nullptr;
	bShowing = false;
}

bool CTrainingUI::IsOnTop() const { return Page && Manager && Manager->GetTopPage() == Page; }

// A text that arrives while another is on screen is queued even when bQueue is false, so it cannot
// replace a message nobody has confirmed yet.
void CTrainingUI::OnMessage(const FString& Text, bool bQueue)
{
	if (!bInitialised) return;
	if (bShowing || bQueue) QueueMessage(Text);
	else
	{
		ShowMessage(Text);
		Show(true);
	}
}

void CTrainingUI::ShowMessage(const FString& Text)
{
	const FString Shown = Text.Len() ? Text : FString(Localize(TEXT("COMMON"), TEXT("Unknown"), MENU_InGameFile));
	if (List && List->GetRowCount() > 0) List->SetItemText(0, 0, MenuLineBreaks(Shown).c_str());
}

void CTrainingUI::QueueMessage(const FString& Text)
{
	Queue.AddItem(Text);
	// While a message is up, Show(false) drains the queue, so Tick has nothing to start.
	if (!bShowing) bPending = true;
}

void CTrainingUI::ShowNext()
{
	if (Queue.Num() == 0) return;
	// ShowMessage gets a reference to the queue's own element, so the text is set before that
	// element is removed.
	ShowMessage(Queue(0));
	Queue.Remove(0);
}

void CTrainingUI::ShowWaiting(bool bWaiting)
{
	if (ButtonIcon) ButtonIcon->SetVisible(!bWaiting);
	if (ContinueText) ContinueText->SetVisible(!bWaiting);
	if (WaitingText) WaitingText->SetVisible(bWaiting);
}

void CTrainingUI::Show(bool bShow)
{
	if (!bInitialised || !Manager) return;
	if (bShow)
	{
		// A second Show(true) on the page already on top must not wipe confirmations or restart
		// the countdown.
		if (IsOnTop()) return;
		bLocalAck = bPartnerAck = false;
		Countdown = TRAINING_AckSeconds;
		if (Manager->Hud.Player) Manager->Hud.Player->SetIgnoringInput(true);
		ShowWaiting(false);
		if (Manager->Interaction) Manager->PlayInterfaceSound(Manager->Interaction->ActivateSound);
		Page->FocusFirstInteractive();
		Manager->ShowPage(Page, true, false, MENU_LAYER_Pages);
		Manager->KeyHook = this;
		bShowing = true;
		bPending = false;
		return;
	}
	if (!IsOnTop()) return;
	// In a network game the page stays until both flags are set, whoever asks for it to close.
	if (Manager->IsNetworkCoop() && !(bLocalAck && bPartnerAck)) return;
	bLocalAck = bPartnerAck = false;
	Countdown = TRAINING_AckSeconds;
	if (Queue.Num() == 0)
	{
		if (Manager->Hud.Player) Manager->Hud.Player->SetIgnoringInput(false);
		bShowing = false;
		Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
		if (Manager->KeyHook == this) Manager->KeyHook = nullptr;
		return;
	}
	// The page, the input hold and the key hook stay in place between messages. With one text
	// shown and two queued, the first two confirmations bring up the queued ones and the third
	// closes the page.
	ShowMessage(Queue(0));
	// Acknowledge had switched to the waiting text; the new message needs its button and continue
	// text back.
	if (Manager->IsNetworkCoop()) ShowWaiting(false);
	Queue.Remove(0);
}

void CTrainingUI::TellPartner()
{
	// Only the partner's controller leads to his menus: an event for every
	// manager would reach this one too and count its own confirmation twice.
	AEPlayerController* Partner = Manager ? appOtherPlayer(Manager->GetGamePlayer()) : nullptr;
	if (Partner) Partner->SendMenuEvent(GPartnerAckEvent, 0, TEXT(""));
}

bool CTrainingUI::IsPartnerSide() const { return Manager && Manager->IsRemotePartner(); }

void CTrainingUI::Acknowledge()
{
	// The menus of the partner's controller keep the two flags the other way round, so
	// that on one station both managers mean this station's player by the local flag.
	(IsPartnerSide() ? bPartnerAck : bLocalAck) = true;
	ShowWaiting(true);
	TellPartner();
}

void CTrainingUI::OnPartnerAcknowledged()
{
	if (!Manager) return;
	// Mirror of Acknowledge: the event sets the flag that this manager's own confirmation leaves
	// alone. On a split screen one confirmation counts for both players.
	if (Manager->IsNetworkCoop()) (IsPartnerSide() ? bLocalAck : bPartnerAck) = true;
	else if (Manager->IsSplitScreenGame()) bLocalAck = bPartnerAck = true;
}

void CTrainingUI::Tick()
{
	if (!bInitialised || bShowing || !bPending || !Manager) return;
	// An interaction's own screen keeps the message waiting.
	if (AEPlayerController* Player = Manager->GetGamePlayer())
		if (Player->HasInteractionGUI()) return;
	ShowNext();
	Show(true);
}

bool CTrainingUI::OnActivate(tarsk::InteractiveElement* Control)
{
	(void)Control;
	if (!Manager) return true;
	Manager->bInputConsumed = true;
	if (Manager->IsNetworkCoop()) Acknowledge();
	else if (Manager->IsSplitScreenGame())
	{
		bLocalAck = bPartnerAck = true;
		TellPartner();
	}
	else Show(false);
	return true;
}

bool CTrainingUI::OnEscape(tarsk::InteractiveElement* Control)
{
	(void)Control;
	// Escape is consumed without closing anything, so a message cannot be skipped this way.
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

bool CTrainingUI::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	if (!Updated || Updated != Page || !Manager) return false;
	const bool bCoop = Manager->IsNetworkCoop() || Manager->IsSplitScreenGame();
	if (bCoop && bLocalAck && bPartnerAck) Show(false);
	else if (Manager->IsNetworkCoop() && bLocalAck != bPartnerAck)
	{
		// The cast drops the fraction: with 4.7 seconds left the text shows 4.
		const FString Waiting = FString::Printf(TEXT("%s ( %i )"), *WaitingLabel, static_cast<INT>(Countdown));
		SetElementText(WaitingText, MenuUpperCase(std::u16string(*Waiting)));
		Countdown -= Seconds;
		// When time runs out, the station confirms for its own player. Where that player had not
		// answered, this fills the missing flag and the event tells the other station.
		if (Countdown <= 0.0f) Acknowledge();
	}
	return false;
}

bool CTrainingUI::OnHookedKey(INT Key, INT Action, FLOAT Delta)
{
	(void)Delta;
	if (!Manager || !IsOnTop()) return false;
	// Space or Enter confirms; every other key is swallowed.
	if (Action == KA_Press && (Key == ' ' || Key == 13))
		if (tarsk::InteractiveElement* Focused = Page->GetFocused()) OnActivate(Focused);
	Manager->bInputConsumed = true;
	return true;
}
