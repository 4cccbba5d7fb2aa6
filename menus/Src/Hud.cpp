/*
 * Draws the in-game HUD and the end-of-mission screen from the state that Player reports. Init
 * finds the controls by name and listens to the HUD, panel and end pages; those pages' updates
 * then drive the meters, weapon boxes, messages and interactions, while Shutdown undoes it all so
 * that Init can run again. Many controls may be missing from the package, so their pointers are
 * tested where they are used. A finished mission goes through ShowEndMission to
 * ContinueFromEndMission, which leads to the review after a win and to a game over page otherwise.
 */
#include "menus/Hud.h"

#include "menus/ElementGeometry.h"
#include "menus/GamePause.h"
#include "menus/HudPlayer.h"
#include "menus/Briefing.h"
#include "menus/GameOverPage.h"
#include "menus/MissionReview.h"
#include "menus/InGameMenusManager.h"
#include "menus/PageUtilities.h"
#include "menus/Reticle.h"

#include "ui/AreaInstance.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Names.h"
#include "ui/Page.h"
#include "ui/ShapeInstances.h"
#include "ui/TextLayout.h"
#include "ui/TextScroller.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Game/GameFlowEngine.h"
#include "engine/Game/MapNames.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/SafeArith.h"
#include "core/System/Localization.h"
#include "core/Base/Strings.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"

#include <algorithm>
#include <cstdio>

namespace
{
	// A control of the HUD's frame, or of one of the boxes the frame shows.
	tarsk::Element* FindInFrame(tarsk::Area* Frame, const char* Name)
	{
		// A direct child wins over one inside a box. The search goes one level down and no
		// further, and takes the first box that has the name.
		if (tarsk::Element* Found = FindChild(Frame, Name)) return Found;
		for (tarsk::Element* Child : Frame ? Frame->GetChildren() : std::vector<tarsk::Element*>())
			if (tarsk::Element* Found = FindChild(AreaShownBy(Child), Name)) return Found;
		return nullptr;
	}

	// A missing area, or one without a frame time, reads as frame 0, so callers need no test of
	// their own before comparing frames.
	INT AreaFrame(const tarsk::Area* Area)
	{
		return Area && Area->GetMsPerFrame() > 0 ? static_cast<INT>(Area->GetTime() / static_cast<uint32_t>(Area->GetMsPerFrame())) : 0;
	}

	std::u16string EquipmentText(const FString& Key, const TCHAR* Field)
	{
		return std::u16string(Localize(*Key.ToUpper(), Field, TEXT("Equipments")));
	}

	std::u16string Printed(const FString& Text) { return std::u16string(*Text); }

	// The goals under the heading, one a line; the end screen says of each whether it is done,
	// the HUD only of those done. No goals, no heading.
	std::u16string GoalLines(const FHudPlayer& Player, bool bEveryState)
	{
		TArray<FHudGoal> Goals;
		Player.GetGoals(Goals);
		if (!Goals.Num()) return std::u16string();
		std::u16string Lines = MenuUpperCase(Localize(TEXT("HUD"), TEXT("Objectives"), MENU_InGameFile));
		for (const FHudGoal& Goal : Goals)
		{
			Lines += u"\n";
			Lines += *Goal.Text;
			if (Goal.bCompleted || bEveryState)
			{
				Lines += u" - ";
				Lines += Localize(TEXT("ENDMISSION"), Goal.bCompleted ? TEXT("GoalDone") : TEXT("GoalOpen"), MENU_InGameFile);
			}
		}
		return Lines;
	}
}

// Returns the level to draw, in bars. Sound shows at once and restarts the fall; silence lets the
// last level sink to zero in a straight line. Peak and Elapsed belong to the caller, one pair for
// each meter, and must be kept between frames.
FLOAT appDecayedBars(FLOAT Bars, FLOAT& Peak, FLOAT& Elapsed, FLOAT DecayTime, FLOAT Seconds)
{
	if (Bars != 0.0f)
	{
		Peak = Bars;
		Elapsed = 0.0f;
	}
	if (Bars < Peak)
	{
		Elapsed += Seconds;
		// The time to fall grows with the height: a full meter takes DecayTime, half a meter takes
		// half of it. With a Peak of 8 and a Span of 0.2, an Elapsed of 0.05 gives 8 - 8 * 0.25 =
		// 6. A DecayTime of zero makes Span zero, and the test below then skips the division.
		const FLOAT Span = (Peak - Bars) * DecayTime / CHud::SOUND_BarCount;
		// One step per frame: the level falls as the time goes, it is not solved for in a loop.
		if (Elapsed < Span) Bars = Peak - Peak * Elapsed / Span;
	}
	return Bars < 0.0f ? 0.0f : Bars;
}

// Gives how visible the player is, from 0 to 128, the range UpdateStealthMeter scales to the bar.
// It starts from the light on the player, raises that for movement and lowers it for reduced
// visibility and crouching.
FLOAT appStealthVisibility(const FHudPlayer& Player)
{
	FLOAT Sum = Player.GetSpeed();
	for (INT i = 0; i < 10; ++i) Sum += Player.GetSpeedSample(i);
	const FLOAT Average = Sum * 0.1f;
	FLOAT V = Player.GetLightVisibility();
	// The factor is 0.0028985508, or 1/345, so it climbs from 1 at a speed of 75 to 2 at 420. At
	// 247.5 it is 1.5, which turns a light value of 40 into 60. In near darkness, at 10 or less,
	// speed adds nothing.
	if (V > 10.0f && Average > 75.0f) V *= Average >= 420.0f ? 2.0f : 1.0f + std::min((Average - 75.0f) * 0.0028985508f, 1.0f);
	if (Player.IsVisibilityReduced()) V -= 8.0f;
	if (Player.IsCrouched()) V -= 4.0f;
	// Written as a negation so that a value that is not a number also becomes 0.
	if (!(V >= 0.0f)) V = 0.0f;
	return std::min(V, 128.0f);
}

CHud::CHud(CInGameMenusManager* InManager) : Manager(InManager), GameOver(new CGameOverPage(InManager)) {}

CHud::~CHud()
{
	// Shutdown still uses GameOver to release its page, so the delete has to follow it.
	Shutdown();
	delete GameOver;
}

bool CHud::IsCoopGame() const { return Player && Player->GetCoopKind() != FHudPlayer::COOP_Solo; }

// Narrower than IsCoopGame: a split-screen game is co-operative, yet has no partner over the
// network.
bool CHud::IsNetworkCoopGame() const { return Player && Player->GetCoopKind() == FHudPlayer::COOP_Network; }

