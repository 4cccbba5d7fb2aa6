// The interface sounds of the menus, heard through the engine's audio as keys
// and the pointer reach the front end's pages: a focus moved by an arrow key,
// a control used, going back and the option popup's highlight moving, each
// its own sound of the interaction; the pages still do what the keys ask.
#include "MenusTestSupport.h"

#include "menus/InGameMenusManager.h"
#include "menus/MenuInteractions.h"
#include "menus/PreGameMenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"

#include "platform/win32/Win32Layer.h"

#include "core/System/ConfigCache.h"

#include "HudPlayerDouble.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// Every sound asked for, by the name of its object, with its kind.
class UMenusTestAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UMenusTestAudio, UAudioSubsystem, 0, MenusTest)
	std::vector<std::string> Played;
	UBOOL PlaySound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT, INT, FLOAT, INT) override
	{
		(void)Actor;
		Played.push_back(plat::ToUtf8(Sound->GetName()) + " " + std::to_string(Kind));
		return 1;
	}
};
IMPLEMENT_CLASS(UMenusTestAudio)

namespace menustest {
namespace {

using tarsk::NameCrc;

struct FQuietOptions : IOptionCallback {
	void OnOptionAccept(int16_t, int32_t, const FString&) override {}
	void OnOptionCancel(int16_t, int32_t, const FString&) override {}
	void OnOptionHighlight(int16_t, int32_t, const FString&) override {}
};

class InterfaceSoundsTest : public MenusFixture {
protected:
	void SetUp() override
	{
		MenusFixture::SetUp();
		SavedAudio = engine->Audio;
		Audio = static_cast<UMenusTestAudio*>(UObject::ConstructObject(UMenusTestAudio::StaticClass(), GTransientPackage));
		engine->Audio = Audio;
		USound** Slots[] = {&Host->FocusSound, &Host->ActivateSound, &Host->BackSound, &Host->ScrollSound};
		const TCHAR* Names[] = {TEXT("Focus"), TEXT("Activate"), TEXT("Back"), TEXT("Scroll")};
		for (int i = 0; i < 4; ++i)
			*Slots[i] = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage, FName(Names[i])));
	}
	void TearDown() override
	{
		engine->Audio = SavedAudio;
		for (USound** Slot : {&Host->FocusSound, &Host->ActivateSound, &Host->BackSound, &Host->ScrollSound})
		{
			delete *Slot;
			*Slot = nullptr;
		}
		delete Audio;
		MenusFixture::TearDown();
	}
	std::vector<std::string> Heard()
	{
		std::vector<std::string> Out;
		Out.swap(Audio->Played);
		return Out;
	}
	void OpenProfiles()
	{
		Press(13);
		ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
		tarsk::ListInstance* List = FindList(Manager()->GetTopPage(), "Lst_menu");
		for (int i = 0; i < 8 && List && List->GetRow(List->GetSelected())->text != u"PROFILES"; ++i) Press(40);
		Press(13);
		ASSERT_EQ(TopPageId(), NameCrc("P_Profiles"));
	}
	void Focus(const char* Control)
	{
		tarsk::Element* Found = FindChild(Manager()->GetTopPage(), Control);
		ASSERT_NE(Found, nullptr) << Control;
		Manager()->GetTopPage()->SetFocus(Found->AsInteractive());
	}
	UAudioSubsystem* SavedAudio = nullptr;
	UMenusTestAudio* Audio = nullptr;
};

TEST_F(InterfaceSoundsTest, AFocusMovedByAnArrowKeyIsHeardAndOneMovedByThePointerOrTabIsNot)
{
	OpenProfiles();
	// The buttons' neighbours, as a package's data links them.
	tarsk::InteractiveElement* Select = FindChild(Manager()->GetTopPage(), "B_Select")->AsInteractive();
	tarsk::InteractiveElement* Create = FindChild(Manager()->GetTopPage(), "B_Create")->AsInteractive();
	Select->neighbours[tarsk::DirRight] = Create;
	Heard();
	Focus("B_Select");
	EXPECT_EQ(Heard(), std::vector<std::string>()) << "the pointer's focus is silent";
	Press(39);
	EXPECT_EQ(FocusedId(), NameCrc("B_Create"));
	EXPECT_EQ(Heard(), std::vector<std::string>({"Focus 3"})) << "an arrow key moved it";
	Focus("B_Delete");
	EXPECT_EQ(Heard(), std::vector<std::string>()) << "the arrow is heard once, not for the next focus";
	Focus("B_Select");
	Press(9);
	EXPECT_EQ(FocusedId(), NameCrc("B_Create")) << "Tab moves the focus too";
	EXPECT_EQ(Heard(), std::vector<std::string>()) << "but only arrows are heard";
	Select->neighbours[tarsk::DirRight] = nullptr;
}

