// The co-operative dispatch: where a rappel is placed and how much room it
// has on each side, the partner's own move joined instead of a second one,
// the finishing half when the partner already waits below, whether the place
// allows the move (bit 3 of the dispatch); and the readiness handshake: the
// first to ask waits, the second starts both prepared moves together.
#include "GameplayTestSupport.h"

#include "../../Src/ScriptMembers.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnClass.h"
#include "engine/Level/GeometryElements.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/CoopAltCommSync.h"
#include "gameplay/Interactions/CoopInteractDispatch.h"
#include "gameplay/Interactions/CoopRappelInteractions.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Interactions/PlayerLedges.h"

using gameplaytest::GameplayRoomTest;

// A co-operative volume as its script-side class declares it.
class AGameplayTestCoopVolume : public AActor
{
	DECLARE_CLASS(AGameplayTestCoopVolume, AActor, 0, GameplayTest)
	void StaticConstructor()
	{
		appRegisterNativeProperty<UByteProperty>(GetClass(), TEXT("CoopKind"), CPP_PROPERTY_OFFSET(CoopKind), TEXT(""), 0);
		appRegisterNativeProperty<UFloatProperty>(GetClass(), TEXT("CoopWidth"), CPP_PROPERTY_OFFSET(CoopWidth), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(GetClass(), TEXT("CoopValue"), CPP_PROPERTY_OFFSET(CoopValue), TEXT(""), 0);
		appRegisterNativeProperty<UClassProperty>(GetClass(), TEXT("RappelClass"), CPP_PROPERTY_OFFSET(RappelClass), TEXT(""), 0);
		appRegisterNativeProperty<UClassProperty>(GetClass(), TEXT("RappelFinishClass"), CPP_PROPERTY_OFFSET(RappelFinishClass), TEXT(""), 0);
		appRegisterNativeProperty<UClassProperty>(GetClass(), TEXT("HackRopeClass"), CPP_PROPERTY_OFFSET(HackRopeClass), TEXT(""), 0);
		appRegisterNativeProperty<UClassProperty>(GetClass(), TEXT("ShouldersClass"), CPP_PROPERTY_OFFSET(ShouldersClass), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(GetClass(), TEXT("CoopVolumeFlags"), CPP_PROPERTY_OFFSET(CoopVolumeFlags), TEXT(""), 0);
	}
	BYTE CoopKind = 0;
	FLOAT CoopWidth = 0.f;
	INT CoopValue = 0;
	UClass* RappelClass = nullptr;
	UClass* RappelFinishClass = nullptr;
	UClass* HackRopeClass = nullptr;
	UClass* ShouldersClass = nullptr;
	INT CoopVolumeFlags = 0;
};
IMPLEMENT_CLASS(AGameplayTestCoopVolume)

// The handshake with its events recorded.
class AGameplayTestAltComm : public AECoopAltCommSync
{
	DECLARE_CLASS(AGameplayTestAltComm, AECoopAltCommSync, 0, GameplayTest)
	std::vector<std::string> Events;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		Events.push_back(coretest::Narrow(*Event));
	}
};
IMPLEMENT_CLASS(AGameplayTestAltComm)

// A prepared move that records how it was started.
struct FSyncedStart
{
	AController* User;
	BYTE Kind;
	UBOOL bSync;
};
class AGameplayTestSyncedMove : public AECoopInteractObject
{
	DECLARE_CLASS(AGameplayTestSyncedMove, AECoopInteractObject, 0, GameplayTest)
	std::vector<FSyncedStart> Starts;
	void InitInteract(AController* User, BYTE Kind) override { Starts.push_back({User, Kind, (CoopFlags & CIF_SyncStart) != 0}); }
};
IMPLEMENT_CLASS(AGameplayTestSyncedMove)

// A dispatch that records who stopped it.
class AGameplayTestDispatch : public AECoopInteractDispatch
{
	DECLARE_CLASS(AGameplayTestDispatch, AECoopInteractDispatch, 0, GameplayTest)
	std::vector<AController*> Stopped;
	void StopInteract(AController* User) override { Stopped.push_back(User); }
};
IMPLEMENT_CLASS(AGameplayTestDispatch)

namespace
{
	constexpr FLOAT PawnRadius = 10.f;
	constexpr FLOAT PawnHeight = 40.f;
	constexpr FLOAT PawnZ = 0.f;
	// A ledge across the way ahead, 70 units below the pawns, running towards +Y;
	// the box room's walls stand at 100 units.
	constexpr FLOAT LedgeX = 75.f;
	constexpr FLOAT LedgeZ = PawnZ - 70.f;

