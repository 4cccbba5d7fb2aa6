// The swinging and fire doors: how much they block as they turn, the uses
// they offer a pawn by state, lock and side, the knob and the keypad's
// handles, the side they swing away to, and the pawn a bash throws back.
#include "GameplayTestSupport.h"
#include "RecordingLevelPhysics.h"

#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Info.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/DoorInteractions.h"
#include "gameplay/Objects/EFireDoor.h"
#include "gameplay/Objects/EKeyPad.h"
#include "gameplay/Objects/ESwingingDoor.h"

#include <string>

using gameplaytest::GameplayRoomTest;

namespace
{
	// A pawn that records the damage it is dealt.
	class AGameplayTestDoorPawn : public APawn
	{
		DECLARE_CLASS(AGameplayTestDoorPawn, APawn, 0, GameplayTest)
	public:
		std::vector<FTakeDamageParms> Damage;
		// The game's flags are copied at the moment of the damage, because the bash mark is gone
		// again once PawnContact returns.
		DWORD GameFlagsWhenHurt = 0;
		void DeliverEvent(FName Event, void* Parms) override
		{
			if (Event != FName(TEXT("TakeDamage")) || !Parms) return;
			// The parameters belong to the sender, so a copy is kept for the checks made after the
			// call.
			Damage.push_back(*static_cast<FTakeDamageParms*>(Parms));
			if (LevelInfo && LevelInfo->Game) GameFlagsWhenHurt = LevelInfo->Game->GameInfoFlags;
		}
	};
	IMPLEMENT_CLASS(AGameplayTestDoorPawn)

	// The uses as a bit each, in the door's order: open, stealth, bash, break, close, pick, optic.
	INT UsesOf(const FDoorUseEntry (&Entries)[DU_Count])
	{
		INT Bits = 0;
		// A disabled entry adds no bit, so comparing one number checks the whole set: a use too
		// many fails just as a missing one does.
		for (INT i = 0; i < DU_Count; ++i) Bits |= Entries[i].bEnabled ? 1 << i : 0;
		return Bits;
	}
	// One letter per use keeps the tables short; a row joins them with |, as in O | B for open and
	// bash.
	constexpr INT O = 1 << DU_Open, S = 1 << DU_Stealth, B = 1 << DU_Bash, K = 1 << DU_Break, C = 1 << DU_Close, P = 1 << DU_Pick, X = 1 << DU_Optic;
}

class SwingingDoorTest : public GameplayRoomTest
{
protected:
	// Class defaults to T's own, so NewDoor<AEFireDoor>() places a fire door and returns it as
	// one. PostBeginPlay comes last, when the options and rotations are set; the tests find the
	// door's knob in place after it.
	template <class T = AESwingingDoor> T* NewDoor(UClass* Class = T::StaticClass())
	{
		T* D = static_cast<T*>(Place(Class, FVector(0.f, 0.f, 0.f)));
		D->DoorOptions |= DO_CanOpen;
		D->MoveTime = 1.f;
		// A full turn is 65536 units, so 16383 is just short of a quarter turn, one way for side 1
		// and the other for side 2.
		D->OpenRotationSide1 = FRotator(0, 16383, 0);
		D->OpenRotationSide2 = FRotator(0, -16383, 0);
		// With its collision flags off, the door gets its pawn contacts from the tests' own calls
		// to PawnContact.
		D->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
		D->PostBeginPlay();
		return D;
	}
	// A pawn on side 1 (negative Y) or side 2 of a door facing along X.
	AGameplayTestDoorPawn* PawnAt(FLOAT Y, UBOOL bPlayer)
	{
		AGameplayTestDoorPawn* Pawn = static_cast<AGameplayTestDoorPawn*>(Place(AGameplayTestDoorPawn::StaticClass(), FVector(50.f, Y, 0.f)));
		Pawn->ActorFlags2 |= AF2_IsPawn | (bPlayer ? AF2_IsPlayerPawn : AF2_IsAIPawn);
		return Pawn;
	}
};

