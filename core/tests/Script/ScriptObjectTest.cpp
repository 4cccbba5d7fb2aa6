// The script machine over real objects: variables and assignments, dynamic
// arrays, calls with out parameters and return values, events, states with
// their events, labels, latent actions and the per-tick budget.
#include "ScriptTestSupport.h"
#include "core/Script/ScriptEvents.h"
#include "core/Core.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Base/Strings.h"
#include "ObjectSystemFixture.h"
#include "Script/ScriptStream.h"

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace scripttest;

class UScriptTestObject : public UObject
{
	DECLARE_CLASS(UScriptTestObject, UObject, 0, ScriptTest)
	INT Count;
	FString Title;
	TArray<INT> Numbers;
	TArray<FString> Words;
	DWORD Flags;
	INT Fixed[3];
	FString Labels[2];
	FString Tags[3];
	INT Waits;
	// Counts of the script entry points that reached this object's overrides.
	INT Invokes, Events, Lookups, StateSwitches, LabelJumps;

	void InvokeScriptFunction(FScriptFrame& Stack, void* Result, UFunction* Function) override
	{
		++Invokes;
		UObject::InvokeScriptFunction(Stack, Result, Function);
	}
	void CallScriptEvent(UFunction* Function, void* Parms) override
	{
		++Events;
		UObject::CallScriptEvent(Function, Parms);
	}
	UFunction* FindFunction(FName Name, UBOOL Global) override
	{
		++Lookups;
		return UObject::FindFunction(Name, Global);
	}
	INT GotoState(FName StateName, UBOOL ForceEvents) override
	{
		++StateSwitches;
		return UObject::GotoState(StateName, ForceEvents);
	}
	UBOOL GotoLabel(FName Label, UBOOL KeepCode, UBOOL FollowOverrides) override
	{
		++LabelJumps;
		return UObject::GotoLabel(Label, KeepCode, FollowOverrides);
	}

	void StaticConstructor()
	{
		UClass* C = GetClass();
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Waits"), CPP_PROPERTY_OFFSET(Waits), TEXT("Test"), 0);
		UIntProperty* F = appRegisterNativeProperty<UIntProperty>(C, TEXT("Fixed"), CPP_PROPERTY_OFFSET(Fixed), TEXT("Test"), 0);
		F->ElementCount = 3;
		appRegisterNativeProperty<UStrProperty>(C, TEXT("Labels"), CPP_PROPERTY_OFFSET(Labels), TEXT("Test"), 0)->ElementCount = 2;
		appRegisterNativeProperty<UStrProperty>(C, TEXT("Tags"), CPP_PROPERTY_OFFSET(Tags), TEXT("Test"), 0)->ElementCount = 3;
		appRegisterNativeProperty<UBoolProperty>(C, TEXT("bSecond"), CPP_PROPERTY_OFFSET(Flags), TEXT("Test"), 0);
		appRegisterNativeProperty<UBoolProperty>(C, TEXT("bFirst"), CPP_PROPERTY_OFFSET(Flags), TEXT("Test"), 0);
		UArrayProperty* W = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Words"), CPP_PROPERTY_OFFSET(Words), TEXT("Test"), 0);
		appRegisterNativeProperty<UStrProperty>(W, TEXT("StrElement"), 0, TEXT(""), 0);
		UArrayProperty* N = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Numbers"), CPP_PROPERTY_OFFSET(Numbers), TEXT("Test"), 0);
		appRegisterNativeProperty<UIntProperty>(N, TEXT("IntElement"), 0, TEXT(""), 0);
		appRegisterNativeProperty<UStrProperty>(C, TEXT("Title"), CPP_PROPERTY_OFFSET(Title), TEXT("Test"), 0);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Count"), CPP_PROPERTY_OFFSET(Count), TEXT("Test"), 0);
		Count = 7;
	}
};
IMPLEMENT_CLASS(UScriptTestObject)

namespace
{
	enum
	{
		NATIVE_TestSleep = 3000,
		NATIVE_TestSleepPoll = 3001,
		NATIVE_TestWideResult = 3002,
	};

	// A latent native: waits for as many ticks as the object's Waits says.
	void execTestSleep(UObject* Self, FScriptFrame& Stack, void*)
	{
		Stack.FinishParms();
		if (Self && Self->GetStateFrame()) Self->GetStateFrame()->LatentAction = NATIVE_TestSleepPoll;
	}
	void execTestSleepPoll(UObject* Self, FScriptFrame&, void* Result)
	{
		UScriptTestObject* O = static_cast<UScriptTestObject*>(Self);
		Recorded().push_back(static_cast<INT>(*static_cast<FLOAT*>(Result) * 1000.0f));
		if (--O->Waits <= 0) O->GetStateFrame()->LatentAction = 0;
	}
	// A native that is no poll and whose result is eight bytes wide, as a spawn's object result is.
	void execTestWideResult(UObject*, FScriptFrame&, void* Result)
	{
		Recorded().push_back(-1);
		if (Result) std::memset(Result, 0xAB, 8);
	}



	struct FParmSpec
	{
		const TCHAR* Name;
		enum EKind { Int, Str, Bool, Float, NameKind, Object } Kind;
		DWORD Flags;
	};

	struct ScriptObjects : public ::testing::Test
	{
		FMessageRecorder Messages;
		UClass* Class = nullptr;
		UScriptTestObject* Obj = nullptr;
		UField* SavedHash[FIELD_HASH_BUCKETS];
		FNativeHandler SavedNatives[NATIVE_FUNCTION_COUNT];
		UBOOL SavedScriptable = 0;

		void SetUp() override
		{
			coretest::StartObjectSystem();
			// The natives these tests bind sit at indices the native table also
			// names; the tests after them find the table as it was.
			std::memcpy(SavedNatives, GNativeFunctions, sizeof(SavedNatives));
			RegisterTestTokens();
			appRegisterNative(NATIVE_TestSleep, &execTestSleep);
			appRegisterLatentPoll(NATIVE_TestSleepPoll, &execTestSleepPoll);
			Recorded().clear();
			Class = UScriptTestObject::StaticClass();
			static bool LaidOut = false;
			if (!LaidOut)
			{
				FArchive Ar;
				Class->LayoutProperties(Ar, 0);
				LaidOut = true;
			}
			std::memcpy(SavedHash, Class->FuncHash, sizeof(SavedHash));
			Class->ProbeMask = 0;
			Class->IgnoreMask = ~static_cast<QWORD>(0);
			static INT Counter = 0;
			TCHAR Name[64];
			appSnprintf(Name, 64, TEXT("ScriptObj%i"), Counter++);
			Obj = static_cast<UScriptTestObject*>(UObject::ConstructObject(Class, UObject::CreatePackage(nullptr, TEXT("ScriptTestPkg")), FName(Name)));
			SavedScriptable = GIsScriptable;
			GIsScriptable = 1;
		}
		void TearDown() override
		{
			std::memcpy(Class->FuncHash, SavedHash, sizeof(SavedHash));
			std::memcpy(GNativeFunctions, SavedNatives, sizeof(SavedNatives));
			GIsScriptable = SavedScriptable;
		}

		UProperty* Prop(const TCHAR* Name) { return Class->FindProperty(Name); }

		static void Hash(UState* Owner, UField* Field)
		{
			const INT Bucket = Field->GetFName().GetIndex() & (FIELD_HASH_BUCKETS - 1);
			Field->HashNext = Owner->FuncHash[Bucket];
			Owner->FuncHash[Bucket] = Field;
		}

		// A script function in Owner with the given parameters (declaration
		// order), entered in Owner's function hash; its body comes later.
		UFunction* NewFunction(UState* Owner, const TCHAR* Name, const std::vector<FParmSpec>& Parms)
		{
			UFunction* F = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), Owner, FName(Name)));
			for (auto It = Parms.rbegin(); It != Parms.rend(); ++It)
			{
				switch (It->Kind)
				{
				case FParmSpec::Int: appRegisterNativeProperty<UIntProperty>(F, It->Name, 0, TEXT(""), It->Flags); break;
				case FParmSpec::Str: appRegisterNativeProperty<UStrProperty>(F, It->Name, 0, TEXT(""), It->Flags); break;
				case FParmSpec::Bool: appRegisterNativeProperty<UBoolProperty>(F, It->Name, 0, TEXT(""), It->Flags); break;
				case FParmSpec::Float: appRegisterNativeProperty<UFloatProperty>(F, It->Name, 0, TEXT(""), It->Flags); break;
				case FParmSpec::NameKind: appRegisterNativeProperty<UNameProperty>(F, It->Name, 0, TEXT(""), It->Flags); break;
				case FParmSpec::Object: appRegisterNativeProperty<UObjectProperty>(F, It->Name, 0, TEXT(""), It->Flags); break;
				}
			}
			FArchive Ar;
			F->LayoutProperties(Ar, 1);
			F->CountParms();
			F->Bind();
			Hash(Owner, F);
			return F;
		}
		static UProperty* Parm(UFunction* F, const TCHAR* Name) { return F->FindProperty(Name); }
		// An int property of Owner at Offset, outside Owner's chain of fields
		// (so that a test can delete it, or place it where no layout would).
		static UIntProperty* LooseInt(UStruct* Owner, INT Offset)
		{
			UIntProperty* Loose = static_cast<UIntProperty*>(UObject::ConstructObject(UIntProperty::StaticClass(), Owner, NAME_None));
			Loose->Offset = static_cast<_WORD>(Offset);
			Loose->ElementCount = 1;
			Loose->ValueSize = 4;
			return Loose;
		}
		// A member over Count.
		UIntProperty* LooseCount() { return LooseInt(Class, static_cast<INT>(reinterpret_cast<BYTE*>(&Obj->Count) - reinterpret_cast<BYTE*>(Obj))); }
		static void SetBody(UStruct* S, FScriptAssembler& A)
		{
			S->Script.Empty();
			for (BYTE B : A.Bytes) S->Script.AddItem(B);
		}
		// Runs Body as a function without parameters on the object.
		void Run(FScriptAssembler& Body)
		{
			UFunction* F = NewFunction(Class, TEXT("TestBody"), {});
			SetBody(F, Body);
			appCallScriptEvent(Obj, F, nullptr);
		}
		// The machine's first call also makes what it keeps for later calls (its
		// stack's first chunk), so a test counting what a call leaves behind
		// makes one first, whatever ran before it in the process.
		void MakeFirstCall()
		{
			FScriptAssembler Empty;
			Empty.Token(EX_Return).Token(EX_Nothing);
			Run(Empty);
		}
	};
}

TEST_F(ScriptObjects, VariableTokensSetTheRegistersAndAssignmentsWriteThrough)
{
	UFunction* F = NewFunction(Class, TEXT("Vars"), {{TEXT("ReturnValue"), FParmSpec::Int, DWORD(CPF_Parm) | CPF_ReturnParm}, {TEXT("L"), FParmSpec::Int, 0}});
	UProperty* L = Parm(F, TEXT("L"));
	UProperty* Count = Prop(TEXT("Count"));
	UProperty* Title = Prop(TEXT("Title"));
	FScriptAssembler A;
	// L = Count + 1; Count = L * 2; Title = "abc"; return default.Count + L
	A.Token(EX_Let).Token(EX_LocalVariable).Int(H(L)).Native(146).Token(EX_InstanceVariable).Int(H(Count)).Token(EX_IntOne).EndParms();
	A.Token(EX_Let).Token(EX_InstanceVariable).Int(H(Count)).Native(144).Token(EX_LocalVariable).Int(H(L)).IntConst(2).EndParms();
	A.Token(EX_Let).Token(EX_InstanceVariable).Int(H(Title)).StringConst("abc");
	A.Token(EX_Return).Native(146).Token(EX_DefaultVariable).Int(H(Count)).Token(EX_LocalVariable).Int(H(L)).EndParms();
	SetBody(F, A);
	Obj->Count = 4;
	INT Parms[4] = {0, 0, 0, 0};
	appCallScriptEvent(Obj, F, Parms);
	EXPECT_EQ(Obj->Count, 10);
	EXPECT_EQ(coretest::Narrow(*Obj->Title), "abc");
	EXPECT_EQ(Parms[F->ReturnValueOffset / 4], 7 + 5);

	// The registers name the value's home: the object for members, none for defaults.
	struct FCase { EScriptToken Token; BYTE* Addr; UObject* Holder; } Cases[] = {
		{EX_InstanceVariable, reinterpret_cast<BYTE*>(&Obj->Count), Obj},
		{EX_DefaultVariable, Class->GetDefaults() + Count->Offset, nullptr},
	};
	for (const FCase& Case : Cases)
	{
		FScriptAssembler E;
		E.Token(Case.Token).Int(H(Count));
		FScriptFrame Frame(nullptr, Obj, E.Data(), E.Size(), 0, nullptr);
		INT Value = 0;
		GPropObject = reinterpret_cast<UObject*>(&Value);
		Frame.Step(Obj, &Value);
		EXPECT_EQ(GPropAddr, Case.Addr);
		EXPECT_EQ(GPropObject, Case.Holder);
		EXPECT_EQ(GProperty, Count);
		EXPECT_EQ(Value, Case.Token == EX_InstanceVariable ? 10 : 7);
	}
}

TEST_F(ScriptObjects, BoolVariablesAndFixedArrayBounds)
{
	UProperty* Second = Prop(TEXT("bSecond"));
	UProperty* Fixed = Prop(TEXT("Fixed"));
	Obj->Flags = 1;
	Obj->Fixed[0] = 10;
	Obj->Fixed[1] = 11;
	Obj->Fixed[2] = 12;
	FScriptAssembler A;
	A.Token(EX_LetBool).Token(EX_BoolVariable).Token(EX_InstanceVariable).Int(H(Second)).Token(EX_True);
	A.Token(Record).Token(EX_BoolVariable).Token(EX_InstanceVariable).Int(H(Second)).EndParms();
	A.Token(EX_LetBool).Token(EX_BoolVariable).Token(EX_InstanceVariable).Int(H(Prop(TEXT("bFirst")))).Token(EX_False);
	for (INT Index : {1, 5, -1})
		A.Token(Record).Token(EX_ArrayElement).IntConst(Index).Token(EX_InstanceVariable).Int(H(Fixed)).EndParms();
	A.Token(EX_Let).Token(EX_ArrayElement).IntConst(2).Token(EX_InstanceVariable).Int(H(Fixed)).IntConst(99);
	A.Token(EX_Return).Token(EX_Nothing);
	Run(A);
	EXPECT_EQ(Obj->Flags, 2u);
	EXPECT_EQ(Recorded(), std::vector<INT>({1, 11, 12, 10}));
	EXPECT_TRUE(Messages.Has("Accessed array out of bounds (5/3)"));
	EXPECT_TRUE(Messages.Has("Accessed array out of bounds (-1/3)"));
	EXPECT_EQ(Obj->Fixed[2], 99);
}

