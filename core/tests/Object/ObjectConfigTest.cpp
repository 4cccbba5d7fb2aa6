// Object configuration: files, sections and keys of class and per-object
// values, a save and load round trip, exact-key reset and "ini:"/"usr:" names.
#include "core/Object/UnObject.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/ObjectConfig.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/System/ConfigCache.h"
#include "core/System/StartUp.h"
#include "core/Base/CharFunctions.h"
#include "core/System/FileManagerLinux.h"
#include "core/Base/Parse.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

using coretest::Narrow;
using coretest::Wide;

// An integer value kind, enough to carry configuration values in these tests.
class UObjCfgIntProperty : public UProperty
{
	// The class overrides just what a configuration value needs: comparing, writing as text,
	// reading from text and copying.
	DECLARE_CLASS(UObjCfgIntProperty, UProperty, 0, ObjTest)
	UBOOL ValuesEqual(const void* A, const void* B) override
	{
		// A null second value stands for zero, so a value can be compared without a default to
		// hold it against.
		return *static_cast<const INT*>(A) == (B ? *static_cast<const INT*>(B) : 0);
	}
	void ValueToText(FString& Out, const BYTE* Value, const BYTE*, DWORD) override
	{
		// The longest value, -2147483648, takes 11 characters and the terminator, so 32 is ample.
		TCHAR Text[32];
		appSnprintf(Text, ARRAY_COUNT(Text), TEXT("%i"), *reinterpret_cast<const INT*>(Value));
		Out = Text;
	}
	const TCHAR* ImportText(const TCHAR* Text, BYTE* Value, DWORD) override
	{
		*reinterpret_cast<INT*>(Value) = appAtoi(Text);
		// The whole text counts as consumed, whatever follows the digits.
		return Text + appStrlen(Text);
	}
	void CopyElement(void* Dest, const void* Source, UObject*) override { std::memcpy(Dest, Source, sizeof(INT)); }
};
IMPLEMENT_CLASS(UObjCfgIntProperty)

static void AddIntProperty(UClass* Owner, const TCHAR* Name, INT Offset, INT Count, DWORD Flags)
{
	UObjCfgIntProperty* P = static_cast<UObjCfgIntProperty*>(UObject::ConstructObject(
		UObjCfgIntProperty::StaticClass(), Owner, FName(Name)));
	// Offset and count are cut to 16 bits, so a member must lie within the first 65535 bytes of
	// its object.
	P->Offset = static_cast<_WORD>(Offset);
	P->ValueSize = sizeof(INT);
	P->ElementCount = static_cast<_WORD>(Count);
	P->PropFlags = Flags;
	// The property goes to the head of the chain, so the one added last comes first. UObjCfgThing
	// adds MaxSpeed, Speed and Pair, which leaves Pair in front.
	P->NextInLayout = Owner->PropertyLink;
	Owner->PropertyLink = P;
	Owner->AddChildField(P);
}

// The offset of a member of the default object (StaticConstructor runs on it).
#define MemberOffset(Member) static_cast<INT>(reinterpret_cast<const BYTE*>(Member) - reinterpret_cast<const BYTE*>(this))

// MaxSpeed ends in the name Speed, so a loose search for one key could hit the other. The tests on
// saving and on matching keys depend on this pair of names.
class UObjCfgThing : public UObject
{
	DECLARE_CLASS(UObjCfgThing, UObject, CLASS_Config, ObjTest)
	INT Speed;
	INT MaxSpeed;
	INT Pair[2];
	void StaticConstructor()
	{
		AddIntProperty(GetClass(), TEXT("MaxSpeed"), MemberOffset(&MaxSpeed), 1, CPF_Config);
		AddIntProperty(GetClass(), TEXT("Speed"), MemberOffset(&Speed), 1, CPF_Config);
		// Both elements belong to one property with a count of 2; in the file they become the keys
		// Pair[0] and Pair[1].
		AddIntProperty(GetClass(), TEXT("Pair"), MemberOffset(Pair), 2, CPF_Config);
	}
};
IMPLEMENT_CLASS(UObjCfgThing)

