// What a scene tells the players' mission managers: the count-down and the
// messages go to every player of a co-op level and to the scene's own player
// elsewhere, nothing goes from a scene without a player, the goal and note
// natives hand their values on in order, and a scene's dialogue line replaces
// the one a player is shown.
#include "GameplayTestSupport.h"

#include "ScriptTestSupport.h"

#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"
#include "core/System/Localization.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Rules/LevelMapLink.h"
#include "game/Rules/TesseraLevelGameplay.h"
#include "gameplay/Rules/EMissionManager.h"
#include "gameplay/Rules/PatternMission.h"
#include "patterns/Base/EPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

namespace
{
	// Checks which players' mission managers a scene reaches and what values arrive there. Two
	// controllers, each with its own manager, are chained in the level's controller list, and the
	// scene's PlayerCharacter names the first. Tests act through direct calls, through assembled
	// script that Run executes on the scene, or through the level gameplay link, and then compare
	// the two managers. The Patterns level info is shared state: its co-op flag, controller list
	// and map are changed by the tests.
	class PatternMissionTest : public GameplayRoomTest
	{
	protected:
		void SetUp() override
		{
			GameplayRoomTest::SetUp();
			First = Player(FVector(0, 0, 0), nullptr);
			Second = Player(FVector(100, 0, 0), nullptr);
			ASSERT_TRUE(Cast<AEPlayerController>(First));
			for (AController* C : {First, Second})
			{
				C->LevelInfo = Patterns;
				// The manager is built with its controller as outer and then registered, so that
				// appMissionManagerOf finds it through the controller.
				UEMissionManager* M = static_cast<UEMissionManager*>(UObject::ConstructObject(UEMissionManager::StaticClass(), C));
				appSetMissionManager(C, M);
			}
			// Second can be reached from the level only through First, so this chain is what puts
			// both players in the level's list.
			Patterns->FirstController = First;
			First->NextController = Second;
			// Constructed directly instead of placed in the room, so its LevelInfo is set by hand
			// and TearDown destroys it itself.
			Scene = ::ConstructObject<AEPattern>(AEPattern::StaticClass(), GTransientPackage);
			Scene->LevelInfo = Patterns;
			Scene->PlayerCharacter = First;
		}
		void TearDown() override
		{
			// The list is unhooked while the controllers still exist, before the base class tears
			// down the room.
			Patterns->FirstController = nullptr;
			First->NextController = nullptr;
			Scene->Destroy();
			GameplayRoomTest::TearDown();
		}
		UEMissionManager* M(AController* C) const { return appMissionManagerOf(C); }
		// Changes the co-op bit alone and keeps the level's other map flags.
		void SetCoop(UBOOL bCoop) { Patterns->MapFlags = bCoop ? (Patterns->MapFlags | LIMAP_CoopMap) : (Patterns->MapFlags & ~LIMAP_CoopMap); }
		// Appends the stop token itself, so callers end with EndParms and run each assembler once.
		// The token has to go in before Data and Size are read, or the frame would be built over
		// code without its end.
		void Run(FScriptAssembler& Code)
		{
			Code.Token(EX_Stop);
			FScriptFrame Frame(nullptr, Scene, Code.Data(), Code.Size(), 0, nullptr);
			appRunScriptStatements(Scene, Frame, nullptr, 0);
		}
		static std::string Text(const FString& S) { return coretest::Narrow(*S); }

		APlayerController* First = nullptr;
		APlayerController* Second = nullptr;
		AEPattern* Scene = nullptr;
	};

	TEST_F(PatternMissionTest, TheCountDownReachesEveryPlayerOfACoopLevelAndOnlyTheScenesPlayerElsewhere)
	{
		// First and Second are the timers expected after starting 90 s. The last row keeps the
		// co-op flag on but empties the scene's slot: both players are still in the list, yet both
		// stay at 0.
		struct FCase
		{
			const char* What;
			UBOOL bCoop;
			UBOOL bPlayerInSlot;
			FLOAT First;
			FLOAT Second;
		} const Cases[] = {
			{"a co-op level", 1, 1, 90.f, 90.f},
			{"another level", 0, 1, 90.f, 0.f},
			{"a scene without a player", 1, 0, 0.f, 0.f},
		};
		for (const FCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			SetCoop(C.bCoop);
			Scene->PlayerCharacter = C.bPlayerInSlot ? static_cast<AController*>(First) : nullptr;
			// Both timers start each row at zero, so a 90 left by an earlier row cannot pass for a
			// new one; the stop below is checked on First alone.
			M(First)->MissionTimer = M(Second)->MissionTimer = 0.f;
			appPatternStartMissionTimer(Scene, 90.f);
			EXPECT_EQ(M(First)->MissionTimer, C.First);
			EXPECT_EQ(M(Second)->MissionTimer, C.Second);
			appPatternStopMissionTimer(Scene);
			EXPECT_EQ(M(First)->MissionTimer, 0.f);
		}
	}

