// Using and hacking a computer: what a use of each kind does from each state
// of the player, the lines the computer offers, the rope's reach, and the
// player's input to the hacking game and the end of a hack of a computer; the
// built-in mission's player sitting at a computer until its screen lets him go.
#include "GameplayTestSupport.h"

#include "core/Base/Hashes.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnClass.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Mesh/StaticMeshBox.h"
#include "engine/Render/MaterialClasses.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/ComputerInteractions.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Objects/Computer.h"
#include "gameplay/Objects/Hacking.h"
#include "gameplay/Rules/MissionPattern.h"

#include <string>
#include <utility>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A player controller whose script-side class declares what the computer reads,
// recording what it is told.
class AGameplayTestComputerPlayer : public AEPlayerController
{
	DECLARE_CLASS(AGameplayTestComputerPlayer, AEPlayerController, 0, GameplayTest)
	void StaticConstructor()
	{
		// These fields exist only in this test class, so code elsewhere reaches them by name. The
		// kind given here must match the C++ type of the field, since a read or write goes
		// straight to its offset.
		const FNativeMember Members[] = {
			{TEXT("CurrentInteraction"), CPP_PROPERTY_OFFSET(CurrentInteraction), NMK_Object, 0, AActor::StaticClass()},
			{TEXT("SecondaryInteraction"), CPP_PROPERTY_OFFSET(SecondaryInteraction), NMK_Object, 0, AActor::StaticClass()},
			{TEXT("ReturnLabel"), CPP_PROPERTY_OFFSET(ReturnLabel), NMK_Name},
			{TEXT("InteractionFlags"), CPP_PROPERTY_OFFSET(InteractionFlags), NMK_Int},
			{TEXT("InteractionBlend"), CPP_PROPERTY_OFFSET(InteractionBlend), NMK_Float},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	AActor* CurrentInteraction = nullptr;
	AActor* SecondaryInteraction = nullptr;
	FName ReturnLabel;
	INT InteractionFlags = 0;
	FLOAT InteractionBlend = 0.f;
	std::vector<std::pair<INT, INT>> Hud;
	std::vector<std::string> Events;
	// Records the name of every event in order and passes none on to the base class, so the tests
	// see what was sent without its effects. A HUD event is kept a second time with its numbers.
	void DeliverEvent(FName Event, void* Parms) override
	{
		const std::string Name = coretest::Narrow(*Event);
		Events.push_back(Name);
		// Mirrors the layout of the event's parameters, so the order and types of its fields
		// matter. Code 8 with flag 1 is recorded as {8, 1}; the object is not kept.
		struct FHud { INT Code; INT Flag; UObject* Object; };
		if (Name == "SendHudEvent" && Parms) Hud.push_back({static_cast<FHud*>(Parms)->Code, static_cast<FHud*>(Parms)->Flag});
	}
	INT Count(const char* Name) const
	{
		INT N = 0;
		for (const std::string& E : Events) N += E == Name;
		return N;
	}
	// Puts the player into an empty state known only by its name. A null name clears the state but
	// keeps the frame.
	void Enter(const TCHAR* State)
	{
		CreateStateFrame();
		GetStateFrame()->StateNode =
			State ? static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(State))) : nullptr;
	}
};
IMPLEMENT_CLASS(AGameplayTestComputerPlayer)

// A computer that records the trigger events it is sent.
class AGameplayTestTriggeredComputer : public AEComputerSystem
{
	DECLARE_CLASS(AGameplayTestTriggeredComputer, AEComputerSystem, 0, GameplayTest)
	std::vector<std::string> Triggers;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// Other and Instigator are declared only to bring Kind to its right offset; the kind is
		// all that the tests compare.
		struct FTrigger { AActor* Other; APawn* Instigator; FName Kind; };
		if (Event == FName(NAME_Trigger) && Parms) Triggers.push_back(coretest::Narrow(*static_cast<FTrigger*>(Parms)->Kind));
	}
	// Works as the player's Enter does: the computer's state is likewise recognised by name.
	void Enter(const TCHAR* State)
	{
		CreateStateFrame();
		GetStateFrame()->StateNode =
			State ? static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(State))) : nullptr;
	}
};
IMPLEMENT_CLASS(AGameplayTestTriggeredComputer)

