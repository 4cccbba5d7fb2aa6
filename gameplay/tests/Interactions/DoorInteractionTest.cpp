// The door interaction used by a logged-in player in the box room: the state
// and label each use starts, a locked door that stays shut, an unlocked one
// that opens through its script's answer to the trigger, a picked lock, a
// door an NPC holds, closing, and the stealth inputs.
#include "GameplayTestSupport.h"

#include "core/Object/UnFunction.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/DoorInteractions.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PopObjectInteractions.h"
#include "gameplay/Objects/EBaseDoor.h"
#include "gameplay/Objects/EPickLockSystem.h"
#include "gameplay/Objects/ESlidingDoor.h"
#include "engine/Level/LevelInfo.h"

#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A door whose script opens it when triggered and shuts it when told to close.
class AGameplayTestScriptDoor : public AEBaseDoor
{
	DECLARE_CLASS(AGameplayTestScriptDoor, AEBaseDoor, 0, GameplayTest)
	INT Closes = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		// Stands in for the script's answer. TriggerDoor alone does not move this door, so a door
		// that stays shut after Interact was either not triggered or not moved on by Swing.
		if (Event == FName(NAME_Trigger)) StartOpening();
		// Counted and nothing more: the door does not move, so a test can check that it was told
		// to close but not that it shut.
		if (Event == FName(TEXT("Close"))) ++Closes;
	}
};
IMPLEMENT_CLASS(AGameplayTestScriptDoor)

class AGameplayTestDoorUse : public AEDoorInteraction
{
	DECLARE_CLASS(AGameplayTestDoorUse, AEDoorInteraction, 0, GameplayTest)
	gameplaytest::FStateLog States;
	// Logged and not passed on, so no state code runs. That is why the tests call SetPawnPosition,
	// Interact and StopInteract themselves.
	void DeliverEvent(FName Event, void* Parms) override { gameplaytest::LogGotoState(States, Event, Parms); }
};
IMPLEMENT_CLASS(AGameplayTestDoorUse)

// A sliding door that counts the triggers its script is sent.
class AGameplayTestSlidingDoor : public AESlidingDoor
{
	DECLARE_CLASS(AGameplayTestSlidingDoor, AESlidingDoor, 0, GameplayTest)
	INT Triggers = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		if (Event == FName(NAME_Trigger)) ++Triggers;
	}
};
IMPLEMENT_CLASS(AGameplayTestSlidingDoor)

class AGameplayTestSlideUse : public AESlidingDoorInteraction
{
	DECLARE_CLASS(AGameplayTestSlideUse, AESlidingDoorInteraction, 0, GameplayTest)
	gameplaytest::FStateLog States;
	void DeliverEvent(FName Event, void* Parms) override { gameplaytest::LogGotoState(States, Event, Parms); }
};
IMPLEMENT_CLASS(AGameplayTestSlideUse)

class DoorInteractionTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		C = LogInPlayerAt(FVector(-30, -60, 0));
		// A fatal failure in SetUp makes the framework skip the test body, so the tests may use C
		// without checking it again.
		ASSERT_NE(C, nullptr);
		Door = static_cast<AGameplayTestScriptDoor*>(Place(AGameplayTestScriptDoor::StaticClass(), FVector(50.f, 0.f, 0.f)));
		Door->OpenOffset = FVector(100.f, 0.f, 0.f);
		// With collision on, the room could stop the door: it starts at X 50, its offset is 100,
		// and the wall stands at 100.
		Door->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
		Door->DoorOptions |= DO_CanOpen;
		Door->PostBeginPlay();
		Use = static_cast<AGameplayTestDoorUse*>(Place(AGameplayTestDoorUse::StaticClass(), FVector(50.f, -20.f, 0.f)));
		// PostBeginPlay finds the door through Owner, so the owner comes first. The first test
		// checks the link before any use starts.
		Use->Owner = Door;
		Use->PostBeginPlay();
	}
	void Swing()
	{
		// Twelve steps of 0.1 make 1.2 seconds of movement. Nothing else in these tests moves the
		// door, so it stays where it is until this is called.
		for (INT i = 0; i < 12; ++i) Door->PerformPhysics(0.1f);
	}
	std::pair<std::string, std::string> Last() const
	{
		// Gives a pair of empty strings if nothing was logged, so a missing state change fails the
		// comparison instead of reading past an empty vector.
		return Use->States.empty() ? std::pair<std::string, std::string>() : Use->States.back();
	}
	APlayerController* C = nullptr;
	AGameplayTestScriptDoor* Door = nullptr;
	AGameplayTestDoorUse* Use = nullptr;
};

