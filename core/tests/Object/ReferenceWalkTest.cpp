// The reference walks over long chains: garbage collection and the saver's
// export tagging both follow a chain without recursing. The walks run on a
// thread with a small stack, and the chain is long enough that a walk that
// recursed once per link would overflow it even with the smallest frame a call
// can have, so the test proves the property without a huge chain.
#include "core/Object/UnObject.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnClass.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/UnLinker.h"
#include "core/System/FileManagerLinux.h"
#include "core/System/StartUp.h"
#include "core/Base/CharFunctions.h"
#include "CoreTestSupport.h"
#include "ObjectSystemFixture.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <functional>
#include <pthread.h>
#include <vector>

using coretest::Narrow;

// One link of a chain: its only reference is the next link.
class UWalkLink : public UObject
{
	DECLARE_CLASS(UWalkLink, UObject, 0, WalkTest)
	UObject* Next;
	void Serialize(FArchive& Ar) override
	{
		UObject::Serialize(Ar);
		Ar << Next;
	}
};
IMPLEMENT_CLASS(UWalkLink)

namespace
{
	INT CountLinks()
	{
		INT Count = 0;
		for (INT i = 0; i < GObjectTable.Num(); ++i)
			if (UObject* Object = GObjectTable(i))
				if (Object->GetClass() == UWalkLink::StaticClass()) ++Count;
		return Count;
	}

	constexpr size_t WalkStackBytes = 256 * 1024;
	// A call needs at least a return address and a saved frame pointer, so a
	// walk recursing once per link needs 16 bytes a link: this chain asks for
	// twice the walk thread's whole stack.
	constexpr INT WalkChainLength = static_cast<INT>(2 * WalkStackBytes / 16);

	// Runs Walk to its end on a thread of its own with a stack of StackBytes;
	// an overflow there ends the test run with a crash.
	void RunWalkOnStackOf(size_t StackBytes, const std::function<void()>& Walk)
	{
		pthread_attr_t Attr;
		ASSERT_EQ(pthread_attr_init(&Attr), 0);
		ASSERT_EQ(pthread_attr_setstacksize(&Attr, StackBytes), 0);
		pthread_t Thread;
		auto Body = [](void* Arg) -> void*
		{
			(*static_cast<const std::function<void()>*>(Arg))();
			return nullptr;
		};
		const int Created = pthread_create(&Thread, &Attr, Body, const_cast<std::function<void()>*>(&Walk));
		pthread_attr_destroy(&Attr);
		ASSERT_EQ(Created, 0) << std::strerror(Created);
		ASSERT_EQ(pthread_join(Thread, nullptr), 0);
	}
}

TEST(ReferenceWalks, ALongChainIsSavedAndCollectedOnASmallStack)
{
	coretest::StartObjectSystem();
	constexpr INT Length = WalkChainLength;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("WalkChainPkg"));
	std::vector<UWalkLink*> Links;
	Links.reserve(Length);
	for (INT i = 0; i < Length; ++i)
	{
		TCHAR Name[32];
		appSnprintf(Name, 32, TEXT("Link%i"), i);
		Links.push_back(static_cast<UWalkLink*>(UObject::ConstructObject(UWalkLink::StaticClass(), Pkg, FName(Name))));
		if (i) Links[static_cast<size_t>(i - 1)]->Next = Links.back();
	}
	Links.back()->Next = nullptr;
	ASSERT_EQ(CountLinks(), Length);

	// Saving tags every link as an export through the chain from its head.
	coretest::TempDir Dir;
	FFileManagerWindows Files;
	FFileManager* SavedFiles = GFileManager;
	GFileManager = &Files;
	const std::string Target = Dir / "Chain.u";
	UBOOL Saved = 0;
	RunWalkOnStackOf(WalkStackBytes, [&]
		{ Saved = appSavePackage(Pkg, Links.front(), 0, FString(coretest::Wide(Target).c_str()).operator*()); });
	GFileManager = SavedFiles;
	ASSERT_TRUE(Saved);
	EXPECT_GT(std::filesystem::file_size(Target), static_cast<std::uintmax_t>(Length) * 4);
	INT Tagged = 0;
	for (UWalkLink* L : Links) Tagged += (L->GetFlags() & OF_TagExport) ? 1 : 0;
	EXPECT_EQ(Tagged, Length);

	// Reachable from a rooted head, every link stays; without the root all go.
	Links.front()->AddToRootSet();
	RunWalkOnStackOf(WalkStackBytes, [] { UObject::CollectGarbage(OF_Native); });
	EXPECT_EQ(CountLinks(), Length);
	Links.front()->RemoveFromRootSet();
	RunWalkOnStackOf(WalkStackBytes, [] { UObject::CollectGarbage(OF_Native); });
	EXPECT_EQ(CountLinks(), 0);
}

TEST(ReferenceWalks, ACollectionKeepingNoFlagsKeepsWhatNativeObjectsReferTo)
{
	coretest::StartObjectSystem();
	// The class is native, so it is never purged; its package must stay with it.
	UClass* Class = UWalkLink::StaticClass();
	UObject* ClassPackage = Class->GetOuter();
	ASSERT_NE(ClassPackage, nullptr);
	const INT PackageIndex = ClassPackage->GetIndex();
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("WalkNoFlagsPkg"));
	UObject* Loose = UObject::ConstructObject(Class, Pkg, FName(TEXT("Loose")));
	ASSERT_NE(Loose, nullptr);
	const INT LooseIndex = Loose->GetIndex();
	UObject::CollectGarbage(0);
	EXPECT_EQ(UObject::GetIndexedObject(PackageIndex), ClassPackage);
	EXPECT_EQ(Class->GetOuter(), ClassPackage);
	EXPECT_EQ(Narrow(ClassPackage->GetName()), "WalkTest");
	// What nothing refers to still goes.
	EXPECT_NE(UObject::GetIndexedObject(LooseIndex), Loose);
}
