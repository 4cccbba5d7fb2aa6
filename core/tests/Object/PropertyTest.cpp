// Properties and the reflected type tree: native registration at C++ offsets,
// bool packing, value text forms per kind, the token reader, native names,
// stored forms of functions and classes, and the bytecode walk with handles.
#include "core/Core.h"
#include "core/Object/UnObjectTable.h"
#include "CoreTestSupport.h"
#include "ReferenceArchives.h"
#include "ObjectSystemFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using coretest::Narrow;

// A native class whose properties are registered at the offsets of its members.
class UPropTestNative : public UObject
{
	DECLARE_CLASS(UPropTestNative, UObject, 0, PropTest)
	INT Count;
	FLOAT Scale;
	FString Title;
	UObject* Target;
	BYTE Mode;
	// One word backs two bool properties. bFirst and bSecond are both registered at this offset,
	// so the mask, not the offset, tells them apart.
	DWORD Flags;
	TArray<INT> Numbers;

	// Builds the reflected side of the members above. It also sets an initial value that the first
	// test reads back from the class's default object.
	void StaticConstructor()
	{
		UClass* C = GetClass();
		// The outer prepends each property: register in reverse declaration order.
		UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Numbers"), CPP_PROPERTY_OFFSET(Numbers), TEXT("Test"), 0);
		// The owner here is the array, not the class, so this describes an element and takes no
		// slot in the object. Its offset counts from the start of an element, hence 0.
		appRegisterNativeProperty<UIntProperty>(A, TEXT("IntElement"), 0, TEXT(""), 0);
		// bSecond goes in ahead of bFirst, so bFirst ends up earlier in the list and gets the
		// lowest bit. Swapping these two calls would swap the masks the test expects.
		appRegisterNativeProperty<UBoolProperty>(C, TEXT("bSecond"), CPP_PROPERTY_OFFSET(Flags), TEXT("Test"), 0);
		appRegisterNativeProperty<UBoolProperty>(C, TEXT("bFirst"), CPP_PROPERTY_OFFSET(Flags), TEXT("Test"), 0);
		appRegisterNativeProperty<UByteProperty>(C, TEXT("Mode"), CPP_PROPERTY_OFFSET(Mode), TEXT("Test"), 0);
		UObjectProperty* O = appRegisterNativeProperty<UObjectProperty>(C, TEXT("Target"), CPP_PROPERTY_OFFSET(Target), TEXT("Test"), 0);
		// An object property needs the class of the objects it may hold, and registration has no
		// argument for it, so it is set straight afterwards.
		O->ObjectClass = UObject::StaticClass();
		appRegisterNativeProperty<UStrProperty>(C, TEXT("Title"), CPP_PROPERTY_OFFSET(Title), TEXT("Test"), 0);
		appRegisterNativeProperty<UFloatProperty>(C, TEXT("Scale"), CPP_PROPERTY_OFFSET(Scale), TEXT("Test"), 0);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Count"), CPP_PROPERTY_OFFSET(Count), TEXT("Test"), 0);
		Count = 7;
	}
};
IMPLEMENT_CLASS(UPropTestNative)

// Two native bools in words of their own, one after the other.
class UPropTestSeparateBools : public UObject
{
	DECLARE_CLASS(UPropTestSeparateBools, UObject, 0, PropTest)
	UBOOL bOne = 0;
	UBOOL bTwo = 0;

	void StaticConstructor()
	{
		// The same reverse order as above, but the two offsets differ, so neither bool shares a
		// word with the other.
		appRegisterNativeProperty<UBoolProperty>(GetClass(), TEXT("bTwo"), CPP_PROPERTY_OFFSET(bTwo), TEXT("Test"), 0);
		appRegisterNativeProperty<UBoolProperty>(GetClass(), TEXT("bOne"), CPP_PROPERTY_OFFSET(bOne), TEXT("Test"), 0);
	}
};
IMPLEMENT_CLASS(UPropTestSeparateBools)

class UPropTestActorBase : public UObject
{
	DECLARE_CLASS(UPropTestActorBase, UObject, 0, PropTest)
};
IMPLEMENT_CLASS(UPropTestActorBase)

// A property kind that keeps the base's persistence rule.
class UPropTestPlainKind : public UProperty
{
	// The three overrides are stubs that move no data. The persistence test gives this kind its
	// size and count by hand and asks it about IsPersistent, which is inherited unchanged.
	DECLARE_CLASS(UPropTestPlainKind, UProperty, 0, PropTest)
	void ValueToText(FString& Out, const BYTE*, const BYTE*, DWORD) override { Out = TEXT(""); }
	const TCHAR* ImportText(const TCHAR* Text, BYTE*, DWORD) override { return Text; }
	void CopyElement(void*, const void*, UObject*) override {}
};
IMPLEMENT_CLASS(UPropTestPlainKind)

namespace
{
// Keeps what the user is told, each line marked with its kind of event.
class FMarkedFeedback : public FUserFeedbackNull
{
public:
	void Serialize(const TCHAR* Text, EName Event) override
	{
		Lines += Narrow(Text);
		// Tests compare the whole collected string, so the number, order and severity of messages
		// all count. Events other than errors and warnings get a bare line end.
		Lines += Event == NAME_Error ? " [Error]\n" : Event == NAME_Warning ? " [Warning]\n" : "\n";
	}
	std::string Lines;
};

// Gives a test a package of its own and a recorder in place of the global warning device. The
// helpers build structs in that package; the usual order is NewStruct, then AddProperty in
// reverse, then Layout, and only then reading offsets or values.
class PropertyTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		coretest::StartObjectSystem();
		// The device is saved after the object system has been started, so TearDown puts back the
		// one in force at this point.
		SavedWarn = GWarn;
		GWarn = &Recorder;
		// Static, so the number keeps rising across tests: PropTestPkg0, PropTestPkg1 and so on.
		// Objects of the same name in two tests therefore have different outers and do not meet.
		static INT Counter = 0;
		TCHAR Name[64];
		appSnprintf(Name, 64, TEXT("PropTestPkg%i"), Counter++);
		Package = UObject::CreatePackage(nullptr, Name);
	}
	// Recorder is a member of the fixture and dies with it, so GWarn must stop pointing at it
	// before then.
	void TearDown() override { GWarn = SavedWarn; }

	// Makes an empty struct, or an object of the given struct class, in the test's package. The
	// cast is unchecked, so Class has to be UStruct or a class derived from it.
	UStruct* NewStruct(const TCHAR* Name, UClass* Class = UStruct::StaticClass())
	{
		// Functions live inside a state.
		UObject* Outer = Package;
		if (Class == UFunction::StaticClass())
		{
			// The state is made on the first request for a function and then shared by the later
			// functions of the same test.
			if (!FunctionHolder) FunctionHolder = UObject::ConstructObject(UState::StaticClass(), Package, FName(TEXT("PropTestState")));
			Outer = FunctionHolder;
		}
		return static_cast<UStruct*>(UObject::ConstructObject(Class, Outer, FName(Name)));
	}
	UObject* FunctionHolder = nullptr;
	// Registers with offset 0 as a placeholder; Layout works out the real one. As the owner
	// prepends, callers add the last member first.
	template <class T> T* AddProperty(UObject* Owner, const TCHAR* Name, DWORD Flags = 0)
	{
		return appRegisterNativeProperty<T>(Owner, Name, 0, TEXT("Test"), Flags);
	}
	// Assigns the offsets, masks and total size that tests read afterwards, so it must run after
	// the last property has been added and its links, such as a struct property's Struct, have
	// been set. The native bool test passes 0 as the second argument instead and still expects the
	// C++ offsets.
	static void Layout(UStruct* S)
	{
		FArchive Ar;
		S->LayoutProperties(Ar, 1);
	}

	FMarkedFeedback Recorder;
	FUserFeedback* SavedWarn = nullptr;
	UPackage* Package = nullptr;
};

