// The pattern's state code steering itself: its conditional jumps, its
// behaviour queue and the goal waits that carry the code on once a
// character's goal ended, each run from bytecode as the script calls them.
#include "PatternFixture.h"
#include "ScriptTestSupport.h"

#include "patterns/Base/BasePattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEvent.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnProperty.h"
#include "core/Script/CoreNatives.h"
#include "core/Script/ScriptAssembler.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPawn.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace
{
	// Bytecode calls a native by this number, so it has to equal the literal given to
	// IMPLEMENT_NATIVE_FUNCTION below; if the two part, the Record calls no longer reach the
	// recorder.
	constexpr INT NATIVE_PatternRecord = 4085;
	// What the recorder saw, in the order it ran. It is shared by the tests of this file, so SetUp
	// empties it, and a test that runs code in a loop empties it again before each round.
	std::vector<INT> GRecorded;

	void intPatternTestRecord(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Self;
		(void)Result;
		// P_GET evaluates one int expression from the calling bytecode and P_FINISH steps past the
		// end marker that Record's EndParms wrote. Reading more or fewer parameters than were
		// emitted would leave the script pointer in the middle of an expression.
		P_GET(INT, Value)
		P_FINISH
		GRecorded.push_back(Value);
	}
	IMPLEMENT_NATIVE_FUNCTION(intPatternTestRecord, 4085)

	INT NameOf(const TCHAR* Text) { return FName(Text).GetIndex(); }

	// State code with labels, laid out as a compiled state is.
	struct FStateCode
	{
		FScriptAssembler Code;
		// Name index and code offset of each label, in the order they were set. Install writes the
		// pairs out behind the code.
		std::vector<std::pair<INT, INT>> Labels;

		// Binds the name to the offset of the next byte to be emitted and emits nothing itself, so
		// it has to be called before the instruction it marks.
		FStateCode& Label(const TCHAR* Name)
		{
			Labels.push_back({NameOf(Name), Code.Here()});
			return *this;
		}
		FStateCode& Record(INT Value)
		{
			Code.Native(NATIVE_PatternRecord).IntConst(Value).EndParms();
			return *this;
		}
		FStateCode& Stop()
		{
			Code.Token(EX_Stop);
			return *this;
		}
		// Puts the code into Pattern's state frame at its first label.
		void Install(AEPattern* Pattern)
		{
			// The table sits behind the code, and its offset is taken after the EX_LabelTable
			// token, so LabelTableOffset points at the first entry. An entry is a name index
			// followed by a code offset; NAME_None with 0 ends the list.
			Code.Token(EX_LabelTable);
			const INT Table = Code.Here();
			for (const auto& L : Labels) Code.Int(L.first).Int(L.second);
			Code.Int(NAME_None).Int(0);
			UState* S = ::ConstructObject<UState>(UState::StaticClass(), GTransientPackage);
			// The offset is kept in 16 bits, so the code in front of the table has to stay below
			// 65536 bytes.
			S->LabelTableOffset = static_cast<_WORD>(Table);
			for (BYTE B : Code.Bytes) S->Script.AddItem(B);
			Pattern->CreateStateFrame();
			FStateFrame* Frame = Pattern->GetStateFrame();
			Frame->Node = S;
			Frame->StateNode = S;
			// Execution starts at byte 0, without looking up a label. That is the first label
			// because each test sets Begin before it emits anything. The pointer leads into the
			// Script array, so the bytes have to be complete by now: growing the array later could
			// move them.
			Frame->Code = &S->Script(0);
		}
	};

	class PatternFlowTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			// AddNpc comes from the base fixture, so the base has to be set up before the NPC is
			// made.
			patterntest::PatternTest::SetUp();
			GRecorded.clear();
			Npc = AddNpc(0.f, 0);
			Pattern = ::ConstructObject<AEPattern>(AEPattern::StaticClass(), GTransientPackage);
			Pattern->Owner = Npc;
			Pattern->Controller = Npc;
			// Slot 1 is the member the tests address when their bytecode or calls pass character
			// index 1. The NPC and the pattern are then linked in both directions, since goals are
			// reached through the controller and the controller asks its pattern in turn.
			Pattern->Members[1] = Npc;
			Npc->Pattern = Pattern;
			OwnPatterns.push_back(Pattern);
		}
		void TearDown() override
		{
			// Many tests have freed the frame themselves by now, as RunBranch does, so this call
			// also meets a pattern that has no frame left and FreeStateFrame has to accept that.
			Pattern->FreeStateFrame();
			patterntest::PatternTest::TearDown();
		}
		// Needs an installed frame; it must not be called after FreeStateFrame.
		INT Latent() const { return Pattern->GetStateFrame()->LatentAction; }
		// Begin: <the condition>; Record(1); stop.  Target: Record(2); stop.  What was recorded.
		std::vector<INT> RunBranch(const std::function<void(FScriptAssembler&)>& Condition)
		{
			GRecorded.clear();
			FStateCode S;
			S.Label(TEXT("Begin"));
			// The callback emits the condition's bytes while the code is being built; nothing is
			// evaluated until appRunStateCode. It can refer to Target before that label is set,
			// because the bytecode carries the label's name and the table is written last, in
			// Install.
			Condition(S.Code);
			// The stop keeps a condition that did not jump from running on into Target. So {1}
			// means the code fell through, {2} means it jumped, and {1, 2} cannot come from a
			// plain fall-through.
			S.Record(1).Stop();
			S.Label(TEXT("Target")).Record(2).Stop();
			S.Install(Pattern);
			appRunStateCode(Pattern, patterntest::Dt);
			Pattern->FreeStateFrame();
			return GRecorded;
		}
		// Follows NextGoal from the head and answers NAME_None past the end, so a test can compare
		// names without checking for null first. With a single goal in the list, GoalAt(0) is its
		// name and GoalAt(1) is NAME_None.
		FName GoalAt(INT Index) const
		{
			const UEGoal* G = Npc->GoalList->Head;
			for (INT i = 0; G && i < Index; ++i) G = G->NextGoal;
			return G ? G->GoalName : FName(NAME_None);
		}

		AEAIController* Npc = nullptr;
		AEPattern* Pattern = nullptr;
	};

	// Begin: <the condition>; Record(1); stop.  Target: Record(2); stop.
	struct FJumpCase
	{
		const char* What;
		// A plain function pointer, so the lambdas in the table cannot capture anything. Tests
		// that need a value from their case pass a capturing lambda to RunBranch directly, which
		// takes a std::function.
		void (*Call)(FScriptAssembler& Code);
		bool bJumps;
	};

	// Emits a label's name as a parameter of the native being called. It sets no position; that is
	// what FStateCode::Label does.
	void Label(FScriptAssembler& C, const TCHAR* Name) { C.NameConst(NameOf(Name)); }

	// For 2271 the byte between the two ints picks the comparison: 5, 2, 4 asks whether 5 is
	// greater than 4 and jumps, while 7 asks for at most, so 5 against 5 jumps and 6 against 5
	// stays. For 2235 the byte behind the label picks the test, 1 for alive and 0 for dead, and an
	// unoccupied slot counts as dead.
	const FJumpCase JumpCases[] = {
		{"equal ints jump", [](FScriptAssembler& C) { C.Native(1429).IntConst(3).IntConst(3); Label(C, TEXT("Target")); C.EndParms(); }, true},
		{"unequal ints stay", [](FScriptAssembler& C) { C.Native(1429).IntConst(3).IntConst(4); Label(C, TEXT("Target")); C.EndParms(); }, false},
		{"IfInt 2 is greater", [](FScriptAssembler& C) { C.Native(2271).IntConst(5).ByteConst(2).IntConst(4); Label(C, TEXT("Target")); C.EndParms(); }, true},
		{"IfInt 4 is less", [](FScriptAssembler& C) { C.Native(2271).IntConst(5).ByteConst(4).IntConst(4); Label(C, TEXT("Target")); C.EndParms(); }, false},
		{"IfInt 1 differs", [](FScriptAssembler& C) { C.Native(2271).IntConst(5).ByteConst(1).IntConst(5); Label(C, TEXT("Target")); C.EndParms(); }, false},
		{"IfInt 7 falls to at-most", [](FScriptAssembler& C) { C.Native(2271).IntConst(5).ByteConst(7).IntConst(5); Label(C, TEXT("Target")); C.EndParms(); }, true},
		{"IfInt 7 at-most fails above", [](FScriptAssembler& C) { C.Native(2271).IntConst(6).ByteConst(7).IntConst(5); Label(C, TEXT("Target")); C.EndParms(); }, false},
		{"jump now", [](FScriptAssembler& C) { C.Native(1430); Label(C, TEXT("Target")); C.EndParms(); }, true},
		{"a missing label stays", [](FScriptAssembler& C) { C.Native(1429).IntConst(0).IntConst(0); Label(C, TEXT("Nowhere")); C.EndParms(); }, false},
		{"the living member is alive", [](FScriptAssembler& C) { C.Native(2235).IntConst(1); Label(C, TEXT("Target")); C.ByteConst(1).EndParms(); }, true},
		{"the living member is not dead", [](FScriptAssembler& C) { C.Native(2235).IntConst(1); Label(C, TEXT("Target")); C.ByteConst(0).EndParms(); }, false},
		{"an empty slot is dead", [](FScriptAssembler& C) { C.Native(2235).IntConst(4); Label(C, TEXT("Target")); C.ByteConst(0).EndParms(); }, true},
		{"an empty slot is not alive", [](FScriptAssembler& C) { C.Native(2235).IntConst(4); Label(C, TEXT("Target")); C.ByteConst(1).EndParms(); }, false},
		// The script's index is not trusted: past the ten slots nobody is there.
		{"an index past the slots is dead", [](FScriptAssembler& C) { C.Native(2235).IntConst(40); Label(C, TEXT("Target")); C.ByteConst(0).EndParms(); }, true},
		{"a negative index is not alive", [](FScriptAssembler& C) { C.Native(2235).IntConst(-3); Label(C, TEXT("Target")); C.ByteConst(1).EndParms(); }, false},
		{"a test above 10 never jumps", [](FScriptAssembler& C) { C.Native(2235).IntConst(4); Label(C, TEXT("Target")); C.ByteConst(11).EndParms(); }, false},
		{"all probabilities 0 never branch",
			[](FScriptAssembler& C) {
				// Takes five pairs of label and threshold. The cases use just 0 and 1, so the
				// expected branch does not hang on chance.
				C.Native(1435);
				for (INT i = 0; i < 5; ++i)
				{
					Label(C, TEXT("Target"));
					C.FloatConst(0.f);
				}
				C.EndParms();
			},
			false},
		{"the last threshold at 1 always branches",
			[](FScriptAssembler& C) {
				C.Native(1435);
				for (INT i = 0; i < 5; ++i)
				{
					// The first four pairs name a label the table does not hold. Taking one of
					// them would leave the code falling through to Record(1), so a recorded 2
					// proves that the fifth pair was chosen.
					Label(C, i == 4 ? TEXT("Target") : TEXT("Nowhere"));
					C.FloatConst(i == 4 ? 1.f : 0.f);
				}
				C.EndParms();
			},
			true},
		{"all four kinds 0 do nothing",
			[](FScriptAssembler& C) {
				// The parameters come grouped by sort rather than by condition: four kinds, four
				// indices, four bytes, four ints, then the label. Condition k uses the k-th entry
				// of each group. With every kind at 0 there is nothing to test, and that counts as
				// no jump, not as all conditions met.
				C.Native(2239);
				for (INT i = 0; i < 4; ++i) C.ByteConst(0);
				for (INT i = 0; i < 4; ++i) C.IntConst(1);
				for (INT i = 0; i < 4; ++i) C.ByteConst(0);
				for (INT i = 0; i < 4; ++i) C.IntConst(0);
				Label(C, TEXT("Target"));
				C.EndParms();
			},
			false},
		{"kind 2 compares the numbers, kind 1 the member",
			[](FScriptAssembler& C) {
				// Read down the groups: the first condition is kind 2 with byte 6 against int 6,
				// which agree; the second is kind 1 on member 1 with test 1, alive, which holds;
				// the third is off. The fourth, kind 1 with index 7 and test 9, does not hold the
				// jump back either.
				C.Native(2239).ByteConst(2).ByteConst(1).ByteConst(0).ByteConst(1);
				C.IntConst(0).IntConst(1).IntConst(0).IntConst(7);
				C.ByteConst(6).ByteConst(1).ByteConst(0).ByteConst(9);
				C.IntConst(6).IntConst(0).IntConst(0).IntConst(0);
				Label(C, TEXT("Target"));
				C.EndParms();
			},
			true},
		{"a kind-2 mismatch holds it back",
			[](FScriptAssembler& C) {
				// Just the first condition is switched on, and it compares 6 with 5, so this
				// mismatch alone decides that the code stays.
				C.Native(2239).ByteConst(2).ByteConst(0).ByteConst(0).ByteConst(0);
				C.IntConst(0).IntConst(0).IntConst(0).IntConst(0);
				C.ByteConst(6).ByteConst(0).ByteConst(0).ByteConst(0);
				C.IntConst(5).IntConst(0).IntConst(0).IntConst(0);
				Label(C, TEXT("Target"));
				C.EndParms();
			},
			false},
	};

	TEST_F(PatternFlowTest, ConditionalJumpsGoWhereTheirConditionSays)
	{
		for (const FJumpCase& Case : JumpCases) EXPECT_EQ(RunBranch(Case.Call), std::vector<INT>({Case.bJumps ? 2 : 1})) << Case.What;
	}

	// The alarm test reads the level's shared alarm, which only a level information holds.
	TEST_F(PatternFlowTest, TheAlarmLevelTestJumpsOnlyOnTheLevelsOwnAlarm)
	{
		struct FCase
		{
			const char* What;
			UBOOL bInLevel;
			INT LevelAlarm;
			INT Asked;
			bool bJumps;
		};
		// In the last case the alarm and the asked value are both 0 and would match, so staying
		// can only come from the pattern having no level information.
		const FCase Cases[] = {
			{"the level's alarm jumps", 1, 2, 2, true},
			{"a lower alarm stays", 1, 2, 1, false},
			{"a higher alarm stays", 1, 2, 3, false},
			{"a calm level answers 0", 1, 0, 0, true},
			{"outside a level nothing is compared", 0, 0, 0, false},
		};
		ALevelInfo* Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
		for (const FCase& Case : Cases)
		{
			Info->AlarmLevel = Case.LevelAlarm;
			Pattern->LevelInfo = Case.bInLevel ? Info : nullptr;
			const INT Asked = Case.Asked;
			const std::vector<INT> Ran = RunBranch([Asked](FScriptAssembler& C) {
				C.Native(2330).IntConst(Asked);
				Label(C, TEXT("Target"));
				C.EndParms();
			});
			EXPECT_EQ(Ran, std::vector<INT>({Case.bJumps ? 2 : 1})) << Case.What;
		}
		// The pattern lets go of the level information before it is destroyed, so the teardown
		// does not meet a pointer to a destroyed object.
		Pattern->LevelInfo = nullptr;
		Info->Destroy();
	}

	// The patterns' shared level switch: on clears the stored bit, off sets it, other bits stay.
	TEST_F(PatternFlowTest, TheLevelSwitchStoresItsBitInvertedAndKeepsTheOthers)
	{
		struct FCase
		{
			const char* What;
			UBOOL bInLevel;
			DWORD Before;
			UBOOL bOn;
			DWORD After;
		};
		// The switch owns bit 0. On turns 0xF0000003 into 0xF0000002, off turns 0x80000004 into
		// 0x80000005. In the last case an off that was stored would have made 0x6 into 0x7, so the
		// unchanged value shows that nothing was written.
		const FCase Cases[] = {
			{"on clears the bit", 1, 0x1, 1, 0x0},
			{"off sets the bit", 1, 0x0, 0, 0x1},
			{"on keeps the other bits", 1, 0xF0000003, 1, 0xF0000002},
			{"off keeps the other bits", 1, 0x80000004, 0, 0x80000005},
			{"on twice stays clear", 1, 0x0, 1, 0x0},
			{"outside a level nothing is stored", 0, 0x6, 0, 0x6},
		};
		ALevelInfo* Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
		for (const FCase& Case : Cases)
		{
			Info->PatternLevelFlags = Case.Before;
			Pattern->LevelInfo = Case.bInLevel ? Info : nullptr;
			const UBOOL bOn = Case.bOn;
			// A bool parameter is a token of its own, EX_True or EX_False, with no value bytes
			// behind it.
			const std::vector<INT> Ran = RunBranch([bOn](FScriptAssembler& C) { C.Native(2329).Token(bOn ? EX_True : EX_False).EndParms(); });
			// The switch is no jump: the code runs on to its end.
			EXPECT_EQ(Ran, std::vector<INT>({1})) << Case.What;
			EXPECT_EQ(Info->PatternLevelFlags, Case.After) << Case.What;
		}
		Pattern->LevelInfo = nullptr;
		Info->Destroy();
	}

	// State code that jumps to itself at once from inside the native would run
	// ever deeper on the machine's stack; the depth is held, the jump still taken.
	TEST_F(PatternFlowTest, ImmediateJumpsThatCallThemselvesStayBounded)
	{
		FStateCode S;
		S.Label(TEXT("Begin")).Record(1);
		// The jump runs its target label from inside the native, so each pass through Begin
		// records once more and enters another run before the earlier one has returned.
		S.Code.Native(1430);
		Label(S.Code, TEXT("Begin"));
		S.Code.EndParms();
		S.Stop();
		S.Install(Pattern);
		appRunStateCode(Pattern, patterntest::Dt);
		ASSERT_FALSE(GRecorded.empty());
		// The depth counter has to come back to 0 once the runs have unwound. A count left
		// standing would use up the allowance of later jumps.
		EXPECT_EQ(0, Pattern->ImmediateRuns);
		// Each nested run ends at the runner's statement budget, and the nesting is held.
		EXPECT_LE(GRecorded.size(), size_t(PatternMaxImmediateRuns + 1) * SCRIPT_STATE_STATEMENT_BUDGET);
	}

	// The queue files each request by its rules, and NextBehaviour takes up the front one.
	TEST_F(PatternFlowTest, TheQueueOrdersRequestsAndSwitchesToTheFrontOne)
	{
		const FName Patrol(TEXT("s_Patrol")), Alarm(TEXT("s_Alarm")), Look(TEXT("s_Look"));
		// Has to be set before the alarm is filed, since the queue compares a request's state with
		// it to decide on the front place.
		Pattern->PriorityState = Alarm;
		FAIEvent E;
		E.Code = 70;
		ASSERT_EQ(1, Pattern->QueueBehaviour(Patrol, FName(TEXT("Begin")), E, -1, 0));
		Pattern->QueueBehaviour(Patrol, FName(TEXT("Second")), E, -1, 1);
		Pattern->QueueBehaviour(Look, FName(TEXT("Begin")), E, 5, 1);
		// Behind the running behaviour and its continuations.
		ASSERT_EQ(3, Pattern->EventQueue.Num());
		EXPECT_EQ(Patrol, Pattern->EventQueue(0).State);
		EXPECT_EQ(Patrol, Pattern->EventQueue(1).State);
		EXPECT_EQ(Look, Pattern->EventQueue(2).State);
		EXPECT_EQ(5, Pattern->EventQueue(2).Parameter);
		Pattern->QueueBehaviour(Alarm, FName(TEXT("Run")), E, -1, 1);
		EXPECT_EQ(Alarm, Pattern->EventQueue(0).State) << "the priority state jumps the queue";
		// Taken while the alarm is at the front, to recognise it by serial after the switch. The
		// queue now holds four requests: alarm, both patrols, look.
		const INT AlarmSerial = Pattern->GetFrontSerial();

		// Passing 1 takes up the front request but leaves it in the queue, which is why the second
		// call with 1 meets the same one again and answers with NoSwitchBehavior instead of its
		// label.
		Pattern->NextBehaviour(1);
		EXPECT_EQ(AlarmSerial, Pattern->CurrentSerial);
		EXPECT_EQ(Alarm, Pattern->BranchState);
		EXPECT_EQ(FName(TEXT("Run")), Pattern->BranchLabel);
		// Taken up again, the same behaviour goes on without switching.
		Pattern->NextBehaviour(1);
		EXPECT_EQ(FName(TEXT("NoSwitchBehavior")), Pattern->BranchLabel);
		// Done with it: the next request comes up, and once none is left the default branch.
		Pattern->NextBehaviour(0);
		// Passing 0 gives up the front request first. The alarm leaves the queue, four become
		// three, and the first patrol is the new front.
		EXPECT_EQ(Patrol, Pattern->BranchState);
		EXPECT_EQ(3, Pattern->EventQueue.Num());
		Pattern->EventQueue.Empty();
		Pattern->NextBehaviour(0);
		EXPECT_EQ(-1, Pattern->CurrentSerial);
		EXPECT_EQ(FName(TEXT("s_Default")), Pattern->BranchState);
		EXPECT_EQ(FName(TEXT("Begin")), Pattern->BranchLabel);
		// Without a controller nothing is filed.
		Pattern->Controller = nullptr;
		EXPECT_EQ(0, Pattern->QueueBehaviour(Patrol, NAME_None, E, -1, 0));
	}

	TEST_F(PatternFlowTest, AQueueFedWithoutEndKeepsItsFrontAndItsBound)
	{
		FAIEvent E;
		// The parameter numbers the requests in the order they were filed, so the entry that
		// remains in front can be identified after the queue has overflowed.
		for (INT i = 0; i < 3 * PatternMaxQueuedBehaviours; ++i) Pattern->QueueBehaviour(FName(TEXT("s_Look")), NAME_None, E, i, 1);
		ASSERT_EQ(PatternMaxQueuedBehaviours, Pattern->EventQueue.Num());
		EXPECT_EQ(0, Pattern->EventQueue(0).Parameter) << "the running behaviour stays in front";
	}

	// The queue's natives from bytecode: QueueBehaviour with its defaults, then NextBehaviour jumps into the branch.
	TEST_F(PatternFlowTest, QueuedFromStateCodeTheBehaviourRunsAtItsLabel)
	{
		FStateCode S;
		S.Label(TEXT("Begin"));
		S.Code.Native(2247);
		// No state of this name is built here. The name is stored as the branch's state, while the
		// label is found in the code that is installed.
		Label(S.Code, TEXT("s_Test"));
		Label(S.Code, TEXT("Second"));
		// Ending the parameters after two leaves the rest to the native's defaults; the -1 checked
		// below is one of them.
		S.Code.EndParms();
		// Nothing runs yet: the request is kept, not taken for the finished front one.
		S.Code.Native(2249).Token(EX_True).EndParms();
		// Reached only if NextBehaviour returns without jumping, so a 1 in the record would mean
		// the branch was not entered.
		S.Record(1).Stop();
		S.Label(TEXT("Second")).Record(2).Stop();
		S.Install(Pattern);
		appRunStateCode(Pattern, patterntest::Dt);
		EXPECT_EQ(GRecorded, std::vector<INT>({2}));
		EXPECT_EQ(FName(TEXT("Second")), Pattern->BranchLabel);
		EXPECT_EQ(-1, Pattern->CurrentBehaviour.Parameter) << "the parameter's default";
	}

	// Script takes up a new behaviour at once: the request is filed and its branch runs at its label.
	TEST_F(PatternFlowTest, ContinuedFromStateCodeTheNewBehaviourRunsAtItsLabelAtOnce)
	{
		FStateCode S;
		S.Label(TEXT("Begin"));
		// One native does what the test above needed two for: it files the request and takes it up
		// before the next statement runs.
		S.Code.Native(2248);
		Label(S.Code, TEXT("s_Test"));
		Label(S.Code, TEXT("Second"));
		S.Code.EndParms();
		S.Record(1).Stop();
		S.Label(TEXT("Second")).Record(2).Stop();
		S.Install(Pattern);
		// Set before the run, because the native falls back on the current event at the moment it
		// is called.
		Pattern->CurrentEvent.Code = 77;
		appRunStateCode(Pattern, patterntest::Dt);
		EXPECT_EQ(GRecorded, std::vector<INT>({2}));
		EXPECT_EQ(FName(TEXT("s_Test")), Pattern->BranchState);
		EXPECT_EQ(FName(TEXT("Second")), Pattern->BranchLabel);
		EXPECT_EQ(-1, Pattern->CurrentBehaviour.Parameter) << "the priority's default";
		EXPECT_EQ(77, Pattern->CurrentBehaviour.Event.Code) << "the pattern's current event is the default record";
	}

	// An interaction restarts the default behaviour at its label and hands the pattern its characters.
	TEST_F(PatternFlowTest, TheDefaultBehaviourStartsOverAtItsLabelAndTheCharactersAreHandedIn)
	{
		FStateCode S;
		S.Label(TEXT("Begin")).Record(1).Stop();
		S.Label(TEXT("Idle")).Record(3).Stop();
		S.Install(Pattern);
		Pattern->DefaultLabelName = FName(TEXT("Idle"));
		Pattern->ConversationFlags = 0x40;
		GRecorded.clear();
		// Runs the code from within the call; appRunStateCode is not involved here. That is why
		// the record is cleared right before and read right after.
		Pattern->RestartDefault();
		EXPECT_EQ(GRecorded, std::vector<INT>({3})) << "it ran from the default label at once";
		// Bit 0 is added and 0x40 stays. The notification then turns 0x41 into 0x3: it adds 0x2,
		// clears 0x40 and leaves bit 0 set.
		EXPECT_EQ(Pattern->ConversationFlags, 0x41u);
		Pattern->NotifyConversationStarted();
		EXPECT_EQ(Pattern->ConversationFlags, 0x3u);

		AEAIController* Other = AddNpc(200.f, 0);
		AController* Player = AddNpc(300.f, 0);
		struct FCase
		{
			const char* What;
			AController* Member;
			AController* Player;
			AController* MemberAfter;
			AController* PlayerAfter;
		};
		// The cases build on one another and have to stay in this order. A null argument leaves
		// its slot as it was, so the second case still finds the player of the first, and the
		// third still finds the member of the second.
		const FCase Cases[] = {
			{"both", Other, Player, Other, Player},
			{"only the member", Npc, nullptr, Npc, Player},
			{"only the player", nullptr, Other, Npc, Other},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Pattern->SetCharacters(Case.Member, Case.Player);
			EXPECT_EQ(Pattern->GetCharacter(1), Case.MemberAfter);
			EXPECT_EQ(Pattern->GetCharacter(0), Case.PlayerAfter);
		}
	}

	// A move goal given from state code, then a wait on it: a goal that succeeded
	// carries the code on, one that failed or went without a report jumps to the wait's label.
	struct FGoalEndCase
	{
		const char* What;
		INT Ending; // 0 succeeded, 1 failed, 2 taken off the list unreported
		INT Recorded;
	};
	const FGoalEndCase GoalEndCases[] = {
		{"succeeded", 0, 1},
		{"failed", 1, 2},
		{"gone without a report", 2, 2},
	};

	TEST_F(PatternFlowTest, AGoalWaitEndsAsTheAwaitedGoalDid)
	{
		for (const FGoalEndCase& Case : GoalEndCases)
		{
			GRecorded.clear();
			// Forgets what the previous round reported for member 1. An old result could otherwise
			// end the new wait before its own goal is done.
			Pattern->ResetGoalReport(1);
			FStateCode S;
			S.Label(TEXT("Begin"));
			S.Code.Native(1442);
			Label(S.Code, TEXT("MoveA"));
			S.Code.ByteConst(20).VectorConst(300.f, 0.f, 0.f).ByteConst(MOVE_CrouchWalk).EndParms();
			S.Code.Native(1410).ByteConst(0).IntConst(1);
			// Despite its name, Arrived is where the wait goes when the goal failed or
			// disappeared. Success falls through to Record(1). The name after it is the id of the
			// awaited goal and has to match the one the move goal was given.
			Label(S.Code, TEXT("Arrived"));
			Label(S.Code, TEXT("MoveA"));
			S.Code.Token(EX_True).EndParms();
			S.Record(1).Stop();
			S.Label(TEXT("Arrived")).Record(2).Stop();
			S.Install(Pattern);
			// The first run gives the goal and goes to sleep in the wait, the second must find it
			// still waiting, and the third, after the goal has ended, wakes up and records.
			appRunStateCode(Pattern, patterntest::Dt);
			ASSERT_EQ(FName(TEXT("MoveA")), GoalAt(0)) << Case.What;
			EXPECT_EQ(MOVE_CrouchWalk, Npc->GoalList->Head->MoveFlag) << "not alerted, the walk stays a walk";
			EXPECT_EQ(GOAL_MoveTo, Npc->GoalList->Head->GoalType);
			EXPECT_EQ(PatternGoalWaitLatent, Latent());
			EXPECT_TRUE(Pattern->LatentFlags & PLT_Busy);
			appRunStateCode(Pattern, patterntest::Dt);
			EXPECT_TRUE(GRecorded.empty()) << "still walking";
			// Taking the goal off the list directly sends no event, so the controller has no
			// result to report. The other two endings go through the manager as AI events, which
			// also remove the goal.
			if (Case.Ending == 2)
				Npc->GoalList->RemoveGoals(0, FName(TEXT("MoveA")), 0, 0);
			else
			{
				FAIEvent Done;
				Done.Code = Case.Ending == 0 ? AIEVENT_GoalSucceeded : AIEVENT_GoalFailed;
				Manager->SendAIEvent(Npc, Done);
			}
			ASSERT_NE(FName(TEXT("MoveA")), GoalAt(0));
			appRunStateCode(Pattern, patterntest::Dt);
			EXPECT_EQ(GRecorded, std::vector<INT>({Case.Recorded})) << Case.What;
			EXPECT_FALSE(Pattern->LatentFlags & PLT_Busy) << Case.What;
			// The wait uses the report up, setting it back to -1, so that a later wait cannot be
			// answered by it.
			EXPECT_EQ(-1, Npc->LastGoalSucceeded) << "the report was taken: " << Case.What;
			Pattern->FreeStateFrame();
		}
	}

	TEST_F(PatternFlowTest, AWaitOnACharacterWhoCannotReportSleepsAndArmsNothing)
	{
		// Three ways of having nobody who can report: member 1 with its health at 0, the
		// unoccupied slot 5, and 12, which lies past the ten slots. Health is put back to 100 for
		// the latter two, so the dead pawn plays no part in them.
		for (INT Index : {1, 5, 12})
		{
			Npc->Pawn->Health = Index == 1 ? 0 : 100;
			FStateCode S;
			S.Label(TEXT("Begin"));
			S.Code.Native(1410).ByteConst(0).IntConst(Index);
			Label(S.Code, TEXT("Arrived"));
			Label(S.Code, TEXT("MoveA"));
			S.Code.Token(EX_True).EndParms();
			S.Record(1).Stop();
			S.Install(Pattern);
			// Cleared so that a busy flag seen after the run could only have been set by this
			// wait.
			Pattern->LatentFlags = 0;
			appRunStateCode(Pattern, patterntest::Dt);
			EXPECT_EQ(PatternSleepLatent, Latent()) << Index;
			EXPECT_FALSE(Pattern->LatentFlags & PLT_Busy) << Index;
			Pattern->FreeStateFrame();
		}
	}

	TEST_F(PatternFlowTest, ClearingGoalsKeepsTheReportOnlyWhenAnIdIsGiven)
	{
		struct FCase
		{
			bool bWithId;
			bool bCulled;
		};
		for (const FCase Case : {FCase{false, false}, FCase{true, false}, FCase{false, true}})
		{
			SCOPED_TRACE(Case.bCulled ? "a culled character is left alone" : Case.bWithId ? "with an id" : "without an id");
			Npc->GoalList->RemoveGoals(0, NAME_None, 0, 0);
			// Plants an old success, so that the check at the end can tell a report that was kept,
			// 1, from one that was reset, -1.
			Npc->LastGoalSucceeded = 1;
			Npc->LastGoalName = FName(TEXT("Old"));
			UEGoal* Goal = Pattern->MakeOwnerGoal(GOAL_MoveTo, FName(TEXT("MoveB")), 20);
			ASSERT_NE(nullptr, Goal);
			Npc->AddGoal(Goal, 0);
			ASSERT_EQ(FName(TEXT("MoveB")), GoalAt(0));
			// The flag is up only for the clearing call and taken down right after, so adding the
			// goal and the next round see a character that is not culled.
			Cast<AEPawn>(Npc->Pawn)->CullFlags = Case.bCulled ? DWORD(PCF_CullWhenUnseen) : 0u;
			Pattern->ClearCharacterGoals(1, 0, Case.bWithId ? FName(TEXT("MoveB")) : FName(NAME_None), 0, 1410065408);
			Cast<AEPawn>(Npc->Pawn)->CullFlags = 0;
			// Holds in both directions: the goal must still be there for a culled character and
			// must be gone for one that is not.
			EXPECT_EQ(FName(TEXT("MoveB")) == GoalAt(0), Case.bCulled);
			// The or binds tighter than the conditional, so this reads as 1 if an id was given or
			// the character was culled, otherwise -1.
			EXPECT_EQ(Case.bWithId || Case.bCulled ? 1 : -1, Npc->LastGoalSucceeded);
		}
	}
}