TEST_F(SwingingDoorTest, ItBlocksByHowFarItHasTurnedAndNotLessThanNothing)
{
	AESwingingDoor* Door = NewDoor();
	// The result is 1 for a shut door and falls as the cosine of the yaw. 10923 units are 60
	// degrees, giving 0.5 either way round; 21845 are 120 degrees, where the cosine is -0.5 and
	// the answer stops at 0.
	struct FCase { INT Yaw; FLOAT Expected; } const Cases[] = {{0, 1.f}, {10923, 0.5f}, {16384, 0.f}, {21845, 0.f}, {-10923, 0.5f}, {32768, 0.f}};
	for (const FCase& Case : Cases)
	{
		Door->Rotation = FRotator(0, Case.Yaw, 0);
		EXPECT_NEAR(Door->GetOpenness(), Case.Expected, 2e-3f) << Case.Yaw;
	}
}

TEST_F(SwingingDoorTest, TheUsesItOffersFollowItsStateLockAndSide)
{
	struct FCase
	{
		const char* What;
		BYTE State;
		BYTE LockSide;
		BYTE LockPickSide;
		DWORD Options;
		FLOAT PawnY;
		UBOOL bHandPush;
		// LockSide and LockPickSide are bit masks of sides, 1 and 2, with 3 for both. The pawn at
		// Y -60 is on side 1, so LockSide 2 leaves it the uses of a free door. A LockPickSide of 2
		// takes pick and break from it, while 0 restricts nobody.
		INT Expected;
	} const Cases[] = {
		{"shut and free", DS_Closed, 0, 0, 0, -60.f, 0, O | S | B | X},
		{"shut, no stealth, no optic", DS_Closed, 0, 0, SWO_NoStealth | SWO_NoOpticCable, -60.f, 0, O | B},
		{"locked from both sides", DS_Closed, 3, 0, 0, -60.f, 0, P | K | X},
		{"locked, picked only from the other side", DS_Closed, 3, 2, 0, -60.f, 0, X},
		{"locked, picked from this side", DS_Closed, 3, 1, 0, -60.f, 0, P | K | X},
		{"locked from the other side", DS_Closed, 2, 0, 0, -60.f, 0, O | S | B | X},
		{"open", DS_Open, 0, 0, 0, -60.f, 0, C},
		{"opening on its own", DS_Opening, 0, 0, 0, -60.f, 0, C},
		{"opening under a hand", DS_Opening, 0, 0, 0, -60.f, 1, O | B},
		{"closing", DS_Closing, 0, 0, 0, -60.f, 0, O},
	};
	AESwingingDoor* Door = NewDoor();
	AGameplayTestDoorPawn* Pawn = PawnAt(-60.f, 1);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		Door->DoorState = Case.State;
		Door->LockSide = Case.LockSide;
		Door->LockPickSide = Case.LockPickSide;
		Door->SwingOptions = Case.Options;
		// The physics mode matters in the two opening rows: a door moving by itself can be closed,
		// one pushed by hand can still be opened or bashed.
		Door->Physics = Case.bHandPush ? DPH_HandPush : DPH_DoorMove;
		Pawn->Location.Y = Case.PawnY;
		FDoorUseEntry Entries[DU_Count];
		Door->GetAvailableInteractions(Pawn, Entries);
		EXPECT_EQ(UsesOf(Entries), Case.Expected);
	}
}

TEST_F(SwingingDoorTest, AFireDoorNeverOffersStealthAndNothingThatOpensItFromItsBlockedSide)
{
	// BlockedSide uses the same side bits as the lock. From a blocked side open and bash go, but
	// the optic cable stays. The last row is blocked and locked: picking is still offered,
	// breaking is not.
	struct FCase { BYTE Blocked; BYTE LockSide; FLOAT PawnY; INT Expected; } const Cases[] = {
		{0, 0, -60.f, O | B | X},
		{1, 0, -60.f, X},
		{2, 0, -60.f, O | B | X},
		{3, 0, 60.f, X},
		{1, 3, -60.f, P | X},
	};
	AEFireDoor* Door = NewDoor<AEFireDoor>();
	AGameplayTestDoorPawn* Pawn = PawnAt(0.f, 1);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(int(Case.Blocked) * 10 + Case.LockSide);
		Door->BlockedSide = Case.Blocked;
		Door->LockSide = Case.LockSide;
		Pawn->Location.Y = Case.PawnY;
		FDoorUseEntry Entries[DU_Count];
		Door->GetAvailableInteractions(Pawn, Entries);
		EXPECT_EQ(UsesOf(Entries), Case.Expected);
	}
}

