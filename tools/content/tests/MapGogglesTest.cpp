// The first map's goggles: lying in room A with their two modes as the map
// stores them, taken up with the interaction button and worn on the pawn,
// their modes then switched on, cycled and off, each keeping its zone awake.
#include "MapGoggles.h"
#include "MapWriter.h"

#include "core/Object/ScriptMembers.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnPropertyKinds.h"
#include "engine/Level/ActiveZones.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/StaticMesh.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/EInteractionManager.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Inventory/EGoggle.h"
#include "gameplay/Rules/MissionPattern.h"
#include "FirstMapPlay.h"

#include <string>

using namespace firstmapplay;
using namespace FirstMap;

namespace
{
	// Finds the pick-up through its Owner link, since the goggles themselves hold no pointer used
	// here. The first match wins, and null means no pick-up belongs to that actor.
	AEPickupInteraction* PickupOf(ULevel* Level, const AActor* Thing)
	{
		for (AActor* A : Level->Actors)
			if (AEPickupInteraction* P = Cast<AEPickupInteraction>(A); P && P->Owner == Thing) return P;
		return nullptr;
	}

	// Gives "none" for a null actor, so a failed lookup shows up as a readable mismatch and loops
	// may pass an empty slot.
	std::string ClassOf(const AActor* A) { return A ? enginetest::Narrow(A->GetClass()->GetName()) : std::string("none"); }

