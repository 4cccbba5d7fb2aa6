// The hacking game: the difficulty a hack takes, the sixteen codes it lists,
// the digits the player locks, the ways a hack ends and what each tells the
// device and the level, on a seeded generator.
#include "GameplayTestSupport.h"

#include "core/Base/Hashes.h"
#include "engine/Mesh/StaticMesh.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Objects/Hacking.h"

#include <set>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A hacked device that records the results it hears of.
class AGameplayTestHackDevice : public AEGameplayObject
{
	DECLARE_CLASS(AGameplayTestHackDevice, AEGameplayObject, 0, GameplayTest)
	std::vector<INT> Results;
	// Keeps every code in order of arrival, so comparing the list checks how many results came as
	// well as which.
	void OnHackResult(INT Code, AController* User) override
	{
		(void)User;
		Results.push_back(Code);
	}
};
IMPLEMENT_CLASS(AGameplayTestHackDevice)

class AGameplayTestHackGame : public AEHackingGameplay
{
	DECLARE_CLASS(AGameplayTestHackGame, AEHackingGameplay, 0, GameplayTest)
	INT Failures = 0;
	// Adds 1 for the failure event and 0 for any other; no event is passed on to the base class.
	void DeliverEvent(FName Event, void*) override { Failures += Event == FName(TEXT("PlayHackFailure")); }
};
IMPLEMENT_CLASS(AGameplayTestHackGame)

namespace
{
	// Constant random sources: every draw is the same, so drawing again can never turn up a new
	// code. They show that filling the list does not depend on luck.
	FLOAT GStuckValue = 0.3f;
	FLOAT StuckFrand() { return GStuckValue; }
	INT StuckRand() { return 0; }
}

class HackingTest : public GameplayRoomTest
{
protected:
	// The base fixture comes first because the placing below needs its level. The fixed seed makes
	// each run draw the same codes.
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		gameplaytest::UseSeededGenerator(4711);
		Game = static_cast<AGameplayTestHackGame*>(Place(AGameplayTestHackGame::StaticClass(), FVector(0, 0, 0)));
		// The game and the device share one level info, which holds the hack records, the
		// difficulty words and the mission difficulty.
		Game->LevelInfo = Patterns;
		// Four columns of four values allow 4 * 4 * 4 * 4 = 256 codes, far more than the sixteen
		// listed.
		SetColumns({4, 4, 4, 4});
		// Record i gives i + 10 tries, so a test reads the record a hack took from its tries.
		for (INT i = 0; i < 6; ++i)
		{
			// Ten intervals of half a second make a hack of 5 seconds.
			FHackDifficulty D;
			D.Interval = 0.5f;
			D.MaxIntervals = 10.f;
			D.Tries = 10 + i;
			D.WarningFraction = 0.25f;
			Game->DifficultyTable.AddItem(D);
		}
		Device = static_cast<AGameplayTestHackDevice*>(Place(AGameplayTestHackDevice::StaticClass(), FVector(0, 0, 0)));
		Device->LevelInfo = Patterns;
		User = Cast<APlayerController>(Player(FVector(0, 0, 0), nullptr));
		// A fatal failure in SetUp keeps the test body from running, so the tests use User without
		// checking it.
		ASSERT_NE(User, nullptr);
	}
	void TearDown() override
	{
		// Takes out whichever random functions are installed, including the stuck pair if a test
		// stopped halfway, so that later tests don't inherit them.
		appRemoveRandomFunctions();
		GameplayRoomTest::TearDown();
	}
	// Replaces the columns; each number is how many values that column offers, with digits from 0
	// to N - 1. Value v shows piece mesh 8 + v.
	void SetColumns(std::initializer_list<INT> Values)
	{
		Game->Columns.Empty();
		for (INT N : Values)
		{
			FHackColumn C;
			for (INT v = 0; v < N; ++v) C.ValueMeshes.AddItem(8 + v);
			Game->Columns.AddItem(C);
		}
	}
	UBOOL Start(UBOOL bExtra = 0) { return Game->StartHacking(User, Patterns->HackRecordOf(Device), bExtra); }
	INT Attempts() { return Patterns->HackRecordOf(Device).AttemptCount; }
	// Locks every column on the digits of Line, one try each.
	void LockAll(INT Line)
	{
		// Each toggle costs a try. On the correct line the fourth one also ends the hack, so the
		// game may no longer be running on return.
		for (INT k = 0; k < 4; ++k)
		{
			Game->CurrentColumn = k;
			Game->CurrentCode(k) = Game->Lines(Line).Code(k);
			Game->ToggleColumn();
		}
	}
	INT EnabledLines() const
	{
		INT N = 0;
		for (const FHackLine& L : Game->Lines) N += !L.IsDisabled();
		return N;
	}

	AGameplayTestHackGame* Game = nullptr;
	AGameplayTestHackDevice* Device = nullptr;
	APlayerController* User = nullptr;
};

