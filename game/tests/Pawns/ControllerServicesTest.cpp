// The controller's services: control requests in priority order, nested
// input ignoring, the angle distance, the cached sight lines between pawns,
// stopping the rumble on every viewport, whether the pawn is drawn, the
// following camera and the remembered look target.
#include "GameLoginFixture.h"

#include "engine/Client/UnViewport.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/LevelServices.h"
#include "engine/Session/GameEngine.h"
#include "core/Object/UnClass.h"
#include "game/Camera/EPlayerCam.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"

#include <vector>

// Drives a player controller's services by direct calls and by whole ticks, then reads its fields
// back. One fixture makes a bare controller without placing it in a level, which is enough for the
// control requests, input nesting, interaction actors and look target. The other builds a room
// with a real level, for tests that trace between pawns, tick, or need the level's engine and
// services. Where a table of cases runs on one controller, a row either sets again the fields it
// depends on or builds on the row before it, so rows cannot be moved freely.
class ControllerServicesTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		gametest::GameScriptPackage();
		C = ::ConstructObject<AEPlayerController>(AEPlayerController::StaticClass(), GTransientPackage);
	}
	AActor* NewActor(DWORD Flags2 = 0)
	{
		AActor* A = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		A->ActorFlags2 |= Flags2;
		return A;
	}
	AEPlayerController* C = nullptr;
};

TEST_F(ControllerServicesTest, RequestsKeepPriorityOrderAndTheLastOneDecides)
{
	C->DefaultControlValue = 77;
	AActor* First = NewActor();
	// The 0x8000 bit puts this request ahead of First although it is made later. First and Second
	// rank equally and keep the order they came in.
	AActor* Object = NewActor(0x8000);
	AActor* Second = NewActor();
	C->SetRequestValue(First, 1);
	C->SetRequestValue(Object, 2);
	C->SetRequestMode(Second, 9);
	ASSERT_EQ(C->ControlRequests.Num(), 3);
	EXPECT_EQ(C->ControlRequests(0).Requester, Object);
	EXPECT_EQ(C->ControlRequests(1).Requester, First);
	EXPECT_EQ(C->ControlRequests(2).Requester, Second);
	// A new request starts with mode 5 and the default value.
	EXPECT_EQ(C->FindControlRequest(First)->Mode, 5);
	// Second set a mode but no value, so as the last entry it decides with mode 9 and the default
	// value 77.
	EXPECT_EQ(C->FindControlRequest(Second)->Value, 77);
	EXPECT_EQ(C->ControlMode, 9);
	EXPECT_EQ(C->ControlValue, 77);
	// The controller's own request sorts first.
	C->SetRequestValue(C, 4);
	// Being first does not mean deciding: the value stays 77 because Second is still last in the
	// list.
	EXPECT_EQ(C->ControlRequests(0).Requester, C);
	EXPECT_EQ(C->ControlValue, 77);
	// Removing a requester without an entry still applies the last one.
	C->ControlValue = 0;
	C->RemoveControlRequest(NewActor());
	EXPECT_EQ(C->ControlValue, 77);
	C->RemoveControlRequest(Second);
	// With Second gone, First is the last entry again, so its value 1 and its untouched starting
	// mode 5 take over.
	EXPECT_EQ(C->ControlValue, 1);
	EXPECT_EQ(C->ControlMode, 5);
}

TEST_F(ControllerServicesTest, ARequesterOnItsWayOutLeavesTheList)
{
	AActor* Gone = NewActor();
	AActor* Stays = NewActor();
	C->SetRequestValue(Stays, 3);
	C->SetRequestValue(Gone, 8);
	EXPECT_EQ(C->ControlValue, 8);
	Gone->ActorFlags1 |= AF1_PendingDestroy;
	// Any departing requester is dropped while a request of another actor is handled. The call
	// updates the entry Stays already has, so one entry is left and its value 3 replaces the 8.
	C->SetRequestFlag(Stays, 1);
	ASSERT_EQ(C->ControlRequests.Num(), 1);
	EXPECT_EQ(C->ControlRequests(0).Requester, Stays);
	EXPECT_EQ(C->ControlValue, 3);
}

