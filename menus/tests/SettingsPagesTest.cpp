// The settings pages of "options_PC" driven with keys from the front end's solo
// menu and the mission's pause page: every control changes its setting, the
// save writes it where the game reads it back, leaving asks about unsaved
// changes, and a key bound on the keyboard page is the player's binding.
#include "MenusTestSupport.h"

#include "menus/DisplaySettingsPage.h"
#include "menus/InGameMenusManager.h"
#include "menus/KeyboardControlsPage.h"
#include "menus/OptionsManager.h"
#include "menus/PageUtilities.h"
#include "menus/SettingsPage.h"
#include "menus/SoundSettingsPage.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/ShapeInstances.h"
#include "ui/SliderInstance.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Game/EPCGameOptions.h"
#include "engine/Game/SaveGameManager.h"
#include "engine/Input/LockStepCommands.h"
#include "engine/Input/UnInput.h"
#include "engine/Level/PlayerInput.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/GameEngine.h"
#include "game/Pawns/EPlayerController.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"
#include "core/System/IniSeeding.h"
#include "platform/win32/Win32Layer.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// The level each volume line was set to.
class UMenusVolumeAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UMenusVolumeAudio, UAudioSubsystem, 0, MenusTest)
	std::map<int, float> Lines;
	std::vector<int> OriginalVoices;
	// Keeps the latest level per line; a line missing from the map was not set at all, which the
	// tests rely on to see that nothing was sent.
	void SetVolumeLineValue(BYTE Kind, FLOAT Decibels) override { Lines[Kind] = Decibels; }
	void PlayOriginalVoices(UBOOL Original, UBOOL Second) override
	{
		(void)Second;
		OriginalVoices.push_back(Original);
	}
};
// Registers the class, which the fixture needs to construct it through StaticClass. It stands
// outside the namespaces, like the class itself.
IMPLEMENT_CLASS(UMenusVolumeAudio)

namespace menustest {
namespace {

using tarsk::NameCrc;

// Replaces the static list of modes that the device reports. The display page reads it while it is
// initialised, so the modes are set before the menus are made.
void SetModes(std::initializer_list<const TCHAR*> Modes)
{
	UMenusModesDevice::Modes.Empty();
	for (const TCHAR* Mode : Modes) UMenusModesDevice::Modes.AddItem(FString(Mode));
}

// Runs the front end's menus over a device, audio, options and input made for the test, and drives
// them as a player would: OpenSettings walks there with keys, Activate and MoveSlider work a
// control of the top page, and TextOf, SelectedRow and StoredOption read the outcome from the page
// or the config.
class SettingsPagesTest : public MenusFixture {
protected:
	void SetUp() override
	{
		OpenHost = false;
		MenusFixture::SetUp();
		// Five modes for three usable sizes: 1024x768 comes with two rates and 1234x567 is a size
		// the page refuses.
		SetModes({TEXT("640x480@60"), TEXT("800x600@60"), TEXT("1024x768@60"), TEXT("1024x768@75"), TEXT("1234x567@60")});
		Device = static_cast<UMenusModesDevice*>(UObject::ConstructObject(UMenusModesDevice::StaticClass(), GTransientPackage));
		viewport->RenderDevice = Device;
		Audio = static_cast<UMenusVolumeAudio*>(UObject::ConstructObject(UMenusVolumeAudio::StaticClass(), GTransientPackage));
		// The engine's audio is replaced for the test, as the global options are below; both are
		// put back in TearDown.
		SavedAudio = engine->Audio;
		engine->Audio = Audio;
		SavedOptions = GGameOptions;
		Options = static_cast<UEPCGameOptions*>(UObject::ConstructObject(UEPCGameOptions::StaticClass(), GTransientPackage));
		GGameOptions = Options;
		Input = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
		viewport->LocalPlayers->SetInput(0, Input);
		Host = static_cast<UGHTarskInteractionPREGame*>(UObject::ConstructObject(UGHTarskInteractionPREGame::StaticClass(), GTransientPackage));
		Host->Viewport = viewport;
		ASSERT_TRUE(Host->CreateMenusManagers(engine));
		ASSERT_NE(Manager()->GetSettings(), nullptr);
		ASSERT_TRUE(Manager()->GetSettings()->bInitialised) << "every settings page finds its controls in the shipped package";
	}
	// Undoes SetUp with the menus first, because their pages use the rest, and each pointer is put
	// back or cleared before its object is deleted.
	void TearDown() override
	{
		if (Host)
		{
			// The pause tests have destroyed these managers already, so the call has to work a
			// second time.
			Host->DestroyMenusManagers();
			delete Host;
			Host = nullptr;
		}
		viewport->LocalPlayers->SetInput(0, nullptr);
		delete Input;
		GGameOptions = SavedOptions;
		delete Options;
		engine->Audio = SavedAudio;
		delete Audio;
		viewport->RenderDevice = nullptr;
		delete Device;
		MenusFixture::TearDown();
	}

	// An empty text stands for no list, no selection or no such row; a loop that searches for a
	// row then runs to its limit and fails at the check after it.
	std::u16string SelectedRow(const char* List = "Lst_menu") const
	{
		tarsk::ListInstance* Rows = FindList(Manager()->GetTopPage(), List);
		const tarsk::ListRow* Row = Rows ? Rows->GetRow(Rows->GetSelected()) : nullptr;
		return Row ? Row->text : std::u16string();
	}
	// From the main menu through the solo menu's settings row to the first settings page.
	void OpenSettings()
	{
		Press(13);
		ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
		// Eight steps at most, so a missing row fails the check below instead of stepping on
		// without end.
		for (int i = 0; i < 8 && SelectedRow() != u"SETTINGS"; ++i) Press(40);
		ASSERT_EQ(SelectedRow(), u"SETTINGS");
		Press(13);
		ASSERT_EQ(TopPageId(), NameCrc("P_DisplaySettings"));
	}
	// Focuses the control and confirms it with key 13, as the player would from the keyboard. A
	// failed check here leaves the helper, not the test.
	void Activate(const char* Control)
	{
		tarsk::Element* Found = FindChild(Manager()->GetTopPage(), Control);
		ASSERT_NE(Found, nullptr) << Control;
		Manager()->GetTopPage()->SetFocus(Found->AsInteractive());
		Press(13);
	}
	// The slider moved to Value as the player's drag leaves it, with the activation it sends.
	void MoveSlider(const char* Name, float Value)
	{
		tarsk::Element* Slider = FindChild(Manager()->GetTopPage(), Name);
		ASSERT_NE(Slider, nullptr) << Name;
		// The value is set first, since the page reads the slider when the activation arrives.
		static_cast<tarsk::SliderInstance*>(Slider->GetInstance())->SetValue(Value);
		Slider->AsInteractive()->Activate();
	}
	std::u16string TextOf(const char* Name) const
	{
		tarsk::Instance* Found = FindControl(Manager()->GetTopPage(), Name);
		// A control that is missing or is no text gives a marker text, so it cannot pass for an
		// empty one.
		return Found && Found->GetType() == 8 ? static_cast<tarsk::TextInstance*>(Found)->text : std::u16string(u"<none>");
	}
	// The options' ini as the next run reads it.
	std::string StoredOption(const TCHAR* Key)
	{
		FString Value;
		GConfig->Flush(0);
		return GConfig->GetFString(TEXT("Engine.EPCGameOptions"), Key, Value) ? plat::ToUtf8(*Value) : std::string("<none>");
	}
	CKeyboardControlsPage& Keyboard() { return *Manager()->GetSettings()->KeyboardPage; }

