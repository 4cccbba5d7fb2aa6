#pragma once
// The heads-up display of one local player during play, drawn from the page
// "P_hud" of "hud_PC" ("P_hudCoop" over the network; "P_hud" of the package of
// the player's half of a split window): the life, stealth and sound meters, the alarm counter
// and the reticle for what the player holds. It reads the player through
// FHudPlayer every frame of the HUD page.
#include "menus/HudInteractionList.h"
#include "menus/MenuEventHandler.h"

#include "core/Base/CoreTypes.h"

class CGameOverPage;
class CMissionReview;
class CBriefing;
class CInGameMenusManager;
class CReticle;
class FHudPlayer;
struct FHudDialogLine;
struct FHudHeldItem;

namespace tarsk {
class Area;
class Element;
class Material;
class PackageVortan;
class Page;
class TextScroller;
} // namespace tarsk

class CHud : public CMenuBase
{
public:
	static constexpr INT SOUND_BarCount = 23;

	explicit CHud(CInGameMenusManager* InManager);
	~CHud() override;

	// Once only; false when the package, its HUD page or its "A_HUD" area is missing.
	bool Init(tarsk::PackageVortan* InPackage);
	bool FindControls();
	void Shutdown();
	void Show(bool bShow);
	// On: the briefing of the map being played, unless its catalogue entry has none; off: it goes.
	void ShowBriefing(bool bOn);
	bool IsShown() const;
	// The frame's work while the HUD page is up; nothing before Init or without a pawn.
	void Update(FLOAT Seconds);
	void UpdateLifeMeter(FLOAT Seconds);
	// The partner's box in a network co-operative game: his life, blinking
	// while it is gone, and his name.
	void UpdatePartnerInfo(FLOAT Seconds);
	// The icon of the co-operative action the two players have at hand.
	void UpdateCoopIcon();
	void UpdateStealthMeter();
	void UpdateSoundMeter(FLOAT Seconds);
	// Counts the mission timer down while it is shown and the game runs; stops at 0.
	void UpdateTimer(FLOAT Seconds);
	// Shows or hides the timer; a co-operative game shows none.
	void ShowTimer(bool bOn);
	// The weapon box: the held item's name and ammunition, the hand gun's charge.
	void UpdateWeapon();
	// The radio: the queue's current line typed out over its duration, then popped.
	void UpdateCommunications(FLOAT Seconds);
	void ShowDialogLine(const FHudDialogLine* Line);
	// Empties the radio text so that a line just queued starts at once.
	void ClearCommunications();
	// 0 picks the reticle for the player's situation.
	void SelectReticle(INT Kind);
	void SetAlarmCount(INT Count);
	// The mission's goals under their heading, each with whether it is done; written when they change.
	void UpdateObjectives();

	// A mission message in the box of two, four or six lines its wrapped text
	// needs; none hides every box. The same text again while its box is in
	// its first 40 frames goes on as it is.
	void SetMissionMessage(const FString* Text);
	// The message event: its text, or without one the mission's message of the moment.
	void OnMissionMessageEvent(const TCHAR* Text);
	// The playing message ends after its 40th frame: the mission's message is emptied.
	void UpdateMissionMessage();

	// The black over the game: restart rewinds its animation; without fadeIn it goes. Nothing without a controller.
	void SetFadeToBlack(bool bRestart, bool bFadeIn);

	// The icons that tell of a goal or a note added; hiding one clears the mission's changed bit.
	void ShowGoalsIcon();
	void HideGoalsIcon();
	void ShowNotesIcon();
	void HideNotesIcon();
	// After a level change or a loaded game: the reticle, the timer, the radio,
	// the interaction list and the alarms as the loaded game has them.
	void Restore();
	// The end-of-mission screen: the success or failure message over the stopped game.
	void ShowEndMission(bool bShow);
	bool IsEndMissionShown() const;
	// The end page's streaming mark: up while the game still streams in, rewound while down.
	void UpdateEndMissionNoise();
	// The end page's frame: its time in frames of its own rate.
	INT EndMissionFrame() const;
	// Leaves the end screen: a failure for the game-over page, with every sound stopped.
	void ContinueFromEndMission();
	bool IsGameOverShown() const;

	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnKeyUp(tarsk::InteractiveElement* Control, int Key) override;
	bool OnMouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageUncovered(tarsk::Page* Uncovered, tarsk::Page* Closed) override;
	// The key hints of the interaction the player is in, on the two sides of "P_Panel".
	void SetPanelKeyHints();
	bool OnPageClosed(tarsk::Page* Closed) override;
	bool OnPageCovered(tarsk::Page* Covered, tarsk::Page* NewTop) override;

