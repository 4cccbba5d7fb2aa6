// The roads through the menus as a player takes them with the keyboard. The
// first: from the main menu, single player, new game and the default
// difficulty start the campaign's first map; once it has loaded, a key takes
// the loading screen away, the pause key opens the pause page, and its last
// row, confirmed, travels back to the front end, where the demo ends. The
// second saves the first map from the pause page, goes back to the front end
// and loads the save from the solo menu's load page. The third opens the
// organiser in the first map, its goals and back, closes it, and taps the
// quick inventory's key.
#pragma once

#include "DemoWriter.h"

namespace MenusDemo
{
	inline constexpr const TCHAR* FileName = TEXT("MenusRoad.dem");
	inline constexpr BYTE EnterKey = 13;
	inline constexpr BYTE UpKey = 38;
	inline constexpr BYTE LeftKey = 37;
	// A time demo's Escape ends the program, so the road pauses with a second key the
	// player binds to the pause command ("P=ShowMenu" in the user ini of the test that plays it).
	inline constexpr BYTE PauseKey = 'P';
	inline constexpr INT HeldFrames = 2;
	struct FPress
	{
		INT Frame;
		BYTE Key;
		INT Held = HeldFrames;
	};
	// Two thirds of a second apart, and longer where a map loads, so that each page is up
	// before its key comes.
	inline constexpr FPress Presses[] = {
		{45, EnterKey},   // "SINGLE PLAYER": the solo menu, on "NEW GAME" for a new profile
		{65, EnterKey},   // "NEW GAME": the difficulty page, on "NORMAL"
		{85, EnterKey},   // the campaign starts: the first map loads behind the loading screen
		{150, EnterKey},  // the loading screen, done, goes at a key
		{175, PauseKey},  // the pause page, on "SAVE GAME"
		{195, UpKey},     // round to its last row, "QUIT TO THE MAIN MENU"
		{215, EnterKey},  // the question whether to leave the mission
		{235, LeftKey},   // its "YES"
		{255, EnterKey},  // back to the front end
		{330, EnterKey},  // its loading screen goes at a key
	};
	inline constexpr INT Frames = 390;
}

namespace MenusSaveDemo
{
	inline constexpr const TCHAR* FileName = TEXT("MenusSave.dem");
	inline constexpr BYTE DownKey = 40;
	using MenusDemo::EnterKey;
	using MenusDemo::LeftKey;
	using MenusDemo::PauseKey;
	using MenusDemo::UpKey;
	using MenusDemo::FPress;
	inline constexpr FPress Presses[] = {
		{45, EnterKey},   // "SINGLE PLAYER": the solo menu, on "NEW GAME" for a new profile
		{65, EnterKey},   // "NEW GAME": the difficulty page, on "NORMAL"
		{85, EnterKey},   // the campaign starts: the first map loads behind the loading screen
		{150, EnterKey},  // the loading screen, done, goes at a key
		{175, PauseKey},  // the pause page, on "SAVE GAME"
		{195, EnterKey},  // the save page, its name the map's
		{215, EnterKey},  // saved under that name: the pause page closes and the game goes on
		{245, PauseKey},  // the pause page again
		{265, UpKey},     // round to its last row, "QUIT TO THE MAIN MENU"
		{285, EnterKey},  // the question whether to leave the mission
		{305, LeftKey},   // its "YES"
		{325, EnterKey},  // back to the front end
		{400, EnterKey},  // its loading screen goes at a key
		{430, EnterKey},  // "SINGLE PLAYER": the solo menu, on "CONTINUE" now that a save exists
		{450, DownKey},   // "LOAD GAME"
		{470, EnterKey},  // the load page, on the save
		{490, EnterKey},  // the save loads onto its map
		{570, EnterKey},  // its loading screen goes at a key
	};
	inline constexpr INT Frames = 630;
}

