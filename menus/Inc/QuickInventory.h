#pragma once
// The quick-selection bar of the HUD package ("P_QuickInventory_pc"): while the
// player holds the key of the "QuickInventory" action it shows the items he
// carries in seven slots and, for a main gun with its launcher on, the
// launcher's rounds in five more; the movement keys, the arrows or the mouse
// move the highlight and letting go selects it. A tap let go before the bar
// shows takes the item held before again, or switches the main gun's attachment.
#include "menus/MenuEventHandler.h"
#include "menus/MenuHooks.h"
#include "menus/ScreenPlayer.h"

class CInGameMenusManager;

namespace tarsk {
class InteractiveElement;
class Material;
class PackageVortan;
class Page;
} // namespace tarsk

enum
{
	QUICKINV_ItemSlots = 7,
	QUICKINV_AmmoSlots = 5,
};
// The bar shows once it has been up this long; a release before it is a tap.
inline constexpr float QUICKINV_ShowDelay = 0.15f;

class CQuickInventory : public CMenuBase, public IMenuKeyHook
{
public:
	explicit CQuickInventory(CInGameMenusManager* InManager) : Manager(InManager) {}
	~CQuickInventory() override;

	bool Init(tarsk::PackageVortan* InPackage);
	void Reset();
	bool Show(bool bShow);
	bool IsShown() const;
	bool Refresh();
	bool BuildLists();
	void ClearLists();
	// 0 left, 1 right, 2 up, 3 down.
	void Navigate(INT Direction);
	bool SelectButton(tarsk::InteractiveElement* Control);
	void UseSelection();

	bool OnKeyDown(tarsk::InteractiveElement* Control, int Key) override;
	bool OnMouseDown(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event) override;
	bool OnMouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event) override;
	bool OnMouseEnter(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	// While shown the bar hears the keys by the actions bound to them.
	bool OnHookedKey(INT Key, INT Action, FLOAT Delta) override;

	CInGameMenusManager* Manager;
	// The game's player unless a test gives another.
	FScreenPlayer* Player = nullptr;
	tarsk::PackageVortan* Package = nullptr;
	tarsk::Page* Page = nullptr;
	tarsk::Material* ShareIcon = nullptr;
	tarsk::Element *NameText = nullptr, *AmmoText = nullptr, *LauncherMarker = nullptr;
	tarsk::InteractiveElement* ItemButtons[QUICKINV_ItemSlots] = {};
	tarsk::InteractiveElement* AmmoButtons[QUICKINV_AmmoSlots] = {};
	TArray<FScreenItem> Items, Ammo;
	INT ItemIndex = -1, AmmoIndex = -1;
	bool bLauncherActive = false;
	// The highlight is in the ammunition row.
	bool bAmmoHighlighted = false;
	bool bActivated = false, bSoundPlayed = false, bInitialised = false;
	float ShownTime = 0.0f;
	INT SavedCursorX = 0, SavedCursorY = 0;

private:
	bool FindControls();
	bool LayoutItemButtons();
	bool LayoutAmmoButtons();
	void SetupSlotButton(tarsk::InteractiveElement* Button, tarsk::InteractiveElement* Right, tarsk::InteractiveElement* Vertical, const FScreenItem& Item);
	void Focus(tarsk::InteractiveElement* Control);
	tarsk::InteractiveElement* Focused() const;
	const FScreenItem* Highlighted() const;
};

// The name of an item's icon in the HUD package: "icon_<key>", or "icon_<key>_<attachment>"
// for a main gun with an attachment on, in lower case.
FString appQuickInventoryIconName(const FScreenItem& Item);