	UMenusModesDevice* Device = nullptr;
	UMenusVolumeAudio* Audio = nullptr;
	UAudioSubsystem* SavedAudio = nullptr;
	UEPCGameOptions* Options = nullptr;
	UObject* SavedOptions = nullptr;
	UInput* Input = nullptr;
};

TEST_F(SettingsPagesTest, TheTabsLeadFromPageToPageAndBackLeavesWithoutAQuestionWhenNothingChanged)
{
	OpenSettings();
	// The tabs are walked in a circle, so the last step also shows that the display page is
	// reached from another page.
	const struct { const char* Tab; const char* Page; const char16_t* Label; } Tabs[] = {
	    {"B_Sounds", "P_SoundSettings", u"SOUNDS"}, {"B_Controls", "P_Controls_keyboard", u"CONTROLS"}, {"B_Display", "P_DisplaySettings", u"DISPLAY"}};
	for (const auto& T : Tabs)
	{
		Activate(T.Tab);
		ASSERT_EQ(TopPageId(), NameCrc(T.Page)) << T.Tab;
		EXPECT_EQ(TextOf("A_PressButton"), T.Label) << T.Page;
	}
	Press(27);
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuSolo")) << "nothing changed: no question";
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1);
}

TEST_F(SettingsPagesTest, EveryTextAndRowOfTheSettingsPagesHasItsLocalisedText)
{
	OpenSettings();
	// The order is a route: each control must be on the page that the step before opened. B_Accept
	// leads from the shader page back to the advanced page, which has the tabs.
	const struct { const char* Tab; const char* Page; } Pages[] = {
	    {"B_Display", "P_DisplaySettings"}, {"B_Advanced", "P_DisplayAdvanced"}, {"B_option_shader", "P_ShaderAdvanced"}, {"B_Accept", "P_DisplayAdvanced"},
	    {"B_Sounds", "P_SoundSettings"}, {"B_Controls", "P_Controls_keyboard"}, {"B_Joystick", "P_Controls_joystick"}};
	for (const auto& P : Pages)
	{
		Activate(P.Tab);
		tarsk::Page* Shown = Manager()->GetTopPage();
		ASSERT_EQ(Shown->nameId, NameCrc(P.Page));
		for (tarsk::Element* Child : Shown->GetChildren())
		{
			tarsk::Instance* Instance = Child ? Child->GetInstance() : nullptr;
			// A lookup that finds no translation leaves its key in the text behind an opening
			// angle bracket and a question mark, so the search for that pair finds it.
			if (Instance && Instance->GetType() == 8)
				EXPECT_EQ(static_cast<tarsk::TextInstance*>(Instance)->text.find(u"<?"), std::u16string::npos) << P.Page << " " << Child->nameId;
			if (auto* Rows = dynamic_cast<tarsk::ListInstance*>(Instance))
				for (int16_t R = 0; R < Rows->GetRowCount(); ++R)
					EXPECT_EQ(Rows->GetRow(R)->text.find(u"<?"), std::u16string::npos) << P.Page << " row " << R;
		}
	}
	// The prompt has not been on screen in this walk, so its two texts are read from the page
	// object.
	for (const char* Prompt : {"T_PressAKey", "T_EscCancel"})
	{
		tarsk::Instance* Text = FindControl(Keyboard().PromptPage, Prompt);
		ASSERT_TRUE(Text && Text->GetType() == 8) << Prompt;
		EXPECT_EQ(static_cast<tarsk::TextInstance*>(Text)->text.find(u"<?"), std::u16string::npos) << Prompt;
	}
}

TEST_F(SettingsPagesTest, TheDirectionKeysLeadFromTheTabsDownEachPagesRowsToItsSaveButtonAndBack)
{
	// Each page's way below its tabs, top to bottom; a disabled control is passed over.
	const struct { std::vector<const char*> Road; uint32_t Page; std::vector<const char*> Rows; } Cases[] = {
	    {{}, NameCrc("P_DisplaySettings"), {"B_Advanced", "S_brightness", "S_contrast", "B_Resolution"}},
	    {{"B_Advanced"}, NameCrc("P_DisplayAdvanced"),
	        {"B_option_shader", "B_Shader", "B_Antialiasing", "B_TextureFiltering", "B_ShadowResolution", "B_Specular", "B_Trilinear",
	            "B_TextureHighRes", "B_ShadowMapping", "B_Vertical_sync"}},
	    {{"B_Sounds"}, NameCrc("P_SoundSettings"), {"S_Voice", "S_Music", "S_Ambient", "S_SFX", "B_Voice", "B_OriginalVoices"}},
	    {{"B_Controls"}, NameCrc("P_Controls_keyboard"), {"B_Joystick", "Lst_ControlItemA", "S_Sensitivity", "B_InvertMouse"}},
	    {{"B_Controls", "B_Joystick"}, NameCrc("P_Controls_joystick"), {"B_UseJoystick", "B_CurrentJoystick"}},
	};
	const auto Focused = [&] {
		const tarsk::InteractiveElement* Control = Manager()->GetTopPage() ? Manager()->GetTopPage()->GetFocused() : nullptr;
		return Control ? Control->nameId : 0u;
	};
	for (const auto& C : Cases)
	{
		OpenSettings();
		for (const char* Step : C.Road) Activate(Step);
		ASSERT_EQ(TopPageId(), C.Page);
		std::vector<uint32_t> Wanted;
		// Which controls are enabled is known once the page is open, so the expected way is worked
		// out at run time; the check after the loop keeps an empty way from passing.
		for (const char* Row : C.Rows)
			if (FindChild(Manager()->GetTopPage(), Row)->AsInteractive()->IsEnabled()) Wanted.push_back(NameCrc(Row));
		ASSERT_FALSE(Wanted.empty());
		// Starts from the first tab and steps right, so the walk down begins at the second tab on
		// each page.
		Manager()->GetTopPage()->SetFocus(FindChild(Manager()->GetTopPage(), "B_Display")->AsInteractive());
		Press(39);
		EXPECT_EQ(Focused(), NameCrc("B_Sounds")) << "the tabs lie side by side";
		std::vector<uint32_t> Down;
		for (size_t i = 0; i < Wanted.size(); ++i)
		{
			Press(40);
			Down.push_back(Focused());
			// A list's rows come first: its last one leads on.
			if (dynamic_cast<tarsk::ListInstance*>(FindChildById(Manager()->GetTopPage(), Wanted[i])->GetInstance())) Press(35);
		}
		EXPECT_EQ(Down, Wanted) << C.Rows.front();
		Press(40);
		EXPECT_EQ(Focused(), NameCrc("B_Save")) << "the last row leads to the save button";
		Press(39);
		EXPECT_EQ(Focused(), NameCrc("B_Reset"));
		// Up from the reset button, not from the save button, which shows that the foot's second
		// button leads back too.
		Press(38);
		EXPECT_EQ(Focused(), Wanted.back()) << "and the foot back up to the last row";
		// Closes the settings without keys and then backs out to the main page, where OpenSettings
		// of the next case starts.
		Manager()->GetSettings()->Show(false);
		while (TopPageId() != NameCrc("P_MenuGameType") && Manager()->GetTopPage()) Press(27);
	}
}

TEST_F(SettingsPagesTest, TheKeysAloneReachTheForwardMovesKeyCellRebindItAndSaveTheNewKey)
{
	OpenSettings();
	Activate("B_Controls");
	ASSERT_EQ(TopPageId(), NameCrc("P_Controls_keyboard"));
	CKeyboardControlsPage& Page = Keyboard();
	// The player's own keys, over those the new profile gave him.
	for (INT Key = 0; Key < NUM_BINDABLE_CODES; ++Key) Input->Bindings[Key].Empty();
	Input->Bindings[INT('W')] = TEXT("MoveForward");
	// LoadValues takes the bindings from the input and RebuildRows shows them, so both must follow
	// the direct change, in this order.
	Page.LoadValues();
	Page.RebuildRows();
	const auto Focused = [&] {
		const tarsk::InteractiveElement* Control = Manager()->GetTopPage()->GetFocused();
		return Control ? Control->nameId : 0u;
	};
	Manager()->GetTopPage()->SetFocus(FindChild(Manager()->GetTopPage(), "B_Controls")->AsInteractive());
	// Three steps are enough for the joystick tab and the list below it; the limit ends the search
	// if the list is not reached.
	for (int i = 0; i < 3 && Focused() != NameCrc("Lst_ControlItemA"); ++i) Press(40);
	ASSERT_EQ(Focused(), NameCrc("Lst_ControlItemA")) << "the joystick tab leads down to the key cells";
	Press(40);
	const INT Row = Page.Columns[0]->GetSelected();
	ASSERT_TRUE(Row >= 0 && Row < INT(Page.Rows.size()));
	EXPECT_EQ(FString(Page.Rows[Row].Action), FString(TEXT("MoveForward"))) << "the first key row is the forward move's: titles and names are passed over";
	EXPECT_EQ(Page.CellCode(0, Row), 'W');
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_Controls_Popup_Selection")) << "a key cell activated with the keyboard opens the prompt";
	// The capture takes the key on its release, so both halves of the stroke are sent to the host.
	for (BYTE Action : {BYTE(KA_Press), BYTE(KA_Release)})
	{
		BYTE Key = 'I';
		Host->KeyEvent(Key, Action, 0.0f);
	}
	ASSERT_EQ(TopPageId(), NameCrc("P_Controls_keyboard"));
	EXPECT_EQ(Page.CellCode(0, Row), 'I');
	// The end of the column leads on to the mouse rows and back.
	EXPECT_EQ(Focused(), NameCrc("Lst_ControlItemA")) << "the capture leaves the cell focused";
	Press(35);
	EXPECT_EQ(Focused(), NameCrc("Lst_ControlItemA"));
	Press(40);
	EXPECT_EQ(Focused(), NameCrc("S_Sensitivity"));
	Press(38);
	EXPECT_EQ(Focused(), NameCrc("Lst_ControlItemA"));
	Activate("B_Save");
	EXPECT_EQ(std::u16string(*Input->Bindings[INT('I')]), u"MoveForward");
	EXPECT_EQ(std::u16string(*Input->Bindings[INT('W')]), u"") << "the old key moves no more";
}

TEST_F(SettingsPagesTest, ASliderReachedWithTheKeysStepsAtTheRightKeyAndTheSaveButtonKeepsIt)
{
	// Set before the page opens, which is when it reads the stored value.
	Options->Brightness = 40;
	OpenSettings();
	// Two steps down pass B_Advanced and reach the brightness slider; the step right adds 1, from
	// 40 to 41.
	for (int Key : {40, 40, 39}) Press(Key);
	EXPECT_EQ(TextOf("L_BrightValue"), u"41");
	EXPECT_TRUE(Manager()->AreSettingsModified());
	// Contrast, resolution, save button: three steps down, and key 13 then presses save.
	for (int Key : {40, 40, 40}) Press(Key);
	Press(13);
	EXPECT_EQ(StoredOption(TEXT("Brightness")), "41");
	EXPECT_FALSE(Manager()->AreSettingsModified());
}

TEST_F(SettingsPagesTest, EachVolumeSliderDrivesItsVolumeLineAndIsStoredOnSave)
{
	OpenSettings();
	Activate("B_Sounds");
	ASSERT_EQ(TopPageId(), NameCrc("P_SoundSettings"));
	// The levels follow -96 times (100 - value) / 100: 75 gives -24 and 0 gives -96. The level
	// comes from the rounded value, as 49.6 gives -48 and not -48.384.
	const struct { const char* Slider; const char* Label; float Moved; int Line; const TCHAR* Key; const char* Stored; float Decibels; } Cases[] = {
	    {"S_Music", "L_MusicValue", 49.6f, VOLUMELINE_Music, TEXT("MusicVolume"), "50", -48.0f},
	    {"S_Ambient", "L_AmbientValue", 0.2f, VOLUMELINE_Ambience, TEXT("AmbientVolume"), "0", -96.0f},
	    {"S_SFX", "L_SFXValue", 75.0f, VOLUMELINE_Effects, TEXT("SFXVolume"), "75", -24.0f},
	};
	for (const auto& C : Cases)
	{
		MoveSlider(C.Slider, C.Moved);
		EXPECT_EQ(TextOf(C.Label), std::u16string(plat::FromUtf8(C.Stored))) << "the label shows the rounded value";
	}
	EXPECT_TRUE(Audio->Lines.empty()) << "volumes wait for the save";
	Activate("B_Save");
	for (const auto& C : Cases)
	{
		// Checked before the level is read, because the index operator of std::map would add a
		// missing line with 0.
		ASSERT_EQ(Audio->Lines.count(C.Line), 1u) << C.Slider;
		EXPECT_FLOAT_EQ(Audio->Lines[C.Line], C.Decibels) << C.Slider;
		EXPECT_EQ(StoredOption(C.Key), C.Stored) << C.Slider;
	}
	EXPECT_FALSE(Manager()->AreSettingsModified());
}

// The voice chat as the engine drives it: each volume it was given.
class FVolumeVoiceChat : public FEngineVoiceChat
{
public:
	void SetVolume(FLOAT Enabled, FLOAT Volume) override { Volumes.push_back({Enabled, Volume}); }
	std::vector<std::pair<FLOAT, FLOAT>> Volumes;
};

TEST_F(SettingsPagesTest, TheVoiceSensitivityReachesTheVoiceChatOnSaveOnlyWhenItChanged)
{
	FVolumeVoiceChat Voice;
	// Puts the former voice chat back when the test ends, also after a failed check. It is
	// declared after Voice and so destroyed before it, which means the engine has let go of Voice
	// by the time that object dies.
	struct FRestore
	{
		FEngineVoiceChat* Saved;
		~FRestore() { appSetVoiceChat(Saved); }
	} Restore{appEngineServices().Voice};
	appSetVoiceChat(&Voice);
	Options->VoiceSensibility = 50;
	OpenSettings();
	Activate("B_Sounds");
	ASSERT_EQ(TopPageId(), NameCrc("P_SoundSettings"));
	// Changes another setting, so that the save has work to do while the sensitivity stays at 50.
	MoveSlider("S_Music", 20.0f);
	Activate("B_Save");
	EXPECT_TRUE(Voice.Volumes.empty()) << "an unchanged sensitivity is not sent again";
	// Rounded to 30 and sent as a fraction of 100, hence 0.3; the stored value is the whole
	// number.
	MoveSlider("S_Voice", 30.4f);
	Activate("B_Save");
	ASSERT_EQ(Voice.Volumes.size(), 1u);
	EXPECT_FLOAT_EQ(Voice.Volumes[0].first, 1.0f);
	EXPECT_FLOAT_EQ(Voice.Volumes[0].second, 0.3f);
	EXPECT_EQ(StoredOption(TEXT("VoiceSensibility")), "30");
	EXPECT_TRUE(Audio->Lines.count(VOLUMELINE_Music)) << "the volumes still go to their lines";
}

TEST_F(SettingsPagesTest, LeavingWithChangesAsksAndNoKeepsEveryStoredSettingWhileYesSavesEveryModifiedPage)
{
	Options->MusicVolume = 100;
	Options->Brightness = 50;
	OpenSettings();
	MoveSlider("S_brightness", 37.0f);
	Activate("B_Sounds");
	MoveSlider("S_Music", 20.0f);
	Press(27);
	ASSERT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_SaveSettingsBeforeQuit);
	// The box opens with no selected, so confirming at once discards the changes of both pages.
	Press(13);
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	EXPECT_EQ(Options->MusicVolume, 100) << "no keeps the stored settings";
	EXPECT_EQ(Options->Brightness, 50);
	EXPECT_TRUE(Device->Commands.empty());

