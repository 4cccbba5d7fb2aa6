// Objects and their lifetime: unique names, re-creation in place, free slots,
// finding, paths, garbage collection, load brackets and the core classes.
#include "core/Object/UnObject.h"
#include "core/Object/UnObjectTable.h"
#include "Object/ObjectTableInternal.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Object/UnGarbage.h"
#include "core/Object/ParseObject.h"
#include "core/Object/CoreClasses.h"
#include "core/System/StartUp.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/MemoryArchives.h"
#include "CoreTestSupport.h"
#include "ObjectSystemFixture.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using coretest::Narrow;

// A plain test class whose two references are walked by its own Serialize.
class UObjTestThing : public UObject
{
	DECLARE_CLASS(UObjTestThing, UObject, 0, ObjTest)
	UObject* Ref;
	UObject* Ref2;
	void Serialize(FArchive& Ar) override
	{
		UObject::Serialize(Ar);
		Ar << Ref << Ref2;
	}
};
IMPLEMENT_CLASS(UObjTestThing)

// A subclass whose name ends in a digit.
class UObjTestThing2 : public UObjTestThing
{
	DECLARE_CLASS(UObjTestThing2, UObjTestThing, 0, ObjTest)
};
IMPLEMENT_CLASS(UObjTestThing2)

class UObjTestFresh : public UObject
{
	DECLARE_CLASS(UObjTestFresh, UObject, CLASS_NoLookup, ObjTest)
};
IMPLEMENT_CLASS(UObjTestFresh)

class UObjTestAbstract : public UObject
{
	DECLARE_CLASS(UObjTestAbstract, UObject, CLASS_Abstract, ObjTest)
};
IMPLEMENT_CLASS(UObjTestAbstract)

// Reflected values around a member the C++ constructor sets itself.
class UObjTestKeeps : public UObject
{
	DECLARE_CLASS(UObjTestKeeps, UObject, 0, ObjTest)
	INT Before;
	INT Unreflected = 7;
	FName Tag;
	FString Label;
	DWORD Bits;

	void StaticConstructor()
	{
		UClass* C = GetClass();
		appRegisterNativeProperty<UBoolProperty>(C, TEXT("bSecond"), CPP_PROPERTY_OFFSET(Bits), TEXT(""), 0);
		appRegisterNativeProperty<UBoolProperty>(C, TEXT("bFirst"), CPP_PROPERTY_OFFSET(Bits), TEXT(""), 0);
		appRegisterNativeProperty<UStrProperty>(C, TEXT("Label"), CPP_PROPERTY_OFFSET(Label), TEXT(""), 0);
		appRegisterNativeProperty<UNameProperty>(C, TEXT("Tag"), CPP_PROPERTY_OFFSET(Tag), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Before"), CPP_PROPERTY_OFFSET(Before), TEXT(""), 0);
		Before = 11;
		Unreflected = 99;
		Tag = FName(TEXT("KeepTag"));
		Label = TEXT("Kept");
		Bits = 3;
	}
};
IMPLEMENT_CLASS(UObjTestKeeps)

// A text and a list that own memory, and whose defaults each case sets.
class UObjTestOwns : public UObject
{
	DECLARE_CLASS(UObjTestOwns, UObject, 0, ObjTest)
	FString Text;
	TArray<INT> List;

	void StaticConstructor()
	{
		UClass* C = GetClass();
		UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(C, TEXT("List"), CPP_PROPERTY_OFFSET(List), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(A, TEXT("ListElement"), 0, TEXT(""), 0);
		appRegisterNativeProperty<UStrProperty>(C, TEXT("Text"), CPP_PROPERTY_OFFSET(Text), TEXT(""), 0);
	}
};
IMPLEMENT_CLASS(UObjTestOwns)

namespace
{
	// Collects what an error device is told.
	class FRecordingErrorDevice : public FOutputDevice
	{
	public:
		void Serialize(const TCHAR* Text, EName) override { Lines += Narrow(Text) + "\n"; }
		std::string Lines;
	};

	class ObjectTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			coretest::StartObjectSystem();
		}

		// A fresh top-level package, unique per call.
		static UPackage* NewPackage()
		{
			static INT Counter = 0;
			TCHAR Name[64];
			appSnprintf(Name, ARRAY_COUNT(Name), TEXT("ObjTestPkg%i"), Counter++);
			return UObject::CreatePackage(nullptr, Name);
		}

		static UObjTestThing* NewThing(UObject* Outer, const TCHAR* Name, UClass* Class = UObjTestThing::StaticClass())
		{
			return static_cast<UObjTestThing*>(UObject::ConstructObject(Class, Outer, Name ? FName(Name) : FName(NAME_None)));
		}

		// The objects of Object's name in its bucket, in the order found.
		static std::vector<UObject*> HashChainOf(const UObject* Object)
		{
			std::vector<UObject*> Chain;
			for (UObject* H = GObjectHash[GetObjectHashBucket(Object->GetFName())]; H; H = H->GetNextInHash())
				if (H->GetFName() == Object->GetFName()) Chain.push_back(H);
			return Chain;
		}

		// Every object sits in the bucket of its name, once.
		template <class T>
		static void ExpectEachHashedOnce(const std::vector<T*>& Objects)
		{
			for (size_t i = 0; i < Objects.size(); ++i)
			{
				INT Count = 0;
				for (UObject* H = GObjectHash[GetObjectHashBucket(Objects[i]->GetFName())]; H; H = H->GetNextInHash())
					Count += H == Objects[i];
				ASSERT_EQ(Count, 1) << i;
			}
		}
	};
}

