#pragma once
// The hub every menu page talks to: one local player's UI packages and page
// stack, the shared dialogs, and the page-stack operations pages show, hide
// and test pages with. A menus interaction creates it and forwards ticks,
// drawing and input to it through the engine's menus link.
#include "menus/ContextMenu.h"
#include "menus/MenuHooks.h"
#include "menus/MessageBox.h"
#include "menus/OptionPopup.h"

#include "ui/Engine/PageStackLink.h"

#include "engine/Game/Profile.h"

#include "core/Base/Strings.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class CLoadingScreen;
class COptionsManager;
class CMenuSoundListener;
class CMenuVideoPlayer;
class USound;
class FEngineController;
class AEPlayerController;
class UAudioSubsystem;
class UEngine;
class FGameFlowEngine;
class FSaveGameManager;
class UGHTarskInteraction;
class UInput;
class UPlayerInput;

namespace tarsk {
class Area;
class Package;
class PackageVortan;
class Page;
class PageStack;
class TextInstance;
} // namespace tarsk

// The layers pages live on: menu pages at 0, the message box above them.
enum { MENU_LAYER_Pages = 0, MENU_LAYER_Dialogs = 1 };

class CMenusManager : public tarsk::PageStackLink
{
public:
	CMenusManager(UGHTarskInteraction* InInteraction, BYTE InPlayerIndex);
	~CMenusManager() override;

	// Loads the player's packages and finds the dialogs; true when every dialog found its page.
	virtual bool Init();
	virtual bool Shutdown();
	virtual bool HandleEvent(INT Code, INT Param1, INT Param2) { (void)Code; (void)Param1; (void)Param2; return false; }
	// An event from the player's controller, whose second value is a text (a save's or a
	// load's file name); the events that read no text are handled as HandleEvent's.
	virtual bool HandleTextEvent(INT Code, INT Param1, const TCHAR* Text) { (void)Text; return HandleEvent(Code, Param1, 0); }
	// Around a saved game: before it is written, and after one was loaded (the player number renewed first).
	virtual bool OnPreLevelChange() { return false; }
	virtual bool OnPostLevelChange() { return false; }
	// After the page stack advanced, every frame.
	virtual void Tick(FLOAT Seconds) = 0;
	virtual bool CloseAll();

	// The names of the UI packages Init loads, in order (files "<name>.mgm" of the data folder).
	std::vector<std::string> PackageNames;

	tarsk::PageStack* GetPageStack() const;
	tarsk::Page* GetTopPage() const;
	// The player's loaded package of that name, after the split-screen renaming.
	tarsk::PackageVortan* FindPackage(const std::string& Name) const;
	// Two players on one machine: the engine's co-operative game without its network.
	bool IsSplitScreenGame() const;
	bool ShowPage(tarsk::Page* Page, bool Show, bool Exclusive, int8_t Layer);
	bool IsPageOnTop(const char* Name) const;
	// The same for the engine, which asks for a page by its name in its own text (a played demo's wait).
	UBOOL IsPageOnTop(const TCHAR* Name) override;
	// What a page reports of the session to a played demo (its wait for a state) while it is the
	// top page; an empty report takes the page's away. Pages that report nothing answer false.
	void SetStateReport(const tarsk::Page* Page, std::function<bool(INT)> Report);
	UBOOL IsMenuStateReached(INT State) override;
	bool IsTopPageId(uint32_t Id) const;
	bool IsTopPage(const tarsk::Page* Page) const;
	bool CloseTopPage();
	// The pointer moved there, kept on the UI screen (640 x 480 when it reports no size).
	void SetCursorPosition(INT X, INT Y);
	// The UI screen's size; 640 x 480 when it reports none.
	void GetUIScreenSize(INT& Width, INT& Height);
	void CenterCursor();
	// The area "A_Cursor" of "system_PC" as a visible overlay of the page.
	bool AttachCursor(tarsk::Page* Page);
	// The controller of this manager's player in the viewport's local-player table.
	FEngineController* GetPlayerController() const;
	// The same controller when it is the game's player controller; none otherwise.
	AEPlayerController* GetGamePlayer() const;
	// The menus hold the player: the game ignores his gameplay input while the flag is on.
	void SetPlayerMenuFlag(bool On);
	// A page taking typed text locks the player's input: his key presses reach no key binding.
	void SetPlayerInputLocked(bool Locked);
	bool IsPlayerInputLocked() const;
	// The player's key presses reach his key bindings (also without a game controller).
	bool PlayerAcceptsInput() const;
	// A key event the menus keep from the player's key bindings: a press while his input is
	// locked (a release still lets a held key go).
	bool KeepsKeyFromBindings(BYTE Action) const;
	// This manager's controller stands for the co-operative partner another station drives.
	bool IsRemotePartner() const;
	// The engine's audio; none without an interaction, an engine or its audio.
	UAudioSubsystem* GetAudio() const;
	// An interface sound at the player's pawn; nothing before Init, without audio or without the sound.
	void PlayInterfaceSound(USound* Sound) const;
	// The menu page the front end opens after the next travel.
	virtual void SetReturnPage(INT Page);
	// The input object of this manager's player, none without one.
	UInput* GetPlayerInput() const;
	// The mouse settings of this manager's player, none without a player.
	UPlayerInput* GetPlayerOptions() const;
	// This station's player slot in the session.
	INT LocalSlot() const;
	// Posts a lock-step event with its 32-bit values for both stations to act on; none outside a lock-step game.
	void PostSyncValues(INT Kind, std::initializer_list<INT> Values);
	// The name a page shows for a key of the player's input: digits, letters and F1 to F24 as
	// they are, other keys by their localised name; false (and empty) for a key without one.
	bool GetKeyDisplayName(INT Key, FString& Out) const;
	// A console command of the menus, run through the player's viewport; its answer.
	virtual bool ExecCommand(const FString& Command);

