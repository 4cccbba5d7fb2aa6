// An item's blend between two bones of its carrier: nothing before a move,
// the bone it left and full weight once one begins.
#include "InventoryTestSupport.h"

using gameplaytest::InventoryRoomTest;

class InventoryItemBlend : public InventoryRoomTest
{
};

TEST_F(InventoryItemBlend, AFreshItemBlendsFromNoBoneAtTheFixedRate)
{
	AInventoryTestItem* I = Item<AInventoryTestItem>();
	FName Bone(TEXT("Spine"));
	FLOAT Alpha = -1.f, Rate = 0.f;
	I->GetAttachBlend(Bone, Alpha, Rate);
	EXPECT_EQ(NAME_None, Bone);
	EXPECT_EQ(0.f, Alpha);
	EXPECT_EQ(3.f, Rate);
}

TEST_F(InventoryItemBlend, AMoveStartsFromTheBoneTheItemIsOnAndTheMeshLowersTheWeight)
{
	// The mesh reaches its attached actors as actors.
	AActor* I = Item<AInventoryTestItem>();
	I->AttachBoneName = FName(TEXT("RightHand"));
	I->BeginAttachBlend();
	I->AttachBoneName = FName(TEXT("Back"));
	FName Bone;
	FLOAT Alpha = 0.f, Rate = 0.f;
	I->GetAttachBlend(Bone, Alpha, Rate);
	EXPECT_EQ(FName(TEXT("RightHand")), Bone);
	EXPECT_EQ(1.f, Alpha);
	EXPECT_EQ(3.f, Rate);
	I->SetAttachBlendAlpha(Alpha - Rate * 0.1f);
	I->GetAttachBlend(Bone, Alpha, Rate);
	EXPECT_NEAR(0.7f, Alpha, 1e-6f);
}

TEST_F(InventoryItemBlend, AnItemWithoutANameIsDestroyedWithoutFault)
{
	AInventoryTestItem* I = Item<AInventoryTestItem>();
	ASSERT_EQ(0, I->ItemName.Len());
	EXPECT_TRUE(Level->DestroyActor(I));
}
