// The trap hatch's use: its opening timed by its open key and the use sat
// across the opening, what it offers by the trap's flags, the moves each kind
// starts on the floor and on a narrow ladder, the trigger and pattern event an
// opening sends, the one-use hatch whose use goes once it is opened, and a
// hatch's lock picked through the rig.
#include "GameplayTestSupport.h"
#include "RecordingLevelPhysics.h"

#include "core/Object/NativeMembers.h"
#include "core/Object/UnClass.h"
#include "engine/Level/CollisionChannels.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PopObjectInteractions.h"
#include "gameplay/Interactions/TrapInteraction.h"
#include "gameplay/Objects/EPickLockSystem.h"
#include "gameplay/Objects/TrapMover.h"

#include <cmath>

// A hatch whose script-side class declares the trap's members, and counts its triggers.
class ATrapTestHatch : public AETrapMover
{
	DECLARE_CLASS(ATrapTestHatch, AETrapMover, 0, GameplayTest)
	void StaticConstructor()
	{
		// The names on the left are the ones the members are looked up by; the C++ fields behind
		// them are named differently, so a renamed field needs only its offset changed here.
		const FNativeMember Members[] = {
			{TEXT("TrapFlags"), CPP_PROPERTY_OFFSET(Flags), NMK_Int},
			{TEXT("TrapUseFlags"), CPP_PROPERTY_OFFSET(UseFlags), NMK_Int},
			{TEXT("TrapOnceFlags"), CPP_PROPERTY_OFFSET(OnceFlags), NMK_Int},
			{TEXT("OpeningSize"), CPP_PROPERTY_OFFSET(Opening), NMK_Vector},
			{TEXT("LockPins"), CPP_PROPERTY_OFFSET(Pins), NMK_Int, 5},
			{TEXT("AIPatternName"), CPP_PROPERTY_OFFSET(Pattern), NMK_Name},
			{TEXT("AIPatternLabel"), CPP_PROPERTY_OFFSET(Label), NMK_Name},
			{TEXT("MoveTime"), CPP_PROPERTY_OFFSET(MoveTime), NMK_Float},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	INT Flags = 0;
	// Usable from the start, so a case sets only the flags it is about.
	INT UseFlags = TRAP_UsableBit;
	INT OnceFlags = 0;
	FVector Opening = FVector(80.f, 0.f, 40.f);
	INT Pins[5] = {1, 2, 3, 4, 5};
	FName Pattern, Label;
	// A starting value that the timing cases can recognise: a hatch that still has 7 after its use
	// was set up was left alone, as the window is.
	FLOAT MoveTime = 7.f;
	INT Triggers = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		if (Event == FName(TEXT("Trigger"))) ++Triggers;
	}
};
IMPLEMENT_CLASS(ATrapTestHatch)

class ATrapTestUse : public AETrapInteraction
{
	DECLARE_CLASS(ATrapTestUse, AETrapInteraction, 0, GameplayTest)
	gameplaytest::FStateLog States;
	// Counts the AdjustPawnPosition events, which show that this use was asked to place a pawn.
	INT Placements = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event == FName(TEXT("AdjustPawnPosition"))) ++Placements;
		gameplaytest::LogGotoState(States, Event, Parms);
	}
};
IMPLEMENT_CLASS(ATrapTestUse)

using gameplaytest::GameplayRoomTest;

class TrapInteractionTest : public GameplayRoomTest
{
protected:
	// KeyPitch goes into KeyRot[1], the open key. With 65536 units to a full turn, the default of
	// -16384 is a quarter turn down.
	ATrapTestHatch* Hatch(DWORD Flags, INT KeyPitch = -16384)
	{
		ATrapTestHatch* H = static_cast<ATrapTestHatch*>(Place(ATrapTestHatch::StaticClass(), FVector(100, 0, 100)));
		H->Flags = static_cast<INT>(Flags);
		H->KeyRot[1] = FRotator(KeyPitch, 0, 0);
		H->LevelInfo = Patterns;
		return H;
	}
	// The hatch's key and opening have to be set before this call, because setting up the use
	// reads them and writes MoveTime back to the hatch.
	ATrapTestUse* Use(ATrapTestHatch* H)
	{
		ATrapTestUse* U = static_cast<ATrapTestUse*>(Place(ATrapTestUse::StaticClass(), H->Location));
		U->SetOwner(H);
		U->LevelInfo = Patterns;
		U->PostBeginPlay();
		return U;
	}
	static void In(AController* C, const char* State)
	{
		C->CreateStateFrame();
		C->GetStateFrame()->StateNode =
			static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(coretest::Wide(State).c_str())));
	}
	// Returns the kinds in the order they were listed, so comparing the result checks the order as
	// well as the contents.
	static std::vector<BYTE> Offered(AETrapInteraction* U)
	{
		TArray<FInteractionText> Items;
		U->AddInteractItems(Items, nullptr);
		std::vector<BYTE> Kinds;
		for (INT i = 0; i < Items.Num(); ++i) Kinds.push_back(Items(i).Kind);
		return Kinds;
	}
};

