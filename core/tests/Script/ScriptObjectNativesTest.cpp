// Tokens and natives over real objects: new, the class and object casts, the
// object, name and class natives, their conversions and the by-name natives.
#include "ScriptTestSupport.h"
#include "core/Core.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/Strings.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManagerLinux.h"
#include "core/System/Localization.h"
#include "ObjectSystemFixture.h"

#include <functional>

using namespace scripttest;

// Runs object tokens and natives against live objects, classes and configuration rather than bare
// values. The fixture starts the object system, then makes a package and a function object that
// serve as outer, operand and calling object. On evaluates one assembled expression, while ByName
// looks up a handler by its symbol and calls it directly on a parameter list. The two classes
// declared first supply int members that the property text and configuration natives reach through
// their registered offsets.
class UScriptNativesTestObject : public UObject
{
	DECLARE_CLASS(UScriptNativesTestObject, UObject, 0, ScriptNativesTest)
	INT Health;
	INT Locked;

	void StaticConstructor()
	{
		// Registration puts a property at the front of the chain, so Locked goes first to leave
		// Health ahead of it, as declared. Locked carries flag 0x2 and Health none, and the
		// property text test relies on that: text can be set on Health but not on Locked.
		UClass* C = GetClass();
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Locked"), CPP_PROPERTY_OFFSET(Locked), TEXT("Test"), 0x2);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Health"), CPP_PROPERTY_OFFSET(Health), TEXT("Test"), 0);
	}
};
IMPLEMENT_CLASS(UScriptNativesTestObject)

// A configurable class for the configuration natives.
class UScriptConfigTestObject : public UObject
{
	DECLARE_CLASS(UScriptConfigTestObject, UObject, CLASS_Config, ScriptNativesTest)
	INT Speed;

	void StaticConstructor()
	{
		// CPF_Config marks Speed for the configuration natives, which store it under the section
		// "ScriptNativesTest.ScriptConfigTestObject" and the key Speed.
		appRegisterNativeProperty<UIntProperty>(GetClass(), TEXT("Speed"), CPP_PROPERTY_OFFSET(Speed), TEXT("Test"), CPF_Config);
	}
};
IMPLEMENT_CLASS(UScriptConfigTestObject)

namespace
{

	struct ScriptObjectNatives : public ::testing::Test
	{
		FMessageRecorder Messages;
		UPackage* Package = nullptr;
		UFunction* Function = nullptr;

		void SetUp() override
		{
			// Must come first, since the package, the function and the names below need a running
			// object system.
			coretest::StartObjectSystem();
			RegisterTestTokens();
			Recorded().clear();
			Package = UObject::CreatePackage(nullptr, TEXT("ScriptNativesPkg"));
			// The test class is the outer, which gives the function the path
			// "ScriptNativesTest.ScriptNativesTestObject.SomeFunction" that the find cases use.
			Function = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), UScriptNativesTestObject::StaticClass(), FName(TEXT("SomeFunction"))));
			// A fatal failure in SetUp keeps the test body from running, so the tests need not
			// check Function again.
			ASSERT_TRUE(Function);
		}
		template <typename T> T On(UObject* Self, FScriptAssembler& S)
		{
			// Starts as zero, null or an empty string, so a result type such as FString is a
			// constructed object when the token writes to it. The frame has neither a function nor
			// locals, so S may not name a local variable.
			T Value{};
			FScriptFrame Frame(nullptr, Self, S.Data(), S.Size(), 0, nullptr);
			Frame.Step(Self, &Value);
			return Value;
		}
		// Runs a native bound by name over the parameter list in S.
		template <typename T> T ByName(const TCHAR* Symbol, UObject* Self, FScriptAssembler& S)
		{
			FNativeHandler* Handler = appFindCoreNativeSymbol(Symbol);
			// A fatal assertion is not possible in a function that returns a value, so the missing
			// handler is reported here and the call is skipped below.
			EXPECT_TRUE(Handler) << coretest::Narrow(Symbol);
			T Value{};
			if (!Handler) return Value;
			// A new frame starts at the beginning of S, so the same parameter list can serve
			// several calls.
			FScriptFrame Frame(nullptr, Self, S.Data(), S.Size(), 0, nullptr);
			(*Handler)(Self, Frame, &Value);
			// The handler must have consumed its whole list, end token included. One that reads
			// too few parameters fails here even if its result is right.
			EXPECT_EQ(Frame.Code, S.Data() + S.Size()) << coretest::Narrow(Symbol);
			return Value;
		}
	};
}

