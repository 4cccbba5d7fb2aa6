/*
 * Drives the P_RVD page, which shows a sight, a designation meter, a status text and a row of
 * icons. Init looks the controls up once and adds the page listener; Exit, which the destructor
 * also runs, takes both back. While the page is updated, OnPageUpdate fetches the player's remote
 * view and hands it to UpdateDisplay, which sets the display anew from that view alone. The same
 * update closes the page once the remote device's view is no longer the active one.
 */
#include "menus/RVDScreen.h"

#include "menus/ElementGeometry.h"
#include "menus/HudPlayer.h"
#include "menus/InGameMenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Geometry.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "core/System/Localization.h"

#include <string>

namespace
{
	// By icon flag bit; the last bit shows the designation again.
	const char* const GIconResources[CRVDScreen::ICON_Kinds] = {"LW_icon_designation", "LW_icon_explosion", "LW_icon_electrostatic",
		"LW_icon_remoteaccess", "LW_icon_hacking", "LW_icon_designation"};
	constexpr INT GLockedSightFrame = 10;
	// The level at which the bar spans its whole background. The factor 0.1 in UpdateDisplay is
	// its reciprocal, so the two have to change together.
	constexpr FLOAT GFullDesignation = 10.0f;

	FString ScreenText(const TCHAR* Key) { return FString(Localize(TEXT("COMMON"), Key, MENU_InGameFile)); }
}

CRVDScreen::~CRVDScreen() { Exit(); }

bool CRVDScreen::Init(tarsk::PackageVortan* InPackage)
{
	// A repeated call stops here, as going on would add the listener a second time.
	if (bInitialised) return true;
	Package = InPackage;
	if (!Package || !Manager) return false;
	Page = dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc("P_RVD")));
	if (!Page) return false;
	Sight = AreaShownBy(FindChild(Page, "A_Mire"));
	MeterArea = LookUpArea(Package, "A_designation_meter");
	Meter = FindChild(MeterArea, "meter");
	tarsk::Rect Back;
	// The width comes from the background and not from the meter, whose own right edge is moved by
	// UpdateDisplay.
	if (GetElementRect(FindChild(MeterArea, "fond_meter"), Back)) MeterWidth = Back.right - Back.left;
	for (INT i = 0; i < ICON_Slots; ++i) Icons[i] = FindChild(Page, ("I_Icon_" + std::to_string(i + 1)).c_str());
	for (INT i = 0; i < ICON_Kinds; ++i) IconMaterials[i] = Package->FindResourceById(tarsk::NameCrc(GIconResources[i]));
	ScanText = FindChild(Page, "L_Scan");
	GetElementLayoutRect(FindChild(Page, "ruler"), RulerRect);
	// The page takes over a reference: this one is made for it.
	PageListenerHandle->AddRef();
	Page->AddListener(PageListenerHandle);
	ClearIcons();
	PlaySight(false, 0);
	if (MeterArea) MeterArea->SetVisible(false, false);
	SetCaptionById(Page, tarsk::NameCrc("L_Scan"), TEXT("COMMON"), TEXT("Scanning"), MENU_InGameFile, true);
	ScanningLabel = ScreenText(TEXT("Scanning"));
	RecordingLabel = ScreenText(TEXT("Recording"));
	bInitialised = true;
	return true;
}

void CRVDScreen::Exit()
{
	// Makes a second call harmless, such as the destructor's after an explicit Exit. The icons are
	// cleared and the listener removed first, while the pointers are still set.
	if (!bInitialised) return;
	ClearIcons();
	if (Page) Page->RemoveListener(PageListenerHandle);
	Page = nullptr;
	Sight = MeterArea = nullptr;
	Meter = ScanText = nullptr;
	for (tarsk::Element*& Icon : Icons) Icon = nullptr;
	for (tarsk::Material*& Material : IconMaterials) Material = nullptr;
	Package = nullptr;
	bInitialised = false;
}

// Shown means on top: while another page covers this one the result is false, and Show(false) then
// does nothing.
bool CRVDScreen::IsShown() const { return Page && Manager && Manager->GetTopPage() == Page; }

void CRVDScreen::Show(bool bShow)
{
	if (!bInitialised || !Manager) return;
	if (bShow)
	{
		// A page already on top is left alone, so that asking again does not move the focus back
		// to the first control.
		if (IsShown()) return;
		Page->FocusFirstInteractive();
		Manager->ShowPage(Page, true, true, MENU_LAYER_Pages);
		return;
	}
	if (!IsShown()) return;
	ClearIcons();
	Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
}

