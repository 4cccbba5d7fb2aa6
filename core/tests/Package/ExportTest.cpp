// Object text: the exact lines of a small export, a graph of objects written
// and read back equal, sub-objects inlined once per export, and finding an exporter.
#include "core/Core.h"
#include "core/Package/UnExporter.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/CoreClasses.h"
#include "CoreTestSupport.h"
#include "ObjectSystemFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

using coretest::Narrow;

namespace
{
// StaticConstructor describes this struct to the property system by member offsets, so a member
// added here stays out of the text until it is registered there.
struct FExportPoint
{
	INT X;
	INT Y;
	FString Label;
};
}

// A class with one property of every shape the object text writes.
class UExportTestThing : public UObject
{
	DECLARE_CLASS(UExportTestThing, UObject, 0, ExportTest)
	INT Count;
	// Written one element per line with its index in parentheses, as in Trio(0)=4.
	INT Trio[3];
	FLOAT Scale;
	FString Title;
	FName Tag;
	// Storage for the bool property bOn; the text shows that name and never Bits.
	DWORD Bits;
	// A plain reference: the text gives only the path of the object, not its contents.
	UObject* Ref;
	// Flagged CPF_ExportObject, so the object's own block is written in front of the line that
	// refers to it.
	UObject* Sub;
	// A second reference of the same kind, which lets a test point both at one object.
	UObject* SubAgain;
	FExportPoint Where;
	TArray<INT> Numbers;
	TArray<UObject*> Children;
	// Flagged CPF_NoExport; a test sets it and expects no line for it.
	INT Hidden;