TEST_F(SwingingDoorTest, TheKnobSitsAtTheHandleAndTurnsSlowlyWhenLockedAndASecondPressStopsIt)
{
	AESwingingDoor* Door = NewDoor();
	ASSERT_NE(Door->Knob, nullptr);
	EXPECT_EQ(Door->Knob->Owner, Door);
	EXPECT_EQ(Door->Knob->Base, Door);
	EXPECT_NEAR(Door->Knob->Location.X, 100.f, 0.01f);
	EXPECT_NEAR(Door->Knob->Location.Z, Door->GetHandleHeight(), 0.01f);
	EXPECT_EQ(Door->Knob->TurnerRates[0], 75000);
	AGameplayTestDoorPawn* Pawn = PawnAt(-60.f, 1);
	// The second press stops the knob, but the fourth does not: the knob turns at 4000 for the
	// locked door and the unlocked one asks for 12000. The rows fit a press that stops a knob
	// already turning at the wanted rate, and a release that sets 0.
	struct FStep { BYTE LockSide; UBOOL bPressed; INT Rate; } const Steps[] = {
		{0, 1, 12000}, {0, 1, 0}, {3, 1, 4000}, {0, 1, 12000}, {0, 0, 0},
	};
	for (const FStep& Step : Steps)
	{
		Door->LockSide = Step.LockSide;
		Door->TurnHandle(Pawn, Step.bPressed);
		EXPECT_EQ(Door->Knob->TurnRate, Step.Rate);
	}
	Door->HandleMode = 2;
	Door->TurnHandle(Pawn, 1);
	EXPECT_EQ(Door->Knob->TurnRate, 0) << "a door without its knob shown does not turn it";
	// The pointer is taken before the door is destroyed, so the check below need not read it
	// through the door.
	AEKnob* Knob = Door->Knob;
	Level->DestroyActor(Door);
	EXPECT_TRUE(Knob->HasFlag1(AF1_PendingDestroy)) << "the knob goes with its door";
}

TEST_F(SwingingDoorTest, AKeypadOpenerPutsHandlesInPlaceOfTheKnob)
{
	AESwingingDoor* Door = NewDoor();
	AEKeyPad* Pad = static_cast<AEKeyPad*>(Place(AEKeyPad::StaticClass(), FVector(0.f, 0.f, 0.f)));
	Door->FrontOpener = Pad;
	// LinkOpener works from the openers set at the time, so FrontOpener has to be assigned first.
	Door->LinkOpener(1);
	EXPECT_EQ(Door->HandleMode, 1);
	ASSERT_NE(Door->FrontHandle, nullptr);
	ASSERT_NE(Door->BackHandle, nullptr);
	EXPECT_EQ(Door->FrontHandle->Base, Door) << "the front handle rides on the door";
	EXPECT_EQ(Door->BackHandle->Base, nullptr) << "without a partner the back handle stands on its own";
	EXPECT_NEAR(Door->BackHandle->Location.X, 107.f, 0.01f);
	EXPECT_EQ(Door->BackHandle->Rotation.Yaw, 16383);
	// Linking again without an opener must undo the first link: the knob mode returns and both
	// handle pointers are cleared.
	Door->FrontOpener = nullptr;
	Door->LinkOpener(1);
	EXPECT_EQ(Door->HandleMode, 0);
	EXPECT_EQ(Door->FrontHandle, nullptr);
	EXPECT_EQ(Door->BackHandle, nullptr);
}

TEST_F(SwingingDoorTest, ItSwingsAwayFromThePawnThatOpensIt)
{
	AESwingingDoor* Door = NewDoor();
	struct FCase { FLOAT PawnY; INT Yaw; } const Cases[] = {{-60.f, -16383}, {60.f, 16383}};
	for (const FCase& Case : Cases)
	{
		// The first case leaves the door open, so it is shut again before the next pawn opens it.
		// A pawn on side 1 gets the negative yaw of OpenRotationSide2, a pawn on side 2 the
		// positive one.
		Door->SetDoorState(DS_Closed, 0);
		Door->Instigator = PawnAt(Case.PawnY, 1);
		Door->StartOpening();
		// 12 steps of 0.1 make 1.2 seconds against a MoveTime of 1, so the door has arrived even
		// if the sum of the steps rounds a little low.
		for (INT i = 0; i < 12; ++i) Door->PerformPhysics(0.1f);
		EXPECT_EQ(Door->DoorState, DS_Open);
		EXPECT_NEAR(Door->Rotation.Yaw, Case.Yaw, 2) << Case.PawnY;
	}
	Door->SetDoorState(DS_Open, 1);
	EXPECT_EQ(Door->OpenRotation, Door->OpenRotationSide1);
}

