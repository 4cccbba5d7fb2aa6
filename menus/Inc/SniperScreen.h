#pragma once
// The main gun's scope overlay (page "P_Sniper" of the HUD package): the distance
// to what the player aims at, the zoom factor, the breath meter's bars lit by the
// scope's fatigue, and the sniper sight or the main gun's reticle.
#include "menus/MenuEventHandler.h"

#include "core/Base/CoreTypes.h"

#include "ui/Geometry.h"

#include <memory>
#include <vector>

class CInGameMenusManager;
class CReticleMainGun;
class FHudPlayer;

namespace tarsk {
class Area;
class Element;
class PackageVortan;
class Page;
} // namespace tarsk

class CSniperScreen : public CMenuBase
{
public:
	// Alpha of a lit and of a spent breath bar.
	enum { BAR_LitAlpha = 200, BAR_SpentAlpha = 50 };
	static constexpr FLOAT MinZoom = 1.5f;

	explicit CSniperScreen(CInGameMenusManager* InManager);
	~CSniperScreen() override;

	bool Init(tarsk::PackageVortan* InPackage);
	void Show(bool bShow);
	bool IsShown() const;
	void Reset();
	void Exit();
	// The zoom and distance read-outs and the fatigue for the bars, from the player's gun.
	void UpdateReadOuts(const FHudPlayer* Player);
	// The compass along the gun's aim, while the main gun is in hand.
	void UpdateRuler(const FHudPlayer* Player);
	// A breath bar about to be drawn takes its alpha; false for an image that is no bar.
	bool OnDrawElement(tarsk::Element* Element);

	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;

	CInGameMenusManager* Manager;
	bool bInitialised = false, bShown = false;
	tarsk::PackageVortan* Package = nullptr;
	tarsk::Page* Page = nullptr;
	tarsk::Element *DistanceText = nullptr, *ZoomText = nullptr;
	tarsk::Area *BreathArea = nullptr, *CentreArea = nullptr;
	tarsk::Element *SightElement = nullptr, *ReticlesElement = nullptr;
	std::unique_ptr<CReticleMainGun> Reticle;
	std::vector<tarsk::Element*> BreathBars;
	FLOAT Fatigue = 0.0f;
	// Where the page's compass lies.
	tarsk::Rect RulerRect{};

private:
	class CBreathBarHook* Hook;
	void DropReticle();
};
