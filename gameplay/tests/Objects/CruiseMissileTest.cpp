// The cruise missile and its head panels: the parts, keypad and two sides
// built at begin play, the required choices drawn, the hatch opening and
// closing, the heads' selection, the confirmations that end the missile or
// raise its payload, the countdown between them, and the rumble of a right
// choice.
#include "GameplayTestSupport.h"

#include "core/Base/Hashes.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "gameplay/Interactions/MissileInteraction.h"
#include "gameplay/Objects/CruiseMissile.h"
#include "gameplay/Objects/CruiseMissileHead.h"
#include "gameplay/Objects/EKeyPad.h"

#include <deque>
#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A missile that records its "DestroyObject" events.
class AMissileTestMissile : public AECruiseMissile
{
	DECLARE_CLASS(AMissileTestMissile, AECruiseMissile, 0, GameplayTest)
	INT Destroyed = 0;
	// Adds one for each matching event and passes nothing on to the parent class, so a missile
	// that ends twice shows as 2 and not merely as ended.
	void DeliverEvent(FName Event, void*) override { Destroyed += Event == FName(TEXT("DestroyObject")); }
};
IMPLEMENT_CLASS(AMissileTestMissile)

// A head user that records the rumbles and cancels it is sent.
class AMissileTestPlayer : public APlayerController
{
	DECLARE_CLASS(AMissileTestPlayer, APlayerController, 0, GameplayTest)
	INT Rumbles = 0;
	// The INT carried by each cancel, in the order sent; a cancel without parameters is not
	// recorded.
	std::vector<INT> Cancels;
	void DeliverEvent(FName Event, void* Parms) override
	{
		Rumbles += Event == FName(TEXT("RumbleShake"));
		if (Event == FName(TEXT("AltComCancel")) && Parms) Cancels.push_back(*static_cast<INT*>(Parms));
	}
};
IMPLEMENT_CLASS(AMissileTestPlayer)

namespace
{
	// Draws handed out front first. PostBeginPlay takes two of them, the first for RequiredChoice1
	// and the second for RequiredChoice2.
	std::deque<FLOAT> GMissileDraws;
	FLOAT MissileFrand()
	{
		// A dry queue draws 0, which makes the required choice 0. A test that begins play again
		// and needs other choices must refill the queue first.
		if (GMissileDraws.empty()) return 0.f;
		const FLOAT V = GMissileDraws.front();
		GMissileDraws.pop_front();
		return V;
	}
	INT MissileRand() { return 0; }
}

class CruiseMissileTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		// Four times the draw, cut to a whole number, is the choice: 0.3 gives 1.2 and so 1, 0.8
		// gives 3.2 and so 3. Most tests below lean on this pair.
		GMissileDraws = {0.3f, 0.8f};
		appSetRandomFunctions({&MissileFrand, &MissileRand});
		Audio = ListenIn();
		Missile = static_cast<AMissileTestMissile*>(Place(AMissileTestMissile::StaticClass(), FVector(0, 0, 0)));
		Missile->LevelInfo = Patterns;
		Missile->HatchDesc.Mesh = Mesh();
		Missile->HatchDesc.RelativeLocation = FVector(0, 0, 10);
		Missile->PayloadDesc.Mesh = Mesh();
		Missile->PayloadDesc.RelativeLocation = FVector(0, 0, 5);
		Missile->HatchTravel = 20.f;
		Missile->PayloadTravel = 30.f;
		Missile->Countdown = 5.f;
		Missile->StartSound = Sound();
		Missile->ConfirmSound = Sound();
		Missile->BumpSound = Sound();
		for (INT i = 0; i < 2; ++i)
		{
			Players[i] = static_cast<AMissileTestPlayer*>(Place(AMissileTestPlayer::StaticClass(), FVector(0, 0, 0)));
			Players[i]->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 100.f * i, 0)));
			Heads[i] = static_cast<AECruiseMissileHead*>(Place(AECruiseMissileHead::StaticClass(), FVector(0, 0, 0)));
			// Eight meshes serve both sides: the first side uses 0 to 3, the mirrored side 4 to 7.
			for (INT m = 0; m < 8; ++m) Heads[i]->ButtonMeshes.AddItem(Mesh());
		}
		// Must come last: it builds the parts from the descriptions set above and uses up the two
		// draws.
		Missile->PostBeginPlay();
	}
	void TearDown() override
	{
		// The random functions are set for the whole program, so they are taken out here or later
		// tests would go on drawing from this queue.
		appRemoveRandomFunctions();
		GameplayRoomTest::TearDown();
	}
	// Each call makes a new object, so comparing pointers is enough to tell which mesh a part was
	// given.
	UStaticMesh* Mesh() { return static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage)); }
	USound* Sound() { return static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage)); }
	// Both sides taken up by their players, each head on its choice.
	void TakeUp(INT Choice0, INT Choice1)
	{
		// InitHead needs the missile's interactions, so PostBeginPlay must have run. The choices
		// are then written straight to the field and not through Select, which would send the
		// player a cancel.
		Heads[0]->InitHead(Missile, Missile->Interaction1, Players[0]);
		Heads[1]->InitHead(Missile, Missile->Interaction2, Players[1]);
		Heads[0]->CurrentChoice = Choice0;
		Heads[1]->CurrentChoice = Choice1;
	}
	// Counts over everything recorded since SetUp, so the numbers expected in the tests are
	// running totals.
	INT Played(USound* S) const
	{
		INT N = 0;
		for (const UGameplayTestAudio::FPlayed& P : Audio->Played) N += P.Sound == S;
		return N;
	}

	UGameplayTestAudio* Audio = nullptr;
	AMissileTestMissile* Missile = nullptr;
	AMissileTestPlayer* Players[2] = {};
	AECruiseMissileHead* Heads[2] = {};
};

TEST_F(CruiseMissileTest, BeginPlayBuildsThePartsTheKeypadAndTheTwoSides)
{
	ASSERT_NE(Missile->Keypad, nullptr);
	EXPECT_EQ(Missile->Keypad->Base, Missile);
	EXPECT_EQ(Missile->Keypad->RelativeLocation, FVector(19, -14.5f, 0));
	EXPECT_EQ(Missile->Keypad->RelativeRotation, FRotator(0, -16383, 0));
	ASSERT_NE(Missile->Hatch, nullptr);
	ASSERT_NE(Missile->Payload, nullptr);
	EXPECT_EQ(Missile->Hatch->Base, Missile);
	// The payload rides on the hatch, not on the missile itself, so its relative location is
	// measured from the hatch.
	EXPECT_EQ(Missile->Payload->Base, Missile->Hatch);
	for (AEGameplayObject* Part : {Missile->Hatch, Missile->Payload})
	{
		EXPECT_EQ(Part->Owner, Missile);
		EXPECT_FALSE(Part->IsDestructible());
		EXPECT_EQ(Part->CollisionRadius, 1.f);
	}
	EXPECT_EQ(Missile->Hatch->StaticMesh, Missile->HatchDesc.Mesh);
	EXPECT_EQ(Missile->Payload->RelativeLocation, FVector(0, 0, 5));

	// A full turn is 65536 units, so the two sides face just under a quarter turn to either hand
	// of the missile.
	const struct { AEMissileInteraction* Use; INT Yaw; DWORD Mirrored; } Sides[] = {
		{Missile->Interaction1, -16383, 0}, {Missile->Interaction2, 16383, MIF_MirroredSide}};
	for (const auto& S : Sides)
	{
		ASSERT_NE(S.Use, nullptr);
		EXPECT_EQ(S.Use->Missile, Missile);
		EXPECT_EQ(S.Use->Owner, Missile);
		EXPECT_EQ(S.Use->Base, Missile);
		EXPECT_EQ(S.Use->RelativeRotation, FRotator(0, S.Yaw, 0));
		EXPECT_EQ(S.Use->MissileFlags & MIF_MirroredSide, S.Mirrored);
		EXPECT_EQ(S.Use->CollisionRadius, 100.f);
		EXPECT_FALSE(S.Use->HasFlag3(AF3_CollideActors)) << "a closed missile offers neither side";
	}
	EXPECT_EQ(Missile->MissileState, MISSILE_Closed);
	EXPECT_EQ(Missile->RequiredChoice1, 1);
	EXPECT_EQ(Missile->RequiredChoice2, 3);

	// Begun again (a loaded map), it keeps its parts and lists itself on the keypad once.
	AEGameplayObject* Hatch = Missile->Hatch;
	AEMissileInteraction* First = Missile->Interaction1;
	// The queue is empty by now, so this call draws 0 for both choices; that is why the required
	// choices are checked before it.
	Missile->PostBeginPlay();
	EXPECT_EQ(Missile->Hatch, Hatch);
	EXPECT_EQ(Missile->Interaction1, First);
	INT Listed = 0;
	for (AActor* T : Missile->Keypad->Targets) Listed += T == Missile;
	EXPECT_EQ(Listed, 1);
}