TEST_F(DoorInteractionTest, EachUseStartsItsStateAndLabel)
{
	ASSERT_EQ(Use->Door, Door);
	using FPair = std::pair<std::string, std::string>;
	// LockSide 3 locks the door for the player and 0 leaves it unlocked. A stealth opening of a
	// locked door falls back to the plain one: the label becomes "Locked" and InteractKind is
	// rewritten from DIK_StealthOpen to DIK_Open, which KindAfter records.
	struct FCase { BYTE Kind; BYTE LockSide; FPair Expected; BYTE KindAfter; } const Cases[] = {
		{DIK_Open, 0, {"s_OpenDoor", "UnLocked"}, DIK_Open},
		{DIK_Open, 3, {"s_OpenDoor", "Locked"}, DIK_Open},
		{DIK_StealthOpen, 0, {"s_OpenDoorStealth", "BeginStealth"}, DIK_StealthOpen},
		{DIK_StealthOpen, 3, {"s_OpenDoor", "Locked"}, DIK_Open},
		{DIK_BreakLock, 3, {"s_BreakLock", "None"}, DIK_BreakLock},
		{DIK_PickLock, 3, {"s_PickLock", "None"}, DIK_PickLock},
		{DIK_OpticCable, 0, {"s_OpticCable", "None"}, DIK_OpticCable},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(int(Case.Kind));
		Door->LockSide = Case.LockSide;
		// Ending a use can log a state of its own, so the log is emptied before each start.
		// Otherwise Last() could answer with an entry from the case before.
		Use->States.clear();
		Use->InitInteract(C, Case.Kind);
		EXPECT_EQ(Last(), Case.Expected);
		EXPECT_EQ(Use->InteractKind, Case.KindAfter);
		Use->StopInteract(C);
		EXPECT_EQ(Use->CurrentUser, nullptr);
	}
}

TEST_F(DoorInteractionTest, ALockedDoorStaysShutAndAnUnlockedOneOpensForThePlayer)
{
	Door->LockSide = 3;
	Use->InitInteract(C, DIK_Open);
	Use->Interact(C);
	Swing();
	EXPECT_EQ(Door->DoorState, DS_Closed) << "locked: the door is not triggered";
	// The locked attempt has to be ended as well, or the player would still hold the interaction
	// when the next use starts.
	Use->StopInteract(C);

	Door->LockSide = 0;
	Use->InitInteract(C, DIK_Open);
	// The use is recorded on both sides: the controller knows its interaction and the interaction
	// knows it is busy. StopInteract must undo both, as checked below.
	EXPECT_EQ(appCurrentInteractionOf(C), Use);
	EXPECT_TRUE(Use->IsBusy());
	Use->SetPawnPosition(C->Pawn);
	Use->Interact(C);
	Swing();
	EXPECT_EQ(Door->DoorState, DS_Open);
	Use->StopInteract(C);
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr);
	EXPECT_FALSE(Use->IsBusy());

	Use->InitInteract(C, DIK_Close);
	// Closing is sent by InitInteract itself, with no Interact call. The count of 1 also shows
	// that the opening before it sent no "Close".
	EXPECT_EQ(Door->Closes, 1) << "closing tells the door's script";
	EXPECT_EQ(Door->Instigator, C->Pawn);
}

