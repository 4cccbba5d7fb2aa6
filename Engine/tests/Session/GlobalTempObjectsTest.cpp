// The temporary-object registry: each variable once, cleared by the
// reference-collecting pass of garbage collection and by destruction, left
// alone by package loads and saves.
#include "engine/Session/GlobalTempObjects.h"

#include "core/Base/MemoryArchives.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

// A cached temporary object.
class UEngineTestTemp : public UObject
{
	DECLARE_CLASS(UEngineTestTemp, UObject, 0, EngineTest)
};
IMPLEMENT_CLASS(UEngineTestTemp)

namespace
{
	// The registry records the variable as well as the object in it and later writes null there,
	// so both pointers have static storage that outlives every registry made by the fixture.
	UObject* GCachedA = nullptr;
	UObject* GCachedB = nullptr;

	class GlobalTempObjectsTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			// The global registry is swapped for one owned by the test, so the counts below see
			// only what the test itself registers.
			Saved = GGlobalTempObjects;
			Registry = static_cast<UGlobalTempObjects*>(UObject::ConstructObject(UGlobalTempObjects::StaticClass(), GTransientPackage));
			GGlobalTempObjects = Registry;
		}
		void TearDown() override
		{
			GCachedA = GCachedB = nullptr;
			GGlobalTempObjects = Saved;
			if (Registry)
			{
				// Construction alone places the registry in GRootSet, so it is taken out of that
				// list before its memory goes. A test that deletes the registry itself sets the
				// pointer to null and skips this block.
				Registry->RemoveFromRootSet();
				delete Registry;
			}
		}
		UGlobalTempObjects* Registry = nullptr;
		UGlobalTempObjects* Saved = nullptr;
	};

	UObject* NewTemp(const TCHAR* Name)
	{
		UObject* Object = UObject::ConstructObject(UEngineTestTemp::StaticClass(), GTransientPackage, FName(Name));
		EXPECT_NE(Object, nullptr);
		return Object;
	}
}

TEST_F(GlobalTempObjectsTest, RegistryIsARootObjectAndKeepsEachVariableOnce)
{
	EXPECT_NE(GRootSet.FindItemIndex(Registry), INDEX_NONE);
	// Entries are kept by variable, not by object: two objects go through GCachedA and one through
	// GCachedB, so three calls leave two entries.
	appRegisterTempObject(GCachedA, NewTemp(TEXT("TempA")));
	appRegisterTempObject(GCachedA, NewTemp(TEXT("TempA2")));
	appRegisterTempObject(GCachedB, NewTemp(TEXT("TempB")));
	EXPECT_EQ(Registry->TempVariables.Num(), 2);
	EXPECT_NE(GCachedA, nullptr);
}

TEST_F(GlobalTempObjectsTest, GarbageCollectionClearsTheVariablesAndCollectsTheirObjects)
{
	appRegisterTempObject(GCachedA, NewTemp(TEXT("GcTempA")));
	appRegisterTempObject(GCachedB, NewTemp(TEXT("GcTempB")));
	// Finding the object by name first gives the failed lookup after the collection its meaning:
	// it was there and has been collected.
	ASSERT_NE(UObject::FindObject(nullptr, GTransientPackage, TEXT("GcTempA")), nullptr);
	// One call has to do both steps: the variables are nulled while references are being gathered,
	// which leaves their objects unreferenced and lets the same pass collect them.
	UObject::CollectGarbage(OF_Native);
	EXPECT_EQ(GCachedA, nullptr);
	EXPECT_EQ(GCachedB, nullptr);
	EXPECT_EQ(Registry->TempVariables.Num(), 0);
	EXPECT_EQ(UObject::FindObject(nullptr, GTransientPackage, TEXT("GcTempA")), nullptr);
	EXPECT_NE(GRootSet.FindItemIndex(Registry), INDEX_NONE);
	// A user that needs the object again makes and registers it anew.
	appRegisterTempObject(GCachedA, NewTemp(TEXT("GcTempA")));
	EXPECT_EQ(Registry->TempVariables.Num(), 1);
}

TEST_F(GlobalTempObjectsTest, LoadingAndSavingArchivesLeaveTheVariables)
{
	UObject* Temp = appRegisterTempObject(GCachedA, NewTemp(TEXT("SaveTemp")));
	TArray<BYTE> Bytes;
	FMemoryWriter Writer(Bytes);
	Registry->Serialize(Writer);
	EXPECT_EQ(GCachedA, Temp);
	FMemoryReader Reader(Bytes);
	Registry->Serialize(Reader);
	EXPECT_EQ(GCachedA, Temp);
	EXPECT_EQ(Registry->TempVariables.Num(), 1);
}

TEST_F(GlobalTempObjectsTest, DestructionClearsTheVariables)
{
	appRegisterTempObject(GCachedA, NewTemp(TEXT("DestroyTemp")));
	Registry->RemoveFromRootSet();
	delete Registry;
	// Without this TearDown would delete the registry a second time.
	Registry = nullptr;
	EXPECT_EQ(GCachedA, nullptr);
	EXPECT_EQ(GGlobalTempObjects, nullptr);
}