	TEST_F(PatternMissionTest, ALocalizedMessageBecomesTheMissionsMessageOfThePlayersItIsFor)
	{
		// The expected text is looked up instead of written out, so rewording the entry does not
		// break the test. Localize takes section, key and file, while the call under test takes
		// the file first.
		const std::string Expected = coretest::Narrow(Localize(TEXT("Hints"), TEXT("Door"), TEXT("Glasshollow3"), nullptr, 0, 1));
		// An empty text would make a delivered message look the same as none.
		ASSERT_FALSE(Expected.empty());
		// Outside co-op, bAllPlayers does not widen the audience: the fourth row sets it and
		// Second still gets nothing. bToInteraction keeps the message from both managers, even
		// when every player is asked for.
		struct FCase
		{
			const char* What;
			UBOOL bCoop;
			UBOOL bToInteraction;
			UBOOL bAllPlayers;
			UBOOL bFirst;
			UBOOL bSecond;
		} const Cases[] = {
			{"co-op, the scene's player", 1, 0, 0, 1, 0},
			{"co-op, every player", 1, 0, 1, 1, 1},
			{"co-op, for the menus only", 1, 1, 1, 0, 0},
			{"another level", 0, 0, 1, 1, 0},
			{"another level, for the menus only", 0, 1, 0, 0, 0},
		};
		for (const FCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			SetCoop(C.bCoop);
			M(First)->ClearPatternMessage();
			M(Second)->ClearPatternMessage();
			appPatternShowLocalizedMessage(Scene, TEXT("Glasshollow3"), TEXT("Hints"), TEXT("Door"), C.bToInteraction, C.bAllPlayers);
			// Both reads share this string, so GetPatternMessage also has to empty it when there
			// is no message: in the first row it still holds First's text when Second is read.
			FString Got;
			M(First)->GetPatternMessage(Got);
			EXPECT_EQ(Text(Got), C.bFirst ? Expected : "");
			M(Second)->GetPatternMessage(Got);
			EXPECT_EQ(Text(Got), C.bSecond ? Expected : "");
		}
	}

	TEST_F(PatternMissionTest, TheGoalAndNoteNativesHandTheirValuesOnInOrder)
	{
		FScriptAssembler Goal;
		// The fourth string is the goal's key, and the lookup ignores case: raised as "Roof",
		// found as "roof". The values differ from one another so that a swapped pair of operands
		// would show.
		Goal.Native(3333).StringConst("Reach").StringConst("the").StringConst("roof").StringConst("Roof");
		Goal.ByteConst(2).IntConst(40).ByteConst(1).IntConst(7).IntConst(8).StringConst("extra").EndParms();
		Run(Goal);
		const FMissionGoal* G = M(First)->FindGoal(TEXT("roof"));
		ASSERT_NE(G, nullptr);
		EXPECT_EQ(Text(G->Text1), "Reach");
		EXPECT_EQ(Text(G->Text3), "roof");
		EXPECT_EQ(G->Category, 2);
		EXPECT_EQ(G->Points, 40);
		EXPECT_EQ(G->bPrivate, 1);
		EXPECT_EQ(G->Value1, 7);
		EXPECT_EQ(G->Value2, 8);
		EXPECT_EQ(Text(G->Text4), "extra");

		FScriptAssembler State;
		// The state native has to find the same goal by a third spelling of its key, and its byte
		// becomes State.
		State.Native(2222).StringConst("ROOF").ByteConst(2).EndParms();
		Run(State);
		EXPECT_EQ(M(First)->FindGoal(TEXT("Roof"))->State, 2);

		FScriptAssembler Note;
		Note.Native(2331).StringConst("GuardSleeps").StringConst("Notes").StringConst("Glasshollow3").EndParms();
		Run(Note);
		// Fatal because Notes(0) is read next.
		ASSERT_EQ(M(First)->Notes.Num(), 1);
		EXPECT_EQ(Text(M(First)->Notes(0).Key), "GuardSleeps");
		EXPECT_EQ(Text(M(First)->Notes(0).File), "Glasshollow3");
		EXPECT_EQ(M(Second)->Notes.Num(), 0);

		// A scene with an NPC in the player's slot tells nobody.
		Scene->PlayerCharacter = nullptr;
		FScriptAssembler Again;
		Again.Native(2331).StringConst("Other").StringConst("Notes").StringConst("Glasshollow3").EndParms();
		Run(Again);
		// The one note is the earlier GuardSleeps; the second run added nothing.
		EXPECT_EQ(M(First)->Notes.Num(), 1);
	}