TEST_F(DoorInteractionTest, PickingTheLockGoesOnThroughTheRigAndUnlocksTheDoor)
{
	AEPlayerController* Player = Cast<AEPlayerController>(C);
	ASSERT_NE(Player, nullptr);
	AEPickLockSystem* Rig = static_cast<AEPickLockSystem*>(Place(AEPickLockSystem::StaticClass(), FVector(0.f, 0.f, 0.f)));
	AEPickLockInteraction* Pick = static_cast<AEPickLockInteraction*>(Place(AEPickLockInteraction::StaticClass(), FVector(0.f, 0.f, 0.f)));
	Pick->Owner = Rig;
	Pick->PostBeginPlay();
	Rig->InteractionZone = Pick;
	// The door's interaction reaches the rig through this slot, and from there the pick
	// interaction through the rig's InteractionZone. Both links must exist before the pick use
	// starts.
	Player->InteractionGUIs[1] = Rig;
	Door->LockSide = 3;

	Use->InitInteract(C, DIK_PickLock);
	EXPECT_EQ(Use->CurrentUser, nullptr) << "the door stays free for others while its lock is picked";
	EXPECT_EQ(appCurrentInteractionOf(C), Pick);
	EXPECT_EQ(Pick->PickDoor, Door);
	// The start above just handed the player over. The pick interaction's own three steps are run
	// here, and after them the door is unlocked.
	Pick->InitInteract(C, 0);
	Pick->Interact(C);
	Pick->StopInteract(C);
	EXPECT_FALSE(Door->IsLockedFor(C->Pawn));

	// The same interaction can be used again at once because the picking never made the player its
	// user.
	Use->InitInteract(C, DIK_Open);
	Use->Interact(C);
	Swing();
	EXPECT_EQ(Door->DoorState, DS_Open) << "the picked door opens";
	Player->InteractionGUIs[1] = nullptr;
}

TEST_F(DoorInteractionTest, ADoorAnNpcIsUsingIgnoresEveryOtherUser)
{
	APawn* NpcPawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0.f, -50.f, 0.f)));
	// Marks the pawn as an NPC's. An NPC's use locks the interaction, which is what turns the
	// player away below.
	NpcPawn->ActorFlags2 |= 0x40;
	AController* Npc = static_cast<AController*>(Place(AController::StaticClass(), FVector(0.f, -50.f, 0.f)));
	Npc->Pawn = NpcPawn;
	Use->InitInteract(Npc, DIK_Open);
	EXPECT_EQ(Use->CurrentUser, Npc);
	EXPECT_TRUE(Use->IsLocked()) << "an NPC's use holds the interaction";
	// Emptied after the NPC's start, so an empty log later means that the refused player started
	// nothing.
	Use->States.clear();
	Use->InitInteract(C, DIK_Open);
	EXPECT_EQ(Use->CurrentUser, Npc);
	EXPECT_TRUE(Use->States.empty());
	Use->StopInteract(Npc);
	EXPECT_FALSE(Use->IsLocked());
	Use->InitInteract(C, DIK_Open);
	EXPECT_EQ(Use->CurrentUser, C);
	Use->StopInteract(C);
}

TEST_F(DoorInteractionTest, TheStealthInputsChooseHowTheStealthUseEnds)
{
	// The choice is kept from one input to the next, so the order matters: closing sets it,
	// opening clears it, closing sets it again, and "Fire" has to leave it set. The mixed
	// spellings show that case is ignored.
	struct FCase { const TCHAR* Action; UBOOL bCloses; } const Cases[] = {
		{TEXT("STEALTHClose"), 1}, {TEXT("stealthopen"), 0}, {TEXT("StealthClose"), 1}, {TEXT("Fire"), 1},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Use->InteractInput(FString(Case.Action), 1, 0, 0, 0), 0) << "never consumed";
		EXPECT_EQ((Use->DoorInteractFlags & DIF_StealthCloses) != 0, Case.bCloses) << coretest::Narrow(Case.Action);
	}
	// The loop left the close choice set, so the "Open" label below can come about only if this
	// start cleared it.
	Use->InitInteract(C, DIK_StealthOpen);
	Use->States.clear();
	Use->StopInteract(C);
	// An ASSERT because States[0] is read next. The start's own entries were cleared above, so the
	// one entry comes from StopInteract.
	ASSERT_EQ(Use->States.size(), 1u);
	EXPECT_EQ(Use->States[0].first, "s_Interpolating");
	EXPECT_EQ(Use->States[0].second, "Open") << "the stealth use cleared the close choice as it began";
	EXPECT_NE(Door->DoorSoundFlags & DSF_SilentNext, 0u);
}