namespace
{
	// The integer natives write the script's variable itself; a counter run past the ends of an int wraps.
	struct FIntOpCase
	{
		INT Native;
		INT Start;
		INT Value;
		// Below 0 means the native takes no operator byte, as with 1428, which just assigns.
		INT Op;
		INT Expected;
	};
	// Operator 0 assigns, 1 adds, 2 subtracts, and 9 subtracts as well: 5 and 3 give 3, 8, 2 and
	// 2. MAXINT plus 1 has to come out as 0x80000000, and 0x80000000 minus 1 as MAXINT, which the
	// native cannot get from signed arithmetic, where overflow is undefined in C++.
	const FIntOpCase IntOpCases[] = {
		{2270, 5, 3, 0, 3},
		{2270, 5, 3, 1, 8},
		{2270, 5, 3, 2, 2},
		{2270, 5, 3, 9, 2},
		{2270, MAXINT, 1, 1, static_cast<INT>(0x80000000u)},
		{2270, static_cast<INT>(0x80000000u), 1, 2, MAXINT},
		{1428, 5, -7, -1, -7},
	};

	TEST_F(PatternFlowTest, IntegerNativesWriteTheVariableAndWrapAtTheEnds)
	{
		ABasePattern* Counting = AddPatternNpc<ABasePattern>(50.f);
		UProperty* Counter = ABasePattern::StaticClass()->FindProperty(TEXT("ActivityCode"));
		ASSERT_NE(nullptr, Counter);
		for (const FIntOpCase& Case : IntOpCases)
		{
			Counting->ActivityCode = Case.Start;
			FStateCode S;
			S.Label(TEXT("Begin"));
			// The first parameter has to name a variable rather than a constant, because the
			// native writes back to it. The property is embedded as a 32-bit handle obtained from
			// scripttest::H, not as a raw pointer.
			S.Code.Native(Case.Native).Token(EX_InstanceVariable).Int(static_cast<INT>(scripttest::H(Counter))).IntConst(Case.Value);
			if (Case.Op >= 0) S.Code.ByteConst(Case.Op);
			S.Code.EndParms();
			S.Stop();
			S.Install(Counting);
			appRunStateCode(Counting, patterntest::Dt);
			EXPECT_EQ(Case.Expected, Counting->ActivityCode) << Case.Native << " " << Case.Start << " " << Case.Op;
			Counting->FreeStateFrame();
		}
	}
}

