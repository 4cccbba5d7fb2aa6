// What the menus hand the game's player controller: the menu hold, the input
// lock that keeps typed keys from the key bindings, the key pad's flag, the
// HUD's hide flags, and a partner's controller that keeps no profile here and
// whose pages act on nothing.
#include "MenusTestSupport.h"

#include "menus/GameOverPage.h"
#include "menus/InGameMenusManager.h"
#include "menus/PawnHudPlayer.h"

#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnViewport.h"
#include "engine/Game/SaveGameManager.h"
#include "engine/Client/UnClient.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/GameEngine.h"
#include "engine/Level/LevelInfo.h"

#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/EPlayerInfo.h"
#include "game/Pawns/RemoteViewDevice.h"
#include "gameplay/Inventory/EThrownAmmo.h"

#include "engine/Level/Level.h"

#include "core/Object/UnClass.h"
#include "platform/win32/Win32Layer.h"

#include <set>

namespace menustest {
namespace {

// Puts a controller made here into the viewport's player list under the number the manager uses,
// so that the manager finds it as its player. Tests then drive the manager, or a mission opened
// for the test, and read the result from the controller's own fields.
class PlayerFlagsTest : public MenusFixture {
protected:
	void SetUp() override
	{
		MenusFixture::SetUp();
		// ControllerClass is virtual and is called here rather than in a constructor, so a derived
		// fixture's choice of class takes effect.
		Player = static_cast<AEPlayerController*>(UObject::ConstructObject(ControllerClass(), GTransientPackage));
		Player->PlayerInfo = static_cast<AEPlayerInfo*>(UObject::ConstructObject(AEPlayerInfo::StaticClass(), GTransientPackage));
		Id = Manager()->PlayerIndex;
		// The controller already listed is read before the next line replaces it; TearDown puts it
		// back.
		Old = viewport->LocalPlayers->FindController(Id);
		viewport->LocalPlayers->SetControllerWithId(0, Player, Id);
	}
	void TearDown() override
	{
		// The mission goes first, while the controller its manager works with is still listed and
		// alive. A test that deletes its own mission must set the pointer to null, or it would be
		// deleted twice.
		if (Mission)
		{
			Mission->DestroyMenusManagers();
			delete Mission;
		}
		// The old entry returns before the controller is deleted, so the list never holds a dead
		// pointer.
		viewport->LocalPlayers->SetControllerWithId(0, Old, Id);
		// The player info is reached through the controller and so has to go before it.
		delete Player->PlayerInfo;
		delete Player;
		MenusFixture::TearDown();
	}

	virtual UClass* ControllerClass() const { return AEPlayerController::StaticClass(); }