// Only the page and its "A_HUD" frame are required. Player must be set beforehand, because the
// kind of game decides which page is looked up; without a player it is "P_hud".
bool CHud::FindControls()
{
	// Over the network the partner's box has a page of its own.
	const char* const PageName = IsNetworkCoopGame() ? "P_hudCoop" : "P_hud";
	HudPage = Package ? dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc(PageName))) : nullptr;
	HudRoot = AreaShownBy(FindChild(HudPage, "A_HUD"));
	if (!HudPage || !HudRoot) return false;
	tarsk::Area* Life = AreaShownBy(FindChild(HudPage, "A_Life"));
	LifeBack = FindChild(Life, "fond_life");
	LifeFill = FindChild(Life, "meter_life");
	StealthBar = FindChild(HudRoot, "stealthbar");
	StealthIndicator = FindChild(HudRoot, "indicator_stealth");
	AlarmsText = FindChild(HudRoot, "L_Alarms");
	ObjectivesText = FindChild(HudPage, "L_Objectives");
	TimerArea = FindChild(HudPage, "A_timer");
	TimerText = FindChild(AreaShownBy(TimerArea), "L_Timer");
	WeaponNameBox = FindInFrame(HudRoot, "AInst_WeaponName");
	PrimaryName = FindInFrame(HudRoot, "T_primaryfire");
	SecondaryName = FindInFrame(HudRoot, "T_secondaryfire");
	PrimaryAmmoBox = FindInFrame(HudRoot, "AInst_1stWeaponAmmo");
	PrimaryAmmoText = FindInFrame(HudRoot, "T_primaryfire_ammo");
	SecondaryAmmoBox = FindInFrame(HudRoot, "AInst_2ndWeaponAmmo");
	SecondaryAmmoText = FindInFrame(HudRoot, "T_secondaryfire_ammo");
	SecondaryBar = FindInFrame(HudRoot, "I_bar");
	SecondaryBarBack = FindInFrame(HudRoot, "I_bar_fond");
	for (INT i = 0; i < MESSAGE_BoxCount; ++i)
	{
		char Name[40];
		// Box 0 is "a_MissionMessage_2lines", box 1 the one for 4 lines and box 2 the one for 6.
		// SetMissionMessage picks among them by index.
		std::snprintf(Name, sizeof(Name), "a_MissionMessage_%ilines", 2 * (i + 1));
		MessageBoxes[i] = FindChild(HudPage, Name);
		MessageAreas[i] = AreaShownBy(MessageBoxes[i]);
		MessageTexts[i] = FindChild(MessageAreas[i], "L_Msg");
	}
	FadeBox = FindChild(HudPage, "A_FadeToBlack");
	FadeArea = AreaShownBy(FadeBox);
	GoalsIcon = FindChild(HudPage, "A_Goals");
	NotesIcon = FindChild(HudPage, "A_Notes");
	PartnerArea = FindChild(HudPage, "A_Info_teamate");
	tarsk::Area* Partner = AreaShownBy(PartnerArea);
	PartnerLifeBack = FindChild(Partner, "fond_life");
	PartnerLife = FindChild(Partner, "meter_life");
	PartnerName = FindChild(Partner, "L_Name");
	PartnerTalking = FindChild(HudPage, "I_Talking");
	CoopIcon = FindChild(HudPage, "A_icon_coopaction");
	CoopDivergence = FindChild(HudPage, "A_CoopDivergence");
	CoopActionActive = Package->FindResourceById(tarsk::NameCrc("A_coopaction_actif"));
	CoopActionStop = Package->FindResourceById(tarsk::NameCrc("A_coopaction_stop"));
	CoopInteractionActive = Package->FindResourceById(tarsk::NameCrc("A_coopinteraction_actif"));
	CoopInteractionStop = Package->FindResourceById(tarsk::NameCrc("A_coopinteraction_stop"));
	CommunicationsBox = FindChild(HudPage, "A_Communications");
	CommunicationsArea = AreaShownBy(CommunicationsBox);
	CommunicationsText = FindChild(CommunicationsArea, "L_Text");
	SoundSlider = FindChild(HudPage, "Slider_soundmeter");
	tarsk::Area* Bars = AreaShownBy(SoundSlider);
	for (INT i = 0; i < SOUND_BarCount; ++i)
	{
		char Name[48];
		// The controls count from 1 and the array from 0: SoundBars[0] is the element ending in
		// "_1".
		std::snprintf(Name, sizeof(Name), "meter_sound_backequaliser_%i", i + 1);
		SoundBars[i] = FindChild(Bars, Name);
	}
	EndPage = dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc("P_endmission")));
	FailedText = FindChild(EndPage, "L_missionfailed");
	SuccessText = FindChild(EndPage, "L_missionsuccess");
	EndObjectivesText = FindChild(EndPage, "L_EndObjectives");
	NoiseBox = FindChild(EndPage, "A_noise");
	NoiseArea = AreaShownBy(NoiseBox);
	NoiseInfo = FindChild(NoiseArea, "L_infos");
	ColourGreen = Package->FindResourceById(tarsk::NameCrc("green"));
	ColourGreenAlpha = Package->FindResourceById(tarsk::NameCrc("green_alpha"));
	ColourBlackAlpha = Package->FindResourceById(tarsk::NameCrc("black_alpha"));
	PanelPage = dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc("P_Panel")));
	KeyPanel = FindChild(PanelPage, "panel");
	// The panel's own place is kept because SetPanelKeyHints moves it for some interactions and
	// has to find the way back.
	if (!GetElementPosition(KeyPanel, KeyPanelPlace)) KeyPanelPlace = tarsk::Point{};
	// Builds not meant for players say so over the HUD.
	WorkInProgressLabel = FindChild(HudPage, "TEMP_WorkInProgress");
	UBOOL bWorkInProgress = 0;
	FString Label;
	if (GConfig) GConfig->GetBool(TEXT("TARSKMENU"), TEXT("WorkInProgress"), bWorkInProgress, TEXT("Glasshollow3Settings"));
	// The label falls back to a fixed text when the settings have none; whether it shows depends
	// on the flag alone.
	if (!GConfig || !GConfig->GetFString(TEXT("TARSKMENU"), TEXT("WorkInProgressStr"), Label, TEXT("Glasshollow3Settings"))) Label = TEXT("WORK IN PROGRESS");
	SetElementText(WorkInProgressLabel, std::u16string(*Label));
	if (WorkInProgressLabel) WorkInProgressLabel->SetVisible(bWorkInProgress != 0);
	return true;
}

