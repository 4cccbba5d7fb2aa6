// The turret console's use: what it offers by the console's hack level and
// the turret's friend-or-foe setting, the keyboard it sends the player to, the
// toggle it sends the turret, and the friend-or-foe switch that alternates the
// turret's notice category and registers it again with the level's changes.
#include "GameplayTestSupport.h"

#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/EAIManager.h"
#include "core/Object/ScriptMembers.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Interactions/TurretInteraction.h"
#include "gameplay/Objects/Turret.h"
#include "gameplay/Objects/TurretConsole.h"

// A turret that keeps the kinds it was triggered with.
class ATurretTestGun : public AEBaseTurret
{
	DECLARE_CLASS(ATurretTestGun, AEBaseTurret, 0, GameplayTest)
	std::vector<std::string> Triggers;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// Repeats the layout of the Trigger event's parameters, because Parms comes untyped; Kind
		// is read at its offset behind the two pointers.
		struct FParms { AActor* Other; APawn* Instigator; FName Kind; };
		if (Event == FName(TEXT("Trigger")) && Parms) Triggers.push_back(coretest::Narrow(*static_cast<FParms*>(Parms)->Kind));
	}
};
IMPLEMENT_CLASS(ATurretTestGun)

class ATurretTestConsole : public AETurretConsole
{
	DECLARE_CLASS(ATurretTestConsole, AETurretConsole, 0, GameplayTest)
	INT Triggers = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		if (Event == FName(TEXT("Trigger"))) ++Triggers;
	}
};
IMPLEMENT_CLASS(ATurretTestConsole)

class ATurretTestUse : public AETurretInteraction
{
	DECLARE_CLASS(ATurretTestUse, AETurretInteraction, 0, GameplayTest)
	gameplaytest::FStateLog States;
	void DeliverEvent(FName Event, void* Parms) override { gameplaytest::LogGotoState(States, Event, Parms); }
};
IMPLEMENT_CLASS(ATurretTestUse)

using gameplaytest::GameplayRoomTest;

class TurretInteractionTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Gun = static_cast<ATurretTestGun*>(Place(ATurretTestGun::StaticClass(), FVector(300, 0, 100)));
		Console = static_cast<ATurretTestConsole*>(Place(ATurretTestConsole::StaticClass(), FVector(100, 0, 0)));
		// The console gets its turret, and the use its owner, before PostBeginPlay runs, so the
		// use starts with the whole chain from itself to the console to the turret in place.
		Console->ControlledTurret = Gun;
		Console->LevelInfo = Patterns;
		U = static_cast<ATurretTestUse*>(Place(ATurretTestUse::StaticClass(), Console->Location));
		U->SetOwner(Console);
		U->LevelInfo = Patterns;
		U->PostBeginPlay();
	}
	std::vector<BYTE> Offered()
	{
		TArray<FInteractionText> Items;
		U->AddInteractItems(Items, nullptr);
		std::vector<BYTE> Kinds;
		for (INT i = 0; i < Items.Num(); ++i) Kinds.push_back(Items(i).Kind);
		return Kinds;
	}
	ATurretTestGun* Gun = nullptr;
	ATurretTestConsole* Console = nullptr;
	ATurretTestUse* U = nullptr;
};

