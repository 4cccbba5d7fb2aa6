#pragma once
// The overlay of the remote-view device (page "P_RVD" of the HUD package): its
// sight, the scan or recording label, the designation meter, the icons of what
// the aimed target allows and the device's key hints. It shows while the
// player looks through the device and closes itself once he stops.
#include "menus/MenuEventHandler.h"

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"

#include "ui/Geometry.h"

class CInGameMenusManager;
struct FHudRemoteView;

namespace tarsk {
class Area;
class Element;
class Material;
class PackageVortan;
class Page;
} // namespace tarsk

// The device's key hints: pairs of a button and the key of its text.
inline constexpr const TCHAR* RVD_KeyHintsLeft = TEXT("AL_clic,RVD_AL_clic,A,RVD_A");
inline constexpr const TCHAR* RVD_KeyHintsRight = TEXT("DL,RVD_DL,DR,RVD_DR,DU,OpticCable_DU,AR_clic,RVD_AR_clic");

class CRVDScreen : public CMenuBase
{
public:
	enum { ICON_Slots = 3, ICON_Kinds = 6 };
	// The remote-view state's modes this screen tells apart.
	enum { MODE_Scanning = 1, MODE_Designating = 4 };

	explicit CRVDScreen(CInGameMenusManager* InManager) : Manager(InManager) {}
	~CRVDScreen() override;

	bool Init(tarsk::PackageVortan* InPackage);
	void Show(bool bShow);
	bool IsShown() const;
	void Exit();
	// The sight, the label, the meter and the icons for the device's state.
	void UpdateDisplay(const FHudRemoteView& View);
	void ClearIcons();

	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageUncovered(tarsk::Page* Uncovered, tarsk::Page* Closed) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;

	CInGameMenusManager* Manager;
	bool bInitialised = false;
	tarsk::PackageVortan* Package = nullptr;
	tarsk::Page* Page = nullptr;
	tarsk::Area* Sight = nullptr;
	tarsk::Area* MeterArea = nullptr;
	tarsk::Element* Meter = nullptr;
	// Where the page's compass lies.
	tarsk::Rect RulerRect{};
	INT MeterWidth = 0;
	tarsk::Element* Icons[ICON_Slots] = {};
	// By icon flag bit: the picture each bit shows.
	tarsk::Material* IconMaterials[ICON_Kinds] = {};
	tarsk::Element* ScanText = nullptr;
	FString ScanningLabel, RecordingLabel;

private:
	void SetKeyHints();
	// The sight's animation from its start, or held at a frame.
	void PlaySight(bool bPlay, INT Frame);
};
