/*
 * Shows a sticky camera's view as a page with a zoom readout, key help and a noise picture that
 * covers the view while its link changes. Update takes the wish to open or close, FeedState holds
 * the link's stage, and OnPageUpdate ends a stage once streaming is over. Closing takes two calls
 * of Update(false): the first starts the disconnection, the second, made by OnPageUpdate after
 * GoLive, hides the page. Init must have succeeded before Update does anything.
 */
#include "menus/CameraScreen.h"

#include "menus/HudPlayer.h"
#include "menus/ElementGeometry.h"
#include "menus/InGameMenusManager.h"
#include "menus/PageUtilities.h"

#include "engine/Session/GameEngine.h"

#include "core/Base/SafeArith.h"
#include "core/System/Localization.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include <algorithm>
#include <cmath>

namespace
{
	// The camera's help: each action's text and the key that does it.
	const struct
	{
		const char *Action, *Value;
		const TCHAR *ActionText, *KeyText;
	} GCameraHelp[] = {
		{"L_Actions01", "L_Values01", TEXT("StickyCamera_Y"), TEXT("K_Fire")},
		{"L_Actions02", "L_Values02", TEXT("StickyCamera_X"), TEXT("K_AltFire")},
		{"L_Actions03", "L_Values03", TEXT("StickyCamera_LT"), TEXT("K_StrafeLeft")},
		{"L_Actions04", "L_Values04", TEXT("StickyCamera_RT"), TEXT("K_StrafeRight")},
	};

	FHudPlayer* PlayerOf(const CInGameMenusManager* Manager) { return Manager ? Manager->Hud.Player : nullptr; }

	// An angle of the camera kept where its tangent means something: a closed or reversed view reads as nearly closed.
	FLOAT SaneFov(FLOAT Degrees) { return Degrees == Degrees ? std::clamp(Degrees, 0.001f, 179.999f) : 90.0f; }
}

CCameraScreen::~CCameraScreen() { Exit(); }

bool CCameraScreen::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	Package = InPackage;
	if (!Package || !Manager) return false;
	Page = dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc("P_Camera")));
	if (!Page) return false;
	NoiseArea = FindChild(Page, "A_noise");
	// The text lies in the area that the element shows, not on the page itself, so it is searched
	// for there. The same holds for the zoom text and the help.
	if (tarsk::Area* Noise = AreaShownBy(NoiseArea)) NoiseText = FindChild(Noise, "L_infos");
	if (tarsk::Area* Frame = AreaShownBy(FindChild(Page, "frame"))) ZoomText = FindChild(Frame, "distance");
	LeftPanel = FindChild(Page, "panel");
	RightPanel = FindChild(Page, "panel_right");
	GetElementLayoutRect(FindChild(Page, "ruler"), RulerRect);
	InfoControl = FindChild(Page, "A_Infos");
	if (tarsk::Area* Infos = AreaShownBy(InfoControl))
		for (const auto& Help : GCameraHelp)
		{
			SetElementText(FindChild(Infos, Help.Action), std::u16string(*(FString(Localize(TEXT("NAVIGATION"), Help.ActionText, TEXT("System"))) + TEXT(":"))));
			SetElementText(FindChild(Infos, Help.Value), std::u16string(Localize(TEXT("Keys"), Help.KeyText, MENU_PreGameFile)));
		}
	// The page takes over a reference: this one is made for it.
	PageListenerHandle->AddRef();
	Page->AddListener(PageListenerHandle);
	SetElementText(ZoomText, u"");
	if (NoiseArea) NoiseArea->SetVisible(false);
	bInitialised = true;
	return true;
}

void CCameraScreen::Exit()
{
	if (!bInitialised) return;
	if (Page) Page->RemoveListener(PageListenerHandle);
	Page = nullptr;
	NoiseArea = NoiseText = ZoomText = LeftPanel = RightPanel = InfoControl = nullptr;
	FeedState = FEED_Live;
	bShown = bClosing = bReconnecting = bLastSharedFlag = bInitialised = false;
}

bool CCameraScreen::IsOnTop() const { return Page && Manager && Manager->GetTopPage() == Page; }

// bShown stays set while another page covers this one, so the camera still counts as shown when it
// is not on top.
bool CCameraScreen::IsShown() const { return bShown || IsOnTop(); }

bool CCameraScreen::CameraHasNoSignal() const
{
	FHudStickyCamera Camera;
	FHudPlayer* Player = PlayerOf(Manager);
	return Player && Player->GetStickyCamera(Camera) && Camera.bNoSignal;
}

void CCameraScreen::ShowNoise()
{
	// Noise already on screen runs on; its animation starts from the beginning only when it
	// appears.
	if (!NoiseArea || NoiseArea->IsVisible()) return;
	if (tarsk::Area* Noise = AreaShownBy(NoiseArea))
	{
		Noise->SetTime(0, true);
		Noise->SetVisible(true, true);
	}
	NoiseArea->SetVisible(true);
}

void CCameraScreen::ShowLinkText(const TCHAR* Key) { SetElementText(NoiseText, std::u16string(Localize(TEXT("COMMON"), Key, MENU_InGameFile))); }

void CCameraScreen::GoLive()
{
	// The stage becomes live even for a camera without a signal; only the noise tells the two
	// apart.
	FeedState = FEED_Live;
	// A camera that sends nothing keeps its noise over the picture.
	if (NoiseArea && !CameraHasNoSignal()) NoiseArea->SetVisible(false);
	if (FHudPlayer* Player = PlayerOf(Manager)) Player->SetStickyCameraLinkIdle(true);
}