// Returns a value's text form as a narrow string. Delta is the value to compare against: a
// structure equal to it exports as an empty string, while null leaves nothing to compare with.
std::string Export(UProperty* P, const BYTE* Value, DWORD PortFlags = 0, const BYTE* Delta = nullptr)
{
	FString Out;
	P->ValueToText(Out, Value, Delta, PortFlags);
	return Narrow(*Out);
}
}

TEST_F(PropertyTest, NativeClassRegistersInTwoStepsWithPropertiesAtCppOffsets)
{
	UClass* C = UPropTestNative::StaticClass();
	ASSERT_NE(C, nullptr);
	EXPECT_EQ(C->GetSuperClass(), UObject::StaticClass());
	EXPECT_EQ(C->GetClass(), UClass::StaticClass());
	// The size must match the whole C++ object, including padding after the last member, not just
	// the end of the last property.
	EXPECT_EQ(C->PropertiesSize, static_cast<INT>(sizeof(UPropTestNative)));
	// Registration itself lays the properties out: no layout call here.

	UPropTestNative* D = static_cast<UPropTestNative*>(C->GetDefaultObject());
	ASSERT_NE(D, nullptr);
	EXPECT_EQ(D->Count, 7);
	// Expected offsets are taken from a real object, so the table follows whatever layout the C++
	// compiler chose. Both bools expect the offset of Flags and a size of 4, because a bool's
	// value is the whole word that its mask selects from.
	const struct { const TCHAR* Name; INT Offset; INT Size; } Cases[] = {
		{TEXT("Count"), appMemberOffset(D, &UPropTestNative::Count), 4},
		{TEXT("Scale"), appMemberOffset(D, &UPropTestNative::Scale), 4},
		{TEXT("Title"), appMemberOffset(D, &UPropTestNative::Title), static_cast<INT>(sizeof(FString))},
		{TEXT("Target"), appMemberOffset(D, &UPropTestNative::Target), 8},
		{TEXT("Mode"), appMemberOffset(D, &UPropTestNative::Mode), 1},
		{TEXT("bFirst"), appMemberOffset(D, &UPropTestNative::Flags), 4},
		{TEXT("bSecond"), appMemberOffset(D, &UPropTestNative::Flags), 4},
		{TEXT("Numbers"), appMemberOffset(D, &UPropTestNative::Numbers), 16},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Narrow(Case.Name));
		UProperty* P = C->FindProperty(Case.Name);
		ASSERT_NE(P, nullptr);
		EXPECT_EQ(P->Offset, Case.Offset);
		EXPECT_EQ(P->ValueSize, Case.Size);
	}
	// The two bools share the word, lowest bit first.
	EXPECT_EQ(static_cast<UBoolProperty*>(C->FindProperty(TEXT("bFirst")))->Mask, 1u);
	EXPECT_EQ(static_cast<UBoolProperty*>(C->FindProperty(TEXT("bSecond")))->Mask, 2u);
	UArrayProperty* Numbers = static_cast<UArrayProperty*>(C->FindProperty(TEXT("Numbers")));
	ASSERT_NE(Numbers->ElementProperty, nullptr);
	// The element is an INT, so 4 bytes. The 16 bytes checked above are the array's own header
	// inside the object, not its contents.
	EXPECT_EQ(Numbers->ElementProperty->ValueSize, 4);
	// Values that own memory sit on the construction chain, references on the reference chain.
	std::vector<std::string> Ctor, Refs;
	// Both chains are compared as ordered lists, and they run in declaration order although
	// registration ran in reverse. Numbers is expected on both, even though its elements are plain
	// ints.
	for (UProperty* P = C->ConstructorLink; P; P = P->NextToConstruct) Ctor.push_back(Narrow(P->GetName()));
	for (UProperty* P = C->ReferenceLink; P; P = P->NextReference) Refs.push_back(Narrow(P->GetName()));
	EXPECT_EQ(Ctor, (std::vector<std::string>{"Title", "Numbers"}));
	EXPECT_EQ(Refs, (std::vector<std::string>{"Target", "Numbers"}));
	// A value text written into the defaults lands in the C++ member.
	UProperty* Title = C->FindProperty(TEXT("Title"));
	// PPF_Delimited makes the import treat the quotes as delimiters. Without it a string property
	// takes the rest of the text as it stands, quotes included.
	EXPECT_NE(Title->ImportText(TEXT("\"Hello\""), reinterpret_cast<BYTE*>(D) + Title->Offset, PPF_Delimited), nullptr);
	EXPECT_EQ(Narrow(*D->Title), "Hello");
}

TEST_F(PropertyTest, NativeBoolsInWordsOfTheirOwnEachKeepBitZero)
{
	UClass* C = UPropTestSeparateBools::StaticClass();
	FArchive Ar;
	// The second argument is 0 here, unlike in the fixture's Layout, because the offsets of a
	// native class are fixed by the compiler and must survive.
	C->LayoutProperties(Ar, 0);
	UPropTestSeparateBools* D = static_cast<UPropTestSeparateBools*>(C->GetDefaultObject());
	ASSERT_NE(D, nullptr);
	for (const TCHAR* Name : {TEXT("bOne"), TEXT("bTwo")})
	{
		SCOPED_TRACE(Narrow(Name));
		UBoolProperty* P = static_cast<UBoolProperty*>(C->FindProperty(Name));
		ASSERT_NE(P, nullptr);
		// A bool moves to the next bit only when it shares a word with the one before. With
		// separate words both start again at bit 0, where the two bools on Flags had 1 and 2.
		EXPECT_EQ(P->Mask, 1u);
	}
	// Set to true first, so that reading "False" has to change something for the check below to
	// pass.
	D->bTwo = 1;
	UProperty* Two = C->FindProperty(TEXT("bTwo"));
	EXPECT_NE(Two->ImportText(TEXT("False"), reinterpret_cast<BYTE*>(D) + Two->Offset, 0), nullptr);
	EXPECT_EQ(D->bTwo, 0u) << "the value text reaches the member's own word";
}