TEST_F(ScriptObjectNatives, CastsFollowTheClassChain)
{
	struct FCase
	{
		const char* What;
		// EX_DynamicCast tests the class of the operand, while EX_MetaCast takes the operand
		// itself as the class to test. Function is therefore a valid operand for the first, but
		// gives none with the second.
		EScriptToken Token;
		UClass* Target;
		UObject* Operand;
		UObject* Expected;
	} Cases[] = {
		{"object to own class", EX_DynamicCast, UFunction::StaticClass(), Function, Function},
		{"object to a super class", EX_DynamicCast, UStruct::StaticClass(), Function, Function},
		{"object to a sibling class", EX_DynamicCast, UClass::StaticClass(), Function, nullptr},
		{"none object", EX_DynamicCast, UStruct::StaticClass(), nullptr, nullptr},
		{"none target keeps the object", EX_DynamicCast, nullptr, Function, Function},
		{"class to itself", EX_MetaCast, UFunction::StaticClass(), UFunction::StaticClass(), UFunction::StaticClass()},
		{"class to its super class", EX_MetaCast, UField::StaticClass(), UFunction::StaticClass(), UFunction::StaticClass()},
		{"class to a subclass", EX_MetaCast, UFunction::StaticClass(), UStruct::StaticClass(), nullptr},
		{"an object that is no class", EX_MetaCast, UField::StaticClass(), Function, nullptr},
	};
	for (const FCase& C : Cases)
	{
		FScriptAssembler S;
		S.Token(C.Token).Int(H(C.Target)).Token(EX_ObjectConst).Int(H(C.Operand));
		// Filled with a pointer that no case expects, so a cast that fails to write its result is
		// noticed even where none is the right answer.
		UObject* Value = reinterpret_cast<UObject*>(&S);
		FScriptFrame Frame(nullptr, nullptr, S.Data(), S.Size(), 0, nullptr);
		Frame.Step(nullptr, &Value);
		EXPECT_EQ(Value, C.Expected) << C.What;
		// A failed cast must still consume its operand: ten bytes here, two tokens with four bytes
		// after each.
		EXPECT_EQ(Frame.Code, S.Data() + S.Size()) << C.What;
	}
}