class UObjCfgPerObject : public UObject
{
	DECLARE_CLASS(UObjCfgPerObject, UObject, CLASS_Config | CLASS_PerObjectConfig, ObjTest)
	INT Level;
	void StaticConstructor()
	{
		// The section for this value is the object's own name and not the class path, because of
		// CLASS_PerObjectConfig.
		AddIntProperty(GetClass(), TEXT("Level"), MemberOffset(&Level), 1, CPF_Config);
	}
};
IMPLEMENT_CLASS(UObjCfgPerObject)

// A configuration list: a dynamic array of strings kept under one repeated key.
class UObjCfgList : public UObject
{
	DECLARE_CLASS(UObjCfgList, UObject, CLASS_Config, ObjTest)
	TArray<FString> Entries;
	void StaticConstructor()
	{
		UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(GetClass(), TEXT("Entries"), CPP_PROPERTY_OFFSET(Entries), TEXT(""), CPF_Config);
		// The element property has the array property as its outer, and its offset is 0 because it
		// counts from the start of an element, not of the object.
		appRegisterNativeProperty<UStrProperty>(A, TEXT("EntriesElement"), 0, TEXT(""), CPF_Config);
	}
};
IMPLEMENT_CLASS(UObjCfgList)

namespace
{
	std::vector<std::string> Strings(const TArray<FString>& List)
	{
		std::vector<std::string> Out;
		for (INT i = 0; i < List.Num(); ++i) Out.push_back(Narrow(*List(i)));
		return Out;
	}

	class ObjectConfigTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			appInitCRCTable();
			if (!FName::GetInitialized()) FName::StaticInit();
			SavedConfig = GConfig;
			SavedFiles = GFileManager;
			GFileManager = &Files;
			SystemIni = Wide(Dir / "System.ini");
			UserIni = Wide(Dir / "User.ini");
			// MaxSpeed and Pair[1] are left out on purpose, and a foreign key stands between the
			// Entries lines, so that missing and interleaved keys are covered.
			coretest::WriteFile(Dir / "System.ini", "[ObjTest.ObjCfgThing]\r\nSpeed=7\r\nPair[0]=1\r\n\r\n[Reference]\r\nTarget=ObjTest.ObjCfgThing\r\n\r\n"
				"[ObjTest.ObjCfgList]\r\nEntries=first\r\nOther=x\r\nEntries=second\r\nEntries=third\r\n");
			coretest::WriteFile(Dir / "User.ini", "[Reference]\r\nMine=ObjTest.ObjCfgPerObject\r\n");
			Cache.Init(SystemIni.c_str(), UserIni.c_str(), 1);
			GConfig = &Cache;
			if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
			// Saving reloads the class defaults, which outlive the test.
			const UObjCfgThing* D = ThingDefaults();
			// The order is Speed, MaxSpeed, Pair[0], Pair[1]; TearDown reads the numbers back by
			// these positions.
			SavedThing = {D->Speed, D->MaxSpeed, D->Pair[0], D->Pair[1]};
		}
		void TearDown() override
		{
			UObjCfgThing* D = ThingDefaults();
			D->Speed = SavedThing[0];
			D->MaxSpeed = SavedThing[1];
			D->Pair[0] = SavedThing[2];
			D->Pair[1] = SavedThing[3];
			// The cache is flushed while the globals still point to the fixture's objects, which
			// are about to be destroyed.
			Cache.Flush(1);
			GConfig = SavedConfig;
			GFileManager = SavedFiles;
		}

		// Declared first and so destroyed last, after the cache and the file manager that use the
		// folder.
		coretest::TempDir Dir;
		std::u16string SystemIni, UserIni;
		FFileManagerWindows Files;
		FConfigCacheIni Cache;
		FConfigCache* SavedConfig = nullptr;
		FFileManager* SavedFiles = nullptr;
		std::array<INT, 4> SavedThing = {};

		static UObjCfgThing* ThingDefaults() { return static_cast<UObjCfgThing*>(UObjCfgThing::StaticClass()->GetDefaultObject()); }
	};
}