	// The solo menu still stands on its settings row, so one key is enough to return.
	ASSERT_EQ(SelectedRow(), u"SETTINGS");
	Press(13);
	EXPECT_EQ(TopPageId(), NameCrc("P_DisplaySettings"));
	EXPECT_EQ(TextOf("L_BrightValue"), u"50") << "the page shows the stored value again";
	MoveSlider("S_brightness", 37.0f);
	Activate("B_Sounds");
	MoveSlider("S_Music", 20.0f);
	Press(27);
	ASSERT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_SaveSettingsBeforeQuit);
	// Moves from no to yes before confirming.
	Press(37);
	Press(13);
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	EXPECT_EQ(Options->MusicVolume, 20);
	EXPECT_EQ(Options->Brightness, 37) << "the page that was not shown is saved as well";
	// One command, though two pages are saved: the music volume does not concern the device.
	// Brightness goes out as a fraction, 37 / 100 with six decimals.
	ASSERT_EQ(Device->Commands.size(), 1u);
	EXPECT_EQ(Device->Commands[0], "BRIGHTNESS 0.370000");
	EXPECT_EQ(StoredOption(TEXT("Brightness")), "37");
}

TEST_F(SettingsPagesTest, TheResolutionListOffersTheDevicesAcceptedSizesOnceEachAndAPickedRowSwitchesTheScreen)
{
	OpenSettings();
	CDisplaySettingsPage& Display = *Manager()->GetSettings()->DisplayPage;
	ASSERT_EQ(Display.Entries.size(), 3u) << "1234 x 567 is not on the accepted list";
	EXPECT_EQ(Display.Entries[2].RefreshRates, std::vector<INT>({60, 75}));
	EXPECT_EQ(appListItemText(Display.ResolutionList, 2), FString(TEXT("1024 X 768")));
	EXPECT_EQ(TextOf("B_Resolution"), u"<none>");
	EXPECT_EQ(Display.ChosenWidth, 640) << "the viewport's own size is chosen";
	EXPECT_FALSE(FindChild(Manager()->GetTopPage(), "Lst_Resolutions")->IsVisible());
	Activate("B_Resolution");
	EXPECT_TRUE(FindChild(Manager()->GetTopPage(), "Lst_Resolutions")->IsVisible());
	// From row 0, the chosen 640 by 480, two steps down reach row 2, 1024 by 768.
	Press(40);
	Press(40);
	Press(13);
	EXPECT_FALSE(FindChild(Manager()->GetTopPage(), "Lst_Resolutions")->IsVisible());
	EXPECT_EQ(Display.ChosenWidth, 1024);
	EXPECT_TRUE(Display.IsModified());
	Activate("B_Save");
	ASSERT_EQ(Device->Commands.size(), 1u);
	EXPECT_EQ(Device->Commands[0], "SETRES 1024x768");
}

