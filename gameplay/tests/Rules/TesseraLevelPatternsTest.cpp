// The level's patterns: spawned once, addressed by name, passed over when
// gone, finished or without anyone left to play them; and their debug text.
#include "GameplayTestSupport.h"

#include "ai/Controller/EAIController.h"
#include "engine/Level/Pawn.h"
#include "patterns/Base/EPattern.h"

#include <string>
#include <vector>

namespace
{
	// A pattern that writes down the labels it is sent to instead of running script, so a test can
	// tell which entry of a name heard an event.
	class ALevelTestPattern : public AEPattern
	{
		DECLARE_CLASS(ALevelTestPattern, AEPattern, 0, GameplayTest)
	public:
		std::vector<std::string> Labels;
		std::string DebugText = "Alert=0";
		// Answers 1, as if the label had been found, whatever its name.
		UBOOL GotoLabel(FName Label, UBOOL KeepCode, UBOOL FollowOverrides) override
		{
			(void)KeepCode; (void)FollowOverrides;
			Labels.push_back(coretest::Narrow(*Label));
			return 1;
		}
		void DeliverEvent(FName Event, void* Parms) override
		{
			// Parms is read as the FString to fill, which holds for this event alone; other events
			// are ignored.
			if (Event == FName(TEXT("GetVariableValueStrings")) && Parms)
				*static_cast<FString*>(Parms) = FString(coretest::Wide(DebugText).c_str());
		}
	};
	class ALevelTestMasterPattern : public ALevelTestPattern
	{
		// A class of its own, so the level can tell the master's entry from ordinary ones by
		// comparing classes.
		DECLARE_CLASS(ALevelTestMasterPattern, ALevelTestPattern, 0, GameplayTest)
	};
	// Spawned where a pattern is asked for, but no pattern.
	class ALevelTestNotAPattern : public AActor
	{
		DECLARE_CLASS(ALevelTestNotAPattern, AActor, 0, GameplayTest)
	};
}
IMPLEMENT_CLASS(ALevelTestPattern)
IMPLEMENT_CLASS(ALevelTestNotAPattern)
IMPLEMENT_CLASS(ALevelTestMasterPattern)

class TesseraLevelPatterns : public gameplaytest::GameplayRoomTest
{
protected:
	void SetUp() override
	{
		gameplaytest::GameplayRoomTest::SetUp();
		// Constructed rather than placed, so the test itself gives it a level and marks its play
		// as begun.
		Levels = static_cast<ATesseraLevelInfo*>(UObject::ConstructObject(ATesseraLevelInfo::StaticClass(), GTransientPackage));
		Levels->Level = Level;
		Levels->SetBegunPlay(1);
	}
	void TearDown() override
	{
		// Deleted while the room still stands, since it points to the room's level.
		delete Levels;
		gameplaytest::GameplayRoomTest::TearDown();
	}
	void Entry(const TCHAR* Name, UClass* Class, DWORD Flags = 0)
	{
		FPatternEntry E;
		E.Name = FName(Name);
		E.PatternClass = Class;
		E.PatternFlags = Flags;
		Levels->PatternList.AddItem(E);
	}
	// A checked cast: it gives null when the entry holds no pattern of this class. The index must
	// lie within the list.
	ALevelTestPattern* PatternAt(INT i) { return Cast<ALevelTestPattern>(Levels->PatternList(i).Pattern); }
	// A member of the pattern, whose pawn has Health.
	void Member(AEPattern* P, INT Slot, INT Health)
	{
		AEAIController* C = static_cast<AEAIController*>(Place(AEAIController::StaticClass(), FVector(0, 0, 0)));
		APawn* Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 0, 0)));
		Pawn->Health = Health;
		C->Pawn = Pawn;
		Pawn->Controller = C;
		// The slot is written directly, so it must be a valid index of Members.
		P->Members[Slot] = C;
	}
	ATesseraLevelInfo* Levels = nullptr;
};