TEST_F(HackingTest, TheHackLevelPicksTheByteOfTheDifficultyWord)
{
	struct FCase { BYTE HackLevel; INT Attempts; UBOOL bExtra; BYTE Difficulty; INT Record; const char* Why; };
	const FCase Cases[] = {
		{0, 0, 0, 2, 0, "level 0 takes the first record whatever the difficulty"},
		{1, 0, 0, 1, 1, "level 1: the lowest byte of the first word"},
		{1, 1, 0, 1, 2, "an earlier failure raises the level"},
		{2, 0, 1, 1, 3, "so does the extra hack"},
		{3, 5, 1, 1, 4, "level stops at 4: the highest byte"},
		{0, 0x101, 0, 1, 1, "only the low byte of the attempts counts"},
		{1, 0, 0, 2, 5, "the second difficulty's word"},
		{1, 0, 0, 3, 0, "a byte past the table takes the first record"},
		{2, 0, 0, 0, 0, "an unknown difficulty has the word 0"},
		{2, 0, 0, 4, 0, "so has one above the three"},
	};
	// Each byte names a record, the lowest for level 1 and the highest for level 4: in 0x04030201
	// level 3 reads 3. Mission difficulty 1 reads this word, 2 the next, 3 the last.
	Patterns->HackDifficultyWords[0] = 0x04030201;
	Patterns->HackDifficultyWords[1] = 0x00000005;
	// 0xC8 is 200, far past the six records, so the first record is used.
	Patterns->HackDifficultyWords[2] = 0x000000C8;
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Why);
		// Level, attempts and difficulty are all rewritten because the device and its record are
		// shared by the cases. Example: level 1 with one earlier attempt becomes level 2, reads
		// byte 0x02 and so gives 12 tries.
		Device->HackLevel = C.HackLevel;
		Patterns->HackRecordOf(Device).AttemptCount = C.Attempts;
		Patterns->MissionDifficulty = C.Difficulty;
		ASSERT_TRUE(Start(C.bExtra));
		EXPECT_EQ(Game->TriesLeft, 10 + C.Record);
		// Drops the running state directly. Ending the hack through Finish would instead send
		// results and change the attempt count.
		Game->HackFlags = 0;
	}
}