TEST_F(ObjectTest, CoreClassesAreRegisteredWithTheirNamesAndPackage)
{
	ASSERT_NE(GTransientPackage, nullptr);
	EXPECT_EQ(Narrow(GTransientPackage->GetName()), "Transient");
	EXPECT_EQ(GRootSet.FindItemIndex(GTransientPackage) != INDEX_NONE, true);
	const struct { UClass* Class; const char* Path; UClass* Super; } Cases[] = {
		{UObject::StaticClass(), "Core.Object", nullptr},
		{UClass::StaticClass(), "Core.Class", UState::StaticClass()},
		{UPackage::StaticClass(), "Core.Package", UObject::StaticClass()},
		{USystem::StaticClass(), "Core.System", USubsystem::StaticClass()},
		{UEnum::StaticClass(), "Core.Enum", UField::StaticClass()},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Path);
		EXPECT_EQ(Narrow(Case.Class->GetPath()), Case.Path);
		EXPECT_EQ(Case.Class->GetSuperClass(), Case.Super);
		EXPECT_EQ(Case.Class->GetClass(), UClass::StaticClass());
		EXPECT_TRUE(Case.Class->IsValid());
		EXPECT_TRUE(Case.Class->GetFlags() & OF_Native);
		EXPECT_EQ(Narrow(*Case.Class->ConfigName), "System");
		EXPECT_EQ(Case.Class->GetInstanceSize() > 0, true);
	}
	EXPECT_EQ(UEnum::StaticClass()->WithinClass, UStruct::StaticClass());
	EXPECT_EQ(UClass::StaticClass()->WithinClass, UPackage::StaticClass());
	EXPECT_EQ(UClass::StaticClass()->GetInstanceSize(), static_cast<INT>(sizeof(UClass)));
	EXPECT_TRUE(UClass::StaticClass()->ClassFlags & CLASS_IsClassClass);
	EXPECT_EQ(UObject::FindObject(UClass::StaticClass(), ANY_PACKAGE, TEXT("TextBuffer")), UTextBuffer::StaticClass());
}

TEST_F(ObjectTest, UnnamedObjectsTakeTheClassCounterAndLoseTrailingDigits)
{
	UPackage* Pkg = NewPackage();
	UObjTestThing::StaticClass()->ClassUnique = 3;
	UObjTestThing* A = NewThing(Pkg, nullptr);
	EXPECT_EQ(Narrow(A->GetName()), "ObjTestThing3");
	EXPECT_EQ(UObjTestThing::StaticClass()->ClassUnique, 4);

	// The class name ends in 2: the base drops it; a taken name moves on to the next number.
	UObjTestThing2::StaticClass()->ClassUnique = 0;
	NewThing(Pkg, TEXT("ObjTestThing0"));
	UObjTestThing* B = NewThing(Pkg, nullptr, UObjTestThing2::StaticClass());
	EXPECT_EQ(Narrow(B->GetName()), "ObjTestThing1");
	EXPECT_EQ(UObjTestThing2::StaticClass()->ClassUnique, 2);

	// A class without look-up gets the bare name and always a fresh object.
	UObject* F1 = UObject::ConstructObject(UObjTestFresh::StaticClass(), Pkg, NAME_None);
	UObject* F2 = UObject::ConstructObject(UObjTestFresh::StaticClass(), Pkg, NAME_None);
	EXPECT_EQ(Narrow(F1->GetName()), "ObjTestFresh");
	EXPECT_NE(F1, F2);
}

TEST_F(ObjectTest, SameClassOuterAndNameIsRecreatedInPlace)
{
	UPackage* Pkg = NewPackage();
	UObjTestThing* A = NewThing(Pkg, TEXT("Same"));
	A->Ref = A;
	A->SetFlags(OF_NativeCompanion | OF_Public);
	const INT Slot = A->GetIndex();
	const INT TableSize = GObjectTable.Num();

	UObjTestThing* B = NewThing(Pkg, TEXT("Same"));
	EXPECT_EQ(B, A);
	EXPECT_EQ(B->GetIndex(), Slot);
	EXPECT_EQ(GObjectTable.Num(), TableSize);
	EXPECT_TRUE(B->GetFlags() & OF_NativeCompanion);
	EXPECT_FALSE(B->GetFlags() & OF_Public);
	EXPECT_EQ(B->Ref, nullptr) << "data comes from the defaults again";
	EXPECT_EQ(FindObject<UObjTestThing>(Pkg, TEXT("Same")), B);
	// Only one entry of that name in the bucket.
	INT Count = 0;
	for (UObject* H = GObjectHash[GetObjectHashBucket(B->GetFName())]; H; H = H->GetNextInHash())
		Count += H == B;
	EXPECT_EQ(Count, 1);
}

TEST_F(ObjectTest, FreedSlotsAreReusedLastFreedFirst)
{
	UPackage* Pkg = NewPackage();
	UObjTestThing* A = NewThing(Pkg, TEXT("A"));
	UObjTestThing* B = NewThing(Pkg, TEXT("B"));
	const INT SlotA = A->GetIndex(), SlotB = B->GetIndex();
	delete A;
	delete B;
	const INT TableSize = GObjectTable.Num();
	EXPECT_EQ(NewThing(Pkg, TEXT("C"))->GetIndex(), SlotB);
	EXPECT_EQ(NewThing(Pkg, TEXT("D"))->GetIndex(), SlotA);
	EXPECT_EQ(GObjectTable.Num(), TableSize);
	EXPECT_EQ(FindObject<UObjTestThing>(Pkg, TEXT("A")), nullptr);
}