TEST_F(ControllerServicesTest, IgnoringInputNests)
{
	// The rows are one continuous story on one controller. The count carries over from row to row,
	// while FlagsBefore sets the ignore bit afresh before each step. In the last row the count is
	// 1 but the bit is clear, so the begin restarts at 1 and does not go on to 2.
	const struct { const char* What; INT Op; DWORD FlagsBefore; INT Count; UBOOL bIgnoring; } Steps[] = {
		{"an end without a begin changes nothing", -1, 0, 0, 0},
		{"begin", 1, 0, 1, 1},
		{"begin again", 1, PCF_IgnoreInput, 2, 1},
		{"one end is not enough", -1, PCF_IgnoreInput, 1, 1},
		{"the last end", -1, PCF_IgnoreInput, 0, 0},
		{"begin", 1, 0, 1, 1},
		{"someone cleared the flag: the count starts again", 1, 0, 1, 1},
	};
	for (const auto& S : Steps)
	{
		C->ControllerFlags = (C->ControllerFlags & ~static_cast<DWORD>(PCF_IgnoreInput)) | S.FlagsBefore;
		if (S.Op > 0) C->BeginIgnoreInput();
		else C->EndIgnoreInput();
		EXPECT_EQ(C->IgnoreInputCount, S.Count) << S.What;
		EXPECT_EQ((C->ControllerFlags & PCF_IgnoreInput) != 0, S.bIgnoring != 0) << S.What;
	}
}

TEST(ControllerAngles, TheAngleDistanceIsTheShorterWayInDegrees)
{
	// A full turn is 65536. From 65000 to 500 the short way is 536 + 500 = 1036 units, and 1036 *
	// 360 / 65536 = 5.69 degrees. 70000 is 4464 after one whole turn, so that distance is 0. A
	// Degrees of -1 marks the row that checks the range alone.
	const struct { FLOAT A, B, Degrees; } Cases[] = {
		{65000.f, 500.f, 5.69092f}, {0.f, 32768.f, 180.f}, {16384.f, -16384.f, 180.f}, {-100.f, 100.f, 1.0986f},
		{70000.f, 4464.f, 0.f}, {1e12f, 1e12f, 0.f}, {1e30f, 0.f, -1.f},
	};
	for (const auto& K : Cases)
	{
		const FLOAT D = appAngleDistanceDegrees(K.A, K.B);
		if (K.Degrees < 0.f)
		{
			// Huge angles come down in whole turns at once and land somewhere in range.
			EXPECT_GE(D, 0.f);
			EXPECT_LE(D, 180.f);
		}
		else
			EXPECT_NEAR(D, K.Degrees, 1e-3f) << K.A << " " << K.B;
	}
}

TEST(ControllerLists, TextsAreFoundWithoutCaseAndPointsNotBehind)
{
	TArray<FString> List;
	List.AddItem(FString(TEXT("Alpha")));
	List.AddItem(FString(TEXT("Beta")));
	EXPECT_EQ(AEPlayerController::FindTextInList(List, FString(TEXT("beta"))), 1);
	EXPECT_EQ(AEPlayerController::FindTextInList(List, FString(TEXT("Gamma"))), -1);
	// This test has no fixture, so it starts the object system itself before constructing the
	// pawn.
	gametest::GameScriptPackage();
	APawn* P = ::ConstructObject<APawn>(APawn::StaticClass(), GTransientPackage);
	const FVector Forward(1, 0, 0);
	// The pawn is at the origin. Height is left out of the distance, so 500 up still counts as 50
	// away. Behind the pawn there is a slack between 9 and 11 units, and a point at exactly the
	// maximum distance is already too far.
	EXPECT_TRUE(AEPlayerController::IsNearAndNotBehind(FVector(50, 0, 500), P, 100.f, Forward));
	EXPECT_TRUE(AEPlayerController::IsNearAndNotBehind(FVector(-9, 0, 0), P, 100.f, Forward));
	EXPECT_FALSE(AEPlayerController::IsNearAndNotBehind(FVector(-11, 0, 0), P, 100.f, Forward));
	EXPECT_FALSE(AEPlayerController::IsNearAndNotBehind(FVector(100, 0, 0), P, 100.f, Forward));
}