// The computer's interactions, recording where they send their user ("state/label").
namespace
{
	// Shared by both recording interactions. An order without a label is written with "None", as
	// in "s_keyboard/None"; other events are dropped before Parms is cast, because their
	// parameters have another layout.
	void RecordGoto(FName Event, void* Parms, std::vector<std::string>& Gotos)
	{
		struct FGoto { AActor* Actor; FName State; FName Label; };
		if (Event != FName(TEXT("ActorGotoState")) || !Parms) return;
		const FGoto* G = static_cast<FGoto*>(Parms);
		Gotos.push_back(coretest::Narrow(*G->State) + "/" + coretest::Narrow(*G->Label));
	}
}
class AGameplayTestComputerUse : public AEComputerInteraction
{
	DECLARE_CLASS(AGameplayTestComputerUse, AEComputerInteraction, 0, GameplayTest)
	std::vector<std::string> Gotos;
	void DeliverEvent(FName Event, void* Parms) override { RecordGoto(Event, Parms, Gotos); }
};
IMPLEMENT_CLASS(AGameplayTestComputerUse)
class AGameplayTestRopeComputerUse : public AEComputerIntHckCoop
{
	DECLARE_CLASS(AGameplayTestRopeComputerUse, AEComputerIntHckCoop, 0, GameplayTest)
	std::vector<std::string> Gotos;
	void DeliverEvent(FName Event, void* Parms) override { RecordGoto(Event, Parms, Gotos); }
};
IMPLEMENT_CLASS(AGameplayTestRopeComputerUse)

class ComputerInteractionTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Computer = static_cast<AGameplayTestTriggeredComputer*>(Place(AGameplayTestTriggeredComputer::StaticClass(), FVector(0, 0, 0)));
		// The hacking test reads the computer's attempt count back from this same Patterns object.
		Computer->LevelInfo = Patterns;
		User = static_cast<AGameplayTestComputerPlayer*>(Place(AGameplayTestComputerPlayer::StaticClass(), FVector(60, 0, 0)));
		Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(60, 0, 0)));
		// A player without health is refused any use, so the pawn must start alive.
		Pawn->Health = 100;
		// Player and pawn are linked both ways, so that either can be reached from the other.
		User->Pawn = Pawn;
		Pawn->Controller = User;
	}
	// Places a new interaction at the computer and makes it the computer's current one. A second
	// call replaces the first in InteractionZone but does not remove the first from the level.
	template <class T> T* UseOf(AEComputerSystem* On)
	{
		T* I = static_cast<T*>(Place(T::StaticClass(), On->Location));
		// The owner is set before PostBeginPlay, so the interaction already belongs to its
		// computer when its own setup runs.
		I->SetOwner(On);
		I->PostBeginPlay();
		On->InteractionZone = I;
		return I;
	}
	// A hacking game whose columns give codes and whose first record leaves time and tries.
	AEHackingGameplay* HackingGame()
	{
		// Builds the smallest game the tests can play: four columns of four values, one difficulty
		// record with 6 tries, and an interaction owned by the game through which input arrives.
		// It does not start the hack.
		AEHackingGameplay* Game = static_cast<AEHackingGameplay*>(Place(AEHackingGameplay::StaticClass(), FVector(0, 0, 0)));
		Game->LevelInfo = Patterns;
		for (INT k = 0; k < 4; ++k)
		{
			FHackColumn C;
			// The values run from 0 to 3, which is why the tests below step a digit with modulo 4.
			for (INT v = 0; v < 4; ++v) C.ValueMeshes.AddItem(v);
			Game->Columns.AddItem(C);
		}
		FHackDifficulty D;
		D.Interval = 1.f;
		D.MaxIntervals = 20.f;
		D.Tries = 6;
		D.WarningFraction = 0.25f;
		Game->DifficultyTable.AddItem(D);
		// The computer's use is handed only a player and a kind, so the game to start has to be
		// found from the player.
		User->InteractionGUIs[0] = Game;
		AEHackingInteraction* I = static_cast<AEHackingInteraction*>(Place(AEHackingInteraction::StaticClass(), FVector(0, 0, 0)));
		// As in UseOf, the owner comes before PostBeginPlay.
		I->SetOwner(Game);
		I->PostBeginPlay();
		Game->InteractionZone = I;
		return Game;
	}

	AGameplayTestTriggeredComputer* Computer = nullptr;
	AGameplayTestComputerPlayer* User = nullptr;
	APawn* Pawn = nullptr;
};