TEST_F(SettingsPagesTest, AViewportSizeOffTheListStaysChosenSoSavingAnotherChangeSwitchesNoScreen)
{
	// A size the list does not offer. If the page fell back to a listed one, the save would send a
	// SETRES command besides the contrast.
	viewport->SizeX = 1234;
	viewport->SizeY = 567;
	OpenSettings();
	MoveSlider("S_contrast", 60.0f);
	Activate("B_Save");
	ASSERT_EQ(Device->Commands.size(), 1u);
	EXPECT_EQ(Device->Commands[0], "CONTRAST 0.600000");
}

TEST_F(SettingsPagesTest, DeviceModesAreSplitAtTheirFirstSeparatorsAndMalformedOnesAreSkipped)
{
	TArray<FString> Modes;
	// A missing rate, empty numbers and a missing x are the malformed forms. The accepted ones
	// merge by size: 800x600 comes three times with a rate and ends as one entry with 60 and 72.
	for (const TCHAR* Mode : {TEXT("800x600@60"), TEXT("800x600"), TEXT("x@"), TEXT("800600@60"), TEXT("1024x768@85"), TEXT("800x600@60"), TEXT("800x600@72"),
	         TEXT("2048x1536@60")})
		Modes.AddItem(FString(Mode));
	const std::vector<FResolutionEntry> Entries = appBuildResolutionEntries(Modes);
	ASSERT_EQ(Entries.size(), 3u);
	EXPECT_EQ(Entries[0].Width, 800);
	EXPECT_EQ(Entries[0].RefreshRates, std::vector<INT>({60, 72})) << "a rate seen twice is kept once";
	EXPECT_EQ(Entries[1].Height, 768);
	EXPECT_EQ(Entries[2].Width, 2048);
}