	AEPlayerController* Player = nullptr;
	UObject* Old = nullptr;
	BYTE Id = 0;
	UGHTarskInteractionSPGame* Mission = nullptr;
};

TEST_F(PlayerFlagsTest, TheMenuHoldAndTheInputLockAreTwoBitsOfTheController)
{
	EXPECT_EQ(Manager()->GetGamePlayer(), Player);
	EXPECT_TRUE(Manager()->PlayerAcceptsInput()) << "a new controller takes its key bindings";
	// Each step sets both switches, and the order passes through hold alone, both, lock alone and
	// neither. Only the lock touches bAcceptInput: with the hold alone it stays 1.
	const struct { bool Hold, Lock; DWORD Flags; BYTE Accept; } Steps[] = {
	    {true, false, PMENU_MenuHold, 1},
	    {true, true, PMENU_MenuHold | PMENU_InputLocked, 0},
	    {false, true, PMENU_InputLocked, 0},
	    {false, false, 0, 1},
	};
	// The preset bit is expected after every step: with the lock alone the flags must read
	// PMENU_InputLocked | 0x200, so the setters may change only their own bits.
	Player->MenuFlags = 0x200; // the game's own bit stays as it is
	for (const auto& S : Steps)
	{
		Manager()->SetPlayerMenuFlag(S.Hold);
		Manager()->SetPlayerInputLocked(S.Lock);
		EXPECT_EQ(Player->MenuFlags, S.Flags | 0x200u) << S.Hold << S.Lock;
		EXPECT_EQ(Player->bAcceptInput, S.Accept);
		EXPECT_EQ(Manager()->IsPlayerInputLocked(), S.Lock);
		EXPECT_EQ(Manager()->PlayerAcceptsInput(), !S.Lock);
	}

	// With no controller listed the lock has nowhere to be kept: setting it does nothing and the
	// questions answer as for an unlocked player.
	viewport->LocalPlayers->SetControllerWithId(0, nullptr, Id);
	Manager()->SetPlayerInputLocked(true);
	EXPECT_FALSE(Manager()->IsPlayerInputLocked()) << "without a controller nothing is locked";
	EXPECT_TRUE(Manager()->PlayerAcceptsInput());
	EXPECT_EQ(Manager()->GetGamePlayer(), nullptr);
}

TEST_F(PlayerFlagsTest, ALockedPlayersKeyPressesReachNoKeyBindingButTheirReleasesDo)
{
	Mission = OpenMission();
	ASSERT_NE(Mission->Manager, nullptr);
	ASSERT_NE(Mission->Manager->GetTopPage(), nullptr) << "the HUD is open in play";
	// A letter key that nothing binds.
	BYTE Key = 'Q';
	BYTE Press = KA_Press, Release = KA_Release;
	// The return value of KeyEvent tells who gets the key: true keeps it in the menus, false
	// passes it on to the bindings.
	EXPECT_FALSE(Mission->KeyEvent(Key, Press, 0.0f)) << "unlocked, the key goes on to the bindings";
	Mission->KeyEvent(Key, Release, 0.0f);

	// A key can go down before the lock and come up after it. If the release were kept as well,
	// its binding would go on counting the key as held.
	Mission->Manager->SetPlayerInputLocked(true);
	EXPECT_TRUE(Mission->KeyEvent(Key, Press, 0.0f)) << "the menus keep the press";
	EXPECT_FALSE(Mission->KeyEvent(Key, Release, 0.0f)) << "a held key is still let go";

}

TEST_F(PlayerFlagsTest, ACoopViewportKeepsTheLockedPlayersPressesFromHisBindingsToo)
{
	// The viewport's actor is replaced for this test and has to be put back at the end, since the
	// controller it is set to is deleted in TearDown.
	UObject* SavedActor = viewport->Actor;
	// The co-operative interaction numbers its players from 1.
	viewport->LocalPlayers->SetControllerWithId(0, Player, 1);
	viewport->Actor = Player;
	// The managers of the fixture's own host are taken down before the co-operative interaction
	// creates its own on the same viewport.
	Host->DestroyMenusManagers();
	auto* Coop = static_cast<UGHTarskInteractionMPGame*>(UObject::ConstructObject(UGHTarskInteractionMPGame::StaticClass(), GTransientPackage));
	Coop->Viewport = viewport;
	// The controller is listed and the viewport is set before the managers are created, so the new
	// manager has a player to lock.
	ASSERT_TRUE(Coop->CreateMenusManagers(engine));
	ASSERT_NE(Coop->MenusManager, nullptr);
	CMenusManager* Own = static_cast<CMenusManager*>(Coop->MenusManager);
	BYTE Key = 'Q', Press = KA_Press, Release = KA_Release;
	EXPECT_FALSE(Coop->KeyEvent(Key, Press, 0.0f));
	Own->SetPlayerInputLocked(true);
	EXPECT_TRUE(Coop->KeyEvent(Key, Press, 0.0f));
	EXPECT_FALSE(Coop->KeyEvent(Key, Release, 0.0f));
	// The managers are destroyed before the interaction that made them is deleted.
	Coop->DestroyMenusManagers();
	delete Coop;
	viewport->Actor = SavedActor;
}

TEST_F(PlayerFlagsTest, WithItsMenuMouseBitTheControllerFindsTheCursorInViewportPixels)
{
	// The height belongs to the shared viewport, so it is kept here and restored on the last line.
	const INT SavedHeight = viewport->SizeY;
	viewport->SizeY = 960; // twice the UI screen's 480
	Manager()->SetCursorPosition(100, 200);
	EXPECT_EQ(Player->MenuMouseX, 0.f) << "without the bit the controller is not told";
	Player->MenuFlags = PMENU_MenuMouse;
	// At 960 high the factor is 960 / 480 = 2, so (100, 200) becomes (200, 400). A position off
	// the screen is held to its edges: 9000 ends at 2 x 640 = 1280 and -3 at 0.
	const struct { INT X, Y; FLOAT WantX, WantY; } Cases[] = {{100, 200, 200.f, 400.f}, {9000, -3, 1280.f, 0.f}};
	for (const auto& C : Cases)
	{
		Manager()->SetCursorPosition(C.X, C.Y);
		EXPECT_FLOAT_EQ(Player->MenuMouseX, C.WantX) << C.X;
		EXPECT_FLOAT_EQ(Player->MenuMouseY, C.WantY) << C.Y;
	}
	// A height of 0 taken as it is would put every position at 0; counted as 480 it gives a factor
	// of 1, and 240 stays 240.
	viewport->SizeY = 0;
	Manager()->SetCursorPosition(320, 240);
	EXPECT_FLOAT_EQ(Player->MenuMouseY, 240.f) << "a viewport without a size counts as 480 high";
	viewport->SizeY = SavedHeight;
}

TEST_F(PlayerFlagsTest, ALoadedGameGivesThePlayerBackHisInput)
{
	Mission = OpenMission();
	ASSERT_NE(Mission->Manager, nullptr);
	// The bits are written straight to the controller, so that the level change finds all four of
	// them on, together with the refused input that goes with the lock.
	Player->MenuFlags = PMENU_MenuHold | PMENU_InputLocked | PMENU_MenuMouse | PMENU_ClearedOnLoad;
	Player->bAcceptInput = 0;
	Mission->Manager->OnPostLevelChange();
	EXPECT_EQ(Player->MenuFlags, DWORD(PMENU_MenuMouse)) << "only the menu-mouse bit stays";
	// The lock bit and bAcceptInput belong together: clearing only the bit would leave a player
	// who is not locked and still takes no keys.
	EXPECT_EQ(Player->bAcceptInput, 1);
}

TEST_F(PlayerFlagsTest, TheKeyPadsFlagIsOnWhileItsPageIsOpen)
{
	Mission = OpenMission();
	CInGameMenusManager* InGame = Mission->Manager;
	ASSERT_NE(InGame, nullptr);
	EXPECT_EQ(Player->KeyPadOpenFlag, 0);
	// The second argument opens the pad with 1 and closes it with 0; the controller's flag has to
	// follow both ways.
	InGame->HandleEvent(MENUEVENT_KeyPad, 1, 0);
	ASSERT_TRUE(InGame->IsPageOnTop("P_KeyPad"));
	EXPECT_EQ(Player->KeyPadOpenFlag, 1) << "the game takes the clicks on the pad";
	InGame->HandleEvent(MENUEVENT_KeyPad, 0, 0);
	EXPECT_EQ(Player->KeyPadOpenFlag, 0);
	// The pad is opened again so that the level change, and not the closing event, is what clears
	// the flag this time.
	InGame->HandleEvent(MENUEVENT_KeyPad, 1, 0);
	InGame->OnPostLevelChange();
	EXPECT_EQ(Player->KeyPadOpenFlag, 0) << "a level change closes the pad and its flag";
}

TEST_F(PlayerFlagsTest, EitherOfTheControllersTwoHideFlagsSuppressesTheHud)
{
	FPawnHudPlayer Hud(Manager());
	// All four combinations are tried: either byte alone is enough, and only two zeros leave the
	// HUD showing.
	const struct { BYTE A, B; bool Suppressed; } Cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {1, 1, true}};
	for (const auto& C : Cases)
	{
		Player->HudSuppressFlags[0] = C.A;
		Player->HudSuppressFlags[1] = C.B;
		EXPECT_EQ(Hud.IsHudSuppressed(), C.Suppressed) << int(C.A) << int(C.B);
	}
	viewport->LocalPlayers->SetControllerWithId(0, nullptr, Id);
	EXPECT_FALSE(Hud.IsHudSuppressed()) << "no controller hides nothing";
}

TEST_F(PlayerFlagsTest, TheCameraScreenReadsTheStickyCameraAtTheGadgetsIndexAndMarksItsLink)
{
	FPawnHudPlayer Hud(Manager());
	auto* Camera = static_cast<AEStickyCamera*>(UObject::ConstructObject(AEStickyCamera::StaticClass(), GTransientPackage));
	// The list gets an empty slot at 0, an object of another class at 1 and the real camera at 2,
	// so the lookup has to check the entry as well as the index.
	Player->StickyCameras.AddItem(nullptr);
	Player->StickyCameras.AddItem(Player);
	Player->StickyCameras.AddItem(Camera);
	// -1 and -7 lie below the list and 3 is just past its end; these must be refused without
	// reading an entry. Only index 2 gives a camera.
	const struct { INT Index; bool bCamera; } Cases[] = {{-1, false}, {0, false}, {1, false}, {2, true}, {3, false}, {-7, false}};
	for (const auto& C : Cases)
	{
		Player->CurrentStickyCamera = C.Index;
		FHudStickyCamera Seen;
		EXPECT_EQ(Hud.GetStickyCamera(Seen), C.bCamera) << C.Index;
	}
	Player->CurrentStickyCamera = 2;
	// The flag is set before the camera is read, and it must still be there after the link bit
	// below is switched on and off.
	Camera->CameraFlags = SCAM_OddPlacement;
	FHudStickyCamera Seen;
	ASSERT_TRUE(Hud.GetStickyCamera(Seen));
	EXPECT_TRUE(Seen.bNoSignal) << "a camera placed where it sees nothing sends nothing";
	EXPECT_FALSE(Seen.bPartner);
	// Marking the link may change only its own bit, since the other bits of the same word describe
	// how the camera was placed.
	Hud.SetStickyCameraLinkIdle(true);
	EXPECT_EQ(Camera->CameraFlags, DWORD(SCAM_OddPlacement | SCAM_LinkIdle));
	Hud.SetStickyCameraLinkIdle(false);
	EXPECT_EQ(Camera->CameraFlags, DWORD(SCAM_OddPlacement));
	// The list holds the controller itself and the index still points at the camera, so both are
	// reset before TearDown.
	Player->StickyCameras.Empty();
	Player->CurrentStickyCamera = -1;
}

// The remote-view screen tells the recording that script marks on the device,
// and the scope's distance is how far from the controller its aim rests, only
// while the controller marks its aim valid on a target, gun in hand or not.
TEST_F(PlayerFlagsTest, TheRemoteViewTellsItsRecordingAndTheScopeHowFarTheAimRests)
{
	FPawnHudPlayer Hud(Manager());
	FHudRemoteView View;
	EXPECT_FALSE(Hud.GetRemoteView(View)) << "no device, nothing to show";
	auto* Device = static_cast<UERVD*>(UObject::ConstructObject(UERVD::StaticClass(), GTransientPackage));
	Player->RVD = Device;
	// 0x6 sets the neighbouring bits without bit 0 and must not count as recording, while 0x7 has
	// them all and must: bit 0 alone decides.
	for (DWORD Flags : {0x0u, 0x1u, 0x6u, 0x7u})
	{
		Device->RecordFlags = Flags;
		ASSERT_TRUE(Hud.GetRemoteView(View));
		EXPECT_EQ(View.bRecording, (Flags & 0x1u) != 0) << Flags;
	}
	// The controller lets go of the device before it is deleted.
	Player->RVD = nullptr;
	delete Device;

	auto* Target = static_cast<AActor*>(UObject::ConstructObject(AActor::StaticClass(), GTransientPackage));
	const FVector SavedLocation = Player->Location;
	Player->Location = FVector(100.f, 0.f, 0.f);
	// From (100, 0, 0) to (100, 300, 400) the distance is the root of 300 x 300 + 400 x 400, which
	// is 500. The aim counts only with bit 0 set and a target present. A distance of 0 can be a
	// real aim, as in the fourth case, so bHasAimTarget has to be asked and not the distance.
	const struct { DWORD Flags; AActor* Aimed; FVector Point; bool bWant; FLOAT Distance; } Cases[] = {
		{0x0, Target, FVector(100.f, 300.f, 400.f), false, 0.f},
		{0x1, nullptr, FVector(100.f, 300.f, 400.f), false, 0.f},
		{0x1, Target, FVector(100.f, 300.f, 400.f), true, 500.f},
		{0x3, Target, FVector(100.f, 0.f, 0.f), true, 0.f},
		{0x2, Target, FVector(100.f, 300.f, 400.f), false, 0.f},
	};
	for (const auto& C : Cases)
	{
		Player->AimFlags = C.Flags;
		Player->AimTarget = C.Aimed;
		Player->AimPoint = C.Point;
		// A fresh record for each case, so that an aim found in one cannot show up in the next.
		FHudScope Scope;
		Hud.GetScope(Scope);
		EXPECT_FALSE(Scope.bMainGun);
		EXPECT_EQ(Scope.bHasAimTarget, C.bWant) << C.Flags << " " << (C.Aimed != nullptr);
		EXPECT_NEAR(Scope.AimDistance, C.Distance, 1e-3f) << C.Flags;
	}
	// The aim is cleared before its target is deleted, so the controller keeps no pointer to it.
	Player->AimFlags = 0;
	Player->AimTarget = nullptr;
	Player->Location = SavedLocation;
	delete Target;
}

TEST_F(PlayerFlagsTest, ThePartnersControllerSelectsNoProfile)
{
	// The profile exists, so the refusal below can only come from the partner bit.
	ASSERT_TRUE(Manager()->SaveGames().CreateProfile(TEXT("ALPHA")));
	Player->bRemotePartner = 1;
	Player->PlayerInfo->PlayerName = TEXT("PARTNER");
	EXPECT_FALSE(Manager()->SelectProfile(FString(TEXT("ALPHA"))));
	EXPECT_FALSE(Manager()->HasProfile()) << "the partner's profile is his own station's";
	EXPECT_NE(Player->PlayerInfo->PlayerName, FString(TEXT("ALPHA")));
	// The same call works as soon as the bit is off: the refusal is decided at each call and
	// nothing of it is remembered.
	Player->bRemotePartner = 0;
	EXPECT_TRUE(Manager()->SelectProfile(FString(TEXT("ALPHA"))));
	EXPECT_EQ(Player->PlayerInfo->PlayerName, FString(TEXT("ALPHA")));
}

TEST_F(PlayerFlagsTest, OnlyThePartnersControllerInANetworkedCoopGameKeepsNoProfileRecord)
{
	ASSERT_TRUE(Manager()->SaveGames().CreateProfile(TEXT("ALPHA")));
	// The record is missing only when all three hold at once: co-operative, networked and the
	// partner's controller. Taking any one of them away, as the next three cases do, brings it
	// back.
	const struct { UBOOL Coop, Network; BYTE Partner; bool Record; } Cases[] = {
	    {1, 1, 1, false}, // his profile is his own station's
	    {1, 0, 1, true},  // split screen
	    {0, 1, 1, true},
	    {1, 1, 0, true},  // this station's own player
	    {0, 0, 0, true},
	};
	for (const auto& C : Cases)
	{
		// The session and the partner bit are set before the mission opens, because the manager
		// settles whether it has a record when it is made; clearing the bit later does not change
		// that.
		engine->CoopSession = C.Coop;
		engine->NetworkSession = C.Network;
		Player->bRemotePartner = C.Partner;
		Mission = OpenMission();
		ASSERT_NE(Mission->Manager, nullptr);
		CMenusManager* Made = Mission->Manager;
		EXPECT_EQ(Made->HasProfileRecord(), C.Record) << C.Coop << C.Network << int(C.Partner);
		// Even once the controller is no longer the partner's, a manager without a record keeps no profile.
		Player->bRemotePartner = 0;
		// Selecting, having and saving a profile all follow the record: a manager without one
		// answers false to each, even for a profile that exists.
		EXPECT_EQ(Made->SelectProfile(FString(TEXT("ALPHA"))), C.Record) << C.Coop << C.Network << int(C.Partner);
		EXPECT_EQ(Made->HasProfile(), C.Record);
		EXPECT_EQ(Made->SaveProfile(), C.Record);
		Mission->DestroyMenusManagers();
		delete Mission;
		// TearDown deletes the mission if the pointer is set, so it is cleared once the mission is
		// gone.
		Mission = nullptr;
	}
	// The engine is shared with other tests, so its session flags go back to none.
	engine->CoopSession = engine->NetworkSession = 0;
}

namespace {
// The session's records of this station's player and of his partner.
class FNamingBridge : public FEngineNetworkBridge
{
public:
	bool HasRecords = true;
	// Without records the name is left untouched and 0 is returned, which the caller must take as
	// having no session name yet. Otherwise Remote chooses between the partner's name and this
	// station's.
	UBOOL GetSessionPlayerName(UBOOL Remote, FString& Name) override
	{
		if (!HasRecords) return 0;
		Name = Remote ? TEXT("Wren") : TEXT("Kestrel");
		return 1;
	}
};
} // namespace

TEST_F(PlayerFlagsTest, InANetworkedCoopGameThePlayerIsNamedByTheSessionsRecordOfHim)
{
	ASSERT_TRUE(Manager()->SaveGames().CreateProfile(TEXT("ALPHA")));
	FNamingBridge Bridge;
	// The bridge the program installed comes back after the test: later tests go through it.
	FEngineNetworkBridge* const Installed = appEngineServices().Network;
	// The bridge is a local object; the installed one has to be back before the function ends.
	appSetNetworkBridge(&Bridge);
	// The session's name wins over the profile's only in a networked game that has a record. The
	// second case selects ALPHA and still ends as Wren, since the controller is the partner's by
	// the time the name is updated.
	const struct { UBOOL Network; BYTE Partner; bool Records; const TCHAR* Name; } Cases[] = {
	    {1, 0, true, TEXT("Kestrel")},
	    {1, 1, true, TEXT("Wren")},
	    {1, 0, false, TEXT("ALPHA")}, // no session record yet
	    {0, 0, true, TEXT("ALPHA")},  // split screen has no session
	};
	engine->CoopSession = 1;
	for (const auto& C : Cases)
	{
		engine->NetworkSession = C.Network;
		Bridge.HasRecords = C.Records;
		// A partner's controller is refused a profile, so the bit is off while ALPHA is selected
		// and set only afterwards, before the name is worked out.
		Player->bRemotePartner = 0;
		Mission = OpenMission();
		ASSERT_TRUE(Mission->Manager->SelectProfile(FString(TEXT("ALPHA"))));
		Player->bRemotePartner = C.Partner;
		// The name is both returned and written to the player info, and the two must agree.
		EXPECT_EQ(Mission->Manager->UpdatePlayerName(), FString(C.Name));
		EXPECT_EQ(Player->PlayerInfo->PlayerName, FString(C.Name)) << C.Network << int(C.Partner) << C.Records;
		Mission->DestroyMenusManagers();
		delete Mission;
		Mission = nullptr;
	}
	engine->CoopSession = engine->NetworkSession = 0;
	// Leaving the local bridge installed would have later calls go through a destroyed object.
	appSetNetworkBridge(Installed);
}

TEST_F(PlayerFlagsTest, TheClientsFirstOptionBitGoesToTheControllerWithEachProfile)
{
	ASSERT_TRUE(Manager()->SaveGames().CreateProfile(TEXT("ALPHA")));
	// The controller starts with a bit of its own. The client's 0x5 has bits 0 and 2, but only bit
	// 0 crosses: 0x10 becomes 0x11.
	Player->OptionFlags = 0x10;
	client->OptionFlags = 0x5;
	ASSERT_TRUE(Manager()->SelectProfile(FString(TEXT("ALPHA"))));
	EXPECT_EQ(Player->OptionFlags, 0x11u) << "only bit 0 is the client's";
	// Bit 0 is copied and not just added: with 0x4 the client's bit is off, so 0x11 falls back to
	// 0x10.
	client->OptionFlags = 0x4;
	ASSERT_TRUE(Manager()->SelectProfile(FString(TEXT("ALPHA"))));
	EXPECT_EQ(Player->OptionFlags, 0x10u);
	// The client's bit is on again, so a hand-over would be seen as 0x11; the failed selection
	// must leave 0x10.
	client->OptionFlags = 0x1;
	EXPECT_FALSE(Manager()->SelectProfile(FString(TEXT("NOSUCH"))));
	EXPECT_EQ(Player->OptionFlags, 0x10u) << "a profile that did not load hands nothing over";
}

TEST_F(PlayerFlagsTest, ThePagesOfThePartnersControllerTakeTheirEventsWithoutActing)
{
	ASSERT_EQ(TopPageId(), tarsk::NameCrc("P_MenuGameType"));
	Player->bRemotePartner = 1;
	// The same key opens the solo page once the bit is off, which shows that the partner bit, and
	// not the page, kept the first press from acting.
	Press(13);
	EXPECT_EQ(TopPageId(), tarsk::NameCrc("P_MenuGameType")) << "the partner's station decides for him";
	Player->bRemotePartner = 0;
	Press(13);
	EXPECT_EQ(TopPageId(), tarsk::NameCrc("P_MenuSolo"));
}

// The game's controller that keeps the pause events its script is sent, and
// whose script answers yes to the questions named.
class APauseRecorder : public AEPlayerController
{
	DECLARE_CLASS(APauseRecorder, AEPlayerController, 0, MenusTest)
public:
	std::vector<std::string> Events;
	std::set<std::string> Yes;
	// Takes the place of the normal delivery and passes nothing on, so no script runs. The events
	// recorded or answered here are treated as having their number or their answer at the start of
	// the parameter block.
	void DeliverEvent(FName Event, void* Parms) override
	{
		const std::string Name = plat::ToUtf8(*Event);
		// The test is for a name that begins with PauseGame, so PauseGameNotSound is recorded too.
		// The entry is the name and its number, such as "PauseGame 1".
		if (Name.rfind("PauseGame", 0) == 0) Events.push_back(Name + " " + std::to_string(*static_cast<INT*>(Parms)));
		// Only a yes is written; for other events the block stays as the sender filled it.
		if (Yes.count(Name)) *static_cast<UBOOL*>(Parms) = 1;
	}
};
IMPLEMENT_CLASS(APauseRecorder)

// A heads-up display actor that keeps the events its script is sent.
class AHudActorRecorder : public AActor
{
	DECLARE_CLASS(AHudActorRecorder, AActor, 0, MenusTest)
public:
	std::vector<std::string> Events;
	// The parameters are ignored, so an event with any or none of them can be recorded.
	void DeliverEvent(FName Event, void*) override { Events.push_back(plat::ToUtf8(*Event)); }
};
IMPLEMENT_CLASS(AHudActorRecorder)

class PauseEventsTest : public PlayerFlagsTest {
protected:
	// The base makes the controller first, since the level info is hung on it; the mission is
	// opened last, when both are ready.
	void SetUp() override
	{
		PlayerFlagsTest::SetUp();
		Info = static_cast<ALevelInfo*>(UObject::ConstructObject(ALevelInfo::StaticClass(), GTransientPackage));
		Info->SetBegunPlay(1);
		Player->LevelInfo = Info;
		Mission = OpenMission();
		ASSERT_NE(Mission, nullptr);
		// Stops here if the mission's manager works with another controller, for then the recorder
		// would hear nothing and the tests would mean little.
		ASSERT_EQ(Mission->Manager->GetGamePlayer(), Player);
	}
	void TearDown() override
	{
		// The level info goes last: the base takes down the mission and the controller, which
		// still points to it.
		PlayerFlagsTest::TearDown();
		delete Info;
	}
	UClass* ControllerClass() const override { return APauseRecorder::StaticClass(); }
	// The cast holds because ControllerClass above makes the controller a recorder.
	APauseRecorder& Recorder() const { return *static_cast<APauseRecorder*>(Player); }
	bool Ignoring() const { return (Player->ControllerFlags & PCF_IgnoreInput) != 0; }