// Each row starts one use and compares all its effects: the states ordered, the trigger sent, the
// HUD event, the kind left on the interaction and the screen flag. A use is either carried out at
// once, with a trigger and HUD event, or sends the player to a state first and triggers nothing
// yet.
TEST_F(ComputerInteractionTest, AUseGoesWhereThePlayersStateAndTheKindSay)
{
	struct FCase
	{
		const TCHAR* State;
		BYTE Kind;
		INT Health;
		DWORD Flags;
		std::vector<std::string> Gotos;
		std::vector<std::string> Triggers;
		std::vector<std::pair<INT, INT>> Hud;
		BYTE EndKind;
		UBOOL bScreenFlag;
		const char* Why;
	};
	// In the second row a start with CK_Boot from s_RVD sends "Deactivate" and {8, 1}, orders no
	// state and ends as CK_Use: the state outweighs the kind asked for. With no state the same
	// CK_Boot is kept and orders s_keyboard.
	const FCase Cases[] = {
		{nullptr, CK_Use, 0, 0, {}, {}, {}, CK_Boot, 0, "a dead player does nothing"},
		{TEXT("s_RVD"), CK_Boot, 100, 0, {}, {"Deactivate"}, {{8, 1}}, CK_Use, 0, "from the remote view the computer is used at once"},
		{TEXT("s_Computer"), CK_ShutDown, 100, 0, {}, {"Deactivate"}, {{8, 1}}, CK_Use, 0, "so it is at the screen"},
		{nullptr, CK_Boot, 100, 0, {"s_keyboard/None"}, {}, {}, CK_Boot, 0, "booting types on the keyboard"},
		{nullptr, CK_ShutDown, 100, 0, {"s_keyboard/None"}, {}, {}, CK_ShutDown, 0, "so does shutting down"},
		{nullptr, CK_Use, 100, 0, {"s_Computer/None"}, {}, {}, CK_Use, 1, "a use with a monitor shows the screen"},
		{nullptr, CK_Use, 100, CF_NoScreenView, {"s_Computer/None"}, {}, {}, CK_Use, 0, "unless the computer has no screen view"},
		{TEXT("s_Grab"), CK_Use, 100, 0, {"s_Grab/Computer", "s_Computer/None"}, {}, {}, CK_Use, 1, "a player holding an NPC"},
		{nullptr, 7, 100, 0, {}, {}, {}, 7, 0, "another kind goes nowhere"},
	};
	AActor* Monitor = Place(AActor::StaticClass(), FVector(0, 0, 0));
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Why);
		Computer->Monitor = Monitor;
		Computer->ComputerFlags = C.Flags;
		Computer->Triggers.clear();
		// A new interaction for each row starts with an empty list of orders and no user or kind
		// left from the row before.
		AGameplayTestComputerUse* Use = UseOf<AGameplayTestComputerUse>(Computer);
		User->Hud.clear();
		// The player is shared by all rows, so what a start writes on him is reset by hand.
		User->CurrentInteraction = nullptr;
		User->InteractionFlags = 0;
		User->ReturnLabel = NAME_None;
		User->Enter(C.State);
		Pawn->Health = C.Health;
		Use->InitInteract(User, C.Kind);
		// The user is noted even for a dead player; what a dead player does not get is the
		// CurrentInteraction checked below.
		EXPECT_EQ(Use->ComputerUser, User);
		EXPECT_EQ(Use->Gotos, C.Gotos);
		EXPECT_EQ(Computer->Triggers, C.Triggers);
		EXPECT_EQ(User->Hud, C.Hud);
		EXPECT_EQ(Use->ComputerKind, C.EndKind);
		EXPECT_EQ((User->InteractionFlags & PIF_ComputerScreen) != 0, C.bScreenFlag != 0);
		EXPECT_EQ(User->CurrentInteraction, C.Health > 0 ? static_cast<AActor*>(Use) : nullptr);
		// Looks only at rows that ordered a single state. The grab row orders two, and the rows
		// used at once or refused order none.
		if (C.Kind <= CK_ShutDown && C.Gotos.size() == 1)
		{
			EXPECT_EQ(User->ReturnLabel, FName(TEXT("Computer")));
			EXPECT_FLOAT_EQ(User->InteractionBlend, 0.2f);
		}
	}
	User->Enter(nullptr);
}

