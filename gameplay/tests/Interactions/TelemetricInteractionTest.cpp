// The telemetric lock: a device is placed on one lock of a pair, only its
// partner then offers the pick, the device is seated on the lock it serves,
// and a restarted placing reuses the device instead of leaving another.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPawn.h"
#include "gameplay/Interactions/TelemetricInteraction.h"
#include "gameplay/Objects/RetinalScanner.h"

// Drives a pair of locks through placing and picking, and checks which lock holds the device, what
// each side offers and which events go out. The fixture logs in a player and places locks A and B,
// each naming the other as its partner, and Use hangs a logging interaction on one of them. The
// locks' LockState is the shared state: placing on one lock changes both, and the offers change
// with it. InitInteract starts an action and Interact finishes it, so they have to be called in
// that order.
class ATelemetricTestLock : public AEDualLock
{
	DECLARE_CLASS(ATelemetricTestLock, AEDualLock, 0, GameplayTest)
	void StaticConstructor()
	{
		// The 5 is the element count of LockPins and has to match the array's length below.
		const FNativeMember Members[] = {
			{TEXT("PartnerLock"), CPP_PROPERTY_OFFSET(PartnerLock), NMK_Object, 1, AActor::StaticClass()},
			{TEXT("LockPins"), CPP_PROPERTY_OFFSET(LockPins), NMK_Int, 5},
			{TEXT("LockState"), CPP_PROPERTY_OFFSET(LockState), NMK_Byte},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	AActor* PartnerLock = nullptr;
	INT LockPins[5] = {1, 2, 3, 4, 5};
	BYTE LockState = 0;
};
IMPLEMENT_CLASS(ATelemetricTestLock)

class ATelemetricTestUse : public AETelemetricLockInteraction
{
	DECLARE_CLASS(ATelemetricTestUse, AETelemetricLockInteraction, 0, GameplayTest)
	std::vector<std::string> States;
	void DeliverEvent(FName Event, void* Parms) override
	{
		struct FParms { AActor* Actor; FName State; FName Label; };
		if (Event == FName(TEXT("ActorGotoState")) && Parms)
			States.push_back(coretest::Narrow(*static_cast<FParms*>(Parms)->State) + ":" + coretest::Narrow(*static_cast<FParms*>(Parms)->Label));
	}
};
IMPLEMENT_CLASS(ATelemetricTestUse)

using gameplaytest::GameplayRoomTest;

class TelemetricInteractionTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		C = LogInPlayerAt(FVector(-40, 0, 0));
		ASSERT_NE(C, nullptr);
		A = Lock(FVector(60, -50, 0));
		B = Lock(FVector(60, 50, 0));
		A->PartnerLock = B;
		B->PartnerLock = A;
	}
	ATelemetricTestLock* Lock(const FVector& At)
	{
		ATelemetricTestLock* L = static_cast<ATelemetricTestLock*>(Place(ATelemetricTestLock::StaticClass(), At));
		L->LevelInfo = Patterns;
		// Each lock gets two events that differ in their label: code 0 sends Seated and code 6
		// sends Picked. Labels() therefore shows which codes were reported, and in what order.
		for (BYTE Code : {0, 6})
		{
			FObjectEvent E;
			E.EventCode = Code;
			E.PatternName = FName(TEXT("LockPattern"));
			E.PatternLabel = FName(Code ? TEXT("Picked") : TEXT("Seated"));
			L->ObjectEvents.AddItem(E);
		}
		return L;
	}
	ATelemetricTestUse* Use(ATelemetricTestLock* L)
	{
		ATelemetricTestUse* U = static_cast<ATelemetricTestUse*>(Place(ATelemetricTestUse::StaticClass(), L->Location));
		U->SetOwner(L);
		U->PostBeginPlay();
		return U;
	}
	static BYTE Offered(AETelemetricLockInteraction* U)
	{
		TArray<FInteractionText> Lines;
		U->AddInteractItems(Lines, nullptr);
		EXPECT_EQ(Lines.Num(), 1);
		// ASSERT cannot be used in a function that returns a value, so an empty list is handled
		// here: 255 comes back instead of an index past the end.
		return Lines.Num() ? Lines(0).Kind : 255;
	}
	INT Devices() const
	{
		INT N = 0;
		// Empty slots and actors already marked for deletion are passed over, so a discarded
		// device does not count.
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (AActor* X = Level->Actors(i); X && X->IsA(AETelemetricDevice::StaticClass()) && !X->IsPendingDelete()) ++N;
		return N;
	}
	std::vector<std::string> Labels() const
	{
		std::vector<std::string> Out;
		for (const FSentPattern& S : Patterns->Sent) Out.push_back(coretest::Narrow(*S.Label));
		return Out;
	}
	APlayerController* C = nullptr;
	ATelemetricTestLock* A = nullptr;
	ATelemetricTestLock* B = nullptr;
};