TEST_F(ScriptObjects, AReferenceParameterTakesOnlyAVariableOfItsWidth)
{
	UProperty* Count = Prop(TEXT("Count"));
	enum { PRE_INCREMENT_INT = 163, PRE_INCREMENT_BYTE = 137, DIVIDE_EQUAL_VECTOR = 222 };
	struct FCase
	{
		INT Native;
		UBOOL WithFloat;
		INT Expected;
		UBOOL Refused;
	} Cases[] = {
		{PRE_INCREMENT_INT, 0, 5, 0},
		// A byte or a vector written through an int's address would land on
		// the members next to it.
		{PRE_INCREMENT_BYTE, 0, 4, 1},
		{DIVIDE_EQUAL_VECTOR, 1, 4, 1},
	};
	for (const FCase& C : Cases)
	{
		Obj->Count = 4;
		Obj->Title = TEXT("kept");
		Messages.Lines.clear();
		FScriptAssembler A;
		A.Native(C.Native).Token(EX_InstanceVariable).Int(H(Count));
		if (C.WithFloat) A.FloatConst(2.f);
		A.EndParms();
		A.Token(EX_Return).Token(EX_Nothing);
		Run(A);
		EXPECT_EQ(Obj->Count, C.Expected) << C.Native;
		EXPECT_EQ(coretest::Narrow(*Obj->Title), "kept") << C.Native;
		EXPECT_EQ(Messages.Lines.empty(), !C.Refused) << C.Native;
	}
}

TEST_F(ScriptObjects, DynamicArraysGrowOnWriteWithinTheCapAndFreeOnShrink)
{
	UProperty* Numbers = Prop(TEXT("Numbers"));
	UProperty* Words = Prop(TEXT("Words"));
	FScriptAssembler A;
	auto Elem = [&](FScriptAssembler& X, UProperty* P, INT I) -> FScriptAssembler& {
		return X.Token(EX_DynArrayElement).IntConst(I).Token(EX_InstanceVariable).Int(H(P));
	};
	Elem(A.Token(EX_Let), Numbers, 4).IntConst(44);
	Elem(A.Token(Record).Native(125), Words, 4).EndParms().EndParms(); // read past the end: empty
	Elem(A.Token(EX_Let), Numbers, 1000000).IntConst(1);
	Elem(A.Token(EX_Let), Words, 2).StringConst("two");
	A.Token(Record).Token(EX_DynArrayLength).Token(EX_InstanceVariable).Int(H(Words)).EndParms();
	// Insert 2 at index 1 of Numbers, then remove out of range, then length 0 of Words.
	A.Token(EX_DynArrayInsert).Token(EX_InstanceVariable).Int(H(Numbers)).IntConst(1).IntConst(2);
	A.Token(EX_DynArrayRemove).Token(EX_InstanceVariable).Int(H(Numbers)).IntConst(6).IntConst(3);
	A.Token(EX_DynArrayInsert).Token(EX_InstanceVariable).Int(H(Numbers)).IntConst(0).IntConst(-1);
	A.Token(EX_Let).Token(EX_DynArrayLength).Token(EX_InstanceVariable).Int(H(Words)).IntConst(0);
	A.Token(EX_Let).Token(EX_DynArrayLength).Token(EX_InstanceVariable).Int(H(Numbers)).IntConst(100000);
	A.Token(EX_Return).Token(EX_Nothing);
	Run(A);
	EXPECT_TRUE(Messages.Has("Accessed array 'Words' out of bounds (4/0)"));
	EXPECT_TRUE(Messages.Has("Accessed array 'Numbers' out of bounds (1000000/5)"));
	EXPECT_TRUE(Messages.Has("Attempt to remove elements 6 through 8 in an 7-element array"));
	EXPECT_TRUE(Messages.Has("Attempt to insert a negative number of elements"));
	EXPECT_TRUE(Messages.Has("Attempt to set the length of array 'Numbers' to 100000"));
	EXPECT_EQ(Recorded(), std::vector<INT>({0, 3}));
	// 5 elements, 2 inserted at 1, then index 6 (the old 4) removed.
	ASSERT_EQ(Obj->Numbers.Num(), 6);
	EXPECT_EQ(Obj->Numbers(0), 0);
	EXPECT_EQ(Obj->Numbers(5), 0);
	for (INT i = 0; i < 6; ++i) EXPECT_NE(Obj->Numbers(i), 44) << i;
	EXPECT_EQ(Obj->Words.Num(), 0); // the string was freed (the leak checker sees it otherwise)
}

TEST_F(ScriptObjects, AssignmentThroughNoneAndClassDefaults)
{
	UProperty* Count = Prop(TEXT("Count"));
	FScriptAssembler A;
	// None.Count = 5 (the right side still runs); Record(class'ScriptTestObject'.default.Count)
	A.Token(EX_Let).Token(EX_Context).Token(EX_NoObject).Word(5).Byte(4).Token(EX_InstanceVariable).Int(H(Count));
	A.Token(Record).IntConst(5).EndParms();
	A.Token(Record).Token(EX_ClassContext).Token(EX_ObjectConst).Int(H(Class)).Word(5).Byte(4)
		.Token(EX_InstanceVariable).Int(H(Count)).EndParms();
	A.Token(EX_Return).Token(EX_Nothing);
	Run(A);
	ASSERT_GE(Messages.Lines.size(), 2u);
	EXPECT_EQ(Messages.Lines[0], "Accessed None");
	EXPECT_EQ(Messages.Lines[1], "Attempt to assigned variable through None");
	EXPECT_EQ(Recorded(), std::vector<INT>({5, 7}));
	EXPECT_EQ(Obj->Count, 7);

	// An object that is no class names no defaults: the member reads as zero.
	Messages.Lines.clear();
	FScriptAssembler B;
	B.Token(Record).Token(EX_ClassContext).Token(EX_ObjectConst).Int(H(Obj)).Word(5).Byte(4)
		.Token(EX_InstanceVariable).Int(H(Count)).EndParms();
	B.Token(EX_Return).Token(EX_Nothing);
	Run(B);
	EXPECT_EQ(Recorded(), std::vector<INT>({5, 7, 0}));
	EXPECT_TRUE(Messages.Has("Accessed null class context"));
}

TEST_F(ScriptObjects, CallsPassOutParametersAndReturnValues)
{
	// function int Add(int A, out int B, optional string S) { B = A + 1; S = "x"; return A * 2; }
	UFunction* Add = NewFunction(Class, TEXT("Add"), {{TEXT("A"), FParmSpec::Int, CPF_Parm}, {TEXT("B"), FParmSpec::Int, DWORD(CPF_Parm) | CPF_OutParm},
		{TEXT("S"), FParmSpec::Str, DWORD(CPF_Parm) | CPF_OptionalParm}, {TEXT("ReturnValue"), FParmSpec::Int, DWORD(CPF_Parm) | CPF_ReturnParm}});
	FScriptAssembler AddBody;
	AddBody.Token(EX_Let).Token(EX_LocalVariable).Int(H(Parm(Add, TEXT("B")))).Native(146).Token(EX_LocalVariable).Int(H(Parm(Add, TEXT("A")))).Token(EX_IntOne).EndParms();
	AddBody.Token(Record).Native(125).Token(EX_LocalVariable).Int(H(Parm(Add, TEXT("S")))).EndParms().EndParms();
	AddBody.Token(EX_Let).Token(EX_LocalVariable).Int(H(Parm(Add, TEXT("S")))).StringConst("x");
	AddBody.Token(EX_Return).Native(144).Token(EX_LocalVariable).Int(H(Parm(Add, TEXT("A")))).IntConst(2).EndParms();
	SetBody(Add, AddBody);
	// function Two(out int P, out int Q) { P = 1; Q = 2; }
	UFunction* Two = NewFunction(Class, TEXT("Two"), {{TEXT("P"), FParmSpec::Int, DWORD(CPF_Parm) | CPF_OutParm}, {TEXT("Q"), FParmSpec::Int, DWORD(CPF_Parm) | CPF_OutParm}});
	FScriptAssembler TwoBody;
	TwoBody.Token(EX_Let).Token(EX_LocalVariable).Int(H(Parm(Two, TEXT("P")))).Token(EX_IntOne);
	TwoBody.Token(EX_Let).Token(EX_LocalVariable).Int(H(Parm(Two, TEXT("Q")))).IntConst(2);
	TwoBody.Token(EX_Return).Token(EX_Nothing);
	SetBody(Two, TwoBody);

	UProperty* Count = Prop(TEXT("Count"));
	UProperty* Fixed = Prop(TEXT("Fixed"));
	FScriptAssembler A;
	// Fixed[0] = Add(5, Count, "hello"); Fixed[1] = Add(9, 3) (a constant: nothing copied back)
	A.Token(EX_Let).Token(EX_ArrayElement).IntConst(0).Token(EX_InstanceVariable).Int(H(Fixed))
		.Token(EX_VirtualFunction).Int(Add->GetFName().GetIndex()).IntConst(5).Token(EX_InstanceVariable).Int(H(Count)).StringConst("hello").EndParms();
	A.Token(EX_Let).Token(EX_ArrayElement).IntConst(1).Token(EX_InstanceVariable).Int(H(Fixed))
		.Token(EX_FinalFunction).Int(H(Add)).IntConst(9).IntConst(3).EndParms();
	// Two(Fixed[2], Fixed[2]): the first parameter is copied back last and wins.
	A.Token(EX_GlobalFunction).Int(Two->GetFName().GetIndex())
		.Token(EX_ArrayElement).IntConst(2).Token(EX_InstanceVariable).Int(H(Fixed))
		.Token(EX_ArrayElement).IntConst(2).Token(EX_InstanceVariable).Int(H(Fixed)).EndParms();
	// Too many arguments, and a name the class does not have: both are skipped.
	A.Token(EX_FinalFunction).Int(H(Two)).IntConst(1).IntConst(2).IntConst(3).EndParms();
	A.Token(EX_VirtualFunction).Int(FName(TEXT("NoSuchFunction")).GetIndex()).IntConst(1).EndParms();
	A.Token(Record).IntConst(77).EndParms();
	A.Token(EX_Return).Token(EX_Nothing);
	Run(A);
	EXPECT_EQ(Obj->Fixed[0], 10);
	EXPECT_EQ(Obj->Count, 6);
	EXPECT_EQ(Obj->Fixed[1], 18);
	EXPECT_EQ(Obj->Fixed[2], 1);
	EXPECT_EQ(Recorded(), std::vector<INT>({5, 0, 77}));
	EXPECT_TRUE(Messages.Has("Too many arguments in a call of Two"));
	EXPECT_TRUE(Messages.Has("Unknown function NoSuchFunction"));
}

TEST_F(ScriptObjects, ASurplusArgumentThatJumpsBackHaltsTheCall)
{
	// function Two(out int P, out int Q) { P = 1; Q = 2; }
	UFunction* Two = NewFunction(Class, TEXT("Two"), {{TEXT("P"), FParmSpec::Int, DWORD(CPF_Parm) | CPF_OutParm}, {TEXT("Q"), FParmSpec::Int, DWORD(CPF_Parm) | CPF_OutParm}});
	FScriptAssembler TwoBody;
	TwoBody.Token(EX_Let).Token(EX_LocalVariable).Int(H(Parm(Two, TEXT("P")))).Token(EX_IntOne);
	TwoBody.Token(EX_Return).Token(EX_Nothing);
	SetBody(Two, TwoBody);
	// Two(1, 2, <jump back to the first argument>): stepped as it stands, the
	// third argument sends the call round its arguments for ever.
	FScriptAssembler A;
	A.Token(EX_FinalFunction).Int(H(Two));
	const INT First = A.Here();
	A.IntConst(1).IntConst(2).Token(EX_Jump).Word(First).EndParms();
	A.Token(Record).IntConst(77).EndParms();
	A.Token(EX_Return).Token(EX_Nothing);
	Run(A);
	EXPECT_TRUE(Messages.Has("The arguments of a call of Two never end"));
	EXPECT_EQ(Recorded(), std::vector<INT>({})) << "the halted frame runs nothing after the call";
}

TEST_F(ScriptObjects, OutParametersBeyondTheTableAreReportedNotOverrun)
{
	const INT N = SCRIPT_MAX_OUT_PARMS + 2;
	std::vector<std::u16string> Names;
	for (INT i = 0; i < N; ++i) Names.push_back(u"P" + coretest::Wide(std::to_string(i)));
	std::vector<FParmSpec> Parms;
	for (const auto& Name : Names) Parms.push_back({Name.c_str(), FParmSpec::Int, DWORD(CPF_Parm) | CPF_OutParm});
	UFunction* Many = NewFunction(Class, TEXT("Many"), Parms);
	FScriptAssembler Body;
	for (INT i = 0; i < N; ++i) Body.Token(EX_Let).Token(EX_LocalVariable).Int(H(Parm(Many, Names[i].c_str()))).IntConst(100 + i);
	Body.Token(EX_Return).Token(EX_Nothing);
	SetBody(Many, Body);
	Obj->Numbers.AddZeroed(N);
	FScriptAssembler A;
	A.Token(EX_FinalFunction).Int(H(Many));
	for (INT i = 0; i < N; ++i) A.Token(EX_DynArrayElement).IntConst(i).Token(EX_InstanceVariable).Int(H(Prop(TEXT("Numbers"))));
	A.EndParms().Token(EX_Return).Token(EX_Nothing);
	Run(A);
	for (INT i = 0; i < N; ++i) EXPECT_EQ(Obj->Numbers(i), i < SCRIPT_MAX_OUT_PARMS ? 100 + i : 0) << i;
	EXPECT_TRUE(Messages.Has("More than 32 out parameters in a call of Many"));
}

TEST_F(ScriptObjects, EventsHonourScriptingProbesAndCopyTheBlockBack)
{
	// event Spawned(string S, out int N) { local string Temp; Temp = S; S = Temp $ "!"; N = 3; }
	UFunction* Spawned = NewFunction(Class, TEXT("Spawned"), {{TEXT("S"), FParmSpec::Str, CPF_Parm}, {TEXT("N"), FParmSpec::Int, DWORD(CPF_Parm) | CPF_OutParm},
		{TEXT("Temp"), FParmSpec::Str, 0}});
	ASSERT_EQ(Spawned->GetFName().GetIndex(), SCRIPT_FIRST_PROBE);
	UProperty* S = Parm(Spawned, TEXT("S"));
	FScriptAssembler Body;
	Body.Token(EX_Let).Token(EX_LocalVariable).Int(H(Parm(Spawned, TEXT("Temp")))).Token(EX_LocalVariable).Int(H(S));
	Body.Token(EX_Let).Token(EX_LocalVariable).Int(H(S)).Native(112).Token(EX_LocalVariable).Int(H(Parm(Spawned, TEXT("Temp")))).StringConst("!").EndParms();
	Body.Token(EX_Let).Token(EX_LocalVariable).Int(H(Parm(Spawned, TEXT("N")))).IntConst(3);
	Body.Token(EX_Return).Token(EX_Nothing);
	SetBody(Spawned, Body);
	ASSERT_EQ(Spawned->ParmsSize, Parm(Spawned, TEXT("N"))->Offset + 4);

	struct FBlock { FString S; INT N; } Block;
	auto Send = [&](const char* Text) {
		Block.S = FString(coretest::Wide(Text).c_str());
		Block.N = 0;
		appCallScriptEvent(Obj, Spawned, &Block);
	};
	GIsScriptable = 0;
	Send("a");
	EXPECT_EQ(Block.N, 0);
	EXPECT_EQ(appFindScriptFunction(Obj, FName(NAME_Spawned), 0), nullptr);
	GIsScriptable = 1;
	Send("a");
	EXPECT_EQ(Block.N, 3);
	EXPECT_EQ(coretest::Narrow(*Block.S), "a!");
	// A probe whose bit is clear does not run.
	Obj->CreateStateFrame();
	Obj->GetStateFrame()->ProbeMask &= ~static_cast<QWORD>(1);
	Send("b");
	EXPECT_EQ(Block.N, 0);
	EXPECT_EQ(coretest::Narrow(*Block.S), "b");
	Obj->GetStateFrame()->ProbeMask = ~static_cast<QWORD>(0);
	Send("c");
	EXPECT_EQ(Block.N, 3);
	Obj->FreeStateFrame();
	Block.S.Empty();
}