void CRVDScreen::ClearIcons()
{
	for (tarsk::Element* Icon : Icons)
	{
		SetImageMaterial(Icon, nullptr);
		if (Icon) Icon->SetVisible(false);
	}
}

// The sight's flag is its animation running: it plays from its start while the device
// scans and holds its locked look from frame 10 once the target is designated.
void CRVDScreen::PlaySight(bool bPlay, INT Frame)
{
	if (!Sight) return;
	Sight->SetPlaying(bPlay);
	// The sight's time is in milliseconds: at 40 ms per frame, frame 10 becomes time 400.
	Sight->SetTime(static_cast<uint32_t>(Frame * Sight->GetMsPerFrame()), true);
}

void CRVDScreen::UpdateDisplay(const FHudRemoteView& View)
{
	ClearIcons();
	if (!View.bDesignated)
	{
		SetElementText(ScanText, std::u16string(*ScanningLabel));
		if (ScanText) ScanText->SetVisible(View.Mode == MODE_Scanning);
		// The sight is started from frame 0 only when it stands still. Starting it on each update
		// would hold it at its first frame.
		if (Sight && !Sight->IsPlaying()) PlaySight(true, 0);
		else if (Sight && (!View.bHasTarget || View.TargetValue == 0)) PlaySight(false, 0);
		if (MeterArea) MeterArea->SetVisible(false, false);
		return;
	}
	if (ScanText) ScanText->SetVisible(false);
	if (View.bRecording && ScanText)
	{
		SetElementText(ScanText, std::u16string(*RecordingLabel));
		ScanText->SetVisible(true);
	}
	// From here on the target is designated, so the scan animation stops whatever state it was in.
	PlaySight(false, GLockedSightFrame);
	const bool bMeter = View.Mode == MODE_Designating;
	if (MeterArea) MeterArea->SetVisible(bMeter, false);
	tarsk::Rect Bar;
	if (bMeter && GetElementRect(Meter, Bar))
	{
		// A level beyond the full designation (or no number at all) would run the bar past its background.
		const FLOAT Level = View.DesignationLevel > 0.0f ? (View.DesignationLevel < GFullDesignation ? View.DesignationLevel : GFullDesignation) : 0.0f;
		// The right edge is worked out from the left edge, so repeated updates do not add up.
		// Level 5 with a background 200 wide gives 5 * 0.1 * 200, a bar 100 wide.
		SetElementRight(Meter, appWrapCoord(Bar.left, static_cast<INT>(Level * 0.1f * static_cast<FLOAT>(MeterWidth))));
	}
	INT Slot = 0;
	// Set bits are packed into the slots from the left, without gaps. With bits 1 and 4 set, slot
	// 0 gets the explosion icon and slot 1 the hacking icon. Bits left over once the slots are
	// full are not shown.
	for (INT Bit = 0; Bit < ICON_Kinds && Slot < ICON_Slots; ++Bit)
	{
		if (!(View.IconFlags & (1u << Bit))) continue;
		tarsk::Element* Icon = Icons[Slot++];
		SetImageMaterial(Icon, IconMaterials[Bit]);
		if (Icon) Icon->SetVisible(true);
	}
}

void CRVDScreen::SetKeyHints()
{
	if (!Manager || !Page) return;
	Manager->ShowButtonHints(Page, RVD_KeyHintsLeft, 0);
	Manager->ShowButtonHints(Page, RVD_KeyHintsRight, 1);
}

bool CRVDScreen::OnPageOpened(tarsk::Page* Opened)
{
	if (Opened && Opened == Page) SetKeyHints();
	return false;
}

bool CRVDScreen::OnPageUncovered(tarsk::Page* Uncovered, tarsk::Page* Closed)
{
	(void)Closed;
	// The hints are set again when a covering page goes away, just as they are on opening.
	if (Uncovered && Uncovered == Page) SetKeyHints();
	return false;
}

bool CRVDScreen::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	(void)Seconds;
	if (!Updated || Updated != Page || !Manager) return false;
	const FHudPlayer* Player = Manager->Hud.Player;
	FHudRemoteView View;
	// If the player gives no remote view, the display keeps what the last update drew.
	if (Player && Player->GetRemoteView(View)) UpdateDisplay(View);
	Manager->UpdateRuler(RulerRect);
	// Runs after the drawing, so the icons just set are cleared again before the page closes. A
	// covered page is not on top and stays until an update finds it there.
	if ((!Player || !Player->IsActiveView(FHudPlayer::VIEW_RemoteDevice)) && IsShown())
	{
		ClearIcons();
		Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
	}
	return false;
}