TEST_F(ObjectTest, FindObjectByOuterClassAndAnyPackage)
{
	UPackage* PkgA = NewPackage();
	UPackage* PkgB = NewPackage();
	UObjTestThing* InA = NewThing(PkgA, TEXT("Shared"));
	UObjTestThing* InB = NewThing(PkgB, TEXT("Shared"), UObjTestThing2::StaticClass());
	EXPECT_EQ(GetObjectHashBucket(InA->GetFName()), GetObjectHashBucket(InB->GetFName()));

	TCHAR Dotted[128];
	appSnprintf(Dotted, ARRAY_COUNT(Dotted), TEXT("%s.Shared"), PkgA->GetName());
	const struct { UClass* Class; UObject* Outer; const TCHAR* Name; UBOOL Exact; UObject* Expected; } Cases[] = {
		{UObjTestThing::StaticClass(), ANY_PACKAGE, TEXT("Shared"), 0, InB},   // most recently hashed
		{UObjTestThing::StaticClass(), PkgA, TEXT("Shared"), 0, InA},
		{UObjTestThing::StaticClass(), PkgB, TEXT("Shared"), 0, InB},          // subclass matches
		{UObjTestThing::StaticClass(), PkgB, TEXT("Shared"), 1, nullptr},      // exact class does not
		{nullptr, PkgB, TEXT("Shared"), 0, InB},                               // any class
		{UObjTestThing::StaticClass(), nullptr, Dotted, 0, InA},               // package part resolved
		{UPackage::StaticClass(), PkgA, TEXT("Shared"), 0, nullptr},
		{nullptr, ANY_PACKAGE, TEXT("NoSuchNameAnywhereXYZ"), 0, nullptr},
		{nullptr, nullptr, TEXT("NoSuchPackageXYZ.Shared"), 0, nullptr},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Narrow(Case.Name));
		EXPECT_EQ(UObject::FindObject(Case.Class, Case.Outer, Case.Name, Case.Exact), Case.Expected);
	}
	// A name that is not in the name table is not added by looking it up.
	EXPECT_EQ(FName(TEXT("NoSuchNameAnywhereXYZ"), NameFindOnly), FName(NAME_None));
}

TEST_F(ObjectTest, PathsAndCreatePackageLevels)
{
	UPackage* Top = NewPackage();
	TCHAR Dotted[128];
	appSnprintf(Dotted, ARRAY_COUNT(Dotted), TEXT("%s.Group"), Top->GetName());
	UPackage* Group = UObject::CreatePackage(nullptr, Dotted);
	ASSERT_NE(Group, nullptr);
	EXPECT_EQ(Group->GetOuter(), Top);
	EXPECT_EQ(UObject::CreatePackage(nullptr, Dotted), Group);
	UObjTestThing* Obj = NewThing(Group, TEXT("Leaf"));

	const std::string TopName = Narrow(Top->GetName());
	EXPECT_EQ(Narrow(Top->GetPath()), TopName);
	EXPECT_EQ(Narrow(Obj->GetPath()), TopName + ".Group.Leaf");
	EXPECT_EQ(Narrow(Obj->GetPath(Top)), "Group.Leaf");
	EXPECT_EQ(Narrow(Top->GetPath(Top)), "None");
	EXPECT_EQ(Narrow(Obj->GetClassAndPath()), "ObjTestThing " + TopName + ".Group.Leaf");
	EXPECT_EQ(Narrow(UObject::ClassAndPathOf(nullptr)), "None");

	// A path that does not fit is cut, never written past the buffer.
	TCHAR Small[8];
	Obj->GetPath(nullptr, Small, ARRAY_COUNT(Small));
	EXPECT_LT(appStrlen(Small), 8);
}

TEST_F(ObjectTest, AllocateObjectChecksReportToTheErrorDevice)
{
	UPackage* Pkg = NewPackage();
	FRecordingErrorDevice Errors;
	EXPECT_EQ(UObject::ConstructObject(nullptr, Pkg, FName(TEXT("X")), 0, nullptr, &Errors), nullptr);
	EXPECT_EQ(UObject::ConstructObject(UObjTestAbstract::StaticClass(), Pkg, FName(TEXT("X")), 0, nullptr, &Errors), nullptr);
	EXPECT_EQ(UObject::ConstructObject(UObjTestThing::StaticClass(), nullptr, FName(TEXT("X")), 0, nullptr, &Errors), nullptr);
	// An enumeration must live inside a structure.
	EXPECT_EQ(UObject::ConstructObject(UEnum::StaticClass(), Pkg, FName(TEXT("X")), 0, nullptr, &Errors), nullptr);
	EXPECT_NE(Errors.Lines.find("Empty class for object X"), std::string::npos);
	EXPECT_NE(Errors.Lines.find("abstract"), std::string::npos);
	EXPECT_NE(Errors.Lines.find("not packaged"), std::string::npos);
	EXPECT_NE(Errors.Lines.find("Enum X created in Package"), std::string::npos);
}

TEST_F(ObjectTest, OverLongNamesAreRefusedNotMerged)
{
	// Two names that agree in their first 63 characters are two objects or
	// none, never the same one.
	UPackage* Pkg = NewPackage();
	const std::u16string Stem(63, u'n');
	UObject* Fits = UObject::ConstructObject(UObjTestThing::StaticClass(), Pkg, FName(Stem.c_str()));
	ASSERT_NE(Fits, nullptr);
	FRecordingErrorDevice Errors;
	for (const char16_t* Tail : { u"A", u"B" })
	{
		const std::u16string Long = Stem + Tail;
		EXPECT_EQ(UObject::ConstructObject(UObjTestThing::StaticClass(), Pkg, FName(Long.c_str()), 0, nullptr, &Errors), nullptr);
		EXPECT_EQ(UObject::FindObject(UObjTestThing::StaticClass(), Pkg, Long.c_str()), nullptr);
	}
	EXPECT_NE(Errors.Lines.find("Name of a new ObjTestThing is longer than 63 characters"), std::string::npos);
	EXPECT_EQ(UObject::FindObject(UObjTestThing::StaticClass(), Pkg, Stem.c_str()), Fits);
}