TEST_F(ScriptObjectNatives, NewCreatesWithAllowedFlagsAndDefaultOuter)
{
	struct FCase
	{
		// Flags that are not allowed are dropped and reported, but the object is still made. 0xC
		// is 0x4 and 0x8 together: 0x4 is kept, and the message names 0x8 alone.
		INT Flags;
		const char* Name;
		bool OuterNone;
		DWORD ExpectedFlags;
		const char* Message;
	} Cases[] = {
		{0x1, "MadeOne", false, 0x1, nullptr},
		{0x2, "MadeTwo", false, 0x0, "new: Flags 00000002 not allowed"},
		{0xC, "MadeThree", true, 0x4, "new: Flags 00000008 not allowed"},
	};
	for (const FCase& C : Cases)
	{
		Messages.Lines.clear();
		FScriptAssembler S;
		S.Token(EX_New);
		if (C.OuterNone) S.Token(EX_NoObject);
		else S.Token(EX_ObjectConst).Int(H(Package));
		// The operands have a fixed order: outer, name, flags, class.
		S.StringConst(C.Name).IntConst(C.Flags).Token(EX_ObjectConst).Int(H(UScriptNativesTestObject::StaticClass()));
		UObject* Made = On<UObject*>(Package, S);
		ASSERT_TRUE(Made) << C.Name;
		EXPECT_EQ(coretest::Narrow(Made->GetName()), C.Name);
		// The calling object is Package in these cases too, so the row with no outer shows that
		// the default is the transient package and not the caller.
		EXPECT_EQ(Made->GetOuter(), C.OuterNone ? static_cast<UObject*>(GTransientPackage) : Package);
		EXPECT_EQ(Made->GetClass(), UScriptNativesTestObject::StaticClass());
		// Masked to the low four bits, which hold the flags asked for, so other flags on the new
		// object do not matter.
		EXPECT_EQ(Made->GetFlags() & 0xFu, C.ExpectedFlags) << C.Name;
		if (C.Message)
		{
			EXPECT_TRUE(Messages.Has(C.Message)) << C.Message;
		}
		else
		{
			EXPECT_TRUE(Messages.Lines.empty());
		}
	}
	// Without a class nothing is made, and the result is none.
	FScriptAssembler S;
	// Here the outer is left out with EX_Nothing instead of being given as none. The operands are
	// still read in full before the missing class gives none.
	S.Token(EX_New).Token(EX_Nothing).StringConst("").IntConst(0).Token(EX_NoObject);
	EXPECT_EQ(On<UObject*>(Package, S), nullptr);
}

TEST_F(ScriptObjectNatives, ObjectNameAndClassNatives)
{
	// Name constants are written as indices into the name table. The class names stand there
	// without their C++ prefix, so UStruct is "Struct".
	const INT StructName = FName(TEXT("Struct")).GetIndex();
	const INT FieldName = FName(TEXT("Field")).GetIndex();
	const INT ClassName = FName(TEXT("Class")).GetIndex();
	struct FCase
	{
		const char* What;
		// These lambdas capture the indices above and the fixture, so a plain function pointer
		// would not do.
		std::function<void(FScriptAssembler&)> Build;
		INT Expected;
	} Cases[] = {
		{"IsA own", [&](FScriptAssembler& S) { S.Native(303).NameConst(FName(TEXT("Function")).GetIndex()).EndParms(); }, 1},
		{"IsA super", [&](FScriptAssembler& S) { S.Native(303).NameConst(StructName).EndParms(); }, 1},
		{"IsA other", [&](FScriptAssembler& S) { S.Native(303).NameConst(ClassName).EndParms(); }, 0},
		{"child of super", [&](FScriptAssembler& S) { S.Native(258).Token(EX_ObjectConst).Int(H(UFunction::StaticClass())).Token(EX_ObjectConst).Int(H(UField::StaticClass())).EndParms(); }, 1},
		{"child of itself", [&](FScriptAssembler& S) { S.Native(258).Token(EX_ObjectConst).Int(H(UField::StaticClass())).Token(EX_ObjectConst).Int(H(UField::StaticClass())).EndParms(); }, 1},
		{"not child of sub", [&](FScriptAssembler& S) { S.Native(258).Token(EX_ObjectConst).Int(H(UField::StaticClass())).Token(EX_ObjectConst).Int(H(UFunction::StaticClass())).EndParms(); }, 0},
		{"child of none", [&](FScriptAssembler& S) { S.Native(258).Token(EX_ObjectConst).Int(H(UField::StaticClass())).Token(EX_NoObject).EndParms(); }, 0},
		{"name ==", [&](FScriptAssembler& S) { S.Native(254).NameConst(FieldName).NameConst(FieldName).EndParms(); }, 1},
		{"name !=", [&](FScriptAssembler& S) { S.Native(255).NameConst(FieldName).NameConst(StructName).EndParms(); }, 1},
		{"object ==", [&](FScriptAssembler& S) { S.Native(114).Token(EX_Self).Token(EX_ObjectConst).Int(H(Function)).EndParms(); }, 1},
		{"object !=", [&](FScriptAssembler& S) { S.Native(119).Token(EX_Self).Token(EX_NoObject).EndParms(); }, 1},
		{"object to bool", [&](FScriptAssembler& S) { S.Cast(71).Token(EX_Self); }, 1},
		{"none to bool", [&](FScriptAssembler& S) { S.Cast(71).Token(EX_NoObject); }, 0},
		{"name to bool", [&](FScriptAssembler& S) { S.Cast(72).NameConst(FieldName); }, 1},
		{"None to bool", [&](FScriptAssembler& S) { S.Cast(72).NameConst(NAME_None); }, 0},
	};
	for (const FCase& C : Cases)
	{
		FScriptAssembler S;
		C.Build(S);
		// Function is the calling object, so EX_Self gives it and IsA tests it: it is a Function
		// and a Struct, but not a Class. Truth values come back as a whole INT, 0 or 1.
		EXPECT_EQ(On<INT>(Function, S), C.Expected) << C.What;
	}
	struct FTextCase
	{
		std::function<void(FScriptAssembler&)> Build;
		const char* Expected;
	} Texts[] = {
		{[&](FScriptAssembler& S) { S.Cast(86).Token(EX_Self); }, "SomeFunction"},
		{[&](FScriptAssembler& S) { S.Cast(86).Token(EX_NoObject); }, "None"},
		{[&](FScriptAssembler& S) { S.Cast(87).NameConst(StructName); }, "Struct"},
	};
	for (const FTextCase& C : Texts)
	{
		FScriptAssembler S;
		C.Build(S);
		EXPECT_EQ(coretest::Narrow(*On<FString>(Function, S)), C.Expected);
	}
}

