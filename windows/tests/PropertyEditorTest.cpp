// The property editor over a test class with a property of every kind: each
// is edited through the rows and read back, several objects are edited at
// once, the array buttons and hook commands act, and the split, the refresh,
// the split drag, the material captions, the light colours and the colour
// dialogs keep their rules.
#include "windows/Properties.h"
#include "windows/ColorDialog.h"
#include "windows/OwnerDrawing.h"
#include "windows/WindowClasses.h"
#include "platform/win32/Win32WindowMessages.h"
#include "platform/win32/Win32Windows.h"

#include "EngineTestSupport.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Math/Vector.h"
#include "core/System/Folders.h"

#include <cstdio>

#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using enginetest::Narrow;

// Describes a test class to the property system and edits its objects through property windows.
// The static constructor registers the members with their offsets, categories and flags; the
// fixture makes three objects and opens a WObjectProperties over some of them. Tests find rows by
// caption, give them text, press their buttons or send window messages, and then look at the C++
// members. Edits and commands also reach the recording hook, whose lines show their order. Rows
// exist only beneath an expanded parent, and a rebuild replaces them, so they are looked up again
// afterwards.
class UPropEditTestObject : public UObject
{
	DECLARE_CLASS(UPropEditTestObject, UObject, 0, EngineTest)
	BYTE Level = 0;
	BYTE Mode = 0;
	INT Count = 0;
	UBOOL bOn = 0;
	FLOAT Scale = 0.f;
	FName Tag;
	FString Label;
	UObject* Target = nullptr;
	UClass* Kind = nullptr;
	FVector Offset;
	// The length is stated again as ElementCount when the property is registered, and the two have
	// to agree.
	INT Slots[3] = {0, 0, 0};
	TArray<INT> Values;
	TArray<FString> Names;
	INT Fixed = 0;
	INT LightHue = 0, LightSaturation = 0, LightBrightness = 0;
	// Counts the calls of OnPropertiesChanged. It is not registered as a property, so no row can
	// alter it.
	INT Changes = 0;
	UObject* Part = nullptr;
	UClass* Device = nullptr;
	FColor Tint;

	void OnPropertiesChanged() override { ++Changes; }
	// Runs once for the class, not once per object. Each call ties a caption to a member by its
	// offset, so the kind of property has to match the member's C++ type. The text argument is the
	// category that the row is grouped under.
	void StaticConstructor()
	{
		UClass* C = GetClass();
		UClassProperty* D = appRegisterNativeProperty<UClassProperty>(C, TEXT("Device"), CPP_PROPERTY_OFFSET(Device), TEXT("Drivers"), CPF_Edit);
		D->ObjectClass = UClass::StaticClass();
		// ObjectClass says the value is itself a class; MetaClass is the class that the chosen one
		// must derive from.
		D->MetaClass = UPropEditTestObject::StaticClass();
		appRegisterNativeProperty<UObjectProperty>(C, TEXT("Part"), CPP_PROPERTY_OFFSET(Part), TEXT("Parts"), static_cast<DWORD>(CPF_Edit) | CPF_EditInline)
			->ObjectClass = UPropEditTestObject::StaticClass();
		// Registered last first: the class prepends each one.
		appRegisterNativeProperty<UIntProperty>(C, TEXT("LightBrightness"), CPP_PROPERTY_OFFSET(LightBrightness), TEXT("LightColor"), CPF_Edit);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("LightSaturation"), CPP_PROPERTY_OFFSET(LightSaturation), TEXT("LightColor"), CPF_Edit);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("LightHue"), CPP_PROPERTY_OFFSET(LightHue), TEXT("LightColor"), CPF_Edit);
		appRegisterStructProperty(C, TEXT("Tint"), CPP_PROPERTY_OFFSET(Tint), appNativeStruct(NAME_Color), TEXT("Data"), CPF_Edit);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Fixed"), CPP_PROPERTY_OFFSET(Fixed), TEXT("Data"), static_cast<DWORD>(CPF_Edit) | CPF_EditConst);
		UArrayProperty* N = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Names"), CPP_PROPERTY_OFFSET(Names), TEXT("Data"), CPF_Edit);
		// The element property is created inside the array property, not inside the class. Its
		// offset is 0 because it is counted from the start of the element.
		appRegisterNativeProperty<UStrProperty>(N, TEXT("NamesElement"), 0, TEXT(""), CPF_Edit);
		UArrayProperty* V = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Values"), CPP_PROPERTY_OFFSET(Values), TEXT("Data"), CPF_Edit);
		appRegisterNativeProperty<UIntProperty>(V, TEXT("ValuesElement"), 0, TEXT(""), CPF_Edit);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Slots"), CPP_PROPERTY_OFFSET(Slots), TEXT("Data"), CPF_Edit)->ElementCount = 3;
		appRegisterStructProperty(C, TEXT("Offset"), CPP_PROPERTY_OFFSET(Offset), appNativeStruct(NAME_Vector), TEXT("Data"), CPF_Edit);
		UClassProperty* K = appRegisterNativeProperty<UClassProperty>(C, TEXT("Kind"), CPP_PROPERTY_OFFSET(Kind), TEXT("Data"), CPF_Edit);
		K->ObjectClass = UClass::StaticClass();
		K->MetaClass = UPropEditTestObject::StaticClass();
		appRegisterNativeProperty<UObjectProperty>(C, TEXT("Target"), CPP_PROPERTY_OFFSET(Target), TEXT("Data"), CPF_Edit)->ObjectClass = UObject::StaticClass();
		appRegisterNativeProperty<UStrProperty>(C, TEXT("Label"), CPP_PROPERTY_OFFSET(Label), TEXT("Display"), CPF_Edit);
		appRegisterNativeProperty<UNameProperty>(C, TEXT("Tag"), CPP_PROPERTY_OFFSET(Tag), TEXT("Display"), CPF_Edit);
		appRegisterNativeProperty<UFloatProperty>(C, TEXT("Scale"), CPP_PROPERTY_OFFSET(Scale), TEXT("Display"), CPF_Edit);
		appRegisterNativeProperty<UBoolProperty>(C, TEXT("bOn"), CPP_PROPERTY_OFFSET(bOn), TEXT("Display"), CPF_Edit);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Count"), CPP_PROPERTY_OFFSET(Count), TEXT("Display"), CPF_Edit);
		UByteProperty* M = appRegisterNativeProperty<UByteProperty>(C, TEXT("Mode"), CPP_PROPERTY_OFFSET(Mode), TEXT("Display"), CPF_Edit);
		UEnum* E = static_cast<UEnum*>(ConstructObject(UEnum::StaticClass(), C, FName(TEXT("EPropEditMode"))));
		// The order of the names gives the byte values: PEM_Off is 0, PEM_Slow 1 and PEM_Fast 2.
		// Mode reads its rows' texts from this list.
		E->Names.AddItem(FName(TEXT("PEM_Off")));
		E->Names.AddItem(FName(TEXT("PEM_Slow")));
		E->Names.AddItem(FName(TEXT("PEM_Fast")));
		M->Enum = E;
		appRegisterNativeProperty<UByteProperty>(C, TEXT("Level"), CPP_PROPERTY_OFFSET(Level), TEXT("Display"), CPF_Edit);
	}
};
IMPLEMENT_CLASS(UPropEditTestObject)