TEST_F(ObjectTest, GarbageCollectionKeepsReachableAndClearsMarkedReferences)
{
	UPackage* Pkg = NewPackage();
	UObjTestThing* Root = NewThing(Pkg, TEXT("Root"));
	UObjTestThing* Child = NewThing(Pkg, TEXT("Child"));
	UObjTestThing* Grandchild = NewThing(Pkg, TEXT("Grandchild"));
	UObjTestThing* Cleared = NewThing(Pkg, TEXT("Cleared"));
	NewThing(Pkg, TEXT("Orphan"));
	Root->Ref = Child;
	Child->Ref = Grandchild;
	Child->Ref2 = Cleared;
	Cleared->SetFlags(OF_ClearReferences);
	Root->AddToRootSet();

	UObject::CollectGarbage(OF_Native);

	EXPECT_EQ(FindObject<UObjTestThing>(Pkg, TEXT("Root")), Root);
	EXPECT_EQ(FindObject<UObjTestThing>(Pkg, TEXT("Child")), Child);
	EXPECT_EQ(FindObject<UObjTestThing>(Pkg, TEXT("Grandchild")), Grandchild);
	EXPECT_EQ(FindObject<UObjTestThing>(Pkg, TEXT("Orphan")), nullptr);
	EXPECT_EQ(FindObject<UObjTestThing>(Pkg, TEXT("Cleared")), nullptr);
	EXPECT_EQ(Child->Ref2, nullptr);
	EXPECT_TRUE(UObjTestThing::StaticClass()->IsValid()) << "native objects are never purged";
	EXPECT_EQ(FindObject<UPackage>(nullptr, Pkg->GetName()), Pkg) << "reached through the outer";
	Root->RemoveFromRootSet();
}

TEST_F(ObjectTest, NoGcSwitchKeepsEverything)
{
	UPackage* Pkg = NewPackage();
	UObjTestThing* Orphan = NewThing(Pkg, TEXT("Orphan"));
	GNoGC = 1;
	UObject::CollectGarbage(OF_Native);
	GNoGC = 0;
	EXPECT_EQ(FindObject<UObjTestThing>(Pkg, TEXT("Orphan")), Orphan);
	EXPECT_TRUE(Orphan->GetFlags() & OF_Unreachable) << "the walk ran, the purge did not";
}

TEST_F(ObjectTest, EndLoadCompletesObjectsCreatedDuringPreload)
{
	UPackage* Pkg = NewPackage();
	static UPackage* GPkg;
	static std::string GOrder;
	GPkg = Pkg;
	GOrder.clear();
	struct FakeReader
	{
		static void Preload(UObject* Object)
		{
			Object->ClearFlags(OF_NeedLoad);
			GOrder += std::string("load:") + Narrow(Object->GetName()) + " ";
			if (Object->GetFName() == FName(TEXT("First")))
			{
				UObject* Late = UObject::ConstructObject(UObjTestThing::StaticClass(), GPkg, FName(TEXT("Late")));
				Late->SetFlags(OF_NeedLoad | OF_NeedPostLoad);
				GLoadedObjects.AddItem(Late);
			}
		}
	};
	const FObjectSystemServices Saved = GObjectSystemServices;
	GObjectSystemServices.PreloadObject = &FakeReader::Preload;

	UObject::BeginLoad();
	UObject::BeginLoad();
	UObjTestThing* First = NewThing(Pkg, TEXT("First"));
	First->SetFlags(OF_NeedLoad | OF_NeedPostLoad);
	GLoadedObjects.AddItem(First);
	UObject::EndLoad();
	EXPECT_EQ(GOrder, "") << "only the outermost end completes";
	UObject::EndLoad();
	GObjectSystemServices = Saved;

	EXPECT_EQ(GOrder, "load:First load:Late ");
	UObjTestThing* Late = FindObject<UObjTestThing>(Pkg, TEXT("Late"));
	ASSERT_NE(Late, nullptr);
	EXPECT_FALSE(Late->GetFlags() & (OF_NeedLoad | OF_NeedPostLoad));
	EXPECT_FALSE(First->GetFlags() & OF_NeedPostLoad);
	EXPECT_EQ(GLoadedObjects.Num(), 0);
}

TEST_F(ObjectTest, StateFrameCodePositionIsCheckedOnLoad)
{
	UPackage* Pkg = NewPackage();
	UObjTestThing* Obj = NewThing(Pkg, TEXT("Stateful"));
	Obj->CreateStateFrame();
	ASSERT_NE(Obj->GetStateFrame(), nullptr);
	EXPECT_EQ(Obj->GetStateFrame()->ProbeMask, ~static_cast<QWORD>(0));
	EXPECT_EQ(Obj->GetStateFrame()->StateNode, static_cast<UState*>(UObjTestThing::StaticClass()));
	EXPECT_TRUE(Obj->IsInState(FName(TEXT("ObjTestThing"))));
	Obj->FreeStateFrame();
	EXPECT_FALSE(Obj->IsInState(FName(TEXT("ObjTestThing"))));
}

TEST_F(ObjectTest, ObjectIteratorVisitsEveryObjectOfTheClass)
{
	UPackage* Pkg = NewPackage();
	UObjTestThing* A = NewThing(Pkg, TEXT("It1"));
	UObjTestThing* B = NewThing(Pkg, TEXT("It2"), UObjTestThing2::StaticClass());
	INT SeenA = 0, SeenB = 0, SeenPackages = 0;
	for (TObjectIterator<UObjTestThing> It; It; ++It)
	{
		SeenA += *It == A;
		SeenB += *It == B;
		SeenPackages += It->IsA(UPackage::StaticClass());
	}
	EXPECT_EQ(SeenA, 1);
	EXPECT_EQ(SeenB, 1);
	EXPECT_EQ(SeenPackages, 0);
	INT Subclass = 0;
	for (TObjectIterator<UObjTestThing2> It; It; ++It)
		Subclass += *It == A;
	EXPECT_EQ(Subclass, 0);
}