	void StaticConstructor()
	{
		UClass* C = GetClass();
		// Own chain is walked first: register in reverse so that lines come in declaration order.
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Hidden"), CPP_PROPERTY_OFFSET(Hidden), TEXT(""), CPF_NoExport);
		UArrayProperty* Kids = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Children"), CPP_PROPERTY_OFFSET(Children), TEXT(""), CPF_ExportObject);
		// The element type of an array is a property registered on the array property itself, at
		// offset 0 within the element. The export flag sits on the array, not on this inner
		// property.
		appRegisterNativeProperty<UObjectProperty>(Kids, TEXT("Child"), 0, TEXT(""), 0)->ObjectClass = UObject::StaticClass();
		UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Numbers"), CPP_PROPERTY_OFFSET(Numbers), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(A, TEXT("Number"), 0, TEXT(""), 0);

		UStruct* Point = static_cast<UStruct*>(UObject::ConstructObject(UStruct::StaticClass(), C, FName(TEXT("ExportPoint"))));
		// Exists only to give appMemberOffset an address to measure the members from.
		FExportPoint Probe;
		appRegisterNativeProperty<UStrProperty>(Point, TEXT("Label"), appMemberOffset(&Probe, &FExportPoint::Label), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(Point, TEXT("Y"), appMemberOffset(&Probe, &FExportPoint::Y), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(Point, TEXT("X"), appMemberOffset(&Probe, &FExportPoint::X), TEXT(""), 0);
		FArchive Ar;
		Point->LayoutProperties(Ar, 0);
		// Set after the layout so that the size is the one C++ uses for the struct, padding
		// included.
		Point->PropertiesSize = static_cast<INT>(sizeof(FExportPoint));
		appRegisterNativeProperty<UStructProperty>(C, TEXT("Where"), CPP_PROPERTY_OFFSET(Where), TEXT(""), 0)->Struct = Point;

		auto* SA = appRegisterNativeProperty<UObjectProperty>(C, TEXT("SubAgain"), CPP_PROPERTY_OFFSET(SubAgain), TEXT(""), CPF_ExportObject);
		SA->ObjectClass = UObject::StaticClass();
		auto* S = appRegisterNativeProperty<UObjectProperty>(C, TEXT("Sub"), CPP_PROPERTY_OFFSET(Sub), TEXT(""), CPF_ExportObject);
		S->ObjectClass = UObject::StaticClass();
		auto* R = appRegisterNativeProperty<UObjectProperty>(C, TEXT("Ref"), CPP_PROPERTY_OFFSET(Ref), TEXT(""), 0);
		R->ObjectClass = UObject::StaticClass();
		appRegisterNativeProperty<UBoolProperty>(C, TEXT("bOn"), CPP_PROPERTY_OFFSET(Bits), TEXT(""), 0);
		appRegisterNativeProperty<UNameProperty>(C, TEXT("Tag"), CPP_PROPERTY_OFFSET(Tag), TEXT(""), 0);
		appRegisterNativeProperty<UStrProperty>(C, TEXT("Title"), CPP_PROPERTY_OFFSET(Title), TEXT(""), 0);
		appRegisterNativeProperty<UFloatProperty>(C, TEXT("Scale"), CPP_PROPERTY_OFFSET(Scale), TEXT(""), 0);
		// The element count makes this one property cover three values; index 3 is then out of
		// range on import.
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Trio"), CPP_PROPERTY_OFFSET(Trio), TEXT(""), 0)->ElementCount = 3;
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Count"), CPP_PROPERTY_OFFSET(Count), TEXT(""), 0);
		// These values become the defaults an export is compared with. A new object has Count 5,
		// Scale 1 and Trio[1] 2 and writes none of them, while a Trio[1] of 0 has to be written.
		Count = 5;
		Scale = 1.0f;
		Trio[1] = 2;
	}
};
IMPLEMENT_CLASS(UExportTestThing)

namespace
{
// Each test gets a package to export from, another to import into, and a recorder that catches the
// warnings.
class ExportTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		coretest::StartObjectSystem();
		// Asking for both classes here makes sure that they exist before an exporter is searched
		// for or a text names the class.
		UObjectExporterT3D::StaticClass();
		UExportTestThing::StaticClass();
		SavedWarn = GWarn;
		GWarn = &Recorder;
		// Counts on through all tests and twice in each: the first gets ExportPkg0 and ImportPkg1,
		// the next ExportPkg2 and ImportPkg3. Objects with equal names in different tests thus
		// never meet.
		static INT Counter = 0;
		TCHAR Name[64];
		appSnprintf(Name, 64, TEXT("ExportPkg%i"), Counter++);
		Package = UObject::CreatePackage(nullptr, Name);
		appSnprintf(Name, 64, TEXT("ImportPkg%i"), Counter++);
		Target = UObject::CreatePackage(nullptr, Name);
	}
	// The recorder is a member of the fixture and dies with it, so the global pointer must not
	// keep its address.
	void TearDown() override { GWarn = SavedWarn; }

	// Without an outer the object goes into the test's export package.
	UExportTestThing* Make(const TCHAR* Name, UObject* Outer = nullptr)
	{
		return static_cast<UExportTestThing*>(UObject::ConstructObject(UExportTestThing::StaticClass(), Outer ? Outer : Package, FName(Name)));
	}
	// Takes the same route as a real export, from the search by type to the written lines, but
	// collects the text in memory.
	static std::string Export(UObject* Object, INT Indent = 0)
	{
		FStringOutputDevice Out;
		UExporter::WriteToDevice(Object, nullptr, Out, TEXT("T3D"), Indent);
		return Narrow(*Out.Text);
	}

	coretest::FRecordingFeedback Recorder;
	FUserFeedback* SavedWarn = nullptr;
	UPackage* Package = nullptr;
	// Kept apart from Package so that an imported object does not take the place of the original
	// with the same name.
	UPackage* Target = nullptr;
};
}

TEST_F(ExportTest, DefaultsExportAsFirstAndLastLinesOnly)
{
	UExportTestThing* T = Make(TEXT("Plain"));
	EXPECT_EQ(Export(T), "Begin Object Class=ExportTestThing Name=Plain\r\nEnd Object\r\n");
	// The indent is a number of blanks put before both lines.
	EXPECT_EQ(Export(T, 2), "  Begin Object Class=ExportTestThing Name=Plain\r\n  End Object\r\n");
}

