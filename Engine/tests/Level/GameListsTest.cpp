// The game's list from bytecode: each script native in a table of steps, with
// the values the list holds after each; nodes live in the list's outer and go
// as they leave it.
#include "ActorNativeTestSupport.h"
#include "engine/Level/GameLists.h"
#include "core/Object/UnObjectTable.h"

#include <vector>

using namespace nativetest;

namespace
{
	// These numbers go straight into the test's bytecode, so each must equal the number its native
	// is registered under.
	enum
	{
		NATIVE_Clear = 1317,
		NATIVE_Count = 1318,
		NATIVE_RemoveFirst = 1403,
		NATIVE_Append = 1404,
		NATIVE_RemoveValue = 1415,
		NATIVE_InsertBefore = 1422,
	};

	std::vector<DWORD> Values(const UESList& List)
	{
		std::vector<DWORD> Out;
		for (const UEListNode* N = List.Head; N; N = N->Next) Out.push_back(N->Value);
		return Out;
	}

	// Arguments are emitted in the order given. Ending exactly at the code's size shows that the
	// native read all of them and the end marker, and nothing beyond.
	void Call(UESList* List, INT Native, std::initializer_list<INT> Args)
	{
		FScriptAssembler Code;
		Code.Native(Native);
		for (INT A : Args) Code.IntConst(A);
		Code.EndParms();
		const FStepOutcome Out = StepOn(List, Code, nullptr);
		EXPECT_FALSE(Out.Halted);
		EXPECT_EQ(Out.CodeAt, Code.Size());
	}

	INT CountOf(UESList* List)
	{
		FScriptAssembler Code;
		Code.Native(NATIVE_Count).EndParms();
		// Starts at -1 so that a native which writes no result fails even when the list is empty
		// and 0 is expected.
		INT Result = -1;
		StepOn(List, Code, &Result);
		return Result;
	}

	TEST(GameLists, EachNativeLeavesTheListItsStepSays)
	{
		enginetest::StartObjectSystem();
		UESList* List = ConstructObject<UESList>(UESList::StaticClass(), GTransientPackage);
		ASSERT_NE(List, nullptr);
		UObject* Outer = List->GetOuter();
		struct FStep { const char* What; INT Native; std::initializer_list<INT> Args; std::vector<DWORD> After; };
		// The rows share one list, so each starts from the values the row before left, and their
		// order matters. InsertBefore takes the value, then the key: {6, 7} on 1, 5, 7, 7 puts 6
		// before the first 7.
		const FStep Steps[] = {
			{"an empty list's first removal does nothing", NATIVE_RemoveFirst, {}, {}},
			{"insertion into an empty list takes any key", NATIVE_InsertBefore, {5, 99}, {5}},
			{"append", NATIVE_Append, {7}, {5, 7}},
			{"append a second 7", NATIVE_Append, {7}, {5, 7, 7}},
			{"a key at the head makes the new node the head", NATIVE_InsertBefore, {1, 5}, {1, 5, 7, 7}},
			{"before a later node", NATIVE_InsertBefore, {6, 7}, {1, 5, 6, 7, 7}},
			{"a key no node holds leaves the list as it was", NATIVE_InsertBefore, {8, 42}, {1, 5, 6, 7, 7}},
			{"only the first of two equal values leaves", NATIVE_RemoveValue, {7}, {1, 5, 6, 7}},
			{"a value no node holds", NATIVE_RemoveValue, {42}, {1, 5, 6, 7}},
			{"the head leaves", NATIVE_RemoveFirst, {}, {5, 6, 7}},
			{"clear", NATIVE_Clear, {}, {}},
			{"an append after a clear gives one node", NATIVE_Append, {-1}, {0xFFFFFFFFu}},
		};
		for (const FStep& S : Steps)
		{
			Call(List, S.Native, S.Args);
			EXPECT_EQ(Values(*List), S.After) << S.What;
			EXPECT_EQ(CountOf(List), static_cast<INT>(S.After.size())) << S.What;
		}
		for (const UEListNode* N = List->Head; N; N = N->Next) EXPECT_EQ(N->GetOuter(), Outer);
		// The list's nodes go with it.
		UObject* Node = List->Head;
		// The index is saved while the node is alive. After the delete the old pointer is only
		// compared, never followed.
		const INT NodeIndex = Node->GetIndex();
		delete List;
		EXPECT_NE(UObject::GetIndexedObject(NodeIndex), Node);
	}
}