	// The settings pages of "options_PC", made and bound once by a manager that offers them.
	bool CreateSettings();
	COptionsManager* GetSettings() const { return Settings.get(); }
	// Showing with Refresh reads every settings page's values first; false without settings.
	bool ShowSettings(bool Show, bool Refresh = true);
	// The modified settings pages are applied and saved, and so is the profile.
	void SaveSettings();
	bool AreSettingsModified() const;
	void RevertSettings();
	// A co-operative game over the network (the engine's co-operative and network flags).
	bool IsNetworkGame() const;
	// The engine the UI library serves; none before it has one.
	UEngine* GetEngine() const;

	// The current profile: a profile is current once its record loaded; the
	// previous one stays current when it does not.
	virtual bool SelectProfile(const FString& Name);
	virtual bool SaveProfile();
	// The current profile's name becomes the name in the player's record of this
	// manager's controller; answers the name.
	virtual FString UpdatePlayerName();
	bool HasProfile() const { return bHasProfileRecord && ProfileName.Len() > 0; }
	// The manager keeps a profile record: every manager but that of the partner's
	// controller in a networked co-operative game, whose profile is his own station's.
	bool HasProfileRecord() const { return bHasProfileRecord; }
	static const TCHAR* GetDefaultProfileName() { return TEXT("DEFAULT"); }
	bool DefaultProfileExists();
	bool RecreateDefaultProfile();
	bool SelectDefaultProfile();
	// The profiles and saved games of the program, made on first use.
	FSaveGameManager& SaveGames();
	// The engine the save-game manager asks; none in a program without a game engine.
	FGameFlowEngine* FlowEngine() const;
	// The front end's menus (not a mission's): a load there starts at once.
	virtual bool IsFrontEnd() const { return false; }

	// A box whose title and message are keys of one section of a localisation file.
	bool ShowLocalizedBox(INT Id, const TCHAR* Section, const TCHAR* TitleKey, const TCHAR* MessageKey, const TCHAR* File, DWORD Flags,
	    DWORD Priority, IMessageBoxCallback* Callback);
	// Every argument but the id, title and message may be left as it is.
	bool ShowMessageBox(INT Id, const FString& Title, const FString& Message, DWORD Flags = MB_OneButton, DWORD Priority = 0,
	    IMessageBoxCallback* Callback = nullptr, const FString& AcceptText = FString(), const FString& CancelText = FString(),
	    bool Locked = false, bool Modal = true, bool Backdrop = false);
	bool IsMessageBoxQueued(INT Id) const { return MessageBox.IsQueued(Id); }
	bool ShowOptionPopup(const TArray<FString>& Items, INT Selected, IOptionCallback* Callback) { return OptionPopup.Show(Items, Selected, Callback); }
	void ShowOptionTextPopup(const FString& Text, INT MaxLength, IOptionCallback* Callback, bool bMasked = false) { OptionPopup.ShowText(Text, MaxLength, Callback, bMasked); }
	void ShowContextMenu(const TArray<FString>& Items, IOptionCallback* Callback, const TArray<FLOAT>* Values, DWORD EnabledMask)
	{
		ContextMenu.Show(Items, Callback, Values, EnabledMask);
	}
	// Offered every key event before the pages; false without a hook.
	bool OfferKeyToHook(INT Key, INT Action, FLOAT Delta) { return KeyHook && KeyHook->OnHookedKey(Key, Action, Delta); }