TEST_F(CruiseMissileTest, TheRequiredChoicesAreTheWholeQuartersOfTheDraw)
{
	// The edges of the quarters: 0.2499 gives 0.9996 and stays 0, while 0.25 gives exactly 1. A
	// draw of 1 would give 4, one past the last button, and has to come out as 0.
	const struct { FLOAT Draw; INT Choice; } Cases[] = {{0.f, 0}, {0.2499f, 0}, {0.25f, 1}, {0.74f, 2}, {0.9999f, 3}, {1.f, 0}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Draw);
		GMissileDraws = {C.Draw, C.Draw};
		Missile->PostBeginPlay();
		EXPECT_EQ(Missile->RequiredChoice1, C.Choice);
		EXPECT_EQ(Missile->RequiredChoice2, C.Choice);
	}
}

TEST_F(CruiseMissileTest, TheHatchOpensOffersBothSidesAndClosesAgain)
{
	Missile->SetMissileState(MISSILE_Opening);
	EXPECT_EQ(Played(Missile->StartSound), 1);
	Missile->Tick(0.5f, 0);
	// With a travel of 20, half a second moves the hatch 10 along X, so the whole way takes one
	// second. Z keeps the 10 it was given in the description.
	EXPECT_FLOAT_EQ(Missile->Hatch->RelativeLocation.X, 10.f);
	EXPECT_FLOAT_EQ(Missile->Hatch->RelativeLocation.Z, 10.f);
	// Brings the total to 1.1 seconds; the tick that passes the full second also changes the state
	// and offers the sides.
	Missile->Tick(0.6f, 0);
	EXPECT_EQ(Missile->MissileState, MISSILE_Open);
	EXPECT_TRUE(Missile->Interaction1->HasFlag3(AF3_CollideActors));
	EXPECT_TRUE(Missile->Interaction2->HasFlag3(AF3_CollideActors));

	Missile->SetMissileState(MISSILE_Closing);
	// The sides are withdrawn as soon as closing starts, before any tick has moved the hatch.
	EXPECT_FALSE(Missile->Interaction1->HasFlag3(AF3_CollideActors));
	for (INT i = 0; i < 3; ++i) Missile->Tick(0.5f, 0);
	EXPECT_EQ(Missile->MissileState, MISSILE_Closed);
	Missile->SetMissileState(MISSILE_Opening);
	EXPECT_EQ(Played(Missile->StartSound), 2) << "the start sound comes with each opening from closed";
	Missile->SetMissileState(MISSILE_Opening);
	EXPECT_EQ(Played(Missile->StartSound), 2) << "but not from opening";
}