TEST_F(PropertyTest, BoolsPackThirtyTwoToAWordExceptInParameterLists)
{
	UStruct* S = NewStruct(TEXT("ManyBools"));
	// One more than a 32-bit word can hold, so the last bool shows where a new word begins.
	UBoolProperty* Bools[33];
	// Counts down because each addition goes to the front of the list; b0 is added last and so is
	// laid out first.
	for (INT i = 32; i >= 0; --i)
	{
		TCHAR Name[16];
		appSnprintf(Name, 16, TEXT("b%i"), i);
		Bools[i] = AddProperty<UBoolProperty>(S, Name);
	}
	Layout(S);
	for (INT i = 0; i < 32; ++i)
	{
		EXPECT_EQ(Bools[i]->Offset, 0) << i;
		// The index is the bit number: b0 has mask 1, b5 has 32, and b31 has the top bit.
		EXPECT_EQ(Bools[i]->Mask, 1u << i) << i;
	}
	// With 32 bits used up, b32 starts the word at offset 4 with mask 1, and two words make 8
	// bytes.
	EXPECT_EQ(Bools[32]->Offset, 4);
	EXPECT_EQ(Bools[32]->Mask, 1u);
	EXPECT_EQ(S->PropertiesSize, 8);

	UStruct* F = NewStruct(TEXT("BoolParms"), UFunction::StaticClass());
	// Parameters are not packed. B is added first and so comes second: it takes a word of its own
	// at offset 4 with mask 1, where packing would have given offset 0 and mask 2.
	UBoolProperty* P2 = AddProperty<UBoolProperty>(F, TEXT("B"), CPF_Parm);
	UBoolProperty* P1 = AddProperty<UBoolProperty>(F, TEXT("A"), CPF_Parm);
	Layout(F);
	EXPECT_EQ(P1->Offset, 0);
	EXPECT_EQ(P2->Offset, 4);
	EXPECT_EQ(P2->Mask, 1u);
}

TEST_F(PropertyTest, PersistenceFollowsSizeCategoryFlagsAndName)
{
	UStruct* Owner = NewStruct(TEXT("PersistOwner"));
	// A value is stored if it has bytes (size times count is not zero), is not called Class, and
	// is not native or transient with an empty category. The category decides for flagged rows:
	// NativeHidden is dropped and NativeShown is kept. The Class row has 8 bytes and a category,
	// so its name alone rules it out.
	const struct
	{
		const TCHAR* Name;
		const TCHAR* Category;
		DWORD Flags;
		INT ValueSize;
		INT Count;
		UBOOL Persistent;
	} Cases[] = {
		{TEXT("Plain"), TEXT("Test"), 0, 4, 1, 1},
		{TEXT("NoCategory"), TEXT(""), 0, 4, 1, 1},
		{TEXT("NoBytes"), TEXT("Test"), 0, 0, 1, 0},
		{TEXT("NoElements"), TEXT("Test"), 0, 4, 0, 0},
		{TEXT("NativeHidden"), TEXT(""), CPF_Native, 4, 1, 0},
		{TEXT("TransientHidden"), TEXT(""), CPF_Transient, 4, 1, 0},
		{TEXT("NativeShown"), TEXT("Test"), CPF_Native, 4, 1, 1},
		{TEXT("TransientShown"), TEXT("Test"), CPF_Transient, 4, 1, 1},
		{TEXT("Class"), TEXT("Test"), 0, 8, 1, 0},
		{TEXT("ConfigOnly"), TEXT(""), CPF_Config, 4, 3, 1},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Narrow(Case.Name));
		UPropTestPlainKind* P = appRegisterNativeProperty<UPropTestPlainKind>(Owner, Case.Name, 0, Case.Category, Case.Flags);
		// Set by hand, since no layout has run for these and this kind has no size of its own. The
		// fields are 16 bits wide, so the table's values are narrowed.
		P->ValueSize = static_cast<_WORD>(Case.ValueSize);
		P->ElementCount = static_cast<_WORD>(Case.Count);
		EXPECT_EQ(P->IsPersistent(), Case.Persistent);
	}
	// The kinds share the rule: an int outside any category that native code owns is not stored.
	UIntProperty* Native = appRegisterNativeProperty<UIntProperty>(Owner, TEXT("NativeInt"), 0, TEXT(""), CPF_Native);
	UIntProperty* Edit = AddProperty<UIntProperty>(Owner, TEXT("EditInt"), CPF_Native);
	// The rule looks at the size, so the two ints are laid out before they are asked.
	Layout(Owner);
	EXPECT_FALSE(Native->IsPersistent());
	EXPECT_TRUE(Edit->IsPersistent());
}

TEST_F(PropertyTest, LayoutFollowsSixtyFourBitAlignment)
{
	UStruct* S = NewStruct(TEXT("Mixed"));
	// Added in reverse: B (byte), O (object), N (int), S (string).
	UStrProperty* Str = AddProperty<UStrProperty>(S, TEXT("S"));
	UIntProperty* N = AddProperty<UIntProperty>(S, TEXT("N"));
	UObjectProperty* O = AddProperty<UObjectProperty>(S, TEXT("O"));
	UByteProperty* B = AddProperty<UByteProperty>(S, TEXT("B"));
	Layout(S);
	// B takes byte 0, and O is a pointer, so it skips to 8. N follows at 16 and ends at 20; the
	// string starts with a pointer and moves up to 24. Its 16 bytes bring the total to 40.
	EXPECT_EQ(B->Offset, 0);
	EXPECT_EQ(O->Offset, 8);
	EXPECT_EQ(N->Offset, 16);
	EXPECT_EQ(Str->Offset, 24);
	EXPECT_EQ(S->PropertiesSize, 40);
	// Layout sets this flag for values that own memory. A string has a buffer to construct and
	// free, while an object property just points at something owned elsewhere.
	EXPECT_TRUE(Str->PropFlags & CPF_NeedCtorLink);
	EXPECT_FALSE(O->PropFlags & CPF_NeedCtorLink);
}

TEST_F(PropertyTest, ReadTokenReadsQuotedEscapesWordsAndSingleCharacters)
{
	// Consumed counts characters of the source text, quotes and backslashes included. An escape is
	// a backslash and two hex digits, so \41 is 'A'. In \4z the z counts as zero but is still
	// swallowed, giving 0x40, '@'. Dots decides whether a word may run through a full stop. For
	// "(" the character is copied but the returned pointer does not move, so the caller must step
	// over it.
	const struct { const TCHAR* Text; UBOOL Dots; const char* Token; INT Consumed; } Cases[] = {
		{TEXT("\"a\\41b\""), 0, "aAb", 7},
		{TEXT("\"x\\\\y\""), 0, "x\\y", 6},
		{TEXT("\"\\4z\""), 0, "@", 5},
		{TEXT("Word_1-2.x rest"), 0, "Word_1-2", 8},
		{TEXT("Word_1-2.x rest"), 1, "Word_1-2.x", 10},
		{TEXT("(abc"), 0, "(", 0},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Narrow(Case.Text));
		TCHAR Buffer[64];
		const TCHAR* After = ReadToken(Case.Text, Buffer, 64, Case.Dots);
		ASSERT_NE(After, nullptr);
		EXPECT_EQ(Narrow(Buffer), Case.Token);
		EXPECT_EQ(After - Case.Text, Case.Consumed);
	}
	TCHAR Small[4];
	// Six characters and a terminator do not fit in four. Overflow returns null for quoted and
	// bare words alike and, as the check below shows, without a message.
	EXPECT_EQ(ReadToken(TEXT("\"abcdef\""), Small, 4, 0), nullptr);
	EXPECT_EQ(ReadToken(TEXT("abcdef"), Small, 4, 0), nullptr);
	EXPECT_EQ(Recorder.Lines, "");
	TCHAR Buffer[64];
	// A missing closing quote also returns null, but this case is reported.
	EXPECT_EQ(ReadToken(TEXT("\"open"), Buffer, 64, 0), nullptr);
	EXPECT_EQ(Recorder.Lines, "ReadToken: Bad quoted string [Warning]\n");
}

