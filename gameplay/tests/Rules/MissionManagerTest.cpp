// The mission manager of two players of one level: goals, notes and data with
// their duplicate rules and what reaches the partner, the statistics' merging,
// the score's limits and the dialogue queue.
#include "GameplayTestSupport.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManagerLinux.h"
#include "engine/Game/StartMapList.h"
#include "core/Base/Parse.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/MissionManagerLink.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Rules/EMissionManager.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A mission manager that records the HUD events it sends.
class UGameplayTestMissionManager : public UEMissionManager
{
	DECLARE_CLASS(UGameplayTestMissionManager, UEMissionManager, 0, GameplayTest)
	std::vector<INT> HudEvents;
	// Does not call the base class, so an event ends in this list.
	void SendHudEvent(INT Code) override { HudEvents.push_back(Code); }
	INT Count(INT Code) const
	{
		INT N = 0;
		for (INT E : HudEvents) N += E == Code;
		return N;
	}
};
IMPLEMENT_CLASS(UGameplayTestMissionManager)

namespace
{
	// Goals made without the third argument are shared with the partner. The state keeps its
	// default, which does not count as completed.
	FMissionGoal Goal(const TCHAR* Key, INT Points = 0, BYTE bPrivate = 0)
	{
		FMissionGoal G;
		G.Key = Key;
		G.Points = Points;
		G.bPrivate = bPrivate;
		return G;
	}
}

// Two players of one level, each with a recording manager, joined by one global manager. The tests
// act on Mine and read from Partner what was passed on; the recorded events tell whether a call
// changed something or was dropped.
class MissionManagerTest : public GameplayRoomTest
	{
	protected:
		void SetUp() override
		{
			GameplayRoomTest::SetUp();
			First = Player(FVector(0, 0, 0));
			Second = Player(FVector(100, 0, 0));
			// Made before the players' managers, as the level makes it.
			Global = appCreateGlobalMissionManager(First);
			Mine = Manager(First);
			Partner = Manager(Second);
		}
		AController* Player(const FVector& At)
		{
			AController* C = GameplayRoomTest::Player(At, nullptr);
			// The managers end up in this level information's list, which the fade-out test goes
			// through.
			C->LevelInfo = Patterns;
			return C;
		}
		UGameplayTestMissionManager* Manager(AController* C)
		{
			// The controller is the new object's outer, and the first test expects it as the
			// manager's Owner as well.
			UGameplayTestMissionManager* M = static_cast<UGameplayTestMissionManager*>(
				UObject::ConstructObject(UGameplayTestMissionManager::StaticClass(), C));
			M->Init();
			// Makes the manager the controller's own, so that appMissionManagerOf and the
			// controller's note call find it.
			appSetMissionManager(C, M);
			return M;
		}
		AController* First = nullptr;
		AController* Second = nullptr;
		UEGlobalMissionManager* Global = nullptr;
		UGameplayTestMissionManager* Mine = nullptr;
		UGameplayTestMissionManager* Partner = nullptr;
};

TEST_F(MissionManagerTest, BothPlayersJoinTheLevelsGlobalManagerInOrder)
{
	ASSERT_NE(Global, nullptr);
	EXPECT_EQ(Mine->Owner, First);
	EXPECT_EQ(Mine->GlobalManager, Global);
	ASSERT_EQ(Global->Players.Num(), 2);
	EXPECT_EQ(Global->Players(0), First);
	EXPECT_EQ(Global->Players(1), Second);
	EXPECT_EQ(appMissionManagerOf(Second), Partner);
	// First is added once more and then removed once. Second alone may be left, so a single
	// removal has to clear whatever listings First has.
	Global->AddPlayer(First);
	Global->RemovePlayer(First);
	ASSERT_EQ(Global->Players.Num(), 1) << "every listing of the player goes";
}