// The settings road: from the main menu into the settings, one value changed on each page with the
// keyboard alone (the brightness, the trilinear filtering, the voice sensitivity, the joystick switch
// and the mouse inversion), each page left for the next while its changes wait, and all of them saved
// from the keyboard page. Played twice, the second run steps every value on
// from where the first left it.
namespace MenusSettingsDemo
{
	inline constexpr const TCHAR* FileName = TEXT("MenusSettings.dem");
	inline constexpr BYTE RightKey = 39;
	inline constexpr BYTE EndKey = 35;
	using MenusDemo::EnterKey;
	using MenusDemo::FPress;
	using MenusDemo::UpKey;
	using MenusSaveDemo::DownKey;
	inline constexpr FPress Presses[] = {
		{45, EnterKey},         // "SINGLE PLAYER": the solo menu, on "NEW GAME" for a new profile
		{65, DownKey},          // "TRAINING VIDEOS"
		{80, DownKey},          // "SETTINGS"
		{95, EnterKey},         // the display page, on its "DISPLAY" tab
		{110, DownKey},         // "ADVANCED"
		{125, DownKey},         // the brightness
		{140, RightKey},        // one step brighter
		{155, UpKey},           // "ADVANCED"
		{170, EnterKey},        // the advanced display page, on its "DISPLAY" tab
		{185, DownKey},         // "SHADER OPTIONS"
		// The drop-downs below: the game's device offers a single antialiasing mode, whose
		// drop-down is disabled and passed over, so the fifth key down is on the switches.
		{200, DownKey},         // the shader
		{215, DownKey},         // the texture filtering
		{230, DownKey},         // the shadow quality
		{245, DownKey},         // the specular lighting
		{260, DownKey},         // the trilinear filtering
		{275, EnterKey},        // switched
		{290, UpKey},           // the specular lighting
		{305, UpKey},           // the shadow quality
		{320, UpKey},           // the texture filtering
		{335, UpKey},           // the shader
		{350, UpKey},           // "SHADER OPTIONS"
		{365, UpKey},           // the "DISPLAY" tab
		{380, RightKey},        // "SOUNDS"
		{395, EnterKey},        // the sound page, on its "DISPLAY" tab
		{410, DownKey},         // the voice sensitivity
		{425, RightKey},        // one step up
		{440, UpKey},           // the "DISPLAY" tab
		{455, RightKey},        // "SOUNDS"
		{470, RightKey},        // "CONTROLS"
		{485, EnterKey},        // the keyboard page, on its "DISPLAY" tab
		{500, RightKey},        // "SOUNDS"
		{515, RightKey},        // "CONTROLS"
		{530, DownKey},         // "JOYSTICK"
		{545, EnterKey},        // the joystick page, on its "DISPLAY" tab
		{560, DownKey},         // the joystick switch
		{575, EnterKey},        // switched
		{590, UpKey},           // the "DISPLAY" tab
		{605, RightKey},        // "SOUNDS"
		{620, RightKey},        // "CONTROLS"
		{635, EnterKey},        // back to the keyboard page, on its "DISPLAY" tab
		{650, RightKey},        // "SOUNDS"
		{665, RightKey},        // "CONTROLS"
		{680, DownKey},         // "JOYSTICK"
		{695, DownKey},         // the key cells
		{710, EndKey},          // their last row
		{725, DownKey},         // the mouse sensitivity
		{740, DownKey},         // the mouse inversion
		{755, EnterKey},        // switched
		{770, DownKey},         // "SAVE"
		{785, EnterKey},        // every changed page saved
	};
	inline constexpr INT Frames = 830;
}

// The rebinding road: from the main menu to the keyboard page, the forward move's first key rebound
// to NewKey with the keyboard alone, saved, and back to the solo menu, whose new game starts the first
// map; there the player holds a key for two seconds. Written twice, once holding the new key and once
// the old one, the same road else. A new profile's bindings give the forward move the up arrow first
// and W second, so the road rebinds the up arrow and leaves W as it was.
namespace MenusRebindDemo
{
	inline constexpr const TCHAR* NewKeyFileName = TEXT("MenusRebindNewKey.dem");
	inline constexpr const TCHAR* OldKeyFileName = TEXT("MenusRebindOldKey.dem");
	inline constexpr BYTE NewKey = 'I';
	inline constexpr BYTE OldKey = MenusDemo::UpKey;
	inline constexpr BYTE HomeKey = 36;
	using MenusDemo::EnterKey;
	using MenusDemo::FPress;
	using MenusSaveDemo::DownKey;
	using MenusSettingsDemo::EndKey;
	using MenusSettingsDemo::RightKey;
	inline constexpr FPress Road[] = {
		{45, EnterKey},         // "SINGLE PLAYER": the solo menu, on "NEW GAME" for a new profile
		{65, DownKey},          // "TRAINING VIDEOS"
		{80, DownKey},          // "SETTINGS"
		{95, EnterKey},         // the display page, on its "DISPLAY" tab
		{110, RightKey},        // "SOUNDS"
		{125, RightKey},        // "CONTROLS"
		{140, EnterKey},        // the keyboard page, on its "DISPLAY" tab
		{155, RightKey},        // "SOUNDS"
		{170, RightKey},        // "CONTROLS"
		{185, DownKey},         // "JOYSTICK"
		{200, DownKey},         // the key cells
		{215, DownKey},         // the forward move's keys, its first column
		{230, EnterKey},        // the prompt: press a key
		{250, NewKey},          // bound to the forward move in place of the old key
		{270, EndKey},          // the key cells' last row
		{285, DownKey},         // the mouse sensitivity
		{300, DownKey},         // the mouse inversion
		{315, DownKey},         // "SAVE"
		{330, EnterKey},        // saved
		{345, RightKey},        // "RESET"
		{360, RightKey},        // "BACK"
		{375, EnterKey},        // back to the solo menu
		{395, HomeKey},         // its first row, "NEW GAME"
		{415, EnterKey},        // the difficulty page, on "NORMAL"
		{435, EnterKey},        // the campaign starts: the first map loads behind the loading screen
		{500, EnterKey},        // the loading screen, done, goes at a key
	};
	inline constexpr INT WalkFrom = 530;
	inline constexpr INT WalkFrames = 120;
	inline constexpr INT Frames = 700;
}