// A door that offers opening and the optic cable, as a kind of door would.
class AGameplayTestOfferingDoor : public AEBaseDoor
{
	DECLARE_CLASS(AGameplayTestOfferingDoor, AEBaseDoor, 0, GameplayTest)
	void GetAvailableInteractions(APawn* Pawn, FDoorUseEntry (&Entries)[DU_Count]) override
	{
		(void)Pawn;
		// Just the enabled flags are switched here. The kinds the test reads back, such as
		// DIK_Open, were already in the entries.
		Entries[DU_Open].bEnabled = 1;
		Entries[DU_Close].bEnabled = 1;
		Entries[DU_Optic].bEnabled = 1;
	}
};
IMPLEMENT_CLASS(AGameplayTestOfferingDoor)

TEST_F(DoorInteractionTest, TheDoorOffersItsUsesOnTheInteractionsSideAndTheOpticCableEverywhere)
{
	AGameplayTestOfferingDoor* Offering = static_cast<AGameplayTestOfferingDoor*>(Place(AGameplayTestOfferingDoor::StaticClass(), FVector(50.f, 0.f, 0.f)));
	Offering->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
	AEDoorOpener* Front = static_cast<AEDoorOpener*>(Place(AEDoorOpener::StaticClass(), FVector(50.f, -20.f, 0.f)));
	AEDoorOpener* Back = static_cast<AEDoorOpener*>(Place(AEDoorOpener::StaticClass(), FVector(50.f, 20.f, 0.f)));
	AGameplayTestDoorUse* FrontUse = static_cast<AGameplayTestDoorUse*>(Place(AGameplayTestDoorUse::StaticClass(), Front->Location));
	// A plain interaction is enough for the back, since it is compared by identity and checked for
	// collision but never asked for lines.
	AEInteractObject* BackUse = static_cast<AEInteractObject*>(Place(AEInteractObject::StaticClass(), Back->Location));
	Front->InteractionZone = FrontUse;
	Back->InteractionZone = BackUse;
	Offering->FrontOpener = Front;
	Offering->BackOpener = Back;
	Offering->InteractionZone = FrontUse;
	// Openers and zone are linked before PostBeginPlay, so the door already has them when it
	// begins play.
	Offering->PostBeginPlay();
	FrontUse->Owner = Offering;
	FrontUse->PostBeginPlay();
	APawn* Pawn = C->Pawn;
	// The door faces +X: side 1 is -Y, the front opener's.
	struct FCase { FLOAT Y; BYTE State; AEInteractObject* For; INT Lines; } const Cases[] = {
		{-60.f, DS_Closed, FrontUse, 3}, {60.f, DS_Closed, BackUse, 1}, {60.f, DS_Open, BackUse, 3},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Y);
		Pawn->Location = FVector(50.f, Case.Y, Pawn->Location.Z);
		Offering->DoorState = Case.State;
		EXPECT_EQ(Offering->GetInteractionFor(Pawn), Case.For);
		EXPECT_EQ(Offering->IsOnInteractionSide(Pawn), Case.For == FrontUse);
		TArray<FInteractionText> Lines;
		// The front interaction is asked in every case, even with the pawn at the back, so the
		// number of lines depends on where the pawn stands and on the door's state.
		FrontUse->AddInteractItems(Lines, C);
		// An ASSERT because the next line indexes the last entry.
		ASSERT_EQ(Lines.Num(), Case.Lines);
		EXPECT_EQ(Lines(Case.Lines - 1).Kind, DIK_OpticCable) << "the optic cable comes last, on either side";
		if (Case.Lines == 3) EXPECT_EQ(Lines(0).Kind, DIK_Open);
	}
	// Script asks the same from bytecode.
	{
		FScriptAssembler Code;
		Code.Native(1089);
		// An object operand in bytecode is an INT, so the pawn goes in as a script handle and not
		// as a pointer.
		Code.Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(Pawn)));
		Code.EndParms();
		UObject* Answer = nullptr;
		FScriptFrame Frame(nullptr, Offering, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Offering, &Answer);
		EXPECT_FALSE(Frame.Halted);
		// Nothing may be left over: a remainder would mean that the native read its parameters
		// differently from how they were written.
		EXPECT_EQ(Frame.CodeEnd - Frame.Code, 0);
		EXPECT_EQ(Answer, Offering->GetInteractionFor(Pawn));
		// Needed beside the comparison above, which two null answers would also pass.
		EXPECT_NE(Answer, nullptr);
	}
	EXPECT_EQ(Offering->GetInteractionFor(nullptr), nullptr);
	EXPECT_EQ(Offering->GetInteractionFor(Front), nullptr) << "no pawn, no side";

	// A trigger takes the openers' interactions out of reach while the door moves.
	FrontUse->SetCollision(1);
	// Switched on first, so that finding it off after the trigger is a real change.
	BackUse->SetCollision(1);
	Offering->TriggerDoor(Front, Pawn);
	EXPECT_FALSE(FrontUse->IsCollidingActors());
	EXPECT_FALSE(BackUse->IsCollidingActors());
	Offering->NotifyOpeners(1);
	EXPECT_TRUE(FrontUse->IsCollidingActors());
}