namespace
{
	// Counts the releases that the shutdown after an error hands it.
	class UObjTestReleaser : public UObject
	{
		DECLARE_CLASS(UObjTestReleaser, UObject, 0, ObjTest)
		INT Releases = 0;
		void ReleaseAfterError() override { ++Releases; }
	};
}
IMPLEMENT_CLASS(UObjTestReleaser)

namespace
{
	void CheckErrorShutdownReachesEveryObjectOnce(UPackage* Pkg)
	{
		std::vector<UObjTestReleaser*> Objects;
		for (const TCHAR* Name : {TEXT("ShutdownA"), TEXT("ShutdownB"), TEXT("ShutdownC")})
			Objects.push_back(static_cast<UObjTestReleaser*>(UObject::ConstructObject(UObjTestReleaser::StaticClass(), Pkg, FName(Name))));
		// One released on its own first is not released again by the shutdown.
		Objects[1]->ConditionalShutdownAfterError();
		UObject::StaticShutdownAfterError();
		UObject::StaticShutdownAfterError();
		for (UObjTestReleaser* Object : Objects)
		{
			Object->ConditionalShutdownAfterError();
			EXPECT_EQ(Object->Releases, 1) << Narrow(Object->GetName());
			EXPECT_TRUE(Object->GetFlags() & OF_ErrorShutdown);
		}
		// Every object of the table was reached.
		for (INT i = 0; i < GObjectTable.Num(); ++i)
		{
			if (UObject* Object = GObjectTable(i))
			{
				EXPECT_TRUE(Object->GetFlags() & OF_ErrorShutdown) << Narrow(Object->GetName());
			}
		}
	}
}

// The shutdown after an error runs once a process, so the case runs in a
// fresh one of its own: an error case before it in this process would have
// spent it.
TEST_F(ObjectTest, ErrorShutdownReachesEveryObjectOnce)
{
	const std::string SavedStyle = GTEST_FLAG_GET(death_test_style);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			CheckErrorShutdownReachesEveryObjectOnce(NewPackage());
			std::fflush(stderr);
			std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
		},
		::testing::ExitedWithCode(0), "");
	GTEST_FLAG_SET(death_test_style, SavedStyle);
}

namespace
{
	// A native member that counts the copies alive: its constructor takes, its destructor gives back.
	struct FObjTestHeld
	{
		static inline INT Alive = 0;
		FObjTestHeld() { ++Alive; }
		~FObjTestHeld() { --Alive; }
	};

	class UObjTestHolds : public UObject
	{
		DECLARE_CLASS(UObjTestHolds, UObject, 0, ObjTest)
		FObjTestHeld Held;
	};
}
IMPLEMENT_CLASS(UObjTestHolds)

TEST_F(ObjectTest, DestroyingAClassLetsItsDefaultObjectGoOfItsNativeMembers)
{
	UClass* Class = UObjTestHolds::StaticClass();
	ASSERT_NE(Class->GetDefaultObject(), nullptr);
	const INT Before = FObjTestHeld::Alive;
	ASSERT_GE(Before, 1) << "the default object holds one";
	// The class is used by this case alone: destroying it leaves no other case without it.
	EXPECT_TRUE(Class->DestroyOnce());
	EXPECT_EQ(Class->GetDefaultObject(), nullptr);
	EXPECT_EQ(FObjTestHeld::Alive, Before - 1);
}

TEST_F(ObjectTest, ParseObjectReadsAnObjectOfTheClassOrNone)
{
	UPackage* Pkg = NewPackage();
	UObjTestThing* Thing = NewThing(Pkg, TEXT("ParsedThing"));
	UObject* Out = reinterpret_cast<UObject*>(&Out);
	EXPECT_TRUE(appParseObject(TEXT("CLASS=Plain OBJ=ParsedThing"), TEXT("OBJ="), UObjTestThing::StaticClass(), Out, Pkg));
	EXPECT_EQ(Out, Thing);
	EXPECT_TRUE(appParseObject(TEXT("OBJ=none"), TEXT("OBJ="), UObjTestThing::StaticClass(), Out, Pkg));
	EXPECT_EQ(Out, nullptr);
	// No such object, an object of another class, or no key: false, the value unchanged.
	Out = Thing;
	EXPECT_FALSE(appParseObject(TEXT("OBJ=Missing"), TEXT("OBJ="), UObjTestThing::StaticClass(), Out, Pkg));
	EXPECT_FALSE(appParseObject(TEXT("OBJ=ParsedThing"), TEXT("OBJ="), UPackage::StaticClass(), Out, Pkg));
	EXPECT_FALSE(appParseObject(TEXT("OTHER=ParsedThing"), TEXT("OBJ="), UObjTestThing::StaticClass(), Out, Pkg));
	EXPECT_EQ(Out, Thing);
}