TEST_F(TurretInteractionTest, TheConsoleOffersTheToggleAndEitherTheHackOrTheFriendOrFoeSwitch)
{
	ASSERT_EQ(U->TurretConsole, static_cast<AETurretConsole*>(Console));
	const struct
	{
		const char* What;
		BYTE HackLevel;
		BYTE Category;
		// Only the hack level changes the kinds: at 2 the hack takes the place of the
		// friend-or-foe switch, while the toggle is listed either way. The turret's category makes
		// no difference to them.
		std::vector<BYTE> Kinds;
	} Cases[] = {
		{"a console open to use", 0, TURRET_IdentifyingCategory, {TUU_Toggle, TUU_FriendOrFoe}},
		{"its turret shooting at anyone", 0, TURRET_AnyTargetCategory, {TUU_Toggle, TUU_FriendOrFoe}},
		{"a console to hack first", 2, TURRET_IdentifyingCategory, {TUU_Toggle, TUU_Hack}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Console->HackLevel = C.HackLevel;
		Gun->NoticeCategory = C.Category;
		EXPECT_EQ(Offered(), C.Kinds);
	}
}

TEST_F(TurretInteractionTest, TheToggleTriggersTheTurretAndTheFriendOrFoeSwitchAlternatesItsCategoryAndRegistersIt)
{
	// The switch registers the turret through this manager, so it has to be in the level before
	// the cases below run.
	AEAIManager* Manager = static_cast<AEAIManager*>(Place(AEAIManager::StaticClass(), FVector(0, 0, 0)));
	APlayerController* C = LogInPlayerAt(FVector(-40, 0, 0));
	ASSERT_NE(C, nullptr);
	U->InitInteract(C, TUU_Toggle);
	EXPECT_EQ(U->States, (gameplaytest::FStateLog{{"s_keyboard", "None"}}));
	EXPECT_EQ(appCurrentInteractionOf(C), static_cast<AEInteractObject*>(U));
	EXPECT_EQ(appReturnLabelOf(C), FName(TEXT("Turret")));
	U->Interact(C);
	EXPECT_EQ(Console->Triggers, 1);
	// One use reaches both actors: the console counts a plain trigger and the turret gets the kind
	// CONSOLE_Toggle.
	EXPECT_EQ(Gun->Triggers, std::vector<std::string>{"CONSOLE_Toggle"});

	const struct
	{
		BYTE Before;
		BYTE After;
	} Cases[] = {{2, 3}, {3, 2}, {0, 2}, {5, 2}};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(static_cast<INT>(Case.Before));
		Gun->NoticeCategory = Case.Before;
		Gun->DetectionKind = SENSORDET_Motion;
		U->InitInteract(C, TUU_FriendOrFoe);
		U->Interact(C);
		EXPECT_EQ(Gun->NoticeCategory, Case.After);
		// The one entry is left from the toggle above; the log is not emptied between cases, so a
		// trigger sent by the switch would raise the count.
		EXPECT_EQ(Gun->Triggers.size(), 1u) << "only the toggle triggers the turret";
		ASSERT_NE(Manager->ChangedActorManager, nullptr);
		const TArray<FChangedObserver>& Observers = Manager->ChangedActorManager->Changes.Observers;
		// The manager is shared by the four cases, so a count of 1 on each pass means that the
		// turret's earlier entry was replaced and not joined by another.
		ASSERT_EQ(Observers.Num(), 1) << "registered again, once";
		EXPECT_EQ(Observers(0).Observer, static_cast<AActor*>(Gun));
		// The kinds follow from the category after the switch, so the turret has to be registered
		// after its category has changed.
		EXPECT_EQ(Observers(0).Kinds, FChangedActors::KindsForType(Case.After));
		EXPECT_EQ(Observers(0).Options, 1u) << "a motion turret needs light";
	}
}

TEST_F(TurretInteractionTest, TheHackStartsNoKeyboardAndTheUserStandsInFrontOfTheConsole)
{
	APlayerController* C = LogInPlayerAt(FVector(-40, 0, 0));
	ASSERT_NE(C, nullptr);
	U->InitInteract(C, TUU_Hack);
	EXPECT_TRUE(U->States.empty()) << "hacking runs the console's hack, not the keyboard";
	// Nothing else was started in this test, so TUU_Toggle is the value the use began with, and
	// the hack has not written its own kind over it.
	EXPECT_EQ(U->TurretKind, TUU_Toggle) << "the hack keeps the last kind";
	// A yaw of 16384 is a quarter turn, which points the console's front along +Y. The spot in
	// front of it therefore shares the console's X and differs in Y by the stand-off, which is
	// measured in pawn radii.
	Console->SetRotation(FRotator(0, 16384, 0));
	APawn* P = C->Pawn;
	// Read before the call, so that the target is compared with the height the pawn had
	// beforehand.
	const FLOAT Z = P->Location.Z;
	U->SetPawnPosition(P);
	// The target is looked up by name on the pawn and can be null, so the position is compared
	// only where the member exists.
	const FVector* Target = appScriptMemberSlot<FVector>(P, TEXT("InteractionTargetLocation"), UStructProperty::StaticClass());
	if (Target)
	{
		EXPECT_NEAR(Target->X, Console->Location.X, 0.01f);
		EXPECT_NEAR(Target->Y, Console->Location.Y + TURRET_ConsoleStandOff * P->CollisionRadius, 0.01f);
		EXPECT_NEAR(Target->Z, Z, 0.01f) << "at the pawn's own height";
	}
}