namespace
{
	// A state of the test class with optional BeginState/EndState recorders.
	struct FStateBuilder
	{
		static UState* Make(ScriptObjects& T, const TCHAR* Name, INT BeginMark, INT EndMark)
		{
			UState* S = static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), T.Class, FName(Name)));
			S->ProbeMask = (static_cast<QWORD>(1) << (INT(NAME_BeginState) - SCRIPT_FIRST_PROBE)) | (static_cast<QWORD>(1) << (INT(NAME_EndState) - SCRIPT_FIRST_PROBE));
			S->IgnoreMask = ~static_cast<QWORD>(0);
			S->SuperField = T.Class;
			ScriptObjects::Hash(T.Class, S);
			auto Recorder = [&](const TCHAR* Event, INT Mark) {
				if (!Mark) return;
				UFunction* F = T.NewFunction(S, Event, {});
				FScriptAssembler A;
				A.Token(Record).IntConst(Mark).EndParms().Token(EX_Return).Token(EX_Nothing);
				ScriptObjects::SetBody(F, A);
			};
			Recorder(TEXT("BeginState"), BeginMark);
			Recorder(TEXT("EndState"), EndMark);
			return S;
		}
	};
}

TEST_F(ScriptObjects, StateChangesSendEndStateThenBeginState)
{
	UState* A = FStateBuilder::Make(*this, TEXT("StateA"), 1, 2);
	UState* B = FStateBuilder::Make(*this, TEXT("StateB"), 3, 0);
	EXPECT_EQ(appGotoState(Obj, FName(TEXT("StateA"))), 0); // no state frame yet
	Obj->CreateStateFrame();
	FStateFrame* State = Obj->GetStateFrame();
	EXPECT_EQ(appGetStateName(Obj), Class->GetFName());
	EXPECT_EQ(appGotoState(Obj, FName(TEXT("StateA"))), 1);
	EXPECT_EQ(State->StateNode, A);
	EXPECT_EQ(appGotoState(Obj, FName(TEXT("StateB"))), 1);
	EXPECT_EQ(State->StateNode, B);
	EXPECT_EQ(appGotoState(Obj, FName(TEXT("StateB"))), 1); // same state, no force: no events
	EXPECT_EQ(Recorded(), std::vector<INT>({1, 2, 3}));
	// A state the class does not have changes nothing, not even the latent action.
	State->LatentAction = 5;
	EXPECT_EQ(appGotoState(Obj, FName(TEXT("NoSuchState"))), 0);
	EXPECT_EQ(State->StateNode, B);
	EXPECT_EQ(State->LatentAction, 5);
	// Through the native, the same switch is reported.
	FScriptAssembler G;
	G.Native(113).NameConst(FName(TEXT("NoSuchState")).GetIndex()).EndParms();
	G.Native(113).Token(EX_NameConst).Int(NAME_None).EndParms();
	G.Token(Record).Native(281).NameConst(Class->GetFName().GetIndex()).EndParms().EndParms();
	G.Token(EX_Return).Token(EX_Nothing);
	Run(G);
	EXPECT_TRUE(Messages.Has("GotoState (NoSuchState None): State not found"));
	EXPECT_EQ(State->StateNode, static_cast<UState*>(Class));
	EXPECT_EQ(State->LatentAction, 0);
	EXPECT_EQ(Recorded().back(), 1);
	Obj->FreeStateFrame();
}

TEST_F(ScriptObjects, EndStateThatSwitchesStateInterruptsTheOuterSwitch)
{
	FStateBuilder::Make(*this, TEXT("StateC"), 0, 0);
	UState* D = FStateBuilder::Make(*this, TEXT("StateD"), 0, 0);
	UState* E = FStateBuilder::Make(*this, TEXT("StateE"), 0, 0);
	UState* C = appFindState(Obj, FName(TEXT("StateC")));
	UFunction* End = NewFunction(C, TEXT("EndState"), {});
	FScriptAssembler A;
	A.Native(113).NameConst(E->GetFName().GetIndex()).EndParms().Token(EX_Return).Token(EX_Nothing);
	SetBody(End, A);
	Obj->CreateStateFrame();
	ASSERT_EQ(appGotoState(Obj, FName(TEXT("StateC"))), 1);
	EXPECT_EQ(appGotoState(Obj, D->GetFName()), 2);
	EXPECT_EQ(Obj->GetStateFrame()->StateNode, E);
	Obj->FreeStateFrame();
}

TEST_F(ScriptObjects, StateCodeRunsFromLabelsAndWaitsOnLatentActions)
{
	UState* S = FStateBuilder::Make(*this, TEXT("Waiting"), 0, 0);
	FScriptAssembler Code;
	// Begin: Record(1); Sleep; Record(2); goto 'Again'; Again: Record(3); stop
	Code.Token(Record).IntConst(1).EndParms();
	Code.Native(NATIVE_TestSleep).EndParms();
	Code.Token(Record).IntConst(2).EndParms();
	Code.Token(EX_GotoLabel).NameConst(FName(TEXT("Again")).GetIndex());
	const INT Again = Code.Here();
	Code.Token(Record).IntConst(3).EndParms();
	Code.Token(EX_Stop);
	Code.Token(EX_LabelTable);
	S->LabelTableOffset = static_cast<_WORD>(Code.Here());
	Code.Int(NAME_Begin).Int(0).Int(FName(TEXT("Again")).GetIndex()).Int(Again).Int(NAME_None).Int(0);
	SetBody(S, Code);
	Obj->CreateStateFrame();
	Obj->Waits = 2;
	FScriptAssembler G;
	G.Native(113).NameConst(S->GetFName().GetIndex()).EndParms().Token(EX_Return).Token(EX_Nothing);
	Run(G);
	ASSERT_NE(Obj->GetStateFrame()->Code, nullptr);
	appRunStateCode(Obj, 0.5f);
	EXPECT_EQ(Recorded(), std::vector<INT>({1}));
	EXPECT_EQ(Obj->GetStateFrame()->LatentAction, NATIVE_TestSleepPoll);
	appRunStateCode(Obj, 0.25f);
	EXPECT_EQ(Recorded(), std::vector<INT>({1, 250}));
	appRunStateCode(Obj, 0.125f);
	EXPECT_EQ(Recorded(), std::vector<INT>({1, 250, 125, 2, 3}));
	EXPECT_EQ(Obj->GetStateFrame()->Code, nullptr);
	// A label that does not exist stops the code and says so.
	EXPECT_FALSE(appGotoLabel(Obj, FName(TEXT("Missing"))));
	EXPECT_TRUE(appGotoLabel(Obj, FName(NAME_Begin)));
	FScriptAssembler L;
	L.Token(EX_GotoLabel).NameConst(FName(TEXT("Missing")).GetIndex()).Token(EX_Return).Token(EX_Nothing);
	Run(L);
	EXPECT_TRUE(Messages.Has("GotoLabel (Missing): Label not found"));
	EXPECT_EQ(Obj->GetStateFrame()->Code, nullptr);
	Obj->FreeStateFrame();
}

// A wait on a native that is no latent poll (set by a faulty native, or
// before the load refused it) is dropped: the runner never calls it with the
// tick's 4-byte time as its result, and the code goes on.
TEST_F(ScriptObjects, StateCodeWaitsOnlyOnLatentPolls)
{
	appRegisterNative(NATIVE_TestWideResult, &execTestWideResult);
	UState* S = FStateBuilder::Make(*this, TEXT("WaitingWrongly"), 0, 0);
	FScriptAssembler Code;
	Code.Token(Record).IntConst(1).EndParms();
	Code.Token(EX_Stop);
	S->LabelTableOffset = static_cast<_WORD>(Code.Here());
	Code.Int(NAME_Begin).Int(0).Int(NAME_None).Int(0);
	SetBody(S, Code);
	for (const INT Latent : {static_cast<INT>(NATIVE_TestWideResult), 278, static_cast<INT>(NATIVE_FUNCTION_COUNT), -3})
	{
		SCOPED_TRACE(Latent);
		Recorded().clear();
		Obj->CreateStateFrame();
		ASSERT_EQ(appGotoState(Obj, S->GetFName()), 1);
		ASSERT_TRUE(appGotoLabel(Obj, FName(NAME_Begin)));
		Obj->GetStateFrame()->LatentAction = Latent;
		appRunStateCode(Obj, 0.5f);
		EXPECT_EQ(Recorded(), std::vector<INT>({1}));
		EXPECT_EQ(Obj->GetStateFrame()->LatentAction, 0);
		Obj->FreeStateFrame();
	}
}

TEST_F(ScriptObjects, StateCodeThatNeverWaitsIsStoppedByTheBudget)
{
	UState* S = FStateBuilder::Make(*this, TEXT("Spinning"), 0, 0);
	FScriptAssembler Code;
	Code.Token(EX_Jump).Word(0);
	S->LabelTableOffset = static_cast<_WORD>(Code.Here());
	Code.Int(NAME_Begin).Int(0).Int(NAME_None).Int(0);
	SetBody(S, Code);
	Obj->CreateStateFrame();
	ASSERT_EQ(appGotoState(Obj, S->GetFName()), 1);
	ASSERT_TRUE(appGotoLabel(Obj, FName(NAME_Begin)));
	appRunStateCode(Obj, 0.1f);
	EXPECT_EQ(Obj->GetStateFrame()->Code, nullptr);
	EXPECT_TRUE(Messages.Has("Runaway loop detected (over 1000000 statements)"));
	Obj->FreeStateFrame();
}

TEST_F(ScriptObjects, ProbeControlsFollowTheMasks)
{
	UState* S = FStateBuilder::Make(*this, TEXT("Probing"), 0, 0);
	const INT Timer = 308, Trigger = 306;
	S->ProbeMask = static_cast<QWORD>(1) << (Timer - SCRIPT_FIRST_PROBE);
	Obj->CreateStateFrame();
	ASSERT_EQ(appGotoState(Obj, S->GetFName()), 1);
	FStateFrame* State = Obj->GetStateFrame();
	EXPECT_TRUE(appIsProbing(Obj, FName(static_cast<EName>(Timer))));
	EXPECT_FALSE(appIsProbing(Obj, FName(static_cast<EName>(Trigger))));
	FScriptAssembler A;
	A.Native(118).NameConst(Timer).EndParms();
	A.Native(117).NameConst(Trigger).EndParms(); // neither the class nor the state has it
	A.Native(118).NameConst(NAME_Begin).EndParms();
	A.Token(EX_Return).Token(EX_Nothing);
	Run(A);
	EXPECT_FALSE(appIsProbing(Obj, FName(static_cast<EName>(Timer))));
	EXPECT_FALSE(appIsProbing(Obj, FName(static_cast<EName>(Trigger))));
	EXPECT_TRUE(Messages.Has("Enable: 'Begin' is not a probe function"));
	FScriptAssembler B;
	B.Native(117).NameConst(Timer).EndParms().Token(EX_Return).Token(EX_Nothing);
	Run(B);
	EXPECT_TRUE(State->ProbeMask & (static_cast<QWORD>(1) << (Timer - SCRIPT_FIRST_PROBE)));
	Obj->FreeStateFrame();
}

TEST_F(ScriptObjects, SingularFunctionsDoNotReenterAndStateCodeStopsAfterTooManyChanges)
{
	UFunction* Once = NewFunction(Class, TEXT("Once"), {});
	Once->FunctionFlags |= FUNC_Singular;
	FScriptAssembler Body;
	Body.Token(Record).IntConst(1).EndParms().Token(EX_FinalFunction).Int(H(Once)).EndParms().Token(EX_Return).Token(EX_Nothing);
	SetBody(Once, Body);
	appCallScriptEvent(Obj, Once, nullptr);
	EXPECT_EQ(Recorded(), std::vector<INT>({1}));
	EXPECT_FALSE(Obj->GetFlags() & OF_InSingularFunc);

	// Two states whose code switches to the other one for ever.
	Recorded().clear();
	UState* X = FStateBuilder::Make(*this, TEXT("PingState"), 0, 0);
	UState* Y = FStateBuilder::Make(*this, TEXT("PongState"), 0, 0);
	for (auto [From, To, Mark] : {std::tuple{X, Y, 1}, std::tuple{Y, X, 2}})
	{
		FScriptAssembler Code;
		Code.Token(Record).IntConst(Mark).EndParms();
		Code.Native(113).NameConst(To->GetFName().GetIndex()).EndParms();
		Code.Token(EX_Stop);
		From->LabelTableOffset = static_cast<_WORD>(Code.Here());
		Code.Int(NAME_Begin).Int(0).Int(NAME_None).Int(0);
		SetBody(From, Code);
	}
	Obj->CreateStateFrame();
	ASSERT_EQ(appGotoState(Obj, X->GetFName()), 1);
	ASSERT_TRUE(appGotoLabel(Obj, FName(NAME_Begin)));
	appRunStateCode(Obj, 0.1f);
	EXPECT_EQ(Recorded(), std::vector<INT>({1, 2, 1, 2, 1}));
	EXPECT_NE(Obj->GetStateFrame()->Code, nullptr);
	Obj->FreeStateFrame();
}