namespace
{
	// The alert natives: raised from state code, a pattern of the base answers it is alerted; a plain pattern never is.
	TEST_F(PatternFlowTest, StateCodeRaisesTheAlertAndAsksForIt)
	{
		struct FCase
		{
			bool bBase;
			BYTE Start;
			bool bRaise;
			INT Answer;
			BYTE Level;
		};
		// A level that already stands at 9 is kept when the alert is raised. In the last case the
		// plain pattern's level does rise but it still answers 0, so the answer depends on the
		// class and not on the level alone.
		const FCase Cases[] = {
			{true, 0, false, 0, 0},
			{true, 0, true, 1, PatternAlertedLevel},
			{true, 9, true, 1, 9},
			{false, 0, true, 0, PatternAlertedLevel},
		};
		ABasePattern* Base = AddPatternNpc<ABasePattern>(80.f);
		for (const FCase& Case : Cases)
		{
			AEPattern* P = Case.bBase ? static_cast<AEPattern*>(Base) : Pattern;
			P->AlertLevel = Case.Start;
			GRecorded.clear();
			FStateCode S;
			S.Label(TEXT("Begin"));
			if (Case.bRaise) S.Code.Native(2180).EndParms();
			// Record(IsAlerted())
			S.Code.Native(NATIVE_PatternRecord).Native(3054).EndParms().EndParms();
			S.Stop();
			S.Install(P);
			appRunStateCode(P, patterntest::Dt);
			EXPECT_EQ(GRecorded, std::vector<INT>({Case.Answer})) << Case.bBase << " " << INT(Case.Start);
			EXPECT_EQ(Case.Level, P->AlertLevel);
			// The NPC's body, and the level's music with it, hears the same through the controller.
			EXPECT_EQ(Case.Answer != 0, P->Controller->IsPatternAlerted() != 0);
			P->FreeStateFrame();
		}
	}