TEST_F(HackingTest, TheSixteenCodesAreDifferentAndSorted)
{
	struct FCase { std::vector<INT> Columns; UBOOL bStuck; const char* Why; };
	// The tight cases are 2 * 2 * 2 * 2 and 16 * 1 * 1 * 1, both exactly 16 codes, so the list
	// must contain every possible one.
	const FCase Cases[] = {
		{{4, 4, 4, 4}, 0, "a wide choice"},
		{{2, 2, 2, 2}, 0, "exactly sixteen codes: every one is listed"},
		{{16, 1, 1, 1}, 0, "one column gives them all"},
		{{4, 4, 4, 4}, 1, "a generator stuck on one value still fills the list"},
		{{2, 2, 2, 2}, 1, "and the smallest list"},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Why);
		Game->Columns.Empty();
		for (INT N : C.Columns)
		{
			FHackColumn Col;
			for (INT v = 0; v < N; ++v) Col.ValueMeshes.AddItem(v);
			Game->Columns.AddItem(Col);
		}
		// Swapped in just before the hacks start; the seeded pair is put back at the end of each
		// case.
		if (C.bStuck) appSetRandomFunctions({&StuckFrand, &StuckRand});
		for (INT Run = 0; Run < 3; ++Run)
		{
			ASSERT_TRUE(Start());
			ASSERT_EQ(Game->Lines.Num(), 16);
			std::set<std::vector<INT>> Seen;
			std::vector<INT> Before;
			for (const FHackLine& L : Game->Lines)
			{
				ASSERT_EQ(L.Code.Num(), 4);
				// Copied to a vector because its comparison goes digit by digit from column 0,
				// which is the order the list must have.
				std::vector<INT> Code(L.Code.GetData(), L.Code.GetData() + 4);
				for (INT k = 0; k < 4; ++k)
				{
					EXPECT_GE(Code[k], 0);
					EXPECT_LT(Code[k], C.Columns[k]);
				}
				EXPECT_TRUE(Seen.insert(Code).second) << "a code is listed twice";
				// Strictly smaller, so equal neighbours fail too; the first line has nothing
				// before it and passes.
				EXPECT_TRUE(Before.empty() || Before < Code) << "the codes are out of order";
				Before = Code;
				EXPECT_FALSE(L.IsDisabled());
			}
			EXPECT_GE(Game->CorrectLine, 0);
			EXPECT_LT(Game->CorrectLine, 16);
			// The selection starts in the middle of the list, wherever the correct line is.
			EXPECT_EQ(Game->SelectedLine, 8);
			Game->HackFlags = 0;
		}
		appSetRandomFunctions({&gameplaytest::SeededFrand, &gameplaytest::SeededRand});
	}
}

TEST_F(HackingTest, ColumnsThatCannotGiveSixteenCodesDoNotStart)
{
	struct FCase { std::vector<INT> Columns; UBOOL bStarts; };
	// What counts is the product, and that there are four columns. 2 * 2 * 2 * 1 is 8 and too few;
	// three columns of 4 give 64 but are one column short; a column with no values gives 0. 16 is
	// just enough, and 5 * 4 * 1 * 1 = 20 passes.
	const FCase Cases[] = {
		{{1, 1, 1, 1}, 0}, {{2, 2, 2, 1}, 0}, {{4, 4, 4}, 0}, {{4, 0, 4, 4}, 0}, {{}, 0},
		{{2, 2, 2, 2}, 1}, {{1, 1, 1, 16}, 1}, {{5, 4, 1, 1}, 1},
	};
	for (const FCase& C : Cases)
	{
		// The size is tested first, as the last refused case has no columns to read; it is traced
		// as 0.
		SCOPED_TRACE(static_cast<INT>(C.Columns.size() ? C.Columns[0] * 1000 + C.Columns[1] * 100 + C.Columns.size() : 0));
		Game->Columns.Empty();
		for (INT N : C.Columns)
		{
			FHackColumn Col;
			for (INT v = 0; v < N; ++v) Col.ValueMeshes.AddItem(v);
			Game->Columns.AddItem(Col);
		}
		Game->HackFlags = 0;
		EXPECT_EQ(Start(), C.bStarts);
		// A refused start must not leave the game half running.
		EXPECT_EQ(Game->IsRunning(), C.bStarts);
	}
}