TEST_F(ScriptObjects, NativeCodeCallsFunctionsThroughParameterRecords)
{
	// function string Describe(int A, bool B, float F, name N, object O, string S, out int Out)
	//   { Out = A + 1; Record(B); Record(O == self); return S $ "!"; }
	UFunction* Describe = NewFunction(Class, TEXT("Describe"), {{TEXT("A"), FParmSpec::Int, CPF_Parm}, {TEXT("B"), FParmSpec::Bool, CPF_Parm},
		{TEXT("F"), FParmSpec::Float, CPF_Parm}, {TEXT("N"), FParmSpec::NameKind, CPF_Parm}, {TEXT("O"), FParmSpec::Object, CPF_Parm},
		{TEXT("S"), FParmSpec::Str, CPF_Parm}, {TEXT("Out"), FParmSpec::Int, DWORD(CPF_Parm) | CPF_OutParm},
		{TEXT("ReturnValue"), FParmSpec::Str, DWORD(CPF_Parm) | CPF_ReturnParm}});
	FScriptAssembler Body;
	Body.Token(EX_Let).Token(EX_LocalVariable).Int(H(Parm(Describe, TEXT("Out")))).Native(146).Token(EX_LocalVariable).Int(H(Parm(Describe, TEXT("A")))).Token(EX_IntOne).EndParms();
	Body.Token(Record).Token(EX_BoolVariable).Token(EX_LocalVariable).Int(H(Parm(Describe, TEXT("B")))).EndParms();
	Body.Token(Record).Native(114).Token(EX_LocalVariable).Int(H(Parm(Describe, TEXT("O")))).Token(EX_Self).EndParms().EndParms();
	Body.Token(EX_Return).Native(112).Token(EX_LocalVariable).Int(H(Parm(Describe, TEXT("S")))).StringConst("!").EndParms();
	SetBody(Describe, Body);

	FScriptParms Parms(Describe);
	ASSERT_EQ(Parms.GetSize(), Describe->ParmsSize);
	EXPECT_TRUE(Parms.SetInt(TEXT("A"), 41));
	EXPECT_TRUE(Parms.SetBool(TEXT("B"), 1));
	EXPECT_TRUE(Parms.SetFloat(TEXT("F"), 2.5f));
	EXPECT_TRUE(Parms.SetName(TEXT("N"), FName(NAME_Begin)));
	EXPECT_TRUE(Parms.SetObject(TEXT("O"), Obj));
	EXPECT_TRUE(Parms.SetString(TEXT("S"), TEXT("hi")));
	// Unknown names and other kinds are refused and change nothing.
	EXPECT_FALSE(Parms.SetInt(TEXT("S"), 5));
	EXPECT_FALSE(Parms.SetString(TEXT("NoSuchParm"), TEXT("x")));
	EXPECT_FALSE(Parms.SetInt(TEXT("Temp"), 5));
	EXPECT_TRUE(appCallFunction(Obj, Describe, &Parms));
	EXPECT_EQ(Parms.GetInt(TEXT("Out")), 42);
	EXPECT_EQ(coretest::Narrow(*Parms.GetString(TEXT("ReturnValue"))), "hi!");
	EXPECT_EQ(Parms.GetFloat(TEXT("F")), 2.5f);
	EXPECT_EQ(Parms.GetName(TEXT("N")), FName(NAME_Begin));
	EXPECT_EQ(Parms.GetInt(TEXT("ReturnValue")), 0); // a string is no int
	EXPECT_EQ(Recorded(), std::vector<INT>({1, 1}));

	// A record made for another function never reaches this one.
	UFunction* Other = NewFunction(Class, TEXT("OtherFunction"), {{TEXT("A"), FParmSpec::Int, CPF_Parm}});
	FScriptParms Wrong(Other);
	EXPECT_FALSE(appCallFunction(Obj, Describe, &Wrong));
	EXPECT_EQ(Recorded().size(), 2u);

	// Events by name: found in the current state first; nothing found answers 0.
	UFunction* Ping = NewFunction(Class, TEXT("PingEvent"), {});
	FScriptAssembler PingBody;
	PingBody.Token(Record).IntConst(7).EndParms().Token(EX_Return).Token(EX_Nothing);
	SetBody(Ping, PingBody);
	EXPECT_TRUE(appProcessEvent(Obj, FName(TEXT("PingEvent")), nullptr));
	EXPECT_FALSE(appProcessEvent(Obj, FName(TEXT("NoSuchEvent")), nullptr));
	GIsScriptable = 0;
	EXPECT_FALSE(appProcessEvent(Obj, FName(TEXT("PingEvent")), nullptr));
	GIsScriptable = 1;
	EXPECT_EQ(Recorded(), std::vector<INT>({1, 1, 7}));
}

TEST_F(ScriptObjects, StructMembersAndStructComparisons)
{
	// struct Pair { int X; string S; }; function Body() { local Pair P1, P2; ... }
	UStruct* Pair = static_cast<UStruct*>(UObject::ConstructObject(UStruct::StaticClass(), UObject::CreatePackage(nullptr, TEXT("ScriptTestPkg")), FName(TEXT("ScriptPair"))));
	appRegisterNativeProperty<UStrProperty>(Pair, TEXT("S"), 0, TEXT(""), 0);
	appRegisterNativeProperty<UIntProperty>(Pair, TEXT("X"), 0, TEXT(""), 0);
	FArchive Ar;
	Pair->LayoutProperties(Ar, 1);
	UFunction* F = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), Class, FName(TEXT("StructBody"))));
	for (const TCHAR* Name : {TEXT("P2"), TEXT("P1")})
		appRegisterNativeProperty<UStructProperty>(F, Name, 0, TEXT(""), 0)->Struct = Pair;
	F->LayoutProperties(Ar, 1);
	F->Bind();
	UProperty* X = Pair->FindProperty(TEXT("X"));
	UProperty* S = Pair->FindProperty(TEXT("S"));
	UProperty* P1 = F->FindProperty(TEXT("P1"));
	UProperty* P2 = F->FindProperty(TEXT("P2"));
	ASSERT_TRUE(X && S && P1 && P2);
	ASSERT_NE(P1->Offset, P2->Offset);
	auto Member = [&](FScriptAssembler& A, UProperty* M, UProperty* Local) -> FScriptAssembler& {
		return A.Token(EX_StructMember).Int(H(M)).Token(EX_LocalVariable).Int(H(Local));
	};
	auto Compare = [&](FScriptAssembler& A, EScriptToken Token) {
		A.Token(Record).Token(Token).Int(H(Pair)).Token(EX_LocalVariable).Int(H(P1)).Token(EX_LocalVariable).Int(H(P2)).EndParms();
	};
	FScriptAssembler A;
	Member(A.Token(EX_Let), X, P1).IntConst(5);
	Member(A.Token(EX_Let), S, P1).StringConst("ab");
	Member(A.Token(EX_Let), X, P2).IntConst(5);
	Member(A.Token(EX_Let), S, P2).StringConst("ab");
	Member(A.Token(Record), X, P1).EndParms();
	Member(A.Token(Record).Native(125), S, P2).EndParms().EndParms();
	Compare(A, EX_StructCmpEq);
	Compare(A, EX_StructCmpNe);
	Member(A.Token(EX_Let), X, P2).IntConst(6);
	Compare(A, EX_StructCmpEq);
	Compare(A, EX_StructCmpNe);
	// A member of a structure that is not the member's owner halts the code.
	A.Token(Record).Token(EX_StructMember).Int(H(Prop(TEXT("Count")))).Token(EX_LocalVariable).Int(H(P1)).EndParms();
	A.Token(Record).IntConst(99).EndParms();
	A.Token(EX_Return).Token(EX_Nothing);
	SetBody(F, A);
	appCallScriptEvent(Obj, F, nullptr);
	EXPECT_EQ(Recorded(), std::vector<INT>({5, 2, 1, 0, 0, 1, 0})); // the halted member reads as zero; 99 never runs
	EXPECT_TRUE(Messages.Has("Struct member Count outside its structure"));
}

TEST_F(ScriptObjects, AutoStatesAndLabelsThroughOverriddenParents)
{
	UState* Plain = FStateBuilder::Make(*this, TEXT("PlainState"), 0, 0);
	UState* Automatic = FStateBuilder::Make(*this, TEXT("AutoState"), 11, 0);
	Automatic->StateFlags |= SCRIPT_STATE_Auto;
	// The automatic state is found among the class's own fields.
	UField* SavedChildren = Class->Children;
	Automatic->Next = Class->Children;
	Class->Children = Automatic;
	FScriptAssembler AutoCode;
	AutoCode.Token(Record).IntConst(12).EndParms().Token(EX_Stop);
	Automatic->LabelTableOffset = static_cast<_WORD>(AutoCode.Here());
	AutoCode.Int(NAME_Begin).Int(0).Int(NAME_None).Int(0);
	SetBody(Automatic, AutoCode);
	Obj->CreateStateFrame();
	FStateFrame* State = Obj->GetStateFrame();
	// "Auto" finds the automatic state and enters it under its own name.
	EXPECT_EQ(appGotoState(Obj, FName(NAME_Auto)), 1);
	EXPECT_EQ(State->StateNode, Automatic);
	EXPECT_EQ(appGetStateName(Obj), Automatic->GetFName());
	// From script, "Auto" in a state only restarts the current state's code.
	ASSERT_EQ(appGotoState(Obj, Plain->GetFName()), 1);
	FScriptAssembler ToAuto;
	ToAuto.Native(113).NameConst(NAME_Auto).EndParms().Token(EX_Return).Token(EX_Nothing);
	Run(ToAuto);
	EXPECT_EQ(State->StateNode, Plain);
	// In no state, the same call enters the automatic state and runs its code.
	ASSERT_EQ(appGotoState(Obj, FName(NAME_None)), 0);
	Recorded().clear();
	Run(ToAuto);
	EXPECT_EQ(State->StateNode, Automatic);
	appRunStateCode(Obj, 0.1f);
	EXPECT_EQ(Recorded(), std::vector<INT>({11, 12}));

	// A child state whose parent (from another class) is overridden in this class:
	// following overrides finds the override's label, otherwise the parent's own.
	UState* Original = static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), UObject::CreatePackage(nullptr, TEXT("ScriptParentPkg")), FName(TEXT("ParentState"))));
	Original->SuperField = Class;
	UState* Override = FStateBuilder::Make(*this, TEXT("ParentState"), 0, 0);
	UState* Child = FStateBuilder::Make(*this, TEXT("ChildState"), 0, 0);
	Child->SuperField = Original;
	for (auto [Owner, Mark] : {std::tuple{static_cast<UState*>(Original), 21}, std::tuple{Override, 22}})
	{
		FScriptAssembler Code;
		Code.Token(Record).IntConst(Mark).EndParms().Token(EX_Stop);
		Owner->LabelTableOffset = static_cast<_WORD>(Code.Here());
		Code.Int(FName(TEXT("Shared")).GetIndex()).Int(0).Int(NAME_None).Int(0);
		SetBody(Owner, Code);
	}
	ASSERT_EQ(appGotoState(Obj, Child->GetFName()), 1);
	for (auto [Follow, Mark] : {std::tuple{0, 21}, std::tuple{1, 22}})
	{
		Recorded().clear();
		ASSERT_TRUE(appGotoLabel(Obj, FName(TEXT("Shared")), 0, Follow)) << Follow;
		appRunStateCode(Obj, 0.1f);
		EXPECT_EQ(Recorded(), std::vector<INT>({Mark})) << Follow;
	}
	Obj->FreeStateFrame();
	Class->Children = SavedChildren;
}

TEST_F(ScriptObjects, ContextOnAClassWithoutDefaultsSkipsItsMember)
{
	UProperty* Count = Prop(TEXT("Count"));
	const DWORD SavedFlags = Class->ClassFlags;
	Class->ClassFlags |= CLASS_NoDefaults;
	FScriptAssembler A;
	// Record(class'ScriptTestObject'.default.Count + 1): the member reads as zero.
	A.Token(Record).Native(146).Token(EX_ClassContext).Token(EX_ObjectConst).Int(H(Class)).Word(5).Byte(4)
		.Token(EX_InstanceVariable).Int(H(Count)).Token(EX_IntOne).EndParms().EndParms();
	A.Token(Record).IntConst(3).EndParms();
	A.Token(EX_Return).Token(EX_Nothing);
	Run(A);
	Class->ClassFlags = SavedFlags;
	EXPECT_EQ(Recorded(), std::vector<INT>({1, 3}));
	EXPECT_TRUE(Messages.Has("Accessed null class context"));
}

TEST_F(ScriptObjects, ScriptEntryPointsGoThroughTheObjectsVirtuals)
{
	UState* S = FStateBuilder::Make(*this, TEXT("RoutedState"), 31, 0);
	UFunction* Callee = NewFunction(Class, TEXT("Callee"), {});
	FScriptAssembler CalleeBody;
	CalleeBody.Token(Record).IntConst(30).EndParms().Token(EX_Return).Token(EX_Nothing);
	SetBody(Callee, CalleeBody);
	Obj->CreateStateFrame();
	Obj->Invokes = Obj->Events = Obj->Lookups = Obj->StateSwitches = Obj->LabelJumps = 0;
	FScriptAssembler A;
	// Callee(); Callee() by object; GotoState('RoutedState') (BeginState is an event)
	A.Token(EX_VirtualFunction).Int(Callee->GetFName().GetIndex()).EndParms();
	A.Token(EX_FinalFunction).Int(H(Callee)).EndParms();
	A.Native(113).NameConst(S->GetFName().GetIndex()).EndParms();
	A.Token(EX_Return).Token(EX_Nothing);
	UFunction* F = NewFunction(Class, TEXT("RoutedBody"), {});
	SetBody(F, A);
	FScriptParms None(F);
	ASSERT_TRUE(appCallFunction(Obj, F, &None));
	EXPECT_EQ(Recorded(), std::vector<INT>({30, 30, 31}));
	EXPECT_EQ(Obj->Invokes, 2);
	EXPECT_EQ(Obj->Events, 2); // the body itself and BeginState
	EXPECT_GE(Obj->Lookups, 2); // Callee and BeginState
	EXPECT_EQ(Obj->StateSwitches, 1);
	EXPECT_EQ(Obj->LabelJumps, 1);
	EXPECT_EQ(Obj->GetStateFrame()->StateNode, S);
	Obj->FreeStateFrame();
}

namespace
{
	// Counts the blocks alive that were allocated while installed as GMalloc.
	class FLiveBlockCounter : public FMallocAnsi
	{
	public:
		FLiveBlockCounter() : Previous(GMalloc) { GMalloc = this; }
		~FLiveBlockCounter() override { GMalloc = Previous; }
		void* Malloc(SIZE_T Size, const TCHAR* Tag) override
		{
			void* P = FMallocAnsi::Malloc(Size, Tag);
			if (P) ++Live;
			return P;
		}
		void* Realloc(void* Ptr, SIZE_T Size, const TCHAR* Tag) override
		{
			if (Ptr && !Size) --Live;
			return FMallocAnsi::Realloc(Ptr, Size, Tag);
		}
		void Free(void* Ptr) override
		{
			if (Ptr) --Live;
			FMallocAnsi::Free(Ptr);
		}
		INT Live = 0;

	private:
		FMalloc* Previous;
	};
}

TEST_F(ScriptObjects, StatementValuesThatOwnMemoryAreFreed)
{
	// function string Text() { return Title $ "?"; }
	UFunction* Text = NewFunction(Class, TEXT("TextValue"), {{TEXT("ReturnValue"), FParmSpec::Str, DWORD(CPF_Parm) | CPF_ReturnParm}});
	FScriptAssembler TextBody;
	TextBody.Token(EX_Return).Native(112).Token(EX_InstanceVariable).Int(H(Prop(TEXT("Title")))).StringConst("?").EndParms();
	SetBody(Text, TextBody);
	Obj->Title = FString(TEXT("a title long enough to allocate"));
	Obj->Words.Empty();
	Obj->Words.AddItem(FString(TEXT("one")));
	FScriptAssembler A;
	// Each statement's value is thrown away; an int between strings must not
	// leave a value that the next string is written over.
	A.IntConst(5);
	A.StringConst("a constant string");
	A.IntConst(6);
	A.Native(112).StringConst("left ").StringConst("right").EndParms();
	A.Token(EX_InstanceVariable).Int(H(Prop(TEXT("Title"))));
	A.Token(EX_InstanceVariable).Int(H(Prop(TEXT("Words"))));
	A.Token(EX_FinalFunction).Int(H(Text)).EndParms();
	A.Token(EX_Case).Word(0).StringConst("a label fallen into"); // a case reached without its switch
	A.Token(Record).Native(125).Token(EX_FinalFunction).Int(H(Text)).EndParms().EndParms().EndParms();
	A.Token(EX_Return).Token(EX_Nothing);
	UFunction* F = NewFunction(Class, TEXT("Discarding"), {});
	SetBody(F, A);
	Recorded().reserve(16);
	MakeFirstCall();
	INT Live = 0;
	{
		FLiveBlockCounter Counter;
		appCallScriptEvent(Obj, F, nullptr);
		Live = Counter.Live;
	}
	EXPECT_EQ(Live, 0);
	EXPECT_EQ(Recorded(), std::vector<INT>({32}));
	EXPECT_TRUE(Messages.Lines.empty());
	Obj->Words.Empty();
	Obj->Title.Empty();
}