TEST_F(MissionManagerTest, AGoalKeyIsKeptOnceWhateverItsCaseAndReachesThePartner)
{
	Mine->AddGoal(Goal(TEXT("Vault")));
	// Differs from the stored key in case only, so it is a duplicate: no second goal, no second
	// event, and nothing sent to the partner.
	Mine->AddGoal(Goal(TEXT("VAULT")));
	ASSERT_EQ(Mine->Goals.Num(), 1);
	EXPECT_EQ(Mine->Count(MHE_GoalsChanged), 1) << "the second call says nothing";
	EXPECT_TRUE(Mine->ChangeFlags & MCF_GoalsChanged);
	ASSERT_EQ(Partner->Goals.Num(), 1) << "and broadcasts nothing";
	EXPECT_EQ(Partner->Count(MHE_GoalsChanged), 1);

	// The state change finds "Vault" by "vault", raises one more event on this side and is passed
	// on to the partner's copy.
	Mine->SetGoalState(TEXT("vault"), MGS_Completed);
	EXPECT_EQ(Mine->Goals(0).State, MGS_Completed);
	EXPECT_EQ(Partner->Goals(0).State, MGS_Completed);
	EXPECT_EQ(Mine->Count(MHE_GoalsChanged), 2);
	Mine->SetGoalState(TEXT("Elsewhere"), MGS_Completed);
	EXPECT_EQ(Mine->Count(MHE_GoalsChanged), 2) << "an unknown key changes nothing";

	// A goal the partner has already (his own, kept private) arrives once more: broadcasts never test.
	Partner->AddGoal(Goal(TEXT("Roof"), 0, 1));
	Mine->AddGoal(Goal(TEXT("Roof")));
	// The partner has Vault, his own private Roof and the Roof sent to him, 3 in all. Mine has
	// Vault and Roof, as the private goal never came over.
	EXPECT_EQ(Partner->Goals.Num(), 3);
	EXPECT_EQ(Mine->Goals.Num(), 2);
}

TEST_F(MissionManagerTest, APartnerWhoLeftTheLevelHearsNothing)
{
	// Only the level's actor list changes; the global manager's player list is not touched. Being
	// out of the level is thus enough to keep goals, notes and data from him.
	Level->Actors.RemoveItem(Second);
	Mine->AddGoal(Goal(TEXT("Vault")));
	Mine->AddNoteText(TEXT("Gone"));
	Mine->AddData(1, nullptr, TEXT("Mail"), TEXT("x"));
	EXPECT_EQ(Partner->Goals.Num(), 0);
	EXPECT_EQ(Partner->Notes.Num(), 0);
	EXPECT_EQ(Partner->DataEntries.Num(), 0);
	// Put back so that the room ends with the actors it was given.
	Level->Actors.AddItem(Second);
}

TEST_F(MissionManagerTest, APrivateGoalAndItsStateStayWithThePlayer)
{
	Mine->AddGoal(Goal(TEXT("Mine"), 0, 1));
	// This call carries no private flag, so the goal's own has to be looked up before anything is
	// passed on.
	Mine->SetGoalState(TEXT("Mine"), MGS_Completed);
	EXPECT_EQ(Mine->Goals.Num(), 1);
	EXPECT_EQ(Partner->Goals.Num(), 0);
	EXPECT_TRUE(Partner->HudEvents.empty());
}

TEST_F(MissionManagerTest, NotesAndDataKeepTheirDuplicateRules)
{
	Mine->AddNoteText(TEXT("The guard sleeps"));
	// Same text in another case: the note is a duplicate on both sides, and no further event is
	// sent.
	Mine->AddNoteText(TEXT("THE GUARD SLEEPS"));
	EXPECT_EQ(Mine->Notes.Num(), 1);
	EXPECT_EQ(Mine->Count(MHE_NotesChanged), 1);
	EXPECT_EQ(Partner->Notes.Num(), 1);
	EXPECT_TRUE(Partner->ChangeFlags & MCF_NotesChanged);

	// Kind 1 is told apart by name and text, any other kind by its object.
	AActor* Computer = Place(AActor::StaticClass(), FVector(0, 0, 0));
	Mine->AddData(1, nullptr, TEXT("Mail"), TEXT("Code 1234"));
	Mine->AddData(1, nullptr, TEXT("MAIL"), TEXT("code 1234"));
	Mine->AddData(2, Computer, TEXT("Log"), TEXT("a"));
	Mine->AddData(2, Computer, TEXT("Other"), TEXT("b"));
	// Dropped although kind, name and text all differ from the entry kept: for kinds other than 1
	// the same object is enough to make a duplicate. That leaves one mail and one log, 2 entries.
	Mine->AddData(3, Computer, TEXT("Other"), TEXT("b"));
	ASSERT_EQ(Mine->DataEntries.Num(), 2);
	EXPECT_EQ(Mine->DataEntries(1).Object, Computer);
	EXPECT_EQ(Partner->DataEntries.Num(), 2);
	// The 1 is the event of the single note added above.
	EXPECT_EQ(Mine->Count(MHE_GoalsChanged) + Mine->Count(MHE_NotesChanged), 1) << "data sends no HUD event";
}