	TEST_F(PatternFlowTest, AWaitGoalTakesItsOneByteAsBothPostures)
	{
		FStateCode S;
		S.Label(TEXT("Begin"));
		S.Code.Native(1443);
		Label(S.Code, TEXT("Hold"));
		// A single posture byte follows the priority and is expected in both MoveFlag and
		// WaitFlag. The parameters after it are left out and take their defaults.
		S.Code.ByteConst(35).ByteConst(MOVE_StandWalk).EndParms();
		S.Stop();
		S.Install(Pattern);
		appRunStateCode(Pattern, patterntest::Dt);
		ASSERT_EQ(FName(TEXT("Hold")), GoalAt(0));
		const UEGoal* G = Npc->GoalList->Head;
		EXPECT_EQ(GOAL_Wait, G->GoalType);
		EXPECT_EQ(35, G->Priority);
		EXPECT_EQ(MOVE_StandWalk, G->MoveFlag);
		EXPECT_EQ(MOVE_StandWalk, G->WaitFlag);
		EXPECT_EQ(-1.f, G->FloatParam4) << "its sixth setting's default";
		EXPECT_EQ(Pattern->GetFName(), G->OwnerName);
	}
}

#include "core/Base/Archive.h"

namespace
{
	// The level's cleanup walk: every reference to an actor being destroyed becomes none.
	class FClearDestroyedActors : public FArchive
	{
	public:
		// The reference is passed by address, so setting it to null changes the field of the
		// object being serialized. A reference that the pattern's Serialize did not hand over
		// would stay behind and point to a destroyed actor.
		FArchive& SerializeObject(UObject*& Object) override
		{
			if (AActor* A = Cast<AActor>(Object); A && A->IsPendingDestroy()) Object = nullptr;
			return *this;
		}
	};

