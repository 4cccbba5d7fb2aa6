#pragma once
// The goggles' frame over the HUD page ("A_Goggles" of "P_hud" or
// "P_hudCoop"): played on when the player puts the goggles on and off when he
// takes them off, or switched at once while a screen of the gun or the
// remote-view device is up. What its frames show is the HUD package's.
#include "menus/MenuEventHandler.h"

#include "core/Base/CoreTypes.h"

class CInGameMenusManager;
class CMenusManager;

namespace tarsk {
class Area;
class Element;
class PackageVortan;
class Page;
} // namespace tarsk

// The gadget state's vision mode that wants no goggles frame.
inline constexpr BYTE GOGGLES_NoOverlayVision = 5;

class CGogglesOverlay : public CMenuBase
{
public:
	// The fixed frames of the frame's timeline: on from 0, held at 15, off from 20, gone past 24.
	enum EFrame { FRAME_On = 0, FRAME_OnSettled = 7, FRAME_Worn = 15, FRAME_Off = 20, FRAME_Mirror = 25, FRAME_Gone = 24 };

	explicit CGogglesOverlay(CInGameMenusManager* InManager) : Manager(InManager) {}
	~CGogglesOverlay() override;

	// False without the HUD page.
	bool Init(tarsk::PackageVortan* InPackage);
	void Set(bool bOn, bool bAnimate, CMenusManager* Requester);
	bool IsActive() const;
	// The darkened back the organiser shows behind itself.
	void ShowBack(bool bShow);
	void Reset();
	// The frame the timeline stands at.
	INT CurrentFrame() const;

	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	bool OnPageClosed(tarsk::Page* Closed) override;

	CInGameMenusManager* Manager;
	bool bInitialised = false;
	tarsk::PackageVortan* Package = nullptr;
	tarsk::Area* PackageArea = nullptr;
	tarsk::Element* BackInstance = nullptr;
	tarsk::Area* GogglesArea = nullptr;
	tarsk::Page* HudPage = nullptr;
	bool bOn = false;
	CMenusManager* Requester = nullptr;

private:
	void GotoFrame(INT Frame);
	// The gadget state's vision mode wants the frame; false without a controller.
	bool VisionWantsOverlay() const;
};
