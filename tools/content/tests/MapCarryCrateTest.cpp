// The first map's small crate as a player meets it: logged in through the
// game, his pick-up button pressed frame by frame, the crate is lifted, held
// at the throw's start while he walks, and thrown along the arc the view
// shows, landing on room A's floor where that arc meets it.
#include "MapCarryCrate.h"
#include "MapNpcs.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Level/LevelServices.h"
#include "engine/World/Primitive.h"
#include "MapWriter.h"

#include "core/Math/Matrix.h"
#include "core/Object/UnPropertyKinds.h"
#include "engine/Level/LevelInfo.h"
#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalExecutor.h"
#include "ai/Goals/GoalList.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/PawnExtrasDisplay.h"
#include "game/Rules/GameScriptClasses.h"
#include "gameplay/Names/TesseraNames.h"
#include "gameplay/Objects/FlashLight.h"
#include "FirstMapPlay.h"

#include <vector>

using namespace firstmapplay;

namespace
{
	class FirstMapCarryCrateTest : public FirstMapPlayerTest
	{
	protected:
		void SetUp() override
		{
			FirstMapPlayerTest::SetUp();
			if (HasFatalFailure()) return;
			for (AActor* A : Level->Actors)
				if (A && A->Tag == FName(PickUpActorTag)) Crates.push_back(A);
			ASSERT_EQ(Crates.size(), 1u) << "one pick-able crate";
		}

		// The pawn stands at At facing Yaw, at rest.
		void StandAt(const FVector& At, INT Yaw)
		{
			ASSERT_TRUE(Level->FarMoveActor(P, At, 0, 1));
			P->SetRotation(FRotator(0, Yaw, 0));
			C->Rotation = FRotator(0, Yaw, 0);
			P->Velocity = P->Acceleration = FVector(0.f, 0.f, 0.f);
		}
		void SetButton(const TCHAR* Name, BYTE Value)
		{
			UProperty* Button = C->GetClass()->FindProperty(Name);
			ASSERT_NE(nullptr, Button) << enginetest::Narrow(FString(Name));
			reinterpret_cast<BYTE*>(C)[Button->Offset] = Value;
		}
		// One frame as the game runs it for the player: the controller's tick, the pawn's physics.
		void Frame()
		{
			Level->GetLevelInfo()->FrameDeltaTime = Dt;
			struct { FLOAT DeltaTime; } Parms{Dt};
			appCallScriptEvent(C, Tick, &Parms);
			P->PerformPhysics(Dt);
		}
		// One frame with Button down, then one with it up: a press as the key gives it.
		void Press(const TCHAR* Button)
		{
			SetButton(Button, 1);
			Frame();
			SetButton(Button, 0);
			Frame();
		}
		FVector StandingSpot() const
		{
			using namespace FirstMap;
			// Just beside the crate on the side away from room A's wall, facing +X into the room.
			return FVector(CarryCrateAt.X - P->CollisionRadius - CarryCrateHalfSize - 10.f, CarryCrateAt.Y,
				RoomAFloor + P->CollisionHeight + 1.f);
		}

		std::vector<AActor*> Crates;
	};
}

TEST_F(FirstMapCarryCrateTest, ThePickUpKeyLiftsTheCrateOnlyWithinReach)
{
	struct FCase
	{
		const char* Name;
		FLOAT Back;
		bool bLifted;
	};
	const FCase Cases[] = {{"beside it", 0.f, true}, {"a step too far", 80.f, false}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AActor* Crate = Crates[0];
		P->HandItem = nullptr;
		C->ActionFlags &= ~PEAF_AimingThrow;
		StandAt(StandingSpot() - FVector(Case.Back, 0.f, 0.f), 0);
		const FVector Before = Crate->Location;
		Press(TEXT("bPickUp"));
		EXPECT_EQ(P->HandItem == Crate, Case.bLifted);
		EXPECT_EQ((C->ActionFlags & PEAF_AimingThrow) != 0, Case.bLifted) << "the throw's arc is shown while it is held";
		if (!Case.bLifted) EXPECT_EQ(Crate->Location, Before) << "left where it stood";
	}
}

