// Console commands run as script functions (typed parameters, optional and
// missing ones, "BadProperty", the executor, unknown words) and localised
// property values read from a small set of localisation files.
#include "core/Core.h"
#include "core/Package/UnExporter.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Script/ScriptFrame.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManagerLinux.h"
#include "core/System/Localization.h"
#include "CoreTestSupport.h"
#include "ObjectSystemFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using coretest::Narrow;

// The object that console commands are run on.
class UExportExecTarget : public UObject
{
	DECLARE_CLASS(UExportExecTarget, UObject, 0, ExportTest)
	INT Unused;
};
IMPLEMENT_CLASS(UExportExecTarget)

// A class with localised values of several shapes, and a subclass that adds one.
class UExportLocThing : public UObject
{
	DECLARE_CLASS(UExportLocThing, UObject, CLASS_Localized, ExportTest)
	FString Greeting;
	INT Trio[3];
	DWORD Bits;
	FString Plain;

	void StaticConstructor()
	{
		UClass* C = GetClass();
		appRegisterNativeProperty<UStrProperty>(C, TEXT("Plain"), CPP_PROPERTY_OFFSET(Plain), TEXT(""), 0);
		appRegisterNativeProperty<UBoolProperty>(C, TEXT("bOn"), CPP_PROPERTY_OFFSET(Bits), TEXT(""), CPF_Localized);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Trio"), CPP_PROPERTY_OFFSET(Trio), TEXT(""), CPF_Localized)->ElementCount = 3;
		appRegisterNativeProperty<UStrProperty>(C, TEXT("Greeting"), CPP_PROPERTY_OFFSET(Greeting), TEXT(""), CPF_Localized);
	}
};
IMPLEMENT_CLASS(UExportLocThing)

class UExportLocChild : public UExportLocThing
{
	DECLARE_CLASS(UExportLocChild, UExportLocThing, CLASS_Localized, ExportTest)
	FString Extra;

	void StaticConstructor()
	{
		appRegisterNativeProperty<UStrProperty>(GetClass(), TEXT("Extra"), CPP_PROPERTY_OFFSET(Extra), TEXT(""), CPF_Localized);
	}
};
IMPLEMENT_CLASS(UExportLocChild)

namespace
{
namespace fs = std::filesystem;

// What the last call of a console function received.
struct FReceived
{
	INT Calls = 0;
	std::vector<std::string> Values;
};
FReceived GReceived;

// Bound to every test function: records each parameter's value as text.
void execRecordParms(UObject*, FScriptFrame& Stack, void*)
{
	++GReceived.Calls;
	GReceived.Values.clear();
	UFunction* F = static_cast<UFunction*>(Stack.Node);
	for (UField* Field = F->Children; Field; Field = Field->Next)
	{
		UProperty* P = Cast<UProperty>(Field);
		if (!P || !(P->PropFlags & CPF_Parm)) break;
		FString Text;
		P->ValueToText(Text, Stack.Locals + P->Offset, nullptr, 0);
		GReceived.Values.push_back(Narrow(*Text));
	}
}

struct FExportParmSpec
{
	const TCHAR* Name;
	enum EKind { Int, Float, Str, NameKind, Object } Kind;
	DWORD Flags;
};

// A function of the target class with the given parameters (declaration order).
UFunction* MakeFunction(const TCHAR* Name, DWORD FunctionFlags, const std::vector<FExportParmSpec>& Parms)
{
	UClass* Class = UExportExecTarget::StaticClass();
	UFunction* F = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), Class, FName(Name)));
	for (auto It = Parms.rbegin(); It != Parms.rend(); ++It)
	{
		const DWORD Flags = CPF_Parm | It->Flags;
		switch (It->Kind)
		{
		case FExportParmSpec::Int: appRegisterNativeProperty<UIntProperty>(F, It->Name, 0, TEXT(""), Flags); break;
		case FExportParmSpec::Float: appRegisterNativeProperty<UFloatProperty>(F, It->Name, 0, TEXT(""), Flags); break;
		case FExportParmSpec::Str: appRegisterNativeProperty<UStrProperty>(F, It->Name, 0, TEXT(""), Flags); break;
		case FExportParmSpec::NameKind: appRegisterNativeProperty<UNameProperty>(F, It->Name, 0, TEXT(""), Flags); break;
		case FExportParmSpec::Object:
			appRegisterNativeProperty<UObjectProperty>(F, It->Name, 0, TEXT(""), Flags)->ObjectClass = Class;
			break;
		}
	}
	FArchive Ar;
	F->LayoutProperties(Ar, 1);
	F->CountParms();
	F->Bind();
	F->FunctionFlags = FunctionFlags;
	F->NativeFunc = &execRecordParms;
	const INT Bucket = F->GetFName().GetIndex() & (FIELD_HASH_BUCKETS - 1);
	F->HashNext = Class->FuncHash[Bucket];
	Class->FuncHash[Bucket] = F;
	return F;
}