TEST_F(ScriptObjects, ValuesWiderThanTheirScratchAreRefused)
{
	// struct Small { int X; }; a function with a local "int Wide[300]" (1200 bytes,
	// wider than any statement scratch) that bytecode uses where a value is kept.
	UStruct* Small = static_cast<UStruct*>(UObject::ConstructObject(UStruct::StaticClass(), UObject::CreatePackage(nullptr, TEXT("ScriptTestPkg")), FName(TEXT("ScriptSmall"))));
	appRegisterNativeProperty<UIntProperty>(Small, TEXT("X"), 0, TEXT(""), 0);
	FArchive Ar;
	Small->LayoutProperties(Ar, 1);
	UProperty* X = Small->FindProperty(TEXT("X"));
	UFunction* F = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), Class, FName(TEXT("WideBody"))));
	appRegisterNativeProperty<UIntProperty>(F, TEXT("Wide"), 0, TEXT(""), 0)->ElementCount = 300;
	F->LayoutProperties(Ar, 1);
	F->Bind();
	UProperty* Wide = F->FindProperty(TEXT("Wide"));
	ASSERT_TRUE(X && Wide);
	ASSERT_EQ(Wide->GetSize(), 1200);
	auto WideValue = [&](FScriptAssembler& A) -> FScriptAssembler& { return A.Token(EX_LocalVariable).Int(H(Wide)); };
	struct FCase
	{
		const char* Where;
		std::function<void(FScriptAssembler&)> Write;
	} Cases[] = {
		{"statement", [&](FScriptAssembler& A) { WideValue(A); }},
		{"switch", [&](FScriptAssembler& A) { WideValue(A.Token(EX_Switch).Byte(4)).Token(EX_Case).Word(0xFFFF); }},
		{"case label", [&](FScriptAssembler& A) { WideValue(A.Token(EX_Case).Word(0)); }},
		{"struct member", [&](FScriptAssembler& A) { WideValue(A.Token(EX_StructMember).Int(H(X))); }},
		{"struct comparison", [&](FScriptAssembler& A) { WideValue(WideValue(A.Token(EX_StructCmpEq).Int(H(Small)))); }},
	};
	for (const FCase& Case : Cases)
	{
		Recorded().clear();
		Messages.Lines.clear();
		FScriptAssembler A;
		A.Token(Record).IntConst(1).EndParms();
		Case.Write(A);
		A.Token(Record).IntConst(99).EndParms();
		A.Token(EX_Return).Token(EX_Nothing);
		SetBody(F, A);
		appCallScriptEvent(Obj, F, nullptr);
		EXPECT_EQ(Recorded(), std::vector<INT>({1})) << Case.Where;
		EXPECT_TRUE(Messages.Has("A value of 1200 bytes does not fit its scratch of 1024 bytes")) << Case.Where;
	}

	// A statement of state code has the same limit.
	Messages.Lines.clear();
	FScriptAssembler S;
	WideValue(S);
	std::vector<BYTE> Locals(1200, 0);
	FScriptFrame Frame(F, Obj, S.Data(), S.Size(), 0, Locals.data());
	appStepStateStatement(Obj, Frame);
	EXPECT_TRUE(Frame.Halted);
	EXPECT_TRUE(Messages.Has("A value of 1200 bytes does not fit its scratch of 1024 bytes"));
}

TEST_F(ScriptObjects, ScratchValuesAreFreedByTheirOwnProperty)
{
	// A string element of a fixed array as a whole statement, a string switch with
	// several labels, and a struct member of a structure that extends the member's
	// owner with a string of its own: nothing the statements copied stays allocated.
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("ScriptTestPkg"));
	UStruct* Base = static_cast<UStruct*>(UObject::ConstructObject(UStruct::StaticClass(), Pkg, FName(TEXT("ScriptBaseRec"))));
	appRegisterNativeProperty<UIntProperty>(Base, TEXT("N"), 0, TEXT(""), 0);
	FArchive Ar;
	Base->LayoutProperties(Ar, 1);
	UStruct* Derived = static_cast<UStruct*>(UObject::ConstructObject(UStruct::StaticClass(), Pkg, FName(TEXT("ScriptDerivedRec"))));
	Derived->SuperField = Base;
	appRegisterNativeProperty<UStrProperty>(Derived, TEXT("Extra"), 0, TEXT(""), 0);
	Derived->LayoutProperties(Ar, 1);
	UFunction* F = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), Class, FName(TEXT("FreeingBody"))));
	appRegisterNativeProperty<UStructProperty>(F, TEXT("Rec"), 0, TEXT(""), 0)->Struct = Derived;
	F->LayoutProperties(Ar, 1);
	F->Bind();
	UProperty* Rec = F->FindProperty(TEXT("Rec"));
	UProperty* N = Base->FindProperty(TEXT("N"));
	UProperty* Extra = Derived->FindProperty(TEXT("Extra"));
	ASSERT_TRUE(Rec && N && Extra);
	Obj->Labels[0] = TEXT("first label");
	Obj->Labels[1] = TEXT("second label");
	FScriptAssembler A;
	A.Token(EX_Let).Token(EX_StructMember).Int(H(Extra)).Token(EX_LocalVariable).Int(H(Rec)).StringConst("extra text");
	A.Token(EX_Let).Token(EX_StructMember).Int(H(N)).Token(EX_LocalVariable).Int(H(Rec)).IntConst(4);
	A.Token(EX_ArrayElement).IntConst(1).Token(EX_InstanceVariable).Int(H(Prop(TEXT("Labels"))));
	A.Token(Record).Token(EX_StructMember).Int(H(N)).Token(EX_LocalVariable).Int(H(Rec)).EndParms();
	// switch ("b") { case "a": case "b": Record(2); }
	A.Token(EX_Switch).Byte(0).StringConst("b");
	const INT First = A.Here();
	A.Token(EX_Case);
	const INT FirstNext = A.WordSlot();
	A.StringConst("a");
	A.Patch(FirstNext, A.Here());
	A.Token(EX_Case);
	const INT SecondNext = A.WordSlot();
	A.StringConst("b");
	A.Token(Record).IntConst(2).EndParms();
	A.Patch(SecondNext, A.Here());
	(void)First;
	A.Token(EX_Return).Token(EX_Nothing);
	SetBody(F, A);
	Recorded().reserve(16);
	// The first call also makes what the machine keeps for later calls; only
	// what a call leaves behind counts.
	appCallScriptEvent(Obj, F, nullptr);
	Recorded().clear();
	INT Live = 0;
	{
		FLiveBlockCounter Counter;
		appCallScriptEvent(Obj, F, nullptr);
		Live = Counter.Live;
	}
	EXPECT_EQ(Live, 0);
	EXPECT_EQ(Recorded(), std::vector<INT>({4, 2}));
	EXPECT_TRUE(Messages.Lines.empty()) << (Messages.Lines.empty() ? "" : Messages.Lines[0]);
	Obj->Labels[0].Empty();
	Obj->Labels[1].Empty();
}

namespace
{
	// Test-only natives at indices no registration uses: one writes 32 bytes of
	// ones into its result, one records how many of the first 32 bytes of its
	// result are not zero.
	enum { NATIVE_TestDirty = 3002, NATIVE_TestCountDirty = 3003 };
	void execTestDirty(UObject*, FScriptFrame& Stack, void* Result)
	{
		Stack.FinishParms();
		if (Result) std::memset(Result, 0xFF, SCRIPT_SCRATCH_CLEAR);
	}
	void execTestCountDirty(UObject*, FScriptFrame& Stack, void* Result)
	{
		Stack.FinishParms();
		INT Dirty = 0;
		for (INT i = 0; Result && i < SCRIPT_SCRATCH_CLEAR; ++i) Dirty += static_cast<BYTE*>(Result)[i] != 0;
		Recorded().push_back(Dirty);
	}
}

// A variable read into a value takes exactly the variable's bytes, for every
// kind and element count: the bytes after it stay as they were. A local that
// lies outside the running function's block reads as zeros; another
// function's local halts the code.
TEST_F(ScriptObjects, VariableReadsCopyExactlyTheirOwnBytes)
{
	UFunction* F = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), Class, FName(TEXT("KindsOfLocals"))));
	appRegisterNativeProperty<UStrProperty>(F, TEXT("Text"), 0, TEXT(""), 0);
	appRegisterNativeProperty<UBoolProperty>(F, TEXT("Bit"), 0, TEXT(""), 0);
	appRegisterNativeProperty<UIntProperty>(F, TEXT("Trio"), 0, TEXT(""), 0)->ElementCount = 3;
	appRegisterNativeProperty<UByteProperty>(F, TEXT("Bytes"), 0, TEXT(""), 0)->ElementCount = 5;
	appRegisterNativeProperty<UByteProperty>(F, TEXT("Small"), 0, TEXT(""), 0);
	appRegisterNativeProperty<UNameProperty>(F, TEXT("Label"), 0, TEXT(""), 0);
	appRegisterNativeProperty<UFloatProperty>(F, TEXT("Ratio"), 0, TEXT(""), 0);
	appRegisterNativeProperty<UIntProperty>(F, TEXT("Whole"), 0, TEXT(""), 0);
	FArchive Ar;
	F->LayoutProperties(Ar, 1);
	// A local placed beyond the end of the block, and a local of another function.
	UProperty* Far = LooseInt(F, F->PropertiesSize);
	UFunction* Other = NewFunction(Class, TEXT("OtherLocals"), {{TEXT("Foreign"), FParmSpec::Int, 0}});
	UProperty* Foreign = Parm(Other, TEXT("Foreign"));

	alignas(16) BYTE Locals[256];
	for (INT i = 0; i < 256; ++i) Locals[i] = static_cast<BYTE>(i * 7 + 1);
	UBoolProperty* Bit = static_cast<UBoolProperty*>(Parm(F, TEXT("Bit")));
	struct FRow { const TCHAR* Name; UProperty* P; INT Size; };
	const FRow Rows[] = {
		{TEXT("Whole"), Parm(F, TEXT("Whole")), 4},   {TEXT("Ratio"), Parm(F, TEXT("Ratio")), 4},
		{TEXT("Label"), Parm(F, TEXT("Label")), static_cast<INT>(sizeof(FName))},
		{TEXT("Small"), Parm(F, TEXT("Small")), 1},   {TEXT("Bytes"), Parm(F, TEXT("Bytes")), 5},
		{TEXT("Trio"), Parm(F, TEXT("Trio")), 12},    {TEXT("Bit"), Bit, 4},
		{TEXT("Far"), Far, 4},                         {TEXT("Foreign"), Foreign, 4},
	};
	for (const FRow& Row : Rows)
	{
		ASSERT_NE(Row.P, nullptr) << coretest::Narrow(Row.Name);
		ASSERT_EQ(Row.P->GetSize(), Row.Size) << coretest::Narrow(Row.Name);
		FScriptAssembler A;
		A.Token(EX_LocalVariable).Int(H(Row.P));
		alignas(16) BYTE Value[64];
		std::memset(Value, 0xCD, sizeof(Value));
		FScriptFrame Frame(F, Obj, A.Data(), A.Size(), 0, Locals);
		Messages.Lines.clear();
		Frame.Step(Obj, Value);
		EXPECT_EQ(Frame.Halted, Row.P == Foreign) << coretest::Narrow(Row.Name);
		BYTE Expected[64];
		std::memset(Expected, 0xCD, sizeof(Expected));
		if (Row.P == Foreign)
		{
			EXPECT_EQ(std::memcmp(Value, Expected, sizeof(Value)), 0);
			EXPECT_EQ(Messages.Lines, std::vector<std::string>({"Property Foreign is no local of KindsOfLocals"}));
			continue;
		}
		if (Row.P == Far)
			std::memset(Expected, 0, 4);
		else if (Row.P == Bit)
		{
			// A bool copies its own bit and keeps the others of the word.
			DWORD Word = 0xCDCDCDCDu, Source;
			std::memcpy(&Source, Locals + Bit->Offset, 4);
			Word = (Word & ~Bit->Mask) | (Source & Bit->Mask);
			std::memcpy(Expected, &Word, 4);
		}
		else
			std::memcpy(Expected, Locals + Row.P->Offset, static_cast<size_t>(Row.Size));
		EXPECT_EQ(std::memcmp(Value, Expected, sizeof(Value)), 0) << coretest::Narrow(Row.Name);
		EXPECT_EQ(GPropAddr, Row.P == Far ? nullptr : Locals + Row.P->Offset) << coretest::Narrow(Row.Name);
		EXPECT_EQ(GProperty, Row.P) << coretest::Narrow(Row.Name);
	}
}

// Every statement starts on a cleared scratch, in function bodies and in
// state code, whatever the statement before left in it.
TEST_F(ScriptObjects, EachStatementStartsOnAClearedScratch)
{
	appRegisterNative(NATIVE_TestDirty, &execTestDirty);
	appRegisterNative(NATIVE_TestCountDirty, &execTestCountDirty);
	FScriptAssembler A;
	A.Native(NATIVE_TestCountDirty).EndParms();
	A.Native(NATIVE_TestDirty).EndParms();
	A.Native(NATIVE_TestCountDirty).EndParms();
	A.Native(NATIVE_TestDirty).EndParms();
	A.Native(NATIVE_TestCountDirty).EndParms();
	A.Token(EX_Return).Token(EX_Nothing);
	Run(A);
	EXPECT_EQ(Recorded(), std::vector<INT>({0, 0, 0}));

	Recorded().clear();
	FScriptAssembler S;
	S.Native(NATIVE_TestDirty).EndParms();
	S.Native(NATIVE_TestCountDirty).EndParms();
	FScriptFrame Frame(nullptr, Obj, S.Data(), S.Size(), 0, nullptr);
	appStepStateStatement(Obj, Frame);
	appStepStateStatement(Obj, Frame);
	EXPECT_EQ(Recorded(), std::vector<INT>({0}));
	appRegisterNative(NATIVE_TestDirty, &execBadToken);
	appRegisterNative(NATIVE_TestCountDirty, &execBadToken);
}