TEST_F(FirstMapCarryCrateTest, TheCrateIsCarriedAndThrownAlongTheShownArcOntoTheFloor)
{
	using namespace FirstMap;
	AActor* Crate = Crates[0];
	StandAt(StandingSpot(), 0);
	Press(TEXT("bPickUp"));
	ASSERT_EQ(P->HandItem, Crate);

	// Carried: walking on, the crate keeps to the throw's start ahead of the pawn, lifted off the floor.
	UFloatProperty* Forward = Cast<UFloatProperty>(C->GetClass()->FindProperty(TEXT("aBaseY")));
	ASSERT_NE(nullptr, Forward);
	*reinterpret_cast<FLOAT*>(reinterpret_cast<BYTE*>(C) + Forward->Offset) = 300.f;
	const FLOAT StartX = P->Location.X;
	for (INT i = 0; i < 30; ++i)
	{
		Frame();
	}
	*reinterpret_cast<FLOAT*>(reinterpret_cast<BYTE*>(C) + Forward->Offset) = 0.f;
	for (INT i = 0; i < 10; ++i)
	{
		Frame();
	}
	ASSERT_GT(P->Location.X, StartX + 50.f) << "the pawn walked";
	EXPECT_GT(Crate->Location.X, P->Location.X + P->CollisionRadius) << "held ahead of the pawn";
	EXPECT_GT(Crate->Location.Z - CarryCrateHalfSize, RoomAFloor + 50.f) << "held off the floor";

	// The arc the view shows for this throw, as its markers' segment midpoints in the world.
	TArray<FPawnMarker> Markers;
	const INT Shown = appQueueThrowArc(C, 0, FMatrix::Identity, Markers);
	ASSERT_GE(Shown, 2);
	std::vector<FVector> ArcMids;
	for (INT i = Markers.Num() - 1; i >= 0; --i) ArcMids.push_back(Markers(i).Point);

	// Thrown: each step of the flight, the crate's way runs through the arc's markers.
	FVector Last = Crate->Location;
	Press(TEXT("bPickUp"));
	EXPECT_EQ(P->HandItem, nullptr) << "out of the hand";
	EXPECT_EQ(C->ActionFlags & PEAF_AimingThrow, 0u) << "no arc shown once thrown";
	std::vector<FVector> Way{Last};
	for (INT i = 0; i < 200 && C->ThrownObject; ++i)
	{
		Frame();
		if (Crate->Location != Way.back()) Way.push_back(Crate->Location);
	}
	ASSERT_EQ(C->ThrownObject, nullptr) << "the flight ended";
	ASSERT_GE(Way.size(), ArcMids.size());
	for (size_t i = 0; i + 1 < ArcMids.size(); ++i)
	{
		SCOPED_TRACE(i);
		const FVector Mid = (Way[i] + Way[i + 1]) * 0.5f;
		EXPECT_LT((Mid - ArcMids[i]).Size(), 1.f) << "on the shown arc";
	}
	EXPECT_GT(Crate->Location.X, Last.X + 100.f) << "thrown forward";
	EXPECT_NEAR(Crate->Location.Z - CarryCrateHalfSize, RoomAFloor, 2.f) << "landed on room A's floor";
	EXPECT_TRUE(Crate->IsCollidingActors()) << "solid again once it lies";

	// Lying again, it can be lifted again.
	StandAt(FVector(Crate->Location.X - P->CollisionRadius - CarryCrateHalfSize - 10.f, Crate->Location.Y, RoomAFloor + P->CollisionHeight + 1.f), 0);
	Press(TEXT("bPickUp"));
	EXPECT_EQ(P->HandItem, Crate);
}