TEST_F(ComputerInteractionTest, TheKindOfTheUseNamesTheComputersTriggerAndTheEndLetsThePlayerGo)
{
	AGameplayTestComputerUse* Use = UseOf<AGameplayTestComputerUse>(Computer);
	struct FCase { BYTE Kind; std::vector<std::string> Triggers; };
	const FCase Cases[] = {
		{CK_Boot, {"TurnComputerOn"}}, {CK_ShutDown, {"TurnComputerOff"}}, {CK_Use, {"Deactivate"}}, {CK_ViewOnly, {}}, {CK_Hack, {}},
	};
	for (const FCase& C : Cases)
	{
		Computer->Triggers.clear();
		// The kind is set by hand and Interact is called directly, so this loop tests only the
		// step from kind to trigger. Viewing and hacking must send no trigger at all.
		Use->ComputerKind = C.Kind;
		Use->Interact(User);
		EXPECT_EQ(Computer->Triggers, C.Triggers) << static_cast<INT>(C.Kind);
	}
	// Now a whole use, from start to stop. The check after it makes sure there is a use for
	// StopInteract to end.
	Use->InitInteract(User, CK_Use);
	ASSERT_EQ(User->CurrentInteraction, Use);
	Use->StopInteract(User);
	EXPECT_EQ(User->CurrentInteraction, nullptr);
	EXPECT_EQ(Use->ComputerUser, nullptr);
	// The count covers the whole test, so it also shows that the Interact calls above sent no
	// return.
	EXPECT_EQ(User->Count("ReturnFromInteraction"), 1);
	// "Change" at the screen opens its view again, whatever the case, and never takes the input.
	Use->InitInteract(User, CK_Use);
	// Emptied after the start, so that {8, 1} can only come from the "Change" input.
	User->Hud.clear();
	EXPECT_EQ(Use->InteractInput(FString(TEXT("cHaNgE")), 1, 0, 0, 0), 0);
	EXPECT_EQ(User->Hud, (std::vector<std::pair<INT, INT>>{{8, 1}}));
}

// Runs the use through the mission's own frame step with a logged-in player instead of the
// recording one. What he does is therefore read with appCurrentInteractionOf and from the
// computer's triggers.
TEST_F(ComputerInteractionTest, TheMissionsPlayerSitsAtTheComputerUntilItsScreenLetsHimGo)
{
	APlayerController* Player = LogInPlayerAt(FVector(-60, 0, 0));
	ASSERT_NE(Player, nullptr);
	Player->LevelInfo = Patterns;
	AActor* Mission = Place(gametest::ScriptClass(MISSION_PATTERN_CLASS), FVector(0, 0, 0));
	ASSERT_NE(Mission, nullptr);
	Mission->LevelInfo = Patterns;
	// GoalZone belongs to the script class and has no C++ field here, so it is looked up by name
	// and written as one byte at its offset. The cast gives null if the property is missing or is
	// not a byte, and the test stops before writing.
	UByteProperty* Zone = Cast<UByteProperty>(Mission->GetClass()->FindProperty(TEXT("GoalZone")));
	ASSERT_NE(Zone, nullptr);
	*(reinterpret_cast<BYTE*>(Mission) + Zone->Offset) = 250;
	// The screen faces the player, just in his reach.
	AActor* Screen = Place(AActor::StaticClass(), Player->Pawn->Location + FVector(40, 0, 0));
	// A full turn is 65536 units, so 32768 is half a turn. The screen stands 40 units along +X
	// from the player's pawn and so has to look back along -X to face it.
	Screen->SetRotation(FRotator(0, 32768, 0));
	Screen->CollisionRadius = Screen->CollisionHeight = 10.f;
	Computer->Monitor = Screen;
	// Without this flag a computer that is on also offers to shut down; with it, using the screen
	// is the one line left for the button to choose.
	Computer->ComputerFlags = CF_CannotShutDown;
	AGameplayTestComputerUse* Use = UseOf<AGameplayTestComputerUse>(Computer);
	// The interaction sits at the computer's place, not the screen's, but must face the same way.
	Use->SetRotation(Screen->Rotation);

	// One frame passes with the button still up, so the mission sees it go down afterwards.
	appMissionPatternFrame(Mission, 0.1f);
	UByteProperty* Button = Cast<UByteProperty>(Player->GetClass()->FindProperty(TEXT("bInteraction")));
	ASSERT_NE(Button, nullptr);
	*(reinterpret_cast<BYTE*>(Player) + Button->Offset) = 1;
	// The button is never let go in these frames. A use that started again each frame would send
	// more than the single "Deactivate" checked below.
	for (INT Frame = 0; Frame < 3; ++Frame) appMissionPatternFrame(Mission, 0.1f);
	EXPECT_EQ(appCurrentInteractionOf(Player), Use) << "he stays at the computer, frame after frame";
	EXPECT_EQ(Use->ComputerKind, CK_Use);
	EXPECT_EQ(Computer->Triggers, (std::vector<std::string>{"Deactivate"})) << "used once";

	// The screen's way out ends the use; a second one finds nothing to end.
	for (INT Quit = 0; Quit < 2; ++Quit)
	{
		// The first round ends the use; the second raises the same event with no user left and
		// must change nothing.
		Player->RaiseEvent(FName(TEXT("QuitComputer")));
		EXPECT_EQ(appCurrentInteractionOf(Player), nullptr);
		EXPECT_EQ(Use->ComputerUser, nullptr);
	}
}