bool CHud::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	Package = InPackage;
	// Nothing has been attached at this point, so a failure leaves nothing to undo.
	if (!FindControls()) return false;
	// The same handle listens to up to three pages, and a page takes over one reference, so AddRef
	// goes before each AddListener.
	PageListenerHandle->AddRef();
	HudPage->AddListener(PageListenerHandle);
	if (EndPage)
	{
		AttachEventHandlerToControls(EndPage, EventHandle);
		PageListenerHandle->AddRef();
		EndPage->AddListener(PageListenerHandle);
		SetCaptionById(EndPage, tarsk::NameCrc("L_Continue"), TEXT("Loading"), TEXT("PressKey"), MENU_PreGameFile, true);
	}
	SoundLevel = 0.0f;
	if (GConfig)
	{
		FLOAT Value = 0.0f;
		// The member changes only when the key is found; otherwise the default decay time stands.
		if (GConfig->GetFloat(TEXT("TARSKMENU"), TEXT("EnvironmentdBDecTime"), Value, TEXT("Glasshollow3Settings"))) EnvDecayTime = Value;
		if (GConfig->GetFloat(TEXT("TARSKMENU"), TEXT("PlayerdBDecTime"), Value, TEXT("Glasshollow3Settings"))) PlayerDecayTime = Value;
	}
	if (PanelPage)
	{
		PageListenerHandle->AddRef();
		PanelPage->AddListener(PageListenerHandle);
	}
	if (GameOver && Manager) GameOver->Init(Manager->FindPackage("pause_PC"));
	Interactions.Player = Player;
	Interactions.Attach(HudPage);
	if (CommunicationsText)
	{
		// The radio's text climbs two pixels a tenth of a second while its lines reach below the box.
		TextScroller = new tarsk::TextScroller(CommunicationsText, 100, 2, false, tarsk::TextScroller::kNoDelay, tarsk::TextScroller::kNoDelay);
		if (TextScroller) CommunicationsText->PushDrawHook(TextScroller->GetOffsetHook());
	}
	// From here on the controls are put into their resting state, since the package may hold them
	// visible or with sample text.
	ClearCommunications();
	SetMissionMessage(nullptr);
	HideFade();
	if (GoalsIcon) GoalsIcon->SetVisible(false);
	if (NotesIcon) NotesIcon->SetVisible(false);
	SetImageMaterial(CoopIcon, nullptr);
	for (tarsk::Element* Hidden : {CoopIcon, CoopDivergence, PartnerTalking, PartnerArea})
		if (Hidden) Hidden->SetVisible(false);
	SetAlarmCount(0);
	if (TimerArea) TimerArea->SetVisible(false);
	UpdateTimer(0.0f);
	bInitialised = true;
	return true;
}

// Safe to call with no reticle. Reset runs before the delete so that the reticle can let go of the
// page first.
void CHud::DropReticle()
{
	if (!Reticle) return;
	Reticle->Reset();
	delete Reticle;
	Reticle = nullptr;
}

// Does nothing unless Init ran to its end. Pages are closed and listeners removed while the
// pointers are still valid; only then are the pointers cleared.
void CHud::Shutdown()
{
	if (!bInitialised) return;
	if (TextScroller)
	{
		// The element holds a hook that belongs to the scroller, so it is taken off before the
		// scroller is deleted.
		if (CommunicationsText) CommunicationsText->RemoveDrawHook(TextScroller->GetOffsetHook());
		delete TextScroller;
		TextScroller = nullptr;
	}
	DropReticle();
	Interactions.Detach();
	EnvPeak = EnvElapsed = PlayerPeak = PlayerElapsed = SoundLevel = 0.0f;
	// Back to the defaults, because the next Init overwrites these only for keys it finds in the
	// settings.
	EnvDecayTime = 0.35f;
	PlayerDecayTime = 0.5f;
	if (IsEndMissionShown()) ShowEndMission(false);
	if (GameOver) GameOver->ReleasePage();
	CMissionReview::Destroy(Review);
	ShowBriefing(false);
	// A HUD started again on the same package must not hear its pages twice.
	for (tarsk::Page* Listened : {HudPage, PanelPage, EndPage})
		if (Listened) Listened->RemoveListener(PageListenerHandle);
	HudPage = EndPage = PanelPage = nullptr;
	KeyPanel = nullptr;
	FailedText = SuccessText = NoiseBox = NoiseInfo = nullptr;
	ObjectivesText = EndObjectivesText = nullptr;
	ObjectivesShown.clear();
	NoiseArea = nullptr;
	HudRoot = nullptr;
	TimerArea = TimerText = nullptr;
	WeaponNameBox = PrimaryName = SecondaryName = PrimaryAmmoBox = PrimaryAmmoText = nullptr;
	SecondaryAmmoBox = SecondaryAmmoText = SecondaryBar = SecondaryBarBack = nullptr;
	CommunicationsBox = CommunicationsText = nullptr;
	CommunicationsArea = nullptr;
	TimeSinceLine = 0.0f;
	GoalsIcon = NotesIcon = FadeBox = nullptr;
	PartnerArea = PartnerLifeBack = PartnerLife = PartnerName = PartnerTalking = CoopIcon = CoopDivergence = nullptr;
	CoopActionActive = CoopActionStop = CoopInteractionActive = CoopInteractionStop = nullptr;
	PartnerBlinkTime = 0.0f;
	FadeArea = nullptr;
	std::fill(std::begin(MessageBoxes), std::end(MessageBoxes), nullptr);
	std::fill(std::begin(MessageAreas), std::end(MessageAreas), nullptr);
	std::fill(std::begin(MessageTexts), std::end(MessageTexts), nullptr);
	PlayingMessage = -1;
	LifeBack = LifeFill = StealthBar = StealthIndicator = SoundSlider = AlarmsText = WorkInProgressLabel = nullptr;
	std::fill(std::begin(SoundBars), std::end(SoundBars), nullptr);
	ColourGreen = ColourGreenAlpha = ColourBlackAlpha = nullptr;
	Package = nullptr;
	bInitialised = false;
}

// True only for the top page: a HUD covered by another page does not count as shown.
bool CHud::IsShown() const { return Manager && HudPage && Manager->GetTopPage() == HudPage; }

// Showing starts from a clean HUD: the default reticle, the radio box rewound and hidden, and the
// partner's box only over the network. The briefing for the map is then started on top of that.
void CHud::Show(bool bShow)
{
	if (!Manager || !HudPage) return;
	if (bShow)
	{
		if (IsShown()) return;
		SelectReticle(0);
		HudPage->FocusFirstInteractive();
		Manager->ShowPage(HudPage, true, false, MENU_LAYER_Pages);
		if (CommunicationsArea) CommunicationsArea->SetTime(0, false);
		if (CommunicationsBox) CommunicationsBox->SetVisible(false);
		if (PartnerArea) PartnerArea->SetVisible(IsNetworkCoopGame());
		ShowBriefing(true);
		return;
	}
	if (IsShown()) Manager->ShowPage(HudPage, false, false, MENU_LAYER_Pages);
}