void CCameraScreen::StartConnect(INT State)
{
	bClosing = false;
	const bool bNoSignal = CameraHasNoSignal();
	// Without a signal the requested stage is replaced by FEED_None, and the text says so instead
	// of promising a connection.
	FeedState = bNoSignal ? FEED_None : State;
	if (FHudPlayer* Player = PlayerOf(Manager)) Player->SetStickyCameraLinkIdle(false);
	// Starts the wait that OnPageUpdate keeps in network play.
	StateFrame = GFrameCounter;
	ShowNoise();
	ShowLinkText(bNoSignal ? TEXT("NoFeed") : TEXT("Connecting"));
}

void CCameraScreen::Update(bool bShow)
{
	if (!bInitialised || !Manager) return;
	if (bShow)
	{
		if (bClosing && FeedState == FEED_Disconnecting)
		{
			// Back before the disconnection ended: the link comes up again, its idle mark left as it is.
			const bool bNoSignal = CameraHasNoSignal();
			FeedState = bNoSignal ? FEED_None : FEED_Reconnecting;
			bReconnecting = true;
			bClosing = false;
			StateFrame = GFrameCounter;
			ShowNoise();
			ShowLinkText(bNoSignal ? TEXT("NoFeed") : TEXT("Connecting"));
		}
		// A reconnection ends here while the page is still shown, so it does not pass through
		// StartConnect, which would clear the idle mark.
		if (IsShown()) return;
		StartConnect(FEED_Connecting);
		FHudStickyCamera Camera;
		FHudPlayer* Player = PlayerOf(Manager);
		const bool bPartner = Player && Player->GetStickyCamera(Camera) && Camera.bPartner;
		// The key help is hidden while the camera is a partner's.
		if (InfoControl) InfoControl->SetVisible(!bPartner);
		Page->FocusFirstInteractive();
		Manager->ShowPage(Page, true, true, MENU_LAYER_Pages);
		bShown = true;
		return;
	}
	// Repeated requests to close are ignored while the disconnection runs, so a caller may go on
	// asking.
	if (!IsShown() || FeedState == FEED_Disconnecting) return;
	// Reached only after the disconnection has left its stage: this is the second call, and the
	// page can go.
	if (bClosing)
	{
		bClosing = bShown = false;
		if (IsOnTop()) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
		return;
	}
	FeedState = FEED_Disconnecting;
	if (FHudPlayer* Player = PlayerOf(Manager)) Player->SetStickyCameraLinkIdle(false);
	StateFrame = GFrameCounter;
	ShowNoise();
	ShowLinkText(TEXT("Disconnecting"));
	// Set last, to tell the next Update(false) that the disconnection has already been started.
	bClosing = true;
}

void CCameraScreen::Reset()
{
	// Skips the disconnection: the link is marked idle and the page is hidden at once.
	GoLive();
	bShown = bClosing = false;
	if (IsOnTop()) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
}

bool CCameraScreen::OnPageOpened(tarsk::Page* Opened) { return Opened && Opened == Page; }

bool CCameraScreen::OnPageUncovered(tarsk::Page* Uncovered, tarsk::Page* Closed)
{
	(void)Closed;
	return Uncovered && Uncovered == Page;
}

bool CCameraScreen::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	(void)Seconds;
	FHudPlayer* Player = PlayerOf(Manager);
	if (!Updated || Updated != Page || !Player || !Manager->GetPlayerController()) return false;
	const bool bStreaming = Player->IsStreamingInProgress();
	if (Player->GetCoopKind() == FHudPlayer::COOP_Network)
	{
		const bool bShared = Player->GetSharedViewMapFlag();
		// A stage just begun may not be streaming yet, and without the wait it would count as
		// finished at once. When already live, the shared flag falling from set to clear also
		// brings GoLive, provided the players share a view.
		if (!bStreaming && GFrameCounter - StateFrame > NetworkSettleFrames &&
		    (FeedState != FEED_Live || (bLastSharedFlag && !bShared && Player->DoPlayersShareView())))
		{
			GoLive();
			// GoLive has to come first: while the stage is still FEED_Disconnecting, Update(false)
			// returns without hiding the page.
			if (bClosing) Update(false);
		}
		bLastSharedFlag = bShared;
	}
	else if (bStreaming && FeedState == FEED_Live) StartConnect(FEED_Connecting);
	else if (!bStreaming && FeedState != FEED_Live)
	{
		// Outside network play there is no wait: the first update without streaming ends the
		// stage.
		GoLive();
		if (bClosing) Update(false);
	}
	UpdateZoom();
	Manager->UpdateRuler(RulerRect);
	return false;
}

void CCameraScreen::UpdateZoom()
{
	FHudStickyCamera Camera;
	FHudPlayer* Player = PlayerOf(Manager);
	// Without a player or a camera the readout stays at "1 X".
	FLOAT Zoom = 1.0f;
	if (Player && Player->GetStickyCamera(Camera))
	{
		const FLOAT HalfTurn = 3.14159265f / 180.0f * 0.5f;
		// Zoom is the ratio of the tangents of the half angles. A widest view of 90 degrees
		// narrowed to 45 gives 1 / 0.414, about 2.41. SaneFov keeps the divisor above zero and
		// replaces a value that is not a number, and the result never falls below 1.
		Zoom = std::max(1.0f, std::tan(SaneFov(Camera.MaxFov) * HalfTurn) / std::tan(SaneFov(Camera.CurrentFov) * HalfTurn));
	}
	// The fraction is cut off, not rounded, so 2.41 reads "2 X" and so does 2.9.
	SetElementText(ZoomText, std::u16string(*FString::Printf(TEXT("%i X"), appTruncToInt(Zoom))));
}