// The lines depend on the computer's state and its flags, not on the player's state. Their kinds
// are compared as a list, so the order in which they are offered counts as well.
TEST_F(ComputerInteractionTest, TheComputerOffersTheLinesItsStateAllows)
{
	AGameplayTestComputerUse* Use = UseOf<AGameplayTestComputerUse>(Computer);
	struct FCase { const TCHAR* State; DWORD Flags; std::vector<INT> Kinds; };
	// With no state and no flags both use and shut down are offered, in that order.
	// CF_CannotShutDown takes the shut-down line away, which leaves use alone in s_On and nothing
	// in s_Malfunctioning, while s_Off offers booting with or without it.
	const FCase Cases[] = {
		{TEXT("s_Off"), 0, {CK_Boot}},
		{TEXT("s_Off"), CF_CannotShutDown, {CK_Boot}},
		{nullptr, 0, {CK_Use, CK_ShutDown}},
		{TEXT("s_On"), CF_CannotShutDown, {CK_Use}},
		{TEXT("s_Boot"), 0, {CK_ShutDown}},
		{TEXT("s_Malfunctioning"), CF_CannotShutDown, {}},
	};
	for (const FCase& C : Cases)
	{
		Computer->Enter(C.State);
		Computer->ComputerFlags = C.Flags;
		TArray<FInteractionText> Lines;
		Use->AddInteractItems(Lines, User);
		// An empty list is a valid answer and must match the row that offers nothing.
		std::vector<INT> Kinds;
		for (const FInteractionText& L : Lines) Kinds.push_back(L.Kind);
		EXPECT_EQ(Kinds, C.Kinds) << (C.State ? coretest::Narrow(C.State) : "no state");
	}
	Computer->Enter(nullptr);
}