namespace
{
	// The catalogue's entry of the map the game plays, from the level's URL.
	const FStartMap* PlayedMap(CMenusManager& Manager)
	{
		FGameFlowEngine* Engine = Manager.FlowEngine();
		if (!Engine) return nullptr;
		// The options after "?" and the extension are cut off before comparing, so a URL of
		// "Harbour?Players=2" is looked up as "Harbour". Case does not matter, and an empty name
		// matches no map.
		FString Current = Engine->GetCurrentMapText();
		const INT Options = Current.InStr(TEXT("?"));
		if (Options >= 0) Current = Current.Left(Options);
		const FString Name = appMapNameWithoutExtension(*Current, appCatalogueMapExtension());
		for (const FStartMap* Map : appStartMapList().Maps)
			if (Map && Name.Len() && appStricmp(*Map->NameWithoutExtension(), *Name) == 0) return Map;
		return nullptr;
	}
}

// Maps that are not in the catalogue, or that carry MAPFLAG_NoBriefing, get none. A briefing
// already there is destroyed before a new one is made.
void CHud::ShowBriefing(bool bOn)
{
	if (!Manager) return;
	if (!bOn)
	{
		if (Briefing) Briefing->Show(false, FString());
		CBriefing::Destroy(Briefing);
		bBriefingClosePending = false;
		return;
	}
	const FStartMap* Map = PlayedMap(*Manager);
	if (!Map || (Map->MapFlags & MAPFLAG_NoBriefing)) return;
	CBriefing::Destroy(Briefing);
	// Cleared so that an earlier opening of the HUD page does not close the new briefing at the
	// next frame.
	bBriefingClosePending = false;
	if (CBriefing::Create(Briefing, Manager) && Briefing) Briefing->Show(true, Map->MapName);
}

bool CHud::OnPageOpened(tarsk::Page* Opened)
{
	if (Opened && Opened == PanelPage) SetPanelKeyHints();
	// Play goes on: the review of the last win is done with, and the briefing goes at the HUD's next frame.
	if (Opened && Opened == HudPage)
	{
		CMissionReview::Destroy(Review);
		// Only noted here; OnPageUpdate does the closing.
		bBriefingClosePending = true;
	}
	return false;
}

bool CHud::OnPageUncovered(tarsk::Page* Uncovered, tarsk::Page* Closed)
{
	(void)Closed;
	if (Uncovered && Uncovered == PanelPage) SetPanelKeyHints();
	return false;
}

// Runs when the panel page opens and again when a page above it goes away, so the hints and the
// panel's place follow the interaction of that moment.
void CHud::SetPanelKeyHints()
{
	if (!Manager || !PanelPage) return;
	// Back to its own place first, as an earlier interaction may have moved the panel.
	if (KeyPanel) SetElementPosition(KeyPanel, KeyPanelPlace);
	struct FHints { INT Type; const TCHAR* Left; };
	static const FHints Table[] = {
		{1, TEXT("A,Hacking_A,B,Hacking_B,X,Hacking_X,AL,Hacking_AL")},
		{5, TEXT("A,Bomb_A,B,Bomb_B")},
		{6, TEXT("A,CryoTank_A,B,CryoTank_B")},
		{7, TEXT("A,Missile_A,B,Missile_B")},
		{8, TEXT("LT,Crane_LT,RT,Crane_RT,AL,Crane_AL")},
	};
	// Without a player the type is 0, which no table entry has: the hints are then emptied and the
	// method returns before Player is used below.
	const INT Type = Player ? Player->GetInteractionType() : 0;
	const TCHAR* Left = TEXT("");
	for (const FHints& H : Table)
		if (H.Type == Type) Left = H.Left;
	Manager->ShowButtonHints(PanelPage, Left, 0);
	Manager->ShowButtonHints(PanelPage, TEXT(""), 1);
	// Hacking puts the panel beside the computer's screen; a split screen's half only lowers it.
	if (Type != 1 || !KeyPanel) return;
	// Split screen keeps the panel's own x and changes only y to 338; otherwise both coordinates
	// are replaced.
	if (Player->GetCoopKind() == FHudPlayer::COOP_SplitScreen) SetElementPosition(KeyPanel, tarsk::Point{KeyPanelPlace.x, 338});
	else SetElementPosition(KeyPanel, tarsk::Point{390, 259});
}

bool CHud::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	if (!Updated) return false;
	if (Updated == HudPage)
	{
		// Before Update, so the briefing is gone before this frame's HUD is worked out.
		if (bBriefingClosePending) ShowBriefing(false);
		Update(Seconds);
		UpdateMissionMessage();
		// Handed over again at each frame, so a change of player reaches the interactions without
		// a call of its own.
		Interactions.Player = Player;
		Interactions.SetAvailable(Player && Player->CanInteract());
		Interactions.KeepCurrent();
	}
	// The end of the screen's animation holds the game, the player reads on at his pace; over
	// the network the partner's game goes on.
	if (Updated == EndPage)
	{
		UpdateEndMissionNoise();
		FEngineController* Controller = Manager ? Manager->GetPlayerController() : nullptr;
		// From frame 24 on. The IsPaused test keeps the pause from being raised again at each
		// later update.
		if (EndMissionFrame() >= 24 && Controller && !IsNetworkCoopGame() && !Controller->IsPaused()) appPauseGameNotSound(*Manager);
	}
	return false;
}

bool CHud::OnPageClosed(tarsk::Page* Closed)
{
	// Interactions stop at once when the HUD closes or is covered; the next HUD update makes them
	// available again if the player can interact.
	if (Closed && Closed == HudPage) Interactions.SetAvailable(false);
	return false;
}

bool CHud::OnPageCovered(tarsk::Page* Covered, tarsk::Page* NewTop)
{
	(void)NewTop;
	if (Covered && Covered == HudPage) Interactions.SetAvailable(false);
	return false;
}

bool CHud::IsEndMissionShown() const { return Manager && EndPage && Manager->IsTopPage(EndPage); }

INT CHud::EndMissionFrame() const
{
	return EndPage && EndPage->GetMsPerFrame() > 0 ? static_cast<INT>(EndPage->GetTime() / static_cast<uint32_t>(EndPage->GetMsPerFrame())) : 0;
}

