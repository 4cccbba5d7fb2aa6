/*
 * Builds a solo mission around a fresh player controller and lets derived tests press keys and
 * read back what the menus show. SetUp swaps the controller, key bindings and HUD and screen
 * players for its own, keeping the old controller and bindings. TearDown destroys the mission
 * first, then puts these back and deletes the player. A derived fixture calls the base SetUp
 * before its own work and the base TearDown after it.
 */
#pragma once
// The in-game screens' bench: a solo mission's menus over a game player
// controller, the HUD and the screens reading player doubles, and the player's
// input with the bindings the screens hear (C "Duck", W "MoveForward", A
// "StrafeLeft", Q "QuickInventory", Tab "ShowOrganiser", Escape "ShowMenu").
#include "MenusTestSupport.h"

#include "menus/InGameMenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Page.h"
#include "ui/ShapeInstances.h"

#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/InputKeys.h"
#include "engine/Input/UnInput.h"

#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/EPlayerInfo.h"

#include "core/Object/UnClass.h"

#include "HudPlayerDouble.h"
#include "ScreenPlayerDouble.h"

#include <string>
#include <vector>

namespace menustest {

// Cuts each UTF-16 unit to one char, so only ASCII text compares reliably: 0x0416 would come out
// as 0x16.
inline std::string Narrow(const std::u16string& Text) { return std::string(Text.begin(), Text.end()); }

class InGameScreensTest : public MenusFixture {
protected:
	void SetUp() override
	{
		MenusFixture::SetUp();
		Player = static_cast<AEPlayerController*>(UObject::ConstructObject(AEPlayerController::StaticClass(), GTransientPackage));
		Player->PlayerInfo = static_cast<AEPlayerInfo*>(UObject::ConstructObject(AEPlayerInfo::StaticClass(), GTransientPackage));
		Old = viewport->LocalPlayers->FindController(0);
		viewport->LocalPlayers->SetControllerWithId(0, Player, 0);
		Input = Cast<UInput>(viewport->Input);
		if (!Input)
		{
			// Made stays null when the viewport already has a UInput, which tells TearDown whether
			// the input is the fixture's to delete.
			Made = Input = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
			viewport->Input = Input;
		}
		// Saved fills in this key order, C at 0 to Escape at 5; TearDown must walk the same list.
		for (INT Key : {KeyC, KeyW, KeyA, KeyQ, KeyTab, KeyEscape}) Saved.push_back(Input->Bindings[Key]);
		Input->Bindings[KeyC] = TEXT("Duck");
		Input->Bindings[KeyW] = TEXT("MoveForward");
		Input->Bindings[KeyA] = TEXT("StrafeLeft");
		Input->Bindings[KeyQ] = TEXT("QuickInventory");
		Input->Bindings[KeyTab] = TEXT("ShowOrganiser");
		Input->Bindings[KeyEscape] = TEXT("ShowMenu");
		Mission = OpenMission();
		// A failure here returns from this SetUp only, so derived fixtures check HasFatalFailure
		// before using InGame().
		ASSERT_NE(InGame(), nullptr);
		// The managers point at members of the fixture, so the mission must go before the fixture
		// does.
		InGame()->Hud.Player = &Hud;
		InGame()->Organiser.Player = &Screen;
		InGame()->QuickInventory.Player = &Screen;
	}
	void TearDown() override
	{
		if (Mission)
		{
			Mission->DestroyMenusManagers();
			delete Mission;
		}
		INT i = 0;
		for (INT Key : {KeyC, KeyW, KeyA, KeyQ, KeyTab, KeyEscape}) Input->Bindings[Key] = Saved[i++];
		if (Made)
		{
			viewport->Input = nullptr;
			delete Made;
		}
		viewport->LocalPlayers->SetControllerWithId(0, Old, 0);
		delete Player->PlayerInfo;
		delete Player;
		MenusFixture::TearDown();
	}
	CInGameMenusManager* InGame() const { return Mission ? Mission->Manager : nullptr; }
	uint32_t Top() const
	{
		tarsk::Page* Page = InGame()->GetTopPage();
		return Page ? Page->nameId : 0;
	}
	bool Key(INT Code, BYTE Action = KA_Press)
	{
		BYTE K = static_cast<BYTE>(Code), A = Action;
		return Mission->KeyEvent(K, A, 0.0f) != 0;
	}
	// A null list gives no rows, the same as an empty one.
	std::vector<std::string> Rows(const tarsk::ListInstance* List) const
	{
		std::vector<std::string> Out;
		for (int16_t i = 0; List && i < List->GetRowCount(); ++i) Out.push_back(Narrow(std::u16string(*appListItemText(List, i))));
		return Out;
	}
	std::string TextOf(tarsk::Page* On, const char* Name) const
	{
		tarsk::Element* Element = FindChild(On, Name);
		return Element && Element->GetInstance() ? Narrow(static_cast<tarsk::TextInstance*>(Element->GetInstance())->text) : "<none>";
	}
	static constexpr INT KeyC = 'C', KeyW = 'W', KeyA = 'A', KeyQ = 'Q', KeyTab = 9, KeyEscape = KEY_Escape;
	AEPlayerController* Player = nullptr;
	UObject* Old = nullptr;
	UInput* Input = nullptr;
	UInput* Made = nullptr;
	std::vector<FString> Saved;
	FHudPlayerDouble Hud;
	FScreenPlayerDouble Screen;
	UGHTarskInteractionSPGame* Mission = nullptr;
};

} // namespace menustest