// A called function's locals start at zero for every size of block (the
// small fixed widths, a large block on the stack and one of its own), even
// where the call before left its values on the same stack.
TEST_F(ScriptObjects, CalledFunctionsStartWithZeroedLocals)
{
	for (const INT Count : {1, 7, 9, 31, 33, 49, 274})
	{
		// function Probe(int A) { local int L0 ... Last; Record(Last); Last = A; }
		std::vector<std::u16string> Names;
		for (INT i = 0; i < Count; ++i) Names.push_back(coretest::Wide("L" + std::to_string(i)));
		std::vector<FParmSpec> Specs = {{TEXT("A"), FParmSpec::Int, CPF_Parm}};
		for (const std::u16string& N : Names) Specs.push_back({N.c_str(), FParmSpec::Int, 0});
		UFunction* Probe = NewFunction(Class, *FString::Printf(TEXT("Probe%i"), Count), Specs);
		ASSERT_EQ(Probe->PropertiesSize, 4 * (Count + 1));
		UProperty* Last = Parm(Probe, Names.back().c_str());
		FScriptAssembler Body;
		Body.Token(Record).Token(EX_LocalVariable).Int(H(Last)).EndParms();
		Body.Token(EX_Let).Token(EX_LocalVariable).Int(H(Last)).Token(EX_LocalVariable).Int(H(Parm(Probe, TEXT("A"))));
		Body.Token(EX_Return).Token(EX_Nothing);
		SetBody(Probe, Body);
		FScriptAssembler A;
		A.Token(EX_FinalFunction).Int(H(Probe)).IntConst(7).EndParms();
		A.Token(EX_FinalFunction).Int(H(Probe)).IntConst(8).EndParms();
		A.Token(EX_Return).Token(EX_Nothing);
		Recorded().clear();
		Run(A);
		EXPECT_EQ(Recorded(), std::vector<INT>({0, 0})) << Count;
	}
}

// A body that faults clears exactly its return value in the caller's block:
// the parameter after it keeps its value.
TEST_F(ScriptObjects, AFaultedBodyClearsOnlyItsReturnValue)
{
	// function int Broken(int After) { <unknown token> }
	UFunction* Broken = NewFunction(Class, TEXT("Broken"), {{TEXT("ReturnValue"), FParmSpec::Int, DWORD(CPF_Parm) | CPF_ReturnParm},
		{TEXT("After"), FParmSpec::Int, CPF_Parm}});
	ASSERT_EQ(Broken->ReturnValueOffset, 0);
	FScriptAssembler Body;
	Body.Byte(0x46).Token(EX_Return).IntConst(5);
	SetBody(Broken, Body);
	struct FParms { INT ReturnValue; INT After; } Parms{1234, 99};
	appCallScriptEvent(Obj, Broken, &Parms);
	EXPECT_TRUE(Messages.Has("Unknown code token 46"));
	EXPECT_EQ(Parms.ReturnValue, 0);
	EXPECT_EQ(Parms.After, 99);
}

namespace
{
	UProperty* GResolvedCount = nullptr;
	const DWORD RESOLVER_HANDLE = 0x00ABCD01u;
	// A resolver of the program's own: it knows one handle only.
	UObject* ResolveOnlyOwnHandle(DWORD Handle) { return Handle == RESOLVER_HANDLE ? GResolvedCount : nullptr; }
}

namespace
{
	// The table's resolver, and also bSecond for the handle that an int
	// constant of 1 reads as when taken for a handle.
	const DWORD CONSTANT_ONE_HANDLE = EX_IntConst | (1u << 8);
	UObject* ResolveConstantOneAsBool(DWORD Handle)
	{
		return Handle == CONSTANT_ONE_HANDLE ? UScriptTestObject::StaticClass()->FindProperty(TEXT("bSecond")) : appScriptHandleToObject(Handle);
	}
}

// A bool variable reads and sets its bit only in the word of the bool its
// operand names: a token whose bytes merely read as that bool's handle (here
// an array element, whose index is the constant 1) reaches another variable,
// whose bits stay as they are.
TEST_F(ScriptObjects, ABoolVariableReachesOnlyItsOwnWord)
{
	UObject* (*Saved)(DWORD) = GScriptObjectFromHandle;
	Obj->Fixed[1] = 0;
	Obj->Flags = 0;
	FScriptAssembler A;
	A.Token(EX_LetBool).Token(EX_BoolVariable).Token(EX_ArrayElement).IntConst(1).Token(EX_InstanceVariable).Int(H(Prop(TEXT("Fixed")))).Token(EX_True);
	A.Token(EX_LetBool).Token(EX_BoolVariable).Token(EX_InstanceVariable).Int(H(Prop(TEXT("bSecond")))).Token(EX_True);
	A.Token(EX_Return).Token(EX_Nothing);
	GScriptObjectFromHandle = &ResolveConstantOneAsBool;
	Run(A);
	GScriptObjectFromHandle = Saved;
	EXPECT_EQ(Obj->Fixed[1], 0);
	EXPECT_EQ(Obj->Flags, 2u);
}

TEST_F(ScriptObjects, VariableOperandsGoThroughTheInstalledHandleResolver)
{
	UProperty* Count = Prop(TEXT("Count"));
	Obj->Count = 41;
	const DWORD TableHandle = H(Count);
	struct FRow
	{
		const char* Name;
		UBOOL OwnResolver;
		DWORD Handle;
		UBOOL Halts;
		INT Value;
	} Rows[] = {
		{"the table's handle", 0, TableHandle, 0, 41},
		{"a handle past the table", 0, 0x7FFFFFF0u, 1, 0},
		{"the own resolver's handle", 1, RESOLVER_HANDLE, 0, 41},
		{"the table's handle under the own resolver", 1, TableHandle, 1, 0},
	};
	UObject* (*Saved)(DWORD) = GScriptObjectFromHandle;
	GResolvedCount = Count;
	for (const FRow& Row : Rows)
	{
		GScriptObjectFromHandle = Row.OwnResolver ? &ResolveOnlyOwnHandle : Saved;
		FScriptAssembler E;
		E.Token(EX_InstanceVariable).Int(static_cast<INT>(Row.Handle));
		FScriptFrame Frame(nullptr, Obj, E.Data(), E.Size(), 0, nullptr);
		INT Value = 0;
		Frame.Step(Obj, &Value);
		EXPECT_EQ(Frame.Halted, Row.Halts) << Row.Name;
		EXPECT_EQ(Value, Row.Value) << Row.Name;
	}
	GScriptObjectFromHandle = Saved;
}

// A function's variable operands are resolved on its first run and kept for
// the runs after it; what the kept form stands for must follow every change
// made between two runs: bytes of the code written over, another handle
// resolver, a property that left the object table.
TEST_F(ScriptObjects, ResolvedOperandsFollowChangesBetweenRuns)
{
	enum EChange { Nothing, RewriteHandle, OwnResolver, PropertyGone };
	struct FRow
	{
		const char* Name;
		EChange Change;
		INT Second;
		UBOOL Faults;
	} Rows[] = {
		{"nothing changed", Nothing, 42, 0},
		{"the second operand's handle written over with the first's", RewriteHandle, 82, 0},
		{"a resolver that knows no handle of the table", OwnResolver, 0, 1},
		{"the first operand's property gone from the object table", PropertyGone, 0, 1},
	};
	UObject* (*Saved)(DWORD) = GScriptObjectFromHandle;
	GResolvedCount = nullptr;
	for (const FRow& Row : Rows)
	{
		UIntProperty* Loose = LooseCount();
		// function int Sum() { return Count + Waits; }
		UFunction* F = NewFunction(Class, TEXT("ResolvedSum"), {{TEXT("ReturnValue"), FParmSpec::Int, DWORD(CPF_Parm) | CPF_ReturnParm}});
		FScriptAssembler A;
		A.Token(EX_Return).Native(146).Token(EX_InstanceVariable).Int(H(Loose)).Token(EX_InstanceVariable);
		const INT SecondHandleAt = A.Here();
		A.Int(H(Prop(TEXT("Waits")))).EndParms();
		SetBody(F, A);
		Obj->Count = 41;
		Obj->Waits = 1;
		struct FParms { INT ReturnValue; } Parms{};
		appCallScriptEvent(Obj, F, &Parms);
		EXPECT_EQ(Parms.ReturnValue, 42) << Row.Name;
		switch (Row.Change)
		{
		case Nothing: break;
		case RewriteHandle:
		{
			const DWORD First = appObjectToScriptHandle(Loose);
			std::memcpy(&F->Script(SecondHandleAt), &First, 4);
			break;
		}
		case OwnResolver: GScriptObjectFromHandle = &ResolveOnlyOwnHandle; break;
		case PropertyGone: delete Loose; Loose = nullptr; break;
		}
		Messages.Lines.clear();
		Parms.ReturnValue = -1;
		appCallScriptEvent(Obj, F, &Parms);
		GScriptObjectFromHandle = Saved;
		EXPECT_EQ(Parms.ReturnValue, Row.Second) << Row.Name;
		EXPECT_EQ(!Messages.Lines.empty(), Row.Faults) << Row.Name;
	}
	Obj->Waits = 0;
}

// A variable operand resolved on one run is trusted on the next only for its
// own owner's block: the token written over with the other variable token,
// the handle kept, halts as fresh code does.
TEST_F(ScriptObjects, VariableTokensWrittenOverBetweenRunsReachOnlyTheirOwnersBlocks)
{
	struct FRow
	{
		const char* Name;
		// Which operand's token is written over (-1: none) and with what.
		INT Operand;
		EScriptToken Token;
		INT Second;
		const char* Message;
	} Rows[] = {
		{"nothing written over", -1, EX_Nothing, 7, nullptr},
		{"the local's token written over with a member token", 0, EX_InstanceVariable, 0, "Property L is no member of ScriptTestObject"},
		{"the member's token written over with a local token", 1, EX_LocalVariable, 0, "Property Count is no local of OwnerSum"},
	};
	for (const FRow& Row : Rows)
	{
		// function OwnerSum() { local int L; local int Pad[64]; Record(L + Count); }
		// Pad makes the locals wider than the object's offset of Count; the
		// recorder keeps the statement from being decoded, so that its operands
		// are read through the resolved slots.
		UFunction* F = NewFunction(Class, TEXT("OwnerSum"), {{TEXT("L"), FParmSpec::Int, 0}, {TEXT("Pad"), FParmSpec::Int, 0}});
		Parm(F, TEXT("Pad"))->ElementCount = 64;
		FArchive Ar;
		F->LayoutProperties(Ar, 1);
		ASSERT_GT(F->PropertiesSize, Prop(TEXT("Count"))->Offset + 4);
		FScriptAssembler A;
		A.Token(Record).Native(146);
		const INT At[2] = {A.Here(), A.Here() + 5};
		A.Token(EX_LocalVariable).Int(H(Parm(F, TEXT("L")))).Token(EX_InstanceVariable).Int(H(Prop(TEXT("Count")))).EndParms().EndParms();
		A.Token(EX_Return).Token(EX_Nothing);
		SetBody(F, A);
		Obj->Count = 7;
		Recorded().clear();
		appCallScriptEvent(Obj, F, nullptr);
		if (Row.Operand >= 0) F->Script(At[Row.Operand]) = static_cast<BYTE>(Row.Token);
		Messages.Lines.clear();
		appCallScriptEvent(Obj, F, nullptr);
		EXPECT_EQ(Recorded(), std::vector<INT>({7, Row.Second})) << Row.Name;
		EXPECT_EQ(Messages.Lines, Row.Message ? std::vector<std::string>{Row.Message} : std::vector<std::string>{}) << Row.Name;
		EXPECT_EQ(Obj->GetClass(), Class) << Row.Name;
	}
}

namespace
{
	// A handler over the product's token that reads its operands as the
	// native does and gives 0.
	void execZeroProduct(UObject*, FScriptFrame& Stack, void* Result)
	{
		INT A = 0, B = 0;
		appStepOperand(Stack, Stack.Object, A);
		appStepOperand(Stack, Stack.Object, B);
		Stack.FinishParms();
		if (Result) *static_cast<INT*>(Result) = 0;
	}

	const DWORD RETURN_PARM_FLAGS = DWORD(CPF_Parm) | CPF_ReturnParm;
}

// A statement that ran from its decoded form is trusted again only while what
// it was decoded from holds: each change made between two runs shows in the
// second run's value as the bytecode handlers give it.
TEST_F(ScriptObjects, DecodedStatementsFollowChangesBetweenRuns)
{
	enum EChange { Nothing, ConstantWritten, TokenWritten, HandleWritten, CalleeWritten, JumpWritten, NativeReplaced, MemberMoved, OwnResolver, MemberGone };
	struct FRow
	{
		const char* Name;
		EChange Change;
		INT Second;
		UBOOL Faults;
	} Rows[] = {
		{"nothing changed", Nothing, 81, 0},
		{"the constant 3 written over with 4", ConstantWritten, 91, 0},
		{"the product's token written over with the sum's", TokenWritten, 76, 0},
		{"i's handle in the product written over with s's", HandleWritten, 3411, 0},
		{"the callee's sum written over with a difference", CalleeWritten, -19, 0},
		{"the jump back written over with a jump to the return", JumpWritten, 11, 0},
		{"another handler registered at the product's token", NativeReplaced, 51, 0},
		{"the member's property moved onto Waits", MemberMoved, 41, 0},
		{"a resolver that knows no handle of the table", OwnResolver, 0, 1},
		{"the member's property gone from the object table", MemberGone, 0, 1},
	};
	UObject* (*Saved)(DWORD) = GScriptObjectFromHandle;
	const FNativeHandler SavedProduct = GNativeFunctions[144];
	GResolvedCount = nullptr;
	const INT WaitsOffset = static_cast<INT>(reinterpret_cast<BYTE*>(&Obj->Waits) - reinterpret_cast<BYTE*>(Obj));
	for (const FRow& Row : Rows)
	{
		UIntProperty* Loose = LooseCount();
		// function int Add(int A, int B) { return A + B; }
		UFunction* Add = NewFunction(Class, TEXT("DecodedAdd"), {{TEXT("A"), FParmSpec::Int, CPF_Parm}, {TEXT("B"), FParmSpec::Int, CPF_Parm},
			{TEXT("ReturnValue"), FParmSpec::Int, RETURN_PARM_FLAGS}});
		FScriptAssembler AddBody;
		AddBody.Token(EX_Return);
		const INT SumAt = AddBody.Here();
		AddBody.Native(146).Token(EX_LocalVariable).Int(H(Parm(Add, TEXT("A")))).Token(EX_LocalVariable).Int(H(Parm(Add, TEXT("B")))).EndParms();
		SetBody(Add, AddBody);
		// function int Loop() { local int i, s; while (i < 5) { s += i * 3; s = Add(s, Count); ++i; } return s + 1; }
		UFunction* F = NewFunction(Class, TEXT("DecodedLoop"), {{TEXT("ReturnValue"), FParmSpec::Int, RETURN_PARM_FLAGS},
			{TEXT("i"), FParmSpec::Int, 0}, {TEXT("s"), FParmSpec::Int, 0}});
		const INT I = H(Parm(F, TEXT("i"))), S = H(Parm(F, TEXT("s")));
		FScriptAssembler A;
		const INT Top = A.Here();
		A.Token(EX_JumpIfNot);
		const INT End = A.WordSlot();
		A.Native(150).Token(EX_LocalVariable).Int(I).IntConst(5).EndParms();
		const INT AddToAt = A.Here();
		A.Native(161).Token(EX_LocalVariable).Int(S);
		const INT ProductAt = A.Here();
		A.Native(144).Token(EX_LocalVariable);
		const INT IHandleAt = A.Here();
		A.Int(I).Token(EX_IntConst);
		const INT ThreeAt = A.Here();
		A.Int(3).EndParms().EndParms();
		const INT CallAt = A.Here();
		A.Token(EX_Let).Token(EX_LocalVariable).Int(S).Token(EX_FinalFunction).Int(H(Add)).Token(EX_LocalVariable).Int(S)
			.Token(EX_InstanceVariable).Int(H(Loose)).EndParms();
		const INT IncrementAt = A.Here();
		A.Native(163).Token(EX_LocalVariable).Int(I).EndParms();
		const INT JumpAt = A.Here();
		A.Token(EX_Jump).Word(Top);
		A.Patch(End, A.Here());
		const INT ReturnAt = A.Here();
		A.Token(EX_Return).Native(146).Token(EX_LocalVariable).Int(S).Token(EX_IntOne).EndParms();
		ASSERT_FALSE(A.HasError());
		SetBody(F, A);
		Obj->Count = 10;
		Obj->Waits = 2;
		struct FParms { INT ReturnValue; } Parms{};
		appCallScriptEvent(Obj, F, &Parms);
		EXPECT_EQ(Parms.ReturnValue, 81) << Row.Name;
		for (INT At : {Top, AddToAt, CallAt, IncrementAt, JumpAt, ReturnAt}) EXPECT_TRUE(appScriptStatementDecoded(F, At)) << Row.Name << " at " << At;
		EXPECT_TRUE(appScriptStatementDecoded(Add, 0)) << Row.Name;
		switch (Row.Change)
		{
		case Nothing: break;
		case ConstantWritten:
		{
			const INT Four = 4;
			std::memcpy(&F->Script(ThreeAt), &Four, 4);
			break;
		}
		case TokenWritten: F->Script(ProductAt) = 146; break;
		case HandleWritten: std::memcpy(&F->Script(IHandleAt), &S, 4); break;
		case CalleeWritten: Add->Script(SumAt) = 147; break;
		case JumpWritten:
		{
			const _WORD To = static_cast<_WORD>(ReturnAt);
			std::memcpy(&F->Script(JumpAt + 1), &To, 2);
			break;
		}
		case NativeReplaced: appRegisterNative(144, &execZeroProduct); break;
		case MemberMoved: Loose->Offset = static_cast<_WORD>(WaitsOffset); break;
		case OwnResolver: GScriptObjectFromHandle = &ResolveOnlyOwnHandle; break;
		case MemberGone: delete Loose; Loose = nullptr; break;
		}
		Messages.Lines.clear();
		Parms.ReturnValue = -1;
		appCallScriptEvent(Obj, F, &Parms);
		GScriptObjectFromHandle = Saved;
		appRegisterNative(144, SavedProduct);
		EXPECT_EQ(Parms.ReturnValue, Row.Second) << Row.Name;
		EXPECT_EQ(!Messages.Lines.empty(), Row.Faults) << Row.Name;
	}
	Obj->Waits = 0;
}