TEST_F(TesseraLevelPatterns, PatternsAreSpawnedOnceOnTheFirstTickAndOnlyPatternsAreKept)
{
	Levels->MasterPatternClass = ALevelTestMasterPattern::StaticClass();
	// This entry names the same class as MasterPatternClass, so its pattern is left empty and the
	// master is spawned once, outside the list.
	Entry(TEXT("Master"), ALevelTestMasterPattern::StaticClass());
	Entry(TEXT("Guards"), ALevelTestPattern::StaticClass());
	Entry(TEXT("Odd"), ALevelTestNotAPattern::StaticClass());
	Entry(TEXT("Empty"), nullptr);
	const INT Before = Level->Actors.Num();
	Levels->Tick(0.1f, 0);
	EXPECT_NE(Cast<AEPattern>(Levels->MasterPattern), nullptr);
	EXPECT_EQ(Levels->PatternList(0).Pattern, nullptr) << "the master's class is not spawned twice";
	EXPECT_NE(PatternAt(1), nullptr);
	EXPECT_EQ(Levels->PatternList(2).Pattern, nullptr);
	EXPECT_EQ(Levels->PatternList(3).Pattern, nullptr);
	const INT After = Level->Actors.Num();
	// At least three new actors: the master, the Guards pattern, and the actor of the Odd entry,
	// which is spawned but not kept as a pattern.
	EXPECT_GE(After - Before, 3);
	Levels->Tick(0.1f, 0);
	// Two entries with a class are still without a pattern, and the second tick must not try them
	// again.
	EXPECT_EQ(Level->Actors.Num(), After);
}

TEST_F(TesseraLevelPatterns, AnEventGoesToTheFirstPlayablePatternOfItsName)
{
	Entry(TEXT("Guards"), ALevelTestPattern::StaticClass());
	Entry(TEXT("Guards"), ALevelTestPattern::StaticClass());
	Entry(TEXT("Downed"), ALevelTestPattern::StaticClass());
	// Stubborn differs from Downed only in its flags of 1, which let it play with all its members
	// out of action.
	Entry(TEXT("Stubborn"), ALevelTestPattern::StaticClass(), 1);
	Entry(TEXT("Half"), ALevelTestPattern::StaticClass());
	Levels->SpawnPatterns();
	// Entries 2 and 3 get the same two members with no health, so the flag alone explains why one
	// hears the alarm and the other does not.
	for (INT i = 2; i <= 3; ++i)
	{
		Member(PatternAt(i), 1, 0);
		Member(PatternAt(i), 2, 0);
	}
	Member(PatternAt(4), 1, 0);
	// One member at 0 and one at 50: a single pawn with health left keeps the pattern playable.
	Member(PatternAt(4), 2, 50);
	Levels->SendPatternEvent(FName(TEXT("Guards")), FName(TEXT("Alarm")), nullptr);
	// The Guards patterns have no members at all and still hear the event; an empty pattern does
	// not count as one whose members are all down.
	EXPECT_EQ(PatternAt(0)->Labels, std::vector<std::string>{"Alarm"});
	EXPECT_TRUE(PatternAt(1)->Labels.empty()) << "one entry at most";
	Levels->SendPatternEvent(FName(TEXT("Downed")), FName(TEXT("Alarm")), nullptr);
	EXPECT_TRUE(PatternAt(2)->Labels.empty()) << "everyone out of action";
	Levels->SendPatternEvent(FName(TEXT("Stubborn")), FName(TEXT("Alarm")), nullptr);
	EXPECT_EQ(PatternAt(3)->Labels.size(), 1u) << "ignores its members";
	Levels->SendPatternEvent(FName(TEXT("Half")), FName(TEXT("Alarm")), nullptr);
	EXPECT_EQ(PatternAt(4)->Labels.size(), 1u) << "one still standing";
	// A name that is not in the list is passed over quietly.
	Levels->SendPatternEvent(FName(TEXT("Nobody")), FName(TEXT("Alarm")), nullptr);
	// The engine's hook reaches the same entries.
	Levels->SendPatternLabel(FName(TEXT("Guards")), FName(TEXT("Calm")), nullptr);
	EXPECT_EQ(PatternAt(0)->Labels.back(), "Calm");
}