	TEST(FirstMapGogglesFileTest, TheGogglesLieInRoomAWithTheirModesThroughASaveAndALoad)
	{
		enginetest::FEngineEnvironment Env{""};
		// A static local, so registration runs only the first time this line is reached.
		static const INT Classes = appRegisterStaticClasses();
		ASSERT_GT(Classes, 0);
		UObject* Built = UObject::CreatePackage(nullptr, PackageName);
		FString Error;
		ULevel* Level = appBuildFirstMapLevel(Built, Error);
		ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
		EXPECT_EQ(nullptr, FindActor<AEGoggle>(Level)) << "the map both games share has none";
		ASSERT_TRUE(appPlaceFirstMapGoggles(Built, Level, Error)) << enginetest::Narrow(Error);
		const std::string File = Env.Dir / "GogglesCheck.gh3";
		ASSERT_TRUE(appSaveMapPackage(Built, Level, FString(enginetest::Wide(File).c_str()), Error)) << enginetest::Narrow(Error);
		// Loading into a package of another name keeps the loaded level apart from the built one,
		// which the Mode->Level check below relies on.
		UObject* Package = UObject::CreatePackage(nullptr, TEXT("GogglesCheck"));
		ULevel* Back = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Package, TEXT("MyLevel"), enginetest::Wide(File).c_str(), LOAD_None));
		ASSERT_NE(nullptr, Back);

		INT Count = 0;
		// Adds 1 for each actor that casts to goggles. FindActor returns a single actor and would
		// not reveal a duplicate.
		for (AActor* A : Back->Actors) Count += Cast<AEGoggle>(A) != nullptr;
		ASSERT_EQ(Count, 1);
		AEGoggle* G = FindActor<AEGoggle>(Back);
		EXPECT_EQ(ClassOf(G), "GHGoggles");
		// The flag is global, so it is put back after the lookup. Only an EXPECT stands in
		// between, which does not return early, so the restore is reached even when the check
		// fails.
		const UBOOL SavedScriptable = GIsScriptable;
		GIsScriptable = 1;
		EXPECT_TRUE(G->FindFunction(FName(TEXT("NotifyPickup"))) != nullptr) << "its pick-up has an answer";
		GIsScriptable = SavedScriptable;
		EXPECT_LT((G->Location - GogglesAt).Size(), 0.5f);
		ASSERT_NE(nullptr, G->StaticMesh);
		EXPECT_STREQ("GogglesBox", enginetest::Narrow(G->StaticMesh->GetName()).c_str());
		EXPECT_EQ(G->ActorFlags3 & AF3_Hidden, 0u) << "lying there, they show";
		EXPECT_EQ(G->Owner, nullptr) << "nobody wears them yet";

		// Fatal on a mismatch, because the loop below indexes entries 0 and 1.
		ASSERT_EQ(G->Visions.Num(), 2) << "the modes are stored with them";
		const char* Expected[] = {"GHNightVision", "GHThermalVision"};
		for (INT i = 0; i < 2; ++i)
		{
			SCOPED_TRACE(Expected[i]);
			AActor* Mode = G->Visions(i);
			ASSERT_NE(nullptr, Mode);
			EXPECT_EQ(ClassOf(Mode), Expected[i]);
			EXPECT_EQ(Mode->Level, Back) << "a mode of the loaded level, not of the built one";
			EXPECT_EQ(Mode->Base, G) << "it goes where the goggles go";
			EXPECT_NE(Mode->ActorFlags3 & AF3_Hidden, 0u);
			EXPECT_EQ(Mode->PriorityByte, GOGGLE_VisionPriority);
		}
		// An index into Visions, so 0 is GHNightVision in the order checked above.
		EXPECT_EQ(G->LastVision, 0) << "the first toggle turns on night vision";
		G->PostBeginPlay();
		EXPECT_FALSE(G->IsVisionOn());
		EXPECT_EQ(G->OwnerController, nullptr);

		AEPickupInteraction* Pickup = PickupOf(Back, G);
		ASSERT_NE(nullptr, Pickup) << "a pick-up rides on them";
		EXPECT_GE(Pickup->CollisionRadius, GogglesHalfSize.Y + GogglesUseMargin - 0.5f);
	}

	class FirstMapGogglesTest : public FirstMapPlayerTest
	{
	protected:
		void SetUp() override
		{
			FirstMapPlayerTest::SetUp();
			// A fatal assertion in the base SetUp returns only from that function, so without this
			// check the code below would go on with a level that may not be there.
			if (HasFatalFailure()) return;
			// The forced zones are global and outlive a test. The mode test ends with a mode still
			// on, so they are reset both here and in TearDown.
			appResetForcedActiveZones();
			FString Error;
			ASSERT_TRUE(appPlaceFirstMapGoggles(Level->GetOuter(), Level, Error)) << enginetest::Narrow(Error);
			G = FindActor<AEGoggle>(Level);
			ASSERT_NE(nullptr, G);
			G->PostBeginPlay();
			for (AActor* A : Level->Actors)
				if (ClassOf(A) == "GHMissionPattern") Pattern = A;
			ASSERT_NE(nullptr, Pattern) << "the mission offers what the player can use and runs his button";
		}
		void TearDown() override
		{
			appResetForcedActiveZones();
			FirstMapPlayerTest::TearDown();
		}
		void StandAt(const FVector& At)
		{
			ASSERT_TRUE(Level->FarMoveActor(P, At, 0, 1));
			// The region is worked out from the new Location, so this has to follow the move.
			P->Region = Level->Model->PointRegion(Level->GetLevelInfo(), P->Location);
		}
		// One frame of the mission with the interaction button held as given.
		void Frame(BYTE bButton)
		{
			// The button is a script member found by name, and the slot is null if no byte member
			// of that name exists.
			BYTE* Button = appScriptMemberSlot<BYTE>(C, TEXT("bInteraction"), UByteProperty::StaticClass());
			ASSERT_NE(nullptr, Button);
			*Button = bButton;
			// Level time moves by the same Dt the mission gets, so the two stay in step.
			Level->TimeSeconds += Dt;
			appMissionPatternFrame(Pattern, Dt);
		}
		// 50 units from the goggles along Y, with the pawn's cylinder held 1 unit clear of the
		// floor.
		FVector Beside() const { return FVector(GogglesAt.X, GogglesAt.Y - 50.f, RoomAFloor + P->CollisionHeight + 1.f); }

		AEGoggle* G = nullptr;
		AActor* Pattern = nullptr;
	};

	TEST_F(FirstMapGogglesTest, TheButtonBesideThemPutsThemOnThePlayerWithHisHandsLeftFree)
	{
		// Out of reach the button takes nothing.
		StandAt(FVector(GogglesAt.X + 300.f, GogglesAt.Y - 200.f, RoomAFloor + P->CollisionHeight + 1.f));
		// Up, down, up makes one whole press. At 300 by 200 units away he is about 360 units off,
		// against 50 at Beside().
		Frame(0);
		Frame(1);
		Frame(0);
		EXPECT_EQ(G->Owner, nullptr);
		EXPECT_EQ(G->Base, nullptr);

		StandAt(Beside());
		// A frame with the button up lets the mission offer the pick-up before the press, so the
		// offer can be checked while it still exists.
		Frame(0);
		UEInteractionManager* Offers = appInteractionManagerOf(C);
		ASSERT_NE(nullptr, Offers);
		ASSERT_EQ(Offers->Interactions.Num(), 1) << "beside them, their pick-up alone is offered";
		EXPECT_EQ(Offers->Interactions(0), PickupOf(Level, G));
		Frame(1);
		EXPECT_EQ(G->Owner, C);
		EXPECT_EQ(G->OwnerController, C);
		EXPECT_EQ(G->Base, P) << "they ride on his pawn";
		EXPECT_NE(G->ActorFlags3 & AF3_Hidden, 0u) << "worn, they no longer lie on the floor";
		EXPECT_FALSE(G->IsCollidingActors()) << "nor do they stand in anyone's way";
		EXPECT_EQ(P->HandItem, nullptr) << "they are not carried in the hands";
		// The pick-up may already have left the actor list or still be there awaiting deletion,
		// and both count as gone.
		AEPickupInteraction* Gone = PickupOf(Level, G);
		EXPECT_TRUE(!Gone || Gone->IsPendingDelete()) << "worn, there is nothing left on the floor to take";
		Frame(0);
		EXPECT_EQ(Offers->Interactions.Num(), 0) << "back at the spot, nothing is offered";

		// Worn, they go where he goes, and so do their modes.
		const FVector Step(60.f, -40.f, 0.f);
		FCheckResult Hit;
		ASSERT_TRUE(Level->MoveActor(P, Step, P->Rotation, Hit));
		EXPECT_LT((G->Location - P->Location).Size(), 1.f);
		// The modes are based on the goggles and the goggles on the pawn, so this checks that the
		// move passes through both links.
		for (AActor* Mode : G->Visions) EXPECT_LT((Mode->Location - P->Location).Size(), 1.f);
	}

	TEST_F(FirstMapGogglesTest, WornTheyTurnTheirModesOnInTurnAndOffKeepingTheModesZoneAwake)
	{
		StandAt(Beside());
		Frame(0);
		Frame(1);
		ASSERT_EQ(G->OwnerController, C);
		ASSERT_EQ(G->Visions.Num(), 2);
		// Read from the first mode only, and the same zone is then checked for every row,
		// including those with thermal vision on.
		const INT Zone = G->Visions(0)->Region.ZoneNumber;
		ASSERT_NE(Zone, 0) << "the modes lie in room A's zone";
		// The rows are one sequence, each starting from the state the row before left. With two
		// modes, next from 1 wraps to 0 and previous from 0 wraps to 1. Turning off at 1 keeps
		// that mode remembered, so the following toggle gives 1, not 0.
		const struct
		{
			const char* What;
			// A plain byte, so the last row can pass 7, which is no known command.
			BYTE Command;
			// The expected index into Visions, or -1 when vision is off.
			INT Current;
			bool bZoneAwake;
		} Steps[] = {
			{"next while off does nothing", GOGGLE_Next, -1, false},
			{"the toggle turns on night vision", GOGGLE_Toggle, 0, true},
			{"next goes to thermal vision", GOGGLE_Next, 1, true},
			{"next from the last goes round to the first", GOGGLE_Next, 0, true},
			{"previous from the first goes to the last", GOGGLE_Previous, 1, true},
			{"the toggle turns it off", GOGGLE_Toggle, -1, false},
			{"the toggle turns on the mode used last", GOGGLE_Toggle, 1, true},
			{"an unknown command does nothing", 7, 1, true},
		};
		for (const auto& S : Steps)
		{
			SCOPED_TRACE(S.What);
			G->SwitchVision(S.Command);
			EXPECT_EQ(G->CurrentVision, S.Current);
			// Comparing with 0 turns the UBOOL into a bool, so any nonzero value counts as on.
			EXPECT_EQ(G->IsVisionOn() != 0, S.Current != -1);
			EXPECT_EQ(GForcedActiveZones.Contains(Zone) != 0, S.bZoneAwake);
		}
	}
}