TEST_F(PropertyTest, ImportAndExportTextPerKind)
{
	UEnum* Enum = static_cast<UEnum*>(UObject::ConstructObject(UEnum::StaticClass(), NewStruct(TEXT("EnumHolder")), FName(TEXT("EPropTestMode"))));
	// The position in Names is the byte's value: PTM_Off is 0 and PTM_On is 1.
	Enum->Names.AddItem(FName(TEXT("PTM_Off")));
	Enum->Names.AddItem(FName(TEXT("PTM_On")));

	UStruct* S = NewStruct(TEXT("Kinds"));
	UObjectProperty* Obj = AddProperty<UObjectProperty>(S, TEXT("Obj"));
	Obj->ObjectClass = UPackage::StaticClass();
	UClassProperty* Cls = AddProperty<UClassProperty>(S, TEXT("Cls"));
	// A class property holds classes, so its ObjectClass is UClass itself. MetaClass narrows that
	// to classes derived from UField.
	Cls->ObjectClass = UClass::StaticClass();
	Cls->MetaClass = UField::StaticClass();
	UArrayProperty* Dyn = AddProperty<UArrayProperty>(S, TEXT("Dyn"));
	AddProperty<UIntProperty>(Dyn, TEXT("DynElement"));
	UFixedArrayProperty* Fixed = AddProperty<UFixedArrayProperty>(S, TEXT("Fixed"));
	// The element is linked by hand and owned by the package. Had it been added to S, it would
	// have become a member with a slot of its own. The dynamic array above instead gets its
	// element by being the owner at registration.
	Fixed->ElementProperty = AddProperty<UIntProperty>(Package, TEXT("FixedElement"));
	// The text must supply exactly this many values; "(1,2)" is among the failures further down.
	Fixed->Count = 3;
	UStrProperty* Str = AddProperty<UStrProperty>(S, TEXT("Str"));
	UNameProperty* Name = AddProperty<UNameProperty>(S, TEXT("Nm"));
	UFloatProperty* Flt = AddProperty<UFloatProperty>(S, TEXT("Flt"));
	UBoolProperty* Bool = AddProperty<UBoolProperty>(S, TEXT("Bool"));
	UByteProperty* Byte = AddProperty<UByteProperty>(S, TEXT("Byte"));
	Byte->Enum = Enum;
	UIntProperty* Int = AddProperty<UIntProperty>(S, TEXT("Int"));
	Layout(S);

	// The vector starts zeroed, and zero bytes serve as an empty string, an empty array, a null
	// object and False, so no construction step is needed before the first import.
	std::vector<BYTE> Block(S->PropertiesSize);
	BYTE* Data = Block.data();
	TCHAR PackagePath[256];
	const std::string PackageText = Narrow(Package->GetPath(nullptr, PackagePath, 256));

	// In "12-3" the scan takes all four characters, but the number ends at the second minus, so 12
	// is stored. Byte 3 lies past the two enumeration names and exports as a number. "ptm_off"
	// matches regardless of case and exports in the registered spelling. The trailing comma in
	// "(1,2,)" adds no element.
	const struct { UProperty* P; const TCHAR* Text; DWORD Flags; INT Consumed; const char* Exported; } Cases[] = {
		{Int, TEXT("42"), 0, 2, "42"},
		{Int, TEXT("12-3"), 0, 4, "12"},
		{Int, TEXT("-7,"), 0, 2, "-7"},
		{Byte, TEXT("PTM_On"), 0, 6, "PTM_On"},
		{Byte, TEXT("3"), 0, 1, "3"},
		{Byte, TEXT("ptm_off"), 0, 7, "PTM_Off"},
		{Bool, TEXT("tRuE"), 0, 4, "True"},
		{Bool, TEXT("0"), 0, 1, "False"},
		{Flt, TEXT("1.5,x"), 0, 3, "1.500000"},
		{Name, TEXT("Some_Name"), PPF_Delimited, 9, "\"Some_Name\""},
		{Str, TEXT("\"say \\22hi\\22 \\\\ ok\""), PPF_Delimited, 20, "\"say \\22hi\\22 \\\\ ok\""},
		{Fixed, TEXT("(1,2,3)"), 0, 7, "(1,2,3)"},
		{Dyn, TEXT("()"), 0, 2, "()"},
		{Dyn, TEXT("(1,2,)"), 0, 6, "(1,2)"},
		{Dyn, TEXT("(4,5)"), 0, 5, "(4,5)"},
		{Obj, TEXT("None"), 0, 4, "None"},
		{Cls, TEXT("Class'Core.Enum'"), 0, 16, "Class'Core.Enum'"},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Narrow(Case.P->GetName()) + " <- " + Narrow(Case.Text));
		// Rows for the same property write to the same slot, so an import must replace the old
		// value: "(4,5)" comes after "(1,2,)" and must export as two elements, not four.
		BYTE* Value = Data + Case.P->Offset;
		const TCHAR* After = Case.P->ImportText(Case.Text, Value, Case.Flags);
		ASSERT_NE(After, nullptr);
		EXPECT_EQ(After - Case.Text, Case.Consumed);
		EXPECT_EQ(Export(Case.P, Value, Case.Flags), Case.Exported);
	}
	// A string read back from its delimited export is the same string.
	BYTE* StrValue = Data + Str->Offset;
	// The first star follows the pointer to the FString and the second gets its characters. \22 is
	// the hex code of the double quote, which is how quotes survive inside a delimited string.
	EXPECT_EQ(Narrow(**reinterpret_cast<FString*>(StrValue)), "say \"hi\" \\ ok");
	// Undelimited strings take the rest of the text and return its start.
	const TCHAR* Rest = TEXT("all of it, really");
	EXPECT_EQ(Str->ImportText(Rest, StrValue, 0), Rest);
	EXPECT_EQ(Narrow(**reinterpret_cast<FString*>(StrValue)), "all of it, really");
	// Objects by class and path, and by bare name within the property's class.
	const std::string Quoted = "Package'" + PackageText + "'";
	// The form is the object's class, then its path in single quotes.
	const std::u16string QuotedWide = coretest::Wide(Quoted);
	EXPECT_NE(Obj->ImportText(QuotedWide.c_str(), Data + Obj->Offset, 0), nullptr);
	EXPECT_EQ(Export(Obj, Data + Obj->Offset), Quoted);
	EXPECT_NE(Obj->ImportText(coretest::Wide(PackageText).c_str(), Data + Obj->Offset, 0), nullptr);
	// A class outside the meta class is stored as none, and the import succeeds.
	EXPECT_NE(Cls->ImportText(TEXT("Class'Core.Package'"), Data + Cls->Offset, 0), nullptr);
	// UPackage does not derive from UField, so the class is dropped. Core.Enum passed in the table
	// above because UEnum does.
	EXPECT_EQ(Export(Cls, Data + Cls->Offset), "None");

	// Failures the forms name.
	const struct { UProperty* P; const TCHAR* Text; DWORD Flags; } Failures[] = {
		{Byte, TEXT("-1"), 0},
		{Byte, TEXT("PTM_Unknown"), 0},
		{Bool, TEXT("yes"), 0},
		{Fixed, TEXT("(1,2)"), 0},
		{Dyn, TEXT("(1;2)"), 0},
		{Obj, TEXT("NoSuchObjectAnywhere"), 0},
		{Obj, TEXT("Package'NoSuchPackageX'"), 0},
		{Str, TEXT("\"unclosed"), PPF_Delimited},
	};
	// Only the null return is checked. Nothing here relies on what a failed import leaves in the
	// value.
	for (const auto& Case : Failures)
	{
		SCOPED_TRACE(Narrow(Case.P->GetName()) + " <- " + Narrow(Case.Text));
		EXPECT_EQ(Case.P->ImportText(Case.Text, Data + Case.P->Offset, Case.Flags), nullptr);
	}
	// Text that begins with a letter leaves an int alone and consumes nothing.
	const TCHAR* Letters = TEXT("abc");
	INT* IntValue = reinterpret_cast<INT*>(Data + Int->Offset);
	*IntValue = 5;
	// Returning the start of the text rather than null means nothing was read but no failure
	// either, so callers must compare pointers to tell the cases apart. The 5 stored before would
	// show any write.
	EXPECT_EQ(Int->ImportText(Letters, Data + Int->Offset, 0), Letters);
	EXPECT_EQ(*IntValue, 5);
	// A byte beyond its enumeration exports the number, which reads back.
	Data[Byte->Offset] = 9;
	EXPECT_EQ(Export(Byte, Data + Byte->Offset), "9");
	// Block is raw bytes and runs no destructors, so the buffers owned by the array and the string
	// have to be freed through their properties.
	Dyn->FreeValue(Data + Dyn->Offset);
	Str->FreeValue(Data + Str->Offset);
}

