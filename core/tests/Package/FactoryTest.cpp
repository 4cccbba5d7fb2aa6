// Factories: choice by priority, new-object versus file factories, the text
// buffer factory, parameters, and the metadata lists from a small fixture.
#include "core/Core.h"
#include "core/Package/UnFactory.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/CoreClasses.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManagerLinux.h"
#include "CoreTestSupport.h"
#include "ObjectSystemFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using coretest::Narrow;

namespace
{
// Holds the class name and a ";" for each call of Make, in call order, so one string comparison
// checks which factories ran and in what order. It outlives a single import, so it has to be
// cleared before the next one is checked.
std::string GTrials;
}

// What the test factories make.
class UFactoryTestThing : public UObject
{
	DECLARE_CLASS(UFactoryTestThing, UObject, 0, FactoryTest)
	INT Made;
};
IMPLEMENT_CLASS(UFactoryTestThing)

// Records each trial; accepts only when its Accept property is set.
class UFactoryTestBase : public UFactory
{
	DECLARE_CLASS(UFactoryTestBase, UFactory, CLASS_Abstract, FactoryTest)
	INT Accept;
	void StaticConstructor()
	{
		// Registering Accept as a property under its name is what lets the parameter text
		// "Accept=1" reach it. Without this the parameter case would leave the early factory
		// refusing.
		appRegisterNativeProperty<UIntProperty>(GetClass(), TEXT("Accept"), CPP_PROPERTY_OFFSET(Accept), TEXT(""), 0);
		// The classes made by FACTORY_TEST_CLASS set their priority, flags and Accept but not
		// this, so they depend on inheriting the supported class from here.
		SupportedClass = UFactoryTestThing::StaticClass();
		FactoryFlags = FACTORY_ReadsText;
	}
	// The trial is logged before Accept is looked at, so a refusal shows up in GTrials too. A null
	// result means refusal, and the search then goes on to the next candidate.
	UObject* Make(UObject* Outer, FName Name, INT Value)
	{
		GTrials += Narrow(GetClass()->GetName()) + ";";
		if (!Accept) return nullptr;
		auto* T = static_cast<UFactoryTestThing*>(UObject::ConstructObject(UFactoryTestThing::StaticClass(), Outer, Name));
		T->Made = Value;
		return T;
	}
	UObject* FactoryCreateText(UObject*, UClass*, UObject* Outer, FName Name, DWORD, UObject* Context, const TCHAR*,
		const TCHAR*& Buffer, const TCHAR* End, FUserFeedback*) override
	{
		EXPECT_EQ(Context, nullptr);
		// The text must end in a terminator at End, because appAtoi gets only the start of the
		// buffer and stops by itself.
		EXPECT_EQ(*End, 0);
		return Make(Outer, Name, appAtoi(Buffer));
	}
	UObject* FactoryCreateNew(UClass*, UObject* Outer, FName Name, DWORD, UObject*, FUserFeedback*) override
	{
		// The value -1 marks an object made without a file. The files written by these tests hold
		// 42 and 7, so the two routes can't be confused.
		return Make(Outer, Name, -1);
	}
};
IMPLEMENT_CLASS(UFactoryTestBase)

#define FACTORY_TEST_CLASS(TName, TPriority, TFlags, TAccept) \
	class TName : public UFactoryTestBase \
	{ \
		DECLARE_CLASS(TName, UFactoryTestBase, 0, FactoryTest) \
		void StaticConstructor() { Priority = TPriority; FactoryFlags = TFlags; Accept = TAccept; } \
	}; \
	IMPLEMENT_CLASS(TName)

FACTORY_TEST_CLASS(UFactoryTestLate, 3, FACTORY_ReadsText, 1)
FACTORY_TEST_CLASS(UFactoryTestEarly, 1, FACTORY_ReadsText, 0)
FACTORY_TEST_CLASS(UFactoryTestManual, -1, FACTORY_ReadsText, 1)
FACTORY_TEST_CLASS(UFactoryTestNew, 0, FACTORY_CreatesNew, 1)

namespace
{
class FactoryTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		coretest::StartObjectSystem();
		// The classes are touched before any import so that they are registered when the search
		// looks for candidates. Late comes before Early here, yet the expected order is Early then
		// Late, so priorities 1 and 3 decide.
		UTextBufferFactory::StaticClass();
		UFactoryTestLate::StaticClass();
		UFactoryTestEarly::StaticClass();
		UFactoryTestManual::StaticClass();
		UFactoryTestNew::StaticClass();
		SavedFiles = GFileManager;
		GFileManager = &Files;
		// The counter is static and survives from test to test, giving FactoryPkg0, FactoryPkg1
		// and so on. Objects left in an earlier test's package can't collide with new ones.
		static INT Counter = 0;
		TCHAR Name[64];
		appSnprintf(Name, 64, TEXT("FactoryPkg%i"), Counter++);
		Package = UObject::CreatePackage(nullptr, Name);
		GTrials.clear();
	}
	// Files is a member of the fixture and dies with it, so the global pointer must be put back
	// before then.
	void TearDown() override { GFileManager = SavedFiles; }
	// The path comes back by value. Callers keep it in a variable because they pass its c_str()
	// pointer on to the import.
	std::u16string File(const std::string& Name, const std::string& Bytes)
	{
		coretest::WriteFile(Dir / Name, Bytes);
		return coretest::Wide(Dir / Name);
	}

	coretest::TempDir Dir;
	FFileManagerWindows Files;
	FFileManager* SavedFiles = nullptr;
	coretest::FRecordingFeedback Recorder;
	UPackage* Package = nullptr;
};
}