TEST_F(HackingTest, HowAHackEndsDecidesWhatTheDeviceAndTheLevelHear)
{
	// Remaining is the share of the time left when the hack ends; the warning fraction is 0.25.
	struct FCase { INT Code; UBOOL bRightLine; FLOAT Remaining; std::vector<INT> Results; INT Attempts; INT Failures; const char* Why; };
	// Only a wrong validation plays the failure event. An abort with 0.9 of the time left sends
	// the device nothing but still counts as an attempt; with 0.5 left it is already a failure, so
	// the early limit is not the warning fraction of 0.25.
	const FCase Cases[] = {
		{HACK_Validate, 1, 0.5f, {GHR_HackSucceeded}, 0, 0, "the right line opens the device"},
		{HACK_Validate, 0, 0.5f, {GHR_HackFailed}, 1, 1, "a wrong line fails and counts"},
		{HACK_Abort, 0, 0.9f, {}, 1, 0, "an early abort is no failure but still an attempt"},
		{HACK_Abort, 0, 0.5f, {GHR_HackFailed}, 1, 0, "a late abort fails"},
		{HACK_TimeOut, 0, 0.f, {GHR_HackFailed}, 1, 0, "running out of time fails"},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Why);
		Device->Results.clear();
		Game->Failures = 0;
		Patterns->HackRecordOf(Device).AttemptCount = 0;
		ASSERT_TRUE(Start());
		// The wrong line is the next one, wrapping from 15 to 0, so it is never the correct one.
		Game->SelectedLine = C.bRightLine ? Game->CorrectLine : (Game->CorrectLine + 1) % 16;
		// Ten intervals of half a second: the elapsed intervals set the share left.
		Game->ElapsedIntervals = (1.f - C.Remaining) * 10.f;
		Game->Finish(C.Code, 1);
		EXPECT_FALSE(Game->IsRunning());
		EXPECT_EQ(Device->Results, C.Results);
		EXPECT_EQ(Attempts(), C.Attempts);
		EXPECT_EQ(Game->Failures, C.Failures);
		// The hack is no longer running, so this call must neither repeat the result nor count
		// another attempt.
		Game->Finish(C.Code, 1);
		EXPECT_EQ(Device->Results, C.Results) << "a second end of one hack decides nothing";
		EXPECT_EQ(Attempts(), C.Attempts);
	}
}

TEST_F(HackingTest, LockingTheFourRightDigitsValidatesWhateverLineIsSelected)
{
	ASSERT_TRUE(Start());
	// Moved five lines off, so success can come only from the locked digits and not from the
	// selection.
	Game->SelectedLine = (Game->CorrectLine + 5) % 16;
	LockAll(Game->CorrectLine);
	EXPECT_FALSE(Game->IsRunning());
	EXPECT_EQ(Device->Results, std::vector<INT>{GHR_HackSucceeded});
	EXPECT_EQ(Game->SelectedLine, Game->CorrectLine);
	EXPECT_EQ(Game->TriesLeft, 10 - 4);
	// The sixteen codes differ, so four locked digits leave exactly one line enabled.
	EXPECT_EQ(EnabledLines(), 1) << "every other code disagrees somewhere";
}

TEST_F(HackingTest, ALockRulesOutTheCodesThatDisagreeAndAWrongOneOnlyCostsATry)
{
	ASSERT_TRUE(Start());
	const TArray<INT> Right = Game->Lines(Game->CorrectLine).Code;
	const INT Values = Game->Columns(0).ValueMeshes.Num();
	// A wrong digit costs a try and changes nothing else.
	Game->CurrentColumn = 0;
	// The remainder keeps the wrong digit inside the column: a right digit of 3 becomes 0, one of
	// 1 becomes 2.
	Game->CurrentCode(0) = (Right(0) + 1) % Values;
	Game->ToggleColumn();
	EXPECT_EQ(Game->TriesLeft, 9);
	EXPECT_FALSE(Game->IsColumnLocked(0));
	EXPECT_EQ(EnabledLines(), 16);
	// The right digit locks and rules out the lines with another first digit.
	Game->CurrentCode(0) = Right(0);
	Game->ToggleColumn();
	EXPECT_EQ(Game->TriesLeft, 8);
	EXPECT_TRUE(Game->IsColumnLocked(0));
	INT Agreeing = 0;
	for (const FHackLine& L : Game->Lines)
	{
		// A line is disabled exactly when its first digit differs from the locked one, so the
		// correct line itself stays enabled.
		EXPECT_EQ(L.IsDisabled(), L.Code(0) != Right(0));
		Agreeing += L.Code(0) == Right(0);
	}
	EXPECT_EQ(EnabledLines(), Agreeing);
	EXPECT_FALSE(Game->Lines(Game->SelectedLine).IsDisabled()) << "the selection leaves a ruled-out line";
	// The -1 turns a lacking piece into a failed check instead of a null access.
	EXPECT_EQ(Game->CodePieces(0) ? Game->CodePieces(0)->RenderGroup : -1, AEHackingGameplay::VariantLocked);
	// A locked column takes no second try, and no tries leave nothing to lock.
	Game->ToggleColumn();
	EXPECT_EQ(Game->TriesLeft, 8);
	Game->CurrentColumn = 1;
	Game->CurrentCode(1) = Right(1);
	// Even the right digit can't lock without a try. The count stays at 0, and running out of
	// tries does not end the hack.
	Game->TriesLeft = 0;
	Game->ToggleColumn();
	EXPECT_FALSE(Game->IsColumnLocked(1));
	EXPECT_EQ(Game->TriesLeft, 0);
	EXPECT_TRUE(Game->IsRunning());
}

