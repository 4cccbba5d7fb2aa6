// The game's level information: the key registry, hack records, the queue of
// timed actions, the players' proximity rumble and the per-frame update of
// the global interaction manager.
#include "GameplayTestSupport.h"

#include "engine/Level/Pawn.h"

using gameplaytest::GameplayRoomTest;

TEST_F(GameplayRoomTest, KeysTakeTheFirstModeSetAndKeepTheirFirstOwner)
{
	UObject* A = Patterns;
	UObject* B = Game;
	// With none of the four mode flags set, nothing is registered.
	Patterns->RegisterKey(7, A, 0, 0, 0, 0);
	EXPECT_FALSE(Patterns->IsKeyRegistered(7));
	// Both the second and third flags are set, and the earlier one decides the mode.
	Patterns->RegisterKey(7, A, 0, 1, 1, 0);
	ASSERT_EQ(Patterns->KeyRegistry.Num(), 1);
	EXPECT_EQ(Patterns->KeyRegistry(0).Mode, RKM_Second);
	// Registering key 7 again replaces the mode in the existing entry, but the owner stays A
	// although B made the call.
	Patterns->RegisterKey(7, B, 0, 0, 0, 1);
	EXPECT_EQ(Patterns->KeyRegistry.Num(), 1);
	EXPECT_EQ(Patterns->KeyRegistry(0).Mode, RKM_Fourth);
	EXPECT_TRUE(Patterns->IsKeyRegisteredBy(7, A));
	EXPECT_FALSE(Patterns->IsKeyRegisteredBy(7, B));
	// A missing key has no owner.
	EXPECT_TRUE(Patterns->IsKeyRegisteredBy(8, nullptr));
	EXPECT_FALSE(Patterns->IsKeyRegisteredBy(8, A));
	Patterns->UnregisterKey(8);
	Patterns->UnregisterKey(7);
	EXPECT_FALSE(Patterns->IsKeyRegistered(7));
}

TEST_F(GameplayRoomTest, FailedHacksCountPerObject)
{
	AGameplayTestObject* Safe = Object();
	// Without a hack record an attempt gives 0. Asking for the record twice below leaves a single
	// one, and from then on attempts count 1, 2.
	EXPECT_EQ(Patterns->CountHackAttempt(Safe), 0);
	Patterns->HackRecordOf(Safe);
	Patterns->HackRecordOf(Safe);
	EXPECT_EQ(Patterns->HackRecords.Num(), 1);
	EXPECT_EQ(Patterns->CountHackAttempt(Safe), 1);
	EXPECT_EQ(Patterns->CountHackAttempt(Safe), 2);
	EXPECT_EQ(Patterns->CountHackAttempt(Object()), 0);
}

TEST_F(GameplayRoomTest, OneTimedActionRunsPerTickWhenItsDelayIsUp)
{
	AGameplayTestObject* Alarm = Object();
	AGameplayTestObject* Crate = Object();
	// This flag makes the crate a valid target for the damage action. The lamp goes without it.
	Crate->ActorFlags2 |= 0x8000;
	AGameplayTestObject* Lamp = Object();
	auto Queue = [&](BYTE Kind, AActor* Target, FLOAT Delay) {
		FTimedLevelAction A;
		A.Kind = Kind;
		A.Target = Target;
		A.Delay = Delay;
		Patterns->TimedActions.AddItem(A);
	};
	Queue(TLA_Trigger, Alarm, 0.f);
	// A negative delay is already up at the first tick, yet the crate must wait for the second,
	// because the alarm's action uses up the first.
	Queue(TLA_Damage, Crate, -1.f);
	Queue(TLA_Damage, Lamp, 0.5f);
	Patterns->Tick(0.1f, 0);
	EXPECT_EQ(Alarm->Count("Trigger"), 1);
	EXPECT_TRUE(Crate->Damage.empty());
	Patterns->Tick(0.1f, 0);
	ASSERT_EQ(Crate->Damage.size(), 1u);
	EXPECT_EQ(Crate->Damage[0].Damage, 20000);
	// The lamp's 0.5 seconds are not up yet, whether counted from the start (0.1 + 0.1 + 0.25 =
	// 0.45) or from when it became the only action left (0.25). The next tick passes 0.5 either
	// way.
	Patterns->Tick(0.25f, 0);
	EXPECT_EQ(Patterns->TimedActions.Num(), 1);
	Patterns->Tick(0.25f, 0);
	EXPECT_EQ(Patterns->TimedActions.Num(), 0);
	// Neither a pawn nor a gameplay object by its flags: no damage.
	EXPECT_TRUE(Lamp->Damage.empty());
}