	class CoopDispatchTest : public GameplayRoomTest
	{
	protected:
		void SetUp() override
		{
			GameplayRoomTest::SetUp();
			Volume = static_cast<AGameplayTestCoopVolume*>(Place(AGameplayTestCoopVolume::StaticClass(), FVector(0, 0, -50)));
			Volume->CoopWidth = 200.f;
			Volume->CoopValue = 17;
			Volume->RappelClass = AECoopRplBtmInit::StaticClass();
			Volume->RappelFinishClass = AECoopRplBtmFinish::StaticClass();
			Volume->HackRopeClass = AECoopHackRope::StaticClass();
			Volume->ShouldersClass = AECoopTeammateShoulders::StaticClass();
			User = CoopPlayer(FVector(0, 0, PawnZ));
			Partner = CoopPlayer(FVector(0, -300, PawnZ));
			Dispatch = DispatchFor(User);
		}
		void AddLedge()
		{
			GELedgeGrab* Ledge = new GELedgeGrab;
			Ledge->PointA = FVector(LedgeX, 300, LedgeZ);
			Ledge->PointB = FVector(LedgeX, -300, LedgeZ);
			Level->GeometryTree.AddElement(Ledge);
			Level->GeometryTree.PostBuild();
		}
		APlayerController* CoopPlayer(const FVector& At)
		{
			APlayerController* C = Player(At, nullptr);
			APawn* P = static_cast<APawn*>(Place(APawn::StaticClass(), At));
			P->CollisionRadius = PawnRadius;
			P->CollisionHeight = PawnHeight;
			P->StandHeight = PawnHeight;
			P->CrouchHeight = 28.f;
			C->Pawn = P;
			P->Controller = C;
			return C;
		}
		AECoopInteractDispatch* DispatchFor(AController* C, UClass* Class = nullptr)
		{
			AECoopInteractDispatch* D = static_cast<AECoopInteractDispatch*>(Place(Class ? Class : AECoopInteractDispatch::StaticClass(), C->Location));
			D->CoopVolume = Volume;
			UObjectProperty* P = Cast<UObjectProperty>(C->GetClass()->FindProperty(TEXT("DispatchInteraction")));
			EXPECT_NE(P, nullptr);
			if (P) *reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(C) + P->Offset) = D;
			return D;
		}
		// C runs the state code of a state of that name.
		void PutInState(AController* C, const TCHAR* Name)
		{
			C->CreateStateFrame();
			C->GetStateFrame()->StateNode = static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(Name)));
		}
		INT ActorCount(UClass* Class) const
		{
			INT N = 0;
			for (INT i = 0; i < Level->Actors.Num(); ++i) N += Level->Actors(i) && Level->Actors(i)->IsA(Class) && !Level->Actors(i)->IsPendingDelete();
			return N;
		}

		AGameplayTestCoopVolume* Volume = nullptr;
		APlayerController* User = nullptr;
		APlayerController* Partner = nullptr;
		AECoopInteractDispatch* Dispatch = nullptr;
	};
}