TEST_F(PropertyTest, StructuresExportChangedMembersAndImportWithMessages)
{
	UStruct* Point = NewStruct(TEXT("PropTestPoint"));
	UStrProperty* Label = AddProperty<UStrProperty>(Point, TEXT("Label"));
	UIntProperty* Y = AddProperty<UIntProperty>(Point, TEXT("Y"));
	UIntProperty* X = AddProperty<UIntProperty>(Point, TEXT("X"));
	Layout(Point);
	UStruct* Holder = NewStruct(TEXT("PropTestHolder"));
	UStructProperty* SP = AddProperty<UStructProperty>(Holder, TEXT("P"));
	// The order matters: Point is already laid out, and Struct is set before Holder's layout,
	// which needs the inner size and flags.
	SP->Struct = Point;
	Layout(Holder);
	// The flag comes up from Label: a structure containing a string has to be constructed and
	// freed too.
	EXPECT_TRUE(SP->PropFlags & CPF_NeedCtorLink);

	std::vector<BYTE> A(Holder->PropertiesSize), B(Holder->PropertiesSize);
	BYTE* VA = A.data() + SP->Offset;
	BYTE* VB = B.data() + SP->Offset;
	// Both values are zeroed and equal, so against the delta there is nothing to write, not even
	// parentheses.
	EXPECT_EQ(Export(SP, VA, 0, VB), "");
	const TCHAR* Text = TEXT("(X=3,Y=-4,Label=\"a,b\")");
	const TCHAR* After = SP->ImportText(Text, VA, 0);
	ASSERT_NE(After, nullptr);
	// The import stops at the terminator, so the comma inside the quoted label was not taken for a
	// separator between members.
	EXPECT_EQ(*After, 0);
	EXPECT_EQ(*reinterpret_cast<INT*>(VA + X->Offset), 3);
	EXPECT_EQ(*reinterpret_cast<INT*>(VA + Y->Offset), -4);
	EXPECT_EQ(Narrow(**reinterpret_cast<FString*>(VA + Label->Offset)), "a,b");
	EXPECT_EQ(Export(SP, VA, 0, VB), "(X=3,Y=-4,Label=\"a,b\")");
	EXPECT_FALSE(SP->ValuesEqual(VA, VB));
	// VA and VB are both freed at the end, so the copy must give VB a string buffer of its own
	// rather than share the pointer.
	SP->CopyElement(VB, VA, nullptr);
	EXPECT_TRUE(SP->ValuesEqual(VA, VB));

	// An unknown member is reported, skipped, and the rest still reads.
	EXPECT_NE(SP->ImportText(TEXT("(Z=(1,2),X=9)"), VA, 0), nullptr);
	// Skipping Z has to pass over the nested "(1,2)" as a unit. Stopping at its inner comma would
	// leave "2)" to be read as the next member.
	EXPECT_EQ(*reinterpret_cast<INT*>(VA + X->Offset), 9);
	EXPECT_EQ(Recorder.Lines, "Unknown member Z in PropTestPoint [Error]\n");
	Recorder.Lines.clear();
	// Each text breaks the form at a different point, and the message must match in full. The last
	// one gives two messages: Q is unknown, then skipping its value runs off the end. The second
	// message quotes the text that is left, which is empty, hence the two spaces.
	const struct { const TCHAR* Text; const char* Message; } Failures[] = {
		{TEXT("X=1)"), "ImportText: Struct missing '(' in: X=1) [Warning]\n"},
		{TEXT("(X[a]=1)"), "ImportText: Illegal array element in: (X[a]=1) [Error]\n"},
		{TEXT("(X)"), "ImportText: Missing key name in: (X) [Error]\n"},
		{TEXT("(X=1;Y=2)"), "ImportText: Bad termination in: (X=1;Y=2) [Error]\n"},
		{TEXT("(Q=(1,2"), "Unknown member Q in PropTestPoint [Error]\nImportText: Incomplete parenthesised struct in:  [Error]\n"},
	};
	for (const auto& Case : Failures)
	{
		SCOPED_TRACE(Narrow(Case.Text));
		Recorder.Lines.clear();
		EXPECT_EQ(SP->ImportText(Case.Text, VA, 0), nullptr);
		EXPECT_EQ(Recorder.Lines, Case.Message);
	}
	SP->FreeValue(VA);
	SP->FreeValue(VB);
}