	// A queued behaviour keeps the actors of its event only while they live; nor does the player's slot outlive its pawn's controller.
	TEST_F(PatternFlowTest, QueuedEventsLetGoOfActorsThatAreDestroyed)
	{
		AEAIController* Other = AddNpc(500.f, 0);
		FAIEvent E;
		E.Code = 70;
		E.Subject = Other->Pawn;
		E.Other = Other;
		Pattern->QueueBehaviour(FName(TEXT("s_Look")), NAME_None, E, -1, 0);
		// Takes up the first request, so that CurrentBehaviour holds its own copy of the event,
		// and leaves it in the queue. With the request filed next, there are three copies to
		// clean: two queued and the current one.
		Pattern->NextBehaviour(1);
		Pattern->QueueBehaviour(FName(TEXT("s_Look")), NAME_None, E, -1, 1);
		Pattern->PlayerCharacter = Other;
		Pattern->GoalWaitObject = Other;
		Other->ActorFlags1 |= AF1_PendingDestroy;
		Other->Pawn->ActorFlags1 |= AF1_PendingDestroy;
		FClearDestroyedActors Cleanup;
		Pattern->Serialize(Cleanup);
		// Both actors were only marked, not destroyed. The marks come off again so that the
		// fixture's teardown finds them as ordinary living actors.
		Other->ActorFlags1 &= ~AF1_PendingDestroy;
		Other->Pawn->ActorFlags1 &= ~AF1_PendingDestroy;
		ASSERT_EQ(2, Pattern->EventQueue.Num());
		for (const FPatternBehaviour& B : Pattern->EventQueue)
		{
			EXPECT_EQ(nullptr, B.Event.Subject);
			EXPECT_EQ(nullptr, B.Event.Other);
		}
		EXPECT_EQ(nullptr, Pattern->CurrentBehaviour.Event.Subject);
		EXPECT_EQ(nullptr, Pattern->PlayerCharacter);
		EXPECT_EQ(nullptr, Pattern->GoalWaitObject);
	}
}