TEST_F(ObjectTest, HashGrowthKeepsTheNewestFirstAmongObjectsOfOneName)
{
	UPackage* Pkgs[4] = { NewPackage(), NewPackage(), NewPackage(), NewPackage() };
	std::vector<UObjTestThing*> Twins;
	Twins.push_back(NewThing(Pkgs[0], TEXT("HashTwin")));
	Twins.push_back(NewThing(Pkgs[1], TEXT("HashTwin")));
	// Enough objects for the buckets to double at least once.
	const INT MaskBefore = GObjectHashMask;
	std::vector<UObjTestThing*> Filler;
	for (INT i = 0; i < 3 * (MaskBefore + 1); ++i)
	{
		TCHAR Name[32];
		appSnprintf(Name, ARRAY_COUNT(Name), TEXT("HashFill%i"), i);
		Filler.push_back(NewThing(Pkgs[3], Name));
	}
	EXPECT_GT(GObjectHashMask, MaskBefore);
	Twins.push_back(NewThing(Pkgs[2], TEXT("HashTwin")));

	// Any outer: the most recently hashed of the name; each outer its own.
	EXPECT_EQ(FindObject<UObjTestThing>(ANY_PACKAGE, TEXT("HashTwin")), Twins[2]);
	for (INT i = 0; i < 3; ++i) EXPECT_EQ(FindObject<UObjTestThing>(Pkgs[i], TEXT("HashTwin")), Twins[i]);
	const std::vector<UObject*> NewestFirst = { Twins[2], Twins[1], Twins[0] };
	EXPECT_EQ(HashChainOf(Twins[0]), NewestFirst);
	ExpectEachHashedOnce(Filler);
	EXPECT_EQ(FindObject<UObjTestThing>(Pkgs[3], TEXT("HashFill777")), Filler[777]);
	EXPECT_EQ(FindObject<UObjTestThing>(Pkgs[3], TEXT("HashFill12000")), Filler[12000]);
	// Deleted, they leave the hash.
	for (UObjTestThing* T : Twins) delete T;
	for (UObjTestThing* T : Filler) delete T;
	EXPECT_EQ(FindObject<UObjTestThing>(ANY_PACKAGE, TEXT("HashTwin")), nullptr);
	EXPECT_EQ(FindObject<UObjTestThing>(ANY_PACKAGE, TEXT("HashFill777")), nullptr);
}

// New objects get no zero fill of their own: whatever the allocator hands out,
// every byte after the header comes from the class's defaults or is zeroed.
TEST_F(ObjectTest, NewObjectsStartFromDefaultsInDirtyMemory)
{
	class FDirtyMalloc : public coretest::FScopedMalloc
	{
	public:
		void* Malloc(SIZE_T Size, const TCHAR* Tag) override
		{
			void* Block = FMallocAnsi::Malloc(Size, Tag);
			std::memset(Block, 0xCD, Size);
			return Block;
		}
	};
	UPackage* Pkg = NewPackage();
	for (UClass* Class : { UObjTestThing::StaticClass(), UObjTestThing2::StaticClass(), UObjTestFresh::StaticClass() })
	{
		UObject* Made;
		{
			FDirtyMalloc Dirty;
			Made = UObject::ConstructObject(Class, Pkg, FName(NAME_None));
		}
		ASSERT_NE(Made, nullptr) << Narrow(Class->GetName());
		EXPECT_EQ(Made->GetOuter(), Pkg);
		EXPECT_EQ(Made->GetClass(), Class);
		EXPECT_TRUE(Made->GetStateFrame() == nullptr);
		EXPECT_TRUE(Made->GetLinker() == nullptr);
		EXPECT_EQ(UObject::GetIndexedObject(Made->GetIndex()), Made);
		if (Class != UObjTestFresh::StaticClass())
		{
			EXPECT_EQ(static_cast<UObjTestThing*>(Made)->Ref, nullptr) << Narrow(Class->GetName());
			EXPECT_EQ(static_cast<UObjTestThing*>(Made)->Ref2, nullptr) << Narrow(Class->GetName());
		}
		const BYTE* Bytes = reinterpret_cast<const BYTE*>(Made);
		INT Dirty = 0;
		for (INT i = static_cast<INT>(sizeof(UObject)); i < Class->GetInstanceSize(); ++i) Dirty += Bytes[i] == 0xCD;
		EXPECT_EQ(Dirty, 0) << Narrow(Class->GetName());
	}
}

// The class's constructor runs on the new object: the reflected values stay
// those of the defaults (the names and strings it resets, the bools sharing a
// word), while a member only C++ knows keeps what the constructor gave it.
TEST_F(ObjectTest, ConstructionKeepsReflectedDefaultsAndLeavesOtherMembersToTheConstructor)
{
	UPackage* Pkg = NewPackage();
	auto* Made = static_cast<UObjTestKeeps*>(UObject::ConstructObject(UObjTestKeeps::StaticClass(), Pkg, FName(TEXT("Keeps"))));
	ASSERT_NE(Made, nullptr);
	EXPECT_EQ(Made->Before, 11);
	EXPECT_EQ(Made->Tag, FName(TEXT("KeepTag")));
	EXPECT_EQ(Narrow(*Made->Label), "Kept");
	EXPECT_EQ(Made->Bits & 3u, 3u);
	EXPECT_EQ(Made->Unreflected, 7) << "the constructor's value, not the default object's bytes";
	// Its own copy of the text, not the default object's.
	const auto* Defaults = reinterpret_cast<const UObjTestKeeps*>(UObjTestKeeps::StaticClass()->Defaults.GetData());
	EXPECT_NE(*Made->Label, *Defaults->Label);
}

// Room made ahead for a load's objects: the buckets grow once, before them,
// and objects hashed earlier are found as they were.
TEST_F(ObjectTest, ReservedHashTakesTheObjectsWithoutGrowing)
{
	UPackage* Pkg = NewPackage();
	UPackage* Other = NewPackage();
	UObjTestThing* Older = NewThing(Other, TEXT("ReserveTwin"));
	const INT MaskBefore = GObjectHashMask;
	const INT Count = 3 * (MaskBefore + 1);
	appReserveObjectHash(Count + 1);
	EXPECT_GT(GObjectHashMask, MaskBefore);
	UObject* const* const Buckets = GObjectHash;
	const INT Mask = GObjectHashMask;
	EXPECT_EQ(FindObject<UObjTestThing>(ANY_PACKAGE, TEXT("ReserveTwin")), Older);
	std::vector<UObjTestThing*> Made;
	for (INT i = 0; i < Count; ++i)
	{
		TCHAR Name[32];
		appSnprintf(Name, ARRAY_COUNT(Name), TEXT("Reserved%i"), i);
		Made.push_back(NewThing(Pkg, Name));
	}
	UObjTestThing* Newer = NewThing(Pkg, TEXT("ReserveTwin"));
	EXPECT_EQ(GObjectHash, Buckets);
	EXPECT_EQ(GObjectHashMask, Mask);
	EXPECT_EQ(FindObject<UObjTestThing>(ANY_PACKAGE, TEXT("ReserveTwin")), Newer);
	EXPECT_EQ(FindObject<UObjTestThing>(Other, TEXT("ReserveTwin")), Older);
	EXPECT_EQ(FindObject<UObjTestThing>(Pkg, TEXT("Reserved1234")), Made[1234]);
	// Nothing to reserve leaves the buckets alone.
	appReserveObjectHash(0);
	appReserveObjectHash(-5);
	EXPECT_EQ(GObjectHash, Buckets);
	delete Newer;
	delete Older;
	for (UObjTestThing* T : Made) delete T;
}

