// The player controller as the engine, the viewports and the players reach it:
// through the client layer's controller interface.
#include "ActorTestFixtures.h"
#include "engine/Level/PlayerController.h"
#include "engine/Client/UnViewport.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"

#include <gtest/gtest.h>

namespace
{
	// A player controller whose "script" answers the save and load questions
	// and moves the camera; it records every event it is sent.
	class ATestScriptController : public APlayerController
	{
		DECLARE_CLASS(ATestScriptController, APlayerController, 0, EngineTest)
	public:
		// Names in order of arrival. Tests compare the whole list, so one that cares only about
		// later events has to clear it first.
		std::vector<std::string> Events;
		UBOOL SaveAnswer = 1;
		// While this is 0 the parameter block is left as the caller filled it, so the caller's own
		// default answer stands and SaveAnswer has no effect.
		UBOOL HasSaveScript = 0;
		// The name is logged before any answer is written, so events without an answer show up
		// too. What Parms points at depends on the event, so it is cast only after the name has
		// matched.
		void DeliverEvent(FName Event, void* Parms) override
		{
			const std::string Name = enginetest::Narrow(*Event);
			Events.push_back(Name);
			if (Name == "CanSaveGame" && HasSaveScript) static_cast<UBOOL*>(Parms)[0] = SaveAnswer;
			if (Name == "PlayerCalcView")
			{
				// Overlays the caller's parameter block, so the order and types of the fields must
				// match what the controller passes for this event. A mismatch would write into the
				// wrong fields.
				struct FParms { AActor* ViewActor; FVector Location; FRotator Rotation; };
				FParms* P = static_cast<FParms*>(Parms);
				P->ViewActor = this;
				// Adds to the incoming location instead of replacing it, so a test can tell that
				// the caller's input arrived as well as that the result came back: (1, 2, 3)
				// becomes (1, 2, 67).
				P->Location = P->Location + FVector(0, 0, 64);
				P->Rotation.Yaw = 16384;
			}
		}
	};
	IMPLEMENT_CLASS(ATestScriptController)

	// The menus of a viewport, keeping the events a controller sends them.
	class URecordingMenus : public UObject, public FEngineMenuInteraction
	{
		DECLARE_CLASS(URecordingMenus, UObject, 0, EngineTest)
	public:
		// One entry per event: the controller that was passed and the event code. The other two
		// arguments are dropped.
		std::vector<std::pair<UObject*, INT>> Sent;
		void ForwardToAllMenus(INT, INT, INT) override {}
		UBOOL SendMenuEvent(UObject* Controller, INT Code, INT, const TCHAR*) override
		{
			Sent.emplace_back(Controller, Code);
			return 1;
		}
		DWORD GetInteractionFlags() override { return 0; }
		void SetInteractionFlags(DWORD) override {}
		void SetMenuPage(INT) override {}
		UBOOL CreateMenusManagers(UEngine*) override { return 1; }
		void DestroyMenusManagers() override {}
	};
	IMPLEMENT_CLASS(URecordingMenus)

	struct FMainLoop
	{
		// Initialised before the constructor body runs, so it holds the value from before the
		// override. The destructor restores it even when a failed ASSERT leaves the test early.
		UBOOL Saved = GMainLoopRunning;
		FMainLoop() { GMainLoopRunning = 1; }
		~FMainLoop() { GMainLoopRunning = Saved; }
	};