	// The screens of "system_PC" the manager drives itself: the one-line wait
	// overlay, and the saving screen that also shows the loading message.
	bool ShowProgress(bool Show, const FString& Text);
	// The saving screen's bar over percent (0..100) of its initial width.
	void SetProgress(FLOAT Percent);
	bool ShowSavingScreen(bool Show, const FString& Text, bool ShowBack);
	bool ShowLoadingMessage(bool Show, const FString& Text);
	bool ShowBackgroundVideo(bool Show);
	// Fills the button-hint panel of Area, panel 0 "panel" or 1 "panel_right",
	// from comma-separated pairs of a button letter and the key of its text.
	bool ShowButtonHints(tarsk::Area* Area, const FString& Hints, INT Panel);

	// The engine's link: the interaction answers what the menus took.
	UBOOL InputConsumed() override { return bInputConsumed; }
	void SendTypedKey(INT Character, INT MenuKeys, const TCHAR* Binding) override;
	void Advance(INT Milliseconds, FLOAT Seconds) override;
	void ShowMessageBox(const TCHAR* Title, const TCHAR* Message, INT Kind) override;
	UBOOL ShowSaveMessage(UBOOL On, const TCHAR* Text, UBOOL NetworkCoop) override;
	UBOOL ShowLoadMessage(UBOOL On, const TCHAR* Text) override;
	UBOOL GetProgressRange(FLOAT& Minimum, FLOAT& Range) override;
	void SetProgressValue(FLOAT Value) override;
	// The loading-screen page's hooks; nothing without the page.
	UBOOL HasLoadingScreen() override { return LoadingScreen != nullptr; }
	void SetLoadingScreenPicture(INT Tip) override;
	void ShowLoadingScreenFor(UBOOL On, const TCHAR* MapText, INT WaitForKey) override;
	UBOOL IsLoadingScreenOnTop() override;
	void SetLoadingScreenValue(INT Done) override;

	UGHTarskInteraction* Interaction;
	// The local player whose controller these menus serve. A loaded game may give
	// him another number than the one the menus were made for; their packages and
	// pages stay in the group they were made in (GetGroupId).
	BYTE PlayerIndex;
	bool bInitialised = false;
	bool bInputConsumed = false;
	// The front end's music has been started; cleared to let it start again.
	bool bMenuMusicStarted = false;
	INT MenuMode = 0;
	// Not owned; set and cleared by the page that waits for a key.
	IMenuKeyHook* KeyHook = nullptr;
	// Not owned; set and cleared by the page a name is typed into.
	IMenuTextHook* TextHook = nullptr;
	CMessageBox MessageBox;
	COptionPopup OptionPopup;
	CContextMenu ContextMenu;
	// Counted; made by Init, attached by the pages to their controls.
	CMenuSoundListener* SoundListener = nullptr;
	// Counted; made by Init with the placeholder "PH_Video", attached by the pages that show videos.
	CMenuVideoPlayer* VideoPlayer = nullptr;
	// The data folder the packages are read from, set by Init.
	std::string DataFolder;
	tarsk::Page* ProgressPage = nullptr;
	tarsk::TextInstance* ProgressText = nullptr;
	tarsk::Page* SavingPage = nullptr;
	// Made by the subclass before Init; owned, deleted by Shutdown.
	CLoadingScreen* LoadingScreen = nullptr;
	FString ProfileName;
	// Meaningful only while HasProfileRecord().
	FProfile ProfileData;
	// The left and right edges of the saving page's bar as Init found them.
	int16_t ProgressBarLeft = 0, ProgressBarRight = 0;

protected:
	// A co-operative game over the network, in which the partner's controller keeps no profile here.
	bool IsNetworkCoop() const;
	// The name goes into the player's record of this manager's controller; answers it.
	FString GivePlayerName(const FString& Name);

private:
	bool bHasProfileRecord = false;
	std::unique_ptr<FSaveGameManager> SaveGameManager;
	std::unique_ptr<COptionsManager> Settings;
	// In a mission of one's own, the current map's game variables as they stand go into the profile's record.
	void ReadBackGameVariables();
	tarsk::PackageManagerVortan& Packages() const;
	// Step 6 and 7 of Init: the screens' pages and the bar's edges.
	void FindScreens();
	// Logs the top page when it is another than at the last report.
	void ReportTopPage();
	uint32_t ReportedTopId = 0;
	std::vector<std::pair<const tarsk::Page*, std::function<bool(INT)>>> StateReports;
};