// A reservation many doublings ahead splits each bucket into many at once:
// objects of one name hashed before it stay newest first, and every object
// sits once in the bucket of its name.
TEST_F(ObjectTest, ReservingManyDoublingsAheadKeepsEveryChainInOrder)
{
	UPackage* Pkgs[3] = { NewPackage(), NewPackage(), NewPackage() };
	UPackage* Pkg = NewPackage();
	std::vector<UObjTestThing*> Twins;
	std::vector<UObjTestThing*> Filler;
	for (INT i = 0; i < 3000; ++i)
	{
		if (i % 1000 == 0) Twins.push_back(NewThing(Pkgs[i / 1000], TEXT("SplitTwin")));
		TCHAR Name[32];
		appSnprintf(Name, ARRAY_COUNT(Name), TEXT("SplitFill%i"), i);
		Filler.push_back(NewThing(Pkg, Name));
	}
	const INT MaskBefore = GObjectHashMask;
	appReserveObjectHash(16 * (MaskBefore + 1));
	EXPECT_GE(GObjectHashMask + 1, 8 * (MaskBefore + 1));
	const std::vector<UObject*> NewestFirst = { Twins[2], Twins[1], Twins[0] };
	EXPECT_EQ(HashChainOf(Twins[0]), NewestFirst);
	ExpectEachHashedOnce(Filler);
	for (INT i = 0; i < 3; ++i) EXPECT_EQ(FindObject<UObjTestThing>(Pkgs[i], TEXT("SplitTwin")), Twins[i]);
	EXPECT_EQ(FindObject<UObjTestThing>(ANY_PACKAGE, TEXT("SplitTwin")), Twins[2]);
	for (UObjTestThing* T : Twins) delete T;
	for (UObjTestThing* T : Filler) delete T;
}

// Every new object gets values of its own from the defaults: texts and lists
// that hold anything are copied into memory of the object's own, empty ones
// stay empty without memory, and an emptied list that kept its room in the
// defaults is not shared either (its record is not all zero).
TEST_F(ObjectTest, NewObjectsOwnTheirCopiesOfDefaultTextsAndLists)
{
	UClass* C = UObjTestOwns::StaticClass();
	auto* Defaults = reinterpret_cast<UObjTestOwns*>(C->Defaults.GetData());
	const struct
	{
		const char* Name;
		const TCHAR* Text;
		INT Items;
		INT Room;
	} Cases[] = {
		{ "all empty", TEXT(""), 0, 0 },
		{ "text only", TEXT("Shared"), 0, 0 },
		{ "list only", TEXT(""), 3, 0 },
		{ "both", TEXT("Both"), 2, 0 },
		{ "emptied list with room", TEXT(""), 0, 8 },
	};
	UPackage* Pkg = NewPackage();
	INT Made = 0;
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Defaults->Text = Case.Text;
		Defaults->List.Empty(Case.Room);
		for (INT i = 0; i < Case.Items; ++i) Defaults->List.AddItem(10 + i);
		TCHAR Name[32];
		appSnprintf(Name, ARRAY_COUNT(Name), TEXT("Owns%i"), Made++);
		auto* O = static_cast<UObjTestOwns*>(UObject::ConstructObject(C, Pkg, FName(Name)));
		ASSERT_NE(O, nullptr);
		EXPECT_EQ(Narrow(*O->Text), Narrow(Case.Text));
		ASSERT_EQ(O->List.Num(), Case.Items);
		for (INT i = 0; i < Case.Items; ++i) EXPECT_EQ(O->List(i), 10 + i);
		// An empty text holds no memory: its record is all zero.
		const auto AllZero = [](const void* At, size_t Size)
		{
			const BYTE* B = static_cast<const BYTE*>(At);
			return std::all_of(B, B + Size, [](BYTE X) { return X == 0; });
		};
		if (Case.Text[0]) EXPECT_NE(*O->Text, *Defaults->Text);
		else EXPECT_TRUE(AllZero(&O->Text, sizeof(FString)));
		if (Case.Items || Case.Room) { EXPECT_NE(O->List.GetData(), Defaults->List.GetData()); }
		if (!Case.Items) { EXPECT_EQ(O->List.GetData(), nullptr); }
		// The object's values change alone.
		O->Text = TEXT("Changed");
		O->List.AddItem(99);
		EXPECT_EQ(Narrow(*Defaults->Text), Narrow(Case.Text));
		EXPECT_EQ(Defaults->List.Num(), Case.Items);
		delete O;
	}
	Defaults->Text = TEXT("");
	Defaults->List.Empty();
}

