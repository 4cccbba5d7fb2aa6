/*
 * Turns tables of timed key presses into demos and writes them to the game tree one after another.
 * appBuildMenusDemo splits each press into a press and a release event and leaves the frame layout
 * to appBuildKeyDemo. Most roads go to it straight from their table; the rebinding and soundtrack
 * roads are first joined in a local array. The frames in the tables are absolute, so nothing here
 * waits for a page: a press comes at its frame whatever the menus show.
 */
#include "DemoMenus.h"
#include "ContentTool.h"

#include "engine/Input/InputKeys.h"

// Presses may stand in any order, since appBuildKeyDemo looks through all events for each frame.
// An event at or past Frames is left out, so Frames must lie beyond the last release.
TArray<BYTE> appBuildMenusDemo(const MenusDemo::FPress* Presses, INT Count, INT Frames)
{
	TArray<FDemoKeyEvent> Events;
	for (INT i = 0; i < Count; ++i)
	{
		Events.AddItem(FDemoKeyEvent{Presses[i].Frame, Presses[i].Key, KA_Press});
		Events.AddItem(FDemoKeyEvent{Presses[i].Frame + Presses[i].Held, Presses[i].Key, KA_Release});
	}
	// An empty array has no element 0 to point at, so no presses means a null pointer and a count
	// of zero.
	return appBuildKeyDemo(Frames, Events.Num() ? &Events(0) : nullptr, Events.Num());
}

namespace
{
	// The rebinding road, then WalkKey held on the first map.
	TArray<BYTE> BuildRebindDemo(BYTE WalkKey)
	{
		using namespace MenusRebindDemo;
		constexpr INT Count = static_cast<INT>(sizeof(Road) / sizeof(Road[0]));
		MenusDemo::FPress Presses[Count + 1];
		for (INT i = 0; i < Count; ++i) Presses[i] = Road[i];
		// The walk is pressed at frame 530 and released at 650, after the road's last press at 500
		// and before the demo's end at 700.
		Presses[Count] = MenusDemo::FPress{WalkFrom, WalkKey, WalkFrames};
		return appBuildMenusDemo(Presses, Count + 1, Frames);
	}

	// The menus road, then the soundtrack's road from the main menu it ends on.
	TArray<BYTE> BuildSoundtrackDemo()
	{
		constexpr INT First = static_cast<INT>(sizeof(MenusDemo::Presses) / sizeof(MenusDemo::Presses[0]));
		constexpr INT Then = static_cast<INT>(sizeof(MenusExtrasDemo::SoundtrackRoad) / sizeof(MenusExtrasDemo::SoundtrackRoad[0]));
		MenusDemo::FPress Presses[First + Then];
		for (INT i = 0; i < First; ++i) Presses[i] = MenusDemo::Presses[i];
		// The soundtrack's frames already count from the start of the joined demo, so they are
		// copied unshifted: the menus road's last press is at 330, the first one here at 360. The
		// length is therefore SoundtrackFrames, 520, and not the menus road's 390.
		for (INT i = 0; i < Then; ++i) Presses[First + i] = MenusExtrasDemo::SoundtrackRoad[i];
		return appBuildMenusDemo(Presses, First + Then, MenusExtrasDemo::SoundtrackFrames);
	}
}

bool WriteMenusDemo(const FString& GameDir, FString& Error)
{
	constexpr INT Roads = static_cast<INT>(sizeof(MenusDemo::Presses) / sizeof(MenusDemo::Presses[0]));
	constexpr INT SaveRoads = static_cast<INT>(sizeof(MenusSaveDemo::Presses) / sizeof(MenusSaveDemo::Presses[0]));
	// The chain stops at the first file that fails, which leaves its message in Error; files
	// written before it stay.
	return appWriteDemoFile(GameDir, MenusDemo::FileName, appBuildMenusDemo(MenusDemo::Presses, Roads, MenusDemo::Frames), Error)
		&& appWriteDemoFile(GameDir, MenusSaveDemo::FileName, appBuildMenusDemo(MenusSaveDemo::Presses, SaveRoads, MenusSaveDemo::Frames), Error)
		&& appWriteDemoFile(GameDir, MenusOrganiserDemo::FileName,
		    appBuildMenusDemo(MenusOrganiserDemo::Presses, static_cast<INT>(sizeof(MenusOrganiserDemo::Presses) / sizeof(MenusOrganiserDemo::Presses[0])),
		        MenusOrganiserDemo::Frames),
		    Error)
		&& appWriteDemoFile(GameDir, MenusSettingsDemo::FileName,
		    appBuildMenusDemo(MenusSettingsDemo::Presses, static_cast<INT>(sizeof(MenusSettingsDemo::Presses) / sizeof(MenusSettingsDemo::Presses[0])),
		        MenusSettingsDemo::Frames),
		    Error)
		&& appWriteDemoFile(GameDir, MenusRebindDemo::NewKeyFileName, BuildRebindDemo(MenusRebindDemo::NewKey), Error)
		&& appWriteDemoFile(GameDir, MenusRebindDemo::OldKeyFileName, BuildRebindDemo(MenusRebindDemo::OldKey), Error)
		&& appWriteDemoFile(GameDir, MenusExtrasDemo::SoundtrackFileName, BuildSoundtrackDemo(), Error)
		&& appWriteDemoFile(GameDir, MenusExtrasDemo::TeaserFileName,
		    appBuildMenusDemo(MenusExtrasDemo::TeaserPresses, static_cast<INT>(sizeof(MenusExtrasDemo::TeaserPresses) / sizeof(MenusExtrasDemo::TeaserPresses[0])),
		        MenusExtrasDemo::Frames),
		    Error)
		&& appWriteDemoFile(GameDir, MenusExtrasDemo::TrainingFileName,
		    appBuildMenusDemo(MenusExtrasDemo::TrainingPresses,
		        static_cast<INT>(sizeof(MenusExtrasDemo::TrainingPresses) / sizeof(MenusExtrasDemo::TrainingPresses[0])), MenusExtrasDemo::Frames),
		    Error)
		&& appWriteDemoFile(GameDir, MenusExtrasDemo::SecondTrainingFileName,
		    appBuildMenusDemo(MenusExtrasDemo::SecondTrainingPresses,
		        static_cast<INT>(sizeof(MenusExtrasDemo::SecondTrainingPresses) / sizeof(MenusExtrasDemo::SecondTrainingPresses[0])),
		        MenusExtrasDemo::Frames),
		    Error);
}