TEST_F(ComputerInteractionTest, OnTheRopeTheComputerIsInReachOnlyInsideItsHeightWindow)
{
	AGameplayTestRopeComputerUse* Use = UseOf<AGameplayTestRopeComputerUse>(Computer);
	// IsReachable reads the player from here, as it has no argument.
	Use->UserController = User;
	User->Enter(TEXT("s_CoopHackRopePrimary"));
	struct FCase { FLOAT Dz; UBOOL bReach; };
	// Dz is the pawn's height relative to the interaction. Both ends of the window are outside it:
	// 80 and 95 are refused, 80.5 and 94.5 accepted. It also holds below the computer, where -85
	// is in and -95 out, and level with the computer at 0 the player is out of reach.
	const FCase Cases[] = {{79.f, 0}, {80.f, 0}, {80.5f, 1}, {94.5f, 1}, {95.f, 0}, {-85.f, 1}, {-95.f, 0}, {0.f, 0}};
	for (const FCase& C : Cases)
	{
		// The sideways distance stays at 10, so only the height decides.
		Pawn->Location = Use->Location + FVector(10.f, 0.f, C.Dz);
		EXPECT_EQ(Use->IsReachable(), C.bReach) << C.Dz;
	}
	// On the rope a use starts by the rope's labels and keeps the player's own interaction.
	AActor* Own = Place(AGameplayTestInteraction::StaticClass(), FVector(0, 0, 0));
	// The player on the rope is already in an interaction of his own. The computer must take the
	// secondary slot and leave this one alone, both at the start and at the end.
	User->CurrentInteraction = Own;
	Use->InitInteract(User, CK_Use);
	EXPECT_EQ(User->SecondaryInteraction, Use);
	EXPECT_EQ(User->CurrentInteraction, Own);
	Use->StopInteract(User);
	EXPECT_EQ(User->SecondaryInteraction, nullptr);
	// Start and stop both order the state the player is already in, each with its own label, so he
	// never leaves the rope.
	EXPECT_EQ(Use->Gotos, (std::vector<std::string>{"s_CoopHackRopePrimary/ComputerUse", "s_CoopHackRopePrimary/ComputerEnd"}));
	EXPECT_EQ(User->Count("ReturnFromInteraction"), 0) << "the rope's state stays";
	User->Enter(nullptr);
	// Height 0 was refused on the rope, so the pawn is put there without a rope state to reach the
	// ordinary test; the flag is then what this last check is about.
	User->InteractionFlags = PIF_ComputersUnusable;
	Pawn->Location = Use->Location + FVector(10.f, 0.f, 0.f);
	EXPECT_FALSE(Use->IsReachable()) << "off the rope the computer's own test, refused to this player";
}

TEST_F(ComputerInteractionTest, AHackOfAComputerEndsByOpeningItsScreenToLookAt)
{
	// The fixed seed makes the game's random choices the same on every run. The float function
	// draws from the seeded generator, the integer one gives 0 each time, and both stay installed
	// until they are removed at the end.
	appSeedSRand(99);
	appSetRandomFunctions({[]() { return appSRandFloat(); }, []() { return 0; }});
	AGameplayTestComputerUse* Use = UseOf<AGameplayTestComputerUse>(Computer);
	AEHackingGameplay* Game = HackingGame();
	Use->InitInteract(User, CK_Hack);
	ASSERT_TRUE(Game->IsRunning()) << "kind 99 starts the player's hacking game";
	// The target is the computer that owns the interaction, not the interaction itself.
	EXPECT_EQ(Game->HackTarget, Computer);
	AEHackingInteraction* Hacking = Cast<AEHackingInteraction>(Game->InteractionZone);
	// While the hack runs, the game's interaction is the player's current one, so his input goes
	// to the game and not to the computer's use.
	ASSERT_EQ(User->CurrentInteraction, Hacking);
	EXPECT_EQ(User->Hud.back(), (std::pair<INT, INT>{37, 1}));
	// Set by hand, so that the check after the abort can show that the end of the hack clears it.
	Use->InteractFlags |= IF_Locked;

	// Leaving the game aborts the hack early: the attempt counts, the computer hears of no failure.
	Hacking->StopInteract(User);
	EXPECT_FALSE(Game->IsRunning());
	EXPECT_EQ(Patterns->HackRecordOf(Computer).AttemptCount, 1);
	EXPECT_FALSE(Use->InteractFlags & IF_Locked);
	// The hack is followed by a view of the same computer, so the player passes from one
	// interaction straight to the other. That is why no return event may be counted below.
	EXPECT_EQ(User->CurrentInteraction, Use) << "the computer's own use takes over";
	EXPECT_EQ(Use->ComputerKind, CK_ViewOnly);
	EXPECT_EQ(User->Count("ReturnFromInteraction"), 0);
	appRemoveRandomFunctions();
}