TEST_F(HackingTest, TheSelectionSkipsRuledOutLinesAndStopsAtTheEnds)
{
	ASSERT_TRUE(Start());
	for (INT i = 0; i < 16; ++i) Game->Lines(i).LineFlags = (i == 2 || i == 5 || i == 6 || i == 9) ? 0 : HLF_Disabled;
	struct FCase { INT From; UBOOL bUp; UBOOL bWrap; INT To; const char* Why; };
	const FCase Cases[] = {
		{5, 1, 0, 2, "up skips the ruled-out lines"},
		{6, 0, 0, 9, "down too"},
		{2, 1, 0, 2, "past the first enabled line the selection stays"},
		{9, 0, 0, 9, "past the last too"},
		{9, 0, 1, 6, "with wrap it looks the other way once"},
		{2, 1, 1, 5, "both ways"},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Why);
		Game->SelectedLine = C.From;
		Game->MoveLine(C.bUp, C.bWrap);
		EXPECT_EQ(Game->SelectedLine, C.To);
	}
	for (FHackLine& L : Game->Lines) L.LineFlags = HLF_Disabled;
	Game->SelectedLine = 7;
	Game->MoveLine(1, 1);
	EXPECT_EQ(Game->SelectedLine, 7) << "nothing enabled either way keeps the selection";
}

TEST_F(HackingTest, TheClockRunsOutAfterItsIntervals)
{
	ASSERT_TRUE(Start());
	EXPECT_FLOAT_EQ(Game->GetRemainingFraction(), 1.f);
	EXPECT_TRUE(Game->IsEarly());
	// Quarter-second frames: an interval of 0.5 s is over once more than 0.5 s has gathered,
	// on the third frame and every second one after; the tenth runs the time out.
	INT Frames = 0;
	// The limit of 100 frames keeps a clock that never runs out from hanging the test.
	while (Game->IsRunning() && Frames < 100)
	{
		Game->Tick(0.25f, 0);
		++Frames;
		if (Game->IsRunning()) EXPECT_GE(Game->GetRemainingFraction(), 0.f);
	}
	EXPECT_FALSE(Game->IsRunning());
	// The first interval ends on frame 3 with 0.25 s carried over, the next on frame 5, so
	// interval n ends on frame 2n + 1 and the tenth on frame 21.
	EXPECT_EQ(Frames, 21);
	EXPECT_EQ(Device->Results, std::vector<INT>{GHR_HackFailed});
	EXPECT_EQ(Attempts(), 1);

	// A record without time has none: the first frame ends the hack.
	Game->DifficultyTable(0).Interval = 0.f;
	Device->Results.clear();
	Patterns->HackRecordOf(Device).AttemptCount = 0;
	ASSERT_TRUE(Start());
	// With an interval of 0 the whole time is 0, and the share left is given as 0 instead of a
	// division by zero.
	EXPECT_EQ(Game->GetRemainingFraction(), 0.f);
	Game->Tick(0.01f, 0);
	EXPECT_FALSE(Game->IsRunning());
	EXPECT_EQ(Device->Results, std::vector<INT>{GHR_HackFailed});
}

