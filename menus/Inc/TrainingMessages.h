#pragma once
// The instruction messages of a training map ("P_MsgBox_Training" of the
// package "training_PC"): the game sends them through the menus, each freezes
// the player's input while it shows and goes when the player confirms it; one
// sent while another shows waits its turn. In a co-operative game both players
// confirm; over the network a player who does not is taken as confirming once
// the 30 seconds of the waiting count are out.
#include "menus/MenuEventHandler.h"
#include "menus/MenuHooks.h"

#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

class CInGameMenusManager;

namespace tarsk {
class Element;
class ListInstance;
class PackageVortan;
class Page;
} // namespace tarsk

// A player who does not confirm over the network is taken as confirming after this many seconds.
inline constexpr FLOAT TRAINING_AckSeconds = 30.0f;

class CTrainingUI : public CMenuBase, public IMenuKeyHook
{
public:
	explicit CTrainingUI(CInGameMenusManager* InManager) : Manager(InManager) {}
	~CTrainingUI() override;

	bool Init(tarsk::PackageVortan* InPackage);
	// The manager's menu event with a text: queued behind a message on screen (or when asked), else shown.
	void OnMessage(const FString& Text, bool bQueue);
	void ShowMessage(const FString& Text);
	void QueueMessage(const FString& Text);
	void ShowNext();
	// Opens the page, or dismisses the message on screen (the next one shows, or the page closes).
	void Show(bool bShow);
	void Acknowledge();
	void OnPartnerAcknowledged();
	// Each manager tick: a pending message shows once no interaction interface is up.
	void Tick();
	void Reset();
	void Hide();
	bool IsShowing() const { return bShowing; }

	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	// While the page is up the keys go nowhere else.
	bool OnHookedKey(INT Key, INT Action, FLOAT Delta) override;

	CInGameMenusManager* Manager;
	bool bInitialised = false, bShowing = false, bPending = false;
	bool bLocalAck = false, bPartnerAck = false;
	FLOAT Countdown = TRAINING_AckSeconds;
	tarsk::PackageVortan* Package = nullptr;
	tarsk::Page* Page = nullptr;
	tarsk::ListInstance* List = nullptr;
	tarsk::Element *ButtonIcon = nullptr, *ContinueText = nullptr, *WaitingText = nullptr;
	TArray<FString> Queue;
	FString WaitingLabel;

private:
	bool IsOnTop() const;
	void ShowWaiting(bool bWaiting);
	// Menu event 22 reaches the other player's menus through his controller.
	void TellPartner();
	// These menus are those of the controller that stands for the other station's player.
	bool IsPartnerSide() const;
};