TEST_F(ExportTest, SmallExportHasExactLines)
{
	UExportTestThing* T = Make(TEXT("Small"));
	UExportTestThing* S = Make(TEXT("Inner"));
	S->Count = 9;
	T->Count = 6;
	T->Trio[0] = 4;
	// Trio[1] keeps its default of 2, so the expected text jumps from Trio(0) to Trio(2).
	T->Trio[2] = -1;
	// Quotes inside a string are written as \22, which leaves the closing quote as the only real
	// one.
	T->Title = TEXT("a \"b\"");
	T->Tag = FName(TEXT("Tagged"));
	T->Bits = 1;
	T->Sub = S;
	T->Where.Y = 3;
	// The default array is empty, so even a zero element differs from it and gets its line.
	T->Numbers.AddItem(0);
	T->Numbers.AddItem(7);
	T->Hidden = 99;
	TCHAR Path[256];
	// The package name holds a running number, so the path is asked for and not spelled out.
	const std::string InnerPath = Narrow(S->GetPath(nullptr, Path, 256));
	// Lines follow the declaration order. The inner block stands before the Sub line that names
	// it, with its own properties four blanks further in, and a struct lists only the members that
	// differ from the default.
	const std::string Expected =
		"Begin Object Class=ExportTestThing Name=Small\r\n"
		"    Count=6\r\n"
		"    Trio(0)=4\r\n"
		"    Trio(2)=-1\r\n"
		"    Title=\"a \\22b\\22\"\r\n"
		"    Tag=\"Tagged\"\r\n"
		"    bOn=True\r\n"
		"    Begin Object Class=ExportTestThing Name=Inner\r\n"
		"        Count=9\r\n"
		"    End Object\r\n"
		"    Sub=ExportTestThing'" + InnerPath + "'\r\n"
		"    Where=(Y=3)\r\n"
		"    Numbers(0)=0\r\n"
		"    Numbers(1)=7\r\n"
		"End Object\r\n";
	EXPECT_EQ(Export(T), Expected);
	// The sub-object mark is gone after the export: a second export inlines it again.
	EXPECT_FALSE(S->GetFlags() & OF_TagImport);
	// A mark left on Inner would make this second text lack the inner block.
	EXPECT_EQ(Export(T), Expected);
	T->Numbers.Empty();
}

TEST_F(ExportTest, SubObjectReferencedTwiceIsWrittenOnceAndCyclesEnd)
{
	UExportTestThing* T = Make(TEXT("Twice"));
	UExportTestThing* S = Make(TEXT("Shared"));
	T->Sub = S;
	T->SubAgain = S;
	S->Sub = T;  // refers back to the object being exported
	const std::string Text = Export(T);
	SCOPED_TRACE(Text);
	size_t First = Text.find("Begin Object Class=ExportTestThing Name=Shared");
	ASSERT_NE(First, std::string::npos);
	// Searching again from just behind the first hit proves that the block is written only once,
	// although two properties refer to it.
	EXPECT_EQ(Text.find("Begin Object Class=ExportTestThing Name=Shared", First + 1), std::string::npos);
	// The first line has its own Name=Twice at position 35. Starting at 40 passes over it, so a
	// hit would mean that the root was inlined into its own sub-object.
	EXPECT_EQ(Text.find("Name=Twice", 40), std::string::npos);
	EXPECT_LT(First, Text.find("Sub="));
	// Both marks must be cleared even though the two objects refer to each other.
	EXPECT_FALSE(T->GetFlags() & OF_TagImport);
	EXPECT_FALSE(S->GetFlags() & OF_TagImport);
}