TEST_F(ComputerInteractionTest, ThePlayersInputPlaysTheHackingGame)
{
	appSeedSRand(7);
	appSetRandomFunctions({[]() { return appSRandFloat(); }, []() { return 0; }});
	AEHackingGameplay* Game = HackingGame();
	// The target is a plain object and not a computer, so no screen opens after the hack and the
	// player ends with no interaction.
	AGameplayTestObject* Device = Object();
	AEHackingInteraction* Hacking = Cast<AEHackingInteraction>(Game->InteractionZone);
	ASSERT_TRUE(Game->StartHacking(User, Patterns->HackRecordOf(Device), 0));
	ASSERT_EQ(User->CurrentInteraction, Hacking);
	// The starting line is read rather than assumed, and the rows below are written relative to
	// it.
	const INT Middle = Game->SelectedLine;
	struct FCase { const TCHAR* Action; BYTE Event; INT Key; INT Consumed; INT Line; INT Column; INT Tries; const char* Why; };
	// The rows build on one another, as the game is not reset between them. The selection goes to
	// Middle - 1 and back, the column to 1, back to 0 and no further, and the one lock attempt
	// takes the tries from 6 to 5, where they stay.
	const FCase Cases[] = {
		{TEXT("MoveForward"), PIN_Release, 0, 0, Middle - 1, 0, 6, "forward moves the selection up"},
		{TEXT("analogdown"), PIN_Release, 0, 0, Middle, 0, 6, "the stick down, in any case"},
		{TEXT("MoveForward"), PIN_Press, 0, 0, Middle, 0, 6, "only releases move"},
		{TEXT("StrafeRight"), PIN_Release, 0, 0, Middle, 1, 6, "right moves the column"},
		{TEXT("AnalogLeft"), PIN_Release, 0, 0, Middle, 0, 6, "left back"},
		{TEXT("AnalogLeft"), PIN_Release, 0, 0, Middle, 0, 6, "not past the first"},
		{TEXT("Scope"), PIN_Release, 0, 1, Middle, 0, 5, "scope tries to lock the digit"},
		{TEXT("Fire"), PIN_Release, PKEY_LeftMouse, 1, Middle, 0, 5, "a click on nothing is still the game's"},
	};
	// Before each input the first column's digit is set one past that of the correct line, modulo
	// 4: a correct 3 shows 0, a correct 1 shows 2. The attempt to lock it then costs a try and
	// leaves every line standing.
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Why);
		// A lock of a matching digit would rule lines out: the digit in view never matches.
		Game->CurrentCode(0) = (Game->Lines(Game->CorrectLine).Code(0) + 1) % 4;
		// Moves return 0 and stay open to others, while a lock attempt or a click returns 1 even
		// when it meets nothing.
		EXPECT_EQ(Hacking->InteractInput(FString(C.Action), C.Event, 0, C.Key, 0), C.Consumed);
		EXPECT_EQ(Game->SelectedLine, C.Line);
		EXPECT_EQ(Game->CurrentColumn, C.Column);
		EXPECT_EQ(Game->TriesLeft, C.Tries);
		EXPECT_TRUE(Game->IsRunning());
	}
	// The interaction key validates the selected line.
	Game->SelectedLine = Game->CorrectLine;
	EXPECT_EQ(Hacking->InteractInput(FString(TEXT("Interaction")), PIN_Release, 0, 0, 0), 1);
	EXPECT_FALSE(Game->IsRunning());
	EXPECT_EQ(User->CurrentInteraction, nullptr) << "the end of the hack ends the use";
	EXPECT_EQ(User->Count("ReturnFromInteraction"), 1);

	// Escape and "Duck" abort, and the use ends once.
	for (const TCHAR* Action : {TEXT("Escape"), TEXT("Duck")})
	{
		SCOPED_TRACE(coretest::Narrow(Action));
		// The same game is started again on the same record, which also shows that an ended game
		// can be replayed.
		ASSERT_TRUE(Game->StartHacking(User, Patterns->HackRecordOf(Device), 0));
		// Returns add up over the test, so each round compares with the count taken just before
		// its abort.
		const INT Before = User->Count("ReturnFromInteraction");
		// Escape is recognised on its press and by its key, "Duck" on its release and by its
		// action name. The first letter is enough to tell the two apart.
		const UBOOL bEscape = Action[0] == 'E';
		EXPECT_EQ(Hacking->InteractInput(FString(Action), bEscape ? PIN_Press : PIN_Release, 0, bEscape ? PKEY_Escape : 0, 0), 1);
		EXPECT_FALSE(Game->IsRunning());
		EXPECT_EQ(User->Count("ReturnFromInteraction"), Before + 1);
	}
	appRemoveRandomFunctions();
}