TEST_F(FirstMapCarryCrateTest, TheFireButtonThrowsWhatIsHeldAndNothingElse)
{
	AActor* Crate = Crates[0];
	StandAt(StandingSpot(), 0);
	const FVector Before = Crate->Location;
	Press(TEXT("bFire"));
	EXPECT_EQ(C->ThrownObject, nullptr) << "fire alone lifts nothing";
	EXPECT_EQ(Crate->Location, Before);
	Press(TEXT("bPickUp"));
	ASSERT_EQ(P->HandItem, Crate);
	Press(TEXT("bFire"));
	EXPECT_EQ(C->ThrownObject, Crate);
	EXPECT_EQ(P->HandItem, nullptr);
}

TEST_F(FirstMapCarryCrateTest, TheCloseActionStatesAreTheControllersAndItsKeyStartsThem)
{
	for (const TCHAR* State : {TEXT("s_BreakObject"), TEXT("s_ShortRangeAttack")})
	{
		SCOPED_TRACE(enginetest::Narrow(FString(State)));
		EXPECT_NE(C->GotoState(FName(State)), 0) << "the state is the controller's";
		EXPECT_TRUE(C->IsInState(FName(State)));
		Frame();
		EXPECT_FALSE(C->IsInState(FName(State))) << "played and left";
	}
	// Nothing to break or strike in front of the start: the key leaves the controller as it was.
	StandAt(StandingSpot(), 32768);
	SetButton(TEXT("bCloseAction"), 1);
	Frame();
	EXPECT_FALSE(C->IsInState(FName(TEXT("s_BreakObject"))));
	EXPECT_FALSE(C->IsInState(FName(TEXT("s_ShortRangeAttack"))));
}

TEST_F(FirstMapCarryCrateTest, TheTorchKeyTakesTheTorchOutLitAndPutsItOut)
{
	ASSERT_EQ(P->FlashLight, nullptr) << "no torch before its key";
	Press(TEXT("bTorch"));
	ASSERT_NE(P->FlashLight, nullptr) << "taken out";
	EXPECT_EQ(P->FlashLight->ActorFlags3 & AF3_Hidden, 0u) << "shown";
	AEFlashLight* Torch = Cast<AEFlashLight>(P->FlashLight);
	ASSERT_NE(Torch, nullptr);
	EXPECT_TRUE(Torch->IsLightOn()) << "lit";
	Press(TEXT("bTorch"));
	EXPECT_EQ(P->FlashLight, Torch) << "the same torch";
	EXPECT_FALSE(Torch->IsLightOn()) << "put out";
	EXPECT_NE(Torch->ActorFlags3 & AF3_Hidden, 0u) << "put away";
}

TEST_F(FirstMapCarryCrateTest, TheStruckGuardStopsAndGivesUpHisRound)
{
	AEAIPawn* Guard = nullptr;
	for (AActor* A : Level->Actors)
		if (AEAIPawn* Npc = Cast<AEAIPawn>(A)) Guard = Npc;
	ASSERT_NE(Guard, nullptr) << "the first map's guard";
	ASSERT_NE(Guard->Controller, nullptr);
	AEAIController* Mind = Cast<AEAIController>(Guard->Controller);
	ASSERT_NE(Mind, nullptr);
	// His mind takes his body as the level's play gives it, his patrol its goal.
	if (!Mind->GoalList) Mind->Possess(Guard);
	ASSERT_NE(Mind->GoalList, nullptr);
	Guard->Velocity = FVector(80.f, 0.f, 0.f);
	// The strike as the close action starts it; the next frame plays it through.
	C->AttackTarget = Guard;
	ASSERT_NE(C->GotoState(FName(TEXT("s_ShortRangeAttack"))), 0);
	Frame();
	EXPECT_FALSE(C->IsInState(FName(TEXT("s_ShortRangeAttack"))));
	EXPECT_EQ(C->AttackTarget, nullptr);
	EXPECT_EQ(Guard->Velocity, FVector(0.f, 0.f, 0.f));
	ASSERT_NE(Mind->GoalList->Head, nullptr);
	EXPECT_EQ(Mind->GoalList->Num(), 1) << "nothing but lying there";
	EXPECT_EQ(Mind->GoalList->Head->GoalType, GOAL_Wait) << "his patrol given up";
	EXPECT_EQ(Mind->GoalList->Head->GoalFlags & GXF_InPlace, static_cast<DWORD>(GXF_InPlace)) << "where he fell";
}