TEST_F(GameplayRoomTest, TheLevelTickBringsTheGlobalInteractionManagerUpToDate)
{
	UGameplayTestGlobalManager* Global =
		static_cast<UGameplayTestGlobalManager*>(UObject::ConstructObject(UGameplayTestGlobalManager::StaticClass(), GTransientPackage));
	Patterns->InteractionManager = Global;
	APlayerController* A = Player(FVector(0, 0, 0), Global);
	Player(FVector(50, 0, 0), Global);
	AGameplayTestInteraction* Half = Interaction();
	Half->CoopType = CT_Timed;
	// Only one of the two players asks for the timed interaction. The manager's clock is then
	// moved by hand, so the failure has to come from the level's tick passing the update on.
	Global->RequestInteraction(ManagerOf(A), Half);
	Global->Clock += 3.0;
	Patterns->Tick(0.1f, 0);
	EXPECT_EQ(Half->Count("FailedCoopTimedInteraction"), 1);
	// Unhooked before the delete, so the level keeps no pointer to a freed manager.
	Patterns->InteractionManager = nullptr;
	delete Global;
}

// Stands in for a player's controller and records the rumble events it is sent, in order of
// arrival.
class ARumbleTestController : public APlayerController
{
	DECLARE_CLASS(ARumbleTestController, APlayerController, 0, GameplayTest)
	struct FRumble { std::string Event; FLOAT Duration, Strength; INT Mode; };
	std::vector<FRumble> Rumbles;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// Must match the sender's parameter block field for field, since the untyped pointer is
		// simply cast to it. Events without parameters are not recorded.
		struct FParms { FLOAT Duration; FLOAT Strength; INT Mode; };
		const FParms* P = static_cast<const FParms*>(Parms);
		if (P) Rumbles.push_back({coretest::Narrow(*Event), P->Duration, P->Strength, P->Mode});
	}
};
IMPLEMENT_CLASS(ARumbleTestController)

TEST_F(GameplayRoomTest, NearbyLivingPlayersRumbleByDistanceWithHeightCountingThrice)
{
	// Strength falls off in a straight line, 0.8 * (1 - distance / 100): at 50 it is 0.4. At 90 it
	// would be 0.08 and is raised to 0.15, but that floor applies only inside the radius, so at
	// 100 nothing is sent. A height of 34 counts as 102 and is out of range.
	const struct { const char* What; FVector At; INT Health; FLOAT Strength; } Cases[] = {
		{"at the point", FVector(0, 0, 0), 100, 0.8f},
		{"half way out", FVector(50, 0, 0), 100, 0.4f},
		{"near the edge, never below the floor", FVector(90, 0, 0), 100, 0.15f},
		{"exactly at the radius", FVector(100, 0, 0), 100, 0.f},
		{"close by plan but far by height", FVector(0, 0, 34), 100, 0.f},
		{"dead", FVector(0, 0, 0), 0, 0.f},
	};
	for (const auto& C : Cases)
	{
		ARumbleTestController* P = Cast<ARumbleTestController>(Place(ARumbleTestController::StaticClass(), C.At));
		APawn* Pawn = Cast<APawn>(Place(APawn::StaticClass(), C.At));
		Pawn->Health = C.Health;
		P->Pawn = Pawn;
		P->LevelInfo = Patterns;
		Patterns->ShakeNearbyPlayers(0, 0, 0, 100.f, 0.8f, 0.8f);
		// Zero in the table means that no event arrives at all, not one with zero strength.
		if (C.Strength == 0.f)
		{
			EXPECT_TRUE(P->Rumbles.empty()) << C.What;
		}
		else
		{
			ASSERT_EQ(P->Rumbles.size(), 2u) << C.What;
			EXPECT_EQ(P->Rumbles[0].Event, "RumbleVibrate");
			EXPECT_EQ(P->Rumbles[1].Event, "RumbleShake");
			EXPECT_FLOAT_EQ(P->Rumbles[0].Duration, 0.1f);
			EXPECT_NEAR(P->Rumbles[0].Strength, C.Strength, 1e-5f) << C.What;
			EXPECT_EQ(P->Rumbles[1].Mode, 0);
		}
		// The next case has the level to itself.
		Level->Actors.RemoveItem(P);
		Level->Actors.RemoveItem(Pawn);
		// Both are off the level's actor list by now, so it holds no pointer to a deleted actor
		// when the next case runs.
		delete P;
		delete Pawn;
	}
}