TEST_F(PropertyTest, NativeNamesAndDeclarations)
{
	UClass* Actor = static_cast<UClass*>(UObject::ConstructObject(UClass::StaticClass(), Package, FName(TEXT("Actor"))));
	UClass* Pawn = static_cast<UClass*>(UObject::ConstructObject(UClass::StaticClass(), Package, FName(TEXT("Pawn"))));
	Pawn->SuperField = Actor;
	TCHAR Buffer[64];
	// This class is built in the test's package, so the A prefix comes from the name Actor and not
	// from a native class. Pawn gets it through its super link. UPropTestActorBase merely contains
	// the word and keeps U, while a plain struct gets F.
	EXPECT_EQ(Narrow(Actor->GetNativeName(Buffer, 64)), "AActor");
	EXPECT_EQ(Narrow(Pawn->GetNativeName(Buffer, 64)), "APawn");
	EXPECT_EQ(Narrow(UPropTestActorBase::StaticClass()->GetNativeName(Buffer, 64)), "UPropTestActorBase");
	EXPECT_EQ(Narrow(NewStruct(TEXT("Plane"))->GetNativeName(Buffer, 64)), "FPlane");

	UStruct* S = NewStruct(TEXT("Decls"));
	UStrProperty* Str = AddProperty<UStrProperty>(S, TEXT("Text"));
	UBoolProperty* Bool = AddProperty<UBoolProperty>(S, TEXT("bOn"));
	UObjectProperty* Obj = AddProperty<UObjectProperty>(S, TEXT("Who"));
	Obj->ObjectClass = Pawn;
	Layout(S);
	FMarkedFeedback Out;
	// Returns the declaration written for a property with line ends removed, so the expected
	// strings do not depend on how the output is split into lines.
	const auto Decl = [&](UProperty* P, UBOOL Local, UBOOL Parm) {
		Out.Lines.clear();
		P->WriteNativeDeclaration(Out, Local, Parm, 1);
		std::string Joined;
		for (char C : Out.Lines) if (C != '\n') Joined += C;
		return Joined;
	};
	// The same string property is declared in two ways: as a member it has a type of its own, and
	// as a parameter it is passed by const reference.
	EXPECT_EQ(Decl(Str, 0, 0), "FStringNoInit Text");
	EXPECT_EQ(Decl(Str, 0, 1), "const FString& Text");
	EXPECT_EQ(Decl(Bool, 0, 0), "BITFIELD bOn:1");
	EXPECT_EQ(Decl(Obj, 1, 0), "class APawn* Who");
}

namespace
{
using coretest::FRefTable;
using coretest::FRefWriter;
using coretest::FRefReader;

void Put(std::vector<BYTE>& Code, std::initializer_list<INT> Bytes) { for (INT B : Bytes) Code.push_back(static_cast<BYTE>(B)); }
// Writes the low byte first, so 100 becomes 100, 0, 0, 0.
void Put32(std::vector<BYTE>& Code, DWORD V) { for (INT i = 0; i < 4; ++i) Code.push_back(static_cast<BYTE>(V >> (8 * i))); }
}

TEST_F(PropertyTest, BytecodeWalksToStoredFormAndBackWithObjectHandles)
{
	UStruct* Target = NewStruct(TEXT("BytecodeTarget"));
	UIntProperty* Local = AddProperty<UIntProperty>(Target, TEXT("Local"));
	// Script code leaves four bytes for an object operand, too few for a 64-bit pointer, so a
	// handle stands in for the object and must lead back to the same one.
	const DWORD LocalHandle = appObjectToScriptHandle(Local);
	const DWORD PackageHandle = appObjectToScriptHandle(Package);
	EXPECT_NE(LocalHandle, 0u);
	EXPECT_EQ(appScriptHandleToObject(LocalHandle), Local);

	std::vector<BYTE> Code;
	Put(Code, {15, 0}); Put32(Code, LocalHandle); Put(Code, {146, 0}); Put32(Code, LocalHandle); Put(Code, {38, 22});
	Put(Code, {27}); Put32(Code, NAME_Core); Put(Code, {32}); Put32(Code, PackageHandle); Put(Code, {22});
	Put(Code, {66}); Put32(Code, 100); Put32(Code, 12); Put32(Code, 34); Put(Code, {'o', 'p', 0});
	Put(Code, {31, 'h', 'i', 0, 52, 'A', 0, 'B', 0, 0, 0});
	Put(Code, {6, 0x10, 0x00, 10, 0xFF, 0xFF, 4, 11});
	Target->Script.Empty();
	for (BYTE B : Code) Target->Script.AddItem(B);

	FRefTable Table;
	TArray<BYTE> Stored;
	{
		// The table turns objects and names into indices while writing. The reader below needs the
		// same table to turn them back.
		FRefWriter W(Stored, Table);
		INT Cursor = 0;
		while (Cursor < Target->Script.Num() && !W.IsError()) Target->SerializeBytecodeExpression(Cursor, W);
		// Cursor counts bytes of the script in memory, not of the stored form, which has a
		// different length.
		EXPECT_EQ(Cursor, static_cast<INT>(Code.size()));
		EXPECT_FALSE(W.IsError());
	}
	// Object and name operands shrink to compact indices in the stored form.
	EXPECT_LT(Stored.Num(), static_cast<INT>(Code.size()));

	UStruct* Loaded = NewStruct(TEXT("BytecodeLoaded"));
	Loaded->Script.Empty();
	// Reading fills the script in place and the loop below runs up to its length, so it must have
	// its full in-memory size beforehand. With an empty script the loop would not run at all.
	Loaded->Script.AddZeroed(static_cast<INT>(Code.size()));
	{
		FRefReader R(Stored, Table);
		INT Cursor = 0;
		while (Cursor < Loaded->Script.Num() && !R.IsError()) Loaded->SerializeBytecodeExpression(Cursor, R);
		EXPECT_FALSE(R.IsError());
		EXPECT_EQ(R.Tell(), Stored.Num());
	}
	ASSERT_EQ(Loaded->Script.Num(), static_cast<INT>(Code.size()));
	// The bytes can be compared directly, handles included, because the objects are the same live
	// ones and so have the same handles.
	EXPECT_EQ(memcmp(&Loaded->Script(0), Code.data(), Code.size()), 0);

	// Truncated code is refused, not read past its end.
	UStruct* Short = NewStruct(TEXT("BytecodeShort"));
	Short->Script.Empty();
	Put(Code, {29, 1});
	Short->Script.AddItem(29);
	Short->Script.AddItem(1);
	TArray<BYTE> Out;
	FRefWriter W(Out, Table);
	INT Cursor = 0;
	Short->SerializeBytecodeExpression(Cursor, W);
	// Running out of code shows in two places: the archive goes into error and the struct is
	// marked corrupt.
	EXPECT_TRUE(W.IsError());
	EXPECT_TRUE(Short->ScriptIsCorrupt);
}