TEST_F(DoorInteractionTest, InCoopPlayAShutDoorIsInReachOnlyWithRoomBesideItAndNoOtherPlayerAtIt)
{
	APawn* Pawn = C->Pawn;
	ASSERT_NE(Pawn, nullptr);
	Door->SetDoorState(DS_Closed, 0);
	// Puts the pawn at the height where a use at Z 0 counts as level. The bands below are
	// therefore even on both sides: 14 up or down is in reach and 16 is not.
	Pawn->Location = FVector(0.f, -60.f, Pawn->CollisionHeight - 95.f);
	// Set directly because IsReachable is asked here without any use having started.
	Use->UserController = C;
	struct FBand { FLOAT Dz; UBOOL bReach; } const Bands[] = {{0.f, 1}, {14.f, 1}, {-14.f, 1}, {16.f, 0}, {-16.f, 0}};
	for (const FBand& B : Bands)
	{
		Use->Location.Z = B.Dz;
		EXPECT_EQ(Use->IsReachable(), B.bReach) << "hands " << B.Dz << " off";
	}
	Use->Location.Z = 0.f;

	// Set after the height checks, which hold without it. The checks for room and for another
	// player follow under this flag.
	Info->MapFlags |= LIMAP_CoopMap;
	const FVector Stand = Use->CoopStandPoint(1);
	// The stand point lies 45.5 back from the door's X of 50, at 4.5, and 42 out from its plane.
	// Side 2 mirrors just the Y.
	EXPECT_NEAR(Stand.X, 50.f - 45.5f, 0.01f);
	EXPECT_NEAR(Stand.Y, -42.f, 0.01f);
	EXPECT_NEAR(Use->CoopStandPoint(2).Y, 42.f, 0.01f) << "the other side stands across the door";
	EXPECT_TRUE(Use->IsReachable()) << "room to stand";
	// The room's wall, 100 off its middle, stands where the player would beside a door moved up to it.
	const FVector Was = Door->Location;
	// The door moves and the interaction stays, so the stand point must follow the door: -30 -
	// 45.5 = -75.5, which is 24.5 from the wall at -100.
	Door->Location.X = -30.f;
	EXPECT_FALSE(Use->IsReachable()) << "no room beside the door";
	Door->DoorState = DS_Open;
	EXPECT_TRUE(Use->IsReachable()) << "an open door needs no room beside it";
	Door->DoorState = DS_Closed;
	Door->Location = Was;
	EXPECT_TRUE(Use->IsReachable());

	APlayerController* Other = static_cast<APlayerController*>(Place(gametest::ScriptClass(TEXT("GHPlayerController")), FVector(0.f, 60.f, 0.f)));
	// The new controller takes over the old head of the list before it becomes the head, so the
	// logged-in player stays in the list.
	Other->NextController = Info->FirstController;
	Info->FirstController = Other;
	appSetCurrentInteraction(Other, Use);
	EXPECT_FALSE(Use->IsReachable()) << "another player is at the door";
	appSetCurrentInteraction(Other, nullptr);
	// Being in the level is not enough to block the door: the other player must have this
	// interaction as his current one.
	EXPECT_TRUE(Use->IsReachable());
	Info->MapFlags &= ~LIMAP_CoopMap;
}