TEST_F(ObjectConfigTest, ClassDefaultsReadTheClassSectionWithArrayKeys)
{
	UObjCfgThing* Defaults = static_cast<UObjCfgThing*>(UObjCfgThing::StaticClass()->GetDefaultObject());
	ASSERT_NE(Defaults, nullptr);
	// The defaults may have been filled in an earlier test, from another file. The explicit load
	// reads the file of this test.
	UObjCfgThing::StaticClass()->GetDefaultObject()->LoadConfig();
	EXPECT_EQ(Defaults->Speed, 7);
	EXPECT_EQ(Defaults->Pair[0], 1);
	// This relies on TearDown: the saving test loads 5 into Pair[1] of the same defaults, and
	// without the restore that 5 would still be here.
	EXPECT_EQ(Defaults->Pair[1], 0) << "a missing Pair[1] keeps the old value";

	// New objects start from the class defaults.
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("ObjCfgPkgA"));
	UObjCfgThing* Obj = static_cast<UObjCfgThing*>(UObject::ConstructObject(UObjCfgThing::StaticClass(), Pkg, FName(TEXT("Thing"))));
	EXPECT_EQ(Obj->Speed, 7);

	const struct { INT Index; const char* Key; } Keys[] = {{0, "Pair[0]"}, {1, "Pair[1]"}};
	// The property is called Pair, so the search by name ignores case.
	UProperty* Pair = UObjCfgThing::StaticClass()->FindProperty(TEXT("pair"));
	ASSERT_NE(Pair, nullptr);
	for (const auto& K : Keys)
	{
		TCHAR Key[64];
		appConfigKeyOf(Pair, K.Index, Key, ARRAY_COUNT(Key));
		EXPECT_EQ(Narrow(Key), K.Key);
	}
}

TEST_F(ObjectConfigTest, SaveConfigWritesEveryKeyAndLoadsBack)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("ObjCfgPkgB"));
	UObjCfgThing* Obj = static_cast<UObjCfgThing*>(UObject::ConstructObject(UObjCfgThing::StaticClass(), Pkg, FName(TEXT("Saver"))));
	Obj->Speed = 42;
	Obj->MaxSpeed = 99;
	Obj->Pair[0] = -3;
	Obj->Pair[1] = 5;
	Obj->SaveConfig();

	// The file is read back from disk, so it is not enough for SaveConfig to change the cache.
	const std::string Written = coretest::ReadFile(Dir / "System.ini");
	// Speed and MaxSpeed need different values here. With equal ones, the line of MaxSpeed would
	// contain the text searched for Speed and hide a missing key.
	for (const char* Line : {"Speed=42\r\n", "MaxSpeed=99\r\n", "Pair[0]=-3\r\n", "Pair[1]=5\r\n"})
		EXPECT_NE(Written.find(Line), std::string::npos) << Line;
	UObjCfgThing* Defaults = static_cast<UObjCfgThing*>(UObjCfgThing::StaticClass()->GetDefaultObject());
	EXPECT_EQ(Defaults->Speed, 42) << "saving reloads the class defaults";

	// The two values are wiped first, so the 42 and the 5 below can only come from the saved
	// configuration.
	Obj->Speed = 0;
	Obj->Pair[1] = 0;
	Obj->LoadConfig();
	EXPECT_EQ(Obj->Speed, 42);
	EXPECT_EQ(Obj->Pair[1], 5);
}