TEST_F(ScriptObjectNatives, LogRunsItsParametersSilentlyAndWarnReports)
{
	FScriptAssembler S;
	// The third parameter is itself a call, with its own end token before that of 231. The
	// recorded 5 shows that a silent log still evaluates its parameters, which may have effects.
	S.Native(231).StringConst("quiet").NameConst(FName(TEXT("Tag")).GetIndex()).Token(Record).IntConst(5).EndParms().EndParms();
	// Both optional parameters are left out with EX_Nothing. The warning after it is reached only
	// if this list is consumed exactly.
	S.Native(231).StringConst("short").Token(EX_Nothing).Token(EX_Nothing).EndParms();
	// The text must come out unchanged, so it may not be used as a format string: "%s" has no
	// argument to read.
	S.Native(232).StringConst("loud %s").EndParms();
	S.Token(EX_Return).Token(EX_Nothing);
	RunBody(S, nullptr, nullptr);
	EXPECT_EQ(Recorded(), std::vector<INT>({5}));
	EXPECT_EQ(Messages.Lines, std::vector<std::string>({"loud %s"}));
}

TEST_F(ScriptObjectNatives, ByNameNativesFindObjectsEnumsAndPropertyTexts)
{
	// GetEnum: in range, out of range, not an enumeration.
	UEnum* Enum = static_cast<UEnum*>(UObject::ConstructObject(UEnum::StaticClass(), Function, FName(TEXT("EColour"))));
	// The position in Names is the index that GetEnum takes: Red is 0 and Green 1, so 2 is the
	// first index past the end.
	Enum->Names.AddItem(FName(TEXT("Red")));
	Enum->Names.AddItem(FName(TEXT("Green")));
	struct FEnumCase
	{
		UObject* Object;
		INT Index;
		FName Expected;
	} Enums[] = {{Enum, 1, FName(TEXT("Green"))}, {Enum, 2, FName(NAME_None)}, {Enum, -1, FName(NAME_None)}, {Function, 0, FName(NAME_None)}};
	for (const FEnumCase& C : Enums)
	{
		FScriptAssembler S;
		S.Token(EX_ObjectConst).Int(H(C.Object)).IntConst(C.Index).EndParms();
		EXPECT_EQ(ByName<FName>(TEXT("intUObjectexecGetEnum"), nullptr, S), C.Expected) << C.Index;
	}

	// FindObject by path and class; a wrong class or an unknown path finds none.
	const std::string Path = coretest::Narrow(Function->GetPath());
	ASSERT_EQ(Path, "ScriptNativesTest.ScriptNativesTestObject.SomeFunction");
	struct FFindCase
	{
		const char* Path;
		UClass* Class;
		UObject* Expected;
	} Finds[] = {{Path.c_str(), UFunction::StaticClass(), Function},
		{Path.c_str(), UField::StaticClass(), Function},
		{Path.c_str(), UClass::StaticClass(), nullptr},
		{"ScriptNativesTest.ScriptNativesTestObject.NoSuchThing", UFunction::StaticClass(), nullptr}};
	for (const FFindCase& C : Finds)
	{
		// For an object already in memory the loading native must answer as the finding one does,
		// and an unknown path must give none from both.
		for (const TCHAR* Symbol : {TEXT("intUObjectexecFindObject"), TEXT("intUObjectexecDynamicLoadObject")})
		{
			FScriptAssembler S;
			S.StringConst(C.Path).Token(EX_ObjectConst).Int(H(C.Class)).EndParms();
			EXPECT_EQ(ByName<UObject*>(Symbol, nullptr, S), C.Expected) << C.Path << " " << coretest::Narrow(Symbol);
		}
	}

	// Property texts of a public property of the object's class; a constant one takes no text.
	UClass* Class = UScriptNativesTestObject::StaticClass();
	// The class outlives the test, so this keeps a repeated run in the same process from laying it
	// out again.
	static bool LaidOut = false;
	if (!LaidOut)
	{
		FArchive Ar;
		Class->LayoutProperties(Ar, 0);
		LaidOut = true;
	}
	auto* Obj = static_cast<UScriptNativesTestObject*>(UObject::ConstructObject(Class, Package, FName(TEXT("TextHolder"))));
	Obj->Health = 42;
	Obj->Locked = 3;
	struct FTextCase
	{
		const char* Property;
		const char* NewText;
		const char* ReadBefore;
		INT HealthAfter, LockedAfter;
	} Texts[] = {{"health", "17", "42", 17, 3}, {"Locked", "9", "3", 17, 3}, {"Missing", "1", "", 17, 3}};
	// The rows share one object and depend on their order: the first sets Health to 17, and the
	// later ones must leave it there. "health" also shows that the lookup ignores case, and an
	// unknown property reads as empty text and takes none.
	for (const FTextCase& C : Texts)
	{
		FScriptAssembler Get;
		Get.StringConst(C.Property).EndParms();
		EXPECT_EQ(coretest::Narrow(*ByName<FString>(TEXT("intUObjectexecGetPropertyText"), Obj, Get)), C.ReadBefore) << C.Property;
		FScriptAssembler Set;
		Set.StringConst(C.Property).StringConst(C.NewText).EndParms();
		// INT serves merely as a result buffer here. What counts is the object's members
		// afterwards.
		ByName<INT>(TEXT("intUObjectexecSetPropertyText"), Obj, Set);
		EXPECT_EQ(Obj->Health, C.HealthAfter) << C.Property;
		EXPECT_EQ(Obj->Locked, C.LockedAfter) << C.Property;
	}
}

