// A stored field whose super would lead back to itself is refused: every class
// test walks the chain of supers, and a loop would hold it for ever.
#include "core/Core.h"
#include "CoreTestSupport.h"
#include "ObjectSystemFixture.h"
#include "ReferenceArchives.h"

#include <gtest/gtest.h>

namespace
{
	UField* NewField(const TCHAR* Name)
	{
		coretest::StartObjectSystem();
		static UObject* Package = UObject::CreatePackage(nullptr, TEXT("SuperChainTestPkg"));
		return static_cast<UField*>(UObject::ConstructObject(UStruct::StaticClass(), Package, FName(Name)));
	}
}

TEST(SuperChain, AStoredSuperThatLeadsBackIsRefusedAndAPlainOneLoads)
{
	UField* A = NewField(TEXT("SuperChainA"));
	UField* B = NewField(TEXT("SuperChainB"));
	UField* C = NewField(TEXT("SuperChainC"));
	A->SuperField = B;
	coretest::FRefStored S;
	coretest::StoreObject(A, S);

	// B above C: A may sit under B.
	B->SuperField = C;
	A->SuperField = nullptr;
	ASSERT_TRUE(coretest::ReadObject(A, S.Bytes, S.Table));
	EXPECT_EQ(A->SuperField, B);

	// B under A: A under B would close the loop.
	B->SuperField = A;
	A->SuperField = nullptr;
	EXPECT_FALSE(coretest::ReadObject(A, S.Bytes, S.Table));
	EXPECT_EQ(A->SuperField, nullptr);
	B->SuperField = nullptr;
}

TEST(SuperChain, ReachesItsTargetAnywhereAboveAndCountsAnEndlessChainAsReaching)
{
	UField* Top = NewField(TEXT("SuperChainTop"));
	UField* Middle = NewField(TEXT("SuperChainMiddle"));
	UField* Bottom = NewField(TEXT("SuperChainBottom"));
	Middle->SuperField = Top;
	Bottom->SuperField = Middle;
	EXPECT_TRUE(UField::SuperChainReaches(Bottom, Top));
	EXPECT_TRUE(UField::SuperChainReaches(Middle, Middle));
	EXPECT_FALSE(UField::SuperChainReaches(Top, Bottom));
	EXPECT_FALSE(UField::SuperChainReaches(nullptr, Top));
	// A loop that does not pass the target still ends the walk.
	Top->SuperField = Middle;
	EXPECT_TRUE(UField::SuperChainReaches(Bottom, NewField(TEXT("SuperChainOther"))));
	Top->SuperField = nullptr;
}