TEST_F(ObjectConfigTest, PerObjectValuesLiveInTheOutersFileUnderTheObjectsName)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("ObjCfgPkgC"));
	// Keep the package's own file out of the program folder.
	Cache.Detach(TEXT("ObjCfgPkgC"));
	// The same section and key get 12 in the package's file and 3 in the system file, so the
	// number loaded tells which file was read.
	Cache.SetString(TEXT("Knight"), TEXT("Level"), TEXT("12"), TEXT("ObjCfgPkgC"));
	Cache.SetString(TEXT("Knight"), TEXT("Level"), TEXT("3"), TEXT("System"));
	UObjCfgPerObject* InPackage = static_cast<UObjCfgPerObject*>(UObject::ConstructObject(UObjCfgPerObject::StaticClass(), Pkg, FName(TEXT("Knight"))));
	// LoadConfig is not called here: constructing the object already reads its values.
	EXPECT_EQ(InPackage->Level, 12);
	// In the transient package the file is the class's configuration file.
	UObjCfgPerObject* Transient = static_cast<UObjCfgPerObject*>(UObject::ConstructObject(UObjCfgPerObject::StaticClass(), GTransientPackage, FName(TEXT("Knight"))));
	// The name Knight is the same as before; just the outer differs, and with it the file.
	EXPECT_EQ(Transient->Level, 3);
}

TEST_F(ObjectConfigTest, ResetKeyMatchesOnlyThePropertysOwnKeys)
{
	// An index is optional, but if present it needs digits and must end the key. Speed[3] matches
	// although nothing says how many elements there are, since the function gets no more than the
	// two texts.
	const struct { const char* Key; const char* Name; UBOOL Match; } Cases[] = {
		{"Speed", "Speed", 1}, {"speed", "Speed", 1}, {"MaxSpeed", "Speed", 0}, {"Speeds", "Speed", 0},
		{"Speed[3]", "Speed", 1}, {"Speed[]", "Speed", 0}, {"Speed[3]x", "Speed", 0},
	};
	for (const auto& Case : Cases)
		EXPECT_EQ(appConfigKeyMatches(Wide(Case.Key).c_str(), Wide(Case.Name).c_str()), Case.Match) << Case.Key;
}

TEST_F(ObjectConfigTest, IniAndUsrNamesResolveThroughTheirFiles)
{
	UClass* Thing = UObjCfgThing::StaticClass();
	UClass* PerObject = UObjCfgPerObject::StaticClass();
	// Reference is the section and Target the key. The value stored there, ObjTest.ObjCfgThing, is
	// then the path that is looked up.
	EXPECT_EQ(UObject::FindObject(UClass::StaticClass(), ANY_PACKAGE, TEXT("ini:Reference.Target")), Thing);
	EXPECT_EQ(UObject::FindObject(UClass::StaticClass(), ANY_PACKAGE, TEXT("usr:Reference.Mine")), PerObject);
	// Target stands in the system file alone, so a "usr:" name must not fall back to that file.
	EXPECT_EQ(UObject::FindObject(UClass::StaticClass(), ANY_PACKAGE, TEXT("usr:Reference.Target")), nullptr);

	UObject* Outer = nullptr;
	const TCHAR* Name = TEXT("ini:Reference.Missing");
	TCHAR Work[NAME_RESOLVE_SIZE];
	EXPECT_FALSE(UObject::ResolveName(Outer, Name, 0, 1, Work, ARRAY_COUNT(Work)));
	// The recorded error has to quote the name as it was asked for, prefix included.
	EXPECT_NE(Narrow(appGetLastRecordedError()).find("ini:Reference.Missing"), std::string::npos);
	// Without a "." the prefix is part of a plain name.
	Name = TEXT("ini:Plain");
	EXPECT_TRUE(UObject::ResolveName(Outer, Name, 0, 0, Work, ARRAY_COUNT(Work)));
	// With no section and key to split, the call succeeds and leaves the name as it was.
	EXPECT_EQ(Narrow(Name), "ini:Plain");
}