// Localisation files in a temporary folder, read through a real configuration cache.
struct LocalisationFiles : public ::testing::Test
{
	coretest::TempDir Dir;
	FFileManagerWindows Real;
	FFileManager* SavedFM = nullptr;
	FConfigCache* SavedConfig = nullptr;
	UBOOL SavedStarted = 0;
	UBOOL SavedEditor = 0;
	UBOOL SavedScriptable = 0;
	FString Was;
	FConfigCacheIni Cache;

	void SetUp() override
	{
		coretest::StartObjectSystem();
		fs::create_directories(Dir / "System");
		coretest::WriteFile(Dir / "System/Core.int", "[Errors]\r\nBadProperty='%s': bad or missing parameter '%s'\r\n");
		coretest::WriteFile(Dir / "System/ExportTest.int",
			"[ExportLocThing]\r\nGreeting=Hello\r\nTrio[0]=10\r\nTrio[2]=30\r\nbOn=maybe\r\nPlain=NotRead\r\n"
			"[ExportLocChild]\r\nExtra=More\r\nTrio[1]=21\r\n");
		coretest::WriteFile(Dir / "System/ExportLocPkg.int", "[LocThing1]\r\nGreeting=Good day\r\nbOn=True\r\nTrio[1]=7\r\n");
		Was = Real.GetDefaultDirectory();
		ASSERT_TRUE(Real.SetDefaultDirectory(*FString(coretest::Wide(Dir / "System").c_str())));
		SavedFM = GFileManager;
		GFileManager = &Real;
		SavedConfig = GConfig;
		SavedStarted = GIsStarted;
		SavedEditor = GIsEditor;
		SavedScriptable = GIsScriptable;
		Cache.Init(TEXT("Sys.ini"), TEXT("Usr.ini"), 1);
		GConfig = &Cache;
		GIsStarted = 1;
		GIsEditor = 0;
		GIsScriptable = 1;
		appSetLanguage(TEXT("int"));
	}
	void TearDown() override
	{
		GConfig = SavedConfig;
		GIsStarted = SavedStarted;
		GIsEditor = SavedEditor;
		GIsScriptable = SavedScriptable;
		GFileManager = SavedFM;
		Real.SetDefaultDirectory(*Was);
	}
};

struct ExecAsScriptFunction : public LocalisationFiles
{
	UExportExecTarget* Target = nullptr;
	UExportExecTarget* Other = nullptr;