// A decoded statement leaves the variable registers, the locals and the
// object as the bytecode handlers leave them: the same bytes run once from a
// copy (which nothing decodes) and once as the function's own script.
TEST_F(ScriptObjects, DecodedStatementsLeaveWhatTheHandlersLeave)
{
	UFunction* F = NewFunction(Class, TEXT("Registers"), {{TEXT("i"), FParmSpec::Int, 0}, {TEXT("s"), FParmSpec::Int, 0}});
	UProperty* IProp = Parm(F, TEXT("i"));
	UProperty* SProp = Parm(F, TEXT("s"));
	const INT I = H(IProp), S = H(SProp), Count = H(Prop(TEXT("Count")));
	struct FCase
	{
		const char* Name;
		std::function<void(FScriptAssembler&)> Statement;
	} Cases[] = {
		{"s += i * 3", [&](FScriptAssembler& A) { A.Native(161).Token(EX_LocalVariable).Int(S).Native(144).Token(EX_LocalVariable).Int(I).IntConst(3).EndParms().EndParms(); }},
		{"s = i", [&](FScriptAssembler& A) { A.Token(EX_Let).Token(EX_LocalVariable).Int(S).Token(EX_LocalVariable).Int(I); }},
		{"s = 7", [&](FScriptAssembler& A) { A.Token(EX_Let).Token(EX_LocalVariable).Int(S).IntConst(7); }},
		{"Count = s - i", [&](FScriptAssembler& A) { A.Token(EX_Let).Token(EX_InstanceVariable).Int(Count).Native(147).Token(EX_LocalVariable).Int(S).Token(EX_LocalVariable).Int(I).EndParms(); }},
		{"i = Count", [&](FScriptAssembler& A) { A.Token(EX_Let).Token(EX_LocalVariable).Int(I).Token(EX_InstanceVariable).Int(Count); }},
		{"Count++", [&](FScriptAssembler& A) { A.Native(165).Token(EX_InstanceVariable).Int(Count).EndParms(); }},
		{"Max(s, Count)", [&](FScriptAssembler& A) { A.Native(250).Token(EX_LocalVariable).Int(S).Token(EX_InstanceVariable).Int(Count).EndParms(); }},
		{"s = int(float(i) * 2.5)", [&](FScriptAssembler& A)
			{ A.Token(EX_Let).Token(EX_LocalVariable).Int(S).Cast(68).Native(171).Cast(63).Token(EX_LocalVariable).Int(I).FloatConst(2.5f).EndParms(); }},
		{"if (i < s) s = 1", [&](FScriptAssembler& A)
			{
				A.Token(EX_JumpIfNot);
				const INT Skip = A.WordSlot();
				A.Native(150).Token(EX_LocalVariable).Int(I).Token(EX_LocalVariable).Int(S).EndParms();
				A.Token(EX_Let).Token(EX_LocalVariable).Int(S).Token(EX_IntOne);
				A.Patch(Skip, A.Here());
			}},
	};
	struct FOutcome
	{
		INT I, S, Count;
		UProperty* Property;
		BYTE* Addr;
		UObject* Object;
		UBOOL Halted;
	};
	for (const FCase& C : Cases)
	{
		FScriptAssembler A;
		C.Statement(A);
		A.Token(EX_Return).Token(EX_Nothing);
		ASSERT_FALSE(A.HasError()) << C.Name;
		SetBody(F, A);
		const std::vector<BYTE> Copy(A.Bytes);
		FOutcome Outcomes[2];
		for (INT Pass = 0; Pass < 2; ++Pass)
		{
			alignas(16) BYTE Locals[64] = {};
			const INT StartI = 2, StartS = 5;
			std::memcpy(Locals + IProp->Offset, &StartI, 4);
			std::memcpy(Locals + SProp->Offset, &StartS, 4);
			Obj->Count = 4;
			GProperty = nullptr;
			GPropAddr = nullptr;
			GPropObject = nullptr;
			UBOOL Halted;
			if (Pass == 0)
			{
				FScriptFrame Frame(F, Obj, const_cast<BYTE*>(Copy.data()), static_cast<INT>(Copy.size()), 0, Locals);
				appRunScriptBodyStatements(Frame, nullptr);
				Halted = Frame.Halted;
			}
			else
			{
				FScriptFrame Frame(F, Obj, 0, Locals);
				appRunScriptBodyStatements(Frame, nullptr);
				Halted = Frame.Halted;
			}
			FOutcome& O = Outcomes[Pass];
			std::memcpy(&O.I, Locals + IProp->Offset, 4);
			std::memcpy(&O.S, Locals + SProp->Offset, 4);
			O.Count = Obj->Count;
			// Addresses in the locals are kept as offsets: each pass has a block of its own.
			O.Addr = GPropAddr >= Locals && GPropAddr < Locals + sizeof(Locals) ? reinterpret_cast<BYTE*>(GPropAddr - Locals) : GPropAddr;
			O.Property = GProperty;
			O.Object = GPropObject;
			O.Halted = Halted;
		}
		EXPECT_TRUE(appScriptStatementDecoded(F, 0)) << C.Name;
		EXPECT_EQ(Outcomes[1].I, Outcomes[0].I) << C.Name;
		EXPECT_EQ(Outcomes[1].S, Outcomes[0].S) << C.Name;
		EXPECT_EQ(Outcomes[1].Count, Outcomes[0].Count) << C.Name;
		EXPECT_EQ(Outcomes[1].Property, Outcomes[0].Property) << C.Name;
		EXPECT_EQ(Outcomes[1].Addr, Outcomes[0].Addr) << C.Name;
		EXPECT_EQ(Outcomes[1].Object, Outcomes[0].Object) << C.Name;
		EXPECT_FALSE(Outcomes[0].Halted || Outcomes[1].Halted) << C.Name;
		// Something was reached: the registers are no leftover of the setup.
		EXPECT_NE(Outcomes[0].Property, nullptr) << C.Name;
	}
	Obj->Count = 7;
}

// A jump into the middle of a decoded assignment runs its value as a statement
// of its own, as the bytecode does: each offset keeps its own decoded form.
TEST_F(ScriptObjects, AJumpIntoADecodedStatementRunsFromThatOffset)
{
	UFunction* F = NewFunction(Class, TEXT("MidJump"), {{TEXT("ReturnValue"), FParmSpec::Int, RETURN_PARM_FLAGS},
		{TEXT("i"), FParmSpec::Int, 0}, {TEXT("s"), FParmSpec::Int, 0}});
	const INT I = H(Parm(F, TEXT("i"))), S = H(Parm(F, TEXT("s")));
	// if (Count != 0) s = (i += 10); else goto the "i += 10" inside it; return s + i * 100
	FScriptAssembler A;
	A.Token(EX_JumpIfNot);
	const INT Into = A.WordSlot();
	A.Token(EX_InstanceVariable).Int(H(Prop(TEXT("Count"))));
	const INT LetAt = A.Here();
	A.Token(EX_Let).Token(EX_LocalVariable).Int(S);
	const INT MiddleAt = A.Here();
	A.Native(161).Token(EX_LocalVariable).Int(I).IntConst(10).EndParms();
	A.Patch(Into, MiddleAt);
	A.Token(EX_Return).Native(146).Token(EX_LocalVariable).Int(S).Native(144).Token(EX_LocalVariable).Int(I).IntConst(100).EndParms().EndParms();
	ASSERT_FALSE(A.HasError());
	SetBody(F, A);
	struct FRun
	{
		INT Count;
		INT Expected;
	} Runs[] = {{1, 1010}, {0, 1000}, {1, 1010}, {0, 1000}};
	for (const FRun& R : Runs)
	{
		Obj->Count = R.Count;
		struct FParms { INT ReturnValue; } Parms{-1};
		appCallScriptEvent(Obj, F, &Parms);
		EXPECT_EQ(Parms.ReturnValue, R.Expected) << "Count " << R.Count;
	}
	EXPECT_TRUE(appScriptStatementDecoded(F, LetAt));
	EXPECT_TRUE(appScriptStatementDecoded(F, MiddleAt));
	EXPECT_TRUE(Messages.Lines.empty());
	Obj->Count = 7;
}

// State code that waits on a latent action and goes on at a label calls a
// function whose statements run decoded; a change to the function's code
// while the state code waits shows in the calls after it resumes.
TEST_F(ScriptObjects, StateCodeResumedAfterAWaitCallsTheChangedFunction)
{
	// function int Scaled(int A) { local int R; R = A * 2; return R; }
	UFunction* Scaled = NewFunction(Class, TEXT("Scaled"), {{TEXT("A"), FParmSpec::Int, CPF_Parm},
		{TEXT("ReturnValue"), FParmSpec::Int, RETURN_PARM_FLAGS}, {TEXT("R"), FParmSpec::Int, 0}});
	const INT R = H(Parm(Scaled, TEXT("R")));
	FScriptAssembler Body;
	Body.Token(EX_Let).Token(EX_LocalVariable).Int(R).Native(144).Token(EX_LocalVariable).Int(H(Parm(Scaled, TEXT("A")))).Token(EX_IntConst);
	const INT FactorAt = Body.Here();
	Body.Int(2).EndParms();
	const INT ReturnAt = Body.Here();
	Body.Token(EX_Return).Token(EX_LocalVariable).Int(R);
	SetBody(Scaled, Body);
	UState* S = FStateBuilder::Make(*this, TEXT("Scaling"), 0, 0);
	const INT Count = H(Prop(TEXT("Count")));
	auto RecordScaled = [&](FScriptAssembler& Code) {
		Code.Token(Record).Token(EX_FinalFunction).Int(H(Scaled)).Token(EX_InstanceVariable).Int(Count).EndParms().EndParms();
	};
	// Begin: Record(Scaled(Count)); Sleep; Record(Scaled(Count)); goto 'Again'; Again: Record(Scaled(Count)); stop
	FScriptAssembler Code;
	RecordScaled(Code);
	Code.Native(NATIVE_TestSleep).EndParms();
	RecordScaled(Code);
	Code.Token(EX_GotoLabel).NameConst(FName(TEXT("Again")).GetIndex());
	const INT Again = Code.Here();
	RecordScaled(Code);
	Code.Token(EX_Stop);
	Code.Token(EX_LabelTable);
	S->LabelTableOffset = static_cast<_WORD>(Code.Here());
	Code.Int(NAME_Begin).Int(0).Int(FName(TEXT("Again")).GetIndex()).Int(Again).Int(NAME_None).Int(0);
	ASSERT_FALSE(Code.HasError());
	SetBody(S, Code);
	Obj->CreateStateFrame();
	Obj->Waits = 2;
	Obj->Count = 5;
	ASSERT_EQ(appGotoState(Obj, S->GetFName()), 1);
	ASSERT_TRUE(appGotoLabel(Obj, FName(NAME_Begin)));
	appRunStateCode(Obj, 0.5f);
	EXPECT_EQ(Recorded(), std::vector<INT>({10}));
	EXPECT_TRUE(appScriptStatementDecoded(Scaled, 0));
	EXPECT_TRUE(appScriptStatementDecoded(Scaled, ReturnAt));
	// While the state code waits: the factor becomes 3 and Count 7.
	const INT Three = 3;
	std::memcpy(&Scaled->Script(FactorAt), &Three, 4);
	Obj->Count = 7;
	appRunStateCode(Obj, 0.25f);
	appRunStateCode(Obj, 0.125f);
	EXPECT_EQ(Recorded(), std::vector<INT>({10, 250, 125, 21, 21}));
	EXPECT_EQ(Obj->GetStateFrame()->Code, nullptr);
	EXPECT_TRUE(Messages.Lines.empty());
	Obj->FreeStateFrame();
	Obj->Count = 7;
	Obj->Waits = 0;
}