TEST_F(FirstMapCarryCrateTest, TheCloseActionKeyStrikesTheGuardAheadOrBesideAndLeavesHimUnconscious)
{
	using namespace FirstMap;
	AEAIPawn* Guard = nullptr;
	for (AActor* A : Level->Actors)
		if (AEAIPawn* Npc = Cast<AEAIPawn>(A); Npc && Npc->Controller) Guard = Npc;
	ASSERT_NE(Guard, nullptr) << "the first map's guard";
	AController* Mind = Guard->Controller;
	// The game's levels test a character without a mesh of his own by the engine's cylinder.
	struct FEngineCylinder : FLevelServices
	{
		UPrimitive* Cylinder = ConstructObject<UPrimitive>(UPrimitive::StaticClass(), GTransientPackage);
		UPrimitive* GetDefaultPrimitive() override { return Cylinder; }
	} Services;
	FLevelServices* const Kept = Level->Services;
	Level->Services = &Services;
	const FName Out(TEXT("s_Unconscious"));
	const FLOAT Rp = P->CollisionRadius, Rg = Guard->CollisionRadius;
	struct FCase
	{
		const char* Name;
		FLOAT Ahead, Side;
		bool bStruck;
	};
	// The player faces +X; his right is +Y.
	const FCase Cases[] = {
		{"just ahead", Rp + Rg + 20.f, 0.f, true},
		{"ahead on his right", Rp + 20.f, Rg + 16.f, true},
		{"ahead on his left", Rp + 20.f, -(Rg + 16.f), true},
		{"out of reach ahead", Rp + Rg + 80.f, 0.f, false},
		{"behind him", -(Rp + Rg + 20.f), 0.f, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Guard->GotoState(NAME_None);
		Mind->GotoState(NAME_None);
		const FVector At(NpcStart.X - 200.f, NpcStart.Y, RoomBFloor + P->CollisionHeight + 1.f);
		StandAt(At, 0);
		ASSERT_TRUE(Level->FarMoveActor(Guard, FVector(At.X + Case.Ahead, At.Y + Case.Side, RoomBFloor + Guard->CollisionHeight + 1.f), 0, 1));
		Guard->Velocity = FVector(80.f, 0.f, 0.f);
		Press(TEXT("bCloseAction"));
		EXPECT_EQ(Guard->IsInState(Out) != 0, Case.bStruck) << "his body lies unconscious";
		EXPECT_EQ(Mind->IsInState(Out) != 0, Case.bStruck) << "and so does his mind";
		EXPECT_EQ(Guard->Velocity.IsZero(), Case.bStruck) << "stopped where he stood";
		EXPECT_FALSE(C->IsInState(FName(TEXT("s_ShortRangeAttack")))) << "the strike played and left";
		if (!Case.bStruck) continue;
		// Lying there, he is not struck again: the key starts nothing.
		const FVector Lying = Guard->Location;
		Guard->Velocity = FVector(80.f, 0.f, 0.f);
		SetButton(TEXT("bCloseAction"), 1);
		Frame();
		EXPECT_EQ(C->AttackTarget, nullptr);
		EXPECT_FALSE(C->IsInState(FName(TEXT("s_ShortRangeAttack"))));
		EXPECT_EQ(Guard->Velocity, FVector(80.f, 0.f, 0.f)) << "left as he was";
		SetButton(TEXT("bCloseAction"), 0);
		Frame();
		EXPECT_EQ(Guard->Location, Lying);
	}
	Level->Services = Kept;
}