	TEST(PlayerController, AViewportReachesItsControllerThroughTheClientInterface)
	{
		FActorWorld World;
		ATestScriptController* PC = World.Spawn<ATestScriptController>();
		UViewport* Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
		Viewport->SizeX = 800;
		Viewport->SizeY = 600;
		Viewport->Actor = PC;
		FEngineController* C = Viewport->GetController();
		// The cast turns the controller pointer into its interface pointer, which may be a
		// different address within the same object. This is an ASSERT because C is dereferenced
		// from here on.
		ASSERT_EQ(C, static_cast<FEngineController*>(PC));

		C->SetPlayer(Viewport);
		FLOAT X = 0.f, Y = 0.f;
		C->GetViewSize(X, Y);
		EXPECT_FLOAT_EQ(X, 800.f);
		EXPECT_FLOAT_EQ(Y, 600.f);
		EXPECT_EQ(PC->Events, std::vector<std::string>{"InitInputSystem"});

		// Handing the controller to no player, or to a player that is not a
		// viewport, starts no input system and leaves the size alone.
		UPlayer* Plain = static_cast<UPlayer*>(UObject::ConstructObject(UPlayer::StaticClass(), GTransientPackage));
		C->SetPlayer(Plain);
		C->SetPlayer(nullptr);
		EXPECT_EQ(PC->Events.size(), 1u);
		// X and Y still hold 800 and 600 from the first call, so a write of zeros for the missing
		// viewport would show here.
		C->GetViewSize(X, Y);
		EXPECT_FLOAT_EQ(X, 800.f);
		EXPECT_EQ(PC->Player, nullptr);
	}

	TEST(PlayerController, StateBitsSetThroughTheInterfaceAreTheControllersOwn)
	{
		FActorWorld World;
		APlayerController* PC = World.Spawn<APlayerController>();
		FEngineController* C = PC;
		C->SetPaused(1);
		C->SetSaveFailed(1);
		C->SetLoadFailed(1);
		C->SetSaveLoadMarker();
		// Compares the whole word, so a setter that touched a neighbouring bit would fail. The
		// save/load marker lands in MarkerFlags and must not appear here.
		EXPECT_EQ(PC->StateFlags, PSF_Paused | PSF_SaveFailed | PSF_LoadFailed);
		EXPECT_EQ(PC->MarkerFlags, static_cast<DWORD>(PMF_SaveLoad));
		EXPECT_TRUE(C->IsPaused());
		// Clears two of the three bits, in a different order than they were set. The load bit has
		// to survive, which shows that each clear masks out only its own bit.
		C->SetSaveFailed(0);
		C->SetPaused(0);
		EXPECT_EQ(PC->StateFlags, static_cast<DWORD>(PSF_LoadFailed));
		EXPECT_FALSE(C->IsPaused());

		C->SetVideoShown(1);
		EXPECT_EQ(PC->ViewFlags, static_cast<DWORD>(PVF_VideoShown));
		C->SetVideoShown(0);
		EXPECT_EQ(PC->ViewFlags, 0u);
	}

	TEST(PlayerController, OnlyDisplayBitsZeroAndTwoCanBeSet)
	{
		struct FCase { INT Bit; DWORD Expected; };
		// Expected is the mask the call may change, and 0 means the bit is refused. Bits 1, 3 and
		// 31 exist in the word but are refused. For 32, -1 and 1000 a 32-bit shift would be
		// undefined, so the range has to be checked before shifting.
		const FCase Cases[] = {{0, 0x1}, {2, 0x4}, {1, 0}, {3, 0}, {31, 0}, {32, 0}, {-1, 0}, {1000, 0}};
		FActorWorld World;
		APlayerController* PC = World.Spawn<APlayerController>();
		for (const FCase& Case : Cases)
		{
			PC->DisplayFlags = 0;
			PC->SetDisplayFlag(Case.Bit, 1);
			EXPECT_EQ(PC->DisplayFlags, Case.Expected) << "bit " << Case.Bit;
			// Clearing starts from all ones so that a lost bit is visible: bit 2 leaves
			// 0xFFFFFFFB, while a refused bit leaves 0xFFFFFFFF.
			PC->DisplayFlags = 0xFFFFFFFFu;
			PC->SetDisplayFlag(Case.Bit, 0);
			EXPECT_EQ(PC->DisplayFlags, ~Case.Expected) << "bit " << Case.Bit;
		}
	}