TEST_F(ExportTest, GraphExportsAndImportsBackEqual)
{
	UExportTestThing* Root = Make(TEXT("Root"));
	UExportTestThing* Kid0 = Make(TEXT("Kid0"));
	UExportTestThing* Kid1 = Make(TEXT("Kid1"));
	UExportTestThing* Grand = Make(TEXT("Grand"));
	Root->Count = -12;
	// The 0 differs from the default of 2; if the export left it out, the copy would come back
	// with 2.
	Root->Trio[0] = 1; Root->Trio[1] = 0; Root->Trio[2] = 3;
	Root->Scale = 0.25f;
	Root->Title = TEXT("line, with (parens) and \\ slash");
	Root->Tag = FName(TEXT("RootTag"));
	Root->Ref = Package;  // a plain reference outside the graph
	Root->Where.X = 11; Root->Where.Label = TEXT("pt");
	// Zeros at both ends show that no element is dropped: without the last one the array would
	// come back with two elements.
	Root->Numbers.AddItem(0); Root->Numbers.AddItem(-4); Root->Numbers.AddItem(0);
	// The null in the middle must keep its place, or the second kid would move from index 2 to 1.
	Root->Children.AddItem(Kid0); Root->Children.AddItem(nullptr); Root->Children.AddItem(Kid1);
	Root->Sub = Grand;
	Kid0->Sub = Grand;  // shared: written once, both references bind to one new object
	Kid1->Numbers.AddItem(8);
	Grand->Title = TEXT("deep");

	const std::string Text = Export(Root);
	const std::u16string Wide = coretest::Wide(Text);
	// The cursor points into Wide, which therefore has to outlive the import.
	const TCHAR* Cursor = Wide.c_str();
	UExportTestThing* Copy = Cast<UExportTestThing>(appImportObjectText(Cursor, Target, &Recorder));
	ASSERT_NE(Copy, nullptr) << Recorder.Lines;
	// An empty record shows that the importer understood every line the exporter wrote.
	EXPECT_EQ(Recorder.Lines, "");
	EXPECT_EQ(Copy->GetOuter(), Target);
	EXPECT_EQ(Narrow(Copy->GetName()), "Root");
	EXPECT_EQ(Copy->Count, -12);
	EXPECT_EQ(Copy->Trio[0], 1); EXPECT_EQ(Copy->Trio[1], 0); EXPECT_EQ(Copy->Trio[2], 3);
	EXPECT_EQ(Copy->Scale, 0.25f);
	EXPECT_EQ(Narrow(*Copy->Title), Narrow(*Root->Title));
	EXPECT_EQ(Copy->Tag, Root->Tag);
	// The path leads to the package that already exists, so the reference binds to it and no copy
	// is made.
	EXPECT_EQ(Copy->Ref, Package);
	EXPECT_EQ(Copy->Where.X, 11); EXPECT_EQ(Copy->Where.Y, 0); EXPECT_EQ(Narrow(*Copy->Where.Label), "pt");
	ASSERT_EQ(Copy->Numbers.Num(), 3);
	EXPECT_EQ(Copy->Numbers(0), 0); EXPECT_EQ(Copy->Numbers(1), -4); EXPECT_EQ(Copy->Numbers(2), 0);
	ASSERT_EQ(Copy->Children.Num(), 3);
	EXPECT_EQ(Copy->Children(1), nullptr);
	auto* NewKid0 = Cast<UExportTestThing>(Copy->Children(0));
	auto* NewKid1 = Cast<UExportTestThing>(Copy->Children(2));
	auto* NewGrand = Cast<UExportTestThing>(Copy->Sub);
	ASSERT_TRUE(NewKid0 && NewKid1 && NewGrand);
	// Blocks nested in other blocks also end up directly in the target package, not inside the
	// object whose block held them.
	for (UObject* O : {static_cast<UObject*>(NewKid0), static_cast<UObject*>(NewKid1), static_cast<UObject*>(NewGrand)})
		EXPECT_EQ(O->GetOuter(), Target);
	// Compares pointers: two equal copies of the shared object would not be enough.
	EXPECT_EQ(NewKid0->Sub, NewGrand);
	EXPECT_EQ(Narrow(*NewGrand->Title), "deep");
	ASSERT_EQ(NewKid1->Numbers.Num(), 1);
	EXPECT_EQ(NewKid1->Numbers(0), 8);
	// Written again, the copy gives the same text apart from the package names.
	std::string Again = Export(Copy);
	std::string Expect = Text;
	const std::string From = Narrow(Package->GetName()) + ".", To = Narrow(Target->GetName()) + ".";
	// Changes only references to the kids and the grandchild: 'ExportPkg6.Kid0' becomes
	// 'ImportPkg7.Kid0'. The compared lengths add 3 for Kid and 5 for Grand. The reference to the
	// package itself has no dot after the name, so it is not found and stays, as it does in the
	// copy.
	for (size_t At = 0; (At = Expect.find("'" + From, At)) != std::string::npos; At += To.size())
		if (Expect.compare(At + 1, From.size() + 3, From + "Kid") == 0 || Expect.compare(At + 1, From.size() + 5, From + "Grand") == 0)
			Expect.replace(At + 1, From.size(), To);
	EXPECT_EQ(Again, Expect);
	Root->Numbers.Empty(); Root->Children.Empty(); Kid1->Numbers.Empty();
	Copy->Numbers.Empty(); Copy->Children.Empty(); NewKid1->Numbers.Empty();
}

