// A commandlet's Main: the class's script "Main" run on the command text, and
// the native by which script reaches the C++ Main.
#include "core/Core.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/UnNativeRegistration.h"
#include "ScriptTestSupport.h"
#include "ObjectSystemFixture.h"

#include <gtest/gtest.h>

using namespace scripttest;

// Has no Main of its own, so a call to Main lands in what UCommandlet provides, which is the way
// from C++ into script that these tests exercise.
class UGhScriptCommandlet : public UCommandlet
{
	DECLARE_CLASS(UGhScriptCommandlet, UCommandlet, CLASS_Transient, CommandletTest)
};
IMPLEMENT_CLASS(UGhScriptCommandlet)

// Answers the length of its text plus 1000, so a call that reaches it is seen.
class UGhNativeCommandlet : public UCommandlet
{
	DECLARE_CLASS(UGhNativeCommandlet, UCommandlet, CLASS_Transient, CommandletTest)
	INT Main(const TCHAR* Parms) override { return 1000 + appStrlen(Parms); }
};
IMPLEMENT_CLASS(UGhNativeCommandlet)

namespace
{
	// GIsScriptable is global, so the fixture saves it, switches it on for each test and puts it
	// back afterwards, even when a test has turned it off midway.
	struct CommandletMain : public ::testing::Test
	{
		void SetUp() override
		{
			coretest::StartObjectSystem();
			SavedScriptable = GIsScriptable;
			GIsScriptable = 1;
		}
		void TearDown() override { GIsScriptable = SavedScriptable; }

		// "function int Main(string Parms)" in Class with Body; FunctionFlags added.
		UFunction* AddMain(UClass* Class, FScriptAssembler* Body, DWORD FunctionFlags = 0)
		{
			UFunction* F = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), Class, FName(TEXT("Main"))));
			// Both properties are registered before LayoutProperties and CountParms run, because
			// those two work on the properties the function already has.
			appRegisterNativeProperty<UIntProperty>(F, TEXT("ReturnValue"), 0, TEXT(""), DWORD(CPF_Parm) | CPF_ReturnParm);
			appRegisterNativeProperty<UStrProperty>(F, TEXT("Parms"), 0, TEXT(""), CPF_Parm);
			FArchive Ar;
			F->LayoutProperties(Ar, 1);
			F->CountParms();
			F->FunctionFlags |= FunctionFlags;
			if (Body)
				for (BYTE B : Body->Bytes) F->Script.AddItem(B);
			// The mask picks the bucket from the name's index. The function goes in at the head of
			// the chain, so a lookup from the head meets it before older entries of that bucket.
			const INT Bucket = F->GetFName().GetIndex() & (FIELD_HASH_BUCKETS - 1);
			F->HashNext = Class->FuncHash[Bucket];
			Class->FuncHash[Bucket] = F;
			return F;
		}
		void RemoveMain(UClass* Class, UFunction* F)
		{
			// Unlinks F only while it is still the head of its chain, so call this before anything
			// else is linked into that bucket. The class outlives a test, and a Main left linked
			// would be found by the next one.
			const INT Bucket = F->GetFName().GetIndex() & (FIELD_HASH_BUCKETS - 1);
			if (Class->FuncHash[Bucket] == F) Class->FuncHash[Bucket] = F->HashNext;
		}
		template <class T> T* Make()
		{
			return static_cast<T*>(UObject::ConstructObject(T::StaticClass(), UObject::CreatePackage(nullptr, TEXT("CommandletTestPkg"))));
		}
		UBOOL SavedScriptable = 0;
	};
}

TEST_F(CommandletMain, RunsTheScriptMainOnTheCommandText)
{
	UClass* Class = UGhScriptCommandlet::StaticClass();
	UProperty* Parms = nullptr;
	FScriptAssembler Body;
	// Added without a body first: the bytecode below names the Parms property by its handle, and
	// that property exists only once AddMain has made it.
	UFunction* F = AddMain(Class, nullptr);
	for (UField* Field = F->Children; Field; Field = Field->Next)
		if (Field->GetFName() == FName(TEXT("Parms"))) Parms = static_cast<UProperty*>(Field);
	ASSERT_NE(Parms, nullptr);
	// return Len(Parms) + 1
	Body.Token(EX_Return).Native(146).Native(125).Token(EX_LocalVariable).Int(appObjectToScriptHandle(Parms)).EndParms()
		.Token(EX_IntOne).EndParms();
	Body.Token(EX_Return).Token(EX_Nothing);
	for (BYTE B : Body.Bytes) F->Script.AddItem(B);
	UGhScriptCommandlet* Commandlet = Make<UGhScriptCommandlet>();

	// The first text has 21 characters, so the script answers 22. Empty text gives 0 + 1, and a
	// null pointer must act the same as empty text.
	struct FCase { const TCHAR* Text; INT Answer; } Cases[] = {{TEXT("-unattended map=Entry"), 22}, {TEXT(""), 1}, {nullptr, 1}};
	for (const FCase& C : Cases) EXPECT_EQ(Commandlet->Main(C.Text), C.Answer);

	// Script switched off finds no function: nothing runs.
	GIsScriptable = 0;
	// The script would answer 4 for this text, so 0 shows that it did not run.
	EXPECT_EQ(Commandlet->Main(TEXT("abc")), 0);
	RemoveMain(Class, F);
}

TEST_F(CommandletMain, WithoutAScriptBodyMainAnswersZero)
{
	UClass* Class = UGhScriptCommandlet::StaticClass();
	UGhScriptCommandlet* Commandlet = Make<UGhScriptCommandlet>();
	EXPECT_EQ(Commandlet->Main(TEXT("abc")), 0) << "no Main at all";
	// A native Main bound to the commandlet's native would lead straight back.
	UFunction* F = AddMain(Class, nullptr, FUNC_Native);
	// This handler calls the C++ Main, which looks up the script Main again. The answer must be 0
	// rather than endless recursion.
	F->NativeFunc = *appFindCoreCommandletSymbol(TEXT("intUCommandletexecMain"));
	EXPECT_EQ(Commandlet->Main(TEXT("abc")), 0);
	RemoveMain(Class, F);
}

TEST_F(CommandletMain, TheNativeReadsTheTextAndAnswersTheCppMain)
{
	FNativeHandler* Native = appFindCoreCommandletSymbol(TEXT("intUCommandletexecMain"));
	ASSERT_NE(Native, nullptr);
	// "-abc" has 4 characters, hence 1004 from the C++ override. The script commandlet has no
	// script Main linked here, so it answers 0.
	struct FCase { UObject* Self; INT Answer; } Cases[] = {
		{Make<UGhNativeCommandlet>(), 1004},
		{Make<UGhScriptCommandlet>(), 0},
		// Not a commandlet: the text is read, nothing is called.
		{UObject::CreatePackage(nullptr, TEXT("CommandletTestPkg")), 0},
	};
	for (const FCase& C : Cases)
	{
		FScriptAssembler Code;
		// EX_Nothing is a marker behind the parameters. The native must stop on it, at Size() - 1,
		// and not read it.
		Code.StringConst("-abc").EndParms().Token(EX_Nothing);
		FScriptFrame Frame(nullptr, C.Self, Code.Data(), Code.Size(), 0, nullptr);
		// Starts at -1 so that an expected 0 proves the native wrote its result.
		INT Result = -1;
		(*Native)(C.Self, Frame, &Result);
		EXPECT_EQ(Result, C.Answer) << coretest::Narrow(C.Self->GetName());
		EXPECT_EQ(Frame.Code - Code.Data(), Code.Size() - 1) << "the text and the end of the parameters are read";
	}
}