TEST_F(TrapInteractionTest, TheOpeningIsTimedByTheOpenKeyAndTheUseSitsAcrossIt)
{
	// The expected time is the key's pitch times TRAP_MoveTimePerPitch. That factor is negative,
	// so a downward pitch gives a positive time: -16384 gives about 1.46 and -8192 about 0.73. The
	// window is the exception and keeps its 7.
	const struct
	{
		const char* What;
		DWORD Flags;
		INT KeyPitch;
		FLOAT Length;
		FLOAT MoveTime;
	} Cases[] = {
		{"a quarter turn down", 0, -16384, 80.f, -16384 * TRAP_MoveTimePerPitch},
		{"a hatch whose key does not turn", 0, 0, 80.f, 0.f},
		{"a window keeps its own time", TRAPF_Window, -16384, 80.f, 7.f},
		{"an opening measured backwards", 0, -8192, -60.f, -8192 * TRAP_MoveTimePerPitch},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		ATrapTestHatch* H = Hatch(C.Flags, C.KeyPitch);
		H->Opening.X = C.Length;
		ATrapTestUse* U = Use(H);
		EXPECT_EQ(U->TrapMover, H);
		EXPECT_NEAR(H->MoveTime, C.MoveTime, 1e-5f);
		// The radius drops the sign of the length but the middle keeps it: a length of -60 gives a
		// radius of 60 and a middle at -30 along the hatch's own X.
		EXPECT_FLOAT_EQ(U->CollisionRadius, std::fabs(C.Length)) << "as wide as the opening";
		EXPECT_NEAR((U->Location - H->LocalToWorld(FVector(C.Length * 0.5f, 0.f, 0.f))).Size(), 0.f, 0.01f) << "in the opening's middle";
	}
	// The cases above use the same constant on both sides and would pass with another value for
	// it, so its size is pinned here.
	EXPECT_NEAR(-16384 * TRAP_MoveTimePerPitch, 1.46f, 0.01f);
}