TEST_F(SettingsPagesTest, ADeviceThatListsNoAcceptedSizeLeavesThePageOpenWithTheSizeItRunsIn)
{
	struct Case
	{
		const char* What;
		std::vector<const TCHAR*> Modes;
	} Cases[] = {{"only a size off the accepted list", {TEXT("1234x567@60")}}, {"no mode at all", {}}, {"only malformed modes", {TEXT("x@"), TEXT("800600@60")}}};
	for (const Case& C : Cases)
	{
		UMenusModesDevice::Modes.Empty();
		for (const TCHAR* Mode : C.Modes) UMenusModesDevice::Modes.AddItem(FString(Mode));
		// A second page over the same package, made by hand because the list of sizes is built in
		// Init and the menus' own page has already been through that.
		CDisplaySettingsPage Lonely(Manager());
		ASSERT_TRUE(Lonely.Init(Manager()->FindPackage("options_PC"))) << C.What;
		ASSERT_EQ(Lonely.Entries.size(), 1u) << C.What;
		EXPECT_EQ(Lonely.Entries[0].Width, 640) << C.What;
		EXPECT_EQ(Lonely.Entries[0].Height, 480) << C.What;
		EXPECT_EQ(appListItemText(Lonely.ResolutionList, 0), FString(TEXT("640 X 480"))) << C.What;
		Lonely.LoadValues();
		EXPECT_EQ(Lonely.ChosenWidth, 640) << C.What;
		// The one entry is the size in use, so choosing it must not look like a change.
		EXPECT_FALSE(Lonely.IsModified()) << C.What;
	}
}

TEST_F(SettingsPagesTest, ACapturedKeyBecomesThePlayersBindingAndLeavesTheActionThatHadIt)
{
	OpenSettings();
	Activate("B_Controls");
	ASSERT_EQ(TopPageId(), NameCrc("P_Controls_keyboard"));
	CKeyboardControlsPage& Page = Keyboard();
	// The player's own keys, over those the new profile gave him.
	for (INT Key = 0; Key < NUM_BINDABLE_CODES; ++Key) Input->Bindings[Key].Empty();
	Input->Bindings[INT('W')] = TEXT("MoveForward");
	// Two keys for one action fill its two columns in key order, J in the first and K in the
	// second.
	Input->Bindings[INT('J')] = TEXT("Jump");
	Input->Bindings[INT('K')] = TEXT("Jump");
	Page.LoadValues();
	Page.RebuildRows();
	// Rows also holds titles and names, so the rows with key cells are searched for by kind and
	// action; -1 means not found.
	INT JumpKeys = -1, ForwardKeys = -1;
	for (size_t R = 0; R < Page.Rows.size(); ++R)
		if (Page.Rows[R].Kind == CKeyboardControlsPage::FRow::ROW_Keys)
		{
			if (FString(Page.Rows[R].Action) == TEXT("Jump")) JumpKeys = static_cast<INT>(R);
			if (FString(Page.Rows[R].Action) == TEXT("MoveForward")) ForwardKeys = static_cast<INT>(R);
		}
	ASSERT_GE(JumpKeys, 0);
	EXPECT_EQ(Page.CellCode(0, JumpKeys), 'J');
	EXPECT_EQ(appListItemText(Page.Columns[0], JumpKeys), FString(TEXT("J")));
	EXPECT_EQ(Page.CellCode(1, JumpKeys), 'K');
	EXPECT_EQ(Page.CellCode(0, ForwardKeys), 'W');

	// Column B of the jump row takes W, which moving forward had.
	ASSERT_TRUE(Page.StartCapture(1, JumpKeys));
	ASSERT_EQ(TopPageId(), NameCrc("P_Controls_Popup_Selection"));
	// Order matters: the capture must outlast the first four strokes, and the release of W at the
	// end closes it. Each stroke is reported as handled, also the ones that bind nothing.
	const struct { INT Key; BYTE Action; bool Ends; const char* Why; } Keys[] = {
	    {'W', KA_Press, false, "a key is taken on its release"},
	    {112, KA_Release, false, "F1 is the game's"},
	    {116, KA_Release, false, "F5 is the game's"},
	    {200, KA_Release, false, "a joystick button is the joystick page's"},
	    {'W', KA_Release, true, "W is bound"},
	};
	for (const auto& K : Keys)
	{
		BYTE Key = static_cast<BYTE>(K.Key), Action = K.Action;
		EXPECT_TRUE(Host->KeyEvent(Key, Action, 0.0f)) << K.Why;
		EXPECT_EQ(TopPageId() != NameCrc("P_Controls_Popup_Selection"), K.Ends) << K.Why;
	}
	EXPECT_EQ(Page.CellCode(1, JumpKeys), 'W');
	EXPECT_EQ(appListItemText(Page.Columns[1], JumpKeys), FString(TEXT("W"))) << "the cell shows the key's name";
	EXPECT_EQ(Page.CellCode(0, ForwardKeys), 0) << "moving forward lost the key";
	EXPECT_EQ(appListItemText(Page.Columns[0], ForwardKeys), FString());
	EXPECT_EQ(std::u16string(*Input->Bindings[INT('K')]), u"Jump") << "nothing reaches the input before the save";

	// Escape cancels a capture without a change.
	ASSERT_TRUE(Page.StartCapture(0, JumpKeys));
	BYTE Key = KEY_Escape, Action = KA_Release;
	Host->KeyEvent(Key, Action, 0.0f);
	EXPECT_EQ(TopPageId(), NameCrc("P_Controls_keyboard"));
	EXPECT_EQ(Page.CellCode(0, JumpKeys), 'J');

	Activate("B_Save");
	EXPECT_EQ(std::u16string(*Input->Bindings[INT('W')]), u"Jump");
	EXPECT_EQ(std::u16string(*Input->Bindings[INT('K')]), u"") << "the cell W replaced gave its key up";
	EXPECT_EQ(std::u16string(*Input->Bindings[INT('J')]), u"Jump");
	// The profile's ini keeps the keys for the next run.
	std::string Path = plat::ToUtf8(*Manager()->SaveGames().ProfileIni(*Manager()->ProfileName));
	// Outside Windows a backslash would be part of the file name, so the path is given forward
	// slashes before it is opened.
	for (char& C : Path) C = C == '\\' ? '/' : C;
	std::ifstream Ini(Path);
	const std::string Text((std::istreambuf_iterator<char>(Ini)), std::istreambuf_iterator<char>());
	EXPECT_NE(Text.find("W=Jump"), std::string::npos);
}

