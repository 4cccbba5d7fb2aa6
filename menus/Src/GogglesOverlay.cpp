/*
 * Puts the goggles' overlay on and off over the HUD by moving one area's animation between fixed
 * frames. Set starts or cuts short the animation, and OnPageUpdate, heard through a listener on
 * the HUD page, settles the area or hides it once the animation has stopped. bOn and Requester
 * remember that the goggles are worn and for whom.
 */
#include "menus/GogglesOverlay.h"

#include "menus/InGameMenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "game/Pawns/EPlayerController.h"

CGogglesOverlay::~CGogglesOverlay() { Reset(); }

// Without the HUD's goggles area this still succeeds, and the other methods then do nothing. A
// missing package or HUD page fails before bInitialised is set, so Init can be called again.
bool CGogglesOverlay::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	Package = InPackage;
	HudPage = Manager ? Manager->HudPage : nullptr;
	if (!Package || !HudPage) return false;
	PackageArea = dynamic_cast<tarsk::Area*>(Package->FindDefinitionById(tarsk::NameCrc("A_Goggles")));
	BackInstance = PackageArea ? FindChild(PackageArea, "AInst_GogglesBack") : nullptr;
	GogglesArea = AreaShownBy(FindChild(HudPage, "A_Goggles"));
	if (GogglesArea)
	{
		// The page takes over a reference: this one is made for it.
		PageListenerHandle->AddRef();
		HudPage->AddListener(PageListenerHandle);
		GogglesArea->SetVisible(VisionWantsOverlay(), true);
	}
	if (BackInstance) BackInstance->SetVisible(false);
	bInitialised = true;
	return true;
}

bool CGogglesOverlay::VisionWantsOverlay() const
{
	const AEPlayerController* Player = Manager ? Manager->GetGamePlayer() : nullptr;
	return Player && Player->VisionMode != GOGGLES_NoOverlayVision;
}

bool CGogglesOverlay::IsActive() const { return GogglesArea && GogglesArea->IsVisible(); }

// At 50 ms a frame, a time of 260 ms is frame 5. An area without a frame time counts as frame 0,
// which avoids dividing by zero.
INT CGogglesOverlay::CurrentFrame() const
{
	if (!GogglesArea || GogglesArea->GetMsPerFrame() <= 0) return 0;
	return static_cast<INT>(GogglesArea->GetTime() / static_cast<uint32_t>(GogglesArea->GetMsPerFrame()));
}

void CGogglesOverlay::GotoFrame(INT Frame)
{
	if (GogglesArea) GogglesArea->SetTime(static_cast<uint32_t>(Frame < 0 ? 0 : Frame) * static_cast<uint32_t>(GogglesArea->GetMsPerFrame()), true);
}

// Putting on is ignored while the overlay is visible or bOn is set. Without bAnimate the area goes
// straight to its worn frame, or is hidden at once.
void CGogglesOverlay::Set(bool bSwitchOn, bool bAnimate, CMenusManager* InRequester)
{
	if (!GogglesArea) return;
	if (bSwitchOn)
	{
		if (IsActive() || bOn) return;
		Requester = InRequester;
		GotoFrame(FRAME_On);
		GogglesArea->SetPlaying(true);
		GogglesArea->SetVisible(true, true);
		bOn = true;
		if (bAnimate) return;
		GogglesArea->SetPlaying(false);
		GotoFrame(FRAME_Worn);
		return;
	}
	// Only the player who put them on takes them off.
	if (!IsActive() || (Requester && Requester != InRequester)) return;
	Requester = nullptr;
	if (!bAnimate)
	{
		GogglesArea->SetPlaying(false);
		GogglesArea->SetVisible(false, true);
		bOn = false;
		return;
	}
	if (GogglesArea->IsPlaying())
	{
		// Still going on: the way off starts from the mirror of where the way on stands.
		const INT Frame = CurrentFrame();
		if (Frame >= FRAME_Off || Frame <= FRAME_Mirror - FRAME_Off) GotoFrame(FRAME_Mirror - Frame);
		return;
	}
	GotoFrame(FRAME_Off);
	// bOn stays set while the way off plays; OnPageUpdate clears it when the area is hidden.
	GogglesArea->SetPlaying(true);
}

void CGogglesOverlay::ShowBack(bool bShow)
{
	if (BackInstance) BackInstance->SetVisible(bShow);
}

void CGogglesOverlay::Reset()
{
	// The listener was added only if the area was found, so the same test guards its removal. This
	// has to come before the pointers are cleared.
	if (HudPage && GogglesArea) HudPage->RemoveListener(PageListenerHandle);
	bOn = false;
	Requester = nullptr;
	bInitialised = false;
	HudPage = nullptr;
	GogglesArea = PackageArea = nullptr;
	BackInstance = nullptr;
}

bool CGogglesOverlay::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	(void)Seconds;
	// IsActive also proves that GogglesArea is not null. While the animation plays nothing is
	// corrected.
	if (!Updated || Updated != HudPage || !IsActive() || GogglesArea->IsPlaying()) return false;
	const INT Frame = CurrentFrame();
	// Stopped before the settled frame, the overlay jumps there; stopped past FRAME_Gone, it is
	// hidden. Between the two it stays as it is, worn.
	if (Frame <= FRAME_OnSettled - 1) GotoFrame(FRAME_OnSettled);
	else if (Frame > FRAME_Gone)
	{
		GogglesArea->SetVisible(false, true);
		bOn = false;
	}
	return false;
}

bool CGogglesOverlay::OnPageClosed(tarsk::Page* Closed)
{
	// If the HUD closes within the first frames of the way on, the rest is skipped and the goggles
	// are found settled when it returns.
	if (!Closed || Closed != HudPage || !GogglesArea || CurrentFrame() > 5) return false;
	GogglesArea->SetPlaying(false);
	GotoFrame(FRAME_OnSettled);
	return false;
}
