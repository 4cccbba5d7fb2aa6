/*
 * Runs the view through the main gun's scope: zoom and distance read-outs, compass ruler, breath
 * bars and aiming reticle. Init finds the elements and attaches a page listener and a draw hook;
 * Exit undoes both. Page updates refresh the read-outs from the player's scope and store the
 * fatigue, which the draw hook later turns into the alpha of a bar as it is drawn. The hook is
 * reference counted, so the screen and the bars carrying it hold a reference apiece.
 */
#include "menus/SniperScreen.h"

#include "menus/ElementGeometry.h"
#include "menus/HudPlayer.h"
#include "menus/InGameMenusManager.h"
#include "menus/PageUtilities.h"
#include "menus/Reticle.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Enumerations.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
	std::u16string Formatted(const char* Format, double Value)
	{
		char Buffer[64];
		std::snprintf(Buffer, sizeof Buffer, Format, Value);
		// Widens the characters one by one, which is enough for the plain digits and letters these
		// formats produce.
		return std::u16string(Buffer, Buffer + std::char_traits<char>::length(Buffer));
	}
}

// The bars' draw hook: each bar asks the screen for its alpha as it is drawn.
class CBreathBarHook : public tarsk::DrawHook
{
public:
	explicit CBreathBarHook(CSniperScreen* InOwner) : Owner(InOwner) {}
	CSniperScreen* Owner;
	bool BeforeDraw(tarsk::Element* Element) override { return Owner && Owner->OnDrawElement(Element); }
};

CSniperScreen::CSniperScreen(CInGameMenusManager* InManager) : Manager(InManager), Hook(new CBreathBarHook(this)) { Hook->AddRef(); }

CSniperScreen::~CSniperScreen()
{
	// Exit comes first because it needs a live hook to take off the bars; the screen's own
	// reference goes last, after which the hook may no longer exist.
	Exit();
	// A bar of a package that outlives the screen may still hold the hook: it must find no screen.
	Hook->Owner = nullptr;
	Hook->Release();
}

bool CSniperScreen::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	Package = InPackage;
	if (!Package || !Manager) return false;
	Page = dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc("P_Sniper")));
	if (!Page) return false;
	// From here on the screen counts as initialised even if the centre area is missing; it then
	// has no listener, read-outs or breath bars.
	bInitialised = true;
	CentreArea = AreaShownBy(FindChild(Page, "A_center"));
	if (!CentreArea) return true;
	GetElementLayoutRect(FindChild(Page, "ruler"), RulerRect);
	DistanceText = FindChild(CentreArea, "distance");
	ZoomText = FindChild(CentreArea, "zoom");
	SetCaptionById(CentreArea, tarsk::NameCrc("L_M"), TEXT("COMMON"), TEXT("DistanceMeter"), MENU_InGameFile, false);
	BreathArea = AreaShownBy(FindChild(Page, "breathmeter"));
	SightElement = FindChild(CentreArea, "target");
	ReticlesElement = FindChild(CentreArea, "A_reticules");
	// The page takes over a reference: this one is made for it.
	PageListenerHandle->AddRef();
	Page->AddListener(PageListenerHandle);
	for (INT i = 0; BreathArea; ++i)
	{
		tarsk::Element* Bar = FindChild(BreathArea, ("I_breathmeter_bar" + std::to_string(i)).c_str());
		// Bars are numbered from 0 without gaps: with bars 0, 1 and 3 present, only the first two
		// are used.
		if (!Bar) break;
		Hook->AddRef();
		Bar->PushDrawHook(Hook);
		BreathBars.push_back(Bar);
	}
	return true;
}

void CSniperScreen::Exit()
{
	if (!bInitialised) return;
	for (tarsk::Element* Bar : BreathBars)
		if (Bar->RemoveDrawHook(Hook)) Hook->Release();
	BreathBars.clear();
	DropReticle();
	// Mirrors Init, which adds the listener only when there is a centre area.
	if (Page && CentreArea) Page->RemoveListener(PageListenerHandle);
	Page = nullptr;
	CentreArea = BreathArea = nullptr;
	DistanceText = ZoomText = SightElement = ReticlesElement = nullptr;
	Package = nullptr;
	bInitialised = bShown = false;
}

bool CSniperScreen::IsShown() const { return bShown || (Page && Manager && Manager->GetTopPage() == Page); }

