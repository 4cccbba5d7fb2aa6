#pragma once
// The menus' test bench: an engine with one client viewport and its player, a
// game tree in a temporary folder whose "Data\Tarsk\DataPC" holds the shipped
// UI packages with the content tool's font and textures, the working folder in
// its System folder (where the game runs from), and a front-end interaction
// driven with engine keys as the viewport would.
#include "BridgeTestSupport.h"
#include "CoreTestSupport.h"

#include "menus/MenuInteractions.h"
#include "menus/MenusManager.h"

#include "ui/Names.h"
#include "ui/Page.h"
#include "ui/PageStack.h"

#include "engine/Client/RenderDevice.h"
#include "engine/Input/UnInput.h"

#include <filesystem>
#include <string>
#include <vector>

// The modes a device reports (the settings need some), and every command the viewport offers it.
class UMenusModesDevice : public URenderDevice
{
	DECLARE_CLASS(UMenusModesDevice, URenderDevice, 0, MenusTest)
	static TArray<FString> Modes;
	std::vector<std::string> Commands;
	void GetDisplayModes(TArray<FString>& Out) override { Out = Modes; }
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
};

namespace menustest {

class MenusFixture : public tarsk::test::BridgeFixture {
protected:
	// Profiles and the game ini go to this test's own data folders, never the user's.
	coretest::ScopedXdgHome Home;
	void SetUp() override;
	void TearDown() override;

	// The engine key the interaction turns into that UI key code.
	static BYTE EngineKeyFor(INT Code);
	// Press and release, as the viewport hands them to its interactions.
	void Press(INT UICode);
	void KeyDown(INT UICode);
	void KeyUp(INT UICode);
	// A key of play as the viewport hands it on: first to the menus; a press
	// they leave goes to the game's default bindings, where the pause key's
	// command has the player's controller send its event to its menus. Answers
	// whether the menus took the key.
	UBOOL ViewportKey(UGHTarskInteraction* Menus, INT EngineKey, BYTE Action);
	// The command the default bindings give a key ("<none>" without one).
	static std::string DefaultBinding(const char* KeyName);

	CMenusManager* Manager() const { return Host ? Host->Manager : nullptr; }
	// The mission catalogue read again from the game tree's "Data\Maps", beside the game's common ini.
	void LoadCatalogue();
	// The front end's menus go and the mission's interaction comes, as the engine does after a map loads; the caller deletes it.
	UGHTarskInteractionSPGame* OpenMission();
	tarsk::Page* PageNamed(const char* Package, const char* Name) const;
	uint32_t TopPageId() const;
	uint32_t FocusedId() const;

	// The front end's interaction made by the fixture (unless a test sets OpenHost false first).
	bool OpenHost = true;
	UGHTarskInteractionPREGame* Host = nullptr;
	std::filesystem::path SavedFolder;
	// Texts are looked up only in a started program.
	UBOOL SavedStarted = 0;
};

} // namespace menustest