TEST_F(FactoryTest, FileFactoriesAreTriedByAscendingPriority)
{
	const std::u16string Path = File("thing.txt", "42");
	UObject* Result = UFactory::StaticImportObject(nullptr, UFactoryTestThing::StaticClass(), Package, FName(TEXT("Got")), 0,
		Path.c_str(), nullptr, nullptr, nullptr, &Recorder);
	auto* T = Cast<UFactoryTestThing>(Result);
	ASSERT_NE(T, nullptr);
	// Early is asked first but has Accept 0 and returns null, so Late parses the file's "42".
	EXPECT_EQ(T->Made, 42);
	// The negative priority stays out; the new-object factory is not tried with a file.
	EXPECT_EQ(GTrials, "FactoryTestEarly;FactoryTestLate;");
	// Parameters reach every candidate before it is tried.
	GTrials.clear();
	// Early's default of 0 is overridden by the parameter, so the first candidate succeeds and
	// Late is never reached.
	Result = UFactory::StaticImportObject(nullptr, UFactoryTestThing::StaticClass(), Package, FName(TEXT("Got2")), 0,
		Path.c_str(), nullptr, nullptr, TEXT("Accept=1"), &Recorder);
	ASSERT_NE(Result, nullptr);
	EXPECT_EQ(GTrials, "FactoryTestEarly;");
}

TEST_F(FactoryTest, EmptyFileNameTriesOnlyNewObjectFactories)
{
	UObject* Result = UFactory::StaticImportObject(nullptr, UFactoryTestThing::StaticClass(), Package, FName(TEXT("New")), 0,
		TEXT(""), nullptr, nullptr, nullptr, &Recorder);
	ASSERT_NE(Cast<UFactoryTestThing>(Result), nullptr);
	// A Made of -1 shows that the object came through FactoryCreateNew and not through the text
	// route.
	EXPECT_EQ(static_cast<UFactoryTestThing*>(Result)->Made, -1);
	EXPECT_EQ(GTrials, "FactoryTestNew;");
}

TEST_F(FactoryTest, GivenFactoryIsUsedAloneAndFailuresWarn)
{
	// Priority -1 keeps this class out of the automatic search, but passing an instance bypasses
	// the search, so the import still works.
	auto* Manual = static_cast<UFactoryTestManual*>(UObject::ConstructObject(UFactoryTestManual::StaticClass(), Package));
	const std::u16string Path = File("manual.txt", "7");
	UObject* Result = UFactory::StaticImportObject(nullptr, UFactoryTestThing::StaticClass(), Package, FName(TEXT("Man")), 0,
		Path.c_str(), nullptr, Manual, nullptr, &Recorder);
	ASSERT_NE(Result, nullptr);
	EXPECT_EQ(GTrials, "FactoryTestManual;");
	EXPECT_EQ(Manual->GetClass(), UFactoryTestManual::StaticClass());  // a given factory is left alone
	// A missing file skips every candidate: a warning and none.
	GTrials.clear();
	// This path is never written, so the import has to fail before a factory is called.
	const std::u16string Missing = coretest::Wide(Dir / "absent.txt");
	EXPECT_EQ(UFactory::StaticImportObject(nullptr, UFactoryTestThing::StaticClass(), Package, FName(TEXT("None1")), 0,
		Missing.c_str(), nullptr, nullptr, nullptr, &Recorder), nullptr);
	EXPECT_EQ(GTrials, "");
	EXPECT_NE(Recorder.Lines.find("NoFindImport"), std::string::npos) << Recorder.Lines;
}

TEST_F(FactoryTest, TextBufferFactoryKeepsEveryCharacter)
{
	// The text mixes CRLF, a bare LF, a tab and a byte above 127, so line-end conversion or a lost
	// character would break the comparison.
	const std::string Text = "first line\r\nsecond\n\tthird \xe9\r\n";
	const std::u16string Path = File("notes.txt", Text);
	UObject* Result = UFactory::StaticImportObject(nullptr, UTextBuffer::StaticClass(), Package, FName(TEXT("Notes")), 0,
		Path.c_str(), nullptr, nullptr, nullptr, &Recorder);
	UTextBuffer* Buffer = Cast<UTextBuffer>(Result);
	ASSERT_NE(Buffer, nullptr) << Recorder.Lines;
	EXPECT_EQ(std::u16string(*Buffer->Text), coretest::Wide(Text));
	UTextBufferFactory* Default = static_cast<UTextBufferFactory*>(UTextBufferFactory::StaticClass()->GetDefaultObject());
	EXPECT_EQ(Default->SupportedClass, UTextBuffer::StaticClass());
	EXPECT_EQ(Default->FactoryFlags, static_cast<DWORD>(FACTORY_ReadsText));
	ASSERT_EQ(Default->Formats.Num(), 1);
	EXPECT_EQ(Narrow(*Default->Formats(0)), "txt;Text files");
	// The lookup is made on UFactory itself, so the properties must be registered on the base
	// class and not just on a derived factory.
	for (const TCHAR* Name : {TEXT("Description"), TEXT("InContextCommand"), TEXT("OutOfContextCommand"), TEXT("Formats")})
		EXPECT_NE(UFactory::StaticClass()->FindProperty(Name), nullptr) << Narrow(Name);
}