void CSniperScreen::DropReticle()
{
	if (!Reticle) return;
	// The reticle is reset while it still exists, then destroyed.
	Reticle->Reset();
	Reticle.reset();
}

void CSniperScreen::Show(bool bShow)
{
	if (!bInitialised || !Manager) return;
	DropReticle();
	if (bShow)
	{
		if (IsShown()) return;
		Fatigue = 0.0f;
		const FHudPlayer* Player = Manager->Hud.Player;
		FHudScope Scope;
		if (Player) Player->GetScope(Scope);
		// The scope is the main gun's: without it in hand there is nothing to look through.
		if (!Scope.bMainGun) return;
		// A sniper attachment brings its own sight picture, so no reticle object is made;
		// otherwise a main gun reticle is built inside the centre area and the sight is hidden.
		if (Scope.bSniperAttachment)
		{
			if (SightElement) SightElement->SetVisible(true);
			if (ReticlesElement) ReticlesElement->SetVisible(false);
		}
		else
		{
			Reticle = std::make_unique<CReticleMainGun>();
			if (CentreArea) Reticle->Init(Package, CentreArea);
			if (SightElement) SightElement->SetVisible(false);
			if (ReticlesElement) ReticlesElement->SetVisible(true);
		}
		Page->FocusFirstInteractive();
		Manager->ShowPage(Page, true, true, MENU_LAYER_Pages);
		return;
	}
	if (!IsShown()) return;
	bShown = false;
	// The page is closed only when it is on top, so a page lying over it is not disturbed.
	if (Manager->GetTopPage() == Page) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
}

// Clears the screen without asking whether it was shown or initialised, unlike hiding through
// Show.
void CSniperScreen::Reset()
{
	bShown = false;
	DropReticle();
	if (Page && Manager && Manager->GetTopPage() == Page) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
}

void CSniperScreen::UpdateReadOuts(const FHudPlayer* Player)
{
	FHudScope Scope;
	if (Player) Player->GetScope(Scope);
	FLOAT Zoom = MinZoom;
	// Without the main gun the zoom falls back to MinZoom and the bars keep the last fatigue.
	if (Scope.bMainGun)
	{
		Fatigue = Scope.Fatigue;
		Zoom = std::max(Scope.Zoom, MinZoom);
	}
	SetElementText(ZoomText, Formatted("%.1f X", Zoom));
	// With no aim target the read-out is 0.00; a distance of 1234 units reads 12.34.
	const FLOAT Distance = Scope.bHasAimTarget ? Scope.AimDistance : 0.0f;
	// World units to metres.
	SetElementText(DistanceText, Formatted("%.2f", Distance * 0.01));
}

void CSniperScreen::UpdateRuler(const FHudPlayer* Player)
{
	// The scope's compass follows the gun's aim, not the controller's view.
	FHudScope Scope;
	if (Player) Player->GetScope(Scope);
	if (!Scope.bMainGun || !Scope.bHasHeading || !Manager) return;
	INT Width = 0, Height = 0;
	Manager->GetUIScreenSize(Width, Height);
	Manager->Ruler.Update(RulerRect, static_cast<FLOAT>(Scope.Heading) * RULER_YawScale, Width);
}

bool CSniperScreen::OnDrawElement(tarsk::Element* Element)
{
	if (!Element) return false;
	if (Element->GetType() != tarsk::TypeImage) return true;
	const auto Found = std::find(BreathBars.begin(), BreathBars.end(), Element);
	if (Found == BreathBars.end()) return false;
	const FLOAT Bars = static_cast<FLOAT>(BreathBars.size());
	const FLOAT Index = static_cast<FLOAT>(Found - BreathBars.begin());
	// Bars go out from the highest index down. With 10 bars and a fatigue of 0.35 the left side is
	// 6.5, so bars 0 to 6 are lit and 7 to 9 spent. At a fatigue of 1 bar 0 is still lit, since 0
	// >= 0.
	const uint32_t Alpha = Bars - Bars * Fatigue >= Index ? BAR_LitAlpha : BAR_SpentAlpha;
	SetElementAlpha(Element, Alpha);
	return true;
}

bool CSniperScreen::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	if (!Updated || Updated != Page || !Manager) return false;
	const FHudPlayer* Player = Manager->Hud.Player;
	UpdateReadOuts(Player);
	UpdateRuler(Player);
	// A reticle exists only for a scope without the sniper attachment, so it is tested at each
	// update.
	if (Reticle && Player) Reticle->Update(Player, Seconds);
	return false;
}