TEST_F(ComputerInteractionTest, TheMousePicksTheColumnOrLineItsCursorRayMeets)
{
	appSeedSRand(11);
	appSetRandomFunctions({[]() { return appSRandFloat(); }, []() { return 0; }});
	// The game is built but not started: the meshes and origins below have to be in place before
	// StartHacking, after which the cursors and pieces can be aimed at.
	AEHackingGameplay* Game = HackingGame();
	// Every piece a small box: the code and its column cursors low, the two blocks of lines above.
	TArray<FStaticMeshTriangle> Tris;
	UMaterial* Faces[] = {static_cast<UMaterial*>(UObject::ConstructObject(UConstantColor::StaticClass(), GTransientPackage))};
	appAddStaticMeshBox(Tris, 2.f, Faces, 1);
	UStaticMesh* Box = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
	Box->Rebuild(Tris);
	// The bound is inclusive, so the last slot, LineCursorMesh, gets a box too.
	for (INT i = 0; i <= AEHackingGameplay::LineCursorMesh; ++i) Game->PieceMeshes.AddItem(Box);
	// The code lies 200 units below the lines, and the two blocks of lines are 100 apart along Y,
	// so a ray aimed at one group stays clear of the others.
	Game->CodeOrigin = FVector(0.f, 0.f, -100.f);
	Game->LineOriginA = FVector(0.f, 0.f, 100.f);
	Game->LineOriginB = FVector(0.f, 100.f, 100.f);
	Game->LineSpacing = 10.f;
	AGameplayTestObject* Device = Object();
	AEHackingInteraction* Hacking = Cast<AEHackingInteraction>(Game->InteractionZone);
	ASSERT_TRUE(Game->StartHacking(User, Patterns->HackRecordOf(Device), 0));
	// These checks guard the table below, which reads the locations of these very pieces.
	ASSERT_EQ(Game->ColumnCursors.Num(), 4);
	ASSERT_NE(Game->ColumnCursors(2), nullptr);
	ASSERT_EQ(Game->Lines(5).Pieces.Num(), 4);
	ASSERT_NE(Game->Lines(5).Pieces(1), nullptr);
	const INT Middle = Game->SelectedLine;
	ASSERT_NE(Middle, 5);

	// The cursor one unit in front of the view, which stands 50 before the piece
	// aimed at, a little off its middle (a ray along a face's diagonal is no hit).
	auto Aim = [&](const FVector& At) {
		const FVector OffMiddle(0.f, 0.3f, 0.7f);
		// The two points differ by one unit along X, so the ray runs straight along +X. For a
		// piece at (0, 0, 100) the view is at (-50, 0.3, 100.7) and the cursor at (-49, 0.3,
		// 100.7).
		User->CursorCameraLocation = At + OffMiddle - FVector(50.f, 0.f, 0.f);
		User->CursorWorldPoint = At + OffMiddle - FVector(49.f, 0.f, 0.f);
	};
	const FVector Nothing(0.f, 300.f, 0.f);
	struct FCase { const char* Why; FVector At; BYTE Event; INT Key; INT Line; INT Column; INT Tries; };
	const FCase Cases[] = {
		{"the cursor over nothing moves nothing", Nothing, PIN_Axis, PKEY_MouseX, Middle, 0, 6},
		{"over the third column's cursor it takes that column", Game->ColumnCursors(2)->Location, PIN_Axis, PKEY_MouseY, Middle, 2, 6},
		{"over a digit of the sixth line it takes that line", Game->Lines(5).Pieces(1)->Location, PIN_Axis, PKEY_MouseX, 5, 2, 6},
		{"a click on nothing does nothing", Nothing, PIN_Release, PKEY_LeftMouse, 5, 2, 6},
		{"a click on the first column's cursor tries to lock it", Game->ColumnCursors(0)->Location, PIN_Release, PKEY_LeftMouse, 5, 2, 5},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Why);
		// A lock of a matching digit would rule lines out: the digit in view never matches.
		for (INT k = 0; k < 4; ++k) Game->CurrentCode(k) = (Game->Lines(Game->CorrectLine).Code(k) + 1) % 4;
		// All four digits have just been made wrong, not only the first, because a click can try
		// to lock whichever column it meets.
		Aim(C.At);
		Hacking->InteractInput(FString(TEXT("")), C.Event, 0, C.Key, 0);
		EXPECT_EQ(Game->SelectedLine, C.Line);
		EXPECT_EQ(Game->CurrentColumn, C.Column);
		EXPECT_EQ(Game->TriesLeft, C.Tries);
		EXPECT_TRUE(Game->IsRunning());
	}
	appRemoveRandomFunctions();
}