// A class the new-object row offers: made inline, not abstract.
class UPropEditTestPart : public UPropEditTestObject
{
	DECLARE_CLASS(UPropEditTestPart, UPropEditTestObject, CLASS_EditInlineNew, EngineTest)
};
IMPLEMENT_CLASS(UPropEditTestPart)

namespace
{
	// Notifications and commands share one list, so a test can check their order against each
	// other as well as their number.
	class FRecordingHook : public FPropertyNotifyHook
	{
	public:
		void NotifyPreChange(WProperties*) override { Lines.push_back("pre"); }
		void NotifyPostChange(WProperties*) override { Lines.push_back("post"); }
		void NotifyExec(WProperties*, const TCHAR* Command) override { Lines.push_back(Narrow(Command)); }
		std::vector<std::string> Lines;
	};

	class PropertyEditorTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			for (int i = 0; i < 3; ++i)
				Objects.push_back(static_cast<UPropEditTestObject*>(UObject::ConstructObject(UPropEditTestObject::StaticClass(), GTransientPackage)));
		}
		void TearDown() override
		{
			// The window goes first. Its rows point at the objects deleted next, and its
			// NotifyHook at the member Hook, which would be destroyed before the window because it
			// is declared after it.
			Window.reset();
			for (UPropEditTestObject* O : Objects) delete O;
		}
		// An actor-editing window over the first Count objects, not grouped.
		WObjectProperties& Open(INT Count, UBOOL ByCategory = 0)
		{
			// The name TestProps is also the key under which the window's split is stored. On a
			// second call the new window is built before the old one is destroyed.
			Window = std::make_unique<WObjectProperties>(FName(TEXT("TestProps")), PROPMASK_All, nullptr, ByCategory);
			Window->NotifyHook = &Hook;
			// Always lists three objects; Count tells how many of them, from the front, the window
			// really edits, so it must not exceed 3.
			UObject* List[3] = {Objects[0], Objects[1], Objects[2]};
			Window->Root.SetObjects(List, Count);
			return *Window;
		}
		// Looks at the direct children only, so the parent has to be expanded first. The answer is
		// null when no caption matches, and also when the match is not a property row.
		FPropertyItem* Row(FSheetItem* Under, const char* Name)
		{
			for (INT i = 0; i < Under->Children.Num(); ++i)
				if (Narrow(Under->Children(i)->GetCaption()) == Name) return dynamic_cast<FPropertyItem*>(Under->Children(i));
			return nullptr;
		}
		FPropertyItem* Row(const char* Name) { return Row(&Window->Root, Name); }

		// Declared first and therefore destroyed last, so the engine environment is still there
		// while the window and the objects go.
		enginetest::FEngineEnvironment Env{""};
		std::vector<UPropEditTestObject*> Objects;
		std::unique_ptr<WObjectProperties> Window;
		FRecordingHook Hook;
	};

	// ReadBack is kept apart from Text because a row answers in its own format: 2.5 comes back as
	// 2.500000, and a bare class name as the full Class'...' path.
	struct FKindCase
	{
		const char* Property;
		const char* Text;
		const char* ReadBack;
		EPropertyEditor Editor;
	};

	TEST_F(PropertyEditorTest, EveryPropertyKindIsEditedAndReadBack)
	{
		Open(1);
		const FKindCase Cases[] = {
			{"Level", "200", "200", PROPEDIT_TrackBar},
			{"Mode", "PEM_Fast", "PEM_Fast", PROPEDIT_Combo},
			{"Count", "-42", "-42", PROPEDIT_Text},
			{"bOn", "True", "True", PROPEDIT_Combo},
			{"Scale", "2.5", "2.500000", PROPEDIT_Text},
			{"Tag", "Watchman", "Watchman", PROPEDIT_Text},
			{"Label", "A long, quoted text", "A long, quoted text", PROPEDIT_Text},
			{"Target", "None", "None", PROPEDIT_Text},
			{"Kind", "PropEditTestObject", "Class'EngineTest.PropEditTestObject'", PROPEDIT_Combo},
		};
		for (const FKindCase& C : Cases)
		{
			SCOPED_TRACE(C.Property);
			FPropertyItem* R = Row(C.Property);
			ASSERT_NE(R, nullptr);
			EXPECT_EQ(R->GetEditor(), C.Editor);
			// Values go in as text, as if typed into the row, and the members checked after the
			// loop show that they were converted and stored.
			R->SetValue(*FString(enginetest::Wide(C.Text).c_str()));
			EXPECT_EQ(Narrow(R->GetValueText()), C.ReadBack);
		}
		UPropEditTestObject* O = Objects[0];
		EXPECT_EQ(O->Level, 200);
		EXPECT_EQ(O->Mode, 2);
		EXPECT_EQ(O->Count, -42);
		EXPECT_TRUE(O->bOn);
		EXPECT_FLOAT_EQ(O->Scale, 2.5f);
		EXPECT_EQ(Narrow(*O->Tag), "Watchman");
		EXPECT_EQ(Narrow(O->Label), "A long, quoted text");
		EXPECT_EQ(O->Kind, UPropEditTestObject::StaticClass());

		// A structure, a static array and a dynamic array: their members and elements are rows of their own.
		FPropertyItem* Offset = Row("Offset");
		Offset->Expand();
		// The rows for X, Y and Z exist only once the structure has been expanded; the structure's
		// own row has no editor.
		Row(Offset, "Y")->SetValue(TEXT("7.25"));
		EXPECT_FLOAT_EQ(O->Offset.Y, 7.25f);
		EXPECT_EQ(Offset->GetEditor(), PROPEDIT_None);

		FPropertyItem* Slots = Row("Slots");
		EXPECT_EQ(Narrow(Slots->GetValueText()), "...");
		EXPECT_EQ(Slots->GetEditor(), PROPEDIT_None);
		Slots->Expand();
		ASSERT_EQ(Slots->Children.Num(), 3);
		Row(Slots, "[2]")->SetValue(TEXT("9"));
		EXPECT_EQ(O->Slots[2], 9);
		Slots->Children(2)->Expand();
		EXPECT_EQ(Slots->Children(2)->Children.Num(), 0) << "an element is not expanded by elements again";

		FPropertyItem* Values = Row("Values");
		// Adding an element also builds its row, so the [1] row can be found below without a call
		// to Expand.
		Values->PressButton(TEXT("AddButton"));
		Values->PressButton(TEXT("AddButton"));
		ASSERT_EQ(O->Values.Num(), 2);
		Row(Values, "[1]")->SetValue(TEXT("77"));
		EXPECT_EQ(O->Values(1), 77);
		EXPECT_EQ(Narrow(Row(Values, "[1]")->GetValueText()), "77");
	}

	TEST_F(PropertyEditorTest, ThreeObjectsAreEditedTogetherAndDisagreeingValuesShowNothing)
	{
		Open(3);
		// The other two objects still hold 0. One differing value is enough to leave the row
		// blank.
		Objects[1]->Count = 5;
		EXPECT_EQ(Narrow(Row("Count")->GetValueText()), "") << "the objects disagree";
		for (UPropEditTestObject* O : Objects) O->Changes = 0;
		Hook.Lines.clear();
		Row("Count")->SetValue(TEXT("12"));
		for (UPropEditTestObject* O : Objects)
		{
			EXPECT_EQ(O->Count, 12);
			EXPECT_EQ(O->Changes, 1) << "each object is told once";
		}
		// The whole edit is bracketed by one pre and one post, although three objects were
		// written.
		EXPECT_EQ(Hook.Lines, (std::vector<std::string>{"pre", "post"}));
		EXPECT_EQ(Narrow(Row("Count")->GetValueText()), "12");

		// A dynamic array element only some objects have shows no value and is written only where it exists.
		Objects[0]->Values.AddItem(3);
		Objects[1]->Values.AddItem(3);
		FPropertyItem* Values = Row("Values");
		Values->Expand();
		ASSERT_EQ(Values->Children.Num(), 1);
		EXPECT_EQ(Narrow(Values->Children(0)->GetValueText()), "");
		Values->Children(0)->SetValue(TEXT("4"));
		EXPECT_EQ(Objects[0]->Values(0), 4);
		EXPECT_EQ(Objects[1]->Values(0), 4);
		EXPECT_EQ(Objects[2]->Values.Num(), 0);
	}

	TEST_F(PropertyEditorTest, AReadOnlyPropertyShowsItsValueButOffersNoEditor)
	{
		Open(1);
		// Set after the window was opened: the row reads the member when it is asked and keeps no
		// copy from opening time.
		Objects[0]->Fixed = 31;
		FPropertyItem* Fixed = Row("Fixed");
		EXPECT_EQ(Narrow(Fixed->GetValueText()), "31");
		EXPECT_EQ(Fixed->GetEditor(), PROPEDIT_None);
		// Read-only holds even without an editor in play: text handed directly to the row is
		// dropped and 31 remains.
		Fixed->SetValue(TEXT("5"));
		EXPECT_EQ(Objects[0]->Fixed, 31);
	}

	TEST_F(PropertyEditorTest, CombosStepCyclicallyAndButtonsSendTheirCommands)
	{
		Open(1);
		FPropertyItem* On = Row("bOn");
		On->Advance();
		EXPECT_TRUE(Objects[0]->bOn) << "a bool toggles";
		On->Advance();
		EXPECT_FALSE(Objects[0]->bOn);
		FPropertyItem* Mode = Row("Mode");
		// Three steps through three names, 0 to 1 to 2 and back to 0.
		Mode->Advance();
		Mode->Advance();
		Mode->Advance();
		EXPECT_EQ(Objects[0]->Mode, 0) << "after the last enumerator the first";

		TArray<FString> Buttons;
		Row("Target")->GetButtons(Buttons);
		ASSERT_EQ(Buttons.Num(), 4);
		EXPECT_EQ(Narrow(Buttons(0)), "PickButton");
		Hook.Lines.clear();
		// Filled in so that ClearButton has a reference to remove.
		Objects[0]->Target = Objects[1];
		Row("Target")->PressButton(TEXT("PickButton"));
		Row("Target")->PressButton(TEXT("BrowseButton"));
		Row("Target")->PressButton(TEXT("ClearButton"));
		EXPECT_EQ(Objects[0]->Target, nullptr);
		// Picking and browsing only send a command that names the property's class, so they leave
		// no pre or post. Clearing changes the value and is recorded as an edit.
		EXPECT_EQ(Hook.Lines, (std::vector<std::string>{"PICKOBJECT CLASS=Object", "BROWSECLASS CLASS=Object", "pre", "post"}));
		Row("Count")->PressButton(TEXT("ClearButton"));
		EXPECT_EQ(Hook.Lines.size(), 4u) << "a button the row does not offer does nothing";
	}

	TEST_F(PropertyEditorTest, TheArrayButtonsInsertDeleteAndEmptyOnEveryObject)
	{
		Open(2);
		for (int i = 0; i < 2; ++i)
		{
			Objects[i]->Names.AddItem(FString(TEXT("a")));
			Objects[i]->Names.AddItem(FString(TEXT("c")));
		}
		FPropertyItem* Names = Row("Names");
		Names->Expand();
		Hook.Lines.clear();
		// Inserts in front of the pressed element in both objects, a, c becoming a, empty, c. The
		// next two steps fill in b and delete a, which leaves b, c.
		Names->Children(1)->PressButton(TEXT("InsertButton"));
		ASSERT_EQ(Names->Children.Num(), 3) << "the array row is rebuilt";
		// Children(1) is fetched anew, since the insertion rebuilt the rows and this is now the
		// empty element.
		Names->Children(1)->SetValue(TEXT("b"));
		Names->Children(0)->PressButton(TEXT("DeleteButton"));
		for (int i = 0; i < 2; ++i)
		{
			ASSERT_EQ(Objects[i]->Names.Num(), 2);
			EXPECT_EQ(Narrow(Objects[i]->Names(0)), "b");
			EXPECT_EQ(Narrow(Objects[i]->Names(1)), "c");
		}
		Names->PressButton(TEXT("EmptyButton"));
		EXPECT_EQ(Objects[0]->Names.Num(), 0);
		EXPECT_EQ(Objects[1]->Names.Num(), 0);
		int ArrayChanged = 0;
		// Adds one for each matching line. The insertion above sends no ARRAYCHANGED, so the total
		// is 2 and not 3.
		for (const std::string& L : Hook.Lines) ArrayChanged += L == "ARRAYCHANGED";
		EXPECT_EQ(ArrayChanged, 2) << "delete and empty say so";
	}

	TEST_F(PropertyEditorTest, CategoriesAreSortedAndTheirPropertiesByName)
	{
		Open(1, 1);
		std::vector<std::string> Categories;
		for (INT i = 0; i < Window->Root.Children.Num(); ++i) Categories.push_back(Narrow(Window->Root.Children(i)->GetCaption()));
		// Alphabetical, not in order of registration. Other tests in this fixture reach Data as
		// child 0 and LightColor as child 3, so a new category that sorts before those would shift
		// their indices.
		EXPECT_EQ(Categories, (std::vector<std::string>{"Data", "Display", "Drivers", "LightColor", "Parts"}));
		FSheetItem* Display = Window->Root.Children(1);
		Display->Expand();
		std::vector<std::string> Captions;
		for (INT i = 0; i < Display->Children.Num(); ++i) Captions.push_back(Narrow(Display->Children(i)->GetCaption()));
		// Sorting ignores letter case: bOn stands first, although a lower-case b follows every
		// capital in character order.
		EXPECT_EQ(Captions, (std::vector<std::string>{"bOn", "Count", "Label", "Level", "Mode", "Scale", "Tag"}));
		EXPECT_EQ(Display->GetIndent(), 20);
		EXPECT_EQ(Display->Children(0)->GetIndent(), 12);
		EXPECT_EQ(Window->Root.Children(1)->GetHeight(), 20);
		EXPECT_EQ(Display->Children(0)->GetHeight(), 16);
	}

	TEST_F(PropertyEditorTest, RefreshKeepsExpandedRowsAndTheFocus)
	{
		Open(1, 1);
		FSheetItem* Data = Window->Root.Children(0);
		Data->Expand();
		FPropertyItem* Slots = Row(Data, "Slots");
		Slots->Expand();
		Window->SetFocusItem(Slots->Children(1));
		Window->Refresh();
		ASSERT_TRUE(Window->Root.Children(0)->Expanded);
		// The row is looked up again instead of using Slots, because Refresh builds the rows anew
		// and carries over which were expanded and which had the focus.
		FPropertyItem* Again = Row(Window->Root.Children(0), "Slots");
		ASSERT_NE(Again, nullptr);
		EXPECT_TRUE(Again->Expanded);
		ASSERT_NE(Window->FocusItem, nullptr);
		EXPECT_EQ(Window->FocusItem->GetIdentity(), Again->GetIdentity()) << "elements share their property's identity";
	}

	TEST_F(PropertyEditorTest, TheMovedSplitIsRestoredInTheNextWindowOfThatName)
	{
		Open(1);
		EXPECT_EQ(Window->GetSplit(), 128);
		// The first argument is the distance dragged, the second the window's width, and the last
		// says whether the drag counts. 128 + 10 = 138; the next one would reach 638 and stops at
		// 352 - 64 = 288.
		Window->EndSplitDrag(10, 352, 1);
		EXPECT_EQ(Window->GetSplit(), 138);
		Window->EndSplitDrag(500, 352, 1);
		EXPECT_EQ(Window->GetSplit(), 352 - 64) << "kept 64 pixels from the side";
		Window->EndSplitDrag(-10, 352, 0);
		EXPECT_EQ(Window->GetSplit(), 288) << "a cancelled drag moves nothing";
		// 288 - 150 brings the split back to 138, a value that differs from the 128 a new window
		// would start with.
		Window->EndSplitDrag(-150, 352, 1);
		Open(1);
		EXPECT_EQ(Window->GetSplit(), 138);
		FString Stored;
		ASSERT_TRUE(GConfig->GetFString(TEXT("WindowPositions"), TEXT("TestProps.Split"), Stored));
		EXPECT_EQ(Narrow(Stored), "138");
		// The split can be grabbed up to 2 pixels away: 140 is still on it, 141 is not.
		EXPECT_TRUE(Window->IsOnSplit(140));
		EXPECT_FALSE(Window->IsOnSplit(141));
	}

	TEST_F(PropertyEditorTest, ASplitDragFollowsThePointerWithinTheMarginsAndOnlyAReleaseMovesTheSplit)
	{
		RegisterWindowClasses(nullptr);
		Open(1);
		Window->OpenWindow(nullptr);
		ASSERT_NE(Window->hWnd, nullptr);
		plat::RECT Client;
		plat::GetClientRect(Window->hWnd, &Client);
		const INT Width = Client.right;
		// Below twice the margin the two limits would cross, and the expectations in the table
		// would contradict each other.
		ASSERT_GT(Width, 2 * WProperties::SplitMargin);
		enum EEnd { Release, Escape, CaptureLost };
		// The cases run in order on one window. A cancelled one therefore expects the split the
		// case before it left, which is the left margin for both the Escape and the lost capture.
		const struct { const char* What; INT MoveTo; EEnd End; INT Split; } Cases[] = {
			{"released", 150, Release, 150},
			{"held to the left margin", 10, Release, WProperties::SplitMargin},
			{"Escape cancels", Width, Escape, WProperties::SplitMargin},
			{"a capture taken away cancels", 100, CaptureLost, WProperties::SplitMargin},
			{"held to the right margin", Width + 50, Release, Width - WProperties::SplitMargin},
		};
		auto Point = [](INT X, INT Y) { return static_cast<plat::LPARAM>((static_cast<uint32_t>(X) & 0xFFFF) | ((static_cast<uint32_t>(Y) & 0xFFFF) << 16)); };
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			const INT Before = Window->GetSplit();
			ASSERT_TRUE(Window->BeginSplitDrag(Before));
			EXPECT_FALSE(Window->BeginSplitDrag(Before)) << "one drag at a time";
			// The handle is taken while the drag is running, because it is still needed for
			// messages after the drag has ended.
			const plat::HWND Drag = Window->GetSplitDrag()->hWnd;
			EXPECT_EQ(plat::GetCapture(), Drag);
			plat::SendMessage(Drag, plat::WM_MOUSEMOVE, 0, Point(C.MoveTo, 30));
			EXPECT_EQ(Window->GetSplit(), Before) << "the split moves on release only";
			if (C.End == Release) plat::SendMessage(Drag, plat::WM_LBUTTONUP, 0, Point(C.MoveTo, 30));
			if (C.End == Escape) plat::SendMessage(Drag, plat::WM_KEYDOWN, plat::VK_ESCAPE, 0);
			if (C.End == CaptureLost) plat::SendMessage(Drag, plat::WM_CAPTURECHANGED, 0, 0);
			EXPECT_EQ(Window->GetSplit(), C.Split);
			EXPECT_NE(plat::GetCapture(), Drag);
			// An ended drag hears nothing more.
			plat::SendMessage(Drag, plat::WM_MOUSEMOVE, 0, Point(Width / 2 + 7, 30));
			plat::SendMessage(Drag, plat::WM_LBUTTONUP, 0, Point(Width / 2 + 7, 30));
			EXPECT_EQ(Window->GetSplit(), C.Split);
		}
		INT Stored = 0;
		ASSERT_TRUE(GConfig->GetInt(TEXT("WindowPositions"), TEXT("TestProps.Split"), Stored));
		EXPECT_EQ(Stored, Width - WProperties::SplitMargin);
		plat::ReleaseCapture();
	}

	TEST_F(PropertyEditorTest, TheListsRowsGiveTheirHeightsAndAClickOnTheSplitDragsIt)
	{
		RegisterWindowClasses(nullptr);
		Open(1, 1);
		Window->OpenWindow(nullptr);
		WItemBox* List = Window->GetList();
		ASSERT_NE(List, nullptr);
		FSheetItem* Data = Window->Root.Children(0);
		Data->Expand();
		// Brings the list in line with the rows now expanded, before rows are asked for by index.
		Window->ResizeList();
		EXPECT_EQ(Window->GetListItem(0), Data);
		ASSERT_EQ(Window->GetListItem(1), Data->Children(0)) << "a category's rows follow it";

		// The owner-drawn list asks each row its height.
		const struct { FSheetItem* Row; plat::UINT Height; } Heights[] = {{Data, 20u}, {Data->Children(0), 16u}};
		for (const auto& H : Heights)
		{
			// The height goes in as 0, so the 20 and 16 must come from the rows. The item data has
			// to be an FItemBoxItem pointer, the type the list reads it back as.
			plat::MEASUREITEMSTRUCT Measure{0, List->ControlId, 0, 0, 0, reinterpret_cast<uintptr_t>(static_cast<FItemBoxItem*>(H.Row))};
			plat::SendMessage(Window->hWnd, plat::WM_MEASUREITEM, List->ControlId, reinterpret_cast<plat::LPARAM>(&Measure));
			EXPECT_EQ(Measure.itemHeight, H.Height);
		}

		Data->Collapse();
		// Collapsed, the list holds one row per category, so the index equal to their number is
		// the first one past the end.
		EXPECT_EQ(Window->GetListItem(Window->Root.Children.Num()), nullptr) << "a row collapsed away is not answered";
		EXPECT_EQ(Window->GetListItem(-1), nullptr);

		auto Point = [](INT X, INT Y) { return static_cast<plat::LPARAM>((static_cast<uint32_t>(X) & 0xFFFF) | ((static_cast<uint32_t>(Y) & 0xFFFF) << 16)); };
		const INT Split = Window->GetSplit();
		// SplitGrabPixels + 1 is the nearest column that no longer counts as on the split; the
		// click after it uses the farthest one that still does.
		plat::SendMessage(List->hWnd, plat::WM_LBUTTONDOWN, 0, Point(Split + WProperties::SplitGrabPixels + 1, 5));
		EXPECT_EQ(Window->GetSplitDrag(), nullptr) << "a click beside the split chooses a row";
		plat::SendMessage(List->hWnd, plat::WM_LBUTTONDOWN, 0, Point(Split - WProperties::SplitGrabPixels, 5));
		ASSERT_NE(Window->GetSplitDrag(), nullptr);
		const plat::HWND Drag = Window->GetSplitDrag()->hWnd;
		EXPECT_EQ(plat::GetCapture(), Drag);
		plat::SendMessage(Drag, plat::WM_MOUSEMOVE, 0, Point(Split - WProperties::SplitGrabPixels + 20, 5));
		plat::SendMessage(Drag, plat::WM_LBUTTONUP, 0, Point(Split - WProperties::SplitGrabPixels + 20, 5));
		// The split moves by the distance the pointer went, 20. It does not jump to the pointer,
		// which started and ended SplitGrabPixels to its left.
		EXPECT_EQ(Window->GetSplit(), Split + 20);
		plat::ReleaseCapture();
	}

	TEST_F(PropertyEditorTest, TheListShowsTheRowsAsTheyOpenAndAClickedRowTakesTheFocus)
	{
		RegisterWindowClasses(nullptr);
		Open(1, 1);
		Window->OpenWindow(nullptr);
		WItemBox* List = Window->GetList();
		ASSERT_NE(List, nullptr);
		auto Point = [](INT X, INT Y) { return static_cast<plat::LPARAM>((static_cast<uint32_t>(X) & 0xFFFF) | ((static_cast<uint32_t>(Y) & 0xFFFF) << 16)); };
		const INT Categories = Window->Root.Children.Num();
		ASSERT_GE(Categories, 2);
		EXPECT_EQ(List->GetCount(), Categories) << "the list holds the rows shown";
		FSheetItem* First = Window->Root.Children(0);
		First->Expand();
		EXPECT_EQ(List->GetCount(), Categories + First->Children.Num()) << "an expanded row's rows are listed below it";
		EXPECT_EQ(List->GetItemHeight(0), 20);
		EXPECT_EQ(List->GetItemHeight(1), 16);
		EXPECT_EQ(Window->GetListItem(1), First->Children(0));

		// A click on a row beside the split chooses it; on the split it does not.
		const INT Split = Window->GetSplit();
		// Row 0 is 20 high and row 1 is 16, so row 2 covers 36 to 51 and Y 39 falls in it. Row 2
		// is the category's second child, the category itself being row 0.
		plat::SendMessage(List->hWnd, plat::WM_LBUTTONDOWN, 0, Point(Split + 20, 20 + 16 + 3));
		EXPECT_EQ(Window->FocusItem, First->Children(1));
		EXPECT_EQ(List->GetCurrent(), 2);
		plat::SendMessage(List->hWnd, plat::WM_LBUTTONDOWN, 0, Point(Split, 3));
		EXPECT_EQ(Window->FocusItem, First->Children(1)) << "a click on the split drags it instead";
		EXPECT_EQ(List->GetCurrent(), 2);
		ASSERT_NE(Window->GetSplitDrag(), nullptr);
		// Ends the drag that the click on the split began, so that the mouse moves below are
		// handled by the list.
		plat::SendMessage(Window->GetSplitDrag()->hWnd, plat::WM_KEYDOWN, plat::VK_ESCAPE, 0);
		plat::ReleaseCapture();

		// The split cursor shows only while the pointer is within 2 pixels of the split.
		const struct { INT X; int Cursor; } Pointer[] = {
			{Split - 2, WProperties::SplitCursor}, {Split + 3, 0}, {Split + 2, WProperties::SplitCursor}, {Split - 10, 0},
		};
		for (const auto& P : Pointer)
		{
			plat::SendMessage(List->hWnd, plat::WM_MOUSEMOVE, 0, Point(P.X, 5));
			EXPECT_EQ(plat::GetCursorResource(), P.Cursor) << P.X;
		}

		// Painted, each row shown is told its place and whether it is selected.
		plat::SendMessage(List->hWnd, plat::WM_PAINT, 0, 0);
		EXPECT_EQ(First->DrawnRect.top, 0);
		EXPECT_EQ(First->Children(1)->DrawnRect.top, 36);
		EXPECT_EQ(First->Children(1)->DrawnRect.bottom, 52);
		EXPECT_TRUE(First->Children(1)->Selected);
		EXPECT_FALSE(First->Selected);

		// A collapse takes the rows out of the list, and the focus with them.
		First->Collapse();
		EXPECT_EQ(List->GetCount(), Categories);
		EXPECT_EQ(Window->FocusItem, nullptr);
		EXPECT_EQ(Window->GetListItem(1), Window->Root.Children(1));
	}

	TEST_F(PropertyEditorTest, APaintedListShowsCaptionRowsRaisedAndAColourAsItsSwatch)
	{
		RegisterWindowClasses(nullptr);
		Objects[0]->Tint = FColor(10, 20, 30);
		Open(1, 0);
		Window->OpenWindow(nullptr);
		WItemBox* List = Window->GetList();
		ASSERT_NE(List, nullptr);
		FPropertyItem* Tint = Row("Tint");
		ASSERT_NE(Tint, nullptr);
		// Scrolled so the colour's row is the first one shown.
		INT Index = 0;
		while (Window->GetListItem(Index) && Window->GetListItem(Index) != Tint) ++Index;
		// The search also stops when it runs out of rows, where GetListItem answers null; this
		// tells the two endings apart.
		ASSERT_EQ(Window->GetListItem(Index), Tint);
		// Puts the row at the top of the list, so the Y values in the table count from the row's
		// own upper edge.
		List->SetTop(Index);
		plat::SendMessage(List->hWnd, plat::WM_PAINT, 0, 0);
		plat::HBITMAP Surface = plat::GetPaintedSurface(List->hWnd);
		ASSERT_NE(Surface, nullptr);
		EXPECT_EQ(Tint->DrawnRect.top, 0);
		const INT Split = Window->GetSplit();
		// Captures Surface by reference: once the variable is assigned the second painting, the
		// same helper reads from that one.
		auto Pixel = [&](INT X, INT Y) { uint32_t P = 0; EXPECT_TRUE(plat::GetBitmapPixel(Surface, X, Y, &P)); return P; };
		const struct { const char* What; INT X, Y; DWORD Pixel; } Swatch[] = {
			{"the name column", Split - 10, 7, WindowPixel},
			{"outside the frame", Split + 3, 7, WindowPixel},
			{"the frame, 4 pixels in", Split + 4, 7, WindowTextPixel},
			{"the colour, 5 pixels in", Split + 5, 7, MakeDrawPixel(10, 20, 30)},
			{"the colour's last row", Split + 20, 10, MakeDrawPixel(10, 20, 30)},
			{"the frame's bottom", Split + 20, 11, WindowTextPixel},
		};
		for (const auto& P : Swatch) EXPECT_EQ(Pixel(P.X, P.Y), P.Pixel) << P.What;

		// Grouped by category, a category row stands out raised.
		Window->Root.ByCategory = 1;
		Window->Refresh();
		List->SetTop(0);
		plat::SendMessage(List->hWnd, plat::WM_PAINT, 0, 0);
		Surface = plat::GetPaintedSurface(List->hWnd);
		EXPECT_EQ(Pixel(0, 0), BevelLightPixel);
		EXPECT_EQ(Pixel(1, 19), BevelDarkPixel);
		EXPECT_EQ(Pixel(5, 5), WindowPixel);
	}

	TEST_F(PropertyEditorTest, OpenWindowsKeepTheirObjectsFromTheCollector)
	{
		Open(2);
		TArray<UObject*> Kept;
		// Asks the class and not one window: every open property window adds the objects it edits.
		// The third object was never handed to the window and must be missing.
		WProperties::CollectReferences(Kept);
		EXPECT_NE(Kept.FindItemIndex(Objects[0]), INDEX_NONE);
		EXPECT_NE(Kept.FindItemIndex(Objects[1]), INDEX_NONE);
		EXPECT_EQ(Kept.FindItemIndex(Objects[2]), INDEX_NONE);
		Window.reset();
		// Emptied first, since CollectReferences adds to the array and the earlier entries would
		// still be found.
		Kept.Empty();
		WProperties::CollectReferences(Kept);
		EXPECT_EQ(Kept.FindItemIndex(Objects[0]), INDEX_NONE) << "a closed window is off the list";
	}

	TEST_F(PropertyEditorTest, TheLightColourRowsConvertBothWays)
	{
		Open(1, 1);
		FCategoryItem* Light = dynamic_cast<FCategoryItem*>(Window->Root.Children(3));
		ASSERT_NE(Light, nullptr);
		// Pure red has hue 0 and saturation 0. Saturation runs backwards here: 0 is the full
		// colour and 255 is grey, as the {0, 255, 128} entry below shows.
		Light->SetValue(TEXT("(R=255,G=0,B=0)"));
		EXPECT_EQ(Objects[0]->LightHue, 0);
		EXPECT_EQ(Objects[0]->LightSaturation, 0);
		EXPECT_EQ(Objects[0]->LightBrightness, 255);
		// With the missing blue taken as 255 the colour is pure blue, which is hue 170 at
		// brightness 255.
		Light->SetValue(TEXT("(R=0,G=0)"));
		EXPECT_EQ(Objects[0]->LightBrightness, 255) << "a missing blue counts full";
		EXPECT_EQ(Objects[0]->LightHue, 170);

		struct { INT Hue, Saturation, Brightness; BYTE R, G, B; } Colours[] = {
			{0, 0, 255, 255, 0, 0}, {85, 0, 255, 1, 255, 0}, {0, 255, 128, 128, 128, 128}, {43, 0, 200, 198, 200, 0},
		};
		for (const auto& C : Colours)
		{
			const FColor Got = appLightToColor(C.Hue, C.Saturation, C.Brightness);
			EXPECT_EQ(Got.R, C.R) << C.Hue;
			EXPECT_EQ(Got.G, C.G) << C.Hue;
			EXPECT_EQ(Got.B, C.B) << C.Hue;
		}
		// Start at 1 so that the zeros expected for black must have been written by the
		// conversion.
		INT H = 1, S = 1, V = 1;
		appColorToLight(FColor(0, 0, 0), H, S, V);
		EXPECT_EQ(V, 0) << "black divides by nothing";
		EXPECT_EQ(H, 0);
	}

	// The desktop's colour dialog: shows what it was opened with, answers a set colour or cancels, and marks its custom colours.
	struct FTestChooser
	{
		// The chooser is a plain function, so what it answers and what it saw have to be static
		// members. Tests set the first two before each press and clear Opened at the start.
		static inline FColor Answer;
		static inline UBOOL Cancels = 0;
		struct FOpened { FColor Initial; UBOOL FullOpen; FColor* Custom; FColor FirstCustom; };
		static inline std::vector<FOpened> Opened;
		static UBOOL Choose(FColorDialogRequest& Request, FColor& Chosen)
		{
			// Recorded before the cancel check, so cancelled openings count too, and before Answer
			// overwrites the first custom colour, so FirstCustom is what the dialog was opened
			// with.
			Opened.push_back({Request.Initial, Request.FullOpen, Request.CustomColors, Request.CustomColors[0]});
			if (Cancels) return 0;
			Request.CustomColors[0] = Answer;
			Chosen = Answer;
			return 1;
		}
	};

	TEST_F(PropertyEditorTest, TheColourDialogsStartFromTheRowsColourAndWriteBackTheChosenOne)
	{
		Open(1, 1);
		FSheetItem* Data = Window->Root.Children(0);
		Data->Expand();
		FCategoryItem* Light = dynamic_cast<FCategoryItem*>(Window->Root.Children(3));
		ASSERT_NE(Light, nullptr);
		Objects[0]->Tint = FColor(10, 20, 30, 40);
		Objects[0]->LightHue = 0;
		Objects[0]->LightSaturation = 0;
		Objects[0]->LightBrightness = 255;
		// Keeps the installed chooser, to be put back at the end, and takes it away for the first
		// two presses.
		const FColorChooser Previous = appSetColorChooser(nullptr);
		Row(Data, "Tint")->PressButton(TEXT("BrowseButton"));
		Light->PressButton(TEXT("ColorButton"));
		EXPECT_EQ(Objects[0]->Tint, FColor(10, 20, 30, 40)) << "no dialog to show changes nothing";
		EXPECT_EQ(Objects[0]->LightBrightness, 255);

		appSetColorChooser(&FTestChooser::Choose);
		FTestChooser::Opened.clear();
		// Each case starts from the values the one before it left. An Initial of FColor() in a
		// light case is a marker: the expected colour is then worked out from the light values.
		const struct { bool Light; bool Cancels; FColor Answer; FColor Initial; FColor Tint; INT Hue, Saturation, Brightness; } Cases[] = {
			{false, true, FColor(1, 2, 3), FColor(10, 20, 30), FColor(10, 20, 30, 40), 0, 0, 255},
			{false, false, FColor(200, 100, 50), FColor(10, 20, 30), FColor(200, 100, 50, 40), 0, 0, 255},
			{true, true, FColor(1, 2, 3), FColor(255, 0, 0), FColor(200, 100, 50, 40), 0, 0, 255},
			{true, false, FColor(0, 0, 255), FColor(255, 0, 0), FColor(200, 100, 50, 40), 170, 0, 255},
			{true, false, FColor(128, 128, 128), FColor(), FColor(200, 100, 50, 40), 0, 255, 128},
			{false, false, FColor(7, 8, 9), FColor(200, 100, 50), FColor(7, 8, 9, 40), 0, 255, 128},
		};
		for (size_t i = 0; i < std::size(Cases); ++i)
		{
			const auto& C = Cases[i];
			SCOPED_TRACE(i);
			FTestChooser::Cancels = C.Cancels;
			FTestChooser::Answer = C.Answer;
			Hook.Lines.clear();
			// The light rows open the dialog with their colour as the conversion gives it.
			const FColor Lit = appLightToColor(Objects[0]->LightHue, Objects[0]->LightSaturation, Objects[0]->LightBrightness);
			const FColor Expected = C.Light && C.Initial == FColor() ? FColor(Lit.R, Lit.G, Lit.B) : C.Initial;
			if (C.Light)
				Light->PressButton(TEXT("ColorButton"));
			else
				Row(Data, "Tint")->PressButton(TEXT("BrowseButton"));
			ASSERT_EQ(FTestChooser::Opened.size(), i + 1);
			const FColor Initial = FTestChooser::Opened.back().Initial;
			EXPECT_EQ(FColor(Initial.R, Initial.G, Initial.B), Expected);
			EXPECT_TRUE(FTestChooser::Opened.back().FullOpen);
			EXPECT_EQ(Objects[0]->Tint, C.Tint) << "the alpha the dialog has no say in is kept";
			EXPECT_EQ(Objects[0]->LightHue, C.Hue);
			EXPECT_EQ(Objects[0]->LightSaturation, C.Saturation);
			EXPECT_EQ(Objects[0]->LightBrightness, C.Brightness);
			EXPECT_EQ(Hook.Lines.empty(), C.Cancels) << "a cancelled dialog changes nothing, a chosen colour is an edit";
		}
		// Each dialog keeps its own custom colours from one opening to the next.
		const auto& O = FTestChooser::Opened;
		// Openings 0 and 5 belong to the Tint row and opening 2 to the light rows. Custom colours
		// written by an accepted dialog come back at the next opening of the same kind: opening 4
		// finds the blue from opening 3, and opening 5 the colour from opening 1.
		EXPECT_NE(O[0].Custom, O[2].Custom);
		EXPECT_EQ(O[0].Custom, O[5].Custom);
		EXPECT_EQ(O[4].FirstCustom, FColor(0, 0, 255));
		EXPECT_EQ(O[5].FirstCustom, FColor(200, 100, 50));
		appSetColorChooser(Previous);
	}

	TEST_F(PropertyEditorTest, AnEmptyInlineReferenceOffersNewObjectsAndAFilledOneShowsItsObject)
	{
		Open(1);
		// Makes sure the class exists before the row searches for classes it can create.
		UPropEditTestPart::StaticClass();
		FPropertyItem* Part = Row("Part");
		ASSERT_NE(Part, nullptr);
		EXPECT_TRUE(Part->Expandable);
		Part->Expand();
		ASSERT_EQ(Part->Children.Num(), 1);
		FNewObjectItem* New = dynamic_cast<FNewObjectItem*>(Part->Children(0));
		ASSERT_NE(New, nullptr);
		EXPECT_EQ(Narrow(New->ClassName), "PropEditTestPart") << "the first inline-creatable class below the property's";
		TArray<FString> Classes;
		New->GetClassNames(Classes);
		// The property's own class is not on offer, since it was declared without
		// CLASS_EditInlineNew; the derived one is the single candidate.
		ASSERT_EQ(Classes.Num(), 1);
		Hook.Lines.clear();
		New->PressButton(TEXT("New"));
		ASSERT_EQ(Hook.Lines.size(), 1u);
		// Compares the beginning only, as the name that follows OUTER= depends on the run. The
		// hook merely records the command, so no object is made and the reference is still empty.
		EXPECT_EQ(Hook.Lines[0].rfind("NEWOBJECT CLASS=PropEditTestPart OUTER=", 0), 0u) << Hook.Lines[0];
		ASSERT_EQ(Part->Children.Num(), 1) << "the row above is rebuilt";

		Objects[0]->Part = Objects[1];
		Objects[1]->Count = 8;
		// The reference was set behind the window's back, so the row is closed and opened again to
		// build children that fit the new value.
		Part->Collapse();
		Part->Expand();
		FObjectsItem* Inline = dynamic_cast<FObjectsItem*>(Part->Children(0));
		ASSERT_NE(Inline, nullptr);
		ASSERT_EQ(Inline->Objects.Num(), 1);
		EXPECT_EQ(Inline->Objects(0), Objects[1]);
		ASSERT_GT(Inline->Children.Num(), 0) << "grouped by category";
		FSheetItem* Display = nullptr;
		for (INT i = 0; i < Inline->Children.Num(); ++i)
			if (Narrow(Inline->Children(i)->GetCaption()) == "Display") Display = Inline->Children(i);
		ASSERT_NE(Display, nullptr);
		Display->Expand();
		Row(Display, "Count")->SetValue(TEXT("9"));
		EXPECT_EQ(Objects[1]->Count, 9) << "the inline object is edited, not its holder";
		EXPECT_EQ(Objects[0]->Count, 0);
		// Drops the reference before TearDown deletes both objects.
		Objects[0]->Part = nullptr;
	}

	TEST_F(PropertyEditorTest, ADriverIsShownAndChosenByItsCaptionThroughTheIni)
	{
		UPropEditTestPart::StaticClass();
		// The captions come from the classes' localisation file, read once the program has started.
		enginetest::WriteFile(Env.Dir / "EngineTest.int", "[PropEditTestObject]\nClassCaption=Plain Device\n[PropEditTestPart]\nClassCaption=Part Device\n");
		// Makes the folder just written to the one where the localisation file is looked for. The
		// file is named after the package the classes belong to.
		Env.Files.SetDefaultDirectory(enginetest::Wide(Env.Dir.Path).c_str());
		const UBOOL WasStarted = GIsStarted;
		// Set before the window opens, because captions are not read from the file until the
		// program counts as started. It is a global, so the old value is put back below.
		GIsStarted = 1;
		Open(1, 1);
		FSheetItem* Drivers = nullptr;
		for (INT i = 0; i < Window->Root.Children.Num(); ++i)
			if (Narrow(Window->Root.Children(i)->GetCaption()) == "Drivers") Drivers = Window->Root.Children(i);
		ASSERT_NE(Drivers, nullptr);
		Drivers->Expand();
		FPropertyItem* Device = Row(Drivers, "Device");
		ASSERT_NE(Device, nullptr);
		TArray<FString> Entries;
		Device->GetComboEntries(Entries);
		EXPECT_NE(Entries.FindItemIndex(FString(TEXT("Part Device"))), INDEX_NONE);
		// The caption is matched without regard to letter case, and what gets stored is the path
		// of the class it stands for.
		Device->SetValue(TEXT("part device"));
		FString Stored;
		// The section is the class that holds the property and the key is the property's name, so
		// every object of that class shares the one setting.
		ASSERT_TRUE(GConfig->GetFString(TEXT("EngineTest.PropEditTestObject"), TEXT("Device"), Stored));
		EXPECT_EQ(Narrow(Stored), "EngineTest.PropEditTestPart");
		EXPECT_EQ(Narrow(Device->GetValueText()), "Part Device");
		GIsStarted = WasStarted;
		EXPECT_EQ(Objects[0]->Device, nullptr) << "a driver lives in the ini, not in the object";
	}

	// Both the category and the name have to match exactly: "base" is not "Base". With no match
	// the property's own name is handed back as its caption and the function answers 0.
	TEST(MaterialCaptions, TheTableMatchesCategoryAndNameWithLetterCase)
	{
		struct { const char* Category; const char* Name; bool Found; const char* Caption; BYTE R, G, B; } Cases[] = {
			{"RIR_glow_material", "Base", true, "Glow", 0, 0, 0},
			{"RIR_basic_material", "Base", true, "Diffuse", 0, 0, 0},
			{"RIR_basic_material", "base", false, "base", 0, 0, 0},
			{"SomeOtherCategory", "Base", false, "Base", 0, 0, 0},
			{"RIR_water_material", "RefrTexSize", true, "Refraction Tex Size", 150, 0, 213},
			{"RIR_glass_material_state", "DiffuseHue", true, "Diff Hue", 159, 11, 0},
			{"RIR_basic_material_state", "SpecularBoost", false, "SpecularBoost", 0, 0, 0},
			{"TextureTransform", "VolumeTransform", true, "Volume", 0, 0, 0},
			{"RIR_unlit_material", "LightingMode", true, "Lighting Mode", 0, 86, 149},
		};
		for (const auto& C : Cases)
		{
			FString Caption;
			// Starts at a colour no entry has, so a found entry with (0, 0, 0) must have been
			// written. The colour is left unchecked where nothing was found.
			FColor Colour(9, 9, 9);
			EXPECT_EQ(appGetMaterialPropertyCaption(*FString(enginetest::Wide(C.Category).c_str()), *FString(enginetest::Wide(C.Name).c_str()), Caption, Colour) != 0, C.Found)
				<< C.Category << " " << C.Name;
			EXPECT_EQ(Narrow(Caption), C.Caption);
			if (C.Found)
			{
				EXPECT_EQ(Colour, FColor(C.R, C.G, C.B)) << C.Name;
			}
		}
	}
}