TEST_F(TelemetricInteractionTest, OnlyThePartnerOfTheLockWithTheDeviceOffersThePick)
{
	ATelemetricTestUse* OnA = Use(A);
	ATelemetricTestUse* OnB = Use(B);
	EXPECT_EQ(Offered(OnA), TU_Place);
	EXPECT_EQ(Offered(OnB), TU_Place);
	EXPECT_TRUE(OnA->IsReachable());

	OnA->InitInteract(C, TU_Place);
	OnA->InitInteract(C, TU_Place);
	EXPECT_EQ(Devices(), 1) << "a restarted placing reuses its device";
	EXPECT_EQ(A->LockState, DLS_DevicePlaced);
	EXPECT_EQ(B->LockState, DLS_PartnerPlaced);
	EXPECT_EQ(appCurrentInteractionOf(C), OnA);
	EXPECT_EQ(OnA->States.back(), "s_PlaceObject:MoveToWall");
	// The device on A changes only B's offer: A still lists placing, while B, now at
	// DLS_PartnerPlaced, lists the pick.
	EXPECT_EQ(Offered(OnA), TU_Place);
	EXPECT_EQ(Offered(OnB), TU_Pick);

	AEPawn* Placer = Cast<AEPawn>(C->Pawn);
	ASSERT_NE(Placer, nullptr);
	// The hand is filled here so that Interact has something to take away; if it were empty from
	// the start, the null check below would prove nothing.
	Placer->HandItem = OnA->TelemetricDevice;
	OnA->Interact(C);
	EXPECT_EQ(Placer->HandItem, nullptr) << "the device leaves the placer's hands";
	ASSERT_NE(OnA->TelemetricDevice, nullptr);
	EXPECT_EQ(OnA->TelemetricDevice->Location, A->Location) << "the device is seated on its lock";
	EXPECT_EQ(OnA->TelemetricDevice->Base, A);
	EXPECT_TRUE(OnA->IsPendingDelete()) << "a finished use removes the interaction";
	EXPECT_TRUE(Labels().empty()) << "placing sends no lock event";
}

TEST_F(TelemetricInteractionTest, PickingTheFarLockSeatsItsOwnDeviceAndReportsTheLock)
{
	// Only the state says that the partner has its device. None is actually in the level, so the
	// single device counted below is the one the pick brought.
	B->LockState = DLS_PartnerPlaced;
	ATelemetricTestUse* OnB = Use(B);
	OnB->InitInteract(C, TU_Pick);
	EXPECT_EQ(Devices(), 1);
	ASSERT_NE(OnB->TelemetricDevice, nullptr);
	EXPECT_EQ(OnB->TelemetricDevice->Base, B);
	// Seated goes out when the pick starts, and Picked joins it only once Interact finishes the
	// pick.
	EXPECT_EQ(Labels(), std::vector<std::string>{"Seated"});
	EXPECT_EQ(OnB->States.back(), "s_PickLock:None");
	OnB->Interact(C);
	EXPECT_EQ(Labels(), (std::vector<std::string>{"Seated", "Picked"}));
	EXPECT_TRUE(OnB->IsPendingDelete());
}