TEST_F(InterfaceSoundsTest, UsingAControlAndGoingBackAreHeardWhileThePagesStillAct)
{
	Press(13);
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuSolo")) << "the page opened what was chosen";
	EXPECT_EQ(Heard(), std::vector<std::string>({"Activate 3"}));
	Press(27);
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType")) << "Escape went back";
	EXPECT_EQ(Heard(), std::vector<std::string>({"Back 3"}));
}

TEST_F(InterfaceSoundsTest, ThePopupsMovingHighlightIsHeardAndNothingIsWithoutAudioOrSound)
{
	FQuietOptions Options;
	TArray<FString> Items;
	for (const TCHAR* Text : {TEXT("A"), TEXT("B"), TEXT("C")}) Items.AddItem(FString(Text));
	ASSERT_TRUE(Manager()->ShowOptionPopup(Items, 2, &Options));
	Heard();
	Press(38);
	const std::vector<std::string> Moved = Heard();
	ASSERT_FALSE(Moved.empty());
	for (const std::string& Sound : Moved) EXPECT_EQ(Sound, "Scroll 3");
	// Without the interaction's sound, or without the engine's audio, the keys still work and nothing plays.
	USound* Scroll = Host->ScrollSound;
	Host->ScrollSound = nullptr;
	Press(38);
	EXPECT_EQ(Heard(), std::vector<std::string>());
	Host->ScrollSound = Scroll;
	engine->Audio = nullptr;
	Press(27);
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType"));
	engine->Audio = Audio;
	EXPECT_EQ(Heard(), std::vector<std::string>());
}

TEST_F(InterfaceSoundsTest, TheFourSoundsAreOneConfigurationOfEveryMenusClass)
{
	const TCHAR* Keys[] = {TEXT("FocusSound"), TEXT("ActivateSound"), TEXT("BackSound"), TEXT("ScrollSound")};
	USound* Sounds[] = {Host->FocusSound, Host->ActivateSound, Host->BackSound, Host->ScrollSound};
	const TCHAR* File = *UGHTarskInteraction::StaticClass()->ConfigName;
	// A class made for the first time takes its defaults from the configuration
	// as it now reads, the test's sounds, which go at the end of the test.
	UClass* const Classes[] = {UGHTarskInteractionPREGame::StaticClass(), UGHTarskInteractionSPGame::StaticClass(), UGHTarskInteractionMPGame::StaticClass()};
	USound* SavedDefaults[3][4];
	for (int c = 0; c < 3; ++c)
	{
		auto* Defaults = static_cast<UGHTarskInteraction*>(Classes[c]->GetDefaultObject());
		USound* Values[] = {Defaults->FocusSound, Defaults->ActivateSound, Defaults->BackSound, Defaults->ScrollSound};
		std::copy(std::begin(Values), std::end(Values), SavedDefaults[c]);
	}
	for (int i = 0; i < 4; ++i) GConfig->SetString(TEXT("Engine.GHTarskInteraction"), Keys[i], Sounds[i]->GetName(), File);
	for (UClass* Class : Classes)
	{
		auto* Menus = static_cast<UGHTarskInteraction*>(UObject::ConstructObject(Class, GTransientPackage));
		Menus->LoadConfig();
		EXPECT_EQ(Menus->FocusSound, Sounds[0]) << plat::ToUtf8(Class->GetName());
		EXPECT_EQ(Menus->ActivateSound, Sounds[1]);
		EXPECT_EQ(Menus->BackSound, Sounds[2]);
		EXPECT_EQ(Menus->ScrollSound, Sounds[3]);
		delete Menus;
	}
	// A name that is no sound leaves the sound as it was.
	GConfig->SetString(TEXT("Engine.GHTarskInteraction"), TEXT("FocusSound"), TEXT("Engine.GameEngine"), File);
	auto* Menus = static_cast<UGHTarskInteraction*>(UObject::ConstructObject(UGHTarskInteractionPREGame::StaticClass(), GTransientPackage));
	Menus->FocusSound = Sounds[0];
	Menus->LoadConfig();
	EXPECT_EQ(Menus->FocusSound, Sounds[0]);
	delete Menus;
	for (const TCHAR* Key : Keys) GConfig->SetString(TEXT("Engine.GHTarskInteraction"), Key, TEXT("None"), File);
	for (int c = 0; c < 3; ++c)
	{
		auto* Defaults = static_cast<UGHTarskInteraction*>(Classes[c]->GetDefaultObject());
		USound** Slots[] = {&Defaults->FocusSound, &Defaults->ActivateSound, &Defaults->BackSound, &Defaults->ScrollSound};
		for (int i = 0; i < 4; ++i) *Slots[i] = SavedDefaults[c][i];
	}
}