	void SetUp() override
	{
		LocalisationFiles::SetUp();
		static bool Made = false;
		if (!Made)
		{
			using K = FExportParmSpec;
			// Names keep the spelling they were first made with, so the parameters
			// that messages name are ones no other test spells otherwise.
			MakeFunction(TEXT("ExecAll"), FUNC_ConsoleExec,
				{{TEXT("ExecWhole"), K::Int, 0}, {TEXT("ExecFraction"), K::Float, 0}, {TEXT("ExecLabel"), K::NameKind, 0},
				 {TEXT("ExecThing"), K::Object, 0}, {TEXT("ExecRest"), K::Str, 0}});
			MakeFunction(TEXT("ExecOpt"), FUNC_ConsoleExec, {{TEXT("ExecFirst"), K::Int, 0}, {TEXT("ExecSecond"), K::Int, CPF_OptionalParm}});
			MakeFunction(TEXT("ExecWho"), FUNC_ConsoleExec, {{TEXT("Who"), K::Object, 0}, {TEXT("Count"), K::Int, 0}});
			MakeFunction(TEXT("ExecText"), FUNC_ConsoleExec, {{TEXT("Line"), K::Str, 0}, {TEXT("After"), K::Int, CPF_OptionalParm}});
			MakeFunction(TEXT("NotForConsole"), 0, {{TEXT("A"), K::Int, 0}});
			Made = true;
		}
		UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("ExecTestPkg"));
		Target = static_cast<UExportExecTarget*>(UObject::FindObject(UExportExecTarget::StaticClass(), Pkg, TEXT("ExecTarget")));
		if (!Target)
			Target = static_cast<UExportExecTarget*>(UObject::ConstructObject(UExportExecTarget::StaticClass(), Pkg, FName(TEXT("ExecTarget"))));
		Other = static_cast<UExportExecTarget*>(UObject::FindObject(UExportExecTarget::StaticClass(), Pkg, TEXT("ExecOther")));
		if (!Other)
			Other = static_cast<UExportExecTarget*>(UObject::ConstructObject(UExportExecTarget::StaticClass(), Pkg, FName(TEXT("ExecOther"))));
		GReceived = FReceived();
	}
};
}

TEST_F(ExecAsScriptFunction, CommandsCallTheFunctionWithTypedParametersOrReportTheBadOne)
{
	struct FCase
	{
		const char* Command;
		bool Executor;
		bool Result;
		// Empty when the function must not be called.
		std::vector<std::string> Received;
		std::string Message;
	} Cases[] = {
		// Every kind; the string takes the rest of the line, blanks included.
		{"ExecAll 12 2.5 Hello ExportExecTarget'ExecTestPkg.ExecOther' rest  of line", false, true,
		 {"12", "2.500000", "Hello", "ExportExecTarget'ExecTestPkg.ExecOther'", "rest  of line"}, ""},
		// The name of the command is read case-insensitively and can be quoted;
		// a float does not swallow the parameters after it; ";" lines are skipped.
		{"\"execall\" -3 1.25\r\n;comment\r\n Tag None x", false, true, {"-3", "1.250000", "Tag", "None", "x"}, ""},
		{"ExecAll x 2.5 Hello None text", false, true, {}, "'ExecAll': bad or missing parameter 'ExecWhole'"},
		{"ExecAll 1 2.5 Hello NoSuchObject text", false, true, {}, "'ExecAll': bad or missing parameter 'ExecThing'"},
		{"ExecAll 1 2.5 Hello None", false, true, {}, "'ExecAll': bad or missing parameter 'ExecRest'"},
		// A missing optional parameter calls with what was read.
		{"ExecOpt 5", false, true, {"5", "0"}, ""},
		{"ExecOpt 5 6", false, true, {"5", "6"}, ""},
		{"ExecOpt 5 zz", false, true, {"5", "0"}, ""},
		{"ExecOpt", false, true, {}, "'ExecOpt': bad or missing parameter 'ExecFirst'"},
		// The executor fills the first object parameter without reading text.
		{"ExecWho 3", true, true, {"ExportExecTarget'ExecTestPkg.ExecOther'", "3"}, ""},
		{"ExecWho None 4", false, true, {"None", "4"}, ""},
		{"ExecText one 2 three", false, true, {"one 2 three", "0"}, ""},
		// Unknown words, functions not for the console and empty commands are not handled.
		{"NotForConsole 1", false, false, {}, ""},
		{"NoFunctionOfThisNameAtAll 1", false, false, {}, ""},
		{"Unused 1", false, false, {}, ""},
		{"   ", false, false, {}, ""},
	};
	for (const FCase& Case : Cases)
	{
		GReceived = FReceived();
		FStringOutputDevice Out;
		const std::u16string Cmd = coretest::Wide(Case.Command);
		const UBOOL Result = appExecAsScriptFunction(Target, Cmd.c_str(), Out, Case.Executor ? Other : nullptr);
		EXPECT_EQ(Result != 0, Case.Result) << Case.Command;
		EXPECT_EQ(GReceived.Calls, Case.Received.empty() ? 0 : 1) << Case.Command;
		EXPECT_EQ(GReceived.Values, Case.Received) << Case.Command;
		EXPECT_EQ(Narrow(*Out.Text), Case.Message) << Case.Command;
	}
	// The unknown word was looked up without entering it in the name table.
	EXPECT_EQ(FName(TEXT("NoFunctionOfThisNameAtAll"), NameFindOnly), FName(NAME_None));
}