// An end page that is already up is closed first, so calling this again starts the screen afresh.
// Without a player, nothing is shown.
void CHud::ShowEndMission(bool bShow)
{
	if (!Manager || !EndPage) return;
	if (IsEndMissionShown()) Manager->ShowPage(EndPage, false, false, MENU_LAYER_Pages);
	if (!bShow) return;
	UpdateEndMissionNoise();
	// The count-down stops with the mission.
	if (TimerArea) TimerArea->SetVisible(false);
	UpdateTimer(0.0f);
	if (!Player) return;
	const bool Success = Player->GetMissionResult() == 1;
	if (Success) Player->PrepareMissionEnd();
	Player->PlayMissionEndMusic(Success);
	// The review of a won mission tells how long it took.
	if (Success)
	{
		// Read now and handed to the review, which is made anew for this win.
		MissionTime = Player->GetLevelTime();
		CMissionReview::Destroy(Review);
		CMissionReview::Create(Review, Manager);
		Review->MissionTime = MissionTime;
		Review->ChooseNextMission();
	}
	// Failure is tested first, so whether the game continues on another map matters only after a
	// success.
	const TCHAR* Key = !Success ? TEXT("MissionFailedMsg") : Player->ContinuesOnAnotherMap() ? TEXT("MissionContinueMsg") : TEXT("MissionSuccessMsg");
	const std::u16string Message = MenuUpperCase(Localize(TEXT("ENDMISSION"), Key, MENU_InGameFile));
	if (FailedText) FailedText->SetVisible(!Success);
	if (SuccessText) SuccessText->SetVisible(Success);
	SetElementText(Success ? SuccessText : FailedText, Message);
	SetElementText(EndObjectivesText, GoalLines(*Player, true));
	// Back to the first frame: the checks against frames 15 and 24 count from here.
	EndPage->SetTime(0, false);
	EndPage->FocusFirstInteractive();
	Manager->ShowPage(EndPage, true, true, MENU_LAYER_Pages);
}

void CHud::UpdateEndMissionNoise()
{
	if (!NoiseArea) return;
	// Rewound for as long as it is hidden, so the animation starts from its beginning when
	// streaming makes it visible.
	if (!NoiseArea->IsVisible()) NoiseArea->SetTime(0, true);
	const bool bStreaming = Player && Player->IsStreamingInProgress();
	NoiseArea->SetVisible(bStreaming, true);
	NoiseBox->SetVisible(bStreaming);
	SetElementText(NoiseInfo, std::u16string());
}

// Claims the activation while the end screen is up but does not move on; that happens on the
// release, in OnKeyUp or OnMouseUp.
bool CHud::OnActivate(tarsk::InteractiveElement* Control)
{
	(void)Control;
	return IsEndMissionShown();
}