TEST_F(ScriptObjectNatives, ConfigurationAndLocalizeNatives)
{
	coretest::TempDir Dir;
	const std::u16string SystemIni = coretest::Wide(Dir / "System.ini"), UserIni = coretest::Wide(Dir / "User.ini");
	// Neither file has a section for the test class, so a value found later was written by the
	// natives.
	coretest::WriteFile(Dir / "System.ini", "[Other]\r\nKey=1\r\n");
	coretest::WriteFile(Dir / "User.ini", "");
	FFileManagerWindows Files;
	FConfigCacheIni Cache;
	FFileManager* SavedFiles = GFileManager;
	FConfigCache* SavedConfig = GConfig;
	// Installed before Init and put back after Flush, so the cache does its file work with this
	// manager in place.
	GFileManager = &Files;
	Cache.Init(SystemIni.c_str(), UserIni.c_str(), 1);
	GConfig = &Cache;

	UClass* Class = UScriptConfigTestObject::StaticClass();
	FArchive Ar;
	Class->LayoutProperties(Ar, 0);
	auto* Obj = static_cast<UScriptConfigTestObject*>(UObject::ConstructObject(Class, Package, FName(TEXT("Configured"))));
	auto* Defaults = static_cast<UScriptConfigTestObject*>(Class->GetDefaultObject());
	ASSERT_TRUE(Defaults);
	auto Saved = [&]() {
		// Starts at -1, which no step below writes, so a missing key cannot pass for a saved
		// value. The lookup names System.ini, so a value put under User.ini would not count.
		INT Value = -1;
		Cache.GetInt(TEXT("ScriptNativesTest.ScriptConfigTestObject"), TEXT("Speed"), Value, SystemIni.c_str());
		return Value;
	};
	// SaveConfig writes the object's values.
	Obj->Speed = 12;
	FScriptAssembler Save;
	// Run as a statement of a body, by index, whereas StaticSaveConfig below is called through its
	// symbol.
	Save.Native(536).EndParms().Token(EX_Return).Token(EX_Nothing);
	FScriptFrame SaveFrame(nullptr, Obj, Save.Data(), Save.Size(), 0, nullptr);
	appRunScriptStatements(Obj, SaveFrame, nullptr, 0);
	EXPECT_EQ(Saved(), 12);
	// StaticSaveConfig writes the class defaults, whatever the object holds.
	Defaults->Speed = 34;
	Obj->Speed = 56;
	FScriptAssembler None;
	// A native without parameters still has to consume the end token, so the list is that one
	// token.
	None.EndParms();
	ByName<INT>(TEXT("intUObjectexecStaticSaveConfig"), Obj, None);
	EXPECT_EQ(Saved(), 34);
	// On a class without defaults nothing is written.
	const DWORD SavedFlags = Class->ClassFlags;
	// The flag is set for one call and restored before the check, because the class is shared. If
	// the defaults were written in spite of it, 78 would show.
	Class->ClassFlags |= CLASS_NoDefaults;
	Defaults->Speed = 78;
	ByName<INT>(TEXT("intUObjectexecStaticSaveConfig"), Obj, None);
	Class->ClassFlags = SavedFlags;
	EXPECT_EQ(Saved(), 34);
	// ResetConfig without a default file of the class's kind leaves values alone and consumes its parameters.
	FScriptAssembler Reset;
	Reset.Native(543).EndParms().Token(EX_Return).Token(EX_Nothing);
	FScriptFrame ResetFrame(nullptr, Obj, Reset.Data(), Reset.Size(), 0, nullptr);
	appRunScriptStatements(Obj, ResetFrame, nullptr, 0);
	// Reaching the return without a halt shows that 543 consumed its end token.
	EXPECT_FALSE(ResetFrame.Halted);

	// Localize takes (section, key, package); before start-up the key itself comes back.
	const UBOOL SavedStarted = GIsStarted;
	GIsStarted = 0;
	FScriptAssembler L;
	L.StringConst("Errors").StringConst("OpenFailed").StringConst("Core").EndParms();
	// The first check compares the native with a direct call given the same order of arguments.
	// The second pins the text itself: with section and key exchanged, "Errors" would come back.
	EXPECT_EQ(coretest::Narrow(*ByName<FString>(TEXT("intUObjectexecLocalize"), nullptr, L)),
		coretest::Narrow(Localize(TEXT("Errors"), TEXT("OpenFailed"), TEXT("Core"), nullptr, 0, 0)));
	EXPECT_EQ(coretest::Narrow(*ByName<FString>(TEXT("intUObjectexecLocalize"), nullptr, L)), "OpenFailed");
	GIsStarted = SavedStarted;

	// Flushed while this test's file manager is still the global one. Both globals must then go
	// back, as Files and Cache are locals that end with the test.
	Cache.Flush(1);
	GConfig = SavedConfig;
	GFileManager = SavedFiles;
}