TEST_F(CoopDispatchTest, ARappelStandsAtTheLedgeWithTheRoomLeftOnEachSide)
{
	struct Case
	{
		const char* What;
		FLOAT Across;  // the pawn's offset along the volume's Y axis
		UBOOL bLedge;
		UBOOL bMade;
		FLOAT Left, Right;
		DWORD Flags;
	} Cases[] = {
		// Half the width (100) less half the radius (5) on both sides of the middle.
		{"in the middle", 0.f, 1, 1, 95.f, 95.f, 0},
		{"right of the middle", 50.f, 1, 1, 145.f, 45.f, 0},
		{"within a radius of the right edge", 95.f, 1, 1, 190.f, 0.f, CCF_NoRoomRight},
		{"within a radius of the left edge", -95.f, 1, 1, 0.f, 190.f, CCF_NoRoomLeft},
		{"beyond half the width", 110.f, 1, 0, 0.f, 0.f, 0},
		{"without a ledge", 0.f, 0, 0, 0.f, 0.f, 0},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.What);
		TearDown();
		SetUp();
		if (C.bLedge) AddLedge();
		User->Pawn->Location = FVector(0, C.Across, PawnZ);
		Dispatch->InitInteract(User, 0);
		AECoopRplBtmInit* Made = Cast<AECoopRplBtmInit>(Dispatch->DispatchedInteraction);
		ASSERT_EQ(C.bMade, Made != nullptr);
		EXPECT_EQ(C.Flags, appCoopFlagsOf(User) & (CCF_NoRoomLeft | CCF_NoRoomRight));
		if (!Made)
		{
			EXPECT_FALSE(Dispatch->IsDispatched());
			continue;
		}
		// Three radii back from the ledge, at the pawn's height, turned as the volume.
		EXPECT_TRUE(Made->Location.Equals(FVector(LedgeX - 3.f * PawnRadius, C.Across, PawnZ), 1e-3f));
		EXPECT_NEAR(C.Left, Made->RoomLeft, 1e-3f);
		EXPECT_NEAR(C.Right, Made->RoomRight, 1e-3f);
		EXPECT_EQ(17, Made->VolumeValue);
		EXPECT_EQ(Made, appCurrentInteractionOf(User));
		EXPECT_TRUE(Dispatch->IsDispatched());
		Dispatch->UserController = User;
		EXPECT_FALSE(Dispatch->IsReachable());
	}
}

TEST_F(CoopDispatchTest, APartnersOwnMoveIsJoinedAndARappelBelowIsFinished)
{
	AddLedge();
	// The partner already hangs on a hacking rope: the second start joins it.
	Volume->CoopKind = CVK_HackRope;
	AECoopHackRope* Rope = static_cast<AECoopHackRope*>(Place(AECoopHackRope::StaticClass(), FVector(50, 0, PawnZ)));
	appSetCurrentInteraction(Partner, Rope);
	const INT Ropes = ActorCount(AECoopHackRope::StaticClass());
	Dispatch->InitInteract(User, 0);
	EXPECT_EQ(Rope, Dispatch->DispatchedInteraction);
	EXPECT_EQ(Rope, appCurrentInteractionOf(User));
	EXPECT_EQ(Ropes, ActorCount(AECoopHackRope::StaticClass()));

	// The partner waits at the bottom of a rappel: this start makes the finishing half there.
	Volume->CoopKind = CVK_Rappel;
	AECoopInteractDispatch* Second = DispatchFor(User);
	AECoopRplBtmInit* Below = static_cast<AECoopRplBtmInit*>(Place(AECoopRplBtmInit::StaticClass(), FVector(90, -300, PawnZ)));
	appSetCurrentInteraction(Partner, Below);
	Partner->Pawn->Location = FVector(0, 40, PawnZ);
	Second->InitInteract(User, 0);
	AECoopRplBtmFinish* Finish = Cast<AECoopRplBtmFinish>(Second->DispatchedInteraction);
	ASSERT_NE(Finish, nullptr);
	// One radius short of the partner's ledge (the pawns are level), turned half round.
	EXPECT_TRUE(Finish->Location.Equals(FVector(LedgeX - PawnRadius, 40, PawnZ), 1e-3f));
	EXPECT_EQ(Volume->Rotation.Yaw + 32768, Finish->Rotation.Yaw);

	// A busy partner has no finishing half made beside him.
	AECoopInteractDispatch* Third = DispatchFor(User);
	appSetCoopFlags(Partner, CCF_BusyA);
	EXPECT_EQ(nullptr, Third->SpawnCoopInteraction(CVK_RappelFinish, User));
}

TEST_F(CoopDispatchTest, TheDispatchIsOfferedWhereTheMoveFitsAndMarkedWhereItDoesNot)
{
	AddLedge();
	Dispatch->UserController = User;
	struct Case
	{
		const char* What;
		FLOAT PawnZ;
		INT Yaw;
		UBOOL bOffered;
		UBOOL bMarked;
	} Cases[] = {
		{"facing the ledge above the volume", PawnZ, 0, 1, 0},
		{"turned away from the ledge", PawnZ, 32768, 1, 1},
		{"below the volume", -60.f, 0, 0, 0},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Dispatch->InteractFlags = 0;
		User->Pawn->Location = FVector(0, 0, C.PawnZ);
		User->Pawn->Rotation = FRotator(0, C.Yaw, 0);
		EXPECT_EQ(C.bOffered, Dispatch->IsReachable());
		EXPECT_EQ(C.bMarked, (Dispatch->InteractFlags & IF_UnavailableInCoop) != 0);
	}
	// Alone, or once the partner's dispatch serves another volume, nothing is offered.
	User->Pawn->Rotation = FRotator(0, 0, 0);
	User->Pawn->Location = FVector(0, 0, PawnZ);
	AECoopInteractDispatch* Theirs = DispatchFor(Partner);
	Theirs->CoopVolume = Place(AGameplayTestCoopVolume::StaticClass(), FVector(0, 0, 0));
	Theirs->DispatchFlags |= CDF_Dispatched;
	EXPECT_FALSE(Dispatch->IsReachable());
}