TEST_F(TrapInteractionTest, WhatTheTrapOffersFollowsItsFlags)
{
	// A lock replaces opening with picking instead of adding to it, and neither is listed without
	// TRAPF_OpenOrPick. The cable depends on its own flag alone, so it is listed for locked and
	// unlocked hatches alike.
	const struct
	{
		const char* What;
		DWORD Flags;
		std::vector<BYTE> Kinds;
	} Cases[] = {
		{"only the cable", 0, {TRU_Optic}},
		{"opened, or the cable", TRAPF_OpenOrPick, {TRU_Open, TRU_Optic}},
		{"locked: picked, or the cable", TRAPF_OpenOrPick | TRAPF_Locked, {TRU_Pick, TRU_Optic}},
		{"opened, no cable under it", TRAPF_OpenOrPick | TRAPF_NoOpticCable, {TRU_Open}},
		{"locked but offering nothing of the lock", TRAPF_Locked | TRAPF_NoOpticCable, {}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		EXPECT_EQ(Offered(Use(Hatch(C.Flags))), C.Kinds);
	}
}

TEST_F(TrapInteractionTest, EachKindStartsItsMovesOnTheFloorAndOnANarrowLadder)
{
	APlayerController* C = LogInPlayerAt(FVector(-40, 0, 0));
	ASSERT_NE(C, nullptr);
	const struct
	{
		const char* What;
		BYTE Kind;
		DWORD Flags;
		const char* State;
		gameplaytest::FStateLog Moves;
	} Cases[] = {
		{"opened from below", TRU_Open, 0, "s_PlayerWalking", {{"s_OpenWindow", "OpenTrap"}}},
		{"opened as a window", TRU_Open, TRAPF_Window, "s_PlayerWalking", {{"s_OpenWindow", "OpenTrapAsWindow"}}},
		{"picked crouching", TRU_Pick, TRAPF_Locked, "s_PlayerWalking", {{"s_PickLock", "PickCrouched"}}},
		{"the cable slid under", TRU_Optic, 0, "s_PlayerWalking", {{"s_OpticCable", "None"}}},
		{"opened from the ladder", TRU_Open, 0, "s_NarrowLadder", {{"s_NarrowLadder", "OpenTrap"}}},
		{"picked from the ladder", TRU_Pick, TRAPF_Locked, "s_NarrowLadder", {{"s_NarrowLadder", "PickTrap"}}},
		{"the cable from the ladder", TRU_Optic, 0, "s_NarrowLadder", {{"s_NarrowLadder", "OpticTrap"}}},
		{"a kind it does not know", 7, 0, "s_PlayerWalking", {}},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		In(C, Case.State);
		// A new hatch and use for each case start with an empty log. The player is shared, so
		// StopInteract has to clear his current interaction before the next case.
		ATrapTestUse* U = Use(Hatch(Case.Flags));
		U->InitInteract(C, Case.Kind);
		EXPECT_EQ(U->States, Case.Moves);
		// This holds for the unknown kind 7 too: it is stored and the use becomes the player's
		// current one, but no move is started.
		EXPECT_EQ(U->TrapKind, Case.Kind);
		EXPECT_EQ(appCurrentInteractionOf(C), static_cast<AEInteractObject*>(U));
		U->StopInteract(C);
		EXPECT_EQ(appCurrentInteractionOf(C), nullptr);
	}
}

TEST_F(TrapInteractionTest, AnOpeningTriggersTheTrapSendsItsPatternEventAndAOneUseHatchLetsItsUseGo)
{
	APlayerController* C = LogInPlayerAt(FVector(-40, 0, 0));
	ASSERT_NE(C, nullptr);
	In(C, "s_PlayerWalking");
	const struct
	{
		const char* What;
		DWORD Flags;
		INT Once;
		BYTE Kind;
		// Decides both whether the hatch names a pattern and whether an event is expected. Rows
		// with 0 name none, so they show that a hatch without a pattern sends nothing.
		UBOOL bPattern;
		// The use goes only when the hatch has the one-use bit, is not locked and was opened; each
		// of the other rows lacks one of the three.
		UBOOL bGone;
	} Cases[] = {
		{"a one-use hatch, unlocked, opened", 0, TRAP_OneUseBit, TRU_Open, 1, 1},
		{"a one-use hatch still locked", TRAPF_Locked, TRAP_OneUseBit, TRU_Open, 0, 0},
		{"a hatch opened as often as wanted", 0, 0, TRU_Open, 1, 0},
		{"a one-use hatch looked under", 0, TRAP_OneUseBit, TRU_Optic, 0, 0},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		ATrapTestHatch* H = Hatch(Case.Flags);
		H->OnceFlags = Case.Once;
		if (Case.bPattern)
		{
			H->Pattern = FName(TEXT("TrapPattern"));
			H->Label = FName(TEXT("Opened"));
		}
		ATrapTestUse* U = Use(H);
		// The log belongs to the fixture and outlives a case, so it is emptied to count this
		// case's event alone.
		Patterns->Sent.clear();
		U->InitInteract(C, Case.Kind);
		U->Interact(C);
		// Expected in all four cases, the look under the hatch with the cable included.
		EXPECT_EQ(H->Triggers, 1);
		EXPECT_EQ(Patterns->Sent.size(), Case.bPattern ? 1u : 0u);
		EXPECT_EQ(U->PriorityByte, TRAP_OpenedPriority);
		// Created only now, so that what it records comes from StopInteract and not from the calls
		// above.
		FRecordingLevelPhysics Physics;
		U->StopInteract(C);
		EXPECT_EQ(U->IsPendingDelete() != 0, Case.bGone != 0);
		// The expectation depends on the kind alone: the locked hatch used with TRU_Open is
		// refreshed too, the one looked under is not.
		EXPECT_EQ(Physics.Refreshed, Case.Kind == TRU_Open ? std::vector<AActor*>{H} : std::vector<AActor*>{})
			<< "an opened trap's body is registered again where it now stands";
	}
}

TEST_F(TrapInteractionTest, InCooperativePlayATrapWithItsOpeningBlockedStaysListedButMarked)
{
	APlayerController* C = LogInPlayerAt(FVector(-60, 40, -50));
	ASSERT_NE(C, nullptr);
	C->Pawn->CrouchHeight = 30.f;
	// A floor hatch opening 80 along +X; what stands over its middle blocks it.
	ATrapTestHatch* H = Hatch(0);
	H->SetLocation(FVector(-40, 0, -95));
	ATrapTestUse* U = Use(H);
	U->UserController = C;
	// The hatch starts at X -40 and opens 80 along X, so its middle is at X 0 and its far end at X
	// 40. A crate at 80 is clear of it and one at 0 blocks it. Crates are not removed between
	// cases, so the free opening has to come first. In the first two rows Before is the opposite
	// of After, so only the call can bring about the expected flag.
	const struct { const char* What; UBOOL bCoop; FVector Crate; DWORD Before; DWORD After; } Cases[] = {
		{"a free opening", 1, FVector(80, 0, -50), IF_UnavailableInCoop, 0},
		{"something over the opening", 1, FVector(0, 0, -50), 0, IF_UnavailableInCoop},
		{"one player alone is never marked", 0, FVector(0, 0, -50), 0, 0},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		// The map flag outlives a case, so it is set or cleared each time.
		if (Case.bCoop) Patterns->MapFlags |= LIMAP_CoopMap;
		else Patterns->MapFlags &= ~LIMAP_CoopMap;
		// What stands there blocks whatever looks for room.
		AActor* Crate = AddActor(Case.Crate, 20.f, 20.f, 1);
		Crate->ColType = 4;
		// The preset fills the channel responses from ColType, so ColType has to be set first.
		appApplyCollisionPreset(Crate->ColType, Crate->ChannelResponse);
		U->InteractFlags = Case.Before;
		// Called for its side effect: asking for reachability brings the co-op mark up to date,
		// and the answer itself is not needed.
		U->IsReachable();
		EXPECT_EQ(U->InteractFlags & IF_UnavailableInCoop, Case.After);
	}
}

TEST_F(TrapInteractionTest, APickedHatchOfTheLockableKindIsUnlockedAndItsUseFreed)
{
	APlayerController* C = LogInPlayerAt(FVector(-40, 0, 0));
	ASSERT_NE(C, nullptr);
	AEPlayerController* Player = Cast<AEPlayerController>(C);
	ASSERT_NE(Player, nullptr);
	In(C, "s_PlayerWalking");
	AEPickLockSystem* Rig = static_cast<AEPickLockSystem*>(Place(AEPickLockSystem::StaticClass(), FVector(0, 0, 0)));
	Rig->PostBeginPlay();
	AEPickLockInteraction* Pick = static_cast<AEPickLockInteraction*>(Place(AEPickLockInteraction::StaticClass(), FVector(0, 0, 0)));
	Pick->Owner = Rig;
	Pick->PostBeginPlay();
	// The way from the player to the rig's use has two links, slot 1 of InteractionGUIs to the rig
	// and InteractionZone on to Pick. Picking a hatch needs both to hand the attempt over.
	Rig->InteractionZone = Pick;
	Player->InteractionGUIs[1] = Rig;
	const struct
	{
		const char* What;
		DWORD Flags2;
		UBOOL bUnlocked;
	} Cases[] = {
		{"a hatch of the lockable kind", PICK_LOCKABLE_OBJECT, 1},
		{"a hatch of no lock kind the rig knows", 0, 0},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		ATrapTestHatch* H = Hatch(TRAPF_OpenOrPick | TRAPF_Locked);
		H->ActorFlags2 |= Case.Flags2;
		ATrapTestUse* U = Use(H);
		// The player was granted the hatch's use, which holds it while the lock is worked.
		U->InteractFlags |= IF_Locked;
		U->InitInteract(C, TRU_Pick);
		EXPECT_EQ(appCurrentInteractionOf(C), static_cast<AEInteractObject*>(Pick)) << "the attempt goes on through the rig's use";
		// The first and last of the hatch's pins, 1 and 5, show that the rig took over this
		// hatch's combination.
		EXPECT_EQ(Rig->LockValues[0], 1);
		EXPECT_EQ(Rig->LockValue5, 5);
		// For a hatch the rig does not know this stays null, and the steps below then leave that
		// hatch locked and its use without a pawn to place.
		EXPECT_EQ(Pick->PickLockable, Case.bUnlocked ? static_cast<AActor*>(H) : nullptr);
		// From here on only the rig's use is driven, in the order start, place the pawn, finish,
		// stop. What happens to the hatch and its own use has to come through it.
		Pick->InitInteract(C, 0);
		Pick->SetPawnPosition(C->Pawn);
		EXPECT_EQ(U->Placements, Case.bUnlocked ? 1 : 0) << "the hatch's use places the picking pawn";
		Pick->Interact(C);
		EXPECT_EQ((H->Flags & TRAPF_Locked) == 0, Case.bUnlocked != 0);
		EXPECT_EQ(H->Triggers, 0) << "picking opens nothing";
		Pick->StopInteract(C);
		if (Case.bUnlocked)
		{
			EXPECT_FALSE(U->InteractFlags & IF_Locked) << "the hatch's use is free again";
			EXPECT_EQ(Offered(U), (std::vector<BYTE>{TRU_Open, TRU_Optic})) << "a picked hatch is opened next";
		}
		else
			EXPECT_EQ(Offered(U), (std::vector<BYTE>{TRU_Pick, TRU_Optic}));
	}
	// Takes the rig out of the player's slot, so that he no longer points to it when the room is
	// torn down.
	Player->InteractionGUIs[1] = nullptr;
}