TEST_F(DoorInteractionTest, ASlidingDoorsOwnInteractionSlidesItOpenAndShutAtTheUsePace)
{
	AGameplayTestSlidingDoor* Sliding = static_cast<AGameplayTestSlidingDoor*>(Place(AGameplayTestSlidingDoor::StaticClass(), FVector(200.f, 0.f, 0.f)));
	Sliding->SlideOffset = FVector(0.f, 100.f, 0.f);
	Sliding->DoorOptions |= DO_CanOpen;
	Sliding->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
	// A scale other than 1 makes its part in the pace visible: the paced cases expect 2 * 1.3 =
	// 2.6 seconds.
	Sliding->DrawScale = 2.f;
	Sliding->PostBeginPlay();
	AGameplayTestSlideUse* Slide = static_cast<AGameplayTestSlideUse*>(Place(AGameplayTestSlideUse::StaticClass(), Sliding->Location));
	Slide->Owner = Sliding;
	Slide->PostBeginPlay();
	Sliding->InteractionZone = Slide;
	ASSERT_EQ(Slide->Door, Sliding);
	Slide->UserController = C;
	TArray<FInteractionText> Lines;
	Slide->AddInteractItems(Lines, C);
	ASSERT_EQ(Lines.Num(), 1) << "a shut sliding door offers its opening from either side";
	EXPECT_EQ(Lines(0).Kind, DIK_SlideOpen);

	struct FCase { BYTE Kind; BYTE LockSide; DWORD Options; const char* Label; UBOOL bPaced; } const Cases[] = {
		{DIK_SlideOpen, 0, 0, "SlideOpen", 1},
		{DIK_SlideOpen, 0, SLO_ForceStand, "SlideOpenForceStand", 1},
		{DIK_SlideOpen, 3, 0, "SlideOpenLocked", 0},
		{DIK_SlideClose, 0, 0, "SlideClose", 1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		Sliding->LockSide = Case.LockSide;
		Sliding->SlideOptions = Case.Options;
		// A paced use overwrites both values, so they are reset for each case. Without that, the
		// locked case would still see the 2.6 of the case before it and not the 1 that shows it
		// was left alone.
		Sliding->MoveTime = 1.f;
		Sliding->bLinearMove = 0;
		Slide->States.clear();
		Slide->InitInteract(C, Case.Kind);
		ASSERT_FALSE(Slide->States.empty());
		EXPECT_EQ(Slide->States.back().second, Case.Label);
		EXPECT_FLOAT_EQ(Sliding->MoveTime, Case.bPaced ? 2.f * 1.3f : 1.f);
		EXPECT_EQ(Sliding->bLinearMove, Case.bPaced ? 1 : 0);
		Slide->StopInteract(C);
	}
	Sliding->LockSide = 0;
	Slide->InitInteract(C, DIK_SlideOpen);
	Slide->Interact(C);
	// The count covers the whole test, so 1 also shows that none of the starts and ends in the
	// loop triggered the door. Interact is the step that does.
	EXPECT_EQ(Sliding->Triggers, 1) << "the slide use triggers the door for its script";
	Slide->StopInteract(C);
}