TEST_F(ExecAsScriptFunction, NothingRunsWhileScriptingIsOffOrWithoutAnObject)
{
	FStringOutputDevice Out;
	GIsScriptable = 0;
	EXPECT_FALSE(appExecAsScriptFunction(Target, TEXT("ExecOpt 1"), Out, nullptr));
	GIsScriptable = 1;
	EXPECT_FALSE(appExecAsScriptFunction(nullptr, TEXT("ExecOpt 1"), Out, nullptr));
	EXPECT_EQ(GReceived.Calls, 0);
	// A command word longer than any function name names none.
	const std::u16string Long = coretest::Wide(std::string(150, 'E'));
	EXPECT_FALSE(appExecAsScriptFunction(Target, Long.c_str(), Out, nullptr));
	EXPECT_TRUE(appExecAsScriptFunction(Target, TEXT("ExecOpt 1"), Out, nullptr));
	EXPECT_EQ(GReceived.Calls, 1);
}

TEST_F(LocalisationFiles, LocalisedValuesComeFromTheClassAndObjectSections)
{
	UClass* Thing = UExportLocThing::StaticClass();
	UExportLocThing* Defaults = static_cast<UExportLocThing*>(Thing->GetDefaultObject());
	ASSERT_NE(Defaults, nullptr);
	Defaults->Trio[1] = 2;
	Defaults->Bits = 1;
	appReadLocalisedProperties(Defaults, 0);
	// A bad text and a missing key leave the element; an unflagged property is not read.
	EXPECT_EQ(Narrow(*Defaults->Greeting), "Hello");
	EXPECT_EQ(Defaults->Trio[0], 10);
	EXPECT_EQ(Defaults->Trio[1], 2);
	EXPECT_EQ(Defaults->Trio[2], 30);
	EXPECT_EQ(Defaults->Bits, 1u);
	EXPECT_EQ(Narrow(*Defaults->Plain), "");

	// A subclass's default reads its super class's section first, then its own.
	UExportLocChild* ChildDefaults = static_cast<UExportLocChild*>(UExportLocChild::StaticClass()->GetDefaultObject());
	ASSERT_NE(ChildDefaults, nullptr);
	ChildDefaults->Greeting = TEXT("");
	ChildDefaults->Trio[0] = 0;
	appReadLocalisedProperties(ChildDefaults, 1);
	EXPECT_EQ(Narrow(*ChildDefaults->Greeting), "Hello");
	EXPECT_EQ(Narrow(*ChildDefaults->Extra), "More");
	EXPECT_EQ(ChildDefaults->Trio[0], 10);
	EXPECT_EQ(ChildDefaults->Trio[1], 21);

	// Any other object reads its outer's file, section its own name.
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("ExportLocPkg"));
	auto* Obj = static_cast<UExportLocThing*>(UObject::ConstructObject(Thing, Pkg, FName(TEXT("LocThing1"))));
	Obj->Greeting = TEXT("");
	Obj->Trio[0] = 1;
	Obj->Bits = 0;
	appReadLocalisedProperties(Obj, 1);
	EXPECT_EQ(Narrow(*Obj->Greeting), "Good day");
	EXPECT_EQ(Obj->Trio[0], 1);
	EXPECT_EQ(Obj->Trio[1], 7);
	EXPECT_EQ(Obj->Bits, 1u);

	// A class without localised values reads nothing, except in the editor.
	Obj->Greeting = TEXT("x");
	Thing->ClassFlags &= ~CLASS_Localized;
	appReadLocalisedProperties(Obj, 0);
	EXPECT_EQ(Narrow(*Obj->Greeting), "x");
	GIsEditor = 1;
	appReadLocalisedProperties(Obj, 0);
	EXPECT_EQ(Narrow(*Obj->Greeting), "Good day");
	Thing->ClassFlags |= CLASS_Localized;
}
