#pragma once
// The loadout: the equipment the player takes into the mission. In solo play
// ("P_LoadOut" of "loadout_single_PC") the player picks one of three loadout
// types and the list follows the inventory at once; in co-operative play
// ("online_PC") "P_LoadOut" shows the host's loadout and "P_LoadOut_Selection"
// over it the client's, with no choice. Nothing is sent anywhere: choosing a
// type has the mission manager take back the loadout it gave and give the
// chosen one, and the page reads the inventory back.
#include "menus/MenuEventHandler.h"
#include "menus/ScreenPlayer.h"

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

class CInGameMenusManager;
class CMenusManager;

namespace tarsk {
class Element;
class InteractiveElement;
class ListInstance;
class Page;
class PackageVortan;
} // namespace tarsk

// An inventory slot's top item as the loadout lists it.
struct FLoadOutItem
{
	FScreenItem Item;
	// A main gun's ammunition for its two attachment slots (launcher or second ammunition; 0 otherwise).
	INT AttachmentAmmo[2] = {0, 0};
};

// What the loadout asks of its player. The game answers it for the player's
// controller; without one the lists stay empty and selecting does nothing.
class FLoadOutPlayer
{
public:
	enum EGameMode { MODE_Solo = 1, MODE_Online = 3, MODE_Lan = 4, MODE_SplitScreen = 5 };
	virtual ~FLoadOutPlayer() = default;
	virtual INT GetGameMode() const = 0;
	// The inventory back to the class defaults, then the loadout of the type for the map given.
	virtual bool SelectLoadout(const FString& MapName, BYTE Type) = 0;
	// The slots' top items in slot order; false without a pawn or an inventory.
	virtual bool GetItems(TArray<FLoadOutItem>& Out) const = 0;
	// This player is the co-operative session's host (the other one is its client),
	// the same player on both stations.
	virtual bool IsHostsPlayer() const = 0;
};

// The pawn's inventory and the controller's mission manager.
class FPawnLoadOutPlayer : public FLoadOutPlayer
{
public:
	explicit FPawnLoadOutPlayer(CInGameMenusManager* InManager) : Manager(InManager) {}
	INT GetGameMode() const override;
	bool SelectLoadout(const FString& MapName, BYTE Type) override;
	bool GetItems(TArray<FLoadOutItem>& Out) const override;
	bool IsHostsPlayer() const override;
	CInGameMenusManager* Manager;
};

// The in-game objects a holder keeps while they are up (the loadout, the briefing):
// made and initialised only into an empty holder, and gone with their release.
template <class TObject> bool appCreateHeld(TObject*& Holder, CInGameMenusManager* Manager)
{
	if (Holder) return false;
	Holder = new TObject(Manager);
	return Holder->Init();
}
template <class TObject> void appDestroyHeld(TObject*& Holder)
{
	// The destructor releases what the object holds.
	delete Holder;
	Holder = nullptr;
}

// The one thing the loadout tells the page that opened it.
class ILoadOutListener
{
public:
	virtual ~ILoadOutListener() = default;
	virtual void OnLoadOutAccepted() = 0;
};

enum
{
	// Rows of the equipment list: the main gun's place and eight items.
	LOADOUT_Rows = 9,
	// The loadout types the solo list offers; 3 and 4 are the co-operative host's and client's.
	LOADOUT_SoloTypes = 3,
	LOADOUT_Host = 3,
	LOADOUT_Client = 4,
};

class CLoadOut : public CMenuBase
{
public:
	explicit CLoadOut(CInGameMenusManager* InManager);
	~CLoadOut() override;

	// A new loadout in an empty holder, initialised; false when the holder held one or Init failed.
	static bool Create(CLoadOut*& Holder, CInGameMenusManager* InManager);
	static void Destroy(CLoadOut*& Holder);

	bool Init();
	void Open(bool bShow, const FString& InMapName, ILoadOutListener* InListener, bool bTitle);
	void Accept();
	void Release();

	bool OnSetFocus(tarsk::InteractiveElement* Control) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnKeyDown(tarsk::InteractiveElement* Control, int Key) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	bool OnPageCovered(tarsk::Page* Covered, tarsk::Page* NewTop) override;

	bool IsCoop() const { return Type == LOADOUT_Host; }

	CInGameMenusManager* Manager;
	FPawnLoadOutPlayer PawnPlayer;
	// The pawn's unless a test puts its own.
	FLoadOutPlayer* Player;
	bool bInitialised = false;
	tarsk::PackageVortan* Package = nullptr;
	FString MapName;
	INT Type = 0;
	tarsk::Page* LoadOutPage = nullptr;
	tarsk::InteractiveElement* TitleBox = nullptr;
	tarsk::InteractiveElement* ContinueButton = nullptr;
	tarsk::ListInstance* TypeList = nullptr;
	tarsk::ListInstance* EquipmentList = nullptr;
	tarsk::Element* GunBox = nullptr;
	tarsk::Page* SelectionPage = nullptr;
	tarsk::ListInstance* SelectionList = nullptr;
	tarsk::Element* SelectionGunBox = nullptr;
	ILoadOutListener* Listener = nullptr;

private:
	bool FindControls();
	void AttachListeners(tarsk::Page* Page);
	void OnTypeChanged();
	void ApplyLoadout();
	void ResetEquipment(tarsk::Element* Box, tarsk::ListInstance* List);
	void FillEquipment(tarsk::Element* Box, tarsk::ListInstance* List);
	// Pops the selection page, then the loadout page, each only when it is on top.
	void ClosePages();
	bool IsEitherPageOnTop() const;
};

// The texts a row or the main-gun box shows of an item (none: the empty item):
// the name in upper case, then the total and the attachment counts, at least two digits.
struct FLoadOutTexts
{
	FString Name, Total, Ammo[2];
};
FLoadOutTexts appLoadOutTexts(const FLoadOutItem* Item);