	TEST(PlayerController, MarkingActiveMarksThePawnToo)
	{
		FActorWorld World;
		APlayerController* PC = World.Spawn<APlayerController>();
		PC->MarkActive();
		EXPECT_EQ(PC->ActiveFlags, static_cast<DWORD>(PAF_Active)) << "without a pawn only the controller is marked";
		APawn* Pawn = World.Spawn<APawn>();
		PC->Pawn = Pawn;
		PC->MarkActive();
		EXPECT_TRUE(Pawn->PawnFlags & PF_LocalPlayerActive);
		EXPECT_EQ(static_cast<FEngineController*>(PC)->GetPawn(), Pawn);
	}

	TEST(PlayerController, APlayerThatGoesTakesItsPawnAndItsControllerUnlessTheViewModeKeepsIt)
	{
		struct FCase { INT ViewMode; INT Destroyed; UBOOL ControllerGoes; };
		// 19 and 22 sit just outside the two modes that keep the controller, pinning both ends of
		// the range. Destroyed is 2 when pawn and controller both go, and 1 when only the pawn
		// does.
		const FCase Cases[] = {{0, 2, 1}, {19, 2, 1}, {20, 1, 0}, {21, 1, 0}, {22, 2, 1}};
		FMainLoop Loop;
		for (const FCase& Case : Cases)
		{
			FActorWorld World;
			APlayerController* PC = World.Spawn<APlayerController>();
			APawn* Pawn = World.Spawn<APawn>();
			PC->Pawn = Pawn;
			PC->ViewMode = Case.ViewMode;
			UPlayer* Player = static_cast<UPlayer*>(UObject::ConstructObject(UPlayer::StaticClass(), GTransientPackage));
			// Player and controller point at each other. Both links are set by hand here, and both
			// must be null after the destruction, even when the controller stays.
			Player->Actor = PC;
			PC->Player = Player;
			Player->DestroyOnce();
			EXPECT_EQ(World.Level->Destroyed, Case.Destroyed) << "view mode " << Case.ViewMode;
			EXPECT_TRUE(Pawn->IsPendingDestroy());
			EXPECT_EQ(PC->IsPendingDestroy(), Case.ControllerGoes) << "view mode " << Case.ViewMode;
			EXPECT_EQ(PC->Player, nullptr);
			EXPECT_EQ(Player->Actor, nullptr);
		}
	}

	TEST(PlayerController, TravelDataKeepsThePlayersNameInOneItem)
	{
		struct FCase { const char16_t* Name; UBOOL Items; const char* Expected; };
		// Every expected text ends in a blank, which separates it from the next item. Blank, tab
		// and newline each become one underscore, while the equals sign, dots and backslash pass
		// through.
		const FCase Cases[] = {
			{u"Ann", 1, "PLAYERNAME=Ann TRAVELDATA=TRUE "},
			{u"Ann", 0, "PLAYERNAME=Ann TRAVELDATA=FALSE "},
			{u"", 0, "PLAYERNAME= TRAVELDATA=FALSE "},
			// A blank would end the item and let the rest pass for a save-game item.
			{u"Ann SAVEGAME=..\\x", 0, "PLAYERNAME=Ann_SAVEGAME=..\\x TRAVELDATA=FALSE "},
			{u"a\tb\nc", 1, "PLAYERNAME=a_b_c TRAVELDATA=TRUE "},
		};
		FActorWorld World;
		APlayerController* PC = World.Spawn<APlayerController>();
		for (const FCase& Case : Cases)
		{
			PC->PlayerName = FString(Case.Name);
			// Starts with an item already in the string, so the test fails if the call replaces
			// the text instead of appending to it.
			FString Out(TEXT("MAPNAME=Lvl "));
			PC->WriteTravelData(Out, Case.Items);
			EXPECT_EQ(enginetest::Narrow(*Out), std::string("MAPNAME=Lvl ") + Case.Expected);
		}
	}