TEST_F(PropertyTest, FunctionSerialisationRoundTripsAndCountsParameters)
{
	UFunction* F = static_cast<UFunction*>(NewStruct(TEXT("PropTestFunc"), UFunction::StaticClass()));
	UIntProperty* Ret = AddProperty<UIntProperty>(F, TEXT("ReturnValue"), CPF_Parm | CPF_ReturnParm);
	UStrProperty* Arg = AddProperty<UStrProperty>(F, TEXT("Arg"), CPF_Parm);
	// The child list is set by hand to the argument followed by the return value, so its order is
	// known.
	F->Children = Arg;
	Arg->Next = Ret;
	F->FunctionFlags = FUNC_Native;
	F->NativeIndex = 300;
	F->OperatorPrecedence = 20;
	F->Script.Empty();
	F->Script.AddItem(4);
	F->Script.AddItem(11);

	FRefTable Table;
	TArray<BYTE> Stored;
	{
		FRefWriter W(Stored, Table);
		F->Serialize(W);
		ASSERT_FALSE(W.IsError());
	}
	// A second function with none of these settings, so the values checked below can only have
	// come from the stored form.
	UFunction* G = static_cast<UFunction*>(NewStruct(TEXT("PropTestFunc2"), UFunction::StaticClass()));
	{
		FRefReader R(Stored, Table);
		G->Serialize(R);
		ASSERT_FALSE(R.IsError());
		EXPECT_EQ(R.Tell(), Stored.Num());
	}
	// The link resolves to the very property object that F uses, not to a copy. The rest of the
	// list is reached through its Next pointer.
	EXPECT_EQ(G->Children, Arg);
	EXPECT_EQ(G->NativeIndex, 300);
	EXPECT_EQ(G->OperatorPrecedence, 20);
	EXPECT_EQ(G->FunctionFlags, static_cast<DWORD>(FUNC_Native));
	EXPECT_EQ(G->Script.Num(), 2);
	// The return value counts as a parameter as well, so one argument and one result make 2.
	EXPECT_EQ(G->ParmCount, 2);
	EXPECT_EQ(G->ReturnValueOffset, Ret->Offset);

	UFunction* NoReturn = static_cast<UFunction*>(NewStruct(TEXT("PropTestFunc3"), UFunction::StaticClass()));
	TArray<BYTE> Empty;
	{
		FRefWriter W(Empty, Table);
		NoReturn->Serialize(W);
	}
	FRefReader R(Empty, Table);
	NoReturn->Serialize(R);
	// 0xFFFF means there is no return value. Zero would not do, as it is the valid offset of a
	// first parameter.
	EXPECT_EQ(NoReturn->ReturnValueOffset, 0xFFFF);
	EXPECT_EQ(NoReturn->ParmCount, 0);
}