// Inherits the room, the level and its info, and the placing of actors. A controller that ticks or
// traces has to be put into that level with Place first.
class TimedEntryTest : public gametest::LoginRoomTest
{
};

TEST_F(TimedEntryTest, ASightLineIsCachedForItsLifetimeThenTracedAgain)
{
	AEPlayerController* C = static_cast<AEPlayerController*>(Place(AEPlayerController::StaticClass(), FVector(0, 0, 0)));
	APawn* A = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(-60, 0, -60)));
	APawn* B = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(60, 0, -60)));
	AActor* Blocker = AddPawn(FVector(0, 0, 10), 10.f);
	// It blocks the actor traces on every channel; the player's traces (type 1) read the first.
	for (BYTE& Response : Blocker->ChannelResponse) Response = 3;
	C->ControllerFlags |= 0x1;
	EXPECT_EQ(C->GetTimedEntry(A, B), Blocker);
	ASSERT_EQ(C->TimedEntries.Num(), 1);
	// The lifetime is expected only as a range, from 0.5 to under 1, so the steps below take the
	// entry's own value and not a constant.
	const FLOAT Lifetime = C->TimedEntries(0).Lifetime;
	EXPECT_GE(Lifetime, 0.5f);
	EXPECT_LT(Lifetime, 1.f);
	// The blocker steps aside: until the entry is as old as its lifetime the cached answer stands.
	Level->CollisionHash->RemoveActor(Blocker);
	C->TimedEntries(0).Age = Lifetime - 0.01f;
	EXPECT_EQ(C->GetTimedEntry(A, B), Blocker);
	// An age equal to the lifetime has already run out. The new trace reuses the same entry and
	// sets its age to 0, and its null answer is kept like any other.
	C->TimedEntries(0).Age = Lifetime;
	EXPECT_EQ(C->GetTimedEntry(A, B), nullptr);
	EXPECT_EQ(C->TimedEntries(0).Age, 0.f);
	// The pair is ordered: the other way round is an entry of its own.
	EXPECT_EQ(C->GetTimedEntry(B, A), nullptr);
	EXPECT_EQ(C->TimedEntries.Num(), 2);
}

TEST_F(ControllerServicesTest, GuiActorsOfTypesOneToEightShowAndHideWithTheirAttachments)
{
	AActor* Guis[8];
	// Type t + 1 sits in slot t. The local copy lets the checks name an actor without going
	// through the controller's lookup.
	for (INT t = 0; t < 8; ++t) C->InteractionGUIs[t] = Guis[t] = NewActor();
	// Type 8 lives in the last slot; types outside 1..8 have none.
	C->SetInteractionGUIVisible(8, 1, 0);
	EXPECT_EQ(C->ActiveInteractionGUI, 8);
	EXPECT_TRUE(Guis[7]->HasFlag3(0x1));
	EXPECT_TRUE(C->HasInteractionGUI());
	C->SetInteractionGUIVisible(9, 1, 0);
	C->SetInteractionGUIVisible(0, 1, 0);
	EXPECT_EQ(C->ActiveInteractionGUI, 8);
	// A scene whose attachments run in a circle is marked once each.
	AActor* A = NewActor();
	AActor* B = NewActor();
	A->DrawType = B->DrawType = 8;
	Guis[0]->Attached.AddItem(A);
	A->Attached.AddItem(B);
	// A and B now hang from each other. A walk that did not remember which actors it had marked
	// would never end here.
	B->Attached.AddItem(A);
	C->SetInteractionGUIVisible(1, 1, 0);
	EXPECT_TRUE(A->HasFlag3(0x1));
	EXPECT_TRUE(B->HasFlag3(0x1));
	EXPECT_TRUE(C->ControllerFlags & PCF_InteractionGUIShown);
	// Hiding all eight types ends with nothing active and the shown flag clear. B, reached through
	// the attachments of type 1, loses 0x1 and gains 0x80.
	for (INT t = 1; t <= 8; ++t) C->SetInteractionGUIVisible(t, 0, 0);
	EXPECT_TRUE(B->HasFlag3(0x80));
	EXPECT_FALSE(B->HasFlag3(0x1));
	EXPECT_FALSE(C->HasInteractionGUI());
	EXPECT_EQ(C->ActiveInteractionGUI, 0);
	EXPECT_FALSE(C->ControllerFlags & PCF_InteractionGUIShown);
	EXPECT_EQ(C->GetInteractionGUI(9, AActor::StaticClass()), nullptr);
	// The slot is already filled, so the lookup returns that actor and does not make another one.
	EXPECT_EQ(C->GetInteractionGUI(2, AActor::StaticClass()), Guis[1]);
	EXPECT_EQ(Guis[1]->Tag, FName(TEXT("GUI")));
}

