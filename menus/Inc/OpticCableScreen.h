#pragma once
// The overlay shown while the player looks through the optic cable (page
// "P_opticcable" of the HUD package): the key hints of the cable. It shows
// exactly while the player's view is the cable's.
#include "menus/MenuEventHandler.h"

#include "core/Base/CoreTypes.h"

#include "ui/Geometry.h"

class CInGameMenusManager;

namespace tarsk {
class Element;
class PackageVortan;
class Page;
} // namespace tarsk

// The cable's key hints, left side: pairs of a button and the key of its text.
inline constexpr const TCHAR* OPTICCABLE_KeyHints = TEXT("B,StickyCamera_B,DL,OpticCable_DL,DR,OpticCable_DR,DU,OpticCable_DU");

class COpticCableScreen : public CMenuBase
{
public:
	explicit COpticCableScreen(CInGameMenusManager* InManager) : Manager(InManager) {}
	~COpticCableScreen() override;

	bool Init(tarsk::PackageVortan* InPackage);
	void Show(bool bShow);
	bool IsShown() const;
	void Reset();
	void Exit();

	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageUncovered(tarsk::Page* Uncovered, tarsk::Page* Closed) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;

	CInGameMenusManager* Manager;
	bool bShown = false, bInitialised = false;
	tarsk::PackageVortan* Package = nullptr;
	tarsk::Page* Page = nullptr;
	tarsk::Element *LeftPanel = nullptr, *RightPanel = nullptr, *NoiseArea = nullptr, *NoiseText = nullptr;
	// Where the page's compass lies.
	tarsk::Rect RulerRect{};

private:
	void SetKeyHints();
};