// A run of new objects of one class in one outer makes each object as the
// ordinary road does: the reflected values of the defaults (a name the
// constructor resets put back), a member only C++ knows left to the
// constructor, the header, the table and the hash. A default that must be
// copied deep, a missing name and a class or outer that cannot be made send
// the object the ordinary road; a change of the class's defaults ends the run.
TEST_F(ObjectTest, RunObjectsMatchTheOrdinaryRoad)
{
	UClass* C = UObjTestKeeps::StaticClass();
	auto* Defaults = reinterpret_cast<UObjTestKeeps*>(C->Defaults.GetData());
	UPackage* Pkg = NewPackage();
	const struct
	{
		const char* Name;
		const TCHAR* Label;
		UBOOL InRun;
	} Cases[] = {
		{ "empty default text", TEXT(""), 1 },
		{ "text copied deep", TEXT("Kept"), 0 },
	};
	INT Made = 0;
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Defaults->Label = Case.Label;
		FObjectRun Run;
		ASSERT_TRUE(Run.Prepare(C, Pkg));
		EXPECT_TRUE(Run.Holds(C, Pkg));
		EXPECT_FALSE(Run.MakesStructs);
		EXPECT_FALSE(Run.MakesClasses);
		TCHAR Name[32];
		appSnprintf(Name, ARRAY_COUNT(Name), TEXT("RunKeeps%i"), Made++);
		const DWORD Flags = OF_Public | OF_NeedLoad;
		auto* O = static_cast<UObjTestKeeps*>(Run.Make(FName(Name), Flags));
		EXPECT_EQ(O != nullptr, Case.InRun != 0);
		if (!O) O = static_cast<UObjTestKeeps*>(appConstructNewObject(C, Pkg, FName(Name), Flags, GError));
		appSnprintf(Name, ARRAY_COUNT(Name), TEXT("RunKeeps%i"), Made++);
		auto* Plain = static_cast<UObjTestKeeps*>(appConstructNewObject(C, Pkg, FName(Name), Flags, GError));
		ASSERT_NE(O, nullptr);
		ASSERT_NE(Plain, nullptr);
		for (UObjTestKeeps* X : { O, Plain })
		{
			EXPECT_EQ(X->GetClass(), C);
			EXPECT_EQ(X->GetOuter(), Pkg);
			EXPECT_EQ(X->GetFlags(), Flags);
			EXPECT_TRUE(X->GetLinker() == nullptr);
			EXPECT_EQ(UObject::GetIndexedObject(X->GetIndex()), X);
			EXPECT_EQ(FindObject<UObjTestKeeps>(Pkg, *X->GetFName()), X);
			EXPECT_EQ(X->Before, 11);
			EXPECT_EQ(X->Tag, FName(TEXT("KeepTag")));
			EXPECT_EQ(Narrow(*X->Label), Narrow(Case.Label));
			EXPECT_EQ(X->Bits & 3u, 3u);
			EXPECT_EQ(X->Unreflected, 7);
		}
		if (Case.Label[0]) { EXPECT_NE(*O->Label, *Defaults->Label); }
		delete O;
		delete Plain;
	}
	Defaults->Label = TEXT("Kept");

	// A list the defaults emptied but kept room for is no zero record: its
	// objects take the ordinary road, which gives them no shared memory.
	UClass* Owns = UObjTestOwns::StaticClass();
	auto* OwnsDefaults = reinterpret_cast<UObjTestOwns*>(Owns->Defaults.GetData());
	for (const INT Room : { 0, 8 })
	{
		SCOPED_TRACE(Room);
		OwnsDefaults->List.Empty(Room);
		FObjectRun OwnsRun;
		ASSERT_TRUE(OwnsRun.Prepare(Owns, Pkg));
		TCHAR Name[32];
		appSnprintf(Name, ARRAY_COUNT(Name), TEXT("RunOwns%i"), Room);
		auto* O = static_cast<UObjTestOwns*>(OwnsRun.Make(FName(Name), 0));
		EXPECT_EQ(O != nullptr, Room == 0);
		if (O)
		{
			EXPECT_EQ(O->List.GetData(), nullptr);
			EXPECT_EQ(O->Text.Len(), 0);
			delete O;
		}
	}
	OwnsDefaults->List.Empty();

	// Objects the run leaves to the ordinary road, and runs it refuses.
	FObjectRun Run;
	ASSERT_TRUE(Run.Prepare(C, Pkg));
	EXPECT_EQ(Run.Make(FName(NAME_None), 0), nullptr);
	EXPECT_FALSE(Run.Prepare(UObjTestAbstract::StaticClass(), Pkg));
	EXPECT_FALSE(Run.Prepare(UEnum::StaticClass(), Pkg)) << "an enumeration lives inside a structure";
	EXPECT_FALSE(Run.Holds(UObjTestAbstract::StaticClass(), Pkg));
	EXPECT_FALSE(Run.Prepare(C, nullptr));
	EXPECT_FALSE(Run.Prepare(nullptr, Pkg));
	ASSERT_TRUE(Run.Prepare(C, Pkg));
	EXPECT_FALSE(Run.Holds(C, NewPackage()));
	EXPECT_FALSE(Run.Holds(UObjTestThing::StaticClass(), Pkg));
	++GPropertyLayouts;
	EXPECT_FALSE(Run.Holds(C, Pkg)) << "structures laid out again";
	ASSERT_TRUE(Run.Prepare(C, Pkg));
	const DWORD ClassFlags = C->ClassFlags;
	C->ClassFlags |= CLASS_Transient;
	EXPECT_FALSE(Run.Holds(C, Pkg));
	ASSERT_TRUE(Run.Prepare(C, Pkg));
	Defaults->Label = TEXT("");
	UObject* Transient = Run.Make(FName(TEXT("RunTransient")), OF_Public);
	Defaults->Label = TEXT("Kept");
	C->ClassFlags = ClassFlags;
	ASSERT_NE(Transient, nullptr);
	EXPECT_EQ(Transient->GetFlags(), DWORD(OF_Public | OF_Transient));
	delete Transient;
}