TEST_F(TimedEntryTest, TheTickAgesEntriesAndDropsStaleOnesAndThoseOfDepartingPawns)
{
	AEPlayerController* C = static_cast<AEPlayerController*>(Place(AEPlayerController::StaticClass(), FVector(0, 0, 0)));
	APawn* Own = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 0, -60)));
	APawn* A = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(-60, 0, -60)));
	APawn* B = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(60, 0, -60)));
	APawn* D = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(60, 40, -60)));
	// Own takes part in no sight line; it is there because the tick below runs on a controller
	// with a pawn.
	C->Pawn = Own;
	C->GetTimedEntry(A, B);
	C->GetTimedEntry(A, D);
	C->GetTimedEntry(B, A);
	ASSERT_EQ(C->TimedEntries.Num(), 3);
	// The first is nearly ten lifetimes old; the second's pawn is on its way out.
	C->TimedEntries(0).Age = 10.f * C->TimedEntries(0).Lifetime - 0.05f;
	D->ActorFlags1 |= AF1_PendingDestroy;
	C->Tick(0.1f, 0);
	ASSERT_EQ(C->TimedEntries.Num(), 1);
	EXPECT_EQ(C->TimedEntries(0).PawnA, B);
	EXPECT_NEAR(C->TimedEntries(0).Age, 0.1f, 1e-6f);
	// The speed history's first entry goes to slot 1.
	EXPECT_EQ(C->SpeedHistoryIndex, 1);
}