TEST_F(PropertyTest, StateAndClassSerialisationRoundTrip)
{
	// A state: a base state, one function and one property, masks and state code.
	UState* Base = static_cast<UState*>(NewStruct(TEXT("RoundBaseState"), UState::StaticClass()));
	UState* S = static_cast<UState*>(NewStruct(TEXT("RoundState"), UState::StaticClass()));
	UIntProperty* Hp = AddProperty<UIntProperty>(S, TEXT("Hp"));
	UFunction* F = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), S, FName(TEXT("RoundFunc"))));
	// Constructing the function with S as its outer does not link it in; this call puts it among
	// the state's children.
	S->AddChildField(F);
	S->SuperField = Base;
	// The highest and lowest bits are both set, so losing either half of the 64-bit mask would
	// show.
	S->ProbeMask = 0x8000000000000001ull;
	S->IgnoreMask = 0x00F0;
	S->LabelTableOffset = 1;
	S->StateFlags = 2;
	S->Script.Empty();
	S->Script.AddItem(4);
	S->Script.AddItem(11);
	Layout(S);
	// Kept because Children is cleared before loading and the head must come back as the same
	// object.
	UField* const FirstChild = S->Children;

	FRefTable Table;
	TArray<BYTE> Stored;
	{
		FRefWriter W(Stored, Table);
		S->Serialize(W);
		ASSERT_FALSE(W.IsError());
	}
	// The loader reads into the existing object: clear what the stored form carries.
	S->SuperField = nullptr;
	S->Children = nullptr;
	S->ProbeMask = S->IgnoreMask = 0;
	S->LabelTableOffset = 0xFFFF;
	S->StateFlags = 0;
	S->Script.Empty();
	S->PropertyLink = nullptr;
	// The property link and the function hash are worked out from the children. They are cleared
	// too, so that the last two checks on S prove that loading rebuilds them.
	for (UField*& Head : S->FuncHash) Head = nullptr;
	{
		FRefReader R(Stored, Table);
		S->Serialize(R);
		ASSERT_FALSE(R.IsError());
		EXPECT_EQ(R.Tell(), Stored.Num());
	}
	EXPECT_EQ(S->SuperField, Base);
	EXPECT_EQ(S->Children, FirstChild);
	EXPECT_EQ(S->ProbeMask, 0x8000000000000001ull);
	EXPECT_EQ(S->IgnoreMask, 0x00F0ull);
	EXPECT_EQ(S->LabelTableOffset, 1);
	EXPECT_EQ(S->StateFlags, 2u);
	ASSERT_EQ(S->Script.Num(), 2);
	EXPECT_EQ(S->Script(0), 4);
	EXPECT_EQ(S->FindHashedField(F->GetFName()), F) << "loading rebuilds the function hash";
	EXPECT_EQ(S->PropertyLink, Hp) << "loading lays the properties out again";

	// A class: flags, GUID, dependencies, imports, within class, configuration
	// name, hidden categories and the default values.
	UClass* C = static_cast<UClass*>(UObject::ConstructObject(UClass::StaticClass(), Package, FName(TEXT("RoundClass"))));
	C->SuperField = UObject::StaticClass();
	UIntProperty* Score = AddProperty<UIntProperty>(C, TEXT("Score"));
	UStrProperty* Label = AddProperty<UStrProperty>(C, TEXT("Label"));
	Layout(C);
	C->ClassFlags = CLASS_SetOnConstruct | CLASS_Transient;
	const DWORD Guid[4] = {1, 2, 3, 0xDEADBEEF};
	for (INT i = 0; i < 4; ++i) C->ClassGuid[i] = Guid[i];
	C->Dependencies.AddItem(UClass::FDependency{UObject::StaticClass(), 7, 0x1234});
	C->PackageImports.AddItem(FName(NAME_Core));
	C->HiddenCategories.AddItem(FName(TEXT("RoundHidden")));
	C->WithinClass = UPackage::StaticClass();
	C->ConfigName = FName(NAME_System);
	C->Defaults.Empty();
	C->Defaults.AddZeroed(C->PropertiesSize);
	// The buffer needs its full size from the layout above before it can be set up as a default
	// object. The two values are written afterwards, so that the setup cannot overwrite them.
	UObject::InitClassDefaults(C->GetDefaults(), C, 0);
	*reinterpret_cast<INT*>(C->GetDefaults() + Score->Offset) = 42;
	*reinterpret_cast<FString*>(C->GetDefaults() + Label->Offset) = TEXT("round");
	const INT Size = C->PropertiesSize;

	TArray<BYTE> ClassStored;
	{
		FRefWriter W(ClassStored, Table);
		C->Serialize(W);
		ASSERT_FALSE(W.IsError());
	}
	// This frees what the default values own, such as the label's buffer, and must come before
	// Defaults is emptied: after that the pointers would be lost.
	UObject::ExitProperties(C->GetDefaults(), C);
	C->Defaults.Empty();
	C->Dependencies.Empty();
	C->PackageImports.Empty();
	C->HiddenCategories.Empty();
	C->WithinClass = nullptr;
	C->ConfigName = FName(NAME_None);
	C->ClassFlags = 0;
	// A value loading has to reset: it is expected to be 0 afterwards, not 5.
	C->ClassUnique = 5;
	for (DWORD& G : C->ClassGuid) G = 0;
	{
		FRefReader R(ClassStored, Table);
		C->Serialize(R);
		ASSERT_FALSE(R.IsError());
		EXPECT_EQ(R.Tell(), ClassStored.Num());
	}
	EXPECT_EQ(C->GetSuperClass(), UObject::StaticClass());
	EXPECT_EQ(C->ClassFlags, static_cast<DWORD>(CLASS_SetOnConstruct | CLASS_Transient));
	for (INT i = 0; i < 4; ++i) EXPECT_EQ(C->ClassGuid[i], Guid[i]);
	ASSERT_EQ(C->Dependencies.Num(), 1);
	EXPECT_EQ(C->Dependencies(0).Class, UObject::StaticClass());
	EXPECT_EQ(C->Dependencies(0).Deep, 7u);
	EXPECT_EQ(C->Dependencies(0).ScriptTextCRC, 0x1234u);
	ASSERT_EQ(C->PackageImports.Num(), 1);
	EXPECT_EQ(C->PackageImports(0), FName(NAME_Core));
	ASSERT_EQ(C->HiddenCategories.Num(), 1);
	EXPECT_EQ(C->HiddenCategories(0), FName(TEXT("RoundHidden")));
	EXPECT_EQ(C->WithinClass, UPackage::StaticClass());
	EXPECT_EQ(C->ConfigName, FName(NAME_System));
	EXPECT_EQ(C->ClassUnique, 0);
	EXPECT_EQ(C->PropertiesSize, Size);
	ASSERT_EQ(C->Defaults.Num(), Size);
	// The loaded defaults must form a proper object whose class pointer leads back to C, not just
	// a block of member values.
	EXPECT_EQ(C->GetDefaultObject()->GetClass(), C);
	EXPECT_EQ(*reinterpret_cast<INT*>(C->GetDefaults() + Score->Offset), 42);
	EXPECT_EQ(Narrow(**reinterpret_cast<FString*>(C->GetDefaults() + Label->Offset)), "round");

	// A stored link that names an object of another kind is refused, not taken:
	// the reader's table puts a package where the within class stood.
	FRefTable Forged = Table;
	// The table is a copy and its indices stay the same, so the stored bytes are unchanged but now
	// lead to a package where a class is expected.
	for (UObject*& O : Forged.Objects)
		if (O == UPackage::StaticClass()) O = Package;
	FRefReader R(ClassStored, Forged);
	C->Serialize(R);
	EXPECT_TRUE(R.IsError());
	// The two sides have different pointer types, so both are cast to UObject to be compared.
	EXPECT_NE(static_cast<UObject*>(C->WithinClass), static_cast<UObject*>(Package));

	// The same for a property's own links: an object property's class.
	UObjectProperty* Ref = AddProperty<UObjectProperty>(S, TEXT("RoundRef"));
	Ref->ObjectClass = UPackage::StaticClass();
	TArray<BYTE> RefStored;
	{
		FRefWriter W(RefStored, Table);
		Ref->Serialize(W);
		ASSERT_FALSE(W.IsError());
	}
	// Copied after Ref was written, so the table also holds any entries that writing added.
	FRefTable ForgedRef = Table;
	for (UObject*& O : ForgedRef.Objects)
		if (O == UPackage::StaticClass()) O = Package;
	FRefReader RefReader(RefStored, ForgedRef);
	Ref->Serialize(RefReader);
	EXPECT_TRUE(RefReader.IsError());
	EXPECT_NE(static_cast<UObject*>(Ref->ObjectClass), static_cast<UObject*>(Package));
}

TEST_F(PropertyTest, ZeroStructuresInArraysExportAsTextThatReadsBackWithoutWarnings)
{
	UStruct* Point = NewStruct(TEXT("PropTestZeroPoint"));
	UIntProperty* X = AddProperty<UIntProperty>(Point, TEXT("X"));
	Layout(Point);
	UStruct* Holder = NewStruct(TEXT("PropTestZeroHolder"));
	UArrayProperty* List = AddProperty<UArrayProperty>(Holder, TEXT("List"));
	// Owned by the array, which makes it the element. Its Struct must be set before Holder's
	// layout, which sizes the element from it.
	UStructProperty* Element = AddProperty<UStructProperty>(List, TEXT("Element"));
	Element->Struct = Point;
	Layout(Holder);
	ASSERT_EQ(List->ElementProperty, Element);
	std::vector<BYTE> Value(Holder->PropertiesSize), Back(Holder->PropertiesSize);
	BYTE* V = Value.data() + List->Offset;
	BYTE* B = Back.data() + List->Offset;
	FArray& Array = *reinterpret_cast<FArray*>(V);
	// FArray is untyped, so it has to be told the element size. This adds three zeroed points.
	Array.AddZeroed(Element->ValueSize, 3);
	// Skips two whole elements and then goes to X inside the third, so only that one differs from
	// zero.
	reinterpret_cast<INT*>(static_cast<BYTE*>(Array.GetData()) + 2 * Element->ValueSize + X->Offset)[0] = 7;
	const std::string Text = Export(List, V);
	// A zero element still has to be written as "()". If it were left out, the text would no
	// longer hold three elements and the 7 would lose its place.
	EXPECT_EQ(Text, "((),(),(X=7))");
	Recorder.Lines.clear();
	// Widening character by character is enough because the text is plain ASCII.
	const std::u16string Wide(Text.begin(), Text.end());
	ASSERT_NE(List->ImportText(Wide.c_str(), B, 0), nullptr);
	EXPECT_EQ(Recorder.Lines, "");
	const FArray& Read = *reinterpret_cast<const FArray*>(B);
	ASSERT_EQ(Read.Num(), 3);
	EXPECT_EQ(reinterpret_cast<const INT*>(static_cast<const BYTE*>(Read.GetData()) + 2 * Element->ValueSize + X->Offset)[0], 7);
	// Both arrays own heap memory, while the vectors around them hold just the headers as raw
	// bytes, so each is freed through the property.
	List->FreeValue(V);
	List->FreeValue(B);
}