TEST_F(SwingingDoorTest, ADoorBashedOpenThrowsAPawnInItsWayBackAndHurtsAPlayer)
{
	AESwingingDoor* Door = NewDoor();
	AEDoorInteraction* Use = static_cast<AEDoorInteraction*>(Place(AEDoorInteraction::StaticClass(), FVector(100.f, 0.f, 0.f)));
	// The zone and the knob are linked both ways before PostBeginPlay, which must end with the
	// zone knowing its door. The bash is read from this zone's InteractKind.
	Door->Knob->InteractionZone = Use;
	Use->Owner = Door->Knob;
	Use->PostBeginPlay();
	ASSERT_EQ(Use->Door, Door);
	AGameplayTestDoorPawn* Basher = PawnAt(-60.f, 1);
	Door->Instigator = Basher;
	Door->StartOpening();
	// The pawn is thrown to the side it stands on: 60 gives a speed of 300 along Y, -40 gives
	// -300. An NPC is thrown just as far but with damage 0 and another type, and an ordinary
	// opening does neither.
	struct FCase { FLOAT Y; UBOOL bPlayer; BYTE Kind; UBOOL bThrown; INT Damage; INT Type; FLOAT VelY; } const Cases[] = {
		{60.f, 1, DIK_Bash, 1, 2000, 8, 300.f},
		{60.f, 0, DIK_Bash, 1, 0, 5, 300.f},
		{-40.f, 1, DIK_Bash, 1, 2000, 8, -300.f},
		{60.f, 1, DIK_Open, 0, 0, 0, 0.f},
	};
	// The pawn reads the flags through LevelInfo->Game, so the game has to be hooked up, with its
	// flags at 0, before the first bash.
	Info->Game = Game;
	Game->GameInfoFlags = 0;
	FRecordingLevelPhysics Physics;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Y * (Case.bPlayer ? 1 : -1) + Case.Kind);
		Use->InteractKind = Case.Kind;
		AGameplayTestDoorPawn* Pawn = PawnAt(Case.Y, Case.bPlayer);
		Physics.Refreshed.clear();
		EXPECT_EQ(Door->PawnContact(Pawn), Case.bThrown);
		EXPECT_EQ(Physics.Refreshed, Case.bThrown ? std::vector<AActor*>{Door} : std::vector<AActor*>{})
			<< "the bashed door's body is registered again where it swung to";
		EXPECT_NEAR(Pawn->Velocity.Y, Case.VelY, 0.5f);
		// Damage[0] is read below, so a wrong count has to end the test here. An unthrown pawn
		// must have no damage event at all, not one with 0.
		ASSERT_EQ(Pawn->Damage.size(), Case.bThrown ? 1u : 0u);
		if (!Case.bThrown) continue;
		EXPECT_EQ(Pawn->Damage[0].Damage, Case.Damage);
		EXPECT_EQ(Pawn->Damage[0].DamageType, Case.Type);
		EXPECT_EQ(Pawn->Damage[0].Instigator, Basher);
		EXPECT_NE(Pawn->GameFlagsWhenHurt & 0x8, 0u) << "the damage knows it comes from a bash";
		EXPECT_EQ(Game->GameInfoFlags & 0x8, 0u) << "and the mark goes after it";
	}
	EXPECT_FALSE(Door->PawnContact(Object())) << "not a pawn";
}