TEST_F(HackingTest, TheShuffleNeverChangesALockedDigit)
{
	ASSERT_TRUE(Start());
	const TArray<INT> Right = Game->Lines(Game->CorrectLine).Code;
	Game->CurrentColumn = 2;
	Game->CurrentCode(2) = Right(2);
	Game->ToggleColumn();
	ASSERT_TRUE(Game->IsColumnLocked(2));
	std::set<INT> Others;
	for (INT Frame = 0; Frame < 40 && Game->IsRunning(); ++Frame)
	{
		// Just over the 0.5 s interval, so each frame completes one. The ten intervals are used up
		// well before the limit of 40 frames.
		Game->Tick(0.51f, 0);
		EXPECT_EQ(Game->CurrentCode(2), Right(2));
		// Column 0 is not locked; its changing digit proves that the shuffle ran while column 2
		// held still.
		Others.insert(Game->CurrentCode(0));
	}
	EXPECT_GT(Others.size(), 1u) << "the free digits do cycle";
}

TEST_F(HackingTest, TheDisplayPiecesGoWithTheGame)
{
	ASSERT_TRUE(Start());
	// Gathered before the game is destroyed, so the check afterwards doesn't have to go through
	// it.
	std::vector<AActor*> Pieces{Game->RootPiece, Game->TimerBar, Game->TriesPiece, Game->LineCursor};
	for (AActor* P : Game->CodePieces) Pieces.push_back(P);
	for (const FHackLine& L : Game->Lines)
		for (AActor* P : L.Pieces) Pieces.push_back(P);
	// Four single pieces, four for the current code and 16 lines of 4 digits: 72 in all.
	ASSERT_EQ(Pieces.size(), 4u + 4u + 64u);
	for (AActor* P : Pieces)
	{
		ASSERT_NE(P, nullptr);
		EXPECT_EQ(P->Owner, Game);
	}
	EXPECT_EQ(Game->TimerBar->Base, Game->RootPiece);
	Level->DestroyActor(Game);
	for (AActor* P : Pieces) EXPECT_TRUE(P->IsPendingDestroy());
}

TEST_F(HackingTest, PiecesShowTheMeshesTheirIndicesNameAndNoneBeyondTheTable)
{
	// Fills indices 0 to 30, so 30 is the last mesh a piece can show.
	for (INT i = 0; i < 31; ++i)
		Game->PieceMeshes.AddItem(static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage)));
	struct FCase { INT Tries; UBOOL bInTable; };
	const FCase Cases[] = {{10, 1}, {24, 1}, {25, 0}, {200, 0}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Tries);
		Game->DifficultyTable(0).Tries = C.Tries;
		ASSERT_TRUE(Start());
		ASSERT_NE(Game->TriesPiece, nullptr);
		// The tries piece uses mesh 6 + tries: 24 tries reach 30, the last one, while 25 would
		// need 31 and must leave the piece without a mesh.
		EXPECT_EQ(Game->TriesPiece->StaticMesh, C.bInTable ? Game->PieceMeshes(6 + C.Tries) : nullptr);
		EXPECT_EQ(Game->RootPiece->StaticMesh, Game->PieceMeshes(0));
		EXPECT_EQ(Game->LineCursor->StaticMesh, Game->PieceMeshes(30));
		// Digit pieces show their column's mesh of the value: value v of these columns is mesh 8 + v.
		const FHackLine& First = Game->Lines(0);
		for (INT k = 0; k < 4; ++k) EXPECT_EQ(First.Pieces(k)->StaticMesh, Game->PieceMeshes(8 + First.Code(k)));
		for (INT k = 0; k < 4; ++k) EXPECT_EQ(Game->CodePieces(k)->StaticMesh, Game->PieceMeshes(8 + Game->CurrentCode(k)));
		Game->HackFlags = 0;
	}
}