TEST_F(ExportTest, BadObjectTextIsRefusedWithWarnings)
{
	const struct { const char* Text; const char* Warning; } Cases[] = {
		{"Count=3\r\n", "Object text expected"},
		{"Begin Object Class=NoSuchClassHere Name=X\r\nEnd Object\r\n", "unknown class NoSuchClassHere"},
		{"Begin Object Name=X\r\nEnd Object\r\n", "without class or name"},
		{"Begin Object Class=ExportTestThing Name=Open\r\n   Count=2\r\n", "ends inside the block"},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Text);
		// Cleared for each case, or a warning from an earlier one could satisfy the check.
		Recorder.Lines.clear();
		const std::u16string Wide = coretest::Wide(Case.Text);
		const TCHAR* Cursor = Wide.c_str();
		// A block that never ends gives null as well, although its class and name were good.
		EXPECT_EQ(appImportObjectText(Cursor, Target, &Recorder), nullptr);
		EXPECT_NE(Recorder.Lines.find(Case.Warning), std::string::npos) << Recorder.Lines;
	}
	// Unknown properties, out-of-range indices and bad values are reported and skipped.
	Recorder.Lines.clear();
	// Trio has three elements, so index 3 is just past the end. Numbers could grow, but an index
	// of 70000 must be refused and not make the array that long.
	const std::u16string Wide = coretest::Wide(
		"Begin Object Class=ExportTestThing Name=Lenient\r\n   Nope=1\r\n   Trio(3)=1\r\n   Numbers(70000)=1\r\n"
		"   Count=abc\r\n   Trio(1)=8\r\nEnd Object\r\n");
	const TCHAR* Cursor = Wide.c_str();
	auto* T = Cast<UExportTestThing>(appImportObjectText(Cursor, Target, &Recorder));
	ASSERT_NE(T, nullptr);
	// This line comes after four bad ones, so its value shows that reading went on past them.
	EXPECT_EQ(T->Trio[1], 8);
	EXPECT_EQ(T->Numbers.Num(), 0);
	EXPECT_NE(Recorder.Lines.find("Unknown property Nope"), std::string::npos);
	EXPECT_NE(Recorder.Lines.find("Array index out of range: Trio(3)"), std::string::npos);
	EXPECT_NE(Recorder.Lines.find("Array index out of range: Numbers(70000)"), std::string::npos);
}

TEST_F(ExportTest, FindForPicksTheT3DExporterOnly)
{
	UExportTestThing* T = Make(TEXT("Findable"));
	// The type is matched without regard to case; the other tests ask for T3D in capitals.
	UExporter* E = UExporter::FindFor(T, TEXT("t3d"));
	ASSERT_NE(E, nullptr);
	EXPECT_EQ(E->GetClass(), UObjectExporterT3D::StaticClass());
	EXPECT_TRUE(E->IsText);
	// The caller owns the exporter that FindFor returns.
	delete E;
	EXPECT_EQ(UExporter::FindFor(T, TEXT("bmp")), nullptr);
	FStringOutputDevice Out;
	// With no exporter for the type the call leaves the output empty and tells the user through
	// GWarn, which is the recorder here.
	UExporter::WriteToDevice(T, nullptr, Out, TEXT("bmp"), 0);
	EXPECT_EQ(Narrow(*Out.Text), "");
	EXPECT_NE(Recorder.Lines.find("No bmp exporter found for ExportTestThing "), std::string::npos);
}

TEST_F(ExportTest, WriteToFileRefusesReadOnlyTargets)
{
	coretest::ScopedXdgHome Home;
	UExportTestThing* T = Make(TEXT("ToFile"));
	T->Count = 1;
	const std::string Path = Home.Dir / "out.t3d";
	const std::u16string WidePath = coretest::Wide(Path);
	FFileManagerWindows Files;
	FFileManager* SavedFiles = GFileManager;
	// Points at a local object, so the old manager has to be put back before the test returns.
	GFileManager = &Files;
	EXPECT_TRUE(UExporter::WriteToFile(T, nullptr, WidePath.c_str(), 0, 0, 1));
	EXPECT_EQ(coretest::ReadFile(Path), "Begin Object Class=ExportTestThing Name=ToFile\r\n    Count=1\r\nEnd Object\r\n");
	// Same text with KeepIdentical: the file is left alone.
	EXPECT_TRUE(UExporter::WriteToFile(T, nullptr, WidePath.c_str(), 1, 0, 1));
	coretest::WriteFile(Path, "old");
	// Takes away write permission, which makes the existing file the read-only target.
	chmod(Path.c_str(), 0444);
	T->Count = 2;
	EXPECT_FALSE(UExporter::WriteToFile(T, nullptr, WidePath.c_str(), 0, 0, 1));
	// The old content must be whole: the refusal has to come before the file is emptied or
	// replaced.
	EXPECT_EQ(coretest::ReadFile(Path), "old");
	chmod(Path.c_str(), 0644);
	GFileManager = SavedFiles;
}