TEST_F(TimedEntryTest, TheNearestCharacterPassesTheFlagsTestsAndAConsciousOneWins)
{
	AEPlayerController* Me = static_cast<AEPlayerController*>(Place(AEPlayerController::StaticClass(), FVector(0, 0, 0)));
	APawn* Own = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 0, -60)));
	Me->Pawn = Own;
	// Links controller and pawn both ways and sets the 0x10000 bit, so that the candidates differ
	// in position and health alone. A health of 0 makes the dead one.
	auto Character = [this](const FVector& At, INT Health) {
		AController* C = static_cast<AController*>(Place(AController::StaticClass(), At));
		AEPawn* P = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), At));
		C->Pawn = P;
		P->Controller = C;
		P->Health = Health;
		P->ActorFlags4 |= 0x10000;
		return P;
	};
	AEPawn* Near = Character(FVector(20, 0, -60), 0);
	AEPawn* Mid = Character(FVector(0, 40, -60), 50);
	AEPawn* Far = Character(FVector(-80, 0, -60), 50);
	Mid->PawnFlagsB |= PAFB_Blind;
	FLOAT Distance = 0.f;
	// Distances run from Own and not from the controller 60 above it, from where Near would be 63
	// away and not 20. Read from the rows, 0x01 lets the dead in, 0x40 leaves out the blind, 0x08
	// applies the distance and 0x20 the angle. With 0x48 Mid is blind and Far is 80 away, beyond
	// 50, so nothing is found and the distance comes back as -1.
	const struct { const char* What; BYTE Flags; FLOAT MaxDistance, MaxAngle; APawn* Found; FLOAT Dist; } Cases[] = {
		{"the dead are skipped", 0, 5000.f, 361.f, Mid, 40.f},
		{"unless asked for", 0x01, 5000.f, 361.f, Near, 20.f},
		{"the blind are skipped on request", 0x40, 5000.f, 361.f, Far, 80.f},
		{"within a distance", 0x48, 50.f, 361.f, nullptr, -1.f},
		{"within an angle of the facing (+X)", 0x21, 5000.f, 30.f, Near, 20.f},
		{"the default angle never tests", 0x20, 5000.f, 361.f, Mid, 40.f},
	};
	for (const auto& K : Cases)
	{
		EXPECT_EQ(Me->FindNearestPawn(K.Flags, K.MaxDistance, K.MaxAngle, Distance), K.Found) << K.What;
		EXPECT_NEAR(Distance, K.Dist, 1e-3f) << K.What;
	}
}

namespace
{
	// Keeps the rumble each viewport is given.
	struct FRumbleServices : FLevelServices
	{
		std::vector<UViewport*> Viewports;
		std::vector<std::pair<UViewport*, FLOAT>> Rumbles;
		INT NumViewports() override { return static_cast<INT>(Viewports.size()); }
		UViewport* GetViewport(INT Index) override { return Viewports[static_cast<size_t>(Index)]; }
		// The two values are kept as their sum, so a recorded 0 means that both are 0 as long as
		// neither is negative.
		void Rumble(UViewport* Viewport, FLOAT A, FLOAT B) override { Rumbles.push_back({Viewport, A + B}); }
	};
}

TEST_F(TimedEntryTest, StoppingTheRumbleStillsEveryViewport)
{
	AEPlayerController* C = static_cast<AEPlayerController*>(Place(AEPlayerController::StaticClass(), FVector(0, 0, 0)));
	// Without the level's services (a tool, a test) there is nothing to still and nothing fails.
	C->StopRumble();
	FRumbleServices Services;
	for (INT i = 0; i < 2; ++i) Services.Viewports.push_back(::ConstructObject<UViewport>(UViewport::StaticClass(), GTransientPackage));
	Level->Services = &Services;
	C->ForceFeedback = ::ConstructObject<UForceFeedback>(UForceFeedback::StaticClass(), GTransientPackage);
	C->StopRumble();
	// The services live on this test's stack, so the level must let go of them before the function
	// ends. This comes ahead of the ASSERT, which returns at once when it fails.
	Level->Services = nullptr;
	ASSERT_EQ(Services.Rumbles.size(), 2u);
	for (size_t i = 0; i < 2; ++i)
	{
		EXPECT_EQ(Services.Rumbles[i].first, Services.Viewports[i]);
		EXPECT_EQ(Services.Rumbles[i].second, 0.f);
	}
}