	CInGameMenusManager* Manager;
	// The player the HUD shows; none leaves every meter at rest.
	FHudPlayer* Player = nullptr;
	tarsk::PackageVortan* Package = nullptr;
	bool bInitialised = false;
	tarsk::Page* HudPage = nullptr;
	tarsk::Area* HudRoot = nullptr;
	tarsk::Element* LifeBack = nullptr;
	tarsk::Element* LifeFill = nullptr;
	tarsk::Element* StealthBar = nullptr;
	tarsk::Element* StealthIndicator = nullptr;
	tarsk::Element* SoundSlider = nullptr;
	// "TEMP_WorkInProgress": shown as the settings ask.
	tarsk::Element* WorkInProgressLabel = nullptr;
	tarsk::Element* SoundBars[SOUND_BarCount] = {};
	tarsk::Material* ColourGreen = nullptr;
	tarsk::Material* ColourGreenAlpha = nullptr;
	tarsk::Material* ColourBlackAlpha = nullptr;
	tarsk::Element* AlarmsText = nullptr;
	tarsk::Element* TimerArea = nullptr;
	tarsk::Element* TimerText = nullptr;
	tarsk::Element* WeaponNameBox = nullptr;
	tarsk::Element* PrimaryName = nullptr;
	tarsk::Element* SecondaryName = nullptr;
	tarsk::Element* PrimaryAmmoBox = nullptr;
	tarsk::Element* PrimaryAmmoText = nullptr;
	tarsk::Element* SecondaryAmmoBox = nullptr;
	tarsk::Element* SecondaryAmmoText = nullptr;
	tarsk::Element* SecondaryBar = nullptr;
	tarsk::Element* SecondaryBarBack = nullptr;
	tarsk::Element* CommunicationsBox = nullptr;
	tarsk::Area* CommunicationsArea = nullptr;
	tarsk::Element* CommunicationsText = nullptr;
	// Owned: scrolls the radio's text up while its lines overflow the box.
	tarsk::TextScroller* TextScroller = nullptr;
	FLOAT TimeSinceLine = 0.0f;
	static constexpr INT MESSAGE_BoxCount = 3;
	// The boxes of two, four and six lines, their texts, and the box whose animation runs.
	tarsk::Element* MessageBoxes[MESSAGE_BoxCount] = {};
	tarsk::Area* MessageAreas[MESSAGE_BoxCount] = {};
	tarsk::Element* MessageTexts[MESSAGE_BoxCount] = {};
	INT PlayingMessage = -1;
	tarsk::Element* FadeBox = nullptr;
	tarsk::Area* FadeArea = nullptr;
	tarsk::Element* GoalsIcon = nullptr;
	tarsk::Element* NotesIcon = nullptr;
	// The partner's box ("A_Info_teamate") and the partner's voice mark.
	tarsk::Element* PartnerArea = nullptr;
	tarsk::Element* PartnerLifeBack = nullptr;
	tarsk::Element* PartnerLife = nullptr;
	tarsk::Element* PartnerName = nullptr;
	tarsk::Element* PartnerTalking = nullptr;
	FLOAT PartnerBlinkTime = 0.0f;
	// The co-operative action icon and the four pictures it shows.
	tarsk::Element* CoopIcon = nullptr;
	tarsk::Material* CoopActionActive = nullptr;
	tarsk::Material* CoopActionStop = nullptr;
	tarsk::Material* CoopInteractionActive = nullptr;
	tarsk::Material* CoopInteractionStop = nullptr;
	tarsk::Element* CoopDivergence = nullptr;
	// The slider's value: the surroundings' level in bars.
	FLOAT SoundLevel = 0.0f;
	FLOAT EnvPeak = 0.0f, EnvElapsed = 0.0f, EnvDecayTime = 0.35f;
	FLOAT PlayerPeak = 0.0f, PlayerElapsed = 0.0f, PlayerDecayTime = 0.5f;
	tarsk::Page* EndPage = nullptr;
	// "P_Panel" and its "panel", with the place the package gives it.
	tarsk::Page* PanelPage = nullptr;
	tarsk::Element* KeyPanel = nullptr;
	tarsk::Point KeyPanelPlace{};
	tarsk::Element* FailedText = nullptr;
	tarsk::Element* SuccessText = nullptr;
	// The goals' lines on the HUD ("L_Objectives") and on the end screen ("L_EndObjectives"), and the HUD's text now.
	tarsk::Element* ObjectivesText = nullptr;
	tarsk::Element* EndObjectivesText = nullptr;
	std::u16string ObjectivesShown;
	// "A_noise" of the end page, the area it shows and its "L_infos".
	tarsk::Element* NoiseBox = nullptr;
	tarsk::Area* NoiseArea = nullptr;
	tarsk::Element* NoiseInfo = nullptr;
	CReticle* Reticle = nullptr;
	INT LastAlarmCount = 0;
	// The level's play time when the mission was won, for its review.
	DOUBLE MissionTime = 0.0;
	// Owned: made with the HUD, bound to "pause_PC" by Init.
	CGameOverPage* GameOver = nullptr;
	// Owned: the briefing of the mission's start, until the HUD's page is back.
	CBriefing* Briefing = nullptr;
	bool bBriefingClosePending = false;
	// Owned: the review of the mission just won, until play goes on or the HUD is restored.
	CMissionReview* Review = nullptr;
	CInteractionList Interactions;

private:
	void DropReticle();
	// Back to the top of the text, scrolling forward.
	void ResetScroller();
	void SetWeaponNames(const FHudHeldItem& Item, const FString* SecondKey);
	void ShowSecondaryAmmo();
	void ShowIcon(tarsk::Element* Icon);
	void HideFade();
	bool IsCoopGame() const;
	bool IsNetworkCoopGame() const;
	// A life bar's fill over its background for a health out of its maximum.
	static void SetLifeBar(tarsk::Element* Back, tarsk::Element* Fill, INT Health, INT MaxHealth);
	void HideIcon(tarsk::Element* Icon, DWORD ChangedBit);
};

// A decibel level in bars that falls from its last peak to the current level
// over DecayTime seconds for a full meter.
FLOAT appDecayedBars(FLOAT Bars, FLOAT& Peak, FLOAT& Elapsed, FLOAT DecayTime, FLOAT Seconds);
// The stealth meter's visibility, 0..128, after the speed and posture corrections.
FLOAT appStealthVisibility(const FHudPlayer& Player);