	TEST_F(PatternMissionTest, ASceneLineReplacesThePlayersLineAndOnlyItsOwnIsDropped)
	{
		FTesseraLevelGameplay& Link = appTesseraLevelGameplay();
		AEPattern* Other = ::ConstructObject<AEPattern>(AEPattern::StaticClass(), GTransientPackage);
		// Gives the player a line from another scene first, so the count of 1 below proves
		// replacement; appending would give 2.
		M(First)->AddDialogLine(Other, 1, TEXT("Earlier"), nullptr, 0, FString());
		Link.ShowDialogLine(First, Scene, 2, TEXT("Halt!"), nullptr, 5);
		ASSERT_EQ(M(First)->DialogLines.Num(), 1);
		// Refers into the array, so its fields are read before the line is dropped.
		const FDialogLine& Line = M(First)->DialogLines(0);
		EXPECT_EQ(Text(Line.Text), "Halt!");
		EXPECT_EQ(Line.Speaker, Scene);
		EXPECT_EQ(Line.Kind, 2);
		EXPECT_EQ(Line.Flags, 5);

		// Dropping goes by speaker. Other's line has already been replaced, so this call finds
		// nothing of its own to remove.
		Link.DropDialogLineOf(First, Other);
		EXPECT_EQ(M(First)->DialogLines.Num(), 1) << "another scene's stop leaves this line";
		Link.DropDialogLineOf(First, Scene);
		EXPECT_EQ(M(First)->DialogLines.Num(), 0);

		// With suppression on, the same call that added a line above has to add none.
		M(First)->DialogSuppressed = 1;
		Link.ShowDialogLine(First, Scene, 2, TEXT("Halt!"), nullptr, 5);
		EXPECT_EQ(M(First)->DialogLines.Num(), 0);
		Other->Destroy();
	}

	// What the scene asked of the map, one line a call.
	std::vector<std::string> GMapCalls;
	// Records calls in the order they arrive, as "shown Vents 1" or "select Vents 2". The lambdas
	// capture nothing, hence the file-level log. A null map is logged as "no map", and no case
	// expects "player zone", so either would fail the comparison.
	const FLevelMapLink GRecordingMapLink = {
		[](AActor* Map, const FString& Name, UBOOL bShow) { GMapCalls.push_back((Map ? "shown " : "no map ") + coretest::Narrow(*Name) + (bShow ? " 1" : " 0")); },
		[](AActor*, const FString& Name, INT Index) { GMapCalls.push_back("select " + coretest::Narrow(*Name) + " " + std::to_string(Index)); },
		[](AActor*, const FString& Name, UBOOL bShow) { GMapCalls.push_back("entry " + coretest::Narrow(*Name) + (bShow ? " 1" : " 0")); },
		[](AActor*, UObject*) { GMapCalls.push_back("player zone"); },
	};

	TEST_F(PatternMissionTest, TheLevelMapNativeShowsAGroupThenItsChosenStateThenAnEntryAndNothingOnALevelWithoutAMap)
	{
		// The installed link outlives the test, so the previous one is kept and put back at the
		// end. The cases use EXPECT, which lets a failing row still reach that clean-up.
		const FLevelMapLink* Before = appInstallLevelMapLink(&GRecordingMapLink);
		AActor* Map = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		// A state needs a named group: the third row passes 3 with no group and expects no select
		// call. In the second row, -1 selects nothing.
		struct FCase
		{
			const char* What;
			const char* Group;
			bool bShow;
			INT Select;
			const char* Entry;
			std::vector<std::string> Calls;
		} Cases[] = {
			{"a group shown with a state and an entry", "Vents", true, 2, "Lab", {"shown Vents 1", "select Vents 2", "entry Lab 1"}},
			{"a group hidden, no state", "Vents", false, -1, "", {"shown Vents 0"}},
			{"an entry alone", "", true, 3, "Roof", {"entry Roof 1"}},
			{"nothing named", "", false, 0, "", {}},
		};
		for (const FCase& C : Cases)
		{
			// Every row runs without a map first, expecting an empty log, and then with one. The
			// cast gives both list elements one type, without which the loop's list could not be
			// deduced.
			for (AActor* Level : {static_cast<AActor*>(nullptr), Map})
			{
				Patterns->MapSystem = Level;
				GMapCalls.clear();
				FScriptAssembler Code;
				Code.Native(2341).StringConst(C.Group).Token(C.bShow ? EX_True : EX_False).IntConst(C.Select).StringConst(C.Entry).IntConst(7).EndParms();
				Run(Code);
				EXPECT_EQ(GMapCalls, Level ? C.Calls : std::vector<std::string>()) << C.What << (Level ? "" : " without a map");
			}
		}
		// Cleared before the actor is destroyed, so the level does not keep a pointer to it.
		Patterns->MapSystem = nullptr;
		Map->Destroy();
		appInstallLevelMapLink(Before);
	}
}