	TEST(PlayerController, ScriptEventsAnswerThroughTheInterface)
	{
		FActorWorld World;
		ATestScriptController* PC = World.Spawn<ATestScriptController>();
		FEngineController* C = PC;
		EXPECT_TRUE(C->CanSaveGame()) << "a script without an answer does not forbid saving";
		EXPECT_TRUE(C->CanLoadGame());
		PC->HasSaveScript = 1;
		PC->SaveAnswer = 0;
		EXPECT_FALSE(C->CanSaveGame());

		UObject* ViewActor = nullptr;
		FVector Location(1, 2, 3);
		FRotator Rotation;
		C->PlayerCalcView(ViewActor, Location, Rotation);
		EXPECT_EQ(ViewActor, PC);
		EXPECT_EQ(Location, FVector(1, 2, 67));
		EXPECT_EQ(Rotation.Yaw, 16384);

		// Before play has begun no event reaches the script: the calls keep their inputs.
		World.Info->SetBegunPlay(0);
		// Drops the events of the calls above, so the final check for an empty list covers only
		// what follows the switch.
		PC->Events.clear();
		Location = FVector(5, 5, 5);
		C->PlayerCalcView(ViewActor, Location, Rotation);
		// HasSaveScript is still 1 and SaveAnswer still 0, so a delivered event would turn this
		// answer to false.
		EXPECT_TRUE(C->CanSaveGame()) << "the script's refusal is not heard before play begins";
		EXPECT_EQ(Location, FVector(5, 5, 5));
		EXPECT_TRUE(PC->Events.empty());
	}

	// The default bindings give Escape the command "ShowMenu", Tab "ShowOrganiser",
	// Q "QuickInventory" and T "ShowInGameChat": through the viewport each reaches the controller,
	// which sends its key's event to its own menus.
	TEST(PlayerController, TheMenuCommandsSendTheirKeysEventsToThePlayersMenus)
	{
		FActorWorld World;
		APlayerController* PC = World.Spawn<APlayerController>();
		UViewport* Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
		Viewport->Actor = PC;
		PC->Player = Viewport;
		URecordingMenus* Menus = static_cast<URecordingMenus*>(UObject::ConstructObject(URecordingMenus::StaticClass(), GTransientPackage));
		// The near misses, one longer and one shorter than a real command, show that the whole
		// word must match. The lower-case entry shows that case does not matter.
		const struct { const char* Command; bool Sends; INT Code; } Cases[] = {
			{"ShowMenu", true, 6}, {"showmenu", true, 6}, {"ShowMenus", false, 0}, {"Show", false, 0},
			// The organiser's and the quick inventory's keys reach the menus the same way.
			{"ShowOrganiser", true, 5}, {"QuickInventory", true, 7}, {"ShowInGameChat", true, 38}, {"ShowOrganisers", false, 0},
		};
		for (const auto& Case : Cases)
		{
			Menus->Sent.clear();
			// Each command runs first with no menus attached: a known one must still report itself
			// as taken and cope with the null pointer. The second run, with the recorder attached,
			// checks what is sent.
			Viewport->MenuInteraction = nullptr;
			const FString Command(enginetest::Wide(Case.Command).c_str());
			if (Case.Sends)
			{
				EXPECT_TRUE(Viewport->Exec(*Command, *GNull)) << Case.Command << ": taken without menus";
			}
			Viewport->MenuInteraction = Menus;
			Viewport->Exec(*Command, *GNull);
			if (!Case.Sends)
			{
				EXPECT_TRUE(Menus->Sent.empty()) << Case.Command;
				continue;
			}
			// Exactly one event per command. The ASSERT also guards the element access below,
			// which would be invalid on an empty list.
			ASSERT_EQ(Menus->Sent.size(), 1u) << Case.Command;
			EXPECT_EQ(Menus->Sent[0].first, PC);
			EXPECT_EQ(Menus->Sent[0].second, Case.Code) << Case.Command;
		}
		Viewport->MenuInteraction = nullptr;
	}
}