TEST_F(ObjectConfigTest, DynamicArraysUseOneRepeatedKeyInElementOrder)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("ObjCfgPkgList"));
	UObjCfgList* List = static_cast<UObjCfgList*>(UObject::ConstructObject(UObjCfgList::StaticClass(), Pkg, FName(TEXT("List"))));
	// Old contents are replaced, in the order of the lines in the file; other keys are not taken.
	List->Entries.AddItem(FString(TEXT("stale")));
	// The stale item shows that loading empties the list before filling it, rather than adding to
	// it.
	List->LoadConfig();
	EXPECT_EQ(Strings(List->Entries), (std::vector<std::string>{"first", "second", "third"}));

	List->Entries.Empty();
	for (const TCHAR* Value : {TEXT("alpha"), TEXT("with space"), TEXT("gamma")})
		List->Entries.AddItem(FString(Value));
	List->SaveConfig();
	const std::string Written = coretest::ReadFile(Dir / "System.ini");
	// The line ending is part of the text searched, so a longer value that merely starts the same
	// would not match.
	const size_t A = Written.find("Entries=alpha\r\n");
	const size_t B = Written.find("Entries=with space\r\n");
	const size_t C = Written.find("Entries=gamma\r\n");
	// These must be assertions: npos is the largest size_t, so a missing last line would otherwise
	// pass the order check below.
	ASSERT_NE(A, std::string::npos);
	ASSERT_NE(B, std::string::npos);
	ASSERT_NE(C, std::string::npos);
	EXPECT_LT(A, B);
	EXPECT_LT(B, C);
	EXPECT_EQ(Written.find("Entries=first"), std::string::npos) << "the old lines are removed";
	EXPECT_NE(Written.find("Other=x\r\n"), std::string::npos) << "other keys stay";
	// Saving reloaded the defaults, so a new object starts with the saved list.
	UObjCfgList* Fresh = static_cast<UObjCfgList*>(UObject::ConstructObject(UObjCfgList::StaticClass(), Pkg, FName(TEXT("Fresh"))));
	EXPECT_EQ(Strings(Fresh->Entries), (std::vector<std::string>{"alpha", "with space", "gamma"}));

	// An empty list removes the key altogether and loads back empty.
	List->Entries.Empty();
	List->SaveConfig();
	// The search covers the whole file, which works because no other section has a key of this
	// name.
	EXPECT_EQ(coretest::ReadFile(Dir / "System.ini").find("Entries="), std::string::npos);
	Fresh->LoadConfig();
	// Fresh still held three items, so a list whose key is missing is emptied. A fixed array
	// differs: its missing Pair[1] keeps the old value.
	EXPECT_EQ(Fresh->Entries.Num(), 0);
}

TEST(ObjectLogChannels, TokensGiveTheirBits)
{
	// Several tokens are combined by or: 0x20 for LPAWN and 0x400 for LHUD give 0x420. LXBOX and
	// the unknown LNOTHING both give 0, so the result cannot tell a token without bits from an
	// unknown one.
	const struct { const char* Text; DWORD Bits; } Cases[] = {
		{"LPAWN", 0x20}, {"lhud", 0x400}, {"LCONA", 0x10}, {"LXBOX", 0}, {"LLEVEL3", 0x700000}, {"LALL", 0xFFFFFFFF},
		{"LNOTHING", 0}, {"LPAWN LHUD", 0x420}, {"", 0},
	};
	for (const auto& Case : Cases)
		EXPECT_EQ(appParseLogFlags(Wide(Case.Text).c_str()), Case.Bits) << Case.Text;
}

TEST(ObjectLanguageToken, OnlyPlainShortTokensAreLanguages)
{
	// Eight characters is the longest token accepted and nine is refused. An underscore is
	// allowed, while dots, slashes, spaces and the empty text are not.
	const struct { const char* Text; UBOOL Valid; } Cases[] = {
		{"int", 1}, {"fra", 1}, {"en_US", 1}, {"abcdefgh", 1}, {"abcdefghi", 0},
		{"../x", 0}, {"a b", 0}, {"", 0}, {"de.int", 0},
	};
	for (const auto& Case : Cases)
		EXPECT_EQ(appIsValidLanguageToken(Wide(Case.Text).c_str()), Case.Valid) << Case.Text;
}