TEST_F(InterfaceSoundsTest, APageThatTwoPageObjectsShowIsHeardOnceAndActsOnce)
{
	// The solo menu's and the mission list's difficulty pages both bind to "P_Difficulty".
	Press(13);
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_Difficulty"));
	Heard();
	Press(40);
	EXPECT_EQ(Heard(), std::vector<std::string>({"Focus 3"}));
	Press(13);
	EXPECT_EQ(Heard(), std::vector<std::string>({"Activate 3"}));
	// No first map here: the one start that ran failed and says so in its box.
	EXPECT_EQ(TopPageId(), NameCrc("P_MsgBox"));
	EXPECT_TRUE(Manager()->IsMessageBoxQueued(601));
}

TEST_F(InterfaceSoundsTest, ARowUsedOnTheGameOverPageIsHeardOnce)
{
	UGHTarskInteractionSPGame* Mission = OpenMission();
	ASSERT_NE(Mission->Manager, nullptr);
	CInGameMenusManager* InGame = Mission->Manager;
	FHudPlayerDouble Player;
	InGame->Hud.Player = &Player;
	Mission->ActivateSound = Host->ActivateSound;
	auto Key = [&](INT UICode) {
		BYTE Engine = EngineKeyFor(UICode), Down = KA_Press, Up = KA_Release;
		Mission->KeyEvent(Engine, Down, 0.0f);
		Mission->KeyEvent(Engine, Up, 0.0f);
	};
	InGame->HandleEvent(MENUEVENT_MissionEnded, 0, 0);
	for (int i = 0; i < 16; ++i) Mission->Tick(0.1f);
	Key(32);
	ASSERT_TRUE(InGame->IsPageOnTop("P_MenuGameOver"));
	Heard();
	Key(13);
	EXPECT_EQ(Heard(), std::vector<std::string>({"Activate 3"})) << "the load row was used";
	EXPECT_TRUE(InGame->IsPageOnTop("P_MenuLoadGame")) << "and its page opened";
	Mission->ActivateSound = nullptr;
	Mission->DestroyMenusManagers();
	delete Mission;
}

// The front end's music: the main menu's first update starts one track of the
// interaction's list as music, once; restarting forgets it and, when asked,
// plays one again. Over many restarts every track is drawn. Without tracks or
// without the engine's audio nothing plays, and the music counts as started.
TEST_F(InterfaceSoundsTest, TheMainMenuStartsOneMenuMusicTrackOnceUntilTheMusicIsRestarted)
{
	auto* Front = dynamic_cast<CPreGameMenusManagerPC*>(Manager());
	ASSERT_NE(Front, nullptr);
	const TCHAR* Names[] = {TEXT("ThemeA"), TEXT("ThemeB"), TEXT("ThemeC")};
	for (const TCHAR* Name : Names)
		Host->MenuMusic.AddItem(static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage, FName(Name))));
	Host->RestartMenuMusic(0);
	Front->GameTypePage.bStarted = false;
	Heard();
	for (int i = 0; i < 5; ++i) Host->Tick(0.1f);
	const std::vector<std::string> First = Heard();
	ASSERT_EQ(First.size(), 1u) << "one track, once";
	EXPECT_TRUE(First[0] == "ThemeA 4" || First[0] == "ThemeB 4" || First[0] == "ThemeC 4") << First[0];
	EXPECT_TRUE(Manager()->bMenuMusicStarted);

	Host->RestartMenuMusic(0);
	EXPECT_FALSE(Manager()->bMenuMusicStarted);
	EXPECT_EQ(Heard(), std::vector<std::string>()) << "a restart that does not play stays silent";
	std::srand(20261229);
	std::set<std::string> Drawn;
	for (int i = 0; i < 200; ++i)
	{
		Host->RestartMenuMusic(1);
		Host->RestartMenuMusic(1);
		const std::vector<std::string> Played = Heard();
		ASSERT_EQ(Played.size(), 2u);
		Drawn.insert(Played.begin(), Played.end());
		Front->PlayMenuMusic();
		ASSERT_EQ(Heard(), std::vector<std::string>()) << "started, the music is not started again";
	}
	EXPECT_EQ(Drawn, (std::set<std::string>{"ThemeA 4", "ThemeB 4", "ThemeC 4"}));

	engine->Audio = nullptr;
	Host->RestartMenuMusic(1);
	engine->Audio = Audio;
	EXPECT_TRUE(Manager()->bMenuMusicStarted);
	for (int i = 0; i < 3; ++i) delete Host->MenuMusic(i);
	Host->MenuMusic.Empty();
	Host->RestartMenuMusic(1);
	EXPECT_TRUE(Manager()->bMenuMusicStarted);
	EXPECT_EQ(Heard(), std::vector<std::string>());
}

} // namespace
} // namespace menustest