TEST_F(CoopDispatchTest, ALedgeIsTakenOnlyBelowAheadAcrossAndTheRightWayRound)
{
	const FVector Probe(140.f, 0.f, PawnZ - PawnHeight);
	struct Case
	{
		const char* What;
		FVector A, B;
		INT PawnYaw;
		UBOOL bRelaxed;
		UBOOL bFound;
	} Cases[] = {
		{"across the way ahead", FVector(LedgeX, 300, LedgeZ), FVector(LedgeX, -300, LedgeZ), 0, 0, 1},
		{"the wrong way round", FVector(LedgeX, -300, LedgeZ), FVector(LedgeX, 300, LedgeZ), 0, 0, 0},
		{"too shallow below the pawn", FVector(LedgeX, 300, PawnZ - 40), FVector(LedgeX, -300, PawnZ - 40), 0, 0, 0},
		{"along the way", FVector(300, 1, LedgeZ), FVector(0, 0, LedgeZ), 0, 0, 0},
		{"behind the pawn", FVector(LedgeX, 300, LedgeZ), FVector(LedgeX, -300, LedgeZ), 32768, 0, 0},
		{"behind the pawn, searched relaxed", FVector(LedgeX, 300, LedgeZ), FVector(LedgeX, -300, LedgeZ), 32768, 1, 1},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Level->GeometryTree.Empty();
		GELedgeGrab* Ledge = new GELedgeGrab;
		Ledge->PointA = C.A;
		Ledge->PointB = C.B;
		Level->GeometryTree.AddElement(Ledge);
		Level->GeometryTree.PostBuild();
		User->Pawn->Rotation = FRotator(0, C.PawnYaw, 0);
		FVector Out;
		appFindLedgeNear(User, Probe, FRotator(0, 0, 0), Out, C.bRelaxed);
		EXPECT_EQ(C.bFound, Out != Probe);
	}
}

TEST_F(CoopDispatchTest, TheFirstToAskWaitsWithAWayOutThatStoppingWithdraws)
{
	AGameplayTestAltComm* Sync = static_cast<AGameplayTestAltComm*>(Place(AGameplayTestAltComm::StaticClass(), FVector(0, 0, 0)));
	TArray<FInteractionText> Lines;
	Sync->AddInteractItems(Lines, User);
	ASSERT_EQ(1, Lines.Num());
	EXPECT_EQ(0, Lines(0).Kind);

	Sync->InitInteract(User, 3);
	ASSERT_NE(nullptr, Sync->ExitInteraction);
	EXPECT_EQ(Sync->ExitInteraction, ManagerOf(User)->FindInteractionOfClass(AECoopExitInteraction::StaticClass()));
	ASSERT_EQ(1u, Sync->Events.size());
	EXPECT_EQ("ActorGotoState", Sync->Events[0]);
	// A second start keeps the one way out.
	AECoopExitInteraction* Exit = Sync->ExitInteraction;
	Sync->InitInteract(User, 0);
	EXPECT_EQ(Exit, Sync->ExitInteraction);

	Sync->StopInteract(User);
	EXPECT_EQ(nullptr, ManagerOf(User)->FindInteractionOfClass(AECoopExitInteraction::StaticClass()));
}