TEST_F(TesseraLevelPatterns, AnEventPassesOverAnEntryWhosePatternIsGoneOrHidden)
{
	// The first entry of the name ends up without a pattern. The search must go on past it instead
	// of stopping at the first matching name.
	Entry(TEXT("Guards"), ALevelTestNotAPattern::StaticClass());
	Entry(TEXT("Guards"), ALevelTestPattern::StaticClass());
	Entry(TEXT("Guards"), ALevelTestPattern::StaticClass());
	Levels->SpawnPatterns();
	Levels->SendPatternEvent(FName(TEXT("Guards")), FName(TEXT("Alarm")), nullptr);
	EXPECT_EQ(PatternAt(1)->Labels.size(), 1u);
	EXPECT_TRUE(PatternAt(2)->Labels.empty());
	// Its script hides the first pattern from the level's events: the next one of the name hears them.
	PatternAt(1)->LatentFlags |= PLT_Hidden;
	Levels->SendPatternEvent(FName(TEXT("Guards")), FName(TEXT("Calm")), nullptr);
	EXPECT_EQ(PatternAt(1)->Labels.size(), 1u);
	EXPECT_EQ(PatternAt(2)->Labels, std::vector<std::string>{"Calm"});
	// Hiding is looked at for each event, so clearing the bit is enough to bring the pattern back;
	// nothing is spawned or sorted again.
	PatternAt(1)->LatentFlags &= ~PLT_Hidden;
	Levels->SendPatternEvent(FName(TEXT("Guards")), FName(TEXT("Alarm")), nullptr);
	EXPECT_EQ(PatternAt(1)->Labels.size(), 2u) << "shown again, it is the first once more";
}

TEST_F(TesseraLevelPatterns, PatternNamesAndDebugTextWrapOverTheListAndTheTwoVariableSets)
{
	FName Name;
	// With an empty list even index 0 is refused.
	EXPECT_FALSE(Levels->GetPatternName(0, Name));
	FString Empty;
	Levels->GetVariableDebugText(Empty, 1);
	EXPECT_EQ(Empty.Len(), 0) << "no patterns, no text";
	Entry(TEXT("Guards"), ALevelTestPattern::StaticClass());
	Entry(TEXT("Civilians"), ALevelTestPattern::StaticClass());
	Levels->SpawnPatterns();
	EXPECT_TRUE(Levels->GetPatternName(1, Name));
	EXPECT_EQ(Name, FName(TEXT("Civilians")));
	EXPECT_FALSE(Levels->GetPatternName(2, Name));
	EXPECT_FALSE(Levels->GetPatternName(-1, Name));
	// The list itself is handed out, not a copy, so the caller sees later changes.
	EXPECT_EQ(Levels->GetPatternList(), &Levels->PatternList);
	PatternAt(1)->DebugText = "Alert=3";
	// The expected text is the pattern's object name, then its variables, each closed by the
	// LINE_BREAK marker.
	const std::string Second = coretest::Narrow(PatternAt(1)->GetName()) + "LINE_BREAKAlert=3LINE_BREAK";
	struct FCase { INT Index; std::string Text; };
	// With two patterns the index wraps over N + 3 = 5 places. Place 0 is empty and place 2 is the
	// second pattern, so 7 - 5 = 2 and -3 + 5 = 2 both show Civilians, while 5 comes back to the
	// empty place 0. A negative index has to be brought into range as well, since % in C++ keeps
	// the sign.
	const FCase Cases[] = {
		{0, ""}, {2, Second}, {7, Second}, {-3, Second},
		// N + 1 and N + 2: the level's and the game's variables, none here.
		{3, ""}, {4, ""},
		// N + 3 wraps to nothing.
		{5, ""},
	};
	for (const FCase& C : Cases)
	{
		FString Text;
		Levels->GetVariableDebugText(Text, C.Index);
		EXPECT_EQ(coretest::Narrow(*Text), C.Text) << C.Index;
	}
}