// The player controller's note native hands its three texts, in order, to his mission manager
// as a file, a section and a key; a player without a manager takes no note.
TEST_F(MissionManagerTest, ThePlayersNoteGoesToHisMissionManagerAsFileSectionAndKey)
{
	AEPlayerController* C = Cast<AEPlayerController>(First);
	ASSERT_NE(C, nullptr);
	C->AddMissionNote(TEXT("Glasshollow3"), TEXT("Notes"), TEXT("GuardSleeps"));
	ASSERT_EQ(Mine->Notes.Num(), 1);
	EXPECT_EQ(Mine->Notes(0).File, FString(TEXT("Glasshollow3")));
	EXPECT_EQ(Mine->Notes(0).Section, FString(TEXT("Notes")));
	EXPECT_EQ(Mine->Notes(0).Key, FString(TEXT("GuardSleeps")));
	EXPECT_EQ(Mine->Count(MHE_NotesChanged), 1);

	// Only the controller lets go of the manager. The object itself lives on, so its count of
	// notes can show that the second note went nowhere.
	appSetMissionManager(First, nullptr);
	EXPECT_EQ(C->MissionManager, nullptr) << "the manager is the controller's own member";
	C->AddMissionNote(TEXT("Glasshollow3"), TEXT("Notes"), TEXT("Other"));
	EXPECT_EQ(Mine->Notes.Num(), 1);
}