TEST_F(CoopDispatchTest, TheSecondToAnswerStartsBothPreparedMovesTogetherAsPlainStarts)
{
	AGameplayTestDispatch* Ours = static_cast<AGameplayTestDispatch*>(DispatchFor(User, AGameplayTestDispatch::StaticClass()));
	AGameplayTestDispatch* Theirs = static_cast<AGameplayTestDispatch*>(DispatchFor(Partner, AGameplayTestDispatch::StaticClass()));
	AGameplayTestSyncedMove* OurMove = static_cast<AGameplayTestSyncedMove*>(Place(AGameplayTestSyncedMove::StaticClass(), FVector(0, 0, 0)));
	AGameplayTestSyncedMove* TheirMove = static_cast<AGameplayTestSyncedMove*>(Place(AGameplayTestSyncedMove::StaticClass(), FVector(0, 0, 0)));
	Ours->DispatchedInteraction = OurMove;
	Theirs->DispatchedInteraction = TheirMove;
	// The partner asked first and waits; this player answers from a grab.
	PutInState(Partner, TEXT("s_coopSyncAction"));
	PutInState(User, TEXT("s_Grab"));
	AGameplayTestAltComm* Sync = static_cast<AGameplayTestAltComm*>(Place(AGameplayTestAltComm::StaticClass(), FVector(0, 0, 0)));
	Sync->InitInteract(User, 5);

	ASSERT_EQ(1u, TheirMove->Starts.size());
	ASSERT_EQ(1u, OurMove->Starts.size());
	EXPECT_EQ(Partner, TheirMove->Starts[0].User);
	EXPECT_EQ(User, OurMove->Starts[0].User);
	for (AGameplayTestSyncedMove* Move : {TheirMove, OurMove})
	{
		EXPECT_EQ(0, Move->Starts[0].Kind) << "whatever line of the handshake was chosen";
		EXPECT_TRUE(Move->Starts[0].bSync) << "started as the synchronised start";
		EXPECT_EQ(0u, Move->CoopFlags & CIF_SyncStart) << "and plain again afterwards";
	}
	EXPECT_EQ((std::vector<AController*>{User}), Ours->Stopped);
	EXPECT_EQ((std::vector<AController*>{Partner}), Theirs->Stopped);
	// No waiting for the one who answers: nothing is sent to the waiting state.
	EXPECT_TRUE(Sync->Events.empty());
	EXPECT_EQ(nullptr, ManagerOf(User)->FindInteractionOfClass(AECoopExitInteraction::StaticClass()));
	EXPECT_EQ(FName(TEXT("FromGrab")), appReturnLabelOf(User));
	const FName* ReturnState = appScriptMemberSlot<FName>(User, TEXT("ReturnState"), UNameProperty::StaticClass());
	ASSERT_NE(nullptr, ReturnState);
	EXPECT_EQ(FName(TEXT("s_Grab")), *ReturnState);
	UObject* const* Secondary = appScriptMemberSlot<UObject*>(User, TEXT("SecondaryInteraction"), UObjectProperty::StaticClass());
	ASSERT_NE(nullptr, Secondary);
	EXPECT_EQ(Sync, *Secondary);
	User->GetStateFrame()->StateNode = nullptr;
	Partner->GetStateFrame()->StateNode = nullptr;
}

TEST_F(CoopDispatchTest, TheShouldersBoostStandsOffTheWallAheadUnlessAPawnIsInTheWay)
{
	Volume->CoopKind = CVK_Shoulders;
	Dispatch->UserController = User;
	// The room's wall 100 units ahead: the boost stands 74.175 units off it.
	EXPECT_TRUE(Dispatch->IsReachable());
	EXPECT_EQ(0u, Dispatch->InteractFlags & IF_UnavailableInCoop);
	AECoopInteractObject* Boost = Dispatch->SpawnCoopInteraction(CVK_Shoulders, User);
	ASSERT_NE(nullptr, Cast<AECoopTeammateShoulders>(Boost));
	EXPECT_TRUE(Boost->Location.Equals(FVector(100.f - COOP_SHOULDERS_STANDOFF, 0, PawnZ), 1e-2f));
	// Measured from the volume, the boost takes the pawn's height.
	Volume->CoopVolumeFlags = CVF_ShouldersFromVolume;
	AECoopInteractObject* FromVolume = Dispatch->SpawnCoopInteraction(CVK_Shoulders, User);
	ASSERT_NE(nullptr, FromVolume);
	EXPECT_TRUE(FromVolume->Location.Equals(FVector(100.f - COOP_SHOULDERS_STANDOFF, 0, PawnZ), 1e-2f));
	Volume->CoopVolumeFlags = 0;
	// Another pawn between the player and the wall: the line shows unavailable.
	// (it answers the first trace channel with its cylinder)
	AddPawn(FVector(50, 0, PawnZ), 10.f)->ChannelResponse[0] = 3;
	EXPECT_TRUE(Dispatch->IsReachable());
	EXPECT_NE(0u, Dispatch->InteractFlags & IF_UnavailableInCoop);
}