TEST_F(SwingingDoorTest, APawnTouchingItIsRememberedAndOneTouchingItAsItClosesTurnsTheGroupBack)
{
	AESwingingDoor* Door = NewDoor();
	AGameplayTestDoorPawn* Npc = PawnAt(-60.f, 0);
	AGameplayTestDoorPawn* Player = PawnAt(60.f, 1);
	// 12.5 has an exact value as a FLOAT, so the stored push time can be compared without
	// rounding.
	Level->TimeSeconds = 12.5;
	Door->Instigator = Npc;
	EXPECT_TRUE(Door->PawnContact(Npc)) << "its own NPC passing";
	// The same call that returns true for the door's own NPC returns false for a player while it
	// closes, but still records who touched it and when.
	Door->DoorState = DS_Closing;
	EXPECT_FALSE(Door->PawnContact(Player));
	EXPECT_EQ(Door->LastPushedPawn, Player);
	EXPECT_FLOAT_EQ(Door->LastPushTime, 12.5f);
}

TEST_F(SwingingDoorTest, ScriptAsksWhetherItHasAnOpenerAndTellsItOfATouchFromBytecode)
{
	AESwingingDoor* Door = NewDoor();
	AEKeyPad* Pad = static_cast<AEKeyPad*>(Place(AEKeyPad::StaticClass(), FVector(0.f, 0.f, 0.f)));
	struct FCase { AEDoorOpener* Back; INT Expected; } const Cases[] = {{nullptr, 0}, {Pad, 1}};
	for (const FCase& Case : Cases)
	{
		Door->BackOpener = Case.Back;
		FScriptAssembler Code;
		Code.Native(1095);
		Code.EndParms();
		// -1 is neither answer, so a native that writes no result fails the check.
		INT Answer = -1;
		FScriptFrame Frame(nullptr, Door, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Door, &Answer);
		EXPECT_FALSE(Frame.Halted);
		EXPECT_EQ(Answer, Case.Expected);
	}
	AGameplayTestDoorPawn* Npc = PawnAt(-60.f, 0);
	Door->Instigator = Npc;
	FScriptAssembler Code;
	Code.Native(1096);
	// The pawn travels in the bytecode as a script handle that fits an INT, not as a pointer. The
	// native should then answer 1, as the direct PawnContact call does for the door's own NPC.
	Code.Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(Npc)));
	Code.EndParms();
	INT Answer = -1;
	FScriptFrame Frame(nullptr, Door, Code.Data(), Code.Size(), 0, nullptr);
	Frame.Step(Door, &Answer);
	EXPECT_FALSE(Frame.Halted);
	EXPECT_EQ(Answer, 1);
}

TEST_F(SwingingDoorTest, ItsKnobServesAPlayerWhoTriggeredItAndPickingUnlocksBothLeaves)
{
	AESwingingDoor* Door = NewDoor();
	AESwingingDoor* Partner = NewDoor();
	Door->PartnerDoor = Partner;
	Partner->PartnerDoor = Door;
	AEDoorInteraction* Use = static_cast<AEDoorInteraction*>(Place(AEDoorInteraction::StaticClass(), FVector(100.f, 0.f, 0.f)));
	Door->Knob->InteractionZone = Use;
	AGameplayTestDoorPawn* Pawn = PawnAt(-60.f, 1);
	EXPECT_EQ(Door->GetInteractionFor(Pawn), Use) << "no opener: the knob's";
	AEKeyPad* Pad = static_cast<AEKeyPad*>(Place(AEKeyPad::StaticClass(), FVector(0.f, 0.f, 0.f)));
	Door->BackOpener = Pad;
	EXPECT_EQ(Door->GetInteractionFor(Pawn), Use) << "the front has none: the knob's";
	// The pawn is a player, yet with no triggering actor the flag stays off; the same call with
	// Pad sets it.
	Door->TriggerDoor(nullptr, Pawn);
	EXPECT_EQ(Door->DoorFlags & DF_PlayerTriggered, 0u) << "a trigger from nothing is no trigger";
	Door->TriggerDoor(Pad, Pawn);
	EXPECT_NE(Door->DoorFlags & DF_PlayerTriggered, 0u);
	// The pawn moves to side 2, where BackOpener is set. The knob's zone is still the answer
	// because of the flag set just before.
	Pawn->Location.Y = 60.f;
	EXPECT_EQ(Door->GetInteractionFor(Pawn), Use) << "once triggered by a player, the knob serves players";
	Door->LockSide = 3;
	Partner->LockSide = 3;
	// Unlock is called on one leaf and the check is on the other, so it has to pass through
	// PartnerDoor. The partners point at each other, so that passing on must also come to an end.
	Door->Unlock();
	EXPECT_EQ(Partner->LockSide, 0);
}