// An actor that records what the level's priority list is asked to hold of it.
class APatternTestListed : public AActor
{
	DECLARE_CLASS(APatternTestListed, AActor, 0, PatternTest)
	std::vector<BYTE> Priorities;
	// Records instead of passing the call on to the base, so the test sees which priorities were
	// asked for without a real priority list.
	void AddToPriorityList(BYTE NewPriority) override { Priorities.push_back(NewPriority); }
};
IMPLEMENT_CLASS(APatternTestListed)

namespace
{
	// A follower takes over its leader's queue from bytecode: the running behaviour
	// where it stands, without the leader's own states, waiting subjects listed again.
	TEST_F(PatternFlowTest, AQueueTakenFromAnotherNpcLeavesOutItsLeaderStatesAndListsWaitingSubjects)
	{
		const FName Follow(TEXT("s_Follow")), LeadOnly(TEXT("s_LeadOnly")), Search(TEXT("s_Search"));
		// Set on the follower, not on the leader: the one who takes the queue over decides which
		// states it leaves out.
		Pattern->LeaderOnlyStateA = LeadOnly;
		AEPattern* Leader = AddPatternNpc<AEPattern>(100.f);
		AEAIController* Bare = AddNpc(200.f, 0);
		APatternTestListed* Waiting = ::ConstructObject<APatternTestListed>(APatternTestListed::StaticClass(), GTransientPackage);
		APatternTestListed* Done = ::ConstructObject<APatternTestListed>(APatternTestListed::StaticClass(), GTransientPackage);
		auto Record = [](BYTE Code, FName State, AActor* Subject, DWORD Priority, DWORD Handled) {
			FPatternBehaviour B;
			B.Event.Code = Code;
			B.Event.Subject = Subject;
			B.State = State;
			B.PriorityFlags = Priority;
			B.HandledFlags = Handled;
			return B;
		};
		enum EFrom { FromLeader, FromSelf, FromNobody, FromNoPattern };
		struct FCase
		{
			const char* What;
			EFrom From;
			UBOOL bAsCurrent;
			std::vector<BYTE> Copied;
			BYTE Current;
		};
		// The leader's running behaviour 9 stands in for its queue's front entry 10, 11 is dropped
		// for its leader-only state, and 12 and 13 follow. The flag decides just whether 9 also
		// becomes the follower's current behaviour; otherwise that stays at code 0.
		const FCase Cases[] = {
			{"taken as the current one", FromLeader, 1, {9, 12, 13}, 9},
			{"taken behind the current one", FromLeader, 0, {9, 12, 13}, 0},
			{"its own pawn", FromSelf, 1, {}, 0},
			{"no pawn", FromNobody, 1, {}, 0},
			{"an NPC without a pattern", FromNoPattern, 1, {}, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// Both are reset because the refused cases expect an empty queue and code 0, which
			// leftovers from the earlier rounds would spoil.
			Pattern->EventQueue.Empty();
			Pattern->CurrentBehaviour = FPatternBehaviour();
			Waiting->Priorities.clear();
			Done->Priorities.clear();
			Leader->EventQueue.Empty();
			Leader->EventQueue.AddItem(Record(10, Follow, nullptr, 0, PHB_Handled));
			Leader->EventQueue.AddItem(Record(11, LeadOnly, Waiting, PPB_SubjectListed, 0));
			Leader->EventQueue.AddItem(Record(12, Search, Waiting, PPB_SubjectListed, 0));
			Leader->EventQueue.AddItem(Record(13, Search, Done, PPB_SubjectListed, PHB_Handled));
			Leader->CurrentBehaviour = Record(9, Follow, nullptr, 0, PHB_Handled);
			APawn* From = Case.From == FromLeader ? Leader->Controller->Pawn : Case.From == FromSelf ? Npc->Pawn : Case.From == FromNoPattern ? Bare->Pawn : nullptr;
			FStateCode S;
			S.Label(TEXT("Begin"));
			S.Code.Native(2273);
			// Null has a token of its own with nothing behind it, while an object constant is
			// followed by its 32-bit handle.
			if (From) S.Code.Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(From)));
			else S.Code.Token(EX_NoObject);
			S.Code.Token(Case.bAsCurrent ? EX_True : EX_False).EndParms();
			S.Stop();
			S.Install(Pattern);
			appRunStateCode(Pattern, patterntest::Dt);
			Pattern->FreeStateFrame();
			std::vector<BYTE> Copied;
			for (INT i = 0; i < Pattern->EventQueue.Num(); ++i) Copied.push_back(Pattern->EventQueue(i).Event.Code);
			EXPECT_EQ(Copied, Case.Copied);
			EXPECT_EQ(Pattern->CurrentBehaviour.Event.Code, Case.Current);
			// A refused takeover leaves the queue empty, so there is no first entry for the checks
			// below to look at.
			if (Case.Copied.empty()) continue;
			EXPECT_EQ(Pattern->EventQueue(0).Label, FName(TEXT("ContinueBehavior")));
			EXPECT_FALSE(Pattern->EventQueue(0).HandledFlags & PHB_Handled);
			EXPECT_EQ(Leader->EventQueue(0).Label, FName(TEXT("ContinueBehavior"))) << "the leader resumes where it stood";
			// Entries 11 and 12 share this subject, so a single 12 shows that the dropped entry
			// listed nobody. The value handed over equals the event's code. Entry 13 was already
			// handled, so its subject is not listed again.
			EXPECT_EQ(Waiting->Priorities, std::vector<BYTE>({12}));
			EXPECT_TRUE(Done->Priorities.empty());
		}
		Waiting->Destroy();
		Done->Destroy();
	}
}