TEST_F(TimedEntryTest, RepeatFireNeedsTheMainGunInHandWithItsTriggerHeldAndNothingHoldingIt)
{
	AEPlayerController* C = static_cast<AEPlayerController*>(Place(AEPlayerController::StaticClass(), FVector(0, 0, 0)));
	C->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 0, -60)));
	AActor* Gun = Place(AActor::StaticClass(), FVector(0, 0, 0));
	AActor* Pistol = Place(AActor::StaticClass(), FVector(0, 0, 0));
	// The trigger has to be pressed beyond 0.9: that value itself stops the timer, while 0.95
	// keeps it. The rows after the first change one condition each and press the trigger fully,
	// except the one about the trigger.
	const struct
	{
		const char* What;
		FLOAT Fire;
		AActor* InHand;
		DWORD MoveFlags, ControllerFlags;
		UBOOL bTimerKept; // script's timer runs on while it may fire again
	} Cases[] = {
		{"the main gun with the trigger held", 0.95f, Gun, 0, 0, 1},
		{"the trigger barely pressed", 0.9f, Gun, 0, 0, 0},
		{"another weapon in hand", 1.f, Pistol, 0, 0, 0},
		{"nothing in hand", 1.f, nullptr, 0, 0, 0},
		{"a move that holds fire", 1.f, Gun, PMF_NoRepeatFireA, 0, 0},
		{"the other move that holds fire", 1.f, Gun, PMF_NoRepeatFireB, 0, 0},
		{"input ignored", 1.f, Gun, 0, PCF_IgnoreInput, 0},
		{"script holds it", 1.f, Gun, 0, PCF_ScriptHold, 0},
	};
	for (const auto& K : Cases)
	{
		SCOPED_TRACE(K.What);
		C->FireInput = K.Fire;
		C->MainGun = Gun;
		C->CurrentWeapon = K.InHand;
		// The frame marks are added to both words so that the tick has something to clear.
		C->MoveFlags = K.MoveFlags | PMF_FrameMark;
		C->ControllerFlags = K.ControllerFlags | PCF_FrameMark;
		C->RepeatFireTime = 0.4f;
		C->Tick(0.1f, 0);
		// A kept timer still reads 0.4 after a tick of 0.1, so the tick does not count it down; it
		// either leaves the timer alone or sets it to 0.
		EXPECT_FLOAT_EQ(C->RepeatFireTime, K.bTimerKept ? 0.4f : 0.f);
		// The frame's marks never outlive the tick; the rest stays as it was.
		EXPECT_EQ(C->MoveFlags, K.MoveFlags);
		// The ignore bit is masked out on both sides, so the comparison says nothing about what
		// the tick does to it.
		EXPECT_EQ(C->ControllerFlags & ~static_cast<DWORD>(PCF_IgnoreInput), K.ControllerFlags & ~static_cast<DWORD>(PCF_IgnoreInput));
	}
}

TEST_F(TimedEntryTest, AHiddenPawnIsDrawnOnlyForTheOtherSideOfALocalSplitOrWhenWordAAllowsIt)
{
	AEPlayerController* C = static_cast<AEPlayerController*>(Place(AEPlayerController::StaticClass(), FVector(0, 0, 0)));
	C->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 0, 0)));
	AActor* SameSide = Place(AActor::StaticClass(), FVector(0, 0, 0));
	AActor* OtherSide = Place(AActor::StaticClass(), FVector(0, 0, 0));
	OtherSide->ActorFlags3 |= 0x2;
	UGameEngine* Engine = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
	Level->Engine = Engine;
	// Once hidden, the pawn is judged by one of two rules. In a co-op session without a network
	// the viewer's 0x2 bit decides and word A is not consulted, so a missing viewer sees nothing.
	// Otherwise word A's 0x20000 decides and the viewer's side is not consulted.
	const struct
	{
		const char* What;
		DWORD Action, WordA;
		UBOOL bCoop, bNetwork;
		AActor* Viewer;
		UBOOL bDrawn;
	} Cases[] = {
		{"not hidden", 0, 0, 0, 0, SameSide, 1},
		{"hidden but kept shown", 0x1000 | 0x400000, 0, 0, 0, SameSide, 1},
		{"hidden alone", 0x1000, 0, 0, 0, SameSide, 0},
		{"hidden alone, word A allows it", 0x1000, 0x20000, 0, 0, SameSide, 1},
		{"local split, this side", 0x1000, 0x20000, 1, 0, SameSide, 0},
		{"local split, the other side", 0x1000, 0, 1, 0, OtherSide, 1},
		{"local split, no viewer", 0x1000, 0x20000, 1, 0, nullptr, 0},
		{"networked co-op goes by word A", 0x1000, 0x20000, 1, 1, SameSide, 1},
		{"networked co-op, word A clear", 0x1000, 0, 1, 1, OtherSide, 0},
	};
	for (const auto& K : Cases)
	{
		SCOPED_TRACE(K.What);
		C->ActionFlags = K.Action;
		C->ActorFlags1 = K.WordA;
		Engine->CoopSession = K.bCoop;
		Engine->NetworkSession = K.bNetwork;
		// Both sides are reduced to true or false, since a UBOOL may carry any nonzero value as
		// true.
		EXPECT_EQ(C->ShouldDrawPawn(K.Viewer) != 0, K.bDrawn != 0);
	}
	Engine->CoopSession = Engine->NetworkSession = 0;
	Level->Engine = nullptr;
}