// The key events of a road's presses, each held for its frames, over Frames frames.
TArray<BYTE> appBuildMenusDemo(const MenusDemo::FPress* Presses, INT Count, INT Frames);

namespace MenusOrganiserDemo
{
	inline constexpr const TCHAR* FileName = TEXT("MenusOrganiser.dem");
	// The keys the default bindings give the organiser, its way back and the quick inventory.
	inline constexpr BYTE OrganiserKey = 9;
	inline constexpr BYTE DuckKey = 'C';
	inline constexpr BYTE QuickInventoryKey = 'Q';
	using MenusDemo::EnterKey;
	using MenusDemo::FPress;
	inline constexpr FPress Presses[] = {
		{45, EnterKey},          // "SINGLE PLAYER": the solo menu, on "NEW GAME" for a new profile
		{65, EnterKey},          // "NEW GAME": the difficulty page, on "NORMAL"
		{85, EnterKey},          // the campaign starts: the first map loads behind the loading screen
		{150, EnterKey},         // the loading screen, done, goes at a key
		{175, OrganiserKey},     // the organiser, on "GOALS"
		{195, EnterKey},         // the mission's goals
		{215, DuckKey},          // back to the organiser's menu
		{235, OrganiserKey},     // back to the game
		{255, QuickInventoryKey}, // a tap on the quick inventory: the item held before comes back
	};
	inline constexpr INT Frames = 300;
}

// The extras' roads, each from the main menu with the keyboard alone. The soundtrack's: the menus road
// first, whose new game unlocks the first mission, then the solo menu's extras, the soundtrack and its
// first song played. The teaser's: the extras' last row. The training videos': the list's first video,
// and its second.
namespace MenusExtrasDemo
{
	inline constexpr const TCHAR* SoundtrackFileName = TEXT("MenusSoundtrack.dem");
	inline constexpr const TCHAR* TeaserFileName = TEXT("MenusTeaser.dem");
	inline constexpr const TCHAR* TrainingFileName = TEXT("MenusTraining.dem");
	inline constexpr const TCHAR* SecondTrainingFileName = TEXT("MenusTrainingSecond.dem");
	using MenusDemo::EnterKey;
	using MenusDemo::FPress;
	using MenusSaveDemo::DownKey;
	using MenusSettingsDemo::EndKey;
	// After the menus road, back on the main menu.
	inline constexpr FPress SoundtrackRoad[] = {
		{360, EnterKey},        // "SINGLE PLAYER": the solo menu
		{380, EndKey},          // its last row, "EXTRAS"
		{400, EnterKey},        // the extras, on "SOUNDTRACK"
		{420, EnterKey},        // the soundtrack, on the first map's song, unlocked by the new game
		{440, EnterKey},        // the song plays as the music
	};
	inline constexpr INT SoundtrackFrames = 520;
	inline constexpr FPress TeaserPresses[] = {
		{45, EnterKey},         // "SINGLE PLAYER": the solo menu, on "NEW GAME" for a new profile
		{65, EndKey},           // its last row, "EXTRAS"
		{85, EnterKey},         // the extras, on "SOUNDTRACK"
		{100, DownKey},         // "THE COMPOSER"
		{115, DownKey},         // "TEASER"
		{130, EnterKey},        // the teaser over the whole page
	};
	inline constexpr FPress TrainingPresses[] = {
		{45, EnterKey},         // "SINGLE PLAYER": the solo menu, on "NEW GAME" for a new profile
		{65, DownKey},          // "TRAINING VIDEOS"
		{80, EnterKey},         // the list of the training videos, on the first
		{100, EnterKey},        // the first video plays on the player page
	};
	inline constexpr FPress SecondTrainingPresses[] = {
		{45, EnterKey},         // "SINGLE PLAYER": the solo menu, on "NEW GAME" for a new profile
		{65, DownKey},          // "TRAINING VIDEOS"
		{80, EnterKey},         // the list of the training videos, on the first
		{100, DownKey},         // the second
		{115, EnterKey},        // which plays on the player page
	};
	inline constexpr INT Frames = 190;
}
