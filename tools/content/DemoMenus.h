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
	struct FPress
	{
		INT Frame;
		BYTE Key;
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
	inline constexpr INT HeldFrames = 2;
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
		{695, DownKey},         // the mouse sensitivity
		{710, DownKey},         // the mouse inversion
		{725, EnterKey},        // switched
		{740, DownKey},         // "SAVE"
		{755, EnterKey},        // every changed page saved
	};
	inline constexpr INT Frames = 800;
}

// The key events of a road's presses, each held for MenusDemo::HeldFrames, over Frames frames.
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