TEST_F(ControllerServicesTest, TheCameraFollowsOnlyInItsFollowingState)
{
	EXPECT_FALSE(C->IsCameraFollowing());
	C->PlayerCam = ::ConstructObject<AEPlayerCam>(AEPlayerCam::StaticClass(), GTransientPackage);
	// A camera that exists but has not been given a state frame yet counts as not following.
	EXPECT_FALSE(C->IsCameraFollowing());
	for (const TCHAR* State : {TEXT("s_Walking"), TEXT("s_Following")})
	{
		// The nodes are bare states that differ in name alone, so the name is what the answer
		// rests on.
		UState* Node = static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(State)));
		C->PlayerCam->CreateStateFrame();
		C->PlayerCam->GetStateFrame()->StateNode = Node;
		EXPECT_EQ(C->IsCameraFollowing() != 0, appStrcmp(State, TEXT("s_Following")) == 0);
	}
}

TEST_F(ControllerServicesTest, OnlyAnActorWorthLookingAtIsRememberedAndOnlyItIsForgotten)
{
	AActor* Plain = NewActor();
	AActor* Worthy = NewActor();
	AActor* Later = NewActor();
	Worthy->ActorFlags4 |= 0x10000;
	Later->ActorFlags4 |= 0x10000;
	C->RememberActor(Plain, 1);
	EXPECT_EQ(C->LookTarget, nullptr);
	C->RememberActor(Worthy, 1);
	EXPECT_EQ(C->LookTarget, Worthy);
	// A target already held is not replaced, and forgetting another keeps it.
	C->RememberActor(Later, 1);
	// Later would qualify as a target by its flag; it is passed over because Worthy is held, and
	// letting go of it must not release Worthy.
	C->RememberActor(Later, 0);
	EXPECT_EQ(C->LookTarget, Worthy);
	C->RememberActor(Worthy, 0);
	EXPECT_EQ(C->LookTarget, nullptr);
	C->RememberActor(nullptr, 1);
	EXPECT_EQ(C->LookTarget, nullptr);
}

TEST_F(TimedEntryTest, TheTickLeansThePawnUnlessItLeantAlreadyThisFrame)
{
	AEPlayerController* C = static_cast<AEPlayerController*>(Place(AEPlayerController::StaticClass(), FVector(0, 0, 0)));
	AEPawn* Own = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), FVector(0, 0, -60)));
	C->Pawn = Own;
	// The level's frame time matches the 0.1 passed to Tick, so the lean gets the same step
	// whichever of the two it reads.
	Info->FrameDeltaTime = 0.1f;
	Own->LeanRate = 10000.f;
	Own->Rotation = FRotator(0, 0, 2000);
	Own->PawnFlagsB |= PAFB_RotatedByCarrier;
	C->Tick(0.1f, 0);
	EXPECT_EQ(Own->Rotation.Roll, 2000);
	Own->PawnFlagsB &= ~PAFB_RotatedByCarrier;
	// The same tick that left the roll at 2000 now takes 500 off it, so the carrier flag alone had
	// held the lean back.
	C->Tick(0.1f, 0);
	EXPECT_EQ(Own->Rotation.Roll, 1500);
}