TEST_F(CruiseMissileTest, AHeadTakesItsSideAndWrapsItsSelection)
{
	TakeUp(0, 0);
	EXPECT_EQ(Missile->Head1, Heads[0]);
	EXPECT_EQ(Missile->Head2, Heads[1]);
	EXPECT_EQ(Heads[1]->Side(), 1);
	ASSERT_EQ(Heads[1]->Buttons.Num(), 4);
	EXPECT_EQ(Heads[1]->Buttons(2)->StaticMesh, Heads[1]->ButtonMeshes(6)) << "the mirrored side's buttons are the second four";
	EXPECT_EQ(Heads[0]->Buttons(2)->StaticMesh, Heads[0]->ButtonMeshes(2));
	// The lit buttons follow the required choices 1 and 3, not the current choice, which is 0 on
	// both heads here.
	EXPECT_EQ(Heads[0]->ButtonLight[1], 1.f) << "the first side's required choice is lit";
	EXPECT_EQ(Heads[0]->ButtonLight[0], 0.f);
	EXPECT_EQ(Heads[1]->ButtonLight[3], 1.f);

	// Direction 1 steps up and 0 steps down, both around the four buttons: down from 0 lands on 3,
	// up from 3 lands on 0.
	const struct { INT From, Direction, To; } Cases[] = {{0, 0, 3}, {3, 1, 0}, {1, 1, 2}, {2, 0, 1}};
	for (const auto& C : Cases)
	{
		Heads[0]->CurrentChoice = C.From;
		Heads[0]->Select(C.Direction);
		EXPECT_EQ(Heads[0]->CurrentChoice, C.To) << C.From << " " << C.Direction;
	}
	EXPECT_EQ(Players[0]->Cancels, (std::vector<INT>{1, 1, 1, 1})) << "each change takes the told readiness back";

	// The marker follows the selection.
	UProjectorRenderInfo* Marker = static_cast<UProjectorRenderInfo*>(UObject::ConstructObject(UProjectorRenderInfo::StaticClass(), GTransientPackage));
	Heads[0]->Marker = Marker;
	// The last case left the choice on 1, so the marker shows on button 2 here and must have left
	// it for button 3 after the next step.
	Heads[0]->Select(1);
	for (INT i = 0; i < 4; ++i) EXPECT_EQ(Heads[0]->Buttons(i)->Projectors.Num(), i == Heads[0]->CurrentChoice ? 1 : 0) << i;
	Heads[0]->Select(1);
	for (INT i = 0; i < 4; ++i) EXPECT_EQ(Heads[0]->Buttons(i)->Projectors.Num(), i == Heads[0]->CurrentChoice ? 1 : 0) << i;
}

TEST_F(CruiseMissileTest, TheButtonsHoldTheMarkerByReferenceAndNeverEndItUnderTheHead)
{
	TakeUp(0, 0);
	UProjectorRenderInfo* Marker = static_cast<UProjectorRenderInfo*>(UObject::ConstructObject(UProjectorRenderInfo::StaticClass(), GTransientPackage));
	Heads[0]->Marker = Marker;
	Heads[0]->CurrentChoice = 1;
	for (INT Step = 0; Step < 6; ++Step)
	{
		// Two steps up and one down, twice over: from 1 the choice goes 2, 3, 2, 3, 0, 3, which
		// crosses the wrap once in each direction.
		Heads[0]->Select(Step % 3 != 2);
		EXPECT_EQ(Marker->RefCount, 2) << "the head and the one button showing it, step " << Step;
		for (INT i = 0; i < 4; ++i)
			EXPECT_EQ(Heads[0]->Buttons(i)->Projectors.ContainsItem(Marker), i == Heads[0]->CurrentChoice) << Step << " " << i;
	}
	// The shown button ends (its list let go as an actor's end lets it go):
	// the marker lives on with the head, which shows it again.
	AEGameplayObject* Shown = Heads[0]->Buttons(Heads[0]->CurrentChoice);
	// Drops the button's reference only, so the count falls from 2 to the head's 1.
	appReleaseProjectorList(Shown->Projectors);
	ASSERT_EQ(Marker->RefCount, 1);
	Heads[0]->Select(1);
	EXPECT_EQ(Marker->RefCount, 2);
	EXPECT_EQ(Heads[0]->Marker, Marker);
	// Another marker takes the old one's place: the old one is let go.
	UProjectorRenderInfo* Other = static_cast<UProjectorRenderInfo*>(UObject::ConstructObject(UProjectorRenderInfo::StaticClass(), GTransientPackage));
	// Both references are the test's own. They hold Marker's count above zero after the head and
	// button let go, so it can still be read, and they make Other's 3 the test, the head and the
	// button.
	Other->AddReference();
	Marker->AddReference();
	Heads[0]->Marker = Other;
	Heads[0]->Select(1);
	EXPECT_EQ(Marker->RefCount, 1) << "only the test's own reference is left";
	EXPECT_EQ(Other->RefCount, 3);
}