// Arguments of a script call reach their parameters only as values of the
// parameter's width and kind: a wider value would spill into the parameters
// after it (an optional string left out would hold the spilled bytes and be
// freed as a string), and a value of another kind would be read and freed as
// the parameter's.
TEST_F(ScriptObjects, ArgumentsOfAnotherTypeAreRefusedBeforeTheyReachTheParameters)
{
	// function Take(int A, optional int B, optional string S) { Record(A); Record(B); Record(Len(S)); }
	UFunction* Take = NewFunction(Class, TEXT("Take"), {{TEXT("A"), FParmSpec::Int, CPF_Parm},
		{TEXT("B"), FParmSpec::Int, DWORD(CPF_Parm) | CPF_OptionalParm}, {TEXT("S"), FParmSpec::Str, DWORD(CPF_Parm) | CPF_OptionalParm}});
	FScriptAssembler Body;
	for (const TCHAR* Name : {TEXT("A"), TEXT("B")}) Body.Token(Record).Token(EX_LocalVariable).Int(H(Parm(Take, Name))).EndParms();
	Body.Token(Record).Native(125).Token(EX_LocalVariable).Int(H(Parm(Take, TEXT("S")))).EndParms().EndParms();
	Body.Token(EX_Return).Token(EX_Nothing);
	SetBody(Take, Body);
	const INT Count = H(Prop(TEXT("Count"))), Title = H(Prop(TEXT("Title"))), Tags = H(Prop(TEXT("Tags")));
	Obj->Count = 7;
	Obj->Title = TEXT("title");
	Obj->Tags[2] = TEXT("third");
	struct FCase
	{
		const char* Name;
		std::function<void(FScriptAssembler&)> Arguments;
		std::vector<INT> Expected;
	};
	const FCase Cases[] = {
		{"constants of each kind", [](FScriptAssembler& S) { S.IntConst(5).IntConst(6).StringConst("abc"); }, {5, 6, 3, 77}},
		{"optional parameters left out", [](FScriptAssembler& S) { S.IntConst(5); }, {5, 0, 0, 77}},
		{"variables of each kind", [&](FScriptAssembler& S)
			{ S.IntConst(1).Token(EX_InstanceVariable).Int(Count).Token(EX_InstanceVariable).Int(Title); }, {1, 7, 5, 77}},
		{"an element of a fixed string array", [&](FScriptAssembler& S)
			{ S.IntConst(1).IntConst(2).Token(EX_ArrayElement).IntConst(2).Token(EX_InstanceVariable).Int(Tags); }, {1, 2, 5, 77}},
		// Refused: the call and the rest of the caller do not run.
		{"a vector for an int", [](FScriptAssembler& S) { S.VectorConst(1.f, 2.f, 3.f); }, {}},
		{"a rotator for the last int", [](FScriptAssembler& S) { S.IntConst(1).RotationConst(1, 2, 3); }, {}},
		{"a string for an int", [](FScriptAssembler& S) { S.StringConst("abc"); }, {}},
		{"a string variable for an int", [&](FScriptAssembler& S) { S.Token(EX_InstanceVariable).Int(Title); }, {}},
		{"an int for a string", [](FScriptAssembler& S) { S.IntConst(1).IntConst(2).IntConst(7); }, {}},
		{"a whole fixed string array for a string", [&](FScriptAssembler& S)
			{ S.IntConst(1).IntConst(2).Token(EX_InstanceVariable).Int(Tags); }, {}},
	};
	Recorded().reserve(16);
	MakeFirstCall();
	for (const FCase& C : Cases)
	{
		UFunction* Caller = NewFunction(Class, TEXT("CallTake"), {});
		FScriptAssembler A;
		A.Token(EX_FinalFunction).Int(H(Take));
		C.Arguments(A);
		A.EndParms();
		A.Token(Record).IntConst(77).EndParms();
		A.Token(EX_Return).Token(EX_Nothing);
		ASSERT_FALSE(A.HasError()) << C.Name;
		SetBody(Caller, A);
		Messages.Lines.clear();
		Recorded().clear();
		INT Live = 0;
		{
			// Whatever an argument owned is freed, taken or refused.
			FLiveBlockCounter Counter;
			appCallScriptEvent(Obj, Caller, nullptr);
			Live = Counter.Live;
		}
		EXPECT_EQ(Recorded(), C.Expected) << C.Name;
		EXPECT_EQ(Live, 0) << C.Name;
		const bool Refused = C.Expected.empty();
		EXPECT_EQ(Messages.Lines.empty(), !Refused) << C.Name << (Messages.Lines.empty() ? "" : ": " + Messages.Lines[0]);
	}
	EXPECT_EQ(coretest::Narrow(*Obj->Title), "title");
	EXPECT_EQ(coretest::Narrow(*Obj->Tags[2]), "third");
	Obj->Title.Empty();
	Obj->Tags[2].Empty();
}

// An out parameter is copied back only into a variable of its own kind: an
// int copied over a string variable would overwrite the string's text pointer.
TEST_F(ScriptObjects, OutParametersAreCopiedBackOnlyIntoVariablesOfTheirKind)
{
	// function Pair(out int P, out string T) { P = 1; T = "x"; }
	UFunction* Pair = NewFunction(Class, TEXT("Pair"), {{TEXT("P"), FParmSpec::Int, DWORD(CPF_Parm) | CPF_OutParm},
		{TEXT("T"), FParmSpec::Str, DWORD(CPF_Parm) | CPF_OutParm}});
	FScriptAssembler Body;
	Body.Token(EX_Let).Token(EX_LocalVariable).Int(H(Parm(Pair, TEXT("P")))).Token(EX_IntOne);
	Body.Token(EX_Let).Token(EX_LocalVariable).Int(H(Parm(Pair, TEXT("T")))).StringConst("x");
	Body.Token(EX_Return).Token(EX_Nothing);
	SetBody(Pair, Body);
	const INT Count = H(Prop(TEXT("Count"))), Title = H(Prop(TEXT("Title"))), Tags = H(Prop(TEXT("Tags")));
	struct FCase
	{
		const char* Name;
		std::function<void(FScriptAssembler&)> Arguments;
		INT CountAfter;
		const char* TitleAfter;
		const char* TagAfter;
		UBOOL Warned;
	};
	const FCase Cases[] = {
		{"an int and a string variable", [&](FScriptAssembler& S) { S.Token(EX_InstanceVariable).Int(Count).Token(EX_InstanceVariable).Int(Title); },
			1, "x", "tag", 0},
		{"an element of a fixed string array", [&](FScriptAssembler& S)
			{ S.Token(EX_InstanceVariable).Int(Count).Token(EX_ArrayElement).IntConst(1).Token(EX_InstanceVariable).Int(Tags); },
			1, "title", "x", 0},
		// The int is an expression whose operand, a string, was the last variable reached.
		{"an int expression over a string", [&](FScriptAssembler& S)
			{ S.Native(125).Token(EX_InstanceVariable).Int(Title).EndParms().Token(EX_InstanceVariable).Int(Title); },
			7, "x", "tag", 1},
	};
	for (const FCase& C : Cases)
	{
		Obj->Count = 7;
		Obj->Title = TEXT("title");
		Obj->Tags[1] = TEXT("tag");
		Messages.Lines.clear();
		FScriptAssembler A;
		A.Token(EX_FinalFunction).Int(H(Pair));
		C.Arguments(A);
		A.EndParms().Token(EX_Return).Token(EX_Nothing);
		Run(A);
		EXPECT_EQ(Obj->Count, C.CountAfter) << C.Name;
		EXPECT_EQ(coretest::Narrow(*Obj->Title), C.TitleAfter) << C.Name;
		EXPECT_EQ(coretest::Narrow(*Obj->Tags[1]), C.TagAfter) << C.Name;
		EXPECT_EQ(Messages.Has("Out parameter P of Pair given a variable of another type"), C.Warned == 1) << C.Name;
	}
	Obj->Title.Empty();
	Obj->Tags[1].Empty();
}

// An assignment takes only a value of its variable's width and kind: a
// constant writes its full width whatever the variable, so a vector assigned
// to an int landed on the string after it.
TEST_F(ScriptObjects, AnAssignmentTakesOnlyAValueOfItsVariablesTypeAndWidth)
{
	const INT Count = H(Prop(TEXT("Count"))), Title = H(Prop(TEXT("Title"))), Tags = H(Prop(TEXT("Tags")));
	struct FCase
	{
		const char* Name;
		std::function<void(FScriptAssembler&)> Assignment;
		INT CountAfter;
		const char* TitleAfter;
		UBOOL Refused;
	};
	const FCase Cases[] = {
		{"an int", [&](FScriptAssembler& S) { S.Token(EX_Let).Token(EX_InstanceVariable).Int(Count).IntConst(5); }, 5, "title", 0},
		{"an int native", [&](FScriptAssembler& S)
			{ S.Token(EX_Let).Token(EX_InstanceVariable).Int(Count).Native(146).Token(EX_InstanceVariable).Int(Count).IntConst(2).EndParms(); },
			9, "title", 0},
		{"a string", [&](FScriptAssembler& S) { S.Token(EX_Let).Token(EX_InstanceVariable).Int(Title).StringConst("new"); }, 7, "new", 0},
		{"a string made from the old one", [&](FScriptAssembler& S)
			{ S.Token(EX_Let).Token(EX_InstanceVariable).Int(Title).Native(112).Token(EX_InstanceVariable).Int(Title).StringConst("!").EndParms(); },
			7, "title!", 0},
		{"an element of a fixed string array", [&](FScriptAssembler& S)
			{ S.Token(EX_Let).Token(EX_InstanceVariable).Int(Title).Token(EX_ArrayElement).IntConst(2).Token(EX_InstanceVariable).Int(Tags); },
			7, "third", 0},
		{"a vector for an int", [&](FScriptAssembler& S) { S.Token(EX_Let).Token(EX_InstanceVariable).Int(Count).VectorConst(1.f, 2.f, 3.f); }, 7, "title", 1},
		{"a rotator for an int", [&](FScriptAssembler& S) { S.Token(EX_Let).Token(EX_InstanceVariable).Int(Count).RotationConst(1, 2, 3); }, 7, "title", 1},
		{"a string for an int", [&](FScriptAssembler& S) { S.Token(EX_Let).Token(EX_InstanceVariable).Int(Count).StringConst("abc"); }, 7, "title", 1},
		{"an int for a string", [&](FScriptAssembler& S) { S.Token(EX_Let).Token(EX_InstanceVariable).Int(Title).IntConst(7); }, 7, "title", 1},
	};
	Obj->Tags[2] = TEXT("third");
	MakeFirstCall();
	for (const FCase& C : Cases)
	{
		Obj->Count = 7;
		Obj->Title = TEXT("title");
		UFunction* F = NewFunction(Class, TEXT("Assign"), {});
		FScriptAssembler A;
		C.Assignment(A);
		A.Token(EX_Return).Token(EX_Nothing);
		ASSERT_FALSE(A.HasError()) << C.Name;
		SetBody(F, A);
		Messages.Lines.clear();
		INT Live = 0;
		{
			// The old value and whatever the refused value owned are freed.
			FLiveBlockCounter Counter;
			appCallScriptEvent(Obj, F, nullptr);
			Live = Counter.Live;
		}
		EXPECT_EQ(Obj->Count, C.CountAfter) << C.Name;
		EXPECT_EQ(coretest::Narrow(*Obj->Title), C.TitleAfter) << C.Name;
		EXPECT_EQ(Live, 0) << C.Name;
		EXPECT_EQ(Messages.Lines.empty(), !C.Refused) << C.Name << (Messages.Lines.empty() ? "" : ": " + Messages.Lines[0]);
	}
	Obj->Title.Empty();
	Obj->Tags[2].Empty();
}

// The operands of natives reach them the same through every form of operand:
// constants, variables of the operand's width, a variable outside its block,
// natives and conversions, and forms of another width.
TEST_F(ScriptObjects, NativeOperandsReadTheSameThroughEveryForm)
{
	// function int Sum(int L) { return <expression> + L; }, called with 5
	UFunction* Sum = NewFunction(Class, TEXT("Sum"), {{TEXT("L"), FParmSpec::Int, CPF_Parm}, {TEXT("ReturnValue"), FParmSpec::Int, DWORD(CPF_Parm) | CPF_ReturnParm}});
	const INT L = H(Parm(Sum, TEXT("L"))), Count = H(Prop(TEXT("Count"))), Fixed = H(Prop(TEXT("Fixed")));
	// An int local of Sum past the end of its block, and an int local of another function.
	const INT Outside = H(LooseInt(Sum, Sum->PropertiesSize + 8));
	UFunction* Wide = NewFunction(Class, TEXT("WideLocals"), {{TEXT("W0"), FParmSpec::Int, 0}});
	const INT Foreign = H(Parm(Wide, TEXT("W0")));
	enum { INT_TO_FLOAT = 0x3F, FLOAT_TO_INT = 0x44 };
	struct FCase
	{
		const char* Name;
		std::function<void(FScriptAssembler&)> Expression;
		INT Expected;
		UBOOL Refused;
	};
	const FCase Cases[] = {
		{"an int constant", [](FScriptAssembler& S) { S.IntConst(30); }, 35, 0},
		{"the int zero and one tokens", [](FScriptAssembler& S) { S.Native(146).Token(EX_IntOne).Token(EX_IntZero).EndParms(); }, 6, 0},
		{"a byte constant", [](FScriptAssembler& S) { S.Token(EX_IntConstByte).Byte(9); }, 14, 0},
		{"a local", [&](FScriptAssembler& S) { S.Token(EX_LocalVariable).Int(L); }, 10, 0},
		{"a member", [&](FScriptAssembler& S) { S.Token(EX_InstanceVariable).Int(Count); }, 12, 0},
		{"an element of a member array", [&](FScriptAssembler& S) { S.Token(EX_ArrayElement).IntConst(1).Token(EX_InstanceVariable).Int(Fixed); }, 16, 0},
		{"a local outside the block", [&](FScriptAssembler& S) { S.Token(EX_LocalVariable).Int(Outside); }, 5, 0},
		{"another function's local", [&](FScriptAssembler& S) { S.Token(EX_LocalVariable).Int(Foreign); }, 0, 1},
		{"a native of a native", [&](FScriptAssembler& S)
			{ S.Native(144).Native(146).Token(EX_LocalVariable).Int(L).IntConst(1).EndParms().IntConst(2).EndParms(); }, 17, 0},
		{"conversions", [&](FScriptAssembler& S)
			{ S.Cast(FLOAT_TO_INT).Native(173).Cast(INT_TO_FLOAT).IntConst(23).FloatConst(7.f).EndParms(); }, 7, 0},
		{"a whole member array", [&](FScriptAssembler& S) { S.Token(EX_InstanceVariable).Int(Fixed); }, 0, 1},
		{"a vector", [](FScriptAssembler& S) { S.VectorConst(1.f, 2.f, 3.f); }, 0, 1},
	};
	Obj->Count = 7;
	Obj->Fixed[1] = 11;
	for (const FCase& C : Cases)
	{
		FScriptAssembler Body;
		Body.Token(EX_Return).Native(146);
		C.Expression(Body);
		Body.Token(EX_LocalVariable).Int(L).EndParms();
		SetBody(Sum, Body);
		Messages.Lines.clear();
		struct FParms { INT L; INT ReturnValue; } Parms{5, -1};
		appCallScriptEvent(Obj, Sum, &Parms);
		EXPECT_EQ(Parms.ReturnValue, C.Expected) << C.Name;
		EXPECT_EQ(Messages.Lines.empty(), !C.Refused) << C.Name << (Messages.Lines.empty() ? "" : ": " + Messages.Lines[0]);
	}
}