// The end screen's first frames let no release through: a key still held when the mission ended does not skip it.
bool CHud::OnKeyUp(tarsk::InteractiveElement* Control, int Key)
{
	(void)Control;
	(void)Key;
	// At 50 ms a frame, 15 frames hold the screen for 750 ms. An earlier release is still consumed
	// below, it only has no effect.
	if (IsEndMissionShown() && EndMissionFrame() >= 15) ContinueFromEndMission();
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

bool CHud::OnMouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event)
{
	(void)Control;
	(void)Event;
	// Unlike a key, a mouse release outside the end screen is left for others to handle.
	if (!IsEndMissionShown()) return false;
	if (EndMissionFrame() >= 15) ContinueFromEndMission();
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

// After a win the review opens while the end page stays up. After a failure the sounds stop and
// the end page closes before the game over page is shown, the online one in a networked game.
void CHud::ContinueFromEndMission()
{
	if (!IsEndMissionShown() || !Player) return;
	if (Player->GetMissionResult() == 1)
	{
		// A review without its pages leaves the player on the end page.
		if (Review && Review->bInitialised) Review->Show(true);
		return;
	}
	FGameFlowEngine* Engine = Manager->FlowEngine();
	if (UAudioSubsystem* Audio = Engine ? Engine->GetFlowAudio() : nullptr) Audio->StopAllSounds();
	Manager->ShowPage(EndPage, false, false, MENU_LAYER_Pages);
	if (Manager->bNetworked) Manager->GameOverOnlinePage.Show(true);
	else if (GameOver) GameOver->Show(true);
}

// Asks about the same page that ContinueFromEndMission would have opened, by the same bNetworked
// test.
bool CHud::IsGameOverShown() const
{
	if (Manager && Manager->bNetworked) return Manager->IsPageOnTop("P_GameOverOnline");
	return GameOver && GameOver->IsShown();
}

// Needs a player with a pawn; without one the controls keep what they last showed. The life bar,
// the count-down and the radio text are not drawn from here but by methods of their own.
void CHud::Update(FLOAT Seconds)
{
	if (!bInitialised || !Player || !Player->HasPawn()) return;
	UpdateStealthMeter();
	UpdateSoundMeter(Seconds);
	UpdateWeapon();
	if (IsCoopGame()) UpdateCoopIcon();
	if (IsNetworkCoopGame()) UpdatePartnerInfo(Seconds);
	if (Reticle) Reticle->Update(Player, Seconds);
	const INT Alarms = Player->GetAlarmCount();
	if (Alarms != LastAlarmCount) SetAlarmCount(Alarms);
	UpdateObjectives();
}

void CHud::UpdateObjectives()
{
	if (!Player) return;
	const std::u16string Lines = GoalLines(*Player, false);
	// The lines are built at each frame, but the element is touched only when they differ from the
	// text last set.
	if (Lines == ObjectivesShown) return;
	ObjectivesShown = Lines;
	SetElementText(ObjectivesText, Lines);
}

// Scales the fill to the background's width, with its left edge fixed. On a background 100 wide,
// 45 of 60 health gives a fill of 75. Negative health gives an empty bar. If either element is
// missing nothing changes.
void CHud::SetLifeBar(tarsk::Element* Back, tarsk::Element* Fill, INT Health, INT MaxHealth)
{
	tarsk::Rect BackRect, FillRect;
	if (!GetElementRect(Back, BackRect) || !GetElementRect(Fill, FillRect)) return;
	// A pawn without a maximum has nothing to show, rather than a division by zero.
	const DOUBLE Ratio = MaxHealth > 0 ? static_cast<DOUBLE>(Health) / MaxHealth : 0.0;
	INT Width = appTruncToInt(Ratio * (BackRect.right - BackRect.left));
	if (Width < 0) Width = 0;
	SetElementRight(Fill, appWrapCoord(FillRect.left, Width));
}

void CHud::UpdateLifeMeter(FLOAT Seconds)
{
	(void)Seconds;
	if (Player && Player->HasPawn()) SetLifeBar(LifeBack, LifeFill, Player->GetHealth(), Player->GetMaxHealth());
}

// Without partner data the box keeps its last contents.
void CHud::UpdatePartnerInfo(FLOAT Seconds)
{
	FHudPartner Partner;
	if (!Player || !Player->GetPartner(Partner)) return;
	SetLifeBar(PartnerLifeBack, PartnerLife, Partner.Health, Partner.MaxHealth);
	if (Partner.MaxHealth <= 0 || Partner.Health <= 0)
	{
		// The background blinks, half a second on and half a second off, while the partner is down.
		PartnerBlinkTime += Seconds;
		if (PartnerBlinkTime >= 0.5f)
		{
			// Restarts from zero at each switch, so a long frame switches the background once and
			// its surplus time is dropped.
			PartnerBlinkTime = 0.0f;
			if (PartnerLifeBack) PartnerLifeBack->SetVisible(!PartnerLifeBack->IsVisible());
		}
	}
	else PartnerBlinkTime = 0.0f;
	SetElementText(PartnerName, MenuUpperCase(std::u16string(*Partner.Name)));
}

// The states are tested in order of weight: an action under way hides a waiting partner, who in
// turn hides an action that is merely possible. With none of them the icon disappears.
void CHud::UpdateCoopIcon()
{
	if (!CoopIcon || !Player) return;
	const FHudCoopActions Actions = Player->GetCoopActions();
	tarsk::Material* Shown = nullptr;
	if (Actions.bActive) Shown = CoopActionActive;
	else if (Actions.bPartnerWaiting) Shown = CoopActionStop;
	else if (Actions.bPartnerPossible) Shown = Actions.bValid ? CoopInteractionStop : CoopInteractionActive;
	SetImageMaterial(CoopIcon, Shown);
	CoopIcon->SetVisible(Shown != nullptr);
}

void CHud::UpdateStealthMeter()
{
	tarsk::Rect Bar, Mark;
	if (!Player || !GetElementRect(StealthBar, Bar) || !GetElementRect(StealthIndicator, Mark)) return;
	const FLOAT V = appStealthVisibility(*Player);
	// The 4 taken off the width keeps the mark inside the bar at the top of the range. On a bar
	// 132 wide, a visibility of 64 puts the mark 64 from the left edge, and 128 puts it at 128.
	const INT Left = appTruncToInt((Bar.right - Bar.left - 4) * V / 128.0f);
	SetElementPosition(StealthIndicator, tarsk::Point{appWrapCoord(Bar.left, Left), Mark.top});
}

// Compares the player's own noise with that of the surroundings. A noise of 120 fills the whole
// meter, so 60 reaches half of the bars.
void CHud::UpdateSoundMeter(FLOAT Seconds)
{
	if (!Player) return;
	SoundLevel = appDecayedBars(Player->GetEnvironmentNoise() / 120.0f * SOUND_BarCount, EnvPeak, EnvElapsed, EnvDecayTime, Seconds);
	const FLOAT Own = appDecayedBars(Player->GetPlayerNoise() / 120.0f * SOUND_BarCount, PlayerPeak, PlayerElapsed, PlayerDecayTime, Seconds);
	// Rounded to the nearest bar. With Own at 6 and a surrounding level of 2.4, Quiet is 2: bars 0
	// to 2 are drawn in the pale green, 3 to 5 in the full green for noise above the surroundings,
	// and the rest in black.
	const INT Quiet = appTruncToInt(SoundLevel + 0.5f);
	for (INT i = 0; i < SOUND_BarCount; ++i)
		SetImageMaterial(SoundBars[i], i < Own ? (i <= Quiet ? ColourGreenAlpha : ColourGreen) : ColourBlackAlpha);
}

void CHud::UpdateTimer(FLOAT Seconds)
{
	// The count-down runs only while its box is visible and the game is not paused; a hidden timer
	// loses no time.
	if (!Player || Player->IsGamePaused() || !TimerArea || !TimerArea->IsVisible()) return;
	FLOAT Left = Player->GetMissionTimer() - Seconds;
	// Stops at zero, and the negation also catches a value that is not a number.
	if (!(Left > 0.0f)) Left = 0.0f;
	// The remaining time lives in the player, not here, so it is written back after each step.
	Player->SetMissionTimer(Left);
	const INT Whole = appTruncToInt(Left);
	// Fractions are cut off: 125.9 seconds show as "02:05".
	SetElementText(TimerText, std::u16string(*FString::Printf(TEXT("%.2d:%.2d"), Whole / 60, Whole % 60)));
}

void CHud::ShowTimer(bool bOn)
{
	if (!TimerArea) return;
	// A co-operative game never shows the mission timer; hiding it is always allowed.
	if (bOn && IsCoopGame()) return;
	TimerArea->SetVisible(bOn);
	// Zero seconds draw the current time at once without using any of it up. When the timer was
	// just hidden, this returns early.
	UpdateTimer(0.0f);
}

// The old reticle goes first. If the new one cannot start on this page it is dropped too, and
// Update then runs without one.
void CHud::SelectReticle(INT Kind)
{
	DropReticle();
	Reticle = appMakeReticle(Player, Kind);
	if (Reticle && !Reticle->Init(Package, HudPage)) DropReticle();
}

void CHud::SetAlarmCount(INT Count)
{
	// Update compares against this value and rewrites the text only when the count changes.
	LastAlarmCount = Count;
	SetElementText(AlarmsText, std::u16string(*FString::Printf(TEXT(": %i"), Count)));
}

void CHud::SetWeaponNames(const FHudHeldItem& Item, const FString* SecondKey)
{
	// A main gun with an attachment gets both names, the attachment's in its short form. A null
	// SecondKey leaves the second name as it was.
	std::u16string Name = EquipmentText(Item.Key, TEXT("Name"));
	if (Item.Kind == FHudHeldItem::ITEM_MainGun && Item.Attachment != FHudHeldItem::ATTACH_None)
		Name += u" " + EquipmentText(Item.AttachmentKey, TEXT("NameShort"));
	SetElementText(PrimaryName, Name);
	if (SecondKey) SetElementText(SecondaryName, EquipmentText(*SecondKey, TEXT("Name")));
}

// Once the hand gun has hidden the counts (or the main gun the bar), the other
// weapon's box shows its own parts again: nothing else brings them back.
void CHud::ShowSecondaryAmmo()
{
	if (SecondaryAmmoBox) SecondaryAmmoBox->SetVisible(true);
	if (SecondaryAmmoText) SecondaryAmmoText->SetVisible(true);
	if (SecondaryBar) SecondaryBar->SetVisible(false);
	if (SecondaryBarBack) SecondaryBarBack->SetVisible(false);
}

// Rebuilds the weapon display from nothing at each frame: texts emptied, boxes back at their
// places, ammunition hidden. Each kind of item then switches on only what it needs, so nothing
// remains of the item held before, and empty hands show no counts.
void CHud::UpdateWeapon()
{
	for (tarsk::Element* Text : {PrimaryName, SecondaryName, PrimaryAmmoText, SecondaryAmmoText}) SetElementText(Text, std::u16string());
	for (tarsk::Element* Box : {WeaponNameBox, PrimaryAmmoBox, SecondaryAmmoBox})
		if (Box) SetElementPosition(Box, tarsk::Point{0, 0});
	if (PrimaryAmmoBox) PrimaryAmmoBox->SetVisible(false);
	if (SecondaryAmmoBox) SecondaryAmmoBox->SetVisible(false);
	FHudHeldItem Item;
	if (!Player || !Player->GetHeldItem(Item)) return;
	SetWeaponNames(Item, nullptr);
	auto HideNameBox = [&] {
		if (!WeaponNameBox) return;
		WeaponNameBox->SetVisible(false);
		// Rewound as it is hidden, so the box starts from its first frame the next time it
		// appears.
		if (tarsk::Area* Box = AreaShownBy(WeaponNameBox)) Box->SetTime(0, false);
	};
	if (Item.Kind == FHudHeldItem::ITEM_Plain)
	{
		HideNameBox();
		// The boxes were put back at their places above, so their offsets are 0 here.
		if (Item.Category == 3 && WeaponNameBox) SetElementPosition(WeaponNameBox, tarsk::Point{0, 5});
		// This category shows a single quantity, in the other weapon's box moved 40 to the left;
		// the main ammunition box stays hidden.
		if (Item.Category == 4)
		{
			ShowSecondaryAmmo();
			SetElementText(SecondaryAmmoText, Printed(FString::Printf(TEXT("%i"), Item.Quantity)));
			if (SecondaryAmmoBox) SetElementPosition(SecondaryAmmoBox, tarsk::Point{-40, 0});
		}
		return;
	}
	if (PrimaryAmmoBox) PrimaryAmmoBox->SetVisible(true);
	SetElementText(PrimaryAmmoText, Printed(FString::Printf(TEXT("%i / %i"), Item.Clip, Item.Reserve)));
	if (Item.Kind == FHudHeldItem::ITEM_MainGun)
	{
		if (Item.Attachment == FHudHeldItem::ATTACH_Launcher && !Item.LoadedAmmoKey.IsEmpty())
		{
			ShowSecondaryAmmo();
			SetWeaponNames(Item, &Item.LoadedAmmoKey);
			SetElementText(SecondaryAmmoText, Printed(FString::Printf(TEXT("%i"), Item.SecondaryClip)));
			if (WeaponNameBox) WeaponNameBox->SetVisible(true);
			// Returns before HideNameBox: a launcher with loaded ammunition is the one case that
			// keeps the name box on screen. With an empty ammunition key the box is hidden like
			// the others.
			return;
		}
		if (Item.Attachment == FHudHeldItem::ATTACH_Sniper || Item.Attachment == FHudHeldItem::ATTACH_Shotgun)
		{
			ShowSecondaryAmmo();
			SetElementText(SecondaryAmmoText, Printed(FString::Printf(TEXT("%i + %i"), Item.SecondaryClip, Item.SecondaryReserve)));
		}
	}
	else if (Item.Kind == FHudHeldItem::ITEM_HandGun)
	{
		if (SecondaryAmmoBox) SecondaryAmmoBox->SetVisible(true);
		if (SecondaryAmmoText) SecondaryAmmoText->SetVisible(false);
		if (SecondaryBar) SecondaryBar->SetVisible(true);
		if (SecondaryBarBack) SecondaryBarBack->SetVisible(true);
		tarsk::Rect Bar, Back;
		if (GetElementRect(SecondaryBar, Bar) && GetElementRect(SecondaryBarBack, Back))
		{
			// Held between 0 and 1 so the bar cannot leave its background. On a background 80
			// wide, a charge of 0.25 gives a bar of 20.
			const FLOAT Charge = std::clamp(Item.Charge, 0.0f, 1.0f);
			SetElementRight(SecondaryBar, appWrapCoord(Bar.left, appTruncToInt((Back.right - Back.left) * Charge)));
		}
	}
	HideNameBox();
}

// Types out the current radio line as it is spoken. With no line it lets the box play its way out.
void CHud::ShowDialogLine(const FHudDialogLine* Line)
{
	if (Line)
	{
		const INT Length = Line->Text.Len();
		// A line without a duration shows whole rather than dividing by zero.
		INT Shown = Length;
		if (Line->Duration > 0.0f)
		{
			// The text runs one second ahead of the voice. For 40 characters over 4 seconds, an
			// Elapsed of 1 shows 2 * 10 = 20 of them; at 3.5 the sum would be 45, and the clamp
			// holds it at 40.
			const FLOAT Time = Line->Elapsed < Line->Duration ? Line->Elapsed + 1.0f : Line->Elapsed;
			Shown = std::clamp(appTruncToInt(Time * (static_cast<FLOAT>(Length) / Line->Duration)), 0, Length);
		}
		// While not a single character is due, the previous text stays rather than an empty box.
		if (Shown > 0) SetElementText(CommunicationsText, Printed(Line->Text.Left(Shown)));
		if (CommunicationsBox && AreaFrame(CommunicationsArea) == 0) CommunicationsBox->SetVisible(true);
		return;
	}
	const INT Frame = AreaFrame(CommunicationsArea);
	// Half a second after the last line, a box resting in frames 5 to 9 jumps to frame 10. A
	// missing area reads as frame 0 and fails this test, so the pointer is good inside.
	if (TimeSinceLine > 0.5f && Frame >= 5 && Frame <= 9)
	{
		CommunicationsArea->SetTime(static_cast<uint32_t>(10 * CommunicationsArea->GetMsPerFrame()), true);
		if (CommunicationsBox) CommunicationsBox->SetVisible(true);
	}
}

void CHud::UpdateCommunications(FLOAT Seconds)
{
	// A paused game holds the line, the scrolling and the waiting time together.
	if (!Player || Player->IsGamePaused()) return;
	FHudDialogLine Line;
	const bool bLine = Player->GetDialogLine(Line);
	ShowDialogLine(bLine ? &Line : nullptr);
	if (TextScroller) TextScroller->Update(static_cast<uint32_t>(appTruncToInt(std::max(Seconds, 0.0f) * 1000.0f)));
	TimeSinceLine += Seconds;
	// TimeSinceLine has already grown by this frame; it returns to zero below only when a line
	// ends, so the half second in ShowDialogLine counts from the end of the last line.
	if (!bLine) return;
	// The queue pops the line whose time this frame fills.
	if (Line.Elapsed + Seconds >= Line.Duration) TimeSinceLine = 0.0f;
	// Comes last, because Line was read before it and the test above needs the time as it stood at
	// the start of the frame.
	Player->AdvanceDialogLine(Seconds);
}

void CHud::ClearCommunications()
{
	SetElementText(CommunicationsText, std::u16string());
	ResetScroller();
	// Zero seconds draw a line that is already waiting without moving it on.
	UpdateCommunications(0.0f);
}

void CHud::ResetScroller()
{
	if (!TextScroller) return;
	TextScroller->Reset();
	TextScroller->SetMode(tarsk::TextScroller::Forward);
}

// Brings the HUD in step with a loaded game. What the earlier play left on screen is rewound or
// hidden, and what the player's state still holds, such as the timer and the changed goals and
// notes, is shown again.
void CHud::Restore()
{
	if (!bInitialised) return;
	// A game loaded in the middle of the throw move keeps the move's marks.
	SelectReticle(Player && Player->IsInThrowMove() ? 5 : 0);
	ShowTimer(Player && Player->GetMissionTimer() != 0.0f);
	Interactions.Player = Player;
	Interactions.Rebuild();
	SetElementText(CommunicationsText, std::u16string());
	TimeSinceLine = 0.0f;
	ResetScroller();
	if (CommunicationsArea) CommunicationsArea->SetTime(0, false);
	if (CommunicationsBox) CommunicationsBox->SetVisible(false);
	if (PanelPage && Manager && Manager->IsTopPage(PanelPage)) Manager->ShowPage(PanelPage, false, false, MENU_LAYER_Pages);
	SetMissionMessage(nullptr);
	HideFade();
	if (CoopDivergence) CoopDivergence->SetVisible(false);
	for (tarsk::Element* Icon : {GoalsIcon, NotesIcon})
		if (Icon) Icon->SetVisible(false);
	const DWORD Changes = Player ? Player->GetMissionChanges() : 0;
	// The change bits outlive the icons: HideIcon clears them, so an icon the player had not
	// dismissed comes back here.
	if (Changes & HUD_GoalsChanged) ShowGoalsIcon();
	if (Changes & HUD_NotesChanged) ShowNotesIcon();
	// Zero is only a start; the next Update writes the real count if it differs.
	SetAlarmCount(0);
	ObjectivesShown.clear();
	UpdateObjectives();
	MissionTime = 0.0;
	if (Review) Review->CloseAll();
	CMissionReview::Destroy(Review);
}

// Shows the message in the smallest box that holds it, or hides all boxes for a null or empty
// text. PlayingMessage is the index of the box whose animation runs, or -1.
void CHud::SetMissionMessage(const FString* Text)
{
	const bool bText = Text && !Text->IsEmpty();
	tarsk::Instance* Measure = MessageTexts[0] ? MessageTexts[0]->GetInstance() : nullptr;
	// The type is checked before the cast, as only a text instance has the font and text read
	// below.
	const tarsk::TextInstance* Two = Measure && Measure->GetType() == 8 ? static_cast<const tarsk::TextInstance*>(Measure) : nullptr;
	const std::u16string Wrapped = bText ? MenuLineBreaks(*Text) : std::u16string();
	// The two-line box's text, wrapped as it draws, tells how many lines the message needs.
	std::u16string Measured = Wrapped;
	const int Lines = Two && Two->font ? tarsk::WrapText(Measured, *Two->font, Two->ownKeyState) : tarsk::CountTextLines(Wrapped);
	// Has to be worked out before the next step overwrites the first box's text, which serves as
	// the record of the last message.
	const bool bSame = Two && Two->text == Wrapped;
	SetElementText(MessageTexts[0], Wrapped);
	// Up to 2 lines use box 0, 3 or 4 use box 1, and 5 or more use box 2.
	const INT Selected = Lines >= 5 ? 2 : Lines < 3 ? 0 : 1;
	for (INT i = 0; i < MESSAGE_BoxCount; ++i)
		if (MessageBoxes[i]) MessageBoxes[i]->SetVisible(bText && i == Selected);
	SetElementText(MessageTexts[Selected], Wrapped);
	tarsk::Area* Area = MessageAreas[Selected];
	if (!bText || !MessageBoxes[Selected] || !Area)
	{
		PlayingMessage = -1;
		return;
	}
	Area->SetVisible(true, false);
	// The same message sent again while it is still playing goes on instead of starting over.
	if (bSame && AreaFrame(Area) < 40) return;
	Area->SetTime(0, true);
	Area->SetPlaying(true);
	PlayingMessage = Selected;
}

void CHud::HideFade()
{
	if (FadeArea) FadeArea->SetVisible(false, false);
	if (FadeBox) FadeBox->SetVisible(false);
}

// Does nothing without a player controller. bRestart rewinds the fade even when bFadeIn is false
// and it is then hidden.
void CHud::SetFadeToBlack(bool bRestart, bool bFadeIn)
{
	if (!Manager || !Manager->GetPlayerController()) return;
	if (bRestart && FadeArea) FadeArea->SetTime(0, true);
	if (!bFadeIn)
	{
		HideFade();
		return;
	}
	if (FadeArea) FadeArea->SetVisible(true, false);
	if (FadeBox) FadeBox->SetVisible(true);
}

// A null or empty text falls back to the message stored in the player. If there is none either,
// the boxes are cleared.
void CHud::OnMissionMessageEvent(const TCHAR* Text)
{
	FString Message;
	if (Text && *Text) Message = Text;
	else if (Player) Player->GetMissionMessage(Message);
	SetMissionMessage(&Message);
}

// Frame 40 is the end of a message, as in SetMissionMessage. The player's stored copy is cleared
// as well, so a finished message is not taken up again.
void CHud::UpdateMissionMessage()
{
	if (PlayingMessage < 0 || AreaFrame(MessageAreas[PlayingMessage]) <= 40) return;
	if (Player) Player->ClearMissionMessage();
	// The box's animation is over: it leaves the screen with the message.
	if (MessageBoxes[PlayingMessage]) MessageBoxes[PlayingMessage]->SetVisible(false);
	PlayingMessage = -1;
}

// Restarts the icon's animation even if it is already showing, so a new change is noticed.
void CHud::ShowIcon(tarsk::Element* Icon)
{
	if (!Icon) return;
	Icon->SetVisible(true);
	if (tarsk::Area* Area = AreaShownBy(Icon))
	{
		Area->SetTime(0, true);
		Area->SetPlaying(true);
		Area->SetVisible(true, false);
	}
}

void CHud::HideIcon(tarsk::Element* Icon, DWORD ChangedBit)
{
	// Cleared even when the icon is missing; otherwise Restore would take the change for an unseen
	// one.
	if (Player) Player->ClearMissionChanges(ChangedBit);
	if (!Icon) return;
	Icon->SetVisible(false);
	if (tarsk::Area* Area = AreaShownBy(Icon)) Area->SetTime(0, false);
}

void CHud::ShowGoalsIcon() { ShowIcon(GoalsIcon); }
void CHud::HideGoalsIcon() { HideIcon(GoalsIcon, HUD_GoalsChanged); }
void CHud::ShowNotesIcon() { ShowIcon(NotesIcon); }
void CHud::HideNotesIcon() { HideIcon(NotesIcon, HUD_NotesChanged); }