TEST_F(CruiseMissileTest, RightConfirmationsShowTheLevelsSharedProjection)
{
	UProjectorRenderInfo* Shared = static_cast<UProjectorRenderInfo*>(UObject::ConstructObject(UProjectorRenderInfo::StaticClass(), GTransientPackage));
	// The test's reference is the base of 1 that the counts below build on, and it keeps the
	// projection alive between cases.
	Shared->AddReference();
	struct FCase
	{
		const char* What;
		UProjectorRenderInfo* Entry;
		INT Choice1;
		UBOOL bSecond;
		UBOOL bFirstHead, bSecondHead, bHatch;
	};
	// The required choices are 1 and 3.
	const FCase Cases[] = {
		{"the first right confirmation shows it on its head", Shared, 3, 0, 1, 0, 0},
		{"the second also on its head and the hatch", Shared, 3, 1, 1, 1, 1},
		{"a wrong second shows nothing more", Shared, 2, 1, 1, 0, 0},
		{"a level without one shows none", nullptr, 3, 1, 0, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Patterns->SharedProjector = C.Entry;
		// Beginning play again keeps interactions that are already there, so they are cleared to
		// get fresh ones for each case.
		Missile->Interaction1 = Missile->Interaction2 = nullptr;
		// Confirmations left from the case before would otherwise count toward this one.
		Missile->ConfirmFlags = Missile->DoneFlags = 0;
		GMissileDraws = {0.3f, 0.8f};
		Missile->PostBeginPlay();
		Missile->SetMissileState(MISSILE_Open);
		TakeUp(1, C.Choice1);
		// The heads and the hatch are the same actors in every case, so what the last case
		// projected is let go before counting starts.
		for (AActor* A : {static_cast<AActor*>(Heads[0]), static_cast<AActor*>(Heads[1]), static_cast<AActor*>(Missile->Hatch)})
			appReleaseProjectorList(A->Projectors);
		ASSERT_EQ(Shared->RefCount, 1);
		Missile->ConfirmHead(Heads[0]);
		if (C.bSecond) Missile->ConfirmHead(Heads[1]);
		EXPECT_EQ(Heads[0]->Projectors.Num(), C.bFirstHead ? 1 : 0);
		EXPECT_EQ(Heads[1]->Projectors.Num(), C.bSecondHead ? 1 : 0);
		EXPECT_EQ(Missile->Hatch->Projectors.Num(), C.bHatch ? 1 : 0);
		// With both heads and the hatch showing it the count is 1 + 3 = 4; without a level entry
		// it stays at 1.
		EXPECT_EQ(Shared->RefCount, 1 + C.bFirstHead + C.bSecondHead + C.bHatch) << "each list holds its own reference";
	}
	for (AActor* A : {static_cast<AActor*>(Heads[0]), static_cast<AActor*>(Heads[1]), static_cast<AActor*>(Missile->Hatch)})
		appReleaseProjectorList(A->Projectors);
	Patterns->SharedProjector = nullptr;
}

TEST_F(CruiseMissileTest, AHeadWithTooFewMeshesLeavesTheMissingButtonsBare)
{
	// Five meshes cover the first side's four and just one of the mirrored side's. Its button 0
	// takes index 4, while buttons 1 to 3 would need 5 to 7, past the end of the array.
	Heads[1]->ButtonMeshes.Empty();
	Heads[1]->ButtonMeshes.AddItem(Mesh());
	Heads[1]->ButtonMeshes.AddItem(Mesh());
	Heads[1]->ButtonMeshes.AddItem(Mesh());
	Heads[1]->ButtonMeshes.AddItem(Mesh());
	Heads[1]->ButtonMeshes.AddItem(Mesh());
	Heads[1]->InitHead(Missile, Missile->Interaction2, Players[1]);
	ASSERT_EQ(Heads[1]->Buttons.Num(), 4);
	EXPECT_EQ(Heads[1]->Buttons(0)->StaticMesh, Heads[1]->ButtonMeshes(4));
	for (INT i = 1; i < 4; ++i) EXPECT_EQ(Heads[1]->Buttons(i)->StaticMesh, nullptr) << i;
}

TEST_F(CruiseMissileTest, ConfirmationsEndTheMissileOrRaiseItsPayload)
{
	struct FCase
	{
		const char* What;
		INT Choice0, Choice1;
		// Seconds between the two confirmations (negative: only the first head confirms).
		FLOAT Between;
		// What is expected after the closing short tick, not straight after the last confirmation.
		BYTE State;
		INT Destroyed;
		UBOOL bDone;
	};
	// The required choices are 1 and 3; the countdown is 5 seconds.
	const FCase Cases[] = {
		{"the first confirmation wrong ends it at once", 0, 3, -1.f, MISSILE_Destroyed, 1, 0},
		{"one right confirmation starts the countdown", 1, 0, -1.f, MISSILE_Open, 0, 0},
		{"both right within the countdown", 1, 3, 2.f, MISSILE_PayloadRising, 0, 1},
		{"the second wrong ends it", 1, 2, 2.f, MISSILE_Destroyed, 1, 0},
		{"the countdown run out ends it once", 1, 3, 6.f, MISSILE_Destroyed, 1, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Missile->Interaction1 = Missile->Interaction2 = nullptr;
		Missile->ConfirmFlags = Missile->DoneFlags = 0;
		Missile->Countdown = 5.f;
		Missile->Destroyed = 0;
		GMissileDraws = {0.3f, 0.8f};
		Missile->PostBeginPlay();
		Missile->SetMissileState(MISSILE_Open);
		// Kept aside because the missile clears its own pointers when the sides end, and the
		// objects must still be asked whether they are being deleted.
		AEMissileInteraction* Uses[2] = {Missile->Interaction1, Missile->Interaction2};
		TakeUp(C.Choice0, C.Choice1);
		Missile->ConfirmHead(Heads[0]);
		if (C.Between >= 0.f)
		{
			// Half-second steps add up exactly: 2 seconds is 4 ticks, 6 seconds is 12. In the
			// second case the countdown of 5 runs out inside the loop, so the remaining ticks and
			// the late right confirmation reach a missile that has already ended and must not end
			// it again.
			for (FLOAT T = 0.f; T < C.Between; T += 0.5f) Missile->Tick(0.5f, 0);
			Missile->ConfirmHead(Heads[1]);
		}
		// Long enough to let a repeated ending show in the count, yet too short to use up a
		// countdown that has just begun.
		Missile->Tick(0.01f, 0);
		EXPECT_EQ(Missile->MissileState, C.State);
		EXPECT_EQ(Missile->Destroyed, C.Destroyed);
		EXPECT_EQ(Missile->IsDone(), C.bDone);
		// The sides go in both outcomes, and when the missile is done they go while the payload is
		// still rising.
		const UBOOL bGone = C.Destroyed || C.bDone;
		for (AEMissileInteraction* U : Uses) EXPECT_EQ(U->IsPendingDelete(), bGone);
		EXPECT_EQ(Missile->Interaction1 == nullptr, bGone);
	}
}

TEST_F(CruiseMissileTest, ThePayloadRisesForASecondAndTheMissileTakesNoMoreConfirmations)
{
	Missile->SetMissileState(MISSILE_Open);
	TakeUp(1, 3);
	Missile->ConfirmHead(Heads[0]);
	EXPECT_EQ(Played(Missile->ConfirmSound), 1);
	Missile->ConfirmHead(Heads[1]);
	EXPECT_EQ(Played(Missile->ConfirmSound), 2);
	ASSERT_EQ(Missile->MissileState, MISSILE_PayloadRising);
	Missile->Tick(0.5f, 0);
	// Starts at 5 and rises half of its travel of 30 in half a second, which makes 20.
	EXPECT_FLOAT_EQ(Missile->Payload->RelativeLocation.Z, 5.f + 15.f);
	EXPECT_EQ(Missile->Payload->ObjectFlags & GOF_DropInteractionOnStage, 0u);
	Missile->Tick(0.6f, 0);
	// The missile returns to the same open state in which it took confirmations, so the state
	// alone cannot tell that it is finished.
	EXPECT_EQ(Missile->MissileState, MISSILE_Open);
	EXPECT_NE(Missile->Payload->ObjectFlags & GOF_DropInteractionOnStage, 0u);

	// A late confirmation, even a wrong one, changes nothing any more.
	Heads[0]->CurrentChoice = 0;
	// Choice 0 is wrong for this head and would have ended the missile had it come as the first
	// confirmation.
	Missile->ConfirmHead(Heads[0]);
	EXPECT_EQ(Missile->Destroyed, 0);
	EXPECT_EQ(Missile->MissileState, MISSILE_Open);
	EXPECT_EQ(Played(Missile->ConfirmSound), 2);
}

TEST_F(CruiseMissileTest, ARightChoiceRumblesItsUserEveryTick)
{
	TakeUp(1, 0);
	// The missile is still closed and nothing is confirmed: holding the right choice is enough,
	// with one rumble for each tick whatever its length.
	for (INT i = 0; i < 3; ++i) Missile->Tick(0.1f, 0);
	EXPECT_EQ(Players[0]->Rumbles, 3);
	EXPECT_EQ(Players[1]->Rumbles, 0);
	Heads[1]->HeadUser = nullptr;
	// Now the second head is on its required choice, so the missing user is the only reason left
	// for no rumble.
	Heads[1]->CurrentChoice = 3;
	Missile->Tick(0.1f, 0);
	EXPECT_EQ(Players[1]->Rumbles, 0) << "a head nobody uses rumbles nobody";
}

TEST_F(CruiseMissileTest, ABumpPlaysItsSoundUnlessItStillPlays)
{
	AActor* Other = Place(AActor::StaticClass(), FVector(0, 0, 0));
	Missile->ProcessBump(Other);
	EXPECT_EQ(Played(Missile->BumpSound), 1);
	// Marks the sound as still playing in the test's audio, which is what must hold back the
	// second bump.
	Audio->Playing.push_back(Missile->BumpSound);
	Missile->ProcessBump(Other);
	EXPECT_EQ(Played(Missile->BumpSound), 1);
}

TEST_F(CruiseMissileTest, DestroyingTheMissileTakesItsPartsButNotItsSides)
{
	AActor* Parts[] = {Missile->Keypad, Missile->Hatch, Missile->Payload};
	Missile->OnDestroyActor();
	for (AActor* P : Parts) EXPECT_TRUE(P->IsPendingDelete());
	// Unlike an ending through confirmations, which deletes both sides and clears the pointers,
	// this path leaves the interaction set and alive.
	EXPECT_FALSE(Missile->Interaction1->IsPendingDelete());
}

TEST_F(CruiseMissileTest, ScriptSetsTheStateThroughItsNative)
{
	FScriptAssembler Code;
	Code.Native(2010).ByteConst(MISSILE_Opening);
	Code.EndParms();
	FScriptFrame Frame(nullptr, Missile, Code.Data(), Code.Size(), 0, nullptr);
	Frame.Step(Missile, nullptr);
	EXPECT_FALSE(Frame.Halted);
	// The code pointer must stop exactly at the end: bytes left over would mean the parameter or
	// its end mark was not read.
	EXPECT_EQ(Frame.CodeEnd - Frame.Code, 0) << "it reads its one parameter";
	EXPECT_EQ(Missile->MissileState, MISSILE_Opening);
	// The start sound shows that the script call does the full change of state and does not merely
	// write the field.
	EXPECT_EQ(Played(Missile->StartSound), 1);
}