namespace
{
	// The owner's shoot goal with every value given: each lands in its own field, and the
	// goal takes its place by priority behind a higher one.
	TEST_F(PatternFlowTest, AShootGoalCarriesEveryValueAndQueuesByPriority)
	{
		AActor* Aim = AddNpc(500.f, 0)->Pawn;
		FStateCode S;
		S.Label(TEXT("Begin"));
		// Given first with priority 35, so that the shoot goal with 20 has to be filed behind it
		// and is found at index 1.
		S.Code.Native(1443);
		Label(S.Code, TEXT("Hold"));
		S.Code.ByteConst(35).EndParms();
		S.Code.Native(2223);
		Label(S.Code, TEXT("Fire"));
		S.Code.ByteConst(20).Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(Aim))).ByteConst(MOVE_CrouchWalk).Token(EX_True);
		Label(S.Code, TEXT("Aim"));
		S.Code.FloatConst(1.5f).VectorConst(1.f, 2.f, 3.f).Token(EX_False).Token(EX_True).IntConst(7).Token(EX_True).EndParms();
		S.Stop();
		S.Install(Pattern);
		appRunStateCode(Pattern, patterntest::Dt);
		ASSERT_EQ(FName(TEXT("Hold")), GoalAt(0));
		ASSERT_EQ(FName(TEXT("Fire")), GoalAt(1));
		const UEGoal* G = Npc->GoalList->Head->NextGoal;
		EXPECT_EQ(GOAL_Shoot, G->GoalType);
		EXPECT_EQ(20, G->Priority);
		EXPECT_EQ(Aim, G->Target);
		EXPECT_EQ(MOVE_CrouchWalk, G->MoveFlag);
		EXPECT_EQ(MOVE_CrouchWalk, G->WaitFlag);
		EXPECT_EQ(FName(TEXT("Aim")), G->Anim);
		EXPECT_EQ(1.5f, G->FloatParam1);
		EXPECT_EQ(FVector(1.f, 2.f, 3.f), G->FocusLocation);
		// Four switches are given: true, false, true, true. Three of them show up as bits, 0x121
		// together, and the one given as false must add nothing.
		EXPECT_EQ(0x1u | 0x20u | 0x100u, G->GoalFlags);
		EXPECT_EQ(7, G->PatrolPath);
		EXPECT_EQ(Pattern->GetFName(), G->OwnerName);
	}

	// The grenade goal's defaults, and its tag given as text.
	TEST_F(PatternFlowTest, AGrenadeGoalTakesItsTagAsTextAndItsDefaults)
	{
		struct FCase
		{
			const char* What;
			const char* Tag; // none: the tag and all after it are left out
			FName Expected;
			FLOAT Setting1, Setting2;
			DWORD Flags;
		};
		// Left out, the switches come to 0x4 and 0x8. Given as false, false, true they leave 0x10
		// alone, which shows that the first two really are turned off and not merely added to.
		const FCase Cases[] = {
			{"every default", nullptr, NAME_None, 1.f, 2.f, 0x4u | 0x8u},
			{"a tag and the rest given", "Window", FName(TEXT("Window")), 0.5f, 3.f, 0x10u},
			{"an empty text is no tag", "", NAME_None, 0.5f, 3.f, 0x10u},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// Starts each round with an empty list. The rounds use the same id and priority, so an
			// earlier goal at the front could otherwise be taken for the new one.
			Npc->GoalList->Head = nullptr;
			FStateCode S;
			S.Label(TEXT("Begin"));
			S.Code.Native(1445);
			Label(S.Code, TEXT("Throw"));
			S.Code.ByteConst(40);
			if (Case.Tag)
			{
				S.Code.StringConst(Case.Tag);
				Label(S.Code, TEXT("Lob"));
				S.Code.VectorConst(0.f, 0.f, 1.f).FloatConst(0.5f).FloatConst(3.f).Token(EX_False).Token(EX_False).Token(EX_True).Token(EX_NoObject);
			}
			// Without a tag the parameters end right after the priority, and the native has to
			// fill in everything behind it. The same end marker closes the full list in the other
			// cases.
			S.Code.EndParms();
			S.Stop();
			S.Install(Pattern);
			appRunStateCode(Pattern, patterntest::Dt);
			Pattern->FreeStateFrame();
			ASSERT_EQ(FName(TEXT("Throw")), GoalAt(0));
			const UEGoal* G = Npc->GoalList->Head;
			EXPECT_EQ(GOAL_ThrowGrenade, G->GoalType);
			EXPECT_EQ(40, G->Priority);
			EXPECT_EQ(Case.Expected, G->Tag);
			EXPECT_EQ(Case.Setting1, G->FloatParam1);
			EXPECT_EQ(Case.Setting2, G->GoalTime);
			EXPECT_EQ(Case.Flags, G->GoalFlags);
		}
	}
}
