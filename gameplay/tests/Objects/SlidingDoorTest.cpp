// The sliding door: how much it blocks as it slides, the door it follows
// and the door that caps it, the uses it offers, and who may open it.
#include "GameplayTestSupport.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/RemoteViewDevice.h"
#include "gameplay/Interactions/DoorInteractions.h"
#include "gameplay/Objects/EElevatorPanel.h"
#include "gameplay/Objects/ESlidingDoor.h"
#include "gameplay/Objects/Switches.h"

using gameplaytest::GameplayRoomTest;

class SlidingDoorTest : public GameplayRoomTest
{
protected:
	AESlidingDoor* NewDoor(const FVector& Slide, const FVector& At = FVector(50.f, 0.f, 0.f))
	{
		AESlidingDoor* D = static_cast<AESlidingDoor*>(Place(AESlidingDoor::StaticClass(), At));
		// The slide must be known before PostBeginPlay, which takes it over as OpenOffset.
		// ClosedLocation, from which the tests measure the slide, belongs to that same start.
		D->SlideOffset = Slide;
		D->MoveTime = 1.f;
		D->bLinearMove = 1;
		D->DoorOptions |= DO_CanOpen;
		D->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
		D->PostBeginPlay();
		return D;
	}
};

// The number runs against the method's name: 1 is shut, 0 is fully open, and between them it is 1
// minus the share of the slide covered. Moved 25 of 100 gives 0.75; moved -60 of -80 gives 1 -
// 0.75 = 0.25.
TEST_F(SlidingDoorTest, ItBlocksByHowFarAlongItsSlideItIs)
{
	// Two rows leave that formula. A move of 0.05 would give 0.9995, outside the test's tolerance,
	// so the exact 1 shows that a door this close to its closed location counts as shut. A move
	// across the slide, along X, counts as open.
	struct FCase { FVector Slide; BYTE State; FVector Moved; FLOAT Expected; const char* What; } const Cases[] = {
		{FVector(0.f, 100.f, 0.f), DS_Closed, FVector(0.f, 0.f, 0.f), 1.f, "shut"},
		{FVector(0.f, 100.f, 0.f), DS_Open, FVector(0.f, 100.f, 0.f), 0.f, "open"},
		{FVector(0.f, 100.f, 0.f), DS_Opening, FVector(0.f, 25.f, 0.f), 0.75f, "a quarter along Y"},
		{FVector(0.f, -80.f, 0.f), DS_Closing, FVector(0.f, -60.f, 0.f), 0.25f, "three quarters along -Y"},
		{FVector(0.f, 0.f, 200.f), DS_Opening, FVector(0.f, 0.f, 100.f), 0.5f, "half way up"},
		{FVector(0.f, 100.f, 0.f), DS_Opening, FVector(0.f, 0.05f, 0.f), 1.f, "still at its closed location"},
		{FVector(0.f, 100.f, 0.f), DS_Opening, FVector(40.f, 0.f, 0.f), 0.f, "pushed off its slide"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		AESlidingDoor* D = NewDoor(Case.Slide);
		EXPECT_EQ(D->OpenOffset, Case.Slide) << "the slide is the door's open offset";
		// State and location are written directly, so the answer is worked out from the pose
		// alone, with no tick between.
		D->DoorState = Case.State;
		D->Location = D->ClosedLocation + Case.Moved;
		EXPECT_NEAR(D->GetOpenness(), Case.Expected, 1e-4f);
	}
	AESlidingDoor* Forced = NewDoor(FVector(0.f, 100.f, 0.f));
	// This door is shut and would answer 1 by itself, so 0.4 can come only from the forced value.
	Forced->ForcedOpenness = 0.4f;
	EXPECT_FLOAT_EQ(Forced->GetOpenness(), 0.4f) << "a forced openness stands for the pose";
}

TEST_F(SlidingDoorTest, OnceTheDoorItFollowsIsOpenItStaysOpenAndItsCapLimitsIt)
{
	AESlidingDoor* Source = NewDoor(FVector(0.f, 100.f, 0.f), FVector(300.f, 0.f, 0.f));
	AESlidingDoor* Door = NewDoor(FVector(0.f, 100.f, 0.f));
	Door->OpennessSource = Source;
	EXPECT_FLOAT_EQ(Door->GetOpenness(), 1.f);
	// The following door stays shut throughout; its 0 is taken from the source.
	Source->DoorState = DS_Open;
	// This query is more than a read. Nothing else runs on the door while its source is open, so
	// it is here that the latch is set which keeps the answer at 0 after the source has closed.
	EXPECT_FLOAT_EQ(Door->GetOpenness(), 0.f);
	Source->DoorState = DS_Closed;
	EXPECT_FLOAT_EQ(Door->GetOpenness(), 0.f) << "latched open";
	Door->PostBeginPlay();
	EXPECT_FLOAT_EQ(Door->GetOpenness(), 1.f) << "begin play lets go of the latch";

	AESlidingDoor* Cap = NewDoor(FVector(0.f, 100.f, 0.f), FVector(600.f, 0.f, 0.f));
	// The source is removed so that the cap alone acts on the door.
	Door->OpennessSource = nullptr;
	Door->OpennessCap = Cap;
	Door->DoorState = DS_Closed;
	Cap->DoorState = DS_Opening;
	// The cap has covered 30 of its 100 units and answers 0.7. The door, shut, answers 1 by
	// itself, and the lower of the two numbers is returned.
	Cap->Location = Cap->ClosedLocation + FVector(0.f, 30.f, 0.f);
	EXPECT_NEAR(Door->GetOpenness(), 0.7f, 1e-4f) << "never more open than its cap";
	EXPECT_NEAR(Door->GetDoorOpenness(1), 1.f, 1e-4f) << "its own openness leaves the cap out";
}

TEST_F(SlidingDoorTest, DoorsThatFollowOrCapEachOtherInALoopStillAnswer)
{
	AESlidingDoor* A = NewDoor(FVector(0.f, 100.f, 0.f));
	AESlidingDoor* B = NewDoor(FVector(0.f, 100.f, 0.f), FVector(300.f, 0.f, 0.f));
	// Each door now asks the other twice over, as source and as cap. Without a stop to the
	// recursion the calls below would never return.
	A->OpennessSource = B;
	B->OpennessSource = A;
	A->OpennessCap = B;
	B->OpennessCap = A;
	EXPECT_FLOAT_EQ(A->GetOpenness(), 1.f);
	// B is open in itself, and A, still shut, takes the 0 from it.
	B->DoorState = DS_Open;
	EXPECT_FLOAT_EQ(A->GetOpenness(), 0.f);
	EXPECT_FLOAT_EQ(B->GetOpenness(), 0.f);
}

TEST_F(SlidingDoorTest, ADoorAPlayerLooksAtThroughHisRemoteViewIsOpenToSightAndSound)
{
	AESlidingDoor* Door = NewDoor(FVector(0.f, 100.f, 0.f));
	APlayerController* C = LogInPlayerAt(FVector(-100.f, -100.f, 0.f));
	AEPlayerController* Player = Cast<AEPlayerController>(C);
	ASSERT_NE(Player, nullptr);
	UERVD* Device = static_cast<UERVD*>(UObject::ConstructObject(UERVD::StaticClass(), GTransientPackage));
	Player->RVD = Device;
	Player->RVDAimActor = Door;
	// GetOpenness takes no player, so the controller is set on the level info, where the door can
	// find it.
	Info->FirstController = Player;
	EXPECT_FLOAT_EQ(Door->GetOpenness(), 1.f) << "the device is off";
	Device->bActive = 1;
	EXPECT_FLOAT_EQ(Door->GetOpenness(), 0.f);
	// The device is still active, but aimed at nothing the door is shut again: this way of being
	// open is not latched, unlike that of a followed door.
	Player->RVDAimActor = nullptr;
	EXPECT_FLOAT_EQ(Door->GetOpenness(), 1.f);
	Player->RVD = nullptr;
}

TEST_F(SlidingDoorTest, ItOffersOpeningWhileShutAndClosingWhileOpen)
{
	AESlidingDoor* Door = NewDoor(FVector(0.f, 100.f, 0.f));
	// A moving door is offered the reverse of its movement: one that is closing can be opened, one
	// that is opening can be closed.
	struct FCase { BYTE State; INT Use; BYTE Kind; } const Cases[] = {
		{DS_Closed, DU_Open, DIK_SlideOpen}, {DS_Closing, DU_Open, DIK_SlideOpen},
		{DS_Open, DU_Close, DIK_SlideClose}, {DS_Opening, DU_Close, DIK_SlideClose},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(int(Case.State));
		Door->DoorState = Case.State;
		FDoorUseEntry Entries[DU_Count];
		Door->GetAvailableInteractions(nullptr, Entries);
		// The whole array is checked, so a second use offered beside the right one would fail as
		// well.
		for (INT Use = 0; Use < DU_Count; ++Use) EXPECT_EQ(Entries[Use].bEnabled, Use == Case.Use ? 1 : 0) << Use;
		EXPECT_EQ(Entries[Case.Use].Kind, Case.Kind);
	}
}

TEST_F(SlidingDoorTest, ASwitchOrAnElevatorDoesNotOpenADoorAlreadyOnItsWay)
{
	AESlidingDoor* Door = NewDoor(FVector(0.f, 100.f, 0.f));
	AActor* Switch = Place(AESwitchObject::StaticClass(), FVector(0.f, 0.f, 0.f));
	AActor* Panel = Place(AEElevatorPanel::StaticClass(), FVector(0.f, 0.f, 0.f));
	AActor* Other = Object();
	// Only the pairing of a switch or a panel with an opening door is refused. The same two
	// succeed on a shut or a closing door, and another actor or none at all succeeds even while it
	// opens.
	struct FCase { AActor* By; BYTE State; UBOOL bOpens; } const Cases[] = {
		{Switch, DS_Opening, 0}, {Panel, DS_Opening, 0}, {Switch, DS_Closed, 1}, {Panel, DS_Closing, 1}, {Other, DS_Opening, 1}, {nullptr, DS_Opening, 1},
	};
	for (const FCase& Case : Cases)
	{
		Door->DoorState = Case.State;
		EXPECT_EQ(Door->CanBeOpenedBy(Case.By, nullptr), Case.bOpens) << int(Case.State);
	}
	Door->DoorOptions &= ~DO_CanOpen;
	// The door is shut again, the state in which the switch succeeded above, so the refusal is due
	// to the option alone.
	Door->DoorState = DS_Closed;
	EXPECT_FALSE(Door->CanBeOpenedBy(Switch, nullptr)) << "a door that cannot open refuses everyone";
}

TEST_F(SlidingDoorTest, ItsOwnInteractionServesItFromEitherSideAndItsZoneIsItsOwn)
{
	AESlidingDoor* Door = NewDoor(FVector(0.f, 100.f, 0.f));
	AEDoorInteraction* Own = static_cast<AEDoorInteraction*>(Place(AEDoorInteraction::StaticClass(), FVector(50.f, 0.f, 0.f)));
	APawn* Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0.f, 80.f, 0.f)));
	Pawn->ActorFlags2 |= AF2_IsPlayerPawn;
	EXPECT_EQ(Door->GetInteractionFor(Pawn), nullptr) << "no interaction and no opener";
	Door->InteractionZone = Own;
	EXPECT_EQ(Door->GetInteractionFor(Pawn), Own);
	// The door stands at Y 0, so moving from 80 to -80 puts the pawn on its other side.
	Pawn->Location = FVector(0.f, -80.f, 0.f);
	EXPECT_EQ(Door->GetInteractionFor(Pawn), Own);
	AActor* Zone = Place(AActor::StaticClass(), FVector(0.f, 0.f, 0.f));
	Door->DoorZone = Zone;
	EXPECT_EQ(Door->GetRegionZone(), Zone);
}