TEST_F(MissionManagerTest, StatisticsAboutOneObjectMergeByKind)
{
	struct FCase
	{
		const char* What;
		std::vector<BYTE> Kinds;
		std::vector<BYTE> Left;
	};
	// Kinds 0 to 2 and 3 to 5 follow the same pattern: a 2 displaces a 0 or a 1 about the same
	// object, and a 5 does so for a 3 or a 4. Whether the old entry is removed or rewritten, one
	// is left. Kinds without such a tie, like 1, 0 and 8, keep the order in which they came.
	const FCase Cases[] = {
		{"a kind-0 entry gives way to a kind 2", {0, 2}, {2}},
		{"a kind-3 entry gives way to a kind 5", {3, 5}, {5}},
		{"a kind-1 entry becomes the kind 2", {1, 2}, {2}},
		{"a kind-4 entry becomes the kind 5", {4, 5}, {5}},
		{"the same kind twice stays once", {1, 1}, {1}},
		{"other kinds stand side by side", {1, 0, 8}, {1, 0, 8}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		Mine->Stats.Empty();
		AActor* Guard = Place(AActor::StaticClass(), FVector(0, 0, 0));
		for (BYTE Kind : Case.Kinds) Mine->AddStat(Kind, Guard);
		ASSERT_EQ(Mine->Stats.Num(), static_cast<INT>(Case.Left.size()));
		for (size_t i = 0; i < Case.Left.size(); ++i) EXPECT_EQ(Mine->Stats(static_cast<INT>(i)).Kind, Case.Left[i]);
	}
	// Without an object nothing merges.
	Mine->Stats.Empty();
	Mine->AddStat(MISSION_STAT_ALARM, nullptr);
	Mine->AddStat(MISSION_STAT_ALARM, nullptr);
	EXPECT_EQ(Mine->GetStatCount(MISSION_STAT_ALARM), 2);
}

TEST_F(MissionManagerTest, TheScoreStaysWithin0And100AndTwoKillsSpoilIt)
{
	struct FCase
	{
		const char* What;
		INT Points;
		std::vector<INT> Weights;
		std::vector<BYTE> Stats;
		BYTE ScoreFlags;
		INT Score;
	};
	// The weight's index is the statistic's kind. In row two, index 8 holds -5 and there are two
	// of kind 8: 40 + 2 * -5 = 30. In row five, 10 - 20 = -10 is raised to 0. A table with one
	// weight has none for kind 8, so the 40 stays.
	const FCase Cases[] = {
		{"the completed goal's points", 40, {}, {}, 0, 40},
		{"weights times counts", 40, {0, 0, 0, 0, 0, 0, 0, 0, -5}, {8, 8}, 0, 30},
		{"150 is told as 100", 150, {}, {}, 0, 100},
		{"99 stays 99", 99, {}, {}, 0, 99},
		{"a negative score is 0", 10, {0, 0, 0, 0, 0, 0, 0, 0, -20}, {8}, 0, 0},
		{"weights past the table's end weigh nothing", 40, {1}, {8, 8}, 0, 40},
		{"two statistics of kind 5", 90, {}, {5, 5}, 0, 0},
		{"one statistic of kind 5 is allowed", 90, {}, {5}, 0, 90},
		{"no score", 90, {}, {}, MSF_NoScore, 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		Mine->Goals.Empty();
		Mine->Stats.Empty();
		Mine->StatWeights.Empty();
		Mine->ScoreFlags = Case.ScoreFlags;
		FMissionGoal Done = Goal(TEXT("Done"), Case.Points);
		Done.State = MGS_Completed;
		Mine->Goals.AddItem(Done);
		// An open goal adds to the number of goals but not to the score; its 1000 points would
		// otherwise push the sum over 100.
		Mine->Goals.AddItem(Goal(TEXT("Open"), 1000));
		for (INT W : Case.Weights) Mine->StatWeights.AddItem(W);
		// Without an object the entries do not merge, so {8, 8} really counts as two.
		for (BYTE Kind : Case.Stats) Mine->AddStat(Kind, nullptr);
		// Completed begins at 3 to show that the call adds to what it is given: one goal done
		// makes 4.
		INT GoalCount = 0, Completed = 3;
		EXPECT_EQ(Mine->ComputeMissionScore(GoalCount, Completed), Case.Score);
		EXPECT_EQ(GoalCount, 2);
		EXPECT_EQ(Completed, 4) << "counted on from the caller's value";
	}
	// Points and weights near the 32-bit limits add up without wrapping round.
	Mine->Stats.Empty();
	Mine->StatWeights.Empty();
	Mine->ScoreFlags = 0;
	// Two of these summed in 32 bits would typically wrap to -2 and end as 0, so an answer of 100
	// shows that the sum has room enough.
	Mine->Goals(0).Points = 0x7fffffff;
	Mine->Goals(1).Points = 0x7fffffff;
	Mine->Goals(1).State = MGS_Completed;
	INT GoalCount = 0, Completed = 0;
	EXPECT_EQ(Mine->ComputeMissionScore(GoalCount, Completed), 100);
}

TEST_F(MissionManagerTest, DialogueLinesQueueFirstInFirstOut)
{
	EXPECT_EQ(Mine->GetCurrentDialogLine(), nullptr);
	// Popping from an empty queue has to be harmless, and the lines added next must still come out
	// in order.
	Mine->PopDialogLine();
	Mine->AddDialogLine(nullptr, 0, TEXT("Go"), nullptr, 0, FString());
	Mine->AddDialogLine(nullptr, 0, TEXT("Now"), nullptr, 0, FString());
	ASSERT_NE(Mine->GetCurrentDialogLine(), nullptr);
	EXPECT_EQ(coretest::Narrow(*Mine->GetCurrentDialogLine()->Text), "Go");
	EXPECT_FLOAT_EQ(Mine->GetCurrentDialogLine()->Duration, 5.f) << "a line without a sound";
	EXPECT_EQ(Mine->Count(MHE_DialogLineQueued), 2);
	Mine->PopDialogLine();
	EXPECT_EQ(coretest::Narrow(*Mine->GetCurrentDialogLine()->Text), "Now");
	// A queue nobody pops (no HUD) stops growing.
	for (INT i = 0; i < 2 * MISSION_DIALOG_QUEUE_LIMIT; ++i) Mine->AddDialogLine(nullptr, 0, TEXT("More"), nullptr, 0, FString());
	// One line was waiting and twice the limit is pushed on top. "Now" is still the current line,
	// so a full queue does not give up its front to make room.
	EXPECT_EQ(Mine->DialogLines.Num(), MISSION_DIALOG_QUEUE_LIMIT);
	EXPECT_EQ(coretest::Narrow(*Mine->GetCurrentDialogLine()->Text), "Now");
}

TEST_F(MissionManagerTest, TheHudsFramesRevealALineAndPopItOnceItsTimeIsUp)
{
	Mine->AddDialogLine(nullptr, 0, TEXT("Ten letter"), nullptr, 0, FString());
	Mine->AddDialogLine(nullptr, 0, TEXT("Next"), nullptr, 0, FString());
	struct FFrame
	{
		// Time since the frame before, not since the line began; the line itself adds it up.
		FLOAT Delta;
		const char* Current;
		INT Letters;
	};
	// 5 seconds for a line without a sound: 2 letters a second.
	const FFrame Frames[] = {
		{0.f, "Ten letter", 0},
		{1.f, "Ten letter", 2},
		{2.5f, "Ten letter", 7},
		{1.49f, "Ten letter", 9},
		{0.01f, "Next", 0},
		{6.f, nullptr, 0},
	};
	// The first line's time runs 0, 1, 3.5, 4.99 and 5. At two letters a second that gives 0, 2, 7
	// and 9, since 9.98 is cut down and not rounded. At 5 the line is popped and "Next" begins
	// with no letters shown; 6 seconds more pop that too.
	for (const FFrame& F : Frames)
	{
		SCOPED_TRACE(F.Delta);
		Mine->AdvanceDialogLine(F.Delta);
		const FDialogLine* Line = Mine->GetCurrentDialogLine();
		if (!F.Current)
		{
			EXPECT_EQ(Line, nullptr);
			continue;
		}
		ASSERT_NE(Line, nullptr);
		EXPECT_EQ(coretest::Narrow(*Line->Text), F.Current);
		EXPECT_EQ(Line->RevealedLetters(), F.Letters);
	}
	Mine->AdvanceDialogLine(1.f);
	EXPECT_EQ(Mine->GetCurrentDialogLine(), nullptr) << "an empty queue stays empty";
	// No duration was set, so there is no rate to work out from it: all 3 letters show at once.
	FDialogLine Instant;
	Instant.Text = TEXT("All");
	EXPECT_EQ(Instant.RevealedLetters(), 3) << "a line without a duration shows whole";
}

TEST_F(MissionManagerTest, TheSoundsFadeOutPopsTheCurrentLineOfEveryPlayer)
{
	Mine->AddDialogLine(nullptr, 0, TEXT("Mine"), nullptr, 0, FString());
	Mine->AddDialogLine(nullptr, 0, TEXT("Mine later"), nullptr, 0, FString());
	Partner->AddDialogLine(nullptr, 0, TEXT("Partner"), nullptr, 0, FString());
	ASSERT_EQ(Patterns->MissionManagers.Num(), 2);
	// Takes one line from each manager in the level information's list: Mine goes from two to one,
	// Partner from one to none.
	appPopEveryDialogLine(Patterns);
	ASSERT_NE(Mine->GetCurrentDialogLine(), nullptr);
	EXPECT_EQ(coretest::Narrow(*Mine->GetCurrentDialogLine()->Text), "Mine later") << "only the current line goes";
	EXPECT_EQ(Partner->GetCurrentDialogLine(), nullptr);
	// Without a level information nothing is popped, so Mine keeps its last line.
	appPopEveryDialogLine(nullptr);
	EXPECT_EQ(Mine->DialogLines.Num(), 1);
}

TEST_F(MissionManagerTest, StatisticsAndThePlayTimeTravelAsTextLines)
{
	Mine->AddStat(0, First);
	Mine->AddStat(3, Second);
	// No object here, and another one in the call before, so both kind 3 entries stay and are
	// counted as 2.
	Mine->AddStat(3, nullptr);
	Mine->AddStat(8, nullptr);
	First->Level->TimeSeconds = 12.5;
	FString Text;
	Mine->WriteTravelRecords(Text);
	// Each kind from 0 to 8 gets a line even when its count is 0, and the time follows with six
	// decimals. The objects are not written, so only the counts travel.
	EXPECT_EQ(coretest::Narrow(*Text), "STAT TYPE=0 NUM=1\nSTAT TYPE=1 NUM=0\nSTAT TYPE=2 NUM=0\nSTAT TYPE=3 NUM=2\n"
		"STAT TYPE=4 NUM=0\nSTAT TYPE=5 NUM=0\nSTAT TYPE=6 NUM=0\nSTAT TYPE=7 NUM=0\nSTAT TYPE=8 NUM=1\n"
		"PREVMAPTIME TIME=12.500000\n");

	// Read back line by line into the next map's manager, without the objects.
	const TCHAR* Cursor = *Text;
	// The loop below stops at an empty line as well as at the end of the text.
	FString Line;
	while (appParseLine(&Cursor, Line) && Line.Len()) EXPECT_TRUE(Partner->ReadTravelRecord(*Line)) << coretest::Narrow(*Line);
	for (BYTE Kind = 0; Kind < MISSION_STAT_KINDS; ++Kind) EXPECT_EQ(Partner->GetStatCount(Kind), Mine->GetStatCount(Kind)) << Kind;
	EXPECT_FLOAT_EQ(Partner->PreviousMapTime, 12.5f);
	for (const FMissionStat& S : Partner->Stats) EXPECT_EQ(S.Object, nullptr);

	struct FCase
	{
		const TCHAR* Line;
		UBOOL bTaken;
		INT Added;
	};
	// The first word alone decides whether a line is taken. TYPE and NUM may stand in either order
	// and in any case. A taken line adds nothing when NUM is absent, zero, negative or far too
	// large, or when the kind lies outside 0 to 8. XNUM must not pass for NUM, nor STATS for STAT.
	const FCase Cases[] = {
		{TEXT("stat num=2 type=4"), 1, 2},
		{TEXT("STAT TYPE=4 NUM=0"), 1, 0},
		{TEXT("STAT TYPE=4 NUM=-3"), 1, 0},
		{TEXT("STAT TYPE=4"), 1, 0},
		{TEXT("STAT TYPE=9 NUM=1"), 1, 0},
		{TEXT("STAT TYPE=-1 NUM=1"), 1, 0},
		{TEXT("STAT TYPE=4 NUM=99999999"), 1, 0},
		{TEXT("STAT TYPE=4 XNUM=2"), 1, 0},
		{TEXT("STATS TYPE=4 NUM=2"), 0, 0},
		{TEXT("HEALTH HEALTH=5"), 0, 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(coretest::Narrow(Case.Line));
		const INT Before = Partner->Stats.Num();
		// Compared as truth values, since any nonzero result means that the line was taken.
		EXPECT_EQ(Partner->ReadTravelRecord(Case.Line) != 0, Case.bTaken != 0);
		EXPECT_EQ(Partner->Stats.Num() - Before, Case.Added);
	}
	EXPECT_TRUE(Partner->ReadTravelRecord(TEXT("PREVMAPTIME")));
	EXPECT_TRUE(Partner->ReadTravelRecord(TEXT("PREVMAPTIME XTIME=3")));
	EXPECT_FLOAT_EQ(Partner->PreviousMapTime, 12.5f) << "without its key the time read before stays";
}

TEST_F(MissionManagerTest, EveryTravelledStatisticComesBackWhateverKindsFollowIt)
{
	// Counts per kind 0..8 as the previous map kept them: each entry was about
	// an object of its own, which the text does not carry.
	const std::vector<INT> Mixes[] = {
		{3, 0, 2},
		{1, 0, 0, 2, 0, 1},
		{2, 1, 1, 1, 1, 1, 0, 0, 4},
	};
	// The first mix has three of kind 0 and two of kind 2. If the reader took entries without an
	// object to be about the same one, each kind 2 would swallow a kind 0 and the counts would
	// come out too low.
	for (const std::vector<INT>& Counts : Mixes)
	{
		SCOPED_TRACE(::testing::PrintToString(Counts));
		Mine->Stats.Empty();
		Partner->Stats.Empty();
		for (size_t Kind = 0; Kind < Counts.size(); ++Kind)
			for (INT i = 0; i < Counts[Kind]; ++i)
			{
				// Goes straight into the array, so the counts are exact whatever merging AddStat
				// does.
				FMissionStat S;
				S.Kind = static_cast<BYTE>(Kind);
				Mine->Stats.AddItem(S);
			}
		FString Text;
		Mine->WriteTravelRecords(Text);
		const TCHAR* Cursor = *Text;
		FString Line;
		while (appParseLine(&Cursor, Line) && Line.Len()) Partner->ReadTravelRecord(*Line);
		for (BYTE Kind = 0; Kind < MISSION_STAT_KINDS; ++Kind)
			EXPECT_EQ(Partner->GetStatCount(Kind), Kind < Counts.size() ? Counts[Kind] : 0) << int(Kind);
	}
	// A death about no one in particular is not the death of someone counted without an object.
	Partner->Stats.Empty();
	Partner->AddStat(0, nullptr);
	Partner->AddStat(2, nullptr);
	EXPECT_EQ(Partner->GetStatCount(0), 1);
	EXPECT_EQ(Partner->GetStatCount(2), 1);
}

TEST_F(MissionManagerTest, ThePreviousMapsTimeIsACountOfSecondsOrNothing)
{
	// The order of the rows matters. The first sets 7.25, and each line after it that gives no
	// usable time must leave that value alone; the last shows that 0 itself is a time. 1e60 is a
	// finite number but too large for a float.
	const struct
	{
		const TCHAR* Line;
		FLOAT Expected;
	} Cases[] = {
		{TEXT("PREVMAPTIME TIME=7.25"), 7.25f},
		{TEXT("PREVMAPTIME TIME=nan"), 7.25f},
		{TEXT("PREVMAPTIME TIME=-nan"), 7.25f},
		{TEXT("PREVMAPTIME TIME=inf"), 7.25f},
		{TEXT("PREVMAPTIME TIME=-inf"), 7.25f},
		{TEXT("PREVMAPTIME TIME=1e60"), 7.25f},
		{TEXT("PREVMAPTIME TIME=-3"), 7.25f},
		{TEXT("PREVMAPTIME TIME=0"), 0.f},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(coretest::Narrow(Case.Line));
		EXPECT_TRUE(Partner->ReadTravelRecord(Case.Line));
		// A stored NaN could not slip through here, because it compares unequal to any expected
		// value.
		EXPECT_FLOAT_EQ(Partner->PreviousMapTime, Case.Expected);
	}
}

TEST_F(MissionManagerTest, TheClassesRegisterInTheirPackagesUnderTheSystemConfiguration)
{
	struct FCase
	{
		const TCHAR* Class;
		const char* Package;
	};
	const FCase Cases[] = {
		{TEXT("UEMissionManager"), "Tessera"},
		{TEXT("UEGlobalMissionManager"), "Tessera"},
		{TEXT("AEPickupInteraction"), "Tessera"},
		{TEXT("AEObjectiveInteraction"), "Tessera"},
		{TEXT("AESBSlashInteraction"), "Tessera"},
		{TEXT("AEPlaceableCharge"), "TesseraGameplay"},
		{TEXT("AEChargeInteraction"), "TesseraGameplay"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(coretest::Narrow(Case.Class));
		// The lookup takes the C++ name with its prefix letter, while the class's own name lacks
		// it: "UEMissionManager" is found here and calls itself "EMissionManager".
		UClass* Class = appGetStaticClass(Case.Class);
		ASSERT_NE(Class, nullptr);
		EXPECT_EQ(coretest::Narrow(*Class->ConfigName), "System");
		ASSERT_NE(Class->GetOuter(), nullptr);
		EXPECT_EQ(coretest::Narrow(Class->GetOuter()->GetName()), Case.Package);
		EXPECT_EQ(coretest::Narrow(Class->GetName()), coretest::Narrow(Case.Class + 1)) << "the script name drops the prefix letter";
	}
}

TEST_F(MissionManagerTest, ALoadoutIsReadFromTheMapsOwnIniWithoutNegativeCounts)
{
	FConfigCacheIni Cache;
	FConfigCache* SavedConfig = GConfig;
	// The globals now point at objects local to this test, so both have to be put back before it
	// returns.
	GConfig = &Cache;
	FFileManagerWindows Files;
	FFileManager* SavedFiles = GFileManager;
	if (!GFileManager) GFileManager = &Files;
	// The process number keeps test runs going on at the same time out of each other's folder.
	const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("gh-loadout-" + std::to_string(::getpid()));
	std::filesystem::create_directories(Dir / "Maps");
	{
		std::ofstream Ini(Dir / "Maps" / "LoadoutTest.ini");
		// The odd values are there on purpose: an attachment name in lower case, a negative count,
		// and a name that belongs to no attachment.
		Ini << "[LOADOUT_HOST_ELITE]\nStartupAttach=eattachtype_sniper\nAmmoClipHG=3\nWallMine=-4\n"
			<< "[LOADOUT_STEALTH]\nStartupAttach=EAttachType_Rocket\nAttachShotgun=2\n";
	}
	FStartMap* Map = new FStartMap;
	Map->MapName = TEXT("LoadoutTest");
	// With its own folder set, the map's loadout is read from Maps under Dir, where the file was
	// just written.
	Map->UseOwnFolder = 1;
	Map->Folder = FString(coretest::Wide(Dir.string() + "/").c_str());
	Map->UseCustomEquipment = 1;
	appStartMapList().Maps.AddItem(Map);

	// Slot 0 is the foregrip's count, as the check below shows. The file's section does not
	// mention it, so the 9 has to survive the read.
	Mine->LoadoutCounts[0] = 9;
	// The map's name is in lower case here, yet the entry and its file are found.
	Mine->ReadLoadout(TEXT("loadouttest"), LT_HostElite);
	EXPECT_EQ(Mine->LoadoutType, LT_HostElite);
	EXPECT_EQ(Mine->StartupAttach, SA_Sniper) << "the attachment's name ignoring case";
	EXPECT_EQ(Mine->GetLoadoutCount(TEXT("AmmoClipHG")), 3);
	EXPECT_EQ(Mine->GetLoadoutCount(TEXT("WallMine")), 0) << "a negative count gives nothing";
	EXPECT_EQ(Mine->GetLoadoutCount(TEXT("AttachForegrip")), 9) << "a missing key keeps its count";
	// The second read starts from what the first left behind, so the sniper kept here is the one
	// the host's section set.
	Mine->ReadLoadout(TEXT("LoadoutTest"), LT_Stealth);
	EXPECT_EQ(Mine->StartupAttach, SA_Sniper) << "an unknown attachment keeps the current one";
	EXPECT_EQ(Mine->GetLoadoutCount(TEXT("AttachShotgun")), 2);
	// -1 tells a key that does not exist from a known one whose count is 0.
	EXPECT_EQ(Mine->GetLoadoutCount(TEXT("NoSuchKey")), -1);

	// The class defaults' loadout is the class's configuration in that file.
	{
		TCHAR Section[256];
		// The section is named after the class's full path, so the name is asked for and not
		// spelled out.
		Mine->GetClass()->GetPath(nullptr, Section, 256);
		std::ofstream Ini(Dir / "Maps" / "LoadoutTest.ini", std::ios::app);
		Ini << "[" << coretest::Narrow(Section) << "]\nAmmoClipSniper=6\nMaxNewSlots=2\nStartupAttach=1\n";
	}
	// The cache has read this file before. Without the flush it could answer from memory and miss
	// the section just appended.
	Cache.Flush(1);
	Mine->ReadLoadout(TEXT("LoadoutTest"), LT_ClassDefaults);
	EXPECT_EQ(Mine->LoadoutType, LT_ClassDefaults);
	EXPECT_EQ(Mine->GetLoadoutCount(TEXT("AmmoClipSniper")), 6);
	EXPECT_EQ(Mine->MaxNewSlots, 2);
	EXPECT_EQ(Mine->StartupAttach, SA_Standard);
	EXPECT_EQ(Mine->GetLoadoutCount(TEXT("AttachShotgun")), 2) << "a key the file lacks keeps its count";

	// Out of the list before it is deleted, or the shared list would keep a pointer to freed
	// memory.
	appStartMapList().Maps.RemoveItem(Map);
	delete Map;
	GConfig = SavedConfig;
	GFileManager = SavedFiles;
	std::filesystem::remove_all(Dir);
}

TEST_F(MissionManagerTest, APawnsStatisticsFlagsLeaveItsDeathsOutOrSpoilTheScore)
{
	struct FCase
	{
		const char* What;
		BYTE StatFlags;
		BYTE Kind;
		INT Counted;
		INT Score;
	};
	// Excluded leaves out kinds 2 and 5 alone; a kind 1 about the same guard still counts.
	// Spoiling keeps the count but brings the score to 0 for those two kinds, where a single plain
	// death leaves it at 60.
	const FCase Cases[] = {
		{"a plain guard's death", 0, 2, 1, 60},
		{"an excluded guard's death", PSF_ExcludedFromStats, 2, 0, 60},
		{"an excluded guard's knock-out", PSF_ExcludedFromStats, 5, 0, 60},
		{"an excluded guard's other statistics", PSF_ExcludedFromStats, 1, 1, 60},
		{"a spoiling guard's death", PSF_SpoilsScore, 2, 1, 0},
		{"a spoiling guard's knock-out", PSF_SpoilsScore, 5, 1, 0},
		{"a spoiling guard's other statistics", PSF_SpoilsScore, 4, 1, 60},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		Mine->Goals.Empty();
		Mine->Stats.Empty();
		// With no weights a statistic costs nothing by itself, so the score is either the goal's
		// 60 or 0.
		Mine->StatWeights.Empty();
		FMissionGoal Done = Goal(TEXT("Done"), 60);
		Done.State = MGS_Completed;
		Mine->Goals.AddItem(Done);
		// A new guard for each row, because the flags belong to the pawn and are read from the
		// object given to AddStat.
		AEPawn* Guard = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), FVector(0, 0, 0)));
		Guard->StatFlags = Case.StatFlags;
		Mine->AddStat(Case.Kind, Guard);
		EXPECT_EQ(Mine->GetStatCount(Case.Kind), Case.Counted);
		INT GoalCount = 0, Completed = 0;
		EXPECT_EQ(Mine->ComputeMissionScore(GoalCount, Completed), Case.Score);
	}
	// The flags are a member the script and the maps set by name.
	EXPECT_NE(AEPawn::StaticClass()->FindProperty(TEXT("StatFlags")), nullptr);
}