TEST_F(SettingsPagesTest, InANetworkGameTheDisplayPageIsNeitherShownNorSaved)
{
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	// Set once the solo menu is open, and set back by hand at the end, because the fixture's own
	// TearDown does not touch these flags.
	engine->CoopSession = engine->NetworkSession = 1;
	COptionsManager& Settings = *Manager()->GetSettings();
	// A change planted by hand: a refresh would set the width back to the viewport's 640, and a
	// save would send a SETRES command.
	Settings.DisplayPage->ChosenWidth = 1024;
	Settings.DisplayPage->ChosenHeight = 768;
	Settings.DisplayPage->bModified = true;
	ASSERT_TRUE(Manager()->ShowSettings(true));
	EXPECT_EQ(TopPageId(), NameCrc("P_Controls_keyboard")) << "the keys come first";
	EXPECT_EQ(Settings.DisplayPage->ChosenWidth, 1024) << "the display page is not refreshed";
	EXPECT_FALSE(FindChild(Settings.KeyboardPage->Page, "B_Display")->AsInteractive()->IsEnabled());
	EXPECT_FALSE(FindChild(Settings.SoundPage->Page, "B_Display")->AsInteractive()->IsEnabled());
	EXPECT_FALSE(Manager()->AreSettingsModified()) << "the display page's changes do not count";
	Activate("B_Save");
	EXPECT_TRUE(Device->Commands.empty()) << "nor are they applied";
	engine->CoopSession = engine->NetworkSession = 0;
}

TEST_F(SettingsPagesTest, KeysLeftUnsavedAskNothingTheNextTimeTheSettingsAreLeft)
{
	OpenSettings();
	Activate("B_Controls");
	Activate("B_Reset");
	Press(27);
	ASSERT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_SaveSettingsBeforeQuit);
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	// Opens the settings again; the player's keys must be read anew, or the discarded reset would
	// still count as a change.
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_DisplaySettings"));
	Press(27);
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuSolo")) << "the keys read again are the player's: nothing to ask";
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1);
}

TEST_F(SettingsPagesTest, BackspaceClearsACellAndResetBringsTheShippedKeysBack)
{
	OpenSettings();
	Activate("B_Controls");
	CKeyboardControlsPage& Page = Keyboard();
	for (INT Key = 0; Key < NUM_BINDABLE_CODES; ++Key) Input->Bindings[Key].Empty();
	// Duck sits on W here, where the shipped keys have MoveForward. After the reset both W and C
	// differ from this, which shows where the keys came from.
	Input->Bindings[INT('W')] = TEXT("Duck");
	Page.LoadValues();
	Page.RebuildRows();
	INT DuckKeys = -1;
	for (size_t R = 0; R < Page.Rows.size(); ++R)
		if (Page.Rows[R].Kind == CKeyboardControlsPage::FRow::ROW_Keys && FString(Page.Rows[R].Action) == TEXT("Duck")) DuckKeys = static_cast<INT>(R);
	ASSERT_EQ(Page.CellCode(0, DuckKeys), 'W');
	Page.Columns[0]->Select(static_cast<int16_t>(DuckKeys), true, true);
	// Handed to the page itself, with the cell's column as the focused control; code 8 is
	// backspace.
	EXPECT_TRUE(Page.OnKeyDown(Page.ColumnElements[0]->AsInteractive(), 8));
	EXPECT_EQ(Page.CellCode(0, DuckKeys), 0);
	// The page's Bindings are its pending copy; the input is not asked here, since nothing has
	// been saved.
	EXPECT_EQ(std::u16string(*Page.Bindings[INT('W')]), u"");
	Activate("B_Reset");
	EXPECT_EQ(std::u16string(*Page.Bindings[INT('W')]), u"MoveForward") << "the shipped keys, not the player's own";
	EXPECT_EQ(std::u16string(*Page.Bindings[INT('C')]), u"Duck");
	EXPECT_EQ(Page.CellCode(0, DuckKeys), 'C');
	EXPECT_TRUE(Manager()->AreSettingsModified());
}