	ALevelInfo* Info = nullptr;
};

// Pausing holds the player's input, tells the script and stops the players;
// resuming undoes them in the other order; a pause page forced shut or closed
// by the game gives the input back, and only a resume tells the script.
TEST_F(PauseEventsTest, ThePauseMenuTellsTheScriptAndHoldsThePlayersInputWhileItIsUp)
{
	CPausePage& Pause = Mission->Manager->PausePage;
	ASSERT_TRUE(Pause.Show(true));
	// The vector is compared whole, so an extra or repeated event would fail the test as surely as
	// a missing one.
	EXPECT_EQ(Recorder().Events, std::vector<std::string>({"PauseGame 1"}));
	EXPECT_TRUE(Ignoring());
	EXPECT_TRUE(Player->IsPaused());
	ASSERT_TRUE(Pause.Show(false));
	EXPECT_EQ(Recorder().Events, std::vector<std::string>({"PauseGame 1", "PauseGame 0"}));
	EXPECT_FALSE(Ignoring());
	EXPECT_FALSE(Player->IsPaused());

	// The record is emptied before each part, so that each compares only its own events.
	Recorder().Events.clear();
	ASSERT_TRUE(Pause.Show(true));
	Pause.ForceClose();
	EXPECT_FALSE(Pause.IsShown());
	EXPECT_EQ(Recorder().Events, std::vector<std::string>({"PauseGame 1"})) << "the script's own pause stays";
	EXPECT_FALSE(Ignoring());
	EXPECT_FALSE(Player->IsPaused());

	Recorder().Events.clear();
	ASSERT_TRUE(Pause.Show(true));
	// The same outcome is wanted as for a forced close: input back, and no PauseGame 0 for the
	// script.
	Pause.CloseAll();
	EXPECT_FALSE(Pause.IsShown());
	EXPECT_FALSE(Ignoring()) << "a menu the game closed gives the player his input back";
	EXPECT_EQ(Recorder().Events, std::vector<std::string>({"PauseGame 1"}));

	// The game over stops the game without the pause's sound.
	Recorder().Events.clear();
	// The game over page is reached through the HUD by pointer and may be null, hence the check
	// before it is shown.
	CGameOverPage* GameOver = Mission->Manager->Hud.GameOver;
	ASSERT_NE(GameOver, nullptr);
	ASSERT_TRUE(GameOver->Show(true));
	EXPECT_EQ(Recorder().Events, std::vector<std::string>({"PauseGameNotSound 1"}));
	EXPECT_TRUE(Player->IsPaused());
}

// A won mission's end resets the script of the player's heads-up display actor, when he has one.
TEST_F(PauseEventsTest, TheEndOfAMissionResetsThePlayersHudActor)
{
	// Called first without a HUD actor: it only has to return.
	Player->PrepareMissionEnd();
	auto* Hud = static_cast<AHudActorRecorder*>(UObject::ConstructObject(AHudActorRecorder::StaticClass(), GTransientPackage));
	Hud->LevelInfo = Info;
	Player->HudActor = Hud;
	// This goes through the manager's view of the player, while the later call goes straight to
	// the controller; both reach the same HUD actor.
	Mission->Manager->PlayerView.PrepareMissionEnd();
	EXPECT_EQ(Hud->Events, std::vector<std::string>({"Reset"}));
	Hud->Events.clear();
	// The record was emptied just before, so a Reset sent in spite of the pending destruction
	// would show.
	Hud->ActorFlags1 |= AF1_PendingDestroy;
	Player->PrepareMissionEnd();
	EXPECT_TRUE(Hud->Events.empty()) << "a HUD actor on its way out is left alone";
	// The controller drops the actor before it is deleted.
	Player->HudActor = nullptr;
	delete Hud;
}

// The co-operative action icon's questions go to the two players' controllers:
// whether the partner waits (his script's flag, or the readiness handshake's
// waiting state), whether the partner's script sees a contextual action they
// could take, and whether this player's script sees it valid. Each is asked of
// its own controller; without a partner nothing is asked, and no action runs.
TEST_F(PauseEventsTest, TheCoopIconsQuestionsAreAskedOfEachPlayersOwnController)
{
	auto* Partner = static_cast<APauseRecorder*>(UObject::ConstructObject(APauseRecorder::StaticClass(), GTransientPackage));
	Partner->LevelInfo = Info;
	ULevel* Level = static_cast<ULevel*>(UObject::ConstructObject(ULevel::StaticClass(), GTransientPackage, NAME_None));
	// The order matters: the player takes slot 0 and the partner slot 1, which the loop overwrites
	// by its index.
	Level->Actors.AddItem(Player);
	Level->Actors.AddItem(Partner);
	Player->Level = Partner->Level = Level;
	// The handshake's state is recognised by its name, so a bare state object carrying that name
	// is enough.
	UState* SyncState = static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(TEXT("s_coopSyncAction"))));
	const struct
	{
		const char* Label;
		bool bPartner, bFlag, bSyncState;
		std::set<std::string> PlayerYes, PartnerYes;
		bool bWaiting, bPossible, bValid;
	} Cases[] = {
		{"nothing at hand", true, false, false, {}, {}, false, false, false},
		{"the partner's waiting flag", true, true, false, {}, {}, true, false, false},
		{"the partner waits in the handshake", true, false, true, {}, {}, true, false, false},
		{"the partner's script sees an action", true, false, false, {}, {"IsPossibleContextualAction"}, false, true, false},
		{"this player's script finds it valid", true, false, false, {"IsValidContextualAction"}, {"IsPossibleContextualAction"}, false, true, true},
		{"each question of the other player", true, false, false, {"IsPossibleContextualAction"}, {"IsValidContextualAction"}, false, false, false},
		{"no partner", false, true, true, {"IsValidContextualAction"}, {"IsPossibleContextualAction"}, false, false, false},
	};
	FPawnHudPlayer& Hud = Mission->Manager->PlayerView;
	for (const auto& C : Cases)
	{
		// The partner is found through the level's actors, so emptying his slot is what removes
		// him. In the last case his flag, state and answers are all set and must still count for
		// nothing.
		Level->Actors(1) = C.bPartner ? Partner : nullptr;
		Partner->bWaiting = C.bFlag;
		// The state frame is made before its node is set; a null node stands for a partner in no
		// state, who waits only if his flag says so.
		Partner->CreateStateFrame();
		Partner->GetStateFrame()->StateNode = C.bSyncState ? SyncState : nullptr;
		// Each controller gets its own set of yes answers. The case with the two sets swapped must
		// give no at every point, which would fail if a question went to the wrong player.
		Recorder().Yes = C.PlayerYes;
		Partner->Yes = C.PartnerYes;
		const FHudCoopActions Seen = Hud.GetCoopActions();
		EXPECT_FALSE(Seen.bActive) << C.Label;
		EXPECT_EQ(Seen.bPartnerWaiting, C.bWaiting) << C.Label;
		EXPECT_EQ(Seen.bPartnerPossible, C.bPossible) << C.Label;
		EXPECT_EQ(Seen.bValid, C.bValid) << C.Label;
	}
	Recorder().Yes.clear();
	// The list still holds the partner and the player still points at the level, so both ties are
	// cut before the partner is deleted.
	Level->Actors.Empty();
	Player->Level = nullptr;
	delete Partner;
}

} // namespace
} // namespace menustest
