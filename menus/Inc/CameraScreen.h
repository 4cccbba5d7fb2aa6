#pragma once
// The overlay shown while the player looks through a sticky camera (page
// "P_Camera" of the HUD package): the camera's zoom, its key help and a noise
// over the picture with the link's state while the view's textures and meshes
// stream in ("Connecting", or "NoFeed" for a camera that sends nothing) and
// while they stream on the way back ("Disconnecting"). A close waits for the
// disconnection to end.
#include "menus/MenuEventHandler.h"

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"

#include "ui/Geometry.h"

class CInGameMenusManager;

namespace tarsk {
class Element;
class PackageVortan;
class Page;
} // namespace tarsk

class CCameraScreen : public CMenuBase
{
public:
	enum EFeedState { FEED_Live = 0, FEED_None = 1, FEED_Connecting = 2, FEED_Disconnecting = 3, FEED_Reconnecting = 4 };
	// A networked game's picture goes live no sooner than this many frames after the link changed.
	static constexpr QWORD NetworkSettleFrames = 4;

	explicit CCameraScreen(CInGameMenusManager* InManager) : Manager(InManager) {}
	~CCameraScreen() override;

	bool Init(tarsk::PackageVortan* InPackage);
	// Opens the screen (the link connects) or closes it (the link disconnects first).
	void Update(bool bShow);
	bool IsShown() const;
	void Reset();
	void Exit();

	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageUncovered(tarsk::Page* Uncovered, tarsk::Page* Closed) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;

	CInGameMenusManager* Manager;
	bool bInitialised = false, bShown = false;
	tarsk::PackageVortan* Package = nullptr;
	tarsk::Page* Page = nullptr;
	tarsk::Element *NoiseArea = nullptr, *NoiseText = nullptr, *ZoomText = nullptr, *LeftPanel = nullptr, *RightPanel = nullptr, *InfoControl = nullptr;
	// Where the page's compass lies.
	tarsk::Rect RulerRect{};
	INT FeedState = FEED_Live;
	bool bClosing = false, bReconnecting = false, bLastSharedFlag = false;
	// The engine's frame when the link's state last changed.
	QWORD StateFrame = 0;

private:
	bool IsOnTop() const;
	bool CameraHasNoSignal() const;
	void ShowNoise();
	void ShowLinkText(const TCHAR* Key);
	void GoLive();
	void StartConnect(INT State);
	void UpdateZoom();
};