TEST_F(SettingsPagesTest, ThePausePageOpensTheSettingsOfTheMission)
{
	// The front end's menus go first; the mission gets an interaction and a manager of its own,
	// which the test destroys itself.
	Host->DestroyMenusManagers();
	auto* Mission = static_cast<UGHTarskInteractionSPGame*>(UObject::ConstructObject(UGHTarskInteractionSPGame::StaticClass(), GTransientPackage));
	Mission->Viewport = viewport;
	ASSERT_TRUE(Mission->CreateMenusManagers(engine));
	CInGameMenusManager* InGame = Mission->Manager;
	ASSERT_NE(InGame, nullptr);
	ASSERT_NE(InGame->GetSettings(), nullptr);
	EXPECT_TRUE(InGame->GetSettings()->bInitialised);
	Mission->SendMenuEvent(viewport->Actor, MENUEVENT_PauseKey, 0, TEXT(""));
	ASSERT_TRUE(InGame->IsPageOnTop("P_Pause"));
	tarsk::ListInstance* Rows = FindList(InGame->GetTopPage(), "Lst_menu");
	ASSERT_NE(Rows, nullptr);
	// Sends a stroke to the mission's interaction instead of the front end's host: the code
	// becomes an engine key, sent as press and release.
	auto MissionPress = [&](INT Code) {
		for (BYTE Action : {BYTE(KA_Press), BYTE(KA_Release)})
		{
			BYTE Key = EngineKeyFor(Code);
			ViewportKey(Mission, Key, Action);
		}
	};
	for (int i = 0; i < 8 && Rows->GetRow(Rows->GetSelected())->text != u"SETTINGS"; ++i) MissionPress(40);
	ASSERT_EQ(Rows->GetRow(Rows->GetSelected())->text, u"SETTINGS");
	MissionPress(13);
	EXPECT_TRUE(InGame->IsPageOnTop("P_DisplaySettings"));
	InGame->GetTopPage()->SetFocus(FindChild(InGame->GetTopPage(), "B_Back")->AsInteractive());
	MissionPress(13);
	EXPECT_TRUE(InGame->IsPageOnTop("P_Pause")) << "back to the pause page";
	Mission->DestroyMenusManagers();
	delete Mission;
}

// The pause key on the settings of the pause page closes the whole menu, as it
// does on every page above it; changed settings are asked about first, as
// leaving them is, and the answer decides what is kept before play goes on.
TEST_F(SettingsPagesTest, ThePauseKeyOnChangedSettingsAsksBeforeItClosesThePauseMenu)
{
	Host->DestroyMenusManagers();
	// W tells what was kept: it is emptied for each case, and the shipped keys that a reset brings
	// put MoveForward on it.
	const struct { bool bChange; bool bCapture; bool bYes; const char16_t* Kept; const char* Why; } Cases[] = {
	    {true, false, true, u"MoveForward", "yes saves the keys the reset gave"},
	    {true, false, false, u"", "no keeps the player's keys"},
	    {false, false, false, u"", "nothing changed: the menu closes without a question"},
	    {true, true, true, u"MoveForward", "on the key prompt the key first ends the capture, then asks"},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Why);
		auto* Mission = static_cast<UGHTarskInteractionSPGame*>(UObject::ConstructObject(UGHTarskInteractionSPGame::StaticClass(), GTransientPackage));
		Mission->Viewport = viewport;
		ASSERT_TRUE(Mission->CreateMenusManagers(engine));
		CInGameMenusManager* InGame = Mission->Manager;
		// Comes after the managers are made, because a profile brings keys of its own, and before
		// the settings open and read them.
		for (INT Key = 0; Key < NUM_BINDABLE_CODES; ++Key) Input->Bindings[Key].Empty();
		Mission->SendMenuEvent(viewport->Actor, MENUEVENT_PauseKey, 0, TEXT(""));
		ASSERT_TRUE(InGame->PausePage.IsShown());
		ASSERT_TRUE(InGame->ShowSettings(true));
		COptionsManager& Settings = *InGame->GetSettings();
		auto On = [](CSettingsPage& Page, const char* Name) { return FindChild(Page.Page, Name)->AsInteractive(); };
		Settings.DisplayPage->OnActivate(On(*Settings.DisplayPage, "B_Controls"));
		ASSERT_TRUE(InGame->IsPageOnTop("P_Controls_keyboard"));
		if (C.bChange) Settings.KeyboardPage->OnActivate(On(*Settings.KeyboardPage, "B_Reset"));
		auto PauseKey = [&] {
			for (BYTE Action : {BYTE(KA_Press), BYTE(KA_Release)}) ViewportKey(Mission, EngineKeyFor(27), Action);
		};
		if (C.bCapture)
		{
			// Looks for the first row with key cells after row 0; the check on the size ends the
			// search when there is none.
			INT KeysRow = 1;
			while (KeysRow < INT(Settings.KeyboardPage->Rows.size()) && Settings.KeyboardPage->Rows[KeysRow].Kind != CKeyboardControlsPage::FRow::ROW_Keys) ++KeysRow;
			ASSERT_TRUE(Settings.KeyboardPage->StartCapture(0, KeysRow));
			ASSERT_TRUE(InGame->IsPageOnTop("P_Controls_Popup_Selection"));
			PauseKey();
			EXPECT_FALSE(Settings.KeyboardPage->IsCapturing()) << "the capture ends without a change";
			EXPECT_TRUE(InGame->IsPageOnTop("P_Controls_keyboard"));
			EXPECT_EQ(InGame->MessageBox.CurrentId(), -1);
		}
		// In the capture case this is the second stroke, as the first was used up by the prompt.
		PauseKey();
		if (C.bChange)
		{
			ASSERT_EQ(InGame->MessageBox.CurrentId(), MSGBOX_SaveSettingsBeforeQuit);
			EXPECT_TRUE(InGame->PausePage.IsShown()) << "the question comes before the menu goes";
			EXPECT_EQ(std::u16string(*Input->Bindings[INT('W')]), u"") << "nothing is kept before the answer";
			// Answered on the message box itself, so the case does not depend on which button is
			// selected.
			if (C.bYes) InGame->MessageBox.Accept();
			else InGame->MessageBox.Cancel();
		}
		EXPECT_EQ(InGame->MessageBox.CurrentId(), -1);
		EXPECT_FALSE(InGame->PausePage.IsShown()) << "the pause key's close goes on after the answer";
		EXPECT_FALSE(InGame->IsPageOnTop("P_Controls_keyboard"));
		EXPECT_FALSE(InGame->IsPageOnTop("P_Pause"));
		EXPECT_EQ(std::u16string(*Input->Bindings[INT('W')]), C.Kept);
		Mission->DestroyMenusManagers();
		delete Mission;
	}
}

// The lock-step channel of a co-operative session: keeps every event posted with its values.
class FPayloadChannel : public FLockStepCommandChannel
{
public:
	std::vector<std::pair<INT, std::vector<INT>>> Posts;
	// Answers that a session is running, so the sender finds one to post to.
	UBOOL IsLockStepActive() override { return 1; }
	void PostEvent(INT Kind, const BYTE* Payload, INT Size) override
	{
		// The payload is taken as a row of INTs; bytes left over after the last whole one are
		// dropped. The copy goes through memcpy because a BYTE pointer need not be aligned for
		// INT, and is skipped when there is nothing to copy.
		std::vector<INT> Values(static_cast<size_t>(Size) / sizeof(INT));
		if (!Values.empty()) std::memcpy(Values.data(), Payload, Values.size() * sizeof(INT));
		Posts.emplace_back(Kind, Values);
	}
};

TEST_F(SettingsPagesTest, TheMouseSettingsOfTheKeyboardPageAreThePlayersOnceSavedAndReachThePartner)
{
	// A player whose controller keeps mouse settings, as the game's does.
	auto* Player = static_cast<AEPlayerController*>(UObject::ConstructObject(AEPlayerController::StaticClass(), GTransientPackage));
	// The test player takes slot 0 under the id the menus use, and the former controller is kept
	// to be put back at the end.
	const BYTE Id = Manager()->PlayerIndex;
	UObject* const Old = viewport->LocalPlayers->FindController(Id);
	viewport->LocalPlayers->SetControllerWithId(0, Player, Id);
	// Hides the fixture's Options: here the name is the player's input settings.
	UPlayerInput* Options = appGetInputOptions(Player);
	ASSERT_NE(Options, nullptr);
	OpenSettings();
	Activate("B_Controls");
	ASSERT_EQ(TopPageId(), NameCrc("P_Controls_keyboard"));
	EXPECT_EQ(TextOf("L_SensitivityValue"), u"10") << "the shipped settings the new profile took";
	// The player's own settings, over those.
	Options->MouseSensitivity = 7.f;
	Options->bInvertMouseUp = 0;
	Keyboard().LoadValues();
	EXPECT_EQ(TextOf("L_SensitivityValue"), u"7") << "the page shows the player's own settings";
	EXPECT_EQ(TextOf("L_InvertMouseValue"), u"Off");
	EXPECT_FALSE(Keyboard().IsModified());

	// Slider values are rounded, and 0 ends at 1, the lowest sensitivity shown: 12.4 gives 12,
	// 14.6 gives 15. The last step is the switch, which must leave the 15 alone.
	const struct { const char* Control; float Slider; const char16_t* Sensitivity; const char16_t* Invert; } Steps[] = {
	    {"S_Sensitivity", 12.4f, u"12", u"Off"},
	    {"S_Sensitivity", 0.f, u"1", u"Off"},
	    {"S_Sensitivity", 14.6f, u"15", u"Off"},
	    {"B_InvertMouse", 0.f, u"15", u"On"},
	};
	for (const auto& S : Steps)
	{
		if (S.Control[0] == 'S') MoveSlider(S.Control, S.Slider);
		else Activate(S.Control);
		EXPECT_EQ(TextOf("L_SensitivityValue"), S.Sensitivity) << S.Control << " " << S.Slider;
		EXPECT_EQ(TextOf("L_InvertMouseValue"), S.Invert) << S.Control;
		EXPECT_TRUE(Keyboard().IsModified()) << S.Control;
	}
	EXPECT_FLOAT_EQ(Options->MouseSensitivity, 7.f) << "nothing reaches the player before the save";

	FPayloadChannel Channel;
	FLockStepCommandChannel* const WasChannel = GLockStepCommands;
	// Installed just for the save and taken out before the checks, since Channel is a local object
	// and the pointer is global.
	GLockStepCommands = &Channel;
	Activate("B_Save");
	GLockStepCommands = WasChannel;
	EXPECT_FLOAT_EQ(Options->MouseSensitivity, 15.f);
	EXPECT_TRUE(Options->bInvertMouseUp);
	EXPECT_FALSE(Keyboard().IsModified());
	ASSERT_EQ(Channel.Posts.size(), 1u) << "the partner's station hears of the change";
	EXPECT_EQ(Channel.Posts[0].first, 7);
	EXPECT_EQ(Channel.Posts[0].second, std::vector<INT>({0, 1, 15})) << "slot, inversion, sensitivity";
	// The profile's ini keeps them for the next run.
	std::string Path = plat::ToUtf8(*Manager()->SaveGames().ProfileIni(*Manager()->ProfileName));
	for (char& C : Path) C = C == '\\' ? '/' : C;
	std::ifstream Ini(Path);
	const std::string Text((std::istreambuf_iterator<char>(Ini)), std::istreambuf_iterator<char>());
	// Searching from the section's heading keeps an equal key of an earlier section from matching.
	const size_t Section = Text.find("[Engine.PlayerInput]");
	ASSERT_NE(Section, std::string::npos);
	EXPECT_NE(Text.find("MouseSensitivity=15", Section), std::string::npos);
	EXPECT_NE(Text.find("bInvertMouseUp=True", Section), std::string::npos);

	// Reset takes the shipped settings, and counts as a change.
	GConfig->SetString(TEXT("Engine.PlayerInput"), TEXT("MouseSensitivity"), TEXT("10"), appGetDefaultUserIniName());
	GConfig->SetString(TEXT("Engine.PlayerInput"), TEXT("bInvertMouseUp"), TEXT("False"), appGetDefaultUserIniName());
	Activate("B_Reset");
	EXPECT_EQ(TextOf("L_SensitivityValue"), u"10");
	EXPECT_EQ(TextOf("L_InvertMouseValue"), u"Off");
	EXPECT_TRUE(Keyboard().IsModified());
	EXPECT_FLOAT_EQ(Options->MouseSensitivity, 15.f) << "until saved";

	// The former controller returns before the test player is deleted, so the slot holds no
	// pointer to a deleted object.
	viewport->LocalPlayers->SetControllerWithId(0, Old, Id);
	delete Options;
	delete Player;
}

} // namespace
} // namespace menustest
